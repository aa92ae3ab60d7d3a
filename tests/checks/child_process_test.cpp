// What a test's child process starts from (support/child_process.h): a forked child holds the test process's
// memory as it is, with whatever earlier tests loaded into it; a fresh one is the test program started again,
// with nothing but what the program makes at its own start.

#include "support/child_process.h"

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{

// Set as the program starts, before any test: the process that made this memory.
const pid_t kProgramStartedAs = getpid();

TEST(ChildProcessTest, AForkedChildHoldsTheTestProcessMemoryAndAFreshOneItsOwn)
{
    VantorraTest::RunInChildProcess([] { EXPECT_NE(getpid(), kProgramStartedAs) << "forked from the test"; });
    VantorraTest::RunInFreshChildProcess([] { EXPECT_EQ(getpid(), kProgramStartedAs) << "started afresh"; });
    EXPECT_EQ(getpid(), kProgramStartedAs);
}

} // namespace
