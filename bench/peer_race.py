#!/usr/bin/env python3
"""The peer benchmark: our race and start-up next to SuperTuxKart's, in alternating rounds on one X server.
Run by bench/peer_race.sh, which starts the X server; run by hand, never in CI.

  peer_race.py BUILD ROUNDS OUTPUT_FOLDER [RACE_FRAMES] --probes FOLDER [--cores LIST] [--lp-threads N]
               [--baseline BUILD]

  peer_race.py --report RESULTS_JSON

RACE_FRAMES 0 leaves the races out and measures the start-up alone. --report prints the tables of a
results.json again (also of a run stopped after some of its rounds). The game and its data come from BUILD and
the source folder it was configured from; the preloads and the bare window (frame_lock.so, swap_clock.so,
bare_glx_window) from the probes folder, which bench/peer_race.sh builds. Every program measured runs on the
processor cores of --cores (a taskset list, default 0,1) with LP_NUM_THREADS set to --lp-threads (default
2), the number of threads Mesa's software renderer draws with: both sides draw with the same processor, and
the ratios move by several per cent with either, so both go with every table.

Each round runs, one after the other:
  - SuperTuxKart's race on its lighthouse track with its default renderer (deferred, dynamic lights on) and
    with its forward renderer (--disable-dynamic-lights), 1280x720, one kart driven by its own AI for 20 s
    of race (--profile-time=20 --race-now); each run gets a fresh copy of its config folder;
  - our race on track 1 with the shipped settings and with the lowest ones the settings screen offers
    (shadows, particles, menu blur and vertical sync off; the window stays 1280x720, the size the peer runs
    at): a fresh copy of a user folder whose player already has a name, the title's Race straight into track
    1, then RACE_FRAMES frames (default 300) driven with the keys of track 1's keyboard recording;
  - start-up: a bare GLX window's first frame and ours, and the time each game takes to a menu that answers
    a player: started with the pointer in a corner and the Down key pressed and let go every two frames (our
    game also clicked in the same rhythm, which skips the maker's splash once it is up), until the menu's
    focus has moved (answer_menu). In the first round SuperTuxKart goes last, in the next first, and so on.

With --baseline, each round also races a second build of ours (the tree before a change, with its own data)
with both settings, as "before shipped" and "before lowest", so a change is measured in the same rounds as the
peer and the tree it changes.

A warm-up round that is not counted goes first, so every program finds its shader cache (and SuperTuxKart
its texture cache) filled, as on a player's second start; the caches live in the scratch folder. Its races
are short: SuperTuxKart's last 2 s, ours 20 frames.

Measured per run:
  - frames: for SuperTuxKart each frame its window shows, stamped by the X server (bench/damage_frames.py),
    from one second after the track's loading (the longest pause in its frames) until it ends: its race
    shows about 420 frames whatever the machine's speed, and a run with fewer than MIN_STK_FRAMES is
    refused and run again; for our race the frame lock's report of each shown frame (scripts/checks/
    key_race.py: the game runs frame by frame, each frame 50 ms of game time, so the keys land in the
    recorded frames and the car follows its line). The frame count goes with the table;
  - frame time: for SuperTuxKart the interval between two frames shown (it runs freely); for our race each
    frame's own time, from the moment the lock let it start to the moment its picture was on the server
    (the lock's times file). The interval between our frames is never under 50 ms, since the lock waits
    for the real clock to reach the game's; that interval is kept in results.json, not compared;
  - processor time per frame: user + system time of the process (all its threads, the software renderer's
    included) read from /proc at the first and the last measured frame, divided by the frames between;
  - peak resident memory of the whole run (the kernel's maximum resident set size at exit);
  - first frame: the first buffer swap, timed by a preload (swap_clock.so); the menus: the first frame whose
    sampled pixels show each menu, and the first that shows it answering the Down key.
Every time counts from the moment the program is started. The results go to OUTPUT_FOLDER/results.json
and, as a table, to standard output. Before each run the X server is checked to be the one the benchmark
started (bench/server_mark.py).
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(HERE, "scripts", "checks"))
sys.path.insert(0, os.path.join(HERE, "bench"))
import damage_frames  # noqa: E402
import game_phases  # noqa: E402
import game_player  # noqa: E402
import game_window  # noqa: E402
import key_race  # noqa: E402
import play_game  # noqa: E402
import server_mark  # noqa: E402
from game_player import Fail, near  # noqa: E402

STK = "/usr/games/supertuxkart"
STK_WINDOW = ["--windowed", "--screensize=1280x720", "--anisotropic=0"]
STK_RACE = STK_WINDOW + ["--track=lighthouse", "--numkarts=1", "--kart=tux", "--race-now"]
STK_RACE_SECONDS = 20
# The warm-up round only fills the caches, which SuperTuxKart does while it loads the track: its races there
# are cut short.
STK_WARM_UP_SECONDS = 2
# Three points of SuperTuxKart's main menu in its 1280 x 720 window: the bar along the bottom, its left end,
# and the player's name box at the top right. The loading screen before it is grey.
STK_MENU_POINTS = [((200, 690), (255, 207, 91)), ((60, 690), (214, 154, 71)), ((1100, 15), (229, 151, 61))]
# The Story Mode button, the first of the main menu's row, in the same window: red while it holds the focus
# (as the menu opens), grey once the Down key has moved the focus on to the bar along the bottom.
STK_FIRST_BUTTON = (110, 405)
STK_FOCUSED = (219, 155, 148)
STK_UNFOCUSED = (198, 198, 198)
# Our title's Race and Setup buttons in a 1280 x 720 window: blue with the focus, orange without. The
# interface is drawn at full strength from the title's first frame (only the picture behind it fades in).
OUR_RACE_BUTTON = (880, 470)
OUR_SETUP_BUTTON = (880, 537)
OUR_FOCUSED = (58, 165, 253)
OUR_UNFOCUSED = (255, 163, 54)
# Where the pointer waits while the menus are answered: a corner of the window that holds no button of
# either game's menu.
IDLE_POINTER = (5, 5)
# SuperTuxKart's race shows about 420 frames: fewer means the track's loading was not found.
MIN_STK_FRAMES = 300
# A run refused for too few frames is run again this many times before the benchmark gives up.
STK_ATTEMPTS = 3
KEYS_RECORDING = os.path.join("tests", "fixtures", "replays", "demo_steady_state_driving_keys.rec")
# The lowest settings the settings screen offers, at the peer's window size.
LOWEST_SETTINGS = {"show_shadows": False, "show_particles": False, "blur_effect": False, "vertical_sync": False}
SETTLE_FRAMES = 40
# The maker's logo counts as shown from this strength (1 whole, 0 faded out): above what the framework's logo
# passes for while it fades out.
SPLASH_SEEN = 0.1
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def log(text):
    print("peer_race: " + text, flush=True)


def process_cpu(pid):
    """User + system seconds of a running process, all threads."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def percentile(samples, fraction):
    ordered = sorted(samples)
    return ordered[int(fraction * (len(ordered) - 1) + 0.5)]


def source_folder(build):
    """The source folder a CMake build folder was configured from: the game's data and recordings."""
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_HOME_DIRECTORY:"):
                return line.split("=", 1)[1].strip()
    raise Fail("%s is not a configured build folder" % build)


class Run:
    """One program started with its own environment on the benchmark's cores; reaped with wait4 for its peak
    resident memory. taskset runs the program in its own process, so the pid is the program's."""

    cores = "0,1"

    def __init__(self, command, env, cwd=None):
        self.started = time.monotonic()
        self.process = subprocess.Popen(["taskset", "-c", Run.cores] + command, env=env, cwd=cwd,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.usage = None

    @property
    def pid(self):
        return self.process.pid

    def poll(self):
        if self.usage is None:
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid:
                self.usage = usage
                self.process.returncode = status
        return self.usage is not None

    def finish(self, timeout=60.0):
        """Waits for the program to end; closes its window first when asked to."""
        deadline = time.monotonic() + timeout
        while not self.poll():
            if time.monotonic() > deadline:
                self.process.kill()
                deadline = time.monotonic() + 10.0
            time.sleep(0.05)
        return self.usage.ru_maxrss / 1024.0

    def close_window(self, timeout=60.0):
        subprocess.run([sys.executable, os.path.join(HERE, "scripts", "checks", "game_window.py"), "close"],
                       check=False)
        return self.finish(timeout)


def frame_figures(frame_ms, frames, cpu_seconds):
    """p50/p95/p99 of the frame times (ms) and processor time per frame (ms)."""
    return {
        "frames": frames,
        "p50": percentile(frame_ms, 0.5),
        "p95": percentile(frame_ms, 0.95),
        "p99": percentile(frame_ms, 0.99),
        "cpu": cpu_seconds * 1000.0 / frames,
    }


def intervals_ms(times):
    return [(b - a) * 1000.0 for a, b in zip(times, times[1:])]


def stk_race_frames(frames):
    """The index of the first frame of SuperTuxKart's race that counts: one second after the track's loading,
    the longest pause in its frames (a busy machine makes pauses of a second or two within the race too)."""
    gaps = [frames[i] - frames[i - 1] for i in range(1, len(frames))]
    start = 1 + gaps.index(max(gaps)) if gaps else 0
    return next((i for i in range(start, len(frames)) if frames[i] >= frames[start] + 1.0), len(frames))


def lock_frame_ms(path, since, until):
    """Our frames' own times (ms) from the frame lock's times file: the frames that started after since and
    were shown by until (monotonic seconds)."""
    own = []
    with open(path) as file:
        for line in file:
            _, started, _, shown = (int(field) for field in line.split())
            if started >= since * 1e9 and shown <= until * 1e9:
                own.append((shown - started) / 1e6)
    return own


class Bench:
    def __init__(self, build, probes, lp_threads, scratch, baseline=None):
        self.build = build
        self.source = source_folder(build)
        # The game and data folder of the build measured beside ours, or None.
        self.baseline = None
        if baseline is not None:
            self.baseline = (os.path.join(baseline, "source", "vantorra"), source_folder(baseline))
        self.lp_threads = lp_threads
        self.scratch = scratch
        self.game = os.path.join(build, "source", "vantorra")
        self.frame_lock = os.path.join(probes, "frame_lock.so")
        self.swap_clock = os.path.join(probes, "swap_clock.so")
        self.bare = os.path.join(probes, "bare_glx_window")
        for path in (self.game, self.frame_lock, self.swap_clock, self.bare):
            if not os.access(path, os.R_OK):
                raise Fail("%s is missing" % path)
        self.cache = os.path.join(scratch, "cache")
        recording = os.path.join(self.source, KEYS_RECORDING)
        self.timeline = key_race.key_timeline(key_race.read_recording(recording))
        self.server = server_mark.ServerMark()
        self.stk_base = os.path.join(scratch, "stk-base")
        self.user_base = os.path.join(scratch, "user-base")
        self.count = 0

    def fresh_folder(self, name):
        self.count += 1
        path = os.path.join(self.scratch, "%03d-%s" % (self.count, name))
        os.makedirs(path)
        return path

    def base_env(self, home):
        env = dict(os.environ)
        env.update(HOME=home, XDG_CACHE_HOME=self.cache, ALSOFT_DRIVERS="null", LP_NUM_THREADS=str(self.lp_threads))
        env.pop("LD_PRELOAD", None)
        return env

    # SuperTuxKart.

    def stk_env(self):
        home = self.fresh_folder("stk")
        shutil.copytree(os.path.join(self.stk_base, "config"), os.path.join(home, "config"))
        env = self.base_env(home)
        env.update(XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_DATA_HOME=os.path.join(home, "data"))
        return env

    def prepare_stk(self):
        """The config folder every run copies: written by one race of its own, with the first-start questions
        (internet access, the tutorial) answered as a returning player has answered them."""
        home = os.path.join(self.scratch, "stk-base")
        env = self.base_env(home)
        env.update(XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_DATA_HOME=os.path.join(home, "data"))
        run = Run([STK] + STK_RACE + ["--profile-time=%d" % STK_WARM_UP_SECONDS], env)
        run.finish(600.0)
        folder = os.path.join(home, "config", "supertuxkart", "config-0.10")
        edits = {"config.xml": [('<enable_internet value="0" />', '<enable_internet value="2" />')],
                 "players.xml": [('use-frequency="0"', 'use-frequency="1"'), ('first-time="true"', 'first-time="false"')]}
        for name, replacements in edits.items():
            path = os.path.join(folder, name)
            text = open(path).read()
            for old, new in replacements:
                if old not in text:
                    raise Fail("SuperTuxKart's %s has no %s" % (name, old))
                text = text.replace(old, new)
            open(path, "w").write(text)

    def stk_race(self, renderer, warm_up=False):
        if warm_up:
            return self.stk_race_once(renderer, STK_WARM_UP_SECONDS)
        for attempt in range(1, STK_ATTEMPTS + 1):
            figures = self.stk_race_once(renderer, STK_RACE_SECONDS)
            if figures["frames"] >= MIN_STK_FRAMES:
                return figures
            log("SuperTuxKart %s: only %d frames of race found; run refused (attempt %d of %d)" %
                (renderer, figures["frames"], attempt, STK_ATTEMPTS))
        raise Fail("SuperTuxKart's race showed too few frames %d times" % STK_ATTEMPTS)

    def stk_race_once(self, renderer, seconds):
        arguments = STK_RACE + ["--profile-time=%d" % seconds]
        arguments += ["--disable-dynamic-lights"] if renderer == "forward" else []
        run = Run([STK] + arguments, self.stk_env())
        frames = damage_frames.DamageFrames(timeout=120.0)
        # The processor time read after each batch of frames, with the number of frames shown by then.
        samples = []
        while not run.poll():
            if frames.poll():
                try:
                    samples.append((len(frames.frames), process_cpu(run.pid)))
                except OSError:
                    pass
            time.sleep(0.002)
        peak = run.usage.ru_maxrss / 1024.0
        frames.close()
        first = stk_race_frames(frames.frames)
        counted = [(count, cpu) for count, cpu in samples if count > first]
        if len(counted) < 2 or counted[-1][0] - counted[0][0] < 2:
            return {"frames": max(0, len(frames.frames) - first), "peak": peak}
        (first_count, first_cpu), (last_count, last_cpu) = counted[0], counted[-1]
        shown = frames.frames[first_count - 1:last_count]
        figures = frame_figures(intervals_ms(shown), last_count - first_count, last_cpu - first_cpu)
        figures["peak"] = peak
        return figures

    def stk_menu(self):
        run = Run([STK] + STK_WINDOW, self.stk_env())
        player = game_player.Player(timeout=120.0)

        def shows_bar():
            return all(near(player.pixel(*point), colour, 30) for point, colour in STK_MENU_POINTS)

        def shows_menu():
            return shows_bar() and near(player.pixel(*STK_FIRST_BUTTON), STK_FOCUSED, 20)

        def answers():
            return shows_bar() and near(player.pixel(*STK_FIRST_BUTTON), STK_UNFOCUSED, 20)
        times = answer_menu(player, run, shows_menu, answers, "SuperTuxKart's main menu", clicks=False)
        player.close()
        run.close_window()
        return times

    # Ours.

    def user_env(self, home, preload, extra=None):
        env = self.base_env(home)
        env.update(XDG_CONFIG_HOME=os.path.join(home, "config"))
        env["LD_PRELOAD"] = preload
        env.update(extra or {})
        return env

    def our_folders(self, settings, source=None):
        """A fresh copy of the prepared user folder and a working folder with the data (of source, default
        ours) and, for the lowest settings, a settings file (a copy in the working folder wins over the
        user's own)."""
        home = self.fresh_folder("vantorra")
        shutil.copytree(os.path.join(self.user_base, "config"), os.path.join(home, "config"))
        work = os.path.join(home, "run")
        os.makedirs(work)
        os.symlink(os.path.join(source or self.source, "data"), os.path.join(work, "data"))
        if settings is not None:
            with open(os.path.join(work, "user_settings.cfg"), "w") as file:
                json.dump(settings, file)
        return home, work

    def prepare_user(self):
        """The user folder every run copies: a player who has typed a name, so the title's Race opens track
        1 at once."""
        home = self.user_base
        work = os.path.join(home, "run")
        os.makedirs(work)
        os.symlink(os.path.join(self.source, "data"), os.path.join(work, "data"))
        run = Run([self.game], self.user_env(home, ""), cwd=work)
        player = game_player.Player(timeout=300.0)
        play_game.wait_for_title_picture(player, "the title")
        shots = os.path.join(self.scratch, "shots")
        os.makedirs(shots, exist_ok=True)
        play_game.name_prompt(player, shots, "bench")
        play_game.wait_for_race(player)
        player.close()
        run.close_window(120.0)

    def skip_to_title(self, player, run):
        """Waits for the title, skipping the maker's splash with Space as soon as it shows; gives the seconds
        from the start to the first frame that shows the title."""
        skipped = False
        deadline = time.monotonic() + 300.0
        while True:
            player.next_frame(60.0)
            cx, cy = player.width // 2, player.height // 2
            # The points game_phases.py samples: a corner, the splash logo's centre and ball, the left side.
            points = [(20, 20), (cx, cy), (cx, cy - 78), (200, 360)]
            phase, strength = game_phases.classify(*[player.pixel(x, y) for x, y in points])
            if phase == "title":
                return player.frames[-1] - run.started
            # Nearly black, the framework's logo fading out also passes for the splash: the key waits for a
            # splash that is clearly there (a tenth of its strength, 0.1 s into its fade-in). A key pressed
            # before the splash opened would not count.
            if phase == "splash" and strength >= SPLASH_SEEN and not skipped:
                # Held for a few frames: the game reads the keyboard once a frame, and a press and a release
                # read in the same frame would not count as a release.
                player.key("space", True)
                player.wait_frames(3)
                player.key("space", False)
                skipped = True
            if time.monotonic() > deadline:
                raise Fail("no title")

    def our_race(self, settings, frames, baseline=False):
        game, source = self.baseline if baseline else (self.game, self.source)
        home, work = self.our_folders(settings, source)
        socket_path = os.path.join(home, "lock")
        times_path = os.path.join(home, "frame_times.txt")
        env = self.user_env(home, self.frame_lock, {"FRAME_LOCK_SOCKET": socket_path, "FRAME_LOCK_TIMES": times_path})
        run = Run([game], env, cwd=work)
        player = game_player.Player(timeout=300.0)
        self.skip_to_title(player, run)
        player.wait_frames(30)
        player.tap("Return")
        play_game.wait_for_race(player)
        lock = key_race.FrameLock(socket_path, timeout=300.0)
        lock.take()
        for _ in range(SETTLE_FRAMES):
            lock.grant()
        times, cpus = [time.monotonic()], [process_cpu(run.pid)]
        for index in range(min(frames, len(self.timeline))):
            for name in key_race.KEYS:
                key = play_game.DRIVING_KEYS[name]
                if (key in player.held) != (name in self.timeline[index]):
                    player.key(key, name in self.timeline[index])
            lock.grant()
            times.append(time.monotonic())
            cpus.append(process_cpu(run.pid))
        for key in list(player.held):
            player.key(key, False)
        lock.release()
        player.close()
        own = lock_frame_ms(times_path, times[0], times[-1])
        if len(own) != len(times) - 1:
            raise Fail("the frame lock timed %d of our %d frames" % (len(own), len(times) - 1))
        figures = frame_figures(own, len(own), cpus[-1] - cpus[0])
        floored = intervals_ms(times)
        figures["interval_p50"] = percentile(floored, 0.5)
        figures["interval_p95"] = percentile(floored, 0.95)
        figures["peak"] = run.close_window(120.0)
        return figures

    def our_start(self):
        home, work = self.our_folders(None)
        clock = os.path.join(home, "swaps.txt")
        run = Run([self.game], self.user_env(home, self.swap_clock, {"SWAP_CLOCK_FILE": clock}), cwd=work)
        player = game_player.Player(timeout=300.0)

        def button(point, colour):
            return near(player.pixel(*play_game.at(player, *point)), colour, 40)

        def shows_menu():
            return button(OUR_RACE_BUTTON, OUR_FOCUSED) and button(OUR_SETUP_BUTTON, OUR_UNFOCUSED)

        def answers():
            return button(OUR_RACE_BUTTON, OUR_UNFOCUSED) and button(OUR_SETUP_BUTTON, OUR_FOCUSED)

        def shows_splash():
            # The points game_phases.py samples: a corner, the logo's centre and ball, the left side. A skipped
            # splash shows the logo whole at once, then fades it out.
            cx, cy = player.width // 2, player.height // 2
            points = [(20, 20), (cx, cy), (cx, cy - 78), (200, 360)]
            phase, strength = game_phases.classify(*[player.pixel(x, y) for x, y in points])
            return phase == "splash" and strength >= SPLASH_SEEN
        times = answer_menu(player, run, shows_menu, answers, "our title", clicks=True,
                            marks={"splash": shows_splash})
        player.close()
        run.close_window(120.0)
        times["first"] = int(open(clock).readline()) / 1e9 - run.started
        return times

    def bare_start(self):
        home = self.fresh_folder("bare")
        clock = os.path.join(home, "swaps.txt")
        run = Run([self.bare], self.user_env(home, self.swap_clock, {"SWAP_CLOCK_FILE": clock}))
        deadline = time.monotonic() + 60.0
        while not (os.path.exists(clock) and os.path.getsize(clock) > 0):
            if time.monotonic() > deadline:
                raise Fail("the bare GLX window showed no frame")
            time.sleep(0.001)
        first = int(open(clock).readline()) / 1e9 - run.started
        run.close_window()
        return {"first": first}


def answer_menu(player, run, shows_menu, answers, what, clicks, marks=None, timeout=300.0):
    """Plays an impatient player at a game that has just been started, frame by frame as its window shows
    them: the Down key pressed for two frames and let go for two, over and over, and with clicks the left
    button too, in the same rhythm, at a corner of the window where no button lies (one of the keys that skip
    our maker's splash; SuperTuxKart shows nothing a player can skip). Two frames each way, because a game
    that reads the keyboard once a frame reads a key sent after a frame was shown in the frame after next.
    Gives the seconds from the start to the first frame that showed the menu and to the first that showed it
    answering the Down key (its focus moved on), and to the first frame for which each of the marks (a name
    and a test of the picture) held, None for one that never did."""
    player.point_at(*IDLE_POINTER)
    marks = marks or {}
    seen_marks = dict((name, None) for name in marks)
    shown = None
    down = False
    frames_since_change = 0
    deadline = time.monotonic() + timeout
    while True:
        player.next_frame(60.0)
        seen = player.frames[-1] - run.started
        for name, test in marks.items():
            if seen_marks[name] is None and test():
                seen_marks[name] = seen
        if answers():
            return dict(seen_marks, shown=seen if shown is None else shown, answered=seen)
        if shown is None and shows_menu():
            shown = seen
        frames_since_change += 1
        if frames_since_change >= 2:
            down = not down
            player.key("Down", down)
            if clicks:
                player.button(1, down)
            frames_since_change = 0
        if time.monotonic() > deadline:
            raise Fail("%s did not answer the Down key" % what)


def round_of(bench, frames, number=0, warm_up=False):
    """One run of each measure; the start-ups' order turns round every other round, so a load that rises or
    falls through a round weighs on both games alike."""
    results = {}
    races = (("stk deferred", lambda: bench.stk_race("deferred", warm_up)),
             ("stk forward", lambda: bench.stk_race("forward", warm_up)),
             ("ours shipped", lambda: bench.our_race(None, frames)),
             ("ours lowest", lambda: bench.our_race(LOWEST_SETTINGS, frames)))
    if bench.baseline is not None:
        races += (("before shipped", lambda: bench.our_race(None, frames, baseline=True)),
                  ("before lowest", lambda: bench.our_race(LOWEST_SETTINGS, frames, baseline=True)))
    starts = (("bare start", bench.bare_start), ("ours start", bench.our_start), ("stk start", bench.stk_menu))
    if number % 2:
        starts = tuple(reversed(starts))
    for name, measure in (races if frames > 0 else ()) + starts:
        bench.server.check()
        started = time.monotonic()
        results[name] = measure()
        results[name]["load"] = os.getloadavg()[0]
        log("%s: %s (%.0f s)" % (name, ", ".join("%s %.3f" % item for item in results[name].items()),
                                 time.monotonic() - started))
    return results


def median_of(rounds, run, figure):
    return statistics.median(r[run][figure] for r in rounds)


def verdict(ratio, target):
    return "%.2f (target %g: %s)" % (ratio, target, "met" if ratio <= target else "not met")


def report(setup, rounds):
    loads = [r[run]["load"] for r in rounds for run in r]
    print()
    print("%s, %s; every program on cores %s (taskset) with LP_NUM_THREADS=%d; load average %.1f-%.1f" %
          (setup["date"], setup["machine"], setup["cores"], setup["lp_threads"], min(loads), max(loads)))
    if "ours shipped" in rounds[0]:
        report_races(rounds)
    report_start(rounds)


def report_races(rounds):
    print()
    print("Race, 1280x720 (median of %d rounds; per round in results.json)" % len(rounds))
    print("%-34s %7s %13s %8s %8s %8s %9s" % ("", "frames", "processor ms", "p50 ms", "p95 ms", "p99 ms", "peak MB"))
    names = {"stk deferred": "SuperTuxKart deferred (default)", "stk forward": "SuperTuxKart forward",
             "ours shipped": "Vantorra, shipped settings", "ours lowest": "Vantorra, lowest settings",
             "before shipped": "Vantorra before, shipped settings", "before lowest": "Vantorra before, lowest"}
    for run, title in names.items():
        if run not in rounds[0]:
            continue
        print("%-34s %7d %13.0f %8.0f %8.0f %8.0f %9.0f" % (
            title, min(r[run]["frames"] for r in rounds), median_of(rounds, run, "cpu"),
            median_of(rounds, run, "p50"), median_of(rounds, run, "p95"), median_of(rounds, run, "p99"),
            median_of(rounds, run, "peak")))
    print("frames: the fewest of the rounds. Frame times: SuperTuxKart's, the interval between frames shown; ours,")
    print("each frame's own time, from its start to its picture on the server (the interval between our frames")
    print("holds the frame lock's wait for the real clock and is never under 50 ms: p50 %.0f ms shipped, %.0f ms"
          % (median_of(rounds, "ours shipped", "interval_p50"), median_of(rounds, "ours lowest", "interval_p50")))
    print("lowest).")
    forward = median_of(rounds, "stk forward", "cpu")
    deferred = median_of(rounds, "stk deferred", "cpu")
    shipped = median_of(rounds, "ours shipped", "cpu")
    lowest = median_of(rounds, "ours lowest", "cpu")
    # At rest; with the machine's other cores busy the shipped frame's target is 1.4.
    print("processor time: shipped/forward %s, shipped/deferred %s, lowest/forward %s" %
          (verdict(shipped / forward, 1.25), verdict(shipped / deferred, 0.9), verdict(lowest / forward, 1.0)))
    if "before shipped" in rounds[0]:
        report_before(rounds, forward)
    peak = median_of(rounds, "stk forward", "peak")
    print("peak memory: shipped/forward %s, lowest/forward %s" %
          (verdict(median_of(rounds, "ours shipped", "peak") / peak, 0.9),
           verdict(median_of(rounds, "ours lowest", "peak") / peak, 0.9)))


def report_before(rounds, forward):
    """The change against the tree before it: processor time and frame-time tails relative to the peer's."""
    stk_p95 = median_of(rounds, "stk forward", "p95")
    stk_p99 = median_of(rounds, "stk forward", "p99")
    for settings in ("shipped", "lowest"):
        now, before = "ours " + settings, "before " + settings
        print("%s: processor/forward %.2f (before %.2f); p95/forward's %.2f (before %.2f); p99/forward's %.2f "
              "(before %.2f); per round now/before %s" % (
                  settings, median_of(rounds, now, "cpu") / forward, median_of(rounds, before, "cpu") / forward,
                  median_of(rounds, now, "p95") / stk_p95, median_of(rounds, before, "p95") / stk_p95,
                  median_of(rounds, now, "p99") / stk_p99, median_of(rounds, before, "p99") / stk_p99,
                  ", ".join("%.2f" % (r[now]["cpu"] / r[before]["cpu"]) for r in rounds)))


def report_start(rounds):
    print()
    print("Start-up (s from launch; median; ratios of the medians)")
    bare = median_of(rounds, "bare start", "first")
    first = median_of(rounds, "ours start", "first")
    print("bare GLX window first frame %.3f; ours %.3f: ratio %s" % (bare, first, verdict(first / bare, 4.0)))
    ours = median_of(rounds, "ours start", "answered")
    theirs = median_of(rounds, "stk start", "answered")
    print("menu shown: our title %.2f (the maker's splash skipped), SuperTuxKart's main menu %.2f" %
          (median_of(rounds, "ours start", "shown"), median_of(rounds, "stk start", "shown")))
    print("menu answering the Down key: ours %.2f, SuperTuxKart's %.2f: ratio %s" %
          (ours, theirs, verdict(ours / theirs, 1.2)))
    print("per round, ours / SuperTuxKart's: %s" % ", ".join(
        "%.2f" % (r["ours start"]["answered"] / r["stk start"]["answered"]) for r in rounds))
    ours_rounds = [r["ours start"] for r in rounds]
    if all(r.get("splash") is not None for r in ours_rounds):
        def phase(start, end):
            return statistics.median(r[end] - r[start] for r in ours_rounds)
        print("ours, where the time goes (medians of the rounds): first frame %.2f; the framework's logo until the "
              "maker's splash shows %.2f (2.5 specified); the splash until the title shows %.2f (its fade-out, 0.5 "
              "specified once it is skipped); the title until it answers %.2f" %
              (first, phase("first", "splash"), phase("splash", "shown"), phase("shown", "answered")))


def report_file(path):
    """The tables again from a results.json, also one a run left after only some of its rounds."""
    with open(path) as file:
        results = json.load(file)
    rounds = results.pop("rounds")
    report(results, rounds)
    return 0


def arguments():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("rounds", type=int)
    parser.add_argument("output")
    parser.add_argument("race_frames", type=int, nargs="?", default=300)
    parser.add_argument("--probes", required=True)
    parser.add_argument("--cores", default="0,1")
    parser.add_argument("--lp-threads", type=int, default=2)
    parser.add_argument("--baseline", help="a second build of ours, raced in every round beside this one")
    return parser.parse_args()


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--report":
        return report_file(sys.argv[2])
    options = arguments()
    build, output, frames = os.path.abspath(options.build), options.output, options.race_frames
    Run.cores = options.cores
    os.makedirs(output, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="peer-race-")
    setup = {"date": time.strftime("%Y-%m-%d %H:%M %Z"), "machine": "%d cores" % os.cpu_count(),
             "cores": options.cores, "lp_threads": options.lp_threads, "build": build}
    try:
        baseline = os.path.abspath(options.baseline) if options.baseline else None
        bench = Bench(build, os.path.abspath(options.probes), options.lp_threads, scratch, baseline)
        setup["baseline"] = baseline
        setup["source"] = bench.source
        log("cores %s, LP_NUM_THREADS=%d, game %s, data %s/data" % (options.cores, options.lp_threads, bench.game,
                                                                    bench.source))
        log("preparing SuperTuxKart's config folder and our user folder")
        bench.prepare_stk()
        bench.prepare_user()
        log("warm-up round (not counted)")
        round_of(bench, min(frames, 20), warm_up=True)
        rounds = []
        for number in range(options.rounds):
            log("round %d of %d" % (number + 1, options.rounds))
            rounds.append(round_of(bench, frames, number))
            with open(os.path.join(output, "results.json"), "w") as file:
                json.dump(dict(setup, rounds=rounds), file, indent=1)
        if rounds:
            report(setup, rounds)
    except Fail as failure:
        print("peer_race: %s" % failure, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
