#!/usr/bin/env python3
"""Draws KD20.png, the program icon (a chip with pins and a CAM symbol on a
dark square), as a 128 x 128 RGBA PNG with the standard library only.
Run it again after a change: python3 make_icon.py"""
import struct
import zlib

N = 128
px = [[(0, 0, 0, 0)] * N for _ in range(N)]


def rect(x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(N, y1)):
        for x in range(max(0, x0), min(N, x1)):
            px[y][x] = c


rect(8, 8, 120, 120, (16, 24, 40, 255))          # background
rect(28, 28, 100, 100, (230, 60, 60, 255))       # chip outline (active red)
rect(32, 32, 96, 96, (0, 0, 0, 255))             # chip body
for i in range(4):                                # pins on every side
    p = 36 + i * 16
    rect(p, 16, p + 6, 28, (200, 200, 200, 255))
    rect(p, 100, p + 6, 112, (200, 200, 200, 255))
    rect(16, p, 28, p + 6, (200, 200, 200, 255))
    rect(100, p, 112, p + 6, (200, 200, 200, 255))
rect(44, 48, 84, 80, (255, 255, 255, 255))        # a CAM symbol
rect(47, 51, 81, 77, (51, 204, 255, 255))
for k in range(24):                               # a triangle (gain) inside
    rect(52 + k, 54 + k // 2, 53 + k, 74 - k // 2, (0, 0, 128, 255))

raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in px)


def chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
open("KD20.png", "wb").write(png)
