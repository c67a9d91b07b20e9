/*
 * Creates, moves, draws and deletes the live probes of one sheet, working directly on the sheet's
 * two record lists. A record owns its live probe, so erasing the record destroys the probe, and a
 * pointer obtained from the set is good only until then. New probes start outside the lists, as
 * unique pointers, and are handed over together with their record. Functions that take a Drawable
 * first find out through GeneratorOf or ScopeOf which list holds it, and do nothing when neither
 * does. Scope probes also hold a channel, which has to be given back to the sheet and switched off
 * in the oScope singleton when the probe goes.
 */
#include "simulator/ProbeSet.h"

#include <algorithm>

#include "circuit/Contact.h"
#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "simulator/SignalFileSources.h"
#include "simulator/oScope.h"

ProbeSet::ProbeSet(SchematicSheet& s) : sheet(s) {
    // The callback captures nothing, so it stays valid even after this set is gone.
    sheet.SetTracesStaleCallback([] { Singleton<oScope>::Instance().SetTracesStale(true); });
}

ProbeSet::~ProbeSet() {
    // Works on the sheet's lists, so the sheet must still have them when its set is destroyed.
    Clear();
}

// The sheet's records own the live probes: a record is a generator's or a
// scope probe's by its kind, and its live probe is of that class.
namespace {

sProbe* GeneratorView(const ProbeRecord& record) {
    // The cast is unchecked: it relies on the record coming from the generator list, and a record
    // without a live probe gives null.
    return static_cast<sProbe*>(record.live.get());
}

oProbe* ScopeView(const ProbeRecord& record) {
    return static_cast<oProbe*>(record.live.get());
}

} // namespace

// Builds a new vector on each call, so a caller may walk it while the sheet's list changes, but
// must not use a pointer whose probe has been deleted.
std::vector<sProbe*> ProbeSet::Generators() const {
    std::vector<sProbe*> probes;
    for (const ProbeRecord& record : sheet.GeneratorProbes())
        if (record.live)
            probes.push_back(GeneratorView(record));
    return probes;
}

std::vector<oProbe*> ProbeSet::Scopes() const {
    std::vector<oProbe*> probes;
    for (const ProbeRecord& record : sheet.ScopeProbes())
        if (record.live)
            probes.push_back(ScopeView(record));
    return probes;
}

void ProbeSet::Clear() {
    ProbeRecordList& generators = sheet.GeneratorProbes();
    // Runs from the back, so an erase does not shift the records still to be visited; the test i--
    // > 0 also ends the loop correctly for an empty list, where the unsigned index must not be
    // decremented first and then compared. Records without a live probe stay.
    for (std::size_t i = generators.size(); i-- > 0;)
        if (generators[i].live)
            generators.Erase(i); // each lets go of its contacts
    ProbeRecordList& scopes = sheet.ScopeProbes();
    for (std::size_t i = scopes.size(); i-- > 0;)
        if (scopes[i].live)
            DeleteScope(i);
}

// The index must name a record with a live probe, as the probe is used without a test.
void ProbeSet::DeleteScope(std::size_t index) {
    ProbeRecordList& scopes = sheet.ScopeProbes();
    oProbe* probe = ScopeView(scopes[index]);
    // Copied now, because Erase destroys the probe and the channel is still needed for the two
    // calls after it.
    const int channel = probe->GetChannel();
    // Detaching and invalidating need the living probe, so both come before the Erase.
    probe->Detach();
    probe->Invalidate();
    scopes.Erase(index);
    sheet.FreeScopeChannel(channel);
    Singleton<oScope>::Instance().DisableChannel(channel);
}

// Like DeleteScope, needs a live probe at the index; a generator has no channel to give back.
void ProbeSet::DeleteGenerator(std::size_t index) {
    ProbeRecordList& generators = sheet.GeneratorProbes();
    sProbe* probe = GeneratorView(generators[index]);
    probe->Disconnect();
    probe->Invalidate();
    generators.Erase(index);
}

void ProbeSet::ViewGenerator(ProbeRecord& record) {
    auto probe = std::make_unique<sProbe>(&sheet.GetLayer(), &sheet, record);
    // The saved variables are read before they are emptied below; the other order would restore
    // from an empty list.
    probe->RestoreFromSaved(record.variables, 0);
    record.variables = GenericVariableList(); // the probe holds the facts now
    // The record takes ownership last, once the probe has been restored.
    record.live = std::move(probe);
}

sProbe* ProbeSet::ReadGenerator(const GenericVariableList& block) {
    auto record = std::make_unique<ProbeRecord>(ProbeRecord::Generator);
    record->variables = block;
    // Inserted at the end, so blocks read one after another keep their order, unlike AddGenerator,
    // which inserts at the head. The record is in the list before it is viewed, and Insert returns
    // the reference used from here on.
    ProbeRecord& read =
        sheet.GeneratorProbes().Insert(sheet.GeneratorProbes().size(), std::move(record));
    ViewGenerator(read);
    return GeneratorView(read);
}

std::string ProbeSet::SignalFileNotice(const std::string& circuitPath) {
    return SignalFiles::OutsideFolderNotice(sheet, circuitPath);
}

void ProbeSet::ViewScope(ProbeRecord& record) {
    auto probe = std::make_unique<oProbe>(&sheet.GetLayer(), &sheet, record,
                                          &Singleton<oScope>::Instance());
    probe->Load(record.variables);
    record.variables = GenericVariableList(); // the probe holds the facts now
    // Uses the record's own channel; unlike MakeScope, nothing is taken from the sheet's channel
    // table here.
    Singleton<oScope>::Instance().EnableChannel(record.channel);
    record.live = std::move(probe);
}

// Writes the live probes only, scopes before generators, each group in list order.
void ProbeSet::Write(LineArray& lines) {
    for (oProbe* probe : Scopes())
        probe->saveCircuitVariables(lines);
    for (sProbe* probe : Generators())
        probe->saveCircuitVariables(lines);
}

// The registry has translated the ids of the probes read (each is an object
// created during the read); their contacts are made after the translation, so
// the probes take them at the next paint or run (ConnectAll).
void ProbeSet::MapIdsAfterRead() {}

// A probe whose contact cannot be found is passed over here; RemoveDangling is what deletes such
// probes.
void ProbeSet::ConnectAll() {
    for (sProbe* probe : Generators())
        if (Contact* c = probe->GetConnectedDrawable())
            probe->ConnectTo(c, true);
    for (oProbe* probe : Scopes())
        if (Contact* c = probe->GetProbedDrawable())
            probe->AttachToDrawable(c);
}

void ProbeSet::RemoveDangling() {
    ProbeRecordList& scopes = sheet.ScopeProbes();
    for (std::size_t i = 0; i < scopes.size();) {
        // After a deletion the index stays: with A, B, C and B deleted at 1, C slides into 1 and
        // is examined next. Stepping on would skip it.
        if (scopes[i].live && !ScopeView(scopes[i])->GetProbedDrawable())
            DeleteScope(i);
        else
            ++i;
    }
    ProbeRecordList& generators = sheet.GeneratorProbes();
    for (std::size_t i = 0; i < generators.size();) {
        if (generators[i].live && !GeneratorView(generators[i])->GetConnectedDrawable())
            DeleteGenerator(i);
        else
            ++i;
    }
}

bool ProbeSet::Remove(Drawable* probe) {
    // IndexOf answers the list's size for a drawable it does not hold, so an index below the size
    // means found.
    if (const std::size_t i = sheet.GeneratorProbes().IndexOf(probe);
        i < sheet.GeneratorProbes().size()) {
        DeleteGenerator(i);
        return true;
    }
    if (const std::size_t i = sheet.ScopeProbes().IndexOf(probe); i < sheet.ScopeProbes().size()) {
        DeleteScope(i);
        return true;
    }
    return false;
}

std::unique_ptr<sProbe> ProbeSet::MakeGenerator() {
    return std::make_unique<sProbe>(&sheet.GetLayer(), &sheet);
}

// The probe hands its record to the sheet's list, which from then on owns both.
sProbe* ProbeSet::AddGenerator(std::unique_ptr<sProbe> probe) {
    // The record has to be released while the local pointer still holds the probe; the next line
    // then makes that record the probe's owner.
    std::unique_ptr<ProbeRecord> record = probe->ReleaseRecord();
    record->live = std::move(probe);
    return GeneratorView(sheet.GeneratorProbes().Insert(0, std::move(record)));
}

sProbe* ProbeSet::AddGeneratorAt(Contact* contact, bool differential) {
    auto probe = MakeGenerator();
    // The settings are applied again only when the mode differs from the new probe's own, and
    // before the connection is tried, so that the contact is judged for the right kind of
    // generator.
    if (probe->GetGenerator().differential != differential) {
        probe->GetGenerator().SetDifferential(differential);
        probe->ApplyGeneratorSettings();
    }
    // On refusal the local probe is destroyed, and the sheet is neither given a record nor marked
    // as modified.
    if (!probe->CanConnectTo(contact) || !probe->ConnectTo(contact, false))
        return nullptr;
    sheet.SetModified();
    Singleton<oScope>::Instance().SetTracesStale(true);
    return AddGenerator(std::move(probe));
}

std::unique_ptr<oProbe> ProbeSet::MakeScope() {
    // Channel 0 means that none is free; in that case nothing has been created or enabled.
    const int channel = sheet.TakeScopeChannel();
    if (channel == 0)
        return nullptr;
    auto probe = std::make_unique<oProbe>(&sheet.GetLayer(), &sheet, channel,
                                          &Singleton<oScope>::Instance());
    Singleton<oScope>::Instance().EnableChannel(channel);
    return probe;
}

// Appends at the end, while AddOscilloscopeProbe inserts at the head. Marking the sheet modified
// and the traces stale is left to the caller.
oProbe* ProbeSet::AddScope(std::unique_ptr<oProbe> probe) {
    std::unique_ptr<ProbeRecord> record = probe->ReleaseRecord();
    record->live = std::move(probe);
    ProbeRecordList& scopes = sheet.ScopeProbes();
    return ScopeView(scopes.Insert(scopes.size(), std::move(record)));
}

oProbe* ProbeSet::AddOscilloscopeProbe(Contact* contact) {
    std::unique_ptr<oProbe> probe = MakeScope();
    if (!probe)
        return nullptr;
    probe->AttachToDrawable(contact);
    std::unique_ptr<ProbeRecord> record = probe->ReleaseRecord();
    record->live = std::move(probe);
    oProbe* added = ScopeView(sheet.ScopeProbes().Insert(0, std::move(record)));
    sheet.SetModified();
    Singleton<oScope>::Instance().SetTracesStale(true);
    return added;
}

// Compares addresses, not settings: two generators set alike are still told apart, and a copy of a
// generator finds no owner.
sProbe* ProbeSet::FindGeneratorOwner(const sigGen& generator) const {
    for (sProbe* probe : Generators())
        if (&probe->GetGenerator() == &generator)
            return probe;
    return nullptr;
}

// Where probes overlap, the first one in list order is returned.
Drawable* ProbeSet::GeneratorAt(long x, long y) const {
    for (sProbe* probe : Generators())
        if (probe->ContainsDevicePoint(x, y))
            return probe;
    return nullptr;
}

Drawable* ProbeSet::ScopeAt(long x, long y) const {
    for (oProbe* probe : Scopes())
        if (probe->HitTest(x, y))
            return probe;
    return nullptr;
}

// ---- dragging a placed probe -----------------------------------------------------------

sProbe* ProbeSet::GeneratorOf(Drawable& probe) const {
    const ProbeRecordList& generators = sheet.GeneratorProbes();
    const std::size_t i = generators.IndexOf(&probe);
    return i < generators.size() ? GeneratorView(generators[i]) : nullptr;
}

oProbe* ProbeSet::ScopeOf(Drawable& probe) const {
    const ProbeRecordList& scopes = sheet.ScopeProbes();
    const std::size_t i = scopes.IndexOf(&probe);
    return i < scopes.size() ? ScopeView(scopes[i]) : nullptr;
}

void ProbeSet::BeginProbeDrag(Drawable& probe, long x, long y) {
    if (sProbe* g = GeneratorOf(probe)) {
        // Lent for one drag only: DropProbe and CancelProbeDrag set it back to null, so a probe
        // does not keep the pointer between drags.
        g->SetDragFeedback(dragFeedback);
        g->BeginDragImage(x, y);
    } else if (oProbe* s = ScopeOf(probe)) {
        s->SetDragFeedback(dragFeedback);
        s->BeginDragImage(x, y);
    }
}

// Moves the picture first, then returns what the probe's own TrackDrag reports for the position;
// null for a drawable of neither list.
Drawable* ProbeSet::TrackProbeDrag(Drawable& probe, long x, long y) {
    if (sProbe* g = GeneratorOf(probe)) {
        g->MoveDragImage(x, y);
        return g->TrackDrag(x, y);
    }
    if (oProbe* s = ScopeOf(probe)) {
        s->DragMove(x, y);
        return s->TrackDrag(x, y);
    }
    return nullptr;
}

// Ends a drag and returns whether the probe changed its contact. Only a real change marks the
// sheet modified and the traces stale; dropping on the same contact, or on none, leaves both
// alone.
bool ProbeSet::DropProbe(Drawable& probe, long x, long y) {
    bool moved = false;
    if (sProbe* g = GeneratorOf(probe)) {
        // Tracks once more at the drop point, so the target belongs to this position and not to
        // the last mouse move.
        g->TrackDrag(x, y);
        Contact* target = g->GetHighlighted();
        g->EndDragImage();
        if (target && target->GetObjectId() != g->GetConnectedId() && g->CanConnectTo(target)) {
            // Remembered before Disconnect, as it is needed to go back if the new contact refuses.
            Contact* old = g->GetConnectedDrawable();
            g->Disconnect();
            if (g->ConnectTo(target, false))
                moved = true;
            else if (old)
                g->ConnectTo(old, false); // a pair without its partner: the old one again
        } else if (target) {
            target->SetHighlight(false);
        }
        g->SetDragFeedback(nullptr);
    } else if (oProbe* s = ScopeOf(probe)) {
        s->TrackDrag(x, y);
        Contact* target = s->GetHighlighted();
        s->EndDragImage();
        if (target) {
            target->SetHighlight(false);
            // A scope probe moves only to a contact that belongs to a chip, and not to the one it
            // already watches.
            if (target->GetOwnerChip() && target->GetObjectId() != s->GetProbedId()) {
                // Invalidated at the old place before the change and at the new place after it, so
                // both areas are repainted.
                s->Invalidate();
                s->Detach();
                s->AttachToDrawable(target);
                s->Invalidate();
                moved = true;
            }
        }
        s->SetSelected(false);
        s->SetDragFeedback(nullptr);
    }
    if (moved) {
        sheet.SetModified();
        Singleton<oScope>::Instance().SetTracesStale(true);
    }
    return moved;
}

// Clears the highlight, picture, selection and feedback of the drag; the connection is not
// touched, so the probe keeps its contact.
void ProbeSet::CancelProbeDrag(Drawable& probe) {
    if (sProbe* g = GeneratorOf(probe)) {
        if (Contact* c = g->GetHighlighted())
            c->SetHighlight(false);
        g->EndDragImage();
        g->SetSelected(false);
        g->SetDragFeedback(nullptr);
    } else if (oProbe* s = ScopeOf(probe)) {
        if (Contact* c = s->GetHighlighted())
            c->SetHighlight(false);
        s->EndDragImage();
        s->SetSelected(false);
        s->SetDragFeedback(nullptr);
    }
}

void ProbeSet::SetProbeHover(Drawable& probe, bool on) {
    if (sProbe* g = GeneratorOf(probe)) {
        // Repaints only on a change, so repeated hover calls with the same state cost no redraw.
        if (g->IsSelected() != on) {
            g->SetSelected(on);
            g->Invalidate();
        }
    } else if (oProbe* s = ScopeOf(probe)) {
        s->SetSelected(on);
    }
}

// ---- what the selection asks ----------------------------------------------------------

std::vector<Drawable*> ProbeSet::GetGeneratorProbes() const {
    const std::vector<sProbe*> probes = Generators();
    return std::vector<Drawable*>(probes.begin(), probes.end());
}

std::vector<Drawable*> ProbeSet::GetScopeProbes() const {
    const std::vector<oProbe*> probes = Scopes();
    return std::vector<Drawable*>(probes.begin(), probes.end());
}

// A generator counts by the contact it drives (a pair's positive terminal), a
// scope probe by the contact it watches; the contact's owner is the object.
std::vector<Drawable*> ProbeSet::ProbesOn(const Drawable& object) const {
    std::vector<Drawable*> on;
    for (sProbe* probe : Generators())
        if (Contact* c = probe->GetConnectedDrawable(); c && c->GetOwnerObject() == &object)
            on.push_back(probe);
    for (oProbe* probe : Scopes())
        if (Contact* c = probe->GetProbedDrawable(); c && c->GetOwnerObject() == &object)
            on.push_back(probe);
    return on;
}

IRect ProbeSet::ProbeRect(const Drawable& probe) const {
    // The lookups take a non-const reference, but here they serve only to find the probe and read
    // its rectangle.
    Drawable& p = const_cast<Drawable&>(probe);
    if (sProbe* g = GeneratorOf(p))
        return g->GetBoundingRect();
    if (oProbe* s = ScopeOf(p))
        return s->GetBoundingRect();
    return {};
}

void ProbeSet::MoveToEnd(Drawable& probe) {
    // Tries both lists; the one that does not hold the probe answers its size and is left as it
    // is.
    for (ProbeRecordList* list : {&sheet.GeneratorProbes(), &sheet.ScopeProbes()})
        if (const std::size_t i = list->IndexOf(&probe); i < list->size())
            list->MoveToBack(i);
}

// A generator stays where it was drawn until it is moved: it goes along when
// the object it drives moved with the selection. A scope probe is drawn beside
// its contact wherever that went; when the contact left every chip, the probe
// goes (with its channel).
void ProbeSet::ProbeDropped(Drawable& probe, long dx, long dy) {
    if (sProbe* g = GeneratorOf(probe)) {
        Contact* c = g->GetConnectedDrawable();
        // The offset applies only if the driven object is itself selected; otherwise the generator
        // keeps its place.
        if (!c || !sheet.IsSelected(c->GetOwnerObject()))
            return;
        // The first call covers the place being left, the second the place reached.
        g->Invalidate();
        g->MoveByDeviceOffset(dx, dy);
        g->Invalidate();
    } else if (oProbe* s = ScopeOf(probe)) {
        Contact* c = s->GetProbedDrawable();
        if (!c || !c->GetOwnerChip())
            Remove(s);
    }
}

// Generators are drawn first, so scope probes lie over them where they overlap.
void ProbeSet::DrawAll() {
    for (sProbe* probe : Generators())
        DrawGenerator(*probe);
    for (oProbe* probe : Scopes())
        probe->Draw(sheet.IsSelected(probe));
}

void ProbeSet::DrawProbe(Drawable& probe) {
    if (sProbe* g = GeneratorOf(probe))
        DrawGenerator(*g);
    if (oProbe* s = ScopeOf(probe))
        s->Draw(sheet.IsSelected(s));
}

// A selected generator is framed in the selection colour (its pictures have no
// selected form).
void ProbeSet::DrawGenerator(sProbe& probe) {
    probe.Draw();
    const IRect r = probe.GetBoundingRect();
    // Nothing to frame for an unselected probe or an empty rectangle; leaving here also means no
    // pen or brush has to be restored.
    if (!sheet.IsSelected(&probe) || r.IsRectEmpty())
        return;
    GrafUtil& layer = sheet.GetLayer();
    // Selecting returns the pen in use before; it and the brush are put back below, so later
    // drawing on the layer is unaffected.
    const PenSpec pen = layer.SelectPen(sheet.GetSelectionColour(), 1);
    const BrushSpec brush = layer.SelectBrushEx(BrushSpec{kColourWhite, true});
    layer.GetTarget()->Rectangle(r, true, false);
    layer.SelectBrushEx(brush);
    layer.SelectPenEx(pen);
}

void InstallProbeSets() {
    // Has to run before the sheets are created, since the factory makes the set for a sheet made
    // later.
    InstallSheetProbesFactory([](SchematicSheet& sheet) -> std::unique_ptr<SheetProbes> {
        return std::make_unique<ProbeSet>(sheet);
    });
}

ProbeSet* ProbesOf(SchematicSheet& sheet) {
    // The cast is checked, so a sheet with another kind of SheetProbes, or with none, gives null.
    return dynamic_cast<ProbeSet*>(sheet.GetLiveProbes());
}
