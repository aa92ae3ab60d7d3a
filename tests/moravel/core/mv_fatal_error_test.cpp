#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_fatal_error.h"
#include "support/hang_limit.h"
#include "support/log_capture.h"
#include "support/watchdog.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using Moravel::Core::Error::EndIfErrorHandedOver;
using Moravel::Core::Error::GetHandedOverError;
using Moravel::Core::Error::HandOverToMainThread;
using Moravel::Core::Error::IsMainThread;
using Moravel::Core::Error::IsSavingStopped;
using Moravel::Core::Error::StopSaving;

namespace
{

// The child of a threadsafe death test runs the test again from its start: it takes the parent's path from
// the environment, so the parent looks at the files the child touched.
std::string PathSharedWithChild(const char* variable, const std::string& parentPath)
{
    if (nullptr == std::getenv(variable))
    {
        setenv(variable, parentPath.c_str(), 1);
    }
    return std::getenv(variable);
}

// Where the ending of the tests below writes what it found.
std::string sFatalTestFile;

// Each test that hands an error over does it in a child process of its own: saving stops there for good, and
// the thread that handed over never ends. The progress file holds what was saved before the error.
class FatalErrorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        sFatalTestFile = PathSharedWithChild("VANTORRA_FATAL_ERROR_FILE", mFolder.File("progress.txt"));
        VantorraTest::WriteTextFile(sFatalTestFile, "saved before the error");
    }
    void TearDown() override
    {
        EXPECT_EQ("saved before the error", VantorraTest::ReadTextFile(sFatalTestFile));
        unsetenv("VANTORRA_FATAL_ERROR_FILE");
    }

    VantorraTest::ScratchFolder mFolder;
};

// Polls until another thread has handed an error over; false after the hang limit.
bool WaitForHandedOverError()
{
    const auto end = std::chrono::steady_clock::now() + VantorraTest::kHangLimit;
    while (GetHandedOverError().empty())
    {
        if (std::chrono::steady_clock::now() > end)
        {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// Says on standard error where it ran and what it could still do, then ends as the program would.
[[noreturn]] void NoteAndEnd(const std::string& text)
{
    const std::string before = VantorraTest::ReadTextFile(sFatalTestFile);
    const bool written = Moravel::Core::WriteFileContents(sFatalTestFile, "written after the error");
    const int error = errno;
    const bool kept = VantorraTest::ReadTextFile(sFatalTestFile) == before;
    std::fprintf(stderr, "ending: main=%d saving stopped=%d written=%d ECANCELED=%d kept=%d text=%s\n",
                 IsMainThread() ? 1 : 0, IsSavingStopped() ? 1 : 0, written ? 1 : 0, error == ECANCELED ? 1 : 0,
                 kept ? 1 : 0, text.c_str());
    std::fflush(nullptr);
    std::_Exit(7);
}

TEST_F(FatalErrorTest, OnlyTheThreadWhoseIdIsTheProcessIdIsTheMainThread)
{
    EXPECT_TRUE(IsMainThread());
    EXPECT_FALSE(std::async(std::launch::async, [] { return IsMainThread(); }).get());
    EXPECT_FALSE(IsSavingStopped());
    EXPECT_EQ("", GetHandedOverError());
}

// An error met on another thread that has a log entry open (it holds the log lock): the main thread still
// logs, sees saving stopped at once, and ends the program with the first error handed over, on the main
// thread. A second error handed over meanwhile changes nothing.
TEST_F(FatalErrorTest, AnErrorHandedOverEndsTheProgramOnTheMainThreadWithSavingStopped)
{
    EXPECT_EXIT(
        {
            VantorraTest::Watchdog watchdog("the main thread ending the program with the error handed over");
            // Nothing handed over: the main thread goes on.
            EndIfErrorHandedOver();
            std::thread first(
                []
                {
                    Moravel::Core::DebugLogger& log = Moravel::Core::DebugLogger::Get();
                    log.BeginEntry();
                    log << "an entry the error interrupts";
                    HandOverToMainThread(&NoteAndEnd, "the first error");
                });
            first.detach();
            if (!WaitForHandedOverError())
            {
                std::_Exit(8);
            }
            std::thread second([] { HandOverToMainThread(&NoteAndEnd, "a later error"); });
            second.detach();
            // Another thread never ends the program.
            std::async(std::launch::async, EndIfErrorHandedOver).get();
            {
                Moravel::Core::ScopedLogEntry entry;
                entry << "the main thread still logs";
            }
            EndIfErrorHandedOver();
            std::_Exit(9);
        },
        testing::ExitedWithCode(7),
        "ending: main=1 saving stopped=1 written=0 ECANCELED=1 kept=1 text=the first error\n");
}

// The main thread has no one to hand its error to: it ends at once, with saving stopped.
TEST_F(FatalErrorTest, HandingOverOnTheMainThreadEndsAtOnce)
{
    EXPECT_EXIT(
        {
            VantorraTest::Watchdog watchdog("the main thread ending the program with its own error");
            HandOverToMainThread(&NoteAndEnd, "the main thread's own error");
        },
        testing::ExitedWithCode(7),
        "ending: main=1 saving stopped=1 written=0 ECANCELED=1 kept=1 text=the main thread's own error\n");
}

// The main thread's own fatal error stops saving without anything handed over.
TEST_F(FatalErrorTest, StoppingSavingLeavesEveryFileAsItWas)
{
    const std::string& file = sFatalTestFile;
    EXPECT_EXIT(
        {
            StopSaving();
            const bool replaced = Moravel::Core::WriteFileContents(file, "{\"changed\": true}\n");
            const bool copied = Moravel::Core::KeepFileCopy(file, file + ".copy");
            const bool created = Moravel::Core::WriteFileContents(file + ".new", "new");
            std::fprintf(stderr, "replaced=%d copied=%d created=%d handed over=%d\n", replaced ? 1 : 0,
                         copied ? 1 : 0, created ? 1 : 0, GetHandedOverError().empty() ? 0 : 1);
            EndIfErrorHandedOver();
            std::fflush(nullptr);
            std::_Exit(IsSavingStopped() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "replaced=0 copied=0 created=0 handed over=0\n");
    EXPECT_FALSE(VantorraTest::FileExists(file + ".copy"));
    EXPECT_FALSE(VantorraTest::FileExists(file + ".new"));
}

} // namespace
