#!/usr/bin/python3
"""Writes data/textures/water.png, the tile of ripples the race's water scrolls.

The picture is near white with brighter crests and soft troughs: the drawing
multiplies it by the water's colour, so it shades that colour rather than
replacing it. Every wave repeats a whole number of times across the tile, so the
tile joins itself seamlessly on all four sides."""
import math

from scene_writer import run, write_png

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


def pixel(x, y):
    s = shade(x, y)
    # A touch bluer in the troughs, pure white on the crests.
    return (round(255 * s * 0.97), round(255 * s * 0.99), round(255 * s))


def main():
    write_png("textures/water.png", SIZE, SIZE, pixel, mode="RGB")


if __name__ == "__main__":
    run(main)
