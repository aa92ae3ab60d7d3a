"""scripts/lib/deb_package.sh and scripts/build-deb.sh: packages made twice from one build, their files written
anew in between, have the same bytes when SOURCE_DATE_EPOCH is set, and another time gives other bytes;
without SOURCE_DATE_EPOCH no package is made. source_date gives the last commit's time in a git work tree of
its own and the top CMakeLists.txt's time of change outside one (a tarball of git archive). The release check's
comparison, build-deb.sh run from copies of a stand-in repository in two folders, under umask 022 and 002, in
two time zones and locales, a second apart, passes, and fails when build-deb.sh takes SOURCE_DATE_EPOCH from
the clock or the packages are made under the caller's umask."""

import os
import shutil
import subprocess
import time
import unittest
from pathlib import Path

from script_support import HANG_LIMIT, SCRIPTS, ScratchTest, run_bash

LIBRARY = SCRIPTS / "lib" / "deb_package.sh"

# A stand-in project: files installed into folders the install makes, packaged by CPack as the game's two
# packages are.
PROJECT = """cmake_minimum_required(VERSION 3.25)
project(standin VERSION 1.2.3 LANGUAGES NONE)
option(VANTORRA_DEBIAN_PACKAGES "" OFF)
add_custom_target(vantorra)
install(FILES notes.txt DESTINATION share/doc/vantorra COMPONENT program)
install(FILES notes.txt DESTINATION share/games/vantorra/data/tracks COMPONENT data)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorra)
set(CPACK_PACKAGE_CONTACT "Someone <someone@example.org>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program data)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME vantorra)
set(CPACK_DEBIAN_DATA_PACKAGE_NAME vantorra-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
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
            paths = run.stdout.strip().splitlines()
            self.assertEqual(["vantorra_1.2.3", "vantorra-data_1.2.3_all.deb"],
                             [Path(paths[0]).name[:len("vantorra_1.2.3")], Path(paths[1]).name], run.stdout)
            return b"".join(Path(path).read_bytes() for path in paths), run.stderr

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


COMMITTED = {"GIT_AUTHOR_DATE": "@1650000000 +0000", "GIT_COMMITTER_DATE": "@1650000000 +0000",
             "GIT_AUTHOR_NAME": "a", "GIT_AUTHOR_EMAIL": "a@example.org", "GIT_COMMITTER_NAME": "a",
             "GIT_COMMITTER_EMAIL": "a@example.org"}


class PackagesFromCopyTest(ScratchTest):
    def stand_in_repository(self, name, plant=None):
        """A git repository holding the stand-in project and the real build-deb.sh and its library, the fault
        planted (a pair of the text replaced and its replacement, in either script)."""
        repository = self.scratch / name
        (repository / "scripts" / "lib").mkdir(parents=True)
        (repository / "CMakeLists.txt").write_text(PROJECT)
        (repository / "notes.txt").write_text("notes\n")
        for script in ("build-deb.sh", "lib/deb_package.sh"):
            text = (SCRIPTS / script).read_text()
            if plant and plant[0] in text:
                text = text.replace(plant[0], plant[1])
            (repository / "scripts" / script).write_text(text)
        for command in (["git", "init", "-q"], ["git", "add", "-A"], ["git", "commit", "-qm", "stand-in"]):
            subprocess.run(command, cwd=repository, env=dict(os.environ, **COMMITTED), check=True,
                           capture_output=True, timeout=HANG_LIMIT)
        return repository

    def packages(self, repository, folder, mask, zone, locale):
        library = repository / "scripts" / "lib" / "deb_package.sh"
        listed = self.scratch / f"{folder.parent.name}-{folder.name}.txt"
        # A SOURCE_DATE_EPOCH of the caller's is left out: build-deb.sh must find the time itself.
        run = run_bash(f'source "{library}"\npackages_from_copy "$1" "$2" "$3" > "$4"', repository, folder, mask,
                       listed, env={"TZ": zone, "LC_ALL": locale, "SOURCE_DATE_EPOCH": "1700000000"})
        log = folder / "build-deb.log"
        self.assertEqual(0, run.returncode, run.stderr + (log.read_text() if log.exists() else ""))
        return listed

    def test_the_packages_from_another_folder_and_umask_have_the_same_bytes_unless_a_fault_is_planted(self):
        if shutil.which("dpkg-buildflags") is None:
            self.fail("dpkg-buildflags is missing (scripts/install-deps.sh tests)")
        cases = [  # what, the fault planted (text, replacement), whether the bytes are the same
            ("as written", None, True),
            ("the time taken from the clock", ("$(source_date .)", "$(date +%s)"), False),
            ("the caller's umask", ("(umask 022 && cd", "(cd"), False),
        ]
        for what, plant, same in cases:
            with self.subTest(what):
                name = what.replace(" ", "-").replace("'", "")
                repository = self.stand_in_repository(name, plant)
                first = self.packages(repository, self.scratch / f"{name}-first", "022", "UTC", "C")
                # Another second, as a build later in the day.
                time.sleep(1.1)
                second = self.packages(repository, self.scratch / f"{name}-elsewhere" / "deeper", "002",
                                       "Pacific/Kiritimati", "C.UTF-8")
                compared = run_library('same_packages "$1" "$2"', first, second)
                self.assertEqual(0 if same else 1, compared.returncode, compared.stdout + compared.stderr)
                self.assertEqual(2, len(first.read_text().split()))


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
