#!/usr/bin/env python3
"""Checks that the texts a player reads agree: the installed README (the sections of the repository's README
marked for players), the manual page and the program's --help name the same buttons, files, environment
variables, exit statuses and the points of the pads and the mapping file listed below.

    python3 scripts/check_player_texts.py PLAYER_README MANUAL HELP_TEXT

What counts as a name, in each text:
- a button: a key or pad button of BUTTONS (single letters, such as A or W, cannot be told from words and
  are not compared), and each number that follows "button" or "buttons" ("buttons 8, 9", "button 10 or 7",
  "buttons 0 to 3");
- a file: a name ending in one of FILE_ENDINGS, by its last part ("diagnostics/debug_log.txt" is
  debug_log.txt, "ghosts/*.rec" is *.rec, and any NAME.damaged is *.damaged); the README does not name itself;
- an environment variable: a word of capitals joined by "_" (XDG_CONFIG_HOME), and DISPLAY;
- an exit status: a digit after "status", or a digit that starts a clause of an exit status list
  ("0 after a normal end; 1 when ...");
- a point: one of POINTS, a text on the screen or a rule each text must state when one does.

The README must also stand alone where it is installed: every link leads to one of its own headings (or
to the web), and it names none of the repository's folders (REPOSITORY_WORDS).

Prints each name that one text has and another lacks, and each such link or word, and ends with status 1
when there is one.
"""

import re
import sys
from pathlib import Path

BUTTONS = ["Escape", "Space", "Enter", "Delete", "arrow", "Okay", "D-pad", "left stick", "right trigger",
           "left trigger", "LB", "RB", "Start", "Back", "Select", "Options", "Share", "Plus", "Minus", "Cross",
           "Circle", "Square", "Triangle", "L1", "R1", "L2", "R2", "ZL", "ZR", "hat"]
POINTS = ["Needs binding", "Clear", "You Win!", "X server", "platform:Linux", "taken, skipped", "8 MiB",
          "10,000"]
FILE_ENDINGS = ["txt", "cfg", "dat", "zip", "lock", "damaged", "rec", "version"]
# The README's own name, which only the other two give.
OWN_NAME = "README.md.gz"

REPOSITORY_WORDS = ["scripts/", "docs/", "tests/", ".ci/", "desktop/", "build/ci", "git "]

NUMBER_LIST = re.compile(r"\b[Bb]uttons? (\d+(?:(?:,| or| and| to|-| /|/)\s*\d+)*)")
FILE = re.compile(r"[\w.*/~-]*[\w*]\.(?:%s)\b" % "|".join(FILE_ENDINGS))
VARIABLE = re.compile(r"\b(?:[A-Z][A-Z0-9]*_)+[A-Z0-9]+\b|\bDISPLAY\b")
STATUS = re.compile(r"\bstatus (\d)\b|(?:^|[;:]\s+|STATUS\s+)(\d) (?:after|when|for)\b")


def plain_manual(text):
    """The words of a manual page: each request's arguments kept, its name and the escapes dropped."""
    lines = []
    for line in text.splitlines():
        if line.startswith(".\\\""):
            continue
        if line.startswith("."):
            line = " ".join(line.split()[1:])
        lines.append(line.replace('"', "").replace("\\-", "-").replace("\\(em", "-").replace("\\&", ""))
    return "\n".join(lines)


def plain_markdown(text):
    """The words of a markdown text: code marks and emphasis dropped, links reduced to their words."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    return text.replace("`", "").replace("**", "")


def button_numbers(text):
    numbers = set()
    for match in NUMBER_LIST.finditer(text):
        found = [int(n) for n in re.findall(r"\d+", match[1])]
        ranges = re.findall(r"(\d+)(?: to |-)(\d+)", match[1])
        for low, high in ranges:
            found += range(int(low), int(high) + 1)
        numbers.update("button %d" % n for n in found)
    return numbers


def file_names(text):
    names = set()
    for match in FILE.finditer(text):
        name = match[0].rstrip(".").split("/")[-1]
        names.add("*.damaged" if name.endswith(".damaged") else name)
    names.discard(OWN_NAME)
    return names


def names(text):
    """Every name the text gives, by kind, whatever lines its words are broken over."""
    text = re.sub(r"\s+", " ", text)
    return {
        "button": {b for b in BUTTONS if re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(b), text)} |
                  button_numbers(text),
        "file": file_names(text),
        "environment variable": set(VARIABLE.findall(text)),
        "exit status": {a or b for a, b in STATUS.findall(text)},
        "point": {p for p in POINTS if p in text},
    }


def anchor(heading):
    """The anchor a markdown heading gets: lower case, punctuation dropped, spaces as dashes."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


def readme_problems(readme):
    """What ties the installed README to the repository: links out of it and the repository's folders."""
    anchors = {anchor(h) for h in re.findall(r"^#+ (.*)$", readme, re.M)}
    problems = []
    for target in re.findall(r"\]\(([^)]*)\)", readme):
        if target.startswith(("http://", "https://")) or (target.startswith("#") and target[1:] in anchors):
            continue
        problems.append(f"the README links to {target}, which the install does not carry")
    for word in REPOSITORY_WORDS:
        # As a word of its own: "digit " is not git.
        if re.search(r"(?<![\w.])" + re.escape(word), readme):
            problems.append(f"the README names \"{word}\", which only the repository has")
    return problems


def main(arguments):
    if len(arguments) != 3:
        print(__doc__.split("\n\n")[1])
        return 2
    readme, manual, help_text = (Path(a).read_text(encoding="utf-8") for a in arguments)
    texts = {"the README": names(plain_markdown(readme)), "the manual": names(plain_manual(manual)),
             "--help": names(help_text)}
    problems = 0
    for problem in readme_problems(readme):
        print(problem)
        problems += 1
    for kind in texts["the README"]:
        every = set().union(*(found[kind] for found in texts.values()))
        for name in sorted(every):
            having = [text for text, found in texts.items() if name in found[kind]]
            if len(having) < len(texts):
                lacking = [text for text in texts if text not in having]
                print(f"{kind} \"{name}\": in {' and '.join(having)}, not in {' and '.join(lacking)}")
                problems += 1
    if problems:
        print(f"{problems} problem(s) with the player's texts")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
