/*
 * Tests the particle art generator by running it into a scratch folder and reading the results
 * back. One test compares the generated texture and meshes byte for byte with those under the
 * source tree's data folder. The other looks at the pixels of the texture, a grid of 2 x 2 cells,
 * and then checks that each mesh takes its texture coordinates from the cell it is listed with.
 */
#include "gvn/core/gvn_mesh_file.h"
#include "particle_art.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

using ParticleArt::Cell;

// The committed texture and meshes are the generator's output: a change to the drawing code that is not
// followed by regenerating them fails here.
TEST(ParticleArtTest, TheCommittedFilesAreTheGeneratorsOutput)
{
    const VantorraTest::ScratchFolder output;
    std::string error;
    ASSERT_TRUE(ParticleArt::WriteParticleArt(output.Path(), error)) << error;
    std::vector<std::string> files = {ParticleArt::kTextureFile};
    for (const ParticleArt::ParticleMeshFile& mesh : ParticleArt::ParticleMeshFiles())
    {
        files.push_back(mesh.file);
    }
    for (const std::string& file : files)
    {
        const std::string generated = VantorraTest::ReadTextFile(output.File(file));
        // Two empty texts would compare as equal, so emptiness is ruled out separately.
        EXPECT_FALSE(generated.empty()) << file;
        EXPECT_TRUE(generated ==
                    VantorraTest::ReadTextFile(VantorraTest::SourceDirectory() + "/data/" + file))
            << file << " differs from the committed file; regenerate with the particle_art target";
    }
}

// Each cell is clear at its border (nothing bleeds into a neighbour) and drawn in its middle; each mesh
// reads back with its texture coordinates inside its own cell.
TEST(ParticleArtTest, CellsAreSeparateAndEachMeshPicksItsOwn)
{
    const Pictures::Canvas texture = ParticleArt::DrawParticleTexture();
    ASSERT_EQ(ParticleArt::kTextureSize, texture.Width());
    for (int cell = 0; cell < 4; ++cell)
    {
        // Cells are numbered row by row: cell 3 has column 3 % 2 = 1 and row 3 / 2 = 1, the lower
        // right.
        const int left = (cell % 2) * ParticleArt::kCellSize;
        const int top = (cell / 2) * ParticleArt::kCellSize;
        const int middle = ParticleArt::kCellSize / 2;
        EXPECT_GT(texture.Pixel(left + middle, top + middle).alpha, 0.5f) << "cell " << cell;
        for (int along = 0; along < ParticleArt::kCellSize; ++along)
        {
            EXPECT_EQ(0.0f, texture.Pixel(left + along, top).alpha) << "cell " << cell;
            EXPECT_EQ(0.0f, texture.Pixel(left, top + along).alpha) << "cell " << cell;
        }
    }

    const VantorraTest::ScratchFolder output;
    std::string error;
    ASSERT_TRUE(ParticleArt::WriteParticleArt(output.Path(), error)) << error;
    for (const ParticleArt::ParticleMeshFile& file : ParticleArt::ParticleMeshFiles())
    {
        std::vector<Galvanor::Core::MeshVertex> vertices;
        std::vector<Galvanor::Core::uint32> indices;
        ASSERT_TRUE(Galvanor::Core::ReadMeshFile(output.File(file.file), vertices, indices)) << file.file;
        EXPECT_EQ(24u, vertices.size());
        EXPECT_EQ(36u, indices.size());
        const int index = static_cast<int>(file.cell);
        // The same numbering in texture coordinates, where a cell is 0.5 wide: cell 2 starts at u
        // 0 and v 0.5.
        const float u0 = 0.5f * static_cast<float>(index % 2);
        const float v0 = 0.5f * static_cast<float>(index / 2);
        for (const Galvanor::Core::MeshVertex& vertex : vertices)
        {
            // The comparisons are strict because a coordinate right on the edge would let
            // filtering mix in the neighbouring cell.
            EXPECT_GT(vertex.u, u0);
            EXPECT_LT(vertex.u, u0 + 0.5f);
            EXPECT_GT(vertex.v, v0);
            EXPECT_LT(vertex.v, v0 + 0.5f);
            EXPECT_LE(std::fabs(vertex.x), 0.5f);
        }
    }
}

} // namespace
