/*
 * Gives the edit states their common ground: hit tests, wire operations and the signal for a
 * refusal. The state keeps no list of objects; each query goes afresh to the sheet, which it
 * reaches through the host, or to the shared chip and label managers. ObjectAt chains the single
 * hit tests into one answer. The host's destructor withdraws it from the managers that may still
 * point to it.
 */
#include "app/ViewState.h"

#include "app/ClipboardManager.h"
#include "app/EditableText.h"
#include "app/NameEdit.h"
#include "app/SelectionManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "wiring/CompoundWire.h"

// Each manager is cleared only if it still refers to this view, so destroying one view does not
// detach another that has taken its place. Exists is asked first so that Instance is called only
// on a singleton that is there.
ViewHost::~ViewHost() {
    if (Singleton<SelectionManager>::Exists() &&
        Singleton<SelectionManager>::Instance().GetView() == this)
        Singleton<SelectionManager>::Instance().SetView(nullptr);
    if (Singleton<ClipboardManager>::Exists() &&
        Singleton<ClipboardManager>::Instance().GetView() == this)
        Singleton<ClipboardManager>::Instance().SetView(nullptr);
}

// The host is kept by reference and must outlive the state. It must also be able to give its sheet
// already, because the anchor is computed through the sheet's layer.
ViewState::ViewState(ViewHost& view) : m_view(view) {
    // The anchor starts far off the sheet: the world point of device (-10000, -10000).
    m_anchor = view.GetSheet().GetLayer().DeviceToWorld(-10000, -10000, true);
}

SchematicSheet& ViewState::GetSheet() const {
    return m_view.GetSheet();
}

Drawable* ViewState::GeneratorProbeAt(int x, int y) {
    const SheetProbes* probes = GetSheet().GetLiveProbes();
    return probes ? probes->GeneratorAt(x, y) : nullptr;
}

Drawable* ViewState::ScopeProbeAt(int x, int y) {
    const SheetProbes* probes = GetSheet().GetLiveProbes();
    return probes ? probes->ScopeAt(x, y) : nullptr;
}

// The order decides which of several overlapping objects wins. The chip comes last because CAMs
// lie inside its outline, and an earlier test would hide them and their contacts.
Drawable* ViewState::ObjectAt(int x, int y, int flags) {
    if (ChipResourcePanel* meter = MeterAt(x, y))
        return meter->GetDrawable();
    if (Drawable* probe = GeneratorProbeAt(x, y))
        return probe;
    if (Drawable* probe = ScopeProbeAt(x, y))
        return probe;
    if (CompoundWire* w = WireAt(x, y))
        return w;
    if (EditableText* text = TextAt(x, y))
        return text;
    if (Contact* c = CamContactAt(x, y))
        return c;
    if (CAMg* cam = CamAt(x, y))
        return cam;
    return ChipAt(x, y, flags);
}

CompoundWire* ViewState::WireAt(int x, int y) {
    return GetSheet().WireAt(x, y);
}

EditableText* ViewState::TextAt(int x, int y) {
    return Singleton<CNameEdit>::Instance().TextAt(x, y);
}

Contact* ViewState::CamContactAt(int x, int y) {
    return GetSheet().CamContactAt(x, y);
}

CAMg* ViewState::CamAt(int x, int y) {
    return GetSheet().CamAt(x, y);
}

// Chips without a panel, and panels without a drawable, are passed over.
ChipResourcePanel* ViewState::MeterAt(int x, int y) {
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        if (ChipResourcePanel* meter = c->GetResourcePanel())
            if (Drawable* d = meter->GetDrawable(); d && d->ContainsPoint(x, y))
                return meter;
    return nullptr;
}

chip* ViewState::ChipAt(int x, int y, int flags) {
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        if (c->ContainsPoint(x, y, flags))
            return c;
    return nullptr;
}

void ViewState::BuildObjectRectList() {
    GetSheet().BuildObjectRectList();
}

void ViewState::RerouteWires(Drawable* only) {
    GetSheet().RerouteWires(only);
}

void ViewState::SignalRefusal(const std::string& statusText, int cursorResource) {
    GrafUtil& layer = GetSheet().GetLayer();
    layer.SetStatusText(statusText);
    layer.SetCursorResource(cursorResource);
    m_view.PlaySoundFile(kRefusalSound);
}

// With clocks of 4000, 16000 and 8000 the result is 16000 whichever chip is the start. Without
// chips the start is not looked at.
double LargestChipClock(const chip* start) {
    const std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
    if (chips.empty())
        return 16000.0;
    // Each family's own clock: a first-family chip's system clock asks nothing
    // of its CAMs (asking them for system clocks would give their clocks an
    // assignment they lack).
    double result = (start ? start : chips.front())->Clocks().SimulationFrequency();
    for (chip* c : chips) {
        const double f = c->Clocks().SimulationFrequency();
        if (f >= result)
            result = f;
    }
    return result;
}
