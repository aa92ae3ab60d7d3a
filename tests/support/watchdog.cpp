#include "support/watchdog.h"

#include <csignal>
#include <unistd.h>
#include <utility>

namespace VantorraTest
{

Watchdog::Watchdog(std::string what, std::chrono::seconds limit)
    : mMessage("watchdog: " + what + " did not happen within " + std::to_string(static_cast<long long>(limit.count())) +
               " s\n"),
      mLimit(limit)
{
    // Returns only once the thread waits. A thread still starting up allocates (the sanitizers' runtime
    // does); a process forked in that moment would inherit the allocator's lock held and hang in its first
    // allocation.
    std::unique_lock<std::mutex> guard(mLock);
    mThread = std::thread(&Watchdog::Watch, this);
    mStart.wait(guard, [this] { return mWaiting; });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        mDismissed = true;
    }
    mDismissal.notify_all();
    mThread.join();
}

void Watchdog::AlsoEnd(pid_t process)
{
    std::lock_guard<std::mutex> guard(mLock);
    mProcesses.push_back(process);
}

void Watchdog::Watch()
{
    std::unique_lock<std::mutex> guard(mLock);
    mWaiting = true;
    mStart.notify_all();
    if (mDismissal.wait_for(guard, mLimit, [this] { return mDismissed; }))
    {
        return;
    }
    // The process hangs, perhaps with the standard streams' or the allocator's locks held: only plain
    // writes and no allocation from here.
    const ssize_t written = write(STDERR_FILENO, mMessage.data(), mMessage.size());
    static_cast<void>(written);
    for (const pid_t process : mProcesses)
    {
        kill(process, SIGKILL);
    }
    _exit(3);
}

} // namespace VantorraTest
