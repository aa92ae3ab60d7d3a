"""scripts/lib/ci_checks.sh, by which scripts/run-tests.sh runs the end-to-end checks side by side: every check
runs and is reported, whole and in one piece, a failing check's status is the run's, and a run stopped while
checks run names them as unfinished."""

import os
import re
import signal
import subprocess
import threading
import time
import unittest

from script_support import SCRIPTS, ScratchTest, finish_in_time, run_bash

STAGES = SCRIPTS / "ci-stages.sh"
RUN_CHECKS = f'source "{STAGES}"\ntrap print_stage_summary EXIT\nrun_checks "$1" "${{@:2}}"'


class RunChecksTest(ScratchTest):
    def checks(self, **bodies):
        """Writes one check script per keyword (a dash for each underscore) and returns their paths."""
        return [self.program(f"checks/{name.replace('_', '-')}.sh", body) for name, body in bodies.items()]

    def run_checks(self, scripts, jobs=2):
        return run_bash(RUN_CHECKS, self.scratch / "build", *scripts,
                        env={"TMPDIR": str(self.scratch), "VANTORRA_CHECK_JOBS": str(jobs)})

    def summary_line(self, output, stage):
        # Searched, not matched at the start: a stopped check's log may still be printed beside the summary.
        pattern = rf"  {re.escape(stage)}\s+(\d+:\d\d|-)"
        lines = [line for line in output.splitlines() if re.search(pattern, line)]
        self.assertEqual(1, len(lines), f"one summary row for {stage}:\n{output}")
        return lines[0]

    def check_output(self, output, name):
        """The lines printed for the check between its verdict and its end."""
        match = re.search(rf"^== check {name}: (.*)\n((?:.*\n)*?)== end of check {name}$", output, re.M)
        self.assertIsNotNone(match, f"no output block for {name}:\n{output}")
        return match[1], match[2]

    def test_a_failing_check_fails_the_run_and_every_check_still_runs(self):
        scripts = self.checks(first="echo first ran", fails="echo about to fail; exit 3",
                              last="echo last ran", killed="kill -KILL $$")
        run = self.run_checks(scripts)
        # The status of the failed check that ended last: which of the two that is, is up to the machine.
        self.assertIn(run.returncode, [3, 128 + signal.SIGKILL], run.stdout + run.stderr)
        for name, status in [("first", 0), ("fails", 3), ("last", 0), ("killed", 128 + signal.SIGKILL)]:
            with self.subTest(name):
                verdict, _ = self.check_output(run.stdout, name)
                line = self.summary_line(run.stdout, f"check {name}")
                if status:
                    self.assertTrue(verdict.startswith(f"FAILED (status {status})"), verdict)
                    self.assertTrue(line.endswith(f"FAILED (status {status})"), line)
                else:
                    self.assertTrue(verdict.startswith("passed"), verdict)
                    self.assertNotIn("FAILED", line)
        self.assertIn("about to fail\n", self.check_output(run.stdout, "fails")[1])
        self.assertIn("FAILED", self.summary_line(run.stdout, "checks, 2 at a time"))

    def test_a_failing_check_is_the_last_to_end_and_still_fails_the_run(self):
        run = self.run_checks(self.checks(fails_late="sleep 1; exit 6", passes="true", passes_too="true"))
        self.assertEqual(6, run.returncode, run.stdout + run.stderr)
        self.assertTrue(self.summary_line(run.stdout, "check fails-late").endswith("FAILED (status 6)"))

    def test_a_check_running_when_another_fails_is_waited_for_and_reported(self):
        marker = self.scratch / "failed"
        # Each waits for the other, so they run at the same time or not at all; a watchdog of their own.
        scripts = self.checks(
            fails=f'for i in $(seq 200); do [ -e "{self.scratch}/started" ] && break; sleep 0.1; done\n'
                  f'touch "{marker}"; echo failing; exit 4',
            still_running=f'touch "{self.scratch}/started"\n'
                          f'for i in $(seq 200); do [ -e "{marker}" ] && break; sleep 0.1; done\n'
                          f'[ -e "{marker}" ] || exit 9\nsleep 1; echo finished after the failure')
        run = self.run_checks(scripts)
        self.assertEqual(4, run.returncode, run.stdout + run.stderr)
        verdict, output = self.check_output(run.stdout, "still-running")
        self.assertTrue(verdict.startswith("passed"), "the checks did not run side by side: " + run.stdout)
        self.assertEqual("finished after the failure\n", output)
        self.assertLess(run.stdout.index("== end of check fails"), run.stdout.index("== check still-running:"))
        self.assertNotIn("FAILED", self.summary_line(run.stdout, "check still-running"))

    def test_each_checks_output_is_printed_whole_and_in_one_piece(self):
        lines = 300
        # Bash's own commands but for a pause every 50 lines, in which the others write.
        body = f'name="${{0##*/}}"\nfor i in $(seq {lines}); do echo "${{name%.sh}} line $i of $1"\n' \
               '  [ $((i % 50)) != 0 ] || sleep 0.05\ndone\necho "an error" >&2'
        scripts = self.checks(one=body, two=body, three=body)
        run = self.run_checks(scripts)
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        build = self.scratch / "build"
        for name in ["one", "two", "three"]:
            with self.subTest(name):
                _, output = self.check_output(run.stdout, name)
                expected = "".join(f"{name} line {i} of {build}\n" for i in range(1, lines + 1)) + "an error\n"
                self.assertEqual(expected, output)

    def test_the_longest_checks_start_first(self):
        scripts = self.checks(asset_viewer="true", fuzz="true", install="true", pad_race="true",
                              release_build="true", zzz="true")
        run = self.run_checks(scripts, jobs=1)
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        started = re.findall(r"^== check (\S+) started$", run.stdout, re.M)
        self.assertEqual(["release-build", "pad-race", "fuzz", "asset-viewer", "install", "zzz"], started)

    def test_at_least_two_checks_at_a_time(self):
        for cores, jobs in [(1, 2), (2, 2), (3, 2), (4, 2), (8, 4)]:
            with self.subTest(cores=cores):
                self.program("nproc", f"echo {cores}\n", folder=self.scratch / "bin")
                env = {"PATH": f"{self.scratch / 'bin'}:{os.environ['PATH']}"}
                run = run_bash(f'unset VANTORRA_CHECK_JOBS\nsource "{STAGES}"\ncheck_jobs', env=env)
                self.assertEqual(f"{jobs}\n", run.stdout, run.stderr)

    def test_the_renderers_threads_are_shared_among_the_checks_at_once(self):
        for threads, jobs, each in [("2", 2, "1"), ("8", 4, "2"), ("1", 2, "1"), ("6", 4, "1")]:
            with self.subTest(threads=threads, jobs=jobs):
                run = run_bash(RUN_CHECKS, self.scratch / "build", *self.checks(shows='echo "threads $LP_NUM_THREADS"'),
                               env={"TMPDIR": str(self.scratch), "VANTORRA_CHECK_JOBS": str(jobs),
                                    "LP_NUM_THREADS": threads})
                self.assertEqual(0, run.returncode, run.stdout + run.stderr)
                self.assertIn(f"threads {each}\n", self.check_output(run.stdout, "shows")[1])

    def test_a_checks_row_holds_the_cpu_time_of_its_processes(self):
        busy = "python3 -c 'import time\nend = time.process_time() + 2.2\nwhile time.process_time() < end: pass'"
        run = self.run_checks(self.checks(busy=busy, idle="sleep 2.2"))
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        cpu = {name: self.summary_line(run.stdout, f"check {name}").split()[-1] for name in ["busy", "idle"]}
        self.assertEqual({"busy": "0:02", "idle": "0:00"}, cpu)

    def test_checks_still_running_when_the_run_is_stopped_are_reported_unfinished(self):
        # The quick check's long log is still being printed when the run is stopped: its row must be there.
        scripts = self.checks(quick="seq 1 2000000", lingers=f'touch "{self.scratch}/lingering"; sleep 60')
        run = subprocess.Popen(["bash", "-c", "set -euo pipefail\n" + RUN_CHECKS, "bash",
                                self.scratch / "build", *scripts], stdout=subprocess.PIPE, text=True,
                               env=dict(os.environ, TMPDIR=str(self.scratch), VANTORRA_CHECK_JOBS="2"),
                               start_new_session=True)
        # Stopped once the quick check has ended, while its log is printed and the other check still runs.
        lines, quick_reported = [], threading.Event()

        def read_output():
            for line in run.stdout:
                lines.append(line)
                if line.startswith("== check quick: passed"):
                    quick_reported.set()

        reader = threading.Thread(target=read_output)
        reader.start()
        deadline = time.monotonic() + 30
        while not (self.scratch / "lingering").exists() and time.monotonic() < deadline:
            time.sleep(0.05)
        quick_reported.wait(max(0.0, deadline - time.monotonic()))
        run.send_signal(signal.SIGTERM)
        status = finish_in_time(self, run, "the run's end after SIGTERM")
        # The lingering check still holds the output open.
        os.killpg(run.pid, signal.SIGKILL)
        reader.join()
        run.stdout.close()
        output = "".join(lines)
        self.assertNotEqual(0, status, output)
        self.assertTrue(self.summary_line(output, "check lingers").endswith("UNFINISHED (still running)"),
                        output)
        self.assertNotIn("UNFINISHED", self.summary_line(output, "check quick"))

    def test_a_check_recorded_as_the_run_stops_is_not_also_unfinished(self):
        # The moment between a check's row being recorded and its leaving the running list.
        run = run_bash(f'source "{STAGES}"\ntrap print_stage_summary EXIT\n'
                       'ci_running_checks[101]=quick\nci_running_checks[102]=lingers\n'
                       'ci_record_stage "check quick" 0 0 0\nexit 1', env={"TMPDIR": str(self.scratch)})
        self.assertNotIn("UNFINISHED", self.summary_line(run.stdout, "check quick"))
        self.assertTrue(self.summary_line(run.stdout, "check lingers").endswith("UNFINISHED (still running)"),
                        run.stdout)


if __name__ == "__main__":
    unittest.main()
