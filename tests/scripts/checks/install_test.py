"""scripts/checks/install.sh and release-build.sh, through their parts (scripts/lib/install_check.sh and
scripts/checks/window_identity.py): an install, or Debian's two packages, with exactly the expected files,
computed dependencies (SDL2's named, unless the gamepads are built without it), the data package for all
architectures with Debian's Courier Prime, xz, a clean lintian report and a window carrying an installed
icon passes; a file too many or missing, a file in the wrong package, a package without the program's
libraries, the data package or SDL2, a bundled font, gzip, a lintian warning or error, and a window without an
icon or with another picture each fail, naming what is wrong."""

import os
import subprocess
import sys
import unittest

from script_support import HANG_LIMIT, REPOSITORY, SCRIPTS, ScratchTest, run_bash

LIBRARY = SCRIPTS / "lib" / "install_check.sh"
WINDOW_IDENTITY = SCRIPTS / "checks" / "window_identity.py"
WITH_X_SERVER = SCRIPTS / "lib" / "with-x-server.sh"
ICON = "com.quillmoss.Vantorra.png"


def run_library(script, *arguments, env=None):
    return run_bash(f'here="{REPOSITORY}"\nsource "{LIBRARY}"\n' + script, *arguments, env=env)


def expected_files(bin_dir, content_dir):
    run = run_library('expected_install_files "$1" "$2"', bin_dir, content_dir)
    assert run.returncode == 0, run.stderr
    return run.stdout.split()


def make_tree(root, files):
    for name in files:
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(name)


class InstalledFilesTest(ScratchTest):
    def test_the_expected_files_are_the_game_its_content_and_its_desktop_files(self):
        files = expected_files("bin", "share/vantorra")
        for wanted in ["bin/vantorra", "share/applications/com.quillmoss.Vantorra.desktop",
                       "share/metainfo/com.quillmoss.Vantorra.metainfo.xml", "share/man/man6/vantorra.6.gz",
                       "share/doc/vantorra/copyright", "share/vantorra/data/vantorra.version",
                       "share/vantorra/data/particles.json", f"share/icons/hicolor/16x16/apps/{ICON}",
                       f"share/icons/hicolor/512x512/apps/{ICON}", f"share/vantorra/data/icons/hicolor/64x64/apps/{ICON}"]:
            self.assertIn(wanted, files)
        self.assertFalse([name for name in files if "/development/" in name or name.endswith(".md")])

    def test_an_install_passes_with_exactly_the_expected_files_and_fails_naming_one_too_many_or_missing(self):
        files = expected_files("bin", "share/vantorra")
        cases = [  # what, file added, file taken away, the problem named ("" when it passes)
            ("exactly the expected files", None, None, ""),
            ("a development file", "share/vantorra/data/development/unit_test/track.json", None,
             "should not be there: share/vantorra/data/development/unit_test/track.json"),
            ("a document", "share/vantorra/data/PICTURES.md", None, "share/vantorra/data/PICTURES.md"),
            ("no icon of 16 pixels", None, f"share/icons/hicolor/16x16/apps/{ICON}",
             f"files missing: share/icons/hicolor/16x16/apps/{ICON}"),
            ("no content marker", None, "share/vantorra/data/vantorra.version",
             "files missing: share/vantorra/data/vantorra.version"),
        ]
        for what, added, removed, problem in cases:
            with self.subTest(what):
                prefix = self.scratch / what.replace(" ", "-")
                make_tree(prefix, [name for name in files if name != removed] + ([added] if added else []))
                run = run_library('installed_files_problems "$1" bin share/vantorra', prefix)
                self.assertEqual(0 if not problem else 1, run.returncode, run.stdout + run.stderr)
                self.assertIn(problem, run.stdout)


class TreeListingTest(ScratchTest):
    def test_the_listing_changes_with_every_write_under_the_folder(self):
        files = ["bin/vantorra", "share/vantorra/data/vantorra.version", "share/vantorra/data/tracks/a.trk"]
        cases = [  # what, the change made under the prefix (None: nothing)
            ("nothing written", None),
            ("a file rewritten in place, same size", lambda root: (root / files[2]).write_text("x" * len(files[2]))),
            ("a file grown", lambda root: (root / files[1]).write_text("0.4.8\n0.4.8\n")),
            ("a file added", lambda root: (root / "share/vantorra/data/user.cfg").write_text("{}")),
            ("a file removed", lambda root: (root / files[0]).unlink()),
            ("a folder added", lambda root: (root / "share/vantorra/data/cache").mkdir()),
        ]
        for what, change in cases:
            with self.subTest(what):
                prefix = self.scratch / what.replace(" ", "-").replace(",", "")
                make_tree(prefix, files)
                # Every file's time of change lies in the past, so a rewrite within the same clock tick shows.
                for path in prefix.rglob("*"):
                    os.utime(path, (1_000_000_000, 1_000_000_000))
                before = run_library('tree_listing "$1"', prefix)
                if change:
                    change(prefix)
                after = run_library('tree_listing "$1"', prefix)
                self.assertEqual(0, before.returncode + after.returncode, before.stderr + after.stderr)
                self.assertIn("./" + files[0], before.stdout)
                self.assertEqual(change is None, before.stdout == after.stdout, before.stdout + after.stdout)


FONT_LINK = "share/games/vantorra/data/courier-prime-bold-italic.ttf"
FONT_TARGET = "../../../fonts/opentype/courier-prime/Courier Prime Bold Italic.otf"
PROGRAM_FILES = ("games/", "share/applications/", "share/metainfo/", "share/man/", "share/doc/vantorra/")


class PackageTest(ScratchTest):
    def build_package(self, name, files, package="vantorra", architecture="amd64", section="games",
                      depends="vantorra-data (= 0.4.8), libsdl2-2.0-0 (>= 2.0.12), libbullet3.24, libc6, libopenal1 (>= 1.14)",
                      recommends="libgl1-mesa-dri, libcurl4 (>= 7.85.0)", compression="xz", font_link=True):
        root = self.scratch / name
        make_tree(root, ["usr/" + file for file in files if file != FONT_LINK or not font_link])
        if FONT_LINK in files and font_link:
            (root / "usr" / FONT_LINK).parent.mkdir(parents=True, exist_ok=True)
            (root / "usr" / FONT_LINK).symlink_to(FONT_TARGET)
        (root / "DEBIAN").mkdir()
        (root / "DEBIAN" / "control").write_text(
            f"Package: {package}\nVersion: 0.4.8\nArchitecture: {architecture}\nMaintainer: Q <q@example.org>\n"
            f"Section: {section}\nDepends: {depends}\nRecommends: {recommends}\n"
            f"Description: a stand-in\n stand-in\n")
        deb = self.scratch / (name + ".deb")
        built = subprocess.run(["dpkg-deb", f"-Z{compression}", "--root-owner-group", "--build", str(root), str(deb)],
                               capture_output=True, text=True, timeout=HANG_LIMIT)
        self.assertEqual(0, built.returncode, built.stderr)
        return deb

    def data_package(self, name, files, **fields):
        fields.setdefault("depends", "fonts-courier-prime")
        return self.build_package(name, files, package="vantorra-data", architecture="all", recommends="", **fields)

    def test_debians_two_packages_with_computed_dependencies_pass_and_each_fault_fails(self):
        files = [name for name in expected_files("games", "share/games/vantorra")
                 if not name.endswith("courier-prime-OFL.txt")]
        program_files = [name for name in files if name.startswith(PROGRAM_FILES)]
        data_files = [name for name in files if not name.startswith(PROGRAM_FILES)] + [
            "share/doc/vantorra-data/copyright", "share/doc/vantorra-data/changelog.gz"]
        program = self.build_package("program", program_files)
        data = self.data_package("data", data_files)
        without_sdl = self.build_package("without-sdl", program_files,
                                         depends="vantorra-data (= 0.4.8), libbullet3.24, libc6, libopenal1 (>= 1.14)")
        cases = [  # what, program package, data package, the build's VANTORRA_SDL_GAMEPADS, the problem named
            ("as built", program, data, "ON", ""),
            ("the program in bin", self.build_package(
                "bin", ["bin/vantorra" if name == "games/vantorra" else name for name in program_files]), data,
             "ON", "files that should not be there: bin/vantorra"),
            ("the content outside games", program, self.data_package(
                "content", [name.replace("share/games/vantorra/", "share/vantorra/") for name in data_files]),
             "ON", "files missing: share/games/vantorra/data/"),
            ("the content in the program's package", self.build_package("one", program_files + data_files),
             data, "ON", "the package vantorra: files that should not be there: share/doc/vantorra-data/"),
            ("the data package without its copyright", program, self.data_package(
                "no-copyright", [name for name in data_files if "doc/vantorra-data/copyright" not in name]),
             "ON", "files missing: share/doc/vantorra-data/copyright"),
            ("dependencies not computed", self.build_package("depends", program_files,
                                                             depends="vantorra-data (= 0.4.8), libc6"),
             data, "ON", "its dependencies are not vantorra-data (= 0.4.8) and the program's libraries"),
            ("no dependency on the data", self.build_package("no-data", program_files,
                                                             depends="libbullet3.24, libc6, libopenal1 (>= 1.14)"),
             data, "ON", "its dependencies are not vantorra-data (= 0.4.8)"),
            ("SDL2 not named", without_sdl, data, "ON", "its dependencies do not name SDL2 (libsdl2-2.0-0)"),
            ("SDL2 not named, the gamepads built without it", without_sdl, data, "OFF", ""),
            ("libcurl not recommended", self.build_package("recommends", program_files, recommends="libgl1-mesa-dri"),
             data, "ON", "it does not recommend libcurl4"),
            ("another section", self.build_package("section", program_files, section="misc"), data, "ON",
             "the package section.deb: not in the section games"),
            ("the data for amd64", program, self.build_package(
                "data-amd64", data_files, package="vantorra-data", depends="fonts-courier-prime", recommends=""),
             "ON", "the package vantorra-data: not for all architectures"),
            ("Courier Prime bundled", program, self.data_package("bundled", data_files, font_link=False), "ON",
             "its Courier Prime is no link to"),
            ("no dependency on Debian's font", program, self.data_package("no-font", data_files, depends="libc6"),
             "ON", "it does not depend on fonts-courier-prime"),
            ("compressed with gzip", program, self.data_package("gzip", data_files, compression="gzip"), "ON",
             "gzip.deb: not compressed with xz"),
        ]
        for what, program_deb, data_deb, sdl_gamepads, problem in cases:
            with self.subTest(what):
                run = run_library('package_problems "$1" "$2" "$3"', program_deb, data_deb, sdl_gamepads)
                self.assertEqual(0 if not problem else 1, run.returncode, run.stdout + run.stderr)
                self.assertIn(problem, run.stdout)


class LintianTest(ScratchTest):
    def test_only_errors_and_warnings_fail(self):
        cases = [  # what, lintian's report, fails
            ("informational tags", "I: vantorra: font-in-non-font-package [x.ttf]\nN: explanation", False),
            ("pedantic and overridden tags", "P: vantorra: some-pedantic-tag\nO: vantorra: overridden", False),
            ("a warning", "W: vantorra: extended-description-line-too-long line 1", True),
            ("an error", "I: vantorra: a-note\nE: vantorra: no-copyright-file", True),
        ]
        for what, report, fails in cases:
            with self.subTest(what):
                folder = self.scratch / what.replace(" ", "-")
                self.program("lintian", f"cat <<'REPORT'\n{report}\nREPORT\n", folder)
                run = run_library('lintian_problems package.deb',
                                  env={"PATH": f"{folder}:{os.environ['PATH']}"})
                self.assertEqual(1 if fails else 0, run.returncode, run.stdout + run.stderr)
                for line in report.splitlines():
                    if line[0] in "EWIPO":
                        self.assertIn(line, run.stdout)


# A stand-in for the game's window: a top-level window that takes WM_DELETE_WINDOW, with the _NET_WM_ICON it
# is given (a list of width, height, ARGB values, or nothing), mapped until standard input closes.
STAND_IN_WINDOW = r'''
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSetWMProtocols.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x.XOpenDisplay(None)
window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0)
delete = ctypes.c_ulong(x.XInternAtom(display, b"WM_DELETE_WINDOW", 0))
x.XSetWMProtocols(display, window, ctypes.byref(delete), 1)
values = [int(v) for v in sys.argv[1].split()] if sys.argv[1] else []
if values:
    data = (ctypes.c_long * len(values))(*values)
    x.XChangeProperty(display, window, x.XInternAtom(display, b"_NET_WM_ICON", 0),
                      x.XInternAtom(display, b"CARDINAL", 0), 32, 0, data, len(values))
x.XMapWindow(display, window)
x.XSync(display, 0)
print("mapped", flush=True)
sys.stdin.read()
'''

# What each case does with the stand-in's window, then checks with window_identity.py: the printed id must be
# the window's, then the icon check.
CASE_RUNNER = r'''
set -euo pipefail
values="$1"; theme="$2"; checker="$3"; stand_in="$4"
coproc window { python3 -c "$stand_in" "$values"; }
read -r mapped <&"${window[0]}"
id="$(python3 "$checker" id)"
status=0
python3 "$checker" icon "$id" "$theme" || status=$?
eval "exec ${window[1]}>&-"
wait
exit "$status"
'''


class WindowIdentityTest(ScratchTest):
    def setUp(self):
        super().setUp()
        # An icon theme holding the game's icon of 16 pixels, and that icon as _NET_WM_ICON values.
        source = REPOSITORY / "data" / "icons" / "hicolor" / "16x16" / "apps" / ICON
        self.theme = self.scratch / "hicolor"
        (self.theme / "16x16" / "apps").mkdir(parents=True)
        (self.theme / "16x16" / "apps" / ICON).write_bytes(source.read_bytes())
        rgba = subprocess.run(["convert", str(source), "-depth", "8", "RGBA:-"], capture_output=True,
                              timeout=HANG_LIMIT, check=True).stdout
        self.argb = [(rgba[i + 3] << 24) | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]
                     for i in range(0, len(rgba), 4)]

    def check_window(self, values):
        text = " ".join(str(value) for value in values)
        return subprocess.run(["bash", str(WITH_X_SERVER), "-screen", "0", "320x240x24", "--", "bash", "-c",
                               CASE_RUNNER, "bash", text, str(self.theme), str(WINDOW_IDENTITY),
                               STAND_IN_WINDOW], capture_output=True, text=True, timeout=HANG_LIMIT)

    def test_the_installed_icon_passes_and_a_missing_or_other_picture_fails(self):
        opaque = next(i for i, value in enumerate(self.argb) if value >> 24 == 255)
        changed = list(self.argb)
        changed[opaque] ^= 0x00400000
        cases = [  # what, _NET_WM_ICON values, the problem named ("" when it passes)
            ("the installed icon", [16, 16] + self.argb, "the window's 16 x 16 icon is"),
            ("no icon", [], "the window has no _NET_WM_ICON"),
            ("one pixel changed", [16, 16] + changed, "differs from"),
            ("a size not installed", [2, 2, 0, 0, 0, 0], "no size of the installed icons"),
            ("a picture cut short", [16, 16] + self.argb[:100], "with 100 values left"),
        ]
        for what, values, named in cases:
            with self.subTest(what):
                run = self.check_window(values)
                passes = what == "the installed icon"
                self.assertEqual(0 if passes else 1, run.returncode, run.stdout + run.stderr)
                self.assertIn(named, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main()
