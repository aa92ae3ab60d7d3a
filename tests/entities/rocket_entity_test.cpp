// Rocket launchers and rockets with the real car in a real Bullet world: launches every 500 steps, the
// boost with its heading and sink, the explosion on contact or after 25 s of flight, and the shell a blast
// costs a car within 1.25 units.

#include "entities/explosion_entity.h"
#include "entities/hazard_scenario.h"
#include "entities/rocket_entity.h"
#include "moravel/math/mv_matrix.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

using Moravel::Math::CreateTranslationMatrix;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Vantorra::RocketEntity;
using Vantorra::RocketLauncherEntity;

// The tests either place a real launcher and let it fire in its own time, or send a single rocket
// straight off through Launch and follow it step by step. The scenario base supplies the car, the
// track, the world and the manager, and a rocket changes only as the race is stepped or when a
// test calls it directly. One step is 10 ms, which turns the step counts into times: 2500 steps
// are 25 seconds. An exploded rocket is removed two steps later, so references to it must not be
// used after that.
class Rockets : public VantorraTest::HazardScenarioTest
{
protected:
    // A rocket of its own, as a launcher at the placement would send it.
    RocketEntity& Launch(const Matrix4& launcher)
    {
        // This launcher is not added to the manager and never fires. It only works out the launch
        // transform, so that the rocket starts where a real launcher would put it.
        RocketLauncherEntity probe(launcher, Vector3());
        auto* rocket = new RocketEntity(mRace->world, probe.ComputeLaunchTransform());
        // Handed to the manager with AddEntity, not AddUnownedEntity, so nothing here frees it.
        // The returned reference is good only until the manager drops the rocket.
        mRace->manager->AddEntity(rocket);
        return *rocket;
    }

    float Speed(const RocketEntity& rocket) const
    {
        return Moravel::Math::Length(rocket.GetLinearVelocity());
    }
};

// The first rocket leaves on the launcher's first step and the others follow 500 steps apart.
// Launches are found by comparing the number of rockets before and after a step. That works
// because a rocket flies for 2500 steps if it hits nothing, so none runs out within these 1100.
TEST_F(Rockets, ALauncherFiresInSteps1_501And1001)
{
    // The car behind the launcher, out of the rockets' way.
    PutCarAt(Vector3(0, 0.5f, -30));
    mRace->Step();
    RocketLauncherEntity& launcher =
        Place<RocketLauncherEntity>("rocket_base", CreateTranslationMatrix(0, 0, 0));
    EXPECT_TRUE(launcher.GetLoadedRocket().IsVisible());
    std::vector<int> launches;
    // Marks how many one-off sounds there were before the step. It is moved on after each step, so
    // that a launch sound is looked for only among those of its own step.
    size_t sounds = OneOffCount();
    for (int step = 1; step <= 1100; ++step)
    {
        const size_t rockets = Count(RocketEntity::kEntityType);
        mRace->Step();
        if (Count(RocketEntity::kEntityType) > rockets)
        {
            launches.push_back(step);
            EXPECT_EQ(1u, Played("rocket_launch.wav", sounds)) << step;
            EXPECT_FALSE(launcher.GetLoadedRocket().IsVisible()) << step;
        }
        sounds = OneOffCount();
    }
    EXPECT_EQ(std::vector<int>({1, 501, 1001}), launches);

    // Without the reset the next launch would be due in step 1501, some 400 steps away. The
    // launcher fires again at once, so the reset also starts its timing afresh.
    mTrack->ResetTrackObjects();
    EXPECT_EQ(0u, Count(RocketEntity::kEntityType)) << "the restart clears the rockets";
    EXPECT_TRUE(launcher.GetLoadedRocket().IsVisible());
    mRace->Step();
    EXPECT_EQ(1u, Count(RocketEntity::kEntityType)) << "and the launcher fires on its next step";
}

TEST_F(Rockets, ARocketBoostsAlongTheLaunchersForwardAxisAndSinks)
{
    // Launcher turned to look along +X.
    const Matrix4 launcher(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 20, 1);
    RocketEntity& rocket = Launch(launcher);
    // The launcher stands at y 1 and the rocket starts 0.5 above it.
    const float startHeight = 1.5f;
    mRace->Step();
    EXPECT_NEAR(0.25f, Speed(rocket), 1e-3f) << "crawls out";
    // Together with the step above this makes 50 steps, half a second.
    mRace->Step(49);
    EXPECT_NEAR(6.0f, Speed(rocket), 1e-3f);
    // Half of the 0.35 units of sink is done after half a second: 1.5 - 0.175 = 1.325.
    EXPECT_NEAR(startHeight - 0.35f * 0.5f, rocket.GetBody()->GetTransform().m[13], 1e-4f);
    // The nose (the body's Y axis) points along the flight.
    const Vector3 nose = Moravel::Math::Row(rocket.GetBody()->GetTransform(), 1);
    EXPECT_NEAR(1.0f, nose.x, 1e-4f);
    EXPECT_NEAR(0.0f, nose.y, 1e-4f);
    EXPECT_NEAR(0.0f, rocket.GetLinearVelocity().z, 1e-3f);
    // 200 steps in all, so two seconds of flight. The height is now 1.5 - 0.3465 = 1.1535 and no
    // longer changes with time, since the sink belongs to the boost alone.
    mRace->Step(150);
    EXPECT_NEAR(8.0f, Speed(rocket), 0.01f) << "keeps its speed after the boost";
    EXPECT_NEAR(startHeight - 0.35f * 0.99f, rocket.GetPosition().y, 1e-3f)
        << "and flies level without gravity";
    EXPECT_FALSE(rocket.IsExploded());
}

TEST_F(Rockets, ARocketThatHitsNothingExplodesAfter25SecondsAndGoesTwoStepsLater)
{
    RocketEntity& rocket = Launch(CreateTranslationMatrix(0, 1, 20));
    int step = 0;
    // The limit keeps the test from running forever if the rocket never explodes. The counter
    // includes the step of the explosion, so 2500 means it went off in that step.
    for (; step < 3000 && !rocket.IsExploded(); ++step)
    {
        mRace->Step();
    }
    EXPECT_EQ(2500, step);
    EXPECT_EQ(25000u, rocket.GetFlightTime().GetMilliseconds());
    ASSERT_EQ(1u, Count(Vantorra::ExplosionEntity::kEntityType));
    EXPECT_EQ(Vantorra::ExplosionKind::Rocket,
              First<Vantorra::ExplosionEntity>(Vantorra::ExplosionEntity::kEntityType)->GetKind());
    // Read before the next steps, after which the rocket is gone and the reference with it.
    EXPECT_FALSE(rocket.GetSmokeTrail().IsEmitting());
    mRace->Step();
    EXPECT_EQ(1u, Count(RocketEntity::kEntityType));
    mRace->Step();
    EXPECT_EQ(0u, Count(RocketEntity::kEntityType));
}

TEST_F(Rockets, ARocketExplodesOnTheCarButNotOnItsLauncherOrAFloorHazard)
{
    // Behind the car resting at the start, so that the rocket, having sunk, meets the car's body.
    mRace->Step(80);
    // The rocket starts 0.5 above its launcher, so it sets out 0.41 above the car's position and
    // comes down towards it by up to 0.35 during the boost.
    const float height = Car().GetPosition().y + 0.11f + 0.3f - 0.5f;
    Place<RocketLauncherEntity>("rocket_base", CreateTranslationMatrix(0, height, -4));
    // A launcher fires on its first step, so one step is enough to have a rocket.
    mRace->Step();
    RocketEntity* rocket = First<RocketEntity>(RocketEntity::kEntityType);
    ASSERT_NE(nullptr, rocket);
    for (const char* type : {"RocketLauncherEntity", "OilSpillEntity", "SpikeStripEntity"})
    {
        // A bare entity with nothing but a type name is enough here: the rocket tells by the type
        // what it has to ignore.
        Ostrel::Game::Entity other(type);
        rocket->OnCollide(other);
        EXPECT_FALSE(rocket->IsExploded()) << type;
    }
    for (int step = 0; step < 300 && !rocket->IsExploded(); ++step)
    {
        mRace->Step();
    }
    EXPECT_TRUE(rocket->IsExploded());
    // The bound is 3000 ms, in line with the 300 steps of the loop. It rules out an explosion by
    // age.
    EXPECT_GT(3000u, rocket->GetFlightTime().GetMilliseconds()) << "by contact, long before 25 s";
    EXPECT_EQ(1u, Count(Vantorra::ExplosionEntity::kEntityType));
}

TEST_F(Rockets, ABlastCostsAShellWithin1_25Units)
{
    const struct
    {
        float distance;
        int shellsLeft;
    } cases[] = {{1.2f, 2}, {1.25f, 3}};
    float x = 0.0f;
    for (const auto& entry : cases)
    {
        // The cases are played 20 units apart, at x 20 and 40, so the first blast is nowhere near
        // the second.
        x += 20.0f;
        StartAt(CreateTranslationMatrix(x, 0.5f, 30.0f), 1);
        RocketEntity& rocket = Launch(CreateTranslationMatrix(x, 0, 0));
        mRace->Step();
        const Vector3 blast = rocket.GetPosition();
        // The car is placed from where the rocket is now, at the same height, so the distance is
        // along X alone. No step is made before the explosion, as either of them could move in it
        // and spoil the distance.
        PutCarAt(Vector3(blast.x - entry.distance, blast.y, blast.z));
        rocket.Explode();
        EXPECT_EQ(entry.shellsLeft, Car().mShells) << entry.distance;
    }
}

} // namespace
