#!/usr/bin/env python3
"""Plays the user at the X display through the XTest extension: real pointer and key events.

  xtest_input.py STEP...   runs the steps in order, each taking effect at once:
    move X Y               the pointer to screen position (X, Y)
    key NAME down|up       a key by its keysym name ("Down", "Return", "a")
    button N down|up       mouse button N (1 is the left button)
    wait SECONDS           a pause, so that a program sees a state for a few frames

Plain Xlib and libXtst through ctypes, so nothing beyond python3 and the X libraries is needed.
"""
import ctypes
import ctypes.util
import sys
import time

xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")

xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XStringToKeysym.restype = ctypes.c_ulong
xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

CURRENT_TIME = 0
NO_SYMBOL = 0


def is_down(word):
    if word not in ("down", "up"):
        raise ValueError("expected down or up, got " + word)
    return word == "down"


def run(display, steps):
    i = 0
    while i < len(steps):
        step = steps[i]
        if step == "move":
            xtst.XTestFakeMotionEvent(display, -1, int(steps[i + 1]), int(steps[i + 2]), CURRENT_TIME)
            i += 3
        elif step == "key":
            symbol = xlib.XStringToKeysym(steps[i + 1].encode())
            if symbol == NO_SYMBOL:
                raise ValueError("unknown key " + steps[i + 1])
            xtst.XTestFakeKeyEvent(display, xlib.XKeysymToKeycode(display, symbol), is_down(steps[i + 2]),
                                   CURRENT_TIME)
            i += 3
        elif step == "button":
            xtst.XTestFakeButtonEvent(display, int(steps[i + 1]), is_down(steps[i + 2]), CURRENT_TIME)
            i += 3
        elif step == "wait":
            xlib.XSync(display, 0)
            time.sleep(float(steps[i + 1]))
            i += 2
        else:
            raise ValueError("unknown step " + step)
        xlib.XSync(display, 0)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    display = xlib.XOpenDisplay(None)
    if not display:
        print("xtest_input.py: cannot open the X display", file=sys.stderr)
        return 2
    try:
        run(display, sys.argv[1:])
    except (ValueError, IndexError) as error:
        print("xtest_input.py: %s" % error, file=sys.stderr)
        return 2
    finally:
        xlib.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main())
