#pragma once

// Small pieces of the racing kit's core: the signal converters that shape the driver's keys and axes for
// the racecar controllers, the text of a race time shown on every screen with a time, and the vector
// helpers of the racetrack.

#include "moravel/core/mv_types.h"
#include "moravel/game/mv_input_signal_converter.h"
#include "moravel/math/mv_vector.h"

#include <string>

namespace Corsaline
{
namespace Core
{

// Keys and buttons ramp an analog value up while held and down once released (2 per second each way), so a
// tap steers a little and a held key steers fully after half a second. The input layer calls it before
// every fixed step and once per frame with that update's own time; both advance the same ramp. Axes go
// through a dead range at each end and an optional power curve.
class SignalConverter : public Moravel::Game::InputSignalConverterInterface
{
public:
    SignalConverter();
    ~SignalConverter() override;

    float DigitalToAnalog(bool isDown, float deltaTime) override;
    // Above one half is down.
    bool AnalogToDigital(float value, float deltaTime) override;
    // At or below the lower end 0, above the upper end 1, between them the curve of the range.
    float ConvertAnalog(float value, float deltaTime) override;
    float InvertAnalog(float value) override;

    // The ramp starts again from 0.
    void Clear();
    void SetRange(float lower, float upper);
    // Straight response: the curve is skipped.
    void SetLinear();
    // Response t^exponent over the range.
    void SetPower(float exponent);

    float GetRampValue() const { return mRampValue; }
    float GetLower() const { return mLower; }
    float GetUpper() const { return mUpper; }
    float GetPower() const { return mPower; }
    bool IsLinear() const { return mIsLinear; }

protected:
    // The range and curve without the input layer's time.
    float ConvertRange(float value) const;

private:
    float mRampValue;
    float mLower;
    float mUpper;
    float mPower;
    bool mIsLinear;
};

// One half of a centred steering axis: the part from `from` towards `to` becomes 0..1, the other half 0.
// (0.5, 0) reads the left half, (0.5, 1) the right half.
class SteeringSignalConverter : public SignalConverter
{
public:
    SteeringSignalConverter(float from, float to);
    ~SteeringSignalConverter() override;

    float ConvertAnalog(float value, float deltaTime) override;

private:
    float mFrom;
    float mTo;
};

// [H:]MM:SS.mmm; below one minute the minutes are the single digit "0" (59999 is "0:59.999", 60000 is
// "01:00.000").
std::string TimeToString(const Moravel::Core::uint32& milliseconds);

Moravel::Math::Vector3 Midpoint(const Moravel::Math::Vector3& a, const Moravel::Math::Vector3& b);
// The closest point on the infinite line through lineA and lineB.
Moravel::Math::Vector3 ClosestPointOnLine(const Moravel::Math::Vector3& point,
                                          const Moravel::Math::Vector3& lineA,
                                          const Moravel::Math::Vector3& lineB);
// Where the line meets the plane, whichever way the line points along the normal. A line parallel to the
// plane is reported and gives linePoint.
Moravel::Math::Vector3 IntersectLineWithPlane(const Moravel::Math::Vector3& linePoint,
                                              const Moravel::Math::Vector3& lineDirection,
                                              const Moravel::Math::Vector3& planePoint,
                                              const Moravel::Math::Vector3& planeNormal);

// Clamped linear remap of value from [inMin, inMax] to [outMin, outMax].
float RemapRange(float value, float inMin, float inMax, float outMin, float outMax);

} // namespace Core
} // namespace Corsaline
