#!/usr/bin/env python3
"""Writes the desktop icon at the sizes desktops look for (16 to 128 pixels)
from the 256-pixel master, app/dist/snackbox.png, into app/dist/icons/SIZE.png.

    /usr/bin/python3 tools/make_icons.py

Run it again after changing the master; the install rules take every size.
"""
import pathlib
import sys

from PIL import Image

SIZES = (16, 22, 24, 32, 48, 64, 128)


def main():
    dist = pathlib.Path(__file__).resolve().parent.parent / "app" / "dist"
    master = Image.open(dist / "snackbox.png").convert("RGBA")
    out = dist / "icons"
    out.mkdir(exist_ok=True)
    for size in SIZES:
        # Lanczos keeps the small sizes sharp; no metadata, so the files are the same run after run.
        master.resize((size, size), Image.LANCZOS).save(out / f"{size}.png", optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
