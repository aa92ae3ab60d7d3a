/*
 * Walks the fixture folder and its subfolders and puts every regular file through both the binary
 * and the text reader check, whatever its format, before loading it by path. The path alone
 * decides whether that load has to succeed.
 */
#include "gvn/core/gvn_mesh_file.h"
#include "support/log_capture.h"
#include "support/mesh_reader_checks.h"
#include "support/report_recorder.h"
#include "support/test_paths.h"

#include <filesystem>
#include <gtest/gtest.h>

// Every committed mesh fixture, the hostile inputs included, keeps the reader properties the fuzzers
// check; the well-formed ones load, the hostile ones never do.
TEST(MeshReaderRegression, FixturesKeepTheReaderProperties)
{
    const std::string folder = VantorraTest::SourceDirectory() + "/tests/fixtures/meshes";
    std::size_t wellFormed = 0;
    std::size_t hostile = 0;
    VantorraTest::ReportRecorder reports;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (!entry.is_regular_file())
        {
            continue;
        }
        const std::string path = entry.path().string();
        const std::string bytes = VantorraTest::ReadTextFile(path);
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        EXPECT_EQ("", VantorraTest::CheckBinaryMeshReader(data, bytes.size())) << path;
        EXPECT_EQ("", VantorraTest::CheckTextMeshReader(data, bytes.size())) << path;

        const bool isHostile = std::string::npos != path.find("/hostile/");
        ++(isHostile ? hostile : wellFormed);
        EXPECT_EQ(isHostile, nullptr == Galvanor::Core::LoadMeshDataFromFile(path)) << path;
    }
    // The exact count also catches a missing or half-empty folder of good meshes, which the loop
    // would pass in silence. Adding a well-formed fixture means raising it; hostile ones can be
    // added freely.
    EXPECT_EQ(4u, wellFormed);
    EXPECT_GE(hostile, 10u);
}
