/*
 * Computes CRC-32 a byte at a time from a lookup table. Buffers and files both go through
 * UpdateRegister, which works on the inverted checksum, so the callers invert on the way in and
 * out.
 */
#include "moravel/core/mv_binary_checksum.h"

#include <array>
#include <cstdio>

namespace Moravel
{
namespace Core
{

namespace
{

// Built on the first call and shared afterwards. Entry 128 shifts down to 1 in seven steps, and
// the eighth makes it 0xEDB88320.
const std::array<uint32, 256>& CrcTable()
{
    static const std::array<uint32, 256> table = []
    {
        std::array<uint32, 256> entries{};
        for (uint32 index = 0; index < 256; ++index)
        {
            uint32 entry = index;
            for (int bit = 0; bit < 8; ++bit)
            {
                entry = (entry & 1u) ? (0xEDB88320u ^ (entry >> 1)) : (entry >> 1);
            }
            entries[index] = entry;
        }
        return entries;
    }();
    return table;
}

uint32 UpdateRegister(uint32 reg, const uint8* bytes, size_t size)
{
    const std::array<uint32, 256>& table = CrcTable();
    for (size_t i = 0; i < size; ++i)
    {
        reg = table[(reg ^ bytes[i]) & 0xFFu] ^ (reg >> 8);
    }
    return reg;
}

} // namespace

// Inverting initialCrc undoes the final inversion of an earlier result, which lets a checksum
// continue; with size 0 the two cancel and initialCrc comes back.
uint32 ComputeCrc32(const uint8* bytes, size_t size, uint32 initialCrc)
{
    return ~UpdateRegister(~initialCrc, bytes, size);
}

uint32 ComputeCrc32(const std::vector<uint8>& bytes, uint32 initialCrc)
{
    return ComputeCrc32(bytes.data(), bytes.size(), initialCrc);
}

uint32 ComputeFileCrc32(const String& path, uint32 initialCrc)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        return initialCrc;
    }
    uint32 reg = ~initialCrc;
    uint8 buffer[65536];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        reg = UpdateRegister(reg, buffer, count);
    }
    std::fclose(file);
    return ~reg;
}

} // namespace Core
} // namespace Moravel
