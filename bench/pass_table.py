#!/usr/bin/env python3
"""Prints the pass probe's reports (bench/pass_probe.c) of the race frame as one table: each part of the
frame in milliseconds of processor time per frame (the main thread's, or the whole process's where the
renderer draws on threads of its own), one column per report. Run by bench/race_frame_passes.sh.

  pass_table.py [--detail] TITLE=REPORT [TITLE=REPORT...]

--detail adds the probe's own rows (program, framebuffer, viewport) under the table.
"""
import sys

# (what the row's program name starts with, whether only at the size of bloom's level 0 (half the picture's),
# the part of the frame), first match wins. Bloom's blurs of level 0 are their own part; its smaller levels go
# with the draws that take each level down from the one above and the up-sampling.
PARTS = [
    ("GVN Internal Bloom Filter", False, "bloom: the bright pass, the scene taken down to half size"),
    ("GVN Internal Bloom Tile Black", False, "bloom: black beside the tiles of its two largest levels"),
    ("GVN Internal Bloom Tile", False, "bloom: finding the tiles its blurs need (three small passes)"),
    ("GVN Internal Bloom Down", True, "bloom: the two blurs of level 0 (half size)"),
    ("GVN Internal Bloom", False, "bloom: smaller levels, taken down and up-sampled"),
    ("GVN Internal Simple Copy", False, "bloom: smaller levels, taken down and up-sampled"),
    ("GVN Internal Solid Shadow", False, "shadow map: casters"),
    ("GVN Internal Shadow", False, "shadow map: casters"),
    ("World sky", False, "sky"),
    ("GVN Internal Sky", False, "sky"),
    ("Water", False, "the sea, main pass (water program)"),
    ("World", False, "track tiles, car and objects, main pass (world programs)"),
    ("GVN Internal High Detail", False, "track tiles, car and objects, main pass (world programs)"),
    ("GVN Internal Low Detail", False, "track tiles, car and objects, main pass (world programs)"),
    ("GVN Internal No Detail", False, "track tiles, car and objects, main pass (world programs)"),
    ("GVN Internal Post Effects", False, "resolve: tone mapping onto the window"),
    ("Blur post-process", False, "menu blur"),
    ("GVN Internal Particle", False, "particles and billboards"),
    ("GVN Internal Billboard", False, "particles and billboards"),
]
KINDS = {"swap": "swap (the copy to the X server)", "between": "game update, physics and GL state between passes",
         "clear": "clears", "tclear": "clears", "blit": "blits (bloom's copies between levels) and mipmaps",
         "mipmap": "blits (bloom's copies between levels) and mipmaps",
         "read": "bloom: the bright part copied into the tile search's buffer"}
OTHER = "interface and other programs"


def read_report(path):
    with open(path) as file:
        frames = int(file.readline().split()[1])
        rows = [line.rstrip("\n").split("\t") for line in file if line.strip()]
    if frames <= 0:
        raise SystemExit("%s: no frames counted" % path)
    return frames, [(kind, program, framebuffer, size, float(ms) / frames, int(calls) / frames)
                    for kind, program, framebuffer, size, ms, calls in rows]


def part_of(kind, program, size, level_zero_size):
    if kind in KINDS:
        return KINDS[kind]
    for start, level_zero_only, part in PARTS:
        if program.startswith(start) and (size == level_zero_size or not level_zero_only):
            return part
    return OTHER


def main():
    arguments = sys.argv[1:]
    detail = "--detail" in arguments
    arguments = [a for a in arguments if a != "--detail"]
    if not arguments:
        print(__doc__, file=sys.stderr)
        return 2
    columns = []
    for argument in arguments:
        title, path = argument.split("=", 1)
        frames, rows = read_report(path)
        # The picture's full size: the largest viewport a draw onto the window used.
        sizes = [tuple(int(v) for v in size.split("x"))
                 for kind, _, framebuffer, size, _, _ in rows if kind == "draw" and framebuffer == "0"]
        full = max(sizes, key=lambda s: s[0] * s[1]) if sizes else None
        level_zero = "%dx%d" % ((full[0] + 1) // 2, (full[1] + 1) // 2) if full else ""
        parts = {}
        for kind, program, _, size, ms, _ in rows:
            part = part_of(kind, program, size, level_zero)
            parts[part] = parts.get(part, 0.0) + ms
        columns.append((title, frames, parts, rows))
    names = sorted({p for _, _, parts, _ in columns for p in parts},
                   key=lambda p: -max(parts.get(p, 0.0) for _, _, parts, _ in columns))
    width = max(len(n) for n in names + ["part of the frame"])
    print("%-*s %s" % (width, "part of the frame", " ".join("%12s" % ("%s ms" % t) for t, _, _, _ in columns)))
    for name in names:
        print("%-*s %s" % (width, name, " ".join(
            "%12s" % ("%.1f" % parts[name] if name in parts else "-") for _, _, parts, _ in columns)))
    print("%-*s %s" % (width, "total", " ".join("%12.1f" % sum(parts.values()) for _, _, parts, _ in columns)))
    print("(%s)" % ", ".join("%s: %d frames" % (t, f) for t, f, _, _ in columns))
    if detail:
        for title, _, _, rows in columns:
            print()
            print("%s, per frame: kind, program, framebuffer, viewport, ms, calls" % title)
            for kind, program, framebuffer, size, ms, calls in sorted(rows, key=lambda r: -r[4]):
                print("  %-7s %-44s %4s %10s %8.2f %7.1f" % (kind, program[:44], framebuffer, size, ms, calls))
    return 0


if __name__ == "__main__":
    sys.exit(main())
