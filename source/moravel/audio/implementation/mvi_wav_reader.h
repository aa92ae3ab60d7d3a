#pragma once

// Reads the header of a RIFF WAVE file up to the first byte of its sample data.
// Every chunk size is checked against the bytes the source really holds, odd-sized
// chunks are followed by RIFF's pad byte, and formats that cannot be played
// (compressed, more than two channels, bit depths other than 8 and 16, sample rates
// OpenAL refuses) are rejected.

#include "moravel/core/mv_types.h"

#include <istream>
#include <string>

namespace mvImplementation
{

struct WavFormat
{
    Moravel::Core::uint32 channels = 0;
    Moravel::Core::uint32 frequency = 0;
    Moravel::Core::uint32 bitsPerSample = 0;
    Moravel::Core::uint32 dataSize = 0;
};

// sourceSize is the number of bytes the stream holds from its current position.
// Unknown chunks are skipped by moving the read position, which a stream over a
// memory block cannot do: images read from memory need "fmt " and "data" first.
// Reports the problem and returns false when the header cannot be used.
bool ReadWavHeader(std::istream& input, Moravel::Core::uint64 sourceSize, const std::string& name,
                   WavFormat& format);

} // namespace mvImplementation
