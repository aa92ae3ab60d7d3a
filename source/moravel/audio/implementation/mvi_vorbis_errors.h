#pragma once

// What went wrong with an OGG Vorbis file, in words a player can act on, from the decoder's error code. The
// stream's reports add it to their message so the window and the log say which file it is and what is wrong.

#include <string>

namespace mvImplementation
{

// Whether the decoder failed on the file itself (damaged bytes, a feature it cannot play, no memory), as
// opposed to no error or a request for a frame beyond the end of the sound.
bool IsDecoderFailure(int decoderError);

// A sentence naming the file and what is wrong with it, e.g. "The file \"x.ogg\" is damaged: a page of it is
// broken (decoder error 30)."
std::string DescribeVorbisError(const std::string& filePath, int decoderError);

// The same for a file the decoder could not be opened on: where the first page is not what starts an OGG
// Vorbis file, the file may be of another kind altogether.
std::string DescribeVorbisOpenError(const std::string& filePath, int decoderError);

} // namespace mvImplementation
