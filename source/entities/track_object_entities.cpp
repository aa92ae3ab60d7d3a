/*
 * Turns the collider of a PhysicsDefinition into a Bullet-backed trigger or body and keeps a track
 * object's transform in step with it. CreatePhysics builds the physics object, hands it to the
 * world and ends in OnReset, which puts it at its placement. From then on OnSimulate copies the
 * physics transform into the entity, and for bodies OnUpdate derives the graphic's transform from
 * it. Each entity owns its raw pointer and remembers the world it was added to, which the destroy
 * methods need. Without a trigger or body the entity stays at its spawn transform.
 */
#include "entities/track_object_entities.h"

#include "moravel/core/mv_error_report.h"
#include "physics/dynamic_objects.h"
#include "physics/static_objects.h"

#include <memory>

namespace Vantorra
{

using Moravel::Core::Error::ReportError;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

Matrix4 OffsetTransform(const Vector3& offset, const Matrix4& transform)
{
    const Matrix4 translation = Moravel::Math::CreateTranslationMatrix(offset.x, offset.y, offset.z);
    Matrix4 placed;
    // Vectors are rows here, so the left factor applies first and the offset is turned by the
    // transform. Offset (0, 0.5, 0) at an unrotated spawn (10, 0, 4) gives (10, 0.5, 4); with a
    // half turn about x it gives (10, -0.5, 4).
    Moravel::Math::MultiplyMatrices(&placed, &translation, &transform);
    return placed;
}

namespace
{

// The caller owns the result and must expect null. A sphere ends in the default branch, although
// MakeBody supports it.
Physics::PhysicalTrigger* MakeTrigger(const ColliderDefinition& collider)
{
    const Vector3& size = collider.size;
    switch (collider.shape)
    {
    case ColliderShape::Box:
        return new Physics::BoxTrigger(size.x, size.y, size.z);
    case ColliderShape::Cylinder:
        return new Physics::CylinderTrigger(size.x, size.y);
    case ColliderShape::Cone:
        return new Physics::ConeTrigger(size.x, size.y);
    case ColliderShape::Mesh:
    {
        // A mesh Bullet refused (reported by the trigger) leaves nothing to add.
        auto trigger = std::make_unique<Physics::MeshTrigger>(Physics::CollisionMesh(collider.file));
        return nullptr != trigger->GetGhostObject() ? trigger.release() : nullptr;
    }
    default:
        ReportError(__FILE__, __LINE__, "Not yet implemented.");
        return nullptr;
    }
}

// The caller owns the result. Unlike in MakeTrigger, an unsupported shape gives null without a
// report.
Physics::PhysicalObject* MakeBody(const PhysicsDefinition& definition)
{
    const Vector3& size = definition.collider.size;
    const float mass = definition.mass;
    switch (definition.collider.shape)
    {
    case ColliderShape::Box:
        return new Physics::DynamicBox(mass, size.x, size.y, size.z);
    case ColliderShape::Sphere:
        return new Physics::DynamicSphere(mass, size.x);
    case ColliderShape::Cylinder:
        return new Physics::DynamicCylinder(mass, size.x, size.y);
    case ColliderShape::Cone:
        return new Physics::DynamicCone(mass, size.x, size.y);
    case ColliderShape::Mesh:
    {
        // The definition's mass plays no part for a mesh. If no rigid body came of it, the
        // unique_ptr deletes the wrapper and the caller gets null.
        auto body =
            std::make_unique<Physics::StaticMesh>(Physics::CollisionMesh(definition.collider.file));
        return nullptr != body->GetRigidBody() ? body.release() : nullptr;
    }
    default:
        return nullptr;
    }
}

} // namespace

TriggerTrackObjectEntity::TriggerTrackObjectEntity(const std::string& entityType, const Matrix4& spawnTransform,
                                                   const Vector3& offsetCom)
    : BaseTrackObjectEntity(entityType), mTrigger(nullptr), mWorld(nullptr), mSpawnTransform(spawnTransform),
      mOffsetCom(offsetCom)
{
}

TriggerTrackObjectEntity::~TriggerTrackObjectEntity()
{
    DestroyTrigger();
}

void TriggerTrackObjectEntity::DestroyTrigger()
{
    // CreatePhysics calls this before the first trigger exists too, so null is a normal case.
    if (nullptr == mTrigger)
    {
        return;
    }
    // A world that was destroyed meanwhile has already let go of the trigger (no membership left).
    if (nullptr != mWorld && nullptr != mTrigger->GetMembership())
    {
        mWorld->DestroyManagedTrigger(mTrigger);
    }
    delete mTrigger;
    mTrigger = nullptr;
}

void TriggerTrackObjectEntity::CreatePhysics(Physics::PhysicalWorldInterface& world, PhysicsDefinition& definition)
{
    if (nullptr != mTrigger)
    {
        ReportError(__FILE__, __LINE__, "This trigger already has a physical trigger initialized.");
    }
    Physics::PhysicalTrigger* trigger = MakeTrigger(definition.collider);
    if (nullptr != trigger)
    {
        // Runs only once a replacement exists, and before mWorld is reassigned: the old trigger
        // has to leave the world it was added to.
        DestroyTrigger();
    }
    mWorld = &world;
    if (nullptr != trigger)
    {
        mTrigger = trigger;
        SetCollidable(true);
        mTrigger->SetEntity(this);
        world.AddUnmanagedTrigger(mTrigger);
    }
    ClearPenaltyApplied();
    // Needs mTrigger to be set already, since this call gives the new trigger its placement.
    OnReset();
}

void TriggerTrackObjectEntity::OnReset()
{
    if (nullptr != mTrigger)
    {
        mTrigger->SetTransform(OffsetTransform(mOffsetCom, mSpawnTransform));
    }
}

void TriggerTrackObjectEntity::OnSimulate()
{
    BaseTrackObjectEntity::OnSimulate();
    // The trigger's transform includes the centre-of-mass offset; the fallback does not.
    SetTransform(nullptr != mTrigger ? mTrigger->GetTransform() : mSpawnTransform);
}

PhysicalTrackObjectEntity::PhysicalTrackObjectEntity(const std::string& entityType, const Matrix4& spawnTransform,
                                                     const Vector3& offsetCom)
    : BaseTrackObjectEntity(entityType), mBody(nullptr), mWorld(nullptr), mSpawnTransform(spawnTransform),
      mOffsetCom(offsetCom)
{
}

PhysicalTrackObjectEntity::PhysicalTrackObjectEntity(const Matrix4& spawnTransform, const Vector3& offsetCom)
    : PhysicalTrackObjectEntity("TrackObject", spawnTransform, offsetCom)
{
    // Gives the entity its place at once; the other constructor leaves that to the first
    // OnSimulate.
    Entity::SetTransform(spawnTransform);
}

PhysicalTrackObjectEntity::~PhysicalTrackObjectEntity()
{
    DestroyBody();
}

void PhysicalTrackObjectEntity::DestroyBody()
{
    if (nullptr == mBody)
    {
        return;
    }
    // mWorld is not cleared when the world goes away, so the membership decides whether it may
    // still be used.
    if (nullptr != mWorld && nullptr != mBody->GetMembership())
    {
        mWorld->DestroyManagedObject(mBody);
    }
    delete mBody;
    mBody = nullptr;
}

void PhysicalTrackObjectEntity::CreatePhysics(Physics::PhysicalWorldInterface& world, PhysicsDefinition& definition)
{
    if (nullptr != mBody)
    {
        ReportError(__FILE__, __LINE__, "This object already has a physical body.");
    }
    Physics::PhysicalObject* body = MakeBody(definition);
    if (nullptr != body)
    {
        // Same order as for triggers: the new body first, then the old one out through the old
        // mWorld.
        DestroyBody();
    }
    mWorld = &world;
    if (nullptr != body)
    {
        mBody = body;
        SetCollidable(true);
        mBody->SetEntity(this);
        mBody->SetDamping(definition.dampingLinear, definition.dampingAngular);
        mBody->SetFriction(definition.friction);
        world.AddUnmanagedObject(mBody);
    }
    ClearPenaltyApplied();
    OnReset();
}

void PhysicalTrackObjectEntity::OnReset()
{
    if (nullptr == mBody)
    {
        return;
    }
    mBody->SetTransform(OffsetTransform(mOffsetCom, mSpawnTransform));
    // Moving a body does not stop it, so both velocities are cleared as well.
    mBody->SetLinearVelocity(Vector3(0.0f, 0.0f, 0.0f));
    mBody->SetAngularVelocity(Vector3(0.0f, 0.0f, 0.0f));
    // Brings back a body that OnSimulate took out after a fall.
    mBody->SetAddedToWorld(true);
    // Asleep, the body keeps its exact placement until something wakes it.
    mBody->SetSleeping(true);
}

void PhysicalTrackObjectEntity::OnSimulate()
{
    BaseTrackObjectEntity::OnSimulate();
    if (nullptr == mBody)
    {
        SetTransform(mSpawnTransform);
        return;
    }
    // A fallen body is no longer followed, so the entity keeps the last transform copied before it
    // left.
    if (!mBody->IsAddedToWorld())
    {
        return;
    }
    SetTransform(mBody->GetTransform());
    // Element 13 is the height. A body at exactly -25 stays in the world, one at -25.1 leaves it.
    if (GetTransform().m[13] < kFallOutHeight)
    {
        mBody->SetAddedToWorld(false);
    }
}

void PhysicalTrackObjectEntity::OnUpdate(float deltaTime)
{
    BaseTrackObjectEntity::OnUpdate(deltaTime);
    if (nullptr != mBody)
    {
        // The negative offset cancels the one added in OnReset: a body still at its placement puts
        // the graphic exactly at the spawn transform, and a tilted one has the offset taken back
        // along its own axes.
        GetGraphic().SetTransform(OffsetTransform(-mOffsetCom, mBody->GetTransform()));
    }
}

void PhysicalTrackObjectEntity::OnRender()
{
    BaseTrackObjectEntity::OnRender();
}

void PhysicalTrackObjectEntity::OnCollide(Ostrel::Game::Entity& other)
{
    BaseTrackObjectEntity::OnCollide(other);
}

void PhysicalTrackObjectEntity::OnAdd()
{
    BaseTrackObjectEntity::OnAdd();
}

void PhysicalTrackObjectEntity::OnRemove()
{
    BaseTrackObjectEntity::OnRemove();
}

Vector3 PhysicalTrackObjectEntity::GetLinearVelocity() const
{
    // The null test lets this be asked before CreatePhysics or after a shape that made no body.
    return nullptr != mBody ? mBody->GetLinearVelocity() : Vector3(0.0f, 0.0f, 0.0f);
}

} // namespace Vantorra
