#!/usr/bin/env python3
"""Plays the game with gamepads alone: virtual pads the game attaches when VANTORRA_TEST_GAMEPAD names a named
pipe, fed with its text commands (source/moravel/system/unstable/implementation/sdl/mvi_gamepad_test_feed.h).
No key is pressed; the pads' presses are timed on the game's own frames, as game_player.py times keys.

  play_pad.py FEED SHOTS USERDIR SETTINGS NAME REC LAYOUT...

A LAYOUT is "standard" (a pad of the standard layout, Xbox pictures), "playstation" or "nintendo" (the same
of Sony's or Nintendo's make: their pictures), "raw" (the hid-playstation numbering of a maker the
mapping database does not know: its hat moves, its first button chooses, its second backs out), or
"raw-defaults" (the same pad, not bound in Setup: it races on the raw defaults, the first stick steering,
R1 (button 5) the throttle and L1 (button 4) the brake). FEED is the pipe, SHOTS the folder for
the screenshots, USERDIR the game's user-data folder, SETTINGS the settings file the game saves, NAME the
name the letter picker enters (capitals and digits, after the default name is cleared: on the raw pad with
the picker's Clear), REC the keyboard recording of track 1, raced with pad buttons bound to the driving
controls in Setup.

One game, one pad at a time, each pulled out before the next is attached; the game starts on a new
profile. Each pad but the first: the title's Setup > Controls with the driving controls bound to its
buttons (the saved settings must hold them) and back, Race, the name prompt with a letter picked, and back
to the title. Then the first pad: the same Setup, Race, the name entered, track 1 (paused and continued,
raced to the finish frame by frame), Restart, the pause overlay's Exit, Race again to the island's level
select, the level information (its boards and ghost), Go Race!, the pause overlay's Settings and back, and
Exit. Then each other pad again: Race to the level select and back to the title. Last, the title's Setup
and back, and Exit from the title. Done, Restart and Go Race! are chosen with the choose button held into
the race, where the race clock must stand at 0:00.000 for 2 s of game time with nothing else touched.
Prints what it did; exit status 1 with the reason when the game did not do what a player would see.
"""
import json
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
# Options 9, PS 10, L3 11, R3 12) for a pad the database does not know: its hat moves ("hat:" and the hat's
# value), button 0 chooses, button 1 backs out, and so do 10 and 11 (which pauses here).
CONTROLS = {
    "standard": {"up": "dpup", "down": "dpdown", "left": "dpleft", "right": "dpright", "choose": "a",
                 "back": "b", "pause": "start", "next_tab": "rightshoulder", "previous_tab": "leftshoulder",
                 "ghost": "y", "clear": "y"},
    "raw": {"up": "hat:1", "down": "hat:4", "left": "hat:8", "right": "hat:2", "choose": "0", "back": "1",
            "pause": "11", "next_tab": "9", "previous_tab": "8"},
}
# The pad inputs the driving controls are bound to in Setup, in the order of the Controls page's rows:
# throttle, brake, steer left, steer right. On the raw pad: R2, L2, R3 and Options (no button is kept from
# binding: each is bound when let go). Nintendo's pad binds the d-pad the other way round, so that each
# pad's bindings differ from the ones saved before it. The raw pad left unbound drives on the defaults:
# R1, L1 and the first stick ("axis:" axis ":" value).
DRIVING = {
    "standard": {"throttle": "dpup", "brake": "dpdown", "left": "dpleft", "right": "dpright"},
    "playstation": {"throttle": "dpup", "brake": "dpdown", "left": "dpleft", "right": "dpright"},
    "nintendo": {"throttle": "dpdown", "brake": "dpup", "left": "dpright", "right": "dpleft"},
    "raw": {"throttle": "7", "brake": "6", "left": "12", "right": "9"},
    "raw-defaults": {"throttle": "5", "brake": "4", "left": "axis:0:-32767", "right": "axis:0:32767"},
}
# The pads of the standard layout: how each is attached (a maker and product in hex give its family).
STANDARD_PADS = {
    "standard": "attach standard Test pad",
    "playstation": "attach standard-of 054c 09cc Wireless Controller",
    "nintendo": "attach standard-of 057e 2009 Pro Controller",
}
LAYOUTS = list(STANDARD_PADS) + ["raw", "raw-defaults"]


def numbering(layout):
    """The key of CONTROLS: every pad of the standard layout is driven by the same names, both raw pads by
    their numbers."""
    return "standard" if layout in STANDARD_PADS else "raw"


# What the settings hold after each pad's Setup: the bindings of throttle, brake, steer left and right.
BOUND = {
    "standard": ["pad_dpup", "pad_dpdown", "pad_dpleft", "pad_dpright"],
    "playstation": ["pad_dpup", "pad_dpdown", "pad_dpleft", "pad_dpright"],
    "nintendo": ["pad_dpdown", "pad_dpup", "pad_dpright", "pad_dpleft"],
    "raw": ["j0_7", "j0_6", "j0_12", "j0_9"],
    "raw-defaults": ["pad_righttrigger", "pad_lefttrigger", "pad_leftx-", "pad_leftx+"],
}


# The race clock's figures at the top right of the race (a box of a 1280 x 720 window, the stopwatch left
# out), the level their white pixels reach on every channel, the fewest of those pixels a clock on screen
# shows at 640 x 360, and how many may change between two pictures of a clock that stands still (its edges
# over the moving sea).
CLOCK_BOX = (735, 66, 350, 80)
CLOCK_WHITE = 230
CLOCK_PIXELS = 400
CLOCK_NOISE = 20
# 2 s of game time, in frames of the frame lock: a clock that starts by itself (a pedal read half
# pressed, the held press taken as driving) shows other figures within a few frames.
IDLE_FRAMES = 40
# The white stripe of the two shell icons at the top left: only a race shows them.
RACE_HUD_POINTS = [(100, 80), (270, 80)]
RACE_HUD_COLOUR = (255, 248, 240)


def clock_figures(player):
    """The white pixels of the race clock's figures, as a set of points."""
    x, y = play_game.at(player, CLOCK_BOX[0], CLOCK_BOX[1])
    width, height = play_game.at(player, CLOCK_BOX[2], CLOCK_BOX[3])
    return {(column, row) for row, colours in enumerate(player.pixels(x, y, width, height))
            for column, colour in enumerate(colours) if min(colour) >= CLOCK_WHITE}


def shows_race_hud(player):
    return all(game_player.near(player.pixel(*play_game.at(player, *point)), RACE_HUD_COLOUR)
               for point in RACE_HUD_POINTS)


def log(text):
    print("play_pad: " + text, flush=True)


class Pad:
    """The game's virtual pad, fed through the pipe; taps timed on the frames the player sees. Also stands in
    for the keyboard of key_race.race: key(name, down) presses the pad's button of that name."""

    def __init__(self, feed, player):
        self.feed = open(feed, "w", buffering=1)
        self.player = player
        self.held = set()
        self.attached = False

    def attach(self, layout):
        """Pulls out the pad attached before, if any, and attaches one of this layout."""
        if self.attached:
            self.release_all()
            self.send("detach")
            self.player.wait_frames(5)
        if layout in STANDARD_PADS:
            self.send(STANDARD_PADS[layout])
        else:
            # A maker the database does not know (pid.codes' test vendor): raw numbers only. The pad left
            # unbound is another pad, so the bindings made on the first are not its own.
            product, name = ("7002", "Unbound test pad") if layout == "raw-defaults" else ("7001", "Unknown test pad")
            self.send("attach raw 6 13 1 1209 %s %s" % (product, name))
            # Its triggers rest at their low end, as the kernel reports them.
            self.send("axis 2 -32768")
            self.send("axis 5 -32768")
        self.attached = True
        self.player.wait_frames(5)

    def send(self, command):
        self.feed.write(command + "\n")
        self.feed.flush()

    def key(self, name, down):
        """A button by its name or number; "hat:VALUE" the first hat, "axis:NUMBER:VALUE" a raw axis (let go
        to its middle)."""
        if name.startswith("hat:"):
            self.send("hat 0 %s" % (name[4:] if down else "0"))
        elif name.startswith("axis:"):
            _, axis, value = name.split(":")
            self.send("axis %s %s" % (axis, value if down else "0"))
        else:
            self.send("button %s %d" % (name, 1 if down else 0))
        if down:
            self.held.add(name)
        else:
            self.held.discard(name)

    def tap(self, name, hold=2, after=2):
        # A press sent once a frame is shown is read at the latest by the second frame after it (game_player's
        # tap), and so is the release.
        self.player.next_frame()
        self.key(name, True)
        self.player.wait_frames(hold)
        self.key(name, False)
        self.player.wait_frames(after)

    def release_all(self):
        for name in list(self.held):
            self.key(name, False)

    def close(self):
        self.release_all()
        self.feed.close()


class PadPath:
    def __init__(self, feed, shots, user, settings):
        self.layout = None
        self.controls = None
        self.shots = shots
        self.user = user
        self.settings = settings
        self.player = game_player.Player()
        self.pad = Pad(feed, self.player)
        # The race clock's figures at 0:00.000, from the first race that showed them standing still.
        self.clock_at_zero = None

    def use(self, layout):
        """The pad of this layout in place of the one before."""
        self.layout = layout
        self.controls = CONTROLS[numbering(layout)]
        self.pad.attach(layout)
        log("%s pad attached" % layout)

    def tap(self, control, times=1):
        for _ in range(times):
            self.pad.tap(self.controls.get(control, control))

    def hold_choose(self, down):
        """The choose button pressed (held into what it opens) or let go."""
        if down:
            self.player.next_frame()
        self.pad.key(self.controls["choose"], down)

    def expect_clock_at_zero(self, lock, what):
        """With the game held by the lock and choose still held from the menu: 2 s of game time with nothing
        else touched, in which the race clock must stand at 0:00.000. A clock that started (from the held
        press, the car settling at the start, a pedal read half pressed) shows other figures by then."""
        before = clock_figures(self.player)
        for _ in range(IDLE_FRAMES):
            lock.grant()
        after = clock_figures(self.player)
        self.shot("clock-%s-%s" % (what.replace(" ", "-").replace("!", "").lower(), self.layout))
        if play_game.shows_overlay_panel(self.player):
            raise Fail("an overlay came up in the race opened with %s" % what)
        if len(after) < CLOCK_PIXELS:
            raise Fail("no race clock on screen in the race opened with %s (%d pixels)" % (what, len(after)))
        changed = len(before ^ after)
        if changed > CLOCK_NOISE:
            raise Fail("the race clock ran in the race opened with %s, with nothing touched but choose held "
                       "(%d of its pixels changed in 2 s)" % (what, changed))
        if self.clock_at_zero is None:
            self.clock_at_zero = after
        elif len(after ^ self.clock_at_zero) > CLOCK_NOISE:
            raise Fail("the race clock does not read 0:00.000 in the race opened with %s" % what)
        log("the race clock stood at 0:00.000 for 2 s after %s, choose held" % what)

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
        if self.layout == "raw-defaults":
            # Left as they are: the rows show the raw defaults this pad drives with.
            self.shot("controls-bound-%s" % self.layout)
            self.tap("back")
            play_game.wait_for_scene_change(self.player, "the title after the settings")
            play_game.wait_for_title_picture(self.player, "the title after the settings")
            return
        driving = DRIVING[self.layout]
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
        saved = self.saved_bindings()
        if saved != BOUND[self.layout]:
            raise Fail("the %s pad's bindings were not saved: %s, expected %s" %
                       (self.layout, saved, BOUND[self.layout]))

    def saved_bindings(self):
        try:
            settings = json.load(open(self.settings))
        except (OSError, ValueError) as error:
            raise Fail("no settings to read at %s: %s" % (self.settings, error))
        return [settings.get("control_%s_pad" % control) for control in ("throttle", "brake", "steer_left",
                                                                          "steer_right")]

    def name_prompt_and_back(self):
        """From the title with Race focused on an unnamed profile: Race, the name prompt, a letter picked,
        and back to the title. The picker keeps its letter for the next visit: it is put back on A."""
        self.tap("choose")
        play_game.wait_for_scene_change(self.player, "the name prompt")
        play_game.wait_for_title_picture(self.player, "the name prompt")
        self.shot("name-prompt-%s" % self.layout)
        self.tap("down")
        self.tap("right", 2)
        self.tap("choose")
        self.shot("name-picked-%s" % self.layout)
        self.tap("left", 2)
        self.tap("back")
        play_game.wait_for_scene_change(self.player, "the title after the name prompt")
        play_game.wait_for_title_picture(self.player, "the title after the name prompt")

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
        # Done, held into the race (race_track_one lets it go).
        self.hold_choose(True)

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
        self.expect_clock_at_zero(lock, "Done")
        self.hold_choose(False)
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
        frames = key_race.race(self.pad, lock, timeline, DRIVING[self.layout], finished, on_frame)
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

    def drive_on_defaults(self):
        """The race opened with Done on a pad never bound: its raw defaults drive. Button 5 held with the first
        stick pushed left for 2 s of game time must start the race clock and move the car; then the pause
        button and the pause overlay's Exit to the title."""
        play_game.wait_for_race(self.player)
        self.player.wait_frames(20)
        lock = key_race.FrameLock(os.environ["FRAME_LOCK_SOCKET"])
        lock.take()
        self.expect_clock_at_zero(lock, "Done")
        self.hold_choose(False)
        lock.grant()
        before = clock_figures(self.player)
        driving = DRIVING[self.layout]
        self.pad.key(driving["throttle"], True)
        self.pad.key(driving["left"], True)
        for _ in range(IDLE_FRAMES):
            lock.grant()
        self.shot("race-on-defaults-%s" % self.layout)
        after = clock_figures(self.player)
        self.pad.key(driving["throttle"], False)
        self.pad.key(driving["left"], False)
        lock.grant()
        lock.release()
        if len(before ^ after) <= CLOCK_NOISE:
            raise Fail("the race clock did not start with the throttle on button 5 of a pad never bound")
        log("the unbound pad drove on its defaults: the race clock ran")
        self.pause_when_racing()
        self.shot("pause-%s" % self.layout)
        self.tap("down", 3)
        self.tap("choose")
        play_game.wait_for_title_picture(self.player, "the title after the race")

    def restart_and_exit(self):
        """The finish overlay's Restart, held into the restarted race, then the pause overlay's Exit to the
        title."""
        self.tap("down")
        self.hold_choose(True)
        self.player.wait_until(lambda: not play_game.shows_overlay_panel(self.player), "the restarted race")
        self.idle_with_choose_held("Restart")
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
        play_game.wait_for_island(self.player)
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
        # Go Race!, held into the race, which opens from the island without a fade to black.
        self.hold_choose(True)
        self.player.wait_until(lambda: shows_race_hud(self.player), "the race after Go Race!")
        self.idle_with_choose_held("Go Race!")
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
        # A pause pressed while the overlay is still going counts as its Continue: pressed until it shows.
        self.pause_when_racing()
        self.tap("down", 3)
        self.tap("choose")
        play_game.wait_for_title_picture(self.player, "the title after the second race")

    def idle_with_choose_held(self, what):
        """In a race just opened with choose still held: the clock checked under the frame lock, choose let go."""
        lock = key_race.FrameLock(os.environ["FRAME_LOCK_SOCKET"])
        lock.take()
        self.expect_clock_at_zero(lock, what)
        self.hold_choose(False)
        lock.grant()
        lock.release()

    def level_select(self):
        """From the title with Race focused, track 1 finished: the island's level select (its pad pictures),
        and back to the title."""
        self.tap("choose")
        play_game.wait_for_island(self.player)
        self.player.wait_frames(60)
        self.shot("level-select-%s" % self.layout)
        self.tap("back")
        # The level select changes to the title without a fade of its own.
        play_game.wait_for_title_picture(self.player, "the title after the level select")

    def pause_when_racing(self, tries=40):
        for _ in range(tries):
            self.tap("pause")
            for _ in range(20):
                if play_game.shows_overlay_panel(self.player):
                    return
                self.player.next_frame()
        raise Fail("the pause button did not bring up the pause overlay")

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


def play(path, layouts, name, recording):
    racer, others = layouts[0], layouts[1:]
    path.use(others[0] if others else racer)
    play_game.wait_for_title_picture(path.player, "the title")
    path.shot("title")
    for layout in others:
        if layout != path.layout:
            path.use(layout)
        path.bind_driving_controls()
        path.name_prompt_and_back()
        log("%s pad: Setup and the name prompt played" % layout)
    if racer != path.layout:
        path.use(racer)
    path.bind_driving_controls()
    path.enter_name(name)
    if racer == "raw-defaults":
        # The stick's steering is not the keys' ramp: the recording of track 1 is not raced on it.
        path.drive_on_defaults()
        path.setup_and_back()
        path.leave()
        return
    path.race_track_one(recording)
    path.restart_and_exit()
    path.island_and_race()
    log("%s pad: track 1 raced to the finish and the level select played" % racer)
    for layout in others:
        path.use(layout)
        path.level_select()
        log("%s pad: the level select played" % layout)
    path.setup_and_back()
    path.leave()


def main():
    if len(sys.argv) < 8 or any(layout not in LAYOUTS for layout in sys.argv[7:]) or \
            len(set(sys.argv[7:])) != len(sys.argv[7:]):
        print(__doc__, file=sys.stderr)
        return 2
    feed, shots, user, settings, name, recording = sys.argv[1:7]
    layouts = sys.argv[7:]
    os.makedirs(shots, exist_ok=True)
    path = None
    try:
        path = PadPath(feed, shots, user, settings)
        play(path, layouts, name, recording)
        log("%s: the whole path played without a key" % ", ".join("%s pad" % layout for layout in layouts))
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
