#pragma once

// Gamepads for tests without hardware: the input device manager opened with its game controller backend
// (SDL's) for the lifetime of the object, and SDL's virtual pads attached, pressed and pulled out through
// it. A pad attached or changed reaches the manager at its next UpdateDevices (Update here). SDL is kept
// off udev (SDL_JOYSTICK_DISABLE_UDEV), so only these pads exist.

#include "moravel/core/mv_types.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"

#include <string>

namespace VantorraTest
{

// Raw numbering of a pad as the kernel's joystick driver gives it.
struct RawPadLayout
{
    const char* name;
    int axes;
    int buttons;
    int hats;
};

// The numbering of three common pads under Linux (xpad, hid-playstation, hid-nintendo): the D-pad is a
// hat, which the kernel counts as the two axes after the others.
extern const RawPadLayout kXpadLayout;
extern const RawPadLayout kPlayStationLayout;
extern const RawPadLayout kSwitchProLayout;

class VirtualGamepads
{
public:
    VirtualGamepads();
    ~VirtualGamepads();
    VirtualGamepads(const VirtualGamepads&) = delete;
    VirtualGamepads& operator=(const VirtualGamepads&) = delete;

    // Handles; the pad reaches the manager at the next update.
    int AttachStandard(const char* name = "Virtual standard pad", Moravel::Core::uint16 vendor = 0,
                       Moravel::Core::uint16 product = 0);
    // A vendor the mapping database does not know keeps the pad unknown until a mapping is added.
    int AttachRaw(const RawPadLayout& layout, Moravel::Core::uint16 vendor = 0x1209,
                  Moravel::Core::uint16 product = 0x0001);
    void Detach(int pad);

    void Button(int pad, int button, bool down);
    void Axis(int pad, int axis, Moravel::Core::int16 value);
    void Hat(int pad, int hat, Moravel::Core::uint8 value);
    // Queues that many events of raw button 0 going down and up, the pad's state unchanged.
    void Flood(int pad, int events);
    // The mapping line's identity part for the pad ("03000000...").
    std::string Guid(int pad) const;
    // Adds mapping lines (the database's format); returns how many were taken.
    int AddMappings(const std::string& text);

    // One device update of the input device manager.
    void Update() const;

private:
    Moravel::System::Unstable::InputDeviceBackend mPreviousBackend;
};

// A mapping line for a pad of the given numbering: xpad's, hid-playstation's or hid-nintendo's layout.
std::string XpadMapping(const std::string& guid);
std::string PlayStationMapping(const std::string& guid);
std::string SwitchProMapping(const std::string& guid);

} // namespace VantorraTest
