"""scripts/checks/pad-race.sh run on stand-ins for the game and for the pad player (play_pad.py): by default
the check must hand every pad layout to the player, the first being the one that races, and compare the pads'
button pictures; it must fail when the player fails, when the pictures of two pads are alike and when the
racing pad's bindings are not saved. The check runs from a copy of scripts/ in which play_pad.py is the
stand-in."""

import os
import shutil
import subprocess
import unittest

from script_support import HANG_LIMIT, REPOSITORY, ScratchTest

LAYOUTS = ["standard", "playstation", "nintendo", "raw"]

# The game: reads the pad feed and says what the real one logs about the test pads until the player's last
# line, then writes the log of a clean shut-down and ends.
GAME = """#!/usr/bin/env python3
import os
print("Test gamepad feed: " + os.environ["VANTORRA_TEST_GAMEPAD"], flush=True)
with open(os.environ["VANTORRA_TEST_GAMEPAD"]) as feed:
    for line in feed:
        if line.startswith("attach"):
            print("Gamepad 0 connected", flush=True)
        if line.startswith("# done"):
            break
folder = os.path.join(os.environ["XDG_CONFIG_HOME"], "Quillmoss", "VantorraDemo", "diagnostics")
os.makedirs(folder, exist_ok=True)
with open(os.path.join(folder, "debug_log.txt"), "w") as log:
    log.write("Started\\nClean shutdown.\\n")
"""

# The pad player: notes the pads it was handed (PAD_RACE_PLAYED), leaves what the real one leaves (the
# profile, the ghost, the racing pad's bindings, a back button picture per page in each maker's colour), and
# fails where STAND_IN says: "fails-LAYOUT" (when handed that pad), "same-pictures" (every make shows the same
# picture), "no-bindings" (the racing pad's bindings are not saved).
PLAYER = """#!/usr/bin/env python3
import json, os, struct, subprocess, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_player
feed, shots, user, settings, name, recording = sys.argv[1:7]
layouts = sys.argv[7:]
fault = os.environ.get("STAND_IN", "well")
with open(os.environ["PAD_RACE_PLAYED"], "w") as played:
    played.write(" ".join(layouts))
pads = open(feed, "w")
pads.write("".join("attach standard %s\\n" % layout for layout in layouts))
pads.write("# done\\n")
pads.close()
if fault.startswith("fails-") and fault[len("fails-"):] in layouts:
    sys.exit("play_pad stand-in: the %s pad's path failed" % fault[len("fails-"):])
os.makedirs(os.path.join(user, "saves"), exist_ok=True)
os.makedirs(os.path.join(user, "ghosts"), exist_ok=True)
open(os.path.join(user, "ghosts", "demo_steady_state_driving.rec"), "wb").write(b"ghost")
tracks = [(2, 61000), (1, 0)]
data = bytearray(game_player.PROFILE_HEADER + len(tracks) * game_player.RECORD_SIZE)
struct.pack_into("<I", data, 0, 6)
data[4:4 + len(name)] = name.encode()
struct.pack_into("<I", data, 52, len(tracks))
for index, (state, best) in enumerate(tracks):
    base = game_player.PROFILE_HEADER + index * game_player.RECORD_SIZE
    data[base + game_player.STATE_OFFSET] = state
    struct.pack_into("<I", data, base + game_player.BEST_OFFSET, best)
open(os.path.join(user, "saves", "user.dat"), "wb").write(bytes(data))
bound = {"raw": ["j0_7", "j0_6", "j0_12", "j0_5"], "nintendo": ["pad_dpdown", "pad_dpup", "pad_dpright", "pad_dpleft"]}.get(
    layouts[0], ["pad_dpup", "pad_dpdown", "pad_dpleft", "pad_dpright"])
if fault == "no-bindings":
    bound = [None] * 4
json.dump(dict(zip(["control_throttle_pad", "control_brake_pad", "control_steer_left_pad", "control_steer_right_pad"],
                   bound)), open(settings, "w"))
for layout in layouts:
    colour = "#333333" if fault == "same-pictures" else \
        {"standard": "#2040c0", "playstation": "#c02040", "nintendo": "#20c040"}.get(layout, "#808080")
    for page in ("controls-bound", "level-select"):
        subprocess.run(["convert", "-size", "640x360", "xc:" + colour,
                        os.path.join(shots, "%s-%s.png" % (page, layout))], check=True)
"""


class PadRaceCheckTest(ScratchTest):
    def setUp(self):
        super().setUp()
        if shutil.which("convert") is None:
            self.skipTest("the check needs ImageMagick (scripts/install-deps.sh tests)")
        repository = self.scratch / "repository"
        shutil.copytree(REPOSITORY / "scripts", repository / "scripts")
        (repository / "data").mkdir()
        (repository / "tests" / "fixtures" / "replays").mkdir(parents=True)
        player = repository / "scripts" / "checks" / "play_pad.py"
        player.write_text(PLAYER)
        self.build = self.scratch / "build"
        (self.build / "source").mkdir(parents=True)
        (self.build / "checks").mkdir()
        (self.build / "checks" / "frame_lock.so").write_bytes(b"")
        game = self.build / "source" / "vantorra"
        game.write_text(GAME)
        game.chmod(0o755)
        self.check = repository / "scripts" / "checks" / "pad-race.sh"
        self.played = self.scratch / "played.txt"

    def run_check(self, fault="well", layouts=None):
        env = dict(os.environ, STAND_IN=fault, PAD_RACE_PLAYED=str(self.played))
        env.pop("PAD_LAYOUTS", None)
        if layouts is not None:
            env["PAD_LAYOUTS"] = layouts
        run = subprocess.run(["bash", str(self.check), str(self.build)], capture_output=True, text=True,
                             timeout=HANG_LIMIT, env=env)
        played = self.played.read_text().split() if self.played.exists() else []
        return run, played

    def test_plays_every_layout_by_default_the_standard_pad_racing(self):
        run, played = self.run_check()
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        self.assertEqual(LAYOUTS, played)
        self.assertIn("pad-race: standard playstation nintendo raw pads: the path played, track 1 raced to the "
                      "finish on the standard pad", run.stdout)
        for pair in ("standard and playstation", "standard and nintendo", "standard and raw",
                     "playstation and nintendo", "playstation and raw", "nintendo and raw"):
            self.assertIn(f"pad_pictures: level-select: {pair} pads:", run.stdout)

    def test_the_first_layout_asked_for_races(self):
        run, played = self.run_check(layouts="nintendo standard")
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        self.assertEqual(["nintendo", "standard"], played)
        self.assertIn("pad-race: the racing pad's bindings saved at the end: ['pad_dpdown'", run.stdout)

    def test_fails_when_a_pad_fails(self):
        cases = [  # name, the stand-in's fault, the pads played, what the check must say
            ("a path", "fails-raw", None, "pad-race: the game did not go as a pad player expects"),
            ("the bindings", "no-bindings", "raw", "pad-race: the pad bindings were not saved"),
            ("the pictures", "same-pictures", "standard playstation",
             "pad_pictures: the same button pictures for different pads on controls-bound: the standard and "
             "playstation pads"),
        ]
        for name, fault, layouts, said in cases:
            with self.subTest(name):
                run, _ = self.run_check(fault, layouts)
                self.assertNotEqual(0, run.returncode, run.stdout + run.stderr)
                self.assertIn(said, run.stderr)

    def test_refuses_a_layout_it_does_not_know(self):
        run, played = self.run_check(layouts="standard xbox")
        self.assertEqual(2, run.returncode, run.stdout + run.stderr)
        self.assertIn("pad-race: no pad layout xbox", run.stderr)
        self.assertEqual([], played)


if __name__ == "__main__":
    unittest.main()
