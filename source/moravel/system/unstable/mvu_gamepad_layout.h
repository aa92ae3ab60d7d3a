#pragma once

// The standard gamepad layout: the named buttons and axes every pad the mapping database knows is read
// through (A B X Y, shoulders, triggers, D-pad, sticks, Back, Guide, Start), the families whose
// pictures and names differ, and the text names binding strings use for them ("a", "righttrigger").
// A pad the database does not know has no layout; it is read by its raw button and axis numbers.

#include "moravel/core/mv_types.h"

namespace Moravel
{
namespace System
{
namespace Unstable
{

// Gamepads are numbered 0 to kPadCount - 1, whichever backend reads them.
constexpr int kPadCount = 8;
// Raw axes read of each pad (its own axes, then each hat as two); any beyond are not read.
constexpr int kRawPadAxisCount = 16;

enum PadButton : Core::uint8
{
    PadA = 0,
    PadB,
    PadX,
    PadY,
    PadBack,
    PadGuide,
    PadStart,
    PadLeftStick,
    PadRightStick,
    PadLeftShoulder,
    PadRightShoulder,
    PadDPadUp,
    PadDPadDown,
    PadDPadLeft,
    PadDPadRight,
    PadMisc1,
    PadPaddle1,
    PadPaddle2,
    PadPaddle3,
    PadPaddle4,
    PadTouchpad,
    PadButtonCount
};

// Sticks read -1..1 (left and up negative), triggers 0..1.
enum PadAxis : Core::uint8
{
    PadLeftX = 0,
    PadLeftY,
    PadRightX,
    PadRightY,
    PadLeftTrigger,
    PadRightTrigger,
    PadAxisCount
};

// Which pictures and names a pad's buttons have. Unknown: a pad without the standard layout (raw
// numbers only). Xbox also stands for every other pad with the standard layout.
enum class PadFamily : Core::uint8
{
    Unknown = 0,
    Xbox,
    PlayStation,
    Nintendo,
};

// The binding-string names ("a", "dpup", "leftshoulder"; "leftx", "righttrigger"); null beyond the count.
const char* GetPadButtonName(PadButton button);
const char* GetPadAxisName(PadAxis axis);
// False when the text is no such name.
bool FindPadButton(const char* name, PadButton& button);
bool FindPadAxis(const char* name, PadAxis& axis);

inline bool IsPadTrigger(PadAxis axis)
{
    return axis == PadLeftTrigger || axis == PadRightTrigger;
}

} // namespace Unstable
} // namespace System
} // namespace Moravel
