#include "moravel/core/mv_bounding_volume.h"

#include "moravel/math/mv_angles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Moravel
{
namespace Math
{
namespace Unstable
{
namespace
{

float Square(float value)
{
    return value * value;
}

// Below this distance a circle's centre counts as inside the box and has no direction to move in.
const float kMinimumResolveDistance = 1e-5f;

bool ResolveBoxAgainstBox(Vector2& centre, float halfWidth, float halfHeight, const Vector2& otherCentre,
                          float otherHalfWidth, float otherHalfHeight)
{
    const float left = (otherCentre.x - otherHalfWidth) - (centre.x + halfWidth);
    const float right = (otherCentre.x + otherHalfWidth) - (centre.x - halfWidth);
    const float top = (otherCentre.y - otherHalfHeight) - (centre.y + halfHeight);
    const float bottom = (otherCentre.y + otherHalfHeight) - (centre.y - halfHeight);
    if (left > 0.0f || right < 0.0f || top > 0.0f || bottom < 0.0f)
    {
        Core::Error::ReportError(__FILE__, __LINE__,
                                 "mvExternalError: The bounding volumes do not intersect.");
    }

    // The smaller way out on each axis, then the axis that needs the shorter move (y on a tie).
    const float moveX = (right > std::fabs(left)) ? left : right;
    const float moveY = (bottom > std::fabs(top)) ? top : bottom;
    const Vector2 translation =
        (std::fabs(moveY) > std::fabs(moveX)) ? Vector2(moveX, 0.0f) : Vector2(0.0f, moveY);

    std::printf("mtd: %.2f, %.2f\n", static_cast<double>(translation.x), static_cast<double>(translation.y));
    centre += translation;
    return true;
}

bool ResolveCircleAgainstBox(Vector2& centre, float radius, const Vector2& boxCentre, float halfWidth,
                             float halfHeight)
{
    const Vector2 closest(std::max(std::min(centre.x, boxCentre.x + halfWidth), boxCentre.x - halfWidth),
                          std::max(std::min(centre.y, boxCentre.y + halfHeight), boxCentre.y - halfHeight));
    const Vector2 away = centre - closest;
    const float distance = std::sqrt(Square(away.x) + Square(away.y));
    const Vector2 direction = (distance > kMinimumResolveDistance) ? away / distance : Vector2(0.0f, 0.0f);
    centre = closest + direction * radius;
    return true;
}

} // namespace

bool CirclesIntersect(const Vector2& centreA, const Vector2& centreB, float radiusA, float radiusB)
{
    return Square(radiusA + radiusB) > Square(centreB.x - centreA.x) + Square(centreB.y - centreA.y);
}

bool BoxesIntersect(const Vector2& centreA, const Vector2& centreB, float halfWidthA, float halfHeightA,
                    float halfWidthB, float halfHeightB)
{
    if (centreB.x - halfWidthB > centreA.x + halfWidthA || centreA.x - halfWidthA > centreB.x + halfWidthB)
    {
        return false;
    }
    return !(centreB.y - halfHeightB > centreA.y + halfHeightA ||
             centreA.y - halfHeightA > centreB.y + halfHeightB);
}

bool CircleIntersectsBox(const Vector2& boxCentre, const Vector2& circleCentre, float halfWidth,
                         float halfHeight, float radius)
{
    const float dx = std::fabs(circleCentre.x - boxCentre.x);
    const float dy = std::fabs(circleCentre.y - boxCentre.y);
    if (dx > halfWidth + radius || dy > halfHeight + radius)
    {
        return false;
    }
    if (dx <= halfWidth || dy <= halfHeight)
    {
        return true;
    }
    // Near a corner: the corner must lie within the circle.
    return Square(dx - halfWidth) + Square(dy - halfHeight) <= Square(radius);
}

BoundingVolume::BoundingVolume(float radius) : mFirst(radius), mSecond(-1.0f)
{
    if (radius <= 0.0f)
    {
        Core::Error::ReportError(__FILE__, __LINE__,
                                 "mvExternalError: Expected parameter radius(%.3f) to be greater than 0.0",
                                 static_cast<double>(radius));
    }
}

BoundingVolume::BoundingVolume(float width, float height) : mFirst(width), mSecond(height)
{
    if (width <= 0.0f)
    {
        Core::Error::ReportError(__FILE__, __LINE__,
                                 "mvExternalError: Expected parameter width(%.3f) to be greater than 0.0",
                                 static_cast<double>(width));
    }
    if (height <= 0.0f)
    {
        Core::Error::ReportError(__FILE__, __LINE__,
                                 "mvExternalError: Expected parameter height(%.3f) to be greater than 0.0",
                                 static_cast<double>(height));
    }
}

bool BoundingVolume::ContainsPoint(const Vector2& centre, const Vector2& point) const
{
    if (IsCircle())
    {
        return Square(centre.x - point.x) + Square(centre.y - point.y) < Square(mFirst);
    }
    const float halfWidth = mFirst * 0.5f;
    const float halfHeight = mSecond * 0.5f;
    return centre.x - halfWidth < point.x && point.x < centre.x + halfWidth &&
           centre.y - halfHeight < point.y && point.y < centre.y + halfHeight;
}

bool BoundingVolume::ContainsPoint(const Vector2& centre, const Vector2& point, float rotation) const
{
    if (IsCircle())
    {
        return ContainsPoint(centre, point);
    }
    // The point in the box's own axes.
    const float angle = DegreesToRadians(rotation);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    return std::fabs(dx * c + dy * s) < mFirst * 0.5f && std::fabs(dy * c - dx * s) < mSecond * 0.5f;
}

bool BoundingVolume::Intersects(const Vector2& centre, const BoundingVolume& other,
                                const Vector2& otherCentre) const
{
    if (IsCircle() && other.IsCircle())
    {
        return CirclesIntersect(centre, otherCentre, mFirst, other.mFirst);
    }
    if (IsBox() && other.IsBox())
    {
        return BoxesIntersect(centre, otherCentre, mFirst * 0.5f, mSecond * 0.5f, other.mFirst * 0.5f,
                              other.mSecond * 0.5f);
    }
    if (IsBox())
    {
        return CircleIntersectsBox(centre, otherCentre, mFirst * 0.5f, mSecond * 0.5f, other.mFirst);
    }
    return CircleIntersectsBox(otherCentre, centre, other.mFirst * 0.5f, other.mSecond * 0.5f, mFirst);
}

bool BoundingVolume::ResolveCollision(Vector2& centre, const BoundingVolume& other,
                                      const Vector2& otherCentre) const
{
    if (IsBox() && other.IsBox())
    {
        return ResolveBoxAgainstBox(centre, mFirst * 0.5f, mSecond * 0.5f, otherCentre, other.mFirst * 0.5f,
                                    other.mSecond * 0.5f);
    }
    if (IsCircle() && other.IsBox())
    {
        return ResolveCircleAgainstBox(centre, mFirst, otherCentre, other.mFirst * 0.5f,
                                       other.mSecond * 0.5f);
    }
    Core::Error::ReportError(__FILE__, __LINE__, "mvInternalError: This feature is not yet implemented.");
    return true;
}

} // namespace Unstable
} // namespace Math
} // namespace Moravel
