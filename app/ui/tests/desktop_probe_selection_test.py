#!/usr/bin/python3
"""A CAM with an oscilloscope probe on its pin, selected by a rubber band and dragged with the
mouse, as a user does it; then the whole chip, whose input cell carries a signal generator;
then the CAM dragged out of the chip.

Runs inside its own dbus-run-session (ctest starts it so) and starts its own X server
(desktop_session.py). KD20 opens the low-pass example (the filter LowPass1 with a scope probe
on its output, a generator on input cell 1's pin); the test maps the sheet onto the screen by
the chip's red top band. A band drawn around the filter's symbol alone selects it with its
probe, which shows its selected picture. Dragged by its body, the filter moves (the bus gives
its new place) and the probe, still on its output over the bus, shows beside it at the new
place, in the drag's picture too. A band around the chip selects everything on it; dragged,
the chip takes the generator on input cell 1 along: its picture shows beside the pin at the
new place and no longer at the old. The filter pressed and dragged out of the chip loses its
probe: the bus lists it no more. The pictures are kept in WORK_FOLDER.

    desktop_probe_selection_test.py KD20 EXAMPLE WORK_FOLDER
"""
import os
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (SCREEN, Picture, band, changed_box, close_session,  # noqa: E402
                             grab, open_copy, open_session, scope_probes, settle, stable, wait_for,
                             xdotool)

KD20, EXAMPLE, WORK = sys.argv[1:4]
del sys.argv[1:4]

WINDOW = (0, 0, 1300, 900)
SIMULATOR = "/Application/Simulator"
BASE_OFFSET = 0.2  # a symbol's automation position lies 0.2 inside its corner
PICTURE = 32       # a probe's picture at zoom 1
PIXELS_PER_UNIT = 10.0  # at zoom 1; a symbol's drawing is in pixels at zoom 1
PIN_Y = 10              # an input cell's pin below its symbol's top, at zoom 1


class ProbesMoveWithTheirObjects(unittest.TestCase):
    def setUp(self):
        server, self.kd20 = open_session(WORK, WINDOW, KD20)
        self.addCleanup(close_session, server, self.kd20)
        self.display = self.kd20.env["DISPLAY"]
        open_copy(self.kd20, EXAMPLE, os.path.join(WORK, "lowpass.kd2"))

    def probes(self):
        return scope_probes(self.kd20)

    def generators(self):
        kd20 = self.kd20
        gens = kd20.items(kd20.get(SIMULATOR, "ISimulator", "SignalGenerators"),
                          "ISignalGenerators")
        return {g: str(kd20.get(kd20.get(g, "ISignalGenerator", "PrimaryContact"),
                                "IContact", "Name")) for g in gens}

    def place(self, obj, iface):
        return tuple(float(self.kd20.get(obj, iface, p)) for p in ("Left", "Top"))

    def park(self):
        self.kd20.move_to_screen(SCREEN[0] - 5, SCREEN[1] - 5)
        return stable(self.display, WINDOW)

    def drag_with_picture(self, start, end):
        """A left-button drag from one window point to another, the screen grabbed while
        the button is still down over the end point."""
        kd20 = self.kd20
        w = kd20.window
        steps = [(w[0] + start[0] + (end[0] - start[0]) * i // 4,
                  w[1] + start[1] + (end[1] - start[1]) * i // 4) for i in range(5)]
        xdotool(kd20.env, "mousemove", str(steps[0][0]), str(steps[0][1]))
        settle(kd20.pause)
        xdotool(kd20.env, "mousedown", "1")
        for x, y in steps[1:]:
            xdotool(kd20.env, "mousemove", str(x), str(y))
            settle(kd20.pause)
        during = stable(self.display, WINDOW)
        xdotool(kd20.env, "mouseup", "1")
        settle(kd20.pause)
        return during

    def region(self, box):
        return stable(self.display, box)

    def test_probes_go_with_the_cam_and_the_chip_they_are_on(self):
        kd20 = self.kd20
        chip = wait_for(kd20.chips)[0]
        cams = kd20.items(kd20.get(chip, "IChip", "Cams"), "ICams")
        lowpass = [c for c in cams if str(kd20.get(c, "ICam", "Name")) == "LowPass1"][0]
        cells = kd20.items(kd20.get(chip, "IChip", "IOCells"), "IIOCells")
        cell = [c for c in cells if str(kd20.get(c, "IIOCell", "Name")) == "InputCell1"][0]
        probes, generators = self.probes(), self.generators()
        self.assertEqual(sorted(probes.values()), ["InputCell1\\Vout", "LowPass1\\Out"])
        self.assertEqual(list(generators.values()), ["Vpin"])
        kd20.focus()
        opened = self.park()
        opened.save_png(os.path.join(WORK, "opened.png"))
        left, right, top = band(opened)
        scale = (right - left) / float(kd20.get(chip, "IChip", "Width"))
        picture = int(PICTURE * scale / PIXELS_PER_UNIT)
        cam = self.place(lowpass, "ICam")
        box = (int(left + (cam[0] + BASE_OFFSET) * scale),
               int(top + (cam[1] + BASE_OFFSET) * scale),
               int(float(kd20.get(lowpass, "ICam", "Width")) * scale),
               int(float(kd20.get(lowpass, "ICam", "Height")) * scale))
        # The probe on the filter's output stands above and right of the symbol's right
        # edge, a picture's size.
        probe_box = (box[0] + box[2] - 20, box[1] - picture // 2 - 10, picture + 30,
                     picture + 10)
        unselected = self.region(probe_box)

        # A band around the filter and its probe, drawn from an empty spot below its left.
        kd20.drag((box[0] - 15, box[1] + box[3] + 15),
                  (probe_box[0] + probe_box[2] + 5, probe_box[1] - 5))
        banded = self.park()
        banded.save_png(os.path.join(WORK, "banded.png"))
        self.assertTrue(kd20.get(lowpass, "ICam", "Selected"))
        self.assertFalse(kd20.get(chip, "IChip", "Selected"))
        selected = self.region(probe_box)
        self.assertIsNotNone(changed_box(unselected, selected, probe_box),
                             "the probe shows its selected picture")

        # Dragged by its body: the drag's picture holds the probe; dropped, the filter has
        # moved by the drag and the probe, on its output still, shows beside it.
        centre = (box[0] + box[2] // 2, box[1] + box[3] // 2)
        d = (100, 200)
        moved_probe_box = (probe_box[0] + d[0], probe_box[1] + d[1]) + probe_box[2:]
        empty = self.region(moved_probe_box)
        during = self.drag_with_picture(centre, (centre[0] + d[0], centre[1] + d[1]))
        during.save_png(os.path.join(WORK, "dragging.png"))
        self.assertIsNotNone(changed_box(empty, grab_box(during, moved_probe_box),
                                         moved_probe_box), "the probe is in the drag's picture")
        moved = self.park()
        moved.save_png(os.path.join(WORK, "moved.png"))
        now = self.place(lowpass, "ICam")
        self.assertAlmostEqual(now[0] - cam[0], d[0] / scale, delta=0.1)
        self.assertAlmostEqual(now[1] - cam[1], d[1] / scale, delta=0.1)
        self.assertEqual(self.probes(), probes, "the same probes on the same contacts")
        self.assertLess(differing(selected, self.region(moved_probe_box)), 0.05,
                        "the probe's picture shows where the filter went")
        self.assertGreater(differing(selected, self.region(probe_box)), 0.05,
                           "and no longer where it was")

        # A band around the whole chip; the chip dragged by its top band takes the
        # generator on input cell 1's pin along.
        pin = (int(left + (float(kd20.get(cell, "IIOCell", "Left")) + BASE_OFFSET) * scale),
               int(top + (float(kd20.get(cell, "IIOCell", "Top")) + BASE_OFFSET) * scale +
                   PIN_Y * scale / PIXELS_PER_UNIT))
        generator_box = (pin[0] - picture - 20, pin[1] - picture - 15, picture + 20,
                         picture + 20)
        kd20.click(WINDOW[2] - 100, WINDOW[3] - 100)  # nothing selected
        kd20.drag((left - 140, top - 40), (right + 150, WINDOW[3] - 100))
        self.park().save_png(os.path.join(WORK, "chip-banded.png"))
        self.assertTrue(kd20.get(chip, "IChip", "Selected"))
        generator = self.region(generator_box)
        chip_at = self.place(chip, "IChip")
        press = ((left + right) // 2, top + 20)
        dc = (200, 100)
        moved_generator_box = (generator_box[0] + dc[0], generator_box[1] + dc[1]) + \
            generator_box[2:]
        kd20.drag(press, (press[0] + dc[0], press[1] + dc[1]))
        chip_moved = self.park()
        chip_moved.save_png(os.path.join(WORK, "chip-moved.png"))
        now = self.place(chip, "IChip")
        self.assertAlmostEqual(now[0] - chip_at[0], dc[0] / scale, delta=0.1)
        self.assertAlmostEqual(now[1] - chip_at[1], dc[1] / scale, delta=0.1)
        self.assertEqual(self.generators(), generators, "the generator on the same pin")
        self.assertLess(differing(generator, self.region(moved_generator_box)), 0.05,
                        "the generator shows beside the pin where the chip went")
        self.assertGreater(differing(generator, self.region(generator_box)), 0.05,
                           "and no longer where it was")

        # The filter pressed and dragged out of the chip: its probe goes, the other stays.
        kd20.click(WINDOW[2] - 60, WINDOW[3] - 60)
        centre = (centre[0] + d[0] + dc[0], centre[1] + d[1] + dc[1])
        kd20.drag(centre, (150, 600))
        self.park().save_png(os.path.join(WORK, "out-of-the-chip.png"))
        self.assertEqual(kd20.status(), "Place selection with mouse.")
        self.assertEqual(sorted(self.probes().values()), ["InputCell1\\Vout"])
        self.assertEqual(self.generators(), generators)


def grab_box(picture, box):
    """The part of a picture of the window that a box of the screen covers."""
    rows = b"".join(picture.rgb[3 * (picture.width * y + box[0]):
                                3 * (picture.width * y + box[0] + box[2])]
                    for y in range(box[1], box[1] + box[3]))
    return Picture(box[2], box[3], rows)


def differing(a, b):
    """The share of the pixels of two pictures of one size that differ."""
    pixels = a.width * a.height
    return sum(1 for i in range(0, 3 * pixels, 3) if a.rgb[i:i + 3] != b.rgb[i:i + 3]) / pixels


if __name__ == "__main__":
    unittest.main(verbosity=2)
