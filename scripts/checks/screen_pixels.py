#!/usr/bin/env python3
"""Reads pixels of a binary PPM screenshot (as `import -window root shot.ppm` writes it).

  screen_pixels.py SHOT OX OY X,Y ...           prints "r,g,b" for each point, relative to (OX, OY)
  screen_pixels.py SHOT OX OY --differ X,Y,W,H R,G,B
                                                prints how many pixels of the box differ from the
                                                colour by more than 24 on some channel
"""
import sys


def load(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width, maximum = int(fields[1]), int(fields[3])
    at += 1
    size = 1 if maximum < 256 else 2  # 16-bit samples are big-endian

    def sample(x, y):
        start = at + size * 3 * (y * width + x)
        return tuple(round(int.from_bytes(data[start + size * c:start + size * (c + 1)], "big") * 255 / maximum)
                     for c in range(3))
    return sample


def main():
    sample = load(sys.argv[1])
    ox, oy = int(sys.argv[2]), int(sys.argv[3])
    if sys.argv[4] == "--differ":
        x, y, w, h = (int(v) for v in sys.argv[5].split(","))
        colour = tuple(int(v) for v in sys.argv[6].split(","))
        count = 0
        for py in range(y, y + h):
            for px in range(x, x + w):
                pixel = sample(ox + px, oy + py)
                if max(abs(pixel[c] - colour[c]) for c in range(3)) > 24:
                    count += 1
        print(count)
        return
    out = []
    for point in sys.argv[4:]:
        x, y = (int(v) for v in point.split(","))
        out.append("%d,%d,%d" % sample(ox + x, oy + y))
    print(" ".join(out))


if __name__ == "__main__":
    main()
