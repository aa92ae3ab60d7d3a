// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include "fennick/online_services.h"
#include "game/game_version.h"
#include "game/content_folder.h"
#include "game/menu_navigation.h"
#include "game/race_result.h"
#include "game/start_conditions.h"
#include "game/track_manager.h"
#include "game/user_folders.h"
#include "game/user_settings.h"
#include "game/window_identity.h"
#include "gvn/game/implementation/gvy_game_application_handler.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_particle_manager.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "moravel/system/mv_file_utilities.h"
#include "physics/bullet_visualizer.h"
#include "physics/collision_mesh.h"
#include "physics/dynamic_objects.h"
#include "physics/physical_world.h"
#include "scenes/game_startup.h"
#include "scenes/scene_manager.h"
#include "scenes/startup_loader.h"
#include "scenes/title_scene.h"
#include "scenes/world_shaders.h"
#include "support/channel_level_scope.h"
#include "support/environment_variable_scope.h"
#include "support/faulty_folder.h"
#include "support/log_capture.h"
#include "support/message_window_player.h"
#include "support/report_recorder.h"
#include "support/window_manager_stand_in.h"
#include "support/x11_test_display.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <GL/glew.h>
#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

TEST(GameStartup, TheWindowFollowsTheSettingsAndAStoredPositionOf65535LetsTheSystemPlace)
{
    Vantorra::UserSettings settings;
    settings.window_width = 1600;
    settings.window_height = 900;
    settings.window_position_x = 65535;
    settings.window_position_y = 40;
    settings.fullscreen = false;
    settings.vertical_sync = true;
    Moravel::Application::WindowProperties window = Vantorra::MakeWindowProperties(settings);
    EXPECT_EQ(1600, window.width);
    EXPECT_EQ(900, window.height);
    EXPECT_EQ(-1, window.positionX);
    EXPECT_EQ(40, window.positionY);
    EXPECT_EQ(0, window.windowMode);
    EXPECT_EQ(1, window.verticalSync);

    settings.fullscreen = true;
    settings.vertical_sync = false;
    window = Vantorra::MakeWindowProperties(settings);
    EXPECT_NE(0, window.windowMode);
    EXPECT_EQ(0, window.verticalSync);
}

// The window opened from the settings goes back into them unchanged at shut-down, whatever size it has.
TEST(GameStartup, TheWindowGeometryGoesBackIntoTheSettingsUnchanged)
{
    Vantorra::UserSettings settings;
    settings.window_width = 640;
    settings.window_height = 360;
    settings.window_position_x = 65535;
    settings.window_position_y = 40;
    settings.fullscreen = true;
    settings.vertical_sync = false;
    const Moravel::Application::WindowProperties window = Vantorra::MakeWindowProperties(settings);

    Vantorra::UserSettings saved;
    saved.fullscreen = false;
    saved.vertical_sync = true;
    Vantorra::WriteWindowGeometry(window, saved);
    EXPECT_EQ(640, saved.window_width);
    EXPECT_EQ(360, saved.window_height);
    EXPECT_EQ(65535, saved.window_position_x);
    EXPECT_EQ(40, saved.window_position_y);
    EXPECT_FALSE(saved.fullscreen);
    EXPECT_TRUE(saved.vertical_sync);
}

TEST(GameStartup, VolumesAreTheSettingsSquared)
{
    Vantorra::UserSettings settings;
    settings.music_volume = 0.5f;
    settings.effect_volume = 0.8f;
    Vantorra::ApplyVolumeSettings(settings);
    EXPECT_FLOAT_EQ(0.25f, Moravel::Audio::theAudioManager.GetMusicVolume());
    EXPECT_FLOAT_EQ(0.64f, Moravel::Audio::theAudioManager.GetEffectVolume());
    settings.music_volume = 1.0f;
    settings.effect_volume = 1.0f;
    Vantorra::ApplyVolumeSettings(settings);
}

TEST(GameStartup, TheLogChannelsGetTheirLevels)
{
    Moravel::Core::DebugLogger& logger = Moravel::Core::DebugLogger::Get();
    const std::pair<const char*, int> levels[] = {{"mvInternal", 3}, {"Fennick", 5}, {"Steam", 5},
                                                  {"Gameplay", 3},   {"Graphics", 3}, {"Physics", 3},
                                                  {"Network", 3},    {"Auth", 3},     {"Secret", 1}};
    // Each level is put back afterwards; the other channels are set to 0 first, so every level is seen set.
    std::vector<std::unique_ptr<VantorraTest::ChannelLevelScope>> restore;
    for (const auto& level : levels)
    {
        restore.push_back(std::make_unique<VantorraTest::ChannelLevelScope>(level.first, 0));
    }
    Vantorra::SetupLogChannels();
    for (const auto& level : levels)
    {
        EXPECT_EQ(level.second, logger.GetChannelLevel(level.first)) << level.first;
    }
    EXPECT_EQ(5, logger.GetChannelLevel(""));
}

// Start-up installs the one physics visualizer: the worlds made after it draw with it and report Bullet's
// warnings through it to the log; once it is taken away a new world has no debug drawer.
TEST(GameStartup, WorldsMadeAfterStartUpWarnThroughTheOnePhysicsVisualizer)
{
    ASSERT_EQ(nullptr, Physics::GetGlobalVisualizer()) << "nothing installs it before start-up";
    struct Removal
    {
        ~Removal() { Vantorra::RemovePhysicsVisualizer(); }
    } removal;
    Vantorra::InstallPhysicsVisualizer();
    Physics::BulletVisualizer* visualizer = Physics::GetGlobalVisualizer();
    ASSERT_NE(nullptr, visualizer);

    Physics::BulletPhysicalWorld world;
    world.CreateWorld(Physics::CollisionMesh());
    EXPECT_EQ(visualizer, world.GetDynamicsWorld()->getDebugDrawer());
    EXPECT_EQ(btIDebugDraw::DBG_DrawWireframe, visualizer->getDebugMode());

    // A body far too large to simulate makes Bullet warn.
    Physics::DynamicSphere huge(1.0f, 1e7f);
    world.AddPhysicalObject(huge);
    std::string output;
    {
        VantorraTest::ChannelLevelScope physics("Physics", 3);
        VantorraTest::StandardOutputCapture capture;
        world.Simulate();
        output = Moravel::Core::RemoveEscapeSequences(capture.Finish());
    }
    EXPECT_NE(std::string::npos,
              output.find("Physics: Bullet: Overflow in AABB, object removed from simulation"))
        << output;
    world.RemovePhysicalObject(huge);
    world.DestroyWorld();

    Vantorra::RemovePhysicsVisualizer();
    EXPECT_EQ(nullptr, Physics::GetGlobalVisualizer());
    Physics::BulletPhysicalWorld later;
    later.CreateWorld(Physics::CollisionMesh());
    EXPECT_EQ(nullptr, later.GetDynamicsWorld()->getDebugDrawer());
    later.DestroyWorld();
}

// A user-data folder of the test's own (through XDG_CONFIG_HOME).
class GameLogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = Vantorra::GetDiagnosticsFolder();
    }
    void TearDown() override
    {
        Moravel::Core::DebugLogger::CloseLogFile();
    }

    // Opens the game's log, writes one line and closes it again, as one run of the game does.
    void OneRun(const std::string& line)
    {
        VantorraTest::StandardOutputCapture quiet;
        Vantorra::OpenGameLog();
        {
            Moravel::Core::ScopedLogEntry entry;
            entry << line;
        }
        Moravel::Core::DebugLogger::CloseLogFile();
        quiet.Finish();
    }

    VantorraTest::ScratchFolder mScratch;
    std::string mFolder;

private:
    VantorraTest::EnvironmentVariableScope mConfigHome{"XDG_CONFIG_HOME", mScratch.File("config")};
};

// A run that an error ended wrote its reason into its log; the next start keeps that log beside its own.
TEST_F(GameLogTest, EachStartKeepsThePreviousRunsLog)
{
    const std::string banner = "Started: Vantorra! Demo v0.4.8-internal2\n";
    OneRun("first run");
    EXPECT_EQ(banner + "first run\n", VantorraTest::ReadTextFile(mFolder + Vantorra::kLogFileName));
    EXPECT_FALSE(VantorraTest::FileExists(mFolder + Vantorra::kPreviousLogFileName));

    OneRun("second run");
    EXPECT_EQ(banner + "second run\n", VantorraTest::ReadTextFile(mFolder + Vantorra::kLogFileName));
    EXPECT_EQ(banner + "first run\n", VantorraTest::ReadTextFile(mFolder + Vantorra::kPreviousLogFileName));

    OneRun("third run");
    EXPECT_EQ(banner + "second run\n", VantorraTest::ReadTextFile(mFolder + Vantorra::kPreviousLogFileName));
}

// Under a file-size limit the log stops growing at the limit and a larger save fails; the game goes on and ends
// normally instead of dying of SIGXFSZ.
TEST_F(GameLogTest, AFileSizeLimitMakesWritesFailInsteadOfEndingTheGame)
{
    const std::string log = mFolder + Vantorra::kLogFileName;
    EXPECT_EXIT(
        {
            Vantorra::IgnoreFileSizeLimitSignal();
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
            Vantorra::OpenGameLog();
            for (int line = 0; line < 200; ++line)
            {
                Moravel::Core::ScopedLogEntry entry;
                entry << "A line of the log that takes some room: " << std::string(40, '-') << line;
            }
            Vantorra::ResetUserSettingsToDefaults();
            const bool saved = Vantorra::SaveUserSettings();
            Moravel::Core::DebugLogger::CloseLogFile();
            std::_Exit(saved ? 2 : 0);
        },
        testing::ExitedWithCode(0), "");
    std::ifstream file(log, std::ios::binary | std::ios::ate);
    EXPECT_EQ(1024, static_cast<long>(file.tellg()));
}

// Shut-down saves the settings, the profile (with the ghosts it records) and the pending queue in turn. On a
// full or read-only disk each save fails with its log line and no report: a report would end the game before
// the saves after it.
TEST_F(GameLogTest, AtShutDownEachFailedSaveIsLoggedAndTheNextOneStillRuns)
{
    const std::string leaderboards = Fennick::Leaderboards::GetLeaderboardFolder();
    Fennick::Leaderboards::SetLeaderboardFolder(Vantorra::GetUserDataFolder() + "leaderboards/");
    Vantorra::TrackManager::CreateTracks();
    Vantorra::ResetUserSettingsToDefaults();
    VantorraTest::ChannelLevelScope queueLog("Fennick", 5);
    for (const VantorraTest::FolderFault fault : {VantorraTest::FolderFault::Full, VantorraTest::FolderFault::ReadOnly})
    {
        VantorraTest::RunWithFaultyFolder(
            mScratch.File("config"), fault,
            []
            {
                VantorraTest::ReportRecorder reports;
                VantorraTest::StandardOutputCapture output;
                EXPECT_FALSE(Vantorra::SaveUserSettings());
                EXPECT_FALSE(Vantorra::SaveProgress());
                Fennick::Shutdown();
                const std::string log = Moravel::Core::RemoveEscapeSequences(output.Finish());
                for (const char* line : {"Gameplay: Failed to save the settings at: ",
                                         "Gameplay: Error: Unable to save the user profile at ",
                                         "Fennick: Failed to save the pending leaderboard queue at "})
                {
                    EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
                }
                EXPECT_TRUE(reports.Messages().empty()) << reports.Messages()[0];
            });
    }
    Vantorra::TrackManager::DestroyTracks();
    Fennick::Leaderboards::SetLeaderboardFolder(leaderboards);
}

// The title fully faded in, drawn onto the window as a frame draws it; the colour at a point given on the
// 1920 x 1080 design screen, read back from the window.
std::array<int, 3> TitleColourAt(Vantorra::TitleScene& title, float designX, float designY)
{
    for (int step = 0; step < 60; ++step)
    {
        title.OnSimulate();
    }
    title.OnUpdate(0.01f);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mvImplementation::Renderer::Begin2D();
    title.OnRender();
    mvImplementation::Renderer::End2D();
    const int width = Moravel::Graphics::ScreenWidth();
    const int height = Moravel::Graphics::ScreenHeight();
    const int x = static_cast<int>(designX * static_cast<float>(width) / 1920.0f);
    const int y = static_cast<int>(designY * static_cast<float>(height) / 1080.0f);
    unsigned char pixel[4] = {};
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2]};
}

void ExpectColourNear(const std::array<int, 3>& expected, const std::array<int, 3>& seen, const char* what)
{
    for (size_t channel = 0; channel < 3; ++channel)
    {
        EXPECT_NEAR(expected[channel], seen[channel], 24) << what << ", channel " << channel;
    }
}

// What the loader has made so far, each a yes or no.
struct Loaded
{
    bool soundEvents;
    bool interfaceSheet;
    bool title;
    bool worldShaders;
    bool engineShaders;
    bool controlsSheet;
    bool particleSheet;
};

Loaded WhatIsLoaded()
{
    Loaded loaded;
    loaded.soundEvents = Moravel::Audio::theAudioManager.HasEvent("audio_events", "menu_music");
    loaded.interfaceSheet = Moravel::Graphics::SpriteManager::HasSpriteSheet("interface_sheet");
    loaded.title = nullptr != Vantorra::SceneManager::FindBuiltScene(Vantorra::kTitleScene);
    loaded.worldShaders = Vantorra::theHighDetailShader.IsValid();
    loaded.engineShaders = gvnImplementation::AreInternalShadersLoaded();
    loaded.controlsSheet = Moravel::Graphics::SpriteManager::HasSpriteSheet("controls_sheet");
    loaded.particleSheet = nullptr != Galvanor::Graphics::theParticleManager.FindSheet("particles");
    return loaded;
}

// The game's window as start-up opens it, with the scene manager and the loader started, for a test run in a
// process started afresh (nothing loaded before); the engine's shaders are left to the loader, as start-up
// leaves them.
template <typename Body> void RunStartUp(Body body)
{
    VantorraTest::RunInOwnFreshProcess(
        [&body]
        {
            VantorraTest::ScratchFolder user;
            setenv("XDG_CONFIG_HOME", user.File("config").c_str(), 1);
            Vantorra::ResetUserSettingsToDefaults();
            Vantorra::TrackManager::CreateTracks();
            Moravel::Application::WindowProperties properties;
            properties.width = 480;
            properties.height = 270;
            Galvanor::Graphics::LeaveInternalShadersToCaller(true);
            {
                Galvanor::Game::GameApplication application(properties, true, nullptr);
                EXPECT_FALSE(gvnImplementation::AreInternalShadersLoaded())
                    << "the window built the engine's shaders";
                Vantorra::SetupMenuNavigationActions(Vantorra::GetInterfaceInput());
                Vantorra::SceneManager::Create();
                Vantorra::StartupLoader loader;
                loader.Start();
                EXPECT_TRUE(loader.IsAttached());
                body(application, properties, loader);
                loader.Stop();
                Vantorra::SceneManager::Destroy();
                Vantorra::DestroyWorldShaders();
            }
            Galvanor::Graphics::LeaveInternalShadersToCaller(false);
            Vantorra::TrackManager::DestroyTracks();
        });
}

// Start-up in a real window: nothing of the content is loaded before the first frame; from the second frame
// on the title's content and the title come first, then the world shaders, the engine's shaders and the rest,
// a frame's worth of steps at a time, until nothing is left and the loader lets the frames go.
TEST(GameStartup, TheTitleLoadsFirstAndTheRestFollowsOverTheFrames)
{
    RunStartUp(
        [](Galvanor::Game::GameApplication&, Moravel::Application::WindowProperties&,
           Vantorra::StartupLoader& loader)
        {
            gvnImplementation::GameApplicationHandler& engine =
                gvnImplementation::GetEngineApplicationHandler();
            engine.OnRealtimeUpdate();
            const Loaded first = WhatIsLoaded();
            EXPECT_FALSE(first.soundEvents || first.interfaceSheet || first.title || first.worldShaders ||
                         first.engineShaders)
                << "the first frame comes first";

            // The frame in which each came, in the order they come.
            const int kNever = 1000;
            std::array<int, 7> cameAt;
            cameAt.fill(kNever);
            int frames = 1;
            for (; frames < 600 && loader.IsAttached(); ++frames)
            {
                engine.OnRealtimeUpdate();
                const Loaded now = WhatIsLoaded();
                const bool seen[] = {now.soundEvents,  now.interfaceSheet, now.title,
                                     now.worldShaders, now.engineShaders,  now.controlsSheet,
                                     now.particleSheet};
                for (size_t which = 0; which < cameAt.size(); ++which)
                {
                    if (seen[which] && cameAt[which] == kNever)
                    {
                        cameAt[which] = frames;
                    }
                }
                if (now.title && !now.engineShaders)
                {
                    EXPECT_FALSE(loader.IsContentLoaded());
                }
            }
            EXPECT_FALSE(loader.IsAttached()) << "the loader still runs after " << frames << " frames";
            EXPECT_TRUE(loader.IsContentLoaded());
            const char* const names[] = {"sound events",  "interface sheet", "title",
                                         "world shaders", "engine shaders",  "controls sheet",
                                         "particle sheet"};
            for (size_t which = 0; which + 1 < cameAt.size(); ++which)
            {
                EXPECT_LE(cameAt[which], cameAt[which + 1])
                    << names[which] << " came after " << names[which + 1];
            }
            EXPECT_NE(kNever, cameAt.back()) << "the particle sheet never came";
            EXPECT_LT(cameAt[2], cameAt[4]) << "the engine's shaders were all built with the title";
        });
}

// A scene asked for before the loader got to it: the title finishes the title's part only, any other scene
// all of it. The title, built after the window was rebuilt for new settings, draws its picture in that window
// and again after a second rebuild: its targets and textures follow the graphics context like those of a
// scene built at start; a rebuilt window leaves the engine's shaders to the loader too.
TEST(GameStartup, AScenesAskedForEarlyFinishesWhatItNeedsAndFollowsWindowRebuilds)
{
    RunStartUp(
        [](Galvanor::Game::GameApplication& application, Moravel::Application::WindowProperties& properties,
           Vantorra::StartupLoader& loader)
        {
            properties.width = 640;
            properties.height = 360;
            application.SetWindowProperties(properties);
            EXPECT_FALSE(gvnImplementation::AreInternalShadersLoaded()) << "the rebuilt window built them";
            Vantorra::TitleScene* title =
                Vantorra::SceneManager::GetScene<Vantorra::TitleScene>(Vantorra::kTitleScene);
            ASSERT_NE(nullptr, title);
            EXPECT_TRUE(loader.IsTitleContentLoaded());
            EXPECT_FALSE(loader.IsContentLoaded());
            const Loaded forTitle = WhatIsLoaded();
            EXPECT_TRUE(forTitle.soundEvents && forTitle.interfaceSheet);
            EXPECT_FALSE(forTitle.worldShaders || forTitle.engineShaders || forTitle.controlsSheet)
                << "the title waited for what only other scenes need";

            // Two points of the title picture (the sky at the top left, the sea at the left).
            const std::array<int, 3> sky = {111, 195, 239};
            const std::array<int, 3> sea = {177, 210, 220};
            title->OnOpen();
            ExpectColourNear(sky, TitleColourAt(*title, 30.0f, 30.0f), "the sky in the rebuilt window");
            ExpectColourNear(sea, TitleColourAt(*title, 300.0f, 540.0f), "the sea in the rebuilt window");
            properties.width = 480;
            properties.height = 270;
            application.SetWindowProperties(properties);
            ExpectColourNear(sky, TitleColourAt(*title, 30.0f, 30.0f), "the sky after a second rebuild");
            ExpectColourNear(sea, TitleColourAt(*title, 300.0f, 540.0f), "the sea after a second rebuild");
            title->OnClose();

            ASSERT_NE(nullptr, Vantorra::SceneManager::GetScene(Vantorra::kSettingsScene));
            EXPECT_TRUE(loader.IsContentLoaded()) << "the settings needed all the shared content";
            const Loaded all = WhatIsLoaded();
            EXPECT_TRUE(all.worldShaders && all.engineShaders && all.controlsSheet && all.particleSheet);
            EXPECT_FALSE(Galvanor::Graphics::AreInternalShadersLeftToCaller())
                << "the loader still holds them";

            // Nothing is left to load: the loader lets the frames go.
            gvnImplementation::GameApplicationHandler& engine =
                gvnImplementation::GetEngineApplicationHandler();
            for (int frame = 0; frame < 12 && loader.IsAttached(); ++frame)
            {
                engine.OnRealtimeUpdate();
            }
            EXPECT_FALSE(loader.IsAttached());
        });
}

// Standard error of this process into a file, from construction until Finish.
class StandardErrorCapture
{
public:
    explicit StandardErrorCapture(const std::string& path) : mPath(path), mSaved(dup(2))
    {
        std::fflush(stderr);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, 2);
        close(file);
    }
    std::string Finish()
    {
        std::fflush(stderr);
        dup2(mSaved, 2);
        close(mSaved);
        return VantorraTest::ReadTextFile(mPath);
    }

private:
    std::string mPath;
    int mSaved;
};

// Every file below the folder with its contents, to see that a run wrote nothing.
std::map<std::string, std::string> FilesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::vector<std::string> entries;
    Moravel::System::ListDirectory(folder, entries);
    for (const std::string& path : entries)
    {
        if (Moravel::System::IsDirectory(path))
        {
            for (const auto& file : FilesBelow(path + "/"))
            {
                files[file.first] = file.second;
            }
        }
        else
        {
            files[path] = VantorraTest::ReadTextFile(path);
        }
    }
    return files;
}

// The game as a player starts it, through the program entry, in a process and an X server of its own: the
// message it ends with goes to standard error and into a window titled "Vantorra", which a player closes.
std::string RunRefusedGame(const Vantorra::ContentPlaces& places)
{
    VantorraTest::ScratchFolder output;
    const pid_t player =
        VantorraTest::StartMessageWindowPlayer("Vantorra", VantorraTest::MessageWindowAnswer::Return);
    StandardErrorCapture errors(output.File("stderr.txt"));
    char program[] = "vantorra";
    char* arguments[] = {program, nullptr};
    const int status = Vantorra::RunLoggedGame(1, arguments, places);
    const std::string text = errors.Finish();
    EXPECT_EQ(1, status);
    EXPECT_EQ(0, VantorraTest::WaitForPlayer(player)) << "the player did not see the message's window";
    return text;
}

// A second copy started on the same user-data folder (a double click on the launcher) while the first runs:
// it says so and ends with status 1 before it writes anything, so neither the first copy's log nor the
// progress that copy saves later is touched.
TEST(GameStartup, ASecondCopyOnTheSameUserFolderSaysSoAndWritesNothing)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            VantorraTest::ScratchFolder scratch;
            ASSERT_EQ(0, mkdir(scratch.File("data").c_str(), 0755));
            VantorraTest::WriteTextFile(scratch.File(Vantorra::kContentMarker), "0.4.8\n");
            ASSERT_EQ(0, chdir(scratch.Path().c_str()));
            setenv("XDG_CONFIG_HOME", scratch.File("config").c_str(), 1);
            const std::string diagnostics = Vantorra::GetDiagnosticsFolder();
            std::ofstream(diagnostics + Vantorra::kLogFileName) << "the running copy's log\n";
            std::ofstream(Vantorra::GetSavesFolder() + "user.dat") << "the running copy's profile";
            const std::string user = Vantorra::GetUserDataFolder();
            Vantorra::UserFolderLock runningCopy;
            ASSERT_EQ(Vantorra::UserFolderLock::Result::Taken, runningCopy.Take(user));
            const std::map<std::string, std::string> before = FilesBelow(user);

            Vantorra::ContentPlaces places;
            places.workingFolder = scratch.Path() + "/";
            const std::string errors = RunRefusedGame(places);
            EXPECT_NE(std::string::npos, errors.find(Vantorra::kAlreadyRunningMessage)) << errors;
            EXPECT_EQ(before, FilesBelow(user));
        });
}

// Started where no place holds the content (an unrelated data/ in the working folder among them): one clear
// message naming the places before the window opens, and nothing written, not even the user-data folder.
TEST(GameStartup, AStartWithoutTheContentNamesThePlacesLookedAt)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            VantorraTest::ScratchFolder scratch;
            ASSERT_EQ(0, mkdir(scratch.File("data").c_str(), 0755));
            ASSERT_EQ(0, chdir(scratch.Path().c_str()));
            setenv("XDG_CONFIG_HOME", scratch.File("config").c_str(), 1);

            Vantorra::ContentPlaces places;
            places.workingFolder = Moravel::System::GetWorkingDirectory();
            places.installFolder = scratch.File("installed") + "/";
            const std::string errors = RunRefusedGame(places);
            EXPECT_NE(std::string::npos,
                      errors.find("Vantorra cannot find its content, the folder that holds its data/ folder. It "
                                  "looked in:\n  " +
                                  places.workingFolder + " (the working folder): no data/vantorra.version\n  " +
                                  places.installFolder + " (where the game was installed): no such folder\n"))
                << errors;
            EXPECT_FALSE(VantorraTest::FileExists(scratch.File("config")));
        });
}

// The settings' window opens fitted to the screen (1920 x 1080 here), and the fitted geometry is what goes
// back into the settings at shut-down; one process and X server per row, as each opens the one window.
TEST(GameStartup, TheWindowOpensFittedToTheScreenAndThatIsWhatIsSaved)
{
    const struct
    {
        const char* name;
        int width, height, x, y;
        bool fullscreen;
        int openWidth, openHeight, openX, openY;
        int savedWidth, savedHeight, savedX, savedY;
    } rows[] = {
        {"off every screen", 640, 360, 5000, 3000, false, 640, 360, 640, 360, 640, 360, 640, 360},
        {"larger than the screen", 11520, 2160, 0, 0, false, 1920, 1080, 0, 0, 1920, 1080, 0, 0},
        {"no size, the system places it", 0, 0, 65535, 65535, false, 1280, 720, -1, -1, 1280, 720, 65535,
         65535},
        // 65535 (the system places) in one coordinate does not keep the other off the screen.
        {"the system places x, y off the bottom", 640, 360, 65535, 3000, false, 640, 360, 640, 360, 640, 360,
         640, 360},
        {"the system places y, x off to the right", 640, 360, 5000, 65535, false, 640, 360, 640, 360, 640,
         360, 640, 360},
        {"full screen", 640, 360, 5000, 3000, true, 1920, 1080, 0, 0, 640, 360, 640, 360},
    };
    for (const auto& row : rows)
    {
        VantorraTest::RunInOwnProcess(
            [&row]
            {
                VantorraTest::ScratchFolder user;
                setenv("XDG_CONFIG_HOME", user.File("config").c_str(), 1);
                Vantorra::ResetUserSettingsToDefaults();
                Vantorra::UserSettings settings = Vantorra::GetUserSettings();
                settings.window_width = static_cast<Moravel::Core::uint16>(row.width);
                settings.window_height = static_cast<Moravel::Core::uint16>(row.height);
                settings.window_position_x = static_cast<Moravel::Core::uint16>(row.x);
                settings.window_position_y = static_cast<Moravel::Core::uint16>(row.y);
                settings.fullscreen = row.fullscreen;
                Vantorra::GetUserSettings() = settings;
                {
                    VantorraTest::StandardOutputCapture quiet;
                    std::unique_ptr<Galvanor::Game::GameApplication> application =
                        Vantorra::OpenGameWindow(settings);

                    VantorraTest::X11TestDisplay player;
                    const Window window = player.FindWindow(Vantorra::GetVersionBanner());
                    ASSERT_NE(0u, window) << row.name;
                    XWindowAttributes attributes = {};
                    XGetWindowAttributes(player.Get(), window, &attributes);
                    EXPECT_EQ(row.openWidth, attributes.width) << row.name;
                    EXPECT_EQ(row.openHeight, attributes.height) << row.name;
                    EXPECT_EQ(row.openX, attributes.x) << row.name;
                    EXPECT_EQ(row.openY, attributes.y) << row.name;
                    EXPECT_TRUE(Vantorra::SaveWindowGeometry()) << row.name;
                    quiet.Finish();
                }
                Vantorra::ResetUserSettingsToDefaults();
                Vantorra::LoadUserSettings();
                const Vantorra::UserSettings& saved = Vantorra::GetUserSettings();
                EXPECT_EQ(row.savedWidth, saved.window_width) << row.name;
                EXPECT_EQ(row.savedHeight, saved.window_height) << row.name;
                EXPECT_EQ(row.savedX, saved.window_position_x) << row.name;
                EXPECT_EQ(row.savedY, saved.window_position_y) << row.name;
                EXPECT_EQ(row.fullscreen, saved.fullscreen) << row.name;
            });
    }
}

// The game's window asks to be mapped already titled with the version banner and known to the desktop as the
// game (the class its desktop entry names), with every icon size its content holds.
TEST(GameStartup, TheGameWindowIsTitledAndKnownAsTheGameBeforeItIsMapped)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            VantorraTest::ScratchFolder user;
            setenv("XDG_CONFIG_HOME", user.File("config").c_str(), 1);
            VantorraTest::WindowManagerStandIn manager;
            ASSERT_TRUE(manager.IsActive());
            Vantorra::ResetUserSettingsToDefaults();
            Vantorra::UserSettings settings = Vantorra::GetUserSettings();
            settings.window_width = 480;
            settings.window_height = 270;
            Vantorra::SetGameWindowClass();
            Vantorra::SetGameWindowIcons();
            size_t iconSizes = 0;
            for (const int size : Vantorra::GetWindowIconSizes())
            {
                iconSizes += VantorraTest::FileExists(Vantorra::GetWindowIconPath(size)) ? 1 : 0;
            }
            VantorraTest::StandardOutputCapture quiet;
            std::unique_ptr<Galvanor::Game::GameApplication> application = Vantorra::OpenGameWindow(settings);
            quiet.Finish();
            manager.Poll();
            ASSERT_EQ(1u, manager.MapRequests().size());
            const VantorraTest::MappedWindowRecord& window = manager.MapRequests()[0];
            EXPECT_EQ(Vantorra::GetVersionBanner(), window.name);
            EXPECT_EQ(Vantorra::GetVersionBanner(), window.utf8Name);
            EXPECT_EQ("vantorra", window.instanceName);
            EXPECT_EQ("Vantorra", window.className);
            EXPECT_EQ(static_cast<long>(getpid()), window.processId);
            // Each icon is its width, its height and its pixels.
            size_t icons = 0;
            for (size_t at = 0; at + 1 < window.icons.size();
                 at += 2 + window.icons[at] * window.icons[at + 1])
            {
                ++icons;
            }
            EXPECT_EQ(iconSizes, icons);
        });
}

} // namespace
