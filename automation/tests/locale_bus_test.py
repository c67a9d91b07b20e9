#!/usr/bin/python3
"""KD20 on a desktop whose locale writes a decimal comma (LC_ALL=de_DE.UTF-8, as a German user's
session sets it) writes the same files as a KD20 started in the "C" locale: the configuration
data of the circuit's chip in every form, the circuit file saved, and what it leaves in its
configuration folder.

Runs inside its own dbus-run-session (ctest starts it so). The locale is made with localedef into
the work folder and found through LOCPATH, so that a machine without generated locales runs the
test too. Each KD20 -Automation is started by the test with its own environment and found by the
bus name of its process id; both use the same work paths, one after the other.

    locale_bus_test.py KD20 WORK_FOLDER
"""
import os
import shutil
import subprocess
import sys
import unittest

import dbus

import kd20bus
from kd20bus import PREFIX, wait_until

KD20, WORK = sys.argv[1], sys.argv[2]
del sys.argv[1:3]

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
APP, DOC, CHIPS = "/Application", "/Application/Document", "/Application/Workspace/Chips"
LOCALES = os.path.join(WORK, "locales")
COMMA = "de_DE.UTF-8"


class LocaleKd20(kd20bus.Kd20):
    """A KD20 -Automation started with the locale given, found by its process id's bus name."""

    def __init__(self, bus, locale):
        self.bus = bus
        daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
        self.daemon = dbus.Interface(daemon, "org.freedesktop.DBus")
        env = dict(os.environ, LC_ALL=locale, LANG=locale, LOCPATH=LOCALES,
                   XDG_CONFIG_HOME=os.path.join(WORK, "config"),
                   XDG_DATA_HOME=os.path.join(WORK, "data"))
        self.process = subprocess.Popen([KD20, "-Automation"], env=env)
        self.pid = self.process.pid
        name = PREFIX + "Pid%d" % self.pid
        if not wait_until(lambda: self.daemon.NameHasOwner(name) or
                          self.process.poll() is not None):
            self.end()
            raise AssertionError("KD20 did not come on the bus")
        self.owner = self.daemon.GetNameOwner(name)

    def end(self):
        """Quits KD20 and waits until it has ended (killed when it does not)."""
        if self.process.poll() is None:
            self.quit()
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def files_below(folder):
    """Every file below the folder: its path relative to it and its bytes."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def run_kd20(bus, locale):
    """One KD20 in the locale: the low-pass example opened, a parameter given a value with
    decimals, each form of the chip's configuration data written, the circuit saved and a short
    simulation run; then KD20 quits. The files it wrote (the output and its configuration folder)
    and the realised value it answered."""
    for sub in ("out", "config", "data"):
        shutil.rmtree(os.path.join(WORK, sub), ignore_errors=True)
        os.makedirs(os.path.join(WORK, sub), mode=0o700)
    out = os.path.join(WORK, "out")
    kd20 = LocaleKd20(bus, locale)
    try:
        kd20.call(DOC, "IDocument", "Open", os.path.join(SOURCE, "examples", "lowpass_filter.kd2"),
                  {"saveChanges": dbus.Int32(0), "addToRecentFiles": True})
        chip = kd20.call(CHIPS, "IChips", "Item", dbus.Int32(0))
        cam = kd20.call(kd20.get(chip, "IChip", "Cams"), "ICams", "Item", dbus.Int32(0))
        f0 = kd20.call(kd20.get(cam, "ICam", "Parameters"), "ICamParameters", "Item", "F0")
        kd20.set(f0, "ICamParameter", "Value", dbus.Double(2.75))
        realised = float(kd20.get(f0, "ICamParameter", "Realized"))
        for form in range(8):
            kd20.call(chip, "IChip", "WriteConfigData", os.path.join(out, "form-%d" % form),
                      dbus.Int32(form))
        kd20.call(DOC, "IDocument", "SaveAs", os.path.join(out, "saved.kd2"),
                  {"addToRecentFiles": True})
        sim = kd20.get(APP, "IApplication", "Simulator")
        kd20.set(sim, "ISimulator", "Iterations", dbus.Int32(400))
        kd20.call(sim, "ISimulator", "Start")
        ran = wait_until(lambda: not kd20.get(sim, "ISimulator", "IsRunning") and
                         kd20.get(sim, "ISimulator", "CurrentIteration") == 400)
    finally:
        kd20.end()
    return {"out": files_below(out), "config": files_below(os.path.join(WORK, "config")),
            "realised": realised, "ran": ran}


def make_comma_locale():
    """The decimal-comma locale made into the work folder; its decimal point as a process of
    that locale sees it (None when it cannot be made)."""
    shutil.rmtree(LOCALES, ignore_errors=True)
    os.makedirs(LOCALES)
    made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8",
                           os.path.join(LOCALES, COMMA)], capture_output=True, text=True)
    if made.returncode not in (0, 1):  # 1: made, with warnings
        return None
    probe = subprocess.run(
        [sys.executable, "-c", "import locale; locale.setlocale(locale.LC_ALL, ''); "
         "print(locale.localeconv()['decimal_point'])"],
        env=dict(os.environ, LC_ALL=COMMA, LOCPATH=LOCALES), capture_output=True, text=True)
    return probe.stdout.strip() if probe.returncode == 0 else None


class DecimalCommaDesktop(unittest.TestCase):
    def test_kd20_writes_the_same_files_as_in_the_c_locale(self):
        self.assertEqual(make_comma_locale(), ",", "the locale was not made")
        bus = dbus.SessionBus()
        plain = run_kd20(bus, "C")
        comma = run_kd20(bus, COMMA)
        self.assertTrue(plain["ran"], "the simulation did not complete")
        self.assertTrue(comma["ran"], "the simulation did not complete under " + COMMA)
        self.assertEqual(sorted(plain["out"]), ["form-%d" % n for n in range(8)] + ["saved.kd2"])
        for name, data in plain["out"].items():
            self.assertGreater(len(data), 0, name)
            self.assertEqual(comma["out"].get(name), data, name)
        self.assertEqual(sorted(comma["config"]), sorted(plain["config"]))
        for name, data in plain["config"].items():
            self.assertEqual(comma["config"][name], data, name)
        self.assertEqual(comma["realised"], plain["realised"])


if __name__ == "__main__":
    unittest.main()
