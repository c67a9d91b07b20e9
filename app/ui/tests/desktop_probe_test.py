#!/usr/bin/python3
"""An oscilloscope probe placed, moved and deleted with the mouse, as a user does it, with
the oscilloscope's window open beside the sheet.

Runs inside its own dbus-run-session (ctest starts it so) and starts its own X server
(desktop_session.py). KD20 opens the low-pass example (two scope probes, channels 1 and 2);
Simulation > Oscilloscope shows the oscilloscope, put beside the main window. P (Create
Oscilloscope Probe) and a click with the probe's tip on input cell 2's pin place a probe
there: the probes' list on the bus names that pin, and the oscilloscope's third channel
button is enabled. Dragged by its picture onto input cell 1's pin, the same probe (same
channel) watches that pin and the oscilloscope shows the same. Deleted through its menu, the
list and the oscilloscope are as they were. The pictures are kept in WORK_FOLDER.

    desktop_probe_test.py KD20 EXAMPLE WORK_FOLDER
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (SCREEN, band, changed_box, close_session, grab,  # noqa: E402
                             open_copy, open_session, scope_probes, settle, stable, wait_for,
                             xdotool)

KD20, EXAMPLE, WORK = sys.argv[1:4]
del sys.argv[1:4]

WINDOW = (0, 0, 1300, 700)
ABOVE_STATUS = (0, 0, 1300, 660)  # the main window without its status bar
BASE_OFFSET = 0.2       # a symbol's automation position lies 0.2 inside its corner
PIXELS_PER_UNIT = 10.0  # at zoom 1; a symbol's drawing is in pixels at zoom 1
PIN = (0, 10)           # an input cell's pin in its symbol's drawing
PICTURE = 32            # a probe's picture at zoom 1
# A new scope probe hangs from the pointer by its picture's lower left corner: its tip lies
# 2 pixels left of and 3 above the pointer.
TIP = (-2, -3)


class ProbeByMouse(unittest.TestCase):
    def setUp(self):
        server, self.kd20 = open_session(WORK, WINDOW, KD20)
        self.addCleanup(close_session, server, self.kd20)
        self.display = self.kd20.env["DISPLAY"]
        open_copy(self.kd20, EXAMPLE, os.path.join(WORK, "lowpass.kd2"))

    def probes(self):
        return scope_probes(self.kd20)

    def pin_of(self, chip, cell_name, left, top, scale, zoom):
        kd20 = self.kd20
        cells = kd20.items(kd20.get(chip, "IChip", "IOCells"), "IIOCells")
        cell = [c for c in cells if str(kd20.get(c, "IIOCell", "Name")) == cell_name][0]
        return (left + (float(kd20.get(cell, "IIOCell", "Left")) + BASE_OFFSET) * scale +
                PIN[0] * zoom,
                top + (float(kd20.get(cell, "IIOCell", "Top")) + BASE_OFFSET) * scale +
                PIN[1] * zoom)

    def test_a_probe_placed_moved_and_deleted_by_mouse_is_what_the_oscilloscope_lists(self):
        kd20 = self.kd20
        chips = wait_for(kd20.chips)
        self.assertTrue(chips)
        chip = chips[0]
        before_probes = self.probes()
        self.assertEqual(len(before_probes), 2, before_probes)
        for cell in ("InputCell1\\Vpin", "InputCell2\\Vpin"):
            self.assertNotIn(cell, before_probes.values())

        # Simulation > Oscilloscope, its window put beside the main window.
        caption = "Oscilloscope - lowpass.kd2"
        kd20.keys("alt+s", "o")
        scope = kd20.wait_window(caption, 10)
        self.assertTrue(scope, "the oscilloscope shows")
        # Below the main window, all of it on the screen.
        width, height = kd20.geometry(scope)[2:]
        self.assertLessEqual(width, SCREEN[0])
        self.assertLessEqual(height, SCREEN[1] - WINDOW[3] - 10, "it fits below the sheet")
        xdotool(kd20.env, "windowmove", scope, "0", str(SCREEN[1] - height))
        settle()
        scope_box = kd20.geometry(scope)
        kd20.focus()
        kd20.move_to_screen(SCREEN[0] - 5, SCREEN[1] - 5)
        sheet = stable(self.display, WINDOW)
        sheet_only = stable(self.display, ABOVE_STATUS)
        scope_before = stable(self.display, scope_box)
        self.assertTrue(sheet and scope_before)
        scope_before.save_png(os.path.join(WORK, "scope-before.png"))
        left, right, top = band(sheet)
        scale = (right - left) / float(kd20.get(chip, "IChip", "Width"))
        zoom = scale / PIXELS_PER_UNIT
        pin2 = self.pin_of(chip, "InputCell2", left, top, scale, zoom)
        pin1 = self.pin_of(chip, "InputCell1", left, top, scale, zoom)

        # P, then a click with the tip on input cell 2's pin.
        kd20.keys("p")
        pointer = (int(round(pin2[0])) - TIP[0], int(round(pin2[1])) - TIP[1])
        kd20.move_to_screen(pointer[0] - 40, pointer[1] - 40)
        kd20.move_to_screen(*pointer)
        kd20.click_screen(*pointer)
        placed = wait_for(lambda: [p for p in self.probes() if p not in before_probes], 10)
        self.assertEqual(len(placed or []), 1, "the click placed one probe")
        probe = placed[0]
        self.assertEqual(self.probes()[probe], "InputCell2\\Vpin")
        kd20.move_to_screen(SCREEN[0] - 5, SCREEN[1] - 5)
        on_pin2 = stable(self.display, WINDOW)
        on_pin2.save_png(os.path.join(WORK, "probe-on-input-cell-2.png"))
        scope_placed = stable(self.display, scope_box)
        scope_placed.save_png(os.path.join(WORK, "scope-with-the-probe.png"))
        # The oscilloscope lists it: one channel button changed (it is enabled now).
        changed = changed_box(scope_before, scope_placed, scope_box)
        self.assertIsNotNone(changed, "the oscilloscope shows the new probe's channel")
        self.assertLess(changed[2] * changed[3], scope_box[2] * scope_box[3] // 8, changed)
        self.assertGreater(changed[0], scope_box[0] + scope_box[2] // 2, "in the channels' panel")

        # Its picture stands on the pin, a picture's size up and to the right: dragged from
        # its middle, the tip follows from where the picture was taken.
        size = int(PICTURE * zoom)
        box = changed_box(sheet, on_pin2, WINDOW)
        self.assertIsNotNone(box, "the probe shows")
        press = (int(round(pin2[0])) + size // 2, int(round(pin2[1])) - size // 2)
        drop = (int(round(pin1[0])) + size // 2 + 2, int(round(pin1[1])) - size // 2 + 3)
        kd20.drag(press, drop)
        self.assertEqual(wait_for(lambda: (lambda p: p.get(probe) == "InputCell1\\Vpin" and p)(
            self.probes()), 10), {**before_probes, probe: "InputCell1\\Vpin"},
            "the same probe watches input cell 1's pin")
        kd20.move_to_screen(SCREEN[0] - 5, SCREEN[1] - 5)
        moved = stable(self.display, WINDOW)
        moved.save_png(os.path.join(WORK, "probe-on-input-cell-1.png"))
        self.assertIsNotNone(changed_box(on_pin2, moved, WINDOW), "it shows where it went")
        self.assertIsNone(changed_box(scope_placed, stable(self.display, scope_box), scope_box),
                          "the oscilloscope lists the same channel")

        # Its menu's "&Delete Probe": the list and the oscilloscope as they were.
        at = (int(round(pin1[0])) + size // 2, int(round(pin1[1])) - size // 2)
        menu = kd20.context_menu(at, 1)
        self.assertIsNotNone(menu, "the probe's menu shows")
        kd20.choose(menu, 0)
        self.assertTrue(wait_for(lambda: self.probes() == before_probes, 10), self.probes())
        kd20.move_to_screen(SCREEN[0] - 5, SCREEN[1] - 5)
        self.assertIsNone(changed_box(scope_before, stable(self.display, scope_box), scope_box),
                          "the oscilloscope no longer lists the channel")
        self.assertIsNone(changed_box(sheet_only, stable(self.display, ABOVE_STATUS),
                                      ABOVE_STATUS), "the sheet as it was")


if __name__ == "__main__":
    unittest.main(verbosity=2)
