// Flying debris in a real Bullet world: its box and its continuous-collision settings, the mesh drawn on
// the body, and its body's way out of the world, also after the world is gone.

#include "physics/collision_mesh.h"
#include "entities/flying_debris_entity.h"
#include "entities/racecar_scenario.h"
#include "ostrel/ot_entity_manager.h"
#include "physics/physical_world.h"
#include "physics/static_objects.h"
#include "support/report_recorder.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <gtest/gtest.h>

namespace
{

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Vantorra::FlyingDebrisDefinition;
using Vantorra::FlyingDebrisEntity;

// Builds debris pieces from a definition and compares the Bullet body and the drawn mesh with
// values worked out by hand. The world's Simulate moves the body, and the manager's Update then
// carries its transform over to the graphic, so a test that looks at the mesh needs both calls in
// that order. Pieces live either on the stack or in the fixture's manager, which deletes them. The
// fixture removes entities before it destroys the world; one test turns that order round on
// purpose. After each test no report may have been recorded.
struct BoxCase
{
    Vector3 size;
    float scale;
    // Half of size times scale on each axis: 0.23 at scale 0.5 gives 0.0575.
    Vector3 halfExtents;
    // The longest side times the scale, which is x in these rows: 0.6 * 0.8 = 0.48.
    float sweptRadius;
    // Three tenths of the shortest scaled side, whichever axis that is: z in the first row, 0.15 *
    // 0.3 = 0.045, and y in the last, 0.15 * 0.8 * 0.3 = 0.036.
    float motionThreshold;
};

class FlyingDebrisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mWorld.CreateWorld(VantorraTest::FlatFloor(50.0f));
        VantorraTest::WriteCubeMesh(mMesh);
    }
    void TearDown() override
    {
        mManager.RemoveAllEntities();
        mWorld.DestroyWorld();
        // Checked last, so that reports made while the entities and the world go are caught too.
        EXPECT_EQ(std::vector<std::string>(), mReports.Messages());
    }

    FlyingDebrisDefinition Definition(const Vector3& size, float scale) const
    {
        FlyingDebrisDefinition definition;
        definition.meshFile = mMesh;
        definition.transform = Moravel::Math::CreateTranslationMatrix(1.0f, 3.0f, -2.0f);
        definition.size = size;
        definition.scale = scale;
        return definition;
    }

    VantorraTest::ReportRecorder mReports;
    VantorraTest::ScratchFolder mFolder;
    // Initialised from mFolder, which therefore has to be declared before it.
    const std::string mMesh = mFolder.File("plank.msh");
    Physics::BulletPhysicalWorld mWorld;
    Ostrel::Game::EntityManager mManager;
};

TEST_F(FlyingDebrisTest, BoxAndContinuousCollisionFollowSizeAndScale)
{
    const BoxCase cases[] = {
        {{2.0f, 0.23f, 0.15f}, 1.0f, {1.0f, 0.115f, 0.075f}, 2.0f, 0.045f},
        {{2.0f, 0.23f, 0.15f}, 0.5f, {0.5f, 0.0575f, 0.0375f}, 1.0f, 0.0225f},
        {{0.6f, 0.15f, 0.35f}, 0.8f, {0.24f, 0.06f, 0.14f}, 0.48f, 0.036f},
    };
    for (const BoxCase& box : cases)
    {
        // A stack object: its destructor runs at the end of each round, and the check after the
        // loop depends on that.
        FlyingDebrisEntity debris(mWorld, Definition(box.size, box.scale));
        const btRigidBody& body = *debris.GetBody().GetRigidBody();
        // The cast is unchecked and holds only while debris uses a box shape.
        const btBoxShape& shape = static_cast<const btBoxShape&>(*body.getCollisionShape());
        // Bullet keeps a box's half extents less the collision margin; this call adds the margin
        // back, so the result compares with the plain half size.
        const btVector3 half = shape.getHalfExtentsWithMargin();
        EXPECT_NEAR(box.halfExtents.x, half.x(), 1e-5f);
        EXPECT_NEAR(box.halfExtents.y, half.y(), 1e-5f);
        EXPECT_NEAR(box.halfExtents.z, half.z(), 1e-5f);
        EXPECT_NEAR(box.sweptRadius, body.getCcdSweptSphereRadius(), 1e-6f);
        EXPECT_NEAR(box.motionThreshold, body.getCcdMotionThreshold(), 1e-6f);
        EXPECT_FLOAT_EQ(1.0f, 1.0f / body.getInvMass()) << "mass 1";
        EXPECT_TRUE(debris.GetBody().IsAddedToWorld());
        EXPECT_TRUE(debris.GetGraphic().GetMesh().IsValid());
        EXPECT_FALSE(debris.IsCollidable());
        EXPECT_TRUE(debris.IsEntityOfType("FlyingDebrisEntity"));
    }
    // The floor is not among the listed objects, so empty means that no piece was left behind.
    EXPECT_TRUE(mWorld.GetListedObjects().empty()) << "each piece took its body out when it went";
}

// The offset point of the mesh sits at the body's centre, and the mesh is scaled with the piece.
TEST_F(FlyingDebrisTest, MeshIsDrawnShiftedScaledAndPlacedByTheBody)
{
    FlyingDebrisDefinition definition = Definition(Vector3(0.2f, 0.5f, 0.5f), 0.5f);
    definition.centerOffset = Vector3(-0.337493f, 0.45f, -0.2f);
    definition.transform = Moravel::Math::CreateRotationMatrix(Vector3(0, 1, 0), 0.7f);
    // Elements 12 to 14 hold the translation, so this lifts the turned piece to a height of 4.
    definition.transform.m[13] = 4.0f;
    FlyingDebrisEntity* debris = new FlyingDebrisEntity(mWorld, definition);
    mManager.AddEntity(debris);
    // The spin keeps changing the orientation, so an offset applied in the world's axes instead of
    // the mesh's would soon miss the body's centre.
    debris->SetAngularVelocity(Vector3(3.0f, 1.0f, 0.0f));
    for (int step = 0; step < 30; ++step)
    {
        mWorld.Simulate();
        mManager.Update(0.01f);
        const Matrix4 body = debris->GetBody().GetTransform();
        const Matrix4& drawn = debris->GetGraphic().GetTransform();
        Vector3 centre;
        // Takes the offset point from mesh space to the world through the drawn matrix, which must
        // land it on the body's position.
        Moravel::Math::TransformPoint(&centre, &definition.centerOffset, &drawn);
        EXPECT_NEAR(body.m[12], centre.x, 1e-4f);
        EXPECT_NEAR(body.m[13], centre.y, 1e-4f);
        EXPECT_NEAR(body.m[14], centre.z, 1e-4f);
        // Half size: a unit axis of the mesh is half a unit long in the world.
        EXPECT_NEAR(0.5f,
                    std::sqrt(drawn.m[0] * drawn.m[0] + drawn.m[1] * drawn.m[1] + drawn.m[2] * drawn.m[2]),
                    1e-4f);
    }
    EXPECT_LT(debris->GetBody().GetTransform().m[13], 4.0f) << "it falls";
}

// Debris sets nothing off: a collidable entity it lands on is told of no contact.
TEST_F(FlyingDebrisTest, FallsAndRestsWithoutTouchingGameLogic)
{
    // It is collidable and carries a barrel's type name, so a count of zero is due to the debris
    // and not to a barrel that ignores contacts.
    class Counter : public Physics::PhysicalEntity
    {
    public:
        Counter() : PhysicalEntity("ExplodingBarrel") { SetCollidable(true); }
        void OnCollide(Ostrel::Game::Entity&) override { ++contacts; }
        int contacts = 0;
    };
    Counter barrel;
    Physics::StaticBox block(2.0f, 1.0f, 2.0f);
    block.SetTransform(Moravel::Math::CreateTranslationMatrix(1.0f, 0.5f, -2.0f));
    block.SetEntity(&barrel);
    // The block lives on this test's stack, so it has to be taken out of the world below before
    // the scope ends; TearDown would come too late.
    mWorld.AddUnmanagedObject(&block);

    FlyingDebrisEntity* debris = new FlyingDebrisEntity(mWorld, Definition(Vector3(0.6f, 0.2f, 0.3f), 1.0f));
    mManager.AddEntity(debris);
    debris->SetLinearVelocity(Vector3(0.0f, -8.0f, 0.0f));
    for (int step = 0; step < 200; ++step)
    {
        mWorld.Simulate();
    }
    // The block's top is at 1.0 and the piece is 0.2 high, so its centre rests at 1.0 + 0.1.
    EXPECT_NEAR(1.1f, debris->GetBody().GetTransform().m[13], 0.02f) << "resting on the block";
    EXPECT_EQ(0, barrel.contacts);
    mWorld.DestroyManagedObject(&block);
}

// A scene that destroys its world first leaves the pieces without a world: they go quietly.
TEST_F(FlyingDebrisTest, PiecesOutliveTheirWorldQuietly)
{
    for (int piece = 0; piece < 3; ++piece)
    {
        mManager.AddEntity(new FlyingDebrisEntity(mWorld, Definition(Vector3(0.3f, 0.2f, 0.3f), 1.0f)));
    }
    mManager.AddEntity(new FlyingDebrisEntity(mWorld, Matrix4(), Vector3(), 0.5f));
    EXPECT_EQ(4u, mWorld.GetListedObjects().size());
    // Bullet counts the floor as well, hence the one taken off.
    EXPECT_EQ(4, mWorld.GetDynamicsWorld()->getNumCollisionObjects() - 1) << "the floor and four pieces";
    mWorld.Simulate();
    // The pieces are still alive here and are deleted on the next line. TearDown then destroys the
    // world a second time, which must not cause a report either.
    mWorld.DestroyWorld();
    mManager.RemoveEntitiesOfType("FlyingDebrisEntity");
    EXPECT_TRUE(mManager.GetAllEntities().empty());
}

} // namespace
