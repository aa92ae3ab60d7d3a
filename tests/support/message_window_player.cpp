// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "support/message_window_player.h"

#include "support/hang_limit.h"
#include "support/x11_test_display.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace VantorraTest
{

namespace
{

// 50 ms each, up to the tests' one bound: the window of a program started on a busy machine may be slow.
const int kAttempts = static_cast<int>(std::chrono::milliseconds(kHangLimit).count() / 50);

void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

Window WaitForWindow(X11TestDisplay& user, const std::string& title)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        const Window window = user.FindWindow(title);
        XWindowAttributes attributes = {};
        if (window != 0 && XGetWindowAttributes(user.Get(), window, &attributes) != 0 &&
            attributes.map_state == IsViewable)
        {
            return window;
        }
        Pause();
    }
    return 0;
}

// The dark pixels in the given rows of the window (0 when they cannot be read).
int DarkPixels(X11TestDisplay& user, Window window, int top, int rows, int width)
{
    XImage* image = XGetImage(user.Get(), window, 0, std::max(0, top), static_cast<unsigned int>(width),
                              static_cast<unsigned int>(std::max(1, rows)), AllPlanes, ZPixmap);
    int dark = 0;
    for (int y = 0; image != nullptr && y < image->height; ++y)
    {
        for (int x = 0; x < image->width; ++x)
        {
            dark += ((XGetPixel(image, x, y) & 0xFFFFFF) == 0) ? 1 : 0;
        }
    }
    if (image != nullptr)
    {
        XDestroyImage(image);
    }
    return dark;
}

// Text is black on white: some dark pixels above the buttons once the window has drawn itself.
bool ShowsText(X11TestDisplay& user, Window window)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        XWindowAttributes attributes = {};
        XGetWindowAttributes(user.Get(), window, &attributes);
        if (DarkPixels(user, window, 0, attributes.height - 60, attributes.width) > 10)
        {
            return true;
        }
        Pause();
    }
    return false;
}

// The buttons are drawn after the text: once their top edge shows, the 16 rows above it, the margin that
// keeps the text's last line clear of the buttons, must be white.
bool TextEndsAboveTheButtons(X11TestDisplay& user, Window window)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        XWindowAttributes attributes = {};
        XGetWindowAttributes(user.Get(), window, &attributes);
        const int buttonTop = attributes.height - 16 - 28;
        if (DarkPixels(user, window, buttonTop, 1, attributes.width) > 0)
        {
            return DarkPixels(user, window, buttonTop - 16, 16, attributes.width) == 0;
        }
        Pause();
    }
    return false;
}

bool HasFocus(X11TestDisplay& user, Window window)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(user.Get(), &focus, &revert);
        if (focus == window)
        {
            return true;
        }
        Pause();
    }
    return false;
}

// The buttons sit centred along the bottom: 96 wide, 28 high, 12 apart, 16 above the bottom edge.
void Click(X11TestDisplay& user, Window window, int button, int buttonCount)
{
    XWindowAttributes attributes = {};
    XGetWindowAttributes(user.Get(), window, &attributes);
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(user.Get(), window, DefaultRootWindow(user.Get()), 0, 0, &rootX, &rootY, &child);
    const int rowWidth = buttonCount * 96 + (buttonCount - 1) * 12;
    const int x = (attributes.width - rowWidth) / 2 + button * 108 + 48;
    const int y = attributes.height - 16 - 14;
    user.MovePointer(rootX + x, rootY + y);
    user.Button(1, true);
    user.Button(1, false);
}

int Play(const std::string& title, MessageWindowAnswer answer, pid_t program)
{
    X11TestDisplay user;
    const Window window = user.IsOpen() ? WaitForWindow(user, title) : 0;
    if (window == 0)
    {
        return 2;
    }
    if (!ShowsText(user, window))
    {
        return 3;
    }
    if (!HasFocus(user, window))
    {
        return 4;
    }
    // A window that shows its text wrongly is still closed, so that the program under test goes on and the
    // test fails at once.
    const int seen = TextEndsAboveTheButtons(user, window) ? 0 : 5;
    switch (answer)
    {
    case MessageWindowAnswer::Return:
    case MessageWindowAnswer::KeypadEnter:
    case MessageWindowAnswer::Escape:
    {
        const KeySym key = (answer == MessageWindowAnswer::Return)        ? XK_Return
                           : (answer == MessageWindowAnswer::KeypadEnter) ? XK_KP_Enter
                                                                          : XK_Escape;
        user.Key(key, true);
        user.Key(key, false);
        break;
    }
    case MessageWindowAnswer::ClickOnlyButton:
        Click(user, window, 0, 1);
        break;
    case MessageWindowAnswer::ClickFirstOfTwo:
        Click(user, window, 0, 2);
        break;
    case MessageWindowAnswer::ClickSecondOfTwo:
        Click(user, window, 1, 2);
        break;
    case MessageWindowAnswer::CloseButton:
        user.SendDeleteWindow(window);
        break;
    case MessageWindowAnswer::Destroyed:
        XDestroyWindow(user.Get(), window);
        break;
    case MessageWindowAnswer::Killed:
        XKillClient(user.Get(), window);
        break;
    case MessageWindowAnswer::Terminated:
        kill(program, SIGTERM);
        break;
    case MessageWindowAnswer::HungUp:
        kill(program, SIGHUP);
        break;
    case MessageWindowAnswer::Interrupted:
        kill(program, SIGINT);
        break;
    }
    user.Sync();
    return seen;
}

} // namespace

pid_t StartMessageWindowPlayer(const std::string& title, MessageWindowAnswer answer, pid_t program)
{
    const pid_t parent = getpid();
    const pid_t player = fork();
    if (player == 0)
    {
        _exit(Play(title, answer, program > 0 ? program : parent));
    }
    return player;
}

int WaitForPlayer(pid_t player)
{
    int status = 0;
    if (player <= 0 || waitpid(player, &status, 0) != player || !WIFEXITED(status))
    {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace VantorraTest
