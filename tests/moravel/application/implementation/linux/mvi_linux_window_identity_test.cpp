// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "moravel/application/implementation/mvi_platform.h"
#include "moravel/application/mv_application_handler_interface.h"
#include "moravel/application/mv_realtime_application.h"
#include "moravel/application/mv_window_identity.h"
#include "support/hang_limit.h"
#include "support/window_manager_stand_in.h"
#include "support/x11_test_display.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

using Moravel::Application::RealtimeApplication;
using Moravel::Application::WindowIcon;
using Moravel::Application::WindowProperties;
using VantorraTest::MappedWindowRecord;
using VantorraTest::ScriptStep;
using VantorraTest::WindowManagerStandIn;

// A title that STRING cannot hold in full but COMPOUND_TEXT can, and one with a character neither can.
const char* const kOpeningTitle = "Vantorra! Démo v0.4.8";
const char* const kChangedTitle = "Vantorra — Rennstrecke ✓";

class IdentityHandler : public Moravel::Application::ApplicationHandlerInterface
{
public:
    void GetWindowProperties(WindowProperties& properties) override { properties = mWanted; }
    void SetApplication(RealtimeApplication* application) override { mApplication = application; }
    void OnRealtimeUpdate() override
    {
        if (mScript != nullptr && !mScript->Advance())
        {
            mApplication->Close();
        }
    }

    WindowProperties mWanted;
    RealtimeApplication* mApplication = nullptr;
    VantorraTest::WindowScript* mScript = nullptr;
};

WindowIcon PlainIcon(Moravel::Graphics::PixelSpace side, Moravel::Core::uint32 colour)
{
    WindowIcon icon;
    icon.width = side;
    icon.height = side;
    icon.pixels.assign(static_cast<size_t>(side) * side, colour);
    // A transparent corner, so straight alpha is seen to arrive as given.
    icon.pixels[0] = 0x00FFFFFFu;
    return icon;
}

void SetTestIdentity()
{
    Moravel::Application::SetWindowClass("vantorra", "Vantorra");
    Moravel::Application::SetWindowIcons({PlainIcon(16, 0xFFE08020u), PlainIcon(32, 0x80203040u)});
}

std::vector<unsigned long> ExpectedIcons()
{
    const std::vector<Moravel::Core::uint32> packed =
        Moravel::Application::PackWindowIcons(Moravel::Application::GetWindowIcons());
    return std::vector<unsigned long>(packed.begin(), packed.end());
}

std::string ThisHostName()
{
    char host[256] = {};
    gethostname(host, sizeof(host) - 1);
    return host;
}

// What every window of the program must show a window manager the moment it asks to be mapped.
void ExpectIdentity(const MappedWindowRecord& record, const std::string& title, pid_t process)
{
    EXPECT_TRUE(record.hasClass);
    EXPECT_EQ("vantorra", record.instanceName);
    EXPECT_EQ("Vantorra", record.className);
    EXPECT_EQ(title, record.name);
    EXPECT_EQ(title, record.iconName);
    EXPECT_EQ(title, record.utf8Name);
    EXPECT_EQ(title, record.utf8IconName);
    EXPECT_EQ("UTF8_STRING", record.utf8NameType);
    EXPECT_EQ(static_cast<long>(process), record.processId);
    EXPECT_EQ(ThisHostName(), record.clientMachine);
    EXPECT_EQ(ExpectedIcons(), record.icons);
    EXPECT_TRUE(record.takesInputFocus);
}

bool WaitForMapRequests(WindowManagerStandIn& manager, size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + VantorraTest::kHangLimit;
    while (manager.MapRequests().size() < count && std::chrono::steady_clock::now() < deadline)
    {
        manager.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return manager.MapRequests().size() >= count;
}

// The window opens with the program's title, class, process, machine, icons and protocols all set before it
// asks to be mapped, and only the window the program keeps is ever mapped (not the one the first GL context
// is made on). A title change renames it in both encodings at once, and a window rebuilt for new properties
// says all of it again before it is mapped.
TEST(LinuxWindowIdentity, EveryWindowSaysWhoItIsBeforeItIsMapped)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            WindowManagerStandIn manager;
            ASSERT_TRUE(manager.IsActive());
            SetTestIdentity();
            IdentityHandler handler;
            handler.mWanted.width = 320;
            handler.mWanted.height = 240;
            handler.mWanted.title = kOpeningTitle;
            RealtimeApplication application(handler);
            application.Open();
            ASSERT_TRUE(WaitForMapRequests(manager, 1));

            ASSERT_EQ(1u, manager.MapRequests().size());
            const MappedWindowRecord& opened = manager.MapRequests()[0];
            EXPECT_EQ(glXGetCurrentDrawable(), opened.window);
            ExpectIdentity(opened, kOpeningTitle, getpid());
            EXPECT_EQ(std::vector<std::string>({"WM_DELETE_WINDOW", "_NET_WM_PING"}), opened.protocols);

            MappedWindowRecord renamed;
            WindowProperties bigger = handler.mWanted;
            bigger.width = 400;
            bigger.title.clear();
            std::vector<ScriptStep> steps = {
                {"rename", [&] { application.SetWindowTitle(kChangedTitle); },
                 [&]
                 {
                     renamed = VantorraTest::ReadWindowRecord(manager.Get(), opened.window);
                     return renamed.utf8Name == kChangedTitle;
                 }},
                {"rebuild", [&] { application.SetWindowProperties(bigger); },
                 [&] { return manager.Poll() > 0 || manager.MapRequests().size() > 1; }},
            };
            VantorraTest::WindowScript script(std::move(steps));
            handler.mScript = &script;
            application.Run();
            EXPECT_FALSE(script.TimedOut());

            EXPECT_EQ(kChangedTitle, renamed.utf8IconName);
            // The old encodings hold what they can; the check mark has no place in them.
            EXPECT_FALSE(renamed.name.empty());
            EXPECT_EQ(renamed.name, renamed.iconName);
            EXPECT_EQ(0u, renamed.name.find("Vantorra "));

            ASSERT_EQ(2u, manager.MapRequests().size());
            const MappedWindowRecord& rebuilt = manager.MapRequests()[1];
            EXPECT_NE(opened.window, rebuilt.window);
            EXPECT_EQ(kChangedTitle, rebuilt.utf8Name);
            EXPECT_EQ(kChangedTitle, rebuilt.utf8IconName);
            EXPECT_EQ("vantorra", rebuilt.instanceName);
            EXPECT_EQ(ExpectedIcons(), rebuilt.icons);
            EXPECT_EQ(static_cast<long>(getpid()), rebuilt.processId);
        });
}

// One event the program's own connection received about its windows: a property change or a map.
struct WindowEvent
{
    Window window;
    bool isMap;
    std::string property;
};

// Looks at the queue without taking anything out: the loop still gets every event.
Bool NoteWindowEvent(Display* display, XEvent* event, XPointer events)
{
    std::vector<WindowEvent>& noted = *reinterpret_cast<std::vector<WindowEvent>*>(events);
    if (event->type == MapNotify)
    {
        noted.push_back({event->xmap.window, true, ""});
    }
    else if (event->type == PropertyNotify && event->xproperty.state == PropertyNewValue)
    {
        char* name = XGetAtomName(display, event->xproperty.atom);
        noted.push_back({event->xproperty.window, false, name});
        XFree(name);
    }
    return False;
}

// Without a window manager a map happens at once, and the program's connection gets the map and every change
// of its window's properties in the order the server made them: nothing that says who the window is may
// change after the map.
TEST(LinuxWindowIdentity, NothingThatSaysWhoTheWindowIsChangesAfterItIsMapped)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            SetTestIdentity();
            IdentityHandler handler;
            handler.mWanted.width = 320;
            handler.mWanted.height = 240;
            handler.mWanted.title = kOpeningTitle;
            RealtimeApplication application(handler);
            application.Open();
            Display* display = glXGetCurrentDisplay();
            ASSERT_NE(nullptr, display);
            XSync(display, False);
            std::vector<WindowEvent> events;
            XEvent unused;
            XCheckIfEvent(display, &unused, NoteWindowEvent, reinterpret_cast<XPointer>(&events));

            const Window window = glXGetCurrentDrawable();
            const std::vector<std::string> identity = {
                "WM_CLASS",    "WM_NAME",           "_NET_WM_NAME", "WM_ICON_NAME", "_NET_WM_ICON_NAME",
                "_NET_WM_PID", "WM_CLIENT_MACHINE", "_NET_WM_ICON", "WM_HINTS",     "WM_PROTOCOLS"};
            std::vector<std::string> setBeforeMap;
            int maps = 0;
            for (const WindowEvent& event : events)
            {
                if (event.isMap)
                {
                    EXPECT_EQ(window, event.window) << "only the window kept is mapped";
                    ++maps;
                }
                else if (event.window == window &&
                         std::find(identity.begin(), identity.end(), event.property) != identity.end())
                {
                    EXPECT_EQ(0, maps) << event.property << " changed after the window was mapped";
                    setBeforeMap.push_back(event.property);
                }
            }
            EXPECT_EQ(1, maps);
            for (const std::string& property : identity)
            {
                EXPECT_NE(setBeforeMap.end(), std::find(setBeforeMap.begin(), setBeforeMap.end(), property))
                    << property << " was not set before the map";
            }
            application.Close();
        });
}

// Without a GL 3.2 context the window of the first context is the one kept: it is mapped, described in full.
TEST(LinuxWindowIdentity, TheWindowOfTheLegacyContextSaysWhoItIsBeforeItIsMapped)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            setenv("MESA_GL_VERSION_OVERRIDE", "3.1", 1);
            WindowManagerStandIn manager;
            ASSERT_TRUE(manager.IsActive());
            SetTestIdentity();
            IdentityHandler handler;
            handler.mWanted.width = 320;
            handler.mWanted.height = 240;
            handler.mWanted.title = kOpeningTitle;
            RealtimeApplication application(handler);
            application.Open();
            ASSERT_TRUE(WaitForMapRequests(manager, 1));
            ASSERT_EQ(1u, manager.MapRequests().size());
            EXPECT_EQ(glXGetCurrentDrawable(), manager.MapRequests()[0].window);
            ExpectIdentity(manager.MapRequests()[0], kOpeningTitle, getpid());
            application.Close();
        });
}

// Without a title of its own the window still opens named, with the framework's name.
TEST(LinuxWindowIdentity, AWindowWithoutATitleOpensWithTheFrameworksName)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            WindowManagerStandIn manager;
            ASSERT_TRUE(manager.IsActive());
            IdentityHandler handler;
            handler.mWanted.width = 320;
            handler.mWanted.height = 240;
            RealtimeApplication application(handler);
            application.Open();
            ASSERT_TRUE(WaitForMapRequests(manager, 1));
            EXPECT_EQ("Moravel Project", manager.MapRequests()[0].utf8Name);
            EXPECT_EQ("Moravel Project", manager.MapRequests()[0].name);
            application.Close();
        });
}

// The message window of a refused start or a fatal error is listed under the program too: same class,
// process and machine, and its own title in both encodings.
TEST(LinuxWindowIdentity, TheMessageWindowSharesTheProgramsClass)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            WindowManagerStandIn manager;
            ASSERT_TRUE(manager.IsActive());
            std::fflush(nullptr);
            const pid_t program = fork();
            if (program == 0)
            {
                SetTestIdentity();
                _exit(mvImplementation::RunMessageWindow("Vantorra: Störung", "The game cannot start.",
                                                         {"Okay"}));
            }
            ASSERT_TRUE(WaitForMapRequests(manager, 1));
            SetTestIdentity();
            const MappedWindowRecord& box = manager.MapRequests()[0];
            ExpectIdentity(box, "Vantorra: Störung", program);
            VantorraTest::X11TestDisplay user;
            user.SendDeleteWindow(box.window);
            user.Sync();
            int status = -1;
            waitpid(program, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status;
        });
}

} // namespace
