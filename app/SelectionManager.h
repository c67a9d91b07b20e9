// SelectionManager: the one selection of the schematic sheet
// (Singleton<SelectionManager>), its context menu and commands, and the moves
// of the selection.
//
// Selecting an object selects what belongs to it: a chip brings its IO cells,
// the CAMs placed in it, its wires and their nets' labels; a CAM or IO cell
// brings the probes on its contacts. The selection keeps a count per object
// type (0..12), which menus read without scanning.
//
// Three parts, three files:
//   SelectionManager.cpp   the sets: select, deselect, click, rubber band,
//                          Select All, bounds
//   SelectionCommands.cpp  the context menu, the commands offered to the
//                          selection (Delete first of all), a paste cancelled
//   SelectionMove.cpp      a move: the drag image, the placement checks at every
//                          mouse move (workspace, other objects, the chips the
//                          CAMs would land in, their compatibility and
//                          resources) and the drop
//
// The manager reaches the window through the ViewHost of the view
// (SetView; the view installs itself, tests a recording host) and the sheet
// through it. It never owns an object: an object leaves every set when it is
// destroyed (the object registry's destroy hook).
//
// Coordinates are client pixels of the view; key flags are those of the mouse
// messages (kMkShift, kMkControl).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/Geometry.h"

class CAMg;
class ContextMenu;
class Drawable;
class SchematicSheet;
class ViewHost;
class chip;

class SelectionManager {
public:
    static constexpr int kTypeCount = 13;

    // Commands of the context menus and the selection.
    static constexpr int kCmdDelete = 33023;
    static constexpr int kCmdDeleteWires = 38000;
    static constexpr int kCmdConnectWire = 33134;
    static constexpr int kCmdCopyHere = 33150;
    static constexpr int kCmdMoveHere = 33151;
    static constexpr int kCmdCancelDrag = 33152;
    static constexpr int kCmdCamNotLocked = 33169;
    static constexpr int kCmdChipSettings = 33027;
    static constexpr int kCmdCamSettings = 33086;
    static constexpr int kCmdOscilloscope = 33107;
    static constexpr int kCmdGeneratorSettings = 33109;

    SelectionManager();
    ~SelectionManager();
    SelectionManager(const SelectionManager&) = delete;
    SelectionManager& operator=(const SelectionManager&) = delete;

    // The view the selection belongs to (not owned; null: none, then only
    // the sets work).
    void SetView(ViewHost* view) { m_view = view; }
    ViewHost* GetView() const { return m_view; }
    // The view's sheet, else the active sheet; null when there is none.
    SchematicSheet* GetSheet() const;

    // ---- the sets (SelectionManager.cpp) -------------------------------------------
    // Adds the object and what belongs to it (into the band set with intoBand).
    void Select(Drawable* obj, bool intoBand = false);
    // Removes the object (a chip takes its IO cells along, not its CAMs).
    void Deselect(Drawable* obj, bool fromBand = false);
    void Clear();
    // False while the selection draws itself as unselected (suspended).
    bool IsSelected(const Drawable* obj) const;
    bool ContainsAny(const Drawable* obj) const;
    // The i-th selected object; null outside 0..count-1.
    Drawable* GetAt(int i) const;
    int GetCount() const { return static_cast<int>(m_selection.size()); }
    bool IsEmpty() const { return m_selection.empty(); }
    const std::vector<Drawable*>& GetObjects() const { return m_selection; }
    // How many objects of the type code are selected (0 outside 0..12).
    int GetTypeCount(int type) const;
    void SaveSelection() { m_savedSelection = m_selection; }
    void RestoreSelection();
    // A click: without keys on an unselected object, exactly it; Control
    // toggles it; Shift selects everything inside the union of the
    // selection's bounds and the object's rectangle; without keys on a
    // selected object the selection stays (a move follows). (x, y) is kept as
    // the move's start point.
    void ClickSelect(Drawable* obj, int keyFlags, int x, int y);
    // The rubber band: begun (or begun again when the keys change), brought
    // in line with the band's rectangle at every move, ended.
    void BeginRubberBand(int keyFlags);
    void UpdateRubberBand(const IRect& rect, int keyFlags);
    void EndRubberBand();
    // Every CAM (not the IO cells), chip, wire with its net's label and probe.
    void SelectAll();
    // The chip's CAMs, its wires and their nets' labels.
    void SelectChipCams(chip* c, bool intoBand);
    // The union of the selected objects' device rectangles grown by 5 pixels;
    // nets' bounds for wires with useNetBounds, probes left out with skipProbes.
    IRect GetSelectionBounds(bool useNetBounds, bool skipProbes) const;
    bool IsSingleCamInChip() const;
    // Draws the selected objects, and nothing else, on the sheet layer's
    // current target, each as if it were not selected (IsSelected answers
    // false meanwhile): the picture of the selection that a move drags.
    void DrawSelectionPicture();
    bool IsSuspended() const { return m_suspended; }
    void SetSuspended(bool suspended) { m_suspended = suspended; }
    // The device rectangle ClickSelect takes for an object: its own, else its
    // owner's; empty when neither has one.
    IRect ClickRectOf(Drawable* obj) const;
    // Told after every change of the selection (the command states, the
    // check sheet's pages).
    void AddChangeListener(std::function<void()> listener) {
        m_listeners.push_back(std::move(listener));
    }
    // An object is being destroyed: it leaves every set (no repaint).
    void Forget(const Drawable* obj);

    // ---- context menu and commands (SelectionCommands.cpp) ---------------------------
    // Builds the menu for the selection (one object: its own; several: the
    // dynamic menu trimmed; none: the chip under the point, else the sheet's
    // menu), shows it at the client point and posts the chosen command.
    void ShowContextMenu(int x, int y);
    // The point of the last context menu (client pixels).
    IPoint GetContextMenuPoint() const { return m_menuPoint; }
    // Delete (33023, 38000) of the selection, or the command for every
    // selected object; true when something handled it.
    bool HandleCommand(int id);
    // A paste that awaits placement is abandoned: its objects are deleted.
    void CancelPaste();
    // The menu of the empty sheet ("General Context Menu": Insert New Chip
    // with the chip types, the CAM and probe commands, Paste, Select All, the
    // write command, Preferences).
    static void BuildGeneralMenu(ContextMenu& menu);
    // Greys what cannot work now: the commands that need a chip without an
    // active chip, a new scope probe without a free channel, Paste without
    // circuit data on the clipboard, the CAM commands without their windows.
    void GreyUnavailable(ContextMenu& menu);

    // ---- moving (SelectionMove.cpp) ---------------------------------------------------
    bool BeginDragImage(int keyFlags, int x, int y);
    // Validation, targets, status text, cursor and image at every mouse move;
    // false when no move is under way.
    bool DragMove(int keyFlags, int x, int y);
    // Moves the selection; false when no move is under way or the place is refused.
    bool Drop(int keyFlags, int x, int y);
    bool HideDragImage();
    bool ShowDragImage(int x, int y);
    void CancelDragImage();
    bool IsDragImageActive() const { return m_dragImageActive; }
    bool IsPlacementInvalid() const { return m_placementInvalid; }
    // The right-drag menu: Copy Here, Move Here or Cancel; 0 when none.
    int DragContextMenu(int x, int y);
    // "" when the chip / CAM may stand at the offset (device pixels), else why not.
    std::string ValidateChipPlacement(chip* c, long dx, long dy, bool skipSelected,
                                      bool skipWorkspace = false);
    std::string ValidateCamPlacement(CAMg* cam, long dx, long dy, bool skipWorkspace);
    // The compatibility or resource message of the CAMs entering chips.
    std::string CheckMoveIntoChips();
    const std::string& GetMoveMessage() const { return m_moveMessage; }
    // Moves one object from (x1, y1) to (x2, y2) through a whole drag, keeping
    // the selection; "" when it moved, else the drag's refusal as the pointer
    // showed it ("Unable to perform validation." when the drag could not begin).
    std::string EndDrag(Drawable* obj, int x1, int y1, int x2, int y2);
    // The placement drag of a chip or CAM by a sheet offset (SetPlacementDrag,
    // circuit/ChipManager.h): EndDrag from the object's middle, whole pixels of
    // the view; KvError with the refusal. False without a view with a window.
    bool DragBy(Drawable* obj, const DPoint& offset);
    // The move's offset at the client point (device pixels, scrolling included).
    IPoint DragOffset(int x, int y) const;
    // The workspace, world units: the square the chips and CAMs stay in.
    static DRect Workspace();

private:
    // Rectangles of client pixels: corners in order; r wholly inside area.
    static IRect Normalized(IRect r);
    static bool WhollyInside(const IRect& r, const IRect& area);

    void Insert(std::vector<Drawable*>& set, Drawable* obj, bool front);
    bool InSet(const std::vector<Drawable*>& set, const Drawable* obj) const;
    void RemoveFromSelection(Drawable* obj);
    void UpdateBandMembership(bool inside, Drawable* obj);
    void Changed();
    void InvalidateMeterOf(Drawable* obj);
    void SelectProbesOf(Drawable* obj);
    IRect DeviceRectOf(Drawable* obj, bool forBounds, bool useNetBounds) const;
    void NormalizeForDrag();
    void PlaceCam(CAMg* cam, long dx, long dy, std::vector<chip*>& changed);
    void PlaceChip(chip* c, long dx, long dy);
    bool DeleteOne(Drawable* obj, bool& stop);
    bool StartWiringFromSelection();

    ViewHost* m_view = nullptr;
    bool m_suspended = false;
    bool m_implicitChip = false;
    bool m_placementInvalid = false;
    int m_typeCounts[kTypeCount] = {};
    std::vector<Drawable*> m_savedSelection;
    std::vector<Drawable*> m_selection;
    std::vector<int> m_selectionTypes; // parallel to m_selection
    std::vector<Drawable*> m_bandSet;
    std::vector<Drawable*> m_bandStartSelection;
    bool m_bandShift = false;
    bool m_bandControl = false;
    std::map<int, int> m_camTargets;                // CAM id -> chip id or -1
    std::map<int, std::vector<int>> m_camsEntering; // chip id -> CAM ids
    std::string m_moveMessage;
    std::string m_dragStatus; // what the last drag move showed
    bool m_scriptDrag = false; // DragBy's drag: no status text, cursor or beep
    bool m_dragImageActive = false;
    bool m_dragImageHidden = false;
    int m_dragCursor = 0;
    IPoint m_dragStartScroll{};
    IPoint m_dragStartPoint{};
    IPoint m_menuPoint{};
    IPoint m_lastPoint{}; // the last click or context menu: where a wire from a wire starts
    std::vector<std::function<void()>> m_listeners;
};
