// Every menu and overlay drawn as the game draws it, in the window sizes players use (16:9 small and
// large, and 4:3), with the texts it shows at their longest: where each text's glyphs land is read from
// the drawing itself, and no text may leave the visible part of the window, lie over another text, or
// run across the edge of a panel, button or icon. Set VANTORRA_LAYOUT_SHOTS to a folder to get a picture
// of each case there, the text bounds outlined, for looking at.

#include "corsaline/corsaline_core.h"
#include "entities_2d/race_display_entities.h"
#include "entities_2d/settings_screen_entity.h"
#include "fennick/leaderboards.h"
#include "game/track_manager.h"
#include "game/user_settings.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_render_target.h"
#include "scenes/gameplay_interface_scene.h"
#include "scenes/level_menus_fixture.h"
#include "scenes/player_name_scene.h"
#include "scenes/settings_scene.h"
#include "scenes/title_scene.h"
#include "support/interface_layout_probe.h"
#include "support/sprite_drawing.h"
#include "user_interface/interface_look.h"

#include <GL/glew.h>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace Leaderboards = Fennick::Leaderboards;
using Vantorra::TrackState;
using VantorraTest::InterfaceLayoutProbe;
using VantorraTest::LayoutRect;

struct WindowSize
{
    int width;
    int height;
};

// Two 16:9 windows; 4:3 ones, in which a centred interface loses 240 pixels at each side and a right-aligned
// one 480 at the left; the narrowest in the resolution list, 5:4, which loses 285 and 570; and a 21:9 one,
// which shows all of the design with more beside it.
const WindowSize kWindows[] = {{1280, 720}, {1920, 1080}, {1024, 768},
                               {800, 600},  {1280, 1024}, {2560, 1080}};

// Names as players give them: a usual one, and one of the 32 characters the name box allows.
const char* const kLongestName = "Wolfgangamadeusmozartsalzburg178";
const char* const kTypicalName = "Tessaly";

class InterfaceLayoutTest : public VantorraTest::LevelMenusTest
{
protected:
    void SetUp() override
    {
        LevelMenusTest::SetUp();
        Vantorra::GetUserSettings().post_to_leaderboards = false;
    }

    void TearDown() override
    {
        for (const std::string& name : mTouchedBoards)
        {
            Leaderboards::LeaderboardInterface& board = Leaderboards::FindLeaderboard(name);
            board.GetEntries().clear();
            for (size_t slot = 0; slot < Leaderboards::LeaderboardInterface::kEntrySlotCount; ++slot)
            {
                board.GetEntrySlot(slot) = Leaderboards::LeaderboardEntry();
            }
        }
        Vantorra::TrackManager::SetPlayerName("");
        LevelMenusTest::TearDown();
    }

    // The visible part of the 1920 x 1080 interface in a window of that size.
    static LayoutRect VisibleInterface(const WindowSize& window, Vantorra::InterfaceAlignment alignment)
    {
        const float left = static_cast<float>(Vantorra::GetInterfaceOffsetX(
            static_cast<Moravel::Graphics::PixelSpace>(window.width),
            static_cast<Moravel::Graphics::PixelSpace>(window.height), alignment));
        const float visibleWidth =
            static_cast<float>(window.width) * 1080.0f / static_cast<float>(window.height);
        // A window wider than the design shows all of it and nothing of the interface beyond it.
        return LayoutRect{std::max(left, 0.0f), 0.0f, std::min(left + visibleWidth, 1920.0f), 1080.0f};
    }

    // Draws an interface scene in each window and checks what it drew. The scene draws its interface
    // in its update, as every frame does.
    void CheckInterface(const std::string& name, Vantorra::BaseInterfaceScene& scene,
                        Vantorra::InterfaceAlignment alignment)
    {
        for (const WindowSize& window : kWindows)
        {
            mvImplementation::SetScreenSize(window.width, window.height);
            mProbe.Clear();
            scene.OnUpdate(0.016f);
            Check(name, window, VisibleInterface(window, alignment));
            SaveShot(name, window, scene.GetInterfaceTarget(), 1920, 1080,
                     VisibleInterface(window, alignment));
        }
    }

    void Check(const std::string& name, const WindowSize& window, const LayoutRect& visible)
    {
        const std::string where = name + " in a " + std::to_string(window.width) + " x " +
                                  std::to_string(window.height) + " window";
        ASSERT_FALSE(mProbe.Texts().empty()) << where << ": no text was drawn";
        for (const std::string& fault : mProbe.FindFaults(visible))
        {
            ADD_FAILURE() << where << ": " << fault;
        }
    }

    // With VANTORRA_LAYOUT_SHOTS set: the drawn target as a picture, every text's bounds outlined in red
    // and the part the window does not show darkened.
    void SaveShot(const std::string& name, const WindowSize& window, Moravel::Graphics::RenderTarget& target,
                  int width, int height, const LayoutRect& visible)
    {
        const char* folder = std::getenv("VANTORRA_LAYOUT_SHOTS");
        if (nullptr == folder || 0 == *folder)
        {
            return;
        }
        std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        target.BindRenderTarget(0);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        target.UnbindRenderTarget();
        const std::vector<VantorraTest::DrawnText> texts = mProbe.Texts();
        auto outlined = [&](int x, int y)
        {
            for (const VantorraTest::DrawnText& text : texts)
            {
                const bool inX =
                    x >= static_cast<int>(text.ink.left) && x <= static_cast<int>(text.ink.right);
                const bool inY =
                    y >= static_cast<int>(text.ink.top) && y <= static_cast<int>(text.ink.bottom);
                const bool edgeX =
                    x == static_cast<int>(text.ink.left) || x == static_cast<int>(text.ink.right);
                const bool edgeY =
                    y == static_cast<int>(text.ink.top) || y == static_cast<int>(text.ink.bottom);
                if ((inX && edgeY) || (inY && edgeX))
                {
                    return true;
                }
            }
            return false;
        };
        std::string file = std::string(folder) + "/" + name + "-" + std::to_string(window.width) + "x" +
                           std::to_string(window.height) + ".png";
        for (char& c : file)
        {
            c = (' ' == c) ? '-' : c;
        }
        VantorraTest::WritePngFile(
            file, width, height,
            [&](int x, int y)
            {
                if (outlined(x, y))
                {
                    return 0xFFFF0000u;
                }
                // Rows bottom first; the picture as drawn, over a grey ground.
                const std::uint8_t* p = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
                const unsigned alpha = p[3];
                auto channel = [&](int i) { return std::min(255u, p[i] + (255u - alpha) * 96u / 255u); };
                const bool shown = x >= visible.left && x < visible.right;
                const unsigned dim = shown ? 1u : 3u;
                return 0xFF000000u | (channel(0) / dim) << 16 | (channel(1) / dim) << 8 | (channel(2) / dim);
            });
    }

    void DeliverEntries(int track, bool perfect, int count, const std::string& name)
    {
        const std::string board = Vantorra::TrackManager::GetLeaderboardName(track, perfect);
        mTouchedBoards.push_back(board);
        Leaderboards::LeaderboardInterface& leaderboard = Leaderboards::FindLeaderboard(board);
        leaderboard.GetEntries().clear();
        for (int rank = 1; rank <= count; ++rank)
        {
            Leaderboards::LeaderboardEntry entry;
            entry.name = name;
            // Ranks and times as wide as a big board makes them.
            entry.rank = 99990 + rank;
            entry.time = 3599000 + static_cast<Moravel::Core::uint32>(rank);
            leaderboard.GetEntries().push_back(entry);
        }
        Leaderboards::NotifyListeners(leaderboard, Leaderboards::kEntriesUpdatedEvent,
                                      Leaderboards::RequestKey());
    }

    // Fixed steps of a menu over the island, without drawing the island: the fade-in and the rows'
    // growing run in them.
    static void MenuSteps(Vantorra::BaseInterfaceScene& menu, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            menu.OnSimulate();
        }
    }

    // Every track finished with a trophy, so every button shows its number and icon; a best time, a perfect
    // best and a leaderboard rank on every track.
    static void FinishEveryTrack()
    {
        const TrackState trophies[] = {TrackState::Perfect, TrackState::Gold, TrackState::Silver,
                                       TrackState::Bronze, TrackState::Finished};
        for (int track = 1; track <= Vantorra::TrackManager::GetNumberOfTracks(); ++track)
        {
            Vantorra::TrackManager::RecordRaceResult(track, 3599999, true, "", "");
            SetTrackState(track, trophies[(track - 1) % 5]);
            Vantorra::TrackRecord& record = Vantorra::TrackManager::GetTrackRecords()[static_cast<size_t>(
                Vantorra::TrackManager::GetTrackIndex(track))];
            record.normalCache.playerRank = 123456;
            record.perfectCache.playerRank = 123456;
        }
    }

    InterfaceLayoutProbe mProbe;
    std::vector<std::string> mTouchedBoards;
};

// The probe itself: each kind of fault is found in a small drawing made for it, and a sound one passes.
TEST_F(InterfaceLayoutTest, TheProbeFindsEachKindOfFault)
{
    using Moravel::Graphics::BoxShape;
    using Moravel::Graphics::Text;
    const LayoutRect window{0.0f, 0.0f, 400.0f, 300.0f};
    Moravel::Graphics::RenderTarget target(400, 300, Moravel::Graphics::ColorARGB8,
                                           Moravel::Graphics::Unknown);
    auto faultsOf = [&](const std::vector<Moravel::Graphics::Graphic*>& graphics)
    {
        target.BindRenderTarget(0);
        mvImplementation::Renderer::Begin2D();
        mProbe.Clear();
        for (Moravel::Graphics::Graphic* graphic : graphics)
        {
            graphic->Render();
        }
        mvImplementation::Renderer::End2D();
        target.UnbindRenderTarget();
        return mProbe.FindFaults(window);
    };
    auto text = [](const char* string, float x, float y)
    {
        auto shown = std::make_unique<Text>(string, Moravel::Graphics::BuiltInFontName, 30.0f);
        shown->SetPosition(x, y);
        return shown;
    };
    const Moravel::Math::Vector2 noOffset{0.0f, 0.0f};
    BoxShape box(Moravel::Graphics::Color(0xFF336699u), noOffset, 200.0f, 100.0f);
    box.SetPosition(20.0f, 20.0f);
    auto inside = text("Inside", 40.0f, 40.0f);
    auto below = text("Below", 40.0f, 200.0f);
    EXPECT_TRUE(faultsOf({&box, inside.get(), below.get()}).empty()) << "a sound layout";

    auto across = text("Across the edge", 120.0f, 40.0f);
    EXPECT_EQ(1u, faultsOf({&box, across.get()}).size()) << "a text running over a box's edge";
    auto onTop = text("Inside", 45.0f, 45.0f);
    EXPECT_EQ(1u, faultsOf({&box, inside.get(), onTop.get()}).size()) << "two texts over each other";
    auto outside = text("Outside", 350.0f, 250.0f);
    EXPECT_EQ(1u, faultsOf({outside.get()}).size()) << "a text leaving the window";

    // A text drawn before an opaque box that covers it is hidden: no fault, even crossing another box.
    BoxShape cover(Moravel::Graphics::Color(0xFF000000u), noOffset, 400.0f, 300.0f);
    EXPECT_TRUE(faultsOf({&box, across.get(), &cover}).empty()) << "hidden under an opaque cover";
    cover.SetColor(Moravel::Graphics::Color(0xAA000000u));
    EXPECT_EQ(1u, faultsOf({&box, across.get(), &cover}).size()) << "a translucent cover hides nothing";

    // A turned text counts with its turned outline: beside another text's corner it is clear of it even
    // though the rectangles around them overlap; moved onto it, it is not.
    auto level = text("Level", 40.0f, 150.0f);
    auto turned = text("Turned", 150.0f, 100.0f);
    turned->SetRotation(45.0f);
    const LayoutRect levelInk = [&]
    {
        faultsOf({level.get()});
        return mProbe.Texts().front().ink;
    }();
    turned->SetPosition(levelInk.right + 4.0f, levelInk.top + 2.0f);
    const std::vector<std::string> besideFaults = faultsOf({level.get(), turned.get()});
    EXPECT_TRUE(besideFaults.empty()) << (besideFaults.empty() ? "" : besideFaults.front());
    turned->SetPosition(levelInk.right - 20.0f, levelInk.top + 2.0f);
    EXPECT_EQ(1u, faultsOf({level.get(), turned.get()}).size()) << "a turned text over another";
}

TEST_F(InterfaceLayoutTest, TitleAndPlayerName)
{
    Open(Vantorra::kTitleScene);
    Vantorra::TitleScene& title =
        *Vantorra::SceneManager::GetScene<Vantorra::TitleScene>(Vantorra::kTitleScene);
    // Past the fade-in, as a player sees it.
    Steps(title, 60);
    CheckInterface("title", title, Vantorra::kAlignRight);

    // The name box shows the stored name; the scene reads it when it is built.
    for (const char* name : {kTypicalName, kLongestName})
    {
        Vantorra::TrackManager::SetPlayerName(name);
        Vantorra::PlayerNameScene scene;
        scene.OnOpen();
        Steps(scene, 60);
        CheckInterface(std::string("player name ") + name, scene, Vantorra::kAlignRight);
        scene.OnClose();
    }
}

TEST_F(InterfaceLayoutTest, SettingsTabsAndTheBindingPrompt)
{
    Vantorra::TrackManager::SetPlayerName(kLongestName);
    Vantorra::UserSettings& settings = Vantorra::GetUserSettings();
    settings.control_throttle = "ScrollLockModifier";
    settings.control_brake = "NumberLockModifier";
    settings.control_steer_left = "axis0_0";
    settings.control_steer_right = "axis0_0";
    settings.control_reset = "RightControl";
    Open(Vantorra::kSettingsScene);
    Vantorra::SettingsScene& scene =
        *Vantorra::SceneManager::GetScene<Vantorra::SettingsScene>(Vantorra::kSettingsScene);
    Steps(scene, 60);
    Vantorra::SettingsScreenEntity& screen = scene.GetSettingsScreen();
    const char* const tabs[] = {"gameplay", "graphics", "audio", "controls"};
    for (size_t tab = 0; tab < 4; ++tab)
    {
        screen.SelectTab(tab);
        CheckInterface(std::string("settings ") + tabs[tab], scene, Vantorra::kAlignCenter);
    }
    screen.GetBindingButton(0).Activate();
    ASSERT_EQ(0u, screen.GetCaptureIndex());
    CheckInterface("settings binding prompt", scene, Vantorra::kAlignCenter);
    // A pad's prompt says more: how to clear and how to cancel with the pad alone.
    screen.GetPadBindingButton(0).Activate();
    ASSERT_TRUE(screen.IsCapturingPad());
    CheckInterface("settings pad binding prompt", scene, Vantorra::kAlignCenter);
}

TEST_F(InterfaceLayoutTest, LevelSelect)
{
    FinishEveryTrack();
    ShowOverIsland(Vantorra::kLevelSelectScene);
    MenuSteps(LevelSelect(), 2);
    for (const char* name : {kTypicalName, kLongestName})
    {
        Vantorra::TrackManager::SetPlayerName(name);
        for (int track : {1, 10})
        {
            LevelSelect().SelectTrack(track, true);
            CheckInterface("level select track " + std::to_string(track) + " " + name, LevelSelect(),
                           Vantorra::kAlignCenter);
        }
    }
}

TEST_F(InterfaceLayoutTest, LevelInformation)
{
    FinishEveryTrack();
    Vantorra::TrackManager::SetPlayerName(kLongestName);
    LevelInformation().SetTrackNumber(1, true);
    ShowOverIsland(Vantorra::kLevelInformationScene);
    MenuSteps(LevelInformation(), 2);
    // The wait for the board gives up: the message stands in the panel.
    LevelInformation().OnUpdate(Vantorra::LevelInformationScene::kLeaderboardTimeout + 1.0f);
    ASSERT_TRUE(LevelInformation().GetMessageLine(0).IsVisible());
    CheckInterface("level information without a board", LevelInformation(), Vantorra::kAlignCenter);

    // A full board of long names, big ranks and long times, grown to full size.
    const int rows = Vantorra::LevelInformationScene::kRankRowCount;
    DeliverEntries(1, true, rows, kLongestName);
    // The last row appears after 9 x 70 ms and grows for 300 ms.
    MenuSteps(LevelInformation(), 100);
    ASSERT_EQ(rows, LevelInformation().CountVisibleRows());
    CheckInterface("level information with a full board", LevelInformation(), Vantorra::kAlignCenter);
}

TEST_F(InterfaceLayoutTest, PauseAndFinishOverlays)
{
    Vantorra::GameplayInterfaceScene scene;
    scene.ShowPause();
    CheckInterface("pause overlay", scene, Vantorra::kAlignCenter);

    const struct
    {
        const char* name;
        Moravel::Core::uint32 time;
        bool perfect;
        bool notSaved;
    } finishes[] = {
        {"finish overlay", 28851, false, false},
        {"finish overlay perfect", 28851, true, false},
        // A run of over an hour shows the hours too.
        {"finish overlay perfect after an hour", 3723004, true, false},
        // A result the disk would not take adds its line.
        {"finish overlay perfect not saved", 28851, true, true},
    };
    for (const auto& finish : finishes)
    {
        // A finish comes while the race runs, with no overlay up.
        scene.HideOverlays();
        Vantorra::TrackManager::RecordRaceResult(1, finish.time, finish.perfect, "", "");
        scene.ShowFinish(finish.time, 1, finish.perfect);
        if (finish.notSaved)
        {
            scene.ShowProgressNotSaved();
        }
        CheckInterface(finish.name, scene, Vantorra::kAlignCenter);
    }

    // Settings over the paused race.
    scene.HideOverlays();
    scene.ShowPause();
    scene.GetSettingsButton().Activate();
    scene.OnSimulate();
    ASSERT_TRUE(scene.IsSettingsScreenOpen());
    CheckInterface("pause overlay with the settings", scene, Vantorra::kAlignCenter);
}

TEST_F(InterfaceLayoutTest, RaceDisplays)
{
    for (const WindowSize& window : kWindows)
    {
        mvImplementation::SetScreenSize(window.width, window.height);
        Vantorra::RaceDisplayTrackEntity track;
        Vantorra::RaceDisplayTrophiesEntity trophies;
        // The longest track name, and target times of two-digit minutes.
        track.mTitle.SetText("1. " + Vantorra::TrackManager::GetTrackName(1));
        trophies.SetTimes("10:16.000", "10:19.250", "10:25.000");
        // As the race does every frame.
        track.KeepLeftOf(trophies.GetLeftEdge());
        track.Update(0.016f);
        trophies.Update(0.016f);
        Moravel::Graphics::RenderTarget target(static_cast<Moravel::Graphics::PixelSpace>(window.width),
                                               static_cast<Moravel::Graphics::PixelSpace>(window.height),
                                               Moravel::Graphics::ColorARGB8, Moravel::Graphics::Unknown);
        target.BindRenderTarget(0);
        mvImplementation::Renderer::Begin2D();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mProbe.Clear();
        track.Render();
        trophies.Render();
        mvImplementation::Renderer::End2D();
        target.UnbindRenderTarget();
        const LayoutRect visible{0.0f, 0.0f, static_cast<float>(window.width),
                                 static_cast<float>(window.height)};
        Check("race displays", window, visible);
        SaveShot("race displays", window, target, window.width, window.height, visible);
    }
}

} // namespace
