#!/usr/bin/python3
"""The suite installed to a fresh prefix and started as a desktop starts it.

`cmake --install BUILD --prefix PREFIX` into a new folder whose name holds a
blank; then, on an X server and a D-Bus daemon of the test's own (the prefix's
share/ first in XDG_DATA_DIRS, as for /usr/local):
- each desktop entry's Exec line names its program by the installed path, and
  its icon is installed (KorvanePID's is its own);
- the CAM libraries lie in share/korvane/Libraries, none beside bin/;
- KD20 started by its entry's Exec line with an example circuit opens it with
  its CAMs, lists the installed libraries over its bus, and Help > Help Topics
  hands the desktop's document handler (a stand-in xdg-open) the installed
  contents page;
- a client that calls the ProgID's bus name has the daemon start the installed
  KD20 through the service file.

    desktop_install_test.py CMAKE BUILD_FOLDER EXAMPLES_FOLDER WORK_FOLDER
"""
import os
import shutil
import subprocess
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (PREFIX, session_environment, start_x_server,  # noqa: E402
                             wait_for, xdotool)

CMAKE, BUILD, EXAMPLES, WORK = sys.argv[1:5]
del sys.argv[1:5]

PROG_ID = PREFIX + "Application"
ENTRIES = {"com.korvane.KorvaneDesigner2": "KD20", "com.korvane.KorvanePID": "KorvanePID",
           "com.korvane.KorvaneFilter": "KorvaneFilter"}


def key_file(path):
    """The keys of the first group of a desktop entry or D-Bus service file,
    their values unescaped as a key-file reader does."""
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines()[1:]:
            if "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                out, i = "", 0
                while i < len(value):
                    if value[i] == "\\" and i + 1 < len(value):
                        out += {"s": " ", "n": "\n", "t": "\t", "r": "\r",
                                "\\": "\\"}.get(value[i + 1], value[i + 1])
                        i += 2
                    else:
                        out += value[i]
                        i += 1
                values[key] = out
    return values


def exec_arguments(line):
    """An Exec value split as a desktop launcher splits it: blanks part the
    arguments, double quotes hold one, in which a backslash escapes the next
    character."""
    args, current, quoted, started, i = [], "", False, False, 0
    while i < len(line):
        c = line[i]
        if quoted:
            if c == "\\" and i + 1 < len(line):
                current += line[i + 1]
                i += 1
            elif c == '"':
                quoted = False
            else:
                current += c
        elif c == '"':
            quoted = started = True
        elif c == " ":
            if started:
                args.append(current)
            current, started = "", False
        else:
            current += c
            started = True
        i += 1
    if started:
        args.append(current)
    return args


def start_bus(env):
    """A session D-Bus daemon of the test's own: (process, address)."""
    read, write = os.pipe()
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                               "--print-address=%d" % write], pass_fds=(write,), env=env)
    os.close(write)
    address = b""
    while not address.endswith(b"\n"):
        chunk = os.read(read, 256)
        if not chunk:
            raise RuntimeError("dbus-daemon did not start")
        address += chunk
    os.close(read)
    return daemon, address.decode().strip()


class InstalledSuite(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, display = start_x_server()
        cls.env = session_environment(WORK, display)
        # The prefix's name holds a blank: the installed Exec lines quote the path.
        cls.prefix = os.path.join(WORK, "pre fix")
        done = subprocess.run([CMAKE, "--install", BUILD, "--prefix", cls.prefix],
                              capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError("the install failed:\n" + done.stdout + done.stderr)
        # The desktop's document handler: records what it is asked to open.
        fake_bin = os.path.join(WORK, "fakebin")
        os.makedirs(fake_bin)
        cls.opened = os.path.join(WORK, "opened.txt")
        with open(os.path.join(fake_bin, "xdg-open"), "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' % cls.opened)
        os.chmod(os.path.join(fake_bin, "xdg-open"), 0o755)
        cls.env["PATH"] = fake_bin + ":" + cls.env["PATH"]
        cls.env["XDG_DATA_DIRS"] = os.path.join(cls.prefix, "share") + ":/usr/share"
        cls.daemon, address = start_bus(cls.env)
        cls.env["DBUS_SESSION_BUS_ADDRESS"] = address
        cls.bus = dbus.bus.BusConnection(address)
        cls.programs = []

    @classmethod
    def tearDownClass(cls):
        for process in cls.programs:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        cls.bus.close()
        cls.daemon.terminate()
        cls.daemon.wait()
        cls.server.terminate()
        cls.server.wait()
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def installed(self, *parts):
        return os.path.join(self.prefix, *parts)

    def get(self, name, path, iface, member):
        return self.bus.get_object(name, path).Get(
            PREFIX + iface, member, dbus_interface="org.freedesktop.DBus.Properties",
            timeout=25)

    def call(self, name, path, iface, member, *args):
        return getattr(self.bus.get_object(name, path), member)(
            *args, dbus_interface=PREFIX + iface, timeout=25)

    def libraries(self, name):
        libraries = self.get(name, "/Application", "IApplication", "CamLibraries")
        return sorted(str(self.get(name, p, "ICamLibrary", "Name"))
                      for p in self.call(name, libraries, "ICamLibraries", "Items"))

    def quit(self, name, process):
        try:
            self.call(name, "/Application", "IApplication", "Quit",
                      {"saveChanges": dbus.Int32(0)})
        except dbus.DBusException:
            pass
        process.wait(timeout=20)

    def test_1_files_where_a_desktop_looks_for_them(self):
        icons = {}
        for entry, program in ENTRIES.items():
            values = key_file(self.installed("share", "applications", entry + ".desktop"))
            path = self.installed("bin", program)
            quoted = '"%s"' % path
            self.assertEqual(values["Exec"].split(" %f")[0], quoted, entry)
            self.assertEqual(exec_arguments(values["Exec"])[0], path, entry)
            self.assertTrue(os.access(path, os.X_OK), path)
            self.assertEqual(values["Icon"], entry)
            with open(self.installed("share", "icons", "hicolor", "128x128", "apps",
                                     entry + ".png"), "rb") as f:
                icons[entry] = f.read()
            self.assertTrue(icons[entry].startswith(b"\x89PNG\r\n\x1a\n"), entry)
        self.assertEqual(len(set(icons.values())), len(icons))
        service = key_file(self.installed("share", "dbus-1", "services", PROG_ID + ".service"))
        self.assertEqual(service["Name"], PROG_ID)
        self.assertEqual(exec_arguments(service["Exec"]),
                         [self.installed("bin", "KD20"), "-Automation"])
        self.assertFalse(os.path.exists(self.installed("Libraries")))
        self.assertTrue(os.listdir(self.installed("share", "korvane", "Libraries")))
        self.assertTrue(os.path.isfile(self.installed("bin", "help", "KD20_Contents.html")))

    def test_2_started_from_its_desktop_entry(self):
        values = key_file(self.installed("share", "applications",
                                         "com.korvane.KorvaneDesigner2.desktop"))
        circuit = os.path.join(WORK, "lowpass_filter.kd2")
        shutil.copy(os.path.join(EXAMPLES, "lowpass_filter.kd2"), circuit)
        args = [circuit if a == "%f" else a for a in exec_arguments(values["Exec"])]
        # (A launcher runs the line from the user's home, not from bin/.)
        process = subprocess.Popen(args, env=self.env, cwd=self.env["HOME"])
        self.programs.append(process)
        name = PREFIX + "Pid%d" % process.pid
        self.assertTrue(wait_for(lambda: self.answers(name), 60), "KD20 is not on the bus")
        self.assertEqual(str(self.get(name, "/Application", "IApplication", "FullName")),
                         self.installed("bin", "KD20"))
        libraries = self.libraries(name)
        self.assertIn("KorvaneZephan", libraries)
        self.assertIn("KorvaneNimb", libraries)
        document = self.get(name, "/Application", "IApplication", "Document")
        self.assertEqual(str(self.get(name, document, "IDocument", "FullName")), circuit)
        workspace = self.get(name, "/Application", "IApplication", "Workspace")
        chips = self.call(name, self.get(name, workspace, "IWorkspace", "Chips"), "IChips",
                          "Items")
        self.assertTrue(chips)
        self.assertTrue(all(self.call(name, self.get(name, c, "IChip", "Cams"), "ICams", "Items")
                            for c in chips))
        # Help > Help Topics, with the keys, in the program's main window.
        window = wait_for(lambda: self.main_window(process.pid), 30)
        self.assertTrue(window, "KD20 shows no window")
        xdotool(self.env, "windowfocus", "--sync", window)
        for key in ("alt+h", "Return"):
            xdotool(self.env, "key", "--clearmodifiers", key)
            wait_for(lambda: False, 0.5)
        opened = wait_for(lambda: self.read_opened(), 20)
        self.assertEqual(opened, "file://%s\n" % self.installed(
            "bin", "help", "KD20_Contents.html").replace(" ", "%20"))
        self.quit(name, process)

    def test_3_started_by_a_client_through_the_service_file(self):
        self.assertFalse(self.bus.name_has_owner(PROG_ID))
        # The client's first look at the name has the daemon start the program that the
        # service file names; the proxy keeps the started program's own connection (the
        # name serves one creation, as a class object does).
        application = self.bus.get_object(PROG_ID, "/Application")
        started = application.bus_name
        self.assertTrue(started.startswith(":"), started)
        self.assertEqual(str(self.get(started, "/Application", "IApplication", "FullName")),
                         self.installed("bin", "KD20"))
        pid = int(self.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
                  .GetConnectionUnixProcessID(started, dbus_interface="org.freedesktop.DBus"))
        self.assertEqual(os.readlink("/proc/%d/exe" % pid), self.installed("bin", "KD20"))
        self.assertIn("KorvaneNimb", self.libraries(started))
        try:
            self.call(started, "/Application", "IApplication", "Quit",
                      {"saveChanges": dbus.Int32(0)})
        except dbus.DBusException:
            pass
        self.assertTrue(wait_for(lambda: not self.bus.name_has_owner(started), 20))

    def read_opened(self):
        if not os.path.exists(self.opened):
            return None
        with open(self.opened) as f:
            return f.read()

    def answers(self, name):
        try:
            self.get(name, "/Application", "IApplication", "Name")
            return True
        except dbus.DBusException:
            return False

    def main_window(self, pid):
        """The program's largest shown window (its main window)."""
        best = None
        for window in xdotool(self.env, "search", "--all", "--onlyvisible", "--pid",
                              str(pid)).split():
            out = xdotool(self.env, "getwindowgeometry", "--shell", window)
            geometry = dict(line.split("=", 1) for line in out.split() if "=" in line)
            area = int(geometry["WIDTH"]) * int(geometry["HEIGHT"])
            if area > 10000 and (best is None or area > best[0]):
                best = (area, window)
        return best[1] if best else None


if __name__ == "__main__":
    unittest.main(verbosity=2)
