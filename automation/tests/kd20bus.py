"""A KD20 -Automation on the test's session bus, for the Python bus tests.

The test runs inside its own dbus-run-session (its ctest entry starts it so), with XDG_DATA_HOME
and XDG_CONFIG_HOME in its work folder: Start() registers KD20's service file with -regserver and
starts KD20 through the bus as a client does.
"""
import os
import shutil
import subprocess
import unittest

import dbus

PREFIX = "com.korvane.KorvaneDesigner2."
PROGID = PREFIX + "Application"
EXCEPTION = PREFIX + "Error.E80020009"
MISMATCH = PREFIX + "Error.E80020005"
NOTIMPL = PREFIX + "Error.E80004001"


class Kd20:
    """One KD20 started by activation of the ProgID's name."""

    def __init__(self, bus):
        self.bus = bus
        daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
        self.daemon = dbus.Interface(daemon, "org.freedesktop.DBus")
        self.daemon.StartServiceByName(PROGID, dbus.UInt32(0))
        self.owner = self.daemon.GetNameOwner(PROGID)
        self.pid = int(self.daemon.GetConnectionUnixProcessID(self.owner))

    def obj(self, path):
        return self.bus.get_object(self.owner, path)

    def get(self, path, iface, name):
        return self.obj(path).Get(PREFIX + iface, name,
                                  dbus_interface="org.freedesktop.DBus.Properties")

    def set(self, path, iface, name, value):
        self.obj(path).Set(PREFIX + iface, name, value,
                           dbus_interface="org.freedesktop.DBus.Properties")

    def call(self, path, iface, member, *args):
        return getattr(self.obj(path), member)(*args, dbus_interface=PREFIX + iface)

    def introspect(self, path):
        return self.obj(path).Introspect(dbus_interface="org.freedesktop.DBus.Introspectable")

    def quit(self):
        try:
            self.call("/Application", "IApplication", "Quit", {"saveChanges": dbus.Int32(0)})
        except dbus.DBusException:
            pass


def start(kd20_program, work):
    """A fresh work folder, KD20's service file, and a KD20 started through the bus."""
    shutil.rmtree(work, ignore_errors=True)
    for sub in ("data", "config"):
        os.makedirs(os.path.join(work, sub), mode=0o700)
    subprocess.run([kd20_program, "-regserver"], check=True)
    bus = dbus.SessionBus()
    dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"),
                   "org.freedesktop.DBus").ReloadConfig()
    return Kd20(bus)


class Errors(unittest.TestCase):
    def assertRefused(self, text, call, *args, name=EXCEPTION):
        with self.assertRaises(dbus.DBusException) as caught:
            call(*args)
        self.assertEqual(caught.exception.get_dbus_name(), name)
        self.assertEqual(caught.exception.get_dbus_message(), text)
