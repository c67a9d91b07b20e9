#include "circuit/ChipManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "circuit/ObjectRegistry.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"

bool ChipFromPoint::Test(const chip& c) const {
    DRect r = c.GetSheetRect();
    return m_point.x >= r.left && m_point.x < r.right && m_point.y >= r.top && m_point.y < r.bottom;
}

ChipManager::ChipManager() {
    // The registry and the device library must outlive the chips at program exit.
    Singleton<ObjectRegistry>::Instance();
    Singleton<DeviceLibrary>::Instance();
}

ChipManager::~ChipManager() = default;

namespace {

int LowestFree(const std::set<int>& taken, int from, int to) {
    for (int v = from; v <= to; ++v)
        if (!taken.count(v))
            return v;
    return -1;
}

} // namespace

// Address1 (ID1) and Address2 (ID2) are both addresses on the one configuration
// bus the chips share, so they come from one space: a chip's ID1 and ID2 may not
// equal any address of another chip (a stream for Address1 2 would otherwise also
// reach a chip whose Address2 is 2). A chip's own two addresses may be equal.
void ChipManager::MakeUnique(chip& c) {
    m_fixUps.clear();
    std::set<int> addresses, orders;
    std::set<std::string> names;
    for (const auto& [id, other] : m_chips) {
        if (other.get() == &c)
            continue;
        addresses.insert(other->GetID1());
        addresses.insert(other->GetID2());
        orders.insert(other->GetLoadOrder());
        names.insert(other->GetName());
    }
    std::string name = c.GetName();
    if (name.empty() || names.count(name)) {
        std::string fresh =
            MakeUniqueObjectName(name.empty() ? "Chip" : name, c.GetObjectId(),
                                 [&](const std::string& n, int) { return !names.count(n); });
        m_fixUps += "Chip name " + name + " changed to " + fresh + ".\n";
        c.SetName(fresh);
    }
    auto fixAddress = [&](const char* label, int value, const std::set<int>& taken) {
        if (!taken.count(value))
            return value;
        int v = LowestFree(taken, 1, 255);
        if (v < 0)
            v = LowestFree(taken, 0, 0);
        if (v < 0)
            return value; // 256 chips: nothing left to give
        m_fixUps += c.GetName() + ": " + label + " " + std::to_string(value) + " changed to " +
                    std::to_string(v) + ".\n";
        return v;
    };
    c.SetID1(fixAddress("Addr1", c.GetID1(), addresses));
    std::set<int> takenForId2 = addresses;
    if (c.GetID1() != c.GetID2() && addresses.count(c.GetID2()))
        takenForId2.insert(c.GetID1()); // a replacement Addr2 does not repeat the own Addr1
    c.SetID2(fixAddress("Addr2", c.GetID2(), takenForId2));
    if (c.IsActive() && GetActiveChip()) {
        m_fixUps += c.GetName() + ": not active, " + GetActiveChip()->GetName() + " is.\n";
        c.SetActive(false);
    }
    if (orders.count(c.GetLoadOrder()) || c.GetLoadOrder() < 1 ||
        c.GetLoadOrder() > chip::kMaxLoadOrder) {
        int v = LowestFree(orders, 1, chip::kMaxLoadOrder);
        if (v > 0) {
            m_fixUps += c.GetName() + ": load order " + std::to_string(c.GetLoadOrder()) +
                        " changed to " + std::to_string(v) + ".\n";
            c.SetLoadOrder(v);
        }
    }
}

chip* ChipManager::AddChip(std::unique_ptr<chip> c) {
    if (!c)
        return nullptr;
    MakeUnique(*c);
    chip* raw = c.get();
    m_chips[raw->GetObjectId()] = std::move(c);
    for (ChipObserver* o : std::vector<ChipObserver*>(m_observers))
        o->OnChipAdded(*raw);
    return raw;
}

bool ChipManager::RemoveChip(chip* c) {
    auto it = std::find_if(m_chips.begin(), m_chips.end(),
                           [&](const auto& entry) { return entry.second.get() == c; });
    if (it == m_chips.end())
        return false;
    if (std::find(m_removing.begin(), m_removing.end(), c) != m_removing.end())
        return false; // an observer asked again for the chip being removed
    m_removing.push_back(c);
    for (ChipObserver* o : std::vector<ChipObserver*>(m_observers))
        o->OnChipRemoved(*c);
    m_removing.erase(std::find(m_removing.begin(), m_removing.end(), c));
    // An observer may have removed chips itself: find the chip again.
    it = std::find_if(m_chips.begin(), m_chips.end(),
                      [&](const auto& entry) { return entry.second.get() == c; });
    if (it != m_chips.end())
        m_chips.erase(it);
    return true;
}

void ChipManager::DeleteAllChips() {
    while (!m_chips.empty())
        RemoveChip(m_chips.begin()->second.get());
}

std::vector<chip*> ChipManager::GetChips() const {
    std::vector<chip*> out;
    for (const auto& [id, c] : m_chips)
        out.push_back(c.get());
    return out;
}

bool ChipManager::Contains(const chip* c) const {
    for (const auto& [id, own] : m_chips)
        if (own.get() == c)
            return true;
    return false;
}

chip* ChipManager::FindChipById(int id) const {
    for (const auto& [key, c] : m_chips)
        if (c->GetObjectId() == id)
            return c.get();
    return nullptr;
}

chip* ChipManager::FindChip(const ChipFinder& finder) const {
    for (const auto& [id, c] : m_chips)
        if (finder.Test(*c))
            return c.get();
    return nullptr;
}

chip* ChipManager::GetActiveChip() const {
    for (const auto& [id, c] : m_chips)
        if (c->IsActive())
            return c.get();
    return nullptr;
}

void ChipManager::AddObserver(ChipObserver* o) {
    if (o && std::find(m_observers.begin(), m_observers.end(), o) == m_observers.end())
        m_observers.push_back(o);
}

void ChipManager::RemoveObserver(ChipObserver* o) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), o), m_observers.end());
}

// ---- placement ----

namespace {

bool Overlaps(const DRect& a, const DRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

DRect Grown(const DRect& r, double d) {
    return DRect(r.left - d, r.top - d, r.right + d, r.bottom + d);
}

} // namespace

namespace {

std::vector<DRect> OtherChipAreas(const chip& self) {
    std::vector<DRect> areas;
    for (chip* other : Singleton<ChipManager>::Instance().GetChips())
        if (other != &self)
            areas.push_back(Grown(other->GetSheetRect(), ChipPlacement::kGap));
    return areas;
}

bool FreeAmong(const std::vector<DRect>& areas, double x, double y) {
    DRect candidate(x, y, x + chip::kSheetWidth, y + chip::kSheetHeight);
    for (const DRect& r : areas)
        if (Overlaps(candidate, r))
            return false;
    return true;
}

} // namespace

namespace {
PlacementDrag g_placementDrag = nullptr;

// Moves the object by the offset through the drag; false without one.
bool DragBy(Drawable& object, const DPoint& offset) {
    return g_placementDrag && g_placementDrag(object, offset);
}
} // namespace

void SetPlacementDrag(PlacementDrag drag) {
    g_placementDrag = drag;
}

PlacementDrag GetPlacementDrag() {
    return g_placementDrag;
}

bool ChipPlacement::IsFree(double x, double y) const {
    return FreeAmong(OtherChipAreas(m_chip), x, y);
}

DPoint ChipPlacement::FindFreePlace() const {
    const double stepX = chip::kSheetWidth + kGap, stepY = chip::kSheetHeight + kGap;
    const std::vector<DRect> areas = OtherChipAreas(m_chip);
    for (double y = kGap; y + chip::kSheetHeight <= kSheetExtent; y += stepY)
        for (double x = kGap; x + chip::kSheetWidth <= kSheetExtent; x += stepX)
            if (FreeAmong(areas, x, y))
                return DPoint(x, y);
    throw KvError("No available space for chip placement.");
}

void ChipPlacement::Place() {
    DPoint p = FindFreePlace();
    m_chip.MoveTo(p.x, p.y);
}

DPoint ChipPlacement::ChooseSpot(double x, double y, bool findClosest) const {
    if (!std::isfinite(x) || !std::isfinite(y))
        throw KvError("The chip position is not a number.");
    const std::vector<DRect> areas = OtherChipAreas(m_chip);
    if (FreeAmong(areas, x, y))
        return DPoint(x, y);
    if (!findClosest)
        throw KvError("A chip cannot be placed over another chip.");
    // Nearest free spot on a grid of one sheet unit around the wanted place.
    double bestD = std::numeric_limits<double>::max(), bx = 0, by = 0;
    const int radius = 400;
    for (int dy = -radius; dy <= radius; dy += 1)
        for (int dx = -radius; dx <= radius; dx += 1) {
            double d = double(dx) * dx + double(dy) * dy;
            if (d < bestD && FreeAmong(areas, x + dx, y + dy)) {
                bestD = d;
                bx = x + dx;
                by = y + dy;
            }
        }
    if (bestD == std::numeric_limits<double>::max())
        throw KvError("No available space for chip placement.");
    return DPoint(bx, by);
}

void ChipPlacement::PlaceNew(double x, double y, bool findClosest) {
    const DPoint spot = ChooseSpot(x, y, findClosest);
    m_chip.MoveTo(spot.x, spot.y);
}

void ChipPlacement::PlaceAt(double x, double y, bool findClosest) {
    if (!std::isfinite(x) || !std::isfinite(y))
        throw KvError("The chip position is not a number.");
    // The drag decides where the chip may stand; only a nearest place is chosen first.
    const DPoint spot = findClosest ? ChooseSpot(x, y, true) : DPoint(x, y);
    const DPoint now = m_chip.GetPosition();
    if (DragBy(m_chip, DPoint(spot.x - now.x, spot.y - now.y)))
        return;
    PlaceNew(spot.x, spot.y, false);
}

bool CamPlacement::IsFree(double x, double y) const {
    return IsFreeWithGap(x, y, 0.0);
}

bool CamPlacement::IsFreeWithGap(double x, double y, double gap) const {
    DRect candidate(x, y, x + m_width, y + m_height);
    if (m_chip) {
        DRect area = m_chip->GetSheetRect();
        if (candidate.left < area.left || candidate.top < area.top ||
            candidate.right > area.right || candidate.bottom > area.bottom)
            return false;
    }
    const DRect kept = Grown(candidate, gap);
    for (const DRect& r : m_obstacles)
        if (Overlaps(kept, r))
            return false;
    return true;
}

DPoint CamPlacement::FindFreePlace() const {
    DRect area = m_chip ? m_chip->GetSheetRect()
                        : DRect(0, 0, ChipPlacement::kSheetExtent, ChipPlacement::kSheetExtent);
    // A place off the other objects by the gap first, so that wires pass between them.
    for (double gap : {kGap, 0.0})
        for (double y = area.top; y + m_height <= area.bottom; y += 1.0)
            for (double x = area.left; x + m_width <= area.right; x += 1.0)
                if (IsFreeWithGap(x, y, gap))
                    return DPoint(x, y);
    throw KvError("No available space for CAM placement.");
}

std::optional<DPoint> CamPlacement::FindClosestPlace(double x, double y, double gap) const {
    // The nearest free place lies where each coordinate is the wanted one or puts an edge of
    // the CAM against an edge of the area or, the gap away, of an obstacle.
    std::vector<double> xs{x}, ys{y};
    if (m_chip) {
        const DRect area = m_chip->GetSheetRect();
        xs.insert(xs.end(), {area.left, area.right - m_width});
        ys.insert(ys.end(), {area.top, area.bottom - m_height});
    }
    for (const DRect& r : m_obstacles) {
        xs.insert(xs.end(), {r.left - gap - m_width, r.right + gap});
        ys.insert(ys.end(), {r.top - gap - m_height, r.bottom + gap});
    }
    std::optional<DPoint> best;
    double bestDistance = std::numeric_limits<double>::max();
    for (double cy : ys)
        for (double cx : xs) {
            const double d = (cx - x) * (cx - x) + (cy - y) * (cy - y);
            if (d < bestDistance && IsFreeWithGap(cx, cy, gap)) {
                bestDistance = d;
                best = DPoint(cx, cy);
            }
        }
    return best;
}

DPoint CamPlacement::ChooseSpot(double x, double y, bool findClosest) const {
    if (!std::isfinite(x) || !std::isfinite(y))
        throw KvError("The CAM position is not a number.");
    if (IsFree(x, y))
        return DPoint(x, y);
    if (!findClosest)
        throw KvError("The CAM cannot be placed there.");
    // The nearest place the full gap off its neighbours, unless that lies further than the
    // CAM's size away while a place one unit off them lies within it; without either, a
    // place that touches them.
    const double near = std::max(m_width, m_height);
    std::optional<DPoint> p = FindClosestPlace(x, y, kGap);
    if (!p || std::hypot(p->x - x, p->y - y) > near)
        if (std::optional<DPoint> closer = FindClosestPlace(x, y, 1.0);
            closer && (!p || std::hypot(closer->x - x, closer->y - y) <= near))
            p = closer;
    if (!p)
        p = FindClosestPlace(x, y, 0.0);
    if (!p)
        throw KvError("No available space for CAM placement.");
    return *p;
}

void CamPlacement::PlaceNew(double x, double y, bool findClosest) {
    const DPoint spot = ChooseSpot(x, y, findClosest);
    m_cam.SetPosition(DPoint(spot.x - m_corner.x, spot.y - m_corner.y));
}

void CamPlacement::PlaceAt(double x, double y, bool findClosest) {
    if (!std::isfinite(x) || !std::isfinite(y))
        throw KvError("The CAM position is not a number.");
    const DPoint spot = findClosest ? ChooseSpot(x, y, true) : DPoint(x, y);
    // The chip that the CAM lands in is the one under its middle, as for a drag.
    const DPoint middle(spot.x + m_width / 2, spot.y + m_height / 2);
    if (m_cam.GetOwner() && !Singleton<ChipManager>::Instance().FindChip(ChipFromPoint(middle)))
        throw KvError("The CAM cannot be placed there.");
    const DPoint now = m_cam.GetPosition();
    if (DragBy(m_cam, DPoint(spot.x - m_corner.x - now.x, spot.y - m_corner.y - now.y)))
        return;
    PlaceNew(spot.x, spot.y, false);
}
