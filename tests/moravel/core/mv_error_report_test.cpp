/*
 * Checks what an error report writes, whom it calls and what it leaves behind. Normally a report
 * formats its message, writes a block to the log file and to standard error, calls the handlers in
 * the order they were added, and returns. In throw-on-error mode it throws the message instead and
 * neither logs nor calls a handler, but the last file and line are still recorded. Mode, handler
 * list, log and last error outlive a single test, so the fixture resets mode and log, while tests
 * that add handlers take them out again before those local objects are destroyed.
 */
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_json_file.h"
#include "support/log_capture.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Moravel::Core::DebugLogger;
using Moravel::Core::Error::AddErrorHandler;
using Moravel::Core::Error::DisableThrowOnError;
using Moravel::Core::Error::EnableThrowOnError;
using Moravel::Core::Error::ErrnoToString;
using Moravel::Core::Error::ErrorHandlerInterface;
using Moravel::Core::Error::GetLastErrorFile;
using Moravel::Core::Error::GetLastErrorLine;
using Moravel::Core::Error::IsThrowOnErrorEnabled;
using Moravel::Core::Error::RemoveErrorHandler;
using Moravel::Core::Error::ReportError;
using Moravel::Core::Error::ReportErrorIf;
using Moravel::Core::Error::ReportErrorIfAt;
using Moravel::Core::Error::ReportErrorNoLocation;
using mvImplementation::ExceptionalErrorHandler;
using VantorraTest::ReadTextFile;
using VantorraTest::ScratchFolder;
using VantorraTest::StandardOutputCapture;

namespace
{

const std::string kRule = "----- Error Condition Triggered -----\n";

// Builds the block as the log file holds it, without colour codes. It adds its own newline after
// the message.
std::string ErrorBlock(const std::string& file, int line, const std::string& message)
{
    return "ERROR: \n\n" + kRule + "FILE: " + file + "[" + std::to_string(line) + "]\n" +
           "MESSAGE: " + message + "\n" + kRule;
}

// Records the messages it receives, with its name, into a shared journal.
class RecordingHandler : public ErrorHandlerInterface
{
public:
    RecordingHandler(std::string name, std::vector<std::string>& journal)
        : mName(std::move(name)), mJournal(journal)
    {
    }
    void OnErrorFired(const std::string& message) override { mJournal.push_back(mName + ":" + message); }

private:
    std::string mName;
    // A reference, so the journal must be declared before the handler and outlive it. Several
    // handlers share one journal, which makes their calling order visible.
    std::vector<std::string>& mJournal;
};

// Each test reports into its own log file, with no handler and throw-on-error
// mode off.
class ErrorReportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DisableThrowOnError();
        // Closes a log that may still be open before this test's own file is opened.
        DebugLogger::CloseLogFile();
        mLogPath = mFolder.File("debug_log.txt");
        DebugLogger::OpenLogFile(mLogPath);
        // Standard error is captured in these tests and so is no terminal; forcing colour makes
        // the codes appear in the captured text.
        DebugLogger::SetColorOutput(DebugLogger::ColorOutput::Forced);
    }
    void TearDown() override
    {
        DisableThrowOnError();
        // The log file lies in mFolder, which is destroyed with the fixture after TearDown, so it
        // is closed first.
        DebugLogger::CloseLogFile();
        DebugLogger::SetColorOutput(DebugLogger::ColorOutput::OnTerminal);
    }

    // Reads the file from disk while the logger still has it open, so it shows only what has
    // really been written out.
    std::string LogText() const { return ReadTextFile(mLogPath); }

    ScratchFolder mFolder;
    std::string mLogPath;
};

} // namespace

TEST_F(ErrorReportTest, WritesErrorBlockToLogFileAndStandardErrorAndReturns)
{
    StandardOutputCapture capture;
    testing::internal::CaptureStderr();
    ReportError("track.cpp", 42, "mvDataError: Bad tile %d in \"%s\".", 7, "alpha.trk");
    const std::string output = testing::internal::GetCapturedStderr();
    // The block goes to standard error alone; nothing may reach standard output.
    EXPECT_EQ("", capture.Finish());
    bool continued = true;

    const std::string message = "mvDataError: Bad tile 7 in \"alpha.trk\".";
    // The block is saved to disk before the report returns.
    EXPECT_EQ(ErrorBlock("track.cpp", 42, message), LogText());
    // The colour codes enclose everything after "ERROR: ", and the reset comes last. The log file
    // above has none of them, even though colour is forced.
    EXPECT_EQ("ERROR: \033[91m\n\n" + kRule + "FILE: track.cpp[42]\nMESSAGE: " + message + "\n" + kRule +
                  "\033[0m",
              output);
    EXPECT_TRUE(continued);
    EXPECT_EQ(42, GetLastErrorLine());
    EXPECT_EQ("track.cpp", GetLastErrorFile());
}

TEST_F(ErrorReportTest, MessageEndingWithNewlineLeavesEmptyLine)
{
    StandardOutputCapture capture;
    // The newline in the message is kept and the block adds its own, which leaves an empty line
    // before the closing rule.
    ReportError("a.cpp", 3, "mvError: Ends here.\n");
    capture.Finish();
    EXPECT_EQ("ERROR: \n\n" + kRule + "FILE: a.cpp[3]\nMESSAGE: mvError: Ends here.\n\n" + kRule, LogText());
}

TEST_F(ErrorReportTest, HiddenErrorChannelIsShownAgain)
{
    // Level 0 hides the channel. The report must still be written, and it leaves the channel at
    // level 2 afterwards.
    DebugLogger::Get().SetChannelLevel("ERROR", 0);
    StandardOutputCapture capture;
    ReportError("b.cpp", 9, "mvExternalError: Still visible.");
    capture.Finish();
    EXPECT_EQ(ErrorBlock("b.cpp", 9, "mvExternalError: Still visible."), LogText());
    EXPECT_EQ(2, DebugLogger::Get().GetChannelLevel("ERROR"));
}

TEST_F(ErrorReportTest, HandlersAreCalledInOrderAfterTheBlockIsSaved)
{
    std::vector<std::string> journal;
    RecordingHandler first("first", journal);
    RecordingHandler second("second", journal);

    // A handler that ends the process sees the block on disk already.
    struct DiskCheckingHandler : ErrorHandlerInterface
    {
        std::string path;
        std::string seen;
        // Each call overwrites what was seen before, so after two reports this holds the log as it
        // stood during the second one.
        void OnErrorFired(const std::string&) override { seen = ReadTextFile(path); }
    } diskCheck;
    diskCheck.path = mLogPath;

    AddErrorHandler(&first);
    AddErrorHandler(&diskCheck);
    AddErrorHandler(&second);
    // The same handler may be added twice and is then called twice per report, each time at its
    // own place in the order.
    AddErrorHandler(&first);
    StandardOutputCapture capture;
    ReportError("c.cpp", 1, "mvInternalError: %s", "broken");
    // One removal takes out both entries of first, which is why the second report brings only a
    // line from second.
    RemoveErrorHandler(&first);
    ReportError("c.cpp", 2, "mvInternalError: %s", "again");
    capture.Finish();
    RemoveErrorHandler(&second);
    RemoveErrorHandler(&diskCheck);
    // Removing a handler that is no longer in the list does nothing.
    RemoveErrorHandler(&diskCheck);

    const std::vector<std::string> expected = {
        "first:mvInternalError: broken", "second:mvInternalError: broken", "first:mvInternalError: broken",
        "second:mvInternalError: again"};
    EXPECT_EQ(expected, journal);
    // The file holds both blocks by then; skipping the length of the first leaves exactly the
    // second.
    EXPECT_EQ(ErrorBlock("c.cpp", 2, "mvInternalError: again"),
              diskCheck.seen.substr(ErrorBlock("c.cpp", 1, "mvInternalError: broken").size()));
}

TEST_F(ErrorReportTest, HandlerMayChangeTheListDuringTheReport)
{
    std::vector<std::string> journal;
    RecordingHandler late("late", journal);
    struct SelfRemovingHandler : ErrorHandlerInterface
    {
        ErrorHandlerInterface* toAdd = nullptr;
        int calls = 0;
        // Changes the handler list while a report is going through it, so the report cannot rely
        // on the live list staying the same between calls.
        void OnErrorFired(const std::string&) override
        {
            ++calls;
            RemoveErrorHandler(this);
            AddErrorHandler(toAdd);
        }
    } selfRemoving;
    selfRemoving.toAdd = &late;

    AddErrorHandler(&selfRemoving);
    StandardOutputCapture capture;
    ReportError("d.cpp", 1, "mvError: one");
    ReportError("d.cpp", 2, "mvError: two");
    capture.Finish();
    RemoveErrorHandler(&late);

    EXPECT_EQ(1, selfRemoving.calls);
    // The handler added during the first report is not called for that one, only from the second
    // on.
    EXPECT_EQ(std::vector<std::string>{"late:mvError: two"}, journal);
}

TEST_F(ErrorReportTest, ThrowingHandlerStopsLaterHandlers)
{
    std::vector<std::string> journal;
    struct ThrowingHandler : ErrorHandlerInterface
    {
        void OnErrorFired(const std::string& message) override
        {
            throw std::runtime_error("handler: " + message);
        }
    } throwing;
    RecordingHandler later("later", journal);
    AddErrorHandler(&throwing);
    AddErrorHandler(&later);
    StandardOutputCapture capture;
    // The handler's exception passes through ReportError to the caller, and handlers after it in
    // the list are skipped.
    EXPECT_THROW(ReportError("e.cpp", 5, "mvError: x"), std::runtime_error);
    capture.Finish();
    RemoveErrorHandler(&throwing);
    RemoveErrorHandler(&later);
    EXPECT_TRUE(journal.empty());
    // The log entry must be closed even though the report was left by an exception; an entry left
    // open would be counted here.
    EXPECT_EQ(0, DebugLogger::Get().GetOpenEntryCount());
}

TEST_F(ErrorReportTest, ThrowOnErrorThrowsMessageAndLogsNothing)
{
    std::vector<std::string> journal;
    RecordingHandler handler("handler", journal);
    AddErrorHandler(&handler);
    EnableThrowOnError();
    EXPECT_TRUE(IsThrowOnErrorEnabled());
    StandardOutputCapture capture;
    try
    {
        ReportError("shader.cpp", 77, "gvnError: Shader %s failed.\n", "sky");
        ADD_FAILURE() << "no exception";
    }
    catch (const ExceptionalErrorHandler::ErroredException& error)
    {
        // The text is formatted before it is thrown, and its newline at the end is kept.
        EXPECT_STREQ("gvnError: Shader sky failed.\n", error.what());
    }
    EXPECT_EQ("", capture.Finish());
    RemoveErrorHandler(&handler);

    EXPECT_TRUE(journal.empty());
    EXPECT_EQ("", LogText());
    // The location is stored before the throw, so a catcher can still ask for it.
    EXPECT_EQ(77, GetLastErrorLine());
    EXPECT_EQ("shader.cpp", GetLastErrorFile());
}

TEST_F(ErrorReportTest, ReportEntriesAndTheirLocations)
{
    // One way to report and the location it should leave. File and line are not used when reports
    // is false.
    struct Case
    {
        std::function<void()> report;
        bool reports;
        std::string file;
        int line;
    };
    const Case cases[] = {
        {[] { ReportErrorNoLocation("mvError: %d", 1); }, true, "unknown file", 0},
        {[] { ReportErrorIf(true, "mvError: %d", 2); }, true, "unknown_file", 0},
        {[] { ReportErrorIf(false, "mvError: %d", 3); }, false, "", 0},
        {[] { ReportErrorIfAt(true, "at.cpp", 31, "mvError: %d", 4); }, true, "at.cpp", 31},
        {[] { ReportErrorIfAt(false, "at.cpp", 32, "mvError: %d", 5); }, false, "", 0},
    };
    EnableThrowOnError();
    for (const Case& entry : cases)
    {
        // Puts a known location in place before each row, so an entry that should do nothing can
        // be recognised by before.cpp and 99 still being there.
        EXPECT_THROW(ReportError("before.cpp", 99, "mvError: earlier"), std::exception);
        bool threw = false;
        try
        {
            entry.report();
        }
        catch (const ExceptionalErrorHandler::ErroredException&)
        {
            threw = true;
        }
        EXPECT_EQ(entry.reports, threw) << entry.file;
        // A condition that is false leaves even the last error untouched.
        EXPECT_EQ(entry.reports ? entry.file : "before.cpp", GetLastErrorFile());
        EXPECT_EQ(entry.reports ? entry.line : 99, GetLastErrorLine());
    }
}

TEST_F(ErrorReportTest, NoLocationBlockEndsInLineZero)
{
    StandardOutputCapture capture;
    ReportErrorNoLocation("mvError: %s", "somewhere");
    capture.Finish();
    EXPECT_EQ(ErrorBlock("unknown file", 0, "mvError: somewhere"), LogText());
}

TEST_F(ErrorReportTest, OverlongMessageIsCutInsideItsBuffer)
{
    const std::string longText(6000, 'q');
    EnableThrowOnError();
    try
    {
        ReportError("long.cpp", 1, "mvError: %s", longText.c_str());
        ADD_FAILURE() << "no exception";
    }
    catch (const std::exception& error)
    {
        const std::string message = error.what();
        // The full text would be 9 + 6000 = 6009 characters. It is cut to 4095, which with the
        // closing zero fills 4096 bytes.
        EXPECT_EQ(4095u, message.size());
        // With position 0, rfind can match only at the very start, so this checks the beginning of
        // the message.
        EXPECT_EQ(0u, message.rfind("mvError: qqq", 0));
    }
}

TEST_F(ErrorReportTest, ExceptionalHandlerThrowsItsMessage)
{
    ExceptionalErrorHandler handler;
    // The call goes through the interface, as it would for a registered handler, and the exception
    // can be caught as std::runtime_error.
    ErrorHandlerInterface& asInterface = handler;
    try
    {
        asInterface.OnErrorFired("mvCastingError: Value is outside the range of the following cast.");
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ("mvCastingError: Value is outside the range of the following cast.", error.what());
    }
}

// The error block and the message window name the file of a report as a path in the repository, never the
// folders of the machine the game was built on.
TEST_F(ErrorReportTest, AReportOfTheGamesOwnCodeNamesItsFileFromTheRepository)
{
    StandardOutputCapture capture;
    // The file does not exist, so the report comes from inside the JSON loader and carries that
    // source file's name.
    Moravel::Core::LoadJsonFile(mFolder.File("missing.json"));
    capture.Finish();
    EXPECT_EQ("source/moravel/core/mv_json_file.cpp", GetLastErrorFile());
    // The search stops at the opening bracket, so the line number in the loader may change without
    // breaking the test.
    EXPECT_NE(std::string::npos, LogText().find("\nFILE: source/moravel/core/mv_json_file.cpp[")) << LogText();
}

// A handler that overrides only the message form still gets every report; one that takes the location gets
// the file and line of the report it is called for.
TEST_F(ErrorReportTest, AHandlerIsGivenItsReportsFileAndLine)
{
    std::vector<std::string> journal;
    RecordingHandler messageOnly("message", journal);
    struct LocatingHandler : ErrorHandlerInterface
    {
        std::vector<std::string>* journal = nullptr;
        // The prefix would appear in the journal if a report chose this form although the handler
        // also takes a location.
        void OnErrorFired(const std::string& message) override { journal->push_back("unplaced:" + message); }
        void OnErrorFiredAt(const std::string& message, const std::string& file, int line) override
        {
            journal->push_back(file + "[" + std::to_string(line) + "]:" + message);
        }
    } locating;
    locating.journal = &journal;
    AddErrorHandler(&messageOnly);
    AddErrorHandler(&locating);
    StandardOutputCapture capture;
    ReportError("g.cpp", 12, "mvError: placed");
    ReportErrorNoLocation("mvError: nowhere");
    capture.Finish();
    RemoveErrorHandler(&messageOnly);
    RemoveErrorHandler(&locating);
    const std::vector<std::string> expected = {"message:mvError: placed", "g.cpp[12]:mvError: placed",
                                               "message:mvError: nowhere",
                                               "unknown file[0]:mvError: nowhere"};
    EXPECT_EQ(expected, journal);
}

// What GetLastErrorFile gave stays as it was when another thread reports afterwards: it is the caller's own
// text, not a view of the error state that the next report writes over.
TEST_F(ErrorReportTest, TheLastErrorFileReadStaysWholeWhenAnotherThreadReports)
{
    // Long enough that common string implementations keep it on the heap, where overwriting the
    // text could free the memory a reader still looks at.
    const std::string first = "source/first/a/path/longer/than/a/string/keeps/in/place.cpp";
    EnableThrowOnError();
    EXPECT_THROW(ReportError(first.c_str(), 1, "mvError: first"), std::exception);
    // Kept as a reference so that the test makes no copy of its own that would hide a change.
    const std::string& read = GetLastErrorFile();
    std::thread other(
        []
        {
            const std::string later = "source/later/" + std::string(300, 'x') + ".cpp";
            // The other thread throws without having switched the mode on, so the mode holds for
            // all threads. The exception must be caught here, since one that leaves a thread's
            // function ends the program.
            EXPECT_THROW(ReportError(later.c_str(), 2, "mvError: later"), std::exception);
        });
    other.join();
    EXPECT_EQ(first, read);
}

// Two threads report at once, each with its own files and lines, while a third reads the last error: every
// handler call is given the file and line that belong to its message.
TEST_F(ErrorReportTest, ReportsOfTwoThreadsEachKeepTheirOwnFileAndLine)
{
    constexpr int kReports = 300;
    struct PairingHandler : ErrorHandlerInterface
    {
        // Atomic because both reporting threads run this handler.
        std::atomic<int> calls{0};
        std::atomic<int> mismatches{0};
        // A call without a location counts as a mismatch, since the report should use the form
        // below.
        void OnErrorFired(const std::string&) override { ++mismatches; }
        void OnErrorFiredAt(const std::string& message, const std::string& file, int line) override
        {
            ++calls;
            // The last error is another report's as often as not; reading it must merely be safe.
            const std::string last = GetLastErrorFile();
            // The message repeats its own file and line, so each call can be checked by itself
            // without knowing which thread made it.
            if (last.empty() || message != "mvError: " + file + " " + std::to_string(line))
            {
                ++mismatches;
            }
        }
    } pairing;
    AddErrorHandler(&pairing);
    // The 600 reports of this test need no log file, so the one opened by SetUp is closed early.
    DebugLogger::CloseLogFile();
    StandardOutputCapture capture;
    std::atomic<bool> reporting{true};
    const auto reporter = [](const std::string& name, int firstLine)
    {
        for (int index = 0; index < kReports; ++index)
        {
            // Names of different lengths, past the short-string size, so a write of one reallocates the
            // other.
            const std::string file =
                "source/" + name + std::string(static_cast<std::size_t>(index % 40), 'y') + ".cpp";
            const int line = firstLine + index;
            ReportError(file.c_str(), line, "mvError: %s %d", file.c_str(), line);
        }
    };
    std::atomic<std::size_t> readBytes{0};
    std::thread reader(
        [&reporting, &readBytes]
        {
            // Reads at least once, even if both reporters finish before this thread gets started.
            do
            {
                readBytes += GetLastErrorFile().size();
            } while (reporting);
        });
    std::thread first(reporter, "first_thread/", 1000);
    std::thread second(reporter, "second_thread_with_a_longer_name/", 5000);
    first.join();
    second.join();
    // Cleared only after both reporters have ended, so reads overlap the reports, and before the
    // join below, which would otherwise wait forever.
    reporting = false;
    reader.join();
    capture.Finish();
    // No thread is reporting any more, so the local handler can leave the list before it is
    // destroyed.
    RemoveErrorHandler(&pairing);
    EXPECT_EQ(2 * kReports, pairing.calls.load());
    EXPECT_EQ(0, pairing.mismatches.load());
}

TEST(ErrnoToString, GivesSystemText)
{
    EXPECT_EQ("No such file or directory", ErrnoToString(ENOENT));
    EXPECT_EQ("Permission denied", ErrnoToString(EACCES));
    // A number the system does not know must still give some text.
    EXPECT_FALSE(ErrnoToString(123456).empty());
}

// Runs in a freshly started copy of the test program, where nothing has
// reported yet.
TEST(ErrorReportDeathTest, NoReportBeforeTheFirst)
{
    // This style starts the test program anew for the child instead of only forking, so the child
    // does not inherit errors reported by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child, which can pass its answer back only as an exit code: 0 when the
    // last line is -1, the file is empty and throwing is off.
    EXPECT_EXIT(
        {
            const bool fresh =
                -1 == GetLastErrorLine() && GetLastErrorFile().empty() && !IsThrowOnErrorEnabled();
            std::exit(fresh ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
