/*
 * Checks how Importer turns a JSON scene into objects, paths and trigger areas, how it samples
 * closed Bezier loops and what it does with bad values. Most tests write a scene through the
 * fixture, build an Importer from the returned path, then read its lists or look entries up by
 * name. The file is read in the constructor, so a ReportRecorder has to exist before the importer
 * to catch its messages. Matrices in the file are transposed on reading unless the scene declares
 * them column-major.
 */
#include "moravel/math/mv_matrix.h"
#include "ostrel/ot_importer.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Core::DynamicStructure;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Ostrel::Game::ImportedPath;
using Ostrel::Game::Importer;
using Ostrel::Game::PathPoint;
using Ostrel::Game::PathType;
using Ostrel::Game::TriggerAreaType;
using VantorraTest::ReportRecorder;
using VantorraTest::ScratchFolder;

namespace
{

// A translation by (1, 2, 3) written row-major, as the editing tool writes it: the translation in the last
// column.
const char* const kRowMajorMove = "[1,0,0,1, 0,1,0,2, 0,0,1,3, 0,0,0,1]";

// Gives each test its own scratch folder, because googletest builds a new fixture object for every
// test.
class OstrelImporter : public ::testing::Test
{
protected:
    // The stream is a temporary, so it is flushed and closed at the end of its statement and the
    // file is complete before the path is returned. A second call in the same test replaces the
    // first scene, as the name is fixed.
    std::string Write(const std::string& text)
    {
        const std::string path = mFolder.File("scene.json");
        std::ofstream(path) << text;
        return path;
    }

    ScratchFolder mFolder;
};

TEST_F(OstrelImporter, ObjectsAreReadInFileOrderWithRowMajorMatricesTransposed)
{
    // The first piece is wrapped in std::string because two plain character pointers cannot be
    // joined with +.
    const Importer importer(Write(std::string(R"({ "objects": [
        { "name": "gate", "type": "Barrel", "position": [4, 5, 6], "transform": )") +
                                  kRowMajorMove + R"(,
          "properties": { "fuse": 3, "tags": ["a", "b"] } },
        { "name": "gate", "type": "Mine", "position": [1, "2", 3.5], "transform": )" +
                                  kRowMajorMove + R"( } ] })"));
    ASSERT_EQ(2u, importer.GetObjects().size());
    const Ostrel::Game::ImportedObject& first = importer.GetObjects()[0];
    EXPECT_EQ("Barrel", first.type);
    EXPECT_EQ(Vector3(4, 5, 6), first.position);
    // As written, the translation sits in elements 3, 7 and 11; transposing moves it to 12, 13 and
    // 14, where the engine keeps it. The position (4, 5, 6) is read separately and need not agree
    // with the matrix.
    EXPECT_EQ(Moravel::Math::CreateTranslationMatrix(1, 2, 3), first.transform);
    EXPECT_EQ(3, first.properties.GetMember("fuse").GetInteger(false));
    EXPECT_EQ("b", first.properties.GetMember("tags").GetArrayValue(1).GetString(false));
    EXPECT_EQ(Vector3(1, 2, 3.5f), importer.GetObjects()[1].position) << "numbers and texts convert";
    EXPECT_EQ(&first, importer.FindObject("gate")) << "the first of two with that name";
    EXPECT_EQ(nullptr, importer.FindObject("Gate"));
    EXPECT_TRUE(importer.GetPaths().empty());
    EXPECT_TRUE(importer.GetTriggerAreas().empty());
}

TEST_F(OstrelImporter, ColumnMajorMatricesAreTakenAsWritten)
{
    // Here 7, 8, 9 already stand in elements 12 to 14, so transposing would move them out of the
    // translation.
    const Importer importer(Write(R"({ "matrices_as_column_major": true, "objects": [
        { "name": "o", "type": "t", "position": [0, 0, 0], "transform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 7,8,9,1] } ] })"));
    ASSERT_EQ(1u, importer.GetObjects().size());
    EXPECT_EQ(Moravel::Math::CreateTranslationMatrix(7, 8, 9), importer.GetObjects()[0].transform);
}

TEST_F(OstrelImporter, PathsKeepBezierPointsAndRefuseOtherTypeNames)
{
    ReportRecorder reports;
    const Importer importer(Write(R"({ "paths": [
        { "name": "loop", "type": "BEZIER", "properties": { "speed": 2 }, "points": [
            { "handle_left": [-1, 0, 0], "handle_right": [1, 0, 0], "position": [0, 0, 0] },
            { "handle_left": [9, 0, 0], "handle_right": [11, 0, 0], "position": [10, 0, 0] } ] },
        { "name": "straight", "type": "LINES", "points": [ { "position": [1, 1, 1] } ] },
        { "name": "odd", "type": "Bezier", "points": [ { "position": [1, 1, 1] } ] },
        { "name": "short", "type": "LINE" } ] })"));
    // The two reports belong to "Bezier" and "LINE": type names must match exactly, including
    // case. The refused paths still stay in the list, so the count below is four.
    EXPECT_EQ((std::vector<std::string>{"DataError: Unexpected type found for path.",
                                        "DataError: Unexpected type found for path."}),
              reports.Messages());
    ASSERT_EQ(4u, importer.GetPaths().size());
    const ImportedPath* loop = importer.FindPath("loop");
    ASSERT_NE(nullptr, loop);
    EXPECT_EQ(PathType::BEZIER, loop->pathType);
    ASSERT_EQ(2u, loop->points.size());
    EXPECT_EQ(Vector3(11, 0, 0), loop->points[1].handleRight);
    EXPECT_EQ(2, loop->properties.GetMember("speed").GetInteger(false));
    // Loading leaves the samples empty; SamplePath is a separate step.
    EXPECT_TRUE(loop->sampledPoints.empty());
    for (const char* name : {"straight", "odd", "short"})
    {
        // Points are kept for BEZIER paths only. "straight" has a valid type and one point in the
        // file, and still ends up with none.
        EXPECT_TRUE(importer.FindPath(name)->points.empty()) << name;
    }
    EXPECT_EQ(PathType::LINES, importer.FindPath("straight")->pathType);
}

TEST_F(OstrelImporter, SamplingWalksTheClosedLoopStartingWithTheClosingSegment)
{
    ImportedPath path;
    path.pathType = PathType::BEZIER;
    // Handles a third of the way along each straight side, so every segment is a straight line.
    const Vector3 corners[] = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}};
    // The remainders wrap around the loop: for i = 0 the previous corner is number 2 and the next
    // is number 1.
    for (int i = 0; i < 3; ++i)
    {
        const Vector3 previous = corners[(i + 2) % 3];
        const Vector3 next = corners[(i + 1) % 3];
        const Vector3 corner = corners[i];
        // For corner 0 the left handle is (1, 1, 0) and the right one (1, 0, 0). With control
        // points spaced evenly along a side, the curve parameter moves along it at constant speed,
        // so expected samples can be worked out by hand.
        path.points.push_back(
            PathPoint{corner + (previous - corner) / 3.0f, corner + (next - corner) / 3.0f, corner});
    }
    const std::vector<Vector3> samples = Importer::SamplePath(path, 4);
    // Three segments of 4 steps give 5 samples each, both ends included. Samples 0 to 4 run from
    // corner 2 to corner 0, 5 to 9 from corner 0 to corner 1, and 10 to 14 from corner 1 to corner
    // 2.
    ASSERT_EQ(15u, samples.size());
    EXPECT_EQ(corners[2], samples[0]) << "the loop starts at the last point";
    EXPECT_EQ(corners[0], samples[4]);
    EXPECT_EQ(corners[0], samples[5]) << "joints appear twice";
    EXPECT_EQ(corners[1], samples[9]);
    EXPECT_EQ(corners[2], samples[14]);
    // Halfway along the straight segment from (0, 0, 0) to (3, 0, 0).
    EXPECT_NEAR(1.5f, samples[7].x, 1e-6f);
    // Sample 7 is step 2 of 4 in the second segment, so it lies at half of the side's length of 3.
    EXPECT_NEAR(0.0f, samples[7].y, 1e-6f);

    // Zero steps, or a path with a single point, gives an empty result instead of a degenerate
    // curve.
    EXPECT_TRUE(Importer::SamplePath(path, 0).empty());
    path.points.resize(1);
    EXPECT_TRUE(Importer::SamplePath(path, 4).empty());
}

TEST_F(OstrelImporter, TriggerAreasBecomeBoundingVolumes)
{
    ReportRecorder reports;
    const Importer importer(Write(std::string(R"({ "trigger_areas": [
        { "type": "SPHERE", "name": "ball", "position": [1, 2, 3], "radius": 2 },
        { "type": "OOBB", "name": "turned", "position": [5, 0, 0], "width": 2, "height": 4, "depth": 6,
          "transform_without_scale": )") +
                                  kRowMajorMove + R"( },
        { "type": "AABB", "name": "plain", "position": [0, 1, 0], "width": 1, "height": 1, "depth": 1 },
        { "type": "sphere", "name": "lower", "position": [0, 0, 0], "radius": 1.5 } ] })"));
    // The one report is for the lower-case "sphere". That area is still kept, which is why four
    // are counted.
    EXPECT_EQ((std::vector<std::string>{"DataError: Unexpected type found for trigger area."}),
              reports.Messages());
    ASSERT_EQ(4u, importer.GetTriggerAreas().size());

    const Ostrel::Game::BoundingVolume ball = importer.FindTriggerArea("ball")->ToBoundingVolume();
    EXPECT_TRUE(ball.IsSphere());
    EXPECT_EQ(2.0f, ball.GetRadius());
    EXPECT_EQ(Vector3(1, 2, 3), ball.GetCenter());

    const Ostrel::Game::ImportedTriggerArea* turned = importer.FindTriggerArea("turned");
    EXPECT_EQ(TriggerAreaType::OOBB, turned->areaType);
    EXPECT_EQ(Moravel::Math::CreateTranslationMatrix(1, 2, 3), turned->transform);
    const Ostrel::Game::BoundingVolume box = turned->ToBoundingVolume();
    EXPECT_TRUE(box.IsBox());
    EXPECT_EQ(2.0f, box.GetSize());
    EXPECT_EQ(4.0f, box.GetHeight());
    EXPECT_EQ(6.0f, box.GetDepth());
    // The center comes from the area's position, not from the translation (1, 2, 3) in its matrix.
    EXPECT_EQ(Vector3(5, 0, 0), box.GetCenter());

    // A transform built from the position is in the engine's convention already and is not transposed.
    const Ostrel::Game::ImportedTriggerArea* plain = importer.FindTriggerArea("plain");
    EXPECT_EQ(Moravel::Math::CreateTranslationMatrix(0, 1, 0), plain->transform);
    EXPECT_EQ(Vector3(0, 1, 0), plain->position);
    EXPECT_EQ(Moravel::Math::CreateTranslationMatrix(1, 2, 3), importer.FindTriggerArea("ball")->transform);

    const Ostrel::Game::ImportedTriggerArea* lower = importer.FindTriggerArea("lower");
    // An area with an unknown type name falls back to SPHERE. The radius of 1.5 is stored in the
    // width and depth fields, so a sphere has no separate radius here.
    EXPECT_EQ(TriggerAreaType::SPHERE, lower->areaType);
    EXPECT_EQ(1.5f, lower->width);
    EXPECT_EQ(1.5f, lower->depth);
}

TEST_F(OstrelImporter, BuiltAreaTransformsCarryThePositionInEitherMatrixOrder)
{
    // These areas have no matrix in the file, so their transforms are built from the position.
    // Transposing them in the row-major case would push the translation out of elements 12 to 14,
    // so both settings must give the same result.
    for (const char* columnMajor : {"true", "false"})
    {
        // Names the setting in any failure message, since both passes run the same checks.
        SCOPED_TRACE(columnMajor);
        const Importer importer(Write(std::string(R"({ "matrices_as_column_major": )") + columnMajor +
                                      R"(, "trigger_areas": [
            { "type": "AABB", "name": "box", "position": [4, 5, 6], "width": 1, "height": 1, "depth": 1 },
            { "type": "SPHERE", "name": "ball", "position": [-1, 0, 2], "radius": 3 } ] })"));
        ASSERT_EQ(2u, importer.GetTriggerAreas().size());
        EXPECT_EQ(Moravel::Math::CreateTranslationMatrix(4, 5, 6),
                  importer.FindTriggerArea("box")->transform);
        EXPECT_EQ(Moravel::Math::CreateTranslationMatrix(-1, 0, 2),
                  importer.FindTriggerArea("ball")->transform);
    }
}

TEST_F(OstrelImporter, MalformedValuesAreReportedAndReadAsDefaults)
{
    ReportRecorder reports;
    const Importer importer(Write(R"({ "objects": [
        { "name": "broken", "type": "t", "position": [1, 2], "transform": [1, 2, 3] },
        { "name": "bare" } ] })"));
    // Each object gives two messages, position before transform. The second object lacks both
    // values, and a missing one is reported just like one of the wrong length. Its missing type
    // and properties bring no report: they read as an empty text and nil.
    EXPECT_EQ((std::vector<std::string>{"Expected vector3 data to be an array with 3 elements.",
                                        "Expected matrix4 data to be an array with 16 float elements.",
                                        "Expected vector3 data to be an array with 3 elements.",
                                        "Expected matrix4 data to be an array with 16 float elements."}),
              reports.Messages());
    ASSERT_EQ(2u, importer.GetObjects().size());
    EXPECT_EQ(Vector3(0, 0, 0), importer.GetObjects()[0].position);
    EXPECT_EQ(Matrix4::Identity(), importer.GetObjects()[0].transform);
    EXPECT_EQ("", importer.GetObjects()[1].type);
    EXPECT_TRUE(importer.GetObjects()[1].properties.IsNil());
}

TEST_F(OstrelImporter, AMissingFileLeavesAnEmptyImporter)
{
    ReportRecorder reports;
    // The path is only named and never written, so loading fails. The constructor reports this
    // once and leaves a usable importer with empty lists.
    const Importer importer(mFolder.File("nowhere.json"));
    ASSERT_EQ(1u, reports.Messages().size());
    // Only part of the message is compared, as it may carry more text around this phrase.
    EXPECT_NE(std::string::npos, reports.Messages()[0].find("Was unable to load json file"));
    EXPECT_TRUE(importer.GetObjects().empty());
    EXPECT_TRUE(importer.GetPaths().empty());
    EXPECT_TRUE(importer.GetTriggerAreas().empty());
}

TEST_F(OstrelImporter, VectorsInStructureForm)
{
    ReportRecorder reports;
    const DynamicStructure full{{"x", 1.5f}, {"y", 2}, {"z", "3"}};
    // Passing true asks for members x, y and z instead of an array. The integer 2 and the text "3"
    // are converted to floats.
    EXPECT_EQ(Vector3(1.5f, 2, 3), Importer::ReadVector3(full, true));
    const DynamicStructure partial{{"y", 4}};
    // Missing members count as 0 without a report. Only a value that is no structure at all, like
    // the 7 below, is reported, and it reads as the zero vector.
    EXPECT_EQ(Vector3(0, 4, 0), Importer::ReadVector3(partial, true));
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(Vector3(0, 0, 0), Importer::ReadVector3(DynamicStructure(7), true));
    EXPECT_EQ((std::vector<std::string>{"Expected vector3 data to be a structure."}), reports.Messages());
}

} // namespace
