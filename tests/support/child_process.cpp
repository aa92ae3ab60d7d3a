#include "support/child_process.h"

#include <cstdio>
#include <gtest/gtest.h>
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

} // namespace

void RunInChildProcess(const std::function<void()>& body)
{
    EXPECT_EXIT(
        {
            alarm(60);
            body();
            ExitWithResult();
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace VantorraTest
