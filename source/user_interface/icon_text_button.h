#pragma once

// The overlay and title buttons: the skinned button plate of the "interface_sheet" with an icon of the
// "game_icons_sheet" at its left end (drawn 60 pixels wide) and a caption beside it. Focused and Active show
// the highlighted plate and the caption with its focus shadow; Disabled shows the plate tinted red.
// Behaviour (navigation, activation, pointer) is the framework button's.

#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/express/interface/mvx_interface_button.h"
#include "moravel/graphics/mv_sprite.h"

#include <string>

namespace Vantorra
{
namespace Interface
{

extern const char* const kGameIconsSheet;

class IconTextButton : public MoravelExpress::Interface::Unstable::Button
{
public:
    IconTextButton(const std::string& iconName, const std::string& caption);
    ~IconTextButton() override;

    const Moravel::Graphics::Sprite& GetIcon() const { return mIcon; }
    const Moravel::Graphics::Sprite& GetDisabledSprite() const { return mDisabled; }
    const MoravelExpress::Graphics::ShadowedText& GetCaption() const { return mCaption; }
    const MoravelExpress::Graphics::ShadowedText& GetActiveCaption() const { return mActiveCaption; }

private:
    Moravel::Graphics::Sprite mIcon;
    Moravel::Graphics::Sprite mNormal;
    Moravel::Graphics::Sprite mActive;
    Moravel::Graphics::Sprite mDisabled;
    MoravelExpress::Graphics::ShadowedText mCaption;
    MoravelExpress::Graphics::ShadowedText mActiveCaption;
};

} // namespace Interface
} // namespace Vantorra
