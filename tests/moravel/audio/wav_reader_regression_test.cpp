// Every committed WAV file, the hostile inputs and whatever the fuzzer found included, keeps the properties
// the fuzz target checks; the well-formed ones load from their files, the hostile ones never do.

#include "moravel/audio/implementation/mvi_audio_data.h"
#include "support/audio_file_checks.h"
#include "support/data_fixtures.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

TEST(WavReaderRegression, EveryWavFixtureKeepsTheReaderProperties)
{
    VantorraTest::ReportRecorder reports;
    const std::vector<std::string> files = VantorraTest::FixtureFilesBelow("audio");
    ASSERT_GE(files.size(), 8u);
    for (const std::string& file : files)
    {
        const std::string bytes = VantorraTest::ReadTextFile(file);
        VantorraTest::StandardOutputCapture quiet;
        const std::string broken =
            VantorraTest::CheckWavReader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        const bool loaded = mvImplementation::AudioData(file, false).IsLoaded();
        quiet.Finish();
        EXPECT_EQ("", broken) << file;
        EXPECT_NE(VantorraTest::IsHostileFixture(file), loaded) << file;
    }
}
