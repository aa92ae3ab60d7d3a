#pragma once

// Seeding and range functions over the C library's process-wide generator (srand / rand); they keep no state
// of their own. Callers use them from the main thread.

#include "moravel/core/mv_types.h"

namespace Moravel
{
namespace Math
{

// Seeds from the current time in seconds and returns the seed.
Core::uint32 SeedRandom();
// Seeds from the low 32 bits of the text's standard hash and returns them, so one text gives one sequence.
Core::uint32 SeedRandom(const Core::String& text);
void SeedRandom(Core::uint32 seed);

// rand(): 0 to RAND_MAX.
int RandomNumber();
// Both bounds included; reversed bounds are reported and then drawn from as if given in order.
int RandomInt(int minimumValue, int maximumValue);
// rand() * 2^-31: [0, 1], where 1 is reached through float rounding of values near RAND_MAX.
float RandomFloat();
// minimumValue + (maximumValue - minimumValue) * RandomFloat(); reversed bounds are reported and used as
// given.
float RandomFloat(float minimumValue, float maximumValue);

} // namespace Math
} // namespace Moravel
