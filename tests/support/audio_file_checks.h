#pragma once

// Properties every input must keep when it goes through the WAV reader, shared by its fuzz target and the
// regression test that replays the committed inputs. The check returns an empty text when they hold, else
// what went wrong.

#include "moravel/audio/implementation/mvi_audio_data.h"
#include "moravel/audio/implementation/mvi_wav_reader.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace VantorraTest
{

// What the player hands to OpenAL: mono or stereo, 8 or 16 bits, a rate OpenAL takes (1 to INT_MAX, as it
// is passed as an int), and whole sample frames.
inline std::string CheckPlayableWav(std::uint32_t channels, std::uint32_t bits, std::uint32_t frequency,
                                    std::uint32_t dataSize)
{
    if ((1 != channels && 2 != channels) || (8 != bits && 16 != bits))
    {
        return "an accepted WAV file has an unplayable sample format";
    }
    if (frequency < 1 || frequency > static_cast<std::uint32_t>(INT_MAX))
    {
        return "an accepted WAV file has a sample rate OpenAL refuses";
    }
    if (0 != dataSize % (channels * bits / 8))
    {
        return "an accepted WAV file ends inside a sample frame";
    }
    return std::string();
}

inline std::string CheckWavReader(const std::uint8_t* data, std::size_t size)
{
    // From a file: chunks before "fmt " and "data" can be skipped.
    std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
    mvImplementation::WavFormat format;
    const bool accepted = mvImplementation::ReadWavHeader(file, size, "fuzzed.wav", format);
    if (accepted)
    {
        const std::string broken =
            CheckPlayableWav(format.channels, format.bitsPerSample, format.frequency, format.dataSize);
        if (!broken.empty())
        {
            return broken;
        }
        const std::streamoff samplesAt = file.tellg();
        if (samplesAt < 0 || static_cast<std::uint64_t>(samplesAt) + format.dataSize > size)
        {
            return "an accepted WAV file claims more sample bytes than it holds";
        }
    }

    // From memory, the whole load (no audio device is open, so nothing reaches OpenAL): the stream cannot
    // skip, so it may refuse more, but what it loads must be what the file reader found.
    if (size > 0)
    {
        const mvImplementation::AudioData sound(data, size);
        if (sound.IsLoaded())
        {
            if (!accepted)
            {
                return "a WAV image was loaded from memory that the file reader refuses";
            }
            if (sound.GetChannels() != format.channels || sound.GetBitsPerSample() != format.bitsPerSample ||
                sound.GetFrequency() != format.frequency || sound.GetDataSize() != format.dataSize)
            {
                return "a WAV image loaded from memory with another format than the file reader found";
            }
        }
    }
    return std::string();
}

} // namespace VantorraTest
