#!/usr/bin/python3
"""KD20's automation service driven over the session bus.

Runs inside its own dbus-run-session (ctest starts it so): registers KD20's
service file with -regserver, starts KD20 -Automation through the bus as a
client does, and drives it with python3-dbus and gdbus. One KD20 serves every
case of this file.

    bus_test.py KD20 AUTOMATION_REFERENCE WORK_FOLDER
"""
import os
import shutil
import subprocess
import sys
import time
import unittest

import re
import xml.etree.ElementTree as ElementTree

import dbus

import kd20bus
from kd20bus import (CALLED, CALLS_FILE, EXCEPTION, MISMATCH, OBJECT_INTERFACES, PREFIX, PROGID,
                     documented_members, uncalled_members)

KD20, REFERENCE, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]

# The introspection data of the first object of each interface the cases reached.
INTROSPECTED = {}


def service_file():
    return os.path.join(os.environ["XDG_DATA_HOME"], "dbus-1", "services", PROGID + ".service")


class Kd20(kd20bus.Kd20):
    """A KD20 started through the bus that also keeps each interface's introspection data."""

    def note(self, path, iface):
        if iface in INTROSPECTED:
            return
        try:
            xml = self.obj(path).Introspect(dbus_interface="org.freedesktop.DBus.Introspectable")
        except dbus.DBusException:
            return
        for element in ElementTree.fromstring(xml).findall("interface"):
            if element.get("name") == PREFIX + iface:
                INTROSPECTED[iface] = element

    def get(self, path, iface, name):
        self.note(path, iface)
        return super().get(path, iface, name)

    def set(self, path, iface, name, value):
        self.note(path, iface)
        super().set(path, iface, name, value)

    def call(self, path, iface, member, *args):
        self.note(path, iface)
        return super().call(path, iface, member, *args)


def setUpModule():
    global kd20
    kd20 = kd20bus.start(KD20, WORK, Kd20)


class OwnKd20(Kd20):
    """A KD20 that a case starts itself (its own environment, its own end), found by the bus
    name of its process id."""

    def __init__(self, bus, args, cwd=None, **env):
        self.bus = bus
        daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
        self.daemon = dbus.Interface(daemon, "org.freedesktop.DBus")
        self.process = subprocess.Popen([KD20] + args, env=dict(os.environ, **env), cwd=cwd,
                                        stderr=subprocess.PIPE, text=True)
        self.pid = self.process.pid
        self.name = PREFIX + "Pid%d" % self.pid
        for _ in range(1200):
            if self.daemon.NameHasOwner(self.name) or self.process.poll() is not None:
                break
            time.sleep(0.05)
        self.owner = None
        if self.process.poll() is None:
            try:
                self.owner = self.daemon.GetNameOwner(self.name)
            except dbus.DBusException:
                pass  # it ended between the two questions

    def ended(self, seconds=60):
        """True when the process has ended within the time (it is waited for, so a KD20 that
        ends returns at once; the default bounds a KD20 that is slow to end on a loaded
        machine)."""
        try:
            self.process.wait(seconds)
            return True
        except subprocess.TimeoutExpired:
            return False

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def tearDownModule():
    try:
        kd20.call("/Application", "IApplication", "Quit", {"saveChanges": dbus.Int32(0)})
    except dbus.DBusException:
        pass


class Errors(unittest.TestCase):
    def assertRefused(self, text, call, *args, name=EXCEPTION):
        with self.assertRaises(dbus.DBusException) as caught:
            call(*args)
        self.assertEqual(caught.exception.get_dbus_name(), name)
        self.assertEqual(caught.exception.get_dbus_message(), text)


def exec_word(path):
    """The program's path as the service file's Exec line holds it: as it is, or (holding a blank
    or a quote: a checkout in such a folder) in double quotes, '"', '$', '`' and '\\' escaped for
    the shell with a backslash that the key file writes as two."""
    if not any(c in path for c in ' \t"\'\\$`'):
        return path
    return '"' + "".join("\\\\" + c if c in '"$`' else "\\\\\\\\" if c == "\\" else c
                         for c in path) + '"'


class Registration(Errors):
    def test_service_file_starts_kd20_for_automation(self):
        with open(service_file()) as f:
            text = f.read()
        self.assertEqual(text, "[D-BUS Service]\nName=" + PROGID + "\nExec=" +
                         exec_word(os.path.realpath(KD20)) + " -Automation\n")
        self.assertTrue(kd20.daemon.NameHasOwner(PREFIX + "Pid%d" % kd20.pid))

    def test_class_name_serves_one_client_and_kd20_ends_after_its_last(self):
        kd20.get("/Application", "IApplication", "Name")
        self.assertFalse(kd20.daemon.NameHasOwner(PROGID))
        # Another client's creation starts another KD20, which ends about a
        # second after that client has left the bus, its changes discarded.
        script = ("import dbus\nb = dbus.SessionBus()\n"
                  "d = dbus.Interface(b.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus'),"
                  " 'org.freedesktop.DBus')\n"
                  "d.StartServiceByName('%s', dbus.UInt32(0))\n"
                  "o = d.GetNameOwner('%s')\n"
                  "print(int(d.GetConnectionUnixProcessID(o)))\n"
                  "print(b.get_object(o, '/Application').Get('%sIApplication', 'Name',"
                  " dbus_interface='org.freedesktop.DBus.Properties'))\n"
                  # Unsaved changes do not keep it: they are discarded.
                  "b.get_object(o, '/Application/Workspace/Chips').Add(dbus.Int32(0), {},"
                  " dbus_interface='%sIChips')\n") % (PROGID, PROGID, PREFIX, PREFIX)
        out = subprocess.run([sys.executable, "-c", script], check=True, capture_output=True,
                             text=True).stdout.split()
        other = int(out[0])
        self.assertNotEqual(other, kd20.pid)
        self.assertEqual(out[1], "KorvaneDesigner2")
        for _ in range(100):
            if not kd20.daemon.NameHasOwner(PREFIX + "Pid%d" % other):
                break
            time.sleep(0.1)
        self.assertFalse(kd20.daemon.NameHasOwner(PREFIX + "Pid%d" % other))

    def test_registration_switches(self):
        with open(service_file()) as f:
            text = f.read()
        try:
            subprocess.run([KD20, "-unregserver"], check=True)
            self.assertFalse(os.path.exists(service_file()))
            # Any case, either switch character; both switches register.
            subprocess.run([KD20, "/RegServer", "-UNREGSERVER"], check=True)
            with open(service_file()) as f:
                self.assertEqual(f.read(), text)
        finally:
            subprocess.run([KD20, "-regserver"], check=True)

    def test_a_kd20_started_by_its_user_is_found_by_its_process_id_only(self):
        own = OwnKd20(kd20.bus, ["-nosplash"], KORVANE_TEST_SCRIPT=os.path.join(WORK, "none"),
                      KORVANE_TEST_LOG=os.path.join(WORK, "user.log"))
        # A client of its own (this case's connection stays): the window shown holds KD20
        # after the client left; hidden, KD20 ends a second after its last client left.
        script = ("import dbus, sys\nb = dbus.SessionBus()\n"
                  "o = b.get_object('%s', '/Application')\n"
                  "p = 'org.freedesktop.DBus.Properties'\n"
                  "print(o.Get('%sIApplication', 'Visible', dbus_interface=p))\n"
                  "if sys.argv[1] == 'hide':\n"
                  "    o.Set('%sIApplication', 'Visible', False, dbus_interface=p)\n"
                  ) % (own.name, PREFIX, PREFIX)
        try:
            self.assertIsNotNone(own.owner)
            if kd20.daemon.NameHasOwner(PROGID):
                self.assertNotEqual(kd20.daemon.GetNameOwner(PROGID), own.owner)
            out = subprocess.run([sys.executable, "-c", script, "look"], check=True,
                                 capture_output=True, text=True).stdout
            self.assertEqual(out, "1\n")
            self.assertFalse(own.ended(2))
            subprocess.run([sys.executable, "-c", script, "hide"], check=True)
            self.assertTrue(own.ended())
        finally:
            own.end()

    def test_a_class_name_that_is_taken_is_reported_and_the_automation_kd20_ends(self):
        bus = dbus.SessionBus(private=True)
        self.assertEqual(bus.request_name(PROGID, dbus.bus.NAME_FLAG_DO_NOT_QUEUE),
                         dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER)
        try:
            own = OwnKd20(kd20.bus, ["-Automation"])
            ended = own.ended()
            own.end()
        finally:
            bus.release_name(PROGID)
            bus.close()
        self.assertTrue(ended)
        errors = own.process.stderr.read()
        self.assertIn("KorvaneDesigner2 could not register its automation service on the session "
                      "bus (the name " + PROGID + " is taken); other programs cannot reach it.\n",
                      errors)

    def test_gdbus_introspects_the_objects(self):
        out = subprocess.run(["gdbus", "introspect", "--session", "--dest", kd20.owner,
                              "--object-path", "/Application/Workspace/Chips"],
                             check=True, capture_output=True, text=True).stdout
        self.assertIn("interface com.korvane.KorvaneDesigner2.IChips", out)
        self.assertIn("Add(in  i ChipType,", out)
        self.assertIn("readonly i Count", out)
        out = subprocess.run(["gdbus", "introspect", "--session", "--dest", kd20.owner,
                              "--object-path", "/Application"],
                             check=True, capture_output=True, text=True).stdout
        self.assertIn("node Workspace", out)

    def test_gdbus_call_and_its_error(self):
        out = subprocess.run(["gdbus", "call", "--session", "--dest", kd20.owner,
                              "--object-path", "/Application/Workspace/Chips", "--method",
                              PREFIX + "IChips.Item", "<'no chip'>"],
                             capture_output=True, text=True)
        self.assertNotEqual(out.returncode, 0)
        self.assertIn(EXCEPTION + ": No such chip: no chip", out.stderr)


class Application(Errors):
    def test_names_folders_and_window(self):
        app = "/Application"
        self.assertEqual(kd20.get(app, "IApplication", "Name"), "KorvaneDesigner2")
        self.assertEqual(kd20.get(app, "IApplication", "Path"),
                         os.path.dirname(os.path.realpath(KD20)))
        self.assertTrue(kd20.get(app, "IApplication", "FullName").endswith("/KD20"))
        self.assertEqual(kd20.get(app, "IApplication", "Parent"), app)
        self.assertEqual(kd20.get(app, "IApplication", "Workspace"), app + "/Workspace")
        self.assertFalse(kd20.get(app, "IApplication", "Visible"))
        kd20.set(app, "IApplication", "Width", dbus.Int32(640))
        self.assertEqual(kd20.get(app, "IApplication", "Width"), 640)
        self.assertFalse(kd20.get(app, "IApplication", "Visible"))
        kd20.set(app, "IApplication", "StatusBar", "Building Filter...")
        self.assertEqual(kd20.get(app, "IApplication", "StatusBar"), "Building Filter...")
        own = kd20.get(app, "IApplication", "Caption")
        kd20.set(app, "IApplication", "Caption", "Mine")
        self.assertEqual(kd20.get(app, "IApplication", "Caption"), "Mine")
        kd20.set(app, "IApplication", "Caption", "")
        self.assertEqual(kd20.get(app, "IApplication", "Caption"), own)


class Quit(Errors):
    """Quit's save choices on KD20s of the case's own (hidden, started for automation)."""

    def test_quit_without_argument_takes_the_ordinary_close_which_asks(self):
        own, folder, log = test_mode_kd20("quit-prompt", "no\n")
        try:
            own.call("/Application/Workspace/Chips", "IChips", "Add", dbus.Int32(0), {})
            self.assertFalse(own.get("/Application/Document", "IDocument", "Saved"))
            # Hidden, nobody can answer the question: it is abandoned (logged) and KD20 stays.
            # Quit is answered before the window closes (the close is posted), so the log is
            # waited for, and KD20 is seen running after its question was abandoned.
            own.call("/Application", "IApplication", "Quit", {})
            abandoned = lambda: kd20bus.unattended_log(os.path.join(folder, "data"), own.pid)
            self.assertTrue(kd20bus.wait_until(abandoned))
            self.assertFalse(own.ended(0.5))
            self.assertEqual(abandoned(),
                             ["box KorvaneDesigner2|33|Save changes to Untitled? -> cancel"])
            # With the window shown its user answers (the test mode: no) and KD20 ends.
            own.set("/Application", "IApplication", "Visible", True)
            own.call("/Application", "IApplication", "Quit", {})
            self.assertTrue(own.ended())
        finally:
            own.end()
        with open(log) as f:
            boxes = [line for line in f if line.startswith("box ")]
        self.assertEqual(len(boxes), 1)
        self.assertIn("|Save changes to Untitled? -> no", boxes[0])

    def test_quit_saving_changes_stays_when_the_save_is_cancelled(self):
        log = os.path.join(WORK, "quit-save.log")
        own = OwnKd20(kd20.bus, ["-Automation"], KORVANE_TEST_SCRIPT=os.path.join(WORK, "none"),
                      KORVANE_TEST_LOG=log)
        try:
            own.call("/Application/Workspace/Chips", "IChips", "Add", dbus.Int32(0), {})
            own.call("/Application", "IApplication", "Quit", {"saveChanges": dbus.Int32(-1)})
            self.assertTrue(kd20bus.wait_until(lambda: file_lines(log)))
            self.assertFalse(own.ended(0.5))
            self.assertIn(" -> cancel", file_lines(log)[0])
            # Saved (the changes dropped by the client): the same choice ends it.
            own.set("/Application/Document", "IDocument", "Saved", True)
            own.call("/Application", "IApplication", "Quit", {"saveChanges": dbus.Int32(-1)})
            self.assertTrue(own.ended())
        finally:
            own.end()

    def test_changes_are_refused_while_kd20_shows_a_dialog(self):
        # Without the test mode the cancelled save above is a real file dialog, modal, in the
        # window that the save of an untitled circuit brings forward (a hidden window's would
        # not wait); calls are answered meanwhile, and changes refused.
        own = OwnKd20(kd20.bus, ["-Automation"])
        try:
            chips = "/Application/Workspace/Chips"
            own.call(chips, "IChips", "Add", dbus.Int32(0), {})
            own.call("/Application", "IApplication", "Quit", {"saveChanges": dbus.Int32(-1)})
            for _ in range(100):
                try:
                    own.call("/Application/Workspace", "IWorkspace", "Clear")
                except dbus.DBusException as e:
                    self.assertEqual(e.get_dbus_message(),
                                     "You cannot clear the workspace because a dialog is active.")
                    break
                own.call(chips, "IChips", "Add", dbus.Int32(0), {})
                time.sleep(0.05)
            else:
                self.fail("no dialog came up")
            doc = "/Application/Document"
            refused = [
                ("You cannot close KorvaneDesigner2", own.call, "/Application", "IApplication",
                 "Quit", {}),
                ("You cannot open a circuit", own.call, doc, "IDocument", "Open",
                 os.path.join(WORK, "props.kd2"), {}),
                ("You cannot revert", own.call, doc, "IDocument", "RevertToSaved"),
                ("You cannot open a new document", own.call, doc, "IDocument", "OpenNew", {}),
                ("You cannot change the Saved status", own.set, doc, "IDocument", "Saved", True),
                ("You cannot save", own.call, doc, "IDocument", "SaveAs",
                 os.path.join(WORK, "never"), {}),
                ("You cannot save", own.call, doc, "IDocument", "Save", {}),
            ]
            for action, call, *args in refused:
                self.assertRefused(action + " because a dialog is active.", call, *args)
            self.assertEqual(own.get(chips, "IChips", "Count"), 1)
            self.assertFalse(own.get(doc, "IDocument", "Saved"))
            self.assertFalse(os.path.exists(os.path.join(WORK, "never.kd2")))
            # Reading members, and the custom properties, still answer.
            props = own.get("/Application", "IApplication", "CustomProperties")
            own.call(props, "ICustomProperties", "SetItem", "k", dbus.Int32(1, variant_level=1))
            self.assertEqual(own.call(props, "ICustomProperties", "Item", "k"), 1)
        finally:
            own.end()


def file_lines(log):
    """The file dialogs' lines of a test-mode KD20's record (none while it has none)."""
    try:
        with open(log) as f:
            return [line for line in f if line.startswith("file ")]
    except FileNotFoundError:
        return []


def test_mode_kd20(name, answers="", cwd=False):
    """A KD20 -Automation of a case's own in its test mode, answering from the answers (one a
    line), with a fresh folder WORK/name (its current folder when cwd) for the case's files and
    its record: (the KD20, the folder, the record's path)."""
    folder = os.path.join(WORK, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    script, log = os.path.join(folder, "kd20.script"), os.path.join(folder, "kd20.log")
    with open(script, "w") as f:
        f.write(answers)
    own = OwnKd20(kd20.bus, ["-Automation"], cwd=folder if cwd else None,
                  KORVANE_TEST_SCRIPT=script, KORVANE_TEST_LOG=log,
                  XDG_CONFIG_HOME=os.path.join(folder, "config"),
                  XDG_DATA_HOME=os.path.join(folder, "data"))
    return own, folder, log


def recent_files(folder):
    """The recent-file list in the profile of a test-mode KD20's folder."""
    try:
        with open(os.path.join(folder, "config", "Korvane", "KorvaneDesigner2.profile.ini")) as f:
            return re.findall(r"^File\d+=(.*)$", f.read(), flags=re.M)
    except FileNotFoundError:
        return []


class Document(Errors):
    """Open's names, the open file opened again, Save and Saved, on a KD20 of the case's own
    whose current folder is the work folder."""

    def test_names_reopening_saving_and_the_saved_flag(self):
        own, folder, log = test_mode_kd20("document", cwd=True)
        doc, chips = "/Application/Document", "/Application/Workspace/Chips"
        try:
            self.assertEqual(own.get(doc, "IDocument", "FullName"), "")
            self.assertEqual(own.get(doc, "IDocument", "Path"), "")
            own.call(chips, "IChips", "Add", dbus.Int32(0), {})
            own.call(doc, "IDocument", "SaveAs", os.path.join(folder, "one"),
                     {"addToRecentFiles": False})
            # A bare name is opened in the current folder with the extension appended; a name
            # ending in the extension in capitals gets it appended after that.
            own.call(doc, "IDocument", "OpenNew", {})
            self.assertEqual(own.get(chips, "IChips", "Count"), 0)  # no default chips
            own.call(doc, "IDocument", "Open", "one", {"addToRecentFiles": False})
            path = os.path.join(folder, "one.kd2")
            self.assertEqual(own.get(doc, "IDocument", "FullName"), path)
            self.assertEqual(recent_files(folder), [])
            self.assertEqual(own.get(chips, "IChips", "Count"), 1)
            self.assertRefused("Unable to open circuit with the specified path.\n\n" +
                               os.path.join(folder, "one.KD2.kd2"), own.call, doc, "IDocument",
                               "Open", "one.KD2", {})
            # The open file again: nothing happens, unless asked to revert.
            own.call(chips, "IChips", "Add", dbus.Int32(0), {})
            own.call(doc, "IDocument", "Open", path, {})
            self.assertEqual(own.get(chips, "IChips", "Count"), 2)
            self.assertFalse(own.get(doc, "IDocument", "Saved"))
            own.call(doc, "IDocument", "Open", path, {"revertIfSame": True})
            self.assertEqual(own.get(chips, "IChips", "Count"), 1)
            self.assertTrue(own.get(doc, "IDocument", "Saved"))
            # Without addToRecentFiles false, an open and a save add to the recent files.
            own.call(doc, "IDocument", "SaveAs", os.path.join(folder, "two"), {})
            own.call(doc, "IDocument", "Open", path, {})
            self.assertEqual(recent_files(folder), [path, os.path.join(folder, "two.kd2")])
            # Save of an unmodified document writes nothing.
            os.utime(path, (1000000000, 1000000000))
            own.call(doc, "IDocument", "Save", {})
            self.assertEqual(os.stat(path).st_mtime, 1000000000)
            # Clearing the workspace is a change; Saved set true drops it, so that Quit asks
            # nothing.
            own.call("/Application/Workspace", "IWorkspace", "Clear")
            self.assertFalse(own.get(doc, "IDocument", "Saved"))
            own.set(doc, "IDocument", "Saved", True)
            self.assertTrue(own.get(doc, "IDocument", "Saved"))
            own.call("/Application", "IApplication", "Quit", {})
            self.assertTrue(own.ended())
        finally:
            own.end()
        with open(log) as f:
            self.assertEqual([line for line in f if line.startswith(("box ", "file "))], [])

    def test_relative_names_give_absolute_paths(self):
        # "KD20 -Automation cc.kd2" in the circuit's folder, then SaveAs with a bare name: the
        # document's path is absolute every time.
        own, folder, log = test_mode_kd20("relative", cwd=True)
        doc, chips = "/Application/Document", "/Application/Workspace/Chips"
        try:
            own.call(chips, "IChips", "Add", dbus.Int32(0), {})
            own.call(doc, "IDocument", "SaveAs", "cc", {"addToRecentFiles": False})
            self.assertEqual(own.get(doc, "IDocument", "FullName"), os.path.join(folder, "cc.kd2"))
            self.assertEqual(own.get(doc, "IDocument", "Path"), folder)
            self.assertTrue(os.path.isfile(os.path.join(folder, "cc.kd2")))
            own.call("/Application", "IApplication", "Quit", {"saveChanges": dbus.Int32(0)})
            self.assertTrue(own.ended())
        finally:
            own.end()
        started = OwnKd20(kd20.bus, ["-Automation", "cc.kd2"], cwd=folder,
                          KORVANE_TEST_SCRIPT=os.path.join(folder, "kd20.script"),
                          KORVANE_TEST_LOG=log, XDG_CONFIG_HOME=os.path.join(folder, "config"),
                          XDG_DATA_HOME=os.path.join(folder, "data"))
        try:
            self.assertEqual(started.get(doc, "IDocument", "FullName"),
                             os.path.join(folder, "cc.kd2"))
            self.assertEqual(started.get(doc, "IDocument", "Name"), "cc.kd2")
            self.assertEqual(started.get(chips, "IChips", "Count"), 1)
        finally:
            started.end()

    def test_unsaved_changes_before_an_open_and_a_read_only_file(self):
        own, folder, log = test_mode_kd20("read-only", "cancel\ncancel\nno\n")
        app, doc, chips = "/Application", "/Application/Document", "/Application/Workspace/Chips"
        two, three = os.path.join(folder, "two.kd2"), os.path.join(folder, "three.kd2")
        try:
            own.call(chips, "IChips", "Add", dbus.Int32(0), {})
            own.call(doc, "IDocument", "SaveAs", three, {"addToRecentFiles": False})
            own.call(doc, "IDocument", "SaveAs", two, {"addToRecentFiles": False})
            os.chmod(two, 0o444)
            own.call(doc, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
            own.call(doc, "IDocument", "Open", two, {"addToRecentFiles": False})
            self.assertTrue(own.get(doc, "IDocument", "ReadOnly"))
            # Saving a read-only file shows the window and asks for another name (cancelled).
            own.call(chips, "IChips", "Add", dbus.Int32(0), {})
            self.assertFalse(own.get(app, "IApplication", "Visible"))
            self.assertRefused("Unable to save the circuit.  File: " + two, own.call, doc,
                               "IDocument", "Save", {})
            self.assertTrue(own.get(app, "IApplication", "Visible"))
            own.set(app, "IApplication", "Visible", False)
            # Saving the changes first fails the same way: the open fails, the circuit stays.
            self.assertRefused("Unable to open circuit with the specified path.\n\n" + three,
                               own.call, doc, "IDocument", "Open", three,
                               {"saveChanges": dbus.Int32(-1)})
            self.assertEqual(own.get(doc, "IDocument", "FullName"), two)
            self.assertEqual(own.get(chips, "IChips", "Count"), 2)
            # By default the window comes forward and the ordinary open asks (answered no).
            own.set(app, "IApplication", "Visible", False)
            own.call(doc, "IDocument", "Open", three, {"addToRecentFiles": False})
            self.assertTrue(own.get(app, "IApplication", "Visible"))
            self.assertEqual(own.get(doc, "IDocument", "FullName"), three)
            self.assertEqual(own.get(chips, "IChips", "Count"), 1)
            own.call(app, "IApplication", "Quit", {"saveChanges": dbus.Int32(0)})
            self.assertTrue(own.ended())
        finally:
            own.end()
            os.chmod(two, 0o644)
        with open(log) as f:
            asked = [line.split("|")[0] + " " + line.rsplit(" -> ", 1)[1].strip()
                     for line in f if line.startswith(("box ", "file "))]
        self.assertEqual(asked, ["file Save As cancel", "file Save As cancel",
                                 "box KorvaneDesigner2 no"])

    def test_a_circuit_that_cannot_be_read_fails_the_open_and_the_revert(self):
        own, folder, log = test_mode_kd20("unreadable")
        bad, good = os.path.join(folder, "bad.kd2"), os.path.join(folder, "good.kd2")
        with open(bad, "wb") as f:
            f.write(b"no circuit\n" * 20)
        doc, chips = "/Application/Document", "/Application/Workspace/Chips"
        try:
            own.call(chips, "IChips", "Add", dbus.Int32(0), {})
            self.assertRefused("Unable to open circuit with the specified path.\n\n" + bad,
                               own.call, doc, "IDocument", "Open", bad, {"saveChanges": dbus.Int32(0)})
            # A new circuit (no default chips) is there when the refusal arrives.
            self.assertEqual(own.get(doc, "IDocument", "FullName"), "")
            self.assertEqual(own.get(chips, "IChips", "Count"), 0)
            own.call(chips, "IChips", "Add", dbus.Int32(0), {})
            time.sleep(0.3)  # no new circuit comes later and takes the client's chip
            self.assertEqual(own.get(chips, "IChips", "Count"), 1)
            # The saved file spoilt: the revert fails the same way, and the file keeps its
            # bytes (the new circuit is untitled, so no save can overwrite it).
            own.call(doc, "IDocument", "SaveAs", good, {"addToRecentFiles": False})
            own.call(chips, "IChips", "Add", dbus.Int32(0), {})
            shutil.copy(bad, good)
            self.assertRefused("Unable to revert to the saved circuit.\n\n" + good, own.call,
                               doc, "IDocument", "RevertToSaved")
            # A name that cannot be written (a folder).
            os.makedirs(os.path.join(folder, "taken.kd2", "inside"))
            self.assertRefused("Unable to save the circuit.  File: " +
                               os.path.join(folder, "taken.kd2"), own.call, doc, "IDocument",
                               "SaveAs", os.path.join(folder, "taken"), {})
            self.assertEqual(own.get(doc, "IDocument", "FullName"), "")
            self.assertEqual(own.get(chips, "IChips", "Count"), 0)
        finally:
            own.call("/Application", "IApplication", "Quit", {"saveChanges": dbus.Int32(0)})
            own.ended()
            own.end()
        with open(good, "rb") as f, open(bad, "rb") as g:
            self.assertEqual(f.read(), g.read())
        # The boxes of the failures waited for nobody: each call told its own failure, and
        # the boxes went to the log.
        with open(log) as f:
            self.assertEqual([line for line in f if line.startswith("box ")], [])
        boxes = kd20bus.unattended_log(os.path.join(folder, "data"), own.pid)
        self.assertEqual(len(boxes), 3)
        self.assertIn("This file is corrupted", boxes[0])
        self.assertIn("This file is corrupted", boxes[1])
        self.assertEqual(boxes[2], "box KorvaneDesigner2|40|Could not write to the file:    " +
                         os.path.join(folder, "taken.kd2") + " -> ok")


class WindowGeometry(Errors):
    def test_an_edge_moves_the_window_and_a_size_moves_the_far_edge(self):
        app = "/Application"
        for edge, value in (("Left", 30), ("Top", 40), ("Width", 500), ("Height", 300)):
            kd20.set(app, "IApplication", edge, dbus.Int32(value))
        geometry = lambda: [kd20.get(app, "IApplication", e)
                            for e in ("Left", "Top", "Width", "Height")]
        self.assertEqual(geometry(), [30, 40, 500, 300])
        kd20.set(app, "IApplication", "Top", dbus.Int32(60))
        kd20.set(app, "IApplication", "Left", dbus.Int32(70))
        self.assertEqual(geometry(), [70, 60, 500, 300])
        kd20.set(app, "IApplication", "Height", dbus.Int32(250))
        kd20.set(app, "IApplication", "Width", dbus.Int32(450))
        self.assertEqual(geometry(), [70, 60, 450, 250])
        self.assertFalse(kd20.get(app, "IApplication", "Visible"))
        # A maximized window is restored by a new edge.
        kd20.set(app, "IApplication", "WindowState", dbus.Int32(1))
        self.assertTrue(kd20.get(app, "IApplication", "Visible"))
        self.assertEqual(kd20.get(app, "IApplication", "WindowState"), 1)
        kd20.set(app, "IApplication", "Left", dbus.Int32(80))
        self.assertEqual(kd20.get(app, "IApplication", "WindowState"), 0)
        self.assertEqual(geometry(), [80, 60, 450, 250])
        kd20.set(app, "IApplication", "Visible", False)


class Circuit(Errors):
    """A chip with a filter CAM between its input and output cells."""

    @classmethod
    def setUpClass(cls):
        kd20.call("/Application/Document", "IDocument", "OpenNew",
                  {"saveChanges": dbus.Int32(0)})
        cls.chips = "/Application/Workspace/Chips"
        cls.chip = kd20.call(cls.chips, "IChips", "Add", dbus.Int32(0), {"Name": "Chip1"})
        cams = kd20.get(cls.chip, "IChip", "Cams")
        cls.cams = cams
        cls.cam = kd20.call(cams, "ICams", "Add", "KorvaneZephan\\FilterBiquad",
                            {"Name": "Filter1"})

    def test_chip_collection_and_its_refusals(self):
        self.assertEqual(kd20.get(self.chips, "IChips", "Count"), 1)
        self.assertEqual(kd20.call(self.chips, "IChips", "Item", dbus.Int32(0)), self.chip)
        self.assertEqual(kd20.call(self.chips, "IChips", "Item", "Chip1"), self.chip)
        self.assertEqual(kd20.call(self.chips, "IChips", "Items"), [self.chip])
        self.assertRefused("No such chip: chip1", kd20.call, self.chips, "IChips", "Item", "chip1")
        self.assertRefused("The requested member of the collection does not exist.", kd20.call,
                           self.chips, "IChips", "Item", dbus.Int32(1))
        self.assertRefused("The requested member of the collection does not exist.", kd20.call,
                           self.chips, "IChips", "Item", dbus.Int32(-1))
        self.assertRefused("Type Mismatch", kd20.call, self.chips, "IChips", "Item",
                           dbus.ObjectPath("/Application"), name=MISMATCH)
        for bad in (-1, 13):
            self.assertRefused("Invalid chip type (%d).  Must be between 0 and 12." % bad,
                               kd20.call, self.chips, "IChips", "Add", dbus.Int32(bad), {})
        self.assertRefused("Either both or neither of posX and posY must be specified.",
                           kd20.call, self.chips, "IChips", "Add", dbus.Int32(0),
                           {"posX": dbus.Double(0)})
        self.assertRefused("Invalid name, or already a chip with the name \"Chip1\"", kd20.call,
                           self.chips, "IChips", "Add", dbus.Int32(0), {"Name": "Chip1"})
        self.assertEqual(kd20.get(self.chips, "IChips", "Count"), 1)

    def test_chip_properties(self):
        c = self.chip
        kept = {name: kd20.get(c, "IChip", name) for name in
                ("DeviceID", "AlternateID", "PowerMode", "Pullups")}
        self.addCleanup(lambda: [kd20.set(c, "IChip", name, dbus.Int32(value))
                                 for name, value in kept.items()])
        self.assertEqual(kd20.get(c, "IChip", "ChipType"), 0)
        self.assertEqual(kd20.get(c, "IChip", "ChipFamily"), 0)
        self.assertEqual(kd20.get(c, "IChip", "Parent"), "/Application/Workspace")
        kd20.set(c, "IChip", "DeviceID", dbus.Int32(255))
        self.assertEqual(kd20.get(c, "IChip", "DeviceID"), 255)
        self.assertRefused("Invalid device ID.  Must be between 0 and 255.", kd20.set, c, "IChip",
                           "DeviceID", dbus.Int32(256))
        kd20.set(c, "IChip", "DeviceID", dbus.Int32(0))
        self.assertRefused("Invalid alternate ID.  Must be between 0 and 255.", kd20.set, c,
                           "IChip", "AlternateID", dbus.Int32(-1))
        own = kd20.get(c, "IChip", "LoadOrder")
        kd20.set(c, "IChip", "LoadOrder", own)
        self.assertRefused("Invalid load order.  Must be unique and between 0 and 999.",
                           kd20.set, c, "IChip", "LoadOrder", dbus.Int32(1000))
        self.assertRefused("Invalid KdPowerMode value (2).", kd20.set, c, "IChip", "PowerMode",
                           dbus.Int32(2))
        kd20.set(c, "IChip", "PowerMode", dbus.Int32(1))
        self.assertEqual(kd20.get(c, "IChip", "PowerMode"), 1)
        kd20.set(c, "IChip", "PowerMode", dbus.Int32(0))
        kd20.set(c, "IChip", "Pullups", dbus.Int32(3))
        self.assertEqual(kd20.get(c, "IChip", "Pullups"), 3)
        kd20.set(c, "IChip", "Pullups", dbus.Int32(4))
        self.assertEqual(kd20.get(c, "IChip", "Pullups"), 0)
        self.assertRefused("Invalid name, or already a chip with the name \"a.b\"", kd20.set, c,
                           "IChip", "Name", "a.b")
        # A name goes into file names and C identifiers: 255 characters at most.
        self.addCleanup(kd20.set, c, "IChip", "Name", kd20.get(c, "IChip", "Name"))
        kd20.set(c, "IChip", "Name", "N" * 255)
        self.assertEqual(kd20.get(c, "IChip", "Name"), "N" * 255)
        self.assertRefused("Invalid name: a name has at most 255 characters (this one has 256).",
                           kd20.set, c, "IChip", "Name", "N" * 256)
        self.assertRefused("Invalid name: a name has at most 255 characters (this one has "
                           "1048576).", kd20.call, self.chips, "IChips", "Add", dbus.Int32(0),
                           {"Name": "N" * 1048576})
        self.assertEqual(kd20.get(c, "IChip", "Name"), "N" * 255)
        self.assertGreater(kd20.get(c, "IChip", "Width"), 0)

    def test_clocks(self):
        clocks = kd20.get(self.chip, "IChip", "Clocks")
        self.assertEqual(kd20.get(clocks, "IChipClocks", "Count"), 11)
        master = kd20.call(clocks, "IChipClocks", "Item", "MASTER CLOCK")
        self.assertEqual(kd20.call(clocks, "IChipClocks", "Item", dbus.Int32(10)), master)
        self.assertEqual(kd20.get(master, "IChipClock", "Name"), "Master Clock")
        clock4 = kd20.call(clocks, "IChipClocks", "Item", "clock 4")
        self.assertRefused("KorvaneZephan does not support Clock4 or Clock5.", kd20.get, clock4,
                           "IChipClock", "Frequency")
        self.assertRefused("Invalid chip clock name or index.", kd20.call, clocks, "IChipClocks",
                           "Item", "clock 6")
        old = kd20.get(master, "IChipClock", "Frequency")
        for bad in (0.0, 40000.001):
            self.assertRefused("MasterClock frequency must be between 0.001 and 40000.0 kHz.",
                               kd20.set, master, "IChipClock", "Frequency", dbus.Double(bad))
        self.assertRefused("MasterClock does not have a divider.", kd20.get, master,
                           "IChipClock", "Divider")
        clock1 = kd20.call(clocks, "IChipClocks", "Item", "clock1")
        for good in (2, 510, 1):
            kd20.set(clock1, "IChipClock", "Divider", dbus.Int32(good))
            self.assertEqual(kd20.get(clock1, "IChipClock", "Divider"), good)
        for bad in (3, 512):
            self.assertRefused("Invalid clock divider.", kd20.set, clock1, "IChipClock",
                               "Divider", dbus.Int32(bad))
        system = kd20.get(kd20.call(clocks, "IChipClocks", "Item", "system"), "IChipClock",
                          "Frequency")
        self.assertRefused("Frequency is unrealizable.", kd20.set, clock1, "IChipClock",
                           "Frequency", dbus.Double(system / 2.5))
        # A frequency a hair off a whole divisor is taken as that divisor.
        kd20.set(clock1, "IChipClock", "Frequency", dbus.Double(system / 4 * (1 + 1e-12)))
        self.assertEqual(kd20.get(clock1, "IChipClock", "Divider"), 4)
        kd20.set(clock1, "IChipClock", "Divider", dbus.Int32(1))
        # The master's frequency carries to the system and chopper clocks, each over its own
        # divider, and on to the chip clocks.
        kd20.set(clock1, "IChipClock", "Divider", dbus.Int32(2))
        kd20.set(master, "IChipClock", "Frequency", dbus.Double(old / 2))
        system_divider = kd20.get(kd20.call(clocks, "IChipClocks", "Item", "system"),
                                  "IChipClock", "Divider")
        for name, divider in (("system", system_divider), ("clock1", 2 * system_divider),
                              ("chopper", kd20.get(kd20.call(clocks, "IChipClocks", "Item",
                                                             "chopper"), "IChipClock",
                                                   "Divider"))):
            self.assertAlmostEqual(kd20.get(kd20.call(clocks, "IChipClocks", "Item", name),
                                            "IChipClock", "Frequency"), old / 2 / divider,
                                   places=6, msg=name)
        kd20.set(clock1, "IChipClock", "Divider", dbus.Int32(1))
        kd20.set(master, "IChipClock", "Frequency", dbus.Double(old))

    def test_cam_collections_and_refusals(self):
        self.assertEqual(kd20.call(self.cams, "ICams", "Item", "Filter1"), self.cam)
        self.assertEqual(kd20.get(self.cam, "ICam", "Parent"), self.chip)
        loose = kd20.get("/Application/Workspace", "IWorkspace", "Cams")
        self.assertEqual(kd20.get(loose, "ICams", "Count"), 0)
        self.assertRefused("Parameter camType must be of the format \"library\\name\" when "
                           "passed as a string.", kd20.call, self.cams, "ICams", "Add",
                           "FilterBiquad", {})
        self.assertRefused("Type Mismatch: camType", kd20.call, self.cams, "ICams", "Add",
                           dbus.Int32(3), {}, name=MISMATCH)
        for outside in ("..\\KorvaneZephan\\FilterBiquad", "KorvaneZephan\\..\\FilterBiquad",
                        "/etc\\passwd"):
            with self.assertRaises(dbus.DBusException):
                kd20.call(self.cams, "ICams", "Add", outside, {})
        self.assertRefused("CAM KorvaneNimb\\GainInv is not compatible with chip Chip1",
                           kd20.call, self.cams, "ICams", "Add", "KorvaneNimb\\GainInv", {})
        self.assertEqual(kd20.get(self.cams, "ICams", "Count"), 1)
        cells = kd20.get(self.chip, "IChip", "IOCells")
        cell = kd20.call(cells, "IIOCells", "Item", "InputCell1")
        self.assertRefused("Cannot delete IOCells.", kd20.call, cell, "IIOCell", "Delete")
        self.assertRefused("Cannot change name of IOCells.", kd20.set, cell, "IIOCell", "Name", "x")
        self.assertRefused("No such cam: nothing", kd20.call, cells, "IIOCells", "Item", "nothing")

    def test_parameters_and_options_mark_the_document(self):
        doc = "/Application/Document"
        params = kd20.get(self.cam, "ICam", "Parameters")
        f0 = kd20.call(params, "ICamParameters", "Item", "F0")
        self.assertEqual(kd20.call(params, "ICamParameters", "Item",
                                   "Centre or corner frequency (kHz)"), f0)
        self.assertRefused("No such parameter: f0", kd20.call, params, "ICamParameters", "Item",
                           "f0")
        kd20.set(doc, "IDocument", "Saved", True)
        kd20.set(f0, "ICamParameter", "Value", kd20.get(f0, "ICamParameter", "Value"))
        self.assertTrue(kd20.get(doc, "IDocument", "Saved"))
        kd20.set(f0, "ICamParameter", "Value", dbus.Double(2.0))
        self.assertFalse(kd20.get(doc, "IDocument", "Saved"))
        # The dialog equations realise what the chip's clocks allow.
        self.assertGreater(kd20.get(f0, "ICamParameter", "Realized"), 0)
        self.assertLess(kd20.get(f0, "ICamParameter", "LowerLimit"),
                        kd20.get(f0, "ICamParameter", "UpperLimit"))
        options = kd20.get(self.cam, "ICam", "Options")
        filt = kd20.call(options, "ICamOptions", "Item", "filt")
        choices = kd20.get(filt, "ICamOption", "Choices")
        low = kd20.call(choices, "ICamOptionChoices", "Item", "Low pass")
        self.assertRefused("Cannot unselect the choice. Exactly one choice must always be "
                           "selected.", kd20.set, low, "ICamOptionChoice", "Selected", False)

    def test_zz_wired_circuit_writes_the_model_s_configuration(self):
        options = kd20.get(self.cam, "ICam", "Options")
        filt = kd20.call(options, "ICamOptions", "Item", "filt")
        kd20.set(filt, "ICamOption", "SelectedChoice", "Band pass")
        self.assertEqual(kd20.get(filt, "ICamOption", "SelectedChoice"), "Band pass")
        params = kd20.get(self.cam, "ICam", "Parameters")
        kd20.set(kd20.call(params, "ICamParameters", "Item", "F0"), "ICamParameter", "Value",
                 dbus.Double(2.0))
        cells = kd20.get(self.chip, "IChip", "IOCells")
        vout = kd20.call(kd20.get(kd20.call(cells, "IIOCells", "Item", "InputCell1"), "IIOCell",
                                  "Contacts"), "IContacts", "Item", "Vout")
        self.assertEqual(kd20.get(vout, "IContact", "WireMesh"), "/")
        self.assertFalse(kd20.call(vout, "IContact", "IsConnected", dbus.String("", variant_level=1)))
        kd20.call(vout, "IContact", "ConnectWire", dbus.String("Filter1\\In", variant_level=1))
        self.assertTrue(kd20.call(vout, "IContact", "IsConnected",
                                  dbus.String("Chip1\\Filter1\\In", variant_level=1)))
        mesh = kd20.get(vout, "IContact", "WireMesh")
        kd20.set(mesh, "IWireMesh", "Name", "Vin")
        self.assertEqual(kd20.get(mesh, "IWireMesh", "Name"), "Vin")
        self.assertEqual(kd20.get(mesh, "IWireMesh", "VoltageSource"), vout)
        out = kd20.call(kd20.get(self.cam, "ICam", "Contacts"), "IContacts", "Item", "Out")
        kd20.call(out, "IContact", "ConnectWire",
                  dbus.String("Chip1\\OutputCell1\\Vin", variant_level=1))
        self.assertRefused("No such contact \"Filter1\\Nope\"", kd20.call, out, "IContact",
                           "ConnectWire", dbus.String("Filter1\\Nope", variant_level=1))
        for form in (0, 2, 6):
            mine = os.path.join(WORK, "bus-%d.out" % form)
            model = os.path.join(WORK, "model-%d.out" % form)
            kd20.call(self.chip, "IChip", "WriteConfigData", mine, dbus.Int32(form))
            subprocess.run([REFERENCE, model, str(form)], check=True)
            with open(mine, "rb") as a, open(model, "rb") as b:
                self.assertEqual(a.read(), b.read(), "form %d" % form)


class Libraries(Errors):
    def test_libraries_types_and_a_cam_added_by_its_type(self):
        libs = kd20.get("/Application", "IApplication", "CamLibraries")
        self.assertEqual(kd20.get(libs, "ICamLibraries", "Parent"), "/Application")
        names = [kd20.get(l, "ICamLibrary", "Name") for l in kd20.call(libs, "ICamLibraries", "Items")]
        self.assertEqual(names, ["KorvaneNimb", "KorvaneZephan"])
        self.assertRefused("No such library: KorvaneNimbSE", kd20.call, libs, "ICamLibraries",
                           "Item", "KorvaneNimbSE")
        zephan = kd20.call(libs, "ICamLibraries", "Item", "KorvaneZephan")
        types = kd20.get(zephan, "ICamLibrary", "CamTypes")
        biquad = kd20.call(types, "ICamTypes", "Item", "FilterBiquad")
        self.assertEqual(kd20.get(biquad, "ICamType", "Name"), "FilterBiquad")
        self.assertEqual(kd20.get(biquad, "ICamType", "FullName"), "KorvaneZephan\\FilterBiquad")
        self.assertEqual(kd20.get(biquad, "ICamType", "Library"), zephan)
        self.assertEqual(kd20.get(biquad, "ICamType", "Parent"), zephan)
        self.assertNotEqual(kd20.get(biquad, "ICamType", "Version"), "")
        self.assertRefused("No such cam type: KorvaneZephan\\filterbiquad", kd20.call, types,
                           "ICamTypes", "Item", "filterbiquad")
        kd20.call("/Application/Document", "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        chip = kd20.call("/Application/Workspace/Chips", "IChips", "Add", dbus.Int32(0), {})
        cams = kd20.get(chip, "IChip", "Cams")
        cam = kd20.call(cams, "ICams", "Add", biquad, {"Name": "ByType"})
        self.assertEqual(kd20.get(cam, "ICam", "CamType"), biquad)
        second = kd20.call(cams, "ICams", "Add", "KorvaneZephan\\FilterBiquad", {})
        self.assertEqual(kd20.get(second, "ICam", "CamType"), biquad)
        self.assertRefused("Invalid name, or already a CAM with the name \"ByType\"", kd20.set,
                           second, "ICam", "Name", "ByType")
        self.assertRefused("Invalid name: a name has at most 255 characters (this one has 256).",
                           kd20.set, second, "ICam", "Name", "C" * 256)
        self.assertRefused("Parameter camType must support ICamType when passed as an "
                           "interface.", kd20.call, cams, "ICams", "Add", zephan, {})
        kd20.call(cams, "ICams", "DeleteAll")
        self.assertEqual(kd20.get(cams, "ICams", "Count"), 0)


class Simulator(Errors):
    """The low-pass example: a generator on input cell 1's pin, two scope probes."""

    @classmethod
    def setUpClass(cls):
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        kd20.call("/Application/Document", "IDocument", "Open",
                  os.path.join(source, "examples", "lowpass_filter.kd2"),
                  {"saveChanges": dbus.Int32(0), "addToRecentFiles": False})
        cls.sim = kd20.get("/Application", "IApplication", "Simulator")

    def test_window_and_steps(self):
        sim = self.sim
        self.assertFalse(kd20.get(sim, "ISimulator", "IsRunning"))
        self.assertGreater(kd20.get(sim, "ISimulator", "TimeStep"), 0)
        kd20.set(sim, "ISimulator", "Iterations", dbus.Int32(10))
        self.assertEqual(kd20.get(sim, "ISimulator", "Iterations"), 10)
        self.assertRefused("There must be at least one iteration.", kd20.set, sim, "ISimulator",
                           "Iterations", dbus.Int32(0))
        end = kd20.get(sim, "ISimulator", "EndTime")
        kd20.set(sim, "ISimulator", "StartTime", end)
        self.assertRefused("The StartTime must be before the EndTime.", kd20.set, sim,
                           "ISimulator", "StartTime", dbus.Double(end + 1))
        self.assertRefused("The EndTime must be after the StartTime.", kd20.set, sim,
                           "ISimulator", "EndTime", dbus.Double(end - 1))
        kd20.set(sim, "ISimulator", "StartTime", dbus.Double(0))
        kd20.call(sim, "ISimulator", "Stop")

    def test_probes(self):
        probes = kd20.get(self.sim, "ISimulator", "Probes")
        self.assertEqual(kd20.get(probes, "IProbes", "Count"), 2)
        self.assertEqual(kd20.get(probes, "IProbes", "Parent"), self.sim)
        first = kd20.call(probes, "IProbes", "Item", dbus.Int32(0))
        contact = kd20.get(first, "IProbe", "Contact")
        self.assertRefused("A probe is already connect to contact 'LowPass1\\Out'.", kd20.call,
                           probes, "IProbes", "Add", dbus.String("Filter\\LowPass1\\Out", variant_level=1))
        third = kd20.call(probes, "IProbes", "Add",
                          dbus.String("Filter\\OutputCell1\\Vin", variant_level=1))
        self.assertEqual(kd20.call(probes, "IProbes", "Item", dbus.Int32(0)), third)
        kd20.call(probes, "IProbes", "Add", dbus.String("Filter\\LowPass1\\In", variant_level=1))
        self.assertRefused("The maximum number of probes has been reached.", kd20.call, probes,
                           "IProbes", "Add", dbus.String("Filter\\InputCell1\\Vpin", variant_level=1))
        kd20.set(third, "IProbe", "Contact", dbus.String("Filter\\InputCell1\\Vpin", variant_level=1))
        kd20.call(third, "IProbe", "Delete")
        self.assertEqual(kd20.get(probes, "IProbes", "Count"), 3)
        self.assertEqual(kd20.get(first, "IProbe", "Contact"), contact)
        kd20.call(probes, "IProbes", "DeleteAll")
        self.assertEqual(kd20.get(probes, "IProbes", "Count"), 0)
        with self.assertRaises(dbus.DBusException):
            kd20.get(first, "IProbe", "Contact")

    def test_generators(self):
        gens = kd20.get(self.sim, "ISimulator", "SignalGenerators")
        self.assertEqual(kd20.get(gens, "ISignalGenerators", "Count"), 1)
        gen = kd20.call(gens, "ISignalGenerators", "Item", dbus.Int32(0))
        self.assertEqual(kd20.get(gen, "ISignalGenerator", "WaveForm"), 0)
        self.assertEqual(kd20.get(gen, "ISignalGenerator", "Frequency"), 2.0)
        self.assertEqual(kd20.get(gen, "ISignalGenerator", "Amplitude"), 0.5)
        self.assertRefused("Changing the signal generator to KdAribitrary is not supported at "
                           "this time.", kd20.set, gen, "ISignalGenerator", "WaveForm",
                           dbus.Int32(5))
        self.assertRefused("Invalid KdWaveForm value.", kd20.set, gen, "ISignalGenerator",
                           "WaveForm", dbus.Int32(7))
        kd20.set(gen, "ISignalGenerator", "WaveForm", dbus.Int32(4))
        self.assertEqual(kd20.get(gen, "ISignalGenerator", "WaveForm"), 4)
        self.assertRefused("The frequency must be a positive value in kHz.", kd20.set, gen,
                           "ISignalGenerator", "Frequency", dbus.Double(0))
        self.assertRefused("DutyCycle must be between 0 and 100.", kd20.set, gen,
                           "ISignalGenerator", "DutyCycle", dbus.Double(100.5))
        kd20.set(gen, "ISignalGenerator", "DutyCycle", dbus.Double(100))
        kd20.set(gen, "ISignalGenerator", "PulsePeriod", dbus.Double(1.0))
        kd20.set(gen, "ISignalGenerator", "PulseWidth", dbus.Double(0.25))
        kd20.set(gen, "ISignalGenerator", "PulseDelay", dbus.Double(0.5))
        self.assertRefused("PulsePeriod must be greater than or equal to PulseWidth + "
                           "PulseDelay. (0.8s)", kd20.set, gen, "ISignalGenerator",
                           "PulsePeriod", dbus.Double(0.7))
        self.assertRefused("PulseDelay must be greater than 0.", kd20.set, gen,
                           "ISignalGenerator", "PulseDelay", dbus.Double(-1))
        self.assertEqual(kd20.get(gen, "ISignalGenerator", "DCOffset") -
                         kd20.get(gen, "ISignalGenerator", "DifferentialOffset"), 2)
        self.assertIn(kd20.get(gen, "ISignalGenerator", "Type"), (0, 1, 2))
        pin = kd20.get(gen, "ISignalGenerator", "PrimaryContact")
        self.assertEqual(kd20.get(pin, "IContact", "Name"), "Vpin")
        self.assertRefused("The signal generator must be connected to a device input.", kd20.call,
                           gens, "ISignalGenerators", "Add",
                           dbus.String("Filter\\LowPass1\\In", variant_level=1), {})
        kd20.call(gen, "ISignalGenerator", "Delete")
        self.assertEqual(kd20.get(gens, "ISignalGenerators", "Count"), 0)
        again = kd20.call(gens, "ISignalGenerators", "Add",
                          dbus.String("Filter\\InputCell1\\Vpin", variant_level=1),
                          {"genType": dbus.Int32(1)})
        self.assertEqual(kd20.get(again, "ISignalGenerator", "Type"), 1)
        self.assertRefused("Invalid KdSignalGeneratorType value.", kd20.set, again,
                           "ISignalGenerator", "Type", dbus.Int32(3))
        kd20.set(again, "ISignalGenerator", "Type", dbus.Int32(1))
        self.assertRefused("The signal generator must be connected to a device input.", kd20.set,
                           again, "ISignalGenerator", "PrimaryContact",
                           dbus.String("Filter\\LowPass1\\In", variant_level=1))
        kd20.set(again, "ISignalGenerator", "PrimaryContact",
                 dbus.String("Filter\\InputCell1\\Vpin", variant_level=1))
        self.assertEqual(kd20.get(kd20.get(again, "ISignalGenerator", "PrimaryContact"),
                                  "IContact", "Name"), "Vpin")
        kd20.call(gens, "ISignalGenerators", "DeleteAll")


class ClocksAndTables(Errors):
    @classmethod
    def setUpClass(cls):
        kd20.call("/Application/Document", "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        cls.chip = kd20.call("/Application/Workspace/Chips", "IChips", "Add", dbus.Int32(0), {})
        cls.cams = kd20.get(cls.chip, "IChip", "Cams")

    def test_cam_clocks_follow_chip_clocks(self):
        cam = kd20.call(self.cams, "ICams", "Add", "KorvaneZephan\\FilterBiquad", {})
        clocks = kd20.get(cam, "ICam", "Clocks")
        self.assertGreaterEqual(kd20.get(clocks, "ICamClocks", "Count"), 1)
        a = kd20.call(clocks, "ICamClocks", "Item", "clock a")
        for other in ("A", "clocka", dbus.Int32(-1), dbus.Int32(0)):
            self.assertEqual(kd20.call(clocks, "ICamClocks", "Item", other), a)
        self.assertEqual(kd20.get(a, "ICamClock", "Name"), "Clock A")
        self.assertEqual(kd20.get(a, "ICamClock", "Type"), -1)
        self.assertRefused("Invalid CAM clock.", kd20.call, clocks, "ICamClocks", "Item", "clock g")
        self.assertRefused("CAM \"Clock F\" is not currently in use.", kd20.call, clocks,
                           "ICamClocks", "Item", dbus.Int32(-6))
        chip_clocks = kd20.get(self.chip, "IChip", "Clocks")
        kd20.set(a, "ICamClock", "ChipClock", dbus.String("clock 2", variant_level=1))
        self.assertEqual(kd20.get(a, "ICamClock", "ChipClock"),
                         kd20.call(chip_clocks, "IChipClocks", "Item", dbus.Int32(2)))
        for bad in ("master", "system", "clock 4"):
            self.assertRefused("CAM clock must be set to a valid chip clock.", kd20.set, a,
                               "ICamClock", "ChipClock", dbus.String(bad, variant_level=1))
        kd20.set(a, "ICamClock", "ChipClock", dbus.String("clock 0", variant_level=1))

    def test_resources_and_system_clocks(self):
        res = kd20.get(self.chip, "IChip", "Resources")
        types = kd20.get(res, "IChipResources", "ResourceTypes")
        self.assertGreater(kd20.get(types, "IResourceTypes", "Count"), 0)
        first = kd20.call(types, "IResourceTypes", "Item", dbus.Int32(0))
        name = kd20.get(first, "IResourceType", "Name")
        self.assertEqual(kd20.call(types, "IResourceTypes", "Item", name), first)
        self.assertGreaterEqual(kd20.get(first, "IResourceType", "TotalCount"),
                                kd20.get(first, "IResourceType", "UsedCount"))
        self.assertRefused("No such resource type: nothing", kd20.call, types, "IResourceTypes",
                           "Item", "nothing")
        notimpl = PREFIX + "Error.E80004001"
        with self.assertRaises(dbus.DBusException) as caught:
            kd20.get(types, "IResourceTypes", "Parent")
        self.assertEqual(caught.exception.get_dbus_name(), notimpl)
        cabs = kd20.get(res, "IChipResources", "Cabs")
        count = kd20.get(cabs, "ICabs", "Count")
        last = kd20.call(cabs, "ICabs", "Item", dbus.Int32(count))
        self.assertEqual(kd20.get(last, "ICab", "CabNumber"), count)
        self.assertEqual(kd20.get(last, "ICab", "Chip"), self.chip)
        self.assertRefused("The requested member of the collection does not exist.", kd20.call,
                           cabs, "ICabs", "Item", dbus.Int32(0))
        with self.assertRaises(dbus.DBusException) as caught:
            kd20.get(last, "ICab", "LocationX")
        self.assertEqual(caught.exception.get_dbus_name(), notimpl)
        kd20.get(kd20.get(last, "ICab", "ResourceTypes"), "IResourceTypes", "Count")
        kd20.set(res, "IChipResources", "PanelOpen", True)
        self.assertTrue(kd20.get(res, "IChipResources", "PanelOpen"))
        kd20.set(res, "IChipResources", "PanelOpen", False)
        clocks = kd20.get(self.chip, "IChip", "Clocks")
        clock2 = kd20.call(clocks, "IChipClocks", "Item", dbus.Int32(2))
        self.assertEqual(kd20.get(clock2, "IChipClock", "SystemClock"),
                         kd20.call(clocks, "IChipClocks", "Item", "system clock"))
        self.assertRefused("KorvaneZephan chip clocks can only be set to use system clock 1.",
                           kd20.set, clock2, "IChipClock", "SystemClock",
                           dbus.String("system2", variant_level=1))
        self.assertRefused("Clock phase delay is not supported on KorvaneZephan chips.",
                           kd20.get, clock2, "IChipClock", "PhaseDelay")
        nimb = kd20.call("/Application/Workspace/Chips", "IChips", "Add", dbus.Int32(9), {})
        nclocks = kd20.get(nimb, "IChip", "Clocks")
        n2 = kd20.call(nclocks, "IChipClocks", "Item", dbus.Int32(2))
        kd20.set(n2, "IChipClock", "SystemClock", dbus.String("system1", variant_level=1))
        self.assertEqual(kd20.get(n2, "IChipClock", "SystemClock"),
                         kd20.call(nclocks, "IChipClocks", "Item", dbus.Int32(8)))
        self.assertRefused("Phase delay is only support on Clock4 and Clock5.", kd20.get, n2,
                           "IChipClock", "PhaseDelay")
        n4 = kd20.call(nclocks, "IChipClocks", "Item", dbus.Int32(4))
        kd20.set(n4, "IChipClock", "Divider", dbus.Int32(8))
        kd20.set(n4, "IChipClock", "PhaseDelay", dbus.Double(90))
        self.assertEqual(kd20.get(n4, "IChipClock", "PhaseDelay"), 90)
        # The delay's register holds one byte: 255 periods at most (half of a divider of 510),
        # a longer one and a negative one refused, the delay kept; clock 5 alike.
        n5 = kd20.call(nclocks, "IChipClocks", "Item", dbus.Int32(5))
        for clock in (n4, n5):
            kd20.set(clock, "IChipClock", "Divider", dbus.Int32(510))
            kd20.set(clock, "IChipClock", "PhaseDelay", dbus.Double(180))
            self.assertEqual(kd20.get(clock, "IChipClock", "PhaseDelay"), 180)
            kd20.set(clock, "IChipClock", "PhaseDelay", dbus.Double(180.6))  # 255.85 periods
            self.assertEqual(kd20.get(clock, "IChipClock", "PhaseDelay"), 180)
            for refused in (180.8, 300, -1):  # 256.13, 425 and -1.42 periods
                self.assertRefused("Invalid clock delay.", kd20.set, clock, "IChipClock",
                                   "PhaseDelay", dbus.Double(refused))
                self.assertEqual(kd20.get(clock, "IChipClock", "PhaseDelay"), 180)
            kd20.set(clock, "IChipClock", "PhaseDelay", dbus.Double(0))
        kd20.set(n4, "IChipClock", "Divider", dbus.Int32(8))
        kd20.set(n4, "IChipClock", "PhaseDelay", dbus.Double(90))
        # Each system clock's divider and the master's frequency give the system clocks'
        # frequencies, and the chip clocks on them follow: 8 MHz, over 4 and over 10.
        def frequency(name):
            return kd20.get(kd20.call(nclocks, "IChipClocks", "Item", name), "IChipClock",
                            "Frequency")
        kd20.set(n2, "IChipClock", "Divider", dbus.Int32(2))
        kd20.set(n4, "IChipClock", "SystemClock", dbus.String("system2", variant_level=1))
        kd20.set(kd20.call(nclocks, "IChipClocks", "Item", "master"), "IChipClock", "Frequency",
                 dbus.Double(8000))
        for name, divider in (("system1", 4), ("system2", 10)):
            kd20.set(kd20.call(nclocks, "IChipClocks", "Item", name), "IChipClock", "Divider",
                     dbus.Int32(divider))
        self.assertEqual([frequency(n) for n in ("system1", "system2", "clock2", "clock4")],
                         [2000, 800, 1000, 100])
        kd20.set(kd20.call(nclocks, "IChipClocks", "Item", "master"), "IChipClock", "Frequency",
                 dbus.Double(4000))
        self.assertEqual([frequency(n) for n in ("system1", "system2", "clock2", "clock4")],
                         [1000, 400, 500, 50])
        self.assertRefused("KorvaneNimb chips do not support a Chopper Clock.", kd20.get,
                           kd20.call(nclocks, "IChipClocks", "Item", "chopper"), "IChipClock",
                           "Frequency")
        kd20.call(nimb, "IChip", "Delete")

    def test_every_chip_clock_of_both_families(self):
        """Each of the eleven clocks of a chip of either family: its name, frequency, divider
        and system clock, or the refusal that names what the family lacks."""
        zephan_only = "KorvaneZephan does not support Clock4 or Clock5."
        no_system2 = "KorvaneZephan chips do not support System2 Clock."
        no_chopper = "KorvaneNimb chips do not support a Chopper Clock."
        no_master_divider = "MasterClock does not have a divider."
        unassociated = "The chip clock specified is not associated with a system clock."
        invalid = "The chip clock specified is not valid for KorvaneZephan chips."
        families = {
            # chip type: (master, {clock: divider}, clocks on system clock 2,
            #             [(name, frequency, divider, system clock)] of the types 0 to 10)
            0: (8000, {"system": 2, "chopper": 8, "clock0": 1, "clock1": 2, "clock2": 4,
                       "clock3": 510}, (), [
                ("Clock 0", 4000, 1, 7), ("Clock 1", 2000, 2, 7), ("Clock 2", 1000, 4, 7),
                ("Clock 3", 4000 / 510, 510, 7), ("Clock 4", zephan_only, zephan_only, invalid),
                ("Clock 5", zephan_only, zephan_only, invalid),
                ("Chopper Clock", 1000, 8, unassociated), ("System Clock", 4000, 2, unassociated),
                ("System1 Clock", 4000, 2, unassociated),
                ("System2 Clock", no_system2, no_system2, unassociated),
                ("Master Clock", 8000, no_master_divider, unassociated)]),
            9: (8000, {"system1": 4, "system2": 10, "clock0": 1, "clock1": 2, "clock2": 4,
                       "clock3": 8, "clock4": 10, "clock5": 510}, ("clock1", "clock3", "clock5"), [
                ("Clock 0", 2000, 1, 8), ("Clock 1", 400, 2, 9), ("Clock 2", 500, 4, 8),
                ("Clock 3", 100, 8, 9), ("Clock 4", 200, 10, 8), ("Clock 5", 800 / 510, 510, 9),
                ("Chopper Clock", no_chopper, no_chopper, unassociated),
                ("System Clock", 2000, 4, unassociated), ("System1 Clock", 2000, 4, unassociated),
                ("System2 Clock", 800, 10, unassociated),
                ("Master Clock", 8000, no_master_divider, unassociated)]),
        }
        for chip_type, (master, dividers, on_system2, rows) in families.items():
            with self.subTest(chip_type=chip_type):
                c = kd20.call("/Application/Workspace/Chips", "IChips", "Add",
                              dbus.Int32(chip_type), {})
                clocks = kd20.get(c, "IChip", "Clocks")
                self.assertEqual(kd20.get(clocks, "IChipClocks", "Count"), len(rows))

                def item(key):
                    return kd20.call(clocks, "IChipClocks", "Item", key)

                kd20.set(item("master"), "IChipClock", "Frequency", dbus.Double(master))
                for name, divider in dividers.items():
                    kd20.set(item(name), "IChipClock", "Divider", dbus.Int32(divider))
                for name in on_system2:
                    kd20.set(item(name), "IChipClock", "SystemClock",
                             dbus.String("system2", variant_level=1))
                for clock_type, (name, frequency, divider, system) in enumerate(rows):
                    clock = item(dbus.Int32(clock_type))
                    self.assertEqual(kd20.get(clock, "IChipClock", "Name"), name)
                    self.assertEqual(kd20.get(clock, "IChipClock", "Type"), clock_type)
                    for member, expected in (("Frequency", frequency), ("Divider", divider)):
                        if isinstance(expected, str):
                            self.assertRefused(expected, kd20.get, clock, "IChipClock", member)
                        else:
                            self.assertEqual(kd20.get(clock, "IChipClock", member), expected,
                                             (name, member))
                    if isinstance(system, str):
                        self.assertRefused(system, kd20.get, clock, "IChipClock", "SystemClock")
                    else:
                        self.assertEqual(kd20.get(clock, "IChipClock", "SystemClock"),
                                         item(dbus.Int32(system)), name)
                # A divider is 1 or even up to 510: the edges at, below and above.
                clock0 = item("clock0")
                for d, taken in ((0, False), (1, True), (2, True), (3, False), (508, True),
                                 (509, False), (510, True), (511, False), (512, False)):
                    if taken:
                        kd20.set(clock0, "IChipClock", "Divider", dbus.Int32(d))
                        self.assertEqual(kd20.get(clock0, "IChipClock", "Divider"), d)
                    else:
                        self.assertRefused("Invalid clock divider.", kd20.set, clock0,
                                           "IChipClock", "Divider", dbus.Int32(d))
                kd20.call(c, "IChip", "Delete")

    def test_look_up_table(self):
        plain = kd20.call(self.cams, "ICams", "Add", "KorvaneZephan\\FilterBiquad", {})
        self.assertEqual(kd20.get(plain, "ICam", "Lut"), "/")
        cam = kd20.call(self.cams, "ICams", "Add", "KorvaneZephan\\TableGain", {})
        lut = kd20.get(cam, "ICam", "Lut")
        count = kd20.get(lut, "ILut", "Count")
        self.assertEqual(count, 256)
        self.assertEqual(kd20.get(lut, "ILut", "Description"), "Gain for each control code (V/V)")
        self.assertRefused("Index out of range.", kd20.call, lut, "ILut", "Item", dbus.Int32(count))
        kd20.call(lut, "ILut", "SetItem", dbus.Int32(count - 1), dbus.Double(1.5))
        self.assertEqual(kd20.call(lut, "ILut", "Item", dbus.Int32(count - 1)), 1.5)
        entry = kd20.call(lut, "ILut", "GetEntry", dbus.Int32(count - 1))
        self.assertEqual(kd20.get(entry, "ILutEntry", "Value"), 1.5)
        self.assertEqual(kd20.get(entry, "ILutEntry", "Index"), count - 1)
        kd20.get(entry, "ILutEntry", "Realized")
        kd20.call(lut, "ILut", "Clear", {})
        self.assertEqual(kd20.call(lut, "ILut", "Item", dbus.Int32(count - 1)), 0)
        table = os.path.join(WORK, "table")
        with open(os.path.join(WORK, "in.txt"), "w") as f:
            f.write("1 2,3|4\n")
        kd20.call(lut, "ILut", "LoadFile", os.path.join(WORK, "in.txt"))
        self.assertEqual([kd20.call(lut, "ILut", "Item", dbus.Int32(i)) for i in range(5)],
                         [1, 2, 3, 4, 0])
        with open(os.path.join(WORK, "bad.txt"), "w") as f:
            f.write("5 x 6")
        self.assertRefused("Value 2 is not a valid number.", kd20.call, lut, "ILut", "LoadFile",
                           os.path.join(WORK, "bad.txt"))
        self.assertEqual(kd20.call(lut, "ILut", "Item", dbus.Int32(0)), 1)
        kd20.call(lut, "ILut", "SetItem", dbus.Int32(1), dbus.Double(12.25))
        kd20.call(lut, "ILut", "SaveFile", table)
        with open(table + ".csv", "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertEqual(lines[:3], [b"1.000,", b"12.250,", b"3.000,"])
        self.assertEqual(len(lines), count + 1)


class RemainingMembers(Errors):
    """The members that the other cases do not reach, each called once."""

    def test_window_document_chip_cam_contact_members(self):
        app, doc = "/Application", "/Application/Document"
        kd20.set(app, "IApplication", "WindowState", dbus.Int32(7))
        self.assertEqual(kd20.get(app, "IApplication", "WindowState"), 0)
        for edge in ("Top", "Left", "Height"):
            kd20.set(app, "IApplication", edge, kd20.get(app, "IApplication", edge))
        kd20.set(app, "IApplication", "Visible", False)
        kd20.call(doc, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        self.assertFalse(kd20.get(doc, "IDocument", "ReadOnly"))
        self.assertEqual(kd20.get(doc, "IDocument", "Name"), "")
        chips = "/Application/Workspace/Chips"
        chip = kd20.call(chips, "IChips", "Add", dbus.Int32(0),
                         {"posX": dbus.Double(0), "posY": dbus.Double(0)})
        self.assertEqual((kd20.get(chip, "IChip", "Left"), kd20.get(chip, "IChip", "Top")), (0, 0))
        kd20.set(chip, "IChip", "Name", "Moved")
        self.assertGreater(kd20.get(chip, "IChip", "Height"), 0)
        kd20.set(chip, "IChip", "Selected", True)
        self.assertTrue(kd20.get(chip, "IChip", "Selected"))
        kd20.set(chip, "IChip", "Selected", False)
        cams = kd20.get(chip, "IChip", "Cams")
        self.assertEqual(kd20.get(cams, "ICams", "Parent"), chip)
        cam = kd20.call(cams, "ICams", "Add", "KorvaneZephan\\FilterBiquad", {"Name": "F"})
        kd20.get(cam, "ICam", "Notes")
        self.assertGreater(kd20.get(cam, "ICam", "Width"), 0)
        self.assertGreater(kd20.get(cam, "ICam", "Height"), 0)
        left = kd20.get(cam, "ICam", "Left")
        kd20.set(cam, "ICam", "Left", dbus.Double(left))
        self.assertAlmostEqual(kd20.get(cam, "ICam", "Left"), left, places=6)
        self.assertRefused("Either both or neither of posX and posY must be specified.",
                           kd20.call, cams, "ICams", "Add", "KorvaneZephan\\FilterBiquad",
                           {"posY": dbus.Double(1)})
        kd20.set(cam, "ICam", "Selected", True)
        self.assertTrue(kd20.get(cam, "ICam", "Selected"))
        contacts = kd20.get(cam, "ICam", "Contacts")
        self.assertRefused("No such contact: in", kd20.call, contacts, "IContacts", "Item", "in")
        inp = kd20.call(contacts, "IContacts", "Item", "In")
        self.assertEqual(kd20.get(inp, "IContact", "Parent"), cam)
        self.assertEqual(kd20.get(inp, "IContact", "Type"), 0)
        kd20.call(inp, "IContact", "ConnectWire",
                  dbus.String("Moved\\InputCell1\\Vout", variant_level=1))
        mesh = kd20.get(inp, "IContact", "WireMesh")
        self.assertEqual(len(kd20.call(kd20.get(mesh, "IWireMesh", "Contacts"), "IContacts",
                                       "Items")), 2)
        self.assertNotEqual(kd20.get(mesh, "IWireMesh", "Parent"), "/")
        kd20.call(inp, "IContact", "Disconnect")
        self.assertFalse(kd20.call(inp, "IContact", "IsConnected", dbus.String("", variant_level=1)))
        prop = kd20.get(cam, "ICam", "CustomProperties")
        kd20.call(prop, "ICustomProperties", "SetItem", "k", dbus.Int32(1, variant_level=1))
        item = kd20.call(prop, "ICustomProperties", "GetAt", dbus.Int32(0))
        self.assertEqual(kd20.get(item, "ICustomProperty", "Name"), "k")
        kd20.set(item, "ICustomProperty", "Value", dbus.String("v"))
        self.assertEqual(kd20.get(item, "ICustomProperty", "Value"), "v")
        self.assertEqual(kd20.get(item, "ICustomProperty", "Parent"), prop)
        kd20.call(prop, "ICustomProperties", "Clear")
        kd20.call(cam, "ICam", "Delete")
        self.assertEqual(kd20.get(cams, "ICams", "Count"), 0)
        kd20.call(doc, "IDocument", "SaveAs", os.path.join(WORK, "rest"), {"addToRecentFiles": False})
        kd20.call(doc, "IDocument", "Save", {})
        kd20.call("/Application/Workspace", "IWorkspace", "Clear")
        self.assertEqual(kd20.get(chips, "IChips", "Count"), 0)
        kd20.call(chips, "IChips", "DeleteAll")
        kd20.call(app, "IApplication", "Activate")
        self.assertTrue(kd20.get(app, "IApplication", "Visible"))
        kd20.set(app, "IApplication", "Visible", False)


class Properties(Errors):
    def test_properties_are_kept_in_the_circuit_file(self):
        doc = "/Application/Document"
        kd20.call(doc, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        props = kd20.get("/Application", "IApplication", "CustomProperties")
        self.assertEqual(kd20.get(props, "ICustomProperties", "Count"), 0)
        kd20.call(props, "ICustomProperties", "SetItem", "a b", dbus.String("x y%z\nw", variant_level=1))
        kd20.call(props, "ICustomProperties", "Add", "ratio", dbus.Double(0.1, variant_level=1))
        kd20.call(props, "ICustomProperties", "Add", "n", dbus.Int32(-7, variant_level=1))
        self.assertRefused("Property \"n\" already exists in the collection.", kd20.call, props,
                           "ICustomProperties", "Add", "n", dbus.Int32(1, variant_level=1))
        self.assertRefused("Invalid property type: 'value' cannot be a COM interface.", kd20.call,
                           props, "ICustomProperties", "Add", "o",
                           dbus.ObjectPath("/Application", variant_level=1))
        self.assertRefused("Invalid property type: 'value' cannot be an array.", kd20.call,
                           props, "ICustomProperties", "Add", "o",
                           dbus.Array(["a"], signature="s", variant_level=1))
        self.assertEqual(kd20.call(props, "ICustomProperties", "Item", "missing"), "")
        self.assertTrue(kd20.call(props, "ICustomProperties", "Contains", "missing"))
        kd20.call(props, "ICustomProperties", "Remove", "missing")
        kd20.call(props, "ICustomProperties", "Remove", "never there")
        for outside in (-1, 3):
            self.assertRefused("Index out of range.", kd20.call, props, "ICustomProperties",
                               "GetAt", dbus.Int32(outside))
        chip = kd20.call("/Application/Workspace/Chips", "IChips", "Add", dbus.Int32(9),
                         {"Name": "Nimb1"})
        self.assertEqual(kd20.get(chip, "IChip", "ChipFamily"), 1)
        kd20.call(kd20.get(chip, "IChip", "CustomProperties"), "ICustomProperties", "SetItem",
                  "KorvaneFilter_Guid", dbus.String("ABC", variant_level=1))
        path = os.path.join(WORK, "props")
        kd20.call(doc, "IDocument", "SaveAs", path, {"addToRecentFiles": False})
        self.assertEqual(kd20.get(doc, "IDocument", "FullName"), path + ".kd2")
        self.assertEqual(kd20.get(doc, "IDocument", "Name"), "props.kd2")
        self.assertEqual(kd20.get(doc, "IDocument", "Path"), WORK)
        self.assertTrue(kd20.get(doc, "IDocument", "Saved"))
        kd20.call(doc, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        self.assertEqual(kd20.get(props, "ICustomProperties", "Count"), 0)
        kd20.call(doc, "IDocument", "Open", path, {"addToRecentFiles": False})
        self.assertEqual(kd20.call(props, "ICustomProperties", "Item", "a b"), "x y%z\nw")
        self.assertEqual(kd20.call(props, "ICustomProperties", "Item", "ratio"), 0.1)
        self.assertEqual(kd20.call(props, "ICustomProperties", "Item", "n"), -7)
        chip = kd20.call("/Application/Workspace/Chips", "IChips", "Item", "Nimb1")
        self.assertEqual(kd20.call(kd20.get(chip, "IChip", "CustomProperties"),
                                   "ICustomProperties", "Item", "KorvaneFilter_Guid"), "ABC")

    def test_refused_values_change_nothing_and_removed_properties_leave_the_bus(self):
        props = kd20.get("/Application", "IApplication", "CustomProperties")
        kd20.call(props, "ICustomProperties", "Clear")
        reference = dbus.ObjectPath("/Application", variant_level=1)
        self.assertRefused("Invalid property type: 'value' cannot be a COM interface.", kd20.call,
                           props, "ICustomProperties", "SetItem", "new", reference)
        self.assertFalse(kd20.call(props, "ICustomProperties", "Contains", "new"))
        kd20.call(props, "ICustomProperties", "SetItem", "kept", dbus.Int32(5, variant_level=1))
        kept = kd20.call(props, "ICustomProperties", "GetAt", dbus.Int32(0))
        self.assertRefused("Invalid property type: 'value' cannot be an array.", kd20.set, kept,
                           "ICustomProperty", "Value", dbus.Array([1], signature="i"))
        self.assertEqual(kd20.get(kept, "ICustomProperty", "Value"), 5)
        self.assertEqual(kd20.get(props, "ICustomProperties", "Count"), 1)
        kd20.call(props, "ICustomProperties", "SetItem", "other", dbus.Int32(6, variant_level=1))
        other = kd20.call(props, "ICustomProperties", "GetAt", dbus.Int32(1))
        kd20.call(props, "ICustomProperties", "Remove", "kept")
        kd20.call(props, "ICustomProperties", "Clear")
        for gone in (kept, other):
            with self.assertRaises(dbus.DBusException) as caught:
                kd20.get(gone, "ICustomProperty", "Name")
            self.assertEqual(caught.exception.get_dbus_name(),
                             "org.freedesktop.DBus.Error.UnknownObject")

    def test_the_circuit_file_s_block_holds_exactly_the_properties(self):
        doc = "/Application/Document"
        kd20.call(doc, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        props = kd20.get("/Application", "IApplication", "CustomProperties")
        for name, value in (("a b", dbus.String("x y", variant_level=1)),
                            ("ratio", dbus.Double(0.1, variant_level=1)),
                            ("flag", dbus.Boolean(True, variant_level=1)),
                            ("n", dbus.Int32(-7, variant_level=1))):
            kd20.call(props, "ICustomProperties", "Add", name, value)
        chips = "/Application/Workspace/Chips"
        kd20.call(chips, "IChips", "Add", dbus.Int32(0), {"Name": "Plain"})
        chip = kd20.call(chips, "IChips", "Add", dbus.Int32(0), {"Name": "Bob's"})
        kd20.call(kd20.get(chip, "IChip", "CustomProperties"), "ICustomProperties", "SetItem",
                  "KorvaneFilter_Guid", dbus.String("G", variant_level=1))
        cam = kd20.call(kd20.get(chip, "IChip", "Cams"), "ICams", "Add",
                        "KorvaneZephan\\FilterBiquad", {"Name": "F'1"})
        kd20.call(kd20.get(cam, "ICam", "CustomProperties"), "ICustomProperties", "SetItem", "k",
                  dbus.Int16(2, variant_level=1))
        path = os.path.join(WORK, "block.kd2")
        kd20.call(doc, "IDocument", "SaveAs", path, {"addToRecentFiles": False})
        subprocess.run([os.path.join(os.path.dirname(KD20), "kd2"), "unpack", path, path + ".txt"],
                       check=True)
        with open(path + ".txt", "rb") as f:
            text = f.read()
        block = text[text.index(b"BEGIN_AUTOMATION_SAVE:"):]
        block = block[:block.index(b"\n", block.index(b"//-----")) + 1]
        self.assertEqual(block,
                         b"BEGIN_AUTOMATION_SAVE:\n"
                         b"<IApplication>\n"
                         b"4\n"
                         b"a%20b x%20y 8\n"
                         b"ratio 0.1 5\n"
                         b"flag -1 11\n"
                         b"n -7 3\n"
                         b"</IApplication>\n"
                         b"<IChip name='Bob's'>\n"
                         b"1\n"
                         b"KorvaneFilter_Guid G 8\n"
                         b"</IChip>\n"
                         b"<ICam name='F'1' parentChip='Bob's'>\n"
                         b"1\n"
                         b"k 2 2\n"
                         b"</ICam>\n"
                         b"END_AUTOMATION_SAVE:\n"
                         b"\n"
                         b"//--------------------------------------------------------\n")
        kd20.call(doc, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        kd20.call(doc, "IDocument", "Open", path, {"addToRecentFiles": False})
        self.assertIs(type(kd20.call(props, "ICustomProperties", "Item", "flag")), dbus.Boolean)
        chip = kd20.call(chips, "IChips", "Item", "Bob's")
        self.assertEqual(kd20.call(kd20.get(chip, "IChip", "CustomProperties"),
                                   "ICustomProperties", "Item", "KorvaneFilter_Guid"), "G")
        cam = kd20.call(kd20.get(chip, "IChip", "Cams"), "ICams", "Item", "F'1")
        value = kd20.call(kd20.get(cam, "ICam", "CustomProperties"), "ICustomProperties", "Item",
                          "k")
        self.assertEqual((type(value), value), (dbus.Int16, 2))
        plain = kd20.call(chips, "IChips", "Item", "Plain")
        self.assertEqual(kd20.get(kd20.get(plain, "IChip", "CustomProperties"),
                                  "ICustomProperties", "Count"), 0)

    def test_document_failures(self):
        doc, chips = "/Application/Document", "/Application/Workspace/Chips"
        missing = os.path.join(WORK, "missing.kd2")
        # A file that is not there: the open circuit stays as it was.
        kept = os.path.join(WORK, "kept.kd2")
        kd20.call(doc, "IDocument", "SaveAs", kept, {"addToRecentFiles": False})
        kd20.call(chips, "IChips", "Add", dbus.Int32(0), {})
        count = kd20.get(chips, "IChips", "Count")
        self.assertRefused("Unable to open circuit with the specified path.\n\n" + missing,
                           kd20.call, doc, "IDocument", "Open", missing,
                           {"saveChanges": dbus.Int32(0)})
        self.assertEqual(kd20.get(chips, "IChips", "Count"), count)
        self.assertEqual(kd20.get(doc, "IDocument", "FullName"), kept)
        # A revert that cannot read the file back keeps the path and the changes.
        path = os.path.join(WORK, "revert.kd2")
        kd20.call(doc, "IDocument", "SaveAs", path, {"addToRecentFiles": False})
        kd20.call("/Application/Workspace/Chips", "IChips", "Add", dbus.Int32(0), {})
        os.remove(path)
        self.assertRefused("Unable to revert to the saved circuit.\n\n" + path, kd20.call, doc,
                           "IDocument", "RevertToSaved")
        self.assertEqual(kd20.get(doc, "IDocument", "FullName"), path)
        self.assertFalse(kd20.get(doc, "IDocument", "Saved"))

    def test_deleted_chip_leaves_the_bus(self):
        chip = kd20.call("/Application/Workspace/Chips", "IChips", "Add", dbus.Int32(1), {})
        clocks = kd20.get(chip, "IChip", "Clocks")
        kd20.call(chip, "IChip", "Delete")
        for path, iface in ((chip, "IChip"), (clocks, "IChipClocks")):
            with self.assertRaises(dbus.DBusException) as caught:
                kd20.get(path, iface, "Count" if iface == "IChipClocks" else "Name")
            self.assertEqual(caught.exception.get_dbus_name(),
                             "org.freedesktop.DBus.Error.UnknownObject")


class DocumentedExample(unittest.TestCase):
    def test_the_python_example_of_the_reference_page_writes_a_configuration(self):
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        with open(os.path.join(source, "docs", "automation.md")) as f:
            page = f.read()
        example = page.split("```python\n", 1)[1].split("```", 1)[0]
        output = os.path.join(WORK, "example.khf")
        run = subprocess.run([sys.executable, "-c", example,
                              os.path.join(source, "examples", "lowpass_filter.kd2"), output],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("realised F0:", run.stdout)
        # 5 kHz lies where the biquad's capacitors realise the request closely.
        self.assertAlmostEqual(float(run.stdout.split("realised F0:")[1].split()[0]), 5.0,
                               delta=0.05)
        with open(output, "rb") as f:
            self.assertTrue(f.read().endswith(b"\r\n"))


def cam_header(library, title, key):
    """The value of a header line of a library's CAM file in the source tree."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    with open(os.path.join(source, "Libraries", library, title + ".cam")) as f:
        for line in f:
            if line.startswith(key + ": "):
                return line[len(key) + 2:].strip()
    return None


class ObjectTree(Errors):
    """The application's fixed parts, the libraries with their types and the custom properties:
    each object's Application and Parent, and the members the other cases do not read."""

    def test_every_object_answers_its_application_and_parent(self):
        app = "/Application"
        kd20.call(app + "/Document", "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        self.assertEqual(kd20.get(app, "IApplication", "Document"), app + "/Document")
        workspace = kd20.get(app, "IApplication", "Workspace")
        chips = kd20.get(workspace, "IWorkspace", "Chips")
        self.assertEqual(chips, app + "/Workspace/Chips")
        chip = kd20.call(chips, "IChips", "Add", dbus.Int32(0), {"Name": "Tree"})
        cam = kd20.call(kd20.get(chip, "IChip", "Cams"), "ICams", "Add",
                        "KorvaneZephan\\FilterBiquad", {"Name": "F"})
        libs = kd20.get(app, "IApplication", "CamLibraries")
        names = kd20.call(libs, "ICamLibraries", "Items")
        self.assertEqual(kd20.get(libs, "ICamLibraries", "Count"), len(names))
        zephan = kd20.call(libs, "ICamLibraries", "Item", "KorvaneZephan")
        types = kd20.get(zephan, "ICamLibrary", "CamTypes")
        items = kd20.call(types, "ICamTypes", "Items")
        self.assertEqual(kd20.get(types, "ICamTypes", "Count"), len(items))
        self.assertEqual(items, [kd20.call(types, "ICamTypes", "Item", dbus.Int32(i))
                                 for i in range(len(items))])
        biquad = kd20.call(types, "ICamTypes", "Item", "FilterBiquad")
        cell = kd20.call(types, "ICamTypes", "Item", "KVx4x_INPUTCELL")
        props = {}
        for owner, iface in ((app, "IApplication"), (chip, "IChip"), (cam, "ICam")):
            props[owner] = kd20.get(owner, iface, "CustomProperties")
            kd20.call(props[owner], "ICustomProperties", "SetItem", "a", dbus.Int32(1, variant_level=1))
            kd20.call(props[owner], "ICustomProperties", "SetItem", "b", dbus.Int32(2, variant_level=1))
        listed = kd20.call(props[app], "ICustomProperties", "Items")
        self.assertEqual(listed, [kd20.call(props[app], "ICustomProperties", "GetAt", dbus.Int32(i))
                                  for i in range(2)])
        self.assertEqual([kd20.get(p, "ICustomProperty", "Name") for p in listed], ["a", "b"])
        parents = [
            (app, "IApplication", app),
            (workspace, "IWorkspace", app),
            (app + "/Document", "IDocument", app),
            (libs, "ICamLibraries", app),
            (zephan, "ICamLibrary", app),
            (types, "ICamTypes", zephan),
            (biquad, "ICamType", zephan),
            (props[app], "ICustomProperties", app),
            (props[chip], "ICustomProperties", chip),
            (props[cam], "ICustomProperties", cam),
            (listed[0], "ICustomProperty", props[app]),
        ]
        for path, iface, parent in parents:
            self.assertEqual(kd20.get(path, iface, "Application"), app, iface)
            self.assertEqual(kd20.get(path, iface, "Parent"), parent, iface)
        # The header of the type's file: its module name, and whether it carries an approval.
        for title, cam_type in (("FilterBiquad", biquad), ("KVx4x_INPUTCELL", cell)):
            self.assertEqual(kd20.get(cam_type, "ICamType", "Name"),
                             cam_header("KorvaneZephan", title, "MODULE_ID"))
            self.assertEqual(kd20.get(cam_type, "ICamType", "Description"),
                             cam_header("KorvaneZephan", title, "MODULE_NAME"))
            self.assertEqual(kd20.get(cam_type, "ICamType", "Version"),
                             cam_header("KorvaneZephan", title, "MODULE_VERSION"))
            self.assertEqual(bool(kd20.get(cam_type, "ICamType", "Approved")),
                             cam_header("KorvaneZephan", title, "MODULE_APPROVAL") is not None)
        # An IO cell's type belongs to a library of its own, "IOCells", that the libraries do
        # not list; cells of one type share it.
        cells = kd20.call(kd20.get(chip, "IChip", "IOCells"), "IIOCells", "Items")
        types_of_cells = [kd20.get(c, "IIOCell", "CamType") for c in cells]
        library = kd20.get(types_of_cells[0], "ICamType", "Library")
        self.assertEqual(kd20.get(library, "ICamLibrary", "Name"), "IOCells")
        self.assertNotIn(library, names)
        self.assertEqual(kd20.get(types_of_cells[0], "ICamType", "Parent"), library)
        by_name = {}
        for t in types_of_cells:
            by_name.setdefault(kd20.get(t, "ICamType", "Name"), set()).add(t)
        self.assertTrue(all(len(v) == 1 for v in by_name.values()), by_name)
        self.assertLess(len(by_name), len(cells))


def introspected_members(element):
    """The interface's members as the reference page lists them."""
    lines = []
    for member in element:
        if member.tag == "property":
            lines.append("- property `%s` (`%s`%s)" % (
                member.get("name"), member.get("type"),
                ", read-write" if member.get("access") == "readwrite" else ""))
        elif member.tag == "method":
            args = ["%s %s" % (a.get("type"), a.get("name")) for a in member.findall("arg")
                    if a.get("direction") == "in" and a.get("name") != "options"]
            for note in member.findall("annotation"):
                if note.get("name") == PREFIX + "OptionalArguments":
                    args.append("a{sv} options: " + note.get("value").replace(",", ", "))
            out = [a.get("type") for a in member.findall("arg") if a.get("direction") == "out"]
            lines.append("- method `%s(%s)%s`" % (member.get("name"), ", ".join(args),
                                                  " -> " + out[0] if out else ""))
    return lines


class ZzEveryMember(unittest.TestCase):
    """Runs last: the reference page against the bus, and every member called."""

    def test_the_reference_page_lists_what_introspection_shows(self):
        documented = documented_members()
        self.assertIn("IApplication", documented)
        for name, element in sorted(INTROSPECTED.items()):
            self.assertIn(name, documented)
            self.assertEqual(documented[name], introspected_members(element), name)

    def test_every_member_of_every_interface_is_called(self):
        # The circuit objects' interfaces are called by objects_bus_test.py, which checks them.
        # What this file reached is written beside its work folder for that test to count.
        with open(os.path.join(os.path.dirname(WORK), CALLS_FILE), "w") as f:
            f.writelines("%s %s %s\n" % call for call in sorted(CALLED))
        interfaces = set(documented_members()) - OBJECT_INTERFACES
        self.assertEqual(uncalled_members(CALLED, interfaces), {})


if __name__ == "__main__":
    unittest.main(verbosity=2)
