"""cmake/record_install_folders.cmake and cmake/uninstall.cmake, the uninstall target: an install notes the
folders it is about to make (the content's subfolders, a missing prefix and its parents among them) and no
folder that was there before; the uninstall removes every file the install wrote and every folder it made,
keeps a folder that was there before or that now holds a file of someone else's, and forgets both lists."""

import subprocess
import unittest

from script_support import HANG_LIMIT, REPOSITORY, ScratchTest

RECORD = REPOSITORY / "cmake" / "record_install_folders.cmake"
UNINSTALL = REPOSITORY / "cmake" / "uninstall.cmake"


class UninstallTest(ScratchTest):
    def cmake_script(self, script, **variables):
        command = ["cmake"] + [f"-D{name}={value}" for name, value in variables.items()] + ["-P", str(script)]
        run = subprocess.run(command, capture_output=True, text=True, timeout=HANG_LIMIT)
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        return run.stdout + run.stderr

    def test_the_uninstall_removes_what_the_install_wrote_and_made_and_nothing_else(self):
        source = self.scratch / "source"
        for folder in ("data/meshes/racecar", "data/development/unit_test"):
            (source / folder).mkdir(parents=True)
        outside = self.scratch / "home"
        prefix = outside / "new" / "prefix"
        # There before the install: the prefix's parent (empty) and a folder beside it.
        (outside / "new").mkdir(parents=True)
        (outside / "beside").mkdir()
        record = self.scratch / "install_folders.txt"
        run_record = f'''
set(CMAKE_INSTALL_PREFIX "{prefix}")
set(VANTORRA_SOURCE "{source}")
set(VANTORRA_FOLDERS "bin;share/applications;share/icons/hicolor/16x16/apps")
set(VANTORRA_CONTENTDIR "share/vantorra")
set(VANTORRA_FOLDER_RECORD "{record}")
include("{RECORD}")
'''
        script = self.scratch / "record.cmake"
        script.write_text(run_record)
        self.cmake_script(script)
        made = set(record.read_text().split())
        for folder in ("home/new/prefix", "home/new/prefix/bin", "home/new/prefix/share/icons",
                       "home/new/prefix/share/icons/hicolor/16x16/apps", "home/new/prefix/share/vantorra/data",
                       "home/new/prefix/share/vantorra/data/meshes/racecar"):
            self.assertIn(str(self.scratch / folder), made)
        self.assertNotIn(str(outside / "new"), made)
        self.assertFalse([folder for folder in made if "development" in folder])

        # A second install from the same build folder, after the first made the folders: they stay noted.
        files = ["bin/vantorra", "share/applications/game.desktop", "share/icons/hicolor/16x16/apps/game.png",
                 "share/vantorra/data/meshes/racecar/car.msh", "share/vantorra/data/marker"]
        for name in files:
            (prefix / name).parent.mkdir(parents=True, exist_ok=True)
            (prefix / name).write_text(name)
        self.cmake_script(script)
        self.assertEqual(made, set(record.read_text().split()))

        # Someone else's files, put into two folders the install made.
        (outside / "new" / "prefix" / "share" / "applications" / "other.desktop").write_text("other")
        (outside / "new" / "prefix" / "share" / "icons" / "hicolor" / "index.theme").write_text("theme")
        manifest = self.scratch / "install_manifest.txt"
        manifest.write_text("\n".join(str(prefix / name) for name in files) + "\n")
        log = self.cmake_script(UNINSTALL, VANTORRA_MANIFEST=manifest, VANTORRA_FOLDER_RECORD=record)

        left = sorted(str(path.relative_to(self.scratch)) for path in outside.rglob("*"))
        self.assertEqual(["home/beside", "home/new", "home/new/prefix", "home/new/prefix/share",
                          "home/new/prefix/share/applications", "home/new/prefix/share/applications/other.desktop",
                          "home/new/prefix/share/icons", "home/new/prefix/share/icons/hicolor",
                          "home/new/prefix/share/icons/hicolor/index.theme"], left)
        self.assertIn("Keeping " + str(prefix / "share" / "icons" / "hicolor"), log)
        self.assertFalse(manifest.exists())
        self.assertFalse(record.exists())


if __name__ == "__main__":
    unittest.main()
