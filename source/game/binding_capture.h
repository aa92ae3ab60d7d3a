#pragma once

// Rebinding a control: the settings screen snapshots the gamepad axes when the player picks a control, skips
// one update, then polls once per update until the player presses a key or a gamepad button or moves an axis
// far enough. The result is turned into a binding string. A pad with the standard layout gives its named
// input: a button, a trigger, or the half of a stick it was pushed to ("pad_a", "pad_righttrigger",
// "pad_leftx-"); any other pad its raw numbers ("j0_7"; an axis resting in its middle as the half it moved
// to, "axis0_1-", one resting at an end as a whole, "axis0_5").

#include "moravel/application/mv_key.h"
#include "moravel/core/mv_types.h"
#include "moravel/system/unstable/mvu_gamepad_layout.h"

#include <string>

namespace Vantorra
{

struct BindingCapture
{
    static const int kDeviceCount = Moravel::System::Unstable::kPadCount;
    static const int kAxesPerDevice = Moravel::System::Unstable::kRawPadAxisCount;

    // What a field holds when the capture has nothing there: no key, no device, no button or axis.
    static constexpr Moravel::Core::int32 kNoKey = Moravel::Application::InvalidKey;
    static constexpr Moravel::Core::uint8 kNoIndex = 255;
    // The half of a stick, or the whole axis (a trigger, a pedal).
    static constexpr int kLowHalf = -1;
    static constexpr int kWholeAxis = 0;
    static constexpr int kHighHalf = 1;

    Moravel::Core::int32 key = kNoKey;
    Moravel::Core::uint8 device = kNoIndex;
    Moravel::Core::uint8 button = kNoIndex;
    Moravel::Core::uint8 axis = kNoIndex;
    // Of a pad with the standard layout: the PadButton or the PadAxis.
    Moravel::Core::uint8 padButton = kNoIndex;
    Moravel::Core::uint8 padAxis = kNoIndex;
    int half = kWholeAxis;
    // Axis readings (0 to 1) taken when the capture began.
    float axisSnapshot[kDeviceCount][kAxesPerDevice] = {};
    // The standard axes' readings (sticks -1 to 1, triggers 0 to 1) taken then.
    float padAxisSnapshot[kDeviceCount][Moravel::System::Unstable::PadAxisCount] = {};
    // A raw button pressed during a stepped capture and still held: where, and for how long (seconds).
    Moravel::Core::uint8 heldDevice = kNoIndex;
    Moravel::Core::uint8 heldButton = kNoIndex;
    float heldTime = 0.0f;
};

// A pad the mapping database does not know has no button the game may keep for itself: every one of them
// can be bound. So in a stepped capture a raw button is bound when it is let go before kHoldToCancel
// seconds; let go after that it cancels the capture, and held kHoldToClear seconds it clears the binding.
const float kHoldToCancel = 1.0f;
const float kHoldToClear = 3.0f;

enum class PadCaptureStep
{
    Waiting,
    Captured,
    Cancelled,
    Cleared,
};

// The binding string of the captured input; "InvalidKey" when nothing was captured.
std::string GetBindingName(const BindingCapture& capture);

void SnapshotControllerAxes(BindingCapture& capture);

// Records the first new input of this update: keys first, then device by device its buttons and then its
// axes. A gamepad button counts only in the update in which it went down, so a button still held from
// choosing the control is not taken. False, with the record cleared, when there was none.
bool CaptureNextInput(BindingCapture& capture);
// The same for keys alone and for gamepads alone.
bool CaptureNextKey(BindingCapture& capture);
bool CaptureNextGamepadInput(BindingCapture& capture);
// One update of a gamepad capture as the settings screen runs it: standard inputs and axes as
// CaptureNextGamepadInput takes them; raw buttons by how long they are held (above). Captured leaves the
// record describing the input.
PadCaptureStep StepGamepadCapture(BindingCapture& capture, float deltaTime);

} // namespace Vantorra
