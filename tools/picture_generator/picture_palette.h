#pragma once

// The one palette every picture is drawn from: the interface's named colours, and lighter and
// darker shades of them made with Lighter and Darker. Nothing else picks a colour of its own.

#include "picture_canvas.h"

namespace Pictures
{
namespace Palette
{

const Colour kPanelText = Hex(0xFFE6F9F8);
const Colour kOrange = Hex(0xFFFF9F2E);
const Colour kGold = Hex(0xFFFFC933);
const Colour kSkyBlue = Hex(0xFF5BBBEE);
const Colour kPeach = Hex(0xFFFFE6C9);
const Colour kLabel = Hex(0xFFFFF8F0);
const Colour kLabelShadow = Hex(0xFF8B4E06);
const Colour kFocusShadow = Hex(0xFF3F86AC);
const Colour kPaleBlue = Hex(0xFFB5D0FF);
const Colour kSlate = Hex(0xFF6C7C99);
const Colour kMist = Hex(0xFFC7CFDD);
const Colour kNavy = Hex(0xFF0D1526);
const Colour kGreen = Hex(0xFF6CA85D);
const Colour kSalmon = Hex(0xFFDF926C);
const Colour kMint = Hex(0xFF55EFC4);
const Colour kRaceGreen = Hex(0xFF00B894);
const Colour kBlue = Hex(0xFF2E9FFF);
const Colour kRed = Hex(0xFFFF7675);
const Colour kDeepRed = Hex(0xFFD63031);
const Colour kWhite = Hex(0xFFFFFFFF);
const Colour kClear = Hex(0x00000000);

} // namespace Palette
} // namespace Pictures
