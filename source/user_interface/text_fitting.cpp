/*
 * Fits text into a width by scaling, cutting or wrapping it, and reports where its ink lies.
 * FitScale holds the scaling rule that the other fitting functions share. ShowFitted tries the
 * whole text first and turns to cutting only when the scale would fall below the smallest allowed,
 * measuring each attempt through the graphic itself. WrapText stands apart: it measures with the
 * font and touches no graphic.
 */
#include "user_interface/text_fitting.h"

#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/graphics/mv_text_font.h"

#include <algorithm>
#include <vector>

namespace
{

using Vantorra::Interface::TextBox;
using Vantorra::Interface::TextCut;
using Vantorra::Interface::TextFit;

const char* const kCutMark = "...";

TextBox InkBoxInParent(const Moravel::Graphics::Graphic& graphic, const Moravel::Graphics::TextInkBounds& ink)
{
    TextBox box;
    if (ink.IsEmpty())
    {
        // This is the all-zero box, not an empty box at the graphic's position, so check IsEmpty
        // before using its edges.
        return box;
    }
    const Moravel::Math::Vector2& at = graphic.GetPosition();
    const Moravel::Math::Vector2& origin = graphic.GetOrigin();
    const Moravel::Math::Vector2& scale = graphic.GetScale();
    // The origin is taken off before scaling: at x 100 with origin 10 and scale 0.5, ink starting
    // at 4 lands on 97.
    box.left = at.x + (static_cast<float>(ink.left) - origin.x) * scale.x;
    box.right = at.x + (static_cast<float>(ink.right) - origin.x) * scale.x;
    box.top = at.y + (static_cast<float>(ink.top) - origin.y) * scale.y;
    box.bottom = at.y + (static_cast<float>(ink.bottom) - origin.y) * scale.y;
    return box;
}

// Byte offsets where the characters of a UTF-8 text start, and its length at the end.
std::vector<size_t> CharacterStarts(const std::string& text)
{
    // The result has one entry more than there are characters: an "a" followed by a two-byte
    // character gives 0, 1, 3, and an empty text gives just 0.
    std::vector<size_t> starts;
    for (const char* position = text.c_str(); 0 != *position;)
    {
        starts.push_back(static_cast<size_t>(position - text.c_str()));
        position = Moravel::Graphics::DecodeUtf8(position).next;
    }
    starts.push_back(text.size());
    return starts;
}

// The text with all but `kept` characters cut at the chosen end, and the cut marked.
std::string CutText(const std::string& text, const std::vector<size_t>& starts, size_t kept, TextCut cut)
{
    const size_t count = starts.size() - 1;
    std::string shown;
    if (TextCut::kEnd == cut)
    {
        shown = text.substr(0, starts[kept]);
        // Blanks before the mark go, so "Anna Maria" cut to 5 characters shows "Anna...". If
        // nothing but blanks was kept, npos + 1 is 0 and all of it is erased.
        shown.erase(shown.find_last_not_of(' ') + 1);
        return shown + kCutMark;
    }
    // Keeping 2 of the 6 characters in "abcdef" starts at entry 4 and shows "...ef".
    shown = text.substr(starts[count - kept]);
    // find_first_not_of gives npos for a text of blanks; the minimum turns that into its whole
    // length.
    shown.erase(0, std::min(shown.size(), shown.find_first_not_of(' ')));
    return kCutMark + shown;
}

template <typename ShownText>
float ShowFitted(ShownText& graphic, const std::string& text, Moravel::Graphics::AnchorLocation anchor,
                 const TextFit& fit)
{
    const float maxWidth = std::max(0.0f, fit.maxWidth);
    // The text has to be set before its width is read, here and for each attempt below.
    graphic.SetText(text);
    float scale = Vantorra::Interface::FitScale(static_cast<float>(graphic.GetPixelWidth()), maxWidth,
                                                fit.largestScale);
    if (scale < fit.smallestScale)
    {
        // Keep the most characters that fit at the smallest legible scale.
        const std::vector<size_t> starts = CharacterStarts(text);
        // Binary search between a count that fits and one that does not; the full text has already
        // failed, and 0 is taken as fitting without a test. If 6 of 10 characters fit, it tries 5,
        // 7 and 6 and stops with 6 and 7 side by side.
        size_t fits = 0;
        size_t tooMany = starts.size() - 1;
        while (fits + 1 < tooMany)
        {
            const size_t middle = (fits + tooMany) / 2;
            graphic.SetText(CutText(text, starts, middle, fit.cut));
            if (static_cast<float>(graphic.GetPixelWidth()) * fit.smallestScale <= maxWidth)
            {
                fits = middle;
            }
            else
            {
                tooMany = middle;
            }
        }
        // The last attempt may have been one that was too wide, so the best cut is set again.
        graphic.SetText(CutText(text, starts, fits, fit.cut));
        // Normally this gives smallestScale; it goes lower only when the mark with no characters
        // is still too wide.
        scale = Vantorra::Interface::FitScale(static_cast<float>(graphic.GetPixelWidth()), maxWidth,
                                              fit.smallestScale);
    }
    graphic.SetScale(scale);
    graphic.SetOrigin(anchor, Moravel::Math::Vector2{0.0f, 0.0f});
    return scale;
}

} // namespace

Vantorra::Interface::TextBox Vantorra::Interface::GetInkBox(const Moravel::Graphics::Text& text)
{
    return InkBoxInParent(text, text.GetInkBounds());
}

Vantorra::Interface::TextBox
Vantorra::Interface::GetInkBox(const MoravelExpress::Graphics::ShadowedText& text)
{
    return InkBoxInParent(text, text.GetInkBounds());
}

float Vantorra::Interface::FitScale(float pixelWidth, float maxWidth, float largestScale)
{
    // Also keeps the division below from dividing by zero.
    if (pixelWidth <= 0.0f)
    {
        return largestScale;
    }
    // A width of 500 in 300 gives 0.6, while 200 in 300 would give 1.5 and is held at
    // largestScale. A negative maxWidth gives 0 rather than a mirrored text.
    return std::max(0.0f, std::min(largestScale, maxWidth / pixelWidth));
}

float Vantorra::Interface::FitTextWidth(Moravel::Graphics::Graphic& text, float maxWidth, float largestScale)
{
    const float scale = FitScale(static_cast<float>(text.GetPixelWidth()), maxWidth, largestScale);
    text.SetScale(scale);
    return scale;
}

float Vantorra::Interface::ShowFittedText(Moravel::Graphics::Text& graphic, const std::string& text,
                                          Moravel::Graphics::AnchorLocation anchor, const TextFit& fit)
{
    return ShowFitted(graphic, text, anchor, fit);
}

float Vantorra::Interface::ShowFittedText(MoravelExpress::Graphics::ShadowedText& graphic,
                                          const std::string& text, Moravel::Graphics::AnchorLocation anchor,
                                          const TextFit& fit)
{
    return ShowFitted(graphic, text, anchor, fit);
}

std::vector<std::string> Vantorra::Interface::WrapText(const std::string& text, const std::string& fontFile,
                                                       float pixelSize, float maxWidth)
{
    std::vector<std::string> lines;
    Moravel::Graphics::TextFont* font =
        Moravel::Graphics::GetFont(fontFile.empty() ? Moravel::Graphics::BuiltInFontName : fontFile);
    // Without a font nothing can be measured, so the text comes back unbroken as one line.
    if (nullptr == font)
    {
        lines.push_back(text);
        return lines;
    }
    // The widths below are measured at this size, and the font is left at it on return.
    font->SetPixelSize(pixelSize);
    std::string line;
    size_t start = text.find_first_not_of(' ');
    while (start != std::string::npos)
    {
        // The last word has no blank after it; npos is brought down to the text's length, and the
        // next search then ends the loop.
        const size_t end = std::min(text.find(' ', start), text.size());
        const std::string word = text.substr(start, end - start);
        const std::string longer = line.empty() ? word : line + " " + word;
        // A word opening a line is taken whatever its width; without the empty test a too-wide
        // first word would push an empty line ahead of it. With a limit of 100 and blanks of 10,
        // words of 60 and 30 share a line and a following 40 starts the next.
        if (!line.empty() && static_cast<float>(font->GetTextWidth(longer)) > maxWidth)
        {
            lines.push_back(line);
            line = word;
        }
        else
        {
            line = longer;
        }
        start = text.find_first_not_of(' ', end);
    }
    // Adds the line still being filled. An empty or all-blank text gives one empty line, so
    // callers always get at least one.
    if (!line.empty() || lines.empty())
    {
        lines.push_back(line);
    }
    return lines;
}
