// Road pieces for track tiles: where they end, how they bank and rise, and that their triangles face out.

#include "mesh_recipe.h"
#include "mesh_road.h"
#include "moravel/core/mv_json_file.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using MeshBuilder::RoadFrame;
using MeshBuilder::RoadShape;

// The tolerance of 1e-9 is finer than a float can hold at these distances, so the frames have to
// be computed in double.
void ExpectPoint(const MeshBuilder::RoadPoint& point, double x, double y, double z, const std::string& what)
{
    EXPECT_NEAR(x, point.x, 1e-9) << what;
    EXPECT_NEAR(y, point.y, 1e-9) << what;
    EXPECT_NEAR(z, point.z, 1e-9) << what;
}

// EXPECT is used because ASSERT needs a function returning void. A road that cannot be read is
// therefore reported, but the caller still gets a RoadShape and runs on.
RoadShape Road(const std::string& json)
{
    RoadShape road;
    std::string problem;
    EXPECT_TRUE(MeshBuilder::ReadRoadShape(Moravel::Core::ParseJson(json), road, problem)) << problem;
    return road;
}

TEST(MeshRoad, PiecesEndWhereTheirCentreLineLeads)
{
    // A piece starts at the origin, heading for -Z with +X on its right, and a positive angle
    // turns left. Radius 25 over 45 degrees ends at x = -25 (1 - cos 45°) = -7.322 and z = -25 sin
    // 45° = -17.678. Rows that give no width expect the default of 10.
    const struct
    {
        const char* road;
        double x, y, z;
        double forwardX, forwardZ;
        double width;
    } cases[] = {
        {R"({"length": 20})", 0, 0, -20, 0, -1, 10},
        {R"({"radius": 20, "angle": 90})", -20, 0, -20, -1, 0, 10},
        {R"({"radius": 20, "angle": -90})", 20, 0, -20, 1, 0, 10},
        {R"({"radius": 25, "angle": 45, "width": 8})", -25 * (1 - std::sqrt(0.5)), 0, -25 * std::sqrt(0.5),
         -std::sqrt(0.5), -std::sqrt(0.5), 8},
        {R"({"length": 20, "rise": 3})", 0, 3, -20, 0, -1, 10},
        {R"({"length": 12, "width": 10, "width_end": 6})", 0, 0, -12, 0, -1, 6},
    };
    for (const auto& entry : cases)
    {
        const RoadFrame start = MeshBuilder::RoadFrameAt(Road(entry.road), 0.0);
        ExpectPoint(start.centre, 0, 0, 0, entry.road);
        ExpectPoint(start.right, 1, 0, 0, entry.road);
        const RoadFrame end = MeshBuilder::RoadFrameAt(Road(entry.road), 1.0);
        ExpectPoint(end.centre, entry.x, entry.y, entry.z, entry.road);
        // Every piece meets the next one level.
        ExpectPoint(end.forward, entry.forwardX, 0, entry.forwardZ, entry.road);
        ExpectPoint(end.up, 0, 1, 0, entry.road);
        EXPECT_NEAR(entry.width, end.width, 1e-9) << entry.road;
    }
}

TEST(MeshRoad, BankTiltsTheMiddleOnly)
{
    const RoadShape road = Road(R"({"radius": 18, "angle": 90, "bank": 14})");
    // The second argument runs from 0 at the start to 1 at the end. The full 14 degrees are
    // reached halfway, where the right edge's direction rises by sin 14° = 0.2419, and are gone
    // again at the end so that the next piece fits.
    const RoadFrame middle = MeshBuilder::RoadFrameAt(road, 0.5);
    // Positive bank raises the right edge.
    EXPECT_NEAR(std::sin(14.0 * 3.14159265358979 / 180.0), middle.right.y, 1e-9);
    EXPECT_NEAR(1.0, std::sqrt(middle.up.x * middle.up.x + middle.up.y * middle.up.y + middle.up.z * middle.up.z), 1e-9);
    ExpectPoint(MeshBuilder::RoadFrameAt(road, 1.0).up, 0, 1, 0, "end");
    // A kicker leaves steeply, a landing arrives level.
    EXPECT_GT(MeshBuilder::RoadFrameAt(Road(R"({"length": 10, "rise": 1.2, "ease": "in"})"), 1.0).forward.y, 0.2);
    // The kicker above climbs 1.2 over 10, a mean slope of 0.12, so a value over 0.2 shows that it
    // is steepest towards its end. "out" does the reverse and flattens there.
    EXPECT_NEAR(0.0, MeshBuilder::RoadFrameAt(Road(R"({"length": 14, "rise": -1.2, "ease": "out"})"), 1.0).forward.y,
                1e-12);
}

TEST(MeshRoad, BadMeasuresAreNamed)
{
    // Only a fragment of each message is searched for, so the wording around it may change. The
    // first row fails because an angle without a radius describes no curve.
    const struct
    {
        const char* road;
        const char* problem;
    } cases[] = {
        {R"({"angle": 90})", "needs a \"radius\""},
        {R"({"length": -2})", "\"length\" must be a number above 0"},
        {R"({"width": 1})", "wider than both kerbs"},
        {R"({"ease": "sideways"})", "\"ease\" must be"},
        {R"({"segments": 0})", "\"segments\" must be"},
        {R"({"bank": 75})", "below 60"},
        {R"({"kerb_color": "not a colour"})", "\"kerb_color\""},
    };
    for (const auto& entry : cases)
    {
        RoadShape road;
        std::string problem;
        EXPECT_FALSE(MeshBuilder::ReadRoadShape(Moravel::Core::ParseJson(entry.road), road, problem)) << entry.road;
        EXPECT_NE(std::string::npos, problem.find(entry.problem)) << problem;
    }
}

TEST(MeshRoad, EveryTriangleFacesAlongItsNormal)
{
    std::string error;
    const auto mesh = MeshBuilder::BuildMeshFromRecipe(
        Moravel::Core::ParseJson(R"({"parts": [
            {"shape": "road", "radius": 18, "angle": -90, "bank": -14, "wall_height": 1, "rise": 2},
            {"shape": "road", "length": 12, "width_end": 16, "position": [0, 2, -40]}]})"),
        error);
    ASSERT_NE(nullptr, mesh) << error;
    // With few or no triangles the loop below would pass without proving much.
    ASSERT_LT(100u, mesh->indices.size());
    ASSERT_EQ(0u, mesh->indices.size() % 3);
    for (size_t first = 0; first < mesh->indices.size(); first += 3)
    {
        const auto& a = mesh->vertices[mesh->indices[first]];
        const auto& b = mesh->vertices[mesh->indices[first + 1]];
        const auto& c = mesh->vertices[mesh->indices[first + 2]];
        // The engine's flat normal, (p2 - p0) x (p1 - p0).
        const float ex = c.x - a.x, ey = c.y - a.y, ez = c.z - a.z;
        const float fx = b.x - a.x, fy = b.y - a.y, fz = b.z - a.z;
        const float nx = ey * fz - ez * fy, ny = ez * fx - ex * fz, nz = ex * fy - ey * fx;
        // The cross product needs no normalising, as only its sign against the first corner's
        // normal matters. A triangle without area gives 0 and fails as well.
        EXPECT_GT(nx * a.nx + ny * a.ny + nz * a.nz, 0.0f) << "triangle " << first / 3;
    }
}

} // namespace
