/*
 * Counts time in unsigned whole milliseconds and moves it by one step size shared by all timers.
 * DecrementStep and IncrementStep are called once per step and return true once the count has
 * reached its end, so a caller can drive a countdown or a count-up from the return value alone.
 * SetMillisecondsPerStep replaces the shared step and passes the same value to the audio player.
 * ReportError does not end these methods, so each goes on to a defined result after a report.
 */
#include "moravel/game/mv_game_timer.h"

#include "moravel/audio/implementation/mvi_audio_player.h"
#include "moravel/core/mv_error_report.h"

using Moravel::Core::Error::ReportError;

namespace Moravel
{
namespace Game
{

Core::uint32 GameTimer::sMillisecondsPerStep = 10;

GameTimer::GameTimer() : mMilliseconds(0) {}

GameTimer::GameTimer(const Core::uint32& milliseconds) : mMilliseconds(milliseconds) {}

GameTimer::GameTimer(const GameTimer& other) : mMilliseconds(other.mMilliseconds) {}

GameTimer& GameTimer::operator=(const GameTimer& other)
{
    mMilliseconds = other.mMilliseconds;
    return *this;
}

GameTimer::~GameTimer() {}

GameTimer GameTimer::Zero()
{
    return GameTimer(0);
}

GameTimer GameTimer::Infinity()
{
    // Not a special value to the other methods: DecrementStep counts it down like any other time,
    // and adding 10 ms to it wraps to 9.
    return GameTimer(0xFFFFFFFFu);
}

bool GameTimer::DecrementStep()
{
    // Strictly greater, so the subtraction cannot wrap and the step that would land on zero
    // already returns true. With a step of 10, 25 goes to 15, 5, then 0 with true on the third
    // call.
    if (mMilliseconds > sMillisecondsPerStep)
    {
        mMilliseconds -= sMillisecondsPerStep;
        return false;
    }
    mMilliseconds = 0;
    return true;
}

bool GameTimer::IncrementStep(const GameTimer& maximumValue)
{
    if (maximumValue.mMilliseconds < sMillisecondsPerStep)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: maximumValue must be larger than MillisecondsPerStep.");
    }
    // Unsigned: a maximum below one step must not wrap into a huge limit.
    if (maximumValue.mMilliseconds >= sMillisecondsPerStep &&
        mMilliseconds < maximumValue.mMilliseconds - sMillisecondsPerStep)
    {
        // With a step of 10 and a maximum of 25, the count goes 10, 20, then 25 with true, because
        // 20 is not below 15.
        mMilliseconds += sMillisecondsPerStep;
        return false;
    }
    // Also taken when the count is already above the maximum, which pulls it back down, and when
    // the maximum is shorter than one step.
    mMilliseconds = maximumValue.mMilliseconds;
    return true;
}

bool GameTimer::IsZero() const
{
    return mMilliseconds == 0;
}

const Core::uint32& GameTimer::GetMilliseconds() const
{
    return mMilliseconds;
}

const Core::uint32& GameTimer::GetValue() const
{
    return mMilliseconds;
}

float GameTimer::GetPercentageOf(const GameTimer& timeValue) const
{
    if (timeValue.mMilliseconds == 0)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Expected timeValue to be a non-zero time value.");
        return 0.0f;
    }
    // A ratio, not a figure out of 100: 50 ms of 200 ms gives 0.25. It is not capped, so it
    // exceeds 1 when this time is the longer one.
    return static_cast<float>(mMilliseconds) / static_cast<float>(timeValue.mMilliseconds);
}

float GameTimer::GetAsSeconds() const
{
    return static_cast<float>(mMilliseconds) / 1000.0f;
}

Core::uint32 GameTimer::SecondsToMilliseconds(const float& seconds)
{
    // The cast drops the fraction, so 1.2345 seconds becomes 1234. The input must be non-negative
    // and fit in 32 bits of milliseconds, since converting other floats to unsigned is undefined.
    return static_cast<Core::uint32>(seconds * 1000.0f);
}

GameTimer GameTimer::operator+(const GameTimer& other) const
{
    return GameTimer(mMilliseconds + other.mMilliseconds);
}

GameTimer& GameTimer::operator+=(const GameTimer& other)
{
    mMilliseconds += other.mMilliseconds;
    return *this;
}

GameTimer GameTimer::operator-(const GameTimer& other) const
{
    return GameTimer(other.mMilliseconds > mMilliseconds ? 0 : mMilliseconds - other.mMilliseconds);
}

GameTimer& GameTimer::operator-=(const GameTimer& other)
{
    // Subtracts at most the current count, so 30 minus 50 ends at 0.
    mMilliseconds -= (other.mMilliseconds > mMilliseconds) ? mMilliseconds : other.mMilliseconds;
    return *this;
}

void GameTimer::SetMillisecondsPerStep(const Core::uint32& millisecondsPerStep)
{
    if (sMillisecondsPerStep == 0)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: Expected sMillisecondsPerStep to be greater than zero.");
    }
    if (millisecondsPerStep == 0)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected millisecondsPerStep to be greater than zero.");
        // A zero step would freeze every countdown; keep the old one.
        return;
    }
    // Timers store milliseconds, not steps, so running timers keep their count and only their next
    // steps change size.
    sMillisecondsPerStep = millisecondsPerStep;
    // Audio fades advance in the same steps as game logic.
    mvImplementation::sMillisecondsPerAudioStep = millisecondsPerStep;
}

Core::uint32 GameTimer::GetMillisecondsPerStep()
{
    if (sMillisecondsPerStep == 0)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: Expected sMillisecondsPerStep to be greater than zero.");
    }
    return sMillisecondsPerStep;
}

float GameTimer::GetSecondsPerStep()
{
    return static_cast<float>(GetMillisecondsPerStep()) / 1000.0f;
}

} // namespace Game
} // namespace Moravel
