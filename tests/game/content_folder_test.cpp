#include "game/content_folder.h"
#include "moravel/game/mv_game_application.h"
#include "support/environment_variable_scope.h"
#include "support/log_capture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{

using Vantorra::ContentPlaces;
using Vantorra::ContentSearch;
using Vantorra::FindContent;

const char* const kTestedVersion = "0.4.8";

// Folders a player may have: the game's content of this version and of another, an unrelated data/ folder
// (~/data), a plain file, and one that holds nothing.
class ContentFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MakeContent("game", "0.4.8\n");
        MakeContent("windows", "0.4.8\r\n");
        MakeContent("old", "0.4.7\n");
        std::filesystem::create_directories(mScratch.File("home/data"));
        VantorraTest::WriteTextFile(mScratch.File("plain"), "not a folder");
        std::filesystem::create_directories(mScratch.File("empty"));
    }

    void MakeContent(const std::string& name, const std::string& marker)
    {
        std::filesystem::create_directories(mScratch.File(name + "/data"));
        VantorraTest::WriteTextFile(mScratch.File(name + "/data/vantorra.version"), marker);
    }

    std::string Folder(const std::string& name) const { return name.empty() ? "" : mScratch.File(name) + "/"; }

    VantorraTest::ScratchFolder mScratch;
};

// The working folder, the program's folder, the path from the program's folder that the build computed, and
// the install folder, in that order; the first holding this version's marker wins. Each row names the four
// places ("" for unknown) and the one found ("" for none).
TEST_F(ContentFolderTest, TheFirstPlaceWhoseMarkerNamesThisVersionIsTheContent)
{
    struct Case
    {
        const char* what;
        const char* working;
        const char* program;
        const char* besideProgram;
        const char* install;
        const char* found;
    };
    const Case cases[] = {
        {"started from the repository", "game", "empty", "", "", "game"},
        {"the working folder first", "game", "old", "", "windows", "game"},
        {"an unrelated data/ is passed over", "home", "game", "", "", "game"},
        {"another version is passed over", "old", "empty", "", "windows", "windows"},
        {"a marker ending in CR LF", "empty", "windows", "", "", "windows"},
        {"an install under any prefix", "empty", "empty/bin", "../../game", "old", "game"},
        {"installed where the build said", "empty", "plain", "", "game", "game"},
        {"nowhere", "home", "empty", "../missing", "old", ""},
    };
    std::filesystem::create_directories(mScratch.File("empty/bin"));
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.what);
        ContentPlaces places;
        places.workingFolder = Folder(row.working);
        places.programFolder = Folder(row.program);
        places.besideProgram = row.besideProgram;
        places.installFolder = Folder(row.install);
        const ContentSearch search = FindContent(places, kTestedVersion);
        EXPECT_EQ(*row.found != '\0', search.found);
        EXPECT_EQ(Folder(row.found), search.folder);
        EXPECT_EQ(search.found, search.message.empty());
    }
}

// When none holds the content, the player reads every place looked at, once each, with what it lacks, and
// what to do.
TEST_F(ContentFolderTest, NoneFoundNamesEveryPlaceOnceWithWhatItLacksAndWhatToDo)
{
    ContentPlaces places;
    places.workingFolder = Folder("home");
    places.programFolder = Folder("plain");
    places.besideProgram = "../old";
    places.installFolder = Folder("old");
    const ContentSearch search = FindContent(places, kTestedVersion);
    ASSERT_FALSE(search.found);
    EXPECT_EQ("Vantorra cannot find its content, the folder that holds its data/ folder. It looked in:\n"
              "  " + Folder("home") + " (the working folder): no data/vantorra.version\n"
              "  " + Folder("plain") + " (the program's folder): not a folder\n"
              "  " + Folder("old") + " (../old from the program's folder): data/vantorra.version names version "
              "\"0.4.7\"\n"
              "Install the game again, or name the folder that holds its data/ folder (with data/vantorra.version "
              "of version 0.4.8) with --content DIR or in the environment variable VANTORRA_CONTENT.",
              search.message);
}

// A marker that is a folder, empty, a megabyte on one line or binary bytes is named with what is wrong, in
// a few printable characters at most.
TEST_F(ContentFolderTest, ADamagedMarkerIsNamedBriefly)
{
    struct Case
    {
        const char* what;
        std::string marker;
        const char* lacks;
    };
    std::string binary = "\x7f" "ELF\x02\x01\x01";
    binary += std::string(2000, '\0');
    const Case cases[] = {
        {"empty", "", "data/vantorra.version is empty"},
        {"blank", " \r\n0.4.8\n", "data/vantorra.version is empty"},
        {"a megabyte", std::string(1 << 20, 'x'), "data/vantorra.version names version \"xxxxxxxxxxxxxxxx...\""},
        {"binary", binary, "data/vantorra.version names version \"?ELF????????????...\""},
        {"this version after a long line", std::string(300, 'y') + "\n0.4.8\n",
         "data/vantorra.version names version \"yyyyyyyyyyyyyyyy...\""},
        {"a folder", "", "data/vantorra.version is a folder"},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.what);
        const std::string folder = mScratch.File(std::string("marker ") + row.what);
        std::filesystem::create_directories(folder + "/data");
        if (std::string("a folder") == row.what)
        {
            std::filesystem::create_directories(folder + "/data/vantorra.version");
        }
        else
        {
            VantorraTest::WriteTextFile(folder + "/data/vantorra.version", row.marker);
        }
        ContentPlaces places;
        places.given = folder + "/";
        places.givenBy = "--content";
        const ContentSearch search = FindContent(places, kTestedVersion);
        EXPECT_FALSE(search.found);
        EXPECT_NE(std::string::npos, search.message.find("/ (given by --content): " + std::string(row.lacks) + "\n"))
            << search.message;
        EXPECT_LT(search.message.size(), 600u);
    }
}

// An error that names a content file tells the player which content folder is in use and what mends it; any
// other error is left as it is, and so is every error before the folder is known.
TEST(ContentRepairAdvice, FollowsAnErrorThatNamesAContentFile)
{
    using Moravel::Game::GameApplication;
    const std::string missing = "mvDataError: Could not open \"data/interface/level_select_sheet.json\".";
    EXPECT_EQ(missing, GameApplication::WithDataErrorAdvice(missing));
    GameApplication::SetDataErrorAdvice(Vantorra::ContentRepairAdvice("/usr/share/games/vantorra/"));
    EXPECT_EQ(missing + "\n\nThe game reads its content from /usr/share/games/vantorra/. A file missing or damaged "
                        "there is mended by installing the game again, or by naming a whole copy of its content "
                        "with --content DIR.",
              GameApplication::WithDataErrorAdvice(missing));
    const std::string other = "mvInternalError: Too many scene changes in one frame.";
    EXPECT_EQ(other, GameApplication::WithDataErrorAdvice(other));
    GameApplication::SetDataErrorAdvice("");
}

// A folder given on the command line or in the environment is the only place looked at, even where the
// working folder holds the content; a wrong one is reported with what to do about that one.
TEST_F(ContentFolderTest, AGivenFolderIsTheOnlyPlaceLookedAt)
{
    struct Case
    {
        const char* givenBy;
        const char* given;
        const char* found;
        const char* advice;
    };
    const Case cases[] = {
        {"--content", "windows", "windows", ""},
        {"VANTORRA_CONTENT", "game", "game", ""},
        {"--content", "missing",
         "", "Give --content the folder that holds the game's data/ folder (with data/vantorra.version of "
             "version 0.4.8), or leave --content out to let the game look for it."},
        {"VANTORRA_CONTENT", "empty",
         "", "Set VANTORRA_CONTENT to the folder that holds the game's data/ folder (with data/vantorra.version "
             "of version 0.4.8), or unset it to let the game look for it."},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(std::string(row.givenBy) + " " + row.given);
        ContentPlaces places;
        places.given = Folder(row.given);
        places.givenBy = row.givenBy;
        places.workingFolder = Folder("old");
        places.installFolder = Folder("game");
        const ContentSearch search = FindContent(places, kTestedVersion);
        EXPECT_EQ(Folder(row.found), search.folder);
        if (*row.found == '\0')
        {
            const std::string lacks = std::string("missing") == row.given ? "no such folder" : "no data/vantorra.version";
            EXPECT_EQ("Vantorra cannot find its content, the folder that holds its data/ folder. It looked in:\n  " +
                          Folder(row.given) + " (given by " + row.givenBy + "): " + lacks + "\n" + row.advice,
                      search.message);
        }
    }
}

// The option wins over the environment variable, an empty variable counts as unset, and a relative folder is
// taken from the working folder and made plain.
TEST_F(ContentFolderTest, TheOptionWinsOverTheVariableAndRelativeFoldersAreTakenFromTheWorkingFolder)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(mScratch.File("empty"));
    struct Case
    {
        bool optionGiven;
        const char* option;
        const char* variable;
        const char* givenBy;
        std::string given;
    };
    const Case cases[] = {
        {true, "../game", "/elsewhere", "--content", Folder("game")},
        {false, "", "../windows/./data/..", "VANTORRA_CONTENT", Folder("windows")},
        {false, "", "/opt/vantorra", "VANTORRA_CONTENT", "/opt/vantorra/"},
        {false, "", "", "", ""},
        {false, "", nullptr, "", ""},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.given);
        VantorraTest::EnvironmentVariableScope variable("VANTORRA_CONTENT", row.variable);
        const ContentPlaces places =
            Vantorra::GatherContentPlaces(row.optionGiven, row.option, "../share/vantorra", "/usr/share/games/vantorra");
        EXPECT_EQ(row.givenBy, places.givenBy);
        EXPECT_EQ(row.given, places.given);
        EXPECT_EQ(Folder("empty"), places.workingFolder);
        EXPECT_EQ("../share/vantorra", places.besideProgram);
        EXPECT_EQ("/usr/share/games/vantorra/", places.installFolder);
        EXPECT_FALSE(places.programFolder.empty());
    }
    std::filesystem::current_path(previous);
}

// Entering the content folder makes it the working folder; a folder that cannot be entered says why and
// leaves the working folder as it was.
TEST_F(ContentFolderTest, EnteringTheContentFolderMakesItTheWorkingFolder)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::string problem;
    EXPECT_FALSE(Vantorra::EnterContentFolder(Folder("missing"), problem));
    EXPECT_EQ("No such file or directory", problem);
    EXPECT_EQ(previous, std::filesystem::current_path());

    ASSERT_TRUE(Vantorra::EnterContentFolder(Folder("game"), problem));
    const std::filesystem::path entered = std::filesystem::current_path();
    const std::string content = Vantorra::GetContentFolder();
    std::filesystem::current_path(previous);
    EXPECT_EQ(std::filesystem::path(mScratch.File("game")), entered);
    EXPECT_EQ(Folder("game"), content);
}

} // namespace
