#pragma once

// The easing curves behind every tween and cutscene move. The enumerator values are fixed: scripts name
// the modes and behaviors store them.

#include "moravel/core/mv_error_report.h"
#include "moravel/math/mv_vector.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Moravel
{
namespace Math
{

enum class InterpolationMode : int
{
    Linear = 0,
    InSquared = 1,
    OutSquared = 2,
    InOutSquared = 3,
    InCubic = 4,
    OutCubic = 5,
    InOutCubic = 6,
    InQuartic = 7,
    OutQuartic = 8,
    InOutQuartic = 9,
    InQuintic = 10,
    OutQuintic = 11,
    InOutQuintic = 12,
    InExponential = 13,
    OutExponential = 14,
    InOutExponential = 15,
    InSine = 16,
    OutSine = 17,
    InOutSine = 18,
    InElastic = 19,
    OutElastic = 20,
    InOutElastic = 21,
    InBounce = 22,
    OutBounce = 23,
    InOutBounce = 24,
};

namespace Implementation
{

// The base curves, all in single precision. Exponential and Elastic keep their formulas at the ends
// instead of being forced to 0 and 1.
inline float SquaredCurve(float t)
{
    return t * t;
}
inline float CubicCurve(float t)
{
    return t * t * t;
}
inline float QuarticCurve(float t)
{
    return t * t * t * t;
}
inline float QuinticCurve(float t)
{
    return t * t * t * t * t;
}
inline float ExponentialCurve(float t)
{
    return std::pow(2.0f, 10.0f * (t - 1.0f));
}

// The argument is formed in float; the cosine and the subtraction run in double and are narrowed.
inline float SineCurve(float t)
{
    const float angle = t * 3.1415927f * 0.5f;
    return static_cast<float>(1.0 - std::cos(static_cast<double>(angle)));
}

inline float ElasticCurve(float t)
{
    return -std::sin((t - 1.0f) * 20.94395f - 1.5707964f) * std::pow(2.0f, 10.0f * (t - 1.0f));
}

// Four parabolas of equal curvature: the rise to 1 at t = 1/2.75, then three shrinking bounces ending at 1.
inline float BounceCurve(float t)
{
    const float first = 7.5625f * (t * t);
    const float a = t - 0.54545456f;
    const float second = 7.5625f * (a * a) + 0.75f;
    const float b = t - 0.8181819f;
    const float third = 7.5625f * (b * b) + 0.9375f;
    const float c = t - 0.9545455f;
    const float fourth = 7.5625f * (c * c) + 0.984375f;
    return std::min(std::min(first, second), std::min(third, fourth));
}

template <typename Curve> float EaseIn(Curve curve, float t)
{
    return curve(t);
}

template <typename Curve> float EaseOut(Curve curve, float t)
{
    return 1.0f - curve(1.0f - t);
}

// The second half mirrors the first; 0.5 itself belongs to the second half.
template <typename Curve> float EaseInOut(Curve curve, float t)
{
    if (t < 0.5f)
    {
        return 0.5f * curve(2.0f * t);
    }
    const float u = 2.0f * t - 1.0f;
    return 0.5f * ((1.0f - curve(1.0f - u)) + 1.0f);
}

} // namespace Implementation

// The eased fraction for the fraction t of elapsed time. t is not clamped. An unknown mode is reported and
// gives 0, so an interpolation with it stays at its start.
inline float Ease(InterpolationMode mode, float t)
{
    using namespace Implementation;
    switch (mode)
    {
    case InterpolationMode::Linear:
        return t;
    case InterpolationMode::InSquared:
        return EaseIn(SquaredCurve, t);
    case InterpolationMode::OutSquared:
        return EaseOut(SquaredCurve, t);
    case InterpolationMode::InOutSquared:
        return EaseInOut(SquaredCurve, t);
    case InterpolationMode::InCubic:
        return EaseIn(CubicCurve, t);
    case InterpolationMode::OutCubic:
        return EaseOut(CubicCurve, t);
    case InterpolationMode::InOutCubic:
        return EaseInOut(CubicCurve, t);
    case InterpolationMode::InQuartic:
        return EaseIn(QuarticCurve, t);
    case InterpolationMode::OutQuartic:
        return EaseOut(QuarticCurve, t);
    case InterpolationMode::InOutQuartic:
        return EaseInOut(QuarticCurve, t);
    case InterpolationMode::InQuintic:
        return EaseIn(QuinticCurve, t);
    case InterpolationMode::OutQuintic:
        return EaseOut(QuinticCurve, t);
    case InterpolationMode::InOutQuintic:
        return EaseInOut(QuinticCurve, t);
    case InterpolationMode::InExponential:
        return EaseIn(ExponentialCurve, t);
    case InterpolationMode::OutExponential:
        return EaseOut(ExponentialCurve, t);
    case InterpolationMode::InOutExponential:
        return EaseInOut(ExponentialCurve, t);
    case InterpolationMode::InSine:
        return EaseIn(SineCurve, t);
    case InterpolationMode::OutSine:
        return EaseOut(SineCurve, t);
    case InterpolationMode::InOutSine:
        return EaseInOut(SineCurve, t);
    case InterpolationMode::InElastic:
        return EaseIn(ElasticCurve, t);
    case InterpolationMode::OutElastic:
        return EaseOut(ElasticCurve, t);
    case InterpolationMode::InOutElastic:
        return EaseInOut(ElasticCurve, t);
    // InBounce is the bounce curve itself: its bounces come near the end.
    case InterpolationMode::InBounce:
        return EaseIn(BounceCurve, t);
    case InterpolationMode::OutBounce:
        return EaseOut(BounceCurve, t);
    case InterpolationMode::InOutBounce:
        return EaseInOut(BounceCurve, t);
    }
    Core::Error::ReportError(__FILE__, __LINE__,
                             "mvInternalError: Unhandled case for InterpolationMode: %d\n",
                             static_cast<int>(mode));
    return 0.0f;
}

// The same eased fraction under the name the tweening code uses.
inline float Interpolate(InterpolationMode mode, float t)
{
    return Ease(mode, t);
}

namespace Implementation
{

// Indexed by the enumerator value; these are the names cutscene scripts use.
constexpr const char* kInterpolationModeNames[] = {
    "Linear",           "InSquared",    "OutSquared",   "InOutSquared",  "InCubic",
    "OutCubic",         "InOutCubic",   "InQuartic",    "OutQuartic",    "InOutQuartic",
    "InQuintic",        "OutQuintic",   "InOutQuintic", "InExponential", "OutExponential",
    "InOutExponential", "InSine",       "OutSine",      "InOutSine",     "InElastic",
    "OutElastic",       "InOutElastic", "InBounce",     "OutBounce",     "InOutBounce",
};
constexpr int kInterpolationModeCount = sizeof(kInterpolationModeNames) / sizeof(kInterpolationModeNames[0]);
static_assert(kInterpolationModeCount == static_cast<int>(InterpolationMode::InOutBounce) + 1,
              "one name for every mode");

} // namespace Implementation

// The script name of a mode, or null for a value outside the enumeration.
inline const char* GetInterpolationModeName(InterpolationMode mode)
{
    const int value = static_cast<int>(mode);
    if (value < 0 || value >= Implementation::kInterpolationModeCount)
    {
        return nullptr;
    }
    return Implementation::kInterpolationModeNames[value];
}

// The mode with exactly this name, case included; false and the mode untouched when none has it.
inline bool FindInterpolationMode(const std::string& name, InterpolationMode& mode)
{
    for (int value = 0; value < Implementation::kInterpolationModeCount; ++value)
    {
        if (name == Implementation::kInterpolationModeNames[value])
        {
            mode = static_cast<InterpolationMode>(value);
            return true;
        }
    }
    return false;
}

// start + (end - start) x the eased fraction, with the same fraction for every component.
inline float Interpolate(float start, float end, float t, InterpolationMode mode)
{
    return start + (end - start) * Ease(mode, t);
}

inline Vector2 Interpolate(const Vector2& start, const Vector2& end, float t, InterpolationMode mode)
{
    return start + (end - start) * Ease(mode, t);
}

inline Vector3 Interpolate(const Vector3& start, const Vector3& end, float t, InterpolationMode mode)
{
    return start + (end - start) * Ease(mode, t);
}

} // namespace Math
} // namespace Moravel
