/*
 * Turns sky parameters and daylight from a JSON file into shader uniforms and a background
 * graphic. LoadSkySettings starts from the struct's defaults, overrides them with what the file
 * holds and fills the scene's lighting on the way when asked. The constructor stores such settings
 * and uploads them through ApplySettings, which can be called again later to change the look. The
 * uniforms go through the one shared shader manager, so with several skies the settings applied
 * last are in force.
 */
#include "gvn/graphics/gvn_sky.h"

#include "moravel/core/mv_json_file.h"
#include "moravel/system/mv_file_utilities.h"

#include <cmath>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using Moravel::Core::DynamicStructure;

const double kSunPi = 3.14159265358979323846;

// Red, green and blue from the members "r", "g" and "b" (each 1 when missing), opaque; opaque white
// when the value is not a structure.
Moravel::Graphics::Color ReadColor(const DynamicStructure& value)
{
    if (!value.IsStructure())
    {
        return Moravel::Graphics::Color(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // With four arguments the colour takes alpha first.
    return Moravel::Graphics::Color(1.0f, value.GetMember("r").GetFloatWithDefault(1.0f, true),
                                    value.GetMember("g").GetFloatWithDefault(1.0f, true),
                                    value.GetMember("b").GetFloatWithDefault(1.0f, true));
}

// The sun rises in +x at 6 hours and stands overhead at 12; the north offset turns it about the y axis.
void ReadLighting(const DynamicStructure& file, SceneLighting& lighting)
{
    lighting.sunColor = ReadColor(file.GetMember("sun_color"));
    lighting.ambientColor = ReadColor(file.GetMember("ambient_color"));
    const double timeOfDay = file.GetMember("time_of_day").GetFloatWithDefault(14.0f, true);
    const double northOffset = file.GetMember("north_offset").GetFloatWithDefault(0.0f, true);
    // Puts 6 hours at angle zero: the default of 14 gives 120 degrees, so without a north offset
    // the direction is about (-0.5, 0.87, 0), past noon and leaning to -x.
    const double angle = timeOfDay / 24.0 * 2.0 * kSunPi - kSunPi / 2.0;
    const double north = northOffset * kSunPi / 180.0;
    // A unit vector towards the sun, with negative y at night; an offset of 90 degrees moves
    // sunrise from +x to -z.
    lighting.sunDirection = Moravel::Math::Vector3(static_cast<float>(std::cos(north) * std::cos(angle)),
                                                   static_cast<float>(std::sin(angle)),
                                                   static_cast<float>(-std::sin(north) * std::cos(angle)));
}

} // namespace

struct Sky::Record
{
    ShaderHandle shader;
    SkySettings settings;
};

// The record must exist before ApplySettings writes to it; its default settings are replaced at
// once.
Sky::Sky(const SkySettings& settings, const ShaderHandle& shader, const MeshHandle& mesh)
    : mRecord(new Record{shader, SkySettings()})
{
    ApplySettings(settings);
    SetShader(shader);
    SetMesh(mesh);
    SetTransform(Moravel::Math::Matrix4());
    SetCastsShadows(false);
    SetBackground(true);
}

// Defined where Record is complete, since the unique_ptr needs the full type to delete it.
Sky::~Sky() {}

void Sky::ApplySettings(const SkySettings& settings)
{
    mRecord->settings = settings;
    // Exposure rides in the fourth component; toneMap is not uploaded here, only kept for
    // GetSettings.
    const float whiteAndExposure[4] = {settings.cameraWhite[0], settings.cameraWhite[1],
                                       settings.cameraWhite[2], settings.exposure};
    theShaderManager.SetShaderUniform("uCameraWhiteAndExposure", whiteAndExposure, 4);
    theShaderManager.SetShaderUniform("uSkyLuminance", &settings.luminance, 1);
    theShaderManager.SetShaderUniform("uSkyReileigh", &settings.rayleigh, 1);
    theShaderManager.SetShaderUniform("uSkyTurbidity", &settings.turbidity, 1);
}

const SkySettings& Sky::GetSettings() const
{
    return mRecord->settings;
}

const ShaderHandle& Sky::GetSkyShader() const
{
    return mRecord->shader;
}

SkySettings LoadSkySettings(const std::string& path, SceneLighting* lighting)
{
    SkySettings settings;
    if (!Moravel::System::DoesFileExist(path))
    {
        // This early return and the next leave the caller's lighting untouched.
        return settings;
    }
    const DynamicStructure file = Moravel::Core::LoadJsonFile(path);
    if (!file.IsStructure())
    {
        return settings;
    }
    settings.luminance = file.GetMember("luminance").GetFloatWithDefault(settings.luminance, true);
    settings.turbidity = file.GetMember("turbidity").GetFloatWithDefault(settings.turbidity, true);
    // Spelled so in the file format.
    settings.rayleigh = file.GetMember("reileigh").GetFloatWithDefault(settings.rayleigh, true);
    settings.toneMap = file.GetMember("tone_map").GetBooleanWithDefault(settings.toneMap, true);
    if (nullptr != lighting)
    {
        // Replaces both colours and the direction even when the file names none of them.
        ReadLighting(file, *lighting);
    }
    return settings;
}

} // namespace Graphics
} // namespace Galvanor
