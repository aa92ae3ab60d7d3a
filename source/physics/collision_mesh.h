#pragma once

// Triangle geometry for static and trigger collision shapes: positions and 32-bit indices, three to a
// triangle. Static and trigger mesh shapes are built from it; the game's track loader merges every tile's
// mesh into one in world space with Append.

#include "moravel/core/mv_types.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

#include <string>
#include <vector>

namespace Galvanor
{
namespace Core
{
class MeshData;
}
} // namespace Galvanor

namespace Physics
{

class CollisionMesh
{
public:
    CollisionMesh();
    // The positions and indices of a binary mesh file. A file that cannot be read (reported by the reader) or
    // whose indices do not come in threes (reported here) leaves the mesh empty.
    explicit CollisionMesh(const std::string& meshFile);
    // The positions and indices of engine mesh data.
    explicit CollisionMesh(const Galvanor::Core::MeshData& mesh);

    // Adds the other mesh with its vertices transformed as points, its indices moved past ours.
    void Append(const CollisionMesh& other, const Moravel::Math::Matrix4& transform);
    // Transforms every vertex as a point, in place.
    void Transform(const Moravel::Math::Matrix4& transform);

    std::vector<Moravel::Math::Vector3> vertices;
    std::vector<Moravel::Core::uint32> indices;
};

} // namespace Physics
