#!/usr/bin/env python3
"""Tells whether the pads the pad-race check played showed their own button pictures in the menus: the
picture of the back button's pad button, cut from the same screenshot of each pad's path, must differ between
every two pads (Xbox pictures for the unnamed maker's standard pad, Sony's and Nintendo's for theirs, a
button number for the raw pad). A game that took a pad for another kind shows the same picture for both.

  pad_pictures.py SHOTS LAYOUT...

SHOTS is the check's screenshot folder (640 x 360 windows), LAYOUT the pads it played. Exit status 1 names
the pages and pads whose pictures were alike.
"""
import itertools
import os
import subprocess
import sys

# The back button's pad picture (left of its arrow, bottom left of the window) on pages every path shows:
# x, y, width, height in the 640 x 360 window.
PAGES = {
    "controls-bound": (112, 316, 22, 22),
    "level-select": (165, 316, 22, 22),
}
# A pixel differs when a channel differs by more than this; two pictures differ when this many pixels do.
CHANNEL_TOLERANCE = 48
DIFFERENT_PIXELS = 20


def cut(path, area):
    x, y, width, height = area
    try:
        return subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage",
                               "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        sys.exit("pad_pictures: cannot read %s: %s" % (path, error))


def differing_pixels(a, b):
    return sum(1 for i in range(0, min(len(a), len(b)), 3)
               if max(abs(a[i + c] - b[i + c]) for c in range(3)) > CHANNEL_TOLERANCE)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    shots, layouts = sys.argv[1], sys.argv[2:]
    alike = []
    for page, area in PAGES.items():
        pictures = {layout: cut(os.path.join(shots, "%s-%s.png" % (page, layout)), area) for layout in layouts}
        for one, other in itertools.combinations(layouts, 2):
            count = differing_pixels(pictures[one], pictures[other])
            print("pad_pictures: %s: %s and %s pads: %d pixels differ" % (page, one, other, count))
            if count < DIFFERENT_PIXELS:
                alike.append("%s: the %s and %s pads" % (page, one, other))
    if alike:
        print("pad_pictures: the same button pictures for different pads on " + "; ".join(alike),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
