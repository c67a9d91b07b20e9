#!/usr/bin/env python3
"""Draws KorvanePID.png, the program icon (a controller's step response
settling on its set point, over a grid on a dark square, with the loop's
summing junction), as a 128 x 128 RGBA PNG with the standard library only.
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
icon.rect(16, 44, 112, 46, (220, 20, 0, 255))          # the set point
for x in range(16, 112):                          # an underdamped step response
    t = (x - 16) / 96 * 10
    v = 1 - math.exp(-0.45 * t) * (math.cos(1.6 * t) + 0.28 * math.sin(1.6 * t))
    y = int(100 - v * 55)
    icon.rect(x, y - 2, x + 1, y + 3, (51, 204, 255, 255))
icon.ring(88, 86, 12, 3, (255, 255, 255, 255))         # the summing junction
icon.rect(81, 85, 96, 88, (255, 255, 255, 255))
icon.rect(87, 79, 90, 94, (255, 255, 255, 255))

icon.save_png(__file__, "KorvanePID.png")
