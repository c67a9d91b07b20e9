#!/usr/bin/python3
"""Circuits from someone else, opened by a client: a hidden KD20 -Automation opens files made
from kd2's example and changed as a hand could change them (kd2 unpack, an edit, kd2 pack).

- a count of the C code, state-driven or design-rule block far beyond what its block holds
  (once a loop of two thousand million turns), or below 0;
- a sweep of more steps than a parameter takes, up to two thousand million (once gigabytes
  of sub-states).

Each IDocument.Open answers with the circuit open and puts no box up (a client's open shows no
load notice; KD20's window and the drivers name the damage); what the damaged count counts is
not read, so the circuit saved again holds none of it; the next call works.

    crafted_bus_test.py KD20 KD2 KDSTATE WORK_FOLDER
"""
import os
import subprocess
import sys
import unittest
import zlib

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kd20bus  # noqa: E402

KD20, KD2, KDSTATE, WORK = sys.argv[1:5]
del sys.argv[1:5]

DOC, CHIPS = "/Application/Document", "/Application/Workspace/Chips"


def run(*args):
    return subprocess.run(list(args), check=True, capture_output=True, text=True,
                          timeout=120).stdout


def checksum(body):
    """A saved-variable block's checksum: CRC-32 of its variable lines, each trimmed and
    ended by a line feed."""
    crc = 0
    for line in body:
        if line.strip():
            crc = zlib.crc32((line.strip() + "\n").encode("latin-1"), crc)
    return "%08X" % crc


def edited_block(lines, heading, edit):
    """The lines with the variable lines of the first block under the heading changed by
    edit (a list of lines in, a list out) and the block's checksum made again."""
    begin = lines.index(heading)
    end = lines.index("ENDSAVED_VARIABLES:\n", begin)
    body = edit([line for line in lines[begin + 1:end] if "VARIABLES_CHECKSUM:" not in line])
    return (lines[:begin + 1] + body +
            ['"checksum" VARIABLES_CHECKSUM: %s\n' % checksum(body)] + lines[end:])


def set_int(name, value):
    def edit(body):
        out = [line if not line.startswith('"%s" ' % name)
               else '"%s" INTEGER_VARIABLE: %d\n' % (name, value) for line in body]
        assert out != body, name
        return out
    return edit


def replaced_in_text(name, old, new):
    """An edit of the text variable of that name (written in pieces of at most 90 characters,
    as the writer splits a long text): old replaced by new in its whole value."""
    def edit(body):
        mark = '"%s" ' % name
        at = [i for i, line in enumerate(body) if line.startswith(mark)]
        value = "".join(body[i].rstrip("\n").split(" ", 2)[2] for i in at)
        assert old in value, value
        value = value.replace(old, new)
        pieces = [value[k:k + 90] for k in range(0, len(value), 90)]
        lines = ([mark + "STRING_VARIABLE_MULTI: " + pieces[0] + "\n"] +
                 [mark + "STRING_VARIABLE_MULTI_CONT: " + p + "\n" for p in pieces[1:]])
        return body[:at[0]] + lines + body[at[-1] + 1:]
    return edit


def design_rule_block(count):
    """The design-rule block of one issue, its count given: the unconnected contact of the
    example (stored id 47) marked ignored, which the checks of the save find again and whose
    status they keep when the block was read."""
    body = ['"DesignRule_IssueCount" INTEGER_VARIABLE: %d\n' % count,
            '"DesignRule_Issue0_RuleName" STRING_VARIABLE: Unconnected%20Contact\n',
            '"DesignRule_Issue0_Status" INTEGER_VARIABLE: 1\n',
            '"DesignRule_Issue0_ObjectCount" INTEGER_VARIABLE: 1\n',
            '"DesignRule_Issue0_Object0" INTEGER_VARIABLE: 47\n',
            '"DesignRule_Issue0_DataCount" INTEGER_VARIABLE: 0\n']
    return (["BEGIN_DESIGNRULE_SAVE:\n", 'SAVED_VARIABLES: "DesignRule_IssueList"\n'] + body +
            ['"checksum" VARIABLES_CHECKSUM: %s\n' % checksum(body), "ENDSAVED_VARIABLES:\n",
             "END_DESIGNRULE_SAVE:\n"])


def make(name, change, sweep=False):
    """kd2's example of one chip (Zephan, its gain Gain1) at WORK/name.kd2, with a sweep of
    the gain in three steps and a transition when asked (kdstate), changed by change (the
    unpacked lines in, the lines out) and packed again."""
    path = os.path.join(WORK, name + ".kd2")
    run(KD2, "example", "zephan", path)
    if sweep:
        run(KDSTATE, "add-chip", path, "Zephan")
        run(KDSTATE, "add-sweep", path, "Gains", "Zephan", "Gain1:Gain=1:3:2")
        run(KDSTATE, "mode", path, "individual")
        run(KDSTATE, "transition", path, "Gains: Gain[1]", "Gains: Gain[3]")
    lines = change(run(KD2, "unpack", path).splitlines(keepends=True))
    with open(path + ".txt", "w", encoding="latin-1") as f:
        f.writelines(lines)
    run(KD2, "pack", path + ".txt", path)
    os.remove(path + ".txt")
    return path


def setUpModule():
    global kd20
    kd20 = kd20bus.start(KD20, WORK)


def tearDownModule():
    if "kd20" in globals():
        kd20.quit()


def saved_int(lines, heading, name):
    """The int variable of that name in the first block under the heading, else None."""
    if heading not in lines:
        return None
    begin = lines.index(heading)
    for line in lines[begin + 1:lines.index("ENDSAVED_VARIABLES:\n", begin)]:
        if line.startswith('"%s" INTEGER_VARIABLE: ' % name):
            return int(line.split()[-1])
    return None


class CraftedCircuits(kd20bus.Errors):
    def opened_and_saved(self, path):
        """The circuit opened over the bus (the call answers, the chip is there, no box waits
        and none went to the log: a client's open shows no notice) and saved again: the
        unpacked lines of the saved file."""
        before = kd20bus.unattended_log(os.path.join(WORK, "data"), kd20.pid)
        kd20.call(DOC, "IDocument", "Open", path,
                  {"saveChanges": dbus.Int32(0), "addToRecentFiles": False})
        self.assertEqual(kd20.get(DOC, "IDocument", "FullName"), path)
        self.assertEqual(int(kd20.get(CHIPS, "IChips", "Count")), 1, "the chip was read")
        saved = path[:-4] + "-saved.kd2"
        kd20.call(DOC, "IDocument", "SaveAs", saved, {"addToRecentFiles": False})
        self.assertEqual(kd20bus.unattended_log(os.path.join(WORK, "data"), kd20.pid), before)
        kd20.call(DOC, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
        return run(KD2, "unpack", saved).splitlines(keepends=True)

    def test_counts_of_the_code_block_beyond_it_read_nothing_they_count(self):
        heading = 'SAVED_VARIABLES: "MCU_File_Code_Information"\n'
        for name, value in (("ChipMapCount", 2147483647), ("ChipPrimaryCount", 2147483647),
                            ("ChipClockCount", 2147483647), ("ChipMapCount", -1)):
            with self.subTest(name=name, value=value):
                path = make("code-%s%d" % (name, value),
                            lambda lines: edited_block(lines, heading, set_int(name, value)))
                saved = self.opened_and_saved(path)
                self.assertEqual(saved_int(saved, heading, name), 0)

    def test_counts_of_the_state_driven_block_beyond_it_read_nothing_they_count(self):
        states = 'SAVED_VARIABLES: "StateDriven_StateList"\n'
        transitions = 'SAVED_VARIABLES: "StateDriven_TransList"\n'
        # (block, count, value, what the saved file holds: states, transitions)
        rows = ((states, "StateDriven_StateCount", 2147483647, 0, 1),
                (states, "StateDriven_StateCount", -1, 0, 1),
                (transitions, "StateDriven_TransCount", 2147483647, 2, 0),
                (transitions, "StateDriven_SubStateCount", 2147483647, 2, 0))
        # A transitions block read while the states were left out is written back as read.
        for block, name, value, kept, moves in rows:
            with self.subTest(name=name, value=value):
                path = make("states-%s%d" % (name, value),
                            lambda lines: edited_block(lines, block, set_int(name, value)),
                            sweep=True)
                saved = self.opened_and_saved(path)
                self.assertEqual(saved_int(saved, states, "StateDriven_StateCount") or 0, kept)
                self.assertEqual(
                    saved_int(saved, transitions, "StateDriven_TransCount") or 0, moves)

    def test_a_sweep_beyond_the_steps_a_parameter_takes_is_left_out(self):
        states = 'SAVED_VARIABLES: "StateDriven_StateList"\n'
        # The chip's state and the sweep, or the chip's state alone.
        for steps, kept in ((999, 2), (1000, 2), (1001, 1), (-1001, 1), (2000000000, 1)):
            with self.subTest(steps=steps):
                path = make("sweep-%d" % steps, lambda lines: edited_block(
                    lines, states,
                    replaced_in_text("StateDriven_State1_PersistData", "<NumberOfSteps>2<",
                                     "<NumberOfSteps>%d<" % steps)), sweep=True)
                saved = self.opened_and_saved(path)
                self.assertEqual(saved_int(saved, states, "StateDriven_StateCount"), kept)
                self.assertEqual("<NumberOfSteps>%d<" % steps in "".join(
                    line.rstrip("\n").split(" ", 2)[-1] for line in saved), kept == 2)

    def test_counts_of_the_design_rule_block_beyond_it_read_nothing_they_count(self):
        heading = 'SAVED_VARIABLES: "DesignRule_IssueList"\n'
        # The block holds six variables: a count of up to six is read (the issue keeps its
        # ignored status), a larger or negative one reads no issue.
        for value, status in ((5, 1), (6, 1), (7, 0), (2147483647, 0), (-1, 0)):
            with self.subTest(value=value):
                path = make("rules-%d" % value, lambda lines: lines + design_rule_block(value))
                saved = self.opened_and_saved(path)
                count = saved_int(saved, heading, "DesignRule_IssueCount")
                found = [i for i in range(count) if '"DesignRule_Issue%d_RuleName" '
                         'STRING_VARIABLE: Unconnected%%20Contact\n' % i in saved]
                self.assertEqual(len(found), 1, "the checks of the save find the contact")
                self.assertEqual(saved_int(saved, heading, "DesignRule_Issue%d_Status" % found[0]),
                                 status)

if __name__ == "__main__":
    unittest.main(verbosity=2)
