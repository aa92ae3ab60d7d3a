// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "support/window_manager_stand_in.h"

#include "support/test_display_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace VantorraTest
{

namespace
{

// Plays the window manager for a test over a connection of its own. The constructor claims the
// redirect on the root window, Poll answers the requests that gather in the event queue, and
// SetState keeps the state properties in step with mapping and unmapping. ReadWindowRecord turns a
// window's properties into plain strings and numbers through the small readers above it. X errors
// arrive later than the request that caused them, so the constructor learns of a refused redirect
// through this flag, which the process-wide error handler sets.
bool sRedirectRefused = false;

// The redirect another client holds is noted; a request on a window its program has destroyed meanwhile (a
// window replaced by another) just fails, as it does for a real window manager. Any other error fails the
// test.
int NoteRefusedRedirect(Display* /*display*/, XErrorEvent* error)
{
    if (error->error_code == BadAccess)
    {
        sRedirectRefused = true;
    }
    else if (error->error_code != BadWindow && error->error_code != BadDrawable)
    {
        ADD_FAILURE() << "X error " << static_cast<int>(error->error_code) << " of request "
                      << static_cast<int>(error->request_code);
    }
    return 0;
}

std::string AtomName(Display* display, Atom atom)
{
    // A property that is not set has the type None. Asking the server for the name of None raises
    // BadAtom, which the error handler above counts as a test failure.
    if (atom == None)
    {
        return "";
    }
    char* name = XGetAtomName(display, atom);
    std::string result = name != nullptr ? name : "";
    XFree(name);
    return result;
}

// The property's data as bytes (8-bit data) or items (32-bit data), and its type.
struct PropertyData
{
    std::string type;
    std::string bytes;
    std::vector<unsigned long> items;
};

PropertyData ReadProperty(Display* display, Window window, const char* name)
{
    PropertyData data;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* value = nullptr;
    const Atom property = XInternAtom(display, name, False);
    // AnyPropertyType lets data of whatever type through, so the caller can check the type itself.
    // The length counts 32-bit units: 1 << 22 of them are 16 MiB. A property that is not set also
    // gives Success, but with format 0, so neither branch below runs.
    if (XGetWindowProperty(display, window, property, 0, 1L << 22, False, AnyPropertyType, &type, &format,
                           &count, &remaining, &value) != Success)
    {
        return data;
    }
    data.type = AtomName(display, type);
    if (format == 8)
    {
        data.bytes.assign(reinterpret_cast<const char*>(value), count);
    }
    else if (format == 32)
    {
        const unsigned long* items = reinterpret_cast<const unsigned long*>(value);
        // Xlib hands 32-bit items over as longs, sign-extended.
        for (unsigned long i = 0; i < count; ++i)
        {
            // Where long has 64 bits, the item 0xFF000000 arrives as 0xFFFFFFFFFF000000. The mask
            // brings it back to 0xFF000000.
            data.items.push_back(items[i] & 0xFFFFFFFFul);
        }
    }
    if (value != nullptr)
    {
        XFree(value);
    }
    return data;
}

// A text property (STRING or COMPOUND_TEXT) as UTF-8.
std::string TextAsUtf8(Display* display, XTextProperty& text)
{
    std::string result;
    char** list = nullptr;
    int count = 0;
    // The conversion returns a negative number when it fails and the count of unconvertible
    // characters when it partly succeeds, so a result from Success (0) up comes with a list.
    if (text.value != nullptr && Xutf8TextPropertyToTextList(display, &text, &list, &count) >= Success &&
        count > 0)
    {
        result = list[0];
    }
    if (list != nullptr)
    {
        XFreeStringList(list);
    }
    if (text.value != nullptr)
    {
        XFree(text.value);
    }
    return result;
}

} // namespace

MappedWindowRecord ReadWindowRecord(Display* display, Window window)
{
    MappedWindowRecord record;
    record.window = window;
    XClassHint hint = {};
    if (XGetClassHint(display, window, &hint) != 0)
    {
        record.hasClass = true;
        record.instanceName = hint.res_name != nullptr ? hint.res_name : "";
        record.className = hint.res_class != nullptr ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    XTextProperty text = {};
    if (XGetWMName(display, window, &text) != 0)
    {
        record.name = TextAsUtf8(display, text);
    }
    // TextAsUtf8 freed the last value but left its pointer in the struct; clearing it keeps that
    // pointer from being used or freed again.
    text = {};
    if (XGetWMIconName(display, window, &text) != 0)
    {
        record.iconName = TextAsUtf8(display, text);
    }
    text = {};
    if (XGetWMClientMachine(display, window, &text) != 0)
    {
        record.clientMachine = TextAsUtf8(display, text);
    }
    const PropertyData utf8Name = ReadProperty(display, window, "_NET_WM_NAME");
    record.utf8Name = utf8Name.bytes;
    record.utf8NameType = utf8Name.type;
    record.utf8IconName = ReadProperty(display, window, "_NET_WM_ICON_NAME").bytes;
    const PropertyData process = ReadProperty(display, window, "_NET_WM_PID");
    record.processId = process.items.empty() ? 0 : static_cast<long>(process.items[0]);
    record.icons = ReadProperty(display, window, "_NET_WM_ICON").items;
    XWMHints* hints = XGetWMHints(display, window);
    if (hints != nullptr)
    {
        record.takesInputFocus = (hints->flags & InputHint) != 0 && hints->input != 0;
        XFree(hints);
    }
    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(display, window, &protocols, &count) != 0)
    {
        for (int i = 0; i < count; ++i)
        {
            record.protocols.push_back(AtomName(display, protocols[i]));
        }
        XFree(protocols);
    }
    return record;
}

WindowManagerStandIn::WindowManagerStandIn() : mDisplay(nullptr), mActive(false)
{
    std::string error;
    mDisplay = OpenTestDisplay(error);
    if (mDisplay == nullptr)
    {
        ADD_FAILURE() << error;
        return;
    }
    XSync(mDisplay, False);
    sRedirectRefused = false;
    XSetErrorHandler(NoteRefusedRedirect);
    // X grants the redirect on a window to one client at a time and answers a second one with
    // BadAccess. The notify events selected with it also land in the queue, where Poll takes them
    // out and ignores them.
    XSelectInput(mDisplay, DefaultRootWindow(mDisplay), SubstructureRedirectMask | SubstructureNotifyMask);
    // XSelectInput only queues its request. This sync waits until the server has handled it, so a
    // BadAccess has reached the handler before the flag is read.
    XSync(mDisplay, False);
    mActive = !sRedirectRefused;
    if (!mActive)
    {
        ADD_FAILURE() << "another client manages the windows of this display";
    }
}

WindowManagerStandIn::~WindowManagerStandIn()
{
    if (mDisplay != nullptr)
    {
        XCloseDisplay(mDisplay);
    }
}

int WindowManagerStandIn::Poll()
{
    int mapped = 0;
    XSync(mDisplay, False);
    while (XPending(mDisplay) != 0)
    {
        XEvent event;
        XNextEvent(mDisplay, &event);
        if (event.type == MapRequest)
        {
            // Read before the window is mapped, so that the record is not mixed with what the
            // program sets once it sees its window shown.
            mRecords.push_back(ReadWindowRecord(mDisplay, event.xmaprequest.window));
            SetState(event.xmaprequest.window, NormalState);
            // The server carries out a map request from the client that holds the redirect instead
            // of sending it back as another MapRequest.
            XMapWindow(mDisplay, event.xmaprequest.window);
            ++mapped;
        }
        else if (event.type == ConfigureRequest)
        {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            XWindowChanges changes = {};
            changes.x = request.x;
            changes.y = request.y;
            changes.width = request.width;
            changes.height = request.height;
            changes.border_width = request.border_width;
            changes.sibling = request.above;
            changes.stack_mode = request.detail;
            // The mask names the fields the program asked for and the server ignores the rest: a
            // request with only CWX and CWY moves the window and keeps its size.
            XConfigureWindow(mDisplay, request.window, static_cast<unsigned int>(request.value_mask),
                             &changes);
        }
    }
    XSync(mDisplay, False);
    return mapped;
}

void WindowManagerStandIn::SetState(Window window, long state)
{
    // WM_STATE holds two items, the state and the icon window, here None. Xlib takes 32-bit items
    // as an array of long, whatever the size of long.
    const long value[2] = {state, static_cast<long>(None)};
    const Atom wmState = XInternAtom(mDisplay, "WM_STATE", False);
    XChangeProperty(mDisplay, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value), 2);
    const Atom netState = XInternAtom(mDisplay, "_NET_WM_STATE", False);
    const long hidden = static_cast<long>(XInternAtom(mDisplay, "_NET_WM_STATE_HIDDEN", False));
    // With a count of 0 the property stays but becomes empty, which is how Restore takes the
    // hidden mark away.
    XChangeProperty(mDisplay, window, netState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&hidden), state == IconicState ? 1 : 0);
}

void WindowManagerStandIn::Iconify(Window window)
{
    SetState(window, IconicState);
    XUnmapWindow(mDisplay, window);
    XSync(mDisplay, False);
}

void WindowManagerStandIn::Restore(Window window)
{
    SetState(window, NormalState);
    XMapWindow(mDisplay, window);
    XSync(mDisplay, False);
}

} // namespace VantorraTest
