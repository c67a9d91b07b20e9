/*
 * Keeps a table of nets, where an entry lists its wires and nodes by object id next to a name
 * label, a reference contact and a chip. Ids are resolved through the object registry at use, so
 * objects may vanish while still listed. Adding a wire can join two nets and removing one can
 * split a net, unless the suspended flag is set. ConnectContacts checks a request, builds the wire
 * and its nodes and feeds them through the membership methods. An emptied slot is marked free and
 * reused, so indices held by wires and nodes stay valid. Label code then places the name beside
 * the net's wires.
 */
#include "wiring/WireMeshManager.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "foundation/KvAssert.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "wiring/CompoundWire.h"
#include "wiring/NetRouterLine.h"
#include "wiring/WireConnectivity.h"
#include "wiring/WireNode.h"
#include "wiring/WireNodeManager.h"
#include "wiring/WireSheet.h"

namespace {

// Falls back to default preferences while no sheet is active, so a net and its label can be made
// before a sheet exists.
const WirePreferences& Preferences() {
    static const WirePreferences defaults;
    WireSheet* sheet = GetActiveWireSheet();
    return sheet ? sheet->GetWirePreferences() : defaults;
}

bool SheetHasWindow() {
    WireSheet* sheet = GetActiveWireSheet();
    return sheet && sheet->HasWindow();
}

// The registry the translation hook was installed on (once per registry).
struct MeshHookState {
    ObjectRegistry* installedOn = nullptr;
};

// A null contact counts as not driving, so the results of GetEndContact can be passed in
// unchecked. IsNode follows the same rule.
bool Drives(const Contact* c) {
    return c && c->IsOutputType();
}

bool IsNode(const Contact* c) {
    return c && c->GetContactType() == kNodeContactType;
}

} // namespace

// The label is made with the entry and kept when the net is freed, which lets the methods below
// use it without a null test.
MeshEntry::MeshEntry() : label(Singleton<MeshLabelFactory>::Instance().Make()) {}

WireMeshManager::WireMeshManager() {
    InstallMeshServices();
}

WireMeshManager::~WireMeshManager() = default;

// ---- registry ------------------------------------------------------------------

Drawable* WireMeshManager::Lookup(int id) const {
    // Tries the id as given, then once more after translation. The depth counter stops a Lookup
    // made while TranslateObjectId runs from translating again, which could otherwise recurse
    // without end.
    if (Drawable* d = GetObjectById(id))
        return d;
    if (m_lookupDepth > 0)
        return nullptr;
    ++m_lookupDepth;
    Drawable* d = GetObjectById(TranslateObjectId(id));
    --m_lookupDepth;
    return d;
}

void WireMeshManager::RemoveAll() {
    // Walks a copy, because an observer may add or remove observers from inside its callback. The
    // callbacks run before the entries are cleared, so observers can still read the nets.
    for (MeshObserver* o : std::vector<MeshObserver*>(m_observers))
        o->AllMeshesRemoved();
    m_entries.clear();
}

void WireMeshManager::AddObserver(MeshObserver* observer) {
    // Null and already registered observers are ignored, so one observer is not told twice of the
    // same event.
    if (observer &&
        std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void WireMeshManager::RemoveObserver(MeshObserver* observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                      m_observers.end());
}

MeshEntry& WireMeshManager::GetEntry(int index) {
    // An index outside the table throws, while a free slot is accepted. Entries sit behind
    // unique_ptr, so a returned reference survives growth of the table and ends with RemoveAll.
    if (!IsValidIndex(index))
        throw std::invalid_argument("net index " + std::to_string(index) + " is outside the nets");
    return *m_entries[static_cast<std::size_t>(index)];
}

const MeshEntry& WireMeshManager::GetEntry(int index) const {
    return const_cast<WireMeshManager*>(this)->GetEntry(index);
}

// Hands back the old state so that MeshSuspension can restore it and nested suspensions work.
bool WireMeshManager::SetSuspended(bool suspended) {
    bool previous = m_suspended;
    m_suspended = suspended;
    return previous;
}

void WireMeshManager::ApplyNewLabelDefaults(MeshEntry& e) const {
    const WirePreferences& prefs = Preferences();
    e.label->SetFont(prefs.labelFace, prefs.labelWeight, prefs.labelItalic);
    e.label->SetScale(prefs.labelScale);
    e.label->SetMaxLength(MeshLabel::kDefaultMaxLength);
}

// Takes the lowest free slot before growing the table. A reused slot stays marked free until
// AddObjectToMesh puts a member in, so a second call before that returns the same index.
int WireMeshManager::NewMesh(bool fromFile) {
    int index = -1;
    for (int i = 0; i < GetCount(); ++i)
        if (m_entries[static_cast<std::size_t>(i)]->free) {
            index = i;
            break;
        }
    if (index < 0) {
        auto e = std::make_unique<MeshEntry>();
        ApplyNewLabelDefaults(*e);
        e->label->SetVisible(Preferences().showNewLabel);
        e->label->SetHelpId(kLabelHelpId);
        m_entries.push_back(std::move(e));
        index = GetCount() - 1;
    }
    MeshEntry& e = GetEntry(index);
    // A starting name that may clash with another net's. SplitMesh and SetMeshChip run it through
    // MakeUniqueMeshName afterwards.
    e.label->SetText("n1");
    e.label->SetVisible(Preferences().showNewLabel);
    // The index is bound as the validator's context, so an edited name is compared with the other
    // nets and not with this net itself.
    e.label->SetValidator(
        [](const std::string& text, int context) {
            return Singleton<WireMeshManager>::Instance().ValidateMeshName(text, context);
        },
        index);
    e.idsCurrent = !fromFile;
    return index;
}

void WireMeshManager::NotifyAdded(int index) {
    for (MeshObserver* o : std::vector<MeshObserver*>(m_observers))
        o->MeshAdded(index, index);
}

void WireMeshManager::NotifyRemoved(int index) {
    for (MeshObserver* o : std::vector<MeshObserver*>(m_observers))
        o->MeshRemoved(index);
}

// The slot stays in the table so that higher indices do not shift. Observers are told before the
// fields are reset and can still read the net's name and chip.
void WireMeshManager::FreeMesh(int index) {
    MeshEntry& e = GetEntry(index);
    NotifyRemoved(index);
    e.memberIds.clear();
    e.memberTypes.clear();
    e.free = true;
    e.hasDriver = false;
    e.activeContactId = -1;
    e.chipId = -1;
    e.idsCurrent = false;
    if (SheetHasWindow()) {
        e.label->SetVisible(false);
        e.label->Invalidate();
        ApplyNewLabelDefaults(e);
        // Position (0, 0) marks a label as not yet placed; UpdateMeshNameLabel then works out a
        // fresh spot instead of searching near the old one.
        e.label->SetPosition(DPoint(0, 0));
        e.label->SetText("");
    }
}

// A nested call for the net being cleaned returns at once, as removing its wires or nodes may lead
// back here. A nested call for another net goes ahead and restores the outer index when done.
void WireMeshManager::CleanupMesh(int index) {
    if (!IsValidIndex(index) || index == m_cleaningIndex)
        return;
    int outer = m_cleaningIndex;
    m_cleaningIndex = index;
    if (m_discardCurrentNet) {
        // The wires' destructors take them out of the net (and the sheet).
        for (CompoundWire* w : GetWiresOfMesh(index))
            if (GetObjectById(w->GetObjectId()) == w)
                delete w;
    }
    // Read again at this point because the discard step above may have emptied the net.
    bool hasWires = !GetWiresOfMesh(index).empty();
    if (!hasWires) {
        auto& nodes = Singleton<WireNodeManager>::Instance();
        for (WireNode* node : GetNodesOfMesh(index))
            nodes.RemoveNode(node);
        // Removing the last node may already have freed the net by way of RemoveObjectFromMesh.
        // The test keeps observers from hearing of the same removal twice.
        if (!GetEntry(index).free || !GetEntry(index).memberIds.empty())
            FreeMesh(index);
    }
    m_cleaningIndex = outer;
}

// ---- membership ----------------------------------------------------------------

int WireMeshManager::FindMeshOf(int id) const {
    // An id that is not registered gives -1 even if some net still lists it. The id is taken as it
    // stands, without the translation that Lookup tries.
    if (!GetObjectById(id))
        return -1;
    for (int i = 0; i < GetCount(); ++i) {
        const auto& ids = m_entries[static_cast<std::size_t>(i)]->memberIds;
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            return i;
    }
    return -1;
}

// An object belongs to one net at a time: if it is already listed, its present net is returned and
// the given index is ignored. To move an object, remove it first. After a join the wire's own mesh
// index, not the returned value, tells where it ended up.
int WireMeshManager::AddObjectToMesh(int id, int index) {
    int k = FindMeshOf(id);
    if (k != -1)
        return k;
    MeshEntry& e = GetEntry(index);
    Drawable* object = Lookup(id);
    e.memberIds.push_back(id);
    // An id that resolves to no object is still listed, with type 0, so that memberIds and
    // memberTypes keep the same length and positions.
    e.memberTypes.push_back(object ? object->GetObjectType() : 0);
    bool cameIntoUse = e.free;
    e.free = false;
    auto* w = dynamic_cast<CompoundWire*>(object);
    // While suspended, the object is just listed: the driver, the reference contact and joins are
    // left to the caller, as SplitMesh needs.
    if (w && !m_suspended) {
        Contact* e0 = w->GetEndContact(0);
        Contact* e1 = w->GetEndContact(1);
        // The first case that fits wins: a driving end becomes the net's active contact, a wire
        // between two nodes joins their nets, and otherwise the first end serves as reference if
        // the present one no longer resolves.
        if (Drives(e0)) {
            e.hasDriver = true;
            e.activeContactId = e0->GetObjectId();
        } else if (Drives(e1)) {
            e.hasDriver = true;
            e.activeContactId = e1->GetObjectId();
        } else if (IsNode(e0) && IsNode(e1)) {
            int m0 = FindMeshOf(e0->GetObjectId()), m1 = FindMeshOf(e1->GetObjectId());
            if (m0 != -1 && m1 != -1) {
                // The net at end 0 is kept. With end 0 on a node of net 2 and end 1 on a node of
                // net 5, net 5's members, this wire among them if it was added there, move to net
                // 2 and slot 5 is freed.
                int m = MergeMeshes(m0, m1);
                // Applying the net's own colour again paints the wires just taken over, which
                // still have the colour of their former net.
                SetMeshColour(m, GetMeshColour(m));
            }
        } else if (!Lookup(e.activeContactId) && e0) {
            e.activeContactId = e0->GetObjectId();
        }
    }
    if (cameIntoUse)
        NotifyAdded(index);
    return index;
}

int WireMeshManager::AddToMesh(Drawable* object, int index) {
    KV_ASSERT(object != nullptr);
    return AddObjectToMesh(object->GetObjectId(), index);
}

// A contact is not a member itself, so removing one means removing the wire attached to it. Wires
// and nodes are taken off the lists, and the net is then given a new reference, split or freed as
// needed.
void WireMeshManager::RemoveObjectFromMesh(int id, int index) {
    if (!IsValidIndex(index))
        return;
    Drawable* object = Lookup(id);
    if (object && object->GetObjectType() == kObjectContact) {
        // Disconnecting a contact removes its wire the way the deletion service does.
        auto* contact = dynamic_cast<Contact*>(object);
        auto* w = contact ? dynamic_cast<CompoundWire*>(contact->GetCachedConnection()) : nullptr;
        WireSheet* sheet = GetActiveWireSheet();
        if (w && sheet) {
            sheet->RemoveWireAndTidy(w);
            if (IsValidIndex(index))
                UpdateMeshNameLabel(index, true);
            sheet->RerouteWires(nullptr);
        }
        return;
    }
    MeshEntry& e = GetEntry(index);
    auto it = std::find(e.memberIds.begin(), e.memberIds.end(), id);
    if (it == e.memberIds.end())
        return;
    std::size_t at = static_cast<std::size_t>(it - e.memberIds.begin());
    e.memberIds.erase(it);
    // The two lists run in parallel, so the same position must go from both.
    e.memberTypes.erase(e.memberTypes.begin() + static_cast<long>(at));
    const bool empty = e.memberIds.empty();
    if (empty)
        e.free = true;
    // Null when the id no longer resolves or names a node; then the id is dropped without any
    // change of driver or split.
    auto* w = dynamic_cast<CompoundWire*>(object);
    if (w && !m_suspended && !empty) {
        Contact* e0 = w->GetEndContact(0);
        Contact* e1 = w->GetEndContact(1);
        // The wire is off the list by now, so the new reference comes from the wires that remain.
        if (e.hasDriver && (Drives(e0) || Drives(e1))) {
            e.hasDriver = false;
            ChooseReferenceContact(index);
        } else if (IsNode(e0) && IsNode(e1)) {
            // Cut between two nodes: split by connectivity, driven or not.
            SplitMesh(w, index);
        }
    }
    if (empty)
        FreeMesh(index);
}

void WireMeshManager::RemoveFromMesh(Drawable* object, int index) {
    if (object)
        RemoveObjectFromMesh(object->GetObjectId(), index);
}

// The kept net retains its name and colour, and the absorbed slot is freed with a notice to
// observers. If both indices are equal nothing happens, which covers a wire that closes a loop
// within one net.
int WireMeshManager::MergeMeshes(int keep, int absorb) {
    if (keep == absorb)
        return keep;
    MeshEntry& k = GetEntry(keep);
    MeshEntry& a = GetEntry(absorb);
    // Nets of two different chips join into a net that belongs to no chip.
    if (k.chipId != a.chipId)
        k.chipId = -1;
    // The absorbed net's driver replaces the reference contact of the kept net, even if that one
    // was driven too.
    if (a.hasDriver) {
        k.hasDriver = true;
        k.activeContactId = a.activeContactId;
    }
    while (!a.memberIds.empty()) {
        int id = a.memberIds.front();
        int type = a.memberTypes.front();
        // Ids that no longer resolve are dropped here. For the others the object's own mesh index
        // is changed along with the list, since code such as ConnectContacts reads it from the
        // wire.
        if (Drawable* object = Lookup(id)) {
            object->SetMeshIndex(keep);
            k.memberIds.push_back(id);
            k.memberTypes.push_back(type);
        }
        a.memberIds.erase(a.memberIds.begin());
        a.memberTypes.erase(a.memberTypes.begin());
    }
    FreeMesh(absorb);
    return keep;
}

// Walks outward from start, moving the wires that touch it and then going on from the nodes at
// their far ends. With wires c-n1 and n1-n2 and start c, it moves c-n1 and n1, then n1-n2 and n2
// from the nested call. Run it under MeshSuspension, or the removals and additions would set off
// splits and joins of their own.
void WireMeshManager::MoveConnectedPart(Drawable* start, Drawable* excluded, int from, int to) {
    // The list is a snapshot, so deeper calls may already have moved some of its wires. The
    // FindMeshOf test below passes over those.
    for (CompoundWire* w : GetWiresOfMesh(from)) {
        if (w == excluded || FindMeshOf(w->GetObjectId()) != from)
            continue;
        Contact* c0 = w->GetEndContact(0);
        Contact* c1 = w->GetEndContact(1);
        // Stays null when the wire does not touch start or has no contact at its other end; such a
        // wire is left where it is.
        Contact* far = nullptr;
        if (c0 && c0 == start)
            far = c1;
        else if (c1 && c1 == start)
            far = c0;
        if (!far)
            continue;
        // Removal must come first, because AddObjectToMesh leaves an object in the net that still
        // lists it.
        RemoveObjectFromMesh(w->GetObjectId(), from);
        AddObjectToMesh(w->GetObjectId(), to);
        w->SetMeshIndex(to);
        // SplitMesh clears this flag again when it recolours the new net.
        w->SetHighlight(true);
        // Going on just from nodes still in the old net ends the walk on loops, as a node is moved
        // once.
        if (far->GetObjectType() == kObjectWireNode && FindMeshOf(far->GetObjectId()) == from) {
            RemoveObjectFromMesh(far->GetObjectId(), from);
            AddObjectToMesh(far->GetObjectId(), to);
            far->SetMeshIndex(to);
            MoveConnectedPart(far, excluded, from, to);
        }
    }
}

// Expects the cut wire to be off the net's list already. The part around the reference contact
// moves to a new net along with the driver flag, and the rest keeps the old index. If the cut wire
// was part of a loop, the walk can reach the other wires by the other way round, and the whole net
// moves.
int WireMeshManager::SplitMesh(Drawable* wire, int index) {
    int m = NewMesh(false);
    MeshEntry& to = GetEntry(m);
    MeshEntry& from = GetEntry(index);
    to.hasDriver = from.hasDriver;
    to.activeContactId = from.activeContactId;
    to.chipId = from.chipId;
    Drawable* start = Lookup(from.activeContactId);
    // Without a usable start (an undriven net whose reference contact is gone),
    // the part split off starts at an end of the first remaining wire.
    bool usable = false;
    for (CompoundWire* w : GetWiresOfMesh(index))
        if (w != wire && start && (w->GetEndContact(0) == start || w->GetEndContact(1) == start))
            usable = true;
    if (!usable) {
        start = nullptr;
        // The assignment inside the condition leaves start null if no remaining wire has a contact
        // at end 0, and then nothing is moved.
        for (CompoundWire* w : GetWiresOfMesh(index))
            if (w != wire && (start = w->GetEndContact(0)) != nullptr)
                break;
    }
    {
        // Suspended for the walk alone: the block ends before the reference contact, colours and
        // names are settled.
        MeshSuspension suspended;
        if (start)
            MoveConnectedPart(start, wire, index, m);
    }
    // The driver went with the moved part, so what stays behind starts undriven with a reference
    // contact of its own.
    from.hasDriver = false;
    ChooseReferenceContact(index);
    SetMeshColour(m, GetMeshColour(index));
    // Skipped when the new slot is marked free, since such a net needs no name.
    if (!GetEntry(m).free) {
        std::string name = GetMeshName(m);
        MakeUniqueMeshName(name, m);
        SetMeshName(m, name);
    }
    UpdateMeshNameLabel(m, true);
    UpdateMeshNameLabel(index, true);
    // Either part may now hold nodes but no wires, for example when the cut wire was the last one
    // at a node. Cleanup removes those nodes and frees the slot.
    CleanupMesh(index);
    CleanupMesh(m);
    return index;
}

// Joins two contacts by a new wire, adding a node on an existing wire for an end that is already
// in use. Refusals are thrown as KvError before any net or wire is changed; otherwise the result
// is true.
bool WireMeshManager::ConnectContacts(Contact* a, Contact* b,
                                      const std::array<std::optional<WireJunction>, 2>& junctions) {
    if (!a || !b || a == b || a->GetObjectType() != kObjectContact ||
        b->GetObjectType() != kObjectContact)
        throw KvError("Invalid contact objects");
    auto* wa = dynamic_cast<CompoundWire*>(a->GetCachedConnection());
    auto* wb = dynamic_cast<CompoundWire*>(b->GetCachedConnection());
    if (wa && wb && wa->GetMeshIndex() != -1 && wa->GetMeshIndex() == wb->GetMeshIndex())
        throw KvError("The contacts are already connected.");
    // The check sees the net as it would be after joining: a contact with a wire brings along the
    // contacts of its net, a loose one just itself.
    std::vector<Contact*> future;
    auto gather = [&](Contact* c, CompoundWire* held) {
        if (held && IsValidIndex(held->GetMeshIndex()))
            GetContactsOfMesh(held->GetMeshIndex(), future);
        else
            future.push_back(c);
    };
    gather(a, wa);
    gather(b, wb);
    std::string refusal = Singleton<WireConnectivity>::Instance().CheckConnection(future);
    if (!refusal.empty())
        throw KvError(refusal);

    WireSheet* sheet = GetActiveWireSheet();
    KV_ASSERT(sheet != nullptr);
    GrafUtil* layer = &sheet->GetLayer();
    // A held wire of a net without wires cannot take a junction: refuse
    // before anything changes.
    for (CompoundWire* held : {wa, wb})
        if (held &&
            (!IsValidIndex(held->GetMeshIndex()) || GetWiresOfMesh(held->GetMeshIndex()).empty()))
            throw KvError("Invalid contact objects");
    // A junction lies on a wire of its end's net.
    for (int k = 0; k < 2; ++k) {
        CompoundWire* held = k == 0 ? wa : wb;
        if (junctions[k] && held && junctions[k]->wire) {
            const std::vector<CompoundWire*> wires = GetWiresOfMesh(held->GetMeshIndex());
            if (std::find(wires.begin(), wires.end(), junctions[k]->wire) == wires.end())
                throw KvError("Invalid contact objects");
        }
    }

    auto* w = new CompoundWire("", layer, sheet->GetAvoidanceObjects());
    KvColour colour = 0;
    int net = -1;
    Drawable* chipObject = nullptr;
    Contact* ends[2] = {a, b};
    for (int k = 0; k < 2; ++k) {
        Contact* c = ends[k];
        // A contact that takes the wire directly needs nothing more. One that refuses it already
        // holds a wire, and the new wire then ends at a node placed on that wire's net.
        if (c->AttachWire(w, -1))
            continue;
        auto* held = dynamic_cast<CompoundWire*>(c->GetCachedConnection());
        auto node = std::make_unique<WireNode>(layer, 0.0, 0.0, WireNode::kDefaultSize);
        node->SetView(sheet);
        CompoundWire* host = junctions[k] ? junctions[k]->wire : nullptr;
        // Without a chosen junction the node goes to the point of the net nearest the other end.
        // For the second end that may be the node just made for the first, not contact a.
        if (host)
            host->PlaceNodeOnWire(junctions[k]->at, node.get());
        else
            host = NearestWireOfMesh(ContactCentre(*ends[1 - k]), node.get(), held->GetMeshIndex(),
                                     nullptr, nullptr);
        // If both ends tap existing nets, the second one's index, chip and colour stand here.
        // AddObjectToMesh then joins the two nets.
        net = host->GetMeshIndex();
        chipObject = host->GetOwner();
        WireNode* n = Singleton<WireNodeManager>::Instance().AddNode(std::move(node));
        n->AttachWire(w, -1);
        n->SetMeshIndex(net);
        AddToMesh(n, net);
        colour = GetMeshColour(net);
        host->Split(n);
        ends[k] = n;
    }
    w->ConnectEnd(ends[0], 0);
    w->ConnectEnd(ends[1], 1);
    const WirePreferences& prefs = sheet->GetWirePreferences();
    w->SetRouteMethod(prefs.routeMethod);
    // Still 0 when no tapped net supplied a colour; the preferences then choose one.
    if (colour == 0)
        colour = prefs.ChoiceColour();
    w->SetColor(colour);
    bool isNew = false;
    // Both contacts took the wire directly, so it belongs to no net yet.
    if (net == -1) {
        net = NewMesh(false);
        SetMeshColour(net, colour);
        isNew = true;
    }
    // Must precede AddObjectToMesh, since a join in there sets the wire's index to the kept net
    // and a later call would overwrite it.
    w->SetMeshIndex(net);
    AddObjectToMesh(w->GetObjectId(), net);
    net = w->GetMeshIndex(); // a join may have moved the wire into the kept net
    // A tapped wire's owner comes first; the chip found from the wire's ends is the fallback.
    if (!chipObject && !w->IsOnChipPinNet())
        chipObject = w->EndsChip();
    w->SetOwner(chipObject);
    w->SetChipId(chipObject ? chipObject->GetObjectId() : -1);
    // Also gives the new net a name that is unique on its chip.
    if (isNew)
        SetMeshChip(net, chipObject);
    ends[0]->AttachWire(w, -1);
    ends[1]->AttachWire(w, -1);
    sheet->AppendWire(w);
    sheet->SetModified();
    w->Display(true, true);
    sheet->BuildObjectRectList();
    sheet->SetTracesStale();
    return true;
}

// Appends without clearing, so ConnectContacts can gather two nets into one list. Ends on nodes
// are passed over.
void WireMeshManager::GetContactsOfMesh(int index, std::vector<Contact*>& out) const {
    for (CompoundWire* w : GetWiresOfMesh(index))
        for (int end = 0; end < 2; ++end) {
            Contact* c = w->GetEndContact(end);
            if (c && c->GetObjectType() == kObjectContact)
                out.push_back(c);
        }
}

// Returns a separate list, which lets callers change the membership while they loop. An invalid
// index gives an empty list instead of an exception, and ids that are unregistered or not wires
// are skipped.
std::vector<CompoundWire*> WireMeshManager::GetWiresOfMesh(int index) const {
    std::vector<CompoundWire*> wires;
    if (!IsValidIndex(index))
        return wires;
    for (int id : GetEntry(index).memberIds)
        if (auto* w = dynamic_cast<CompoundWire*>(GetObjectById(id)))
            wires.push_back(w);
    return wires;
}

std::vector<WireNode*> WireMeshManager::GetNodesOfMesh(int index) const {
    std::vector<WireNode*> nodes;
    if (!IsValidIndex(index))
        return nodes;
    for (int id : GetEntry(index).memberIds)
        if (auto* n = dynamic_cast<WireNode*>(GetObjectById(id)))
            nodes.push_back(n);
    return nodes;
}

IRect WireMeshManager::GetMeshBounds(int index) const {
    IRect r{};
    // The first wire must set the rectangle outright; a union with the zero rectangle would
    // stretch the bounds to the origin. A net without wires yields that zero rectangle.
    bool first = true;
    for (CompoundWire* w : GetWiresOfMesh(index)) {
        IRect b = w->GetDeviceBounds();
        if (first) {
            r = b;
            first = false;
        } else {
            r = IRect{std::min(r.left, b.left), std::min(r.top, b.top), std::max(r.right, b.right),
                      std::max(r.bottom, b.bottom)};
        }
    }
    return r;
}

// ---- driver, chip, colour ------------------------------------------------------

bool WireMeshManager::HasDriver(int index) const {
    return GetEntry(index).hasDriver;
}

// Repairs the entry on the way: if the reference contact no longer resolves, the net counts as
// undriven and another contact is picked. The result is still null if that one cannot be found.
Drawable* WireMeshManager::GetMeshDrawable(int index) {
    if (!IsValidIndex(index))
        return nullptr;
    MeshEntry& e = GetEntry(index);
    if (Drawable* d = Lookup(e.activeContactId))
        return d;
    e.hasDriver = false;
    ChooseReferenceContact(index);
    return Lookup(e.activeContactId);
}

// Takes the first end that is a contact and not a node, in list order. If there is none the old id
// stays, and hasDriver is left to the caller in either case.
void WireMeshManager::ChooseReferenceContact(int index) {
    MeshEntry& e = GetEntry(index);
    for (CompoundWire* w : GetWiresOfMesh(index))
        for (int end = 0; end < 2; ++end) {
            Contact* c = w->GetEndContact(end);
            if (c && c->GetObjectType() == kObjectContact) {
                e.activeContactId = c->GetObjectId();
                return;
            }
        }
}

chip* WireMeshManager::GetMeshChip(int index) const {
    return dynamic_cast<chip*>(Lookup(GetEntry(index).chipId));
}

// Names are unique per chip, so a change of chip can make the present name clash and it has to be
// checked again.
void WireMeshManager::SetMeshChip(int index, Drawable* chipObject) {
    GetEntry(index).chipId = chipObject ? chipObject->GetObjectId() : -1;
    std::string name = GetMeshName(index);
    MakeUniqueMeshName(name, index);
    SetMeshName(index, name);
}

void WireMeshManager::AssignMeshChipFromPosition(int index) {
    IRect b = GetMeshBounds(index);
    // The chip is looked up under the middle of the net's bounds: left 100 and right 300 give cx
    // 200. If no chip is found there, the net and its wires are left without one.
    long cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    DPoint world = WiringLayer().DeviceToWorld(cx, cy, true);
    chip* c = Singleton<ChipManager>::Instance().FindChip(ChipFromPoint(world));
    SetMeshChip(index, c);
    for (CompoundWire* w : GetWiresOfMesh(index))
        w->SetOwner(c);
}

void WireMeshManager::SetMeshColour(int index, KvColour colour) {
    MeshEntry& e = GetEntry(index);
    for (CompoundWire* w : GetWiresOfMesh(index)) {
        w->Display(false, true);
        w->ClearHighlightFlag();
        w->SetColour(colour);
        w->Display(false, true);
    }
    // The label's text colour doubles as the record of the net's colour, which GetMeshColour reads
    // back, so it must be set even for a net without wires.
    e.label->SetTextColour(colour);
    e.label->Invalidate();
}

KvColour WireMeshManager::GetMeshColour(int index) const {
    return GetEntry(index).label->GetTextColour();
}

// ---- names ---------------------------------------------------------------------

std::string WireMeshManager::GetMeshName(int index) const {
    return GetEntry(index).label->GetText();
}

void WireMeshManager::SetMeshName(int index, const std::string& name) {
    GetEntry(index).label->SetText(name);
}

// Compares with nets in use on the same chip. Nets without a chip form one such group, and a name
// may occur again on another chip.
bool WireMeshManager::IsMeshNameUnique(const std::string& name, int index) const {
    chip* own = GetMeshChip(index);
    for (int i = 0; i < GetCount(); ++i) {
        if (i == index)
            continue;
        const MeshEntry& e = *m_entries[static_cast<std::size_t>(i)];
        if (e.free || GetMeshChip(i) != own)
            continue;
        if (e.label->GetText() == name)
            return false;
    }
    return true;
}

void WireMeshManager::MakeUniqueMeshName(std::string& name, int index) const {
    if (IsMeshNameUnique(name, index))
        return;
    // The counter replaces everything from the first digit on: a taken "n1" gives base "n" and
    // tries "n1", "n2" and so on, while "clk2b" gives "clk1". A name that starts with a digit has
    // an empty base and becomes "n11" or the next free one.
    std::size_t digit = name.find_first_of("0123456789");
    std::string base = digit == std::string::npos ? name : name.substr(0, digit);
    if (base.empty())
        base = "n1";
    // There are fewer nets than counters: some counter up to the count + 1 is free.
    for (int k = 1; k <= GetCount() + 1; ++k) {
        std::string candidate = base + std::to_string(k);
        if (IsMeshNameUnique(candidate, index)) {
            name = candidate;
            return;
        }
    }
}

// Forbidden characters bring up a message; the other refusals just return false.
bool WireMeshManager::ValidateMeshName(const std::string& name, int index) const {
    if (name.empty())
        return false;
    // std::isprint is defined for unsigned char values, and a plain char may be negative.
    unsigned char first = static_cast<unsigned char>(name[0]);
    // Bytes of a multibyte character count as printable.
    if (first == ' ' || (first < 0x80 && !std::isprint(first)))
        return false;
    static constexpr std::string_view forbidden = ".\"/\\[]:;=,*";
    if (name.find_first_of(forbidden) != std::string::npos) {
        ShowMessageBox("The following characters are not allowed:  \n" + std::string(forbidden) +
                           "\nNaming operation cancelled...",
                       "Information", kMbOk);
        return false;
    }
    return IsMeshNameUnique(name, index);
}

MeshLabel* WireMeshManager::GetMeshNameLabel(int index) {
    return GetEntry(index).label.get();
}

// ---- labels --------------------------------------------------------------------

void WireMeshManager::RebuildLabelPaths(int index) {
    MeshLabel& label = *GetEntry(index).label;
    label.ClearPaths();
    for (CompoundWire* w : GetWiresOfMesh(index)) {
        const auto& p = w->GetPoints();
        // Leaves out the first and last segments, which run to the wire's ends. With five points,
        // i takes 1 and 2; with fewer than four there is no path at all.
        for (std::size_t i = 1; i + 2 < p.size(); ++i) {
            const DPoint& a = p[i];
            const DPoint& b = p[i + 1];
            // Segments that are not horizontal are treated as vertical. Both sides get a path 0.25
            // away, and its last value is the alignment that KeepLabelClear uses for that side.
            if (CoordsEqual(a.y, b.y, 1, 2)) {
                label.AddPath({a + DPoint(0, 0.25), b + DPoint(0, 0.25), 2, 3});
                label.AddPath({a + DPoint(0, -0.25), b + DPoint(0, -0.25), 2, 5});
            } else {
                label.AddPath({a + DPoint(0.25, 0), b + DPoint(0.25, 0), 2, 1});
                label.AddPath({a + DPoint(-0.25, 0), b + DPoint(-0.25, 0), 2, 7});
            }
        }
    }
}

// With replace set, the label is placed afresh near the middle of the net; otherwise it is brought
// back to the wire nearest its present place. Without a window nothing is done.
void WireMeshManager::UpdateMeshNameLabel(int index, bool replace) {
    MeshEntry& e = GetEntry(index);
    if (!SheetHasWindow())
        return;
    RebuildLabelPaths(index);
    MeshLabel& label = *e.label;
    if (label.GetPosition().x == 0.0 && label.GetPosition().y == 0.0)
        replace = true;
    label.Invalidate();
    DPoint sum(0, 0);
    int count = 0;
    std::vector<CompoundWire*> wires = GetWiresOfMesh(index);
    for (CompoundWire* w : wires) {
        int c = 0;
        // SumInteriorPoints reports its number of points through c, so the mean is weighted by
        // points: sums (4, 2) over two points and (2, 4) over one give (6, 6) / 3 = (2, 2).
        sum += w->SumInteriorPoints(c);
        count += c;
    }
    // Nothing to sit beside: the label is hidden, its name cleared and its position set back to
    // the unplaced mark.
    if (wires.empty() || (sum.x == 0.0 && sum.y == 0.0) || count == 0) {
        label.SetPosition(DPoint(0, 0));
        label.SetVisible(false);
        label.SetText("");
        label.Invalidate();
        return;
    }
    DPoint search;
    if (replace) {
        search = sum / count;
    } else {
        search = label.GetPosition();
        // Takes back the 0.25 offset of the earlier placement so that the search starts on the
        // wire: alignment 1 at x 5.25 searches from 5.0. Otherwise the search would start off the
        // wire and could pick a different one.
        switch (label.GetAlignment()) {
        case 1:
            search.x -= 0.25;
            break;
        case 7:
            search.x += 0.25;
            break;
        case 3:
            search.y -= 0.25;
            break;
        case 5:
            search.y += 0.25;
            break;
        default:
            break;
        }
        search.Sync();
    }
    CompoundWire* host = nullptr;
    DPoint anchor = PlaceLabelNearPoint(search, index, &host);
    // Beside a vertical segment the label goes left or right, beside a horizontal one it shifts in
    // y. Alignments 1 and 3 are kept where they fit; otherwise 7 or 5 is set.
    if (!host || host->IsNodeSegmentVertical()) {
        if (label.GetAlignment() == 1) {
            anchor.x += 0.25;
        } else {
            anchor.x -= 0.25;
            label.SetAlignment(7);
        }
    } else if (label.GetAlignment() == 3) {
        anchor.y += 0.25;
    } else {
        anchor.y -= 0.25;
        label.SetAlignment(5);
    }
    anchor.Sync();
    label.SetPosition(anchor);
    // Has to follow SetPosition, because the search for a free spot measures from the position
    // just set.
    KeepLabelClear(index);
    label.Invalidate();
}

namespace {

// The comparisons are strict, so boxes that merely share an edge do not overlap. Both rectangles
// must be normalised, with left below right and top below bottom.
bool Overlapping(const DRect& a, const DRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The label's text box (sheet units) at its position and alignment.
DRect LabelBox(MeshLabel& label) {
    // The layout is brought up to date first so that the box matches a position or alignment just
    // set.
    label.RecalcLayout();
    DRect box = WiringLayer().DeviceToWorldRect(label.GetBoundingRect());
    box.NormalizeRect();
    return box;
}

} // namespace

void WireMeshManager::KeepLabelClear(int index) {
    WireSheet* sheet = GetActiveWireSheet();
    MeshLabel& label = *GetEntry(index).label;
    if (!sheet || !label.IsShown() || label.GetText().empty())
        return;
    // What a label must not cover: the CAMs and the other nets' labels.
    std::vector<DRect> taken;
    if (const AvoidanceList* list = sheet->GetAvoidanceObjects())
        for (const AvoidanceObject& record : *list) {
            const Drawable* object = GetObjectById(record.objectId);
            if (object && object->GetObjectType() == kObjectCam) {
                DRect r = record.rect;
                r.NormalizeRect();
                taken.push_back(r);
            }
        }
    for (int other = 0; other < GetCount(); ++other) {
        const MeshEntry& e = *m_entries[static_cast<std::size_t>(other)];
        if (other != index && !e.free && e.label && e.label->IsShown() &&
            !e.label->GetText().empty() && !GetWiresOfMesh(other).empty())
            taken.push_back(LabelBox(*e.label));
    }
    // Measures the real label, so a candidate spot is tested by moving the label there first.
    const auto clear = [&] {
        const DRect box = LabelBox(label);
        return std::none_of(taken.begin(), taken.end(),
                            [&](const DRect& r) { return Overlapping(box, r); });
    };
    if (clear())
        return;
    // Else the free spot beside an interior segment of the net's wires (a quarter, half or
    // three quarters along, either side) nearest to where the label was put.
    const DPoint wanted = label.GetPosition();
    const int wantedAlignment = label.GetAlignment();
    // Negative until a free spot is found. If none is, the label goes back to the wanted place and
    // alignment.
    double best = -1;
    DPoint bestAt = wanted;
    int bestAlignment = wantedAlignment;
    for (CompoundWire* w : GetWiresOfMesh(index)) {
        const auto& p = w->GetPoints();
        for (std::size_t i = 1; i + 2 < p.size(); ++i) {
            const bool horizontal = CoordsEqual(p[i].y, p[i + 1].y, 1, 2);
            for (double t : {0.5, 0.25, 0.75})
                for (int side = 0; side < 2; ++side) {
                    // For a segment from x 2 to x 6, the fraction 0.25 gives x 3.
                    DPoint at(p[i].x + (p[i + 1].x - p[i].x) * t,
                              p[i].y + (p[i + 1].y - p[i].y) * t);
                    int alignment;
                    if (horizontal) {
                        alignment = side == 0 ? 5 : 3;
                        at.y += side == 0 ? -0.25 : 0.25;
                    } else {
                        alignment = side == 0 ? 7 : 1;
                        at.x += side == 0 ? -0.25 : 0.25;
                    }
                    at.Sync();
                    label.SetPosition(at);
                    label.SetAlignment(alignment);
                    const double d = PointDistance(at, wanted);
                    // The distance is compared first to spare the layout work in clear(). On equal
                    // distances the earlier candidate stays, so the middle of a segment is
                    // preferred.
                    if ((best < 0 || d < best) && clear()) {
                        best = d;
                        bestAt = at;
                        bestAlignment = alignment;
                    }
                }
        }
    }
    // Needed in any case, as the search leaves the label at the last spot tried.
    label.SetPosition(bestAt);
    label.SetAlignment(bestAlignment);
    label.RecalcLayout();
}

// Places the probe on one wire after another, measures how far it lands from p and leaves it on
// the nearest. Returns null, with the probe untouched, if there is no wire other than excludeWire.
CompoundWire* WireMeshManager::NearestWireOfMesh(const DPoint& p, WireNode* probe, int index,
                                                 Drawable* excludeOwner, Drawable* excludeWire) {
    CompoundWire* best = nullptr;
    CompoundWire* last = nullptr;
    double bestDistance = 1e101;
    for (CompoundWire* w : GetWiresOfMesh(index)) {
        if (w == excludeWire)
            continue;
        last = w;
        // A wire whose end is being dragged with excludeOwner is passed over, but it stays in last
        // as the fallback when no other wire is left.
        if (w->IsEndDragActive() && excludeOwner &&
            (w->GetEndOwner(0) == excludeOwner || w->GetEndOwner(1) == excludeOwner))
            continue;
        w->PlaceNodeOnWire(p, probe);
        double d = PointDistance(probe->GetPosition(), p);
        if (!best || d < bestDistance) {
            best = w;
            bestDistance = d;
        }
    }
    if (!best)
        best = last;
    // The probe still sits on the last wire tried, so it is put back on the chosen one.
    if (best)
        best->PlaceNodeOnWire(p, probe);
    return best;
}

// Uses a temporary node as the probe; it is not added to any net. The host comes back null if the
// net has no wires.
DPoint WireMeshManager::PlaceLabelNearPoint(const DPoint& p, int index, CompoundWire** host) {
    WireNode node(&WiringLayer(), 0.0, 0.0, WireNode::kDefaultSize);
    CompoundWire* found = NearestWireOfMesh(p, &node, index, nullptr, nullptr);
    if (host)
        *host = found;
    return node.GetPosition();
}

// Returns the first wire hit at the probe's centre. Without a hit, or without a probe, it returns
// the last wire other than excludeWire, so a result does not prove that a wire lies there.
CompoundWire* WireMeshManager::WireUnderObjectOfMesh(Drawable* probe, int index,
                                                     Drawable* excludeOwner,
                                                     Drawable* excludeWire) {
    CompoundWire* last = nullptr;
    IPoint at = WiringLayer().WorldToDevice(probe ? probe->GetCenter() : DPoint(0, 0), true);
    for (CompoundWire* w : GetWiresOfMesh(index)) {
        if (w == excludeWire)
            continue;
        last = w;
        if (w->GetEndOwner(0) == excludeOwner && excludeOwner)
            continue;
        if (w->GetEndOwner(1) == excludeOwner && excludeOwner)
            continue;
        if (probe && w->HitTest(static_cast<int>(at.x), static_cast<int>(at.y)))
            return w;
    }
    return last;
}

void WireMeshManager::ShowAllLabels(bool shown) {
    for (auto& e : m_entries)
        if (!e->free) {
            e->label->SetVisible(shown);
            e->label->Invalidate();
        }
}

// Returns true for a mixed state. Three shown and one hidden give true with allShown false; four
// shown give false with allShown true, as does a table without nets in use.
bool WireMeshManager::GetLabelDisplayState(bool& allShown) const {
    int shown = 0, hidden = 0;
    for (const auto& e : m_entries)
        if (!e->free)
            (e->label->IsShown() ? shown : hidden)++;
    allShown = hidden == 0;
    return shown > 0 && hidden > 0;
}

void WireMeshManager::DrawNameLabels(GrafUtil& layer) {
    for (auto& e : m_entries)
        e->label->Draw(layer);
}

// ---- selection and clipboard support -------------------------------------------

void WireMeshManager::MoveMesh(int index, const DPoint& offset) {
    MeshEntry& e = GetEntry(index);
    if (e.memberIds.empty())
        return;
    // Invalidated before and after the move so that both the old and the new area are repainted.
    e.label->Invalidate();
    e.label->SetPosition(e.label->GetPosition() + offset);
    e.label->Invalidate();
    for (CompoundWire* w : GetWiresOfMesh(index))
        w->MoveBy(offset);
    for (WireNode* n : GetNodesOfMesh(index))
        n->SetContactPosition(n->GetPosition() + offset);
    // The paths hold absolute coordinates and would stay at the old place.
    RebuildLabelPaths(index);
}

// Ends on nodes do not count, so a net without any contact ends is reported as selected. Without
// an active sheet the first contact makes the answer false.
bool WireMeshManager::IsMeshFullySelected(int index) const {
    WireSheet* sheet = GetActiveWireSheet();
    for (CompoundWire* w : GetWiresOfMesh(index))
        for (int end = 0; end < 2; ++end) {
            Contact* c = w->GetEndContact(end);
            if (!c || c->GetObjectType() != kObjectContact)
                continue;
            Drawable* owner = c->GetOwnerObject();
            if (!owner || !sheet || !sheet->IsSelected(owner))
                return false;
        }
    return true;
}

void WireMeshManager::CollectPastedWires(std::vector<CompoundWire*>& out) {
    // Cleanup runs over the whole table first, so the wires are collected after any discarding is
    // done.
    for (int i = 0; i < GetCount(); ++i)
        CleanupMesh(i);
    for (int i = 0; i < GetCount(); ++i)
        for (CompoundWire* w : GetWiresOfMesh(i))
            if (w->IsPasted())
                out.push_back(w);
}

// ---- services ------------------------------------------------------------------

MeshSuspension::MeshSuspension()
    : m_previous(Singleton<WireMeshManager>::Instance().SetSuspended(true)) {}

// Puts back the earlier state instead of plain false, so an inner suspension does not end an outer
// one.
MeshSuspension::~MeshSuspension() {
    Singleton<WireMeshManager>::Instance().SetSuspended(m_previous);
}

void InstallMeshServices() {
    auto& contacts = Singleton<ContactNetServices>::Instance();
    // A driving contact is its own answer. A node knows its net itself, other contacts find it
    // through the attached wire, and without a valid driven net the result is null.
    contacts.findDrivingContact = [](const Contact& c) -> Contact* {
        if (c.IsOutputType())
            return const_cast<Contact*>(&c);
        auto& nets = Singleton<WireMeshManager>::Instance();
        int net = -1;
        if (c.GetContactType() == kNodeContactType)
            net = c.GetMeshIndex();
        else if (Drawable* w = c.GetCachedConnection())
            net = w->GetMeshIndex();
        if (!nets.IsValidIndex(net) || !nets.HasDriver(net))
            return nullptr;
        return dynamic_cast<Contact*>(nets.GetMeshDrawable(net));
    };
    contacts.routerLine = [](const Contact& c, std::string& line) {
        return NetRouterLine(c, line);
    };
    Singleton<WireNodeNetServices>::Instance().removeFromMesh = [](Drawable& object, int index) {
        Singleton<WireMeshManager>::Instance().RemoveFromMesh(&object, index);
    };
    auto& registry = Singleton<ObjectRegistry>::Instance();
    auto& hook = Singleton<MeshHookState>::Instance();
    // The services above are plain assignments and can be repeated, whereas a second hook on the
    // same registry would translate the ids twice.
    if (hook.installedOn != &registry) {
        hook.installedOn = &registry;
        registry.AddTranslationEndHook([] {
            // Tested first so that a translation that ends while no manager exists does nothing
            // here.
            if (Singleton<WireMeshManager>::Exists())
                Singleton<WireMeshManager>::Instance().TranslateMeshIds();
        });
    }
}
