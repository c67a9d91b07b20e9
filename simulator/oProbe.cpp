/*
 * Keeps an oscilloscope probe tied to a circuit contact, draws it there and tracks the contact it
 * is dragged over. The tie has two ends, the contact id in the probe's record and the probe id on
 * the contact: AttachToDrawable sets both, while Detach and the destructor release the contact's
 * end. Contacts are looked up by id at each use, and GetProbedDrawable translates the id when the
 * plain lookup finds nothing. Draw leaves the device rectangle that HitTest and Invalidate use and
 * the corner from which BeginDragImage takes its hot spot, so both depend on an earlier Draw.
 */
#include "simulator/oProbe.h"

#include <cmath>
#include <cstdio>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "document/SchematicSheet.h"
#include "foundation/ContextMenu.h"
#include "foundation/GrafUtil.h"
#include "foundation/Singleton.h"
#include "simulator/oScope.h"
#include "simulator/sProbe.h"

// The numbers do not follow the channel order (channel 1 has the highest), hence a table; its
// entry 0 is never reached, as the range check comes first. 0 means no bitmap.
int oProbe::NormalBitmapOf(int channel) {
    static constexpr int bitmaps[5] = {0, 1064, 1061, 1062, 1063};
    return channel >= 1 && channel <= 4 ? bitmaps[channel] : 0;
}

// Channels 1 to 4 give 1143 to 1146.
int oProbe::SelectedBitmapOf(int channel) {
    return channel >= 1 && channel <= 4 ? 1142 + channel : 0;
}

namespace {

std::unique_ptr<ProbeRecord> ScopeRecord(int channel) {
    auto record = std::make_unique<ProbeRecord>(ProbeRecord::Scope);
    record->channel = channel;
    return record;
}

} // namespace

// The probe owns its record here. record is taken from ownRecord, so the class must declare
// ownRecord ahead of record, members being initialised in that order.
oProbe::oProbe(GrafUtil* layer, SchematicSheet* owner, int c, oScope* s)
    : ownRecord(ScopeRecord(c)), record(ownRecord.get()), drawingLayer(layer), sheet(owner),
      scope(s), bitmapId(NormalBitmapOf(c)), savedBitmapId(NormalBitmapOf(c)) {
    SetObjectType(kObjectScopeProbe);
    SetName("Oscilloscope Probe");
    SetCaption();
}

// The record is borrowed: ownRecord stays empty, and r must outlive the probe, whose destructor
// still reads the contact id from it.
oProbe::oProbe(GrafUtil* layer, SchematicSheet* owner, ProbeRecord& r, oScope* s)
    : record(&r), drawingLayer(layer), sheet(owner), scope(s),
      bitmapId(NormalBitmapOf(r.channel)), savedBitmapId(NormalBitmapOf(r.channel)) {
    SetObjectType(kObjectScopeProbe);
    SetName("Oscilloscope Probe");
    SetCaption();
}

oProbe::~oProbe() {
    // The contact may carry another probe's id by now, so its end is cleared only when it still
    // names this one.
    if (Contact* c = FindProbedDrawable(); c && c->GetScopeProbeId() == GetObjectId())
        c->SetScopeProbeId(0);
}

void oProbe::SetCaption() {
    char text[128];
    if (record->channel >= 1 && record->channel <= 4)
        std::snprintf(text, sizeof text, "%s - Channel %d", m_name.c_str(), record->channel);
    else
        std::snprintf(text, sizeof text, "%s - Channel Unknown", m_name.c_str());
    caption = text;
}

void oProbe::Invalidate() {
    if (sheet)
        sheet->InvalidateDeviceRect(deviceRect, true);
}

ProbeMenu oProbe::GetContextMenu() const {
    ProbeMenu menu;
    menu.title = "OScope Context Menu";
    ProbeMenuItem remove;
    remove.id = sProbe::kDelete;
    remove.text = "&Delete Probe";
    menu.items.push_back(remove);
    return menu;
}

int oProbe::BuildContextMenu(ContextMenu* menu) {
    if (!menu)
        return 3;
    const ProbeMenu probeMenu = GetContextMenu();
    menu->title = probeMenu.title;
    for (const ProbeMenuItem& item : probeMenu.items)
        menu->AddItem(item.id, item.text);
    return 3;
}

bool oProbe::OnContextCommand(int id) {
    if (id != sProbe::kDelete)
        return false;
    // Nothing after Remove may touch a member; the return uses none.
    if (sheet && sheet->GetLiveProbes())
        sheet->GetLiveProbes()->Remove(this); // this probe is gone now
    return true;
}

// ---- the contact -----------------------------------------------------------------

int oProbe::AttachToDrawable(Contact* contact) {
    if (!contact)
        return 0;
    contact->SetScopeProbeId(GetObjectId());
    // Overwrites the record's former contact id without visiting that contact, whose own end is
    // released by Detach.
    record->contactId = contact->GetObjectId();
    return 1;
}

int oProbe::Detach() {
    if (Contact* c = FindProbedDrawable(); c && c->GetScopeProbeId() == GetObjectId())
        c->SetScopeProbeId(0);
    record->contactId = 0;
    return 1;
}

Contact* oProbe::FindProbedDrawable() const {
    return record->contactId > 0 ? dynamic_cast<Contact*>(GetObjectById(record->contactId))
                                 : nullptr;
}

Contact* oProbe::GetProbedDrawable() {
    if (Contact* c = FindProbedDrawable())
        return c;
    // The id may still be the one from before a translation, so it is translated and looked up
    // once more. This changes the record, which is why the method is not const, unlike
    // FindProbedDrawable.
    UpdateReferenceIds();
    return FindProbedDrawable();
}

bool oProbe::IsDetached() {
    Contact* c = GetProbedDrawable();
    // A contact that exists but has no driving contact counts as detached too.
    return !c || !c->FindDrivingContact();
}

// ---- the saved block ---------------------------------------------------------------

void oProbe::saveCircuitVariables(LineArray& lines) {
    GenericVariableList v;
    v.SetInt("saved_drawable_id", record->contactId);
    v.SetInt("myProbeChannelNumber", record->channel);
    v.Write(lines, kBlockName);
}

bool oProbe::Load(const GenericVariableList& block) {
    block.GetInt("saved_drawable_id", record->contactId);
    int c = 0;
    // The saved channel goes into a local: the record keeps the channel it already has, and the
    // result is that of this lookup alone.
    return block.GetInt("myProbeChannelNumber", c);
}

void oProbe::UpdateReferenceIds() {
    if (WasCreatedDuringRead() && !idsTranslated) {
        record->contactId = TranslateObjectId(record->contactId);
        idsTranslated = true;
        return;
    }
    if (idsTranslated)
        return; // translated once: a second translation would take it for another id
    // For a probe not made during a read, follows the translations from id to id until one names a
    // live object. It stops when an id translates to itself, and after ten rounds at the latest,
    // so a cycle of ids cannot hang it.
    for (int i = 0; i < 10 && record->contactId > 0 && !GetObjectById(record->contactId); ++i) {
        const int translated = TranslateObjectId(record->contactId);
        if (translated == record->contactId)
            break;
        record->contactId = translated;
    }
}

// ---- drawing --------------------------------------------------------------------------

void oProbe::PlaceAt(const DPoint& p) {
    anchor = p;
    if (!drawingLayer) {
        SetPosition(p);
        return;
    }
    const double zoom = drawingLayer->GetZoom();
    const DPoint pixel = drawingLayer->GetPixelSize();
    // The position lies half a scaled picture away from the contact's centre on both axes, while
    // anchor keeps the centre itself. Without a layer there is no scale, and the two are the same.
    SetPosition(DPoint(p.x + kPictureSize * 0.5 * zoom * pixel.x,
                       p.y - kPictureSize * 0.5 * zoom * pixel.y));
}

void oProbe::RebuildScaledBitmap(bool force) {
    const double zoom = drawingLayer ? drawingLayer->GetZoom() : 1.0;
    // A size of 0 means none was computed yet. While a bitmap other than the saved one is set, as
    // for a selected probe, the size is computed at each call.
    if (scaledSize != 0 && zoom == scaledZoom && !force && bitmapId == savedBitmapId)
        return;
    scaledZoom = zoom;
    scaledSize = static_cast<int>(kPictureSize * zoom);
}

int oProbe::Draw(bool inSelection) {
    if (record->contactId <= 0)
        return 0;
    Contact* c = GetProbedDrawable();
    if (!c)
        return 0;
    double w = 0, h = 0;
    c->GetExtent(w, h);
    PlaceAt(DPoint(c->GetPosition().x + w / 2, c->GetPosition().y + h / 2));
    RebuildScaledBitmap(false);
    if (drawingLayer) {
        const double zoom = drawingLayer->GetZoom();
        const DPoint offset = drawingLayer->DeviceToWorld(-16, -16, false);
        const DPoint topLeft(GetPosition().x + zoom * offset.x, GetPosition().y + zoom * offset.y);
        deviceTopLeft = drawingLayer->WorldToDevice(topLeft, true);
        const int shown = inSelection ? SelectedBitmapOf(record->channel) : bitmapId;
        const IRect drawn = drawingLayer->DrawBitmapResource(shown, topLeft, DPoint(1, 1),
                                                             drawingLayer->GetDrawMode() != 5, 4);
        // When the layer reports no drawn width, the size is worked out from the zoom, so that the
        // probe can still be hit.
        const long size = drawn.Width() > 0 ? drawn.Width() : std::lround(kPictureSize * zoom);
        // The extra 1 makes up for HitTest leaving out the right and bottom edges.
        deviceRect = IRect{deviceTopLeft.x, deviceTopLeft.y, deviceTopLeft.x + size + 1,
                           deviceTopLeft.y + size + 1};
    }
    // Each drawing renews the contact's end of the tie, so a contact found through a translated id
    // gets this probe's id as well.
    AttachToDrawable(c);
    return 1;
}

void oProbe::SetSelected(bool on) {
    // Without this return a second selection would save the selected bitmap as the normal one, and
    // deselecting would no longer bring the normal one back.
    if (selected == on)
        return;
    if (on) {
        savedBitmapId = bitmapId;
        SetBitmap(SelectedBitmapOf(record->channel));
    } else {
        SetBitmap(savedBitmapId);
    }
    selected = on;
}

void oProbe::SetBitmap(int id) {
    if (id == bitmapId)
        return;
    bitmapId = id;
    Invalidate(); // the window draws it anew (in place of the XOR and copy passes)
}

bool oProbe::HitTest(long x, long y) const {
    return x >= deviceRect.left && x < deviceRect.right && y >= deviceRect.top &&
           y < deviceRect.bottom;
}

// ---- dragging ----------------------------------------------------------------------------

void oProbe::BeginDragImage(long x, long y) {
    highlightedId = 0;
    // Must come before the hot spot, which for an untied probe is taken from scaledSize.
    RebuildScaledBitmap(false);
    if (record->contactId > 0) {
        hotSpotX = static_cast<int>(x - deviceTopLeft.x);
        hotSpotY = static_cast<int>(y - deviceTopLeft.y);
    } else {
        // A probe not yet on a contact has no drawn corner to measure from, so the cursor holds
        // the picture's lower left corner.
        hotSpotX = 0;
        hotSpotY = scaledSize;
    }
    dragging = true;
    if (drag)
        drag->BeginDrag(bitmapId, scaledSize, scaledSize, hotSpotX, hotSpotY, static_cast<int>(x),
                        static_cast<int>(y));
}

void oProbe::DragMove(long x, long y) {
    if (dragging && drag)
        drag->MoveDrag(static_cast<int>(x), static_cast<int>(y));
}

void oProbe::EndDragImage() {
    if (dragging && drag)
        drag->EndDrag();
    dragging = false;
}

Contact* oProbe::GetHighlighted() const {
    return highlightedId ? dynamic_cast<Contact*>(GetObjectById(highlightedId)) : nullptr;
}

// A contact hit directly wins at once, even over a nearer miss in an earlier CAM. Otherwise the
// nearest within the tolerance is taken, the first found on a tie, or null.
Contact* oProbe::FindContactNear(long x, long y, double tolerance) const {
    const DPoint world = drawingLayer ? drawingLayer->DeviceToWorld(x, y, true)
                                      : DPoint(static_cast<double>(x), static_cast<double>(y));
    // Also a cap: a tolerance above 100 has no further effect.
    double best = 100;
    Contact* remembered = nullptr;
    // An id left on a contact by a probe that no longer exists does not block it, nor does this
    // probe's own.
    auto carriesOther = [this](const Contact* c) {
        return c->GetScopeProbeId() != 0 && c->GetScopeProbeId() != GetObjectId() &&
               GetObjectById(c->GetScopeProbeId()) != nullptr;
    };
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it) {
        CAMg* cam = *it;
        Drawable* hit = cam->ObjectAtPoint(static_cast<int>(x), static_cast<int>(y));
        if (auto* c = dynamic_cast<Contact*>(hit); c && !carriesOther(c))
            return c;
        for (const auto& contact : cam->GetContacts()) {
            if (carriesOther(contact.get()))
                continue;
            const double d = contact->DistanceTo(world);
            if (d < best && d < tolerance) {
                best = d;
                remembered = contact.get();
            }
        }
    }
    return remembered;
}

Contact* oProbe::TrackDrag(long x, long y) {
    // The tip is near the picture's lower left corner, wherever the cursor holds it. With a size
    // of 32, a hot spot of (10, 12) and the cursor at (100, 200), it is at (88, 217).
    const long tipX = x - hotSpotX - 2;
    const long tipY = y + scaledSize - hotSpotY - 3;
    Contact* near = FindContactNear(tipX, tipY, kTolerance);
    Contact* highlighted = GetHighlighted();
    bool changed = false;
    // Going straight from one contact to another runs both blocks: the old highlight is cleared
    // first, then the new one set. The highlighted contact is remembered by id, so one deleted
    // during the drag is simply not found.
    if (highlighted && near != highlighted) {
        highlighted->SetHighlight(false);
        highlightedId = 0;
        highlighted = nullptr;
        changed = true;
    }
    if (!highlighted && near) {
        near->SetHighlight(true);
        highlightedId = near->GetObjectId();
        highlighted = near;
        changed = true;
    }
    if (changed && drag && dragging) {
        // The drag image is taken off while the window updates, then begun again with the same hot
        // spot, so the picture keeps its place under the cursor.
        drag->EndDrag();
        drag->UpdateWindow();
        drag->BeginDrag(bitmapId, scaledSize, scaledSize, hotSpotX, hotSpotY, static_cast<int>(x),
                        static_cast<int>(y));
    }
    return highlighted;
}
