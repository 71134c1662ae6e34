#!/usr/bin/env python3
"""The icon's pictures: the sizes drawn from the design are true to the hand-drawn picture, and
make_icon.py writes each picture as the image its size takes.

    icon_pictures_test.py RES_FOLDER
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

RES = sys.argv.pop(1)
sys.path.insert(0, RES)
import draw_icon  # noqa: E402
import make_icon  # noqa: E402


class IconPictures(unittest.TestCase):
    def test_the_design_drawn_at_32_pixels_is_the_hand_drawn_picture(self):
        """The same outline pixel for pixel, and the tick's shades within a few steps on
        average: a tick or a corner a pixel off differs by far more."""
        width, height, hand_drawn = make_icon.read_png(os.path.join(RES, "tickwell-32.png"))
        drawn = [pixel for row in draw_icon.draw(width) for pixel in row]
        self.assertEqual([pixel is None for pixel in hand_drawn],
                         [pixel[3] < 128 for pixel in drawn])
        shades = [abs(a[0] - b[0]) for a, b in zip(hand_drawn, drawn) if a]
        self.assertLess(sum(shades) / len(shades), 4)

    def test_each_picture_becomes_the_image_of_its_kind(self):
        """A palette picture 16 colours, an RGBA one 32 bits with its alpha, one of 256 pixels
        the PNG it is; the directory names each size."""
        with tempfile.TemporaryDirectory() as scratch:
            pictures = [os.path.join(RES, "tickwell-16.png")]
            for size in (24, 256):
                pictures.append(os.path.join(scratch, "%d.png" % size))
                subprocess.run([sys.executable, os.path.join(RES, "draw_icon.py"), str(size),
                                pictures[-1]], check=True)
            icon = os.path.join(scratch, "icon.ico")
            subprocess.run([sys.executable, os.path.join(RES, "make_icon.py"), icon, *pictures],
                           check=True)
            with open(icon, "rb") as file:
                data = file.read()
            with open(pictures[-1], "rb") as file:
                png = file.read()
        self.assertEqual(struct.unpack("<HHH", data[:6]), (0, 1, 3))
        entries = [struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i]) for i in range(3)]
        self.assertEqual([entry[:6] for entry in entries],
                         [(16, 16, 16, 0, 1, 4), (24, 24, 0, 0, 1, 32), (0, 0, 0, 0, 1, 32)])
        images = [data[offset:offset + size] for *_, size, offset in entries]
        headers = [struct.unpack("<IiiHH", image[:16]) for image in images[:2]]
        self.assertEqual(headers, [(40, 16, 32, 1, 4), (40, 24, 48, 1, 32)])
        # The 24-pixel image bottom-up, in BGRA: a row through the tick as drawn.
        row = draw_icon.draw(24)[12]
        start = 40 + (23 - 12) * 24 * 4
        self.assertEqual(images[1][start:start + 24 * 4],
                         bytes(v for r, g, b, a in row for v in (b, g, r, a)))
        self.assertEqual(images[2], png)


if __name__ == "__main__":
    unittest.main()
