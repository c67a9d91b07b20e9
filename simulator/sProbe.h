// sProbe: the signal-source probe, the sheet object (object type 7) that feeds
// a test signal into a chip pin during a simulation.
//
// It drives one contact of type 20 or 21 (single-ended) or a differential pair
// whose names end in "pos" and "neg" (the record's contactId and positiveId then
// name the positive terminal, negativeId the negative one); the driven contacts name
// the probe as their source, so that their simulated value asks GetValueAt and
// so the probe's generator (sigGen). It owns the generator, draws itself as a
// 32 x 32 picture whose arrow points at its contact, offers a context menu for
// its settings and output mode, and saves itself with every generator setting
// in the circuit file ("KV20_Saved_Sprobe").
//
// The probe is a view of its record (ProbeRecord, document/SheetProbes.h): the
// contact ids are the record's, which the sheet's list holds once the probe is
// placed (a probe not yet placed keeps its record itself). It refers to its
// contacts by object id only; a stored id that names nothing after a read is
// repaired through UpdateReferenceIds. Positions are
// sheet units except where a name says device (pixels with the scroll origin).
// Drag images are the window's (ProbeDragFeedback); the rules of the drag are
// here.
#pragma once

#include <memory>
#include <string>

#include "circuit/Contact.h"
#include "circuit/Drawable.h"
#include "document/SheetProbes.h"
#include "foundation/GenericVariable.h"
#include "simulator/ProbeMenu.h"
#include "simulator/sigGen.h"

class GrafUtil;
class SchematicSheet;
class chip;

// What the window does while a probe is dragged (an image under the mouse);
// the default shows nothing.
class ProbeDragFeedback {
public:
    virtual ~ProbeDragFeedback() = default;
    virtual void BeginDrag(int pictureId, int width, int height, int hotX, int hotY, int x, int y) {
    }
    virtual void MoveDrag(int x, int y) {}
    virtual void EndDrag() {}
    // The view window repaints at once (a highlight changed during a drag).
    virtual void UpdateWindow() {}
};

class sProbe : public Drawable, public ContactValueSource {
public:
    static constexpr int kPictureSize = 32;   // pixels of every probe picture
    static constexpr double kTolerance = 3.0; // sheet units
    // Commands of its context menu.
    enum Command : int {
        kSettings = 33109,
        kToggleMode = 36001,
        kToSine = 36002,
        kToDataFile = 36003,
        kToSawtooth = 36004,
        kToTriangle = 36005,
        kToSquare = 36006,
        kToPulse = 36007,
        kDelete = 33023,
    };
    static constexpr const char* kBlockName = "KV20_Saved_Sprobe";

    // A probe on the sheet's drawing layer (both may be null headless), with a
    // record of its own until it is placed.
    explicit sProbe(GrafUtil* layer, SchematicSheet* sheet = nullptr);
    // The live probe of a record of the sheet's list.
    sProbe(GrafUtil* layer, SchematicSheet* sheet, ProbeRecord& record);
    ~sProbe() override;

    const char* GetRuntimeClass() const override { return "sProbe"; }
    void Invalidate() override;
    // The context menu (GetContextMenu) with the "&Change to ..." items in
    // line after a separator; 4, the popup's index.
    int BuildContextMenu(ContextMenu* menu) override;
    bool OnContextCommand(int commandId) override;
    void saveCircuitVariables(LineArray& lines) override;
    void UpdateReferenceIds() override;
    std::string GetInfoText() override;

    // ---- the record --------------------------------------------------------------
    ProbeRecord& Record() const { return *record; }
    // The record of a probe not yet placed, for the sheet's list (null once
    // the list holds it).
    std::unique_ptr<ProbeRecord> ReleaseRecord() { return std::move(ownRecord); }

    // ---- the generator ---------------------------------------------------------
    sigGen& GetGenerator() { return *generator; }
    const sigGen& GetGenerator() const { return *generator; }
    // ContactValueSource: the generator's value at t, positive when the asking
    // contact's name ends with "pos" (case-insensitive).
    double GetValueAt(double t, const std::string& contactName) override;
    // What GetValueAt gives one contact during a run, its generator and terminal found once
    // before the first step (a contact's name does not change while a run steps): the same
    // call of the same generator, without the contact's and the name's look-ups.
    struct RunReading {
        sigGen* generator = nullptr; // null: the contact asks another kind of source or none
        bool positiveName = false;
        double At(double t) const {
            return generator->GetValue(t, generator->differential && positiveName);
        }
    };
    static RunReading RunReadingOf(const Contact& contact);

    // ---- connection --------------------------------------------------------------
    // A contact of type 20 or 21 that nothing else drives (or this probe does).
    bool CanConnectTo(Drawable* object) const;
    // The terminal of the wanted polarity of the contact's pair (the contact
    // itself when its polarity is the wanted one); null when the contact is no
    // terminal or its partner is missing.
    static Contact* GetTerminal(Contact* contact, bool positive);
    static bool NameEndsWithPos(const std::string& name);
    static bool NameEndsWithNeg(const std::string& name);
    static bool IsPositiveTerminal(const Drawable* object);
    // Whether the input is one terminal of a pair ("...pos" and "...neg" of one CAM), which a
    // differential probe drives together; an input without a partner (an input cell of one
    // pin) takes a single-ended probe only.
    static bool IsPairedInput(Contact* contact);
    // Connects in the probe's mode. Differential: both terminals must exist;
    // when the negative one is missing the positive one is let go again and
    // the result is false. Without redraw the position is not updated.
    bool ConnectTo(Contact* contact, bool withoutRedraw = false);
    // Lets go of the driven contacts, each found by its own id; true when one
    // was let go.
    bool Disconnect();
    bool DisconnectSingleEnded();
    bool DisconnectDifferential();
    Contact* GetConnectedDrawable();
    chip* GetConnectedChip();
    bool IsConnected() const { return record->contactId != 0; }
    bool IsDifferential() const { return modeCopy; }
    int GetConnectedId() const { return record->contactId; }
    int GetPositiveId() const { return record->positiveId; }
    int GetNegativeId() const { return record->negativeId; }

    // After the dialog, a menu command or automation changed the generator:
    // the mode, picture and name follow; the circuit is modified and the
    // traces stale.
    void ApplyGeneratorSettings();
    // The name of the waveform type.
    void UpdateName();
    // 33023 deletes the probe (it must not be used afterwards).
    // The context menu (popup 4, "Signal Generator Context Menu") as it is
    // shown: the present type left out of "&Change to ...", the mode item's
    // text and the disabled items.
    ProbeMenu GetContextMenu();

    // ---- the saved block ---------------------------------------------------------------
    // Restores from a saved block; a block without its connection keeps the
    // defaults. The data file's path is kept, not read (a run reads it); the
    // fallback type is no longer used.
    void RestoreFromSaved(const GenericVariableList& block, int fallbackType);

    // ---- position and picture ------------------------------------------------------------
    int GetPictureId() const { return pictureId; }
    void RebuildPicture(bool force);
    void UpdatePosition();
    void UpdateOrientation();
    // Draws the picture at the origin; then connects again without redraw.
    void Draw();
    DPoint MoveTo(const DPoint& origin);
    DPoint MoveByDeviceOffset(long dx, long dy);
    DPoint GetOrigin() const { return GetOffset(); }
    IRect GetBoundingRect() const { return deviceRect; }
    bool ContainsDevicePoint(long x, long y) const;
    void SetSelected(bool on) { selected = on; }
    bool IsSelected() const { return selected; }
    int GetPictureWidth() const { return pictureWidth; }
    int GetPictureHeight() const { return pictureHeight; }

    // ---- dragging --------------------------------------------------------------------------
    void SetDragFeedback(ProbeDragFeedback* feedback) { drag = feedback; }
    void BeginDragImage(long x, long y);
    void MoveDragImage(long x, long y);
    void EndDragImage();
    // The tip of the picture for a mouse point (device pixels).
    IPoint GetDragTipPoint(long x, long y) const;
    // Highlights the contact the probe would connect to and returns it.
    Contact* TrackDrag(long x, long y);
    // Single-ended and differential swapped while an unconnected probe is dragged.
    void ToggleModeWhileDragging(long x, long y);
    // A differential probe dropped where no pair takes it: over an input without a partner
    // it becomes single-ended and highlights that input, which it is to take; elsewhere it
    // stays as it was. True when it became single-ended.
    bool FallBackToSingleInput(long x, long y);
    // The contact near the tip (device pixels), within the tolerance (sheet units).
    Contact* FindContactNear(IPoint tip, double tolerance);
    Contact* GetHighlighted() const;
    bool IsFirstConnection() const { return firstConnection; }

private:
    void Initialise();
    Contact* FindById(int& id);
    void SetHighlightOf(Contact* contact, bool on);
    bool ConnectDifferential(Contact* contact);
    bool RestartDragImage(long x, long y);
    void MarkModified();

    std::unique_ptr<sigGen> generator;
    std::unique_ptr<ProbeRecord> ownRecord;
    ProbeRecord* record;
    bool modeCopy = true;
    int typeCopy = sigGen::kSine;
    GrafUtil* drawingLayer = nullptr;
    SchematicSheet* sheet = nullptr;
    int pictureId = 0;
    double bitmapZoom = 1.0;
    bool scaledPicture = false;
    int pictureWidth = kPictureSize, pictureHeight = kPictureSize;
    bool dragging = false;
    int hotSpotX = 0, hotSpotY = 0;
    int highlightedId = 0;
    bool selected = false;
    IRect deviceRect{};
    bool firstConnection = true;
    bool idsTranslated = false;
    ProbeDragFeedback* drag = nullptr;
};
