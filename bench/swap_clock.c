// Swap clock: a preload library for the peer benchmark that writes the monotonic time of every buffer swap
// of the main thread, so a program's first frame on screen can be timed from outside without any mode of
// its own. SWAP_CLOCK_FILE names the file; each swap appends one line "<nanoseconds>\n" (CLOCK_MONOTONIC,
// the clock Python's time.monotonic() reads) once the X server has the frame.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapBuffers)(Display*, unsigned long);

static int clockFile = -1;

void glXSwapBuffers(Display* display, unsigned long drawable)
{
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
    const char* path = getenv("SWAP_CLOCK_FILE");
    if (NULL == path || syscall(SYS_gettid) != getpid())
    {
        return;
    }
    // The frame counts as shown once the server has drawn it.
    XSync(display, False);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (clockFile < 0)
    {
        clockFile = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (clockFile < 0)
        {
            return;
        }
    }
    char line[32];
    const int length =
        snprintf(line, sizeof(line), "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    if (write(clockFile, line, (size_t)length) != length)
    {
        close(clockFile);
        clockFile = -1;
    }
}
