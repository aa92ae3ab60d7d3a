// Track objects touched by the real racecar: contact sounds at most every 500 ms while racing, the penalty
// sound once per reset, and throttle cuts that end a perfect run.

#include "entities/racecar_scenario.h"
#include "entities/track_object_entities.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Math::CreateTranslationMatrix;
using Moravel::Math::Vector3;
using Vantorra::PhysicalTrackObjectEntity;

// The objects are not placed in a world. Each test makes one, drives it by hand and counts the
// sounds it starts.
class TrackObjectContact : public VantorraTest::RacecarScenarioTest
{
protected:
    void SetUp() override
    {
        // The base comes first because StartAt and Car are inherited from it.
        RacecarScenarioTest::SetUp();
        StartAt(CreateTranslationMatrix(0, 0.5f, 0), 20);
        Car().mIsStarted = true;
    }

    std::unique_ptr<PhysicalTrackObjectEntity> Object(const std::string& contactEvent, int penalty, int throttleCut)
    {
        auto object = std::make_unique<PhysicalTrackObjectEntity>(CreateTranslationMatrix(0, 0, -3), Vector3());
        object->SetCatalogueValues(contactEvent, penalty, throttleCut);
        return object;
    }

    // Touches the object for the given steps, as the world's contacts would, and counts the sounds started.
    size_t Touch(PhysicalTrackObjectEntity& object, int steps)
    {
        // Sounds that are already in the list are left out by taking the difference, so one test
        // can touch several objects in turn.
        const size_t before = mRace->audio->GetOneOffs().size();
        for (int step = 0; step < steps; ++step)
        {
            // The object is simulated before each contact, one step at a time, because the pause
            // between contact sounds depends on time passing.
            object.Simulate();
            object.OnCollide(Car());
        }
        return mRace->audio->GetOneOffs().size() - before;
    }
};

TEST_F(TrackObjectContact, ContactSoundsPlayAtMostEveryHalfSecondWhileRacing)
{
    const auto object = Object("contact_barrier", 0, 0);
    // A hundred contacts give two sounds, so the limit lies in time and not in one sound per
    // reset.
    EXPECT_EQ(2u, Touch(*object, 100));
    EXPECT_FALSE(object->IsPenaltyApplied());

    // Each row breaks one condition for racing: not started, finished, or no shells left.
    const struct
    {
        const char* state;
        bool started;
        bool finished;
        Moravel::Core::uint8 shells;
    } silent[] = {{"before the start", false, false, 3}, {"after the finish", true, true, 3}, {"wrecked", true, false, 0}};
    for (const auto& entry : silent)
    {
        const auto quiet = Object("contact_barrier", 0, 300);
        Car().mIsStarted = entry.started;
        Car().mIsFinished = entry.finished;
        Car().mShells = entry.shells;
        // Set again for every row, as the row before has cleared it and the check below would
        // otherwise prove nothing.
        Car().mIsPerfectRun = true;
        // Only the penalty sound plays; the cut still applies.
        EXPECT_EQ(1u, Touch(*quiet, 60)) << entry.state;
        EXPECT_EQ(300u, Car().mThrottleCutTime.GetMilliseconds()) << entry.state;
        EXPECT_FALSE(Car().mIsPerfectRun) << entry.state;
    }
}

TEST_F(TrackObjectContact, PenaltiesSoundOncePerResetAndCutTheThrottleOnEveryContact)
{
    // A penalty without a throttle cut: it sounds once, but leaves the perfect run and the
    // throttle alone.
    const auto marker = Object("", 1, 0);
    Car().mIsPerfectRun = true;
    EXPECT_EQ(1u, Touch(*marker, 1));
    EXPECT_TRUE(marker->IsPenaltyApplied());
    EXPECT_EQ(0u, Touch(*marker, 5));
    EXPECT_TRUE(Car().mIsPerfectRun);
    EXPECT_EQ(0u, Car().mThrottleCutTime.GetMilliseconds());
    // Reset clears the applied flag, which lets the next contact sound again.
    marker->Reset();
    EXPECT_FALSE(marker->IsPenaltyApplied());
    EXPECT_EQ(1u, Touch(*marker, 1));

    const auto cutter = Object("", 0, 300);
    for (int step = 0; step < 5; ++step)
    {
        // Put back to 20 before each contact, so the 300 read afterwards must come from that
        // contact and not from an earlier one.
        Car().mThrottleCutTime = Moravel::Game::GameTimer(20);
        // Only the first contact sounds, although every contact renews the cut.
        EXPECT_EQ(0 == step ? 1u : 0u, Touch(*cutter, 1)) << step;
        EXPECT_EQ(300u, Car().mThrottleCutTime.GetMilliseconds()) << step;
    }
    EXPECT_FALSE(Car().mIsPerfectRun);

    // With neither penalty nor cut, a contact leaves the penalty flag unset.
    const auto harmless = Object("", 0, 0);
    EXPECT_EQ(0u, Touch(*harmless, 3));
    EXPECT_FALSE(harmless->IsPenaltyApplied());
}

TEST_F(TrackObjectContact, OnlyTheRacecarCounts)
{
    const auto object = Object("contact_barrier", 1, 300);
    // An entity of another type is ignored without a report; the count of one further down would
    // show it otherwise.
    Ostrel::Game::Entity debris("FlyingDebrisEntity");
    object->OnCollide(debris);
    EXPECT_FALSE(object->IsPenaltyApplied());

    // This one carries the racecar's type name but is a plain entity. The name alone is not
    // enough: the mismatch is reported and no penalty is applied.
    Ostrel::Game::Entity impostor("RacecarEntity");
    object->OnCollide(impostor);
    ASSERT_EQ(1u, mReports.Messages().size());
    EXPECT_NE(std::string::npos,
              mReports.Messages()[0].find("Expected the other of type RacecarEntity to be RacecarEntity"));
    EXPECT_FALSE(object->IsPenaltyApplied());
    // The expected report is removed before the fixture is torn down.
    mReports.Clear();
}

} // namespace
