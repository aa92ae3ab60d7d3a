#pragma once

// Small readers the game's catalogue and track loaders share, and a random hexadecimal string.

#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/math/mv_vector.h"

#include <string>
#include <vector>

namespace Vantorra
{

// The first three elements of an array as floats; anything else is reported and gives (0, 0, 0).
Moravel::Math::Vector3 LoadVector3(const Moravel::Core::DynamicStructure& value);
// Appends every element of an array as text; any other value adds nothing.
void LoadStringArray(std::vector<std::string>& strings, const Moravel::Core::DynamicStructure& value);

// A value from 0 to 255 from a generator freshly seeded by the system's random device.
int RandomByte();
// byteCount random bytes as lower-case hexadecimal, two digits each.
std::string RandomHexString(int byteCount);

} // namespace Vantorra
