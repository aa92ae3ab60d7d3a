#!/usr/bin/env python3
"""A check of the peer benchmark's start-up figure by other means, run by hand: each game's time from its launch
to a menu that answers the Down key, on the wall clock, with nothing of the benchmark's code.

  bash scripts/lib/with-x-server.sh -screen 0 1280x720x24 -- python3 bench/menu_wall_clock.py GAME [ROUNDS]

GAME is our program (its data is the data folder beside this script's folder). The screen is the windows'
size, so both games' windows lie at its top left corner. Each run starts the game on the cores of
PEER_CORES (default the machine's last two) with LP_NUM_THREADS=2, like the benchmark; from the launch
xdotool presses Down for 60 ms and lets it go for 60 ms, over and over, and for ours clicks the left button
at the window's corner in the same rhythm (a click skips the maker's splash); the screen's pixels are polled
every 5 ms, and the time is the first poll that sees the focus moved: our title's Setup button highlighted
instead of Race, SuperTuxKart's Story Mode button no longer highlighted above its main menu's bar. Unlike the
benchmark, nothing follows the games' frames; this script and xdotool keep off the games' cores. A warm-up
run of each fills their caches; then ROUNDS (default 5) rounds, the order turning every other round.
SuperTuxKart's config folder is made as the benchmark makes it: one short race of its own, then its
first-start questions answered. Prints each run and the medians; everything is written into a scratch folder
that is removed at the end.
"""
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STK = "/usr/games/supertuxkart"
STK_WINDOW = ["--windowed", "--screensize=1280x720", "--anisotropic=0"]
PRESS_SECONDS = 0.06
POLL_SECONDS = 0.005
TIMEOUT_SECONDS = 120.0

xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XGetPixel.restype = ctypes.c_ulong
xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
xlib.XDestroyImage.argtypes = [ctypes.c_void_p]
xlib.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

POINTER_ROOT = 1
Z_PIXMAP = 2


class Screen:
    def __init__(self):
        self.display = xlib.XOpenDisplay(None)
        if not self.display:
            sys.exit("menu_wall_clock: cannot open the X display")
        self.root = xlib.XDefaultRootWindow(self.display)

    def pixel(self, x, y):
        image = xlib.XGetImage(self.display, self.root, x, y, 1, 1, 0xFFFFFFFF, Z_PIXMAP)
        if not image:
            return (0, 0, 0)
        value = xlib.XGetPixel(image, 0, 0)
        xlib.XDestroyImage(image)
        return ((value >> 16) & 255, (value >> 8) & 255, value & 255)

    def near(self, point, colour, tolerance):
        return all(abs(a - b) <= tolerance for a, b in zip(self.pixel(*point), colour))

    def keys_to_pointer(self):
        """Keys go to the window under the pointer, whatever focus an earlier program left."""
        xlib.XSetInputFocus(self.display, POINTER_ROOT, POINTER_ROOT, 0)
        xlib.XSync(self.display, 0)


def cores():
    count = os.cpu_count() or 2
    return os.environ.get("PEER_CORES", "%d,%d" % (max(count - 2, 0), count - 1))


def base_env(home, cache):
    env = dict(os.environ, HOME=home, XDG_CACHE_HOME=cache, ALSOFT_DRIVERS="null", LP_NUM_THREADS="2")
    env.pop("LD_PRELOAD", None)
    return env


def prepare_stk(scratch, cache):
    home = os.path.join(scratch, "stk-base")
    env = base_env(home, cache)
    env.update(XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_DATA_HOME=os.path.join(home, "data"))
    subprocess.run(["taskset", "-c", cores(), STK] + STK_WINDOW +
                   ["--track=lighthouse", "--numkarts=1", "--kart=tux", "--race-now", "--profile-time=2"],
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    folder = os.path.join(home, "config", "supertuxkart", "config-0.10")
    edits = {"config.xml": [('<enable_internet value="0" />', '<enable_internet value="2" />')],
             "players.xml": [('use-frequency="0"', 'use-frequency="1"'), ('first-time="true"', 'first-time="false"')]}
    for name, replacements in edits.items():
        path = os.path.join(folder, name)
        text = open(path).read()
        for old, new in replacements:
            text = text.replace(old, new)
        open(path, "w").write(text)
    return os.path.join(home, "config")


def our_run(scratch, cache, game, screen):
    home = tempfile.mkdtemp(prefix="ours-", dir=scratch)
    os.makedirs(os.path.join(home, "run"))
    os.symlink(os.path.join(HERE, "data"), os.path.join(home, "run", "data"))
    env = base_env(home, cache)
    env["XDG_CONFIG_HOME"] = os.path.join(home, "config")

    def answered():
        return screen.near((880, 470), (255, 163, 54), 40) and screen.near((880, 537), (58, 165, 253), 40)
    return timed_run([game], env, os.path.join(home, "run"), answered, True, screen)


def stk_run(scratch, cache, config, screen):
    home = tempfile.mkdtemp(prefix="stk-", dir=scratch)
    shutil.copytree(config, os.path.join(home, "config"))
    env = base_env(home, cache)
    env.update(XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_DATA_HOME=os.path.join(home, "data"))

    def answered():
        return (screen.near((200, 690), (255, 207, 91), 30) and screen.near((60, 690), (214, 154, 71), 30)
                and screen.near((110, 405), (198, 198, 198), 20))
    return timed_run([STK] + STK_WINDOW, env, None, answered, False, screen)


def timed_run(command, env, cwd, answered, clicks, screen):
    subprocess.run(["xdotool", "mousemove", "5", "5"], check=True)
    screen.keys_to_pointer()
    pressed, released = ["keydown", "Down"], ["keyup", "Down"]
    if clicks:
        pressed, released = pressed + ["mousedown", "1"], released + ["mouseup", "1"]
    done = threading.Event()

    def press():
        while not done.is_set():
            subprocess.run(["xdotool"] + pressed)
            time.sleep(PRESS_SECONDS)
            subprocess.run(["xdotool"] + released)
            time.sleep(PRESS_SECONDS)
    started = time.monotonic()
    game = subprocess.Popen(["taskset", "-c", cores()] + command, env=env, cwd=cwd,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    presser = threading.Thread(target=press)
    presser.start()
    seconds = None
    while seconds is None and time.monotonic() - started < TIMEOUT_SECONDS:
        if answered():
            seconds = time.monotonic() - started
        time.sleep(POLL_SECONDS)
    done.set()
    presser.join()
    subprocess.run(["xdotool"] + released)
    game.terminate()
    try:
        game.wait(30)
    except subprocess.TimeoutExpired:
        game.kill()
        game.wait()
    if seconds is None:
        sys.exit("menu_wall_clock: %s did not answer within %.0f s" % (command[0], TIMEOUT_SECONDS))
    return seconds


def keep_off_the_games_cores():
    """This script, its xdotool and its polling run beside the games, not on their cores."""
    games = set()
    for part in cores().split(","):
        first, _, last = part.partition("-")
        games.update(range(int(first), int(last or first) + 1))
    others = set(range(os.cpu_count() or 1)) - games
    if others:
        os.sched_setaffinity(0, others)


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    keep_off_the_games_cores()
    game = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) == 3 else 5
    screen = Screen()
    scratch = tempfile.mkdtemp(prefix="menu-wall-clock-")
    try:
        cache = os.path.join(scratch, "cache")
        config = prepare_stk(scratch, cache)
        our_run(scratch, cache, game, screen)
        stk_run(scratch, cache, config, screen)
        ours, theirs = [], []
        for number in range(rounds):
            runs = [("ours", lambda: our_run(scratch, cache, game, screen)),
                    ("SuperTuxKart", lambda: stk_run(scratch, cache, config, screen))]
            for name, run in (reversed(runs) if number % 2 else runs):
                seconds = run()
                (ours if name == "ours" else theirs).append(seconds)
                print("round %d, %s: %.3f s, load %.1f" % (number + 1, name, seconds, os.getloadavg()[0]),
                      flush=True)
        print("medians: ours %.2f s, SuperTuxKart's %.2f s: ratio %.2f" %
              (statistics.median(ours), statistics.median(theirs),
               statistics.median(ours) / statistics.median(theirs)))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
