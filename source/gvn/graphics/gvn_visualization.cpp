/*
 * Collects coloured debug shapes as plain vertices and draws them with the visualization shader.
 * Every shape is broken down by Lists into separate lines or triangles, appended either to the
 * per-frame lists or to the persistent ones, so both families of Add methods share one set of
 * builders. Render draws the four lists but does not empty them: the owner has to call
 * ClearVisuals between frames, or the per-frame shapes pile up. RenderOrigin bypasses the stored
 * lists and draws its axes at once.
 */
#include "gvn/graphics/gvn_visualization.h"

#include "gvn/graphics/gvn_internal_shaders.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_color.h"
#include "moravel/math/mv_casts.h"

#include <cmath>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using Moravel::Core::Error::ReportError;
using Moravel::Graphics::PrimitiveType;

// The closing line makes as many segments as points, so each spans 360 / 25 = 14.4 degrees.
const int kCirclePoints = 25;
// Stands in for the up vector that AddPersistentStrip does not take; such strips lie flat when
// their points share one height.
const Vector3 kPersistentUp(0.0f, 1.0f, 0.0f);

// Only position and colour carry information, the other fields stay zero. Opaque red comes in as
// 0xFFFF0000 and is stored as 0xFF0000FF, which little-endian memory holds as FF 00 00 FF.
Vertex3D MakeVertex(const Vector3& position, uint32 color)
{
    // Vertices hold the colour as bytes red, green, blue, alpha.
    const uint32 bytes = Moravel::Graphics::Color(color).GetColorABGR();
    return Vertex3D{position.x, position.y, position.z, 0.0f, 0.0f, 0.0f, bytes, 0.0f, 0.0f};
}

Vector3 UnitOrZero(const Vector3& value)
{
    Vector3 unit;
    Moravel::Math::Normalize(&unit, &value);
    return unit;
}

// The order of the arguments matters: swapping them flips the result and with it the left and
// right sides of a strip. Direction +x with up +y gives +z.
Vector3 CrossOf(const Vector3& left, const Vector3& right)
{
    Vector3 result;
    Moravel::Math::CrossProduct(&result, &left, &right);
    return result;
}

// The geometry builders, writing into either the per-frame or the persistent pair of lists.
struct Lists
{
    // References, so a short-lived Lists writes straight into its owner's vectors. Both may name
    // the same vector as long as only one kind of primitive is added.
    std::vector<Vertex3D>& lines;
    std::vector<Vertex3D>& triangles;

    // Segments share no vertices: each adds its own pair, as drawing with the Lines type expects,
    // so the list's length must stay even.
    void Line(const Vector3& from, const Vector3& to, uint32 color)
    {
        lines.push_back(MakeVertex(from, color));
        lines.push_back(MakeVertex(to, color));
    }

    void Triangle(const Vector3& a, const Vector3& b, const Vector3& c, uint32 color)
    {
        triangles.push_back(MakeVertex(a, color));
        triangles.push_back(MakeVertex(b, color));
        triangles.push_back(MakeVertex(c, color));
    }

    // Draws n - 1 segments for n points, and n when closed. A single point is reported and adds
    // nothing when open, but a line of no length when closed.
    void Polyline(const std::vector<Vector3>& points, uint32 color, bool closed)
    {
        if (points.size() < 2)
        {
            ReportError(__FILE__, __LINE__,
                        "Expected pointList to contain at least 2 points to render a line.");
        }
        for (size_t index = 1; index < points.size(); ++index)
        {
            Line(points[index - 1], points[index], color);
        }
        // Without any point there is nothing to close.
        if (closed && !points.empty())
        {
            Line(points.back(), points.front(), color);
        }
    }

    // The head size is both how far the barbs reach back and how far they spread to each side when
    // up is perpendicular to the arrow. From (0, 0, 0) to (10, 0, 0) with up +y and size 1, the
    // base is (9, 0, 0) and the barbs end at (9, 0, 1) and (9, 0, -1).
    void Arrow(const Vector3& from, const Vector3& to, uint32 color, const Vector3& up, float headSize)
    {
        const Vector3 direction = UnitOrZero(to - from);
        // Not normalised: the barbs narrow as the arrow turns towards up.
        const Vector3 side = CrossOf(direction, up) * headSize;
        const Vector3 base = to - direction * headSize;
        Line(from, to, color);
        Line(to, base + side, color);
        Line(to, base - side, color);
    }

    // Lays a flat band of the given width along the points, two triangles to a segment. For (0, 0,
    // 0) to (4, 0, 0), up +y and width 2, the side is +z, so the left edge runs at z = -1 and the
    // right one at z = 1. A segment parallel to up has a zero cross product and so no sideways
    // direction.
    void Strip(const std::vector<Vector3>& points, uint32 color, bool closed, const Vector3& up, float width)
    {
        if (points.size() < 2)
        {
            ReportError(__FILE__, __LINE__, "Expected a strip to contain at least two points to render.");
            // Leaving here protects the reads of the first two points below.
            return;
        }
        const float half = width * 0.5f;
        const Vector3 firstSide = UnitOrZero(CrossOf(points[1] - points[0], up));
        const Vector3 firstLeft = points[0] - firstSide * half;
        const Vector3 firstRight = points[0] + firstSide * half;
        Vector3 leftStart = firstLeft;
        Vector3 rightStart = firstRight;
        for (size_t index = 0; index + 1 < points.size(); ++index)
        {
            const Vector3 side = UnitOrZero(CrossOf(points[index + 1] - points[index], up));
            const Vector3 leftEnd = points[index + 1] - side * half;
            const Vector3 rightEnd = points[index + 1] + side * half;
            // Both triangles wind the same way, so face culling treats the quad as one surface.
            Triangle(leftStart, leftEnd, rightEnd, color);
            Triangle(rightStart, leftStart, rightEnd, color);
            // The next segment starts from this one's end corners, which keeps bends free of gaps;
            // a corner is therefore square to the segment arriving at it, not to the one leaving.
            leftStart = leftEnd;
            rightStart = rightEnd;
        }
        if (closed)
        {
            // The closing quad reuses the last and the first corners and computes no side of its
            // own.
            Triangle(leftStart, firstLeft, firstRight, color);
            Triangle(rightStart, leftStart, firstRight, color);
        }
    }

    void Rectangle(const Vector2& position, uint32 color, float width, float height)
    {
        const Vector3 a(position.x, position.y, 0.0f);
        const Vector3 b(position.x + width, position.y, 0.0f);
        const Vector3 c(position.x + width, position.y + height, 0.0f);
        const Vector3 d(position.x, position.y + height, 0.0f);
        Triangle(a, b, c, color);
        Triangle(a, c, d, color);
        // The same two triangles with opposite winding, so that the rectangle shows from both
        // sides even with face culling on.
        Triangle(a, c, b, color);
        Triangle(a, d, c, color);
    }

    // Starts at centre + axisB * radius and turns towards axisA. The axes are not normalised, so
    // axes of unequal length give an ellipse.
    void Circle(const Vector3& centre, uint32 color, const Vector3& axisA, const Vector3& axisB, float radius)
    {
        std::vector<Vector3> points;
        points.reserve(kCirclePoints);
        for (int index = 0; index < kCirclePoints; ++index)
        {
            const float angle = static_cast<float>(index) / static_cast<float>(kCirclePoints) * 6.2831855f;
            const float alongA = static_cast<float>(radius * std::sin(static_cast<double>(angle)));
            const float alongB = static_cast<float>(radius * std::cos(static_cast<double>(angle)));
            points.push_back(centre + axisA * alongA + axisB * alongB);
        }
        // The last point lies at 345.6 degrees, not back at the start; closing the polyline adds
        // the missing segment.
        Polyline(points, color, true);
    }

    // The axis number names the circle's normal: 0 lies in the yz plane, 1 in the xz plane and 2
    // in the xy plane. Other numbers draw nothing and report nothing.
    void AxisCircle(const Vector3& centre, uint32 color, int axis, float radius)
    {
        static const Vector3 kAxes[3][2] = {
            {Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f)},
            {Vector3(0.0f, 0.0f, -1.0f), Vector3(1.0f, 0.0f, 0.0f)},
            {Vector3(0.0f, 1.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f)},
        };
        if (axis < 0 || axis > 2)
        {
            return;
        }
        Circle(centre, color, kAxes[axis][0], kAxes[axis][1], radius);
    }
};

bool CheckShadersLoaded(const char* message)
{
    if (gvnImplementation::AreInternalShadersLoaded())
    {
        return true;
    }
    // Passed as an argument, not as the format, so a percent sign in the message is printed as it
    // is.
    ReportError(__FILE__, __LINE__, "%s", message);
    return false;
}

// Needs the shader pushed beforehand. Uniforms are committed ahead of the vertices so that the
// draw uses the values set up to now; an empty list costs neither step.
void Draw(PrimitiveType type, const std::vector<Vertex3D>& vertices)
{
    if (!vertices.empty())
    {
        theShaderManager.CommitUniforms();
        mvImplementation::Renderer::RenderVertices3D(type, vertices.data(),
                                                     Moravel::Core::RangedCast<unsigned>(vertices.size()));
    }
}

} // namespace

// The flag stops only Render: shapes added while it is off are still stored and appear once it is
// on again.
Visualization::Visualization() : mIsEnabled(true) {}

Visualization::~Visualization() {}

void Visualization::AddLine(const Vector3& from, const Vector3& to, uint32 color)
{
    Lists{mLines, mTriangles}.Line(from, to, color);
}

void Visualization::AddPersistentLine(const Vector3& from, const Vector3& to, uint32 color)
{
    Lists{mPersistentLines, mPersistentTriangles}.Line(from, to, color);
}

void Visualization::AddLines(const std::vector<Vector3>& pointList, uint32 color, bool closed)
{
    Lists{mLines, mTriangles}.Polyline(pointList, color, closed);
}

void Visualization::AddPersistentLines(const std::vector<Vector3>& pointList, uint32 color, bool closed)
{
    Lists{mPersistentLines, mPersistentTriangles}.Polyline(pointList, color, closed);
}

void Visualization::AddArrow(const Vector3& from, const Vector3& to, uint32 color, const Vector3& up,
                             float headSize)
{
    Lists{mLines, mTriangles}.Arrow(from, to, color, up, headSize);
}

void Visualization::AddPersistentArrow(const Vector3& from, const Vector3& to, uint32 color,
                                       const Vector3& up, float headSize)
{
    Lists{mPersistentLines, mPersistentTriangles}.Arrow(from, to, color, up, headSize);
}

void Visualization::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, uint32 color)
{
    Lists{mLines, mTriangles}.Triangle(a, b, c, color);
}

void Visualization::AddPersistentTriangle(const Vector3& a, const Vector3& b, const Vector3& c, uint32 color)
{
    Lists{mPersistentLines, mPersistentTriangles}.Triangle(a, b, c, color);
}

void Visualization::AddStrip(const std::vector<Vector3>& points, uint32 color, bool closed, const Vector3& up,
                             float width)
{
    Lists{mLines, mTriangles}.Strip(points, color, closed, up, width);
}

void Visualization::AddPersistentStrip(const std::vector<Vector3>& points, uint32 color, bool closed,
                                       float width)
{
    Lists{mPersistentLines, mPersistentTriangles}.Strip(points, color, closed, kPersistentUp, width);
}

void Visualization::AddRectangle(const Vector2& position, uint32 color, float width, float height)
{
    Lists{mLines, mTriangles}.Rectangle(position, color, width, height);
}

void Visualization::AddPersistentRectangle(const Vector2& position, uint32 color, float width, float height)
{
    Lists{mPersistentLines, mPersistentTriangles}.Rectangle(position, color, width, height);
}

void Visualization::AddCircle(const Vector3& centre, uint32 color, const Vector3& axisA, const Vector3& axisB,
                              float radius)
{
    Lists{mLines, mTriangles}.Circle(centre, color, axisA, axisB, radius);
}

void Visualization::AddPersistentCircle(const Vector3& centre, uint32 color, const Vector3& axisA,
                                        const Vector3& axisB, float radius)
{
    Lists{mPersistentLines, mPersistentTriangles}.Circle(centre, color, axisA, axisB, radius);
}

void Visualization::AddCircle(const Vector3& centre, uint32 color, int axis, float radius)
{
    Lists{mLines, mTriangles}.AxisCircle(centre, color, axis, radius);
}

void Visualization::AddPersistentCircle(const Vector3& centre, uint32 color, int axis, float radius)
{
    Lists{mPersistentLines, mPersistentTriangles}.AxisCircle(centre, color, axis, radius);
}

// An axis outside 0 to 2 leaves the lists unchanged; otherwise each centre costs 25 lines, or 50
// vertices.
void Visualization::AddCircles(const std::vector<Vector3>& centres, uint32 color, int axis, float radius)
{
    for (const Vector3& centre : centres)
    {
        AddCircle(centre, color, axis, radius);
    }
}

void Visualization::AddPersistentCircles(const std::vector<Vector3>& centres, uint32 color, int axis,
                                         float radius)
{
    for (const Vector3& centre : centres)
    {
        AddPersistentCircle(centre, color, axis, radius);
    }
}

void Visualization::ClearVisuals(bool includePersistent)
{
    // Clearing a vector keeps its capacity, so refilling the lists next frame seldom has to
    // allocate.
    mLines.clear();
    mTriangles.clear();
    if (includePersistent)
    {
        ClearPersistentVisuals();
    }
}

void Visualization::ClearPersistentVisuals()
{
    mPersistentLines.clear();
    mPersistentTriangles.clear();
}

void Visualization::Render()
{
    if (!mIsEnabled)
    {
        return;
    }
    CheckShadersLoaded("gvnError: Expected shaders to be created before rendering visualizations.");
    // Pushed once around all four draws; the matching pop gives the previous shader back to the
    // caller.
    theShaderManager.PushShader(GetVisualizationShader());
    Draw(Moravel::Graphics::Lines, mLines);
    Draw(Moravel::Graphics::Triangles, mTriangles);
    Draw(Moravel::Graphics::Lines, mPersistentLines);
    Draw(Moravel::Graphics::Triangles, mPersistentTriangles);
    theShaderManager.PopShader();
}

// Draws x in red, y in green and z in blue from the origin of the current object space, with the
// negative halves in darker shades. It belongs to no Visualization, so no enabled flag holds it
// back and nothing is left to clear.
void RenderOrigin(bool includeNegativeAxes, float length)
{
    std::vector<Vertex3D> axes;
    // Only lines are added, so one vector can serve as both lists.
    Lists lists{axes, axes};
    const Vector3 origin;
    lists.Line(origin, Vector3(length, 0.0f, 0.0f), 0xFFFF0000);
    lists.Line(origin, Vector3(0.0f, length, 0.0f), 0xFF00FF00);
    lists.Line(origin, Vector3(0.0f, 0.0f, length), 0xFF0000FF);
    if (includeNegativeAxes)
    {
        lists.Line(origin, Vector3(-length, 0.0f, 0.0f), 0xFF880000);
        lists.Line(origin, Vector3(0.0f, -length, 0.0f), 0xFF008800);
        lists.Line(origin, Vector3(0.0f, 0.0f, -length), 0xFF000088);
    }
    CheckShadersLoaded("gvnError: Expected shaders to be created before rendering visualization origins.");
    theShaderManager.PushShader(GetVisualizationShader());
    Draw(Moravel::Graphics::Lines, axes);
    theShaderManager.PopShader();
}

ShaderHandle GetVisualizationShader()
{
    return gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::Visualization);
}

} // namespace Graphics
} // namespace Galvanor
