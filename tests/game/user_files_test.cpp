#include "fennick/online_services.h"
#include "game/player_profile.h"
#include "game/track_manager.h"
#include "game/user_files.h"
#include "game/user_folders.h"
#include "game/user_settings.h"
#include "support/channel_level_scope.h"
#include "support/data_fixtures.h"
#include "support/environment_variable_scope.h"
#include "support/faulty_folder.h"
#include "support/log_capture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using VantorraTest::FolderEntries;
using VantorraTest::ReadTextFile;
using VantorraTest::WriteTextFile;

// A process number that no process has: a child that has ended and been waited for.
std::string PidOfAnEndedProcess()
{
    const pid_t child = fork();
    if (child == 0)
    {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return std::to_string(child);
}

// Each test with its own user-data folder (through XDG_CONFIG_HOME) and working directory.
class UserFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(mScratch.File("work"));
        mPreviousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(mScratch.File("work"));
        mPreviousLeaderboardFolder = Fennick::Leaderboards::GetLeaderboardFolder();
        Fennick::Leaderboards::SetLeaderboardFolder(Vantorra::GetUserDataFolder() + "leaderboards/");
    }

    void TearDown() override
    {
        Fennick::Leaderboards::SetLeaderboardFolder(mPreviousLeaderboardFolder);
        std::filesystem::current_path(mPreviousDirectory);
    }

    static std::string LogOf(const std::function<void()>& action)
    {
        VantorraTest::StandardOutputCapture output;
        action();
        return Moravel::Core::RemoveEscapeSequences(output.Finish());
    }

    VantorraTest::ScratchFolder mScratch;
    VantorraTest::ChannelLevelScope mGameplayLog{"Gameplay", 1};

private:
    VantorraTest::EnvironmentVariableScope mConfigHome{"XDG_CONFIG_HOME", mScratch.File("config")};
    std::filesystem::path mPreviousDirectory;
    std::string mPreviousLeaderboardFolder;
};

TEST_F(UserFilesTest, ADamagedFileIsKeptAsItIsAndALaterOneReplacesTheCopy)
{
    const std::string path = Vantorra::GetSavesFolder() + "user.dat";
    WriteTextFile(path, "first damage");
    EXPECT_EQ("Gameplay: Error: \"" + path +
                  "\" could not be read whole (a reason); the file as it was is kept as \"" + path +
                  ".damaged\".\n",
              LogOf([&] { EXPECT_TRUE(Vantorra::KeepDamagedCopy(path, "a reason")); }));
    EXPECT_EQ("first damage", ReadTextFile(path + ".damaged"));

    // The save that follows replaces the file; the copy stays as it was.
    WriteTextFile(path + ".new", "saved");
    std::filesystem::rename(path + ".new", path);
    EXPECT_EQ("first damage", ReadTextFile(path + ".damaged"));

    WriteTextFile(path, "second damage");
    LogOf([&] { EXPECT_TRUE(Vantorra::KeepDamagedCopy(path, "another reason")); });
    EXPECT_EQ("second damage", ReadTextFile(path + ".damaged"));
    EXPECT_EQ((std::vector<std::string>{"user.dat", "user.dat.damaged"}), FolderEntries(Vantorra::GetSavesFolder()));
}

// A full disk still takes the copy (a second name costs no room); a read-only one cannot, which is logged and
// leaves the file alone (the save after it fails there too).
TEST_F(UserFilesTest, ACopyIsKeptOnAFullDiskAndItsLackLoggedOnAReadOnlyOne)
{
    const std::string path = Vantorra::GetSavesFolder() + "user.dat";
    WriteTextFile(path, "damaged bytes");
    VantorraTest::RunWithFaultyFolder(mScratch.File("config"), VantorraTest::FolderFault::Full,
                                      [&]
                                      {
                                          LogOf([&] { EXPECT_TRUE(Vantorra::KeepDamagedCopy(path, "why")); });
                                          EXPECT_EQ("damaged bytes", ReadTextFile(path + ".damaged"));
                                      });
    VantorraTest::RunWithFaultyFolder(
        mScratch.File("config"), VantorraTest::FolderFault::ReadOnly,
        [&]
        {
            const std::string log = LogOf([&] { EXPECT_FALSE(Vantorra::KeepDamagedCopy(path, "why")); });
            EXPECT_NE(std::string::npos,
                      log.find("Gameplay: Error: \"" + path + "\" could not be read whole (why), and no copy of it "
                                                               "could be kept: "))
                << log;
            EXPECT_EQ("damaged bytes", ReadTextFile(path));
        });
}

// A profile or settings file that is a symbolic link to a damaged file: the copy holds the damaged bytes
// themselves (a second name for the link would follow it to the next save), the save writes through the
// link, and the log tells where the bytes are.
TEST_F(UserFilesTest, ThroughASymbolicLinkTheCopyHoldsTheDamagedBytes)
{
    const std::string elsewhere = mScratch.File("elsewhere");
    std::filesystem::create_directory(elsewhere);
    const struct
    {
        const char* what;
        std::string path;
        std::string damaged;
        std::function<void()> load;
        std::function<bool()> save;
    } cases[] = {
        {"profile", Vantorra::GetSavesFolder() + Vantorra::TrackManager::kProfileFileName,
         std::string("\x03\0\0\0damaged profile", 19), [] { Vantorra::TrackManager::CreateTracks(); },
         [] { return Vantorra::TrackManager::SaveProfile(); }},
        {"settings", Vantorra::kUserSettingsFileName, "[\"damaged settings\"]",
         [] { Vantorra::LoadUserSettings(); }, [] { return Vantorra::SaveUserSettings(); }},
    };
    for (const auto& file : cases)
    {
        const std::string target = elsewhere + "/" + file.what;
        WriteTextFile(target, file.damaged);
        std::filesystem::create_symlink(target, file.path);
        const std::string log = LogOf(file.load);
        EXPECT_NE(std::string::npos, log.find("the file as it was is kept as \"" + file.path + ".damaged\""))
            << log;
        EXPECT_FALSE(std::filesystem::is_symlink(file.path + ".damaged")) << file.what;
        EXPECT_EQ(file.damaged, ReadTextFile(file.path + ".damaged")) << file.what;

        ASSERT_TRUE(file.save()) << file.what;
        EXPECT_TRUE(std::filesystem::is_symlink(file.path)) << file.what;
        EXPECT_NE(file.damaged, ReadTextFile(target)) << file.what << ": saved through the link";
        EXPECT_EQ(file.damaged, ReadTextFile(file.path + ".damaged")) << file.what;
        Vantorra::TrackManager::DestroyTracks();
    }
}

// Saves killed mid-write leave "<file>.tmp.<pid>.<n>" beside the settings (in the user-data folder and the
// working directory), the profile, the queue and the ghosts. Start-up removes those of processes that have
// ended; those of a game that still runs, and files that are not the game's, stay.
TEST_F(UserFilesTest, StartUpRemovesWhatKilledSavesLeftBehindAndNothingElse)
{
    const std::string gone = PidOfAnEndedProcess();
    const std::string running = std::to_string(getppid());
    const std::string user = Vantorra::GetUserDataFolder();
    const std::string saves = Vantorra::GetSavesFolder();
    const std::string ghosts = Vantorra::GetGhostsFolder();
    const std::string leaderboards = Fennick::Leaderboards::GetLeaderboardFolder();
    const std::string work = mScratch.File("work") + "/";
    const std::vector<std::string> abandoned = {
        user + "user_settings.cfg.tmp." + gone + ".0",
        work + "user_settings.cfg.tmp." + gone + ".1",
        saves + "user.dat.tmp." + gone + ".2",
        saves + "user.dat.damaged.tmp." + gone + ".3",
        leaderboards + "pending.zip.tmp." + gone + ".4",
        ghosts + "demo_slaboom.rec.tmp." + gone + ".5",
        ghosts + "demo_slaboom_p.rec.9000.new.tmp." + gone + ".6",
        leaderboards + "pending.zip.damaged.tmp." + gone + ".11",
    };
    const std::vector<std::string> kept = {
        saves + "user.dat",
        saves + "user.dat.tmp." + running + ".7",
        saves + "notes.txt.tmp." + gone + ".8",
        work + "other.cfg.tmp." + gone + ".9",
        leaderboards + "user.dat.tmp." + gone + ".10",
        ghosts + "demo_slaboom.rec",
    };
    for (const std::string& path : abandoned)
    {
        WriteTextFile(path, "half a save");
    }
    for (const std::string& path : kept)
    {
        WriteTextFile(path, "keep");
    }

    const std::string log = LogOf(Vantorra::RemoveAbandonedSaveFiles);
    for (const std::string& path : abandoned)
    {
        EXPECT_FALSE(VantorraTest::FileExists(path)) << path;
        const std::string shown = (0 == path.compare(0, work.size(), work)) ? "./" + path.substr(work.size()) : path;
        EXPECT_NE(std::string::npos,
                  log.find("Gameplay: Removed \"" + shown + "\", left behind by a save that did not finish.\n"))
            << shown << "\n" << log;
    }
    for (const std::string& path : kept)
    {
        EXPECT_EQ("keep", ReadTextFile(path)) << path;
    }
}

} // namespace
