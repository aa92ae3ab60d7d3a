/*
 * Drives the shared debug logger through its entry calls and compares the exact bytes that reach
 * standard output, standard error and the log file. An entry is opened, given a channel and a
 * level, filled by insertions and written at its end. Since the logger outlives a test, the
 * fixture resets its levels, file and colour mode around each one. The lock tests use a second
 * thread, because the owning thread may open nested entries. Further down, small descriptor
 * helpers put a pipe or a pseudo-terminal in place of standard output to test when colours are
 * written.
 */
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "support/hang_limit.h"
#include "support/log_capture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using Moravel::Core::DebugLogger;
using Moravel::Core::LogInternal;
using Moravel::Core::ScopedLogEntry;
using VantorraTest::ReadTextFile;
using VantorraTest::ScratchFolder;
using VantorraTest::StandardOutputCapture;

namespace
{

// Ends each expected entry while colours are forced, even one that set no colour of its own.
const std::string kReset = "\033[0m";

// Each test starts with a closed log file and the channel levels of a fresh
// logger, and leaves them that way.
class DebugLogTest : public testing::Test
{
protected:
    // The sequences are part of what most tests compare, whatever the captured output is.
    void SetUp() override
    {
        ResetLogger();
        DebugLogger::SetColorOutput(DebugLogger::ColorOutput::Forced);
    }
    void TearDown() override
    {
        ResetLogger();
        DebugLogger::SetColorOutput(DebugLogger::ColorOutput::OnTerminal);
    }

    static void ResetLogger()
    {
        DebugLogger::CloseLogFile();
        DebugLogger& logger = DebugLogger::Get();
        logger.SetDefaultLevel(5);
        // Tests change these levels, as EntryLevelsAgainstChannelLevel does with "Physics", and
        // the next test would see the change without this loop. Channels a test invents, such as
        // "Verbose", are not touched here, so their names should not be shared between tests.
        for (const char* channel : {"mvInternal", "Graphics", "Gameplay", "Network", "Physics"})
        {
            logger.SetChannelLevel(channel, 3);
        }
    }

    // Runs the action on another thread and tells whether it finished in time,
    // which it cannot do while the log lock is left held.
    static bool FinishesOnOtherThread(std::function<void()> action)
    {
        // The future of a packaged_task does not wait in its destructor, as one from std::async
        // would, so a stuck action cannot hang the test on return. An action that throws also
        // makes the future ready and counts as finished.
        std::packaged_task<void()> task(action);
        std::future<void> done = task.get_future();
        std::thread thread(std::move(task));
        const bool finished = std::future_status::ready == done.wait_for(VantorraTest::kHangLimit);
        if (finished)
        {
            thread.join();
        }
        else
        {
            // Destroying a thread that is still joinable calls std::terminate, and joining a stuck
            // one would hang. Detaching lets the test go on and report the failure.
            thread.detach();
        }
        return finished;
    }

    // GoogleTest builds a new fixture object for each test, so files of the same name in two tests
    // do not meet. TearDown has closed the log file before this member is destroyed.
    ScratchFolder mFolder;
};

// Writes one complete entry through the explicit calls. The entry appears when EndEntry runs,
// which is why the tests can compare the output as soon as this returns.
void LogOn(const std::string& channel, int level, const std::string& text)
{
    DebugLogger& logger = DebugLogger::Get();
    logger.BeginEntry();
    logger.SetChannel(channel);
    logger.SetLevel(level);
    logger << text;
    logger.EndEntry();
}

} // namespace

TEST_F(DebugLogTest, ShownEntryIsColouredOnOutputAndPlainInFile)
{
    const std::string path = mFolder.File("debug_log.txt");
    DebugLogger::OpenLogFile(path);
    StandardOutputCapture capture;
    LogOn("Gameplay", 3, "Ready");
    EXPECT_EQ("Gameplay: \033[96mReady" + kReset + "\n", capture.Finish());
    // The file is closed before it is read back, so that no text is still waiting in a buffer.
    DebugLogger::CloseLogFile();
    EXPECT_EQ("Gameplay: Ready\n", ReadTextFile(path));
}

TEST_F(DebugLogTest, EntryLevelsAgainstChannelLevel)
{
    // The channel "Physics" stands at level 3; every level colour of the table.
    struct Case
    {
        int level;
        std::string expected;
    };
    // An entry is shown when its level is not above that of its channel: with the channel at 3,
    // level 3 passes and level 4 gives no output at all, not even the prefix. Level -1 passes too
    // but has no colour, which leaves just the closing reset.
    const Case cases[] = {
        {0, "Physics: \033[94mx" + kReset + "\n"},
        {1, "Physics: \033[91mx" + kReset + "\n"},
        {2, "Physics: \033[93mx" + kReset + "\n"},
        {3, "Physics: \033[96mx" + kReset + "\n"},
        {4, ""},
        {5, ""},
        {-1, "Physics: x" + kReset + "\n"},
    };
    for (const Case& entry : cases)
    {
        StandardOutputCapture capture;
        LogOn("Physics", entry.level, "x");
        EXPECT_EQ(entry.expected, capture.Finish()) << "level " << entry.level;
    }

    // Raising the channel to 5 lets the two levels through that were hidden above. The colour of
    // level 4 is the reset sequence itself, so that sequence stands both before and after the
    // text.
    DebugLogger::Get().SetChannelLevel("Physics", 5);
    const std::pair<int, std::string> raised[] = {{4, "Physics: \033[0mx" + kReset + "\n"},
                                                  {5, "Physics: \033[90mx" + kReset + "\n"}};
    for (const auto& entry : raised)
    {
        StandardOutputCapture capture;
        LogOn("Physics", entry.first, "x");
        EXPECT_EQ(entry.second, capture.Finish()) << "level " << entry.first;
    }
}

TEST_F(DebugLogTest, UnknownChannelShowsOnlyLevelZeroAndJoinsTable)
{
    DebugLogger& logger = DebugLogger::Get();
    // The name must stay unique to this test, because the lookup has to come before the channel's
    // first entry. It gives 1 here and 0 after the hidden entry below: logging on the channel, not
    // asking for its level, is what puts it in the table at level 0.
    EXPECT_EQ(1, logger.GetChannelLevel("NeverLevelled"));

    StandardOutputCapture hidden;
    LogOn("NeverLevelled", 1, "hidden");
    EXPECT_EQ("", hidden.Finish());
    EXPECT_EQ(0, logger.GetChannelLevel("NeverLevelled"));

    StandardOutputCapture shown;
    LogOn("NeverLevelled", 0, "shown");
    EXPECT_EQ("NeverLevelled: \033[94mshown" + kReset + "\n", shown.Finish());
}

TEST_F(DebugLogTest, ChannelWithoutLevelIsShownWithPrefix)
{
    DebugLogger& logger = DebugLogger::Get();
    // A channel level of -1 does not silence the channel. The entry below sets no level of its
    // own, and it is written with its prefix but without a colour.
    logger.SetChannelLevel("Muted", -1);
    StandardOutputCapture capture;
    logger.BeginEntry();
    logger.SetChannel("Muted");
    // Values of several types go into one entry as text: 0.5 comes out as 0.50000 and true as the
    // word.
    logger << "still here " << 3 << ' ' << 0.5 << ' ' << true;
    logger.EndEntry();
    EXPECT_EQ("Muted: still here 3 0.50000 true" + kReset + "\n", capture.Finish());
}

TEST_F(DebugLogTest, PlainEntryHasNoPrefixAndNoColour)
{
    StandardOutputCapture capture;
    {
        // The destructor ends the entry, so the inner scope has to close before the capture is
        // finished.
        ScopedLogEntry entry;
        entry << "Started: "
              << "banner";
    }
    EXPECT_EQ("Started: banner" + kReset + "\n", capture.Finish());

    // The default level governs entries without a channel. At 5, set by ResetLogger, the banner
    // was shown; at 0 an entry that names neither channel nor level is hidden.
    DebugLogger::Get().SetDefaultLevel(0);
    EXPECT_EQ(0, DebugLogger::Get().GetChannelLevel());
    StandardOutputCapture hidden;
    {
        ScopedLogEntry entry;
        entry << "not shown";
    }
    EXPECT_EQ("", hidden.Finish());
}

TEST_F(DebugLogTest, TrailingNewlineIsNotDoubled)
{
    StandardOutputCapture capture;
    LogOn("Gameplay", 3, "line\n");
    // A newline is added only if the text does not already end in one. Here the reset sequence
    // therefore follows the newline instead of preceding it.
    EXPECT_EQ("Gameplay: \033[96mline\n" + kReset, capture.Finish());
}

TEST_F(DebugLogTest, EmptyShownEntry)
{
    StandardOutputCapture capture;
    DebugLogger& logger = DebugLogger::Get();
    // An entry without any insertion is still written: prefix, reset and newline appear around the
    // missing text.
    logger.BeginEntry();
    logger.SetChannel("Graphics");
    logger.EndEntry();
    EXPECT_EQ("Graphics: " + kReset + "\n", capture.Finish());
}

TEST_F(DebugLogTest, LevelAboveFiveHasNoColour)
{
    // The channel must be raised to 6 first, or the entry would be hidden and its missing colour
    // could not be seen.
    DebugLogger::Get().SetChannelLevel("Verbose", 6);
    StandardOutputCapture capture;
    LogOn("Verbose", 6, "six");
    EXPECT_EQ("Verbose: six" + kReset + "\n", capture.Finish());
}

TEST_F(DebugLogTest, HiddenInsertionsStillEvaluateTheirValue)
{
    int evaluated = 0;
    StandardOutputCapture capture;
    DebugLogger& logger = DebugLogger::Get();
    logger.BeginEntry();
    logger.SetChannel("Gameplay");
    logger.SetLevel(5);
    // The operand of an insertion is evaluated before the logger gets to see it, so a hidden entry
    // saves the output but not the work of producing the value. Code may rely on side effects such
    // as this increment happening once.
    logger << ++evaluated;
    logger.EndEntry();
    EXPECT_EQ("", capture.Finish());
    EXPECT_EQ(1, evaluated);
}

TEST_F(DebugLogTest, SecondSetChannelThrowsAndFreesTheLock)
{
    DebugLogger& logger = DebugLogger::Get();
    logger.BeginEntry();
    logger.SetChannel("Gameplay");
    try
    {
        logger.SetChannel("Physics");
        FAIL() << "a second channel was accepted";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ("Can't set channel twice in a single entry.", error.what());
    }
    // The failed call has closed the entry itself, so the count is back at 0 without an EndEntry.
    EXPECT_EQ(0, logger.GetOpenEntryCount());
    // A stray EndEntry after the failure must not unlock what is not held.
    logger.EndEntry();

    StandardOutputCapture capture;
    // The thread that owns the lock can enter again, as nested entries do, so a log call from this
    // thread would pass even with the lock still held. Only another thread can tell that it is
    // free.
    EXPECT_TRUE(FinishesOnOtherThread([] { LogOn("Gameplay", 0, "after"); }));
    EXPECT_EQ("Gameplay: \033[94mafter" + kReset + "\n", capture.Finish());
}

TEST_F(DebugLogTest, ScopedEntryIsDroppedWhenExceptionLeaves)
{
    StandardOutputCapture capture;
    try
    {
        // Level 0 would be shown on this channel, so the absence of "partial" from the output
        // proves that the text was dropped by the exception and not hidden by its level.
        ScopedLogEntry entry("Gameplay", 0);
        entry << "partial";
        throw std::logic_error("leaving");
    }
    catch (const std::logic_error&)
    {
    }
    EXPECT_EQ(0, DebugLogger::Get().GetOpenEntryCount());
    EXPECT_TRUE(FinishesOnOtherThread([] { LogOn("Gameplay", 0, "next"); }));
    EXPECT_EQ("Gameplay: \033[94mnext" + kReset + "\n", capture.Finish());
}

TEST_F(DebugLogTest, NestedEntryIsWrittenWithoutDisturbingOuter)
{
    StandardOutputCapture capture;
    DebugLogger& logger = DebugLogger::Get();
    logger.BeginEntry();
    logger.SetChannel("Gameplay");
    logger.SetLevel(0);
    logger << "outer ";
    // This opens and ends a second entry on the same thread while the first is open. The inner one
    // is written at its own end and so comes out first; the outer one keeps its channel, level and
    // the text gathered so far.
    LogOn("Physics", 0, "inner");
    // Ending the inner entry takes away just that one, and the outer still counts as open.
    EXPECT_EQ(1, logger.GetOpenEntryCount());
    logger << "end";
    logger.EndEntry();
    EXPECT_EQ(0, logger.GetOpenEntryCount());
    EXPECT_EQ("Physics: \033[94minner" + kReset + "\n" + "Gameplay: \033[94mouter end" + kReset + "\n",
              capture.Finish());
}

TEST_F(DebugLogTest, ErrorReportInsideEntryNeitherDeadlocksNorKeepsLock)
{
    const std::string path = mFolder.File("debug_log.txt");
    DebugLogger::OpenLogFile(path);
    StandardOutputCapture capture;
    // The entry is made on another thread so that a deadlock shows up as a timeout and does not
    // hang the whole run.
    const bool finished = FinishesOnOtherThread(
        []
        {
            DebugLogger& logger = DebugLogger::Get();
            logger.BeginEntry();
            logger.SetChannel("Gameplay");
            logger.SetLevel(0);
            logger << "value "
                   << []
            {
                // The report is made while the outer entry is still open, so it has to nest inside
                // that entry on the same thread.
                Moravel::Core::Error::ReportError("physics.cpp", 12, "mvError: Inside an entry.");
                return 5;
            }();
            logger.EndEntry();
        });
    // The test stops here on a timeout, since the checks below would need the same lock and a
    // finished file.
    ASSERT_TRUE(finished) << "the report waited on its own thread's log lock";
    EXPECT_TRUE(FinishesOnOtherThread([] { LogOn("Gameplay", 0, "later"); }));
    capture.Finish();
    DebugLogger::CloseLogFile();

    // The report stands before the entry that it interrupted, because "value 5" is not written
    // until its EndEntry.
    EXPECT_EQ("ERROR: \n\n----- Error Condition Triggered -----\n"
              "FILE: physics.cpp[12]\n"
              "MESSAGE: mvError: Inside an entry.\n"
              "----- Error Condition Triggered -----\n"
              "Gameplay: value 5\n"
              "Gameplay: later\n",
              ReadTextFile(path));
}

TEST_F(DebugLogTest, EntriesOfTwoThreadsNeverInterleave)
{
    const std::string path = mFolder.File("debug_log.txt");
    DebugLogger::OpenLogFile(path);
    StandardOutputCapture capture;
    auto writer = [](const char* name)
    {
        for (int i = 0; i < 200; ++i)
        {
            DebugLogger& logger = DebugLogger::Get();
            logger.BeginEntry();
            logger.SetChannel("Network");
            logger.SetLevel(0);
            // The text is split over three insertions, with the name at both ends, so that a mix
            // of two threads would give a line whose ends do not match. A good line looks like
            // "Network: main-17-main".
            logger << name << '-';
            logger << i << '-';
            logger << name;
            logger.EndEntry();
        }
    };
    std::thread first(writer, "main");
    std::thread second(writer, "audio");
    first.join();
    second.join();
    capture.Finish();
    DebugLogger::CloseLogFile();

    std::istringstream lines(ReadTextFile(path));
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
    {
        ++count;
        // Searching backwards from position 0 can match at the start only, which makes this a
        // prefix test. The size check keeps the unsigned subtraction from wrapping on a short
        // line.
        const bool fromMain = 0 == line.rfind("Network: main-", 0) && line.size() > 5 &&
                              line.compare(line.size() - 5, 5, "-main") == 0;
        const bool fromAudio = 0 == line.rfind("Network: audio-", 0) && line.size() > 6 &&
                               line.compare(line.size() - 6, 6, "-audio") == 0;
        EXPECT_TRUE(fromMain || fromAudio) << line;
    }
    // Two writers with 200 entries each; a lost entry or a split line changes the count.
    EXPECT_EQ(400, count);
}

TEST_F(DebugLogTest, LogInternalWritesOnInternalChannel)
{
    StandardOutputCapture capture;
    // The channel "mvInternal" stands at 3, so this call is shown and the next, at 4, is not. The
    // format ends in a newline, so no second one is added and the reset comes last.
    LogInternal(3, "mvInfo: %s %d\n", "opened", 2);
    LogInternal(4, "mvInfo: %s\n", "too detailed");
    EXPECT_EQ("mvInternal: \033[96mmvInfo: opened 2\n" + kReset, capture.Finish());
}

TEST_F(DebugLogTest, EscapeSequencesStayOnOutputButLeaveTheFile)
{
    const std::string path = mFolder.File("debug_log.txt");
    DebugLogger::OpenLogFile(path);
    StandardOutputCapture capture;
    // Raw text is no entry: it gets no prefix, no closing reset and no added newline.
    DebugLogger::WriteRaw("\033[91mred\033[0m\n");
    EXPECT_EQ("\033[91mred\033[0m\n", capture.Finish());
    DebugLogger::CloseLogFile();
    EXPECT_EQ("red\n", ReadTextFile(path));
}

TEST(RemoveEscapeSequences, CutsEachSequenceUpToItsM)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"\033[94ma\033[0m\033[96mb\033[0m", "ab"},
        {"\033[1;31mbold\033[0m", "bold"},
        {"x\033[1;", "x[1;"},  // no closing 'm': only the escape byte goes
        {"\033\033[0mz", "z"}, // the first escape reaches to the first 'm'
        {"", ""},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(entry.second, Moravel::Core::RemoveEscapeSequences(entry.first)) << entry.first;
    }
}

TEST(ColorSequence, MapsIndexToCode)
{
    // The points tested fit 30 plus the index for 0 to 7 and 90 plus the index less 8 for 8 to 15,
    // so 12 gives 90 + 4 = 94. Index 16 lies past the colours and gives the reset sequence.
    const std::pair<int, std::string> cases[] = {
        {0, "\033[30m"},  {7, "\033[37m"},  {8, "\033[90m"},
        {12, "\033[94m"}, {15, "\033[97m"}, {16, "\033[0m"},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(entry.second, Moravel::Core::ColorSequence(entry.first)) << entry.first;
    }
}

TEST_F(DebugLogTest, ColourStackRestoresPreviousColour)
{
    StandardOutputCapture capture;
    DebugLogger& logger = DebugLogger::Get();
    logger.BeginEntry();
    logger.PushColor(9);
    logger << "a";
    logger.PushColor(10);
    logger << "b";
    // Popping 10 writes the sequence of the colour below it, 9, so "c" is red again like "a".
    logger.PopColor();
    logger << "c";
    logger.PopColor();
    logger << "d";
    // This is one pop more than there were pushes. With no colour left it writes the reset
    // sequence once more, ahead of the reset that closes the entry.
    logger.PopColor();
    logger.EndEntry();
    EXPECT_EQ("\033[91ma\033[92mb\033[91mc\033[0md\033[0m" + kReset + "\n", capture.Finish());
}

TEST_F(DebugLogTest, OpenLogFileTwiceKeepsFirstFile)
{
    const std::string first = mFolder.File("first.txt");
    const std::string second = mFolder.File("second.txt");
    DebugLogger::OpenLogFile(first);
    // While a file is open, a second open is ignored: the first file keeps receiving the text and
    // the second is not even created.
    DebugLogger::OpenLogFile(second);
    StandardOutputCapture capture;
    DebugLogger::WriteRaw("%s\n", "kept");
    capture.Finish();
    DebugLogger::CloseLogFile();
    EXPECT_EQ("kept\n", ReadTextFile(first));
    EXPECT_FALSE(VantorraTest::FileExists(second));
}

TEST_F(DebugLogTest, OpenLogFileTruncatesAndSaveKeepsAppending)
{
    const std::string path = mFolder.File("debug_log.txt");
    {
        // The scope closes the stream, so the old text is on disk before OpenLogFile has to
        // truncate it.
        std::ofstream old(path);
        old << "left from the last run\n";
    }
    DebugLogger::OpenLogFile(path);
    StandardOutputCapture capture;
    DebugLogger::WriteRaw("one\n");
    // After this call the text must be readable while the log stays open, and the next write must
    // follow it instead of starting the file again.
    DebugLogger::SaveLogFile();
    EXPECT_EQ("one\n", ReadTextFile(path));
    DebugLogger::WriteRaw("two\n");
    capture.Finish();
    DebugLogger::CloseLogFile();
    EXPECT_EQ("one\ntwo\n", ReadTextFile(path));
}

TEST_F(DebugLogTest, UnopenableLogFileIsReportedOnOutputOnly)
{
    // The parent folders do not exist, so the file cannot be created.
    const std::string path = mFolder.File("missing/folder/debug_log.txt");
    StandardOutputCapture capture;
    // The capture has to be running already, because the failure message is written during this
    // call.
    DebugLogger::OpenLogFile(path);
    LogOn("Gameplay", 0, "goes on");
    EXPECT_EQ("Failed to open file for log: \"" + path + "\".\n" + "Gameplay: \033[94mgoes on" + kReset +
                  "\n",
              capture.Finish());
    EXPECT_FALSE(DebugLogger::IsLogFileOpen());
}

TEST_F(DebugLogTest, EntriesAfterCloseReachOutputOnly)
{
    const std::string path = mFolder.File("debug_log.txt");
    DebugLogger::OpenLogFile(path);
    StandardOutputCapture capture;
    LogOn("Gameplay", 0, "before");
    // Closing is final until the next OpenLogFile; the later entry does not open the file again.
    DebugLogger::CloseLogFile();
    LogOn("Gameplay", 0, "after");
    const std::string output = capture.Finish();
    EXPECT_NE(std::string::npos, output.find("after"));
    EXPECT_EQ("Gameplay: before\n", ReadTextFile(path));
}

TEST_F(DebugLogTest, HexDumpRows)
{
    const Moravel::Core::uint8 abc[] = {0x41, 0x42, 0x43};
    // Fills the hex column of a three-byte row. A full row takes 16 * 2 digits, 15 blanks between
    // bytes and one more in the middle, 48 in all; three bytes take 8, which leaves 40.
    const std::string pads(40, ' ');
    struct Case
    {
        std::vector<Moravel::Core::uint8> bytes;
        std::string expected;
    };
    std::vector<Moravel::Core::uint8> seventeen;
    // Seventeen bytes, 0x30 to 0x40, are one more than a row holds, so the last one starts a
    // second row at offset 0010.
    for (int i = 0; i < 17; ++i)
    {
        seventeen.push_back(static_cast<Moravel::Core::uint8>(0x30 + i));
    }
    // These two values are not printable and must appear as dots in the text column; 0x7F is the
    // first value past the printable ASCII range.
    seventeen[1] = 0x00;
    seventeen[2] = 0x7F;
    const Case cases[] = {
        {{}, "  \n"},
        {{abc, abc + 3}, "buf 0000   41 42 43" + pads + "  ABC\n"},
        {seventeen, "buf 0000   30 00 7f 33 34 35 36 37  38 39 3a 3b 3c 3d 3e 3f  0..3456789:;<=>?\n"
                    "buf 0010   40" +
                        std::string(15 * 3 + 1, ' ') + "  @\n"},
    };
    for (const Case& entry : cases)
    {
        StandardOutputCapture capture;
        DebugLogger::HexDump("buf", entry.bytes.data(), entry.bytes.size());
        EXPECT_EQ(entry.expected, capture.Finish());
    }
}

namespace
{

// Standard output (or error) pointed at another file descriptor for the object's life.
class OutputRedirect
{
public:
    // The flush sends text that is already buffered to the old target. The old descriptor is kept
    // in mSaved for the destructor; the target is duplicated, so closing it remains the caller's
    // job.
    OutputRedirect(std::FILE* stream, int target) : mStream(stream), mFd(fileno(stream))
    {
        std::fflush(mStream);
        mSaved = dup(mFd);
        dup2(target, mFd);
    }
    ~OutputRedirect()
    {
        // The flush must come before the descriptor is restored, or text still buffered would go
        // to the original output instead of the target.
        std::fflush(mStream);
        dup2(mSaved, mFd);
        close(mSaved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    OutputRedirect(const OutputRedirect&) = delete;
    OutputRedirect& operator=(const OutputRedirect&) = delete;

private:
    std::FILE* mStream;
    int mFd;
    int mSaved = -1;
};

// Whatever is waiting on the descriptor, read without blocking.
std::string Drain(int fd)
{
    // Without O_NONBLOCK the last read would wait for ever, as the writing end is still open when
    // the test drains it. With it, read fails once nothing is left and the loop ends. Callers
    // write first and drain later, so the text must fit the pipe's own buffer.
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    std::string text;
    char buffer[256];
    for (ssize_t count = read(fd, buffer, sizeof(buffer)); count > 0; count = read(fd, buffer, sizeof(buffer)))
    {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

// A pseudo-terminal, as a player's terminal window is.
struct Terminal
{
    Terminal()
    {
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test
        // process. The other side can be opened only after grantpt and unlockpt; if a step fails,
        // follower stays -1, which the test checks.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && 0 == grantpt(master) && 0 == unlockpt(master))
        {
            follower = open(ptsname(master), O_RDWR | O_NOCTTY);
        }
    }
    ~Terminal()
    {
        close(follower);
        close(master);
    }
    int master = -1;
    int follower = -1;
};

} // namespace

TEST_F(DebugLogTest, ColourSequencesOnlyOnATerminal)
{
    // SetUp has forced colours on, so the mode that looks at the output has to be chosen again
    // here.
    DebugLogger::SetColorOutput(DebugLogger::ColorOutput::OnTerminal);
    const std::string path = mFolder.File("debug_log.txt");
    DebugLogger::OpenLogFile(path);
    int pipeEnds[2];
    ASSERT_EQ(0, pipe(pipeEnds));
    {
        // The inner scope ends the redirection, and with it flushes the text into the pipe, before
        // the pipe is drained.
        OutputRedirect toPipe(stdout, pipeEnds[1]);
        LogOn("Gameplay", 3, "Piped");
    }
    EXPECT_EQ("Gameplay: Piped\n", Drain(pipeEnds[0]));
    close(pipeEnds[0]);
    close(pipeEnds[1]);

    Terminal terminal;
    ASSERT_GE(terminal.follower, 0) << "no pseudo-terminal";
    {
        // The mode is not set again between the two entries, so the logger has to notice by itself
        // that standard output is now a terminal.
        OutputRedirect toTerminal(stdout, terminal.follower);
        LogOn("Gameplay", 3, "Shown");
    }
    // The terminal turns "\n" into "\r\n".
    EXPECT_EQ("Gameplay: \033[96mShown" + kReset + "\r\n", Drain(terminal.master));
    DebugLogger::CloseLogFile();
    EXPECT_EQ("Gameplay: Piped\nGameplay: Shown\n", ReadTextFile(path));
}

TEST_F(DebugLogTest, ErrorEntriesGoToStandardErrorAndTheFile)
{
    const std::string path = mFolder.File("debug_log.txt");
    DebugLogger::OpenLogFile(path);
    DebugLogger::SetColorOutput(DebugLogger::ColorOutput::Plain);
    // ResetLogger does not set this channel, and a channel without a level shows only level 0, so
    // the entry at level 1 needs this line.
    DebugLogger::Get().SetChannelLevel("ERROR", 2);
    StandardOutputCapture output;
    testing::internal::CaptureStderr();
    LogOn("ERROR", 1, "broken");
    LogOn("Gameplay", 3, "fine");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ("Gameplay: fine\n", output.Finish());
    EXPECT_EQ("ERROR: broken\n", errors);
    DebugLogger::CloseLogFile();
    // The file gathers the entries of both streams in the order in which they were logged.
    EXPECT_EQ("ERROR: broken\nGameplay: fine\n", ReadTextFile(path));
}
