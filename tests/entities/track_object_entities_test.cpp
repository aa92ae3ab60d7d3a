// The bases of track objects in a real physical world: bodies and triggers by collider shape, their
// placement with the centre-of-mass offset, falling out, resetting and replacing.

#include "entities/track_object_entities.h"
#include "entities/track_test_support.h"
#include "physics/physical_world.h"
#include "support/report_recorder.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

namespace
{

using Moravel::Math::CreateTranslationMatrix;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Vantorra::ColliderShape;
using Vantorra::PhysicalTrackObjectEntity;
using Vantorra::PhysicsDefinition;
using Vantorra::TriggerTrackObjectEntity;
using VantorraTest::ReportRecorder;

// Gives a throwaway game folder and a fresh Bullet world to each test, puts track object entities
// in that world and checks them from three sides: the entity's getters, the world's lists of
// objects and triggers, and the reports raised. A helper fills a definition with a fixed mass and
// friction, so the cases vary in shape, size and mesh file. Entities receive the world through
// CreatePhysics, not their constructor, and Simulate on the entity follows the world's own step,
// bringing the result back to the entity.
PhysicsDefinition Physics(ColliderShape shape, const Vector3& size, const std::string& file = "")
{
    PhysicsDefinition definition;
    definition.collider.shape = shape;
    definition.collider.size = size;
    definition.collider.file = file;
    definition.mass = 4.0f;
    definition.friction = 0.7f;
    return definition;
}

class TrackObjectTest : public ::testing::Test
{
protected:
    // The world gets a default-made collision mesh. No test supplies track geometry, and the
    // falling test relies on nothing stopping its body.
    void SetUp() override { mWorld.CreateWorld(Physics::CollisionMesh()); }
    void TearDown() override { mWorld.DestroyWorld(); }

    VantorraTest::TrackGameFolder mFolder;
    // Built from mFolder, so it must stay declared after it: members are initialised in
    // declaration order.
    const std::string mCube = mFolder.File("data/track_objects/box.msh");
    // Before "::" the compiler looks up only namespaces, types and templates, so this finds the
    // Physics namespace despite the function Physics above.
    Physics::BulletPhysicalWorld mWorld;
};

TEST_F(TrackObjectTest, PhysicalShapesMakeTheirBodies)
{
    // "body" says whether the shape yields a body at all, "moves" whether that body is dynamic.
    // Mesh is the case that separates them: it gets a body that stays fixed although its
    // definition carries a mass of 4.
    const struct
    {
        ColliderShape shape;
        bool body;
        bool moves;
    } cases[] = {
        {ColliderShape::Box, true, true},      {ColliderShape::Sphere, true, true},
        {ColliderShape::Cylinder, true, true}, {ColliderShape::Cone, true, true},
        {ColliderShape::Mesh, true, false},    {ColliderShape::Capsule, false, false},
        {ColliderShape::NoShape, false, false},
    };
    const Matrix4 spawn = CreateTranslationMatrix(1, 2, 3);
    for (const auto& entry : cases)
    {
        const int shape = static_cast<int>(entry.shape);
        ReportRecorder reports;
        // Made inside the loop so that it dies with its case. A body left behind would raise the
        // listed count above the 1 or 0 expected below.
        PhysicalTrackObjectEntity object(spawn, Vector3(0, 0.5f, 0));
        PhysicsDefinition definition = Physics(entry.shape, Vector3(1, 1, 1), mCube);
        object.CreatePhysics(mWorld, definition);
        EXPECT_TRUE(reports.Messages().empty()) << shape;
        EXPECT_EQ(entry.body, nullptr != object.GetBody()) << shape;
        EXPECT_EQ(entry.body, object.IsCollidable()) << shape;
        EXPECT_EQ(entry.body ? 1u : 0u, mWorld.GetListedObjects().size()) << shape;
        object.Simulate();
        // Without a body the entity stays at the plain spawn, offset not applied, and the checks
        // below would dereference a null body.
        if (!entry.body)
        {
            EXPECT_EQ(spawn, object.GetTransform()) << shape;
            EXPECT_EQ(Vector3(0, 0, 0), object.GetLinearVelocity()) << shape;
            continue;
        }
        // Bullet marks a fixed body by an inverse mass of zero.
        EXPECT_EQ(entry.moves, object.GetBody()->GetRigidBody()->getInvMass() > 0.0f) << shape;
        EXPECT_FLOAT_EQ(0.7f, object.GetBody()->GetRigidBody()->getFriction()) << shape;
        // The offset is added to the spawn: height 2 + 0.5 = 2.5.
        EXPECT_EQ(CreateTranslationMatrix(1, 2.5f, 3), object.GetBody()->GetTransform()) << shape;
        EXPECT_EQ(CreateTranslationMatrix(1, 2.5f, 3), object.GetTransform()) << shape;
        // Struck, a dynamic body moves; the mesh body is fixed.
        object.GetBody()->SetSleeping(false);
        // An impulse of 40 on a mass of 4 adds a speed of 10 along x. Bullet does not wake a body
        // for an impulse, hence the SetSleeping call first. With zero inverse mass the impulse
        // changes nothing.
        object.GetBody()->GetRigidBody()->applyCentralImpulse(btVector3(40, 0, 0));
        for (int step = 0; step < 10; ++step)
        {
            mWorld.Simulate();
        }
        object.Simulate();
        object.Update(0.01f);
        // x starts at 1, so passing 1.5 means a real move and not solver jitter.
        EXPECT_EQ(entry.moves, object.GetTransform().m[12] > 1.5f) << shape;
        // The graphic is drawn at the mesh origin: the body's transform less the offset.
        EXPECT_NEAR(object.GetTransform().m[13] - 0.5f, object.GetGraphic().GetTransform().m[13], 1e-4f) << shape;
    }
}

TEST_F(TrackObjectTest, ABodyFallingOutStaysOutUntilReset)
{
    PhysicalTrackObjectEntity object(CreateTranslationMatrix(0, -20, 0), Vector3(0, 0, 0));
    PhysicsDefinition definition = Physics(ColliderShape::Sphere, Vector3(0.5f, 0, 0));
    object.CreatePhysics(mWorld, definition);
    object.GetBody()->SetSleeping(false);
    int steps = 0;
    // The step limit ends the loop if the body never leaves the world; the assertion after it then
    // fails instead of the test hanging.
    while (object.GetBody()->IsAddedToWorld() && steps < 1000)
    {
        mWorld.Simulate();
        object.Simulate();
        ++steps;
    }
    ASSERT_FALSE(object.GetBody()->IsAddedToWorld());
    const Matrix4 last = object.GetTransform();
    EXPECT_LT(last.m[13], PhysicalTrackObjectEntity::kFallOutHeight);
    // Together with the check above, this pins removal to within one unit below the limit, so a
    // late removal fails too.
    EXPECT_GT(last.m[13], PhysicalTrackObjectEntity::kFallOutHeight - 1.0f);
    // A body still being simulated would keep falling here, so the exact comparison afterwards
    // would fail.
    for (int step = 0; step < 20; ++step)
    {
        mWorld.Simulate();
        object.Simulate();
    }
    EXPECT_EQ(last, object.GetTransform());

    object.Reset();
    EXPECT_TRUE(object.GetBody()->IsAddedToWorld());
    EXPECT_TRUE(object.GetBody()->IsSleeping());
    EXPECT_EQ(CreateTranslationMatrix(0, -20, 0), object.GetBody()->GetTransform());
}

TEST_F(TrackObjectTest, ASecondCreatePhysicsIsReportedAndReplacesTheBody)
{
    PhysicalTrackObjectEntity object(Matrix4(), Vector3(0, 0, 0));
    PhysicsDefinition box = Physics(ColliderShape::Box, Vector3(1, 1, 1));
    object.CreatePhysics(mWorld, box);
    // Counted after the first body exists, as the baseline. An equal count later shows that the
    // old body left Bullet's world too, not just the list.
    const int inWorld = mWorld.GetDynamicsWorld()->getNumCollisionObjects();
    ReportRecorder reports;
    object.CreatePhysics(mWorld, box);
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_NE(std::string::npos, reports.Messages()[0].find("This object already has a physical body."));
    EXPECT_EQ(1u, mWorld.GetListedObjects().size());
    EXPECT_EQ(mWorld.GetListedObjects()[0], object.GetBody());
    EXPECT_EQ(inWorld, mWorld.GetDynamicsWorld()->getNumCollisionObjects());
}

// The supported set differs from that of bodies: a sphere makes a body but no trigger. Unsupported
// shapes also raise a report here, where the physical entity stays silent.
TEST_F(TrackObjectTest, TriggerShapesMakeTheirTriggers)
{
    const struct
    {
        ColliderShape shape;
        bool trigger;
    } cases[] = {
        {ColliderShape::Box, true},     {ColliderShape::Cylinder, true}, {ColliderShape::Cone, true},
        {ColliderShape::Mesh, true},    {ColliderShape::Sphere, false},  {ColliderShape::Capsule, false},
        {ColliderShape::NoShape, false},
    };
    const Matrix4 spawn = CreateTranslationMatrix(4, 0, -2);
    for (const auto& entry : cases)
    {
        const int shape = static_cast<int>(entry.shape);
        ReportRecorder reports;
        TriggerTrackObjectEntity object("OilSpillEntity", spawn, Vector3(0, 0.1f, 0));
        PhysicsDefinition definition = Physics(entry.shape, Vector3(2, 0.2f, 2), mCube);
        object.CreatePhysics(mWorld, definition);
        EXPECT_EQ(entry.trigger, nullptr != object.GetTrigger()) << shape;
        EXPECT_EQ(entry.trigger ? 0u : 1u, reports.Messages().size()) << shape;
        // The count check above doesn't stop the test, so this guards the index.
        if (!reports.Messages().empty())
        {
            EXPECT_NE(std::string::npos, reports.Messages()[0].find("Not yet implemented.")) << shape;
        }
        EXPECT_EQ(entry.trigger ? 1u : 0u, mWorld.GetListedTriggers().size()) << shape;
        object.Simulate();
        // With a trigger the height is 0 + 0.1; without one the spawn is kept unshifted.
        EXPECT_EQ(entry.trigger ? CreateTranslationMatrix(4, 0.1f, -2) : spawn, object.GetTransform()) << shape;
    }
    // The last case makes no trigger, so this repeats that the earlier ones left the list as their
    // entities were destroyed.
    EXPECT_TRUE(mWorld.GetListedTriggers().empty());
}

TEST_F(TrackObjectTest, ObjectsOutlivingTheirWorldLetGoQuietly)
{
    // Held by pointer so the test can destroy them after the world, the reverse of the usual
    // order.
    auto object = std::make_unique<PhysicalTrackObjectEntity>(Matrix4(), Vector3(0, 0, 0));
    auto trigger = std::make_unique<TriggerTrackObjectEntity>("SpikeStripEntity", Matrix4(), Vector3(0, 0, 0));
    PhysicsDefinition box = Physics(ColliderShape::Box, Vector3(1, 1, 1));
    object->CreatePhysics(mWorld, box);
    trigger->CreatePhysics(mWorld, box);
    // TearDown calls DestroyWorld again, so a second call has to be harmless.
    mWorld.DestroyWorld();
    // Starts after the world is gone, so it records what the two destructors report.
    ReportRecorder reports;
    object.reset();
    trigger.reset();
    EXPECT_TRUE(reports.Messages().empty());
}

} // namespace
