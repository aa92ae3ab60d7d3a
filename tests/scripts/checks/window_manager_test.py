"""scripts/checks/window-manager.sh run on a stand-in for the game (stand_in_game.py) under openbox, as the
check runs the game: the check passes the stand-in that ends well after the manager's close and keeps the size
asked for, and fails it when it ends by an abort or a crash after the close, or saves the size the manager
gave. The check runs from a copy of scripts/ in which the player at the managed window only measures the
stand-in's window and closes it as the manager does; it waits for the manager as the check's own player does."""

import os
import shutil
import signal
import subprocess
import unittest

from script_support import HANG_LIMIT, REPOSITORY, ScratchTest

STAND_IN = REPOSITORY / "tests" / "scripts" / "checks" / "stand_in_game.py"

# managed_window.py for the stand-in: wait-manager as the check's own; play measures the window, says its size
# as the check reads it, requires the size the mode calls for and closes the window; compare finds nothing
# to compare.
PLAYER = """#!/usr/bin/env python3
import os, subprocess, sys, time
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import game_window
import managed_window_of_the_check as checked

if sys.argv[1] == "wait-manager":
    checked.wait_manager()
elif sys.argv[1] == "play":
    width, height, mode = int(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
    display = game_window.xlib.XOpenDisplay(None)
    for _ in range(6000):
        found = game_window.find_game_window(display)
        if found:
            break
        time.sleep(0.1)
    size = tuple(found[1][2:])
    print("window %d %d" % size, flush=True)
    if mode == "given" and (size[0] > width or size[1] > height or size == (width, height)):
        sys.exit("the window manager did not make the window smaller")
    if mode == "asked" and size != (width, height):
        sys.exit("the window is not the size asked for")
    subprocess.run([sys.executable, os.path.join(here, "game_window.py"), "close"], check=True)
"""


def stand_in_repository(scratch):
    """A copy of the repository's scripts with the stand-in player, an empty data/, and a build folder whose
    game is the stand-in; returns the check and the build folder."""
    repository = scratch / "repository"
    shutil.copytree(REPOSITORY / "scripts", repository / "scripts")
    (repository / "data").mkdir()
    checks = repository / "scripts" / "checks"
    (checks / "managed_window.py").rename(checks / "managed_window_of_the_check.py")
    (checks / "managed_window.py").write_text(PLAYER)
    build = scratch / "build"
    (build / "source").mkdir(parents=True)
    game = build / "source" / "vantorra"
    shutil.copy(STAND_IN, game)
    game.chmod(0o755)
    return checks / "window-manager.sh", build


class WindowManagerCheckTest(ScratchTest):
    def setUp(self):
        super().setUp()
        if shutil.which("openbox") is None:
            self.skipTest("the check needs openbox (scripts/install-deps.sh tests)")
        self.check, self.build = stand_in_repository(self.scratch)

    def run_check(self, fault):
        return subprocess.run(["bash", str(self.check), str(self.build)], capture_output=True, text=True,
                              timeout=HANG_LIMIT, env=dict(os.environ, STAND_IN=fault))

    def test_passes_a_game_that_ends_well_and_keeps_the_size_asked_for(self):
        run = self.run_check("well")
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        self.assertIn("window-manager: the settings saved at shut-down keep the window at 640 x 360", run.stdout)
        self.assertIn("by the window manager is drawn whole at that size", run.stdout)

    def test_fails_a_game_that_ends_wrongly_or_keeps_the_managers_size(self):
        cases = [  # name, the stand-in's fault, what the check must say
            ("an abort after the close", "close-aborts", f"the game ended with status {128 + signal.SIGABRT}"),
            ("a crash after the close", "close-crashes", f"the game ended with status {128 + signal.SIGSEGV}"),
            ("an abort after the close under the manager only", "close-aborts-managed",
             f"the game ended with status {128 + signal.SIGABRT}"),
            ("the manager's size saved", "keeps-given-size", "the settings do not keep the size asked for"),
        ]
        for name, fault, said in cases:
            with self.subTest(name):
                run = self.run_check(fault)
                self.assertEqual(1, run.returncode, run.stdout + run.stderr)
                self.assertIn(f"window-manager: {said}", run.stderr)


if __name__ == "__main__":
    unittest.main()
