#!/usr/bin/python3
"""A hidden KD20 -Automation meets every failure a member can meet without hardware, and no box
waits for a click: each call answers at once with its error and the system's text, the boxes go
to the log of what nobody could answer, the next call works, and Quit ends the program.

Runs inside its own dbus-run-session (ctest starts it so); one KD20 -Automation without the test
mode (real boxes, were any shown), started through the bus as a client starts it. Every call waits
5 s at most: a KD20 that sits on a box fails the case instead of hanging it.

    unattended_bus_test.py KD20 WORK_FOLDER
"""
import os
import subprocess
import sys
import time
import unittest

import dbus

import kd20bus
from kd20bus import EXCEPTION, PREFIX, Errors, start, unattended_log, wait_until

KD20, WORK = sys.argv[1], sys.argv[2]
del sys.argv[1:3]

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
APP, DOC, CHIPS = "/Application", "/Application/Document", "/Application/Workspace/Chips"
SIM = "/Application/Simulator"
WAIT = 5  # seconds a call may take
NO_PORT = "ttyKV0"


class Bounded(kd20bus.Kd20):
    """A KD20 whose every call waits WAIT seconds at most."""

    def get(self, path, iface, name):
        return self.obj(path).Get(PREFIX + iface, name, timeout=WAIT,
                                  dbus_interface="org.freedesktop.DBus.Properties")

    def set(self, path, iface, name, value):
        self.obj(path).Set(PREFIX + iface, name, value, timeout=WAIT,
                           dbus_interface="org.freedesktop.DBus.Properties")

    def call(self, path, iface, member, *args):
        return getattr(self.obj(path), member)(*args, timeout=WAIT,
                                               dbus_interface=PREFIX + iface)


def setUpModule():
    global kd20
    # A port that no machine has: without a setting KD20 would take the machine's first one.
    kd20 = start(KD20, WORK, Bounded, ini="[Settings]\nSerialPort=%s\n" % NO_PORT)


def tearDownModule():
    if kd20.daemon.NameHasOwner(PREFIX + "Pid%d" % kd20.pid):
        kd20.quit()


def text(value):
    return dbus.String(value, variant_level=1)


def log():
    return unattended_log(os.path.join(WORK, "data"), kd20.pid)


def open_circuit(path):
    kd20.call(DOC, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
    kd20.call(DOC, "IDocument", "Open", path,
              {"saveChanges": dbus.Int32(0), "addToRecentFiles": False})


class Failures(Errors):
    def assertAnswersAfterwards(self):
        """The next calls work: a reading one, and a changing one (no dialog is up)."""
        self.assertEqual(kd20.get(APP, "IApplication", "Name"), "KorvaneDesigner2")
        self.assertFalse(kd20.get(SIM, "ISimulator", "IsRunning"))
        kd20.call(DOC, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})

    def test_each_failure_is_its_call_s_error_and_its_boxes_go_to_the_log(self):
        missing = os.path.join(WORK, "missing-folder")
        damaged = os.path.join(WORK, "damaged.kd2")
        with open(damaged, "wb") as f:
            f.write(b"no circuit\n" * 20)
        # A circuit that is a pipe (from an archive, say): opening it for reading would wait
        # for a writer for ever.
        pipe = os.path.join(WORK, "pipe.kd2")
        if not os.path.exists(pipe):
            os.mkfifo(pipe)

        def chip():
            return kd20.call(CHIPS, "IChips", "Add", dbus.Int32(0), {})

        def gain_chain():
            # A circuit whose input cells have no source.
            open_circuit(os.path.join(SOURCE, "examples", "zephan_gain_chain.kd2"))

        def too_long():
            # More steps than a run may take (2147483647): 1100 s of half-microsecond steps.
            open_circuit(os.path.join(SOURCE, "examples", "lowpass_filter.kd2"))
            kd20.set(SIM, "ISimulator", "EndTime", dbus.Double(1100000.0))

        def none():
            pass

        port = ('box KorvaneDesigner2|10|Unable to open port "%s". Port not found.  Possible '
                'solutions: Ensure port name is correct. Ensure port is installed correctly. -> ok'
                % NO_PORT)
        corrupted = ("box KorvaneDesigner2|10|ERROR - This file is corrupted and / or not "
                     "compatible with the current version of KorvaneDesigner. -> ok")
        no_source = "Errors have been detected that prevent the Simulator from running.  " \
                    "Simulation cannot proceed until they are corrected: \n\n"
        rows = [
            # (what, the circuit first, the call, the error text, the log's new lines: a list,
            # or the beginning of the error text and of its one line)
            ("download of one chip without a board", chip,
             lambda c: kd20.call(c, "IChip", "DownloadToBoard"),
             "Could not open serial port.", [port]),
            ("download of every chip without a board", chip,
             lambda c: kd20.call(CHIPS, "IChips", "DownloadToBoard", {}),
             "Could not open serial port.", [port]),
            ("download of the selected chips, none selected", chip,
             lambda c: kd20.call(CHIPS, "IChips", "DownloadToBoard",
                                 {"selectedOnly": True}),
             "No chips are selected for download.", []),
            ("simulation of no chip", none,
             lambda c: kd20.call(SIM, "ISimulator", "Start"),
             "The circuit has no chip: there is nothing to simulate.\n\n"
             "The simulation cannot run.",
             ["box Simulation Error|10|The circuit has no chip: there is nothing to simulate.  "
              "The simulation cannot run. -> ok"]),
            ("simulation of undriven inputs", gain_chain,
             lambda c: kd20.call(SIM, "ISimulator", "Start"), no_source,
             "box Simulation Error|10|" + no_source.replace("\n", " ").rstrip()),
            ("simulation of more steps than a run may take", too_long,
             lambda c: kd20.call(SIM, "ISimulator", "Start"),
             "This simulation requires more memory than is available.\n"
             "Try reducing simulation time and simulate again.",
             ["box Simulation|30|This simulation requires more memory than is available. "
              "Try reducing simulation time and simulate again. -> ok"]),
            ("save into a missing folder", chip,
             lambda c: kd20.call(DOC, "IDocument", "SaveAs", os.path.join(missing, "c"), {}),
             "Unable to save the circuit.  File: " + os.path.join(missing, "c.kd2"),
             ["box KorvaneDesigner2|40|Could not write to the file:    " +
              os.path.join(missing, "c.kd2") + " -> ok"]),
            ("save of an untitled circuit (the name's dialog has nobody)", chip,
             lambda c: kd20.call(DOC, "IDocument", "Save", {}),
             "Unable to save the circuit.  File: ",
             ["file Save As|" + os.path.join(WORK, "data", "Korvane", "Circuits", "Untitled.kd2") +
              " -> cancel"]),
            ("open of a missing file", none,
             lambda c: kd20.call(DOC, "IDocument", "Open", os.path.join(missing, "c.kd2"),
                                 {"saveChanges": dbus.Int32(0)}),
             "Unable to open circuit with the specified path.\n\n" +
             os.path.join(missing, "c.kd2"), []),
            ("open of a damaged file", none,
             lambda c: kd20.call(DOC, "IDocument", "Open", damaged,
                                 {"saveChanges": dbus.Int32(0)}),
             "Unable to open circuit with the specified path.\n\n" + damaged, [corrupted]),
            ("open of a pipe", none,
             lambda c: kd20.call(DOC, "IDocument", "Open", pipe,
                                 {"saveChanges": dbus.Int32(0)}),
             "Unable to open circuit with the specified path.\n\n" + pipe, []),
            ("configuration data into a missing folder", chip,
             lambda c: kd20.call(c, "IChip", "WriteConfigData", os.path.join(missing, "c.khf"),
                                 dbus.Int32(0)),
             "No such file or directory", []),
        ]
        for what, circuit, call, message, boxes in rows:
            with self.subTest(what):
                kd20.call(DOC, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
                made = circuit()
                before = len(log())
                with self.assertRaises(dbus.DBusException) as caught:
                    call(made)
                self.assertEqual(caught.exception.get_dbus_name(), EXCEPTION)
                got = caught.exception.get_dbus_message()
                if isinstance(boxes, str):
                    # The text of the input check names the circuit's cells.
                    self.assertTrue(got.startswith(message), got)
                    self.assertEqual(len(log()), before + 1)
                    self.assertTrue(log()[-1].startswith(boxes), log()[-1])
                    self.assertTrue(log()[-1].endswith(" -> ok"))
                else:
                    self.assertEqual(got, message)
                    self.assertEqual(log()[before:], boxes)
                self.assertAnswersAfterwards()
        self.assertFalse(os.path.exists(missing))

    def test_every_refusal_while_a_simulation_runs(self):
        open_circuit(os.path.join(SOURCE, "examples", "lowpass_filter.kd2"))
        before = len(log())
        chip = kd20.call(CHIPS, "IChips", "Item", dbus.Int32(0))
        cams = kd20.get(chip, "IChip", "Cams")
        cam = kd20.call(cams, "ICams", "Item", "LowPass1")
        option = kd20.call(kd20.get(cam, "ICam", "Options"), "ICamOptions", "Item", dbus.Int32(0))
        contact = kd20.call(kd20.get(cam, "ICam", "Contacts"), "IContacts", "Item", "Out")
        mesh = kd20.get(contact, "IContact", "WireMesh")
        chip_clock = kd20.call(kd20.get(chip, "IChip", "Clocks"), "IChipClocks", "Item",
                               dbus.Int32(1))
        cam_clock = kd20.call(kd20.get(cam, "ICam", "Clocks"), "ICamClocks", "Item", dbus.Int32(0))
        gens = kd20.get(SIM, "ISimulator", "SignalGenerators")
        gen = kd20.call(gens, "ISignalGenerators", "Item", dbus.Int32(0))
        probes = kd20.get(SIM, "ISimulator", "Probes")
        probe = kd20.call(probes, "IProbes", "Item", dbus.Int32(0))
        scope_count = kd20.get(probes, "IProbes", "Count")
        gen_count = kd20.get(gens, "ISignalGenerators", "Count")
        kd20.set(SIM, "ISimulator", "StartTime", dbus.Double(0))
        # A run that outlasts every case however fast the simulator gets; stopped at the end.
        kd20.set(SIM, "ISimulator", "Iterations", dbus.Int32(40000000))
        # Start answers once the run has begun.
        kd20.call(SIM, "ISimulator", "Start")
        self.assertTrue(kd20.get(SIM, "ISimulator", "IsRunning"))
        where = os.path.join(WORK, "never")
        refused = [
            ("You cannot close KorvaneDesigner2", kd20.call, APP, "IApplication", "Quit",
             {"saveChanges": dbus.Int32(0)}),
            ("You cannot clear the workspace", kd20.call, "/Application/Workspace", "IWorkspace",
             "Clear"),
            ("You cannot open a circuit", kd20.call, DOC, "IDocument", "Open", where, {}),
            ("You cannot revert", kd20.call, DOC, "IDocument", "RevertToSaved"),
            ("You cannot open a new document", kd20.call, DOC, "IDocument", "OpenNew", {}),
            ("You cannot change the Saved status", kd20.set, DOC, "IDocument", "Saved", True),
            ("You cannot save", kd20.call, DOC, "IDocument", "SaveAs", where, {}),
            ("You cannot save", kd20.call, DOC, "IDocument", "Save", {}),
            ("You cannot add a chip", kd20.call, CHIPS, "IChips", "Add", dbus.Int32(0), {}),
            ("Cannot delete chips", kd20.call, CHIPS, "IChips", "DeleteAll"),
            ("You cannot download a chip", kd20.call, CHIPS, "IChips", "DownloadToBoard", {}),
            ("You cannot download a chip", kd20.call, chip, "IChip", "DownloadToBoard"),
            ("You cannot set the chip name", kd20.set, chip, "IChip", "Name", "Other"),
            ("You cannot set the DeviceID", kd20.set, chip, "IChip", "DeviceID", dbus.Int32(5)),
            ("You cannot set the AlernateID", kd20.set, chip, "IChip", "AlternateID",
             dbus.Int32(5)),
            ("You cannot set the LoadOrder", kd20.set, chip, "IChip", "LoadOrder",
             dbus.Int32(7)),
            ("You cannot set the PowerMode", kd20.set, chip, "IChip", "PowerMode", dbus.Int32(1)),
            ("You cannot set the Pullups", kd20.set, chip, "IChip", "Pullups", dbus.Int32(3)),
            ("You cannot delete a chip", kd20.call, chip, "IChip", "Delete"),
            ("You cannot set a clock frequency", kd20.set, chip_clock, "IChipClock",
             "Frequency", dbus.Double(250)),
            ("You cannot add a CAM", kd20.call, cams, "ICams", "Add",
             "KorvaneZephan\\FilterBiquad", {}),
            ("You cannot change the selected choice", kd20.set, option, "ICamOption",
             "SelectedChoice", "x"),
            ("You cannot set a CAM clock", kd20.set, cam_clock, "ICamClock", "ChipClock",
             chip_clock),
            ("You cannot disconnect the contact", kd20.call, contact, "IContact", "Disconnect"),
            ("You cannot set the mesh name", kd20.set, mesh, "IWireMesh", "Name", "n9"),
            ("You cannot set the start time", kd20.set, SIM, "ISimulator", "StartTime",
             dbus.Double(0)),
            ("You cannot set the end time", kd20.set, SIM, "ISimulator", "EndTime",
             dbus.Double(1)),
            ("You cannot set the iterations", kd20.set, SIM, "ISimulator", "Iterations",
             dbus.Int32(10)),
            ("You cannot add a signal generator", kd20.call, gens, "ISignalGenerators", "Add",
             text("Filter\\InputCell2\\Vpin"), {}),
            ("You cannot modify the signal generator", kd20.set, gen, "ISignalGenerator",
             "Amplitude", dbus.Double(1)),
            ("You cannot move the signal generator", kd20.set, gen, "ISignalGenerator",
             "PrimaryContact", text("Filter\\InputCell2\\Vpin")),
            # The run reads its probes and generators between its steps: none goes under it.
            ("You cannot delete the signal generator", kd20.call, gen, "ISignalGenerator",
             "Delete"),
            ("You cannot delete the signal generators", kd20.call, gens, "ISignalGenerators",
             "DeleteAll"),
            ("You cannot add a probe", kd20.call, probes, "IProbes", "Add",
             text("Filter\\InputCell2\\Vpin")),
            ("You cannot move the probe", kd20.set, probe, "IProbe", "Contact",
             text("Filter\\InputCell2\\Vpin")),
            ("You cannot delete the probe", kd20.call, probe, "IProbe", "Delete"),
            ("You cannot delete the probes", kd20.call, probes, "IProbes", "DeleteAll"),
        ]
        try:
            self.assertRefused("The simulator is already running.", kd20.call, SIM, "ISimulator",
                               "Start")
            for action, call, *args in refused:
                with self.subTest(action):
                    self.assertRefused(action + " because a simulation is running.", call, *args)
            self.assertTrue(kd20.get(SIM, "ISimulator", "IsRunning"), "the run outlasted the cases")
        finally:
            kd20.call(SIM, "ISimulator", "Stop")
        self.assertTrue(wait_until(lambda: not kd20.get(SIM, "ISimulator", "IsRunning")))
        self.assertEqual(kd20.get(CHIPS, "IChips", "Count"), 1)
        self.assertEqual(kd20.get(chip, "IChip", "Name"), "Filter")
        self.assertEqual(kd20.get(probes, "IProbes", "Count"), scope_count)
        self.assertEqual(kd20.get(gens, "ISignalGenerators", "Count"), gen_count)
        self.assertEqual(log()[before:], [], "the run showed no box")
        self.assertAnswersAfterwards()

    def test_a_hidden_kd20_whose_bus_has_gone_ends(self):
        # A session bus of the case's own, ended under a KD20 -Automation that no client ever
        # reached: nobody can reach it any more.
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                                  stdout=subprocess.PIPE, text=True)
        try:
            address = daemon.stdout.readline().strip()
            own = subprocess.Popen([KD20, "-Automation"],
                                   env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address))
            try:
                # It is on that bus (its name there; a KD20 that cannot reach one ends at once),
                # waited for: a loaded machine starts it slowly.
                bus = dbus.bus.BusConnection(address)
                try:
                    name = PREFIX + "Pid%d" % own.pid
                    self.assertTrue(wait_until(lambda: bus.name_has_owner(name) or
                                               own.poll() is not None))
                    self.assertTrue(bus.name_has_owner(name))
                finally:
                    bus.close()
                self.assertIsNone(own.poll())
                daemon.terminate()
                daemon.wait(10)
                self.assertEqual(own.wait(15), 0)
            finally:
                if own.poll() is None:
                    own.kill()
                    own.wait()
        finally:
            if daemon.poll() is None:
                daemon.kill()
                daemon.wait()

    def test_a_usb_board_that_cannot_be_opened_is_a_box_per_chip_and_the_call_s_error(self):
        # A KD20 of the case's own (on a bus of its own: the ProgID's name is the other one's)
        # whose port is a USB board that is not plugged in: each chip of the download meets the
        # board's box, and the download goes on to its last chip.
        own_work = os.path.join(WORK, "usb")
        for sub in ("data", "config/Korvane"):
            os.makedirs(os.path.join(own_work, sub), exist_ok=True)
        with open(os.path.join(own_work, "config", "Korvane", "KD20.ini"), "w") as ini:
            ini.write("[Settings]\nSerialPort=NONE\nUSBPort=Board\nUSBPortSymbolic=usb:99-9\n"
                      "SerialBaudRate=57600\n")
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                                  stdout=subprocess.PIPE, text=True)
        own = None
        try:
            address = daemon.stdout.readline().strip()
            own = subprocess.Popen([KD20, "-Automation"], env=dict(
                os.environ, DBUS_SESSION_BUS_ADDRESS=address,
                XDG_DATA_HOME=os.path.join(own_work, "data"),
                XDG_CONFIG_HOME=os.path.join(own_work, "config")))
            usb = Bounded.__new__(Bounded)
            usb.bus = dbus.bus.BusConnection(address)
            usb.pid, usb.owner = own.pid, PREFIX + "Pid%d" % own.pid

            def ready():
                try:
                    return usb.get(CHIPS, "IChips", "Count") == 0
                except dbus.DBusException:
                    return False
            self.assertTrue(wait_until(ready, 20), "the KD20 of the case answers")
            for _ in range(2):
                usb.call(CHIPS, "IChips", "Add", dbus.Int32(0), dbus.Dictionary({}, "sv"))
            box = "Cannot open USB port\n\nNo development board is plugged in at usb:99-9."
            with self.assertRaises(dbus.DBusException) as caught:
                usb.call(CHIPS, "IChips", "DownloadToBoard", dbus.Dictionary({}, "sv"))
            self.assertEqual(caught.exception.get_dbus_name(), EXCEPTION)
            self.assertEqual(caught.exception.get_dbus_message(), box + "\n\n" + box)
            line = ("box Problem...|10|Cannot open USB port  No development board is plugged "
                    "in at usb:99-9. -> ok")
            self.assertEqual(unattended_log(os.path.join(own_work, "data"), own.pid),
                             [line, line])
            self.assertEqual(usb.get(APP, "IApplication", "Name"), "KorvaneDesigner2")
            usb.quit()
            self.assertEqual(own.wait(15), 0)
        finally:
            if own and own.poll() is None:
                own.kill()
                own.wait()
            daemon.terminate()
            daemon.wait(10)

    def test_zz_quit_ends_the_program_after_the_failures(self):
        kd20.call(CHIPS, "IChips", "Add", dbus.Int32(0), {})
        kd20.call(APP, "IApplication", "Quit", {"saveChanges": dbus.Int32(0)})
        self.assertTrue(wait_until(lambda: not kd20.daemon.NameHasOwner(
            PREFIX + "Pid%d" % kd20.pid), 10))


if __name__ == "__main__":
    unittest.main(verbosity=2)
