// The sets of the selection: select, deselect, clicks, the rubber band, Select
// All and the selection's bounds.
#include "app/SelectionManager.h"

#include <algorithm>

#include "app/EditState.h"
#include "app/EditableText.h"
#include "app/ViewState.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireMeshManager.h"

namespace {

// The registry the destroy hook was installed on (once per registry).
struct SelectionHookState {
    ObjectRegistry* installedOn = nullptr;
};

// The smallest rectangle covering both. An empty argument is not ignored: {0,0,0,0} with
// {100,50,200,80} gives {0,0,200,80}, stretched to the corner.
IRect Union(const IRect& a, const IRect& b) {
    return IRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

// Returns a copy, so a loop over it keeps valid iterators whatever the calls in its body do to the
// CAM manager's own list.
std::vector<CAMg*> Cams() {
    auto& cams = Singleton<CAMManager>::Instance();
    return std::vector<CAMg*>(cams.Begin(), cams.End());
}

// Null for a wire without a valid net and for a net without a label. Select ignores null, so
// callers may pass the result straight on.
Drawable* LabelOf(int net) {
    auto& nets = Singleton<WireMeshManager>::Instance();
    if (!nets.IsValidIndex(net))
        return nullptr;
    return dynamic_cast<Drawable*>(nets.GetMeshNameLabel(net));
}

} // namespace

SelectionManager::SelectionManager() {
    auto& registry = Singleton<ObjectRegistry>::Instance();
    // The record of the hooked registry is kept outside the manager, so constructing another
    // manager against the same registry adds no second hook.
    auto& hook = Singleton<SelectionHookState>::Instance();
    if (hook.installedOn != &registry) {
        hook.installedOn = &registry;
        // The hook captures no pointer to this manager. It looks the singleton up at each call and
        // does nothing while none exists, so objects can be destroyed before or after the
        // manager's lifetime.
        registry.AddObjectDestroyedHook([](int, Drawable* object) {
            if (Singleton<SelectionManager>::Exists())
                Singleton<SelectionManager>::Instance().Forget(object);
        });
    }
}

SelectionManager::~SelectionManager() = default;

// Puts the corners in order, for example {50,10,20,40} becomes {20,10,50,40}. The containment test
// and Union both rely on that order.
IRect SelectionManager::Normalized(IRect r) {
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

// Shared edges count as inside. Both rectangles must have their corners in order.
bool SelectionManager::WhollyInside(const IRect& r, const IRect& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right &&
           r.bottom <= area.bottom;
}

SchematicSheet* SelectionManager::GetSheet() const {
    return m_view ? &m_view->GetSheet() : SchematicSheet::GetActiveSheet();
}

void SelectionManager::Changed() {
    for (auto& listener : m_listeners)
        listener();
}

// Compares addresses only and never dereferences obj, which lets Forget use it for an object that
// is being destroyed.
bool SelectionManager::InSet(const std::vector<Drawable*>& set, const Drawable* obj) const {
    return std::find(set.begin(), set.end(), obj) != set.end();
}

// The address of the set tells whether it is the selection, the one set with a parallel list of
// types. Both vectors must be changed at the same position. The type is recorded here so that a
// later removal need not ask the object for it.
void SelectionManager::Insert(std::vector<Drawable*>& set, Drawable* obj, bool front) {
    if (&set == &m_selection) {
        m_selection.insert(front ? m_selection.begin() : m_selection.end(), obj);
        const int type = obj->GetObjectType();
        m_selectionTypes.insert(front ? m_selectionTypes.begin() : m_selectionTypes.end(), type);
    } else {
        set.insert(front ? set.begin() : set.end(), obj);
    }
}

int SelectionManager::GetTypeCount(int type) const {
    return type >= 0 && type < kTypeCount ? m_typeCounts[type] : 0;
}

// Painting asks this one, and it answers false while suspended. ContainsAny looks at the
// membership alone and ignores the suspension.
bool SelectionManager::IsSelected(const Drawable* obj) const {
    return !m_suspended && ContainsAny(obj);
}

bool SelectionManager::ContainsAny(const Drawable* obj) const {
    return obj && InSet(m_selection, obj);
}

Drawable* SelectionManager::GetAt(int i) const {
    return i >= 0 && i < GetCount() ? m_selection[static_cast<std::size_t>(i)] : nullptr;
}

// The types are read again from the objects so that m_selectionTypes stays parallel to the
// restored selection.
void SelectionManager::RestoreSelection() {
    m_selection.clear();
    m_selectionTypes.clear();
    for (Drawable* d : m_savedSelection)
        if (d) {
            m_selection.push_back(d);
            m_selectionTypes.push_back(d->GetObjectType());
        }
}

// The resource meter of the object's chip shows the selection too: it is repainted.
void SelectionManager::InvalidateMeterOf(Drawable* obj) {
    if (obj && dynamic_cast<chip*>(obj->GetOwner()))
        if (SchematicSheet* sheet = GetSheet())
            sheet->InvalidateDeviceRect(IRect{}, false);
}

// Adds to the selection proper, never to the band set; Select calls it only when it is not filling
// the band.
void SelectionManager::SelectProbesOf(Drawable* obj) {
    SchematicSheet* sheet = GetSheet();
    SheetProbes* probes = sheet ? sheet->GetLiveProbes() : nullptr;
    if (!probes)
        return;
    for (Drawable* probe : probes->ProbesOn(*obj))
        Select(probe, false);
}

// Works recursively: a chip selects its IO cells, CAMs, wires and labels, and a CAM selects its
// probes, where the recursion ends. Outside the band each inserted object repaints, counts and
// notifies for itself. A chip with 4 IO cells, 2 CAMs without probes, and 1 wire with a label
// makes 9 entries and 9 calls of Changed, the chip's own coming last.
void SelectionManager::Select(Drawable* obj, bool intoBand) {
    if (!obj)
        return;
    std::vector<Drawable*>& target = intoBand ? m_bandSet : m_selection;
    if (intoBand) {
        if (InSet(m_bandSet, obj))
            return;
    } else if (!m_suspended && InSet(m_selection, obj)) {
        // For a chip this also means that its parts are not gathered again: a CAM toggled off with
        // Control stays off when its selected chip is selected once more.
        return; // only the Edit menu would be brought up to date
    }
    const int type = obj->GetObjectType();
    switch (type) {
    case kObjectChip: {
        // Chips go to the front of the set and everything else to the back.
        Insert(target, obj, true);
        auto* c = static_cast<chip*>(obj);
        for (CAMg* cam : Cams())
            if (cam->GetObjectType() == kObjectIOCell && cam->GetOwner() == c)
                Select(cam, intoBand);
        // Leaves the IO cells out, which the loop above has already taken.
        SelectChipCams(c, intoBand);
        break;
    }
    case kObjectCam:
    case kObjectIOCell:
        Insert(target, obj, false);
        // The band set takes no probes along with a CAM, because UpdateRubberBand tests each probe
        // by its own rectangle.
        if (!intoBand)
            SelectProbesOf(obj);
        InvalidateMeterOf(obj);
        break;
    case kObjectGeneratorProbe:
    case kObjectScopeProbe:
        if (SchematicSheet* sheet = GetSheet())
            if (SheetProbes* probes = sheet->GetLiveProbes())
                probes->MoveToEnd(*obj); // it draws last
        Insert(target, obj, false);
        break;
    default:
        Insert(target, obj, false);
        break;
    }
    // Filling the band set is bookkeeping only: no repaint, no count and no notification.
    if (!intoBand) {
        obj->Invalidate();
        if (type >= 0 && type < kTypeCount)
            ++m_typeCounts[type];
        Changed();
    }
}

void SelectionManager::SelectChipCams(chip* c, bool intoBand) {
    if (!c)
        return;
    for (CAMg* cam : Cams())
        if (cam->GetObjectType() != kObjectIOCell && cam->GetOwner() == c)
            Select(cam, intoBand);
    if (SchematicSheet* sheet = GetSheet())
        for (CompoundWire* w : std::vector<CompoundWire*>(sheet->GetWires()))
            if (w->GetOwner() == c) {
                Select(w, intoBand);
                // Several wires of one net lead to the same label; the repeated Select finds it in
                // the set and returns.
                Select(LabelOf(w->GetMeshIndex()), intoBand);
            }
}

// Scans the whole vector instead of stopping at the first match, so repeated entries go too. The
// index advances only when nothing was erased: removing B from [A,B,B,C] erases twice at index 1,
// then moves on to C.
void SelectionManager::RemoveFromSelection(Drawable* obj) {
    for (std::size_t i = 0; i < m_selection.size();) {
        if (m_selection[i] != obj) {
            ++i;
            continue;
        }
        // Taken from the parallel list, not from the object, which may already be partly destroyed
        // when Forget calls this.
        const int type = m_selectionTypes[i];
        m_selection.erase(m_selection.begin() + static_cast<long>(i));
        m_selectionTypes.erase(m_selectionTypes.begin() + static_cast<long>(i));
        if (type >= 0 && type < kTypeCount && m_typeCounts[type] > 0)
            --m_typeCounts[type];
    }
}

void SelectionManager::Deselect(Drawable* obj, bool fromBand) {
    std::vector<Drawable*>& set = fromBand ? m_bandSet : m_selection;
    // An object that is not in the set ends here without a notification, and a chip that is not in
    // it leaves its IO cells alone.
    if (!obj || !InSet(set, obj))
        return;
    // Only the IO cells follow the chip out. Its wires and their labels stay selected, as its CAMs
    // do.
    if (obj->GetObjectType() == kObjectChip)
        for (CAMg* cam : Cams())
            if (cam->GetObjectType() == kObjectIOCell && cam->GetOwner() == obj)
                Deselect(cam, fromBand);
    if (fromBand) {
        set.erase(std::remove(set.begin(), set.end(), obj), set.end());
    } else {
        RemoveFromSelection(obj);
        obj->Invalidate();
        m_implicitChip = false;
        if (obj->GetObjectType() == kObjectCam)
            InvalidateMeterOf(obj);
    }
    Changed();
}

// Runs while obj is being destroyed, so nothing here may call into it: the sets are searched by
// address and the type comes from the recorded list. The const_cast only fits the parameter type;
// nothing is written through the pointer.
void SelectionManager::Forget(const Drawable* obj) {
    auto drop = [obj](std::vector<Drawable*>& set) {
        set.erase(std::remove(set.begin(), set.end(), obj), set.end());
    };
    if (InSet(m_selection, obj)) {
        RemoveFromSelection(const_cast<Drawable*>(obj));
        m_implicitChip = false;
    }
    drop(m_bandSet);
    drop(m_bandStartSelection);
    // A pointer left here would be dereferenced by RestoreSelection after the object is gone.
    drop(m_savedSelection);
}

// Empties the band sets along with the selection but keeps the saved selection. Listeners are told
// once, even if nothing was selected.
void SelectionManager::Clear() {
    // The objects are told to repaint while they are still listed; the sets are emptied
    // afterwards. The loop runs over a copy, so calls made from it cannot disturb the iteration.
    for (Drawable* obj : std::vector<Drawable*>(m_selection)) {
        if (obj->GetObjectType() == kObjectCam)
            InvalidateMeterOf(obj);
        obj->Invalidate();
    }
    std::fill(std::begin(m_typeCounts), std::end(m_typeCounts), 0);
    m_implicitChip = false;
    m_bandSet.clear();
    m_bandStartSelection.clear();
    m_selection.clear();
    m_selectionTypes.clear();
    Changed();
}

// ---- device rectangles --------------------------------------------------------------

IRect SelectionManager::DeviceRectOf(Drawable* obj, bool forBounds, bool useNetBounds) const {
    // Gives an empty rectangle without an object or sheet, and for types that have no case below.
    // Callers have to tell that apart from a real place at the corner.
    SchematicSheet* sheet = GetSheet();
    if (!obj || !sheet)
        return {};
    GrafUtil& layer = sheet->GetLayer();
    switch (obj->GetObjectType()) {
    case kObjectChip: {
        auto* c = static_cast<chip*>(obj);
        int l = 0, t = 0, r = 0, b = 0;
        c->GetDeviceRect(l, t, r, b);
        IRect rect = Normalized(IRect{l, t, r, b});
        // The selection's bounds take in the chip's resource meter.
        if (ChipResourcePanel* panel = c->GetResourcePanel(); panel && forBounds) {
            const IRect meter = Normalized(panel->GetShownRect());
            if (!meter.IsRectEmpty())
                rect = Union(rect, meter);
        }
        return rect;
    }
    case kObjectCompoundWire: {
        auto* w = static_cast<CompoundWire*>(obj);
        auto& nets = Singleton<WireMeshManager>::Instance();
        // The bounds of the whole net, which may reach beyond this one wire. Otherwise the wire's
        // own bounds are brought up to date before they are read.
        if (useNetBounds && nets.IsValidIndex(w->GetMeshIndex()))
            return nets.GetMeshBounds(w->GetMeshIndex());
        w->UpdateBounds();
        return w->GetDeviceBounds();
    }
    case kObjectCam:
    case kObjectIOCell: {
        DRect bounds = static_cast<CAMg*>(obj)->GetBounds();
        bounds.NormalizeRect();
        IRect r = layer.WorldToDeviceRect(bounds, true);
        if (forBounds && obj->GetObjectType() == kObjectIOCell) {
            // An IO cell grows by a tenth of its width on each side in the selection's bounds. The
            // result is a whole number: a width of 45 gives 4 per side and 53 in all, and below 10
            // nothing is added.
            const long widen = r.Width() / 10;
            r.left -= widen;
            r.right += widen;
        }
        return r;
    }
    case kObjectText:
        if (auto* text = dynamic_cast<EditableText*>(obj))
            return text->GetBoundingRect();
        return {};
    case kObjectGeneratorProbe:
    case kObjectScopeProbe:
        if (SheetProbes* probes = sheet->GetLiveProbes())
            return probes->ProbeRect(*obj);
        return {};
    default:
        return {};
    }
}

// Falls back one level only, to the direct owner. Both lookups leave out a chip's resource meter.
IRect SelectionManager::ClickRectOf(Drawable* obj) const {
    IRect r = DeviceRectOf(obj, false, false);
    if (r.IsRectEmpty() && obj && obj->GetOwner())
        r = DeviceRectOf(obj->GetOwner(), false, false);
    return r;
}

IRect SelectionManager::GetSelectionBounds(bool useNetBounds, bool skipProbes) const {
    IRect bounds{};
    // The first rectangle is taken as it is. A union with the zero rectangle would stretch the
    // bounds to the corner.
    bool first = true;
    for (Drawable* obj : m_selection) {
        const int type = obj->GetObjectType();
        if (skipProbes && (type == kObjectGeneratorProbe || type == kObjectScopeProbe))
            continue;
        // DeviceRectOf has no case for these types and would return an empty rectangle, which
        // would pull the union to the corner.
        if (type == kObjectContact || type == kObjectWireNode || type == kObjectWire ||
            type == kObjectVoltageSource || type == kObjectResourceMeter)
            continue;
        const IRect r = Normalized(DeviceRectOf(obj, true, useNetBounds));
        // A probe not drawn yet has no rectangle; it does not stretch the
        // bounds to the sheet's corner.
        if (r.IsRectEmpty() && (type == kObjectGeneratorProbe || type == kObjectScopeProbe))
            continue;
        bounds = first ? r : Union(bounds, r);
        first = false;
    }
    // A single rectangle {100,50,200,80} becomes {95,45,205,85}. With nothing to measure the
    // result is {-5,-5,5,5}, which is not empty, so callers must check for an empty selection
    // themselves.
    return IRect{bounds.left - 5, bounds.top - 5, bounds.right + 5, bounds.bottom + 5};
}

void SelectionManager::DrawSelectionPicture() {
    SchematicSheet* sheet = GetSheet();
    if (!sheet)
        return;
    // While this is set IsSelected answers false, so objects paint without their selected look.
    // The filter below must therefore use ContainsAny; with IsSelected it would let nothing
    // through.
    m_suspended = true;
    sheet->PaintObjects([this](const Drawable* obj) { return obj && ContainsAny(obj); });
    m_suspended = false;
}

// Other kinds of objects may be selected beside the CAM; only the number of CAMs counts. The type
// count settles most of it, and the scan then finds the one CAM to ask for its owner.
bool SelectionManager::IsSingleCamInChip() const {
    if (m_typeCounts[kObjectCam] != 1)
        return false;
    for (Drawable* obj : m_selection)
        if (obj->GetObjectType() == kObjectCam)
            return obj->GetOwner() != nullptr;
    return false;
}

// ---- clicks and bands --------------------------------------------------------------

void SelectionManager::ClickSelect(Drawable* obj, int keyFlags, int x, int y) {
    // Kept before the null test, so that a click on the empty sheet also sets the start point.
    m_dragStartPoint = IPoint{x, y};
    m_lastPoint = IPoint{x, y};
    if (!obj)
        return;
    const bool control = (keyFlags & kMkControl) != 0;
    const bool shift = (keyFlags & kMkShift) != 0;
    const bool selected = !m_suspended && InSet(m_selection, obj);
    if (control) {
        if (selected)
            Deselect(obj, false);
        else
            Select(obj, false);
    } else if (shift) {
        // An object without a rectangle of its own takes its owner's; with
        // neither the click does nothing. With nothing selected the band is
        // the object's rectangle alone (not reaching to the sheet's corner).
        const IRect own = Normalized(ClickRectOf(obj));
        if (own.IsRectEmpty())
            return;
        const IRect band = IsEmpty() ? own : Union(Normalized(GetSelectionBounds(false, false)), own);
        // Flags of 0 make this a plain band: what lies wholly inside gets selected and the rest
        // deselected. The rectangle is worked out beforehand because the update may restart the
        // band and clear the selection. With bounds of {95,95,145,145} and a clicked object at
        // {200,100,240,140} the band is {95,95,240,145}.
        UpdateRubberBand(band, 0);
    } else if (!selected) {
        Clear();
        Select(obj, false);
    }
}

void SelectionManager::BeginRubberBand(int keyFlags) {
    m_bandSet.clear();
    m_bandStartSelection.clear();
    m_bandControl = (keyFlags & kMkControl) != 0;
    // A Control band toggles against the state at its start, so that state is kept. Comparing with
    // the current selection would flip objects again at every move.
    if (m_bandControl)
        m_bandStartSelection = m_selection;
    m_bandShift = (keyFlags & kMkShift) != 0;
    // Only a plain band starts from nothing; Shift adds to the selection and Control toggles
    // within it.
    if (!m_bandControl && !m_bandShift)
        Clear();
}

// The selection stays as the band left it; only the record of what the band covered is dropped.
void SelectionManager::EndRubberBand() {
    m_bandSet.clear();
    m_bandStartSelection.clear();
}

// Called for each tested object at every move, so repeating it with the same answer must change
// nothing. m_bandSet remembers which objects the band currently covers.
void SelectionManager::UpdateBandMembership(bool inside, Drawable* obj) {
    if (!obj)
        return;
    if (inside) {
        if (m_bandControl && InSet(m_bandStartSelection, obj)) {
            Deselect(obj, false);
        } else {
            Select(obj, false);
        }
        Select(obj, true);
        return;
    }
    const bool inBand = InSet(m_bandSet, obj);
    if (m_bandControl) {
        // Without this test an object outside the band would be toggled at every move. Say A was
        // selected at the start and B was not: inside the band A is deselected and B selected.
        // When both leave, A is selected again, B deselected and both drop out of the band set, so
        // the next move stops here.
        if (!inBand)
            return;
        if (ContainsAny(obj))
            Deselect(obj, false);
        else
            Select(obj, false);
        Deselect(obj, true);
    } else if (m_bandShift) {
        // Objects the band never covered keep their selection, which is what makes a Shift band
        // add.
        if (!inBand)
            return;
        Deselect(obj, false);
        Deselect(obj, true);
    } else {
        // A plain band deselects whatever lies outside, whether or not it was ever covered.
        Deselect(obj, false);
        Deselect(obj, true);
    }
}

// The band must come with its corners in order; only the objects' rectangles are normalized here.
void SelectionManager::UpdateRubberBand(const IRect& band, int keyFlags) {
    const bool control = (keyFlags & kMkControl) != 0;
    const bool shift = (keyFlags & kMkShift) != 0;
    // Pressing or releasing a key during the drag starts the band afresh under the new rule;
    // releasing both clears the selection.
    if (control != m_bandControl || shift != m_bandShift)
        BeginRubberBand(keyFlags);
    SchematicSheet* sheet = GetSheet();
    if (!sheet)
        return;
    // An object with an empty rectangle counts as outside, so a plain band deselects it instead of
    // passing it over.
    auto test = [&](Drawable* obj, const IRect& r) {
        if (obj)
            UpdateBandMembership(!r.IsRectEmpty() && WhollyInside(Normalized(r), band), obj);
    };
    // IO cells are not tested, since they enter and leave with their chip.
    for (CAMg* cam : Cams())
        if (cam->GetObjectType() != kObjectIOCell)
            test(cam, cam->GetSymbolExtent());
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        test(c, DeviceRectOf(c, false, false));
    for (CompoundWire* w : std::vector<CompoundWire*>(sheet->GetWires())) {
        test(w, DeviceRectOf(w, false, false));
        // The label is tested by its own rectangle, so a band may take a wire without its label or
        // the label without the wire.
        if (Drawable* label = LabelOf(w->GetMeshIndex()))
            test(label, DeviceRectOf(label, false, false));
    }
    if (SheetProbes* probes = sheet->GetLiveProbes()) {
        for (Drawable* p : probes->GetGeneratorProbes())
            test(p, probes->ProbeRect(*p));
        for (Drawable* p : probes->GetScopeProbes())
            test(p, probes->ProbeRect(*p));
    }
}

void SelectionManager::SelectAll() {
    SchematicSheet* sheet = GetSheet();
    for (CAMg* cam : Cams())
        if (cam->GetObjectType() != kObjectIOCell)
            Select(cam, false);
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        Select(c, false);
    // Checked only here because the CAMs and chips come from their managers and need no sheet;
    // they are selected even when there is none.
    if (!sheet)
        return;
    for (CompoundWire* w : std::vector<CompoundWire*>(sheet->GetWires())) {
        Select(w, false);
        Select(LabelOf(w->GetMeshIndex()), false);
    }
    // Probes that came in with their CAM are met again here and skipped by Select.
    if (SheetProbes* probes = sheet->GetLiveProbes()) {
        for (Drawable* p : probes->GetGeneratorProbes())
            Select(p, false);
        for (Drawable* p : probes->GetScopeProbes())
            Select(p, false);
    }
}

namespace {

// The selection as the sheets' editor (SheetEditor, document/SchematicSheet.h).
class SelectionEditor final : public SheetEditor {
public:
    bool IsSelected(const Drawable* object) const override { return Selection().IsSelected(object); }
    void Select(Drawable* object) override { Selection().Select(object, false); }
    void Deselect(Drawable* object) override { Selection().Deselect(object, false); }
    void ClearSelection() override { Selection().Clear(); }
    // Returned by value, so a caller may select and deselect while walking through the list.
    std::vector<Drawable*> GetSelectedObjects() const override { return Selection().GetObjects(); }
    void UpdateWindow() override {
        if (ViewHost* view = Selection().GetView())
            view->UpdateNow();
    }
    void PlaySoundFile(const std::string& path) override {
        if (ViewHost* view = Selection().GetView())
            view->PlaySoundFile(path);
    }
    bool ChooseColour(KvColour& colour) override {
        ViewHost* view = Selection().GetView();
        return view && view->ChooseColour(colour);
    }
    void ReopenCamSettings(CAMg& cam) override {
        SelectionManager& selection = Selection();
        if (ViewHost* view = selection.GetView()) {
            // The CAM, with any probes it brings, becomes the whole selection before the command
            // is posted. Without a view the selection is left untouched.
            selection.Clear();
            selection.Select(&cam, false);
            view->PostViewCommand(CAMg::kCmdSettings);
        }
    }
    void StartCamPlacement(CAMg& cam) override {
        if (ViewHost* view = Selection().GetView())
            if (auto* edit = dynamic_cast<EditState*>(view->GetState()))
                edit->StartCamPlacement(&cam);
    }

private:
    static SelectionManager& Selection() { return Singleton<SelectionManager>::Instance(); }
};

// The editor holds no data and looks the manager up at each call, so one static instance serves
// everyone. With create false the answer is null while no SelectionManager exists.
SheetEditor* ProvideSelectionEditor(bool create) {
    static SelectionEditor editor;
    if (!create && !Singleton<SelectionManager>::Exists())
        return nullptr;
    return &editor;
}

} // namespace

// Every program that links the shell edits its sheets through the selection. The
// shell's library asks the linker for this definition (app/CMakeLists.txt), so that
// it is linked where nothing else names the selection (a test of the design checks
// that selects through the sheet).
extern "C" const bool kv_selection_edits_the_sheets =
    (SetSheetEditorProvider(&ProvideSelectionEditor), true);
