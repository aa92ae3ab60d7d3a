#pragma once

// The process-wide elapsed-time clock and the stopwatches read from it. Only the main thread advances the
// clock (the frame loop and the profilers).

namespace Moravel
{
namespace System
{

// Starts the clock on first use, then advances it: elapsed becomes the time since the start and delta the
// time since the previous update.
void UpdateClock();

// Restarts the clock from zero and updates it once.
void ResetClock();

// Values of the latest update; they do not read the time themselves.
double GetClockElapsed();
double GetClockDelta();

// Measures time on the shared clock; every reading advances that clock.
class Stopwatch
{
public:
    Stopwatch();
    ~Stopwatch() = default;

    void Restart();
    void Update();

    double GetDeltaTime() const { return mDelta; }

    // Time since the start; leaves the delta alone, so the next Update measures from this call.
    double GetElapsedTime();

private:
    double mStart;
    double mLast;
    double mDelta;
};

} // namespace System
} // namespace Moravel
