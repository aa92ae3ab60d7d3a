/*
 * Translates between the standard buttons and axes and their text names with two tables indexed by
 * the enumeration value, so a new enumerator needs its name at the same position.
 */
#include "moravel/system/unstable/mvu_gamepad_layout.h"

#include <cstring>

namespace Moravel
{
namespace System
{
namespace Unstable
{

namespace
{

// In enumeration order; the names of the mapping database's own text format.
const char* const kPadButtonNames[PadButtonCount] = {
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "leftstick",
    "rightstick",
    "leftshoulder",
    "rightshoulder",
    "dpup",
    "dpdown",
    "dpleft",
    "dpright",
    "misc1",
    "paddle1",
    "paddle2",
    "paddle3",
    "paddle4",
    "touchpad",
};

// The position is the PadAxis value: index 4, "lefttrigger", is PadLeftTrigger.
const char* const kPadAxisNames[PadAxisCount] = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger",
};

} // namespace

const char* GetPadButtonName(PadButton button)
{
    // The enumeration is unsigned, so the upper bound is the only check needed; PadButtonCount
    // itself already gives null.
    return button < PadButtonCount ? kPadButtonNames[button] : nullptr;
}

const char* GetPadAxisName(PadAxis axis)
{
    return axis < PadAxisCount ? kPadAxisNames[axis] : nullptr;
}

// Compares the whole name with case, so "A" does not match "a". The name must not be null, and
// without a match the output is left untouched.
bool FindPadButton(const char* name, PadButton& button)
{
    for (int index = 0; index < PadButtonCount; ++index)
    {
        if (0 == std::strcmp(name, kPadButtonNames[index]))
        {
            button = static_cast<PadButton>(index);
            return true;
        }
    }
    return false;
}

bool FindPadAxis(const char* name, PadAxis& axis)
{
    for (int index = 0; index < PadAxisCount; ++index)
    {
        if (0 == std::strcmp(name, kPadAxisNames[index]))
        {
            axis = static_cast<PadAxis>(index);
            return true;
        }
    }
    return false;
}

} // namespace Unstable
} // namespace System
} // namespace Moravel
