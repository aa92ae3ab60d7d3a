/*
 * Fills the Normal and Disabled state lists with one text each at construction and answers every
 * hit and link query with false.
 */
#include "moravel/express/interface/mvx_interface_label.h"

#include "moravel/graphics/mv_text.h"

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

namespace
{

const float kLabelTextSize = 25.0f;

} // namespace

Label::Label(const std::string& text)
{
    using Moravel::Graphics::Text;
    AddManagedGraphic(Normal, new Text(text, Moravel::Graphics::BuiltInFontName, kLabelTextSize));
    // A second object, because each list takes over the graphic it is given and the grey must not
    // reach the Normal text.
    Text* disabled = new Text(text, Moravel::Graphics::BuiltInFontName, kLabelTextSize);
    disabled->SetColor(Moravel::Graphics::Color(Moravel::Graphics::DarkGray));
    AddManagedGraphic(Disabled, disabled);
}

Label::~Label() {}

bool Label::ContainsPoint(const PixelPoint& /*point*/) const
{
    return false;
}

bool Label::CanLinkNeighbor(const Direction& /*direction*/) const
{
    return false;
}

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
