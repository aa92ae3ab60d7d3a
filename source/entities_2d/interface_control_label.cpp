/*
 * Lays out a control icon with a caption to its right and reports the size of the pair. The
 * constructor scales the icon and places the caption from the icon's scaled width. CenterOn and
 * GetPixelWidth derive their numbers from that same width, so the three must agree on the layout.
 */
#include "entities_2d/interface_control_label.h"

#include "user_interface/monospaced_text.h"

namespace
{

const float kIconHeight = 36.0f;
const float kLabelCaptionGap = 20.0f;

} // namespace

Vantorra::InterfaceControlLabel::InterfaceControlLabel(const std::string& caption, const std::string& keyName,
                                                       const std::string& controllerName)
    : Moravel::Game::Entity("InterfaceControlLabel"), mIcon(keyName, controllerName),
      mCaption(caption, Interface::kMonospacedFontFile, 18.0f)
{
    AddGraphic(mIcon);
    AddGraphic(mCaption);
    const float iconHeight = static_cast<float>(mIcon.GetImage().GetPixelHeight());
    // Brings the key cap to 36 pixels high: an image 72 high gets scale 0.5. An image without
    // height keeps scale 1, which avoids a division by zero.
    mIcon.SetScale(iconHeight > 0.0f ? kIconHeight / iconHeight : 1.0f);
    // The caption starts 20 pixels right of the icon's right edge, centred on it; the scale found for
    // the key cap stays when the icon shows a gamepad button.
    mCaption.SetOrigin(Moravel::Graphics::CenterLeft, Moravel::Math::Vector2{0.0f, 0.0f});
    const float iconWidth = static_cast<float>(mIcon.GetImage().GetPixelWidth()) * mIcon.GetScale().x;
    mCaption.SetPosition(mIcon.GetPosition().x + iconWidth * 0.5f + kLabelCaptionGap, mIcon.GetPosition().y);
    mCaption.SetColor(Moravel::Graphics::Color(Moravel::Graphics::Black));
}

Vantorra::InterfaceControlLabel::~InterfaceControlLabel() = default;

void Vantorra::InterfaceControlLabel::CenterOn(float x, float y)
{
    // The entity's position is the icon's centre.
    const float iconWidth = static_cast<float>(mIcon.GetImage().GetPixelWidth()) * mIcon.GetScale().x;
    // Goes to the pair's left edge, then half an icon right. With an icon 36 wide and a caption
    // 144 wide the pair is 200 wide; centred on x = 400 it starts at 300 and the icon's centre
    // goes to 318.
    SetPosition(x - static_cast<float>(GetPixelWidth()) * 0.5f + iconWidth * 0.5f, y);
}

Moravel::Graphics::PixelSpace Vantorra::InterfaceControlLabel::GetPixelWidth() const
{
    const float iconWidth = static_cast<float>(mIcon.GetImage().GetPixelWidth()) * mIcon.GetScale().x;
    // The 20 is the gap of kLabelCaptionGap; change both together or CenterOn is off.
    return static_cast<Moravel::Graphics::PixelSpace>(mCaption.GetPixelWidth() + static_cast<int>(iconWidth) +
                                                      20);
}

Moravel::Graphics::PixelSpace Vantorra::InterfaceControlLabel::GetPixelHeight() const
{
    return mCaption.GetPixelHeight();
}
