"""scripts/lib/stress_report.sh, which judges each CTest run of the stress scripts: a run passes only when
CTest passed and no test skipped itself."""

import unittest

from script_support import SCRIPTS, ScratchTest, run_bash

PASSED = ("  1/2 Test  #1: test_core:GameUtilities ....   Passed    0.52 sec\n"
          "100% tests passed, 0 tests failed out of 2\n")
SKIPPED = "The following tests did not run:\n\t  2 - test_scenes:TitleScene (Skipped)\n"


class StressReportTest(ScratchTest):
    def test_a_run_passes_only_when_ctest_passed_and_nothing_skipped(self):
        cases = [  # name, CTest's status, its log, whether the run passes
            ("passed", 0, PASSED, True),
            ("failed", 8, "  1/2 Test  #1: test_core:GameUtilities ....***Failed    0.52 sec\n", False),
            ("a test skipped itself", 0, PASSED + SKIPPED, False),
        ]
        for name, status, log, passes in cases:
            with self.subTest(name):
                (self.scratch / "run.txt").write_text(log)
                run = run_bash(f'source "{SCRIPTS}/lib/stress_report.sh"\n'
                               'if stress_report 7 "$1" "$(date +%s)" "$2"; then echo "run passed"; fi',
                               status, self.scratch / "run.txt")
                self.assertEqual(0, run.returncode, run.stderr)
                self.assertEqual(passes, "run passed" in run.stdout, run.stdout)
                self.assertRegex(run.stdout, rf"^run 7: status {0 if passes else '[1-9]'}")


if __name__ == "__main__":
    unittest.main()
