/*
 * Turns a rigid transform into a compact ghost sample and back, and lists of samples into file
 * bytes and back. FromTransform keeps the position as floats and reduces the rotation to three
 * angles in int16 steps; GetTransform rebuilds the matrix through GetRotation and RigidTransform,
 * so a round trip loses a little rotation but no position. Format and Parse have to agree on field
 * order and offsets. The caller of Parse must already know the sample interval, because a
 * different one in the header is refused.
 */
#include "corsaline/ghost_file.h"

#include "corsaline/little_endian_bytes.h"
#include "moravel/math/mv_casts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Corsaline
{

using Moravel::Math::Matrix4;
using Moravel::Math::Quaternion;

namespace
{

const float kTwoPi = 6.2831855f;
// A full turn is 32767 steps, so one step is about 0.00019 radians and an angle between -pi and pi
// uses only about half of the int16 range.
const float kAngleSteps = 32767.0f;
const char kMagic[4] = {'G', 'H', 'S', 'T'};

} // namespace

Matrix4 RigidTransform(const Quaternion& rotation, float x, float y, float z)
{
    Matrix4 transform = rotation.ToMatrix();
    // Row 3 holds the translation; FromTransform reads the position from these same cells.
    transform(3, 0) = x;
    transform(3, 1) = y;
    transform(3, 2) = z;
    return transform;
}

Moravel::Core::int16 GhostSample::EncodeAngle(float radians)
{
    const float scaled = radians / kTwoPi * kAngleSteps;
    // Converting NaN or infinity to an integer is undefined in C++, so such an angle is stored as
    // 0.
    if (!std::isfinite(scaled))
    {
        return 0;
    }
    // The cast cuts towards zero: pi / 2 scales to 8191.75 and is stored as 8191, which decodes to
    // about 1.57065.
    return static_cast<Moravel::Core::int16>(static_cast<Moravel::Core::int32>(scaled));
}

float GhostSample::DecodeAngle(Moravel::Core::int16 stored)
{
    return static_cast<float>(stored) / kAngleSteps * kTwoPi;
}

GhostSample GhostSample::FromTransform(const Matrix4& transform)
{
    const Quaternion q = Quaternion::FromMatrix(transform);
    GhostSample sample;
    sample.x = transform(3, 0);
    sample.y = transform(3, 1);
    sample.z = transform(3, 2);
    // Heading turns about y, attitude about z and bank about x. These formulas undo the products
    // in GetRotation, so the two must change together. For a pure quarter turn of heading, y and w
    // are both about 0.7071, which gives atan2(1, 0), or pi / 2.
    const float heading = std::atan2(2.0f * (q.w * q.y - q.x * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    // Rounding can carry the sine a hair past 1, where asin has no value.
    const float attitude = std::asin(std::clamp(2.0f * (q.x * q.y + q.z * q.w), -1.0f, 1.0f));
    const float bank = std::atan2(2.0f * (q.x * q.w - q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    // atan2 stays within pi and asin within pi / 2 either way, so heading and bank are stored
    // within 16383 steps of zero and attitude within 8191.
    sample.heading = EncodeAngle(heading);
    sample.attitude = EncodeAngle(attitude);
    sample.bank = EncodeAngle(bank);
    return sample;
}

Quaternion GhostSample::GetRotation() const
{
    // A quaternion is built from the sines and cosines of half its angles.
    const float h = DecodeAngle(heading) * 0.5f;
    const float a = DecodeAngle(attitude) * 0.5f;
    const float b = DecodeAngle(bank) * 0.5f;
    const float c1 = std::cos(h), s1 = std::sin(h);
    const float c2 = std::cos(a), s2 = std::sin(a);
    const float c3 = std::cos(b), s3 = std::sin(b);
    const Quaternion rotation(s1 * s2 * c3 + c1 * c2 * s3, s1 * c2 * c3 + c1 * s2 * s3,
                              c1 * s2 * c3 - s1 * c2 * s3, c1 * c2 * c3 - s1 * s2 * s3);
    return Moravel::Math::Implementation::NormalizedOrIdentity(rotation);
}

Matrix4 GhostSample::GetTransform() const
{
    return RigidTransform(GetRotation(), x, y, z);
}

// The floats are compared by their bits, as Format writes them: 0.0 and -0.0 differ, while a NaN
// equals a NaN with the same bits. Equal samples therefore give the same bytes in a file.
bool operator==(const GhostSample& left, const GhostSample& right)
{
    return std::memcmp(&left.x, &right.x, sizeof(float)) == 0 &&
           std::memcmp(&left.y, &right.y, sizeof(float)) == 0 &&
           std::memcmp(&left.z, &right.z, sizeof(float)) == 0 && left.heading == right.heading &&
           left.attitude == right.attitude && left.bank == right.bank;
}

namespace GhostFile
{

std::vector<char> Format(const std::vector<GhostSample>& samples, int sampleInterval)
{
    std::vector<char> bytes;
    // The exact final size, so the appends below need no further allocation: three samples take 12
    // + 3 * 18 = 66 bytes.
    bytes.reserve(kHeaderSize + kSampleSize * samples.size());
    bytes.insert(bytes.end(), kMagic, kMagic + 4);
    Bytes::AppendU16(bytes, kVersion);
    // Stored less one, so that intervals from 1 to 65536 fit in 16 bits: 1 becomes 0 and 65536
    // becomes 65535.
    Bytes::AppendU16(bytes,
                     static_cast<Moravel::Core::uint16>(
                         Moravel::Core::UnsignedCast<Moravel::Core::uint32>(sampleInterval - 1) & 0xFFFFu));
    Bytes::AppendU32(bytes, Moravel::Core::RangedCast<Moravel::Core::uint32>(samples.size()));
    for (const GhostSample& sample : samples)
    {
        Bytes::AppendFloat(bytes, sample.x);
        Bytes::AppendFloat(bytes, sample.y);
        Bytes::AppendFloat(bytes, sample.z);
        // The cast to unsigned keeps the bit pattern, so -1 is written as 0xFFFF and Parse's cast
        // back to int16 restores it.
        Bytes::AppendU16(bytes, static_cast<Moravel::Core::uint16>(sample.heading));
        Bytes::AppendU16(bytes, static_cast<Moravel::Core::uint16>(sample.attitude));
        Bytes::AppendU16(bytes, static_cast<Moravel::Core::uint16>(sample.bank));
    }
    return bytes;
}

bool Parse(const Moravel::Core::uint8* data, std::size_t size, int sampleInterval,
           std::vector<GhostSample>& samples, std::string* problem)
{
    samples.clear();
    std::string why;
    // Read ahead of the checks because the last one needs it; a buffer shorter than the header
    // gives 0 and is not read.
    const std::size_t count = size < kHeaderSize ? 0 : Bytes::ReadU32(data + 8);
    // The length has to be tested first, since the later branches read header bytes. The first
    // failed check supplies the reason.
    if (size < kHeaderSize)
    {
        why = "it ends inside its header, after " + std::to_string(size) + " bytes";
    }
    else if (std::memcmp(data, kMagic, 4) != 0)
    {
        why = "it does not begin with \"GHST\"";
    }
    else if (Bytes::ReadU16(data + 4) != kVersion)
    {
        why = "it has the version " + std::to_string(Bytes::ReadU16(data + 4)) + ", not 1";
    }
    else if (static_cast<int>(Bytes::ReadU16(data + 6)) + 1 != sampleInterval)
    {
        why = "it holds a sample every " + std::to_string(Bytes::ReadU16(data + 6) + 1) +
              " steps, not every " + std::to_string(sampleInterval);
    }
    else if ((size - kHeaderSize) % kSampleSize != 0 || (size - kHeaderSize) / kSampleSize != count)
    {
        // A cut file, or a count that does not tell the truth.
        why = "it counts " + std::to_string(count) + " samples but holds " +
              std::to_string(size - kHeaderSize) + " bytes of samples, not " +
              std::to_string(count * kSampleSize);
    }
    if (!why.empty())
    {
        if (nullptr != problem)
        {
            *problem = why;
        }
        return false;
    }
    // The count now matches the bytes present, so the size of the input bounds this allocation and
    // the loop ends exactly at the end of the data.
    samples.resize(count);
    const Moravel::Core::uint8* cursor = data + kHeaderSize;
    for (GhostSample& sample : samples)
    {
        sample.x = Bytes::ReadFloat(cursor);
        sample.y = Bytes::ReadFloat(cursor + 4);
        sample.z = Bytes::ReadFloat(cursor + 8);
        sample.heading = static_cast<Moravel::Core::int16>(Bytes::ReadU16(cursor + 12));
        sample.attitude = static_cast<Moravel::Core::int16>(Bytes::ReadU16(cursor + 14));
        sample.bank = static_cast<Moravel::Core::int16>(Bytes::ReadU16(cursor + 16));
        cursor += kSampleSize;
    }
    return true;
}

} // namespace GhostFile

} // namespace Corsaline
