/*
 * Runs one Bullet dynamics world in fixed steps of 0.01 and turns its contact manifolds into
 * collision calls on entities. CreateWorld has to come first. During Simulate, Bullet calls
 * OnInternalTick, which stores at most one record per manifold in mContactRecords, and
 * DispatchContacts then plays the records to both entities. Added objects and triggers are listed
 * by plain pointer and carry this world as their membership, so list and membership have to change
 * together.
 */
#include "physics/physical_world.h"

#include "moravel/core/mv_error_report.h"
#include "ostrel/ot_entity.h"
#include "physics/bullet_conversions.h"
#include "physics/bullet_visualizer.h"

#include <btBulletDynamicsCommon.h>
#include <cmath>

namespace Physics
{

using Moravel::Core::Error::ReportError;
using Moravel::Math::Vector3;

namespace
{

const btScalar kWorldFixedStep = 0.01f;
const btScalar kTrackFriction = 0.2f;
// 60 degrees: a contact normal further than this from straight up is a wall.
const btScalar kWallAngle = 1.0471976f;
const int kPoolSize = 4096;

// Sleeping bodies make no fresh contacts; static ones are asleep all the time and still count.
bool IsAsleep(const btCollisionObject& body)
{
    return ISLAND_SLEEPING == body.getActivationState() &&
           0 == (body.getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT);
}

Ostrel::Game::Entity* EntityOf(const btCollisionObject& body)
{
    return static_cast<Ostrel::Game::Entity*>(body.getUserPointer());
}

bool EitherIsOfType(const Ostrel::Game::Entity& first, const Ostrel::Game::Entity& second, const char* type)
{
    return first.IsEntityOfType(type) || second.IsEntityOfType(type);
}

// Reports every hit along the sweep without narrowing it down.
struct CollisionCallback : public btCollisionWorld::ConvexResultCallback
{
    CollisionCallback() : hit(false)
    {
        m_closestHitFraction = 1.0f;
        m_collisionFilterGroup = 1;
        m_collisionFilterMask = -1;
    }

    // The base class's hasHit compares m_closestHitFraction with 1, and that stays at 1 here, so
    // the answer has to be read from hit instead.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& /*result*/,
                             bool /*normalInWorldSpace*/) override
    {
        hit = true;
        return 1.0f;
    }

    bool hit;
};

// Searches from the back, where DestroyWorld takes its next item, so teardown finds each one on
// the first pass. An item that is not listed changes nothing.
template <typename Item> void EraseItem(std::vector<Item*>& list, Item& item)
{
    for (size_t index = list.size(); index > 0; --index)
    {
        if (list[index - 1] == &item)
        {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(index - 1));
            return;
        }
    }
}

} // namespace

// Measures the angle between the normal and the y axis. The normal (0.6, 0.8, 0) has cosine 0.8,
// about 37 degrees, and is ground; (0.96, 0.28, 0) lies at about 74 degrees and is a wall.
// Ceilings count as walls too.
bool IsWallContact(const btVector3& normal)
{
    const btScalar length = normal.length();
    // The negated comparison also catches a NaN length. Neither that nor a near-zero normal has a
    // direction to judge.
    if (!(length > 0.00001f))
    {
        return false;
    }
    const btScalar c = normal.y() / length;
    // Rounding can push the quotient just outside -1 to 1, where acos gives NaN. Below -1 means
    // straight down, a wall; above 1 means straight up, which the last test answers with false.
    if (c < -1.0f)
    {
        return true;
    }
    return c <= 1.0f && std::acos(c) > kWallAngle;
}

// Walks the manifold's points and lets the last one that counts fill the record; false leaves the
// record as passed in. A point is taken when it touches and lies deeper than the last one taken,
// or when its impulse is larger. With distance -0.01 and impulse 2, then -0.03 and 1, both are
// taken in turn and the record ends with impulse 1.
bool ChooseContactPoint(const btPersistentManifold& manifold, bool racecarAgainstTrack, btScalar timeStep,
                        ContactRecord& record)
{
    btScalar bestDistance = 1.0f;
    btScalar bestImpulse = 0.0f;
    bool counts = false;
    for (int index = 0; index < manifold.getNumContacts(); ++index)
    {
        const btManifoldPoint& point = manifold.getContactPoint(index);
        const btScalar distance = point.getDistance();
        const btScalar impulse = point.getAppliedImpulse();
        // Bullet does not solve contacts with triggers, so these have no impulse and penetration
        // alone has to be enough. A point still apart, with a positive distance, gets in only
        // through its impulse.
        const bool deeper = distance <= 0.0f && distance < bestDistance;
        if (!deeper && !(impulse > bestImpulse))
        {
            continue;
        }
        bestDistance = distance;
        bestImpulse = impulse;
        // Driving on the track is no contact; only a wall hit is, and a ground point taken after it must
        // not turn the record back into a ground contact.
        if (racecarAgainstTrack && !IsWallContact(point.m_normalWorldOnB))
        {
            continue;
        }
        record.normal = ToVector3(point.m_normalWorldOnB);
        // Impulse over time gives the mean force during the step: 0.5 over 0.01 is a force of 50
        // along the normal.
        record.force = ToVector3(point.m_normalWorldOnB * (impulse / timeStep));
        record.impulse = impulse;
        counts = true;
    }
    return counts;
}

BulletPhysicalWorld::BulletPhysicalWorld() {}

BulletPhysicalWorld::~BulletPhysicalWorld()
{
    DestroyWorld();
}

void BulletPhysicalWorld::CreateWorld(const Physics::CollisionMesh& trackMesh)
{
    if (mDynamicsWorld)
    {
        ReportError(__FILE__, __LINE__, "Error: World already created, destroy it first!");
        return;
    }
    btDefaultCollisionConstructionInfo info;
    info.m_persistentManifoldPool = nullptr;
    info.m_collisionAlgorithmPool = nullptr;
    info.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
    info.m_customCollisionAlgorithmMaxElementSize = 0;
    info.m_useEpaPenetrationAlgorithm = 1;

    mBroadphase.reset(new btDbvtBroadphase());
    mCollisionConfiguration.reset(new btDefaultCollisionConfiguration(info));
    mDispatcher.reset(new btCollisionDispatcher(mCollisionConfiguration.get()));
    mSolver.reset(new btSequentialImpulseConstraintSolver());
    mDynamicsWorld.reset(new btDiscreteDynamicsWorld(mDispatcher.get(), mBroadphase.get(), mSolver.get(),
                                                     mCollisionConfiguration.get()));
    // The false asks for the call after the step is solved, not before, so that the applied
    // impulses are ready to read. The same call stores this object as the world user info that
    // OnInternalTick casts back.
    mDynamicsWorld->setInternalTickCallback(&BulletPhysicalWorld::OnInternalTick, this, false);
    mDynamicsWorld->setGravity(btVector3(0.0f, -GetGravity(), 0.0f));

    if (!trackMesh.indices.empty())
    {
        SetTrackCollision(trackMesh);
    }
    // Built outside the world: its entity adds it.
    mRacecar.BuildVehicle(mDynamicsWorld.get());

    if (BulletVisualizer* visualizer = GetGlobalVisualizer())
    {
        visualizer->setDebugMode(btIDebugDraw::DBG_DrawWireframe);
        mDynamicsWorld->setDebugDrawer(visualizer);
    }
}

void BulletPhysicalWorld::DestroyWorld()
{
    if (!mDynamicsWorld)
    {
        return;
    }
    DestroyAllManagedObjects();
    DestroyAllManagedTriggers();
    // RemovePhysicalObject erases its object from this list, which is what ends the loop. These
    // objects are only detached, not deleted.
    while (!mAddedObjects.empty())
    {
        RemovePhysicalObject(*mAddedObjects.back());
    }
    while (!mAddedTriggers.empty())
    {
        RemovePhysicalTrigger(*mAddedTriggers.back());
    }
    mRacecar.ReleaseVehicle();
    while (!mTrackBodies.empty())
    {
        mTrackBodies.back()->RemoveFromWorld();
        mTrackBodies.pop_back();
    }
    mContactRecords.clear();
    // Bullet's world still uses the broadphase and the dispatcher in its destructor, and the
    // dispatcher uses pools of the configuration, so each user goes before what it uses.
    mDynamicsWorld.reset();
    mSolver.reset();
    mDispatcher.reset();
    mCollisionConfiguration.reset();
    mBroadphase.reset();
}

void BulletPhysicalWorld::RebuildRacecar()
{
    if (mDynamicsWorld)
    {
        mRacecar.RebuildVehicle(mDynamicsWorld.get());
    }
}

void BulletPhysicalWorld::Simulate()
{
    if (!mDynamicsWorld)
    {
        return;
    }
    mContactRecords.clear();
    // The step equals the fixed sub-step, so every call is exactly one internal step.
    mDynamicsWorld->stepSimulation(kWorldFixedStep, 1, kWorldFixedStep);
    mRacecar.UpdateAfterStep(mDynamicsWorld.get());
    // Entities are called only now, outside Bullet's step, so a handler that adds or removes
    // bodies does not alter the world while Bullet walks it.
    DispatchContacts();
}

void BulletPhysicalWorld::DispatchContacts()
{
    for (size_t index = 0; index < mContactRecords.size(); ++index)
    {
        // The record is copied and the size read anew on each pass, so a handler that changes the
        // list leaves no reference into freed storage.
        const ContactRecord record = mContactRecords[index];
        if (!record.first->IsCollidable() || !record.second->IsCollidable())
        {
            continue;
        }
        // Bullet's normal points from the second body towards the first. For a box resting on a
        // floor, with the box first, the box is given (0, 1, 0) and the floor (0, -1, 0); the
        // impulse is a magnitude and keeps its sign.
        SetDispatchValues(record.normal, record.force, record.impulse);
        record.first->OnCollide(*record.second);
        SetDispatchValues(-record.normal, -record.force, record.impulse);
        record.second->OnCollide(*record.first);
    }
}

void BulletPhysicalWorld::OnInternalTick(btDynamicsWorld* world, btScalar timeStep)
{
    BulletPhysicalWorld* self = static_cast<BulletPhysicalWorld*>(world->getWorldUserInfo());
    if (nullptr == self)
    {
        ReportError(__FILE__, __LINE__, "InternalError: The BulletPhysicalWorld was improperly set.");
        return;
    }
    self->CollectContacts(*world, timeStep);
}

void BulletPhysicalWorld::CollectContacts(btDynamicsWorld& world, btScalar timeStep)
{
    btDispatcher& dispatcher = *world.getDispatcher();
    for (int index = 0; index < dispatcher.getNumManifolds(); ++index)
    {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(index);
        const btCollisionObject& body0 = *manifold.getBody0();
        const btCollisionObject& body1 = *manifold.getBody1();
        if (IsAsleep(body0) || IsAsleep(body1))
        {
            continue;
        }
        Ostrel::Game::Entity* first = EntityOf(body0);
        Ostrel::Game::Entity* second = EntityOf(body1);
        // Without an entity on both sides there is no pair to tell. Bullet also keeps manifolds
        // for pairs whose bounding boxes overlap without touching, and those can have no points.
        if (nullptr == first || nullptr == second || 0 == manifold.getNumContacts())
        {
            continue;
        }
        const bool racecarAgainstTrack = EitherIsOfType(*first, *second, "RacecarEntity") &&
                                         EitherIsOfType(*first, *second, "RacetrackEntity");
        ContactRecord record{first, second, Vector3(), Vector3(), 0.0f};
        if (ChooseContactPoint(manifold, racecarAgainstTrack, timeStep, record))
        {
            mContactRecords.push_back(record);
        }
    }
}

const PhysicalRacecarInterface& BulletPhysicalWorld::GetRacecar(const size_t& /*index*/) const
{
    if (!mDynamicsWorld)
    {
        ReportError(__FILE__, __LINE__, "Error: The physical world has not been created.");
    }
    return mRacecar;
}

PhysicalRacecarInterface& BulletPhysicalWorld::GetRacecar(const size_t& /*index*/)
{
    if (!mDynamicsWorld)
    {
        ReportError(__FILE__, __LINE__, "Error: The physical world has not been created.");
    }
    return mRacecar;
}

bool BulletPhysicalWorld::SweepSphereTest(const SphereSweep& sweep)
{
    if (!mDynamicsWorld)
    {
        return false;
    }
    btSphereShape sphere(sweep.radius);
    // A sphere looks the same from every side, so identity rotations are enough for both ends of
    // the sweep.
    const btTransform from(btMatrix3x3::getIdentity(), ToBullet(sweep.from));
    const btTransform to(btMatrix3x3::getIdentity(), ToBullet(sweep.to));
    CollisionCallback callback;
    mDynamicsWorld->convexSweepTest(&sphere, from, to, callback, 0.0f);
    return callback.hit;
}

void BulletPhysicalWorld::SetTrackCollision(const Physics::CollisionMesh& mesh)
{
    if (!mDynamicsWorld)
    {
        ReportError(__FILE__, __LINE__, "The BulletWorld does not exist yet.");
        return;
    }
    // Each body keeps its own copy of the triangles, so a second call leaves the first body intact.
    std::unique_ptr<StaticMesh> body(new StaticMesh(mesh));
    if (nullptr == body->GetRigidBody())
    {
        return;
    }
    body->SetFriction(kTrackFriction);
    body->AddToWorld(*mDynamicsWorld);
    mTrackBodies.push_back(std::move(body));
}

void BulletPhysicalWorld::AddPhysicalObject(PhysicalObject& object)
{
    if (!mDynamicsWorld)
    {
        ReportError(__FILE__, __LINE__, "The BulletWorld does not exist yet.");
        return;
    }
    if (nullptr == object.GetRigidBody())
    {
        ReportError(__FILE__, __LINE__, "Expected PhysicalObject to have a rigid body.");
        return;
    }
    PhysicalWorldMembershipInterface* previous = object.GetMembership();
    if (nullptr != previous && this != previous)
    {
        // Bullet keeps a body in one world: the other world lets go of it.
        previous->ForgetObject(object);
    }
    object.AddToWorld(*mDynamicsWorld);
    // An object already in this world is not listed again: EraseItem strikes out a single entry,
    // so a second one would outlive the removal.
    if (this != previous)
    {
        mAddedObjects.push_back(&object);
        object.SetMembership(this);
    }
}

void BulletPhysicalWorld::RemovePhysicalObject(PhysicalObject& object)
{
    if (!mDynamicsWorld)
    {
        return;
    }
    if (nullptr == object.GetRigidBody())
    {
        ReportError(__FILE__, __LINE__, "Expected PhysicalObject to have a rigid body.");
        return;
    }
    if (this == object.GetMembership())
    {
        EraseItem(mAddedObjects, object);
        object.SetMembership(nullptr);
        object.RemoveFromWorld();
    }
}

void BulletPhysicalWorld::AddPhysicalTrigger(PhysicalTrigger& trigger)
{
    if (!mDynamicsWorld)
    {
        ReportError(__FILE__, __LINE__, "The BulletWorld does not exist yet.");
        return;
    }
    if (nullptr == trigger.GetGhostObject())
    {
        ReportError(__FILE__, __LINE__, "Expected PhysicalTrigger to have a GhostObject.");
        return;
    }
    PhysicalWorldMembershipInterface* previous = trigger.GetMembership();
    if (nullptr != previous && this != previous)
    {
        previous->ForgetTrigger(trigger);
    }
    // PhysicalTrigger::AddToWorld takes the ghost out before adding it, so a repeated call also
    // brings back one that SetAddedToWorld had lifted out.
    trigger.AddToWorld(*mDynamicsWorld);
    if (this != previous)
    {
        mAddedTriggers.push_back(&trigger);
        trigger.SetMembership(this);
    }
}

void BulletPhysicalWorld::RemovePhysicalTrigger(PhysicalTrigger& trigger)
{
    if (!mDynamicsWorld)
    {
        return;
    }
    if (nullptr == trigger.GetGhostObject())
    {
        ReportError(__FILE__, __LINE__, "Expected PhysicalTrigger to have a GhostObject.");
        return;
    }
    if (this == trigger.GetMembership())
    {
        EraseItem(mAddedTriggers, trigger);
        trigger.SetMembership(nullptr);
        trigger.RemoveFromWorld();
    }
}

// Reached through the object's membership, as when another world takes the object over. Unlike
// RemovePhysicalObject it does not check that the object belongs here, so callers have to go
// through GetMembership; it also calls UnlistObject.
void BulletPhysicalWorld::ForgetObject(PhysicalObject& object)
{
    EraseItem(mAddedObjects, object);
    object.SetMembership(nullptr);
    object.RemoveFromWorld();
    UnlistObject(object);
}

// The trigger's destructor calls this while the ghost still exists, so RemoveFromWorld can still
// take it out of Bullet.
void BulletPhysicalWorld::ForgetTrigger(PhysicalTrigger& trigger)
{
    EraseItem(mAddedTriggers, trigger);
    trigger.SetMembership(nullptr);
    trigger.RemoveFromWorld();
    UnlistTrigger(trigger);
}

} // namespace Physics
