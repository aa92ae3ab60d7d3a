#!/usr/bin/env python3
"""Writes the binary-form fixtures and the hostile reader inputs under tests/fixtures/data/.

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


# Inputs that once could (or easily might) break a reader: they seed the fuzzers and are
# replayed by the regression tests. Inputs the fuzzers find go into the same folder.
def hostile_inputs():
    whole = encode(ALL_KINDS)
    return {
        "deep_array.json": b"[" * 5000 + b"]" * 5000,
        "deep_object.json": b'{"a":' * 3000 + b"1" + b"}" * 3000,
        "null_elements.json": b'[1,null,{"a":[],"b":{}},[null]]',
        "odd_member_names.json": b'{"q\\"uote":1,"back\\\\slash":2,"nul\\u0000":3,"\\u00e9":4}',
        "huge_numbers.json": b"[1e38,1e39,-1e39,4294967296,-9223372036854775809,1e-50]",
        "deep_array.bin": bytes([ARRAY, 1, 0, 0, 0]) * 5000 + bytes([NIL]),
        "huge_count.bin": bytes([ARRAY, 0xFF, 0xFF, 0xFF, 0xFF, BOOLEAN, 1]),
        "huge_member_count.bin": bytes([STRUCTURE, 0xFF, 0xFF, 0xFF, 0xFF]) + string_body("a") + bytes([NIL]),
        "long_length.bin": bytes([STRING, 0x80, 0x80, 0x80, 0x80, 0x03]) + b"abc",
        "over_long_length.bin": bytes([ARRAY, 2, 0, 0, 0, STRING, 0x80, 0x80, 0x80, 0x80, 0x04, 0, BOOLEAN, 1]),
        "wide_length.bin": bytes([STRING, 0x81, 0x80, 0x80, 0x80, 0x10]) + b"q\x00",
        "endless_varint.bin": bytes([STRING]) + b"\x80" * 64,
        "truncated_all_kinds.bin": whole[: len(whole) // 2],
        "unknown_tags.bin": bytes([ARRAY, 3, 0, 0, 0, 7, 0xFF, BOOLEAN, 2]),
    }


def main():
    folder = os.path.join("tests", "fixtures", "data")
    with open(os.path.join(folder, "all_kinds.bin"), "wb") as out:
        out.write(encode(ALL_KINDS))
    hostile = os.path.join(folder, "hostile")
    os.makedirs(hostile, exist_ok=True)
    for name, data in hostile_inputs().items():
        with open(os.path.join(hostile, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
