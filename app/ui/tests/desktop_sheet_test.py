#!/usr/bin/python3
"""The schematic sheet as a user sees it, on an X display of the test's own.

Runs inside its own dbus-run-session (ctest starts it so) and starts its own X
server (desktop_session.py). For each of three example circuits a KD20 opens
the file; the test reads where the model puts the chip, a CAM and an IO cell
over the KD20's automation bus, finds the chip's outline on the screen (the
active chip's red top band) to map the sheet onto the screen, clicks the CAM
with the mouse and checks the pixels there: the CAM's white body before, the
selection colour after, the IO cell's body and its name below it. The three
pictures of the selections are kept as PNG files in SHOTS_FOLDER (the test's
artefacts).

    desktop_sheet_test.py KD20 EXAMPLES_FOLDER WORK_FOLDER SHOTS_FOLDER
"""
import os
import shutil
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (Kd20, SCREEN, band, grab,  # noqa: E402
                             session_environment, start_x_server, wait_for)

KD20, EXAMPLES, WORK, SHOTS = sys.argv[1:5]
del sys.argv[1:5]

WINDOW = (0, 0, 1300, 900)
SELECTED = (255, 128, 128)     # the display page's selected item colour
WHITE = (255, 255, 255)
BASE_OFFSET = 0.2              # a CAM's automation position lies 0.2 inside its corner
PIXELS_PER_UNIT = 10.0         # at zoom 1


def count(picture, box, test):
    left, top, right, bottom = (int(round(v)) for v in box)
    return sum(1 for y in range(top, bottom) for x in range(left, right)
               if test(picture.pixel(x, y)))


def at(picture, point):
    return picture.pixel(int(point[0]), int(point[1]))


def near(pixel, colour, tolerance=2):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def setUpModule():
    global server, display, env, bus
    server, display = start_x_server()
    env = session_environment(WORK, display)
    os.makedirs(SHOTS, exist_ok=True)
    bus = dbus.SessionBus()


def tearDownModule():
    server.terminate()
    server.wait()


class ASelectedCamIsHighlightedWhereTheModelPutsIt(unittest.TestCase):
    def open(self, example):
        """A KD20 opened on a copy of the example; (kd20, chip, cam, io cell)."""
        copy = os.path.join(WORK, example)
        shutil.copyfile(os.path.join(EXAMPLES, example), copy)
        kd20 = Kd20(bus, env, WINDOW, KD20, (copy,))
        self.addCleanup(kd20.quit)
        chips = wait_for(kd20.chips)
        self.assertEqual(len(chips or []), 1, example)
        chip = chips[0]
        cams = kd20.items(kd20.get(chip, "IChip", "Cams"), "ICams")
        cells = kd20.items(kd20.get(chip, "IChip", "IOCells"), "IIOCells")
        self.assertTrue(cams and cells, example)
        kd20.focus()
        kd20.move_to_screen(SCREEN[0] - 5, SCREEN[1] - 5)  # no hover look on the sheet
        # The first paints are over (the view fitted to the circuit) when the
        # picture stays the same.
        shown = wait_for(lambda: (lambda a, b: a.rgb == b.rgb and a)(grab(display, WINDOW),
                                                                     grab(display, WINDOW)))
        self.assertTrue(shown, example)
        return kd20, chip, cams[0], cells[0]

    def check_example(self, example):
        kd20, chip, cam, cell = self.open(example)
        before = grab(display)
        left, right, top = band(before)
        scale = (right - left) / float(kd20.get(chip, "IChip", "Width"))
        zoom = scale / PIXELS_PER_UNIT

        def corner(obj, iface):
            """The screen point of the object's symbol's top-left corner."""
            return (left + (float(kd20.get(obj, iface, "Left")) + BASE_OFFSET) * scale,
                    top + (float(kd20.get(obj, iface, "Top")) + BASE_OFFSET) * scale)

        cx, cy = corner(cam, "ICam")
        body = (cx + 3 * zoom, cy + 3 * zoom)  # inside the frame, clear of the drawing
        self.assertEqual(at(before, body), WHITE, "%s: the CAM's body at %s" % (example, body))
        self.assertFalse(bool(kd20.get(cam, "ICam", "Selected")))

        # The IO cell: its white body, its name below it outside the chip.
        ix, iy = corner(cell, "IIOCell")
        cell_body = (ix + 3 * zoom, iy + 3 * zoom)
        self.assertEqual(at(before, cell_body), WHITE, example)
        name = (left - 8 * scale, iy + 2 * scale, left, iy + 3.2 * scale)
        reddish = lambda p: p[0] > 180 and 90 < p[1] < 210 and 90 < p[2] < 210
        self.assertGreater(count(before, name, reddish), 20, "%s: the cell's name" % example)

        # Every IN and OUT cell shows its chip pin's pad (a black square, pixels 3 to 9 from
        # the symbol's edge) on the outer side of the chip's edge it sits on, and none on
        # the inner side, where the arrow's blue head or tail is.
        dark = lambda p: max(p) < 60
        chip_middle = (left + right) / 2.0
        for each in kd20.items(kd20.get(chip, "IChip", "IOCells"), "IIOCells"):
            name = str(kd20.get(each, "IIOCell", "Name"))
            if name in ("KV20inputMux", "AuxiliaryCell"):
                continue
            x0, y0 = corner(each, "IIOCell")
            width = float(kd20.get(each, "IIOCell", "Width")) * scale
            pads = [(x0 + a * zoom, y0 + 5 * zoom, x0 + b * zoom, y0 + 14 * zoom)
                    for a, b in ((2, 10), (40, 48))]
            on_left = x0 + width / 2 < chip_middle
            outer, inner = pads if on_left else pads[::-1]
            self.assertGreater(count(before, outer, dark), 8, "%s: %s's pad" % (example, name))
            self.assertEqual(count(before, inner, dark), 0, "%s: %s's inner side" % (example, name))

        # A click into the CAM's symbol selects it; its body takes the selection colour.
        kd20.click_screen(int(cx + 10 * zoom), int(cy + 10 * zoom))
        self.assertTrue(wait_for(lambda: bool(kd20.get(cam, "ICam", "Selected"))), example)
        kd20.move_to_screen(SCREEN[0] - 5, SCREEN[1] - 5)
        after = wait_for(lambda: (lambda p: near(at(p, body), SELECTED) and p)(grab(display)))
        self.assertTrue(after, "%s: %s at the CAM's body" % (example, at(grab(display), body)))
        after.save_png(os.path.join(SHOTS, os.path.splitext(example)[0] + ".png"))
        self.assertEqual(band(after), (left, right, top), "the view stayed where it was")
        self.assertEqual(at(after, cell_body), WHITE, "%s: the IO cell is not selected" % example)

    def test_zephan_gain_chain(self):
        self.check_example("zephan_gain_chain.kd2")

    def test_nimb_antialias_gain(self):
        self.check_example("nimb_antialias_gain.kd2")

    def test_lowpass_filter(self):
        self.check_example("lowpass_filter.kd2")


if __name__ == "__main__":
    unittest.main(verbosity=2)
