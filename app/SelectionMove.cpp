// Moving the selection: the drag image, the placement checks at every mouse
// move, the CAMs' target chips with their compatibility and resources, the
// drop, and the right-drag menu.
#include "app/SelectionManager.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>

#include "app/AttachedWires.h"
#include "app/ClipboardManager.h"
#include "app/EditState.h"
#include "app/ViewState.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "document/DeleteState.h"
#include "document/SchematicSheet.h"
#include "foundation/ContextMenu.h"
#include "foundation/DebugTimer.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireMeshManager.h"

namespace {

// DragMove picks one of these three resources at each mouse move and hands it to
// SetCursorResource; m_dragCursor remembers the last one set, so that an unchanged cursor is not
// loaded again.
constexpr int kCursorWarning = 1107;
constexpr int kCursorCannotPlace = 1108;
constexpr int kCursorPlace = 1127;

// The system's texts with one name filled in.
std::string WithName(const char* format, const std::string& name) {
    // Every "%s" in the format becomes the name, and any other character, a lone percent sign
    // included, is copied. The name goes in as it stands: a "%s" inside a chip's name is not
    // expanded again.
    std::string out;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += name;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

IRect Offset(IRect r, long dx, long dy) {
    return IRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The comparisons are strict, so rectangles that only share an edge do not meet: 0 to 10 and 10 to
// 20 are apart. Both rectangles must be normalized, left before right and top before bottom.
bool Intersect(const IRect& a, const IRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The type of the first object of the sheet's obstacle list whose rectangle
// meets the area (device pixels); wires and what skip names are passed over.
// Nothing when the area is free.
std::optional<int> FirstObstacleType(SchematicSheet& sheet, const IRect& area,
                                     const std::function<bool(Drawable*)>& skip) {
    GrafUtil& layer = sheet.GetLayer();
    for (const AvoidanceObject& record : *sheet.GetAvoidanceObjects()) {
        // The records carry ids rather than pointers, and an id that no longer names an object is
        // passed over.
        Drawable* obj = GetObjectById(record.objectId);
        if (!obj || obj->GetObjectType() == kObjectCompoundWire || skip(obj))
            continue;
        // The rectangle is copied because the record is const and must keep its own corner order.
        DRect rect = record.rect;
        rect.NormalizeRect();
        // The list's order decides which obstacle is reported when several meet the area, and so
        // which message the user reads.
        if (Intersect(layer.WorldToDeviceRect(rect, true), area))
            return obj->GetObjectType();
    }
    return std::nullopt;
}

// A world length as device pixels at the layer's zoom.
long DeviceLength(GrafUtil& layer, double world) {
    // The false flag converts the pair as a distance, without the scroll position that a point on
    // the sheet would need.
    return layer.WorldToDevice(DPoint(world, world), false).x;
}

long DeviceHeight(GrafUtil& layer, double world) {
    return layer.WorldToDevice(DPoint(world, world), false).y;
}

// A null chip is entered like any other: PlaceCam passes null for the free sheet, and Drop skips
// it when it goes through the list.
void AddOnce(std::vector<chip*>& list, chip* c) {
    if (std::find(list.begin(), list.end(), c) == list.end())
        list.push_back(c);
}

} // namespace

DRect SelectionManager::Workspace() {
    return DRect(0, 0, ChipPlacement::kSheetExtent, ChipPlacement::kSheetExtent);
}

// The way the pointer went plus the way the sheet scrolled under it since the drag began. Pressed
// at x 100 with scroll 0, then held at 120 after scrolling by 30, the offset is 20 + 30 = 50
// device pixels.
IPoint SelectionManager::DragOffset(int x, int y) const {
    const SchematicSheet* sheet = GetSheet();
    const IPoint scroll =
        sheet ? const_cast<SchematicSheet*>(sheet)->GetLayer().GetScrollOrigin() : IPoint{};
    return IPoint{x - m_dragStartPoint.x + scroll.x - m_dragStartScroll.x,
                  y - m_dragStartPoint.y + scroll.y - m_dragStartScroll.y};
}

// Both passes walk a copy, because selecting and deselecting change m_selection, and ask
// ContainsAny first, because an earlier step may already have taken the object out. The chips go
// first; after that an IO cell stays selected only if its owner is selected too.
void SelectionManager::NormalizeForDrag() {
    for (Drawable* obj : std::vector<Drawable*>(m_selection))
        if (obj->GetObjectType() == kObjectChip && ContainsAny(obj))
            SelectChipCams(static_cast<chip*>(obj), false);
    for (Drawable* obj : std::vector<Drawable*>(m_selection))
        if (obj->GetObjectType() == kObjectIOCell && ContainsAny(obj) &&
            !IsSelected(obj->GetOwner()))
            Deselect(obj, false);
}

bool SelectionManager::BeginDragImage(int, int x, int y) {
    SchematicSheet* sheet = GetSheet();
    if (!sheet || !m_view)
        return false;
    NormalizeForDrag();
    // The bounds are taken after the selection has been normalized, so the image shows just what
    // will be dragged. A press outside them starts no drag; the right and bottom edges count as
    // outside.
    const IRect bounds = GetSelectionBounds(false, false);
    if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom)
        return false;
    // The targets must start empty: DragMove takes a CAM without an entry as one it sees for the
    // first time in this drag. A message or an entering list kept from the last drag would refuse
    // or miscount this one.
    m_camTargets.clear();
    m_moveMessage.clear();
    m_camsEntering.clear();
    m_dragStartPoint = IPoint{x, y};
    m_placementInvalid = false;
    m_dragImageHidden = false;
    // The second argument is the grip inside the image, measured from its top left corner: bounds
    // starting at 40 and a press at 55 give 15.
    if (!m_view->BeginSelectionImage(bounds, IPoint{x - bounds.left, y - bounds.top},
                                     IPoint{x, y})) {
        m_view->EndSelectionImage();
        return false;
    }
    m_dragStartScroll = sheet->GetLayer().GetScrollOrigin();
    m_dragImageActive = true;
    return true;
}

// While the image is hidden, DragMove, Drop and the menu all refuse to work, so a successful hide
// must be followed by ShowDragImage before the drag can go on. If the view cannot hide the image,
// the drag counts as over.
bool SelectionManager::HideDragImage() {
    if (!m_dragImageActive || m_dragImageHidden || !m_view)
        return false;
    if (!m_view->HideSelectionImage()) {
        m_dragImageActive = false;
        return false;
    }
    m_dragImageHidden = true;
    return true;
}

bool SelectionManager::ShowDragImage(int x, int y) {
    if (!m_dragImageHidden || !m_view)
        return false;
    // The flag falls before the view is asked, so a failed show leaves the image neither hidden
    // nor active, and later moves and drops return false.
    m_dragImageHidden = false;
    if (!m_view->ShowSelectionImage(IPoint{x, y})) {
        m_dragImageActive = false;
        return false;
    }
    return true;
}

// The targets and the entering lists are left alone here; the next BeginDragImage clears them.
void SelectionManager::CancelDragImage() {
    m_placementInvalid = false;
    m_dragImageActive = false;
    if (m_view)
        m_view->EndSelectionImage();
}

// Only reports the chosen command, leaving it to the caller to carry it out; 0 means that no
// visible drag image was there to ask about.
int SelectionManager::DragContextMenu(int x, int y) {
    if (!m_dragImageActive || m_dragImageHidden || !m_view)
        return 0;
    ContextMenu menu;
    menu.title = "Drag Context Menu";
    menu.AddItem(kCmdCopyHere, "Copy Here");
    // Only chips, CAMs, IO cells and wires are copied.
    menu.Grey(kCmdCopyHere, GetTypeCount(kObjectChip) + GetTypeCount(kObjectCam) +
                                    GetTypeCount(kObjectIOCell) +
                                    GetTypeCount(kObjectCompoundWire) ==
                                0);
    menu.AddItem(kCmdMoveHere, "Move Here");
    menu.AddSeparator();
    menu.AddItem(kCmdCancelDrag, "Cancel");
    return m_view->RunContextMenu(menu, x, y);
}

// ---- placement checks --------------------------------------------------------------

std::string SelectionManager::ValidateChipPlacement(chip* c, long dx, long dy, bool skipSelected,
                                                    bool skipWorkspace) {
    // An empty string means the chip fits; any other result is the text to show. The chip itself
    // is not moved: dx and dy, in device pixels, are applied to a copy of its rectangle.
    SchematicSheet* sheet = GetSheet();
    if (!sheet || !c)
        return "Unable to perform validation.";
    GrafUtil& layer = sheet->GetLayer();
    int l = 0, t = 0, r = 0, b = 0;
    c->GetDeviceRect(l, t, r, b);
    IRect area = Offset(Normalized(IRect{l, t, r, b}), dx, dy);
    // The chip needs room around it for its texts and for wiring clearance given in world units,
    // so the margin grows with the zoom. At 20 pixels to the unit each side gets 1.75 * 20 = 35
    // pixels, and a type text 2 units high makes the top margin 3.45 * 20 = 69.
    const long side = DeviceLength(layer, 1.75);
    area.left -= side;
    area.right += side;
    area.top -= DeviceHeight(layer, sheet->ChipTypeTextHeight(*c) + 1.45);
    area.bottom += DeviceHeight(layer, sheet->ChipNameLabelHeight(*c) + 1.45);
    const std::string name = c->GetName();
    if (!skipWorkspace) {
        const IRect space = layer.WorldToDeviceRect(Workspace(), true);
        bool outside = !WhollyInside(area, space);
        if (outside && m_scriptDrag) {
            // A script may have put the chip where its margins leave the workspace (its type
            // text above the automation's origin): moved by a script, it goes no further out.
            const IRect now = Offset(area, -dx, -dy);
            // Each side is judged by itself against both the workspace and the present place. With
            // the workspace starting at 0 and the margin now at -5, a move to -3 is accepted and
            // one to -7 is not.
            outside = (area.left < space.left && area.left < now.left) ||
                      (area.top < space.top && area.top < now.top) ||
                      (area.right > space.right && area.right > now.right) ||
                      (area.bottom > space.bottom && area.bottom > now.bottom);
        }
        if (outside)
            return WithName("Must place chip '%s' within available workspace.", name);
    }
    // Selected objects can be left out because they travel along and will not be where the list
    // has them. Parts with an owner do not count either, so a CAM or an IO cell blocks a chip only
    // when it belongs to nothing.
    const std::optional<int> hit = FirstObstacleType(*sheet, area, [&](Drawable* obj) {
        return obj == c || (skipSelected && IsSelected(obj)) ||
               (obj->GetOwner() && obj->GetObjectType() != kObjectChip);
    });
    if (!hit)
        return {};
    switch (*hit) {
    case kObjectChip:
    case kObjectIOCell:
        return WithName("Cannot place chip '%s' on another chip.", name);
    case kObjectWireNode:
        return WithName("Cannot place chip '%s' over wire intersection.", name);
    case kObjectCam:
        return WithName("Cannot place chip '%s' on a CAM.", name);
    default:
        return WithName("Cannot place chip '%s' on other objects.", name);
    }
}

// Works like the chip's check but without margins: the CAM's own bounds are what must be free. An
// empty string again means that it fits.
std::string SelectionManager::ValidateCamPlacement(CAMg* cam, long dx, long dy, bool skipWorkspace) {
    SchematicSheet* sheet = GetSheet();
    if (!sheet || !cam)
        return "Unable to perform validation.";
    GrafUtil& layer = sheet->GetLayer();
    DRect bounds = cam->GetBounds();
    bounds.NormalizeRect();
    const IRect area = Offset(layer.WorldToDeviceRect(bounds, true), dx, dy);
    const std::string name = cam->GetUserVisibleInstanceName();
    if (!skipWorkspace && !WhollyInside(area, layer.WorldToDeviceRect(Workspace(), true)))
        return WithName("Must place CAM '%s' into available workspace.", name);
    // Selected objects are passed over in every case here, whereas the chip's check leaves that to
    // its caller.
    const std::optional<int> hit = FirstObstacleType(
        *sheet, area, [&](Drawable* obj) { return obj == cam || IsSelected(obj); });
    if (!hit)
        return {};
    switch (*hit) {
    case kObjectChip:
        return WithName("Cannot place CAM '%s' on chip border.", name);
    case kObjectWireNode:
        return WithName("Cannot place CAM '%s' over wire intersection.", name);
    case kObjectCam:
        return WithName("Cannot place CAM '%s' on another CAM.", name);
    case kObjectIOCell:
        return WithName("Cannot place CAM '%s' on chip IO cells.", name);
    default:
        return WithName("Cannot place CAM '%s' on another object.", name);
    }
}

// Judges all CAMs entering a chip together, since they draw on the same free resources: two CAMs
// that would each fit alone may be too much as a pair. Returns an empty string when every move is
// possible.
std::string SelectionManager::CheckMoveIntoChips() {
    std::string message;
    bool compatible = true;
    std::vector<chip*> cannot;
    std::string shortage;
    for (const auto& [chipId, camIds] : m_camsEntering) {
        auto* c = dynamic_cast<chip*>(GetObjectById(chipId));
        if (!c)
            continue;
        ShoppingListArray lists;
        for (int camId : camIds) {
            auto* cam = dynamic_cast<CAMg*>(GetObjectById(camId));
            if (!cam)
                continue;
            const std::string part = GetChipTypeName(c->GetChipType());
            // A mismatch ends the work on this chip only. The loop goes on to the other chips,
            // where a further mismatch replaces the message, but from here on the resources are
            // not asked about any more.
            if (!cam->SupportsChipType(part)) {
                message = "A similar CAM may exist in a different chip library.  This CAM is not "
                          "compatible with chip '" +
                          part + "'.";
                compatible = false;
                break;
            }
            const ShoppingListArray own = cam->CollectShoppingLists();
            lists.insert(lists.end(), own.begin(), own.end());
        }
        // The lists are empty when the CAMs that entered this chip have all left it again, as
        // DragMove keeps the chip's entry with no ids in it.
        if (compatible && !lists.empty()) {
            std::string missing;
            if (!c->CanAccommodate(lists, &missing)) {
                cannot.push_back(c);
                shortage = missing;
            }
        }
    }
    // One message covers all chips that are short: it names the resource reported for the last of
    // them and then appends each chip's name after a dash.
    if (compatible && !cannot.empty()) {
        const std::string name = shortage == "CABbus" ? "routing switch" : shortage;
        message = "There are not enough " + name +
                  " resources still available to fit this CAM in a CAB.";
        for (chip* c : cannot)
            message += " - " + c->GetName();
    }
    return message;
}

// ---- the move ------------------------------------------------------------------------

bool SelectionManager::DragMove(int, int x, int y) {
    // The result says only whether a drag is under way. Whether the selection may be dropped here
    // is left in m_placementInvalid and the reason in m_dragStatus, which Drop and EndDrag read.
    SchematicSheet* sheet = GetSheet();
    if (!m_dragImageActive || m_dragImageHidden || IsEmpty() || !sheet || !m_view)
        return false;
    const IPoint d = DragOffset(x, y);
    std::string failures;
    int failed = 0;
    // Only chips and CAMs are checked; wires, probes and other objects never make the place
    // invalid by themselves.
    for (Drawable* obj : std::vector<Drawable*>(m_selection)) {
        std::string why;
        if (obj->GetObjectType() == kObjectChip)
            why = ValidateChipPlacement(static_cast<chip*>(obj), d.x, d.y, true);
        else if (obj->GetObjectType() == kObjectCam)
            why = ValidateCamPlacement(static_cast<CAMg*>(obj), d.x, d.y, false);
        if (!why.empty()) {
            ++failed;
            failures += "  " + why;
        }
    }
    m_placementInvalid = failed > 0;
    // Targets are worked out only where nothing is in the way. Over an obstacle the maps and the
    // message keep their last state, and m_placementInvalid stops Drop from acting on them.
    if (failed == 0) {
        bool change = false;
        for (Drawable* obj : m_selection) {
            if (obj->GetObjectType() != kObjectCam)
                continue;
            auto* cam = static_cast<CAMg*>(obj);
            auto* owner = dynamic_cast<chip*>(cam->GetOwner());
            const int id = cam->GetObjectId();
            // A CAM whose chip is dragged too stays in that chip, so there is nothing to look up
            // and no resource to ask for.
            if (owner && IsSelected(owner)) {
                m_camTargets[id] = owner->GetObjectId();
                continue;
            }
            // The middle of the symbol decides which chip the CAM lands in, not the pointer. A
            // symbol from 100 to 140 dragged by 25 is looked up at 145.
            const IRect symbol = cam->GetSymbolExtent();
            const DPoint centre = sheet->GetLayer().DeviceToWorld(
                (symbol.left + symbol.right) / 2 + d.x, (symbol.top + symbol.bottom) / 2 + d.y,
                true);
            chip* target = Singleton<ChipManager>::Instance().FindChip(ChipFromPoint(centre));
            const int targetId = target ? target->GetObjectId() : -1;
            const int ownerId = owner ? owner->GetObjectId() : -1;
            // Keeps m_camsEntering in step with the targets. The free sheet (-1) and the CAM's own
            // chip are ignored, because going to either of them asks for no new resources.
            auto entering = [&](int chipId, bool add) {
                if (chipId == -1 || chipId == ownerId)
                    return;
                std::vector<int>& ids = m_camsEntering[chipId];
                if (add)
                    ids.push_back(id);
                else
                    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
            };
            // At first sight the CAM counts as entering only if it is already over another chip.
            // After that only a change of target matters. A CAM of chip 5 dragged over chip 8 and
            // on to the free sheet has the targets 5, 8 and -1; it is added to the list of 8 and
            // then taken out again.
            auto it = m_camTargets.find(id);
            if (it == m_camTargets.end()) {
                m_camTargets[id] = targetId;
                if (target && target != owner) {
                    entering(targetId, true);
                    change = true;
                }
            } else if (it->second != targetId) {
                change = true;
                // The old target has to be read before it is overwritten, or the CAM could not be
                // taken off the list of the chip it has left.
                const int old = it->second;
                it->second = targetId;
                entering(targetId, true);
                entering(old, false);
            }
        }
        // The check is repeated only when some target changed; until then the last message still
        // holds, and with it the refusal set below.
        if (change)
            m_moveMessage = CheckMoveIntoChips();
        m_placementInvalid = !m_moveMessage.empty();
    }
    // What the pointer says.
    std::string status;
    int cursor = kCursorPlace;
    // Obstacles come before compatibility. One or two of them are spelled out, while three or more
    // would be too long for the status bar and get a general sentence.
    if (failed == 0 && !m_moveMessage.empty()) {
        status = m_moveMessage;
        cursor = kCursorWarning;
    } else if (failed == 0) {
        status = "Place selection with mouse.";
    } else if (failed <= 2) {
        status = failures;
        cursor = kCursorCannotPlace;
    } else {
        status = "Selection cannot be placed at this position.";
        cursor = kCursorCannotPlace;
    }
    // Kept for a script's drag as well, because EndDrag takes its refusal text from here.
    m_dragStatus = status;
    // A script's drag has no pointer: the status bar and the cursor stay as they are.
    GrafUtil& layer = sheet->GetLayer();
    if (!m_scriptDrag && layer.GetStatusText() != status)
        layer.SetStatusText(status);
    auto* edit = dynamic_cast<EditState*>(m_view->GetState());
    // While auto-scroll is armed the cursor is left to it. m_dragCursor is not updated then
    // either, so the first move afterwards still sets the right cursor.
    if (!m_scriptDrag && cursor != m_dragCursor && !(edit && edit->IsAutoScrollArmed())) {
        layer.SetCursorResource(cursor);
        m_dragCursor = cursor;
    }
    m_view->MoveSelectionImage(IPoint{x, y});
    return true;
}

bool SelectionManager::Drop(int flags, int x, int y) {
    SchematicSheet* sheet = GetSheet();
    if (!m_dragImageActive || m_dragImageHidden || !sheet || !m_view)
        return false;
    // The checks run once more at the drop point itself, so the verdict and the CAMs' targets
    // belong to this position even when no mouse move came before, as in EndDrag.
    DragMove(flags, x, y);
    const IPoint d = DragOffset(x, y);
    if (m_placementInvalid) {
        // A script's refusal is the script's error.
        if (!m_scriptDrag && m_view->IsErrorBeepOn())
            m_view->Beep();
        // The drag image stays active after a refusal, so the caller may let the user try
        // elsewhere or cancel.
        return false;
    }
    Kv_timer_Object placeObjects("PlaceObjects");
    GrafUtil& layer = sheet->GetLayer();
    auto& nets = Singleton<WireMeshManager>::Instance();
    auto& clipboard = Singleton<ClipboardManager>::Instance();
    // Nets are moved in world units, the other objects by the device offset; both are made from
    // the same d.
    const DPoint worldOffset = layer.DeviceToWorld(d.x, d.y, false);
    std::vector<Drawable*> others;
    {
        Kv_timer_Object placeWires("PlaceWires");
        // Several selected wires may belong to one net. The set lets each net move once; otherwise
        // a net with three selected wires would go three times the distance.
        std::set<int> handled;
        for (Drawable* obj : std::vector<Drawable*>(m_selection)) {
            if (obj->GetObjectType() != kObjectCompoundWire) {
                others.push_back(obj);
                continue;
            }
            // Invalidated before and after the move, so that both the old place and the new one
            // are redrawn.
            obj->Invalidate();
            const int net = obj->GetMeshIndex();
            if (nets.IsValidIndex(net) && handled.insert(net).second) {
                // A net of which only some wires are selected is not moved as a whole.
                if (nets.IsMeshFullySelected(net))
                    nets.MoveMesh(net, worldOffset);
                // A net takes the chip it lands in, unless its chip moves
                // with it (a pasted chip with its nets, which has not moved
                // yet: under the net's new place there is no chip so far).
                chip* meshChip = nets.GetMeshChip(net);
                // A net that has no chip yet looks for one only during a paste.
                if (meshChip ? !IsSelected(meshChip) : clipboard.IsPasting())
                    nets.AssignMeshChipFromPosition(net);
            }
            obj->Invalidate();
        }
    }
    std::vector<chip*> changed;
    {
        Kv_timer_Object placeOthers("PlaceAllOtherObjects (excluding Wires)");
        // The probes come after the objects they are on, whatever the order
        // they were selected in: a scope probe asks where its contact went.
        std::stable_partition(others.begin(), others.end(), [](const Drawable* obj) {
            const int type = obj->GetObjectType();
            return type != kObjectGeneratorProbe && type != kObjectScopeProbe;
        });
        for (Drawable* obj : others) {
            if (!ContainsAny(obj)) // gone with an object moved before it
                continue;
            obj->Invalidate();
            switch (obj->GetObjectType()) {
            case kObjectChip:
                PlaceChip(static_cast<chip*>(obj), d.x, d.y);
                break;
            case kObjectCam:
                PlaceCam(static_cast<CAMg*>(obj), d.x, d.y, changed);
                break;
            case kObjectGeneratorProbe:
            case kObjectScopeProbe:
                if (SheetProbes* probes = sheet->GetLiveProbes())
                    probes->ProbeDropped(*obj, d.x, d.y);
                break;
            default:
                break;
            }
            // Placing an object may delete it, so it is looked up in the selection again before it
            // is touched.
            if (ContainsAny(obj))
                obj->Invalidate();
        }
    }
    sheet->SetModified();
    sheet->m_rerouteOnDraw = true;
    // The placement checks read this list, so it must be rebuilt once everything stands in its new
    // place; otherwise the next drag would run into the old rectangles.
    sheet->BuildObjectRectList();
    sheet->SetTracesStale();
    // The paste ends only here, because the wire loop above still asks whether one is under way.
    if (clipboard.IsPasting()) {
        clipboard.SetPasting(false);
        sheet->SetModified();
        layer.SetStatusText("Paste successful.");
    }
    // Chips that lost or gained a CAM have a new resource balance, which their panels must show.
    for (chip* c : changed)
        if (c) {
            if (ChipResourcePanel* panel = c->GetResourcePanel())
                panel->SetDirty();
            sheet->InvalidateDeviceRect(IRect{}, false);
        }
    return true;
}

void SelectionManager::PlaceChip(chip* c, long dx, long dy) {
    Kv_timer_Object timer("PlaceChip");
    SchematicSheet& sheet = *GetSheet();
    // The CAMs are moved ahead of their chip, each with the same sequence: its wires are prepared
    // while it still stands at the old place, made to follow after the move, and then finished.
    for (const auto& cell : c->GetIOCells()) {
        auto* cam = dynamic_cast<CAMg*>(cell.get());
        if (!cam)
            continue;
        PrepareAttachedWires(sheet, cam, true);
        cam->MoveByDeviceOffset(DPoint(dx, dy));
        FollowAttachedWires(sheet, cam, true);
        FinishAttachedWires(sheet, cam, false, true);
    }
    c->MoveBy(static_cast<int>(dx), static_cast<int>(dy));
    // The null entry is added only if the list has none, so dropping several chips together adds
    // at most one here.
    if (std::find(sheet.m_objects.begin(), sheet.m_objects.end(), nullptr) ==
        sheet.m_objects.end())
        sheet.m_objects.push_back(nullptr);
    sheet.InvalidateDeviceRect(IRect{}, true);
}

void SelectionManager::PlaceCam(CAMg* cam, long dx, long dy, std::vector<chip*>& changed) {
    Kv_timer_Object timer("PlaceCAM");
    SchematicSheet& sheet = *GetSheet();
    auto* owner = dynamic_cast<chip*>(cam->GetOwner());
    chip* target = nullptr;
    // The target was settled by the DragMove that Drop runs first. An id that names no chip, such
    // as the -1 of the free sheet, leaves target null.
    if (auto it = m_camTargets.find(cam->GetObjectId()); it != m_camTargets.end())
        target = dynamic_cast<chip*>(GetObjectById(it->second));
    // When the owner is selected as well, PlaceChip takes care of the wires on its CAMs, and
    // handling them here too would do the work twice.
    const bool ownerMoves = owner && IsSelected(owner);
    if (!ownerMoves)
        PrepareAttachedWires(sheet, cam, false);
    // A CAM that changes chips is no longer locked to a physical CAB: the lock
    // is released while the CAM still names the chip it leaves, whose lock
    // counts fall with it.
    if (owner != target)
        cam->UnlockCab();
    cam->MoveByDeviceOffset(DPoint(dx, dy));
    // The owner is cleared and set anew even if the chip stays the same, so the CAM always goes
    // through PlaceMeInChip at its new position. The name is made unique afterwards, when the CAM
    // is already among the target's.
    cam->SetOwner(nullptr);
    if (target) {
        cam->SetOwner(target);
        cam->PlaceMeInChip(target, false);
        cam->EnsureUniqueInstanceName();
    }
    if (!ownerMoves) {
        sheet.m_objects.push_back(owner);
        sheet.m_objects.push_back(target);
        // Wires follow a CAM only inside one chip; for a CAM that changes chips they are just
        // finished.
        if (owner == target)
            FollowAttachedWires(sheet, cam, false);
        FinishAttachedWires(sheet, cam, false, false);
    }
    // On the free sheet a CAM has no chip to draw on, so it gives back whatever it had taken.
    if (!target)
        cam->deallocateAllChipResourcesThatI_Use();
    // Both ends of the change are recorded, since one chip gains resources and the other spends
    // them; either may be null.
    if (owner != target) {
        AddOnce(changed, owner);
        AddOnce(changed, target);
    }
    sheet.InvalidateDeviceRect(IRect{}, true);
}

std::string SelectionManager::EndDrag(Drawable* obj, int x1, int y1, int x2, int y2) {
    // The selection comes back by ids: a drop may delete a selected object (a scope probe
    // whose contact left every chip).
    std::vector<std::pair<Drawable*, int>> before;
    // The id is read now, while the pointer is known to be good; after the drop the object may be
    // gone.
    for (Drawable* each : m_selection)
        before.emplace_back(each, each->GetObjectId());
    Clear();
    ClickSelect(obj, 0, x1, y1);
    // This text stands when the drag cannot even begin. After a refused drop it gives way to the
    // drag's status, without the two blanks that DragMove puts before each reason.
    std::string refusal = "Unable to perform validation.";
    if (BeginDragImage(0, x1, y1)) {
        if (Drop(0, x2, y2))
            refusal.clear();
        else if (const std::size_t text = m_dragStatus.find_first_not_of(' ');
                 text != std::string::npos)
            refusal = m_dragStatus.substr(text);
    }
    // The image and its flags are cleared on every path, since neither a successful nor a refused
    // drop does so itself.
    m_placementInvalid = false;
    m_dragImageActive = false;
    if (m_view)
        m_view->EndSelectionImage();
    Clear();
    // Comparing the pointer with what the id names now avoids touching a deleted object, and also
    // a new one that happens to have got the same address. The control key adds each object to
    // those already restored.
    for (const auto& [each, id] : before)
        if (GetObjectById(id) == each)
            ClickSelect(each, kMkControl, x1, y1);
    return refusal;
}

bool SelectionManager::DragBy(Drawable* obj, const DPoint& offset) {
    SchematicSheet* sheet = GetSheet();
    // False means that no drag could be tried, for want of a sheet, a view or a window. A drag
    // that was tried and refused is thrown as a KvError instead.
    if (!obj || !sheet || !m_view || !m_view->HasWindow())
        return false;
    // The drag starts in the middle of the object as the sheet shows it now.
    sheet->LayOut();
    sheet->BuildObjectRectList();
    const IRect from = Normalized(DeviceRectOf(obj, false, false));
    const long x1 = (from.left + from.right) / 2, y1 = (from.top + from.bottom) / 2;
    const IPoint by = sheet->GetLayer().WorldToDevice(offset, false);
    // Less than a pixel: the drag would not move it, only put it on the pixels of the view.
    if (by == IPoint{})
        return true;
    // The flag must fall again on every way out, exceptions included. Left on, it would take the
    // status text, cursor and beep from the user's next drag and loosen its workspace check.
    m_scriptDrag = true;
    std::string refusal;
    try {
        refusal = EndDrag(obj, static_cast<int>(x1), static_cast<int>(y1),
                          static_cast<int>(x1 + by.x), static_cast<int>(y1 + by.y));
    } catch (...) {
        m_scriptDrag = false;
        throw;
    }
    m_scriptDrag = false;
    if (!refusal.empty())
        throw KvError(refusal);
    return true;
}

namespace {

bool DragPlacedObject(Drawable& object, const DPoint& offset) {
    // Exists is asked first, so that a script's placement does not bring a selection manager into
    // being; without one the answer is false.
    return Singleton<SelectionManager>::Exists() &&
           Singleton<SelectionManager>::Instance().DragBy(&object, offset);
}

} // namespace

// A chip or CAM placed at a position by a script moves as the user's drag moves it, in
// every program that links the shell (as kv_selection_edits_the_sheets).
extern "C" const bool kv_selection_drags_placed_objects =
    (SetPlacementDrag(&DragPlacedObject), true);
