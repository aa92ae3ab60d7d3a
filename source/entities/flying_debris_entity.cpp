/*
 * Creates a dynamic box for each loose piece, registers it with the physical world and draws a
 * mesh where the box has moved to. The world gets a raw pointer while the entity keeps ownership,
 * so the destructor has to take the box out before the member is freed. The simulation alone moves
 * the piece after its creator sets the velocities; OnUpdate just copies the body's transform to
 * the graphic.
 */
#include "entities/flying_debris_entity.h"

#include "entities/entity_math.h"
#include "physics/dynamic_objects.h"
#include "physics/physical_world_interface.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <algorithm>

namespace Vantorra
{

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

namespace
{

// The same for a piece of any size or scale.
const float kDebrisMass = 1.0f;

} // namespace

const char* const FlyingDebrisEntity::kEntityType = "FlyingDebrisEntity";

FlyingDebrisEntity::FlyingDebrisEntity(Physics::PhysicalWorldInterface& world,
                                       const FlyingDebrisDefinition& definition)
    : PhysicalEntity(kEntityType), mWorld(world),
      mBody(new Physics::DynamicBox(kDebrisMass, definition.size.x * definition.scale,
                                    definition.size.y * definition.scale,
                                    definition.size.z * definition.scale)),
      mStartTransform(definition.transform), mCenterOffset(definition.centerOffset), mScale(definition.scale)
{
    mGraphic.SetMesh(definition.meshFile);
    mBody->SetTransform(definition.transform);
    // Thin, fast panels would otherwise pass through the road in one step.
    const Vector3& size = definition.size;
    if (btRigidBody* body = mBody->GetRigidBody())
    {
        body->setCcdSweptSphereRadius(std::max({size.x, size.y, size.z}) * definition.scale);
        // Bullet sweeps a body only when it moves further than this in one step. A plank 0.11
        // thick at scale 1 gets 0.3 x 0.11 = 0.033 units.
        body->setCcdMotionThreshold(0.3f * std::min({size.x, size.y, size.z}) * definition.scale);
    }
    mWorld.AddUnmanagedObject(mBody.get());
}

// The scale is built into the box here and applied to the graphic in OnUpdate: at scale 2 the box
// gets 0.6, 0.4 and 0.6.
FlyingDebrisEntity::FlyingDebrisEntity(Physics::PhysicalWorldInterface& world, const Matrix4& transform,
                                       const Vector3& centerOffset, float scale)
    : PhysicalEntity(kEntityType), mWorld(world),
      mBody(new Physics::DynamicBox(kDebrisMass, 0.3f * scale, 0.2f * scale, 0.3f * scale)),
      mStartTransform(transform), mCenterOffset(centerOffset), mScale(scale)
{
    mBody->SetTransform(transform);
    mWorld.AddUnmanagedObject(mBody.get());
}

FlyingDebrisEntity::~FlyingDebrisEntity()
{
    // A world destroyed first has let go of the body already (and may be gone itself): only a body the
    // world still lists is taken out through it.
    if (nullptr != mBody->GetMembership())
    {
        mWorld.DestroyManagedObject(mBody.get());
    }
}

void FlyingDebrisEntity::SetLinearVelocity(const Vector3& velocity)
{
    mBody->SetLinearVelocity(velocity);
}

void FlyingDebrisEntity::SetAngularVelocity(const Vector3& velocity)
{
    mBody->SetAngularVelocity(velocity);
}

void FlyingDebrisEntity::OnUpdate(float deltaTime)
{
    PhysicalEntity::OnUpdate(deltaTime);
    // The left factor acts first: shift, then scale, then the body's transform. A mesh point at
    // the centre offset thus lands on the body's centre at any scale; scaling first would leave it
    // off centre unless the scale is 1.
    const Matrix4 placed = Product(Translation(mCenterOffset * -1.0f), UniformScale(mScale));
    mGraphic.SetTransform(Product(placed, mBody->GetTransform()));
}

} // namespace Vantorra
