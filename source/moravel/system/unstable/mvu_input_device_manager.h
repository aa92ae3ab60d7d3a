#pragma once

// Gamepads as numbered devices (kPadCount of them) with buttons and axes. Opened when the window opens,
// polled once per frame, closed with the window. Two backends fill them:
//   game controllers  SDL2's game controller part (the default when the game is built with it): pads
//                     are plugged in and pulled out at any time; a pad takes the lowest free number and
//                     keeps it until it is pulled out; a pad the mapping database knows is also read in
//                     the standard layout (mvu_gamepad_layout.h)
//   joystick nodes    the kernel's "/dev/input/js" nodes, read when the devices are opened; a device
//                     number is the position among the nodes that opened
// Either way every pad is read by its raw numbers, counted as the kernel's joystick nodes count them.
// Where a query takes a device, AnyDevice() reads every connected pad and AnyUnmappedDevice() every
// connected pad without the standard layout.

#include "moravel/core/mv_types.h"
#include "moravel/system/unstable/mvu_gamepad_layout.h"

namespace Moravel
{
namespace System
{
namespace Unstable
{

enum class InputDeviceBackend
{
    GameControllers,
    JoystickNodes,
};

class InputDeviceManager
{
public:
    // Close before opening again; returns the number of pads connected. When the game controllers
    // cannot start, the joystick nodes are opened instead (logged).
    static unsigned OpenDevices();
    static void CloseDevices();
    static void UpdateDevices();

    // The backend the next OpenDevices uses (the game controllers when the game is built with them).
    static void SetBackend(InputDeviceBackend backend);
    static InputDeviceBackend GetBackend();
    // Pads plugged in after opening are found by themselves (only the game controllers do).
    static bool FindsNewDevices();
    // A file of extra mapping lines read when the devices are opened (game controllers only).
    static void SetMappingsFile(const String& path);

    static unsigned GetAxisCount(const Core::uint8& device);
    static unsigned GetButtonCount(const Core::uint8& device);

    // Every update takes in all that the pads did since the one before, in order. A button that went
    // down and up again between two updates (a tap shorter than a frame) counts as pressed and released
    // in the update that takes it in, though it is no longer down; several taps count as one press. A
    // button held while its pad is plugged in is down but no press; a pad pulled out lets go of all it
    // held (released in that update) and its raw axes go back to where they rested when it connected.
    static bool IsButtonDown(const Core::uint8& device, const Core::uint8& button);
    // Pressed and released compare with the state before the button's latest event, so they hold until
    // the next event of that button; a tap also makes both true in the update that takes it in.
    static bool IsButtonPressed(const Core::uint8& device, const Core::uint8& button);
    static bool IsButtonReleased(const Core::uint8& device, const Core::uint8& button);
    // Edge-triggered: true only in the update that took in the button going down (up), so a button still
    // held from an earlier press does not count again (rebinding capture, last-used device detection).
    static bool IsButtonPressedThisUpdate(const Core::uint8& device, const Core::uint8& button);
    static bool IsButtonReleasedThisUpdate(const Core::uint8& device, const Core::uint8& button);

    // Raw value 0..65534, 32767 at rest.
    static int GetAxisValue(const Core::uint8& device, const Core::uint8& axis);
    // Range 0: 0..1 (about 0.5 at rest); range 1: about -1..1.
    static float GetAxisPercentage(const Core::uint8& device, const Core::uint8& axis, const int& range);

    // The raw axis of the pad's first hat read left-right (the next axis reads it up-down);
    // InvalidAxisIndex() for a pad without one.
    static Core::uint8 GetFirstHatAxis(const Core::uint8& device);

    // The pad in a slot is plugged in (a slot keeps its number while empty).
    static bool IsConnected(const Core::uint8& device);
    // The pad has the standard layout.
    static bool IsMapped(const Core::uint8& device);
    static PadFamily GetFamily(const Core::uint8& device);
    // Empty for no pad.
    static const char* GetDeviceName(const Core::uint8& device);
    // The pad's identity as mapping lines give it ("03000000..."); empty for no pad, and for every pad
    // of the joystick nodes, which have none.
    static const char* GetDeviceGuid(const Core::uint8& device);
    static unsigned GetConnectedCount();
    // Counts every pad pulled out since the program started.
    static Core::uint32 GetDisconnectionCount();

    // The standard layout; false and 0 for pads without it.
    static bool IsPadButtonDown(const Core::uint8& device, PadButton button);
    // Edges as the raw buttons' above.
    static bool IsPadButtonPressedThisUpdate(const Core::uint8& device, PadButton button);
    static bool IsPadButtonReleasedThisUpdate(const Core::uint8& device, PadButton button);
    // Sticks -1..1, triggers 0..1; an axis not yet seen at rest reads 0. Of several pads the reading
    // farthest from rest.
    static float GetPadAxis(const Core::uint8& device, PadAxis axis);

    static Core::uint8 InvalidDeviceIndex();
    static Core::uint8 InvalidButtonIndex();
    static Core::uint8 InvalidAxisIndex();
    static Core::uint8 AnyDevice();
    static Core::uint8 AnyUnmappedDevice();
    static const int kMaximumDevices = kPadCount;
};

extern InputDeviceManager theInputDeviceManager;

} // namespace Unstable
} // namespace System
} // namespace Moravel
