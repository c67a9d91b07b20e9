/*
 * Removes wires, wire nodes, CAMs, chips and probe records from the sheet's lists and the manager
 * singletons, and refreshes what depended on them, such as net labels and resource panels.
 * Broken-wire removal and node tidying call each other: a lost wire can leave a node with too few
 * wires, and a removed node can break further wires. Each round follows at least one deletion, so
 * the chain ends at the first pass that finds nothing. Values needed after a deletion are read
 * from the object before it goes.
 */
#include "document/DeleteState.h"

#include <algorithm>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/ObjectRegistry.h"
#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"

namespace {

void MarkMeterDirty(Drawable* chipObject) {
    if (auto* c = dynamic_cast<chip*>(chipObject))
        if (ChipResourcePanel* panel = c->GetResourcePanel())
            panel->SetDirty();
}

// Both bounds count: 0 and 9 are inputs, -1 and 10 are not.
bool IsInChipInputType(int type) {
    return type >= 0 && type <= 9;
}

} // namespace

void DeleteState::RemoveWire(CompoundWire* w) {
    const auto& wires = m_sheet.GetWires();
    if (!w || std::find(wires.begin(), wires.end(), w) == wires.end())
        return;
    // The contacts are reached through the wire, so their links are cleared while it still exists.
    for (int end = 0; end < 2; ++end)
        if (Contact* c = w->GetEndContact(end))
            if (IsInChipInputType(c->GetContactType()))
                c->SetSourceLinkId(0);
    m_sheet.UnlinkWire(w);
    w->Invalidate();
    // Net index and owner are copied here because w cannot be read after the delete below.
    const int net = w->GetMeshIndex();
    Drawable* owner = w->GetOwner();
    delete w;
    auto& nets = Singleton<WireMeshManager>::Instance();
    if (nets.IsValidIndex(net))
        nets.UpdateMeshNameLabel(net, true);
    MarkMeterDirty(owner);
}

void DeleteState::RemoveBrokenWires() {
    bool removed = false;
    // Walks a copy, since RemoveWire takes entries out of the sheet's own list.
    for (CompoundWire* w : std::vector<CompoundWire*>(m_sheet.GetWires())) {
        if (w->GetEndContact(0) && w->GetEndContact(1))
            continue;
        RemoveWire(w);
        removed = true;
    }
    if (removed)
        TidyWireNodes(false);
}

void DeleteState::TidyWireNodes(bool force) {
    auto& nodes = Singleton<WireNodeManager>::Instance();
    // Ids are collected instead of pointers: deleting changes the manager's list, and the second
    // lookup skips a candidate that has gone meanwhile.
    std::vector<int> candidates;
    for (const auto& node : nodes)
        if (node->GetContactType() == kNodeContactType && node->GetWireCount() < 3 &&
            (force || !node->IsSlidingOnPartner()))
            candidates.push_back(node->GetObjectId());
    bool deleted = false;
    for (int id : candidates)
        if (WireNode* node = nodes.FindNode(id)) {
            DeleteNode(node);
            deleted = true;
        }
    // With force the chain stops here, and wires left broken stay until RemoveBrokenWires is
    // called.
    if (deleted && !force)
        RemoveBrokenWires();
}

void DeleteState::DeleteNode(WireNode* node) {
    if (!node)
        return;
    if (node->GetWireCount() == 2) {
        // The two wires become one: an unnamed helper wire takes the node's
        // third place and joins the other two.
        CompoundWire helper("", nullptr, nullptr);
        node->AttachWire(&helper, -2);
        helper.MergeAtNode(node);
        // The helper lives on the stack, so the node must let go of it before this block ends.
        node->DetachWire(&helper);
    }
    Singleton<WireNodeManager>::Instance().RemoveNode(node);
}

void DeleteState::DeleteCam(CAMg* cam) {
    auto& cams = Singleton<CAMManager>::Instance();
    if (!cam || !cams.Contains(cam))
        return;
    Drawable* owner = cam->GetOwner();
    cams.DeleteCam(cam);
    MarkMeterDirty(owner);
    m_sheet.SetModified();
    m_sheet.SetTracesStale();
}

void DeleteState::DeleteChip(chip* c) {
    if (!c)
        return;
    Singleton<ChipManager>::Instance().RemoveChip(c);
    m_sheet.SetModified();
    m_sheet.SetTracesStale();
}

int DeleteState::RemoveGeneratorProbe(int index) {
    auto& probes = m_sheet.GeneratorProbes();
    if (index < 0 || index >= static_cast<int>(probes.size()))
        return 0;
    const auto at = static_cast<std::size_t>(index);
    // A record with a live probe is handed over entirely to SheetProbes, whose answer becomes the
    // result; the lines below serve records without one.
    if (SheetProbes* live = m_sheet.GetLiveProbes(); live && probes[at].live)
        return live->Remove(probes[at].live.get()) ? 1 : 0;
    probes.Erase(at);
    m_sheet.InvalidateDeviceRect(IRect{}, true);
    return 1;
}

int DeleteState::RemoveOscilloscopeProbe(int index) {
    auto& probes = m_sheet.ScopeProbes();
    if (index < 0 || index >= static_cast<int>(probes.size()))
        return 0;
    const auto at = static_cast<std::size_t>(index);
    if (SheetProbes* live = m_sheet.GetLiveProbes(); live && probes[at].live)
        return live->Remove(probes[at].live.get()) ? 1 : 0;
    // The channel is read from the record, so it is freed before Erase.
    m_sheet.FreeScopeChannel(probes[at].channel);
    probes.Erase(at);
    m_sheet.InvalidateDeviceRect(IRect{}, true);
    return 1;
}

// The live probes look for their contacts themselves (they repair stored ids);
// a record kept as read goes when the object its block names is gone.
void DeleteState::RemoveDanglingProbes() {
    if (SheetProbes* live = m_sheet.GetLiveProbes())
        live->RemoveDangling();
    // An id of 0 or less names no object, and such a record is kept.
    auto gone = [](const ProbeRecord& p) {
        const int id = p.ContactId();
        return !p.live && id > 0 && !GetObjectById(id);
    };
    // After a removal the index stays: if record 1 of 0, 1, 2 goes, the old record 2 is examined
    // next at index 1.
    for (std::size_t i = 0; i < m_sheet.ScopeProbes().size();) {
        if (gone(m_sheet.ScopeProbes()[i]))
            RemoveOscilloscopeProbe(static_cast<int>(i));
        else
            ++i;
    }
    for (std::size_t i = 0; i < m_sheet.GeneratorProbes().size();) {
        if (gone(m_sheet.GeneratorProbes()[i]))
            RemoveGeneratorProbe(static_cast<int>(i));
        else
            ++i;
    }
}

void DeleteState::DeactivateAllChips() {
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        c->SetActive(false);
}

// At most one chip is active afterwards; null leaves none active.
void DeleteState::ActivateChip(chip* c) {
    DeactivateAllChips();
    if (c)
        c->SetActive(true);
    m_sheet.InvalidateDeviceRect(IRect{}, true);
}
