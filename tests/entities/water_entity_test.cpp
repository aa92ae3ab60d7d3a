// The water plane with the game's water-effect shader on a real GL context: it snaps under the point a
// downward camera looks at, stays put for a camera that looks level or up, and feeds the shader its time
// and wave settings every frame. Error reports throw here, so any report fails a test.

#include "entities/water_entity.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "gvn/graphics/implementation/gvy_shader_uniform_object.h"
#include "scenes/world_shaders.h"
#include "support/internal_shader_drawing.h"
#include "support/test_paths.h"
#include "support/working_folder_scope.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

using Galvanor::Graphics::theShaderManager;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Vantorra::WaterEntity;

const float kHeight = 0.5f - 11.633f / 100.0f - 3.0f;

// The game's own mesh, material and shader files, entered before the graphics context is made: the water's
// material keeps its texture for the rest of the process, and every new context loads it again by its path.
class InGameFolder
{
protected:
    VantorraTest::WorkingFolderScope mWorkingFolder{VantorraTest::SourceDirectory()};
};

class WaterTest : private InGameFolder, public VantorraTest::InternalShaderTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWorkingFolder.Entered());
        InternalShaderTest::SetUp();
        Vantorra::CreateWorldShaders();
        ASSERT_TRUE(Vantorra::theWaterEffectShader.IsValid());
    }
    void TearDown() override
    {
        Vantorra::DestroyWorldShaders();
        InternalShaderTest::TearDown();
    }

    static std::vector<float> Uniform(const char* name, int count)
    {
        const auto* uniform = theShaderManager.GetUniformTable(Vantorra::theWaterEffectShader)->Find(name);
        if (nullptr == uniform)
        {
            return {};
        }
        return std::vector<float>(uniform->GetFloatValues(), uniform->GetFloatValues() + count);
    }

    static Galvanor::Graphics::Camera Looking(const Vector3& position, const Vector3& direction)
    {
        Galvanor::Graphics::Camera camera;
        camera.LookAt(position + direction, position, Vector3(0.0f, 1.0f, 0.0f));
        return camera;
    }
};

TEST_F(WaterTest, SnapsUnderWhereADownwardCameraLooksOnAGridOfASizeThirtySecond)
{
    const struct
    {
        const char* camera;
        Vector3 position;
        Vector3 direction;
        float x;
        float z;
    } cases[] = {
        // 10 / 3.90625 = 2.56 and 30 / 3.90625 = 7.68.
        {"straight down", Vector3(10, 20, 30), Vector3(0, -1, 0), 3 * 3.90625f, 8 * 3.90625f},
        // Meets the plane through the origin at x = 30 (7.68 cells).
        {"down at 45 degrees", Vector3(10, 20, 30), Vector3(1, -1, 0), 8 * 3.90625f, 8 * 3.90625f},
        // -1.95 / 3.90625 = -0.4992 rounds to zero; -5.86 / 3.90625 = -1.5002 to -2.
        {"near half cells", Vector3(-1.95f, 5, -5.86f), Vector3(0, -1, 0), 0.0f, -2 * 3.90625f},
    };
    for (const auto& entry : cases)
    {
        WaterEntity water(Vantorra::theWaterEffectShader);
        EXPECT_EQ(0.0f, water.GetPosition().y) << "at the origin until a camera is followed";
        water.FollowCamera(Looking(entry.position, entry.direction));
        Matrix4 expected = Moravel::Math::CreateScaleMatrix(125.0f, 125.0f, 125.0f);
        expected.m[12] = entry.x;
        expected.m[13] = kHeight;
        expected.m[14] = entry.z;
        for (int element = 0; element < 16; ++element)
        {
            EXPECT_NEAR(expected.m[element], water.GetTransform().m[element], 1e-4f)
                << entry.camera << " " << element;
        }
        EXPECT_NEAR(-2.61633f, water.GetPosition().y, 1e-5f);
        EXPECT_EQ(water.GetTransform(), water.GetGraphic().GetTransform())
            << "the plane is drawn where it follows to, from the frame that moved it";
        water.OnUpdate(0.01f);
        EXPECT_EQ(water.GetTransform(), water.GetGraphic().GetTransform());
    }
}

TEST_F(WaterTest, ALevelOrUpwardCameraLeavesThePlaneWhereItWas)
{
    WaterEntity water(Vantorra::theWaterEffectShader);
    water.FollowCamera(Looking(Vector3(10, 20, 30), Vector3(0, -1, 0)));
    const Matrix4 placed = water.GetTransform();
    const Vector3 directions[] = {Vector3(1, 0, 0), Vector3(0, 0, -1), Vector3(0.3f, 1, 0), Vector3(0, 1, 0),
                                  Vector3(1, -0.000001f, 0)};
    for (const Vector3& direction : directions)
    {
        water.FollowCamera(Looking(Vector3(50, 2, -70), direction));
        EXPECT_EQ(placed, water.GetTransform()) << direction.x << " " << direction.y << " " << direction.z;
    }
    water.FollowCamera(Looking(Vector3(50, 2, -70), Vector3(0, -1, 0)));
    EXPECT_NEAR(50.78125f, water.GetPosition().x, 1e-4f) << "a downward camera moves it again";
}

TEST_F(WaterTest, FeedsTheShaderItsTimeAndWaveSettings)
{
    WaterEntity water(Vantorra::theWaterEffectShader);
    EXPECT_EQ(0, theShaderManager.GetUniformTable(Vantorra::theWaterEffectShader)
                     ->Find("sAlbedoTexture")
                     ->GetIntegerValue());
    EXPECT_EQ((std::vector<float>{0.0f, 11.633f, 0.616f, 0.232f}), Uniform("uWaterSettings", 4));
    EXPECT_EQ((std::vector<float>{0.491f, 0.041f, 1.0f, 0.0f}), Uniform("uNoiseSettings", 4))
        << "built with the groups in stored order";

    for (int frame = 0; frame < 150; ++frame)
    {
        water.OnUpdate(0.01f);
    }
    const std::vector<float> settings = Uniform("uWaterSettings", 4);
    ASSERT_EQ(4u, settings.size());
    EXPECT_NEAR(1.5f, settings[0], 1e-4f);
    EXPECT_EQ((std::vector<float>{11.633f, 0.616f, 0.232f}),
              std::vector<float>(settings.begin() + 1, settings.end()));
    EXPECT_NEAR(1.5f, water.GetTime(), 1e-4f);
    // Row r of the uploaded matrix is value r of each group.
    const std::vector<float> noise = Uniform("uNoiseSettings", 16);
    EXPECT_EQ((std::vector<float>{0.491f, 0.049f, 0.0f, 0.0f}),
              std::vector<float>(noise.begin(), noise.begin() + 4));
    EXPECT_EQ((std::vector<float>{0.0f, 0.741f, 0.926f, 0.0f}),
              std::vector<float>(noise.begin() + 12, noise.end()));
    // The last two waves have no height: the program runs through the first two.
    EXPECT_EQ(2, theShaderManager.GetUniformTable(Vantorra::theWaterEffectShader)
                     ->Find("uWaveCount")
                     ->GetIntegerValue());
}

TEST_F(WaterTest, VisibilityGoesToTheEntityAndItsPlaneTogether)
{
    WaterEntity water(Vantorra::theWaterEffectShader);
    EXPECT_TRUE(water.IsEntityOfType("WaterEntity"));
    EXPECT_TRUE(water.GetGraphic().IsVisible());
    for (bool visible : {false, true, false})
    {
        water.SetVisible(visible);
        EXPECT_EQ(visible, water.IsVisible());
        EXPECT_EQ(visible, water.GetGraphic().IsVisible());
    }
}

} // namespace
