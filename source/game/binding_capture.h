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

} // namespace Vantorra
