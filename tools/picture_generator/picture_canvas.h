#pragma once

// The drawing surface of the picture generator: an RGBA picture in floats onto which shapes are
// filled with paints. Shapes are signed distance functions (negative inside, in pixels), so every
// edge is smoothed from its exact distance, outlines and soft shadows come from growing a shape,
// and nothing depends on anything but the arguments: the same calls always give the same pixels.

#include <cstdint>
#include <functional>
#include <vector>

namespace Pictures
{

// Straight (not premultiplied) colour, every channel 0 to 1.
struct Colour
{
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;
};

// From a packed 0xAARRGGBB value.
Colour Hex(std::uint32_t argb);
Colour Mix(const Colour& from, const Colour& to, float amount);
Colour Lighter(const Colour& colour, float amount);
Colour Darker(const Colour& colour, float amount);
Colour WithAlpha(const Colour& colour, float alpha);

struct Point
{
    float x = 0;
    float y = 0;
};

struct Box
{
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// A region of the plane: its signed distance and a box that holds every point inside it.
struct Shape
{
    std::function<float(float x, float y)> distance;
    Box bounds;
};

Shape Circle(float centreX, float centreY, float radius);
// An ellipse with the given half axes; its distance is exact on the axes and close elsewhere.
Shape Ellipse(float centreX, float centreY, float halfWidth, float halfHeight);
Shape Rectangle(float left, float top, float right, float bottom);
Shape RoundedRectangle(float left, float top, float right, float bottom, float radius);
// Corner radii in the order top left, top right, bottom right, bottom left.
Shape RoundedRectangle(float left, float top, float right, float bottom, float topLeft, float topRight,
                       float bottomRight, float bottomLeft);
// A line from a to b with round ends, halfWidth to each side.
Shape Capsule(Point a, Point b, float halfWidth);
// A simple polygon in either winding.
Shape Polygon(const std::vector<Point>& corners);
// A band of the given width centred on the circle.
Shape Ring(float centreX, float centreY, float radius, float width);

Shape Union(const Shape& a, const Shape& b);
Shape Union(const std::vector<Shape>& shapes);
Shape Intersection(const Shape& a, const Shape& b);
Shape Difference(const Shape& a, const Shape& b);
// Positive amounts grow the shape outwards, negative ones shrink it.
Shape Grown(const Shape& shape, float amount);
// The band of the given width centred on the shape's edge.
Shape Outline(const Shape& shape, float width);
Shape Moved(const Shape& shape, float dx, float dy);
// Turned by the angle (radians, clockwise on screen) about the point.
Shape Rotated(const Shape& shape, float angle, Point about);

// Corners of regular figures.
std::vector<Point> StarCorners(Point centre, float outerRadius, float innerRadius, int points, float angle);
std::vector<Point> RegularCorners(Point centre, float radius, int corners, float angle);
Point Turned(Point point, float angle, Point about);

// The colour of a point.
using Paint = std::function<Colour(float x, float y)>;

Paint Solid(const Colour& colour);
// Colour a at point a blending to colour b at point b, constant across the line between them.
Paint Linear(const Colour& a, Point pointA, const Colour& b, Point pointB);
Paint Vertical(const Colour& top, float topY, const Colour& bottom, float bottomY);
Paint Radial(const Colour& inner, Point centre, const Colour& outer, float radius);

class Canvas
{
public:
    Canvas() = default;
    Canvas(int width, int height);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    // Covers the shape with the paint. softness widens the smoothed edge to that many pixels
    // (1 is a crisp edge; larger values give soft shadows and glows).
    void Fill(const Shape& shape, const Paint& paint, float opacity = 1.0f, float softness = 1.0f);
    void Fill(const Shape& shape, const Colour& colour, float opacity = 1.0f, float softness = 1.0f);
    void FillAll(const Paint& paint);
    // Draws another canvas over this one with its top-left corner at (x, y).
    void Draw(const Canvas& other, int x, int y);
    // Copies another canvas's pixels (replacing, not blending) with its top-left corner at (x, y).
    void Copy(const Canvas& other, int x, int y);

    Colour Pixel(int x, int y) const;
    bool IsOpaque() const;
    // Straight-alpha RGBA bytes (or RGB when channels is 3), rows from the top.
    std::vector<std::uint8_t> ToBytes(int channels) const;

private:
    void Blend(int index, const Colour& colour, float coverage);

    int mWidth = 0;
    int mHeight = 0;
    // Premultiplied RGBA.
    std::vector<float> mPixels;
};

} // namespace Pictures
