#pragma once

// The sky: a 3D graphic drawing the full-screen quad at the far plane with the sky program, and the sky's
// parameters, which it uploads to every shader (the tone mapping of the final image reads the camera
// white point and exposure too). It stays out of the shadow maps but shows in the environment maps.

#include "gvn/graphics/gvn_graphic.h"
#include "gvn/graphics/gvn_scene_lighting.h"

#include <memory>
#include <string>

namespace Galvanor
{
namespace Graphics
{

struct SkySettings
{
    float exposure = 1.5f;
    float cameraWhite[3] = {4.0f, 4.25f, 4.5f};
    float turbidity = 8.0f;
    float luminance = 1.05f;
    float rayleigh = 1.25f;
    bool toneMap = true;
};

class Sky : public Graphic
{
public:
    // The scene passes the unit quad as mesh.
    Sky(const SkySettings& settings, const ShaderHandle& shader, const MeshHandle& mesh);
    ~Sky();

    // Stores the settings and sets "uCameraWhiteAndExposure", "uSkyLuminance", "uSkyReileigh" and
    // "uSkyTurbidity" on every live shader.
    void ApplySettings(const SkySettings& settings);
    const SkySettings& GetSettings() const;
    const ShaderHandle& GetSkyShader() const;

private:
    struct Record;
    std::unique_ptr<Record> mRecord;
};

// Sky parameters, and when lighting is given the sun and ambient light, from a JSON file; the defaults
// for a missing file or one that is not a JSON object.
SkySettings LoadSkySettings(const std::string& path, SceneLighting* lighting);

} // namespace Graphics
} // namespace Galvanor
