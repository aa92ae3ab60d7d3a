/*
 * Shapes, paints and colours are plain values here: a shape pairs a distance closure with a box,
 * and a paint is a closure from a point to a colour. Combining shapes captures copies and wraps
 * their closures, so a composed shape outlives its operands and costs nothing until drawn.
 * Canvas::Fill does the work: it walks the pixels in the box, turns the distance at the pixel
 * centre into coverage and hands the paint's colour to Blend. Blend multiplies straight colour by
 * alpha on the way in, and Pixel divides it out again for ToBytes. Fills composite in call order,
 * later over earlier.
 */
#include "picture_canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Pictures
{

namespace
{

// Larger than any coordinate or distance a picture should use. A box running from +kFar to -kFar
// is the empty start value for Merge, since the first real box replaces all four sides.
const float kFar = 1.0e6f;

float Clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

Box Merge(const Box& a, const Box& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Boxes that don't meet give an inverted result: 0 to 10 against 20 to 30 gives left 20 and right
// 10. Fill's loops then have nothing to walk, so this needs no special case.
Box Overlap(const Box& a, const Box& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

Box Widened(const Box& box, float amount)
{
    return {box.left - amount, box.top - amount, box.right + amount, box.bottom + amount};
}

Box BoundsOf(const std::vector<Point>& points)
{
    Box box{kFar, kFar, -kFar, -kFar};
    for (const Point& point : points)
    {
        box = Merge(box, {point.x, point.y, point.x, point.y});
    }
    return box;
}

// Rounds to the nearest step after clamping, so 0.5 becomes 127.5 and then 128, and values outside
// 0 to 1 cannot wrap round in the byte.
std::uint8_t ToByte(float value)
{
    return static_cast<std::uint8_t>(std::lround(Clamp01(value) * 255.0f));
}

} // namespace

// The top byte is alpha but Colour lists it last, hence the order of the shifts: 0x80FF0000 gives
// red 1 and alpha 128/255, about 0.5.
Colour Hex(std::uint32_t argb)
{
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
            ((argb >> 24) & 0xFF) / 255.0f};
}

Colour Mix(const Colour& from, const Colour& to, float amount)
{
    // Linear and Radial pass amounts beyond 0 to 1 and rely on this clamp to hold the end colours
    // outside their span.
    const float t = Clamp01(amount);
    return {from.red + (to.red - from.red) * t, from.green + (to.green - from.green) * t,
            from.blue + (to.blue - from.blue) * t, from.alpha + (to.alpha - from.alpha) * t};
}

// The white end takes the colour's own alpha, so only the brightness moves: a channel of 0.4 with
// amount 0.25 becomes 0.4 + 0.6 * 0.25 = 0.55.
Colour Lighter(const Colour& colour, float amount)
{
    return Mix(colour, {1, 1, 1, colour.alpha}, amount);
}

Colour Darker(const Colour& colour, float amount)
{
    return Mix(colour, {0, 0, 0, colour.alpha}, amount);
}

Colour WithAlpha(const Colour& colour, float alpha)
{
    return {colour.red, colour.green, colour.blue, alpha};
}

Shape Circle(float centreX, float centreY, float radius)
{
    return {[=](float x, float y) { return std::hypot(x - centreX, y - centreY) - radius; },
            {centreX - radius, centreY - radius, centreX + radius, centreY + radius}};
}

Shape Ellipse(float centreX, float centreY, float halfWidth, float halfHeight)
{
    const float smaller = std::min(halfWidth, halfHeight);
    return {[=](float x, float y)
            {
                const float px = x - centreX;
                const float py = y - centreY;
                // k0 is 1 on the edge, and k1 scales the result back to pixels. With half axes 20
                // and 10, a point 30 to the right has k0 = 1.5 and k1 = 30 / 400 = 0.075, giving
                // 1.5 * 0.5 / 0.075 = 10. At the centre both are 0, so the depth is given directly
                // instead of dividing.
                const float k0 = std::hypot(px / halfWidth, py / halfHeight);
                const float k1 = std::hypot(px / (halfWidth * halfWidth), py / (halfHeight * halfHeight));
                return k1 > 0.0f ? k0 * (k0 - 1.0f) / k1 : -smaller;
            },
            {centreX - halfWidth, centreY - halfHeight, centreX + halfWidth, centreY + halfHeight}};
}

Shape Rectangle(float left, float top, float right, float bottom)
{
    return RoundedRectangle(left, top, right, bottom, 0.0f);
}

Shape RoundedRectangle(float left, float top, float right, float bottom, float radius)
{
    return RoundedRectangle(left, top, right, bottom, radius, radius, radius, radius);
}

Shape RoundedRectangle(float left, float top, float right, float bottom, float topLeft, float topRight,
                       float bottomRight, float bottomLeft)
{
    const float centreX = (left + right) * 0.5f;
    const float centreY = (top + bottom) * 0.5f;
    const float halfWidth = (right - left) * 0.5f;
    const float halfHeight = (bottom - top) * 0.5f;
    return {[=](float x, float y)
            {
                const float px = x - centreX;
                const float py = y - centreY;
                // The quadrant picks the corner radius; y grows downwards, so a positive py is the
                // bottom half. A radius beyond half the shorter side puts the corner's centre past
                // the middle line, and the sides stop being straight.
                const float radius =
                    px > 0 ? (py > 0 ? bottomRight : topRight) : (py > 0 ? bottomLeft : topLeft);
                // Offsets from the centre of the corner's arc. With half sides 50 and 30 and
                // radius 10, the point (46, 28) from the middle gives 6 and 8, whose hypotenuse 10
                // less the radius is 0: exactly on the edge.
                const float qx = std::fabs(px) - halfWidth + radius;
                const float qy = std::fabs(py) - halfHeight + radius;
                // The first term counts only when both offsets are negative and gives the depth to
                // the nearest side; the second measures outside that inner box. One of the two is
                // always zero.
                return std::min(std::max(qx, qy), 0.0f) + std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) -
                       radius;
            },
            {left, top, right, bottom}};
}

Shape Capsule(Point a, Point b, float halfWidth)
{
    return {[=](float x, float y)
            {
                const float ex = b.x - a.x;
                const float ey = b.y - a.y;
                const float wx = x - a.x;
                const float wy = y - a.y;
                // The squared length, which is what the projection divides by. Clamping t to the
                // segment makes the ends round, and two equal points give a disc rather than a
                // division by zero.
                const float length = ex * ex + ey * ey;
                const float t = length > 0 ? Clamp01((wx * ex + wy * ey) / length) : 0.0f;
                return std::hypot(wx - ex * t, wy - ey * t) - halfWidth;
            },
            Widened(BoundsOf({a, b}), halfWidth)};
}

Shape Polygon(const std::vector<Point>& corners)
{
    return {[corners](float x, float y)
            {
                float nearest = std::numeric_limits<float>::max();
                bool inside = false;
                const size_t count = corners.size();
                // j trails i by one, so the first pass takes the closing edge from the last corner
                // to the first. Without corners the loop never runs and the point counts as
                // outside.
                for (size_t i = 0, j = count - 1; i < count; j = i++)
                {
                    const Point& a = corners[i];
                    const Point& b = corners[j];
                    const float ex = b.x - a.x;
                    const float ey = b.y - a.y;
                    const float wx = x - a.x;
                    const float wy = y - a.y;
                    const float length = ex * ex + ey * ey;
                    const float t = length > 0 ? Clamp01((wx * ex + wy * ey) / length) : 0.0f;
                    const float dx = wx - ex * t;
                    const float dy = wy - ey * t;
                    // Squared distances are compared, so one square root after the loop is enough.
                    nearest = std::min(nearest, dx * dx + dy * dy);
                    // Even-odd crossing test of a ray towards +x.
                    if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * ex / ey)
                    {
                        // The test's first half holds only when the edge's ends lie on different
                        // sides of y, so ey is not zero where it divides. Using > for both ends
                        // puts a corner lying exactly at y on one side, so it is not counted twice
                        // where the outline passes through.
                        inside = !inside;
                    }
                }
                const float distance = std::sqrt(nearest);
                return inside ? -distance : distance;
            },
            BoundsOf(corners)};
}

Shape Ring(float centreX, float centreY, float radius, float width)
{
    return Outline(Circle(centreX, centreY, radius), width);
}

Shape Union(const Shape& a, const Shape& b)
{
    return {[a, b](float x, float y) { return std::min(a.distance(x, y), b.distance(x, y)); },
            Merge(a.bounds, b.bounds)};
}

// An empty list gives the distance kFar everywhere and an inverted box, so filling it draws
// nothing.
Shape Union(const std::vector<Shape>& shapes)
{
    Box bounds{kFar, kFar, -kFar, -kFar};
    for (const Shape& shape : shapes)
    {
        bounds = Merge(bounds, shape.bounds);
    }
    return {[shapes](float x, float y)
            {
                float distance = kFar;
                for (const Shape& shape : shapes)
                {
                    distance = std::min(distance, shape.distance(x, y));
                }
                return distance;
            },
            bounds};
}

// The larger distance is exact on the edge but can fall short outside a corner where the two edges
// cross, so growing an intersection keeps such corners pointed instead of rounding them.
Shape Intersection(const Shape& a, const Shape& b)
{
    return {[a, b](float x, float y) { return std::max(a.distance(x, y), b.distance(x, y)); },
            Overlap(a.bounds, b.bounds)};
}

// Negating b's distance swaps its inside and outside. Cutting away cannot reach beyond a, so a's
// box still holds.
Shape Difference(const Shape& a, const Shape& b)
{
    return {[a, b](float x, float y) { return std::max(a.distance(x, y), -b.distance(x, y)); }, a.bounds};
}

// Subtracting moves the zero line: a point 4 pixels outside, grown by 6, reads -2 and is inside.
// When shrinking, the box stays as it was, which is larger than needed but still holds the shape.
Shape Grown(const Shape& shape, float amount)
{
    return {[shape, amount](float x, float y) { return shape.distance(x, y) - amount; },
            Widened(shape.bounds, std::max(0.0f, amount))};
}

// Taking the absolute distance makes both sides of the edge positive, so half the band lies
// outside the shape and the box must widen by that half. A circle of radius 20 with width 4 covers
// radii 18 to 22.
Shape Outline(const Shape& shape, float width)
{
    const float half = width * 0.5f;
    return {[shape, half](float x, float y) { return std::fabs(shape.distance(x, y)) - half; },
            Widened(shape.bounds, half)};
}

Shape Moved(const Shape& shape, float dx, float dy)
{
    return {
        [shape, dx, dy](float x, float y) { return shape.distance(x - dx, y - dy); },
        {shape.bounds.left + dx, shape.bounds.top + dy, shape.bounds.right + dx, shape.bounds.bottom + dy}};
}

// With y downwards a positive angle is clockwise: a quarter turn takes (1, 0) about the origin to
// (0, 1), which is below it.
Point Turned(Point point, float angle, Point about)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float dx = point.x - about.x;
    const float dy = point.y - about.y;
    return {about.x + dx * c - dy * s, about.y + dx * s + dy * c};
}

// The box's corners turn forwards while the sampled point turns back into the shape's own frame.
// The new box encloses the turned old one, so it may be loose, which costs only extra samples.
Shape Rotated(const Shape& shape, float angle, Point about)
{
    const Box& b = shape.bounds;
    const Box bounds =
        BoundsOf({Turned({b.left, b.top}, angle, about), Turned({b.right, b.top}, angle, about),
                  Turned({b.right, b.bottom}, angle, about), Turned({b.left, b.bottom}, angle, about)});
    return {[shape, angle, about](float x, float y)
            {
                const Point back = Turned({x, y}, -angle, about);
                return shape.distance(back.x, back.y);
            },
            bounds};
}

// Outer and inner corners alternate, starting with an outer one straight up at angle 0. Five
// points give ten corners, 36 degrees apart.
std::vector<Point> StarCorners(Point centre, float outerRadius, float innerRadius, int points, float angle)
{
    std::vector<Point> corners;
    const float step = 3.14159265f / points;
    for (int i = 0; i < points * 2; ++i)
    {
        const float radius = (i % 2 == 0) ? outerRadius : innerRadius;
        const float a = angle + step * i;
        corners.push_back({centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)});
    }
    return corners;
}

std::vector<Point> RegularCorners(Point centre, float radius, int corners, float angle)
{
    std::vector<Point> result;
    for (int i = 0; i < corners; ++i)
    {
        // Angle 0 puts the first corner at the top, so four corners make a diamond; an eighth of a
        // turn gives level sides.
        const float a = angle + 2.0f * 3.14159265f * i / corners;
        result.push_back({centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)});
    }
    return result;
}

Paint Solid(const Colour& colour)
{
    return [colour](float, float) { return colour; };
}

Paint Linear(const Colour& a, Point pointA, const Colour& b, Point pointB)
{
    const float dx = pointB.x - pointA.x;
    const float dy = pointB.y - pointA.y;
    const float length = dx * dx + dy * dy;
    return [=](float x, float y)
    {
        // Projects the point onto the line from pointA to pointB, length being squared. From y 10
        // to y 60, the point y 35 gives 25 * 50 / 2500 = 0.5. If both points coincide, colour a is
        // used throughout.
        const float t = length > 0 ? ((x - pointA.x) * dx + (y - pointA.y) * dy) / length : 0.0f;
        return Mix(a, b, t);
    };
}

Paint Vertical(const Colour& top, float topY, const Colour& bottom, float bottomY)
{
    return Linear(top, {0, topY}, bottom, {0, bottomY});
}

// The radius must be above zero because it divides; past it the outer colour continues.
Paint Radial(const Colour& inner, Point centre, const Colour& outer, float radius)
{
    return [=](float x, float y)
    { return Mix(inner, outer, std::hypot(x - centre.x, y - centre.y) / radius); };
}

Canvas::Canvas(int width, int height)
    : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * height * 4, 0.0f)
{
}

// Source-over on premultiplied storage: half-transparent white over opaque black leaves 0.5 in the
// colours and 0.5 + 1 * 0.5 = 1 in alpha. The index counts pixels, not floats, and is not checked
// here.
void Canvas::Blend(int index, const Colour& colour, float coverage)
{
    const float alpha = colour.alpha * coverage;
    if (alpha <= 0.0f)
    {
        return;
    }
    float* pixel = &mPixels[static_cast<size_t>(index) * 4];
    const float keep = 1.0f - alpha;
    pixel[0] = colour.red * alpha + pixel[0] * keep;
    pixel[1] = colour.green * alpha + pixel[1] * keep;
    pixel[2] = colour.blue * alpha + pixel[2] * keep;
    pixel[3] = alpha + pixel[3] * keep;
}

void Canvas::Fill(const Shape& shape, const Paint& paint, float opacity, float softness)
{
    // The smoothed edge reaches softness / 2 beyond the shape, so the walk must go past the box by
    // that much or soft shadows would be cut off square.
    const float margin = softness * 0.5f + 1.0f;
    // Rounding outwards keeps partly covered pixels, and limiting to the canvas is what keeps the
    // index given to Blend in range.
    const int left = std::max(0, static_cast<int>(std::floor(shape.bounds.left - margin)));
    const int top = std::max(0, static_cast<int>(std::floor(shape.bounds.top - margin)));
    const int right = std::min(mWidth, static_cast<int>(std::ceil(shape.bounds.right + margin)));
    const int bottom = std::min(mHeight, static_cast<int>(std::ceil(shape.bounds.bottom + margin)));
    for (int y = top; y < bottom; ++y)
    {
        for (int x = left; x < right; ++x)
        {
            const float cx = x + 0.5f;
            const float cy = y + 0.5f;
            // Coverage is 0.5 on the edge and runs from 1 to 0 across softness pixels. With
            // softness 4, a point 1 pixel outside gets 0.5 - 0.25 = 0.25. Softness must be above
            // zero. Opacity scales after the clamp, so it lowers the solid interior too.
            const float coverage = Clamp01(0.5f - shape.distance(cx, cy) / softness) * opacity;
            if (coverage > 0.0f)
            {
                Blend(y * mWidth + x, paint(cx, cy), coverage);
            }
        }
    }
}

void Canvas::Fill(const Shape& shape, const Colour& colour, float opacity, float softness)
{
    Fill(shape, Solid(colour), opacity, softness);
}

// Blends rather than replaces, so a translucent paint lets earlier drawing show through.
void Canvas::FillAll(const Paint& paint)
{
    for (int y = 0; y < mHeight; ++y)
    {
        for (int x = 0; x < mWidth; ++x)
        {
            Blend(y * mWidth + x, paint(x + 0.5f, y + 0.5f), 1.0f);
        }
    }
}

void Canvas::Draw(const Canvas& other, int x, int y)
{
    for (int row = 0; row < other.mHeight; ++row)
    {
        for (int column = 0; column < other.mWidth; ++column)
        {
            const int tx = x + column;
            const int ty = y + row;
            if (tx < 0 || ty < 0 || tx >= mWidth || ty >= mHeight)
            {
                continue;
            }
            const float* source = &other.mPixels[(static_cast<size_t>(row) * other.mWidth + column) * 4];
            float* target = &mPixels[(static_cast<size_t>(ty) * mWidth + tx) * 4];
            const float keep = 1.0f - source[3];
            for (int channel = 0; channel < 4; ++channel)
            {
                // Both canvases are premultiplied, so the source is added as it stands;
                // multiplying by its alpha again would darken its soft edges.
                target[channel] = source[channel] + target[channel] * keep;
            }
        }
    }
}

// Alpha is replaced as well, so transparent source pixels erase what was under them. Parts that
// fall off the canvas are skipped, as in Draw.
void Canvas::Copy(const Canvas& other, int x, int y)
{
    for (int row = 0; row < other.mHeight; ++row)
    {
        for (int column = 0; column < other.mWidth; ++column)
        {
            const int tx = x + column;
            const int ty = y + row;
            if (tx < 0 || ty < 0 || tx >= mWidth || ty >= mHeight)
            {
                continue;
            }
            std::copy_n(&other.mPixels[(static_cast<size_t>(row) * other.mWidth + column) * 4], 4,
                        &mPixels[(static_cast<size_t>(ty) * mWidth + tx) * 4]);
        }
    }
}

// Undoes the premultiplication: a stored red of 0.25 with alpha 0.5 reads as 0.5. Zero alpha
// returns early to avoid dividing by it. The caller must keep x and y within the canvas.
Colour Canvas::Pixel(int x, int y) const
{
    const float* pixel = &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4];
    if (pixel[3] <= 0.0f)
    {
        return {};
    }
    return {pixel[0] / pixel[3], pixel[1] / pixel[3], pixel[2] / pixel[3], pixel[3]};
}

bool Canvas::IsOpaque() const
{
    for (size_t i = 3; i < mPixels.size(); i += 4)
    {
        // Compares the rounded byte, so an alpha of 0.999 left by float blending still counts as
        // opaque, matching what ToBytes writes.
        if (ToByte(mPixels[i]) != 255)
        {
            return false;
        }
    }
    return true;
}

// With 3 channels alpha is dropped without blending onto a background, so a translucent pixel
// keeps its full straight colour.
std::vector<std::uint8_t> Canvas::ToBytes(int channels) const
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(mWidth) * mHeight * channels);
    for (int y = 0; y < mHeight; ++y)
    {
        for (int x = 0; x < mWidth; ++x)
        {
            const Colour colour = Pixel(x, y);
            const std::uint8_t alpha = ToByte(colour.alpha);
            // Invisible pixels carry no colour, so they compress to nothing.
            const bool visible = alpha != 0;
            bytes.push_back(visible ? ToByte(colour.red) : 0);
            bytes.push_back(visible ? ToByte(colour.green) : 0);
            bytes.push_back(visible ? ToByte(colour.blue) : 0);
            if (channels == 4)
            {
                bytes.push_back(alpha);
            }
        }
    }
    return bytes;
}

} // namespace Pictures
