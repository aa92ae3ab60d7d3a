// Every committed audio event table, the hostile inputs and whatever the fuzzer found included, keeps the
// properties the fuzz target checks; the well-formed ones load, the hostile ones never do.

#include "moravel/audio/mv_audio_manager.h"
#include "support/audio_event_table_checks.h"
#include "support/data_fixtures.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"
#include "support/working_folder_scope.h"

#include <gtest/gtest.h>

TEST(AudioEventTableRegression, EveryTableFixtureKeepsTheReaderProperties)
{
    VantorraTest::ScratchFolder scratch;
    VantorraTest::WorkingFolderScope workingFolder(scratch.Path());
    ASSERT_TRUE(workingFolder.Entered());
    ASSERT_TRUE(VantorraTest::WriteEventTableFixtureSounds());
    VantorraTest::ReportRecorder reports;
    const std::vector<std::string> files = VantorraTest::FixtureFilesBelow("audio_events");
    ASSERT_GE(files.size(), 1u);
    int table = 0;
    for (const std::string& file : files)
    {
        const std::string bytes = VantorraTest::ReadTextFile(file);
        VantorraTest::StandardOutputCapture quiet;
        const std::string broken = VantorraTest::CheckAudioEventTableReader(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "checked_events.json");
        const std::string name = "regression table " + std::to_string(++table);
        const bool loaded = Moravel::Audio::theAudioManager.LoadEventTable(name, file);
        if (loaded)
        {
            Moravel::Audio::theAudioManager.UnloadEventTable(name);
        }
        quiet.Finish();
        EXPECT_EQ("", broken) << file;
        EXPECT_NE(VantorraTest::IsHostileFixture(file), loaded) << file;
    }
}
