// The track pictures of the level panels: one scene per track, 1024 x 256. The panel shows the
// frame at (38, 23) of 948 x 210 under a light veil with dark text over it, so the scenes keep to
// middle and light tones and leave the middle and the lower corners calm.

#include "picture_art.h"
#include "picture_palette.h"
#include "picture_random.h"

#include <cmath>

namespace Pictures
{

using Palette::kDeepRed;
using Palette::kGreen;
using Palette::kLabel;
using Palette::kLabelShadow;
using Palette::kMint;
using Palette::kMist;
using Palette::kNavy;
using Palette::kOrange;
using Palette::kPaleBlue;
using Palette::kPeach;
using Palette::kRed;
using Palette::kSalmon;
using Palette::kSkyBlue;
using Palette::kSlate;
using Palette::kWhite;

namespace
{

// Cars, signs and props below stand at literal pixel positions meant for this size, so a new width
// or height would resize the canvas and the backdrop but leave those props where they are.
const int kWidth = 1024;
const int kHeight = 256;
// y grows downwards: sky down to 112, water from there on, and the upper edge of the land slopes
// from 132 at the left to 140 at the right, a little above kGround.
const float kHorizon = 112.0f;
const float kGround = 150.0f;

// The value also seeds the random scatter of its scene, so inserting or reordering entries moves
// the clouds of the themes behind the change.
enum Theme
{
    kTutorial,
    kSteady,
    kCones,
    kSlabs,
    kOil,
    kRoundabout,
    kLoop,
    kSpiral,
    kHill,
    kRamps,
    kHotBox
};

struct Sky
{
    Colour top;
    Colour bottom;
};

// Themes not named here, unknown numbers included, get the default sky, so a new theme needs a
// case only for a sky of its own.
Sky SkyOf(int theme)
{
    switch (theme)
    {
    case kHotBox:
        return {Mix(kSalmon, kDeepRed, 0.3f), kPeach};
    case kLoop:
    case kSlabs:
        return {Mix(kSkyBlue, kSalmon, 0.35f), kPeach};
    case kSpiral:
    case kOil:
        return {Mix(kSkyBlue, kSlate, 0.3f), Mix(kPaleBlue, kPeach, 0.5f)};
    default:
        return {Lighter(kSkyBlue, 0.1f), Mix(kSkyBlue, kPeach, 0.6f)};
    }
}

// Paints from back to front, each fill covering what lies under it: sky, clouds, water, far
// islands, land. The clouds draw from scatter before DrawTheme does, so another cloud would also
// shift the flames of the hot box.
void Backdrop(Canvas& canvas, int theme, Scatter& scatter)
{
    const Sky sky = SkyOf(theme);
    canvas.FillAll(Vertical(sky.top, 0, sky.bottom, kHorizon));
    for (int i = 0; i < 4; ++i)
    {
        // Separate statements fix the order of the draws. As arguments of one call they could be
        // evaluated in any order, and the clouds might differ between compilers.
        const float x = scatter.Between(60, 980);
        const float y = scatter.Between(30, 70);
        const float size = scatter.Between(22, 36);
        // One union instead of three fills, because the white is translucent and overlapping
        // circles would show as denser patches. A size of 30 puts puffs of radius 21 and 22.5 at
        // 30 pixels to either side, slightly lower than the middle one.
        canvas.Fill(Union({Circle(x, y, size), Circle(x - size, y + 0.3f * size, 0.7f * size),
                           Circle(x + size, y + 0.25f * size, 0.75f * size)}),
                    WithAlpha(kWhite, 0.85f));
    }
    canvas.Fill(Rectangle(0, kHorizon, kWidth, kHeight),
                Vertical(Mix(kSkyBlue, kPaleBlue, 0.3f), kHorizon, Mix(kSkyBlue, kNavy, 0.2f), kHeight));
    // Both are centred on the horizon and drawn after the water, so their lower halves lie over
    // it.
    canvas.Fill(Union(Ellipse(180, kHorizon, 160, 22), Ellipse(820, kHorizon, 210, 16)),
                Mix(kSkyBlue, kSlate, 0.45f));
    // The ground of the track: a long island with a sandy edge.
    const Shape land = Polygon(
        {{-10, kGround - 18}, {kWidth + 10, kGround - 10}, {kWidth + 10, kHeight + 10}, {-10, kHeight + 10}});
    // The land runs 10 pixels past the sides and the bottom of the canvas, so the 8-pixel rim
    // shows only along its upper edge.
    canvas.Fill(Grown(land, 8), kPeach);
    const Colour grass = theme == kHotBox ? Mix(kSalmon, kLabelShadow, 0.35f) : kGreen;
    canvas.Fill(land, Vertical(Lighter(grass, 0.2f), kGround, Darker(grass, 0.15f), kHeight));
}

// A straight road across the picture, level at y.
void StraightRoad(Canvas& canvas, float y, float halfWidth)
{
    // The lighter strip is 4 pixels wider on both sides and goes first, so it remains visible as
    // the road's edge. With y 196 and halfWidth 22 the road covers 174 to 218 and the edge 170 to
    // 222.
    canvas.Fill(Rectangle(0, y - halfWidth - 4, kWidth, y + halfWidth + 4), kLabel);
    canvas.Fill(Rectangle(0, y - halfWidth, kWidth, y + halfWidth), Mix(kNavy, kSlate, 0.45f));
    for (float x = 10; x < kWidth; x += 64)
    {
        canvas.Fill(Capsule({x, y}, {x + 30, y}, 2.2f), kPeach);
    }
}

// ground is the foot of the post. The post is 58 high and the board starts at 52, so the post ends
// hidden behind the board.
void Sign(Canvas& canvas, float x, float ground, bool right)
{
    canvas.Fill(Capsule({x, ground}, {x, ground - 58}, 3), kMist);
    const Shape board = RoundedRectangle(x - 30, ground - 86, x + 30, ground - 52, 6);
    canvas.Fill(Grown(board, 3), kNavy);
    canvas.Fill(board, kSkyBlue);
    // Mirrors the arrow about x. At x 240 pointing right, the shaft runs from 226 to 246 and the
    // head from 244 to its tip at 257; pointing left, the tip is at 223.
    const float s = right ? 1.0f : -1.0f;
    canvas.Fill(
        Union(Capsule({x - 14 * s, ground - 69}, {x + 6 * s, ground - 69}, 3.5f),
              Polygon({{x + 17 * s, ground - 69}, {x + 4 * s, ground - 80}, {x + 4 * s, ground - 58}})),
        kWhite);
}

// x is the middle and ground the lower edge. Width 70 and height 46 at (200, 186) cover 165 to 235
// and 140 to 186, with the grey band just around half height.
void Slab(Canvas& canvas, float x, float ground, float width, float height)
{
    const Shape slab = RoundedRectangle(x - width * 0.5f, ground - height, x + width * 0.5f, ground, 3);
    canvas.Fill(Grown(slab, 2), kNavy);
    canvas.Fill(slab, Vertical(kWhite, ground - height, kMist, ground));
    canvas.Fill(Rectangle(x - width * 0.5f + 4, ground - height * 0.55f, x + width * 0.5f - 4,
                          ground - height * 0.45f),
                WithAlpha(kSlate, 0.5f));
}

// Three overlapping flat ellipses make an uneven puddle that reaches 1.1 times size to either
// side: size 80 at x 690 covers 602 to 778. Two translucent streaks on top give the sheen.
void OilSpill(Canvas& canvas, float x, float y, float size)
{
    const Shape spill = Union({Ellipse(x, y, size, 0.28f * size),
                               Ellipse(x + 0.5f * size, y + 0.1f * size, 0.6f * size, 0.2f * size),
                               Ellipse(x - 0.6f * size, y - 0.05f * size, 0.5f * size, 0.18f * size)});
    canvas.Fill(spill, Darker(kNavy, 0.2f));
    canvas.Fill(Ellipse(x - 0.2f * size, y - 0.05f * size, 0.4f * size, 0.07f * size),
                WithAlpha(kMint, 0.45f));
    canvas.Fill(Ellipse(x + 0.3f * size, y + 0.05f * size, 0.3f * size, 0.05f * size),
                WithAlpha(kSkyBlue, 0.5f));
}

void Crate(Canvas& canvas, const Fonts& fonts, float x, float ground, float side)
{
    const Shape crate = RoundedRectangle(x - side * 0.5f, ground - side, x + side * 0.5f, ground, 3);
    canvas.Fill(Grown(crate, 2), kNavy);
    canvas.Fill(crate, Vertical(kRed, ground - side, kDeepRed, ground));
    // CentredText centres the ink of the letters, not their line box, so the label sits in the
    // middle of the crate whatever the font's ascent.
    canvas.Fill(fonts.display.CentredText("TNT", side * 0.36f, x, ground - side * 0.5f), kLabel);
}

// Climbs from its foot at x to the full height at x + length and drops straight down there, so
// cars take it from left to right.
void Ramp(Canvas& canvas, float x, float ground, float length, float height)
{
    const Shape ramp = Polygon({{x, ground}, {x + length, ground - height}, {x + length, ground}});
    canvas.Fill(Grown(ramp, 2), kNavy);
    canvas.Fill(ramp, Vertical(kPeach, ground - height, kOrange, ground));
    // Ribs stand at the quarter points; one at the foot would have no height. For x 160, ground
    // 210, length 150 and height 56 the first is at 197.5, from 199, 3 below the slope, to 208.
    for (int i = 1; i < 4; ++i)
    {
        const float t = i / 4.0f;
        canvas.Fill(Capsule({x + length * t, ground - height * t + 3}, {x + length * t, ground - 2}, 1.5f),
                    WithAlpha(kLabelShadow, 0.5f));
    }
}

// Within a case the order of the calls is the depth: road first, then what stands on it. An
// unknown theme adds nothing and leaves the bare backdrop.
void DrawTheme(Canvas& canvas, const Fonts& fonts, int theme, Scatter& scatter)
{
    const float road = 196.0f;
    switch (theme)
    {
    case kTutorial:
        StraightRoad(canvas, road, 20);
        Sign(canvas, 240, 172, true);
        Sign(canvas, 760, 172, true);
        Props::Cone(canvas, 520, 176, 30);
        Props::Cone(canvas, 900, 176, 30);
        Props::Car(canvas, 90, 204, 150, kOrange);
        break;
    case kSteady:
        StraightRoad(canvas, road, 22);
        for (float x = 70; x < kWidth; x += 110)
        {
            Props::Cone(canvas, x, 172, 28);
        }
        Props::Car(canvas, 430, 206, 160, kOrange);
        break;
    case kCones:
        StraightRoad(canvas, road, 24);
        for (int i = 0; i < 12; ++i)
        {
            // Even cones stand at the far edge of the road and are smaller, odd ones at the near
            // edge and larger, which gives the slalom its depth. The last one is at x 962.
            const float x = 60.0f + i * 82.0f;
            Props::Cone(canvas, x, (i % 2 == 0) ? 174.0f : 218.0f, i % 2 == 0 ? 30.0f : 36.0f);
        }
        Props::Car(canvas, 330, 210, 140, kSkyBlue);
        break;
    case kSlabs:
        StraightRoad(canvas, road, 22);
        Slab(canvas, 200, 186, 70, 46);
        Slab(canvas, 600, 186, 80, 52);
        Slab(canvas, 880, 186, 64, 40);
        Props::Explosion(canvas, 390, 150, 48);
        Props::Explosion(canvas, 760, 140, 38);
        Props::Car(canvas, 60, 206, 140, kOrange);
        break;
    case kOil:
        StraightRoad(canvas, road, 24);
        OilSpill(canvas, 300, 200, 60);
        OilSpill(canvas, 690, 192, 80);
        Props::Barrel(canvas, 470, 178, 44);
        Props::Barrel(canvas, 510, 178, 44);
        Props::Barrel(canvas, 900, 178, 44);
        Props::Car(canvas, 120, 214, 140, kOrange);
        break;
    case kRoundabout:
    {
        const Shape ring = Outline(Ellipse(512, 196, 300, 44), 34);
        // The wider outline must go before the ring, which covers all of it but an edge.
        canvas.Fill(Outline(Ellipse(512, 196, 300, 44), 42), kLabel);
        canvas.Fill(ring, Mix(kNavy, kSlate, 0.45f));
        canvas.Fill(Ellipse(512, 196, 260, 24), Lighter(kGreen, 0.1f));
        for (int i = 0; i < 6; ++i)
        {
            // 1.047 is close to a third of pi, so six steps make a full turn. The radii 200 and 18
            // flatten the circle to the view of the roundabout; the first cone stands at (712,
            // 204).
            const float angle = i * 1.047f;
            Props::Cone(canvas, 512 + 200 * std::cos(angle), 196 + 18 * std::sin(angle) + 8, 22);
        }
        Props::Car(canvas, 700, 238, 120, kOrange);
        break;
    }
    case kLoop:
    {
        StraightRoad(canvas, road, 22);
        // The centre at 132 plus the radius 64 gives 196, the middle of the road, so the loop has
        // to move together with road.
        const Shape loop = Ring(520, 132, 64, 16);
        canvas.Fill(Grown(loop, 3), kLabel);
        canvas.Fill(loop, Mix(kNavy, kSlate, 0.45f));
        Props::Barrel(canvas, 280, 180, 44);
        Props::Barrel(canvas, 760, 180, 44);
        Props::Explosion(canvas, 800, 130, 44);
        Props::Car(canvas, 120, 206, 130, kOrange);
        break;
    }
    case kSpiral:
        for (int i = 0; i < 26; ++i)
        {
            // Angle and radius grow together: 26 cones make a little over two turns while the
            // radius goes from 40 to 365. Heights are squashed to 0.16 of that, and the outer
            // cones are larger.
            const float angle = i * 0.55f;
            const float radius = 40.0f + i * 13.0f;
            Props::Cone(canvas, 512 + radius * std::cos(angle), 190 + radius * 0.16f * std::sin(angle) + 10,
                        20 + i * 0.5f);
        }
        Props::Car(canvas, 450, 212, 120, kSkyBlue);
        break;
    case kHill:
    {
        const Shape hill = Union(Ellipse(560, 240, 420, 130), Ellipse(300, 260, 300, 80));
        // The gradient starts at 110, the summit of the larger ellipse (240 - 130).
        canvas.Fill(hill, Vertical(Lighter(kGreen, 0.3f), 110, kGreen, 256));
        // The road climbs to a short level top and runs down the far side.
        const Shape slope = Polygon({{0, 250}, {400, 132}, {620, 124}, {1024, 236}, {1024, 256}, {0, 256}});
        // An outline of no width grown by 14 leaves a band along every edge of the polygon. The
        // band of the bottom edge at 256 reaches up to 242, so cutting at 240 removes it and keeps
        // the road over the hill.
        canvas.Fill(Intersection(Grown(Outline(slope, 0.0f), 14), Rectangle(0, 100, 1024, 240)),
                    Mix(kNavy, kSlate, 0.45f));
        Props::Car(canvas, 440, 134, 130, kOrange);
        for (int i = 0; i < 4; ++i)
        {
            const float y = 84.0f + i * 12.0f;
            canvas.Fill(Capsule({300.0f - i * 24, y}, {420.0f - i * 10, y}, 2), WithAlpha(kWhite, 0.85f));
        }
        break;
    }
    case kRamps:
        StraightRoad(canvas, road, 22);
        Ramp(canvas, 160, 210, 150, 56);
        Ramp(canvas, 660, 210, 130, 48);
        // The car hangs in mid-jump: the first ramp ends at x 310 and the second begins at 660.
        Props::Car(canvas, 380, 120, 130, kOrange);
        Props::Cone(canvas, 560, 178, 28);
        Props::Cone(canvas, 900, 178, 28);
        break;
    case kHotBox:
    {
        // The inner box reaches the same bottom as the outer one, so the walls are 20 wide at the
        // sides and 16 at the top, with no floor.
        const Shape walls =
            Difference(RoundedRectangle(170, 120, 854, 246, 10), RoundedRectangle(190, 136, 834, 246, 6));
        // Filled before the walls, whose 2-pixel rim then covers the border of the glow.
        canvas.Fill(Rectangle(190, 136, 834, 246), WithAlpha(kOrange, 0.35f));
        canvas.Fill(Grown(walls, 2), kNavy);
        canvas.Fill(walls, Vertical(kMist, 120, kSlate, 246));
        for (int i = 0; i < 7; ++i)
        {
            // Even with the full shift of 10 the flames, 26 to either side, span 204 to 816 and
            // stay between the walls at 190 and 834.
            const float x = 240.0f + i * 90.0f + scatter.Between(-10, 10);
            canvas.Fill(Ellipse(x, 236, 26, 40), WithAlpha(kOrange, 0.8f), 1.0f, 10);
            canvas.Fill(Ellipse(x, 240, 14, 22), WithAlpha(kPeach, 0.9f), 1.0f, 6);
        }
        Crate(canvas, fonts, 330, 230, 44);
        Crate(canvas, fonts, 690, 230, 44);
        Props::Car(canvas, 450, 238, 120, kSkyBlue);
        break;
    }
    default:
        break;
    }
}

} // namespace

const std::vector<TrackPicture>& TrackPictures()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<TrackPicture> kPictures = {
        {"easy_does_it", kTutorial},     {"demo_steady_state_driving", kSteady},
        {"demo_conetastic", kCones},     {"demo_slaboom", kSlabs},
        {"demo_leaking_oil", kOil},      {"demo_merry_go_round", kRoundabout},
        {"demo_loopy_boomer", kLoop},    {"demo_cone_spiracy", kSpiral},
        {"demo_high_speed_hill", kHill}, {"demo_ramp_rally", kRamps},
        {"demo_the_hot_box", kHotBox},
    };
    return kPictures;
}

Canvas DrawTrackPicture(const Fonts& fonts, const TrackPicture& track)
{
    Canvas canvas(kWidth, kHeight);
    // Seeding from the theme gives a track the same picture on every run, whatever was drawn
    // before it.
    Scatter scatter(static_cast<std::uint32_t>(track.theme) + 11u);
    Backdrop(canvas, track.theme, scatter);
    DrawTheme(canvas, fonts, track.theme, scatter);
    return canvas;
}

} // namespace Pictures
