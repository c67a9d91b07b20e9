#!/usr/bin/python3
"""A circuit whose generator reads a signal file outside the circuit's folder (a circuit that
came by mail): opening it reads nothing; Begin Simulation asks before it reads the file, No
ends the run before its first step and Yes runs it. A hidden KD20 -Automation answers the
question No, and ISimulator.Start fails with the text naming the file.

The circuit is the low-pass example made by kd2, its generator made a data-file generator of
the file (unpacked, changed and packed again by kd2). KD20 on an X server of the test's own
(desktop_session.py); the box is the real one, answered with the mouse.

    desktop_signal_file_test.py KD20 KD2 WORK_FOLDER
"""
import os
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session as ds  # noqa: E402

KD20, KD2, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]

WINDOW = (0, 0, 1200, 800)
SIM, DOC = "/Application/Simulator", "/Application/Document"
BLOCK = 'SAVED_VARIABLES: "KV20_Saved_Sprobe"\n'


def data_file_circuit(kd2_path, data_path):
    ds.changed_example(KD2, "lowpass", kd2_path, {BLOCK: {
        '"SG_signalType"': 'INTEGER_VARIABLE: 1',
        '"SG_name"': 'STRING_VARIABLE: Data%20File%20Generator',
        '"SG_signalFileName"': 'STRING_VARIABLE: ' + ds.saved_text(data_path)}})


def setUpModule():
    global server, env, circuit, data
    server, env = ds.open_x_server(WORK)
    for sub in ("circuit", "mail"):
        os.makedirs(os.path.join(WORK, sub))
    data = os.path.join(WORK, "mail", "from the mail.txt")
    with open(data, "w") as f:
        f.write("0 0\n0.0001 1\n")
    circuit = os.path.join(WORK, "circuit", "far.kd2")
    data_file_circuit(circuit, data)


def tearDownModule():
    ds.stop_x_server(server)


def open_circuit(kd20):
    kd20.call(DOC, "IDocument", "Open", circuit, {"saveChanges": dbus.Int32(0)})
    kd20.set(SIM, "ISimulator", "EndTime", 0.05)


def refusal():
    return ("The signal file outside the circuit's folder was not read: " + data +
            "\n\nThe simulation cannot run.")


class OverTheBus(unittest.TestCase):
    def test_a_hidden_kd20_refuses_the_file_by_name(self):
        kd20 = ds.Kd20(dbus.SessionBus(), env, None, KD20)  # its window stays hidden
        try:
            open_circuit(kd20)
            self.assertEqual(ds.simulation_start_error(kd20), refusal())
            self.assertFalse(kd20.get(SIM, "ISimulator", "IsRunning"))
            self.assertEqual(int(kd20.get(SIM, "ISimulator", "CurrentIteration")), 0)
            self.assertTrue(kd20.answers(), "no box waits")
            self.assertFalse(kd20.get("/Application", "IApplication", "Visible"))
        finally:
            kd20.quit()


class OnTheDesktop(unittest.TestCase):
    def setUp(self):
        self.kd20 = ds.Kd20(dbus.SessionBus(), env, WINDOW, KD20)
        self.kd20.pause = 0.15
        open_circuit(self.kd20)

    def tearDown(self):
        ds.grab(env["DISPLAY"]).save_png(os.path.join(WORK, self.id().split(".")[-1] + ".png"))
        self.kd20.quit()

    def question(self):
        kd20 = self.kd20
        kd20.keys("F5")
        found = ds.wait_for(lambda: kd20.windows("Signal Data File"), 20)
        self.assertTrue(found, "Begin Simulation asks about the file")
        box = found[0]
        buttons = ds.wait_for(lambda: (lambda b: b if len(b) == 2 else None)(
            ds.bottom_row(env["DISPLAY"], kd20.geometry(box))), 5, 0.2)
        self.assertTrue(buttons, "the question shows Yes and No")
        return box, buttons

    def test_1_no_ends_the_run_before_its_first_step(self):
        kd20 = self.kd20
        box, (_, no) = self.question()
        ds.grab(env["DISPLAY"], kd20.geometry(box)).save_png(
            os.path.join(WORK, "signal-file-question.png"))
        kd20.click_screen(*no)
        self.assertTrue(kd20.wait_window_gone("Signal Data File", 10), "No closes the box")
        self.assertTrue(kd20.answers())
        self.assertFalse(kd20.get(SIM, "ISimulator", "IsRunning"))
        self.assertEqual(int(kd20.get(SIM, "ISimulator", "CurrentIteration")), 0)

    def test_2_yes_reads_the_file_and_runs(self):
        kd20 = self.kd20
        box, (yes, _) = self.question()
        kd20.click_screen(*yes)
        self.assertTrue(kd20.wait_window_gone("Signal Data File", 10), "Yes closes the box")
        self.assertTrue(ds.wait_for(
            lambda: not kd20.get(SIM, "ISimulator", "IsRunning") and
            int(kd20.get(SIM, "ISimulator", "CurrentIteration")) > 0, 20), "the run ran")
        self.assertEqual(int(kd20.get(SIM, "ISimulator", "CurrentIteration")),
                         int(kd20.get(SIM, "ISimulator", "Iterations")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
