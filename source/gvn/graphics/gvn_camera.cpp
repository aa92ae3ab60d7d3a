/*
 * Builds a camera's projection and view matrices from a few stored values. The projection is
 * cached and rebuilt when the field of view or the planes are set, while the view is computed
 * afresh on request, so position and direction can change freely in between.
 */
#include "gvn/graphics/gvn_camera.h"

#include "moravel/application/mv_screen_size.h"

#include <cmath>

namespace Galvanor
{
namespace Graphics
{

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

Camera::Camera(const float& fieldOfView, float nearPlane, float farPlane)
    : mPosition(0.0f, 0.0f, 0.0f), mForward(0.0f, 0.0f, -1.0f), mUp(0.0f, 1.0f, 0.0f),
      mFieldOfView(fieldOfView), mFarPlane(farPlane), mNearPlane(nearPlane), mLeftHanded(false)
{
    RebuildProjection();
}

void Camera::SetFieldOfView(const float& fieldOfView)
{
    mFieldOfView = fieldOfView;
    RebuildProjection();
}

void Camera::SetNearAndFar(float nearPlane, float farPlane)
{
    mNearPlane = nearPlane;
    mFarPlane = farPlane;
    RebuildProjection();
}

void Camera::LookAt(const Vector3& target, const Vector3& position, const Vector3& up)
{
    // The position must be stored first, because the other overload measures the direction from
    // it.
    mPosition = position;
    mUp = up;
    LookAt(target);
}

void Camera::LookAt(const Vector3& target)
{
    Vector3 toTarget = target - mPosition;
    const float length = Moravel::Math::Magnitude(&toTarget);
    // A target at (or within a hair of) the eye has no direction; a zero forward would collapse the
    // view's rotation, so the camera keeps looking where it looked.
    if (length > 0.00001f)
    {
        mForward = toTarget / length;
    }
}

// Reads mLeftHanded, so a derived class that changes the flag must call this again; GetWorldToView
// picks the change up by itself.
void Camera::RebuildProjection()
{
    const float aspect = Moravel::Graphics::ScreenAspectRatio();
    const float nearPlane = mNearPlane;
    const float farPlane = mFarPlane;
    // At an aspect of 16:9 the default angle of 1.5708 becomes 0.8836 vertically, and the tangent
    // of half of that is about 0.473.
    const float halfTangent = static_cast<float>(std::tan(static_cast<double>(mFieldOfView / aspect * 0.5f)));

    Matrix4 projection(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    projection(0, 0) = 1.0f / (aspect * halfTangent);
    projection(1, 1) = 1.0f / halfTangent;
    const float depthSign = mLeftHanded ? 1.0f : -1.0f;
    // With the two terms below, the near plane lands at depth -1 and the far plane at 1 after the
    // divide by w. The planes must differ, as their difference is the divisor.
    projection(2, 2) = depthSign * (farPlane + nearPlane) / (farPlane - nearPlane);
    projection(2, 3) = depthSign;
    projection(3, 2) = -(2.0f * farPlane * nearPlane) / (farPlane - nearPlane);
    mViewToProjection = projection;
}

const Matrix4& Camera::GetWorldToView()
{
    Vector3 forward;
    Moravel::Math::Normalize(&forward, &mForward);
    Vector3 unnormalisedSide;
    // The stored up need not be unit length or square to forward, since a true up is derived
    // below, but it must not be parallel to forward, or the cross product has no direction.
    Moravel::Math::CrossProduct(&unnormalisedSide, &forward, &mUp);
    Vector3 side;
    Moravel::Math::Normalize(&side, &unnormalisedSide);
    Vector3 up;
    Moravel::Math::CrossProduct(&up, &side, &forward);

    // Columns are the view axes: side, up and the backward (right-handed) or forward direction.
    const Vector3 depth = mLeftHanded ? forward : -forward;
    const Matrix4 rotation(side.x, up.x, depth.x, 0.0f, //
                           side.y, up.y, depth.y, 0.0f, //
                           side.z, up.z, depth.z, 0.0f, //
                           0.0f, 0.0f, 0.0f, 1.0f);
    const Matrix4 translation =
        Moravel::Math::CreateTranslationMatrix(-mPosition.x, -mPosition.y, -mPosition.z);
    // Row vectors meet the left matrix first: the eye is moved to the origin, then the axes are
    // turned.
    Moravel::Math::MultiplyMatrices(&mWorldToView, &translation, &rotation);
    if (mLeftHanded)
    {
        // Mirror world z before the view transform.
        const Matrix4 mirror = Moravel::Math::CreateScaleMatrix(1.0f, 1.0f, -1.0f);
        // Copied because the product is written back into mWorldToView.
        const Matrix4 view = mWorldToView;
        Moravel::Math::MultiplyMatrices(&mWorldToView, &mirror, &view);
    }
    return mWorldToView;
}

} // namespace Graphics
} // namespace Galvanor
