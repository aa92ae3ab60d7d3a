#pragma once

// The engine's mesh in main memory: one indexed triangle list of 36-byte vertices, optional per-vertex
// bone records and a bit set saying which vertex attributes carry real data. Mesh files load into it,
// the mesh manager shares it by handle, visual meshes upload it and the physics layer copies its
// positions and indices. Nothing here touches the GPU. A MeshData belongs to whoever created it.

#include "moravel/core/mv_noncopyable.h"
#include "moravel/core/mv_types.h"
#include "moravel/graphics/mv_vertex.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Galvanor
{
namespace Core
{

using Moravel::Core::uint32;
using Moravel::Core::uint8;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector2;
using Moravel::Math::Vector3;

// 36 bytes, uploaded unchanged: position, normal, colour bytes red, green, blue, alpha (0xAABBGGRR read
// as one little-endian word), texture coordinates.
using MeshVertex = Moravel::Graphics::Vertex3D;

// Four influences per vertex: byte k of each word (from the least significant) belongs to influence k.
// An index of 255 marks an unused influence; a weight byte is the weight times 255.
struct VertexBoneData
{
    uint32 boneIndices;
    uint32 boneWeights;
};
static_assert(sizeof(VertexBoneData) == 8, "VertexBoneData is the bone buffer layout");

// Bits of the mesh type: which attributes of the vertices carry real data.
enum MeshTypeFlag : uint8
{
    MeshPositions = 1,
    MeshNormals = 2,
    MeshTextureUVs = 4,
    MeshColors = 8,
    MeshBones = 16,
};

inline Vector3 GetVertexPosition(const MeshVertex& vertex)
{
    return Vector3(vertex.x, vertex.y, vertex.z);
}
inline Vector3 GetVertexNormal(const MeshVertex& vertex)
{
    return Vector3(vertex.nx, vertex.ny, vertex.nz);
}
inline void SetVertexPosition(MeshVertex& vertex, const Vector3& position)
{
    vertex.x = position.x;
    vertex.y = position.y;
    vertex.z = position.z;
}
inline void SetVertexNormal(MeshVertex& vertex, const Vector3& normal)
{
    vertex.nx = normal.x;
    vertex.ny = normal.y;
    vertex.nz = normal.z;
}

// Every MeshData enters a global list of live meshes when it is made and leaves it when destroyed, so
// copies are made only through CreateCopy.
class MeshData : public Moravel::Core::Noncopyable
{
public:
    MeshData();
    ~MeshData();

    // Reports fewer than 3 vertices or an index count that is not a multiple of 3 and goes on; gives null
    // after reporting an index that does not name a vertex. Given bones set the bone bit; a mesh type
    // without the normal bit gets flat normals and the bit.
    static std::unique_ptr<MeshData> CreateFromVertexData(const std::vector<MeshVertex>& vertices,
                                                          const std::vector<uint32>& indices, uint8 meshType,
                                                          const std::vector<VertexBoneData>* bones);
    // Attributes from separate arrays; colours arrive packed 0xAARRGGBB. Null when an attribute array's
    // count differs from the position count (no report), and after reporting missing positions or an
    // index that does not name a vertex.
    static std::unique_ptr<MeshData> CreateFromArrays(const std::vector<Vector3>* positions,
                                                      const std::vector<Vector3>* normals,
                                                      const std::vector<Vector2>* textureUVs,
                                                      const std::vector<uint32>* colors,
                                                      const std::vector<uint32>* faceIndices);
    // Type, vertices, indices and bones; the copy has no name and no name list.
    std::unique_ptr<MeshData> CreateCopy() const;

    std::size_t GetVertexCount() const { return vertices.size(); }
    std::size_t GetTriangleCount() const { return indices.size() / 3; }

    // Component-wise extremes of the positions; both outputs stay untouched for a mesh without vertices.
    void ComputeBounds(Vector3& minimum, Vector3& maximum) const;
    // Centre of the bounds (origin included for an empty mesh) and half their diagonal.
    float ComputeBoundingSphere(Vector3& center) const;
    // Largest distance of a position from the object origin; -1 without vertices.
    float ComputeRadius() const;

    // Append to each given vector (null ones are skipped), reserving once for the final size.
    void CopyRawData(std::vector<MeshVertex>* vertexRecords, std::vector<uint32>* indexList,
                     std::vector<VertexBoneData>* boneRecords) const;
    void CopyVertexData(std::vector<Vector3>* positions, std::vector<Vector3>* normals = nullptr,
                        std::vector<Vector2>* textureUVs = nullptr, std::vector<uint32>* colors = nullptr,
                        std::vector<uint32>* indexList = nullptr,
                        std::vector<VertexBoneData>* boneRecords = nullptr) const;

    // Positions by p x M; normals by the inverse transpose (M itself when M is near singular), not
    // renormalised.
    void Transform(const Matrix4& transform);
    // Appends the other mesh (it may be this one) transformed, its indices moved past the old vertices.
    void AppendMesh(const MeshData& other, const Matrix4& transform);
    // Positions become start + (final - start) x tweenAmount; only the vertices all three meshes have.
    void TweenPositions(const MeshData& start, const MeshData& final, float tweenAmount);

    // The file the mesh came from (the mesh manager's key); empty for meshes built from data or copied.
    std::string name;
    std::vector<MeshVertex> vertices;
    // Three per triangle.
    std::vector<uint32> indices;
    uint8 meshType;
    // The name list of a version 3 text mesh file.
    std::vector<std::string> names;
    // One per vertex when the bone bit is set, else empty.
    std::vector<VertexBoneData> bones;
};

// The colour the text reader gives vertices of files without colours, in the vertex colour layout;
// opaque white at start.
void SetDefaultVertexColor(uint32 color);
uint32 GetDefaultVertexColor();

} // namespace Core
} // namespace Galvanor

namespace gvnImplementation
{

// For each triangle in index order n = (p2 - p0) x (p1 - p0) normalised (zero when shorter than 1e-5),
// written to its three vertices: a shared vertex keeps the last triangle's normal. Indices must name
// vertices; a trailing incomplete triangle is ignored.
void ComputeFlatNormals(std::vector<Galvanor::Core::MeshVertex>& vertices,
                        const std::vector<Galvanor::Core::uint32>& indices);

// True when every index names one of vertexCount vertices.
bool AreIndicesInRange(const std::vector<Galvanor::Core::uint32>& indices, std::size_t vertexCount);

// Number of MeshData objects alive in the process.
std::size_t GetLiveMeshCount();

} // namespace gvnImplementation
