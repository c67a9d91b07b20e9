#!/usr/bin/python3
"""Right-button menus of the sheet's objects, as a user clicks them.

KD20 on an X server of the test's own (desktop_session.py): for each kind of
object that has a menu (a CAM, an IO cell, a chip, a wire, a label, an
oscilloscope probe, a signal generator; also two selected CAMs and the empty
sheet) the right button opens its menu, a click on one of its commands, and
the command has its effect, three times.
A popup menu takes the keyboard while it shows: that must not end the edit
state and clear the selection before the command runs.

    desktop_context_menu_test.py KD20 EXAMPLE WORK_FOLDER [SheetObjectMenus | ProbeMenus]

EXAMPLE is the gain chain (a chip with three CAMs wired in a row). Two
copies of it are pasted into a new circuit, each with its centre where the
click placed it: that maps the sheet onto the screen. Labels, wires and
probes are found where a change made over the bus repaints the screen and
where the hover says what lies under the pointer.
"""
import os
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session as ds  # noqa: E402

KD20, EXAMPLE, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]

WINDOW = (0, 0, 1400, 1000)
# Where the two copies of the example are placed (window points).
PASTES = ((400, 330), (1000, 750))
SIMULATOR = "/Application/Simulator"

# Status texts of the default edit state's hover.
WIRE_HINTS = ("Drag wire segment up and down with mouse",
              "Drag wire segment left and right with mouse", "Click here to connect wire.")
TEXT_HINTS = ("Click here to edit / move this text", "Click here to edit this text")
DRAG_HINT = "Use mouse to drag object in workspace"

# The menus: their item count and the items used (separators not counted).
CAM_MENU = 9          # "CAM Settings", ..., "Save CAM to File..."
CAM_SETTINGS = 0
CAM_C_CODE, CAM_LOCK, CAM_CHIP_SETTINGS, CAM_DELETE, CAM_SAVE = 1, 3, 4, 7, 8
LOCK_MENU = 6         # "Lock CAM in Present Physical CAB", "CAM Not Locked ...", four CABs
LOCK_PRESENT, LOCK_NONE = 0, 1
SHEET_MENU = 8        # "Insert New Chip", "InsertNew CAM", ..., "Select All", ..., "Preferences..."
SHEET_SELECT_ALL, SHEET_PREFERENCES = 5, 7
SEVERAL_CAMS_MENU = 4  # "Cut", "Copy", "Delete", "Chip Settings" (two CAMs of a chip)
SEVERAL_COPY = 1
IO_CELL_MENU = 8      # the CAM's menu without "Lock CAM Location"
CHIP_MENU = 4         # "Chip Settings", "Insert New CAM", "Write Configuration ...", "Delete Chip"
CHIP_SETTINGS = 0
CHIP_DELETE = 3
WIRE_MENU = 6         # "Connect Wire", "Reroute Wire(s)", "Wire Color", "Hide Wire Label", ...
WIRE_COLOUR, WIRE_LABEL, WIRE_DELETE = 2, 3, 5
COLOUR_MENU = 4       # "Yellow", "Green", "Blue", "Other..." (no "Custom" before one is chosen)
COLOUR_OTHER = 3
# The colour items and the colour (r, g, b) a wire is drawn in; blue, the
# default, last: each differs from the one before.
COLOURS = ((0, "yellow", (255, 255, 0)), (1, "green", (0, 255, 0)),
           (2, "blue", (51, 204, 255)))
EMPTY_SHEET = (1300, 150)  # a screen point of the sheet clear of the copies
TEXT_MENU = 3         # "Edit Text", "Hide Text", "Font"
TEXT_EDIT = 0
SCOPE_PROBE_MENU = 1  # "Delete Probe"
# "Signal Generator Settings", "Differential", the five other waveforms, "Delete ...".
GENERATOR_MENU = 8
GENERATOR_WAVEFORMS = {2: 1, 3: 2, 4: 3}  # menu item -> waveform (square, triangle, sawtooth)


def setUpModule():
    global server, kd20, circuit, sheet
    server, display = ds.start_x_server()
    env = ds.session_environment(WORK, display)
    kd20 = ds.Kd20(dbus.SessionBus(), env, WINDOW, KD20)
    kd20.pause = 0.1  # every step waits for what it expects
    circuit = ds.Circuit.pasted(kd20, EXAMPLE, PASTES)
    sheet = circuit.map


def tearDownModule():
    if globals().get("kd20"):
        kd20.quit()
    server.terminate()
    server.wait()


def box_of(obj, iface):
    return circuit.box_of(obj, iface)


def first_chip():
    return kd20.chips()[0]


def part_box(chip, obj, iface):
    return circuit.part_box(chip, obj, iface)


def cam(chip, name):
    return circuit.cam(chip, name)


def contact(obj, iface, name):
    return circuit.contact(obj, iface, name)


def named(collection, iface, name):
    return circuit.named(collection, iface, name)


def shown_windows():
    return [ds.xdotool(kd20.env, "getwindowname", w).strip() for w in kd20.windows()]


def hover_finds(points, hints):
    return circuit.hover_finds(points, hints)


def changed_by(chip, change):
    return circuit.changed_by(chip, change)


class MenuTries(unittest.TestCase):
    def dialog_opens_and_closes(self, point, items, index, caption, submenu=None):
        """Three times: the menu at the point, a click on the item (in its
        submenu when given: (items, index)), the dialog with the caption
        shows; Esc closes it."""
        for attempt in range(3):
            menu = kd20.context_menu(point, items)
            self.assertIsNotNone(menu, "try %d: the menu shows" % attempt)
            if submenu:
                menu = kd20.choose(menu, index, submenu[0])
                if not menu:
                    ds.grab(kd20.env["DISPLAY"]).save_png(os.path.join(WORK, "submenu.png"))
                self.assertIsNotNone(menu, "try %d: the submenu shows" % attempt)
                kd20.choose(menu, submenu[1])
            else:
                kd20.choose(menu, index)
            window = kd20.wait_window(caption, 10)
            self.assertIsNotNone(window, "try %d: %s shows (shown: %s)"
                                 % (attempt, caption, shown_windows()))
            kd20.keys("Escape", window_id=window, clear=False)
            self.assertTrue(kd20.wait_window_gone(caption, 10), caption + " closes")


class SheetObjectMenus(MenuTries):
    def test_cam_settings(self):
        chip = first_chip()
        self.dialog_opens_and_closes(ds.middle(part_box(chip, cam(chip, "Gain1"), "ICam")),
                                     CAM_MENU, CAM_SETTINGS, "Set CAM Parameters")

    def test_cam_commands_open_their_windows(self):
        chip = first_chip()
        point = ds.middle(part_box(chip, cam(chip, "SCGain1"), "ICam"))
        for index, caption in ((CAM_C_CODE, '"SCGain1" C Code Functions'),
                               (CAM_CHIP_SETTINGS, str(kd20.get(chip, "IChip", "Name")))):
            self.dialog_opens_and_closes(point, CAM_MENU, index, caption)

    def test_save_cam_to_file(self):
        chip = first_chip()
        point = ds.middle(part_box(chip, cam(chip, "Amp1"), "ICam"))
        for attempt in range(3):
            kd20.choose(kd20.context_menu(point, CAM_MENU), CAM_SAVE)
            window = kd20.wait_window("Save CAM to File", 10)
            self.assertIsNotNone(window, "try %d: the file dialog shows (shown: %s)"
                                 % (attempt, shown_windows()))
            path = os.path.join(WORK, "saved%d.cam" % attempt)
            kd20.keys("ctrl+a", window_id=window, clear=False)
            kd20.type_text(path)
            kd20.keys("Return", window_id=window, clear=False)
            self.assertTrue(kd20.wait_window_gone("Save CAM to File", 10))
            self.assertTrue(ds.wait_for(lambda: os.path.exists(path)
                                        and os.path.getsize(path) > 0, 10),
                            "try %d: the CAM is saved to %s" % (attempt, path))

    def test_lock_cam_location_shows_and_takes_the_lock_mark(self):
        chip = first_chip()
        gain = cam(chip, "Gain1")
        box = part_box(chip, gain, "ICam")

        def picture():
            """The CAM as it shows unselected, the pointer off the sheet."""
            kd20.set(gain, "ICam", "Selected", False)
            kd20.move_to_screen(WINDOW[0] + WINDOW[2] - 20, WINDOW[1] + WINDOW[3] - 5)
            ds.settle()
            return ds.grab(kd20.env["DISPLAY"], box)

        unlocked = picture()
        for attempt in range(3):
            for item, locked in ((LOCK_PRESENT, True), (LOCK_NONE, False)):
                menu = kd20.choose(kd20.context_menu(ds.middle(box), CAM_MENU), CAM_LOCK,
                                   LOCK_MENU)
                self.assertIsNotNone(menu, "try %d: the lock submenu shows" % attempt)
                kd20.choose(menu, item)
                now = picture()
                if locked:
                    now.save_png(os.path.join(WORK, "locked.png"))
                shown = ds.changed_box(unlocked, now, box)
                self.assertEqual(shown is not None, locked,
                                 "try %d: the lock mark %s" % (attempt, "shows" if locked
                                                               else "is gone"))

    def test_delete_cam(self):
        chip = kd20.chips()[1]  # the other copy: the first one's CAMs stay for the others
        for attempt, name in enumerate(("Gain1", "SCGain1", "Amp1")):
            count = len(kd20.items(kd20.get(chip, "IChip", "Cams"), "ICams"))
            point = ds.middle(part_box(chip, cam(chip, name), "ICam"))
            kd20.choose(kd20.context_menu(point, CAM_MENU), CAM_DELETE)
            self.assertTrue(ds.wait_for(lambda: len(kd20.items(
                kd20.get(chip, "IChip", "Cams"), "ICams")) == count - 1, 10),
                "try %d: Delete CAM takes %s away" % (attempt, name))

    def test_delete_chip_asks_first(self):
        chip = kd20.chips()[1]  # the other copy
        left, top, width, height = sheet.box(*box_of(chip, "IChip"))
        point = (left + width * 3 // 10, top + height * 85 // 100)  # the empty lower left
        # No by a click and by Escape keeps the chip; Yes by a click deletes it.
        for answer in ("No", "Escape", "Yes"):
            kd20.choose(kd20.context_menu(point, CHIP_MENU), CHIP_DELETE)
            box = kd20.wait_window("Warning", 10)
            self.assertIsNotNone(box, "%s: the question shows (shown: %s)"
                                 % (answer, shown_windows()))
            if answer == "Escape":
                kd20.keys("Escape", window_id=box, clear=False)
            else:
                # The box's buttons, left to right: Yes, No.
                yes, no = ds.wait_for(lambda: (lambda b: b if len(b) == 2 else None)(
                    ds.bottom_row(kd20.env["DISPLAY"], kd20.geometry(box))), 5, 0.2)
                kd20.click_screen(*(yes if answer == "Yes" else no))
            self.assertTrue(kd20.wait_window_gone("Warning", 10), answer + " closes the box")
            self.assertEqual(chip in kd20.chips(), answer != "Yes", answer)

    def test_copy_of_two_selected_cams(self):
        chip = first_chip()
        gain, halver = cam(chip, "Gain1"), cam(chip, "SCGain1")
        points = [ds.middle(part_box(chip, c, "ICam")) for c in (gain, halver)]
        for attempt in range(3):
            kd20.click_screen(*EMPTY_SHEET)  # nothing selected
            kd20.click_screen(*points[0])  # Gain1, then SCGain1 with Control
            xdotool = lambda *a: ds.xdotool(kd20.env, *a)  # noqa: E731
            xdotool("keydown", "ctrl")
            kd20.click_screen(*points[1])
            xdotool("keyup", "ctrl")
            self.assertTrue(ds.wait_for(lambda: all(
                bool(kd20.get(c, "ICam", "Selected")) for c in (gain, halver)), 5),
                "try %d: both selected" % attempt)
            kd20.clear_status()
            menu = kd20.context_menu(points[0], SEVERAL_CAMS_MENU)
            self.assertIsNotNone(menu, "try %d: the menu of the selection" % attempt)
            kd20.choose(menu, SEVERAL_COPY)
            self.assertTrue(ds.wait_for(lambda: kd20.status() == "Copy successful.", 10),
                            "try %d: Copy (%s)" % (attempt, kd20.status()))
            self.assertTrue(all(bool(kd20.get(c, "ICam", "Selected")) for c in (gain, halver)),
                            "try %d: the selection stays" % attempt)

    def test_the_empty_sheet_s_select_all_and_preferences(self):
        chip = first_chip()
        cams = [cam(chip, name) for name in ("Gain1", "SCGain1", "Amp1")]

        def selected():
            return [bool(kd20.get(c, "ICam", "Selected")) for c in cams]

        for attempt in range(3):
            kd20.click_screen(*EMPTY_SHEET)  # nothing selected
            self.assertTrue(ds.wait_for(lambda: not any(selected()), 5), "try %d" % attempt)
            kd20.choose(kd20.context_menu(EMPTY_SHEET, SHEET_MENU), SHEET_SELECT_ALL)
            self.assertTrue(ds.wait_for(lambda: all(selected()), 5),
                            "try %d: Select All selects every CAM" % attempt)
        kd20.click_screen(*EMPTY_SHEET)
        self.dialog_opens_and_closes(EMPTY_SHEET, SHEET_MENU, SHEET_PREFERENCES, "Preferences")

    def test_io_cell_settings(self):
        chip = first_chip()
        cell = named(kd20.get(chip, "IChip", "IOCells"), "IIOCells", "InputCell2")
        self.dialog_opens_and_closes(ds.middle(part_box(chip, cell, "IIOCell")),
                                     IO_CELL_MENU, CAM_SETTINGS, "Set CAM Parameters")

    def test_chip_settings(self):
        chip = first_chip()
        left, top, width, height = sheet.box(*box_of(chip, "IChip"))
        # The empty lower left of the chip's body.
        self.dialog_opens_and_closes((left + width * 3 // 10, top + height * 85 // 100),
                                     CHIP_MENU, CHIP_SETTINGS, str(kd20.get(chip, "IChip", "Name")))

    def test_wire_colours_and_delete(self):
        chip = first_chip()
        source, target = cam(chip, "Gain1"), cam(chip, "SCGain1")
        point = self.wire_between(chip, source, target)
        self.dialog_opens_and_closes(point, WIRE_MENU, WIRE_COLOUR, "Color",
                                     submenu=(COLOUR_MENU, COLOUR_OTHER))

        def around():
            return ds.grab(kd20.env["DISPLAY"], (point[0] - 2, point[1] - 2, 5, 5))

        for (item, name, colour), before in zip(COLOURS, [COLOURS[-1]] + list(COLOURS)):
            menu = kd20.choose(kd20.context_menu(point, WIRE_MENU), WIRE_COLOUR, COLOUR_MENU)
            self.assertIsNotNone(menu, "%s: the colour submenu shows" % name)
            kd20.choose(menu, item)
            kd20.click_screen(*EMPTY_SHEET)  # the wire unselected shows its own colour
            self.assertTrue(ds.wait_for(lambda: (lambda p: p.count(colour) and not p.count(
                before[2]))(around()), 5),
                "the wire is drawn %s, no longer %s (%s)"
                % (name, before[1], [around().pixel(x, 2) for x in range(5)]))
            circuit.picture(chip)[1].save_png(os.path.join(WORK, "wire-%s.png" % name))
        # Hide Wire Label takes the net's label off the sheet, the same item
        # again puts it back, three times.
        shown = circuit.picture(chip)
        for attempt in range(3):
            for hidden in (True, False):
                kd20.choose(kd20.context_menu(point, WIRE_MENU), WIRE_LABEL)
                kd20.click_screen(*EMPTY_SHEET)
                self.assertEqual(ds.wait_for(lambda: (ds.changed_box(
                    shown[1], circuit.picture(chip)[1], shown[0]) is not None) == hidden, 5),
                    True, "try %d: the label %s" % (attempt, "hidden" if hidden else "back"))
        ends = [contact(source, "ICam", "Out"), contact(target, "ICam", "In"),
                contact(cam(chip, "Amp1"), "ICam", "In")]

        def wired():
            return sum(str(kd20.get(c, "IContact", "WireMesh")) != "/" for c in ends)

        self.assertEqual(wired(), 3, "the net joins three contacts")
        kd20.choose(kd20.context_menu(point, WIRE_MENU), WIRE_DELETE)
        self.assertTrue(ds.wait_for(lambda: wired() < 3, 10),
                        "Delete Wire takes the wire off its contact")

    def wire_between(self, chip, source, target):
        point = circuit.wire_between(chip, source, target, WIRE_HINTS)
        self.assertIsNotNone(point, "a wire between %s and %s" % (source, target))
        return point

    def test_label_edit_text(self):
        chip = first_chip()
        mesh = kd20.get(contact(cam(chip, "Gain1"), "ICam", "In"), "IContact", "WireMesh")
        for attempt in range(3):
            # Where the net's label shows: what a longer name repaints.
            box = changed_by(chip, lambda: kd20.set(mesh, "IWireMesh", "Name", "Longer_name_%d"
                                                    % attempt))
            point = hover_finds([(box[0] + 4, box[1] + box[3] // 2),
                                 (box[0] + 8, box[1] + box[3] // 2)], TEXT_HINTS)
            self.assertIsNotNone(point, "try %d: the label at %s" % (attempt, box))
            kd20.choose(kd20.context_menu(point, TEXT_MENU), TEXT_EDIT)
            name = "Net%d" % attempt
            kd20.keys("ctrl+a", clear=False)
            kd20.type_text(name)
            kd20.keys("Return", clear=False)
            self.assertTrue(ds.wait_for(
                lambda: str(kd20.get(mesh, "IWireMesh", "Name")) == name, 10),
                "try %d: Edit Text renames the net (%s)"
                % (attempt, kd20.get(mesh, "IWireMesh", "Name")))


class ProbeMenus(MenuTries):
    def test_oscilloscope_probes_deleted(self):
        chip = first_chip()
        probes = kd20.get(SIMULATOR, "ISimulator", "Probes")
        for attempt, (name, pin) in enumerate((("Amp1", "Out"), ("SCGain1", "Out"),
                                               ("Gain1", "Out"))):
            at = contact(cam(chip, name), "ICam", pin)
            box = changed_by(chip, lambda: kd20.call(probes, "IProbes", "Add",
                                                              dbus.ObjectPath(at)))
            self.assertEqual(int(kd20.get(probes, "IProbes", "Count")), 1)
            point = hover_finds([ds.middle(box)], (DRAG_HINT,))
            self.assertIsNotNone(point, "try %d: the probe at %s" % (attempt, box))
            kd20.choose(kd20.context_menu(point, SCOPE_PROBE_MENU), 0)
            self.assertTrue(ds.wait_for(
                lambda: int(kd20.get(probes, "IProbes", "Count")) == 0, 10),
                "try %d: Delete Probe" % attempt)

    def test_signal_generator_waveform_and_settings(self):
        chip = first_chip()
        cell = named(kd20.get(chip, "IChip", "IOCells"), "IIOCells", "InputCell3")
        pin = contact(cell, "IIOCell", "Vpin")
        generators = kd20.get(SIMULATOR, "ISimulator", "SignalGenerators")
        added = []
        box = changed_by(chip, lambda: added.append(kd20.call(
            generators, "ISignalGenerators", "Add", dbus.ObjectPath(pin),
            {"genType": dbus.Int32(1)})))
        generator = added[0]
        self.assertEqual(int(kd20.get(generator, "ISignalGenerator", "WaveForm")), 0)
        point = hover_finds([ds.middle(box)], (DRAG_HINT,))
        self.assertIsNotNone(point, "the generator at %s" % (box,))
        for item, waveform in GENERATOR_WAVEFORMS.items():
            kd20.choose(kd20.context_menu(point, GENERATOR_MENU), item)
            self.assertTrue(ds.wait_for(lambda: int(kd20.get(
                generator, "ISignalGenerator", "WaveForm")) == waveform, 10),
                "waveform %d" % waveform)
        # Its settings dialog opens from the menu (and Esc closes it).
        self.dialog_opens_and_closes(point, GENERATOR_MENU, 0, "Signal Generator Control")
        # "Delete Signal Generator", the last item, takes it off the pin.
        kd20.choose(kd20.context_menu(point, GENERATOR_MENU), GENERATOR_MENU - 1)
        self.assertTrue(ds.wait_for(lambda: int(kd20.get(
            generators, "ISignalGenerators", "Count")) == 0, 10), "the generator is deleted")


if __name__ == "__main__":
    unittest.main(verbosity=2)
