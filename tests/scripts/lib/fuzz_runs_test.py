"""scripts/lib/fuzz_runs.sh, the verdict of the fuzz check (scripts/checks/fuzz.sh): it fails when any
target crashes, breaks a round trip, cannot start, dies or outlives its time, also in an X server, and
shows the input that broke it. The targets here are stand-ins that end as their names say."""

import unittest
from concurrent.futures import ThreadPoolExecutor

from script_support import REPOSITORY, SCRIPTS, X_CLIENT, ScratchTest, run_bash

# A stand-in for a libFuzzer target: checks that it got its options and its seeded corpus (the last
# argument), then ends the way libFuzzer does for what its name says.
TARGET = '''
corpus="${@: -1}"
prefix=""
for option in "$@"; do
  case "$option" in -artifact_prefix=*) prefix="${option#-artifact_prefix=}" ;; esac
done
[ -n "$prefix" ] && [ -f "$corpus/seed.bin" ] || exit 97
case "$(basename "$0")" in
  fuzz_clean) echo "Done 1234 runs in 2 second(s)" >&2 ;;
  fuzz_crash) printf "AB" > "${prefix}crash-da39a3"
              echo "==1==ERROR: AddressSanitizer: heap-buffer-overflow" >&2; exit 1 ;;
  fuzz_round_trip) printf "\\x07" > "${prefix}crash-5ba93c"
                   echo "==1== ERROR: libFuzzer: deadly signal" >&2; exit 1 ;;
  fuzz_dies) kill -KILL $$ ;;
  fuzz_slow) sleep 30 ;;
  fuzz_stubborn) trap "" TERM; sleep 30 ;;
  fuzz_drawn) python3 -c "$X_CLIENT" || exit 96; echo "Done 5 runs in 1 second(s)" >&2 ;;
  fuzz_drawn_crash) python3 -c "$X_CLIENT" || exit 96; printf "Z" > "${prefix}crash-0b1c"; exit 1 ;;
  fuzz_timed) for option in "$@"; do
                case "$option" in -max_total_time=*) echo "Done ${option#-max_total_time=} runs" >&2 ;; esac
              done ;;
esac
'''


class FuzzRunsTest(ScratchTest):
    def verdict(self, folder, lines, grace, seconds=0):
        """Runs the table lines (NAME DISPLAY) against the stand-ins for the seconds, each seeded with one file,
        stopping a run grace seconds after its time."""
        binaries, artifacts, seeds = folder / "fuzz", folder / "artifacts", folder / "seeds"
        for path in binaries, artifacts, seeds, folder / "work":
            path.mkdir(parents=True)
        (seeds / "seed.bin").write_bytes(b"seed")
        for name in ("clean", "crash", "round_trip", "dies", "slow", "stubborn", "drawn", "drawn_crash", "timed"):
            self.program(f"fuzz_{name}", TARGET, folder=binaries)
        return run_bash(f'here="{REPOSITORY}" work="{folder / "work"}"\nsource "{SCRIPTS}/lib/fuzz_runs.sh"\n'
                        f'run_fuzzers "$1" "$2" {seconds} "${{@:3}}"', binaries, artifacts,
                        *(f"{line} {seeds}" for line in lines),
                        env={"TMPDIR": str(folder), "X_CLIENT": X_CLIENT, "fuzz_grace": str(grace)})

    def test_fails_when_a_target_does_not_end_cleanly_and_shows_its_input(self):
        cases = [  # name, the table, the seconds a run may outlive its time, the status, what the output shows
            ("all clean", ["clean -", "drawn x"], 60, 0, ["Done 1234 runs", "Done 5 runs"]),
            ("a crash", ["clean -", "crash -"], 60, 1, ["Done 1234 runs", "heap-buffer-overflow", "crash-da39a3",
                                                        " 41 42"]),
            ("a broken round trip", ["round_trip -", "clean -"], 60, 1, ["deadly signal", " 07"]),
            ("a target that dies", ["dies -"], 60, 1, ["fuzz_dies ended with status 137"]),
            ("a target that does not exist", ["missing -", "clean -"], 60, 1,
             ["fuzz_missing ended with status 127"]),
            # Stopped at its time limit, and killed when it ignores the stop.
            ("a run that outlives its time", ["clean -", "slow -"], 2, 1, ["fuzz_slow outlived its time"]),
            ("a run that will not stop", ["stubborn -"], 2, 1, ["fuzz_stubborn outlived its time"]),
            ("a crash in an X server", ["drawn_crash x"], 60, 1, ["crash-0b1c", " 5a"]),
        ]
        with ThreadPoolExecutor(len(cases)) as runner:
            runs = list(runner.map(lambda number_case: self.verdict(
                self.scratch / str(number_case[0]), number_case[1][1], number_case[1][2]), enumerate(cases)))
        for (name, _, _, status, shown), run in zip(cases, runs):
            with self.subTest(name):
                self.assertEqual(status, run.returncode, run.stdout + run.stderr)
                for text in shown:
                    self.assertIn(text, run.stdout)

    def test_a_target_named_with_its_seconds_runs_them_when_fewer(self):
        for line, seconds, shown in (("timed:3 -", 7, "Done 3 runs"), ("timed:9 -", 7, "Done 7 runs"),
                                     ("timed -", 7, "Done 7 runs")):
            with self.subTest(line):
                run = self.verdict(self.scratch / line.replace(":", "_").replace(" ", "_"), [line], 60, seconds)
                self.assertEqual(0, run.returncode, run.stdout + run.stderr)
                self.assertIn(shown, run.stdout)
                self.assertIn("== fuzz_timed\n", run.stdout)


if __name__ == "__main__":
    unittest.main()
