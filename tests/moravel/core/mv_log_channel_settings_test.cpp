/*
 * Checks how channel levels travel between the DebugLogger singleton and the JSON file
 * debug_log.settings in the working directory. A test writes the file by hand or has it saved,
 * loads it, and reads the levels back from the logger. A ReportRecorder created before a load
 * shows whether that load raised any reports. Since the logger outlives a single test, the fixture
 * notes the levels of a fixed list of channels beforehand and sets them again afterwards.
 */
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_log_channel_settings.h"
#include "support/data_fixtures.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using Moravel::Core::DebugLogger;
using Moravel::Core::LoadLogChannelSettings;
using Moravel::Core::SaveLogChannelSettings;
using VantorraTest::ReportRecorder;

namespace
{

// SetUp and TearDown walk this list by index, so a test that changes the level of a further
// channel needs that name added here. The empty name is a channel too.
const std::vector<std::string> kTouchedChannels = {"", "Physics", "Network", "Gameplay", "Audio", "Steam"};

// Runs each test inside a scratch folder (the settings file lives in the working directory) and
// puts back the channel levels the test may change.
class LogChannelSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With a null buffer and size 0, glibc's getcwd allocates the result itself, which is why
        // it is copied and then freed. On failure it returns null, and constructing a std::string
        // from that would be undefined.
        char* previous = getcwd(nullptr, 0);
        mPreviousFolder = previous != nullptr ? previous : ".";
        free(previous);
        ASSERT_EQ(0, chdir(mFolder.Path().c_str()));
        for (const std::string& channel : kTouchedChannels)
        {
            mLevels.push_back(DebugLogger::Get().GetChannelLevel(channel));
        }
    }

    void TearDown() override
    {
        for (size_t i = 0; i < kTouchedChannels.size(); ++i)
        {
            DebugLogger::Get().SetChannelLevel(kTouchedChannels[i], mLevels[i]);
        }
        // The working directory moves away before the fixture's members, mFolder among them, are
        // destroyed.
        EXPECT_EQ(0, chdir(mPreviousFolder.c_str()));
    }

    void WriteSettings(const std::string& text)
    {
        // Truncating lets a test write several texts in turn without leftovers from a longer one.
        // The stream closes when the function returns, so the text is flushed before the load that
        // follows.
        std::ofstream file("debug_log.settings", std::ios::binary | std::ios::trunc);
        file << text;
    }

    VantorraTest::ScratchFolder mFolder;
    std::string mPreviousFolder;
    // Runs parallel to kTouchedChannels: entry i is the level that channel i had before the test.
    std::vector<int> mLevels;
};

} // namespace

TEST_F(LogChannelSettings, NamedChannelsTakeTheirLevelsOthersKeepTheirs)
{
    DebugLogger::Get().SetChannelLevel("Physics", 3);
    DebugLogger::Get().SetChannelLevel("Network", 3);
    // A level may be a JSON number or a string holding one, so both 5 and "2" are tried. Network
    // is left out of the file and has to stay at 3.
    WriteSettings("{\"channels\":[{\"name\":\"Physics\",\"level\":5},{\"name\":\"Audio\",\"level\":\"2\"}]}");
    ReportRecorder reports;
    LoadLogChannelSettings();
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(5, DebugLogger::Get().GetChannelLevel("Physics"));
    EXPECT_EQ(2, DebugLogger::Get().GetChannelLevel("Audio"));
    EXPECT_EQ(3, DebugLogger::Get().GetChannelLevel("Network"));
}

TEST_F(LogChannelSettings, OutOfRangeLevelIsReportedAndStillStored)
{
    WriteSettings("{\"channels\":[{\"name\":\"Steam\",\"level\":7}]}");
    ReportRecorder reports;
    LoadLogChannelSettings();
    ASSERT_EQ(1u, reports.Messages().size());
    // The range check reports but does not clamp: 7 is above 5, gives one message, and is still
    // the stored level. The message is compared whole, so a change of wording fails here.
    EXPECT_EQ("Level out of range (Expected: 0 <= _value(7)_ <= 5", reports.Messages()[0]);
    EXPECT_EQ(7, DebugLogger::Get().GetChannelLevel("Steam"));
}

TEST_F(LogChannelSettings, MissingOrMalformedFileChangesNothing)
{
    DebugLogger::Get().SetChannelLevel("Gameplay", 3);
    DebugLogger::Get().SetChannelLevel("", 5);
    ReportRecorder reports;
    // The scratch folder holds no settings file yet, so this load covers the missing file.
    LoadLogChannelSettings();
    // In turn: a text cut off mid-array, a wrong key, an object where the array belongs, an array
    // at the top, and entries that are no object, lack a name or lack a level. The nameless entry
    // with level 0 must not land on the empty channel, which therefore starts at 5.
    for (const char* text : {"{\"channels\":[", "{\"channel\":[{\"name\":\"Gameplay\",\"level\":1}]}",
                             "{\"channels\":{\"name\":\"Gameplay\",\"level\":1}}", "[1,2]",
                             "{\"channels\":[1,{\"level\":0},{\"name\":\"Gameplay\"}]}"})
    {
        WriteSettings(text);
        LoadLogChannelSettings();
    }
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(3, DebugLogger::Get().GetChannelLevel("Gameplay"));
    EXPECT_EQ(5, DebugLogger::Get().GetChannelLevel(""));
}

TEST_F(LogChannelSettings, SaveWritesEveryChannelInTheGivenOrder)
{
    ASSERT_TRUE(SaveLogChannelSettings({{"Gameplay", 3}, {"Network", 5}}));
    // The whole text is compared with the fixture, so layout and spacing count as well as the
    // values.
    EXPECT_EQ(VantorraTest::ReadTextFile(VantorraTest::DataFixturePath("channels_pretty.json")),
              VantorraTest::ReadTextFile("debug_log.settings"));
}

TEST_F(LogChannelSettings, SavedTableLoadsBack)
{
    ASSERT_TRUE(SaveLogChannelSettings(
        {{"", 5}, {"mvInternal", 3}, {"Graphics", 3}, {"Gameplay", 1}, {"Network", 0}, {"Physics", 4}}));
    // Each of these differs from its saved level (3, 3, 3, 2 against 1, 0, 4, 5), so the matches
    // below can come only from the load.
    DebugLogger::Get().SetChannelLevel("Gameplay", 3);
    DebugLogger::Get().SetChannelLevel("Network", 3);
    DebugLogger::Get().SetChannelLevel("Physics", 3);
    DebugLogger::Get().SetChannelLevel("", 2);
    LoadLogChannelSettings();
    EXPECT_EQ(1, DebugLogger::Get().GetChannelLevel("Gameplay"));
    EXPECT_EQ(0, DebugLogger::Get().GetChannelLevel("Network"));
    EXPECT_EQ(4, DebugLogger::Get().GetChannelLevel("Physics"));
    EXPECT_EQ(5, DebugLogger::Get().GetChannelLevel(""));
}

TEST_F(LogChannelSettings, LoggerSavesItsWholeTableAndLoadsItBack)
{
    DebugLogger::Get().SetChannelLevel("Steam", 4);
    DebugLogger::Get().SaveSettings();
    const std::string saved = VantorraTest::ReadTextFile("debug_log.settings");

    // Every channel of the table is written, in the table's order, the built-in ones among them.
    size_t position = 0;
    // Each search starts at the previous hit, so a channel written too early is not found. The
    // closing quote in the pattern keeps a name from matching a longer one that begins with it.
    for (const auto& channel : DebugLogger::Get().GetChannelLevels())
    {
        const std::string name = "\"name\":\"" + channel.first + "\"";
        const size_t found = saved.find(name, position);
        ASSERT_NE(std::string::npos, found) << name << " missing or out of order in:\n" << saved;
        position = found;
    }
    // The loop above compares the file with the table alone and would pass if a built-in channel
    // were absent from both.
    for (const char* builtIn : {"mvInternal", "Graphics", "Gameplay", "Network", "Physics"})
    {
        EXPECT_NE(std::string::npos, saved.find(std::string("\"name\":\"") + builtIn + "\"")) << builtIn;
    }

    // Moves the level off 4 so that the final check depends on what LoadSettings reads.
    DebugLogger::Get().SetChannelLevel("Steam", 1);
    DebugLogger::Get().LoadSettings();
    EXPECT_EQ(4, DebugLogger::Get().GetChannelLevel("Steam"));
}
