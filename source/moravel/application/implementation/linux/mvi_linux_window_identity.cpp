#include "moravel/application/implementation/linux/mvi_linux_window_identity.h"

#include "moravel/application/mv_window_identity.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>
#include <vector>

namespace mvImplementation
{

namespace
{

void SetClass(Display* display, Window window)
{
    std::string instanceName = Moravel::Application::GetWindowInstanceName();
    std::string className = Moravel::Application::GetWindowClassName();
    XClassHint hint = {};
    hint.res_name = &instanceName[0];
    hint.res_class = &className[0];
    XSetClassHint(display, window, &hint);
}

// A desktop ties _NET_WM_PID to the machine named in WM_CLIENT_MACHINE (to end a program that no longer
// answers, for one), so the two come together.
void SetProcessAndMachine(Display* display, Window window)
{
    const long process = static_cast<long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&process), 1);
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) != 0)
    {
        return;
    }
    char* names[] = {host};
    XTextProperty machine = {};
    if (XStringListToTextProperty(names, 1, &machine) != 0)
    {
        XSetWMClientMachine(display, window, &machine);
        XFree(machine.value);
    }
}

// Xlib wants the 32-bit items of a property as longs.
void SetIcons(Display* display, Window window)
{
    const std::vector<Moravel::Core::uint32> packed =
        Moravel::Application::PackWindowIcons(Moravel::Application::GetWindowIcons());
    if (packed.empty())
    {
        return;
    }
    const std::vector<unsigned long> items(packed.begin(), packed.end());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()),
                    static_cast<int>(items.size()));
}

// The window takes the keyboard focus from the window manager and opens in its normal state.
void SetHints(Display* display, Window window)
{
    XWMHints* hints = XAllocWMHints();
    if (hints == nullptr)
    {
        return;
    }
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    XSetWMHints(display, window, hints);
    XFree(hints);
}

void SetUtf8Property(Display* display, Window window, const char* name, const std::string& value)
{
    XChangeProperty(display, window, XInternAtom(display, name, False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
}

} // namespace

void DescribeProgramWindow(Display* display, Window window)
{
    SetClass(display, window);
    SetProcessAndMachine(display, window);
    SetIcons(display, window);
    SetHints(display, window);
}

// The old names take the title as STRING (Latin-1) where it fits and as COMPOUND_TEXT where it does not;
// desktops of today read the UTF-8 names.
void SetWindowNames(Display* display, Window window, const std::string& title)
{
    char* list[] = {const_cast<char*>(title.c_str())};
    XTextProperty text = {};
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &text) >= Success)
    {
        XSetWMName(display, window, &text);
        XSetWMIconName(display, window, &text);
        XFree(text.value);
    }
    else
    {
        XStoreName(display, window, title.c_str());
        XSetIconName(display, window, title.c_str());
    }
    SetUtf8Property(display, window, "_NET_WM_NAME", title);
    SetUtf8Property(display, window, "_NET_WM_ICON_NAME", title);
}

} // namespace mvImplementation
