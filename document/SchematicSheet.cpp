/*
 * Keeps the wires and probe records of a schematic and runs its routing, painting, hit tests and
 * teardown; chips, CAMs, nets and wire nodes live in process-wide singletons that it looks up when
 * needed. Paint first lays out device rectangles, then draws chips and CAMs through the hooks,
 * routes and draws the wires around a list of occupied rectangles, and ends with probes and
 * meters. Changes that affect routes set a flag that the next Paint uses up. One sheet at a time
 * is the active one, a role that construction, Paint and a reset claim through MakeActive.
 * Selection and window requests go to an editor obtained from an installed provider.
 */
#include "document/SchematicSheet.h"

#include <algorithm>
#include <optional>
#include <cmath>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/IOCellFactory.h"
#include "circuit/ChipTypes.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "document/DeleteState.h"
#include "document/DesignMarks.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "foundation/Version.h"
#include "wiring/CompoundWire.h"
#include "wiring/MeshLabel.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"
#include "wiring/WireRouter.h"

namespace {

// The steps must stay in rising order, as NextZoomIn takes the first larger one and NextZoomOut
// searches down from the top. Both use the last index, 3, as a plain number, so a new step means
// changing them too.
constexpr double kZoomSteps[] = {1.0 / 3.0, 0.5, 1.0, 2.0};

// The CAMs of the registry, in its order (a copy: callers may delete).
std::vector<CAMg*> RegisteredCams() {
    auto& cams = Singleton<CAMManager>::Instance();
    return std::vector<CAMg*>(cams.Begin(), cams.End());
}

// Takes the chip's IO cells out of the CAM registry before the chip deletes them.
void UnregisterIOCells(chip& c) {
    auto& cams = Singleton<CAMManager>::Instance();
    // Cells that are not registered are passed over, so a second call for the same chip does
    // nothing.
    for (const auto& cell : c.GetIOCells())
        if (cams.Contains(cell.get()))
            cams.Remove(static_cast<CAMg*>(cell.get()));
}

bool IsIOCellOf(const chip& c, const Drawable* object) {
    for (const auto& cell : c.GetIOCells())
        if (cell.get() == object)
            return true;
    return false;
}

// The registry the probes' translation hook was installed on (once per registry).
struct SheetHookState {
    ObjectRegistry* installedOn = nullptr;
};

} // namespace

// ---- probe records ----------------------------------------------------------------

ProbeRecord::ProbeRecord(const ProbeRecord& other)
    : kind(other.kind), channel(other.channel), contactId(other.contactId),
      positiveId(other.positiveId), negativeId(other.negativeId), variables(other.variables) {}

// A copy carries the stored facts but not the live probe, as in the copy constructor. The target's
// own live probe is released before its facts change, and the test for self-assignment keeps a
// record from losing its probe to itself.
ProbeRecord& ProbeRecord::operator=(const ProbeRecord& other) {
    if (this != &other) {
        live.reset();
        kind = other.kind;
        channel = other.channel;
        contactId = other.contactId;
        positiveId = other.positiveId;
        negativeId = other.negativeId;
        variables = other.variables;
    }
    return *this;
}

ProbeRecord::~ProbeRecord() {
    live.reset(); // before the facts it lets go of
}

// With a live probe the member counts; without one the id comes from the saved variables, and a
// missing variable gives 0.
int ProbeRecord::ContactId() const {
    if (live)
        return contactId;
    int id = 0;
    return variables.GetInt(IdVariables(kind).front(), id) ? id : 0;
}

// The first name must stay the contact's, because ContactId reads front(). MapProbeIds translates
// the ids under all the names listed here.
const std::vector<std::string>& ProbeRecord::IdVariables(Kind kind) {
    static const std::vector<std::string> generator = {"SG_ConnectionObject", "SG_PosDrawableID",
                                                       "SG_NegDrawableID"};
    static const std::vector<std::string> scope = {"saved_drawable_id"};
    return kind == Generator ? generator : scope;
}

const char* ProbeRecord::BlockName(Kind kind) {
    return kind == Generator ? "KV20_Saved_Sprobe" : "KV20_Saved_Oprobe";
}

// A position past the end appends. The list holds pointers, so the returned reference stays good
// when later insertions move the list's storage.
ProbeRecord& ProbeRecordList::Insert(std::size_t at, std::unique_ptr<ProbeRecord> record) {
    at = std::min(at, m_records.size());
    return **m_records.insert(m_records.begin() + static_cast<std::ptrdiff_t>(at),
                              std::move(record));
}

void ProbeRecordList::Erase(std::size_t index) {
    if (index < m_records.size())
        m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(index));
}

// The records behind the index move up by one and keep their order: A B C D with index 1 becomes A
// C D B.
void ProbeRecordList::MoveToBack(std::size_t index) {
    if (index < m_records.size())
        std::rotate(m_records.begin() + static_cast<std::ptrdiff_t>(index),
                    m_records.begin() + static_cast<std::ptrdiff_t>(index) + 1, m_records.end());
}

// The list size stands for "not found", also for a null probe. Erase and MoveToBack ignore that
// index, so the result can be handed to them unchecked.
std::size_t ProbeRecordList::IndexOf(const Drawable* probe) const {
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (probe && m_records[i]->live.get() == probe)
            return i;
    return m_records.size();
}

// ---- construction ----------------------------------------------------------------

SchematicSheet::SchematicSheet(GrafTarget* target, GrafWindow* window)
    : m_layer(target ? target : &m_headless, target ? window : &m_headless) {
    // Without a target the layer works on the sheet's own headless object, and a window passed
    // without a target is not used.
    m_layer.SetBaseScale(kBaseScale, kBaseScale);
    m_layer.SetZoom(1.0, -1, -1);
    InstallMeshServices();
    Singleton<ChipManager>::Instance().AddObserver(this);
    auto& registry = Singleton<ObjectRegistry>::Instance();
    auto& hook = Singleton<SheetHookState>::Instance();
    // A second sheet on the same registry adds no second hook. The hook captures nothing and asks
    // for the active sheet when it runs, so it does not depend on the sheet that installed it
    // still being there.
    if (hook.installedOn != &registry) {
        hook.installedOn = &registry;
        registry.AddTranslationEndHook([] {
            if (SchematicSheet* sheet = GetActiveSheet())
                sheet->MapProbeIds();
        });
    }
    // Without an installed factory the sheet has no live probes and works with the records alone,
    // which is why m_liveProbes is tested before its uses.
    if (const SheetProbesFactory& factory = GetSheetProbesFactory())
        m_liveProbes = factory(*this);
    MakeActive();
}

// ---- the probes' factory ---------------------------------------------------------

namespace {

SheetProbesFactory& ProbesFactorySlot() {
    // Built on first use, so a factory can be installed from another file's static initialiser
    // whatever the order of initialisation.
    static SheetProbesFactory factory;
    return factory;
}

} // namespace

// This affects sheets constructed afterwards; an existing sheet keeps the live probes it was made
// with.
void InstallSheetProbesFactory(SheetProbesFactory factory) {
    ProbesFactorySlot() = std::move(factory);
}

const SheetProbesFactory& GetSheetProbesFactory() {
    return ProbesFactorySlot();
}

void SchematicSheet::MapProbeIds() {
    if (!m_mapProbeIds)
        return;
    // Cleared at once so that one read is translated one time. A second pass would take ids that
    // are already translated for ids from the file.
    m_mapProbeIds = false;
    if (m_liveProbes)
        m_liveProbes->MapIdsAfterRead();
    for (auto* list : {&m_generatorProbes, &m_scopeProbes})
        for (ProbeRecord& probe : *list) {
            // Records with a live probe are left to MapIdsAfterRead above; the loop below
            // translates the saved variables of the others.
            if (probe.live)
                continue;
            for (const std::string& name : ProbeRecord::IdVariables(probe.kind)) {
                int id = 0;
                // Zero and negative values name no object and stay as they are.
                if (probe.variables.GetInt(name, id) && id >= 1)
                    probe.variables.SetInt(name, TranslateObjectId(id));
            }
        }
}

SchematicSheet::~SchematicSheet() {
    ClearCircuit();
    Singleton<WireMeshManager>::Instance().RemoveAll();
    if (Singleton<ChipManager>::Exists())
        Singleton<ChipManager>::Instance().RemoveObserver(this);
    // The global pointers are cleared only while they still name this sheet. If another sheet has
    // become active in the meantime, it keeps its role.
    if (GetActiveWireSheet() == this) {
        SetActiveWireSheet(nullptr);
        if (Singleton<IOCellFactory>::Exists())
            Singleton<IOCellFactory>::Instance().SetView(nullptr);
    }
}

void SchematicSheet::MakeActive() {
    SetActiveWireSheet(this);
    // The IO cells of the chips made from now on belong to this sheet too.
    Singleton<IOCellFactory>::Instance().SetView(this);
}

// Gives null when no sheet is active and also when the active wire sheet is of another class.
SchematicSheet* SchematicSheet::GetActiveSheet() {
    return dynamic_cast<SchematicSheet*>(GetActiveWireSheet());
}

// Leaves wires, chips and probes alone; ResetForNewCircuit runs ClearCircuit before it. The
// modified flag is cleared directly, without a call to m_onModified.
void SchematicSheet::ApplyNewViewDefaults() {
    m_simulation = SimulationSettings{};
    m_fileVersion.clear();
    m_versionDigest.clear();
    m_viewCorrupted = false;
    m_fileFormatVersion = kFileFormatVersion;
    m_noticeText.clear();
    m_rerouteOnDraw = true;
    m_objects.clear();
    ClearSelection();
    m_modified = false;
}

// ---- wires -----------------------------------------------------------------------

void SchematicSheet::AppendWire(CompoundWire* w) {
    // Null and a wire already listed are ignored, so a wire stands in the list at most once and
    // one UnlinkWire is enough to take it out.
    if (w && std::find(m_wires.begin(), m_wires.end(), w) == m_wires.end())
        m_wires.push_back(w);
}

bool SchematicSheet::UnlinkWire(CompoundWire* w) {
    auto it = std::find(m_wires.begin(), m_wires.end(), w);
    if (it == m_wires.end())
        return false;
    m_wires.erase(it);
    return true;
}

void SchematicSheet::BuildObjectRectList() {
    BuildObjectRectList(FixedObjectRects());
}

void SchematicSheet::BuildObjectRectList(const AvoidanceList& fixed) {
    AvoidanceList list;
    // The wires' squares go to the head, each wire's before those of the wires
    // listed before it.
    for (auto it = m_wires.rbegin(); it != m_wires.rend(); ++it) {
        const auto& own = (*it)->BuildAvoidanceObjects();
        list.insert(list.end(), own.begin(), own.end());
    }
    list.insert(list.end(), fixed.begin(), fixed.end());
    // The contents are replaced but the member stays at its address, which RedisplayWires and
    // PaintObjects hand to the wires.
    m_avoidanceObjects = std::move(list);
}

// A CAM blocks its whole bounds. A chip blocks four bands along its edges and leaves its middle
// open, so that wires can reach inside. The entries carry the id of the object they belong to.
AvoidanceList SchematicSheet::FixedObjectRects() {
    AvoidanceList list;
    for (CAMg* cam : RegisteredCams()) {
        DRect r = cam->GetBounds();
        r.NormalizeRect();
        list.push_back({r, cam->GetObjectId()});
    }
    const DPoint pixel = m_layer.GetPixelSize();
    for (chip* c : Singleton<ChipManager>::Instance().GetChips()) {
        DRect o = c->GetSheetRect();
        o.NormalizeRect();
        IRect device = m_layer.WorldToDeviceRect(o, false);
        // The bands reach t device pixels into the chip, converted to sheet units by the pixel
        // size. With a device width of 150, t is 10; at 0.05 units per pixel tx is 0.5, so for a
        // left edge at 10 the left band runs from 9.25 to 10.5.
        const double t = m_chipOutlineOption == 1 ? 2.0 : static_cast<double>(device.Width() / 15);
        const double tx = t * pixel.x, ty = t * pixel.y;
        // Above and below, the bands also cover the type text and the name label, plus a margin of
        // 0.45, so that wires keep off the lettering.
        const double label = ChipTypeTextHeight(*c) + 0.45;
        const double foot = ChipNameLabelHeight(*c) + 0.45;
        const DRect bands[4] = {
            DRect(o.left, o.top - label, o.right, o.top + ty),
            DRect(o.left - 0.75, o.top, o.left + tx, o.bottom),
            DRect(o.right - tx, o.top, o.right + 0.75, o.bottom),
            DRect(o.left, o.bottom - ty, o.right, o.bottom + foot),
        };
        for (const DRect& band : bands)
            if (band.Width() > 0 && band.Height() > 0)
                list.push_back({band, c->GetObjectId()});
    }
    return list;
}

void SchematicSheet::RerouteWires(Drawable* only) {
    std::vector<CompoundWire*> done;
    // The loop runs over a copy, so changes to m_wires during routing do not disturb it. Given an
    // object, it takes the wires that end on it, otherwise the whole list; wires whose path is
    // still valid are skipped.
    for (CompoundWire* w : std::vector<CompoundWire*>(m_wires)) {
        if (only && w->GetEndOwner(0) != only && w->GetEndOwner(1) != only)
            continue;
        if (w->IsRoutedPathValid())
            continue;
        w->Display(false, true);
        if (only)
            w->Reroute();
        else
            w->Display(true, true);
        // Rebuilt after each routed wire, because the next one must avoid the squares of the route
        // just found.
        BuildObjectRectList();
        done.push_back(w);
    }
    if (only)
        for (CompoundWire* w : done) {
            w->Display(false, true);
            BuildObjectRectList();
        }
}

void SchematicSheet::RemoveWireAndTidy(CompoundWire* w) {
    DeleteState remover(*this);
    remover.RemoveWire(w);
    remover.TidyWireNodes(false);
}

// penStyle is written only when the result is true; otherwise the caller's value stays.
bool SchematicSheet::MarksWire(const CompoundWire& w, int& penStyle) const {
    DesignMarks* marks = GetDesignMarks();
    int style = 0;
    if (!marks || !marks->GetWireMarkStyle(w, style))
        return false;
    penStyle = style;
    return true;
}

std::string SchematicSheet::GetWireIssueText(const CompoundWire& w) const {
    DesignMarks* marks = GetDesignMarks();
    return marks ? marks->GetIssueText(w) : std::string();
}

// Returns false and leaves gbwMHz as it was when the chip's power table has no such key.
bool SchematicSheet::GetChipGbw(const chip& c, const std::string& key, double& gbwMHz) const {
    const auto& table = c.GetChipData().GetPowerTable();
    auto it = table.find(key);
    if (it == table.end())
        return false;
    gbwMHz = it->second;
    return true;
}

namespace {
// Null until a provider is installed; till then the selection queries find nothing and the
// requests have no effect.
SheetEditorProvider g_editorProvider = nullptr;
} // namespace

void SetSheetEditorProvider(SheetEditorProvider provider) {
    g_editorProvider = provider;
}

// The create flag is passed on to the provider. IsSelected and Select ask with true; the other
// calls here ask with false and treat a null editor as nothing to do, so that clearing a selection
// during teardown does not ask for a new editor.
SheetEditor* GetSheetEditor(bool create) {
    return g_editorProvider ? g_editorProvider(create) : nullptr;
}

bool SchematicSheet::IsSelected(const Drawable* object) const {
    SheetEditor* editor = GetSheetEditor(true);
    return editor && editor->IsSelected(object);
}

void SchematicSheet::Select(Drawable* object) {
    if (!object)
        return;
    if (SheetEditor* editor = GetSheetEditor(true))
        editor->Select(object);
}

std::vector<Drawable*> SchematicSheet::GetSelectedObjects() const {
    SheetEditor* editor = GetSheetEditor(false);
    return editor ? editor->GetSelectedObjects() : std::vector<Drawable*>{};
}

void SchematicSheet::UpdateWindow() {
    if (SheetEditor* editor = GetSheetEditor(false))
        editor->UpdateWindow();
}

void SchematicSheet::PlaySoundFile(const std::string& path) {
    if (SheetEditor* editor = GetSheetEditor(false))
        editor->PlaySoundFile(path);
}

bool SchematicSheet::ChooseColour(KvColour& colour) {
    SheetEditor* editor = GetSheetEditor(false);
    return editor && editor->ChooseColour(colour);
}

void SchematicSheet::ClearSelection() {
    if (SheetEditor* editor = GetSheetEditor(false))
        editor->ClearSelection();
}

void SchematicSheet::Deselect(const Drawable* object) {
    if (SheetEditor* editor = GetSheetEditor(false))
        editor->Deselect(const_cast<Drawable*>(object));
}

void SchematicSheet::InvalidateDeviceRect(const IRect& r, bool erase) {
    if (m_hooks)
        m_hooks->Invalidate(r, erase);
}

void SchematicSheet::InvalidatePolygon(const std::array<IPoint, 4>& corners) {
    if (!m_hooks)
        return;
    // Seeded from the first corner rather than from zero, which would stretch the box to the
    // origin. The corners (4,9), (12,3), (7,1) and (2,6) give the box from (2,1) to (12,9).
    IRect r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const IPoint& p : corners) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    m_hooks->Invalidate(r, true);
}

void SchematicSheet::InvalidateSheetRect(const DRect& area) {
    if (m_hooks)
        m_hooks->Invalidate(m_layer.WorldToDeviceRect(area, true), false);
}

// The callback runs on each call, also when the sheet was already marked as modified.
void SchematicSheet::SetModified() {
    m_modified = true;
    if (m_onModified)
        m_onModified();
}

double SchematicSheet::ChipTypeTextHeight(const chip& c) {
    return m_layer.MeasureText(GetChipTypeName(c.GetChipType()), 2.0 / 3.0).y;
}

double SchematicSheet::ChipNameLabelHeight(const chip& c) {
    return m_layer.MeasureText(const_cast<chip&>(c).GetName(), 1.0).y;
}

// ---- CamView ---------------------------------------------------------------------

std::string SchematicSheet::GetProgramVersion() const {
    return CamView::GetProgramVersion();
}

// The scroll origin is added before the division: device x 60 with origin 100 and scale 20 is
// sheet x 8. Without the origin it would be 3.
DPoint SchematicSheet::DeviceToWorld(const DPoint& device, bool withScrollOrigin) const {
    const DPoint scale = m_layer.GetScale();
    const IPoint origin = withScrollOrigin ? m_layer.GetScrollOrigin() : IPoint{0, 0};
    return DPoint((device.x + static_cast<double>(origin.x)) / scale.x,
                  (device.y + static_cast<double>(origin.y)) / scale.y);
}

DPoint SchematicSheet::WorldToDevice(const DPoint& world, bool withScrollOrigin) const {
    IPoint p = m_layer.WorldToDevice(world, withScrollOrigin);
    return DPoint(static_cast<double>(p.x), static_cast<double>(p.y));
}

chip* SchematicSheet::GetActiveChip() const {
    // With false, the other overload neither activates a chip nor invalidates anything, so the
    // sheet stays unchanged despite the cast.
    return const_cast<SchematicSheet*>(this)->GetActiveChip(false);
}

// Takes the first chip in the manager's list, even when another one is active.
chip* SchematicSheet::GetChipForDialogEquations() const {
    auto chips = Singleton<ChipManager>::Instance().GetChips();
    return chips.empty() ? nullptr : chips.front();
}

void SchematicSheet::OnContactsRebuilt() {
    m_rerouteOnDraw = true;
    // While attachment is held, a rebuild just leaves a note, and HoldWireAttachment(false) then
    // attaches the wires once, however many rebuilds there were.
    if (m_holdAttachment) {
        m_attachmentPending = true;
        return;
    }
    for (CompoundWire* w : m_wires)
        w->AttachToEndContacts();
}

// Holds are not counted: a single false ends them, even after several calls with true. Releasing
// with nothing pending leaves the wires alone.
void SchematicSheet::HoldWireAttachment(bool hold) {
    m_holdAttachment = hold;
    if (hold || !m_attachmentPending)
        return;
    m_attachmentPending = false;
    for (CompoundWire* w : m_wires)
        w->AttachToEndContacts();
}

// ---- chips -----------------------------------------------------------------------

void SchematicSheet::OnChipRemoved(chip& c) {
    // ClearCircuit takes down wires, CAMs and probes itself, so the clean-up for a single chip
    // must not run in the middle of it.
    if (m_clearing)
        return;
    DeleteState remover(*this);
    UnregisterIOCells(c);
    // The wires on the chip's IO cells, its pins and its CAMs break with it.
    for (CompoundWire* w : std::vector<CompoundWire*>(m_wires)) {
        for (int end = 0; end < 2; ++end) {
            Drawable* owner = w->GetEndOwner(end);
            if (owner == &c || IsIOCellOf(c, owner) || (owner && owner->GetOwner() == &c)) {
                remover.RemoveWire(w);
                // The wire has just been removed, so it must not be asked for its other end.
                break;
            }
        }
    }
    for (CAMg* cam : RegisteredCams())
        if (cam->GetOwner() == &c)
            remover.DeleteCam(cam);
    // These sweeps come after the removals above because they deal with what those have left
    // behind, such as wires that lost an end with a deleted CAM.
    remover.RemoveBrokenWires();
    remover.TidyWireNodes(false);
    remover.RemoveDanglingProbes();
    Deselect(&c);
}

chip* SchematicSheet::NewChipAt(int chipType, double x, double y) {
    auto made = std::make_unique<chip>(chipType, x, y, m_chipDefaults);
    made->SetGrafUtil(&m_layer);
    chip* c = Singleton<ChipManager>::Instance().AddChip(std::move(made));
    // The list already contains the new chip, so it is switched off with the rest and must be
    // activated after the loop. This leaves it as the one active chip.
    for (chip* other : Singleton<ChipManager>::Instance().GetChips())
        other->SetActive(false);
    c->SetActive(true);
    LayOut();
    return c;
}

chip* SchematicSheet::CreateChip(int chipType) {
    chip* c = NewChipAt(chipType, -200, -200);
    const DPoint before = c->GetPosition();
    // If the placement throws, the chip is already in the manager; it is taken out again before
    // the exception goes on to the caller.
    try {
        ChipPlacement(*c).Place();
    } catch (...) {
        Singleton<ChipManager>::Instance().RemoveChip(c);
        throw;
    }
    // The IO cells were made beside the chip where it was made: they go along.
    const DPoint offset = c->GetPosition() - before;
    // A chip made at (-200, -200) and placed at (5, 7) has an offset of (205, 207), and its IO
    // cells move by the same amount.
    for (const auto& cell : c->GetIOCells())
        if (auto* cam = dynamic_cast<CAMg*>(cell.get()))
            cam->MoveTo(cam->GetPosition() + offset);
    LayOut();
    return c;
}

chip* SchematicSheet::GetActiveChip(bool makeActive) {
    auto chips = Singleton<ChipManager>::Instance().GetChips();
    for (chip* c : chips)
        if (c->IsActive())
            return c;
    if (chips.empty())
        return nullptr;
    if (makeActive) {
        chips.front()->SetActive(true);
        InvalidateDeviceRect(IRect{}, true);
    }
    // Reached without makeActive too, so the caller may get a chip that is not active. Null means
    // that there is no chip.
    return chips.front();
}

// ---- the circuit -----------------------------------------------------------------

void SchematicSheet::ClearCircuit() {
    ClearSelection();
    // Makes OnChipRemoved return at once while the chips go, and must be set before
    // DeleteAllChips.
    m_clearing = true;
    // The probes first: they let go of the contacts they drive or watch.
    if (m_liveProbes)
        m_liveProbes->Clear();
    auto& chips = Singleton<ChipManager>::Instance();
    // The chips own their IO cells. The cells leave the registry first, or it would still list
    // deleted cells when CAMManager::RemoveAll runs below.
    for (chip* c : chips.GetChips())
        UnregisterIOCells(*c);
    chips.DeleteAllChips();
    Singleton<WireNodeManager>::Instance().RemoveAll();
    Singleton<CAMManager>::Instance().RemoveAll();
    // The loop ends only because a wire leaves m_wires while it is being deleted; a wire that
    // stayed listed would be deleted again.
    while (!m_wires.empty())
        delete m_wires.back(); // unlinks itself
    m_avoidanceObjects.clear();
    m_generatorProbes.clear();
    m_scopeProbes.clear();
    ResetScopeChannels();
    m_objects.clear();
    m_clearing = false;
}

// Counts the records, including those without a live probe.
int SchematicSheet::GetGeneratorProbeCount() const {
    return static_cast<int>(m_generatorProbes.size());
}

int SchematicSheet::GetScopeProbeCount() const {
    return static_cast<int>(m_scopeProbes.size());
}

// The order matters: the old objects go before the registry is reset, and the defaults come after
// ClearCircuit, so that nothing done during the teardown outlasts them.
void SchematicSheet::ResetForNewCircuit() {
    ClearCircuit();
    ResetObjectRegistry();
    Singleton<WireMeshManager>::Instance().RemoveAll();
    ApplyNewViewDefaults();
    MakeActive();
}

// ---- hit tests -------------------------------------------------------------------

CompoundWire* SchematicSheet::WireAt(int x, int y) {
    CompoundWire* found = nullptr;
    // The last hit wins. RedisplayWires draws in list order, so that is the wire lying on top
    // where several cross.
    for (CompoundWire* w : m_wires)
        if (w->HitTest(x, y))
            found = w;
    return found;
}

Contact* SchematicSheet::CamContactAt(int x, int y) {
    for (CAMg* cam : RegisteredCams()) {
        cam->SetGrafUtil(&m_layer);
        for (const auto& contact : cam->GetContacts())
            if (contact->ContainsPoint(x, y))
                return contact.get();
        // The CAM's own contacts were tried first; this finds contacts of parts inside it. A hit
        // on an object of another kind is passed over and the search goes on with the next CAM.
        if (Drawable* d = cam->ObjectAtPoint(x, y))
            if (d->GetObjectType() == kObjectContact)
                return static_cast<Contact*>(d);
    }
    return nullptr;
}

CAMg* SchematicSheet::CamAt(int x, int y) {
    // The CAMs' symbol rectangles are device rectangles.
    CAMFromPoint finder(DPoint(x, y));
    return Singleton<CAMManager>::Instance().FindCam(finder);
}

// ---- zoom ------------------------------------------------------------------------

double SchematicSheet::NextZoomIn(double zoom) {
    // From 0.75 the next step in is 1 and the next step out is 0.5; at either end of the table the
    // zoom stays at the last step. The tolerance keeps a zoom that differs by a rounding error
    // from counting as a step of its own.
    for (double step : kZoomSteps)
        if (step > zoom + 1e-12)
            return step;
    return kZoomSteps[3];
}

double SchematicSheet::NextZoomOut(double zoom) {
    for (int i = 3; i >= 0; --i)
        if (kZoomSteps[i] < zoom - 1e-12)
            return kZoomSteps[i];
    return kZoomSteps[0];
}

void SchematicSheet::ZoomIn() {
    m_layer.SetZoom(NextZoomIn(m_layer.GetZoom()), -1, -1);
    // The chip bands in FixedObjectRects are measured in device pixels, so the rectangles to avoid
    // have to be worked out anew after a zoom.
    m_rerouteOnDraw = true;
}

void SchematicSheet::ZoomOut() {
    m_layer.SetZoom(NextZoomOut(m_layer.GetZoom()), -1, -1);
    m_rerouteOnDraw = true;
}

// ---- paint pass ------------------------------------------------------------------

void SchematicSheet::LayOut() {
    for (CAMg* cam : RegisteredCams()) {
        // The view and the layer are set before the symbol, and the symbol before the contacts,
        // whose rectangles are read straight afterwards.
        cam->SetOwnerView(this);
        cam->SetGrafUtil(&m_layer);
        cam->SetUpSymbol(1, -1.0);
        cam->SetUpContacts();
        for (const auto& contact : cam->GetContacts()) {
            DRect r = contact->GetRect();
            r.NormalizeRect();
            IRect d = m_layer.WorldToDeviceRect(r, true);
            contact->SetDeviceRect(static_cast<int>(d.left), static_cast<int>(d.top),
                                   static_cast<int>(d.right), static_cast<int>(d.bottom));
        }
    }
    for (chip* c : Singleton<ChipManager>::Instance().GetChips()) {
        c->SetGrafUtil(&m_layer);
        IRect d = m_layer.WorldToDeviceRect(c->GetSheetRect(), true);
        c->SetDeviceRect(static_cast<int>(d.left), static_cast<int>(d.top),
                         static_cast<int>(d.right), static_cast<int>(d.bottom));
    }
}

void SchematicSheet::RedisplayWires(bool reroute) {
    bool anyRerouted = false;
    // Routing a wire moves no CAM and no chip: their rectangles are found once for the
    // pass, and the wires' squares again only after a wire was routed anew (a wire whose
    // route is still valid keeps it and changes no square).
    std::optional<AvoidanceList> fixed;
    bool listCurrent = false;
    // A named object, so that it lasts until the end of the function and covers the whole loop.
    const WireRouter::SheetPass pass; // no object changes its owner or kind in the pass
    for (CompoundWire* w : std::vector<CompoundWire*>(m_wires)) {
        // An empty m_objects stands for the whole sheet; otherwise only wires whose owner is
        // listed may be routed anew.
        bool mine = m_objects.empty() ||
                    std::find(m_objects.begin(), m_objects.end(), w->GetOwner()) != m_objects.end();
        bool now = reroute && mine;
        if (now) {
            if (!fixed)
                fixed = FixedObjectRects();
            // With wires A, B and C, of which only A needs a new route, the list is built before A
            // and again before B, and C uses B's list.
            if (!listCurrent)
                BuildObjectRectList(*fixed);
            listCurrent = true;
            anyRerouted = true;
        }
        w->SetOwnerView(&m_avoidanceObjects);
        if (w->IsSegmentDragging()) {
            // A wire whose segment is being dragged shows its drag picture.
            w->SetEditFlag(false);
            w->Display(false, true);
            w->SetEditFlag(true);
            continue;
        }
        if (now && !w->IsRoutedPathValid()) {
            w->Reroute();
            listCurrent = false;
        }
        w->Display(false, false);
    }
    // Runs when a reroute was due but no wire came into question, for example on a sheet without
    // wires, so that the list and the wire nodes are brought up to date all the same.
    if (m_rerouteOnDraw && !anyRerouted) {
        BuildObjectRectList();
        DeleteState(*this).TidyWireNodes(false);
    }
    // Drawn after the wires so that the net names lie on top of them.
    Singleton<WireMeshManager>::Instance().DrawNameLabels(m_layer);
}

void SchematicSheet::Paint() {
    MakeActive();
    LayOut();
    // The previous draw mode is kept and put back at the end, so the caller's drawing is not
    // affected.
    int mode = m_layer.SetDrawMode(kDrawModeCopy);
    if (m_hooks) {
        for (chip* c : Singleton<ChipManager>::Instance().GetChips())
            m_hooks->DrawChip(*c, m_layer);
        for (CAMg* cam : RegisteredCams())
            m_hooks->DrawCam(*cam, m_layer);
    }
    RedisplayWires(m_rerouteOnDraw);
    // The request and its object list are used up together, after the wires have been handled.
    // Cleared earlier, the flag would keep the check at the end of RedisplayWires from ever seeing
    // it.
    m_rerouteOnDraw = false;
    m_objects.clear();
    if (m_hooks) {
        if (m_liveProbes)
            m_liveProbes->DrawAll();
        for (chip* c : Singleton<ChipManager>::Instance().GetChips())
            m_hooks->DrawResourceMeter(*c, m_layer);
    }
    m_layer.SetDrawMode(mode);
}

// Draws just the objects that pick accepts, in the same order as Paint. It routes nothing and
// leaves m_rerouteOnDraw and m_objects alone, so a pending reroute still waits for the next Paint.
void SchematicSheet::PaintObjects(const std::function<bool(const Drawable*)>& pick) {
    MakeActive();
    LayOut();
    const int mode = m_layer.SetDrawMode(kDrawModeCopy);
    const std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
    if (m_hooks) {
        for (chip* c : chips)
            if (pick(c))
                m_hooks->DrawChip(*c, m_layer);
        for (CAMg* cam : RegisteredCams())
            if (pick(cam))
                m_hooks->DrawCam(*cam, m_layer);
    }
    auto& nets = Singleton<WireMeshManager>::Instance();
    // Nets whose label has been dealt with. A net with three picked wires has its label offered to
    // pick once, at the first of them, even if pick then turns it down.
    std::vector<int> labelled;
    for (CompoundWire* w : std::vector<CompoundWire*>(m_wires)) {
        if (!pick(w))
            continue;
        w->SetOwnerView(&m_avoidanceObjects);
        w->Display(false, false);
        const int net = w->GetMeshIndex();
        if (!nets.IsValidIndex(net) ||
            std::find(labelled.begin(), labelled.end(), net) != labelled.end())
            continue;
        labelled.push_back(net);
        if (MeshLabel* label = nets.GetMeshNameLabel(net))
            if (pick(dynamic_cast<Drawable*>(label)))
                label->Draw(m_layer);
    }
    if (m_liveProbes)
        for (const std::vector<Drawable*>& probes :
             {m_liveProbes->GetGeneratorProbes(), m_liveProbes->GetScopeProbes()})
            for (Drawable* probe : probes)
                if (pick(probe))
                    m_liveProbes->DrawProbe(*probe);
    if (m_hooks)
        for (chip* c : chips)
            if (pick(c))
                m_hooks->DrawResourceMeter(*c, m_layer);
    m_layer.SetDrawMode(mode);
}

// ---- scope channels --------------------------------------------------------------

int SchematicSheet::TakeScopeChannel() {
    // A slot holds its own number while taken and -1 while free, and numbering starts at 1. With 1
    // and 3 taken this gives 2; with all four taken it gives 0, which is no channel.
    for (int k = 1; k <= 4; ++k)
        if (m_scopeChannels[static_cast<std::size_t>(k)] == -1) {
            m_scopeChannels[static_cast<std::size_t>(k)] = k;
            return k;
        }
    return 0;
}

// Claims one particular channel; false when the number is outside 1 to 4 or the channel is already
// taken.
bool SchematicSheet::TakeScopeChannelAt(int channel) {
    if (!IsScopeChannelFree(channel))
        return false;
    m_scopeChannels[static_cast<std::size_t>(channel)] = channel;
    return true;
}

bool SchematicSheet::FreeScopeChannel(int channel) {
    // A channel that is already free is refused as well, so releasing it twice reports false the
    // second time. The range test must come first, as it guards the index.
    if (channel < 1 || channel > 4 || m_scopeChannels[static_cast<std::size_t>(channel)] != channel)
        return false;
    m_scopeChannels[static_cast<std::size_t>(channel)] = -1;
    return true;
}

bool SchematicSheet::IsScopeChannelFree(int channel) const {
    return channel >= 1 && channel <= 4 && m_scopeChannels[static_cast<std::size_t>(channel)] == -1;
}

// The slot keeps ownership and may be empty, so callers must test for null, as MarksWire and
// GetWireIssueText do.
DesignMarks* GetDesignMarks() {
    return Singleton<DesignMarkSlot>::Instance().marks.get();
}
