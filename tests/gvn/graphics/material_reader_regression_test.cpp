// Every committed material file, the hostile inputs and whatever the fuzzer found included, keeps the
// properties the fuzz target checks; the well-formed ones load, the hostile ones are refused or reported.

#include "gvn/graphics/gvn_material.h"
#include "support/data_fixtures.h"
#include "support/graphics_context_scope.h"
#include "support/log_capture.h"
#include "support/material_file_checks.h"
#include "support/report_recorder.h"
#include "support/working_folder_scope.h"

#include <gtest/gtest.h>

TEST(MaterialReaderRegression, EveryMaterialFixtureKeepsTheReaderProperties)
{
    VantorraTest::GraphicsContextScope scope;
    ASSERT_TRUE(scope.Context().IsValid()) << scope.Context().Error();
    VantorraTest::ScratchFolder scratch;
    VantorraTest::WorkingFolderScope workingFolder(scratch.Path());
    ASSERT_TRUE(workingFolder.Entered());
    ASSERT_TRUE(VantorraTest::WriteMaterialFixtureFiles());
    const std::vector<std::string> files = VantorraTest::FixtureFilesBelow("materials");
    ASSERT_GE(files.size(), 2u);
    const std::string checked = scratch.File("checked_material.json");
    const std::string replayed = scratch.File("replayed_material.json");
    for (const std::string& file : files)
    {
        const std::string bytes = VantorraTest::ReadTextFile(file);
        VantorraTest::StandardOutputCapture quiet;
        std::string broken;
        {
            VantorraTest::ReportRecorder checkReports;
            broken = VantorraTest::CheckMaterialReader(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                       bytes.size(), checked);
        }
        VantorraTest::ReportRecorder reports;
        VantorraTest::WriteMaterialFile(replayed, bytes.data(), bytes.size());
        const bool loaded = Galvanor::Graphics::InvalidMaterialHandle() != Galvanor::Graphics::LoadMaterial(replayed);
        // Hands back what the replayed file took, so no texture of the scratch folder outlives the test.
        VantorraTest::WriteMaterialFile(replayed, "{}", 2);
        Galvanor::Graphics::LoadMaterial(replayed);
        quiet.Finish();
        EXPECT_EQ("", broken) << file;
        VantorraTest::ExpectFixtureOutcome(file, loaded, reports.Messages());
    }
}
