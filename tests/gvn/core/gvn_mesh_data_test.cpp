/*
 * Pins down how MeshData is built from vertex records or from separate arrays, and how a mesh is
 * then measured, appended to, transformed, copied and tweened. The tests build tiny meshes, many
 * from one unit square, run an operation and read the result straight from the public vertices and
 * indices. Failed checks in the mesh code arrive as reports: FirstReportOf fetches the first
 * message of a call, while ReportRecorder keeps the list, which also shows whether the work went
 * on after a report.
 */
#include "gvn/core/gvn_mesh_data.h"
#include "support/mesh_fixtures.h"
#include "support/report_recorder.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

using Galvanor::Core::GetVertexNormal;
using Galvanor::Core::GetVertexPosition;
using Galvanor::Core::Matrix4;
using Galvanor::Core::MeshBones;
using Galvanor::Core::MeshColors;
using Galvanor::Core::MeshData;
using Galvanor::Core::MeshNormals;
using Galvanor::Core::MeshPositions;
using Galvanor::Core::MeshTextureUVs;
using Galvanor::Core::MeshVertex;
using Galvanor::Core::SetVertexNormal;
using Galvanor::Core::uint32;
using Galvanor::Core::uint8;
using Galvanor::Core::Vector2;
using Galvanor::Core::Vector3;
using Galvanor::Core::VertexBoneData;
using VantorraTest::FirstReportOf;
using VantorraTest::MakeVertex;
using VantorraTest::ReportRecorder;

// Compares each component within an absolute tolerance, for values that went through arithmetic.
// Results that must be exact, such as a zero normal or a copied value, are compared with EXPECT_EQ
// instead.
void ExpectNear(const Vector3& expected, const Vector3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A unit square in the XZ plane as two triangles sharing the diagonal 0-2.
std::vector<MeshVertex> SquareVertices()
{
    return {MakeVertex(0, 0, 0), MakeVertex(1, 0, 0), MakeVertex(1, 0, 1), MakeVertex(0, 0, 1)};
}

} // namespace

TEST(MeshData, PositionsOnlyGetFlatNormalsAndTheNormalBit)
{
    // Corner order (0,0,0), (1,0,0), (0,0,1): (p2 - p0) x (p1 - p0) points up; the last triangle is
    // collinear and gets the zero normal.
    const std::vector<MeshVertex> vertices = {MakeVertex(0, 0, 0), MakeVertex(1, 0, 0), MakeVertex(0, 0, 1),
                                              MakeVertex(0, 5, 0), MakeVertex(0, 6, 0), MakeVertex(0, 7, 0)};
    const auto mesh = MeshData::CreateFromVertexData(vertices, {0, 1, 2, 3, 4, 5}, MeshPositions, nullptr);
    ASSERT_NE(nullptr, mesh);
    // Only MeshPositions was passed in; the normal bit is added because creation filled in the
    // normals itself.
    EXPECT_EQ(MeshPositions | MeshNormals, mesh->meshType);
    for (int index = 0; index < 3; ++index)
    {
        ExpectNear(Vector3(0, 1, 0), GetVertexNormal(mesh->vertices[index]));
    }
    // The cross product of a collinear triangle has length 0. Dividing by that length would give
    // NaN, which this exact comparison would not accept.
    for (int index = 3; index < 6; ++index)
    {
        EXPECT_EQ(Vector3(0, 0, 0), GetVertexNormal(mesh->vertices[index]));
    }
    EXPECT_EQ(2u, mesh->GetTriangleCount());
    EXPECT_TRUE(mesh->name.empty());
    EXPECT_TRUE(mesh->bones.empty());
}

// Flat normals are assigned triangle by triangle, not averaged: for the shared corners 0 and 2, up
// and down would otherwise cancel to zero. The order of the triangles in the index list therefore
// decides the result.
TEST(MeshData, SharedVertexKeepsTheNormalOfTheLaterTriangle)
{
    // The first triangle faces up, the second (reversed corner order) faces down; 0 and 2 are shared.
    const auto mesh =
        MeshData::CreateFromVertexData(SquareVertices(), {0, 1, 2, 0, 3, 2}, MeshPositions, nullptr);
    ASSERT_NE(nullptr, mesh);
    // Vertices 1 and 3 belong to one triangle each and show what the two triangles produce on
    // their own.
    ExpectNear(Vector3(0, 1, 0), GetVertexNormal(mesh->vertices[1]));
    ExpectNear(Vector3(0, -1, 0), GetVertexNormal(mesh->vertices[3]));
    ExpectNear(Vector3(0, -1, 0), GetVertexNormal(mesh->vertices[0]));
    ExpectNear(Vector3(0, -1, 0), GetVertexNormal(mesh->vertices[2]));
}

TEST(MeshData, GivenNormalsAndBonesAreKept)
{
    std::vector<MeshVertex> vertices = SquareVertices();
    // A length far from 1 makes it visible if creation recomputed or normalized a normal it was
    // given.
    vertices[0].nx = 7.0f;
    // One bone record per vertex, including vertex 3, which no triangle uses. Passing the records
    // is enough to set MeshBones, as the type handed in below lacks that bit.
    const std::vector<VertexBoneData> bones(4, VertexBoneData{0xFFFFFF02u, 0x000000FFu});
    const auto mesh =
        MeshData::CreateFromVertexData(vertices, {0, 1, 2}, MeshPositions | MeshNormals, &bones);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(MeshPositions | MeshNormals | MeshBones, mesh->meshType);
    EXPECT_EQ(7.0f, mesh->vertices[0].nx);
    ASSERT_EQ(4u, mesh->bones.size());
    EXPECT_EQ(0xFFFFFF02u, mesh->bones[3].boneIndices);
}

// Too few vertices, or an index count that is no multiple of 3, is reported with a message of its
// own. The order of the checks matters to the last case, where two of them fail in one call.
TEST(MeshData, CreationChecksAreReported)
{
    const std::vector<MeshVertex> two = {MakeVertex(0, 0, 0), MakeVertex(1, 0, 0)};
    EXPECT_EQ("Expected vertex data to contain at least 3 vertices.",
              FirstReportOf([&] { MeshData::CreateFromVertexData(two, {}, MeshPositions, nullptr); }));
    EXPECT_EQ("Expected face indices to contain sets of 3.",
              FirstReportOf(
                  [&] {
                      MeshData::CreateFromVertexData(SquareVertices(), {0, 1}, MeshPositions, nullptr);
                  }));

    // An index past the vertices cannot be carried on with: it is reported and nothing is made.
    ReportRecorder reports;
    // Two vertices are too few, which is reported first without ending the call; then index 2
    // fails against a count of 2. That is why the index message is the second of two.
    EXPECT_EQ(nullptr, MeshData::CreateFromVertexData(two, {0, 1, 2}, MeshPositions, nullptr));
    ASSERT_EQ(2u, reports.Messages().size());
    EXPECT_EQ("Expected face indices to be less than the vertex count (2).", reports.Messages()[1]);
}

TEST(MeshData, BoundsAndSpheres)
{
    const std::vector<MeshVertex> vertices = {MakeVertex(-1, 2, 0.5f), MakeVertex(1, -2, -3),
                                              MakeVertex(0, 0, 3)};
    const auto mesh = MeshData::CreateFromVertexData(vertices, {0, 1, 2}, MeshPositions, nullptr);
    Vector3 minimum;
    Vector3 maximum;
    mesh->ComputeBounds(minimum, maximum);
    // The corners mix components of different vertices: the minimum takes x from the first vertex
    // but y and z from the second.
    EXPECT_EQ(Vector3(-1, -2, -3), minimum);
    EXPECT_EQ(Vector3(1, 2, 3), maximum);
    Vector3 center(9, 9, 9);
    // The box is symmetric about the origin, so the center must be overwritten with zero. Half its
    // diagonal is sqrt(1 + 4 + 9), which is also the distance of the farthest vertex (1, -2, -3)
    // from the origin, so both radii agree here.
    EXPECT_FLOAT_EQ(std::sqrt(14.0f), mesh->ComputeBoundingSphere(center));
    EXPECT_EQ(Vector3(0, 0, 0), center);
    EXPECT_FLOAT_EQ(std::sqrt(14.0f), mesh->ComputeRadius());

    MeshData empty;
    minimum = Vector3(5, 6, 7);
    maximum = Vector3(8, 9, 10);
    // Without vertices there are no bounds, and the outputs keep what the caller put in them.
    // Callers must set them beforehand or check for an empty mesh.
    empty.ComputeBounds(minimum, maximum);
    EXPECT_EQ(Vector3(5, 6, 7), minimum);
    EXPECT_EQ(Vector3(8, 9, 10), maximum);
    EXPECT_EQ(0.0f, empty.ComputeBoundingSphere(center));
    EXPECT_EQ(Vector3(0, 0, 0), center);
    // A negative radius marks the empty mesh, as 0 is a valid result for a mesh whose vertices all
    // lie at the origin. The bounding sphere gives 0 instead.
    EXPECT_EQ(-1.0f, empty.ComputeRadius());
}

TEST(MeshData, AppendOffsetsIndicesAndTransformsOnlyTheNewVertices)
{
    const uint8 type = MeshPositions | MeshNormals;
    std::vector<MeshVertex> square = SquareVertices();
    for (MeshVertex& vertex : square)
    {
        // A slanted normal is needed to tell the inverse transpose from the matrix itself: scaling
        // x by 2 turns (1, 1, 0) into (0.5, 1, 0) with the former and (2, 1, 0) with the latter.
        SetVertexNormal(vertex, Vector3(1, 1, 0));
    }
    auto target = MeshData::CreateFromVertexData(square, {0, 1, 2, 0, 2, 3}, type, nullptr);
    const auto triangle =
        MeshData::CreateFromVertexData({square[0], square[1], square[2]}, {2, 1, 0}, type, nullptr);

    // Scale x by 2, then move up by 5: positions follow, normals take the inverse transpose.
    Matrix4 transform = Moravel::Math::CreateScaleMatrix(2, 1, 1);
    // Element 13 is the y translation. Set on top of the finished scale, it moves points without
    // being scaled and leaves normals alone.
    transform.m[13] = 5.0f;
    target->AppendMesh(*triangle, transform);

    ASSERT_EQ(7u, target->vertices.size());
    // The target held 4 vertices, so the appended indices 2, 1, 0 become 6, 5, 4; their reversed
    // order is kept.
    EXPECT_EQ((std::vector<uint32>{0, 1, 2, 0, 2, 3, 6, 5, 4}), target->indices);
    for (std::size_t index = 0; index < 4; ++index)
    {
        // A byte comparison shows that the transform touched no field of the vertices already
        // there.
        EXPECT_EQ(0, std::memcmp(&square[index], &target->vertices[index], sizeof(MeshVertex)));
    }
    // Vertex 6 is the triangle's copy of corner (1, 0, 1): x doubles to 2 and y rises to 5. Its
    // normal is not brought back to unit length.
    ExpectNear(Vector3(2, 5, 1), GetVertexPosition(target->vertices[6]));
    ExpectNear(Vector3(0.5f, 1, 0), GetVertexNormal(target->vertices[6]));

    // A mesh may be appended to itself.
    target->AppendMesh(*target, Matrix4::Identity());
    ASSERT_EQ(14u, target->vertices.size());
    // The offset is the vertex count before the append, 7, so the last index 4 becomes 11. Source
    // sizes must be taken before the vectors grow, since source and target are the same here.
    EXPECT_EQ(11u, target->indices.back());
    ExpectNear(Vector3(2, 5, 1), GetVertexPosition(target->vertices[13]));
}

// The type bits must be equal, not merely overlap: both meshes have positions and computed
// normals, and the color bit alone sets them apart.
TEST(MeshData, AppendOfAnotherTypeIsReported)
{
    auto target = MeshData::CreateFromVertexData(SquareVertices(), {0, 1, 2}, MeshPositions, nullptr);
    const auto other =
        MeshData::CreateFromVertexData(SquareVertices(), {0, 1, 2}, MeshPositions | MeshColors, nullptr);
    EXPECT_EQ("gvnInternalError: The meshTypes must match to append the data correctly.",
              FirstReportOf([&] { target->AppendMesh(*other, Matrix4::Identity()); }));
}

TEST(MeshData, NearSingularTransformTurnsNormalsByTheMatrixItself)
{
    std::vector<MeshVertex> vertices = SquareVertices();
    SetVertexNormal(vertices[0], Vector3(1, 2, 3));
    auto mesh = MeshData::CreateFromVertexData(vertices, {0, 1, 2}, MeshPositions | MeshNormals, nullptr);
    // Flattens y: the determinant is 0.
    mesh->Transform(Moravel::Math::CreateScaleMatrix(3, 0, 1));
    // A matrix with determinant 0 has no inverse to transpose, so the normal (1, 2, 3) goes
    // through the scale (3, 0, 1) directly and becomes (3, 0, 3), again without normalizing.
    ExpectNear(Vector3(3, 0, 3), GetVertexNormal(mesh->vertices[0]));
    ExpectNear(Vector3(3, 0, 0), GetVertexPosition(mesh->vertices[1]));
}

TEST(MeshData, FromArrays)
{
    const std::vector<Vector3> positions = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)};
    const std::vector<Vector3> twoNormals = {Vector3(0, 1, 0), Vector3(0, 1, 0)};
    const std::vector<uint32> faces = {0, 1, 2};
    // Optional arrays may be null, but one that is given must match the positions in length: two
    // normals for three positions make no mesh.
    EXPECT_EQ(nullptr, MeshData::CreateFromArrays(&positions, &twoNormals, nullptr, nullptr, &faces));

    // Alpha 255, red 16, green 32, blue 48 lands in memory as the bytes 16, 32, 48, 255.
    const std::vector<uint32> colors(3, 0xFF102030u);
    const std::vector<Vector2> uvs = {Vector2(0, 0), Vector2(1, 0), Vector2(0.25f, 0.75f)};
    const auto mesh = MeshData::CreateFromArrays(&positions, nullptr, &uvs, &colors, &faces);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(MeshPositions | MeshNormals | MeshTextureUVs | MeshColors, mesh->meshType);
    unsigned char bytes[4];
    // The bytes are copied out because their order in memory is what counts here, not the value of
    // the integer.
    std::memcpy(bytes, &mesh->vertices[2].color, 4);
    EXPECT_EQ(16, bytes[0]);
    EXPECT_EQ(32, bytes[1]);
    EXPECT_EQ(48, bytes[2]);
    EXPECT_EQ(255, bytes[3]);
    EXPECT_EQ(0.75f, mesh->vertices[2].v);
    // Normals left out of the arrays are computed as flat ones, just as when building from vertex
    // records.
    ExpectNear(Vector3(0, 1, 0), GetVertexNormal(mesh->vertices[0]));

    EXPECT_EQ("Expected vertexPosition data to contain at least 3 vertices.",
              FirstReportOf([&] { MeshData::CreateFromArrays(nullptr, nullptr, nullptr, nullptr, &faces); }));
    // Null face indices are reported like a list of the wrong length, although null would be
    // accepted for normals, UVs and colors.
    EXPECT_EQ(
        "Expected faceIndices to contain sets of 3.",
        FirstReportOf([&] { MeshData::CreateFromArrays(&positions, nullptr, nullptr, nullptr, nullptr); }));
    ReportRecorder reports;
    EXPECT_EQ(nullptr, MeshData::CreateFromArrays(nullptr, nullptr, nullptr, nullptr, &faces));
    // Missing positions end the call at once, so no second report follows; compare the two reports
    // for too few vertices in CreationChecksAreReported.
    EXPECT_EQ(1u, reports.Messages().size());
}

TEST(MeshData, CopiesAreIndependentUnnamedAndRegistered)
{
    // Counts are compared with this starting value, so meshes that are alive elsewhere do not
    // disturb the test.
    const std::size_t liveBefore = gvnImplementation::GetLiveMeshCount();
    auto source = MeshData::CreateFromVertexData(SquareVertices(), {0, 1, 2}, MeshPositions, nullptr);
    source->name = "data/meshes/square.msh";
    source->names = {"part"};
    {
        // The inner block ends the copy's life, after which the live count must fall by one again.
        auto copy = source->CreateCopy();
        EXPECT_EQ(liveBefore + 2, gvnImplementation::GetLiveMeshCount());
        EXPECT_TRUE(copy->name.empty());
        EXPECT_TRUE(copy->names.empty());
        EXPECT_EQ(source->meshType, copy->meshType);
        EXPECT_EQ(source->indices, copy->indices);
        // Writing to the copy must not show in the source, which proves that the vertices are not
        // shared.
        copy->vertices[0].x = 42.0f;
        EXPECT_EQ(0.0f, source->vertices[0].x);
    }
    EXPECT_EQ(liveBefore + 1, gvnImplementation::GetLiveMeshCount());
}

TEST(MeshData, CopyingOutAppendsToWhatTheVectorsHold)
{
    std::vector<MeshVertex> vertices = SquareVertices();
    vertices[1].color = 0xFF0000FFu;
    vertices[1].u = 0.5f;
    const auto mesh = MeshData::CreateFromVertexData(vertices, {0, 1, 2, 2, 3, 0}, 15, nullptr);

    // The entry already present shows that copying out appends rather than replaces: 1 + 4
    // positions make 5, and vertex 1 lands at index 2.
    std::vector<Vector3> positions = {Vector3(9, 9, 9)};
    std::vector<uint32> indices = {77};
    std::vector<uint32> colors;
    std::vector<Vector2> uvs;
    // A null output is skipped, here the one for normals.
    mesh->CopyVertexData(&positions, nullptr, &uvs, &colors, &indices);
    ASSERT_EQ(5u, positions.size());
    EXPECT_EQ(Vector3(1, 0, 0), positions[2]);
    // The indices are appended as the mesh holds them. They are not shifted by the entries already
    // in the output, so a caller merging several meshes must add the offset itself.
    EXPECT_EQ((std::vector<uint32>{77, 0, 1, 2, 2, 3, 0}), indices);
    EXPECT_EQ(0xFF0000FFu, colors[1]);
    EXPECT_EQ(0.5f, uvs[1].x);

    std::vector<MeshVertex> records(1);
    std::vector<VertexBoneData> bones;
    mesh->CopyRawData(&records, nullptr, &bones);
    ASSERT_EQ(5u, records.size());
    // One record was there before, so vertex 3 of the mesh is record 4.
    EXPECT_EQ(0, std::memcmp(&mesh->vertices[3], &records[4], sizeof(MeshVertex)));
    // A mesh without bones adds nothing to the bone output.
    EXPECT_TRUE(bones.empty());
}

TEST(MeshData, TweenPositions)
{
    const auto start = MeshData::CreateFromVertexData(SquareVertices(), {0, 1, 2}, 15, nullptr);
    auto final = start->CreateCopy();
    final->Transform(Moravel::Math::CreateTranslationMatrix(0, 4, 0));
    auto output = start->CreateCopy();
    // This value differs from both inputs, so it survives only if the tween writes positions and
    // leaves the other fields of the output alone.
    output->vertices[2].u = 0.125f;
    output->TweenPositions(*start, *final, 0.25f);
    // At a quarter of the way, y goes from 0 to 4 * 0.25 = 1, while x and z are equal in both
    // meshes and stay at 1.
    ExpectNear(Vector3(1, 1, 1), GetVertexPosition(output->vertices[2]));
    EXPECT_EQ(0.125f, output->vertices[2].u);

    EXPECT_EQ("Expected tweenAmount to be 0 <= tweenAmount <= 1",
              FirstReportOf([&] { output->TweenPositions(*start, *final, 1.5f); }));

    // Meshes of different sizes are reported; the vertices all three have are still tweened.
    auto shorter = MeshData::CreateFromVertexData(
        {start->vertices[0], start->vertices[1], start->vertices[2]}, {0, 1, 2}, 15, nullptr);
    ReportRecorder reports;
    shorter->TweenPositions(*start, *final, 1.0f);
    // Start and final both have 4 vertices, so only the output's 3 are reported. An amount of 1
    // then gives the final position, with y at 4.
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("Expected output to have same number of vertices as start.", reports.Messages()[0]);
    ExpectNear(Vector3(1, 4, 1), GetVertexPosition(shorter->vertices[2]));
}
