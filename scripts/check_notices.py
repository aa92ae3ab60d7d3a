#!/usr/bin/env python3
"""Fails when the program carries code of others without its notice in the copyright file.

Usage: check_notices.py COPYRIGHT DEPENDENCIES
DEPENDENCIES is BUILD/program_dependencies.txt (cmake/VantorraNotices.cmake): one "KIND NAME FILE..." a line,
KIND "static" (an archive linked in), "headers" (compiled in from headers alone) or "shared". Every static or
header dependency must either be in NOTICES, whose Files patterns must each head a stanza of COPYRIGHT with
its licence text, or in LOADED_AT_RUN_TIME. Every licence a stanza names must have its text, in the stanza or
in a paragraph of its own, or a reference to /usr/share/common-licenses.
"""

import re
import sys

# What the copyright file must hold for each dependency carried in the program: the Files field (as written)
# of every stanza that covers it.
NOTICES = {
    "PkgConfig::IMGUI": ["/usr/include/imgui/* /usr/lib/*/libimgui.a",
                         # Dear ImGui's library carries stb's text editing and rectangle packing.
                         "/usr/include/stb/* /usr/include/imgui/imstb_*.h"],
    "nlohmann_json::nlohmann_json": ["/usr/include/nlohmann/*"],
}

# Used through headers of declarations alone; the library is opened when it is needed, from its own package,
# which carries its notice.
LOADED_AT_RUN_TIME = {
    "CURL::libcurl": "libcurl4, opened at the first online request",
    "SDL2::SDL2": "libsdl2-2.0-0, opened when the gamepads open",
}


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


def licence_problems(found):
    standalone = {p["License"].split("\n")[0] for p in found if "License" in p and "Files" not in p}
    problems = []
    for stanza in (p for p in found if "Files" in p):
        if "License" not in stanza:
            problems.append(f"Files: {stanza['Files']}: names no licence")
            continue
        lines = stanza["License"].split("\n")
        has_text = len(lines) > 1 or "/usr/share/common-licenses/" in stanza.get("Comment", "")
        for name in re.split(r"\s+or\s+|\s+and\s+", lines[0]):
            if not has_text and name not in standalone:
                problems.append(f"Files: {stanza['Files']}: licence {name} has no text")
    return problems


def main(copyright_path, dependencies_path):
    with open(copyright_path, encoding="utf-8") as file:
        found = paragraphs(file.read())
    stanzas = {" ".join(p["Files"].split()) for p in found if "Files" in p}
    problems = []
    if "*" not in stanzas:
        problems.append("no stanza for the game's own files (Files: *)")
    with open(dependencies_path, encoding="utf-8") as file:
        lines = file.readlines()
    if not any(line.strip() for line in lines):
        problems.append("the dependency list is empty: the build did not walk the program's dependencies")
    for line in lines:
        fields = line.split()
        if len(fields) < 2 or fields[0] == "shared":
            continue
        kind, name = fields[0], fields[1]
        if name in LOADED_AT_RUN_TIME:
            continue
        if name not in NOTICES:
            problems.append(f"{name} ({kind}): carried in the program with no notice known; add its stanza to "
                            "the copyright file and its entry to NOTICES in scripts/check_notices.py")
            continue
        for files in NOTICES[name]:
            if files not in stanzas:
                problems.append(f"{name} ({kind}): the copyright file has no stanza \"Files: {files}\"")
    problems += licence_problems(found)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s) with the notices")
        return 1
    print("every dependency carried in the program has its notice")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
