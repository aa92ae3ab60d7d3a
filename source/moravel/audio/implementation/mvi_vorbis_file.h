#pragma once

// Opens the OGG Vorbis decoder on a file, after a look at the file's pages and at its comment header. The
// pages must be whole and in order up to the one that ends the stream (mvi_ogg_layout.h), or the decoder
// would play a file cut short as if it ended there. And the decoder trusts the lengths in the comment header:
// with lengths the packet cannot hold it runs out of memory part way and then frees list entries it never
// set, which crashes the game. A file whose comment lengths do not fit is refused here as damaged instead,
// before the decoder sees it. A fixed block of memory for the decoder (stb_vorbis_alloc) would make that
// clean-up do nothing, but would not keep the decoder inside the block: it takes a length as a signed size,
// so a length of 2^31 or more (or 2^32 - 1, which it adds one to) places its next block before the start of
// ours.

#include "moravel/core/mv_types.h"

#include <string>

struct stb_vorbis;

namespace mvImplementation
{

// Whether the comment header's lengths fit inside it (also true when there is no comment header to look at:
// the decoder then refuses the file itself).
bool VorbisCommentsFit(const std::string& filePath);

// The decoder on the file, or null with the reason in error (a decoder error code or one of our own,
// mvi_vorbis_errors.h; VORBIS_file_open_failure for a file that is gone). A file that opens gives the length
// of its sound in frames, as its last page says.
stb_vorbis* OpenVorbisFile(const std::string& filePath, int& error, Moravel::Core::uint64* frames = nullptr);

} // namespace mvImplementation
