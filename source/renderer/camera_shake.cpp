/*
 * Runs one shake at a time as a countdown: Start sets its magnitude and time, Update takes off the
 * frame's time and builds the transform from two new random angles, and Stop returns to the idle
 * state. A magnitude of -1 marks idle, which IsShaking reads. The intensity is a separate setting
 * that Stop leaves alone.
 */
#include "renderer/camera_shake.h"

#include "moravel/core/mv_random_numbers.h"

#include <algorithm>
#include <cmath>

namespace Vantorra
{

namespace
{

const float kDegreesToRadians = 3.1415927f / 180.0f;
const float kLeastMagnitude = 0.001f;
const float kLeastIntensity = 0.01f;

} // namespace

CameraShake theCameraShake;

CameraShake::CameraShake() : mDuration(-1.0f), mTimeLeft(-1.0f), mMagnitude(-1.0f), mIntensity(1.0f) {}

void CameraShake::Stop()
{
    mShakeTransform = Moravel::Math::Matrix4();
    mDuration = -1.0f;
    mTimeLeft = -1.0f;
    mMagnitude = -1.0f;
}

void CameraShake::Start(float magnitude, float duration)
{
    if (magnitude <= kLeastMagnitude)
    {
        Stop();
        return;
    }
    mMagnitude = magnitude;
    // Magnitude 0.666 with a negative duration lasts 0.2 + 0.2 x 0.666 = 0.333 s. A duration of 0
    // is kept and ends at the next Update.
    mDuration = duration < 0.0f ? 0.2f + 0.2f * magnitude : duration;
    mTimeLeft = mDuration;
}

void CameraShake::Shake(const Moravel::Core::uint32& level, float duration)
{
    static const float kMagnitudes[] = {0.333f, 0.666f, 1.0f};
    if (level < 1 || level > 3)
    {
        Stop();
        return;
    }
    Start(kMagnitudes[level - 1], duration);
}

void CameraShake::ShakeWithMagnitude(float magnitude, float duration)
{
    Start(magnitude, duration);
}

void CameraShake::Update(float deltaTime)
{
    mTimeLeft -= deltaTime;
    // Past this test the time left is positive, and so is the duration it is divided by. An
    // intensity below 0.01 ends the shake for good; raising it later doesn't bring the shake back.
    // When idle, Stop resets the time to -1, so it does not run ever lower.
    if (mTimeLeft <= 0.0f || mIntensity < kLeastIntensity)
    {
        Stop();
        return;
    }
    // The largest angle in degrees either way: magnitude 1 at full intensity, halfway through,
    // gives 0.5 x 1 x 1.5 x 1 = 0.75.
    const float amplitude = mTimeLeft / mDuration * mMagnitude * 1.5f * mIntensity;
    const float a = Moravel::Math::RandomFloat(-amplitude, amplitude) * kDegreesToRadians;
    const float b = Moravel::Math::RandomFloat(-amplitude, amplitude) * kDegreesToRadians;
    const float sinA = std::sin(a);
    const float cosA = std::cos(a);
    const float sinB = std::sin(b);
    const float cosB = std::cos(b);
    // A pitch by b about x followed by a yaw by a about y, in row-vector order.
    mShakeTransform = Moravel::Math::Matrix4(cosA, 0.0f, -sinA, 0.0f,               //
                                             sinA * sinB, cosB, cosA * sinB, 0.0f,  //
                                             sinA * cosB, -sinB, cosA * cosB, 0.0f, //
                                             0.0f, 0.0f, 0.0f, 1.0f);
}

void CameraShake::SetShakeIntensity(float intensity)
{
    mIntensity = intensity < 0.0f ? 0.0f : std::min(intensity, 1.0f);
}

} // namespace Vantorra
