/*
 * Builds each body by wrapping its shape in a CollisionShape and giving it to CreateBody with mass
 * 0, which makes it static in Bullet.
 */
#include "physics/static_objects.h"

#include <btBulletDynamicsCommon.h>

namespace Physics
{

StaticBox::StaticBox(float width, float height, float depth)
{
    // Bullet's box takes half extents: a width of 4 becomes 2.
    const btVector3 halfExtents(width / 2.0f, height / 2.0f, depth / 2.0f);
    CreateBody(
        std::make_unique<CollisionShape>(std::unique_ptr<btCollisionShape>(new btBoxShape(halfExtents))),
        0.0f);
}

StaticBox::~StaticBox() {}

StaticMesh::StaticMesh(const Physics::CollisionMesh& mesh)
{
    CreateBody(CollisionShape::CreateTriangleMesh(mesh.vertices, mesh.indices), 0.0f);
}

StaticMesh::~StaticMesh() {}

int StaticMesh::GetTriangleCount() const
{
    // An object without a shape counts 0 triangles.
    return GetCollisionShape() ? GetCollisionShape()->GetTriangleCount() : 0;
}

} // namespace Physics
