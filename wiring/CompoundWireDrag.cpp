// The segment drag of a compound wire (an interior horizontal or vertical
// segment moved sideways with the mouse, junction nodes at its ends sliding
// along their other wires) and the wire's context menu and commands (route
// method, colour of its net, its net's label, reroute).
#include <algorithm>
#include <cmath>

#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "foundation/ContextMenu.h"
#include "foundation/Singleton.h"
#include "wiring/CompoundWire.h"
#include "wiring/MeshLabel.h"
#include "wiring/WireMeshManager.h"

namespace {

GrafUtil& LayerOf(GrafUtil* own) {
    // Returns a reference in both cases, so the drag code needs no null test on the layer.
    return own ? *own : WiringLayer();
}

IPoint DevicePoint(GrafUtil& layer, const DPoint& p) {
    return layer.WorldToDevice(p, true);
}

// The corner of a partner segment nearer to p.
DPoint NearerEnd(const DPoint& s, const DPoint& t, const DPoint& p) {
    return PointDistance(s, p) <= PointDistance(t, p) ? s : t;
}

// The wire commands of the menus.
enum WireCommandId : int {
    // Connect, chip settings and delete are offered in the menu, but OnContextCommand returns
    // false for them and leaves them to its caller. kCmdReroute is the reverse: handled there,
    // though not put in this menu.
    kCmdConnectWire = 33134,
    kCmdChipSettings = 33027,
    kCmdDeleteWires = 38000,
    kCmdHorizontalStart = 38001,
    kCmdVerticalStart = 38002,
    kCmdStraightLine = 38003,
    kCmdGreen = 38004,
    kCmdBlue = 38006,
    kCmdReroute = 38007,
    kCmdCustom = 38008,
    kCmdOther = 38009,
    kCmdToggleLabel = 38013,
    kCmdYellow = 38016,
};

} // namespace

// ---- the segment drag --------------------------------------------------------------

bool CompoundWire::BeginSegmentDrag(int x, int y, bool add) {
    const std::size_t n = m_points.size();
    // A segment can be dragged only if it has a neighbour on both sides, which takes at least four
    // points.
    if (n < 4 || !m_routed) {
        m_dragSegments.clear();
        return false;
    }
    GrafUtil& layer = LayerOf(m_grafUtil);
    const DPoint w = layer.DeviceToWorld(x, y, true);
    m_dragInvalid = false;
    m_dragPartner = {nullptr, nullptr};
    m_dragNode = {nullptr, nullptr};
    m_nodeAligned = {false, false};
    // k is the index of the segment's first point. The bounds leave out the first and last
    // segments: with 4 points only k = 1 is tried, with 6 points k = 1 to 3. The first handle hit
    // wins.
    for (std::size_t k = 1; k + 2 < n; ++k) {
        const DPoint& a = m_points[k];
        const DPoint& b = m_points[k + 1];
        if (!HasHandle(a, b) || !OnHandle(w, a, b))
            continue;
        // The four lists run in parallel, one entry per chosen segment, so they are cleared and
        // extended together. With add the earlier choices stay and the new one goes behind them.
        if (!add) {
            m_dragSegments.clear();
            m_dragDirections.clear();
            m_dragStartPoints.clear();
            m_dragEndPoints.clear();
        }
        m_dragSegments.push_back(static_cast<int>(k));
        m_dragStartPoints.push_back(a);
        m_dragEndPoints.push_back(b);
        // SetDragCursor works from the start and end points, so both must be in their lists before
        // this call. What it returns is the direction of the entry just added.
        m_dragDirections.push_back(SetDragCursor());
        // Set while the wire is hidden but no drag picture exists yet; the first DragSegmentTo
        // then knows that there is nothing to erase.
        m_segmentDragStarted = true;
        m_suppressDisplay = true; // the normal paint leaves the wire out
        Invalidate();
        if (WireSheet* sheet = GetActiveWireSheet())
            sheet->UpdateWindow();
        return true;
    }
    // A miss empties only this list, which is enough: DragSegmentTo and CompleteDrag both take an
    // empty list to mean that nothing is being dragged.
    m_dragSegments.clear();
    return false;
}

int CompoundWire::SetDragCursor() {
    bool horizontal = false, vertical = false;
    int last = 0;
    for (std::size_t i = 0; i < m_dragStartPoints.size(); ++i) {
        const DPoint& s = m_dragStartPoints[i];
        const DPoint& e = m_dragEndPoints[i];
        // The two flags exclude each other. A segment whose ends coincide, or one that is slanted,
        // gets neither, so its direction is 0 and DragSegmentTo leaves its points in place.
        const bool h = !CoordsEqual(s.x, e.x, 0, 0) && CoordsEqual(s.y, e.y, 1, 1);
        const bool v = CoordsEqual(s.x, e.x, 0, 0) && !CoordsEqual(s.y, e.y, 1, 1);
        horizontal = horizontal || h;
        vertical = vertical || v;
        last = h ? SegHorizontal : v ? SegVertical : 0;
    }
    // The arrows show the way a segment can move, which is across its length: up and down for a
    // horizontal one. If both kinds are chosen, the all-ways cursor is shown.
    const int cursor = horizontal && vertical ? kCursorSizeAll
                       : horizontal           ? kCursorSizeNS
                                              : kCursorSizeWE;
    LayerOf(m_grafUtil).SetCursorSystem(cursor);
    return last;
}

void CompoundWire::SetDragInvalid(bool invalid) {
    // The cursor is set only when the state changes, not on each mouse move. Going back to valid
    // works out the direction cursor afresh from the chosen segments.
    if (invalid && !m_dragInvalid)
        LayerOf(m_grafUtil).SetCursorSystem(kCursorNo);
    else if (!invalid && m_dragInvalid)
        SetDragCursor();
    m_dragInvalid = invalid;
}

// The XOR picture of the wire while it is hidden from the normal paint.
void CompoundWire::DisplayDragPicture() {
    // Display must see the wire as visible for this one call. Drawing in XOR a second time with
    // the same points removes the picture, so m_points must not change between a draw and its
    // erase.
    m_suppressDisplay = false;
    Display(false, true);
    m_suppressDisplay = true;
}

bool CompoundWire::DragSegmentTo(int x, int y) {
    if (m_dragSegments.empty())
        return false;
    m_dragMoved = true;
    // Only the first chosen segment follows the mouse, though IsDragValid checks each entry of the
    // list.
    int k = m_dragSegments[0];
    const int d = m_dragDirections[0];
    if (k < 1 || static_cast<std::size_t>(k) + 2 >= m_points.size())
        return false;
    const DPoint w = LayerOf(m_grafUtil).DeviceToWorld(x, y, true);
    const DPoint a = m_points[k - 1];
    DPoint b = m_points[k];
    DPoint c = m_points[k + 1];
    const DPoint dd = m_points[k + 2];
    if (m_segmentDragStarted)
        m_segmentDragStarted = false; // nothing was drawn yet
    else
        DisplayDragPicture(); // erases the previous picture
    // Close to the height (or column) of a neighbouring corner the segment
    // snaps into line with it, so that the adjacent segments merge.
    if (d == SegHorizontal) {
        // Within kSnapDistance of a neighbouring corner at y = 100, v becomes exactly 100, which
        // lets CompleteDrag find the two corners coinciding. The preceding corner is tried first,
        // and a side with a sliding end node does not snap.
        double v = w.y;
        if (std::fabs(v - a.y) < kSnapDistance && !m_dragNode[0])
            v = a.y;
        else if (std::fabs(v - dd.y) < kSnapDistance && !m_dragNode[1])
            v = dd.y;
        // Both ends get the same value, so the segment stays straight while its two neighbours
        // stretch or shrink.
        b.y = c.y = v;
    } else if (d == SegVertical) {
        double v = w.x;
        if (std::fabs(v - a.x) < kSnapDistance && !m_dragNode[0])
            v = a.x;
        else if (std::fabs(v - dd.x) < kSnapDistance && !m_dragNode[1])
            v = dd.x;
        b.x = c.x = v;
    }
    // The moved corners must be stored before the next two calls, which read m_points. Both of
    // those may insert points and shift the segment index, so the new picture is drawn only after
    // them.
    m_points[k] = b;
    m_points[k + 1] = c;
    SlideEndNodes(0);
    SetDragInvalid(!IsDragValid());
    DisplayDragPicture();
    return true;
}

void CompoundWire::SlideEndNodes(int i) {
    int k = m_dragSegments[i];
    const int d = m_dragDirections[i];
    const auto count = [this] { return static_cast<int>(m_points.size()); };
    // A node matters only if the segment lies next to its end stub, or one corner further in where
    // a corner has been added. With 4 points and k = 1 both ends qualify; with 7 points and k = 2
    // only the first does.
    WireNode* n0 = (k == 1 || k == 2) ? EndNode(0) : nullptr;
    WireNode* n1 = (count() == k + 3 || count() == k + 4) ? EndNode(1) : nullptr;
    if (!n0 && !n1)
        return;
    GrafUtil& layer = LayerOf(m_grafUtil);
    // Tells whether the partner's segment runs the same way as the dragged one. The node could
    // then not follow a sideways move by sliding, so the blocks below leave such a node alone.
    const auto parallel = [d](const DPoint& s, const DPoint& t) {
        return d == SegVertical ? CoordsEqual(s.x, t.x, 0, 0) : CoordsEqual(s.y, t.y, 1, 0);
    };
    // The first call for a node joins its other two wires into one partner
    // that the node slides on.
    const auto takePartner = [&](int e, WireNode* node) {
        {
            // The inner braces limit the suspension to the merge alone; it ends before the partner
            // is examined.
            MeshSuspension suspended;
            m_dragPartner[e] = MergeAtNode(node);
        }
        if (!m_dragPartner[e])
            return false;
        PartnerSegment& seg = m_partnerSegment[e];
        // If the node is on no interior segment of the merged wire, the merge is undone by
        // splitting at the node again, and the partner is forgotten.
        if (!m_dragPartner[e]->FindSegmentContaining(node->GetPosition(), d, seg.s, seg.t)) {
            m_dragPartner[e]->Split(node);
            m_dragPartner[e] = nullptr;
            return false;
        }
        m_nodeAligned[e] = parallel(seg.s, seg.t);
        node->SetSlidingOnPartner();
        // Remembers where the slide began; EndDragPartners measures the node's new offset from
        // here.
        seg.centre = node->GetPosition();
        return true;
    };
    if (n0 && !m_dragPartner[0] && !takePartner(0, n0))
        return;
    if (n1 && !m_dragPartner[1] && !takePartner(1, n1)) {
        // Both partners are taken or neither: when the second fails, the first is split again, so
        // no wire stays merged without a slide to end it.
        if (m_dragPartner[0] && n0) {
            m_dragPartner[0]->Split(n0);
            n0->ClearSlidingOnPartner();
            m_dragPartner[0] = nullptr;
        }
        return;
    }
    if (n0 && m_dragPartner[0] && !m_nodeAligned[0]) {
        const IPoint p = DevicePoint(layer, m_points[k]);
        if (m_dragPartner[0]->HitTest(static_cast<int>(p.x), static_cast<int>(p.y))) {
            // The moved corner is on the partner again, so the extra corner added earlier is
            // dropped and the node sits directly at the segment's end.
            if (k == 2) {
                m_points.erase(m_points.begin() + 1);
                k = 1;
            }
        } else if (k == 1) {
            // The node stops at the corner of its partner.
            const PartnerSegment& seg = m_partnerSegment[0];
            // Off the partner, the route gains a corner E where the node stops: N, B, C, D with k
            // = 1 becomes N, E, B, C, D with k = 2. The index has to move with it, or the wrong
            // segment would be dragged next.
            m_points.insert(m_points.begin() + 1, NearerEnd(seg.s, seg.t, m_points[1]));
            k = 2;
        }
        m_dragSegments[i] = k;
        // The end point is kept equal to the point beside it, so the wire stays attached to the
        // node wherever it has slid.
        n0->SetContactPosition(m_points[1]);
        m_points[0] = m_points[1];
    }
    if (n1 && m_dragPartner[1] && !m_nodeAligned[1]) {
        const IPoint p = DevicePoint(layer, m_points[k + 1]);
        if (m_dragPartner[1]->HitTest(static_cast<int>(p.x), static_cast<int>(p.y))) {
            // The far end mirrors the near one, but points added or removed here lie behind the
            // segment, so k needs no change.
            if (count() == k + 4)
                m_points.erase(m_points.end() - 2);
        } else if (count() == k + 3) {
            const PartnerSegment& seg = m_partnerSegment[1];
            m_points.insert(m_points.end() - 1,
                            NearerEnd(seg.s, seg.t, m_points[m_points.size() - 2]));
        }
        const std::size_t n = m_points.size();
        n1->SetContactPosition(m_points[n - 2]);
        m_points[n - 1] = m_points[n - 2];
    }
    // Recorded only once the partners are in place. From the next move on, DragSegmentTo stops
    // snapping at these ends, and EndDragPartners knows which nodes to release.
    m_dragNode = {n0, n1};
}

bool CompoundWire::FindSegmentContaining(const DPoint& p, int direction, DPoint& s,
                                         DPoint& t) const {
    // Looks only at interior segments, not at the stubs at either end, and gives back the two
    // corners of the one that holds p.
    const std::size_t n = m_points.size();
    const auto vertical = [](const DPoint& u, const DPoint& v) {
        return CoordsEqual(u.x, v.x, 0, 0);
    };
    const auto horizontal = [](const DPoint& u, const DPoint& v) {
        return CoordsEqual(u.y, v.y, 1, 0);
    };
    const auto strictlyBetween = [](double v, double a, double b) {
        return (v > a && v < b) || (v > b && v < a);
    };
    // The loop compares p with the first corner of each segment, so the final corner needs its own
    // test afterwards. A value of 0 there means the wire has no interior segment.
    std::size_t last = 0;
    for (std::size_t i = 1; i + 2 < n; ++i) {
        const DPoint& u = m_points[i];
        const DPoint& v = m_points[i + 1];
        last = i;
        if (PointsCoincide(p, u)) {
            s = u;
            // At a corner two segments meet, and the one crossing the dragged direction is wanted,
            // as the node can slide along it. For a horizontal drag with u to v horizontal, that
            // is the segment back to the previous corner. The first corner has no interior segment
            // before it, so it takes the one after.
            if (i == 1)
                t = v;
            else if (direction == SegHorizontal)
                t = horizontal(u, v) ? m_points[i - 1] : v;
            else
                t = vertical(u, v) ? m_points[i - 1] : v;
            return true;
        }
        if (vertical(u, v) && CoordsEqual(p.x, u.x, 0, 0)) {
            if (strictlyBetween(p.y, u.y, v.y)) {
                s = u;
                t = v;
                return true;
            }
            continue;
        }
        if (CoordsEqual(p.y, u.y, 1, 0) && strictlyBetween(p.x, u.x, v.x)) {
            s = u;
            t = v;
            return true;
        }
    }
    if (last != 0 && PointsCoincide(p, m_points[last + 1])) {
        s = m_points[last];
        t = m_points[last + 1];
        return true;
    }
    return false;
}

bool CompoundWire::IsDragValid() {
    for (std::size_t i = 0; i < m_dragSegments.size(); ++i) {
        // More than a test: it may add corners to m_points and update m_dragSegments, so indexes
        // read before the call can be out of date.
        int k = m_dragSegments[i];
        // The stubs at contact ends stay where they were: the segment's first
        // (or last) point as it was when the drag began becomes a corner.
        if (k == 1 && !EndNode(0)) {
            // P0, B, C, P3 with k = 1 becomes P0, S, B, C, P3 with k = 2, where S is the old
            // start. As k is then 2, later moves do not insert it again. The far end works alike
            // through the point count.
            m_points.insert(m_points.begin() + 1, m_dragStartPoints[i]);
            m_dragSegments[i] = ++k;
        }
        if (static_cast<int>(m_points.size()) == k + 3 && !EndNode(1))
            m_points.insert(m_points.end() - 1, m_dragEndPoints[i]);
        const DPoint b = m_points[k];
        const DPoint c = m_points[k + 1];
        // The router reports how far the line runs unhindered from b; anything shorter than the
        // whole segment means it is blocked.
        if (m_router->FreeLength(this, b, c) < PointDistance(b, c))
            return false;
        const DPoint& start = m_dragStartPoints[i];
        // A segment back at its starting place skips the two tests below, so they cannot refuse
        // the position a cancelled or rejected drag returns to.
        const bool atStart = CoordsEqual(b.x, start.x, 0, 0) && CoordsEqual(b.y, start.y, 1, 0);
        if (!atStart && (LiesOnOtherWire(static_cast<int>(i)) ||
                         !AdjacentSegmentsFree(static_cast<int>(i))))
            return false;
    }
    return true;
}

bool CompoundWire::LiesOnOtherWire(int i) const {
    if (!m_avoidanceObjects || i < 0 || i >= static_cast<int>(m_dragSegments.size()))
        return false;
    const int k = m_dragSegments[i];
    const DPoint& b = m_points[k];
    const DPoint& c = m_points[k + 1];
    const auto inside = [](const DRect& r, const DPoint& p) {
        return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom;
    };
    const ObjectRegistry& registry = Singleton<ObjectRegistry>::Instance();
    const AvoidanceObject* previous = nullptr;
    for (const AvoidanceObject& record : *m_avoidanceObjects) {
        // Two neighbouring records with the same object id are taken as the ends of one stretch,
        // so three in a row give two stretches. The wire's own records are passed over.
        if (previous && previous->objectId == record.objectId &&
            record.objectId != GetObjectId()) {
            Drawable* object = registry.Get(record.objectId);
            if (!object || object->GetObjectType() == kObjectCompoundWire) {
                DRect band;
                // The band spans from the first record's left and top to the second's right and
                // bottom. With (10, 20) and (50, 30), a segment from (15, 25) to (45, 25) lies
                // inside. It is normalized because inside() needs left below right and top below
                // bottom.
                band.SetCorners(DPoint(previous->rect.left, previous->rect.top),
                                DPoint(record.rect.right, record.rect.bottom));
                band.NormalizeRect();
                if (inside(band, b) && inside(band, c))
                    return true;
            }
        }
        previous = &record;
    }
    return false;
}

bool CompoundWire::AdjacentSegmentsFree(int i) {
    // Needs a point on each side of the segment, which DragSegmentTo has checked before
    // IsDragValid gets here. The lengths are measured along the route, towards k and away from k +
    // 1.
    const int k = m_dragSegments[i];
    const auto free = [this](const DPoint& p, const DPoint& q) {
        return m_router->FreeLength(this, p, q) >= PointDistance(p, q);
    };
    return free(m_points[k - 1], m_points[k]) && free(m_points[k + 1], m_points[k + 2]);
}

// The partners of the end nodes are cut at their nodes again; each node keeps
// how far it slid in its offset.
void CompoundWire::EndDragPartners() {
    for (int e = 0; e < 2; ++e) {
        CompoundWire* partner = m_dragPartner[e];
        WireNode* node = m_dragNode[e];
        if (partner && node) {
            partner->Split(node);
            node->ClearSlidingOnPartner();
            // Adds this slide to what the node had before: from centre (40, 10) to (40, 25) the
            // offset grows by (0, 15). This must come before m_dragNode is cleared.
            node->SetOffset(node->GetOffset() + (node->GetPosition() - m_partnerSegment[e].centre));
        } else if (node) {
            node->ClearSlidingOnPartner();
        }
        m_dragPartner[e] = nullptr;
        m_dragNode[e] = nullptr;
    }
}

bool CompoundWire::CompleteDrag(int x, int y) {
    if (!m_dragMoved) {
        // A drag that never moved changes nothing; a wire hidden by its
        // begin shows again.
        if (m_segmentDragStarted) {
            m_segmentDragStarted = false;
            m_suppressDisplay = false;
            Invalidate();
        }
        m_dragSegments.clear();
        m_dragDirections.clear();
        m_dragStartPoints.clear();
        m_dragEndPoints.clear();
        return false;
    }
    m_dragMoved = false;
    if (m_dragSegments.empty()) {
        UpdateBounds();
        return false;
    }
    GrafUtil& layer = LayerOf(m_grafUtil);
    const IPoint start = DevicePoint(layer, m_dragStartPoints[0]);
    // A cancelled drag is treated as a release at the starting point, so it goes through the same
    // steps as any other.
    if (x == kCancelPoint && y == kCancelPoint) {
        x = static_cast<int>(start.x);
        y = static_cast<int>(start.y);
    }
    DragSegmentTo(x, y);
    WireSheet* sheet = GetActiveWireSheet();
    // The release point was not allowed, so the segment is moved back to where the drag began. The
    // error sound needs a sheet.
    if (m_dragInvalid) {
        DragSegmentTo(static_cast<int>(start.x), static_cast<int>(start.y));
        if (sheet)
            sheet->PlaySoundFile(kErrorSound);
    }
    // Must come before the partners are split and corners removed, while the points still match
    // the picture on the screen.
    DisplayDragPicture(); // erased
    EndDragPartners();
    // Doubled corners go (a segment snapped into line merges three into one).
    int k = m_dragSegments[0];
    auto& p = m_points;
    // With k = 3 and points 2 and 3 equal, both are removed and point 1 joins the old point 4 in
    // one straight run, leaving k = 1. Each removal also steps k back, and the corner at index 1
    // is kept.
    if (k >= 1 && static_cast<std::size_t>(k) < p.size() && PointsCoincide(p[k - 1], p[k])) {
        if (k != 1)
            p.erase(p.begin() + k--);
        if (k != 1)
            p.erase(p.begin() + k--);
    }
    if (static_cast<std::size_t>(k) + 2 < p.size() && PointsCoincide(p[k + 1], p[k + 2])) {
        // The same on the far side. Once the size is k + 3, point k + 1 is the last corner before
        // the end point and must stay.
        if (static_cast<int>(p.size()) != k + 3)
            p.erase(p.begin() + k + 1);
        if (static_cast<int>(p.size()) != k + 3)
            p.erase(p.begin() + k + 1);
    }
    TidyRoute(true);
    layer.SetCursorSystem(kCursorArrow);
    DisplayDragPicture();
    m_dragSegments.clear();
    m_dragDirections.clear();
    m_dragStartPoints.clear();
    m_dragEndPoints.clear();
    m_segmentDragStarted = false;
    auto& nets = Singleton<WireMeshManager>::Instance();
    if (nets.IsValidIndex(m_meshId))
        nets.UpdateMeshNameLabel(m_meshId, true);
    // Cleared only after the last DisplayDragPicture, which sets the flag again each time. It must
    // be down before Invalidate, or the repaint would leave the wire out.
    m_suppressDisplay = false;
    Invalidate();
    UpdateBounds();
    RefreshDeviceRect();
    return true;
}

// ---- the context menu and the wire commands -------------------------------------------

int CompoundWire::BuildContextMenu(ContextMenu* menu) {
    WireSheet* sheet = GetActiveWireSheet();
    // Decides between singular and plural captions. The reroute caption is used again below to
    // find its popup, so both places must pick the same text.
    const bool single = sheet && sheet->IsSelected(this) && sheet->GetSelectedObjects().size() == 1;
    menu->title = "Wire Context Menu";
    menu->AddItem(kCmdConnectWire, "Connect &Wire");
    ContextMenu reroute;
    reroute.AddItem(kCmdStraightLine, "&Straight Line");
    reroute.AddItem(kCmdHorizontalStart, "&Horizontal Start");
    reroute.AddItem(kCmdVerticalStart, "&Vertical Start");
    menu->AddPopup(single ? "&Reroute Wire" : "&Reroute Wires", reroute);
    ContextMenu colour;
    colour.AddItem(kCmdYellow, "Yellow");
    colour.AddItem(kCmdGreen, "Green");
    colour.AddItem(kCmdBlue, "Blue");
    colour.AddSeparator();
    colour.AddItem(kCmdOther, "Other...");
    const KvColour custom = Singleton<WireColours>::Instance().customWireColour;
    // 0 stands for no custom colour chosen yet, so the item is left out.
    if (custom != 0)
        colour.AddItem(kCmdCustom, "Custom", kBitmapCustom);
    menu->AddPopup("Wire &Color", colour);
    menu->AddItem(kCmdToggleLabel, "&Hide Wire Label");
    menu->AddSeparator();
    menu->AddItem(kCmdChipSettings, "Chip &Settings");
    menu->AddSeparator();
    menu->AddItem(kCmdDeleteWires, single ? "&Delete Wire" : "&Delete Wires");
    // The marks of the wire's colour, route method and label.
    ContextMenuItem* colourPopup = menu->FindPopup("Wire &Color");
    // The fixed colours are tested first, so a custom colour equal to one of them marks the fixed
    // item.
    if (m_color == kWireGreen) {
        menu->Check(kCmdGreen, true);
        colourPopup->bitmap = kBitmapGreen;
    } else if (m_color == kWireYellow) {
        menu->Check(kCmdYellow, true);
        colourPopup->bitmap = kBitmapYellow;
    } else if (m_color == kWireBlue) {
        menu->Check(kCmdBlue, true);
        colourPopup->bitmap = kBitmapBlue;
    } else if (custom != 0 && m_color == custom) {
        menu->Check(kCmdCustom, true);
    }
    // Indexed by m_routeMethod: 0 straight, 1 vertical start, 2 horizontal start. This is not the
    // order of the menu items, and it must agree with the numbers OnContextCommand passes to
    // ChangeRouteMethod.
    static constexpr int kMethodItems[] = {kCmdStraightLine, kCmdVerticalStart,
                                           kCmdHorizontalStart};
    if (m_routeMethod >= 0 && m_routeMethod <= 2) {
        menu->Check(kMethodItems[m_routeMethod], true);
        menu->FindPopup(single ? "&Reroute Wire" : "&Reroute Wires")->bitmap =
            kBitmapRouteMethod[m_routeMethod];
    }
    auto& nets = Singleton<WireMeshManager>::Instance();
    // The item is ticked when the label is hidden, in keeping with its caption.
    if (nets.IsValidIndex(m_meshId))
        if (MeshLabel* label = nets.GetMeshNameLabel(m_meshId); label && !label->IsShown())
            menu->Check(kCmdToggleLabel, true);
    return 0;
}

void CompoundWire::ApplyNetColour(KvColour colour) {
    auto& nets = Singleton<WireMeshManager>::Instance();
    // The colour is handed to the net, not set on this wire alone. Without a valid net in use,
    // nothing happens.
    if (nets.IsValidIndex(m_meshId) && !nets.GetEntry(m_meshId).free)
        nets.SetMeshColour(m_meshId, colour);
}

void CompoundWire::ChangeRouteMethod(int method) {
    WireSheet* sheet = GetActiveWireSheet();
    const bool single = sheet && sheet->IsSelected(this) && sheet->GetSelectedObjects().size() == 1;
    // Invalidated before and after, so that both the old course and the new one are repainted. The
    // method must be set before Reroute; the prepare and finish steps are taken only when this
    // wire is the sole selection.
    Invalidate();
    SetRouteMethod(method);
    if (single)
        PrepareReroute();
    Reroute();
    if (single)
        FinishReroute();
    Invalidate();
}

void CompoundWire::ChooseCustomColour() {
    WireSheet* sheet = GetActiveWireSheet();
    WireColours& colours = Singleton<WireColours>::Instance();
    KvColour chosen = colours.customWireColour;
    // The result is kept in the shared colours because the other selected wires consult it in
    // OnContextCommand. The chooser works on a local copy, so a cancelled choice leaves the custom
    // colour unchanged.
    colours.lastChoiceAccepted = sheet && sheet->ChooseColour(chosen);
    if (!colours.lastChoiceAccepted)
        return;
    colours.customWireColour = chosen;
    OnContextCommand(kCmdCustom);
}

bool CompoundWire::OnContextCommand(int commandId) {
    WireSheet* sheet = GetActiveWireSheet();
    auto& nets = Singleton<WireMeshManager>::Instance();
    WireColours& colours = Singleton<WireColours>::Instance();
    switch (commandId) {
    case kCmdHorizontalStart:
        ChangeRouteMethod(2);
        break;
    case kCmdVerticalStart:
        ChangeRouteMethod(1);
        break;
    case kCmdStraightLine:
        ChangeRouteMethod(0);
        break;
    case kCmdGreen:
        ApplyNetColour(kWireGreen);
        break;
    case kCmdBlue:
        ApplyNetColour(kWireBlue);
        break;
    case kCmdYellow:
        ApplyNetColour(kWireYellow);
        break;
    case kCmdReroute:
        Invalidate();
        Reroute();
        Invalidate();
        break;
    case kCmdCustom:
        if (colours.customWireColour != 0)
            ApplyNetColour(colours.customWireColour);
        break;
    case kCmdOther: {
        // The first selected wire asks; the others take what it chose.
        bool first = true;
        if (sheet)
            for (Drawable* object : sheet->GetSelectedObjects())
                if (object->GetObjectType() == kObjectCompoundWire) {
                    first = object == this;
                    break;
                }
        if (first)
            ChooseCustomColour();
        else if (colours.lastChoiceAccepted && colours.customWireColour != 0)
            ApplyNetColour(colours.customWireColour);
        break;
    }
    case kCmdToggleLabel:
        if (nets.IsValidIndex(m_meshId) && !nets.GetEntry(m_meshId).free)
            if (MeshLabel* label = nets.GetMeshNameLabel(m_meshId)) {
                label->SetVisible(!label->IsShown());
                label->Invalidate();
            }
        break;
    default:
        // Returns before SetModified, so a command not handled here does not mark the sheet as
        // changed.
        return false;
    }
    if (sheet)
        sheet->SetModified();
    return true;
}
