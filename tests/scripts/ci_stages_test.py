"""scripts/ci-stages.sh, by which scripts/run-tests.sh decides CI's answer: a stage passes its command's
status on, a failing stage ends the run with that status while the summary still comes and marks it, and
the test stage fails when CTest fails or a test skipped itself."""

import os
import re
import signal
import unittest
from concurrent.futures import ThreadPoolExecutor

from script_support import SCRIPTS, ScratchTest, run_bash

STAGES = SCRIPTS / "ci-stages.sh"


class CiStagesTest(ScratchTest):
    def run_stages(self, script, env=None):
        """Runs script after the stage helpers, as scripts/run-tests.sh does: the summary on exit."""
        return run_bash(f'source "{STAGES}"\ntrap print_stage_summary EXIT\n' + script,
                        env=dict({"TMPDIR": str(self.scratch)}, **(env or {})))

    def summary_line(self, output, stage):
        pattern = rf"  {re.escape(stage)}\s+\d+:\d\d"
        return next(line for line in output.splitlines() if re.match(pattern, line))

    def test_a_stage_passes_on_its_commands_status(self):
        cases = [  # name, command, status
            ("passes", "true", 0),
            ("fails", "exit 3", 3),
            ("is killed", "kill -KILL $$", 128 + signal.SIGKILL),
            ("crashes", "kill -SEGV $$", 128 + signal.SIGSEGV),
        ]
        run = self.run_stages("".join(f'stage "{name}" bash -c \'{command}\' || echo "{name}: status $?"\n'
                                      for name, command, _ in cases) + "echo finished")
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        self.assertIn("finished", run.stdout)
        for name, _, expected in cases:
            with self.subTest(name):
                self.assertEqual(expected != 0, f"{name}: status {expected}\n" in run.stdout, run.stdout)
                line = self.summary_line(run.stdout, name)
                self.assertEqual(expected != 0, line.endswith(f"FAILED (status {expected})"), line)

    def test_a_failing_stage_ends_the_run_with_its_status_and_the_summary_marks_it(self):
        run = self.run_stages('stage "first" true\nstage "second" bash -c "exit 5"\nstage "third" true')
        self.assertEqual(5, run.returncode, run.stdout + run.stderr)
        self.assertNotIn("FAILED", self.summary_line(run.stdout, "first"))
        self.assertTrue(self.summary_line(run.stdout, "second").endswith("FAILED (status 5)"), run.stdout)
        self.assertNotIn("== third", run.stdout, "the run went on after a failed stage")
        self.assertRegex(run.stdout, r"\n  total\s+\d+:\d\d", "no summary")


class TestStageTest(ScratchTest):
    """The test stage, with a stand-in for CTest that reports the display it ran on."""

    def run_test_stage(self, folder, ctest_output, ctest_status):
        build = folder / "build"
        build.mkdir(parents=True)
        self.program("ctest", f'echo "display [$DISPLAY] for $*"\nprintf "%s\\n" "{ctest_output}"\n'
                              f"exit {ctest_status}\n", folder=folder / "bin")
        env = {"PATH": f"{folder / 'bin'}:{os.environ['PATH']}", "TMPDIR": str(folder)}
        run = run_bash(f'source "{STAGES}"\nstage tests run_test_suites "$1"', build, env=env)
        return run, (build / "ctest-output.txt").read_text()

    def test_fails_when_ctest_fails_or_a_test_skipped_itself(self):
        cases = [  # name, CTest's output and status, whether the stage passes
            ("all pass", "100% tests passed, 0 tests failed out of 3", 0, True),
            ("a test fails", "67% tests passed, 1 tests failed out of 3", 8, False),
            ("a test skipped itself", "100% tests passed\nThe following tests did not run:\n"
                                      "\t  2 - test_scenes:TitleScene (Skipped)", 0, False),
        ]
        # Side by side: each has an X server of its own.
        with ThreadPoolExecutor(len(cases)) as runner:
            runs = list(runner.map(lambda number_case: self.run_test_stage(
                self.scratch / str(number_case[0]), *number_case[1][1:3]), enumerate(cases)))
        for (name, output, status, passes), (run, log) in zip(cases, runs):
            with self.subTest(name):
                self.assertEqual(passes, run.returncode == 0, run.stdout + run.stderr)
                if status:
                    self.assertEqual(status, run.returncode, "CTest's status is passed on")
                self.assertIn(output, log, "the log holds CTest's output")
                self.assertRegex(log, r"display \[:\d+\] for --test-dir \S+/build --output-on-failure -j\d+",
                                 "CTest ran in the helper's X server, on every entry of the build folder")


if __name__ == "__main__":
    unittest.main()
