#pragma once

// The driving controls as the player's settings bind them: each control reads its gamepad binding and its
// key, the steering reads each side of a centred axis, and throttle and brake share one axis when the
// settings give both the same key binding (as files from before the gamepad bindings may).

#include "corsaline/player_racecar_controller.h"
#include "game/user_settings.h"

namespace Vantorra
{

// Fills empty bindings (as a fresh RacecarControllerBindings holds them) from the settings.
void MakeDrivingBindings(const UserSettings& settings, Corsaline::RacecarControllerBindings& bindings);
bool IsSingleAxisThrottleBrake(const UserSettings& settings);

} // namespace Vantorra
