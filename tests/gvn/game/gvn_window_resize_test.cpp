// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include "gvn/game/gvn_game_application.h"
#include "gvn/game/gvn_game_scene.h"
#include "gvn/graphics/gvn_graphic.h"
#include "gvn/graphics/gvn_material.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/application/mv_application_handler_interface.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/log_capture.h"
#include "support/x11_test_display.h"

#include <GL/glx.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// A window that the window system gives another size than the game asked for (a window manager making room
// for its decorations, a player dragging an edge) is drawn whole at the size it really has: the 3D scene's
// targets, the interface designed on a 1920 x 1080 screen and the window-pixel HUD all follow it, and the
// picture is the one a window opened at that size from the start shows.

namespace
{

using VantorraTest::ScriptStep;
using VantorraTest::WindowScript;
using VantorraTest::X11TestDisplay;

const int kOpenedWidth = 320;
const int kOpenedHeight = 180;
// Frames drawn at a size before its picture is taken: the first ones build the targets and the bloom chain.
const int kSettleFrames = 4;
// The HUD's box: 24 x 12 window pixels, 20 from the right edge and 20 from the top, as the race's timer.
const int kHudWidth = 24;
const int kHudHeight = 12;
const int kHudMargin = 20;

// The sky and a lit orange square in 3D, bands at fixed places of the interface design, and a box drawn in
// window pixels at the right edge over everything, as the race draws its HUD.
class ResizedScene : public Galvanor::Game::GameScene
{
public:
    ResizedScene() : GameScene(Moravel::Graphics::ScreenAspectRatio() * 0.9f, true, 0.5f, 500.0f)
    {
        Galvanor::Graphics::Material orange{Moravel::Graphics::Color(0xFFFF8020u), Moravel::Graphics::TextureHandle()};
        mSquare.SetMesh(Galvanor::Graphics::GetUnitQuadMesh());
        mSquare.SetMaterial(Galvanor::Graphics::AddOrReplaceMaterial("resize test orange", orange));
        mSquare.SetTransform(Moravel::Math::CreateScaleMatrix(4.0f, 4.0f, 4.0f));
    }
    // The game's scenes keep the view's shape with the window's: a vertical angle of 0.9 whatever the width.
    void OnUpdate(float deltaTime) override
    {
        GetCamera().SetFieldOfView(Moravel::Graphics::ScreenAspectRatio() * 0.9f);
        GameScene::OnUpdate(deltaTime);
    }
    void OnRenderPerspective() override { RenderSceneGraphics(); }
    void OnRenderInterface() override
    {
        Band(0, 0, 60, 1080, 0xFF0000FF);      // red at the design's left edge
        Band(1860, 0, 1920, 1080, 0xFFFF0000); // blue at its right edge
        Band(0, 1040, 1920, 1080, 0xFFFFFF00); // cyan along its bottom
    }
    void OnRenderFinal() override
    {
        GameScene::OnRenderFinal();
        const float right = static_cast<float>(Moravel::Graphics::ScreenWidth() - kHudMargin);
        Band(right - kHudWidth, kHudMargin, right, kHudMargin + kHudHeight, 0xFF00FF00);
    }

private:
    static void Band(float left, float top, float right, float bottom, Moravel::Core::uint32 colour)
    {
        Moravel::Graphics::theTextureManager.BindTexture(Moravel::Graphics::kBlankTexture);
        mvImplementation::Renderer::RenderQuad(Moravel::Math::Vector2{left, top}, Moravel::Math::Vector2{right, bottom},
                                               colour, 0, 0, 1, 1);
    }

    Galvanor::Graphics::Graphic mSquare;
};

// Runs the script from the frame loop (before each frame's scene) and counts the frames.
class ScriptHandler : public Moravel::Application::ApplicationHandlerInterface
{
public:
    void OnRealtimeUpdate() override
    {
        ++frames;
        if (script != nullptr && !script->Advance())
        {
            script = nullptr;
            Galvanor::Game::GameApplication::MarkForClose();
        }
    }
    WindowScript* script = nullptr;
    int frames = 0;
};

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    const std::uint8_t* At(int x, int y) const { return &rgb[static_cast<size_t>((y * width + x) * 3)]; }
};

// What the X server shows of the window, as a player sees it.
Picture ReadWindow(Display* display, Window window)
{
    XWindowAttributes attributes = {};
    XGetWindowAttributes(display, window, &attributes);
    Picture picture;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
    {
        return picture;
    }
    picture.width = attributes.width;
    picture.height = attributes.height;
    for (int y = 0; y < picture.height; ++y)
    {
        for (int x = 0; x < picture.width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            picture.rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
            picture.rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
            picture.rgb.push_back(static_cast<std::uint8_t>(pixel));
        }
    }
    XDestroyImage(image);
    return picture;
}

void SavePicture(const Picture& picture, const std::string& path)
{
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    file.write(reinterpret_cast<const char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
}

Picture LoadPicture(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    Picture picture;
    std::string magic;
    int maximum = 0;
    if (!(file >> magic >> picture.width >> picture.height >> maximum) || magic != "P6")
    {
        return Picture();
    }
    file.get();
    picture.rgb.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return picture;
}

// How the window system changes the window's size: the test plays the window manager.
using Resize = std::function<void(Display*, Window, int width, int height)>;

void ResizeWindow(Display* display, Window window, int width, int height)
{
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

// A window manager places and sizes a window in one request (the frame's border and title bar move it too).
void ConfigureWindow(Display* display, Window window, int width, int height)
{
    XWindowChanges changes = {};
    changes.x = 7;
    changes.y = 29;
    changes.width = width;
    changes.height = height;
    XConfigureWindow(display, window, CWX | CWY | CWWidth | CWHeight, &changes);
}

// In a process and X server of its own: the scene in a window opened at opened, resized by resize (when given)
// to width x height, drawn until it settles at that size; its picture is saved at path.
void DrawScene(int openedWidth, int openedHeight, const Resize& resize, int width, int height, const std::string& path)
{
    VantorraTest::RunInOwnProcess(
        [&]
        {
            Moravel::Application::WindowProperties properties;
            properties.width = static_cast<Moravel::Graphics::PixelSpace>(openedWidth);
            properties.height = static_cast<Moravel::Graphics::PixelSpace>(openedHeight);
            properties.positionX = 0;
            properties.positionY = 0;
            ScriptHandler handler;
            Galvanor::Game::GameApplication application(properties, true, &handler);
            Galvanor::Graphics::LoadInternalShaders();
            X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());
            const Window window = glXGetCurrentDrawable();
            ASSERT_NE(0u, window);

            ResizedScene scene;
            scene.DisableAmbientOcclusion();
            // Settled once the X server gives the window the size and a few frames were drawn since: the
            // game's own idea of its size is what the test checks, so the wait must not rely on it.
            int settledFrom = 0;
            const auto settled = [&]
            {
                XWindowAttributes attributes = {};
                XGetWindowAttributes(user.Get(), window, &attributes);
                if (attributes.width != width || attributes.height != height)
                {
                    settledFrom = handler.frames;
                }
                return handler.frames - settledFrom > kSettleFrames;
            };
            std::vector<ScriptStep> steps;
            if (resize)
            {
                steps.push_back({"drawn at the opened size", [] {}, [&] { return handler.frames > kSettleFrames; }});
                steps.push_back({"resized",
                                 [&]
                                 {
                                     resize(user.Get(), window, width, height);
                                     user.Sync();
                                     settledFrom = handler.frames;
                                 },
                                 settled});
            }
            else
            {
                steps.push_back({"opened", [] {}, settled});
            }
            steps.push_back({"picture", [&] { SavePicture(ReadWindow(user.Get(), window), path); }, [] { return true; }});
            WindowScript script(std::move(steps));
            handler.script = &script;
            Moravel::Game::GameScene::ChangeToScene(scene);
            application.Run();
            EXPECT_FALSE(script.TimedOut());
        });
}

bool IsBlack(const std::uint8_t* pixel)
{
    return pixel[0] < 8 && pixel[1] < 8 && pixel[2] < 8;
}

bool IsColour(const std::uint8_t* pixel, int red, int green, int blue)
{
    return std::abs(pixel[0] - red) < 8 && std::abs(pixel[1] - green) < 8 && std::abs(pixel[2] - blue) < 8;
}

// The largest channel difference between two pictures of one size, and how many pixels differ by more than
// rounding.
void Compare(const Picture& resized, const Picture& fromStart, int& largest, int& differing)
{
    largest = 0;
    differing = 0;
    for (size_t index = 0; index + 2 < resized.rgb.size() && index + 2 < fromStart.rgb.size(); index += 3)
    {
        int pixelLargest = 0;
        for (size_t channel = 0; channel < 3; ++channel)
        {
            pixelLargest = std::max(pixelLargest, std::abs(resized.rgb[index + channel] - fromStart.rgb[index + channel]));
        }
        largest = std::max(largest, pixelLargest);
        differing += pixelLargest > 2 ? 1 : 0;
    }
}

TEST(WindowResizedFromOutside, TheWholePictureIsDrawnAtTheNewSizeAsIfOpenedAtIt)
{
    VantorraTest::ScratchFolder folder;
    const struct
    {
        const char* name;
        Resize resize;
        int width;
        int height;
    } cases[] = {
        // Wider than 16:9, as a window manager's title bar leaves a full-screen-sized window: the interface's
        // side margins show the 3D picture.
        {"XResizeWindow to 400 x 200", &ResizeWindow, 400, 200},
        // Narrower (4:3) and moved with it: the interface's sides are cut, the HUD keeps its place at the edge.
        {"XConfigureWindow to 288 x 216", &ConfigureWindow, 288, 216},
        // Smaller at 16:9.
        {"XResizeWindow to 256 x 144", &ResizeWindow, 256, 144},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::string resizedPath = folder.File("resized.ppm");
        const std::string fromStartPath = folder.File("from-start.ppm");
        // A run that fails leaves no picture; the one of the case before must not stand in for it.
        std::remove(resizedPath.c_str());
        std::remove(fromStartPath.c_str());
        DrawScene(kOpenedWidth, kOpenedHeight, test.resize, test.width, test.height, resizedPath);
        DrawScene(test.width, test.height, Resize(), test.width, test.height, fromStartPath);
        const Picture resized = LoadPicture(resizedPath);
        const Picture fromStart = LoadPicture(fromStartPath);
        ASSERT_EQ(test.width, resized.width);
        ASSERT_EQ(test.height, resized.height);
        ASSERT_EQ(resized.rgb.size(), fromStart.rgb.size());

        // No strip of the window is left undrawn: its edges show the picture.
        int black[4] = {0, 0, 0, 0};
        for (int y = 0; y < test.height; ++y)
        {
            black[0] += IsBlack(resized.At(0, y)) ? 1 : 0;
            black[1] += IsBlack(resized.At(test.width - 1, y)) ? 1 : 0;
        }
        for (int x = 0; x < test.width; ++x)
        {
            black[2] += IsBlack(resized.At(x, 0)) ? 1 : 0;
            black[3] += IsBlack(resized.At(x, test.height - 1)) ? 1 : 0;
        }
        EXPECT_EQ(0, black[0]) << "black pixels along the left edge";
        EXPECT_EQ(0, black[1]) << "black pixels along the right edge";
        EXPECT_EQ(0, black[2]) << "black pixels along the top edge";
        EXPECT_EQ(0, black[3]) << "black pixels along the bottom edge";
        // The HUD stands inside the window, 20 pixels from its top right corner.
        const int hudRight = test.width - kHudMargin;
        EXPECT_TRUE(IsColour(resized.At(hudRight - 1, kHudMargin), 0, 255, 0));
        EXPECT_TRUE(IsColour(resized.At(hudRight - kHudWidth, kHudMargin + kHudHeight - 1), 0, 255, 0));
        EXPECT_FALSE(IsColour(resized.At(hudRight + 1, kHudMargin), 0, 255, 0));
        // The interface's bottom band lies along the window's bottom, scaled to its height.
        EXPECT_TRUE(IsColour(resized.At(test.width / 2, test.height - 1), 0, 255, 255));

        int largest = 0;
        int differing = 0;
        Compare(resized, fromStart, largest, differing);
        EXPECT_LE(largest, 2) << differing << " pixels differ from the picture of a window opened at that size";
    }
}

} // namespace
