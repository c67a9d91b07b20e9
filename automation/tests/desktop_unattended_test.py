#!/usr/bin/python3
"""Boxes and bus calls on an X server of the test's own: a bus call never puts a box up, not
even in a KD20 whose user sees its window, while the user's own command still gets its real box,
which the user's key closes; a hidden KD20 shows no window at all through its failures and its runs.

Runs inside its own dbus-run-session (ctest starts it so) and starts its own X server (Xvfb, no
window manager); KD20 runs on the xcb platform without the test mode, its keys are the user's
(xdotool), its boxes real. Every bus call waits 5 s at most.

    desktop_unattended_test.py KD20 WORK_FOLDER
"""
import os
import subprocess
import sys
import time
import unittest

import dbus

from kd20bus import EXCEPTION, PREFIX, unattended_log, wait_until

# The X server and the programs' environment of the desktop tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app",
                                "ui", "tests"))
import desktop_session as ds  # noqa: E402

KD20, WORK = sys.argv[1], sys.argv[2]
del sys.argv[1:3]

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
LOWPASS = os.path.join(SOURCE, "examples", "lowpass_filter.kd2")
LONG_RUN = 40000000  # steps of the low-pass example that a test stops long before their end
WINDOW = (0, 0, 1000, 800)
WAIT = 5  # seconds a bus call may take
APP, DOC, SIM = "/Application", "/Application/Document", "/Application/Simulator"
CHIPS = "/Application/Workspace/Chips"


def xdotool(*args):
    return ds.xdotool(ENV, *args)


class Kd20:
    """A KD20 -Automation on the X server, found by its process id's bus name."""

    def __init__(self, bus):
        self.bus = bus
        self.process = subprocess.Popen([KD20, "-Automation"], env=ENV)
        self.pid = self.process.pid
        self.name = PREFIX + "Pid%d" % self.pid
        daemon = dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"),
                                "org.freedesktop.DBus")
        if not wait_until(lambda: daemon.NameHasOwner(self.name) or
                          self.process.poll() is not None, 60):
            raise RuntimeError("KD20 did not come onto the bus")
        # The first call frees the class name for the next KD20 -Automation.
        self.get(APP, "IApplication", "Name")

    def get(self, path, iface, name):
        return self.bus.get_object(self.name, path).Get(
            PREFIX + iface, name, dbus_interface="org.freedesktop.DBus.Properties",
            timeout=WAIT)

    def set(self, path, iface, name, value):
        self.bus.get_object(self.name, path).Set(
            PREFIX + iface, name, value, dbus_interface="org.freedesktop.DBus.Properties",
            timeout=WAIT)

    def call(self, path, iface, member, *args):
        return getattr(self.bus.get_object(self.name, path), member)(
            *args, dbus_interface=PREFIX + iface, timeout=WAIT)

    def windows(self, name=None):
        """Its shown top-level windows (X ids), with that exact caption when one is given."""
        args = ["search", "--all", "--onlyvisible", "--pid", str(self.pid)]
        if name is not None:
            args += ["--name", "^%s$" % name]
        return xdotool(*args).split()

    def log(self):
        return unattended_log(ENV["XDG_DATA_HOME"], self.pid)

    def end(self):
        try:
            self.call(APP, "IApplication", "Quit", {"saveChanges": dbus.Int32(0)})
        except dbus.DBusException:
            pass
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def setUpModule():
    global ENV, server
    server, display = ds.start_x_server()
    ENV = ds.session_environment(WORK, display)
    # A port that no machine has: without a setting KD20 would take the machine's first one.
    os.makedirs(os.path.join(WORK, "config", "Korvane"))
    with open(os.path.join(WORK, "config", "Korvane", "KD20.ini"), "w") as ini:
        ini.write("[Settings]\nSerialPort=ttyKV0\n")


def tearDownModule():
    server.terminate()
    server.wait()


class BoxesOnTheDesktop(unittest.TestCase):
    def assertFails(self, text, call, *args):
        with self.assertRaises(dbus.DBusException) as caught:
            call(*args)
        self.assertEqual(caught.exception.get_dbus_name(), EXCEPTION)
        self.assertEqual(caught.exception.get_dbus_message(), text)

    def test_a_bus_call_puts_no_box_up_where_the_users_own_command_does(self):
        kd20 = Kd20(dbus.SessionBus())
        try:
            kd20.set(APP, "IApplication", "Visible", True)
            for key, value in zip(("Left", "Top", "Width", "Height"), WINDOW):
                kd20.set(APP, "IApplication", key, dbus.Int32(value))
            self.assertTrue(wait_until(lambda: kd20.windows(), 20), "the window is shown")
            main = kd20.windows()
            chip = kd20.call(CHIPS, "IChips", "Add", dbus.Int32(0), {})
            # The client's download: its error, and no box on the screen.
            self.assertFails("Could not open serial port.", kd20.call, chip, "IChip",
                             "DownloadToBoard")
            time.sleep(0.5)
            self.assertEqual(kd20.windows(), main)
            self.assertEqual(len(kd20.log()), 1)
            self.assertTrue(kd20.log()[0].startswith('box KorvaneDesigner2|10|Unable to open port'))
            kd20.call(CHIPS, "IChips", "Add", dbus.Int32(0), {})  # nothing is in the way

            # The user's download (Ctrl+W in the window): the real boxes, one after the other,
            # each closed by the user's Return; meanwhile the client's changes are refused.
            xdotool("windowactivate", "--sync", main[0])
            xdotool("windowfocus", "--sync", main[0])
            xdotool("key", "--clearmodifiers", "ctrl+w")
            for text in ("Unable to open port", "Could not open serial port."):
                self.assertTrue(wait_until(lambda: kd20.windows("KorvaneDesigner2"), 20),
                                "the box of " + text)
                box = kd20.windows("KorvaneDesigner2")[0]
                self.assertFails("You cannot clear the workspace because a dialog is active.",
                                 kd20.call, "/Application/Workspace", "IWorkspace", "Clear")
                xdotool("windowfocus", "--sync", box)
                xdotool("key", "--clearmodifiers", "Return")
                self.assertTrue(wait_until(lambda: box not in kd20.windows(), 20),
                                "Return closes the box of " + text)
            self.assertEqual(len(kd20.log()), 1, "the user's boxes are no one else's")
            kd20.call("/Application/Workspace", "IWorkspace", "Clear")
            self.assertEqual(kd20.get(CHIPS, "IChips", "Count"), 0)
        finally:
            kd20.end()

    def test_a_hidden_kd20_shows_no_window_through_its_failures(self):
        kd20 = Kd20(dbus.SessionBus())
        missing = os.path.join(WORK, "missing")
        try:
            self.assertFails("The circuit has no chip: there is nothing to simulate.\n\nThe "
                             "simulation cannot run.", kd20.call, SIM, "ISimulator", "Start")
            chip = kd20.call(CHIPS, "IChips", "Add", dbus.Int32(0), {})
            failures = [
                ("Could not open serial port.", kd20.call, chip, "IChip", "DownloadToBoard"),
                ("Unable to save the circuit.  File: " + os.path.join(missing, "c.kd2"),
                 kd20.call, DOC, "IDocument", "SaveAs", os.path.join(missing, "c"), {}),
                ("Unable to open circuit with the specified path.\n\n" +
                 os.path.join(missing, "c.kd2"), kd20.call, DOC, "IDocument", "Open",
                 os.path.join(missing, "c.kd2"), {"saveChanges": dbus.Int32(0)}),
            ]
            for text, call, *args in failures:
                with self.subTest(text):
                    self.assertFails(text, call, *args)
                    time.sleep(0.3)
                    self.assertEqual(kd20.windows(), [])
            self.assertEqual(kd20.windows(), [])
            # The boxes of the simulation, the port and the save went to the log.
            self.assertEqual([line.split("|")[0] for line in kd20.log()],
                             ["box Simulation Error", "box KorvaneDesigner2",
                              "box KorvaneDesigner2"])
            # A long run shows no progress window either.
            kd20.call(DOC, "IDocument", "Open", LOWPASS, {"saveChanges": dbus.Int32(0)})
            # Long enough to outlast the look however fast the simulator gets (40 million steps, about
            # 2 GB of stored nodes, far below the memory question).
            kd20.set(SIM, "ISimulator", "Iterations", dbus.Int32(LONG_RUN))
            kd20.call(SIM, "ISimulator", "Start")
            try:
                time.sleep(1.5)  # the progress window of a shown KD20 comes after 0.5 s
                self.assertTrue(kd20.get(SIM, "ISimulator", "IsRunning"))
                self.assertEqual(kd20.windows(), [])
            finally:
                kd20.call(SIM, "ISimulator", "Stop")
            self.assertTrue(wait_until(lambda: not kd20.get(SIM, "ISimulator", "IsRunning"), 20))
            kd20.call(APP, "IApplication", "Quit", {"saveChanges": dbus.Int32(0)})
            self.assertEqual(kd20.process.wait(20), 0)
        finally:
            kd20.end()


if __name__ == "__main__":
    unittest.main(verbosity=2)
