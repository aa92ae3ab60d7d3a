#pragma once

// The skid points of one skid-mark graphic, oldest first, in storage taken once: a ring of a fixed
// capacity, so that a car sliding for a whole race allocates nothing after its marks were made.

#include "moravel/math/mv_vector.h"

#include <cstddef>
#include <vector>

namespace Corsaline
{
namespace Graphics
{

struct SkidPoint
{
    Moravel::Math::Vector3 position;
    Moravel::Math::Vector3 direction;
    Moravel::Math::Vector3 normal;
    // normalise(direction x normal); zero when the two are (nearly) parallel.
    Moravel::Math::Vector3 side;
    float width;
    bool startsMark;
};

class SkidPointList
{
public:
    explicit SkidPointList(size_t capacity) : mPoints(capacity > 0 ? capacity : 1) {}

    size_t GetCount() const { return mCount; }
    size_t GetCapacity() const { return mPoints.size(); }
    bool IsEmpty() const { return 0 == mCount; }
    bool IsFull() const { return mPoints.size() == mCount; }

    // Index 0 is the oldest point.
    const SkidPoint& operator[](size_t index) const { return mPoints[(mFirst + index) % mPoints.size()]; }
    SkidPoint& operator[](size_t index) { return mPoints[(mFirst + index) % mPoints.size()]; }
    const SkidPoint& Front() const { return (*this)[0]; }
    const SkidPoint& Back() const { return (*this)[mCount - 1]; }
    SkidPoint& Back() { return (*this)[mCount - 1]; }

    // A full list gives the new point the oldest one's place.
    void PushBack(const SkidPoint& point)
    {
        if (IsFull())
        {
            PopFront();
        }
        ++mCount;
        Back() = point;
    }
    void PopFront()
    {
        if (mCount > 0)
        {
            mFirst = (mFirst + 1) % mPoints.size();
            --mCount;
        }
    }
    void Clear() { mCount = 0; }

private:
    std::vector<SkidPoint> mPoints;
    size_t mFirst = 0;
    size_t mCount = 0;
};

} // namespace Graphics
} // namespace Corsaline
