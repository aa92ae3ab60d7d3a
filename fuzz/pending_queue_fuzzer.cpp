// Feeds arbitrary text to the pending leaderboard queue reader as "pending.zip" and checks the posts it
// makes of it, and that saving and loading the queue again changes nothing.

#include "fuzz_scratch_folder.h"
#include "support/save_file_checks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string folder = VantorraFuzz::MakeScratchFolder("vantorra_queue_fuzz");
    if (!Fennick::Leaderboards::SetLeaderboardFolder(folder + "/leaderboards/"))
    {
        std::abort();
    }
    Fennick::PendingPosts::SetGhostsFolder(folder + "/ghosts/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VantorraFuzz::StopIfBroken(VantorraTest::CheckPendingQueueReader(data, size));
    return 0;
}
