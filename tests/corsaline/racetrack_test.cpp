/*
 * Checks a racetrack built from cross edges and the transponder that follows a car along it. Edges
 * are added or loaded, optionally closed into a circuit, then finalized, which locks the track
 * until Clear. Track space gives a point as x across the road, 0 at the left border and 1 at the
 * right, and y as segment index plus the fraction travelled in that segment. Transponders store
 * such a position together with the last valid segment, which serves start line detection and
 * putting a car back on the road.
 */
#include "corsaline/racetrack.h"
#include "corsaline/transponder.h"
#include "gvn/graphics/gvn_visualization.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <string>

namespace
{

using Corsaline::Racetrack;
using Corsaline::RacetrackGrid;
using Corsaline::Transponder;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector2;
using Moravel::Math::Vector3;
using VantorraTest::FirstReportOf;
using VantorraTest::ReportRecorder;

// A straight end-to-end road toward -z, 20 wide (x from -10 to 10), with an edge every 20 units from z = 10.
void AddStraightEdges(Racetrack& track, int edges)
{
    for (int i = 0; i < edges; ++i)
    {
        const float z = 10.0f - 20.0f * static_cast<float>(i);
        track.AddEdge(Vector3(-15, 0, z), Vector3(-10, 0, z), Vector3(0, 0, z), Vector3(10, 0, z),
                      Vector3(15, 0, z));
    }
}

// A square circuit around the origin, driven clockwise seen from above, with 8 edges.
void AddSquareCircuit(Racetrack& track)
{
    const float centers[8][2] = {{40, 0},  {40, 40},   {0, 40},  {-40, 40},
                                 {-40, 0}, {-40, -40}, {0, -40}, {40, -40}};
    // Travel +z on the east side: the right is -x, toward the middle.
    const float rights[8][2] = {{-1, 0}, {-0.7071f, -0.7071f}, {0, -1}, {0.7071f, -0.7071f},
                                {1, 0},  {0.7071f, 0.7071f},   {0, 1},  {-0.7071f, 0.7071f}};
    // The borders are laid out from the centre along the right vector, 5 units to the road border
    // and 9 to the far border, so left and right stay correct all the way round.
    for (int i = 0; i < 8; ++i)
    {
        const Vector3 c(centers[i][0], 0, centers[i][1]);
        const Vector3 r(rights[i][0], 0, rights[i][1]);
        track.AddEdge(c - r * 9.0f, c - r * 5.0f, c, c + r * 5.0f, c + r * 9.0f);
    }
}

TEST(Racetrack, BuildingCountsSegmentsAndLocks)
{
    Racetrack track;
    EXPECT_EQ(0u, track.GetSegmentCount());
    EXPECT_FALSE(track.IsCircuit());
    EXPECT_FALSE(track.IsLocked());
    AddStraightEdges(track, 1);
    // One edge bounds no segment, so the count must be 0 and the track not yet valid; the second
    // edge completes the first segment.
    EXPECT_EQ(0u, track.GetSegmentCount());
    EXPECT_FALSE(track.IsValid());
    track.AddEdge(Vector3(-15, 0, -10), Vector3(-10, 0, -10), Vector3(0, 0, -10), Vector3(10, 0, -10),
                  Vector3(15, 0, -10));
    EXPECT_EQ(1u, track.GetSegmentCount());
    track.FinalizeTrack();
    EXPECT_TRUE(track.IsValid());
    EXPECT_FLOAT_EQ(20.0f, track.GetStartWidth());
    // The start direction runs from the first edge toward the second, here from z = 10 to z = -10.
    EXPECT_EQ(Vector3(0, 0, -1), track.GetStartDirection());
    EXPECT_EQ("Error: Cannot modify the racetrack as the object is locked, use Clear() to clear and unlock "
              "the track.",
              FirstReportOf([&] { AddStraightEdges(track, 1); }));
    // Clear removes the edges as well as the lock, so a track cannot be unlocked and kept.
    track.Clear();
    EXPECT_FALSE(track.IsLocked());
    EXPECT_EQ(0u, track.GetEdgeCount());
}

TEST(Racetrack, ReportsMisuse)
{
    Racetrack track;
    EXPECT_EQ("Expected to have valid track data.",
              FirstReportOf([&] { track.FindClosestSegment(Vector3()); }));
    // Four edges are refused as a circuit; the fifth, added below, is enough.
    AddStraightEdges(track, 4);
    EXPECT_EQ("Error: There are likely not enough segments to be a complete circuit.",
              FirstReportOf([&] { track.MakeCircuit(); }));
    AddStraightEdges(track, 1);
    EXPECT_EQ("<no report>", FirstReportOf([&] { track.MakeCircuit(); }));
    // Finalizing locks the track, so MakeCircuit has to be called before it.
    track.FinalizeTrack();
    EXPECT_EQ("Error: Cannot make modifications to the locked track.",
              FirstReportOf([&] { track.MakeCircuit(); }));
    // With five edges the valid indices are 0 to 4.
    EXPECT_EQ("Error: edgeIndex is out of range, expected less-than 5",
              FirstReportOf([&] { track.GetEdgePosition(5, Racetrack::kLeft); }));

    // An end-to-end track does not wrap: the last edge has no next one and the first no previous
    // one, while a circuit joins them.
    Racetrack open;
    AddStraightEdges(open, 3);
    open.FinalizeTrack();
    EXPECT_EQ("Error: Accessing beyond last segment edge of end-to-end track.",
              FirstReportOf([&] { open.GetNextEdgeIndex(2); }));
    EXPECT_EQ("Error: Accessing before first segment edge of end-to-end track.",
              FirstReportOf([&] { open.GetPreviousEdgeIndex(0); }));
}

TEST(Racetrack, TrackSpaceAcrossAndAlong)
{
    Racetrack track;
    AddStraightEdges(track, 2);
    track.FinalizeTrack();
    // The segment runs from z = 10 to -10. For (-9, 0, 0) the road gives 1 / 20 = 0.05 and the far
    // strip 6 / 30 = 0.2. Height does not count, as the point at y = 7 shows, and neither value is
    // clamped: x = 20 gives 30 / 20 = 1.5 across.
    const struct
    {
        Vector3 point;
        Vector2 expected;
        float farAcross;
    } cases[] = {
        {Vector3(0, 0, 0), Vector2(0.5f, 0.5f), 0.5f},
        {Vector3(0, 7, -5), Vector2(0.5f, 0.75f), 0.5f},
        {Vector3(-9, 0, 0), Vector2(0.05f, 0.5f), 0.2f},
        {Vector3(-15, 0, 0), Vector2(-0.25f, 0.5f), 0.0f},
        {Vector3(20, 0, 0), Vector2(1.5f, 0.5f), 7.0f / 6.0f},
    };
    for (const auto& entry : cases)
    {
        float farAcross = -1.0f;
        const Vector2 position = track.ComputeTrackSpace(entry.point, farAcross);
        EXPECT_NEAR(entry.expected.x, position.x, 1e-5f) << entry.point.x << "," << entry.point.z;
        EXPECT_NEAR(entry.expected.y, position.y, 1e-5f) << entry.point.x << "," << entry.point.z;
        EXPECT_NEAR(entry.farAcross, farAcross, 1e-5f) << entry.point.x << "," << entry.point.z;
    }
    // The numbers in the report are distances in world units: the point is on the left border, 0
    // across, and 40 units before the first edge. The first segment of an open track has no
    // earlier one to fall back on.
    EXPECT_EQ("ComputeTrackSpace(0.00000, -40.00000) car was not in the closest segment.",
              FirstReportOf(
                  [&]
                  {
                      float farAcross = 0.0f;
                      track.ComputeTrackSpace(Vector3(-10, 0, 50), farAcross);
                  }));
}

TEST(Racetrack, PointBeforeTheNearestSegmentsEdgeFallsBack)
{
    // Segments: 0 from z 30 to -10, 1 from -10 to -12, 2 from -12 to -100. The point at z = -9 is nearest
    // segment 1's middle (-11) but lies before its first edge, so it is placed in segment 0.
    Racetrack track;
    const float zs[] = {30.0f, -10.0f, -12.0f, -100.0f};
    for (float z : zs)
    {
        track.AddEdge(Vector3(-15, 0, z), Vector3(-10, 0, z), Vector3(0, 0, z), Vector3(10, 0, z),
                      Vector3(15, 0, z));
    }
    track.FinalizeTrack();
    EXPECT_EQ(1u, track.FindClosestSegment(Vector3(0, 0, -9)));
    float farAcross = 0.0f;
    const Vector2 position = track.ComputeTrackSpace(Vector3(0, 0, -9), farAcross);
    EXPECT_NEAR(0.5f, position.x, 1e-5f);
    // Segment 0 is 40 long and starts at z = 30, so z = -9 lies 39 units along it.
    EXPECT_NEAR(39.0f / 40.0f, position.y, 1e-5f);
}

TEST(Racetrack, LoadsEdgesFromJsonAndRefusesBrokenFiles)
{
    VantorraTest::ScratchFolder folder;
    const std::string point = "{\"position\": [1, 0, 2]}";
    // Builds a JSON list of points (i, 0, -10 * i). The left and right paths may share it, because
    // these loads depend on the lengths of the lists and not on the width of the road.
    auto array = [&](int length)
    {
        std::string text = "[";
        for (int i = 0; i < length; ++i)
        {
            text += (i ? ", " : "") + std::string("{\"position\": [") + std::to_string(i) + ", 0, " +
                    std::to_string(-10 * i) + "]}";
        }
        return text + "]";
    };
    // Just the far left length and the far right text vary, which lets one file break the size
    // check and another the component check. The unnamed stream closes at the end of its
    // statement, so the file is complete before it is loaded.
    auto write = [&](const std::string& name, int lastLength, const std::string& farRight)
    {
        std::ofstream(folder.File(name))
            << "{\"left_edge\": " << array(3) << ", \"right_edge\": " << array(3)
            << ", \"racing_line\": " << array(3) << ", \"far_left_edge\": " << array(lastLength)
            << ", \"far_right_edge\": " << farRight << "}";
    };
    write("good.json", 3, array(3));
    write("sizes.json", 2, array(3));
    // The third position has two components; the list length is still right, so the size check
    // cannot be what refuses it.
    write("component.json", 3, "[" + point + ", " + point + ", {\"position\": [1, 2]}]");
    std::ofstream(folder.File("missing.json")) << "{\"left_edge\": []}";

    Racetrack track;
    // A successful load also finalizes the track, which is why it is locked without a call here.
    ASSERT_TRUE(track.LoadFromFile(folder.File("good.json"), false));
    EXPECT_EQ(3u, track.GetEdgeCount());
    EXPECT_TRUE(track.IsLocked());
    EXPECT_EQ(Vector3(2, 0, -20), track.GetEdgePosition(2, Racetrack::kLeft));
    // The same path again reads nothing: the file may even be gone.
    std::remove(folder.File("good.json").c_str());
    EXPECT_TRUE(track.LoadFromFile(folder.File("good.json"), false));
    EXPECT_EQ(3u, track.GetEdgeCount());

    ReportRecorder recorder;
    const struct
    {
        const char* file;
        const char* message;
    } broken[] = {
        {"sizes.json", "Failed to load edge paths, the sizes do not match. This is expected to match."},
        {"component.json", "Expected position to be an array of 3 components."},
        {"missing.json", "Failed to find array for left_edge, far_left_edge, right_edge, far_right_edge, or "
                         "racing_line paths."},
        {"absent.json", "Failed to load racetrack data from file: \""},
    };
    // The first broken file meets a loaded, locked track. A failed load must leave it empty and
    // unlocked, not holding the old edges or part of the new ones.
    for (const auto& entry : broken)
    {
        recorder.Clear();
        EXPECT_FALSE(track.LoadFromFile(folder.File(entry.file), false)) << entry.file;
        ASSERT_FALSE(recorder.Messages().empty()) << entry.file;
        // A load may report more than once, so the last message is compared, and by search because
        // the absent file's message goes on with the path.
        EXPECT_NE(std::string::npos, recorder.Messages().back().find(entry.message))
            << recorder.Messages().back();
        EXPECT_EQ(0u, track.GetEdgeCount());
        EXPECT_FALSE(track.IsLocked());
    }
}

// Every edge across in black, then from the edge before it (the last one for edge 0, even end to end) the
// left border in blue, the right border in green and the racing line in red, all half a unit up. The vertex
// colours hold the bytes red, green, blue, alpha.
TEST(Racetrack, DebugRenderReplacesTheVisualisationWithTheTrack)
{
    Racetrack track;
    for (int i = 0; i < 3; ++i)
    {
        const float z = -20.0f * static_cast<float>(i);
        // Height and racing line differ from edge to edge, so a line drawn between the wrong edges
        // would show in its end points.
        const float y = static_cast<float>(i);
        track.AddEdge(Vector3(-15, y, z), Vector3(-10, y, z), Vector3(2.0f * y, y, z), Vector3(10, y, z),
                      Vector3(15, y, z));
    }
    track.FinalizeTrack();
    Galvanor::Graphics::Visualization visualization;
    // Content of several kinds is put in first, so that the render has something to clear.
    visualization.AddLine(Vector3(), Vector3(1, 1, 1), 0xFFFFFFFF);
    visualization.AddPersistentLine(Vector3(), Vector3(2, 2, 2), 0xFFFFFFFF);
    visualization.AddPersistentTriangle(Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0), 0xFFFFFFFF);

    track.DebugRender(visualization);
    EXPECT_TRUE(visualization.GetLines().empty());
    EXPECT_TRUE(visualization.GetTriangles().empty());
    EXPECT_TRUE(visualization.GetPersistentTriangles().empty());
    const struct
    {
        Vector3 from;
        Vector3 to;
        Moravel::Core::uint32 bytes;
    } expected[] = {
        {{-10, 0.5f, 0}, {10, 0.5f, 0}, 0xFF000000},
        {{-10, 2.5f, -40}, {-10, 0.5f, 0}, 0xFFFF0000},
        {{10, 2.5f, -40}, {10, 0.5f, 0}, 0xFF00FF00},
        {{4, 2.5f, -40}, {0, 0.5f, 0}, 0xFF0000FF},
        {{-10, 1.5f, -20}, {10, 1.5f, -20}, 0xFF000000},
        {{-10, 0.5f, 0}, {-10, 1.5f, -20}, 0xFFFF0000},
        {{10, 0.5f, 0}, {10, 1.5f, -20}, 0xFF00FF00},
        {{0, 0.5f, 0}, {2, 1.5f, -20}, 0xFF0000FF},
        {{-10, 2.5f, -40}, {10, 2.5f, -40}, 0xFF000000},
        {{-10, 1.5f, -20}, {-10, 2.5f, -40}, 0xFFFF0000},
        {{10, 1.5f, -20}, {10, 2.5f, -40}, 0xFF00FF00},
        {{2, 1.5f, -20}, {4, 2.5f, -40}, 0xFF0000FF},
    };
    const auto& lines = visualization.GetPersistentLines();
    // Lines are stored as pairs of vertices: three edges with four lines each make 12 lines and 24
    // vertices.
    ASSERT_EQ(2 * std::size(expected), lines.size());
    for (std::size_t line = 0; line < std::size(expected); ++line)
    {
        const Moravel::Graphics::Vertex3D& from = lines[2 * line];
        const Moravel::Graphics::Vertex3D& to = lines[2 * line + 1];
        EXPECT_EQ(expected[line].from, Vector3(from.x, from.y, from.z)) << "line " << line;
        EXPECT_EQ(expected[line].to, Vector3(to.x, to.y, to.z)) << "line " << line;
        EXPECT_EQ(expected[line].bytes, from.color) << "line " << line;
        EXPECT_EQ(expected[line].bytes, to.color) << "line " << line;
    }

    // Drawn again, the track replaces itself rather than doubling.
    track.DebugRender(visualization);
    EXPECT_EQ(lines.size(), visualization.GetPersistentLines().size());
}

TEST(RacetrackGrid, StaggeredSlotsBehindTheStartLine)
{
    Racetrack track;
    AddSquareCircuit(track);
    track.MakeCircuit();
    track.FinalizeTrack();
    // From the last edge (40, -40) forward to edge 0 (40, 0): forward +z, right -x, back -z.
    const RacetrackGrid grid(track, 2, 4.0f, 3.0f);
    const Matrix4 slot0 = grid.GetSlotTransform(0);
    const Matrix4 slot1 = grid.GetSlotTransform(1);
    const Matrix4 slot2 = grid.GetSlotTransform(2);
    EXPECT_NEAR(42.0f, slot0(3, 0), 1e-4f);
    EXPECT_NEAR(-40.0f, slot0(3, 2), 1e-4f);
    EXPECT_NEAR(-1.0f, slot0(0, 0), 1e-5f);
    EXPECT_NEAR(-1.0f, slot0(2, 2), 1e-5f);
    // Slot 1 four units to the right and three back; slot 2 back in column 0, six back.
    EXPECT_NEAR(slot0(3, 0) - 4.0f, slot1(3, 0), 1e-4f);
    EXPECT_NEAR(slot0(3, 2) - 3.0f, slot1(3, 2), 1e-4f);
    EXPECT_NEAR(slot0(3, 0), slot2(3, 0), 1e-4f);
    // The step back is per slot and not per row of columns: slot 2 is 2 * 3 units behind slot 0.
    EXPECT_NEAR(slot0(3, 2) - 6.0f, slot2(3, 2), 1e-4f);

    Racetrack open;
    AddStraightEdges(open, 3);
    open.FinalizeTrack();
    EXPECT_EQ("Error: Not Yet Implemented.", FirstReportOf([&] { RacetrackGrid(open, 2, 4.0f, 3.0f); }));
}

TEST(Transponder, FreshAndSetters)
{
    Transponder transponder;
    EXPECT_FALSE(transponder.IsValid());
    EXPECT_FALSE(transponder.IsOnTrack());
    EXPECT_EQ(0u, transponder.GetLastValidSegmentIndex());
    // The whole part of y is the segment, so 37.5 means segment 37. A position is on the track for
    // x from 0 to 1 with both ends included, and setting it needs no track.
    const struct
    {
        Vector2 position;
        std::size_t segment;
        bool onTrack;
    } cases[] = {{Vector2(0, 0.5f), 0, true},      {Vector2(1, 0.5f), 0, true},
                 {Vector2(-0.5f, 0.5f), 0, false}, {Vector2(1, 1.5f), 1, true},
                 {Vector2(0.5f, 37.5f), 37, true}, {Vector2(-0.5f, 42.5f), 42, false}};
    for (const auto& entry : cases)
    {
        transponder.SetTrackPosition(entry.position);
        EXPECT_EQ(entry.segment, transponder.GetSegmentIndex());
        EXPECT_EQ(entry.onTrack, transponder.IsOnTrack());
    }
}

TEST(Transponder, RestartFollowAndReset)
{
    Racetrack track;
    Transponder transponder;
    EXPECT_EQ("Expected to have valid track data.",
              FirstReportOf([&] { track.RestartTransponder(transponder, Vector3()); }));
    AddStraightEdges(track, 12);
    track.FinalizeTrack();

    // Restarting places the transponder without regard to earlier progress: x is (5 + 10) / 20 =
    // 0.75 and y is (10 - 5) / 20 = 0.25, in segment 0.
    track.RestartTransponder(transponder, Vector3(5, 0, 5));
    EXPECT_TRUE(transponder.IsValid());
    EXPECT_NEAR(0.75f, transponder.GetTrackPosition().x, 1e-5f);
    EXPECT_NEAR(0.25f, transponder.GetTrackPosition().y, 1e-5f);
    EXPECT_EQ(0u, transponder.GetLastValidSegmentIndex());

    // Three segments ahead in one move is found; six more is beyond the search and turns it invalid.
    track.UpdateTransponder(transponder, Vector3(0, 0, -60));
    EXPECT_TRUE(transponder.IsValid());
    EXPECT_EQ(3u, transponder.GetLastValidSegmentIndex());
    EXPECT_NEAR(3.5f, transponder.GetTrackPosition().y, 1e-5f);
    // This point is in segment 9. Since it is not found from segment 3, the last valid segment
    // keeps its value, and a car cannot gain progress by jumping far ahead.
    track.UpdateTransponder(transponder, Vector3(0, 0, -180));
    EXPECT_FALSE(transponder.IsValid());
    EXPECT_EQ(3u, transponder.GetLastValidSegmentIndex());
    // Behind the last valid segment: valid again, but the mark does not move back.
    track.UpdateTransponder(transponder, Vector3(3, 0, -20));
    EXPECT_TRUE(transponder.IsValid());
    EXPECT_EQ(3u, transponder.GetLastValidSegmentIndex());
    EXPECT_NEAR(1.5f, transponder.GetTrackPosition().y, 1e-5f);
    // Off the road beside segment 3: invalid, best guess across.
    track.UpdateTransponder(transponder, Vector3(-15, 0, -60));
    EXPECT_FALSE(transponder.IsValid());
    EXPECT_FALSE(transponder.IsOnTrack());
    EXPECT_NEAR(-0.25f, transponder.GetTrackPosition().x, 1e-5f);

    transponder.SetLastValidSegmentIndex(4);
    // The call does more than compute: it also writes the transponder, setting it valid at the
    // middle of its last valid segment, x = 0.5 and y = 4.5. The position it held before does not
    // matter.
    const Matrix4 reset = track.ComputeResetTransform(transponder);
    EXPECT_TRUE(transponder.IsValid());
    EXPECT_NEAR(0.5f, transponder.GetTrackPosition().x, 1e-6f);
    EXPECT_NEAR(4.5f, transponder.GetTrackPosition().y, 1e-6f);
    // Over the middle of segment 4 (z from -70 to -90), one unit up, facing -z (back row +z).
    EXPECT_NEAR(-80.0f, reset(3, 2), 1e-4f);
    EXPECT_NEAR(1.0f, reset(3, 1), 1e-6f);
    EXPECT_NEAR(1.0f, reset(2, 2), 1e-6f);
    EXPECT_NEAR(1.0f, reset(0, 0), 1e-6f) << "right is +x";
}

TEST(Transponder, StartLineCrossing)
{
    Racetrack track;
    AddStraightEdges(track, 3);
    track.FinalizeTrack();
    // The start line is at z = 10, driven toward -z, 20 wide.
    Transponder transponder;
    // The stored world position is the start of the movement to be tested, so it is set before
    // asking about a crossing.
    transponder.SetWorldPosition(Vector3(0, 0, 12));
    EXPECT_TRUE(track.HasCrossedStartLine(transponder, Vector3(0, 0, 9)));
    // Asking about the crossing did not move the transponder, so this update sees the same step
    // from 12 to 9. It then stores the new position, and the step from 9 to 7 starts behind the
    // line and no longer counts.
    EXPECT_TRUE(track.UpdateTransponder(transponder, Vector3(0, 0, 9)));
    EXPECT_FALSE(track.UpdateTransponder(transponder, Vector3(0, 0, 7))) << "only once";
    transponder.SetWorldPosition(Vector3(0, 0, 8));
    EXPECT_FALSE(track.HasCrossedStartLine(transponder, Vector3(0, 0, 12))) << "backward";
    // The road ends at x = 10, so this step passes the plane of the start line without passing
    // between its ends.
    transponder.SetWorldPosition(Vector3(25, 0, 12));
    EXPECT_FALSE(track.HasCrossedStartLine(transponder, Vector3(25, 0, 9))) << "far to the side";
}

} // namespace
