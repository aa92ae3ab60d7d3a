#pragma once

// What went wrong with an OGG Vorbis file, in words a player can act on, from the decoder's error code. The
// stream's reports add it to their message so the window and the log say which file it is and what is wrong.

#include "moravel/audio/implementation/mvi_ogg_layout.h"

#include <string>

namespace mvImplementation
{

// Errors of our own beside the decoder's codes: a file refused before the decoder saw it, for its comment
// header or for its pages (kOggDamageErrors plus the damage found), and damage found while decoding.
constexpr int kVorbisBrokenComments = 1000;
// The decoder ran out of sound before the frame the file's last page gives as its end.
constexpr int kVorbisEndsEarly = 1001;
// A looping sound whose loop starts beyond the end of the file.
constexpr int kVorbisEndsBeforeLoop = 1002;
// The loop's start holds no sound although the file claims to reach it.
constexpr int kVorbisNoSoundAtLoop = 1003;
// A looping sound that holds no sound at all.
constexpr int kVorbisNoSound = 1004;
constexpr int kOggDamageErrors = 1100;

inline int OggDamageError(OggDamage damage)
{
    return kOggDamageErrors + static_cast<int>(damage);
}

// Whether the decoder failed on the file itself (damaged bytes, a feature it cannot play, no memory), as
// opposed to no error or a request for a frame beyond the end of the sound.
bool IsDecoderFailure(int decoderError);

// A sentence naming the file and what is wrong with it, e.g. "The file \"x.ogg\" is damaged: a page of it is
// broken (decoder error 30)." Errors of our own carry no number: the words say it all.
std::string DescribeVorbisError(const std::string& filePath, int decoderError);

// The same for a file the decoder could not be opened on: where the first page is not what starts an OGG
// Vorbis file, the file may be of another kind altogether.
std::string DescribeVorbisOpenError(const std::string& filePath, int decoderError);

} // namespace mvImplementation
