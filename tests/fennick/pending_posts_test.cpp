#include "fennick/leaderboards.h"
#include "fennick/online_services.h"
#include "fennick/pending_posts.h"
#include "support/channel_level_scope.h"
#include "support/data_fixtures.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

namespace
{

using Fennick::PendingPost;
using VantorraTest::ReadTextFile;
namespace PendingPosts = Fennick::PendingPosts;

const std::string kBoardA = "0.4.8_demo_track_1";
const std::string kBoardB = "0.4.8_demo_track_1_perfect";
const std::string kBoardC = "0.4.8_demo_track_2";

using PostRow = std::tuple<std::string, int, std::string>;

std::vector<PostRow> QueuedPosts()
{
    std::vector<PostRow> rows;
    for (const PendingPost& post : PendingPosts::GetPendingPosts())
    {
        rows.emplace_back(post.leaderboardName, post.time, post.ghostFile);
    }
    return rows;
}

// The log the action wrote, without colours.
std::string LogOf(const std::function<void()>& action)
{
    VantorraTest::StandardOutputCapture output;
    action();
    return Moravel::Core::RemoveEscapeSequences(output.Finish());
}

// A queue folder and a ghosts folder below a folder whose name holds a space, as a user-data folder below a
// home folder like "/home/Ann Lee" would.
class PendingPostsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Fennick::Leaderboards::FindOrCreateLeaderboards({kBoardA, kBoardB, kBoardC});
        ASSERT_TRUE(Fennick::Leaderboards::SetLeaderboardFolder(mScratch.File("user data/leaderboards/")));
        mGhosts = mScratch.File("user data/ghosts/");
        std::filesystem::create_directories(mGhosts);
        PendingPosts::SetGhostsFolder(mGhosts);
        PendingPosts::Reset();
    }

    void TearDown() override
    {
        PendingPosts::Reset();
        PendingPosts::SetGhostsFolder("");
    }

    std::string QueueFile() const { return mScratch.File("user data/leaderboards/pending.zip"); }
    std::string Ghost(const std::string& name) const { return mGhosts + name; }
    void WriteQueueFile(const std::string& text) const
    {
        std::ofstream(QueueFile(), std::ios::binary) << text;
    }

    VantorraTest::ScratchFolder mScratch;
    std::string mGhosts;
    VantorraTest::ChannelLevelScope mFennickLog{"Fennick", 3};
};

TEST_F(PendingPostsTest, AnEmptyQueueIsSavedAsTheHeaderAlone)
{
    ASSERT_TRUE(PendingPosts::Save());
    EXPECT_EQ("1 0\n", ReadTextFile(QueueFile()));
    // Renamed into place: no temporary file is left beside it.
    EXPECT_EQ(std::vector<std::string>{"pending.zip"},
              VantorraTest::FolderEntries(mScratch.File("user data/leaderboards")));
}

TEST_F(PendingPostsTest, AddKeepsOnePostPerBoardAtItsFirstPlace)
{
    PendingPosts::Add(kBoardA, 9000, Ghost("a.rec"));
    PendingPosts::Add(kBoardB, 7000, Ghost("b.rec"));
    PendingPosts::Add(kBoardA, 8800, Ghost("a_second.rec"));
    EXPECT_EQ((std::vector<PostRow>{{kBoardA, 8800, Ghost("a_second.rec")}, {kBoardB, 7000, Ghost("b.rec")}}),
              QueuedPosts());

    // Lines hold the ghost's name only, so the space in the folder never reaches the file.
    ASSERT_TRUE(PendingPosts::Save());
    EXPECT_EQ("1 2\n" + kBoardA + " 8800 a_second.rec\n" + kBoardB + " 7000 b.rec\n",
              ReadTextFile(QueueFile()));
}

TEST_F(PendingPostsTest, TheQueueSurvivesShutdownAndStartup)
{
    PendingPosts::Add(kBoardC, 16250, Ghost("demo_conetastic.rec"));
    PendingPosts::Add(kBoardA, 15000, Ghost("demo_steady_state_driving_p.rec"));
    const std::vector<PostRow> before = QueuedPosts();
    Fennick::Shutdown();
    // Saving leaves the queue as it is.
    EXPECT_EQ(before, QueuedPosts());

    PendingPosts::Reset();
    Fennick::Startup();
    EXPECT_EQ(before, QueuedPosts());
}

TEST_F(PendingPostsTest, LoadAppendsEveryLineWithoutMerging)
{
    // Whole paths inside the ghosts folder, as files that kept whole paths hold them, are read too (a folder
    // without white space could be written so).
    mGhosts = mScratch.File("ghosts/");
    PendingPosts::SetGhostsFolder(mGhosts);
    PendingPosts::Add(kBoardC, 5, Ghost("c.rec"));
    WriteQueueFile("1 2\n" + kBoardA + " 9000 a.rec\n" + kBoardA + "\t8800   " + Ghost("a2.rec") + "\n");
    EXPECT_EQ("", LogOf(PendingPosts::Load));
    EXPECT_EQ((std::vector<PostRow>{{kBoardC, 5, Ghost("c.rec")},
                                    {kBoardA, 9000, Ghost("a.rec")},
                                    {kBoardA, 8800, Ghost("a2.rec")}}),
              QueuedPosts());
}

TEST_F(PendingPostsTest, GhostsOutsideTheGhostsFolderAreDroppedOnLoad)
{
    const std::string outside = mScratch.File("x.rec");
    WriteQueueFile("1 6\n" + kBoardA + " 1 ../leaderboards/pending.zip\n" + kBoardA + " 2 /etc/passwd\n" +
                   kBoardA + " 3 sub/a.rec\n" + kBoardA + " 4 ..\n" + kBoardA + " 5 " + outside + "\n" +
                   kBoardB + " 6 kept.rec\n");
    const std::string log = LogOf(PendingPosts::Load);
    EXPECT_EQ((std::vector<PostRow>{{kBoardB, 6, Ghost("kept.rec")}}), QueuedPosts());
    for (const std::string& word : {std::string("../leaderboards/pending.zip"), std::string("/etc/passwd"),
                                    std::string("sub/a.rec"), std::string("\"..\""), outside})
    {
        EXPECT_NE(std::string::npos, log.find(word)) << log;
    }
    EXPECT_EQ(6, std::count(log.begin(), log.end(), '\n')) << log;
    EXPECT_NE(std::string::npos, log.find("Fennick: The pending leaderboard queue as it was is kept as \"" +
                                          QueueFile() + ".damaged\"."))
        << log;
    EXPECT_NE(std::string::npos,
              log.find("Fennick: Dropped the queued post for \"" + kBoardA + "\": its ghost"));
}

// A board name the queue could not save again (a NUL byte reads as part of a word) is dropped on load, so
// what was loaded is what the next save keeps.
TEST_F(PendingPostsTest, BoardNamesThatCannotBeSavedAreDroppedOnLoad)
{
    WriteQueueFile("1 3\n" + kBoardA + " 1 a.rec\nbo" + std::string(1, '\0') + "ard 2 b.rec\n" + kBoardB +
                   " 3 c.rec\n");
    const std::string log = LogOf(PendingPosts::Load);
    const std::vector<PostRow> kept{{kBoardA, 1, Ghost("a.rec")}, {kBoardB, 3, Ghost("c.rec")}};
    EXPECT_EQ(kept, QueuedPosts());
    EXPECT_NE(std::string::npos,
              log.find("Fennick: Dropped the queued post for \"bo?ard\": its board name cannot be kept."))
        << log;

    ASSERT_TRUE(PendingPosts::Save());
    PendingPosts::Reset();
    PendingPosts::Load();
    EXPECT_EQ(kept, QueuedPosts());
}

// The posts before the damage are read; the file as it was is kept as "pending.zip.damaged" (the posts after
// the damage live on there) before the next save writes only what could be read.
TEST_F(PendingPostsTest, ADamagedFileGivesThePostsBeforeTheDamageAndIsKept)
{
    const struct
    {
        std::string text;
        size_t posts;
    } cases[] = {
        {"1 3\n" + kBoardA + " 1 a.rec\n" + kBoardB + " 2 b.rec\n", 2},
        {"1 2\n" + kBoardA + " 1 a.rec\n" + kBoardB + " -2 b.rec\n", 1},
        {"1 2\n" + kBoardA + " 1 a.rec\n" + kBoardB + " 99999999999 b.rec\n", 1},
        {"1 2\n" + kBoardA + " 1x a.rec\n", 0},
        {"1 2\n" + kBoardA + " 1\n", 0},
        {"one 2\n", 0},
        {"1\n", 0},
        {"", 0},
    };
    for (const auto& damaged : cases)
    {
        PendingPosts::Reset();
        WriteQueueFile(damaged.text);
        std::filesystem::remove(QueueFile() + ".damaged");
        const std::string log = LogOf(PendingPosts::Load);
        EXPECT_EQ(damaged.posts, PendingPosts::GetPendingPosts().size()) << damaged.text;
        EXPECT_NE(std::string::npos, log.find("is damaged")) << damaged.text;
        EXPECT_NE(std::string::npos,
                  log.find("Fennick: The pending leaderboard queue as it was is kept as \"" + QueueFile() +
                           ".damaged\".\n"))
            << log;
        EXPECT_EQ(damaged.text, ReadTextFile(QueueFile() + ".damaged"));
        ASSERT_TRUE(PendingPosts::Save());
        EXPECT_NE(damaged.text, ReadTextFile(QueueFile()));
        EXPECT_EQ(damaged.text, ReadTextFile(QueueFile() + ".damaged")) << "the save leaves the copy alone";
    }

    // A missing file is no damage, and a whole one keeps no copy: nothing is logged.
    std::filesystem::remove(QueueFile());
    std::filesystem::remove(QueueFile() + ".damaged");
    PendingPosts::Reset();
    EXPECT_EQ("", LogOf(PendingPosts::Load));
    EXPECT_TRUE(PendingPosts::GetPendingPosts().empty());
    WriteQueueFile("1 1\n" + kBoardA + " 1 a.rec\n");
    EXPECT_EQ("", LogOf(PendingPosts::Load));
    EXPECT_FALSE(VantorraTest::FileExists(QueueFile() + ".damaged"));
}

// A best whose ghost was never written takes every post naming that file off the queue, and only those.
TEST_F(PendingPostsTest, WithdrawingAGhostTakesOffThePostsThatNameIt)
{
    PendingPosts::Add(kBoardA, 9000, Ghost("a.rec"));
    PendingPosts::Add(kBoardB, 8000, Ghost("b.rec"));
    PendingPosts::Add(kBoardC, 7000, Ghost("a.rec"));
    EXPECT_EQ(0u, PendingPosts::WithdrawPostsOfGhost(Ghost("c.rec")));
    EXPECT_EQ(2u, PendingPosts::WithdrawPostsOfGhost(Ghost("a.rec")));
    EXPECT_EQ((std::vector<PostRow>{{kBoardB, 8000, Ghost("b.rec")}}), QueuedPosts());
}

TEST_F(PendingPostsTest, PostsThatCannotBeWrittenAsWordsAreLeftOutOfTheFile)
{
    PendingPosts::Add("board with spaces", 1, Ghost("a.rec"));
    PendingPosts::Add(kBoardA, 2, mScratch.File("user data/other/a.rec"));
    PendingPosts::Add(kBoardB, 3, "");
    PendingPosts::Add(kBoardC, 4, Ghost("c.rec"));
    const std::string log = LogOf([] { EXPECT_TRUE(PendingPosts::Save()); });
    EXPECT_EQ("1 1\n" + kBoardC + " 4 c.rec\n", ReadTextFile(QueueFile()));
    EXPECT_EQ(3, std::count(log.begin(), log.end(), '\n')) << log;
    EXPECT_NE(std::string::npos, log.find("Fennick: The queued post for \"board with spaces\"")) << log;
    EXPECT_EQ(4u, PendingPosts::GetPendingPosts().size());
}

TEST_F(PendingPostsTest, AFailedSaveKeepsTheOldFile)
{
    PendingPosts::Add(kBoardA, 1, Ghost("a.rec"));
    ASSERT_TRUE(PendingPosts::Save());
    const std::string old = ReadTextFile(QueueFile());

    // Enough posts that the new file cannot fit below the limit, which the captured log stays under.
    for (int board = 0; board < 40; ++board)
    {
        PendingPosts::Add("0.4.8_demo_track_" + std::to_string(board), 2, Ghost("ghost.rec"));
    }
    std::string log;
    {
        VantorraTest::FileSizeLimitScope fullDisk(1024);
        ASSERT_TRUE(fullDisk.IsActive());
        log = LogOf([] { EXPECT_FALSE(PendingPosts::Save()); });
    }
    EXPECT_EQ(old, ReadTextFile(QueueFile()));
    EXPECT_NE(std::string::npos, log.find("Fennick: Failed to save the pending leaderboard queue")) << log;
    EXPECT_EQ(std::vector<std::string>{"pending.zip"},
              VantorraTest::FolderEntries(mScratch.File("user data/leaderboards")));
}

TEST_F(PendingPostsTest, PostsAreHandedOverAtOnceThenEvery61Seconds)
{
    WriteQueueFile("1 3\n" + kBoardA + " 1 a.rec\n" + kBoardB + " 2 b.rec\n" + kBoardC + " 3 c.rec\n");
    Fennick::Startup();
    ASSERT_EQ(3u, PendingPosts::GetPendingPosts().size());

    // The store is not connected: a post whose turn has come is discarded.
    Fennick::Update(0.016f);
    ASSERT_EQ(2u, PendingPosts::GetPendingPosts().size());
    EXPECT_EQ(kBoardB, PendingPosts::GetPendingPosts().front().leaderboardName);

    for (int second = 0; second < 61; ++second)
    {
        Fennick::Update(1.0f);
    }
    EXPECT_EQ(2u, PendingPosts::GetPendingPosts().size());
    Fennick::Update(0.016f);
    ASSERT_EQ(1u, PendingPosts::GetPendingPosts().size());

    Fennick::Shutdown();
    EXPECT_EQ("1 1\n" + kBoardC + " 3 c.rec\n", ReadTextFile(QueueFile()));

    Fennick::Update(60.9f);
    EXPECT_EQ(1u, PendingPosts::GetPendingPosts().size());
    Fennick::Update(0.2f);
    EXPECT_TRUE(PendingPosts::GetPendingPosts().empty());
}

// The store never connects in the demo: each post whose turn comes is discarded, and the log says which time
// of which board went and why, one line per post.
TEST_F(PendingPostsTest, EachPostDiscardedWhileTheStoreIsNotConnectedIsLogged)
{
    PendingPosts::Add(kBoardA, 31250, Ghost("a.rec"));
    PendingPosts::Add(kBoardB, 62005, Ghost("b.rec"));
    EXPECT_EQ("Fennick: Discarded the queued post of 0:31.250 for the leaderboard \"" + kBoardA +
                  "\": the store service is not connected, so it was not posted.\n",
              LogOf([] { Fennick::Update(0.016f); }));
    EXPECT_EQ("", LogOf([] { Fennick::Update(60.0f); }));
    EXPECT_EQ("Fennick: Discarded the queued post of 01:02.005 for the leaderboard \"" + kBoardB +
                  "\": the store service is not connected, so it was not posted.\n",
              LogOf([] { Fennick::Update(1.5f); }));
    EXPECT_TRUE(PendingPosts::GetPendingPosts().empty());
}

TEST_F(PendingPostsTest, AfterIdleTimeANewPostIsHandedOverAtTheNextUpdate)
{
    Fennick::Update(0.016f);
    Fennick::Update(500.0f);
    PendingPosts::Add(kBoardA, 1, Ghost("a.rec"));
    PendingPosts::Add(kBoardB, 2, Ghost("b.rec"));
    Fennick::Update(0.0f);
    EXPECT_EQ((std::vector<PostRow>{{kBoardB, 2, Ghost("b.rec")}}), QueuedPosts());
    Fennick::Update(60.0f);
    EXPECT_EQ(1u, PendingPosts::GetPendingPosts().size());
}

TEST_F(PendingPostsTest, APostForAnUnregisteredBoardIsDroppedWithALogLine)
{
    PendingPosts::Add("0.4.8_demo_track_99", 1, Ghost("a.rec"));
    const std::string log = LogOf([] { Fennick::Update(0.016f); });
    EXPECT_TRUE(PendingPosts::GetPendingPosts().empty());
    EXPECT_EQ("Fennick: Dropped the queued post for \"0.4.8_demo_track_99\": no such leaderboard.\n", log);
}

TEST_F(PendingPostsTest, TheLeaderboardFolderIsNormalisedAndCreated)
{
    const std::string folder = mScratch.File("board\\folder/");
    ASSERT_TRUE(Fennick::Leaderboards::SetLeaderboardFolder(folder));
    EXPECT_EQ(mScratch.File("board/folder/"), Fennick::Leaderboards::GetLeaderboardFolder());
    EXPECT_TRUE(std::filesystem::is_directory(mScratch.File("board/folder")));
    EXPECT_EQ(mScratch.File("board/folder/ghosts/"), Fennick::Leaderboards::GetLeaderboardGhostsFolder());
    EXPECT_TRUE(std::filesystem::is_directory(mScratch.File("board/folder/ghosts")));
}

} // namespace
