// Every committed particle sheet, the hostile inputs and whatever the fuzzer found included, keeps the
// properties the fuzz target checks; the well-formed ones load, the hostile ones are refused or reported.

#include "gvn/graphics/gvn_particle_manager.h"
#include "support/data_fixtures.h"
#include "support/graphics_context_scope.h"
#include "support/particle_fixtures.h"
#include "support/particle_sheet_checks.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

TEST(ParticleSheetReaderRegression, EverySheetFixtureKeepsTheReaderProperties)
{
    // At the repository's root, where the sheets find the game's particle meshes and texture.
    VantorraTest::ParticleSheetFiles files;
    VantorraTest::GraphicsContextScope scope;
    ASSERT_TRUE(scope.Context().IsValid()) << scope.Context().Error();
    std::vector<std::string> sheets = VantorraTest::FixtureFilesBelow("particle_sheets");
    ASSERT_GE(sheets.size(), 1u);
    sheets.push_back(VantorraTest::SourceDirectory() + "/data/particles.json");
    for (const std::string& file : sheets)
    {
        const std::string bytes = VantorraTest::ReadTextFile(file);
        VantorraTest::StandardOutputCapture quiet;
        std::string broken;
        {
            VantorraTest::ReportRecorder checkReports;
            broken = VantorraTest::CheckParticleSheetReader(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                            bytes.size(), files.Write("checked.json", bytes));
        }
        VantorraTest::ReportRecorder reports;
        Galvanor::Graphics::ParticleManager manager;
        const bool loaded = manager.LoadParticleSheet("replayed", file);
        quiet.Finish();
        EXPECT_EQ("", broken) << file;
        VantorraTest::ExpectFixtureOutcome(file, loaded, reports.Messages());
    }
}
