// The larger pictures: the maker's splash logo, the title picture with the game's logo below it,
// the player-name prompt, the two life icons and the world shaders' colour table.

#include "picture_art.h"
#include "picture_random.h"
#include "picture_style.h"

#include <algorithm>
#include <cmath>

namespace Pictures
{

using Palette::kBlue;
using Palette::kFocusShadow;
using Palette::kGreen;
using Palette::kLabel;
using Palette::kMist;
using Palette::kNavy;
using Palette::kOrange;
using Palette::kPaleBlue;
using Palette::kPeach;
using Palette::kSalmon;
using Palette::kSkyBlue;
using Palette::kSlate;
using Palette::kWhite;

namespace
{

// Sizes of the title picture: the title fills the top 1920 x 1080, the game's logo (800 x 498)
// starts one row below it; the rows between and after stay clear so neither bleeds into the other.
const int kTitleWidth = 1920;
const int kTitleHeight = 1080;
const int kLogoTop = 1081;
const int kLogoWidth = 800;
const int kLogoHeight = 498;
const int kTitlePictureHeight = 1600;
// The landscape the sides picture holds to the left of the title picture; half as much to its right.
const int kTitleSideWidth = 1920;

Shape Cloud(float x, float y, float size)
{
    return Union({Circle(x, y, 0.5f * size), Circle(x - 0.55f * size, y + 0.15f * size, 0.36f * size),
                  Circle(x + 0.6f * size, y + 0.12f * size, 0.4f * size),
                  RoundedRectangle(x - 0.9f * size, y + 0.05f * size, x + 0.95f * size, y + 0.5f * size,
                                   0.22f * size)});
}

// Points along a smooth curve through the given points (Catmull-Rom), steps per span.
std::vector<Point> SmoothCurve(const std::vector<Point>& through, int steps)
{
    std::vector<Point> curve;
    for (size_t i = 0; i + 1 < through.size(); ++i)
    {
        const Point& p0 = through[i == 0 ? 0 : i - 1];
        const Point& p1 = through[i];
        const Point& p2 = through[i + 1];
        const Point& p3 = through[std::min(i + 2, through.size() - 1)];
        for (int s = 0; s < steps; ++s)
        {
            const float t = static_cast<float>(s) / steps;
            const float t2 = t * t;
            const float t3 = t2 * t;
            auto blend = [&](float a, float b, float c, float d) {
                return 0.5f * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                               (-a + 3 * b - 3 * c + d) * t3);
            };
            curve.push_back({blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    curve.push_back(through.back());
    return curve;
}

Shape Path(const std::vector<Point>& curve, float halfWidth)
{
    std::vector<Shape> pieces;
    for (size_t i = 0; i + 1 < curve.size(); ++i)
    {
        pieces.push_back(Capsule(curve[i], curve[i + 1], halfWidth));
    }
    return Union(pieces);
}

// A part of the title's landscape on a canvas: the scene's x from left to left + the canvas's width. The
// title picture is the part from 0 to 1920; the parts beside it continue the same landscape.
struct TitleView
{
    Canvas& canvas;
    float left;

    float Right() const { return left + static_cast<float>(canvas.Width()); }
    // Whether the view reaches beyond the title picture, where the scenery of the sides is drawn.
    bool ShowsSides() const { return left < 0.0f || Right() > kTitleWidth; }
    Shape Placed(const Shape& shape) const { return left == 0.0f ? shape : Moved(shape, -left, 0.0f); }
    void Fill(const Shape& shape, const Paint& paint, float opacity = 1.0f, float softness = 1.0f)
    {
        canvas.Fill(Placed(shape), paint, opacity, softness);
    }
    void Fill(const Shape& shape, const Colour& colour, float opacity = 1.0f, float softness = 1.0f)
    {
        canvas.Fill(Placed(shape), colour, opacity, softness);
    }
};

// A road along the curve: kerbs, asphalt and a dashed centre line.
void Road(TitleView& view, const std::vector<Point>& curve, float halfWidth)
{
    view.Fill(Path(curve, halfWidth + 5), kLabel);
    view.Fill(Path(curve, halfWidth), Mix(kNavy, kSlate, 0.45f));
    for (size_t i = 0; i + 1 < curve.size(); i += 2)
    {
        view.Fill(Capsule(curve[i],
                          {(curve[i].x + curve[i + 1].x) * 0.5f, (curve[i].y + curve[i + 1].y) * 0.5f},
                          halfWidth * 0.07f + 0.5f),
                  kPeach);
    }
}

void DrawWordmark(const Fonts& fonts, Canvas& canvas)
{
    const std::string name = "VANTORRA";
    const float size = std::min(200.0f, 720.0f / fonts.display.Advance(name, 1.0f));
    const float centreX = kLogoWidth * 0.5f;
    // Speed stripes behind the name.
    for (int i = 0; i < 3; ++i)
    {
        const float y = 268.0f + i * 26.0f;
        const Colour colour = i == 1 ? kSkyBlue : kOrange;
        canvas.Fill(Grown(Polygon({{70.0f + i * 40, y},
                                   {740.0f - i * 30, y - 10},
                                   {740.0f - i * 30, y + 4},
                                   {70.0f + i * 40, y + 12}}),
                          3.0f),
                    colour);
    }
    const Shape text = fonts.display.CentredText(name, size, centreX, 170.0f, 0.0f, 16.0f);
    canvas.Fill(Moved(Grown(text, 10.0f), 6.0f, 10.0f), WithAlpha(kNavy, 0.45f), 1.0f, 8.0f);
    canvas.Fill(Grown(text, 11.0f), kNavy);
    canvas.Fill(Grown(text, 6.0f), kOrange);
    canvas.Fill(text, Vertical(kWhite, 100.0f, kPeach, 240.0f));
    // The edition tag.
    const Shape tag = RoundedRectangle(centreX - 120, 352, centreX + 120, 428, 22);
    canvas.Fill(Grown(tag, 5.0f), kNavy);
    canvas.Fill(tag, Vertical(Lighter(kSkyBlue, 0.2f), 352, kBlue, 428));
    canvas.Fill(Grown(fonts.display.CentredText("DEMO", 52, centreX, 390, 6.0f), 3.0f), kFocusShadow);
    canvas.Fill(fonts.display.CentredText("DEMO", 52, centreX, 390, 6.0f), kLabel);
}

// The sea's white crests: length and width grow towards the viewer.
void Wave(TitleView& view, float x, float y, float horizon)
{
    const float length = 14 + (y - horizon) * 0.12f;
    view.Fill(Capsule({x, y}, {x + length, y}, 1.2f + (y - horizon) * 0.006f), WithAlpha(kWhite, 0.45f));
}

void Island(TitleView& view, const Shape& island)
{
    view.Fill(Grown(island, 16), kPeach);
    view.Fill(Grown(island, 22), WithAlpha(kWhite, 0.5f), 1.0f, 6.0f);
    view.Fill(Grown(island, 16), kPeach);
    view.Fill(island, Vertical(Lighter(kGreen, 0.25f), 580, Darker(kGreen, 0.2f), 1080));
}

// The landscape beside the title picture, as far as a 32:9 window shows it (1920 to the left of a
// right-aligned title, 960 to the right of a centred one): more clouds, islands on the horizon, the sea with
// its crests and a small island on the left. None of it comes near the title picture's edges, so the sides
// meet it seamlessly.
const Point kSideClouds[] = {{-1660, 210}, {-1190, 110}, {-720, 340}, {-330, 160}, {2170, 130}, {2620, 300}};
const float kSideCloudSizes[] = {100, 88, 112, 78, 100, 90};

void DrawTitleScene(TitleView view)
{
    const bool sides = view.ShowsSides();
    const float from = sides ? view.left : 0.0f;
    const float to = sides ? view.Right() : kTitleWidth;
    const float horizon = 640.0f;
    view.Fill(Rectangle(from, 0, to, horizon + 2),
              Vertical(Lighter(kSkyBlue, 0.1f), 0, Mix(kSkyBlue, kPeach, 0.6f), horizon));
    // The sun and its light.
    view.Fill(Circle(360, 250, 190), WithAlpha(kPeach, 0.55f), 1.0f, 160.0f);
    view.Fill(Circle(360, 250, 105), kLabel);
    Scatter scatter(7);
    const Point clouds[] = {{700, 150}, {1100, 90}, {260, 470}, {1500, 640 - 170}, {1780, 240}, {880, 380}};
    std::vector<std::pair<Point, float>> allClouds;
    for (const Point& cloud : clouds)
    {
        allClouds.push_back({cloud, scatter.Between(70, 120)});
    }
    for (size_t i = 0; sides && i < sizeof(kSideClouds) / sizeof(kSideClouds[0]); ++i)
    {
        allClouds.push_back({kSideClouds[i], kSideCloudSizes[i]});
    }
    for (const std::pair<Point, float>& cloud : allClouds)
    {
        const Point& at = cloud.first;
        view.Fill(Moved(Cloud(at.x, at.y, cloud.second), 0, 10), WithAlpha(kPaleBlue, 0.6f));
        view.Fill(Cloud(at.x, at.y, cloud.second), WithAlpha(kWhite, 0.92f));
    }
    // Far islands on the horizon.
    const Colour far = Mix(kSkyBlue, kSlate, 0.45f);
    std::vector<Shape> farIslands = {Ellipse(1180, horizon, 170, 46), Ellipse(1300, horizon, 120, 70),
                                     Ellipse(1660, horizon, 230, 38)};
    if (sides)
    {
        farIslands.insert(farIslands.end(),
                          {Ellipse(-1480, horizon, 250, 42), Ellipse(-1330, horizon, 130, 64),
                           Ellipse(-560, horizon, 150, 30), Ellipse(2330, horizon, 190, 52)});
    }
    view.Fill(Union(farIslands), far);
    // The sea.
    view.Fill(Rectangle(from, horizon, to, kTitleHeight),
              Vertical(Mix(kSkyBlue, kPaleBlue, 0.3f), horizon, Mix(kSkyBlue, kNavy, 0.25f), kTitleHeight));
    for (int i = 0; i < 70; ++i)
    {
        const float y = scatter.Between(horizon + 12, 940);
        const float x = scatter.Between(0, kTitleWidth);
        Wave(view, x, y, horizon);
    }
    // The sides' own crests keep clear of the title picture's edges, whose crests are the picture's own.
    Scatter sideScatter(13);
    for (int i = 0; sides && i < 105; ++i)
    {
        const float y = sideScatter.Between(horizon + 12, 940);
        const float x = i < 70 ? sideScatter.Between(-1980, -70) : sideScatter.Between(1930, 2880);
        Wave(view, x, y, horizon);
    }
    // The island: two green hills on a sandy shore; on the left a small one of its own.
    Island(view, Union({Circle(320, 1140, 560), Circle(860, 1190, 460), Ellipse(600, 960, 640, 120)}));
    if (sides)
    {
        Island(view, Union(Circle(-1010, 1130, 340), Ellipse(-1010, 975, 400, 70)));
    }
    const std::vector<Point> road = SmoothCurve(
        {{-40, 1000}, {180, 880}, {430, 800}, {640, 790}, {860, 850}, {1060, 960}, {1200, 1100}}, 8);
    Road(view, road, 34);
    Props::Cone(view.canvas, 300 - view.left, 860, 52);
    Props::Cone(view.canvas, 370 - view.left, 832, 48);
    Props::Cone(view.canvas, 760 - view.left, 842, 52);
    Props::Barrel(view.canvas, 940 - view.left, 850, 70);
    Props::Explosion(view.canvas, 1010 - view.left, 790, 70);
    Props::Car(view.canvas, 480 - view.left, 810, 230, kOrange);
    // The beach along the bottom, light enough for the dark version text. Its points lie every 40 pixels of
    // the scene, so the sides' shore is the same curve.
    std::vector<Point> shore;
    const int first = sides ? static_cast<int>(std::floor(from / 40.0f) - 1) * 40 : 0;
    const int last = sides ? static_cast<int>(std::ceil(to / 40.0f) + 1) * 40 : kTitleWidth;
    for (int x = first; x <= last; x += 40)
    {
        shore.push_back(
            {static_cast<float>(x), 968.0f + 26.0f * std::sin(x / 260.0f) + 12.0f * std::sin(x / 97.0f)});
    }
    shore.push_back({last + 10.0f, kTitleHeight + 10.0f});
    shore.push_back({first - 10.0f, kTitleHeight + 10.0f});
    const Shape beach = Polygon(shore);
    view.Fill(Grown(beach, 10), WithAlpha(kWhite, 0.75f), 1.0f, 4.0f);
    view.Fill(beach, Vertical(kPeach, 950, Lighter(kPeach, 0.35f), kTitleHeight));
}

Shape Helmet(float x, float y, float r)
{
    const Shape shell = Union(Intersection(Circle(x, y, r), Rectangle(x - r, y - r, x + r, y + 0.35f * r)),
                              Polygon({{x - r, y + 0.2f * r},
                                       {x + 0.55f * r, y + 0.2f * r},
                                       {x + 0.5f * r, y + 0.75f * r},
                                       {x - 0.85f * r, y + 0.75f * r}}));
    return Grown(shell, 0.05f * r);
}

} // namespace

Canvas DrawMakerLogo(const Fonts& fonts)
{
    Canvas canvas(512, 512);
    const Point centre{256, 212};
    const Shape badge = Circle(centre.x, centre.y, 176);
    canvas.Fill(Grown(badge, 6), kNavy);
    canvas.Fill(badge, Vertical(Lighter(kNavy, 0.25f), 36, kNavy, 388));
    canvas.Fill(Outline(Circle(centre.x, centre.y, 164), 12), kOrange);
    canvas.Fill(Outline(Circle(centre.x, centre.y, 150), 3), WithAlpha(kMist, 0.6f));
    // A thorny branch grown into a "T".
    const Shape bar = Capsule({150, 150}, {362, 150}, 15);
    const Shape stem = Capsule({256, 150}, {256, 320}, 17);
    std::vector<Shape> thorns;
    for (int i = 0; i < 4; ++i)
    {
        const float x = 172.0f + i * 56.0f;
        const float sign = (i % 2 == 0) ? -1.0f : 1.0f;
        thorns.push_back(
            Polygon({{x - 9, 150 + sign * 10}, {x + 9, 150 + sign * 10}, {x + 14, 150 + sign * 32}}));
    }
    for (int i = 0; i < 3; ++i)
    {
        const float y = 200.0f + i * 44.0f;
        const float sign = (i % 2 == 0) ? -1.0f : 1.0f;
        thorns.push_back(
            Polygon({{256 + sign * 12, y - 9}, {256 + sign * 12, y + 9}, {256 + sign * 36, y - 14}}));
    }
    const Shape branch = Union(Union(bar, stem), Union(thorns));
    const Shape leaf = Rotated(Ellipse(300, 276, 34, 14), -0.6f, {300, 276});
    const Shape leafTwo = Rotated(Ellipse(210, 236, 30, 12), 0.6f, {210, 236});
    canvas.Fill(Grown(Union({branch, leaf, leafTwo}), 5), Darker(kNavy, 0.3f));
    canvas.Fill(Union(leaf, leafTwo), Vertical(Lighter(kGreen, 0.35f), 220, kGreen, 290));
    canvas.Fill(branch, Vertical(Lighter(kGreen, 0.15f), 130, Darker(kGreen, 0.25f), 330));
    canvas.Fill(Circle(256, 108, 24), Radial(Lighter(kSalmon, 0.3f), {250, 100}, Darker(kSalmon, 0.15f), 26));
    canvas.Fill(Outline(Circle(256, 108, 24), 4), Darker(kNavy, 0.3f));
    const std::string name = "THORNWICK";
    const float size = std::min(84.0f, 460.0f / fonts.display.Advance(name, 1.0f, 0.0f));
    const Shape text = fonts.display.CentredText(name, size, 256, 448, 2.0f);
    canvas.Fill(Grown(text, 7), kNavy);
    canvas.Fill(Grown(text, 3.5f), kOrange);
    canvas.Fill(text, Vertical(kWhite, 420, kPeach, 476));
    return canvas;
}

Canvas DrawTitlePicture(const Fonts& fonts)
{
    Canvas title(kTitleWidth, kTitleHeight);
    DrawTitleScene({title, 0.0f});
    Canvas logo(kLogoWidth, kLogoHeight);
    DrawWordmark(fonts, logo);
    Canvas canvas(kTitleWidth, kTitlePictureHeight);
    canvas.Copy(title, 0, 0);
    canvas.Copy(logo, 0, kLogoTop);
    return canvas;
}

Canvas DrawTitleSides(const Fonts&)
{
    Canvas left(kTitleSideWidth, kTitleHeight);
    DrawTitleScene({left, -static_cast<float>(kTitleSideWidth)});
    Canvas right(kTitleSideWidth / 2, kTitleHeight);
    DrawTitleScene({right, static_cast<float>(kTitleWidth)});
    Canvas canvas(kTitleSideWidth + kTitleSideWidth / 2, kTitleHeight);
    canvas.Copy(left, 0, 0);
    canvas.Copy(right, kTitleSideWidth, 0);
    return canvas;
}

Canvas DrawNamePrompt(const Fonts&)
{
    // The frame the game shows starts at (1, 1) and is 510 x 628.
    Canvas canvas(512, 640);
    const Shape panel = RoundedRectangle(3.5f, 3.5f, 508.5f, 626.5f, 34);
    canvas.Fill(panel, Vertical(Lighter(kNavy, 0.12f), 4, Lighter(kNavy, 0.04f), 626));
    canvas.Fill(Outline(panel, 5), Mix(kSlate, kNavy, 0.2f));
    canvas.Fill(Outline(Grown(panel, -11), 2), WithAlpha(kOrange, 0.7f));
    // A driver's helmet over a chequered band.
    const Shape helmet = Helmet(256, 118, 82);
    canvas.Fill(Circle(256, 122, 118), WithAlpha(kSkyBlue, 0.35f), 1.0f, 70);
    canvas.Fill(Grown(helmet, 6), kNavy);
    canvas.Fill(helmet, Vertical(Lighter(kOrange, 0.3f), 36, Darker(kOrange, 0.15f), 180));
    canvas.Fill(Intersection(helmet, Rectangle(150, 92, 360, 108)), kLabel);
    const Shape visor = Grown(Polygon({{246, 124}, {332, 124}, {326, 160}, {252, 160}}), 6);
    canvas.Fill(Grown(visor, 4), kNavy);
    canvas.Fill(visor, Vertical(kPaleBlue, 118, kBlue, 166));
    canvas.Fill(Capsule({262, 130}, {300, 130}, 3), WithAlpha(kWhite, 0.8f));
    const Shape band = RoundedRectangle(40, 218, 472, 240, 6);
    canvas.Fill(band,
                [](float x, float y)
                {
                    const int column = static_cast<int>(std::floor((x - 40) / 11));
                    const int row = static_cast<int>(std::floor((y - 218) / 11));
                    return (column + row) % 2 == 0 ? kLabel : kNavy;
                });
    return canvas;
}

Canvas DrawLifeIcon(bool full)
{
    Canvas canvas(128, 128);
    const Shape shell = Grown(Polygon({{64, 12}, {108, 27}, {103, 75}, {64, 114}, {25, 75}, {20, 27}}), 5);
    if (full)
    {
        canvas.Fill(Grown(shell, 6), kNavy);
        canvas.Fill(shell, Vertical(Lighter(kOrange, 0.3f), 8, Darker(kOrange, 0.15f), 118));
        canvas.Fill(Intersection(Grown(shell, -14), Rectangle(0, 0, 64, 128)), WithAlpha(kWhite, 0.3f));
        canvas.Fill(Capsule({64, 30}, {64, 96}, 7), kLabel);
    }
    else
    {
        canvas.Fill(shell, WithAlpha(kNavy, 0.4f));
        canvas.Fill(Outline(shell, 7), WithAlpha(kSlate, 0.9f));
    }
    return canvas;
}

Canvas DrawColourTable()
{
    // A 16 x 16 x 16 colour lookup laid out as 16 slices side by side: the pixel at
    // (blue * 16 + red, green) holds the graded colour of (red, green, blue) / 15. The grade
    // deepens contrast a little and warms the picture slightly.
    Canvas canvas(256, 16);
    canvas.FillAll(
        [](float x, float y)
        {
            const int column = static_cast<int>(x);
            const float in[3] = {(column % 16) / 15.0f, static_cast<int>(y) / 15.0f, (column / 16) / 15.0f};
            const float warmth[3] = {1.03f, 1.0f, 0.96f};
            float out[3];
            for (int i = 0; i < 3; ++i)
            {
                const float c = in[i];
                const float curve = c * c * (3.0f - 2.0f * c);
                out[i] = std::min(1.0f, (c + 0.2f * (curve - c)) * warmth[i]);
            }
            return Colour{out[0], out[1], out[2], 1.0f};
        });
    return canvas;
}

} // namespace Pictures
