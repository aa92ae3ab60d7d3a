#pragma once

// Visual meshes: the GPU side of the meshes the mesh manager holds. Each registered mesh handle has one
// vertex array with a vertex and an index buffer, shared by every holder through a registration count, so
// a mesh drawn by many nodes is uploaded once. VisualMeshHandle keeps a mesh alive and registered while a
// node, a particle sheet or a pass uses it. Every buffer is rebuilt from the mesh manager's data when the
// graphics context is created again. Also here: the unit quad of the full-screen passes and the box of the
// decal pass. Main thread only.

#include "gvn/core/gvn_mesh_manager.h"
#include "gvn/graphics/gvn_axis_aligned_box.h"
#include "moravel/core/mv_types.h"
#include "moravel/math/mv_vector.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Galvanor
{
namespace Graphics
{

using Core::MeshHandle;
using Moravel::Core::int32;
using Moravel::Core::uint32;
using Moravel::Core::uint8;

class VisualMesh
{
public:
    VisualMesh() = default;
    // Deletes the GL objects while a graphics context exists.
    ~VisualMesh();
    VisualMesh(const VisualMesh&) = delete;
    VisualMesh& operator=(const VisualMesh&) = delete;

    // Uploads the mesh: 36-byte vertex records, then (for meshes with bones) the 8-byte bone records.
    void BuildBuffers(const Core::MeshData& mesh);
    void DestroyBuffers();

    // Draw with the bound shader after committing its uniforms; the vertex array stays bound.
    void Render();
    void RenderInstanced(uint32 count);
    void RenderIfBuilt(uint32 count = 1);
    // Draws runs of the index list in one call: run i has counts[i] indices from byte offsets[i] on.
    void RenderIndexRuns(const int32* counts, const void* const* offsets, size_t runs);
    void Bind() const;
    void Unbind() const;

    bool IsBuilt() const { return mBuilt; }
    unsigned GetVertexArray() const { return mVertexArray; }
    unsigned GetVertexBuffer() const { return mVertexBuffer; }
    unsigned GetIndexBuffer() const { return mIndexBuffer; }
    size_t GetIndexCount() const { return mIndices.size(); }
    size_t GetUploadSize() const { return mUploadBuffer.size(); }
    uint8 GetMeshType() const { return mMeshType; }
    int32 GetRegistrationCount() const { return mRegistrationCount; }
    // The bounding sphere of the mesh's vertices in mesh coordinates, kept from its registration.
    const Moravel::Math::Vector3& GetBoundingCentre() const { return mBoundingCentre; }
    float GetBoundingRadius() const { return mBoundingRadius; }
    // The smallest vertex colour alpha, 0 to 1; interpolation never goes below it.
    float GetMinimumVertexAlpha() const { return mMinimumVertexAlpha; }
    // The bounds of the triangles in runs of kTrianglesPerPart, in drawing order, in mesh coordinates: much
    // tighter together than the whole mesh's bounds. Empty for a mesh without triangles; false when an index
    // names no vertex (the parts are then unknown).
    const std::vector<AxisAlignedBox>& GetPartBounds() const { return mPartBounds; }
    bool ArePartBoundsKnown() const { return mPartBoundsKnown; }
    static constexpr std::size_t kTrianglesPerPart = 2;

private:
    friend void RegisterVisualMesh(const MeshHandle& meshHandle);
    friend void UnregisterVisualMesh(const MeshHandle& meshHandle);
    friend void RebuildVisualMesh(const MeshHandle& meshHandle);
    // The bounding sphere, the smallest vertex alpha and the part bounds, from the mesh as it is now.
    void MeasureMesh(const Core::MeshData& mesh);
    void MeasureParts(const Core::MeshData& mesh);

    bool mBuilt = false;
    unsigned mVertexArray = 0;
    unsigned mVertexBuffer = 0;
    unsigned mIndexBuffer = 0;
    std::vector<Core::MeshVertex> mVertices;
    std::vector<uint32> mIndices;
    uint8 mMeshType = 0;
    std::vector<uint8> mUploadBuffer;
    std::vector<Core::VertexBoneData> mBones;
    int32 mRegistrationCount = 1;
    Moravel::Math::Vector3 mBoundingCentre;
    float mBoundingRadius = 0.0f;
    float mMinimumVertexAlpha = 0.0f;
    std::vector<AxisAlignedBox> mPartBounds;
    bool mPartBoundsKnown = false;
};

// A new registration builds the buffers at once when a graphics context exists (else when it is created).
void RegisterVisualMesh(const MeshHandle& meshHandle);
void UnregisterVisualMesh(const MeshHandle& meshHandle);
bool IsVisualMeshRegistered(const MeshHandle& meshHandle);
// After the mesh manager reloaded the mesh: a registered mesh builds its buffers again from the new data, in
// place, so every holder keeps its registration and its record; anything else is left alone. Without a
// graphics context the next context builds them.
void RebuildVisualMesh(const MeshHandle& meshHandle);
// Null, after a report, for the invalid handle and for handles that are not registered.
VisualMesh* GetVisualMesh(const MeshHandle& meshHandle);
// The registered mesh's bounding sphere in mesh coordinates; false, silently, for a mesh not registered.
bool GetVisualMeshBounds(const MeshHandle& meshHandle, Moravel::Math::Vector3& centre, float& radius);
// The smallest vertex colour alpha of a registered mesh, 0 to 1; 0 when the mesh is not registered.
float GetVisualMeshMinimumVertexAlpha(const MeshHandle& meshHandle);
// The part bounds of a registered mesh (see VisualMesh::GetPartBounds); null, silently, for a mesh not
// registered or whose parts are unknown.
const std::vector<AxisAlignedBox>* GetVisualMeshPartBounds(const MeshHandle& meshHandle);

// The attributes of the 36-byte vertex records in the bound array buffer, on the bound vertex array.
void DescribeMeshVertexRecords();

void CreateMeshGraphicsContext();
void DestroyMeshGraphicsContext();

// Draw a registered mesh with the bound shader; the invalid handle draws nothing, silently.
void RenderMesh(const MeshHandle& meshHandle);
void RenderMeshInstanced(const MeshHandle& meshHandle, uint32 count);
// Remembers the last mesh it bound and skips a repeat; the invalid handle unbinds.
void BindVisualMesh(const MeshHandle& meshHandle);
void UnbindVisualMesh();

// Holds one mesh-manager reference and one registration of a mesh while its handle is valid.
class VisualMeshHandle
{
public:
    VisualMeshHandle() = default;
    explicit VisualMeshHandle(const MeshHandle& meshHandle);
    VisualMeshHandle(const VisualMeshHandle& other);
    VisualMeshHandle& operator=(const VisualMeshHandle& other);
    ~VisualMeshHandle();

    // Releases the held mesh and holds the new one; the mesh already held changes nothing.
    void Assign(const MeshHandle& meshHandle);
    // Gives up the held handle without touching any count.
    MeshHandle Detach();
    void Swap(VisualMeshHandle& other);

    const MeshHandle& GetMeshHandle() const { return mMeshHandle; }
    operator const MeshHandle&() const { return mMeshHandle; }

private:
    MeshHandle mMeshHandle;
};

// The mesh of the file, registered; the caller owns the reference and the registration. The invalid
// handle when the file cannot be loaded (reported by the mesh manager).
MeshHandle LoadVisualMesh(const std::string& file);

// Made on first use and again after each DestroyMeshGraphicsContext. The quad spans -1..1 in x and y at
// z = 0; the box spans -0.5..0.5 in x and y and 0..0.5 in z.
const MeshHandle& GetUnitQuadMesh();
const MeshHandle& GetDecalBoxMesh();

} // namespace Graphics
} // namespace Galvanor
