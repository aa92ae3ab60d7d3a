/*
 * Turns a widget state into a set of colours and paints raised bodies and inset fields with them.
 * A caller takes a look from one of the two lookup functions and hands it to the matching drawing
 * function, which builds shapes from the box and fills them. Nothing is kept between calls. Fills
 * are layered from back to front, so their order decides what stays visible.
 */
#include "picture_style.h"

#include <algorithm>

namespace Pictures
{

using Palette::kBlue;
using Palette::kClear;
using Palette::kFocusShadow;
using Palette::kLabel;
using Palette::kNavy;
using Palette::kOrange;
using Palette::kSkyBlue;
using Palette::kSlate;
using Palette::kWhite;

RaisedLook RaisedLookOf(WidgetState state)
{
    switch (state)
    {
    case WidgetState::Normal:
        return {Lighter(kOrange, 0.25f), kOrange, Darker(kOrange, 0.38f), kNavy};
    case WidgetState::Focused:
    case WidgetState::Active:
        return {Lighter(kSkyBlue, 0.2f), kBlue, kFocusShadow, kLabel};
    case WidgetState::Disabled:
        break;
    }
    // Disabled breaks out of the switch to here, so every path returns a look.
    return {Lighter(kSlate, 0.12f), Darker(kSlate, 0.08f), Darker(kSlate, 0.4f), Darker(kSlate, 0.55f)};
}

FieldLook FieldLookOf(WidgetState state)
{
    const Colour field = Lighter(kNavy, 0.1f);
    switch (state)
    {
    case WidgetState::Normal:
        return {field, kOrange, kClear, 5.0f, false};
    case WidgetState::Focused:
        return {Mix(field, kBlue, 0.12f), kSkyBlue, WithAlpha(kSkyBlue, 0.75f), 6.0f, false};
    case WidgetState::Active:
        return {Mix(field, kBlue, 0.3f), kBlue, WithAlpha(kSkyBlue, 0.9f), 7.0f, true};
    case WidgetState::Disabled:
        break;
    }
    return {Mix(kNavy, kSlate, 0.35f), kSlate, kClear, 4.0f, false};
}

void DrawRaised(Canvas& canvas, const Box& box, float radius, float lipHeight, const RaisedLook& look,
                float outlineWidth)
{
    const float radii[4] = {radius, radius, radius, radius};
    DrawRaised(canvas, box, radii, lipHeight, look, outlineWidth);
}

void DrawRaised(Canvas& canvas, const Box& box, const float radii[4], float lipHeight, const RaisedLook& look,
                float outlineWidth)
{
    // Half the outline width comes off each side: with a width of 4, a box edge at 10 puts the
    // shape's edge at 12.
    const float inset = outlineWidth * 0.5f;
    const float left = box.left + inset;
    const float right = box.right - inset;
    const float top = box.top + inset;
    const float bottom = box.bottom - inset;
    const Shape whole = RoundedRectangle(left, top, right, bottom, radii[0], radii[1], radii[2], radii[3]);
    // The body loses the lip's height, so its lower radii are capped at half of what remains: a
    // body 14 pixels high gets at most 7.
    const Shape body = RoundedRectangle(left, top, right, bottom - lipHeight, radii[0], radii[1],
                                        std::min(radii[2], (bottom - lipHeight - top) * 0.5f),
                                        std::min(radii[3], (bottom - lipHeight - top) * 0.5f));
    // The lip colour fills the whole shape first; the body then covers all but the lowest
    // lipHeight pixels.
    canvas.Fill(whole, look.lip);
    canvas.Fill(body, Vertical(look.top, top, look.bottom, bottom - lipHeight));
    // A thin sheen along the upper edge of the body.
    const Shape sheen = Intersection(Outline(Grown(body, -outlineWidth * 0.5f - 3.0f), 3.0f),
                                     Rectangle(left, top, right, top + (bottom - top) * 0.35f));
    canvas.Fill(sheen, WithAlpha(kWhite, 0.35f));
    canvas.Fill(Outline(whole, outlineWidth), look.outline);
}

void DrawField(Canvas& canvas, const Box& box, const float radii[4], const FieldLook& look)
{
    const float inset = look.borderWidth * 0.5f;
    const Shape field = RoundedRectangle(box.left + inset, box.top + inset, box.right - inset,
                                         box.bottom - inset, radii[0], radii[1], radii[2], radii[3]);
    // The glow comes before the fill, which then paints over the part inside the field.
    if (look.glow.alpha > 0.0f)
    {
        DrawGlow(canvas, field, look.glow, 10.0f);
    }
    canvas.Fill(field, look.fill);
    // A shadow under the upper border makes the field look sunk into the panel.
    const Shape upper = Intersection(Grown(field, -look.borderWidth * 0.5f),
                                     Rectangle(box.left, box.top, box.right, box.top + 22.0f));
    // The fade reaches zero at 22 pixels, where the clipping rectangle ends; change both together
    // or a hard edge can show.
    canvas.Fill(upper, Vertical(WithAlpha(kNavy, 0.55f), box.top, WithAlpha(kNavy, 0.0f), box.top + 22.0f));
    canvas.Fill(Outline(field, look.borderWidth), look.border);
    if (look.innerRing)
    {
        canvas.Fill(Outline(Grown(field, -look.borderWidth - 2.0f), 2.0f), WithAlpha(kWhite, 0.85f));
    }
}

void DrawGlow(Canvas& canvas, const Shape& shape, const Colour& colour, float radius)
{
    canvas.Fill(Grown(shape, radius * 0.5f), colour, 1.0f, radius);
}

} // namespace Pictures
