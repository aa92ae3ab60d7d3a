#!/usr/bin/env python3
"""Drives the running game through its menus and a race with real key events, saving screenshots.

  play_game.py title SHOTS USERDIR            waits until the title shows its picture; the game is left running
  play_game.py open-race SHOTS USERDIR NAME  title, Race: the name prompt on a fresh profile, NAME typed,
                                             Done: the race opens and plays on; the game is left running
  play_game.py race SHOTS USERDIR NAME REC   title, Setup (settings) and back, Race: the name prompt on a
                                             fresh profile, NAME typed, Done: the race opens; then frame by
                                             frame (key_race.py) the pause overlay and back, and track 1
                                             raced with the keys of the keyboard recording REC until the
                                             finish overlay shows; its Restart, the pause overlay's Exit to
                                             the title; Race again: the island with the level select, the
                                             level information of track 1, back to the title; Exit

SHOTS is the folder for the screenshots, USERDIR the game's user-data folder (its saved profile tells when a
race has finished). Prints what it did; exit status 1 with the reason when the game did not do what a player
would see.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_player  # noqa: E402
import key_race  # noqa: E402
from game_player import Fail, near  # noqa: E402

# Two points of the title picture in a 1280 x 720 window (as game_phases.py samples them); the title, the
# name prompt and the settings all show it behind their menus.
TITLE_POINTS = [((20, 20), (111, 195, 239)), ((200, 360), (177, 210, 220))]
# The default driving keys.
DRIVING_KEYS = {"left": "Left", "right": "Right", "throttle": "Up", "brake": "Down"}


def log(text):
    print("play_game: " + text, flush=True)


def at(player, x, y):
    """A point given in a 1280 x 720 window, in the game's window (every screen here fills it at 16:9)."""
    return int(x * player.width / 1280), int(y * player.height / 720)


def shows_title_picture(player):
    return all(near(player.pixel(*at(player, *point)), colour) for point, colour in TITLE_POINTS)


# Four points of the pause and finish overlays' panel, which stands in the middle of the race picture.
PANEL_POINTS = [(500, 360), (780, 360), (500, 480), (780, 480)]
PANEL_COLOUR = (28, 35, 51)


def shows_overlay_panel(player):
    return all(near(player.pixel(*at(player, *point)), PANEL_COLOUR, 6) for point in PANEL_POINTS)


def is_dark(player):
    return sum(player.pixel(*at(player, 20, 20))) < 30 and sum(player.pixel(*at(player, 640, 360))) < 30


def wait_for_title_picture(player, what):
    player.wait_until(lambda: shows_title_picture(player), what)
    # The last of the fade-in.
    player.wait_frames(40)


def wait_for_scene_change(player, what):
    """A menu change fades the screen out: the frame that ends the fade is black, and the next scene opens in
    the frame after it."""
    player.wait_until(lambda: is_dark(player), what + " (the fade-out)")


def wait_for_island(player):
    """Race on the title shows the loading notice over the title until the island has loaded; the island
    opens from black."""
    player.wait_until(lambda: not shows_title_picture(player) and not shows_loading_notice(player),
                      "the island (the title and the notice gone)")
    player.wait_until(lambda: not is_dark(player), "the island")


def wait_for_race(player):
    """Done shows the loading notice over the prompt until the race has loaded; the race then shows the 3D
    world: the window is neither black nor the title picture, dimmed by the notice or not."""
    player.wait_until(lambda: not is_dark(player) and not shows_title_picture(player) and
                      not shows_loading_notice(player), "the race's 3D picture")


# The loading notice darkens the menu behind it to this share of its colours.
NOTICE_SHARE = 1.0 - 0xC0 / 255.0


def shows_loading_notice(player):
    """The title picture behind the prompt, darkened by the notice."""
    return all(near(player.pixel(*at(player, *point)), [round(c * NOTICE_SHARE) for c in colour], 8)
               for point, colour in TITLE_POINTS)


def shot(player, folder, name):
    path = os.path.join(folder, name + ".png")
    player.screenshot(path)
    log("screenshot " + path)


def name_prompt(player, shots, name):
    """From the title with Race focused: Race, the prompt, the name typed at once (the box takes typing as the
    prompt opens: the default name is deleted with BackSpace, the new one typed), Enter in the box: Done."""
    player.tap("Return")
    wait_for_scene_change(player, "the name prompt")
    wait_for_title_picture(player, "the name prompt")
    shot(player, shots, "name-prompt")
    keys = ["BackSpace"] * 12 + list(name)
    if "FRAME_LOCK_SOCKET" in os.environ:
        lock = type_at_five_frames_a_second(player, keys)
        shot(player, shots, "name-typed")
        # The frame that takes Enter shows the loading notice, before the race is built or loaded.
        player.key("Return", True)
        time.sleep(0.03)
        player.key("Return", False)
        lock.grant(200000)
        shot(player, shots, "race-loading")
        if not shows_loading_notice(player):
            raise Fail("the frame after Enter in the name box does not show the loading notice")
        lock.release()
    else:
        for _ in range(12):
            player.tap("BackSpace", hold=2, after=1)
        player.type_text(name)
        shot(player, shots, "name-typed")
        player.tap("Return")


def type_at_five_frames_a_second(player, keys):
    """Keys typed fast (30 ms down, 30 ms up) while the game draws five frames a second, held to it by the
    frame lock: three whole presses fall between two frames, and each must still arrive, in order. The game
    is left held by the lock, which is returned."""
    lock = key_race.FrameLock(os.environ["FRAME_LOCK_SOCKET"])
    lock.take()
    for start in range(0, len(keys), 3):
        for name in keys[start:start + 3]:
            player.key(name, True)
            time.sleep(0.03)
            player.key(name, False)
            time.sleep(0.03)
        lock.grant(200000)
    for _ in range(3):
        lock.grant(200000)
    return lock


def leave_title(player, shots):
    """Exit from the title (Race is focused): up wraps round to Exit."""
    player.tap("Up")
    shot(player, shots, "title-exit-focused")
    player.quit_with("Return")


def visit_island(player, shots):
    """From the title with Race focused, on a profile with track 1 finished: the island with the level select,
    the level information of track 1, and back to the title."""
    player.tap("Return")
    wait_for_island(player)
    player.wait_frames(60)
    shot(player, shots, "island-level-select")
    player.tap("Return")
    player.wait_frames(60)
    shot(player, shots, "level-information")
    player.tap("Escape")
    player.wait_frames(60)
    shot(player, shots, "level-select-again")
    player.tap("Escape")
    # The level select changes to the title without a fade of its own.
    wait_for_title_picture(player, "the title after the level select")
    shot(player, shots, "title-again")


def track_one(user):
    profile = game_player.read_profile(os.path.join(user, "saves", "user.dat"))
    return profile[1][0] if profile else None


def visit_settings(player, shots):
    """From the title with Race focused: Setup, the settings screen, and back with Escape."""
    player.tap("Down")
    player.tap("Return")
    wait_for_scene_change(player, "the settings")
    player.wait_until(lambda: not is_dark(player), "the settings screen")
    player.wait_frames(40)
    shot(player, shots, "settings")
    # The settings screen closes when Escape is let go; the scene fades back to the title.
    player.tap("Escape")
    wait_for_scene_change(player, "the title after the settings")
    wait_for_title_picture(player, "the title after the settings")


def lock_tap(player, lock, name, hold=3, after=20):
    """A tap while the game runs frame by frame."""
    player.key(name, True)
    for _ in range(hold):
        lock.grant()
    player.key(name, False)
    for _ in range(after):
        lock.grant()


def reach_title(shots):
    player = game_player.Player()
    wait_for_title_picture(player, "the title")
    shot(player, shots, "title")
    player.close()


def open_race(shots, name):
    player = game_player.Player()
    wait_for_title_picture(player, "the title")
    name_prompt(player, shots, name)
    wait_for_race(player)
    player.wait_frames(20)
    shot(player, shots, "race-opened")
    player.close()


def run_race(shots, user, name, recording):
    timeline = key_race.key_timeline(key_race.read_recording(recording))
    player = game_player.Player()
    # The framework's logo and the maker's logo come first; a loaded machine draws them slowly.
    wait_for_title_picture(player, "the title")
    shot(player, shots, "title")
    visit_settings(player, shots)
    name_prompt(player, shots, name)
    wait_for_race(player)
    player.wait_frames(20)

    # From here the game runs frame by frame (see key_race.py); the car settles on the start tile first.
    lock = key_race.FrameLock(os.environ["FRAME_LOCK_SOCKET"])
    lock.take()
    for _ in range(40):
        lock.grant()
    shot(player, shots, "race-start")
    # Escape pauses the race and Escape goes on with it.
    lock_tap(player, lock, "Escape")
    shot(player, shots, "pause")
    if not shows_overlay_panel(player):
        raise Fail("Escape did not show the pause overlay")
    lock_tap(player, lock, "Escape", after=40)
    if shows_overlay_panel(player):
        raise Fail("the second Escape did not take the pause overlay away")

    def finished():
        state = track_one(user)
        return state is not None and state[0] >= 2

    def on_frame(index):
        if index == len(timeline) // 2:
            shot(player, shots, "race-halfway")

    started = time.monotonic()
    frames = key_race.race(player, lock, timeline, DRIVING_KEYS, finished, on_frame)
    if frames is None:
        shot(player, shots, "race-not-finished")
        raise Fail("the car did not finish track 1: %d frames of keys and %d more" %
                   (len(timeline), key_race.EXTRA_FRAMES))
    log("finished after %d frames of %d steps (%d frames of keys), %.1f s of real time" %
        (frames, key_race.STEPS_PER_FRAME, len(timeline), time.monotonic() - started))
    # The finish overlay comes in.
    for _ in range(40):
        lock.grant()
    lock.release()
    if not shows_overlay_panel(player):
        raise Fail("no finish overlay after the finish")

    best = track_one(user)[1]
    log("race time %d ms saved as the best; the recording's %d frames are %d ms" %
        (best, len(timeline), 10 * key_race.STEPS_PER_FRAME * len(timeline)))
    shot(player, shots, "finish")
    # Next Level, Restart, Exit: Restart puts the car back on the start tile.
    player.tap("Down")
    player.tap("Return")
    player.wait_until(lambda: not shows_overlay_panel(player), "the restarted race")
    player.wait_frames(20)
    shot(player, shots, "race-restarted")
    # The pause overlay's Continue, Restart, Settings, Exit.
    player.tap("Escape")
    player.wait_until(lambda: shows_overlay_panel(player), "the pause overlay of the restarted race")
    player.wait_frames(10)
    shot(player, shots, "pause-after-restart")
    for _ in range(3):
        player.tap("Down")
    player.tap("Return")
    # The race changes to the title without a fade of its own.
    wait_for_title_picture(player, "the title after the race")
    shot(player, shots, "title-after-race")
    visit_island(player, shots)
    leave_title(player, shots)
    player.close()


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    mode, shots, user = sys.argv[1:4]
    os.makedirs(shots, exist_ok=True)
    try:
        if mode == "title" and len(sys.argv) == 4:
            reach_title(shots)
        elif mode == "open-race" and len(sys.argv) == 5:
            open_race(shots, sys.argv[4])
        elif mode == "race" and len(sys.argv) == 6:
            run_race(shots, user, sys.argv[4], sys.argv[5])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except Fail as failure:
        print("play_game: %s" % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
