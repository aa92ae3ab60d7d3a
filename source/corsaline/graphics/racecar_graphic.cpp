/*
 * Copies a car's pose onto separate chassis and wheel nodes, whose meshes may be set at
 * construction or replaced later. Visibility is switched here for all five nodes together, which
 * is why the chassis alone can answer IsVisible.
 */
#include "corsaline/graphics/racecar_graphic.h"

#include "corsaline/racecar_interface.h"

namespace Corsaline
{
namespace Graphics
{

RacecarGraphic::RacecarGraphic(const std::string& chassisMesh, const std::string& wheelMesh)
{
    if (!chassisMesh.empty())
    {
        SetChassisMesh(chassisMesh);
    }
    if (!wheelMesh.empty())
    {
        SetWheelMeshes(wheelMesh, wheelMesh);
    }
}

RacecarGraphic::~RacecarGraphic() {}

void RacecarGraphic::SetChassisMesh(const std::string& meshFile)
{
    mChassis.SetMesh(meshFile);
}

void RacecarGraphic::SetWheelMeshes(const std::string& frontMesh, const std::string& rearMesh)
{
    // Binds to one of the two arguments without copying; both outlive this call.
    const std::string& rear = rearMesh.empty() ? frontMesh : rearMesh;
    mWheels[0].SetMesh(frontMesh);
    mWheels[1].SetMesh(frontMesh);
    mWheels[2].SetMesh(rear);
    mWheels[3].SetMesh(rear);
}

void RacecarGraphic::SetVisible(bool visible)
{
    mChassis.SetVisible(visible);
    for (Galvanor::Graphics::Graphic& wheel : mWheels)
    {
        wheel.SetVisible(visible);
    }
}

void RacecarGraphic::UpdateTransforms(const RacecarInterface& racecar)
{
    // The chassis and each wheel get their own transform from the car, so all five must be set in
    // the same update to stay together.
    mChassis.SetTransform(racecar.GetTransform());
    for (std::size_t wheel = 0; wheel < kWheelCount; ++wheel)
    {
        mWheels[wheel].SetTransform(racecar.ComputeWheelTransform(wheel));
    }
}

} // namespace Graphics
} // namespace Corsaline
