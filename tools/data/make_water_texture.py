#!/usr/bin/env python3
"""Writes data/textures/water.png, the tile of ripples the race's water scrolls.

The picture is near white with brighter crests and soft troughs: the drawing
multiplies it by the water's colour, so it shades that colour rather than
replacing it. Every wave repeats a whole number of times across the tile, so the
tile joins itself seamlessly on all four sides. Standard library only."""
import math
import os
import struct
import sys
import zlib

SIZE = 64


def shade(x, y):
    u, v = x / SIZE, y / SIZE
    # Two crossing swells bent by a slow wobble; whole periods keep the tile seamless.
    bend = 0.08 * math.sin(2 * math.pi * (2 * v + u))
    a = math.sin(2 * math.pi * (3 * u + bend + v))
    b = math.sin(2 * math.pi * (2 * v - u + 0.5 * bend))
    crest = max(0.0, (a + b) / 2) ** 6  # thin bright lines where the swells meet
    trough = (1 - (a * b + 1) / 2) * 0.10
    return min(1.0, 0.86 + 0.16 * crest - trough + 0.04)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            s = shade(x, y)
            # A touch bluer in the troughs, pure white on the crests.
            row += [round(255 * s * 0.97), round(255 * s * 0.99), round(255 * s)]
        rows.append(row)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "textures", "water.png")
    if len(sys.argv) > 1:
        out = sys.argv[1]
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
