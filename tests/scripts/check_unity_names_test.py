"""scripts/check_unity_names.py, the check that no two files of one unity-built target define the same
file-local name: over a fixture that repeats a name of each kind (and holds what may repeat) it reports
exactly those repeats and fails; a clean target passes; a generated file not built yet is left out, any
other missing file fails."""

import subprocess
import sys
import unittest

from script_support import HANG_LIMIT, REPOSITORY, SCRIPTS, ScratchTest

CHECK = SCRIPTS / "check_unity_names.py"
FIXTURE = REPOSITORY / "tests" / "fixtures" / "unity_names"

# Every kind of file-local name repeated by ratios.cpp, shares.cpp and modes.cpp, and nothing else.
REPEATS = """\
mixer: modes.cpp:16: using namespace std at namespace scope reaches into every later file of its unit
mixer: Clamp is defined in more than one file:
  modes.cpp:8: macro Clamp
  ratios.cpp:51: function Clamp
mixer: Fraction is defined in more than one file:
  ratios.cpp:16: function Fraction
  shares.cpp:16: function Fraction
mixer: Gain is defined in more than one file:
  ratios.cpp:83: function Gain
  shares.cpp:61: function Gain
mixer: Level is defined in more than one file:
  ratios.cpp:43: type Level
  shares.cpp:37: type Level
mixer: MIXER_CHANNELS is defined in more than one file:
  ratios.cpp:9: macro MIXER_CHANNELS
  shares.cpp:9: macro MIXER_CHANNELS
mixer: Mix is defined in more than one file:
  modes.cpp:30: function Mix
  ratios.cpp:25: function Mix
mixer: Pan is defined in more than one file:
  modes.cpp:9: macro Pan
  shares.cpp:66: function Pan
mixer: Reader is defined in more than one file:
  ratios.cpp:38: type Reader
  shares.cpp:33: type Reader
mixer: Reading is defined in more than one file:
  ratios.cpp:35: alias Reading
  shares.cpp:30: typedef Reading
mixer: Sample is defined in more than one file:
  ratios.cpp:30: type Sample
  shares.cpp:24: type Sample
mixer: fs is defined in more than one file:
  modes.cpp:5: namespace alias fs
  ratios.cpp:7: namespace alias fs
  shares.cpp:7: namespace alias fs
mixer: kHigh is defined in more than one file:
  ratios.cpp:46: enumerator kHigh
  shares.cpp:39: enumerator kHigh
mixer: kLimit is defined in more than one file:
  modes.cpp:22: enumerator kLimit
  ratios.cpp:21: constant kLimit
  shares.cpp:21: constant kLimit
mixer: kSteps is defined in more than one file:
  ratios.cpp:22: constant kSteps
  shares.cpp:22: constant kSteps
mixer: sCalls is defined in more than one file:
  ratios.cpp:49: variable sCalls
  shares.cpp:42: variable sCalls
16 problem(s) with the file-local names of unity-built targets
"""


def check(root, targets):
    return subprocess.run([sys.executable, "-B", str(CHECK), str(root), str(targets)], capture_output=True,
                          text=True, timeout=HANG_LIMIT)


class CheckUnityNamesTest(ScratchTest):
    def test_reports_each_kind_of_repeat_and_fails(self):
        run = check(FIXTURE, FIXTURE / "targets.txt")
        self.assertEqual(REPEATS, run.stdout)
        self.assertEqual(1, run.returncode, run.stderr)

    def test_a_target_without_repeats_passes(self):
        targets = self.scratch / "targets.txt"
        targets.write_text(f"target shares\n{FIXTURE / 'shares.cpp'}\ntarget ratios\n{FIXTURE / 'ratios.cpp'}\n")
        run = check(FIXTURE, targets)
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        self.assertIn("no file-local name is defined by two files of any of the 2 unity-built targets",
                      run.stdout)

    def test_a_missing_file_fails_unless_the_build_has_yet_to_generate_it(self):
        cases = [  # name, the listed file, the status, what the output says
            ("generated, not built yet", "source/generated/logo_image.cpp", 0, "not built yet, so not checked"),
            ("a source file that is gone", str(FIXTURE / "gone.cpp"), 1, "gone.cpp: not found"),
        ]
        for name, listed, status, said in cases:
            with self.subTest(name):
                targets = self.scratch / "targets.txt"
                targets.write_text(f"target mixer\n{FIXTURE / 'ratios.cpp'}\n{listed}\n")
                run = check(FIXTURE, targets)
                self.assertEqual(status, run.returncode, run.stdout + run.stderr)
                self.assertIn(said, run.stdout)


if __name__ == "__main__":
    unittest.main()
