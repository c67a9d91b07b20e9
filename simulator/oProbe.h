// oProbe: the oscilloscope probe, the sheet object (object type 8) attached to
// one contact that owns one of the oscilloscope's four channels.
//
// During a run the simulation driver asks each enabled probe to pass its
// contact's value to its channel (AddSample); the circuit file saves it as
// "KV20_Saved_Oprobe" (the probed contact's id and the channel). The probe is a
// view of its record (ProbeRecord, document/SheetProbes.h): the channel and the
// contact's id are the record's, which the sheet's list holds once the probe is
// placed (a probe not yet placed keeps its record itself). It refers to its
// contact by id only and repairs the id after a read or paste; the contact
// holds the probe's id in its attached-probe field.
//
// Positions are sheet units except where a name says device. Drag images are
// the window's (ProbeDragFeedback of sProbe.h).
#pragma once

#include <memory>
#include <string>

#include "circuit/Drawable.h"
#include "document/SheetProbes.h"
#include "foundation/GenericVariable.h"
#include "simulator/ProbeMenu.h"
#include "simulator/oScope.h"

class Contact;
class GrafUtil;
class ProbeDragFeedback;
class SchematicSheet;

class oProbe : public Drawable {
public:
    static constexpr int kPictureSize = 32;
    static constexpr double kTolerance = 3.0; // sheet units
    static constexpr const char* kBlockName = "KV20_Saved_Oprobe";

    // The bitmaps of a channel (1..4; 0 for another channel).
    static int NormalBitmapOf(int channel);
    static int SelectedBitmapOf(int channel);

    // A probe of the channel with a record of its own until it is placed.
    oProbe(GrafUtil* layer, SchematicSheet* sheet, int channel, oScope* scope);
    // The live probe of a record of the sheet's list (its channel the record's).
    oProbe(GrafUtil* layer, SchematicSheet* sheet, ProbeRecord& record, oScope* scope);
    ~oProbe() override;

    const char* GetRuntimeClass() const override { return "oProbe"; }
    void Invalidate() override;
    // "&Delete Probe"; 3, the popup's index.
    int BuildContextMenu(ContextMenu* menu) override;
    // 33023 deletes the probe (it must not be used afterwards).
    bool OnContextCommand(int commandId) override;
    void saveCircuitVariables(LineArray& lines) override;
    void UpdateReferenceIds() override;
    std::string GetCaption() override { return caption; }

    int GetChannel() const { return record->channel; }
    ProbeRecord& Record() const { return *record; }
    // The record of a probe not yet placed, for the sheet's list (null once
    // the list holds it).
    std::unique_ptr<ProbeRecord> ReleaseRecord() { return std::move(ownRecord); }
    // The popup "OScope Context Menu".
    ProbeMenu GetContextMenu() const;

    // ---- the contact -------------------------------------------------------------
    int AttachToDrawable(Contact* contact);
    int Detach();
    Contact* FindProbedDrawable() const;
    // FindProbedDrawable, the ids repaired once when it finds nothing.
    Contact* GetProbedDrawable();
    // No contact under the id, or nothing drives its net.
    bool IsDetached();
    int GetProbedId() const { return record->contactId; }

    // ---- samples -------------------------------------------------------------------
    // Channels 1..4: the scope's AddChannelSample; 0 for another channel.
    int AddSample(double value) {
        if (record->channel < 1 || record->channel > 4 || !scope)
            return 0;
        return scope->AddChannelSample(record->channel, value);
    }
    bool IsEnabled() const { return enabled != 0; }
    void SetEnabled(bool on) { enabled = on ? 1 : 0; }

    // ---- the saved block --------------------------------------------------------------
    // Reads "saved_drawable_id"; true when "myProbeChannelNumber" was read.
    bool Load(const GenericVariableList& block);

    // ---- drawing and dragging -------------------------------------------------------
    // Half a bitmap beside the contact at the world point.
    void PlaceAt(const DPoint& anchor);
    // Draws the probe beside its contact (in its selected picture when the
    // sheet's selection holds it); 0 when it has no contact.
    int Draw(bool inSelection = false);
    void SetSelected(bool on);
    bool IsSelected() const { return selected; }
    void SetBitmap(int id);
    int GetBitmapId() const { return bitmapId; }
    int GetScaledSize() const { return scaledSize; }
    // The scaled bitmap's size follows the zoom (rebuilt when it changed).
    void RebuildScaledBitmap(bool force);
    bool HitTest(long x, long y) const;
    IRect GetBoundingRect() const { return deviceRect; }
    void SetDragFeedback(ProbeDragFeedback* feedback) { drag = feedback; }
    void BeginDragImage(long x, long y);
    void DragMove(long x, long y);
    void EndDragImage();
    // The contact near the probe's tip that it would attach to, highlighted.
    Contact* TrackDrag(long x, long y);
    // A contact near the device point (tolerance in sheet units) that carries
    // no other probe.
    Contact* FindContactNear(long x, long y, double tolerance) const;
    Contact* GetHighlighted() const;

private:
    void SetCaption();

    std::unique_ptr<ProbeRecord> ownRecord;
    ProbeRecord* record;
    std::string caption;
    bool selected = false;
    GrafUtil* drawingLayer;
    SchematicSheet* sheet;
    oScope* scope;
    int bitmapId;
    int savedBitmapId;
    DPoint anchor{};
    double scaledZoom = 0;
    int scaledSize = 0;
    int hotSpotX = 0, hotSpotY = 0;
    IPoint deviceTopLeft{};
    IRect deviceRect{};
    int highlightedId = 0;
    int enabled = 1;
    bool idsTranslated = false;
    bool dragging = false;
    ProbeDragFeedback* drag = nullptr;
};
