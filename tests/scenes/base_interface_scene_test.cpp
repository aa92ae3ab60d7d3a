#include "moravel/express/interface/mvx_interface_screen.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_render_target.h"
#include "scenes/base_interface_scene.h"
#include "support/graphics_context_scope.h"

#include "moravel/application/mv_input.h"
#include "moravel/application/mv_screen_size.h"

#include <GL/glew.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

using Vantorra::InterfaceAlignment;

namespace
{

namespace Input = Moravel::Application::Input;

// An interface scene with a red 400 x 400 square whose top-left corner is at the given interface point.
class SquareScene : public Vantorra::BaseInterfaceScene
{
public:
    SquareScene(InterfaceAlignment alignment, float x)
        : BaseInterfaceScene(1920, 1080, alignment),
          mSquare(Moravel::Graphics::Color(0xFFFF0000u), Moravel::Math::Vector2{x, 0.0f}, 400.0f, 400.0f)
    {
        mSquare.SetOrigin(Moravel::Graphics::TopLeft, Moravel::Math::Vector2{0.0f, 0.0f});
        AddGraphic(mSquare);
    }
    ~SquareScene() override { RemoveGraphic(&mSquare); }

    void SetInterfaceColor(const Moravel::Graphics::Color& color) { mInterfaceColor = color; }

private:
    Moravel::Graphics::BoxShape mSquare;
};

class BaseInterfaceSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mGraphics.Context().IsValid()) << mGraphics.Context().Error();
        Input::ClearInputState();
    }
    void TearDown() override
    {
        Input::ClearInputState();
        mvImplementation::SetScreenSize(1280, 720);
    }

    // The window is the test context; the frame draws the interface into its target, then onto the window.
    void DrawFrame(SquareScene& scene)
    {
        const int width = mGraphics.Context().Width();
        const int height = mGraphics.Context().Height();
        mvImplementation::SetScreenSize(static_cast<Moravel::Graphics::PixelSpace>(width),
                                        static_cast<Moravel::Graphics::PixelSpace>(height));
        scene.OnUpdate(0.016f);
        mGraphics.ClearScreen();
        mvImplementation::Renderer::Begin2D();
        scene.OnRender();
        mvImplementation::Renderer::End2D();
    }

    bool IsRed(int x, int y)
    {
        const VantorraTest::Pixel pixel = mGraphics.Context().ReadPixel(x, y);
        return pixel.red > 200 && pixel.green < 40 && pixel.blue < 40;
    }

    VantorraTest::GraphicsContextScope mGraphics;
};

TEST_F(BaseInterfaceSceneTest, TheInterfaceFillsTheWindowHeightAtItsAlignment)
{
    // A square window shows 1080 of the 1920 interface pixels: centred from x 420, right-aligned from x 840.
    const float scale = static_cast<float>(mGraphics.Context().Height()) / 1080.0f;
    const int squareEnd = static_cast<int>(400.0f * scale);
    for (const auto& entry : {std::make_pair(Vantorra::kAlignCenter, 420.0f), std::make_pair(Vantorra::kAlignRight, 840.0f)})
    {
        SquareScene scene(entry.first, entry.second);
        DrawFrame(scene);
        EXPECT_TRUE(IsRed(3, 3)) << entry.first;
        EXPECT_TRUE(IsRed(squareEnd - 3, squareEnd - 3)) << entry.first;
        EXPECT_FALSE(IsRed(squareEnd + 3, 3)) << entry.first;
        EXPECT_FALSE(IsRed(3, squareEnd + 3)) << entry.first;
    }

    // Where the scene draws nothing the interface is transparent; its colour tints and fades what it draws.
    SquareScene scene(Vantorra::kAlignCenter, 420.0f);
    scene.SetInterfaceColor(Moravel::Graphics::Color(0.0f, 1.0f, 1.0f, 1.0f));
    DrawFrame(scene);
    EXPECT_FALSE(IsRed(3, 3));
    const VantorraTest::Pixel empty = mGraphics.Context().ReadPixel(squareEnd + 20, squareEnd + 20);
    EXPECT_EQ(0, empty.red + empty.green + empty.blue);
}

// Interface scenes of one size draw into one target, which lives as long as one of them does; each frame
// draws the interface afresh before showing it, so each scene still shows its own picture.
TEST_F(BaseInterfaceSceneTest, ScenesOfOneSizeShareTheirTargetAndStillShowTheirOwnPicture)
{
    const float scale = static_cast<float>(mGraphics.Context().Height()) / 1080.0f;
    const int square = static_cast<int>(400.0f * scale);
    SquareScene left(Vantorra::kAlignCenter, 420.0f);
    {
        SquareScene right(Vantorra::kAlignCenter, 1100.0f);
        ASSERT_EQ(&left.GetInterfaceTarget(), &right.GetInterfaceTarget());
        for (int round = 0; round < 2; ++round)
        {
            DrawFrame(left);
            EXPECT_TRUE(IsRed(3, 3)) << round;
            EXPECT_FALSE(IsRed(square + 3 + static_cast<int>(280.0f * scale), 3)) << round;
            DrawFrame(right);
            EXPECT_FALSE(IsRed(3, 3)) << round;
            EXPECT_TRUE(IsRed(static_cast<int>(700.0f * scale) + 3, 3)) << round;
        }
    }
    // The target stays for the scene that still holds it.
    DrawFrame(left);
    EXPECT_TRUE(IsRed(3, 3));
    EXPECT_EQ(1920, left.GetInterfaceTarget().GetWidth());
}

TEST_F(BaseInterfaceSceneTest, TheOffsetFollowsTheWindowShapeAndTheAlignment)
{
    struct Case
    {
        Moravel::Graphics::PixelSpace width;
        Moravel::Graphics::PixelSpace height;
        int center;
        int right;
    };
    const Case cases[] = {
        {1920, 1080, 0, 0},    {1280, 720, 0, 0},        {1024, 768, 240, 480},    {1280, 1024, 285, 570},
        {1920, 1200, 96, 192}, {2560, 1080, -320, -640}, {3440, 1440, -330, -660}, {1366, 768, 0, 0},
    };
    SquareScene center(Vantorra::kAlignCenter, 0.0f);
    SquareScene right(Vantorra::kAlignRight, 0.0f);
    for (const Case& c : cases)
    {
        mvImplementation::SetScreenSize(c.width, c.height);
        EXPECT_EQ(c.center, center.GetInterfaceOffset().x) << c.width << "x" << c.height;
        EXPECT_EQ(c.right, right.GetInterfaceOffset().x) << c.width << "x" << c.height;
        EXPECT_EQ(0, right.GetInterfaceOffset().y);
    }
}

TEST_F(BaseInterfaceSceneTest, TheMouseIsReadInInterfacePixels)
{
    SquareScene center(Vantorra::kAlignCenter, 0.0f);
    SquareScene right(Vantorra::kAlignRight, 0.0f);

    mvImplementation::SetScreenSize(1024, 768);
    Input::OnMouseMove(0, 0);
    EXPECT_FLOAT_EQ(240.0f, center.GetMousePosition().x);
    EXPECT_FLOAT_EQ(0.0f, center.GetMousePosition().y);
    Input::OnMouseMove(100, 200);
    EXPECT_FLOAT_EQ(480.0f + 140.625f, right.GetMousePosition().x);
    EXPECT_FLOAT_EQ(281.25f, right.GetMousePosition().y);

    mvImplementation::SetScreenSize(1280, 720);
    EXPECT_FLOAT_EQ(150.0f, center.GetMousePosition().x);
    EXPECT_FLOAT_EQ(300.0f, center.GetMousePosition().y);
    EXPECT_FLOAT_EQ(1.5f, center.ScreenToInterface(Moravel::Math::Vector2{1.0f, 2.0f}).x);
    EXPECT_FLOAT_EQ(4.0f / 1.5f, center.InterfaceToScreen(Moravel::Math::Vector2{1.0f, 4.0f}).y);

    mvImplementation::SetScreenSize(2560, 1080);
    Input::OnMouseMove(320, 0);
    EXPECT_FLOAT_EQ(0.0f, center.GetMousePosition().x);
}

TEST_F(BaseInterfaceSceneTest, WidgetsGetThePointerInInterfacePixelsAlsoLeftOfAWideWindow)
{
    SquareScene center(Vantorra::kAlignCenter, 0.0f);
    MoravelExpress::Interface::Unstable::InterfaceInput input;
    MoravelExpress::Interface::Unstable::Screen root;

    mvImplementation::SetScreenSize(2560, 1080);
    Input::OnMouseMove(420, 50);
    center.UpdateInterface(input, root);
    EXPECT_EQ(100, input.GetPointerPosition().x) << "the interface starts 320 px into the window";
    EXPECT_EQ(50, input.GetPointerPosition().y);
    EXPECT_FLOAT_EQ(1.0f, input.pointerScale);

    mvImplementation::SetScreenSize(1024, 768);
    Input::OnMouseMove(64, 64);
    center.UpdateInterface(input, root);
    EXPECT_EQ(330, input.GetPointerPosition().x);
    EXPECT_EQ(90, input.GetPointerPosition().y);
}

} // namespace

// A scene whose backdrop dims the whole design screen (a translucent black box over all of it).
class DimmedScene : public Vantorra::BaseInterfaceScene
{
public:
    explicit DimmedScene(bool covering)
        : BaseInterfaceScene(1920, 1080, Vantorra::kAlignCenter),
          mBackdrop(Moravel::Graphics::Color(0x80000000u), Moravel::Math::Vector2{0.0f, 0.0f}, 1920.0f,
                    1080.0f)
    {
        mBackdrop.SetOrigin(Moravel::Graphics::TopLeft, Moravel::Math::Vector2{0.0f, 0.0f});
        AddGraphic(mBackdrop);
        SetWindowBackdrop(covering ? &mBackdrop : nullptr);
    }
    ~DimmedScene() override { RemoveGraphic(&mBackdrop); }

    Moravel::Graphics::BoxShape mBackdrop;
};

// In a window wider than the design the backdrop's dimming reaches both sides of the window exactly as it
// dims the world inside the design, while it is visible; a scene without a window backdrop leaves the sides
// as they were.
TEST(BaseInterfaceSceneWideWindow, TheBackdropDimsTheWholeWindow)
{
    VantorraTest::GraphicsContextScope graphics;
    // A 21:9 window, stood in for by a target of its size: the design fills 384 of its 512 pixels, 64 at each
    // side lie beside it.
    const int width = 512;
    const int height = 216;
    Moravel::Graphics::RenderTarget window(width, height, Moravel::Graphics::ColorARGB8,
                                           Moravel::Graphics::Unknown);
    mvImplementation::SetScreenSize(width, height);
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    auto draw = [&](DimmedScene& scene)
    {
        scene.OnUpdate(0.016f);
        window.BindRenderTarget(0);
        mvImplementation::Renderer::Begin2D();
        // The world behind the menu: white.
        Moravel::Graphics::BoxShape world(Moravel::Graphics::Color(0xFFFFFFFFu),
                                          Moravel::Math::Vector2{0.0f, 0.0f}, static_cast<float>(width),
                                          static_cast<float>(height));
        world.SetOrigin(Moravel::Graphics::TopLeft, Moravel::Math::Vector2{0.0f, 0.0f});
        world.Render();
        scene.OnRender();
        mvImplementation::Renderer::End2D();
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        window.UnbindRenderTarget();
    };
    // The red channel in the middle row.
    auto grey = [&](int x)
    { return static_cast<int>(pixels[(static_cast<size_t>(height / 2) * width + x) * 4]); };

    DimmedScene covering(true);
    draw(covering);
    const int inside = grey(256);
    ASSERT_LT(inside, 200) << "the backdrop dims the design";
    for (int x : {0, 30, 63, 448, 480, 511})
    {
        EXPECT_NEAR(inside, grey(x), 2) << "column " << x;
    }
    // Hidden, it dims nothing anywhere.
    covering.mBackdrop.SetVisible(false);
    draw(covering);
    EXPECT_GT(grey(256), 250);
    EXPECT_GT(grey(10), 250);

    DimmedScene plain(false);
    draw(plain);
    EXPECT_LT(grey(256), 200);
    EXPECT_GT(grey(10), 250) << "no backdrop was given for the window";
    mvImplementation::SetScreenSize(1280, 720);
}
