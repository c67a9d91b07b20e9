#!/usr/bin/python3
"""Where KD20 puts the CAMs that a client adds: inside the chip's body (off its border bands,
where its IO cells sit), a gap off the other CAMs, at the free place nearest to the one asked;
and what that gives on the sheet (kd2 layout of the saved circuit: nothing lies on anything,
no wire runs through a CAM).

Runs inside its own dbus-run-session (ctest starts it so), one KD20 -Automation for the file.

    placement_bus_test.py KD20 KD2 WORK_FOLDER
"""
import os
import subprocess
import sys
import unittest

import dbus

from kd20bus import Errors, start

KD20, KD2, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]

DOC, CHIPS = "/Application/Document", "/Application/Workspace/Chips"
GAP = 2.5  # sheet units between a CAM that KD20 places and its neighbours, where there is room


def setUpModule():
    global kd20
    kd20 = start(KD20, WORK)


def tearDownModule():
    kd20.quit()


class Placement(Errors):
    def setUp(self):
        kd20.call(DOC, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        self.chip = kd20.call(CHIPS, "IChips", "Add", dbus.Int32(0), {"Name": "Chip1"})
        self.cams = kd20.get(self.chip, "IChip", "Cams")
        self.width = kd20.get(self.chip, "IChip", "Width")
        self.height = kd20.get(self.chip, "IChip", "Height")

    def add(self, name, *at, closest=None, kind="GainInv"):
        options = {"Name": name}
        if at:
            options.update(posX=dbus.Double(at[0]), posY=dbus.Double(at[1]))
        if closest is not None:
            options["findClosest"] = dbus.Int16(-1 if closest else 0)
        return kd20.call(self.cams, "ICams", "Add", "KorvaneZephan\\" + kind, options)

    def box(self, cam):
        """The CAM's symbol relative to its chip's top-left corner (left, top, right, bottom)."""
        left = kd20.get(cam, "ICam", "Left") + 0.2
        top = kd20.get(cam, "ICam", "Top") + 0.2
        return (left, top, left + kd20.get(cam, "ICam", "Width"),
                top + kd20.get(cam, "ICam", "Height"))

    def layout(self, name):
        path = os.path.join(WORK, name)
        kd20.call(DOC, "IDocument", "SaveAs", path, {"addToRecentFiles": False})
        run = subprocess.run([KD2, "layout", path], capture_output=True, text=True)
        return run.returncode, run.stdout

    def test_cams_without_a_place_fill_the_body_row_by_row(self):
        band = self.width / 15
        boxes = [self.box(self.add("G%d" % k)) for k in range(3)]
        for left, top, right, bottom in boxes:
            self.assertGreater(left, band)  # its contacts too: they stand out by under a unit
            self.assertGreater(top, band)
            self.assertLess(right, self.width - band)
            self.assertLess(bottom, self.height - band)
        # The first one the gap below the top band, the next ones beside it, each the gap off.
        self.assertLess(boxes[0][1], band + GAP + 1)
        self.assertEqual(boxes[1][1], boxes[0][1])
        self.assertGreaterEqual(boxes[1][0] - boxes[0][2], GAP)
        self.assertEqual(self.layout("rows.kd2"), (0, ""))

    def test_a_taken_place_gives_the_nearest_free_one_or_is_refused(self):
        first = self.add("First", 12, 12)
        self.assertAlmostEqual(kd20.get(first, "ICam", "Left"), 12)
        self.assertAlmostEqual(kd20.get(first, "ICam", "Top"), 12)
        count = kd20.get(self.cams, "ICams", "Count")
        self.assertRefused("The CAM cannot be placed there.",
                           lambda: self.add("Refused", 12, 12, closest=False))
        self.assertEqual(kd20.get(self.cams, "ICams", "Count"), count)
        # The nearest free place is straight above: one CAM height and the gap higher.
        second = self.add("Second", 12, 12, closest=True)
        self.assertAlmostEqual(kd20.get(second, "ICam", "Left"), 12)
        self.assertAlmostEqual(kd20.get(second, "ICam", "Top"),
                               12 - kd20.get(second, "ICam", "Height") - GAP)
        # A place on the top band: the nearest one inside the body, in the same column.
        third = self.add("Third", 25, 0, closest=True)
        self.assertAlmostEqual(kd20.get(third, "ICam", "Left"), 25)
        self.assertGreaterEqual(self.box(third)[1], self.width / 15)
        # Moved there, it is refused as a drag there is.
        self.assertRefused("Cannot place CAM 'Third' on chip border.", kd20.set, third, "ICam",
                           "Top", dbus.Double(0))
        self.assertEqual(self.layout("nearest.kd2"), (0, ""))

    def test_a_wire_goes_round_the_cam_between_its_ends(self):
        a = self.add("A", 4, 12)
        self.add("Middle", 16, 11)
        c = self.add("C", 28, 12)
        out = kd20.call(kd20.get(a, "ICam", "Contacts"), "IContacts", "Item", "Out")
        into = kd20.call(kd20.get(c, "ICam", "Contacts"), "IContacts", "Item", "In")
        kd20.call(out, "IContact", "ConnectWire", into)
        self.assertEqual(self.layout("around.kd2"), (0, ""))


if __name__ == "__main__":
    unittest.main()
