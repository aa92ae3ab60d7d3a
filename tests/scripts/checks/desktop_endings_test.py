"""scripts/checks/desktop-endings.sh run on a stand-in for the game (stand_in_game.py) that keeps the player's
files as the game does and ends as a test tells it: the check passes the stand-in that ends well, and fails it
where it ends wrongly, the display lost (an abort, a crash, a status other than 1) or a signal (ended by the
signal, nothing saved). A faulty stand-in is ended only the way its fault shows in (DESKTOP_ENDINGS): the other
endings would pass it. The check runs from a copy of scripts/ in which the player that drives the game into a
race only finds the stand-in's window."""

import os
import shutil
import signal
import subprocess
import unittest

from script_support import HANG_LIMIT, REPOSITORY, ScratchTest

STAND_IN = REPOSITORY / "tests" / "scripts" / "checks" / "stand_in_game.py"

# The player the check drives the game with, for the stand-in: the race is there with the game's window.
PLAYER = """#!/usr/bin/env python3
import subprocess, sys, time, os
here = os.path.dirname(os.path.abspath(__file__))
for _ in range(600):
    if subprocess.run([sys.executable, os.path.join(here, "game_window.py"), "find"],
                      capture_output=True).returncode == 0:
        sys.exit(0)
    time.sleep(0.1)
sys.exit("play_game stand-in: no game window")
"""

CASES = ["SIGTERM during a race", "window-destroyed during a race", "x-server-ended during a race"]


def stand_in_repository(scratch):
    """A copy of the repository's scripts with the stand-in player, an empty data/, and a build folder whose
    game is the stand-in; returns the check and the build folder."""
    repository = scratch / "repository"
    shutil.copytree(REPOSITORY / "scripts", repository / "scripts")
    (repository / "data").mkdir()
    player = repository / "scripts" / "checks" / "play_game.py"
    player.write_text(PLAYER)
    build = scratch / "build"
    (build / "source").mkdir(parents=True)
    game = build / "source" / "vantorra"
    shutil.copy(STAND_IN, game)
    game.chmod(0o755)
    return repository / "scripts" / "checks" / "desktop-endings.sh", build


class DesktopEndingsCheckTest(ScratchTest):
    def setUp(self):
        super().setUp()
        if shutil.which("xdotool") is None:
            self.skipTest("the check needs xdotool (scripts/install-deps.sh tests)")
        self.check, self.build = stand_in_repository(self.scratch)

    def run_check(self, fault, endings=None):
        env = dict(os.environ, STAND_IN=fault)
        env.pop("DESKTOP_ENDINGS", None)
        if endings is not None:
            env["DESKTOP_ENDINGS"] = endings
        return subprocess.run(["bash", str(self.check), str(self.build)], capture_output=True, text=True,
                              timeout=HANG_LIMIT, env=env)

    def test_passes_a_game_that_ends_well_every_way(self):
        run = self.run_check("well")
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        for case in CASES:
            expected = "status 1" if case.startswith("x-server-ended") else "status 0"
            self.assertIn(f"desktop-endings: {case}: {expected}, the settings and the profile saved", run.stdout)

    def test_fails_a_game_that_ends_wrongly_where_the_display_was_lost(self):
        cases = [  # name, the stand-in's fault, what the check must say
            ("an abort", "display-lost-aborts", f"the game ended with status {128 + signal.SIGABRT}, not 1"),
            ("a crash", "display-lost-crashes", f"the game ended with status {128 + signal.SIGSEGV}, not 1"),
            ("another status", "display-lost-status-2", "the game ended with status 2, not 1"),
        ]
        for name, fault, said in cases:
            with self.subTest(name):
                run = self.run_check(fault, "x-server-ended")
                self.assertEqual(1, run.returncode, run.stdout + run.stderr)
                self.assertIn(f"desktop-endings: x-server-ended during a race: {said}", run.stderr)

    def test_fails_a_game_that_a_signal_ends_or_that_saves_nothing_then(self):
        cases = [  # name, the stand-in's fault, what the check must say
            ("ended by the signal", "signal-kills",
             f"SIGTERM during a race: the game ended with status {128 + signal.SIGTERM}, not 0"),
            ("nothing saved", "signal-saves-nothing", "SIGTERM during a race: the settings were not saved"),
        ]
        for name, fault, said in cases:
            with self.subTest(name):
                run = self.run_check(fault, "SIGTERM")
                self.assertEqual(1, run.returncode, run.stdout + run.stderr)
                self.assertIn(f"desktop-endings: {said}", run.stderr)

    def test_refuses_an_ending_it_does_not_know(self):
        run = self.run_check("well", "SIGKILL")
        self.assertEqual(2, run.returncode, run.stdout + run.stderr)
        self.assertIn("desktop-endings: no ending SIGKILL", run.stderr)


if __name__ == "__main__":
    unittest.main()
