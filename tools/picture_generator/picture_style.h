#pragma once

// The interface's one look, shared by every sheet: raised bodies with a darker lip below them
// for buttons and tabs, dark inset fields for text, ticks and lists, and the colours of the four
// widget states. Normal is orange, focused and active are blue (active adds a white ring),
// disabled is slate grey; the same scheme runs through every widget.

#include "picture_canvas.h"
#include "picture_palette.h"

namespace Pictures
{

enum class WidgetState
{
    Normal,
    Focused,
    Active,
    Disabled
};

// Colours of a raised body (button, tab, handle) in one state.
struct RaisedLook
{
    Colour top;
    Colour bottom;
    Colour lip;
    Colour outline;
};

RaisedLook RaisedLookOf(WidgetState state);

// Colours of an inset field (text box, drop-down list, checkbox, slider rail) in one state.
struct FieldLook
{
    Colour fill;
    Colour border;
    Colour glow; // transparent when none
    float borderWidth;
    bool innerRing; // a thin white ring inside the border: the active state
};

FieldLook FieldLookOf(WidgetState state);

// A raised body filling the box: the body above a lip of lipHeight pixels, outlined.
void DrawRaised(Canvas& canvas, const Box& box, float radius, float lipHeight, const RaisedLook& look,
                float outlineWidth);
// The same with its own radii (top left, top right, bottom right, bottom left).
void DrawRaised(Canvas& canvas, const Box& box, const float radii[4], float lipHeight, const RaisedLook& look,
                float outlineWidth);
// An inset field filling the box, with room left around it for its glow.
void DrawField(Canvas& canvas, const Box& box, const float radii[4], const FieldLook& look);
// A soft light around the shape.
void DrawGlow(Canvas& canvas, const Shape& shape, const Colour& colour, float radius);

} // namespace Pictures
