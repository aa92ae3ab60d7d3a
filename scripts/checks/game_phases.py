#!/usr/bin/env python3
"""Watches the game's window through its start and names what it shows, until the title picture appears.

  game_phases.py TIMEOUT_SECONDS

Samples four points of the window many times a second, straight from the X server, and prints the phases in
the order they first appeared ("logo", "splash", "title") with the strongest and a part-faded strength of the
splash logo seen, e.g. "phases: logo splash title; splash seen at 100% and 47%". Exit status 1 when the
title did not appear in time. Plain Xlib through ctypes, like game_window.py.
"""
import ctypes
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_window  # noqa: E402

xlib = game_window.xlib
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XGetPixel.restype = ctypes.c_ulong
xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
xlib.XDestroyImage.argtypes = [ctypes.c_void_p]

Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFFFFFFFFFF

# The pictures at the sampled points: the maker's logo is drawn at half size around the window centre (its
# centre and its ball 78 px above), the title picture fills a 1280 x 720 window (window points (20, 20) and
# (200, 360)).
LOGO = [(99, 146, 87), (222, 165, 137)]
TITLE = [(111, 195, 239), (177, 210, 220)]


def pixel(display, root, x, y):
    image = xlib.XGetImage(display, root, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
    if not image:
        return (0, 0, 0)
    value = xlib.XGetPixel(image, 0, 0)
    xlib.XDestroyImage(image)
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255)


def near(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def classify(corner, centre, ball, left):
    if near(corner, TITLE[0], 24) and near(left, TITLE[1], 24):
        return "title", None
    if corner != (0, 0, 0):
        return "other", None
    # The splash fades through its scene colour: every channel is the picture's times one fraction.
    seen = [centre, ball]
    fraction = sum(map(sum, seen)) / sum(map(sum, LOGO))
    if fraction > 0.05 and all(near(s, tuple(c * fraction for c in l), 14) for s, l in zip(seen, LOGO)):
        return "splash", fraction
    # Nearly black is either picture faded almost out: it names neither.
    return ("logo" if sum(centre) > 30 else "other"), None


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    deadline = time.monotonic() + float(sys.argv[1])
    display = xlib.XOpenDisplay(None)
    if not display:
        print("game_phases.py: cannot open the X display", file=sys.stderr)
        return 2
    try:
        root = xlib.XDefaultRootWindow(display)
        phases = []
        strengths = []
        while time.monotonic() < deadline:
            found = game_window.find_game_window(display)
            if found is None:
                time.sleep(0.05)
                continue
            x, y, width, height = found[1]
            cx, cy = x + width // 2, y + height // 2
            points = [(x + 20, y + 20), (cx, cy), (cx, cy - 78), (x + 200, y + 360)]
            phase, fraction = classify(*[pixel(display, root, px, py) for px, py in points])
            if phase == "other":
                time.sleep(0.01)
                continue
            if not phases or phases[-1] != phase:
                phases.append(phase)
            if fraction is not None:
                strengths.append(fraction)
            if phase == "title":
                break
            time.sleep(0.01)
        full = max(strengths, default=0.0)
        part = [s for s in strengths if 0.15 <= s <= 0.85]
        print("phases: %s; splash seen at %d%% and %s" %
              (" ".join(phases), round(full * 100), ("%d%%" % round(part[0] * 100)) if part else "never part-faded"))
        return 0 if phases and phases[-1] == "title" else 1
    finally:
        xlib.XCloseDisplay(display)


if __name__ == "__main__":
    sys.exit(main())
