#pragma once

// The dark tyre marks a sliding wheel leaves on the road. The owner starts a mark when a wheel begins to
// slide and extends it every step while it slides; the points of each mark are joined into a strip of
// quads, rebuilt into one mesh only when the points changed, and drawn with depth writes off and pulled
// towards the viewer so the road does not hide it. Main thread only.

#include "gvn/graphics/gvn_mesh.h"
#include "moravel/math/mv_vector.h"

#include <deque>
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
    // a new one being added; past the point cap the oldest point goes.
    void AddSkidPoint(const Moravel::Math::Vector3& position, const Moravel::Math::Vector3& direction,
                      const Moravel::Math::Vector3& normal);
    // For points made from now on.
    void SetWidth(float width) { mWidth = width; }
    float GetWidth() const { return mWidth; }
    void ClearSkidmarks();

    // Rebuilds the mesh when the points changed, then draws it; a hidden graphic does neither.
    void Render();

    void SetVisible(bool visible) { mVisible = visible; }
    bool IsVisible() const { return mVisible; }

    const std::deque<SkidPoint>& GetSkidPoints() const { return mSkidPoints; }
    // Invalid while there is no mesh (fewer than two points at the last rebuild).
    const Galvanor::Core::MeshHandle& GetMesh() const { return mMesh.GetMeshHandle(); }

    static constexpr size_t kMaximumPoints = 1000;

private:
    void RebuildMesh();
    void AppendPoint(const Moravel::Math::Vector3& position, const Moravel::Math::Vector3& direction,
                     const Moravel::Math::Vector3& normal, bool startsMark);

    Galvanor::Graphics::VisualMeshHandle mMesh;
    std::vector<Galvanor::Core::MeshVertex> mVertices;
    std::vector<Galvanor::Core::uint32> mIndices;
    std::deque<SkidPoint> mSkidPoints;
    float mWidth;
    bool mDirty;
    bool mVisible;
};

} // namespace Graphics
} // namespace Corsaline
