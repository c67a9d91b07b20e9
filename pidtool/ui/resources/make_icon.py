#!/usr/bin/env python3
"""Draws KorvanePID.png, the program icon (a controller's step response
settling on its set point, over a grid on a dark square, with the loop's
summing junction), as a 128 x 128 RGBA PNG with the standard library only.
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


def ring(cx, cy, r, w, c):
    for y in range(N):
        for x in range(N):
            if abs(math.hypot(x - cx, y - cy) - r) <= w / 2:
                px[y][x] = c


rect(8, 8, 120, 120, (16, 24, 40, 255))           # background
rect(16, 16, 112, 112, (0, 0, 0, 255))            # plot area
for k in range(17, 112, 19):                      # grid
    rect(k, 16, k + 1, 112, (85, 85, 85, 255))
    rect(16, k, 112, k + 1, (85, 85, 85, 255))
rect(16, 44, 112, 46, (220, 20, 0, 255))          # the set point
for x in range(16, 112):                          # an underdamped step response
    t = (x - 16) / 96 * 10
    v = 1 - math.exp(-0.45 * t) * (math.cos(1.6 * t) + 0.28 * math.sin(1.6 * t))
    y = int(100 - v * 55)
    rect(x, y - 2, x + 1, y + 3, (51, 204, 255, 255))
ring(88, 86, 12, 3, (255, 255, 255, 255))         # the summing junction
rect(81, 85, 96, 88, (255, 255, 255, 255))
rect(87, 79, 90, 94, (255, 255, 255, 255))

raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in px)


def chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
open("KorvanePID.png", "wb").write(png)
