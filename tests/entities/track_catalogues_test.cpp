// The segment and object catalogues read key by key, with their defaults, range checks and reports.

#include "entities/armed_track_objects.h"
#include "entities/obstacle_track_objects.h"
#include "entities/track_catalogues.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_json_file.h"
#include "support/channel_level_scope.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace
{

using Moravel::Core::DynamicStructure;
using Moravel::Core::ParseJson;
using Moravel::Math::Vector3;
using Vantorra::ColliderShape;
using Vantorra::ObjectCatalogue;
using Vantorra::SegmentCatalogue;
using VantorraTest::ReportRecorder;

// The match is exact. A capital letter, a blank before or after the name, a number and a Nil value
// all end as NoShape, so a loader that trimmed or ignored case would fail here.
TEST(TrackCatalogues, ColliderShapesMatchOnlyTheirExactNames)
{
    const struct
    {
        DynamicStructure value;
        ColliderShape shape;
    } cases[] = {
        {DynamicStructure("box"), ColliderShape::Box},       {DynamicStructure("sphere"), ColliderShape::Sphere},
        {DynamicStructure("capsule"), ColliderShape::Capsule}, {DynamicStructure("cylinder"), ColliderShape::Cylinder},
        {DynamicStructure("cone"), ColliderShape::Cone},     {DynamicStructure("mesh"), ColliderShape::Mesh},
        {DynamicStructure("Box"), ColliderShape::NoShape},   {DynamicStructure(" box"), ColliderShape::NoShape},
        {DynamicStructure("box "), ColliderShape::NoShape},  {DynamicStructure(""), ColliderShape::NoShape},
        {DynamicStructure(1), ColliderShape::NoShape},       {DynamicStructure(), ColliderShape::NoShape},
    };
    for (const auto& entry : cases)
    {
        // The value is printed as JSON on a failure because rows such as "box" and "box " differ
        // only by a blank, which the quotes make visible.
        EXPECT_EQ(entry.shape, Vantorra::ParseColliderShape(entry.value))
            << DynamicStructure::ToJsonString(entry.value, false);
    }
    // Pins the number behind the last name in the table. The lookups above would still pass if an
    // enumerator were added or moved before Mesh, but this line would not.
    EXPECT_EQ(6, static_cast<int>(ColliderShape::Mesh));
}

// Reads segments from text without touching the disk; "segments.json" is only the name handed to
// the reader. The recorder is cleared first so that its messages belong to this read alone. A
// refused read fails the calling test but does not stop it, and whatever the catalogue holds is
// still returned.
SegmentCatalogue ReadSegments(const std::string& json, ReportRecorder& reports)
{
    SegmentCatalogue catalogue;
    reports.Clear();
    EXPECT_TRUE(Vantorra::ReadSegmentCatalogue(catalogue, ParseJson(json), "segments.json"));
    return catalogue;
}

// The three entries go from well formed, through wrongly typed, to almost empty. None of them may
// raise a report, so conversions and defaults have to happen silently.
TEST(TrackCatalogues, SegmentEntriesTakeTheirKeysAndDefaults)
{
    ReportRecorder reports;
    // The second entry has no attachment_points and gives its two points through the four start
    // and final keys instead. Its "false" and "-8" are texts on purpose, to show that they are
    // converted.
    const SegmentCatalogue catalogue = ReadSegments(R"({"track_segments": [
        {"file": "road/start.msh", "collision_mesh": "start_c.msh", "tags": ["start", 7, true],
         "attachment_points": [{"left": [-5, 0, 0], "right": [5, 0, 0]}, {"left": [-5, 1, -20], "right": [5, 1, -20]},
                               {"left": [1, 2, 3], "right": [4, 5, 6]}]},
        {"file": 12, "collision_mesh": 3, "can_flip": "false",
         "start_left": [-4, 0, 0], "start_right": [4, 0, 0], "final_left": [-4, 0, -8], "final_right": [4, 0, "-8"]},
        {"can_flip": 0, "attachment_points": [{"left": [0, 0, 0], "right": [1, 0, 0]}, {"left": [0, 0, 1], "right": [1, 0, 1]}]}
    ]})", reports);
    EXPECT_TRUE(reports.Messages().empty());
    ASSERT_EQ(3u, catalogue.size());

    // The folder prefix is put before the text as it stands. The collision mesh does not inherit
    // the "road/" of the segment's own file, so its path must be written out in the catalogue when
    // it lies in a subfolder.
    EXPECT_EQ("data/track_segments/road/start.msh", catalogue[0].file);
    EXPECT_EQ("data/track_segments/start_c.msh", catalogue[0].collisionMesh);
    // Tags that are not text are converted rather than skipped, so 7 and true keep their places in
    // the list.
    EXPECT_EQ((std::vector<std::string>{"start", "7", "true"}), catalogue[0].tags);
    // This entry has no can_flip key, so true is the default.
    EXPECT_TRUE(catalogue[0].canFlip);
    // Two points are the minimum, not a fixed size: the third one is kept too.
    ASSERT_EQ(3u, catalogue[0].attachmentPoints.size());
    EXPECT_EQ(Vector3(5, 1, -20), catalogue[0].attachmentPoints[1].right);
    EXPECT_EQ(Vector3(4, 5, 6), catalogue[0].attachmentPoints[2].right);

    // Numbers are converted for the file; only a text names a collision mesh.
    EXPECT_EQ("data/track_segments/12", catalogue[1].file);
    EXPECT_EQ("", catalogue[1].collisionMesh);
    // The text "false" is read for its meaning. Treating any filled text as true would break this.
    EXPECT_FALSE(catalogue[1].canFlip);
    // The start pair becomes point 0 and the final pair becomes point 1, so code that walks the
    // points needs no special case for entries written this way.
    ASSERT_EQ(2u, catalogue[1].attachmentPoints.size());
    EXPECT_EQ(Vector3(-4, 0, 0), catalogue[1].attachmentPoints[0].left);
    // The z value was the text "-8" in the source, so the components of a vector are converted one
    // by one.
    EXPECT_EQ(Vector3(4, 0, -8), catalogue[1].attachmentPoints[1].right);

    // Without a file key only the folder prefix is left. The entry is neither dropped nor
    // reported, so a path here does not prove that a mesh was named.
    EXPECT_EQ("data/track_segments/", catalogue[2].file);
    // The number 0 counts as false, as opposed to the missing key of the first entry, which gives
    // true.
    EXPECT_FALSE(catalogue[2].canFlip);
    EXPECT_TRUE(catalogue[2].tags.empty());
}

// Each row is a single entry that is short of points. The entry must stay in the catalogue
// whatever is reported about it.
TEST(TrackCatalogues, SegmentsWithoutTwoAttachmentPointsAreReportedAndKept)
{
    const struct
    {
        const char* segment;
        // The counts follow from what is absent. With no usable array the four start and final
        // vectors are looked up, and each missing one is reported: four when none is given, one
        // when only final_right is absent. An array holding a single point gives one report as
        // well.
        size_t reports;
        // The start and final keys yield two points even when their vectors are missing, whereas a
        // short array keeps just the points it has.
        size_t points;
    } cases[] = {
        // The JSON reader gives Nil for an empty array, so it counts as a missing key.
        {R"({"attachment_points": []})", 4, 2},
        {R"({"attachment_points": [{"left": [0, 0, 0], "right": [1, 0, 0]}]})", 1, 1},
        {R"({"file": "a.msh"})", 4, 2},
        {R"({"start_left": [0, 0, 0], "start_right": [1, 0, 0], "final_left": [0, 0, 1]})", 1, 2},
    };
    for (const auto& entry : cases)
    {
        ReportRecorder reports;
        const SegmentCatalogue catalogue =
            ReadSegments(std::string(R"({"track_segments": [)") + entry.segment + "]}", reports);
        // An assertion, because entry 0 is indexed below. It ends the whole test, so the rows
        // after a failing one are not run.
        ASSERT_EQ(1u, catalogue.size()) << entry.segment;
        EXPECT_EQ(entry.reports, reports.Messages().size()) << entry.segment;
        EXPECT_EQ(entry.points, catalogue[0].attachmentPoints.size()) << entry.segment;
        for (const std::string& message : reports.Messages())
        {
            // Either message is accepted for any row; it is the number of reports that tells the
            // two cases apart.
            EXPECT_TRUE(message.find("Did not contain at least 2 attachment points.") != std::string::npos ||
                        message.find("Expected an array for loading vector3 from DynamicStructure.") !=
                            std::string::npos)
                << message;
        }
        for (const Vantorra::AttachmentPoint& point : catalogue[0].attachmentPoints)
        {
            // Only the rows with four reports lack every vector, so only their points must be all
            // zero. The last row has one report and real coordinates, such as (1, 0, 0) for
            // start_right, and would fail these checks.
            if (4 == entry.reports)
            {
                EXPECT_EQ(Vector3(0, 0, 0), point.left);
                EXPECT_EQ(Vector3(0, 0, 0), point.right);
            }
        }
    }
}

// The catalogue starts with two default entries, so a size that is still 2 shows that a failed
// load neither cleared it nor added to it.
TEST(TrackCatalogues, AFailedSegmentFileOnlyLogsAndKeepsTheCatalogue)
{
    VantorraTest::ScratchFolder folder;
    VantorraTest::ChannelLevelScope gameplay("Gameplay", 1);
    SegmentCatalogue catalogue(2);
    // This path is never written to, which is what makes the second load fail.
    const std::string missing = folder.File("missing.json");
    const std::string noArray = folder.File("no_array.json");
    // Despite its name this file first holds one good entry. It is rewritten with an empty array
    // near the end of the test.
    const std::string empty = folder.File("empty.json");
    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file before anything loads it. A named stream would have to be closed by hand
    // first.
    std::ofstream(noArray) << R"({"track_segments": {"file": "a"}})";
    std::ofstream(empty) << R"({"track_segments": [{"file": "a.msh", "attachment_points": [
        {"left": [0, 0, 0], "right": [1, 0, 0]}, {"left": [0, 0, 1], "right": [1, 0, 1]}]}]})";

    ReportRecorder reports;
    // The capture has to start before the load and be finished before the text is searched. Escape
    // sequences are removed so that they cannot split the expected sentence.
    VantorraTest::StandardOutputCapture output;
    Vantorra::LoadSegmentCatalogue(catalogue, noArray);
    const std::string log = Moravel::Core::RemoveEscapeSequences(output.Finish());
    EXPECT_NE(std::string::npos,
              log.find("Expected to find an array named \"track_segments\" in the file: \"" + noArray + "\"."))
        << log;
    // A missing array is only logged for segments. The object catalogue raises a report for the
    // same fault, as its own test further down shows.
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(2u, catalogue.size());

    VantorraTest::StandardOutputCapture missingOutput;
    Vantorra::LoadSegmentCatalogue(catalogue, missing);
    const std::string missingLog = Moravel::Core::RemoveEscapeSequences(missingOutput.Finish());
    EXPECT_NE(std::string::npos, missingLog.find("Failed to load segments from file \"" + missing + "\"."))
        << missingLog;
    EXPECT_EQ(2u, catalogue.size());

    // A good file replaces the entries; an empty array reads as Nil (no array) and keeps them.
    Vantorra::LoadSegmentCatalogue(catalogue, empty);
    // One entry and not three: a successful load replaces what was there instead of appending.
    ASSERT_EQ(1u, catalogue.size());
    EXPECT_EQ("data/track_segments/a.msh", catalogue[0].file);
    // Opening the stream again truncates the file, so the good entry is gone from the disk. The
    // size of 1 below can then only come from the catalogue having been left alone.
    std::ofstream(empty) << R"({"track_segments": []})";
    Vantorra::LoadSegmentCatalogue(catalogue, empty);
    EXPECT_EQ(1u, catalogue.size());
}

// A catalogue file that is not JSON (a NaN where a number belongs) is dropped whole: the segment catalogue's
// log line and the object catalogue's report name the file and where in it the bad entry stops the parser.
TEST(TrackCatalogues, ACatalogueThatIsNotJsonIsNamedWithWhereItBreaks)
{
    // Both files break at the N of NaN, and the columns are counted from 1. In the segment file's
    // third line, three blanks, the quoted key, the colon, a blank, the bracket, "0," and another
    // blank take 21 columns, which puts the N at 22. Changing the blanks or the file name in these
    // texts moves the expected positions.
    VantorraTest::ScratchFolder folder;
    VantorraTest::ChannelLevelScope gameplay("Gameplay", 1);
    const std::string segments = folder.File("segments.json");
    const std::string objects = folder.File("objects.json");
    std::ofstream(segments) << "{\"track_segments\": [\n  {\"file\": \"a.msh\",\n   \"start_left\": [0, NaN, 0]}]}\n";
    std::ofstream(objects) << "{\"track_objects\": [\n  {\"file\": \"box.msh\", \"offset_com\": [NaN, 0, 0]}]}\n";

    SegmentCatalogue segmentCatalogue(2);
    VantorraTest::StandardOutputCapture output;
    // The load returns the same sentence that it logs, so a caller can pass the problem on without
    // reading the log.
    const std::string problem = Vantorra::LoadSegmentCatalogue(segmentCatalogue, segments);
    const std::string log = Moravel::Core::RemoveEscapeSequences(output.Finish());
    EXPECT_EQ("Failed to load segments from file \"" + segments + "\". It is not JSON: parse error at line 3, "
              "column 22: syntax error while parsing value - invalid literal; last read: '0, N'.",
              problem);
    // Compared as a whole rather than searched, so a second log line would fail the test as well.
    EXPECT_EQ("Gameplay: " + problem + "\n", log);
    EXPECT_EQ(2u, segmentCatalogue.size());

    ObjectCatalogue objectCatalogue(3);
    ReportRecorder reports;
    Vantorra::LoadObjectCatalogue(objectCatalogue, objects);
    // Comparing the whole list also proves that there is exactly one report. The N is in column 38
    // of the second line here.
    EXPECT_EQ(std::vector<std::string>{"Failed to load track objects from file: \"" + objects +
                                       "\". It is not JSON: parse error at line 2, column 38: syntax error while "
                                       "parsing value - invalid literal; last read: '\"offset_com\": [N'."},
              reports.Messages());
    EXPECT_EQ(3u, objectCatalogue.size());

    // A file that reads and parses but holds nothing, and one that cannot be read at all.
    std::ofstream(objects, std::ios::trunc) << "{}";
    // An empty object is valid JSON, so there is no parse position to give and the description has
    // to differ from a syntax error.
    EXPECT_EQ("It holds no catalogue.", Vantorra::DescribeUnreadCatalogue(objects));
    // The path of the folder itself is passed, which exists but cannot be read as a file.
    EXPECT_EQ("It cannot be read.", Vantorra::DescribeUnreadCatalogue(folder.Path()));
    std::ofstream(segments, std::ios::trunc) << R"({"track_segments": [{"file": "a.msh"}]})";
    // The entry written above has no attachment points, so loading it raises reports about its
    // vectors. This recorder takes them, and the test leaves them uncounted.
    ReportRecorder vectorReports;
    EXPECT_EQ("", Vantorra::LoadSegmentCatalogue(segmentCatalogue, segments));
    // Those reports do not make the load a failure: the one new entry replaces the two old ones.
    EXPECT_EQ(1u, segmentCatalogue.size());
}

// Unlike the segment helper, this one does not check what the reader returns. Callers judge a read
// by the catalogue and the recorded reports, which are cleared first so that one recorder can
// serve several reads.
ObjectCatalogue ReadObjects(const std::string& json, ReportRecorder& reports)
{
    ObjectCatalogue catalogue;
    reports.Clear();
    Vantorra::ReadObjectCatalogue(catalogue, ParseJson(json), "objects.json");
    return catalogue;
}

// One full entry, one with nothing but a file, and one whose colliders are a number. Together they
// separate values that were read from values that are defaults.
TEST(TrackCatalogues, ObjectEntriesTakeTheirKeysAndDefaults)
{
    ReportRecorder reports;
    const ObjectCatalogue catalogue = ReadObjects(R"({"track_objects": [
        {"file": "hazards/barrel.msh", "type": "exploding_barrel", "contact_event": "contact_explosive_barrel",
         "penalty": 1, "throttle_cut": 250, "offset_com": [0, 0.6, 0],
         "physics": {"mass": "12.5", "friction": 1, "damping_linear": 0.1, "damping_angular": true,
                     "colliders": [{"shape": "cylinder", "size": [0.4, 1.2, 0], "file": "barrel_c.msh"}]}},
        {"file": "plain.msh"},
        {"file": "no_colliders.msh", "physics": {"mass": 2, "colliders": 7}}
    ]})", reports);
    // Only the third entry's colliders are malformed: two reports, and the entry is still there.
    EXPECT_EQ(2u, reports.Messages().size());
    ASSERT_EQ(3u, catalogue.size());

    const Vantorra::TrackObjectDefinition& barrel = catalogue[0];
    // The object's own file gets the folder prefix, while the collider's file further down stays
    // "barrel_c.msh" as written.
    EXPECT_EQ("data/track_objects/hazards/barrel.msh", barrel.file);
    EXPECT_EQ("exploding_barrel", barrel.type);
    EXPECT_EQ("contact_explosive_barrel", barrel.contactEvent);
    EXPECT_EQ(1, barrel.penalty);
    EXPECT_EQ(250, barrel.throttleCut);
    EXPECT_EQ(Vector3(0, 0.6f, 0), barrel.offsetCom);
    // The index is the entry's position in the array, counted from zero.
    EXPECT_EQ(0u, barrel.index);
    // The mass was given as the text "12.5".
    EXPECT_FLOAT_EQ(12.5f, barrel.physics.mass);
    EXPECT_FLOAT_EQ(1.0f, barrel.physics.friction);
    EXPECT_FLOAT_EQ(0.1f, barrel.physics.dampingLinear);
    // A true in place of a number becomes 1, so it does not fall back to the default of 0.5.
    EXPECT_FLOAT_EQ(1.0f, barrel.physics.dampingAngular);
    EXPECT_EQ(ColliderShape::Cylinder, barrel.physics.collider.shape);
    EXPECT_EQ(Vector3(0.4f, 1.2f, 0), barrel.physics.collider.size);
    EXPECT_EQ("barrel_c.msh", barrel.physics.collider.file);

    const Vantorra::TrackObjectDefinition& plain = catalogue[1];
    EXPECT_EQ(1u, plain.index);
    EXPECT_EQ("", plain.type);
    EXPECT_EQ("", plain.contactEvent);
    EXPECT_EQ(0, plain.penalty);
    EXPECT_EQ(0, plain.throttleCut);
    EXPECT_EQ(Vector3(0, 0, 0), plain.offsetCom);
    // Leaving out the physics key altogether is allowed and raises no report. The object then has
    // no collider and takes the four defaults below.
    EXPECT_EQ(ColliderShape::NoShape, plain.physics.collider.shape);
    EXPECT_FLOAT_EQ(10.0f, plain.physics.mass);
    EXPECT_FLOAT_EQ(0.2f, plain.physics.friction);
    EXPECT_FLOAT_EQ(0.5f, plain.physics.dampingLinear);
    EXPECT_FLOAT_EQ(0.5f, plain.physics.dampingAngular);

    EXPECT_EQ(ColliderShape::NoShape, catalogue[2].physics.collider.shape);
    // The malformed colliders do not discard the rest of the physics: the mass is the 2 that was
    // read, not the default 10.
    EXPECT_FLOAT_EQ(2.0f, catalogue[2].physics.mass);
    EXPECT_EQ(2u, catalogue[2].index);
}

// The limits are inclusive, so 0 and 10000 pass in silence and 10001 is reported. A negative
// penalty gives two reports, one for the sign and one for the range. Three colliders give two, one
// for each beyond the first.
TEST(TrackCatalogues, ObjectValuesOutOfRangeOrMalformedAreReportedAndKept)
{
    const struct
    {
        const char* entry;
        // Fragments of the expected messages, in the order in which they are raised.
        std::vector<std::string> reports;
    } cases[] = {
        {R"({"penalty": 20000})", {"penalty out-of-range (Expected: 0 <= _value(20000)_ <= 10000"}},
        {R"({"penalty": -5})",
         {"penalty out-of-range (Expected _value(-5) to be greater than 0 for unsigned ranges.",
          "penalty out-of-range (Expected: 0 <= _value(-5)_ <= 10000"}},
        {R"({"throttle_cut": 10001})", {"throttle_cut out-of-range (Expected: 0 <= _value(10001)_ <= 10000"}},
        {R"({"throttle_cut": 10000, "penalty": 0})", {}},
        {R"({"file": "x.msh", "physics": 3})",
         {"Expected physicsData to be a structure container.",
          "Expected to load physics definition for object \"data/track_objects/x.msh\" in the file: "
          "\"objects.json\"."}},
        {R"({"file": "y.msh", "physics": {"mass": 2}})",
         {"Expected colliderDataArray to be an array of structures.",
          "Expected to load physics definition for object \"data/track_objects/y.msh\" in the file: "
          "\"objects.json\"."}},
        {R"({"physics": {"colliders": [{"shape": "box", "size": [1, 1, 1]}, {"shape": "sphere"}, {"shape": "cone"}]}})",
         {"Presently TrackObjects support a SINGLE collider.", "Presently TrackObjects support a SINGLE collider."}},
    };
    for (const auto& entry : cases)
    {
        ReportRecorder reports;
        const ObjectCatalogue catalogue = ReadObjects(std::string(R"({"track_objects": [)") + entry.entry + "]}",
                                                      reports);
        ASSERT_EQ(1u, catalogue.size()) << entry.entry;
        // Equal sizes are required before the loop below uses the same index for both lists.
        ASSERT_EQ(entry.reports.size(), reports.Messages().size()) << entry.entry;
        for (size_t index = 0; index < entry.reports.size(); ++index)
        {
            EXPECT_NE(std::string::npos, reports.Messages()[index].find(entry.reports[index]))
                << reports.Messages()[index];
        }
    }
    // Reporting does not clamp. 20000 and -5 stay in the catalogue as written, so code that uses a
    // penalty cannot rely on the range.
    ReportRecorder reports;
    EXPECT_EQ(20000, ReadObjects(R"({"track_objects": [{"penalty": 20000}]})", reports)[0].penalty);
    EXPECT_EQ(-5, ReadObjects(R"({"track_objects": [{"penalty": -5}]})", reports)[0].penalty);
    // The first collider is the one kept, and the extra cone does not replace the box.
    EXPECT_EQ(ColliderShape::Box,
              ReadObjects(R"({"track_objects": [{"physics": {"colliders": [{"shape": "box"}, {"shape": "cone"}]}}]})",
                          reports)[0]
                  .physics.collider.shape);
}

// An entry whose type names no track object class used to be placed silently as a plain object: it is now
// logged as a warning with the catalogue file, the entry and the type, and the catalogue goes on with it (a
// report would end the game).
TEST(TrackCatalogues, AnUnknownObjectTypeIsLoggedWithTheFileTheEntryAndTheTypeAndKept)
{
    // Entry 1, which has no type, and entry 4, a cannon, must stay silent; only entries 2 and 3
    // are expected in the log.
    ReportRecorder reports;
    VantorraTest::ChannelLevelScope gameplay("Gameplay", 1);
    VantorraTest::StandardOutputCapture output;
    const ObjectCatalogue catalogue = ReadObjects(R"({"track_objects": [
        {"file": "a.msh", "type": "exploding_barrel"}, {"file": "b.msh"}, {"file": "c.msh", "type": "Exploding_Barrel"},
        {"file": "d.msh", "type": "tire_stack"}, {"file": "e.msh", "type": "cannon"}]})",
                                                  reports);
    const std::string log = Moravel::Core::RemoveEscapeSequences(output.Finish());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(reports.Messages().empty()) << reports.Messages().front();
    // Entries are numbered from zero, so the third one is called 2. The type differs from a known
    // one only in its capitals, which shows that the comparison is exact.
    EXPECT_EQ("Gameplay: DataWarning: The track object entry 2 of \"objects.json\" has the unknown type "
              "\"Exploding_Barrel\"; it is placed as a plain track object.\n"
              "Gameplay: DataWarning: The track object entry 3 of \"objects.json\" has the unknown type "
              "\"tire_stack\"; "
              "it is placed as a plain track object.\n",
              log);
    ASSERT_EQ(5u, catalogue.size());
    // The unknown type is kept as it was written, not blanked.
    EXPECT_EQ("Exploding_Barrel", catalogue[2].type);
    // Entries with an unknown type still take up an index; skipping them would shift the numbers
    // of the entries behind them.
    EXPECT_EQ(4u, catalogue[4].index);
}

// Every type the catalogue accepts is one the racetrack builds a class of its own for (besides the plain
// object's empty type and the tire stack, which is three plain tires).
TEST(TrackCatalogues, EveryKnownObjectTypeHasItsClass)
{
    // This list is written out by hand, so a type newly accepted by the catalogue is not covered
    // until it is added here.
    const char* const known[] = {"exploding_barrel", "stick_of_tnt", "nuclear_bomb", "cannon",
                                 "rocket_base", "proximity_mine", "oil_spill", "spike_strip",
                                 "timed_spike_strip", "domino", "blocker", "plank_barrier_single",
                                 "plank_barrier_double"};
    const Moravel::Math::Matrix4 placement;
    const Vector3 offset(0, 0, 0);
    for (const char* type : known)
    {
        EXPECT_TRUE(Vantorra::IsKnownTrackObjectType(type)) << type;
        // The two makers share the types between them, and each gives null for a name it does not
        // build. The obstacle maker is asked only when the armed one had nothing.
        EXPECT_TRUE(nullptr != Vantorra::MakeArmedTrackObject(type, placement, offset) ||
                    nullptr != Vantorra::MakeObstacleTrackObject(type, placement, offset))
            << type;
    }
    EXPECT_TRUE(Vantorra::IsKnownTrackObjectType(""));
    // Accepted by the catalogue, but left out of the list above because no class of its own is
    // expected for it.
    EXPECT_TRUE(Vantorra::IsKnownTrackObjectType("tire_stack_triple"));
    // Names that are close to known ones: a class name, half a name, a trailing blank, and a stack
    // that is not the triple one.
    for (const char* type : {"TrackObject", "barrel", "cannon ", "tire_stack_single"})
    {
        EXPECT_FALSE(Vantorra::IsKnownTrackObjectType(type)) << type;
    }
}

// Object files that fail raise reports, where segment files only log. The three default entries
// must survive both failures.
TEST(TrackCatalogues, AFailedObjectFileIsReportedAndKeepsTheCatalogue)
{
    VantorraTest::ScratchFolder folder;
    ObjectCatalogue catalogue(3);
    const std::string noArray = folder.File("objects.json");
    std::ofstream(noArray) << R"({"objects": []})";
    ReportRecorder reports;
    Vantorra::LoadObjectCatalogue(catalogue, noArray);
    Vantorra::LoadObjectCatalogue(catalogue, folder.File("missing.json"));
    EXPECT_EQ(3u, catalogue.size());
    // A lower bound, since a failure may raise more than one report. The checks below therefore
    // look at the first and the last message.
    ASSERT_LE(2u, reports.Messages().size());
    EXPECT_NE(std::string::npos,
              reports.Messages()[0].find("Expected to find an array named \"track_objects\" in the file: \"" + noArray +
                                         "\""));
    EXPECT_NE(std::string::npos, reports.Messages().back().find("Failed to load track objects from file: \"" +
                                                                folder.File("missing.json") + "\"."));

    // The file that lacked the array is overwritten with a good one, and its two entries replace
    // the three old ones.
    std::ofstream(noArray) << R"({"track_objects": [{"file": "a.msh"}, {"file": "b.msh"}]})";
    Vantorra::LoadObjectCatalogue(catalogue, noArray);
    ASSERT_EQ(2u, catalogue.size());
    EXPECT_EQ(1u, catalogue[1].index);
}

TEST(TrackCatalogues, ObjectsAreFoundByTheFirstFileContainingTheText)
{
    ReportRecorder reports;
    const ObjectCatalogue catalogue = ReadObjects(R"({"track_objects": [
        {"file": "tire_stack.msh"}, {"file": "barrel.msh"}, {"file": "props/tire_stack_single.msh"},
        {"file": "tire_stack_single.msh"}]})", reports);
    // Entry 3 is an exact match, yet entry 2 wins because its path also contains the text and
    // comes first. The order in the catalogue decides, not the closeness of the match.
    EXPECT_EQ(2, Vantorra::FindObjectDefinitionByFile(catalogue, "tire_stack_single.msh"));
    EXPECT_EQ(1, Vantorra::FindObjectDefinitionByFile(catalogue, "barrel"));
    EXPECT_EQ(0, Vantorra::FindObjectDefinitionByFile(catalogue, ""));
    EXPECT_EQ(-1, Vantorra::FindObjectDefinitionByFile(catalogue, "nuclear"));
    // With no entries there is nothing to match, so the result is -1 whatever the text.
    EXPECT_EQ(-1, Vantorra::FindObjectDefinitionByFile(ObjectCatalogue(), ""));
}

} // namespace
