#!/usr/bin/env python3
"""Plays the game at its window as a player would: real key events through XTest, timed on the game's own
frames, which the X server reports as damage of the window each time a frame is shown. A module for the menu
and race checks, not a program.

The game reads the keyboard once at the start of each frame and runs up to five fixed 10 ms steps in it, from
a clock that advances by the time between frames (at most 0.1 s). A key sent when a frame has been shown
arrives while the next frame is already running, so it is first read by the frame after that. The player
counts frames from the damage reports and works out from their times how many steps each frame ran, which
is how RecordedRace keeps recorded inputs in step with the game.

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
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.restype = ctypes.c_ulong
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
xdamage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
xdamage.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

# The window and its damage record go with the game; requests that still name them are answered with
# errors, which must not end this program as Xlib's default handler would.
ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
IGNORE_ERRORS = ErrorHandler(lambda display, error: 0)
xlib.XSetErrorHandler.argtypes = [ErrorHandler]
xlib.XSetErrorHandler(IGNORE_ERRORS)

DAMAGE_REPORT_NON_EMPTY = 3
REVERT_TO_POINTER_ROOT = 1
DAMAGE_NOTIFY = 0
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFFFFFFFFFF

# The game's clock (see the module text).
STEP = 0.01
MAX_STEPS = 5
MAX_FRAME = 0.1
STEP_TOLERANCE = 0.0001
# A held key ramps its analog value by 2 per second, once per step and once more per frame.
RAMP_PER_SECOND = 2.0


class Fail(Exception):
    pass


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]


class Player:
    """The game's window, its frames and the keyboard."""

    def __init__(self, timeout=60.0):
        self.display = xlib.XOpenDisplay(None)
        if not self.display:
            raise Fail("cannot open the X display")
        deadline = time.monotonic() + timeout
        found = None
        while found is None:
            found = game_window.find_game_window(self.display)
            if found is None:
                if time.monotonic() > deadline:
                    raise Fail("no game window appeared")
                time.sleep(0.1)
        self.window, (self.x, self.y, self.width, self.height) = found
        # Without a window manager the keyboard goes where the pointer is, unless the focus is set.
        xlib.XSetInputFocus(self.display, self.window, REVERT_TO_POINTER_ROOT, 0)
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not xdamage.XDamageQueryExtension(self.display, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise Fail("the X server has no DAMAGE extension")
        self.damage_event = event_base.value + DAMAGE_NOTIFY
        self.damage = xdamage.XDamageCreate(self.display, self.window, DAMAGE_REPORT_NON_EMPTY)
        xlib.XSync(self.display, 0)
        # Times (monotonic seconds) at which frames were seen, in order.
        self.frames = []
        self.held = set()

    def close(self):
        for key in list(self.held):
            self.key(key, False)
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

    def next_frame(self, timeout=30.0):
        """Waits for the next frame to be shown; gives its time."""
        deadline = time.monotonic() + timeout
        while not self.poll():
            if time.monotonic() > deadline:
                raise Fail("the game showed no frame for %.0f s" % timeout)
            time.sleep(0.0005)
        return self.frames[-1]

    def wait_frames(self, count, timeout=60.0):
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

    def tap(self, name, hold=3, after=3):
        """A key held for a few frames and let go, then a few frames for the game to act on it."""
        self.next_frame()
        self.key(name, True)
        self.wait_frames(hold)
        self.key(name, False)
        self.wait_frames(after)

    def quit_with(self, name, timeout=60.0):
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
            self.tap(letter, hold=2, after=2)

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

    def screenshot(self, path):
        subprocess.run(["import", "-window", str(self.window), path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait_until(self, test, what, timeout=60.0):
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


def set_track_state(path, track, state):
    """Rewrites one track's state byte in a saved profile, in place."""
    with open(path, "r+b") as profile:
        profile.seek(PROFILE_HEADER + (track - 1) * RECORD_SIZE + STATE_OFFSET)
        profile.write(bytes([state]))


def load_recording(path):
    """The samples of a recorded-controller file as (steering -1..1, throttle 0..1, brake 0..1)."""
    data = open(path, "rb").read()
    if len(data) < 5 or data[0] != 1:
        raise Fail("not a recorded-controller file: " + path)
    count, = struct.unpack_from("<I", data, 1)
    if len(data) != 5 + 10 * count:
        raise Fail("damaged recorded-controller file: " + path)
    samples = []
    for index in range(count):
        _, steering, throttle, brake = struct.unpack_from("<IHBB", data, 5 + 10 * index)
        samples.append(((steering - 32767) / 32767.0, throttle / 255.0, brake / 255.0))
    return samples


class Ramp:
    """A key's analog value as the game's signal converter makes it."""

    def __init__(self):
        self.value = 0.0

    def advance(self, down, seconds):
        change = RAMP_PER_SECOND * seconds
        self.value = min(1.0, self.value + change) if down else max(0.0, self.value - change)


class GameClock:
    """The game's fixed steps worked out from the frame times: each frame's clock time is the time since the
    one before it, at most 0.1 s, and left-over time waits for later frames."""

    def __init__(self):
        self.accumulator = 0.0

    def frame(self, seconds):
        self.accumulator += min(seconds, MAX_FRAME)
        steps = 0
        while self.accumulator > STEP + STEP_TOLERANCE and steps < MAX_STEPS:
            self.accumulator -= STEP
            steps += 1
        return steps

    def peek(self, seconds):
        saved = self.accumulator
        steps = self.frame(seconds)
        self.accumulator = saved
        return steps


CHANNELS = ("steer", "throttle", "brake")


class RecordedRace:
    """Plays a recording as key presses. Each key decision covers one frame; it is the one that keeps the sum
    of (value the game reads - recorded value) over the steps so far nearest zero, with the ramps modelled
    step by step and frame by frame as the game runs them."""

    def __init__(self, player, samples, keys):
        self.player = player
        self.samples = samples
        self.keys = keys  # {"left":..., "right":..., "throttle":..., "brake":...}
        self.ramps = {name: Ramp() for name in ("left", "right", "throttle", "brake")}
        self.errors = {name: 0.0 for name in CHANNELS}
        self.squares = {name: 0.0 for name in CHANNELS}
        self.clock = GameClock()
        self.step = 0
        self.frames = 0

    def target(self, step):
        return self.samples[step] if step < len(self.samples) else (0.0, 0.0, 0.0)

    @staticmethod
    def values(ramps):
        return (ramps["right"].value - ramps["left"].value, ramps["throttle"].value, ramps["brake"].value)

    def run_frame(self, ramps, held, steps, frame_seconds, first_step, errors, squares=None):
        """Ramps and error sums through one frame of the game with these keys held."""
        for index in range(steps):
            for name, ramp in ramps.items():
                ramp.advance(name in held, STEP)
            wanted = self.target(first_step + index)
            for channel, got, want in zip(CHANNELS, self.values(ramps), wanted):
                errors[channel] += got - want
                if squares is not None:
                    squares[channel] += (got - want) ** 2
        for name, ramp in ramps.items():
            ramp.advance(name in held, min(frame_seconds, MAX_FRAME))

    def choose(self, steps, frame_seconds, first_step):
        """The keys for a frame of `steps` steps starting at first_step."""
        best = {}
        options = {"steer": [set(), {"left"}, {"right"}], "throttle": [set(), {"throttle"}],
                   "brake": [set(), {"brake"}]}
        for channel, choices in options.items():
            scored = []
            for held in choices:
                ramps = {name: Ramp() for name in self.ramps}
                for name in ramps:
                    ramps[name].value = self.ramps[name].value
                errors = dict(self.errors)
                self.run_frame(ramps, held | {k for c, ks in best.items() for k in ks}, steps, frame_seconds,
                               first_step, errors)
                scored.append((abs(errors[channel]), len(held), held))
            best[channel] = min(scored, key=lambda entry: (entry[0], entry[1]))[2]
        return set().union(*best.values())

    def press(self, held):
        for name in ("left", "right", "throttle", "brake"):
            down = name in held
            if (self.keys[name] in self.player.held) != down:
                self.player.key(self.keys[name], down)

    def play(self, finished, extra_steps=300):
        """Plays until finished() holds or the recording and extra_steps more steps have run; gives True when
        finished. The first frame that reads the throttle runs the recording's first step."""
        player = self.player
        last = player.next_frame()
        # Sent now, read by the frame after next (see the module text).
        sent = self.choose(3, 0.03, 0) | {"throttle"}
        self.press(sent)
        started = False
        while self.step < len(self.samples) + extra_steps:
            if finished():
                return True
            shown = player.next_frame()
            seconds = shown - last
            last = shown
            # The frame starting now reads what was sent one frame ago and runs the steps of this interval.
            if started or "throttle" in sent:
                started = True
                steps = self.clock.frame(seconds)
                self.run_frame(self.ramps, sent, steps, seconds, self.step, self.errors, self.squares)
                self.step += steps
                self.frames += 1
            # For the frame after it, whose length is not known yet, the last one stands in.
            upcoming = self.clock.peek(seconds) if started else 3
            sent = self.choose(upcoming, seconds, self.step) if self.step < len(self.samples) else set()
            self.press(sent)
        self.press(set())
        return finished()

    def report(self):
        steps = max(self.step, 1)
        rms = ", ".join("%s %.3f" % (c, (self.squares[c] / steps) ** 0.5) for c in CHANNELS)
        drift = ", ".join("%s %+.2f" % (c, self.errors[c] * STEP) for c in CHANNELS)
        return ("%d steps in %d frames (%.1f steps a frame); per-step difference from the recording (rms): %s; "
                "summed difference (value x seconds): %s" % (self.step, self.frames, self.step / max(self.frames, 1),
                                                             rms, drift))

