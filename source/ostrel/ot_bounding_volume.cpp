/*
 * Tests spheres and axis-aligned boxes for overlap and for points inside them. One class holds
 * both shapes, and the sign of height and depth decides which test applies. Intersects picks the
 * routine for the pair of shapes and expects both centers in the same space. Sizes that are not
 * positive are reported but stored unchanged.
 */
#include "ostrel/ot_bounding_volume.h"

#include "moravel/core/mv_error_report.h"

#include <algorithm>
#include <cmath>

namespace Ostrel
{
namespace Game
{

using Moravel::Core::Error::ReportError;
using Moravel::Math::Vector3;

namespace
{

float Square(float value)
{
    return value * value;
}

float DistanceSquared(const Vector3& a, const Vector3& b)
{
    return Square(b.x - a.x) + Square(b.y - a.y) + Square(b.z - a.z);
}

void ReportUnlessPositive(float value, const char* name)
{
    if (value <= 0.0f)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Expected parameter %s(%.3f) to be greater than 0.0",
                    name, static_cast<double>(value));
    }
}

// Boxes are apart as soon as one axis has a gap between them. With centers 0 and 2 and half
// extents of 1, the faces meet at 1, which is no gap, so touching overlaps.
bool BoxesOverlap(const Vector3& a, const Vector3& ha, const Vector3& b, const Vector3& hb)
{
    const bool apartX = b.x - hb.x > a.x + ha.x || a.x - ha.x > b.x + hb.x;
    const bool apartY = b.y - hb.y > a.y + ha.y || a.y - ha.y > b.y + hb.y;
    const bool apartZ = b.z - hb.z > a.z + ha.z || a.z - ha.z > b.z + hb.z;
    return !(apartX || apartY || apartZ);
}

// The sphere overlaps the box when its centre lies within its radius of the nearest point of the box:
// per axis only the part of the centre's offset beyond the half extent counts. Touching counts.
bool BoxOverlapsSphere(const Vector3& box, const Vector3& h, const Vector3& sphere, float r)
{
    // For a box at the origin with half extents of 1 and a sphere at (4, 5, 0), the parts outside
    // are 3, 4 and 0. Their squares add up to 25, so a radius of 5 just touches.
    const float outsideX = std::max(0.0f, std::fabs(sphere.x - box.x) - h.x);
    const float outsideY = std::max(0.0f, std::fabs(sphere.y - box.y) - h.y);
    const float outsideZ = std::max(0.0f, std::fabs(sphere.z - box.z) - h.z);
    return Square(outsideX) + Square(outsideY) + Square(outsideZ) <= Square(r);
}

} // namespace

// The negative height and depth mark the volume as a sphere for IsSphere and IsTestedAsBox.
BoundingVolume::BoundingVolume(float radius) : mSize(radius), mHeight(-1.0f), mDepth(-1.0f)
{
    ReportUnlessPositive(radius, "radius");
}

BoundingVolume::BoundingVolume(float width, float height, float depth)
    : mSize(width), mHeight(height), mDepth(depth)
{
    ReportUnlessPositive(width, "width");
    ReportUnlessPositive(height, "height");
    ReportUnlessPositive(depth, "depth");
}

float BoundingVolume::GetRadius() const
{
    if (IsBox())
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: This bounding volume is not a sphere.");
    }
    return mSize;
}

// Call only for a volume tested as a box; the -1 markers of a sphere would give negative halves.
Vector3 BoundingVolume::GetHalfExtents() const
{
    return Vector3(mSize * 0.5f, mHeight * 0.5f, mDepth * 0.5f);
}

bool BoundingVolume::ContainsPoint(const Vector3& point) const
{
    if (!IsTestedAsBox())
    {
        return Square(mSize) > DistanceSquared(mCenter, point);
    }
    const Vector3 h = GetHalfExtents();
    // A box with depth 0 contains no point, as z would have to lie strictly between two equal
    // bounds.
    return mCenter.x - h.x < point.x && point.x < mCenter.x + h.x && mCenter.y - h.y < point.y &&
           point.y < mCenter.y + h.y && mCenter.z - h.z < point.z && point.z < mCenter.z + h.z;
}

bool BoundingVolume::Intersects(const BoundingVolume& other) const
{
    // A flat box (no depth) as the first operand overlaps nothing.
    if (mHeight > 0.0f && mDepth == 0.0f)
    {
        return false;
    }
    const bool thisBox = IsTestedAsBox();
    const bool otherBox = other.IsTestedAsBox();
    if (!thisBox && !otherBox)
    {
        // Comparing squares saves the square root. Radii 1 and 2 with centers 3 apart give 9 > 9,
        // so touching spheres do not overlap.
        return Square(mSize + other.mSize) > DistanceSquared(mCenter, other.mCenter);
    }
    if (thisBox && otherBox)
    {
        return BoxesOverlap(mCenter, GetHalfExtents(), other.mCenter, other.GetHalfExtents());
    }
    if (thisBox)
    {
        return BoxOverlapsSphere(mCenter, GetHalfExtents(), other.mCenter, other.mSize);
    }
    // Swapped operands, because the helper takes the box first.
    return BoxOverlapsSphere(other.mCenter, other.GetHalfExtents(), mCenter, mSize);
}

} // namespace Game
} // namespace Ostrel
