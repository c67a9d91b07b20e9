#!/usr/bin/python3
"""A chip moved by a script while KD20's window is shown: the window shows everything on it
moved together, as after a drag with the mouse.

Runs inside its own dbus-run-session (ctest starts it so) and starts its own X server
(desktop_session.py). KD20 opens the low-pass example (its filter with a scope probe on its
output, input cell 1 with a generator on its pin and a scope probe on its output, wires and net
labels); the test finds the chip on the screen by its red top band and keeps the picture of the
chip with everything around it. The bus then sets the chip's Left and Top: the same picture shows
again exactly that far right and down (the cells, the filter, the wires, their labels, the
probes and the generator), and the old place is empty. The filter selected before stays the
one selected object. The pictures are kept in WORK_FOLDER.

    desktop_script_move_test.py KD20 EXAMPLE WORK_FOLDER
"""
import os
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (SCREEN, band, close_session, open_copy, open_session,  # noqa: E402
                             scope_probes, stable, wait_for)

KD20, EXAMPLE, WORK = sys.argv[1:4]
del sys.argv[1:4]

WINDOW = (0, 0, 1300, 900)
SIMULATOR = "/Application/Simulator"
SIDE = 140  # pixels beside the chip: the generator left of the input pins, the cells' names
MARGIN = 70  # above and below: the probes above the pins


class ScriptMovesTheChipWithAllOnIt(unittest.TestCase):
    def setUp(self):
        server, self.kd20 = open_session(WORK, WINDOW, KD20)
        self.addCleanup(close_session, server, self.kd20)
        self.display = self.kd20.env["DISPLAY"]
        open_copy(self.kd20, EXAMPLE, os.path.join(WORK, "lowpass.kd2"))

    def park(self):
        self.kd20.move_to_screen(SCREEN[0] - 5, SCREEN[1] - 5)
        return stable(self.display, WINDOW)

    def region(self, box):
        return stable(self.display, box)

    def test_the_window_shows_the_chip_moved_with_everything_on_it(self):
        kd20 = self.kd20
        chip = wait_for(kd20.chips)[0]
        cams = kd20.get(chip, "IChip", "Cams")
        lowpass = kd20.call(cams, "ICams", "Item", "LowPass1")
        kd20.set(lowpass, "ICam", "Selected", True)
        probes = scope_probes(kd20)
        kd20.focus()
        opened = self.park()
        opened.save_png(os.path.join(WORK, "opened.png"))
        left, right, top = band(opened)
        scale = (right - left) / float(kd20.get(chip, "IChip", "Width"))
        height = int(float(kd20.get(chip, "IChip", "Height")) * scale)
        # Whole pixels at the window's zoom, so that the picture moves by exactly that.
        dx, dy = 200, 100
        # The chip with what lies around it, as much of it as the sheet shows before and
        # after (the sheet's part of the window: above its scroll bar and status bar).
        box = (left - SIDE, top - MARGIN,
               min(right - left + 2 * SIDE, WINDOW[2] - 20 - dx - (left - SIDE)),
               min(height + 2 * MARGIN, WINDOW[3] - 50 - dy - (top - MARGIN)))
        self.assertGreater(box[0], 0)
        self.assertGreater(box[1], 0)
        self.assertGreater(box[2], 300, "the cells, the filter and their probes")
        self.assertGreater(box[3], 300)
        before = self.region(box)
        before.save_png(os.path.join(WORK, "chip-before.png"))
        status = kd20.status()

        for prop, pixels in (("Left", dx), ("Top", dy)):
            place = float(kd20.get(chip, "IChip", prop))
            kd20.set(chip, "IChip", prop, dbus.Double(place + pixels / scale))
        moved = self.park()
        moved.save_png(os.path.join(WORK, "moved.png"))
        new_box = (box[0] + dx, box[1] + dy) + box[2:]
        after = self.region(new_box)
        after.save_png(os.path.join(WORK, "chip-after.png"))
        self.assertLess(differing(before, after), 0.01,
                        "the chip shows with all on it where it went")
        self.assertGreater(differing(before, self.region(box)), 0.2,
                           "and no longer where it was")
        self.assertEqual(scope_probes(kd20), probes)
        self.assertEqual(kd20.status(), status, "no pointer's text in the status bar")
        self.assertTrue(kd20.get(lowpass, "ICam", "Selected"))
        self.assertFalse(kd20.get(chip, "IChip", "Selected"))


def differing(a, b):
    """The share of the pixels of two pictures of one size that differ."""
    pixels = a.width * a.height
    return sum(1 for i in range(0, 3 * pixels, 3) if a.rgb[i:i + 3] != b.rgb[i:i + 3]) / pixels


if __name__ == "__main__":
    unittest.main(verbosity=2)
