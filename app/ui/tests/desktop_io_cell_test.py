#!/usr/bin/python3
"""The second family's IO-cell dialog, as a user sets a cell's input path.

KD20 on an X server of the test's own (desktop_session.py), the amplifier
example of the second family (a KV672R4: IO cell 1 an input, IO cell 3 an
output). Two copies of it are pasted into a new circuit, each with its centre
where the click placed it: that maps the sheet onto the screen. A cell's
right-button menu opens its "Set CAM Parameters" dialog; its radio buttons are
found on the screen as the white discs in the rows below the "Options"
heading, clicked, and the dialog answered with OK or Esc. The cells' options
and gain are read over the bus.

    desktop_io_cell_test.py KD20 EXAMPLE WORK_FOLDER
"""
import os
import sys
import time
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session as ds  # noqa: E402

KD20, EXAMPLE, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]

WINDOW = (0, 0, 1400, 1000)
PASTES = ((450, 330), (1000, 700))
IO_CELL_MENU = 8  # the CAM's menu without "Lock CAM Location"
CAM_SETTINGS = 0
CAPTION = "Set CAM Parameters"
HEADING_RULE = (0, 102, 255)  # the line under a heading of the dialog's page
WHITE = (255, 255, 255)


def setUpModule():
    global server, kd20, sheet
    server, kd20 = ds.open_session(WORK, WINDOW, KD20, pause=0.1)
    sheet = ds.pasted_copies(kd20, EXAMPLE, PASTES)

def tearDownModule():
    ds.close_session(server, globals().get("kd20"))


def box_of(obj, iface):
    return tuple(float(kd20.get(obj, iface, p)) for p in ("Left", "Top", "Width", "Height"))


def cell(name):
    chip = kd20.chips()[0]
    for item in kd20.items(kd20.get(chip, "IChip", "IOCells"), "IIOCells"):
        if str(kd20.get(item, "IIOCell", "Name")) == name:
            return chip, item
    raise KeyError(name)


def choice(obj, option):
    options = kd20.get(obj, "IIOCell", "Options")
    return str(kd20.get(kd20.call(options, "ICamOptions", "Item", option), "ICamOption",
                        "SelectedChoice"))


def open_dialog(name):
    """The cell's dialog through its right-button menu: its window id."""
    chip, obj = cell(name)
    chip_left, chip_top = box_of(chip, "IChip")[:2]
    left, top, width, height = box_of(obj, "IIOCell")
    menu = kd20.context_menu(ds.middle(sheet.box(chip_left + left, chip_top + top, width, height)),
                             IO_CELL_MENU)
    if not menu:
        raise AssertionError("the menu of " + name + " shows")
    kd20.choose(menu, CAM_SETTINGS)
    window = kd20.wait_window(CAPTION, 10)
    if not window:
        raise AssertionError("the dialog of " + name + " shows")
    time.sleep(0.5)
    return window


def white_runs(window, wide):
    """The white runs of the dialog's page below the Options heading's rule (down to the
    next heading's when `wide` is false): (screen x of their middle, screen y, length),
    row by row."""
    box = kd20.geometry(window)
    picture = ds.grab(kd20.env["DISPLAY"], box)
    rules = [y for y in range(picture.height)
             if picture.pixel(picture.width // 8, y) == HEADING_RULE]
    if not rules:
        return []
    below = picture.height if wide or len(rules) < 2 else rules[1]
    runs = []
    for y in range(rules[0] + 1, below):
        x = 0
        while x < picture.width * 6 // 7:
            if picture.pixel(x, y) != WHITE:
                x += 1
                continue
            end = x
            while end < picture.width and picture.pixel(end, y) == WHITE:
                end += 1
            runs.append((box[0] + (x + end) // 2, box[1] + y, end - x))
            x = end
    return runs


def radio_rows(window):
    """The radio buttons of the dialog's options: per row, the screen centres of their
    discs (white runs of a disc's width between the Options heading's rule and the next
    heading's)."""
    discs = []
    for cx, y, length in white_runs(window, False):
        if 5 <= length <= 14 and not any(abs(x - cx) <= 3 and abs(cy - y) <= 14
                                         for x, cy in discs):
            discs.append((cx, y + 4))
    rows = []
    for cx, cy in sorted(discs, key=lambda d: (d[1], d[0])):
        if rows and abs(rows[-1][0][1] - cy) <= 8:
            rows[-1].append((cx, cy))
        else:
            rows.append([(cx, cy)])
    return rows


def value_field(window):
    """The screen centre of the first value field below the Options heading's rule (a white
    box wider than a radio's disc), or None."""
    for cx, y, length in white_runs(window, True):
        if length >= 40:
            return (cx, y + 6)
    return None


def click_radio(window, row, index, rows_after):
    """A click on a radio button; waits for the page that it brings (its row counts)."""
    rows = radio_rows(window)
    kd20.click_screen(*rows[row][index])
    return ds.wait_for(lambda: (lambda r: r if [len(x) for x in r] == rows_after else None)(
        radio_rows(window)), 10, 0.3)


def click_ok(window):
    """A click on OK, the first of the buttons at the dialog's right edge."""
    kd20.click_in(window, -62, 21)


class IoCellPaths(unittest.TestCase):
    def tearDown(self):
        # A dialog a failed case left open would hold the next one's menu.
        for window in kd20.windows(CAPTION):
            kd20.keys("Escape", window_id=window, clear=False)

    def test_a_left_cell_offers_bypass_and_filter(self):
        window = open_dialog("IOCell1")
        ds.grab(kd20.env["DISPLAY"], kd20.geometry(window)).save_png(
            os.path.join(WORK, "iocell1.png"))
        self.assertEqual([len(r) for r in radio_rows(window)], [2, 2],
                         "Direction: Input, Output; Input path: Bypass, Filter")
        self.assertTrue(click_radio(window, 1, 1, [2, 2]), "Filter is chosen")
        kd20.keys("Escape", window_id=window, clear=False)
        self.assertTrue(kd20.wait_window_gone(CAPTION, 10))
        self.assertEqual(choice(cell("IOCell1")[1], "Input"), "Bypass", "Esc keeps the cell")
        window = open_dialog("IOCell1")
        self.assertTrue(click_radio(window, 1, 1, [2, 2]))
        click_ok(window)
        self.assertTrue(kd20.wait_window_gone(CAPTION, 10), "OK closes the dialog")
        self.assertEqual(choice(cell("IOCell1")[1], "Input"), "Filter")

    def test_a_right_cell_offers_the_chopper_and_its_gain(self):
        window = open_dialog("IOCell3")  # an output in the example
        self.assertEqual([len(r) for r in radio_rows(window)], [2, 2],
                         "Direction: Input, Output; Output path: Bypass, Filter")
        self.assertTrue(click_radio(window, 0, 0, [2, 3]),
                        "as an input: Bypass, Filter, Chopper amplifier")
        self.assertTrue(click_radio(window, 1, 2, [2, 3]), "the chopper is chosen")
        # Its gain: the field below the options, typed into; Return takes it, OK closes.
        field = ds.wait_for(lambda: value_field(window), 10, 0.3)
        self.assertIsNotNone(field, "the gain's field shows")
        kd20.click_screen(*field)
        kd20.keys("ctrl+a", window_id=window, clear=False)
        kd20.type_text("40")
        kd20.keys("Return", window_id=window, clear=False)
        time.sleep(0.5)
        ds.grab(kd20.env["DISPLAY"], kd20.geometry(window)).save_png(
            os.path.join(WORK, "iocell3.png"))
        _, obj = cell("IOCell3")
        click_ok(window)
        self.assertTrue(kd20.wait_window_gone(CAPTION, 10), "OK closes the dialog")
        self.assertEqual(choice(obj, "Input"), "Chopper amplifier")
        gain = kd20.call(kd20.get(obj, "IIOCell", "Parameters"), "ICamParameters", "Item", "G")
        self.assertEqual(kd20.get(gain, "ICamParameter", "Value"), 40)
        self.assertEqual(kd20.get(gain, "ICamParameter", "Realized"), 31.62, "30 dB")


if __name__ == "__main__":
    unittest.main()
