#!/usr/bin/env python3
"""Writes the seed files of the audio stream fuzz target into tests/fixtures/audio_streams/ from a sound the
sound generator made (data/audio/contact_proximity_mine.ogg): whole OGG files small enough for the fuzzer's
8 KB inputs, and damaged ones (in hostile/) that a stream must report. Run from the repository's root.
"""
import os
import struct
import sys
import zlib

SOURCE = "data/audio/contact_proximity_mine.ogg"
TARGET = "tests/fixtures/audio_streams"
END_OF_STREAM = 4


def ogg_crc(page):
    # The OGG checksum: CRC-32 with polynomial 0x04c11db7, not reflected, initial value 0.
    crc = 0
    for byte in page:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc


def pages(data):
    at = 0
    while at < len(data):
        if data[at:at + 4] != b"OggS":
            sys.exit("not an OGG page at %d" % at)
        segments = data[at + 26]
        size = 27 + segments + sum(data[at + 27:at + 27 + segments])
        yield bytearray(data[at:at + size])
        at += size


def finished(page_list):
    """The pages as a whole file: the last one marked as the end of the stream, every checksum right."""
    out = bytearray()
    for index, page in enumerate(page_list):
        page = bytearray(page)
        if index == len(page_list) - 1:
            page[5] |= END_OF_STREAM
        page[22:26] = b"\0\0\0\0"
        page[22:26] = struct.pack("<I", ogg_crc(page))
        out += page
    return bytes(out)


def main():
    source = open(SOURCE, "rb").read()
    page_list = list(pages(source))
    headers = [page for page in page_list if struct.unpack("<q", page[6:14])[0] == 0]
    sound = page_list[len(headers)]
    whole = finished(headers + [sound])
    # The fuzzer's inputs are at most 8 KB.
    assert len(whole) <= 8192, len(whole)
    header_end = sum(len(page) for page in headers)
    os.makedirs(os.path.join(TARGET, "hostile"), exist_ok=True)
    seeds = {
        "one_sound_page.ogg": whole,
        "hostile/headers_only.ogg": finished(headers),
        "hostile/sound_page_zeroed.ogg": whole[:header_end] + bytes(len(whole) - header_end),
        "hostile/setup_overwritten.ogg": whole[:header_end // 2] + b"Z" * 64 + whole[header_end // 2 + 64:],
        "hostile/cut_inside_the_sound_page.ogg": whole[:header_end + len(sound) // 2],
    }
    for name, data in seeds.items():
        with open(os.path.join(TARGET, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
