#pragma once

// A 2D collision shape without a position of its own: a circle or an axis-aligned box. Every test takes
// the centre(s) as arguments; entities keep their volumes with offsets and pass their positions in.

#include "moravel/core/mv_error_report.h"
#include "moravel/math/mv_vector.h"

namespace Moravel
{
namespace Math
{
namespace Unstable
{

// Overlap tests on centres and half extents. Touching circles do not intersect; touching boxes do.
bool CirclesIntersect(const Vector2& centreA, const Vector2& centreB, float radiusA, float radiusB);
bool BoxesIntersect(const Vector2& centreA, const Vector2& centreB, float halfWidthA, float halfHeightA,
                    float halfWidthB, float halfHeightB);
bool CircleIntersectsBox(const Vector2& boxCentre, const Vector2& circleCentre, float halfWidth,
                         float halfHeight, float radius);

// Two floats: a circle stores (radius, -1), a box (width, height). The second field decides the kind, so a
// box given a height of 0 or less is taken for a circle by every test.
class BoundingVolume
{
public:
    explicit BoundingVolume(float radius);
    BoundingVolume(float width, float height);
    ~BoundingVolume() {}

    bool IsCircle() const { return mSecond <= 0.0f; }
    bool IsBox() const { return mSecond > 0.0f; }

    // The stored value is returned even after a report of the wrong kind.
    float GetRadius() const
    {
        if (!IsCircle())
        {
            Core::Error::ReportError(__FILE__, __LINE__,
                                     "mvExternalError: This bounding volume is not a circle.");
        }
        return mFirst;
    }
    float GetWidth() const
    {
        if (!IsBox())
        {
            Core::Error::ReportError(__FILE__, __LINE__,
                                     "mvExternalError: This bounding volume is not a box.");
        }
        return mFirst;
    }
    float GetHeight() const
    {
        if (!IsBox())
        {
            Core::Error::ReportError(__FILE__, __LINE__,
                                     "mvExternalError: This bounding volume is not a box.");
        }
        return mSecond;
    }

    // Strict tests: points on the edge are outside. The rotation is in degrees; a circle ignores it.
    bool ContainsPoint(const Vector2& centre, const Vector2& point) const;
    bool ContainsPoint(const Vector2& centre, const Vector2& point, float rotation) const;

    bool Intersects(const Vector2& centre, const BoundingVolume& other, const Vector2& otherCentre) const;

    // Moves centre so that this volume no longer overlaps the other; returns true. Circles against boxes are
    // pulled to touch the box from outside; a circle against a circle and a box against a circle are not
    // supported and leave the centre where it is.
    bool ResolveCollision(Vector2& centre, const BoundingVolume& other, const Vector2& otherCentre) const;

private:
    float mFirst;
    float mSecond;
};

} // namespace Unstable
} // namespace Math
} // namespace Moravel
