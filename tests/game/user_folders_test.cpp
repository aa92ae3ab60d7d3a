/*
 * Checks where the game puts its user-data folders and that asking for a folder's path also
 * creates it. The tests steer the lookup through process-wide state: XDG_CONFIG_HOME first, then
 * HOME with .config, then the start folder or the working directory. They compare the returned
 * string and then look at the disk, because a path comes back even when its folder could not be
 * made. A last test covers player names.
 */
#include "game/content_folder.h"
#include "game/user_folders.h"
#include "support/environment_variable_scope.h"
#include "support/log_capture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

using VantorraTest::ScratchFolder;

class UserFoldersTest : public testing::Test
{
protected:
    // Masking with 0777 leaves only the permission bits, so the file type in st_mode cannot upset
    // the comparison with 0755.
    bool IsFolderWithMode0755(const std::string& path) const
    {
        struct stat status;
        return 0 == stat(path.c_str(), &status) && S_ISDIR(status.st_mode) && 0755 == (status.st_mode & 0777);
    }

    // The tests call setenv and unsetenv directly and never put the old values back themselves;
    // that is left to these two members.
    VantorraTest::EnvironmentVariableScope mConfigHome{"XDG_CONFIG_HOME"};
    VantorraTest::EnvironmentVariableScope mHome{"HOME"};
    ScratchFolder mScratch;
};

TEST_F(UserFoldersTest, SubFoldersAreMadeWithTheirParentsBelowTheConfigurationFolder)
{
    // A new folder's mode is cut down by the umask: 0777 without 022 gives 0755. Fixing the mask
    // keeps the expected mode independent of the shell that runs the tests.
    const mode_t previousMask = umask(022);
    const std::string config = mScratch.File("cfg");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::string root = config + "/Quillmoss/VantorraDemo/";

    // The root comes last on purpose: the first call, for saves, then has to make every missing
    // parent itself.
    const std::pair<std::string (*)(), std::string> folders[] = {
        {&Vantorra::GetSavesFolder, root + "saves/"},
        {&Vantorra::GetGhostsFolder, root + "ghosts/"},
        {&Vantorra::GetDiagnosticsFolder, root + "diagnostics/"},
        {&Vantorra::GetUserDataFolder, root},
    };
    for (const auto& folder : folders)
    {
        // The second call finds the folders there already.
        for (int call = 0; call < 2; ++call)
        {
            EXPECT_EQ(folder.second, folder.first());
            EXPECT_TRUE(IsFolderWithMode0755(folder.second)) << folder.second;
        }
    }
    EXPECT_TRUE(IsFolderWithMode0755(config + "/Quillmoss"));
    umask(previousMask);
}

TEST_F(UserFoldersTest, TheConfigurationFolderComesFromTheEnvironment)
{
    // The variable's value is not normalised, so its trailing slash stays and the path holds two
    // in a row, which the file system reads as one.
    setenv("XDG_CONFIG_HOME", (mScratch.Path() + "/slashed/").c_str(), 1);
    const std::string doubled = mScratch.Path() + "/slashed//Quillmoss/VantorraDemo/";
    EXPECT_EQ(doubled, Vantorra::GetUserDataFolder());
    EXPECT_TRUE(std::filesystem::is_directory(doubled));

    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", mScratch.Path().c_str(), 1);
    EXPECT_EQ(mScratch.Path() + "/.config/Quillmoss/VantorraDemo/", Vantorra::GetUserDataFolder());
    EXPECT_TRUE(std::filesystem::is_directory(mScratch.Path() + "/.config/Quillmoss/VantorraDemo"));
}

TEST_F(UserFoldersTest, WithoutAnyVariableTheFolderIsBelowTheWorkingDirectory)
{
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    const std::filesystem::path previous = std::filesystem::current_path();
    // The path returned here is relative, so the folder lands in whatever directory is current.
    std::filesystem::current_path(mScratch.Path());
    EXPECT_EQ("Quillmoss/VantorraDemo/saves/", Vantorra::GetSavesFolder());
    EXPECT_TRUE(std::filesystem::is_directory(mScratch.Path() + "/Quillmoss/VantorraDemo/saves"));
    std::filesystem::current_path(previous);
}

// Once start-up has entered the content folder, a user folder without a configuration folder stays in the
// folder the player started from: the content folder may be read-only and is not the player's.
TEST_F(UserFoldersTest, WithoutAnyVariableTheFolderIsBelowTheStartFolderOnceStartUpSetIt)
{
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    std::filesystem::create_directory(mScratch.File("started"));
    std::filesystem::create_directory(mScratch.File("content"));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(mScratch.File("content"));
    Vantorra::SetStartFolder(mScratch.File("started") + "/");
    // The path is taken while the start folder is set; both process-wide settings are put back
    // before anything is checked.
    const std::string saves = Vantorra::GetSavesFolder();
    Vantorra::SetStartFolder("");
    std::filesystem::current_path(previous);
    EXPECT_EQ(mScratch.File("started") + "/Quillmoss/VantorraDemo/saves/", saves);
    EXPECT_TRUE(std::filesystem::is_directory(mScratch.File("started/Quillmoss/VantorraDemo/saves")));
    EXPECT_TRUE(std::filesystem::is_empty(mScratch.File("content")));
}

TEST_F(UserFoldersTest, AFolderThatCannotBeMadeIsLoggedAndItsPathStillGiven)
{
    const std::string config = mScratch.File("cfg");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::filesystem::create_directories(config + "/Quillmoss/VantorraDemo");
    {
        // The unnamed stream closes at the end of this statement, so a plain file holds the name
        // before the folder is asked for.
        std::ofstream(config + "/Quillmoss/VantorraDemo/ghosts") << "a file in the way";
    }

    VantorraTest::StandardOutputCapture output;
    EXPECT_EQ(config + "/Quillmoss/VantorraDemo/ghosts/", Vantorra::GetGhostsFolder());
    EXPECT_NE(std::string::npos, output.Finish().find("mvInternalError: Could not CreateDirectory at "));
}

TEST(PlayerNames, AnyNonEmptyNameIsValid)
{
    EXPECT_FALSE(Vantorra::IsValidPlayerName(""));
    EXPECT_TRUE(Vantorra::IsValidPlayerName(" "));
    EXPECT_TRUE(Vantorra::IsValidPlayerName(std::string(40, 'x')));
}

} // namespace
