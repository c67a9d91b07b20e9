"""The canvas of the suite's program icons (resources/make_icon.py of app/ui,
filtertool/ui and pidtool/ui): filled rectangles and rings on a 128 x 128 RGBA
square, written as a PNG with the standard library only."""
import math
import os
import struct
import zlib

N = 128


class Canvas:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * N for _ in range(N)]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(N, y1)):
            for x in range(max(0, x0), min(N, x1)):
                self.px[y][x] = c

    def ring(self, cx, cy, r, w, c):
        for y in range(N):
            for x in range(N):
                if abs(math.hypot(x - cx, y - cy) - r) <= w / 2:
                    self.px[y][x] = c

    def save_png(self, script, name):
        """Writes the picture as NAME beside the script that drew it."""
        raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in self.px)

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(os.path.join(os.path.dirname(os.path.abspath(script)), name), "wb") as f:
            f.write(png)
