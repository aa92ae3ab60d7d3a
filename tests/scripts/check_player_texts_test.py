"""scripts/check_player_texts.py and cmake/player_readme.cmake, which keep what a player reads in step: the
installed README is the repository README's sections for players without the repository's spans, and the
check fails, naming it, on a button, file, environment variable, exit status or point that one of the README,
the manual and --help names and another does not, and on a README that links or points into the repository."""

import subprocess
import sys

from script_support import HANG_LIMIT, REPOSITORY, SCRIPTS, ScratchTest

CHECK = SCRIPTS / "check_player_texts.py"
GENERATOR = REPOSITORY / "cmake" / "player_readme.cmake"

README = """# Game

A racing game ([trouble](#when-something-goes-wrong)).

## How to play

Enter or Space chooses; the D-pad moves; button 10 or button 7 chooses, buttons 8, 9 change tabs.
Lines with `platform:Linux` are taken.

## When something goes wrong

The log, `diagnostics/debug_log.txt`, and `user.dat.damaged`. Set `DISPLAY`; it ends with status 1 when the X
server is lost, status 0 otherwise, and status 2 for a wrong command line.
"""
MANUAL = """.SH DESCRIPTION
Enter or Space chooses; the D-pad moves; button 10 or 7 chooses, buttons 8 and 9 change tabs.
Only platform:Linux lines.
.SH FILES
.I diagnostics/debug_log.txt
and
.IR NAME.damaged .
.SH ENVIRONMENT
.B DISPLAY
.SH EXIT STATUS
0 after a normal end; 1 when the X server is lost; 2 for a wrong command line.
"""
HELP = """Keys: Enter or Space chooses; the D-pad moves; buttons 7 and 10 choose, buttons 8 and 9 change tabs.
Pads: platform:Linux lines. Files: debug_log.txt, NAME.damaged. The display: DISPLAY.
Exit status: 0 after a normal end; 1 when the X server is lost; 2 for a wrong command line.
"""


class CheckPlayerTextsTest(ScratchTest):
    def check(self, readme=README, manual=MANUAL, help_text=HELP):
        for name, text in (("README.md", readme), ("vantorra.6", manual), ("help.txt", help_text)):
            (self.scratch / name).write_text(text)
        return subprocess.run([sys.executable, "-B", str(CHECK), *(str(self.scratch / name) for name in
                                                                    ("README.md", "vantorra.6", "help.txt"))],
                              capture_output=True, text=True, timeout=HANG_LIMIT)

    def test_texts_that_agree_pass(self):
        run = self.check()
        self.assertEqual((0, ""), (run.returncode, run.stdout))

    def test_a_name_one_text_lacks_fails_and_is_named(self):
        cases = [("manual", "Space", "Tab", 'button "Space": in the README and --help, not in the manual'),
                 ("help", "buttons 8 and 9", "buttons 8", 'button "button 9": in the README and the manual, not in --help'),
                 ("readme", "`user.dat.damaged`", "a damaged file",
                  'file "*.damaged": in the manual and --help, not in the README'),
                 ("manual", ".B DISPLAY", ".B XDG_CONFIG_HOME",
                  'environment variable "DISPLAY": in the README and --help, not in the manual'),
                 ("help", "; 2 for a wrong command line", "", 'exit status "2": in the README and the manual, not in --help'),
                 ("help", "the X server is lost", "the display is lost",
                  'point "X server": in the README and the manual, not in --help'),
                 ("readme", "`platform:Linux`", "Linux", 'point "platform:Linux": in the manual and --help, not in the README')]
        for where, old, new, said in cases:
            with self.subTest(where=where, old=old):
                texts = {"readme": README, "manual": MANUAL, "help": HELP}
                self.assertIn(old, texts[where])
                texts[where] = texts[where].replace(old, new)
                run = self.check(texts["readme"], texts["manual"], texts["help"])
                self.assertEqual(1, run.returncode, run.stdout)
                self.assertIn(said + "\n", run.stdout)

    def test_a_readme_tied_to_the_repository_fails(self):
        # The last one only looks like it.
        cases = [("[details](docs/development.md#saving)", "the README links to docs/development.md#saving"),
                 ("[gone](#no-such-section)", "the README links to #no-such-section"),
                 ("run `bash scripts/run-game.sh`", 'the README names "scripts/"'),
                 ("get it back with `git checkout`", 'the README names "git "'),
                 ("a digit tells", None)]
        for added, said in cases:
            with self.subTest(added=added):
                run = self.check(README + "\n" + added + "\n")
                if said is None:
                    self.assertEqual((0, ""), (run.returncode, run.stdout))
                    continue
                self.assertEqual(1, run.returncode, run.stdout)
                self.assertIn(said, run.stdout)

    def test_the_installed_readme_is_the_sections_for_players_without_the_repository_spans(self):
        source = """# Game

What it is.<!-- repository --> Built with `scripts/x`.<!-- /repository -->

## Building

`cmake --build`.

<!-- installed for players -->
## How to play

Drive.
<!-- repository -->
[More](docs/more.md).
<!-- /repository -->

## Testing

`ctest`.

<!-- installed for players -->
## Licence

Ask first.
"""
        (self.scratch / "source.md").write_text(source)
        run = subprocess.run(["cmake", f"-DINPUT={self.scratch / 'source.md'}", f"-DOUTPUT={self.scratch / 'out.md'}",
                              "-P", str(GENERATOR)], capture_output=True, text=True, timeout=HANG_LIMIT)
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertEqual("# Game\n\nWhat it is.\n\n## How to play\n\nDrive.\n\n## Licence\n\nAsk first.\n",
                         (self.scratch / "out.md").read_text())
        (self.scratch / "source.md").write_text(source.replace("<!-- /repository -->\n\n## Testing", "\n## Testing"))
        run = subprocess.run(["cmake", f"-DINPUT={self.scratch / 'source.md'}", f"-DOUTPUT={self.scratch / 'out.md'}",
                              "-P", str(GENERATOR)], capture_output=True, text=True, timeout=HANG_LIMIT)
        self.assertNotEqual(0, run.returncode)
        self.assertIn('"<!-- repository -->" without its', run.stderr)


if __name__ == "__main__":
    import unittest
    unittest.main()
