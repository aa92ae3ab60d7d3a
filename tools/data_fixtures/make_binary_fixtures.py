#!/usr/bin/env python3
"""Writes the binary-form fixtures under tests/fixtures/data/.

The encoder here is written on its own from the format description (tag byte, little-endian
scalars, LEB128 string lengths with a terminator byte, 32-bit counts, members sorted by name),
so the fixtures check the C++ writer and reader against an independent encoding.
Run from the repository root: python3 tools/data_fixtures/make_binary_fixtures.py
"""

import os
import struct

NIL, INTEGER, FLOAT, BOOLEAN, STRING, ARRAY, STRUCTURE = range(7)


class Nil:
    pass


def leb128(value):
    out = bytearray()
    while value >= 0x80:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    out.append(value)
    return bytes(out)


def string_body(text):
    data = text.encode("utf-8") if isinstance(text, str) else text
    return leb128(len(data)) + data + b"\x00"


def encode(value):
    if isinstance(value, Nil):
        return bytes([NIL])
    if isinstance(value, bool):
        return bytes([BOOLEAN, 1 if value else 0])
    if isinstance(value, int):
        return bytes([INTEGER]) + struct.pack("<q", value)
    if isinstance(value, float):
        return bytes([FLOAT]) + struct.pack("<f", value)
    if isinstance(value, (str, bytes)):
        return bytes([STRING]) + string_body(value)
    if isinstance(value, list):
        return bytes([ARRAY]) + struct.pack("<I", len(value)) + b"".join(encode(v) for v in value)
    if isinstance(value, dict):
        names = sorted(value, key=lambda name: name.encode("utf-8"))
        body = b"".join(string_body(name) + encode(value[name]) for name in names)
        return bytes([STRUCTURE]) + struct.pack("<I", len(value)) + body
    raise TypeError(value)


# Mirrors the structure the binary-form test builds in C++.
ALL_KINDS = {
    "array": [1, Nil(), [True], {"deep": "x"}],
    "big": 1 << 40,
    "boolean": False,
    "empty": [],
    "float": -2.5,
    "integer": -42,
    "long": "a" * 200,
    "nil": Nil(),
    "string": 'tab\tquote"slash/\x1b',
}


def main():
    folder = os.path.join("tests", "fixtures", "data")
    with open(os.path.join(folder, "all_kinds.bin"), "wb") as out:
        out.write(encode(ALL_KINDS))


if __name__ == "__main__":
    main()
