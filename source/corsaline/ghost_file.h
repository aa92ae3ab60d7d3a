#pragma once

// The ghost file and its samples: "GHST", uint16 version 1, uint16 sample interval - 1, uint32 count, then
// 18 bytes per sample (x, y, z as floats, heading, attitude and bank as int16), all little-endian.

#include "moravel/core/mv_types.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_quaternion.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Corsaline
{

struct GhostSample
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    Moravel::Core::int16 heading = 0;
    Moravel::Core::int16 attitude = 0;
    Moravel::Core::int16 bank = 0;

    static Moravel::Core::int16 EncodeAngle(float radians);
    static float DecodeAngle(Moravel::Core::int16 stored);
    static GhostSample FromTransform(const Moravel::Math::Matrix4& transform);
    // The sample's rotation, normalised (identity when it has no length).
    Moravel::Math::Quaternion GetRotation() const;
    Moravel::Math::Matrix4 GetTransform() const;
};

bool operator==(const GhostSample& left, const GhostSample& right);

// A rotation and a position as a rigid row-vector transform.
Moravel::Math::Matrix4 RigidTransform(const Moravel::Math::Quaternion& rotation, float x, float y, float z);

namespace GhostFile
{
const std::size_t kHeaderSize = 12;
const std::size_t kSampleSize = 18;
const Moravel::Core::uint16 kVersion = 1;

std::vector<char> Format(const std::vector<GhostSample>& samples, int sampleInterval);
// False, with no samples, unless the bytes are a whole ghost file of version 1 recorded at sampleInterval
// whose size matches its count; problem (when given) then says why, for a log line.
bool Parse(const Moravel::Core::uint8* data, std::size_t size, int sampleInterval,
           std::vector<GhostSample>& samples, std::string* problem = nullptr);
} // namespace GhostFile

} // namespace Corsaline
