/*
 * Builds triangle meshes for simple shapes and extruded outlines, and computes the matrix that
 * places a part. A maker opens a Surface in one colour, feeds it corners together with an outward
 * direction, and takes the finished mesh out with Finish. Surface settles the winding from that
 * direction, so the makers only have to list quad corners in order around the quad, in either
 * sense. Round shapes have Y as their axis and are centred on the origin, while an extrusion keeps
 * its profile's X and Y and is centred along Z. The extrusion triangulates its profile first and
 * yields null when that fails.
 */
#include "mesh_primitives.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace MeshBuilder
{
namespace
{

using Galvanor::Core::MeshVertex;
using Moravel::Math::Cross;

const float kPi = 3.14159265358979323846f;

// Position, normal and texture coordinate travel together, so a point on a hard edge becomes
// several corners, one for each face that meets there with its own normal.
struct Corner
{
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
};

// A zero vector comes back unchanged, which avoids a division by zero; callers that need a
// direction must pass a vector with length.
Vector3 Unit(const Vector3& value)
{
    const float length = std::sqrt(Moravel::Math::DotProduct(value, value));
    return (length > 0.0f) ? value / length : value;
}

// Positive when right lies counter-clockwise of left, with Y up: (1, 0) and (0, 1) give 1, and
// swapped they give -1. The area, ear and containment tests below all rest on this sign.
float Cross2D(const Vector2& left, const Vector2& right)
{
    return left.x * right.y - left.y * right.x;
}

// Collects corners and triangles of one primitive in a single colour.
class Surface
{
public:
    // The vertex colour has red and blue exchanged against the ARGB argument, while alpha and
    // green stay in place: 0xFF112233 is stored as 0xFF332211.
    explicit Surface(uint32 colorARGB)
        : mColor((colorARGB & 0xFF00FF00u) | ((colorARGB >> 16) & 0xFFu) | ((colorARGB & 0xFFu) << 16)),
          mMesh(std::make_unique<MeshData>())
    {
        mMesh->meshType = kBuiltMeshType;
    }

    // Appends without looking for an equal vertex, so corners are shared only when a caller reuses
    // the returned index.
    uint32 Add(const Corner& corner)
    {
        const Vector3& p = corner.position;
        const Vector3& n = corner.normal;
        // The initialiser is positional: position, normal, colour, then texture coordinate, and
        // must follow the field order of MeshVertex.
        mMesh->vertices.push_back(MeshVertex{p.x, p.y, p.z, n.x, n.y, n.z, mColor, corner.uv.x, corner.uv.y});
        return static_cast<uint32>(mMesh->vertices.size() - 1);
    }

    // Wound so that the engine's flat normal, (p2 - p0) x (p1 - p0), points along outward; a triangle
    // without area is left out.
    void Triangle(uint32 first, uint32 second, uint32 third, const Vector3& outward)
    {
        // Only the positions decide the winding here; the stored vertex normals play no part. For
        // p0 (0, 0, 0), second (1, 0, 0) and third (1, 0, 1), the product of (1, 0, 1) and (1, 0,
        // 0) is (0, 1, 0), so with outward up the order is kept.
        const Vector3 p0 = Galvanor::Core::GetVertexPosition(mMesh->vertices[first]);
        const Vector3 flat = Cross(Galvanor::Core::GetVertexPosition(mMesh->vertices[third]) - p0,
                                   Galvanor::Core::GetVertexPosition(mMesh->vertices[second]) - p0);
        const float facing = Moravel::Math::DotProduct(flat, outward);
        // Also true for a triangle whose plane contains the outward direction. Its vertices stay
        // in the mesh without an index pointing to them.
        if (facing == 0.0f)
        {
            return;
        }
        if (facing < 0.0f)
        {
            // Exchanging two corners reverses the flat normal while the first corner stays where
            // it was.
            std::swap(second, third);
        }
        mMesh->indices.insert(mMesh->indices.end(), {first, second, third});
    }

    // Adds three fresh vertices, even if the triangle itself is then left out for lack of area.
    void Triangle(const Corner& a, const Corner& b, const Corner& c, const Vector3& outward)
    {
        const uint32 first = Add(a);
        const uint32 second = Add(b);
        Triangle(first, second, Add(c), outward);
    }

    // Corners in order around the quad.
    void Quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d, const Vector3& outward)
    {
        const uint32 first = Add(a);
        const uint32 second = Add(b);
        const uint32 third = Add(c);
        const uint32 fourth = Add(d);
        // Both halves share the diagonal from first to third and are wound separately. When two
        // neighbouring corners coincide, one half loses its area and is dropped while the other
        // still closes the surface.
        Triangle(first, second, third, outward);
        Triangle(first, third, fourth, outward);
    }

    // Hands the mesh to the caller and leaves the Surface without one, so nothing may be added
    // afterwards.
    std::unique_ptr<MeshData> Finish() { return std::move(mMesh); }

private:
    // Already in the exchanged channel order, ready to be copied into vertices.
    uint32 mColor;
    std::unique_ptr<MeshData> mMesh;
};

// A flat quad: centre, its normal and the two half edges that span it.
void FlatQuad(Surface& surface, const Vector3& centre, const Vector3& normal, const Vector3& halfU,
              const Vector3& halfV)
{
    surface.Quad({centre - halfU - halfV, normal, Vector2(0, 0)},
                 {centre + halfU - halfV, normal, Vector2(1, 0)},
                 {centre + halfU + halfV, normal, Vector2(1, 1)},
                 {centre - halfU + halfV, normal, Vector2(0, 1)}, normal);
}

// The angle of step k of n around a circle; the last step closes on exactly the first point.
float StepAngle(unsigned step, unsigned steps)
{
    // With 8 steps, step 8 becomes step 0 and gives angle 0 rather than a rounded full turn, so
    // the seam has no gap. The end angle of the last segment is therefore smaller than its start
    // angle.
    return 2.0f * kPi * static_cast<float>(step % steps) / static_cast<float>(steps);
}

// Angle 0 points along +X and a quarter turn along +Z. With radius 1 and y 0 the result doubles as
// a unit direction, which the makers use for normals.
Vector3 OnCircle(float radius, float angle, float y)
{
    return Vector3(radius * std::cos(angle), y, radius * std::sin(angle));
}

// A flat disc at height y facing up or down, as a fan around its centre.
void Disc(Surface& surface, float radius, float y, unsigned segments, const Vector3& normal)
{
    // The centre vertex is shared by the whole fan; the rim corners are added anew for each
    // segment. With radius 0 the triangles have no area, so only unused vertices remain.
    const uint32 centre = surface.Add({Vector3(0, y, 0), normal, Vector2(0.5f, 0.5f)});
    for (unsigned segment = 0; segment < segments; ++segment)
    {
        const float from = StepAngle(segment, segments);
        const float to = StepAngle(segment + 1, segments);
        const auto rim = [&](float angle)
        {
            return Corner{OnCircle(radius, angle, y), normal,
                          Vector2(0.5f + 0.5f * std::cos(angle), 0.5f + 0.5f * std::sin(angle))};
        };
        const uint32 first = surface.Add(rim(from));
        surface.Triangle(centre, first, surface.Add(rim(to)), normal);
    }
}

// Shoelace sum: positive for a counter-clockwise outline, negative for a clockwise one. The unit
// square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2. An empty list gives 0, as the loop
// does not run.
double TwiceSignedArea(const std::vector<Vector2>& polygon)
{
    double sum = 0.0;
    for (std::size_t index = 0; index < polygon.size(); ++index)
    {
        sum += Cross2D(polygon[index], polygon[(index + 1) % polygon.size()]);
    }
    return sum;
}

// Expects a, b, c counter-clockwise, so that the inside is to the left of every edge. A point
// exactly on an edge or corner counts as inside.
bool IsInsideOrOnTriangle(const Vector2& point, const Vector2& a, const Vector2& b, const Vector2& c)
{
    return Cross2D(b - a, point - a) >= 0.0f && Cross2D(c - b, point - b) >= 0.0f &&
           Cross2D(a - c, point - c) >= 0.0f;
}

} // namespace

// Every face has four vertices of its own, 24 in all, so that normals stay flat and each face
// carries the full 0 to 1 texture square.
std::unique_ptr<MeshData> MakeBox(const Vector3& size, uint32 color)
{
    Surface surface(color);
    const Vector3 half = size * 0.5f;
    const Vector3 x(half.x, 0, 0);
    const Vector3 y(0, half.y, 0);
    const Vector3 z(0, 0, half.z);
    FlatQuad(surface, x, Vector3(1, 0, 0), z, y);
    FlatQuad(surface, -x, Vector3(-1, 0, 0), z, y);
    FlatQuad(surface, y, Vector3(0, 1, 0), x, z);
    FlatQuad(surface, -y, Vector3(0, -1, 0), x, z);
    FlatQuad(surface, z, Vector3(0, 0, 1), x, y);
    FlatQuad(surface, -z, Vector3(0, 0, -1), x, y);
    return surface.Finish();
}

// The right angle lies at the bottom of the back edge, at -Z. Bottom, back and slope are quads,
// and the two ends are triangles.
std::unique_ptr<MeshData> MakeWedge(const Vector3& size, uint32 color)
{
    Surface surface(color);
    const Vector3 h = size * 0.5f;
    FlatQuad(surface, Vector3(0, -h.y, 0), Vector3(0, -1, 0), Vector3(h.x, 0, 0), Vector3(0, 0, h.z));
    FlatQuad(surface, Vector3(0, 0, -h.z), Vector3(0, 0, -1), Vector3(h.x, 0, 0), Vector3(0, h.y, 0));
    // The slope runs from the top of the back edge to the bottom of the front edge.
    FlatQuad(surface, Vector3(0, 0, 0), Unit(Vector3(0, h.z, h.y)), Vector3(h.x, 0, 0),
             Vector3(0, h.y, -h.z));
    for (const float side : {-1.0f, 1.0f})
    {
        const Vector3 normal(side, 0, 0);
        surface.Triangle({Vector3(side * h.x, -h.y, -h.z), normal, Vector2(0, 0)},
                         {Vector3(side * h.x, h.y, -h.z), normal, Vector2(0, 1)},
                         {Vector3(side * h.x, -h.y, h.z), normal, Vector2(1, 0)}, normal);
    }
    return surface.Finish();
}

// The wall normals point straight out at each corner, so neighbouring segments shade as one smooth
// curve, while the caps add their own vertices with vertical normals to keep the rims sharp.
std::unique_ptr<MeshData> MakeCylinder(float radius, float height, unsigned segments, uint32 color)
{
    Surface surface(color);
    const float top = 0.5f * height;
    for (unsigned segment = 0; segment < segments; ++segment)
    {
        const float from = StepAngle(segment, segments);
        const float to = StepAngle(segment + 1, segments);
        const float u0 = static_cast<float>(segment) / segments;
        const float u1 = static_cast<float>(segment + 1) / segments;
        const Vector3 n0 = OnCircle(1.0f, from, 0.0f);
        const Vector3 n1 = OnCircle(1.0f, to, 0.0f);
        // The outward direction is taken half a step past the start angle, not as the mean of both
        // angles, because the last end angle wraps to 0. With 8 segments the last one starts at
        // 315 degrees; half a step on is 337.5, whereas the mean would be 157.5, on the opposite
        // side.
        surface.Quad(
            {OnCircle(radius, from, -top), n0, Vector2(u0, 0)},
            {OnCircle(radius, to, -top), n1, Vector2(u1, 0)}, {OnCircle(radius, to, top), n1, Vector2(u1, 1)},
            {OnCircle(radius, from, top), n0, Vector2(u0, 1)}, OnCircle(1.0f, from + kPi / segments, 0.0f));
    }
    Disc(surface, radius, top, segments, Vector3(0, 1, 0));
    Disc(surface, radius, -top, segments, Vector3(0, -1, 0));
    return surface.Finish();
}

// A wider top makes the radius change negative, so the side normals lean down instead of up. With
// a top radius of 0 the upper half of each side quad and the top cap have no area and drop out.
std::unique_ptr<MeshData> MakeFrustum(float baseRadius, float topRadius, float height, unsigned segments,
                                      uint32 color)
{
    Surface surface(color);
    const float top = 0.5f * height;
    // The side leans in by the radius change over the height: its normal is (height cos a, change,
    // height sin a), normalised.
    const float change = baseRadius - topRadius;
    // For base radius 2, top radius 1 and height 1, the normal at angle 0 is along (1, 1, 0), at
    // right angles to the side's direction (-1, 1, 0).
    const auto sideNormal = [&](float angle) { return Unit(OnCircle(height, angle, change)); };
    for (unsigned segment = 0; segment < segments; ++segment)
    {
        const float from = StepAngle(segment, segments);
        const float to = StepAngle(segment + 1, segments);
        const float u0 = static_cast<float>(segment) / segments;
        const float u1 = static_cast<float>(segment + 1) / segments;
        surface.Quad({OnCircle(baseRadius, from, -top), sideNormal(from), Vector2(u0, 0)},
                     {OnCircle(baseRadius, to, -top), sideNormal(to), Vector2(u1, 0)},
                     {OnCircle(topRadius, to, top), sideNormal(to), Vector2(u1, 1)},
                     {OnCircle(topRadius, from, top), sideNormal(from), Vector2(u0, 1)},
                     sideNormal(from + kPi / segments));
    }
    Disc(surface, topRadius, top, segments, Vector3(0, 1, 0));
    Disc(surface, baseRadius, -top, segments, Vector3(0, -1, 0));
    return surface.Finish();
}

// Expects innerRadius to be smaller than radius. The ends are rings rather than discs, so the hole
// stays open through the whole height.
std::unique_ptr<MeshData> MakeTube(float radius, float innerRadius, float height, unsigned segments,
                                   uint32 color)
{
    Surface surface(color);
    const float top = 0.5f * height;
    for (unsigned segment = 0; segment < segments; ++segment)
    {
        const float from = StepAngle(segment, segments);
        const float to = StepAngle(segment + 1, segments);
        const float u0 = static_cast<float>(segment) / segments;
        const float u1 = static_cast<float>(segment + 1) / segments;
        const Vector3 out0 = OnCircle(1.0f, from, 0.0f);
        const Vector3 out1 = OnCircle(1.0f, to, 0.0f);
        const Vector3 middle = OnCircle(1.0f, from + kPi / segments, 0.0f);
        surface.Quad({OnCircle(radius, from, -top), out0, Vector2(u0, 0)},
                     {OnCircle(radius, to, -top), out1, Vector2(u1, 0)},
                     {OnCircle(radius, to, top), out1, Vector2(u1, 1)},
                     {OnCircle(radius, from, top), out0, Vector2(u0, 1)}, middle);
        // The inner wall faces the axis, so both its vertex normals and its outward direction are
        // negated.
        surface.Quad({OnCircle(innerRadius, from, -top), -out0, Vector2(u0, 0)},
                     {OnCircle(innerRadius, to, -top), -out1, Vector2(u1, 0)},
                     {OnCircle(innerRadius, to, top), -out1, Vector2(u1, 1)},
                     {OnCircle(innerRadius, from, top), -out0, Vector2(u0, 1)}, -middle);
        for (const float side : {-1.0f, 1.0f})
        {
            const Vector3 normal(0, side, 0);
            surface.Quad({OnCircle(innerRadius, from, side * top), normal, Vector2(u0, 0)},
                         {OnCircle(radius, from, side * top), normal, Vector2(u0, 1)},
                         {OnCircle(radius, to, side * top), normal, Vector2(u1, 1)},
                         {OnCircle(innerRadius, to, side * top), normal, Vector2(u1, 0)}, normal);
        }
    }
    return surface.Finish();
}

// Both cell counts must be at least 1, because the positions are divided by them.
std::unique_ptr<MeshData> MakePlane(float sizeX, float sizeZ, unsigned cellsX, unsigned cellsZ, uint32 color)
{
    Surface surface(color);
    const Vector3 up(0, 1, 0);
    // Shared corners: a grid of (cellsX + 1) x (cellsZ + 1), row by row along Z.
    for (unsigned row = 0; row <= cellsZ; ++row)
    {
        for (unsigned column = 0; column <= cellsX; ++column)
        {
            const float u = static_cast<float>(column);
            const float v = static_cast<float>(row);
            // Texture coordinates count cells instead of running from 0 to 1, so each cell spans
            // one whole texture unit. With sizeX 10 and 4 cells, the columns lie at -5, -2.5, 0,
            // 2.5 and 5.
            surface.Add({Vector3(sizeX * (u / cellsX - 0.5f), 0, sizeZ * (v / cellsZ - 0.5f)), up, Vector2(u, v)});
        }
    }
    const uint32 stride = cellsX + 1;
    for (uint32 row = 0; row < cellsZ; ++row)
    {
        for (uint32 column = 0; column < cellsX; ++column)
        {
            // The index relies on the row by row order in which the corners were added to an empty
            // surface. With 4 cells across, stride is 5, so the cell at row 1, column 2 has the
            // corners 7, 8, 13 and 12.
            const uint32 corner = row * stride + column;
            surface.Triangle(corner, corner + 1, corner + stride + 1, up);
            surface.Triangle(corner, corner + stride + 1, corner + stride, up);
        }
    }
    return surface.Finish();
}

std::unique_ptr<MeshData> MakeCone(float radius, float height, unsigned segments, uint32 color)
{
    Surface surface(color);
    const float top = 0.5f * height;
    // The side's normal leans up by the slope: along (height cos a, radius, height sin a).
    const auto sideNormal = [&](float angle) { return Unit(OnCircle(height, angle, radius)); };
    for (unsigned segment = 0; segment < segments; ++segment)
    {
        const float from = StepAngle(segment, segments);
        const float to = StepAngle(segment + 1, segments);
        const float middle = from + kPi / segments;
        const float u0 = static_cast<float>(segment) / segments;
        const float u1 = static_cast<float>(segment + 1) / segments;
        // The tip is added once per segment with the normal of the segment's middle, since one
        // shared tip could not hold a normal that suits every side. Its u lies midway between the
        // two base corners.
        surface.Triangle({Vector3(0, top, 0), sideNormal(middle), Vector2(0.5f * (u0 + u1), 1)},
                         {OnCircle(radius, from, -top), sideNormal(from), Vector2(u0, 0)},
                         {OnCircle(radius, to, -top), sideNormal(to), Vector2(u1, 0)}, sideNormal(middle));
    }
    Disc(surface, radius, -top, segments, Vector3(0, -1, 0));
    return surface.Finish();
}

// Rings run from the top pole to the bottom one, and at least 2 are needed for a solid. No
// vertices are shared between quads, but matching corners get equal normals, so the shading is
// smooth.
std::unique_ptr<MeshData> MakeSphere(float radius, unsigned rings, unsigned segments, uint32 color)
{
    Surface surface(color);
    const auto corner = [&](unsigned ring, unsigned segment)
    {
        // The poles are exact, so the triangles that meet there close without slivers.
        const bool pole = (0 == ring || rings == ring);
        const float polar = kPi * static_cast<float>(ring) / static_cast<float>(rings);
        // The sine of the rounded pi is not exactly 0, so computing the bottom pole would spread
        // its corners around a tiny circle.
        const float across = pole ? 0.0f : std::sin(polar);
        const float up = pole ? ((0 == ring) ? 1.0f : -1.0f) : std::cos(polar);
        // The angle wraps at the last segment but u below still reaches 1, so the seam has two
        // sets of corners at the same place and the texture does not run backwards there.
        const float around = StepAngle(segment, segments);
        const Vector3 normal(across * std::cos(around), up, across * std::sin(around));
        return Corner{
            normal * radius, normal,
            Vector2(static_cast<float>(segment) / segments, 1.0f - static_cast<float>(ring) / rings)};
    };
    for (unsigned ring = 0; ring < rings; ++ring)
    {
        for (unsigned segment = 0; segment < segments; ++segment)
        {
            const Corner a = corner(ring, segment);
            const Corner b = corner(ring, segment + 1);
            const Corner c = corner(ring + 1, segment + 1);
            const Corner d = corner(ring + 1, segment);
            // At the poles two corners meet and one of the two triangles has no area.
            surface.Quad(a, b, c, d, Unit(a.normal + b.normal + c.normal + d.normal));
        }
    }
    return surface.Finish();
}

// Returns null when the profile cannot be triangulated, so the caller must check. The profile may
// run in either direction.
std::unique_ptr<MeshData> MakeExtrusion(const std::vector<Vector2>& profile, float depth, uint32 color)
{
    const std::vector<unsigned> caps = TriangulatePolygon(profile);
    if (caps.empty())
    {
        return nullptr;
    }
    Surface surface(color);
    const float front = 0.5f * depth;
    // Walking the sides counter-clockwise, the outside is to the right of each side.
    const float turn = (TwiceSignedArea(profile) > 0.0) ? 1.0f : -1.0f;
    for (std::size_t index = 0; index < profile.size(); ++index)
    {
        const Vector2& from = profile[index];
        const Vector2& to = profile[(index + 1) % profile.size()];
        // For a counter-clockwise profile, the side from (0, 0) to (1, 0) gets the normal (0, -1,
        // 0), away from the inside above it. For a clockwise profile turn flips the sign.
        const Vector3 normal = Unit(Vector3(turn * (to.y - from.y), -turn * (to.x - from.x), 0));
        surface.Quad({Vector3(from.x, from.y, -front), normal, Vector2(0, 0)},
                     {Vector3(to.x, to.y, -front), normal, Vector2(1, 0)},
                     {Vector3(to.x, to.y, front), normal, Vector2(1, 1)},
                     {Vector3(from.x, from.y, front), normal, Vector2(0, 1)}, normal);
    }

    Vector2 low = profile.front();
    Vector2 high = profile.front();
    for (const Vector2& point : profile)
    {
        low = Vector2(std::min(low.x, point.x), std::min(low.y, point.y));
        high = Vector2(std::max(high.x, point.x), std::max(high.y, point.y));
    }
    // The lower limit keeps the divisions below from blowing up on an extremely thin profile.
    const Vector2 span(std::max(high.x - low.x, 1e-6f), std::max(high.y - low.y, 1e-6f));
    for (const float side : {-1.0f, 1.0f})
    {
        const Vector3 normal(0, 0, side);
        const auto capCorner = [&](unsigned index)
        {
            const Vector2& point = profile[index];
            // The caps stretch the texture over the profile's bounding box: with x from -2 to 2, a
            // point at x = 1 gets u = 0.75. Both caps use the same coordinates.
            return Corner{Vector3(point.x, point.y, side * front), normal,
                          Vector2((point.x - low.x) / span.x, (point.y - low.y) / span.y)};
        };
        for (std::size_t first = 0; first < caps.size(); first += 3)
        {
            // The same corner order serves both caps, since Triangle reverses it for the one whose
            // normal points the other way.
            surface.Triangle(capCorner(caps[first]), capCorner(caps[first + 1]), capCorner(caps[first + 2]),
                             normal);
        }
    }
    return surface.Finish();
}

// Combines scale, rotations about X, Y and Z, and translation, in that order. Matrix products
// depend on their order, so rearranging the steps would place parts differently.
Matrix4 MakePartTransform(const Vector3& position, const Vector3& rotationDegrees, const Vector3& scale)
{
    const float toRadians = kPi / 180.0f;
    const Matrix4 steps[] = {
        Moravel::Math::CreateScaleMatrix(scale.x, scale.y, scale.z),
        Moravel::Math::CreateRotationMatrix(Vector3(1, 0, 0), rotationDegrees.x * toRadians),
        Moravel::Math::CreateRotationMatrix(Vector3(0, 1, 0), rotationDegrees.y * toRadians),
        Moravel::Math::CreateRotationMatrix(Vector3(0, 0, 1), rotationDegrees.z * toRadians),
        Moravel::Math::CreateTranslationMatrix(position.x, position.y, position.z),
    };
    Matrix4 transform;
    for (const Matrix4& step : steps)
    {
        // The copy keeps the input of the multiplication apart from its output, which would
        // otherwise be overwritten while still being read.
        const Matrix4 before = transform;
        Moravel::Math::MultiplyMatrices(&transform, &before, &step);
    }
    return transform;
}

// Returns indices into polygon, three per triangle and 3 * (n - 2) in total, with the triangles
// counter-clockwise even for a clockwise outline. An empty result means failure.
std::vector<unsigned> TriangulatePolygon(const std::vector<Vector2>& polygon)
{
    const double area = TwiceSignedArea(polygon);
    // Written as a negated comparison so that an area that is not a number is rejected as well.
    if (polygon.size() < 3 || !(std::abs(area) > 0.0))
    {
        return {};
    }
    // Clip ears off a counter-clockwise copy of the corner list until one triangle is left.
    std::vector<unsigned> remaining(polygon.size());
    std::iota(remaining.begin(), remaining.end(), 0u);
    if (area < 0.0)
    {
        // The corner tests below take a left turn as convex, so a clockwise outline has to be
        // walked backwards. Only the index list is reversed; polygon keeps its order.
        std::reverse(remaining.begin(), remaining.end());
    }
    std::vector<unsigned> triangles;
    while (remaining.size() > 3)
    {
        const std::size_t count = remaining.size();
        bool clipped = false;
        for (std::size_t at = 0; at < count && !clipped; ++at)
        {
            const unsigned previous = remaining[(at + count - 1) % count];
            const unsigned current = remaining[at];
            const unsigned next = remaining[(at + 1) % count];
            const Vector2& a = polygon[previous];
            const Vector2& b = polygon[current];
            const Vector2& c = polygon[next];
            // A right turn or a straight line is no ear, as cutting it would add area outside the
            // outline or a triangle without area.
            if (Cross2D(b - a, c - b) <= 0.0f)
            {
                continue;
            }
            // For the L shape (0,0), (2,0), (2,1), (1,1), (1,2), (0,2), the ear at corner 0 is
            // blocked because (1,1) lies on its long edge. Corner 1 is free, so 0, 1, 2 is clipped
            // first.
            const bool blocked = std::any_of(remaining.begin(), remaining.end(),
                                             [&](unsigned other)
                                             {
                                                 return other != previous && other != current &&
                                                        other != next &&
                                                        IsInsideOrOnTriangle(polygon[other], a, b, c);
                                             });
            if (!blocked)
            {
                triangles.insert(triangles.end(), {previous, current, next});
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(at));
                // Ends the scan at once, as count no longer matches the shortened list; the outer
                // loop starts afresh from the first corner.
                clipped = true;
            }
        }
        if (!clipped)
        {
            // A pass without an ear would repeat forever. This happens with a repeated corner, for
            // instance, whose twin lies on the candidate ears beside it and blocks them.
            return {};
        }
    }
    triangles.insert(triangles.end(), remaining.begin(), remaining.end());
    return triangles;
}

} // namespace MeshBuilder
