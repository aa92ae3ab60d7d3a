#pragma once

// The engine's application handler: it sits between the framework's handler and the game's, creates every
// GPU resource of the engine when the window's graphics context comes into being (after the framework's
// textures, render targets and texts) and frees them before the context goes away. Every other hook is
// passed on to the one handler a game may attach. One process-wide instance (GetEngineApplicationHandler).

#include "moravel/application/mv_application_handler_interface.h"

namespace gvnImplementation
{

class GameApplicationHandler : public Moravel::Application::ApplicationHandlerInterface
{
public:
    GameApplicationHandler();
    ~GameApplicationHandler() override;

    void OnWindowOpen() override;
    void OnWindowClose() override;
    // The attached handler's answer; true without one.
    bool OnCloseRequested() override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OnRealtimeUpdate() override;
    void ReservedHook10() override;
    void ReservedHook11() override;
    void ReservedHook12() override;
    void OnCreateGraphicsContext() override;
    void OnDestroyGraphicsContext() override;
    void SetApplication(Moravel::Application::RealtimeApplication* application) override;
    void OnWindowHidden() override;
    void OnWindowShown() override;

    void AttachHandler(Moravel::Application::ApplicationHandlerInterface* handler) { mAttachedHandler = handler; }
    Moravel::Application::ApplicationHandlerInterface* GetAttachedHandler() const { return mAttachedHandler; }

private:
    Moravel::Application::ApplicationHandlerInterface* mAttachedHandler;
};

GameApplicationHandler& GetEngineApplicationHandler();

// The engine's own contexts alone, in the order the handler creates and destroys them.
void CreateEngineGraphicsContexts();
void DestroyEngineGraphicsContexts();

} // namespace gvnImplementation
