#pragma once

// One of the four tabs above the settings panel: the opened or the closed tab sprite with its
// caption. A closed tab lights up under the pointer and asks its settings screen to open it on a left
// click; the open tab ignores the pointer.

#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/game/mv_entity.h"
#include "moravel/graphics/mv_sprite.h"

#include <cstddef>
#include <string>

namespace Vantorra
{

class SettingsScreenEntity;

class SettingsTabEntity : public Moravel::Game::Entity
{
public:
    explicit SettingsTabEntity(const std::string& caption);
    ~SettingsTabEntity() override;

    void SetOpen(bool open);
    bool IsOpen() const { return mOpen; }

    // The unscaled size of the opened sprite.
    Moravel::Graphics::PixelSpace GetPixelWidth() const override;
    Moravel::Graphics::PixelSpace GetPixelHeight() const override;
    void OnUpdate(float deltaTime) override;

    const Moravel::Graphics::Sprite& GetOpenedSprite() const { return mOpened; }
    const Moravel::Graphics::Sprite& GetClosedSprite() const { return mClosed; }
    const Moravel::Graphics::Sprite& GetFocusedSprite() const { return mFocused; }

    // Written by the settings screen right after building the tab.
    SettingsScreenEntity* mOwner;
    size_t mIndex;

private:
    MoravelExpress::Graphics::ShadowedText mCaption;
    Moravel::Graphics::Sprite mOpened;
    Moravel::Graphics::Sprite mClosed;
    Moravel::Graphics::Sprite mFocused;
    bool mOpen;
};

// The game's empty template of a 2D entity; nothing creates one.
class TemplateEntity2d : public Moravel::Game::Entity
{
public:
    TemplateEntity2d();
    ~TemplateEntity2d() override;

private:
    Moravel::Graphics::Sprite mSprite;
};

} // namespace Vantorra
