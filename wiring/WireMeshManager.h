// WireMeshManager: the nets (meshes) of the open circuit
// (Singleton<WireMeshManager>).
//
// A net is one equipotential: the compound wires and wire nodes joined to each
// other, with the chip it lies on, the contact that drives it (or a reference
// contact at a wire end when none drives it) and its name, shown in a label
// beside one of its wires. Nets are addressed by a stable index: an entry that
// falls out of use stays in the array, marked free, and NewMesh hands it out
// again; the array only shrinks in RemoveAll. Every wire and wire node stores
// the index of its net as its net id (-1 = none).
//
// Membership is by object id, so a deleted member reads as gone; every walk
// skips such ids. The manager keeps the nets consistent while wires come and
// go: a wire that links two nets joins them, a wire whose removal cuts a net in
// two splits it (whether or not a contact drives it), a net without compound
// wires is freed.
//
// Failures: entry accessors throw std::invalid_argument for an index outside
// the array (RemoveObjectFromMesh ignores one, GetMeshDrawable answers null);
// ConnectContacts throws KvError with the system's refusal text and changes
// nothing then.
//
// The net block of the circuit file is read and written here too
// (WireMeshFile.cpp; docs/file-formats.md, "Net block").
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circuit/Contact.h"
#include "foundation/GenericVariable.h"
#include "foundation/GrafUtil.h"
#include "wiring/MeshLabel.h"

class CompoundWire;
class WireNode;
class WireSheet;
class chip;
class cStdioFileArray;

// Those that listen to nets (the automation's collection of net objects).
// Where a new wire is to meet a wire: on that wire, at its point nearest to
// the sheet point.
struct WireJunction {
    CompoundWire* wire = nullptr;
    DPoint at;
};

class MeshObserver {
public:
    virtual ~MeshObserver() = default;
    virtual void MeshAdded(int first, int last) = 0; // first = last: that net came into use
    virtual void MeshRemoved(int index) = 0;         // the net was freed
    virtual void AllMeshesRemoved() = 0;             // every net is about to be destroyed
};

// One net.
struct MeshEntry {
    MeshEntry();
    std::vector<int> memberIds;   // compound wires and wire nodes
    std::vector<int> memberTypes; // their object types (3 node, 5 wire), parallel
    std::unique_ptr<MeshLabel> label;
    int chipId = -1;
    bool idsCurrent = false; // the chip and contact ids name objects in memory
    bool hasDriver = false;
    int activeContactId = -1; // the driver, else a reference contact; -1 none
    bool free = true;
};

class WireMeshManager {
public:
    static constexpr int kLabelHelpId = 1526;
    static constexpr const char* kBlockName = "KV20_wire_mesh";
    static constexpr const char* kReaderName = "reload_circuit.kd2";

    WireMeshManager();
    ~WireMeshManager();
    WireMeshManager(const WireMeshManager&) = delete;
    WireMeshManager& operator=(const WireMeshManager&) = delete;

    // ---- registry ----
    // Tells the observers, then destroys every entry and label.
    void RemoveAll();
    void AddObserver(MeshObserver* observer);
    void RemoveObserver(MeshObserver* observer);
    MeshEntry& GetEntry(int index);
    const MeshEntry& GetEntry(int index) const;
    bool IsValidIndex(int index) const { return index >= 0 && index < GetCount(); }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    bool SetSuspended(bool suspended);
    bool IsSuspended() const { return m_suspended; }
    // A net ready for members: the first free entry, else a new one. Named
    // "n1"; ids current unless read from a file. Stays free until its first
    // member arrives.
    int NewMesh(bool fromFile);
    void FreeMesh(int index);
    // Frees a net without compound wires (and deletes its nodes); while a
    // damaged net block is being dropped, deletes the net's wires first.
    void CleanupMesh(int index);
    void AfterLoadedWiresCleaned() {}

    // ---- membership ----
    // Adds the object, or returns the net that already holds it.
    int AddObjectToMesh(int id, int index);
    int AddToMesh(Drawable* object, int index);
    void RemoveObjectFromMesh(int id, int index);
    void RemoveFromMesh(Drawable* object, int index);
    // The net whose members hold the id, or -1.
    int FindMeshOf(int id) const;
    int MergeMeshes(int keep, int absorb);
    int SplitMesh(Drawable* wire, int index);
    // Joins two contacts with a new wire (throws KvError on refusal). A contact
    // that holds a wire is reached through a junction node: where the end's
    // junction says (given per end, a and b: a wire of that contact's net and
    // the point nearest to which the node goes on it), else on the net's wire
    // nearest the other end's centre.
    bool ConnectContacts(Contact* a, Contact* b,
                         const std::array<std::optional<WireJunction>, 2>& junctions = {});
    // The contacts (not wire nodes) at the ends of the net's wires, end 0 before
    // end 1, wires in member order.
    void GetContactsOfMesh(int index, std::vector<Contact*>& out) const;
    // The net's live compound wires, in member order.
    std::vector<CompoundWire*> GetWiresOfMesh(int index) const;
    // The live wire nodes of the net, in member order.
    std::vector<WireNode*> GetNodesOfMesh(int index) const;
    IRect GetMeshBounds(int index) const;

    // ---- driver, chip, colour ----
    bool HasDriver(int index) const;
    // The active contact, or null (also for an index outside the array). A
    // stored id that names no object drops the driver and picks a reference.
    Drawable* GetMeshDrawable(int index);
    void ChooseReferenceContact(int index);
    chip* GetMeshChip(int index) const;
    // Sets the chip and makes the name unique on it.
    void SetMeshChip(int index, Drawable* chipObject);
    void AssignMeshChipFromPosition(int index);
    void SetMeshColour(int index, KvColour colour);
    KvColour GetMeshColour(int index) const;

    // ---- names and labels ----
    std::string GetMeshName(int index) const;
    void SetMeshName(int index, const std::string& name);
    // False when another net in use on the same chip has exactly this name.
    bool IsMeshNameUnique(const std::string& name, int index) const;
    // The leading non-digits of the name followed by the first free counter.
    void MakeUniqueMeshName(std::string& name, int index) const;
    // The check of an in-place edit: forbidden characters (with their
    // message) and uniqueness on the chip.
    bool ValidateMeshName(const std::string& name, int index) const;
    MeshLabel* GetMeshNameLabel(int index);
    void UpdateMeshNameLabel(int index, bool replace);
    void RebuildLabelPaths(int index);
    // The wire of the net nearest to p (the probe node is left on it).
    CompoundWire* NearestWireOfMesh(const DPoint& p, WireNode* probe, int index,
                                    Drawable* excludeOwner, Drawable* excludeWire);
    DPoint PlaceLabelNearPoint(const DPoint& p, int index, CompoundWire** host);
    // Moves the net's label, when its text box covers a CAM or another net's
    // label, to the nearest free spot beside one of the net's wires (it stays where it is
    // when there is none).
    void KeepLabelClear(int index);
    CompoundWire* WireUnderObjectOfMesh(Drawable* probe, int index, Drawable* excludeOwner,
                                        Drawable* excludeWire);
    void ShowAllLabels(bool shown);
    // True when some labels of nets in use are shown and others hidden.
    bool GetLabelDisplayState(bool& allShown) const;
    void DrawNameLabels(GrafUtil& layer);

    // ---- selection and clipboard support ----
    void MoveMesh(int index, const DPoint& offset);
    bool IsMeshFullySelected(int index) const;
    void CollectPastedWires(std::vector<CompoundWire*>& out);

    // ---- the net block (WireMeshFile.cpp) ----
    // Appends the block of every net (index 0 upward).
    void SaveToLines(LineArray& lines);
    void WriteMeshBlock(int index, LineArray& lines);
    // Reads every net block from the position on; true when at least one was
    // read. The position ends ten lines before the end of the last block read.
    bool LoadFromCircuitFile(const LineArray& lines, int& pos, WireSheet* sheet);
    bool ReadNextMeshBlock(const LineArray& lines, int& pos, WireSheet* sheet);
    void ParseMeshBlock(const LineArray& lines, int start, int end, WireSheet* sheet, int index);
    int ReadMeshVariables(cStdioFileArray& source, int index);
    // For circuits without net blocks: nets from the wires' stored net ids.
    void RebuildMeshesFromWires(const std::vector<CompoundWire*>& wires);
    void TranslateMeshIds();
    void RefreshMeshReferences(int index, bool pasted);
    // The driver of every net in use found again from the contacts at its
    // wires' ends (a load makes the CAMs' contacts after the nets are read).
    void RefreshDrivers();
    bool NoNetBlockRead() const { return m_noNetBlockRead; }
    bool WiresCorrupted() const { return m_wiresCorrupted; }
    // Errors of the last LoadFromCircuitFile (premature ends, with line numbers).
    const std::string& GetReadErrors() const { return m_readErrors; }

private:
    Drawable* Lookup(int id) const;
    void ApplyNewLabelDefaults(MeshEntry& e) const;
    void MoveConnectedPart(Drawable* start, Drawable* excluded, int from, int to);
    void NotifyAdded(int index);
    void NotifyRemoved(int index);

    std::vector<std::unique_ptr<MeshEntry>> m_entries;
    bool m_suspended = false;
    bool m_noNetBlockRead = false;
    bool m_wiresCorrupted = false;
    bool m_discardCurrentNet = false;
    std::vector<MeshObserver*> m_observers;
    std::string m_readErrors;
    mutable int m_lookupDepth = 0;
    int m_cleaningIndex = -1; // the net CleanupMesh is working on
};

// Suspends the net manager for a scope and restores the previous value.
class MeshSuspension {
public:
    MeshSuspension();
    ~MeshSuspension();
    MeshSuspension(const MeshSuspension&) = delete;
    MeshSuspension& operator=(const MeshSuspension&) = delete;

private:
    bool m_previous;
};

// Installs the nets' services into the contacts and the wire nodes (the
// driving contact of a contact's net, the router line of a net from its
// driving contact (wiring/NetRouterLine.h); a node leaving its net). The
// manager calls it when it is made.
void InstallMeshServices();
