#pragma once

// What a player reads for an input of the standard gamepad layout, as the pads of each family label it:
// "A" on an Xbox pad is "Cross" on a PlayStation pad; the right trigger is "R2" there and "ZR" on a
// Nintendo pad. A stick's half reads "Left stick left", the whole stick "Left stick left/right".

#include "moravel/system/unstable/mvu_gamepad_layout.h"

#include <string>

namespace Vantorra
{

std::string GetPadButtonDisplayName(Moravel::System::Unstable::PadButton button,
                                    Moravel::System::Unstable::PadFamily family);
// half: 0 the whole axis, -1 towards its low end (left, up), 1 towards its high end (right, down).
std::string GetPadAxisDisplayName(Moravel::System::Unstable::PadAxis axis, int half,
                                  Moravel::System::Unstable::PadFamily family);

} // namespace Vantorra
