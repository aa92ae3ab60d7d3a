// Icons: the stopwatch and trophies shared by several sheets, the sprites of
// "level_select_sheet" and those of "game_icons_sheet". Icons are designed on a 128-pixel square
// and drawn at the side asked for.

#include "picture_art.h"
#include "picture_style.h"

#include <cmath>

namespace Pictures
{

using Palette::kBlue;
using Palette::kFocusShadow;
using Palette::kGold;
using Palette::kLabelShadow;
using Palette::kMint;
using Palette::kMist;
using Palette::kNavy;
using Palette::kOrange;
using Palette::kPaleBlue;
using Palette::kPanelText;
using Palette::kPeach;
using Palette::kRaceGreen;
using Palette::kSalmon;
using Palette::kSkyBlue;
using Palette::kSlate;
using Palette::kWhite;

namespace
{

// Maps the 128-pixel design square onto a picture of another side.
struct Design
{
    // Picture pixels per design unit.
    float scale;
    // For lengths, radii and single coordinates; At does the same for points.
    float operator()(float value) const { return value * scale; }
    Point At(float x, float y) const { return {x * scale, y * scale}; }
};

// A side of 256 gives a scale of 2, so d(5) is 10 pixels and d.At(64, 64) is the centre at (128,
// 128). The division is by a float, so sides below 128 scale correctly too.
Design DesignFor(int side)
{
    return {side / 128.0f};
}

// A white symbol with a dark edge and a soft shadow below it, readable on any button colour.
void DrawSymbol(Canvas& canvas, const Shape& symbol, const Design& d)
{
    // Painted from back to front: shadow, dark edge, white symbol. The edge adds 5 units around
    // the shape, so a symbol has to stay at least that far from the sides of the square.
    canvas.Fill(Moved(Grown(symbol, d(5)), 0, d(4)), WithAlpha(kNavy, 0.35f), 1.0f, d(6));
    canvas.Fill(Grown(symbol, d(5)), kNavy);
    canvas.Fill(symbol, kWhite);
}

// The tones of one trophy metal. The trophy shades from light to dark and uses mid for its
// handles, while the podium takes mid alone.
struct Metal
{
    Colour light;
    Colour mid;
    Colour dark;
};

Metal MetalOf(TrophyRank rank)
{
    switch (rank)
    {
    case TrophyRank::Gold:
        return {Mix(kGold, kWhite, 0.55f), kGold, Darker(kGold, 0.3f)};
    case TrophyRank::Silver:
        return {kWhite, kMist, Darker(kSlate, 0.1f)};
    case TrophyRank::Bronze:
        // Bronze leaves the switch for the return below it, so the function ends in a return on
        // each path.
        break;
    }
    return {kSalmon, Darker(kSalmon, 0.3f), Darker(kLabelShadow, 0.15f)};
}

// Opening lifts the shackle by 9 units and shifts it 22 to the right. Its left leg, now at 56 to
// 68, still reaches down into the body, whose top is at 56. The right leg, at 104 to 116, stops at
// 44 and hangs free beside the body's right side at 102.
Shape Padlock(const Design& d, bool open)
{
    const float lift = open ? 9.0f : 0.0f;
    const float shift = open ? 22.0f : 0.0f;
    // The upper half of a ring; its band of 18 to 30 units from the centre meets the legs, which
    // are 12 wide.
    const Shape shackleArc =
        Intersection(Ring(d(64 + shift), d(48 - lift), d(24), d(12)), Rectangle(0, 0, d(128), d(48 - lift)));
    // The legs start 2 units above the cut through the ring, so the two overlap and no seam shows.
    const Shape legs = Union(Rectangle(d(34 + shift), d(46 - lift), d(46 + shift), d(60)),
                             Rectangle(d(82 + shift), d(46 - lift), d(94 + shift), d(open ? 44 : 60)));
    return Union(Union(shackleArc, legs), RoundedRectangle(d(26), d(56), d(102), d(114), d(14)));
}

Canvas Lock(int side, bool open)
{
    Canvas canvas(side, side);
    const Design d = DesignFor(side);
    const Shape lock = Padlock(d, open);
    canvas.Fill(Grown(lock, d(5)), kNavy);
    canvas.Fill(lock, Vertical(kWhite, d(56), kMist, d(114)));
    const Shape keyhole = Union(Circle(d(64), d(80), d(9)),
                                Polygon({d.At(59, 82), d.At(69, 82), d.At(72, 102), d.At(56, 102)}));
    // The orange keyhole sets the open lock apart by colour as well as by shape.
    canvas.Fill(keyhole, open ? kOrange : kNavy);
    return canvas;
}

Canvas FinishFlag(int side)
{
    Canvas canvas(side, side);
    const Design d = DesignFor(side);
    // The cloth waves: its top and bottom edges follow the same gentle curve.
    std::vector<Point> cloth;
    // Each edge gets 17 points. The angle i * kPi / 8 reaches two pi at i = 16, one full wave over
    // the cloth's 78 units.
    const int steps = 16;
    for (int i = 0; i <= steps; ++i)
    {
        const float x = 34 + 78.0f * i / steps;
        cloth.push_back(d.At(x, 18 + 6 * std::sin(i * kPi / 8)));
    }
    // The lower edge runs back from right to left, so the outline goes round the cloth without
    // crossing itself.
    for (int i = steps; i >= 0; --i)
    {
        const float x = 34 + 78.0f * i / steps;
        cloth.push_back(d.At(x, 74 + 6 * std::sin(i * kPi / 8)));
    }
    const Shape flag = Polygon(cloth);
    const Shape pole = Capsule(d.At(30, 14), d.At(30, 116), d(5));
    // One dark edge behind flag and pole together, so no dark line falls between them.
    canvas.Fill(Grown(Union(flag, pole), d(4)), kNavy);
    canvas.Fill(pole, kMist);
    canvas.Fill(flag, kWhite);
    // The paint receives picture pixels and divides by the scale to get back to design units. The
    // cloth of 78 by 56 units holds 6 columns of 13 and 4 rows of 14. The design is captured by
    // value, so the paint does not depend on the local variable.
    const Paint chequer = [d](float x, float y)
    {
        const int column = static_cast<int>(std::floor((x / d.scale - 34) / 13));
        // Repeats the wave of the cloth's edges, with 78 units again covering steps 0 to 16, so
        // the rows bend with the cloth. Change one and the other must follow.
        const float wave = 6 * std::sin((x / d.scale - 34) / 78 * 16 * kPi / 8);
        const int row = static_cast<int>(std::floor((y / d.scale - 18 - wave) / 14));
        // At scale 1 the point (50, 30) lies in column 1; the wave there is about 5.8, which puts
        // it in row 0, and the odd sum gives white. The test for an even sum also holds for
        // negative cells just outside the cloth.
        return ((column + row) % 2 == 0) ? kNavy : kWhite;
    };
    canvas.Fill(flag, chequer);
    return canvas;
}

// The stars keep to the upper corners and the right side, leaving the middle and the lower left of
// the picture clear.
Canvas PerfectBadge(int side)
{
    Canvas canvas(side, side);
    const Design d = DesignFor(side);
    const Shape star = Polygon(StarCorners(d.At(100, 27), d(25), d(11), 5, 0.0f));
    DrawGlow(canvas, star, WithAlpha(kMint, 0.8f), d(12));
    canvas.Fill(Grown(star, d(4)), kNavy);
    canvas.Fill(star, Vertical(kWhite, d(2), kMint, d(50)));
    const Shape sparkle = Polygon(StarCorners(d.At(24, 30), d(13), d(3.5f), 4, 0.0f));
    canvas.Fill(Grown(sparkle, d(3)), kNavy);
    canvas.Fill(sparkle, kMint);
    const Shape small = Polygon(StarCorners(d.At(112, 70), d(9), d(2.5f), 4, 0.0f));
    canvas.Fill(Grown(small, d(3)), kNavy);
    canvas.Fill(small, kWhite);
    return canvas;
}

Canvas Podium(const Fonts& fonts, int side)
{
    Canvas canvas(side, side);
    const Design d = DesignFor(side);
    struct Step
    {
        float left, top, right;
        Colour colour;
        const char* place;
    };
    // Listed from left to right. A smaller top stands higher, since y grows downwards, and the
    // blocks share a floor at 114. Neighbours overlap by 2 units: 44 to 46 and 82 to 84.
    const Step steps[] = {{12, 56, 46, kMist, "2"},
                          {44, 30, 84, MetalOf(TrophyRank::Gold).mid, "1"},
                          {82, 74, 116, MetalOf(TrophyRank::Bronze).mid, "3"}};
    // The dark edges of the three blocks go down before any fill; drawn block by block, a later
    // edge would cut into its neighbour's face.
    for (const Step& step : steps)
    {
        const Shape block = RoundedRectangle(d(step.left), d(step.top), d(step.right), d(114), d(5));
        canvas.Fill(Grown(block, d(4)), kNavy);
    }
    for (const Step& step : steps)
    {
        const Shape block = RoundedRectangle(d(step.left), d(step.top), d(step.right), d(114), d(5));
        canvas.Fill(block, Vertical(Lighter(step.colour, 0.3f), d(step.top), step.colour, d(114)));
        canvas.Fill(fonts.display.CentredText(step.place, d(28), d((step.left + step.right) * 0.5f),
                                              d(step.top + 20)),
                    kNavy);
    }
    return canvas;
}

// Drawn in plain pixels at a fixed 128, without a Design. The next button is the previous one
// mirrored, x becoming 128 - x, so the point at 22 moves to 106.
Canvas PageButton(bool previous)
{
    Canvas canvas(128, 128);
    std::vector<Point> corners = {{22, 64}, {50, 22}, {110, 22}, {110, 106}, {50, 106}};
    if (!previous)
    {
        for (Point& corner : corners)
        {
            corner.x = 128 - corner.x;
        }
    }
    // Growing by 10 rounds the corners and takes the plate from 22..106 to 12..116 in height, the
    // range of the gradient below.
    const Shape plate = Grown(Polygon(corners), 10.0f);
    canvas.Fill(plate, Vertical(kWhite, 12, Mix(kWhite, kMist, 0.6f), 116));
    // The strip from 104 down is cut to the plate's outline and forms its darker lower lip.
    canvas.Fill(Intersection(plate, Rectangle(0, 104, 128, 128)), kMist);
    return canvas;
}

// Plain white with neither edge nor shadow, unlike the icons made by DrawSymbol. The shaft starts
// at 50, inside the head, which reaches to 60, so the two join without a gap.
Canvas LeftArrow(int side)
{
    Canvas canvas(side, side);
    const Design d = DesignFor(side);
    const Shape arrow = Union(Capsule(d.At(50, 64), d.At(106, 64), d(11)),
                              Grown(Polygon({d.At(24, 64), d.At(60, 30), d.At(60, 98)}), d(6)));
    canvas.Fill(arrow, kWhite);
    return canvas;
}

Canvas LeaderTab(bool selected)
{
    Canvas canvas(474, 64);
    // The body runs on to y = 90 on a canvas 64 high, so its lower edge and outline fall outside
    // the picture and the tab is open at the bottom. The inset of 1.5 is half the outline's width.
    const Shape body = RoundedRectangle(1.5f, 1.5f, 472.5f, 90, 18, 18, 0, 0);
    if (selected)
    {
        canvas.Fill(body, kPanelText);
        canvas.Fill(RoundedRectangle(16, 8, 458, 14, 3), kOrange);
    }
    else
    {
        canvas.Fill(body, Vertical(Mix(kMist, kSlate, 0.35f), 0, Mix(kMist, kSlate, 0.55f), 64));
    }
    canvas.Fill(Outline(body, 3.0f), selected ? kNavy : Darker(kSlate, 0.3f));
    return canvas;
}

// Made for cutting into nine with margins of 24. The corners, of radius 20 with an inset of 0.5,
// fit inside the corner pieces, and the lower lip from 50 lies within the bottom row, which starts
// at 32. Larger corners would need larger margins in AddLevelSelectSprites.
Canvas FlatTab()
{
    Canvas canvas(56, 56);
    const Shape body = RoundedRectangle(0.5f, 0.5f, 55.5f, 55.5f, 20.0f);
    canvas.Fill(body, kWhite);
    canvas.Fill(Intersection(body, Rectangle(0, 50, 56, 56)), Mix(kWhite, kMist, 0.7f));
    return canvas;
}

Canvas GoRace(int side)
{
    Canvas canvas(side, side);
    const Design d = DesignFor(side);
    // Two strokes share the end point (58, 64) and form one chevron; the second is a copy moved 40
    // units to the right.
    const Shape first =
        Union(Capsule(d.At(26, 30), d.At(58, 64), d(10)), Capsule(d.At(58, 64), d.At(26, 98), d(10)));
    DrawSymbol(canvas, Union(first, Moved(first, d(40), 0)), d);
    return canvas;
}

// Head and body are both 76 units wide, so the sides run straight down from the circle. Two
// circles centred 6 units below the hem bite 5 units into it, which leaves three feet.
Shape GhostShape(const Design& d)
{
    const Shape body = Union(Circle(d(64), d(54), d(38)), Rectangle(d(26), d(54), d(102), d(110)));
    const Shape scallops = Union(Circle(d(45), d(116), d(11)), Circle(d(83), d(116), d(11)));
    return Difference(body, scallops);
}

Canvas Ghost(int side, bool selected)
{
    Canvas canvas(side, side);
    const Design d = DesignFor(side);
    const Shape ghost = GhostShape(d);
    const Shape eyes = Union(Circle(d(50), d(56), d(8)), Circle(d(78), d(56), d(8)));
    if (selected)
    {
        // The glow comes first, since the fills after it would otherwise be covered by it.
        DrawGlow(canvas, ghost, WithAlpha(kMint, 0.9f), d(14));
        canvas.Fill(Grown(ghost, d(4)), kNavy);
        canvas.Fill(ghost, Vertical(kWhite, d(16), kPanelText, d(110)));
        canvas.Fill(eyes, kNavy);
    }
    else
    {
        canvas.Fill(ghost, WithAlpha(kMist, 0.18f));
        canvas.Fill(Outline(ghost, d(7)), kMist);
        canvas.Fill(eyes, WithAlpha(kMist, 0.8f));
    }
    return canvas;
}

Canvas BackArrow(int side)
{
    Canvas canvas(side, side);
    const Design d = DesignFor(side);
    // The right half of a ring of radius 26 around (80, 68) meets the strokes at y = 42 and y =
    // 94. Their radius of 7.5 is half the ring's thickness of 15, so the line keeps one width
    // through the bend.
    const Shape bend = Intersection(Ring(d(80), d(68), d(26), d(15)), Rectangle(d(80), 0, d(128), d(128)));
    const Shape arrow = Union({Capsule(d.At(48, 42), d.At(80, 42), d(7.5f)), bend,
                               Capsule(d.At(80, 94), d.At(40, 94), d(7.5f)),
                               Grown(Polygon({d.At(18, 42), d.At(50, 16), d.At(50, 68)}), d(4))});
    // A shadow without the dark edge that DrawSymbol would add.
    canvas.Fill(Moved(arrow, 0, d(4)), WithAlpha(kNavy, 0.35f), 1.0f, d(6));
    canvas.Fill(arrow, kWhite);
    return canvas;
}

// Kind 0 is the normal button and 1 the active one; any other value gives the locked look. The
// body is the same rectangle each time, so the three pictures can replace one another without a
// shift.
Canvas LevelButton(int kind)
{
    Canvas canvas(192, 192);
    RaisedLook look;
    float outline = 6.0f;
    if (kind == 0)
    {
        look = {Lighter(kPeach, 0.5f), kPeach, Darker(kOrange, 0.3f), Darker(kOrange, 0.1f)};
    }
    else if (kind == 1)
    {
        look = {kWhite, kPaleBlue, kFocusShadow, kBlue};
        outline = 8.0f;
        // Has to precede DrawRaised, which paints the button over the middle of the glow.
        DrawGlow(canvas, RoundedRectangle(10, 10, 182, 182, 36), WithAlpha(kSkyBlue, 0.9f), 16.0f);
    }
    else
    {
        look = {Mix(kSlate, kNavy, 0.25f), Mix(kSlate, kNavy, 0.45f), kNavy, Darker(kSlate, 0.45f)};
    }
    DrawRaised(canvas, {10, 10, 182, 182}, 36.0f, 12.0f, look, outline);
    return canvas;
}

Canvas FinishedBadge(int side)
{
    Canvas canvas(side, side);
    const Design d = DesignFor(side);
    const Shape disc = Circle(d(64), d(64), d(52));
    canvas.Fill(Grown(disc, d(5)), kNavy);
    canvas.Fill(disc, Vertical(Lighter(kRaceGreen, 0.25f), d(12), Darker(kRaceGreen, 0.15f), d(116)));
    // Both strokes pass through (56, 84), where their round ends make a smooth corner.
    const Shape tick =
        Union(Capsule(d.At(38, 66), d.At(56, 84), d(9)), Capsule(d.At(56, 84), d.At(92, 44), d(9)));
    canvas.Fill(tick, kWhite);
    return canvas;
}

Canvas Play(int side)
{
    Canvas canvas(side, side);
    const Design d = DesignFor(side);
    // Growing the triangle by 6 rounds its corners; the coordinates are those of the smaller,
    // sharp triangle.
    DrawSymbol(canvas, Grown(Polygon({d.At(44, 30), d.At(100, 64), d.At(44, 98)}), d(6)), d);
    return canvas;
}

Canvas Restart(int side)
{
    Canvas canvas(side, side);
    const Design d = DesignFor(side);
    // Three quarters of a ring, open at the top right, with the arrow head at its upper end.
    const Shape gap = Polygon({d.At(64, 66), d.At(64, -10), d.At(140, -10), d.At(140, 40)});
    // The gap is a wedge with its corner at the ring's centre. It reaches beyond the design
    // square, so it cuts through the full thickness of the ring. The arrow head starts at 62, just
    // left of the cut at 64, and so overlaps the end of the arc.
    const Shape arc = Difference(Ring(d(64), d(66), d(34), d(15)), gap);
    const Shape head = Grown(Polygon({d.At(62, 14), d.At(88, 33), d.At(62, 50)}), d(3));
    DrawSymbol(canvas, Union(arc, head), d);
    return canvas;
}

Canvas Gear(int side)
{
    Canvas canvas(side, side);
    const Design d = DesignFor(side);
    std::vector<Shape> parts = {Circle(d(64), d(64), d(34))};
    // Eight copies of the top tooth, 45 degrees apart. Each reaches in to 24 units from the
    // centre, well inside the disc's radius of 34, so the teeth join the disc without gaps.
    for (int i = 0; i < 8; ++i)
    {
        parts.push_back(
            Rotated(RoundedRectangle(d(55), d(14), d(73), d(40), d(4)), i * kPi / 4, d.At(64, 64)));
    }
    // The hole is cut from the finished union, so the dark edge also runs around its inside.
    DrawSymbol(canvas, Difference(Union(parts), Circle(d(64), d(64), d(14))), d);
    return canvas;
}

Canvas Skip(int side)
{
    Canvas canvas(side, side);
    const Design d = DesignFor(side);
    // Growing by 5 gives the triangle the bar's height, 29 to 99, and brings its tip to 83, just
    // into the bar that starts at 82.
    const Shape triangle = Grown(Polygon({d.At(34, 34), d.At(78, 64), d.At(34, 94)}), d(5));
    const Shape bar = RoundedRectangle(d(82), d(29), d(98), d(99), d(4));
    DrawSymbol(canvas, Union(triangle, bar), d);
    return canvas;
}

// Leaving: a door frame open at the right, and an arrow going out through the opening.
Canvas Exit(int side)
{
    Canvas canvas(side, side);
    const Design d = DesignFor(side);
    // The frame's side and its lintel and sill; the right side is open, so nothing crowds the arrow.
    const Shape frame = Union({RoundedRectangle(d(16), d(14), d(30), d(114), d(4)),
                               RoundedRectangle(d(16), d(14), d(70), d(28), d(4)),
                               RoundedRectangle(d(16), d(100), d(70), d(114), d(4))});
    // The shaft's round end begins at 39, clear of the frame's side, which ends at 30, and the
    // arrow passes between the lintel at 28 and the sill at 100.
    const Shape shaft = Capsule(d.At(46, 64), d.At(92, 64), d(7));
    const Shape head = Grown(Polygon({d.At(88, 42), d.At(114, 64), d.At(88, 86)}), d(3));
    DrawSymbol(canvas, Union({frame, shaft, head}), d);
    return canvas;
}

} // namespace

Canvas DrawStopwatch(int side)
{
    Canvas canvas(side, side);
    const Design d = DesignFor(side);
    const Shape face = Circle(d(64), d(72), d(44));
    const Shape crown =
        Union(RoundedRectangle(d(52), d(8), d(76), d(20), d(4)), Rectangle(d(59), d(18), d(69), d(30)));
    // Built upright above the face, then turned 45 degrees about the face's centre, so it still
    // points straight at that centre.
    const Shape side_button =
        Rotated(RoundedRectangle(d(58), d(18), d(70), d(30), d(3)), kPi / 4, d.At(64, 72));
    const Shape whole = Union({face, crown, side_button});
    canvas.Fill(Grown(whole, d(5)), kNavy);
    canvas.Fill(crown, kOrange);
    canvas.Fill(side_button, kOrange);
    // Filled after the crown and the button so that it covers their inner ends; the crown's stem
    // reaches to 30 while the face begins at 28.
    canvas.Fill(face, Vertical(kWhite, d(28), kPanelText, d(116)));
    canvas.Fill(Outline(Circle(d(64), d(72), d(36)), d(2)), WithAlpha(kSlate, 0.6f));
    // Twelve marks, 30 degrees apart, each turned from the upright position. Marks 0, 3, 6 and 9
    // are thicker and run 9 units inwards instead of 5.
    for (int i = 0; i < 12; ++i)
    {
        const Point outer = Turned(d.At(64, 40), i * kPi / 6, d.At(64, 72));
        const Point inner = Turned(d.At(64, i % 3 == 0 ? 49 : 45), i * kPi / 6, d.At(64, 72));
        canvas.Fill(Capsule(outer, inner, d(i % 3 == 0 ? 2.5f : 1.5f)), kNavy);
    }
    canvas.Fill(Capsule(d.At(64, 72), Turned(d.At(64, 42), kPi / 3, d.At(64, 72)), d(4)), kOrange);
    canvas.Fill(Capsule(d.At(64, 72), d.At(64, 52), d(3.5f)), kNavy);
    // Drawn after both hands to cover the place where they meet.
    canvas.Fill(Circle(d(64), d(72), d(6)), kNavy);
    return canvas;
}

Canvas DrawTrophy(const Fonts& fonts, TrophyRank rank, int side)
{
    Canvas canvas(side, side);
    const Design d = DesignFor(side);
    const Metal metal = MetalOf(rank);
    // Straight sides down to 48, then the lower half of a circle of the same width, with a rim
    // across the top.
    const Shape bowl =
        Union({Rectangle(d(34), d(18), d(94), d(48)),
               Intersection(Circle(d(64), d(48), d(30)), Rectangle(d(34), d(48), d(94), d(80))),
               Capsule(d.At(30, 19), d.At(98, 19), d(4))});
    // The rings are centred on the bowl's sides at 34 and 94, and just their outer halves are
    // kept.
    const Shape handles =
        Union(Intersection(Ring(d(34), d(40), d(15), d(7)), Rectangle(0, 0, d(34), d(128))),
              Intersection(Ring(d(94), d(40), d(15), d(7)), Rectangle(d(94), 0, d(128), d(128))));
    const Shape stem = Polygon({d.At(57, 76), d.At(71, 76), d.At(76, 98), d.At(52, 98)});
    const Shape base = Union(RoundedRectangle(d(42), d(96), d(86), d(108), d(3)),
                             RoundedRectangle(d(34), d(106), d(94), d(118), d(3)));
    const Shape whole = Union({bowl, handles, stem, base});
    canvas.Fill(Grown(whole, d(4)), kNavy);
    // One gradient across the whole width, shared by bowl and stem, so the light falls on both as
    // on one piece.
    const Paint shine = Linear(metal.light, d.At(30, 0), metal.dark, d.At(98, 0));
    canvas.Fill(handles, metal.mid);
    canvas.Fill(stem, shine);
    canvas.Fill(base, Vertical(metal.mid, d(96), metal.dark, d(118)));
    // Follows the stem, whose top at 76 lies under the bowl's lowest point at 78, so the joint is
    // hidden.
    canvas.Fill(bowl, shine);
    canvas.Fill(Capsule(d.At(44, 28), d.At(44, 56), d(4)), WithAlpha(kWhite, 0.7f));
    const char* place = rank == TrophyRank::Gold ? "1" : rank == TrophyRank::Silver ? "2" : "3";
    canvas.Fill(fonts.display.CentredText(place, d(36), d(66), d(45)), WithAlpha(kNavy, 0.85f));
    return canvas;
}

// The order of the calls sets the layout, as Pack fills rows in the order added. On the sheet's
// 1024 pixels the three level buttons take the first row, because a tab would end at 1090 with its
// gutter; the two tabs then fill the second up to 972.
void AddLevelSelectSprites(const Fonts& fonts, SheetBuilder& sheet)
{
    sheet.Add("level_button_normal", LevelButton(0));
    sheet.Add("level_button_active", LevelButton(1));
    sheet.Add("level_button_locked", LevelButton(2));
    sheet.Add("leader_tab_selected", LeaderTab(true));
    sheet.Add("leader_tab_unselected", LeaderTab(false));
    sheet.Add("icon_trophy_golden", DrawTrophy(fonts, TrophyRank::Gold, 128));
    sheet.Add("icon_trophy_silver", DrawTrophy(fonts, TrophyRank::Silver, 128));
    sheet.Add("icon_trophy_bronze", DrawTrophy(fonts, TrophyRank::Bronze, 128));
    sheet.Add("icon_trophy_finish", FinishFlag(128));
    sheet.Add("icon_trophy_perfect", PerfectBadge(128));
    sheet.Add("icon_lock", Lock(128, false));
    sheet.Add("icon_timer", DrawStopwatch(128));
    sheet.Add("icon_leaderboards", Podium(fonts, 128));
    sheet.Add("button_previous_page", PageButton(true));
    sheet.Add("button_next_page", PageButton(false));
    sheet.Add("icon_previous_arrow", LeftArrow(128));
    sheet.Add("icon_go_race", GoRace(128));
    sheet.Add("icon_ghost_selected", Ghost(128, true));
    sheet.Add("icon_ghost_unselected", Ghost(128, false));
    sheet.Add("icon_back", BackArrow(128));
    sheet.Add("small_spinner", DrawSpinner(64, kPanelText));
    sheet.AddNineSlice("tab_nine_flat", FlatTab(), 24, 24, 24, 24);
}

// Needs no fonts, but keeps the parameter so that it fits Sheet::add in the catalogue. Three
// pictures of 256 fit a row of the 1024-pixel sheet, so the eight take three rows and the texture
// becomes 800 high.
void AddGameIconSprites(const Fonts&, SheetBuilder& sheet)
{
    sheet.Add("score_finished", FinishedBadge(256));
    sheet.Add("score_unlocked", Lock(256, true));
    // The same name as in the level select sheet, here drawn at twice the side.
    sheet.Add("icon_timer", DrawStopwatch(256));
    sheet.Add("play", Play(256));
    sheet.Add("restart", Restart(256));
    sheet.Add("settings", Gear(256));
    sheet.Add("next", Skip(256));
    sheet.Add("exit", Exit(256));
}

} // namespace Pictures
