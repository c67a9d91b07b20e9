/*
 * Turns presses, moves, releases and timer ticks on the schematic view into selections, drags,
 * rubber bands, new wires and placements. A press notes the object under the pointer and the press
 * point; moves past a threshold act by the object's type; the release drops what was dragged and
 * clears the notes. Objects are remembered by id and looked up again at use, so one deleted
 * meanwhile reads as null. The left gesture lives in m_dragObjectId, the right one in
 * m_rightPressedId, and a press that cuts into the other button's gesture posts kCommandEndState.
 * The destructor unwinds whatever is still open.
 */
#include "app/EditState.h"

#include <cmath>

#include "app/ClipboardManager.h"
#include "app/EditableText.h"
#include "app/NameEdit.h"
#include "app/SelectionManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "document/DeleteState.h"
#include "document/SchematicSheet.h"
#include "document/SheetProbes.h"
#include "foundation/ContextMenu.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"
#include "wiring/CompoundWire.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kIdleText = "For Help, Press F1";

// Null also when the id still resolves but CNameEdit no longer holds the label, so a label taken
// out during an edit ends the edit without further notice.
EditableText* TextOfId(int id) {
    auto* label = dynamic_cast<EditableText*>(GetObjectById(id));
    return label && Singleton<CNameEdit>::Instance().Contains(label) ? label : nullptr;
}

SelectionManager& Selection() {
    return Singleton<SelectionManager>::Instance();
}

bool Pasting() {
    return Singleton<ClipboardManager>::Instance().IsPasting();
}

} // namespace

EditState::EditState(ViewHost& view) : ViewState(view) {
    Selection().SetView(&view);
    GrafUtil& layer = GetSheet().GetLayer();
    // A view without a window gets no cursor, status text or tooltip changes, but the active chip
    // and the object rectangles are set up in both cases.
    if (view.HasWindow()) {
        layer.SetStatusText(kIdleText);
        m_previousCursor = layer.SetCursorSystem(kCursorArrow);
    }
    ApplyActiveChipRule();
    BuildObjectRectList();
    if (view.HasWindow())
        view.EnableToolTips(true);
    if (!view.IsRepaintSuppressed())
        view.InvalidateAll();
}

EditState::~EditState() {
    // The timers belong to the view and would go on ticking after this state is gone.
    if (m_autoScrollArmed) {
        m_view.KillViewTimer(kTimerScrollStart);
        m_view.KillViewTimer(kTimerScrollRepeat);
    }
    SchematicSheet& sheet = GetSheet();
    // kCancelPoint in place of a pointer position ends the wire's drag without a drop point.
    if (CompoundWire* w = GetDraggedWire())
        w->CompleteDrag(CompoundWire::kCancelPoint, CompoundWire::kCancelPoint);
    if (Drawable* probe = GetDraggedProbe())
        if (SheetProbes* probes = sheet.GetLiveProbes())
            probes->CancelProbeDrag(*probe);
    // No hovered object has id 0, so this takes the hover look off whatever still wears it.
    EndHoverLook(0);
    // A new chip that was not dropped yet is removed with the state. It leaves the selection
    // before it is deleted, so that the selection does not keep a pointer to it.
    if (m_newChipPending)
        if (auto* c = dynamic_cast<chip*>(GetObjectById(m_chipId))) {
            Selection().Deselect(c, false);
            DeleteState(sheet).DeleteChip(c);
            m_view.ReleaseCapture();
        }
    if (GetDraggedCam())
        m_view.ReleaseCapture(); // a new CAM never placed is the new-CAM command's to remove
    // Reaches the listener just for an unfinished placement: after a successful drop ForgetDrag
    // has already told it and TellPlacement has forgotten it.
    TellPlacement(false);
    if (EditableText* label = GetEditedText()) {
        label->CancelDrag();
        m_view.ReleaseCapture();
    }
    if (m_bandDrawn)
        DrawBand();
    if (m_view.HasWindow()) {
        Selection().CancelPaste();
        // A press on a wire's body may lead to a new wire through the posted connect command, so
        // in that case the selection outlives this state.
        if (!m_wireBodyClick)
            Selection().Clear();
    }
    Selection().CancelDragImage();
    if (m_view.HasWindow()) {
        m_view.EnableToolTips(true);
        m_view.UpdateNow();
    }
}

// Id 0 means that no CAM is dragged; an id whose object is gone, or is of another type, gives null
// as well. The getters below follow the same pattern.
CAMg* EditState::GetDraggedCam() const {
    return m_draggedCamId ? dynamic_cast<CAMg*>(GetObjectById(m_draggedCamId)) : nullptr;
}

CompoundWire* EditState::GetDraggedWire() const {
    return m_draggedWireId ? dynamic_cast<CompoundWire*>(GetObjectById(m_draggedWireId)) : nullptr;
}

Drawable* EditState::GetDraggedProbe() const {
    return m_draggedProbeId ? GetObjectById(m_draggedProbeId) : nullptr;
}

Drawable* EditState::GetConnectTarget() const {
    return m_connectTargetId ? GetObjectById(m_connectTargetId) : nullptr;
}

// The object of the left button's gesture. The handlers take null to mean that no left drag runs,
// so deleting the object ends the drag for them without a separate signal.
Drawable* EditState::DragObject() const {
    return m_dragObjectId ? GetObjectById(m_dragObjectId) : nullptr;
}

bool EditState::IsMovingSelection() const {
    return Singleton<SelectionManager>::Instance().IsDragImageActive();
}

bool EditState::OnCommand(int commandId, long) {
    return Selection().HandleCommand(commandId);
}

// Leaves exactly one chip active whenever there are chips. The first active one in the manager's
// order wins: of (off, on, on) the second stays on and the third is switched off; of (off, off,
// off) the last is switched on. With no chips nothing happens.
void EditState::ApplyActiveChipRule() {
    const std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
    bool found = false;
    for (chip* c : chips) {
        if (!c->IsActive())
            continue;
        if (found)
            c->SetActive(false);
        found = true;
    }
    if (!found && !chips.empty())
        chips.back()->SetActive(true);
}

// The notice is escaped because backslashes and braces in it would otherwise be read as RTF
// control characters.
std::string EditState::NoticeRtf(const std::string& notice) {
    return RtfHeader() + "\\cf5\\b\\fs24 Notice\\cf1\\b0\\fs16\\par\n\\par\n" +
           EscapeRtfText(notice) + std::string(kRtfClosing);
}

EditableText* EditState::GetEditedText() const {
    return m_editedTextId ? TextOfId(m_editedTextId) : nullptr;
}

// A paste awaiting placement and a label being edited survive a loss of focus; a rubber band, a
// left drag and a right press do not. The right press is checked against the registry, so an
// object deleted since the press does not count.
bool EditState::EndsOnFocusLoss() {
    if (Pasting() || GetEditedText())
        return false;
    return m_banding || DragObject() != nullptr ||
           (m_rightPressedId != 0 && GetObjectById(m_rightPressedId) != nullptr);
}

// ---- chips -----------------------------------------------------------------------------

void EditState::StartChipDrag(chip* c) {
    if (!c)
        return;
    // Simulates a press on the chip, so that the normal move and release handlers carry it. Both
    // ids must be set before SelectChipAt, which reads them in place of taking the chip as an
    // argument.
    m_chipId = m_dragObjectId = c->GetObjectId();
    int l = 0, t = 0, r = 0, b = 0;
    c->GetDeviceRect(l, t, r, b);
    // The device rectangle may come with its corners in either order; the smaller coordinates give
    // the top left corner, which serves as the press point.
    m_pressPoint = IPoint{std::min(l, r), std::min(t, b)};
    m_pressed = true;
    // While this is set, a refused drop leaves the chip on the pointer (FinishDrop) and the
    // destructor deletes the chip.
    m_newChipPending = true;
    m_view.TakeFocus();
    m_view.CaptureMouse();
    SelectChipAt(0, static_cast<int>(m_pressPoint.x), static_cast<int>(m_pressPoint.y));
}

void EditState::StartCamPlacement(CAMg* cam) {
    if (!cam)
        return;
    // The symbol's centre, rounded down also where it lies before the sheet's
    // start (a CAM placed by dragging waits there): the drop puts the centre
    // under the pointer to the pixel.
    const IRect symbol = cam->GetSymbolExtent();
    // For edges -7 and -4 the sum is -11: floor gives -6, while integer division would cut towards
    // zero and give -5. The sum is formed in double, so it cannot overflow a long.
    const auto halfway = [](long a, long b) {
        return static_cast<int>(std::floor((static_cast<double>(a) + static_cast<double>(b)) / 2));
    };
    const int x = halfway(symbol.left, symbol.right);
    const int y = halfway(symbol.top, symbol.bottom);
    m_dragObjectId = m_draggedCamId = cam->GetObjectId();
    m_pressPoint = IPoint{x, y};
    m_pressed = true;
    // Makes FinishDrop keep the CAM on the pointer after a refused drop, and makes ForgetDrag
    // report an accepted one to the placement listener.
    m_placementPending = true;
    m_view.TakeFocus();
    m_view.CaptureMouse();
    Selection().Clear();
    Selection().ClickSelect(cam, 0, x, y);
}

void EditState::TellPlacement(bool placed) {
    if (!m_placementListener)
        return;
    // The listener is taken out before it is called, so it hears of a placement once even if the
    // call leads back here, and a listener that it sets in turn is not wiped. The explicit null is
    // needed because a moved-from callable need not be empty.
    auto listener = std::move(m_placementListener);
    m_placementListener = nullptr;
    listener(placed);
}

// Prepares a drag of the topmost candidate without touching the selection; a CAM wins over a chip
// at the same point. On false the state is unchanged.
bool EditState::PickCamOrChip(int x, int y) {
    Drawable* found = CamAt(x, y);
    if (!found)
        found = ChipAt(x, y, 0);
    if (!found)
        return false;
    m_dragObjectId = found->GetObjectId();
    if (found->GetObjectType() == kObjectChip)
        m_chipId = m_dragObjectId;
    m_pressPoint = IPoint{x, y};
    m_pressed = true;
    return true;
}

// An inactive chip becomes the active chip, drawn in copy mode.
void EditState::Activate(chip* c) {
    // Leaving early for an active chip spares a full repaint at every further press on it.
    if (!c || c->IsActive())
        return;
    const int mode = GetSheet().GetLayer().SetDrawMode(kDrawModeCopy);
    DeleteState(GetSheet()).ActivateChip(c);
    GetSheet().GetLayer().SetDrawMode(mode);
    m_view.InvalidateAll();
}

// Works on DragObject() and m_chipId, so the caller sets both ids first. If m_chipId names no
// chip, the cast gives null and Activate ignores it.
void EditState::SelectChipAt(int flags, int x, int y) {
    Selection().ClickSelect(DragObject(), flags, x, y);
    Activate(dynamic_cast<chip*>(GetObjectById(m_chipId)));
}

// A press on a chip makes it the active chip.
void EditState::ActivateChipAt(int x, int y) {
    // Away from any chip Activate gets null and the active chip stays as it is; the two fields are
    // reset all the same.
    Activate(ChipAt(x, y, 0));
    m_newChipPending = false;
    m_chipId = 0;
}

// ---- the rubber band --------------------------------------------------------------------

IRect EditState::BandRect() const {
    // m_band holds the press point in left/top and the pointer in right/bottom, so a drag up or to
    // the left reverses it. Pressed at (100, 80) with the pointer at (40, 120), the result is (40,
    // 80, 100, 120).
    return IRect{std::min(m_band.left, m_band.right), std::min(m_band.top, m_band.bottom),
                 std::max(m_band.left, m_band.right), std::max(m_band.top, m_band.bottom)};
}

// Drawing the same rectangle a second time erases it, and m_bandDrawn records which of the two
// states the screen is in. Erase before m_band changes, or the old outline stays behind.
void EditState::DrawBand() {
    m_view.DrawFocusRect(BandRect());
    m_bandDrawn = !m_bandDrawn;
}

void EditState::StartBand(int flags, int x, int y) {
    m_banding = true;
    m_band = IRect{x, y, x, y};
    // Pending repaints are done before the outline is drawn; a later one would paint over it, and
    // the next DrawBand would then draw where it means to erase.
    m_view.UpdateNow();
    DrawBand();
    Selection().BeginRubberBand(flags);
}

// Both release handlers may call this with no band open, hence the two separate checks.
void EditState::EndBand() {
    if (m_bandDrawn)
        DrawBand();
    if (m_banding)
        Selection().EndRubberBand();
    m_banding = false;
}

// ---- presses ----------------------------------------------------------------------------

void EditState::OnLButtonDown(int flags, int x, int y) {
    if (m_rightPressedId || m_banding) {
        m_view.PostViewCommand(kCommandEndState); // the press cancels everything
        return;
    }
    // When an object is already on the pointer (a chip or CAM being placed), the press picks
    // nothing new and the release will drop that object.
    if (!DragObject()) {
        m_dragObjectId = 0;
        Drawable* object = ObjectAt(x, y, 0);
        if (object) {
            m_dragObjectId = object->GetObjectId();
            m_pressPoint = IPoint{x, y};
            m_pressed = true;
            switch (object->GetObjectType()) {
            case kObjectNone:
            case kObjectWireNode:
                m_dragObjectId = 0;
                break;
            case kObjectChip: {
                auto* c = static_cast<chip*>(object);
                m_chipId = c->GetObjectId();
                // A press on the header selects and drags the chip. On the body it drags just when
                // the chip is already selected, so the whole selection moves; otherwise both ids
                // are cleared and the press goes on below to activate the chip and start a rubber
                // band.
                if (c->HitTestHeader(x, y, GetSheet().GetChipOutlineOption())) {
                    SelectChipAt(flags, x, y);
                } else if (!Selection().IsSelected(c)) {
                    m_chipId = 0;
                    m_dragObjectId = 0;
                }
                break;
            }
            case kObjectContact: {
                auto* contact = static_cast<Contact*>(object);
                m_dragObjectId = 0;
                // A free contact becomes the sole selection and the wire is started by the posted
                // command. One that takes no wire is left without a drag object, so the press
                // starts a rubber band.
                if (contact->CanAttachWire(nullptr)) {
                    Selection().Clear();
                    Selection().Select(contact, false);
                    m_view.PostViewCommand(SelectionManager::kCmdConnectWire);
                    return;
                }
                break;
            }
            case kObjectWire:
            case kObjectCompoundWire: {
                auto* w = static_cast<CompoundWire*>(object);
                m_draggedWireId = w->GetObjectId();
                // Segment 0 means that the press missed the handles: a drag from there draws a new
                // wire. On a handle the drag moves that segment instead.
                m_wireBodyClick = w->FindSegmentAt(x, y) == 0;
                Selection().ClickSelect(w, flags, x, y);
                if (m_wireBodyClick) {
                    w->TrackPoint(false, true);
                    w->Invalidate();
                }
                break;
            }
            case kObjectCam:
                m_draggedCamId = object->GetObjectId();
                Selection().ClickSelect(object, flags, x, y);
                break;
            // The probe is merely noted here; its drag begins in DragProbe once the pointer has
            // passed the threshold. Returning at once leaves the active chip as it is.
            case kObjectGeneratorProbe:
            case kObjectScopeProbe:
                m_draggedProbeId = object->GetObjectId();
                m_probeDragStarted = false;
                Selection().ClickSelect(object, flags, x, y);
                return;
            case kObjectText: {
                auto* label = static_cast<EditableText*>(object);
                // The label follows the pointer itself. With no drag object and m_editedTextId
                // set, moves and the release are passed on to it.
                m_dragObjectId = 0;
                m_editedTextId = label->GetObjectId();
                label->OnTrackStart(flags, x, y);
                return;
            }
            default:
                break;
            }
        }
    }
    // A press on a wire, a CAM or the body of an unselected chip also activates the chip under the
    // pointer. A body press on a selected chip keeps m_chipId, so its activation waits for the
    // release, after ForgetDrag has cleared the id.
    if (!m_chipId && !m_banding)
        ActivateChipAt(x, y);
    if (!DragObject()) {
        m_dragObjectId = 0;
        // With Shift or Control the existing selection stays, and the band started next works with
        // it.
        if (!(flags & (kMkShift | kMkControl)))
            Selection().Clear();
        if (!m_banding)
            StartBand(flags, x, y);
        return;
    }
    m_banding = false;
}

void EditState::OnLButtonDblClk(int flags, int x, int y) {
    if (DragObject())
        return;
    Drawable* object = ObjectAt(x, y, 0);
    if (!object) {
        m_view.PostViewCommand(kPreferencesCommand);
        return;
    }
    switch (object->GetObjectType()) {
    case kObjectNone:
    case kObjectWireNode:
    case kObjectText:
        // A double click arrives in place of the second press, so for these objects it is passed
        // on as a normal press; otherwise that press would be lost.
        OnLButtonDown(flags, x, y);
        break;
    case kObjectChip:
        m_view.PostViewCommand(SelectionManager::kCmdChipSettings);
        break;
    case kObjectWire:
    case kObjectCompoundWire: {
        // Every wire of the net.
        const int net = object->GetMeshIndex();
        const bool keys = (flags & (kMkShift | kMkControl)) != 0;
        bool first = true;
        // Without a modifier key the first wire goes through ClickSelect and the rest are added by
        // Select; with one, each wire is clicked with those flags. A negative net index means no
        // net, and then just the clicked wire matches. The loop runs over a copy, so changes to
        // the sheet's list cannot upset it.
        for (CompoundWire* w : std::vector<CompoundWire*>(GetSheet().GetWires()))
            if (w == object || (net >= 0 && w->GetMeshIndex() == net)) {
                if (keys || first)
                    Selection().ClickSelect(w, flags, x, y);
                else
                    Selection().Select(w, false);
                first = false;
            }
        break;
    }
    case kObjectCam:
    case kObjectIOCell:
        object->OnContextCommand(SelectionManager::kCmdCamSettings);
        break;
    case kObjectGeneratorProbe:
        object->OnContextCommand(SelectionManager::kCmdGeneratorSettings);
        break;
    case kObjectScopeProbe:
        m_view.PostViewCommand(SelectionManager::kCmdOscilloscope);
        break;
    default:
        break;
    }
}

// ---- moves ---------------------------------------------------------------------------------

bool EditState::PastThreshold(int x, int y) const {
    // Strictly greater, and either axis suffices: a pointer exactly kDragThreshold away on both
    // axes still counts as a click.
    return std::abs(x - m_pressPoint.x) > kDragThreshold ||
           std::abs(y - m_pressPoint.y) > kDragThreshold;
}

void EditState::MoveSelection(int flags, int x, int y) {
    SelectionManager& selection = Selection();
    if (selection.IsEmpty()) {
        m_pressPoint = IPoint{0, 0};
        return;
    }
    if (!m_moveStarted) {
        // Set before the drag image is tried, so a refused start is not repeated: later moves go
        // straight to DragMove. OnRButtonUp also reads it to tell a drag from a click.
        m_moveStarted = true;
        if (!selection.BeginDragImage(flags, static_cast<int>(m_pressPoint.x),
                                      static_cast<int>(m_pressPoint.y)))
            return;
        m_view.EnableToolTips(false);
    }
    AutoScroll(x, y);
    selection.DragMove(flags, x, y);
}

void EditState::OnMouseMove(int flags, int x, int y) {
    if (EditableText* label = GetEditedText()) {
        label->OnTrackMove(flags, x, y);
        return;
    }
    Drawable* object = DragObject();
    // Without a left drag, the object of the right press is moved by the same code; the cases
    // below check m_rightPressedId where the buttons differ.
    if (!object && m_rightPressedId)
        object = GetObjectById(m_rightPressedId);
    if (!object) {
        if (m_banding) {
            // The old outline is erased while m_band still describes it. Then come the new corner,
            // the selection's update and its repaint, and last the new outline on top.
            if (m_bandDrawn)
                DrawBand();
            m_band.right = x;
            m_band.bottom = y;
            Selection().UpdateRubberBand(BandRect(), flags);
            m_view.UpdateNow();
            DrawBand();
        } else if (!m_rightPressedId) {
            Hover(flags, x, y);
        }
        return;
    }
    // Holds back just until the first move past the threshold. After that m_pressed is false, so a
    // drag back towards the press point is still followed.
    if (m_pressed && !PastThreshold(x, y))
        return;
    switch (object->GetObjectType()) {
    case kObjectWire:
    case kObjectCompoundWire:
        if (m_wireBodyClick && !m_rightPressedId) {
            // A wire drawn from the wire.
            Selection().ClickSelect(object, 0, static_cast<int>(m_pressPoint.x),
                                    static_cast<int>(m_pressPoint.y));
            m_view.UpdateNow();
            m_view.PostViewCommand(SelectionManager::kCmdConnectWire);
            // The wire is no longer a drag object, so the release will not drop it.
            // m_wireBodyClick stays set for the destructor, which then keeps the selection.
            m_dragObjectId = 0;
            m_pressed = false;
            return;
        }
        if (m_rightPressedId)
            MoveSelection(flags, x, y);
        else if (auto* w = dynamic_cast<CompoundWire*>(object))
            DragSegment(*w, flags, x, y);
        break;
    case kObjectResourceMeter:
        m_pressPoint = IPoint{0, 0};
        break;
    case kObjectGeneratorProbe:
    case kObjectScopeProbe:
        // A probe on its own looks for a contact while it is dragged; as part of a larger
        // selection, or under the right button, it moves with the selection.
        if (Selection().GetCount() > 1 || m_rightPressedId)
            MoveSelection(flags, x, y);
        else
            DragProbe(*object, x, y);
        break;
    case kObjectIOCell:
        // On the first move the selection passes from the cell to the chip that owns it. If a lone
        // cell is still what is selected, there is no chip to move and the check below stops here.
        if (m_pressed) {
            // The cell's chip moves.
            Selection().ClickSelect(object->GetOwner(), 0, static_cast<int>(m_pressPoint.x),
                                    static_cast<int>(m_pressPoint.y));
            m_view.UpdateNow();
        }
        if (Selection().GetTypeCount(kObjectIOCell) == 1 && Selection().GetCount() == 1)
            break;
        MoveSelection(flags, x, y);
        break;
    default:
        MoveSelection(flags, x, y);
        break;
    }
    // Cleared last, because the IO cell case and DragSegment use it to recognise the first move of
    // a drag.
    m_pressed = false;
}

// The selection is not moved by a segment: the press on a handle takes the
// segment (with Control, added to those taken) and every move drags it.
void EditState::DragSegment(CompoundWire& w, int flags, int x, int y) {
    m_draggedWireId = w.GetObjectId();
    // Tried once, on the first move. If the wire takes no segment there, m_segmentDrag stays false
    // and the later moves of this drag do nothing.
    if (m_pressed && !m_segmentDrag)
        m_segmentDrag = w.BeginSegmentDrag(static_cast<int>(m_pressPoint.x),
                                           static_cast<int>(m_pressPoint.y),
                                           (flags & kMkControl) != 0);
    m_pressPoint = IPoint{0, 0};
    if (!m_segmentDrag)
        return;
    AutoScroll(x, y);
    w.DragSegmentTo(x, y);
    // The wire's shape has just changed, so the object rectangles are built anew with every step.
    BuildObjectRectList();
}

// A probe alone follows the pointer; the contact it would take lights up.
void EditState::DragProbe(Drawable& probe, int x, int y) {
    SheetProbes* probes = GetSheet().GetLiveProbes();
    if (!probes)
        return;
    // The start needs the press point and so runs before the line below overwrites it.
    if (!m_probeDragStarted) {
        m_probeDragStarted = true;
        m_draggedProbeId = probe.GetObjectId();
        probes->BeginProbeDrag(probe, m_pressPoint.x, m_pressPoint.y);
        m_view.EnableToolTips(false);
    }
    m_pressPoint = IPoint{0, 0};
    AutoScroll(x, y);
    Drawable* target = probes->TrackProbeDrag(probe, x, y);
    m_connectTargetId = target ? target->GetObjectId() : 0;
}

bool EditState::DropProbe(Drawable& probe, int x, int y) {
    SheetProbes* probes = GetSheet().GetLiveProbes();
    // The flag is saved first, so that the drag state is reset on every way out, including the
    // early return for a probe that was pressed but not dragged.
    const bool started = m_probeDragStarted;
    m_probeDragStarted = false;
    m_draggedProbeId = 0;
    m_connectTargetId = 0;
    if (!probes || !started)
        return false;
    const bool moved = probes->DropProbe(probe, x, y);
    GetSheet().GetLayer().SetCursorSystem(kCursorArrow);
    m_hintCursor = kCursorArrow;
    // Traces are marked stale and repainted just when the probe really changed its place; the
    // scope refresh is posted for a scope probe alone.
    if (moved) {
        GetSheet().SetTracesStale();
        if (probe.GetObjectType() == kObjectScopeProbe)
            m_view.PostViewCommand(kCmdRefreshScopeTraces);
        m_view.InvalidateAll();
    }
    return moved;
}

void EditState::ForgetDrag() {
    // Must come first, as it reads two fields that are cleared below. While a placement is pending
    // FinishDrop gets here just after an accepted drop, hence the true.
    if (m_placementPending && m_draggedCamId)
        TellPlacement(true);
    Selection().CancelDragImage();
    m_view.EnableToolTips(true);
    m_chipId = m_draggedWireId = m_draggedCamId = 0;
    m_segmentDrag = m_probeDragStarted = false;
    m_draggedProbeId = m_connectTargetId = 0;
    m_placementPending = m_newChipPending = false;
    m_editedTextId = 0;
    m_dragObjectId = 0;
    m_moveStarted = false;
    // What the drag showed ("Place selection with mouse." and its cursor) is
    // no hint of the hover: the next move over the sheet says its own.
    m_hintCursor = -1;
    m_textHintShown = true;
}

// Returns false when the object stays on the pointer. A refused drop ends an ordinary move, but a
// new chip, a new CAM or a paste has no old place to return to, so the mouse is captured again and
// the drag state is kept for the next release.
bool EditState::FinishDrop(int flags, int x, int y) {
    const bool dropped = Selection().Drop(flags, x, y);
    if (!dropped && (m_placementPending || m_newChipPending || Pasting())) {
        m_view.CaptureMouse(); // the placement goes on
        return false;
    }
    ForgetDrag();
    return true;
}

void EditState::OnLButtonUp(int flags, int x, int y) {
    if (!m_rightPressedId && !GetEditedText())
        if (ChipResourcePanel* meter = MeterAt(x, y))
            meter->OnClick(x, y);
    if (!m_rightPressedId) {
        if (EditableText* label = GetEditedText()) {
            // Forgotten before the label ends its tracking, so that moves arriving meanwhile are
            // no longer routed to it.
            m_editedTextId = 0;
            label->OnTrackEnd(flags, x, y);
            GetSheet().SetModified();
        } else if (Drawable* object = DragObject()) {
            const int type = object->GetObjectType();
            bool dropped = false;
            // A wire whose CompleteDrag returns false was merely clicked and goes on to FinishDrop
            // like the other objects. A probe goes there too after its own drop, to have the rest
            // of the drag state cleared.
            if (auto* w = dynamic_cast<CompoundWire*>(object)) {
                if (w->CompleteDrag(x, y)) {
                    // The segment moved (or went back where it began).
                    BuildObjectRectList();
                    GetSheet().SetModified();
                    m_view.InvalidateAll();
                    dropped = true;
                }
                m_segmentDrag = false;
                m_draggedWireId = 0;
                m_hintCursor = kCursorArrow; // the wire showed the arrow again
            } else if ((type == kObjectGeneratorProbe || type == kObjectScopeProbe) &&
                       m_probeDragStarted) {
                DropProbe(*object, x, y);
                m_view.EnableToolTips(true);
            }
            // When FinishDrop refuses, the handler returns at once: m_pressed stays as it is and a
            // waiting notice is held until a release that ends the gesture.
            if (dropped)
                ForgetDrag();
            else if (!FinishDrop(flags, x, y))
                return;
        } else {
            m_editedTextId = 0;
            m_dragObjectId = 0;
            // The device point at which ClipboardManager centres a paste off the visible sheet, in
            // world coordinates.
            m_anchor = GetSheet().GetLayer().DeviceToWorld(-10000, -10000, true);
            EndBand();
        }
        // Skipped while something is still on the pointer or a paste awaits its place, so that the
        // active chip does not change in the middle of a placement.
        if (!DragObject() && !m_chipId && !Pasting())
            ActivateChipAt(x, y);
    }
    m_banding = false;
    m_wireBodyClick = false;
    m_pressed = false;
    // The text is copied and the stored notice cleared before the box opens, so input handled
    // while it is open cannot show the same notice again. While notices are suppressed the text
    // stays stored.
    std::string& notice = GetSheet().NoticeText();
    if (!notice.empty() && !m_view.AreNoticesSuppressed()) {
        const std::string text = NoticeRtf(notice);
        notice.clear();
        ShowRtfMessage(text, nullptr, kNoticeCaption, kMbOk | kMbIconInformation, true, "");
    }
}

// ---- the right button ------------------------------------------------------------------------

void EditState::OnRButtonDown(int flags, int x, int y) {
    if (GetEditedText() || DragObject() || m_banding) {
        m_view.PostViewCommand(kCommandEndState); // a right press during a left drag
        return;
    }
    if (!m_rightPressedId) {
        Drawable* object = ObjectAt(x, y, 0);
        // An id of 0 stands for the empty sheet; OnRButtonUp compares it with what lies under the
        // pointer at the release.
        m_rightPressedId = object ? object->GetObjectId() : 0;
        if (object) {
            m_pressPoint = IPoint{x, y};
            m_pressed = true;
            switch (object->GetObjectType()) {
            case kObjectChip: {
                auto* c = static_cast<chip*>(object);
                if (!Selection().IsSelected(c)) {
                    // As with the left button, the header selects the chip. The body of an
                    // unselected chip counts as empty sheet: the selection is cleared and the
                    // zeroed id lets a band start below.
                    if (c->HitTestHeader(x, y, GetSheet().GetChipOutlineOption())) {
                        Selection().ClickSelect(c, flags, x, y);
                    } else {
                        Selection().Clear();
                        m_rightPressedId = 0;
                    }
                }
                break;
            }
            case kObjectVoltageSource:
            case kObjectResourceMeter:
                break;
            default:
                // A press on an object that is already selected keeps the whole selection, so that
                // the menu or the drag applies to all of it.
                if (!Selection().IsSelected(object))
                    Selection().ClickSelect(object, flags, x, y);
                break;
            }
        } else if (!(flags & (kMkShift | kMkControl))) {
            Selection().Clear();
        }
    }
    if (!m_chipId && !Pasting()) {
        if (chip* c = ChipAt(x, y, 0); c && !c->IsActive()) {
            DeleteState(GetSheet()).ActivateChip(c);
            m_view.InvalidateAll();
        }
    }
    if (!m_rightPressedId && !m_banding)
        StartBand(flags, x, y);
    else
        m_banding = false;
}

// The copy of a right drag: the selection's text is pasted at once, the copy
// offset from the original by the drag.
void EditState::CopyHere(int x, int y) {
    SelectionManager& selection = Selection();
    GrafUtil& layer = GetSheet().GetLayer();
    layer.SetStatusText("Copying data - please wait...");
    m_view.SetWaitCursor(true);
    auto& clipboard = Singleton<ClipboardManager>::Instance();
    clipboard.SetView(&m_view);
    std::string text;
    if (clipboard.CopySelectionToText(text)) {
        // Bounds and drag offset are read before the selection is cleared and the drag image
        // cancelled. The target is the centre of the bounds moved by the drag: bounds (100, 40,
        // 300, 80) have the centre (200, 60), and an offset of (50, -10) gives (250, 50).
        const IRect bounds = selection.GetSelectionBounds(true, true);
        const IPoint d = selection.DragOffset(x, y);
        const IPoint target{(bounds.left + bounds.right) / 2 + d.x,
                            (bounds.top + bounds.bottom) / 2 + d.y};
        selection.Clear();
        selection.CancelDragImage();
        m_view.EnableToolTips(true);
        // The pasted copy is dragged afresh to the target.
        m_moveStarted = false;
        m_rightPressedId = 0;
        m_pressed = false;
        // After a failed paste no text is set here, so the clipboard manager's own status text
        // stays visible.
        if (clipboard.PasteText(text, target))
            layer.SetStatusText("Copy complete.");
    } else {
        selection.CancelDragImage();
        m_view.EnableToolTips(true);
    }
    m_view.SetWaitCursor(false);
}

void EditState::OnRButtonUp(int flags, int x, int y) {
    if (DragObject())
        return;
    // Stopped before a menu opens, or the sheet would go on scrolling beneath it.
    if (m_autoScrollArmed) {
        m_view.KillViewTimer(kTimerScrollStart);
        m_view.KillViewTimer(kTimerScrollRepeat);
        m_autoScrollArmed = false;
    }
    SelectionManager& selection = Selection();
    // The drag menu needs a drag that began and a DragMove that succeeds at the release point;
    // otherwise the release is treated as a click. Closing the menu without a choice cancels the
    // drag.
    if (m_moveStarted && selection.DragMove(flags, x, y)) {
        const int chosen = selection.DragContextMenu(x, y);
        if (chosen == SelectionManager::kCmdCopyHere) {
            CopyHere(x, y);
            // Keeps Hover from replacing the copy's status text at the next move.
            m_copyDone = true;
        } else if (chosen == SelectionManager::kCmdMoveHere) {
            selection.Drop(flags, x, y);
            selection.CancelDragImage();
            m_view.EnableToolTips(true);
        } else {
            selection.CancelDragImage();
            m_view.EnableToolTips(true);
        }
    } else {
        // Saved because EndBand resets m_banding, which the menu check below still needs.
        const bool banded = m_banding;
        EndBand();
        Drawable* object = ObjectAt(x, y, 0);
        const int at = object ? object->GetObjectId() : 0;
        // The menu opens when the release is over the object that was pressed (0 and 0 match on
        // the empty sheet) or when it closes a band, wherever the pointer is then.
        if (at == m_rightPressedId || banded) {
            m_anchor = GetSheet().GetLayer().DeviceToWorld(-10000, -10000, true);
            const int type = object ? object->GetObjectType() : kObjectNone;
            if (type == kObjectText || type == kObjectGeneratorProbe || type == kObjectScopeProbe) {
                // A label's or a probe's own menu.
                ContextMenu menu;
                // A negative result means that the object offers no menu, and a choice of 0 that
                // nothing was picked; both end in the common reset below.
                if (object->BuildContextMenu(&menu) >= 0)
                    if (const int chosen = m_view.RunContextMenu(menu, x, y)) {
                        // The right press is over before the command runs: a
                        // dialog or editor it opens takes the focus from an
                        // idle state, which may be replaced meanwhile.
                        m_moveStarted = false;
                        m_banding = false;
                        m_rightPressedId = 0;
                        m_pressed = false;
                        object->OnContextCommand(chosen);
                        return;
                    }
            } else {
                selection.ShowContextMenu(x, y);
            }
        }
    }
    m_moveStarted = false;
    m_banding = false;
    m_rightPressedId = 0;
    m_pressed = false;
}

// ---- scrolling --------------------------------------------------------------------------------

void EditState::BeforeScroll() {
    // The drag image and the band are taken off the screen before its contents shift, or their
    // pixels would move along. AfterScroll puts them back, so the two calls belong together.
    if (Selection().IsDragImageActive()) {
        Selection().HideDragImage();
        return;
    }
    if (!DragObject() && m_bandDrawn)
        DrawBand();
}

void EditState::AfterScroll() {
    const IPoint p = m_view.GetCursorPosition();
    if (Selection().IsDragImageActive()) {
        Selection().ShowDragImage(static_cast<int>(p.x), static_cast<int>(p.y));
        return;
    }
    if (!DragObject() && m_banding) {
        // The sheet moved under a resting pointer, so the band's free corner is read again. The
        // repaint comes before the outline, which it would otherwise paint over.
        m_band.right = p.x;
        m_band.bottom = p.y;
        m_view.UpdateNow();
        DrawBand();
    }
}

void EditState::SetHint(int cursor, const char* text) {
    GrafUtil& layer = GetSheet().GetLayer();
    // m_hintCursor remembers the last cursor set here, so repeated hover moves do not set it
    // again; -1 matches none and forces it. Ids from kCursorArrow upwards are system cursors,
    // lower ones resources.
    if (cursor != m_hintCursor) {
        if (cursor >= kCursorArrow) // a system cursor
            layer.SetCursorSystem(cursor);
        else
            layer.SetCursorResource(cursor);
        m_hintCursor = cursor;
    }
    if (layer.GetStatusText() != text)
        layer.SetStatusText(text);
}

// The meter sets its own cursor and status text; when the pointer leaves it,
// the meter says so and the next hint is set afresh.
bool EditState::HoverMeter(int x, int y) {
    ChipResourcePanel* meter = MeterAt(x, y);
    // The meter last hovered is remembered through its chip's id, so a chip deleted since then is
    // skipped. Moving within the same meter sends no leave call.
    if (m_meterChipId) {
        auto* c = dynamic_cast<chip*>(GetObjectById(m_meterChipId));
        ChipResourcePanel* previous = c ? c->GetResourcePanel() : nullptr;
        if (previous && previous != meter) {
            previous->OnMouseLeave();
            GetSheet().GetLayer().SetCursorSystem(kCursorArrow);
            m_hintCursor = kCursorArrow;
            m_textHintShown = false; // the meter's leave text is the idle one
        }
        m_meterChipId = 0;
    }
    if (!meter || !meter->GetDrawable() || !meter->GetDrawable()->GetOwner())
        return false;
    meter->OnMouseOver(x, y);
    m_meterChipId = meter->GetDrawable()->GetOwner()->GetObjectId();
    // The meter has set a cursor of its own, so the remembered one is void and the next SetHint
    // must set its cursor.
    m_hintCursor = -1;
    return true;
}

// The hover look of labels: the cursor and status text say what a click does.
void EditState::Hover(int flags, int x, int y) {
    if (HoverMeter(x, y))
        return;
    Drawable* object = ObjectAt(x, y, 1);
    const int id = object ? object->GetObjectId() : 0;
    // Must run before m_hoveredId takes the new id, since it finds the old object through that
    // field.
    EndHoverLook(id);
    m_hoveredId = id;
    const int type = object ? object->GetObjectType() : kObjectNone;
    if (type == kObjectChip || type == kObjectCam) {
        if (flags & kMkControl)
            SetHint(kCursorMultiSelect, "Select multiple objects with left mouse button");
        else
            SetHint(kCursorDragObject, "Use mouse to drag object in workspace");
        m_textHintShown = true;
        return;
    }
    if (type == kObjectContact) {
        // A free contact says that a click starts a wire there.
        auto* contact = static_cast<Contact*>(object);
        if (contact->CanAttachWire(nullptr)) {
            // EndHoverLook takes the highlight off again once another object, or none, is under
            // the pointer.
            contact->SetHighlight(true);
            SetHint(kCursorConnect, "Click here to connect wire.");
        } else {
            SetHint(kCursorArrow, kIdleText);
        }
        m_textHintShown = true;
        return;
    }
    if (type == kObjectCompoundWire) {
        // The handles show; the cursor says what a drag does.
        auto* w = static_cast<CompoundWire*>(object);
        // The handles are switched on once; EndHoverLook switches them off when the pointer leaves
        // the wire.
        if (!w->GetEditMode())
            w->TrackPoint(true, true);
        m_segmentCursor = w->FindSegmentAt(x, y);
        // A horizontal segment can move just up and down, and a vertical one left and right, so
        // the cursor runs across the segment's own direction.
        if (m_segmentCursor == SegHorizontal)
            SetHint(CompoundWire::kCursorSizeNS, "Drag wire segment up and down with mouse");
        else if (m_segmentCursor == SegVertical)
            SetHint(CompoundWire::kCursorSizeWE, "Drag wire segment left and right with mouse");
        else
            SetHint(kCursorConnect, "Click here to connect wire.");
        m_textHintShown = true;
        return;
    }
    if (type == kObjectGeneratorProbe || type == kObjectScopeProbe) {
        if (SheetProbes* probes = GetSheet().GetLiveProbes())
            probes->SetProbeHover(*object, true);
        SetHint(kCursorDragObject, "Use mouse to drag object in workspace");
        m_textHintShown = true;
        return;
    }
    if (object && object->GetObjectType() == kObjectText) {
        auto* label = static_cast<EditableText*>(object);
        const bool locked = label->IsReadOnly(), movable = label->IsDraggable();
        if (!locked && movable)
            SetHint(kCursorEditMoveText, "Click here to edit / move this text");
        else if (!locked)
            SetHint(kCursorEditText, "Click here to edit this text");
        else if (movable)
            SetHint(kCursorMoveText, "Use mouse to move this text.");
        else
            SetHint(kCursorArrow, kIdleText);
        m_textHintShown = true;
        return;
    }
    if (m_copyDone) {
        // Holds for one move over the empty sheet; the next one may bring back the idle text.
        m_copyDone = false; // the copy's own status text stays
        return;
    }
    // Over the empty sheet the idle hint is set once and not at every move, so a status text
    // written by another command stays readable.
    if (m_textHintShown || m_hintCursor != kCursorArrow) {
        SetHint(kCursorArrow, kIdleText);
        m_textHintShown = false;
    }
}

void EditState::EndHoverLook(int newHoveredId) {
    // With the pointer still on the same object its look stays, which avoids flicker at every
    // move.
    if (!m_hoveredId || m_hoveredId == newHoveredId)
        return;
    Drawable* previous = GetObjectById(m_hoveredId);
    // Cleared before the lookup result is tested, so an object deleted while hovered is forgotten
    // too.
    m_hoveredId = 0;
    if (!previous)
        return;
    const int type = previous->GetObjectType();
    if (type == kObjectContact) {
        static_cast<Contact*>(previous)->SetHighlight(false);
    } else if (type == kObjectCompoundWire) {
        auto* w = static_cast<CompoundWire*>(previous);
        if (w->GetEditMode()) {
            w->TrackPoint(false, true);
            w->Invalidate();
        }
    } else if (type == kObjectGeneratorProbe || type == kObjectScopeProbe) {
        if (SheetProbes* probes = GetSheet().GetLiveProbes())
            probes->SetProbeHover(*previous, false);
    }
}

// ---- auto-scroll ----------------------------------------------------------------------

int EditState::ScrollCursor(bool up, bool down, bool left, bool right) {
    // The corners are tested before the single directions, as up alone would also match up and
    // right. 0 means that no scrolling applies.
    if (up && right)
        return 1133;
    if (down && right)
        return 1135;
    if (up && left)
        return 1136;
    if (down && left)
        return 1138;
    if (up)
        return 1128;
    if (down)
        return 1129;
    if (left)
        return 1130;
    if (right)
        return 1132;
    return 0;
}

void EditState::AutoScroll(int x, int y) {
    GrafUtil& layer = GetSheet().GetLayer();
    const ISize client = layer.GetClientSize();
    const long w = client.cx, h = client.cy;
    // An object brought in from outside must first reach the client area; otherwise crossing the
    // edge zone on the way in would start a scroll.
    if (m_placementFromOutside && !m_pointerEntered) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        m_pointerEntered = true;
    }
    // The zone reaches kScrollZone pixels to both sides of each edge. With 50 pixels and a width
    // of 800, x from -50 to 849 counts; up to 50 scrolls left and from 750 on scrolls right. A
    // direction drops out when the sheet is already at its end there.
    const bool inZone =
        x >= -kScrollZone && y >= -kScrollZone && x < w + kScrollZone && y < h + kScrollZone;
    const IPoint origin = layer.GetScrollOrigin();
    const IPoint limit = m_view.GetScrollLimit();
    const bool up = inZone && y <= kScrollZone && origin.y != 0;
    const bool down = inZone && y >= h - kScrollZone && origin.y < limit.y;
    const bool left = inZone && x <= kScrollZone && origin.x != 0;
    const bool right = inZone && x >= w - kScrollZone && origin.x < limit.x;
    const bool any = up || down || left || right;
    if (const int cursor = ScrollCursor(up, down, left, right); cursor && cursor != m_scrollCursor) {
        layer.SetCursorResource(cursor);
        m_scrollCursor = cursor;
    }
    // The armed flag keeps further moves in the zone from restarting the 500 ms delay; leaving the
    // zone stops both timers, since either may be the one running.
    if (any && !m_autoScrollArmed) {
        m_view.SetViewTimer(kTimerScrollStart, 500);
        m_autoScrollArmed = true;
    } else if (!any && m_autoScrollArmed) {
        m_view.KillViewTimer(kTimerScrollStart);
        m_view.KillViewTimer(kTimerScrollRepeat);
        m_autoScrollArmed = false;
    }
}

namespace {

// The step of one axis: beyond the far edge +200, within its last 50 pixels
// 0 to +150, beyond the near edge -200, within its first 50 pixels -150 to 0.
long ScrollStep(long p, long size) {
    // For a size of 800: p = 780 gives 3 * -20 + 150 = 90, p = 750 gives 0, and p = 10 gives 3 *
    // 10 - 150 = -120. The far edge is tested first, so it wins where both zones overlap: with
    // size 60, p = 30 gives 60.
    if (p > size)
        return 200;
    if (p >= size - EditState::kScrollZone)
        return 3 * (p - size) + 150;
    if (p < 0)
        return -200;
    if (p <= EditState::kScrollZone)
        return 3 * p - 150;
    return 0;
}

} // namespace

void EditState::OnViewTimer(int timerId) {
    // The start timer serves once as the initial delay and then hands over to the repeat timer,
    // which scrolls every 100 ms while m_autoScrollArmed stays true.
    if (timerId == kTimerScrollStart) {
        m_view.KillViewTimer(kTimerScrollStart);
        m_view.SetViewTimer(kTimerScrollRepeat, 100);
        return;
    }
    if (timerId != kTimerScrollRepeat)
        return;
    // The left release does not stop the timers itself; the first tick that finds neither a
    // dragged nor a right-pressed object does it here.
    const int objectId = m_dragObjectId ? m_dragObjectId : m_rightPressedId;
    if (!objectId || !GetObjectById(objectId)) {
        m_view.KillViewTimer(kTimerScrollRepeat);
        m_autoScrollArmed = false;
        return;
    }
    GrafUtil& layer = GetSheet().GetLayer();
    const ISize client = layer.GetClientSize();
    const IPoint p = m_view.GetCursorPosition();
    // Beyond the zone the sheet rests but the timer runs on, so scrolling resumes as soon as the
    // pointer comes back.
    if (p.x < -kScrollZone || p.y < -kScrollZone || p.x >= client.cx + kScrollZone ||
        p.y >= client.cy + kScrollZone)
        return;
    const long dx = ScrollStep(p.x, client.cx), dy = ScrollStep(p.y, client.cy);
    if (dx == 0 && dy == 0)
        return;
    const IPoint origin = layer.GetScrollOrigin();
    // The order matters: drag image or band off, scroll, repaint the uncovered part, then draw
    // them again at the pointer.
    BeforeScroll();
    layer.ScrollToPosition(IPoint{origin.x + dx, origin.y + dy});
    m_view.UpdateNow();
    AfterScroll();
}
