/*
 * Draws flat coloured polygons, boxes, circles and four-cornered quads. PolygonShape collects
 * vertices in local coordinates, keeps running bounds for its pixel size and, on render, binds the
 * blank texture and hands its vertex array to the renderer. The box and circle constructors choose
 * the primitive type and colour first, then add vertices in the order that type needs. Outlined
 * shapes hold a second shape drawn after the fill, while Quad keeps a fixed array of four vertices
 * and works out its size on demand.
 */
#include "moravel/graphics/mv_basic_shapes.h"

#include "moravel/application/mv_screen_size.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "moravel/math/mv_casts.h"

#include <cmath>
#include <limits>

namespace Moravel
{
namespace Graphics
{
namespace
{

using Core::Error::ReportError;

const char* const kVertexOutOfRange = "mvExternalError: vertexIndex(%d) is out of range for the vertices.";

PixelSpace Extent(float minimum, float maximum)
{
    // Negated so that NaN and the inverted bounds of a shape without vertices also give 0.
    if (!(maximum > minimum))
    {
        return 0;
    }
    // Limited before the conversion: a span of 70000 gives 65535.
    return static_cast<PixelSpace>(std::min(maximum - minimum, 65535.0f));
}

// Only reports; OnRender draws whatever the count. Two vertices of type Triangles give two
// reports, one for being under 3 and one for not being a multiple of 3.
void CheckVertexCount(const PrimitiveType& type, size_t count)
{
    switch (type)
    {
    case Triangles:
        if (count < 3)
        {
            ReportError(__FILE__, __LINE__,
                        "mvExternalError: Expected at least 3 vertices to be added to a PolygonContainer with type "
                        "Triangles");
        }
        if (count % 3 != 0)
        {
            ReportError(__FILE__, __LINE__,
                        "mvExternalError: Expected vertices to contain a multiple of 3 for a PolygonContainer with "
                        "type Triangles");
        }
        break;
    case TriangleStrip:
        if (count < 3)
        {
            ReportError(__FILE__, __LINE__,
                        "mvExternalError: Expected at least 3 vertices to be added to a PolygonContainer with type "
                        "TriangleStrip");
        }
        break;
    case TriangleFan:
        if (count < 3)
        {
            ReportError(__FILE__, __LINE__,
                        "mvExternalError: Expected at least 3 vertices to be added to a PolygonContainer with type "
                        "TriangleFan");
        }
        break;
    case Lines:
        if (count < 2)
        {
            ReportError(__FILE__, __LINE__,
                        "mvExternalError: Expected at least 2 vertices to be added to a PolygonContainer with type "
                        "Lines");
        }
        break;
    case LineStrip:
        if (count < 2)
        {
            ReportError(__FILE__, __LINE__,
                        "mvExternalError: Expected at least 2 vertices to be added to a PolygonContainer with type "
                        "LineStrip");
        }
        break;
    case LineLoop:
        if (count < 3)
        {
            ReportError(__FILE__, __LINE__,
                        "mvExternalError: Expected at least 3 vertices to be added to a PolygonContainer with type "
                        "LineLoop");
        }
        break;
    }
}

// One rim point of a circle: the ratio and angle in single precision, sine and cosine in double.
Math::Vector2 RimPoint(int index, int segments, float radius)
{
    // The circle is shifted by its radius, so its box starts at (0, 0). With 4 segments and radius
    // 10, index 0 gives (20, 10) and index 1 about (10, 20). Callers must keep segments above
    // zero, as it is the divisor.
    const float angle = (static_cast<float>(index) / static_cast<float>(segments)) * 6.2831855f;
    return Math::Vector2{radius + radius * static_cast<float>(std::cos(static_cast<double>(angle))),
                         radius + radius * static_cast<float>(std::sin(static_cast<double>(angle)))};
}

} // namespace

PolygonShape::PolygonShape() : mPrimitiveType(Triangles) { ResetBounds(); }

PolygonShape::~PolygonShape() {}

// Inverted infinities let the first AddVertex set both ends of each axis, whatever its position;
// until then the size is 0.
void PolygonShape::ResetBounds()
{
    mMinimumX = std::numeric_limits<float>::infinity();
    mMinimumY = std::numeric_limits<float>::infinity();
    mMaximumX = -std::numeric_limits<float>::infinity();
    mMaximumY = -std::numeric_limits<float>::infinity();
}

// Overwrites the colour of each vertex present. The base call is needed for later ones, since
// AddVertex takes its colour from mColor.
void PolygonShape::SetColor(const Color& color)
{
    const Core::uint32 packed = color.GetColorABGR();
    for (Vertex2D& vertex : mVertices)
    {
        vertex.color = packed;
    }
    Graphic::SetColor(color);
}

// Measures the span of the vertices, not the distance from the origin: x from 10 to 30 gives 20.
PixelSpace PolygonShape::GetPixelWidth() const { return Extent(mMinimumX, mMaximumX); }

PixelSpace PolygonShape::GetPixelHeight() const { return Extent(mMinimumY, mMaximumY); }

void PolygonShape::ClearVertices()
{
    mVertices.clear();
    // Without this, the old extremes would still count towards the size of the next set of
    // vertices.
    ResetBounds();
}

void PolygonShape::AddVertex(const Math::Vector2& position)
{
    mVertices.push_back(Vertex2D{position.x, position.y, mColor.GetColorABGR(), 0.0f, 0.0f});
    mMinimumX = std::min(mMinimumX, position.x);
    mMinimumY = std::min(mMinimumY, position.y);
    mMaximumX = std::max(mMaximumX, position.x);
    mMaximumY = std::max(mMaximumY, position.y);
}

// Leaves the bounds alone, so call RecomputeBounds after the last move; otherwise the pixel size
// stays that of the old positions.
void PolygonShape::SetVertexPosition(size_t vertexIndex, const Math::Vector2& position)
{
    if (vertexIndex >= mVertices.size())
    {
        ReportError(__FILE__, __LINE__, kVertexOutOfRange, static_cast<int>(vertexIndex));
        return;
    }
    mVertices[vertexIndex].x = position.x;
    mVertices[vertexIndex].y = position.y;
}

void PolygonShape::RecomputeBounds()
{
    if (mVertices.empty())
    {
        ReportError(__FILE__, __LINE__, "There are not vertices in the shape, no bounds can be recomputed.");
        return;
    }
    // Starting from a real vertex rather than the old bounds lets the box shrink as well as grow.
    mMinimumX = mMaximumX = mVertices.front().x;
    mMinimumY = mMaximumY = mVertices.front().y;
    for (const Vertex2D& vertex : mVertices)
    {
        mMinimumX = std::min(mMinimumX, vertex.x);
        mMinimumY = std::min(mMinimumY, vertex.y);
        mMaximumX = std::max(mMaximumX, vertex.x);
        mMaximumY = std::max(mMaximumY, vertex.y);
    }
}

void PolygonShape::OnRender()
{
    // An empty shape is skipped before the count check, so it draws nothing and reports nothing.
    if (mVertices.empty())
    {
        return;
    }
    CheckVertexCount(mPrimitiveType, mVertices.size());
    // The vertices have no texture coordinates of their own, so the texture of an earlier draw
    // must not stay bound.
    theTextureManager.BindTexture(kBlankTexture);
    const unsigned count = Core::RangedCast<unsigned>(mVertices.size());
    mvImplementation::Renderer::RenderVertices(mPrimitiveType, mVertices.data(), count);
}

BoxShape::BoxShape(const Color& color, const Math::Vector2& position, float width, float height)
{
    SetPrimitiveType(TriangleStrip);
    SetColor(color);
    // Zigzag order for a strip: bottom left, top left, bottom right, top right. Triangles 0-1-2
    // and 1-2-3 then cover the whole box.
    AddVertex(Math::Vector2{0.0f, height});
    AddVertex(Math::Vector2{0.0f, 0.0f});
    AddVertex(Math::Vector2{width, height});
    AddVertex(Math::Vector2{width, 0.0f});
    SetPosition(position);
}

BoxShape::~BoxShape() {}

void BoxShape::SetSize(float width, float height)
{
    // Must match the corner order of the constructor. Vertices are moved, not added, so their
    // colours stay; the shape must still hold its four vertices, or each missing one is reported.
    const Math::Vector2 corners[4] = {{0.0f, height}, {0.0f, 0.0f}, {width, height}, {width, 0.0f}};
    for (size_t index = 0; index < 4; ++index)
    {
        SetVertexPosition(index, corners[index]);
    }
    RecomputeBounds();
}

// The screen size is read once, here; after a change of it the quad keeps its old size until
// SetSize is called.
FullScreenQuad::FullScreenQuad(const Color& color)
    : BoxShape(color, Math::Vector2{0.0f, 0.0f}, static_cast<float>(ScreenWidth()), static_cast<float>(ScreenHeight()))
{
}

FullScreenQuad::~FullScreenQuad() {}

CircleShape::CircleShape(const Color& color, const Math::Vector2& position, int segments, float radius)
{
    SetPrimitiveType(TriangleFan);
    // The colour has to come before SetCircle, which creates the vertices with the colour set at
    // that time.
    SetColor(color);
    SetCircle(segments, radius);
    SetPosition(position);
}

CircleShape::~CircleShape() {}

// Builds a fan of the centre and segments + 1 rim points, the last repeating the first to close
// the circle: 8 segments give 10 vertices. Changing the radius moves the centre too, as the box's
// corner stays at (0, 0).
void CircleShape::SetCircle(int segments, float radius)
{
    ClearVertices();
    AddVertex(Math::Vector2{radius, radius});
    // Without segments there is no rim to divide: the circle holds its centre only.
    for (int i = 0; segments > 0 && i <= segments; ++i)
    {
        AddVertex(RimPoint(i, segments, radius));
    }
}

OutlinedPolygonShape::OutlinedPolygonShape()
{
    // A loop joins its last vertex to its first, so an outline needs no repeated closing point.
    mOutline.SetPrimitiveType(LineLoop);
    mOutline.SetScrollFactor(Math::Vector2{0.0f, 0.0f});
}

OutlinedPolygonShape::~OutlinedPolygonShape() {}

// Colours the fill only; the outline has its own colour through SetOutlineColor.
void OutlinedPolygonShape::SetColor(const Color& color) { PolygonShape::SetColor(color); }

void OutlinedPolygonShape::SetOutlineColor(const Color& color) { mOutline.SetColor(color); }

void OutlinedPolygonShape::OnRender()
{
    // The fill goes first so that the outline is drawn over its edge.
    PolygonShape::OnRender();
    mOutline.Render();
}

// Empties both parts, so fill and outline must both be added again.
void OutlinedPolygonShape::ClearVertices()
{
    PolygonShape::ClearVertices();
    mOutline.ClearVertices();
}

// Adds to the fill alone, just as AddFillVertex does. The pixel size follows the fill too, since
// outline points go into the bounds of mOutline.
void OutlinedPolygonShape::AddVertex(const Math::Vector2& position) { PolygonShape::AddVertex(position); }

void OutlinedPolygonShape::AddFillVertex(const Math::Vector2& position) { PolygonShape::AddVertex(position); }

void OutlinedPolygonShape::AddOutlineVertex(const Math::Vector2& position) { mOutline.AddVertex(position); }

void OutlinedPolygonShape::AddFillAndOutlineVertex(const Math::Vector2& position)
{
    mOutline.AddVertex(position);
    PolygonShape::AddVertex(position);
}

OutlinedBoxShape::OutlinedBoxShape(const Color& fillColor, const Color& outlineColor, const Math::Vector2& position,
                                   float width, float height)
{
    SetPrimitiveType(TriangleStrip);
    SetColor(fillColor);
    SetOutlineColor(outlineColor);
    AddFillVertex(Math::Vector2{0.0f, height});
    AddFillVertex(Math::Vector2{0.0f, 0.0f});
    AddFillVertex(Math::Vector2{width, height});
    AddFillVertex(Math::Vector2{width, 0.0f});
    // The outline walks around the edge, bottom left, bottom right, top right, top left. The
    // zigzag order of the fill would draw lines across the box.
    AddOutlineVertex(Math::Vector2{0.0f, height});
    AddOutlineVertex(Math::Vector2{width, height});
    AddOutlineVertex(Math::Vector2{width, 0.0f});
    AddOutlineVertex(Math::Vector2{0.0f, 0.0f});
    SetPosition(position);
}

OutlinedBoxShape::~OutlinedBoxShape() {}

OutlinedCircleShape::OutlinedCircleShape(const Color& fillColor, const Color& outlineColor,
                                         const Math::Vector2& position, int segments, float radius)
{
    SetPrimitiveType(TriangleFan);
    SetColor(fillColor);
    SetOutlineColor(outlineColor);
    // The centre belongs to the fill only; in the outline it would draw lines from the rim to the
    // middle. With 4 segments the fill gets 6 vertices and the outline 5.
    AddFillVertex(Math::Vector2{radius, radius});
    for (int i = 0; segments > 0 && i <= segments; ++i)
    {
        const Math::Vector2 rim = RimPoint(i, segments, radius);
        AddOutlineVertex(rim);
        AddFillVertex(rim);
    }
    SetPosition(position);
}

OutlinedCircleShape::~OutlinedCircleShape() {}

Quad::Quad(const Color& color, const Math::Vector2& position, float width, float height)
{
    const Core::uint32 packed = color.GetColorABGR();
    // Strip order is top left, top right, bottom left, bottom right; the size getters and
    // SetCornerColors rely on these indices.
    mVertices[0] = Vertex2D{0.0f, 0.0f, packed, 0.0f, 0.0f};
    mVertices[1] = Vertex2D{width, 0.0f, packed, 1.0f, 0.0f};
    mVertices[2] = Vertex2D{0.0f, height, packed, 0.0f, 1.0f};
    mVertices[3] = Vertex2D{width, height, packed, 1.0f, 1.0f};
    SetPosition(position);
}

Quad::~Quad() {}

void Quad::SetColor(const Color& color)
{
    const Core::uint32 packed = color.GetColorABGR();
    for (Vertex2D& vertex : mVertices)
    {
        vertex.color = packed;
    }
}

// Colours are blended between the corners when drawn, giving a gradient. A later SetColor replaces
// all four.
void Quad::SetCornerColors(const Color& topLeft, const Color& topRight, const Color& bottomLeft,
                           const Color& bottomRight)
{
    mVertices[0].color = topLeft.GetColorABGR();
    mVertices[1].color = topRight.GetColorABGR();
    mVertices[2].color = bottomLeft.GetColorABGR();
    mVertices[3].color = bottomRight.GetColorABGR();
}

// Taken from the current corners, so no recompute is needed after a move: on a quad 100 wide,
// moving vertex 1 to x = 120 gives 120. Vertices 0 and 2 count as the left side; if they end up
// right of the others, the width is 0.
PixelSpace Quad::GetPixelWidth() const
{
    return Extent(std::min(mVertices[0].x, mVertices[2].x), std::max(mVertices[1].x, mVertices[3].x));
}

PixelSpace Quad::GetPixelHeight() const
{
    return Extent(std::min(mVertices[0].y, mVertices[1].y), std::max(mVertices[2].y, mVertices[3].y));
}

void Quad::SetVertexPosition(unsigned vertexIndex, const Math::Vector2& position)
{
    // The mask keeps any index inside the array by wrapping it: 5 addresses vertex 1, without a
    // report.
    mVertices[vertexIndex & 3].x = position.x;
    mVertices[vertexIndex & 3].y = position.y;
}

Math::Vector2 Quad::GetVertexPosition(unsigned vertexIndex) const
{
    return Math::Vector2{mVertices[vertexIndex & 3].x, mVertices[vertexIndex & 3].y};
}

void Quad::OnRender()
{
    theTextureManager.BindTexture(kBlankTexture);
    mvImplementation::Renderer::RenderVertices(TriangleStrip, mVertices, 4);
}

} // namespace Graphics
} // namespace Moravel
