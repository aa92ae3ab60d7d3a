#pragma once

// The Bullet simulation of a race: creates and destroys the Bullet world, advances it by exactly one fixed
// step of 0.01 s per call, keeps the bodies and triggers its users add, holds the one racecar and builds it
// with the world, reports contacts between entity-owned bodies back to the entities, and answers sphere
// sweeps. The gameplay and island scenes each own one.

#include "physics/physical_racecar.h"
#include "physics/physical_world_interface.h"
#include "physics/physical_world_membership.h"
#include "physics/static_objects.h"

#include <LinearMath/btVector3.h>
#include <memory>
#include <vector>

class btBroadphaseInterface;
class btCollisionDispatcher;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btPersistentManifold;
class btSequentialImpulseConstraintSolver;

namespace Ostrel
{
namespace Game
{
class Entity;
}
} // namespace Ostrel

namespace Physics
{

// One contact between two entity-owned bodies in a step: the chosen point's normal on the second body,
// its impulse and the force that impulse means over the step.
struct ContactRecord
{
    Ostrel::Game::Entity* first;
    Ostrel::Game::Entity* second;
    Moravel::Math::Vector3 normal;
    Moravel::Math::Vector3 force;
    float impulse;
};

// A contact normal more than 60 degrees away from straight up: the car met a wall of the track rather
// than driving on it.
bool IsWallContact(const btVector3& normal);

// Picks the contact point of a manifold that stands for it: the deepest point, or the one with the larger
// impulse. For the racecar against the racetrack only wall points count, and the record keeps the values
// of the point that made it count. False when no point counts.
bool ChooseContactPoint(const btPersistentManifold& manifold, bool racecarAgainstTrack, btScalar timeStep,
                        ContactRecord& record);

class BulletPhysicalWorld : public PhysicalWorldInterface, private PhysicalWorldMembershipInterface
{
public:
    BulletPhysicalWorld();
    // Destroys a world that still exists.
    ~BulletPhysicalWorld() override;

    void CreateWorld(const Physics::CollisionMesh& trackMesh) override;
    // Everything goes, newest first: listed objects and triggers (the owned ones deleted), the objects and
    // triggers added without listing, the racecar's vehicle and chassis, the track bodies, then Bullet's
    // world, solver, dispatcher, configuration and broadphase. Objects keep no pointer to the old world.
    void DestroyWorld() override;
    void RebuildRacecar() override;
    void Simulate() override;
    const PhysicalRacecarInterface& GetRacecar(const size_t& index) const override;
    PhysicalRacecarInterface& GetRacecar(const size_t& index) override;
    bool SweepSphereTest(const SphereSweep& sweep) override;
    void SetTrackCollision(const Physics::CollisionMesh& mesh) override;
    void AddPhysicalObject(PhysicalObject& object) override;
    // Without a world (after DestroyWorld took everything out) there is nothing left to do.
    void RemovePhysicalObject(PhysicalObject& object) override;
    void AddPhysicalTrigger(PhysicalTrigger& trigger) override;
    void RemovePhysicalTrigger(PhysicalTrigger& trigger) override;

    bool IsWorldCreated() const { return nullptr != mDynamicsWorld; }
    btDiscreteDynamicsWorld* GetDynamicsWorld() const { return mDynamicsWorld.get(); }
    const std::vector<ContactRecord>& GetContactRecords() const { return mContactRecords; }

private:
    static void OnInternalTick(btDynamicsWorld* world, btScalar timeStep);
    void CollectContacts(btDynamicsWorld& world, btScalar timeStep);
    void DispatchContacts();
    void ForgetObject(PhysicalObject& object) override;
    void ForgetTrigger(PhysicalTrigger& trigger) override;

    std::vector<ContactRecord> mContactRecords;
    // Every object and trigger in the world through this world's add, listed or not, oldest first.
    std::vector<PhysicalObject*> mAddedObjects;
    std::vector<PhysicalTrigger*> mAddedTriggers;
    std::vector<std::unique_ptr<StaticMesh>> mTrackBodies;
    std::unique_ptr<btBroadphaseInterface> mBroadphase;
    std::unique_ptr<btDefaultCollisionConfiguration> mCollisionConfiguration;
    std::unique_ptr<btCollisionDispatcher> mDispatcher;
    std::unique_ptr<btSequentialImpulseConstraintSolver> mSolver;
    std::unique_ptr<btDiscreteDynamicsWorld> mDynamicsWorld;
    BulletPhysicalRacecar mRacecar;
};

} // namespace Physics
