#!/usr/bin/env python3
"""Writes the mesh-file fixtures and the hostile mesh inputs under tests/fixtures/meshes/.

The binary files are packed here on their own from the layout (a 28-byte little-endian header: tag
"MSHB", version 1, index count, index size 4, vertex count, vertex size 36, mesh type; then the
indices and the 36-byte vertex records), so the fixtures check the C++ reader against an
independent encoding. They seed the mesh-reader fuzzers and are replayed by the regression test.
Run from the repository root: python3 tools/data_fixtures/make_mesh_fixtures.py
"""

import os
import struct

FOLDER = os.path.join("tests", "fixtures", "meshes")


def vertex(position, normal, rgba, uv):
    return struct.pack("<3f3f4B2f", *position, *normal, *rgba, *uv)


def binary_mesh(indices, vertices, mesh_type=15, version=1, index_count=None, vertex_count=None,
                vertex_size=36):
    index_count = len(indices) if index_count is None else index_count
    vertex_count = len(vertices) if vertex_count is None else vertex_count
    header = struct.pack("<4sB3xIIIIB3x", b"MSHB", version, index_count, 4, vertex_count, vertex_size,
                         mesh_type)
    return header + struct.pack("<%dI" % len(indices), *indices) + b"".join(vertices)


# A unit quad facing up, two triangles.
QUAD_VERTICES = [
    vertex((-1, 0, -1), (0, 1, 0), (255, 0, 0, 255), (0, 0)),
    vertex((1, 0, -1), (0, 1, 0), (0, 255, 0, 255), (1, 0)),
    vertex((1, 0, 1), (0, 1, 0), (0, 0, 255, 255), (1, 1)),
    vertex((-1, 0, 1), (0, 1, 0), (255, 255, 255, 128), (0, 1)),
]
QUAD_INDICES = [0, 2, 1, 0, 3, 2]
QUAD = binary_mesh(QUAD_INDICES, QUAD_VERTICES)

TEXT_VERSION_1 = """MSHA 1
3 1
0 0 0   0 2 0   1 1 1 1   0 0
1 0 0   0 1 0   1.0 0.5 0.25 0.0   1 0
0 0 1   0 1 0   1 1 1 1   0 1
0 1 2
"""

TEXT_VERSION_2 = """MSHA 2
0
4 2
-1 0 -1   0 1 0   1 1 0 0   0 0
1 0 -1   0 1 0   1 0 1 0   1 0
1 0 1   0 1 0   1 0 0 1   1 1
-1 0 1   0 1 0   0.5 1 1 1   0 1

0 2 1
0 3 2
"""

# Positions and bones (type 17), named parts, marked with the engine's coordinate system.
TEXT_VERSION_3 = """MSHA 3
coordinates 11
type 17
names 2 wheel 0 body 1
3 1
0 0 0   1 255 255 0 255 0 255 0
1 0 0   2 128 3 127 255 0 255 0
0 0 1   0 0 0 0 0 0 4 255
0 1 2
"""

THREE_VERTICES = "0 0 0 0 1 0 1 1 1 1 0 0\n" * 3

HOSTILE = {
    "truncated.mshb": QUAD[:-7],
    "short_header.mshb": QUAD[:20],
    "huge_counts.mshb": binary_mesh(QUAD_INDICES, QUAD_VERTICES, index_count=0xFFFFFFFF,
                                    vertex_count=0xFFFFFFFF),
    "index_past_vertices.mshb": binary_mesh([0, 2, 4, 0, 3, 2], QUAD_VERTICES),
    "wrong_vertex_size.mshb": binary_mesh(QUAD_INDICES, QUAD_VERTICES, vertex_size=32),
    "version_2.mshb": binary_mesh(QUAD_INDICES, QUAD_VERTICES, version=2),
    # Found by the fuzzer: the bone bit promises bone records that the binary form cannot carry.
    "bone_bit.mshb": binary_mesh(QUAD_INDICES, QUAD_VERTICES, mesh_type=0xF1),
    "huge_counts.msha": "MSHA 1\n4294967295 4294967295\n",
    "huge_name_count.msha": "MSHA 3 c 11 t 1 n 18446744073709551615 a b\n3 1\n",
    "huge_section_count.msha": "MSHA 2 18446744073709551615 body 0 0 0 0\n",
    "negative_index.msha": "MSHA 1\n3 1\n" + THREE_VERTICES + "0 -1 2\n",
    "bone_value_256.msha": "MSHA 3 c 11 t 17 n 0 3 0\n0 0 0 256 0 0 0 0 0 0 0\n"
                           + "0 0 0 0 0 0 0 0 0 0 0\n" * 2,
    "not_a_number.msha": "MSHA 1\n3 1\n0 0 x" + THREE_VERTICES + "0 1 2\n",
}


def write(name, content):
    path = os.path.join(FOLDER, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(content.encode("ascii") if isinstance(content, str) else content)


def main():
    write("quad.mshb", QUAD)
    write("version_1.msha", TEXT_VERSION_1)
    write("version_2.msha", TEXT_VERSION_2)
    write("version_3_bones.msha", TEXT_VERSION_3)
    for name, content in HOSTILE.items():
        write(os.path.join("hostile", name), content)


if __name__ == "__main__":
    main()
