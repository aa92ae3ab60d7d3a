#pragma once

// The 3D camera: a copyable value holding a perspective projection, a position, a forward and an up
// direction, and giving the two matrices every 3D pass needs, world to view and view to projection. Row
// vectors, as everywhere in the framework: translation in the last row, A x B applies A first.

#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

namespace Galvanor
{
namespace Graphics
{

class Camera
{
public:
    // The field of view is divided by the screen's aspect ratio before halving: a caller that wants a fixed
    // vertical angle v passes v times the aspect ratio.
    Camera(const float& fieldOfView, float nearPlane, float farPlane);
    ~Camera();

    // Both rebuild the projection, for the screen's aspect ratio of that moment.
    void SetFieldOfView(const float& fieldOfView);
    void SetNearAndFar(float nearPlane, float farPlane);
    float GetFieldOfView() const { return mFieldOfView; }

    // Stores position and up (as given), then looks at the target.
    void LookAt(const Moravel::Math::Vector3& target, const Moravel::Math::Vector3& position,
                const Moravel::Math::Vector3& up);
    // Forward becomes the direction to the target; a target at the position leaves it unnormalised.
    void LookAt(const Moravel::Math::Vector3& target);

    const Moravel::Math::Matrix4& GetViewToProjection() const { return mViewToProjection; }
    // Rebuilt from position, forward and up on every call.
    const Moravel::Math::Matrix4& GetWorldToView();

    const Moravel::Math::Vector3& GetPosition() const { return mPosition; }
    const Moravel::Math::Vector3& GetForward() const { return mForward; }
    const Moravel::Math::Vector3& GetUp() const { return mUp; }

private:
    void BuildProjection();

    Moravel::Math::Matrix4 mViewToProjection;
    Moravel::Math::Matrix4 mWorldToView;
    Moravel::Math::Vector3 mPosition;
    Moravel::Math::Vector3 mForward;
    Moravel::Math::Vector3 mUp;
    float mFieldOfView;
    float mFarPlane;
    float mNearPlane;
    bool mIsLeftHanded;
};

} // namespace Graphics
} // namespace Galvanor
