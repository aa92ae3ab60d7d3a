#pragma once

// A small seeded number sequence for scattering scenery, defined here so that the pictures do not
// depend on how a standard library implements its distributions.

#include <cstdint>

namespace Pictures
{

class Scatter
{
public:
    explicit Scatter(std::uint32_t seed) : mState(seed * 2654435761u + 1u) {}

    // The next value in [0, 1).
    float Next()
    {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return (mState >> 8) / 16777216.0f;
    }
    float Between(float low, float high) { return low + (high - low) * Next(); }

private:
    std::uint32_t mState;
};

} // namespace Pictures
