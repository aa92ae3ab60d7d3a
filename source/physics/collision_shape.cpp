/*
 * Builds Bullet collision shapes and keeps alive the data they point into. Primitive shapes are
 * simply wrapped. For a triangle mesh the lists are checked, moved into the owner, described to
 * Bullet by an index array that holds pointers into them, and then turned into a shape over that
 * array. The lists must therefore keep their size and storage once the index array exists.
 */
#include "physics/collision_shape.h"

#include "gvn/core/gvn_mesh_data.h"
#include "moravel/core/mv_error_report.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <climits>

namespace Physics
{

using Moravel::Core::uint32;
using Moravel::Core::Error::ReportError;
using Moravel::Math::Vector3;

// Bullet reads the vertex list as packed floats with a 12-byte stride.
static_assert(sizeof(Vector3) == 3 * sizeof(btScalar), "Vector3 must be three packed btScalars.");

namespace
{

// Strides are in bytes from one triangle or vertex to the next: three 4-byte indices make 12.
const int kTriangleStride = 3 * static_cast<int>(sizeof(uint32));
const int kVertexStride = static_cast<int>(sizeof(Vector3));

} // namespace

bool CheckTriangleMesh(const std::vector<Vector3>& vertices, const std::vector<uint32>& indices)
{
    // The multiple-of-3 test comes before the empty test, so an empty list passes the first (0 % 3
    // is 0) and is refused by the second.
    if (indices.size() % 3 != 0)
    {
        ReportError(__FILE__, __LINE__,
                    "gvnDataError: Expected collision mesh indices in sets of 3, found %zu.", indices.size());
        return false;
    }
    if (indices.empty())
    {
        ReportError(__FILE__, __LINE__,
                    "gvnDataError: Expected a collision mesh with at least one triangle.");
        return false;
    }
    // Bullet counts vertices and indices with int.
    if (vertices.size() > static_cast<size_t>(INT_MAX) || indices.size() > static_cast<size_t>(INT_MAX))
    {
        ReportError(__FILE__, __LINE__,
                    "gvnDataError: Collision mesh is too large (%zu vertices, %zu indices).", vertices.size(),
                    indices.size());
        return false;
    }
    for (size_t position = 0; position < indices.size(); ++position)
    {
        // Equal to the count is already out of range: with 8 vertices the last valid index is 7.
        // The first bad index ends the check, so a mesh gives one report at most.
        if (indices[position] >= vertices.size())
        {
            ReportError(__FILE__, __LINE__,
                        "gvnDataError: Collision mesh index %u (at %zu) is not below the vertex count %zu.",
                        indices[position], position, vertices.size());
            return false;
        }
    }
    return true;
}

CollisionShape::CollisionShape() {}

CollisionShape::CollisionShape(std::unique_ptr<btCollisionShape> shape) : mShape(std::move(shape)) {}

std::unique_ptr<CollisionShape> OwnPrimitiveShape(btCollisionShape* shape)
{
    return std::make_unique<CollisionShape>(std::unique_ptr<btCollisionShape>(shape));
}

// Defined here because the header only forward-declares the Bullet types, and the unique_ptr
// members need them complete to delete them.
CollisionShape::~CollisionShape() {}

std::unique_ptr<CollisionShape> CollisionShape::CreateTriangleMesh(std::vector<Vector3> vertices,
                                                                   std::vector<uint32> indices)
{
    if (!CheckTriangleMesh(vertices, indices))
    {
        return nullptr;
    }
    // The default constructor is private, so make_unique cannot reach it; this member function
    // can.
    std::unique_ptr<CollisionShape> owner(new CollisionShape());
    // Moved into the owner before any pointer is taken, since data() of the parameters would not
    // outlive this call.
    owner->mVertices = std::move(vertices);
    owner->mIndices = std::move(indices);
    // Bullet's index type is int; every index was checked to be below the vertex count, itself an int.
    const int triangleCount = static_cast<int>(owner->mIndices.size() / 3);
    const int vertexCount = static_cast<int>(owner->mVertices.size());
    owner->mMeshInterface.reset(new btTriangleIndexVertexArray(
        triangleCount, reinterpret_cast<int*>(owner->mIndices.data()), kTriangleStride, vertexCount,
        reinterpret_cast<btScalar*>(owner->mVertices.data()), kVertexStride));
    // Quantized AABB compression, BVH built at once.
    owner->mShape.reset(new btBvhTriangleMeshShape(owner->mMeshInterface.get(), true, true));
    return owner;
}

std::unique_ptr<CollisionShape> CreateTriangleMeshShape(const Galvanor::Core::MeshData& mesh)
{
    std::vector<Vector3> positions;
    std::vector<uint32> indices;
    mesh.CopyVertexData(&positions, nullptr, nullptr, nullptr, &indices);
    return CollisionShape::CreateTriangleMesh(std::move(positions), std::move(indices));
}

int CollisionShape::GetTriangleCount() const
{
    // The index array was built from one set of lists, so entry 0 holds all the triangles.
    return mMeshInterface ? mMeshInterface->getIndexedMeshArray()[0].m_numTriangles : 0;
}

} // namespace Physics
