#pragma once

// Shift, Control, Alt and the three locks as X reports them, never worked out by the game: each key event
// carries the modifiers and locks as they stood just before it, and the window asks X for them at start,
// when the focus comes back and after a lock key's own event (whose state is from before it flipped the
// lock, on the press or on the release as the keyboard does it). Writes the derived keys of the key state.

#include <X11/Xlib.h>

namespace mvImplementation
{

class LinuxModifierState
{
public:
    // Finds which modifier bit Num Lock is on this display and the Scroll Lock indicator.
    void Configure(Display* display);
    // A key event's state field.
    void ApplyEventState(unsigned int state) const;
    // The state now, asked of X.
    void ReadFromServer(Display* display) const;

private:
    unsigned int mNumLockMask = 0;
    Atom mScrollLockIndicator = None;
};

} // namespace mvImplementation
