#pragma once

// The game run between the log's "Started: " line and its "Clean shutdown." line: services, track table and
// profile, user settings, the window, then the realtime loop from the splash scene, during whose first frames
// the world shaders, the engine's shaders and the shared content load; afterwards the player's changes are
// saved and everything is torn down in reverse order. Main thread only.

#include "game/content_folder.h"
#include "game/user_settings.h"
#include "gvn/game/gvn_game_application.h"

#include <cstddef>
#include <memory>

namespace Vantorra
{

// The running game application: set during start-up just before the window title, cleared at shut-down.
extern Galvanor::Game::GameApplication* theGameApplication;

// The log in the diagnostics folder, and the previous run's log beside it.
extern const char* const kLogFileName;
extern const char* const kPreviousLogFileName;

// The nine log channels' levels.
void SetupLogChannels();

// The window the settings ask for: size, position (the stored 16-bit values copied bit for bit, so 65535 is
// the position -1 that lets the window system place the window), full screen and vertical sync.
Moravel::Application::WindowProperties MakeWindowProperties(const UserSettings& settings);

// The window's size and position into the settings (the reverse of MakeWindowProperties); full screen and
// vertical sync are left as they are.
void WriteWindowGeometry(const Moravel::Application::WindowProperties& window, UserSettings& settings);

// Opens the game's window from the settings. The window opens fitted to its screen (a size or a place from
// another screen, a size of 0, one larger than the screen: mv_window_placement.h); that fitted geometry is
// the one SaveWindowGeometry keeps.
std::unique_ptr<Galvanor::Game::GameApplication> OpenGameWindow(const UserSettings& settings);
// The window's geometry as it opened (or as the settings screen rebuilt it) into the settings, saved; false
// when the save failed (logged).
bool SaveWindowGeometry();

// Music and effect volumes, each setting squared.
void ApplyVolumeSettings(const UserSettings& settings);

// The program's one physics debug drawer, which every physical world created after the install draws with
// and reports Bullet's warnings through (on the "Physics" log channel). Start-up installs it before any
// scene exists and takes it away once the scenes and their worlds are gone; the object itself lives until
// the program exits.
void InstallPhysicsVisualizer();
void RemovePhysicsVisualizer();

// The start-up work that follows the window: the world shaders, the engine's shaders, the sound events, the
// four interface sheets and the particle sheet (in this order, one step a frame from the second frame on),
// then the title scene. So the window shows the framework's logo as soon as it is open, the loading happens
// while the logo plays, and the title is ready when the splash ends. A scene other than the splash asked for
// earlier (the scene manager's preparation) finishes the content at once. Runs as the handler attached to the
// engine's application handler, from Start until it is done or Stop.
class StartupLoader : public Moravel::Application::ApplicationHandlerInterface
{
public:
    ~StartupLoader() override;

    void Start();
    void Stop();
    // One step before each frame; the first frame comes without one.
    void OnRealtimeUpdate() override;
    void FinishContent();
    bool IsContentLoaded() const;
    bool IsAttached() const;

private:
    size_t mNextStep = 0;
    unsigned mFramesSeen = 0;
};

// The whole start-up, loop and shut-down; 0 after a normal shut-down.
int RunGame(int argc, char** argv);

// A write beyond the process's file-size limit (RLIMIT_FSIZE) then fails like any other failed write (logged,
// the old file kept) instead of ending the game with SIGXFSZ.
void IgnoreFileSizeLimitSignal();

// Opens "debug_log.txt" in the diagnostics folder, sets the log channels and writes the start line. The log of
// the previous run, which holds why that run ended when an error ended it, is first kept as
// "debug_log.previous.txt". A log that cannot be opened leaves the game logging to standard output alone.
void OpenGameLog();

// The game mode of the program entry: checks that the game may start (a display, its content found among
// the places, no other copy on the user-data folder; else status 1 before anything is written), makes the
// content folder the working folder, opens the log in the diagnostics folder, runs the game and closes the
// log. From its start, an error that ends the game is also shown in a message window.
int RunLoggedGame(int argc, char** argv, const ContentPlaces& places);

} // namespace Vantorra
