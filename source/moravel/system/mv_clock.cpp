/*
 * Measures time in seconds on one shared clock that advances only when UpdateClock is called. The
 * clock's getters return the values stored by the last update, while each Stopwatch refreshes the
 * shared clock itself and keeps its own start and last readings.
 */
#include "moravel/system/mv_clock.h"

#include <chrono>
#include <cstdint>

namespace
{

struct ClockState
{
    bool started = false;
    std::int64_t startTime = 0;
    double elapsed = 0.0;
    double delta = 0.0;
};

ClockState theClock;

// A monotonic reading, so a wall-clock adjustment can never make a frame last a negative time.
std::int64_t NowInNanoseconds()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void StartClock()
{
    theClock.started = true;
    theClock.startTime = NowInNanoseconds();
    theClock.elapsed = 0.0;
    theClock.delta = 0.0;
}

} // namespace

void Moravel::System::UpdateClock()
{
    if (!theClock.started)
    {
        StartClock();
    }

    // Subtracting as integers first keeps precision: 16000000 nanoseconds after the start gives
    // 0.016.
    const double elapsed = static_cast<double>(NowInNanoseconds() - theClock.startTime) / 1000000000.0;
    theClock.delta = elapsed - theClock.elapsed;
    theClock.elapsed = elapsed;
}

void Moravel::System::ResetClock()
{
    StartClock();
    UpdateClock();
}

double Moravel::System::GetClockElapsed()
{
    return theClock.elapsed;
}

double Moravel::System::GetClockDelta()
{
    return theClock.delta;
}

Moravel::System::Stopwatch::Stopwatch() : mStart(0.0), mLast(0.0), mDelta(0.0)
{
    Restart();
}

void Moravel::System::Stopwatch::Restart()
{
    // The reading from before the refresh is the start, so with a stored 2.0 and a refreshed 2.5,
    // mDelta becomes 0.5.
    const double before = GetClockElapsed();
    mStart = before;
    mLast = before;
    mDelta = 0.0;
    UpdateClock();
    mLast = GetClockElapsed();
    mDelta = mLast - before;
}

void Moravel::System::Stopwatch::Update()
{
    const double before = mLast;
    UpdateClock();
    mLast = GetClockElapsed();
    mDelta = mLast - before;
}

double Moravel::System::Stopwatch::GetElapsedTime()
{
    UpdateClock();
    // Moves mLast but not mDelta, so the next Update measures from this call.
    mLast = GetClockElapsed();
    return mLast - mStart;
}
