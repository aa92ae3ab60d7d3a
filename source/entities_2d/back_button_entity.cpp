/*
 * Shows a tab with two icons on it and turns a left click inside it into a way back. The
 * constructor lays the graphics out once. After that each OnUpdate compares the interface mouse
 * position with the tab's rectangle, picks the tab's colour and, on a click, either runs the
 * callback or asks the installed scene links for the change.
 */
#include "entities_2d/back_button_entity.h"

#include "entities_2d/interface_scene_links.h"
#include "user_interface/interface_look.h"

#include "moravel/application/mv_key.h"
#include "moravel/game/mv_game_input.h"

namespace
{

const Moravel::Graphics::PixelSpace kTabWidth = 176;
const Moravel::Graphics::PixelSpace kTabHeight = 88;
const Moravel::Graphics::Color kTabColor(0xFFFF7675u);
const Moravel::Graphics::Color kTabAwayColor(0xFFD63031u);

} // namespace

Vantorra::BackButtonEntity::BackButtonEntity(int returnScene)
    : Moravel::Game::Entity("BackButtonEntity"), mTab("level_select_sheet", "tab_nine_flat", kTabWidth, kTabHeight),
      mBackIcon("level_select_sheet", "icon_back"), mControlIcon("esc", "360_b"), mReturnScene(returnScene)
{
    const Moravel::Math::Vector2 noOffset{0.0f, 0.0f};
    const float middle = static_cast<float>(kTabHeight) * 0.5f;
    mTab.SetColor(kTabColor);
    AddGraphic(mTab);
    mBackIcon.SetOrigin(Moravel::Graphics::CenterRight, noOffset);
    // Both icons keep 20 pixels from their side of the tab: this one ends at x = 176 - 20 = 156,
    // the control hint starts at x = 20.
    mBackIcon.SetPosition(static_cast<float>(kTabWidth) - 20.0f, middle);
    mBackIcon.SetScale(0.4f);
    AddGraphic(mBackIcon);
    mControlIcon.SetAnchor(Moravel::Graphics::CenterLeft);
    mControlIcon.SetPosition(20.0f, middle);
    mControlIcon.SetScale(0.5f);
    AddGraphic(mControlIcon);
}

Vantorra::BackButtonEntity::~BackButtonEntity() = default;

Moravel::Graphics::PixelSpace Vantorra::BackButtonEntity::GetPixelWidth() const
{
    return mTab.GetPixelWidth();
}

Moravel::Graphics::PixelSpace Vantorra::BackButtonEntity::GetPixelHeight() const
{
    return mTab.GetPixelHeight();
}

void Vantorra::BackButtonEntity::OnUpdate(float deltaTime)
{
    Moravel::Game::Entity::OnUpdate(deltaTime);
    const Moravel::Math::Vector2 mouse = GetInterfaceMousePosition();
    const Moravel::Math::Vector2& at = GetPosition();
    // The position is the tab's top left corner. The comparisons are strict, so a tab at x = 100
    // takes the pointer between 100 and 276 but not on either edge.
    const bool over = at.x < mouse.x && mouse.x < at.x + static_cast<float>(kTabWidth) && at.y < mouse.y &&
                      mouse.y < at.y + static_cast<float>(kTabHeight);
    if (!over)
    {
        mTab.SetColor(kTabAwayColor);
        return;
    }
    if (!Moravel::Game::Input::IsKeyPressed(Moravel::Application::LeftMouse))
    {
        mTab.SetColor(kTabColor);
        return;
    }
    // A callback replaces the whole default, the back sound included, so it has to play its own if
    // one is wanted.
    if (mCallback)
    {
        mCallback();
        return;
    }
    PlayInterfaceBackSound();
    InterfaceSceneLinksInterface* links = GetInterfaceSceneLinks();
    // Without links the click ends here, after the sound.
    if (nullptr == links)
    {
        return;
    }
    if (mReturnScene == SceneNumber::kLevelSelect || mReturnScene == SceneNumber::kLevelInformation)
    {
        links->ShowOverWorldIsland(mReturnScene);
    }
    else
    {
        links->ChangeToScene(mReturnScene);
    }
}
