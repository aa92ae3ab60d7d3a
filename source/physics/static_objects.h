#pragma once

// Bodies of mass 0, which Bullet never moves: a box and a triangle mesh.

#include "physics/collision_mesh.h"
#include "physics/physical_object.h"

namespace Physics
{

class StaticBox : public PhysicalObject
{
public:
    StaticBox(float width, float height, float depth);
    ~StaticBox() override;
};

// Keeps its own copy of the mesh's triangles for as long as the body lives. A mesh Bullet could not take
// (see CollisionShape::CreateTriangleMesh) is reported and leaves the object without a body.
class StaticMesh : public PhysicalObject
{
public:
    explicit StaticMesh(const Physics::CollisionMesh& mesh);
    ~StaticMesh() override;

    int GetTriangleCount() const;
};

} // namespace Physics
