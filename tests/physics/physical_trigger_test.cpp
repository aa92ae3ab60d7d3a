/*
 * Checks that triggers notice bodies passing through without pushing them. Shapes, transforms and
 * entities are read back from the Bullet ghost object, and triggers are then moved in and out of a
 * small test world. AddToWorld has to name a world before SetAddedToWorld can park the trigger or
 * bring it back. The falling tests share a helper that compares a body inside the trigger with an
 * identical one far away. A mesh trigger with bad indices has no ghost and must ignore the calls
 * that need one.
 */
#include "moravel/math/mv_matrix.h"
#include "physics/collision_mesh.h"
#include "physics/dynamic_objects.h"
#include "physics/physical_entity.h"
#include "physics/physical_trigger.h"
#include "physics/static_objects.h"
#include "support/bullet_test_world.h"
#include "support/physics_checks.h"
#include "support/report_recorder.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using Moravel::Math::Matrix4;
using Physics::PhysicalTrigger;
using VantorraTest::BulletTestWorld;
using VantorraTest::Floor;
using VantorraTest::ReportRecorder;

namespace
{

// Dereferences the ghost unchecked, so it suits only triggers that have one; a mesh trigger
// refused for bad indices does not.
const btCollisionShape* ShapeOf(const PhysicalTrigger& trigger)
{
    return trigger.GetGhostObject()->getCollisionShape();
}

TEST(PhysicalTriggers, ShapesAreBuiltFromTheGivenSizes)
{
    // Sizes are full edge lengths while Bullet keeps half extents, so 2, 4, 6 come back as 1, 2,
    // 3. The type is asserted first because the static_cast is valid only for that shape.
    const Physics::BoxTrigger box(2, 4, 6);
    ASSERT_EQ(BOX_SHAPE_PROXYTYPE, ShapeOf(box)->getShapeType());
    EXPECT_EQ(btVector3(1, 2, 3), static_cast<const btBoxShape*>(ShapeOf(box))->getHalfExtentsWithMargin());

    // Radius 1 and full height 4 give half extents 1, 2, 1, which also fixes the axis as y.
    const Physics::CylinderTrigger cylinder(1, 4);
    ASSERT_EQ(CYLINDER_SHAPE_PROXYTYPE, ShapeOf(cylinder)->getShapeType());
    EXPECT_EQ(btVector3(1, 2, 1),
              static_cast<const btCylinderShape*>(ShapeOf(cylinder))->getHalfExtentsWithMargin());

    const Physics::ConeTrigger cone(1, 4);
    ASSERT_EQ(CONE_SHAPE_PROXYTYPE, ShapeOf(cone)->getShapeType());
    EXPECT_FLOAT_EQ(1.0f, static_cast<const btConeShape*>(ShapeOf(cone))->getRadius());
    EXPECT_FLOAT_EQ(2.0f, static_cast<const btConeShape*>(ShapeOf(cone))->getHeight())
        << "half the given height";

    for (const PhysicalTrigger* trigger :
         {static_cast<const PhysicalTrigger*>(&box), static_cast<const PhysicalTrigger*>(&cylinder),
          static_cast<const PhysicalTrigger*>(&cone)})
    {
        EXPECT_TRUE(trigger->GetGhostObject()->getCollisionFlags() &
                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
        EXPECT_EQ(Matrix4::Identity(), trigger->GetTransform());
        EXPECT_FALSE(trigger->IsAddedToWorld());
    }
}

TEST(PhysicalTriggers, TransformAndEntityAreKeptOnTheGhost)
{
    Physics::BoxTrigger trigger(1, 1, 1);
    Matrix4 placed = Moravel::Math::CreateRotationMatrix({1, 1, 0}, -0.6f);
    // Elements 12 to 14 hold the translation. The turn about a slanted axis makes the matrix
    // asymmetric, so a transposed rotation would show.
    placed.m[12] = 3;
    placed.m[14] = -7;
    trigger.SetTransform(placed);
    EXPECT_EQ(placed, trigger.GetTransform());
    Physics::PhysicalEntity entity("OilSpill");
    trigger.SetEntity(&entity);
    EXPECT_EQ(&entity, trigger.GetGhostObject()->getUserPointer());
}

TEST(PhysicalTriggers, TheWorldsAddAndRemoveAndParkingKeepTheFlagInStep)
{
    BulletTestWorld world;
    Physics::CylinderTrigger trigger(1, 2);
    trigger.SetAddedToWorld(true);
    EXPECT_FALSE(trigger.IsAddedToWorld()) << "no world recorded";
    EXPECT_EQ(0, world.ObjectCount());

    trigger.AddToWorld(world.World());
    EXPECT_TRUE(trigger.IsAddedToWorld());
    EXPECT_EQ(1, world.ObjectCount());
    // Group 2 is Bullet's static group and mask -3 has every bit but that one, so the trigger
    // meets bodies in the default group but neither static ones nor triggers added this way.
    const btBroadphaseProxy* proxy = trigger.GetGhostObject()->getBroadphaseHandle();
    EXPECT_EQ(2, proxy->m_collisionFilterGroup);
    EXPECT_EQ(-3, proxy->m_collisionFilterMask);

    trigger.SetAddedToWorld(true);
    EXPECT_EQ(1, world.ObjectCount()) << "already in: not added twice";
    // Parking takes the ghost out of Bullet but keeps the recorded world, so the next call can put
    // it back without being given one.
    trigger.SetAddedToWorld(false);
    EXPECT_EQ(0, world.ObjectCount());
    trigger.SetAddedToWorld(true);
    EXPECT_EQ(1, world.ObjectCount());
    // The handle is fetched again because Bullet destroys the proxy on removal, leaving the
    // earlier pointer stale. This way back in uses group 1, Bullet's default, instead of the 2 set
    // by AddToWorld.
    EXPECT_EQ(1, trigger.GetGhostObject()->getBroadphaseHandle()->m_collisionFilterGroup);

    trigger.RemoveFromWorld();
    EXPECT_EQ(0, world.ObjectCount());
    EXPECT_EQ(nullptr, trigger.GetWorld());
}

TEST(PhysicalTriggers, ATriggerDeletedWhileInTheWorldLeavesItFirst)
{
    BulletTestWorld world;
    std::unique_ptr<PhysicalTrigger> box(new Physics::BoxTrigger(1, 1, 1));
    std::unique_ptr<PhysicalTrigger> mesh(new Physics::MeshTrigger(Floor(2.0f)));
    box->AddToWorld(world.World());
    mesh->AddToWorld(world.World());
    world.Step();
    box.reset();
    mesh.reset();
    EXPECT_EQ(0, world.ObjectCount());
    // A ghost still registered here would be read after it was freed.
    world.Step();
}

// Steps the world and tells whether the trigger and the body overlapped in any step, checking each step that
// the body falls exactly as a reference body in empty space does.
bool FallThrough(BulletTestWorld& world, const PhysicalTrigger& trigger, const Physics::PhysicalObject& body,
                 const Physics::PhysicalObject& reference, int steps)
{
    bool overlapped = false;
    for (int step = 0; step < steps; ++step)
    {
        world.Step();
        // Once an overlap is seen the query is skipped, so a later step without contact cannot
        // reset the result.
        overlapped = overlapped || world.ContactPoints(trigger.GetGhostObject(), body.GetRigidBody()) > 0;
        // Compared without tolerance: both bodies are built alike and start at the same height, so
        // even a tiny push from the trigger makes them differ.
        EXPECT_EQ(reference.GetTransform().m[13], body.GetTransform().m[13]) << "step " << step;
    }
    return overlapped;
}

TEST(PhysicalTriggers, BodiesFallThroughATriggerWhileTheirOverlapIsReported)
{
    BulletTestWorld world;
    Physics::BoxTrigger trigger(4, 1, 4);
    Physics::PhysicalEntity spill("OilSpill");
    trigger.SetEntity(&spill);
    trigger.AddToWorld(world.World());

    Physics::DynamicSphere ball(1.0f, 0.5f);
    Physics::DynamicSphere reference(1.0f, 0.5f);
    ball.SetTransform(Moravel::Math::CreateTranslationMatrix(0, 3, 0));
    reference.SetTransform(Moravel::Math::CreateTranslationMatrix(50, 3, 0));
    ball.AddToWorld(world.World());
    reference.AddToWorld(world.World());
    // A static body inside the trigger: Bullet's static group is filtered out.
    Physics::StaticBox post(0.5f, 0.5f, 0.5f);
    // At x 1.5 the post lies inside the trigger's span of -2 to 2, so the filter and not distance
    // keeps the two apart.
    post.SetTransform(Moravel::Math::CreateTranslationMatrix(1.5f, 0, 0));
    post.AddToWorld(world.World());

    EXPECT_TRUE(FallThrough(world, trigger, ball, reference, 100));
    EXPECT_LT(ball.GetTransform().m[13], -3.0f) << "it went through";
    EXPECT_EQ(-1, world.ContactPoints(trigger.GetGhostObject(), post.GetRigidBody()));

    post.RemoveFromWorld();
    reference.RemoveFromWorld();
    ball.RemoveFromWorld();
    trigger.RemoveFromWorld();
}

TEST(PhysicalTriggers, AMeshTriggerOutlivesItsSourceMesh)
{
    BulletTestWorld world;
    // Declared outside the inner block so that the source mesh is gone before the first step; the
    // trigger has to hold its own triangles.
    std::unique_ptr<Physics::MeshTrigger> trigger;
    {
        const Physics::CollisionMesh source = Floor(2.0f);
        trigger.reset(new Physics::MeshTrigger(source));
    }
    EXPECT_EQ(2, trigger->GetTriangleCount());
    trigger->AddToWorld(world.World());
    Physics::DynamicSphere ball(1.0f, 0.5f);
    Physics::DynamicSphere reference(1.0f, 0.5f);
    ball.SetTransform(Moravel::Math::CreateTranslationMatrix(0.5f, 1, 0.5f));
    reference.SetTransform(Moravel::Math::CreateTranslationMatrix(50, 1, 0));
    ball.AddToWorld(world.World());
    reference.AddToWorld(world.World());
    EXPECT_TRUE(FallThrough(world, *trigger, ball, reference, 60));
    reference.RemoveFromWorld();
    ball.RemoveFromWorld();
    trigger->RemoveFromWorld();
}

TEST(PhysicalTriggers, AMeshBulletCouldNotTakeGivesNoGhost)
{
    ReportRecorder reports;
    BulletTestWorld world;
    Physics::CollisionMesh broken = Floor(2.0f);
    // Floor has four vertices, so 4 is the lowest index out of range, and the last of its six
    // indices sits at position 5.
    broken.indices.back() = 4;
    Physics::MeshTrigger trigger(broken);
    EXPECT_EQ((std::vector<std::string>{
                  "gvnDataError: Collision mesh index 4 (at 5) is not below the vertex count 4."}),
              reports.Messages());
    EXPECT_EQ(nullptr, trigger.GetGhostObject());
    // Without a ghost both calls leave the trigger as it was: not added, with the identity as its
    // transform.
    trigger.AddToWorld(world.World());
    trigger.SetTransform(Moravel::Math::CreateTranslationMatrix(1, 1, 1));
    EXPECT_FALSE(trigger.IsAddedToWorld());
    EXPECT_EQ(Matrix4::Identity(), trigger.GetTransform());
    EXPECT_EQ(0, world.ObjectCount());
}

} // namespace
