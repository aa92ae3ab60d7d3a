#pragma once

// The physics world as the game talks to it. Bodies and triggers enter it either handed over (AddManaged...,
// the world deletes them) or only listed (AddUnmanaged..., the caller keeps them); both kinds are taken out
// by Destroy..., newest first when the whole list goes. While Simulate dispatches a contact to an entity's
// OnCollide, the contact's normal, force and impulse can be read here.

#include "physics/collision_mesh.h"
#include "moravel/core/mv_noncopyable.h"
#include "moravel/math/mv_vector.h"
#include "physics/physical_object.h"
#include "physics/physical_racecar_interface.h"
#include "physics/physical_trigger.h"

#include <memory>
#include <vector>

namespace Physics
{

struct SphereSweep
{
    Moravel::Math::Vector3 from;
    Moravel::Math::Vector3 to;
    float radius;
};

class PhysicalWorldInterface : private Moravel::Core::Noncopyable
{
public:
    PhysicalWorldInterface();
    // Deletes the objects and triggers it still owns.
    virtual ~PhysicalWorldInterface();

    // The game passes an empty track mesh: its track comes as a static mesh object of the racetrack.
    virtual void CreateWorld(const Physics::CollisionMesh& trackMesh) = 0;
    virtual void DestroyWorld() = 0;
    // A new build of the racecar from the current tuning record, keeping its transform, velocities and
    // whether it is in the world.
    virtual void RebuildRacecar() = 0;
    // One fixed step of 0.01 s, then the contacts of the step go to the entities.
    virtual void Simulate() = 0;
    virtual void DebugRender();
    // The one racecar: index 0.
    virtual const PhysicalRacecarInterface& GetRacecar(const size_t& index) const = 0;
    virtual PhysicalRacecarInterface& GetRacecar(const size_t& index) = 0;
    // Whether a sphere moved along the segment touches anything in the world, triggers included.
    virtual bool SweepSphereTest(const SphereSweep& sweep) = 0;
    // One more static body of the mesh's triangles, tagged with no entity.
    virtual void SetTrackCollision(const Physics::CollisionMesh& mesh) = 0;
    virtual void AddPhysicalObject(PhysicalObject& object) = 0;
    virtual void RemovePhysicalObject(PhysicalObject& object) = 0;
    virtual void AddPhysicalTrigger(PhysicalTrigger& trigger) = 0;
    virtual void RemovePhysicalTrigger(PhysicalTrigger& trigger) = 0;

    // The world owns the object from here on.
    void AddManagedObject(PhysicalObject* object);
    void AddUnmanagedObject(PhysicalObject* object);
    // Takes the object out of the world; unlists it when listed and deletes it when owned.
    void DestroyManagedObject(PhysicalObject* object);
    void AddManagedTrigger(PhysicalTrigger* trigger);
    void AddUnmanagedTrigger(PhysicalTrigger* trigger);
    void DestroyManagedTrigger(PhysicalTrigger* trigger);
    // Every listed object, newest first.
    void DestroyAllManagedObjects();
    // Every listed trigger, newest first.
    void DestroyAllManagedTriggers();

    const std::vector<PhysicalObject*>& GetListedObjects() const { return mListedObjects; }
    const std::vector<PhysicalTrigger*>& GetListedTriggers() const { return mListedTriggers; }

    // The contact being dispatched; they keep their values between steps.
    Moravel::Math::Vector3 GetCollisionNormal() const;
    Moravel::Math::Vector3 GetCollisionForce() const;
    float GetCollisionImpulse() const;

protected:
    // An object or trigger destroyed while listed leaves the lists.
    void UnlistObject(PhysicalObject& object);
    void UnlistTrigger(PhysicalTrigger& trigger);
    static void SetDispatchValues(const Moravel::Math::Vector3& normal, const Moravel::Math::Vector3& force,
                                  float impulse);

private:
    std::vector<PhysicalObject*> mListedObjects;
    std::vector<std::unique_ptr<PhysicalObject>> mOwnedObjects;
    std::vector<PhysicalTrigger*> mListedTriggers;
    std::vector<std::unique_ptr<PhysicalTrigger>> mOwnedTriggers;
};

// Gravity for worlds created from now on, as (0, -magnitude, 0); 15 until set.
void SetGravity(const float& magnitude);
float GetGravity();

} // namespace Physics
