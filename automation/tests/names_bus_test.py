#!/usr/bin/python3
"""The names of a circuit's CAMs as a client meets them: a circuit file whose CAMs of one chip
share a name opens and saves, each CAM of that chip ending with a name of its own, whatever
number the name ends in (the largest number a name's counter takes too); CAMs of different
chips keep one name. A chip's or CAM's name in a file longer than the bus takes (255 bytes) is
cut to its first 255 as the file opens, so the client reads, finds and sets the name it can give.

Runs inside its own dbus-run-session (ctest starts it so), one KD20 -Automation for the file.
The circuits are made over the bus, then changed with kd2 (unpacked, the names set, packed).

    names_bus_test.py KD20 KD2 WORK_FOLDER
"""
import os
import subprocess
import sys
import unittest
import zlib

import dbus

from kd20bus import Errors, start

KD20, KD2, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]

DOC, CHIPS = "/Application/Document", "/Application/Workspace/Chips"
NAME_LINE = '"UserVisibleInstanceName" STRING_VARIABLE: '


def setUpModule():
    global kd20
    kd20 = start(KD20, WORK)


def tearDownModule():
    kd20.quit()


def checksum(lines):
    """A saved-variable block's checksum: CRC-32 of its variable lines, each trimmed and
    ended by \\n."""
    crc = 0
    for line in lines:
        t = line.strip()
        if t:
            crc = zlib.crc32((t + "\n").encode(), crc)
    return "%08X" % crc


def renamed(lines, names):
    """The lines of an unpacked circuit whose CAMs are named Made0, Made1, ... with the CAM
    Made<k> named names[k], each block changed given its checksum again."""
    out, block, k = [], None, 0
    for line in lines:
        if block is not None:
            if line.startswith("ENDSAVED_VARIABLES:"):
                body = [l for l in block if "VARIABLES_CHECKSUM:" not in l]
                out += body + ['"checksum" VARIABLES_CHECKSUM: %s\n' % checksum(body), line]
                block = None
            elif line.startswith(NAME_LINE + "Made"):
                block.append(NAME_LINE + names[int(line[len(NAME_LINE) + 4:])] + "\n")
                k += 1
            else:
                block.append(line)
        elif line.startswith('SAVED_VARIABLES: "stateVariables"'):
            out.append(line)
            block = []
        else:
            out.append(line)
    assert k == len(names), "%d CAM names in the file" % k
    return out


def text_lines(head, text):
    """A text variable's lines as a circuit file keeps it: one line up to 90 characters, else
    pieces of 90."""
    if len(text) <= 90:
        return [head + "STRING_VARIABLE: " + text + "\n"]
    pieces = [text[i:i + 90] for i in range(0, len(text), 90)]
    return ([head + "STRING_VARIABLE_MULTI: " + pieces[0] + "\n"] +
            [head + "STRING_VARIABLE_MULTI_CONT: " + p + "\n" for p in pieces[1:]])


def with_names(lines, chip, cam):
    """The lines of an unpacked circuit of one chip named MadeChip with one CAM named MadeCam,
    the two named chip and cam, each block changed given its checksum again."""
    heads = {'"ChipName" STRING_VARIABLE: MadeChip': ('"ChipName" ', chip),
             NAME_LINE + "MadeCam": (NAME_LINE[:len('"UserVisibleInstanceName" ')], cam)}
    out, block, changed = [], None, 0
    for line in lines:
        if line.startswith("SAVED_VARIABLES:"):
            out.append(line)
            block = []
        elif block is not None and line.startswith("ENDSAVED_VARIABLES:"):
            body = [l for l in block if "VARIABLES_CHECKSUM:" not in l]
            out += body + ['"checksum" VARIABLES_CHECKSUM: %s\n' % checksum(body), line]
            block = None
        elif block is not None and line.rstrip("\n") in heads:
            head, text = heads[line.rstrip("\n")]
            block += text_lines(head, text)
            changed += 1
        elif block is not None:
            block.append(line)
        else:
            out.append(line)
    assert changed == 2, "%d names changed" % changed
    return out


class Names(Errors):
    def cams_file(self, name, chips_and_names):
        """A circuit made over the bus (GainInv CAMs on first-family chips: [(chip, count)]),
        saved, and its CAMs' names set with kd2 to those given: the file's path."""
        kd20.call(DOC, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        chips = {}
        names = []
        for chip_name, cam_name in chips_and_names:
            if chip_name not in chips:
                chips[chip_name] = kd20.call(CHIPS, "IChips", "Add", dbus.Int32(0),
                                             {"Name": chip_name})
            cams = kd20.get(chips[chip_name], "IChip", "Cams")
            kd20.call(cams, "ICams", "Add", "KorvaneZephan\\GainInv",
                      {"Name": "Made%d" % len(names)})
            names.append(cam_name)
        path = os.path.join(WORK, name)
        made = path + ".made.kd2"
        kd20.call(DOC, "IDocument", "SaveAs", made, {"addToRecentFiles": False})
        kd20.call(DOC, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        text = subprocess.run([KD2, "unpack", made], check=True, capture_output=True,
                              text=True).stdout
        with open(path + ".txt", "w") as f:
            f.writelines(renamed(text.splitlines(keepends=True), names))
        subprocess.run([KD2, "pack", path + ".txt", path], check=True, stdout=subprocess.DEVNULL)
        os.remove(path + ".txt")
        return path

    def names(self):
        """{chip name: [its CAMs' names]} of the open circuit."""
        found = {}
        for chip in kd20.call(CHIPS, "IChips", "Items"):
            cams = kd20.get(chip, "IChip", "Cams")
            found[str(kd20.get(chip, "IChip", "Name"))] = sorted(
                str(kd20.get(c, "ICam", "Name")) for c in kd20.call(cams, "ICams", "Items"))
        return found

    def test_cams_of_one_chip_sharing_a_name_open_and_save_with_names_of_their_own(self):
        rows = [
            # (the names in the file, a name each CAM of the chip may end with)
            (["A2147483647", "A2147483647"], {"A2147483647", "A1"}),
            (["A2147483646", "A2147483646"], {"A2147483646", "A2147483647"}),
            (["A99999999999", "A99999999999"], {"A2147483647", "A1", "A99999999999"}),
            (["Gain", "Gain"], {"Gain", "Gain1"}),
        ]
        for k, (stored, allowed) in enumerate(rows):
            with self.subTest(stored=stored):
                path = self.cams_file("shared%d.kd2" % k, [("Chip1", n) for n in stored])
                kd20.call(DOC, "IDocument", "Open", path,
                          {"saveChanges": dbus.Int32(0), "addToRecentFiles": False})
                saved = os.path.join(WORK, "shared%d-saved.kd2" % k)
                kd20.call(DOC, "IDocument", "SaveAs", saved, {"addToRecentFiles": False})
                self.assertTrue(kd20.get(DOC, "IDocument", "Saved"))
                kd20.call(DOC, "IDocument", "Open", saved,
                          {"saveChanges": dbus.Int32(0), "addToRecentFiles": False})
                names = self.names()["Chip1"]
                self.assertEqual(len(set(names)), 2, names)
                self.assertTrue(set(names) <= allowed, names)

    def test_names_longer_than_the_bus_takes_are_cut_as_the_file_opens(self):
        made = os.path.join(WORK, "long-made.kd2")
        kd20.call(DOC, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        chip = kd20.call(CHIPS, "IChips", "Add", dbus.Int32(0), {"Name": "MadeChip"})
        kd20.call(kd20.get(chip, "IChip", "Cams"), "ICams", "Add", "KorvaneZephan\\GainInv",
                  {"Name": "MadeCam"})
        kd20.call(DOC, "IDocument", "SaveAs", made, {"addToRecentFiles": False})
        kd20.call(DOC, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        text = subprocess.run([KD2, "unpack", made], check=True, capture_output=True,
                              text=True).stdout.splitlines(keepends=True)
        e = "\u00e9"  # two bytes in the file
        rows = [  # (the names in the file, the names the client reads)
            ("N" * 255, "G" * 255, "N" * 255, "G" * 255),
            ("N" * 256, "G" * 256, "N" * 255, "G" * 255),
            ("N" * 254 + e, "G" * 253 + e, "N" * 254, "G" * 253 + e),
            ("N" * 300000, "G" * 300000, "N" * 255, "G" * 255),
        ]
        for k, (chip_name, cam_name, chip_read, cam_read) in enumerate(rows):
            with self.subTest(length=len(chip_name)):
                path = os.path.join(WORK, "long%d.kd2" % k)
                with open(path + ".txt", "w", encoding="utf-8") as f:
                    f.writelines(with_names(text, chip_name, cam_name))
                subprocess.run([KD2, "pack", path + ".txt", path], check=True,
                               stdout=subprocess.DEVNULL)
                kd20.call(DOC, "IDocument", "Open", path,
                          {"saveChanges": dbus.Int32(0), "addToRecentFiles": False})
                self.assertEqual(self.names(), {chip_read: [cam_read]})
                # The name read is one the client can find and give again.
                found = kd20.call(CHIPS, "IChips", "Item", chip_read)
                kd20.set(found, "IChip", "Name", chip_read)
                cams = kd20.get(found, "IChip", "Cams")
                cam = kd20.call(cams, "ICams", "Item", cam_read)
                kd20.set(cam, "ICam", "Name", cam_read)
                self.assertEqual(self.names(), {chip_read: [cam_read]})

    def test_cams_of_two_chips_keep_one_name(self):
        path = self.cams_file("two-chips.kd2", [("Chip1", "A2147483647"),
                                                ("Chip2", "A2147483647")])
        kd20.call(DOC, "IDocument", "Open", path,
                  {"saveChanges": dbus.Int32(0), "addToRecentFiles": False})
        saved = os.path.join(WORK, "two-chips-saved.kd2")
        kd20.call(DOC, "IDocument", "SaveAs", saved, {"addToRecentFiles": False})
        kd20.call(DOC, "IDocument", "Open", saved,
                  {"saveChanges": dbus.Int32(0), "addToRecentFiles": False})
        self.assertEqual(self.names(), {"Chip1": ["A2147483647"], "Chip2": ["A2147483647"]})


if __name__ == "__main__":
    unittest.main()
