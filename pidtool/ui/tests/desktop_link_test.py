#!/usr/bin/python3
"""A design from someone else that names a circuit outside its own folder, opened
with File > Open as a user does it on an X server of the test's own
(app/ui/tests/desktop_session.py), inside its own dbus-run-session with no KD20.

The design is a new document's bytes with the linked circuit's path written in.
Opening it asks first, in a box captioned "KorvanePID": Return takes the default
button, No, and the design opens without its circuit (its title in the window's
caption, no further box, the circuit file untouched). Opened again, Alt+Y answers
Yes: the tool then tries to reach KD20 (there is none, so a box of the link's
failure follows). Pictures stay in WORK_FOLDER.

    desktop_link_test.py KORVANE_PID NEW_DOCUMENT_KPD WORK_FOLDER
"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "app", "ui", "tests"))
from desktop_session import (grab, session_environment, settle,  # noqa: E402
                             start_x_server, wait_for, xdotool)

PID, NEW_DOCUMENT, WORK = sys.argv[1:4]
del sys.argv[1:4]

# Where a new document keeps the linked circuit's path: its length byte, then the text.
LINK_OFFSET = 161


def crafted_design(path, circuit):
    data = open(NEW_DOCUMENT, "rb").read()
    assert data[LINK_OFFSET] == 0, "a new document links no circuit"
    name = circuit.encode()
    assert len(name) < 0xFF
    with open(path, "wb") as f:
        f.write(data[:LINK_OFFSET] + bytes([len(name)]) + name + data[LINK_OFFSET + 1:])


class OutsideCircuit(unittest.TestCase):
    def setUp(self):
        self.server, display = start_x_server()
        self.display = display
        self.addCleanup(self.server.wait)
        self.addCleanup(self.server.terminate)
        self.env = session_environment(WORK, display)
        self.tool = subprocess.Popen([PID], env=self.env)
        self.addCleanup(self.tool.wait)
        self.addCleanup(self.tool.terminate)

    def named(self, caption):
        return xdotool(self.env, "search", "--all", "--onlyvisible", "--pid",
                       str(self.tool.pid), "--name", caption).split()

    def geometry(self, window):
        out = xdotool(self.env, "getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def open_design(self, main, kpd):
        xdotool(self.env, "windowfocus", "--sync", main)
        xdotool(self.env, "key", "--clearmodifiers", "ctrl+o")
        dialog = wait_for(lambda: self.named("^Open$"), 10)
        self.assertTrue(dialog, "the Open dialog")
        settle(0.5)
        xdotool(self.env, "windowfocus", "--sync", dialog[0])
        xdotool(self.env, "type", "--delay", "5", kpd)
        xdotool(self.env, "key", "Return")
        self.assertTrue(wait_for(lambda: not self.named("^Open$"), 10))
        box = wait_for(lambda: self.named("^KorvanePID$"), 10)
        self.assertTrue(box, "the question about the circuit")
        return box[0]

    def test_the_question_both_ways(self):
        box = wait_for(lambda: self.named("^KorvanePID$"), 30)
        self.assertTrue(box, "the box that KD20 could not be started")
        main = wait_for(lambda: self.named(" - KorvanePID$"), 10)
        self.assertTrue(main)
        main = main[0]
        settle(1.0)
        xdotool(self.env, "windowfocus", "--sync", box[0])
        xdotool(self.env, "key", "Return")
        self.assertTrue(wait_for(lambda: not self.named("^KorvanePID$"), 10))

        mail, theirs = os.path.join(WORK, "mail"), os.path.join(WORK, "theirs")
        os.makedirs(mail)
        os.makedirs(theirs)
        circuit = os.path.join(theirs, "plant.kd2")
        with open(circuit, "wb") as f:
            f.write(b"their circuit")
        kpd = os.path.join(mail, "plant.kpd")
        crafted_design(kpd, circuit)

        # Return: No, the default.
        question = self.open_design(main, kpd)
        settle(0.8)
        grab(self.display).save_png(os.path.join(WORK, "question.png"))
        # The whole text: the path and the question below it.
        self.assertGreater(self.geometry(question)[3], 150)
        xdotool(self.env, "windowfocus", "--sync", question)
        xdotool(self.env, "key", "Return")
        self.assertTrue(wait_for(lambda: not self.named("^KorvanePID$"), 10))
        self.assertTrue(wait_for(lambda: self.named("^plant.kpd - KorvanePID$"), 10))
        settle(1.0)
        self.assertEqual(self.named("^KorvanePID$"), [], "no box after No")

        # Alt+Y: Yes; the tool goes to KD20 for the circuit (and finds none).
        question = self.open_design(main, kpd)
        xdotool(self.env, "windowfocus", "--sync", question)
        xdotool(self.env, "key", "alt+y")
        self.assertTrue(wait_for(lambda: question not in self.named("^KorvanePID$"), 10))
        failure = wait_for(lambda: self.named("^KorvanePID$"), 30)
        self.assertTrue(failure, "the link's failure after Yes")
        grab(self.display).save_png(os.path.join(WORK, "after-yes.png"))
        with open(circuit, "rb") as f:
            self.assertEqual(f.read(), b"their circuit")


if __name__ == "__main__":
    unittest.main(verbosity=2)
