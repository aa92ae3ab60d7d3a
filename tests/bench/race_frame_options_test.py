"""bench_race_frame's options as a maintainer meets them: --help answers with every option, an unknown option
or a bad count is refused with a pointer to --help, and --shots into a missing folder makes it (and the
screenshots land there) or, when it cannot be made, says so before any window opens. CTest names the
benchmark in BENCH_RACE_FRAME; the race itself runs on the test's X server (DISPLAY), from a scratch folder
(nothing it writes lands in the clone)."""

import os
import subprocess
import unittest

from script_support import HANG_LIMIT, REPOSITORY, ScratchTest

BENCH = os.environ.get("BENCH_RACE_FRAME", "")
OPTIONS = ["--lowest", "--warm-up", "--frames", "--step-ms", "--shots", "--shot-frames", "--pause-at", "--title",
           "--help"]


class RaceFrameOptionsTest(ScratchTest):
    def run_bench(self, *arguments, display=True):
        # A sanitized build's leak scan passes over the system libraries' leaks, as in the game's checks
        # (scripts/lib/sanitizer_env.sh).
        # The driver stays loaded, so the scan can name its leaks (scripts/lib/driver_preload.sh).
        environment = dict(os.environ, ALSOFT_DRIVERS="null", ASAN_OPTIONS="intercept_tls_get_addr=0",
                           LSAN_OPTIONS="suppressions=%s:print_suppressions=0" % (REPOSITORY / "tests" / "lsan.supp"))
        preload = subprocess.run(["bash", "-c", 'source "$1"; driver_preload "$2"', "bash",
                                  REPOSITORY / "scripts" / "lib" / "driver_preload.sh", BENCH],
                                 capture_output=True, text=True, timeout=HANG_LIMIT).stdout.strip()
        if preload:
            environment["LD_PRELOAD"] = preload
        if not display:
            environment.pop("DISPLAY", None)
        # The benchmark reads data/ from its working folder: a scratch folder that links the repository's, so
        # that whatever it writes there stays out of the clone.
        work = self.scratch / "work"
        if not work.exists():
            work.mkdir()
            (work / "data").symlink_to(REPOSITORY / "data")
        return subprocess.run([BENCH, *map(str, arguments)], capture_output=True, text=True, timeout=HANG_LIMIT,
                              cwd=work, env=environment)

    def test_help_names_every_option_and_ends_well(self):
        for option in ("--help", "-h"):
            run = self.run_bench(option, display=False)
            self.assertEqual(0, run.returncode, run.stderr)
            self.assertIn("Usage: bench_race_frame", run.stdout)
            for name in OPTIONS:
                self.assertIn(name, run.stdout)

    def test_bad_options_are_refused_with_a_pointer_to_help(self):
        cases = [(["--fast"], "unknown option: --fast"), (["--frames"], "missing value: --frames"),
                 (["--frames", "0"], "must be positive"), (["--warm-up", "-1"], "--warm-up not negative")]
        for arguments, message in cases:
            run = self.run_bench(*arguments, display=False)
            self.assertEqual(2, run.returncode, arguments)
            self.assertIn(message, run.stderr, arguments)
            self.assertIn("see --help", run.stderr, arguments)

    def test_a_shot_folder_that_cannot_be_made_is_said_before_the_race(self):
        blocker = self.scratch / "a file"
        blocker.write_text("not a folder")
        for folder in (blocker, blocker / "shots"):
            run = self.run_bench("--shots", folder, display=False)
            self.assertEqual(2, run.returncode, run.stdout + run.stderr)
            self.assertIn("cannot make the screenshot folder %s" % folder, run.stderr)
            self.assertNotIn("race on track 1", run.stdout)

    @unittest.skipUnless(os.environ.get("DISPLAY"), "needs the test's X server")
    def test_shots_into_a_missing_folder_make_it(self):
        folder = self.scratch / "missing" / "shots"
        run = self.run_bench("--warm-up", 0, "--frames", 2, "--shot-frames", "1,2", "--shots", folder)
        self.assertEqual(0, run.returncode, run.stderr[-2000:])
        self.assertEqual(["frame_0001.png", "frame_0002.png"], sorted(os.listdir(folder)))
        for name in os.listdir(folder):
            self.assertEqual(b"\x89PNG", (folder / name).read_bytes()[:4])


if __name__ == "__main__":
    unittest.main()
