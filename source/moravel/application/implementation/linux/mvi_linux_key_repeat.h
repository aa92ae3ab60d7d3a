#pragma once

// A key held down repeats. Left to itself X sends each repeat as a release and a new press, which would
// count as the player letting go and pressing again; the window asks X to send repeats as presses alone,
// which the key state takes for what they are. Where the server cannot do that, the release of a pair is
// recognised by the press that follows it at the same time.

#include <X11/Xlib.h>

namespace mvImplementation
{

class LinuxKeyRepeat
{
public:
    // Asks the display for repeats without releases; remembers whether it agreed.
    void Configure(Display* display);
    // A release that is the first half of a repeat; the press after it is then skipped too.
    bool IsRepeatRelease(Display* display, const XEvent& event) const;

private:
    bool mDetectable = false;
};

} // namespace mvImplementation
