/*
 * Checks the shared clock, the stopwatches that move it, and the millisecond sleep. Elapsed and
 * delta readings of the shared clock change only on an update, and a Stopwatch's Update counts as
 * one, so tests that compare shared readings call ResetClock first. Lower bounds sit just under
 * the time slept and upper bounds are loose, because a busy machine makes a sleep longer, not
 * shorter. The Sleep tests measure with steady_clock, so they don't rely on the clock tested
 * above.
 */
#include "moravel/system/mv_clock.h"
#include "moravel/system/mv_system_utilities.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

namespace
{

using Moravel::System::GetClockDelta;
using Moravel::System::GetClockElapsed;
using Moravel::System::ResetClock;
using Moravel::System::Sleep;
using Moravel::System::Stopwatch;
using Moravel::System::UpdateClock;

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(Clock, ResetStartsFromZeroAndUpdatesAdvance)
{
    ResetClock();
    EXPECT_GE(GetClockElapsed(), 0.0);
    EXPECT_LT(GetClockElapsed(), 0.05);

    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Reading does not advance the clock.
    const double before = GetClockElapsed();
    EXPECT_EQ(before, GetClockElapsed());

    UpdateClock();
    EXPECT_GE(GetClockElapsed(), before + 0.015);
    // The delta is the step from the reset reading to this one; 1e-12 only absorbs rounding in the
    // subtraction.
    EXPECT_NEAR(GetClockElapsed() - before, GetClockDelta(), 1e-12);
}

TEST(Clock, StopwatchRestartedAfterResetGrowsFromZero)
{
    ResetClock();
    Stopwatch watch;
    watch.Restart();
    const double first = watch.GetElapsedTime();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 0.05);

    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const double second = watch.GetElapsedTime();
    EXPECT_GE(second, first + 0.025);
    EXPECT_LT(second, 1.0);
}

TEST(Clock, StopwatchDeltaMeasuresBetweenUpdates)
{
    Stopwatch watch;
    watch.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    watch.Update();
    EXPECT_GE(watch.GetDeltaTime(), 0.0095);
    EXPECT_LT(watch.GetDeltaTime(), 1.0);

    // Reading the delta does not read the time again.
    const double delta = watch.GetDeltaTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(delta, watch.GetDeltaTime());
}

TEST(Clock, ElapsedReadingLeavesDeltaButMovesTheNextUpdateStart)
{
    Stopwatch watch;
    watch.Update();
    const double delta = watch.GetDeltaTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The result is dropped on purpose: the call matters because it moves the point the next
    // Update measures from. Without that move the delta below would be at least 0.3 s and fail the
    // 0.25 limit.
    watch.GetElapsedTime();
    EXPECT_EQ(delta, watch.GetDeltaTime());

    watch.Update();
    // Measured from the elapsed reading, not from the earlier update.
    EXPECT_LT(watch.GetDeltaTime(), 0.25);
}

TEST(Clock, AnyStopwatchAdvancesTheSharedClock)
{
    ResetClock();
    const double before = GetClockElapsed();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Stopwatch watch;
    watch.Update();
    EXPECT_GE(GetClockElapsed(), before + 0.009);
}

// Atomic because the handler can run in the middle of other code.
std::atomic<int> theSignalCount(0);

void CountSignal(int)
{
    ++theSignalCount;
}

TEST(Sleep, ZeroReturnsAtOnce)
{
    const auto start = std::chrono::steady_clock::now();
    Sleep(0);
    EXPECT_LT(SecondsSince(start), 0.01);
}

TEST(Sleep, SleepsTheWholeTimeThroughASignal)
{
    struct sigaction action = {};
    action.sa_handler = &CountSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: the signal interrupts nanosleep with EINTR.
    struct sigaction previous = {};
    ASSERT_EQ(0, sigaction(SIGUSR1, &action, &previous));
    theSignalCount = 0;

    // Taken here because pthread_self() inside the lambda would name the interrupter thread.
    const pthread_t sleeper = pthread_self();
    std::thread interrupter(
        [sleeper]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            pthread_kill(sleeper, SIGUSR1);
        });

    const auto start = std::chrono::steady_clock::now();
    Sleep(1500);
    const double slept = SecondsSince(start);
    // Join before the old handler returns: a late SIGUSR1 under the default action would end the
    // test program.
    interrupter.join();
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_EQ(1, theSignalCount.load());
    // The signal lands about 0.3 s in, so a sleep that gave up on EINTR would fall far short of
    // 1.49 s.
    EXPECT_GE(slept, 1.49);
    EXPECT_LT(slept, 3.0);
}

} // namespace
