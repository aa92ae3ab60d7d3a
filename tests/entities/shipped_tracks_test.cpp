// The game's own tiles and tracks: every tile mesh loads and carries its attachment points, every track
// loads through the real loader into a real physical world without a report, and consecutive tiles join
// end to end.

#include "entities/racetrack_entity.h"
#include "entities/track_test_support.h"
#include "gvn/core/gvn_mesh_manager.h"
#include "ostrel/ot_entity_manager.h"
#include "physics/collision_shape.h"
#include "physics/physical_world.h"
#include "support/report_recorder.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

namespace
{

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Vantorra::RacetrackEntity;
using VantorraTest::ReportRecorder;

// File names without folder and extension, read as data/tracks/<name>.trk. The tests copy the
// game's data into a scratch folder, make that the working directory and go through this list,
// either loading the tracks into a racetrack or reading their records directly. The last name is
// treated apart in the hazard test, which checks where its island lies and leaves its objects
// uncounted.
const char* const kTracks[] = {"demo_steady_state_driving", "demo_conetastic", "demo_slaboom", "demo_leaking_oil",
                               "demo_merry_go_round",        "demo_loopy_boomer", "demo_cone_spiracy",
                               "demo_high_speed_hill",       "demo_ramp_rally", "demo_the_hot_box", "just_an_island"};

// The object types in the order the game's object catalogue lists them.
const char* const kObjectTypes[] = {"exploding_barrel", "stick_of_tnt",     "nuclear_bomb",      "cannon",
                                    "rocket_base",      "proximity_mine",   "oil_spill",         "spike_strip",
                                    "timed_spike_strip", "domino",          "blocker",           "plank_barrier_single",
                                    "plank_barrier_double", "tire_stack_triple"};

// Where a point of a tile lands in the world, worked out in double precision from the stored floats.
std::array<double, 3> Place(const Vector3& point, const Matrix4& transform)
{
    // The point is a row vector multiplied by the matrix, with the translation in elements 12 to
    // 14. For example, (0, 0, -8) under a pure translation by (0, 3, 1008) lands at (0, 3, 1000).
    // Working in double keeps rounding of this sum out of the small gaps measured between tiles.
    std::array<double, 3> placed{};
    for (int axis = 0; axis < 3; ++axis)
    {
        placed[axis] = double(point.x) * transform.m[axis] + double(point.y) * transform.m[4 + axis] +
                       double(point.z) * transform.m[8 + axis] + transform.m[12 + axis];
    }
    return placed;
}

double Distance(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The game's tiles and tracks in a scratch folder, with a stand-in object catalogue of plain boxes (one
// entry per type in the game's order, then the single tire) unless the game's own catalogue is asked for.
class ShippedTracks : public ::testing::Test
{
protected:
    // Fills the scratch folder first and enters it last. A test has to call this before it uses a
    // relative path or constructs a racetrack, which reads its catalogue from the working
    // directory.
    void EnterGameFolder(bool gameCatalogue)
    {
        namespace fs = std::filesystem;
        const fs::path source = fs::path(VantorraTest::SourceDirectory()) / "data";
        const fs::path data = fs::path(mFolder.Path()) / "data";
        // Creates the data folder along with this one; the copies below need their parent folder
        // to exist already.
        fs::create_directories(data / "track_objects");
        fs::copy(source / "track_segments", data / "track_segments", fs::copy_options::recursive);
        fs::copy(source / "tracks", data / "tracks", fs::copy_options::recursive);
        // The game's object meshes are there in both cases: hazards show wrecks and projectiles from them.
        fs::copy(source / "track_objects", data / "track_objects",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // Runs after the copies, so that the files written here replace those of the same name
        // brought over from the game.
        if (!gameCatalogue)
        {
            VantorraTest::SaveCubeMesh((data / "track_objects" / "cube.msh").string());
            VantorraTest::SaveCubeMesh((data / "track_objects" / "tire_stack_single.msh").string());
            std::string list = R"({"track_objects": [)";
            // An entry's place in the list is the object index that the track files use, so the
            // order of kObjectTypes decides which type a placement gets. Each entry ends in a
            // comma, which is valid only because the single tire follows and closes the list.
            for (const char* type : kObjectTypes)
            {
                list += std::string(R"({"file": "cube.msh", "type": ")") + type +
                        R"(", "offset_com": [0, 0.5, 0], "physics": {"colliders": [{"shape": "box", "size": [1, 1, 1]}]}},)";
            }
            // Entry 14, after the fourteen types. It has no type of its own, but a tire stack
            // looks for an entry with this file name and the track would be refused without it.
            list += R"({"file": "tire_stack_single.msh", "offset_com": [0, 0.25, 0],
                        "physics": {"colliders": [{"shape": "cylinder", "size": [0.5, 0.5, 0]}]}}]})";
            VantorraTest::SaveText((data / "track_objects" / "track_objects_list.json").string(), list);
        }
        // Held by a pointer because the directory can only be entered once it has been filled,
        // long after the fixture's members are constructed.
        mDirectory = std::make_unique<VantorraTest::WorkingDirectoryScope>(mFolder.Path());
        ASSERT_TRUE(mDirectory->Entered());
    }

    // Loads each track in turn into one racetrack, as the scenes do, and checks it.
    void LoadEveryTrack()
    {
        // The world and the manager are declared before the racetrack and therefore outlive it.
        Physics::BulletPhysicalWorld world;
        Ostrel::Game::EntityManager manager;
        // Created before the racetrack, so that reports from reading the catalogues in its
        // constructor are caught too.
        ReportRecorder reports;
        RacetrackEntity track;
        EXPECT_TRUE(reports.Messages().empty()) << reports.Messages().front();
        manager.AddUnownedEntity(&track);
        for (const char* name : kTracks)
        {
            world.CreateWorld(Physics::CollisionMesh());
            // The messages of one track must not count against the next, since a single recorder
            // serves the whole loop.
            reports.Clear();
            EXPECT_TRUE(track.LoadTrack(std::string("data/tracks/") + name + ".trk", world)) << name;
            EXPECT_TRUE(reports.Messages().empty()) << name << ": " << reports.Messages().front();
            CheckTrack(name, track);
            for (const auto& object : track.GetTrackObjects())
            {
                // Hazards are drawn as well as solid, so a missing object mesh is caught here for
                // each placed object.
                EXPECT_TRUE(object->GetGraphic().GetMesh().IsValid()) << name;
            }
            // The track has to be cleared first, while the world that holds its bodies still
            // exists.
            track.ClearTrack();
            world.DestroyWorld();
        }
        // The racetrack is a local variable, so the manager has to forget it before it is
        // destroyed.
        manager.RemoveEntity(&track);
    }

    // Checks the shape of a loaded track: a start tile first, a final tile last, one body with
    // more than 100 triangles, and neighbours that meet.
    static void CheckTrack(const std::string& name, const RacetrackEntity& track)
    {
        const std::vector<Vantorra::PlacedTile>& tiles = track.GetTiles();
        // Stops the check for shorter tracks, which also keeps front() and back() below from being
        // called on an empty list.
        ASSERT_LE(3u, tiles.size()) << name;
        // Entries 0 and 1 of the segment catalogue are the start and the final tile, so their
        // place in the catalogue must not change.
        EXPECT_EQ(track.GetSegmentCatalogue()[0].file, tiles.front().segment.file) << name;
        EXPECT_EQ(track.GetSegmentCatalogue()[1].file, tiles.back().segment.file) << name;
        ASSERT_NE(nullptr, track.GetTrackBody()) << name;
        EXPECT_LT(100, track.GetTrackBody()->GetTriangleCount()) << name;
        // Starts at 1 so that each tile has one before it; a track of n tiles has n - 1 joints.
        for (size_t index = 1; index < tiles.size(); ++index)
        {
            const Vantorra::PlacedTile& before = tiles[index - 1];
            const Vantorra::PlacedTile& after = tiles[index];
            ASSERT_LE(2u, before.segment.attachmentPoints.size());
            ASSERT_LE(1u, after.segment.attachmentPoints.size());
            // Point 1 is the end of a tile and point 0 its beginning, so the end of one has to
            // meet the beginning of the next.
            const Vantorra::AttachmentPoint& end = before.segment.attachmentPoints[1];
            const Vantorra::AttachmentPoint& start = after.segment.attachmentPoints[0];
            // The gap has to be below 0.0001 units. The left and the right edge are compared
            // separately, so a tile that is turned or tilted against its neighbour fails even if
            // the middles of the two edges meet.
            EXPECT_GT(1e-4, Distance(Place(end.left, before.graphic->GetTransform()),
                                     Place(start.left, after.graphic->GetTransform())))
                << name << " tile " << index;
            EXPECT_GT(1e-4, Distance(Place(end.right, before.graphic->GetTransform()),
                                     Place(start.right, after.graphic->GetTransform())))
                << name << " tile " << index;
        }
    }

    // Declared before the directory scope so that it outlives it: the working directory scope ends
    // before the folder object is destroyed.
    VantorraTest::ScratchFolder mFolder;
    std::unique_ptr<VantorraTest::WorkingDirectoryScope> mDirectory;
};

// Checks the segment catalogue against the meshes it names, without a racetrack or a world: both
// meshes of a segment have to load, form a valid triangle mesh and have vertices where the
// catalogue says tiles join.
TEST_F(ShippedTracks, EveryTileLoadsAndCarriesItsAttachmentPoints)
{
    EnterGameFolder(false);
    ReportRecorder reports;
    Vantorra::SegmentCatalogue segments;
    Vantorra::LoadSegmentCatalogue(segments, Vantorra::kSegmentCataloguePath);
    ASSERT_LE(12u, segments.size());
    EXPECT_TRUE(reports.Messages().empty());
    for (const Vantorra::TrackSegmentDefinition& segment : segments)
    {
        ASSERT_EQ(2u, segment.attachmentPoints.size()) << segment.file;
        // The drawn mesh is held to the same rules as the collision mesh, since a join that fits
        // in only one of them would show as a gap or be felt as one.
        for (const std::string& file : {segment.file, segment.collisionMesh})
        {
            // Takes a reference to the mesh, given back at the end of the round. The mesh data is
            // read only in between.
            const Galvanor::Core::MeshHandle handle = Galvanor::Core::theMeshManager.CreateMeshFromFile(file);
            const Galvanor::Core::MeshData* mesh = Galvanor::Core::theMeshManager.GetMesh(handle);
            ASSERT_NE(nullptr, mesh) << file;
            const Physics::CollisionMesh collision(*mesh);
            EXPECT_TRUE(Physics::CheckTriangleMesh(collision.vertices, collision.indices)) << file;
            // The road's surface corners are where the catalogue says the tile joins its neighbours.
            for (const Vantorra::AttachmentPoint& point : segment.attachmentPoints)
            {
                // Two attachment points with two corners each make four corners to find in either
                // mesh.
                for (const Vector3& corner : {point.left, point.right})
                {
                    bool found = false;
                    for (const Vector3& vertex : collision.vertices)
                    {
                        // The tolerance of 0.001 is applied to each axis by itself. One vertex has
                        // to match on all three, not three vertices on one axis each.
                        found = found || (std::abs(vertex.x - corner.x) < 1e-3f && std::abs(vertex.y - corner.y) < 1e-3f &&
                                          std::abs(vertex.z - corner.z) < 1e-3f);
                    }
                    EXPECT_TRUE(found) << file << " has no vertex at " << corner.x << ", " << corner.y << ", "
                                       << corner.z;
                }
            }
            Galvanor::Core::theMeshManager.DestroyMeshReference(handle);
        }
    }
    EXPECT_TRUE(reports.Messages().empty()) << reports.Messages().front();
}

TEST_F(ShippedTracks, EveryTrackLoadsAndItsTilesJoin)
{
    EnterGameFolder(false);
    LoadEveryTrack();
}

// Reads the track files record by record, without loading them into a world, because it asks only
// what they contain: which object types are placed and where the island stands.
TEST_F(ShippedTracks, TheTracksUseEveryHazardAndTheIslandSurroundsTheOrbit)
{
    EnterGameFolder(false);
    // A set, so that an object type used on several tracks counts once.
    std::set<Moravel::Core::uint16> used;
    for (const char* name : kTracks)
    {
        std::ifstream input(std::string("data/tracks/") + name + ".trk", std::ios::binary);
        std::vector<Vantorra::TrackTileRecord> tiles;
        std::vector<Vantorra::TrackObjectRecord> objects;
        // The file is read front to back from one stream, so the four reads have to stay in this
        // order: tile tag, tiles, object tag, objects.
        ASSERT_TRUE(Vantorra::TrackFile::ReadTag(input, Vantorra::TrackFile::kTileTag)) << name;
        ASSERT_TRUE(Vantorra::TrackFile::ReadTiles(input, tiles)) << name;
        ASSERT_TRUE(Vantorra::TrackFile::ReadTag(input, Vantorra::TrackFile::kObjectTag)) << name;
        ASSERT_TRUE(Vantorra::TrackFile::ReadObjects(input, objects)) << name;
        if (std::string(name) != "just_an_island")
        {
            for (const Vantorra::TrackObjectRecord& object : objects)
            {
                used.insert(object.objectIndex);
            }
            continue;
        }
        // The island scene circles (0, 3, 1000): the island tile's middle stands there.
        bool island = false;
        for (const Vantorra::TrackTileRecord& tile : tiles)
        {
            // The tile's middle is 8 units along its own -Z from its origin. It is placed through
            // the transform, so a turned island tile is judged by its middle as well.
            const std::array<double, 3> middle = Place(Vector3(0, 0, -8), tile.transform);
            // One matching tile is enough, within 1 unit in x and in z. The height is not
            // compared.
            island = island || (std::abs(middle[0]) < 1.0 && std::abs(middle[2] - 1000.0) < 1.0);
        }
        EXPECT_TRUE(island);
    }
    // The number of different indices found has to equal the number of listed types, 14. The
    // single tire's entry has no type in the list and is not expected on a track.
    EXPECT_EQ(std::size(kObjectTypes), used.size());
}

TEST_F(ShippedTracks, EveryTrackLoadsWithTheGameObjectCatalogue)
{
    // Looks in the source folder by its full path, as the scratch folder has not been entered yet.
    // Without the file the test is skipped and not failed.
    if (!std::filesystem::exists(VantorraTest::SourceDirectory() + "/data/track_objects/track_objects_list.json"))
    {
        GTEST_SKIP() << "the game's object catalogue is not in data/track_objects yet";
    }
    // The game's own object list and meshes stay as they were copied, so the loads below depend on
    // the real colliders and offsets.
    EnterGameFolder(true);
    LoadEveryTrack();
}

} // namespace
