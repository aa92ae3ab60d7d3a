// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include "entities_2d/settings_screen_entity.h"
#include "game/menu_navigation.h"
#include "game/track_manager.h"
#include "game/user_settings.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "scenes/game_startup.h"
#include "scenes/gameplay_interface_scene.h"
#include "scenes/gameplay_scene.h"
#include "scenes/level_information_scene.h"
#include "scenes/scene_manager.h"
#include "scenes/settings_scene.h"
#include "scenes/startup_loader.h"
#include "scenes/title_scene.h"
#include "scenes/world_island_scene.h"
#include "support/log_capture.h"
#include "support/sprite_drawing.h"
#include "support/x11_test_display.h"
#include "user_interface/title_sides.h"

#include <GL/glew.h>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Vantorra::SceneIdentifier;

struct WindowShape
{
    const char* name;
    int width;
    int height;
};

// From 4:3 to 32:9, with a window a fraction of a pixel wider than 16:9 (as 1366 x 768 is).
const WindowShape kShapes[] = {{"4:3", 640, 480},
                               {"16:9", 640, 360},
                               {"1366 x 768", 1366, 768},
                               {"21:9", 840, 360},
                               {"32:9", 1280, 360}};

// A point of the menu that must show in every window where the design places it, and what it shows there.
struct MenuPoint
{
    const char* what;
    float designX;
    float designY;
    // Which channel is the strongest by a clear margin: 0 red (the title's orange buttons), 2 blue (its
    // focused button), -1 dark (a panel: every channel low).
    int strongest;
};

struct MenuScene
{
    SceneIdentifier identifier;
    Vantorra::InterfaceAlignment alignment;
    std::vector<MenuPoint> points;
};

const MenuScene kMenus[] = {
    {Vantorra::kTitleScene,
     Vantorra::kAlignRight,
     {{"the focused Race button", 1440.0f, 670.0f, 2}, {"the Setup button", 1440.0f, 770.0f, 0}}},
    {Vantorra::kPlayerNameScene, Vantorra::kAlignRight, {{"the name prompt's panel", 1300.0f, 900.0f, -1}}},
    {Vantorra::kSettingsScene, Vantorra::kAlignCenter, {{"the settings panel", 960.0f, 700.0f, -1}}},
};

// The frame the window shows, rows from the top, RGB.
struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    const unsigned char* At(int x, int y) const
    {
        return &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    }
};

Frame ReadWindow();

// The scene opened as a scene change opens it and run frame by frame as the loop runs it, until its fade-in
// is over; the last frame read back from the window before it would be shown.
Frame ShowScene(SceneIdentifier identifier)
{
    Vantorra::SceneManager::ChangeToScene(identifier);
    // Each frame takes five steps of 10 ms: the 500 ms fade is over after ten.
    for (int frame = 0; frame < 14; ++frame)
    {
        Moravel::Game::GameScene::RunFrame(0.1f);
    }
    return ReadWindow();
}

Frame ReadWindow()
{
    Frame shown;
    shown.width = Moravel::Graphics::ScreenWidth();
    shown.height = Moravel::Graphics::ScreenHeight();
    shown.rgba.resize(static_cast<size_t>(shown.width) * shown.height * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, shown.width, shown.height, GL_RGBA, GL_UNSIGNED_BYTE, shown.rgba.data());
    return shown;
}

void RunFrames(int count)
{
    for (int frame = 0; frame < count; ++frame)
    {
        Moravel::Game::GameScene::RunFrame(0.1f);
    }
}

// The columns in which no pixel is brighter than a dark grey.
std::vector<int> BlackColumns(const Frame& frame)
{
    std::vector<int> black;
    for (int x = 0; x < frame.width; ++x)
    {
        bool lit = false;
        for (int y = 0; y < frame.height && !lit; ++y)
        {
            const unsigned char* pixel = frame.At(x, y);
            lit = std::max({pixel[0], pixel[1], pixel[2]}) > 48;
        }
        if (!lit)
        {
            black.push_back(x);
        }
    }
    return black;
}

void ExpectMenuPoint(const Frame& frame, const MenuScene& menu, const MenuPoint& point, const char* shape)
{
    const Vantorra::DesignPlacement placement = Vantorra::PlaceDesign(
        static_cast<float>(frame.width), static_cast<float>(frame.height), menu.alignment);
    const int x = static_cast<int>(placement.left + point.designX * placement.scale);
    const int y = static_cast<int>(point.designY * placement.scale);
    ASSERT_TRUE(x >= 0 && x < frame.width && y >= 0 && y < frame.height) << point.what << " in " << shape;
    const unsigned char* pixel = frame.At(x, y);
    const int red = pixel[0];
    const int green = pixel[1];
    const int blue = pixel[2];
    if (point.strongest < 0)
    {
        EXPECT_LT(std::max({red, green, blue}), 70)
            << point.what << " in " << shape << " at " << x << "," << y;
        return;
    }
    const int strongest = pixel[point.strongest];
    for (int channel = 0; channel < 3; ++channel)
    {
        if (channel != point.strongest)
        {
            EXPECT_GT(strongest, pixel[channel] + 40) << point.what << " in " << shape << " at " << x << ","
                                                      << y << ": " << red << " " << green << " " << blue;
        }
    }
}

// The title, the name prompt and the settings fill every window from 4:3 to 32:9 without a black column, and
// their menus stand where the design places them: at the right edge for the title and the name prompt, in
// the middle for the settings. The landscape beside the title picture is loaded only once a window needs it
// (not for a window a fraction of a pixel wider than 16:9).
// The game in a new user folder, its menus set up and its content loaded, in a window of the first shape;
// body gets the application and the window's properties to change the shape. Run in a process started
// afresh, as the content is loaded at a player's start.
void WithLoadedGame(const WindowShape& first, bool withoutShadows,
                    const std::function<void(Galvanor::Game::GameApplication&,
                                             Moravel::Application::WindowProperties&)>& body)
{
    VantorraTest::ScratchFolder user;
    setenv("XDG_CONFIG_HOME", user.File("config").c_str(), 1);
    Vantorra::ResetUserSettingsToDefaults();
    if (withoutShadows)
    {
        Vantorra::GetUserSettings().show_shadows = false;
    }
    Vantorra::TrackManager::CreateTracks();
    Moravel::Application::WindowProperties properties;
    properties.width = static_cast<Moravel::Graphics::PixelSpace>(first.width);
    properties.height = static_cast<Moravel::Graphics::PixelSpace>(first.height);
    properties.positionX = 0;
    properties.positionY = 0;
    {
        VantorraTest::StandardOutputCapture quiet;
        Galvanor::Game::GameApplication application(properties, true, nullptr);
        Vantorra::SetupMenuNavigationActions(Vantorra::GetInterfaceInput());
        Vantorra::SceneManager::Create();
        Vantorra::StartupLoader loader;
        loader.FinishContent();
        body(application, properties);
        loader.Stop();
        Vantorra::SceneManager::Destroy();
        quiet.Finish();
    }
    Vantorra::TrackManager::DestroyTracks();
}

TEST(WindowShapes, TheMenusFillEveryWindowFromFourThirdsToThirtyTwoNinthsWithoutABlackColumn)
{
    VantorraTest::RunInOwnFreshProcess(
        []
        {
            WithLoadedGame(
                kShapes[0], false,
                [](Galvanor::Game::GameApplication& application,
                   Moravel::Application::WindowProperties& properties)
                {
                    std::vector<Moravel::Core::uint64> memory;
                    for (const WindowShape& shape : kShapes)
                    {
                        properties.width = static_cast<Moravel::Graphics::PixelSpace>(shape.width);
                        properties.height = static_cast<Moravel::Graphics::PixelSpace>(shape.height);
                        application.SetWindowProperties(properties);
                        ASSERT_EQ(shape.width, Moravel::Graphics::ScreenWidth()) << shape.name;
                        for (const MenuScene& menu : kMenus)
                        {
                            const Frame frame = ShowScene(menu.identifier);
                            EXPECT_EQ(std::vector<int>(), BlackColumns(frame))
                                << "scene " << menu.identifier << " in " << shape.name;
                            for (const MenuPoint& point : menu.points)
                            {
                                ExpectMenuPoint(frame, menu, point, shape.name);
                            }
                        }
                        memory.push_back(Moravel::Graphics::theTextureManager.ComputeMemoryUsage());
                    }
                    // The shapes in order: 4:3, 16:9 and 1366 x 768 need no sides, 21:9 loads them, 32:9 uses
                    // them.
                    const Moravel::Core::uint64 sides = 2880u * 1080u * 4u;
                    ASSERT_EQ(5u, memory.size());
                    EXPECT_EQ(memory[1], memory[2]) << "the sides were loaded for 1366 x 768";
                    EXPECT_GE(memory[3], memory[2] + sides) << "the sides were not loaded for 21:9";
                    EXPECT_EQ(memory[3], memory[4]);
                });
        });
}

// The mean brightness of a column of the frame, all three channels.
float ColumnBrightness(const Frame& frame, int x)
{
    float sum = 0.0f;
    for (int y = 0; y < frame.height; ++y)
    {
        const unsigned char* pixel = frame.At(x, y);
        sum += static_cast<float>(pixel[0] + pixel[1] + pixel[2]);
    }
    return sum / static_cast<float>(frame.height);
}

// A menu's backdrop dims the world behind it from one edge of the window to the other: the columns just
// beside the design screen are no brighter than those just inside it (the island and the race go on
// smoothly across that edge, so an undimmed strip shows as a step up in brightness).
void ExpectDimmedToTheWindowEdges(const Frame& frame, const std::string& what)
{
    const Vantorra::DesignPlacement placement = Vantorra::PlaceDesign(
        static_cast<float>(frame.width), static_cast<float>(frame.height), Vantorra::kAlignCenter);
    const int left = static_cast<int>(placement.left);
    const int right = static_cast<int>(placement.right);
    if (left < 4 || right > frame.width - 4)
    {
        return;
    }
    // The world's own changes over four columns stay well under a step of 3 %.
    const float allowed = 1.03f;
    EXPECT_LE(ColumnBrightness(frame, left - 3), ColumnBrightness(frame, left + 2) * allowed)
        << what << ": left of the design, " << frame.width << " x " << frame.height;
    EXPECT_LE(ColumnBrightness(frame, right + 2), ColumnBrightness(frame, right - 3) * allowed)
        << what << ": right of the design, " << frame.width << " x " << frame.height;
}

// With VANTORRA_WINDOW_SHOTS naming a folder, the window as the player sees it is saved there.
void SaveShot(const Frame& frame, const std::string& what)
{
    const char* folder = std::getenv("VANTORRA_WINDOW_SHOTS");
    if (nullptr == folder || 0 == *folder)
    {
        return;
    }
    const std::string file = std::string(folder) + "/" + what + "-" + std::to_string(frame.width) + "x" +
                             std::to_string(frame.height) + ".png";
    EXPECT_TRUE(VantorraTest::WritePngFile(file, frame.width, frame.height,
                                           [&](int x, int y)
                                           {
                                               const unsigned char* p = frame.At(x, y);
                                               return 0xFF000000u | static_cast<std::uint32_t>(p[0]) << 16 |
                                                      static_cast<std::uint32_t>(p[1]) << 8 | p[2];
                                           }))
        << file;
}

// The menus that dim the 3D world behind them (the level select and level information over the island, the
// settings over a paused race) dim it across the whole window in every shape. The title, the pause
// overlay and the binding prompt are looked at too: with VANTORRA_WINDOW_SHOTS set, every screen is saved
// there in the window sizes players use, from 800 x 600 to 3440 x 1440 (the X server's screen must hold the
// largest).
TEST(WindowShapes, TheDimmedBackdropsCoverTheWholeWindow)
{
    VantorraTest::RunInOwnFreshProcess(
        []
        {
            const bool shots = nullptr != std::getenv("VANTORRA_WINDOW_SHOTS");
            const std::vector<WindowShape> shapes =
                shots ? std::vector<WindowShape>{{"4:3", 800, 600},
                                                 {"16:9", 1280, 720},
                                                 {"21:9", 2560, 1080},
                                                 {"43:18", 3440, 1440}}
                      : std::vector<WindowShape>{{"21:9", 840, 360}, {"32:9", 1280, 360}};
            WithLoadedGame(
                shapes[0], true,
                [&shapes](Galvanor::Game::GameApplication& application,
                          Moravel::Application::WindowProperties& properties)
                {
                    using Vantorra::SceneManager;
                    for (const WindowShape& shape : shapes)
                    {
                        properties.width = static_cast<Moravel::Graphics::PixelSpace>(shape.width);
                        properties.height = static_cast<Moravel::Graphics::PixelSpace>(shape.height);
                        application.SetWindowProperties(properties);
                        ASSERT_EQ(shape.width, Moravel::Graphics::ScreenWidth()) << shape.name;

                        SaveShot(ShowScene(Vantorra::kTitleScene), "title");
                        ShowScene(Vantorra::kSettingsScene);
                        Vantorra::SettingsScreenEntity& settings =
                            SceneManager::GetScene<Vantorra::SettingsScene>(Vantorra::kSettingsScene)
                                ->GetSettingsScreen();
                        settings.SelectTab(3);
                        settings.GetPadBindingButton(0).Activate();
                        RunFrames(2);
                        SaveShot(ReadWindow(), "binding-prompt");

                        Vantorra::WorldIslandScene::SetChildScene(Vantorra::kLevelSelectScene);
                        Frame frame = ShowScene(Vantorra::kWorldIslandScene);
                        ExpectDimmedToTheWindowEdges(frame, "the level select");
                        SaveShot(frame, "level-select");
                        SceneManager::GetScene<Vantorra::LevelInformationScene>(
                            Vantorra::kLevelInformationScene)
                            ->SetTrackNumber(1, true);
                        Vantorra::WorldIslandScene::SetChildScene(Vantorra::kLevelInformationScene);
                        frame = ShowScene(Vantorra::kWorldIslandScene);
                        ExpectDimmedToTheWindowEdges(frame, "the level information");
                        SaveShot(frame, "level-information");

                        Vantorra::GameplayScene& race =
                            *SceneManager::GetScene<Vantorra::GameplayScene>(Vantorra::kGameplayScene);
                        race.SetTrackNumber(1);
                        ShowScene(Vantorra::kGameplayScene);
                        race.PauseGame();
                        RunFrames(3);
                        SaveShot(ReadWindow(), "pause");
                        race.GetInterfaceScene().GetSettingsButton().Activate();
                        RunFrames(3);
                        frame = ReadWindow();
                        ExpectDimmedToTheWindowEdges(frame, "the settings over the paused race");
                        SaveShot(frame, "pause-settings");
                    }
                });
        },
        nullptr != std::getenv("VANTORRA_WINDOW_SHOTS")
            ? std::vector<std::string>{"-screen", "0", "3440x1440x24"}
            : std::vector<std::string>{});
}

} // namespace
