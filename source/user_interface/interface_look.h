#pragma once

// The look every menu and overlay of the game shares: the 1920 x 1080 design screen, the palette,
// the two caption set-ups, the screen dimmer, the interface sounds, and the mapping of window pixels
// onto the design screen. Nothing else in the game defines caption sizes or these colours.

#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_color.h"
#include "moravel/graphics/mv_pixel_space.h"
#include "moravel/math/mv_vector.h"

#include <string>

namespace MoravelExpress
{
namespace Graphics
{
class ShadowedText;
}
} // namespace MoravelExpress

namespace Vantorra
{

const Moravel::Math::Vector2 kScreenSize = Moravel::Math::Vector2{1920.0f, 1080.0f};
const Moravel::Math::Vector2 kScreenCenter = kScreenSize * 0.5f;
const Moravel::Math::Vector2 kLayoutPoint = Moravel::Math::Vector2{480.0f, 88.0f};
// The sprite sheet of the level menus: their tabs, panels, trophies and icons.
const char* const kLevelSelectSheet = "level_select_sheet";
// An origin exactly at the named point of a graphic, or a position at the screen's top left.
const Moravel::Math::Vector2 kNoOffset = Moravel::Math::Vector2{0.0f, 0.0f};
// The level-information panel; its leaderboard rows are placed from its centre.
const Moravel::Math::Vector2 kPanelSize = Moravel::Math::Vector2{948.0f, 468.0f};

// Entries that share a value are distinct constants on purpose: each names a use.
const Moravel::Graphics::Color kPanelTextColor(0xFFE6F9F8u);
const Moravel::Graphics::Color kOrangeColor(0xFFFF9F2Eu);
const Moravel::Graphics::Color kSkyBlueColor(0xFF5BBBEEu);
const Moravel::Graphics::Color kPeachColor(0xFFFFE6C9u);
const Moravel::Graphics::Color kLabelColor(0xFFFFF8F0u);
const Moravel::Graphics::Color kLabelFocusedColor(0xFFFFF8F0u);
const Moravel::Graphics::Color kLabelShadowColor(0xFF8B4E06u);
const Moravel::Graphics::Color kLabelFocusedShadowColor(0xFF3F86ACu);
const Moravel::Graphics::Color kPaleBlueColor(0xFFB5D0FFu);
const Moravel::Graphics::Color kSlateColor(0xFF6C7C99u);
const Moravel::Graphics::Color kMistColor(0xFFC7CFDDu);
const Moravel::Graphics::Color kDarkTextColor(0xFF0D1526u);
const Moravel::Graphics::Color kDarkTextFocusedColor(0xFF0D1526u);
const Moravel::Graphics::Color kGreenColor(0xFF6CA85Du);
const Moravel::Graphics::Color kSalmonColor(0xFFDF926Cu);
const Moravel::Graphics::Color kMintColor(0xFF55EFC4u);
const Moravel::Graphics::Color kRaceButtonColor(0xFF00B894u);
const Moravel::Graphics::Color kRaceButtonHighlightColor(0xFF55EFC4u);
const Moravel::Graphics::Color kNavyColor(0xFF0D1526u);

// Caption sizes: labels, buttons and tabs; text inside boxes and lists.
const float kLabelTextSize = 46.0f;
const float kFieldTextSize = 42.0f;
// What a widget's caption is made with before SetupInterfaceLabelText or SetupInterfaceFieldText gives it
// its look.
const Moravel::Graphics::Color kPlaceholderCaptionShadow(0xFF202020u);
const float kPlaceholderTextSize = 25.0f;

// The dark "nine" panels of the interface sheet draw their border line up to this many pixels inside
// their edge; what stands on a panel keeps kPanelMargin more away from it.
const float kPanelBorderInset = 15.0f;
const float kPanelMargin = 12.0f;

// A 1920 x 1080 box of black at alpha 170 that dims what lies behind a modal screen; the caller owns it.
Moravel::Graphics::BoxShape* CreateScreenDimmer();

// Both change only text, font (the built-in one), size and colours; origin, position and scale stay.
void SetupInterfaceLabelText(const std::string& text, MoravelExpress::Graphics::ShadowedText& caption);
void SetupInterfaceFieldText(const std::string& text, MoravelExpress::Graphics::ShadowedText& caption);

// Each plays its event of the "audio_events" table and lets it run to its end.
void PlayInterfaceSelectSound();
void PlayInterfaceBackSound();
void PlayInterfaceFocusSound();

// Where the design screen sits in the window: scaled so its height fills the window height and
// placed left, centred or right.
enum InterfaceAlignment : int
{
    kAlignLeft = 0,
    kAlignCenter = 1,
    kAlignRight = 2,
};

// Design-screen pixels per window pixel.
float GetInterfacePointerScale(Moravel::Graphics::PixelSpace windowHeight);
// The design-screen x of the window's left edge, truncated toward zero; negative for windows wider
// than 16:9.
int GetInterfaceOffsetX(Moravel::Graphics::PixelSpace windowWidth, Moravel::Graphics::PixelSpace windowHeight,
                        InterfaceAlignment alignment);
// The mouse in design-screen pixels for the current window and alignment.
Moravel::Math::Vector2 GetInterfaceMousePosition(InterfaceAlignment alignment = kAlignCenter);

} // namespace Vantorra
