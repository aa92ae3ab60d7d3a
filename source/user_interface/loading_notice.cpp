/*
 * Keeps a dimmer, a spinner and two texts in one graphic list that the menu can switch on and off.
 * Show sets the detail line and clears the drawn flag, and the next render sets it again. That
 * flag is the signal the menu waits for before it starts work that blocks.
 */
#include "user_interface/loading_notice.h"

#include "moravel/graphics/mv_color.h"
#include "user_interface/interface_look.h"
#include "user_interface/interface_widgets.h"

namespace Vantorra
{
namespace Interface
{

namespace
{

// The dimmer of the modal screens, a little darker: the menu behind is no longer in use.
const Moravel::Graphics::Color kNoticeDimColor(0xC0000000u);
// The spinner left of the label, the track line under both, around the screen's centre.
const float kSpinnerScale = 2.5f;
// On a design screen 1920 wide the spinner's centre is at 810 and the label starts at 870.
const float kSpinnerX = kScreenCenter.x - 150.0f;
const float kLabelX = kScreenCenter.x - 90.0f;
const float kDetailGap = 56.0f;

} // namespace

LoadingNotice::LoadingNotice()
    : mDimmer(kNoticeDimColor, kNoOffset, kScreenSize.x, kScreenSize.y), mSpinner(kInterfaceSheet, "spinner"),
      mLabel("Loading", Moravel::Graphics::BuiltInFontName, kPlaceholderCaptionShadow, kPlaceholderTextSize),
      mDetail(std::string(), Moravel::Graphics::BuiltInFontName, kPlaceholderCaptionShadow,
              kPlaceholderTextSize),
      mDrawn(false)
{
    SetupInterfaceLabelText("Loading", mLabel);
    SetupInterfaceFieldText(std::string(), mDetail);
    mSpinner.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    mSpinner.SetScale(kSpinnerScale);
    mSpinner.SetPosition(kSpinnerX, kScreenCenter.y);
    mLabel.SetOrigin(Moravel::Graphics::CenterLeft, kNoOffset);
    mLabel.SetPosition(kLabelX, kScreenCenter.y);
    // The dimmer goes in first, beneath the spinner and the texts.
    AddGraphic(mDimmer);
    AddGraphic(mSpinner);
    AddGraphic(mLabel);
    AddGraphic(mDetail);
    SetVisible(false);
}

LoadingNotice::~LoadingNotice()
{
    // The list refers to members, which are destroyed before the base class, so it is emptied
    // while they still exist.
    ClearGraphics();
}

void LoadingNotice::Show(const std::string& detail)
{
    mDetail.SetText(detail);
    mDetail.SetOrigin(Moravel::Graphics::TopCenter, kNoOffset);
    mDetail.SetPosition(kScreenCenter.x, kScreenCenter.y + kDetailGap);
    // A frame drawn during an earlier showing must not count for this one.
    mDrawn = false;
    SetVisible(true);
}

void LoadingNotice::Hide()
{
    SetVisible(false);
    mDrawn = false;
}

void LoadingNotice::SetColor(const Moravel::Graphics::Color& color)
{
    // Goes straight to Graphic, past the list's own handling, so the colour does not reach the
    // members.
    Graphic::SetColor(color);
}

void LoadingNotice::OnUpdate(float deltaTime)
{
    GraphicList::OnUpdate(deltaTime);
    // One full turn a second: a frame of 1/60 second turns it by 6 degrees.
    mSpinner.SetRotation(mSpinner.GetRotation() - kSpinDegreesPerSecond * deltaTime);
}

void LoadingNotice::OnRender()
{
    GraphicList::OnRender();
    // Set only after the members have been rendered, and kept until the next Show or Hide.
    mDrawn = true;
}

} // namespace Interface
} // namespace Vantorra
