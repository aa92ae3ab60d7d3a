#!/usr/bin/env python3
"""Finds the game's window on the X display and closes it as a window manager would.

  game_window.py find    prints "x y width height" of the mapped top-level window that takes
                         WM_DELETE_WINDOW (exit status 1 while there is none); under a window manager, the
                         window inside the manager's frame
  game_window.py close   sends that window a WM_PROTOCOLS client message with WM_DELETE_WINDOW
  game_window.py title   prints that window's title (WM_NAME)
  game_window.py named TITLE
                         prints "x y width height" of the mapped top-level window whose title is TITLE
                         (a message window of the game; exit status 1 while there is none)
  game_window.py count [EXCEPT]
                         prints how many mapped top-level windows take WM_DELETE_WINDOW, leaving out those
                         titled EXCEPT (a message window): the game windows of every running copy

Plain Xlib through ctypes, so nothing beyond python3 and libX11 is needed.
"""
import ctypes
import ctypes.util
import sys

xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")

# The one bound on the checks' waits for something that must happen, as scripts/lib/hang_limit.sh: each wait
# ends as soon as it happens, so the bound only tells a hang from a slow or busy machine.
HANG_LIMIT = 1200.0

Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = Window
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XInternAtom.restype = Atom
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                            ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
xlib.XGetWMProtocols.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.POINTER(Atom)),
                                 ctypes.POINTER(ctypes.c_int)]
xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]
xlib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(Window)]
xlib.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
xlib.XFree.argtypes = [ctypes.c_void_p]
xlib.XFetchName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.c_char_p)]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

IS_VIEWABLE = 2
CLIENT_MESSAGE = 33


# A window listed a moment ago may be gone by the next request (a program that ends or replaces its
# window): such a request fails instead of ending this program, as Xlib's default handler would.
ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
IGNORE_ERRORS = ErrorHandler(lambda display, error: 0)
xlib.XSetErrorHandler.argtypes = [ErrorHandler]
xlib.XSetErrorHandler(IGNORE_ERRORS)


def takes_delete(display, window, delete_atom):
    protocols = ctypes.POINTER(Atom)()
    count = ctypes.c_int()
    if not xlib.XGetWMProtocols(display, window, ctypes.byref(protocols), ctypes.byref(count)):
        return False
    found = any(protocols[i] == delete_atom for i in range(count.value))
    xlib.XFree(protocols)
    return found


def viewable_children(display, parent):
    """The viewable children of a window, each with its attributes."""
    root_return, parent_return = Window(), Window()
    children = ctypes.POINTER(Window)()
    count = ctypes.c_uint()
    if not xlib.XQueryTree(display, parent, ctypes.byref(root_return), ctypes.byref(parent_return),
                           ctypes.byref(children), ctypes.byref(count)):
        return []
    candidates = [children[i] for i in range(count.value)]
    if children:
        xlib.XFree(children)
    viewable = []
    for window in candidates:
        attributes = XWindowAttributes()
        if xlib.XGetWindowAttributes(display, window, ctypes.byref(attributes)) and \
                attributes.map_state == IS_VIEWABLE:
            viewable.append((window, attributes))
    return viewable


def viewable_windows(display):
    """The viewable top-level windows, each with its attributes. Under a window manager a program's window
    is a child of the manager's frame, so the frames' children are listed after each frame."""
    viewable = []
    for window, attributes in viewable_children(display, xlib.XDefaultRootWindow(display)):
        viewable.append((window, attributes))
        viewable.extend(viewable_children(display, window))
    return viewable


def find_viewable_window(display, wanted):
    """The first viewable top-level window for which wanted(window) holds, with its place on the root
    window and its size, or None."""
    root = xlib.XDefaultRootWindow(display)
    for window, attributes in viewable_windows(display):
        if wanted(window):
            x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
            xlib.XTranslateCoordinates(display, window, root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                       ctypes.byref(child))
            return window, (x.value, y.value, attributes.width, attributes.height)
    return None


def count_game_windows(display, except_title):
    delete_atom = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    return sum(1 for window, _ in viewable_windows(display)
               if takes_delete(display, window, delete_atom) and
               (except_title is None or window_name(display, window) != except_title))


def find_game_window(display):
    delete_atom = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    return find_viewable_window(display, lambda window: takes_delete(display, window, delete_atom))


def window_name(display, window):
    name = ctypes.c_char_p()
    if not xlib.XFetchName(display, window, ctypes.byref(name)) or name.value is None:
        return None
    return name.value.decode("utf-8", "replace")


def find_named_window(display, title):
    found = find_viewable_window(display, lambda window: window_name(display, window) == title)
    return found[1] if found else None


def main():
    named = len(sys.argv) == 3 and sys.argv[1] == "named"
    count = len(sys.argv) in (2, 3) and sys.argv[1] == "count"
    if not named and not count and (len(sys.argv) != 2 or sys.argv[1] not in ("find", "close", "title")):
        print(__doc__, file=sys.stderr)
        return 2
    display = xlib.XOpenDisplay(None)
    if not display:
        print("game_window.py: cannot open the X display", file=sys.stderr)
        return 2
    try:
        if count:
            print(count_game_windows(display, sys.argv[2] if len(sys.argv) == 3 else None))
            return 0
        if named:
            geometry = find_named_window(display, sys.argv[2])
            if geometry is None:
                return 1
            print(*geometry)
            return 0
        found = find_game_window(display)
        if found is None:
            return 1
        window, geometry = found
        if sys.argv[1] == "find":
            print(*geometry)
            return 0
        if sys.argv[1] == "title":
            name = window_name(display, window)
            if name is None:
                return 1
            print(name)
            return 0
        event = XEvent()
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.send_event = 1
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            print("game_window.py: XSendEvent failed", file=sys.stderr)
            return 1
        xlib.XFlush(display)
        return 0
    finally:
        xlib.XCloseDisplay(display)


if __name__ == "__main__":
    sys.exit(main())
