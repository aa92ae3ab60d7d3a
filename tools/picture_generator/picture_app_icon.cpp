#include "picture_app_icon.h"

#include "moravel/system/mv_file_utilities.h"
#include "moravel/system/mv_path_utilities.h"
#include "picture_palette.h"

#include <algorithm>

namespace Pictures
{

using Palette::kNavy;
using Palette::kOrange;
using Palette::kPaleBlue;
using Palette::kPeach;
using Palette::kSkyBlue;
using Palette::kWhite;

namespace
{

const char* const kAppIconName = "com.quillmoss.Vantorra.png";

// Below this size the icon keeps only what still reads at a glance: the tile, the letter and its rims.
const int kDetailedIconSize = 32;

// The wordmark's speed stripes, slanting up to the right behind the letter.
void DrawIconStripes(Canvas& canvas, const Shape& tile, float s)
{
    for (int i = 0; i < 3; ++i)
    {
        const float y = s * (0.60f + 0.085f * i);
        const Colour colour = i == 1 ? WithAlpha(kWhite, 0.8f) : kOrange;
        const Shape stripe = Polygon({{s * (0.02f + 0.05f * i), y},
                                      {s * (0.98f - 0.04f * i), y - s * 0.045f},
                                      {s * (0.98f - 0.04f * i), y - s * 0.01f},
                                      {s * (0.02f + 0.05f * i), y + s * 0.035f}});
        canvas.Fill(Intersection(Grown(stripe, s * 0.006f), tile), colour);
    }
}

// The sky with the title's low sun, the sea below the horizon.
void DrawIconBackground(Canvas& canvas, const Shape& tile, float s, bool detailed)
{
    const float horizon = s * 0.62f;
    canvas.Fill(tile, Vertical(Lighter(kSkyBlue, 0.25f), 0, Mix(kSkyBlue, kPeach, 0.55f), horizon));
    if (detailed)
    {
        const Point sun{s * 0.26f, s * 0.30f};
        canvas.Fill(tile, Radial(WithAlpha(kPeach, 0.75f), sun, WithAlpha(kPeach, 0.0f), s * 0.32f));
        canvas.Fill(Intersection(Circle(s * 0.26f, s * 0.30f, s * 0.09f), tile), WithAlpha(kWhite, 0.9f));
    }
    canvas.Fill(Intersection(Rectangle(0, horizon, s, s), tile),
                Vertical(Mix(kSkyBlue, kPaleBlue, 0.3f), horizon, Mix(kSkyBlue, kNavy, 0.45f), s));
    if (detailed)
    {
        DrawIconStripes(canvas, tile, s);
    }
}

} // namespace

const std::vector<int>& AppIconSizes()
{
    static const std::vector<int> kSizes = {16, 22, 24, 32, 48, 64, 128, 256, 512};
    return kSizes;
}

std::string AppIconPath(int size)
{
    const std::string side = std::to_string(size);
    return "data/icons/hicolor/" + side + "x" + side + "/apps/" + kAppIconName;
}

Canvas DrawAppIcon(const Fonts& fonts, int size)
{
    const float s = static_cast<float>(size);
    const bool detailed = size >= kDetailedIconSize;
    Canvas canvas(size, size);

    // A rounded tile with a navy rim; the larger sizes leave room for a soft shadow below it.
    const float margin = detailed ? s * 0.06f : 0.5f;
    const float rim = std::max(1.0f, s * 0.03f);
    const Shape outer = RoundedRectangle(margin, margin, s - margin, s - margin - (detailed ? s * 0.02f : 0.0f),
                                         s * 0.2f);
    if (detailed)
    {
        canvas.Fill(Moved(outer, 0, s * 0.025f), WithAlpha(kNavy, 0.4f), 1.0f, s * 0.03f);
    }
    canvas.Fill(outer, kNavy);
    const Shape tile = Grown(outer, -rim);
    DrawIconBackground(canvas, tile, s, detailed);

    // The letter as the wordmark draws it: white fading to peach, an orange rim and a navy edge, each
    // at least a pixel wide so the smallest sizes keep them.
    const float letterHeight = s * (detailed ? 0.6f : 0.68f);
    const float fontSize = letterHeight / std::max(1.0f, fonts.display.InkBox("V", 1.0f).bottom -
                                                             fonts.display.InkBox("V", 1.0f).top);
    const float orangeRim = std::max(1.0f, s * 0.03f);
    const float navyRim = std::max(1.0f, s * 0.025f);
    const float reach = orangeRim + navyRim + s * 0.04f + 2.0f;
    const float centreY = s * (detailed ? 0.47f : 0.5f);
    const Shape letter = fonts.display.CentredText("V", fontSize, s * 0.5f, centreY, 0.0f, reach);
    if (detailed)
    {
        canvas.Fill(Moved(Grown(letter, orangeRim + navyRim), s * 0.015f, s * 0.025f), WithAlpha(kNavy, 0.45f),
                    1.0f, s * 0.02f);
    }
    canvas.Fill(Grown(letter, orangeRim + navyRim), kNavy);
    canvas.Fill(Grown(letter, orangeRim), kOrange);
    canvas.Fill(letter, Vertical(kWhite, centreY - letterHeight * 0.5f, kPeach, centreY + letterHeight * 0.5f));
    return canvas;
}

bool WriteAppIcons(const Fonts& fonts, const std::string& outputRoot, std::string& error)
{
    for (int size : AppIconSizes())
    {
        const std::string path = outputRoot + "/" + AppIconPath(size);
        if (!Moravel::System::CreateDirectory(Moravel::System::GetPathDirectory(path)))
        {
            error = "cannot create the folder of " + path;
            return false;
        }
        if (!WritePng(DrawAppIcon(fonts, size), path, error))
        {
            return false;
        }
    }
    return true;
}

} // namespace Pictures
