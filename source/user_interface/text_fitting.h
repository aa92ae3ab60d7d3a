#pragma once

// Keeping texts inside the boxes the interface lays them out in. The layout gives every text a size
// (its scale) and a place; our fonts run wider than the ones the layout was drawn for, so a text that
// would not fit is scaled down, never up, with its anchor left where the layout put it. A text that
// would have to shrink below a legible size keeps that size and loses characters instead, with "..."
// where they were cut. Texts are measured from their rasterised size, so fitting needs the graphics
// context they were built on; without one (width 0) a text keeps the layout's scale. Main thread only.

#include "moravel/graphics/mv_graphic.h"
#include "moravel/graphics/mv_text.h"

#include <string>
#include <vector>

namespace MoravelExpress
{
namespace Graphics
{
class ShadowedText;
}
} // namespace MoravelExpress

namespace Vantorra
{
namespace Interface
{

// A rectangle in a parent's pixels.
struct TextBox
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// Where the text's glyphs lie in its parent's pixels: position, origin and scale applied, rotation
// not. A shadowed text's box includes its shadow. Empty for a text without glyphs or texture.
TextBox GetInkBox(const Moravel::Graphics::Text& text);
TextBox GetInkBox(const MoravelExpress::Graphics::ShadowedText& text);

// The largest scale, up to largestScale, at which something pixelWidth wide is at most maxWidth wide.
// largestScale itself for a width of 0 (nothing measured).
float FitScale(float pixelWidth, float maxWidth, float largestScale);

// Scales the text down, if it has to be, so that it is at most maxWidth wide; returns the scale.
float FitTextWidth(Moravel::Graphics::Graphic& text, float maxWidth, float largestScale);

// Which end of a text loses characters when even the smallest scale is too wide.
enum class TextCut
{
    kEnd,   // names: the start is what readers recognise
    kStart, // text being typed: the end is where the typing goes on
};

// How a text is fitted into a width.
struct TextFit
{
    float maxWidth = 0.0f;
    float largestScale = 1.0f;
    // Below this the text is cut instead of scaled further; equal to largestScale, it is never scaled.
    float smallestScale = 1.0f;
    TextCut cut = TextCut::kEnd;
};

// Shows `text` in the graphic fitted as asked, sets the graphic's origin to the anchor (the width
// changed) and returns the scale used. What the graphic shows may be shorter than `text`.
float ShowFittedText(Moravel::Graphics::Text& graphic, const std::string& text,
                     Moravel::Graphics::AnchorLocation anchor, const TextFit& fit);
float ShowFittedText(MoravelExpress::Graphics::ShadowedText& graphic, const std::string& text,
                     Moravel::Graphics::AnchorLocation anchor, const TextFit& fit);

// The text broken at its blanks into lines each at most maxWidth wide in the font at that pixel size
// (unscaled text pixels), as many words on a line as fit. A word wider than maxWidth stands on a line of its
// own. Measured from the font itself, so it needs no graphics context.
std::vector<std::string> WrapText(const std::string& text, const std::string& fontFile, float pixelSize,
                                  float maxWidth);

} // namespace Interface
} // namespace Vantorra
