#!/usr/bin/env python3
"""Makes sure every run of a benchmark goes on the X server the benchmark started, for bench/peer_race.py.

The server is started by scripts/lib/with-x-server.sh, which names it in X_SERVER_PID. At the start a mark (a
property with a token of its own) is put on the server's root window; before each run the server must still
be running and its display must still show the mark: a server that has ended could have left its display
number to another, and a server that reset (it clears the root window's properties) would have refused
connections while it did. A module, not a program. Plain Xlib through ctypes, like game_window.py.
"""
import ctypes
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "scripts", "checks"))
import game_window  # noqa: E402
from game_player import Fail  # noqa: E402

xlib = game_window.xlib
xlib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                 ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
xlib.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                    ctypes.c_long, ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

XA_STRING = 31
PROP_MODE_REPLACE = 0
MARK_NAME = b"VANTORRA_BENCHMARK_SERVER"


def read_mark(display, atom):
    """The mark's text on the display's root window, or None."""
    actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
    count, remaining, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    status = xlib.XGetWindowProperty(display, xlib.XDefaultRootWindow(display), atom, 0, 64, 0, XA_STRING,
                                     ctypes.byref(actual_type), ctypes.byref(actual_format), ctypes.byref(count),
                                     ctypes.byref(remaining), ctypes.byref(data))
    if status != 0 or not data.value:
        return None
    text = ctypes.string_at(data.value, count.value)
    xlib.XFree(data)
    return text


class ServerMark:
    def __init__(self):
        self.pid = int(os.environ.get("X_SERVER_PID", "0"))
        if self.pid <= 0:
            raise Fail("X_SERVER_PID names no X server: run the benchmark through bench/peer_race.sh")
        self.token = ("%d:%d" % (self.pid, os.getpid())).encode()
        display = self.open()
        atom = xlib.XInternAtom(display, MARK_NAME, 0)
        xlib.XChangeProperty(display, xlib.XDefaultRootWindow(display), atom, XA_STRING, 8, PROP_MODE_REPLACE,
                             self.token, len(self.token))
        xlib.XSync(display, 0)
        xlib.XCloseDisplay(display)
        self.check()

    def open(self):
        display = xlib.XOpenDisplay(None)
        if not display:
            raise Fail("the benchmark's X server (%s) takes no connection" % os.environ.get("DISPLAY", "?"))
        return display

    def check(self):
        """Fails unless the display is still the benchmark's own server, never reset since the start."""
        try:
            os.kill(self.pid, 0)
        except OSError:
            raise Fail("the benchmark's X server (pid %d) has ended" % self.pid)
        display = self.open()
        try:
            seen = read_mark(display, xlib.XInternAtom(display, MARK_NAME, 0))
        finally:
            xlib.XCloseDisplay(display)
        if seen != self.token:
            raise Fail("the display %s is no longer the benchmark's X server as it started" %
                       os.environ.get("DISPLAY", "?"))
