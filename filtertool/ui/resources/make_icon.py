#!/usr/bin/env python3
"""Draws KorvaneFilter.png, the program icon (a low-pass magnitude curve over a
grid on a dark square), as a 128 x 128 RGBA PNG with the standard library only.
Run it again after a change: python3 make_icon.py"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "scripts"))
from icon_canvas import Canvas  # noqa: E402

icon = Canvas()

icon.rect(8, 8, 120, 120, (16, 24, 40, 255))           # background
icon.rect(16, 16, 112, 112, (0, 0, 0, 255))            # plot area
for k in range(17, 112, 19):                      # grid
    icon.rect(k, 16, k + 1, 112, (85, 85, 85, 255))
    icon.rect(16, k, 112, k + 1, (85, 85, 85, 255))
for x in range(16, 112):                          # a fourth-order low pass, in dB
    f = 10 ** ((x - 16) / 96 * 2 - 1)
    db = -10 * math.log10(1 + f ** 8)
    y = int(32 - db * 1.6)
    icon.rect(x, y - 2, x + 1, y + 3, (55, 150, 0, 255))
icon.rect(16, 34, 60, 36, (220, 20, 0, 255))           # the requirement mask
icon.rect(60, 34, 62, 96, (220, 20, 0, 255))

icon.save_png(__file__, "KorvaneFilter.png")
