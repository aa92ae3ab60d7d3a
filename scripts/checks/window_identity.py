#!/usr/bin/env python3
"""The game's window as a task bar sees it: its id, and the icon it carries.

  window_identity.py id                 prints the id (0x...) of the game's window, the mapped top-level
                                        window that takes WM_DELETE_WINDOW (exit status 1 while there is none)
  window_identity.py icon WINDOW THEME  the window's _NET_WM_ICON must hold at least one picture, and each
                                        must be one of the installed icons: THEME/<n>x<n>/apps/
                                        com.quillmoss.Vantorra.png of its size, pixel for pixel (each channel
                                        within 2 of 255). Prints the sizes; exit status 1 with the reason
                                        otherwise.

Plain Xlib through ctypes (as game_window.py); the PNG files are read through ImageMagick's convert.
"""
import ctypes
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_window  # noqa: E402

xlib = game_window.xlib
ICON_NAME = "com.quillmoss.Vantorra.png"
TOLERANCE = 2

xlib.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, game_window.Window, game_window.Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    game_window.Atom, ctypes.POINTER(game_window.Atom), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]


class Fail(Exception):
    pass


def cardinals(display, window, name):
    """The 32-bit values of a CARDINAL property (Xlib hands them over as longs); empty when it is not set."""
    actual_type, actual_format = game_window.Atom(), ctypes.c_int()
    count, left, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    cardinal = xlib.XInternAtom(display, b"CARDINAL", 0)
    status = xlib.XGetWindowProperty(display, window, xlib.XInternAtom(display, name, 0), 0, 1 << 24, 0,
                                     cardinal, ctypes.byref(actual_type), ctypes.byref(actual_format),
                                     ctypes.byref(count), ctypes.byref(left), ctypes.byref(data))
    if status != 0 or not data.value:
        return []
    try:
        if actual_format.value != 32:
            return []
        values = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))
        return [values[i] & 0xFFFFFFFF for i in range(count.value)]
    finally:
        xlib.XFree(data)


def icon_pictures(values):
    """The (width, height, ARGB values) pictures of a _NET_WM_ICON property."""
    pictures, at = [], 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        end = at + 2 + width * height
        if width == 0 or height == 0 or end > len(values):
            raise Fail("_NET_WM_ICON holds a picture of %d x %d with %d values left" %
                       (width, height, len(values) - at - 2))
        pictures.append((width, height, values[at + 2:end]))
        at = end
    return pictures


def png_pixels(path):
    """(red, green, blue, alpha) bytes of every pixel of the PNG, row by row."""
    converted = subprocess.run(["convert", path, "-depth", "8", "RGBA:-"], capture_output=True,
                               timeout=game_window.HANG_LIMIT)
    if converted.returncode != 0:
        raise Fail("cannot read %s: %s" % (path, converted.stderr.decode(errors="replace").strip()))
    return converted.stdout


def check_icon(display, window, theme):
    pictures = icon_pictures(cardinals(display, window, b"_NET_WM_ICON"))
    if not pictures:
        raise Fail("the window has no _NET_WM_ICON")
    for width, height, argb in pictures:
        path = os.path.join(theme, "%dx%d" % (width, height), "apps", ICON_NAME)
        if width != height or not os.path.exists(path):
            raise Fail("the window's %d x %d icon is no size of the installed icons (%s)" % (width, height, theme))
        expected = png_pixels(path)
        if len(expected) != 4 * width * height:
            raise Fail("%s is not %d x %d" % (path, width, height))
        for index, value in enumerate(argb):
            shown = ((value >> 16) & 255, (value >> 8) & 255, value & 255, value >> 24)
            wanted = tuple(expected[4 * index:4 * index + 4])
            # Where a pixel is fully clear its colour does not show.
            if shown[3] == 0 and wanted[3] == 0:
                continue
            if max(abs(a - b) for a, b in zip(shown, wanted)) > TOLERANCE:
                raise Fail("the window's %d x %d icon differs from %s at pixel (%d, %d): %s, not %s" %
                           (width, height, path, index % width, index // width, shown, wanted))
        print("window_identity: the window's %d x %d icon is %s" % (width, height, path))


def main():
    if not (len(sys.argv) == 2 and sys.argv[1] == "id") and not (len(sys.argv) == 4 and sys.argv[1] == "icon"):
        print(__doc__, file=sys.stderr)
        return 2
    display = xlib.XOpenDisplay(None)
    if not display:
        print("window_identity: cannot open the X display", file=sys.stderr)
        return 2
    try:
        if sys.argv[1] == "id":
            found = game_window.find_game_window(display)
            if found is None:
                return 1
            print("0x%x" % found[0])
            return 0
        check_icon(display, int(sys.argv[2], 0), sys.argv[3])
        return 0
    except Fail as failure:
        print("window_identity: %s" % failure, file=sys.stderr)
        return 1
    finally:
        xlib.XCloseDisplay(display)


if __name__ == "__main__":
    sys.exit(main())
