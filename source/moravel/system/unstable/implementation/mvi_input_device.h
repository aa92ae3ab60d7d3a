#pragma once

// One gamepad as the input device manager keeps it, whichever backend fills it: its raw buttons and
// axes numbered as the kernel's joystick nodes number them, and, for a pad the mapping database knows,
// the same pad in the standard layout. Fixed size: a frame that reads pads allocates nothing.

#include "moravel/core/mv_types.h"
#include "moravel/system/unstable/mvu_gamepad_layout.h"

namespace mvImplementation
{

struct InputDevice
{
    static constexpr int kMaximumButtons = 32;
    static constexpr int kMaximumAxes = Moravel::System::Unstable::kRawPadAxisCount;
    static constexpr int kNameLength = 64;

    Moravel::Core::uint8 slot = 0;
    Moravel::Core::uint8 buttonCount = 0;
    Moravel::Core::uint8 axisCount = 0;
    // The raw axis of the first hat's left-right (its up-down follows), 255 for a pad without a hat.
    Moravel::Core::uint8 firstHatAxis = 255;
    // [button][0] current, [button][1] the state before the button's latest event.
    Moravel::Core::uint8 buttons[kMaximumButtons][2] = {};
    // 1 when an event of the latest update took the button from up to down (from down to up): a press
    // and release between two updates leaves both set, so the press is not lost.
    Moravel::Core::uint8 wentDownInUpdate[kMaximumButtons] = {};
    Moravel::Core::uint8 wentUpInUpdate[kMaximumButtons] = {};
    // Kernel value plus 32767: 0..65534, 32767 at rest, 0 before any event.
    Moravel::Core::int32 axes[kMaximumAxes] = {};
    // The raw axes as the pad was found when it connected: what they go back to when it is pulled out.
    Moravel::Core::int32 restingAxes[kMaximumAxes] = {};

    // Button changes go into the input event log (moravel/system/mv_input_events.h) once the pad has
    // settled: what it holds as it connects is no press.
    bool recordsEvents = false;
    // A slot whose pad was pulled out stays with everything let go until another pad takes it.
    bool connected = true;
    // The pad has the standard layout (the mapping database knows it).
    bool mapped = false;
    Moravel::System::Unstable::PadFamily family = Moravel::System::Unstable::PadFamily::Unknown;
    Moravel::Core::uint8 padButtons[Moravel::System::Unstable::PadButtonCount][2] = {};
    Moravel::Core::uint8 padWentDownInUpdate[Moravel::System::Unstable::PadButtonCount] = {};
    Moravel::Core::uint8 padWentUpInUpdate[Moravel::System::Unstable::PadButtonCount] = {};
    // Sticks -32768..32767, triggers 0..32767.
    Moravel::Core::int16 padAxes[Moravel::System::Unstable::PadAxisCount] = {};
    // A standard axis counts only once it has been seen near its rest: one stuck at an end from the
    // start (a broken stick, a pedal read as a trigger) moves nothing.
    bool padAxisSeenAtRest[Moravel::System::Unstable::PadAxisCount] = {};
    char name[kNameLength] = {};
    // The pad's identity as mapping lines give it (32 hex digits); empty where the backend has none.
    static constexpr int kGuidLength = 33;
    char guid[kGuidLength] = {};
};

// Forgets the edges of the previous update; called before an update takes in its events.
void BeginInputDeviceUpdate(InputDevice& device);
// Forgets every edge and makes the buttons' present state their earlier one too: what a pad holds as it
// connects is where its buttons are, not presses. Its button changes are events from now on.
void SettleInputDevice(InputDevice& device);
// Lets go of every button and sets the axes back to how the pad was found; the pad's slot stays.
void ReleaseInputDevice(InputDevice& device);
// A standard axis reading updated with its rest check.
void SetPadAxis(InputDevice& device, int axis, Moravel::Core::int16 value);
// A standard button updated as a raw one is by an event.
void SetPadButton(InputDevice& device, int button, bool down);
// A raw button updated by an event.
void SetRawButton(InputDevice& device, int button, bool down);
// A raw button's state as a pad reports it when it is opened: no edge.
void SetRawButtonUnchanged(InputDevice& device, int button, bool down);
// Keeps a copy of the name, cut to fit.
void SetInputDeviceName(InputDevice& device, const char* name);

} // namespace mvImplementation
