#!/usr/bin/env python3
"""Compares two folders of screenshots of the same frames (bench_race_frame --shots): for every PNG of the
first folder with a namesake in the second, the largest and the mean absolute difference of a colour
channel (0 to 255) and how many pixels differ by more than 2. Reads the pictures through ImageMagick.

    bench/compare_shots.py BEFORE_FOLDER AFTER_FOLDER [--write-differences FOLDER]

The exit status is 1 when a picture differs by more than rounding (a channel by more than 2), else 0.
"""
import argparse
import math
import os
import subprocess
import sys

ROUNDING = 2


def read_rgb(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True,
                          text=True).stdout.split()
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    return int(size[0]), int(size[1]), data


def psnr(differences):
    """Peak signal-to-noise ratio in dB of 8-bit channels, from their absolute differences."""
    squared = sum(d * d for d in differences) / len(differences)
    return math.inf if squared == 0 else 10.0 * math.log10(255.0 * 255.0 / squared)


def parse_rectangle(text):
    values = [int(v) for v in text.split(",")]
    if len(values) != 4 or values[2] <= 0 or values[3] <= 0:
        raise argparse.ArgumentTypeError("a rectangle is X,Y,WIDTH,HEIGHT: %s" % text)
    return values


def masked(data, width, rectangles):
    """The picture with every rectangle's pixels set to black."""
    pixels = bytearray(data)
    for x0, y0, w, h in rectangles:
        for y in range(max(y0, 0), min(y0 + h, len(pixels) // (3 * width))):
            start = 3 * (y * width + max(x0, 0))
            end = 3 * (y * width + min(x0 + w, width))
            if end > start:
                pixels[start:end] = bytes(end - start)
    return bytes(pixels)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--write-differences", metavar="FOLDER",
                        help="write each difference, scaled by 16, as a PNG")
    parser.add_argument("--psnr-at-least", metavar="DB", type=float,
                        help="judge by the peak signal-to-noise ratio instead of rounding")
    parser.add_argument("--mask", metavar="X,Y,W,H", type=parse_rectangle, action="append", default=[],
                        help="leave this rectangle out of the comparison (may be given again)")
    arguments = parser.parse_args()
    names = sorted(n for n in os.listdir(arguments.before) if n.endswith(".png"))
    worst = 0
    lowest_psnr = math.inf
    compared = 0
    for name in names:
        other = os.path.join(arguments.after, name)
        if not os.path.exists(other):
            print("%s: missing in %s" % (name, arguments.after))
            worst = max(worst, 256)
            continue
        width, height, first = read_rgb(os.path.join(arguments.before, name))
        width2, height2, second = read_rgb(other)
        if (width, height) != (width2, height2):
            print("%s: sizes differ (%dx%d, %dx%d)" % (name, width, height, width2, height2))
            worst = max(worst, 256)
            continue
        first = masked(first, width, arguments.mask)
        second = masked(second, width, arguments.mask)
        differences = bytes(abs(a - b) for a, b in zip(first, second))
        largest = max(differences)
        mean = sum(differences) / len(differences)
        pixels = sum(1 for i in range(0, len(differences), 3) if max(differences[i:i + 3]) > ROUNDING)
        ratio = psnr(differences)
        print("%s: max %d mean %.4f pixels above %d: %d of %d, PSNR %.1f dB" %
              (name, largest, mean, ROUNDING, pixels, width * height, ratio))
        if arguments.write_differences:
            os.makedirs(arguments.write_differences, exist_ok=True)
            scaled = bytes(min(255, d * 16) for d in differences)
            subprocess.run(["convert", "-size", "%dx%d" % (width, height), "-depth", "8", "rgb:-",
                            os.path.join(arguments.write_differences, name)], input=scaled, check=True)
        worst = max(worst, largest)
        lowest_psnr = min(lowest_psnr, ratio)
        compared += 1
    print("compared %d pictures, largest difference %d, lowest PSNR %.1f dB" % (compared, worst, lowest_psnr))
    if compared == 0:
        return 1
    if arguments.psnr_at_least is not None:
        return 0 if lowest_psnr >= arguments.psnr_at_least else 1
    return 0 if worst <= ROUNDING else 1


if __name__ == "__main__":
    sys.exit(main())
