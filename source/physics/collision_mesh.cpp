/*
 * Fills a triangle list from a mesh file or from mesh data in memory, then places such lists or
 * merges them. Append and Transform work directly on the two public lists, and Append keeps the
 * added indices pointing at the added vertices. The file constructor reads into local lists and
 * fills the members only after its checks, so a refused file leaves both empty.
 */
#include "physics/collision_mesh.h"

#include "gvn/core/gvn_mesh_data.h"
#include "gvn/core/gvn_mesh_file.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/math/mv_casts.h"

namespace Physics
{

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

CollisionMesh::CollisionMesh() {}

CollisionMesh::CollisionMesh(const std::string& meshFile)
{
    std::vector<Galvanor::Core::MeshVertex> records;
    std::vector<Moravel::Core::uint32> fileIndices;
    if (!Galvanor::Core::ReadMeshFile(meshFile, records, fileIndices))
    {
        return;
    }
    // The reader checks every index against the vertices; a broken triangle list would spoil every mesh it
    // is merged with.
    if (fileIndices.size() % 3 != 0)
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__, "gvnDataError: Collision mesh \"%s\" has %zu indices, not sets of 3.",
            meshFile.c_str(), fileIndices.size());
        return;
    }
    vertices.reserve(records.size());
    for (const Galvanor::Core::MeshVertex& record : records)
    {
        vertices.push_back(Galvanor::Core::GetVertexPosition(record));
    }
    indices = std::move(fileIndices);
}

CollisionMesh::CollisionMesh(const Galvanor::Core::MeshData& mesh)
{
    mesh.CopyVertexData(&vertices, nullptr, nullptr, nullptr, &indices);
}

void CollisionMesh::Append(const CollisionMesh& other, const Matrix4& transform)
{
    // Reserved once, so merging tile after tile grows each list at most once per tile.
    vertices.reserve(vertices.size() + other.vertices.size());
    indices.reserve(indices.size() + other.indices.size());
    // Taken before any vertex is added, because the loop below changes the size. With 4 vertices
    // here, index 2 of the other mesh becomes 6.
    const Moravel::Core::uint32 base = Moravel::Core::RangedCast<Moravel::Core::uint32>(vertices.size());
    for (const Vector3& vertex : other.vertices)
    {
        Vector3 placed;
        Moravel::Math::TransformPoint(&placed, &vertex, &transform);
        vertices.push_back(placed);
    }
    for (const Moravel::Core::uint32 index : other.indices)
    {
        indices.push_back(index + base);
    }
}

void CollisionMesh::Transform(const Matrix4& transform)
{
    for (Vector3& vertex : vertices)
    {
        // The copy keeps input and output apart, so no component is overwritten while the others
        // still need it.
        const Vector3 original = vertex;
        Moravel::Math::TransformPoint(&vertex, &original, &transform);
    }
}

} // namespace Physics
