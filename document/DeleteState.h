// DeleteState: the one place that removes sheet objects cleanly, model side.
//
// A caller makes one on the stack for the sheet whose lists it edits, calls
// one or more operations and lets it go; it holds nothing of its own and
// changes nothing on screen by itself. It keeps wires, wire nodes, nets, probe
// records and resource meters consistent:
//
//   RemoveWire          one wire of the sheet (clearing the source links of its
//                       in-chip input ends; the net's label is laid out again)
//   RemoveBrokenWires   every wire whose end contact no longer resolves, then
//                       the nodes left without wires
//   TidyWireNodes       nodes with fewer than three wires: a node with two
//                       wires joins them into one wire; then the broken wires
//   DeleteNode          one node (its two wires joined first)
//   DeleteCam, DeleteChip, the probes, the chips' active flags
//
// The window's edit states (the selection's delete, the drop) call it too.
#pragma once

class CAMg;
class CompoundWire;
class SchematicSheet;
class WireNode;
class chip;

class DeleteState {
public:
    explicit DeleteState(SchematicSheet& sheet) : m_sheet(sheet) {}

    // A wire that is not in the sheet's list is left alone.
    void RemoveWire(CompoundWire* w);
    void RemoveBrokenWires();
    // Removes every node of type 33 with fewer than three wires that is not
    // sliding on a partner (any such node with force); without force, then
    // the wires broken by it.
    void TidyWireNodes(bool force);
    void DeleteNode(WireNode* node);
    void DeleteCam(CAMg* cam);
    void DeleteChip(chip* c);
    // Probe records by index in the sheet's lists, with their live probes (a
    // scope probe frees its channel). 1 when found, else 0.
    int RemoveGeneratorProbe(int index);
    int RemoveOscilloscopeProbe(int index);
    // Scope probes whose object is gone, generator probes whose contact is gone.
    void RemoveDanglingProbes();
    void DeactivateAllChips();
    void ActivateChip(chip* c);

private:
    SchematicSheet& m_sheet;
};
