/*
 * Turns a button or axis into display text by using its enum value as an index into constant
 * tables. Buttons and triggers share one row type and one choice by family; stick names are the
 * same for every family and are joined from words.
 */
#include "game/pad_names.h"

namespace
{

namespace Pads = Moravel::System::Unstable;

// Per button: the Xbox name, the PlayStation name, the Nintendo name. The D-pad and the paddles are
// called alike on every pad.
struct PadButtonNames
{
    const char* xbox;
    const char* playStation;
    const char* nintendo;
};

// The button's value is the row index, so the rows must keep the order of PadButton.
const PadButtonNames kPadButtonDisplayNames[Pads::PadButtonCount] = {
    {"A", "Cross", "A"},
    {"B", "Circle", "B"},
    {"X", "Square", "X"},
    {"Y", "Triangle", "Y"},
    {"Back", "Share", "Minus"},
    {"Guide", "PS", "Home"},
    {"Start", "Options", "Plus"},
    {"Left stick click", "L3", "Left stick click"},
    {"Right stick click", "R3", "Right stick click"},
    {"LB", "L1", "L"},
    {"RB", "R1", "R"},
    {"D-pad up", "D-pad up", "D-pad up"},
    {"D-pad down", "D-pad down", "D-pad down"},
    {"D-pad left", "D-pad left", "D-pad left"},
    {"D-pad right", "D-pad right", "D-pad right"},
    {"Share", "Mic", "Capture"},
    {"Paddle 1", "Paddle 1", "Paddle 1"},
    {"Paddle 2", "Paddle 2", "Paddle 2"},
    {"Paddle 3", "Paddle 3", "Paddle 3"},
    {"Paddle 4", "Paddle 4", "Paddle 4"},
    {"Touchpad", "Touchpad", "Touchpad"},
};

const char* ForFamily(const PadButtonNames& names, Pads::PadFamily family)
{
    switch (family)
    {
    case Pads::PadFamily::PlayStation:
        return names.playStation;
    case Pads::PadFamily::Nintendo:
        return names.nintendo;
    // A family without a case of its own reads the Xbox names.
    default:
        return names.xbox;
    }
}

// The stick's name and the words for its low end, its high end and both.
struct StickNames
{
    const char* stick;
    const char* low;
    const char* high;
    const char* both;
};

// Indexed by the axis value itself: X before Y, left stick before right.
const StickNames kStickDisplayNames[] = {
    {"Left stick", "left", "right", "left/right"},
    {"Left stick", "up", "down", "up/down"},
    {"Right stick", "left", "right", "left/right"},
    {"Right stick", "up", "down", "up/down"},
};

// Indexed by the distance from PadLeftTrigger.
const PadButtonNames kTriggerDisplayNames[] = {
    {"Left trigger", "L2", "ZL"},
    {"Right trigger", "R2", "ZR"},
};

} // namespace

std::string Vantorra::GetPadButtonDisplayName(Pads::PadButton button, Pads::PadFamily family)
{
    return button < Pads::PadButtonCount ? ForFamily(kPadButtonDisplayNames[button], family) : "---";
}

std::string Vantorra::GetPadAxisDisplayName(Pads::PadAxis axis, int half, Pads::PadFamily family)
{
    // Triggers leave here, before the stick table is indexed; half plays no part in their names.
    if (Pads::IsPadTrigger(axis))
    {
        return ForFamily(kTriggerDisplayNames[axis - Pads::PadLeftTrigger], family);
    }
    if (axis >= Pads::PadAxisCount)
    {
        return "---";
    }
    const StickNames& names = kStickDisplayNames[axis];
    // Row 1 with half -1 gives "Left stick up", with 0 "Left stick up/down".
    return std::string(names.stick) + " " + (half < 0 ? names.low : (half > 0 ? names.high : names.both));
}
