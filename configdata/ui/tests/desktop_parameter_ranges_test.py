#!/usr/bin/python3
"""The state-driven sheet's "Parameter Ranges..." as a user fills it in.

KD20 on an X server of the test's own (app/ui/tests/desktop_session.py) with
the example that has a dynamic chip of each family. Dynamic Config. >
State-Driven... opens the sheet; its "Parameter Ranges..." button (the row of
buttons under "Add States From") opens "CAM Parameter Ranges". The group's
name is typed, a click at the page's top and Tab reach the first parameter's
Minimum, and its range is typed field by field with Tab, as a user does: the
Maximum and the steps that leaving the Minimum filled in are replaced by what
is typed. The page shows whole (a blank margin at its right and bottom edges,
no scroll bar). OK adds the state; the circuit saved over the bus and read by
kdstate holds the sweep's five sub-states. A sweep of more steps than a parameter takes is
refused by OK with a box that a Return closes; the dialog stays, and the circuit gets no
such sweep.

    desktop_parameter_ranges_test.py KD20 KDSTATE EXAMPLE WORK_FOLDER
"""
import os
import subprocess
import sys
import unittest

import dbus

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "app", "ui", "tests"))
import desktop_session as ds  # noqa: E402

KD20, KDSTATE, EXAMPLE, WORK = sys.argv[1:5]
del sys.argv[1:5]

WINDOW = (0, 0, 1200, 900)
DYNAMIC_MENU = (348, 8)  # "Dynamic Config." on the menu bar
DYNAMIC_ITEMS, STATE_DRIVEN = 3, 1
SHEET = "State-driven Dynamic Configuration"
RANGES = "CAM Parameter Ranges"
WHITE = (255, 255, 255)


def setUpModule():
    global server, kd20
    server, kd20 = ds.open_session(WORK, WINDOW, KD20, pause=0.3)


def tearDownModule():
    ds.close_session(server, globals().get("kd20"))


def dark(p):
    return max(p) < 128


def text_rows(picture, x0, x1):
    """The runs of rows of the picture with dark (text) pixels between the columns."""
    runs = []
    for y in range(picture.height):
        if any(dark(picture.pixel(x, y)) for x in range(x0, x1)):
            if runs and y - runs[-1][1] <= 2:
                runs[-1][1] = y
            else:
                runs.append([y, y])
    return runs


def page_box(picture):
    """The browser's page in the dialog (inside the window), from the rows whose
    white spans most of the width: (left, top, right, bottom)."""
    rows = [y for y in range(picture.height)
            if sum(1 for x in range(0, picture.width, 4) if picture.pixel(x, y) == WHITE)
            > picture.width // 4 * 0.9]
    # The page starts at the first such row (the fields above are narrower) and
    # ends with the longest run of them (its blank part below the table).
    runs = []
    for y in rows:
        if runs and y == runs[-1][1] + 1:
            runs[-1][1] = y
        else:
            runs.append([y, y])
    blank = max(runs, key=lambda r: r[1] - r[0])
    top, bottom = rows[0], blank[1]
    middle = (blank[0] + blank[1]) // 2
    columns = [x for x in range(picture.width) if picture.pixel(x, middle) == WHITE]
    return columns[0], top, columns[-1], bottom


class ParameterRanges(unittest.TestCase):
    def test_a_range_typed_with_tab_and_the_page_whole(self):
        kd20.call("/Application/Document", "IDocument", "Open", EXAMPLE, {})
        sheet = kd20.menu_window(DYNAMIC_MENU, DYNAMIC_ITEMS, STATE_DRIVEN, SHEET, 30)
        ds.settle(1.0)
        # The rows of text at the sheet's left: the tabs, "Active Chip Address:", the
        # address, "Add States From" and the buttons "Parameter Ranges...", ...
        picture = ds.grab(kd20.env["DISPLAY"], kd20.geometry(sheet))
        rows = text_rows(picture, 16, 150)
        self.assertGreater(len(rows), 5, rows)
        kd20.click_in(sheet, 60, (rows[4][0] + rows[4][1]) // 2)
        ranges = kd20.wait_window(RANGES, 30)
        self.assertIsNotNone(ranges, "the ranges dialog shows")
        ds.settle(2.0)

        # The name field has the focus.
        kd20.type_text("sweep")
        box = kd20.geometry(ranges)
        picture = ds.grab(kd20.env["DISPLAY"], box)
        left, top, right, bottom = page_box(picture)
        kd20.click_in(ranges, left + 6, top + 4)
        for text in ("1", "5", "4", None):
            ds.xdotool(kd20.env, "key", "Tab")
            ds.settle(kd20.pause)
            if text:
                kd20.type_text(text)
        ds.settle(1.5)

        picture = ds.grab(kd20.env["DISPLAY"], box)
        picture.save_png(os.path.join(WORK, "parameter-ranges.png"))
        self.assertEqual(page_box(picture), (left, top, right, bottom))
        # The page shows whole: nothing reaches its right or bottom edge, no
        # scroll bar lies under or beside it (more than a frame's line of rows or
        # columns unlike the dialog's ground before the buttons and the edge).
        for x in range(right - 6, right + 1):
            for y in range(top, bottom + 1):
                self.assertEqual(picture.pixel(x, y), WHITE, "right edge at %d,%d" % (x, y))
        for y in range(bottom - 6, bottom + 1):
            for x in range(left, right + 1):
                self.assertEqual(picture.pixel(x, y), WHITE, "bottom edge at %d,%d" % (x, y))
        ground = picture.pixel(2, picture.height - 2)
        buttons = ds.bottom_row(kd20.env["DISPLAY"], box)[0][1] - box[1] - 14
        bars = [y for y in range(bottom + 1, buttons)
                if sum(1 for x in range(left, right) if picture.pixel(x, y) != ground)
                > (right - left) // 2]
        self.assertLess(len(bars), 4, "no scroll bar under the page: rows %s" % bars)
        bars = [x for x in range(right + 1, picture.width - 1)
                if sum(1 for y in range(top, bottom) if picture.pixel(x, y) != ground)
                > (bottom - top) // 2]
        self.assertLess(len(bars), 4, "no scroll bar beside the page: columns %s" % bars)
        # The labels keep to one line: the label column holds the two CAMs'
        # names and each one's "Gain (V/V):".
        labels = [r for r in text_rows(picture, left + 8, left + (right - left) * 15 // 100)
                  if top <= r[0] and r[1] <= bottom]
        self.assertEqual(len(labels), 4, "one line per CAM name and label: %s" % labels)

        ok = ds.bottom_row(kd20.env["DISPLAY"], box)[0]
        kd20.click_screen(*ok)
        self.assertTrue(kd20.wait_window_gone(RANGES, 10), "OK takes the ranges")
        close = ds.bottom_row(kd20.env["DISPLAY"], kd20.geometry(sheet))[-1]
        kd20.click_screen(*close)
        self.assertTrue(kd20.wait_window_gone(SHEET, 10), "Close ends the sheet")

        saved = os.path.join(WORK, "sweep.kd2")
        kd20.call("/Application/Document", "IDocument", "SaveAs", saved, {})
        listing = subprocess.run([KDSTATE, "list", saved], capture_output=True, text=True,
                                 timeout=60)
        self.assertEqual(listing.returncode, 0, listing.stderr)
        subs = [line.strip() for line in listing.stdout.splitlines()
                if line.strip().startswith("sub-state sweep:")]
        self.assertEqual(len(subs), 5, listing.stdout)
        for k, line in enumerate(subs, 1):
            self.assertTrue(line.endswith("[%d]" % k), listing.stdout)

    def test_b_a_sweep_beyond_the_steps_a_parameter_takes_is_refused(self):
        # A circuit without state-driven states: the refused sweep leaves none.
        kd20.call("/Application/Document", "IDocument", "Open", EXAMPLE, {})
        sheet = kd20.menu_window(DYNAMIC_MENU, DYNAMIC_ITEMS, STATE_DRIVEN, SHEET, 30)
        ds.settle(1.0)
        picture = ds.grab(kd20.env["DISPLAY"], kd20.geometry(sheet))
        rows = text_rows(picture, 16, 150)
        kd20.click_in(sheet, 60, (rows[4][0] + rows[4][1]) // 2)
        ranges = kd20.wait_window(RANGES, 30)
        self.assertIsNotNone(ranges, "the ranges dialog shows")
        ds.settle(2.0)
        kd20.type_text("wide")
        box = kd20.geometry(ranges)
        left, top, _, _ = page_box(ds.grab(kd20.env["DISPLAY"], box))
        kd20.click_in(ranges, left + 6, top + 4)
        for text in ("1", "5", "1001", None):
            ds.xdotool(kd20.env, "key", "Tab")
            ds.settle(kd20.pause)
            if text:
                kd20.type_text(text)
        ds.settle(1.5)

        # OK: the box tells why ("The sweep 'wide' has 1001 steps for Gain; a parameter
        # takes at most 1000 steps."), a Return closes it and the dialog stays.
        ok = ds.bottom_row(kd20.env["DISPLAY"], box)[0]
        kd20.click_screen(*ok)
        refusal = kd20.wait_window("KorvaneDesigner2", 10)
        self.assertIsNotNone(refusal, "the refusal's box shows")
        ds.grab(kd20.env["DISPLAY"], kd20.geometry(refusal)).save_png(
            os.path.join(WORK, "sweep-refused.png"))
        kd20.keys("Return", window_id=refusal, clear=False)
        self.assertTrue(kd20.wait_window_gone("KorvaneDesigner2", 10), "a Return closes it")
        self.assertEqual(kd20.windows(RANGES), [ranges], "the ranges dialog stays open")
        kd20.keys("Escape", window_id=ranges, clear=False)
        self.assertTrue(kd20.wait_window_gone(RANGES, 10), "Escape leaves the ranges")
        close = ds.bottom_row(kd20.env["DISPLAY"], kd20.geometry(sheet))[-1]
        kd20.click_screen(*close)
        self.assertTrue(kd20.wait_window_gone(SHEET, 10), "Close ends the sheet")

        saved = os.path.join(WORK, "refused.kd2")
        kd20.call("/Application/Document", "IDocument", "SaveAs", saved, {})
        listing = subprocess.run([KDSTATE, "list", saved], capture_output=True, text=True,
                                 timeout=60)
        self.assertEqual(listing.returncode, 0, listing.stderr)
        self.assertNotIn("wide", listing.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
