#!/usr/bin/env python3
"""Plays the game at its window as a player would: real key events through XTest, timed on the game's own
frames, which the X server reports as damage of the window each time a frame is shown. A module for the menu
and race checks, not a program.

The game reads the keyboard once at the start of each frame. A key sent when a frame has been shown arrives
while the next frame is already running, so it is first read by the frame after that; the menus' taps hold
their keys for a few frames. The race, which needs each key in a given frame, runs the game frame by frame
instead (key_race.py).

Plain Xlib, libXtst and libXdamage through ctypes, like game_window.py.
"""
import ctypes
import ctypes.util
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_window  # noqa: E402

xlib = game_window.xlib
xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
xdamage = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")

xlib.XStringToKeysym.restype = ctypes.c_ulong
xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XPending.argtypes = [ctypes.c_void_p]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XGetPixel.restype = ctypes.c_ulong
xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
xlib.XDestroyImage.argtypes = [ctypes.c_void_p]
xlib.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.restype = ctypes.c_ulong
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
xdamage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
xdamage.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

# The window and its damage record go with the game; requests that still name them are answered with
# errors, which must not end this program (game_window sets the handler that ignores them).

DAMAGE_REPORT_NON_EMPTY = 3
REVERT_TO_POINTER_ROOT = 1
DAMAGE_NOTIFY = 0
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFFFFFFFFFF


class Fail(Exception):
    pass


def open_game_window(timeout, poll):
    """A connection to the X display and the game's window on it, (display, (window, geometry)), waited
    for up to timeout seconds."""
    display = xlib.XOpenDisplay(None)
    if not display:
        raise Fail("cannot open the X display")
    deadline = time.monotonic() + timeout
    while True:
        found = game_window.find_game_window(display)
        if found is not None:
            return display, found
        if time.monotonic() > deadline:
            raise Fail("no game window appeared")
        time.sleep(poll)


def damage_event_type(display):
    """The type of the DAMAGE extension's notify event on the display."""
    event_base, error_base = ctypes.c_int(), ctypes.c_int()
    if not xdamage.XDamageQueryExtension(display, ctypes.byref(event_base), ctypes.byref(error_base)):
        raise Fail("the X server has no DAMAGE extension")
    return event_base.value + DAMAGE_NOTIFY


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]


class Player:
    """The game's window, its frames and the keyboard."""

    def __init__(self, timeout=game_window.HANG_LIMIT):
        self.display, found = open_game_window(timeout, 0.1)
        self.window, (self.x, self.y, self.width, self.height) = found
        # Without a window manager the keyboard goes where the pointer is, unless the focus is set.
        xlib.XSetInputFocus(self.display, self.window, REVERT_TO_POINTER_ROOT, 0)
        self.damage_event = damage_event_type(self.display)
        self.damage = xdamage.XDamageCreate(self.display, self.window, DAMAGE_REPORT_NON_EMPTY)
        xlib.XSync(self.display, 0)
        # Times (monotonic seconds) at which frames were seen, in order.
        self.frames = []
        self.held = set()
        self.buttons = set()

    def close(self):
        for key in list(self.held):
            self.key(key, False)
        for number in list(self.buttons):
            self.button(number, False)
        xdamage.XDamageDestroy(self.display, self.damage)
        xlib.XCloseDisplay(self.display)

    # Frames.

    def poll(self):
        """Takes in the frames shown since the last call; gives how many there were."""
        seen = 0
        event = XEvent()
        while xlib.XPending(self.display):
            xlib.XNextEvent(self.display, ctypes.byref(event))
            if event.type == self.damage_event:
                seen += 1
        if seen:
            xdamage.XDamageSubtract(self.display, self.damage, 0, 0)
            xlib.XSync(self.display, 0)
            now = time.monotonic()
            # Several reports between two polls are one frame as far as the timing can tell.
            self.frames.append(now)
        return 1 if seen else 0

    def next_frame(self, timeout=game_window.HANG_LIMIT):
        """Waits for the next frame to be shown; gives its time."""
        deadline = time.monotonic() + timeout
        while not self.poll():
            if time.monotonic() > deadline:
                raise Fail("the game showed no frame for %.0f s" % timeout)
            time.sleep(0.0005)
        return self.frames[-1]

    def wait_frames(self, count, timeout=game_window.HANG_LIMIT):
        for _ in range(count):
            self.next_frame(timeout)

    # Keyboard.

    def key(self, name, down):
        symbol = xlib.XStringToKeysym(name.encode())
        if symbol == 0:
            raise Fail("unknown key " + name)
        xtst.XTestFakeKeyEvent(self.display, xlib.XKeysymToKeycode(self.display, symbol), 1 if down else 0, 0)
        xlib.XSync(self.display, 0)
        if down:
            self.held.add(name)
        else:
            self.held.discard(name)

    def tap(self, name, hold=2, after=2):
        """A key held for two frames and let go, then two frames for the game to act on it: sent once a frame
        is shown, a press (and then the release) is read by the frame after the one already running."""
        self.next_frame()
        self.key(name, True)
        self.wait_frames(hold)
        self.key(name, False)
        self.wait_frames(after)

    def quit_with(self, name, timeout=game_window.HANG_LIMIT):
        """A key that closes the game: held until the window is gone."""
        self.next_frame()
        self.key(name, True)
        deadline = time.monotonic() + timeout
        while game_window.find_game_window(self.display) is not None:
            if time.monotonic() > deadline:
                self.key(name, False)
                raise Fail("the game did not close after " + name)
            self.poll()
            time.sleep(0.05)
        self.key(name, False)

    def type_text(self, text):
        for letter in text:
            self.tap(letter)

    # Pointer.

    def point_at(self, x, y):
        """The pointer to a point of the window."""
        xtst.XTestFakeMotionEvent(self.display, -1, self.x + x, self.y + y, 0)
        xlib.XSync(self.display, 0)

    def button(self, number, down):
        """Mouse button number (1 is the left one) pressed or let go where the pointer is."""
        xtst.XTestFakeButtonEvent(self.display, number, 1 if down else 0, 0)
        xlib.XSync(self.display, 0)
        if down:
            self.buttons.add(number)
        else:
            self.buttons.discard(number)

    # Pictures.

    def pixel(self, x, y):
        """The colour at a point of the window as (r, g, b)."""
        root = xlib.XDefaultRootWindow(self.display)
        image = xlib.XGetImage(self.display, root, self.x + x, self.y + y, 1, 1, ALL_PLANES, Z_PIXMAP)
        if not image:
            return (0, 0, 0)
        value = xlib.XGetPixel(image, 0, 0)
        xlib.XDestroyImage(image)
        return ((value >> 16) & 255, (value >> 8) & 255, value & 255)

    def pixels(self, x, y, width, height):
        """The colours of a box of the window, read at once: rows of (r, g, b)."""
        root = xlib.XDefaultRootWindow(self.display)
        image = xlib.XGetImage(self.display, root, self.x + x, self.y + y, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            return [[(0, 0, 0)] * width for _ in range(height)]
        rows = []
        for row in range(height):
            values = [xlib.XGetPixel(image, column, row) for column in range(width)]
            rows.append([((value >> 16) & 255, (value >> 8) & 255, value & 255) for value in values])
        xlib.XDestroyImage(image)
        return rows

    def screenshot(self, path):
        subprocess.run(["import", "-window", str(self.window), path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait_until(self, test, what, timeout=game_window.HANG_LIMIT):
        """Frame by frame until test() holds."""
        deadline = time.monotonic() + timeout
        while not test():
            if time.monotonic() > deadline:
                raise Fail("timed out waiting for " + what)
            self.next_frame(timeout)


def near(a, b, tolerance=24):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


# The saved profile ("saves/user.dat"): version, 32-byte name, 16-byte machine identifier, track count, then
# 2640-byte track records whose state byte is at 348 and best time at 336.
PROFILE_HEADER = 56
RECORD_SIZE = 2640
STATE_OFFSET = 348
BEST_OFFSET = 336
STATES = ["Locked", "Unlocked", "Finished", "Bronze", "Silver", "Gold", "Perfect"]


def read_profile(path):
    """(name, [(state, best ms), ...]) or None while there is no whole profile."""
    try:
        data = open(path, "rb").read()
    except OSError:
        return None
    if len(data) < PROFILE_HEADER:
        return None
    version, = struct.unpack_from("<I", data, 0)
    count, = struct.unpack_from("<I", data, 52)
    if version != 6 or len(data) != PROFILE_HEADER + count * RECORD_SIZE:
        return None
    name = data[4:36].split(b"\0")[0].decode("utf-8", "replace")
    tracks = []
    for index in range(count):
        base = PROFILE_HEADER + index * RECORD_SIZE
        best, = struct.unpack_from("<I", data, base + BEST_OFFSET)
        tracks.append((data[base + STATE_OFFSET], best))
    return name, tracks
