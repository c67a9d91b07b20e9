// Routing, joining and splitting of compound wires: the route method and its
// router, rerouting, the tidying of a route, joining the two wires on either
// side of a wire node (MergeAtNode) and cutting a wire at a node (Split),
// placing a node on a wire, and what a wire does while one of its ends is
// dragged or it is rerouted by command.
#include <algorithm>
#include <cmath>

#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "foundation/Singleton.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireMeshManager.h"

namespace {

std::unique_ptr<WireRouter> MakeRouter(int method) {
    if (method == 0)
        return std::make_unique<StraightLineRouter>();
    return std::make_unique<HorizVertRouter>(method == 2 ? 1 : 0);
}

bool Between(double v, double a, double b) {
    return (v >= a && v <= b) || (v >= b && v <= a);
}

// The orientation of an end contact for the routing rules; a wire node has no
// side of its own.
std::string SideOf(const Contact* c) {
    if (!c || c->GetContactType() == kNodeContactType)
        return {};
    return c->GetOrientation();
}

} // namespace

// Returns the method in force before the call, which DragEnd stores and EndEndDrag puts back. An
// out-of-range value changes nothing and returns the current method.
int CompoundWire::SetRouteMethod(int method) {
    if (method == m_routeMethod)
        return method;
    if (method < 0 || method > 2)
        return m_routeMethod;
    // The exit points live in the router, so they are copied out before the assignment destroys
    // the old one; DragEnd reads them from its replacement.
    DPoint startExit = m_router->m_startExitPoint, endExit = m_router->m_endExitPoint;
    m_router = MakeRouter(method);
    m_router->m_startExitPoint = startExit;
    m_router->m_endExitPoint = endExit;
    int previous = m_routeMethod;
    m_routeMethod = method;
    return previous;
}

bool CompoundWire::Reroute() {
    m_points.clear();
    // The ends may be exchanged here, so this runs before routing and before TidyRoute matches the
    // node against m_side1 and m_side2.
    OrientEnds();
    bool routed = m_router->RouteWire(this, m_points);
    TidyRoute(routed);
    m_routed = routed;
    auto& nets = Singleton<WireMeshManager>::Instance();
    if (nets.IsValidIndex(m_meshId))
        nets.UpdateMeshNameLabel(m_meshId, true);
    RefreshDeviceRect();
    return routed;
}

// A wire runs from a right-facing (output side) contact toward a left-facing
// one wherever its contacts allow it. Ends that face one side (both left, or
// both right) stay as they are: exchanging them would not orient the wire, and
// it would route the other way on every reroute.
void CompoundWire::OrientEnds() {
    Contact* e0 = GetEndContact(0);
    Contact* e1 = GetEndContact(1);
    if (!e0 || !e1)
        return;
    auto backwards = [](const std::string& first, const std::string& second) {
        return first == "left" || second == "right";
    };
    const std::string s0 = SideOf(e0), s1 = SideOf(e1);
    // For left and right, only the given order is backwards, so the ends swap. For left and left,
    // both orders test as backwards and nothing moves. A node has an empty side: node and right
    // swap, node and left stay.
    if (backwards(s0, s1) && !backwards(s1, s0)) {
        std::swap(m_side1, m_side2);
        std::swap(m_endAttached[0], m_endAttached[1]);
    }
}

void CompoundWire::MoveNodeTo(WireNode* node, const DPoint& p) {
    DPoint before = node->GetPosition();
    node->SetContactPosition(p);
    // The shift comes from the position read back after the set, not from p, so the offset grows
    // by the distance the node really moved.
    DPoint moved = node->GetPosition() - before;
    node->SetOffset(node->GetOffset() + moved);
}

// Looks for an inner segment of this wire on the same vertical or horizontal line as a-b. j
// becomes kNoPoint when both a and b lie on it, otherwise the segment end that a-b runs past. With
// a segment from y 0 to 10, a at 5 and b at 15, j is the end at 10.
bool CompoundWire::FindCollinearOverlap(const DPoint& a, const DPoint& b, DPoint& j) const {
    const std::size_t n = m_points.size();
    for (std::size_t i = 1; i + 2 < n; ++i) {
        const DPoint& p = m_points[i];
        const DPoint& q = m_points[i + 1];
        for (int axis = 0; axis < 2; ++axis) {
            // axis 0: a vertical segment (x equal), compare along y; axis 1 the reverse.
            auto across = [axis](const DPoint& v) { return axis == 0 ? v.x : v.y; };
            auto along = [axis](const DPoint& v) { return axis == 0 ? v.y : v.x; };
            if (!CoordsEqual(across(p), across(q), axis, 0) ||
                !CoordsEqual(across(a), across(p), axis, 0) ||
                !CoordsEqual(across(b), across(p), axis, 0))
                continue;
            bool aIn = Between(along(a), along(p), along(q));
            bool bIn = Between(along(b), along(p), along(q));
            if (aIn && bIn) {
                j = kNoPoint;
                return true;
            }
            if (aIn || bIn) {
                j = Between(along(p), along(a), along(b)) ? p : q;
                return true;
            }
        }
    }
    return false;
}

// Phase 1 of TidyRoute at one end: a node end lying on the partner wire.
// Returns false when the route leaves the node across the partner (nothing
// trimmed).
bool CompoundWire::TidyNodeEnd(int end) {
    auto& p = m_points;
    auto count = [&] { return p.size(); };
    // Coincident points next to the end would give h-i no direction, so they are dropped first.
    // They stay dropped even if the method then returns false.
    if (end == 0) {
        while (count() >= 4 && PointsCoincide(p[1], p[2]))
            p.erase(p.begin() + 1);
    } else {
        while (count() >= 4 && PointsCoincide(p[count() - 3], p[count() - 2]))
            p.erase(p.end() - 3);
    }
    if (count() < 4)
        return false;
    DPoint h = end == 0 ? p[1] : p[count() - 3];
    DPoint i = end == 0 ? p[2] : p[count() - 2];
    bool vertical = CoordsEqual(h.x, i.x, 0, 0);
    DPoint j;
    if (!m_endPartner->FindCollinearOverlap(h, i, j))
        return false;
    auto sameOrientation = [vertical](const DPoint& a, const DPoint& b) {
        return vertical ? CoordsEqual(a.x, b.x, 0, 0) : CoordsEqual(a.y, b.y, 1, 0);
    };
    // With points A, B, C, D, E, where A-B-C is vertical and C-D turns off, the loop leaves C, D,
    // E. If j is kNoPoint the node moves to C, giving C, C, D, E; otherwise it moves to j, giving
    // j, j, C, D, E. Either way the end point is stored twice.
    if (end == 0) {
        while (count() >= 4 && sameOrientation(p[0], p[1]))
            p.erase(p.begin());
        DPoint at = IsNoPoint(j) ? p[0] : j;
        if (IsNoPoint(j))
            p.insert(p.begin(), at);
        else
            p.insert(p.begin(), {at, at});
        MoveNodeTo(m_rerouteNode, at);
    } else {
        while (count() >= 4 && sameOrientation(p[count() - 1], p[count() - 2]))
            p.pop_back();
        DPoint at = IsNoPoint(j) ? p[count() - 1] : j;
        p.push_back(at);
        if (!IsNoPoint(j))
            p.push_back(at);
        MoveNodeTo(m_rerouteNode, at);
    }
    return true;
}

void CompoundWire::TidyRoute(bool routed) {
    if (!routed)
        return;
    // TidyNodeEnd dereferences m_endPartner without a test, so this condition guards it. The node
    // is matched by id because OrientEnds may have moved it to the other end.
    if (m_endPartner && m_rerouteNode && m_rerouteNode->GetContactType() == kNodeContactType) {
        int nodeId = m_rerouteNode->GetObjectId();
        if (m_side1 == nodeId)
            TidyNodeEnd(0);
        else if (m_side2 == nodeId)
            TidyNodeEnd(1);
    }
    auto& p = m_points;
    std::size_t i = 1;
    // Drops the middle of three points in line. i stays put after an erase, so a longer straight
    // run collapses fully. The two outermost points at each end survive, which keeps doubled end
    // points. The size test comes first because size() - 3 is unsigned and would wrap.
    while (p.size() >= 4 && i < p.size() - 3) {
        bool vertical =
            CoordsEqual(p[i].x, p[i + 1].x, 0, 0) && CoordsEqual(p[i + 1].x, p[i + 2].x, 0, 0);
        bool horizontal =
            CoordsEqual(p[i].y, p[i + 1].y, 1, 0) && CoordsEqual(p[i + 1].y, p[i + 2].y, 1, 0);
        if (vertical || horizontal)
            p.erase(p.begin() + static_cast<long>(i) + 1);
        else
            ++i;
    }
}

void CompoundWire::SaveRoutingState(CompoundWire* other, int targetFlag) {
    m_pendingHandOver = {static_cast<int>(other->GetColor()), other->GetRouteMethod(), targetFlag};
}

void CompoundWire::RestoreRoutingState(CompoundWire* other) {
    if (m_pendingHandOver[0] == -1 && m_pendingHandOver[1] == -1 && m_pendingHandOver[2] == -1)
        return;
    CompoundWire* target = m_pendingHandOver[2] == 1 ? other : this;
    if (target) {
        if (m_pendingHandOver[0] != -1)
            target->SetColor(static_cast<KvColour>(m_pendingHandOver[0]));
        if (m_pendingHandOver[1] != -1)
            target->SetRouteMethod(m_pendingHandOver[1]);
    }
    // Clearing makes the hand-over one-shot, so a later Split does not apply it again.
    m_pendingHandOver = {-1, -1, -1};
}

// Joins the first two compound wires at the node other than this one and returns the survivor. The
// other wire is deleted, so no pointer to it may be kept. With fewer than two, the result is null
// and nothing changes.
CompoundWire* CompoundWire::MergeAtNode(WireNode* node) {
    if (!node)
        return nullptr;
    CompoundWire* r = nullptr;
    CompoundWire* s = nullptr;
    for (int k = 0; k < node->GetWireCount(); ++k) {
        auto* w = dynamic_cast<CompoundWire*>(node->GetWire(k));
        if (!w || w == this)
            continue;
        if (!r)
            r = w;
        else if (!s)
            s = w;
    }
    if (!r || !s)
        return nullptr;
    if (s->m_isMergeResult)
        std::swap(r, s);
    const int nodeId = node->GetObjectId();
    const bool rEnd0 = r->GetEndId(0) == nodeId;
    const bool sEnd1 = s->GetEndId(1) == nodeId;

    r->Display(false, true);
    s->Display(false, true);
    // Split gives the end 0 part to its new wire. When r joins at end 0, the part of s lies there,
    // so its colour and method must go to that new wire (flag 1); otherwise r takes them.
    r->SaveRoutingState(s, rEnd0 ? 1 : 0);

    auto& rp = r->m_points;
    auto& sp = s->m_points;
    // End points are stored twice, so r loses one copy of the node point and s loses both. Routes
    // a, a, b, n, n and n, n, c, d, d join to a, a, b, n, c, d, d; TidyRoute then removes n if it
    // lies in line with b and c.
    if (!rp.empty()) {
        if (rEnd0)
            rp.erase(rp.begin());
        else
            rp.pop_back();
    }
    for (int k = 0; k < 2 && !sp.empty(); ++k) {
        if (sEnd1)
            sp.pop_back();
        else
            sp.erase(sp.begin());
    }
    const int farEnd = sEnd1 ? 0 : 1;
    Drawable* far = s->GetEndObject(farEnd);
    Contact* farContact = s->GetEndContact(farEnd);
    if (farContact)
        farContact->DetachWire(s);

    std::vector<DPoint> piece = sp;
    // In front of r the piece has to finish at the node, behind r it has to begin there, so it is
    // reversed where s runs the other way.
    if (rEnd0) {
        if (!sEnd1)
            std::reverse(piece.begin(), piece.end());
        rp.insert(rp.begin(), piece.begin(), piece.end());
    } else {
        if (sEnd1)
            std::reverse(piece.begin(), piece.end());
        rp.insert(rp.end(), piece.begin(), piece.end());
    }
    const int joinedEnd = rEnd0 ? 0 : 1;
    r->m_endAttached[joinedEnd] = s->m_endAttached[farEnd];
    if (farContact)
        farContact->AttachWire(r, -1);

    node->DetachWire(r);
    if (far)
        r->ConnectEnd(far, joinedEnd);
    else
        r->SetEndId(joinedEnd, 0);
    r->Display(false, true);

    {
        MeshSuspension suspended;
        if (WireSheet* sheet = GetActiveWireSheet())
            sheet->UnlinkWire(s);
        delete s;
    }
    r->TidyRoute(true);
    r->m_isMergeResult = true;
    r->RefreshDeviceRect();
    return r;
}

// Cuts this wire at the node's position. The new wire gets the part from end 0 to the node, and
// this wire keeps the part from the node to end 1.
CompoundWire* CompoundWire::Split(WireNode* node) {
    if (!node)
        return nullptr;
    auto* n = new CompoundWire("Split Wire", m_grafUtil, m_avoidanceObjects);
    Contact* e0 = GetEndContact(0);
    Drawable* end0 = GetEndObject(0);
    if (e0)
        e0->DetachWire(this);
    if (end0)
        n->ConnectEnd(end0, 0);
    n->ConnectEnd(node, 1);
    m_side1 = node->GetObjectId();

    n->SetColour(m_color);
    // While the drag fallback is on, m_routeMethod is only the temporary straight method, so the
    // real choice comes from m_savedRouteMethod.
    n->SetRouteMethod(m_fallbackActive ? m_savedRouteMethod : m_routeMethod);
    n->SetOwner(GetOwner());
    n->m_chipId = m_chipId;
    n->SetMeshIndex(m_meshId);
    node->SetMeshIndex(m_meshId);
    if (e0)
        n->m_endAttached[0] = e0->AttachWire(n, m_endAttached[0]) ? 1 : 0;

    WireSheet* sheet = GetActiveWireSheet();
    if (sheet && sheet->IsSelected(this))
        sheet->Select(n);
    auto& nets = Singleton<WireMeshManager>::Instance();
    if (nets.IsValidIndex(m_meshId))
        nets.AddToMesh(n, m_meshId);
    // Must follow the plain copies of colour and method above, because the values saved at the
    // merge override them on one of the pieces.
    RestoreRoutingState(n);

    GrafUtil& layer = m_grafUtil ? *m_grafUtil : WiringLayer();
    const DPoint centre = node->GetPosition();
    bool found = false;
    // Moves points from the front into n until the segment being crossed passes the node. For a,
    // a, b, c, c with the node between b and c, n holds a, a, b and this wire c, c. The snapped
    // node point is then added twice to both, giving a, a, b, at, at and at, at, c, c.
    while (m_points.size() >= 2) {
        DPoint a = m_points[0], b = m_points[1];
        n->m_points.push_back(a);
        m_points.erase(m_points.begin());
        if (SegmentDistance(a, b, centre, layer) < m_hitTolerance || PointsCoincide(centre, b)) {
            found = true;
            break;
        }
    }
    if (found) {
        n->m_endAttached[1] = node->AttachWire(n, -1) ? 1 : 0;
        m_endAttached[0] = node->AttachWire(this, -1) ? 1 : 0;
    }
    const DPoint at = layer.SnapToPixel(centre);
    m_points.insert(m_points.begin(), {at, at});
    n->m_points.push_back(at);
    n->m_points.push_back(at);

    m_isMergeResult = false;
    n->m_isMergeResult = false;
    TidyRoute(true);
    n->TidyRoute(true);
    if (sheet)
        sheet->AppendWire(n);
    RefreshDeviceRect();
    n->RefreshDeviceRect();
    return n;
}

void CompoundWire::PlaceNodeOnWire(const DPoint& p, WireNode* node) {
    if (!node)
        return;
    const std::size_t n = m_points.size();
    const DPoint pixel = WiringLayer().GetPixelSize();
    double best = 100;
    DPoint c = kNoPoint;
    m_nodeSegmentVertical = true;
    WireNode* node0 = EndNode(0);
    WireNode* node1 = EndNode(1);
    // Keeps a point on a segment next to a node end at least 5 pixels from it.
    auto keepAway = [](double v, double nodeV, double step) {
        return v < nodeV ? nodeV - 5 * step : nodeV + 5 * step;
    };
    for (std::size_t i = 1; i + 2 < n; ++i) {
        const DPoint& a = m_points[i];
        const DPoint& b = m_points[i + 1];
        double ab = PointDistance(a, b);
        double pa = PointDistance(p, a), pb = PointDistance(p, b);
        DPoint nearest = a;
        if (ab > 0) {
            // Distance from a to the foot of the perpendicular from p, by the law of cosines. With
            // a (0,0), b (10,0) and p (3,4) it is (25 - 65 + 100) / 20 = 3.
            double t = (pa * pa - pb * pb + ab * ab) / (2 * ab);
            if (t >= ab)
                nearest = b;
            else if (t > 0)
                nearest = DPoint(a.x + (b.x - a.x) * t / ab, a.y + (b.y - a.y) * t / ab);
        }
        double d = PointDistance(p, nearest);
        if (!(d < best))
            continue;
        const bool first = i == 1, last = i + 3 == n;
        // The exact comparison works because nearest is then a copy of a, so the same distance is
        // computed twice. A corner at a node on end 0 is passed over.
        if (d == pa) {
            if (first && node0)
                continue;
            c = a;
            best = d;
        } else if (d == pb) {
            if (node1)
                continue;
            c = b;
            best = d;
        } else if (CoordsEqual(a.x, b.x, 0, 0)) {
            c = DPoint(a.x, p.y);
            best = d;
            m_nodeSegmentVertical = true;
            if (first && node0) {
                if (CoordsEqual(c.y, node0->GetPosition().y, 1, 5))
                    c.y = keepAway(c.y, node0->GetPosition().y, pixel.y);
            } else if (last && node1 && CoordsEqual(c.y, node1->GetPosition().y, 1, 5)) {
                c.y = keepAway(c.y, node1->GetPosition().y, pixel.y);
            }
        } else if (CoordsEqual(a.y, b.y, 1, 0)) {
            c = DPoint(p.x, a.y);
            best = d;
            m_nodeSegmentVertical = false;
            if (first && node0) {
                if (CoordsEqual(c.x, node0->GetPosition().x, 0, 5))
                    c.x = keepAway(c.x, node0->GetPosition().x, pixel.x);
            } else if (last && node1 && CoordsEqual(c.x, node1->GetPosition().x, 0, 5)) {
                c.x = keepAway(c.x, node1->GetPosition().x, pixel.x);
            }
        } else {
            c = nearest;
            best = d;
            m_nodeSegmentVertical = true;
        }
        c.Sync();
    }
    // Applies when no segment qualified, and with exactly three points, for which the loop has
    // nothing to test. Shorter routes leave the node where it is.
    if (IsNoPoint(c) && n >= 3)
        c = DPoint((m_points[1].x + m_points[2].x) / 2, (m_points[1].y + m_points[2].y) / 2);
    if (!IsNoPoint(c))
        MoveNodeTo(node, c);
}

bool CompoundWire::IsOnChipPinNet() const {
    auto& nets = Singleton<WireMeshManager>::Instance();
    Drawable* object = nets.GetMeshDrawable(GetRoutingNet());
    // Without a drawable for the routing net, the partner's mesh is asked instead, or the object
    // at end 0 if there is no partner. Finding nothing gives false.
    if (!object) {
        if (m_endPartner)
            object = nets.GetMeshDrawable(m_endPartner->GetMeshIndex());
        else
            object = GetEndObject(0);
    }
    auto* contact = dynamic_cast<Contact*>(object);
    return contact && IsChipPinContactType(contact->GetContactType());
}

// Looks at the owner of each end's owner. A single chip, or the same one at both ends, is
// returned; two different chips or none give null.
Drawable* CompoundWire::EndsChip() const {
    Drawable* o0 = GetEndOwner(0);
    Drawable* o1 = GetEndOwner(1);
    Drawable* c0 = o0 ? o0->GetOwner() : nullptr;
    Drawable* c1 = o1 ? o1->GetOwner() : nullptr;
    if (c0 && (!c1 || c1 == c0))
        return c0;
    return c0 ? nullptr : c1;
}

// ---- end drag and reroute commands -----------------------------------------------

void CompoundWire::PrepareEndDrag(int end) {
    m_fallbackActive = false;
    WireNode* far = EndNode(1 - end);
    // If the end that is not dragged sits on a wire node, two other wires there are joined into
    // one for the node to slide on. m_endPartner is null when fewer than two are found.
    if (far) {
        MeshSuspension suspended;
        m_endPartner = MergeAtNode(far);
        m_rerouteNode = far;
        far->SetSlidingOnPartner();
        m_endDragActive = true;
    }
    m_endDragPrepared = true;
}

void CompoundWire::DragEnd(int end, bool redraw) {
    if (!m_endDragPrepared)
        return;
    if (redraw)
        Display(false, true);
    WireNode* far = EndNode(1 - end);
    if (far && m_endPartner) {
        DPoint exit = end == 0 ? m_router->m_startExitPoint : m_router->m_endExitPoint;
        m_endPartner = Singleton<WireMeshManager>::Instance().NearestWireOfMesh(
            exit, far, m_meshId, GetEndOwner(end), this);
    }
    // Testing m_fallbackActive keeps a second failure from overwriting m_savedRouteMethod with the
    // straight method.
    if (!Reroute() && !m_fallbackActive) {
        m_fallbackActive = true;
        m_savedRouteMethod = SetRouteMethod(0);
    }
    if (redraw)
        Display(false, true);
}

CompoundWire* CompoundWire::EndEndDrag(int end, bool findPartner) {
    if (m_fallbackActive) {
        m_fallbackActive = false;
        SetRouteMethod(m_savedRouteMethod);
    }
    CompoundWire* result = nullptr;
    WireNode* far = EndNode(1 - end);
    if (m_endDragPrepared && far) {
        if (m_endPartner) {
            if (findPartner)
                m_endPartner = Singleton<WireMeshManager>::Instance().WireUnderObjectOfMesh(
                    far, m_meshId, GetEndOwner(end), this);
            else
                DragEnd(end, false);
            // Tested again because the lookup or DragEnd may have replaced the partner. The cut
            // uses the node's position, so it follows the final route.
            if (m_endPartner)
                result = m_endPartner->Split(far);
        }
        // Also when no partner was merged: the node must not stay marked.
        far->ClearSlidingOnPartner();
    }
    m_endDragActive = false;
    m_endDragPrepared = false;
    m_endPartner = nullptr;
    m_rerouteNode = nullptr;
    return result;
}

void CompoundWire::PrepareReroute() {
    m_mergedForReroute = false;
    if (m_endPartner || m_rerouteNode)
        return;
    WireNode* node = EndNode(0);
    if (!node)
        node = EndNode(1);
    if (!node)
        return;
    m_rerouteNode = node;
    {
        MeshSuspension suspended;
        m_endPartner = MergeAtNode(node);
    }
    // Set even when the merge gave null, so that FinishReroute still clears m_rerouteNode.
    m_mergedForReroute = true;
}

void CompoundWire::FinishReroute() {
    // Rerouting may have moved the node through TidyNodeEnd, so the partner is cut at the new
    // position.
    if (m_mergedForReroute && m_endPartner && m_rerouteNode)
        m_endPartner->Split(m_rerouteNode);
    if (m_mergedForReroute) {
        m_endPartner = nullptr;
        m_rerouteNode = nullptr;
    }
    m_mergedForReroute = false;
}
