#!/usr/bin/env python3
"""Draws the program's icon at any size, as an 8-bit RGBA PNG with smooth edges.

    draw_icon.py SIZE OUTPUT.png

The picture is the one of tickwell-16.png and tickwell-32.png, described here by its shapes on
their 32 by 32 grid: a blue square with rounded corners and a white tick of round strokes. The
sizes that have no hand-drawn picture are drawn from it, so that each is sharp at its own size
rather than a smaller picture stretched. The output depends only on SIZE.
"""

import math
import struct
import sys
import zlib

GRID = 32
BLUE = (31, 95, 168)
WHITE = (254, 254, 254)
SQUARE = (2.0, 2.0, 30.0, 30.0)  # left, top, right, bottom
CORNER = 6.0
TICK = [(8.5, 17.4), (14.5, 23.4), (24.5, 10.4)]  # the stroke's middle line
STROKE = 4.0


def square_distance(x, y):
    """Signed distance from the rounded square's edge, negative inside."""
    left, top, right, bottom = SQUARE
    cx, cy = (left + right) / 2, (top + bottom) / 2
    qx = abs(x - cx) - ((right - left) / 2 - CORNER)
    qy = abs(y - cy) - ((bottom - top) / 2 - CORNER)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - CORNER


def tick_distance(x, y):
    """Signed distance from the tick's edge, negative inside."""
    nearest = math.inf
    for (ax, ay), (bx, by) in zip(TICK, TICK[1:]):
        dx, dy = bx - ax, by - ay
        along = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        nearest = min(nearest, math.hypot(x - ax - along * dx, y - ay - along * dy))
    return nearest - STROKE / 2


def coverage(distance, pixel):
    """How much of a pixel a shape covers, from the distance of its centre to the edge."""
    return max(0.0, min(1.0, 0.5 - distance / pixel))


def draw(size):
    """The picture's rows, each a list of (r, g, b, a)."""
    pixel = GRID / size
    rows = []
    for row in range(size):
        line = []
        for column in range(size):
            x, y = (column + 0.5) * pixel, (row + 0.5) * pixel
            alpha = coverage(square_distance(x, y), pixel)
            white = coverage(tick_distance(x, y), pixel)
            colour = tuple(round(b + (w - b) * white) for b, w in zip(BLUE, WHITE))
            line.append(colour + (round(alpha * 255),) if alpha > 0 else (0, 0, 0, 0))
        rows.append(line)
    return rows


def png(rows):
    """An 8-bit RGBA PNG of the rows, unfiltered."""
    height, width = len(rows), len(rows[0])

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))

    raw = b"".join(b"\0" + bytes(v for pixel in line for v in pixel) for line in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 3 or not sys.argv[1].isdigit():
        sys.exit("usage: draw_icon.py SIZE OUTPUT.png")
    with open(sys.argv[2], "wb") as file:
        file.write(png(draw(int(sys.argv[1]))))
