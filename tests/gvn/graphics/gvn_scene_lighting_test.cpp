/*
 * Checks how scene lighting and the sky reach the shaders, and how sky settings are read from JSON
 * files. The uniform tests apply a SceneLighting or a Sky and then read the cached uniforms of one
 * shader that lives in the process-wide manager. The file tests write small JSON texts to a
 * scratch folder, load them with LoadSkySettings and look at both results: the returned
 * SkySettings and the SceneLighting filled through the pointer.
 */
#include "gvn/graphics/gvn_render_queue.h"
#include "gvn/graphics/gvn_scene_lighting.h"
#include "gvn/graphics/gvn_sky.h"
#include "gvn/graphics/implementation/gvy_shader_uniform_object.h"
#include "support/log_capture.h"
#include "support/shader_drawing.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Galvanor::Graphics::SceneLighting;
using Galvanor::Graphics::SkySettings;
using Galvanor::Graphics::theShaderManager;
using Moravel::Math::Vector3;
namespace Graphics = Galvanor::Graphics;

// A live shader of the process-wide manager, whose uniform cache shows what was set on every shader.
class SceneUniformsTest : public VantorraTest::ShaderDrawingTest
{
protected:
    // Runs before SetUp, so MakeShader there puts the shader into the manager that SceneLighting
    // and Sky write to.
    SceneUniformsTest() { UseGlobalShaderManager(); }
    void SetUp() override
    {
        ShaderDrawingTest::SetUp();
        mShader = MakeShader(VantorraTest::kMaterialColorFragmentShader);
    }

    void ExpectUniform(const char* name, const std::vector<float>& expected)
    {
        const gvnImplementation::UniformObject* uniform =
            theShaderManager.GetUniformTable(mShader)->Find(name);
        ASSERT_NE(nullptr, uniform) << name;
        // The count is in floats, 4 for a vec4; asserting it first keeps the loop inside the
        // stored values.
        ASSERT_EQ(expected.size(), uniform->GetCount()) << name;
        for (size_t index = 0; index < expected.size(); ++index)
        {
            EXPECT_NEAR(expected[index], uniform->GetFloatValues()[index], 1e-5f)
                << name << " [" << index << "]";
        }
    }

    Graphics::ShaderHandle mShader;
};

TEST_F(SceneUniformsTest, LightingReachesEveryShaderWithTheSunDirectionNormalised)
{
    SceneLighting lighting;
    lighting.Apply();
    // Unit length: the squares are 0.599 and 0.401, which add up to 1. The fourth component is 0.
    ExpectUniform("uSunLightDirection", {0.0f, 0.773957f, 0.633238f, 0.0f});
    ExpectUniform("uSunLightColor", {1.0f, 1.0f, 0.75f, 1.0f});
    ExpectUniform("uAmbientLightColor", {0.051f, 0.051f, 0.04f, 1.0f});

    // A zero vector has no direction to normalise and must arrive as zeros; dividing by its length
    // would give NaN, which fails the comparison.
    lighting.sunDirection = Vector3(0, 0, 0);
    lighting.sunColor = Moravel::Graphics::Color(0.5f, 0.25f, 0.5f, 0.75f);
    lighting.Apply();
    ExpectUniform("uSunLightDirection", {0.0f, 0.0f, 0.0f, 0.0f});
    // Color takes alpha first, so (0.5, 0.25, 0.5, 0.75) arrives as red 0.25, green 0.5, blue 0.75
    // and alpha 0.5.
    ExpectUniform("uSunLightColor", {0.25f, 0.5f, 0.75f, 0.5f});
}

TEST_F(SceneUniformsTest, TheSkyUploadsItsSettingsAndStaysOutOfTheShadows)
{
    SkySettings settings;
    settings.exposure = 2.0f;
    settings.cameraWhite[1] = 5.0f;
    settings.luminance = 0.5f;
    settings.rayleigh = 3.0f;
    settings.turbidity = 9.0f;
    Graphics::Sky sky(settings, mShader, Graphics::MeshHandle());
    // The white point fills the first three components and the exposure the fourth. Only the
    // second white value was changed, so 4 and 4.5 are defaults. The constructor alone has
    // uploaded this; ApplySettings has not been called yet.
    ExpectUniform("uCameraWhiteAndExposure", {4.0f, 5.0f, 4.5f, 2.0f});
    ExpectUniform("uSkyLuminance", {0.5f});
    ExpectUniform("uSkyReileigh", {3.0f});
    ExpectUniform("uSkyTurbidity", {9.0f});
    EXPECT_EQ(2.0f, sky.GetSettings().exposure);
    EXPECT_EQ(mShader, sky.GetShader());
    EXPECT_FALSE(sky.HasFlags(Graphics::CastsShadows));
    EXPECT_TRUE(sky.HasFlags(Graphics::InEnvironmentMaps));
    EXPECT_TRUE(Graphics::GetRenderQueue().HasGraphic(&sky));

    sky.ApplySettings(SkySettings());
    ExpectUniform("uCameraWhiteAndExposure", {4.0f, 4.25f, 4.5f, 1.5f});
    ExpectUniform("uSkyReileigh", {1.25f});
}

class SkySettingsFileTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& text, const std::string& name = "sky.json")
    {
        const std::string path = mFolder.File(name);
        // The stream is a temporary that is closed at the end of this statement, so the text is
        // written out before the path is returned.
        std::ofstream(path, std::ios::trunc) << text;
        return path;
    }

    VantorraTest::ScratchFolder mFolder;
};

TEST_F(SkySettingsFileTest, TheTimeOfDayAndNorthOffsetPlaceTheSun)
{
    struct Case
    {
        const char* text;
        Vector3 sun;
    };
    // The sun moves 15 degrees an hour, from +x at 6 to straight up at 12. Without a time it
    // stands at 120 degrees, cosine -0.5 and sine 0.866, as at 14 o'clock. A north offset of 90
    // turns the 6 o'clock sun about y from +x to -z.
    const Case cases[] = {
        {R"({"time_of_day": 6})", Vector3(1, 0, 0)},
        {R"({"time_of_day": 12})", Vector3(0, 1, 0)},
        {R"({"luminance": 1})", Vector3(-0.5f, 0.866025f, 0)},
        {R"({"time_of_day": 6, "north_offset": 90})", Vector3(0, 0, -1)},
    };
    for (const Case& file : cases)
    {
        SceneLighting lighting;
        Graphics::LoadSkySettings(Write(file.text), &lighting);
        EXPECT_NEAR(file.sun.x, lighting.sunDirection.x, 1e-5f) << file.text;
        EXPECT_NEAR(file.sun.y, lighting.sunDirection.y, 1e-5f) << file.text;
        EXPECT_NEAR(file.sun.z, lighting.sunDirection.z, 1e-5f) << file.text;
    }
}

TEST_F(SkySettingsFileTest, MembersAndColoursAreReadWithDefaults)
{
    SceneLighting lighting;
    const SkySettings settings = Graphics::LoadSkySettings(
        Write(R"({"luminance": 2, "turbidity": "4", "rayleigh": 9, "tone_map": false, "sun_color": {"r": 0.5},
                  "ambient_color": 3})"),
        &lighting);
    EXPECT_EQ(2.0f, settings.luminance);
    EXPECT_EQ(4.0f, settings.turbidity) << "numbers in text are converted";
    EXPECT_EQ(1.25f, settings.rayleigh) << "the file format spells it \"reileigh\"";
    EXPECT_FALSE(settings.toneMap);
    EXPECT_EQ(1.5f, settings.exposure);
    // Only r is given, so the other channels fall back to 1. The comparison is of packed colours.
    EXPECT_EQ(Moravel::Graphics::Color(1.0f, 0.5f, 1.0f, 1.0f).GetColorARGB(),
              lighting.sunColor.GetColorARGB());
    EXPECT_EQ(0xFFFFFFFFu, lighting.ambientColor.GetColorARGB()) << "not a structure: opaque white";

    // A null lighting pointer is accepted when only the settings are wanted.
    EXPECT_EQ(7.0f, Graphics::LoadSkySettings(Write(R"({"reileigh": 7})"), nullptr).rayleigh);
}

TEST_F(SkySettingsFileTest, AMissingOrBrokenFileLeavesTheDefaultsAndTheLighting)
{
    // All the paths are made before the loop starts, so the two written files need different
    // names.
    for (const std::string& path :
         {mFolder.File("missing.json"), Write("[1, 2]", "list.json"), Write("{broken", "broken.json")})
    {
        SceneLighting lighting;
        lighting.sunDirection = Vector3(1, 2, 3);
        const SkySettings settings = Graphics::LoadSkySettings(path, &lighting);
        EXPECT_EQ(8.0f, settings.turbidity) << path;
        // The sun stays as it was set, not even normalised. A readable file would have moved it
        // without naming a time of day, as the luminance-only case above shows.
        EXPECT_EQ(Vector3(1, 2, 3), lighting.sunDirection) << path;
    }
}

} // namespace
