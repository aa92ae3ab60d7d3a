// The gamepad hints of the pad families other than Xbox's, in "controls_sheet" beside the Xbox pictures
// ("360_..."): PlayStation's symbols and shoulder names ("ps_..."), Nintendo's letters and shoulder names
// ("nx_..."), and "Button n" for pads the game knows only by their button numbers ("raw_button_n").
// Each family draws the same set under the same suffixes: a (the button that chooses), b (backs out),
// y (the ghost), left_button and right_button (tabs and boards), left_trigger and right_trigger (pages),
// at the sizes of the Xbox pictures, so a hint keeps its place whichever pad is used.

#include "picture_art.h"
#include "picture_style.h"

namespace Pictures
{

using Palette::kLabel;
using Palette::kMist;
using Palette::kNavy;
using Palette::kWhite;

namespace
{

// PlayStation's symbol colours.
const Colour kCrossBlue = Hex(0xFF7CB2E8);
const Colour kCircleRed = Hex(0xFFFF6670);
const Colour kTriangleGreen = Hex(0xFF40E2A0);

// A round face button, its symbol drawn by the caller in the ring.
Canvas FaceDisc()
{
    Canvas canvas(100, 100);
    const Shape disc = Circle(50, 50, 44);
    canvas.Fill(Grown(disc, 3), kNavy);
    canvas.Fill(disc, Vertical(Lighter(kNavy, 0.3f), 6, kNavy, 94));
    return canvas;
}

Canvas SymbolButton(const Shape& symbol, const Colour& colour)
{
    Canvas canvas = FaceDisc();
    canvas.Fill(Grown(symbol, 2.5f), kNavy);
    canvas.Fill(symbol, colour);
    return canvas;
}

Shape CrossSymbol()
{
    return Union(Capsule({32, 32}, {68, 68}, 5.5f), Capsule({68, 32}, {32, 68}, 5.5f));
}

Shape CircleSymbol()
{
    return Ring(50, 50, 20, 9);
}

Shape TriangleSymbol()
{
    return Outline(Polygon({{50, 27}, {74, 68}, {26, 68}}), 8);
}

// Nintendo's face buttons: a pale disc with a dark letter.
Canvas LetterButton(const Fonts& fonts, const std::string& letter)
{
    Canvas canvas = FaceDisc();
    canvas.Fill(Circle(50, 50, 38), Vertical(kMist, 12, Darker(kMist, 0.15f), 88));
    canvas.Fill(fonts.display.CentredText(letter, 48, 50, 50), kNavy);
    return canvas;
}

// A button known only by its number: the word over the number, on a square key.
Canvas NumberedButton(const Fonts& fonts, int number)
{
    Canvas canvas(100, 100);
    const Shape key = RoundedRectangle(5, 5, 95, 95, 18);
    canvas.Fill(Grown(key, 3), kMist);
    canvas.Fill(key, Vertical(Lighter(kNavy, 0.3f), 6, kNavy, 94));
    canvas.Fill(fonts.display.CentredText("Button", 19, 50, 27), kLabel);
    canvas.Fill(fonts.display.CentredText(std::to_string(number), 44, 50, 64), kWhite);
    return canvas;
}

} // namespace

void AddPadFamilySprites(const Fonts& fonts, SheetBuilder& sheet)
{
    sheet.Add("ps_a.png", SymbolButton(CrossSymbol(), kCrossBlue));
    sheet.Add("ps_b.png", SymbolButton(CircleSymbol(), kCircleRed));
    sheet.Add("ps_y.png", SymbolButton(TriangleSymbol(), kTriangleGreen));
    sheet.Add("ps_left_button.png", ShoulderButton(fonts, "L1", true));
    sheet.Add("ps_right_button.png", ShoulderButton(fonts, "R1", false));
    sheet.Add("ps_left_trigger.png", TriggerButton(fonts, "L2"));
    sheet.Add("ps_right_trigger.png", TriggerButton(fonts, "R2"));

    sheet.Add("nx_a.png", LetterButton(fonts, "A"));
    sheet.Add("nx_b.png", LetterButton(fonts, "B"));
    sheet.Add("nx_y.png", LetterButton(fonts, "Y"));
    sheet.Add("nx_left_button.png", ShoulderButton(fonts, "L", true));
    sheet.Add("nx_right_button.png", ShoulderButton(fonts, "R", false));
    sheet.Add("nx_left_trigger.png", TriggerButton(fonts, "ZL"));
    sheet.Add("nx_right_trigger.png", TriggerButton(fonts, "ZR"));

    // The fixed numbers the menus give pads without the standard layout.
    for (int number = 0; number < 16; ++number)
    {
        sheet.Add("raw_button_" + std::to_string(number) + ".png", NumberedButton(fonts, number));
    }
}

} // namespace Pictures
