#pragma once

// A bound of its own for a test whose good path takes seconds. The hang limit (support/hang_limit.h) is
// generous because it also serves waits that may take long on a busy machine; a fault that makes such a
// quick test hang would then be reported only after twenty minutes. The watchdog ends the process after
// about a minute instead, with a message naming what the test waited for. Until then its thread only sleeps,
// so the good path pays nothing for it.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace VantorraTest
{

// Many times what the tests that use it take on a busy machine with the sanitizers on.
constexpr std::chrono::seconds kWatchdogLimit{60};

class Watchdog
{
public:
    // Unless dismissed within the limit, writes "watchdog: <what> did not happen within N s" on standard
    // error and ends the process with status 3 (a test that ends its process before then needs no dismissal).
    explicit Watchdog(std::string what, std::chrono::seconds limit = kWatchdogLimit);
    // Dismisses it.
    ~Watchdog();

    // A process the test waits on, killed before this process ends, so that it does not live on unwatched.
    void AlsoEnd(pid_t process);

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void Watch();

    std::string mMessage;
    std::chrono::seconds mLimit;
    std::mutex mLock;
    std::condition_variable mStart;
    std::condition_variable mDismissal;
    bool mWaiting = false;
    bool mDismissed = false;
    std::vector<pid_t> mProcesses;
    std::thread mThread;
};

} // namespace VantorraTest
