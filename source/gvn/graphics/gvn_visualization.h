#pragma once

// Coloured debug geometry in world space: lines and filled triangles drawn with the engine's visualisation
// program. Each object keeps per-frame lists, which its owner clears and refills, and persistent lists, kept
// until cleared on purpose. Arrows, polylines, ribbons, rectangles and circles are built from lines and
// triangles. There is no global instance: each user owns one. Main thread only.

#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/core/mv_types.h"
#include "moravel/graphics/mv_vertex.h"
#include "moravel/math/mv_vector.h"

#include <vector>

namespace Galvanor
{
namespace Graphics
{

using Moravel::Core::uint32;
using Moravel::Graphics::Vertex3D;
using Moravel::Math::Vector2;
using Moravel::Math::Vector3;

// Colours are packed 0xAARRGGBB throughout.
class Visualization
{
public:
    Visualization();
    virtual ~Visualization();

    void AddLine(const Vector3& from, const Vector3& to, uint32 color);
    void AddPersistentLine(const Vector3& from, const Vector3& to, uint32 color);
    // A polyline; closed adds the line from the last point back to the first.
    void AddLines(const std::vector<Vector3>& pointList, uint32 color, bool closed);
    void AddPersistentLines(const std::vector<Vector3>& pointList, uint32 color, bool closed);
    // The shaft and two barbs of headSize, spread along the side (direction x up).
    void AddArrow(const Vector3& from, const Vector3& to, uint32 color, const Vector3& up, float headSize);
    void AddPersistentArrow(const Vector3& from, const Vector3& to, uint32 color, const Vector3& up,
                            float headSize);
    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, uint32 color);
    void AddPersistentTriangle(const Vector3& a, const Vector3& b, const Vector3& c, uint32 color);
    // A flat ribbon of width along the points, two triangles a segment, lying across (segment x up). Fewer
    // than two points are reported and add nothing.
    void AddStrip(const std::vector<Vector3>& points, uint32 color, bool closed, const Vector3& up,
                  float width);
    void AddPersistentStrip(const std::vector<Vector3>& points, uint32 color, bool closed, float width);
    // In the plane z = 0, seen from both sides.
    void AddRectangle(const Vector2& position, uint32 color, float width, float height);
    void AddPersistentRectangle(const Vector2& position, uint32 color, float width, float height);
    // 25 points starting at centre + axisB * radius, joined into a closed polyline.
    void AddCircle(const Vector3& centre, uint32 color, const Vector3& axisA, const Vector3& axisB,
                   float radius);
    void AddPersistentCircle(const Vector3& centre, uint32 color, const Vector3& axisA, const Vector3& axisB,
                             float radius);
    // Around the X (0), Y (1) or Z (2) axis; any other number adds nothing.
    void AddCircle(const Vector3& centre, uint32 color, int axis, float radius);
    void AddPersistentCircle(const Vector3& centre, uint32 color, int axis, float radius);
    void AddCircles(const std::vector<Vector3>& centres, uint32 color, int axis, float radius);
    void AddPersistentCircles(const std::vector<Vector3>& centres, uint32 color, int axis, float radius);

    // Emptying keeps the lists' storage, so refilling them every frame does not allocate.
    void ClearVisuals(bool includePersistent);
    void ClearPersistentVisuals();

    // One draw for each non-empty list, with whatever object-to-world transform is current; the lists stay.
    virtual void Render();

    void SetEnabled(bool enabled) { mIsEnabled = enabled; }
    bool IsEnabled() const { return mIsEnabled; }
    const std::vector<Vertex3D>& GetLines() const { return mLines; }
    const std::vector<Vertex3D>& GetTriangles() const { return mTriangles; }
    const std::vector<Vertex3D>& GetPersistentLines() const { return mPersistentLines; }
    const std::vector<Vertex3D>& GetPersistentTriangles() const { return mPersistentTriangles; }

private:
    std::vector<Vertex3D> mLines;
    std::vector<Vertex3D> mTriangles;
    std::vector<Vertex3D> mPersistentLines;
    std::vector<Vertex3D> mPersistentTriangles;
    bool mIsEnabled;
};

// Draws the axes from the origin at once: +x red, +y green, +z blue, and with includeNegativeAxes the
// negative ones in darker shades.
void RenderOrigin(bool includeNegativeAxes, float length);

// The engine's visualisation program.
ShaderHandle GetVisualizationShader();

} // namespace Graphics
} // namespace Galvanor
