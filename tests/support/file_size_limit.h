#pragma once

// Makes writes beyond a small size fail for this process while it lives (as on a full disk),
// which works for every user, root included, unlike a read-only folder.

#include <csignal>
#include <sys/resource.h>

namespace VantorraTest
{

class FileSizeLimitScope
{
public:
    explicit FileSizeLimitScope(rlim_t bytes)
    {
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &mOldLimit);
        rlimit limit = mOldLimit;
        limit.rlim_cur = bytes;
        mActive = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimitScope()
    {
        setrlimit(RLIMIT_FSIZE, &mOldLimit);
        std::signal(SIGXFSZ, mOldHandler);
    }
    FileSizeLimitScope(const FileSizeLimitScope&) = delete;
    FileSizeLimitScope& operator=(const FileSizeLimitScope&) = delete;

    bool IsActive() const { return mActive; }

private:
    rlimit mOldLimit{};
    void (*mOldHandler)(int) = SIG_DFL;
    bool mActive = false;
};

} // namespace VantorraTest
