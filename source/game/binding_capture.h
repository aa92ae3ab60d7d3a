#pragma once

// Rebinding a control: the settings screen snapshots the gamepad axes when the player picks a control, skips
// one update, then polls once per update until the player presses a key or a gamepad button or moves an axis
// by more than a tenth of its travel. The result is turned into a binding string.

#include "moravel/core/mv_types.h"

#include <string>

namespace Vantorra
{

struct BindingCapture
{
    static const int kDeviceCount = 8;
    static const int kAxesPerDevice = 16;

    // 110 (no key) when the input was not a key.
    Moravel::Core::int32 key = 110;
    // 255 (the input layer's invalid index) for none.
    Moravel::Core::uint8 device = 255;
    Moravel::Core::uint8 button = 255;
    Moravel::Core::uint8 axis = 255;
    // Axis readings (0 to 1) taken when the capture began.
    float axisSnapshot[kDeviceCount][kAxesPerDevice] = {};
};

// The binding string of the captured input; "InvalidKey" when nothing was captured.
std::string GetBindingName(const BindingCapture& capture);

void SnapshotControllerAxes(BindingCapture& capture);

// Records the first new input of this update: keys first, then device by device its buttons and then its
// axes. A gamepad button counts only in the update in which it went down, so a button still held from
// choosing the control is not taken. False, with the record cleared, when there was none.
bool CaptureNextInput(BindingCapture& capture);

} // namespace Vantorra
