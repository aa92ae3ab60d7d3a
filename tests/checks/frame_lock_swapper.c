// Stands in for the game under the frame lock (frame_lock.c): swaps the buffers of an X window COUNT times,
// writing "swapped N" after each swap, and ends with status 0. The window has no GL context, so the real
// swap fails with an X error, which is ignored: only the frame lock's side of the swap matters here.
//
// With a second argument, HOLD milliseconds, the X server is kept busy with another client of this program
// at each swap: that client grabs the server just before the swap and lets go HOLD milliseconds later, so the
// server handles none of the swap's requests until then. "held N until T" is written before "swapped N", T
// being the real monotonic nanoseconds just before the release was sent.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static Display* holder;
static long holdMilliseconds;
static long long releasedAt;

static int IgnoreErrors(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0;
}

// The real clock, as the frame lock reads it (the lock's clock_gettime gives the main thread game time).
static long long RealNanoseconds(void)
{
    struct timespec now;
    syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000 + now.tv_nsec;
}

static void* ReleaseAfterHold(void* unused)
{
    (void)unused;
    const struct timespec hold = {holdMilliseconds / 1000, (holdMilliseconds % 1000) * 1000000};
    nanosleep(&hold, NULL);
    releasedAt = RealNanoseconds();
    XUngrabServer(holder);
    XFlush(holder);
    return NULL;
}

int main(int argc, char** argv)
{
    const int count = argc > 1 ? atoi(argv[1]) : 0;
    holdMilliseconds = argc > 2 ? atol(argv[2]) : 0;
    // A lock that never lets go ends the run instead of holding up the test; the bound is the tests' hang
    // limit (tests/support/hang_limit.h).
    alarm(1200);
    XInitThreads();
    Display* display = XOpenDisplay(NULL);
    holder = holdMilliseconds > 0 ? XOpenDisplay(NULL) : NULL;
    if (NULL == display || (holdMilliseconds > 0 && NULL == holder))
    {
        fprintf(stderr, "frame_lock_swapper: no X display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
    for (int frame = 1; frame <= count; ++frame)
    {
        pthread_t releaser;
        if (NULL != holder)
        {
            XGrabServer(holder);
            XSync(holder, False);
            pthread_create(&releaser, NULL, ReleaseAfterHold, NULL);
        }
        glXSwapBuffers(display, window);
        if (NULL != holder)
        {
            pthread_join(releaser, NULL);
            printf("held %d until %lld\n", frame, releasedAt);
        }
        printf("swapped %d\n", frame);
        fflush(stdout);
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    if (NULL != holder)
    {
        XCloseDisplay(holder);
    }
    return 0;
}
