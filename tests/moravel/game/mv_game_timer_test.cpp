/*
 * Checks the millisecond arithmetic of GameTimer: counting down and up by fixed steps, plain
 * addition and subtraction, conversions, and the step length itself. The step length is static and
 * shared by all timers, and the expected numbers assume 10 ms, so the one test that changes it
 * sets it back at its end. Misuse is observed through a ReportRecorder created before the call
 * that should report.
 */
#include "moravel/audio/implementation/mvi_audio_player.h"
#include "moravel/game/mv_game_timer.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Game::GameTimer;
using VantorraTest::ReportRecorder;

TEST(GameTimer, CountdownReachesZeroOnTheLastStepAndStaysThere)
{
    const struct
    {
        unsigned start;
        unsigned stepsUntilZero;
    } rows[] = {
        {2500, 250}, // a whole number of steps
        {5, 1},      // less than one step: cut to zero at once
        {0, 1},      // already zero: true on every call
        {25, 3},     // the remainder of 5 is cut on the last step
    };
    for (const auto& row : rows)
    {
        GameTimer timer(row.start);
        // The count starts at 1 because the loop condition already makes the first call. Starting
        // from 25, the calls leave 15, 5 and 0, and the third returns true with the count at 3.
        // The bound ends the loop for a timer that never reaches zero, with a count one too high,
        // so the comparison fails instead of hanging.
        unsigned calls = 1;
        while (!timer.DecrementStep() && calls <= row.stepsUntilZero)
        {
            ++calls;
        }
        EXPECT_EQ(row.stepsUntilZero, calls) << row.start;
        EXPECT_TRUE(timer.IsZero());
        EXPECT_TRUE(timer.DecrementStep());
        EXPECT_EQ(0u, timer.GetMilliseconds());
    }
}

TEST(GameTimer, IncrementStopsExactlyAtTheMaximum)
{
    GameTimer from85(85);
    EXPECT_FALSE(from85.IncrementStep(GameTimer(100)));
    EXPECT_EQ(95u, from85.GetMilliseconds());

    GameTimer from90(90);
    EXPECT_TRUE(from90.IncrementStep(GameTimer(100)));
    EXPECT_EQ(100u, from90.GetMilliseconds());

    // A timer already past the maximum is pulled back to it, and this counts as having reached it.
    GameTimer above(150);
    EXPECT_TRUE(above.IncrementStep(GameTimer(100)));
    EXPECT_EQ(100u, above.GetMilliseconds());
}

TEST(GameTimer, IncrementWithMaximumBelowOneStepIsReportedWithoutWrapping)
{
    ReportRecorder reports;
    GameTimer timer(0);
    // The maximum of 5 is less than the 10 ms step, and 5 - 10 in unsigned arithmetic would wrap
    // to 4294967291. The timer still ends at the maximum and returns true; the report comes on
    // top.
    EXPECT_TRUE(timer.IncrementStep(GameTimer(5)));
    EXPECT_EQ(5u, timer.GetMilliseconds());
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvExternalError: maximumValue must be larger than MillisecondsPerStep.",
              reports.Messages()[0]);
}

TEST(GameTimer, ArithmeticWrapsOnAddAndSaturatesOnSubtract)
{
    EXPECT_EQ(0u, (GameTimer(3) - GameTimer(5)).GetMilliseconds());
    // The sum wraps modulo 2^32: 4294967295 + 2 gives 1.
    EXPECT_EQ(1u, (GameTimer(0xFFFFFFFFu) + GameTimer(2)).GetMilliseconds());
    EXPECT_EQ(7u, (GameTimer(10) - GameTimer(3)).GetMilliseconds());

    GameTimer timer(10);
    // 10 - 25 stops at 0, so the lines below continue from 0: plus 40, minus 15, gives 25.
    timer -= GameTimer(25);
    EXPECT_EQ(0u, timer.GetMilliseconds());
    timer += GameTimer(40);
    timer -= GameTimer(15);
    EXPECT_EQ(25u, timer.GetValue());
    EXPECT_EQ(0xFFFFFFFFu, GameTimer::Infinity().GetMilliseconds());
    EXPECT_TRUE(GameTimer::Zero().IsZero());
}

TEST(GameTimer, ConversionsToSecondsAndPercent)
{
    EXPECT_EQ(2500u, GameTimer::SecondsToMilliseconds(2.5f));
    // 1.5 ms becomes 1: the fraction is cut off, not rounded.
    EXPECT_EQ(1u, GameTimer::SecondsToMilliseconds(0.0015f));
    // The result is a fraction, 250 / 1000 = 0.25, not a number out of 100.
    EXPECT_FLOAT_EQ(0.25f, GameTimer(250).GetPercentageOf(GameTimer(1000)));
    EXPECT_FLOAT_EQ(1.5f, GameTimer(1500).GetAsSeconds());
    EXPECT_FLOAT_EQ(0.01f, GameTimer::GetSecondsPerStep());
    EXPECT_EQ(10u, GameTimer::GetMillisecondsPerStep());
}

TEST(GameTimer, PercentageOfZeroIsReported)
{
    ReportRecorder reports;
    // The result is ignored on purpose; only the report is specified here.
    GameTimer(5).GetPercentageOf(GameTimer(0));
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvExternalError: Expected timeValue to be a non-zero time value.", reports.Messages()[0]);
}

TEST(GameTimer, StepLengthCanChangeButNeverToZero)
{
    ReportRecorder reports;
    GameTimer::SetMillisecondsPerStep(20);
    GameTimer timer(50);
    timer.DecrementStep();
    EXPECT_EQ(30u, timer.GetMilliseconds());
    EXPECT_FLOAT_EQ(0.02f, GameTimer::GetSecondsPerStep());
    // Changing the step length also updates the audio step, which is held in a separate atomic
    // value.
    EXPECT_EQ(20u, mvImplementation::sMillisecondsPerAudioStep.load());

    GameTimer::SetMillisecondsPerStep(0);
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvExternalError: Expected millisecondsPerStep to be greater than zero.",
              reports.Messages()[0]);
    // The refused zero leaves both step lengths at the 20 set before.
    EXPECT_EQ(20u, GameTimer::GetMillisecondsPerStep());
    EXPECT_EQ(20u, mvImplementation::sMillisecondsPerAudioStep.load());

    GameTimer::SetMillisecondsPerStep(10);
    // Still the single report from the zero, so a valid change adds none.
    EXPECT_EQ(1u, reports.Messages().size());
}

} // namespace
