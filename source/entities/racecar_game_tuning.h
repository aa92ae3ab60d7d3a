#pragma once

// The game's copy of the racecar tuning: the 53 physics values, then sixteen values of the game's own and
// a flag. The racecar entity is its user: it rewrites the size fields for the car's scale and pushes the
// physics part to the physics layer before it rebuilds the car.

#include "physics/racecar_tuning.h"

#include <cstddef>

namespace Vantorra
{

struct RacecarGameTuning : public Physics::RacecarTuning
{
    static const size_t kGameValueCount = 16;
    static const size_t kTotalValueCount = kValueCount + kGameValueCount;

    // Indices of the game fields that are read; 53 to 58, 60 and 61 are carried but not read.
    enum GameField : size_t
    {
        SteeringLockDegrees = 59,
        LateralGrip = 60,
        DriftingLateralGrip = 61,
        FinishedSlowdownPercent = 62,
        ThrottleCutSlowdownPercent = 63,
        OilSeconds = 64,
        OilGrip = 65,
        EffectMinimumMph = 66,
        WallHitMinimumMph = 67,
        WallHitSpeedLossMph = 68,
    };

    // The physics defaults followed by the game defaults.
    RacecarGameTuning();

    // Fields 0 to 68 of the whole record.
    float& operator[](size_t field);
    float operator[](size_t field) const;

    float gameValues[kGameValueCount];
    bool flag;
};

// The one record of the program.
RacecarGameTuning& GetRacecarGameTuning();

} // namespace Vantorra
