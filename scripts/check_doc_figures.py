#!/usr/bin/env python3
"""Finds the figures in the documents that were measured on code the tree has changed since.

    python3 scripts/check_doc_figures.py [DOCUMENT...]

A figure names the commit it was measured on ("Commit d4b58d1", "measured on 42a99aa"). The figure is stale
when the code it measured differs between that commit and the working tree: by default every file of the
repository but its documents (the game, its content and build files, and also scripts/, tests/, .ci/, bench/:
what CI runs and what the benchmarks run). A comment on the lines before the figure's commit names the paths
instead, for a figure that measures less (a benchmark of the game alone need not go stale when a test changes):

    <!-- measured code: source data bench/peer_race.sh bench/peer_race.py -->

Prints one line per stale figure and ends with status 1 when there is one (or a commit the repository does
not know); 0 when every figure still describes the tree. The documents default to the README and docs/*.md of
the repository the current folder is in.
"""

import re
import subprocess
import sys
from pathlib import Path

COMMIT = re.compile(r"\b(?:[Cc]ommit|measured on) `?([0-9a-f]{7,40})\b")
MEASURED_CODE = re.compile(r"<!--\s*measured code:\s*(.*?)\s*-->")
# What a figure measures unless its comment says otherwise: everything but the documents.
EVERYTHING = [".", ":(exclude)*.md"]
# How many lines above a commit a "measured code" comment may stand.
COMMENT_REACH = 12


def git(*arguments):
    return subprocess.run(["git", *arguments], capture_output=True, text=True)


def changed_files(commit, paths):
    """The files whose content differs between commit and the working tree, or None for an unknown commit."""
    if git("rev-parse", "--verify", "--quiet", commit + "^{commit}").returncode != 0:
        return None
    pathspec = paths if paths else EVERYTHING
    # Paths are the repository's, whichever of its folders this runs in.
    return [line for line in git("-C", git("rev-parse", "--show-toplevel").stdout.strip(), "diff", "--name-only",
                                 commit, "--", *pathspec).stdout.splitlines() if line]


def figures(document):
    """(line number, commit, measured paths) for each commit a document names."""
    lines = document.read_text(encoding="utf-8").splitlines()
    for number, line in enumerate(lines, 1):
        for match in COMMIT.finditer(line):
            paths = []
            for above in reversed(lines[max(0, number - 1 - COMMENT_REACH):number]):
                comment = MEASURED_CODE.search(above)
                if comment:
                    paths = comment[1].split()
                    break
            yield number, match[1], paths


def main(arguments):
    top = git("rev-parse", "--show-toplevel")
    if top.returncode != 0:
        print("Not in a git repository: the figures' commits cannot be compared.")
        return 1
    repository = Path(top.stdout.strip())
    documents = [Path(a) for a in arguments] or [
        d for d in [repository / "README.md", *sorted((repository / "docs").glob("*.md"))] if d.exists()]
    stale = 0
    for document in documents:
        shown = document.relative_to(repository) if document.is_absolute() else document
        for number, commit, paths in figures(document):
            files = changed_files(commit, paths)
            if files is None:
                print(f"{shown}:{number}: commit {commit} is not in this repository")
                stale += 1
            elif files:
                more = f" and {len(files) - 3} more" if len(files) > 3 else ""
                print(f"{shown}:{number}: measured on {commit}, whose code has changed since: "
                      f"{', '.join(files[:3])}{more}")
                stale += 1
    if stale:
        print(f"{stale} figure(s) to measure again on this tree.")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
