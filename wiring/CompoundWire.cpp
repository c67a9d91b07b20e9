/*
 * Draws, hit-tests and measures a wire's polyline, and takes the wire out of its net, contacts and
 * sheet when it is destroyed. The drawing and hit tests read m_points, which routing fills, and
 * convert between world and device units through the wire's own layer or, without one, the shared
 * wiring layer. In XOR mode a second identical draw erases the first, so anything that changes the
 * picture has to change between an erasing and a redrawing call. m_bounds and the cached device
 * rectangle are derived from the points and go stale until UpdateBounds, MoveBy or
 * RefreshDeviceRect brings them up to date.
 */
#include "wiring/CompoundWire.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cam/CAMg.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "foundation/Singleton.h"
#include "wiring/WireMeshManager.h"

namespace {

GrafUtil& LayerOf(GrafUtil* own) {
    return own ? *own : WiringLayer();
}

// Two points that nearly coincide can pass both this test and SegmentIsHorizontal, so callers that
// need one direction have to rule that case out.
bool SegmentIsVertical(const DPoint& a, const DPoint& b) {
    return CoordsEqual(a.x, b.x, 0, 0);
}

bool SegmentIsHorizontal(const DPoint& a, const DPoint& b) {
    return CoordsEqual(a.y, b.y, 1, 0);
}

DPoint Midpoint(const DPoint& a, const DPoint& b) {
    return DPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
}

} // namespace

bool CompoundWire::HasHandle(const DPoint& a, const DPoint& b) {
    return !PointsCoincide(a, b) && (SegmentIsHorizontal(a, b) || SegmentIsVertical(a, b));
}

// For a = (0, 0) and b = (2, 0) the middle is (1, 0): a point at x = 1.17 on the segment hits, one
// at 1.18 misses.
bool CompoundWire::OnHandle(const DPoint& w, const DPoint& a, const DPoint& b) {
    const DPoint mid = Midpoint(a, b);
    const double half = kHandleSize / 2;
    return w.x > mid.x - half && w.x < mid.x + half && w.y > mid.y - half && w.y < mid.y + half;
}

CompoundWire::CompoundWire(const std::string& name, GrafUtil* layer, const AvoidanceList* obstacles)
    : wire(layer, name), m_router(std::make_unique<HorizVertRouter>(1)),
      m_avoidanceObjects(obstacles) {
    m_objectType = kObjectCompoundWire;
    m_color = kWireBlue;
    // -1 means that the wire belongs to no net; the destructor then skips the net's clean-up.
    m_meshId = -1;
}

CompoundWire::~CompoundWire() {
    if (m_meshId != -1) {
        // The index is copied so that the later calls do not depend on what RemoveFromMesh does to
        // m_meshId. It is tested again after the removal, as CleanupMesh should get only an index
        // that is still valid.
        int net = m_meshId;
        auto& nets = Singleton<WireMeshManager>::Instance();
        nets.RemoveFromMesh(this, net);
        if (nets.IsValidIndex(net))
            nets.CleanupMesh(net);
        m_meshId = -1;
    }
    DetachFromEndContacts();
    if (WireSheet* sheet = GetActiveWireSheet())
        sheet->UnlinkWire(this);
}

// ---- state ---------------------------------------------------------------------

void CompoundWire::SetHighlight(bool on) {
    if (on == m_highlighted)
        return;
    // DrawColour reads m_highlighted, so the erasing draw has to come before the flag changes and
    // the new one after it. Without the early return above, an unchanged value would cost two
    // needless draws.
    Display(false, true);
    m_highlighted = on;
    Display(false, true);
}

KvColour CompoundWire::SetColour(KvColour colour) {
    KvColour previous = m_color;
    m_color = colour;
    // The end nodes take the colour too; a node draws nothing of its own, so
    // there is nothing to erase and redraw around the change.
    for (int end = 0; end < 2; ++end)
        if (WireNode* node = EndNode(end))
            node->Invalidate();
    return previous;
}

// When both ends carry the same id, only end 0 takes the value; an id of neither end is ignored.
void CompoundWire::SetEndAttached(int objectId, int value) {
    if (objectId == m_side1)
        m_endAttached[0] = value;
    else if (objectId == m_side2)
        m_endAttached[1] = value;
}

void CompoundWire::SetEndAttachedAt(int end, int value) {
    // Any end other than 0 counts as end 1, so the index stays inside the array.
    m_endAttached[end == 0 ? 0 : 1] = value;
}

int CompoundWire::GetEndPartnerId() const {
    return m_endPartner ? m_endPartner->GetObjectId() : 0;
}

int CompoundWire::GetDragPartnerId(int end) const {
    CompoundWire* w = m_dragPartner[end == 0 ? 0 : 1];
    return w ? w->GetObjectId() : 0;
}

// Null when the end has no contact or its contact is not a wire node, so callers have to test the
// result.
WireNode* CompoundWire::EndNode(int end) const {
    Contact* c = GetEndContact(end);
    if (!c || c->GetContactType() != kNodeContactType)
        return nullptr;
    return dynamic_cast<WireNode*>(c);
}

// ---- drawing -------------------------------------------------------------------

KvColour CompoundWire::DrawColour() const {
    WireSheet* sheet = GetActiveWireSheet();
    // Highlight and selection both override the wire's own colour, which also serves when no sheet
    // is active.
    if (sheet && (m_highlighted || sheet->IsSelected(this)))
        return sheet->GetSelectionColour();
    return m_color;
}

// Reads m_points[0] without a test: the caller makes sure that there is at least one point.
void CompoundWire::DrawPolyline(GrafUtil& layer, KvColour colour, int penStyle) {
    PenSpec previous = layer.SelectPen(colour, 1, penStyle);
    layer.MoveTo(m_points[0]);
    for (std::size_t i = 1; i < m_points.size(); ++i)
        layer.LineTo(m_points[i]);
    layer.SelectPenEx(previous);
}

void CompoundWire::Display(bool reroute, bool exclusiveOr) {
    // Rerouting comes before the test of m_suppressDisplay, so a wire that is not drawn still gets
    // a valid route. Fewer than 4 points force a reroute without asking the router.
    if (reroute) {
        if (m_points.size() < 4 || !m_router->IsRouteStillValid(this, m_points))
            Reroute();
    }
    if (m_suppressDisplay || m_points.empty())
        return;
    GrafUtil& layer = LayerOf(m_grafUtil);
    int previousMode = layer.SetDrawMode(exclusiveOr ? kDrawModeXor : kDrawModeCopy);
    int style = kPenSolid;
    // The sheet may choose another pen style for a wire it marks; when it declines, the style is
    // solid whatever the call left in it.
    if (WireSheet* sheet = GetActiveWireSheet())
        if (!sheet->MarksWire(*this, style))
            style = kPenSolid;
    DrawPolyline(layer, DrawColour(), style);
    if (m_handlesShown)
        TrackPoint(true, true);
    layer.SetDrawMode(previousMode);
}

void CompoundWire::TrackPoint(bool shown, bool exclusiveOr) {
    const std::size_t n = m_points.size();
    if (n < 4 || !m_routed)
        return;
    // The flag only records the state; the drawing below is the same for true and false, and in
    // XOR the second call removes the handles. The early return above leaves the flag as it was.
    m_handlesShown = shown;
    GrafUtil& layer = LayerOf(m_grafUtil);
    KvColour c = DrawColour();
    int previousMode = layer.SetDrawMode(exclusiveOr ? kDrawModeXor : kDrawModeCopy);
    // The pen grows with the zoom: a zoom of 30 gives a width of 20, and 10 gives 6 after
    // truncation.
    PenSpec pen =
        layer.SelectPen(c, static_cast<int>(TruncateToLong(layer.GetZoom() * 2 / 3)), kPenSolid);
    BrushSpec brush = layer.SelectBrush(c);
    // Skips the first and last segments, the stubs. Writing i + 2 < n avoids a subtraction from
    // the unsigned n; with 4 points only segment 1 is left.
    for (std::size_t i = 1; i + 2 < n; ++i)
        if (HasHandle(m_points[i], m_points[i + 1]))
            layer.DrawCenteredRect(Midpoint(m_points[i], m_points[i + 1]), kHandleSize,
                                   kHandleSize);
    layer.SelectBrushEx(brush);
    layer.SelectPenEx(pen);
    layer.SetDrawMode(previousMode);
}

void CompoundWire::Invalidate() {
    WireSheet* sheet = GetActiveWireSheet();
    const std::size_t n = m_points.size();
    if (!sheet || !sheet->HasWindow() || n < 4)
        return;
    GrafUtil& layer = LayerOf(m_grafUtil);
    const long m = 3;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        IPoint a = layer.WorldToDevice(m_points[i], true);
        IPoint b = layer.WorldToDevice(m_points[i + 1], true);
        std::array<IPoint, 4> corners;
        // A segment parallel to an axis gets a rectangle grown on all four sides: (10, 20) to (50,
        // 20) gives 7..53 by 17..23.
        if (a.x == b.x || a.y == b.y) {
            long left = std::min(a.x, b.x) - m, right = std::max(a.x, b.x) + m;
            long top = std::min(a.y, b.y) - m, bottom = std::max(a.y, b.y) + m;
            corners = {IPoint{left, top}, IPoint{right, top}, IPoint{right, bottom},
                       IPoint{left, bottom}};
        } else if (std::labs(b.y - a.y) > std::labs(b.x - a.x)) {
            // A steep segment is widened in x and a flat one in y. Widening across the longer
            // direction keeps the band at least about 2.1 pixels wide on each side, the value at
            // 45 degrees; the other choice would shrink it to almost nothing.
            corners = {IPoint{a.x - m, a.y}, IPoint{a.x + m, a.y}, IPoint{b.x + m, b.y},
                       IPoint{b.x - m, b.y}};
        } else {
            corners = {IPoint{a.x, a.y - m}, IPoint{b.x, b.y - m}, IPoint{b.x, b.y + m},
                       IPoint{a.x, a.y + m}};
        }
        sheet->InvalidatePolygon(corners);
    }
    for (std::size_t i = 1; i + 2 < n; ++i) {
        if (!HasHandle(m_points[i], m_points[i + 1]))
            continue;
        DPoint mid = Midpoint(m_points[i], m_points[i + 1]);
        // Reaches a full kHandleSize from the middle, so the square is 0.7 wide around a handle of
        // 0.35 and leaves a margin for its outline.
        DRect square(mid.x - kHandleSize, mid.y - kHandleSize, mid.x + kHandleSize,
                     mid.y + kHandleSize);
        sheet->InvalidateDeviceRect(layer.WorldToDeviceRect(square, true), true);
    }
}

// ---- hit tests -----------------------------------------------------------------

int CompoundWire::HitTest(int x, int y) {
    const std::size_t n = m_points.size();
    if (n < 4)
        return 0;
    GrafUtil& layer = LayerOf(m_grafUtil);
    DPoint w = layer.DeviceToWorld(x, y, true);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const DPoint& a = m_points[i];
        const DPoint& b = m_points[i + 1];
        // A hit on a segment's start keeps the vertex itself as the hit point. The loop never
        // takes the last point as a start, so that one is tested after it.
        if (PointsCoincide(a, w)) {
            m_hitPoint = a;
            return 1;
        }
        if (SegmentDistance(a, b, w, layer) < m_hitTolerance) {
            m_hitPoint = w;
            // Puts the hit point onto the segment: on a vertical segment at x = 5, a click at
            // (5.1, 3) gives (5, 3). On a slanted segment the clicked point stays as it is.
            if (SegmentIsVertical(a, b))
                m_hitPoint.x = a.x;
            else if (SegmentIsHorizontal(a, b))
                m_hitPoint.y = a.y;
            m_hitPoint.Sync();
            return 1;
        }
    }
    if (PointsCoincide(m_points[n - 1], w)) {
        m_hitPoint = m_points[n - 1];
        return 1;
    }
    return 0;
}

int CompoundWire::FindSegmentAt(int x, int y) {
    const std::size_t n = m_points.size();
    if (n < 4)
        return 0;
    DPoint w = LayerOf(m_grafUtil).DeviceToWorld(x, y, true);
    // The same range and HasHandle test as in TrackPoint, so a segment can be picked only where a
    // handle is drawn. If handles overlap, the lowest segment number decides.
    for (std::size_t i = 1; i + 2 < n; ++i) {
        const DPoint& a = m_points[i];
        const DPoint& b = m_points[i + 1];
        if (!HasHandle(a, b) || !OnHandle(w, a, b))
            continue;
        bool horizontal = SegmentIsHorizontal(a, b), vertical = SegmentIsVertical(a, b);
        if (horizontal && !vertical)
            return 1;
        if (vertical && !horizontal)
            return 2;
        return 0;
    }
    return 0;
}

IRect CompoundWire::GetDeviceBounds() const {
    // Uses m_bounds as last computed; after a change of the points, UpdateBounds has to run first.
    IRect r = LayerOf(m_grafUtil).WorldToDeviceRect(m_bounds, true);
    return IRect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
}

// ---- geometry ------------------------------------------------------------------

void CompoundWire::UpdateBounds() {
    if (m_points.empty()) {
        m_bounds = DRect();
        return;
    }
    // From the first point on (the minima do not start at 100, nor the maxima at 0).
    double minX = m_points[0].x, maxX = minX, minY = m_points[0].y, maxY = minY;
    for (const DPoint& p : m_points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    m_bounds = DRect(minX, minY, maxX, maxY);
}

// Shifting the bounds with the points gives the right result only if they were current before. The
// cached device rectangle keeps its old place until RefreshDeviceRect.
void CompoundWire::MoveBy(const DPoint& offset) {
    for (DPoint& p : m_points)
        p += offset;
    m_bounds.left += offset.x;
    m_bounds.right += offset.x;
    m_bounds.top += offset.y;
    m_bounds.bottom += offset.y;
}

DPoint CompoundWire::SumInteriorPoints(int& count) const {
    const std::size_t n = m_points.size();
    count = 0;
    DPoint sum(0, 0);
    // Also keeps n - 2 below from wrapping round for an empty or one-point wire, as n is unsigned.
    if (n < 3)
        return sum;
    for (std::size_t i = 1; i + 1 < n; ++i)
        sum += m_points[i];
    count = static_cast<int>(n - 2);
    return sum;
}

// Returns a reference to a member that each call clears and refills, so a list kept from an
// earlier call changes with it.
const std::vector<AvoidanceObject>& CompoundWire::BuildAvoidanceObjects() {
    m_ownAvoidanceObjects.clear();
    const std::size_t n = m_points.size();
    // With both exit points in one place the wire consists of its two stubs only and adds no
    // obstacle.
    if (n == 4 && PointsCoincide(m_points[1], m_points[2]))
        return m_ownAvoidanceObjects;
    if (n < 3)
        return m_ownAvoidanceObjects;
    DPoint h = LayerOf(m_grafUtil).ApplyAspectRatio(DPoint(kObstacleHalf, kObstacleHalf));
    std::vector<AvoidanceObject> records;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        AvoidanceObject record;
        record.objectId = GetObjectId();
        record.rect.SetCorners(m_points[i] - h, m_points[i] + h);
        record.rect.NormalizeRect();
        if (record.rect.IsRectNull())
            continue;
        records.push_back(record);
    }
    // Each record goes to the head: the list runs from the last interior point back.
    m_ownAvoidanceObjects.assign(records.rbegin(), records.rend());
    return m_ownAvoidanceObjects;
}

bool CompoundWire::IsRoutedPathValid() {
    if (m_points.size() < 4)
        return false;
    return m_router->IsRouteStillValid(this, m_points);
}

void CompoundWire::RefreshDeviceRect() {
    UpdateBounds();
    IRect r = LayerOf(m_grafUtil).WorldToDeviceRect(m_bounds, true);
    // The conversion may swap the edges, so they are sorted before growing: top 80 and bottom 20
    // become 15 and 85.
    m_deviceLeft = std::min(r.left, r.right) - 5;
    m_deviceRight = std::max(r.left, r.right) + 5;
    m_deviceTop = std::min(r.top, r.bottom) - 5;
    m_deviceBottom = std::max(r.top, r.bottom) + 5;
}

IRect CompoundWire::GetCachedDeviceRect() const {
    return IRect{m_deviceLeft, m_deviceTop, m_deviceRight, m_deviceBottom};
}

// ---- tooltip -------------------------------------------------------------------

std::string CompoundWire::GetInfoText() {
    std::string text;
    if (WireSheet* sheet = GetActiveWireSheet()) {
        std::string issue = sheet->GetWireIssueText(*this);
        if (!issue.empty())
            text += issue + "\n\n";
    }
    auto& nets = Singleton<WireMeshManager>::Instance();
    std::string netName = nets.IsValidIndex(m_meshId) ? nets.GetMeshName(m_meshId) : "";
    text += "Wire " + netName + ":\n\n";
    // The driver is asked for only with a valid index and after HasDriver; a null driver selects
    // the text for an inactive wire.
    Drawable* driver = nets.IsValidIndex(m_meshId) && nets.HasDriver(m_meshId)
                           ? nets.GetMeshDrawable(m_meshId)
                           : nullptr;
    if (driver) {
        Drawable* owner = driver->GetOwner();
        std::string ownerName;
        // A CAM shows its user-visible instance name, another owner its plain name. The cast of a
        // null owner gives null, and the else branch then leaves the name empty.
        if (auto* cam = dynamic_cast<CAMg*>(owner))
            ownerName = cam->GetUserVisibleInstanceName();
        else if (owner)
            ownerName = owner->GetName();
        text += ownerName + "'s " + driver->GetName() + " contact is currently driving this wire.";
    } else {
        text += "This wire is not active.  Connect to a valid output contact before simulation.";
    }
    // Also recomputes m_bounds, so that GetBounds and GetCachedDeviceRect match the current points
    // once the text is returned.
    RefreshDeviceRect();
    return text;
}
