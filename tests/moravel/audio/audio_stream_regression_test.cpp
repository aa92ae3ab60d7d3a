// Every committed stream input, the hostile ones and whatever the fuzzer found included, keeps the properties
// the stream's fuzz target checks; the whole ones stream without a report, the hostile ones are reported.

#include "support/audio_stream_checks.h"
#include "support/data_fixtures.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

TEST(AudioStreamRegression, EveryStreamFixtureKeepsTheStreamProperties)
{
    VantorraTest::ScratchFolder folder;
    const std::vector<std::string> files = VantorraTest::FixtureFilesBelow("audio_streams");
    ASSERT_GE(files.size(), 5u);
    for (const std::string& file : files)
    {
        const std::string bytes = VantorraTest::ReadTextFile(file);
        VantorraTest::StandardOutputCapture quiet;
        std::string broken;
        std::vector<std::string> reports;
        {
            VantorraTest::StreamReportJournal journal;
            broken = VantorraTest::CheckAudioStream(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                    bytes.size(), folder.File("music.ogg"));
            reports = journal.messages;
        }
        quiet.Finish();
        EXPECT_EQ("", broken) << file;
        EXPECT_EQ(VantorraTest::IsHostileFixture(file), !reports.empty())
            << file << ": " << testing::PrintToString(reports);
    }
}
