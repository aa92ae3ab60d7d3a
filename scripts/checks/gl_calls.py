"""Judges a report of the GL call count (bench/gl_call_count.c) for scripts/checks/gl-calls.sh:
    python3 gl_calls.py LABEL REPORT [MAXIMUM_QUERIES [MAXIMUM_UPLOADS [MAXIMUM_ATTACHMENTS
                                     [MAXIMUM_PARAMETERS [MAXIMUM_CREATIONS]]]]]
Prints the counted frames, the most queries, waits, uploads (buffers mapped for writing or re-specified),
attachments (textures or render buffers attached to framebuffers), texture parameters set and GL objects
made or deleted in one of them and the calls behind them (per frame), and ends with 1 when a frame waits
for the GPU, makes more than MAXIMUM_QUERIES (default 10) state queries, more than MAXIMUM_UPLOADS uploads,
more than MAXIMUM_ATTACHMENTS attachments, sets more than MAXIMUM_PARAMETERS parameters or makes or deletes
more than MAXIMUM_CREATIONS objects (default for the last four: no limit; "-" for no limit), or when no
frame was counted at all (the count was not loaded, or the program never swapped)."""

import sys

# The counts after "frame I" in a report's frame line, in their order there.
COUNTS = ("queries", "waits", "uploads", "attachments", "parameters", "creations")
# What a frame does too often, by count limited.
PROBLEMS = {
    "queries": "makes more than {} state queries",
    "uploads": "maps or re-specifies buffers more than {} times",
    "attachments": "attaches textures to framebuffers more than {} times",
    "parameters": "sets texture parameters more than {} times",
    "creations": "makes or deletes GL objects more than {} times",
}


def read_report(path):
    """The report as (frames, [{count name: value} per frame], [(kind, name, calls)]); None when
    unreadable. A count the report leaves out (an older count library) is 0."""
    try:
        lines = open(path).read().splitlines()
    except OSError:
        return None
    if not lines or not lines[0].startswith("frames "):
        return None
    frames = int(lines[0].split()[1])
    per_frame, calls = [], []
    for line in lines[1:]:
        words = line.split()
        if words[0] == "frame":
            values = dict(zip(words[2::2], (int(word) for word in words[3::2])))
            per_frame.append({name: values.get(name, 0) for name in COUNTS})
        else:
            calls.append((words[0], words[1], int(words[2])))
    return frames, per_frame, calls


def judge(label, path, limits):
    """Prints the verdict on one report; limits maps a count's name to its maximum in a frame (None: no
    limit). Gives the problems found."""
    report = read_report(path)
    if report is None or report[0] == 0:
        print(f"gl-calls: {label}: no frame was counted ({path})")
        return ["no frame counted"]
    frames, per_frame, calls = report
    most = {name: max(frame[name] for frame in per_frame) for name in COUNTS}
    print(f"gl-calls: {label}: {frames} frames, at most {most['queries']} state queries, {most['waits']} waits "
          f"for the GPU, {most['uploads']} buffer uploads, {most['attachments']} framebuffer attachments and "
          f"{most['parameters']} texture parameters set and {most['creations']} GL objects made or deleted in "
          "one")
    for kind, name, total in sorted(calls, key=lambda call: (call[0], -call[2], call[1])):
        print(f"gl-calls: {label}:   {kind} {name}: {total / frames:g} a frame")
    problems = []
    if most["waits"] > 0:
        problems.append("a frame makes the processor wait for the GPU")
    for name, maximum in limits.items():
        if maximum is not None and most[name] > maximum:
            problems.append("a frame " + PROBLEMS[name].format(maximum))
    for problem in problems:
        print(f"gl-calls: {label}: FAIL: {problem}")
    return problems


def main(arguments):
    if not 2 <= len(arguments) <= 7:
        sys.exit(__doc__)
    given = arguments[2:] + ["-"] * (7 - len(arguments))
    limits = {name: None if value == "-" else int(value)
              for name, value in zip(("queries", "uploads", "attachments", "parameters", "creations"), given)}
    if limits["queries"] is None:
        limits["queries"] = 10
    return 1 if judge(arguments[0], arguments[1], limits) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
