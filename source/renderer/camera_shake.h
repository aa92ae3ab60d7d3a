#pragma once

// The tremble of the 3D view after a hit, a cannon shot or an explosion: a small random yaw and pitch whose
// size falls linearly to zero over the shake's duration. Whoever causes a shake calls Shake with a strength
// level; the gameplay scene advances it once per frame and applies its transform to the view; the player's
// preference scales every shake. One instance for the program. Main thread only.

#include "moravel/core/mv_types.h"
#include "moravel/math/mv_matrix.h"

namespace Vantorra
{

class CameraShake
{
public:
    CameraShake();

    // Levels 1, 2 and 3 shake with magnitude 0.333, 0.666 and 1.0; any other level stops the shake. A
    // negative duration picks the default of 0.2 + 0.2 x magnitude seconds. A new shake replaces a running
    // one.
    void Shake(const Moravel::Core::uint32& level, float duration);
    // A magnitude of 0.001 or less stops the shake.
    void ShakeWithMagnitude(float magnitude, float duration);
    // Counts the shake down and draws this frame's angles.
    void Update(float deltaTime);
    Moravel::Math::Matrix4 GetShakeTransform() const { return mShakeTransform; }
    // Clamped to 0..1.
    void SetShakeIntensity(float intensity);

    float GetShakeIntensity() const { return mIntensity; }
    float GetMagnitude() const { return mMagnitude; }
    float GetDuration() const { return mDuration; }
    float GetTimeLeft() const { return mTimeLeft; }
    bool IsShaking() const { return mMagnitude > 0.0f; }

private:
    void Stop();
    void Start(float magnitude, float duration);

    Moravel::Math::Matrix4 mShakeTransform;
    float mDuration;
    float mTimeLeft;
    float mMagnitude;
    float mIntensity;
};

// The game's camera shake.
extern CameraShake theCameraShake;

} // namespace Vantorra
