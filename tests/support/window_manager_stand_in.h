#pragma once

// A stand-in for a window manager on the test's X display: it takes the root window's substructure redirect,
// so a program's map request of a top-level window comes to it and the window stays unmapped until it maps
// it, as under a real window manager. At each map request it reads what a window manager reads from the
// window at that moment (the properties below), then maps it. It honours configure requests, and can iconify
// a window (unmap it and mark it iconic) and show it again. A display that cannot be opened or a redirect
// another client holds fails the test with the reason.

#include <X11/Xlib.h>
#include <string>
#include <vector>

namespace VantorraTest
{

// A window's properties as a window manager found them when it was asked to map it.
struct MappedWindowRecord
{
    Window window = 0;
    bool hasClass = false;
    std::string instanceName;
    std::string className;
    // WM_NAME and WM_ICON_NAME as text of the locale, _NET_WM_NAME and _NET_WM_ICON_NAME as UTF-8 bytes.
    std::string name;
    std::string iconName;
    std::string utf8Name;
    std::string utf8IconName;
    // The type of _NET_WM_NAME's data ("UTF8_STRING" when right).
    std::string utf8NameType;
    long processId = 0;
    std::string clientMachine;
    // _NET_WM_ICON's 32-bit items.
    std::vector<unsigned long> icons;
    bool takesInputFocus = false;
    std::vector<std::string> protocols;
};

// The window's properties now, read as a window manager reads them.
MappedWindowRecord ReadWindowRecord(Display* display, Window window);

class WindowManagerStandIn
{
public:
    WindowManagerStandIn();
    ~WindowManagerStandIn();
    WindowManagerStandIn(const WindowManagerStandIn&) = delete;
    WindowManagerStandIn& operator=(const WindowManagerStandIn&) = delete;

    bool IsActive() const { return mActive; }
    Display* Get() const { return mDisplay; }

    // Handles every request the server has for it so far: map requests are recorded and granted, configure
    // requests granted. Gives the number of map requests it handled.
    int Poll();
    const std::vector<MappedWindowRecord>& MapRequests() const { return mRecords; }

    // What a window manager does when the player minimises the window, and when they bring it back.
    void Iconify(Window window);
    void Restore(Window window);

private:
    void SetState(Window window, long state);

    Display* mDisplay;
    bool mActive;
    std::vector<MappedWindowRecord> mRecords;
};

} // namespace VantorraTest
