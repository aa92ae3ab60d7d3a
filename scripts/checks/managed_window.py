#!/usr/bin/env python3
"""Plays the game in a window that a window manager sized, and compares it with a window opened at that size.

  managed_window.py wait-manager          waits until a window manager runs on the display
  managed_window.py play SHOTS NAME WIDTH HEIGHT given|asked
                                          the title, the name prompt with NAME typed, the race; screenshots
                                          title.ppm and race.ppm (and .png to look at) in SHOTS; then closes
                                          the window as a window manager does. "given": the window must be
                                          smaller than the WIDTH x HEIGHT the game asked for (the manager made
                                          room for its decorations); "asked": it must be WIDTH x HEIGHT. Prints
                                          "window WIDTH HEIGHT" with the size the window has.
  managed_window.py compare MANAGED REFERENCE
                                          the two runs' screenshots must show the same picture: the title's
                                          lower part (below the bobbing logo) and the race's HUD icon at the
                                          top right; the race must fill the window to its edges

The title and the name prompt are right-aligned interfaces of the 1920 x 1080 design, scaled to the window's
height: in a window wider than 16:9 the title's landscape goes on at the left of the design, and points of the
picture are found from the window's right edge.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_player  # noqa: E402
import game_window  # noqa: E402
import play_game  # noqa: E402
import screen_pixels  # noqa: E402
from game_player import Fail  # noqa: E402

xlib = game_window.xlib

# The race's timer icon: 64 x 64 pixels, its right edge 20 pixels from the window's and its top 20 from the top.
HUD_BOX = (-84, 20, 64, 64)
# The title's rows below its logo, in design pixels.
TITLE_STATIC_FROM = 600


def log(text):
    print("managed_window: " + text, flush=True)


def right_aligned(player, x, y):
    """A point given in a 1280 x 720 window (play_game's points) of a right-aligned interface, in the game's
    window of any size."""
    scale = player.height / 1080.0
    return int(player.width - (1920 - x * 1.5) * scale), int(y * 1.5 * scale)


def wait_manager():
    display = xlib.XOpenDisplay(None)
    if not display:
        raise Fail("cannot open the X display")
    check = xlib.XInternAtom(display, b"_NET_SUPPORTING_WM_CHECK", 0)
    xlib.XListProperties.restype = game_window.ctypes.POINTER(game_window.Atom)
    xlib.XListProperties.argtypes = [game_window.ctypes.c_void_p, game_window.Window,
                                     game_window.ctypes.POINTER(game_window.ctypes.c_int)]
    deadline = time.monotonic() + game_window.HANG_LIMIT
    try:
        while True:
            count = game_window.ctypes.c_int()
            atoms = xlib.XListProperties(display, xlib.XDefaultRootWindow(display), game_window.ctypes.byref(count))
            found = any(atoms[i] == check for i in range(count.value))
            if atoms:
                xlib.XFree(atoms)
            if found:
                return
            if time.monotonic() > deadline:
                raise Fail("no window manager came up")
            time.sleep(0.1)
    finally:
        xlib.XCloseDisplay(display)


def shot(player, shots, name):
    path = os.path.join(shots, name)
    player.screenshot(path + ".ppm")
    player.screenshot(path + ".png")
    log("screenshot " + path + ".png")


def play(shots, name, width, height, mode):
    player = game_player.Player()
    size = (player.width, player.height)
    log("the game asked for %d x %d and has %d x %d" % (width, height, size[0], size[1]))
    print("window %d %d" % size, flush=True)
    if mode == "given" and (size[0] > width or size[1] > height or size == (width, height)):
        raise Fail("the window manager did not make the window smaller than asked: nothing to check")
    if mode == "asked" and size != (width, height):
        raise Fail("the window is not the %d x %d asked for" % (width, height))
    play_game.at = right_aligned
    play_game.wait_for_title_picture(player, "the title")
    shot(player, shots, "title")
    play_game.name_prompt(player, shots, name)
    play_game.wait_for_race(player)
    # The race's fade-in and the track's name sliding in.
    player.wait_frames(80)
    shot(player, shots, "race")
    close(player)


def close(player):
    """WM_DELETE_WINDOW to the game's window, as the manager's close button sends it."""
    event = game_window.XEvent()
    event.xclient.type = game_window.CLIENT_MESSAGE
    event.xclient.send_event = 1
    event.xclient.window = player.window
    event.xclient.message_type = xlib.XInternAtom(player.display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = xlib.XInternAtom(player.display, b"WM_DELETE_WINDOW", 0)
    xlib.XSendEvent(player.display, player.window, 0, 0, game_window.ctypes.byref(event))
    xlib.XFlush(player.display)
    player.close()


def size_of(path):
    with open(path, "rb") as picture:
        fields = picture.read(64).split()
    return int(fields[1]), int(fields[2])


def differing(left, right, box, tolerance=40):
    """How many pixels of the box (x, y, width, height) differ between the two pictures by more than the
    tolerance on some channel."""
    x0, y0, w, h = box
    count = 0
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            a, b = left(x, y), right(x, y)
            if max(abs(a[c] - b[c]) for c in range(3)) > tolerance:
                count += 1
    return count


def black_edge_points(sample, width, height):
    points = [(0, y) for y in range(0, height, 2)] + [(width - 1, y) for y in range(0, height, 2)]
    points += [(x, 0) for x in range(0, width, 2)] + [(x, height - 1) for x in range(0, width, 2)]
    return sum(1 for x, y in points if sum(sample(x, y)) < 24), len(points)


def compare(managed, reference):
    size = size_of(os.path.join(managed, "race.ppm"))
    for folder in (managed, reference):
        for name in ("title.ppm", "race.ppm"):
            if size_of(os.path.join(folder, name)) != size:
                raise Fail("%s/%s is not %d x %d" % (folder, name, size[0], size[1]))
    width, height = size
    failures = []

    title = [screen_pixels.load(os.path.join(folder, "title.ppm")) for folder in (managed, reference)]
    top = int(TITLE_STATIC_FROM * height / 1080.0)
    box = (0, top, width, height - top)
    count = differing(title[0], title[1], box)
    log("title below its logo: %d of %d pixels differ from the window opened at %d x %d" %
        (count, box[2] * box[3], width, height))
    if count > box[2] * box[3] // 100:
        failures.append("the title is not drawn as in a window opened at that size")

    race = [screen_pixels.load(os.path.join(folder, "race.ppm")) for folder in (managed, reference)]
    black, points = black_edge_points(race[0], width, height)
    log("race: %d of %d points along the window's edges are black" % (black, points))
    if black > points // 50:
        failures.append("the race leaves a black strip at the window's edge")
    box = (width + HUD_BOX[0], HUD_BOX[1], HUD_BOX[2], HUD_BOX[3])
    count = differing(race[0], race[1], box)
    log("race: the HUD icon's box: %d of %d pixels differ" % (count, box[2] * box[3]))
    if count > box[2] * box[3] // 10:
        failures.append("the race's HUD is not where a window opened at that size has it")
    if failures:
        raise Fail("; ".join(failures))


def main():
    try:
        if len(sys.argv) == 2 and sys.argv[1] == "wait-manager":
            wait_manager()
        elif len(sys.argv) == 7 and sys.argv[1] == "play" and sys.argv[6] in ("given", "asked"):
            os.makedirs(sys.argv[2], exist_ok=True)
            play(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), sys.argv[6])
        elif len(sys.argv) == 4 and sys.argv[1] == "compare":
            compare(sys.argv[2], sys.argv[3])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except Fail as failure:
        print("managed_window: %s" % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
