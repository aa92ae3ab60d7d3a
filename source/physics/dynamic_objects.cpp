/*
 * Each constructor makes a Bullet primitive from full sizes and hands it to CreateBody, which
 * takes over the shape and derives the inertia from the mass.
 */
#include "physics/dynamic_objects.h"

#include "physics/collision_shape.h"

#include <btBulletDynamicsCommon.h>

namespace Physics
{

DynamicSphere::DynamicSphere(float mass, float radius)
{
    CreateBody(OwnPrimitiveShape(new btSphereShape(radius)), mass);
}

DynamicSphere::~DynamicSphere() {}

DynamicBox::DynamicBox(float mass, float width, float height, float depth)
{
    // Bullet takes half extents: a box 2 wide gets 1 on x.
    CreateBody(OwnPrimitiveShape(new btBoxShape(btVector3(width / 2.0f, height / 2.0f, depth / 2.0f))), mass);
}

DynamicBox::~DynamicBox() {}

DynamicCylinder::DynamicCylinder(float mass, float radius, float height)
{
    CreateBody(OwnPrimitiveShape(new btCylinderShape(btVector3(radius, height / 2.0f, radius))), mass);
}

DynamicCylinder::~DynamicCylinder() {}

DynamicCone::DynamicCone(float mass, float radius, float height)
{
    // Unlike the box and cylinder, the cone takes its full height.
    CreateBody(OwnPrimitiveShape(new btConeShape(radius, height)), mass);
}

DynamicCone::~DynamicCone() {}

} // namespace Physics
