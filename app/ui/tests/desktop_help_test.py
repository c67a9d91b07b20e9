#!/usr/bin/python3
"""KD20's help, its context help and its developer windows as a user meets
them, and a circuit named relative to the current folder.

KD20 on an X server of the test's own (desktop_session.py), started as
"KD20 gain.kd2" in the work folder, which holds a copy of EXAMPLE (the gain
chain): the document's path is the full one, and Generate C Code writes
beside the circuit, naming it in each file's header; with "Display Equations
During Simulation Run" on, a run (F5) shows each CAM step in the "Text
Display" window, which takes the clicks on STEP (the next step shows) and RUN
(the run goes on to its end without another). Then on a circuit of two pasted
copies of the example (which maps the sheet onto the screen):

- the wire's menu shows each item's status-bar text while the mouse is over
  it, and offers no "Custom" colour before one was chosen;
- Help > What's This? (Shift+F1) and a click on a CAM show a popup, and the
  click selects nothing;
- Ctrl+Shift+Alt+F10 (Ctrl+Alt+F10 switches virtual terminals under X):
  opening a CAM's parameter dialog first shows each program of its dialog
  equations in the "Text Display" window, whose STEP and RUN are clicked;
  switched off again, the dialog opens without one;
- the Help buttons of Setup Simulation, of the signal generator and of the
  state-driven "Add Chips" dialog open their pages in the program's own help
  window (the desktop has no handler for HTML pages here), beside the dialog,
  which takes it along when it closes.

    desktop_help_test.py KD20 EXAMPLE WORK_FOLDER
"""
import os
import shutil
import stat
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session as ds  # noqa: E402

KD20, EXAMPLE, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]

WINDOW = (0, 0, 1400, 1000)
PASTES = ((400, 330), (1000, 750))
SIMULATOR = "/Application/Simulator"
DOCUMENT = "/Application/Document"
WIRE_HINTS = ("Drag wire segment up and down with mouse",
              "Drag wire segment left and right with mouse", "Click here to connect wire.")
DRAG_HINT = "Use mouse to drag object in workspace"
GENERATOR_MENU = 8  # "Signal Generator Settings" first


def setUpModule():
    global server, kd20, circuit
    server, display = ds.start_x_server()
    env = ds.session_environment(WORK, display)
    # The desktop knows no program for HTML pages: an xdg-mime that answers none.
    tools = os.path.join(WORK, "tools")
    os.makedirs(tools)
    fake = os.path.join(tools, "xdg-mime")
    with open(fake, "w") as f:
        f.write("#!/bin/sh\nexit 0\n")
    os.chmod(fake, stat.S_IRWXU)
    env["PATH"] = tools + os.pathsep + env.get("PATH", "")
    for name in ("BROWSER", "DEFAULT_BROWSER"):
        env.pop(name, None)
    shutil.copy(EXAMPLE, os.path.join(WORK, "gain.kd2"))
    os.chdir(WORK)
    kd20 = ds.Kd20(dbus.SessionBus(), env, WINDOW, KD20, ("gain.kd2",))
    kd20.pause = 0.15
    circuit = ds.Circuit(kd20)


def tearDownModule():
    if globals().get("kd20"):
        try:
            if bool(kd20.get(SIMULATOR, "ISimulator", "IsRunning")):
                kd20.call(SIMULATOR, "ISimulator", "Stop")
        except dbus.DBusException:
            pass
        kd20.quit()
    server.terminate()
    server.wait()


def read(path):
    with open(path, "rb") as f:
        return f.read().decode("latin-1")


class Desktop(unittest.TestCase):
    def tearDown(self):
        # What the screen showed at the end (for a look when a test fails).
        ds.grab(kd20.env["DISPLAY"]).save_png(os.path.join(WORK, self.id().split(".")[-1] + ".png"))

    def window(self, caption, besides=()):
        found = ds.wait_for(lambda: [w for w in kd20.windows(caption) if w not in besides], 20)
        self.assertTrue(found, "%s shows (shown: %s)" % (caption, self.captions()))
        return found[0]

    def captions(self):
        return [ds.xdotool(kd20.env, "getwindowname", w).strip() for w in kd20.windows()]

    def buttons(self, window, count):
        """The buttons of the window's lowest row, left to right."""
        found = ds.wait_for(lambda: (lambda b: b if len(b) == count else None)(
            ds.bottom_row(kd20.env["DISPLAY"], kd20.geometry(window))), 5, 0.2)
        self.assertTrue(found, "%d buttons in the lowest row" % count)
        return found

    def menu_item(self, keys, items, index):
        """A menu of the menu bar opened with the keys, then a click on an item."""
        before = set(kd20.windows())
        kd20.keys(keys, clear=False)
        menu = kd20.wait_menu(before, items)
        self.assertIsNotNone(menu, keys)
        kd20.choose(menu, index)

    def setup_simulation(self):
        """Setup Simulation... (third item of the Simulation menu)."""
        self.menu_item("alt+s", 5, 2)
        return self.window("Setup Simulation")

    def add_source(self, chip):
        """A sine generator on input cell 1's pin of the chip."""
        generators = kd20.get(SIMULATOR, "ISimulator", "SignalGenerators")
        cell = circuit.named(kd20.get(chip, "IChip", "IOCells"), "IIOCells", "InputCell1")
        pin = circuit.contact(cell, "IIOCell", "Vpin")
        return kd20.call(generators, "ISignalGenerators", "Add", dbus.ObjectPath(pin),
                         {"genType": dbus.Int32(1)})

    def close(self, caption, window):
        kd20.keys("Escape", window_id=window, clear=False)
        self.assertTrue(kd20.wait_window_gone(caption, 10), caption + " closes")


class A_RelativeName(Desktop):
    def test_the_document_path_is_the_full_one(self):
        self.assertEqual(str(kd20.get(DOCUMENT, "IDocument", "FullName")),
                         os.path.join(WORK, "gain.kd2"))
        self.assertEqual(str(kd20.get(DOCUMENT, "IDocument", "Path")), WORK)

    def test_generate_c_code_writes_beside_the_circuit(self):
        # Dynamic Config. > Algorithmic Method..., then Generate (the default button).
        self.menu_item("alt+d", 3, 0)
        dialog = self.window("Generate C Code")
        kd20.keys("Return", window_id=dialog, clear=False)
        done = self.window("KorvaneDesigner2")
        kd20.keys("Return", window_id=done, clear=False)
        self.close("Generate C Code", dialog)
        for name in ("ApiCode.h", "ApiCode.c", "CAMCode.h", "CAMCode.c"):
            path = os.path.join(WORK, name)
            self.assertTrue(os.path.isfile(path), name + " beside the circuit")
            self.assertIn("*  Circuit:   gain.kd2 ", read(path), name)


    def test_the_step_text_takes_step_and_run_during_a_run(self):
        generator = self.add_source(kd20.chips()[0])
        kd20.set(SIMULATOR, "ISimulator", "EndTime", 0.1)  # ms: 200 steps
        # "Display Equations During Simulation Run" (the first check box) on.
        setup = self.setup_simulation()
        kd20.keys(*(["Tab"] * 4), "space", "Return", window_id=setup, clear=False)
        self.assertTrue(kd20.wait_window_gone("Setup Simulation", 10))
        kd20.keys("F5", clear=False)
        first = self.window("Text Display")
        self.assertTrue(bool(kd20.get(SIMULATOR, "ISimulator", "IsRunning")), "a run goes")
        run, step = self.buttons(first, 2)
        kd20.click_screen(*step)
        # STEP: the next step shows in a Text Display of its own.
        second = ds.wait_for(lambda: [w for w in kd20.windows("Text Display") if w != first], 20)
        self.assertTrue(second, "STEP shows the next step")
        run, step = self.buttons(second[0], 2)
        kd20.click_screen(*run)
        # RUN: no other, and the run goes on to its end.
        self.assertTrue(ds.wait_for(
            lambda: not bool(kd20.get(SIMULATOR, "ISimulator", "IsRunning")), 60),
            "the run ends (shown: %s)" % self.captions())
        self.assertEqual(kd20.windows("Text Display"), [])
        self.assertEqual(int(kd20.get(SIMULATOR, "ISimulator", "CurrentIteration")),
                         int(kd20.get(SIMULATOR, "ISimulator", "Iterations")))
        # Off again.
        setup = self.setup_simulation()
        kd20.keys(*(["Tab"] * 4), "space", "Return", window_id=setup, clear=False)
        self.assertTrue(kd20.wait_window_gone("Setup Simulation", 10))
        kd20.call(generator, "ISignalGenerator", "Delete")
        # The oscilloscope closed (its last button), clear of the sheet.
        scope = self.window("Oscilloscope - gain.kd2")
        kd20.click_screen(*ds.bottom_row(kd20.env["DISPLAY"], kd20.geometry(scope))[-1])
        self.assertTrue(kd20.wait_window_gone("Oscilloscope - gain.kd2", 10))


class B_Sheet(Desktop):
    @classmethod
    def setUpClass(cls):
        circuit.paste(EXAMPLE, PASTES)

    def a_cam(self):
        chip = kd20.chips()[0]
        return chip, circuit.cam(chip, "Gain1")

    def test_1_the_wire_menu_shows_its_items_status_texts(self):
        chip = kd20.chips()[0]
        point = circuit.wire_between(chip, circuit.cam(chip, "Gain1"),
                                     circuit.cam(chip, "SCGain1"), WIRE_HINTS)
        self.assertIsNotNone(point, "a wire")
        hint = kd20.status()
        menu = kd20.context_menu(point, 6)
        self.assertIsNotNone(menu, "the wire's menu")
        box, rows = menu
        kd20.move_to_screen(box[0] + min(60, box[2] // 3), rows[5])
        self.assertTrue(ds.wait_for(
            lambda: kd20.status() == "Delete selected wire(s) from this circuit.", 5),
            kd20.status())
        # "Wire Color": four colours, no "Custom" yet; "Other..." tells what it does.
        colours = kd20.choose(menu, 2, 4)
        self.assertIsNotNone(colours, "Yellow, Green, Blue, Other...")
        box, rows = colours
        kd20.move_to_screen(box[0] + min(60, box[2] // 3), rows[3])
        self.assertTrue(ds.wait_for(lambda: kd20.status() == "Choose custom color for wire.", 5),
                        kd20.status())
        kd20.keys("Escape", "Escape", window_id=kd20.window_id, clear=False)
        self.assertTrue(ds.wait_for(lambda: len(kd20.windows()) == 1, 5), self.captions())
        self.assertEqual(kd20.status(), hint, "the status bar's own text again")

    def test_2_whats_this_on_a_cam_shows_a_popup(self):
        chip, cam = self.a_cam()
        kd20.set(chip, "IChip", "Selected", False)
        circuit.park_mouse()
        before = set(kd20.windows())
        kd20.keys("shift+F1", clear=False)
        kd20.click_screen(*ds.middle(circuit.part_box(chip, cam, "ICam")))
        popup = ds.wait_for(lambda: [w for w in kd20.windows() if w not in before], 5)
        self.assertTrue(popup, "a popup shows")
        ds.grab(kd20.env["DISPLAY"]).save_png(os.path.join(WORK, "whats_this.png"))
        left, top, width, height = kd20.geometry(popup[0])
        self.assertGreater(width, 100)
        self.assertFalse(bool(kd20.get(cam, "ICam", "Selected")), "the click selected nothing")
        kd20.keys("Escape", window_id=kd20.window_id, clear=False)
        self.assertTrue(ds.wait_for(lambda: len(kd20.windows()) == 1, 5), "the popup goes")

    def text_displays(self, press, until, seconds=30):
        """Clicks press(n) ("STEP" or "RUN") on each Text Display that shows,
        until the window with that caption shows; how many showed."""
        shown = 0
        while True:
            found = ds.wait_for(lambda: kd20.windows("Text Display") or kd20.windows(until),
                                seconds)
            self.assertTrue(found, "a Text Display or %s (shown: %s)" % (until, self.captions()))
            if kd20.windows(until) and not kd20.windows("Text Display"):
                return shown
            window = kd20.windows("Text Display")[0]
            run, step = self.buttons(window, 2)
            if shown == 0:
                ds.grab(kd20.env["DISPLAY"], kd20.geometry(window)).save_png(
                    os.path.join(WORK, "text_display.png"))
            kd20.click_screen(*(step if press(shown) == "STEP" else run))
            self.assertTrue(ds.wait_for(lambda: window not in kd20.windows("Text Display"), 5),
                            "the click closes it")
            shown += 1

    def test_3_ctrl_alt_f10_shows_the_dialog_equations_before_they_run(self):
        chip, cam = self.a_cam()
        at = ds.middle(circuit.part_box(chip, cam, "ICam"))
        kd20.keys("ctrl+shift+alt+F10", clear=False)
        kd20.move_to_screen(*at)
        ds.xdotool(kd20.env, "click", "--repeat", "2", "--delay", "80", "1")
        shown = self.text_displays(lambda n: "STEP" if n % 2 == 0 else "RUN",
                                   "Set CAM Parameters")
        self.assertGreaterEqual(shown, 1, "the programs were shown")
        dialog = self.window("Set CAM Parameters")
        kd20.keys("Escape", window_id=dialog, clear=False)
        # Cancel puts the CAM back, which may run its equations once more.
        while ds.wait_for(lambda: kd20.windows("Text Display"), 3):
            run, _ = self.buttons(kd20.windows("Text Display")[0], 2)
            kd20.click_screen(*run)
        self.assertTrue(kd20.wait_window_gone("Set CAM Parameters", 10))
        # Off again: the dialog opens without a Text Display.
        kd20.keys("ctrl+shift+alt+F10", clear=False)
        kd20.move_to_screen(*at)
        ds.xdotool(kd20.env, "click", "--repeat", "2", "--delay", "80", "1")
        dialog = self.window("Set CAM Parameters")
        self.assertEqual(kd20.windows("Text Display"), [])
        self.close("Set CAM Parameters", dialog)

    def help_window_of(self, dialog, caption, button, buttons, besides=()):
        """A click on the dialog's Help button (of the lowest row): the help
        window with the page's caption (not one of the windows besides)."""
        help_button = self.buttons(dialog, buttons)[button]
        kd20.click_screen(*help_button)
        page = self.window(caption, besides)

        def text_shows():
            # The page's text: dark pixels on its white.
            picture = ds.grab(kd20.env["DISPLAY"], kd20.geometry(page))
            dark = sum(1 for i in range(0, len(picture.rgb), 3) if picture.rgb[i] < 100)
            return picture if dark > 500 else None

        picture = ds.wait_for(text_shows, 20, 0.5)
        self.assertTrue(picture, "the page shows its text")
        picture.save_png(os.path.join(WORK, caption.replace(" ", "_") + ".png"))
        return page

    def test_4_setup_simulations_help(self):
        setup = self.setup_simulation()
        self.help_window_of(setup, "Simulation", -1, 4)
        self.assertTrue(kd20.windows("Setup Simulation"), "Help leaves the dialog open")
        self.close("Setup Simulation", setup)
        self.assertTrue(kd20.wait_window_gone("Simulation", 10), "the page goes with it")

    def test_5_the_generators_help(self):
        chip = kd20.chips()[0]
        added = []
        box = circuit.changed_by(chip, lambda: added.append(self.add_source(chip)))
        point = circuit.hover_finds([ds.middle(box)], (DRAG_HINT,))
        self.assertIsNotNone(point, "the generator at %s" % (box,))
        kd20.choose(kd20.context_menu(point, GENERATOR_MENU), 0)
        dialog = self.window("Signal Generator Control")
        page = self.help_window_of(dialog, "Signal Generator Control", -1, 3, [dialog])
        kd20.keys("Escape", window_id=dialog, clear=False)
        self.assertTrue(ds.wait_for(lambda: not kd20.windows("Signal Generator Control"), 10),
                        "the dialog closes and the page goes with it")
        self.assertNotIn(page, kd20.windows())
        kd20.call(added[0], "ISignalGenerator", "Delete")

    def test_6_add_chips_help(self):
        # Dynamic Config. > State-driven Method..., then Complete Chips... on the
        # States page (the third button after the address).
        self.menu_item("alt+d", 3, 1)
        sheet = self.window("State-driven Dynamic Configuration")
        kd20.keys("Tab", "Tab", "Tab", "space", window_id=sheet, clear=False)
        chips = self.window("Add Chips")
        page = self.help_window_of(chips, "State-driven Dynamic Configuration", -1, 3, [sheet])
        self.close("Add Chips", chips)
        self.assertTrue(ds.wait_for(lambda: page not in kd20.windows(), 10),
                        "the page goes with the dialog")
        self.close("State-driven Dynamic Configuration", sheet)


if __name__ == "__main__":
    unittest.main(verbosity=2)
