#include "wiring/WireRouter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <tuple>
#include <unordered_map>

#include "cam/CAMg.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireNode.h"
#include "wiring/WireSheet.h"

// ---- helpers -------------------------------------------------------------------

DPoint ContactCentre(const Contact& c) {
    if (const auto* node = dynamic_cast<const WireNode*>(&c))
        return node->GetPosition();
    return c.GetRect().CenterPoint();
}

DRect ContactRectangle(const Contact& c) {
    if (const auto* node = dynamic_cast<const WireNode*>(&c))
        return node->GetRect();
    DRect r = c.GetRect();
    r.NormalizeRect();
    return r;
}

bool OwnerBounds(const Drawable& owner, DRect& bounds) {
    if (const auto* cam = dynamic_cast<const CAMg*>(&owner))
        bounds = cam->GetBounds();
    else if (const auto* c = dynamic_cast<const chip*>(&owner))
        bounds = c->GetSheetRect();
    else
        return false;
    bounds.NormalizeRect();
    return !bounds.IsRectNull();
}

namespace {

void Grow(DRect& r, double dx, double dy) {
    r.left -= dx;
    r.right += dx;
    r.top -= dy;
    r.bottom += dy;
}

// The widening of an IO cell's exit rectangle on each side, by contact type:
// the in-chip contacts 0.2, the outside-chip contacts (20..28, 30..32) 0.75.
double IoCellWidening(int contactType) {
    switch (contactType) {
    case 2:
    case 3:
    case 6:
    case 7:
    case 11:
    case 16:
        return 0.2;
    default:
        break;
    }
    if ((contactType >= 20 && contactType <= 28) || (contactType >= 30 && contactType <= 32))
        return 0.75;
    return 0.0;
}

DPoint Toward(const DPoint& from, double dx, double dy) {
    return DPoint(from.x + dx, from.y + dy);
}

} // namespace

// ---- WireRouter ----------------------------------------------------------------

void WireRouter::ComputeEndAnchors(int end, DPoint& contactPoint, DPoint& exitPoint) {
    Contact* contact = m_wire ? m_wire->GetEndContact(end) : nullptr;
    if (!contact)
        return;
    m_wire->SetEndAttachedAt(end, contact->AttachWire(m_wire, -1) ? 1 : 0);
    GrafUtil& layer = WiringLayer();
    if (contact->GetContactType() == kNodeContactType) {
        contactPoint = exitPoint = layer.SnapToPixel(ContactCentre(*contact));
        return;
    }
    DPoint centre = ContactCentre(*contact);
    contactPoint = exitPoint = centre;
    DPoint pixel = layer.GetPixelSize();
    DRect c = ContactRectangle(*contact);
    DRect o;
    Drawable* owner = m_wire->GetEndOwner(end);
    if (owner && OwnerBounds(*owner, o)) {
        if (owner->GetObjectType() == kObjectIOCell) {
            double widen = IoCellWidening(contact->GetContactType());
            o.left -= widen;
            o.right += widen;
        }
    } else {
        Grow(c, 2 * pixel.x, 2 * pixel.y);
        o = c;
        Grow(o, 2 * pixel.x, 2 * pixel.y);
    }
    Grow(o, pixel.x, pixel.y);
    const std::string& side = contact->GetOrientation();
    if (side == "top") {
        contactPoint.y = c.top;
        exitPoint.y = o.top;
    } else if (side == "bottom") {
        contactPoint.y = c.bottom;
        exitPoint.y = o.bottom;
    } else if (side == "right") {
        contactPoint.x = c.right;
        exitPoint.x = o.right;
    } else if (side == "left") {
        contactPoint.x = c.left;
        exitPoint.x = o.left;
    }
    contactPoint = layer.SnapToPixel(contactPoint);
    exitPoint = layer.SnapToPixel(exitPoint);
}

void WireRouter::ComputeStartPoints() {
    ComputeEndAnchors(0, m_startContactPoint, m_startExitPoint);
}

void WireRouter::ComputeEndPoints() {
    ComputeEndAnchors(1, m_endContactPoint, m_endExitPoint);
}

bool WireRouter::RouteWire(CompoundWire* wire, std::vector<DPoint>& points) {
    m_routingWholeWire = true;
    m_wire = wire;
    bool result = false;
    if (wire && wire->CheckEnds() == 1) {
        ComputeStartPoints();
        ComputeEndPoints();
        const ObstacleScope obstacles(*this);
        result = Route(m_startExitPoint, m_endExitPoint, points);
        points.insert(points.begin(), {m_startContactPoint, m_startExitPoint});
        points.push_back(m_endExitPoint);
        points.push_back(m_endContactPoint);
    }
    m_routingWholeWire = false;
    return result;
}

bool WireRouter::IsRouteStillValid(CompoundWire* wire, const std::vector<DPoint>& points) {
    m_wire = wire;
    std::size_t n = points.size();
    if (!wire || n < 2)
        return false;
    ComputeStartPoints();
    ComputeEndPoints();
    if (!PointsCoincide(m_startExitPoint, points[1]) ||
        !PointsCoincide(m_endExitPoint, points[n - 2])) {
        m_startExitPoint = points[1];
        m_endExitPoint = points[n - 2];
        return false;
    }
    if (n < 4 || wire->GetRouteMethod() == 0)
        return false;
    // Routing again would give these four points (to the ten decimals a saved circuit
    // keeps): the anchors as they are now, the exits joined directly.
    auto same = [](const DPoint& a, const DPoint& b) {
        return std::fabs(a.x - b.x) <= 1e-9 && std::fabs(a.y - b.y) <= 1e-9;
    };
    if (n == 4 && JoinsCoincidingExits() && same(points[0], m_startContactPoint) &&
        same(points[1], m_startExitPoint) && same(points[2], m_endExitPoint) &&
        same(points[3], m_endContactPoint) && PointsCoincide(points[1], points[2]))
        return true;
    const ObstacleScope obstacles(*this);
    for (std::size_t i = 1; i + 2 < n; ++i)
        if (!SegmentStillFree(wire, points[i], points[i + 1]))
            return false;
    return true;
}

// The staircase snaps its corners to the pixel grid, but a fallback's moved exit (moved by
// two pixels and half its owner's size) may lie between pixels: the leg from the snapped
// corner to it leans by less than half a pixel. Routing probed that leg along the line
// of the point off the grid, and so does this check; any other slanting segment is not free.
bool WireRouter::SegmentStillFree(CompoundWire* wire, const DPoint& a, const DPoint& b) {
    if (a.x == b.x || a.y == b.y)
        return FreeLength(wire, a, b) >= PointDistance(a, b);
    GrafUtil& layer = WiringLayer();
    const DPoint half = layer.GetPixelSize() * 0.5;
    const double dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y);
    const bool level = dy <= half.y + 1e-9 && dx > dy;
    const bool upright = dx <= half.x + 1e-9 && dy > dx;
    auto onGrid = [&layer](const DPoint& p) {
        const DPoint snapped = layer.SnapToPixel(p);
        return std::fabs(snapped.x - p.x) <= 1e-9 && std::fabs(snapped.y - p.y) <= 1e-9;
    };
    // Two points on the grid lean only by the rounding of their sums (they would differ
    // by a whole pixel otherwise); two points off it were not both moved by one fallback.
    const bool aOn = onGrid(a), bOn = onGrid(b);
    if ((!level && !upright) || (!aOn && !bOn))
        return false;
    const DPoint& off = aOn ? b : a;
    const DPoint from = level ? DPoint(a.x, off.y) : DPoint(off.x, a.y);
    const DPoint to = level ? DPoint(b.x, off.y) : DPoint(off.x, b.y);
    return FreeLength(wire, from, to) >= PointDistance(from, to);
}

namespace {

// The records of one obstacle list by what decides whether they count for a wire that is
// not on a chip pin's net: a chip's record always, another's when its object has the
// wire's owner (positions in list order).
struct OwnerIndex {
    int passes = 0;
    const AvoidanceList* list = nullptr;
    std::vector<int> ids; // the records' object ids when the index was made
    std::vector<int> chips;
    std::unordered_map<const Drawable*, std::vector<int>> byOwner;
};

OwnerIndex g_ownerIndex;

// The index of the list, made again when the list names other objects; none outside a
// sheet's pass.
const OwnerIndex* OwnerIndexOf(const AvoidanceList& list) {
    OwnerIndex& index = g_ownerIndex;
    if (index.passes == 0)
        return nullptr;
    bool same = index.list == &list && index.ids.size() == list.size();
    for (std::size_t k = 0; same && k < list.size(); ++k)
        same = index.ids[k] == list[k].objectId;
    if (same)
        return &index;
    index.list = &list;
    index.ids.clear();
    index.chips.clear();
    index.byOwner.clear();
    const ObjectRegistry& registry = Singleton<ObjectRegistry>::Instance();
    for (std::size_t k = 0; k < list.size(); ++k) {
        const int t = list[k].objectId;
        index.ids.push_back(t);
        Drawable* x = registry.Get(t);
        if (x && x->GetObjectType() == kObjectChip)
            index.chips.push_back(static_cast<int>(k));
        else if (Drawable* owner = x ? registry.Get(x->GetOwnerId()) : nullptr)
            index.byOwner[owner].push_back(static_cast<int>(k));
    }
    return &index;
}

// Walks the wire's obstacle list as a probe in one direction sees it: a record on the
// wire's own net (or the net it joins), one of another owner than the wire's (unless it is
// a chip or the wire is on a chip pin's net) and the wire's own ends and partners do not
// count; the squares of one wire that follow each other count as one rectangle while they
// line up along the probe (a slanting probe joins none). Calls visit(rect) for every
// obstacle that counts, in list order, until visit answers false.
template <class Visit>
void WalkCountingObstacles(CompoundWire* wire, const AvoidanceList& list, bool vertical,
                           bool level, Visit&& visit) {
    const int net = wire->GetRoutingNet();
    const int joined = wire->GetJoinedRoutingNet();
    const bool onPinNet = wire->IsOnChipPinNet();
    Drawable* wireOwner = wire->GetOwner();
    int excluded[5] = {wire->GetEndPartnerId(), wire->GetDragPartnerId(0),
                       wire->GetDragPartnerId(1), wire->GetEndId(0), wire->GetEndId(1)};

    // The registry once per walk: the walk looks up every record's object.
    const ObjectRegistry& registry = Singleton<ObjectRegistry>::Instance();
    // Within a sheet's pass only the records that can count are looked at, in list order;
    // a record joins the one before it in the list only, which has the same object and so
    // is looked at just before it.
    const OwnerIndex* index = onPinNet ? nullptr : OwnerIndexOf(list);
    static const std::vector<int> none;
    const std::vector<int>* chips = index ? &index->chips : nullptr;
    const std::vector<int>* owned = &none;
    if (index && wireOwner) {
        auto it = index->byOwner.find(wireOwner);
        if (it != index->byOwner.end())
            owned = &it->second;
    }
    std::size_t nextChip = 0, nextOwned = 0, nextAll = 0;
    // The position of the next record to look at, -1 at the end.
    const auto next = [&]() -> int {
        if (!index)
            return nextAll < list.size() ? static_cast<int>(nextAll++) : -1;
        const int c = nextChip < chips->size() ? (*chips)[nextChip] : -1;
        const int o = nextOwned < owned->size() ? (*owned)[nextOwned] : -1;
        if (c < 0 && o < 0)
            return -1;
        if (o < 0 || (c >= 0 && c < o)) {
            ++nextChip;
            return c;
        }
        ++nextOwned;
        return o;
    };
    DRect previous;
    int previousId = 0, previousAt = -2;
    for (int at = next(); at >= 0; at = next()) {
        const AvoidanceObject& record = list[static_cast<std::size_t>(at)];
        DRect r = record.rect;
        const int t = record.objectId;
        Drawable* x = registry.Get(t);
        Drawable* xOwner = x ? registry.Get(x->GetOwnerId()) : nullptr;
        bool skip = false;
        if (x && x->GetMeshIndex() != -1 &&
            (x->GetMeshIndex() == net || x->GetMeshIndex() == joined))
            skip = true;
        else if (!onPinNet && (!x || x->GetObjectType() != kObjectChip) &&
                 (!xOwner || xOwner != wireOwner))
            skip = true;
        else if (t != 0 &&
                 std::find(std::begin(excluded), std::end(excluded), t) != std::end(excluded))
            skip = true;
        if (!skip && x && x->GetObjectType() == kObjectCompoundWire && t == previousId &&
            previousAt == at - 1) {
            bool lineUp = (vertical && CoordsEqual(r.left, previous.left, 0, 2)) ||
                          (!vertical && level && CoordsEqual(r.top, previous.top, 1, 2));
            if (lineUp) {
                r = DRect(std::min(r.left, previous.left), std::min(r.top, previous.top),
                          std::max(r.right, previous.right), std::max(r.bottom, previous.bottom));
            } else {
                skip = true;
            }
        }
        previous = r;
        previousId = t;
        previousAt = at;
        if (!skip && !visit(r))
            return;
    }
}

} // namespace

WireRouter::SheetPass::SheetPass() {
    ++g_ownerIndex.passes;
}

WireRouter::SheetPass::~SheetPass() {
    if (--g_ownerIndex.passes == 0) {
        g_ownerIndex.list = nullptr;
        g_ownerIndex.ids.clear();
        g_ownerIndex.chips.clear();
        g_ownerIndex.byOwner.clear();
    }
}

WireRouter::ObstacleScope::ObstacleScope(WireRouter& router) : m_router(router) {
    if (m_router.m_obstacleScopes++ == 0)
        m_router.m_countedWire = nullptr;
}

WireRouter::ObstacleScope::~ObstacleScope() {
    if (--m_router.m_obstacleScopes == 0) {
        m_router.m_countedWire = nullptr;
        m_router.m_countedList = nullptr;
        for (std::vector<DRect>& rects : m_router.m_counting)
            rects.clear();
    }
}

const std::vector<DRect>& WireRouter::CountingObstacles(CompoundWire* wire,
                                                        const AvoidanceList& list,
                                                        int direction) {
    if (m_countedWire != wire || m_countedList != &list || m_countedSize != list.size()) {
        m_countedWire = wire;
        m_countedList = &list;
        m_countedSize = list.size();
        for (int d = 0; d < 3; ++d) {
            m_counted[d] = false;
            m_counting[d].clear();
        }
    }
    std::vector<DRect>& rects = m_counting[direction];
    if (!m_counted[direction]) {
        WalkCountingObstacles(wire, list, direction == 0, direction == 1, [&](const DRect& r) {
            rects.push_back(r);
            return true;
        });
        m_counted[direction] = true;
    }
    return rects;
}

double WireRouter::FreeLength(CompoundWire* wire, const DPoint& p1, const DPoint& p2) {
    const double length = PointDistance(p1, p2);
    const AvoidanceList* list = wire ? wire->GetAvoidanceList() : nullptr;
    if (!list || list->empty())
        return length;
    const bool vertical = p1.x == p2.x;
    const double slope = vertical ? 0.0 : (p2.y - p1.y) / (p2.x - p1.x);
    const bool level = !vertical && slope == 0.0;
    double result = length;
    // The distance to one obstacle that counts; false when the probe cannot go on at all.
    const auto meet = [&](const DRect& r) {
        if (r.PtInRect(p1)) {
            result = 0.0;
            return false;
        }
        if (vertical) {
            if (!(r.left < p1.x && p1.x < r.right))
                return true;
            if (p2.y > p1.y) {
                if (p1.y <= r.top && r.top <= p2.y)
                    result = std::min(result, r.top - p1.y);
            } else if (p2.y <= r.bottom && r.bottom <= p1.y) {
                result = std::min(result, p1.y - r.bottom);
            }
        } else {
            if (!level) {
                result = 0.0;
                return false;
            }
            if (!(r.top < p1.y && p1.y < r.bottom))
                return true;
            if (p2.x > p1.x) {
                if (p1.x <= r.left && r.left <= p2.x)
                    result = std::min(result, r.left - p1.x);
            } else if (p2.x <= r.right && r.right <= p1.x) {
                result = std::min(result, p1.x - r.right);
            }
        }
        return true;
    };
    if (m_obstacleScopes > 0) {
        for (const DRect& r : CountingObstacles(wire, *list, vertical ? 0 : level ? 1 : 2))
            if (!meet(r))
                break;
        return result;
    }
    WalkCountingObstacles(wire, *list, vertical, level, meet);
    return result;
}

// ---- StraightLineRouter --------------------------------------------------------

bool StraightLineRouter::Route(const DPoint&, const DPoint&, std::vector<DPoint>&) {
    return true;
}

// ---- HorizVertRouter -----------------------------------------------------------

bool HorizVertRouter::StartFacesAway(const DPoint& s, const DPoint& e) const {
    Contact* c = m_wire ? m_wire->GetEndContact(0) : nullptr;
    if (!c)
        return false;
    const std::string& side = c->GetOrientation();
    return (e.x <= s.x && side == "right") || (e.x > s.x && side == "left");
}

HorizVertRouter::EndInfo HorizVertRouter::MeasureEnd(int end, const DPoint& exit) {
    EndInfo info;
    if (!m_routingWholeWire || !m_wire)
        return info;
    Drawable* owner = m_wire->GetEndOwner(end);
    DRect bounds;
    if (!owner || !OwnerBounds(*owner, bounds))
        return info;
    info.height = bounds.Height();
    info.width = bounds.Width();
    Contact* contact = m_wire->GetEndContact(end);
    if (!contact || !IsChipPinContactType(contact->GetContactType()))
        return info;
    chip* c = dynamic_cast<chip*>(owner);
    if (!c)
        c = dynamic_cast<chip*>(owner->GetOwner());
    if (!c)
        return info;
    WireSheet* sheet = GetActiveWireSheet();
    DRect outline = c->GetSheetRect();
    outline.NormalizeRect();
    double typeText = sheet ? sheet->ChipTypeTextHeight(*c) : 0.0;
    double nameLabel = sheet ? sheet->ChipNameLabelHeight(*c) : 0.0;
    info.upperMargin = outline.top - typeText - 0.9;
    info.lowerMargin = outline.bottom + nameLabel + 0.9;
    info.isPin = true;
    info.preferUpper = FreeLength(m_wire, exit, DPoint(exit.x, info.upperMargin)) <
                       FreeLength(m_wire, exit, DPoint(exit.x, info.lowerMargin));
    return info;
}

bool HorizVertRouter::MoveIsFree(const DPoint& from, const DPoint& to) {
    return FreeLength(m_wire, from, to) >= PointDistance(from, to);
}

bool HorizVertRouter::Route(const DPoint& s, const DPoint& e, std::vector<DPoint>& points) {
    if ((CoordsEqual(s.x, e.x, 0, 0) || CoordsEqual(s.y, e.y, 1, 0)) &&
        FreeLength(m_wire, s, e) == PointDistance(s, e))
        return true;
    const bool endIsRight = e.x - s.x > 0;
    const bool endIsBelow = e.y - s.y > 0;
    int g = m_horizontalFirst ? 2 : 1;
    if (m_routingWholeWire && StartFacesAway(s, e))
        g = 1;
    const EndInfo start = MeasureEnd(0, s);
    const EndInfo endInfo = MeasureEnd(1, e);
    const DPoint pixel = WiringLayer().GetPixelSize();

    std::vector<DPoint> local;
    DPoint endMoved = e, pinCorner = e;
    int attempt = -1; // the attempt that succeeded: 0, or i + 1 after fallback i
    if (StaircaseRoute(s, e, g, local)) {
        attempt = 0;
    } else {
        bool blocked[4] = {false, false, false, false};
        bool used[4] = {false, false, false, false};
        // The sideways moves of the end (case 2) and of the start (case 3),
        // with the further vertical move of a pin end; false when blocked.
        auto endSideways = [&](DPoint& eMoved, DPoint& corner) {
            DPoint from = eMoved;
            double step = endInfo.isPin ? 0.9 : 2 * pixel.x + endInfo.width / 2;
            eMoved.x += endIsRight ? step : -step;
            eMoved.Sync();
            if (!MoveIsFree(from, eMoved))
                return false;
            if (endInfo.isPin) {
                corner = eMoved;
                eMoved.y =
                    endInfo.preferUpper ? endInfo.upperMargin - 0.9 : endInfo.lowerMargin + 0.9;
                eMoved.Sync();
                if (!MoveIsFree(corner, eMoved))
                    return false;
                used[2] = true;
            }
            return true;
        };
        auto startSideways = [&](DPoint& sMoved, std::vector<DPoint>& list) {
            DPoint from = sMoved;
            double step = start.isPin ? 0.9 : 2 * pixel.x + start.width / 2;
            sMoved.x += endIsRight ? -step : step;
            sMoved.Sync();
            if (!MoveIsFree(from, sMoved))
                return false;
            list.push_back(sMoved);
            if (start.isPin) {
                DPoint corner = sMoved;
                sMoved.y = start.preferUpper ? start.upperMargin - 0.9 : start.lowerMargin + 0.9;
                sMoved.Sync();
                if (!MoveIsFree(corner, sMoved))
                    return false;
                list.push_back(sMoved);
                used[3] = true;
            }
            return true;
        };
        for (int i = 0; i < 5 && attempt < 0; ++i) {
            const int kind = i % 4;
            if (blocked[kind])
                continue;
            DPoint sMoved = s, eMoved = e, corner = e;
            local.clear();
            bool free = true;
            switch (kind) {
            case 0: {
                if (endInfo.isPin) {
                    eMoved.y = endInfo.preferUpper ? endInfo.upperMargin : endInfo.lowerMargin;
                } else {
                    double step = ((i + 4) / 4) * (2 * pixel.y + endInfo.height / 2);
                    eMoved.y += endIsBelow ? step : -step;
                }
                eMoved.Sync();
                free = MoveIsFree(e, eMoved);
                break;
            }
            case 1: {
                if (start.isPin) {
                    sMoved.y = start.preferUpper ? start.upperMargin : start.lowerMargin;
                } else {
                    double step = ((i + 3) / 4) * (2 * pixel.y + start.height / 2);
                    sMoved.y += endIsBelow ? -step : step;
                }
                sMoved.Sync();
                free = MoveIsFree(s, sMoved);
                local.push_back(sMoved);
                break;
            }
            case 2: {
                free = endSideways(eMoved, corner);
                if (free && endInfo.isPin && used[2] && !used[3])
                    free = startSideways(sMoved, local);
                break;
            }
            case 3: {
                free = startSideways(sMoved, local);
                if (free && start.isPin && used[3] && !used[2])
                    free = endSideways(eMoved, corner);
                break;
            }
            }
            if (!free) {
                blocked[kind] = true;
                continue;
            }
            if (StaircaseRoute(sMoved, eMoved, g, local)) {
                attempt = i + 1;
                endMoved = eMoved;
                pinCorner = corner;
            }
        }
        if (attempt < 0)
            return m_routingWholeWire && ChannelRoute(s, e, points);
    }
    if (attempt != 0 && (attempt % 2 == 1 || (start.isPin && endInfo.isPin))) {
        local.push_back(endMoved);
        if (endInfo.isPin)
            local.push_back(pinCorner);
    }
    points.insert(points.end(), local.begin(), local.end());
    return true;
}

bool HorizVertRouter::StaircaseRoute(const DPoint& p1, const DPoint& p2, int g,
                                     std::vector<DPoint>& out) {
    const bool goRight = p2.x - p1.x > 0;
    const bool goDown = p2.y - p1.y > 0;
    DPoint c = p1, q = p1, t = p2;
    if (g == 2) {
        double run = FreeLength(m_wire, p1, DPoint(p2.x, p1.y));
        q = Toward(q, goRight ? run : -run, 0);
        t = DPoint(p1.x, t.y);
    } else {
        double run = FreeLength(m_wire, p1, DPoint(p1.x, p2.y));
        q = Toward(q, 0, goDown ? run : -run);
        t = DPoint(t.x, p1.y);
    }
    std::vector<DPoint> corners;
    GrafUtil& layer = WiringLayer();
    for (int turn = 0; turn < 10; ++turn) {
        if (PointsCoincide(c, p2)) {
            out.insert(out.end(), corners.begin(), corners.end());
            return true;
        }
        double h = 0;
        if (g == 1) {
            c = Step(q, t, 1, h);
            q = Toward(c, goRight ? h : -h, 0);
            t = DPoint(c.x, p2.y);
            g = 2;
        } else {
            c = Step(q, t, 0, h);
            q = Toward(c, 0, goDown ? h : -h);
            t = DPoint(p2.x, c.y);
            g = 1;
        }
        if (c != p1 && c != p2) {
            c = layer.SnapToPixel(c);
            corners.push_back(c);
        }
    }
    return false;
}

// Walks from p toward t along `axis` (1: y, 0: x) in steps of two pixels and keeps the point
// whose run across, to t's other coordinate, is the longest free one; a run that is free all
// the way ends the walk. run is that run's length. The walk stops where the wire cannot move
// on along the axis.
DPoint HorizVertRouter::Step(const DPoint& p, const DPoint& t, int axis, double& run) {
    const auto along = [axis](const DPoint& v) { return axis == 0 ? v.x : v.y; };
    const auto across = [axis](const DPoint& v) { return axis == 0 ? v.y : v.x; };
    // The point across from r at t's other coordinate, and r moved along to `to`.
    const auto runEnd = [axis, &t](const DPoint& r) {
        return axis == 0 ? DPoint(r.x, t.y) : DPoint(t.x, r.y);
    };
    const auto movedTo = [axis](const DPoint& r, double to) {
        return axis == 0 ? DPoint(to, r.y) : DPoint(r.x, to);
    };
    const double pixel = along(WiringLayer().GetPixelSize());
    double best = 0;
    DPoint b = p, r = p;
    if (CoordsEqual(along(r), along(t), axis, 1)) {
        double free = FreeLength(m_wire, r, runEnd(r));
        if (free == std::fabs(across(r) - across(t))) {
            best = free;
            b = r;
        }
    } else {
        while (!CoordsEqual(along(r), along(t), axis, 1)) {
            double free = FreeLength(m_wire, r, runEnd(r));
            if (free == std::fabs(across(r) - across(t))) {
                best = free;
                b = r;
                break;
            }
            if (free >= best) {
                best = free;
                b = r;
            }
            const double to = along(t) > along(r) ? std::min(along(r) + 2 * pixel, along(t))
                                                  : std::max(along(r) - 2 * pixel, along(t));
            DPoint next = movedTo(r, to);
            if (FreeLength(m_wire, r, next) == 0)
                break;
            r = next;
        }
    }
    run = best;
    return b;
}

// The staircase and its variants found no way: a path of horizontal and vertical runs along
// channels between the obstacles, on the lines that keep kClearance off their edges, with the
// fewest turns (then the shortest). Searched within the ends' box grown by kReach.
bool HorizVertRouter::ChannelRoute(const DPoint& s, const DPoint& e, std::vector<DPoint>& out) {
    constexpr double kClearance = 0.5, kReach = 12.0, kTurnCost = 5.0;
    const AvoidanceList* list = m_wire ? m_wire->GetAvoidanceList() : nullptr;
    if (!list)
        return false;
    GrafUtil& layer = WiringLayer();
    const DRect box(std::min(s.x, e.x) - kReach, std::min(s.y, e.y) - kReach,
                    std::max(s.x, e.x) + kReach, std::max(s.y, e.y) + kReach);
    std::vector<double> xs{s.x, e.x, box.left, box.right}, ys{s.y, e.y, box.top, box.bottom};
    for (const AvoidanceObject& record : *list) {
        DRect r = record.rect;
        r.NormalizeRect();
        for (double x : {r.left - kClearance, r.right + kClearance})
            if (x > box.left && x < box.right)
                xs.push_back(layer.SnapToPixel(DPoint(x, s.y)).x);
        for (double y : {r.top - kClearance, r.bottom + kClearance})
            if (y > box.top && y < box.bottom)
                ys.push_back(layer.SnapToPixel(DPoint(s.x, y)).y);
    }
    for (std::vector<double>* axis : {&xs, &ys}) {
        std::sort(axis->begin(), axis->end());
        axis->erase(std::unique(axis->begin(), axis->end()), axis->end());
    }
    const int nx = static_cast<int>(xs.size()), ny = static_cast<int>(ys.size());
    const auto indexOf = [](const std::vector<double>& axis, double v) {
        return static_cast<int>(std::lower_bound(axis.begin(), axis.end(), v) - axis.begin());
    };
    const int si = indexOf(xs, s.x), sj = indexOf(ys, s.y);
    const int ei = indexOf(xs, e.x), ej = indexOf(ys, e.y);
    const auto at = [&](int i, int j) { return DPoint(xs[i], ys[j]); };
    // Whether the run from node (i, j) one line on in direction d is free: 0 right, 1 down,
    // 2 left, 3 up (worked out once).
    const int di[4] = {1, 0, -1, 0}, dj[4] = {0, 1, 0, -1};
    std::vector<signed char> freeRun(static_cast<std::size_t>(nx) * ny * 4, -1);
    const auto runFree = [&](int i, int j, int d) {
        signed char& known = freeRun[(static_cast<std::size_t>(j) * nx + i) * 4 + d];
        if (known < 0)
            known = MoveIsFree(at(i, j), at(i + di[d], j + dj[d])) ? 1 : 0;
        return known == 1;
    };
    // Dijkstra over (node, direction of arrival).
    using State = std::tuple<double, int, int, int>; // cost, i, j, direction
    std::vector<double> cost(static_cast<std::size_t>(nx) * ny * 4,
                             std::numeric_limits<double>::max());
    std::vector<int> from(cost.size(), -1);
    const auto key = [&](int i, int j, int d) {
        return (static_cast<std::size_t>(j) * nx + i) * 4 + static_cast<std::size_t>(d);
    };
    std::priority_queue<State, std::vector<State>, std::greater<State>> open;
    for (int d = 0; d < 4; ++d) {
        cost[key(si, sj, d)] = 0;
        open.emplace(0.0, si, sj, d);
    }
    int reached = -1;
    while (!open.empty()) {
        const auto [c, i, j, d] = open.top();
        open.pop();
        if (c > cost[key(i, j, d)])
            continue;
        if (i == ei && j == ej) {
            reached = d;
            break;
        }
        for (int nd = 0; nd < 4; ++nd) {
            const int ni = i + di[nd], nj = j + dj[nd];
            if (ni < 0 || nj < 0 || ni >= nx || nj >= ny || (nd + 2) % 4 == d || !runFree(i, j, nd))
                continue;
            const double step = PointDistance(at(i, j), at(ni, nj)) + (nd == d ? 0 : kTurnCost);
            const std::size_t k = key(ni, nj, nd);
            if (c + step < cost[k]) {
                cost[k] = c + step;
                from[k] = static_cast<int>(key(i, j, d));
                open.emplace(c + step, ni, nj, nd);
            }
        }
    }
    if (reached < 0)
        return false;
    // Back from the end: a corner wherever the direction changes.
    std::vector<DPoint> corners;
    int k = static_cast<int>(key(ei, ej, reached));
    while (from[static_cast<std::size_t>(k)] >= 0) {
        const int previous = from[static_cast<std::size_t>(k)];
        if (previous % 4 != k % 4 && (previous / 4) != static_cast<int>(key(si, sj, 0) / 4)) {
            const int node = previous / 4;
            corners.push_back(at(node % nx, node / nx));
        }
        k = previous;
    }
    std::reverse(corners.begin(), corners.end());
    out.insert(out.end(), corners.begin(), corners.end());
    return true;
}
