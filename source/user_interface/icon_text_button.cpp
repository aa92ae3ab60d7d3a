/*
 * Puts an icon and a caption on a button plate and lays them out once, in the constructor. The
 * parts are scaled and given their text, then placed along the plate's middle line, and at last
 * registered with the base button under its four states. States share parts: the icon serves all
 * four, and Active and Focused use the same plate and caption, so they look alike.
 */
#include "user_interface/icon_text_button.h"

#include "moravel/graphics/mv_text_font.h"
#include "user_interface/interface_look.h"
#include "user_interface/interface_widgets.h"
#include "user_interface/text_fitting.h"

namespace Unstable = MoravelExpress::Interface::Unstable;
using Moravel::Graphics::Sprite;

const char* const Vantorra::Interface::kGameIconsSheet = "game_icons_sheet";

namespace
{

const float kIconWidth = 60.0f;
const float kIconLeft = 14.0f;
// Between the icon's right edge and the caption, and the room the caption leaves at the plate's end.
const float kIconCaptionGap = 28.0f;
const float kCaptionEndMargin = 14.0f;

} // namespace

Vantorra::Interface::IconTextButton::IconTextButton(const std::string& iconName, const std::string& caption)
    : mIcon(kGameIconsSheet, iconName), mNormal(kInterfaceSheet, "button_normal"),
      mActive(kInterfaceSheet, "button_active"), mDisabled(kInterfaceSheet, "button_disabled"),
      mCaption(std::string(), Moravel::Graphics::BuiltInFontName, kPlaceholderCaptionShadow,
               kPlaceholderTextSize),
      mActiveCaption(std::string(), Moravel::Graphics::BuiltInFontName, kPlaceholderCaptionShadow,
                     kPlaceholderTextSize)
{
    const float iconPixelWidth = static_cast<float>(mIcon.GetPixelWidth());
    // Brings an icon of any width to 60 pixels, so one 120 wide gets 0.5. A width of zero falls
    // back to 1 instead of dividing by zero.
    const float iconScale = iconPixelWidth > 0.0f ? kIconWidth / iconPixelWidth : 1.0f;
    mIcon.SetScale(iconScale);
    // The icon is left out because it has its own scale. The casts give the braced list one
    // element type, which the loop needs.
    for (Moravel::Graphics::Graphic* graphic :
         {static_cast<Moravel::Graphics::Graphic*>(&mNormal), static_cast<Moravel::Graphics::Graphic*>(&mActive),
          static_cast<Moravel::Graphics::Graphic*>(&mDisabled), static_cast<Moravel::Graphics::Graphic*>(&mCaption),
          static_cast<Moravel::Graphics::Graphic*>(&mActiveCaption)})
    {
        graphic->SetScale(kWidgetScale);
    }

    SetupInterfaceLabelText(caption, mCaption);
    SetupInterfaceLabelText(caption, mActiveCaption);
    // Has to follow the set-up, which gives both captions the ordinary shadow.
    mActiveCaption.SetShadowColor(kLabelFocusedShadowColor);

    // Icon and caption sit on the middle line of the drawn plate; the plates keep their top-left origin.
    const float middle = static_cast<float>(mNormal.GetPixelHeight()) * 0.5f * kWidgetScale;
    const Moravel::Math::Vector2 noOffset{0.0f, 0.0f};
    // With the icon scaled to 60 this is 88. kIconLeft is not part of the sum: the icon stands at
    // 14 and ends at 74.
    const float captionLeft = iconPixelWidth * iconScale + kIconCaptionGap;
    const float plateWidth = static_cast<float>(mNormal.GetPixelWidth()) * kWidgetScale;
    for (MoravelExpress::Graphics::ShadowedText* text : {&mCaption, &mActiveCaption})
    {
        text->SetOrigin(Moravel::Graphics::CenterLeft, noOffset);
        text->SetPosition(captionLeft, middle);
        // Fitted after the set-up, which sets the text and size being measured. A plate drawn 400
        // wide leaves 400 - 88 - 14 = 298 pixels.
        FitTextWidth(*text, plateWidth - captionLeft - kCaptionEndMargin, kWidgetScale);
    }
    mIcon.SetOrigin(Moravel::Graphics::CenterLeft, noOffset);
    mIcon.SetPosition(kIconLeft, middle);

    mDisabled.SetColor(Moravel::Graphics::Color(0xFFFF0000u));

    AddGraphic(Unstable::Normal, mNormal);
    AddGraphic(Unstable::Normal, mIcon);
    AddGraphic(Unstable::Normal, mCaption);
    AddGraphic(Unstable::Disabled, mDisabled);
    AddGraphic(Unstable::Disabled, mIcon);
    AddGraphic(Unstable::Disabled, mCaption);
    AddGraphic(Unstable::Active, mActive);
    AddGraphic(Unstable::Active, mIcon);
    AddGraphic(Unstable::Active, mActiveCaption);
    AddGraphic(Unstable::Focused, mActive);
    AddGraphic(Unstable::Focused, mIcon);
    AddGraphic(Unstable::Focused, mActiveCaption);

    // The normal plate's drawn size stands for the button in all states.
    SetSize(static_cast<Unstable::PixelSpace>(static_cast<float>(mNormal.GetPixelWidth()) * kWidgetScale),
            static_cast<Unstable::PixelSpace>(static_cast<float>(mNormal.GetPixelHeight()) * kWidgetScale));
}

Vantorra::Interface::IconTextButton::~IconTextButton() = default;
