#pragma once

// The application object a game creates once. Constructing it opens the window and makes it the
// process's error handler (a report ends the program); RunGame shows the framework's logo scene,
// then the game's first scene, and runs the realtime loop until the game or the window manager
// closes the window; destroying it tears the framework services down. Exactly one may exist.

#include "moravel/application/mv_application_handler_interface.h"
#include "moravel/application/mv_realtime_application.h"
#include "moravel/application/mv_window_properties.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_types.h"
#include "moravel/graphics/mv_pixel_space.h"

#include <string>

namespace Moravel
{
namespace Game
{

class GameScene;

class GameApplication : public Application::RealtimeApplication, public Core::Error::ErrorHandlerInterface
{
public:
    // Mode, width and height all 0 give a 1280 x 720 window placed by the system.
    GameApplication(const Application::WindowMode& windowMode, const Graphics::PixelSpace& width,
                    const Graphics::PixelSpace& height, Core::uint8 verticalSync, bool resizable,
                    Application::ApplicationHandlerInterface* attachedHandler);
    GameApplication(const Application::WindowProperties& properties, bool resizable,
                    Application::ApplicationHandlerInterface* attachedHandler);
    ~GameApplication() override;

    // Returns when the loop ends.
    void RunGame(GameScene& firstScene);

    // The current frame completes, the scene closes at its end and then the window closes.
    static void MarkForClose();
    static Core::uint32 GetFramesPerSecond();
    static bool IsWindowFocused();
    // False while the player cannot see the window (minimised, or covered whole).
    static bool IsWindowShown();
    // How many times the player has left the window: it lost the focus, or was hidden. A scene that must
    // react (a race pauses) compares it with the count it last saw.
    static Core::uint32 GetWindowLeaveCount();
    static void SetResourceReloadInterval(float seconds);

    // What the player can do about an error that names a content file ("data/..."), added to its message:
    // set by the game once it knows where its content is. Empty adds nothing.
    static void SetDataErrorAdvice(const std::string& advice);
    // The text of a fatal error as the player reads it: the advice follows an error that names a content file.
    static std::string WithDataErrorAdvice(const std::string& text);

    // Stops all saving, shows the error (on standard error, and in a message window where the program turned
    // them on) and ends the program with status 1. On a thread other than the main thread the error is handed
    // over to the main thread, which shows it, and the reporting thread waits to be ended.
    // The text shown names the report's own file and line, handed over with its message.
    [[noreturn]] void OnErrorFiredAt(const std::string& message, const std::string& file, int line) override;
    // Reports reach the handler through OnErrorFiredAt; a direct call has no location to show (the last
    // error's file and line may be another thread's), so it shows "unknown file" and line 0, as a report
    // without a location does.
    [[noreturn]] void OnErrorFired(const std::string& message) final;

private:
    void AttachToHandler(Application::ApplicationHandlerInterface* attachedHandler, bool resizable);
    void OpenAndRegister();
};

} // namespace Game
} // namespace Moravel
