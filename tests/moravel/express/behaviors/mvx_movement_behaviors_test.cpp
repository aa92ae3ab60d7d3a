/*
 * Runs the scale and translate behaviors on one entity at 10 ms a step, and checks the values on
 * the way, the step on which a behavior pops itself and what an early pop leaves behind. Speeds
 * are per second, so one step applies a hundredth of them. The behavior under test is alone on the
 * stack, which lets an empty stack stand for its end. Speeds below the limits are reported during
 * construction, before any step.
 */
#include "moravel/express/behaviors/mvx_movement_behaviors.h"
#include "support/report_recorder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Game::Entity;
using Moravel::Game::GameTimer;
using Moravel::Math::Vector2;
using MoravelExpress::Behaviors::ScaleToBehavior;
using MoravelExpress::Behaviors::TranslateBehavior;
using MoravelExpress::Behaviors::TranslateForBehavior;
using MoravelExpress::Behaviors::TranslateToBehavior;
using VantorraTest::ReportRecorder;

namespace
{

const std::string kScaleSpeed = "mvExternalError: Invalid value for parameter scaleSpeed, expected >= 0.001";
const std::string kMoveSpeed =
    "mvExternalError: Invalid movement speed for TranslateToBehavior. Must be > 0.1";

class MovementTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTimer::SetMillisecondsPerStep(10); }

    // Steps until the behavior on top is gone; the step count, or 0 past the limit.
    int StepsUntilPopped(int limit)
    {
        // Counts only the steps made here; a step the test has already simulated is not included.
        for (int step = 1; step <= limit; ++step)
        {
            mEntity.Simulate();
            // Looks for an empty stack, so it only works while a single behavior is pushed.
            if (nullptr == mEntity.GetActiveBehavior())
            {
                return step;
            }
        }
        return 0;
    }

    Entity mEntity{"panel"};
};

TEST_F(MovementTest, ScaleToMovesAlongTheDiagonalAndLandsExactly)
{
    mEntity.PushBehavior(new ScaleToBehavior(mEntity, 2.0f, 1.0f));
    mEntity.Simulate();
    // Speed 1 is 0.01 a step along the line from (1, 1) to (2, 2). That line has length sqrt(2),
    // so each axis gets 0.01 / 1.414, about 0.00707.
    const float perStep = 0.01f / std::sqrt(2.0f);
    EXPECT_NEAR(1.0f + perStep, mEntity.GetScale().x, 1e-6f);
    EXPECT_NEAR(1.0f + perStep, mEntity.GetScale().y, 1e-6f);
    // sqrt(2) = 1.414...: 141 steps leave 0.0042, less than one step, so the 142nd in all lands and pops.
    EXPECT_EQ(141, StepsUntilPopped(200));
    EXPECT_EQ((Vector2{2.0f, 2.0f}), mEntity.GetScale());
}

TEST_F(MovementTest, TranslateToArrivesExactlyAndLeavesTheTargetWhenPoppedEarly)
{
    mEntity.SetPosition(0.0f, 0.0f);
    // 1.1 px a step along a distance of 5: 0.6 is left after the fifth step's start, so it lands then.
    mEntity.PushBehavior(new TranslateToBehavior(mEntity, Vector2{3.0f, 4.0f}, 110.0f));
    mEntity.Simulate();
    // The direction is (3, 4) / 5, so a step of 1.1 px gives 1.1 x 0.6 = 0.66 and 1.1 x 0.8 =
    // 0.88.
    EXPECT_NEAR(0.66f, mEntity.GetPosition().x, 1e-6f);
    EXPECT_NEAR(0.88f, mEntity.GetPosition().y, 1e-6f);
    EXPECT_EQ(4, StepsUntilPopped(10));
    EXPECT_EQ((Vector2{3.0f, 4.0f}), mEntity.GetPosition());

    mEntity.PushBehavior(new TranslateToBehavior(mEntity, Vector2{100.0f, 4.0f}, 100.0f));
    mEntity.Simulate();
    // After one step of 1 px the entity is still 96 px short, so it is the pop that puts it on the
    // target.
    mEntity.PopBehavior();
    EXPECT_EQ((Vector2{100.0f, 4.0f}), mEntity.GetPosition());
}

TEST_F(MovementTest, ScaleToPoppedEarlyStaysWhereItGot)
{
    // Only y has a way to go: 0.1 a step for ten steps takes it from 1 to 2, halfway to 3. Unlike
    // TranslateToBehavior, popping it early does not jump to the target.
    mEntity.PushBehavior(new ScaleToBehavior(mEntity, Vector2{1.0f, 3.0f}, 10.0f));
    for (int step = 0; step < 10; ++step)
    {
        mEntity.Simulate();
    }
    mEntity.PopBehavior();
    EXPECT_NEAR(1.0f, mEntity.GetScale().x, 1e-6f);
    EXPECT_NEAR(2.0f, mEntity.GetScale().y, 1e-5f);
}

TEST_F(MovementTest, TranslateMovesForEverAndTranslateForStopsWithItsTime)
{
    mEntity.PushBehavior(new TranslateBehavior(mEntity, Vector2{100.0f, -50.0f}));
    // The 0 means that the limit ran out with the behavior still active; ten steps of (1, -0.5)
    // make (10, -5).
    EXPECT_EQ(0, StepsUntilPopped(10));
    EXPECT_NEAR(10.0f, mEntity.GetPosition().x, 1e-4f);
    EXPECT_NEAR(-5.0f, mEntity.GetPosition().y, 1e-4f);
    mEntity.PopBehavior();

    // Time is used up in whole steps: 35 ms takes a fourth step, which moves the full 2 px, and a
    // duration of 0 still moves once.
    const struct
    {
        unsigned duration;
        int steps;
    } cases[] = {{0, 1}, {10, 1}, {30, 3}, {35, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.duration);
        mEntity.SetPosition(0.0f, 0.0f);
        mEntity.PushBehavior(new TranslateForBehavior(mEntity, Vector2{0.0f, 200.0f}, GameTimer(c.duration)));
        EXPECT_EQ(c.steps, StepsUntilPopped(10));
        EXPECT_NEAR(2.0f * static_cast<float>(c.steps), mEntity.GetPosition().y, 1e-5f);
    }
}

TEST_F(MovementTest, SpeedsBelowTheLimitsAreReportedAndKept)
{
    // The middle case sits exactly on both limits and expects no report.
    const struct
    {
        float scaleSpeed;
        float moveSpeed;
        std::vector<std::string> reports;
    } cases[] = {
        {0.0005f, 0.05f, {kScaleSpeed, kMoveSpeed}},
        {0.001f, 0.1f, {}},
        {1.0f, 0.2f, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.moveSpeed);
        ReportRecorder reports;
        // Neither behavior is pushed, since constructing them is enough to raise the reports;
        // their order here fixes the order of the expected messages.
        ScaleToBehavior scale(mEntity, 2.0f, c.scaleSpeed);
        TranslateToBehavior move(mEntity, Vector2{1.0f, 1.0f}, c.moveSpeed);
        EXPECT_EQ(c.reports, reports.Messages());
    }

    // A speed of 0 leaves the value where it is and never ends by itself.
    ReportRecorder reports;
    mEntity.SetPosition(5.0f, 5.0f);
    mEntity.PushBehavior(new TranslateToBehavior(mEntity, Vector2{9.0f, 9.0f}, 0.0f));
    EXPECT_EQ(0, StepsUntilPopped(20));
    EXPECT_EQ((Vector2{5.0f, 5.0f}), mEntity.GetPosition());
    mEntity.PopBehavior();
}

} // namespace
