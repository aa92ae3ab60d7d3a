#pragma once

// Gamepads through SDL2's game controller part (SDL started for game controllers alone: no video, the
// window stays ours). Every pad has a slot (kPadCount of them); a pad plugged in takes the lowest free slot
// and a pad pulled out leaves its slot with every input let go. A pad the mapping database knows is also read
// in the standard layout; every pad is read by its raw numbers, counted as the kernel's joystick nodes count
// them (the buttons in the same order, the axes, then each hat as an x and a y axis).

#include "moravel/core/mv_types.h"
#include "moravel/system/unstable/implementation/mvi_input_device.h"

#include <vector>

namespace mvImplementation
{

// Starts SDL's game controller part, loads the extra mappings and opens the pads there are; the vector
// gets every slot. False, with a log line, when SDL cannot start (the caller falls back).
bool OpenGameControllers(std::vector<InputDevice>& devices);
void CloseGameControllers(std::vector<InputDevice>& devices);
// Takes in what the pads did since the last update, pads plugged in and pulled out too; returns how
// many were pulled out.
unsigned UpdateGameControllers(std::vector<InputDevice>& devices);

// The player's file of mapping lines, read with SDL_GAMECONTROLLERCONFIG and SDL_GAMECONTROLLERCONFIG_FILE when
// the pads are opened (mvi_gamepad_mappings.h): what the time at opening does not add is added a slice of
// each update after, and pads the lines map are then opened again with the standard layout.
void SetGamepadMappingsFile(const Moravel::String& path);

// SDL's device index of the joystick with this instance id (an SDL_JoystickID), or -1 when it is gone.
int DeviceIndexOfJoystick(Moravel::Core::int32 instance);

} // namespace mvImplementation
