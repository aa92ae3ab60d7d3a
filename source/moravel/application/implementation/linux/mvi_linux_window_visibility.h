#pragma once

// Whether the player can see the game's window at all. A window manager that minimises a window unmaps it or
// marks it hidden in its state (_NET_WM_STATE_HIDDEN, where it keeps minimised windows mapped for their
// thumbnails), and another window can cover it whole (without a compositor the X server then says it is
// fully obscured; under a compositor it never does). While it is hidden the realtime loop draws nothing and
// waits for events instead of spinning. A window that was never mapped yet counts as seen, so the first
// frames run as soon as the window opens. Main thread only.

#include <X11/Xlib.h>

namespace mvImplementation
{

class WindowVisibility
{
public:
    // A new window: seen, until it says otherwise.
    void Reset();
    // Takes in an event about the window; true when it changed whether the window is hidden. Events about
    // other windows (the one a rebuild replaced) change nothing.
    bool OnEvent(Display* display, Window window, const XEvent& event);
    bool IsHidden() const { return mUnmapped || mFullyObscured || mMarkedHidden; }

private:
    bool HasHiddenState(Display* display, Window window) const;

    bool mUnmapped = false;
    bool mFullyObscured = false;
    bool mMarkedHidden = false;
};

} // namespace mvImplementation
