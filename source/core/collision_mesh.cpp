/*
 * Builds one collision mesh out of others by joining vertex and index lists, and moves a mesh in
 * place through a matrix.
 */
#include "core/collision_mesh.h"

#include "moravel/math/mv_casts.h"

namespace Vantorra
{

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

CollisionMesh::CollisionMesh() {}

void CollisionMesh::Append(const CollisionMesh& other, const Matrix4& transform)
{
    // Reserved once, so merging tile after tile grows each list at most once per tile.
    vertices.reserve(vertices.size() + other.vertices.size());
    indices.reserve(indices.size() + other.indices.size());
    // Taken before the loop below adds vertices: with 4 vertices already here, an appended index 2
    // becomes 6 and still names its own vertex.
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
        // The copy keeps the source coordinates intact while the result is written into the
        // vertex.
        const Vector3 original = vertex;
        Moravel::Math::TransformPoint(&vertex, &original, &transform);
    }
}

} // namespace Vantorra
