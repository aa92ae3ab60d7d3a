// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "support/x11_test_display.h"

#include "support/child_process.h"
#include "support/hang_limit.h"
#include "support/test_display_connection.h"

#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

XErrorHandler sOtherErrors = nullptr;

// The windows a test looks at belong to other programs, which may destroy or unmap one between two of our
// requests (a program that ends, or shows a message window in place of its own). A request on such a window
// then just fails (the call returns 0 or nothing) instead of ending the test process, as Xlib's default
// handler would. Every other error goes to the handler that was there before.
int ToleratingVanishedWindows(Display* display, XErrorEvent* error)
{
    const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable ||
                      (error->error_code == BadMatch && error->request_code == X_GetImage);
    if (gone)
    {
        return 0;
    }
    return sOtherErrors != nullptr ? sOtherErrors(display, error) : 0;
}

} // namespace

namespace VantorraTest
{

X11TestDisplay::X11TestDisplay() : mDisplay(nullptr)
{
    std::string error;
    mDisplay = OpenTestDisplay(error);
    if (nullptr == mDisplay)
    {
        ADD_FAILURE() << error;
        return;
    }
    const XErrorHandler previous = XSetErrorHandler(ToleratingVanishedWindows);
    if (previous != ToleratingVanishedWindows)
    {
        sOtherErrors = previous;
    }
}

X11TestDisplay::~X11TestDisplay()
{
    if (mDisplay != nullptr)
    {
        XCloseDisplay(mDisplay);
    }
}

std::string X11TestDisplay::WindowName(Window window) const
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(mDisplay, window, &name) != 0 && name != nullptr)
    {
        result = name;
        XFree(name);
    }
    return result;
}

Window X11TestDisplay::FindWindow(const std::string& name) const
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &root, &parent, &children, &count) == 0)
    {
        return 0;
    }
    for (unsigned int i = 0; i < count; ++i)
    {
        if (WindowName(children[i]) == name)
        {
            found = children[i];
        }
    }
    if (children != nullptr)
    {
        XFree(children);
    }
    return found;
}

void X11TestDisplay::MovePointer(int x, int y)
{
    XTestFakeMotionEvent(mDisplay, -1, x, y, CurrentTime);
}

void X11TestDisplay::Key(KeySym symbol, bool down)
{
    const KeyCode code = XKeysymToKeycode(mDisplay, symbol);
    ASSERT_NE(0, code) << "no key for symbol " << symbol;
    XTestFakeKeyEvent(mDisplay, code, down ? True : False, CurrentTime);
}

void X11TestDisplay::Button(unsigned int button, bool down)
{
    XTestFakeButtonEvent(mDisplay, button, down ? True : False, CurrentTime);
}

void X11TestDisplay::SendDeleteWindow(Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(mDisplay, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(mDisplay, window, False, NoEventMask, &event);
}

void X11TestDisplay::Sync()
{
    XSync(mDisplay, False);
}

WindowScript::WindowScript(std::vector<ScriptStep> steps)
    : mSteps(std::move(steps)), mIndex(0), mStarted(false), mTimedOut(false), mDeadline(0.0)
{
}

bool WindowScript::Advance()
{
    while (mIndex < mSteps.size())
    {
        ScriptStep& step = mSteps[mIndex];
        if (!mStarted)
        {
            mStarted = true;
            mDeadline = Now() + static_cast<double>(kHangLimit.count());
            if (step.action)
            {
                step.action();
            }
            // The effect of an action shows at the earliest in the next pass.
            return true;
        }
        if (step.done && !step.done())
        {
            if (Now() > mDeadline)
            {
                ADD_FAILURE() << "window script step did not finish within " << kHangLimit.count()
                              << " s: " << step.name;
                mTimedOut = true;
                return false;
            }
            return true;
        }
        ++mIndex;
        mStarted = false;
    }
    return false;
}

// A private Xvfb for one window test. Tests run in parallel share the
// outer X server, where their pointer and key events would reach each
// other's windows; a server of their own keeps them apart. It is ready once
// it has written its display number, however long a busy machine takes. It
// does not reset when its last client leaves (a connection made during the
// reset is refused), unless the test asks it to end then.
class PrivateXServer
{
public:
    explicit PrivateXServer(const std::vector<std::string>& extraArguments) : mPid(-1)
    {
        int ready[2];
        if (pipe(ready) != 0)
        {
            ADD_FAILURE() << "cannot make a pipe for Xvfb";
            return;
        }
        mPid = fork();
        if (mPid == 0)
        {
            // The server goes down with the test process, however it ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            std::vector<std::string> arguments = {"Xvfb", "-displayfd", fd, "-screen", "0", "1920x1080x24",
                                                  "-nolisten", "tcp"};
            if (std::find(extraArguments.begin(), extraArguments.end(), "-terminate") == extraArguments.end())
            {
                arguments.push_back("-noreset");
            }
            arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
            std::vector<char*> argv;
            for (std::string& argument : arguments)
            {
                argv.push_back(argument.data());
            }
            argv.push_back(nullptr);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        char c = 0;
        while (read(ready[0], &c, 1) == 1 && c != '\n')
        {
            number += c;
        }
        close(ready[0]);
        if (mPid < 0 || number.empty())
        {
            ADD_FAILURE() << "Xvfb did not start";
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }

    ~PrivateXServer() { End(); }

    void End()
    {
        if (mPid > 0)
        {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
            mPid = -1;
        }
    }

    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

private:
    pid_t mPid;
};

namespace
{

// The server of the process RunInOwnProcess made, while its body runs.
PrivateXServer* sOwnServer = nullptr;

} // namespace

void RunInOwnProcess(const std::function<void()>& body)
{
    RunInOwnProcess(body, {});
}

namespace
{

// The body of a child process with an X server of its own.
std::function<void()> WithOwnXServer(const std::function<void()>& body,
                                     const std::vector<std::string>& serverArguments)
{
    return [&body, serverArguments]
    {
        PrivateXServer server(serverArguments);
        sOwnServer = &server;
        if (!::testing::Test::HasFailure())
        {
            body();
        }
        sOwnServer = nullptr;
    };
}

} // namespace

void RunInOwnProcess(const std::function<void()>& body, const std::vector<std::string>& serverArguments)
{
    RunInChildProcess(WithOwnXServer(body, serverArguments));
}

void RunInOwnFreshProcess(const std::function<void()>& body, const std::vector<std::string>& serverArguments)
{
    RunInFreshChildProcess(WithOwnXServer(body, serverArguments));
}

void EndOwnXServer()
{
    ASSERT_NE(nullptr, sOwnServer) << "no X server of this process to end";
    sOwnServer->End();
}

} // namespace VantorraTest
