#include "moravel/core/mv_random_numbers.h"

#include "moravel/core/mv_error_report.h"

#include <cstdlib>
#include <ctime>
#include <functional>
#include <utility>

namespace Moravel
{
namespace Math
{
namespace
{

const float kInverseOf2To31 = 1.0f / 2147483648.0f;
const char* const kReversedBoundsMessage =
    "mvExternalError: Expected minimumValue to be less than maximumValue.";

} // namespace

Core::uint32 SeedRandom()
{
    const Core::uint32 seed = static_cast<Core::uint32>(std::time(nullptr));
    std::srand(seed);
    return seed;
}

Core::uint32 SeedRandom(const Core::String& text)
{
    // A 64-bit hash rarely fits 32 bits; its low half is the seed by design, not an overflow to report.
    const Core::uint64 hash = std::hash<Core::String>()(text);
    const Core::uint32 seed = static_cast<Core::uint32>(hash & 0xFFFFFFFFu);
    std::srand(seed);
    return seed;
}

void SeedRandom(Core::uint32 seed)
{
    std::srand(seed);
}

int RandomNumber()
{
    return std::rand();
}

int RandomInt(int minimumValue, int maximumValue)
{
    if (minimumValue > maximumValue)
    {
        Core::Error::ReportError(__FILE__, __LINE__, kReversedBoundsMessage);
        std::swap(minimumValue, maximumValue);
    }
    // In 64 bits the span of the full int range (2^32) neither overflows nor becomes a zero divisor.
    const Core::int64 span = static_cast<Core::int64>(maximumValue) - minimumValue + 1;
    return static_cast<int>(minimumValue + std::rand() % span);
}

float RandomFloat()
{
    return static_cast<float>(std::rand()) * kInverseOf2To31;
}

float RandomFloat(float minimumValue, float maximumValue)
{
    if (minimumValue > maximumValue)
    {
        Core::Error::ReportError(__FILE__, __LINE__, kReversedBoundsMessage);
    }
    return minimumValue + (maximumValue - minimumValue) * RandomFloat();
}

} // namespace Math
} // namespace Moravel
