#!/usr/bin/env python3
"""Plays the game with a gamepad alone: a virtual pad the game attaches when VANTORRA_TEST_GAMEPAD names a
named pipe, fed with its text commands (source/moravel/system/unstable/implementation/sdl/
mvi_gamepad_test_feed.h). No key is pressed; the pad's presses are timed on the game's own frames, as
game_player.py times keys.

  play_pad.py LAYOUT FEED SHOTS USERDIR NAME REC

LAYOUT is "standard" (a pad of the standard layout, Xbox pictures), "playstation" or "nintendo" (the
same of Sony's or Nintendo's make: their pictures), or "raw" (the hid-playstation numbering of a maker the
mapping database does not know: the menus' fixed button numbers). FEED is the pipe, SHOTS the folder for
the screenshots, USERDIR the game's user-data folder, NAME the name the letter picker enters (capitals and
digits, after the default name is cleared: on the raw pad with the picker's Clear), REC the keyboard
recording of track 1, raced with pad buttons bound to the driving controls in Setup.

The path: the title, Setup > Controls with the driving controls bound to pad buttons and back, Race, the
name entered, track 1 (paused and continued, raced to the finish frame by frame), Restart, the pause
overlay's Exit, Race again to the island's level select, the level information (its boards and ghost), Go
Race!, the pause overlay's Settings and back, Exit, the title's Setup and back, and Exit from the title.
Prints what it did; exit status 1 with the reason when the game did not do what a player would see.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_player  # noqa: E402
import key_race  # noqa: E402
import play_game  # noqa: E402
from game_player import Fail  # noqa: E402

PICKER_LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"

# What each menu control is on the two pads: names of the standard layout, or the raw numbers of
# hid-playstation's numbering (Cross 0, Circle 1, Triangle 2, Square 3, L1 4, R1 5, L2 6, R2 7, Share 8,
# Options 9, PS 10, L3 11, R3 12), which a pad the database does not know keeps.
CONTROLS = {
    "standard": {"up": "dpup", "down": "dpdown", "left": "dpleft", "right": "dpright", "choose": "a",
                 "back": "b", "pause": "start", "next_tab": "rightshoulder", "previous_tab": "leftshoulder",
                 "ghost": "y", "clear": "y"},
    "raw": {"up": "0", "down": "1", "left": "2", "right": "3", "choose": "10", "back": "11", "pause": "4",
            "next_tab": "9", "previous_tab": "8"},
}
# The pad buttons the driving controls are bound to in Setup, in the order of the Controls page's rows:
# throttle, brake, steer left, steer right. On the raw pad: R2, L2, R3 and Options (the menus' fixed
# numbers, 0 to 3, move the focus while the prompt waits, and 4 and 5 cancel and clear it).
DRIVING = {
    "standard": {"throttle": "dpup", "brake": "dpdown", "left": "dpleft", "right": "dpright"},
    "raw": {"throttle": "7", "brake": "6", "left": "12", "right": "9"},
}
# The pads of the standard layout: how each is attached (a maker and product in hex give its family).
STANDARD_PADS = {
    "standard": "attach standard Test pad",
    "playstation": "attach standard-of 054c 09cc Wireless Controller",
    "nintendo": "attach standard-of 057e 2009 Pro Controller",
}
LAYOUTS = list(STANDARD_PADS) + ["raw"]


def numbering(layout):
    """The key of CONTROLS, DRIVING and BOUND: every pad of the standard layout is driven by the same names."""
    return "standard" if layout in STANDARD_PADS else layout


BOUND = {
    "standard": ["pad_dpup", "pad_dpdown", "pad_dpleft", "pad_dpright"],
    "raw": ["j0_7", "j0_6", "j0_12", "j0_9"],
}


def log(text):
    print("play_pad: " + text, flush=True)


class Pad:
    """The game's virtual pad, fed through the pipe; taps timed on the frames the player sees. Also stands in
    for the keyboard of key_race.race: key(name, down) presses the pad's button of that name."""

    def __init__(self, feed, player, layout):
        self.feed = open(feed, "w", buffering=1)
        self.player = player
        self.held = set()
        if layout in STANDARD_PADS:
            self.send(STANDARD_PADS[layout])
        else:
            # A maker the database does not know (pid.codes' test vendor): raw numbers only.
            self.send("attach raw 6 13 1 1209 7001 Unknown test pad")
            # Its triggers rest at their low end, as the kernel reports them.
            self.send("axis 2 -32768")
            self.send("axis 5 -32768")

    def send(self, command):
        self.feed.write(command + "\n")
        self.feed.flush()

    def key(self, name, down):
        self.send("button %s %d" % (name, 1 if down else 0))
        if down:
            self.held.add(name)
        else:
            self.held.discard(name)

    def tap(self, name, hold=3, after=4):
        self.player.next_frame()
        self.key(name, True)
        self.player.wait_frames(hold)
        self.key(name, False)
        self.player.wait_frames(after)

    def close(self):
        for name in list(self.held):
            self.key(name, False)
        self.feed.close()


class PadPath:
    def __init__(self, layout, feed, shots, user):
        self.layout = layout
        self.controls = CONTROLS[numbering(layout)]
        self.shots = shots
        self.user = user
        self.player = game_player.Player()
        self.pad = Pad(feed, self.player, layout)

    def tap(self, control, times=1):
        for _ in range(times):
            self.pad.tap(self.controls.get(control, control))

    def shot(self, name):
        play_game.shot(self.player, self.shots, name)

    def settings_screen(self, what):
        self.player.wait_until(lambda: not play_game.is_dark(self.player), what)
        self.player.wait_frames(40)

    def bind_driving_controls(self):
        """From the title with Race focused: Setup, the Controls tab, the four driving controls' gamepad
        bindings captured from pad buttons, and back out (which saves)."""
        self.tap("down")
        self.tap("choose")
        play_game.wait_for_scene_change(self.player, "the settings")
        self.settings_screen("the settings screen")
        self.tap("next_tab", 3)
        self.shot("controls-%s" % self.layout)
        driving = DRIVING[numbering(self.layout)]
        for row, control in enumerate(("throttle", "brake", "left", "right")):
            if row > 0:
                # From the gamepad column back to the keys' column, the next row, and its gamepad column.
                self.tap("left")
                self.tap("down")
            self.tap("right")
            self.tap("choose")
            self.player.wait_frames(4)
            if row == 0:
                self.shot("capture-prompt-%s" % self.layout)
            self.tap(driving[control])
        self.shot("controls-bound-%s" % self.layout)
        self.tap("back")
        play_game.wait_for_scene_change(self.player, "the title after the settings")
        play_game.wait_for_title_picture(self.player, "the title after the settings")

    def enter_name(self, name):
        """From the title with Race focused: Race, the name prompt, the name picked letter by letter, Done."""
        self.tap("choose")
        play_game.wait_for_scene_change(self.player, "the name prompt")
        play_game.wait_for_title_picture(self.player, "the name prompt")
        self.shot("name-prompt-%s" % self.layout)
        if "clear" in self.controls:
            self.tap("clear")
            self.tap("down")
        else:
            # The picker's own Clear, one step left of A.
            self.tap("down")
            self.tap("left")
            self.tap("choose")
            self.tap("right")
        position = 0
        for letter in name:
            target = PICKER_LETTERS.index(letter)
            self.tap("right" if target > position else "left", abs(target - position))
            position = target
            self.tap("choose")
        self.shot("name-picked-%s" % self.layout)
        self.tap("down")
        self.tap("choose")

    def lock_tap(self, lock, control, hold=3, after=20):
        name = self.controls.get(control, control)
        self.pad.key(name, True)
        for _ in range(hold):
            lock.grant()
        self.pad.key(name, False)
        for _ in range(after):
            lock.grant()

    def race_track_one(self, recording):
        timeline = key_race.key_timeline(key_race.read_recording(recording))
        play_game.wait_for_race(self.player)
        self.player.wait_frames(20)
        lock = key_race.FrameLock(os.environ["FRAME_LOCK_SOCKET"])
        lock.take()
        for _ in range(40):
            lock.grant()
        self.shot("race-start-%s" % self.layout)
        self.lock_tap(lock, "pause")
        self.shot("pause-%s" % self.layout)
        if not play_game.shows_overlay_panel(self.player):
            raise Fail("the pad's pause button did not show the pause overlay")
        self.lock_tap(lock, "pause", after=40)
        if play_game.shows_overlay_panel(self.player):
            raise Fail("the pause button again did not take the pause overlay away")

        def finished():
            state = play_game.track_one(self.user)
            return state is not None and state[0] >= 2

        def on_frame(index):
            if index == len(timeline) // 2:
                self.shot("race-halfway-%s" % self.layout)

        started = time.monotonic()
        frames = key_race.race(self.pad, lock, timeline, DRIVING[numbering(self.layout)], finished,
                                on_frame)
        if frames is None:
            self.shot("race-not-finished-%s" % self.layout)
            raise Fail("the car did not finish track 1 on the pad: %d frames of presses and %d more" %
                       (len(timeline), key_race.EXTRA_FRAMES))
        log("finished after %d frames (%d frames of presses), %.1f s of real time" %
            (frames, len(timeline), time.monotonic() - started))
        for _ in range(40):
            lock.grant()
        lock.release()
        if not play_game.shows_overlay_panel(self.player):
            raise Fail("no finish overlay after the finish")
        self.shot("finish-%s" % self.layout)

    def restart_and_exit(self):
        """The finish overlay's Restart, then the pause overlay's Exit to the title."""
        self.tap("down")
        self.tap("choose")
        self.player.wait_until(lambda: not play_game.shows_overlay_panel(self.player), "the restarted race")
        self.player.wait_frames(20)
        self.tap("pause")
        self.player.wait_until(lambda: play_game.shows_overlay_panel(self.player), "the pause overlay")
        self.player.wait_frames(10)
        self.tap("down", 3)
        self.shot("pause-exit-focused-%s" % self.layout)
        self.tap("choose")
        play_game.wait_for_title_picture(self.player, "the title after the race")

    def island_and_race(self):
        """Race to the island's level select, the level information (boards, ghost), Go Race!, the pause
        overlay's Settings and back, and its Exit."""
        self.tap("choose")
        play_game.wait_for_scene_change(self.player, "the island")
        self.player.wait_until(lambda: not play_game.is_dark(self.player), "the island")
        self.player.wait_frames(60)
        self.shot("level-select-%s" % self.layout)
        self.tap("choose")
        self.player.wait_frames(60)
        self.shot("level-information-%s" % self.layout)
        self.tap("previous_tab")
        self.tap("next_tab")
        # The ghost's fixed number, 13, is beyond this raw pad's buttons (0 to 12), as on such pads before.
        if "ghost" in self.controls:
            self.tap("ghost")
        self.player.wait_frames(10)
        self.shot("level-information-boards-%s" % self.layout)
        self.tap("choose")
        # From the island the race opens without a fade to black: the pause button is pressed until the
        # race has opened and shows its pause overlay.
        self.pause_when_racing()
        self.shot("race-from-level-information-%s" % self.layout)
        self.tap("down", 2)
        self.tap("choose")
        self.player.wait_frames(30)
        self.shot("pause-settings-%s" % self.layout)
        self.tap("back")
        self.player.wait_frames(20)
        if not play_game.shows_overlay_panel(self.player):
            raise Fail("backing out of the pause overlay's settings did not return to the overlay")
        # Back out of the overlay too: the race goes on; then pause again and Exit.
        self.tap("back")
        self.player.wait_until(lambda: not play_game.shows_overlay_panel(self.player), "the race going on")
        self.tap("pause")
        self.player.wait_until(lambda: play_game.shows_overlay_panel(self.player), "the pause overlay")
        self.tap("down", 3)
        self.tap("choose")
        play_game.wait_for_title_picture(self.player, "the title after the second race")

    def pause_when_racing(self, tries=40):
        for _ in range(tries):
            self.tap("pause")
            for _ in range(20):
                if play_game.shows_overlay_panel(self.player):
                    return
                self.player.next_frame()
        raise Fail("no race with a pause overlay after Go Race!")

    def setup_and_back(self):
        self.tap("down")
        self.tap("choose")
        play_game.wait_for_scene_change(self.player, "the settings")
        self.settings_screen("the settings screen")
        self.shot("settings-%s" % self.layout)
        self.tap("back")
        play_game.wait_for_scene_change(self.player, "the title after the settings")
        play_game.wait_for_title_picture(self.player, "the title after the settings")

    def leave(self):
        """Exit from the title, Race focused: up wraps round to Exit."""
        self.tap("up")
        self.shot("title-exit-%s" % self.layout)
        self.pad.key(self.controls["choose"], True)
        deadline = time.monotonic() + 60
        while game_player.game_window.find_game_window(self.player.display) is not None:
            if time.monotonic() > deadline:
                raise Fail("the game did not close after Exit")
            self.player.poll()
            time.sleep(0.05)

    def close(self):
        self.pad.close()
        self.player.close()


def main():
    if len(sys.argv) != 7 or sys.argv[1] not in LAYOUTS:
        print(__doc__, file=sys.stderr)
        return 2
    layout, feed, shots, user, name, recording = sys.argv[1:]
    os.makedirs(shots, exist_ok=True)
    path = None
    try:
        path = PadPath(layout, feed, shots, user)
        play_game.wait_for_title_picture(path.player, "the title")
        path.shot("title-%s" % layout)
        path.bind_driving_controls()
        path.enter_name(name)
        path.race_track_one(recording)
        path.restart_and_exit()
        path.island_and_race()
        path.setup_and_back()
        path.leave()
        log("%s pad: the whole path played without a key" % layout)
    except Fail as failure:
        print("play_pad: %s" % failure, file=sys.stderr)
        return 1
    finally:
        if path is not None:
            try:
                path.close()
            except Exception:  # the game may have gone with its window
                pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
