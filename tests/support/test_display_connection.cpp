/*
 * Opens the X display that DISPLAY names, trying again after each refusal until a deadline on the
 * steady clock. The caller receives either an open connection, which it must close, or nullptr
 * with error filled in; on success error is left untouched.
 */
#include "support/test_display_connection.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace VantorraTest
{

namespace
{

// Long enough to ride out a server's start or reset; a display that stays closed this long is not there.
constexpr std::chrono::seconds kRetryTime{10};
constexpr std::chrono::milliseconds kRetryPause{100};

} // namespace

Display* OpenTestDisplay(std::string& error)
{
    const char* name = std::getenv("DISPLAY");
    if (nullptr == name || '\0' == *name)
    {
        error = "No X display: DISPLAY is not set (run the tests under scripts/lib/with-x-server.sh).";
        return nullptr;
    }
    const auto giveUp = std::chrono::steady_clock::now() + kRetryTime;
    int attempts = 0;
    for (;;)
    {
        ++attempts;
        if (Display* display = XOpenDisplay(nullptr))
        {
            return display;
        }
        // Tested only after a failed attempt, so at least one is always made. With refusals that
        // return at once, the 100 ms pause gives about 100 attempts in 10 s.
        if (std::chrono::steady_clock::now() > giveUp)
        {
            break;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
    error = std::string("No X display: ") + name + " refused " + std::to_string(attempts) +
            " connections over " + std::to_string(kRetryTime.count()) +
            " s (is its X server running, and does it accept this user?).";
    return nullptr;
}

} // namespace VantorraTest
