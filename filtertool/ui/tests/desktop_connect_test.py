#!/usr/bin/python3
"""KorvaneFilter's "Connect..." as a user chooses it, on an X server of the
test's own (app/ui/tests/desktop_session.py) inside its own dbus-run-session.

With no KD20 on the bus (and no service file that could start one) the choice
shows the box that KD20 could not be started, captioned "KorvaneFilter", which
Return closes; the chip list still offers "Connect...". With a KD20 shown on
the bus the same choice links the tool to it: KorvaneFilter tags each of the
KD20's chips (its custom property "KorvaneFilter_Guid") and the chip list
shows them. The combo box is found beside the Target group's right edge, which
the form keeps at the window's top-right corner. Pictures stay in WORK_FOLDER.

    desktop_connect_test.py KORVANE_FILTER KD20 EXAMPLE WORK_FOLDER
"""
import os
import subprocess
import sys
import unittest

import dbus

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "app", "ui", "tests"))
from desktop_session import (Kd20, changed_box, grab, session_environment,  # noqa: E402
                             settle, start_x_server, wait_for, xdotool)

FILTER, KD20, EXAMPLE, WORK = sys.argv[1:5]
del sys.argv[1:5]

FILTER_WINDOW = (0, 0, 1000, 720)
KD20_WINDOW = (1000, 0, 900, 700)
# The chip list's middle: from the window's right edge and top (the Target group is
# anchored at the top-right corner).
CHIP_LIST = (-102, 366)


def setUpModule():
    global server, display, env
    server, display = start_x_server()
    env = session_environment(WORK, display)


def tearDownModule():
    server.terminate()
    server.wait()


class Connect(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tool = subprocess.Popen([FILTER], env=env)
        cls.window = wait_for(lambda: cls.windows("KorvaneFilter$"), 30)[0]
        xdotool(env, "windowmove", "--sync", cls.window, "0", "0")
        xdotool(env, "windowsize", "--sync", cls.window, str(FILTER_WINDOW[2]),
                str(FILTER_WINDOW[3]))
        settle(1.0)

    @classmethod
    def tearDownClass(cls):
        cls.tool.terminate()
        cls.tool.wait()

    @classmethod
    def windows(cls, caption):
        found = xdotool(env, "search", "--all", "--onlyvisible", "--pid", str(cls.tool.pid),
                        "--name", caption).split()
        return found or None

    def shown(self):
        return xdotool(env, "search", "--all", "--onlyvisible", "--pid",
                       str(self.tool.pid)).split()

    def geometry(self, window):
        out = xdotool(env, "getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def click(self, x, y):
        xdotool(env, "mousemove", str(x - 5), str(y - 5))
        settle(0.2)
        xdotool(env, "mousemove", str(x), str(y))
        settle(0.2)
        xdotool(env, "click", "1")
        settle(0.4)

    def choose_connect(self):
        """A click on the chip list, then on its one entry in the list that drops down."""
        left, top, width, _ = self.geometry(self.window)
        at = (left + width + CHIP_LIST[0], top + CHIP_LIST[1])
        xdotool(env, "windowfocus", "--sync", self.window)
        before = set(self.shown())
        self.click(*at)
        popup = wait_for(lambda: [w for w in self.shown() if w not in before], 10)
        self.assertTrue(popup, "the chip list drops down")
        box = self.geometry(popup[-1])
        self.assertLess(box[3], 60, "one entry: %s" % (box,))
        Connect.one_row = box[3]
        self.click(box[0] + box[2] // 2, box[1] + box[3] // 2)
        return at

    def test_1_with_no_kd20_the_box_tells_it(self):
        self.choose_connect()
        box = wait_for(lambda: self.windows("^KorvaneFilter$"), 20)
        self.assertTrue(box, "the box shows")
        grab(display).save_png(os.path.join(WORK, "connect-without-kd20.png"))
        # The whole text shows: the box is taller than its first two lines would need.
        self.assertGreater(self.geometry(box[0])[3], 150)
        xdotool(env, "windowfocus", "--sync", box[0])
        xdotool(env, "key", "Return")
        self.assertTrue(wait_for(lambda: not self.windows("^KorvaneFilter$"), 10))
        # Nothing was linked: a second try shows the same box again.
        self.choose_connect()
        box = wait_for(lambda: self.windows("^KorvaneFilter$"), 20)
        self.assertTrue(box, "the box shows again")
        xdotool(env, "windowfocus", "--sync", box[0])
        xdotool(env, "key", "Return")
        self.assertTrue(wait_for(lambda: not self.windows("^KorvaneFilter$"), 10))

    def test_2_with_kd20_shown_its_chips_are_listed(self):
        bus = dbus.SessionBus()
        kd20 = Kd20(bus, env, KD20_WINDOW, KD20)
        self.addCleanup(kd20.quit)
        kd20.call("/Application/Document", "IDocument", "Open", EXAMPLE, {})
        chips = wait_for(kd20.chips)
        self.assertTrue(chips)

        def tagged():
            return all(bool(kd20.call(kd20.get(c, "IChip", "CustomProperties"),
                                      "ICustomProperties", "Contains", "KorvaneFilter_Guid"))
                       for c in kd20.chips())

        self.assertFalse(tagged())
        left, top, width, height = self.geometry(self.window)
        before = grab(display, (left, top, width, height))
        at = self.choose_connect()
        self.assertTrue(wait_for(tagged, 20), "KorvaneFilter tagged the KD20's chips")
        self.assertFalse(self.windows("^KorvaneFilter$"), "no box")
        xdotool(env, "mousemove", "1990", "1190")
        after = wait_for(lambda: (lambda a, b: a.rgb == b.rgb and a)(
            grab(display, (left, top, width, height)), grab(display, (left, top, width, height))))
        after.save_png(os.path.join(WORK, "connected.png"))
        # The chip list shows another text than "Connect...".
        changed = changed_box(before, after, (left, top, width, height))
        self.assertIsNotNone(changed)
        self.assertTrue(changed[0] <= at[0] <= changed[0] + changed[2] and
                        changed[1] <= at[1] <= changed[1] + changed[3], changed)
        # Its list now holds "Select One", the chips and "New Chip...".
        shown = set(self.shown())
        self.click(*at)
        popup = wait_for(lambda: [w for w in self.shown() if w not in shown], 10)
        self.assertTrue(popup, "the chip list drops down")
        rows = self.geometry(popup[-1])[3] / float(self.one_row)
        self.assertGreaterEqual(round(rows), 2 + len(chips), rows)
        xdotool(env, "key", "Escape")
        self.assertTrue(wait_for(lambda: popup[-1] not in self.shown(), 10))


if __name__ == "__main__":
    unittest.main(verbosity=2)
