#pragma once

// How the menus fill a window of any shape. The 1920 x 1080 design is scaled so its height fills the window
// and placed by the scene's alignment (mostly centred; the title and the name prompt at the right), so the
// buttons stay where the design puts them relative to that edge or the middle. A window narrower than 16:9
// (down to 4:3) shows less of the design's sides; one wider (up to 32:9) shows more than the design: the
// 3D world of the island and of a race simply reaches further, and the menus whose backdrop is the title
// picture draw its landscape on beside it (data/textures/title/title_sides.png: 1920 design pixels of what
// lies left of the picture, then 960 of what lies right of it), so no window shows a black bar.
//
// One object per scene that shows the title picture; it loads the sides picture only when the window first
// needs it, and draws at most two quads a frame. Main thread only, with a graphics context.

#include "moravel/graphics/mv_color.h"
#include "moravel/graphics/mv_sprite.h"
#include "user_interface/interface_look.h"

#include <memory>

namespace Vantorra
{

// Where the design screen lies in a window, in window pixels: its left and right edges (outside the window
// when the window is narrower than 16:9), as the interface is drawn for the alignment.
struct DesignPlacement
{
    float left = 0.0f;
    float right = 0.0f;
    float scale = 1.0f;
};
DesignPlacement PlaceDesign(float windowWidth, float windowHeight, InterfaceAlignment alignment);

class TitleSides
{
public:
    TitleSides();
    ~TitleSides();
    TitleSides(const TitleSides&) = delete;
    TitleSides& operator=(const TitleSides&) = delete;

    // Draws what of the landscape the window shows beside the design, tinted as the title picture is.
    void Render(float windowWidth, float windowHeight, InterfaceAlignment alignment,
                const Moravel::Graphics::Color& tint);
    // Whether the sides picture has been loaded (a window wider than 16:9 needed it).
    bool IsLoaded() const { return nullptr != mLeft; }

private:
    void Load();

    std::unique_ptr<Moravel::Graphics::Sprite> mLeft;
    std::unique_ptr<Moravel::Graphics::Sprite> mRight;
};

} // namespace Vantorra
