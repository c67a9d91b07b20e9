#!/usr/bin/python3
"""The Preferences sheet (Settings > Preferences...) as a user meets it.

KD20 on an X server of the test's own (desktop_session.py), started without a
KD20.ini, as a new user starts it. The sheet's tabs, the Wires page's colour
rows and its swatch are found on the screen (the tabs' and rows' texts, the
swatch's grey frame), clicked with the mouse; Escape is the user's key, on an
open drop-down and on the completion that an editable one offers. What OK
stored is read from the KD20.ini that KD20 writes when it ends.

    desktop_preferences_test.py KD20 WORK_FOLDER
"""
import errno
import glob
import os
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session as ds  # noqa: E402

KD20, WORK = sys.argv[1], sys.argv[2]
del sys.argv[1:3]

WINDOW = (0, 0, 1200, 900)
SETTINGS_MENU = (481, 8)  # "Settings" on the menu bar
SETTINGS_ITEMS, PREFERENCES = 2, 0
CAPTION = "Preferences"
SWATCH_FRAME = (0xC0, 0xC0, 0xC0)
# The wire colours as the screen shows them (red, green, blue).
YELLOW, GREEN, BLUE = (0xFF, 0xFF, 0x00), (0x00, 0xFF, 0x00), (0x33, 0xCC, 0xFF)
RED = (0xFF, 0x00, 0x00)


def serial_ports():
    """The machine's serial ports that KD20 counts as there: the nodes that open,
    or refuse for another reason than a missing device (a ttyS node without a
    UART behind it gives EIO)."""
    found = []
    for path in glob.glob("/dev/ttyS*") + glob.glob("/dev/ttyUSB*") + glob.glob("/dev/ttyACM*"):
        try:
            os.close(os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK))
        except OSError as e:
            if e.errno in (errno.EIO, errno.ENXIO, errno.ENOENT, errno.ENODEV):
                continue
        found.append(path)
    return found


def setUpModule():
    global server, kd20
    server, kd20 = ds.open_session(WORK, WINDOW, KD20, pause=0.2)


def tearDownModule():
    ds.close_session(server, globals().get("kd20"))


def dark(p):
    return sum(p) < 300


def text_runs(picture, x0, x1, y0, y1, axis):
    """The runs of rows (axis "y") or columns (axis "x") of the box that hold
    dark (text) pixels: [(first, last)]."""
    outer = range(y0, y1) if axis == "y" else range(x0, x1)
    inner = range(x0, x1) if axis == "y" else range(y0, y1)
    runs = []
    for a in outer:
        if any(dark(picture.pixel(b, a) if axis == "y" else picture.pixel(a, b)) for b in inner):
            if runs and a - runs[-1][1] <= 2:
                runs[-1][1] = a
            else:
                runs.append([a, a])
    return [tuple(r) for r in runs]


class Sheet:
    """The shown Preferences sheet: its window and its tabs' screen points."""

    def __init__(self):
        self.window = kd20.menu_window(SETTINGS_MENU, SETTINGS_ITEMS, PREFERENCES, CAPTION)
        ds.settle(1.0)
        self.box = kd20.geometry(self.window)
        picture = self.picture()
        # The tab labels: the text columns of the first text row.
        top = text_runs(picture, 8, picture.width - 8, 4, 60, "y")[0]
        columns = text_runs(picture, 8, picture.width - 8, top[0], top[1] + 1, "x")
        words = []
        for first, last in columns:  # letters closer than a word's gap belong together
            if words and first - words[-1][1] <= 6:
                words[-1][1] = last
            else:
                words.append([first, last])
        if len(words) != 5:
            raise AssertionError("five tabs: %s" % words)
        self.tabs = {name: (self.box[0] + (a + b) // 2, self.box[1] + (top[0] + top[1]) // 2)
                     for name, (a, b) in zip(("Chip", "CAM", "Wires", "Port", "Misc"), words)}
        self.page_top = top[1] + 8

    def picture(self):
        return ds.grab(kd20.env["DISPLAY"], self.box)

    def tab(self, name):
        kd20.click_screen(*self.tabs[name])
        ds.settle(0.5)

    def rows(self):
        """The page's rows of labels: [(top, bottom)] inside the window."""
        picture = self.picture()
        return text_runs(picture, 12, picture.width // 2, self.page_top, picture.height - 50, "y")

    def first_row(self):
        return self.rows()[0]

    def swatch(self):
        """The Wires page's swatch: (left, top, width, height) inside the window."""
        picture = self.picture()
        for y in range(self.page_top, picture.height - 16):
            for x in range(8, picture.width - 40):
                if all(picture.pixel(x + i, y) == SWATCH_FRAME for i in range(40)) and \
                        all(picture.pixel(x, y + j) == SWATCH_FRAME for j in range(16)):
                    return (x, y, 40, 16)
        raise AssertionError("the swatch shows")

    def swatch_colour(self):
        x, y, _, _ = self.swatch()
        return self.picture().pixel(x + 20, y + 8)

    def colour_rows(self):
        """The screen points of the labels "Yellow", "Green", "Blue", "Other":
        the four text rows above the swatch."""
        x, y, _, _ = self.swatch()
        picture = self.picture()
        rows = text_runs(picture, x + 16, x + 80, self.page_top, y - 2, "y")[-4:]
        return [(self.box[0] + x + 40, self.box[1] + (a + b) // 2) for a, b in rows]

    def open_combo(self):
        """A click on the arrow of the drop-down of the page's first row (the
        row's rightmost dark pixels): the popup's window."""
        top, bottom = self.first_row()
        picture = self.picture()
        arrow = max(x for y in range(top, bottom + 1)
                    for x in range(picture.width // 2, picture.width - 16)
                    if dark(picture.pixel(x, y)))
        before = set(kd20.windows())
        kd20.click_screen(self.box[0] + arrow - 2, self.box[1] + (top + bottom) // 2)
        found = ds.wait_for(lambda: [w for w in kd20.windows() if w not in before], 5)
        return found[0] if found else None

    def shown(self):
        return self.window in kd20.windows()

    def button(self, index):
        """OK (0), Cancel (1), Apply (2): the buttons of the sheet's lowest row."""
        return ds.bottom_row(kd20.env["DISPLAY"], self.box)[index]


class PreferencesSheet(unittest.TestCase):
    def test_a_swatch_escape_and_port(self):
        sheet = Sheet()
        sheet.tab("Wires")
        # A new wire is blue: so is the swatch; each choice shows its colour.
        self.assertEqual(sheet.swatch_colour(), BLUE)
        rows = sheet.colour_rows()
        for point, colour, name in zip(rows, (YELLOW, GREEN, BLUE), ("Yellow", "Green", "Blue")):
            kd20.click_screen(*point)
            self.assertEqual(sheet.swatch_colour(), colour, name)
        # "Other" is the custom colour (white until one is chosen).
        kd20.click_screen(*rows[3])
        self.assertEqual(sheet.swatch_colour(), (0xFF, 0xFF, 0xFF))
        kd20.click_screen(*rows[1])
        self.assertEqual(sheet.swatch_colour(), GREEN)

        # Escape closes an open drop-down, not the sheet: the Wires page's
        # choice stays for OK.
        for page in ("Chip", "Port"):
            sheet.tab(page)
            popup = sheet.open_combo()
            self.assertIsNotNone(popup, page + ": the drop-down opens")
            kd20.keys("Escape", window_id=sheet.window, clear=False)
            self.assertTrue(ds.wait_for(lambda: popup not in kd20.windows(), 5),
                            page + ": the drop-down closes")
            ds.settle(0.5)
            self.assertTrue(sheet.shown(), page + ": Escape leaves the sheet open")

        # Typing into the baud rate's field offers the rest of a listed rate
        # ("110" for "11"); Escape takes the offer back, the sheet stays.
        sheet.tab("Port")
        top, bottom = sheet.rows()[-1]
        kd20.click_screen(sheet.box[0] + sheet.box[2] * 6 // 10, sheet.box[1] + (top + bottom) // 2)
        ds.xdotool(kd20.env, "key", "ctrl+a")
        kd20.type_text("11")
        ds.xdotool(kd20.env, "key", "Escape")
        ds.settle(0.5)
        self.assertTrue(sheet.shown(), "Escape on the offered rate leaves the sheet open")
        kd20.type_text("5200")

        # A new user's Port page shows the machine's first serial port.
        sheet.tab("Port")
        top, bottom = sheet.first_row()
        picture = sheet.picture()
        shown = sum(1 for y in range(top - 2, bottom + 3)
                    for x in range(picture.width // 2, picture.width - 50)
                    if dark(picture.pixel(x, y)))
        picture.save_png(os.path.join(WORK, "port-page.png"))
        if serial_ports():
            self.assertGreater(shown, 20, "the port's name shows in the combo")
        kd20.click_screen(*sheet.button(0))
        self.assertTrue(kd20.wait_window_gone(CAPTION, 10), "OK closes the sheet")

        kd20.quit()
        globals().pop("kd20")
        with open(os.path.join(WORK, "config", "Korvane", "KD20.ini")) as ini:
            values = dict(line.strip().split("=", 1) for line in ini if "=" in line)
        self.assertEqual(values["Wire"].split()[1], "1", "Green was kept through the Escapes")
        self.assertEqual(values["SerialBaudRate"], "115200")
        if serial_ports():
            port = values["SerialPort"]
            self.assertTrue(os.path.exists("/dev/" + port), port)


# KD20.ini of a user whose downloads go to a USB board.
USB_INI = ("[Settings]\nSerialPort=NONE\nUSBPort=Korvane Board\nUSBPortSymbolic=usb:9-9\n"
           "SerialBaudRate=115200\n")


class UsbPortWithoutItsBoard(unittest.TestCase):
    """KD20.ini names a USB board that is not connected: the Port page shows
    that board's status, not a serial port's, and OK keeps the board."""

    def test_the_status_is_the_usb_boards(self):
        global kd20
        work = os.path.join(WORK, "usb")
        usb_server, kd20 = ds.open_session(work, WINDOW, KD20, pause=0.2, kd20_ini=USB_INI)
        try:
            sheet = Sheet()
            sheet.tab("Port")
            rows = sheet.rows()
            sheet.picture().save_png(os.path.join(WORK, "usb-port-page.png"))
            # Port:, the status label, the status text, ..., the baud rate.
            self.assertGreaterEqual(len(rows), 4, rows)
            top, bottom = rows[2]
            kd20.click_screen(sheet.box[0] + sheet.box[2] // 3,
                              sheet.box[1] + (top + bottom) // 2)
            ds.xdotool(kd20.env, "key", "ctrl+a")
            ds.xdotool(kd20.env, "key", "ctrl+c")
            ds.settle(0.3)
            self.assertEqual(ds.selection_text(kd20.env["DISPLAY"]),
                             "Port is UNAVAILABLE.  (Unplugged?)")
            kd20.click_screen(*sheet.button(0))
            self.assertTrue(kd20.wait_window_gone(CAPTION, 10), "OK closes the sheet")
            kd20.quit()
            with open(os.path.join(work, "config", "Korvane", "KD20.ini")) as ini:
                values = dict(line.strip().split("=", 1) for line in ini if "=" in line)
            self.assertEqual((values["SerialPort"], values["USBPort"], values["USBPortSymbolic"]),
                             ("NONE", "Korvane Board", "usb:9-9"))
        finally:
            ds.close_session(usb_server, globals().pop("kd20"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
