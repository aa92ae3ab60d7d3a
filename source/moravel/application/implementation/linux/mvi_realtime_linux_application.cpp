#include "moravel/application/implementation/linux/mvi_linux_application_window.h"
#include "moravel/application/implementation/linux/mvi_linux_ending_signals.h"
#include "moravel/application/implementation/linux/mvi_linux_framebuffer_choice.h"
#include "moravel/application/implementation/linux/mvi_linux_glx_extensions.h"
#include "moravel/application/implementation/linux/mvi_linux_key_map.h"
#include "moravel/application/implementation/linux/mvi_linux_key_repeat.h"
#include "moravel/application/implementation/linux/mvi_linux_modifier_state.h"
#include "moravel/application/implementation/linux/mvi_linux_window_identity.h"
#include "moravel/application/implementation/linux/mvi_linux_window_visibility.h"
#include "moravel/application/implementation/mvi_platform.h"
#include "moravel/application/mv_input.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/application/mv_window_placement.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_fatal_error.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_gl_viewport.h"

// GLEW must come before any other GL header.
#include <GL/glew.h>
#include <GL/glxew.h>
#include <GL/glxproto.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <vector>

using Moravel::Application::ApplicationHandlerInterface;
using Moravel::Application::Key;
using Moravel::Application::WindowProperties;
using Moravel::Core::LogInternal;
using Moravel::Core::Error::ReportError;

namespace Input = Moravel::Application::Input;
namespace Renderer = mvImplementation::Renderer;

namespace
{

struct GLContextRequest
{
    Moravel::Core::int32 profile; // 0 core, 1 compatibility, 2 unsupported
    Moravel::Core::int32 major;
    Moravel::Core::int32 minor;
};

enum WindowAtom
{
    AtomProtocols,
    AtomDeleteWindow,
    AtomPing,
    AtomBypassCompositor,
    AtomState,
    AtomStateFullScreen,
    AtomCount,
};

const char* const kAtomNames[AtomCount] = {"WM_PROTOCOLS",  "WM_DELETE_WINDOW",
                                           "_NET_WM_PING",  "_NET_WM_BYPASS_COMPOSITOR",
                                           "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN"};

const char* const kWindowName = "Moravel Project";
// Visibility and property changes tell when the window is covered or minimised (a window manager marks that
// in the window's state property).
const long kFirstWindowEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                                   EnterWindowMask | LeaveWindowMask | PointerMotionMask | ExposureMask |
                                   StructureNotifyMask | FocusChangeMask | VisibilityChangeMask |
                                   PropertyChangeMask;
// No background: the X server paints nothing into the window itself, so a window made larger keeps showing
// the game's last frame until the next one instead of flashing a colour over the new part.
const unsigned long kWindowAttributeMask = CWBackPixmap | CWBorderPixel | CWEventMask | CWColormap;

const int kFrameBufferAttributes[] = {GLX_X_RENDERABLE,
                                      True,
                                      GLX_DRAWABLE_TYPE,
                                      GLX_WINDOW_BIT,
                                      GLX_RENDER_TYPE,
                                      GLX_RGBA_BIT,
                                      GLX_X_VISUAL_TYPE,
                                      GLX_TRUE_COLOR,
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
                                      GLX_STENCIL_SIZE,
                                      8,
                                      GLX_DOUBLEBUFFER,
                                      True,
                                      None};

// The one window of the process. Zero-initialised; only the main thread touches it.
struct PlatformState
{
    ApplicationHandlerInterface* handler = nullptr;
    Display* display = nullptr;
    Window window = 0;
    XVisualInfo* visualInfo = nullptr;
    GLXContext context = nullptr;
    GLXContext newContext = nullptr;
    int defaultScreen = 0;
    bool isRunning = false;
    Atom atoms[AtomCount] = {};
    mvImplementation::LinuxKeyMap keyMap;
    mvImplementation::LinuxKeyRepeat keyRepeat;
    mvImplementation::LinuxModifierState modifiers;
    // The modifiers and locks are to be asked of X at the next pass (start, focus lost).
    bool modifiersUnknown = true;
    // Given again to every window that replaces the first one.
    std::string title = kWindowName;
    mvImplementation::WindowVisibility visibility;
    // Frames run since the window was hidden: the first still runs (the program reacts to the hiding in it).
    int framesWhileHidden = 0;
    // Whether the window has the keyboard focus, as far as the focus events have told.
    bool focused = true;
};

PlatformState sApplicationState;
// A window manager's close request, or the window destroyed by another program, for the open application;
// forgotten when it closes (an ending signal is noted apart, mvi_linux_ending_signals.h).
bool sCloseRequested = false;
// The connection that IsDisplayAvailable opened, kept for the window. Closing it and opening another would
// leave the X server without a client in between, and a server that resets then (Xvfb as the game's only
// client does) refuses the second connection.
Display* sCheckedDisplay = nullptr;

const char* WindowModeName(const Moravel::Application::WindowMode& mode)
{
    if (mode == 1)
    {
        return "FullScreen";
    }
    return (mode == 2) ? "Exclusive FullScreen" : "Windowed";
}

// What the program keeps when the window system is gone and no clean close is possible.
void (*sDisplayLostAction)() = nullptr;

// Once the window system is gone there is nothing to close and no one to show a message to: the program says
// why in its log and on standard error, saves what needs no X call, and ends at once. It must not return into
// Xlib (which would end the process through exit(), with the audio thread still running under the exit-time
// destructors). After a fatal error (its message window's connection lost) nothing is saved: the saves would
// only be refused.
[[noreturn]] void EndWithoutDisplay(const char* why)
{
    LogInternal(1, "mvError: %s\n", why);
    std::fprintf(stderr, "%s\n", why);
    if (sDisplayLostAction != nullptr && !Moravel::Core::Error::IsSavingStopped())
    {
        void (*action)() = sDisplayLostAction;
        sDisplayLostAction = nullptr;
        action();
    }
    Moravel::Core::DebugLogger::SaveLogFile();
    std::fflush(nullptr);
    std::_Exit(1);
}

// Xlib's answer to a connection it lost (the X server ended, the desktop logged out, a window manager's kill
// cut the game off).
int OnDisplayConnectionLost(Display* /*display*/)
{
    EndWithoutDisplay("The connection to the X display was lost (the X server ended, the desktop session "
                      "closed or the window was killed); the game ends.");
}

// A size change of the window that arrived while a frame was drawn for the old size.
Bool NoteNewSize(Display* /*display*/, XEvent* event, XPointer found)
{
    if (event->type == ConfigureNotify && event->xconfigure.window == sApplicationState.window &&
        (event->xconfigure.width != Moravel::Graphics::ScreenWidth() ||
         event->xconfigure.height != Moravel::Graphics::ScreenHeight()))
    {
        *reinterpret_cast<bool*>(found) = true;
    }
    return False;
}

// Whether the window got a new size the frame just drawn does not have (a drag of its edge): that frame is
// not shown, and the next pass draws one at the new size. The look takes in what has come from the server
// without waiting and leaves every event where it is.
bool IsNewSizePending()
{
    bool found = false;
    XEvent unused;
    XCheckIfEvent(sApplicationState.display, &unused, NoteNewSize, reinterpret_cast<XPointer>(&found));
    return found;
}

// Only a frame drawn for the window's size is shown. A frame drawn while the window was resized (a drag of
// its edge) has the old layout, and would show it cut off or in a corner for a frame: the next pass, which
// takes in the new size first, draws the one to show. (A software rasteriser asks the window's size only
// after a swap: when the resize came after the frame began to draw, the next frame still has the old size,
// and the one after it the new.)
void ShowFrameOfTheWindowsSize()
{
    if (!IsNewSizePending())
    {
        glXSwapBuffers(sApplicationState.display, sApplicationState.window);
    }
}

// While the window is hidden the loop draws nothing and sleeps until the X server has something for it (the
// window shown again, a close request) or a short while has passed, for a close asked by a signal or an error
// handed over by another thread. The audio thread plays on.
void WaitWhileHidden()
{
    XFlush(sApplicationState.display);
    if (XQLength(sApplicationState.display) != 0)
    {
        return;
    }
    pollfd connection = {};
    connection.fd = ConnectionNumber(sApplicationState.display);
    connection.events = POLLIN;
    const int kWakeMilliseconds = 100;
    poll(&connection, 1, kWakeMilliseconds);
}

// Set when another program destroyed the game's window: the close that follows must not touch it.
bool sWindowLost = false;
int sGlxErrorBase = -1;

bool IsAboutLostWindow(const XErrorEvent& error)
{
    if (sApplicationState.window == 0 || error.resourceid != sApplicationState.window)
    {
        return false;
    }
    return error.error_code == BadWindow || error.error_code == BadDrawable ||
           (sGlxErrorBase >= 0 && error.error_code == sGlxErrorBase + GLXBadDrawable);
}

// Every X error of the process comes here; Xlib's own handler would end the process through exit(), beside
// the audio thread. The game's window destroyed by another program (xdotool windowclose) first shows as a
// failed request on it (the GL driver asks for its size every frame): the game closes as after a close
// request. Any other failed request is logged and the game goes on; what it could not do it reports itself.
int OnXError(Display* display, XErrorEvent* error)
{
    if (IsAboutLostWindow(*error))
    {
        sWindowLost = true;
        sCloseRequested = true;
        return 0;
    }
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof(text));
    LogInternal(2, "mvWarning: An X request failed: %s (request %d.%d on 0x%lx); the game goes on.\n", text,
                static_cast<int>(error->request_code), static_cast<int>(error->minor_code),
                static_cast<unsigned long>(error->resourceid));
    return 0;
}

// The GLX error codes, which tell a request on the game's window that failed because the window is gone.
void NoteGlxErrorBase(Display* display)
{
    int eventBase = 0;
    if (!glXQueryExtension(display, &sGlxErrorBase, &eventBase))
    {
        sGlxErrorBase = -1;
    }
}

void OnWindowDestroyed(const XDestroyWindowEvent& event)
{
    if (event.window == sApplicationState.window && sApplicationState.window != 0)
    {
        sWindowLost = true;
        sCloseRequested = true;
    }
}

void InternWindowAtoms(Display* display)
{
    for (int i = 0; i < AtomCount; ++i)
    {
        sApplicationState.atoms[i] = XInternAtom(display, kAtomNames[i], False);
    }
}

Window CreateApplicationWindow(XVisualInfo* visual, const WindowProperties& properties, long eventMask)
{
    const Window root = RootWindow(sApplicationState.display, visual->screen);
    XSetWindowAttributes attributes = {};
    attributes.background_pixmap = None;
    attributes.border_pixel = BlackPixel(sApplicationState.display, visual->screen);
    attributes.colormap = XCreateColormap(sApplicationState.display, root, visual->visual, AllocNone);
    attributes.event_mask = eventMask;
    sApplicationState.visibility.Reset();
    sApplicationState.framesWhileHidden = 0;
    return XCreateWindow(sApplicationState.display, root, properties.positionX, properties.positionY,
                         properties.width, properties.height, 0, visual->depth, InputOutput, visual->visual,
                         kWindowAttributeMask, &attributes);
}

// The GLX 1.3 entry points for configurations. GLEW loads its own only once a context is current; these are
// looked up from GLX itself, so the configuration can be chosen before any context exists.
struct ConfigurationEntries
{
    GLXFBConfig* (*choose)(Display*, int, const int*, int*) = nullptr;
    int (*attribute)(Display*, GLXFBConfig, int, int*) = nullptr;
    XVisualInfo* (*visual)(Display*, GLXFBConfig) = nullptr;
};

ConfigurationEntries sConfigurationEntries;

template <typename Function> void LookUpGlxEntry(Function& function, const char* name)
{
    function = reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

bool LookUpConfigurationEntries()
{
    LookUpGlxEntry(sConfigurationEntries.choose, "glXChooseFBConfig");
    LookUpGlxEntry(sConfigurationEntries.attribute, "glXGetFBConfigAttrib");
    LookUpGlxEntry(sConfigurationEntries.visual, "glXGetVisualFromFBConfig");
    return sConfigurationEntries.choose != nullptr && sConfigurationEntries.attribute != nullptr &&
           sConfigurationEntries.visual != nullptr;
}

bool FindBestFBC(GLXFBConfig& out, const int* attributes)
{
    LogInternal(3, "mvi_linux FindBestFBC Start.\n");
    int major = 0;
    int minor = 0;
    if (!glXQueryVersion(sApplicationState.display, &major, &minor))
    {
        LogInternal(2, "Unable to query gl version with glXQueryVersion.");
        return false;
    }
    if (major < 1 || (major == 1 && minor <= 2))
    {
        LogInternal(2, "FrameBuffer Configurations were added in GLX version 1.3.");
        return false;
    }

    if (!LookUpConfigurationEntries())
    {
        return false;
    }
    int count = 0;
    GLXFBConfig* configurations = sConfigurationEntries.choose(
        sApplicationState.display, DefaultScreen(sApplicationState.display), attributes, &count);
    if (configurations == nullptr)
    {
        return false;
    }
    std::vector<mvImplementation::FramebufferCandidate> candidates(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        mvImplementation::FramebufferCandidate& candidate = candidates[static_cast<size_t>(i)];
        XVisualInfo* visual = sConfigurationEntries.visual(sApplicationState.display, configurations[i]);
        candidate.hasVisual = visual != nullptr;
        if (visual == nullptr)
        {
            continue;
        }
        sConfigurationEntries.attribute(sApplicationState.display, configurations[i], GLX_SAMPLE_BUFFERS,
                                        &candidate.sampleBuffers);
        sConfigurationEntries.attribute(sApplicationState.display, configurations[i], GLX_SAMPLES,
                                        &candidate.samples);
        XFree(visual);
    }
    const int best = mvImplementation::ChooseFramebufferConfiguration(candidates.data(), count);
    // No configuration with a visual: nothing usable to hand out.
    if (best != -1)
    {
        out = configurations[best];
    }
    XFree(configurations);
    return best != -1;
}

// How 3.2 contexts are asked for: looked up from GLX directly when the display offers it before any context
// exists, otherwise what GLEW found on the legacy context.
PFNGLXCREATECONTEXTATTRIBSARBPROC sCreateContextAttribs = nullptr;

// A refused context request arrives as an X error, which by default ends
// the process; it is caught here so the caller can fall back instead.
bool sContextRequestFailed = false;

int OnContextRequestError(Display* /*display*/, XErrorEvent* /*error*/)
{
    sContextRequestFailed = true;
    return 0;
}

GLXContext CreateContextCatchingErrors(GLXFBConfig configuration, const int* attributes)
{
    sContextRequestFailed = false;
    XSync(sApplicationState.display, False);
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(OnContextRequestError);
    GLXContext context =
        sCreateContextAttribs(sApplicationState.display, configuration, nullptr, True, attributes);
    XSync(sApplicationState.display, False);
    XSetErrorHandler(previous);
    if (sContextRequestFailed && context != nullptr)
    {
        glXDestroyContext(sApplicationState.display, context);
        context = nullptr;
    }
    return context;
}

bool TryGLContext(const GLContextRequest& request, GLXFBConfig configuration)
{
    LogInternal(3, "mvi_linux TryGLContext Start.\n");
    int profileBit = GLX_CONTEXT_CORE_PROFILE_BIT_ARB;
    if (request.profile == 1)
    {
        profileBit = GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB;
    }
    else if (request.profile == 2)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: This context is unsupported at the present time.");
    }
    const int attributes[] = {GLX_CONTEXT_PROFILE_MASK_ARB,
                              profileBit,
                              GLX_CONTEXT_MAJOR_VERSION_ARB,
                              request.major,
                              GLX_CONTEXT_MINOR_VERSION_ARB,
                              request.minor,
                              0};

    if (sCreateContextAttribs == nullptr)
    {
        LogInternal(2, "mvInternalError: Was unable to find/use glXCreateContextAttribsARB function.");
        return false;
    }
    GLXContext context = CreateContextCatchingErrors(configuration, attributes);
    if (context == nullptr)
    {
        return false;
    }
    sApplicationState.newContext = context;
    return true;
}

// glewInit on a core context leaves GL_INVALID_ENUM behind (it asks for the
// extension string the old way); it is cleared so the first real check
// does not see it.
GLenum InitializeGlew()
{
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    while (glGetError() != GL_NO_ERROR)
    {
    }
    return result;
}

void SetSizeHints(const WindowProperties& properties);

// What a window manager reads from the window: the program it belongs to, its title, the close and ping
// protocols and the size hints. The window made for the GL context replaces the first one, so it gets them
// again; both before they are mapped.
void DescribeWindowToManager(const WindowProperties& properties)
{
    mvImplementation::DescribeProgramWindow(sApplicationState.display, sApplicationState.window);
    mvImplementation::SetWindowNames(sApplicationState.display, sApplicationState.window,
                                     sApplicationState.title);
    Atom protocols[] = {sApplicationState.atoms[AtomDeleteWindow], sApplicationState.atoms[AtomPing]};
    if (XSetWMProtocols(sApplicationState.display, sApplicationState.window, protocols, 2) == 0)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Failed to setup Window Message Protocols.");
    }
    SetSizeHints(properties);
}

// What came of asking for the 3.2 context before any other context exists.
enum class FirstContextResult
{
    Made,        // newContext holds it, made for the configuration
    Refused,     // no configuration fits, or both requests were refused: only a legacy context is left
    Unavailable, // the display cannot be asked this way: the legacy context comes first, to ask through it
};

// With configurations (GLX 1.3) and the context-attributes extension the 3.2 context is asked for at once,
// without a legacy context and a window of its own first: on a software renderer that detour costs tens of
// milliseconds before the window opens.
PFNGLXCREATECONTEXTATTRIBSARBPROC FindContextAttribsWithoutContext()
{
    Display* display = sApplicationState.display;
    int major = 0;
    int minor = 0;
    if (!glXQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor <= 2))
    {
        return nullptr;
    }
    if (!mvImplementation::HasGlxExtension(glXQueryExtensionsString(display, DefaultScreen(display)),
                                           "GLX_ARB_create_context"))
    {
        return nullptr;
    }
    return reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
}

FirstContextResult CreateCoreContextFirst(GLXFBConfig& configuration)
{
    sCreateContextAttribs = FindContextAttribsWithoutContext();
    if (sCreateContextAttribs == nullptr)
    {
        return FirstContextResult::Unavailable;
    }
    if (FindBestFBC(configuration, kFrameBufferAttributes) &&
        (TryGLContext({0, 3, 2}, configuration) || TryGLContext({1, 3, 2}, configuration)))
    {
        return FirstContextResult::Made;
    }
    return FirstContextResult::Refused;
}

// The window of the new 3.2 context, from its configuration's visual, replaces the window there is.
bool MakeWindowForNewContext(GLXFBConfig configuration, const WindowProperties& properties, long eventMask)
{
    if (sApplicationState.window != 0)
    {
        XDestroyWindow(sApplicationState.display, sApplicationState.window);
    }
    if (sApplicationState.visualInfo != nullptr)
    {
        XFree(sApplicationState.visualInfo);
    }
    sApplicationState.visualInfo = sConfigurationEntries.visual(sApplicationState.display, configuration);
    sApplicationState.window = CreateApplicationWindow(sApplicationState.visualInfo, properties, eventMask);
    sApplicationState.context = sApplicationState.newContext;
    if (sApplicationState.window == 0)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Failed to create window with XCreateWindow()");
        return false;
    }
    return true;
}

// The new window says who it is before it is mapped; then the 3.2 context becomes current and GLEW loads its
// entry points (again, when an earlier context had them loaded).
bool ShowWindowOfNewContext(const WindowProperties& properties, bool glewLoadedBefore)
{
    DescribeWindowToManager(properties);
    XMapWindow(sApplicationState.display, sApplicationState.window);
    glXMakeCurrent(sApplicationState.display, sApplicationState.window, sApplicationState.context);
    const GLenum glewResult = InitializeGlew();
    if (glewResult == GLEW_OK)
    {
        return true;
    }
    if (glewLoadedBefore)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Could not reinitialize glew. Error code: %s",
                    std::to_string(glewResult).c_str());
    }
    else
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Could not initialize glew. Error code: %s",
                    std::to_string(glewResult).c_str());
    }
    return false;
}

// The legacy context on the window there is. Where the display could not be asked for a 3.2 context without
// one, it is asked now through GLEW's entry point, and its window replaces this one.
bool CreateGLContext(const WindowProperties& properties, bool askFor32)
{
    sApplicationState.context =
        glXCreateContext(sApplicationState.display, sApplicationState.visualInfo, nullptr, True);
    if (sApplicationState.context == nullptr)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Failed to create OpenGL Context");
        return false;
    }
    glXMakeCurrent(sApplicationState.display, sApplicationState.window, sApplicationState.context);

    GLenum glewResult = InitializeGlew();
    if (glewResult != GLEW_OK)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Could not initialize glew. Error code: %s",
                    std::to_string(glewResult).c_str());
        return false;
    }
    if (!askFor32)
    {
        return false;
    }
    sCreateContextAttribs = glXCreateContextAttribsARB;

    XWindowAttributes oldAttributes = {};
    XGetWindowAttributes(sApplicationState.display, sApplicationState.window, &oldAttributes);

    GLXFBConfig configuration = nullptr;
    if (!FindBestFBC(configuration, kFrameBufferAttributes))
    {
        return false;
    }
    if (!TryGLContext({0, 3, 2}, configuration) && !TryGLContext({1, 3, 2}, configuration))
    {
        return false;
    }

    glXMakeCurrent(sApplicationState.display, None, nullptr);
    glXDestroyContext(sApplicationState.display, sApplicationState.context);
    sApplicationState.context = nullptr;
    return MakeWindowForNewContext(configuration, properties, oldAttributes.all_event_masks) &&
           ShowWindowOfNewContext(properties, true);
}

// The vertical-sync wish becomes the swap interval where the driver offers swap control (1 with
// the wish, 0 without it); without the extension the driver's own pace stays.
void ApplySwapInterval(const WindowProperties& properties)
{
    if (sApplicationState.context == nullptr || sApplicationState.window == 0)
    {
        return;
    }
    const int interval = properties.verticalSync != 0 ? 1 : 0;
    if (GLXEW_EXT_swap_control && glXSwapIntervalEXT != nullptr)
    {
        glXSwapIntervalEXT(sApplicationState.display, sApplicationState.window, interval);
    }
    else if (GLXEW_MESA_swap_control && glXSwapIntervalMESA != nullptr)
    {
        glXSwapIntervalMESA(static_cast<unsigned int>(interval));
    }
    else if (GLXEW_SGI_swap_control && glXSwapIntervalSGI != nullptr && interval > 0)
    {
        // This one cannot turn the sync off.
        glXSwapIntervalSGI(interval);
    }
    else
    {
        return;
    }
    LogInternal(3, "mvi_linux Swap interval: %d\n", interval);
}

void ApplyFullScreen(const WindowProperties& properties)
{
    if (properties.windowMode == 0)
    {
        return;
    }
    if (sApplicationState.atoms[AtomBypassCompositor] != None)
    {
        const long bypass = 1;
        XChangeProperty(sApplicationState.display, sApplicationState.window,
                        sApplicationState.atoms[AtomBypassCompositor], XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&bypass), 1);
    }
    if (sApplicationState.atoms[AtomState] == None || sApplicationState.atoms[AtomStateFullScreen] == None)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: Could not set fullscreen, required atoms are missing.");
        return;
    }

    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = sApplicationState.window;
    event.xclient.message_type = sApplicationState.atoms[AtomState];
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;
    event.xclient.data.l[1] = static_cast<long>(sApplicationState.atoms[AtomStateFullScreen]);
    event.xclient.data.l[2] = 0;
    event.xclient.data.l[3] = 1;
    event.xclient.data.l[4] = 0;
    const Window root = RootWindow(sApplicationState.display, DefaultScreen(sApplicationState.display));
    if (XSendEvent(sApplicationState.display, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event) == 0)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Failed to set fullscreen _NET_WM_STATE event.");
    }
}

// Without a 3.2 context the first window's own context stays: the renderer takes the fixed-function path.
void DecideLegacy(bool madeContext32)
{
    if (madeContext32)
    {
        Renderer::SetLegacyOpenGL(false);
        return;
    }
    // The window the legacy context was made on is the one kept; it is shown only now (mapping a window that
    // is replaced at once would show the desktop a window for a moment). Mapping a shown window does nothing.
    if (sApplicationState.window != 0)
    {
        XMapWindow(sApplicationState.display, sApplicationState.window);
    }
    LogInternal(2,
                "mvWarning: Unable to setup an OpenGL 3.2 Context, using Legacy OpenGL which may not be "
                "fully supported.\n");
    Renderer::SetLegacyOpenGL(true);
}

// The application's one window with its context. False (reported) when no window could be made.
bool OpenWindowWithContext(const WindowProperties& properties)
{
    GLXFBConfig configuration = nullptr;
    const FirstContextResult first = CreateCoreContextFirst(configuration);
    if (first == FirstContextResult::Made)
    {
        if (!MakeWindowForNewContext(configuration, properties, kFirstWindowEventMask))
        {
            return false;
        }
        ApplyFullScreen(properties);
        DecideLegacy(ShowWindowOfNewContext(properties, false));
        return true;
    }

    int visualRequest[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 24, None};
    sApplicationState.visualInfo = glXChooseVisual(sApplicationState.display, 0, visualRequest);
    if (sApplicationState.visualInfo == nullptr)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: No appropriate visual information found.");
        return false;
    }
    sApplicationState.window =
        CreateApplicationWindow(sApplicationState.visualInfo, properties, kFirstWindowEventMask);
    if (sApplicationState.window == 0)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Failed to create window with XCreateWindow()");
        return false;
    }
    ApplyFullScreen(properties);
    DescribeWindowToManager(properties);
    DecideLegacy(CreateGLContext(properties, first == FirstContextResult::Unavailable));
    return true;
}

// New window properties: the context is made again, on a window that replaces the one there is and keeps its
// event mask.
void RecreateContext(const WindowProperties& properties)
{
    GLXFBConfig configuration = nullptr;
    const FirstContextResult first = CreateCoreContextFirst(configuration);
    if (first != FirstContextResult::Made)
    {
        DecideLegacy(CreateGLContext(properties, first == FirstContextResult::Unavailable));
        return;
    }
    XWindowAttributes oldAttributes = {};
    XGetWindowAttributes(sApplicationState.display, sApplicationState.window, &oldAttributes);
    DecideLegacy(MakeWindowForNewContext(configuration, properties, oldAttributes.all_event_masks) &&
                 ShowWindowOfNewContext(properties, true));
}

void SetSizeHints(const WindowProperties& properties)
{
    XSizeHints hints = {};
    hints.flags = PSize;
    hints.width = properties.width;
    hints.height = properties.height;
    hints.x = 0;
    hints.y = 0;
    hints.win_gravity = 0;
    if (!sApplicationState.handler->IsResizable())
    {
        hints.flags |= PMinSize | PMaxSize | PBaseSize;
        hints.min_width = hints.max_width = hints.base_width = properties.width;
        hints.min_height = hints.max_height = hints.base_height = properties.height;
    }
    XSetWMNormalHints(sApplicationState.display, sApplicationState.window, &hints);
}

// A Shift, Control or Alt key's own event: the event's state is from before it, so the derived key follows
// the key itself, and after a release the other key of the pair as its events left it.
void SetDerivedKey(const Key& derived, const Key& right, const Key& left)
{
    if (Input::IsKeyHeld(right) || Input::IsKeyHeld(left))
    {
        Input::SetKeyDown(derived);
    }
    else
    {
        Input::SetKeyUp(derived);
    }
}

bool IsLockKey(const Key& key)
{
    return key == Key::CapsLock || key == Key::NumberLock || key == Key::ScrollLock;
}

void ApplyOwnModifierChange(const Key& key)
{
    switch (key)
    {
    case Key::LeftShift:
    case Key::RightShift:
        SetDerivedKey(Key::Shift, Key::RightShift, Key::LeftShift);
        break;
    case Key::LeftControl:
    case Key::RightControl:
        SetDerivedKey(Key::Control, Key::RightControl, Key::LeftControl);
        break;
    case Key::LeftAlt:
    case Key::RightAlt:
        SetDerivedKey(Key::Alt, Key::RightAlt, Key::LeftAlt);
        break;
    case Key::CapsLock:
    case Key::NumberLock:
    case Key::ScrollLock:
        // The keyboard flips the lock on the press or on the release; X knows which it did.
        sApplicationState.modifiers.ReadFromServer(sApplicationState.display);
        break;
    default:
        break;
    }
}

KeySym LookUpKeySymbol(const XEvent& event)
{
    char buffer[32] = {};
    KeySym symbol = NoSymbol;
    XKeyEvent keyEvent = event.xkey;
    XLookupString(&keyEvent, buffer, sizeof(buffer), &symbol, nullptr);
    return symbol;
}

void ProcessKeyEvent(const XEvent& event, bool isPress)
{
    const KeySym symbol = LookUpKeySymbol(event);
    const mvImplementation::LinuxKeyMap::const_iterator found = sApplicationState.keyMap.find(symbol);
    // The modifiers and locks as they stood when the key changed, so the key types what X would type. A lock
    // key's own state is from before it flipped the lock: X is asked instead (ApplyOwnModifierChange).
    if (found == sApplicationState.keyMap.end() || !IsLockKey(found->second))
    {
        sApplicationState.modifiers.ApplyEventState(event.xkey.state);
    }
    if (found == sApplicationState.keyMap.end())
    {
        if (isPress)
        {
            LogInternal(2, "mvApplication: Linux unhandled KeyPress: %#010lx\n",
                        static_cast<unsigned long>(symbol));
        }
    }
    else
    {
        if (isPress)
        {
            Input::SetKeyDown(found->second);
        }
        else
        {
            Input::SetKeyUp(found->second);
        }
        ApplyOwnModifierChange(found->second);
    }
}

Key MouseButtonKey(unsigned int button)
{
    switch (button)
    {
    case Button1:
        return Key::LeftMouse;
    case Button2:
        return Key::Mouse3;
    case Button3:
        return Key::RightMouse;
    default:
        return Key::InvalidKey;
    }
}

void ProcessButtonEvent(const XEvent& event, bool isPress)
{
    if (isPress && event.xbutton.button == Button4)
    {
        Input::OnMouseWheel(120);
        return;
    }
    if (isPress && event.xbutton.button == Button5)
    {
        Input::OnMouseWheel(-120);
        return;
    }
    const Key key = MouseButtonKey(event.xbutton.button);
    if (key == Key::InvalidKey)
    {
        return;
    }
    if (isPress)
    {
        Input::SetKeyDown(key);
    }
    else
    {
        Input::SetKeyUp(key);
    }
}

void ProcessClientMessage(const XEvent& event)
{
    if (event.xclient.message_type != sApplicationState.atoms[AtomProtocols])
    {
        return;
    }
    const Atom protocol = static_cast<Atom>(event.xclient.data.l[0]);
    if (protocol == sApplicationState.atoms[AtomDeleteWindow])
    {
        sCloseRequested = true;
    }
    else if (protocol == sApplicationState.atoms[AtomPing])
    {
        XEvent reply = event;
        const Window root = RootWindow(sApplicationState.display, DefaultScreen(sApplicationState.display));
        reply.xclient.window = root;
        XSendEvent(sApplicationState.display, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &reply);
    }
}

void ProcessVisibilityEvent(const XEvent& event)
{
    if (!sApplicationState.visibility.OnEvent(sApplicationState.display, sApplicationState.window, event))
    {
        return;
    }
    if (sApplicationState.visibility.IsHidden())
    {
        sApplicationState.handler->OnWindowHidden();
        return;
    }
    sApplicationState.framesWhileHidden = 0;
    sApplicationState.handler->OnWindowShown();
}

// A window manager's keyboard grab (a global shortcut, the start of an alt-tab) takes the focus only while it
// lasts, and the focus moving between the window and a child of it stays in the window: neither counts. Keys
// held when the focus goes are let go, as their releases will go to another window.
void ProcessFocusEvent(const XEvent& event)
{
    const XFocusChangeEvent& focus = event.xfocus;
    if (focus.window != sApplicationState.window || focus.mode == NotifyGrab || focus.mode == NotifyUngrab ||
        focus.detail == NotifyInferior)
    {
        return;
    }
    const bool focused = focus.type == FocusIn;
    if (focused == sApplicationState.focused)
    {
        return;
    }
    sApplicationState.focused = focused;
    if (focused)
    {
        // Locks changed in another window, modifiers held as the focus came.
        sApplicationState.modifiers.ReadFromServer(sApplicationState.display);
        sApplicationState.handler->OnFocusGained();
        return;
    }
    Input::ClearInputState();
    sApplicationState.modifiersUnknown = true;
    sApplicationState.handler->OnFocusLost();
}

void ProcessXEvent(const XEvent& event)
{
    if (sApplicationState.handler == nullptr)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Expected application handler to ProcessXEvent().");
        return;
    }
    switch (event.type)
    {
    case KeyPress:
        ProcessKeyEvent(event, true);
        break;
    case KeyRelease:
        ProcessKeyEvent(event, false);
        break;
    case ButtonPress:
        ProcessButtonEvent(event, true);
        break;
    case ButtonRelease:
        ProcessButtonEvent(event, false);
        break;
    case MotionNotify:
        Input::OnMouseMove(event.xmotion.x, event.xmotion.y);
        break;
    case ConfigureNotify:
        if (event.xconfigure.width != Moravel::Graphics::ScreenWidth() ||
            event.xconfigure.height != Moravel::Graphics::ScreenHeight())
        {
            sApplicationState.handler->OnWindowResized(
                static_cast<Moravel::Graphics::PixelSpace>(event.xconfigure.width),
                static_cast<Moravel::Graphics::PixelSpace>(event.xconfigure.height));
        }
        break;
    case ClientMessage:
        ProcessClientMessage(event);
        break;
    case DestroyNotify:
        OnWindowDestroyed(event.xdestroywindow);
        break;
    case MapNotify:
    case UnmapNotify:
    case VisibilityNotify:
    case PropertyNotify:
        ProcessVisibilityEvent(event);
        break;
    case FocusIn:
    case FocusOut:
        ProcessFocusEvent(event);
        break;
    default:
        break;
    }
}

// The window is gone but its GL context normally stays current (on a drawable that no longer exists), so the
// graphics objects can still be released and the close goes on as any other. Without that context they cannot
// be: the program ends the way it does when the display is lost.
void EnsureContextOutlivesLostWindow()
{
    LogInternal(2, "mvWarning: The game's window was destroyed by another program; the game closes.\n");
    if (sApplicationState.context == nullptr || glXGetCurrentContext() != sApplicationState.context)
    {
        EndWithoutDisplay("The game's window was destroyed by another program, and its graphics could not be "
                          "released; the game ends.");
    }
}

void DestroyGLContext()
{
    glXMakeCurrent(sApplicationState.display, None, nullptr);
    if (sApplicationState.context != nullptr)
    {
        glXDestroyContext(sApplicationState.display, sApplicationState.context);
    }
    sApplicationState.context = nullptr;
}

} // namespace

namespace mvImplementation
{

namespace
{

void ReportNoDisplay()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0')
    {
        ReportError(__FILE__, __LINE__,
                    "mvError: Could not open the X display: DISPLAY is not set; the game needs an X11 desktop.");
        return;
    }
    ReportError(__FILE__, __LINE__,
                "mvError: Could not open the X display \"%s\"; the game needs an X11 desktop (is DISPLAY "
                "set to a running X server?).",
                name);
}

// A stored size or position from another screen (an unplugged monitor) or from a damaged settings file would
// open the window where the player cannot reach it: it is fitted to the screen it opens on, and the log says
// so.
void KeepWithinScreen(WindowProperties& properties)
{
    Screen* screen = XDefaultScreenOfDisplay(sApplicationState.display);
    if (screen == nullptr)
    {
        return;
    }
    const int screenWidth = XWidthOfScreen(screen);
    const int screenHeight = XHeightOfScreen(screen);
    const WindowProperties fitted =
        Moravel::Application::FitWindowToScreen(properties, screenWidth, screenHeight);
    if (fitted.width != properties.width || fitted.height != properties.height ||
        fitted.positionX != properties.positionX || fitted.positionY != properties.positionY)
    {
        LogInternal(2,
                    "mvWarning: The window of %dx%d at %d,%d is not within the screen of %dx%d; it opens at "
                    "%dx%d at %d,%d.\n",
                    properties.width, properties.height, properties.positionX, properties.positionY,
                    screenWidth, screenHeight, fitted.width, fitted.height, fitted.positionX,
                    fitted.positionY);
    }
    properties = fitted;
}

void TakeScreenWhenFullScreen(WindowProperties& properties)
{
    if (properties.windowMode != 0)
    {
        const WindowProperties monitor = GetResolutionOfPrimaryMonitor();
        properties.width = monitor.width;
        properties.height = monitor.height;
        properties.positionX = 0;
        properties.positionY = 0;
    }
}

} // namespace

Window GetOpenApplicationWindow()
{
    return (sApplicationState.display != nullptr) ? sApplicationState.window : 0;
}

void InstallXErrorHandlers()
{
    XSetIOErrorHandler(OnDisplayConnectionLost);
    XSetErrorHandler(OnXError);
}

bool IsDisplayAvailable()
{
    // The program's first look at the desktop: from here on it acts on signals that ask it to end.
    InstallEndingSignalHandlers();
    InstallXErrorHandlers();
    if (sApplicationState.display != nullptr || sCheckedDisplay != nullptr)
    {
        return true;
    }
    sCheckedDisplay = XOpenDisplay(nullptr);
    if (sCheckedDisplay == nullptr)
    {
        ReportNoDisplay();
        return false;
    }
    return true;
}

void OpenRealtimeApplication(ApplicationHandlerInterface& handler)
{
    LogInternal(3, "mvi_linux OpenRealtimeApplication Start.\n");
    // Before the window can be seen: a signal from then on closes it as a close request does.
    InstallEndingSignalHandlers();
    if (sApplicationState.handler != nullptr)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Moravel currently supports only a single application at a time.");
    }
    if (sApplicationState.display != nullptr)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: Display should have been nullptr if no application is created.");
    }
    if (sApplicationState.isRunning)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: Expected application not to be running at this moment.");
    }

    sApplicationState.display = (sCheckedDisplay != nullptr) ? sCheckedDisplay : XOpenDisplay(nullptr);
    sCheckedDisplay = nullptr;
    if (sApplicationState.display == nullptr)
    {
        // Nothing is opened: the handler is not kept, so the caller sees the application is not open.
        ReportNoDisplay();
        return;
    }
    sApplicationState.handler = &handler;
    InternWindowAtoms(sApplicationState.display);
    sApplicationState.keyRepeat.Configure(sApplicationState.display);
    sApplicationState.modifiers.Configure(sApplicationState.display);
    sApplicationState.modifiersUnknown = true;
    InstallXErrorHandlers();
    NoteGlxErrorBase(sApplicationState.display);

    WindowProperties properties;
    handler.GetWindowProperties(properties);
    // The first title is the program's, so a desktop never lists the window under another name.
    sApplicationState.title = properties.title.empty() ? kWindowName : properties.title;
    KeepWithinScreen(properties);
    TakeScreenWhenFullScreen(properties);
    LogInternal(3, "mvi_linux Collected Window Properties: %s %dx%d", WindowModeName(properties.windowMode),
                properties.width, properties.height);
    SetScreenSize(properties.width, properties.height);

    sApplicationState.defaultScreen = DefaultScreen(sApplicationState.display);
    if (!OpenWindowWithContext(properties))
    {
        return;
    }
    ApplySwapInterval(properties);
    ApplyFullScreen(properties);
    if (sApplicationState.context == nullptr ||
        !glXIsDirect(sApplicationState.display, sApplicationState.context))
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Indirect GLX rendering context obtained.\n");
    }

    BuildKeyMap(sApplicationState.keyMap);
    Renderer::InitializeBasicRenderer();
    handler.OnCreateGraphicsContext();
    handler.OnWindowOpen();
    // The protocols and size hints were set with the rest of what a window manager reads, before the map.
}

void RunRealtimeApplication(ApplicationHandlerInterface& handler)
{
    if (&handler != sApplicationState.handler)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: ApplicationHandler attempted to change between Open and Run.");
    }
    if (sApplicationState.display == nullptr)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Expected valid display pointer.");
        return;
    }

    // An ending signal may have come while the application opened: it is kept, so the game still ends.
    sApplicationState.isRunning = true;
    while (sApplicationState.isRunning)
    {
        // A fatal error another thread met is shown and ends the program here, before the frame goes on.
        Moravel::Core::Error::EndIfErrorHandedOver();
        Input::UpdateInputState();
        if (sApplicationState.modifiersUnknown)
        {
            sApplicationState.modifiersUnknown = false;
            sApplicationState.modifiers.ReadFromServer(sApplicationState.display);
        }
        // Only what is queued after this one call belongs to this pass.
        XPending(sApplicationState.display);
        while (XQLength(sApplicationState.display) != 0)
        {
            XEvent event;
            XNextEvent(sApplicationState.display, &event);
            if (sApplicationState.keyRepeat.IsRepeatRelease(sApplicationState.display, event))
            {
                XNextEvent(sApplicationState.display, &event);
                continue;
            }
            ProcessXEvent(event);
        }
        if (sCloseRequested || IsEndingRequested())
        {
            CloseRealtimeApplication(*sApplicationState.handler);
        }
        if (!sApplicationState.isRunning)
        {
            break;
        }
        const bool hidden = sApplicationState.visibility.IsHidden();
        if (hidden && sApplicationState.framesWhileHidden > 0)
        {
            WaitWhileHidden();
            continue;
        }
        sApplicationState.handler->OnRealtimeUpdate();
        if (!sApplicationState.isRunning)
        {
            break;
        }
        if (hidden)
        {
            ++sApplicationState.framesWhileHidden;
        }
        else if (!sWindowLost)
        {
            ShowFrameOfTheWindowsSize();
        }
    }
}

void CloseRealtimeApplication(ApplicationHandlerInterface& handler)
{
    if (&handler != sApplicationState.handler)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: ApplicationHandler attempted to change between Open and Close.");
    }
    if (sApplicationState.display == nullptr)
    {
        // Nothing was opened, or it is closed already.
        sApplicationState.isRunning = false;
        return;
    }
    if (sWindowLost)
    {
        EnsureContextOutlivesLostWindow();
    }
    sApplicationState.handler->OnWindowClose();
    sApplicationState.handler->OnDestroyGraphicsContext();
    Renderer::CleanupBasicRenderer();

    DestroyGLContext();
    if (!sWindowLost)
    {
        XDestroyWindow(sApplicationState.display, sApplicationState.window);
    }
    sApplicationState.window = 0;
    if (sApplicationState.visualInfo != nullptr)
    {
        XFree(sApplicationState.visualInfo);
        sApplicationState.visualInfo = nullptr;
    }
    XCloseDisplay(sApplicationState.display);
    sApplicationState.isRunning = false;
    sApplicationState.display = nullptr;
    // The requests were this application's; one opened after it starts without them.
    sCloseRequested = false;
    sWindowLost = false;
    ForgetEndingRequest();
}

void SetWindowProperties(const WindowProperties& requested)
{
    if (sApplicationState.handler == nullptr)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: Expected to have a valid ApplicationHandler at this moment.");
        return;
    }
    if (sApplicationState.display == nullptr)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: SetWindowProperties() - Window is open without a display?");
        return;
    }

    sApplicationState.handler->OnDestroyGraphicsContext();
    Renderer::CleanupBasicRenderer();
    DestroyGLContext();

    WindowProperties properties = requested;
    if (!properties.title.empty())
    {
        sApplicationState.title = properties.title;
    }
    KeepWithinScreen(properties);
    TakeScreenWhenFullScreen(properties);

    // Keep the window centred on its old centre.
    const Moravel::Core::int16 dw =
        static_cast<Moravel::Core::int16>(properties.width - Moravel::Graphics::ScreenWidth());
    const Moravel::Core::int16 dh =
        static_cast<Moravel::Core::int16>(properties.height - Moravel::Graphics::ScreenHeight());
    XWindowAttributes current = {};
    XGetWindowAttributes(sApplicationState.display, sApplicationState.window, &current);
    XWindowChanges changes = {};
    changes.x = current.x - dw / 2;
    changes.y = current.y - dh / 2;
    changes.width = properties.width;
    changes.height = properties.height;
    XConfigureWindow(sApplicationState.display, sApplicationState.window, CWX | CWY | CWWidth | CWHeight,
                     &changes);
    SetScreenSize(properties.width, properties.height);

    RecreateContext(properties);
    ApplySwapInterval(properties);
    ApplyFullScreen(properties);
    Renderer::InitializeBasicRenderer();
    sApplicationState.handler->OnCreateGraphicsContext();
}

void SetWindowTitle(const std::string& title)
{
    if (sApplicationState.handler == nullptr)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: This cannot be called until after the Window/Application is opened.");
        return;
    }
    if (sApplicationState.display == nullptr)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: SetWindowTitle() - Window is open without a display?");
        return;
    }
    sApplicationState.title = title;
    SetWindowNames(sApplicationState.display, sApplicationState.window, title);
}

WindowProperties GetResolutionOfPrimaryMonitor()
{
    WindowProperties properties;
    properties.positionX = 0;
    properties.positionY = 0;
    properties.windowMode = 0;
    properties.verticalSync = 0;
    if (sApplicationState.display == nullptr)
    {
        ReportError(
            __FILE__, __LINE__,
            "mvInternalError: Expected to have a valid mviDisplay in GetResolutionOfPrimaryMonitor().");
        return properties;
    }
    Screen* screen = XDefaultScreenOfDisplay(sApplicationState.display);
    if (screen == nullptr)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Expected to get a default screen.");
        return properties;
    }
    properties.width = static_cast<Moravel::Graphics::PixelSpace>(XWidthOfScreen(screen));
    properties.height = static_cast<Moravel::Graphics::PixelSpace>(XHeightOfScreen(screen));
    return properties;
}

void SetMousePosition(int x, int y)
{
    if (sApplicationState.display == nullptr)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Cannot SetMousePosition without a running application.");
        return;
    }
    XWarpPointer(sApplicationState.display, None, sApplicationState.window, 0, 0, 0, 0, x, y);
    // Discarding the queue here would lose key releases and leave keys stuck
    // down; the motion event of the warp is harmless.
    XSync(sApplicationState.display, False);
    Input::OnMouseMove(x, y);
}

void SetDisplayLostAction(void (*action)())
{
    sDisplayLostAction = action;
}

bool IsRealtimeApplicationOpen()
{
    return sApplicationState.display != nullptr;
}

void SetViewportWhenContextCurrent(const Moravel::Graphics::PixelSpace& width,
                                   const Moravel::Graphics::PixelSpace& height)
{
    if (glXGetCurrentContext() != nullptr)
    {
        Moravel::Graphics::GLViewport::Set(0, 0, width, height);
    }
}

} // namespace mvImplementation
