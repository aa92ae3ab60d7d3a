// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "moravel/application/implementation/linux/mvi_linux_application_window.h"
#include "moravel/application/implementation/linux/mvi_linux_glx_call_counts.h"
#include "moravel/application/implementation/linux/mvi_linux_glx_extensions.h"
#include "moravel/application/mv_application_handler_interface.h"
#include "moravel/application/mv_realtime_application.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "support/x11_test_display.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <cstring>
#include <sstream>
#include <string>

namespace
{

using ContextAttribsFunction = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);

// Runs the window code against linker wraps that count its GLX and GLEW calls, and checks what
// opening and rebuilding a window costs with and without GLX_ARB_create_context. The wraps forward
// to the real functions and keep their tallies in the statics here, which the tests read through
// CountedGlxCalls. A second X connection listens on the root window, so windows are counted apart
// from the wraps. WatchNewWindows has to come before Open, because it zeroes the counts and starts
// the listening.
VantorraTest::GlxCallCounts sGlxCalls;
bool sHideContextAttribs = false;
// Null until the wrapped glXGetProcAddressARB finds the entry. CountedContextAttribs calls it
// without a check, which holds because its own address is handed out only after this is set.
ContextAttribsFunction sRealContextAttribs = nullptr;
// Owns the text behind the pointer the extension wrap returns, so it must outlive that call. The
// next filtered query rebuilds it and may leave an older pointer dangling.
std::string sShownExtensions;

GLXContext CountedContextAttribs(Display* display, GLXFBConfig configuration, GLXContext share, Bool direct,
                                 const int* attributes)
{
    // Counted before the call is forwarded, so a request that yields no context counts too.
    ++sGlxCalls.contextAttribsRequests;
    return sRealContextAttribs(display, configuration, share, direct, attributes);
}

} // namespace

// The linker sends calls of a wrapped function to its __wrap_ name and resolves __real_ to the
// original. Both need C linkage, since a mangled C++ name would not match.
extern "C"
{
    GLXContext __real_glXCreateContext(Display* display, XVisualInfo* visual, GLXContext share, Bool direct);
    GLenum __real_glewInit();
    const char* __real_glXQueryExtensionsString(Display* display, int screen);
    __GLXextFuncPtr __real_glXGetProcAddressARB(const GLubyte* name);

    GLXContext __wrap_glXCreateContext(Display* display, XVisualInfo* visual, GLXContext share, Bool direct)
    {
        ++sGlxCalls.legacyContexts;
        return __real_glXCreateContext(display, visual, share, direct);
    }

    GLenum __wrap_glewInit()
    {
        ++sGlxCalls.glewInits;
        return __real_glewInit();
    }

    const char* __wrap_glXQueryExtensionsString(Display* display, int screen)
    {
        const char* offered = __real_glXQueryExtensionsString(display, screen);
        // A null list is passed on as it is; building the stream below from null would be
        // undefined.
        if (!sHideContextAttribs || offered == nullptr)
        {
            return offered;
        }
        std::istringstream names(offered);
        std::string name;
        sShownExtensions.clear();
        while (names >> name)
        {
            // Whole names are compared, so "GLX_ARB_create_context GLX_ARB_create_context_profile"
            // becomes "GLX_ARB_create_context_profile " and the longer name survives, with a
            // trailing space.
            if (name != "GLX_ARB_create_context")
            {
                sShownExtensions += name + " ";
            }
        }
        return sShownExtensions.c_str();
    }

    __GLXextFuncPtr __wrap_glXGetProcAddressARB(const GLubyte* name)
    {
        const __GLXextFuncPtr found = __real_glXGetProcAddressARB(name);
        // An entry that was not found stays null, so the caller still sees it as missing instead
        // of getting a wrapper with nothing behind it.
        if (found == nullptr ||
            std::strcmp(reinterpret_cast<const char*>(name), "glXCreateContextAttribsARB") != 0)
        {
            return found;
        }
        sRealContextAttribs = reinterpret_cast<ContextAttribsFunction>(found);
        return reinterpret_cast<__GLXextFuncPtr>(&CountedContextAttribs);
    }
}

namespace VantorraTest
{

const GlxCallCounts& CountedGlxCalls()
{
    return sGlxCalls;
}

void ResetGlxCallCounts()
{
    // Clears the counts alone. The real entry and the hiding switch stay, so a reset in the middle
    // of a run does not break a wrapper the program already holds.
    sGlxCalls = GlxCallCounts();
}

void HideContextAttribsExtension(bool hide)
{
    sHideContextAttribs = hide;
}

int CountCreatedWindows(X11TestDisplay& watcher, Window& last)
{
    // Brings in what the server has already reported, so that XPending does not stop short of a
    // window just made.
    watcher.Sync();
    int created = 0;
    while (XPending(watcher.Get()) != 0)
    {
        XEvent event;
        XNextEvent(watcher.Get(), &event);
        // The root's substructure events also tell of maps, moves and destroyed windows. All of
        // them are taken from the queue, but only creations directly under the root count. A
        // second call therefore sees only newer windows, and last keeps its value when there are
        // none.
        if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(watcher.Get()))
        {
            ++created;
            last = event.xcreatewindow.window;
        }
    }
    return created;
}

} // namespace VantorraTest

namespace
{

using Moravel::Application::RealtimeApplication;
using Moravel::Application::WindowProperties;
using VantorraTest::CountCreatedWindows;
using VantorraTest::CountedGlxCalls;
using VantorraTest::ScriptStep;
using VantorraTest::X11TestDisplay;

TEST(LinuxGlxExtensions, NamesMatchOnlyWhole)
{
    struct ExtensionCase
    {
        const char* list;
        bool offered;
    };
    // A plain substring search would wrongly accept the "_profile" and "XGLX_" rows. In the fourth
    // row the first hit is only the start of a longer name, so the search has to go on past it to
    // the whole name.
    const ExtensionCase cases[] = {
        {"GLX_ARB_create_context", true},
        {"GLX_EXT_visual_info GLX_ARB_create_context GLX_SGI_swap_control", true},
        {"GLX_EXT_visual_info GLX_ARB_create_context", true},
        {"GLX_ARB_create_context_profile GLX_ARB_create_context ", true},
        {"GLX_ARB_create_context_profile", false},
        {"GLX_ARB_create_context_robustness GLX_EXT_create_context_es2_profile", false},
        {"XGLX_ARB_create_context", false},
        {"", false},
        {nullptr, false},
    };
    for (const ExtensionCase& item : cases)
    {
        EXPECT_EQ(item.offered, mvImplementation::HasGlxExtension(item.list, "GLX_ARB_create_context"))
            << (item.list != nullptr ? item.list : "(null)");
    }
}

// Opens a small window and closes it after the steps, watching the top-level windows the program creates.
class ContextCountingHandler : public Moravel::Application::ApplicationHandlerInterface
{
public:
    void GetWindowProperties(WindowProperties& properties) override
    {
        properties.width = 320;
        properties.height = 240;
        properties.positionX = 40;
        properties.positionY = 30;
    }
    void OnCreateGraphicsContext() override
    {
        // Needs a current context. One older than 3.0 does not know these queries and leaves the
        // fields at their initial 0, which then fails the check against 32.
        glGetIntegerv(GL_MAJOR_VERSION, &mMajor);
        glGetIntegerv(GL_MINOR_VERSION, &mMinor);
    }
    void SetApplication(RealtimeApplication* application) override { mApplication = application; }
    void OnRealtimeUpdate() override
    {
        // Without a script the window stays open, so a test sets one before Run or the loop has
        // nothing to end it.
        if (mScript != nullptr && !mScript->Advance())
        {
            mApplication->Close();
        }
    }

    RealtimeApplication* mApplication = nullptr;
    // Not owned. The script is a local declared after the handler and is destroyed first, so the
    // tests clear this once Run returns.
    VantorraTest::WindowScript* mScript = nullptr;
    GLint mMajor = 0;
    GLint mMinor = 0;
};

// From here on the watcher hears of every top-level window made, and the GLX counts start at zero.
bool WatchNewWindows(X11TestDisplay& watcher)
{
    if (!watcher.IsOpen())
    {
        return false;
    }
    XSelectInput(watcher.Get(), DefaultRootWindow(watcher.Get()), SubstructureNotifyMask);
    // The program creates its windows over another connection. Unless the server has the selection
    // first, it could handle a creation before it and the watcher would miss that window.
    watcher.Sync();
    VantorraTest::ResetGlxCallCounts();
    return true;
}

const long kWindowEvents = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                           EnterWindowMask | LeaveWindowMask | PointerMotionMask | ExposureMask |
                           StructureNotifyMask | FocusChangeMask | VisibilityChangeMask | PropertyChangeMask;

// Where GLX can be asked for a 3.2 context at once the program makes no legacy context and no window before
// its own: one window, one context request, one GLEW load, and the window listens for all it did before.
TEST(LinuxGlContext, TheCoreContextComesFirstOnTheOnlyWindow)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            X11TestDisplay watcher;
            ASSERT_TRUE(WatchNewWindows(watcher));
            ContextCountingHandler handler;
            RealtimeApplication application(handler);
            application.Open();
            EXPECT_EQ(0, CountedGlxCalls().legacyContexts);
            EXPECT_EQ(1, CountedGlxCalls().contextAttribsRequests);
            EXPECT_EQ(1, CountedGlxCalls().glewInits);
            EXPECT_FALSE(mvImplementation::Renderer::IsLegacyOpenGL());
            // Major and minor as one number: 3.2 gives 32 and 4.6 gives 46, while 3.1 gives 31 and
            // fails.
            EXPECT_GE(handler.mMajor * 10 + handler.mMinor, 32);
            const Window own = mvImplementation::GetOpenApplicationWindow();
            EXPECT_EQ(own, glXGetCurrentDrawable());

            int created = 0;
            Window last = 0;
            WindowProperties bigger;
            bigger.width = 400;
            bigger.height = 300;
            // The steps capture the locals above by reference, so those must live until Run
            // returns.
            std::vector<ScriptStep> steps = {
                {"the window is made", [] {},
                 [&]
                 {
                     // Added up, because the condition may be asked several times and each count
                     // empties the queue.
                     created += CountCreatedWindows(watcher, last);
                     return watcher.FindWindow("Moravel Project") != 0;
                 }},
                {"what it listens for",
                 [&]
                 {
                     EXPECT_EQ(1, created);
                     EXPECT_EQ(own, last);
                     XWindowAttributes attributes = {};
                     XGetWindowAttributes(watcher.Get(), own, &attributes);
                     // all_event_masks joins what every client selected on the window, so the
                     // substructure bit is masked out and the rest must match exactly: a missing
                     // event fails as much as an extra one.
                     EXPECT_EQ(kWindowEvents, attributes.all_event_masks & ~SubstructureNotifyMask);
                     // New properties replace the window, again with nothing made in between.
                     VantorraTest::ResetGlxCallCounts();
                     // Zeroed before the new properties are requested, so the total covers the
                     // rebuild alone.
                     created = 0;
                     application.SetWindowProperties(bigger);
                 },
                 [&]
                 {
                     created += CountCreatedWindows(watcher, last);
                     // created > 0 is needed: until the new window is reported, last still names
                     // the old one, which carries the same title and would end this step too
                     // early.
                     return created > 0 && watcher.FindWindow("Moravel Project") == last;
                 }},
                {"the rebuilt window", [] {},
                 [&]
                 {
                     EXPECT_EQ(1, created);
                     EXPECT_EQ(0, CountedGlxCalls().legacyContexts);
                     // The rebuilt window gets a context of its own, so one request and one GLEW
                     // load are expected again after the reset.
                     EXPECT_EQ(1, CountedGlxCalls().contextAttribsRequests);
                     EXPECT_EQ(1, CountedGlxCalls().glewInits);
                     EXPECT_EQ(last, glXGetCurrentDrawable());
                     XWindowAttributes attributes = {};
                     XGetWindowAttributes(watcher.Get(), last, &attributes);
                     EXPECT_EQ(kWindowEvents, attributes.all_event_masks & ~SubstructureNotifyMask);
                     EXPECT_EQ(400, attributes.width);
                     // Ends the step on its first pass, so the expectations above run once.
                     return true;
                 }},
            };
            VantorraTest::WindowScript script(std::move(steps));
            handler.mScript = &script;
            application.Run();
            handler.mScript = nullptr;
            EXPECT_FALSE(script.TimedOut());
        });
}

// A display whose GLX cannot make a 3.2 context without a current one: the legacy context comes first, on
// a window of its own, and the 3.2 context asked for through it replaces both.
TEST(LinuxGlContext, WithoutTheContextExtensionTheLegacyContextComesFirst)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            // Has to be set before Open, which is when the program reads the extension list.
            VantorraTest::HideContextAttribsExtension(true);
            X11TestDisplay watcher;
            ASSERT_TRUE(WatchNewWindows(watcher));
            ContextCountingHandler handler;
            RealtimeApplication application(handler);
            application.Open();
            EXPECT_EQ(1, CountedGlxCalls().legacyContexts);
            // GLEW is loaded once for the legacy context and again for the 3.2 context that
            // replaces it.
            EXPECT_EQ(2, CountedGlxCalls().glewInits);
            EXPECT_EQ(mvImplementation::GetOpenApplicationWindow(), glXGetCurrentDrawable());
            // One pass, then closed: everything the program asked of the server has reached it.
            VantorraTest::WindowScript script({});
            handler.mScript = &script;
            application.Run();
            handler.mScript = nullptr;
            Window last = 0;
            // One window for the legacy context and one for the context that is kept.
            EXPECT_EQ(2, CountCreatedWindows(watcher, last));
            EXPECT_FALSE(mvImplementation::Renderer::IsLegacyOpenGL());
            EXPECT_GE(handler.mMajor * 10 + handler.mMinor, 32);
        });
}

} // namespace
