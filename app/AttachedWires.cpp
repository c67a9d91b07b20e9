/*
 * Finds the wire ends that an object owns and takes them through the three stages of a move:
 * prepare, follow and finish. Each stage gathers the attached ends afresh into a list of its own
 * and then works through that list, because handling one end can remove wires from the sheet.
 * Before a wire is touched it is looked up in the sheet again, so an entry gone stale is skipped.
 */
#include "app/AttachedWires.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "circuit/Contact.h"
#include "circuit/ContactTypes.h"
#include "document/DeleteState.h"
#include "document/SchematicSheet.h"
#include "wiring/CompoundWire.h"

namespace {

// The attached ends: (wire, end) pairs in the order of the sheet's list.
std::vector<std::pair<CompoundWire*, int>> AttachedEnds(SchematicSheet& sheet, Drawable* object,
                                                        bool chipPinOnly) {
    std::vector<std::pair<CompoundWire*, int>> ends;
    if (!object)
        return ends;
    // A wire with both ends on the object yields two entries, end 0 and then end 1.
    for (CompoundWire* w : sheet.GetWires())
        for (int end = 0; end < 2; ++end) {
            if (w->GetEndOwner(end) != object)
                continue;
            Contact* c = w->GetEndContact(end);
            if (chipPinOnly && (!c || !IsChipPinContactType(c->GetContactType())))
                continue;
            ends.emplace_back(w, end);
        }
    return ends;
}

// Compares the pointer only and never follows it, so it may be asked about a wire already deleted.
bool StillListed(SchematicSheet& sheet, CompoundWire* w) {
    const auto& wires = sheet.GetWires();
    return std::find(wires.begin(), wires.end(), w) != wires.end();
}

} // namespace

void PrepareAttachedWires(SchematicSheet& sheet, Drawable* object, bool chipPinOnly) {
    for (auto [w, end] : AttachedEnds(sheet, object, chipPinOnly))
        if (StillListed(sheet, w))
            w->PrepareEndDrag(end);
}

void FollowAttachedWires(SchematicSheet& sheet, Drawable* object, bool chipPinOnly) {
    for (auto [w, end] : AttachedEnds(sheet, object, chipPinOnly)) {
        if (!StillListed(sheet, w))
            continue;
        sheet.BuildObjectRectList();
        w->DragEnd(end, false);
    }
}

void FinishAttachedWires(SchematicSheet& sheet, Drawable* object, bool findPartner,
                         bool chipPinOnly) {
    Drawable* chipOfObject = object ? object->GetOwner() : nullptr;
    for (auto [w, end] : AttachedEnds(sheet, object, chipPinOnly)) {
        if (!StillListed(sheet, w))
            continue;
        w->SetEditFlag(false);
        w->Invalidate();
        // Removing a wire here leaves its second entry stale, if it has one; the check at the top
        // of the loop then passes over it.
        if (!chipPinOnly && (!chipOfObject || w->GetOwner() != chipOfObject)) {
            DeleteState remover(sheet);
            remover.RemoveWire(w);
            remover.TidyWireNodes(false);
            continue;
        }
        w->EndEndDrag(end, findPartner);
    }
}
