#!/usr/bin/env python3
"""Writes a Windows icon from PNG pictures, one image for each.

    make_icon.py OUTPUT.ico INPUT.png...

A palette PNG (8 bits, pixels opaque or wholly transparent, at most 16 opaque colours) becomes
a 16-colour (4 bits per pixel) image, its transparent pixels the icon's mask. An RGBA PNG
(8 bits a channel) becomes a 32-bit image with its alpha, or, at 256 pixels, is kept as the PNG
it is, the form of the large sizes since Windows Vista. The output depends only on the inputs, so
a build makes the same icon every time.
"""

import struct
import sys
import zlib


def read_png(path):
    """The picture's width, height and pixels: for a palette image each an (r, g, b), or None
    where it is transparent; for an RGBA image each an (r, g, b, a)."""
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
    if depth != 8 or colour_type not in (3, 6) or interlace != 0:
        raise ValueError("%s: needs an 8-bit, non-interlaced palette or RGBA image" % path)
    step = 1 if colour_type == 3 else 4
    raw = zlib.decompress(b"".join(chunks[b"IDAT"]))
    stride = width * step + 1
    rows, previous = [], bytes(width * step)
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        row = bytes(unfilter(line[0], line[1:], previous, step))
        rows.append(row)
        previous = row
    if colour_type == 6:
        return width, height, [tuple(row[x:x + 4]) for row in rows for x in range(0, len(row), 4)]
    palette = chunks[b"PLTE"][0]
    colours = [tuple(palette[i:i + 3]) for i in range(0, len(palette), 3)]
    alpha = list(chunks.get(b"tRNS", [b""])[0])
    alpha += [255] * (len(colours) - len(alpha))
    pixels = []
    for row in rows:
        for index in row:
            if alpha[index] not in (0, 255):
                raise ValueError("%s: a partly transparent pixel" % path)
            pixels.append(None if alpha[index] == 0 else colours[index])
    return width, height, pixels


def unfilter(kind, line, previous, step):
    """A row's bytes before PNG's filter; step is the bytes of a pixel."""
    out = bytearray(len(line))
    for i, value in enumerate(line):
        left = out[i - step] if i >= step else 0
        up = previous[i]
        corner = previous[i - step] if i >= step else 0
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


def mask_rows(width, height, transparent):
    """The 1-bit mask, bottom-up: a set bit where transparent(x, y)."""
    rows = []
    for y in reversed(range(height)):
        bits = bytearray((width + 7) // 8)
        for x in range(width):
            if transparent(x, y):
                bits[x // 8] |= 0x80 >> (x % 8)
        rows.append(padded(bytes(bits)))
    return b"".join(rows)


def bitmap_header(width, height, bits, body, colours):
    return struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0, len(body), 0, 0,
                       colours, 0)


def sixteen_colour_image(width, height, pixels):
    """A BITMAPINFOHEADER, 16-entry palette, 4-bit colour rows and 1-bit mask rows."""
    palette = [(0, 0, 0)]
    for colour in pixels:
        if colour is not None and colour not in palette:
            palette.append(colour)
    if len(palette) > 16:
        raise ValueError("more than 16 colours")
    palette += [(0, 0, 0)] * (16 - len(palette))
    colour_rows = []
    for y in reversed(range(height)):  # bottom-up
        line = pixels[y * width:(y + 1) * width]
        nibbles = [0 if c is None else palette.index(c) for c in line]
        colour_rows.append(padded(bytes(
            (nibbles[x] << 4) | (nibbles[x + 1] if x + 1 < width else 0)
            for x in range(0, width, 2))))
    body = b"".join(colour_rows) + mask_rows(
        width, height, lambda x, y: pixels[y * width + x] is None)
    table = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    return bitmap_header(width, height, 4, body, 16) + table + body


def true_colour_image(width, height, pixels):
    """A BITMAPINFOHEADER, 32-bit BGRA rows and 1-bit mask rows."""
    colour_rows = b"".join(
        bytes(v for r, g, b, a in pixels[y * width:(y + 1) * width] for v in (b, g, r, a))
        for y in reversed(range(height)))
    body = colour_rows + mask_rows(width, height, lambda x, y: pixels[y * width + x][3] == 0)
    return bitmap_header(width, height, 32, body, 0) + body


def icon_image(path):
    """The picture's width, height, bits per pixel and the image as the icon holds it."""
    width, height, pixels = read_png(path)
    if pixels[0] is None or len(pixels[0]) == 3:
        return width, height, 4, sixteen_colour_image(width, height, pixels)
    if width >= 256:
        with open(path, "rb") as file:
            return width, height, 32, file.read()
    return width, height, 32, true_colour_image(width, height, pixels)


def main(output, inputs):
    images = [icon_image(path) for path in inputs]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries, bodies = b"", b""
    for width, height, bits, image in images:
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 16 if bits == 4 else 0,
                               0, 1, bits, len(image), offset)
        offset += len(image)
        bodies += image
    with open(output, "wb") as file:
        file.write(directory + entries + bodies)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: make_icon.py OUTPUT.ico INPUT.png...")
    main(sys.argv[1], sys.argv[2:])
