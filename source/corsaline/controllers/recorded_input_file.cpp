/*
 * Turns recorded inputs into bytes and back. Format and Parse mirror each other field by field, so
 * a change to the order or width of a field must be made in both and in kSampleSize. Parse accepts
 * only a buffer whose length agrees exactly with the count in its header.
 */
#include "corsaline/controllers/recorded_input_file.h"

#include "corsaline/little_endian_bytes.h"
#include "moravel/math/mv_casts.h"

namespace Corsaline
{
namespace Controllers
{

bool operator==(const RecordedInput& left, const RecordedInput& right)
{
    return left.buttons == right.buttons && left.steering == right.steering &&
           left.throttle == right.throttle && left.brake == right.brake &&
           left.auxiliary1 == right.auxiliary1 && left.auxiliary2 == right.auxiliary2;
}

namespace RecordedInputFile
{

std::vector<char> Format(const std::vector<RecordedInput>& samples)
{
    std::vector<char> bytes;
    // Three samples take 5 + 10 * 3 = 35 bytes.
    bytes.reserve(kHeaderSize + kSampleSize * samples.size());
    Bytes::AppendU8(bytes, kVersion);
    Bytes::AppendU32(bytes, Moravel::Core::RangedCast<Moravel::Core::uint32>(samples.size()));
    for (const RecordedInput& sample : samples)
    {
        Bytes::AppendU32(bytes, sample.buttons);
        Bytes::AppendU16(bytes, sample.steering);
        Bytes::AppendU8(bytes, sample.throttle);
        Bytes::AppendU8(bytes, sample.brake);
        Bytes::AppendU8(bytes, sample.auxiliary1);
        Bytes::AppendU8(bytes, sample.auxiliary2);
    }
    return bytes;
}

bool Parse(const Moravel::Core::uint8* data, std::size_t size, std::vector<RecordedInput>& samples)
{
    samples.clear();
    // The size test comes first, so data is not read when the buffer is shorter than a header.
    if (size < kHeaderSize || kVersion != data[0])
    {
        return false;
    }
    const std::size_t count = Bytes::ReadU32(data + 1);
    // Dividing the real size instead of multiplying the count avoids overflow and keeps a damaged
    // count from driving the resize below: 25 bytes hold 20 / 10 = 2 samples, so a count of 3 is
    // refused.
    if ((size - kHeaderSize) % kSampleSize != 0 || (size - kHeaderSize) / kSampleSize != count)
    {
        return false;
    }
    samples.resize(count);
    const Moravel::Core::uint8* cursor = data + kHeaderSize;
    for (RecordedInput& sample : samples)
    {
        sample.buttons = Bytes::ReadU32(cursor);
        sample.steering = Bytes::ReadU16(cursor + 4);
        sample.throttle = cursor[6];
        sample.brake = cursor[7];
        sample.auxiliary1 = cursor[8];
        sample.auxiliary2 = cursor[9];
        cursor += kSampleSize;
    }
    return true;
}

} // namespace RecordedInputFile

} // namespace Controllers
} // namespace Corsaline
