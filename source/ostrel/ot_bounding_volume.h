#pragma once

// A 3D overlap volume: a sphere or an axis-aligned box. Stored in an entity, its center is an offset from
// the entity's position; in a test, it is a world position. A sphere and a box overlap when the sphere's
// centre is within its radius of the nearest point of the box.

#include "moravel/math/mv_vector.h"

namespace Ostrel
{
namespace Game
{

class BoundingVolume
{
public:
    // A sphere; height and depth are stored as -1.
    explicit BoundingVolume(float radius);
    BoundingVolume(float width, float height, float depth);

    bool IsSphere() const { return mHeight <= 0.0f || mDepth < 0.0f; }
    bool IsBox() const { return mHeight > 0.0f && mDepth > 0.0f; }

    // The size field, reported (and still returned) when this is a box.
    float GetRadius() const;
    // Radius of a sphere, width of a box.
    float GetSize() const { return mSize; }
    float GetHeight() const { return mHeight; }
    float GetDepth() const { return mDepth; }
    const Moravel::Math::Vector3& GetCenter() const { return mCenter; }
    void SetCenter(const Moravel::Math::Vector3& center) { mCenter = center; }

    // Strict: points on the surface are outside.
    bool ContainsPoint(const Moravel::Math::Vector3& point) const;
    // Touching spheres are apart, touching boxes overlap.
    bool Intersects(const BoundingVolume& other) const;

private:
    // The overlap tests take a volume with a positive height and a depth of at least 0 for a box.
    bool IsTestedAsBox() const { return mHeight > 0.0f && mDepth >= 0.0f; }
    Moravel::Math::Vector3 GetHalfExtents() const;

    float mSize;
    float mHeight;
    float mDepth;
    Moravel::Math::Vector3 mCenter;
};

} // namespace Game
} // namespace Ostrel
