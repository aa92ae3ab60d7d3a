#pragma once

// Gamepads as numbered devices with buttons and axes. A device index is the
// position among the nodes that opened, not the number in the node's name.
// Opened when the window opens, polled once per frame, closed with the window.

#include "moravel/core/mv_types.h"

namespace Moravel
{
namespace System
{
namespace Unstable
{

class InputDeviceManager
{
public:
    // Close before opening again; returns the number of devices.
    static unsigned OpenDevices();
    static void CloseDevices();
    static void UpdateDevices();

    static unsigned GetAxisCount(const Core::uint8& device);
    static unsigned GetButtonCount(const Core::uint8& device);

    static bool IsButtonDown(const Core::uint8& device, const Core::uint8& button);
    // Pressed and released compare with the state before the button's latest
    // event, so they hold until the next event of that button.
    static bool IsButtonPressed(const Core::uint8& device, const Core::uint8& button);
    static bool IsButtonReleased(const Core::uint8& device, const Core::uint8& button);
    // Edge-triggered: true only in the update in which the button went down, so a button still held from
    // an earlier press does not count again (rebinding capture, last-used device detection).
    static bool IsButtonPressedThisUpdate(const Core::uint8& device, const Core::uint8& button);

    // Raw value 0..65534, 32767 at rest.
    static int GetAxisValue(const Core::uint8& device, const Core::uint8& axis);
    // Range 0: 0..1 (about 0.5 at rest); range 1: about -1..1.
    static float GetAxisPercentage(const Core::uint8& device, const Core::uint8& axis, const int& range);

    static Core::uint8 InvalidDeviceIndex();
    static Core::uint8 InvalidButtonIndex();
    static Core::uint8 InvalidAxisIndex();
};

extern InputDeviceManager theInputDeviceManager;

} // namespace Unstable
} // namespace System
} // namespace Moravel
