#include "gvn/graphics/gvn_camera.h"

#include "moravel/application/mv_screen_size.h"

#include <cmath>

namespace Galvanor
{
namespace Graphics
{

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

namespace
{

Vector3 Cross(const Vector3& left, const Vector3& right)
{
    Vector3 result;
    Moravel::Math::CrossProduct(&result, &left, &right);
    return result;
}

Vector3 Normalised(const Vector3& vector)
{
    Vector3 result;
    Moravel::Math::Normalize(&result, &vector);
    return result;
}

} // namespace

Camera::Camera(const float& fieldOfView, float nearPlane, float farPlane)
    : mForward(0.0f, 0.0f, -1.0f), mUp(0.0f, 1.0f, 0.0f), mFieldOfView(fieldOfView), mFarPlane(farPlane),
      mNearPlane(nearPlane), mIsLeftHanded(false)
{
    BuildProjection();
}

Camera::~Camera() {}

void Camera::SetFieldOfView(const float& fieldOfView)
{
    mFieldOfView = fieldOfView;
    BuildProjection();
}

void Camera::SetNearAndFar(float nearPlane, float farPlane)
{
    mNearPlane = nearPlane;
    mFarPlane = farPlane;
    BuildProjection();
}

void Camera::BuildProjection()
{
    const float aspect = Moravel::Graphics::ScreenAspectRatio();
    const float t = static_cast<float>(std::tan(static_cast<double>(mFieldOfView) / aspect * 0.5));
    const float n = mNearPlane;
    const float f = mFarPlane;
    Matrix4 projection(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                       0.0f, 0.0f);
    projection(0, 0) = 1.0f / (aspect * t);
    projection(1, 1) = 1.0f / t;
    projection(2, 2) = (mIsLeftHanded ? 1.0f : -1.0f) * (f + n) / (f - n);
    projection(2, 3) = mIsLeftHanded ? 1.0f : -1.0f;
    projection(3, 2) = -(2.0f * f * n) / (f - n);
    mViewToProjection = projection;
}

void Camera::LookAt(const Vector3& target, const Vector3& position, const Vector3& up)
{
    mPosition = position;
    mUp = up;
    LookAt(target);
}

void Camera::LookAt(const Vector3& target)
{
    const Vector3 direction = target - mPosition;
    const float length = std::sqrt(Moravel::Math::DotProduct(direction, direction));
    mForward = (length > 0.00001f) ? direction / length : direction;
}

const Matrix4& Camera::GetWorldToView()
{
    const Vector3 f = Normalised(mForward);
    const Vector3 s = Normalised(Cross(f, mUp));
    const Vector3 u = Cross(s, f);
    const Vector3 back = mIsLeftHanded ? f : f * -1.0f;
    // Written by columns: s, u and the backward axis.
    const Matrix4 rotation(s.x, u.x, back.x, 0.0f, //
                           s.y, u.y, back.y, 0.0f, //
                           s.z, u.z, back.z, 0.0f, //
                           0.0f, 0.0f, 0.0f, 1.0f);
    const Matrix4 translation =
        Moravel::Math::CreateTranslationMatrix(-mPosition.x, -mPosition.y, -mPosition.z);
    Moravel::Math::MultiplyMatrices(&mWorldToView, &translation, &rotation);
    if (mIsLeftHanded)
    {
        const Matrix4 mirror = Moravel::Math::CreateScaleMatrix(1.0f, 1.0f, -1.0f);
        const Matrix4 view = mWorldToView;
        Moravel::Math::MultiplyMatrices(&mWorldToView, &mirror, &view);
    }
    return mWorldToView;
}

} // namespace Graphics
} // namespace Galvanor
