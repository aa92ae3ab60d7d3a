#!/usr/bin/env python3
"""Writes the small fixtures of the player's files and media readers, with their hostile inputs:

  tests/fixtures/saves/profiles/       player profiles ("user.dat") of versions 6, 5 and 4
  tests/fixtures/saves/settings/       user settings files
  tests/fixtures/saves/queues/         pending leaderboard queues
  tests/fixtures/audio/                WAV files
  tests/fixtures/images/               PNG images
  tests/fixtures/sprite_sheets/        sprite sheets of both kinds over the 64 x 64 "sheet.png" the checks make

Everything is packed here from the layouts on its own, so the fixtures check the C++ readers against an
independent encoding. They seed the fuzz targets (scripts/checks/fuzz.sh) and are replayed by the regression
tests; inputs a fuzzer found go to the hostile/ folders.
Run from the repository root: python3 tools/data_fixtures/make_reader_fixtures.py
"""

import json
import os
import struct
import zlib

ROOT = os.path.join("tests", "fixtures")

# Player profile: version, name, then (version 6) a 16-byte machine identifier or (versions 4 and 5) 33
# retired bytes, the track count and 2640-byte track records.
STATES = {"locked": 0, "unlocked": 1, "finished": 2, "bronze": 3, "silver": 4, "gold": 5, "perfect": 6}


def padded(text, size):
    data = text.encode("utf-8")
    return data[:size] + b"\0" * (size - min(len(data), size))


def cache(stamp, rank, rows=()):
    entries = b""
    for index in range(10):
        name, text, number, value = rows[index] if index < len(rows) else ("", "", 0, 0)
        entries += padded(name, 64) + padded(text, 32) + struct.pack("<i4xq", number, value)
    return struct.pack("<qq", stamp, stamp + 1) + entries + struct.pack("<I4x", rank)


def track(stem, name, targets, best=0, perfect_best=0, last=0, state="unlocked", data_version=1):
    record = padded("data/tracks/demo_" + stem + ".trk", 256) + padded(name, 64)
    record += struct.pack("<iIIIIIIB3x", data_version, *targets, best, perfect_best, last, STATES[state])
    record += cache(1700000000000000000, 3, [("Rival", "12.34", 1, 12340)])
    record += cache(1700000000000000000, 0)
    assert len(record) == 2640
    return record


FIRST = track("steady_state_driving", "Steady State Driving", (16000, 19250, 25000), 15500, 15800, 15800,
              "perfect")
SECOND = track("conetastic", "Conetastic", (9750, 11500, 15000), 11000, 0, 12000, "silver")
UNKNOWN = track("no_such_track", "Nowhere", (1, 2, 3), 5, 0, 5, "gold")


def profile(version, name, records, count=None, machine=bytes(range(16))):
    count = len(records) if count is None else count
    if version >= 6:
        header = struct.pack("<I", version) + padded(name, 32) + machine
    else:
        header = struct.pack("<I", version) + padded(name, 16 if version == 4 else 32) + b"\x07" * 33
    return header + struct.pack("<I", count) + b"".join(records)


PROFILES = {
    "version_6.dat": profile(6, "Speedy", [FIRST, SECOND]),
    "version_5.dat": profile(5, "Old Timer", [SECOND]),
    "version_4.dat": profile(4, "Shorty", [FIRST]),
    "unknown_track.dat": profile(6, "Wanderer", [UNKNOWN, SECOND]),
}
HOSTILE_PROFILES = {
    "huge_count.dat": profile(6, "Greedy", [SECOND], count=0xFFFFFFFF),
    "unknown_state.dat": profile(6, "Odd", [SECOND[:348] + b"\xc8" + SECOND[349:]]),
    "other_data_version.dat": profile(6, "Later", [track("slaboom", "Slaboom", (5750, 6900, 8000), 5000, 0,
                                                         5000, "gold", data_version=2)]),
    "version_3.dat": struct.pack("<I", 3) + profile(6, "Ancient", [FIRST])[4:],
    "header_cut.dat": profile(6, "Cut", [FIRST])[:40],
    "record_cut.dat": profile(6, "Cut", [FIRST, SECOND])[:3000],
    "full_name.dat": profile(6, "N" * 40, [FIRST]),
}

# User settings: every key with its default, and a file with every kind of value the reader converts.
DEFAULT_SETTINGS = {
    "window_position_x": 65535, "window_position_y": 65535, "window_width": 1280, "window_height": 720,
    "fullscreen": False, "vertical_sync": True, "super_sampling": 1, "music_volume": 0.4,
    "effect_volume": 0.5, "shake_intensity": 0.85, "show_shadows": True, "blur_effect": True,
    "single_pass_shadows": True, "show_hud": True, "show_particles": True, "field_of_view": 90.0,
    "use_controller": False, "show_ghost": True, "post_to_leaderboards": True, "developer": False,
    "control_throttle": "UpArrow", "control_throttle_invert": False, "control_brake": "DownArrow",
    "control_brake_invert": False, "control_steer_left": "LeftArrow", "control_steer_right": "RightArrow",
    "control_steering_invert": False, "control_reset": "R", "control_reset_invert": False,
    "control_steering_deadzone": 0.125, "camcontrol_x1": "axis0_0", "camcontrol_x1_invert": False,
    "camcontrol_y1": "axis0_1", "camcontrol_y1_invert": False, "camcontrol_x2": "axis0_2",
    "camcontrol_x2_invert": False, "camcontrol_y2": "axis0_3", "camcontrol_y2_invert": True,
    "camcontrol_t1": "axis0_4", "camcontrol_t1_invert": False, "camcontrol_t2": "axis0_5",
    "camcontrol_t2_invert": False, "camcontrol_lock": "j0_5", "camcontrol_leftbumper": "j0_8",
    "camcontrol_rightbumper": "j0_9", "camcontrol_leftstick": "j0_6", "camcontrol_rightstick": "j0_7",
    "camcontrol_a": "j0_10", "camcontrol_b": "j0_11", "camcontrol_x": "j0_12", "camcontrol_y": "j0_13",
}
ODD_SETTINGS = dict(DEFAULT_SETTINGS, **{
    "window_position_x": -1, "window_width": 70000, "window_height": "900", "super_sampling": 9.7,
    "music_volume": -0.5, "effect_volume": "0.25", "field_of_view": 200, "fullscreen": "true",
    "show_hud": 0, "control_throttle": "j10_5", "control_brake": "axis7_255", "camcontrol_a": 12,
    "control_steering_deadzone": True, "unknown_key": [1, 2, 3],
})
del ODD_SETTINGS["camcontrol_y2_invert"]
SETTINGS = {
    "defaults.cfg": json.dumps(DEFAULT_SETTINGS, indent="\t", sort_keys=True) + "\n",
    "odd_values.cfg": json.dumps(ODD_SETTINGS, indent="\t", sort_keys=True) + "\n",
    "few_keys.cfg": '{ "window_width": 640, "window_height": 480, "control_reset": "Space" }\n',
}
HOSTILE_SETTINGS = {
    "trailing_comma.cfg": '{ "window_width": 640, }\n',
    "not_an_object.cfg": '[ "window_width", 640 ]\n',
    "huge_numbers.cfg": '{ "window_width": 1e999, "music_volume": -1e999, "window_height": 18446744073709551616 }\n',
}

# Pending leaderboard queue: "1 <count>", then "<board> <time ms> <ghost file name>" per post.
QUEUES = {
    "two_posts.txt": "1 2\n0.4.8_demo_track_1 15500 0.4.8_demo_track_1.rec\n"
                     "0.4.8_demo_track_1_perfect 15800 0.4.8_demo_track_1_p.rec\n",
    "empty.txt": "1 0\n",
}
HOSTILE_QUEUES = {
    "huge_count.txt": "1 4294967295\nboard 10 ghost.rec\n",
    "ghost_outside.txt": "1 3\nboard 10 ../ghost.rec\nboard 11 /tmp/ghost.rec\nother 12 .\n",
    "bad_time.txt": "1 2\nboard 10 ghost.rec\nboard -5 ghost.rec\n",
    "largest_time.txt": "1 1\nboard 4294967295 ghost.rec\n",
    # Found by the fuzzer: a NUL byte inside a board name reads as part of the word but cannot be saved.
    "nul_in_board_name.txt": "1 2\nbo\0ard 10 ghost.rec\nboard 11 other.rec\n",
}

# WAV: RIFF, WAVE, chunks of an id and a little-endian size, odd sizes padded with one byte.


def chunk(identifier, body, size=None, pad=True):
    size = len(body) if size is None else size
    return identifier + struct.pack("<I", size) + body + (b"\0" if pad and len(body) % 2 else b"")


def wav(chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def fmt(channels, rate, bits, tag=1):
    block = channels * bits // 8
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, (rate * block) & 0xFFFFFFFF, block, bits))


TONE_8 = bytes((128 + (40 if i % 8 < 4 else -40)) for i in range(64))
TONE_16 = b"".join(struct.pack("<hh", 3000 if i % 8 < 4 else -3000, -3000 if i % 8 < 4 else 3000)
                   for i in range(32))
WAVS = {
    "mono_8bit.wav": wav([fmt(1, 8000, 8), chunk(b"data", TONE_8)]),
    "stereo_16bit_listed.wav": wav([chunk(b"LIST", b"INFOabc"), fmt(2, 22050, 16), chunk(b"data", TONE_16)]),
    "claims_more.wav": wav([fmt(2, 44100, 16), chunk(b"data", TONE_16[:30], size=1 << 20)]),
}
HOSTILE_WAVS = {
    "float_samples.wav": wav([fmt(1, 8000, 32, tag=3), chunk(b"data", b"\0" * 16)]),
    "no_data.wav": wav([fmt(1, 8000, 8)]),
    "huge_list.wav": wav([chunk(b"LIST", b"x", size=0xFFFFFFF0), fmt(1, 8000, 8), chunk(b"data", TONE_8)]),
    # Found by the fuzzer: sample rates OpenAL refuses.
    "rate_0.wav": wav([fmt(1, 0, 8), chunk(b"data", TONE_8)]),
    "rate_above_int.wav": wav([fmt(2, 0xFFFFAF22, 16), chunk(b"data", TONE_16)]),
}

# PNG: a signature and chunks of a big-endian length, a type, the data and a CRC; rows behind filter bytes.


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, depth, colour_type, rows, extra=(), interlace=0):
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    raw = b"".join(b"\0" + row for row in rows)
    chunks = [png_chunk(b"IHDR", header)] + list(extra) + [png_chunk(b"IDAT", zlib.compress(raw)),
                                                             png_chunk(b"IEND", b"")]
    return b"\x89PNG\r\n\x1a\n" + b"".join(chunks)


IMAGES = {
    "rgba_3x2.png": png(3, 2, 8, 6, [bytes([255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0]),
                                     bytes([255, 255, 255, 255, 10, 20, 30, 40, 200, 100, 50, 25])]),
    "grey_2x2.png": png(2, 2, 8, 0, [bytes([0, 255]), bytes([128, 64])]),
    "palette_4x1.png": png(4, 1, 2, 3, [bytes([0b00011011])],
                           extra=[png_chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9])),
                                  png_chunk(b"tRNS", bytes([255, 128, 0]))]),
    "sixteen_bit_2x1.png": png(2, 1, 16, 6, [struct.pack(">8H", 65535, 0, 0, 32768, 0, 65535, 0, 65535)]),
    "grey_alpha_2x2.png": png(2, 2, 8, 4, [bytes([200, 100, 50, 255]), bytes([0, 0, 255, 10])]),
}
HOSTILE_IMAGES = {
    "broken_zlib.png": b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 0, 0, 0, 0))
                       + png_chunk(b"IDAT", b"\x78\x9c\xff\xff\xff\xff") + png_chunk(b"IEND", b""),
    "cut.png": IMAGES["rgba_3x2.png"][:50],
    "huge_size.png": png(0x7FFFFFFF, 1, 8, 0, [b"\0"]),
    # Found by the image fuzzer: the image library's 16-bit anymap reader reads past a short file.
    "anymap_sample_range_above_16_bits.ppm": b"P626 66626 66666",
    "anymap_16_bit_cut_short.ppm": b"P626 6626 666" + bytes(40),
}

# Sprite sheets over the 64 x 64 "sheet.png": the framework's own (version 2) and TexturePacker's.
FRAMEWORK_SHEET = {
    "version": 2, "texture": "sheet.png", "sprite_width": 16, "sprite_height": 16,
    "sprite_maps": [{"name": "grid", "width": 16, "height": 16},
                    {"name": "offset", "width": 8, "height": 8, "x": 32, "y": 32}],
    "sprites": [
        {"name": "hero", "x": 4, "y": 8, "width": 12, "height": 6},
        {"name": "default_size", "x": 16, "y": 16},
        {"name": "coin", "sprite_map": "grid", "map_index": 5},
        {"name": "gem", "sprite_map": "grid", "map_column": 3, "map_row": 2},
        {"name": "walker", "x": 0, "y": 48, "width": 8, "height": 8, "animations": [
            "spin",
            {"name": "step", "sequence": {"start": 0, "count": 4}},
            {"name": "look", "sequence": ["hero", "coin"]}]},
    ],
    "animations": [{"name": "spin", "sequence": ["coin", "gem", "coin"]}],
}
PACKED_SHEET = {
    "frames": [
        {"filename": "left.png", "frame": {"x": 0, "y": 0, "w": 32, "h": 32}, "rotated": False,
         "trimmed": False},
        {"filename": "right.png", "frame": {"x": 32, "y": 0, "w": 32, "h": 64}, "rotated": False,
         "trimmed": False, "spriteSourceSize": {"x": 0, "y": 0, "w": 32, "h": 64},
         "sourceSize": {"w": 32, "h": 64}},
    ],
    "meta": {"image": "sheet.png", "size": {"w": 64, "h": 64}},
}
SHEETS = {
    "framework_sheet.json": json.dumps(FRAMEWORK_SHEET, indent=1) + "\n",
    "texture_packer_sheet.json": json.dumps(PACKED_SHEET, indent=1) + "\n",
}
HOSTILE_SHEETS = {
    "zero_map.json": json.dumps(dict(FRAMEWORK_SHEET, sprite_maps=[{"name": "grid", "width": 0, "height": 0}]))
                     + "\n",
    "far_frames.json": json.dumps(dict(FRAMEWORK_SHEET, sprites=[
        {"name": "far", "x": 65535, "y": 65535, "width": 65535, "height": 65535},
        {"name": "mapped", "sprite_map": "grid", "map_index": 4294967295}])) + "\n",
    "missing_texture.json": '{ "version": 2, "texture": "nowhere.png", "sprites": [] }\n',
    "map_padding.json": json.dumps(dict(FRAMEWORK_SHEET, sprite_maps=[
        {"name": "grid", "width": 16, "height": 16, "padding_x": 1}])) + "\n",
    "rotated_frame.json": json.dumps(dict(PACKED_SHEET, frames=[
        {"filename": "turned.png", "frame": {"x": 0, "y": 0, "w": 16, "h": 32}, "rotated": True,
         "trimmed": True}])) + "\n",
}


def write(folder, name, content):
    path = os.path.join(ROOT, folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(content.encode("utf-8") if isinstance(content, str) else content)


def main():
    for folder, normal, hostile in [
        (os.path.join("saves", "profiles"), PROFILES, HOSTILE_PROFILES),
        (os.path.join("saves", "settings"), SETTINGS, HOSTILE_SETTINGS),
        (os.path.join("saves", "queues"), QUEUES, HOSTILE_QUEUES),
        ("audio", WAVS, HOSTILE_WAVS),
        ("images", IMAGES, HOSTILE_IMAGES),
        ("sprite_sheets", SHEETS, HOSTILE_SHEETS),
    ]:
        for name, content in normal.items():
            write(folder, name, content)
        for name, content in hostile.items():
            write(folder, os.path.join("hostile", name), content)


if __name__ == "__main__":
    main()
