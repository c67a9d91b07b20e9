#!/usr/bin/env python3
"""Draws KorvaneFilter.png, the program icon (a low-pass magnitude curve over a
grid on a dark square), as a 128 x 128 RGBA PNG with the standard library only.
Run it again after a change: python3 make_icon.py"""
import math
import struct
import zlib

N = 128
px = [[(0, 0, 0, 0)] * N for _ in range(N)]


def rect(x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(N, y1)):
        for x in range(max(0, x0), min(N, x1)):
            px[y][x] = c


rect(8, 8, 120, 120, (16, 24, 40, 255))           # background
rect(16, 16, 112, 112, (0, 0, 0, 255))            # plot area
for k in range(17, 112, 19):                      # grid
    rect(k, 16, k + 1, 112, (85, 85, 85, 255))
    rect(16, k, 112, k + 1, (85, 85, 85, 255))
for x in range(16, 112):                          # a fourth-order low pass, in dB
    f = 10 ** ((x - 16) / 96 * 2 - 1)
    db = -10 * math.log10(1 + f ** 8)
    y = int(32 - db * 1.6)
    rect(x, y - 2, x + 1, y + 3, (55, 150, 0, 255))
rect(16, 34, 60, 36, (220, 20, 0, 255))           # the requirement mask
rect(60, 34, 62, 96, (220, 20, 0, 255))

raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in px)


def chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
open("KorvaneFilter.png", "wb").write(png)
