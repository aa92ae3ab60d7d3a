// Proximity mines with the real car in a real Bullet world: arming within 8 units, the one beep and the
// detonation 200 steps after arming, driving onto a mine, the blast's 2-unit reach and the restart.

#include "entities/explosion_entity.h"
#include "entities/hazard_scenario.h"
#include "entities/proximity_mine_entity.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Math::CreateTranslationMatrix;
using Moravel::Math::Vector3;
using Vantorra::ProximityMineEntity;

class ProximityMines : public VantorraTest::HazardScenarioTest
{
protected:
    // A mine lying at (x, 0.5, 0), beside the car's road.
    ProximityMineEntity& PlaceMine(float x)
    {
        return Place<ProximityMineEntity>("proximity_mine", CreateTranslationMatrix(x, 0.5f, 0));
    }
};

TEST_F(ProximityMines, ArmsWhenTheCarComesCloserThan8Units)
{
    const struct
    {
        // Mine and car share x and the height 0.5, so the car's z alone is the distance between
        // them. The limit itself is outside: 7.9 arms, 8.0 does not.
        float distance;
        bool arms;
    } cases[] = {{7.9f, true}, {8.0f, false}};
    // Within earshot of the listener at the origin.
    float x = 0.0f;
    for (const auto& entry : cases)
    {
        // Mines stand at x = 15 and x = 30. In the second case the car is 17 units from the first
        // mine, and the sound count is taken afresh, so the first activation can't be counted
        // again.
        x += 15.0f;
        ProximityMineEntity& mine = PlaceMine(x);
        const size_t sounds = OneOffCount();
        PutCarAt(Vector3(x, 0.5f, entry.distance));
        mRace->Step();
        EXPECT_EQ(entry.arms, mine.IsArmed()) << entry.distance;
        EXPECT_EQ(entry.arms ? 1u : 0u, Played("proximity_mine_activate.wav", sounds)) << entry.distance;
    }
}

TEST_F(ProximityMines, AnArmedMineBeepsOnceAndGoesOff200StepsLaterWhereverTheCarIs)
{
    ProximityMineEntity& mine = PlaceMine(30.0f);
    PutCarAt(Vector3(30.0f, 0.5f, 7.0f));
    mRace->Step();
    ASSERT_TRUE(mine.IsArmed());
    // Counted after arming, so the activation sound is already behind this mark.
    const size_t sounds = OneOffCount();
    // The car leaves at once; the fuse runs on.
    PutCarAt(Vector3(0, 0.5f, 0));
    // A step is 10 ms. These 100 steps reach 1000 ms without a beep, the next one beeps, and 98
    // more make 199, one short of the detonation.
    mRace->Step(100);
    EXPECT_EQ(0u, Played("proximity_mine_beep.wav", sounds));
    mRace->Step();
    EXPECT_EQ(1u, Played("proximity_mine_beep.wav", sounds)) << "1010 ms after arming";
    mRace->Step(98);
    EXPECT_FALSE(mine.IsDetonated());
    mRace->Step();
    EXPECT_TRUE(mine.IsDetonated()) << "200 steps after arming";
    EXPECT_EQ(1u, Played("proximity_mine_beep.wav", sounds)) << "one beep only";
    EXPECT_EQ(1u, Count(Vantorra::ExplosionEntity::kEntityType));
    // The car stands 30 units from the mine, far outside the blast.
    EXPECT_EQ(3, Car().mShells);
    // A spent mine is hidden and stops colliding but stays in place, so a restart can bring the
    // same object back.
    EXPECT_FALSE(mine.GetGraphic().IsVisible());
    EXPECT_FALSE(mine.IsCollidable());
    mRace->Step(300);
    EXPECT_FALSE(mine.IsArmed()) << "never re-arms";
}

TEST_F(ProximityMines, TheBlastReachesACarCloserThan2Units)
{
    const struct
    {
        float distance;
        int shellsLeft;
    } cases[] = {{1.9f, 2}, {2.0f, 3}};
    float x = 0.0f;
    for (const auto& entry : cases)
    {
        // The car starts 30 units from each new mine, too far to arm it, so only the direct call
        // below can set it off. Starting again also gives back the shell lost in the case before.
        x += 40.0f;
        StartAt(CreateTranslationMatrix(x, 0.5f, 30.0f), 1);
        ProximityMineEntity& mine = PlaceMine(x);
        mRace->Step();
        // The car is placed relative to the mine's actual position, which keeps the distance exact
        // whatever its height.
        const Vector3 blast = mine.GetPosition();
        PutCarAt(Vector3(blast.x - entry.distance, blast.y, blast.z));
        // The shells are checked with no step in between, so the damage must be dealt within this
        // call.
        mine.Detonate();
        EXPECT_EQ(entry.shellsLeft, Car().mShells) << entry.distance;
    }
}

TEST_F(ProximityMines, DrivingOntoAMineSetsItOffAtOnceAndTheRestartRestoresIt)
{
    // Forward is -z, so the mine lies 5 units straight ahead of the car.
    ProximityMineEntity& mine =
        Place<ProximityMineEntity>("proximity_mine", CreateTranslationMatrix(0, 0, -5));
    Car().mIsStarted = true;
    Driver().throttle = 1.0f;
    int step = 0;
    // The limit of 150 steps is shorter than the 200-step fuse, so a detonation inside this loop
    // can only come from contact.
    for (; step < 150 && !mine.IsDetonated(); ++step)
    {
        mRace->Step();
    }
    Driver().throttle = 0.0f;
    ASSERT_TRUE(mine.IsDetonated());
    EXPECT_FALSE(mine.GetFuse().IsZero()) << "before the fuse ran out";
    // Touching the mine and standing in its blast cost one shell together, not two.
    EXPECT_EQ(2, Car().mShells);

    // The same reference is used afterwards, so the reset must restore the mine in place. No step
    // follows, as one could arm it again with the car still near.
    mTrack->ResetTrackObjects();
    EXPECT_EQ(0u, Count(Vantorra::ExplosionEntity::kEntityType));
    EXPECT_FALSE(mine.IsDetonated());
    EXPECT_FALSE(mine.IsArmed());
    EXPECT_TRUE(mine.GetGraphic().IsVisible());
    EXPECT_TRUE(mine.IsCollidable());
}

} // namespace
