#include "scenes/title_scene.h"

#include "game/game_version.h"

namespace Vantorra
{

namespace
{

const char* const kTitleImage = "data/textures/title/title_splash.png";

} // namespace

std::string TitleScene::GetVersionLabelText()
{
    // This screen's build tag stays empty in this edition.
    static const std::string sBuildTag;
    return "Vantorra v" + GetVersionNumberText() + sBuildTag + "-internal2";
}

TitleScene::TitleScene()
    : BaseInterfaceScene(1920, 1080, kAlignRight), mVersionLabel(GetVersionLabelText(), "", 24.0f),
      mTitlePicture(kTitleImage, 0, 0, 1920, 1080), mLogo(kTitleImage, 0, 1081, 800, 498)
{
    mTitlePicture.SetOrigin(Moravel::Graphics::CenterRight, Moravel::Math::Vector2{0.0f, 0.0f});
    mTitlePicture.SetPosition(1920.0f, 540.0f);
    mLogo.SetOrigin(Moravel::Graphics::TopRight, Moravel::Math::Vector2{0.0f, 0.0f});
    mLogo.SetPosition(1840.0f, 80.0f);
    mVersionLabel.SetOrigin(Moravel::Graphics::BottomCenter, Moravel::Math::Vector2{0.0f, 0.0f});
    mVersionLabel.SetPosition(960.0f, 1040.0f);
    mVersionLabel.SetColor(Moravel::Graphics::Color(Moravel::Graphics::Black));
    AddGraphic(mTitlePicture);
    AddGraphic(mLogo);
    AddGraphic(mVersionLabel);
}

TitleScene::~TitleScene()
{
    RemoveGraphic(&mVersionLabel);
    RemoveGraphic(&mLogo);
    RemoveGraphic(&mTitlePicture);
}

} // namespace Vantorra
