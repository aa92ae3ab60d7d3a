#!/usr/bin/env python3
"""Races a keyboard recording with real key presses, frame by frame. A module for the race check, not a
program.

The game runs with the frame lock preloaded (tests/checks/frame_lock.c): after each buffer swap it reports
the frame to the player's socket and waits until the player grants the next frame and its length in game
time. Every frame here lasts 50 ms, five of the game's 10 ms steps, and the keys sent before a grant are
read at the start of exactly that frame. The game ramps a held key's value by 2 a second in each step and
once more, by the frame's length, at the end of the frame; a released key's value falls as fast. A
recording made by a driver on those terms (the keyboard recording of track 1, see the track replay tests)
gives back its keys frame by frame, and the game then receives exactly the recorded values.
"""
import os
import socket
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_window  # noqa: E402
from game_player import Fail  # noqa: E402

STEPS_PER_FRAME = 5
FRAME_MICROSECONDS = 50000
# Frames without keys after the recording's last one, before a race counts as not finished.
EXTRA_FRAMES = 200
KEYS = ("left", "right", "throttle", "brake")


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


STEP_RAMP = f32(2.0 * f32(0.01))
FRAME_RAMP = f32(2.0 * f32(0.05))


def ramp(value, down, amount):
    return min(1.0, f32(value + amount)) if down else max(0.0, f32(value - amount))


def steering_word(steering):
    """The game's 16-bit steering value."""
    v = f32(f32(steering * 0.5) + 0.5)
    return 0 if not v >= 0.0 else 65535 if v > 1.0 else int(f32(v * 65535.0))


def pedal_byte(value):
    return 0 if not value >= 0.0 else 255 if value > 1.0 else int(f32(value * 255.0))


def read_recording(path):
    """The steps of a recorded-controller file as (steering word, throttle byte, brake byte)."""
    data = open(path, "rb").read()
    if len(data) < 5 or data[0] != 1:
        raise Fail("not a recorded-controller file: " + path)
    count, = struct.unpack_from("<I", data, 1)
    if len(data) != 5 + 10 * count:
        raise Fail("damaged recorded-controller file: " + path)
    return [struct.unpack_from("<IHBB", data, 5 + 10 * index)[1:] for index in range(count)]


CHANNELS = (
    # The keys a channel's choices hold, and its value from the four ramps.
    ((set(), {"left"}, {"right"}), lambda r: steering_word(f32(r["right"] - r["left"])), 0),
    ((set(), {"throttle"}), lambda r: pedal_byte(r["throttle"]), 1),
    ((set(), {"brake"}), lambda r: pedal_byte(r["brake"]), 2),
)


def frame_values(ramps, held, count):
    """The channel values of `count` steps with these keys held, and the ramps after them."""
    ramps = dict(ramps)
    values = []
    for _ in range(count):
        for key in KEYS:
            ramps[key] = ramp(ramps[key], key in held, STEP_RAMP)
        values.append(dict(ramps))
    after = {key: ramp(ramps[key], key in held, FRAME_RAMP) for key in KEYS}
    return values, after


def key_timeline(steps):
    """The keys held in each frame, decoded from the recorded steps; Fail when a step's value cannot come from
    keys."""
    ramps = {key: 0.0 for key in KEYS}
    frames = []
    for first in range(0, len(steps), STEPS_PER_FRAME):
        wanted = steps[first:first + STEPS_PER_FRAME]
        held = set()
        for choices, value, index in CHANNELS:
            for keys in choices:
                states, _ = frame_values(ramps, keys, len(wanted))
                if all(value(state) == step[index] for state, step in zip(states, wanted)):
                    held |= keys
                    break
            else:
                raise Fail("step %d of the recording cannot be played on keys" % first)
        frames.append(held)
        _, ramps = frame_values(ramps, held, STEPS_PER_FRAME)
    return frames


class FrameLock:
    """The player's end of the frame lock: the game connects after a swap and then waits for each frame."""

    def __init__(self, path, timeout=game_window.HANG_LIMIT):
        self.path = path
        self.timeout = timeout
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(path)
        self.server.listen(1)
        self.server.settimeout(timeout)
        self.connection = None

    def take(self):
        """Waits for the game to connect; it is then held after the frame it has just shown."""
        try:
            self.connection, _ = self.server.accept()
        except socket.timeout:
            raise Fail("the game did not connect to the frame lock")
        self.connection.settimeout(self.timeout)
        self.read_report()

    def read_report(self):
        """The game's report of a shown frame (its number, which the player does not need)."""
        report = b""
        while len(report) < 8:
            try:
                part = self.connection.recv(8 - len(report))
            except socket.timeout:
                part = b""
            if not part:
                raise Fail("the game stopped reporting frames")
            report += part

    def grant(self, microseconds=FRAME_MICROSECONDS):
        """The game runs one frame of that much game time (50 ms unless told) and shows it."""
        self.connection.sendall(struct.pack("<I", microseconds))
        self.read_report()

    def release(self):
        """The game runs freely again."""
        if self.connection is not None:
            self.connection.sendall(struct.pack("<I", 0))
            self.connection.close()
        self.server.close()
        os.unlink(self.path)


def race(player, lock, timeline, keys, finished, on_frame):
    """Plays the timeline on the game held by the lock, one frame each; `keys` maps the key names to X key
    names. Gives the number of frames played when finished() holds, else None."""
    def hold(held):
        for name in KEYS:
            down = name in held
            if (keys[name] in player.held) != down:
                player.key(keys[name], down)

    played = None
    for index in range(len(timeline) + EXTRA_FRAMES):
        hold(timeline[index] if index < len(timeline) else set())
        lock.grant()
        on_frame(index)
        if finished():
            played = index + 1
            break
    hold(set())
    return played
