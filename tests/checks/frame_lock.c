// Frame lock: a preload library for the end-to-end checks that lets a player program run the game frame by
// frame, so keys sent between two frames are read by exactly the next one and every frame lasts the same
// game time, however long the software renderer takes to draw it.
//
// With FRAME_LOCK_SOCKET naming a Unix socket, the game's main thread tries to connect to it after each
// buffer swap. While connected, each swap sends the frame's number (8 bytes, little-endian) and waits for a
// reply of 4 bytes, a little-endian count of microseconds: the game time the next frame lasts. A reply of 0,
// or a closed socket, lets the game run freely again. The main thread's monotonic clock then reads the game
// time: it stands still while a frame runs and moves on by the granted length at each swap. It never runs
// ahead of the real clock (the swap waits for it), so timers and sounds keep their pace. Other threads and
// other clocks read the real time.
//
// With FRAME_LOCK_TIMES naming a file, each swap of the main thread after the first appends a line
// "<frame> <started> <requested> <shown>": the real monotonic nanoseconds at which the frame began (the
// previous swap returned to the game), asked for its swap, and was on the server. A benchmark reads the
// frame's own time from them: the interval between two swaps also holds the lock's wait for the real clock,
// which makes every frame last at least the granted length. Without FRAME_LOCK_SOCKET the program runs
// freely and the file only records its frames, each line written once the frame is on the server: a check
// counts the lines to wait for a frame drawn wholly after an input it sent.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapBuffers)(Display*, unsigned long);

static int lockSocket = -1;
static uint64_t frameNumber;
// Nanoseconds the main thread's clock stays behind the real one while the game runs freely.
static int64_t lag;
// The main thread's clock while locked.
static int64_t lockedTime;
// The file of frame times and the real time the current frame began (0 before the first swap returns).
static int timesFile = -1;
static int64_t frameStarted;

static int64_t RealNanoseconds(void)
{
    struct timespec now;
    syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

static int IsMainThread(void)
{
    return syscall(SYS_gettid) == getpid();
}

static int64_t GameNanoseconds(void)
{
    return lockSocket >= 0 ? lockedTime : RealNanoseconds() - lag;
}

int clock_gettime(clockid_t clock, struct timespec* time)
{
    if (CLOCK_MONOTONIC != clock || !IsMainThread())
    {
        return (int)syscall(SYS_clock_gettime, clock, time);
    }
    const int64_t now = GameNanoseconds();
    time->tv_sec = (time_t)(now / 1000000000);
    time->tv_nsec = (long)(now % 1000000000);
    return 0;
}

// A player that has closed its end makes a send fail with EPIPE; MSG_NOSIGNAL keeps that from raising
// SIGPIPE, which would end the game (status 141) in the middle of a frame.
static int Transfer(int sending, void* bytes, size_t size)
{
    char* at = bytes;
    while (size > 0)
    {
        const ssize_t done =
            sending ? send(lockSocket, at, size, MSG_NOSIGNAL) : recv(lockSocket, at, size, 0);
        if (done < 0 && EINTR == errno)
        {
            continue;
        }
        if (done <= 0)
        {
            return 0;
        }
        at += done;
        size -= (size_t)done;
    }
    return 1;
}

static void Unlock(void)
{
    lag = RealNanoseconds() - lockedTime;
    close(lockSocket);
    lockSocket = -1;
}

static void TryToLock(const char* path)
{
    struct sockaddr_un address;
    if (strlen(path) >= sizeof(address.sun_path))
    {
        return;
    }
    memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    strcpy(address.sun_path, path);
    const int candidate = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (candidate < 0)
    {
        return;
    }
    if (0 != connect(candidate, (struct sockaddr*)&address, sizeof(address)))
    {
        close(candidate);
        return;
    }
    lockedTime = RealNanoseconds() - lag;
    lockSocket = candidate;
}

// One frame granted by the player: its length in game time, or 0 to run freely.
static void WaitForGrant(void)
{
    unsigned char report[8];
    for (int byte = 0; byte < 8; ++byte)
    {
        report[byte] = (unsigned char)(frameNumber >> (8 * byte));
    }
    unsigned char reply[4];
    if (!Transfer(1, report, sizeof(report)) || !Transfer(0, reply, sizeof(reply)))
    {
        Unlock();
        return;
    }
    const uint32_t microseconds = (uint32_t)reply[0] | (uint32_t)reply[1] << 8 | (uint32_t)reply[2] << 16 |
                                  (uint32_t)reply[3] << 24;
    if (0 == microseconds)
    {
        Unlock();
        return;
    }
    lockedTime += (int64_t)microseconds * 1000;
    const int64_t ahead = lockedTime - (RealNanoseconds() - lag);
    if (ahead > 0)
    {
        const struct timespec pause = {(time_t)(ahead / 1000000000), (long)(ahead % 1000000000)};
        nanosleep(&pause, NULL);
    }
}

static void WriteFrameTimes(int64_t requested, int64_t shown)
{
    const char* path = getenv("FRAME_LOCK_TIMES");
    if (NULL == path || 0 == frameStarted)
    {
        return;
    }
    if (timesFile < 0)
    {
        timesFile = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (timesFile < 0)
        {
            return;
        }
    }
    char line[96];
    const int length = snprintf(line, sizeof(line), "%llu %lld %lld %lld\n", (unsigned long long)frameNumber,
                                (long long)frameStarted, (long long)requested, (long long)shown);
    if (write(timesFile, line, (size_t)length) != length)
    {
        close(timesFile);
        timesFile = -1;
    }
}

void glXSwapBuffers(Display* display, unsigned long drawable)
{
    const int64_t requested = RealNanoseconds();
    static SwapBuffers realSwap;
    if (NULL == realSwap)
    {
        realSwap = (SwapBuffers)dlsym(RTLD_NEXT, "glXSwapBuffers");
        if (NULL == realSwap)
        {
            abort();
        }
    }
    realSwap(display, drawable);
    const char* path = getenv("FRAME_LOCK_SOCKET");
    if ((NULL == path && NULL == getenv("FRAME_LOCK_TIMES")) || !IsMainThread())
    {
        return;
    }
    // The player reads the picture from the server: it must have the whole frame before the report or the
    // frame's line.
    XSync(display, False);
    ++frameNumber;
    WriteFrameTimes(requested, RealNanoseconds());
    if (NULL != path && lockSocket < 0)
    {
        TryToLock(path);
    }
    if (lockSocket >= 0)
    {
        WaitForGrant();
        // The keys the player sent before the grant may still wait in the server's input queue: a round trip
        // lets the server deliver them, so the next frame reads them.
        XSync(display, False);
    }
    frameStarted = RealNanoseconds();
}
