/*
 * Checks the tweens that take an entity's position or scale to a target over a set time, shaped by
 * an interpolation mode. Progress t is the time used over the duration; on the step where it
 * reaches 1 the entity gets the exact target and the tween pops. A DelayBehavior pushed on top
 * holds a tween back. When the delay pops, the tween starts from the value the entity has by then,
 * but keeps the time it had already used.
 */
#include "moravel/express/behaviors/mvx_basic_behaviors.h"
#include "moravel/express/behaviors/mvx_tweening_behaviors.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Game::Entity;
using Moravel::Game::GameTimer;
using Moravel::Math::InterpolationMode;
using Moravel::Math::Vector2;
using MoravelExpress::Behaviors::DelayBehavior;
using MoravelExpress::Behaviors::ScaleTweenBehavior;
using MoravelExpress::Behaviors::TranslateTweenBehavior;
using VantorraTest::ReportRecorder;

namespace
{

// Every tween test runs with the game's fixed step of 10 ms.
class TweenTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTimer::SetMillisecondsPerStep(10); }

    Entity mEntity{"panel"};
};

TEST_F(TweenTest, A300MillisecondTweenShowsEachStepAndLandsOnStep30)
{
    mEntity.SetPosition(100.0f, 50.0f);
    mEntity.PushBehavior(new TranslateTweenBehavior(mEntity, Vector2{400.0f, -10.0f}, GameTimer(300),
                                                    InterpolationMode::Linear));
    for (int step = 1; step <= 29; ++step)
    {
        SCOPED_TRACE(step);
        mEntity.Simulate();
        // One step is 10 of 300 ms, so t is step / 30. At step 15 the position is (250, 20).
        const float t = static_cast<float>(step) / 30.0f;
        EXPECT_NEAR(100.0f + 300.0f * t, mEntity.GetPosition().x, 1e-3f);
        EXPECT_NEAR(50.0f - 60.0f * t, mEntity.GetPosition().y, 1e-3f);
        // Stops the test at once, because with the tween gone too early the remaining steps would
        // only repeat the failure.
        ASSERT_NE(nullptr, mEntity.GetActiveBehavior());
    }
    mEntity.Simulate();
    // Compared without a tolerance: the end has to be the target itself, not a blend that comes
    // close to it.
    EXPECT_EQ((Vector2{400.0f, -10.0f}), mEntity.GetPosition());
    EXPECT_EQ(nullptr, mEntity.GetActiveBehavior());
}

TEST_F(TweenTest, TheModeShapesTheWayAndTheScaleFormsAgree)
{
    // InOutSquared over 100 ms: t = 0.2 gives 0.5 x (0.4)^2 = 0.08; t = 0.5 gives 0.5; t = 0.7 gives 0.82.
    mEntity.PushBehavior(
        new ScaleTweenBehavior(mEntity, 3.0f, GameTimer(100), InterpolationMode::InOutSquared));
    // The scale goes from 1 to 3, so each value is 1 + 2 x the shaped t. Up to the middle that is
    // 2t^2, after it 1 - 2(1 - t)^2: step 6 has t = 0.6 and gives 1 - 2 x 0.16 = 0.68.
    const std::vector<float> expected = {1.0f + 2.0f * 0.02f, 1.0f + 2.0f * 0.08f, 1.0f + 2.0f * 0.18f,
                                         1.0f + 2.0f * 0.32f, 1.0f + 2.0f * 0.5f,  1.0f + 2.0f * 0.68f,
                                         1.0f + 2.0f * 0.82f};
    for (size_t step = 0; step < expected.size(); ++step)
    {
        mEntity.Simulate();
        EXPECT_NEAR(expected[step], mEntity.GetScale().x, 1e-5f) << "step " << step + 1;
        EXPECT_EQ(mEntity.GetScale().x, mEntity.GetScale().y);
    }

    Entity other("other");
    // 20 ms is two steps, so the first has t = 0.5 and the second lands. x shrinks from 1 to 0.5
    // while y grows from 1 to 2, which shows that the axes are blended separately.
    other.PushBehavior(
        new ScaleTweenBehavior(other, Vector2{0.5f, 2.0f}, GameTimer(20), InterpolationMode::OutCubic));
    other.Simulate();
    // OutCubic(0.5) = 0.875.
    EXPECT_NEAR(1.0f - 0.5f * 0.875f, other.GetScale().x, 1e-6f);
    EXPECT_NEAR(1.0f + 1.0f * 0.875f, other.GetScale().y, 1e-6f);
    other.Simulate();
    EXPECT_EQ((Vector2{0.5f, 2.0f}), other.GetScale());
}

TEST_F(TweenTest, ZeroDurationAndEarlyPopBothLeaveTheTarget)
{
    mEntity.PushBehavior(
        new TranslateTweenBehavior(mEntity, Vector2{7.0f, 8.0f}, GameTimer(0), InterpolationMode::OutBounce));
    // A duration of 0 leaves no time to blend over, so the first step lands on the target and pops
    // whatever the mode.
    mEntity.Simulate();
    EXPECT_EQ((Vector2{7.0f, 8.0f}), mEntity.GetPosition());
    EXPECT_EQ(nullptr, mEntity.GetActiveBehavior());

    mEntity.PushBehavior(new ScaleTweenBehavior(mEntity, 5.0f, GameTimer(1000), InterpolationMode::Linear));
    for (int step = 0; step < 50; ++step)
    {
        mEntity.Simulate();
    }
    // 50 of 100 steps are halfway from 1 to 5; the pop then has to jump the remaining 2.
    EXPECT_NEAR(3.0f, mEntity.GetScale().x, 1e-5f);
    mEntity.PopBehavior();
    EXPECT_EQ((Vector2{5.0f, 5.0f}), mEntity.GetScale());
}

TEST_F(TweenTest, ADelayedScaleTweenGrowsFromWhateverScaleItResumesAt)
{
    // Captured at construction with scale 1; the scale is set to 0 while the delay holds the tween.
    mEntity.PushBehavior(new ScaleTweenBehavior(mEntity, 2.0f, GameTimer(300), InterpolationMode::InCubic));
    mEntity.PushBehavior(new DelayBehavior(mEntity, GameTimer(30)));
    // Set after both pushes, so the tween holds a captured start of 1 that it must replace with 0
    // on resuming.
    mEntity.SetScale(0.0f);
    for (int step = 0; step < 3; ++step)
    {
        mEntity.Simulate();
        EXPECT_EQ((Vector2{0.0f, 0.0f}), mEntity.GetScale());
    }
    mEntity.Simulate();
    const float t = 1.0f / 30.0f;
    // The fourth step is the tween's first, with t = 1/30. From 0 to 2 this gives 2t^3, about
    // 0.00007; the old start of 1 would give a value just above 1.
    EXPECT_NEAR(2.0f * t * t * t, mEntity.GetScale().x, 1e-7f);
    // Counts the tween's own steps: the three steps of the delay used up none of its 300 ms.
    for (int step = 2; step <= 30; ++step)
    {
        mEntity.Simulate();
    }
    EXPECT_EQ((Vector2{2.0f, 2.0f}), mEntity.GetScale());
    EXPECT_EQ(nullptr, mEntity.GetActiveBehavior());
}

TEST_F(TweenTest, PausedAfterAThirdItContinuesFromTheCurrentValueWithoutRestartingItsTime)
{
    mEntity.PushBehavior(new TranslateTweenBehavior(mEntity, Vector2{300.0f, 0.0f}, GameTimer(300),
                                                    InterpolationMode::Linear));
    for (int step = 0; step < 10; ++step)
    {
        mEntity.Simulate();
    }
    EXPECT_NEAR(100.0f, mEntity.GetPosition().x, 1e-3f);

    mEntity.PushBehavior(new DelayBehavior(mEntity, GameTimer(20)));
    // Moves the entity off its line while the tween is held, so the rest of the way reveals which
    // start is used.
    mEntity.SetPosition(0.0f, 100.0f);
    mEntity.Simulate();
    mEntity.Simulate();
    EXPECT_EQ((Vector2{0.0f, 100.0f}), mEntity.GetPosition());

    // t carries on at 11/30, from the resumed start (0, 100).
    mEntity.Simulate();
    const float t = 11.0f / 30.0f;
    // x is 300 x 11/30 = 110 and y is 100 - 36.7 = 63.3. With the old start y would be 0, and with
    // restarted time x would be 10.
    EXPECT_NEAR(300.0f * t, mEntity.GetPosition().x, 1e-3f);
    EXPECT_NEAR(100.0f - 100.0f * t, mEntity.GetPosition().y, 1e-3f);
    // The tween still ends on its own step 30; the check before each step catches a pop that comes
    // too early.
    for (int step = 12; step <= 30; ++step)
    {
        ASSERT_NE(nullptr, mEntity.GetActiveBehavior());
        mEntity.Simulate();
    }
    EXPECT_EQ((Vector2{300.0f, 0.0f}), mEntity.GetPosition());
    EXPECT_EQ(nullptr, mEntity.GetActiveBehavior());
}

TEST_F(TweenTest, AnUnknownModeHoldsTheStartAndSnapsToTheTargetAtTheEnd)
{
    ReportRecorder reports;
    mEntity.PushBehavior(new TranslateTweenBehavior(mEntity, Vector2{10.0f, 10.0f}, GameTimer(30),
                                                    static_cast<InterpolationMode>(25)));
    mEntity.Simulate();
    mEntity.Simulate();
    EXPECT_EQ((Vector2{0.0f, 0.0f}), mEntity.GetPosition());
    mEntity.Simulate();
    EXPECT_EQ((Vector2{10.0f, 10.0f}), mEntity.GetPosition());
    // Three steps give two reports: the last one sets the target and needs no interpolated value.
    EXPECT_EQ(std::vector<std::string>(2, "mvInternalError: Unhandled case for InterpolationMode: 25\n"),
              reports.Messages());
}

} // namespace
