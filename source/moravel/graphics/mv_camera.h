#pragma once

// The 2D view: a position every drawn graphic is shifted against (by its scroll factor),
// a rotation the scene applies about the screen centre, and a shake that adds a random
// offset for a while. One camera is active at a time; without one, a framework-owned
// default camera is.

#include "moravel/math/mv_vector.h"

namespace Moravel
{
namespace Graphics
{

enum IntensityLevel : int
{
    StopShaking = 0,
    LowIntensity = 1,
    MediumIntensity = 2,
    HighIntensity = 3,
};

class Camera
{
public:
    Camera();
    virtual ~Camera();

    void SetPosition(const Math::Vector2& position) { mPosition = position; }
    const Math::Vector2& GetPosition() const { return mPosition; }
    Math::Vector2 GetPositionWithShake() const;

    void SetRotation(float degrees) { mRotation = degrees; }
    float GetRotation() const { return mRotation; }

    void SetShake(const IntensityLevel& level, float duration);
    void Update(float deltaTime);

    const Math::Vector2& GetShakeOffset() const { return mShakeOffset; }

private:
    Math::Vector2 mPosition;
    Math::Vector2 mShakeOffset;
    float mRotation;
    float mShakeIntensity;
    float mShakeTimeLeft;
};

Camera& GetActiveCamera();
// The caller keeps owning the camera.
void SetActiveCamera(Camera& camera);
// The framework takes the camera and deletes it when another is set; null returns to the default.
void SetActiveCamera(Camera* camera);

} // namespace Graphics
} // namespace Moravel
