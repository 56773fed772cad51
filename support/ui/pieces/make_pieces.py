#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the sixteen frame pieces of the rounded panel as 8-bit palette BMP files.

A raised ("BORDER") and a sunken ("HOLE") frame are drawn on a 33 x 33 panel: a rounded outline,
a two-pixel bevel lit from the top left (raised) or the bottom right (sunken) and the face colour.
The pieces are cut from it: 16 x 16 corners, 1 x 16 top and bottom edges, 16 x 1 side edges. The
inner corner pixel (15, 15) of each NW piece is the panel's interior colour.

Run from anywhere: python3 make_pieces.py  (writes beside this script)
"""
import math
import os
import struct

SIZE = 33        # the drawn panel: 16 + 1 + 16
RADIUS = 9.0     # outer corner radius of the frame
SAMPLES = 4      # supersampling per axis, for smooth corners
OUTSIDE = (212, 208, 200)

FRAMES = {
    "BORDER": dict(face=(210, 210, 210), outline=(96, 96, 96), light=(255, 255, 255), shade=(150, 150, 150)),
    "HOLE": dict(face=(126, 147, 170), outline=(64, 72, 88), light=(180, 196, 214), shade=(70, 84, 102)),
}


def depth_and_normal(x, y):
    """Depth of a point inside the rounded square (negative outside) and its outward normal."""
    cx = min(max(x, RADIUS), SIZE - RADIUS)
    cy = min(max(y, RADIUS), SIZE - RADIUS)
    dx, dy = x - cx, y - cy
    dist = math.hypot(dx, dy)
    if dist > 0:
        return RADIUS - dist, (dx / dist, dy / dist)
    # On the straight parts: the nearest side gives depth and normal.
    sides = [(x, (-1.0, 0.0)), (SIZE - x, (1.0, 0.0)), (y, (0.0, -1.0)), (SIZE - y, (0.0, 1.0))]
    d, normal = min(sides, key=lambda s: s[0])
    return d, normal


def sample(frame, x, y, raised):
    depth, (nx, ny) = depth_and_normal(x, y)
    if depth < 0:
        return OUTSIDE
    if depth < 1:
        return frame["outline"]
    if depth < 3:
        lit = -(nx + ny) > 0  # the normal points up or left
        return frame["light"] if lit == raised else frame["shade"]
    return frame["face"]


def pixel(frame, px, py, raised):
    # The interior stays one exact colour; only the rim is smoothed.
    acc = [0, 0, 0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            c = sample(frame, px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES, raised)
            for i in range(3):
                acc[i] += c[i]
    n = SAMPLES * SAMPLES
    return tuple((v + n // 2) // n for v in acc)


def write_bmp(path, pixels):
    """pixels: rows top to bottom of (r, g, b); written as 8 bits per pixel with a palette."""
    height, width = len(pixels), len(pixels[0])
    palette = sorted({c for row in pixels for c in row})
    assert len(palette) <= 256
    index = {c: i for i, c in enumerate(palette)}
    stride = (width + 3) & ~3
    data = b"".join(bytes(index[c] for c in row) + bytes(stride - width) for row in reversed(pixels))
    palette_bytes = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    offset = 14 + 40 + len(palette_bytes)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835, len(palette), 0)
    with open(path, "wb") as f:
        f.write(header + info + palette_bytes + data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, frame in FRAMES.items():
        raised = name == "BORDER"
        panel = [[pixel(frame, x, y, raised) for x in range(SIZE)] for y in range(SIZE)]
        assert panel[15][15] == frame["face"]
        low, mid, high = range(0, 16), range(16, 17), range(17, SIZE)
        pieces = {
            "NW": (low, low), "N": (mid, low), "NE": (high, low),
            "W": (low, mid), "E": (high, mid),
            "SW": (low, high), "S": (mid, high), "SE": (high, high),
        }
        for piece, (columns, rows) in pieces.items():
            cut = [[panel[y][x] for x in columns] for y in rows]
            write_bmp(os.path.join(here, f"{name.lower()}_{piece.lower()}.bmp"), cut)


if __name__ == "__main__":
    main()
