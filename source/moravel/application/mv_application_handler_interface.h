#pragma once

// The program's side of the window: the platform layer tells it about the
// window through these hooks and asks it for the window settings.

#include "moravel/application/mv_window_properties.h"
#include "moravel/graphics/mv_pixel_space.h"

namespace Moravel
{
namespace Application
{

class RealtimeApplication;

class ApplicationHandlerInterface
{
public:
    virtual ~ApplicationHandlerInterface() = 0;

    virtual void OnWindowOpen() {}
    virtual void OnWindowClose() {}
    virtual bool OnCloseRequested() { return true; }
    virtual bool IsResizable() { return true; }
    // Stores the new size as the screen size and, with a current GL context,
    // sets the viewport to the whole window.
    virtual void OnWindowResized(const Graphics::PixelSpace& width, const Graphics::PixelSpace& height);
    virtual void OnFocusGained() {}
    virtual void OnFocusLost() {}
    virtual void OnRealtimeUpdate() {}
    virtual void ReservedHook10() {}
    virtual void ReservedHook11() {}
    virtual void ReservedHook12() {}
    // Asked once when the window opens; the default leaves the record alone.
    virtual void GetWindowProperties(WindowProperties& properties) { (void)properties; }
    virtual void OnCreateGraphicsContext() {}
    virtual void OnDestroyGraphicsContext() {}
    virtual void SetApplication(RealtimeApplication* application) { (void)application; }
    // The player can no longer see the window (it was minimised, or is covered whole), and can again. While
    // it is hidden the loop runs no update after the one that follows this hook.
    virtual void OnWindowHidden() {}
    virtual void OnWindowShown() {}
};

} // namespace Application
} // namespace Moravel
