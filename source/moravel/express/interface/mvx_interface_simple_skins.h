#pragma once

// Plain ready-to-use looks for the widgets, drawn with filled boxes and texts in the built-in
// font, for tools and prototypes. Every skin puts a box of the whole element in its state colour
// first into each state list: Hidden white, Disabled grey, Normal blue, Focused orange, Active
// green. Positions are local pixels with (0, 0) at the element's top-left corner.

#include "moravel/express/interface/mvx_interface_button.h"
#include "moravel/express/interface/mvx_interface_slider.h"
#include "moravel/express/interface/mvx_interface_textbox.h"
#include "moravel/graphics/mv_color.h"
#include "moravel/graphics/mv_text.h"

#include <string>

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

const float kSimpleSkinTextSize = 25.0f;

// The colour of the box every simple skin shows in the state.
Moravel::Graphics::Color GetSimpleStateColor(const ElementState& state);
// Adds the state box of width x height to each of the element's state lists (owned by them).
void AddSimpleStateBoxes(Element& element, const PixelSpace& width, const PixelSpace& height);

// The caption centred over the state boxes.
class SimpleButton : public Button
{
public:
    SimpleButton(const std::string& text, const PixelSpace& width, const PixelSpace& height);
    ~SimpleButton() override;

private:
    std::string mCaption;
};

// A black check square on the left with a green checkmark inside; the caption ends 10 pixels
// before the right edge.
class SimpleCheckbox : public Checkbox
{
public:
    SimpleCheckbox(const std::string& text, const PixelSpace& width, const PixelSpace& height);
    ~SimpleCheckbox() override;

private:
    std::string mCaption;
};

// A black bar across the middle and a red handle centred on the value's x position; starts at 0.
class SimpleSlider : public Slider
{
public:
    SimpleSlider(const PixelSpace& width, const PixelSpace& height);
    ~SimpleSlider() override;
};

// The text left-aligned over a black field inside the state box; starts empty.
class SimpleTextbox : public Textbox
{
public:
    SimpleTextbox(const PixelSpace& width, const PixelSpace& height);
    ~SimpleTextbox() override;

    void OnTextChange(const std::string& text) override;
    const Moravel::Graphics::Text& GetTextGraphic() const { return mText; }

private:
    void PlaceText();

    Moravel::Graphics::Text mText;
};

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
