#!/usr/bin/python3
"""File > Print Preview shows the design report with its pictures.

KD20 on an X server of the test's own (desktop_session.py) with the gain-chain
example: the File menu is opened with the mouse and "Print Preview" clicked.
The preview's first page carries the chip's picture, whose part-name band is
the only pure red of the page; Escape closes the preview. The screen stays in
the work folder (print-preview.png).

    desktop_print_preview_test.py KD20 EXAMPLE WORK_FOLDER
"""
import os
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session as ds  # noqa: E402

KD20, EXAMPLE, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]

WINDOW = (0, 0, 1200, 900)
FILE_MENU = (14, 8)
FILE_ITEMS, PRINT_PREVIEW = 13, 10
CAPTION = "Print Preview"


def setUpModule():
    global server, kd20
    server, kd20 = ds.open_session(WORK, WINDOW, KD20, pause=0.2)


def tearDownModule():
    ds.close_session(server, globals().get("kd20"))


def red_pixels(box):
    """The pure red pixels of the box (the chip's band, drawn nowhere else on the page)."""
    picture = ds.grab(kd20.env["DISPLAY"], box)
    return sum(1 for i in range(0, len(picture.rgb), 3)
               if picture.rgb[i] > 200 and picture.rgb[i + 1] < 60 and picture.rgb[i + 2] < 60)


class PrintPreview(unittest.TestCase):
    def test_the_preview_shows_the_chip_picture(self):
        kd20.call("/Application/Document", "IDocument", "Open", EXAMPLE, {})
        preview = kd20.menu_window(FILE_MENU, FILE_ITEMS, PRINT_PREVIEW, CAPTION, 60)
        box = kd20.geometry(preview)
        # The preview lies over the main window: the grab of its box is its own pixels.
        found = ds.wait_for(lambda: red_pixels(box) > 500, 30, 0.5)
        ds.grab(kd20.env["DISPLAY"]).save_png(os.path.join(WORK, "print-preview.png"))
        self.assertTrue(found, "the chip's picture is on the page")
        kd20.keys("Escape", window_id=preview, clear=False)
        self.assertTrue(kd20.wait_window_gone(CAPTION, 10), "Escape closes the preview")


if __name__ == "__main__":
    unittest.main(verbosity=2)
