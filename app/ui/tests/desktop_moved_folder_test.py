#!/usr/bin/python3
"""A folder of circuits moved, as a user moves or mails one: a circuit saved in folder A names
its generator's signal file and its C code folder relative to A, so that opened from folder B
it finds both there. The circuit starts in the older absolute form (the low-pass example made by
kd2, its generator made a data-file generator of A/signals/sine.txt and its C code set to go
into A/code/, unpacked, changed and packed again by kd2).

On an X server of the test's own (desktop_session.py) a user saves the circuit with Ctrl+S,
the folder is moved, the user opens the circuit from its new place, runs the simulation with F5
(no question about the file: it lies beside the circuit) and writes the C code with Generate C
Code, which goes into B/code/. A hidden KD20 -Automation does the same over the bus (Open,
SaveAs, the move, Open, ISimulator.Start) and meets the failures: the older absolute form still
naming the old folder (the file is outside the circuit's folder, and nobody may allow it) and a
moved circuit whose signal file was left behind (named where it is now looked for).

    desktop_moved_folder_test.py KD20 KD2 WORK_FOLDER
"""
import os
import shutil
import subprocess
import sys
import time
import unittest
import zlib

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session as ds  # noqa: E402

KD20, KD2, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]

WINDOW = (0, 0, 1200, 800)
SIM, DOC = "/Application/Simulator", "/Application/Document"


def checksum(lines):
    """A block's checksum: CRC-32 of its variable lines, each trimmed and ended by \\n."""
    crc = 0
    for line in lines:
        t = line.strip()
        if t:
            crc = zlib.crc32((t + "\n").encode(), crc)
    return "%08X" % crc


def encoded(text):
    """A text as a saved-variable block stores it (blank-free, percent-encoded)."""
    out = ""
    for i, c in enumerate(text):
        if c in '% "' or ord(c) < 0x20 or ord(c) == 0x7F or \
                (c == "/" and text[i + 1:i + 2] == "/"):
            out += "%%%02X" % ord(c)
        else:
            out += c
    return out


def unpacked(path):
    return subprocess.run([KD2, "unpack", path], check=True, capture_output=True,
                          text=True).stdout


def change_block(lines, heading, changed):
    """The lines with the first block of that heading's variables changed, its checksum made
    again."""
    begin = lines.index(heading)
    end = lines.index("ENDSAVED_VARIABLES:\n", begin)
    body = [line for line in lines[begin + 1:end] if "VARIABLES_CHECKSUM:" not in line]
    body = [(line.split(" ", 1)[0] + " " + changed[line.split(" ", 1)[0]] + "\n")
            if line.split(" ", 1)[0] in changed else line for line in body]
    block = [heading] + body + ['"checksum" VARIABLES_CHECKSUM: %s\n' % checksum(body),
                                "ENDSAVED_VARIABLES:\n"]
    return lines[:begin] + block + lines[end + 1:]


def make_folder(folder):
    """Folder A: the circuit in the older absolute form, its signal file and its code folder."""
    os.makedirs(os.path.join(folder, "signals"))
    os.makedirs(os.path.join(folder, "code"))
    with open(os.path.join(folder, "signals", "sine.txt"), "w") as f:
        f.write("0 0\n0.0005 1\n0.001 0\n0.0015 -1\n0.002 0\n")
    circuit = os.path.join(folder, "circuit.kd2")
    subprocess.run([KD2, "example", "lowpass", circuit], check=True, stdout=subprocess.DEVNULL)
    lines = unpacked(circuit).splitlines(keepends=True)
    lines = change_block(lines, 'SAVED_VARIABLES: "KV20_Saved_Sprobe"\n', {
        '"SG_signalType"': 'INTEGER_VARIABLE: 1',
        '"SG_signalFileName"': 'STRING_VARIABLE: ' +
                               encoded(os.path.join(folder, "signals", "sine.txt"))})
    code = encoded(os.path.join(folder, "code") + "/")
    lines = change_block(lines, 'SAVED_VARIABLES: "MCU_File_Code_Information"\n', {
        '"UseCircuitDir"': 'INTEGER_VARIABLE: 0',
        '"Specified"': 'STRING_VARIABLE: ' + code,
        '"Directory"': 'STRING_VARIABLE: ' + code})
    with open(circuit + ".txt", "w") as f:
        f.writelines(lines)
    subprocess.run([KD2, "pack", circuit + ".txt", circuit], check=True,
                   stdout=subprocess.DEVNULL)
    os.remove(circuit + ".txt")


def stored(circuit):
    """The stored texts of the signal file and the two C code folders."""
    found = {}
    for line in unpacked(circuit).splitlines():
        name = line.split(" ", 1)[0]
        if name in ('"SG_signalFileName"', '"Specified"', '"Directory"'):
            found.setdefault(name.strip('"'), line.split(": ", 1)[1])
    return found


RELATIVE = {"SG_signalFileName": "./signals/sine.txt", "Specified": "./code/",
            "Directory": "./code/"}


def setUpModule():
    global server, env
    server, display = ds.start_x_server()
    env = ds.session_environment(WORK, display)


def tearDownModule():
    server.terminate()
    server.wait()


def copy_of_a(name):
    """Folder A made afresh below WORK/name (its absolute paths name it); WORK/name."""
    base = os.path.join(WORK, name)
    shutil.rmtree(base, ignore_errors=True)
    make_folder(os.path.join(base, "A"))
    return base


def run_completes(kd20):
    return ds.wait_for(lambda: not kd20.get(SIM, "ISimulator", "IsRunning") and
                       int(kd20.get(SIM, "ISimulator", "CurrentIteration")) ==
                       int(kd20.get(SIM, "ISimulator", "Iterations")), 30)


class HiddenKd20(ds.Kd20):
    """A KD20 -Automation whose window stays hidden (nobody answers its boxes)."""

    def __init__(self, bus, env, program):
        self.bus, self.env = bus, env
        self.process = subprocess.Popen([program, "-Automation"], env=env)
        self.name = ds.PREFIX + "Pid%d" % self.process.pid
        for _ in range(400):
            try:
                self.obj("/Application").Introspect(
                    dbus_interface="org.freedesktop.DBus.Introspectable")
                return
            except dbus.DBusException:
                time.sleep(0.05)
        raise RuntimeError("KD20 did not come onto the bus")

    def open(self, path):
        self.call(DOC, "IDocument", "Open", path, {"saveChanges": dbus.Int32(0)})
        self.set(SIM, "ISimulator", "EndTime", 0.2)

    def start_fails(self):
        start = time.monotonic()
        try:
            self.call(SIM, "ISimulator", "Start", timeout=10)
        except dbus.DBusException as e:
            assert time.monotonic() - start < 10
            return e.get_dbus_message()
        return None


class OverTheBus(unittest.TestCase):
    def setUp(self):
        self.kd20 = HiddenKd20(dbus.SessionBus(), env, KD20)

    def tearDown(self):
        self.kd20.quit()

    def test_a_circuit_saved_moved_and_reopened_finds_its_signal_file(self):
        kd20, base = self.kd20, copy_of_a("bus")
        a = os.path.join(base, "A", "circuit.kd2")
        kd20.open(a)
        kd20.call(DOC, "IDocument", "SaveAs", a, {"addToRecentFiles": False})
        self.assertEqual(stored(a), RELATIVE)
        os.rename(os.path.join(base, "A"), os.path.join(base, "B"))
        b = os.path.join(base, "B", "circuit.kd2")
        kd20.open(b)
        self.assertEqual(kd20.get(DOC, "IDocument", "FullName"), b)
        self.assertIsNone(self.kd20.start_fails())
        self.assertTrue(run_completes(kd20), "the run reads the moved file and ends")
        self.assertTrue(kd20.answers(), "no box waits")

    def test_the_older_absolute_form_still_names_the_old_folder(self):
        kd20, base = self.kd20, copy_of_a("bus-old")
        os.rename(os.path.join(base, "A"), os.path.join(base, "B"))
        kd20.open(os.path.join(base, "B", "circuit.kd2"))
        old = os.path.join(base, "A", "signals", "sine.txt")
        self.assertEqual(kd20.start_fails(),
                         "The signal file outside the circuit's folder was not read: " + old +
                         "\n\nThe simulation cannot run.")
        self.assertEqual(int(kd20.get(SIM, "ISimulator", "CurrentIteration")), 0)
        self.assertTrue(kd20.answers(), "no box waits")

    def test_a_signal_file_left_behind_is_named_where_it_is_looked_for(self):
        kd20, base = self.kd20, copy_of_a("bus-left")
        a = os.path.join(base, "A", "circuit.kd2")
        kd20.open(a)
        kd20.call(DOC, "IDocument", "SaveAs", a, {"addToRecentFiles": False})
        os.rename(os.path.join(base, "A"), os.path.join(base, "B"))
        shutil.rmtree(os.path.join(base, "B", "signals"))
        kd20.open(os.path.join(base, "B", "circuit.kd2"))
        self.assertEqual(kd20.start_fails(),
                         "The signal data file did not load: " +
                         os.path.join(base, "B", "signals", "sine.txt") +
                         "\n\nThe simulation cannot run.")
        self.assertEqual(int(kd20.get(SIM, "ISimulator", "CurrentIteration")), 0)
        self.assertTrue(kd20.answers(), "no box waits")


class OnTheDesktop(unittest.TestCase):
    kd20 = None

    def tearDown(self):
        ds.grab(env["DISPLAY"]).save_png(os.path.join(WORK, self.id().split(".")[-1] + ".png"))
        if self.kd20:
            self.kd20.quit()

    def start(self, circuit):
        self.kd20 = ds.Kd20(dbus.SessionBus(), env, WINDOW, KD20, (circuit,))
        self.kd20.pause = 0.15
        self.assertTrue(ds.wait_for(
            lambda: self.kd20.get(DOC, "IDocument", "FullName") == circuit, 20))

    def test_saved_then_opened_from_another_folder_finds_the_file_and_the_code_folder(self):
        base = copy_of_a("desktop")
        a = os.path.join(base, "A", "circuit.kd2")
        self.start(a)
        before = os.path.getmtime(a)
        self.kd20.keys("ctrl+s")
        self.assertTrue(ds.wait_for(lambda: os.path.getmtime(a) != before, 10), "Ctrl+S saves")
        self.assertTrue(ds.wait_for(lambda: stored(a) == RELATIVE, 10), stored(a))
        self.kd20.quit()
        self.kd20 = None

        os.rename(os.path.join(base, "A"), os.path.join(base, "B"))
        b = os.path.join(base, "B")
        self.start(os.path.join(b, "circuit.kd2"))
        kd20 = self.kd20
        kd20.keys("F5")
        self.assertTrue(run_completes(kd20), "the run reads the moved file and ends")
        self.assertFalse(kd20.windows("Signal Data File"), "nothing is asked about the file")

        before = set(kd20.windows())
        kd20.keys("alt+d", clear=False)
        menu = kd20.wait_menu(before, 3)
        self.assertIsNotNone(menu, "the Dynamic Config. menu")
        kd20.choose(menu, 0)
        found = ds.wait_for(lambda: kd20.windows("Generate C Code"), 20)
        self.assertTrue(found, "Generate C Code shows")
        dialog = found[0]
        ds.grab(env["DISPLAY"]).save_png(os.path.join(WORK, "generate-into-moved-folder.png"))
        kd20.keys("Return", window_id=dialog, clear=False)
        done = ds.wait_for(lambda: kd20.windows("KorvaneDesigner2"), 20)
        self.assertTrue(done, "the files are written")
        kd20.keys("Return", window_id=done[0], clear=False)
        kd20.keys("Escape", window_id=dialog, clear=False)
        self.assertTrue(kd20.wait_window_gone("Generate C Code", 10), "the dialog closes")
        for name in ("ApiCode.h", "ApiCode.c", "CAMCode.h", "CAMCode.c"):
            self.assertTrue(os.path.isfile(os.path.join(b, "code", name)), name)
        self.assertFalse(os.path.exists(os.path.join(base, "A")), "nothing goes to the old place")


if __name__ == "__main__":
    unittest.main(verbosity=2)
