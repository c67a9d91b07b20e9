#!/usr/bin/python3
"""The chip settings sheet (Edit > Active Chip Settings...) as a user meets it.

KD20 on an X server of the test's own (desktop_session.py) with the gain-chain
example. The sheet is opened from the Edit menu with the mouse; its rows are
found on the screen (the labels' text rows) and the Clock 1 divisor's field
clicked. An odd divisor is refused on OK with a box, the sheet staying open
with the field selected; 4 typed there is taken; the Up key steps 4 to 6. The
chip's divisor is read over the bus. On a second-family chip (the example
beside it with such a chip) a clock 4 delay of 256 periods, more than the
chip's one-byte register holds, is refused the same way and 255 taken. The
screens stay in the work folder (sheet.png, odd-divisor.png, refused.png,
nimb-sheet.png, long-delay.png).

    desktop_chip_settings_test.py KD20 EXAMPLE WORK_FOLDER
"""
import os
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session as ds  # noqa: E402

KD20, EXAMPLE, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]
# A circuit of one second-family chip, beside the example.
NIMB_EXAMPLE = os.path.join(os.path.dirname(EXAMPLE), "nimb_amplifier.kd2")

WINDOW = (0, 0, 1200, 900)
EDIT_MENU = (48, 8)  # "Edit" on the menu bar
EDIT_ITEMS, ACTIVE_CHIP_SETTINGS = 11, 9
BOX_CAPTION = "KorvaneDesigner2"
# The rows of the sheet's Clocks group, top down: its title, the master
# frequency, the system divisor, then clocks 0 to 3.
CLOCK_1_ROW = 4
# The second family's sheet: the rows of its System clocks group (title, master, two system
# divisors, chopper), the Clocks group's title, clocks 0 to 5, then the delay of clock 4.
CLOCK_4_DELAY_ROW = 12


def setUpModule():
    global server, kd20
    server, kd20 = ds.open_session(WORK, WINDOW, KD20, pause=0.2)


def tearDownModule():
    ds.close_session(server, globals().get("kd20"))


def dark(p):
    return sum(p) < 300


def label_rows(picture):
    """The rows of text in the left third of the sheet: [(top, bottom)]."""
    runs = []
    for y in range(picture.height):
        if any(dark(picture.pixel(x, y)) for x in range(12, picture.width // 3)):
            if runs and y - runs[-1][1] <= 2:
                runs[-1][1] = y
            else:
                runs.append([y, y])
    return [tuple(r) for r in runs]


class ChipSettingsSheet(unittest.TestCase):
    def test_an_odd_divisor_is_refused_and_an_even_one_taken(self):
        kd20.call("/Application/Document", "IDocument", "Open", EXAMPLE,
                  {"saveChanges": dbus.Int32(0)})
        chip = kd20.chips()[0]
        clock1 = kd20.call(kd20.get(chip, "IChip", "Clocks"), "IChipClocks", "Item", "clock1")
        before = int(kd20.get(clock1, "IChipClock", "Divider"))
        self.assertNotIn(before, (3, 4))
        caption = str(kd20.get(chip, "IChip", "Name"))

        sheet = kd20.menu_window(EDIT_MENU, EDIT_ITEMS, ACTIVE_CHIP_SETTINGS, caption)
        ds.settle(0.5)
        box = kd20.geometry(sheet)
        picture = ds.grab(kd20.env["DISPLAY"], box)
        picture.save_png(os.path.join(WORK, "sheet.png"))
        top, bottom = label_rows(picture)[CLOCK_1_ROW]
        field = (box[0] + box[2] * 3 // 4, box[1] + (top + bottom) // 2)
        kd20.click_screen(*field)
        ds.xdotool(kd20.env, "key", "ctrl+a")
        kd20.type_text("3")
        ok = ds.bottom_row(kd20.env["DISPLAY"], box)[0]

        # OK: the box says why, the sheet stays.
        kd20.click_screen(*ok)
        message = kd20.wait_window(BOX_CAPTION, 10)
        self.assertIsNotNone(message, "a box shows")
        ds.settle(0.5)
        ds.grab(kd20.env["DISPLAY"]).save_png(os.path.join(WORK, "odd-divisor.png"))
        kd20.keys("Return", window_id=message, clear=False)
        self.assertTrue(kd20.wait_window_gone(BOX_CAPTION, 10), "Return closes the box")
        ds.settle(0.5)
        self.assertIn(sheet, kd20.windows(caption), "the sheet stays open")
        ds.grab(kd20.env["DISPLAY"], box).save_png(os.path.join(WORK, "refused.png"))

        # The field is selected: typing replaces the 3.
        kd20.type_text("4")
        kd20.click_screen(*ok)
        self.assertTrue(kd20.wait_window_gone(caption, 10), "OK takes 4")
        self.assertEqual(kd20.windows(BOX_CAPTION), [], "no box for 4")
        self.assertEqual(int(kd20.get(clock1, "IChipClock", "Divider")), 4)

        # The arrow key steps from 4 to 6, a divisor the chip takes.
        sheet = kd20.menu_window(EDIT_MENU, EDIT_ITEMS, ACTIVE_CHIP_SETTINGS, caption)
        ds.settle(0.5)
        kd20.click_screen(*field)
        ds.xdotool(kd20.env, "key", "Up")
        ds.settle(0.3)
        kd20.click_screen(*ok)
        self.assertTrue(kd20.wait_window_gone(caption, 10), "OK takes 6")
        self.assertEqual(kd20.windows(BOX_CAPTION), [], "no box for 6")
        self.assertEqual(int(kd20.get(clock1, "IChipClock", "Divider")), 6)

    def test_a_delay_longer_than_its_register_holds_is_refused(self):
        kd20.call("/Application/Document", "IDocument", "Open", NIMB_EXAMPLE,
                  {"saveChanges": dbus.Int32(0)})
        chip = kd20.chips()[0]
        clocks = kd20.get(chip, "IChip", "Clocks")
        clock4 = kd20.call(clocks, "IChipClocks", "Item", "clock4")
        kd20.set(clock4, "IChipClock", "Divider", dbus.Int32(510))
        kd20.set(clock4, "IChipClock", "PhaseDelay", dbus.Double(0))
        caption = str(kd20.get(chip, "IChip", "Name"))

        sheet = kd20.menu_window(EDIT_MENU, EDIT_ITEMS, ACTIVE_CHIP_SETTINGS, caption)
        ds.settle(0.5)
        box = kd20.geometry(sheet)
        picture = ds.grab(kd20.env["DISPLAY"], box)
        picture.save_png(os.path.join(WORK, "nimb-sheet.png"))
        top, bottom = label_rows(picture)[CLOCK_4_DELAY_ROW]
        field = (box[0] + box[2] * 3 // 4, box[1] + (top + bottom) // 2)
        kd20.click_screen(*field)
        ds.xdotool(kd20.env, "key", "ctrl+a")
        kd20.type_text("256")
        ok = ds.bottom_row(kd20.env["DISPLAY"], box)[0]

        # 256 periods: the box says why, the sheet stays, the delay as it was.
        kd20.click_screen(*ok)
        message = kd20.wait_window(BOX_CAPTION, 10)
        self.assertIsNotNone(message, "a box shows")
        ds.settle(0.5)
        ds.grab(kd20.env["DISPLAY"]).save_png(os.path.join(WORK, "long-delay.png"))
        kd20.keys("Return", window_id=message, clear=False)
        self.assertTrue(kd20.wait_window_gone(BOX_CAPTION, 10), "Return closes the box")
        ds.settle(0.5)
        self.assertIn(sheet, kd20.windows(caption), "the sheet stays open")
        self.assertEqual(kd20.get(clock4, "IChipClock", "PhaseDelay"), 0)

        # 255 periods, typed over the selected 256: taken (half of the divisor's 510).
        kd20.type_text("255")
        kd20.click_screen(*ok)
        self.assertTrue(kd20.wait_window_gone(caption, 10), "OK takes 255")
        self.assertEqual(kd20.windows(BOX_CAPTION), [], "no box for 255")
        self.assertEqual(kd20.get(clock4, "IChipClock", "PhaseDelay"), 180)


if __name__ == "__main__":
    unittest.main(verbosity=2)
