// The racecar's fixed step with the real car in a real Bullet world: race start and clock, launch boost,
// oil, throttle cut, turning, the upside-down rule, the finish, the drift amount and the restart.

#include "entities/racecar_game_tuning.h"
#include "entities/racecar_scenario.h"
#include "gvn/graphics/gvn_particle_manager.h"
#include "physics/physical_racecar_interface.h"
#include "support/motion_helpers.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

using Moravel::Math::Length;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using VantorraTest::kMph;
using VantorraTest::kPi;
using VantorraTest::RacecarScenarioTest;
using VantorraTest::Row;

// Heading angle about the up axis of a car transform, from its forward axis -z.
float Heading(const Matrix4& transform)
{
    return std::atan2(transform.m[8], transform.m[10]);
}

class RacecarDriving : public RacecarScenarioTest
{
protected:
    // Settled on its wheels at the origin, then started with one full-throttle step and left to roll.
    void StartRace()
    {
        StartAt(Matrix4(), 60);
        Driver().throttle = 1.0f;
        mRace->Step();
        ASSERT_TRUE(Car().mIsStarted);
        Driver().throttle = 0.0f;
    }

    Physics::PhysicalRacecarInterface& Racecar() { return mRace->Racecar(); }
};

TEST_F(RacecarDriving, FullThrottleStartsTheRaceInTheFirstStepAndTheClockCounts10msAStep)
{
    StartAt(Matrix4(), 100);
    EXPECT_FALSE(Car().mIsStarted) << "settling on the wheels starts nothing";
    EXPECT_EQ(4, Racecar().GetWheelsOnGroundCount());
    EXPECT_TRUE(Car().mRaceTime.IsZero());

    Driver().throttle = 1.0f;
    mRace->Step();
    EXPECT_TRUE(Car().mIsStarted);
    EXPECT_TRUE(Car().mIsPerfectRun);
    EXPECT_EQ(10u, Car().mRaceTime.GetMilliseconds());
    EXPECT_EQ(1000u, Car().GetLaunchTime().GetMilliseconds());
    for (unsigned step = 2; step <= 150; ++step)
    {
        mRace->Step();
        ASSERT_EQ(10u * step, Car().mRaceTime.GetMilliseconds());
        ASSERT_LE(Car().mSubStepTime.GetMilliseconds(), 9u);
    }
    // Four wheels down and full throttle add 0.1 m/s a step against the damping: forward is -z.
    const Vector3 velocity = Racecar().GetLinearVelocity();
    EXPECT_LT(velocity.z, -10.0f);
    EXPECT_NEAR(0.0f, velocity.x, 0.05f);
    EXPECT_LT(Racecar().GetPosition().z, -5.0f);
    EXPECT_TRUE(Car().GetLaunchTime().IsZero()) << "the launch lasts 1000 ms";
}

struct StartCase
{
    const char* what;
    float throttle;
    float brake;
    Vector3 push;
    Vector3 shift;
    bool starts;
};

TEST_F(RacecarDriving, WhatStartsTheRace)
{
    const StartCase cases[] = {
        {"full throttle", 1.0f, 0.0f, {}, {}, true},
        {"a little more than a quarter", 0.3f, 0.0f, {}, {}, true},
        {"a fifth of throttle", 0.2f, 0.0f, {}, {}, false},
        {"full throttle with the brake barely touched", 1.0f, 0.01f, {}, {}, false},
        {"brake alone", 0.0f, 1.0f, {}, {}, false},
        {"pushed faster than 1 m/s", 0.0f, 0.0f, {0.0f, 0.0f, -1.5f}, {}, true},
        {"pushed at 0.9 m/s", 0.0f, 0.0f, {0.0f, 0.0f, -0.9f}, {}, false},
        {"moved 1.01 units away", 0.0f, 0.0f, {}, {1.01f, 0.0f, 0.0f}, true},
        {"moved 0.5 units away", 0.0f, 0.0f, {}, {0.5f, 0.0f, 0.0f}, false},
    };
    for (const StartCase& start : cases)
    {
        // The settled car stands about 0.3 above its start position.
        StartAt(Matrix4(), 60);
        ASSERT_FALSE(Car().mIsStarted) << start.what;
        Driver().throttle = start.throttle;
        Driver().brake = start.brake;
        if (Length(start.push) > 0.0f)
        {
            Racecar().SetLinearVelocity(start.push);
        }
        if (Length(start.shift) > 0.0f)
        {
            Racecar().SetPosition(Racecar().GetPosition() + start.shift);
        }
        mRace->Step(3);
        EXPECT_EQ(start.starts, Car().mIsStarted) << start.what;
        Driver().throttle = 0.0f;
        Driver().brake = 0.0f;
    }
}

float HorizontalSpeed(const Vector3& velocity)
{
    return std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
}

// For a second after the start any throttle of 0.2 or more counts as full; less ends the launch at once.
TEST_F(RacecarDriving, LaunchHoldsFullThrottleUntilTheDriverLetsGo)
{
    StartAt(Matrix4(), 60);
    Driver().throttle = 1.0f;
    mRace->Step();
    Driver().throttle = 0.5f;
    float before = HorizontalSpeed(Racecar().GetLinearVelocity());
    mRace->Step(10);
    const float boosted = HorizontalSpeed(Racecar().GetLinearVelocity()) - before;
    EXPECT_EQ(900u, Car().GetLaunchTime().GetMilliseconds());

    Driver().throttle = 0.1f;
    mRace->Step();
    EXPECT_TRUE(Car().GetLaunchTime().IsZero());
    Driver().throttle = 0.5f;
    before = HorizontalSpeed(Racecar().GetLinearVelocity());
    mRace->Step(10);
    const float plain = HorizontalSpeed(Racecar().GetLinearVelocity()) - before;
    EXPECT_GT(boosted, 0.8f) << "about 0.1 m/s a step";
    EXPECT_NEAR(2.0f, boosted / plain, 0.15f) << "half throttle counts half once the launch is over";
}

struct OilCase
{
    float mph;
    bool oiled;
};

// On oil at 5 mph or more the sideways slide is kept and all four wheels draw oil marks.
TEST_F(RacecarDriving, OilTakesTheGripAboveFiveMph)
{
    Ostrel::Game::Entity spill("OilSpillEntity");
    spill.SetTransform(Moravel::Math::CreateTranslationMatrix(2.0f, 0.0f, -3.0f));
    const OilCase cases[] = {{4.0f, false}, {8.0f, true}, {20.0f, true}};
    for (const OilCase& oil : cases)
    {
        StartRace();
        const size_t oneOffs = mRace->audio->GetOneOffs().size();
        Car().OnCollide(spill);
        EXPECT_EQ(500u, Car().GetOilTime().GetMilliseconds());
        EXPECT_FALSE(Car().mIsPerfectRun);
        EXPECT_EQ(oneOffs + 1, mRace->audio->GetOneOffs().size()) << "contact_oil";
        Car().OnCollide(spill);
        EXPECT_EQ(oneOffs + 1, mRace->audio->GetOneOffs().size()) << "touching again makes no new sound";

        const float forward = oil.mph / kMph;
        Racecar().SetLinearVelocity(Vector3(0.4f, 0.0f, -forward));
        mRace->Step();
        const float sideways = Racecar().GetLinearVelocity().x;
        if (oil.oiled)
        {
            EXPECT_NEAR(0.4f, sideways, 0.02f) << oil.mph << " mph: the slide is kept";
        }
        else
        {
            EXPECT_NEAR(0.1f, sideways, 0.02f) << oil.mph << " mph: 0.3 m/s of the slide is taken";
        }
        mRace->Step(5);
        for (size_t wheel = 0; wheel < 4; ++wheel)
        {
            EXPECT_EQ(oil.oiled, !Car().GetWheel(wheel).oilMarks.GetSkidPoints().IsEmpty())
                << oil.mph << " " << wheel;
        }
    }
}

// During a throttle cut at 5 mph or more the car loses 1.2 % a step (and Bullet's damping) and gains nothing.
TEST_F(RacecarDriving, ThrottleCutSlowsTheCar)
{
    StartRace();
    Driver().throttle = 1.0f;
    mRace->Step(150);
    Car().mThrottleCutTime = Moravel::Game::GameTimer(500);
    for (int step = 0; step < 20; ++step)
    {
        const float before = Length(Racecar().GetLinearVelocity());
        mRace->Step();
        const float ratio = Length(Racecar().GetLinearVelocity()) / before;
        EXPECT_NEAR(0.988f * std::pow(0.75f, 0.01f), ratio, 0.002f) << step;
    }
}

struct TurnCase
{
    const char* what;
    float mph;
    float height;
    float expectedTurn;
};

// Full steering turns the car by 0.9 degrees a step from 5 mph on, less below, and not at all in the air.
TEST_F(RacecarDriving, SteeringTurnsTheCarOnTheGround)
{
    const float fullStep = 1.5707964f * 0.01f;
    const TurnCase cases[] = {
        {"10 mph", 10.0f, 0.0f, -fullStep},
        {"2.5 mph turns at half rate", 2.5f, 0.0f, -0.5f * fullStep},
        {"in the air", 10.0f, 3.0f, 0.0f},
    };
    for (const TurnCase& turn : cases)
    {
        StartRace();
        if (turn.height > 0.0f)
        {
            Racecar().SetPosition(Racecar().GetPosition() + Vector3(0.0f, turn.height, 0.0f));
            mRace->Step();
        }
        Racecar().SetLinearVelocity(Vector3(0.0f, 0.0f, -turn.mph / kMph));
        Driver().steering = 1.0f;
        const float before = Heading(Racecar().GetTransform());
        mRace->Step();
        const float turned = Heading(Racecar().GetTransform()) - before;
        EXPECT_NEAR(turn.expectedTurn, turned, 0.0015f) << turn.what;
        Driver().steering = 0.0f;
    }
    // The front wheels show 40 degrees of lock.
    Driver().steering = 1.0f;
    mRace->Step();
    const Vector3 rearAxis = Row(Racecar().GetWheelTransform(2), 0);
    const Vector3 frontAxis = Row(Racecar().GetWheelTransform(0), 0);
    EXPECT_NEAR(40.0f * kPi / 180.0f,
                std::acos(std::min(1.0f, Moravel::Math::DotProduct(rearAxis, frontAxis))), 0.01f);
}

// Upside down with no wheel touching for five seconds costs a shell and sets the car upright.
TEST_F(RacecarDriving, UpsideDownForFiveSecondsRightsTheCar)
{
    StartAt(Matrix4(), 60);
    Matrix4 flipped = Moravel::Math::CreateRotationMatrix(Vector3(0, 0, 1), kPi);
    flipped.m[12] = 2.0f;
    flipped.m[13] = 0.8f;
    flipped.m[14] = -1.0f;
    Racecar().SetTransform(flipped);
    // The wheels still touched the ground in the step before.
    mRace->Step();
    ASSERT_EQ(0, Racecar().GetWheelsOnGroundCount());
    int steps = 0;
    while (3 == Car().mShells && steps < 700)
    {
        mRace->Step();
        ++steps;
        if (3 == Car().mShells)
        {
            ASSERT_EQ(10u * steps, Car().mUpsideDownTime.GetMilliseconds());
        }
    }
    EXPECT_EQ(500, steps);
    EXPECT_EQ(2, Car().mShells);
    EXPECT_TRUE(Car().mUpsideDownTime.IsZero());
    EXPECT_EQ(16u, mRace->DebrisCount());
    EXPECT_GT(Racecar().GetTransform().m[5], 0.95f) << "upright";
    mRace->Step(150);
    EXPECT_EQ(4, Racecar().GetWheelsOnGroundCount()) << "back on its wheels";
    EXPECT_TRUE(Car().mUpsideDownTime.IsZero());
    EXPECT_EQ(2, Car().mShells);
}

// After the finish the car takes no input, loses 6.995 % a step (and Bullet's damping) and the clock stops.
TEST_F(RacecarDriving, AfterTheFinishTheCarCoastsToAStop)
{
    StartRace();
    Driver().throttle = 1.0f;
    mRace->Step(100);
    Car().SetFinished();
    const unsigned finishTime = Car().mRaceTime.GetMilliseconds();
    for (int step = 0; step < 10; ++step)
    {
        const float before = Length(Racecar().GetLinearVelocity());
        mRace->Step();
        EXPECT_NEAR((1.0f - 0.06995f) * std::pow(0.75f, 0.01f),
                    Length(Racecar().GetLinearVelocity()) / before, 0.002f);
    }
    mRace->Step(200);
    EXPECT_LT(HorizontalSpeed(Racecar().GetLinearVelocity()), 0.05f);
    EXPECT_EQ(finishTime, Car().mRaceTime.GetMilliseconds());
}

struct DriftCase
{
    float angleDegrees;
    float expected;
};

TEST_F(RacecarDriving, DriftAmountGrowsWithTheSlideAngle)
{
    StartRace();
    Driver().throttle = 1.0f;
    EXPECT_FLOAT_EQ(0.0f, Car().ComputeDriftAmount()) << "not drifting";
    Racecar().SetLinearVelocity(Vector3(3.0f, 0.0f, -8.0f));
    mRace->Step();
    ASSERT_TRUE(Car().IsDrifting());
    const DriftCase cases[] = {{0.5f, 0.0f}, {23.0f, 0.5f}, {45.0f, 1.0f}, {70.0f, 1.0f}, {12.0f, 0.25f}};
    const float heading = Heading(Racecar().GetTransform());
    for (const DriftCase& drift : cases)
    {
        // Travel turned by the angle away from the heading.
        const float travel = heading + drift.angleDegrees * kPi / 180.0f;
        Racecar().SetLinearVelocity(Vector3(-std::sin(travel), 0.0f, -std::cos(travel)) * 10.0f);
        EXPECT_NEAR(drift.expected, Car().ComputeDriftAmount(), 1e-3f) << drift.angleDegrees;
    }
}

// Sliding with the throttle on smokes the rear wheels; off the throttle the slide and the smoke end.
TEST_F(RacecarDriving, DriftingRearWheelsSmoke)
{
    StartRace();
    Driver().throttle = 1.0f;
    mRace->Step(50);
    const size_t particles = Galvanor::Graphics::theParticleManager.GetParticleCount();
    Racecar().SetLinearVelocity(Racecar().GetLinearVelocity() + Vector3(3.0f, 0.0f, 0.0f));
    mRace->Step();
    ASSERT_TRUE(Car().IsDrifting());
    for (size_t wheel = 0; wheel < 4; ++wheel)
    {
        EXPECT_EQ(wheel >= 2, Car().GetWheel(wheel).driftEmitter.IsEmitting()) << wheel;
    }
    mRace->Step(20);
    EXPECT_GT(Galvanor::Graphics::theParticleManager.GetParticleCount(), particles) << "smoke rises";
    // Off the throttle the full grip of 0.3 m/s a step takes the rest of the slide.
    Driver().throttle = 0.0f;
    mRace->Step(15);
    EXPECT_FALSE(Car().IsDrifting());
    EXPECT_FALSE(Car().GetWheel(2).driftEmitter.IsEmitting());
    EXPECT_FALSE(Car().GetWheel(3).driftEmitter.IsEmitting());
}

// Below height -0.5 the car splashes once per attempt: the splash burst and "contact_water".
TEST_F(RacecarDriving, FallingIntoTheWaterSplashesOnce)
{
    StartAt(Moravel::Math::CreateTranslationMatrix(3.0f, -2.0f, 0.0f));
    const size_t oneOffs = mRace->audio->GetOneOffs().size();
    mRace->Step();
    EXPECT_TRUE(Car().HasSplashed());
    EXPECT_TRUE(Car().GetSplashEmitter().IsEmitting());
    EXPECT_NEAR(3.0f, Car().GetSplashEmitter().transform.m[12], 1e-3f) << "bursting where the car is";
    EXPECT_EQ(oneOffs + 1, mRace->audio->GetOneOffs().size());
    mRace->Step(10);
    EXPECT_EQ(oneOffs + 1, mRace->audio->GetOneOffs().size()) << "once per attempt";
    StartAt(Matrix4());
    EXPECT_FALSE(Car().HasSplashed());
    EXPECT_FALSE(Car().GetSplashEmitter().IsEmitting());
}

TEST_F(RacecarDriving, ResetButtonRaisesTheRequestOnANewPress)
{
    StartAt(Matrix4(), 5);
    Driver().buttons = 0x4;
    mRace->Step();
    EXPECT_TRUE(Car().mIsResetRequested);
    Car().mIsResetRequested = false;
    mRace->Step();
    EXPECT_FALSE(Car().mIsResetRequested) << "held, not pressed again";
    Driver().buttons = 0;
    Car().UpdateController();
    Driver().buttons = 0x4;
    Car().UpdateController();
    EXPECT_TRUE(Car().mIsResetRequested);
    StartAt(Matrix4());
    EXPECT_FALSE(Car().mIsResetRequested);
}

// A restart after two hits: full size with three shells, no debris, no skid marks, "race_start" played.
TEST_F(RacecarDriving, ResetRestoresTheCarForANewAttempt)
{
    StartRace();
    Driver().throttle = 1.0f;
    mRace->Step(100);
    Racecar().SetLinearVelocity(Racecar().GetLinearVelocity() + Vector3(2.0f, 0.0f, 0.0f));
    mRace->Step(10);
    Car().TakeDamage();
    mRace->Step(60);
    Car().TakeDamage();
    ASSERT_EQ(1, Car().mShells);
    ASSERT_EQ(32u, mRace->DebrisCount());
    ASSERT_FALSE(Car().GetWheel(2).driftMarks.GetSkidPoints().IsEmpty());
    ASSERT_FALSE(Car().GetWheel(3).driftMarks.GetSkidPoints().IsEmpty());
    EXPECT_TRUE(Car().GetWheel(0).driftMarks.GetSkidPoints().IsEmpty()) << "front wheels leave no drift marks";
    const size_t oneOffs = mRace->audio->GetOneOffs().size();

    const Matrix4 start = Moravel::Math::CreateTranslationMatrix(5.0f, 0.0f, 7.0f);
    Car().ResetRacecar(start);
    EXPECT_EQ(3, Car().mShells);
    EXPECT_FLOAT_EQ(1.0f, Car().GetScale());
    EXPECT_EQ(0u, mRace->DebrisCount());
    EXPECT_FALSE(Car().mIsStarted);
    EXPECT_TRUE(Car().mRaceTime.IsZero());
    for (size_t wheel = 0; wheel < 4; ++wheel)
    {
        EXPECT_TRUE(Car().GetWheel(wheel).driftMarks.GetSkidPoints().IsEmpty());
        EXPECT_TRUE(Car().GetWheel(wheel).oilMarks.GetSkidPoints().IsEmpty());
    }
    EXPECT_EQ(oneOffs + 1, mRace->audio->GetOneOffs().size()) << "race_start";
    // Lifted by the wheel radius of the moment (the car was at scale 0.64) and the rest length, then rebuilt.
    EXPECT_NEAR(0.101152f + 0.2f, Racecar().GetPosition().y, 1e-5f);
    EXPECT_NEAR(5.0f, Racecar().GetPosition().x, 1e-5f);
    EXPECT_EQ(Vector3(), Racecar().GetLinearVelocity());
    EXPECT_FLOAT_EQ(0.15805f, Racecar().GetFrontWheelRadius()) << "rebuilt at full size";
    EXPECT_TRUE(Car().GetBodyGraphic().IsVisible());
}

TEST_F(RacecarDriving, BrakeHeldAtStandstillTogglesReverse)
{
    StartAt(Matrix4(), 5);
    Driver().brake = 1.0f;
    Driver().Update();
    int changes = 0;
    for (int step = 0; step < 5; ++step)
    {
        changes += Car().UpdateReverseGear(Driver(), 0.0f) ? 1 : 0;
    }
    EXPECT_FALSE(Car().IsReversing()) << "50 ms are not exceeded yet";
    EXPECT_TRUE(Car().UpdateReverseGear(Driver(), 0.0f));
    EXPECT_TRUE(Car().IsReversing());
    EXPECT_EQ(0, changes);
    Driver().brake = 0.0f;
    Driver().throttle = 1.0f;
    Driver().Update();
    EXPECT_FALSE(Car().UpdateReverseGear(Driver(), 2.0f)) << "still rolling";
    EXPECT_TRUE(Car().UpdateReverseGear(Driver(), 0.3f));
    EXPECT_FALSE(Car().IsReversing());
}

} // namespace
