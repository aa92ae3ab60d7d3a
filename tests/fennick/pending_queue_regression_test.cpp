// Every committed pending leaderboard queue, the hostile inputs and whatever the fuzzer found included, keeps
// the properties the fuzz target checks.

#include "fennick/online_services.h"
#include "fennick/pending_posts.h"
#include "support/data_fixtures.h"
#include "support/log_capture.h"
#include "support/save_file_checks.h"

#include <gtest/gtest.h>

// Runs the shared reader check on the bytes of each queue fixture, then loads the pending posts
// and adds up how many there are. Boards and ghosts live in a scratch folder, set up before the
// first file is read.
TEST(PendingQueueRegression, EveryQueueFixtureKeepsTheReaderProperties)
{
    VantorraTest::ScratchFolder scratch;
    ASSERT_TRUE(Fennick::Leaderboards::SetLeaderboardFolder(scratch.File("leaderboards/")));
    Fennick::PendingPosts::SetGhostsFolder(scratch.File("ghosts/"));
    const std::vector<std::string> files = VantorraTest::FixtureFilesBelow("saves/queues");
    ASSERT_GE(files.size(), 6u);
    std::size_t posts = 0;
    for (const std::string& file : files)
    {
        const std::string bytes = VantorraTest::ReadTextFile(file);
        VantorraTest::StandardOutputCapture quiet;
        const std::string broken = VantorraTest::CheckPendingQueueReader(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        // Ends the capture before the check below, so that a failure message reaches the real
        // output.
        quiet.Finish();
        EXPECT_EQ("", broken) << file;
        Fennick::PendingPosts::Load();
        posts += Fennick::PendingPosts::GetPendingPosts().size();
        Fennick::PendingPosts::Reset();
    }
    // The floor is on the sum, since a single hostile queue may give no posts; without it, loads
    // that came back empty every time would pass.
    EXPECT_GE(posts, 2u) << "the well-formed queues hold posts";
    Fennick::PendingPosts::SetGhostsFolder("");
}
