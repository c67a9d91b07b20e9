// The router line of a net: what chip::RouteChip hands the router for one drawn
// equipotential (Contact::getEquiPotentialContactConnectionsForRouter, installed by
// InstallMeshServices).
//
// A line names one source end and then every receiving end of the net on the
// source's chip, each end a triple of tokens:
//
//   <virtual CAB> <sub-netlist id> <node>   <virtual CAB> <sub-netlist id> <node> ...
//   \___________ source end ___________/   \______ receiving end, repeated ______/
//
// The end of a contact:
//   - a pin of an ordinary CAM: one triple per cell of the CAM's current netlist
//     that holds the pin's node (CAMg::GetCellsOfNode): the cell's CAB, the
//     router index the chip gave that cell, the pin name (a pin's node in its
//     sub-netlist has the pin's name);
//   - the in-chip side of an IO cell: "0 0 <name>", where the name is, in the
//     first family, the cell's instance name ("InputCell1" .. "InputCell4",
//     "OutputCell1", "OutputCell2", "AuxiliaryCell"); in the second family the
//     instance name, "_" and the pin: the contact's own name when it is one of the
//     pin words the router reads ("In", "In1", "In2", "Out", "Out1", "Out2"), else
//     "In" for a pin that drives into the chip and "Out" for one that the chip
//     drives ("IOCell1_In", "IOCell3_Out").
//
// Only the net's driving contact gives the line: an in-chip output contact (not a
// chip pin) whose source triple is the first triple of its end; the other cells
// of its own CAM that read the pin's node follow as receiving ends (the CAM's
// internal routes leave out the nets of its contacts). A DC voltage source's
// line has its source end replaced by "0 0 vsource_<polarity>"
// (CAMg::MakeDcSourceRouteLine). Receiving contacts, chip pins (outside the
// chip's routing), wire nodes and contacts on other chips give no line and are
// no receiving end; a net that ends up with no receiving end gives no line.
#pragma once

#include <string>
#include <vector>

class Contact;

// One end of a router line.
struct RouterLineEnd {
    int cab = 0;   // virtual CAB 1..4, 0 outside a CAB
    int camId = 0; // the chip's router index of the cell, 0 outside a CAM
    std::string node;
    bool operator==(const RouterLineEnd&) const = default;
};

// The ends of one contact, as above; empty when the contact has no end (a chip
// pin, a wire node, a contact without a CAM, a pin whose node no cell holds).
std::vector<RouterLineEnd> RouterLineEndsOfContact(const Contact& contact);

// The router line of the contact's net when the contact drives it; false (and
// the line empty) otherwise.
bool NetRouterLine(const Contact& contact, std::string& line);
