/*
 * Checks how triangle soup for physics is gathered: by merging meshes under a transform, by moving
 * one in place, and by reading engine mesh data or a mesh file. A four-vertex quad is the common
 * source, and the expected values are worked out from fresh copies of it. For files, the tests
 * write into a scratch folder, load through the constructor and compare; when loading fails, they
 * expect an empty mesh and one recorded report.
 */
#include "physics/collision_mesh.h"
#include "gvn/core/gvn_mesh_data.h"
#include "gvn/core/gvn_mesh_file.h"
#include "moravel/math/mv_matrix.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using Moravel::Core::uint32;
using Moravel::Math::Vector3;
using Physics::CollisionMesh;
using VantorraTest::ReportRecorder;
using VantorraTest::ScratchFolder;

namespace
{

// Two triangles sharing an edge.
CollisionMesh Quad()
{
    CollisionMesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    // The triangles share the edge from vertex 0 to vertex 2, so four vertices serve six indices.
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

TEST(CollisionMesh, AppendingTwiceOffsetsTheSecondIndices)
{
    CollisionMesh merged;
    merged.Append(Quad(), Moravel::Math::Matrix4::Identity());
    merged.Append(Quad(), Moravel::Math::Matrix4::Identity());
    EXPECT_EQ(8u, merged.vertices.size());
    // The second copy's indices are raised by the four vertices already present, so its 0, 2, 3
    // becomes 4, 6, 7. Equal vertices are not merged, which is why eight remain.
    EXPECT_EQ((std::vector<uint32>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), merged.indices);
    EXPECT_EQ(merged.vertices[1], merged.vertices[5]);
}

TEST(CollisionMesh, AppendedVerticesAreTransformedAsPointsAndTheExistingOnesStay)
{
    CollisionMesh merged = Quad();
    merged.Append(Quad(), Moravel::Math::CreateTranslationMatrix(0, 2, 0));
    for (size_t index = 0; index < 4; ++index)
    {
        EXPECT_EQ(Quad().vertices[index], merged.vertices[index]);
        const Vector3 moved = Quad().vertices[index] + Vector3(0, 2, 0);
        EXPECT_EQ(moved, merged.vertices[index + 4]);
    }

    // A quarter turn about y, then a move: (1, 0, 0) goes to (0, 0, -1) and then by (5, 0, 0).
    Moravel::Math::Matrix4 turnAndMove = Moravel::Math::CreateRotationMatrix({0, 1, 0}, 1.5707964f);
    // Elements 12 to 14 hold the translation. Writing it over the finished rotation makes the move
    // come after the turn, so it is not turned itself.
    turnAndMove.m[12] = 5;
    CollisionMesh turned;
    turned.Append(Quad(), turnAndMove);
    EXPECT_NEAR(5.0f, turned.vertices[1].x, 1e-6f);
    EXPECT_NEAR(-1.0f, turned.vertices[1].z, 1e-6f);
}

TEST(CollisionMesh, TransformMovesEveryVertexInPlace)
{
    CollisionMesh mesh = Quad();
    mesh.Transform(Moravel::Math::CreateScaleMatrix(2, 1, 3));
    // Each axis has its own factor: (1, 0, 1) becomes (2, 0, 3).
    EXPECT_EQ((std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {0, 0, 3}}), mesh.vertices);
    EXPECT_EQ(Quad().indices, mesh.indices);
}

// The quad as engine mesh data: positions given, flat normals computed.
std::unique_ptr<Galvanor::Core::MeshData> QuadData()
{
    std::vector<Galvanor::Core::MeshVertex> records(4);
    for (size_t index = 0; index < 4; ++index)
    {
        // Only the position is set; the other fields of the record keep their initial values.
        Galvanor::Core::SetVertexPosition(records[index], Quad().vertices[index]);
    }
    return Galvanor::Core::MeshData::CreateFromVertexData(records, Quad().indices,
                                                          Galvanor::Core::MeshPositions, nullptr);
}

TEST(CollisionMesh, PositionsAndIndicesComeFromEngineMeshDataAndMeshFiles)
{
    const std::unique_ptr<Galvanor::Core::MeshData> data = QuadData();
    ASSERT_NE(nullptr, data);
    const CollisionMesh fromData(*data);
    EXPECT_EQ(Quad().vertices, fromData.vertices);
    EXPECT_EQ(Quad().indices, fromData.indices);

    ScratchFolder folder;
    const std::string path = folder.File("quad.msh");
    // The file is written from the same data, so both constructors are held to the same vertices
    // and the same index order.
    ASSERT_TRUE(Galvanor::Core::SaveMeshFile(*data, path, Galvanor::Core::kBinaryMeshFormat));
    const CollisionMesh fromFile(path);
    EXPECT_EQ(Quad().vertices, fromFile.vertices);
    EXPECT_EQ(Quad().indices, fromFile.indices);
}

// A binary mesh file of three vertices whose index list holds four indices.
void WriteFourIndexMesh(const std::string& path)
{
    // The header announces four indices and three vertices, which matches what is written below.
    // The file is therefore complete, and the index count alone makes it unusable.
    Galvanor::Core::ProcessedMeshHeader header(4, 3);
    header.meshType = Galvanor::Core::MeshPositions;
    const uint32 indices[4] = {0, 1, 2, 0};
    const std::vector<Galvanor::Core::MeshVertex> vertices(3);
    // The stream closes when the function returns, which flushes the bytes before the caller opens
    // the file.
    std::ofstream file(path, std::ios::binary);
    // The order is header, indices, vertices, as raw bytes with nothing between them.
    file.write(reinterpret_cast<const char*>(&header), sizeof(header));
    file.write(reinterpret_cast<const char*>(indices), sizeof(indices));
    file.write(reinterpret_cast<const char*>(vertices.data()), 3 * sizeof(Galvanor::Core::MeshVertex));
}

TEST(CollisionMesh, AMeshFileThatCannotServeIsReportedAndLeavesTheMeshEmpty)
{
    ScratchFolder folder;
    ReportRecorder reports;
    const CollisionMesh missing(folder.File("missing.msh"));
    EXPECT_TRUE(missing.vertices.empty());
    EXPECT_TRUE(missing.indices.empty());
    ASSERT_EQ(1u, reports.Messages().size());
    // A position of 0 means that the message starts with this text; what follows it is left open.
    EXPECT_EQ(0u, reports.Messages()[0].find("gvnError: Could not open mesh file")) << reports.Messages()[0];

    // Forgets the first report, so that the comparison below sees just the one from the second
    // file.
    reports.Clear();
    const std::string odd = folder.File("odd.msh");
    WriteFourIndexMesh(odd);
    const CollisionMesh broken(odd);
    EXPECT_TRUE(broken.vertices.empty());
    EXPECT_TRUE(broken.indices.empty());
    // Four indices make one triangle and leave one over. The whole mesh is refused rather than cut
    // to the first triangle.
    EXPECT_EQ((std::vector<std::string>{"gvnDataError: Collision mesh \"" + odd +
                                        "\" has 4 indices, not sets of 3."}),
              reports.Messages());
}

} // namespace
