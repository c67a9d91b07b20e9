"""A KD20 -Automation on the test's session bus, for the Python bus tests.

The test runs inside its own dbus-run-session (its ctest entry starts it so), with XDG_DATA_HOME
and XDG_CONFIG_HOME in its work folder: Start() registers KD20's service file with -regserver and
starts KD20 through the bus as a client does.
"""
import os
import re
import shutil
import subprocess
import time
import unittest

import dbus

PREFIX = "com.korvane.KorvaneDesigner2."
PROGID = PREFIX + "Application"
EXCEPTION = PREFIX + "Error.E80020009"
MISMATCH = PREFIX + "Error.E80020005"
NOTIMPL = PREFIX + "Error.E80004001"

# The interfaces of the circuit's objects below the workspace (simulator, chips and what they hold,
# CAMs and what they hold): objects_bus_test.py calls every one of their members.
OBJECT_INTERFACES = {
    "ISimulator", "IProbes", "IProbe", "ISignalGenerators", "ISignalGenerator", "IChips", "IChip",
    "IChipClocks", "IChipClock", "IChipResources", "IResourceTypes", "IResourceType", "ICabs",
    "ICab", "IIOCells", "IIOCell", "ICams", "ICam", "ICamParameters", "ICamParameter",
    "ICamOptions", "ICamOption", "ICamOptionChoices", "ICamOptionChoice", "IContacts", "IContact",
    "IWireMesh", "ICamClocks", "ICamClock", "ILut", "ILutEntry",
}

# What the cases reached through Kd20's get, set and call: (interface, member, "get" | "set" |
# "call").
CALLED = set()

# bus_test.py writes what it reached into this file beside its work folder.
CALLS_FILE = "bus-test-calls.txt"

# download_test.cpp calls these in its own process, against a board emulated on a pseudo-terminal.
CALLED_IN_PROCESS = {("IChip", "DownloadToBoard", "call"), ("IChips", "DownloadToBoard", "call")}


def documented_members():
    """The member lines of every interface on the reference page, by interface."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    with open(os.path.join(source, "docs", "automation.md")) as f:
        page = f.read()
    section = page.split("\n## Interfaces and members\n", 1)[1].split("\n## ", 1)[0]
    interfaces = {}
    for name, body in re.findall(r"^### `(\w+)`\n\n((?:- .*\n)+)", section, flags=re.M):
        interfaces[name] = body.splitlines()
    return interfaces


def uncalled_members(called, interfaces):
    """Of the documented members of the interfaces, those the cases never reached: a method
    called, a property read, a read-write property read and written."""
    missing = {}
    for name, lines in documented_members().items():
        if name not in interfaces:
            continue
        for line in lines:
            kind, member = re.match(r"- (property|method) `(\w+)", line).groups()
            wanted = ["call"] if kind == "method" else \
                ["get", "set"] if "read-write" in line else ["get"]
            for how in wanted:
                if (name, member, how) not in called:
                    missing.setdefault(name, []).append("%s %s" % (how, member))
    return missing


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
        CALLED.add((iface, name, "get"))
        return self.obj(path).Get(PREFIX + iface, name,
                                  dbus_interface="org.freedesktop.DBus.Properties")

    def set(self, path, iface, name, value):
        CALLED.add((iface, name, "set"))
        self.obj(path).Set(PREFIX + iface, name, value,
                           dbus_interface="org.freedesktop.DBus.Properties")

    def call(self, path, iface, member, *args):
        CALLED.add((iface, member, "call"))
        return getattr(self.obj(path), member)(*args, dbus_interface=PREFIX + iface)

    def introspect(self, path):
        return self.obj(path).Introspect(dbus_interface="org.freedesktop.DBus.Introspectable")

    def quit(self):
        try:
            self.call("/Application", "IApplication", "Quit", {"saveChanges": dbus.Int32(0)})
        except dbus.DBusException:
            pass


def wait_until(condition, seconds=60):
    """True as soon as the condition holds, polled until the seconds have passed."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.02)
    return condition()


def unattended_log(data_folder, pid):
    """The lines that the KD20 of the process id wrote into its log of the boxes nobody could
    answer (in the log folder of XDG_DATA_HOME data_folder), without their process id."""
    mark = "[%d] " % pid
    try:
        with open(os.path.join(data_folder, "Korvane", "Log", "automation_messages.txt")) as f:
            return [line[len(mark):].rstrip("\n") for line in f if line.startswith(mark)]
    except FileNotFoundError:
        return []


def start(kd20_program, work, kind=Kd20, ini=None):
    """A fresh work folder, KD20's service file, and a KD20 started through the bus (an object
    of the kind given), with the text of its KD20.ini when one is given."""
    shutil.rmtree(work, ignore_errors=True)
    for sub in ("data", "config"):
        os.makedirs(os.path.join(work, sub), mode=0o700)
    if ini is not None:
        os.makedirs(os.path.join(work, "config", "Korvane"))
        with open(os.path.join(work, "config", "Korvane", "KD20.ini"), "w") as out:
            out.write(ini)
    subprocess.run([kd20_program, "-regserver"], check=True)
    bus = dbus.SessionBus()
    dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"),
                   "org.freedesktop.DBus").ReloadConfig()
    return kind(bus)


class Errors(unittest.TestCase):
    def assertRefused(self, text, call, *args, name=EXCEPTION):
        with self.assertRaises(dbus.DBusException) as caught:
            call(*args)
        self.assertEqual(caught.exception.get_dbus_name(), name)
        self.assertEqual(caught.exception.get_dbus_message(), text)
