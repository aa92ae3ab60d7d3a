#!/usr/bin/env python3
"""Plays the user at the X display through the XTest extension: real pointer and key events.

  xtest_input.py STEP...   runs the steps in order, each taking effect at once:
    move X Y               the pointer to screen position (X, Y)
    key NAME down|up       a key by its keysym name ("Down", "Return", "a")
    button N down|up       mouse button N (1 is the left button)
    frames FILE PID N      waits until the frame record FILE of the program PID (scripts/lib/
                           frame_record.sh) has N lines more, while the program runs

A program that reads the keyboard once a frame misses a key pressed and let go between two of its frames:
two frames after a key goes down, a frame has read it down.

Plain Xlib and libXtst through ctypes, so nothing beyond python3 and the X libraries is needed.
"""
import ctypes
import ctypes.util
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game_window import HANG_LIMIT  # noqa: E402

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


def count_lines(path):
    with open(path, "rb") as record:
        return record.read().count(b"\n")


def await_frames(path, pid, count):
    wanted = count_lines(path) + count
    deadline = time.monotonic() + HANG_LIMIT
    while count_lines(path) < wanted:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            # A program that ends just after its last frame has still shown it.
            if count_lines(path) >= wanted:
                return
            raise RuntimeError("the program ended before it showed %d more frames" % count)
        if time.monotonic() > deadline:
            raise RuntimeError("the program showed no %d more frames in %.0f s" % (count, HANG_LIMIT))
        time.sleep(0.02)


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
        elif step == "frames":
            await_frames(steps[i + 1], int(steps[i + 2]), int(steps[i + 3]))
            i += 4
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
    except RuntimeError as error:
        print("xtest_input.py: %s" % error, file=sys.stderr)
        return 1
    finally:
        xlib.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main())
