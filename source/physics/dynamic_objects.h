#pragma once

// Bodies that Bullet moves, each with the inertia of its shape for its mass. Cylinders and cones stand on
// their y axis.

#include "physics/physical_object.h"

namespace Physics
{

class DynamicSphere : public PhysicalObject
{
public:
    DynamicSphere(float mass, float radius);
    ~DynamicSphere() override;
};

class DynamicBox : public PhysicalObject
{
public:
    DynamicBox(float mass, float width, float height, float depth);
    ~DynamicBox() override;
};

class DynamicCylinder : public PhysicalObject
{
public:
    DynamicCylinder(float mass, float radius, float height);
    ~DynamicCylinder() override;
};

// A cone of the full height, its tip up.
class DynamicCone : public PhysicalObject
{
public:
    DynamicCone(float mass, float radius, float height);
    ~DynamicCone() override;
};

} // namespace Physics
