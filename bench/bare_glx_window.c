// The peer benchmark's floor for start-up: the least a program does to put an OpenGL frame in a window.
// It opens a 1280 x 720 window with a double-buffered GLX frame buffer and a 3.2 core context, as the game
// asks for, and clears and swaps until the window is closed (WM_DELETE_WINDOW) or ten seconds have passed.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <time.h>

// Runs straight down in main, with one frame buffer configuration tying everything together: the
// visual, the colormap, the window and the context all come from it, which is what lets the
// context be made current on the window. The loop then handles pending X events before drawing
// each frame, and the clean-up runs roughly in reverse order of creation.
typedef GLXContext (*CreateContextAttribs)(Display*, GLXFBConfig, GLXContext, Bool, const int*);

int main(void)
{
    Display* display = XOpenDisplay(NULL);
    if (NULL == display)
    {
        fprintf(stderr, "bare_glx_window: no X display\n");
        return 1;
    }
    // Name and value pairs, ended by None. The colour and depth sizes are minimums, so the chosen
    // configuration may have more bits.
    const int frameBuffer[] = {GLX_X_RENDERABLE,
                               True,
                               GLX_DRAWABLE_TYPE,
                               GLX_WINDOW_BIT,
                               GLX_RENDER_TYPE,
                               GLX_RGBA_BIT,
                               GLX_RED_SIZE,
                               8,
                               GLX_GREEN_SIZE,
                               8,
                               GLX_BLUE_SIZE,
                               8,
                               GLX_ALPHA_SIZE,
                               8,
                               GLX_DEPTH_SIZE,
                               24,
                               GLX_DOUBLEBUFFER,
                               True,
                               None};
    int count = 0;
    GLXFBConfig* configurations = glXChooseFBConfig(display, DefaultScreen(display), frameBuffer, &count);
    if (NULL == configurations || 0 == count)
    {
        fprintf(stderr, "bare_glx_window: no frame buffer configuration\n");
        return 1;
    }
    // The handle is copied out first, because XFree releases the array that holds it. GLX sorts
    // the matches, so the first is the preferred one.
    GLXFBConfig configuration = configurations[0];
    XFree(configurations);
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, configuration);
    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes attributes = {0};
    // The colormap must be made for the same visual as the window, or the server rejects the
    // window with BadMatch.
    attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    attributes.event_mask = StructureNotifyMask;
    const Window window = XCreateWindow(display, root, 0, 0, 1280, 720, 0, visual->depth, InputOutput,
                                        visual->visual, CWColormap | CWEventMask, &attributes);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // With this protocol registered, the window manager sends a ClientMessage on close instead of
    // cutting the connection.
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XStoreName(display, window, "bare GLX window");
    XMapWindow(display, window);

    const CreateContextAttribs createContext =
        (CreateContextAttribs)glXGetProcAddressARB((const GLubyte*)"glXCreateContextAttribsARB");
    const int contextAttributes[] = {
        GLX_CONTEXT_MAJOR_VERSION_ARB,    3,   GLX_CONTEXT_MINOR_VERSION_ARB, 2, GLX_CONTEXT_PROFILE_MASK_ARB,
        GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
    GLXContext context = createContext(display, configuration, NULL, True, contextAttributes);
    if (NULL == context)
    {
        fprintf(stderr, "bare_glx_window: no 3.2 core context\n");
        return 1;
    }
    glXMakeCurrent(display, window, context);

    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int open = 1;
    while (open)
    {
        // XNextEvent blocks on an empty queue, so it is called only while events are pending.
        while (XPending(display))
        {
            XEvent event;
            XNextEvent(display, &event);
            if (ClientMessage == event.type && (Atom)event.xclient.data.l[0] == deleteWindow)
            {
                // Ends only the outer loop's next test: the remaining events are still read and
                // one more frame is drawn.
                open = 0;
            }
        }
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glXSwapBuffers(display, window);
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Only whole seconds are compared, so the difference must reach 11: a start at 5.9 s ends
        // at 16.0 s, after 10.1 s, and a start at 5.0 s after 11 s.
        if (now.tv_sec - start.tv_sec > 10)
        {
            open = 0;
        }
    }
    // A context that is still current is not destroyed until it is released, so it is released
    // first.
    glXMakeCurrent(display, None, NULL);
    glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XFree(visual);
    XCloseDisplay(display);
    return 0;
}
