#pragma once

// What a menu shows from the moment the player starts a race until the race takes over the window: the menu
// dimmed, "Loading" in the interface's label look with a turning spinner, and the track to come under it.
// Loading a race blocks the frame loop for as long as it takes (seconds on a busy machine), so the menu does
// not change to the race at once: it shows the notice and hands over only once a frame with the notice has
// been drawn (IsDrawn), and that frame is what the window shows while the load runs. The notice lies over the
// 1920 x 1080 design screen; the menu adds it last among its graphics. Main thread only.

#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_graphic_list.h"
#include "moravel/graphics/mv_sprite.h"

#include <string>

namespace Vantorra
{
namespace Interface
{

class LoadingNotice : public Moravel::Graphics::GraphicList
{
public:
    // The spinner's turn, in degrees a second, as the leaderboard spinner turns.
    static constexpr float kSpinDegreesPerSecond = 360.0f;

    // Hidden until Show.
    LoadingNotice();
    ~LoadingNotice() override;

    // Drawn from the next drawing of the menu on, with the line under "Loading" (empty for none).
    void Show(const std::string& detail);
    void Hide();
    // A frame with the notice has been drawn since Show: what blocks the loop may begin.
    bool IsDrawn() const { return mDrawn; }

    const MoravelExpress::Graphics::ShadowedText& GetLabel() const { return mLabel; }
    const MoravelExpress::Graphics::ShadowedText& GetDetail() const { return mDetail; }
    const Moravel::Graphics::Sprite& GetSpinner() const { return mSpinner; }

    // The scene's fades set the colour of every graphic in it; the notice keeps its own colours, and the
    // menus bring their colour to white when they show it.
    void SetColor(const Moravel::Graphics::Color& color) override;
    void OnUpdate(float deltaTime) override;
    void OnRender() override;

private:
    Moravel::Graphics::BoxShape mDimmer;
    Moravel::Graphics::Sprite mSpinner;
    MoravelExpress::Graphics::ShadowedText mLabel;
    MoravelExpress::Graphics::ShadowedText mDetail;
    bool mDrawn;
};

} // namespace Interface
} // namespace Vantorra
