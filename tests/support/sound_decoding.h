#pragma once

// Whole sound files decoded into 16-bit samples, for tests that inspect the game's sound files
// themselves rather than what the audio layer plays.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VantorraTest
{

struct DecodedSound
{
    int channels = 0; // 0 when the file could not be read
    int rate = 0;
    std::vector<std::int16_t> samples; // interleaved

    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// A 16-bit PCM WAV file, or an OGG Vorbis file (chosen by the ".ogg" ending).
DecodedSound DecodeSoundFile(const std::string& path);

} // namespace VantorraTest
