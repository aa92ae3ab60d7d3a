/*
 * Tests the mesh generator, from single shapes up to mesh files on disk. Shapes are judged by
 * their geometry: the volume they enclose, their bounds, and whether the winding of their
 * triangles agrees with the normals their vertices carry. Recipes take one of two ways: parsed
 * from a string and built in memory, or written to a scratch folder first, as includes and output
 * files need. The helpers that measure volume and winding follow the indices into the vertex
 * array, so a mesh must be known to exist with valid indices before it reaches them.
 */
#include "gvn/core/gvn_mesh_file.h"
#include "mesh_recipe.h"
#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_json_file.h"
#include "support/log_capture.h"
#include "moravel/system/mv_file_utilities.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace
{

using Galvanor::Core::GetVertexNormal;
using Galvanor::Core::GetVertexPosition;
using Galvanor::Core::MeshVertex;
using MeshBuilder::BuildAllMeshes;
using MeshBuilder::BuildMeshFile;
using MeshBuilder::BuildMeshFromRecipe;
using MeshBuilder::kBuiltMeshType;
using MeshBuilder::ListRecipeOutputs;
using MeshBuilder::MakeBox;
using MeshBuilder::MakeCone;
using MeshBuilder::MakeCylinder;
using MeshBuilder::MakeExtrusion;
using MeshBuilder::MakeFrustum;
using MeshBuilder::MakePlane;
using MeshBuilder::MakeSphere;
using MeshBuilder::MakeTube;
using MeshBuilder::MakeWedge;
using MeshBuilder::MeshData;
using MeshBuilder::TriangulatePolygon;
using MeshBuilder::uint32;
using MeshBuilder::Vector2;
using MeshBuilder::Vector3;
using Moravel::Math::Cross;

const float kPi = 3.14159265358979323846f;

// Volume enclosed by the triangles, taking each as facing where the engine's flat normal points:
// positive for a closed surface whose triangles all face out.
double EnclosedVolume(const MeshData& mesh)
{
    // Each triangle forms a tetrahedron with the origin, counted as negative where the triangle
    // faces the origin. In a closed surface the parts outside the solid cancel, so the origin may
    // lie anywhere. A single triangle turned the wrong way shifts the sum by twice its own
    // tetrahedron.
    double volume = 0.0;
    // Adding 2 on the left skips an incomplete last triangle and copes with an empty list, where
    // size() - 2 would wrap to a huge unsigned number.
    for (std::size_t first = 0; first + 2 < mesh.indices.size(); first += 3)
    {
        const Vector3 p0 = GetVertexPosition(mesh.vertices[mesh.indices[first]]);
        const Vector3 p1 = GetVertexPosition(mesh.vertices[mesh.indices[first + 1]]);
        const Vector3 p2 = GetVertexPosition(mesh.vertices[mesh.indices[first + 2]]);
        // p2 comes before p1, the engine's order for a flat normal. Swapped, the 24 of a correct
        // box would come out as -24.
        volume += Moravel::Math::DotProduct(p0, Cross(p2 - p0, p1 - p0)) / 6.0;
    }
    return volume;
}

// Every triangle's flat normal, as the engine computes it, agrees with the normals its corners carry.
void ExpectWindingMatchesNormals(const MeshData& mesh, const std::string& what)
{
    for (std::size_t first = 0; first + 2 < mesh.indices.size(); first += 3)
    {
        // The corners are copied so that ComputeFlatNormals overwrites the normals of the copies
        // and the mesh keeps the carried ones to compare with.
        std::vector<MeshVertex> corners;
        for (std::size_t corner = 0; corner < 3; ++corner)
        {
            corners.push_back(mesh.vertices[mesh.indices[first + corner]]);
        }
        gvnImplementation::ComputeFlatNormals(corners, {0, 1, 2});
        for (std::size_t corner = 0; corner < 3; ++corner)
        {
            const Vector3 carried = GetVertexNormal(mesh.vertices[mesh.indices[first + corner]]);
            EXPECT_NEAR(1.0f, std::sqrt(Moravel::Math::DotProduct(carried, carried)), 1e-5f) << what;
            // Only the sign counts, since on a round side the carried normal may lean away from
            // the flat one. A failed ASSERT leaves just this helper, so the first bad triangle
            // ends the loop and the calling test goes on.
            ASSERT_GT(Moravel::Math::DotProduct(GetVertexNormal(corners[corner]), carried), 0.0f)
                << what << ": triangle " << first / 3;
        }
    }
}

double PolygonArea(float radius, unsigned segments)
{
    // The polygon splits into equal triangles of area r² sin(2 pi / n) / 2. Radius 1 with 8
    // segments gives 4 sin 45° = 2.828427, less than the 3.14159 of the circle, so the round
    // shapes cannot be checked against pi r².
    return 0.5 * segments * radius * radius * std::sin(2.0 * kPi / segments);
}

// An L: a 2 x 2 square without its top-right quarter, area 3.
const std::vector<Vector2> kLShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

// Writes the file, making its folder first.
bool WriteFile(const std::string& path, const std::string& text)
{
    // The path needs a slash: without one, rfind gives npos and substr returns the whole path,
    // which would then be made a folder. If the folder cannot be made, nothing is written.
    return Moravel::System::CreateDirectory(path.substr(0, path.rfind('/'))) &&
           Moravel::Core::WriteFileContents(path, text);
}

std::unique_ptr<MeshData> BuildJson(const std::string& json, std::string& error)
{
    return BuildMeshFromRecipe(Moravel::Core::ParseJson(json), error);
}

} // namespace

TEST(MeshBuilder, PrimitivesAreClosedFaceOutwardAndFillTheirSize)
{
    const uint32 color = 0xFF336699u;
    // Each row holds a function, so a shape is built inside the loop, where a null result is
    // reported under its name. Eight segments put corners on both the X and Z axes, so the round
    // shapes reach their full radius in the bounds although their sides are flat.
    const struct
    {
        const char* what;
        std::function<std::unique_ptr<MeshData>()> make;
        double volume;
        double volumeTolerance;
        Vector3 minimum, maximum;
    } cases[] = {
        {"box", [&] { return MakeBox(Vector3(2, 3, 4), color); }, 24.0, 1e-4, {-1, -1.5f, -2}, {1, 1.5f, 2}},
        {"wedge",
         [&] { return MakeWedge(Vector3(2, 3, 4), color); },
         12.0,
         1e-4,
         {-1, -1.5f, -2},
         {1, 1.5f, 2}},
        {"cylinder",
         [&] { return MakeCylinder(1.0f, 2.0f, 8, color); },
         2.0 * PolygonArea(1, 8),
         1e-4,
         {-1, -1, -1},
         {1, 1, 1}},
        {"cone",
         [&] { return MakeCone(1.0f, 3.0f, 8, color); },
         PolygonArea(1, 8),
         1e-4,
         {-1, -1.5f, -1},
         {1, 1.5f, 1}},
        // The polyhedron of eight rings and sixteen segments inside the unit ball (4.18879).
        {"sphere", [&] { return MakeSphere(1.0f, 8, 16, color); }, 3.926596, 1e-4, {-1, -1, -1}, {1, 1, 1}},
        {"extrusion", [&] { return MakeExtrusion(kLShape, 2.0f, color); }, 6.0, 1e-4, {0, 0, -1}, {2, 2, 1}},
        // A truncated pyramid of two similar octagons: h / 3 (A1 + A2 + sqrt(A1 A2)).
        {"frustum",
         [&] { return MakeFrustum(2.0f, 1.0f, 3.0f, 8, color); },
         (PolygonArea(2, 8) + PolygonArea(1, 8) + std::sqrt(PolygonArea(2, 8) * PolygonArea(1, 8))),
         1e-4,
         {-2, -1.5f, -2},
         {2, 1.5f, 2}},
        {"tube",
         [&] { return MakeTube(2.0f, 1.0f, 0.5f, 8, color); },
         0.5 * (PolygonArea(2, 8) - PolygonArea(1, 8)),
         1e-4,
         {-2, -0.25f, -2},
         {2, 0.25f, 2}},
    };
    for (const auto& test : cases)
    {
        const std::unique_ptr<MeshData> mesh = test.make();
        ASSERT_NE(nullptr, mesh) << test.what;
        EXPECT_EQ(kBuiltMeshType, mesh->meshType) << test.what;
        ASSERT_EQ(0u, mesh->indices.size() % 3) << test.what;
        ASSERT_TRUE(gvnImplementation::AreIndicesInRange(mesh->indices, mesh->vertices.size())) << test.what;
        ExpectWindingMatchesNormals(*mesh, test.what);
        // With A = 2.828427 for the octagon of radius 1, the cone of height 3 has 3A / 3 = A. The
        // frustum's ends are 4A and A, so it has 4A + A + 2A = 7A = 19.79899, its h / 3 being 1.
        // The tube has 0.5 (4A - A) = 4.242641. A cylinder without one of its caps would come out
        // A / 3 short.
        EXPECT_NEAR(test.volume, EnclosedVolume(*mesh), test.volumeTolerance) << test.what;

        Vector3 minimum;
        Vector3 maximum;
        mesh->ComputeBounds(minimum, maximum);
        for (const auto& [expected, actual] : {std::pair{test.minimum, minimum}, {test.maximum, maximum}})
        {
            EXPECT_NEAR(expected.x, actual.x, 1e-5f) << test.what;
            EXPECT_NEAR(expected.y, actual.y, 1e-5f) << test.what;
            EXPECT_NEAR(expected.z, actual.z, 1e-5f) << test.what;
        }
        // The vertex colour layout: bytes red, green, blue, alpha.
        EXPECT_EQ(0xFF996633u, mesh->vertices[0].color) << test.what;
    }
}

TEST(MeshBuilder, APlaneIsAGridFacingUpWhoseTextureRepeatsPerCell)
{
    const std::unique_ptr<MeshData> plane = MakePlane(4.0f, 2.0f, 4, 2, 0xFFFFFFFFu);
    ASSERT_NE(nullptr, plane);
    // Cells share their corners: 4 x 2 cells have 5 x 3 = 15 of them, but each cell still takes
    // two triangles, 48 indices in all.
    EXPECT_EQ(15u, plane->vertices.size());
    EXPECT_EQ(4u * 2u * 6u, plane->indices.size());
    // A plane encloses nothing, so winding and normals stand in for the volume check.
    ExpectWindingMatchesNormals(*plane, "plane");
    Vector3 minimum;
    Vector3 maximum;
    plane->ComputeBounds(minimum, maximum);
    EXPECT_EQ(Vector3(-2, 0, -1), minimum);
    EXPECT_EQ(Vector3(2, 0, 1), maximum);
    for (const MeshVertex& vertex : plane->vertices)
    {
        EXPECT_EQ(Vector3(0, 1, 0), GetVertexNormal(vertex));
        // One texture repeat per cell: a cell is 1 x 1 unit here.
        EXPECT_FLOAT_EQ(vertex.x + 2.0f, vertex.u);
        EXPECT_FLOAT_EQ(vertex.z + 1.0f, vertex.v);
    }
}

TEST(MeshBuilder, RecipesIncludeOtherRecipesMirroredRecolouredAndWithoutLoops)
{
    VantorraTest::ScratchFolder folder;
    // Moved by half its width, the ramp covers x from 0 to 2, so its mirror image covers -2 to 0.
    ASSERT_TRUE(WriteFile(folder.File("parts/ramp.json"),
        R"({ "parts": [ { "shape": "wedge", "size": [2, 1, 4], "color": "0xFF102030", "position": [1, 0, 0] } ] })"));
    ASSERT_TRUE(WriteFile(folder.File("pair.json"), R"({ "parts": [
        { "shape": "recipe", "file": "parts/ramp.json" },
        { "shape": "recipe", "file": "parts/ramp.json", "scale": [-1, 1, 1], "color": "0xFFFF0000" } ] })"));
    std::string error;
    const std::unique_ptr<MeshData> pair =
        BuildMeshFromRecipe(Moravel::Core::LoadJsonFile(folder.File("pair.json")), folder.Path(), error);
    ASSERT_NE(nullptr, pair) << error;
    // The mirrored copy sits on the other side and still faces out: the two enclose twice one wedge.
    ExpectWindingMatchesNormals(*pair, "mirrored pair");
    // A 2 x 1 x 4 wedge fills half its box, which is 4. A negative scale on one axis reverses the
    // winding, so unless the corners are put back in order the copy counts as -4 and the sum is 0.
    EXPECT_NEAR(2.0 * 4.0, EnclosedVolume(*pair), 1e-4);
    Vector3 minimum;
    Vector3 maximum;
    pair->ComputeBounds(minimum, maximum);
    EXPECT_NEAR(-2.0f, minimum.x, 1e-5f);
    EXPECT_NEAR(2.0f, maximum.x, 1e-5f);
    // The lowest byte is red, so 0xFF102030 is stored as 0xFF302010. front() and back() reach one
    // copy each because parts are added in recipe order.
    EXPECT_EQ(0xFF302010u, pair->vertices.front().color);
    EXPECT_EQ(0xFF0000FFu, pair->vertices.back().color) << "the include's colour replaces its own";

    ASSERT_TRUE(WriteFile(folder.File("loop.json"),
                                                 R"({ "parts": [ { "shape": "recipe", "file": "loop.json" } ] })"));
    EXPECT_EQ(nullptr, BuildMeshFromRecipe(Moravel::Core::LoadJsonFile(folder.File("loop.json")), folder.Path(), error));
    EXPECT_NE(std::string::npos, error.find("included more than 8 deep")) << error;
    ASSERT_TRUE(WriteFile(folder.File("lost.json"),
                                                 R"({ "parts": [ { "shape": "recipe", "file": "missing.json" } ] })"));
    EXPECT_EQ(nullptr, BuildMeshFromRecipe(Moravel::Core::LoadJsonFile(folder.File("lost.json")), folder.Path(), error));
    EXPECT_NE(std::string::npos, error.find("missing.json\" is not a readable JSON recipe")) << error;
}

TEST(MeshBuilder, AFolderOfRecipesBuildsTheMatchingDataPathsButNotItsParts)
{
    VantorraTest::ScratchFolder folder;
    const std::string box = R"({ "parts": [ { "shape": "box", "size": [1, 1, 1] } ] })";
    // Only two of these files give an output: piece.json lies in a folder named parts and is there
    // to be included, and notes.txt is no recipe. The "../" in crate.json is followed from that
    // recipe's own folder, not from the recipes root.
    ASSERT_TRUE(WriteFile(folder.File("recipes/meshes/cube.json"), box));
    ASSERT_TRUE(WriteFile(folder.File("recipes/meshes/parts/piece.json"), box));
    ASSERT_TRUE(WriteFile(folder.File("recipes/track_objects/crate.json"),
        R"({ "parts": [ { "shape": "recipe", "file": "../meshes/parts/piece.json" } ] })"));
    ASSERT_TRUE(WriteFile(folder.File("recipes/notes.txt"), "not a recipe"));
    const std::vector<std::string> expected = {"data/meshes/cube.msh", "data/track_objects/crate.msh"};
    EXPECT_EQ(expected, ListRecipeOutputs(folder.File("recipes")));
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(BuildAllMeshes(folder.File("recipes"), folder.File("out"), written, error)) << error;
    EXPECT_EQ(expected, written);
    // The crate is the cube's box reached through an include that changes nothing, so the bytes
    // must be equal.
    EXPECT_EQ(VantorraTest::ReadTextFile(folder.File("out/data/meshes/cube.msh")),
              VantorraTest::ReadTextFile(folder.File("out/data/track_objects/crate.msh")));
}

TEST(MeshBuilder, PolygonsAreCutIntoTrianglesOfTheirArea)
{
    // The L is listed counterclockwise, so the second round hands over the same outline clockwise;
    // both directions have to work.
    for (const bool reversed : {false, true})
    {
        std::vector<Vector2> polygon = kLShape;
        if (reversed)
        {
            std::reverse(polygon.begin(), polygon.end());
        }
        const std::vector<unsigned> triangles = TriangulatePolygon(polygon);
        ASSERT_EQ(3 * (polygon.size() - 2), triangles.size());
        // Adding absolute areas exposes triangles that leave the outline. A plain fan from the
        // corner (2, 0) would cross the missing quarter and add up to 0.5 + 0.5 + 1 + 2 = 4
        // instead of 3, although its triangle count would be right.
        float area = 0.0f;
        for (std::size_t first = 0; first < triangles.size(); first += 3)
        {
            const Vector2 a = polygon[triangles[first]];
            const Vector2 b = polygon[triangles[first + 1]];
            const Vector2 c = polygon[triangles[first + 2]];
            area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
        }
        EXPECT_FLOAT_EQ(3.0f, area);
    }
    // Crossing sides and a flat polygon cannot be cut.
    EXPECT_TRUE(TriangulatePolygon({{0, 0}, {2, 2}, {2, 0}, {0, 2}}).empty());
    EXPECT_TRUE(TriangulatePolygon({{0, 0}, {1, 1}, {2, 2}}).empty());
    EXPECT_EQ(nullptr, MakeExtrusion({{0, 0}, {1, 0}}, 1.0f, 0xFFFFFFFFu));
}

TEST(MeshBuilder, RecipeBuildsAFileTheEngineReads)
{
    VantorraTest::ScratchFolder folder;
    const std::string recipe = folder.File("kart.json");
    ASSERT_TRUE(Moravel::Core::WriteFileContents(recipe, R"({ "parts": [
        { "shape": "box", "size": [2, 1, 4], "color": "0xFF102030", "position": [0, 1, 0] },
        { "shape": "cylinder", "radius": 0.5, "height": 0.25, "segments": 4, "color": "Black",
          "position": [1, 0.5, 1.5], "rotation": [0, 0, 90], "scale": [1, 2, 1] } ] })"));

    const std::string output = folder.File("kart.msh");
    std::string error;
    ASSERT_TRUE(BuildMeshFile(recipe, output, false, error)) << error;
    std::vector<MeshVertex> vertices;
    std::vector<uint32> indices;
    Galvanor::Core::uint8 meshType = 0;
    ASSERT_TRUE(Galvanor::Core::ReadMeshFile(output, meshType, vertices, indices));
    EXPECT_EQ(15, meshType);
    // The number of vertices depends on the shape and its segments, not on its size, so a unit box
    // gives the count for the recipe's box. The same count marks where the box ends and the
    // cylinder begins in the vertex list.
    const std::size_t boxVertices = MakeBox(Vector3(1, 1, 1), 0)->vertices.size();
    EXPECT_EQ(boxVertices + MakeCylinder(1, 1, 4, 0)->vertices.size(), vertices.size());
    EXPECT_EQ(0xFF302010u, vertices[0].color);
    EXPECT_EQ(0xFF000000u, vertices.back().color);

    // Bounds need vertices only, so the indices stay empty. The box is 1 high and lifted by 1,
    // hence y from 0.5 to 1.5.
    MeshData read;
    read.vertices.assign(vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(boxVertices));
    Vector3 minimum;
    Vector3 maximum;
    read.ComputeBounds(minimum, maximum);
    EXPECT_EQ(Vector3(-1, 0.5f, -2), minimum);
    EXPECT_EQ(Vector3(1, 1.5f, 2), maximum);
    // The wheel: its axis turned from Y onto X, its height doubled by the scale before the turn.
    read.vertices.assign(vertices.begin() + static_cast<std::ptrdiff_t>(boxVertices), vertices.end());
    // The height 0.25 becomes 0.5 and lies along X around 1, giving 0.75 to 1.25. Scaling after
    // the turn would stretch the radius instead and leave X at 0.875 to 1.125. Z keeps the radius:
    // 1.5 plus or minus 0.5.
    read.ComputeBounds(minimum, maximum);
    EXPECT_NEAR(0.75f, minimum.x, 1e-5f);
    EXPECT_NEAR(1.25f, maximum.x, 1e-5f);
    EXPECT_NEAR(1.0f, minimum.z, 1e-5f);
    EXPECT_NEAR(2.0f, maximum.z, 1e-5f);

    // The same recipe always gives the same bytes.
    const std::string again = folder.File("again.msh");
    ASSERT_TRUE(BuildMeshFile(recipe, again, false, error)) << error;
    EXPECT_EQ(VantorraTest::ReadTextFile(output), VantorraTest::ReadTextFile(again));
    ASSERT_TRUE(BuildMeshFile(recipe, folder.File("kart.msha"), true, error)) << error;
    EXPECT_EQ(0u, VantorraTest::ReadTextFile(folder.File("kart.msha")).find("MSHA 2\n"));
}

TEST(MeshBuilder, RecipeMistakesNameThePart)
{
    // Messages are compared whole, so new wording or a new limit has to be entered here too. Parts
    // count from 1. Several rows sit right on a limit: inner_radius equal to radius, top_radius 0
    // and cells_x 0 are all refused.
    const struct
    {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({ "parts": [] })", "the recipe needs a non-empty list \"parts\""},
        {R"({ "parts": [ { "shape": "torus" } ] })",
         "part 1 (torus): \"shape\" must be box, wedge, cylinder, cone, tube, plane, sphere, extrusion or recipe"},
        {R"({ "parts": [ { "shape": "tube", "radius": 1, "inner_radius": 1, "height": 1 } ] })",
         "part 1 (tube): \"inner_radius\" must be below \"radius\""},
        {R"({ "parts": [ { "shape": "cylinder", "radius": 1, "height": 1, "top_radius": 0 } ] })",
         "part 1 (cylinder): \"top_radius\" must be a number above 0"},
        {R"({ "parts": [ { "shape": "plane", "size_x": 1, "size_z": 1, "cells_x": 0 } ] })",
         "part 1 (plane): \"cells_x\" must be a whole number from 1 to 1024"},
        {R"({ "parts": [ { "shape": "recipe" } ] })", "part 1 (recipe): \"file\" must be a non-empty text"},
        {R"({ "parts": [ { "shape": "box", "size": [1, 1, 1] }, { "shape": "cone", "radius": -1, "height": 1 } ] })",
         "part 2 (cone): \"radius\" must be a number above 0"},
        {R"({ "parts": [ { "shape": "sphere", "radius": 1, "rings": 1 } ] })",
         "part 1 (sphere): \"rings\" must be a whole number from 2 to 1024"},
        {R"({ "parts": [ { "shape": "box", "size": [1, 0, 1] } ] })",
         "part 1 (box): \"size\" must be three numbers above 0"},
        {R"({ "parts": [ { "shape": "box", "size": [1, 1, 1], "position": [1, 2] } ] })",
         "part 1 (box): \"position\" must be three numbers"},
        {R"({ "parts": [ { "shape": "box", "size": [1, 1, 1], "color": "NoSuchColour" } ] })",
         "part 1 (box): \"color\" must be \"0xAARRGGBB\" or a colour name"},
        {R"({ "parts": [ { "shape": "extrusion", "profile": [[0, 0], [2, 2], [2, 0], [0, 2]], "depth": 1 } ] })",
         "part 1 (extrusion): \"profile\" must be a simple polygon (no crossing sides) with an area"},
        {R"({ "parts": [ { "shape": "extrusion", "profile": [[0, 0], [2, 2]], "depth": 1 } ] })",
         "part 1 (extrusion): \"profile\" must be a list of at least 3 corners [x, y]"},
    };
    for (const auto& test : cases)
    {
        std::string error;
        EXPECT_EQ(nullptr, BuildJson(test.json, error)) << test.json;
        EXPECT_EQ(test.error, error) << test.json;
    }

    VantorraTest::ScratchFolder folder;
    const std::string recipe = folder.File("broken.json");
    ASSERT_TRUE(Moravel::Core::WriteFileContents(recipe, R"({ "parts": [ { "shape": "torus" } ] })"));
    std::string error;
    EXPECT_FALSE(BuildMeshFile(recipe, folder.File("out.msh"), false, error));
    // Building from a file puts the recipe's path in front of the message; a find() result of 0
    // ties it to the start. A failed build must also leave no output file behind.
    EXPECT_EQ(0u, error.find(recipe + ": part 1 (torus)"));
    EXPECT_FALSE(VantorraTest::FileExists(folder.File("out.msh")));
    EXPECT_FALSE(BuildMeshFile(folder.File("missing.json"), folder.File("out.msh"), false, error));
    EXPECT_FALSE(VantorraTest::FileExists(folder.File("out.msh")));
}
