#pragma once

// The recorded-controller file: version byte 1, a little-endian uint32 sample count and 10 bytes per
// sample (buttons uint32, steering uint16, throttle, brake and the two auxiliary bytes).

#include "moravel/core/mv_types.h"

#include <cstddef>
#include <vector>

namespace Corsaline
{
namespace Controllers
{

struct RecordedInput
{
    Moravel::Core::uint32 buttons = 0;
    Moravel::Core::uint16 steering = 32767;
    Moravel::Core::uint8 throttle = 0;
    Moravel::Core::uint8 brake = 0;
    Moravel::Core::uint8 auxiliary1 = 0;
    Moravel::Core::uint8 auxiliary2 = 0;
};

bool operator==(const RecordedInput& left, const RecordedInput& right);

namespace RecordedInputFile
{
const std::size_t kHeaderSize = 5;
const std::size_t kSampleSize = 10;
const Moravel::Core::uint8 kVersion = 1;

// The file's bytes for the samples.
std::vector<char> Format(const std::vector<RecordedInput>& samples);
// False, with no samples, unless the bytes are a whole file of version 1 whose size matches its count.
bool Parse(const Moravel::Core::uint8* data, std::size_t size, std::vector<RecordedInput>& samples);
} // namespace RecordedInputFile

} // namespace Controllers
} // namespace Corsaline
