/*
 * Keeps a Bullet ghost object and its shape in at most one collision world at a time. Each
 * concrete trigger builds its shape in its constructor and passes it to CreateGhost. The world
 * then calls AddToWorld, after which SetAddedToWorld can lift the ghost out and put it back until
 * RemoveFromWorld drops the world pointer.
 */
#include "physics/physical_trigger.h"

#include "physics/bullet_conversions.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletCollisionCommon.h>

namespace Physics
{

using Moravel::Math::Matrix4;

namespace
{

// The filter the physical world adds triggers with: group 2 (Bullet's static filter) and every bit of the
// mask but that one.
const int kTriggerGroup = 2;
const int kTriggerMask = -3;

} // namespace

PhysicalTrigger::PhysicalTrigger() : mWorld(nullptr), mMembership(nullptr), mIsAdded(false) {}

PhysicalTrigger::~PhysicalTrigger()
{
    // A world that lists the trigger holds a plain pointer to it and has to strike it out before
    // the memory goes. The call below then serves a trigger that was added without a membership.
    if (nullptr != mMembership)
    {
        mMembership->ForgetTrigger(*this);
    }
    RemoveFromWorld();
}

void PhysicalTrigger::CreateGhost(std::unique_ptr<CollisionShape> shape)
{
    if (!shape)
    {
        return;
    }
    mShape = std::move(shape);
    mGhost.reset(new btGhostObject());
    mGhost->setCollisionShape(mShape->GetShape());
    // The flag joins those the ghost starts with. Bullet marks a new collision object as static,
    // and keeping that mark stops IsAsleep in the physical world from passing over a resting
    // trigger.
    mGhost->setCollisionFlags(mGhost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

void PhysicalTrigger::SetTransform(const Matrix4& transform)
{
    if (mGhost)
    {
        mGhost->setWorldTransform(ToBullet(transform));
    }
}

Matrix4 PhysicalTrigger::GetTransform() const
{
    return mGhost ? ToMatrix4(mGhost->getWorldTransform()) : Matrix4();
}

void PhysicalTrigger::SetEntity(Ostrel::Game::Entity* entity)
{
    if (mGhost)
    {
        mGhost->setUserPointer(entity);
    }
}

void PhysicalTrigger::AddToWorld(btCollisionWorld& world)
{
    if (!mGhost)
    {
        return;
    }
    // Bullet holds an object in one world at a time, and once.
    RemoveFromWorld();
    world.addCollisionObject(mGhost.get(), kTriggerGroup, kTriggerMask);
    mWorld = &world;
    mIsAdded = true;
}

void PhysicalTrigger::RemoveFromWorld()
{
    if (mGhost && mIsAdded && nullptr != mWorld)
    {
        mWorld->removeCollisionObject(mGhost.get());
    }
    mWorld = nullptr;
    mIsAdded = false;
}

void PhysicalTrigger::SetAddedToWorld(bool added)
{
    // The world pointer survives a temporary removal here, which is what makes putting the ghost
    // back possible; before AddToWorld or after RemoveFromWorld there is none.
    if (!mGhost || nullptr == mWorld || added == mIsAdded)
    {
        return;
    }
    if (added)
    {
        mWorld->addCollisionObject(mGhost.get(), 1, -1);
    }
    else
    {
        mWorld->removeCollisionObject(mGhost.get());
    }
    mIsAdded = added;
}

BoxTrigger::BoxTrigger(float width, float height, float depth)
{
    // Bullet takes half extents: a width of 4 becomes 2 on either side of the centre.
    CreateGhost(OwnPrimitiveShape(new btBoxShape(btVector3(width * 0.5f, height * 0.5f, depth * 0.5f))));
}

BoxTrigger::~BoxTrigger() {}

CylinderTrigger::CylinderTrigger(float radius, float height)
{
    CreateGhost(OwnPrimitiveShape(new btCylinderShape(btVector3(radius, height * 0.5f, radius))));
}

CylinderTrigger::~CylinderTrigger() {}

ConeTrigger::ConeTrigger(float radius, float height)
{
    CreateGhost(OwnPrimitiveShape(new btConeShape(radius, height * 0.5f)));
}

ConeTrigger::~ConeTrigger() {}

MeshTrigger::MeshTrigger(const Physics::CollisionMesh& mesh)
{
    CreateGhost(CollisionShape::CreateTriangleMesh(mesh.vertices, mesh.indices));
}

MeshTrigger::~MeshTrigger() {}

int MeshTrigger::GetTriangleCount() const
{
    return GetCollisionShape() ? GetCollisionShape()->GetTriangleCount() : 0;
}

} // namespace Physics
