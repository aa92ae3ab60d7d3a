#!/usr/bin/env python3
"""A stand-in for the game in the tests of the checks that end the game the ways a desktop does
(scripts/checks/desktop-endings.sh, window-manager.sh). It keeps the player's files as the game does and ends
the way STAND_IN says, so a test can tell whether a check passes a game that ends well and fails one that
ends wrongly.

Like the game it runs from a folder with data/ in it, shows a window titled "Vantorra! Demo stand-in" that
takes WM_DELETE_WINDOW, writes "Started: ..." to its log (diagnostics/debug_log.txt in its user folder,
$XDG_CONFIG_HOME/Quillmoss/VantorraDemo) and reads user_settings.cfg from the working folder when there is one
there, else from its user folder. It ends well on SIGTERM, SIGHUP, SIGINT, a window manager's close and its
window destroyed by another program: it saves the settings (the same values, in its own layout), saves a
profile (saves/user.dat), logs "Clean shutdown." and ends with status 0. With the X server gone it logs "The
connection to the X display was lost", saves both and ends with status 1.

STAND_IN names one thing it does wrong instead (unset or "well": nothing):
  display-lost-aborts, display-lost-crashes, display-lost-status-2
                       where the display was lost, ends by SIGABRT, by SIGSEGV, with status 2
  signal-kills         takes no ending signal: SIGTERM and SIGHUP end it at once
  signal-saves-nothing on an ending signal, ends as well but saves nothing
  close-aborts, close-crashes
                       on a window manager's close, saves and logs as well, then ends by SIGABRT, by SIGSEGV
  close-aborts-managed the same as close-aborts, only where a window manager framed its window
  keeps-given-size     saves the size its window has (a window manager may have made it smaller) instead of
                       the size asked for
"""
import ctypes
import ctypes.util
import json
import os
import signal
import sys
import time

xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
Window = ctypes.c_ulong
Atom = ctypes.c_ulong

xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = Window
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XCreateSimpleWindow.restype = Window
xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
xlib.XStoreName.argtypes = [ctypes.c_void_p, Window, ctypes.c_char_p]
xlib.XInternAtom.restype = Atom
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XSetWMProtocols.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Atom), ctypes.c_int]
xlib.XSelectInput.argtypes = [ctypes.c_void_p, Window, ctypes.c_long]
xlib.XMapWindow.argtypes = [ctypes.c_void_p, Window]
xlib.XPending.argtypes = [ctypes.c_void_p]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.c_void_p]
xlib.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                            ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
xlib.XFree.argtypes = [ctypes.c_void_p]

STRUCTURE_NOTIFY_MASK = 1 << 17
DESTROY_NOTIFY = 17
CLIENT_MESSAGE = 33

IoErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)
ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)

FAULT = os.environ.get("STAND_IN", "well")
USER = os.path.join(os.environ.get("XDG_CONFIG_HOME", ""), "Quillmoss", "VantorraDemo")
LOG = os.path.join(USER, "diagnostics", "debug_log.txt")
SETTINGS = "user_settings.cfg" if os.path.exists("user_settings.cfg") else os.path.join(USER, "user_settings.cfg")


def log(line):
    with open(LOG, "a") as out:
        out.write(line + "\n")


def save(window_size):
    """The settings with the values they had, written in the stand-in's own layout, and a profile."""
    try:
        with open(SETTINGS) as settings_file:
            settings = json.load(settings_file)
    except (OSError, ValueError):
        settings = {}
    if FAULT == "keeps-given-size":
        settings["window_width"], settings["window_height"] = window_size
    with open(SETTINGS, "w") as settings_file:
        json.dump(settings, settings_file, indent=4, sort_keys=True)
    os.makedirs(os.path.join(USER, "saves"), exist_ok=True)
    with open(os.path.join(USER, "saves", "user.dat"), "wb") as profile:
        profile.write(b"\x06\x00\x00\x00stand-in profile")


def end_badly(how):
    if how == "aborts":
        os.abort()
    if how == "crashes":
        os.kill(os.getpid(), signal.SIGSEGV)
    os._exit(int(how.rsplit("-", 1)[1]))


class Attributes(ctypes.Structure):
    """The start of XWindowAttributes, with room for the rest."""
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("rest", ctypes.c_char * 256)]


def window_size(display, window):
    attributes = Attributes()
    xlib.XGetWindowAttributes(display, window, ctypes.byref(attributes))
    return attributes.width, attributes.height


def is_framed(display, window):
    """Whether a window manager put the window into a frame of its own."""
    root, parent = Window(), Window()
    children = ctypes.POINTER(Window)()
    count = ctypes.c_uint()
    if not xlib.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                           ctypes.byref(count)):
        return False
    if children:
        xlib.XFree(children)
    return parent.value != root.value


def main():
    os.makedirs(os.path.dirname(LOG), exist_ok=True)
    if not os.path.isdir("data"):
        print("the stand-in must run from the folder that holds data/", file=sys.stderr)
        return 98
    log("Started: Vantorra! Demo stand-in")
    try:
        with open(SETTINGS) as settings_file:
            asked = json.load(settings_file)
    except (OSError, ValueError):
        asked = {}
    width, height = asked.get("window_width", 640), asked.get("window_height", 360)

    ending = {"signal": 0}

    def on_signal(number, _frame):
        ending["signal"] = number

    if FAULT != "signal-kills":
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            signal.signal(number, on_signal)

    display = xlib.XOpenDisplay(None)
    if not display:
        print("the stand-in cannot open the X display", file=sys.stderr)
        return 1
    last_size = [(width, height)]

    def on_display_lost(_display):
        log("mvError: The connection to the X display was lost; the game ends.")
        save(last_size[0])
        if FAULT.startswith("display-lost-"):
            end_badly(FAULT[len("display-lost-"):])
        os._exit(1)

    io_handler = IoErrorHandler(on_display_lost)
    xlib.XSetIOErrorHandler.argtypes = [IoErrorHandler]
    xlib.XSetIOErrorHandler(io_handler)
    error_handler = ErrorHandler(lambda _display, _error: 0)
    xlib.XSetErrorHandler.argtypes = [ErrorHandler]
    xlib.XSetErrorHandler(error_handler)

    root = xlib.XDefaultRootWindow(display)
    window = xlib.XCreateSimpleWindow(display, root, 0, 0, width, height, 0, 0, 0)
    xlib.XStoreName(display, window, b"Vantorra! Demo stand-in")
    protocols = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    delete = (Atom * 1)(xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0))
    xlib.XSetWMProtocols(display, window, delete, 1)
    xlib.XSelectInput(display, window, STRUCTURE_NOTIFY_MASK)
    xlib.XMapWindow(display, window)
    xlib.XFlush(display)

    event = (ctypes.c_long * 24)()
    closed_by_manager = False
    framed = False
    while not ending["signal"]:
        if xlib.XPending(display) == 0:
            last_size[0] = window_size(display, window)
            time.sleep(0.02)
            continue
        xlib.XNextEvent(display, ctypes.byref(event))
        kind = event[0] & 0xFFFFFFFF
        # XDestroyWindowEvent: type, serial, send_event, display, event, window.
        if kind == DESTROY_NOTIFY and event[5] == window:
            break
        # XClientMessageEvent: type, serial, send_event, display, window, message_type, format, data.
        if kind == CLIENT_MESSAGE and event[5] == protocols and event[7] == delete[0]:
            closed_by_manager = True
            framed = is_framed(display, window)
            break

    if not (ending["signal"] and FAULT == "signal-saves-nothing"):
        save(last_size[0])
    log("Clean shutdown.")
    if closed_by_manager and FAULT == "close-aborts-managed":
        if framed:
            end_badly("aborts")
    elif closed_by_manager and FAULT.startswith("close-"):
        end_badly(FAULT[len("close-"):])
    return 0


if __name__ == "__main__":
    sys.exit(main())
