#pragma once

// The dark tyre marks a sliding wheel leaves on the road. The owner starts a mark when a wheel begins to
// slide and extends it every step while it slides; each point after a mark's first joins the one before
// it with a quad. The quads live in a ring of GPU storage taken once per graphics context: a new or moved
// point's quad is copied into its place before the next draw, and the oldest quads go with the oldest
// points. Drawn with depth writes off and pulled towards the viewer so the road does not hide them. Main
// thread only.

#include "corsaline/graphics/skid_point_list.h"
#include "gvn/graphics/gvn_quad_ring.h"
#include "moravel/math/mv_vector.h"

namespace Corsaline
{
namespace Graphics
{

class SkidmarkGraphic
{
public:
    explicit SkidmarkGraphic(float width);
    virtual ~SkidmarkGraphic();
    SkidmarkGraphic(const SkidmarkGraphic&) = delete;
    SkidmarkGraphic& operator=(const SkidmarkGraphic&) = delete;

    // A mark from one width ahead along the direction back to the position.
    void StartSkidmark(const Moravel::Math::Vector3& position, const Moravel::Math::Vector3& direction,
                       const Moravel::Math::Vector3& normal);
    // Extends the newest mark (starts one while fewer than two points exist). While the newest point is
    // still close to the one before it and the direction barely turned, the newest point moves instead of
    // a new one being added; past the point cap the oldest points go.
    void AddSkidPoint(const Moravel::Math::Vector3& position, const Moravel::Math::Vector3& direction,
                      const Moravel::Math::Vector3& normal);
    // For points made from now on.
    void SetWidth(float width) { mWidth = width; }
    float GetWidth() const { return mWidth; }
    void ClearSkidmarks();

    // Copies the new and moved quads into the ring, then draws the marks; a hidden graphic does neither.
    void Render();

    void SetVisible(bool visible) { mVisible = visible; }
    bool IsVisible() const { return mVisible; }

    const SkidPointList& GetSkidPoints() const { return mSkidPoints; }
    // One quad for each point after a mark's first, oldest first.
    const Galvanor::Graphics::QuadRing& GetQuads() const { return mQuads; }

    // An extension leaves at most this many points.
    static constexpr size_t kMaximumPoints = 1000;
    // A mark started at the cap takes two more; a start beyond that drops the oldest points.
    static constexpr size_t kPointCapacity = kMaximumPoints + 2;

private:
    void AppendPoint(const Moravel::Math::Vector3& position, const Moravel::Math::Vector3& direction,
                     const Moravel::Math::Vector3& normal, bool startsMark);
    // The oldest point goes, and with it the quad that joined it to the next.
    void DropOldestPoint();
    bool OwnsQuad(size_t index) const { return index > 0 && !mSkidPoints[index].startsMark; }
    void UploadQuads();

    SkidPointList mSkidPoints;
    Galvanor::Graphics::QuadRing mQuads;
    float mWidth;
    bool mVisible;
};

} // namespace Graphics
} // namespace Corsaline
