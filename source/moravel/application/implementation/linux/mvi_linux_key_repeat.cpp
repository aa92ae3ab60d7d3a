/*
 * Tells a repeat's release from a real one, through a display setting where supported and
 * otherwise by comparing the release with the next queued event.
 */
#include "moravel/application/implementation/linux/mvi_linux_key_repeat.h"

#include <X11/XKBlib.h>

namespace mvImplementation
{

void LinuxKeyRepeat::Configure(Display* display)
{
    Bool supported = False;
    mDetectable = XkbSetDetectableAutoRepeat(display, True, &supported) && supported;
}

bool LinuxKeyRepeat::IsRepeatRelease(Display* display, const XEvent& event) const
{
    // XPeekEvent blocks on an empty queue, so a release with nothing queued behind it counts as
    // real.
    if (mDetectable || event.type != KeyRelease || XQLength(display) == 0)
    {
        return false;
    }
    XEvent next;
    XPeekEvent(display, &next);
    return next.type == KeyPress && next.xkey.keycode == event.xkey.keycode && next.xkey.time == event.xkey.time;
}

} // namespace mvImplementation
