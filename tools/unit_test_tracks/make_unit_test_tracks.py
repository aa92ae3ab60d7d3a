#!/usr/bin/env python3
"""Writes the two racetrack files the built-in racetrack tests load (run from the repository root).

simple_track_data.json: an end-to-end road of 24 edges, a gentle S heading toward -z.
mvss_track.json: a rectangular circuit of 24 edges with mitred corners, driven clockwise seen from above:
up the east side (x = 32, toward +z), west along z = -15, down the west side, east along z = -75.
The road is 10 wide with 4 more of run-off on each side; the right border is on the right of the
direction of travel seen from above.
"""
import json
import math
import os

HALF_WIDTH = 5.0
FAR_HALF_WIDTH = 9.0


def right_of(direction):
    dx, dz = direction
    return (-dz, dx)


def edge(center, right, scale=1.0):
    cx, cz = center
    rx, rz = right

    def at(offset):
        return {"position": [round(cx + rx * offset * scale, 4), 0.0, round(cz + rz * offset * scale, 4)]}

    return {
        "left_edge": at(-HALF_WIDTH),
        "right_edge": at(HALF_WIDTH),
        "far_left_edge": at(-FAR_HALF_WIDTH),
        "far_right_edge": at(FAR_HALF_WIDTH),
        "racing_line": at(0.0),
    }


def to_file(edges):
    names = ["left_edge", "right_edge", "racing_line", "far_left_edge", "far_right_edge"]
    return {name: [e[name] for e in edges] for name in names}


def simple_track():
    centers = [(10.0 * math.sin(-i * 10.0 / 40.0), -i * 10.0) for i in range(24)]
    edges = []
    for i, center in enumerate(centers):
        a = centers[max(i - 1, 0)]
        b = centers[min(i + 1, len(centers) - 1)]
        dx, dz = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dz)
        edges.append(edge(center, right_of((dx / length, dz / length))))
    return to_file(edges)


def circuit():
    sides = [
        ((0.0, 1.0), [(32.0, z) for z in (-65.0, -55.0, -45.0, -35.0, -25.0)], (32.0, -15.0)),
        ((-1.0, 0.0), [(x, -15.0) for x in (22.0, 11.0, 0.0, -11.0, -22.0)], (-32.0, -15.0)),
        ((0.0, -1.0), [(-32.0, z) for z in (-25.0, -35.0, -45.0, -55.0, -65.0)], (-32.0, -75.0)),
        ((1.0, 0.0), [(x, -75.0) for x in (-22.0, -11.0, 0.0, 11.0, 22.0)], (32.0, -75.0)),
    ]
    edges = []
    for index, (direction, centers, corner) in enumerate(sides):
        right = right_of(direction)
        edges.extend(edge(center, right) for center in centers)
        outgoing = right_of(sides[(index + 1) % len(sides)][0])
        # A mitred corner: the edge runs along the sum of the two sides' right vectors.
        edges.append(edge(corner, (right[0] + outgoing[0], right[1] + outgoing[1])))
    return to_file(edges)


def main():
    folder = os.path.join("data", "development", "unit_test")
    os.makedirs(folder, exist_ok=True)
    for name, content in (("simple_track_data.json", simple_track()), ("mvss_track.json", circuit())):
        with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
            json.dump(content, out, indent=1)
            out.write("\n")


if __name__ == "__main__":
    main()
