// EditState: the edit state the view holds whenever no other mode is active
// (after every load or new circuit, after Esc, after a focus loss during a
// drag).
//
// What it does so far: at construction it states its purpose ("For Help,
// Press F1"), shows the arrow, applies the active-chip rule (the first active
// chip stays active, later ones are made inactive; without one the last chip
// becomes active) and rebuilds the obstacle list; a press activates the chip
// under the pointer; text labels are pressed, dragged along their snap paths
// and, on a click, edited in place (the document is marked modified), with the
// hover cursors and hints of labels; a right click on a label opens the
// label's context menu; a double click on a label is a single press, on
// empty sheet it asks for the Preferences. Selection, moves, rubber bands,
// probes and the other objects' menus come with the selection code.
//
// Auto-scroll: while something is dragged, AutoScroll on each mouse move
// scrolls the sheet when the pointer is within 50 pixels of the window's edge
// (or up to 50 pixels beyond it): the cursor shows the direction, the first
// step comes after 500 ms (timer 102), then one every 100 ms (timer 101), each
// by up to 150 pixels inside the edge and 200 beyond it. Leaving the zone
// stops it at once; the state's destructor kills the timers.
#pragma once

#include "app/ViewState.h"

class EditState : public ViewState {
public:
    // The system arrow cursor and the program cursors of label hovering.
    static constexpr int kCursorArrow = 32512;
    static constexpr int kCursorEditMoveText = 1140;
    static constexpr int kCursorEditText = 1126;
    static constexpr int kCursorMoveText = 1127;
    static constexpr int kPreferencesCommand = 33035;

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
    bool OnCommand(int, long) override { return false; }
    void OnCaptureChanged(void*) override {}
    // Only a drag of the selection, a rubber band or a right-pressed object
    // end with the focus; a pressed label does not.
    bool EndsOnFocusLoss() override;

    // The label pressed with the left button (null when none or when it went away).
    EditableText* GetEditedText() const;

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

private:
    void Hover(int x, int y);
    void SetHint(int cursor, const char* text);

    int m_editedTextId = 0;  // the pressed label, by object id
    int m_rightPressedId = 0;
    int m_hoveredId = 0;
    int m_hintCursor = kCursorArrow;
    bool m_textHintShown = false;
    int m_dragObjectId = 0;
    bool m_placementFromOutside = false;
    bool m_pointerEntered = false;
    int m_scrollCursor = 0;
};
