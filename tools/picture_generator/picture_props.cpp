// Small scenery drawn into the title and track pictures: the car, cones, barrels and explosions.

#include "picture_art.h"
#include "picture_palette.h"

namespace Pictures
{
namespace Props
{

using Palette::kDeepRed;
using Palette::kLabel;
using Palette::kMist;
using Palette::kNavy;
using Palette::kOrange;
using Palette::kPaleBlue;
using Palette::kPeach;
using Palette::kSkyBlue;
using Palette::kSlate;
using Palette::kWhite;

// The point (x, y) is on the ground below the car's rear, and the car extends to the right by
// length. One unit u is a hundredth of the length, so the whole drawing scales together.
void Car(Canvas& canvas, float x, float y, float length, const Colour& body)
{
    const float u = length / 100.0f;
    // Takes heights above the ground and flips them to the canvas's downward y. With x 480, y 810
    // and length 230, u is 2.3 and at(38, 42) becomes (567.4, 713.4).
    auto at = [&](float px, float py) { return Point{x + px * u, y - py * u}; };
    const Shape lower = RoundedRectangle(x + 2 * u, y - 27 * u, x + 98 * u, y - 8 * u, 7 * u);
    const Shape cabin = Grown(Polygon({at(26, 26), at(38, 42), at(66, 42), at(80, 26)}), 2 * u);
    const Shape spoiler = RoundedRectangle(x, y - 33 * u, x + 12 * u, y - 29 * u, 1.5f * u);
    // The small rectangle is the spoiler's post. It overlaps both the spoiler and the lower body,
    // so the union is one connected outline.
    const Shape shell =
        Union({lower, cabin, spoiler, Rectangle(x + 4 * u, y - 31 * u, x + 8 * u, y - 26 * u)});
    const Shape wheels = Union(Circle(x + 23 * u, y - 9 * u, 9 * u), Circle(x + 77 * u, y - 9 * u, 9 * u));
    canvas.Fill(Ellipse(x + 50 * u, y, 52 * u, 4 * u), WithAlpha(kNavy, 0.3f), 1.0f, 3 * u);
    canvas.Fill(Grown(Union(shell, wheels), 1.8f * u), kNavy);
    canvas.Fill(shell, Vertical(Lighter(body, 0.3f), y - 42 * u, Darker(body, 0.15f), y - 8 * u));
    const Shape windows = Union(Polygon({at(33, 27), at(41, 38), at(51, 38), at(51, 27)}),
                                Polygon({at(55, 27), at(55, 38), at(64, 38), at(74, 27)}));
    canvas.Fill(windows, Vertical(kPaleBlue, y - 38 * u, kSkyBlue, y - 27 * u));
    canvas.Fill(Capsule(at(6, 20), at(94, 20), 1.6f * u), WithAlpha(kWhite, 0.55f));
    canvas.Fill(Circle(x + 95 * u, y - 19 * u, 2.8f * u), kPeach);
    // Painted again because the shell, filled after the dark outline, has covered the upper part
    // of the wheels.
    canvas.Fill(wheels, kNavy);
    canvas.Fill(Union(Circle(x + 23 * u, y - 9 * u, 4 * u), Circle(x + 77 * u, y - 9 * u, 4 * u)), kMist);
}

// Here (x, y) is the middle of the base on the ground. The fixed 0.6 in the outline keeps a rim on
// small cones; at height 52 it is 2.34 + 0.6 = 2.94 wide.
void Cone(Canvas& canvas, float x, float y, float height)
{
    const float h = height;
    const Shape base = RoundedRectangle(x - 0.42f * h, y - 0.11f * h, x + 0.42f * h, y, 0.03f * h);
    const Shape body = Polygon({{x - 0.3f * h, y - 0.1f * h},
                                {x - 0.07f * h, y - h},
                                {x + 0.07f * h, y - h},
                                {x + 0.3f * h, y - 0.1f * h}});
    canvas.Fill(Grown(Union(base, body), 0.045f * h + 0.6f), kNavy);
    canvas.Fill(base, Darker(kOrange, 0.2f));
    canvas.Fill(body,
                Linear(Lighter(kOrange, 0.2f), {x - 0.3f * h, 0}, Darker(kOrange, 0.1f), {x + 0.3f * h, 0}));
    // The rectangle is wider than the cone on purpose: the intersection trims it to the sloping
    // sides.
    canvas.Fill(Intersection(body, Rectangle(x - h, y - 0.6f * h, x + h, y - 0.42f * h)), kWhite);
}

void Barrel(Canvas& canvas, float x, float y, float height)
{
    const float h = height;
    const float half = 0.33f * h;
    const Shape body = RoundedRectangle(x - half, y - h, x + half, y, 0.12f * h);
    canvas.Fill(Grown(body, 0.04f * h + 0.6f), kNavy);
    canvas.Fill(body,
                Linear(Lighter(kDeepRed, 0.25f), {x - half, 0}, Darker(kDeepRed, 0.25f), {x + half, 0}));
    // The bands are not clipped to the body, so they must stay on its straight sides, between 0.12
    // and 0.88 of the height. They reach from 0.215 to 0.785.
    for (float band : {0.25f, 0.75f})
    {
        canvas.Fill(Rectangle(x - half, y - band * h - 0.035f * h, x + half, y - band * h + 0.035f * h),
                    Darker(kDeepRed, 0.45f));
    }
    canvas.Fill(Polygon({{x, y - 0.62f * h}, {x + 0.13f * h, y - 0.4f * h}, {x - 0.13f * h, y - 0.4f * h}}),
                kPeach);
}

// The smoke goes beyond the given radius: puffs centred at 0.8 r with a radius of 0.42 r reach
// 1.22 r, or 85.4 for a radius of 70, before softening. Leave that much room around it.
void Explosion(Canvas& canvas, float x, float y, float radius)
{
    const float r = radius;
    for (int i = 0; i < 6; ++i)
    {
        // A step of 1.047 radians is a sixth of a turn, which spaces the six puffs evenly round
        // the centre.
        const Point puff = Turned({x, y - 0.8f * r}, i * 1.047f + 0.3f, {x, y});
        canvas.Fill(Circle(puff.x, puff.y, 0.42f * r), WithAlpha(kSlate, 0.55f), 1.0f, 0.2f * r);
    }
    const Shape outer = Polygon(StarCorners({x, y}, r, 0.62f * r, 11, 0.2f));
    const Shape inner = Polygon(StarCorners({x, y}, 0.68f * r, 0.42f * r, 9, 0.5f));
    canvas.Fill(outer, Radial(kOrange, {x, y}, kDeepRed, r));
    canvas.Fill(inner, Radial(kLabel, {x, y}, kPeach, 0.68f * r));
    canvas.Fill(Circle(x, y, 0.25f * r), kWhite, 1.0f, 0.15f * r);
}

} // namespace Props
} // namespace Pictures
