#pragma once

// Process-wide keyboard and mouse state. The platform layer writes it from
// window events; everything else reads it, mostly through input actions.
// Main thread only.

#include "moravel/application/mv_key.h"

namespace Moravel
{
namespace Application
{
namespace Input
{

// Platform feed. Codes outside 0..109 are ignored. Each change of a key is an event of the input event log
// (moravel/system/mv_input_events.h); a key already down going down again (a repeat) is none.
void SetKeyDown(const Key& key);
void SetKeyUp(const Key& key);
void OnMouseMove(int x, int y);
void OnMouseWheel(int delta);

// Rolls the state over; called at the start of every loop pass, before the
// events of that pass are applied.
void UpdateInputState();
// Every key up (the window lost the focus; each held key's release is an event), the keys typed in this
// pass forgotten.
void ClearInputState();

// Queries of the frame. Codes outside 0..109 read as up. The first query of a pass takes, for each key, its
// next change from the event log: a key that went down and up again within one pass is down and pressed in
// that frame and released in the next, and two taps within one pass are two presses in the passes after.
bool IsKeyDown(const Key& key);
bool IsKeyPressed(const Key& key);
bool IsKeyReleased(const Key& key);

// The key as its latest event left it, for the platform's modifier keys.
bool IsKeyHeld(const Key& key);

// The keys that went down in this pass, in the order they went down, with the
// Shift and Caps Lock state at that moment: text entry reads these so that
// every character typed arrives, in order, however long the frame.
struct TypedKey
{
    Key key;
    bool shift;
    bool capsLock;
};
int GetTypedKeyCount();
// index below GetTypedKeyCount().
TypedKey GetTypedKey(int index);
// More keys than this in one pass are not kept as typed (they still count as pressed).
const int kMostTypedKeysPerPass = 64;

void GetMousePosition(int& x, int& y);
bool GetMouseMovement(int& dx, int& dy);
void SetMousePosition(int x, int y);
int GetMouseWheelSteps();
float GetMouseWheelDelta();

} // namespace Input
} // namespace Application
} // namespace Moravel
