#pragma once

// The plain look of the dropdown: a state box with the selected item and a downward triangle
// while closed; while open (Active) a dark list of every item from the top edge down, the
// hovered row lit and the selected item's text in blue.

#include "moravel/express/interface/mvx_interface_dropdown.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_text.h"

#include <string>
#include <vector>

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

// A downward triangle 48 pixels wide and high: (0, 0), (48, 0), (24, 48).
class TriangleShape : public Moravel::Graphics::PolygonShape
{
public:
    TriangleShape(const Moravel::Graphics::Color& color, const Moravel::Math::Vector2& position);
    ~TriangleShape() override;
};

class SimpleDropdown : public Dropdown
{
public:
    SimpleDropdown(const std::vector<std::string>& items, size_t selectedIndex, const PixelSpace& width,
                   const PixelSpace& height);
    ~SimpleDropdown() override;

    // Rebuilds the open list; an index that names no item leaves the caption empty.
    void OnSelectionChange(size_t index) override;

    const Moravel::Graphics::Text& GetCaption() const { return mCaption; }
    const Moravel::Graphics::BoxShape& GetListBackground() const { return mListBackground; }
    const Moravel::Graphics::BoxShape& GetHoverBox() const { return mHoverBox; }

private:
    // The item, or the empty text for an index that names none.
    std::string ItemText(size_t index) const;

    Moravel::Graphics::Text mCaption;
    Moravel::Graphics::BoxShape mListBackground;
    Moravel::Graphics::BoxShape mHoverBox;
};

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
