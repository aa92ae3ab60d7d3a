// Track files read into the racetrack: tiles, the merged track body, track objects, and refusals of
// broken files, all in a real physical world and entity manager.

#include "entities/floor_hazard_entities.h"
#include "entities/racetrack_entity.h"
#include "entities/track_object_entities.h"
#include "entities/track_test_support.h"
#include "moravel/core/mv_debug_log.h"
#include "ostrel/ot_entity_manager.h"
#include "physics/physical_world.h"
#include "support/channel_level_scope.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <btBulletDynamicsCommon.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>

namespace
{

using Moravel::Math::CreateTranslationMatrix;
using Moravel::Math::Matrix4;
using Vantorra::PhysicalTrackObjectEntity;
using Vantorra::RacetrackEntity;
using VantorraTest::ReportRecorder;
using VantorraTest::TrackWriter;

// Each test runs in its own scratch folder, made the working directory, with a fresh physical
// world and one racetrack registered in the entity manager. A test describes a track with a
// TrackWriter or raw bytes, the helpers save it under one fixed relative path and load it from
// there, and the checks then compare the racetrack, the manager and the world. Reports are
// collected by a ReportRecorder that the test creates itself, so only what is reported while it
// lives is counted. What the track places has to leave the world and the manager before either of
// them goes, which sets the order of the teardown.
class RacetrackLoading : public ::testing::Test
{
protected:
    // The racetrack is built here and not as a plain member because its constructor reads the
    // segment catalogue through a relative path. The working directory has to be the scratch
    // folder by then, hence the assertion first.
    void SetUp() override
    {
        ASSERT_TRUE(mDirectory.Entered());
        mWorld.CreateWorld(Physics::CollisionMesh());
        mTrack = std::make_unique<RacetrackEntity>();
        // The manager gets a plain pointer and the fixture stays the owner, so the racetrack has
        // to be taken out of the manager before it is freed. It also counts as one entity in the
        // manager, which the entity counts below include.
        mManager.AddUnownedEntity(mTrack.get());
    }
    // Undoes the set-up in the order the pointers demand: the track lets go of its bodies and
    // objects while the world and the manager still exist, then leaves the manager, and is freed
    // last.
    void TearDown() override
    {
        mTrack->ClearTrack();
        mManager.RemoveEntity(mTrack.get());
        mWorld.DestroyWorld();
        mTrack.reset();
    }

    // Writes over the one test file and loads it into the fixture's racetrack. Repeated calls
    // within a test therefore also exercise the replacement of the track loaded before.
    bool Load(const TrackWriter& writer)
    {
        writer.Save(mFolder.File("data/tracks/test.trk"));
        return mTrack->LoadTrack("data/tracks/test.trk", mWorld);
    }
    // Takes the file's content as it is, so that a test can cut it short or append to it, which
    // the writer's own calls would not produce.
    bool LoadBytes(const std::string& bytes)
    {
        TrackWriter::Save(mFolder.File("data/tracks/test.trk"), bytes);
        return mTrack->LoadTrack("data/tracks/test.trk", mWorld);
    }

    // A start, a plain and a final tile in a row, with a box and an oil spill on the plain tile.
    static TrackWriter ThreeTiles()
    {
        // The tiles use the segments 0, 2 and 1 at z 0, -10 and -20, and only the middle one has
        // flags, 7. The objects use the first and the last entry of the six in the object
        // catalogue. Several tests count on these numbers: 3 tiles, 2 objects.
        TrackWriter writer;
        writer.Tile(0).Tile(2, CreateTranslationMatrix(0, 0, -10), 7).Tile(1, CreateTranslationMatrix(0, 0, -20));
        writer.Object(0, CreateTranslationMatrix(1, 0, -15)).Object(5, CreateTranslationMatrix(-1, 0, -15));
        return writer;
    }

    // Throws when the index is out of range or the object is of another class, so a wrong object
    // ends the test here and no null pointer gets any further.
    PhysicalTrackObjectEntity& ObjectAt(size_t index)
    {
        return dynamic_cast<PhysicalTrackObjectEntity&>(*mTrack->GetTrackObjects().at(index));
    }

    // The folder has to be declared before the directory scope, whose initialiser reads its path.
    // Members are destroyed in reverse, so the working directory scope ends before the folder
    // object does.
    VantorraTest::TrackGameFolder mFolder;
    VantorraTest::WorkingDirectoryScope mDirectory{mFolder.Path()};
    Physics::BulletPhysicalWorld mWorld;
    Ostrel::Game::EntityManager mManager;
    std::unique_ptr<RacetrackEntity> mTrack;
};

// Follows one good file through to its results: the tile list, the merged body, the entities in
// the manager and the objects listed by the world.
TEST_F(RacetrackLoading, TilesObjectsAndTheTrackBodyArePlaced)
{
    ReportRecorder reports;
    ASSERT_TRUE(Load(ThreeTiles()));
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(reports.Messages().empty()) << reports.Messages().front();

    ASSERT_EQ(3u, mTrack->GetTiles().size());
    // The tag shows which catalogue entry the tile took: the second tile was written with segment
    // 2 and so carries \"s2\", with its flags 7 unchanged.
    EXPECT_EQ("s2", mTrack->GetTiles()[1].segment.tags.at(0));
    EXPECT_EQ(7, mTrack->GetTiles()[1].flags);
    EXPECT_EQ(CreateTranslationMatrix(0, 0, -10), mTrack->GetTiles()[1].graphic->GetTransform());
    EXPECT_TRUE(mTrack->GetTiles()[1].graphic->GetMesh().IsValid());
    // The start tile lies at the origin, yet the start transform is 4 units further along -Z. It
    // is a different value from GetStartTileTransform, which gives the tile's own placement.
    EXPECT_EQ(CreateTranslationMatrix(0, 0, -4), mTrack->GetStartTransform());
    // The final tile's transform is taken over unchanged from the third tile.
    EXPECT_EQ(CreateTranslationMatrix(0, 0, -20), mTrack->GetFinalTileTransform());

    // Three four-triangle collision meshes merged into one body, listed by the world, owned by the track.
    ASSERT_NE(nullptr, mTrack->GetTrackBody());
    EXPECT_EQ(12, mTrack->GetTrackBody()->GetTriangleCount());
    EXPECT_TRUE(mTrack->GetTrackBody()->IsAddedToWorld());
    EXPECT_TRUE(mTrack->IsCollidable());

    ASSERT_EQ(2u, mTrack->GetTrackObjects().size());
    // The racetrack itself plus its two track objects.
    EXPECT_EQ(3u, mManager.GetAllEntities().size());
    // The track body and the box; the oil spill only senses the car.
    EXPECT_EQ(2u, mWorld.GetListedObjects().size());
    EXPECT_EQ(1u, mWorld.GetListedTriggers().size());
    PhysicalTrackObjectEntity& box = ObjectAt(0);
    EXPECT_TRUE(box.IsEntityOfType("TrackObject"));
    // The event, the penalty and the throttle cut come from entry 0 of the object catalogue; the
    // track file gives only the index and the transform.
    EXPECT_EQ("contact_barrier", box.GetContactEvent());
    EXPECT_EQ(1, box.GetPenalty());
    EXPECT_EQ(300, box.GetThrottleCut());
    EXPECT_FALSE(box.IsPenaltyApplied());
    ASSERT_NE(nullptr, box.GetBody());
    // The body stands half a unit above the placement while the graphic stays on it: a placement
    // at y 0 gives a body at y 0.5. Code that copies one transform to the other has to allow for
    // this offset.
    EXPECT_EQ(CreateTranslationMatrix(1, 0.5f, -15), box.GetBody()->GetTransform());
    EXPECT_EQ(CreateTranslationMatrix(1, 0, -15), box.GetGraphic().GetTransform());
    // A freshly placed box sleeps, so it stays where the track puts it until something wakes it.
    EXPECT_TRUE(box.GetBody()->IsSleeping());

    // An oil spill is made from the placement alone: the catalogue's offset (0, 0.1, 0) is not used.
    const auto* spill = dynamic_cast<const Vantorra::OilSpillEntity*>(mTrack->GetTrackObjects().at(1).get());
    // The pointer form of the cast gives null for another class, so the assertion can report it.
    // The spill is checked through its trigger and not through a body.
    ASSERT_NE(nullptr, spill);
    ASSERT_NE(nullptr, spill->GetTrigger());
    EXPECT_EQ(CreateTranslationMatrix(-1, 0, -15), spill->GetTrigger()->GetTransform());
}

// Segment 0 counts as a start tile and segment 1 as a final tile, whatever their place in the
// file. Breaking the rules about them is only reported: the load still succeeds and places the
// tiles, unlike the broken files further down.
TEST_F(RacetrackLoading, TileRulesFollowTheRawSegmentIndex)
{
    const Matrix4 a = CreateTranslationMatrix(0, 0, -10);
    const Matrix4 b = CreateTranslationMatrix(0, 0, -20);
    const Matrix4 c = CreateTranslationMatrix(0, 0, -30);
    // One row holds a track, the reports expected in order, the tags of the placed tiles, the two
    // remembered transforms and the size of the merged body. With two finals the later one is
    // kept, so the final transform is b. With the start tile last, the start transform is b and
    // the final one a. Without a final tile the final transform keeps its identity value.
    const struct
    {
        const char* name;
        TrackWriter writer;
        std::vector<std::string> reports;
        std::vector<std::string> tags;
        Matrix4 start;
        Matrix4 final;
        // A tile with a collision mesh adds four triangles: four such tiles give 16. Segment 3
        // adds two, so its row gives 4 + 2 + 4 = 10.
        int triangles;
    } cases[] = {
        {"two finals", TrackWriter().Tile(0).Tile(1, a).Tile(1, b), {"Error: This track has more than one final tile."},
         {"s0", "s1", "s1"}, Matrix4(), b, 12},
        {"late start", TrackWriter().Tile(2).Tile(1, a).Tile(0, b),
         {"Error: This track has more than one start tile, or not starting with a start tile."}, {"s2", "s1", "s0"}, b,
         a, 12},
        {"every segment once", TrackWriter().Tile(0).Tile(9, a).Tile(8, b).Tile(1, c), {}, {"s0", "s9", "s8", "s1"},
         Matrix4(), c, 16},
        {"no collision mesh", TrackWriter().Tile(0).Tile(3, a).Tile(1, b), {}, {"s0", "s3", "s1"}, Matrix4(), b, 10},
        {"no final", TrackWriter().Tile(0).Tile(2, a), {"Error: This track has no final tile."}, {"s0", "s2"},
         Matrix4(), Matrix4(), 8},
    };
    for (const auto& entry : cases)
    {
        // Each case starts from a fresh racetrack, as the start and final transforms outlive a track.
        mTrack->ClearTrack();
        // The manager still points to the old racetrack, and the assignment on the next line frees
        // it, so it has to be removed first.
        mManager.RemoveEntity(mTrack.get());
        mTrack = std::make_unique<RacetrackEntity>();
        mManager.AddUnownedEntity(mTrack.get());
        // Created after the racetrack, so that only reports of the load itself are compared.
        ReportRecorder reports;
        EXPECT_TRUE(Load(entry.writer)) << entry.name;
        EXPECT_EQ(entry.reports.size(), reports.Messages().size()) << entry.name;
        // The size check above does not stop the test, so the loop is bounded by both lists and
        // cannot run past the shorter one when the counts differ.
        for (size_t index = 0; index < entry.reports.size() && index < reports.Messages().size(); ++index)
        {
            // Only a part of the message is looked for, so text around the expected sentence does
            // not matter.
            EXPECT_NE(std::string::npos, reports.Messages()[index].find(entry.reports[index])) << entry.name;
        }
        std::vector<std::string> tags;
        for (const Vantorra::PlacedTile& tile : mTrack->GetTiles())
        {
            tags.push_back(tile.segment.tags.at(0));
        }
        EXPECT_EQ(entry.tags, tags) << entry.name;
        // The tile's own transform, without the 4 units that GetStartTransform adds.
        EXPECT_EQ(entry.start, mTrack->GetStartTileTransform()) << entry.name;
        EXPECT_EQ(entry.final, mTrack->GetFinalTileTransform()) << entry.name;
        ASSERT_NE(nullptr, mTrack->GetTrackBody()) << entry.name;
        EXPECT_EQ(entry.triangles, mTrack->GetTrackBody()->GetTriangleCount()) << entry.name;
    }
}

// A file with no tiles and no objects is valid. It gets the report about the final tile but none
// about the start tile, which is only raised by tiles that are there.
TEST_F(RacetrackLoading, AnEmptyTrackLoadsWithItsOneReport)
{
    ReportRecorder reports;
    EXPECT_TRUE(Load(TrackWriter()));
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_NE(std::string::npos, reports.Messages()[0].find("Error: This track has no final tile."));
    EXPECT_TRUE(mTrack->GetTiles().empty());
    EXPECT_TRUE(mTrack->GetTrackObjects().empty());
    // With no triangles to merge there is no body at all, rather than an empty one, so callers
    // have to expect null here.
    EXPECT_EQ(nullptr, mTrack->GetTrackBody());
    EXPECT_TRUE(mWorld.GetListedObjects().empty());
}

// The row tells how far a refused load gets. A fault among the tiles leaves none placed, while a
// fault after them keeps the tiles but leaves no track objects. In both cases there is exactly one
// report.
TEST_F(RacetrackLoading, BrokenFilesAreRefusedWithNothingPlacedFromOutside)
{
    const std::string good = ThreeTiles().Bytes();
    // The offset of the second tag: 4 bytes of first tag, 2 of tile count and three tile records
    // of 67 bytes, 207 in all. A record is a matrix of 16 floats, 64 bytes, and 3 bytes for the
    // segment index and the flags. A change to the record's layout has to be followed here.
    const size_t objectsStart = 4 + 2 + 3 * 67;
    TrackWriter badObject = ThreeTiles();
    // The third object names entry 6, while the catalogue's six entries are numbered 0 to 5. The
    // report counts objects from 1, so it speaks of track object 3.
    badObject.Object(6);
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    Matrix4 lost = CreateTranslationMatrix(0, 0, -10);
    // Element 13 is the y of the translation. One element that is not finite is enough to refuse
    // the whole tile.
    lost.m[13] = notANumber;
    Matrix4 farAway = CreateTranslationMatrix(1, 0, -15);
    // Element 5 belongs to the rotation part, so this checks that infinity is refused as well as
    // NaN, and not only in the translation.
    farAway.m[5] = std::numeric_limits<float>::infinity();
    // A segment index beyond the catalogue of ten used to wrap round to another segment (999 to segment 9).
    TrackWriter wrapping;
    wrapping.Tile(0).Tile(999, CreateTranslationMatrix(0, 0, -10)).Tile(1, CreateTranslationMatrix(0, 0, -20));
    TrackWriter lostTile;
    lostTile.Tile(0).Tile(2, lost).Tile(1, CreateTranslationMatrix(0, 0, -20));
    TrackWriter lostObject;
    // The first object is good and the second is not. The expected count of 0 shows that the good
    // one is not kept either.
    lostObject.Tile(0).Tile(1, CreateTranslationMatrix(0, 0, -20)).Object(0).Object(5, farAway);
    const struct
    {
        const char* name;
        std::string bytes;
        const char* report;
        // How many tiles and objects remain after the refusal, not how many the file holds.
        size_t tiles;
        size_t objects;
    } cases[] = {
        {"wrong first tag", TrackWriter(ThreeTiles()).TileTag("STRX").Bytes(),
         "Expected inputFile to have STRK marker.", 0, 0},
        {"short first tag", "STR", "Expected inputFile to have STRK marker.", 0, 0},
        {"no tile count", "STRK\x01", "mvxDataError: The track file ends before its last tile.", 0, 0},
        {"ends inside a tile", good.substr(0, 4 + 2 + 67 + 30),
         "mvxDataError: The track file ends before its last tile.", 0, 0},
        {"wrong second tag", TrackWriter(ThreeTiles()).ObjectTag("TOBX").Bytes(),
         "Expected inputFile to have TOBJ marker.", 3, 0},
        {"ends before the second tag", good.substr(0, objectsStart + 2),
         "Expected inputFile to have TOBJ marker.", 3, 0},
        {"ends inside an object", good.substr(0, good.size() - 1),
         "mvxDataError: The track file ends before its last track object.", 3, 0},
        {"object beyond the catalogue", badObject.Bytes(),
         "mvxDataError: Track object 3 of the track \"data/tracks/test.trk\" names the object catalogue "
         "entry 6, "
         "beyond its 6 entries.",
         3, 0},
        {"tile beyond the catalogue", wrapping.Bytes(),
         "mvxDataError: Tile 2 of the track \"data/tracks/test.trk\" names the track segment 999, beyond the "
         "10 "
         "entries of the segment catalogue.",
         0, 0},
        {"tile just past the catalogue", TrackWriter().Tile(0).Tile(10).Tile(1).Bytes(),
         "mvxDataError: Tile 2 of the track \"data/tracks/test.trk\" names the track segment 10, beyond the "
         "10 "
         "entries of the segment catalogue.",
         0, 0},
        {"tile transform that is not a number", lostTile.Bytes(),
         "mvxDataError: Tile 2 of the track \"data/tracks/test.trk\" has a transform that is not a number: "
         "element "
         "13 is nan.",
         0, 0},
        {"object transform that is not a number", lostObject.Bytes(),
         "mvxDataError: Track object 2 of the track \"data/tracks/test.trk\" has a transform that is not a "
         "number: "
         "element 5 is inf.",
         2, 0},
    };
    // One racetrack serves all the rows, so the rows also check that a load drops what the one
    // before left. The row with segment 999 expects 0 tiles although the row before it ended with
    // 3.
    for (const auto& entry : cases)
    {
        ReportRecorder reports;
        EXPECT_FALSE(LoadBytes(entry.bytes)) << entry.name;
        // This has to stop the test on a wrong count, because the next line reads the first
        // message.
        ASSERT_EQ(1u, reports.Messages().size()) << entry.name;
        EXPECT_NE(std::string::npos, reports.Messages()[0].find(entry.report)) << entry.name << ": " << reports.Messages()[0];
        EXPECT_EQ(entry.tiles, mTrack->GetTiles().size()) << entry.name;
        EXPECT_EQ(entry.objects, mTrack->GetTrackObjects().size()) << entry.name;
        // The 1 is the racetrack. An object made before the fault was found and left in the
        // manager would raise this count.
        EXPECT_EQ(1u + entry.objects, mManager.GetAllEntities().size()) << entry.name;
    }
    // Trailing bytes after the last object are ignored.
    ReportRecorder reports;
    EXPECT_TRUE(LoadBytes(good + "trailing"));
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(2u, mTrack->GetTrackObjects().size());
}

// Two refusals that happen before any tile is placed: a path with no file, and a racetrack that no
// manager knows. The second file is good, so only the missing manager can be the cause.
TEST_F(RacetrackLoading, MissingFileOrManagerIsReported)
{
    ReportRecorder reports;
    EXPECT_FALSE(mTrack->LoadTrack("data/tracks/none.trk", mWorld));
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_NE(std::string::npos, reports.Messages()[0].find("Failed to open the track: \"data/tracks/none.trk\"."));

    // This one is not registered, so unlike the fixture's racetrack it needs no removal before it
    // goes out of scope.
    RacetrackEntity loose;
    ThreeTiles().Save(mFolder.File("data/tracks/test.trk"));
    // Drops the message about the missing file, so that the count of 1 below belongs to the second
    // load alone.
    reports.Clear();
    EXPECT_FALSE(loose.LoadTrack("data/tracks/test.trk", mWorld));
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_NE(std::string::npos, reports.Messages()[0].find(
                                     "Error: Racetrack must be added to EntityManager before LoadTrack is called."));
    EXPECT_TRUE(loose.GetTiles().empty());
    EXPECT_TRUE(loose.GetTrackObjects().empty());
}

// The track file is well formed in both halves; what fails is the catalogue it refers to. First a
// tire stack finds no single tire to build from, then tiles find no segments.
TEST_F(RacetrackLoading, CataloguesThatCannotResolveTheTrackRefuseIt)
{
    VantorraTest::SaveText("no_single_tire.json", R"({"track_objects": [{"file": "box.msh", "type": "tire_stack_triple"}]})");
    ReportRecorder reports;
    // Replaces the catalogue of the fixture's racetrack, so object index 0 now means the tire
    // stack, the only entry.
    mTrack->LoadObjectCatalogue("no_single_tire.json");
    EXPECT_FALSE(Load(TrackWriter().Tile(0).Tile(1, CreateTranslationMatrix(0, 0, -10)).Object(0)));
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_NE(std::string::npos,
              reports.Messages()[0].find("mvxDataError: A tire stack needs an object catalogue entry with the file "
                                         "\"tire_stack_single.msh\"."));
    // The fault shows up only when the objects are placed, and by then both tiles are in.
    EXPECT_EQ(2u, mTrack->GetTiles().size());
    EXPECT_TRUE(mTrack->GetTrackObjects().empty());

    // Without its segment file a racetrack has no segments: a tile cannot be placed.
    reports.Clear();
    // The segment file is moved away just while the racetrack is constructed and then put back.
    // The catalogue stays empty afterwards, which shows that it is read in the constructor and not
    // again when a track is loaded.
    std::rename("data/track_segments/track_segments_list.json", "segments.json");
    RacetrackEntity bare;
    std::rename("segments.json", "data/track_segments/track_segments_list.json");
    EXPECT_TRUE(bare.GetSegmentCatalogue().empty());
    mManager.AddUnownedEntity(&bare);
    TrackWriter().Tile(0).Tile(1).Save("data/tracks/two.trk");
    // Cleared again so that anything reported while the racetrack was constructed is not counted
    // as part of the load.
    reports.Clear();
    EXPECT_FALSE(bare.LoadTrack("data/tracks/two.trk", mWorld));
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_NE(std::string::npos,
              reports.Messages()[0].find("mvxDataError: The track places tiles but there are no track segments."));
    EXPECT_TRUE(bare.GetTiles().empty());
    EXPECT_EQ(nullptr, bare.GetTrackBody());
    // The racetrack is a local variable and the manager outlives it, so it must not stay
    // registered past this point.
    mManager.RemoveEntity(&bare);
}

// A NaN in the segment catalogue: the file is not JSON and the racetrack has no segments. The report of a
// track that places tiles names the catalogue file and where it stops being JSON: the log line of the
// catalogue's loading may be long gone from what the player reads.
TEST_F(RacetrackLoading, WithoutSegmentsTheReportNamesTheCatalogueFileAndWhereItBreaks)
{
    VantorraTest::SaveText("data/track_segments/track_segments_list.json",
                           "{\"track_segments\": [\n  {\"file\": \"flat.msh\", \"start_left\": [0, NaN, 0]}\n]}\n");
    // The level is set before the racetrack is constructed, since that is when the catalogue is
    // read and its failure logged.
    VantorraTest::ChannelLevelScope quiet("Gameplay", -1);
    RacetrackEntity broken;
    EXPECT_TRUE(broken.GetSegmentCatalogue().empty());
    mManager.AddUnownedEntity(&broken);
    TrackWriter().Tile(0).Tile(1).Save("data/tracks/two.trk");
    // Starts after the construction, so the single message is the one from loading the track.
    ReportRecorder reports;
    EXPECT_FALSE(broken.LoadTrack("data/tracks/two.trk", mWorld));
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvxDataError: The track places tiles but there are no track segments. Failed to load segments "
              "from file \"data/track_segments/track_segments_list.json\". It is not JSON: parse error at line 2, "
              "column 42: syntax error while parsing value - invalid literal; last read: '0, N'.",
              reports.Messages()[0]);
    EXPECT_TRUE(broken.GetTiles().empty());
    mManager.RemoveEntity(&broken);
}

// A catalogue entry whose type names no track object class: loading says so in the log and goes on (a report
// would end the game), and the track places the entry as a plain track object with its catalogue values.
TEST_F(RacetrackLoading, UnknownObjectTypesAreLoggedAndPlacedAsPlainObjects)
{
    // The first field is the JSON as written, the second the text expected in the log.
    // \"tire_stack\" and \"cannon \" with its trailing space show that a type has to match
    // exactly, and the bare 7 that a value which is no string is treated as an unknown type too.
    const struct
    {
        const char* typeJson;
        const char* type;
    } cases[] = {{"\"Exploding_Barrel\"", "Exploding_Barrel"},
                 {"\"tire_stack\"", "tire_stack"},
                 {"\"cannon \"", "cannon "},
                 {"7", "7"}};
    for (const auto& entry : cases)
    {
        VantorraTest::SaveText(
            "unknown_type.json",
            std::string(R"({"track_objects": [{"file": "box.msh", "type": )") + entry.typeJson +
                R"(, "penalty": 4, "physics": {"colliders": [{"shape": "box", "size": [1, 1, 1]}]}}]})");
        ReportRecorder reports;
        // Lets the Gameplay channel's warnings through to the output, where the test looks for
        // them.
        VantorraTest::ChannelLevelScope gameplay("Gameplay", 1);
        // The capture has to begin before the catalogue is loaded, as the warning is written then
        // and not when the object is placed.
        VantorraTest::StandardOutputCapture output;
        mTrack->LoadObjectCatalogue("unknown_type.json");
        const bool loaded = Load(TrackWriter().Tile(0).Tile(1, CreateTranslationMatrix(0, 0, -10)).Object(0));
        // Ended before the first check, so that failure messages are printed normally. The escape
        // sequences are removed because they would break up the text searched for.
        const std::string log = Moravel::Core::RemoveEscapeSequences(output.Finish());

        EXPECT_TRUE(reports.Messages().empty()) << entry.type << ": " << reports.Messages().front();
        EXPECT_NE(
            std::string::npos,
            log.find(
                "Gameplay: DataWarning: The track object entry 0 of \"unknown_type.json\" has the unknown "
                "type \"" +
                std::string(entry.type) + "\"; it is placed as a plain track object.\n"))
            << log;
        EXPECT_TRUE(loaded) << entry.type;
        // Still one object in the later rows, because a load replaces the objects of the row
        // before.
        ASSERT_EQ(1u, mTrack->GetTrackObjects().size()) << entry.type;
        PhysicalTrackObjectEntity& object = ObjectAt(0);
        EXPECT_TRUE(object.IsEntityOfType("TrackObject")) << entry.type;
        EXPECT_EQ(4, object.GetPenalty()) << entry.type;
        ASSERT_NE(nullptr, object.GetBody()) << entry.type;
    }
}

// Object 1 is a single placement in the file that becomes three track objects, each a tire with
// its own body. The tires are set apart along the stack's own Y axis, so a stack lying down grows
// sideways.
TEST_F(RacetrackLoading, TireStacksStackSingleTiresUpTheirOwnAxis)
{
    Matrix4 onItsSide = CreateTranslationMatrix(3, 1, -5);
    // Rows: x -> (0, 1, 0), y -> (-1, 0, 0), z unchanged: the stack lies along -x.
    onItsSide.m[0] = 0; onItsSide.m[1] = 1; onItsSide.m[4] = -1; onItsSide.m[5] = 0;
    const struct
    {
        Matrix4 transform;
        // The shift from one tire to the next: 0.5 along the Y row of the transform. For the stack
        // on its side that row is (-1, 0, 0), so the shift is (-0.5, 0, 0) and the tires stand at
        // x 3, 2.5 and 2, all with y 1.
        float step[3];
    } cases[] = {
        {CreateTranslationMatrix(2, 0, -5), {0.0f, 0.5f, 0.0f}},
        {onItsSide, {-0.5f, 0.0f, 0.0f}},
    };
    for (const auto& entry : cases)
    {
        ReportRecorder reports;
        ASSERT_TRUE(Load(TrackWriter().Tile(0).Tile(1, CreateTranslationMatrix(0, 0, -10)).Object(1, entry.transform)));
        EXPECT_TRUE(reports.Messages().empty());
        // Three and not six in the second round, as the second load replaces the first stack.
        ASSERT_EQ(3u, mTrack->GetTrackObjects().size());
        // Asking for the mesh again gives a handle to compare with those of the tires. It is a
        // reference of the test's own and is given back at the end of the round.
        const Galvanor::Core::MeshHandle tireMesh =
            Galvanor::Core::theMeshManager.CreateMeshFromFile("data/track_objects/tire_stack_single.msh");
        for (int tire = 0; tire < 3; ++tire)
        {
            PhysicalTrackObjectEntity& object = ObjectAt(tire);
            Matrix4 expected = entry.transform;
            for (int axis = 0; axis < 3; ++axis)
            {
                // Elements 12 to 14 hold the translation. The steps are multiples of 0.5, which
                // floats hold exactly, so the transforms can be compared for equality.
                expected.m[12 + axis] += static_cast<float>(tire) * entry.step[axis];
            }
            EXPECT_EQ(expected, object.GetTransform()) << tire;
            EXPECT_EQ(2, object.GetPenalty());
            EXPECT_EQ("contact_barrier", object.GetContactEvent());
            EXPECT_EQ(Moravel::Math::Vector3(0, 0.25f, 0), object.GetOffsetCom());
            ASSERT_NE(nullptr, object.GetBody());
            // Drawn with the file name only, though the catalogue keeps its subfolder.
            EXPECT_EQ(tireMesh, object.GetGraphic().GetMesh());
        }
        Galvanor::Core::theMeshManager.DestroyMeshReference(tireMesh);
    }
}

// Loads one track three times, once into a new world and once over itself, and expects the counts
// of a single load. Anything left over would show in the manager, in the world's lists or in
// Bullet's own count.
TEST_F(RacetrackLoading, LoadingTwiceLeavesOneSet)
{
    ReportRecorder reports;
    ASSERT_TRUE(Load(ThreeTiles()));
    // The track is cleared while its world still exists, since its bodies have to be taken out of
    // that world before it is destroyed.
    mTrack->ClearTrack();
    mWorld.DestroyWorld();
    mWorld.CreateWorld(Physics::CollisionMesh());
    // What the empty world holds by itself, so that the check at the end does not depend on that
    // number.
    const int emptyWorld = mWorld.GetDynamicsWorld()->getNumCollisionObjects();
    ASSERT_TRUE(Load(ThreeTiles()));
    // And once more without destroying the world: the old body leaves the world before it goes.
    ASSERT_TRUE(Load(ThreeTiles()));
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(3u, mTrack->GetTiles().size());
    EXPECT_EQ(2u, mTrack->GetTrackObjects().size());
    EXPECT_EQ(3u, mManager.GetAllEntities().size());
    // The track body and the box; the oil spill only senses the car.
    EXPECT_EQ(2u, mWorld.GetListedObjects().size());
    EXPECT_EQ(1u, mWorld.GetListedTriggers().size());
    // The three are the track body, the box and the trigger of the oil spill. A body forgotten by
    // the earlier load would make it more.
    EXPECT_EQ(emptyWorld + 3, mWorld.GetDynamicsWorld()->getNumCollisionObjects());
}

} // namespace
