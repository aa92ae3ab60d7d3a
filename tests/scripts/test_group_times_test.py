"""scripts/test_group_times.py on a build folder of stand-in CTest entries: a row per group with its entries,
elapsed and processor time, and status 1 naming the group when one of its entries fails."""

import subprocess
import sys
import unittest

from script_support import HANG_LIMIT, REPOSITORY, ScratchTest

SCRIPT = REPOSITORY / "scripts" / "test_group_times.py"


class TestGroupTimesTest(ScratchTest):
    def build_folder(self, entries):
        """A folder CTest reads as a build folder with these (name, shell command) entries."""
        build = self.scratch / "build"
        build.mkdir()
        (build / "CTestTestfile.cmake").write_text(
            "".join('add_test("%s" "sh" "-c" "%s")\n' % entry for entry in entries))
        return build

    def run_script(self, build):
        return subprocess.run([sys.executable, str(SCRIPT), str(build)], capture_output=True, text=True,
                              timeout=HANG_LIMIT)

    def test_a_row_per_group_with_its_processor_time(self):
        build = self.build_folder([
            # A second and a half of its own processor time, however fast the machine (a fixed count of
            # loops took under half a second on a fast core and showed 0:00): the rows are in whole seconds.
            ("test_busy:Spins",
             "python3 -c 'import itertools, time; any(time.process_time() > 1.5 for _ in itertools.count())'"),
            ("test_busy:Waits", "sleep 0.2"),
            ("scripts:lib/one", "true"),
            ("alone", "true"),
        ])
        run = self.run_script(build)
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        rows = {line.split("|")[1].strip(): [cell.strip() for cell in line.split("|")[2:5]]
                for line in run.stdout.splitlines() if line.startswith("| `")}
        self.assertEqual({"`test_busy`", "`scripts`", "`alone`"}, set(rows))
        self.assertEqual("2", rows["`test_busy`"][0])
        minutes, seconds = rows["`test_busy`"][2].split(":")
        self.assertGreater(int(minutes) * 60 + int(seconds), 0, "the busy loop's processor time was not counted")
        self.assertIn("| all, one group after another | 4 |", run.stdout)

    def test_a_failing_entry_fails_the_run_and_names_its_group(self):
        build = self.build_folder([("test_good:Passes", "true"), ("test_bad:Fails", "exit 3")])
        run = self.run_script(build)
        self.assertEqual(1, run.returncode, run.stdout + run.stderr)
        self.assertIn("test_bad: 1 entries", run.stderr)
        self.assertIn("FAILED", run.stderr)
        self.assertIn("failed: test_bad", run.stderr)


if __name__ == "__main__":
    unittest.main()
