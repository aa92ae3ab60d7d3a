/*
 * Checks the wrappers around Bullet rigid bodies: their shapes and masses, how they enter and
 * leave a world, how they are moved, and how they behave in a running simulation. Most tests make
 * an object, put it into a small test world, step that world and read the result through the
 * wrapper or from the Bullet body below it. An object remembers its world once it has been added,
 * so it can be parked and brought back until it is removed for good. Meshes Bullet could not use
 * must leave an object without a body that still accepts calls, and reports are recorded to check
 * the messages.
 */
#include "gvn/core/gvn_mesh_data.h"
#include "gvn/core/gvn_mesh_file.h"
#include "moravel/math/mv_matrix.h"
#include "physics/collision_mesh.h"
#include "physics/dynamic_objects.h"
#include "physics/physical_entity.h"
#include "physics/static_objects.h"
#include "support/bullet_test_world.h"
#include "support/log_capture.h"
#include "support/ostrel_journal.h"
#include "support/physics_checks.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Physics::PhysicalObject;
using VantorraTest::BulletTestWorld;
using VantorraTest::ExpectVector;
using VantorraTest::Floor;
using VantorraTest::ReportRecorder;

namespace
{

// Two triangles sharing an edge: a 4 x 4 square in the plane y = 0.
btVector3 HalfExtents(const PhysicalObject& object)
{
    // The object must have a body, as the pointer is followed without a test.
    const btCollisionShape* shape = object.GetRigidBody()->getCollisionShape();
    // Bullet's cylinder and box are unrelated classes that each define this getter, so the cast
    // has to follow the shape's real type. Any shape that is not this cylinder type is taken for a
    // box, so pass nothing else.
    if (shape->getShapeType() == CYLINDER_SHAPE_PROXYTYPE)
    {
        // Bullet keeps these half extents reduced by the collision margin; this getter adds the
        // margin back and gives the outer size that was asked for.
        return static_cast<const btCylinderShape*>(shape)->getHalfExtentsWithMargin();
    }
    return static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
}

TEST(PhysicalObjects, BoxesAndCylindersHaveTheHalfExtentsOfTheirSizes)
{
    const struct
    {
        const char* what;
        std::shared_ptr<PhysicalObject> object;
        int shapeType;
        // Half of each full size: a box of 2, 4, 6 has 1, 2, 3, and a cylinder of radius 0.5 and
        // height 3 has 0.5, 1.5, 0.5 with its axis along y.
        btVector3 halfExtents;
        // Bullet stores 1 / mass, so mass 2 gives 0.5. Zero marks a body that nothing can push, as
        // for the static box.
        float inverseMass;
    } cases[] = {
        {"DynamicCylinder(2, 0.5, 3)", std::make_shared<Physics::DynamicCylinder>(2.0f, 0.5f, 3.0f),
         CYLINDER_SHAPE_PROXYTYPE, btVector3(0.5f, 1.5f, 0.5f), 0.5f},
        {"DynamicBox(1, 2, 4, 6)", std::make_shared<Physics::DynamicBox>(1.0f, 2.0f, 4.0f, 6.0f),
         BOX_SHAPE_PROXYTYPE, btVector3(1, 2, 3), 1.0f},
        {"StaticBox(2, 4, 6)", std::make_shared<Physics::StaticBox>(2.0f, 4.0f, 6.0f), BOX_SHAPE_PROXYTYPE,
         btVector3(1, 2, 3), 0.0f},
    };
    for (const auto& row : cases)
    {
        // Stops the test before the lines below follow a null body.
        ASSERT_NE(nullptr, row.object->GetRigidBody()) << row.what;
        EXPECT_EQ(row.shapeType, row.object->GetRigidBody()->getCollisionShape()->getShapeType()) << row.what;
        ExpectVector(row.halfExtents, HalfExtents(*row.object), row.what);
        EXPECT_FLOAT_EQ(row.inverseMass, row.object->GetRigidBody()->getInvMass()) << row.what;
    }
}

TEST(PhysicalObjects, SpheresConesAndBulletsDefaults)
{
    const Physics::DynamicSphere sphere(3.0f, 0.75f);
    const btCollisionShape* sphereShape = sphere.GetRigidBody()->getCollisionShape();
    // The type is asserted first because the static_cast below it checks nothing.
    ASSERT_EQ(SPHERE_SHAPE_PROXYTYPE, sphereShape->getShapeType());
    EXPECT_FLOAT_EQ(0.75f, static_cast<const btSphereShape*>(sphereShape)->getRadius());

    const Physics::DynamicCone cone(1.0f, 0.5f, 2.0f);
    const btCollisionShape* coneShape = cone.GetRigidBody()->getCollisionShape();
    ASSERT_EQ(CONE_SHAPE_PROXYTYPE, coneShape->getShapeType());
    EXPECT_FLOAT_EQ(0.5f, static_cast<const btConeShape*>(coneShape)->getRadius());
    EXPECT_FLOAT_EQ(2.0f, static_cast<const btConeShape*>(coneShape)->getHeight()) << "the full height";
    EXPECT_EQ(1, static_cast<const btConeShape*>(coneShape)->getConeUpIndex()) << "standing on y";

    const btRigidBody& body = *sphere.GetRigidBody();
    // From here on the values are the ones Bullet gives a body when none are set, so the wrapper
    // must not put in its own.
    EXPECT_FLOAT_EQ(0.5f, body.getFriction());
    EXPECT_FLOAT_EQ(0.0f, body.getRestitution());
    EXPECT_FLOAT_EQ(0.0f, body.getLinearDamping());
    EXPECT_FLOAT_EQ(0.8f, body.getLinearSleepingThreshold());
    EXPECT_FLOAT_EQ(1.0f, body.getAngularSleepingThreshold());
    // Bullet stores inverse inertia, where zero would mean that no torque can turn the body. A
    // positive value shows that the inertia was worked out from the shape.
    EXPECT_GT(body.getInvInertiaDiagLocal().x(), 0.0f) << "a dynamic body turns";
    EXPECT_EQ(Matrix4::Identity(), sphere.GetTransform());
}

TEST(PhysicalObjects, AddedFlagFollowsTheWorldAndParking)
{
    BulletTestWorld world;
    Physics::DynamicBox box(1.0f, 1, 1, 1);
    EXPECT_FALSE(box.IsAddedToWorld());
    // This call can only bring a body back to a world it already knows; the first entry has to go
    // through AddToWorld.
    box.SetAddedToWorld(true);
    EXPECT_FALSE(box.IsAddedToWorld()) << "never added: no world to go back to";
    EXPECT_EQ(0, world.ObjectCount());

    box.AddToWorld(world.World());
    EXPECT_TRUE(box.IsAddedToWorld());
    EXPECT_EQ(&world.World(), box.GetWorld());
    EXPECT_EQ(1, world.ObjectCount());

    // Bullet adds forces up on the body until they are cleared. A force left over from before
    // parking would act in the first step after the return.
    box.GetRigidBody()->applyCentralForce(btVector3(5, 0, 0));
    box.SetAddedToWorld(false);
    EXPECT_FALSE(box.IsAddedToWorld());
    EXPECT_EQ(0, world.ObjectCount());
    EXPECT_EQ(btVector3(0, 0, 0), box.GetRigidBody()->getTotalForce()) << "parking clears the forces";

    // Called twice on purpose: the second call must not register the body with the world again.
    box.SetAddedToWorld(true);
    box.SetAddedToWorld(true);
    EXPECT_TRUE(box.IsAddedToWorld());
    EXPECT_EQ(1, world.ObjectCount()) << "added once";

    // Removing goes further than parking. Parking takes the body out but keeps the world pointer
    // for the return; this clears the pointer too.
    box.RemoveFromWorld();
    EXPECT_FALSE(box.IsAddedToWorld());
    EXPECT_EQ(nullptr, box.GetWorld());
    EXPECT_EQ(0, world.ObjectCount());
    box.SetAddedToWorld(true);
    EXPECT_FALSE(box.IsAddedToWorld()) << "removed: the world is forgotten";
}

TEST(PhysicalObjects, AnObjectDeletedWhileInTheWorldLeavesItFirst)
{
    // Declared before the objects, so it is still there when their destructors take them out of
    // it.
    BulletTestWorld world;
    std::unique_ptr<PhysicalObject> box(new Physics::DynamicBox(1.0f, 1, 1, 1));
    std::unique_ptr<PhysicalObject> ground(new Physics::StaticMesh(Floor(2.0f)));
    std::unique_ptr<PhysicalObject> parked(new Physics::DynamicSphere(1.0f, 1));
    box->AddToWorld(world.World());
    ground->AddToWorld(world.World());
    parked->AddToWorld(world.World());
    // The third object is parked: it is not in the world but still knows it. Its destructor must
    // cope with that state as well, and it is why two objects are counted below.
    parked->SetAddedToWorld(false);
    world.Step();
    ASSERT_EQ(2, world.ObjectCount());
    box.reset();
    ground.reset();
    parked.reset();
    EXPECT_EQ(0, world.ObjectCount());
    // Stepping and tearing the world down touches nothing that was freed (AddressSanitizer watches).
    world.Step();
}

TEST(PhysicalObjects, TransformsAndVelocities)
{
    BulletTestWorld world;
    Physics::DynamicBox box(1.0f, 1, 1, 1);
    // A turn about a slanted axis fills the whole rotation part, so a swapped row or column in the
    // conversion to Bullet and back would show.
    Matrix4 placed = Moravel::Math::CreateRotationMatrix({0.3f, 1, -0.2f}, 2.1f);
    placed.m[12] = 4;
    placed.m[13] = -1;
    placed.m[14] = 0.25f;
    box.SetTransform(placed);
    EXPECT_EQ(placed, box.GetTransform());

    box.SetLinearVelocity({3, -4, 5});
    EXPECT_EQ(Vector3(3, -4, 5), box.GetLinearVelocity());
    // Horizontal means that y is dropped; x and z stay as they are and are not rescaled.
    EXPECT_EQ(Vector3(3, 0, 5), box.GetHorizontalVelocity());
    box.SetAngularVelocity({0, 2, 0});
    EXPECT_EQ(btVector3(0, 2, 0), box.GetRigidBody()->getAngularVelocity());
    box.SetFriction(0.2f);
    // Linear damping comes first, then angular; two different values show a mix-up.
    box.SetDamping(0.1f, 0.3f);
    EXPECT_FLOAT_EQ(0.2f, box.GetRigidBody()->getFriction());
    EXPECT_FLOAT_EQ(0.1f, box.GetRigidBody()->getLinearDamping());
    EXPECT_FLOAT_EQ(0.3f, box.GetRigidBody()->getAngularDamping());
}

TEST(PhysicalObjects, GravityScaleNeedsABodyInAWorld)
{
    ReportRecorder reports;
    BulletTestWorld world;
    Physics::DynamicSphere sphere(1.0f, 0.5f);
    // Without a world there is no gravity to scale, so the call is reported and does nothing else
    // that this test relies on.
    sphere.SetGravityScale(0.5f);
    EXPECT_EQ((std::vector<std::string>{"The body has not been added to the bullet world yet."}),
              reports.Messages());

    sphere.AddToWorld(world.World());
    sphere.SetGravityScale(0.5f);
    // The test world pulls with -15 along y, and half of that is -7.5.
    EXPECT_EQ(btVector3(0, -7.5f, 0), sphere.GetRigidBody()->getGravity());
    // Parked, the world is still known.
    sphere.SetAddedToWorld(false);
    sphere.SetGravityScale(2.0f);
    // The scale applies to the world's gravity, not to the body's current one: 2 * -15 = -30,
    // where scaling the earlier -7.5 would give -15.
    EXPECT_EQ(btVector3(0, -30, 0), sphere.GetRigidBody()->getGravity());
    // Still the one message from before the body was added, so neither later call was reported.
    EXPECT_EQ(1u, reports.Messages().size());
    sphere.RemoveFromWorld();
}

TEST(PhysicalObjects, SleepingIsAnActivationState)
{
    Physics::DynamicBox box(1.0f, 1, 1, 1);
    box.GetRigidBody()->applyCentralForce(btVector3(0, 9, 0));
    // Falling asleep also drops the pending force, so it cannot act after the body wakes.
    box.SetSleeping(true);
    EXPECT_TRUE(box.IsSleeping());
    EXPECT_EQ(btVector3(0, 0, 0), box.GetRigidBody()->getTotalForce());
    box.SetSleeping(false);
    EXPECT_FALSE(box.IsSleeping());
    EXPECT_EQ(ACTIVE_TAG, box.GetRigidBody()->getActivationState());

    // Bullet's setActivationState leaves a body in this state alone, so the request to sleep has
    // no effect. The forced setter is needed to get into the state here.
    box.GetRigidBody()->forceActivationState(DISABLE_DEACTIVATION);
    box.SetSleeping(true);
    EXPECT_FALSE(box.IsSleeping()) << "a body that may not sleep keeps its state";
}

TEST(PhysicalObjects, ABodyFallsLandsAndRestsOnAStaticBox)
{
    BulletTestWorld world;
    // The box is 1 high and centred on the origin, which puts its top face at y = 0.5.
    Physics::StaticBox ground(10, 1, 10);
    Physics::DynamicSphere ball(1.0f, 0.5f);
    ball.SetTransform(Moravel::Math::CreateTranslationMatrix(0, 3, 0));
    ground.AddToWorld(world.World());
    ball.AddToWorld(world.World());

    // Two fixed steps of free fall under (0, -15, 0): the velocity grows first, then moves the body.
    world.Step(2);
    // Each step lasts 0.01 s. The first makes the speed 0.15 and moves the ball 0.0015, the second
    // makes it 0.3 and moves the ball 0.003. Moving before updating the speed would give 0 and
    // 0.0015 instead.
    EXPECT_NEAR(3.0f - 0.0015f - 0.003f, ball.GetTransform().m[13], 1e-5f);
    EXPECT_NEAR(-0.3f, ball.GetLinearVelocity().y, 1e-5f);

    // Two more seconds: the ball has 2 units to fall, which takes about half a second at 15, and
    // the rest lets it settle.
    world.Step(200);
    // The centre rests one radius above the face: 0.5 + 0.5 = 1. The tolerance leaves room for the
    // small overlap or gap Bullet allows at a contact.
    EXPECT_NEAR(1.0f, ball.GetTransform().m[13], 0.02f) << "resting on the top face at y = 0.5";
    const Vector3 velocity = ball.GetLinearVelocity();
    EXPECT_LT(Moravel::Math::Magnitude(&velocity), 0.05f);
    EXPECT_GT(world.ContactPoints(ball.GetRigidBody(), ground.GetRigidBody()), 0);

    ball.RemoveFromWorld();
    ground.RemoveFromWorld();
}

TEST(PhysicalObjects, AStaticMeshHoldsItsOwnTrianglesAndCarriesABody)
{
    BulletTestWorld world;
    std::unique_ptr<Physics::StaticMesh> floor;
    {
        // The source mesh dies at the end of this block. Bullet's triangle shapes refer to vertex
        // and index arrays without copying them, so the object must keep its own for the steps
        // below.
        const Physics::CollisionMesh source = Floor(2.0f);
        floor.reset(new Physics::StaticMesh(source));
    }
    EXPECT_EQ(2, floor->GetTriangleCount());
    EXPECT_EQ(TRIANGLE_MESH_SHAPE_PROXYTYPE, floor->GetRigidBody()->getCollisionShape()->getShapeType());
    EXPECT_EQ(0.0f, floor->GetRigidBody()->getInvMass());

    Physics::DynamicBox crate(2.0f, 1, 1, 1);
    // Placed off the centre, at x = 0.5 and z = -0.5, and well inside the floor's edges.
    crate.SetTransform(Moravel::Math::CreateTranslationMatrix(0.5f, 2, -0.5f));
    floor->AddToWorld(world.World());
    crate.AddToWorld(world.World());
    world.Step(200);
    // The floor lies at y = 0 and the crate is 1 high, so its centre rests at 0.5.
    EXPECT_NEAR(0.5f, crate.GetTransform().m[13], 0.02f)
        << "the crate rests on the mesh, which outlived its source";
    crate.RemoveFromWorld();
    floor->RemoveFromWorld();
}

TEST(PhysicalObjects, AStaticMeshFromAMeshFileCarriesABody)
{
    std::vector<Galvanor::Core::MeshVertex> records(4);
    for (size_t index = 0; index < 4; ++index)
    {
        // Builds engine mesh data with the same floor, so that the shape and the file below start
        // from known triangles.
        Galvanor::Core::SetVertexPosition(records[index], Floor(2.0f).vertices[index]);
    }
    const std::unique_ptr<Galvanor::Core::MeshData> data = Galvanor::Core::MeshData::CreateFromVertexData(
        records, Floor(2.0f).indices, Galvanor::Core::MeshPositions, nullptr);
    ASSERT_NE(nullptr, data);
    // The shape can also be made straight from mesh data, without a file or a body; two triangles
    // must come through.
    const std::unique_ptr<Physics::CollisionShape> shape = Physics::CreateTriangleMeshShape(*data);
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(2, shape->GetTriangleCount());

    VantorraTest::ScratchFolder folder;
    const std::string path = folder.File("floor.msh");
    ASSERT_TRUE(Galvanor::Core::SaveMeshFile(*data, path, Galvanor::Core::kBinaryMeshFormat));
    BulletTestWorld world;
    // The braces are needed: with round ones this line would declare a function that takes a
    // CollisionMesh named path.
    Physics::StaticMesh floor{Physics::CollisionMesh(path)};
    Physics::DynamicSphere ball(1.0f, 0.25f);
    ball.SetTransform(Moravel::Math::CreateTranslationMatrix(-1, 1, 1));
    floor.AddToWorld(world.World());
    ball.AddToWorld(world.World());
    // The ball falls 0.75, from 1 to its radius of 0.25, in about a third of a second; the
    // remainder of the 1.5 s is for settling.
    world.Step(150);
    EXPECT_NEAR(0.25f, ball.GetTransform().m[13], 0.02f);
    ball.RemoveFromWorld();
    floor.RemoveFromWorld();
}

TEST(PhysicalObjects, AMeshBulletCouldNotTakeIsReportedAndGivesNoBody)
{
    const struct
    {
        const char* what;
        std::vector<Vector3> vertices;
        std::vector<Moravel::Core::uint32> indices;
        // The one report expected for the row. The first names the bad index and its place in the
        // list: the value 3 stands at position 2, and with three vertices the highest valid index
        // is 2.
        const char* message;
    } cases[] = {
        {"index beyond the vertices",
         {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
         {0, 1, 3},
         "gvnDataError: Collision mesh index 3 (at 2) is not below the vertex count 3."},
        {"indices not in threes",
         {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
         {0, 1, 2, 0},
         "gvnDataError: Expected collision mesh indices in sets of 3, found 4."},
        {"no triangles",
         {{0, 0, 0}},
         {},
         "gvnDataError: Expected a collision mesh with at least one triangle."},
    };
    BulletTestWorld world;
    for (const auto& row : cases)
    {
        // A new recorder for each row, so messages from the row before do not count.
        ReportRecorder reports;
        Physics::CollisionMesh mesh;
        mesh.vertices = row.vertices;
        mesh.indices = row.indices;
        Physics::StaticMesh object(mesh);
        // Comparing the whole list also proves that checking stops at the first problem and gives
        // one message.
        EXPECT_EQ((std::vector<std::string>{row.message}), reports.Messages()) << row.what;
        EXPECT_EQ(nullptr, object.GetRigidBody()) << row.what;
        EXPECT_EQ(0, object.GetTriangleCount());
        // Everything stays harmless without a body.
        object.AddToWorld(world.World());
        object.SetTransform(Moravel::Math::CreateTranslationMatrix(1, 2, 3));
        object.SetLinearVelocity({1, 0, 0});
        object.SetSleeping(true);
        EXPECT_FALSE(object.IsAddedToWorld());
        EXPECT_FALSE(object.IsSleeping());
        // The transform set above has nowhere to go without a body, so the identity is returned.
        EXPECT_EQ(Matrix4::Identity(), object.GetTransform());
        EXPECT_EQ(0, world.ObjectCount());
        object.SetGravityScale(2.0f);
        // Just the last message is compared, as this test does not state whether the calls above
        // add reports of their own.
        EXPECT_EQ("There is no body for this physical object.", reports.Messages().back());
    }
}

TEST(PhysicalObjects, TheBodyCarriesItsEntityAndTheEntityHearsDispatchedCollisions)
{
    VantorraTest::Journal journal;
    Physics::PhysicalEntity entity("DebrisEntity");
    Physics::PhysicalEntity other("Wall");
    entity.PushBehavior(new VantorraTest::JournalBehavior(entity, "Behavior", journal));
    Physics::DynamicSphere sphere(1.0f, 1.0f);
    sphere.SetEntity(&entity);
    // Bullet's user pointer leads from a body in a contact back to its entity. It is untyped, so
    // whoever reads it must expect exactly this pointer type.
    EXPECT_EQ(&entity, sphere.GetRigidBody()->getUserPointer());
    // Drops anything written while the behavior was attached, leaving the journal to the collision
    // alone.
    journal.clear();
    // Called directly, with no world or step: the test covers the way from the entity to its
    // behavior, not Bullet's finding of the contact.
    entity.DispatchCollision(other);
    EXPECT_EQ((VantorraTest::Journal{"Behavior.OnCollide"}), journal);
    EXPECT_TRUE(entity.IsEntityOfType("DebrisEntity"));
}

} // namespace
