// A cannon and its ball with the real car in a real Bullet world: when the cannon fires (range, cone and
// height, strictly), once per attempt; the ball's straight weightless flight and later sinking, and the
// shell it costs the car on the first touch and on later hard ones.

#include "entities/cannon_entity.h"
#include "entities/hazard_scenario.h"
#include "moravel/math/mv_matrix.h"
#include "renderer/camera_shake.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

using Moravel::Math::CreateTranslationMatrix;
using Moravel::Math::Vector3;
using Vantorra::CannonBallEntity;
using Vantorra::CannonEntity;

class Cannons : public VantorraTest::HazardScenarioTest
{
protected:
    // A cannon at (0, 1, 0) looking along +Z, its body a fixed mesh.
    CannonEntity& PlaceCannon() { return Place<CannonEntity>("cannon", CreateTranslationMatrix(0, 1, 0)); }

    CannonBallEntity* Ball() const { return First<CannonBallEntity>(CannonBallEntity::kEntityType); }
};

TEST_F(Cannons, FiresAtACarInRangeInsideTheConeAtItsHeight)
{
    const float degree = 0.01745329f;
    const struct
    {
        float distance;
        float degrees;
        float height;
        bool fires;
    } cases[] = {{24.9f, 0, 0, true},  {25.0f, 0, 0, false},  {10, 34, 0, true},
                 {10, 36, 0, false},   {10, -34, 0, true},    {10, 0, 1.9f, true},
                 {10, 0, 2.0f, false}, {10, 0, -2.0f, false}, {10, 180, 0, false}};
    CannonEntity& cannon = PlaceCannon();
    for (const auto& entry : cases)
    {
        mTrack->ResetTrackObjects();
        const float angle = entry.degrees * degree;
        PutCarAt(
            Vector3(entry.distance * std::sin(angle), 1.0f + entry.height, entry.distance * std::cos(angle)));
        mRace->Step();
        EXPECT_EQ(entry.fires, cannon.IsFired())
            << entry.distance << " units, " << entry.degrees << " degrees, " << entry.height << " up";
        EXPECT_EQ(entry.fires ? 1u : 0u, Count(CannonBallEntity::kEntityType));
    }
}

TEST_F(Cannons, FiresOncePerAttemptAndTheBallFliesStraightAhead)
{
    CannonEntity& cannon = PlaceCannon();
    Vantorra::theCameraShake.Shake(0, -1.0f);
    const size_t sounds = OneOffCount();
    PutCarAt(Vector3(0, 1, 20));
    mRace->Step();
    ASSERT_TRUE(cannon.IsFired());
    EXPECT_EQ(1u, Played("cannon_fire.wav", sounds));
    EXPECT_TRUE(Vantorra::theCameraShake.IsShaking());
    EXPECT_TRUE(cannon.GetSmokeEmitter().IsEmitting());
    CannonBallEntity* ball = Ball();
    ASSERT_NE(nullptr, ball);
    const Vector3 start = Moravel::Math::Row(ball->GetBody()->GetTransform(), 3);
    EXPECT_NEAR(0.0f, start.x, 1e-4f);
    EXPECT_NEAR(1.0f, start.y, 1e-4f);
    EXPECT_NEAR(1.0f, start.z, 0.06f) << "one unit ahead, then one step of flight";
    EXPECT_NEAR(5.0f, ball->GetLinearVelocity().z, 1e-4f);
    EXPECT_NEAR(0.0f, ball->GetLinearVelocity().y, 1e-4f);

    // The car stays in sight: no second ball.
    PutCarAt(Vector3(0, 1, 15));
    mRace->Step(10);
    EXPECT_EQ(1u, Count(CannonBallEntity::kEntityType));

    mTrack->ResetTrackObjects();
    EXPECT_EQ(0u, Count(CannonBallEntity::kEntityType)) << "the restart clears the balls";
    EXPECT_FALSE(cannon.IsFired());
    EXPECT_FALSE(cannon.GetSmokeEmitter().IsEmitting());
    PutCarAt(Vector3(0, 1, 15));
    mRace->Step();
    EXPECT_TRUE(cannon.IsFired());
    EXPECT_EQ(1u, Count(CannonBallEntity::kEntityType));
}

TEST_F(Cannons, AnUntouchedBallFliesWeightlessForFiveSecondsThenSinks)
{
    CannonEntity& cannon = PlaceCannon();
    // Its first step puts the cannon where its body stands.
    mRace->Step();
    cannon.Fire();
    CannonBallEntity* ball = Ball();
    ASSERT_NE(nullptr, ball);
    mRace->Step(500);
    EXPECT_EQ(5000u, ball->GetAge().GetMilliseconds());
    EXPECT_FALSE(ball->IsHit());
    EXPECT_NEAR(1.0f, ball->GetPosition().y, 1e-4f) << "straight for 5 s";
    EXPECT_NEAR(26.0f, ball->GetPosition().z, 0.1f);
    mRace->Step(50);
    EXPECT_FLOAT_EQ(0.5f, ball->ComputeGravityScale());
    mRace->Step(50);
    EXPECT_FLOAT_EQ(1.0f, ball->ComputeGravityScale());
    EXPECT_GT(0.9f, ball->GetPosition().y) << "sinking";
}

TEST_F(Cannons, TheBallCostsAShellOnItsFirstTouchAndLaterOnlyOnAHardOne)
{
    // Behind the car resting at the start, the muzzle at the height of its body.
    mRace->Step(80);
    Car().mIsStarted = true;
    const float height = Car().GetPosition().y + 0.11f;
    Place<CannonEntity>("cannon", CreateTranslationMatrix(0, height, -6));
    mRace->Step();
    CannonBallEntity* ball = Ball();
    ASSERT_NE(nullptr, ball);
    const size_t sounds = OneOffCount();
    for (int step = 0; step < 200 && !ball->IsHit(); ++step)
    {
        mRace->Step();
    }
    ASSERT_TRUE(ball->IsHit());
    EXPECT_EQ(2, Car().mShells);
    EXPECT_EQ(1u, Played("contact_cannon_ball.wav", sounds));

    // Later touches, with the impulse the world reports for the contact being dispatched.
    const struct
    {
        float impulse;
        int shellsLeft;
    } touches[] = {{349.0f, 3}, {350.0f, 2}};
    for (const auto& touch : touches)
    {
        StartAt(CreateTranslationMatrix(40, 0.5f, 0), 1);
        VantorraTest::ContactDispatch::SetImpulse(touch.impulse);
        ball->OnCollide(Car());
        EXPECT_EQ(touch.shellsLeft, Car().mShells) << touch.impulse;
    }
    VantorraTest::ContactDispatch::SetImpulse(0.0f);
}

TEST_F(Cannons, AFloorHazardNeverStopsTheBall)
{
    CannonEntity& cannon = PlaceCannon();
    mRace->Step();
    cannon.Fire();
    CannonBallEntity* ball = Ball();
    ASSERT_NE(nullptr, ball);
    for (const char* type : {"OilSpillEntity", "SpikeStripEntity"})
    {
        Ostrel::Game::Entity hazard(type);
        ball->OnCollide(hazard);
        EXPECT_FALSE(ball->IsHit()) << type;
    }
    ball->OnCollide(*mTrack);
    EXPECT_TRUE(ball->IsHit());
    EXPECT_FLOAT_EQ(1.0f, ball->ComputeGravityScale()) << "a ball that touched the track falls";
}

} // namespace
