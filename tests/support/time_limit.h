#pragma once

// Bounds a blocking call of a test: the work runs on a thread of its own, and when it has not
// finished within the hang limit the test fails and the process ends at once, so a hang (a thread
// that never wakes, a lock never released) is reported by name instead of by the test runner's
// time-out.

#include "support/hang_limit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>

namespace VantorraTest
{

template <typename Work> void FinishInTime(const char* what, Work work)
{
    std::future<void> done = std::async(std::launch::async, work);
    if (done.wait_for(kHangLimit) != std::future_status::ready)
    {
        ADD_FAILURE() << what << " did not finish within " << kHangLimit.count() << " s";
        // Standard output may be captured by the test; the reason must show.
        std::fprintf(stderr, "%s did not finish within %lld s\n", what,
                     static_cast<long long>(kHangLimit.count()));
        std::fflush(nullptr);
        std::_Exit(1);
    }
    done.get();
}

} // namespace VantorraTest
