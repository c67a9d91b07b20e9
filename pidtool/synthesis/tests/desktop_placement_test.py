#!/usr/bin/python3
"""Both tools build beside a user's CAMs as a user drives them, on an X server of the test's own.

KD20 is shown with two chips that hold a CAM of the user's each. KorvaneFilter, started with
KD20's process id as its Tools menu starts it, sends its filter with the keys of Target > Send
Filter; KorvanePID, started the same way, takes the second chip in its target dialog and is
told Yes when it asks about the CAMs already there. The circuit KD20 then saves is read with
kd2 layout: nothing of the filter's chip lies on anything else, and no CAM overlaps another or
leaves its chip's body. A controller built on a clock the user's CAMs keep shows that clock as
its realised one.

Runs inside its own dbus-run-session (ctest starts it so) and starts its own Xvfb.

    desktop_placement_test.py KD20 KORVANEFILTER KORVANEPID KD2 WORK_FOLDER
"""
import os
import subprocess
import sys
import time
import unittest

import dbus

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "app", "ui", "tests"))
import desktop_session as ds  # noqa: E402

KD20, FILTER, PID, KD2, WORK = sys.argv[1:6]
del sys.argv[1:6]

PREFIX = "com.korvane.KorvaneDesigner2."


def xdotool(*args):
    return ds.xdotool(ENV, *args)


def wait_until(condition, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.2)
    return False


def window_of(process):
    found = []
    wait_until(lambda: found.extend(
        xdotool("search", "--onlyvisible", "--pid", str(process.pid)).split()) or found)
    if not found:
        raise RuntimeError("no window")
    return found[-1]


def keys(process, *sequence):
    """The keys typed into the program's front window, as the user types them."""
    for key in sequence:
        window = window_of(process)
        xdotool("windowfocus", "--sync", window)
        time.sleep(0.3)
        xdotool("key", "--clearmodifiers", key)
        time.sleep(0.6)


def geometry(window):
    out = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def realised_clock_text(tool):
    """The text of the realised clock on KorvanePID's Properties page, as a user takes it: the
    page is the third of the four panes along the window's bottom, its realised values the
    right-hand column of white boxes, the clock the lowest of them; a click into it and Ctrl+A
    select its text (the X server's primary selection)."""
    window = window_of(tool)
    xdotool("windowactivate", "--sync", window)
    time.sleep(0.5)
    left, top, width, height = geometry(window)
    picture = ds.grab(ENV["DISPLAY"], (left, top, width, height))
    pane_left, pane_width = width // 2, width // 4
    white = (255, 255, 255)
    # The lowest row of a white run as wide as a box (not the tab strip below the panes).
    lowest = None
    start, end = pane_left + pane_width * 6 // 10, pane_left + pane_width
    for y in range(height // 2, height):
        x = start
        while x < end:
            if picture.pixel(x, y) != white:
                x += 1
                continue
            first = x
            while x < end and picture.pixel(x, y) == white:
                x += 1
            if first > start and x < end and 40 <= x - first <= 120:
                lowest = ((first + x) // 2, y)
    if lowest is None:
        picture.save_png(os.path.join(WORK, "no-realised-column.png"))
        raise RuntimeError("no realised values on the Properties page")
    # The box's middle row: up from the lowest white row to the box's top.
    x, y = lowest
    bottom = y
    while y > 0 and picture.pixel(x, y - 1) == white:
        y -= 1
    xdotool("mousemove", "--sync", str(left + x), str(top + (y + bottom) // 2))
    xdotool("click", "1")
    time.sleep(0.3)
    xdotool("key", "--clearmodifiers", "ctrl+a")
    time.sleep(0.3)
    ds.grab(ENV["DISPLAY"], (left, top, width, height)).save_png(
        os.path.join(WORK, "realised-clock.png"))
    return ds.selection_text(ENV["DISPLAY"], "PRIMARY")


class Kd20:
    def __init__(self):
        self.process = subprocess.Popen([KD20, "-Automation"], env=ENV)
        self.bus = dbus.SessionBus()
        self.name = PREFIX + "Pid%d" % self.process.pid
        if not wait_until(self.up):
            raise RuntimeError("KD20 did not come onto the bus")
        self.set("/Application", "IApplication", "Visible", True)
        for key, value in zip(("Left", "Top", "Width", "Height"), (0, 0, 900, 900)):
            self.set("/Application", "IApplication", key, dbus.Int32(value))

    def up(self):
        try:
            self.bus.get_object(self.name, "/Application").Introspect(
                dbus_interface="org.freedesktop.DBus.Introspectable")
            return True
        except dbus.DBusException:
            return False

    def get(self, path, iface, name):
        return self.bus.get_object(self.name, path).Get(
            PREFIX + iface, name, dbus_interface="org.freedesktop.DBus.Properties")

    def set(self, path, iface, name, value):
        self.bus.get_object(self.name, path).Set(
            PREFIX + iface, name, value, dbus_interface="org.freedesktop.DBus.Properties")

    def call(self, path, iface, member, *args):
        return getattr(self.bus.get_object(self.name, path), member)(
            *args, dbus_interface=PREFIX + iface)

    def cam_count(self, chip):
        return int(self.get(self.get(chip, "IChip", "Cams"), "ICams", "Count"))

    def quit(self):
        try:
            self.call("/Application", "IApplication", "Quit", {"saveChanges": dbus.Int32(0)})
            self.process.wait(timeout=20)
        except (dbus.DBusException, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


def setUpModule():
    global ENV, server, kd20
    server, display = ds.start_x_server()
    ENV = ds.session_environment(WORK, display)
    kd20 = Kd20()


def tearDownModule():
    if globals().get("kd20"):
        kd20.quit()
    server.terminate()
    server.wait()


class BesideTheUsersCams(unittest.TestCase):
    def layout(self, name):
        path = os.path.join(WORK, name)
        kd20.call("/Application/Document", "IDocument", "SaveAs", path,
                  {"addToRecentFiles": False})
        return subprocess.run([KD2, "layout", path], capture_output=True, text=True).stdout

    def test_a_sent_filter_and_a_built_controller_lie_clear(self):
        chips = "/Application/Workspace/Chips"
        made = []
        for name in ("Chip1", "Chip2"):
            chip = kd20.call(chips, "IChips", "Add", dbus.Int32(0), {"Name": name})
            kd20.call(kd20.get(chip, "IChip", "Cams"), "ICams", "Add", "KorvaneZephan\\GainInv",
                      {"Name": "Users"})
            made.append(chip)
        first, second = made

        tool = subprocess.Popen([FILTER, "/processid:%d" % kd20.process.pid], env=ENV)
        try:
            window_of(tool)
            time.sleep(3)  # linked, it reads KD20's instances once its window is shown
            keys(tool, "alt+t", "s")
            self.assertTrue(wait_until(lambda: kd20.cam_count(first) >= 3),
                            "the filter was sent")
            time.sleep(1)
            self.assertEqual(self.layout("filter.kd2"), "")
        finally:
            tool.kill()
            tool.wait()

        tool = subprocess.Popen([PID, "/processid:%d" % kd20.process.pid, "/kd2"], env=ENV)
        try:
            # The target dialog: into the chip list, the second chip, OK; then Yes to building
            # beside its CAM.
            window_of(tool)
            time.sleep(3)
            keys(tool, "Tab", "Down", "Down", "Return", "Return")
            self.assertTrue(wait_until(lambda: kd20.cam_count(second) >= 4),
                            "the controller was built")
            time.sleep(1)
            faults = self.layout("both.kd2").splitlines()
        finally:
            tool.kill()
            tool.wait()
        self.assertEqual([f for f in faults if "chip Chip1" in f], [])
        self.assertEqual([f for f in faults if " overlaps " in f or " leaves " in f], [])

    def test_b_a_users_filter_keeps_its_corner(self):
        """A chip whose Clock 0 (1 MHz) clocks the user's 15 kHz biquad: KorvanePID, told Yes
        about the CAMs already there, builds its controller on a free clock, and the biquad's
        realised corner and the chip's clocks stay exactly as they were."""
        kd20.call("/Application/Document", "IDocument", "OpenNew",
                  {"saveChanges": dbus.Int32(0)})
        chip = kd20.call("/Application/Workspace/Chips", "IChips", "Add", dbus.Int32(0),
                         {"Name": "Chip1"})
        clocks = kd20.get(chip, "IChip", "Clocks")

        def clock(kind):
            return kd20.call(clocks, "IChipClocks", "Item", dbus.Int32(kind))

        kd20.set(clock(0), "IChipClock", "Divider", dbus.Int32(16))
        theirs = kd20.call(kd20.get(chip, "IChip", "Cams"), "ICams", "Add",
                           "KorvaneZephan\\FilterBiquad", {"Name": "Theirs"})
        corner = kd20.call(kd20.get(theirs, "ICam", "Parameters"), "ICamParameters", "Item",
                           "F0")
        kd20.set(corner, "ICamParameter", "Value", 15.0)

        def clocks_now():
            return [float(kd20.get(clock(10), "IChipClock", "Frequency"))] + [
                int(kd20.get(clock(k), "IChipClock", "Divider")) for k in (7, 0)]

        realised = float(kd20.get(corner, "ICamParameter", "Realized"))
        before = clocks_now()
        self.assertEqual(before[2], 16)

        tool = subprocess.Popen([PID, "/processid:%d" % kd20.process.pid, "/kd2"], env=ENV)
        try:
            window_of(tool)
            time.sleep(3)
            keys(tool, "Tab", "Down", "Return", "Return")
            self.assertTrue(wait_until(lambda: kd20.cam_count(chip) >= 6),
                            "the controller was built")
            time.sleep(1)
            ds.grab(ENV["DISPLAY"]).save_png(os.path.join(WORK, "beside-a-filter.png"))
            self.assertEqual(xdotool("search", "--all", "--onlyvisible", "--pid", str(tool.pid),
                                     "--name", "Chip Clock in Use").split(), [],
                             "a free clock is taken without a question")
        finally:
            tool.kill()
            tool.wait()
        self.assertEqual(float(kd20.get(corner, "ICamParameter", "Realized")), realised)
        self.assertEqual(clocks_now(), before)

    def test_c_every_clock_in_use_asks(self):
        """Every clock of the chip clocks a CAM of the user's (two integrators on Clocks 0 and 1,
        2 and 3): KorvanePID asks "Chip Clock in Use" before it re-divides Clock 0; Alt+N keeps
        every divider as it was and the controller is built on Clock 0 as it is, the clock its
        Properties page then shows as realised."""
        kd20.call("/Application/Document", "IDocument", "OpenNew",
                  {"saveChanges": dbus.Int32(0)})
        chip = kd20.call("/Application/Workspace/Chips", "IChips", "Add", dbus.Int32(2),
                         {"Name": "Chip1"})
        clocks = kd20.get(chip, "IChip", "Clocks")

        def clock(kind):
            return kd20.call(clocks, "IChipClocks", "Item", dbus.Int32(kind))

        kd20.set(clock(0), "IChipClock", "Divider", dbus.Int32(4))
        for k in range(2):
            integrator = kd20.call(kd20.get(chip, "IChip", "Cams"), "ICams", "Add",
                                   "KorvaneZephan\\Integrator", {"Name": "Theirs %d" % k})
            inputs = kd20.get(integrator, "ICam", "Clocks")
            for letter, kind in (("A", 2 * k), ("B", 2 * k + 1)):
                kd20.set(kd20.call(inputs, "ICamClocks", "Item", letter), "ICamClock",
                         "ChipClock", dbus.Int32(kind))

        def dividers():
            return [float(kd20.get(clock(10), "IChipClock", "Frequency"))] + [
                int(kd20.get(clock(k), "IChipClock", "Divider")) for k in (7, 0, 1, 2, 3)]

        before = dividers()
        tool = subprocess.Popen([PID, "/processid:%d" % kd20.process.pid, "/kd2"], env=ENV)
        try:
            window_of(tool)
            time.sleep(3)
            keys(tool, "Tab", "Down", "Return", "Return")

            def question():
                return xdotool("search", "--all", "--onlyvisible", "--pid", str(tool.pid),
                               "--name", "^Chip Clock in Use$").split()

            self.assertTrue(wait_until(question, 30), "the question is asked")
            ds.grab(ENV["DISPLAY"]).save_png(os.path.join(WORK, "clock-in-use.png"))
            box = question()[0]
            xdotool("windowfocus", "--sync", box)
            time.sleep(0.3)
            xdotool("key", "--clearmodifiers", "alt+n")
            self.assertTrue(wait_until(lambda: not question(), 10), "No closes the box")
            self.assertTrue(wait_until(lambda: kd20.cam_count(chip) >= 5),
                            "the controller was built")
            time.sleep(1)
            # The controller runs on Clock 0 as the user's CAMs have it, not on the clock the
            # design asks (100 kHz): the Properties page shows the clock it obtained.
            obtained = float(kd20.get(clock(0), "IChipClock", "Frequency"))
            self.assertNotEqual("%.2f" % obtained, "100.00")
            self.assertEqual(realised_clock_text(tool), "%.2f" % obtained)
        finally:
            tool.kill()
            tool.wait()
        self.assertEqual(dividers(), before)


if __name__ == "__main__":
    unittest.main()
