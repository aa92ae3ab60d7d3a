#pragma once

// Untextured, vertex-coloured graphics: a general polygon, boxes, circles, their outlined
// variants, a window-covering box and a quad with a colour per corner. Each binds the
// blank white texture before drawing, so the vertex colours alone give the colour; none
// keeps GPU objects between draws.

#include "moravel/graphics/mv_graphic.h"
#include "moravel/graphics/mv_vertex.h"

#include <cstddef>
#include <vector>

namespace Moravel
{
namespace Graphics
{

class PolygonShape : public Graphic
{
public:
    PolygonShape();
    ~PolygonShape() override;

    void SetColor(const Color& color) override;
    PixelSpace GetPixelWidth() const override;
    PixelSpace GetPixelHeight() const override;
    void OnRender() override;
    virtual void ClearVertices();
    virtual void AddVertex(const Math::Vector2& position);

    void SetVertexPosition(size_t vertexIndex, const Math::Vector2& position);
    void RecomputeBounds();

    const std::vector<Vertex2D>& GetVertices() const { return mVertices; }
    const PrimitiveType& GetPrimitiveType() const { return mPrimitiveType; }
    void SetPrimitiveType(const PrimitiveType& type) { mPrimitiveType = type; }

protected:
    void ResetBounds();

    std::vector<Vertex2D> mVertices;
    PrimitiveType mPrimitiveType;
    float mMinimumX;
    float mMinimumY;
    float mMaximumX;
    float mMaximumY;
};

class BoxShape : public PolygonShape
{
public:
    BoxShape(const Color& color, const Math::Vector2& position, float width, float height);
    ~BoxShape() override;

    void SetSize(float width, float height);
};

// Covers the window as it is at construction; it does not follow later resizes.
class FullScreenQuad : public BoxShape
{
public:
    explicit FullScreenQuad(const Color& color);
    ~FullScreenQuad() override;
};

// Local box 0 to 2 x radius on both axes: the position is its top-left corner unless the
// origin is moved.
class CircleShape : public PolygonShape
{
public:
    CircleShape(const Color& color, const Math::Vector2& position, int segments, float radius);
    ~CircleShape() override;

    void SetCircle(int segments, float radius);
};

// The shape's own vertices are the fill; a second vertex list is drawn as a closed line.
class OutlinedPolygonShape : public PolygonShape
{
public:
    OutlinedPolygonShape();
    ~OutlinedPolygonShape() override;

    void SetColor(const Color& color) override;
    void OnRender() override;
    void ClearVertices() override;
    void AddVertex(const Math::Vector2& position) override;

    void AddFillVertex(const Math::Vector2& position);
    void AddOutlineVertex(const Math::Vector2& position);
    void AddFillAndOutlineVertex(const Math::Vector2& position);
    void SetOutlineColor(const Color& color);

    const PolygonShape& GetOutline() const { return mOutline; }

private:
    // Drawn inside the shape's own transform, which already holds the camera offset.
    PolygonShape mOutline;
};

class OutlinedBoxShape : public OutlinedPolygonShape
{
public:
    OutlinedBoxShape(const Color& fillColor, const Color& outlineColor, const Math::Vector2& position, float width,
                     float height);
    ~OutlinedBoxShape() override;
};

class OutlinedCircleShape : public OutlinedPolygonShape
{
public:
    OutlinedCircleShape(const Color& fillColor, const Color& outlineColor, const Math::Vector2& position,
                        int segments, float radius);
    ~OutlinedCircleShape() override;
};

// Four corners with a colour each; vertices 0 to 3 are top-left, top-right, bottom-left,
// bottom-right, drawn as a triangle strip.
class Quad : public Graphic
{
public:
    Quad(const Color& color, const Math::Vector2& position, float width, float height);
    ~Quad() override;

    // Colours the four corners; the colour GetColor returns stays as it was.
    void SetColor(const Color& color) override;
    PixelSpace GetPixelWidth() const override;
    PixelSpace GetPixelHeight() const override;
    void OnRender() override;
    virtual void SetCornerColors(const Color& topLeft, const Color& topRight, const Color& bottomLeft,
                                 const Color& bottomRight);

    void SetVertexPosition(unsigned vertexIndex, const Math::Vector2& position);
    Math::Vector2 GetVertexPosition(unsigned vertexIndex) const;
    const Vertex2D* GetVertices() const { return mVertices; }

private:
    Vertex2D mVertices[4];
};

} // namespace Graphics
} // namespace Moravel
