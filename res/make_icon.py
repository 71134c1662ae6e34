#!/usr/bin/env python3
"""Writes a Windows icon of 16-colour (4 bits per pixel) images from palette PNGs.

    make_icon.py OUTPUT.ico INPUT.png...

Each PNG is an 8-bit palette image whose pixels are opaque or wholly transparent and which
uses at most 16 opaque colours; transparent pixels go to the icon's mask. The output depends
only on the inputs, so a build makes the same icon every time.
"""

import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG file" % path)
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.setdefault(kind, []).append(data[at + 8:at + 8 + length])
        at += 12 + length
    width, height, depth, colour_type, _, _, interlace = struct.unpack(
        ">IIBBBBB", chunks[b"IHDR"][0])
    if depth != 8 or colour_type != 3 or interlace != 0:
        raise ValueError("%s: needs an 8-bit, non-interlaced palette image" % path)
    palette = chunks[b"PLTE"][0]
    colours = [tuple(palette[i:i + 3]) for i in range(0, len(palette), 3)]
    alpha = list(chunks.get(b"tRNS", [b""])[0])
    alpha += [255] * (len(colours) - len(alpha))
    raw = zlib.decompress(b"".join(chunks[b"IDAT"]))
    rows, previous = [], bytes(width)
    for y in range(height):
        line = raw[y * (width + 1):(y + 1) * (width + 1)]
        row = bytearray(unfilter(line[0], line[1:], previous))
        rows.append(row)
        previous = row
    pixels = []
    for row in rows:
        for index in row:
            if alpha[index] not in (0, 255):
                raise ValueError("%s: a partly transparent pixel" % path)
            pixels.append(None if alpha[index] == 0 else colours[index])
    return width, height, pixels


def unfilter(kind, line, previous):
    out = bytearray(len(line))
    for i, value in enumerate(line):
        left = out[i - 1] if i else 0
        up = previous[i]
        corner = previous[i - 1] if i else 0
        if kind == 0:
            guess = 0
        elif kind == 1:
            guess = left
        elif kind == 2:
            guess = up
        elif kind == 3:
            guess = (left + up) // 2
        elif kind == 4:
            p = left + up - corner
            guess = min((abs(p - left), 0, left), (abs(p - up), 1, up),
                        (abs(p - corner), 2, corner))[2]
        else:
            raise ValueError("unknown PNG filter %d" % kind)
        out[i] = (value + guess) & 0xFF
    return out


def padded(row):
    return row + bytes(-len(row) % 4)


def icon_image(width, height, pixels):
    """A BITMAPINFOHEADER, 16-entry palette, 4-bit colour rows and 1-bit mask rows."""
    palette = [(0, 0, 0)]
    for colour in pixels:
        if colour is not None and colour not in palette:
            palette.append(colour)
    if len(palette) > 16:
        raise ValueError("more than 16 colours")
    palette += [(0, 0, 0)] * (16 - len(palette))
    colour_rows, mask_rows = [], []
    for y in reversed(range(height)):  # bottom-up
        line = pixels[y * width:(y + 1) * width]
        nibbles = [0 if c is None else palette.index(c) for c in line]
        colour_rows.append(padded(bytes(
            (nibbles[x] << 4) | (nibbles[x + 1] if x + 1 < width else 0)
            for x in range(0, width, 2))))
        bits = bytearray((width + 7) // 8)
        for x, colour in enumerate(line):
            if colour is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask_rows.append(padded(bytes(bits)))
    body = b"".join(colour_rows) + b"".join(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, len(body), 0, 0,
                         16, 0)
    table = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    return header + table + body


def main(output, inputs):
    images = [(w, h, icon_image(w, h, p)) for w, h, p in map(read_png, inputs)]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries, bodies = b"", b""
    for width, height, image in images:
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 16, 0, 1, 4,
                               len(image), offset)
        offset += len(image)
        bodies += image
    with open(output, "wb") as file:
        file.write(directory + entries + bodies)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: make_icon.py OUTPUT.ico INPUT.png...")
    main(sys.argv[1], sys.argv[2:])
