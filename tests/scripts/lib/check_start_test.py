"""scripts/lib/check_start.sh, with which the end-to-end checks start: a check given no build folder or one
that does not exist fails at once, and one that starts keeps its own status while its scratch folder goes
when it ends."""

import unittest

from script_support import REPOSITORY, ScratchTest, run_bash

CHECK = f'''
here="{REPOSITORY}"
source "$here/scripts/lib/check_start.sh"
check_start "$@"
echo "build=$build work=$work drivers=$ALSOFT_DRIVERS hang=$hang_limit"
exit "$CHECK_STATUS"
'''


class CheckStartTest(ScratchTest):
    def test_a_check_starts_only_with_its_build_folder_and_keeps_its_status(self):
        (self.scratch / "build").mkdir()
        cases = [  # name, arguments, the check's own status, the status it ends with
            ("no build folder", [], 0, None),
            ("a build folder that does not exist", ["missing"], 0, None),
            ("passes", ["build"], 0, 0),
            ("fails", ["build"], 4, 4),
        ]
        for name, arguments, own, expected in cases:
            with self.subTest(name):
                run = run_bash(CHECK, *arguments, env={"CHECK_STATUS": str(own), "TMPDIR": str(self.scratch)},
                               cwd=self.scratch)
                if expected is None:
                    self.assertNotEqual(0, run.returncode, run.stdout)
                    self.assertNotIn("build=", run.stdout, "the check went on")
                    continue
                self.assertEqual(expected, run.returncode, run.stderr)
                started = dict(field.split("=", 1) for field in run.stdout.split())
                self.assertEqual(str(self.scratch / "build"), started["build"], "the folder's full path")
                self.assertEqual("null", started["drivers"], "OpenAL's null output")
                self.assertTrue(started["hang"].isdigit(), "the hang limit is known")
                self.assertTrue(started["work"] and not (self.scratch / started["work"]).exists(),
                                "the scratch folder is left behind")


if __name__ == "__main__":
    unittest.main()
