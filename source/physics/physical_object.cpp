/*
 * Creates one rigid body from a shape and a mass, and tracks its place in a Bullet world. mWorld
 * records the world the body belongs to, while mIsAdded tells whether it is in there now; a parked
 * body has a world but is not added. AddToWorld and RemoveFromWorld change both, SetAddedToWorld
 * only the flag. The world is not owned and must stay alive until RemoveFromWorld has run.
 */
#include "physics/physical_object.h"

#include "moravel/core/mv_error_report.h"
#include "physics/bullet_conversions.h"

#include <btBulletDynamicsCommon.h>

namespace Physics
{

using Moravel::Core::Error::ReportError;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

PhysicalObject::PhysicalObject() : mWorld(nullptr), mIsAdded(false) {}

PhysicalObject::~PhysicalObject()
{
    RemoveFromWorld();
}

void PhysicalObject::CreateBody(std::unique_ptr<CollisionShape> shape, float mass)
{
    if (!shape)
    {
        return;
    }
    // Fetched before the move below leaves the parameter empty; the object it points to stays the
    // same.
    btCollisionShape* collisionShape = shape->GetShape();
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // A static body needs no inertia, and Bullet's BVH triangle-mesh shape cannot compute one, so
    // such shapes must come with mass 0.
    if (mass != 0.0f)
    {
        collisionShape->calculateLocalInertia(mass, inertia);
    }
    mShape = std::move(shape);
    mMotionState.reset(new btDefaultMotionState());
    btRigidBody::btRigidBodyConstructionInfo info(mass, mMotionState.get(), collisionShape, inertia);
    mBody.reset(new btRigidBody(info));
}

Matrix4 PhysicalObject::GetTransform() const
{
    return mBody ? ToMatrix4(mBody->getWorldTransform()) : Matrix4();
}

void PhysicalObject::SetTransform(const Matrix4& transform)
{
    if (mBody)
    {
        mBody->setWorldTransform(ToBullet(transform));
    }
}

Vector3 PhysicalObject::GetLinearVelocity() const
{
    return mBody ? ToVector3(mBody->getLinearVelocity()) : Vector3();
}

Vector3 PhysicalObject::GetHorizontalVelocity() const
{
    Vector3 velocity = GetLinearVelocity();
    velocity.y = 0.0f;
    return velocity;
}

void PhysicalObject::SetLinearVelocity(const Vector3& velocity)
{
    if (mBody)
    {
        mBody->setLinearVelocity(ToBullet(velocity));
    }
}

void PhysicalObject::SetAngularVelocity(const Vector3& velocity)
{
    if (mBody)
    {
        mBody->setAngularVelocity(ToBullet(velocity));
    }
}

void PhysicalObject::SetFriction(float friction)
{
    if (mBody)
    {
        mBody->setFriction(friction);
    }
}

void PhysicalObject::SetDamping(float linear, float angular)
{
    if (mBody)
    {
        mBody->setDamping(linear, angular);
    }
}

void PhysicalObject::SetGravityScale(float scale)
{
    if (!mBody)
    {
        ReportError(__FILE__, __LINE__, "There is no body for this physical object.");
        return;
    }
    if (nullptr == mWorld)
    {
        ReportError(__FILE__, __LINE__, "The body has not been added to the bullet world yet.");
        return;
    }
    // Bullet gives a dynamic body the world's gravity whenever it is added, so the scale has to be
    // set again after the body is parked and put back.
    mBody->setGravity(mWorld->getGravity() * scale);
}

void PhysicalObject::SetEntity(Ostrel::Game::Entity* entity)
{
    if (mBody)
    {
        mBody->setUserPointer(entity);
    }
}

void PhysicalObject::AddToWorld(btDiscreteDynamicsWorld& world)
{
    if (!mBody)
    {
        return;
    }
    // A body in another world is taken out of it first: Bullet keeps a body in one world at a time.
    RemoveFromWorld();
    world.addRigidBody(mBody.get());
    mWorld = &world;
    mIsAdded = true;
}

void PhysicalObject::RemoveFromWorld()
{
    // A parked body has already left the world, so it is not removed a second time.
    if (mBody && mIsAdded && nullptr != mWorld)
    {
        mWorld->removeRigidBody(mBody.get());
    }
    mWorld = nullptr;
    mIsAdded = false;
}

void PhysicalObject::SetAddedToWorld(bool added)
{
    // The last test stops a body from being added or removed twice in a row.
    if (!mBody || nullptr == mWorld || added == mIsAdded)
    {
        return;
    }
    mBody->clearForces();
    if (added)
    {
        mWorld->addRigidBody(mBody.get());
    }
    else
    {
        mWorld->removeRigidBody(mBody.get());
    }
    mIsAdded = added;
}

bool PhysicalObject::IsSleeping() const
{
    return mBody && ISLAND_SLEEPING == mBody->getActivationState();
}

void PhysicalObject::SetSleeping(bool sleeping)
{
    if (!mBody)
    {
        return;
    }
    if (sleeping)
    {
        mBody->clearForces();
    }
    // setActivationState leaves a body alone whose state is DISABLE_DEACTIVATION or
    // DISABLE_SIMULATION.
    mBody->setActivationState(sleeping ? ISLAND_SLEEPING : ACTIVE_TAG);
}

} // namespace Physics
