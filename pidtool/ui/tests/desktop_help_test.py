#!/usr/bin/python3
"""KorvanePID's start without a KD20 and its What's This?, as a user meets them
on an X server of the test's own (app/ui/tests/desktop_session.py), inside its
own dbus-run-session with no KD20 and no service file that could start one.

The start shows the box that KD20's automation interface could not be started,
with its whole text (the hint's lines and what to run), captioned
"KorvanePID"; Return closes it. Then Shift+F1 and a click on a control of a
design page shows that control's text in a popup beside it, not the help
topic (the desktop's document handler, a stand-in xdg-open, is asked for
nothing): the controller type of the System page, its offset compensation
field and the Filter page's check box (the same control number on two pages),
and the requested Ko of the Properties page. The controls are found where the
default layout of a 994 x 600 window puts them. Pictures stay in WORK_FOLDER.

    desktop_help_test.py KORVANE_PID WORK_FOLDER
"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "app", "ui", "tests"))
from desktop_session import (grab, session_environment, settle,  # noqa: E402
                             start_x_server, wait_for, xdotool)

PID, WORK = sys.argv[1:3]
del sys.argv[1:3]

# Points of controls in the main window (994 x 600, the tool windows' default layout).
CONTROLS = [
    ("controller-type", (235, 368)),
    ("offset-compensation", (235, 424)),
    ("output-filter", (442, 339)),
    ("requested-ko", (784, 419)),
]


class StartAndWhatsThis(unittest.TestCase):
    def setUp(self):
        self.server, display = start_x_server()
        self.display = display
        self.addCleanup(self.server.wait)
        self.addCleanup(self.server.terminate)
        self.env = session_environment(WORK, display)
        fake_bin = os.path.join(WORK, "fakebin")
        os.makedirs(fake_bin)
        self.opened = os.path.join(WORK, "opened.txt")
        with open(os.path.join(fake_bin, "xdg-open"), "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' % self.opened)
        os.chmod(os.path.join(fake_bin, "xdg-open"), 0o755)
        self.env["PATH"] = fake_bin + ":" + self.env["PATH"]
        self.tool = subprocess.Popen([PID], env=self.env)
        self.addCleanup(self.tool.wait)
        self.addCleanup(self.tool.terminate)

    def shown(self):
        return xdotool(self.env, "search", "--all", "--onlyvisible", "--pid",
                       str(self.tool.pid)).split()

    def named(self, caption):
        return xdotool(self.env, "search", "--all", "--onlyvisible", "--pid",
                       str(self.tool.pid), "--name", caption).split()

    def geometry(self, window):
        out = xdotool(self.env, "getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def test_the_box_then_the_texts_of_controls(self):
        box = wait_for(lambda: self.named("^KorvanePID$"), 30)
        self.assertTrue(box, "the box that KD20 could not be started")
        main = wait_for(lambda: self.named(" - KorvanePID$"), 10)
        self.assertTrue(main)
        main = main[0]
        settle(1.0)
        grab(self.display).save_png(os.path.join(WORK, "not-started.png"))
        # The whole text: its five lines and the blank ones, not the first two alone.
        self.assertGreater(self.geometry(box[0])[3], 150)
        xdotool(self.env, "windowfocus", "--sync", box[0])
        xdotool(self.env, "key", "Return")
        self.assertTrue(wait_for(lambda: not self.named("^KorvanePID$"), 10))
        left, top, width, height = self.geometry(main)
        self.assertEqual((width, height), (994, 600))
        for name, (x, y) in CONTROLS:
            before = set(self.shown())
            xdotool(self.env, "windowfocus", "--sync", main)
            xdotool(self.env, "key", "--clearmodifiers", "shift+F1")
            settle(0.4)
            xdotool(self.env, "mousemove", str(left + x), str(top + y))
            settle(0.3)
            xdotool(self.env, "click", "1")
            popup = wait_for(lambda: [w for w in self.shown() if w not in before], 10)
            self.assertTrue(popup, "%s: a popup shows" % name)
            px, py, pw, ph = self.geometry(popup[-1])
            grab(self.display).save_png(os.path.join(WORK, name + ".png"))
            # Beside the clicked point, a few lines high.
            self.assertLess(abs(px - (left + x)) + abs(py - (top + y)), 200, name)
            self.assertGreater(ph, 20, name)
            self.assertLess(ph, 300, name)
            xdotool(self.env, "key", "Escape")
            self.assertTrue(wait_for(lambda: popup[-1] not in self.shown(), 10), name)
        self.assertFalse(os.path.exists(self.opened), "no help topic was opened")


if __name__ == "__main__":
    unittest.main(verbosity=2)
