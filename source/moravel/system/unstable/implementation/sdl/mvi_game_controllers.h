#pragma once

// Gamepads through SDL2's game controller part (SDL started for game controllers alone: no video, the
// window stays ours). Every pad has a slot 0 to 7; a pad plugged in takes the lowest free slot and a
// pad pulled out leaves its slot with every input let go. A pad the mapping database knows is also
// read in the standard layout; every pad is read by its raw numbers, counted as the kernel's joystick
// nodes count them (the buttons in the same order, the axes, then each hat as an x and a y axis).

#include "moravel/core/mv_types.h"
#include "moravel/system/unstable/implementation/mvi_input_device.h"

#include <vector>

namespace mvImplementation
{

// Starts SDL's game controller part, loads the extra mappings and opens the pads there are; the vector
// gets the eight slots. False, with a log line, when SDL cannot start (the caller falls back).
bool OpenGameControllers(std::vector<InputDevice>& devices);
void CloseGameControllers(std::vector<InputDevice>& devices);
// Takes in what the pads did since the last update, pads plugged in and pulled out too; returns how
// many were pulled out.
unsigned UpdateGameControllers(std::vector<InputDevice>& devices);

// A file of mapping lines (the database's text format, one pad a line, "#" starts a comment) read when
// the pads are opened; each line that is not a mapping is logged and skipped.
void SetGamepadMappingsFile(const Moravel::String& path);
// Adds the mapping lines of a text as the file's are added; returns how many were taken.
int AddGamepadMappings(const Moravel::String& text, const Moravel::String& source);

} // namespace mvImplementation
