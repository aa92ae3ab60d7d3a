"""scripts/check_notices.py on the repository's own copyright file and files: it passes as they are, and each
planted fault fails naming what is wrong: a font's, a licence text's or a static library's stanza deleted, the
ProggyClean font inside Dear ImGui left out, a header library without its notice, a pattern from "/", a
licence without its stand-alone text or with it twice, and a generator expression the dependency walk left
unevaluated."""

import subprocess
import sys
import unittest

from script_support import HANG_LIMIT, REPOSITORY, SCRIPTS, ScratchTest

CHECK = SCRIPTS / "check_notices.py"
COPYRIGHT = (REPOSITORY / "desktop" / "copyright").read_text()

# The walk's list as a build on Debian writes it.
DEPENDENCIES = """headers CURL::libcurl /usr/include/x86_64-linux-gnu
headers nlohmann_json::nlohmann_json /usr/include /usr/include
shared GLEW::GLEW /usr/lib/x86_64-linux-gnu/libGLEW.so
shared SDL2::SDL2 /usr/lib/x86_64-linux-gnu/libSDL2.so
shared dl
static PkgConfig::IMGUI /usr/lib/x86_64-linux-gnu/libimgui.a /usr/lib/x86_64-linux-gnu/libstb.so
"""


def without_stanza(text, files):
    """The copyright file without the paragraph whose Files field starts with files."""
    blocks = text.split("\n\n")
    kept = [block for block in blocks if not block.startswith("Files: " + files)]
    assert len(kept) == len(blocks) - 1, files
    return "\n\n".join(kept)


def without_licence(text, name):
    blocks = text.split("\n\n")
    kept = [block for block in blocks if not block.startswith(f"License: {name}\n")]
    assert len(kept) == len(blocks) - 1, name
    return "\n\n".join(kept)


class CheckNoticesTest(ScratchTest):
    def run_check(self, copyright_text, dependencies):
        copyright_path = self.scratch / "copyright"
        copyright_path.write_text(copyright_text)
        dependencies_path = self.scratch / "program_dependencies.txt"
        dependencies_path.write_text(dependencies)
        return subprocess.run([sys.executable, str(CHECK), str(copyright_path), str(dependencies_path),
                               str(REPOSITORY)], capture_output=True, text=True, timeout=HANG_LIMIT)

    def test_the_repositorys_notices_pass_and_each_planted_fault_fails(self):
        ofl_text = COPYRIGHT[COPYRIGHT.index("License: OFL-1.1\n -"):].split("\n\n")[0]
        cases = [  # what, copyright file, dependency list, the problem named ("" when it passes)
            ("as they are", COPYRIGHT, DEPENDENCIES, ""),
            ("the Candal font's stanza deleted", without_stanza(COPYRIGHT, "source/moravel/graphics/fonts/candal"),
             DEPENDENCIES, "source/moravel/graphics/fonts/candal.ttf: a file of others with no stanza"),
            ("Courier Prime's licence text not named",
             COPYRIGHT.replace(" data/courier-prime-OFL.txt", ""), DEPENDENCIES,
             "data/courier-prime-OFL.txt: a file of others with no stanza"),
            ("Dear ImGui's library without its stanza",
             without_stanza(COPYRIGHT, "usr/include/imgui/* usr/lib/*/libimgui.a\n"), DEPENDENCIES,
             "/usr/lib/x86_64-linux-gnu/libimgui.a (PkgConfig::IMGUI): a static library linked in with no stanza"),
            ("another static library linked in",
             COPYRIGHT, DEPENDENCIES + "static /usr/lib/x86_64-linux-gnu/libextra.a /usr/lib/x86_64-linux-gnu/libextra.a\n",
             "/usr/lib/x86_64-linux-gnu/libextra.a (/usr/lib/x86_64-linux-gnu/libextra.a): a static library"),
            ("the ProggyClean font left out", without_stanza(COPYRIGHT, "usr/lib/*/libimgui.a(imgui_draw.o)"),
             DEPENDENCIES, "the copyright file has no stanza \"Files: usr/lib/*/libimgui.a(imgui_draw.o)\""),
            ("nlohmann-json without its notice", without_stanza(COPYRIGHT, "usr/include/nlohmann/*"),
             DEPENDENCIES, "nlohmann_json::nlohmann_json (headers): the copyright file has no stanza"),
            ("a header library no notice knows", COPYRIGHT, DEPENDENCIES + "headers Other::Other /usr/include/other\n",
             "Other::Other (headers): carried in the program with no notice known"),
            ("a pattern from the system's root", COPYRIGHT.replace("Files: usr/include/nlohmann/*",
                                                                  "Files: /usr/include/nlohmann/*"),
             DEPENDENCIES, "the pattern /usr/include/nlohmann/* starts at \"/\""),
            ("CC0's text left out", without_licence(COPYRIGHT, "CC0-1.0"), DEPENDENCIES,
             "licence CC0-1.0 has no stand-alone paragraph with its text"),
            ("the OFL's text twice", COPYRIGHT + "\n" + ofl_text + "\n", DEPENDENCIES,
             "License: OFL-1.1: has 2 stand-alone paragraphs"),
            ("a licence's text inside a stanza",
             COPYRIGHT.replace("License: Quillmoss-undecided\nComment:", "License: Quillmoss-undecided\n Not decided.\nComment:"),
             DEPENDENCIES, "the licence's text belongs in its stand-alone paragraph"),
            ("a generator expression written as a library", COPYRIGHT,
             DEPENDENCIES + "shared $<IF:$<BOOL:OFF>,moravel_gl_state_checked,moravel_gl_state>\n",
             "a generator expression the dependency walk did not evaluate"),
            ("an empty dependency list", COPYRIGHT, "", "the dependency list is empty"),
        ]
        for what, copyright_text, dependencies, problem in cases:
            with self.subTest(what):
                run = self.run_check(copyright_text, dependencies)
                self.assertEqual(1 if problem else 0, run.returncode, run.stdout + run.stderr)
                self.assertIn(problem, run.stdout)


if __name__ == "__main__":
    unittest.main()
