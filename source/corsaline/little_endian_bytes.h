#pragma once

// Little-endian integers in the racing kit's small binary files (ghosts, recorded inputs), written and read
// byte by byte so the files are the same on every machine.

#include "moravel/core/mv_types.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace Corsaline
{
namespace Bytes
{

inline void AppendU8(std::vector<char>& out, Moravel::Core::uint8 value)
{
    out.push_back(static_cast<char>(value));
}

inline void AppendU16(std::vector<char>& out, Moravel::Core::uint16 value)
{
    AppendU8(out, static_cast<Moravel::Core::uint8>(value & 0xFFu));
    AppendU8(out, static_cast<Moravel::Core::uint8>(value >> 8));
}

inline void AppendU32(std::vector<char>& out, Moravel::Core::uint32 value)
{
    AppendU16(out, static_cast<Moravel::Core::uint16>(value & 0xFFFFu));
    AppendU16(out, static_cast<Moravel::Core::uint16>(value >> 16));
}

inline void AppendFloat(std::vector<char>& out, float value)
{
    Moravel::Core::uint32 bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    AppendU32(out, bits);
}

inline Moravel::Core::uint16 ReadU16(const Moravel::Core::uint8* data)
{
    return static_cast<Moravel::Core::uint16>(data[0] | (data[1] << 8));
}

inline Moravel::Core::uint32 ReadU32(const Moravel::Core::uint8* data)
{
    return static_cast<Moravel::Core::uint32>(ReadU16(data)) |
           (static_cast<Moravel::Core::uint32>(ReadU16(data + 2)) << 16);
}

inline float ReadFloat(const Moravel::Core::uint8* data)
{
    const Moravel::Core::uint32 bits = ReadU32(data);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace Bytes
} // namespace Corsaline
