#!/usr/bin/env python3
"""Checks that no layer of the code includes a header of a layer above it.

Usage: check_layer_includes.py SOURCE_FOLDER

Every header is included by its path from the source folder ("physics/static_objects.h"), so the first
folder of an include names the layer it comes from. The table below is the layer order: the framework,
engine, kits and online services follow the link dependencies of their libraries in source/CMakeLists.txt;
the game's own folders, one library, are ordered services < world < interface < scenes. Prints every
include that reaches upwards and every folder the table does not place, and exits 1 when there is one.
"""

import os
import re
import sys

# Folder -> the folders its files may include (its own among them).
FRAMEWORK = {"moravel"}
ENGINE = FRAMEWORK | {"gvn"}
ENTITY_KIT = ENGINE | {"ostrel"}
RACING_KIT = ENTITY_KIT | {"corsaline"}
PHYSICS = RACING_KIT | {"physics"}
ONLINE = FRAMEWORK | {"fennick"}
GAME_SERVICES = PHYSICS | ONLINE | {"game"}
GAME_WORLD = GAME_SERVICES | {"core", "entities", "renderer"}
INTERFACE = GAME_WORLD | {"entities_2d", "user_interface"}
SCENES = INTERFACE | {"scenes"}

ALLOWED = {
    "moravel": FRAMEWORK,
    "gvn": ENGINE,
    "ostrel": ENTITY_KIT,
    "corsaline": RACING_KIT,
    "physics": PHYSICS,
    "fennick": ONLINE,
    "game": GAME_SERVICES,
    "core": GAME_WORLD,
    "entities": GAME_WORLD,
    "renderer": GAME_WORLD,
    "entities_2d": INTERFACE,
    "user_interface": INTERFACE,
    "scenes": SCENES,
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"')
SOURCE_ENDINGS = (".h", ".cpp", ".c", ".inl")


def check(source):
    problems = []
    for folder in sorted(os.listdir(source)):
        path = os.path.join(source, folder)
        if not os.path.isdir(path):
            continue
        if folder not in ALLOWED:
            problems.append(f"{folder}/: a folder the layer table does not place")
            continue
        for root, _, files in os.walk(path):
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    problems += check_file(source, os.path.join(root, name), ALLOWED[folder])
    return problems


def check_file(source, path, allowed):
    problems = []
    with open(path, encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            # An include whose first folder is no layer (a shader text, a library) is not ours to judge.
            if match and match.group(1) in ALLOWED and match.group(1) not in allowed:
                where = os.path.relpath(path, source)
                problems.append(f"{where}:{number}: includes the higher layer {match.group(1)}/: {line.strip()}")
    return problems


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        print("usage: check_layer_includes.py SOURCE_FOLDER", file=sys.stderr)
        return 2
    problems = check(sys.argv[1])
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s) with the layer order")
        return 1
    print("every layer includes only itself and the layers below it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
