#pragma once

// The time value of game logic: milliseconds stepped by the one fixed
// simulation step. Countdowns lose one step per simulate call.

#include "moravel/core/mv_types.h"

namespace Moravel
{
namespace Game
{

class GameTimer
{
public:
    GameTimer();
    GameTimer(const Core::uint32& milliseconds);
    GameTimer(const GameTimer& other);
    GameTimer& operator=(const GameTimer& other);
    ~GameTimer();

    static GameTimer Zero();
    // 0xFFFFFFFF, an unreachable maximum.
    static GameTimer Infinity();

    // True on the step that reaches zero and on every later call.
    bool DecrementStep();
    // True on the step that reaches the maximum; the count stops there.
    bool IncrementStep(const GameTimer& maximumValue);

    bool IsZero() const;
    const Core::uint32& GetMilliseconds() const;
    const Core::uint32& GetValue() const;
    float GetPercentageOf(const GameTimer& timeValue) const;
    float GetAsSeconds() const;

    static Core::uint32 SecondsToMilliseconds(const float& seconds);

    // Sums wrap modulo 2^32; differences saturate at 0.
    GameTimer operator+(const GameTimer& other) const;
    GameTimer& operator+=(const GameTimer& other);
    GameTimer operator-(const GameTimer& other) const;
    GameTimer& operator-=(const GameTimer& other);

    static void SetMillisecondsPerStep(const Core::uint32& millisecondsPerStep);
    static Core::uint32 GetMillisecondsPerStep();
    static float GetSecondsPerStep();

private:
    Core::uint32 mMilliseconds;

    static Core::uint32 sMillisecondsPerStep;
};

} // namespace Game
} // namespace Moravel
