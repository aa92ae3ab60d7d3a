/*
 * Checks that the shared tuning record starts with its 53 defaults in field order, and that
 * setting it from a longer derived record takes over the physics fields. Both tests read the one
 * record behind GetRacecarTuning, so the test that changes it has to put the defaults back before
 * it ends.
 */
#include "physics/racecar_tuning.h"

#include <gtest/gtest.h>

namespace
{

using Physics::RacecarTuning;

// The game's record starts with the physics fields and carries more of its own.
struct LongerTuning : public RacecarTuning
{
    float game[16];
};

TEST(RacecarTuning, StartsWithTheDefaultsFieldByField)
{
    const float defaults[] = {
        1.0f,    0.15805f, 2.0f,    0.15805f, 2.0f,    900.0f, 0.25f,   0.8f, 1.4f,    0.684f, 2.065f,
        0.233f,  2.293f,   0.504f,  0.239f,   -0.102f, 0.285f, 2.552f,  0.0f, 0.215f,  -0.2f,  0.0f,
        0.313f,  0.0f,     0.086f,  0.0f,     0.11f,   0.0f,   0.725f,  0.3f, 1.355f,  0.0f,   0.0f,
        0.0f,    0.2f,     0.2f,    0.73246f, 0.9f,    0.0f,   0.5f,    0.5f, 15.0f,   3.0f,   3.0f,
        31.915f, 2.0f,     9000.0f, 15.0f,    3.0f,    3.0f,   31.915f, 2.0f, 9000.0f,
    };
    static_assert(sizeof(defaults) / sizeof(defaults[0]) == RacecarTuning::kValueCount, "53 defaults");
    static_assert(sizeof(RacecarTuning) == 53 * sizeof(float), "a plain record of 53 floats");
    const RacecarTuning& tuning = Physics::GetRacecarTuning();
    for (size_t field = 0; field < RacecarTuning::kValueCount; ++field)
    {
        EXPECT_FLOAT_EQ(defaults[field], tuning[field]) << field;
    }
}

TEST(RacecarTuning, PushingALongerRecordCopiesItsPhysicsFields)
{
    LongerTuning pushed;
    pushed[RacecarTuning::ChassisMass] = 450.0f;
    // The rear block starts at index 47 of the 53, so its offset 5 is field 52, the last one.
    // Reading it back as 52 below shows that the copy reaches the end of the physics fields.
    pushed[RacecarTuning::RearVehicleTuning + 5] = 1234.0f;
    Physics::SetRacecarTuning(pushed);
    EXPECT_FLOAT_EQ(450.0f, Physics::GetRacecarTuning()[RacecarTuning::ChassisMass]);
    EXPECT_FLOAT_EQ(1234.0f, Physics::GetRacecarTuning()[52]);
    EXPECT_FLOAT_EQ(0.15805f, Physics::GetRacecarTuning()[RacecarTuning::FrontWheelRadius]);
    // The record outlives this test, and the defaults test would read 450 instead of 900 if it ran
    // afterwards in the same process.
    Physics::SetRacecarTuning(RacecarTuning());
    EXPECT_FLOAT_EQ(900.0f, Physics::GetRacecarTuning()[RacecarTuning::ChassisMass]);
}

} // namespace
