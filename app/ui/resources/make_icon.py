#!/usr/bin/env python3
"""Draws KD20.png, the program icon (a chip with pins and a CAM symbol on a
dark square), as a 128 x 128 RGBA PNG with the standard library only.
Run it again after a change: python3 make_icon.py"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "scripts"))
from icon_canvas import Canvas  # noqa: E402

icon = Canvas()

icon.rect(8, 8, 120, 120, (16, 24, 40, 255))          # background
icon.rect(28, 28, 100, 100, (230, 60, 60, 255))       # chip outline (active red)
icon.rect(32, 32, 96, 96, (0, 0, 0, 255))             # chip body
for i in range(4):                                # pins on every side
    p = 36 + i * 16
    icon.rect(p, 16, p + 6, 28, (200, 200, 200, 255))
    icon.rect(p, 100, p + 6, 112, (200, 200, 200, 255))
    icon.rect(16, p, 28, p + 6, (200, 200, 200, 255))
    icon.rect(100, p, 112, p + 6, (200, 200, 200, 255))
icon.rect(44, 48, 84, 80, (255, 255, 255, 255))        # a CAM symbol
icon.rect(47, 51, 81, 77, (51, 204, 255, 255))
for k in range(24):                               # a triangle (gain) inside
    icon.rect(52 + k, 54 + k // 2, 53 + k, 74 - k // 2, (0, 0, 128, 255))

icon.save_png(__file__, "KD20.png")
