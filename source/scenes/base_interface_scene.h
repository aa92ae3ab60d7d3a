#pragma once

// The base of every menu scene drawn as a flat 2D interface. Its graphics are drawn into an off-screen target
// of the interface size (the 1920 x 1080 design screen) during the update, and the target reaches the window
// as one quad scaled so that the interface height fills the window height, aligned left, centred or right.
// The interface scenes of one size share one target: only one interface is drawn in a frame (the current
// scene's, or that of the child of the current scene), and it is drawn afresh before it is shown.
// It maps the mouse from window pixels into interface pixels for the widgets and, once per frame, drives the
// online-services update and the input-device detection. Main thread only.

#include "moravel/express/interface/mvx_interface_element.h"
#include "moravel/express/interface/mvx_interface_input.h"
#include "moravel/game/mv_game_scene.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_color.h"
#include "moravel/graphics/mv_pixel_space.h"
#include "moravel/graphics/mv_render_target.h"
#include "moravel/math/mv_vector.h"
#include "user_interface/interface_look.h"
#include "user_interface/title_sides.h"

#include <memory>

namespace Vantorra
{

// Where the window's left edge lies in interface pixels; negative when the window is wider than 16:9.
struct InterfaceOffset
{
    int x = 0;
    int y = 0;
};

class BaseInterfaceScene : public Moravel::Game::GameScene
{
public:
    BaseInterfaceScene(Moravel::Graphics::PixelSpace interfaceWidth, Moravel::Graphics::PixelSpace interfaceHeight,
                       InterfaceAlignment alignment);
    ~BaseInterfaceScene() override;
    BaseInterfaceScene(const BaseInterfaceScene&) = delete;
    BaseInterfaceScene& operator=(const BaseInterfaceScene&) = delete;

    InterfaceOffset GetInterfaceOffset() const;
    // The mouse in interface pixels.
    Moravel::Math::Vector2 GetMousePosition() const;
    // Sizes between window and interface pixels, without offset.
    Moravel::Math::Vector2 ScreenToInterface(const Moravel::Math::Vector2& size) const;
    Moravel::Math::Vector2 InterfaceToScreen(const Moravel::Math::Vector2& size) const;

    // Points the input's pointer at this interface, then runs one interface update on the root.
    void UpdateInterface(MoravelExpress::Interface::Unstable::InterfaceInput& input,
                         MoravelExpress::Interface::Unstable::Element& root);

    void OnUpdate(float deltaTime) override;
    void OnRender() override;
    void OnSimulate() override;
    void OnOpen() override;
    void OnClose() override;

    // A graphic of the scene that lies over the whole design screen to dim what is behind the menu (a box of
    // one colour): in a window wider than the design, its colour reaches the window's sides too, while it is
    // visible. Null for none; the scene must keep it alive while it is set.
    void SetWindowBackdrop(const Moravel::Graphics::Graphic* backdrop) { mWindowBackdrop = backdrop; }
    // The backdrop to carry to the window's sides in this frame.
    virtual const Moravel::Graphics::Graphic* GetWindowBackdrop() const { return mWindowBackdrop; }

    InterfaceAlignment GetAlignment() const { return mAlignment; }
    const Moravel::Math::Vector2& GetInterfaceSize() const { return mInterfaceSize; }
    Moravel::Graphics::RenderTarget& GetInterfaceTarget() { return *mInterfaceTarget; }

protected:
    // One step of the menus' fades over fadeLength milliseconds: the scene's colour rises from transparent
    // while fadeIn runs and falls back while fadeOut runs. True in the step the fade-out ends.
    bool StepFades(Moravel::Game::GameTimer& fadeIn, Moravel::Game::GameTimer& fadeOut,
                   Moravel::Core::uint32 fadeLength);

    // For scenes whose backdrop is the title picture (filling the design screen): in a window wider than
    // 16:9 its landscape goes on beside the interface (user_interface/title_sides.h).
    void ExtendTitlePicture();

    // The tint and alpha with which the interface reaches the window.
    Moravel::Graphics::Color mInterfaceColor;

private:
    // Interface pixels per window pixel.
    float GetPointerScale() const;
    // The backdrop's colour beside the design, in window pixels.
    void RenderBackdropSides(const DesignPlacement& placement, float windowWidth, float windowHeight);

    // Shared with the other interface scenes of the same size.
    Moravel::Graphics::RenderTarget* mInterfaceTarget;
    // Whether the last update drew the scene into the target: a hidden scene (the race's overlays while
    // racing) draws and clears nothing there, and a scene shown after its update has nothing to show yet.
    bool mInterfaceDrawn;
    Moravel::Math::Vector2 mInterfaceSize;
    InterfaceAlignment mAlignment;
    std::unique_ptr<TitleSides> mTitleSides;
    Moravel::Graphics::BoxShape mBackdropSide;
    const Moravel::Graphics::Graphic* mWindowBackdrop;
};

} // namespace Vantorra
