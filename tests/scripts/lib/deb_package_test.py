"""scripts/lib/deb_package.sh: a package made twice from one build, its files written anew in between, has the
same bytes when SOURCE_DATE_EPOCH is set, and another time gives other bytes; without SOURCE_DATE_EPOCH no
package is made. source_date gives the last commit's time in a git work tree of its own and the top
CMakeLists.txt's time of change outside one (a tarball of git archive)."""

import os
import subprocess
import time
import unittest
from pathlib import Path

from script_support import HANG_LIMIT, SCRIPTS, ScratchTest, run_bash

LIBRARY = SCRIPTS / "lib" / "deb_package.sh"

# A stand-in project: one file installed, packaged by CPack as the game's is.
PROJECT = """cmake_minimum_required(VERSION 3.25)
project(standin VERSION 1.2.3 LANGUAGES NONE)
install(FILES notes.txt DESTINATION share/standin)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorra)
set(CPACK_PACKAGE_CONTACT "Someone <someone@example.org>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
"""


def run_library(script, *arguments, env=None):
    return run_bash(f'source "{LIBRARY}"\n' + script, *arguments, env=env)


class PackageDebTest(ScratchTest):
    def test_the_same_build_packaged_again_gives_the_same_bytes(self):
        source = self.scratch / "source"
        source.mkdir()
        (source / "CMakeLists.txt").write_text(PROJECT)
        (source / "notes.txt").write_text("notes\n")
        build = self.scratch / "build"
        configured = subprocess.run(["cmake", "-S", str(source), "-B", str(build)], capture_output=True, text=True,
                                    timeout=HANG_LIMIT)
        self.assertEqual(0, configured.returncode, configured.stdout + configured.stderr)

        def package(epoch):
            # The installed file is written anew, a second later, as a build writes its outputs.
            time.sleep(1.1)
            (source / "notes.txt").write_text("notes\n")
            run = run_library('package_deb "$1"', build, env={"SOURCE_DATE_EPOCH": epoch or ""})
            if run.returncode != 0:
                return None, run.stdout + run.stderr
            path = run.stdout.strip().splitlines()[-1]
            self.assertTrue(path.endswith(".deb"), run.stdout)
            return Path(path).read_bytes(), run.stderr

        first, log = package("1700000000")
        self.assertIsNotNone(first, log)
        cases = [  # what, SOURCE_DATE_EPOCH, whether the bytes equal the first package's
            ("the same time", "1700000000", True),
            ("another time", "1700000600", False),
        ]
        for what, epoch, same in cases:
            with self.subTest(what):
                again, log = package(epoch)
                self.assertIsNotNone(again, log)
                self.assertEqual(same, first == again)
        with self.subTest("no time"):
            missing, log = package(None)
            self.assertIsNone(missing)
            self.assertIn("SOURCE_DATE_EPOCH is not set", log)


class SourceDateTest(ScratchTest):
    def test_the_last_commit_or_the_top_files_time(self):
        repository = self.scratch / "repository"
        (repository / "inner").mkdir(parents=True)
        for folder in (repository, repository / "inner"):
            (folder / "CMakeLists.txt").write_text("project(x)\n")
        os.utime(repository / "inner" / "CMakeLists.txt", (1_600_000_000, 1_600_000_000))
        env = dict(os.environ, GIT_AUTHOR_DATE="@1650000000 +0000", GIT_COMMITTER_DATE="@1650000000 +0000",
                   GIT_AUTHOR_NAME="a", GIT_AUTHOR_EMAIL="a@example.org", GIT_COMMITTER_NAME="a",
                   GIT_COMMITTER_EMAIL="a@example.org")
        for command in (["git", "init", "-q"], ["git", "add", "-A"], ["git", "commit", "-qm", "first"]):
            subprocess.run(command, cwd=repository, env=env, check=True, capture_output=True, timeout=HANG_LIMIT)
        cases = [  # what, folder, the time
            ("a git work tree of its own", repository, "1650000000"),
            ("a folder inside another's work tree", repository / "inner", "1600000000"),
        ]
        for what, folder, expected in cases:
            with self.subTest(what):
                run = run_library('source_date "$1"', folder)
                self.assertEqual(0, run.returncode, run.stderr)
                self.assertEqual(expected, run.stdout.strip())


if __name__ == "__main__":
    unittest.main()
