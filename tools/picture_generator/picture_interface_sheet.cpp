// The sprites of "interface_sheet": the skinned widgets in each of their states, the title
// buttons, the settings tabs, the two nine-slice panels and the waiting spinner. Widgets are drawn
// at 1.5 times the size they show at (the game scales them by 0.66).

#include "picture_art.h"
#include "picture_style.h"

#include <algorithm>
#include <cmath>

namespace Pictures
{

using Palette::kBlue;
using Palette::kClear;
using Palette::kFocusShadow;
using Palette::kLabel;
using Palette::kLabelShadow;
using Palette::kMist;
using Palette::kNavy;
using Palette::kOrange;
using Palette::kPaleBlue;
using Palette::kPanelText;
using Palette::kPeach;
using Palette::kSkyBlue;
using Palette::kSlate;
using Palette::kWhite;

namespace
{

// Only the textboxes loop over this array. Buttons, title buttons, sliders and checkboxes list
// three states of their own, without Focused, and the drop-down pictures are added one by one.
const WidgetState kAllStates[] = {WidgetState::Normal, WidgetState::Focused, WidgetState::Active,
                                  WidgetState::Disabled};

// Gives the suffix that AddInterfaceSprites appends to a widget's name, so a changed word here
// renames sprites in several groups at once. Disabled leaves the switch and shares the final
// return, which also gives every path a result.
const char* StateName(WidgetState state)
{
    switch (state)
    {
    case WidgetState::Normal:
        return "normal";
    case WidgetState::Focused:
        return "focused";
    case WidgetState::Active:
        return "active";
    case WidgetState::Disabled:
        break;
    }
    return "disabled";
}

// Room left around a field for its glow.
const float kFieldMargin = 6.0f;

// The panel of the settings screen and of the pause and finish overlays.
const Colour kPanelFill = Lighter(kNavy, 0.06f);
// Built from palette colours during static initialisation. This works because the palette's
// constants are defined in a header, so this translation unit has its own copies, initialised
// before this line.
const Colour kPanelBorder = Mix(kSlate, kNavy, 0.2f);

Canvas Button(WidgetState state)
{
    Canvas canvas(460, 100);
    DrawRaised(canvas, {0, 0, 460, 100}, 24.0f, 9.0f, RaisedLookOf(state), 4.0f);
    return canvas;
}

Canvas MainButton(WidgetState state)
{
    Canvas canvas(400, 88);
    const RaisedLook look = RaisedLookOf(state);
    DrawRaised(canvas, {0, 0, 400, 88}, 40.0f, 9.0f, look, state == WidgetState::Normal ? 4.0f : 5.0f);
    // Drawn after DrawRaised so that it lies on top of the face. Its tip is at y 39.5, the middle
    // of the 79 pixels that remain when the 9 passed to DrawRaised is taken from the height of 88.
    if (state == WidgetState::Active)
    {
        // A pointer at the front of the chosen title button.
        canvas.Fill(Polygon({{30, 24}, {52, 39.5f}, {30, 55}}), kLabel);
    }
    return canvas;
}

// The field covers 6 to 714 across and 6 to 90 down, which leaves kFieldMargin clear on all four
// sides. Changing the canvas size means changing the same numbers in the box.
Canvas Textbox(WidgetState state)
{
    Canvas canvas(720, 96);
    const float radii[4] = {18, 18, 18, 18};
    DrawField(canvas, {kFieldMargin, kFieldMargin, 720 - kFieldMargin, 96 - kFieldMargin}, radii,
              FieldLookOf(state));
    return canvas;
}

// The arrow badge at the right end of a drop-down list.
void DropdownBadge(Canvas& canvas, WidgetState state, bool open)
{
    // Measured from the field's right edge: 400 - 6 - 10 = 384, so the badge spans 324 to 384
    // across and 20 to 76 down, with its centre at (354, 48).
    const float right = 400 - kFieldMargin - 10.0f;
    const Box badge{right - 60.0f, 20.0f, right, 76.0f};
    const Colour fill = state == WidgetState::Disabled ? kSlate
                        : state == WidgetState::Normal ? kOrange
                                                       : kSkyBlue;
    canvas.Fill(RoundedRectangle(badge.left, badge.top, badge.right, badge.bottom, 12.0f), fill);
    const float cx = (badge.left + badge.right) * 0.5f;
    const float cy = (badge.top + badge.bottom) * 0.5f;
    // The sign turns the arrow over, as y grows downwards. Closed, the arms start at y 39 and meet
    // at 57, pointing down; open, they start at 57 and meet at 39, pointing up.
    const float tip = open ? -9.0f : 9.0f;
    const Shape chevron = Union(Capsule({cx - 13.0f, cy - tip}, {cx, cy + tip}, 4.5f),
                                Capsule({cx, cy + tip}, {cx + 13.0f, cy - tip}, 4.5f));
    canvas.Fill(chevron, kNavy);
}

Canvas Dropdown(WidgetState state)
{
    Canvas canvas(400, 96);
    const float radii[4] = {18, 18, 18, 18};
    DrawField(canvas, {kFieldMargin, kFieldMargin, 400 - kFieldMargin, 96 - kFieldMargin}, radii,
              FieldLookOf(state));
    DropdownBadge(canvas, state, false);
    return canvas;
}

// The rows of an open drop-down list: the first (behind the chosen item), the middle ones and the
// last. Each field runs past the edges its neighbours continue from, so the rows join seamlessly.
enum class ListRow
{
    First,
    Middle,
    Last
};

// Starts from the active field look and removes the glow and inner ring. An edge that meets
// another row is placed 40 pixels outside the canvas, at -40 or 136, so its border is cut off and
// only the side borders run on into the next row. Outer edges keep the usual margin and rounded
// corners.
Canvas DropdownRow(ListRow row)
{
    Canvas canvas(400, 96);
    FieldLook look = FieldLookOf(WidgetState::Active);
    look.glow = kClear;
    look.innerRing = false;
    const float top = row == ListRow::First ? kFieldMargin : -40.0f;
    const float bottom = row == ListRow::Last ? 96 - kFieldMargin : 136.0f;
    const float topRadius = row == ListRow::First ? 18.0f : 0.0f;
    const float bottomRadius = row == ListRow::Last ? 18.0f : 0.0f;
    // The two top corners come first, then the two bottom ones, the same order as in Tab.
    const float radii[4] = {topRadius, topRadius, bottomRadius, bottomRadius};
    if (row != ListRow::First)
    {
        look.fill = Lighter(kNavy, 0.14f);
    }
    DrawField(canvas, {kFieldMargin, top, 400 - kFieldMargin, bottom}, radii, look);
    if (row == ListRow::First)
    {
        DropdownBadge(canvas, WidgetState::Active, true);
    }
    else
    {
        // A faint rule between two items.
        canvas.Fill(Rectangle(kFieldMargin + 18.0f, 0.0f, 400 - kFieldMargin - 18.0f, 2.0f),
                    WithAlpha(kMist, 0.3f));
    }
    return canvas;
}

// Holds no field of its own: a translucent wash and an orange bar on a clear canvas, so the row
// underneath shows through. The bar is 7 wide with a corner radius of 3.5, which makes its ends
// fully round.
Canvas DropdownHighlight()
{
    Canvas canvas(400, 96);
    const float left = kFieldMargin + 8.0f;
    const float right = 400 - kFieldMargin - 8.0f;
    canvas.Fill(RoundedRectangle(left, 10.0f, right, 86.0f, 12.0f), WithAlpha(kMist, 0.25f));
    canvas.Fill(RoundedRectangle(left, 16.0f, left + 7.0f, 80.0f, 3.5f), kOrange);
    return canvas;
}

Canvas Checkbox(WidgetState state)
{
    Canvas canvas(96, 96);
    const float radii[4] = {18, 18, 18, 18};
    DrawField(canvas, {kFieldMargin, kFieldMargin, 96 - kFieldMargin, 96 - kFieldMargin}, radii,
              FieldLookOf(state));
    return canvas;
}

// Only the tick, on a canvas the same size as Checkbox, so the two line up when one is laid over
// the other. Even with its edge the tick spans about 14.5 to 82.5 across and 18.5 to 77.5 down,
// inside the field's 6 to 90.
Canvas Checkmark(WidgetState state)
{
    Canvas canvas(96, 96);
    const Shape tick = Union(Capsule({25, 50}, {42, 67}, 7.0f), Capsule({42, 67}, {72, 29}, 7.0f));
    const Colour edge = state == WidgetState::Disabled ? Darker(kSlate, 0.3f)
                        : state == WidgetState::Normal ? kLabelShadow
                                                       : kFocusShadow;
    const Colour fill = state == WidgetState::Disabled ? kMist
                        : state == WidgetState::Normal ? kLabel
                                                       : kWhite;
    // The grown shape has to go first: the tick then covers its middle and leaves a 3.5 pixel rim.
    canvas.Fill(Grown(tick, 3.5f), edge);
    canvas.Fill(tick, fill);
    return canvas;
}

Canvas SliderRail(WidgetState state)
{
    Canvas canvas(460, 60);
    FieldLook look = FieldLookOf(state);
    // The rail is only 24 pixels high and sits 4 from the canvas sides, less than kFieldMargin, so
    // it goes without a glow. The border is capped at 5 to leave room for the fill; a thinner one
    // keeps its width.
    look.glow = kClear;
    look.borderWidth = std::min(look.borderWidth, 5.0f);
    const float radii[4] = {12, 12, 12, 12};
    DrawField(canvas, {4, 18, 456, 42}, radii, look);
    // Quarter marks under the rail.
    for (int i = 1; i < 4; ++i)
    {
        // Steps of 452 / 4 = 113 from the rail's left end give marks at 117, 230 and 343. The
        // float factor comes first, so nothing is lost to integer division.
        const float x = 4 + 452.0f * i / 4;
        canvas.Fill(Capsule({x, 47}, {x, 54}, 1.5f), WithAlpha(look.border, 0.8f));
    }
    return canvas;
}

// As tall as the SliderRail canvas, and both shapes are centred on y 30, so the handle sits evenly
// over the rail when their tops are aligned.
Canvas SliderHandle(WidgetState state)
{
    Canvas canvas(44, 60);
    const Shape handle = RoundedRectangle(4, 2, 40, 58, 12);
    if (state == WidgetState::Disabled)
    {
        canvas.Fill(handle, kMist);
        canvas.Fill(Outline(handle, 4.0f), kSlate);
    }
    else
    {
        const bool lit = state != WidgetState::Normal;
        canvas.Fill(handle, Vertical(kWhite, 2, lit ? kPaleBlue : kPeach, 58));
        canvas.Fill(Outline(handle, lit ? 6.0f : 5.0f), lit ? kBlue : kOrange);
    }
    // Grip lines.
    for (int i = -1; i <= 1; ++i)
    {
        const float y = 30.0f + i * 8.0f;
        canvas.Fill(Capsule({15, y}, {29, y}, 1.5f), WithAlpha(kNavy, 0.45f));
    }
    return canvas;
}

// A settings tab: open (joined to the panel below it), closed, or closed under the pointer.
Canvas Tab(int kind)
{
    Canvas canvas(460, 110);
    const float radii[4] = {26, 26, 0, 0};
    // The body runs to y 140 on a canvas of 110, so its lower border is cut off and the tab opens
    // into the panel. Fill, border colour and border width must stay equal to those in Panel, or
    // the join will show.
    if (kind == 0)
    {
        const Shape body = RoundedRectangle(4, 4, 456, 140, 26, 26, 0, 0);
        canvas.Fill(body, kPanelFill);
        canvas.Fill(Outline(body, 5.0f), kPanelBorder);
        canvas.Fill(RoundedRectangle(20, 12, 440, 19, 3.5f), kOrange);
        return canvas;
    }
    const RaisedLook look = kind == 1 ? RaisedLook{Mix(kSlate, kNavy, 0.2f), Mix(kSlate, kNavy, 0.45f),
                                                   Mix(kSlate, kNavy, 0.45f), kNavy}
                                      : RaisedLookOf(WidgetState::Focused);
    // Starts at y 10 where the open tab starts at 4, so a closed tab stands lower than the open
    // one.
    DrawRaised(canvas, {0, 10, 460, 110}, radii, 0.0f, look, 4.0f);
    return canvas;
}

// The corners must fit inside the 40 pixel slices given to AddNineSlice: 2.5 + 30 = 32.5, so the
// curves end before the 16 pixel middle. A larger radius or inset needs larger slices.
Canvas Panel()
{
    Canvas canvas(96, 96);
    const Shape body = RoundedRectangle(2.5f, 2.5f, 93.5f, 93.5f, 30.0f);
    canvas.Fill(body, kPanelFill);
    canvas.Fill(Outline(body, 5.0f), kPanelBorder);
    canvas.Fill(Outline(Grown(body, -11.0f), 2.0f), WithAlpha(kOrange, 0.7f));
    return canvas;
}

// Follows the same rule with slices of 24: the curves end at 1.5 + 18 = 19.5, and a middle of 8
// pixels is left.
Canvas TransparentPanel()
{
    Canvas canvas(56, 56);
    const Shape body = RoundedRectangle(1.5f, 1.5f, 54.5f, 54.5f, 18.0f);
    canvas.Fill(body, WithAlpha(kNavy, 0.62f));
    canvas.Fill(Outline(body, 3.0f), WithAlpha(kPaleBlue, 0.45f));
    return canvas;
}

} // namespace

Canvas DrawSpinner(int side, const Colour& colour)
{
    Canvas canvas(side, side);
    const float centre = side * 0.5f;
    const float radius = side * 0.34f;
    const float dot = side * 0.095f;
    for (int i = 0; i < 8; ++i)
    {
        // Sine for x and minus cosine for y put dot 0 at the top and the others clockwise. Each
        // dot is smaller and fainter than the one before, down to 0.58 of the size and 0.23
        // opacity for the last. The largest dot reaches 0.34 + 0.095 = 0.435 of the side from the
        // centre, so nothing is clipped.
        const float angle = 2.0f * 3.14159265f * i / 8;
        canvas.Fill(Circle(centre + radius * std::sin(angle), centre - radius * std::cos(angle),
                           dot * (1.0f - i * 0.06f)),
                    colour, 1.0f - i * 0.11f);
    }
    return canvas;
}

void AddInterfaceSprites(const Fonts&, SheetBuilder& sheet)
{
    for (WidgetState state : {WidgetState::Normal, WidgetState::Active, WidgetState::Disabled})
    {
        // The first part must be a std::string, because two plain character pointers cannot be
        // joined with +.
        sheet.Add(std::string("button_") + StateName(state), Button(state));
    }
    for (WidgetState state : kAllStates)
    {
        sheet.Add(std::string("textbox_") + StateName(state), Textbox(state));
    }
    for (WidgetState state : {WidgetState::Normal, WidgetState::Active, WidgetState::Disabled})
    {
        sheet.Add(std::string("main_button_") + StateName(state), MainButton(state));
    }
    // The active drop-down list is open: its picture is the first row of the list.
    sheet.Add("dropdown_normal", Dropdown(WidgetState::Normal));
    sheet.Add("dropdown_focused", Dropdown(WidgetState::Focused));
    sheet.Add("dropdown_active", DropdownRow(ListRow::First));
    sheet.Add("dropdown_disabled", Dropdown(WidgetState::Disabled));
    sheet.Add("dropdown_item", DropdownRow(ListRow::Middle));
    sheet.Add("dropdown_final_item", DropdownRow(ListRow::Last));
    sheet.Add("dropdown_selected_item", DropdownHighlight());
    sheet.Add("tab_normal_opened", Tab(0));
    sheet.Add("tab_normal_closed", Tab(1));
    sheet.Add("tab_focused", Tab(2));
    for (WidgetState state : {WidgetState::Normal, WidgetState::Active, WidgetState::Disabled})
    {
        sheet.Add(std::string("slider_") + StateName(state), SliderRail(state));
        sheet.Add(std::string("slider_handle_") + StateName(state), SliderHandle(state));
    }
    for (WidgetState state : {WidgetState::Normal, WidgetState::Active, WidgetState::Disabled})
    {
        sheet.Add(std::string("checkbox_") + StateName(state), Checkbox(state));
        sheet.Add(std::string("checkmark_") + StateName(state), Checkmark(state));
    }
    sheet.AddNineSlice("nine", Panel(), 40, 40, 40, 40);
    sheet.AddNineSlice("transparent_nine", TransparentPanel(), 24, 24, 24, 24);
    sheet.Add("spinner", DrawSpinner(32, kPanelText));
}

} // namespace Pictures
