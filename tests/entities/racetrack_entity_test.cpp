// The racetrack's start transform, finish plane, clearing and resetting.

#include "entities/racetrack_entity.h"
#include "entities/track_object_entities.h"
#include "entities/track_test_support.h"
#include "ostrel/ot_entity_manager.h"
#include "physics/physical_world.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Math::CreateTranslationMatrix;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Vantorra::RacetrackEntity;
using VantorraTest::ReportRecorder;
using VantorraTest::TrackWriter;

// Runs a test inside its own game folder, so relative paths such as data/tracks/reset.trk resolve
// there. The folder must be declared first: the directory scope is initialised from its path, and
// reverse destruction ends that scope before the folder goes.
class RacetrackEntityTest : public ::testing::Test
{
protected:
    VantorraTest::TrackGameFolder mFolder;
    VantorraTest::WorkingDirectoryScope mDirectory{mFolder.Path()};
};

// One movement from a point to another and the expected result. The fraction counts only when
// crosses is true; the 0.0 in the other rows is ignored.
struct Crossing
{
    const char* name;
    Vector3 from;
    Vector3 to;
    bool crosses;
    float fraction;
};

void ExpectCrossings(const RacetrackEntity& track, const std::vector<Crossing>& cases)
{
    for (const Crossing& entry : cases)
    {
        // A crossing's fraction lies between 0 and 1, so -7 reveals an unwanted write. It is set
        // afresh for each case, or an earlier crossing would leave its value behind.
        float fraction = -7.0f;
        EXPECT_EQ(entry.crosses, track.HasCrossedFinishLine(entry.from, entry.to, fraction)) << entry.name;
        // The fraction is written only for a crossing.
        EXPECT_FLOAT_EQ(entry.crosses ? entry.fraction : -7.0f, fraction) << entry.name;
    }
}

TEST_F(RacetrackEntityTest, BeforeAnyTrackTheStartAndFinishFollowTheIdentity)
{
    ReportRecorder reports;
    RacetrackEntity track;
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_TRUE(track.IsEntityOfType("RacetrackEntity"));
    EXPECT_EQ(10u, track.GetSegmentCatalogue().size());
    EXPECT_EQ(6u, track.GetObjectCatalogue().size());
    // Six object meshes, then nine segments with two meshes and one with its visual mesh only.
    EXPECT_EQ(6u + 19u, track.GetPreloadedMeshes().size());
    EXPECT_EQ(CreateTranslationMatrix(0, 0, -4), track.GetStartTransform());
    // With an identity tile the finish plane lies at z = -5. Going from -5.5 to -4.5 meets it
    // after 0.5 of 1 unit, hence 0.5, and touching it at either end counts, giving 1 or 0. The
    // sideways limit falls between 4.2 and 4.3.
    ExpectCrossings(track, {
                               {"forward across", {0, 1, -5.5f}, {0, 1, -4.5f}, true, 0.5f},
                               {"backward across", {0, 1, -4.5f}, {0, 1, -5.5f}, true, 0.5f},
                               {"ends on the plane", {0, 1, -5.5f}, {0, 1, -5.0f}, true, 1.0f},
                               {"starts on the plane", {0, 1, -5.0f}, {0, 1, -4.0f}, true, 0.0f},
                               {"too far aside", {4.3f, 1, -5.5f}, {4.3f, 1, -4.5f}, false, 0.0f},
                               {"just inside", {4.2f, 1, -5.5f}, {4.2f, 1, -4.5f}, true, 0.5f},
                               {"below the line", {0, -1, -5.5f}, {0, -1, -4.5f}, false, 0.0f},
                               {"short of it", {0, 1, -4.5f}, {0, 1, -4.0f}, false, 0.0f},
                           });
}

TEST_F(RacetrackEntityTest, TheFinishPlaneTurnsWithTheFinalTile)
{
    Physics::BulletPhysicalWorld world;
    world.CreateWorld(Physics::CollisionMesh());
    Ostrel::Game::EntityManager manager;
    RacetrackEntity track;
    manager.AddUnownedEntity(&track);
    // The final tile turned a quarter left (its x axis along -z) and moved to (100, 2, 50).
    Matrix4 final = CreateTranslationMatrix(100, 2, 50);
    // Row 0 becomes (0, 0, -1) and row 2 becomes (1, 0, 0), so the tile's z axis now points along
    // +x.
    final.m[0] = 0; final.m[2] = -1; final.m[8] = 1; final.m[10] = 0;
    Matrix4 start = CreateTranslationMatrix(10, 0, 20);
    // A half turn about y, which flips the x and z axes and leaves the position at (10, 0, 20).
    start.m[0] = -1; start.m[10] = -1;
    TrackWriter().Tile(0, start).Tile(1, final).Save("data/tracks/turned.trk");
    ReportRecorder reports;
    ASSERT_TRUE(track.LoadTrack("data/tracks/turned.trk", world));
    EXPECT_TRUE(reports.Messages().empty());

    // 4 units back along the start tile's z axis, which points to -z here.
    Matrix4 expectedStart = start;
    expectedStart.m[14] = 24;
    EXPECT_EQ(expectedStart, track.GetStartTransform());
    // The plane sits 5 units back along the final tile's z axis, at x = 100 - 5 = 95. From 95.25
    // to 94.25 it is met after 0.25. The sideways limit now runs along z, so z = 55, 5 units off
    // centre, misses, and so does a height 0.6 below the tile.
    ExpectCrossings(track, {
                               {"across", {95.5f, 2, 50}, {94.5f, 2, 50}, true, 0.5f},
                               {"quarter", {95.25f, 2, 50}, {94.25f, 2, 50}, true, 0.25f},
                               {"beside", {95.5f, 2, 55}, {94.5f, 2, 55}, false, 0.0f},
                               {"under", {95.5f, 1.4f, 50}, {94.5f, 1.4f, 50}, false, 0.0f},
                           });

    // Clearing keeps both transforms and the track body.
    track.ClearTrack();
    // The second call checks that clearing an already empty track is harmless.
    track.ClearTrack();
    EXPECT_TRUE(track.GetTiles().empty());
    EXPECT_EQ(expectedStart, track.GetStartTransform());
    EXPECT_EQ(final, track.GetFinalTileTransform());
    EXPECT_NE(nullptr, track.GetTrackBody());
    // The track is a local declared after the manager and so is destroyed first; it is taken out
    // here while both still exist.
    manager.RemoveEntity(&track);
}

TEST_F(RacetrackEntityTest, ResetRemovesProjectilesAndPutsObjectsBack)
{
    Physics::BulletPhysicalWorld world;
    world.CreateWorld(Physics::CollisionMesh());
    Ostrel::Game::EntityManager manager;
    RacetrackEntity track;
    manager.AddUnownedEntity(&track);
    TrackWriter()
        .Tile(0)
        .Tile(1, CreateTranslationMatrix(0, 0, -10))
        .Object(0, CreateTranslationMatrix(2, 0, -5))
        .Save("data/tracks/reset.trk");
    ASSERT_TRUE(track.LoadTrack("data/tracks/reset.trk", world));
    for (const char* type : {"CannonBall", "RocketEntity", "ExplosionEntity", "FlyingDebrisEntity"})
    {
        // Plain entities with only a type name are enough, as the reset is checked by type. The
        // debris is the counterexample that must survive it.
        manager.AddEntity(new Ostrel::Game::Entity(type));
    }
    // Casting to a reference throws on a wrong type, and at(0) throws on an empty list, so the
    // test can't go on with a bad box.
    auto& box = dynamic_cast<Vantorra::PhysicalTrackObjectEntity&>(*track.GetTrackObjects().at(0));
    // Position, velocity and sleep state are each disturbed, so the reset has to restore all
    // three.
    box.GetBody()->SetTransform(CreateTranslationMatrix(30, 4, 0));
    box.GetBody()->SetLinearVelocity(Vector3(3, 0, 0));
    box.GetBody()->SetSleeping(false);

    track.ResetTrackObjects();
    EXPECT_EQ(1u, manager.GetEntitiesByType("FlyingDebrisEntity").size());
    EXPECT_TRUE(manager.GetEntitiesByType("CannonBall").empty());
    EXPECT_TRUE(manager.GetEntitiesByType("RocketEntity").empty());
    EXPECT_TRUE(manager.GetEntitiesByType("ExplosionEntity").empty());
    // The track, its one box and the debris remain. Clearing the track then removes the box, which
    // leaves two.
    EXPECT_EQ(3u, manager.GetAllEntities().size());
    // The object was placed at height 0, but its body's centre rests 0.5 above that.
    EXPECT_EQ(CreateTranslationMatrix(2, 0.5f, -5), box.GetBody()->GetTransform());
    EXPECT_EQ(Vector3(0, 0, 0), box.GetLinearVelocity());
    EXPECT_TRUE(box.GetBody()->IsSleeping());

    track.ClearTrack();
    EXPECT_EQ(2u, manager.GetAllEntities().size());
    manager.RemoveAllEntities();
}

TEST_F(RacetrackEntityTest, ADestroyedRacetrackTakesItsObjectsOutOfTheManager)
{
    Physics::BulletPhysicalWorld world;
    world.CreateWorld(Physics::CollisionMesh());
    Ostrel::Game::EntityManager manager;
    // Held by pointer so that it can be destroyed in mid-test, while the manager and the world
    // live on.
    auto track = std::make_unique<RacetrackEntity>();
    manager.AddUnownedEntity(track.get());
    TrackWriter()
        .Tile(0)
        .Tile(1, CreateTranslationMatrix(0, 0, -10))
        .Object(0, CreateTranslationMatrix(2, 0, -5))
        .Object(1, CreateTranslationMatrix(-2, 0, -5))
        .Save("data/tracks/left.trk");
    ASSERT_TRUE(track->LoadTrack("data/tracks/left.trk", world));
    // The track counts as one and the two placed objects bring the other four, so an object can
    // add more than one entity.
    ASSERT_EQ(5u, manager.GetAllEntities().size());
    // Only the track itself is removed here; its objects stay listed until its destructor takes
    // them out.
    manager.RemoveEntity(track.get());
    track.reset();
    EXPECT_TRUE(manager.GetAllEntities().empty());
    EXPECT_TRUE(world.GetListedObjects().empty());
    // One more step after the destruction would reach an entity left behind in the manager's
    // lists.
    manager.Simulate();
}

} // namespace
