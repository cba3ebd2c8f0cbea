#!/usr/bin/env python3
"""Draws the program's built-in pictures: the icon, the position marker and the
picture-window image. Run once; the PNGs are kept in resources/."""
import math
import struct
import zlib
from pathlib import Path


def write_png(path, width, height, pixels, channels):
    """pixels: function (x, y) -> tuple of `channels` bytes."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixels(x, y))
    colour_type = {3: 2, 4: 6}[channels]

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    Path(path).write_bytes(png)


def marker(x, y):
    # A pair of white square brackets framing a 40 x 24 window in the middle.
    opaque = x < 8 or x >= 48 or ((y < 8 or y > 31) and (x < 16 or x > 39))
    return (255, 255, 255, 255) if opaque else (0, 0, 0, 0)


def track_point(t):
    # A wandering path inside the unit disc, used by both pictures.
    r = 0.15 + 0.6 * t
    a = 9.0 * t
    return r * math.cos(a) + 0.08 * math.sin(23 * t), r * math.sin(a) + 0.08 * math.cos(17 * t)


def ramp(t):
    return (int(255 * t), 40, int(255 * (1 - t)))


def distance_to_track(px, py, samples):
    best, best_t = 1e9, 0.0
    for t, (sx, sy) in samples:
        d = (px - sx) ** 2 + (py - sy) ** 2
        if d < best:
            best, best_t = d, t
    return math.sqrt(best), best_t


def arena_picture(size, channels, line_width):
    samples = [(i / 400, track_point(i / 400)) for i in range(401)]
    half = size / 2

    def pixel(x, y):
        u, v = (x + 0.5 - half) / half, (y + 0.5 - half) / half
        r = math.hypot(u, v)
        if r > 0.98:
            colour, alpha = (0, 0, 0), 0
        elif r > 0.9:
            colour, alpha = (70, 90, 60), 255
        else:
            d, t = distance_to_track(u, v, samples)
            colour = ramp(t) if d < line_width else (200, 214, 180)
            alpha = 255
        return colour + ((alpha,) if channels == 4 else ())

    return pixel


def main():
    out = Path(__file__).resolve().parent.parent / "resources"
    write_png(out / "pointer.png", 56, 40, marker, 4)
    write_png(out / "sd-zivo256.png", 256, 256, arena_picture(256, 4, 0.045), 4)
    # The large picture is coarser to draw: sample the track less finely.
    write_png(out / "picture.png", 1024, 1024, arena_picture(1024, 3, 0.02), 3)


if __name__ == "__main__":
    main()
