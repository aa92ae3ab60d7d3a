#pragma once

// One Bullet rigid body with its shape and motion state, all owned here and freed together. The subclasses
// (static_objects.h, dynamic_objects.h) build the body with their shape. The physical world adds the body to
// its Bullet world and takes it out again; the object remembers that world, so it can park its body and
// put it back, and so it never deletes a body Bullet still holds: its destructor takes the body out first.

#include "moravel/core/mv_noncopyable.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"
#include "physics/collision_shape.h"

#include <memory>

class btDefaultMotionState;
class btDiscreteDynamicsWorld;
class btRigidBody;

namespace Ostrel
{
namespace Game
{
class Entity;
}
} // namespace Ostrel

namespace Physics
{

class PhysicalObject : private Moravel::Core::Noncopyable
{
public:
    // No body: only the base of the shaped objects (or what they leave after refusing bad data).
    PhysicalObject();
    virtual ~PhysicalObject();

    // Without a body the getters give identity and zero values and the setters do nothing.
    Moravel::Math::Matrix4 GetTransform() const;
    // Sets the body's world transform; the motion state is not touched.
    void SetTransform(const Moravel::Math::Matrix4& transform);
    Moravel::Math::Vector3 GetLinearVelocity() const;
    // The linear velocity without its vertical part.
    Moravel::Math::Vector3 GetHorizontalVelocity() const;
    void SetLinearVelocity(const Moravel::Math::Vector3& velocity);
    void SetAngularVelocity(const Moravel::Math::Vector3& velocity);
    void SetFriction(float friction);
    void SetDamping(float linear, float angular);
    // The body's gravity becomes the world's gravity times the scale; needs a body that has been added.
    void SetGravityScale(float scale);
    // The entity told of contacts with this body.
    void SetEntity(Ostrel::Game::Entity* entity);

    bool IsAddedToWorld() const { return mIsAdded; }
    // Parks the body out of the world it was last added to, or puts it back (forces cleared either way).
    // Nothing happens without a recorded world.
    void SetAddedToWorld(bool added);
    bool IsSleeping() const;
    // Asleep with forces cleared, or awake; a body whose state forbids either keeps its state.
    void SetSleeping(bool sleeping);

    // For the physical world.
    btRigidBody* GetRigidBody() const { return mBody.get(); }
    btDiscreteDynamicsWorld* GetWorld() const { return mWorld; }
    // Adds the body with the default group and mask and records the world.
    void AddToWorld(btDiscreteDynamicsWorld& world);
    // Takes the body out (unless it is parked) and forgets the world.
    void RemoveFromWorld();

protected:
    // Builds the body over the shape: mass 0 makes it static (and its inertia zero), any other mass dynamic
    // with the shape's inertia. Identity start transform; Bullet's defaults otherwise.
    void CreateBody(std::unique_ptr<CollisionShape> shape, float mass);
    const CollisionShape* GetCollisionShape() const { return mShape.get(); }

private:
    // Destroyed in reverse: body, then motion state, then shape.
    std::unique_ptr<CollisionShape> mShape;
    std::unique_ptr<btDefaultMotionState> mMotionState;
    std::unique_ptr<btRigidBody> mBody;
    btDiscreteDynamicsWorld* mWorld;
    bool mIsAdded;
};

} // namespace Physics
