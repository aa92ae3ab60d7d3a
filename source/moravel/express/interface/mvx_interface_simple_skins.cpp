/*
 * Builds the plain widget looks out of filled boxes and built-in-font texts. Each constructor
 * computes its shapes from the given width and height, hands them to the element's graphic lists,
 * and stores the size with SetSize. GetSimpleStateColor picks the fill and AddSimpleStateBoxes
 * lays one such box under every state, so the decorations a skin wants in all states are added
 * afterwards in a similar loop. Graphics made with new pass to the element through the AddManaged
 * calls; the textbox's text is a member instead, because it changes while the widget lives.
 */
#include "moravel/express/interface/mvx_interface_simple_skins.h"

#include "moravel/graphics/mv_basic_shapes.h"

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

BoxShape* NewBox(const Moravel::Graphics::ColorPalette& color, float x, float y, float width, float height)
{
    return new BoxShape(Color(color), Vector2{x, y}, width, height);
}

Text* NewCaption(const std::string& text, const Moravel::Graphics::AnchorLocation& origin, float x, float y)
{
    Text* caption = new Text(text, Moravel::Graphics::BuiltInFontName, kSimpleSkinTextSize);
    caption->SetOrigin(origin, Vector2{0.0f, 0.0f});
    caption->SetPosition(x, y);
    return caption;
}

} // namespace

Color GetSimpleStateColor(const ElementState& state)
{
    switch (state)
    {
    case Hidden:
        return Color(Moravel::Graphics::White);
    case Disabled:
        return Color(Moravel::Graphics::Gray);
    case Normal:
        return Color(Moravel::Graphics::PelkoBlue);
    case Focused:
        return Color(Moravel::Graphics::PelkoOrange);
    case Active:
        return Color(Moravel::Graphics::Green);
    }
    // Reached only by a value outside the five named states.
    return Color();
}

void AddSimpleStateBoxes(Element& element, const PixelSpace& width, const PixelSpace& height)
{
    // The loop relies on the states being numbered without gaps from Hidden (0) to Active (4); a
    // new state must keep that or it gets no box.
    for (int state = Hidden; state <= Active; ++state)
    {
        const ElementState elementState = static_cast<ElementState>(state);
        // Each state list owns what it is given, so every state needs a box of its own.
        element.AddManagedGraphic(elementState,
                                  new BoxShape(GetSimpleStateColor(elementState), Vector2{0.0f, 0.0f},
                                               static_cast<float>(width), static_cast<float>(height)));
    }
}

SimpleButton::SimpleButton(const std::string& text, const PixelSpace& width, const PixelSpace& height)
    : mCaption(text)
{
    // Added after the state lists, so it draws above them.
    AddManagedGraphic(NewCaption(text, Moravel::Graphics::Center, width / 2, height / 2));
    AddSimpleStateBoxes(*this, width, height);
    SetSize(width, height);
}

SimpleButton::~SimpleButton() {}

SimpleCheckbox::SimpleCheckbox(const std::string& text, const PixelSpace& width, const PixelSpace& height)
    : mCaption(text)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    AddManagedGraphic(NewCaption(text, Moravel::Graphics::CenterRight, w - 10.0f, height / 2));
    AddSimpleStateBoxes(*this, width, height);
    // Added after the state boxes so the square lies over them. With a height of 40 it runs from 4
    // to 36 both ways, and the checkmark from 6 to 34, leaving a black rim of 2 pixels.
    for (int state = Hidden; state <= Active; ++state)
    {
        AddManagedGraphic(static_cast<ElementState>(state),
                          NewBox(Moravel::Graphics::Black, 4.0f, 4.0f, h - 8.0f, h - 8.0f));
    }
    AddManagedCheckmarkGraphic(NewBox(Moravel::Graphics::Green, 6.0f, 6.0f, h - 12.0f, h - 12.0f));
    SetSize(width, height);
}

SimpleCheckbox::~SimpleCheckbox() {}

SimpleSlider::SimpleSlider(const PixelSpace& width, const PixelSpace& height)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    AddSimpleStateBoxes(*this, width, height);
    for (int state = Hidden; state <= Active; ++state)
    {
        // For a height of 40 the bar spans y 15 to 25 and the handle y 10 to 30.
        AddManagedGraphic(
            static_cast<ElementState>(state),
            NewBox(Moravel::Graphics::Black, 0.0f, static_cast<float>(height / 2) - 5.0f, w, 10.0f));
    }
    // The x of -10 with a width of 20 centres the handle on the origin of the handle list, which
    // is the point SetValue moves.
    AddManagedHandleGraphic(NewBox(Moravel::Graphics::Red, -10.0f, 10.0f, 20.0f, h - 20.0f));
    // At 0 the handle offset is 0 whatever the width, so this may come before SetSize.
    SetValue(0.0f);
    SetSize(width, height);
}

SimpleSlider::~SimpleSlider() {}

SimpleTextbox::SimpleTextbox(const PixelSpace& width, const PixelSpace& height)
    : Textbox(std::string()), mText(std::string(), Moravel::Graphics::BuiltInFontName, kSimpleSkinTextSize)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    AddGraphic(mText);
    AddSimpleStateBoxes(*this, width, height);
    for (int state = Hidden; state <= Active; ++state)
    {
        AddManagedGraphic(static_cast<ElementState>(state),
                          NewBox(Moravel::Graphics::Black, 10.0f, 10.0f, w - 20.0f, h - 20.0f));
    }
    SetSize(width, height);
    // Has to follow SetSize, since the vertical position is taken from GetHeight.
    PlaceText();
}

SimpleTextbox::~SimpleTextbox() {}

void SimpleTextbox::OnTextChange(const std::string& text)
{
    mText.SetText(text);
    PlaceText();
}

void SimpleTextbox::PlaceText()
{
    // The x of 20 starts the text 10 pixels inside the black field, which itself starts at 10.
    mText.SetOrigin(Moravel::Graphics::CenterLeft, Vector2{0.0f, 0.0f});
    mText.SetPosition(20.0f, static_cast<float>(GetHeight() / 2));
}

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
