"""scripts/checks/release-build.sh (the player's Release build) and the clang build of scripts/checks/fuzz.sh
compile with warnings as errors: run on a copy of the repository with an unused variable planted in the logo
generator, the first of our programs each build compiles (the framework's objects wait for its logo), each
check fails there. A build that only warns is stopped as soon as it prints the warning, so a check without
warnings as errors fails this test as fast as one with them passes it. The player's build compiles each file
alone from a copy of the source it must leave as it found it: an include removed that only a unit reached,
and a configure that writes into the source, each fail it."""

import os
import re
import shutil
import signal
import subprocess
import threading
import unittest
from pathlib import Path

from script_support import HANG_LIMIT, REPOSITORY, ScratchTest

PLANTED_FILE = Path("tools/logo_generator/logo_generator.cpp")
PLANT = "\ninline int PlantedUnusedVariable()\n{\n    int unused = 0;\n    return 1;\n}\n"
DIAGNOSTIC = re.compile(r"\b(warning|error): unused variable .unused.")


def copy_of_the_repository(folder):
    """Copies the working tree (without its history and build folders) into folder."""
    def left_out(parent, names):
        return [name for name in names if Path(parent) == REPOSITORY and (name == ".git" or name.startswith("build"))]
    shutil.copytree(REPOSITORY, folder, symlinks=True, ignore=left_out)


class CheckOnATree(ScratchTest):
    def run_check(self, tree, check):
        """Runs the check on the planted tree; gives its status, its output and the first diagnostic of the
        planted variable (None if it printed none). A build that warns is stopped there."""
        process = subprocess.Popen(["bash", str(tree / "scripts" / "checks" / check), str(self.scratch / check)],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                   start_new_session=True, env=dict(os.environ, VANTORRA_FUZZ_SECONDS="1"))
        # A build that hangs is ended at the hang limit: the output then ends and the wait below returns.
        timer = threading.Timer(HANG_LIMIT, os.killpg, (process.pid, signal.SIGKILL))
        timer.start()
        lines, diagnostic = [], None
        try:
            with process.stdout:
                for line in process.stdout:
                    lines.append(line)
                    found = DIAGNOSTIC.search(line)
                    if found and diagnostic is None:
                        diagnostic = found[1]
                        if diagnostic == "warning":
                            os.killpg(process.pid, signal.SIGKILL)
            status = process.wait()
        finally:
            timer.cancel()
        return status, "".join(lines), diagnostic


class BuildWarningsTest(CheckOnATree):
    def test_a_warning_fails_each_build(self):
        tree = self.scratch / "tree"
        copy_of_the_repository(tree)
        planted = tree / PLANTED_FILE
        planted.write_text(planted.read_text() + PLANT)
        cases = [  # the check, what the failing compile command shows of the build's configuration
            ("release-build.sh", ["-O3", "-DNDEBUG", "-Werror"]),
            ("fuzz.sh", ["clang++", "-O1", "-Werror"]),
        ]
        for check, flags in cases:
            with self.subTest(check):
                status, output, diagnostic = self.run_check(tree, check)
                self.assertEqual("error", diagnostic, f"the planted warning did not fail the build:\n{output}")
                self.assertNotEqual(0, status, output)
                # Ninja prints the command of a failing job, and only then.
                command = next((line for line in output.splitlines() if " -c " in line), "")
                for flag in flags:
                    self.assertIn(flag, command, output)
                self.assertNotIn("without a warning", output)
                self.assertNotIn("== fuzz_", output)


class ReleaseSourceTest(CheckOnATree):
    def test_the_player_build_compiles_each_file_alone_and_writes_nothing_into_the_source(self):
        cases = [  # what, the file planted, its text before and after, what the failing check names
            ("a configure that writes into the source", Path("CMakeLists.txt"),
             "include(cmake/VantorraInstall.cmake)\n",
             "include(cmake/VantorraInstall.cmake)\nfile(WRITE ${PROJECT_SOURCE_DIR}/data/planted.txt \"\")\n",
             "data/planted.txt"),
            ("an include only a unit reached",
             Path("source/moravel/application/implementation/linux/mvi_linux_ending_signals.cpp"),
             "#include <initializer_list>\n", "", "#include <initializer_list>"),
        ]
        for what, planted, before, after, named in cases:
            with self.subTest(what):
                tree = self.scratch / what.replace(" ", "-")
                copy_of_the_repository(tree)
                text = (tree / planted).read_text()
                self.assertIn(before, text)
                (tree / planted).write_text(text.replace(before, after, 1))
                status, output, _ = self.run_check(tree, "release-build.sh")
                self.assertNotEqual(0, status, output)
                self.assertIn(named, output)
                self.assertNotIn("without a warning", output)
                self.assertFalse((tree / "data" / "planted.txt").exists(), "the check configured the tree itself")


if __name__ == "__main__":
    unittest.main()
