#pragma once

// Compact binary form of DynamicStructure values (see DynamicStructure::WriteBinary and
// ReadBinary) and the unsigned LEB128 integers it uses for string lengths.

#include "moravel/core/mv_types.h"

#include <iosfwd>

namespace Moravel
{
namespace Core
{

// Longest text the binary form stores; longer texts are cut, longer stored lengths read as empty.
constexpr uint32 kMaxBinaryStringLength = 0x3FFFFFFF;
// Deepest nesting of arrays and structures the reader accepts; deeper input stops the read.
constexpr int kMaxBinaryNestingDepth = 512;

void WriteVarUInt(uint64 value, std::ostream& stream);
// Stops at the end of the stream (which is then left failed) with the bits read so far.
uint64 ReadVarUInt(std::istream& stream);

} // namespace Core
} // namespace Moravel
