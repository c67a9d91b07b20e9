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
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session as ds  # noqa: E402

KD20, KD2, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]

WINDOW = (0, 0, 1200, 800)
SIM, DOC = "/Application/Simulator", "/Application/Document"


def make_folder(folder):
    """Folder A: the circuit in the older absolute form, its signal file and its code folder."""
    os.makedirs(os.path.join(folder, "signals"))
    os.makedirs(os.path.join(folder, "code"))
    with open(os.path.join(folder, "signals", "sine.txt"), "w") as f:
        f.write("0 0\n0.0005 1\n0.001 0\n0.0015 -1\n0.002 0\n")
    code = ds.saved_text(os.path.join(folder, "code") + "/")
    ds.changed_example(KD2, "lowpass", os.path.join(folder, "circuit.kd2"), {
        'SAVED_VARIABLES: "KV20_Saved_Sprobe"\n': {
            '"SG_signalType"': 'INTEGER_VARIABLE: 1',
            '"SG_signalFileName"': 'STRING_VARIABLE: ' +
                                   ds.saved_text(os.path.join(folder, "signals", "sine.txt"))},
        'SAVED_VARIABLES: "MCU_File_Code_Information"\n': {
            '"UseCircuitDir"': 'INTEGER_VARIABLE: 0',
            '"Specified"': 'STRING_VARIABLE: ' + code,
            '"Directory"': 'STRING_VARIABLE: ' + code}})


def stored(circuit):
    """The stored texts of the signal file and the two C code folders."""
    found = {}
    for line in ds.unpacked(KD2, circuit).splitlines():
        name = line.split(" ", 1)[0]
        if name in ('"SG_signalFileName"', '"Specified"', '"Directory"'):
            found.setdefault(name.strip('"'), line.split(": ", 1)[1])
    return found


RELATIVE = {"SG_signalFileName": "./signals/sine.txt", "Specified": "./code/",
            "Directory": "./code/"}


def setUpModule():
    global server, env
    server, env = ds.open_x_server(WORK)


def tearDownModule():
    ds.stop_x_server(server)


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


def open_circuit(kd20, path):
    kd20.call(DOC, "IDocument", "Open", path, {"saveChanges": dbus.Int32(0)})
    kd20.set(SIM, "ISimulator", "EndTime", 0.2)


class OverTheBus(unittest.TestCase):
    def setUp(self):
        self.kd20 = ds.Kd20(dbus.SessionBus(), env, None, KD20)  # its window stays hidden

    def tearDown(self):
        self.kd20.quit()

    def test_a_circuit_saved_moved_and_reopened_finds_its_signal_file(self):
        kd20, base = self.kd20, copy_of_a("bus")
        a = os.path.join(base, "A", "circuit.kd2")
        open_circuit(kd20, a)
        kd20.call(DOC, "IDocument", "SaveAs", a, {"addToRecentFiles": False})
        self.assertEqual(stored(a), RELATIVE)
        os.rename(os.path.join(base, "A"), os.path.join(base, "B"))
        b = os.path.join(base, "B", "circuit.kd2")
        open_circuit(kd20, b)
        self.assertEqual(kd20.get(DOC, "IDocument", "FullName"), b)
        self.assertIsNone(ds.simulation_start_error(kd20))
        self.assertTrue(run_completes(kd20), "the run reads the moved file and ends")
        self.assertTrue(kd20.answers(), "no box waits")

    def test_the_older_absolute_form_still_names_the_old_folder(self):
        kd20, base = self.kd20, copy_of_a("bus-old")
        os.rename(os.path.join(base, "A"), os.path.join(base, "B"))
        open_circuit(kd20, os.path.join(base, "B", "circuit.kd2"))
        old = os.path.join(base, "A", "signals", "sine.txt")
        self.assertEqual(ds.simulation_start_error(kd20),
                         "The signal file outside the circuit's folder was not read: " + old +
                         "\n\nThe simulation cannot run.")
        self.assertEqual(int(kd20.get(SIM, "ISimulator", "CurrentIteration")), 0)
        self.assertTrue(kd20.answers(), "no box waits")

    def test_a_signal_file_left_behind_is_named_where_it_is_looked_for(self):
        kd20, base = self.kd20, copy_of_a("bus-left")
        a = os.path.join(base, "A", "circuit.kd2")
        open_circuit(kd20, a)
        kd20.call(DOC, "IDocument", "SaveAs", a, {"addToRecentFiles": False})
        os.rename(os.path.join(base, "A"), os.path.join(base, "B"))
        shutil.rmtree(os.path.join(base, "B", "signals"))
        open_circuit(kd20, os.path.join(base, "B", "circuit.kd2"))
        self.assertEqual(ds.simulation_start_error(kd20),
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
