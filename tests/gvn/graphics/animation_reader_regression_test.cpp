// Every committed animation file, the hostile inputs and whatever the fuzzer found included, keeps the
// properties the fuzz target checks; the well-formed ones load, the hostile ones never do.

#include "gvn/graphics/gvn_animation.h"
#include "support/animation_file_checks.h"
#include "support/data_fixtures.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

TEST(AnimationReaderRegression, EveryAnimationFixtureKeepsTheReaderProperties)
{
    VantorraTest::ReportRecorder reports;
    VantorraTest::ScratchFolder scratch;
    const std::vector<std::string> files = VantorraTest::FixtureFilesBelow("animations");
    ASSERT_GE(files.size(), 1u);
    for (const std::string& file : files)
    {
        const std::string bytes = VantorraTest::ReadTextFile(file);
        VantorraTest::StandardOutputCapture quiet;
        const std::string broken = VantorraTest::CheckAnimationReader(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), scratch.File("checked.anm"));
        const bool loaded = nullptr != Galvanor::Graphics::LoadAnimationFile(file);
        quiet.Finish();
        EXPECT_EQ("", broken) << file;
        EXPECT_NE(VantorraTest::IsHostileFixture(file), loaded) << file;
    }
}
