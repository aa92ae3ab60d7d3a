#!/usr/bin/env python3
"""Fails when the packages or the program carry a work of others without its notice in the copyright file, or
when the file is not a strict machine-readable copyright file.

Usage: check_notices.py COPYRIGHT DEPENDENCIES SOURCE
DEPENDENCIES is BUILD/program_dependencies.txt (cmake/VantorraNotices.cmake): one "KIND NAME FILE..." a line,
KIND "static" (an archive linked in), "headers" (compiled in from headers alone) or "shared". SOURCE is the
source's root. It fails when
- a static archive linked in matches no Files pattern (the path taken from the root of the system), or a
  static or header dependency is neither in NOTICES (whose Files fields must each head a stanza) nor in
  LOADED_AT_RUN_TIME, or a line names a generator expression the walk left unevaluated;
- a third-party file of the source (a font, a licence text; git's files, or every file outside git) is
  matched by no stanza but the game's own "Files: *";
- a Files pattern starts with "/" (patterns start at the source's root);
- a licence a stanza names has no stand-alone License paragraph with its text, has two, or has its text in
  the stanza too; or a stand-alone paragraph is one no stanza names.
"""

import fnmatch
import re
import subprocess
import sys
from pathlib import Path

# What the copyright file must hold for each dependency carried in the program besides its archive's own
# stanza: the Files field (as written) of every stanza that covers it.
NOTICES = {
    "PkgConfig::IMGUI": ["usr/include/imgui/* usr/lib/*/libimgui.a",
                         # The ProggyClean font inside Dear ImGui's drawing code.
                         "usr/lib/*/libimgui.a(imgui_draw.o)",
                         # Dear ImGui's library carries stb's text editing and rectangle packing.
                         "usr/include/stb/* usr/include/imgui/imstb_*.h"],
    "nlohmann_json::nlohmann_json": ["usr/include/nlohmann/*"],
}

# Used through headers of declarations alone; the library is opened when it is needed, from its own package,
# which carries its notice.
LOADED_AT_RUN_TIME = {
    "CURL::libcurl": "libcurl4, opened at the first online request",
}

# Files of others the source carries: fonts and licence texts.
THIRD_PARTY_FILE = re.compile(r"\.(ttf|otf|woff2?)$|(^|[-_/])(OFL|LICEN[CS]E|COPYING|NOTICES?)(\.(txt|md))?$", re.I)


def paragraphs(text):
    """The copyright file's paragraphs, each a dict of field name to value (continuation lines joined)."""
    found = []
    for block in re.split(r"\n\s*\n", text.strip()):
        fields = {}
        name = None
        for line in block.splitlines():
            if line.startswith((" ", "\t")) and name is not None:
                fields[name] += "\n" + line.strip()
            elif ":" in line:
                name, value = line.split(":", 1)
                fields[name] = value.strip()
        found.append(fields)
    return found


def licence_names(expression):
    """The short names of a License field's first line ("public-domain or Expat", "GPL-2+ and (MIT or X)")."""
    return [name for name in re.split(r"\s+or\s+|\s+and\s+|,\s*", expression.replace("(", "").replace(")", ""))
            if name]


def licence_problems(found):
    standalone = {}
    for paragraph in found:
        if "License" in paragraph and "Files" not in paragraph and "Format" not in paragraph:
            lines = paragraph["License"].split("\n")
            standalone[lines[0]] = standalone.get(lines[0], 0) + 1
            if len(lines) < 2:
                standalone[lines[0]] = -1
    problems = [f"License: {name}: {'has no text' if count < 0 else f'has {count} stand-alone paragraphs'}"
                for name, count in sorted(standalone.items()) if count != 1]
    used = set()
    for stanza in (p for p in found if "Files" in p):
        if "License" not in stanza:
            problems.append(f"Files: {stanza['Files']}: names no licence")
            continue
        lines = stanza["License"].split("\n")
        if len(lines) > 1:
            problems.append(f"Files: {stanza['Files']}: the licence's text belongs in its stand-alone paragraph")
        for name in licence_names(lines[0]):
            used.add(name)
            if name not in standalone:
                problems.append(f"Files: {stanza['Files']}: licence {name} has no stand-alone paragraph with its text")
    problems += [f"License: {name}: no stanza names it" for name in sorted(set(standalone) - used)]
    return problems


def pattern_matches(pattern, path):
    """A Files pattern as the format reads it: from the root, "*" and "?" also match "/"."""
    return fnmatch.fnmatchcase(path, pattern.replace("[", "[[]"))


def covered(path, stanzas):
    """Whether a stanza other than the game's own "Files: *" names the path."""
    return any(pattern != "*" and pattern_matches(pattern, path) for files in stanzas for pattern in files.split())


def source_files(source):
    try:
        listed = subprocess.run(["git", "-C", str(source), "ls-files"], capture_output=True, text=True, check=True)
        inside = subprocess.run(["git", "-C", str(source), "rev-parse", "--show-toplevel"], capture_output=True,
                                text=True, check=True).stdout.strip()
        if Path(inside).resolve() == Path(source).resolve():
            return listed.stdout.splitlines()
    except (OSError, subprocess.CalledProcessError):
        pass
    return sorted(str(path.relative_to(source)) for path in Path(source).rglob("*")
                  if path.is_file() and "build" not in path.relative_to(source).parts[:1])


def dependency_problems(lines, stanzas):
    problems = []
    if not any(line.strip() for line in lines):
        problems.append("the dependency list is empty: the build did not walk the program's dependencies")
    for line in lines:
        fields = line.split()
        if len(fields) < 2:
            continue
        kind, name, files = fields[0], fields[1], fields[2:]
        if "$<" in line:
            problems.append(f"{name} ({kind}): a generator expression the dependency walk did not evaluate")
            continue
        if kind == "shared" or name in LOADED_AT_RUN_TIME:
            continue
        for archive in (file for file in files if kind == "static" and file.endswith(".a")):
            if not covered(archive.lstrip("/"), stanzas):
                problems.append(f"{archive} ({name}): a static library linked in with no stanza naming it")
        if name not in NOTICES:
            if kind == "headers" or not files:
                problems.append(f"{name} ({kind}): carried in the program with no notice known; add its stanza to "
                                "the copyright file and its entry to NOTICES in scripts/check_notices.py")
            continue
        for wanted in NOTICES[name]:
            if wanted not in stanzas:
                problems.append(f"{name} ({kind}): the copyright file has no stanza \"Files: {wanted}\"")
    return problems


def main(copyright_path, dependencies_path, source):
    with open(copyright_path, encoding="utf-8") as file:
        found = paragraphs(file.read())
    problems = []
    if not found or "Format" not in found[0]:
        problems.append("the first paragraph names no Format")
    stanzas = [" ".join(p["Files"].split()) for p in found if "Files" in p]
    if "*" not in stanzas:
        problems.append("no stanza for the game's own files (Files: *)")
    problems += [f"Files: {files}: the pattern {pattern} starts at \"/\", not at the source's root"
                 for files in stanzas for pattern in files.split() if pattern.startswith("/")]
    with open(dependencies_path, encoding="utf-8") as file:
        problems += dependency_problems(file.readlines(), stanzas)
    problems += [f"{path}: a file of others with no stanza naming it" for path in source_files(source)
                 if THIRD_PARTY_FILE.search(path) and not covered(path, stanzas)]
    problems += licence_problems(found)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s) with the notices")
        return 1
    print("every work of others the packages and the program carry has its notice")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3]))
