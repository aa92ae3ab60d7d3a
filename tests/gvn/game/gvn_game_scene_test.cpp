#include "gvn/game/gvn_game_scene.h"
#include "gvn/game/implementation/gvy_game_application_handler.h"
#include "gvn/graphics/gvn_graphic.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_material.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_render_target.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/graphics_context_scope.h"
#include "support/report_recorder.h"

#include <GL/glew.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Galvanor::Game::GameScene;
using Galvanor::Graphics::EnvironmentMapSettings;
using gvnImplementation::GetInternalShader;
using gvnImplementation::InternalShader;
using Moravel::Graphics::TextureHandle;
using Moravel::Math::Vector3;
using VantorraTest::GraphicsContextScope;
using VantorraTest::ReportRecorder;

GLint InternalFormat(const TextureHandle& texture)
{
    GLint format = 0;
    glBindTexture(GL_TEXTURE_2D, Moravel::Graphics::theTextureManager.GetOpenGLTexture(texture));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    Moravel::Graphics::theTextureManager.BindTexture(TextureHandle::InvalidHandle());
    glBindTexture(GL_TEXTURE_2D, 0);
    return format;
}

class EmptyScene : public GameScene
{
public:
    explicit EmptyScene(bool interfaceTarget = false) : GameScene(1.6f, interfaceTarget, 0.5f, 500.0f) {}
    void OnRenderPerspective() override { RenderSceneGraphics(); }
};

// A real GL context with the engine's contexts and its internal shaders, the screen at a chosen size.
class GameSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gvnImplementation::CreateEngineGraphicsContexts();
        Galvanor::Graphics::LoadInternalShaders();
        mvImplementation::SetScreenSize(320, 200);
    }
    void TearDown() override
    {
        mScene.reset();
        gvnImplementation::DestroyEngineGraphicsContexts();
    }

    EmptyScene& Scene()
    {
        if (!mScene)
        {
            mScene.reset(new EmptyScene);
        }
        return *mScene;
    }

    GraphicsContextScope mScope;
    std::unique_ptr<EmptyScene> mScene;
};

TEST_F(GameSceneTest, FirstUpdateBuildsTheTargetsAtTheWindowSizeAndNeverBelow100)
{
    ReportRecorder reports;
    EXPECT_EQ(nullptr, Scene().GetPerspectiveSceneTarget());
    EXPECT_EQ(1u, reports.Messages().size());
    Scene().OnUpdate(0.016f);
    ASSERT_NE(nullptr, Scene().GetPerspectiveTarget());
    EXPECT_EQ(320, Scene().GetPerspectiveTarget()->GetWidth());
    EXPECT_EQ(200, Scene().GetPerspectiveSceneTarget()->GetHeight());
    // Scene colour and the unoccluded ambient light for the occlusion pass.
    EXPECT_TRUE(Scene().GetPerspectiveTarget()->GetColorTexture(1).IsValid());
    const Moravel::Graphics::RenderTarget* first = Scene().GetPerspectiveTarget();
    Scene().OnUpdate(0.016f);
    EXPECT_EQ(first, Scene().GetPerspectiveTarget());

    mvImplementation::SetScreenSize(50, 30);
    Scene().OnUpdate(0.016f);
    EXPECT_EQ(100, Scene().GetPerspectiveTarget()->GetWidth());
    EXPECT_EQ(100, Scene().GetPerspectiveTarget()->GetHeight());

    const Moravel::Core::uint16 factors[][2] = {{0, 1}, {5, 1}, {4, 4}, {2, 2}};
    for (const auto& row : factors)
    {
        Scene().SetSuperSampling(row[0]);
        EXPECT_EQ(row[1], Scene().GetSuperSampling());
    }
    mvImplementation::SetScreenSize(150, 120);
    Scene().OnUpdate(0.016f);
    EXPECT_EQ(300, Scene().GetPerspectiveTarget()->GetWidth());
    EXPECT_EQ(240, Scene().GetPerspectiveTarget()->GetHeight());
}

TEST_F(GameSceneTest, EffectSwitchesRebuildTheTargetsAndPickTheShader)
{
    Scene().OnUpdate(0.016f);
    Scene().SetHighDetailShader(GetInternalShader(InternalShader::NoDetail));
    Scene().DisableAmbientOcclusion();
    EXPECT_EQ(GetInternalShader(InternalShader::HighDetail), Scene().GetHighDetailShader());
    Scene().SetHighDetailShader(GetInternalShader(InternalShader::NoDetail));
    // The second call changes nothing.
    Scene().DisableAmbientOcclusion();
    EXPECT_EQ(GetInternalShader(InternalShader::NoDetail), Scene().GetHighDetailShader());
    Scene().OnUpdate(0.016f);
    EXPECT_TRUE(Scene().GetPerspectiveTarget()->GetColorTexture(0).IsValid());
    EXPECT_FALSE(Scene().GetPerspectiveTarget()->GetColorTexture(1).IsValid());

    Scene().DisableHighDynamicRange();
    EXPECT_FALSE(Scene().IsBloomEnabled());
    EXPECT_FALSE(Scene().IsAmbientOcclusionEnabled());
    EXPECT_EQ(GL_RGBA16F, InternalFormat(Scene().GetPerspectiveTarget()->GetColorTexture(0)));
    Scene().OnUpdate(0.016f);
    EXPECT_EQ(GL_RGBA8, InternalFormat(Scene().GetPerspectiveTarget()->GetColorTexture(0)));

    ReportRecorder reports;
    Scene().EnableBloom();
    Scene().EnableAmbientOcclusion();
    ASSERT_EQ(2u, reports.Messages().size());
    EXPECT_EQ("gvnError: Enabling Bloom effects requires High-Dynamic Range rendering to be enabled.",
              reports.Messages()[0]);
    EXPECT_EQ("gvnError: Enabling AO effects requires High-Dynamic Range rendering to be enabled.",
              reports.Messages()[1]);
    EXPECT_TRUE(Scene().IsBloomEnabled());
}

TEST_F(GameSceneTest, EnvironmentMapSlots)
{
    ReportRecorder reports;
    ASSERT_NE(nullptr, Scene().GetEnvironmentMap(0));
    Scene().SetEnvironmentMap(3, EnvironmentMapSettings{16, false});
    ASSERT_NE(nullptr, Scene().GetEnvironmentMap(3));
    EXPECT_EQ(16, Scene().GetEnvironmentMap(3)->GetWidth());
    Scene().SetEnvironmentMap(3, EnvironmentMapSettings{0, false});
    EXPECT_EQ(nullptr, Scene().GetEnvironmentMap(3));
    EXPECT_TRUE(reports.Messages().empty());

    Scene().SetEnvironmentMap(0, EnvironmentMapSettings{0, false});
    EXPECT_NE(nullptr, Scene().GetEnvironmentMap(0));
    Scene().SetEnvironmentMap(8, EnvironmentMapSettings{16, true});
    ASSERT_EQ(2u, reports.Messages().size());
    EXPECT_EQ("mvExternalError: mapIndex is 0, and that EnvironmentMap cannot be disabled.", reports.Messages()[0]);
    EXPECT_EQ("gvnExternalError: mapIndex is out of range.", reports.Messages()[1]);
}

// Bands at known places of the 1920 x 1080 interface design, each colour opaque: the vertex colour's
// bytes are red, green, blue, alpha.
class BandedInterfaceScene : public EmptyScene
{
public:
    BandedInterfaceScene() : EmptyScene(true) {}
    void OnRenderInterface() override
    {
        Band(0, 0, 1920, 1080, 0xFF00FF00);    // green everywhere
        Band(0, 0, 60, 1020, 0xFF0000FF);      // red at the left edge
        Band(1860, 0, 1920, 1020, 0xFFFF0000); // blue at the right edge
        Band(300, 0, 360, 1020, 0xFF00FFFF);   // yellow and magenta just inside the middle 1350 columns
        Band(1560, 0, 1620, 1020, 0xFFFF00FF);
        Band(0, 1020, 1920, 1080, 0xFFFFFF00); // cyan along the bottom
    }

private:
    static void Band(float left, float top, float right, float bottom, Moravel::Core::uint32 colour)
    {
        Moravel::Graphics::theTextureManager.BindTexture(Moravel::Graphics::kBlankTexture);
        mvImplementation::Renderer::RenderQuad(Moravel::Math::Vector2{left, top},
                                               Moravel::Math::Vector2{right, bottom}, colour, 0, 0, 1, 1);
    }
};

struct WindowProbe
{
    int x;
    int y;
    int red;
    int green;
    int blue;
};

// The interface is scaled by the window height / 1080 and centred: side margins on a window wider than
// 16:9 (the 3D image, white in a new target, shows there), the sides cut on a narrower one.
TEST_F(GameSceneTest, TheInterfaceIsScaledToTheWindowHeightAndCentred)
{
    struct Case
    {
        int width;
        int height;
        std::vector<WindowProbe> probes;
    };
    const Case cases[] = {
        {2560,
         1080,
         {{160, 540, 255, 255, 255},
          {350, 540, 255, 0, 0},
          {1280, 540, 0, 255, 0},
          {2210, 540, 0, 0, 255},
          {2400, 540, 255, 255, 255},
          {1280, 1050, 0, 255, 255}}},
        // Scale 1024 / 1080: design columns 285 to 1635 fill the window.
        {1280,
         1024,
         {{0, 500, 0, 255, 0},
          {40, 500, 255, 255, 0},
          {640, 500, 0, 255, 0},
          {1236, 500, 255, 0, 255},
          {1279, 500, 0, 255, 0},
          {640, 1000, 0, 255, 255}}},
    };
    for (const Case& test : cases)
    {
        mvImplementation::SetScreenSize(test.width, test.height);
        BandedInterfaceScene scene;
        scene.OnUpdate(0.016f);
        Moravel::Graphics::RenderTarget window(static_cast<Moravel::Graphics::PixelSpace>(test.width),
                                               static_cast<Moravel::Graphics::PixelSpace>(test.height),
                                               Moravel::Graphics::ColorARGB8, Moravel::Graphics::Depth24);
        window.BindRenderTarget(0);
        window.ClearRenderTarget(Moravel::Graphics::Color(1.0f, 0.0f, 0.0f, 0.0f));
        scene.OnRenderFinal();
        for (const WindowProbe& probe : test.probes)
        {
            const VantorraTest::Pixel pixel = mScope.Context().ReadPixel(probe.x, probe.y);
            const std::string where = std::to_string(test.width) + "x" + std::to_string(test.height) + " at " +
                                      std::to_string(probe.x) + ", " + std::to_string(probe.y);
            EXPECT_NEAR(probe.red, pixel.red, 2) << where;
            EXPECT_NEAR(probe.green, pixel.green, 2) << where;
            EXPECT_NEAR(probe.blue, pixel.blue, 2) << where;
        }
        window.UnbindRenderTarget();
    }
}

// A scene that reads its final target after the resolve or not, drawing the sky and a lit square.
class ResolvingScene : public EmptyScene
{
public:
    bool IsFinalTargetRead() const override { return read; }
    bool read = true;
};

// A square of the unit quad, 8 units wide, drawn opaque with an orange of the given alpha: where the alpha is
// below 1 the 3D image keeps it, and the composition lets the window show through.
struct OrangeSquare
{
    explicit OrangeSquare(Moravel::Core::uint32 alpha)
    {
        Galvanor::Graphics::Material orange{Moravel::Graphics::Color(alpha << 24 | 0xFF8020u), TextureHandle()};
        graphic.SetMesh(Galvanor::Graphics::GetUnitQuadMesh());
        graphic.SetMaterial(Galvanor::Graphics::AddOrReplaceMaterial("resolve test orange", orange));
        graphic.SetTransform(Moravel::Math::CreateScaleMatrix(4.0f, 4.0f, 4.0f));
    }
    Galvanor::Graphics::Graphic graphic;
};

// The largest difference of a colour channel (alpha left out) between two pictures of the window.
int LargestColourDifference(const std::vector<std::uint8_t>& left, const std::vector<std::uint8_t>& right)
{
    int largest = left.size() == right.size() ? 0 : 256;
    for (size_t index = 0; index + 3 < left.size() && index + 3 < right.size(); index += 4)
    {
        for (size_t channel = 0; channel < 3; ++channel)
        {
            largest = std::max(largest, std::abs(left[index + channel] - right[index + channel]));
        }
    }
    return largest;
}

// A frame whose final target nobody reads is resolved straight onto the window: the window shows what the
// composition of the final target shows, and the final target keeps what it held. Kept on request, or read,
// it is resolved into again. The square is half transparent in the image: the direct resolve must leave
// there what the composition's blending leaves over a cleared window.
TEST_F(GameSceneTest, AFrameWhoseFinalTargetNobodyReadsIsResolvedOntoTheWindow)
{
    const int width = mScope.Context().Width();
    const int height = mScope.Context().Height();
    mvImplementation::SetScreenSize(static_cast<Moravel::Graphics::PixelSpace>(width),
                                    static_cast<Moravel::Graphics::PixelSpace>(height));
    ResolvingScene scene;
    // The occlusion pass would add its light with full alpha.
    scene.DisableAmbientOcclusion();
    scene.OnOpen();
    OrangeSquare square(0x80);
    scene.OnUpdate(0.016f);
    Moravel::Graphics::RenderTarget& image = *scene.GetPerspectiveSceneTarget();
    const auto frame = [&]()
    {
        mScope.ClearScreen();
        mvImplementation::Renderer::Begin2D();
        scene.OnRender();
        mvImplementation::Renderer::End2D();
        return mScope.Context().ReadPixels();
    };
    const auto markFinalTarget = [&]()
    {
        image.BindRenderTarget(0);
        image.ClearRenderTarget(Moravel::Graphics::Color(0xFFFF00FFu));
        image.UnbindRenderTarget();
    };
    const auto finalTargetCentre = [&]()
    {
        image.BindRenderTarget(0);
        const VantorraTest::Pixel pixel = mScope.Context().ReadPixel(width / 2, height / 2);
        image.UnbindRenderTarget();
        return pixel;
    };

    const std::vector<std::uint8_t> composed = frame();
    markFinalTarget();
    scene.read = false;
    const std::vector<std::uint8_t> direct = frame();
    ASSERT_EQ(composed.size(), direct.size());
    std::set<std::uint32_t> colours;
    for (size_t index = 0; index < composed.size(); index += 4)
    {
        colours.insert(static_cast<std::uint32_t>(direct[index]) << 16 | direct[index + 1] << 8 |
                       direct[index + 2]);
    }
    EXPECT_LE(LargestColourDifference(composed, direct), 1) << "the same picture, but for rounding";
    EXPECT_GT(colours.size(), 20u) << "a picture with sky and a lit square";
    const VantorraTest::Pixel centre = mScope.Context().ReadPixel(width / 2, height / 2);
    EXPECT_LT(centre.red, 200) << "the half transparent square is darkened by its alpha";
    EXPECT_GT(centre.red, centre.blue + 30) << "and stays orange";
    const VantorraTest::Pixel marked = finalTargetCentre();
    EXPECT_EQ(255, marked.red);
    EXPECT_EQ(0, marked.green) << "the final target was left alone";

    scene.SetFinalTargetKept(true);
    frame();
    EXPECT_NE(0, finalTargetCentre().green) << "kept current on request";
    scene.SetFinalTargetKept(false);
    markFinalTarget();
    scene.read = true;
    EXPECT_TRUE(composed == frame());
    EXPECT_NE(0, finalTargetCentre().green) << "read, so resolved into";

    // A window of another size than the image (super-sampling) is always composed from the final target.
    scene.SetSuperSampling(2);
    scene.OnUpdate(0.016f);
    scene.read = false;
    Moravel::Graphics::RenderTarget& larger = *scene.GetPerspectiveSceneTarget();
    larger.BindRenderTarget(0);
    larger.ClearRenderTarget(Moravel::Graphics::Color(0xFFFF00FFu));
    larger.UnbindRenderTarget();
    frame();
    larger.BindRenderTarget(0);
    EXPECT_NE(0, mScope.Context().ReadPixel(width, height).green);
    larger.UnbindRenderTarget();
}

// Reads the final target from its perspective pass on, as a pause overlay that opens during the frame would.
class LateReadingScene : public ResolvingScene
{
public:
    void OnRenderPerspective() override
    {
        RenderSceneGraphics();
        read = readFromThePerspectivePass;
    }
    bool readFromThePerspectivePass = false;
};

// Whole frames, the window red before each. A frame that resolves onto the window leaves the window's colour
// uncleared, and its picture is the one a composed frame leaves over the cleared window. A frame that started
// so but then reads its final target clears the window before it composes.
TEST_F(GameSceneTest, AFrameResolvedOntoTheWindowLeavesItsColourUnclearedAndAnotherClearsIt)
{
    const int width = mScope.Context().Width();
    const int height = mScope.Context().Height();
    mvImplementation::SetScreenSize(static_cast<Moravel::Graphics::PixelSpace>(width),
                                    static_cast<Moravel::Graphics::PixelSpace>(height));
    LateReadingScene scene;
    scene.DisableAmbientOcclusion();
    scene.OnOpen();
    OrangeSquare square(0x80);
    scene.OnUpdate(0.016f);
    const auto frame = [&](bool readAtTheStart, bool readLater)
    {
        scene.read = readAtTheStart;
        scene.readFromThePerspectivePass = readLater;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const bool covers = scene.CoversWindow();
        scene.PerformFrame(0.016f);
        return std::make_pair(covers, mScope.Context().ReadPixels());
    };
    const auto composed = frame(true, true);
    EXPECT_FALSE(composed.first);
    const VantorraTest::Pixel centre = mScope.Context().ReadPixel(width / 2, height / 2);
    EXPECT_LT(centre.red, 200) << "the window was cleared under the half transparent square";
    const auto direct = frame(false, false);
    EXPECT_TRUE(direct.first);
    EXPECT_LE(LargestColourDifference(composed.second, direct.second), 1);
    const auto late = frame(false, true);
    EXPECT_TRUE(late.first);
    EXPECT_LE(LargestColourDifference(composed.second, late.second), 1);

    // The question leaves no mark: asked outside a frame, it does not make the next drawing that composes
    // clear the window, whose red then shows through the half transparent square.
    scene.read = false;
    scene.readFromThePerspectivePass = true;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int asked = 0; asked < 3; ++asked)
    {
        EXPECT_TRUE(scene.CoversWindow());
    }
    mvImplementation::Renderer::Begin2D();
    scene.OnRender();
    mvImplementation::Renderer::End2D();
    EXPECT_GT(mScope.Context().ReadPixel(width / 2, height / 2).red, 200)
        << "composed over the window as it was, not over a clear one";
    scene.OnClose();
}

TEST_F(GameSceneTest, WorldToScreenAndTheFrameCounter)
{
    Scene().OnOpen();
    // The camera looks at the origin from (10, 10, 10).
    const Vector3 centre = Scene().WorldToScreen(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(160.0f, centre.x, 1e-3f);
    EXPECT_NEAR(100.0f, centre.y, 1e-3f);
    const Vector3 above = Scene().WorldToScreen(Vector3(0.0f, 1.0f, 0.0f), 320.0f, 200.0f);
    EXPECT_LT(above.y, 100.0f);
    // Behind the camera: the mirror image, no clipping.
    const Vector3 behind = Scene().WorldToScreen(Vector3(20.0f, 21.0f, 20.0f));
    EXPECT_GT(behind.y, 100.0f);

    // Updates are counted: none before the first full second, 60 a second from the second second on.
    for (int frame = 0; frame < 200; ++frame)
    {
        Scene().OnUpdate(1.0f / 60.0f);
        if (frame == 58)
        {
            EXPECT_EQ(0u, Scene().GetFramesPerSecond());
        }
    }
    EXPECT_EQ(60u, Scene().GetFramesPerSecond());
    Scene().OnClose();
}

} // namespace
