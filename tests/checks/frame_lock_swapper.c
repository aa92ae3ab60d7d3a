// Stands in for the game under the frame lock (frame_lock.c): swaps the buffers of an X window COUNT times,
// writing "swapped N" after each swap, and ends with status 0. The window has no GL context, so the real
// swap fails with an X error, which is ignored: only the frame lock's side of the swap matters here.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static int IgnoreErrors(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0;
}

int main(int argc, char** argv)
{
    const int count = argc > 1 ? atoi(argv[1]) : 0;
    // A lock that never lets go ends the run instead of holding up the test; the bound is the tests' hang
    // limit (tests/support/hang_limit.h).
    alarm(1200);
    Display* display = XOpenDisplay(NULL);
    if (NULL == display)
    {
        fprintf(stderr, "frame_lock_swapper: no X display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
    for (int frame = 1; frame <= count; ++frame)
    {
        glXSwapBuffers(display, window);
        printf("swapped %d\n", frame);
        fflush(stdout);
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
