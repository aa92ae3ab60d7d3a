#pragma once

// Opens the OGG Vorbis decoder on a file, after a look at the file's comment header. The decoder trusts the
// lengths in that header: with lengths the packet cannot hold it runs out of memory part way and then frees
// list entries it never set, which crashes the game. A file whose comment lengths do not fit is refused here
// as damaged instead, before the decoder sees it.

#include <string>

struct stb_vorbis;

namespace mvImplementation
{

// The error a refused comment header gives, beside the decoder's own error codes.
constexpr int kVorbisBrokenComments = 1000;

// Whether the comment header's lengths fit inside it (also true when there is no comment header to look at:
// the decoder then refuses the file itself).
bool VorbisCommentsFit(const std::string& filePath);

// The decoder on the file, or null with the reason in error (a decoder error code or kVorbisBrokenComments).
stb_vorbis* OpenVorbisFile(const std::string& filePath, int& error);

} // namespace mvImplementation
