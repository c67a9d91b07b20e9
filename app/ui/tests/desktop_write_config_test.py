#!/usr/bin/python3
"""Configuration > Write Configuration Data to a File..., as a user chooses it, and a
client's IChip.WriteConfigData for the same chip: both replace the file that is there with
the same bytes, and a write that fails on the way (the program's file size limit lowered
below the file's size) leaves the file that was there, says so, and leaves no temporary file.

KD20 on an X server of the test's own (desktop_session.py), with the menu, the file dialog,
the question before replacing a file and the error box the real ones, answered with the
keyboard and the mouse. KD20 runs with the file size signal ignored, as a program started
from a login with a file size limit runs, so that a write past the limit fails instead of
ending the program.

    desktop_write_config_test.py KD20 EXAMPLE WORK_FOLDER
"""
import os
import resource
import shutil
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session as ds  # noqa: E402

KD20, EXAMPLE, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]

WINDOW = (0, 0, 1200, 800)
DOC = "/Application/Document"
TITLE = "Write Configuration Data"
# The Configuration menu's items (no separator counted): to the serial port, the same for
# the selected chips, to a file, to a file for the selected chips, a KHF file, the board.
CONFIGURATION_MENU = 6
TO_A_FILE = 2
OLD = b"the configuration data of the last download\r\n"


def setUpModule():
    global server, kd20, out, chip
    server, display = ds.start_x_server()
    env = ds.session_environment(WORK, display)
    out = os.path.join(WORK, "out")
    os.makedirs(out)
    circuit = os.path.join(out, "gain chain.kd2")
    shutil.copy(EXAMPLE, circuit)
    kd20 = ds.Kd20(dbus.SessionBus(), env, WINDOW, KD20, restore_signals=False)
    kd20.pause = 0.15
    kd20.call(DOC, "IDocument", "Open", circuit, {"saveChanges": dbus.Int32(0)})
    chip = kd20.chips()[0]


def tearDownModule():
    if globals().get("kd20"):
        ds.grab(kd20.env["DISPLAY"]).save_png(os.path.join(WORK, "last.png"))
        kd20.quit()
    server.terminate()
    server.wait()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write_old(path):
    with open(path, "wb") as f:
        f.write(OLD)


class FileSizeLimit:
    """KD20's limit on the size of a file it writes, lowered while the block runs."""

    def __init__(self, limit):
        self.limit = limit

    def __enter__(self):
        self.old = resource.prlimit(kd20.process.pid, resource.RLIMIT_FSIZE)
        resource.prlimit(kd20.process.pid, resource.RLIMIT_FSIZE, (self.limit, self.old[1]))

    def __exit__(self, *exc):
        resource.prlimit(kd20.process.pid, resource.RLIMIT_FSIZE, self.old)


class WriteConfiguration(unittest.TestCase):
    def choose_file(self, path):
        """The menu command, the file typed into its dialog, the question before
        replacing the file answered Yes with a click."""
        before = set(kd20.windows())
        kd20.keys("alt+c")
        menu = kd20.wait_menu(before, CONFIGURATION_MENU)
        self.assertIsNotNone(menu, "the Configuration menu opens")
        kd20.choose(menu, TO_A_FILE)
        dialog = kd20.wait_window(TITLE, 20)
        self.assertIsNotNone(dialog, "the file dialog shows")
        kd20.focus(dialog)
        kd20.keys("ctrl+a", window_id=dialog, clear=False)
        kd20.type_text(path)
        kd20.keys("Return", window_id=dialog, clear=False)
        question = ds.wait_for(lambda: [w for w in kd20.windows(TITLE) if w != dialog], 10)
        self.assertTrue(question, "replacing the file is asked first")
        buttons = ds.wait_for(lambda: (lambda b: b if len(b) == 2 else None)(
            ds.bottom_row(kd20.env["DISPLAY"], kd20.geometry(question[0]))), 5, 0.2)
        self.assertTrue(buttons, "the question shows Yes and No")
        kd20.click_screen(*buttons[0])
        self.assertTrue(kd20.wait_window_gone(TITLE, 10), "Yes closes the dialog")

    def bus_write(self, path):
        kd20.call(chip, "IChip", "WriteConfigData", path, dbus.Int32(0))

    def test_1_both_replace_the_file_with_the_same_bytes(self):
        view, bus = os.path.join(out, "view.khf"), os.path.join(out, "bus.khf")
        write_old(view)
        write_old(bus)
        self.choose_file(view)
        self.assertTrue(ds.wait_for(lambda: read(view) != OLD, 10), "the file is written")
        self.bus_write(bus)
        written = read(view)
        self.assertEqual(written, read(bus))
        self.assertTrue(written.endswith(b"\r\n"))
        self.assertGreater(len(written), 4 * len(OLD))
        self.assertEqual(sorted(os.listdir(out)), ["bus.khf", "gain chain.kd2", "view.khf"])

    def test_2_a_write_that_fails_leaves_the_old_file(self):
        view, bus = os.path.join(out, "view.khf"), os.path.join(out, "bus.khf")
        write_old(view)
        write_old(bus)
        with FileSizeLimit(4 * len(OLD)):
            self.choose_file(view)
            box = kd20.wait_window("KorvaneDesigner2", 10)
            self.assertIsNotNone(box, "the failure is shown")
            ds.grab(kd20.env["DISPLAY"], kd20.geometry(box)).save_png(
                os.path.join(WORK, "write-failed.png"))
            self.assertEqual(read(view), OLD)
            kd20.keys("Return", window_id=box, clear=False)
            self.assertTrue(kd20.wait_window_gone("KorvaneDesigner2", 10), "OK closes the box")
            with self.assertRaises(dbus.DBusException) as caught:
                self.bus_write(bus)
            self.assertEqual(caught.exception.get_dbus_message(), "File too large")
        self.assertEqual(read(view), OLD)
        self.assertEqual(read(bus), OLD)
        self.assertEqual(sorted(os.listdir(out)), ["bus.khf", "gain chain.kd2", "view.khf"])
        self.assertTrue(kd20.answers())


class OverTheBus(unittest.TestCase):
    def test_a_hidden_kd20_fails_the_call_and_keeps_the_file(self):
        # Its window stays hidden: nobody answers its boxes.
        hidden = ds.Kd20(dbus.SessionBus(), kd20.env, None, KD20, restore_signals=False)
        try:
            hidden.call(DOC, "IDocument", "Open", os.path.join(out, "gain chain.kd2"),
                        {"saveChanges": dbus.Int32(0)})
            first = hidden.chips()[0]
            path = os.path.join(out, "hidden.khf")
            write_old(path)
            old = resource.prlimit(hidden.process.pid, resource.RLIMIT_FSIZE)
            resource.prlimit(hidden.process.pid, resource.RLIMIT_FSIZE,
                             (4 * len(OLD), old[1]))
            try:
                with self.assertRaises(dbus.DBusException) as caught:
                    hidden.call(first, "IChip", "WriteConfigData", path, dbus.Int32(0),
                                timeout=10)
            finally:
                resource.prlimit(hidden.process.pid, resource.RLIMIT_FSIZE, old)
            self.assertEqual(caught.exception.get_dbus_message(), "File too large")
            self.assertEqual(read(path), OLD)
            self.assertNotIn("hidden.khf.", " ".join(os.listdir(out)))
            self.assertTrue(hidden.answers(), "no box waits")
            self.assertFalse(hidden.get("/Application", "IApplication", "Visible"))
            # Without the limit the same call replaces the file with the visible KD20's bytes.
            hidden.call(first, "IChip", "WriteConfigData", path, dbus.Int32(0))
            mine = os.path.join(out, "mine.khf")
            kd20.call(chip, "IChip", "WriteConfigData", mine, dbus.Int32(0))
            self.assertEqual(read(path), read(mine))
            os.remove(path)
            os.remove(mine)
        finally:
            hidden.quit()


if __name__ == "__main__":
    unittest.main(verbosity=2)
