// Every committed player profile and settings file, the hostile inputs and whatever the fuzzers found
// included, keeps the properties the fuzz targets check; the well-formed profiles bring their progress.

#include "game/track_table_fixture.h"
#include "support/data_fixtures.h"
#include "support/log_capture.h"
#include "support/save_file_checks.h"
#include "support/working_folder_scope.h"

#include <gtest/gtest.h>

namespace
{

using Vantorra::TrackState;
namespace TrackManager = Vantorra::TrackManager;

class SaveFileRegression : public VantorraTest::TrackTableTest
{
protected:
    // The check's result for the file, with the log it wrote kept off the test's output.
    template <typename Check> std::string Checked(const std::string& path, Check check)
    {
        const std::string bytes = VantorraTest::ReadTextFile(path);
        VantorraTest::StandardOutputCapture quiet;
        const std::string broken = check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        quiet.Finish();
        return broken;
    }
};

TEST_F(SaveFileRegression, EveryProfileFixtureKeepsTheReaderProperties)
{
    const std::vector<std::string> files = VantorraTest::FixtureFilesBelow("saves/profiles");
    ASSERT_GE(files.size(), 10u);
    for (const std::string& file : files)
    {
        EXPECT_EQ("", Checked(file, VantorraTest::CheckProfileReader)) << file;
    }
}

TEST_F(SaveFileRegression, TheWellFormedProfilesBringTheirProgress)
{
    const struct
    {
        const char* file;
        const char* name;
        int track;
        TrackState state;
        Moravel::Core::uint32 best;
    } profiles[] = {
        {"version_6.dat", "Speedy", 1, TrackState::Perfect, 15500},
        {"version_6.dat", "Speedy", 2, TrackState::Silver, 11000},
        {"version_5.dat", "Old Timer", 2, TrackState::Silver, 11000},
        {"version_4.dat", "Shorty", 1, TrackState::Perfect, 15500},
        {"unknown_track.dat", "Wanderer", 2, TrackState::Silver, 11000},
    };
    for (const auto& row : profiles)
    {
        SCOPED_TRACE(row.file);
        const std::string path =
            VantorraTest::SourceDirectory() + "/tests/fixtures/saves/profiles/" + row.file;
        ASSERT_EQ("", Checked(path, VantorraTest::CheckProfileReader));
        // The check leaves the table as the saved profile read back.
        EXPECT_EQ(row.name, TrackManager::GetPlayerName());
        EXPECT_EQ(row.state, TrackManager::GetTrackState(row.track));
        EXPECT_EQ(row.best, TrackManager::GetBestTime(row.track));
    }
}

TEST_F(SaveFileRegression, EverySettingsFixtureKeepsTheReaderProperties)
{
    VantorraTest::WorkingFolderScope workingFolder(mScratch.Path());
    ASSERT_TRUE(workingFolder.Entered());
    const std::vector<std::string> files = VantorraTest::FixtureFilesBelow("saves/settings");
    ASSERT_GE(files.size(), 6u);
    for (const std::string& file : files)
    {
        EXPECT_EQ("", Checked(file, VantorraTest::CheckUserSettingsReader)) << file;
    }
}

} // namespace
