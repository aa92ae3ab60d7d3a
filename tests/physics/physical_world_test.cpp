/*
 * Runs whole worlds step by step and checks what they do with objects, triggers, contacts and the
 * racecar. A typical test creates the world, adds objects, calls Simulate once for each 0.01 s
 * step and then reads transforms, contact records or what the entities noted when told.
 * CreateWorld has to come before anything is added, and the way an object is added decides whether
 * the world lists it and whether it deletes it. Manifolds filled by hand test the choice of the
 * reported contact point apart from any simulation.
 */
#include "physics/bullet_conversions.h"
#include "physics/collision_mesh.h"
#include "physics/dynamic_objects.h"
#include "physics/physical_entity.h"
#include "physics/physical_world.h"
#include "physics/static_objects.h"
#include "support/motion_helpers.h"
#include "support/physics_checks.h"
#include "support/report_recorder.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Physics::BulletPhysicalWorld;
using Physics::PhysicalObject;
using VantorraTest::ReportRecorder;

// An empty mesh gives a world without a track body, so the object counts below have no track in
// them.
const Physics::CollisionMesh kNoTrack;

using Journal = std::vector<std::string>;
using VantorraTest::ExpectVector;
using VantorraTest::Floor;

// Values are copied while the entity is being told, because the world's getters follow the current
// call: normal and force change sign between the two entities of a pair.
struct Contact
{
    std::string other;
    Vector3 normal;
    Vector3 force;
    float impulse;
};

// An entity that notes every contact the world dispatches to it, with the values readable during the call.
class ContactEntity : public Physics::PhysicalEntity
{
public:
    ContactEntity(const std::string& type, const Physics::PhysicalWorldInterface& world,
                  Journal* journal = nullptr)
        : PhysicalEntity(type), mWorld(world), mJournal(journal)
    {
        // Contacts are told only when both entities are collidable, so this is on from the start
        // and a test switches it off where it wants silence.
        SetCollidable(true);
    }

    void OnCollide(Ostrel::Game::Entity& other) override
    {
        contacts.push_back({other.GetEntityTypes().front(), mWorld.GetCollisionNormal(),
                            mWorld.GetCollisionForce(), mWorld.GetCollisionImpulse()});
        if (nullptr != mJournal)
        {
            // Entities given the same journal write into one list, which shows the order of calls
            // across both sides of a pair.
            mJournal->push_back(GetEntityTypes().front());
        }
    }

    std::vector<Contact> contacts;

private:
    const Physics::PhysicalWorldInterface& mWorld;
    Journal* mJournal;
};

// A box that notes its destruction.
class JournalBox : public Physics::DynamicBox
{
public:
    JournalBox(const std::string& name, Journal& journal)
        : DynamicBox(1.0f, 1, 1, 1), mName(name), mJournal(journal)
    {
    }
    // Runs before the DynamicBox destructor and writes through a reference, so the journal has to
    // outlive the box, even one that the world deletes.
    ~JournalBox() override { mJournal.push_back(mName); }

private:
    std::string mName;
    Journal& mJournal;
};

Matrix4 At(float x, float y, float z)
{
    return Moravel::Math::CreateTranslationMatrix(x, y, z);
}

// One internal step of 0.01 s per call: after two, v = 2 g dt and the body fell (1 + 2) g dt^2 (Bullet
// integrates the velocity first).
TEST(PhysicalWorld, TwoSimulatesAreTwoFixedStepsUnderGravity)
{
    BulletPhysicalWorld world;
    world.CreateWorld(kNoTrack);
    ASSERT_TRUE(world.IsWorldCreated());
    EXPECT_EQ(btVector3(0, -15, 0), world.GetDynamicsWorld()->getGravity());
    Physics::DynamicSphere ball(1.0f, 0.5f);
    ball.SetTransform(At(0, 10, 0));
    world.AddPhysicalObject(ball);
    world.Simulate();
    // With g = 15 and dt = 0.01 the first step gives a speed of 0.15 and a fall of 0.15 * 0.01 =
    // 0.0015. The second gives 0.3 and adds 0.003, which makes 0.0045.
    EXPECT_NEAR(-0.15f, ball.GetLinearVelocity().y, 1e-6f);
    EXPECT_NEAR(10.0f - 0.0015f, ball.GetTransform().m[13], 2e-6f);
    world.Simulate();
    EXPECT_NEAR(-0.3f, ball.GetLinearVelocity().y, 1e-6f);
    EXPECT_NEAR(10.0f - 0.0045f, ball.GetTransform().m[13], 2e-6f);
    world.RemovePhysicalObject(ball);
}

// A box dropped on a static box: the step in which they touch tells the first entity the normal n and
// then the second -n, with the same impulse and the force the impulse means over the step.
TEST(PhysicalWorld, ContactsReachBothEntitiesWithOpposedNormals)
{
    BulletPhysicalWorld world;
    world.CreateWorld(kNoTrack);
    Journal calls;
    ContactEntity groundEntity("Ground", world, &calls);
    ContactEntity crateEntity("Crate", world, &calls);
    Physics::StaticBox ground(10.0f, 1.0f, 10.0f);
    // The ground's top face is at y = 0 and the crate's lower face starts at 0.6 - 0.5 = 0.1, so
    // the first touch happens during a step.
    ground.SetTransform(At(0, -0.5f, 0));
    ground.SetEntity(&groundEntity);
    Physics::DynamicBox crate(5.0f, 1.0f, 1.0f, 1.0f);
    crate.SetTransform(At(0, 0.6f, 0));
    crate.SetEntity(&crateEntity);
    world.AddUnmanagedObject(&ground);
    world.AddUnmanagedObject(&crate);

    // Stopping at the first told contact keeps one entry per entity. Falling 0.1 takes about a
    // dozen steps; the limit of 100 only ends the loop if contact never comes.
    for (int step = 0; step < 100 && calls.empty(); ++step)
    {
        world.Simulate();
    }
    // One pair makes one record, however many points the two faces share, and it is told once to
    // each side.
    ASSERT_EQ(1u, world.GetContactRecords().size());
    ASSERT_EQ(2u, calls.size());
    const Physics::ContactRecord& record = world.GetContactRecords()[0];
    // Which body comes first is not for the test to assume, so the roles are read from the record.
    // The casts hold because both entities here are ContactEntity.
    ContactEntity& first = static_cast<ContactEntity&>(*record.first);
    ContactEntity& second = static_cast<ContactEntity&>(*record.second);
    EXPECT_EQ(first.GetEntityTypes().front(), calls[0]) << "the first entity is told first";
    ASSERT_EQ(1u, first.contacts.size());
    ASSERT_EQ(1u, second.contacts.size());
    EXPECT_EQ(second.GetEntityTypes().front(), first.contacts[0].other);

    const Contact& a = first.contacts[0];
    const Contact& b = second.contacts[0];
    EXPECT_NEAR(1.0f, std::fabs(a.normal.y), 1e-4f) << "a vertical normal";
    ExpectVector(a.normal * -1.0f, b.normal);
    EXPECT_GT(a.impulse, 0.0f);
    EXPECT_FLOAT_EQ(a.impulse, b.impulse);
    // Force is the impulse divided by the step length, along the normal told to the same entity:
    // an impulse of 2 would mean a force of 200.
    ExpectVector(a.normal * (a.impulse / 0.01f), a.force, 1e-3f);
    ExpectVector(b.normal * (b.impulse / 0.01f), b.force, 1e-3f);
    // The values stay readable after the step.
    ExpectVector(b.normal, world.GetCollisionNormal());

    world.DestroyWorld();
}

TEST(PhysicalWorld, OnlyCollidableTaggedPairsAreTold)
{
    BulletPhysicalWorld world;
    world.CreateWorld(kNoTrack);
    ContactEntity groundEntity("Ground", world);
    ContactEntity crateEntity("Crate", world);
    // One side off is enough: the ground stays collidable and still hears nothing.
    crateEntity.SetCollidable(false);
    Physics::StaticBox ground(10.0f, 1.0f, 10.0f);
    ground.SetTransform(At(0, -0.5f, 0));
    ground.SetEntity(&groundEntity);
    Physics::DynamicBox crate(5.0f, 1.0f, 1.0f, 1.0f);
    // Both boxes begin resting on the ground, bottom at 0.5 - 0.5 = 0, and stand three units
    // apart, so they cannot touch each other.
    crate.SetTransform(At(0, 0.5f, 0));
    crate.SetEntity(&crateEntity);
    Physics::DynamicBox untagged(5.0f, 1.0f, 1.0f, 1.0f);
    untagged.SetTransform(At(3, 0.5f, 0));
    world.AddPhysicalObject(ground);
    world.AddPhysicalObject(crate);
    world.AddPhysicalObject(untagged);

    for (int step = 0; step < 20; ++step)
    {
        world.Simulate();
    }
    // The crate's contacts are collected but not told; the untagged box makes no record at all.
    ASSERT_EQ(1u, world.GetContactRecords().size());
    EXPECT_TRUE(groundEntity.contacts.empty());
    EXPECT_TRUE(crateEntity.contacts.empty());
    // The flag is read at dispatch, so a single step starts the calls. A count of exactly one
    // shows that contacts from the silent steps were not saved up.
    crateEntity.SetCollidable(true);
    world.Simulate();
    EXPECT_EQ(1u, groundEntity.contacts.size());
    EXPECT_EQ(1u, crateEntity.contacts.size());
    world.DestroyWorld();
}

TEST(PhysicalWorld, ABodyFallingThroughATriggerKeepsFallingAndBothAreTold)
{
    BulletPhysicalWorld world;
    world.CreateWorld(kNoTrack);
    ContactEntity zoneEntity("Zone", world);
    ContactEntity ballEntity("Ball", world);
    // The zone spans -1 to 1 on each axis and the ball's centre starts at 1.5. Free fall over 80
    // steps covers 0.0015 * (80 * 81 / 2) = 4.86, down to about -3.4, so a ball held up by the
    // zone would fail the limit of -2.
    Physics::BoxTrigger zone(2, 2, 2);
    zone.SetEntity(&zoneEntity);
    world.AddUnmanagedTrigger(&zone);
    Physics::DynamicSphere ball(1.0f, 0.25f);
    ball.SetTransform(At(0, 1.5f, 0));
    ball.SetEntity(&ballEntity);
    world.AddPhysicalObject(ball);
    for (int step = 0; step < 80; ++step)
    {
        world.Simulate();
    }
    EXPECT_LT(ball.GetTransform().m[13], -2.0f) << "no contact response";
    EXPECT_FALSE(zoneEntity.contacts.empty());
    EXPECT_EQ(zoneEntity.contacts.size(), ballEntity.contacts.size());
    EXPECT_EQ("Ball", zoneEntity.contacts[0].other);
    world.DestroyWorld();
}

TEST(PhysicalWorld, SimulateWithoutAWorldDoesNothing)
{
    BulletPhysicalWorld world;
    world.Simulate();
    EXPECT_TRUE(world.GetContactRecords().empty());

    world.CreateWorld(kNoTrack);
    ContactEntity groundEntity("Ground", world);
    Physics::StaticBox ground(10.0f, 1.0f, 10.0f);
    ground.SetEntity(&groundEntity);
    world.AddPhysicalObject(ground);
    ContactEntity crateEntity("Crate", world);
    Physics::DynamicBox crate(5.0f, 1.0f, 1.0f, 1.0f);
    crate.SetEntity(&crateEntity);
    // The ground's top is at 0.5 and the crate's bottom at 0.4, so a step would move the crate and
    // report a contact. Finding neither afterwards shows that nothing was stepped.
    crate.SetTransform(At(0, 0.9f, 0));
    world.AddPhysicalObject(crate);
    world.DestroyWorld();
    EXPECT_FALSE(world.IsWorldCreated());
    world.Simulate();
    EXPECT_EQ(At(0, 0.9f, 0), crate.GetTransform());
    EXPECT_TRUE(crateEntity.contacts.empty());
}

TEST(PhysicalWorld, WallOrGroundByTheAngleOfTheNormal)
{
    // What counts is the angle between the normal and straight up, with the limit between 59 and
    // 61 degrees. Length does not matter, as (0, 3, 0) and (0, 0, -4) show, and a normal pointing
    // down is 180 degrees away, so a wall. The last two rows are too short to give a direction:
    // (0.000001, 0, 0) would be a wall at 90 degrees but is not taken as one.
    const struct
    {
        btVector3 normal;
        bool wall;
    } cases[] = {
        {btVector3(0, 1, 0), false},
        {btVector3(0, 3, 0), false},
        {btVector3(1, 1, 0), false},                              // 45 degrees
        {btVector3(std::sin(1.03f), std::cos(1.03f), 0), false},  // 59 degrees
        {btVector3(std::sin(1.065f), std::cos(1.065f), 0), true}, // 61 degrees
        {btVector3(1, 0, 0), true},
        {btVector3(0, 0, -4), true},
        {btVector3(0, -1, 0), true},
        {btVector3(0, 0, 0), false},
        {btVector3(0.000001f, 0, 0), false},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(row.wall, Physics::IsWallContact(row.normal))
            << row.normal.x() << ", " << row.normal.y() << ", " << row.normal.z();
    }
}

// Manifolds made by hand, so that the order of the points is ours.
class ManifoldTest : public ::testing::Test
{
protected:
    ManifoldTest() : mManifold(&mBodyA, &mBodyB, 0, 0.02f, 0.02f) {}

    void AddPoint(const btVector3& normal, btScalar distance, btScalar impulse)
    {
        btManifoldPoint point(btVector3(0, 0, 0), btVector3(0, 0, 0), normal, distance);
        // The manifold keeps a copy, so the impulse goes to the stored point through its index.
        // Bullet holds four points per manifold and replaces one when a fifth comes, so a test
        // should add no more than four.
        const int index = mManifold.addManifoldPoint(point);
        mManifold.getContactPoint(index).m_appliedImpulse = impulse;
    }

    // Declared ahead of the manifold, which keeps pointers to both bodies: members are built in
    // this order and destroyed in reverse.
    btCollisionObject mBodyA;
    btCollisionObject mBodyB;
    btPersistentManifold mManifold;
    Physics::ContactRecord mRecord{nullptr, nullptr, Vector3(), Vector3(), 0.0f};
};

// A wall hit followed by a stronger ground point still reads as the wall hit.
TEST_F(ManifoldTest, ARacecarWallHitKeepsItsOwnValues)
{
    AddPoint(btVector3(1, 0, 0), -0.01f, 5.0f);
    AddPoint(btVector3(0, 1, 0), -0.02f, 10.0f);
    // The flag marks a pair with a racecar: the wall point wins although the ground point is
    // deeper and has twice the impulse. Its force is 5 / 0.01 = 500 along x.
    ASSERT_TRUE(Physics::ChooseContactPoint(mManifold, true, 0.01f, mRecord));
    ExpectVector(Vector3(1, 0, 0), mRecord.normal);
    EXPECT_FLOAT_EQ(5.0f, mRecord.impulse);
    ExpectVector(Vector3(500, 0, 0), mRecord.force, 1e-3f);

    // Any other pair takes the best point, here the later one.
    ASSERT_TRUE(Physics::ChooseContactPoint(mManifold, false, 0.01f, mRecord));
    ExpectVector(Vector3(0, 1, 0), mRecord.normal);
    EXPECT_FLOAT_EQ(10.0f, mRecord.impulse);
}

TEST_F(ManifoldTest, ARacecarOnlyOnTheGroundMakesNoRecord)
{
    AddPoint(btVector3(0, 1, 0), -0.01f, 5.0f);
    // Tilted by atan(0.2), about 11 degrees, this still counts as ground. With no wall point the
    // racecar pair makes no record, while the same points give one to any other pair.
    AddPoint(btVector3(0.2f, 1, 0), -0.02f, 6.0f);
    EXPECT_FALSE(Physics::ChooseContactPoint(mManifold, true, 0.01f, mRecord));
    EXPECT_TRUE(Physics::ChooseContactPoint(mManifold, false, 0.01f, mRecord));
}

TEST_F(ManifoldTest, SeparatedPointsWithoutImpulseMakeNoRecord)
{
    // A positive distance is a gap. Both gaps are below the manifold's 0.02 threshold, but without
    // an impulse they are no touch, not even the wall normal in a racecar pair.
    AddPoint(btVector3(0, 1, 0), 0.01f, 0.0f);
    AddPoint(btVector3(1, 0, 0), 0.015f, 0.0f);
    EXPECT_FALSE(Physics::ChooseContactPoint(mManifold, false, 0.01f, mRecord));
    EXPECT_FALSE(Physics::ChooseContactPoint(mManifold, true, 0.01f, mRecord));
    // A later, shallower point with no more impulse is not taken over a deeper one.
    AddPoint(btVector3(1, 0, 0), -0.03f, 0.0f);
    // Depth alone is enough for a record when the impulse is zero, and at equal impulse the point
    // 0.03 deep stays chosen over the later one at 0.01.
    AddPoint(btVector3(0, 1, 0), -0.01f, 0.0f);
    ASSERT_TRUE(Physics::ChooseContactPoint(mManifold, false, 0.01f, mRecord));
    ExpectVector(Vector3(1, 0, 0), mRecord.normal);
}

TEST(PhysicalWorld, DestroyingAnObjectDependsOnHowItWasAdded)
{
    BulletPhysicalWorld world;
    world.CreateWorld(kNoTrack);
    Journal deleted;
    // Three ways in: AddPhysicalObject leaves the object to its caller, AddUnmanagedObject lists
    // it without owning it, and AddManagedObject lists it and takes over its deletion.
    JournalBox plain("plain", deleted);
    JournalBox* listed = new JournalBox("listed", deleted);
    JournalBox* owned = new JournalBox("owned", deleted);
    world.AddPhysicalObject(plain);
    world.AddUnmanagedObject(listed);
    world.AddManagedObject(owned);
    EXPECT_EQ(3, world.GetDynamicsWorld()->getNumCollisionObjects());

    // For an object the world does not own, destroying means only taking it out, so the journal
    // stays empty until the owned box goes.
    world.DestroyManagedObject(&plain);
    EXPECT_FALSE(plain.IsAddedToWorld());
    world.DestroyManagedObject(listed);
    EXPECT_FALSE(listed->IsAddedToWorld());
    EXPECT_TRUE(world.GetListedObjects() == std::vector<PhysicalObject*>{owned});
    EXPECT_TRUE(deleted.empty());
    world.DestroyManagedObject(owned);
    EXPECT_EQ(Journal{"owned"}, deleted);
    EXPECT_TRUE(world.GetListedObjects().empty());
    EXPECT_EQ(0, world.GetDynamicsWorld()->getNumCollisionObjects());
    // Still the caller's to delete: the world dropped it from its list without freeing it.
    delete listed;
    world.DestroyWorld();
}

// Destroying the world leaves nothing behind that points into it: every object and trigger it added is
// taken out, listed or not, the owned ones are deleted newest first, and the racecar lets go of it too.
TEST(PhysicalWorld, DestroyWorldTakesEverythingOutNewestFirst)
{
    ReportRecorder reports;
    Journal deleted;
    // Held outside the world's block, so that these objects outlive the world and can be checked
    // for pointers left into it.
    std::unique_ptr<JournalBox> plain(new JournalBox("plain", deleted));
    std::unique_ptr<JournalBox> listed(new JournalBox("listed", deleted));
    std::unique_ptr<Physics::BoxTrigger> plainTrigger(new Physics::BoxTrigger(1, 1, 1));
    std::unique_ptr<Physics::BoxTrigger> listedTrigger(new Physics::BoxTrigger(1, 1, 1));
    {
        BulletPhysicalWorld world;
        world.CreateWorld(Floor(10.0f));
        world.AddManagedObject(new JournalBox("first", deleted));
        world.AddUnmanagedObject(listed.get());
        world.AddManagedObject(new JournalBox("second", deleted));
        world.AddManagedObject(new JournalBox("third", deleted));
        world.AddPhysicalObject(*plain);
        world.AddManagedTrigger(new Physics::BoxTrigger(1, 1, 1));
        world.AddUnmanagedTrigger(listedTrigger.get());
        world.AddPhysicalTrigger(*plainTrigger);
        // The racecar starts out parked, so it is put in here to give DestroyWorld a chassis to
        // take out as well.
        world.GetRacecar(0).SetAddedToWorld(true);
        world.Simulate();

        world.DestroyWorld();
        // The unmanaged box added between first and second is missing here: only owned boxes are
        // deleted, in reverse order of adding.
        EXPECT_EQ((Journal{"third", "second", "first"}), deleted);
        EXPECT_FALSE(world.IsWorldCreated());
        EXPECT_EQ(nullptr, world.GetDynamicsWorld());
        EXPECT_TRUE(world.GetListedObjects().empty());
        EXPECT_TRUE(world.GetListedTriggers().empty());
        for (PhysicalObject* object :
             {static_cast<PhysicalObject*>(plain.get()), static_cast<PhysicalObject*>(listed.get())})
        {
            EXPECT_FALSE(object->IsAddedToWorld());
            EXPECT_EQ(nullptr, object->GetWorld());
        }
        EXPECT_EQ(nullptr, plainTrigger->GetWorld());
        EXPECT_EQ(nullptr, listedTrigger->GetWorld());

        // Owners that clean up after the world are not an error.
        world.DestroyManagedObject(listed.get());
        world.RemovePhysicalObject(*plain);
        world.DestroyManagedTrigger(listedTrigger.get());
        world.RemovePhysicalTrigger(*plainTrigger);
        EXPECT_TRUE(reports.Messages().empty());

        // A world made again starts afresh and is destroyed with its owner.
        world.CreateWorld(kNoTrack);
        // No DestroyWorld follows: the end of the block destroys the world, which deletes this box
        // and lets go of plain.
        world.AddManagedObject(new JournalBox("fourth", deleted));
        world.AddPhysicalObject(*plain);
    }
    EXPECT_EQ((Journal{"third", "second", "first", "fourth"}), deleted);
    EXPECT_FALSE(plain->IsAddedToWorld());
    EXPECT_EQ(nullptr, plain->GetWorld());
}

// An owner that deletes its object or trigger without taking it out first leaves the world no dangling
// pointer (AddressSanitizer watches the later destroy).
TEST(PhysicalWorld, AnObjectDeletedInsideTheWorldIsForgotten)
{
    BulletPhysicalWorld world;
    world.CreateWorld(kNoTrack);
    std::unique_ptr<Physics::DynamicBox> box(new Physics::DynamicBox(1.0f, 1, 1, 1));
    std::unique_ptr<Physics::BoxTrigger> trigger(new Physics::BoxTrigger(1, 1, 1));
    world.AddUnmanagedObject(box.get());
    world.AddUnmanagedTrigger(trigger.get());
    // Nothing but the deletion happens here, so it has to clear both the world's lists and
    // Bullet's own.
    box.reset();
    trigger.reset();
    EXPECT_TRUE(world.GetListedObjects().empty());
    EXPECT_TRUE(world.GetListedTriggers().empty());
    EXPECT_EQ(0, world.GetDynamicsWorld()->getNumCollisionObjects());
    world.Simulate();
    world.DestroyWorld();
}

TEST(PhysicalWorld, SphereSweepsHitBodiesTriggersAndTheTrack)
{
    BulletPhysicalWorld world;
    // The braces hold start, end and radius. Without a world there is nothing to hit, so the
    // answer is false.
    EXPECT_FALSE(world.SweepSphereTest({Vector3(0, 1, 0), Vector3(0, -1, 0), 0.1f}));
    world.CreateWorld(Floor(5.0f));
    EXPECT_TRUE(world.SweepSphereTest({Vector3(0, 1, 0), Vector3(0, -1, 0), 0.1f})) << "the track";
    // The sphere's lowest point passes 2 - 0.5 = 1.5 above the track. The same sweep hits once the
    // box stands in its way at x = 10, so this is the control.
    EXPECT_FALSE(world.SweepSphereTest({Vector3(0, 2, 0), Vector3(20, 2, 0), 0.5f})) << "empty space";

    Physics::DynamicBox box(1.0f, 1, 1, 1);
    box.SetTransform(At(10, 2, 0));
    world.AddPhysicalObject(box);
    Physics::BoxTrigger trigger(1, 1, 1);
    // Placed along z so that the sweep toward +20 meets only the trigger and the one toward -20
    // nothing. Triggers count as hits although they do not push.
    trigger.SetTransform(At(0, 2, 10));
    world.AddPhysicalTrigger(trigger);
    EXPECT_TRUE(world.SweepSphereTest({Vector3(0, 2, 0), Vector3(20, 2, 0), 0.5f})) << "the box";
    EXPECT_TRUE(world.SweepSphereTest({Vector3(0, 2, 0), Vector3(0, 2, 20), 0.5f})) << "the trigger";
    EXPECT_FALSE(world.SweepSphereTest({Vector3(0, 2, 0), Vector3(0, 2, -20), 0.5f}));
    world.DestroyWorld();
}

TEST(PhysicalWorld, MisuseIsReported)
{
    ReportRecorder reports;
    BulletPhysicalWorld world;
    world.GetRacecar(0);
    Physics::DynamicBox box(1.0f, 1, 1, 1);
    world.AddPhysicalObject(box);
    Physics::BoxTrigger trigger(1, 1, 1);
    world.AddPhysicalTrigger(trigger);
    EXPECT_EQ((std::vector<std::string>{"Error: The physical world has not been created.",
                                        "The BulletWorld does not exist yet.",
                                        "The BulletWorld does not exist yet."}),
              reports.Messages());

    reports.Clear();
    world.CreateWorld(kNoTrack);
    world.CreateWorld(kNoTrack);
    world.AddManagedObject(nullptr);
    world.DestroyManagedObject(nullptr);
    world.AddManagedTrigger(nullptr);
    world.DestroyManagedTrigger(nullptr);
    EXPECT_EQ((std::vector<std::string>{"Error: World already created, destroy it first!",
                                        "Expected physicalObject to be a valid PhysicalObject.",
                                        "Expected physicalObject to be a valid PhysicalObject.",
                                        "Expected managed physicalTrigger to be a valid PhysicalTrigger.",
                                        "Expected physicalTrigger to be a valid PhysicalTrigger."}),
              reports.Messages());

    // Meshes Bullet could not take leave their object and trigger without a body or ghost.
    Physics::CollisionMesh broken;
    broken.vertices = {{0, 0, 0}};
    // Two indices cannot make a triangle, so neither shape is built. What the constructors report
    // is cleared before the calls under test.
    broken.indices = {0, 0};
    Physics::StaticMesh mesh(broken);
    Physics::MeshTrigger meshTrigger(broken);
    reports.Clear();
    world.AddPhysicalObject(mesh);
    world.RemovePhysicalObject(mesh);
    world.AddPhysicalTrigger(meshTrigger);
    EXPECT_EQ((std::vector<std::string>{"Expected PhysicalObject to have a rigid body.",
                                        "Expected PhysicalObject to have a rigid body.",
                                        "Expected PhysicalTrigger to have a GhostObject."}),
              reports.Messages());
    world.DestroyWorld();
}

TEST(PhysicalWorld, TheRacecarIsBuiltWithTheWorldAndRebuiltInIt)
{
    BulletPhysicalWorld world;
    world.CreateWorld(kNoTrack);
    // The racecar belongs to the world object and not to one CreateWorld, so this reference stays
    // good through DestroyWorld and the next CreateWorld; only the vehicle behind it comes and
    // goes.
    Physics::BulletPhysicalRacecar& car = static_cast<Physics::BulletPhysicalRacecar&>(world.GetRacecar(0));
    ASSERT_NE(nullptr, car.GetVehicle());
    EXPECT_EQ(world.GetDynamicsWorld(), car.GetWorld());
    EXPECT_FALSE(car.IsAddedToWorld());
    car.SetAddedToWorld(true);
    car.SetTransform(At(1, 2, 3));
    // A rebuild has to carry over the transform and whether the car was in the world. The
    // transform is read from the chassis in Bullet, and a count of 1 shows that the old chassis
    // did not stay behind.
    world.RebuildRacecar();
    EXPECT_TRUE(car.IsAddedToWorld());
    EXPECT_EQ(At(1, 2, 3), Physics::ToMatrix4(car.GetChassisBody()->getWorldTransform()));
    EXPECT_EQ(1, world.GetDynamicsWorld()->getNumCollisionObjects());

    world.DestroyWorld();
    EXPECT_EQ(nullptr, car.GetVehicle());
    EXPECT_EQ(nullptr, car.GetWorld());
    EXPECT_FALSE(car.IsAddedToWorld());
    world.CreateWorld(kNoTrack);
    EXPECT_NE(nullptr, car.GetVehicle());
}

} // namespace
