#!/usr/bin/python3
"""A chip or CAM moved by a client through its Left and Top ends as the same drag with the mouse
ends: a chip takes its IO cells, CAMs, wires and probes along by the same offset; a CAM moves in
its chip with its wires, goes into another chip, and is refused where a drag is refused (on
another CAM, off every chip), with the drag's text as the call's error and nothing changed. The
user's selection is the same afterwards. The saved circuit (kd2 unpack) gives every position.

Runs inside its own dbus-run-session (ctest starts it so), one KD20 -Automation for the file.

    move_bus_test.py KD20 KD2 EXAMPLE WORK_FOLDER
"""
import os
import re
import subprocess
import sys
import unittest

import dbus

from kd20bus import Errors, start

KD20, KD2, EXAMPLE, WORK = sys.argv[1:5]
del sys.argv[1:5]

DOC, CHIPS = "/Application/Document", "/Application/Workspace/Chips"
SIMULATOR = "/Application/Simulator"

# The saved positions of the sheet's objects: chips, IO cells and CAMs (corner and middle), the
# nets' labels and the wires' points.
POSITION = re.compile(r'^"(vLeftCoordinate|vTopCoordinate|xcenter|ycenter|MeshName_x|MeshName_y|'
                      r'x_\d+|y_\d+)" DOUBLE_VARIABLE: (\S+)$')
HORIZONTAL = ("vLeftCoordinate", "xcenter", "MeshName_x")
# What ties a probe or a generator to its contact.
PROBE = re.compile(r'^"(saved_drawable_id|SG_ConnectionObject)" INTEGER_VARIABLE: (\d+)$')


def setUpModule():
    global kd20
    kd20 = start(KD20, WORK)


def tearDownModule():
    kd20.quit()


def saved(name):
    """The unpacked text of the circuit saved under the name."""
    path = os.path.join(WORK, name)
    kd20.call(DOC, "IDocument", "SaveAs", path, {"addToRecentFiles": False})
    return subprocess.run([KD2, "unpack", path], check=True, capture_output=True,
                          text=True).stdout


def positions(text):
    """Every saved position in file order: (name, axis 0 or 1, value)."""
    found = []
    for line in text.splitlines():
        m = POSITION.match(line)
        if m:
            name = m.group(1)
            axis = 0 if name in HORIZONTAL or name.startswith("x_") else 1
            found.append((name, axis, float(m.group(2))))
    return found


def probe_ties(text):
    return [m.groups() for m in map(PROBE.match, text.splitlines()) if m]


def wires(text):
    """Each compound wire's points, (x, y) from point 0 on, by the name of its net."""
    nets, name, points = {}, None, {}
    for line in text.splitlines():
        if line.startswith('"MeshName" STRING_VARIABLE: '):
            name = line.split(": ", 1)[1]
        m = re.match(r'^"([xy])_(\d+)" DOUBLE_VARIABLE: (\S+)$', line)
        if m:
            points.setdefault(int(m.group(2)), [0.0, 0.0])["xy".index(m.group(1))] = \
                float(m.group(3))
        if line == "ENDSAVED_VARIABLES:" and points:
            nets.setdefault(name, []).append([tuple(points[k]) for k in sorted(points)])
            points = {}
    return nets


def modified():
    return not kd20.get(DOC, "IDocument", "Saved")


class Moves(Errors):
    def setUp(self):
        kd20.call(DOC, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        kd20.call(DOC, "IDocument", "Open", EXAMPLE,
                  {"saveChanges": dbus.Int32(0), "addToRecentFiles": False})
        self.chip = kd20.call(CHIPS, "IChips", "Item", "Filter")
        self.lowpass = self.cam(self.chip, "LowPass1")

    def cam(self, chip, name):
        return kd20.call(kd20.get(chip, "IChip", "Cams"), "ICams", "Item", name)

    def cam_names(self, chip):
        cams = kd20.get(chip, "IChip", "Cams")
        return sorted(str(kd20.get(kd20.call(cams, "ICams", "Item", dbus.Int32(i)), "ICam",
                                   "Name"))
                      for i in range(kd20.get(cams, "ICams", "Count")))

    def probes(self):
        probes = kd20.get(SIMULATOR, "ISimulator", "Probes")
        found = []
        for i in range(kd20.get(probes, "IProbes", "Count")):
            contact = kd20.get(kd20.call(probes, "IProbes", "Item", dbus.Int32(i)), "IProbe",
                               "Contact")
            found.append(str(kd20.get(contact, "IContact", "Name")))
        return sorted(found)

    def place(self, obj, iface):
        return tuple(float(kd20.get(obj, iface, p)) for p in ("Left", "Top"))

    def other_chip(self):
        """A second chip of the same type to the right of the filter's."""
        return kd20.call(CHIPS, "IChips", "Add", dbus.Int32(0),
                         {"Name": "Other", "posX": dbus.Double(70), "posY": dbus.Double(0)})

    def assertMovedBy(self, before, after, axis, offset):
        self.assertEqual([p[:2] for p in after], [p[:2] for p in before])
        for (name, along, old), (_, _, new) in zip(before, after):
            self.assertAlmostEqual(new - old, offset if along == axis else 0.0, delta=1e-9,
                                   msg=name)

    def assertRefusedAndKept(self, text, obj, iface, prop, value, file_before):
        kd20.set(DOC, "IDocument", "Saved", True)
        self.assertRefused(text, kd20.set, obj, iface, prop, dbus.Double(value))
        self.assertFalse(modified(), "a refused move changes nothing")
        self.assertEqual(positions(saved("refused.kd2")), positions(file_before))

    def test_a_chip_moved_by_left_and_by_top_takes_all_on_it_by_the_same_offset(self):
        kd20.set(self.lowpass, "ICam", "Selected", True)
        text = saved("opened.kd2")
        before, ties = positions(text), probe_ties(text)
        self.assertEqual(len(ties), 3, "two scope probes and a generator")
        probes = self.probes()
        for prop, axis, offset in (("Left", 0, 30.0), ("Top", 1, 20.0)):
            kd20.set(DOC, "IDocument", "Saved", True)
            wanted = float(kd20.get(self.chip, "IChip", prop)) + offset
            kd20.set(self.chip, "IChip", prop, dbus.Double(wanted))
            self.assertAlmostEqual(float(kd20.get(self.chip, "IChip", prop)), wanted,
                                   delta=1e-9)
            self.assertTrue(modified(), prop)
            text = saved("moved-%s.kd2" % prop.lower())
            after = positions(text)
            self.assertMovedBy(before, after, axis, offset)
            self.assertEqual(probe_ties(text), ties, "the probes on the same contacts")
            before = after
        self.assertEqual(self.probes(), probes)
        self.assertTrue(kd20.get(self.lowpass, "ICam", "Selected"), "the selection is kept")
        self.assertFalse(kd20.get(self.chip, "IChip", "Selected"))

    def test_a_chip_added_at_a_place_has_its_io_cells_where_a_placed_one_has_them(self):
        def cells(chip):
            found = []
            collection = kd20.get(chip, "IChip", "IOCells")
            for i in range(kd20.get(collection, "IIOCells", "Count")):
                cell = kd20.call(collection, "IIOCells", "Item", dbus.Int32(i))
                found.append(tuple(float(kd20.get(cell, "IIOCell", p)) for p in ("Left", "Top")))
            return found

        kd20.call(DOC, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        placed = cells(kd20.call(CHIPS, "IChips", "Add", dbus.Int32(0), {}))
        added = cells(self.other_chip())
        self.assertEqual(len(added), len(placed))
        self.assertGreater(len(added), 0)
        # A CAM stands on whole pixels (a tenth of a unit); the chip at Top 0 does not.
        for a, p in zip(added, placed):
            self.assertAlmostEqual(a[0], p[0], delta=0.051)
            self.assertAlmostEqual(a[1], p[1], delta=0.051)

    def test_a_chip_is_refused_where_a_drag_is_and_stays(self):
        other = self.other_chip()
        kd20.set(other, "IChip", "Selected", True)
        text = saved("two-chips.kd2")
        left = float(kd20.get(self.chip, "IChip", "Left"))
        # The filter over the other chip's cells, as the drag says it.
        self.assertRefusedAndKept("Cannot place chip 'Filter' on another chip.  Cannot place "
                                  "CAM 'LowPass1' on chip IO cells.", self.chip, "IChip",
                                  "Left", left + 50, text)
        self.assertRefusedAndKept("Must place chip 'Filter' within available workspace.",
                                  self.chip, "IChip", "Top", -5, text)
        self.assertAlmostEqual(float(kd20.get(self.chip, "IChip", "Left")), left, delta=1e-9)
        self.assertTrue(kd20.get(other, "IChip", "Selected"))
        self.assertFalse(kd20.get(self.chip, "IChip", "Selected"))

    def test_a_chip_at_the_origin_moves_along_it_but_no_further_out(self):
        kd20.call(DOC, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        chip = kd20.call(CHIPS, "IChips", "Add", dbus.Int32(0),
                         {"Name": "A", "posX": dbus.Double(0), "posY": dbus.Double(0)})
        kd20.set(chip, "IChip", "Left", dbus.Double(10))
        self.assertEqual(self.place(chip, "IChip"), (10.0, 0.0))
        self.assertRefused("Must place chip 'A' within available workspace.", kd20.set, chip,
                           "IChip", "Top", dbus.Double(-0.1))
        kd20.set(chip, "IChip", "Left", dbus.Double(0))
        for got, wanted in zip(self.place(chip, "IChip"), (0.0, 0.0)):
            self.assertAlmostEqual(got, wanted, delta=1e-9)

    def test_a_cam_written_back_where_it_is_stays_there(self):
        kd20.call(DOC, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        chip = kd20.call(CHIPS, "IChips", "Add", dbus.Int32(0), {})
        cam = kd20.call(kd20.get(chip, "IChip", "Cams"), "ICams", "Add",
                        "KorvaneZephan\\GainInv", {"posX": dbus.Double(12.345),
                                                     "posY": dbus.Double(9.87)})
        kd20.set(DOC, "IDocument", "Saved", True)
        for edge in ("Left", "Top"):
            where = kd20.get(cam, "ICam", edge)
            kd20.set(cam, "ICam", edge, where)
            self.assertEqual(kd20.get(cam, "ICam", edge), where, edge)
        self.assertFalse(modified(), "nothing moved")

    def test_a_cam_moves_in_its_chip_with_its_wires_and_into_another_chip(self):
        other = self.other_chip()
        kd20.set(self.chip, "IChip", "Selected", True)
        before = wires(saved("two-chips.kd2"))
        left, top = self.place(self.lowpass, "ICam")

        # Within its chip: its wires' ends follow its contacts; no wire runs through it.
        kd20.set(self.lowpass, "ICam", "Left", dbus.Double(left + 4))
        self.assertAlmostEqual(self.place(self.lowpass, "ICam")[0], left + 4, delta=1e-9)
        path = os.path.join(WORK, "within.kd2")
        after = wires(saved("within.kd2"))
        into, out = before["Vin"][0][-1], before["Vfiltered"][0][0]
        self.assertEqual(after["Vin"][0][-1], (into[0] + 4, into[1]))
        self.assertEqual(after["Vfiltered"][0][0], (out[0] + 4, out[1]))
        self.assertEqual(after["Vin"][0][0], before["Vin"][0][0], "the other ends stay")
        run = subprocess.run([KD2, "layout", path], capture_output=True, text=True)
        self.assertEqual((run.returncode, run.stdout), (0, ""))

        # Into the other chip, 10 units inside its left edge: its wires to the filter's cells go
        # (a wire stays in one chip), its probe goes with it.
        probes = self.probes()
        chip_left = float(kd20.get(self.chip, "IChip", "Left"))
        other_left = float(kd20.get(other, "IChip", "Left"))
        kd20.set(self.lowpass, "ICam", "Left", dbus.Double(other_left - chip_left + 10))
        self.assertEqual(self.cam_names(other), ["LowPass1"])
        self.assertNotIn("LowPass1", self.cam_names(self.chip))
        moved = self.cam(other, "LowPass1")
        self.assertAlmostEqual(self.place(moved, "ICam")[0], 10, delta=1e-9)
        self.assertAlmostEqual(self.place(moved, "ICam")[1], top + float(
            kd20.get(self.chip, "IChip", "Top")) - float(kd20.get(other, "IChip", "Top")),
            delta=1e-9)
        text = saved("across.kd2")
        self.assertEqual(wires(text), {}, "no wire is left between the chips")
        self.assertEqual(self.probes(), probes)
        self.assertTrue(kd20.get(self.chip, "IChip", "Selected"), "the selection is kept")
        self.assertFalse(kd20.get(other, "IChip", "Selected"))
        self.assertFalse(kd20.get(moved, "ICam", "Selected"))

    def test_a_cam_is_refused_on_another_cam_and_off_every_chip(self):
        blocker = kd20.call(kd20.get(self.chip, "IChip", "Cams"), "ICams", "Add",
                            "KorvaneZephan\\GainInv", {"Name": "Blocker"})
        kd20.set(blocker, "ICam", "Selected", True)
        text = saved("blocker.kd2")
        left, top = self.place(blocker, "ICam")
        kd20.set(self.lowpass, "ICam", "Top", dbus.Double(top))
        self.assertRefusedAndKept("Cannot place CAM 'LowPass1' on another CAM.", self.lowpass,
                                  "ICam", "Left", left, saved("in-a-row.kd2"))
        text = saved("in-a-row.kd2")
        self.assertRefusedAndKept("The CAM cannot be placed there.", self.lowpass, "ICam",
                                  "Top", 60, text)
        self.assertRefusedAndKept("The CAM cannot be placed there.", self.lowpass, "ICam",
                                  "Left", -30, text)
        self.assertIn("LowPass1", self.cam_names(self.chip))
        self.assertTrue(kd20.get(blocker, "ICam", "Selected"), "the selection is kept")
        self.assertFalse(kd20.get(self.lowpass, "ICam", "Selected"))


if __name__ == "__main__":
    unittest.main()
