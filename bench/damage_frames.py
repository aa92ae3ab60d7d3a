#!/usr/bin/env python3
"""Counts the frames a program shows in its window from outside, for the peer benchmark: the X server's
DAMAGE extension reports every rectangle drawn into the window, each stamped with the server's time, so a
frame is counted even when this program was not scheduled while it was shown (a busy machine), and its time
is the server's, not the time this program got round to reading it.

A module for bench/peer_race.py, not a program. Plain Xlib and libXdamage through ctypes.
"""
import ctypes
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "scripts", "checks"))
import game_player  # noqa: E402

xlib = game_player.xlib
xdamage = game_player.xdamage

DAMAGE_REPORT_RAW_RECTANGLES = 0


class DamageNotify(ctypes.Structure):
    """XDamageNotifyEvent."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong),
                ("area", ctypes.c_short * 4), ("geometry", ctypes.c_short * 4)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("damage", DamageNotify), ("pad", ctypes.c_long * 24)]


class DamageFrames:
    """The frames of the first window that takes WM_DELETE_WINDOW, as the X server reports them."""

    def __init__(self, timeout=60.0):
        self.display, (self.window, _) = game_player.open_game_window(timeout, 0.05)
        self.damage_event = game_player.damage_event_type(self.display)
        self.damage = xdamage.XDamageCreate(self.display, self.window, DAMAGE_REPORT_RAW_RECTANGLES)
        xlib.XSync(self.display, 0)
        # The server's time of each frame, in seconds (millisecond steps, the server's clock).
        self.frames = []
        self.wraps = 0
        self.last_stamp = None

    def poll(self):
        """Takes in the frames shown since the last call; gives how many there were. A frame is one drawing
        request's rectangles: the last of them says no more follow."""
        seen = 0
        event = Event()
        while xlib.XPending(self.display):
            xlib.XNextEvent(self.display, ctypes.byref(event))
            if event.type != self.damage_event or event.damage.more:
                continue
            stamp = event.damage.timestamp & 0xFFFFFFFF
            # The server's time is 32 bits of milliseconds: it wraps after 49 days.
            if self.last_stamp is not None and stamp < self.last_stamp - 0x80000000:
                self.wraps += 1
            self.last_stamp = stamp
            self.frames.append((stamp + self.wraps * 0x100000000) / 1000.0)
            seen += 1
        return seen

    def close(self):
        xdamage.XDamageDestroy(self.display, self.damage)
        xlib.XCloseDisplay(self.display)
