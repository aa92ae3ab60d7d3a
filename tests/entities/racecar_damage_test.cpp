// The racecar's shells with the real car in a real Bullet world: the hit that sheds sixteen panels and
// rebuilds a smaller car, the damage guard, the wrecked car, explosions, the panels' launch, setting the car
// upright, and what oil, spikes and the track's walls do.

#include "entities/flying_debris_entity.h"
#include "entities/racecar_game_tuning.h"
#include "entities/racecar_scenario.h"
#include "physics/physical_racecar_interface.h"
#include "physics/static_objects.h"
#include "renderer/camera_shake.h"
#include "support/motion_helpers.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

using Moravel::Math::Length;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Vantorra::FlyingDebrisEntity;
using Vantorra::GetRacecarGameTuning;
using Vantorra::RacecarGameTuning;
using VantorraTest::kMph;
using VantorraTest::RacecarScenarioTest;
using VantorraTest::Row;

std::vector<FlyingDebrisEntity*> Debris(const Ostrel::Game::EntityManager& manager)
{
    std::vector<FlyingDebrisEntity*> pieces;
    for (Ostrel::Game::Entity* entity : manager.GetEntitiesByType("FlyingDebrisEntity"))
    {
        pieces.push_back(static_cast<FlyingDebrisEntity*>(entity));
    }
    return pieces;
}

class RacecarDamage : public RacecarScenarioTest
{
protected:
    Physics::PhysicalRacecarInterface& Racecar() { return mRace->Racecar(); }
};

struct ShellCase
{
    int shells;
    float scale;
    float wheelRadius;
    float trackWidth;
    float wheelbase;
    float skidWidth;
};

// Each hit sheds the sixteen panels and rebuilds the car 20 % smaller; the real vehicle has the new size.
TEST_F(RacecarDamage, EachHitShedsThePanelsAndRebuildsASmallerCar)
{
    const ShellCase cases[] = {
        {2, 0.8f, 0.12644f, 0.585968f, 0.72f, 0.08f},
        {1, 0.64f, 0.101152f, 0.4687744f, 0.576f, 0.064f},
    };
    StartAt(Matrix4(), 60);
    size_t debris = 0;
    for (const ShellCase& shell : cases)
    {
        Vantorra::theCameraShake.Shake(0, -1.0f);
        Car().mIsPerfectRun = true;
        Car().TakeDamage();
        debris += 16;
        EXPECT_EQ(debris, mRace->DebrisCount());
        EXPECT_EQ(shell.shells, Car().mShells);
        EXPECT_NEAR(shell.scale, Car().GetScale(), 1e-6f);
        EXPECT_FALSE(Car().mIsPerfectRun);
        EXPECT_EQ(500u, Car().GetDamageGuard().GetMilliseconds());
        EXPECT_FLOAT_EQ(0.333f, Vantorra::theCameraShake.GetMagnitude()) << "a level 1 shake";

        const RacecarGameTuning& tuning = GetRacecarGameTuning();
        EXPECT_NEAR(shell.wheelRadius, tuning[RacecarGameTuning::FrontWheelRadius], 1e-6f);
        EXPECT_NEAR(shell.wheelRadius, tuning[RacecarGameTuning::RearWheelRadius], 1e-6f);
        EXPECT_NEAR(shell.trackWidth, tuning[RacecarGameTuning::TrackWidth], 1e-6f);
        EXPECT_NEAR(shell.wheelbase, tuning[RacecarGameTuning::Wheelbase], 1e-6f);
        EXPECT_FLOAT_EQ(0.2f, tuning[RacecarGameTuning::FrontRestLength]);
        EXPECT_FLOAT_EQ(0.2f, tuning[RacecarGameTuning::RearRestLength]);
        EXPECT_FLOAT_EQ(shell.wheelRadius, Racecar().GetFrontWheelRadius()) << "the vehicle was rebuilt";
        for (size_t wheel = 0; wheel < 4; ++wheel)
        {
            EXPECT_NEAR(shell.skidWidth, Car().GetWheel(wheel).driftMarks.GetWidth(), 1e-6f);
            EXPECT_NEAR(shell.skidWidth, Car().GetWheel(wheel).oilMarks.GetWidth(), 1e-6f);
        }
        EXPECT_TRUE(Car().GetBodyGraphic().IsVisible());
        EXPECT_FALSE(Car().GetFrameGraphic().IsVisible());

        // The smaller car settles on its four wheels, spaced by the new track width and wheelbase.
        mRace->Step(100);
        EXPECT_EQ(4, Racecar().GetWheelsOnGroundCount());
        const Vector3 frontLeft = Row(Racecar().GetWheelTransform(0), 3);
        const Vector3 frontRight = Row(Racecar().GetWheelTransform(1), 3);
        const Vector3 rearLeft = Row(Racecar().GetWheelTransform(2), 3);
        EXPECT_NEAR(shell.trackWidth, Length(frontLeft - frontRight), 2e-3f);
        EXPECT_NEAR(shell.wheelbase, Length(frontLeft - rearLeft), 2e-3f);
        EXPECT_NEAR(shell.wheelRadius, frontLeft.y, 3e-3f) << "the wheel stands on the floor";
    }
}

TEST_F(RacecarDamage, TheGuardLetsOneCrashCostOneShell)
{
    StartAt(Matrix4(), 10);
    Car().TakeDamage();
    Car().mIsPerfectRun = true;
    Car().TakeDamage();
    EXPECT_EQ(2, Car().mShells);
    EXPECT_FALSE(Car().mIsPerfectRun) << "the guarded hit still counts against a perfect run";
    EXPECT_EQ(16u, mRace->DebrisCount());
    mRace->Step(49);
    Car().TakeDamage();
    EXPECT_EQ(2, Car().mShells) << "10 ms of guard left";
    mRace->Step();
    Car().TakeDamage();
    EXPECT_EQ(1, Car().mShells);
    EXPECT_EQ(32u, mRace->DebrisCount());
}

// The last shell leaves the bare frame at the same size; a wrecked car ignores further damage and the driver.
TEST_F(RacecarDamage, TheLastHitLeavesTheFrame)
{
    StartAt(Matrix4(), 10);
    Car().mShells = 1;
    Car().TakeDamage();
    EXPECT_EQ(0, Car().mShells);
    EXPECT_FLOAT_EQ(1.0f, Car().GetScale());
    EXPECT_FALSE(Car().GetBodyGraphic().IsVisible());
    EXPECT_TRUE(Car().GetFrameGraphic().IsVisible());
    mRace->Step(60);
    Car().TakeDamage();
    EXPECT_EQ(16u, mRace->DebrisCount());

    Driver().throttle = 1.0f;
    mRace->Step(50);
    EXPECT_TRUE(Car().mIsStarted) << "the throttle starts the clock";
    EXPECT_LT(std::fabs(Racecar().GetLinearVelocity().z), 0.05f) << "but does not drive a wreck";
}

struct BlastCase
{
    const char* what;
    float distance;
    bool fatal;
    int shellsAfter;
    size_t debris;
};

TEST_F(RacecarDamage, ExplosionsHurtInsideTheirRadius)
{
    const BlastCase cases[] = {
        {"at the radius", 3.0f, false, 3, 0},
        {"just inside", 2.99f, false, 2, 16},
        {"fatal, outside", 3.5f, true, 3, 0},
        {"fatal, inside", 1.0f, true, 0, 16},
    };
    for (const BlastCase& blast : cases)
    {
        StartAt(Matrix4(), 10);
        const Vector3 position = Racecar().GetPosition() + Vector3(0.6f, 0.0f, 0.8f) * blast.distance;
        Car().TakeExplosionDamage(position, blast.fatal, 3.0f);
        EXPECT_EQ(blast.shellsAfter, Car().mShells) << blast.what;
        EXPECT_EQ(blast.debris, mRace->DebrisCount()) << blast.what;
    }
}

struct LaunchCase
{
    float scale;
    Vector3 velocity;
};

// The hood of a car at rest leaves from its place on the car, outwards and upwards.
TEST_F(RacecarDamage, HoodPanelLaunch)
{
    const Vantorra::DebrisPanel& hood = Vantorra::GetDebrisPanelTable().front();
    ASSERT_EQ("debris_hood", hood.name);
    const LaunchCase cases[] = {
        {1.0f, {0.0f, 6.4923f, -3.1285f}},
        {0.8f, {0.0f, 4.0f + 3.2f * 0.6230636f, -3.2f * 0.7821203f}},
    };
    for (const LaunchCase& launch : cases)
    {
        StartAt(Moravel::Math::CreateTranslationMatrix(2.0f, 0.0f, -1.0f));
        const Vector3 car = Racecar().GetPosition();
        if (launch.scale < 1.0f)
        {
            Car().TakeDamage();
            mRace->manager->RemoveEntitiesOfType("FlyingDebrisEntity");
            Racecar().SetTransform(Moravel::Math::CreateTranslationMatrix(car.x, car.y, car.z));
            Racecar().SetLinearVelocity(Vector3());
        }
        ASSERT_FLOAT_EQ(launch.scale, Car().GetScale());
        Car().EjectPanel(hood);
        const std::vector<FlyingDebrisEntity*> pieces = Debris(*mRace->manager);
        ASSERT_EQ(1u, pieces.size());
        const Matrix4 placed = pieces[0]->GetBody().GetTransform();
        EXPECT_NEAR(car.x, placed.m[12], 1e-5f);
        EXPECT_NEAR(car.y + 0.424245f * launch.scale, placed.m[13], 1e-5f);
        EXPECT_NEAR(car.z - 0.532537f * launch.scale, placed.m[14], 1e-5f);
        const Vector3 velocity = pieces[0]->GetBody().GetLinearVelocity();
        EXPECT_NEAR(launch.velocity.x, velocity.x, 1e-3f) << launch.scale;
        EXPECT_NEAR(launch.velocity.y, velocity.y, 1e-3f) << launch.scale;
        EXPECT_NEAR(launch.velocity.z, velocity.z, 1e-3f) << launch.scale;
    }
}

// Righted while climbing steeply, the car gets a rigid transform facing its horizontal travel.
TEST_F(RacecarDamage, SetUprightGivesARigidTransform)
{
    StartAt(Matrix4(), 10);
    Matrix4 tumbling = Moravel::Math::CreateRotationMatrix(Vector3(1, 0, 1), 2.5f);
    tumbling.m[12] = 1.0f;
    tumbling.m[13] = 2.0f;
    tumbling.m[14] = 3.0f;
    Racecar().SetTransform(tumbling);
    Racecar().SetLinearVelocity(Vector3(3.0f, 12.0f, 4.0f));
    Car().TakeDamage(true);
    const Matrix4& upright = Racecar().GetTransform();
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_NEAR(1.0f, Moravel::Math::DotProduct(Row(upright, row), Row(upright, row)), 1e-5f) << row;
        EXPECT_NEAR(0.0f, Moravel::Math::DotProduct(Row(upright, row), Row(upright, (row + 1) % 3)), 1e-5f)
            << row;
    }
    EXPECT_NEAR(0.6f, -upright.m[8], 1e-5f) << "facing the travel";
    EXPECT_NEAR(0.8f, -upright.m[10], 1e-5f);
    EXPECT_FLOAT_EQ(1.0f, upright.m[5]);
    EXPECT_EQ(Vector3(1.0f, 2.0f, 3.0f), Row(upright, 3));
}

class TypedEntity : public Ostrel::Game::Entity
{
public:
    explicit TypedEntity(const std::string& type) : Entity(type) {}
};

TEST_F(RacecarDamage, SpikesCostAShellOnlyWhileRaised)
{
    StartAt(Matrix4(), 10);
    TypedEntity spikes("SpikeStripEntity");
    Car().OnCollide(spikes);
    EXPECT_EQ(3, Car().mShells) << "lowered spikes are not collidable";
    spikes.SetCollidable(true);
    Car().OnCollide(spikes);
    EXPECT_EQ(2, Car().mShells);
    TypedEntity barrel("ExplodingBarrel");
    barrel.SetCollidable(true);
    mRace->Step(60);
    Car().OnCollide(barrel);
    EXPECT_EQ(2, Car().mShells) << "a barrel hurts only by its explosion";
    EXPECT_TRUE(Car().GetOilTime().IsZero());
}

// A wall of the track: a static box of an entity named as the racetrack, met by the real car.
class RacecarWall : public RacecarDamage
{
protected:
    void SetUp() override
    {
        RacecarDamage::SetUp();
        mTrack.SetCollidable(true);
        mWall.SetTransform(Moravel::Math::CreateTranslationMatrix(0.0f, 1.0f, -20.0f));
        mWall.SetEntity(&mTrack);
        mRace->world.AddUnmanagedObject(&mWall);
    }
    void TearDown() override
    {
        mRace->world.DestroyManagedObject(&mWall);
        RacecarDamage::TearDown();
    }

    TypedEntity mTrack{"RacetrackEntity"};
    Physics::StaticBox mWall{20.0f, 2.0f, 1.0f};
};

// Into the wall at 30 mph: the crash costs a shell and plays the hard sound.
TEST_F(RacecarWall, HardHitCostsAShell)
{
    StartAt(Matrix4(), 60);
    Driver().throttle = 1.0f;
    mRace->Step();
    Driver().throttle = 0.0f;
    const size_t oneOffs = mRace->audio->GetOneOffs().size();
    int steps = 0;
    while (3 == Car().mShells && steps < 300)
    {
        Racecar().SetLinearVelocity(Vector3(0.0f, Racecar().GetLinearVelocity().y, -30.0f / kMph));
        mRace->Step();
        ++steps;
    }
    EXPECT_EQ(2, Car().mShells) << "after " << steps << " steps";
    EXPECT_LT(Racecar().GetPosition().z, -17.0f) << "at the wall";
    EXPECT_EQ(16u, mRace->DebrisCount());
    EXPECT_EQ(oneOffs + 2, mRace->audio->GetOneOffs().size()) << "contact_wall_hard and the shell's ejection";
}

// Driven straight into the wall at a steady speed: a hard hit needs 5 mph before the contact (and more than
// 2 mph lost, which a head-on stop always loses). Below that the contact only plays the light sound.
TEST_F(RacecarWall, AHardHitNeedsFiveMilesAnHour)
{
    const struct
    {
        float mph;
        int shellsLeft;
    } impacts[] = {{4.0f, 3}, {6.0f, 2}, {8.0f, 2}};
    for (const auto& impact : impacts)
    {
        SCOPED_TRACE(impact.mph);
        StartAt(Moravel::Math::CreateTranslationMatrix(0.0f, 0.0f, -15.0f), 60);
        Driver().throttle = 1.0f;
        mRace->Step();
        Driver().throttle = 0.0f;
        const size_t sounds = mRace->audio->GetOneOffs().size();
        bool heardLight = false;
        // Until the first shell goes (the guard would let a second go 50 steps later), or long enough to
        // reach the wall at 4 mph and press against it.
        for (int step = 0; step < 300 && 3 == Car().mShells; ++step)
        {
            Racecar().SetLinearVelocity(Vector3(0.0f, Racecar().GetLinearVelocity().y, -impact.mph / kMph));
            mRace->Step();
            heardLight = heardLight || !Vantorra::GetLightWallSound().IsComplete();
        }
        EXPECT_LT(Racecar().GetPosition().z, -17.0f) << "at the wall";
        EXPECT_EQ(impact.shellsLeft, Car().mShells);
        const size_t hardHits = 3 - static_cast<size_t>(impact.shellsLeft);
        EXPECT_EQ(hardHits, Played("contact_wall_hard.wav", sounds));
        EXPECT_EQ(hardHits, Played("racecar_eject_shell.wav", sounds));
        EXPECT_EQ(16 * hardHits, mRace->DebrisCount());
        if (0 == hardHits)
        {
            EXPECT_TRUE(heardLight) << "the car touched the wall";
        }
    }
}

// Sliding along the wall at a steady speed only plays the light sound; below 1 mph nothing at all.
TEST_F(RacecarWall, ScrapingAlongTheWallIsLight)
{
    StartAt(Moravel::Math::CreateTranslationMatrix(-8.0f, 0.0f, -19.0f), 60);
    Driver().throttle = 1.0f;
    mRace->Step();
    Driver().throttle = 0.0f;
    Matrix4 alongWall = Moravel::Math::CreateRotationMatrix(Vector3(0, 1, 0), -1.5707964f);
    alongWall.m[12] = -8.0f;
    alongWall.m[13] = Racecar().GetPosition().y;
    alongWall.m[14] = -19.3f;
    Racecar().SetTransform(alongWall);
    bool heard = false;
    for (int step = 0; step < 100; ++step)
    {
        // Pressed against the wall while rolling along it.
        Racecar().SetLinearVelocity(Vector3(4.0f, Racecar().GetLinearVelocity().y, -0.3f));
        mRace->Step();
        heard = heard || !Vantorra::GetLightWallSound().IsComplete();
    }
    EXPECT_TRUE(heard) << "the light sound played";
    EXPECT_EQ(3, Car().mShells) << "scraping costs nothing";
    EXPECT_EQ(0u, mRace->DebrisCount());
    EXPECT_LT(Car().GetLastVelocity().z, 0.0f) << "pressed against the wall";
}

} // namespace
