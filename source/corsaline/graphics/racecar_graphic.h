#pragma once

// A racecar drawn as five nodes of the 3D scene: the chassis and four wheels (0 and 1 front, 2 and 3
// rear, the car's own wheel order). The owner calls UpdateTransforms each frame to place them where the car
// and its spinning, steered wheels are. Main thread only.

#include "gvn/graphics/gvn_graphic.h"

#include <array>
#include <cstddef>
#include <string>

namespace Corsaline
{

class RacecarInterface;

namespace Graphics
{

class RacecarGraphic
{
public:
    // An empty name leaves the chassis, or the wheels, without a mesh.
    RacecarGraphic(const std::string& chassisMesh, const std::string& wheelMesh);
    virtual ~RacecarGraphic();
    RacecarGraphic(const RacecarGraphic&) = delete;
    RacecarGraphic& operator=(const RacecarGraphic&) = delete;

    void SetChassisMesh(const std::string& meshFile);
    // The rear wheels take the front mesh when the rear name is empty.
    void SetWheelMeshes(const std::string& frontMesh, const std::string& rearMesh);

    void SetVisible(bool visible);
    bool IsVisible() const { return mChassis.IsVisible(); }

    void UpdateTransforms(const RacecarInterface& racecar);

    static constexpr std::size_t kWheelCount = 4;
    const Galvanor::Graphics::Graphic& GetChassis() const { return mChassis; }
    const Galvanor::Graphics::Graphic& GetWheel(std::size_t wheel) const { return mWheels[wheel]; }

private:
    Galvanor::Graphics::Graphic mChassis;
    std::array<Galvanor::Graphics::Graphic, kWheelCount> mWheels;
};

} // namespace Graphics
} // namespace Corsaline
