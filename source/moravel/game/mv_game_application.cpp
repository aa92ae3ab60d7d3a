#include "moravel/game/mv_game_application.h"

#include "moravel/application/mv_message_window.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_fatal_error.h"
#include "moravel/game/diagnostics/mv_game_diagnostics.h"
#include "moravel/game/implementation/mvi_default_scene.h"
#include "moravel/game/implementation/mvi_game_application_handler.h"
#include "moravel/game/mv_game_scene.h"

#include <cstdio>
#include <cstdlib>

namespace Moravel
{
namespace Game
{

namespace
{

// Nothing in the framework turns the logo off.
const bool kShowDefaultScene = true;

const Graphics::PixelSpace kDefaultWidth = 1280;
const Graphics::PixelSpace kDefaultHeight = 720;

const char* const kErrorTitle = "Error Condition Triggered";

// Set on the main thread at start-up, read on the main thread when an error ends the game.
std::string theDataErrorAdvice;

// The end of every fatal error, on the main thread.
[[noreturn]] void ShowErrorAndEnd(const std::string& errorText)
{
    const std::string text = GameApplication::WithDataErrorAdvice(errorText);
    // Standard error too: a player who started the game from a terminal, or a launcher that keeps its output,
    // reads it there, also where no message window can be shown.
    std::fprintf(stderr, "%s\n%s\n", kErrorTitle, text.c_str());
    std::fflush(stderr);
    GameApplication* application = mvImplementation::GetGameApplicationHandler().mApplication;
    if (nullptr != application)
    {
        application->ShowMouseCursor(true);
        application->ShowMessageBox(kErrorTitle, text);
    }
    else
    {
        Application::ShowMessageWindow(kErrorTitle, text);
    }
    // The error block is in the log already. Nothing runs after this: no destructor, no exit handler, so
    // nothing is saved from a state the error may have broken, and the status says the game failed (an abort
    // signal would read as a crash).
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace

GameApplication::GameApplication(const Application::WindowMode& windowMode, const Graphics::PixelSpace& width,
                                 const Graphics::PixelSpace& height, Core::uint8 verticalSync, bool resizable,
                                 Application::ApplicationHandlerInterface* attachedHandler)
    : RealtimeApplication(mvImplementation::GetGameApplicationHandler())
{
    AttachToHandler(attachedHandler, resizable);
    Application::WindowProperties& properties = mvImplementation::GetGameApplicationHandler().mProperties;
    properties.width = width;
    properties.height = height;
    properties.windowMode = windowMode;
    properties.verticalSync = verticalSync;
    if (0 == windowMode && 0 == width && 0 == height)
    {
        properties.width = kDefaultWidth;
        properties.height = kDefaultHeight;
        properties.positionX = -1;
        properties.positionY = -1;
    }
    OpenAndRegister();
}

GameApplication::GameApplication(const Application::WindowProperties& properties, bool resizable,
                                 Application::ApplicationHandlerInterface* attachedHandler)
    : RealtimeApplication(mvImplementation::GetGameApplicationHandler())
{
    AttachToHandler(attachedHandler, resizable);
    mvImplementation::GetGameApplicationHandler().mProperties = properties;
    OpenAndRegister();
}

void GameApplication::AttachToHandler(Application::ApplicationHandlerInterface* attachedHandler, bool resizable)
{
    mvImplementation::GameApplicationHandler& handler = mvImplementation::GetGameApplicationHandler();
    handler.mResizable = resizable;
    if (nullptr != handler.mApplication)
    {
        Core::Error::ReportError(__FILE__, __LINE__, "mvInternalError: GameApplication has already been set.");
    }
    handler.mApplication = this;
    handler.mAttachedHandler = attachedHandler;
    if (nullptr != attachedHandler)
    {
        attachedHandler->SetApplication(this);
    }
}

void GameApplication::OpenAndRegister()
{
    mvImplementation::GameApplicationHandler& handler = mvImplementation::GetGameApplicationHandler();
    try
    {
        Open();
        if (!IsOpen())
        {
            // No X display: the report has said why; the game cannot run and leaves at once, before any
            // service starts or anything is written.
            handler.mApplication = nullptr;
            std::exit(EXIT_FAILURE);
        }
        Diagnostics::SetupImGui();
    }
    catch (...)
    {
        // A report that throws (tests) leaves no half-made application behind in the handler.
        if (handler.mApplication == this)
        {
            handler.mApplication = nullptr;
        }
        throw;
    }
    Core::Error::AddErrorHandler(this);
}

GameApplication::~GameApplication()
{
    Core::Error::RemoveErrorHandler(this);
    Diagnostics::ShutdownImGui();
    mvImplementation::GameApplicationHandler& handler = mvImplementation::GetGameApplicationHandler();
    if (handler.mApplication != this)
    {
        Core::Error::ReportError(__FILE__, __LINE__,
                                 "mvInternalError: GameApplication was not set to this Application.");
    }
    handler.mApplication = nullptr;
}

void GameApplication::RunGame(GameScene& firstScene)
{
    if (kShowDefaultScene)
    {
        mvImplementation::GetDefaultScene().SetNextScene(firstScene);
    }
    else
    {
        GameScene::ChangeToScene(firstScene);
    }
    Run();
}

void GameApplication::MarkForClose() { mvImplementation::GetGameApplicationHandler().mMarkedForClose = true; }

Core::uint32 GameApplication::GetFramesPerSecond() { return mvImplementation::GetGameApplicationHandler().mFramesPerSecond; }

bool GameApplication::IsWindowFocused() { return mvImplementation::GetGameApplicationHandler().mWindowFocused; }

bool GameApplication::IsWindowShown()
{
    return mvImplementation::GetGameApplicationHandler().mWindowShown;
}

Core::uint32 GameApplication::GetWindowLeaveCount()
{
    return mvImplementation::GetGameApplicationHandler().mWindowLeaves;
}

void GameApplication::SetResourceReloadInterval(float seconds) { mvImplementation::SetResourceReloadInterval(seconds); }

void GameApplication::SetDataErrorAdvice(const std::string& advice)
{
    theDataErrorAdvice = advice;
}

std::string GameApplication::WithDataErrorAdvice(const std::string& text)
{
    if (theDataErrorAdvice.empty() || std::string::npos == text.find("data/"))
    {
        return text;
    }
    return text + "\n\n" + theDataErrorAdvice;
}

void GameApplication::OnErrorFired(const std::string& message)
{
    GameApplication::OnErrorFiredAt(message, "unknown file", 0);
}

void GameApplication::OnErrorFiredAt(const std::string& message, const std::string& file, int line)
{
    const std::string text = message + "\n\n" + file + "  LINE: " + std::to_string(line);
    if (!Core::Error::IsMainThread())
    {
        // Stops all saving at once and leaves the rest to the main thread.
        Core::Error::HandOverToMainThread(&ShowErrorAndEnd, text);
    }
    // From here on nothing a broken state could have reached is saved.
    Core::Error::StopSaving();
    // An error another thread handed over came first; a report of the main thread since may be its consequence.
    const std::string handedOver = Core::Error::GetHandedOverError();
    ShowErrorAndEnd(handedOver.empty() ? text : handedOver);
}

} // namespace Game
} // namespace Moravel
