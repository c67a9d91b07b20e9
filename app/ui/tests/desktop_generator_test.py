#!/usr/bin/python3
"""A signal generator dropped on an input cell's single pin, as a user does it.

Runs inside its own dbus-run-session (ctest starts it so) and starts its own X
server (desktop_session.py). KD20 opens the low-pass example; the test maps the
sheet onto the screen by the active chip's red top band, types G (Create
Signal Generator), moves the mouse so that the new generator's arrow points
at input cell 2's pin (a cell of one pin: the differential generator takes it
single-ended) and clicks. The generator is on the circuit, on that pin, and
shows on the screen beside it; the picture is kept in WORK_FOLDER.

    desktop_generator_test.py KD20 EXAMPLE WORK_FOLDER
"""
import os
import shutil
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (Kd20, SCREEN, band, changed_box, grab,  # noqa: E402
                             session_environment, start_x_server, wait_for)

KD20, EXAMPLE, WORK = sys.argv[1:4]
del sys.argv[1:4]

WINDOW = (0, 0, 1300, 900)
SIMULATOR = "/Application/Simulator"
BASE_OFFSET = 0.2       # a symbol's automation position lies 0.2 inside its corner
PIXELS_PER_UNIT = 10.0  # at zoom 1; a symbol's drawing is in pixels at zoom 1
PIN = (0, 10)           # the input cell's pin in its symbol's drawing
PICTURE = 32            # a generator's picture at zoom 1


class GeneratorDrop(unittest.TestCase):
    def setUp(self):
        self.server, self.display = start_x_server()
        self.addCleanup(self.server.wait)
        self.addCleanup(self.server.terminate)
        env = session_environment(WORK, self.display)
        circuit = os.path.join(WORK, "lowpass.kd2")
        shutil.copyfile(EXAMPLE, circuit)
        self.kd20 = Kd20(dbus.SessionBus(), env, WINDOW, KD20, (circuit,))
        self.addCleanup(self.kd20.quit)

    def generators(self):
        generators = self.kd20.get(SIMULATOR, "ISimulator", "SignalGenerators")
        return self.kd20.items(generators, "ISignalGenerators")

    def test_the_generator_takes_the_pin_and_shows(self):
        kd20 = self.kd20
        chips = wait_for(kd20.chips)
        self.assertTrue(chips)
        chip = chips[0]
        cells = kd20.items(kd20.get(chip, "IChip", "IOCells"), "IIOCells")
        cell = [c for c in cells if str(kd20.get(c, "IIOCell", "Name")) == "InputCell2"][0]
        pin = [c for c in kd20.items(kd20.get(cell, "IIOCell", "Contacts"), "IContacts")
               if str(kd20.get(c, "IContact", "Name")) == "Vpin"]
        self.assertEqual(len(pin), 1, "input cell 2 has one pin")
        existing = set(self.generators())
        self.assertNotIn(str(pin[0]), [str(kd20.get(g, "ISignalGenerator", "PrimaryContact"))
                                       for g in existing])
        kd20.focus()
        kd20.move_to_screen(SCREEN[0] - 5, SCREEN[1] - 5)
        before = wait_for(lambda: (lambda a, b: a.rgb == b.rgb and a)(
            grab(self.display, WINDOW), grab(self.display, WINDOW)))
        self.assertTrue(before)
        left, right, top = band(before)
        scale = (right - left) / float(kd20.get(chip, "IChip", "Width"))
        zoom = scale / PIXELS_PER_UNIT
        pin_at = (left + (float(kd20.get(cell, "IIOCell", "Left")) + BASE_OFFSET) * scale +
                  PIN[0] * zoom,
                  top + (float(kd20.get(cell, "IIOCell", "Top")) + BASE_OFFSET) * scale +
                  PIN[1] * zoom)
        # A new generator hangs from the pointer by its picture's middle; a differential
        # one aims its upper arrow, whose tip lies half a picture right of the pointer.
        half = int(PICTURE * zoom) // 2
        pointer = (int(round(pin_at[0])) - (half - 2), int(round(pin_at[1])) + 3)
        kd20.keys("g")
        kd20.move_to_screen(pointer[0] - 40, pointer[1] - 40)
        kd20.move_to_screen(*pointer)
        dragged = grab(self.display, WINDOW)
        self.assertIsNotNone(changed_box(before, dragged, WINDOW), "the generator follows")
        kd20.click_screen(*pointer)
        placed = wait_for(lambda: [g for g in self.generators() if g not in existing], 10)
        self.assertEqual(len(placed or []), 1, "the drop placed one generator")
        self.assertEqual(str(kd20.get(placed[0], "ISignalGenerator", "PrimaryContact")),
                         str(pin[0]))
        kd20.move_to_screen(SCREEN[0] - 5, SCREEN[1] - 5)
        after = wait_for(lambda: (lambda a, b: a.rgb == b.rgb and a)(
            grab(self.display, WINDOW), grab(self.display, WINDOW)))
        after.save_png(os.path.join(WORK, "generator-on-input-cell.png"))
        # It shows on the sheet, left of the pin (outside the chip) and reaching it.
        box = changed_box(before, after, WINDOW)
        self.assertIsNotNone(box, "the generator shows")
        self.assertLessEqual(box[0], pin_at[0] - half, box)
        self.assertGreaterEqual(box[0] + box[2], pin_at[0] - 4, box)
        self.assertLessEqual(box[1], pin_at[1], box)
        self.assertGreaterEqual(box[1] + box[3], pin_at[1], box)
        self.assertLess(box[2] * box[3], 4 * (PICTURE * zoom + 20) ** 2, box)
        self.assertEqual(band(after), (left, right, top), "the view stayed where it was")


if __name__ == "__main__":
    unittest.main(verbosity=2)
