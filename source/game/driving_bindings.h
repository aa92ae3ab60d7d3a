#pragma once

// The driving controls as the player's settings bind them: each control reads its gamepad binding and its
// key, the steering reads each side of a centred axis, and throttle and brake share one axis when the
// settings give both the same key binding (as files from before the gamepad bindings may).
//
// A pad the mapping database does not know reads no standard name. Where a control's gamepad binding does
// not read on it (a standard name, or raw numbers of another pad), such a pad reads the control's default on
// raw numbers instead, where most of these pads have it: the first stick (axis 0) steers, the right
// shoulder (button 5) is the throttle, the left one (button 4) the brake, button 3 resets. A control the
// player cleared reads nothing.

#include "corsaline/player_racecar_controller.h"
#include "game/user_settings.h"
#include "moravel/core/mv_types.h"

#include <cstddef>
#include <string>

namespace Vantorra
{

// The driving controls in the order the settings screen lists them.
enum DrivingControl : size_t
{
    kThrottleControl,
    kBrakeControl,
    kSteerLeftControl,
    kSteerRightControl,
    kResetControl,
    kDrivingControlCount,
};

// Fills empty bindings (as a fresh RacecarControllerBindings holds them) from the settings, for the pads
// connected now: make them again when pads come and go.
void MakeDrivingBindings(const UserSettings& settings, Corsaline::RacecarControllerBindings& bindings);
bool IsSingleAxisThrottleBrake(const UserSettings& settings);

// The control's gamepad binding in the settings.
const std::string& GetPadBinding(const UserSettings& settings, DrivingControl control);
// What a pad the mapping database does not know reads for a control with this gamepad binding: the
// control's raw default ("j0_5", read on every such pad) for a standard name, else the binding itself.
std::string GetUnknownPadBinding(DrivingControl control, const std::string& binding);

// A raw button number some driving control reads on a pad without the standard layout (its binding or its
// raw default).
bool IsRawButtonBoundToDriving(const UserSettings& settings, int button);

// Whether the pad in a slot reads the control's gamepad binding: raw numbers it has on the pad they belong
// to (or the slot they name), a standard name on a pad with the standard layout, the raw default (when it
// has that input) on any other pad without it.
bool DoesPadReadBinding(Moravel::Core::uint8 device, DrivingControl control, const UserSettings& settings);
// For the pad in use (a slot; any other number for every connected pad) when it cannot drive (it reads no
// throttle or no steering), a line that says so and where to bind it; empty when it can.
std::string DescribePadsThatCannotDrive(const UserSettings& settings, int padInUse = -1);

} // namespace Vantorra
