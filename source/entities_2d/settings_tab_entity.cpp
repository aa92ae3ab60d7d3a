/*
 * Draws one tab of a tabbed screen and reports clicks on it to its owner. One of three sprites
 * shows at a time: opened, closed, or focused while the pointer is over a closed tab. SetOpen
 * picks between the first two, and OnUpdate then swaps closed and focused each frame until the tab
 * opens. A second, unrelated entity at the end only shows a single sprite.
 */
#include "entities_2d/settings_tab_entity.h"

#include "entities_2d/settings_screen_entity.h"
#include "moravel/application/mv_key.h"
#include "moravel/game/mv_game_input.h"
#include "moravel/graphics/mv_text_font.h"
#include "user_interface/interface_look.h"

Vantorra::SettingsTabEntity::SettingsTabEntity(const std::string& caption)
    : Moravel::Game::Entity("SettingsTabEntity"), mOwner(nullptr), mIndex(0),
      mCaption(caption, Moravel::Graphics::BuiltInFontName, Moravel::Graphics::Color(0xFF202020u), 30.0f),
      mOpened("interface_sheet", "tab_normal_opened"), mClosed("interface_sheet", "tab_normal_closed"),
      mFocused("interface_sheet", "tab_focused"), mOpen(false)
{
    SetScale(0.66f);
    for (Moravel::Graphics::Sprite* sprite : {&mOpened, &mFocused, &mClosed})
    {
        // The hit test in OnUpdate measures half the size to each side of the position, so the
        // sprites must stay centred on it.
        sprite->SetOrigin(Moravel::Graphics::Center, kNoOffset);
        AddGraphic(*sprite);
    }
    mOpened.SetVisible(false);
    mFocused.SetVisible(false);
    SetupInterfaceLabelText(caption, mCaption);
    mCaption.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    AddGraphic(mCaption);
}

Vantorra::SettingsTabEntity::~SettingsTabEntity() = default;

// Clears the hover sprite too, since OnUpdate returns early on an open tab and would leave it
// showing.
void Vantorra::SettingsTabEntity::SetOpen(bool open)
{
    mOpen = open;
    mOpened.SetVisible(open);
    mClosed.SetVisible(!open);
    mFocused.SetVisible(false);
}

// The opened sprite gives the size in every state; OnUpdate applies the entity's scale itself.
Moravel::Graphics::PixelSpace Vantorra::SettingsTabEntity::GetPixelWidth() const
{
    return mOpened.GetPixelWidth();
}

Moravel::Graphics::PixelSpace Vantorra::SettingsTabEntity::GetPixelHeight() const
{
    return mOpened.GetPixelHeight();
}

void Vantorra::SettingsTabEntity::OnUpdate(float deltaTime)
{
    Moravel::Game::Entity::OnUpdate(deltaTime);
    // The opened sprite's visibility, not mOpen, decides here whether the tab still reacts.
    if (nullptr == mOwner || mOpened.IsVisible())
    {
        return;
    }
    // A sprite 300 wide at scale 0.66 reaches 99 to each side; a pointer exactly on the edge
    // counts as outside.
    const float halfWidth = static_cast<float>(GetPixelWidth()) * GetScale().x * 0.5f;
    const float halfHeight = static_cast<float>(GetPixelHeight()) * GetScale().y * 0.5f;
    const Moravel::Math::Vector2& at = GetPosition();
    const Moravel::Math::Vector2 pointer = GetInterfaceMousePosition();
    const bool over = at.x - halfWidth < pointer.x && pointer.x < at.x + halfWidth &&
                      at.y - halfHeight < pointer.y && pointer.y < at.y + halfHeight;
    // Set before SelectTab, so that a SetOpen call on this tab during the selection is not
    // overwritten.
    mClosed.SetVisible(!over);
    mFocused.SetVisible(over);
    if (over && Moravel::Game::Input::IsKeyPressed(Moravel::Application::LeftMouse))
    {
        mOwner->SelectTab(mIndex);
    }
}

Vantorra::TemplateEntity2d::TemplateEntity2d()
    : Moravel::Game::Entity("TemplateEntity2d"), mSprite("concept_art", "solid_square")
{
    AddGraphic(mSprite);
}

Vantorra::TemplateEntity2d::~TemplateEntity2d() = default;
