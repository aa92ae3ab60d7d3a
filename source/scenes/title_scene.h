#pragma once

// The title screen after the splash: the full-screen title picture, the game logo at the top right and the
// version label at the bottom, on a right-aligned interface. Its buttons and fades are still to come.

#include "moravel/graphics/mv_sprite.h"
#include "moravel/graphics/mv_text.h"
#include "scenes/base_interface_scene.h"

namespace Vantorra
{

class TitleScene : public BaseInterfaceScene
{
public:
    TitleScene();
    ~TitleScene() override;

    // "Vantorra v" followed by the version text.
    static std::string GetVersionLabelText();

private:
    Moravel::Graphics::Text mVersionLabel;
    Moravel::Graphics::Sprite mTitlePicture;
    Moravel::Graphics::Sprite mLogo;
};

} // namespace Vantorra
