#include "support/child_process.h"

#include "support/hang_limit.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace VantorraTest
{

namespace
{

// The parent does not see the child's failed checks: they go to standard error, and the exit status says
// whether there were any.
[[noreturn]] void ExitWithResult()
{
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i)
    {
        const ::testing::TestPartResult& part = result->GetTestPartResult(i);
        if (part.failed())
        {
            std::fprintf(stderr, "%s:%d: %s\n", part.file_name() != nullptr ? part.file_name() : "?",
                         part.line_number(), part.message());
        }
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
}

// Only async-signal-safe calls: the message is made before the alarm is set.
char sHangMessage[128];

void OnHangLimit(int)
{
    const ssize_t written = write(STDERR_FILENO, sHangMessage, std::strlen(sHangMessage));
    static_cast<void>(written);
    _exit(3);
}

} // namespace

void EndChildAfterHangLimit()
{
    std::snprintf(sHangMessage, sizeof(sHangMessage),
                  "the child process was still running after %lld s: taken for a hang and ended\n",
                  static_cast<long long>(kHangLimit.count()));
    std::signal(SIGALRM, OnHangLimit);
    alarm(static_cast<unsigned>(kHangLimit.count()));
}

void RunInChildProcess(const std::function<void()>& body)
{
    EXPECT_EXIT(
        {
            EndChildAfterHangLimit();
            body();
            ExitWithResult();
        },
        ::testing::ExitedWithCode(0), "");
}

void RunInFreshChildProcess(const std::function<void()>& body)
{
    // Google Test's own way: the child executes the test program again with this test alone.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RunInChildProcess(body);
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace VantorraTest
