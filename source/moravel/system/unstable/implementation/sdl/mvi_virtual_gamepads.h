#pragma once

// Pads made inside the process (SDL's virtual joysticks), for tests and the end-to-end checks: they are
// plugged in, pressed and pulled out like real ones and reach the game through the same path. Needs the
// game controllers started (OpenGameControllers); a pad attached shows up at the next update. They need
// SDL2 2.24; with an older one no pad is attached (one log line) and the game itself is not touched.

#include "moravel/core/mv_types.h"

namespace mvImplementation
{

struct VirtualGamepadDescription
{
    const char* name = "Virtual pad";
    Moravel::Core::uint16 vendor = 0;
    Moravel::Core::uint16 product = 0;
    // Standard layout: SDL maps it by itself, buttons and axes in the standard order (the counts below
    // are then taken from the layout). Otherwise a pad of raw numbers.
    bool standardLayout = true;
    int axes = 0;
    int buttons = 0;
    int hats = 0;
};

const int kNoVirtualGamepad = -1;

// A handle, or kNoVirtualGamepad (logged) when SDL refused.
int AttachVirtualGamepad(const VirtualGamepadDescription& description);
void DetachVirtualGamepad(int handle);
// Raw numbers: standard buttons and axes by their layout index on a standard pad. A trigger's value
// rests at -32768.
void SetVirtualGamepadButton(int handle, int button, bool down);
void SetVirtualGamepadAxis(int handle, int axis, Moravel::Core::int16 value);
// Hat values as SDL's: 0 centred, 1 up, 2 right, 4 down, 8 left and their sums.
void SetVirtualGamepadHat(int handle, int hat, Moravel::Core::uint8 value);
// The text SDL gives the pad's identity in a mapping line ("03000000...").
Moravel::String GetVirtualGamepadGuid(int handle);
void DetachAllVirtualGamepads();
// Queues the given number of button events of the pad (raw button 0 going down and up by turns), as a
// broken pad flooding the game would send them; the pad's own state does not change.
void FloodVirtualGamepad(int handle, int events);

} // namespace mvImplementation
