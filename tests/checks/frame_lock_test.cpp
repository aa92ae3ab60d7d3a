// The checks' frame lock (frame_lock.c) preloaded into a small program that swaps buffers five times
// (frame_lock_swapper.c); this test is the player at the other end of the lock's socket. However the player
// goes away, the program must run on and end normally: the lock's header promises that a closed socket
// lets the game run freely again. Without a socket the lock only records the frames.

#include "support/hang_limit.h"
#include "support/log_capture.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

const int kSwaps = 5;
const int kWaitMilliseconds = static_cast<int>(VantorraTest::kHangLimit.count()) * 1000;

bool WaitFor(int descriptor)
{
    pollfd entry = {descriptor, POLLIN, 0};
    return 1 == poll(&entry, 1, kWaitMilliseconds);
}

// The frame's report: 8 bytes.
bool ReadReport(int connection)
{
    char report[8];
    size_t got = 0;
    while (got < sizeof(report))
    {
        if (!WaitFor(connection))
        {
            return false;
        }
        const ssize_t part = recv(connection, report + got, sizeof(report) - got, 0);
        if (part <= 0)
        {
            return false;
        }
        got += static_cast<size_t>(part);
    }
    return true;
}

// The next frame's length in microseconds, little-endian; 0 lets the program run freely.
bool Grant(int connection, unsigned microseconds)
{
    const unsigned char reply[4] = {
        static_cast<unsigned char>(microseconds), static_cast<unsigned char>(microseconds >> 8),
        static_cast<unsigned char>(microseconds >> 16), static_cast<unsigned char>(microseconds >> 24)};
    return sizeof(reply) == send(connection, reply, sizeof(reply), MSG_NOSIGNAL);
}

class FrameLockTest : public ::testing::Test
{
protected:
    // The player's socket, which the program finds by FRAME_LOCK_SOCKET.
    void Listen()
    {
        mPath = mScratch.File("lock");
        mListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_LE(0, mListener) << std::strerror(errno);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        ASSERT_LT(mPath.size(), sizeof(address.sun_path));
        std::strcpy(address.sun_path, mPath.c_str());
        ASSERT_EQ(0, bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)))
            << std::strerror(errno);
        ASSERT_EQ(0, listen(mListener, 1));
    }

    void TearDown() override { CloseListener(); }

    // No more players: later connections are refused.
    void CloseListener()
    {
        if (mListener >= 0)
        {
            close(mListener);
            mListener = -1;
        }
    }

    // Starts the program with the lock preloaded, its socket named when a path is set, and the file of
    // frame times when one is named; its standard output comes through mOutput. With a hold, the X server
    // is held that many milliseconds at each swap (frame_lock_swapper.c).
    void Start(const std::string& timesFile = "", int holdMilliseconds = 0)
    {
        int output[2];
        ASSERT_EQ(0, pipe2(output, O_CLOEXEC));
        std::vector<std::string> variables = {std::string("LD_PRELOAD=") + FRAME_LOCK_LIBRARY};
        if (!mPath.empty())
        {
            variables.push_back("FRAME_LOCK_SOCKET=" + mPath);
        }
        if (!timesFile.empty())
        {
            variables.push_back("FRAME_LOCK_TIMES=" + timesFile);
        }
        for (char** variable = environ; nullptr != *variable; ++variable)
        {
            if (0 != std::strncmp(*variable, "LD_PRELOAD=", 11) &&
                0 != std::strncmp(*variable, "FRAME_LOCK_SOCKET=", 18) &&
                0 != std::strncmp(*variable, "FRAME_LOCK_TIMES=", 17))
            {
                variables.emplace_back(*variable);
            }
        }
        std::vector<char*> environment;
        for (std::string& variable : variables)
        {
            environment.push_back(&variable[0]);
        }
        environment.push_back(nullptr);
        const std::string count = std::to_string(kSwaps);
        const std::string hold = std::to_string(holdMilliseconds);
        mChild = fork();
        ASSERT_LE(0, mChild) << std::strerror(errno);
        if (0 == mChild)
        {
            dup2(output[1], STDOUT_FILENO);
            execle(FRAME_LOCK_SWAPPER, FRAME_LOCK_SWAPPER, count.c_str(), hold.c_str(),
                   static_cast<char*>(nullptr), environment.data());
            _exit(127);
        }
        close(output[1]);
        mOutput = output[0];
    }

    // The program's connection, after its first swap.
    int TakeLock()
    {
        if (!WaitFor(mListener))
        {
            return -1;
        }
        return accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
    }

    // Everything the program wrote, once it has ended, and its wait status.
    std::string Finish(int& status)
    {
        std::string text;
        char buffer[256];
        while (WaitFor(mOutput))
        {
            const ssize_t got = read(mOutput, buffer, sizeof(buffer));
            if (got <= 0)
            {
                break;
            }
            text.append(buffer, static_cast<size_t>(got));
        }
        close(mOutput);
        waitpid(mChild, &status, 0);
        return text;
    }

    VantorraTest::ScratchFolder mScratch;
    std::string mPath;
    int mListener = -1;
    int mOutput = -1;
    pid_t mChild = -1;
};

std::string AllSwaps()
{
    std::string text;
    for (int frame = 1; frame <= kSwaps; ++frame)
    {
        text += "swapped " + std::to_string(frame) + "\n";
    }
    return text;
}

// One line of the times file.
struct FrameTimes
{
    unsigned long long frame = 0;
    long long started = 0;
    long long requested = 0;
    long long shown = 0;
};

std::vector<FrameTimes> ReadFrameTimes(const std::string& path)
{
    std::vector<FrameTimes> lines;
    FILE* file = std::fopen(path.c_str(), "r");
    if (nullptr == file)
    {
        return lines;
    }
    FrameTimes line;
    while (4 ==
           std::fscanf(file, "%llu %lld %lld %lld", &line.frame, &line.started, &line.requested, &line.shown))
    {
        lines.push_back(line);
    }
    std::fclose(file);
    return lines;
}

// The frames the times file has lines for: the first swap has no start of its own.
std::vector<unsigned long long> FramesOf(const std::vector<FrameTimes>& lines)
{
    std::vector<unsigned long long> frames;
    for (const FrameTimes& line : lines)
    {
        frames.push_back(line.frame);
    }
    return frames;
}

TEST_F(FrameLockTest, TheProgramRunsOnHoweverThePlayerLeaves)
{
    struct Case
    {
        const char* player;
        bool grantFirst;
        unsigned microseconds;
    };
    const Case cases[] = {
        // The program is drawing the granted frame when the socket closes: its next report meets a closed
        // socket.
        {"closes its socket while the program draws", true, 50000},
        {"lets go with a grant of 0", true, 0},
        {"closes its socket without answering a report", false, 0},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.player);
        Listen();
        Start();
        const int connection = TakeLock();
        ASSERT_LE(0, connection) << "the program did not connect to the lock";
        EXPECT_TRUE(ReadReport(connection)) << "the report of the first frame";
        if (entry.grantFirst)
        {
            EXPECT_TRUE(Grant(connection, entry.microseconds));
        }
        close(connection);
        CloseListener();
        unlink(mPath.c_str());

        int status = 0;
        const std::string output = Finish(status);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                       << " (SIGPIPE is " << SIGPIPE << ")";
        EXPECT_EQ(0, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        EXPECT_EQ(AllSwaps(), output);
    }
}

// A benchmark reads each frame's own time from the times file: from the moment the previous swap handed
// the frame back to the program to the moment the frame is on the server. The lock's wait for the real
// clock falls outside it, so a frame that takes far less than its grant does not read as the grant's length.
// The lock keeps the game's clock from running ahead of the real one over the whole run, not frame by frame:
// a frame that started late is followed by a shorter wait (a busy machine delays single frames by tens of
// milliseconds), so the test bounds sums: the frames' starts span at least half the time granted between
// them, which fails only if the first frame was held up by more than that.
TEST_F(FrameLockTest, TheTimesFileKeepsTheLocksWaitOutOfEachFrame)
{
    const long long kGrantNanoseconds = 200000000LL;
    const std::string times = mScratch.File("times");
    Listen();
    Start(times);
    const int connection = TakeLock();
    ASSERT_LE(0, connection) << "the program did not connect to the lock";
    ASSERT_TRUE(ReadReport(connection));
    for (int frame = 2; frame <= kSwaps; ++frame)
    {
        ASSERT_TRUE(Grant(connection, static_cast<unsigned>(kGrantNanoseconds / 1000)));
        ASSERT_TRUE(ReadReport(connection)) << "frame " << frame;
    }
    ASSERT_TRUE(Grant(connection, 0));
    close(connection);
    int status = 0;
    EXPECT_EQ(AllSwaps(), Finish(status));

    const std::vector<FrameTimes> lines = ReadFrameTimes(times);
    EXPECT_EQ((std::vector<unsigned long long>{2, 3, 4, 5}), FramesOf(lines));
    long long firstStarted = 0;
    long long lastStarted = 0;
    long long previousShown = 0;
    long long ownTime = 0;
    long long waited = 0;
    for (const FrameTimes& line : lines)
    {
        SCOPED_TRACE("frame " + std::to_string(line.frame));
        EXPECT_LE(line.started, line.requested);
        EXPECT_LE(line.requested, line.shown);
        ownTime += line.shown - line.started;
        lastStarted = line.started;
        if (0 != previousShown)
        {
            EXPECT_LE(previousShown, line.started);
            waited += line.started - previousShown;
        }
        else
        {
            firstStarted = line.started;
        }
        previousShown = line.shown;
    }
    // Three grants lie between the first and the last frame's start: the lock waited for the real clock.
    EXPECT_GE(lastStarted - firstStarted, 3 * kGrantNanoseconds / 2) << "the lock did not wait";
    // The program's own frames are swaps of a tiny window: the waits between them, not the frames, hold the
    // granted time.
    EXPECT_LT(ownTime, waited) << "the frames hold the lock's wait";
}

// A frame is shown once the server has handled its swap, which the server may do long after the swap was
// asked for: here another client holds the server through every swap. Each frame's "shown" time must come
// after the server was let go, which is 200 ms after the swap was asked for. A busy machine only makes the
// frames later, never earlier than the release.
TEST_F(FrameLockTest, AFrameIsShownWhenTheServerHasHandledItsSwap)
{
    const int kHoldMilliseconds = 200;
    const std::string times = mScratch.File("times");
    // No player listens: the program runs freely and still writes its times.
    mPath = mScratch.File("no-player");
    Start(times, kHoldMilliseconds);
    int status = 0;
    const std::string output = Finish(status);
    EXPECT_TRUE(WIFEXITED(status) && 0 == WEXITSTATUS(status)) << output;

    std::map<unsigned long long, long long> released;
    std::istringstream outputLines(output);
    std::string text;
    while (std::getline(outputLines, text))
    {
        unsigned long long frame = 0;
        long long at = 0;
        if (2 == std::sscanf(text.c_str(), "held %llu until %lld", &frame, &at))
        {
            released[frame] = at;
        }
    }
    EXPECT_EQ(static_cast<size_t>(kSwaps), released.size()) << output;

    const std::vector<FrameTimes> lines = ReadFrameTimes(times);
    EXPECT_EQ((std::vector<unsigned long long>{2, 3, 4, 5}), FramesOf(lines));
    for (const FrameTimes& line : lines)
    {
        SCOPED_TRACE("frame " + std::to_string(line.frame));
        ASSERT_EQ(1u, released.count(line.frame));
        const long long release = released[line.frame];
        EXPECT_GE(line.shown, release) << "shown " << (line.shown - line.requested) / 1000000
                                       << " ms after the request, the server was let go after "
                                       << (release - line.requested) / 1000000 << " ms";
    }
}

// Without a socket the program runs freely and the times file records every frame but the first, in order,
// each once it is on the server: the interface checks count its lines to wait for frames.
TEST_F(FrameLockTest, WithoutASocketTheTimesFileRecordsEveryFrame)
{
    const std::string times = mScratch.File("times");
    Start(times);
    int status = 0;
    EXPECT_EQ(AllSwaps(), Finish(status));
    EXPECT_TRUE(WIFEXITED(status) && 0 == WEXITSTATUS(status));

    const std::vector<FrameTimes> lines = ReadFrameTimes(times);
    EXPECT_EQ((std::vector<unsigned long long>{2, 3, 4, 5}), FramesOf(lines));
    long long previousShown = 0;
    for (const FrameTimes& line : lines)
    {
        SCOPED_TRACE("frame " + std::to_string(line.frame));
        EXPECT_LE(previousShown, line.started);
        EXPECT_LE(line.started, line.requested);
        EXPECT_LE(line.requested, line.shown);
        previousShown = line.shown;
    }
}

} // namespace
