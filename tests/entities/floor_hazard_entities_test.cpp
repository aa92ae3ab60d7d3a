// Oil spills and spike strips under the real racecar in a real Bullet world: a timed strip is harmless for
// 1500 ms after a reset, then raises and lowers its spikes every 1500 ms, and only raised spikes cost a
// shell.

#include "entities/floor_hazard_entities.h"
#include "entities/racecar_scenario.h"
#include "moravel/audio/mv_audio_manager.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace
{

using Moravel::Math::CreateTranslationMatrix;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Vantorra::OilSpillEntity;
using Vantorra::SpikeStripEntity;

// A sensor slab around the car's chassis, so that the car sits inside it.
Vantorra::PhysicsDefinition SlabUnderTheCar()
{
    Vantorra::PhysicsDefinition physics;
    physics.collider.shape = Vantorra::ColliderShape::Box;
    physics.collider.size = Vector3(4.0f, 2.0f, 6.0f);
    return physics;
}

// Each test runs the race under a fresh car that is already started, with the two toggle sounds
// loaded so that StepAndHear can name what it hears. A test puts its hazard in with Place and then
// advances only through race steps, so the contact comes from the physics and not from a direct
// call.
class FloorHazards : public VantorraTest::RacecarScenarioTest
{
protected:
    void SetUp() override
    {
        RacecarScenarioTest::SetUp();
        StartAt(CreateTranslationMatrix(0, 0.5f, 0), 30);
        Car().mIsStarted = true;
        for (const char* event : {"spike_activate", "spike_deactivate"})
        {
            // The handle loaded here must equal the one a strip plays from the same file, because
            // StepAndHear compares handles and not names.
            mSounds[event] = Moravel::Audio::theAudioManager.CreateSoundFromFile(
                std::string("data/audio/") + event + ".wav", false);
            ASSERT_TRUE(mSounds[event].IsValid()) << event;
        }
    }
    void TearDown() override
    {
        for (const auto& sound : mSounds)
        {
            Moravel::Audio::theAudioManager.DestroySound(sound.second);
        }
        RacecarScenarioTest::TearDown();
    }

    // The strip placed in the race's world and manager as the track loader places it.
    template <typename Hazard> Hazard& Place(std::unique_ptr<Hazard> hazard)
    {
        Vantorra::PhysicsDefinition physics = SlabUnderTheCar();
        hazard->CreatePhysics(mRace->world, physics);
        mRace->manager->AddEntity(hazard.get());
        // The manager owns the hazard from here on, so the reference is good only until the
        // manager removes it.
        return *hazard.release();
    }

    // One race step; the toggle sound it started, or "" for none.
    std::string StepAndHear()
    {
        // One-offs that are still playing stay in the list after the step, so their channels are
        // noted first and skipped below.
        std::vector<Moravel::Core::uint32> before;
        for (const auto& sound : mRace->audio->GetOneOffs())
        {
            before.push_back(sound.GetChannel());
        }
        mRace->Step();
        std::string heard;
        for (const auto& sound : mRace->audio->GetOneOffs())
        {
            if (std::find(before.begin(), before.end(), sound.GetChannel()) != before.end())
            {
                continue;
            }
            for (const auto& known : mSounds)
            {
                // A sound outside the map, such as one of the car's, adds nothing. Two toggles in
                // one step would join their names and match neither expected string.
                heard += sound.GetHandle() == known.second ? known.first : "";
            }
        }
        return heard;
    }

    std::map<std::string, Moravel::Audio::AudioHandle> mSounds;
};

// A step is 10 ms, so 1500 ms are 150 steps and the toggles fall on steps 150, 300 and 450. The
// loop runs ten steps past the last one.
TEST_F(FloorHazards, TimedStripRaisesLowersAndRaisesAtSteps150300And450)
{
    SpikeStripEntity& strip =
        Place(std::make_unique<SpikeStripEntity>(Matrix4(), Vector3(0.0f, 0.2f, 0.0f), true));
    EXPECT_FALSE(strip.IsCollidable()) << "lowered after the reset of its creation";
    EXPECT_FALSE(strip.AreSpikesRaised());

    std::map<int, std::string> toggles;
    std::map<int, int> shellsLost;
    for (int step = 1; step <= 460; ++step)
    {
        // Away from the car while the raised spikes would wreck it; back just before the second raise.
        if (151 == step || 441 == step)
        {
            // The trigger returns at step 441, nine steps before the spikes rise, so steps 441 to
            // 449 also show that lowered spikes under the car cost nothing.
            strip.GetTrigger()->SetTransform(CreateTranslationMatrix(151 == step ? 20.0f : 0.0f, 0.2f, 0.0f));
        }
        // Read before the step, so a loss is booked to the very step that caused it.
        const int shells = Car().mShells;
        const std::string heard = StepAndHear();
        if (!heard.empty())
        {
            toggles[step] = heard;
        }
        if (Car().mShells != shells)
        {
            shellsLost[step] = shells - Car().mShells;
        }
        EXPECT_EQ(strip.AreSpikesRaised(), strip.IsCollidable()) << step;
        // The state is read after the step, so the toggling step already counts as changed: step
        // 150 is raised and step 300 is lowered.
        EXPECT_EQ((step >= 150 && step < 300) || step >= 450, strip.AreSpikesRaised()) << step;
    }
    const std::map<int, std::string> expectedToggles = {
        {150, "spike_activate"}, {300, "spike_deactivate"}, {450, "spike_activate"}};
    EXPECT_EQ(expectedToggles, toggles);
    const std::map<int, int> expectedLosses = {{150, 1}, {450, 1}};
    EXPECT_EQ(expectedLosses, shellsLost) << "the car sat on the strip in steps 1-150 and 441-460";

    // The strip is reset while raised and ten steps into its interval, so the checks below see a
    // real change in the spikes and in the timer.
    strip.Reset();
    EXPECT_FALSE(strip.AreSpikesRaised());
    EXPECT_FALSE(strip.IsCollidable());
    EXPECT_EQ(1500u, strip.GetToggleTimer().GetMilliseconds());
    EXPECT_EQ(CreateTranslationMatrix(0.0f, 0.2f, 0.0f), strip.GetTrigger()->GetTransform());
}

TEST_F(FloorHazards, PlainStripNeverTogglesAndHurtsAtOnce)
{
    SpikeStripEntity& strip =
        Place(std::make_unique<SpikeStripEntity>(Matrix4(), Vector3(0.0f, 0.2f, 0.0f), false));
    EXPECT_FALSE(strip.GetSpikes().IsVisible());
    // 320 steps pass both step 150 and step 300, where a timed strip would have toggled.
    for (int step = 1; step <= 320; ++step)
    {
        EXPECT_EQ("", StepAndHear()) << step;
        EXPECT_TRUE(strip.IsCollidable()) << step;
        if (1 == step)
        {
            EXPECT_EQ(2, Car().mShells) << "the first contact costs a shell";
        }
    }
    // The guard lasts 50 steps, so the three shells are gone long before step 320, and the count
    // then stays at zero.
    EXPECT_EQ(0, Car().mShells) << "one shell per 500 ms damage guard";
}

TEST_F(FloorHazards, OilSpillLiesAtItsPlacementAndOilsTheCar)
{
    OilSpillEntity& spill =
        Place(std::make_unique<OilSpillEntity>(CreateTranslationMatrix(0.0f, 0.1f, 0.0f)));
    EXPECT_TRUE(spill.IsEntityOfType("OilSpillEntity"));
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), spill.GetOffsetCom());
    EXPECT_EQ(CreateTranslationMatrix(0.0f, 0.1f, 0.0f), spill.GetTrigger()->GetTransform());
    // Set by hand so that the spill has something to clear in the single step that follows.
    Car().mIsPerfectRun = true;
    mRace->Step();
    EXPECT_FALSE(Car().GetOilTime().IsZero());
    EXPECT_FALSE(Car().mIsPerfectRun);
    EXPECT_EQ(3, Car().mShells);
}

} // namespace
