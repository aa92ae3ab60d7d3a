#pragma once

// Watches an interface being drawn (through the framework's render observer) and notes where each text's
// glyphs land and where each panel, button, icon and picture is drawn, in the pixels of the target being
// drawn into. FindFaults then names what a player would see as broken layout:
//   - a text (any part of it) outside the visible area;
//   - two texts over each other;
//   - a text partly over a box: a box whose face a text touches must hold the whole text, so a text that
//     runs across a panel's border or a button's edge is caught, and so is an icon over part of a text.
// A box's face is the part a player sees as the box: for a sprite, its opaque pixels; for the dark
// "nine" panels, the inside of their orange border line; for other shapes, the whole shape.
// A turned text counts with its turned outline; turned boxes with the axis-aligned rectangle around them.
// Texts and boxes wholly under a panel or shape of opaque colour drawn later are hidden from the player and
// are left out. Anything drawn on one of the dark panels after it must stay inside the panel's border.

#include "moravel/graphics/mv_graphic.h"
#include "moravel/graphics/mv_sprite.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace VantorraTest
{

struct LayoutRect
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Overlaps(const LayoutRect& other, float slack) const;
    bool Contains(const LayoutRect& other, float slack) const;
    std::string Describe() const;
};

struct LayoutPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

struct DrawnText
{
    std::string text;
    // Around all its glyphs (a shadowed text draws its glyphs five times, offset).
    LayoutRect ink;
    // The convex outline of the same, turned with the text.
    std::vector<LayoutPoint> outline;
    // Order of first drawing among everything drawn.
    size_t order = 0;
};

struct DrawnBox
{
    std::string name;
    LayoutRect quad;
    LayoutRect face;
    size_t order = 0;
    // A dark "nine" panel: what is drawn on it must stay inside its border.
    bool panel = false;
    // Hides what was drawn before it under its face.
    bool opaque = false;
};

class InterfaceLayoutProbe : public Moravel::Graphics::RenderObserverInterface
{
public:
    // Installs itself as the render observer until destroyed.
    InterfaceLayoutProbe();
    ~InterfaceLayoutProbe() override;
    InterfaceLayoutProbe(const InterfaceLayoutProbe&) = delete;
    InterfaceLayoutProbe& operator=(const InterfaceLayoutProbe&) = delete;

    // Forgets what was drawn so far.
    void Clear();
    void OnGraphicRendered(const Moravel::Graphics::Graphic& graphic) override;

    std::vector<DrawnText> Texts() const;
    const std::vector<DrawnBox>& Boxes() const { return mBoxes; }

    // Every fault found, one readable line each; empty for a sound layout.
    std::vector<std::string> FindFaults(const LayoutRect& visibleArea) const;

private:
    LayoutRect OpaqueFace(const Moravel::Graphics::Sprite& sprite) const;
    bool IsHidden(const std::vector<LayoutPoint>& outline, size_t order) const;

    Moravel::Graphics::RenderObserverInterface* mPrevious;
    size_t mDrawn = 0;
    // Keyed by the text object and its string: a shadowed text draws its inner text five times.
    std::map<std::pair<const void*, std::string>, DrawnText> mTexts;
    std::vector<DrawnBox> mBoxes;
    // Opaque bounds of sprite frames, by texture and frame rectangle.
    mutable std::map<std::vector<int>, std::vector<int>> mOpaqueFrames;
};

} // namespace VantorraTest
