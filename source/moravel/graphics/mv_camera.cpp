#include "moravel/graphics/mv_camera.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_random_numbers.h"

#include <memory>

namespace Moravel
{
namespace Graphics
{
namespace
{

Camera sDefaultCamera;
// The camera handed over with the pointer form: the framework's own until another camera is set.
std::unique_ptr<Camera> sHandedOverCamera;
// The active camera, never an owner: the handed-over one, one its caller keeps owning, or null for the
// default camera.
Camera* sActiveCamera = nullptr;

} // namespace

Camera::Camera()
    : mPosition{0.0f, 0.0f}, mShakeOffset{0.0f, 0.0f}, mRotation(0.0f), mShakeIntensity(0.0f), mShakeTimeLeft(-1.0f)
{
}

Camera::~Camera() {}

Math::Vector2 Camera::GetPositionWithShake() const
{
    return Math::Vector2{mPosition.x + mShakeOffset.x, mPosition.y + mShakeOffset.y};
}

void Camera::SetShake(const IntensityLevel& level, float duration)
{
    float intensity = 0.0f;
    float defaultDuration = 0.0f;
    switch (level)
    {
    case StopShaking:
        mShakeIntensity = 0.0f;
        mShakeTimeLeft = -1.0f;
        return;
    case LowIntensity:
        intensity = 2.0f;
        defaultDuration = 0.2f;
        break;
    case MediumIntensity:
        intensity = 4.0f;
        defaultDuration = 0.3f;
        break;
    case HighIntensity:
        intensity = 8.0f;
        defaultDuration = 0.4f;
        break;
    default:
        Core::Error::ReportError(__FILE__, __LINE__, "mvInternalError: Unhandled case fo IntensityLevel");
        return;
    }
    mShakeIntensity = intensity;
    mShakeTimeLeft = (duration <= 0.0f) ? defaultDuration : duration;
}

void Camera::Update(float deltaTime)
{
    if (mShakeTimeLeft < 0.0f)
    {
        mShakeOffset = Math::Vector2{0.0f, 0.0f};
        return;
    }
    mShakeTimeLeft -= deltaTime;
    mShakeOffset.x = Math::RandomFloat(-mShakeIntensity, mShakeIntensity);
    mShakeOffset.y = Math::RandomFloat(-mShakeIntensity, mShakeIntensity);
}

Camera& GetActiveCamera() { return (nullptr == sActiveCamera) ? sDefaultCamera : *sActiveCamera; }

void SetActiveCamera(Camera& camera)
{
    sActiveCamera = &camera;
    if (sHandedOverCamera.get() != &camera)
    {
        sHandedOverCamera.reset();
    }
}

void SetActiveCamera(Camera* camera)
{
    sActiveCamera = camera;
    // Handing over the camera the framework already holds keeps it: it is not another camera.
    if (sHandedOverCamera.get() != camera)
    {
        sHandedOverCamera.reset(camera);
    }
}

} // namespace Graphics
} // namespace Moravel
