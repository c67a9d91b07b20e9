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
BLOCK = 'SAVED_VARIABLES: "KV20_Saved_Sprobe"\n'


def checksum(lines):
    """The block's checksum: CRC-32 of its variable lines, each trimmed and ended by \\n."""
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


def data_file_circuit(kd2_path, data_path):
    subprocess.run([KD2, "example", "lowpass", kd2_path], check=True, stdout=subprocess.DEVNULL)
    text = kd2_path + ".txt"
    subprocess.run([KD2, "unpack", kd2_path, text], check=True, stdout=subprocess.DEVNULL)
    with open(text) as f:
        lines = f.readlines()
    begin = lines.index(BLOCK)
    end = lines.index("ENDSAVED_VARIABLES:\n", begin)
    body = [line for line in lines[begin + 1:end] if "VARIABLES_CHECKSUM:" not in line]
    changed = {'"SG_signalType"': 'INTEGER_VARIABLE: 1',
               '"SG_name"': 'STRING_VARIABLE: Data%20File%20Generator',
               '"SG_signalFileName"': 'STRING_VARIABLE: ' + encoded(data_path)}
    body = [(line.split(" ", 1)[0] + " " + changed[line.split(" ", 1)[0]] + "\n")
            if line.split(" ", 1)[0] in changed else line for line in body]
    block = [BLOCK] + body + ['"checksum" VARIABLES_CHECKSUM: %s\n' % checksum(body),
                              "ENDSAVED_VARIABLES:\n"]
    with open(text, "w") as f:
        f.writelines(lines[:begin] + block + lines[end + 1:])
    subprocess.run([KD2, "pack", text, kd2_path], check=True, stdout=subprocess.DEVNULL)


def setUpModule():
    global server, env, circuit, data
    server, display = ds.start_x_server()
    env = ds.session_environment(WORK, display)
    for sub in ("circuit", "mail"):
        os.makedirs(os.path.join(WORK, sub))
    data = os.path.join(WORK, "mail", "from the mail.txt")
    with open(data, "w") as f:
        f.write("0 0\n0.0001 1\n")
    circuit = os.path.join(WORK, "circuit", "far.kd2")
    data_file_circuit(circuit, data)


def tearDownModule():
    server.terminate()
    server.wait()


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
            start = time.monotonic()
            with self.assertRaises(dbus.DBusException) as caught:
                kd20.call(SIM, "ISimulator", "Start", timeout=10)
            self.assertLess(time.monotonic() - start, 10)
            self.assertEqual(caught.exception.get_dbus_message(), refusal())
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
