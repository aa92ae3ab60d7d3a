#pragma once

// The one bound on a test's waits for something that must happen: a server that listens, a child process that
// ends, a thread that finishes, a window that appears, a frame that is drawn. Each wait ends as soon as the
// thing happens (or its process has died), so the bound costs nothing when all is well and only tells a hang
// from slowness. It is generous on purpose: a correct build on a slow or busy machine is only slower, and
// must never fail for it. CTest's own time limit per entry (tests/CMakeLists.txt) is longer still, so a hang
// is reported by the test, with what it waited for, rather than by the runner.

#include <chrono>

namespace VantorraTest
{

constexpr std::chrono::seconds kHangLimit{1200};

} // namespace VantorraTest
