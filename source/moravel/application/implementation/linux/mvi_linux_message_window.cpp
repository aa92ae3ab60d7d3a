// The message window: plain Xlib on a connection of its own, with a core font, so it needs neither the game's
// window nor its GL context nor any font file of ours, and still shows when the game's window is gone or
// never came. However it goes, it gives an answer: closed by the player, destroyed by another program, or
// asked to end by a signal (the program then ends as when the player closes it); a connection killed from
// outside ends the program through the X error handlers.

#include "moravel/application/implementation/linux/mvi_linux_application_window.h"
#include "moravel/application/implementation/linux/mvi_linux_ending_signals.h"
#include "moravel/application/implementation/linux/mvi_linux_window_identity.h"
#include "moravel/application/implementation/mvi_platform.h"
#include "moravel/application/mv_message_window_layout.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <algorithm>
#include <poll.h>

namespace mvImplementation
{

namespace
{

struct MessageWindow
{
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    bool fontLoaded = false;
    std::vector<std::string> labels;
    Moravel::Application::MessageWindowLayout layout;
    Atom deleteWindow = 0;
};

int TextWidth(const MessageWindow& box, const std::string& text)
{
    return XTextWidth(box.font, text.c_str(), static_cast<int>(text.size()));
}

// "fixed" is on every X server; the server's default font of the GC stands in where it is not.
bool LoadFont(MessageWindow& box)
{
    box.font = XLoadQueryFont(box.display, "fixed");
    box.fontLoaded = (box.font != nullptr);
    if (box.font == nullptr)
    {
        box.font =
            XQueryFont(box.display, XGContextFromGC(DefaultGC(box.display, DefaultScreen(box.display))));
    }
    return box.font != nullptr;
}

void Layout(MessageWindow& box, const std::string& title, const std::string& message)
{
    Moravel::Application::MessageWindowFont font;
    font.ascent = box.font->ascent;
    font.descent = box.font->descent;
    font.widthOf = [&box](const std::string& text) { return TextWidth(box, text); };
    box.layout =
        Moravel::Application::LayOutMessageWindow(title, message, static_cast<int>(box.labels.size()), font);
}

void Draw(const MessageWindow& box)
{
    const Moravel::Application::MessageWindowLayout& layout = box.layout;
    const int screen = DefaultScreen(box.display);
    XSetForeground(box.display, box.gc, WhitePixel(box.display, screen));
    XFillRectangle(box.display, box.window, box.gc, 0, 0, static_cast<unsigned int>(layout.width),
                   static_cast<unsigned int>(layout.height));
    XSetForeground(box.display, box.gc, BlackPixel(box.display, screen));
    for (size_t i = 0; i < layout.lines.size(); ++i)
    {
        const std::string& line = layout.lines[i];
        XDrawString(box.display, box.window, box.gc, Moravel::Application::kMessageWindowMargin,
                    layout.baselines[i], line.c_str(), static_cast<int>(line.size()));
    }
    for (size_t i = 0; i < layout.buttons.size(); ++i)
    {
        const Moravel::Application::MessageWindowBox& button = layout.buttons[i];
        XDrawRectangle(box.display, box.window, box.gc, button.x, button.y,
                       static_cast<unsigned int>(button.width), static_cast<unsigned int>(button.height));
        const std::string& label = box.labels[i];
        const int labelX = button.x + (button.width - TextWidth(box, label)) / 2;
        const int labelY = button.y + (button.height + box.font->ascent - box.font->descent) / 2;
        XDrawString(box.display, box.window, box.gc, labelX, labelY, label.c_str(),
                    static_cast<int>(label.size()));
    }
    XFlush(box.display);
}

// A window manager may not have mapped the window when it says so to us; a refused focus is harmless then,
// and must not end the program through Xlib's default error handler.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*error*/)
{
    return 0;
}

void TakeFocus(const MessageWindow& box)
{
    XSync(box.display, False);
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(IgnoreXError);
    XSetInputFocus(box.display, box.window, RevertToPointerRoot, CurrentTime);
    XSync(box.display, False);
    XSetErrorHandler(previous);
}

void DescribeToWindowManager(const MessageWindow& box, const std::string& title)
{
    // The game's class, so a desktop lists the box under the game.
    DescribeProgramWindow(box.display, box.window);
    SetWindowNames(box.display, box.window, title);
    Atom deleteWindow = box.deleteWindow;
    XSetWMProtocols(box.display, box.window, &deleteWindow, 1);
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PPosition | PMinSize | PMaxSize;
    hints->min_width = hints->max_width = box.layout.width;
    hints->min_height = hints->max_height = box.layout.height;
    XSetWMNormalHints(box.display, box.window, hints);
    XFree(hints);
    const Atom windowType = XInternAtom(box.display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(box.display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(box.display, box.window, windowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    // Above the game's window, full screen or not.
    const Window owner = GetOpenApplicationWindow();
    if (owner != 0)
    {
        XSetTransientForHint(box.display, box.window, owner);
    }
}

void CreateBoxWindow(MessageWindow& box, const std::string& title)
{
    const int screen = DefaultScreen(box.display);
    const int width = box.layout.width;
    const int height = box.layout.height;
    const int x = std::max(0, (DisplayWidth(box.display, screen) - width) / 2);
    const int y = std::max(0, (DisplayHeight(box.display, screen) - height) / 2);
    box.window = XCreateSimpleWindow(box.display, RootWindow(box.display, screen), x, y,
                                     static_cast<unsigned int>(width), static_cast<unsigned int>(height), 1,
                                     BlackPixel(box.display, screen), WhitePixel(box.display, screen));
    box.deleteWindow = XInternAtom(box.display, "WM_DELETE_WINDOW", False);
    DescribeToWindowManager(box, title);
    XSelectInput(box.display, box.window,
                 ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    box.gc = XCreateGC(box.display, box.window, 0, nullptr);
    XSetFont(box.display, box.gc, box.font->fid);
    XMapRaised(box.display, box.window);
}

int ButtonAt(const MessageWindow& box, int x, int y)
{
    const std::vector<Moravel::Application::MessageWindowBox>& buttons = box.layout.buttons;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const Moravel::Application::MessageWindowBox& button = buttons[i];
        if (x >= button.x && x < button.x + button.width && y >= button.y && y < button.y + button.height)
        {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

// The number of the chosen button once the event closes the window, else 0.
int ChoiceOf(const MessageWindow& box, XEvent& event)
{
    const int last = static_cast<int>(box.labels.size());
    switch (event.type)
    {
    case Expose:
        if (event.xexpose.count == 0)
        {
            Draw(box);
        }
        return 0;
    case MapNotify:
        TakeFocus(box);
        return 0;
    case KeyPress:
    {
        const KeySym symbol = XLookupKeysym(&event.xkey, 0);
        if (symbol == XK_Return || symbol == XK_KP_Enter)
        {
            return 1;
        }
        return (symbol == XK_Escape) ? last : 0;
    }
    case ButtonRelease:
        return (event.xbutton.button == Button1) ? ButtonAt(box, event.xbutton.x, event.xbutton.y) : 0;
    case ClientMessage:
        return (static_cast<Atom>(event.xclient.data.l[0]) == box.deleteWindow) ? last : 0;
    default:
        return 0;
    }
}

// Another program destroyed the window (xdotool windowclose): as good as its close button, and there is no
// window left to release.
bool IsDestroyed(MessageWindow& box, const XEvent& event)
{
    if (event.type != DestroyNotify || event.xdestroywindow.window != box.window)
    {
        return false;
    }
    box.window = 0;
    return true;
}

// The next choice the player makes, or the close button's when the window is destroyed or a signal asks the
// program to end. Between events it waits for either the X connection or the signal's wake-up.
int WaitForChoice(MessageWindow& box)
{
    const int last = static_cast<int>(box.labels.size());
    for (;;)
    {
        if (IsEndingRequested())
        {
            return last;
        }
        if (XPending(box.display) == 0)
        {
            pollfd waits[2] = {{ConnectionNumber(box.display), POLLIN, 0},
                               {EndingRequestDescriptor(), POLLIN, 0}};
            poll(waits, waits[1].fd >= 0 ? 2 : 1, -1);
            continue;
        }
        XEvent event;
        XNextEvent(box.display, &event);
        if (IsDestroyed(box, event))
        {
            return last;
        }
        const int chosen = ChoiceOf(box, event);
        if (chosen != 0)
        {
            return chosen;
        }
    }
}

void Release(MessageWindow& box)
{
    if (box.gc != nullptr)
    {
        XFreeGC(box.display, box.gc);
    }
    if (box.window != 0)
    {
        XDestroyWindow(box.display, box.window);
    }
    if (box.font != nullptr)
    {
        if (box.fontLoaded)
        {
            XFreeFont(box.display, box.font);
        }
        else
        {
            XFreeFontInfo(nullptr, box.font, 1);
        }
    }
    XCloseDisplay(box.display);
}

} // namespace

int RunMessageWindow(const std::string& title, const std::string& message,
                     const std::vector<std::string>& labels)
{
    // Before the window can be seen; in place already where the game runs.
    InstallEndingSignalHandlers();
    InstallXErrorHandlers();
    MessageWindow box;
    box.display = XOpenDisplay(nullptr);
    if (box.display == nullptr)
    {
        return 0;
    }
    box.labels = labels.empty() ? std::vector<std::string>{"Okay"} : labels;
    if (!LoadFont(box))
    {
        Release(box);
        return 0;
    }
    Layout(box, title, message);
    CreateBoxWindow(box, title);
    const int chosen = WaitForChoice(box);
    Release(box);
    return chosen;
}

} // namespace mvImplementation
