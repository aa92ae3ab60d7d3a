"""scripts/lib/clone_listing.sh, CI's proof that its build and tests write nothing into the clone: a file
written, rewritten in place (same size), removed or a folder made anywhere outside the build folder fails and
is named; writes into the build folder and a clone left alone pass."""

import os

from script_support import SCRIPTS, ScratchTest, run_bash

LIBRARY = SCRIPTS / "lib" / "clone_listing.sh"


class CloneListingTest(ScratchTest):
    def setUp(self):
        super().setUp()
        for path in ("source/game.cpp", "data/track.json", "build/ci/old.o", ".git/HEAD"):
            (self.scratch / path).parent.mkdir(parents=True, exist_ok=True)
            (self.scratch / path).write_text("old\n")
            # In the past, so that a rewrite in place changes the time whatever the clock's granularity.
            os.utime(self.scratch / path, (978307200, 978307200))

    def after(self, change):
        """Lists the clone, makes the change, and gives the check's run."""
        return run_bash(f'source "$1"\nlisting=$(mktemp)\nclone_listing build/ci > "$listing"\n{change}\n'
                        'status=0; clone_unchanged build/ci "$listing" || status=$?; rm -f "$listing"; exit $status',
                        LIBRARY, cwd=self.scratch)

    def test_writes_outside_the_build_folder_fail_and_are_named(self):
        cases = [("echo x > diagnostic_settings.txt", "./diagnostic_settings.txt"),
                 ("touch -d '2002-01-01' source/game.cpp", "./source/game.cpp"),
                 ("echo new > data/track.json", "./data/track.json"),
                 ("rm data/track.json", "./data/track.json"),
                 ("mkdir tests", "./tests")]
        for change, named in cases:
            with self.subTest(change=change):
                self.setUp()
                run = self.after(change)
                self.assertEqual(1, run.returncode, run.stdout + run.stderr)
                self.assertIn("Written into the clone outside build/ci", run.stdout)
                self.assertIn("  " + named + "\n", run.stdout)

    def test_the_build_folder_made_with_its_parent_passes_but_not_what_else_the_parent_holds(self):
        # A fresh clone has no build/ at all: configure makes build/ and build/ci together.
        for change, status in (("mkdir -p build/ci/x", 0), ("mkdir -p build/ci; echo x > build/stray.txt", 1)):
            with self.subTest(change=change):
                self.setUp()
                run_bash("rm -rf build", LIBRARY, cwd=self.scratch)
                run = self.after(change)
                self.assertEqual(status, run.returncode, run.stdout + run.stderr)
                if status:
                    self.assertIn("  ./build/stray.txt\n", run.stdout)

    def test_writes_into_the_build_folder_and_git_pass(self):
        for change in ("", "echo x > build/ci/new.o; mkdir -p build/ci/checks/a", "echo y > .git/index"):
            with self.subTest(change=change):
                run = self.after(change)
                self.assertEqual((0, ""), (run.returncode, run.stdout), run.stderr)


if __name__ == "__main__":
    import unittest
    unittest.main()
