#pragma once

// Bounds a blocking call of a test: the work runs on a thread of its own, and when it has not
// finished within the limit the test fails and the process ends at once, so a hang (a thread
// that never wakes, a lock never released) fails fast instead of running into the test
// runner's time-out.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>

namespace VantorraTest
{

template <typename Work> void FinishWithin(std::chrono::milliseconds limit, const char* what, Work work)
{
    std::future<void> done = std::async(std::launch::async, work);
    if (done.wait_for(limit) != std::future_status::ready)
    {
        ADD_FAILURE() << what << " did not finish within " << limit.count() << " ms";
        // Standard output may be captured by the test; the reason must show.
        std::fprintf(stderr, "%s did not finish within %lld ms\n", what,
                     static_cast<long long>(limit.count()));
        std::fflush(nullptr);
        std::_Exit(1);
    }
    done.get();
}

} // namespace VantorraTest
