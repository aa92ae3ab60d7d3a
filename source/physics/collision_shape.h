#pragma once

// One Bullet collision shape together with everything the shape refers to. A triangle-mesh shape reads its
// triangles from an index array over vertex and index lists for as long as it exists, so those copies live
// here beside it and go with it: whoever owns a CollisionShape owns the whole lot.

#include "moravel/core/mv_noncopyable.h"
#include "moravel/core/mv_types.h"
#include "moravel/math/mv_vector.h"

#include <memory>
#include <vector>

class btCollisionShape;
class btTriangleIndexVertexArray;

namespace Galvanor
{
namespace Core
{
class MeshData;
}
} // namespace Galvanor

namespace Physics
{

class CollisionShape : private Moravel::Core::Noncopyable
{
public:
    // Takes a primitive shape (box, sphere, cylinder, cone) that refers to nothing else.
    explicit CollisionShape(std::unique_ptr<btCollisionShape> shape);
    ~CollisionShape();

    // A BVH triangle-mesh shape over copies of the lists. The mesh is checked first, because Bullet trusts
    // it blindly: no triangles, an index count that is not a multiple of 3 or an index that is not below the
    // vertex count is reported ("gvnDataError: ...") and gives null.
    static std::unique_ptr<CollisionShape> CreateTriangleMesh(std::vector<Moravel::Math::Vector3> vertices,
                                                              std::vector<Moravel::Core::uint32> indices);

    btCollisionShape* GetShape() const { return mShape.get(); }
    // Triangles of a mesh shape; 0 for a primitive.
    int GetTriangleCount() const;

private:
    CollisionShape();

    std::vector<Moravel::Math::Vector3> mVertices;
    std::vector<Moravel::Core::uint32> mIndices;
    std::unique_ptr<btTriangleIndexVertexArray> mMeshInterface;
    // Declared last so that it goes first, before what it refers to.
    std::unique_ptr<btCollisionShape> mShape;
};

// Wraps a newly made primitive shape (box, sphere, cylinder, cone), taking it over.
std::unique_ptr<CollisionShape> OwnPrimitiveShape(btCollisionShape* shape);

// A triangle-mesh shape over the positions and indices of engine mesh data (null, after the report, for a
// mesh Bullet could not take). The shape comes with the copies it refers to.
std::unique_ptr<CollisionShape> CreateTriangleMeshShape(const Galvanor::Core::MeshData& mesh);

// The check CreateTriangleMesh makes, for loaders that want to refuse a mesh early. Reports and returns false
// for a mesh Bullet could not take.
bool CheckTriangleMesh(const std::vector<Moravel::Math::Vector3>& vertices,
                       const std::vector<Moravel::Core::uint32>& indices);

} // namespace Physics
