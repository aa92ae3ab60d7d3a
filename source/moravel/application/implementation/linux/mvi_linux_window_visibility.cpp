/*
 * Folds X events into three independent flags, any of which hides the window, and reports only a
 * change of the combined result. Map, unmap and visibility events carry their answer with them,
 * while a new _NET_WM_STATE value has to be read back from the server.
 */
#include "moravel/application/implementation/linux/mvi_linux_window_visibility.h"

#include <X11/Xatom.h>

namespace mvImplementation
{

void WindowVisibility::Reset()
{
    mUnmapped = false;
    mFullyObscured = false;
    mMarkedHidden = false;
}

bool WindowVisibility::OnEvent(Display* display, Window window, const XEvent& event)
{
    if (window == 0 || event.xany.window != window)
    {
        return false;
    }
    // A window unmapped and then marked hidden reports one change: at the second event it is
    // hidden already, so the result is false.
    const bool wasHidden = IsHidden();
    switch (event.type)
    {
    case MapNotify:
        mUnmapped = false;
        break;
    case UnmapNotify:
        mUnmapped = true;
        break;
    case VisibilityNotify:
        mFullyObscured = event.xvisibility.state == VisibilityFullyObscured;
        break;
    case PropertyNotify:
        if (event.xproperty.atom == XInternAtom(display, "_NET_WM_STATE", False))
        {
            // A deleted property holds no states, so the server is asked only about a new value.
            mMarkedHidden = event.xproperty.state == PropertyNewValue && HasHiddenState(display, window);
        }
        break;
    default:
        break;
    }
    return wasHidden != IsHidden();
}

bool WindowVisibility::HasHiddenState(Display* display, Window window) const
{
    // An atom that does not exist was never interned by a client, so no window can carry that
    // state.
    const Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", True);
    if (hidden == None)
    {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // Reads at most 64 items. A missing property or one of another type gives a count of 0, and
    // the loop finds nothing.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", True), 0, 64, False,
                           XA_ATOM, &type, &format, &count, &remaining, &data) == Success &&
        data != nullptr)
    {
        // Xlib hands 32-bit items over as longs.
        const long* states = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count && format == 32; ++i)
        {
            found = found || static_cast<Atom>(states[i]) == hidden;
        }
    }
    if (data != nullptr)
    {
        XFree(data);
    }
    return found;
}

} // namespace mvImplementation
