#!/usr/bin/python3
"""Copy in one running KD20 and paste in another, on one X display.

Runs inside its own dbus-run-session (ctest starts it so) and starts its own X
server (Xvfb, no window manager). Two KD20 windows on the xcb platform lie side
by side: the keys and the mouse are the user's (xdotool types into the focused
window and clicks through the X server), the clipboard is the X server's, and
the circuits are read over each KD20's automation bus.

    desktop_clipboard_test.py KD20 EXAMPLE WORK_FOLDER
"""
import os
import sys
import time
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import Kd20, session_environment, start_x_server  # noqa: E402

KD20, EXAMPLE, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]

# Where each window lies on the screen (left, top, width, height).
SOURCE_WINDOW = (0, 0, 700, 1150)
TARGET_WINDOW = (720, 0, 1190, 1150)
# Where the pasted chips are dropped, in the target window.
TARGET_CLICKS = ((350, 330), (850, 800))


def circuit_of_chip(kd20, chip):
    """An id-free description of a chip: its type, its CAMs and IO cells, and for
    every contact of them the name of its net ("" when it is not wired)."""
    def contacts(obj, iface):
        out = []
        for contact in kd20.items(kd20.get(obj, iface, "Contacts"), "IContacts"):
            mesh = kd20.get(contact, "IContact", "WireMesh")
            out.append((str(kd20.get(contact, "IContact", "Name")),
                        "" if str(mesh) == "/" else str(kd20.get(mesh, "IWireMesh", "Name"))))
        return tuple(out)

    cams = []
    for cam in kd20.items(kd20.get(chip, "IChip", "Cams"), "ICams"):
        cam_type = kd20.get(cam, "ICam", "CamType")
        cams.append((str(kd20.get(cam, "ICam", "Name")),
                     str(kd20.get(cam_type, "ICamType", "Name")), contacts(cam, "ICam")))
    cells = []
    for cell in kd20.items(kd20.get(chip, "IChip", "IOCells"), "IIOCells"):
        cells.append((str(kd20.get(cell, "IIOCell", "Name")), contacts(cell, "IIOCell")))
    return {"type": int(kd20.get(chip, "IChip", "ChipType")), "cams": sorted(cams),
            "cells": sorted(cells)}


def centre(kd20, obj, iface):
    """The centre of an object on the sheet (sheet units)."""
    left, top = float(kd20.get(obj, iface, "Left")), float(kd20.get(obj, iface, "Top"))
    return (left + float(kd20.get(obj, iface, "Width")) / 2,
            top + float(kd20.get(obj, iface, "Height")) / 2)


def sheet_to_window(pairs):
    """The map from sheet points to window points through two known pairs."""
    (s0, w0), (s1, w1) = pairs
    scale = [(w1[i] - w0[i]) / (s1[i] - s0[i]) for i in (0, 1)]
    return lambda p: tuple(int(round(w0[i] + (p[i] - s0[i]) * scale[i])) for i in (0, 1))


def setUpModule():
    global server, source, target
    server, display = start_x_server()
    env = session_environment(WORK, display)
    bus = dbus.SessionBus()
    source = Kd20(bus, env, SOURCE_WINDOW, KD20)
    target = Kd20(bus, env, TARGET_WINDOW, KD20)


def tearDownModule():
    for kd20 in (globals().get("source"), globals().get("target")):
        if kd20:
            kd20.quit()
    server.terminate()
    server.wait()


class CopyInOneProgramPasteInAnother(unittest.TestCase):
    def assertStatus(self, kd20, text, message=None):
        """The status bar shows the text (within 20 s: the machine may be busy)."""
        for _ in range(100):
            if kd20.status() == text:
                return
            time.sleep(0.2)
        self.assertEqual(kd20.status(), text, message)

    def test_1_a_chip_with_its_circuit_travels_to_the_other_program(self):
        document = source.get("/Application", "IApplication", "Document")
        source.call(document, "IDocument", "Open", EXAMPLE, {})
        self.assertEqual(len(source.chips()), 1)
        self.assertEqual(target.chips(), [], "the other program starts empty")
        original = circuit_of_chip(source, source.chips()[0])
        self.assertGreaterEqual(len(original["cams"]), 2)
        self.assertTrue(any(net for cam in original["cams"] for _, net in cam[2]),
                        "the example's CAMs are wired")

        source.keys("ctrl+a", "ctrl+c")
        self.assertStatus(source, "Copy successful.")
        target.keys("ctrl+v")
        self.assertStatus(target, "Paste successful - you may now place the pasted items.")
        target.click(*TARGET_CLICKS[0])
        self.assertStatus(target, "Paste successful.")

        chips = target.chips()
        self.assertEqual(len(chips), 1)
        self.assertEqual(circuit_of_chip(target, chips[0]), original)
        self.assertEqual(str(target.get(chips[0], "IChip", "Name")),
                         str(source.get(source.chips()[0], "IChip", "Name")),
                         "a name that no chip of the circuit has stays")
        self.assertEqual(circuit_of_chip(source, source.chips()[0]), original,
                         "the copy leaves the source alone")

    def test_2_a_second_paste_gets_a_new_name_and_identifiers(self):
        first = target.chips()[0]
        target.keys("ctrl+v")
        target.click(*TARGET_CLICKS[1])
        self.assertStatus(target, "Paste successful.")
        chips = target.chips()
        self.assertEqual(len(chips), 2)
        second = [c for c in chips if c != first][0]
        self.assertEqual(circuit_of_chip(target, second)["cams"],
                         circuit_of_chip(target, first)["cams"])
        for prop in ("Name", "DeviceID", "LoadOrder"):
            self.assertNotEqual(target.get(second, "IChip", prop),
                                target.get(first, "IChip", prop), prop)

    def test_3_a_selection_made_with_the_mouse_is_copied_with_the_keys(self):
        source.call("/Application/Document", "IDocument", "OpenNew",
                    {"saveChanges": dbus.Int32(0)})
        chip = source.call("/Application/Workspace/Chips", "IChips", "Add", dbus.Int32(0),
                           {"Name": "Chip1", "posX": 20.0, "posY": 30.0})
        self.assertFalse(bool(source.get(chip, "IChip", "Selected")))
        # A rubber band around the chip, from the empty sheet above its left.
        source.drag((60, 200), (680, 1000))
        self.assertTrue(bool(source.get(chip, "IChip", "Selected")), "the band selected it")
        source.keys("ctrl+c")
        self.assertStatus(source, "Copy successful.", "Copy works after the band")

    def test_4_a_cam_is_pasted_into_a_chip_of_the_other_program(self):
        first, second = target.chips()
        to_target = sheet_to_window([(centre(target, first, "IChip"), TARGET_CLICKS[0]),
                                     (centre(target, second, "IChip"), TARGET_CLICKS[1])])
        chip = source.chips()[0]
        cam = source.call(source.get(chip, "IChip", "Cams"), "ICams", "Add",
                          "KorvaneZephan\\FilterBiquad", {"Name": "Filter1"})
        source.set(chip, "IChip", "Selected", False)
        source.set(cam, "ICam", "Selected", True)
        source.keys("ctrl+c")
        self.assertStatus(source, "Copy successful.")

        before = target.items(target.get(second, "IChip", "Cams"), "ICams")
        target.keys("ctrl+v")
        self.assertStatus(target, "Paste successful - you may now place the pasted items.")
        # Into the free lower left of the second chip.
        left = float(target.get(second, "IChip", "Left"))
        top = float(target.get(second, "IChip", "Top"))
        width = float(target.get(second, "IChip", "Width"))
        height = float(target.get(second, "IChip", "Height"))
        target.click(*to_target((left + 0.3 * width, top + 0.75 * height)))
        self.assertStatus(target, "Paste successful.")
        after = target.items(target.get(second, "IChip", "Cams"), "ICams")
        self.assertEqual(len(after), len(before) + 1)
        pasted = [c for c in after if c not in before][0]
        self.assertEqual(str(target.get(pasted, "ICam", "Name")), "Filter1")
        self.assertEqual(str(target.get(target.get(pasted, "ICam", "CamType"), "ICamType",
                                        "Name")), "FilterBiquad")
        self.assertEqual(len(source.items(source.get(chip, "IChip", "Cams"), "ICams")), 1,
                         "the copy leaves the source alone")


if __name__ == "__main__":
    unittest.main(verbosity=2)
