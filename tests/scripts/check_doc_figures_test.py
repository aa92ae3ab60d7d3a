"""scripts/check_doc_figures.py, the check that no figure in the documents names a commit whose measured code has
changed since: in a scratch repository a figure stays current while only documents change; one without a
comment goes stale when any other file changes (the game, CI's scripts, the tests, .ci/), one with a comment
only when the paths it names change; and an unknown commit is reported too."""

import subprocess
import sys
import unittest

from script_support import HANG_LIMIT, SCRIPTS, ScratchTest

CHECK = SCRIPTS / "check_doc_figures.py"


class CheckDocFiguresTest(ScratchTest):
    def git(self, *arguments):
        return subprocess.run(["git", "-C", str(self.scratch), *arguments], check=True, capture_output=True,
                              text=True).stdout.strip()

    def write(self, path, text):
        file = self.scratch / path
        file.parent.mkdir(parents=True, exist_ok=True)
        file.write_text(text)

    def commit(self, message):
        self.git("add", "-A")
        self.git("-c", "user.name=t", "-c", "user.email=t@t", "commit", "-q", "-m", message)
        return self.git("rev-parse", "--short", "HEAD")

    def check(self):
        return subprocess.run([sys.executable, "-B", str(CHECK)], cwd=self.scratch / "docs", capture_output=True,
                              text=True, timeout=HANG_LIMIT)

    def setUp(self):
        super().setUp()
        self.git("init", "-q")
        self.write("source/frame.cpp", "int frame;\n")
        self.write("bench/race.sh", "echo race\n")
        for path in ("scripts/run-tests.sh", "tests/frame_test.cpp", ".ci/run"):
            self.write(path, "# first\n")
        self.measured = self.commit("game")
        self.write("docs/performance.md",
                   f"Commit {self.measured}: 120 ms a frame.\n\n"
                   f"<!-- measured code: bench -->\nThe race script, measured on {self.measured}: 2 s.\n")
        self.commit("figures")

    def test_figures_stay_current_while_documents_change(self):
        self.write("docs/testing.md", "More words.\n")
        self.write("README.md", "Words.\n")
        self.commit("words")
        result = self.check()
        self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_a_change_to_the_measured_code_makes_only_its_figures_stale(self):
        cases = [("source/frame.cpp", ["docs/performance.md:1:"]),
                 ("scripts/run-tests.sh", ["docs/performance.md:1:"]),
                 ("tests/frame_test.cpp", ["docs/performance.md:1:"]),
                 (".ci/run", ["docs/performance.md:1:"]),
                 ("bench/race.sh", ["docs/performance.md:1:", "docs/performance.md:4:"])]
        for path, stale in cases:
            with self.subTest(path=path):
                original = (self.scratch / path).read_text()
                self.write(path, original + "// changed\n")  # uncommitted changes count too
                result = self.check()
                self.assertEqual(result.returncode, 1, result.stdout)
                lines = [line for line in result.stdout.splitlines() if ": measured on " in line]
                self.assertEqual([line.split(" ")[0] for line in lines], stale, result.stdout)
                self.assertIn(path, result.stdout)
                self.write(path, original)

    def test_an_unknown_commit_is_reported(self):
        self.write("docs/development.md", "Measured on commit 0123abc: 20 MB.\n")
        result = self.check()
        self.assertEqual(result.returncode, 1)
        self.assertIn("docs/development.md:1: commit 0123abc is not in this repository", result.stdout)


if __name__ == "__main__":
    unittest.main()
