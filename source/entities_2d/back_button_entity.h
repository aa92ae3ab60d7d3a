#pragma once

// The red "back" tab of the menu screens: a back arrow and the Escape / B hint. A left click on it
// returns to the scene it was made for (through the world island for the two level screens), or
// calls the callback its owner gave it instead. It reacts to the mouse only.

#include "entities_2d/control_icon.h"

#include "moravel/express/graphics/mvx_nine_slice.h"
#include "moravel/game/mv_entity.h"
#include "moravel/graphics/mv_sprite.h"

#include <functional>

namespace Vantorra
{

class BackButtonEntity : public Moravel::Game::Entity
{
public:
    explicit BackButtonEntity(int returnScene);
    ~BackButtonEntity() override;

    void SetSceneIdentifier(int returnScene) { mReturnScene = returnScene; }
    int GetSceneIdentifier() const { return mReturnScene; }
    void SetCallback(const std::function<void()>& callback) { mCallback = callback; }

    Moravel::Graphics::PixelSpace GetPixelWidth() const override;
    Moravel::Graphics::PixelSpace GetPixelHeight() const override;
    void OnUpdate(float deltaTime) override;

    const MoravelExpress::Graphics::NineSlice& GetTab() const { return mTab; }

private:
    std::function<void()> mCallback;
    MoravelExpress::Graphics::NineSlice mTab;
    Moravel::Graphics::Sprite mBackIcon;
    ControlIcon mControlIcon;
    int mReturnScene;
};

} // namespace Vantorra
