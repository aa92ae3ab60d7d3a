#pragma once

// The framework's one application handler: receives every platform hook, starts and stops the
// framework services around the window's life, counts frames and drives the scene frame once
// per loop pass. A game may attach a handler of its own, which then receives the hooks too.

#include "moravel/application/mv_application_handler_interface.h"
#include "moravel/application/mv_window_properties.h"
#include "moravel/core/mv_types.h"
#include "moravel/system/mv_clock.h"

namespace Moravel
{
namespace Game
{
class GameApplication;
}
} // namespace Moravel

namespace mvImplementation
{

class GameApplicationHandler : public Moravel::Application::ApplicationHandlerInterface
{
public:
    GameApplicationHandler();
    ~GameApplicationHandler() override;

    void OnWindowOpen() override;
    void OnWindowClose() override;
    bool OnCloseRequested() override;
    bool IsResizable() override { return mResizable; }
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OnRealtimeUpdate() override;
    void ReservedHook10() override;
    void ReservedHook11() override;
    void ReservedHook12() override;
    void GetWindowProperties(Moravel::Application::WindowProperties& properties) override;
    void OnCreateGraphicsContext() override;
    void OnDestroyGraphicsContext() override;
    void SetApplication(Moravel::Application::RealtimeApplication* application) override;
    void OnWindowHidden() override;
    void OnWindowShown() override;

    Moravel::Game::GameApplication* mApplication;
    Moravel::Application::ApplicationHandlerInterface* mAttachedHandler;
    Moravel::System::Stopwatch mFrameClock;
    Moravel::Application::WindowProperties mProperties;
    bool mResizable;

    // Process-wide values of the game application.
    Moravel::Core::uint32 mFramesPerSecond;
    Moravel::Core::uint32 mFrameCount;
    float mSecondAccumulator;
    bool mWindowFocused;
    bool mWindowShown;
    // Each loss of the focus and each hiding of the window.
    Moravel::Core::uint32 mWindowLeaves;
    // Never reset once set.
    bool mMarkedForClose;
};

GameApplicationHandler& GetGameApplicationHandler();

bool IsGameApplicationMarkedForClose();

} // namespace mvImplementation
