// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "moravel/application/mv_application_handler_interface.h"
#include "moravel/application/mv_input.h"
#include "moravel/application/mv_realtime_application.h"
#include "support/hang_limit.h"
#include "support/window_manager_stand_in.h"
#include "support/x11_test_display.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>
#include <pthread.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

using Moravel::Application::Key;
using Moravel::Application::RealtimeApplication;
using Moravel::Application::WindowProperties;
using VantorraTest::ScriptStep;
using VantorraTest::X11TestDisplay;
namespace Input = Moravel::Application::Input;

// Records what the platform tells it, for a desktop thread to read; runs its script from the update.
class VisibilityHandler : public Moravel::Application::ApplicationHandlerInterface
{
public:
    void GetWindowProperties(WindowProperties& properties) override
    {
        properties.width = 320;
        properties.height = 240;
        properties.positionX = 40;
        properties.positionY = 40;
    }
    void SetApplication(RealtimeApplication* application) override { mApplication = application; }
    void OnRealtimeUpdate() override
    {
        ++mUpdates;
        if (mHidden)
        {
            ++mUpdatesWhileHidden;
        }
        if (mScript != nullptr && !mScript->Advance())
        {
            mApplication->Close();
        }
    }
    void OnWindowHidden() override
    {
        mHidden = true;
        ++mHiddenCalls;
    }
    void OnWindowShown() override
    {
        mHidden = false;
        ++mShownCalls;
    }
    void OnFocusLost() override { ++mFocusLost; }
    void OnFocusGained() override { ++mFocusGained; }

    RealtimeApplication* mApplication = nullptr;
    VantorraTest::WindowScript* mScript = nullptr;
    std::atomic<int> mUpdates{0};
    std::atomic<int> mUpdatesWhileHidden{0};
    std::atomic<bool> mHidden{false};
    std::atomic<int> mHiddenCalls{0};
    std::atomic<int> mShownCalls{0};
    int mFocusLost = 0;
    int mFocusGained = 0;
};

double ThreadSeconds(pthread_t thread)
{
    clockid_t clock = 0;
    timespec time = {};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &time) != 0)
    {
        return -1.0;
    }
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

bool WaitFor(const std::function<bool()>& condition,
             std::chrono::steady_clock::duration limit = VantorraTest::kHangLimit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A loop that takes in its events answers a ping within a pass, or a wake-up of the hidden window's loop;
// half a minute leaves room for a machine whose every core is busy, and a loop that stopped taking in its
// events fails soon rather than at the hang limit.
const std::chrono::seconds kPingAnswerLimit{30};

// Pings the window as a window manager does and waits for the answer, which only a loop that takes in its
// events gives.
bool PingAnswered(Display* display, Window window, long stamp)
{
    const Window root = DefaultRootWindow(display);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "_NET_WM_PING", False));
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return WaitFor(
        [&]
        {
            while (XPending(display) != 0)
            {
                XEvent reply;
                XNextEvent(display, &reply);
                if (reply.type == ClientMessage && reply.xclient.window == root &&
                    reply.xclient.data.l[1] == stamp)
                {
                    return true;
                }
            }
            return false;
        },
        kPingAnswerLimit);
}

// How a desktop takes the window out of sight and gives it back, done from a connection of its own. A way
// that asks a window manager to hide the window says when the manager has done it: the manager acts in its
// own time, which on a busy machine can come after the program has answered several pings.
struct HidingWay
{
    const char* name;
    std::function<void(Display*, Window)> hide;
    std::function<void(Display*, Window)> show;
    std::function<bool(Display*, Window)> hiddenByManager = nullptr;
};

// What the desktop thread saw while the window was hidden.
struct HiddenSpell
{
    bool hiddenByDesktop = false;
    bool hiddenSeen = false;
    bool shownSeen = false;
    int updatesAfterHiding = -1;
    int pingsAnswered = 0;
    double mainThreadSeconds = -1.0;
    double wallSeconds = 0.0;
};

const int kPingsWhileHidden = 10;

// A loop that stopped taking in its events never takes in that its window is shown again either, and never
// ends: the child process says why and ends here, instead of at the hang limit.
[[noreturn]] void EndStuckProgram(const char* why)
{
    std::fprintf(stderr, "the program's loop took no events in %s\n", why);
    std::fflush(nullptr);
    _exit(4);
}

// The desktop's side, on a thread with a connection of its own: hides the window (and waits for a window
// manager asked to hide it to have done so), pings it ten times a tenth of a second apart (a second at least,
// the loop's wake-ups included) while measuring the processor time of the program's main thread, and shows it
// again.
void HideAndShow(const HidingWay& way, Window window, pthread_t mainThread, VisibilityHandler& handler,
                 std::atomic<bool>& start, std::atomic<bool>& finished, HiddenSpell& spell)
{
    X11TestDisplay desktop;
    if (!desktop.IsOpen() || !WaitFor([&] { return start.load(); }))
    {
        finished = true;
        return;
    }
    XSelectInput(desktop.Get(), DefaultRootWindow(desktop.Get()), SubstructureNotifyMask);
    way.hide(desktop.Get(), window);
    XSync(desktop.Get(), False);
    spell.hiddenByDesktop =
        !way.hiddenByManager ||
        WaitFor([&] { return way.hiddenByManager(desktop.Get(), window); }, kPingAnswerLimit);
    if (!spell.hiddenByDesktop)
    {
        way.show(desktop.Get(), window);
        XSync(desktop.Get(), False);
        finished = true;
        return;
    }
    // The answer to a first ping shows the program has taken in the hiding (its events came first); the
    // answer to a second one, taken in by a later pass, that the pass which took the hiding in has had its
    // update.
    if (!PingAnswered(desktop.Get(), window, 1) || !PingAnswered(desktop.Get(), window, 2))
    {
        EndStuckProgram("once its window was hidden");
    }
    spell.hiddenSeen = handler.mHidden.load();
    spell.updatesAfterHiding = handler.mUpdatesWhileHidden.load();
    if (spell.hiddenSeen)
    {
        const auto began = std::chrono::steady_clock::now();
        const double cpuBefore = ThreadSeconds(mainThread);
        for (int ping = 0; ping < kPingsWhileHidden; ++ping)
        {
            if (!PingAnswered(desktop.Get(), window, 1000 + ping))
            {
                EndStuckProgram("while its window was hidden");
            }
            ++spell.pingsAnswered;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        spell.mainThreadSeconds = ThreadSeconds(mainThread) - cpuBefore;
        spell.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    way.show(desktop.Get(), window);
    XSync(desktop.Get(), False);
    // A window manager maps the window again in its own time (openbox).
    spell.shownSeen = WaitFor([&] { return !handler.mHidden.load(); }, kPingAnswerLimit);
    finished = true;
}

// The program's side: opens the window, lets the desktop thread hide and show it, and runs on until it has
// drawn again after that.
void RunHiddenSpell(const HidingWay& way, const std::function<void()>& beforeOpening)
{
    // Two threads talk to the X server.
    XInitThreads();
    beforeOpening();
    VisibilityHandler handler;
    RealtimeApplication application(handler);
    application.Open();
    const Window window = glXGetCurrentDrawable();
    std::atomic<bool> start{false};
    std::atomic<bool> finished{false};
    HiddenSpell spell;
    std::thread desktop(HideAndShow, std::cref(way), window, pthread_self(), std::ref(handler),
                        std::ref(start), std::ref(finished), std::ref(spell));
    int updatesWhenShown = 0;
    std::vector<ScriptStep> steps = {
        {"hidden and shown again", [&] { start = true; },
         [&]
         {
             if (!finished)
             {
                 return false;
             }
             updatesWhenShown = handler.mUpdates;
             return true;
         }},
        {"drawing again", [] {}, [&] { return !spell.shownSeen || handler.mUpdates > updatesWhenShown + 2; }},
    };
    VantorraTest::WindowScript script(std::move(steps));
    handler.mScript = &script;
    application.Run();
    desktop.join();

    EXPECT_FALSE(script.TimedOut());
    ASSERT_TRUE(spell.hiddenByDesktop) << "the window manager did not hide the window";
    ASSERT_TRUE(spell.hiddenSeen) << "the program did not take in that its window was hidden";
    EXPECT_TRUE(spell.shownSeen) << "the program did not take in that its window was shown again";
    EXPECT_EQ(1, spell.updatesAfterHiding) << "the update that follows the hiding";
    EXPECT_EQ(1, handler.mHiddenCalls);
    EXPECT_EQ(1, handler.mShownCalls);
    EXPECT_EQ(1, handler.mUpdatesWhileHidden) << "updates after the one that follows the hiding";
    EXPECT_EQ(kPingsWhileHidden, spell.pingsAnswered) << "the hidden window's loop took no events in";
    EXPECT_GE(spell.wallSeconds, 1.0);
    EXPECT_GE(spell.mainThreadSeconds, 0.0);
    // Waking ten times a second to look for events costs next to nothing; drawing frames would cost the
    // whole second, or a good part of it on a busy machine.
    EXPECT_LT(spell.mainThreadSeconds, 0.1)
        << "processor seconds of the main thread in " << spell.wallSeconds << " s hidden";
}

// The window manager has minimised the window: it is no longer viewable and its WM_STATE is IconicState.
bool IsIconified(Display* display, Window window)
{
    XWindowAttributes attributes = {};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state == IsViewable)
    {
        return false;
    }
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    bool iconic = false;
    if (XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type, &format, &count, &remaining,
                           &data) == Success &&
        data != nullptr)
    {
        // Xlib hands 32-bit items over as longs.
        iconic = format == 32 && count >= 1 && reinterpret_cast<const long*>(data)[0] == IconicState;
    }
    if (data != nullptr)
    {
        XFree(data);
    }
    return iconic;
}

void SetNetState(Display* display, Window window, bool hidden)
{
    const long state = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_HIDDEN", False));
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&state), hidden ? 1 : 0);
}

// A window over the whole screen, above the program's (no window manager restacks it).
Window sCover = 0;

void Cover(Display* display, Window /*window*/)
{
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    sCover = XCreateWindow(display, DefaultRootWindow(display), 0, 0,
                           static_cast<unsigned>(DisplayWidth(display, 0)),
                           static_cast<unsigned>(DisplayHeight(display, 0)), 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, sCover);
}

void Uncover(Display* display, Window /*window*/)
{
    XDestroyWindow(display, sCover);
}

// Whichever way a desktop takes the window out of the player's sight (a window manager that unmaps it when
// minimised, one that keeps it mapped and marks it hidden, another window covering it whole), the program
// hears of it once, runs one more update (in which a race pauses), then draws nothing and sleeps between
// events until it is seen again; it still takes in its events (it answers pings) meanwhile. Shown again, it
// hears so once and draws on.
TEST(LinuxWindowVisibility, AHiddenWindowDrawsNothingAndSleepsUntilItIsSeenAgain)
{
    const HidingWay ways[] = {
        {"covered whole by another window", Cover, Uncover},
        {"marked hidden by a window manager that keeps it mapped",
         [](Display* display, Window window) { SetNetState(display, window, true); },
         [](Display* display, Window window) { SetNetState(display, window, false); }},
        {"unmapped by a window manager",
         [](Display* display, Window window) { XUnmapWindow(display, window); },
         [](Display* display, Window window) { XMapWindow(display, window); }},
    };
    for (const HidingWay& way : ways)
    {
        SCOPED_TRACE(way.name);
        VantorraTest::RunInOwnProcess([&way] { RunHiddenSpell(way, [] {}); });
    }
}

// The focus: lost once when another window takes it (the keys held are let go: their releases go elsewhere),
// gained once when it comes back; a window manager's keyboard grab (a global shortcut) changes nothing.
TEST(LinuxWindowVisibility, FocusLossIsToldOnceLetsTheKeysGoAndAGrabIsNoLoss)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            VisibilityHandler handler;
            RealtimeApplication application(handler);
            application.Open();
            const Window window = glXGetCurrentDrawable();
            X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());
            const Window other =
                XCreateSimpleWindow(user.Get(), DefaultRootWindow(user.Get()), 400, 400, 50, 50, 0, 0, 0);
            XMapWindow(user.Get(), other);
            user.Sync();
            bool keyLetGo = false;
            std::vector<ScriptStep> steps = {
                {"focus to the window",
                 [&]
                 {
                     XSetInputFocus(user.Get(), window, RevertToParent, CurrentTime);
                     user.Sync();
                 },
                 [&] { return handler.mUpdates > 3; }},
                {"a key held",
                 [&]
                 {
                     user.Key(XK_a, true);
                     user.Sync();
                 },
                 [] { return Input::IsKeyDown(Key::A); }},
                {"a grab of the keyboard",
                 [&]
                 {
                     XGrabKeyboard(user.Get(), DefaultRootWindow(user.Get()), False, GrabModeAsync,
                                   GrabModeAsync, CurrentTime);
                     user.Sync();
                 },
                 [&] { return handler.mUpdates > 10; }},
                {"the grab let go",
                 [&]
                 {
                     EXPECT_EQ(0, handler.mFocusLost) << "a grab is no loss of focus";
                     XUngrabKeyboard(user.Get(), CurrentTime);
                     user.Sync();
                 },
                 [&] { return handler.mUpdates > 15; }},
                {"focus to another window",
                 [&]
                 {
                     EXPECT_EQ(0, handler.mFocusLost);
                     XSetInputFocus(user.Get(), other, RevertToParent, CurrentTime);
                     user.Sync();
                 },
                 [&]
                 {
                     keyLetGo = !Input::IsKeyDown(Key::A);
                     return handler.mFocusLost > 0;
                 }},
                {"focus back",
                 [&]
                 {
                     user.Key(XK_a, false);
                     XSetInputFocus(user.Get(), window, RevertToParent, CurrentTime);
                     user.Sync();
                 },
                 [&] { return handler.mFocusGained > 0; }},
            };
            VantorraTest::WindowScript script(std::move(steps));
            handler.mScript = &script;
            application.Run();
            EXPECT_FALSE(script.TimedOut());
            EXPECT_TRUE(keyLetGo) << "the key held stayed down after the focus went";
            EXPECT_EQ(1, handler.mFocusLost);
            EXPECT_EQ(1, handler.mFocusGained);
        });
}

// Under a real window manager (openbox): minimised, the window draws nothing and its main thread sleeps;
// restored, it draws on.
TEST(LinuxWindowVisibility, MinimisedUnderAWindowManagerTheWindowSleeps)
{
    ASSERT_EQ(0, system("command -v openbox > /dev/null"))
        << "openbox is not installed (scripts/install-deps.sh tests)";
    const HidingWay minimise = {
        "minimised by openbox",
        [](Display* display, Window window) { XIconifyWindow(display, window, DefaultScreen(display)); },
        [](Display* display, Window window) { XMapRaised(display, window); }, IsIconified};
    VantorraTest::RunInOwnProcess(
        [&minimise]
        {
            // Its own default configuration, not the user's.
            const std::string config = "/tmp/window-visibility-test-openbox-" + std::to_string(getpid());
            pid_t manager = -1;
            RunHiddenSpell(minimise,
                           [&]
                           {
                               std::fflush(nullptr);
                               manager = fork();
                               if (manager == 0)
                               {
                                   setenv("XDG_CONFIG_HOME", config.c_str(), 1);
                                   execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
                                   _exit(127);
                               }
                               X11TestDisplay probe;
                               const Atom check = XInternAtom(probe.Get(), "_NET_SUPPORTING_WM_CHECK", False);
                               ASSERT_TRUE(WaitFor(
                                   [&]
                                   {
                                       Atom type = None;
                                       int format = 0;
                                       unsigned long count = 0;
                                       unsigned long remaining = 0;
                                       unsigned char* data = nullptr;
                                       XGetWindowProperty(probe.Get(), DefaultRootWindow(probe.Get()), check,
                                                          0, 1, False, XA_WINDOW, &type, &format, &count,
                                                          &remaining, &data);
                                       if (data != nullptr)
                                       {
                                           XFree(data);
                                       }
                                       return count == 1;
                                   }))
                                   << "openbox did not come up";
                           });
            kill(manager, SIGTERM);
            waitpid(manager, nullptr, 0);
            std::system(("rm -rf " + config).c_str());
        });
}

} // namespace
