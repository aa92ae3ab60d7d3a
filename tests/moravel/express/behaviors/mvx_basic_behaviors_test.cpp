/*
 * Drives the delay, kill and flicker behaviors through an entity's behavior stack at a step of 10
 * ms. Where the moment of the pop matters, a ResumeCounter is pushed first and the behavior under
 * test on top of it; when the upper one pops, the counter's OnResume raises mResumes, and that is
 * how a test sees the pop. The tests then compare the step of the pop, the visibility, the manager
 * or the recorded reports.
 */
#include "moravel/express/behaviors/mvx_basic_behaviors.h"
#include "moravel/game/mv_entity_manager.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Game::Entity;
using Moravel::Game::EntityBehaviorInterface;
using Moravel::Game::EntityManager;
using Moravel::Game::GameTimer;
using MoravelExpress::Behaviors::DelayBehavior;
using MoravelExpress::Behaviors::FlickerForBehavior;
using MoravelExpress::Behaviors::KillBehavior;
using VantorraTest::ReportRecorder;

namespace
{

// Counts the times it was uncovered.
class ResumeCounter : public EntityBehaviorInterface
{
public:
    ResumeCounter(Entity& entity, int& resumes) : EntityBehaviorInterface(entity), mResumes(resumes) {}
    void OnResume() override { ++mResumes; }

private:
    // The count lives in the fixture, so a test reads it without having to reach the behavior on
    // the stack.
    int& mResumes;
};

class Scene : public EntityManager
{
public:
    ~Scene() override { RemoveAllEntities(); }
};

class BehaviorTest : public ::testing::Test
{
protected:
    // The step length is set by a static call and not on the entity, so it is set afresh before
    // each test.
    void SetUp() override { GameTimer::SetMillisecondsPerStep(10); }

    // The step (from 1) on which the behavior pushed above the counter popped, 0 when it had not
    // within the limit.
    int StepOfPop(int limit)
    {
        for (int step = 1; step <= limit; ++step)
        {
            mEntity.Simulate();
            // mResumes must be 0 on entry: a count left from an earlier case would make this
            // return 1.
            if (mResumes > 0)
            {
                return step;
            }
        }
        return 0;
    }

    Entity mEntity{"panel"};
    int mResumes = 0;
};

TEST_F(BehaviorTest, DelayPopsOnTheStepItsTimeRunsOut)
{
    // The expected step is the delay over 10 ms, rounded up and at least 1: 11 ms needs two steps,
    // 25 ms needs three, and 0 still takes one.
    const struct
    {
        unsigned delay;
        int step;
    } cases[] = {{0, 1}, {5, 1}, {10, 1}, {11, 2}, {25, 3}, {500, 50}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.delay);
        mResumes = 0;
        mEntity.PushBehavior(new ResumeCounter(mEntity, mResumes));
        mEntity.PushBehavior(new DelayBehavior(mEntity, GameTimer(c.delay)));
        EXPECT_EQ(c.step, StepOfPop(100));
        // The delay has popped itself, so this takes the counter off and the next case starts with
        // an empty stack.
        mEntity.PopBehavior();
    }
}

TEST_F(BehaviorTest, KillPopsItselfAndLeavesTheManagerAtTheEndOfThePass)
{
    Scene scene;
    // The entity is a member of the fixture, so the manager must not own it.
    scene.AddUnownedEntity(&mEntity);
    mEntity.PushBehavior(new ResumeCounter(mEntity, mResumes));
    mEntity.PushBehavior(new KillBehavior(mEntity));
    scene.Simulate();
    EXPECT_EQ(1, mResumes);
    EXPECT_EQ(nullptr, mEntity.GetEntityManager());
    EXPECT_TRUE(scene.GetAllEntities().empty());
}

TEST_F(BehaviorTest, KillOnAnUnmanagedEntityReportsAndStops)
{
    ReportRecorder reports;
    mEntity.PushBehavior(new ResumeCounter(mEntity, mResumes));
    mEntity.PushBehavior(new KillBehavior(mEntity));
    mEntity.Simulate();
    EXPECT_EQ(
        std::vector<std::string>{"mvExternalError: KillBehavior expects its entity to belong to an entity "
                                 "manager."},
        reports.Messages());
    // Without a manager there is nothing to leave, but the behavior still pops after its report.
    EXPECT_EQ(1, mResumes);
}

TEST_F(BehaviorTest, FlickerTogglesOnItsIntervalAndEndsWithTheFinalVisibility)
{
    const struct
    {
        unsigned interval;
        bool finalVisible;
        std::vector<bool> visibleAfterStep;
    } cases[] = {
        // Zero interval: a toggle every step; the fifth step uses up 50 ms and leaves it visible.
        {0, true, {false, true, false, true, true}},
        // 20 ms: toggles on steps 2 and 4, then finalVisible false on the fifth.
        {20, false, {true, false, false, true, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.interval);
        mResumes = 0;
        // The expected lists assume a visible start, whereas a case ends with whatever final
        // visibility it asked for.
        mEntity.SetVisible(true);
        mEntity.PushBehavior(new ResumeCounter(mEntity, mResumes));
        mEntity.PushBehavior(
            new FlickerForBehavior(mEntity, GameTimer(c.interval), GameTimer(50), c.finalVisible));
        std::vector<bool> seen;
        for (size_t step = 0; step < c.visibleAfterStep.size(); ++step)
        {
            // Checked before each step, so together with the count of 1 after the loop it pins the
            // pop to the fifth step, 50 ms in.
            EXPECT_EQ(0, mResumes) << "popped before step " << step + 1;
            mEntity.Simulate();
            seen.push_back(mEntity.IsVisible());
        }
        EXPECT_EQ(c.visibleAfterStep, seen);
        EXPECT_EQ(1, mResumes);
        mEntity.PopBehavior();
    }
}

TEST_F(BehaviorTest, FlickerPoppedEarlyStillLeavesTheFinalVisibility)
{
    mEntity.PushBehavior(new FlickerForBehavior(mEntity, GameTimer(0), GameTimer(1000), false));
    mEntity.Simulate();
    // With a zero interval two steps toggle twice, back to visible, so the false seen afterwards
    // comes from the pop and not from a toggle.
    mEntity.Simulate();
    EXPECT_TRUE(mEntity.IsVisible());
    mEntity.PopBehavior();
    EXPECT_FALSE(mEntity.IsVisible());
}

} // namespace
