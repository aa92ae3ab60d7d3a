"""Judges a report of the GL call count (bench/gl_call_count.c) for scripts/checks/gl-calls.sh:
    python3 gl_calls.py LABEL REPORT [MAXIMUM_QUERIES [MAXIMUM_UPLOADS]]
Prints the counted frames, the most queries, waits and uploads (buffers mapped for writing or re-specified)
in one of them and the calls behind them (per frame), and ends with 1 when a frame waits for the GPU, makes
more than MAXIMUM_QUERIES (default 10) state queries or more than MAXIMUM_UPLOADS uploads (default: no
limit), or when no frame was counted at all (the count was not loaded, or the program never swapped)."""

import sys


def read_report(path):
    """The report as (frames, [(queries, waits, uploads) per frame], [(kind, name, calls)]); None when
    unreadable."""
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
            uploads = int(words[7]) if len(words) > 7 else 0
            per_frame.append((int(words[3]), int(words[5]), uploads))
        else:
            calls.append((words[0], words[1], int(words[2])))
    return frames, per_frame, calls


def judge(label, path, maximum_queries, maximum_uploads=None):
    """Prints the verdict on one report; gives the problems found."""
    report = read_report(path)
    if report is None or report[0] == 0:
        print(f"gl-calls: {label}: no frame was counted ({path})")
        return ["no frame counted"]
    frames, per_frame, calls = report
    most_queries = max(queries for queries, _, _ in per_frame)
    most_waits = max(waits for _, waits, _ in per_frame)
    most_uploads = max(uploads for _, _, uploads in per_frame)
    print(f"gl-calls: {label}: {frames} frames, at most {most_queries} state queries, {most_waits} waits "
          f"for the GPU and {most_uploads} buffer uploads in one")
    for kind, name, total in sorted(calls, key=lambda call: (call[0], -call[2], call[1])):
        print(f"gl-calls: {label}:   {kind} {name}: {total / frames:g} a frame")
    problems = []
    if most_waits > 0:
        problems.append("a frame makes the processor wait for the GPU")
    if most_queries > maximum_queries:
        problems.append(f"a frame makes more than {maximum_queries} state queries")
    if maximum_uploads is not None and most_uploads > maximum_uploads:
        problems.append(f"a frame maps or re-specifies buffers more than {maximum_uploads} times")
    for problem in problems:
        print(f"gl-calls: {label}: FAIL: {problem}")
    return problems


def main(arguments):
    if len(arguments) not in (2, 3, 4):
        sys.exit(__doc__)
    maximum_queries = int(arguments[2]) if len(arguments) >= 3 else 10
    maximum_uploads = int(arguments[3]) if len(arguments) == 4 else None
    return 1 if judge(arguments[0], arguments[1], maximum_queries, maximum_uploads) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
