/*
 * Tests the delay, kill, flicker and sound behaviors by pushing them onto an entity's behavior
 * stack and stepping the entity by hand. A step counts as 10 ms, and a finished behavior pops
 * itself, which resumes the one below. The tests therefore watch the top of the stack, a journal
 * of calls or the entity's visibility. Kill also needs an entity manager to carry out the removal,
 * and the sound tests need an event table loaded before the entity runs.
 */
#include "moravel/audio/mv_audio_manager.h"
#include "ostrel/behaviors/ot_basic_behaviors.h"
#include "ostrel/ot_entity_manager.h"
#include "support/audio_files.h"
#include "support/audio_tone_fixture.h"
#include "support/ostrel_journal.h"
#include "support/report_recorder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Game::GameTimer;
using Ostrel::Behaviors::DelayBehavior;
using Ostrel::Behaviors::FlickerForBehavior;
using Ostrel::Behaviors::KillBehavior;
using Ostrel::Behaviors::PlaySoundBehavior;
using Ostrel::Game::Entity;
using Ostrel::Game::EntityManager;
using VantorraTest::Journal;
using VantorraTest::JournalBehavior;
using VantorraTest::JournalEntity;
using VantorraTest::kFramesPerStep;
using VantorraTest::kLoopbackRate;
using VantorraTest::LoopbackToneTest;
using VantorraTest::PcmWav;
using VantorraTest::PlayerCount;
using VantorraTest::ReportRecorder;
using VantorraTest::SineWave;
using VantorraTest::ToneLevel;
using VantorraTest::WriteFile;

namespace
{

// Steps until the behavior pushed last has left the stack; 0 when it is still there after the limit.
int StepsUntilPopped(Entity& entity, int limit)
{
    // The pointer is only compared, not dereferenced, so it does not matter whether the popped
    // behavior still exists.
    const Ostrel::Game::EntityBehaviorInterface* behavior = entity.GetTopBehavior();
    for (int step = 1; step <= limit; ++step)
    {
        entity.Simulate();
        if (entity.GetTopBehavior() != behavior)
        {
            return step;
        }
    }
    return 0;
}

TEST(OstrelBasicBehaviors, DelayHoldsTheBehaviorBelowForItsTime)
{
    // Time is spent in whole steps and rounds up: 25 ms is not used up after two steps (20 ms), so
    // it takes three, as 30 ms does. A delay of zero still costs one step.
    const struct
    {
        unsigned milliseconds;
        int steps;
    } cases[] = {{25, 3}, {30, 3}, {10, 1}, {0, 1}};
    for (const auto& row : cases)
    {
        Journal journal;
        Entity entity("E");
        entity.PushBehavior(new JournalBehavior(entity, "Below", journal));
        entity.PushBehavior(new DelayBehavior(entity, GameTimer(row.milliseconds)));
        // Drops the calls made while pushing, so the journal shows only what the wait and its end
        // cause. The step that pops the delay resumes the behavior below but does not simulate it
        // yet.
        journal.clear();
        EXPECT_EQ(row.steps, StepsUntilPopped(entity, 10)) << row.milliseconds << " ms";
        EXPECT_EQ((Journal{"Below.OnResume"}), journal) << "nothing below runs while the delay waits";
    }
}

TEST(OstrelBasicBehaviors, KillRemovesTheEntityAtTheEndOfThePass)
{
    // Declared before the manager because entities still write to the journal while the manager's
    // destructor deletes them.
    Journal journal;
    EntityManager manager;
    JournalEntity* doomed = new JournalEntity("Doomed", journal);
    JournalEntity* other = new JournalEntity("Other", journal);
    manager.AddEntity(doomed);
    manager.AddEntity(other);
    doomed->PushBehavior(new KillBehavior(*doomed));
    journal.clear();
    // The kill runs inside Doomed's own simulate, yet Other still gets its turn before Doomed is
    // removed and deleted. From here on the doomed pointer must not be used.
    manager.Simulate();
    EXPECT_EQ(
        (Journal{"Doomed.OnSimulate", "Other.OnSimulate", "Doomed.OnRemove(managed)", "Doomed.deleted"}),
        journal);
    EXPECT_EQ((std::list<Entity*>{other}), manager.GetAllEntities());
}

TEST(OstrelBasicBehaviors, KillOnAnEntityWithoutManagerReportsOnceAndStops)
{
    ReportRecorder reports;
    Journal journal;
    JournalEntity entity("E", journal);
    entity.PushBehavior(new JournalBehavior(entity, "Below", journal));
    entity.PushBehavior(new KillBehavior(entity));
    // The first step reports the error and pops the kill, which resumes Below. The second step
    // reaches Below, hence one resume, one simulate and a single report.
    entity.Simulate();
    entity.Simulate();
    EXPECT_EQ((std::vector<std::string>{
                  "mvExternalError: KillBehavior expects its entity to be held by an entity manager."}),
              reports.Messages());
    EXPECT_EQ(1, std::count(journal.begin(), journal.end(), "Below.OnResume"));
    EXPECT_EQ(1, std::count(journal.begin(), journal.end(), "Below.OnSimulate"));
}

TEST(OstrelBasicBehaviors, FlickerTogglesEveryIntervalAndLeavesTheAskedVisibility)
{
    // With 20 / 50 the entity toggles at 20 ms (hidden) and 40 ms (visible), and at 50 ms the
    // final visibility is set. An interval of 0 toggles on every step, and a duration of 0 ends in
    // the first step.
    const struct
    {
        unsigned interval;
        unsigned duration;
        bool visibleAfter;
        std::vector<bool> visibility; // after each step; the last step is the one that pops
    } cases[] = {
        {20, 50, true, {true, false, false, true, true}},
        {0, 30, false, {false, true, false}},
        {10, 0, true, {true}},
    };
    for (const auto& row : cases)
    {
        Entity entity("E");
        entity.PushBehavior(new FlickerForBehavior(entity, GameTimer(row.interval), GameTimer(row.duration),
                                                   row.visibleAfter));
        std::vector<bool> seen;
        // The limit of 20 makes a flicker that never pops fail the comparison instead of hanging
        // the test.
        while (entity.GetTopBehavior() != nullptr && seen.size() < 20)
        {
            entity.Simulate();
            seen.push_back(entity.IsVisible());
        }
        EXPECT_EQ(row.visibility, seen) << row.interval << " / " << row.duration;
    }
}

TEST(OstrelBasicBehaviors, FlickerPoppedEarlyStillSetsTheFinalVisibility)
{
    Entity entity("E");
    entity.PushBehavior(new FlickerForBehavior(entity, GameTimer(0), GameTimer(1000), false));
    // Two steps at interval 0 hide the entity and show it again, so the hidden state checked at
    // the end can come only from the pop.
    entity.Simulate();
    entity.Simulate();
    ASSERT_TRUE(entity.IsVisible());
    entity.PopBehavior();
    EXPECT_FALSE(entity.IsVisible());
}

class OstrelPlaySoundBehavior : public LoopbackToneTest
{
protected:
    void SetUp() override
    {
        Moravel::Audio::theAudioManager.SetEffectVolume(1.0f);
        WriteFile(mFolder.File("tone.wav"),
                  PcmWav(SineWave(660.0, 0.5, kLoopbackRate, 1, 0.5), kLoopbackRate, 1));
        const std::string table = mFolder.File("events.json");
        // The temporary stream is closed at the end of this statement, so the table is completely
        // on disk before LoadEventTable reads it.
        std::ofstream(table) << R"({ "version": 2, "root_path": ")" << mFolder.Path()
                             << R"(", "audio_events": [ { "name": "beep", "source": "tone.wav" } ] })";
        ASSERT_TRUE(Moravel::Audio::theAudioManager.LoadEventTable("kit", table));
    }
    // The audio manager outlives the test, so the table is taken out again before the next SetUp
    // loads one under the same name.
    void TearDown() override { Moravel::Audio::theAudioManager.UnloadEventTable("kit"); }
};

TEST_F(OstrelPlaySoundBehavior, PlaysOnceWhenItRunsAndPops)
{
    Entity entity("E");
    entity.PushBehavior(new PlaySoundBehavior(entity, "kit", "beep"));
    entity.Simulate();
    EXPECT_EQ(nullptr, entity.GetTopBehavior());
    // Stepping with an empty stack must not start a second player.
    entity.Simulate();
    EXPECT_EQ(1u, PlayerCount());
    // A player alone does not prove that anything is audible, so the output of one audio step is
    // searched for the 660 Hz of the generated file.
    EXPECT_GT(ToneLevel(mAudio.Step(), 660.0, 0, kFramesPerStep), 0.1);
}

TEST_F(OstrelPlaySoundBehavior, ACoveredSoundPlaysWhenUncovered)
{
    Entity entity("E");
    entity.PushBehavior(new PlaySoundBehavior(entity, "kit", "beep"));
    entity.PushBehavior(new DelayBehavior(entity, GameTimer(20)));
    // Uses up 10 of the delay's 20 ms, so the sound is still covered and no player may exist.
    entity.Simulate();
    EXPECT_EQ(0u, PlayerCount());
    entity.Simulate();
    EXPECT_EQ(1u, PlayerCount()) << "played as the delay above it ended";
    EXPECT_EQ(nullptr, entity.GetTopBehavior()) << "and popped at once";
}

} // namespace
