#include "scenes/game_startup.h"

#include "entities_2d/settings_screen_entity.h"
#include "fennick/online_services.h"
#include "fennick/pending_posts.h"
#include "fennick/services/quillmoss_service.h"
#include "fennick/services/steam_service.h"
#include "game/engine_switches.h"
#include "game/content_folder.h"
#include "game/game_version.h"
#include "game/gameplay_log.h"
#include "game/menu_navigation.h"
#include "game/player_profile.h"
#include "game/race_result.h"
#include "game/start_conditions.h"
#include "game/track_manager.h"
#include "game/user_files.h"
#include "game/user_folders.h"
#include "game/user_settings.h"
#include "game/window_identity.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/application/mv_message_window.h"
#include "moravel/application/mv_realtime_application.h"
#include "moravel/application/mv_window_placement.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/game/diagnostics/mv_game_diagnostics.h"
#include "moravel/system/mv_file_utilities.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "physics/bullet_visualizer.h"
#include "renderer/camera_shake.h"
#include "scenes/scene_links.h"
#include "scenes/scene_manager.h"
#include "scenes/startup_loader.h"
#include "scenes/world_shaders.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

namespace Vantorra
{

Galvanor::Game::GameApplication* theGameApplication = nullptr;

const char* const kLogFileName = "debug_log.txt";
const char* const kPreviousLogFileName = "debug_log.previous.txt";

namespace
{

// The window as the game last asked for it: opened from the settings, rebuilt by the settings screen. The
// application's own stored record changes only when a window is rebuilt, so a window opened from the settings
// would otherwise be saved at the record's default size and position.
Moravel::Application::WindowProperties theRequestedWindow;

Physics::BulletVisualizer& ThePhysicsVisualizer()
{
    static Physics::BulletVisualizer visualizer;
    return visualizer;
}

// The window opens fitted to its screen (a size or a place from another screen, or no size at all); the
// fitted geometry, not the one asked for, is the one to keep, or every later start would ask for it again.
void NoteWindowAsOpened(const Moravel::Application::RealtimeApplication& application)
{
    if (application.IsOpen())
    {
        const Moravel::Application::WindowProperties screen = application.GetResolutionOfPrimaryMonitor();
        theRequestedWindow =
            Moravel::Application::FitWindowToScreen(theRequestedWindow, screen.width, screen.height);
    }
}

void StartServices()
{
    Moravel::Game::Diagnostics::SetDiagnosticSettingsPath(GetDiagnosticsFolder() + "diagnostic_settings.txt");
    Fennick::Leaderboards::SetLeaderboardFolder(GetUserDataFolder() + "leaderboards/");
    Fennick::QuillmossService::SetGameKey("vantorra_demo");
    RemoveAbandonedSaveFiles();
    // Queued posts name their ghosts relative to this folder, so it is set before the queue loads.
    Fennick::PendingPosts::SetGhostsFolder(GetGhostsFolder());
    Fennick::Startup();

    Fennick::SteamService::Initialize();
    if (Fennick::SteamService::IsConnected())
    {
        const std::string name = Fennick::SteamService::GetPlayerName();
        TrackManager::SetPlayerName(name);
        Moravel::Core::ScopedLogEntry entry;
        entry << "Steam user is: " << name;
    }

    TrackManager::CreateTracks();
    // A game killed between a new best's profile save and its ghost's move leaves the ghost waiting.
    SettleStagedGhosts();
    LoadUserSettings();
    // Read when the window opens the pads: mappings for pads the built-in database does not know.
    Moravel::System::Unstable::InputDeviceManager::SetMappingsFile(GetUserDataFolder() + kGamepadMappingsFileName);
}

// Every save below replaces its file in one step and logs its own failure; a failure is also noted here, so
// the end of the log tells what was not kept.
void SaveOnShutdown(bool saved, const char* what)
{
    if (!saved)
    {
        LogGameplay(std::string("Shutdown: the ") + what + " could not be saved.");
    }
}

// What the settings screen reaches when the player applies it: the window, rebuilt through the running
// application, and the camera-shake strength.
void InstallSettingsScreenHooks()
{
    SettingsScreenHooks hooks;
    hooks.changeWindow = [](const Moravel::Application::WindowProperties& properties)
    {
        if (nullptr != theGameApplication)
        {
            theRequestedWindow = properties;
            theGameApplication->SetWindowProperties(properties);
            NoteWindowAsOpened(*theGameApplication);
        }
    };
    hooks.setShakeIntensity = [](float intensity) { theCameraShake.SetShakeIntensity(intensity); };
    SettingsScreenEntity::SetHooks(hooks);
}

} // namespace

void SetupLogChannels()
{
    Moravel::Core::DebugLogger& logger = Moravel::Core::DebugLogger::Get();
    logger.SetChannelLevel("mvInternal", 3);
    logger.SetChannelLevel("Fennick", 5);
    logger.SetChannelLevel("Steam", 5);
    logger.SetChannelLevel("Gameplay", 3);
    logger.SetChannelLevel("Graphics", 3);
    logger.SetChannelLevel("Physics", 3);
    logger.SetChannelLevel("Network", 3);
    logger.SetChannelLevel("Auth", 3);
    logger.SetChannelLevel("Secret", 1);
}

Moravel::Application::WindowProperties MakeWindowProperties(const UserSettings& settings)
{
    Moravel::Application::WindowProperties properties;
    properties.width = settings.window_width;
    properties.height = settings.window_height;
    properties.positionX = static_cast<Moravel::Core::int16>(settings.window_position_x);
    properties.positionY = static_cast<Moravel::Core::int16>(settings.window_position_y);
    properties.windowMode = settings.fullscreen ? 1 : 0;
    properties.verticalSync = settings.vertical_sync ? 1 : 0;
    return properties;
}

void WriteWindowGeometry(const Moravel::Application::WindowProperties& window, UserSettings& settings)
{
    settings.window_width = window.width;
    settings.window_height = window.height;
    settings.window_position_x = static_cast<Moravel::Core::uint16>(window.positionX);
    settings.window_position_y = static_cast<Moravel::Core::uint16>(window.positionY);
}

std::unique_ptr<Galvanor::Game::GameApplication> OpenGameWindow(const UserSettings& settings)
{
    theRequestedWindow = MakeWindowProperties(settings);
    // Named from the first moment, so no desktop lists the window under another name.
    theRequestedWindow.title = GetVersionBanner();
    PassEngineSwitchesFromEnvironment();
    std::unique_ptr<Galvanor::Game::GameApplication> application =
        std::make_unique<Galvanor::Game::GameApplication>(theRequestedWindow, true, nullptr);
    NoteWindowAsOpened(*application);
    return application;
}

bool SaveWindowGeometry()
{
    UserSettings settings = GetUserSettings();
    WriteWindowGeometry(theRequestedWindow, settings);
    GetUserSettings() = settings;
    const bool saved = SaveUserSettings();
    SaveOnShutdown(saved, "user settings");
    return saved;
}

namespace
{

// The X server ended under the game (the desktop logged out, the display server restarted): there is no
// window to close the scenes in, but what a normal exit saves needs none. The settings, the profile and the
// leaderboard queue are changed only by the main thread, in code that makes no X call, so they are whole
// while it waits in Xlib, where the loss is found; each file is replaced in one step.
void SaveWhenDisplayLost()
{
    SaveWindowGeometry();
    SaveOnShutdown(SaveProgress(), "player profile");
    Fennick::Shutdown();
}

} // namespace

void ApplyVolumeSettings(const UserSettings& settings)
{
    Moravel::Audio::theAudioManager.SetMusicVolume(settings.music_volume * settings.music_volume);
    Moravel::Audio::theAudioManager.SetEffectVolume(settings.effect_volume * settings.effect_volume);
}

void InstallPhysicsVisualizer()
{
    Physics::SetGlobalVisualizer(&ThePhysicsVisualizer());
}

void RemovePhysicsVisualizer()
{
    Physics::SetGlobalVisualizer(nullptr);
    ThePhysicsVisualizer().ClearVisuals();
}

int RunGame(int argc, char** argv)
{
    StartupLoader::PrefetchPictures();
    InstallPhysicsVisualizer();
    StartServices();

    const UserSettings settings = GetUserSettings();
    SetGameWindowIcons();
    // The engine's shaders are built by the loader, after the first frames, not by the new window.
    Galvanor::Graphics::LeaveInternalShadersToCaller(true);
    // Before the window: from its first moment the player can see it, the desktop may end under it.
    Moravel::Application::RealtimeApplication::SetDisplayLostAction(&SaveWhenDisplayLost);
    std::unique_ptr<Galvanor::Game::GameApplication> application = OpenGameWindow(settings);

    const std::string programPath = (argc > 0 && nullptr != argv[0]) ? argv[0] : "";
    LogGameplayNote("Running from: " + programPath);
    // The folder the player started from (where a copy of the settings may be) and the content folder the
    // game reads data/ from, which start-up made the working folder.
    const std::string working = Moravel::System::GetWorkingDirectory();
    LogGameplayNote("   with working directory: " + (GetStartFolder().empty() ? working : GetStartFolder()));
    LogGameplayNote("   with content from: " + working);

    SetupMenuNavigationActions(GetInterfaceInput());
    theGameApplication = application.get();
    application->SetWindowTitle(GetVersionBanner());
    ApplyVolumeSettings(settings);
    theCameraShake.SetShakeIntensity(settings.shake_intensity);
    InstallSettingsScreenHooks();

    // The title's content, the title, the world and engine shaders and the other shared content load while
    // the first frames play.
    SceneManager::Create();
    InstallSceneLinks();
    StartupLoader loader;
    loader.Start();
    application->RunGame(*SceneManager::GetScene(kSplashScene));
    loader.Stop();
    Galvanor::Graphics::LeaveInternalShadersToCaller(false);

    Moravel::Application::RealtimeApplication::SetDisplayLostAction(nullptr);
    SaveWindowGeometry();
    RemoveSceneLinks();
    SceneManager::Destroy();
    DestroyWorldShaders();
    SaveOnShutdown(SaveProgress(), "player profile");
    SettingsScreenEntity::SetHooks(SettingsScreenHooks());
    theGameApplication = nullptr;
    Fennick::SteamService::Shutdown();
    // Saves the pending leaderboard queue (a failure is logged by the queue).
    Fennick::Shutdown();
    application.reset();
    // Every world went with its scene.
    RemovePhysicsVisualizer();
    return 0;
}

void IgnoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void OpenGameLog()
{
    const std::string folder = GetDiagnosticsFolder();
    const std::string path = folder + kLogFileName;
    // Nothing to keep on a first start; a folder that takes no changes keeps its old log where it is.
    std::rename(path.c_str(), (folder + kPreviousLogFileName).c_str());
    Moravel::Core::DebugLogger::OpenLogFile(path);
    SetupLogChannels();
    Moravel::Core::ScopedLogEntry entry;
    entry << "Started: " << GetVersionBanner();
}

int RunLoggedGame(int argc, char** argv, const ContentPlaces& places)
{
    // Every window of the game, a message window of a refused start too, is known to the desktop as the game.
    SetGameWindowClass();
    // Without a display there is no game to run: say so once and leave before anything is written.
    if (!Moravel::Application::RealtimeApplication::IsDisplayAvailable())
    {
        return 1;
    }
    // From here on, what ends the game is shown to the player, not only written to the log.
    Moravel::Application::EnableMessageWindows(true);
    // A user-data folder without a configuration folder is made relative to the folder started from.
    SetStartFolder(places.workingFolder);
    const ContentSearch content = FindContent(places, GetVersionNumberText());
    // Held until the game has saved and closed; a second copy stops here, before it rotates the log.
    UserFolderLock lock;
    if (!MayStart(content, lock))
    {
        return 1;
    }
    std::string problem;
    if (!EnterContentFolder(content.folder, problem))
    {
        TellPlayerBeforeStart("Vantorra cannot enter its content folder " + content.folder + ": " + problem);
        return 1;
    }
    Moravel::Game::GameApplication::SetDataErrorAdvice(ContentRepairAdvice(content.folder));
    IgnoreFileSizeLimitSignal();
    OpenGameLog();
    if (!lock.Problem().empty())
    {
        LogGameplay(UnlockedFolderNote(lock.Problem()));
    }
    const int result = RunGame(argc, argv);
    {
        Moravel::Core::ScopedLogEntry entry;
        entry << "Clean shutdown.";
    }
    Moravel::Core::DebugLogger::CloseLogFile();
    return result;
}

} // namespace Vantorra
