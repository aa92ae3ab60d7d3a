// The tests' watchdog (support/watchdog.h) starts a thread, and the tests that use it fork right after: the
// game under test, a player for its message window. A process forked while that thread was still starting
// up could inherit the allocator's lock held (the sanitizers' allocator is not fork-safe) and hang in its
// first allocations, which the watchdog then reported as the game hanging.

#include "support/watchdog.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// Allocates and frees enough of several sizes that every size class's cache is refilled from the shared
// allocator, then ends with status 0.
[[noreturn]] void AllocateAndEnd()
{
    std::vector<void*> blocks;
    for (int round = 0; round < 64; ++round)
    {
        for (std::size_t size = 16; size <= 65536; size *= 2)
        {
            blocks.push_back(std::malloc(size));
        }
    }
    for (void* block : blocks)
    {
        std::free(block);
    }
    std::_Exit(0);
}

// Whether the process ended with status 0 within the limit; kills it otherwise.
bool EndsWithin(pid_t process, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (waitpid(process, &status, WNOHANG) == process)
        {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(process, SIGKILL);
    waitpid(process, &status, 0);
    return false;
}

TEST(WatchdogTest, AProcessForkedRightAfterItStartsCanAllocate)
{
    for (int attempt = 0; attempt < 60; ++attempt)
    {
        VantorraTest::Watchdog watchdog("the forked processes' allocations");
        const pid_t child = fork();
        ASSERT_LE(0, child);
        if (child == 0)
        {
            AllocateAndEnd();
        }
        ASSERT_TRUE(EndsWithin(child, std::chrono::seconds(10)))
            << "a process forked right after a watchdog started hung in its allocations (attempt " << attempt << ")";
    }
}

// The child has a limit of its own besides the watchdog under test: a watchdog that never fires would leave
// it waiting for good, and the test with it. SIGALRM ends it after 20 s, which fails the expected status.
TEST(WatchdogTest, EndsAHangingProcessWithItsMessageAndStatusThree)
{
    EXPECT_EXIT(
        {
            alarm(20);
            VantorraTest::Watchdog watchdog("the answer", std::chrono::seconds(1));
            for (;;)
            {
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        },
        testing::ExitedWithCode(3), "watchdog: the answer did not happen within 1 s\n");
}

} // namespace
