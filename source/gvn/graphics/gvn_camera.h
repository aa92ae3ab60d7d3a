#pragma once

// The 3D camera: a copyable value holding a perspective projection, a position, a forward and an up
// direction. It produces the two matrices every 3D pass needs, world-to-view ("uWorldToView") and
// view-to-projection ("uViewToProjection"), in the framework's row-vector convention. The scene owns one
// for its passes; the express cameras and the game's chase camera derive from it.

#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

namespace Galvanor
{
namespace Graphics
{

class Camera
{
public:
    static constexpr float kDefaultFieldOfView = 1.5707964f;
    static constexpr float kDefaultNearPlane = 0.1f;
    static constexpr float kDefaultFarPlane = 15000.0f;

    // The field of view is divided by the window's aspect ratio before it is halved, so a caller that
    // wants a fixed vertical angle v passes v times the aspect ratio.
    explicit Camera(const float& fieldOfView = kDefaultFieldOfView, float nearPlane = kDefaultNearPlane,
                    float farPlane = kDefaultFarPlane);
    ~Camera() = default;

    // Both rebuild the projection with the aspect ratio of the window at the time of the call.
    void SetFieldOfView(const float& fieldOfView);
    void SetNearAndFar(float nearPlane, float farPlane);
    float GetFieldOfView() const { return mFieldOfView; }
    float GetNearPlane() const { return mNearPlane; }
    float GetFarPlane() const { return mFarPlane; }

    // Stores the position and the up direction (as given, not normalised), then looks at the target.
    void LookAt(const Moravel::Math::Vector3& target, const Moravel::Math::Vector3& position,
                const Moravel::Math::Vector3& up);
    // Forward becomes the unit direction to the target; a target at the position keeps the previous forward.
    void LookAt(const Moravel::Math::Vector3& target);

    const Moravel::Math::Matrix4& GetViewToProjection() const { return mViewToProjection; }
    // Rebuilt from position, forward and up on every call.
    const Moravel::Math::Matrix4& GetWorldToView();

    const Moravel::Math::Vector3& GetPosition() const { return mPosition; }
    void SetPosition(const Moravel::Math::Vector3& position) { mPosition = position; }
    const Moravel::Math::Vector3& GetForward() const { return mForward; }
    void SetForward(const Moravel::Math::Vector3& forward) { mForward = forward; }
    const Moravel::Math::Vector3& GetUp() const { return mUp; }
    void SetUp(const Moravel::Math::Vector3& up) { mUp = up; }
    bool IsLeftHanded() const { return mLeftHanded; }

protected:
    void RebuildProjection();

    Moravel::Math::Matrix4 mViewToProjection;
    Moravel::Math::Matrix4 mWorldToView;
    Moravel::Math::Vector3 mPosition;
    Moravel::Math::Vector3 mForward;
    Moravel::Math::Vector3 mUp;
    float mFieldOfView;
    float mFarPlane;
    float mNearPlane;
    bool mLeftHanded;
};

} // namespace Graphics
} // namespace Galvanor
