/*
 * Shapes key and axis values into control values from 0 to 1, and supplies small time, vector and
 * range helpers. In a SignalConverter only the key ramp changes from call to call; axis conversion
 * depends just on the value and the configured range and curve. SteeringSignalConverter first
 * rescales its half of the axis, then passes the result through that same range and curve. The
 * line and plane helpers hand the work to the physics module in double precision and narrow the
 * result to float.
 */
#include "corsaline/corsaline_core.h"

#include "gvn/physics/gvn_collision.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_time_text.h"

#include <algorithm>
#include <cmath>

namespace Corsaline
{
namespace Core
{

using Moravel::Core::Error::ReportError;
using Moravel::Math::Vector3;

namespace
{

// A held key reaches full value in half a second.
const float kRampPerSecond = 2.0f;

Galvanor::Physics::Vector3d ToDouble(const Vector3& vector)
{
    return Galvanor::Physics::Vector3d(vector.x, vector.y, vector.z);
}

Vector3 ToFloat(const Galvanor::Physics::Vector3d& vector)
{
    return Vector3(static_cast<float>(vector.x), static_cast<float>(vector.y), static_cast<float>(vector.z));
}

} // namespace

SignalConverter::SignalConverter()
    : mRampValue(0.0f), mLower(0.0f), mUpper(1.0f), mPower(1.0f), mIsLinear(true)
{
}

SignalConverter::~SignalConverter() {}

// A step of 0.01 seconds moves the ramp by 0.02, so 50 steps take it from 0 to 1. A release lets
// it fall from wherever it stands.
float SignalConverter::DigitalToAnalog(bool isDown, float deltaTime)
{
    if (isDown)
    {
        mRampValue = std::min(1.0f, mRampValue + kRampPerSecond * deltaTime);
    }
    else
    {
        mRampValue = std::max(0.0f, mRampValue - kRampPerSecond * deltaTime);
    }
    return mRampValue;
}

bool SignalConverter::AnalogToDigital(float value, float /*deltaTime*/)
{
    return value > 0.5f;
}

float SignalConverter::ConvertAnalog(float value, float /*deltaTime*/)
{
    return ConvertRange(value);
}

float SignalConverter::InvertAnalog(float value)
{
    return 1.0f - value;
}

float SignalConverter::ConvertRange(float value) const
{
    if (mLower > value)
    {
        return 0.0f;
    }
    if (value > mUpper)
    {
        return 1.0f;
    }
    // With a range of 0.2 to 0.8, a value of 0.5 gives 0.3 / 0.6 = 0.5; a power of 2 then turns
    // that into 0.25.
    const float t = (value - mLower) / (mUpper - mLower);
    if (mIsLinear)
    {
        return t;
    }
    if (t < 0.0f || t > 1.0f)
    {
        ReportError(__FILE__, __LINE__, "analogValue range does exceed 0 to 1.");
    }
    return std::pow(t, mPower);
}

void SignalConverter::Clear()
{
    mRampValue = 0.0f;
}

void SignalConverter::SetRange(float lower, float upper)
{
    mLower = lower;
    mUpper = upper;
}

void SignalConverter::SetLinear()
{
    mIsLinear = true;
}

void SignalConverter::SetPower(float exponent)
{
    mIsLinear = false;
    mPower = exponent;
}

SteeringSignalConverter::SteeringSignalConverter(float from, float to) : mFrom(from), mTo(to) {}

SteeringSignalConverter::~SteeringSignalConverter() {}

// From 0.5 to 0, a value of 0.25 gives 1 - 0.25 / 0.5 = 0.5, while 0.7 gives -0.4, which the clamp
// turns into 0. The two ends must differ, as their difference is the divisor.
float SteeringSignalConverter::ConvertAnalog(float value, float /*deltaTime*/)
{
    float c = 0.0f;
    if (mFrom > mTo)
    {
        c = 1.0f - (value - mTo) / (mFrom - mTo);
    }
    else
    {
        c = (value - mFrom) / (mTo - mFrom);
    }
    return ConvertRange(std::clamp(c, 0.0f, 1.0f));
}

std::string TimeToString(const Moravel::Core::uint32& milliseconds)
{
    return Moravel::Core::FormatTime(milliseconds, true);
}

Vector3 Midpoint(const Vector3& a, const Vector3& b)
{
    return a + (b - a) * 0.5f;
}

Vector3 ClosestPointOnLine(const Vector3& point, const Vector3& lineA, const Vector3& lineB)
{
    return ToFloat(Galvanor::Physics::ClosestPointOnLine(ToDouble(point), ToDouble(lineA), ToDouble(lineB)));
}

Vector3 IntersectLineWithPlane(const Vector3& linePoint, const Vector3& lineDirection,
                               const Vector3& planePoint, const Vector3& planeNormal)
{
    return ToFloat(Galvanor::Physics::IntersectLineWithPlane(ToDouble(linePoint), ToDouble(lineDirection),
                                                             ToDouble(planePoint), ToDouble(planeNormal)));
}

// Needs inMin below inMax. Mapping 5 from 0..10 to 20..40 gives 30; outMin may be the larger
// output for a falling response.
float RemapRange(float value, float inMin, float inMax, float outMin, float outMax)
{
    if (value < inMin)
    {
        return outMin;
    }
    if (value > inMax)
    {
        return outMax;
    }
    return outMin + (value - inMin) / (inMax - inMin) * (outMax - outMin);
}

} // namespace Core
} // namespace Corsaline
