// The control hints of "controls_sheet": light keyboard key caps and gamepad buttons, named as the
// control icons look them up ("light/keyboard_white_" + key + ".png", controller name + ".png").
// The gamepad pictures are our own plain shapes: a round face button with its letter, a bumper
// and a trigger, each with its short name.

#include "picture_art.h"
#include "picture_style.h"

namespace Pictures
{

using Palette::kLabel;
using Palette::kMint;
using Palette::kMist;
using Palette::kNavy;
using Palette::kOrange;
using Palette::kRed;
using Palette::kWhite;

namespace
{

const int kKeyHeight = 100;

// A key cap: the light top face on a darker skirt, outlined.
Canvas KeyCap(int width)
{
    Canvas canvas(width, kKeyHeight);
    const float w = static_cast<float>(width);
    const Shape cap = RoundedRectangle(3, 3, w - 3, 97, 18);
    const Shape face = RoundedRectangle(11, 8, w - 11, 82, 13);
    canvas.Fill(Grown(cap, 2.5f), kNavy);
    canvas.Fill(cap, Vertical(kMist, 3, Darker(kMist, 0.12f), 97));
    canvas.Fill(face, Vertical(kWhite, 8, kLabel, 82));
    return canvas;
}

// Captions sit centred on the height of a capital letter, so a tail (as on Q) hangs below.
Shape KeyCaption(const Fonts& fonts, const std::string& caption, float size, float centreX, float centreY)
{
    const Box capital = fonts.display.InkBox("H", size);
    const Box ink = fonts.display.InkBox(caption, size);
    return fonts.display.Text(caption, size, centreX - (ink.left + ink.right) * 0.5f,
                              centreY - (capital.top + capital.bottom) * 0.5f);
}

Canvas TextKey(const Fonts& fonts, const std::string& caption, int width, float size)
{
    Canvas canvas = KeyCap(width);
    canvas.Fill(KeyCaption(fonts, caption, size, width * 0.5f, 45), kNavy);
    return canvas;
}

Canvas ArrowKey(bool left)
{
    Canvas canvas = KeyCap(100);
    const float sign = left ? -1.0f : 1.0f;
    const Shape arrow =
        Union(Capsule({50 - 16 * sign, 45}, {50 + 10 * sign, 45}, 6),
              Grown(Polygon({{50 + 24 * sign, 45}, {50 + 4 * sign, 27}, {50 + 4 * sign, 63}}), 3));
    canvas.Fill(arrow, kNavy);
    return canvas;
}

Canvas EnterKey(const Fonts& fonts)
{
    Canvas canvas = TextKey(fonts, "Enter", 160, 30);
    return canvas;
}

Canvas FaceButton(const Fonts& fonts, const std::string& letter, const Colour& colour)
{
    Canvas canvas(100, 100);
    const Shape disc = Circle(50, 50, 44);
    canvas.Fill(Grown(disc, 3), kNavy);
    canvas.Fill(disc, Vertical(Lighter(kNavy, 0.3f), 6, kNavy, 94));
    canvas.Fill(Outline(Circle(50, 50, 39), 6), colour);
    canvas.Fill(Grown(fonts.display.CentredText(letter, 48, 50, 50), 2.5f), kNavy);
    canvas.Fill(fonts.display.CentredText(letter, 48, 50, 50), colour);
    return canvas;
}

} // namespace

// A shoulder button: a slanted pad, its higher end towards the outside of the pad.
Canvas ShoulderButton(const Fonts& fonts, const std::string& caption, bool left)
{
    Canvas canvas(150, 84);
    std::vector<Point> corners = {{14, 30}, {50, 10}, {136, 10}, {136, 74}, {14, 74}};
    if (!left)
    {
        for (Point& corner : corners)
        {
            corner.x = 150 - corner.x;
        }
    }
    const Shape pad = Grown(Polygon(corners), 6);
    canvas.Fill(Grown(pad, 3), kMist);
    canvas.Fill(pad, Vertical(Lighter(kNavy, 0.3f), 4, kNavy, 80));
    canvas.Fill(fonts.display.CentredText(caption, 36, 75, 45), kLabel);
    return canvas;
}

// A trigger: a rounded body under a round top; a longer name in a smaller size.
Canvas TriggerButton(const Fonts& fonts, const std::string& caption)
{
    Canvas canvas(100, 124);
    const Shape body = Union(Circle(50, 40, 34), RoundedRectangle(22, 40, 78, 116, 14));
    canvas.Fill(Grown(body, 3), kMist);
    canvas.Fill(body, Vertical(Lighter(kNavy, 0.3f), 6, kNavy, 116));
    canvas.Fill(fonts.display.CentredText(caption, caption.size() > 2 ? 30 : 34, 50, 62), kLabel);
    return canvas;
}

void AddControlSprites(const Fonts& fonts, SheetBuilder& sheet)
{
    const std::string key = "light/keyboard_white_";
    sheet.Add(key + "esc.png", TextKey(fonts, "Esc", 100, 34));
    sheet.Add(key + "q.png", TextKey(fonts, "Q", 100, 50));
    sheet.Add(key + "e.png", TextKey(fonts, "E", 100, 50));
    sheet.Add(key + "arrow_left.png", ArrowKey(true));
    sheet.Add(key + "arrow_right.png", ArrowKey(false));
    sheet.Add(key + "enter.png", EnterKey(fonts));
    sheet.Add(key + "space.png", TextKey(fonts, "Space", 220, 34));
    sheet.Add("360_a.png", FaceButton(fonts, "A", kMint));
    sheet.Add("360_b.png", FaceButton(fonts, "B", kRed));
    sheet.Add("360_y.png", FaceButton(fonts, "Y", kOrange));
    sheet.Add("360_left_button.png", ShoulderButton(fonts, "LB", true));
    sheet.Add("360_right_button.png", ShoulderButton(fonts, "RB", false));
    sheet.Add("360_left_trigger.png", TriggerButton(fonts, "LT"));
    sheet.Add("360_right_trigger.png", TriggerButton(fonts, "RT"));
    AddPadFamilySprites(fonts, sheet);
}

} // namespace Pictures
