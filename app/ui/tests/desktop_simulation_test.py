#!/usr/bin/python3
"""A simulation run as a user meets it: its boxes, its progress window's Stop,
Esc's question and the oscilloscope's buttons take the mouse and the keys.

KD20 on an X server of the test's own (desktop_session.py): F5 on a circuit
without a source shows the error box, which a click on OK, Return and Escape
each close; the statistics box closes; during a long run Esc asks "Would you like
to terminate the simulation?" (No goes on, Yes ends the run), the
oscilloscope's Grid, Cursor and Close buttons and its cursor work, and the progress window's Stop
ends it. After each the program answers on its bus and the run is over.

    desktop_simulation_test.py KD20 EXAMPLE WORK_FOLDER

EXAMPLE is the gain chain (input cell 1 drives the first CAM, no source).
"""
import os
import sys
import time
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session as ds  # noqa: E402

KD20, EXAMPLE, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]

WINDOW = (0, 0, 1400, 1000)
# Where the progress window is put once it shows, clear of the oscilloscope.
PROGRESS_AT = (1450, 1000)
SIMULATOR = "/Application/Simulator"
STEPS_PER_MS = 8000     # the example's step: 125 ns (half a cycle of its 4 MHz clock)
LONG_RUN_MS = 20000.0   # 160 million steps: a run that is stopped
SHORT_RUN_MS = 0.1      # 800 steps


def setUpModule():
    global server, kd20
    server, display = ds.start_x_server()
    env = ds.session_environment(WORK, display)
    kd20 = ds.Kd20(dbus.SessionBus(), env, WINDOW, KD20)
    kd20.pause = 0.15  # every step waits for what it expects
    kd20.call("/Application/Document", "IDocument", "Open", EXAMPLE, {})


def tearDownModule():
    if globals().get("kd20"):
        stop_run()
        kd20.quit()
    server.terminate()
    server.wait()


def running():
    return bool(kd20.get(SIMULATOR, "ISimulator", "IsRunning"))


def iteration():
    return int(kd20.get(SIMULATOR, "ISimulator", "CurrentIteration"))


def stop_run():
    try:
        if running():
            kd20.call(SIMULATOR, "ISimulator", "Stop")
    except dbus.DBusException:
        pass


def scope_caption():
    return "Oscilloscope - " + os.path.basename(EXAMPLE)


def with_source():
    """A sine generator on input cell 1's pin (the first time)."""
    generators = kd20.get(SIMULATOR, "ISimulator", "SignalGenerators")
    if int(kd20.get(generators, "ISignalGenerators", "Count")) == 0:
        chip = kd20.chips()[0]
        cells = kd20.get(chip, "IChip", "IOCells")
        cell = [c for c in kd20.items(cells, "IIOCells")
                if str(kd20.get(c, "IIOCell", "Name")) == "InputCell1"][0]
        pin = [c for c in kd20.items(kd20.get(cell, "IIOCell", "Contacts"), "IContacts")
               if str(kd20.get(c, "IContact", "Name")) == "Vpin"][0]
        kd20.call(generators, "ISignalGenerators", "Add", dbus.ObjectPath(pin),
                  {"genType": dbus.Int32(1)})


class SimulationRun(unittest.TestCase):
    def tearDown(self):
        # What the screen showed at the end (for a look when a test fails).
        ds.grab(kd20.env["DISPLAY"]).save_png(os.path.join(WORK, self.id().split(".")[-1] + ".png"))
        stop_run()
        self.assertTrue(ds.wait_for(lambda: not running(), 20), "the run is over")

    def assertAnswers(self):
        self.assertTrue(kd20.answers(), "the program answers")
        self.assertFalse(running())

    def box(self, caption, besides=()):
        """The box with that caption (not one of the windows besides)."""
        found = ds.wait_for(lambda: [w for w in kd20.windows(caption) if w not in besides], 20)
        self.assertTrue(found, "%s shows" % caption)
        return found[0]

    def buttons(self, window, count):
        """A box's buttons once it takes clicks, as a user waits for it."""
        found = ds.settled_buttons(kd20, window, count)
        self.assertTrue(found, "the box shows %d buttons and takes input" % count)
        return found

    def progress_buttons(self, window, count):
        """The progress window's buttons (it changes as the run goes on)."""
        found = ds.wait_for(lambda: (lambda b: b if len(b) == count else None)(
            ds.bottom_row(kd20.env["DISPLAY"], kd20.geometry(window))), 5, 0.2)
        self.assertTrue(found, "the progress window shows %d buttons" % count)
        return found

    def start_long_run(self):
        """F5 on a long run; the progress window, put aside, once it shows."""
        with_source()
        kd20.set(SIMULATOR, "ISimulator", "EndTime", LONG_RUN_MS)
        kd20.keys("F5")
        progress = self.box("Simulation")
        self.progress_buttons(progress, 1)  # Stop (no question about the memory)
        ds.xdotool(kd20.env, "windowmove", progress, str(PROGRESS_AT[0]), str(PROGRESS_AT[1]))
        self.assertTrue(ds.wait_for(lambda: kd20.geometry(progress)[:2] == PROGRESS_AT, 5))
        self.assertTrue(running())
        return progress

    def assertRunGoesOn(self):
        before = iteration()
        self.assertTrue(ds.wait_for(lambda: iteration() > before, 10), "the run goes on")
        self.assertTrue(running())

    def test_1_the_error_box_closes_by_a_click_on_ok_by_return_and_by_escape(self):
        for close in ("click", "Return", "Escape"):
            kd20.keys("F5")
            box = self.box("Simulation Error")
            if close == "click":
                (ok,) = self.buttons(box, 1)
                kd20.click_screen(*ok)
            else:
                kd20.keys(close, window_id=box, clear=False)
            self.assertTrue(kd20.wait_window_gone("Simulation Error", 10), close)
            self.assertAnswers()
        self.assertTrue(kd20.wait_window(scope_caption(), 5), "the run showed the oscilloscope")

    def setup_simulation(self, *keys):
        """Setup Simulation (third item of the Simulation menu), the keys
        typed into it, and Return (OK)."""
        before = set(kd20.windows())
        kd20.keys("alt+s", clear=False)
        menu = kd20.wait_menu(before, 5)
        self.assertIsNotNone(menu, "the Simulation menu")
        kd20.choose(menu, 2)
        setup = self.box("Setup Simulation")
        kd20.keys(*keys, "Return", window_id=setup, clear=False)
        self.assertTrue(kd20.wait_window_gone("Setup Simulation", 10))

    def test_2_the_statistics_box_closes(self):
        with_source()
        kd20.set(SIMULATOR, "ISimulator", "EndTime", SHORT_RUN_MS)
        # The third check box, "Display Simulation Performance Statistics", on;
        # the radio buttons below it to "Display Data Only at Nodes with
        # Attached Probes" (the long runs after this one store nothing).
        self.setup_simulation(*(["Tab"] * 6), "space", "Tab", "Tab", "Down")
        for close in ("click", "Return", "Escape"):
            kd20.keys("F5")
            box = self.box("Simulation Statistics")
            if close == "click":
                (ok,) = self.buttons(box, 1)
                kd20.click_screen(*ok)
            else:
                kd20.keys(close, window_id=box, clear=False)
            self.assertTrue(kd20.wait_window_gone("Simulation Statistics", 10), close)
            self.assertAnswers()
        self.setup_simulation(*(["Tab"] * 6), "space")  # the statistics off again

    def test_3_esc_asks_no_goes_on_and_yes_ends_the_run(self):
        progress = self.start_long_run()
        scope = kd20.wait_window(scope_caption(), 5)
        # Esc in the oscilloscope (which has the focus): No by a click.
        kd20.keys("Escape", window_id=scope, clear=False)
        question = self.box("Simulation", besides=[progress])
        _, no = self.buttons(question, 2)
        stopped_at = iteration()
        time.sleep(0.5)
        self.assertEqual(iteration(), stopped_at, "the run waits for the answer")
        kd20.click_screen(*no)
        self.assertTrue(ds.wait_for(lambda: len(kd20.windows("Simulation")) == 1, 10))
        self.assertRunGoesOn()
        # Esc in the main window: Yes by Return.
        kd20.keys("Escape", clear=False)
        question = self.box("Simulation", besides=[progress])
        kd20.keys("Return", window_id=question, clear=False)
        self.assertTrue(ds.wait_for(lambda: not running(), 10), "Yes ends the run")
        self.assertFalse(kd20.windows("Simulation"), "no question, no progress window")
        self.assertAnswers()

    def test_4_the_oscilloscope_takes_clicks_during_a_run(self):
        self.start_long_run()
        scope = kd20.wait_window(scope_caption(), 5)
        left, top, width, height = kd20.geometry(scope)
        # The bottom row ends in the buttons Grid, Cursor, Save and Close.
        row = ds.bottom_row(kd20.env["DISPLAY"], (left, top, width, height))
        self.assertGreaterEqual(len(row), 4, row)
        grid, cursor, close = row[-4], row[-3], row[-1]
        # The display: the dark area above the buttons.
        display = (left + 10, top + 10, grid[0] - left - 40, grid[1] - top - 40)
        before = ds.grab(kd20.env["DISPLAY"], display)

        def shown_as_before():
            return ds.changed_box(before, ds.grab(kd20.env["DISPLAY"], display), display) is None

        # Grid and Cursor each change the display, and a second click puts it back.
        for name, button in (("Grid", grid), ("Cursor", cursor)):
            kd20.click_screen(*button)
            self.assertTrue(ds.wait_for(lambda: not shown_as_before(), 5),
                            "%s changes the display during the run" % name)
            kd20.click_screen(*button)
            self.assertTrue(ds.wait_for(shown_as_before, 5), "%s again: as before" % name)
            self.assertTrue(running())
        # With the cursor on, a click in the display puts it there.
        kd20.click_screen(*cursor)
        points = [(display[0] + display[2] * k // 4, display[1] + display[3] // 2)
                  for k in (1, 3)]
        pictures = []
        for point in points + points[:1]:
            kd20.click_screen(*point)
            ds.settle()
            pictures.append(ds.grab(kd20.env["DISPLAY"], display))
        self.assertIsNotNone(ds.changed_box(pictures[0], pictures[1], display),
                             "the cursor follows the click")
        self.assertIsNone(ds.changed_box(pictures[0], pictures[2], display),
                          "the cursor back where it was")
        kd20.click_screen(*cursor)
        self.assertTrue(ds.wait_for(shown_as_before, 5), "the cursor off: as before")
        self.assertTrue(running())
        kd20.click_screen(*close)
        self.assertTrue(kd20.wait_window_gone(scope_caption(), 5), "Close hides the window")
        self.assertRunGoesOn()

    def test_5_the_stop_button_ends_a_long_run(self):
        progress = self.start_long_run()
        self.assertRunGoesOn()
        (stop,) = self.progress_buttons(progress, 1)
        kd20.click_screen(*stop)
        self.assertTrue(ds.wait_for(lambda: not running(), 5), "Stop ends the run")
        self.assertLess(iteration(), int(LONG_RUN_MS * STEPS_PER_MS), "before its end")
        self.assertTrue(kd20.wait_window_gone("Simulation", 5))
        self.assertAnswers()


if __name__ == "__main__":
    unittest.main(verbosity=2)
