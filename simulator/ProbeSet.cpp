#include "simulator/ProbeSet.h"

#include <algorithm>

#include "circuit/Contact.h"
#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "simulator/SignalFileSources.h"
#include "simulator/oScope.h"

ProbeSet::ProbeSet(SchematicSheet& s) : sheet(s) {
    sheet.SetTracesStaleCallback([] { Singleton<oScope>::Instance().SetTracesStale(true); });
}

ProbeSet::~ProbeSet() {
    Clear();
}

void ProbeSet::Clear() {
    generators.clear(); // each lets go of its contacts
    while (!scopes.empty())
        DeleteScope(scopes.size() - 1);
}

void ProbeSet::DeleteScope(std::size_t index) {
    const int channel = scopes[index]->GetChannel();
    scopes[index]->Detach();
    scopes[index]->Invalidate();
    scopes.erase(scopes.begin() + static_cast<std::ptrdiff_t>(index));
    sheet.FreeScopeChannel(channel);
    Singleton<oScope>::Instance().DisableChannel(channel);
}

void ProbeSet::DeleteGenerator(std::size_t index) {
    generators[index]->Disconnect();
    generators[index]->Invalidate();
    generators.erase(generators.begin() + static_cast<std::ptrdiff_t>(index));
}

void ProbeSet::ReadGenerator(const GenericVariableList& block) {
    auto probe = std::make_unique<sProbe>(&sheet.GetLayer(), &sheet);
    probe->RestoreFromSaved(block, 0);
    generators.insert(generators.begin(), std::move(probe));
}

std::string ProbeSet::SignalFileNotice(const std::string& circuitPath) {
    return SignalFiles::OutsideFolderNotice(sheet, circuitPath);
}

void ProbeSet::ReadScope(int channel, const GenericVariableList& block) {
    auto probe = std::make_unique<oProbe>(&sheet.GetLayer(), &sheet, channel,
                                          &Singleton<oScope>::Instance());
    probe->Load(block);
    Singleton<oScope>::Instance().EnableChannel(channel);
    scopes.push_back(std::move(probe));
}

void ProbeSet::Write(LineArray& lines) {
    for (const auto& probe : scopes)
        probe->saveCircuitVariables(lines);
    for (const auto& probe : generators)
        probe->saveCircuitVariables(lines);
}

// The registry has translated the ids of the probes read (each is an object
// created during the read); their contacts are made after the translation, so
// the probes take them at the next paint or run (ConnectAll).
void ProbeSet::MapIdsAfterRead() {}

void ProbeSet::ConnectAll() {
    for (const auto& probe : generators)
        if (Contact* c = probe->GetConnectedDrawable())
            probe->ConnectTo(c, true);
    for (const auto& probe : scopes)
        if (Contact* c = probe->GetProbedDrawable())
            probe->AttachToDrawable(c);
}

void ProbeSet::RemoveDangling() {
    for (std::size_t i = 0; i < scopes.size();) {
        if (!scopes[i]->GetProbedDrawable())
            DeleteScope(i);
        else
            ++i;
    }
    for (std::size_t i = 0; i < generators.size();) {
        if (!generators[i]->GetConnectedDrawable())
            DeleteGenerator(i);
        else
            ++i;
    }
}

bool ProbeSet::Remove(Drawable* probe) {
    for (std::size_t i = 0; i < generators.size(); ++i)
        if (generators[i].get() == probe) {
            DeleteGenerator(i);
            return true;
        }
    for (std::size_t i = 0; i < scopes.size(); ++i)
        if (scopes[i].get() == probe) {
            DeleteScope(i);
            return true;
        }
    return false;
}

std::unique_ptr<sProbe> ProbeSet::MakeGenerator() {
    return std::make_unique<sProbe>(&sheet.GetLayer(), &sheet);
}

sProbe* ProbeSet::AddGenerator(std::unique_ptr<sProbe> probe) {
    generators.insert(generators.begin(), std::move(probe));
    return generators.front().get();
}

sProbe* ProbeSet::AddGeneratorAt(Contact* contact, bool differential) {
    auto probe = MakeGenerator();
    if (probe->GetGenerator().differential != differential) {
        probe->GetGenerator().SetDifferential(differential);
        probe->ApplyGeneratorSettings();
    }
    if (!probe->CanConnectTo(contact) || !probe->ConnectTo(contact, false))
        return nullptr;
    sheet.SetModified();
    Singleton<oScope>::Instance().SetTracesStale(true);
    return AddGenerator(std::move(probe));
}

std::unique_ptr<oProbe> ProbeSet::MakeScope() {
    const int channel = sheet.TakeScopeChannel();
    if (channel == 0)
        return nullptr;
    auto probe = std::make_unique<oProbe>(&sheet.GetLayer(), &sheet, channel,
                                          &Singleton<oScope>::Instance());
    Singleton<oScope>::Instance().EnableChannel(channel);
    return probe;
}

oProbe* ProbeSet::AddScope(std::unique_ptr<oProbe> probe) {
    scopes.push_back(std::move(probe));
    return scopes.back().get();
}

oProbe* ProbeSet::AddOscilloscopeProbe(Contact* contact) {
    std::unique_ptr<oProbe> probe = MakeScope();
    if (!probe)
        return nullptr;
    probe->AttachToDrawable(contact);
    scopes.insert(scopes.begin(), std::move(probe));
    sheet.SetModified();
    Singleton<oScope>::Instance().SetTracesStale(true);
    return scopes.front().get();
}

sProbe* ProbeSet::FindGeneratorOwner(const sigGen& generator) const {
    for (const auto& probe : generators)
        if (&probe->GetGenerator() == &generator)
            return probe.get();
    return nullptr;
}

Drawable* ProbeSet::GeneratorAt(long x, long y) const {
    for (const auto& probe : generators)
        if (probe->ContainsDevicePoint(x, y))
            return probe.get();
    return nullptr;
}

Drawable* ProbeSet::ScopeAt(long x, long y) const {
    for (const auto& probe : scopes)
        if (probe->HitTest(x, y))
            return probe.get();
    return nullptr;
}

// ---- dragging a placed probe -----------------------------------------------------------

sProbe* ProbeSet::GeneratorOf(Drawable& probe) const {
    for (const auto& p : generators)
        if (p.get() == &probe)
            return p.get();
    return nullptr;
}

oProbe* ProbeSet::ScopeOf(Drawable& probe) const {
    for (const auto& p : scopes)
        if (p.get() == &probe)
            return p.get();
    return nullptr;
}

void ProbeSet::BeginProbeDrag(Drawable& probe, long x, long y) {
    if (sProbe* g = GeneratorOf(probe)) {
        g->SetDragFeedback(dragFeedback);
        g->BeginDragImage(x, y);
    } else if (oProbe* s = ScopeOf(probe)) {
        s->SetDragFeedback(dragFeedback);
        s->BeginDragImage(x, y);
    }
}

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

bool ProbeSet::DropProbe(Drawable& probe, long x, long y) {
    bool moved = false;
    if (sProbe* g = GeneratorOf(probe)) {
        g->TrackDrag(x, y);
        Contact* target = g->GetHighlighted();
        g->EndDragImage();
        if (target && target->GetObjectId() != g->GetConnectedId() && g->CanConnectTo(target)) {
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
            if (target->GetOwnerChip() && target->GetObjectId() != s->GetProbedId()) {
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
        if (g->IsSelected() != on) {
            g->SetSelected(on);
            g->Invalidate();
        }
    } else if (oProbe* s = ScopeOf(probe)) {
        s->SetSelected(on);
    }
}

void ProbeSet::DrawAll() {
    for (const auto& probe : generators)
        DrawGenerator(*probe);
    for (const auto& probe : scopes)
        probe->Draw(sheet.IsSelected(probe.get()));
}

void ProbeSet::DrawProbe(Drawable& probe) {
    for (const auto& p : generators)
        if (p.get() == &probe)
            DrawGenerator(*p);
    for (const auto& p : scopes)
        if (p.get() == &probe)
            p->Draw(sheet.IsSelected(p.get()));
}

// A selected generator is framed in the selection colour (its pictures have no
// selected form).
void ProbeSet::DrawGenerator(sProbe& probe) {
    probe.Draw();
    const IRect r = probe.GetBoundingRect();
    if (!sheet.IsSelected(&probe) || r.IsRectEmpty())
        return;
    GrafUtil& layer = sheet.GetLayer();
    const PenSpec pen = layer.SelectPen(sheet.GetSelectionColour(), 1);
    const BrushSpec brush = layer.SelectBrushEx(BrushSpec{kColourWhite, true});
    layer.GetTarget()->Rectangle(r, true, false);
    layer.SelectBrushEx(brush);
    layer.SelectPenEx(pen);
}

void InstallProbeSets() {
    InstallSheetProbesFactory([](SchematicSheet& sheet) -> std::unique_ptr<SheetProbes> {
        return std::make_unique<ProbeSet>(sheet);
    });
}

ProbeSet* ProbesOf(SchematicSheet& sheet) {
    return dynamic_cast<ProbeSet*>(sheet.GetLiveProbes());
}
