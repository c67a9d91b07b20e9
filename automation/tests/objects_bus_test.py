#!/usr/bin/python3
"""KD20's circuit objects driven over the session bus: a simulation run, every object's members,
and the rules of chips, clocks, CAMs, their options, contacts, probes and generators.

Runs inside its own dbus-run-session (ctest starts it so); one KD20 -Automation, started through
the bus as a client starts it, serves every case of this file.

    objects_bus_test.py KD20 WORK_FOLDER
"""
import os
import subprocess
import sys
import time
import unittest
import xml.etree.ElementTree as ElementTree

import dbus

from kd20bus import (CALLED, CALLED_IN_PROCESS, CALLS_FILE, EXCEPTION, NOTIMPL,
                     OBJECT_INTERFACES, PREFIX, Errors, start, uncalled_members, wait_until)

KD20, WORK = sys.argv[1], sys.argv[2]
del sys.argv[1:3]

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
LONG_RUN = 40000000  # steps of the low-pass example: a run that a case stops long before its end
APP, DOC, CHIPS = "/Application", "/Application/Document", "/Application/Workspace/Chips"


def setUpModule():
    global kd20
    kd20 = start(KD20, WORK)


def tearDownModule():
    kd20.quit()


def text(value):
    """A VARIANT argument holding the text."""
    return dbus.String(value, variant_level=1)


def open_example(name):
    # From a new circuit: opening the circuit that is open already would keep its changes.
    new_circuit()
    kd20.call(DOC, "IDocument", "Open", os.path.join(SOURCE, "examples", name),
              {"saveChanges": dbus.Int32(0), "addToRecentFiles": False})


def new_circuit():
    kd20.call(DOC, "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})


def item(collection, iface, index):
    return kd20.call(collection, iface, "Item", index)


def cams_of(chip):
    return kd20.get(chip, "IChip", "Cams")


def add_cam(cams, cam_type, name=None):
    options = {"Name": name} if name else {}
    return kd20.call(cams, "ICams", "Add", cam_type, options)


def contact(cam, name, iface="ICam"):
    return item(kd20.get(cam, iface, "Contacts"), "IContacts", name)


def parameter(cam, name):
    return item(kd20.get(cam, "ICam", "Parameters"), "ICamParameters", name)


def option(cam, name):
    return item(kd20.get(cam, "ICam", "Options"), "ICamOptions", name)


def modified():
    return not kd20.get(DOC, "IDocument", "Saved")


def mark_saved():
    kd20.set(DOC, "IDocument", "Saved", True)


class SimulationRun(Errors):
    """ISimulator.Start on the low-pass example (a generator on the input cell, two probes)."""

    def setUp(self):
        open_example("lowpass_filter.kd2")
        self.sim = kd20.get(APP, "IApplication", "Simulator")

    def get(self, name):
        return kd20.get(self.sim, "ISimulator", name)

    def test_a_run_is_watched_refused_and_stopped_through_the_bus(self):
        sim = self.sim
        self.assertEqual(kd20.get(sim, "ISimulator", "Application"), APP)
        self.assertEqual(kd20.get(sim, "ISimulator", "Parent"), APP)
        kd20.set(sim, "ISimulator", "StartTime", dbus.Double(0))
        # A run far longer than the case however fast the simulator gets, yet short enough that
        # its stored nodes (about 2 GB) leave the memory question out.
        kd20.set(sim, "ISimulator", "Iterations", dbus.Int32(LONG_RUN))
        self.assertEqual(self.get("Iterations"), LONG_RUN)
        # Start returns at once; the run begins on KD20's own time and answers between its steps.
        kd20.call(sim, "ISimulator", "Start")
        self.assertTrue(wait_until(lambda: self.get("IsRunning"), 20))
        self.assertRefused("The simulator is already running.", kd20.call, sim, "ISimulator",
                           "Start")
        self.assertRefused("You cannot set the start time because a simulation is running.",
                           kd20.set, sim, "ISimulator", "StartTime", dbus.Double(0))
        self.assertRefused("You cannot set the iterations because a simulation is running.",
                           kd20.set, sim, "ISimulator", "Iterations", dbus.Int32(10))
        gen = item(kd20.get(sim, "ISimulator", "SignalGenerators"), "ISignalGenerators",
                   dbus.Int32(0))
        self.assertRefused("You cannot modify the signal generator because a simulation is "
                           "running.", kd20.set, gen, "ISignalGenerator", "Amplitude",
                           dbus.Double(1))
        chip = item(CHIPS, "IChips", dbus.Int32(0))
        self.assertRefused("You cannot add a CAM because a simulation is running.", kd20.call,
                           cams_of(chip), "ICams", "Add", "KorvaneZephan\\FilterBiquad", {})
        # The steps recorded so far grow while it runs.
        first = self.get("CurrentIteration")
        self.assertTrue(wait_until(lambda: self.get("CurrentIteration") > first, 20))
        kd20.call(sim, "ISimulator", "Stop")
        self.assertTrue(wait_until(lambda: not self.get("IsRunning"), 20))
        stopped = self.get("CurrentIteration")
        self.assertGreater(stopped, first)
        self.assertLess(stopped, LONG_RUN)
        time.sleep(0.1)
        self.assertEqual(self.get("CurrentIteration"), stopped, "the run has ended")
        kd20.call(sim, "ISimulator", "Stop")  # nothing runs: nothing to do, no failure

        # A whole run records every step of its window.
        kd20.set(sim, "ISimulator", "Iterations", dbus.Int32(3000))
        self.assertNotEqual(stopped, 3000)
        kd20.call(sim, "ISimulator", "Start")
        self.assertTrue(wait_until(lambda: not self.get("IsRunning") and
                                   self.get("CurrentIteration") == 3000))
        self.assertEqual(self.get("Iterations"), 3000)


class EveryMember(Errors):
    """Every property of every object read, every collection listed, on a circuit of both
    families with CAMs, a look-up table, a net, probes and a generator."""

    @classmethod
    def setUpClass(cls):
        open_example("lowpass_filter.kd2")
        cls.zephan = item(CHIPS, "IChips", dbus.Int32(0))
        cls.nimb = kd20.call(CHIPS, "IChips", "Add", dbus.Int32(9), {"Name": "Nimb1"})
        cls.table = add_cam(cams_of(cls.nimb), "KorvaneNimb\\TableGain", "Table")
        cls.loose = add_cam(kd20.get("/Application/Workspace", "IWorkspace", "Cams"),
                            "KorvaneZephan\\FilterBiquad", "Loose")

    def test_every_property_of_every_object_answers(self):
        # The library's types are read by the library tests; they are not walked here.
        skip_from = {"ICamLibraries", "ICamLibrary", "ICamTypes", "ICamType"}
        seen, queue, interfaces = set(), [APP], {}
        while queue:
            path = queue.pop(0)
            if path in seen or path == "/":
                continue
            seen.add(path)
            node = ElementTree.fromstring(kd20.introspect(path))
            for iface in node.findall("interface"):
                full = iface.get("name")
                if not full.startswith(PREFIX):
                    continue
                name = full[len(PREFIX):]
                interfaces.setdefault(name, path)
                follow = name not in skip_from
                for prop in iface.findall("property"):
                    try:
                        value = kd20.get(path, name, prop.get("name"))
                    except dbus.DBusException as e:
                        # Refusals of the object's state (a Zephan chip has no Clock 4) and the
                        # members that are not implemented.
                        self.assertIn(e.get_dbus_name(), (EXCEPTION, NOTIMPL),
                                      "%s %s.%s" % (path, name, prop.get("name")))
                        continue
                    if prop.get("name") == "Application":
                        self.assertEqual(value, APP, path)
                    if follow and prop.get("type") == "o" and prop.get("name") != "CamLibraries":
                        queue.append(str(value))
                if follow and iface.find("method[@name='Items']") is not None:
                    queue.extend(str(p) for p in kd20.call(path, name, "Items"))
        for name in ("ISimulator", "IProbes", "IProbe", "ISignalGenerators", "ISignalGenerator",
                     "IChips", "IChip", "IChipClocks", "IChipClock", "IChipResources",
                     "IResourceTypes", "IResourceType", "ICabs", "ICab", "IIOCells", "IIOCell",
                     "ICams", "ICam", "ICamParameters", "ICamParameter", "ICamOptions",
                     "ICamOption", "ICamOptionChoices", "ICamOptionChoice", "ICamClocks",
                     "ICamClock", "IContacts", "IContact", "IWireMesh", "ILut", "ILutEntry"):
            self.assertIn(name, interfaces)

    def test_parents(self):
        sim = kd20.get(APP, "IApplication", "Simulator")
        probes = kd20.get(sim, "ISimulator", "Probes")
        gens = kd20.get(sim, "ISimulator", "SignalGenerators")
        chip = self.zephan
        workspace = "/Application/Workspace"
        cells = kd20.get(chip, "IChip", "IOCells")
        cell = item(cells, "IIOCells", "InputCell1")
        clocks = kd20.get(chip, "IChip", "Clocks")
        res = kd20.get(chip, "IChip", "Resources")
        cabs = kd20.get(res, "IChipResources", "Cabs")
        cam = item(cams_of(chip), "ICams", "LowPass1")
        params = kd20.get(cam, "ICam", "Parameters")
        options = kd20.get(cam, "ICam", "Options")
        opt = item(options, "ICamOptions", dbus.Int32(0))
        choices = kd20.get(opt, "ICamOption", "Choices")
        cam_clocks = kd20.get(cam, "ICam", "Clocks")
        contacts = kd20.get(cam, "ICam", "Contacts")
        out = item(contacts, "IContacts", "Out")
        mesh = kd20.get(out, "IContact", "WireMesh")
        mesh_contacts = kd20.get(mesh, "IWireMesh", "Contacts")
        lut = kd20.get(self.table, "ICam", "Lut")
        expected = [
            (probes, "IProbes", sim), (item(probes, "IProbes", dbus.Int32(0)), "IProbe", sim),
            (gens, "ISignalGenerators", sim),
            (item(gens, "ISignalGenerators", dbus.Int32(0)), "ISignalGenerator", sim),
            (CHIPS, "IChips", workspace), (chip, "IChip", workspace),
            (cells, "IIOCells", chip), (cell, "IIOCell", chip), (clocks, "IChipClocks", chip),
            (item(clocks, "IChipClocks", dbus.Int32(3)), "IChipClock", chip),
            (res, "IChipResources", chip), (cabs, "ICabs", res),
            (item(cabs, "ICabs", dbus.Int32(1)), "ICab", res),
            (cams_of(chip), "ICams", chip), (cam, "ICam", chip),
            (kd20.get(workspace, "IWorkspace", "Cams"), "ICams", workspace),
            (self.loose, "ICam", workspace),
            (params, "ICamParameters", cam),
            (item(params, "ICamParameters", dbus.Int32(0)), "ICamParameter", cam),
            (options, "ICamOptions", cam), (opt, "ICamOption", cam),
            (choices, "ICamOptionChoices", opt),
            (item(choices, "ICamOptionChoices", dbus.Int32(0)), "ICamOptionChoice", opt),
            (cam_clocks, "ICamClocks", cam),
            (item(cam_clocks, "ICamClocks", dbus.Int32(0)), "ICamClock", cam),
            (contacts, "IContacts", cam), (out, "IContact", cam),
            (mesh, "IWireMesh", cam), (mesh_contacts, "IContacts", mesh),
            (item(mesh_contacts, "IContacts", dbus.Int32(0)), "IContact",
             kd20.get(item(mesh_contacts, "IContacts", dbus.Int32(0)), "IContact", "Parent")),
            (lut, "ILut", self.table),
            (kd20.call(lut, "ILut", "GetEntry", dbus.Int32(0)), "ILutEntry", lut),
        ]
        for path, iface, parent in expected:
            self.assertEqual(kd20.get(path, iface, "Parent"), parent, "%s %s" % (iface, path))
            self.assertEqual(kd20.get(path, iface, "Application"), APP, iface)
        for path, iface in ((kd20.get(res, "IChipResources", "ResourceTypes"), "IResourceTypes"),
                            (item(kd20.get(res, "IChipResources", "ResourceTypes"),
                                  "IResourceTypes", dbus.Int32(0)), "IResourceType")):
            with self.assertRaises(dbus.DBusException) as caught:
                kd20.get(path, iface, "Parent")
            self.assertEqual(caught.exception.get_dbus_name(), NOTIMPL)

    def test_collections_list_what_item_gives(self):
        chip = self.zephan
        cam = item(cams_of(chip), "ICams", "LowPass1")
        opt = item(kd20.get(cam, "ICam", "Options"), "ICamOptions", dbus.Int32(0))
        res = kd20.get(chip, "IChip", "Resources")
        sim = kd20.get(APP, "IApplication", "Simulator")
        for collection, iface, first in (
                (kd20.get(sim, "ISimulator", "Probes"), "IProbes", dbus.Int32(0)),
                (kd20.get(sim, "ISimulator", "SignalGenerators"), "ISignalGenerators",
                 dbus.Int32(0)),
                (kd20.get(chip, "IChip", "Clocks"), "IChipClocks", dbus.Int32(0)),
                (kd20.get(chip, "IChip", "IOCells"), "IIOCells", dbus.Int32(0)),
                (kd20.get(res, "IChipResources", "ResourceTypes"), "IResourceTypes",
                 dbus.Int32(0)),
                (kd20.get(res, "IChipResources", "Cabs"), "ICabs", dbus.Int32(1)),
                (cams_of(chip), "ICams", dbus.Int32(0)),
                (kd20.get(cam, "ICam", "Parameters"), "ICamParameters", dbus.Int32(0)),
                (kd20.get(cam, "ICam", "Options"), "ICamOptions", dbus.Int32(0)),
                (kd20.get(opt, "ICamOption", "Choices"), "ICamOptionChoices", dbus.Int32(0)),
                (kd20.get(cam, "ICam", "Clocks"), "ICamClocks", dbus.Int32(0)),
                (kd20.get(cam, "ICam", "Contacts"), "IContacts", dbus.Int32(0))):
            items = kd20.call(collection, iface, "Items")
            self.assertEqual(kd20.get(collection, iface, "Count"), len(items), iface)
            self.assertGreater(len(items), 0, iface)
            self.assertEqual(item(collection, iface, first), items[0], iface)
        lut = kd20.get(self.table, "ICam", "Lut")
        entries = kd20.call(lut, "ILut", "Items")
        self.assertEqual(len(entries), kd20.get(lut, "ILut", "Count"))
        self.assertEqual(entries[-1], kd20.call(lut, "ILut", "GetEntry",
                                                dbus.Int32(len(entries) - 1)))
        kd20.set(entries[2], "ILutEntry", "Value", dbus.Double(0.75))
        self.assertEqual(kd20.call(lut, "ILut", "Item", dbus.Int32(2)), 0.75)
        self.assertEqual(kd20.get(entries[2], "ILutEntry", "Index"), 2)
        self.assertRefused("The requested member of the collection does not exist.", kd20.call,
                           lut, "ILut", "GetEntry", dbus.Int32(len(entries)))



class ProbesAndGenerators(Errors):
    def setUp(self):
        open_example("lowpass_filter.kd2")
        sim = kd20.get(APP, "IApplication", "Simulator")
        self.probes = kd20.get(sim, "ISimulator", "Probes")
        self.gens = kd20.get(sim, "ISimulator", "SignalGenerators")

    def test_a_full_oscilloscope_refuses_before_the_contact_is_looked_at(self):
        for where in ("Filter\\InputCell1\\Vpin", "Filter\\LowPass1\\In"):
            kd20.call(self.probes, "IProbes", "Add", text(where))
        self.assertEqual(kd20.get(self.probes, "IProbes", "Count"), 4)
        # LowPass1's output carries a probe already: the four channels are what refuses.
        self.assertRefused("The maximum number of probes has been reached.", kd20.call,
                           self.probes, "IProbes", "Add", text("Filter\\LowPass1\\Out"))
        kd20.call(kd20.call(self.probes, "IProbes", "Item", dbus.Int32(0)), "IProbe", "Delete")
        self.assertRefused("A probe is already connect to contact 'LowPass1\\Out'.", kd20.call,
                           self.probes, "IProbes", "Add", text("Filter\\LowPass1\\Out"))

    def probed(self):
        """Where the oscilloscope probes are, in the list's order ("CAM\\contact")."""
        places = []
        for probe in kd20.call(self.probes, "IProbes", "Items"):
            contact = kd20.get(probe, "IProbe", "Contact")
            parent = kd20.get(contact, "IContact", "Parent")
            owner = kd20.get(parent, "IIOCell" if "IOCell" in str(parent) else "ICam", "Name")
            places.append("%s\\%s" % (owner, kd20.get(contact, "IContact", "Name")))
        return places

    def test_the_bus_s_probe_changes_are_what_the_saved_circuit_keeps(self):
        # Each change (or refusal) leaves the list that a save writes: saved and opened
        # again, the probes are on the same contacts in the same order.
        path = os.path.join(WORK, "probes_by_bus.kd2")
        first = lambda: item(self.probes, "IProbes", dbus.Int32(0))  # noqa: E731
        edits = (
            ("added", lambda: kd20.call(self.probes, "IProbes", "Add",
                                        text("Filter\\LowPass1\\In"))),
            ("moved", lambda: kd20.set(first(), "IProbe", "Contact",
                                       text("Filter\\InputCell1\\Vpin"))),
            ("moved onto its own contact", lambda: kd20.set(first(), "IProbe", "Contact",
                                                            text("Filter\\InputCell1\\Vpin"))),
            ("deleted", lambda: kd20.call(first(), "IProbe", "Delete")),
            ("all deleted", lambda: kd20.call(self.probes, "IProbes", "DeleteAll")),
        )
        start = self.probed()
        self.assertEqual(len(start), 2, start)
        expected = {
            "added": ["LowPass1\\In"] + start,
            "moved": ["InputCell1\\Vpin"] + start,
            "moved onto its own contact": ["InputCell1\\Vpin"] + start,
            "deleted": start,
            "all deleted": [],
        }
        for name, edit in edits:
            edit()
            self.assertEqual(self.probed(), expected[name], name)
            if name == "moved":
                # Onto a contact that carries another probe: refused, nothing changes.
                self.assertRefused("A probe is already connect to contact '%s'." % start[0],
                                   kd20.set, first(), "IProbe", "Contact",
                                   text("Filter\\" + start[0]))
                self.assertEqual(self.probed(), expected[name], "refused")
            kd20.call(DOC, "IDocument", "SaveAs", path, {"addToRecentFiles": False})
            new_circuit()
            kd20.call(DOC, "IDocument", "Open", path, {"addToRecentFiles": False})
            self.assertEqual(self.probed(), expected[name], name + ", saved and opened")

    def test_a_selected_object_brings_its_probes_which_go_to_the_end_of_the_list(self):
        # The example's probes watch input cell 1's output and LowPass1's; a new one on the
        # cell's pin goes to the head of the list.
        start = self.probed()
        self.assertEqual(sorted(start), ["InputCell1\\Vout", "LowPass1\\Out"])
        kd20.call(self.probes, "IProbes", "Add", text("Filter\\InputCell1\\Vpin"))
        self.assertEqual(self.probed(), ["InputCell1\\Vpin"] + start)
        chip = item(CHIPS, "IChips", dbus.Int32(0))
        cell = item(kd20.get(chip, "IChip", "IOCells"), "IIOCells", "InputCell1")
        lowpass = item(cams_of(chip), "ICams", "LowPass1")
        # Selected, an object brings the probes on its contacts, each moved to the end of
        # the list in list order (so it draws last); selected again, nothing moves.
        on_cell = ["InputCell1\\Vpin", "InputCell1\\Vout"]
        steps = (
            (cell, "IIOCell", ["LowPass1\\Out"] + on_cell),
            (cell, "IIOCell", ["LowPass1\\Out"] + on_cell),
            (lowpass, "ICam", on_cell + ["LowPass1\\Out"]),
        )
        for obj, iface, expected in steps:
            kd20.set(obj, iface, "Selected", True)
            self.assertEqual(self.probed(), expected, obj)
        # Selected probes deleted leave the selection: the CAM selected again and the
        # workspace cleared (which clears the selection) find none of them.
        kd20.call(item(self.probes, "IProbes", dbus.Int32(2)), "IProbe", "Delete")
        kd20.set(lowpass, "ICam", "Selected", False)
        kd20.set(lowpass, "ICam", "Selected", True)
        self.assertEqual(self.probed(), on_cell)
        kd20.call(self.probes, "IProbes", "DeleteAll")
        kd20.set(chip, "IChip", "Selected", True)
        kd20.call(APP + "/Workspace", "IWorkspace", "Clear")
        self.assertEqual(kd20.get(CHIPS, "IChips", "Count"), 0)
        self.assertEqual(self.probed(), [])

    def test_generator_settings_mark_the_document_and_keep_their_offsets(self):
        gen = item(self.gens, "ISignalGenerators", dbus.Int32(0))
        self.assertEqual(kd20.get(gen, "ISignalGenerator", "Type"), 1)
        for name, value in (("Amplitude", 0.25), ("Phase", 45.0), ("CommonModeOffset", 0.5),
                            ("Frequency", 3.5), ("DutyCycle", 25.0)):
            mark_saved()
            kd20.set(gen, "ISignalGenerator", name, dbus.Double(value))
            self.assertEqual(kd20.get(gen, "ISignalGenerator", name), value, name)
            self.assertTrue(modified(), name)
        mark_saved()
        kd20.set(gen, "ISignalGenerator", "WaveForm", dbus.Int32(2))
        self.assertTrue(modified(), "WaveForm")
        # One stored offset: single-ended, DCOffset is it and DifferentialOffset 2 less.
        kd20.set(gen, "ISignalGenerator", "DCOffset", dbus.Double(1.5))
        self.assertEqual(kd20.get(gen, "ISignalGenerator", "DifferentialOffset"), -0.5)
        kd20.set(gen, "ISignalGenerator", "DifferentialOffset", dbus.Double(0.25))
        self.assertEqual(kd20.get(gen, "ISignalGenerator", "DCOffset"), 2.25)
        kd20.set(gen, "ISignalGenerator", "Type", dbus.Int32(1))
        self.assertEqual(kd20.get(gen, "ISignalGenerator", "DCOffset") -
                         kd20.get(gen, "ISignalGenerator", "DifferentialOffset"), 2)
        kd20.set(gen, "ISignalGenerator", "PulsePeriod", dbus.Double(2.0))
        kd20.set(gen, "ISignalGenerator", "PulseDelay", dbus.Double(0.5))
        self.assertRefused("PulseWidth must be less than or equal to PulsePeriod - PulseDelay. "
                           "(1.5s)", kd20.set, gen, "ISignalGenerator", "PulseWidth",
                           dbus.Double(1.75))
        self.assertRefused("PulseWidth must be greater than 0.", kd20.set, gen,
                           "ISignalGenerator", "PulseWidth", dbus.Double(-0.5))
        kd20.set(gen, "ISignalGenerator", "PulseWidth", dbus.Double(1.5))
        self.assertRefused("PulseDelay must be less than or equal to PulsePeriod - PulseWidth. "
                           "(0.5s)", kd20.set, gen, "ISignalGenerator", "PulseDelay",
                           dbus.Double(0.75))
        self.assertRefused("PulsePeriod must be greater than 0.", kd20.set, gen,
                           "ISignalGenerator", "PulsePeriod", dbus.Double(-1))

    def test_generator_add_refusals(self):
        self.assertRefused("The specified positive contact is inconsistant with the "
                           "kdSingleNegative type.", kd20.call, self.gens, "ISignalGenerators",
                           "Add", text("Filter\\InputCell2\\Vpin"), {"genType": dbus.Int32(2)})
        self.assertRefused("The positive input contact of the iocell already has a voltage "
                           "source.", kd20.call, self.gens, "ISignalGenerators", "Add",
                           text("Filter\\InputCell1\\Vpin"), {"genType": dbus.Int32(1)})
        self.assertRefused("No such CAM \"Filter\\Nothing\"", kd20.call, self.gens,
                           "ISignalGenerators", "Add", text("Filter\\Nothing\\Vpin"), {})
        self.assertEqual(kd20.get(self.gens, "ISignalGenerators", "Count"), 1)
        second = kd20.call(self.gens, "ISignalGenerators", "Add",
                           text("Filter\\InputCell2\\Vpin"), {"genType": dbus.Int32(1)})
        self.assertEqual(item(self.gens, "ISignalGenerators", dbus.Int32(0)), second,
                         "the newest first")
        self.assertRefused("The positive input contact of the iocell already has a voltage "
                           "source.", kd20.set, second, "ISignalGenerator", "PrimaryContact",
                           text("Filter\\InputCell1\\Vpin"))


    def test_an_input_of_one_pin_takes_a_single_ended_generator_without_a_type(self):
        # The first family's input cells have one pin: no pair for a differential generator.
        pin = text("Filter\\InputCell2\\Vpin")
        no_pair = ("A differential signal generator needs a pair of input contacts; this "
                   "contact has none.")
        self.assertRefused(no_pair, kd20.call, self.gens, "ISignalGenerators", "Add", pin,
                           {"genType": dbus.Int32(0)})
        self.assertEqual(kd20.get(self.gens, "ISignalGenerators", "Count"), 1)
        gen = kd20.call(self.gens, "ISignalGenerators", "Add", pin, {})
        self.assertEqual(kd20.get(self.gens, "ISignalGenerators", "Count"), 2)
        self.assertEqual(kd20.get(gen, "ISignalGenerator", "Type"), 1)
        self.assertEqual(kd20.get(kd20.get(gen, "ISignalGenerator", "PrimaryContact"),
                                  "IContact", "Name"), "Vpin")
        # Single-ended on the first family: the offset is the chip's mid-level.
        self.assertEqual(kd20.get(gen, "ISignalGenerator", "DCOffset"), 2.0)
        # The pin taken: the refusal is the single-ended one, no longer about a pair.
        self.assertRefused("The positive input contact of the iocell already has a voltage "
                           "source.", kd20.call, self.gens, "ISignalGenerators", "Add", pin, {})
        self.assertRefused(no_pair, kd20.set, gen, "ISignalGenerator", "Type", dbus.Int32(0))
        self.assertRefused("The IOCell has no negative input contact.", kd20.set, gen,
                           "ISignalGenerator", "Type", dbus.Int32(2))
        self.assertEqual(kd20.get(gen, "ISignalGenerator", "Type"), 1)


class ChipsClocksAndCams(Errors):
    """Two first-family chips A and B with a biquad F each, a second-family chip N."""

    def setUp(self):
        new_circuit()
        self.a = kd20.call(CHIPS, "IChips", "Add", dbus.Int32(0),
                           {"Name": "A", "posX": dbus.Double(0), "posY": dbus.Double(0)})
        self.b = kd20.call(CHIPS, "IChips", "Add", dbus.Int32(0), {"Name": "B"})
        self.fa = add_cam(cams_of(self.a), "KorvaneZephan\\FilterBiquad", "F")
        # The same name in another chip is accepted.
        self.fb = add_cam(cams_of(self.b), "KorvaneZephan\\FilterBiquad", "F")

    def realised(self, cam):
        return [kd20.get(parameter(cam, "F0"), "ICamParameter", name)
                for name in ("Realized", "UpperLimit", "LowerLimit")]

    def test_a_clock_change_reruns_the_equations_of_that_chip_s_cams_only(self):
        kd20.set(parameter(self.fa, "F0"), "ICamParameter", "Value", dbus.Double(1.0))
        kd20.set(parameter(self.fb, "F0"), "ICamParameter", "Value", dbus.Double(1.0))
        before_a, before_b = self.realised(self.fa), self.realised(self.fb)
        self.assertEqual(before_a, before_b)
        clock0 = item(kd20.get(self.a, "IChip", "Clocks"), "IChipClocks", dbus.Int32(0))
        self.assertEqual(kd20.get(clock0, "IChipClock", "Type"), 0)
        divider = kd20.get(clock0, "IChipClock", "Divider")
        mark_saved()
        kd20.set(clock0, "IChipClock", "Divider", dbus.Int32(divider * 2 if divider > 1 else 2))
        self.assertTrue(modified())
        after_a = self.realised(self.fa)
        self.assertNotEqual(after_a, before_a, "F on A follows its chip's clock")
        self.assertEqual(self.realised(self.fb), before_b, "F on B is untouched")
        kd20.set(clock0, "IChipClock", "Divider", dbus.Int32(divider))
        self.assertEqual(self.realised(self.fa), before_a)

    def test_a_new_master_clock_is_saved_with_the_clocks_it_divides(self):
        """The master clock's put on a chip of each family: the saved circuit keeps the new
        master clock and every kept frequency that divides it (system and chopper clocks) over
        its unchanged divisor."""
        n = kd20.call(CHIPS, "IChips", "Add", dbus.Int32(9), {"Name": "N"})
        derived = {
            "Zephan": {"ZephanSystemClockFrequency": "ZephanSystemDivisor",
                       "ZephanChopperClockFrequency": "ZephanChopperDivisor"},
            "Nimb": {"NimbSys1ClockFrequency": "NimbSys1Divisor",
                     "NimbSys2ClockFrequency": "NimbSys2Divisor",
                     "NimbChopperClockFrequency": "NimbChopperDivisor"}}
        for chip in (self.a, n):
            master = item(kd20.get(chip, "IChip", "Clocks"), "IChipClocks", text("master"))
            kd20.set(master, "IChipClock", "Frequency", dbus.Double(3000.0))
            self.assertEqual(kd20.get(master, "IChipClock", "Frequency"), 3000.0)
        path = os.path.join(WORK, "master-clock.kd2")
        kd20.call(DOC, "IDocument", "SaveAs", path, {"addToRecentFiles": False})
        unpacked = subprocess.run([os.path.join(os.path.dirname(KD20), "kd2"), "unpack", path],
                                  check=True, capture_output=True, text=True).stdout
        # The chips' clock settings, a group from each master clock's line on.
        chips = []
        for line in unpacked.splitlines():
            name, _, value = line.partition(" DOUBLE_VARIABLE: ")
            if not value:
                continue
            name = name.strip('"')
            if name.endswith("MasterClockFrequency"):
                chips.append({})
            if chips:
                chips[-1][name] = float(value)
        for family, clocks in derived.items():
            kept = [c for c in chips if c.get(family + "MasterClockFrequency") == 3000.0]
            self.assertEqual(len(kept), 1, family)
            for frequency, divisor in clocks.items():
                self.assertAlmostEqual(kept[0][frequency], 3000.0 / kept[0][divisor], 9, frequency)

    def test_chip_moves(self):
        self.assertEqual((kd20.get(self.a, "IChip", "Left"), kd20.get(self.a, "IChip", "Top")),
                         (0, 0))
        kd20.set(self.a, "IChip", "Left", dbus.Double(0.5))
        kd20.set(self.a, "IChip", "Top", dbus.Double(0.25))
        # The chip moves as a drag does, by whole pixels (a tenth of a unit at zoom 1): two
        # and a half pixels down are three.
        self.assertAlmostEqual(kd20.get(self.a, "IChip", "Left"), 0.5, delta=1e-9)
        self.assertAlmostEqual(kd20.get(self.a, "IChip", "Top"), 0.3, delta=1e-9)

    def test_cams_fill_a_chip_move_and_leave_per_chip(self):
        cams = cams_of(self.a)
        kept = kd20.get(cams, "ICams", "Count")
        while True:
            try:
                add_cam(cams, "KorvaneZephan\\FilterBiquad")
            except dbus.DBusException as e:
                self.assertEqual(e.get_dbus_message(),
                                 "Not enough resources in chip A for CAM KorvaneZephan\\FilterBiquad")
                break
            self.assertLess(kd20.get(cams, "ICams", "Count"), 20)
        full = kd20.get(cams, "ICams", "Count")
        self.assertGreater(full, kept)
        self.assertEqual(len(kd20.call(cams, "ICams", "Items")), full, "the failed Add left nothing")
        second = item(cams, "ICams", dbus.Int32(1))
        self.assertRefused("Invalid name, or already a CAM with the name \"F\"", kd20.set, second,
                           "ICam", "Name", "F")
        # The CAMs placed one after another do not overlap: each can be put where it is.
        for cam in kd20.call(cams, "ICams", "Items"):
            for edge in ("Top", "Left"):
                where = kd20.get(cam, "ICam", edge)
                kd20.set(cam, "ICam", edge, dbus.Double(where))
                self.assertEqual(kd20.get(cam, "ICam", edge), where)
        kd20.call(cams, "ICams", "DeleteAll")
        self.assertEqual(kd20.get(cams, "ICams", "Count"), 0)
        self.assertEqual(kd20.call(cams_of(self.b), "ICams", "Items"), [self.fb])
        self.assertEqual(kd20.get(self.fb, "ICam", "Name"), "F")

    def test_a_cam_in_no_chip_has_no_chip_clock(self):
        loose = add_cam(kd20.get("/Application/Workspace", "IWorkspace", "Cams"),
                        "KorvaneZephan\\FilterBiquad", "Loose")
        self.assertEqual(kd20.get(loose, "ICam", "Parent"), "/Application/Workspace")
        clock = item(kd20.get(loose, "ICam", "Clocks"), "ICamClocks", "A")
        self.assertRefused("CAM \"Loose\" is not inside a chip, and is not associated with a chip "
                           "clock.", kd20.get, clock, "ICamClock", "ChipClock")
        self.assertRefused("CAM \"Loose\" is not inside a chip, and cannot be associated with a "
                           "chip clock.", kd20.set, clock, "ICamClock", "ChipClock", text("clock 1"))

    def test_io_cells_stay_put_and_carry_parameters(self):
        cell = item(kd20.get(self.a, "IChip", "IOCells"), "IIOCells", "InputCell1")
        for edge in ("Top", "Left"):
            self.assertRefused("Cannot move IOCells.", kd20.set, cell, "IIOCell", edge,
                               kd20.get(cell, "IIOCell", edge))
        kd20.set(cell, "IIOCell", "Selected", True)
        self.assertTrue(kd20.get(cell, "IIOCell", "Selected"))
        kd20.set(cell, "IIOCell", "Selected", False)
        self.assertFalse(kd20.get(cell, "IIOCell", "Selected"))
        gain = item(kd20.get(cell, "IIOCell", "Parameters"), "ICamParameters", "G")
        self.assertEqual(kd20.get(gain, "ICamParameter", "Name"), "G")
        self.assertEqual(kd20.get(gain, "ICamParameter", "Parent"), cell)
        mode = item(kd20.get(cell, "IIOCell", "Options"), "ICamOptions", "Mode")
        kd20.set(mode, "ICamOption", "SelectedChoice", "Amplifier and filter")
        self.assertEqual(kd20.get(mode, "ICamOption", "SelectedChoice"), "Amplifier and filter")
        kd20.set(mode, "ICamOption", "SelectedChoice", "Bypass")

    def test_a_contact_that_an_option_takes_away_comes_back_as_the_same_object(self):
        nimb = kd20.call(CHIPS, "IChips", "Add", dbus.Int32(9), {"Name": "N"})
        cell = item(kd20.get(nimb, "IChip", "IOCells"), "IIOCells", "IOCell1")
        vout = contact(cell, "Vout", "IIOCell")
        direction = item(kd20.get(cell, "IIOCell", "Options"), "ICamOptions", "Direction")
        choice = item(kd20.get(direction, "ICamOption", "Choices"), "ICamOptionChoices", "Output")
        self.assertFalse(kd20.get(choice, "ICamOptionChoice", "Disabled"))
        kd20.set(choice, "ICamOptionChoice", "Selected", True)
        self.assertEqual(kd20.get(choice, "ICamOptionChoice", "Name"), "Output")
        for member in ("Name", "Type", "WireMesh"):
            self.assertRefused("\"Vout\" is not currently a valid contact.", kd20.get, vout,
                               "IContact", member)
        self.assertRefused("No such contact: Vout", item, kd20.get(cell, "IIOCell", "Contacts"),
                           "IContacts", "Vout")
        kd20.set(direction, "ICamOption", "SelectedChoice", "Input")
        self.assertEqual(kd20.get(vout, "IContact", "Name"), "Vout")
        self.assertEqual(contact(cell, "Vout", "IIOCell"), vout)
        self.assertIsInstance(kd20.get(direction, "ICamOption", "Description"), dbus.String)


    def test_the_second_familys_io_cells_offer_their_filter_and_the_chopper(self):
        nimb = kd20.call(CHIPS, "IChips", "Add", dbus.Int32(9), {"Name": "Paths"})
        cells = kd20.get(nimb, "IChip", "IOCells")
        left, right = item(cells, "IIOCells", "IOCell1"), item(cells, "IIOCells", "IOCell3")

        def path(cell):
            return item(kd20.get(cell, "IIOCell", "Options"), "ICamOptions", "Input")

        def choices(cell):
            listed = kd20.get(path(cell), "ICamOption", "Choices")
            count = kd20.get(listed, "ICamOptionChoices", "Count")
            return [str(kd20.get(item(listed, "ICamOptionChoices", dbus.Int32(i)),
                                 "ICamOptionChoice", "Name")) for i in range(count)]

        def gain(cell):
            return item(kd20.get(cell, "IIOCell", "Parameters"), "ICamParameters", "G")

        self.assertEqual(choices(left), ["Bypass", "Filter"])
        self.assertEqual(choices(right), ["Bypass", "Filter", "Chopper amplifier"])
        # Only the right-hand cells, whose pins the chopper can take, offer it.
        self.assertRefused("\"Chopper amplifier\" is not a valid choice.", kd20.set, path(left),
                           "ICamOption", "SelectedChoice", "Chopper amplifier")
        kd20.set(path(left), "ICamOption", "SelectedChoice", "Filter")
        self.assertEqual(kd20.get(path(left), "ICamOption", "SelectedChoice"), "Filter")
        self.assertRefused("No such parameter: G", gain, right)
        kd20.set(path(right), "ICamOption", "SelectedChoice", "Chopper amplifier")
        # The gain in steps of 10 dB, a request beyond the range held at its limit.
        for asked, realised in ((40, 31.62), (100, 100), (5000, 1000), (0.01, 1)):
            kd20.set(gain(right), "ICamParameter", "Value", dbus.Double(asked))
            self.assertEqual(kd20.get(gain(right), "ICamParameter", "Realized"), realised)
        self.assertEqual(kd20.get(gain(right), "ICamParameter", "UpperLimit"), 1000)
        kd20.set(path(right), "ICamOption", "SelectedChoice", "Bypass")
        self.assertRefused("No such parameter: G", gain, right)
        kd20.call(nimb, "IChip", "Delete")

class ZzEveryMember(unittest.TestCase):
    """Runs last: every member of the circuit objects' interfaces was called."""
    maxDiff = None

    def test_every_member_of_every_object_interface_is_called(self):
        # The document cases of bus_test.py call the rest (ctest runs that test first).
        calls = os.path.join(os.path.dirname(WORK), CALLS_FILE)
        if not os.path.exists(calls):
            self.skipTest("bus_test.py has not run: its calls are not known")
        with open(calls) as f:
            theirs = {tuple(line.split()) for line in f if line.strip()}
        self.assertEqual(
            uncalled_members(CALLED | theirs | CALLED_IN_PROCESS, OBJECT_INTERFACES), {})


if __name__ == "__main__":
    unittest.main(verbosity=2)
