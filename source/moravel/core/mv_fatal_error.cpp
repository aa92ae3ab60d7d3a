#include "moravel/core/mv_fatal_error.h"

#include "moravel/core/mv_debug_log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace Moravel
{
namespace Core
{
namespace Error
{

namespace
{

enum FatalState : int
{
    kRunning = 0,
    kSavingStopped = 1,
    // Saving is stopped too: one store does both, so whoever sees saving stopped by a hand-over also finds
    // the error waiting.
    kErrorHandedOver = 2,
};

struct HandedOverError
{
    std::atomic<int> state{kRunning};
    std::mutex lock;
    FatalErrorEnding ending = nullptr;
    std::string text;
};

HandedOverError& TheHandedOverError()
{
    static HandedOverError handedOver;
    return handedOver;
}

} // namespace

bool IsMainThread()
{
    return gettid() == getpid();
}

void StopSaving()
{
    int running = kRunning;
    TheHandedOverError().state.compare_exchange_strong(running, kSavingStopped);
}

bool IsSavingStopped()
{
    return TheHandedOverError().state.load() != kRunning;
}

void HandOverToMainThread(FatalErrorEnding ending, const std::string& text)
{
    // The main thread has no one to hand over to, and must not wait for itself.
    if (IsMainThread())
    {
        StopSaving();
        ending(text);
        std::fflush(nullptr);
        std::_Exit(1);
    }
    HandedOverError& handedOver = TheHandedOverError();
    {
        std::lock_guard<std::mutex> guard(handedOver.lock);
        if (handedOver.state.load() != kErrorHandedOver)
        {
            handedOver.ending = ending;
            handedOver.text = text;
            handedOver.state.store(kErrorHandedOver);
        }
    }
    // The main thread's own log entries must not wait for an entry this thread will never end.
    DebugLogger& log = DebugLogger::Get();
    while (log.GetOpenEntryCount() > 0)
    {
        log.AbandonEntry();
    }
    for (;;)
    {
        pause();
    }
}

void EndIfErrorHandedOver()
{
    HandedOverError& handedOver = TheHandedOverError();
    if (handedOver.state.load() != kErrorHandedOver || !IsMainThread())
    {
        return;
    }
    FatalErrorEnding ending = nullptr;
    std::string text;
    {
        std::lock_guard<std::mutex> guard(handedOver.lock);
        ending = handedOver.ending;
        text = handedOver.text;
    }
    if (ending != nullptr)
    {
        ending(text);
    }
    // An ending that came back still must not let the program go on.
    std::fflush(nullptr);
    std::_Exit(1);
}

std::string GetHandedOverError()
{
    HandedOverError& handedOver = TheHandedOverError();
    if (handedOver.state.load() != kErrorHandedOver)
    {
        return std::string();
    }
    std::lock_guard<std::mutex> guard(handedOver.lock);
    return handedOver.text;
}

} // namespace Error
} // namespace Core
} // namespace Moravel
