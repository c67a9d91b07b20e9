// EditState: the edit state the view holds whenever no other mode is active
// (after every load or new circuit, after Esc, after a focus loss during a
// drag).
//
// At construction it states its purpose ("For Help, Press F1"), shows the
// arrow, applies the active-chip rule (the first active chip stays active,
// later ones are made inactive; without one the last chip becomes active) and
// rebuilds the obstacle list.
//
// Input, through the selection (app/SelectionManager.h):
//   left press      on a chip's header band, a CAM, a wire or a probe: a click
//                   of the selection (Shift, Control as the selection takes
//                   them); on a chip's body: the chip becomes active; on a
//                   contact that takes a wire: the wiring state; on empty
//                   sheet: a rubber band (the selection cleared unless Shift
//                   or Control is held)
//   drag            past the drag threshold the selection moves (the drag
//                   image, the placement checks); a label is dragged along its
//                   snap paths; an IO cell moves its chip
//   left release    the drop; a refused drop of a new chip or a paste keeps
//                   it following the pointer
//   right button    a click opens the selection's context menu; a drag of the
//                   selection ends in the menu "Copy Here", "Move Here", "Cancel"
//   double click    a chip: its settings; a wire: its whole net selected; a
//                   CAM: its settings; empty sheet: the Preferences
//   commands        offered to the selection first (Delete)
// Labels are pressed, dragged and, on a click, edited in place (the document
// is marked modified), with the hover cursors and hints of labels.
// A press on a wire's segment handle drags the segment sideways (Control adds
// it to the segments taken); a release at a refused place puts it back with
// the error sound. A probe pressed alone is dragged to another contact (the
// contact it would take is highlighted); dropped on nothing it keeps its own.
//
// The destructor undoes what was in progress: a move is abandoned, a new chip
// that was never placed is removed, a paste awaiting placement is deleted, and
// the selection is cleared.
//
// Auto-scroll: while something is dragged, AutoScroll on each mouse move
// scrolls the sheet when the pointer is within 50 pixels of the window's edge
// (or up to 50 pixels beyond it): the cursor shows the direction, the first
// step comes after 500 ms (timer 102), then one every 100 ms (timer 101), each
// by up to 150 pixels inside the edge and 200 beyond it. Leaving the zone
// stops it at once; the state's destructor kills the timers.
#pragma once

#include <functional>

#include "app/ViewState.h"

class EditState : public ViewState {
public:
    // The system arrow cursor and the program cursors of label hovering.
    static constexpr int kCursorArrow = 32512;
    static constexpr int kCursorEditMoveText = 1140;
    static constexpr int kCursorEditText = 1126;
    static constexpr int kCursorMoveText = 1127;
    static constexpr int kPreferencesCommand = 33035;
    static constexpr int kCmdRefreshScopeTraces = 33108;
    // The program cursors of a wire's body and of objects that can be dragged.
    static constexpr int kCursorConnect = 1011;
    static constexpr int kCursorDragObject = 1127;
    // Chips and CAMs hovered with Control held: a click adds to the selection.
    static constexpr int kCursorMultiSelect = 1057;

    explicit EditState(ViewHost& view);
    ~EditState() override;

    void OnLButtonDown(int flags, int x, int y) override;
    void OnLButtonDblClk(int flags, int x, int y) override;
    void OnLButtonUp(int flags, int x, int y) override;
    void OnMouseMove(int flags, int x, int y) override;
    void OnRButtonDown(int flags, int x, int y) override;
    void OnRButtonUp(int flags, int x, int y) override;
    void OnChar(int, int, int) override {}
    void OnKeyDown(int, int, int) override {}
    void OnKeyUp(int, int, int) override {}
    // Every command passes the selection first.
    bool OnCommand(int commandId, long lParam) override;
    void OnCaptureChanged(void*) override {}
    // True when no paste is in progress, no label is pressed, and a drag
    // object, a right-pressed object or a rubber band exists.
    bool EndsOnFocusLoss() override;
    void BeforeScroll() override;
    void AfterScroll() override;

    // The drag threshold: the pointer must leave this many pixels around the press.
    static constexpr int kDragThreshold = 2;

    // A new chip follows the pointer until it is placed (it is removed when
    // the state ends first): its top-left corner is the press point.
    void StartChipDrag(chip* c);
    // A new CAM follows the pointer until a click places it (the new-CAM
    // command); the listener hears once whether it was placed or abandoned.
    void StartCamPlacement(CAMg* cam);
    void SetPlacementListener(std::function<void(bool placed)> listener) {
        m_placementListener = std::move(listener);
    }
    // A paste's placement: the CAM, else the chip, at the point becomes the
    // drag object; false when neither is there.
    bool PickCamOrChip(int x, int y);
    // A new object placed by dragging from outside (the new-CAM command): a
    // refused drop keeps it following the pointer.
    void SetPlacementPending(bool pending) { m_placementPending = pending; }
    // The CAM pressed or being placed (null when none or when it went away).
    CAMg* GetDraggedCam() const;
    bool IsBanding() const { return m_banding; }
    bool IsMovingSelection() const;

    // The label pressed with the left button (null when none or when it went away).
    EditableText* GetEditedText() const;
    // The wire pressed (null when none or when it went away); whether one of
    // its segments is being dragged.
    CompoundWire* GetDraggedWire() const;
    bool IsSegmentDragging() const { return m_segmentDrag; }
    // The probe being dragged (null when none) and the contact it would take.
    Drawable* GetDraggedProbe() const;
    Drawable* GetConnectTarget() const;

    // ---- auto-scroll ------------------------------------------------------------------
    static constexpr int kTimerScrollStart = 102; // the first step, 500 ms after entering
    static constexpr int kTimerScrollRepeat = 101; // then every 100 ms
    static constexpr int kScrollZone = 50;         // pixels
    // Called on each mouse move of a drag (client pixels).
    void AutoScroll(int x, int y);
    void OnViewTimer(int timerId) override;
    // The object a drag moves (by id; 0: none), which the scrolling serves.
    void SetDragObject(int objectId) { m_dragObjectId = objectId; }
    // A new object placed from outside the window: the scrolling waits until
    // the pointer has been inside the client area once.
    void SetPlacementFromOutside(bool outside) {
        m_placementFromOutside = outside;
        m_pointerEntered = false;
    }
    bool IsAutoScrollArmed() const { return m_autoScrollArmed; }
    // The cursor resource of the scroll directions (0: none).
    static int ScrollCursor(bool up, bool down, bool left, bool right);

    // The active-chip rule of a new state (also used after a load).
    static void ApplyActiveChipRule();
    // The rich text of the notice box that a release shows when the sheet
    // collected a notice: the message header, the bold title "Notice" in
    // colour 5 at 12 points, two paragraph breaks, the text, the closing.
    static std::string NoticeRtf(const std::string& notice);
    static constexpr const char* kNoticeCaption = "KorvaneDesigner2 - Notice";

private:
    void Hover(int flags, int x, int y);
    // The hover look of the object last hovered goes (a wire's handles, a
    // probe's picture).
    void EndHoverLook(int newHoveredId);
    void DragSegment(CompoundWire& w, int flags, int x, int y);
    void DragProbe(Drawable& probe, int x, int y);
    // Ends a probe's drag at the release; true when it took a new contact.
    bool DropProbe(Drawable& probe, int x, int y);
    // The pointer over a chip's resource meter (true), or gone from it.
    bool HoverMeter(int x, int y);
    void SetHint(int cursor, const char* text);
    void Activate(chip* c);
    void SelectChipAt(int flags, int x, int y);
    void ActivateChipAt(int x, int y);
    void StartBand(int flags, int x, int y);
    void DrawBand();
    void EndBand();
    IRect BandRect() const;
    bool PastThreshold(int x, int y) const;
    void MoveSelection(int flags, int x, int y);
    // After a drop (or its refusal); false when a pending placement goes on.
    bool FinishDrop(int flags, int x, int y);
    void ForgetDrag();
    void CopyHere(int x, int y);
    Drawable* DragObject() const;

    void TellPlacement(bool placed);
    std::function<void(bool)> m_placementListener;
    int m_chipId = 0;        // the chip pressed or being placed
    int m_draggedCamId = 0;  // the CAM pressed or being placed
    int m_draggedWireId = 0; // the wire pressed
    bool m_segmentDrag = false;  // a segment of it is being dragged
    int m_draggedProbeId = 0;    // the probe pressed
    bool m_probeDragStarted = false;
    int m_connectTargetId = 0;   // the contact a dragged probe would take
    int m_segmentCursor = 0;     // the hover cursor of a segment: 1 up-down, 2 left-right
    bool m_newChipPending = false;
    bool m_placementPending = false;
    bool m_pressed = false;  // pressed, not yet past the drag threshold
    bool m_banding = false;
    bool m_bandDrawn = false;
    bool m_wireBodyClick = false;
    bool m_copyDone = false;
    bool m_moveStarted = false;
    IRect m_band{};          // fixed corner (left, top), moving corner (right, bottom)
    IPoint m_pressPoint{};
    int m_editedTextId = 0;  // the pressed label, by object id
    int m_rightPressedId = 0;
    int m_hoveredId = 0;
    int m_meterChipId = 0; // the chip whose meter the pointer is over
    int m_hintCursor = kCursorArrow;
    bool m_textHintShown = false;
    int m_dragObjectId = 0;
    bool m_placementFromOutside = false;
    bool m_pointerEntered = false;
    int m_scrollCursor = 0;
};
