#include "physics/dynamic_objects.h"

#include <btBulletDynamicsCommon.h>

namespace Physics
{

namespace
{

std::unique_ptr<CollisionShape> Own(btCollisionShape* shape)
{
    return std::make_unique<CollisionShape>(std::unique_ptr<btCollisionShape>(shape));
}

} // namespace

DynamicSphere::DynamicSphere(float mass, float radius)
{
    CreateBody(Own(new btSphereShape(radius)), mass);
}

DynamicSphere::~DynamicSphere() {}

DynamicBox::DynamicBox(float mass, float width, float height, float depth)
{
    CreateBody(Own(new btBoxShape(btVector3(width / 2.0f, height / 2.0f, depth / 2.0f))), mass);
}

DynamicBox::~DynamicBox() {}

DynamicCylinder::DynamicCylinder(float mass, float radius, float height)
{
    CreateBody(Own(new btCylinderShape(btVector3(radius, height / 2.0f, radius))), mass);
}

DynamicCylinder::~DynamicCylinder() {}

DynamicCone::DynamicCone(float mass, float radius, float height)
{
    CreateBody(Own(new btConeShape(radius, height)), mass);
}

DynamicCone::~DynamicCone() {}

} // namespace Physics
