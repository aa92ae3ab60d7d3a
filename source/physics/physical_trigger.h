#pragma once

// A volume in the Bullet world that notices overlaps without pushing anything: a ghost object with a shape
// and no contact response. Bodies pass through it while Bullet still reports their overlaps as contact
// manifolds, which the physical world hands to the entities of both sides. The trigger owns its ghost and
// shape and frees them together, after taking the ghost out of the world it is in.

#include "physics/collision_mesh.h"
#include "moravel/core/mv_noncopyable.h"
#include "moravel/math/mv_matrix.h"
#include "physics/collision_shape.h"
#include "physics/physical_world_membership.h"

#include <memory>

class btCollisionWorld;
class btGhostObject;

namespace Ostrel
{
namespace Game
{
class Entity;
}
} // namespace Ostrel

namespace Physics
{

class PhysicalTrigger : private Moravel::Core::Noncopyable
{
public:
    virtual ~PhysicalTrigger();

    // Without a ghost (a refused mesh) these do nothing and give the identity.
    void SetTransform(const Moravel::Math::Matrix4& transform);
    Moravel::Math::Matrix4 GetTransform() const;
    // The entity told of overlaps with this trigger.
    void SetEntity(Ostrel::Game::Entity* entity);

    // True while the ghost is in the recorded world (the physical world's add and remove keep it in step).
    bool IsAddedToWorld() const { return mIsAdded; }
    // Takes the ghost out of the recorded world or puts it back (group 1, mask -1); nothing without one.
    void SetAddedToWorld(bool added);

    // For the physical world.
    btGhostObject* GetGhostObject() const { return mGhost.get(); }
    btCollisionWorld* GetWorld() const { return mWorld; }
    // Adds the ghost in group 2 with mask -3, so it never overlaps static bodies or other triggers, and
    // records the world.
    void AddToWorld(btCollisionWorld& world);
    // Takes the ghost out (when it is in) and forgets the world.
    void RemoveFromWorld();
    // The physical world that lists the trigger as added; told if the trigger is destroyed first.
    PhysicalWorldMembershipInterface* GetMembership() const { return mMembership; }
    void SetMembership(PhysicalWorldMembershipInterface* membership) { mMembership = membership; }

protected:
    PhysicalTrigger();
    // Makes the ghost over the shape; a null shape leaves the trigger without one.
    void CreateGhost(std::unique_ptr<CollisionShape> shape);
    const CollisionShape* GetCollisionShape() const { return mShape.get(); }

private:
    // Destroyed in reverse: ghost, then shape.
    std::unique_ptr<CollisionShape> mShape;
    std::unique_ptr<btGhostObject> mGhost;
    btCollisionWorld* mWorld;
    PhysicalWorldMembershipInterface* mMembership;
    bool mIsAdded;
};

class BoxTrigger : public PhysicalTrigger
{
public:
    BoxTrigger(float width, float height, float depth);
    ~BoxTrigger() override;
};

// Stands on its y axis.
class CylinderTrigger : public PhysicalTrigger
{
public:
    CylinderTrigger(float radius, float height);
    ~CylinderTrigger() override;
};

// A cone of half the given height, standing on its y axis.
class ConeTrigger : public PhysicalTrigger
{
public:
    ConeTrigger(float radius, float height);
    ~ConeTrigger() override;
};

// Keeps its own copy of the mesh's triangles. A mesh Bullet could not take is reported and leaves the
// trigger without a ghost.
class MeshTrigger : public PhysicalTrigger
{
public:
    explicit MeshTrigger(const Physics::CollisionMesh& mesh);
    ~MeshTrigger() override;

    int GetTriangleCount() const;
};

} // namespace Physics
