// ViewState: the edit-state framework of the schematic view, model side.
//
// The view holds exactly one edit state at a time and forwards to it every
// mouse and keyboard message and, before its own command handling, every
// command. States reach the view through ViewHost (the window implements it;
// tests use a fake), and the sheet's objects through the shared hit tests
// below, which find the object under a point in a fixed order.
//
// Coordinates are client pixels of the view; flags are the mouse message's
// key flags (kMkShift, kMkControl, and the buttons held). Keys are the
// virtual-key codes below (the window translates its own key codes).
//
// Ownership: the host owns the current state and deletes it when it installs
// the next one (SetState); a state's destructor undoes what it started
// (capture, timers, drags).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/GrafUtil.h"

class CAMg;
class ChipResourcePanel;
class CompoundWire;
class Contact;
class ContextMenu;
class Drawable;
class EditableText;
class SchematicSheet;
class ViewState;
class chip;

// Key flags of mouse messages.
inline constexpr int kMkLButton = 0x1;
inline constexpr int kMkRButton = 0x2;
inline constexpr int kMkShift = 0x4;
inline constexpr int kMkControl = 0x8;
inline constexpr int kMkMButton = 0x10;

// Virtual-key codes of the keys the states look at.
enum VirtualKey : int {
    kVkBack = 8,
    kVkTab = 9,
    kVkReturn = 13,
    kVkShift = 16,
    kVkControl = 17,
    kVkEscape = 27,
    kVkSpace = 32,
    kVkLeft = 37,
    kVkUp = 38,
    kVkRight = 39,
    kVkDown = 40,
    kVkDelete = 46,
};

// The view's own command that ends the current action (Esc): a fresh edit state.
inline constexpr int kCommandEndState = 33061;

// The sound a refused wiring or placement plays (with the cursor and status text).
inline constexpr const char* kRefusalSound = "error.wav";

// What a state asks of the view that holds it.
class ViewHost {
public:
    // A view that goes away leaves the selection.
    virtual ~ViewHost();

    virtual SchematicSheet& GetSheet() = 0;
    // The view has a window (false for a view being destroyed or a test host).
    virtual bool HasWindow() const = 0;

    // Installs the state (owned from then on): the focus goes to the view,
    // the previous state is deleted, the new one installed.
    virtual void SetState(std::unique_ptr<ViewState> state) = 0;
    virtual ViewState* GetState() const = 0;

    virtual void TakeFocus() = 0;
    virtual void ReleaseCapture() = 0;
    // Posts a command to the view's own window (handled after the current message).
    virtual void PostViewCommand(int commandId) = 0;
    // The whole window is repainted at the next paint.
    virtual void InvalidateAll() = 0;
    // Repaints what is invalid now.
    virtual void UpdateNow() = 0;
    // While set, a new edit state does not invalidate the window.
    virtual bool IsRepaintSuppressed() const { return false; }
    // While set, notices are collected in the sheet's notice text but no box is shown.
    virtual bool AreNoticesSuppressed() const { return false; }

    // Window timers: the view calls the current state's OnViewTimer with the
    // id when one fires; a timer keeps firing until it is killed.
    virtual void SetViewTimer(int timerId, int milliseconds) = 0;
    virtual void KillViewTimer(int timerId) = 0;
    // The mouse cursor in client pixels.
    virtual IPoint GetCursorPosition() const = 0;
    // The largest scroll origin the view allows (device pixels).
    virtual IPoint GetScrollLimit() const = 0;

    // Plays a WAV file of the program folder through the view's sound player:
    // only while the Preferences sound option is on; a sound that cannot be
    // played beeps.
    virtual void PlaySoundFile(const std::string& path) = 0;
    // Shows the menu at the client point; the chosen command id, 0 when none.
    virtual int RunContextMenu(const ContextMenu& menu, int x, int y) = 0;

    // ---- what the editing states draw and ask (the defaults: nothing) ---------------
    // Draws the focus rectangle of a rubber band; drawing it again removes it.
    virtual void DrawFocusRect(const IRect& r) {}
    // Draws an exclusive-or polyline (the preview of the wire being drawn);
    // drawing it again removes it.
    virtual void DrawRubberPath(const std::vector<IPoint>& points, KvColour colour) {}
    // Draws an exclusive-or filled circle in the box (the marker of a junction
    // to be); drawing it again removes it.
    virtual void DrawRubberMarker(const IRect& box, KvColour colour) {}
    // The picture of the selection that follows the pointer during a move:
    // taken of the selection within its bounds (device pixels), shown with
    // the hot spot (a point inside the picture) at the client point. False
    // when it cannot be shown.
    virtual bool BeginSelectionImage(const IRect& bounds, IPoint hotSpot, IPoint at) {
        return true;
    }
    virtual void MoveSelectionImage(IPoint at) {}
    // Takes the picture off the window (a scroll) and brings it back.
    virtual bool HideSelectionImage() { return true; }
    virtual bool ShowSelectionImage(IPoint at) { return true; }
    virtual void EndSelectionImage() {}
    virtual void EnableToolTips(bool on) {}
    virtual void CaptureMouse() {}
    virtual void SetWaitCursor(bool on) {}
    // The Preferences' sound option: refused drops and pastes beep only while on.
    virtual bool IsErrorBeepOn() const { return true; }
    virtual void Beep() {}
    // The colour dialog, starting at colour; false when it was cancelled.
    virtual bool ChooseColour(KvColour& colour) { return false; }
    // Runs the task after the current message, on the window's thread (the
    // view's posted messages); the default runs it at once.
    virtual void Post(std::function<void()> task) { task(); }
};

// The largest system clock (kHz) among the chips, the value the simulation
// set-up starts from: from the start chip (the one under the mouse cursor,
// else the first chip) every chip whose clock is not smaller replaces it;
// 16000 without chips.
double LargestChipClock(const chip* start);

class ViewState {
public:
    explicit ViewState(ViewHost& view);
    virtual ~ViewState() = default;
    ViewState(const ViewState&) = delete;
    ViewState& operator=(const ViewState&) = delete;

    // ---- input (client pixels) ---------------------------------------------------
    virtual void OnLButtonDown(int flags, int x, int y) = 0;
    // A double click that a state does not handle is a single press.
    virtual void OnLButtonDblClk(int flags, int x, int y) { OnLButtonDown(flags, x, y); }
    virtual void OnLButtonUp(int flags, int x, int y) = 0;
    virtual void OnMouseMove(int flags, int x, int y) = 0;
    virtual void OnRButtonDown(int flags, int x, int y) = 0;
    virtual void OnRButtonUp(int flags, int x, int y) = 0;
    virtual void OnChar(int character, int repeat, int flags) = 0;
    virtual void OnKeyDown(int key, int repeat, int flags) = 0;
    virtual void OnKeyUp(int key, int repeat, int flags) = 0;
    // True when the state consumed the command.
    virtual bool OnCommand(int commandId, long lParam) = 0;
    // Another window takes the mouse capture (null: none of ours).
    virtual void OnCaptureChanged(void* window) = 0;
    // States that draw feedback remove it before a scroll and redraw it after.
    virtual void BeforeScroll() {}
    virtual void AfterScroll() {}
    // When the view loses the focus and this answers true, the view posts the
    // end-state command (a fresh edit state).
    virtual bool EndsOnFocusLoss() { return true; }
    // A window timer of the view fired (see ViewHost::SetViewTimer).
    virtual void OnViewTimer(int timerId) {}

    // ---- hit tests (client pixels) -------------------------------------------------
    // The first object found, in the order: the resource meter panel of a
    // chip, a generator probe, a scope probe, a wire, a text label, a CAM's
    // contact, a CAM, a chip (with the flags). Null when none.
    Drawable* ObjectAt(int x, int y, int flags);
    // The last wire of the sheet's list that its own hit test accepts.
    CompoundWire* WireAt(int x, int y);
    // The sheet's live probes (SheetProbes); place holders are never hit.
    Drawable* GeneratorProbeAt(int x, int y);
    Drawable* ScopeProbeAt(int x, int y);
    // The resource meter of a chip whose panel (or collapsed button) holds the point.
    ChipResourcePanel* MeterAt(int x, int y);
    // The first shown label of the text list whose device rectangle holds the point.
    EditableText* TextAt(int x, int y);
    Contact* CamContactAt(int x, int y);
    CAMg* CamAt(int x, int y);
    // The first chip (ChipManager order) whose outline grown by 2 pixels holds
    // the point (chip::ContainsPoint with the flags as its mode: 1 finds none).
    chip* ChipAt(int x, int y, int flags);

    // ---- shared operations -----------------------------------------------------------
    void SetAnchorPoint(const DPoint& p) { m_anchor = p; }
    DPoint GetAnchorPoint() const { return m_anchor; }
    // Rebuilds the routers' obstacle list (CAMs, chip bands, the wires' squares).
    void BuildObjectRectList();
    // Reroutes the wires whose route is no longer valid; with an object only
    // the wires that end on it.
    void RerouteWires(Drawable* only);
    // A refused wiring or placement: the status text, the cursor and the
    // error sound (played only while the sound option is on).
    void SignalRefusal(const std::string& statusText, int cursorResource);

    ViewHost& GetView() const { return m_view; }
    SchematicSheet& GetSheet() const;

protected:
    ViewHost& m_view;
    DPoint m_anchor;
    int m_previousCursor = 0;
    bool m_autoScrollArmed = false;
};
