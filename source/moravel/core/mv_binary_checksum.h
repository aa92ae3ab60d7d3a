#pragma once

// CRC-32 (ISO-HDLC / IEEE 802.3, reflected polynomial 0xEDB88320) of buffers and files.
// Passing a previous result as the initial CRC continues a running checksum.

#include "moravel/core/mv_types.h"

#include <vector>

namespace Moravel
{
namespace Core
{

uint32 ComputeCrc32(const uint8* bytes, size_t size, uint32 initialCrc);
uint32 ComputeCrc32(const std::vector<uint8>& bytes, uint32 initialCrc);
// The initial CRC unchanged when the file cannot be opened or is empty.
uint32 ComputeFileCrc32(const String& path, uint32 initialCrc);

} // namespace Core
} // namespace Moravel
