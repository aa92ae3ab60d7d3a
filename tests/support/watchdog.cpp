#include "support/watchdog.h"

#include <csignal>
#include <unistd.h>
#include <utility>

namespace VantorraTest
{

Watchdog::Watchdog(std::string what, std::chrono::seconds limit) : mWhat(std::move(what)), mLimit(limit)
{
    mThread = std::thread(&Watchdog::Watch, this);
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
    if (mDismissal.wait_for(guard, mLimit, [this] { return mDismissed; }))
    {
        return;
    }
    // The process hangs, perhaps with the standard streams' locks held: only plain writes from here.
    const std::string message = "watchdog: " + mWhat + " did not happen within " +
                                std::to_string(static_cast<long long>(mLimit.count())) + " s\n";
    const ssize_t written = write(STDERR_FILENO, message.data(), message.size());
    static_cast<void>(written);
    for (const pid_t process : mProcesses)
    {
        kill(process, SIGKILL);
    }
    _exit(3);
}

} // namespace VantorraTest
