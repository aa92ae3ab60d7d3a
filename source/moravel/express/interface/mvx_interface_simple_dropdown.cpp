/*
 * Draws a dropdown with plain boxes and text: Disabled, Normal and Focused show a box, a triangle
 * and the caption, while Active shows the list of rows. The caption, the list background and the
 * hover box are members lent to the state lists by reference; the other graphics are handed over
 * to the lists. The constructor fills the closed states once, and OnSelectionChange rebuilds the
 * Active list and updates the caption each time it runs.
 */
#include "moravel/express/interface/mvx_interface_simple_dropdown.h"

#include "moravel/express/interface/mvx_interface_simple_skins.h"

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

namespace
{

using Moravel::Graphics::BoxShape;
using Moravel::Graphics::Color;
using Moravel::Graphics::Text;
using Moravel::Math::Vector2;

const float kTriangleSize = 48.0f;
const float kTriangleInset = 56.0f;
const float kTriangleTop = 8.0f;
const float kTextInset = 10.0f;

void PlaceText(Text& text, float y)
{
    text.SetOrigin(Moravel::Graphics::CenterLeft, Vector2{0.0f, 0.0f});
    text.SetPosition(kTextInset, y);
}

} // namespace

TriangleShape::TriangleShape(const Color& color, const Vector2& position)
{
    SetPrimitiveType(Moravel::Graphics::Triangles);
    SetColor(color);
    AddVertex(Vector2{0.0f, 0.0f});
    AddVertex(Vector2{kTriangleSize, 0.0f});
    // The tip lies at (24, 48), centred under the 48 wide top edge, so the triangle points down.
    AddVertex(Vector2{kTriangleSize / 2.0f, kTriangleSize});
    SetPosition(position);
}

TriangleShape::~TriangleShape() {}

SimpleDropdown::SimpleDropdown(const std::vector<std::string>& items, size_t selectedIndex,
                               const PixelSpace& width, const PixelSpace& height)
    : Dropdown(items, selectedIndex),
      mCaption(std::string(), Moravel::Graphics::BuiltInFontName, kSimpleSkinTextSize),
      mListBackground(Color(Moravel::Graphics::DarkGray), Vector2{0.0f, 0.0f}, static_cast<float>(width),
                      static_cast<float>(height) * static_cast<float>(items.size())),
      mHoverBox(Color(Moravel::Graphics::LightGray), Vector2{0.0f, 0.0f}, static_cast<float>(width),
                static_cast<float>(height))
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The base class has already turned a bad selection into the first item.
    mCaption.SetText(ItemText(GetSelectedIndex()));
    PlaceText(mCaption, static_cast<float>(height / 2));
    mHoverBox.SetPosition(0.0f, static_cast<float>(GetSelectedIndex()) * h);

    // For a width of 300 the triangle starts at 300 - 56 = 244 and ends at 292, 8 short of the
    // right edge.
    const Vector2 trianglePosition{w - kTriangleInset, kTriangleTop};
    AddManagedGraphic(Hidden, new BoxShape(GetSimpleStateColor(Hidden), Vector2{0.0f, 0.0f}, w, h));
    for (const ElementState state : {Disabled, Normal, Focused})
    {
        const Color triangleColor(Disabled == state ? Moravel::Graphics::LightGray
                                                    : Moravel::Graphics::White);
        AddManagedGraphic(state, new BoxShape(GetSimpleStateColor(state), Vector2{0.0f, 0.0f}, w, h));
        AddManagedGraphic(state, new TriangleShape(triangleColor, trianglePosition));
        // The same text object goes into all three lists, so one SetText changes the caption in
        // each.
        AddGraphic(state, mCaption);
    }
    // Must precede OnSelectionChange, which takes its box and row sizes from GetWidth and
    // GetHeight.
    SetSize(width, height);
    OnSelectionChange(GetSelectedIndex());
}

SimpleDropdown::~SimpleDropdown() {}

std::string SimpleDropdown::ItemText(size_t index) const
{
    // An index past the end, as with an empty item list, gives an empty caption.
    return index < GetItems().size() ? GetItems()[index] : std::string();
}

void SimpleDropdown::OnSelectionChange(size_t index)
{
    const float w = static_cast<float>(GetWidth());
    const float h = static_cast<float>(GetHeight());
    ClearGraphics(Active);
    AddManagedGraphic(Active, new BoxShape(GetSimpleStateColor(Active), Vector2{0.0f, 0.0f}, w, h));
    AddGraphic(Active, mListBackground);
    // Placed by the hovered index, which is read separately from the selected one passed in.
    mHoverBox.SetPosition(0.0f, h * static_cast<float>(GetHoveredIndex()));
    AddGraphic(Active, mHoverBox);

    const std::vector<std::string>& items = GetItems();
    for (size_t i = 0; i < items.size(); ++i)
    {
        Text* row = new Text(items[i], Moravel::Graphics::BuiltInFontName, kSimpleSkinTextSize);
        // Each row is centred in a band as high as the widget: with a height of 30, row 2 sits at
        // 2.5 x 30 = 75.
        PlaceText(*row, (static_cast<float>(i) + 0.5f) * h);
        if (i == index)
        {
            row->SetColor(Color(Moravel::Graphics::PelkoBlue));
        }
        AddManagedGraphic(Active, row);
    }

    mCaption.SetText(ItemText(index));
    PlaceText(mCaption, static_cast<float>(GetHeight() / 2));
}

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
