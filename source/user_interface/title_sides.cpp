/*
 * Works out where the design lies in a window and paints the gaps beside it with two parts of one
 * picture. Render asks PlaceDesign for the edges on each call, returns early when the design
 * covers the window, and loads the sprites the first time a gap shows.
 */
#include "user_interface/title_sides.h"

namespace Vantorra
{

namespace
{

const char* const kSidesPicture = "data/textures/title/title_sides.png";
// The sides picture: the landscape left of the title picture, then what lies right of it.
const Moravel::Graphics::PixelSpace kLeftSideWidth = 1920;
// A 3840 x 1080 window leaves 960 on each side of a centred design, but 1920 on the left of a
// right-aligned one, hence the wider left part.
const Moravel::Graphics::PixelSpace kRightSideWidth = 960;
const Moravel::Graphics::PixelSpace kSideHeight = 1080;

} // namespace

DesignPlacement PlaceDesign(float windowWidth, float windowHeight, InterfaceAlignment alignment)
{
    DesignPlacement placement;
    // A window without height would give scale 0, so 1 is used instead.
    placement.scale = windowHeight > 0.0f ? windowHeight / kScreenSize.y : 1.0f;
    float width = kScreenSize.x * placement.scale;
    // A window a fraction of a pixel wider than 16:9 (1366 x 768) takes the design that much larger instead
    // of an edge column without picture.
    if (width < windowWidth && windowWidth - width < 1.0f)
    {
        placement.scale = windowWidth / kScreenSize.x;
        width = windowWidth;
    }
    // A 1440 x 1080 window gives a left edge of -240 when centred and -480 when right-aligned.
    placement.left = kAlignRight == alignment ? windowWidth - width : (windowWidth - width) * 0.5f;
    placement.right = placement.left + width;
    return placement;
}

TitleSides::TitleSides() {}

TitleSides::~TitleSides() {}

void TitleSides::Load()
{
    mLeft = std::make_unique<Moravel::Graphics::Sprite>(kSidesPicture, 0, 0, kLeftSideWidth, kSideHeight);
    // Each part is anchored at the edge that touches the design, so scaling spreads it outwards
    // and leaves no seam.
    mLeft->SetOrigin(Moravel::Graphics::TopRight, kNoOffset);
    mRight = std::make_unique<Moravel::Graphics::Sprite>(kSidesPicture, kLeftSideWidth, 0, kRightSideWidth,
                                                         kSideHeight);
    mRight->SetOrigin(Moravel::Graphics::TopLeft, kNoOffset);
}

void TitleSides::Render(float windowWidth, float windowHeight, InterfaceAlignment alignment,
                        const Moravel::Graphics::Color& tint)
{
    const DesignPlacement placement = PlaceDesign(windowWidth, windowHeight, alignment);
    const bool left = placement.left > 0.0f;
    const bool right = placement.right < windowWidth;
    if (!left && !right)
    {
        return;
    }
    // Load makes both sprites even if one gap shows, which is why IsLoaded can test mLeft alone.
    if (!IsLoaded())
    {
        Load();
    }
    if (left)
    {
        mLeft->SetScale(placement.scale);
        mLeft->SetPosition(placement.left, 0.0f);
        mLeft->SetColor(tint);
        mLeft->Render();
    }
    if (right)
    {
        mRight->SetScale(placement.scale);
        mRight->SetPosition(placement.right, 0.0f);
        mRight->SetColor(tint);
        mRight->Render();
    }
}

} // namespace Vantorra
