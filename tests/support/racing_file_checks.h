#pragma once

// Properties every input must keep when it goes through the ghost and recorded-controller readers, shared
// by their fuzz targets. Each check returns an empty text when the property holds, else what went wrong.

#include "corsaline/controllers/recorded_input_file.h"
#include "corsaline/ghost_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace VantorraTest
{

// An accepted file writes back to exactly its bytes; a refused one leaves no samples.
template <typename Sample, typename Parse, typename Format>
std::string CheckRacingFile(const std::uint8_t* data, std::size_t size, Parse parse, Format format)
{
    std::vector<Sample> samples(1);
    if (!parse(data, size, samples))
    {
        return samples.empty() ? std::string() : "a refused file left samples behind";
    }
    const std::vector<char> written = format(samples);
    if (written.size() != size || (size > 0 && std::memcmp(written.data(), data, size) != 0))
    {
        return "an accepted file did not write back to the same bytes";
    }
    return std::string();
}

inline std::string CheckGhostReader(const std::uint8_t* data, std::size_t size)
{
    // The game's interval; the interval field of any other value is refused.
    const int interval = 4;
    return CheckRacingFile<Corsaline::GhostSample>(
        data, size,
        [&](const std::uint8_t* bytes, std::size_t length, std::vector<Corsaline::GhostSample>& samples)
        { return Corsaline::GhostFile::Parse(bytes, length, interval, samples); },
        [&](const std::vector<Corsaline::GhostSample>& samples)
        { return Corsaline::GhostFile::Format(samples, interval); });
}

inline std::string CheckRecordedInputReader(const std::uint8_t* data, std::size_t size)
{
    return CheckRacingFile<Corsaline::Controllers::RecordedInput>(
        data, size, Corsaline::Controllers::RecordedInputFile::Parse,
        Corsaline::Controllers::RecordedInputFile::Format);
}

} // namespace VantorraTest
