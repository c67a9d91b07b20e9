/*
 * Builds a device on the sheet, keeps its geometry, clock values and IO cells, and drives its
 * routing run. Construction loads the device resources first and then lets the ChipServices hooks
 * attach a meter and cells; later calls use the meter when there is one and a stored flag or
 * nothing otherwise. Load order and the active flag are checked against the other chips in
 * ChipManager. RouteChip collects netlists and drawn wires from the modules, feeds them to a fresh
 * router in a fixed order and reports the outcome. The chopper table is shared by all chips with
 * the same code range.
 */
#include "circuit/chip.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_set>

#include "circuit/ChipManager.h"
#include "circuit/ComponentManager.h"
#include "foundation/GrafUtil.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"
#include "foundation/ip_parse.h"

// The order matters: the type is checked before the library is asked for it, and the resources are
// in place before MakeChipClocks receives the chip. The frequencies are still 0 at that moment,
// because SetDefaultClocks runs later. The service hooks come last, so they get a chip whose name,
// position, resources and clocks are already set.
chip::chip(int chipType, double x, double y, const ChipDefaults& defaults) : m_chipType(chipType) {
    if (!IsValidChipType(chipType))
        throw KvError("Unknown chip type " + std::to_string(chipType) + ".");
    m_resources = Singleton<DeviceLibrary>::Instance().Load(chipType);
    m_clocks = MakeChipClocks(*this);
    m_objectType = kObjectChip;
    m_name = "Chip1";
    m_position = DPoint(x, y);
    UseOffsetNulling = defaults.useOffsetNulling ? 1 : 0;
    SetDefaultClocks(defaults);
    ChipServices& services = Singleton<ChipServices>::Instance();
    if (services.createResourcePanel)
        m_panel = services.createResourcePanel(*this);
    if (services.createIOCells)
        services.createIOCells(*this);
}

// The router goes first: it may still refer to the chip's cells.
chip::~chip() {
    m_router.reset();
    m_ioCells.clear();
    // Freed here, the meter goes while the chip's clocks still exist. Left to the implicit member
    // destruction it would go after them, since m_panel is declared before m_clocks.
    m_panel.reset();
}

// With a meter its own state is the answer, so a panel opened through the meter is reported even
// though m_resourcePanelOpen was not changed.
bool chip::IsResourcePanelOpen() const {
    return m_panel ? m_panel->IsExpanded() : m_resourcePanelOpen;
}

void chip::SetResourcePanelOpen(bool open) {
    m_resourcePanelOpen = open;
    if (!m_panel)
        return;
    if (open)
        m_panel->Expand();
    else
        m_panel->Collapse();
}

bool chip::CanAccommodateCam(Drawable& cam) {
    auto& test = Singleton<ChipServices>::Instance().canAccommodateCam;
    return test ? test(*this, cam) : false;
}

std::string chip::BuildRamTransferTriggerMessage() {
    auto& build = Singleton<ChipServices>::Instance().buildRamTransferTriggerMessage;
    return build ? build(*this) : std::string();
}

std::string chip::ResetRamTransferTriggers() {
    auto& reset = Singleton<ChipServices>::Instance().resetRamTransferTriggers;
    return reset ? reset(*this) : std::string();
}

void chip::MoveBy(int dx, int dy) {
    DPoint d(dx, dy);
    if (m_grafUtil) {
        // Converting both the offset and pixel (0, 0) and subtracting cancels the layer's origin,
        // so only the scale remains. At 4 pixels per sheet unit, dx = 8 gives d.x = 2.
        DPoint origin = m_grafUtil->DeviceToWorld(0, 0, false);
        d = m_grafUtil->DeviceToWorld(dx, dy, false) - origin;
    }
    m_position += d;
    m_addr1LabelRect = DRect(m_addr1LabelRect.left + d.x, m_addr1LabelRect.top + d.y,
                             m_addr1LabelRect.right + d.x, m_addr1LabelRect.bottom + d.y);
    // The device outline moves by the raw pixel offset, not by d, so hit tests follow the move
    // before the next drawing sets the outline again.
    m_devLeft += dx;
    m_devRight += dx;
    m_devTop += dy;
    m_devBottom += dy;
    if (m_panel)
        m_panel->OffsetRects(dx, dy);
}

void chip::PaintResourcePanel(GrafUtil& layer) {
    if (!m_panel)
        return;
    // A chip at (10, 20) has the body 10..50 by 20..50; its panel then spans x 50..56.5 and the
    // anchor x 49.25..50, both y 22..48.
    const DRect body = GetSheetRect();
    const double top = body.top + 2.0, bottom = body.bottom - 2.0;
    const IRect panel = layer.WorldToDeviceRect(DRect(body.right, top, body.right + 6.5, bottom));
    const IRect anchor = layer.WorldToDeviceRect(DRect(body.right - 0.75, top, body.right, bottom));
    m_panel->SetRects(panel, anchor);
    m_panel->Paint(layer);
}

int chip::GetBandThickness(int chipOutlineOption) const {
    // Integer division: a 150 pixel wide outline gives a band of 10. Under 15 pixels the result is
    // 0, and HitTestHeader then finds no point in the band.
    return chipOutlineOption == 1 ? 2 : (m_devRight - m_devLeft) / 15;
}

bool chip::HitTestHeader(int x, int y, int chipOutlineOption) const {
    return x >= m_devLeft && x < m_devRight && y >= m_devTop &&
           y < m_devTop + GetBandThickness(chipOutlineOption);
}

void chip::AdoptIOCell(std::unique_ptr<Drawable> cell) {
    if (!cell)
        return;
    cell->SetOwner(this);
    m_ioCells.push_back(std::move(cell));
}

std::unique_ptr<Drawable> chip::ReleaseIOCell(const Drawable* cell) {
    for (auto it = m_ioCells.begin(); it != m_ioCells.end(); ++it)
        if (it->get() == cell) {
            // The pointer is moved out before the erase, which would otherwise destroy the cell.
            // The erase also invalidates the iterator, so the loop must end here.
            std::unique_ptr<Drawable> held = std::move(*it);
            m_ioCells.erase(it);
            return held;
        }
    return nullptr;
}

// Sets the values of both families whatever the chip type. Frequencies are stored beside their
// divisors and the setters do not recompute them, so code that changes a divisor must also set the
// matching frequency. With a 4000 kHz master the system clocks become 4000 and the choppers 1000.
void chip::SetDefaultClocks(const ChipDefaults& d) {
    // Divisors 1 everywhere, the chopper at a quarter of the master clock.
    m_zMaster = m_nMaster = d.masterClockKHz;
    m_zSystemDiv = 1;
    m_zSystemFreq = m_zMaster;
    m_zChopperDiv = 4;
    m_zChopperFreq = m_zMaster / 4;
    m_zClockDiv.fill(1);
    m_nSys1Div = m_nSys2Div = 1;
    m_nSys1Freq = m_nSys2Freq = m_nMaster;
    m_nChopperDiv = 4;
    m_nChopperFreq = m_nMaster / 4;
    m_nClockDiv.fill(1);
    m_nSystemBase.fill(1);
    m_nDelay4 = m_nDelay5 = 0;
}

int chip::ContainsPoint(int x, int y, int mode) const {
    if (mode == 1)
        return 0;
    // For an outline from left 10 to right 50 the accepted x values are 8 to 51.
    return x >= m_devLeft - 2 && x < m_devRight + 2 && y >= m_devTop - 2 && y < m_devBottom + 2;
}

DPoint chip::GetCenter() const {
    return DPoint(m_position.x + kSheetWidth / 2, m_position.y + kSheetHeight / 2);
}

std::string chip::GetInfoText() {
    return m_name + " (" + GetChipTypeName(m_chipType) + ")";
}

bool chip::CanAccommodate(const ShoppingListArray& lists, std::string* shortage) const {
    ComponentManager manager;
    // The shortage name comes from the same manager object that made the check, and the caller's
    // string is left untouched on success.
    bool ok = manager.CanChipAccommodate(m_resources, lists);
    if (!ok && shortage)
        *shortage = manager.GetShortageName();
    return ok;
}

int chip::GetNumOfCamsLockedInPositionInCab(int n) const {
    const CAB* cab = GetCab(n);
    return cab ? cab->NumOfCamsLockedInPositionInCab : 0;
}

int chip::GetCabHwLoc(int n) const {
    const CAB* cab = GetCab(n);
    return cab ? cab->CAB_HW_Loc : kCabLocNone;
}

bool chip::SetCabHwLoc(int n, int location) {
    CAB* cab = GetCab(n);
    if (!cab || location < kCabLocNone || location > kCabLocSW)
        return false;
    cab->CAB_HW_Loc = location;
    return true;
}

bool chip::IsLoadOrderAvailable(int n) const {
    if (n < 1 || n > kMaxLoadOrder)
        return false;
    for (chip* other : Singleton<ChipManager>::Instance().GetChips())
        if (other != this && other->GetLoadOrder() == n)
            return false;
    return true;
}

// The other chips are cleared before this one is set, so two are not flagged at once. Only chips
// whose flag changes are invalidated. Deactivating a chip does not activate another, so there may
// be no active chip.
void chip::SetActive(bool active) {
    if (active)
        for (chip* other : Singleton<ChipManager>::Instance().GetChips())
            if (other != this && other->m_active) {
                other->m_active = false;
                other->Invalidate();
            }
    if (m_active != active) {
        m_active = active;
        Invalidate();
    }
}

DRect chip::GetSheetRect() const {
    return DRect(m_position.x, m_position.y, m_position.x + kSheetWidth,
                 m_position.y + kSheetHeight);
}

void chip::SetDeviceRect(int left, int top, int right, int bottom) {
    m_devLeft = left;
    m_devTop = top;
    m_devRight = right;
    m_devBottom = bottom;
}

void chip::GetDeviceRect(int& left, int& top, int& right, int& bottom) const {
    left = m_devLeft;
    top = m_devTop;
    right = m_devRight;
    bottom = m_devBottom;
}

// ---- clocks ----

double chip::GetZephanClockDivisor(int clock) const {
    // An index out of range reads as 0, not as the neutral divisor 1; a caller that divides by the
    // result has to keep the index in range.
    return clock >= 0 && clock < 4 ? m_zClockDiv[clock] : 0.0;
}

void chip::SetZephanClockDivisor(int clock, double d) {
    if (clock >= 0 && clock < 4)
        m_zClockDiv[clock] = d;
}

double chip::GetNimbClockDivisor(int clock) const {
    return clock >= 0 && clock < 6 ? m_nClockDiv[clock] : 0.0;
}

void chip::SetNimbClockDivisor(int clock, double d) {
    if (clock >= 0 && clock < 6)
        m_nClockDiv[clock] = d;
}

unsigned char chip::GetNimbClockSystemBase(int clock) const {
    return clock >= 0 && clock < 6 ? m_nSystemBase[clock] : 0;
}

void chip::SetNimbClockSystemBase(int clock, unsigned char sys1) {
    if (clock >= 0 && clock < 6)
        m_nSystemBase[clock] = sys1;
}

double GetChipClockFrequency(const chip& c, const SystemClockUse& use) {
    return c.Clocks().SimulationFrequency(use);
}

double GetChipClockFrequency(const chip& c) {
    auto& use = Singleton<ChipServices>::Instance().systemClockUse;
    return GetChipClockFrequency(c, use ? use(c) : SystemClockUse{});
}

// ---- chopper divisor table ----

namespace {

// Builds the sorted list of distinct products for a code range, or returns the one built earlier.
// The reference stays valid after the lock is released, because std::map does not move its
// elements on insertion and entries are neither changed nor erased once stored.
const std::vector<ChopperDivisorEntry>& ChopperTable(int first, int last) {
    // The tables are constants of the code ranges; each is built once.
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::vector<ChopperDivisorEntry>> tables;
    std::lock_guard<std::mutex> lock(mutex);
    auto key = std::make_pair(first, last);
    auto it = tables.find(key);
    if (it != tables.end())
        return it->second;
    std::vector<ChopperDivisorEntry> table;
    std::unordered_set<int> seen;
    auto factor = [](int c) { return c == 0 ? 1 : 2 * c; };
    // A negative first code, or a last code below the first, leaves the table empty, and every
    // lookup in it then reports "not offered".
    for (int i = first; first >= 0 && i <= last; ++i)
        for (int k = first; k <= last; ++k) {
            int product = factor(i) * factor(k);
            // The first pair found for a product is kept, so the smallest first code wins. Codes 0
            // to 2 have the factors 1, 2 and 4: product 4 is stored as (0, 2), while (1, 1) and
            // (2, 0) are dropped, and the table holds 1, 2, 4, 8 and 16.
            if (seen.insert(product).second)
                table.push_back({product, i, k});
        }
    // FindChopperDivisor searches by halves and needs this ascending order. Divisors are distinct
    // here, so the sort has no ties to settle.
    std::sort(table.begin(), table.end(),
              [](const ChopperDivisorEntry& a, const ChopperDivisorEntry& b) {
                  return a.divisor < b.divisor;
              });
    return tables.emplace(key, std::move(table)).first->second;
}

} // namespace

const std::vector<ChopperDivisorEntry>& chip::GetChopperDivisorTable() const {
    return ChopperTable(m_resources.GetChopperFirstCode(), m_resources.GetChopperLastCode());
}

int chip::FindChopperDivisor(int d) const {
    const auto& table = GetChopperDivisorTable();
    // lower_bound stops at the first divisor not below d, hence the equality test afterwards. In
    // the table 1, 2, 4, 8, 16 a d of 8 gives index 3, while 3 stops at 4 and gives -1.
    auto it = std::lower_bound(table.begin(), table.end(), d,
                               [](const ChopperDivisorEntry& e, int v) { return e.divisor < v; });
    return it != table.end() && it->divisor == d ? static_cast<int>(it - table.begin()) : -1;
}

ChopperDivisorEntry chip::LookUpChopperDivisorEntry(int d) const {
    int index = FindChopperDivisor(d);
    return index < 0 ? ChopperDivisorEntry{} : GetChopperDivisorTable()[index];
}

// ---- routing ----

int chip::NewRouterIndex(const Drawable& object) {
    // The filler in element 0 makes an index equal to its position in the list, starting from 1.
    // The list outlives a routing run: if one run takes indices 1 to 3, the next starts at 4, so
    // an old index is not given to another object.
    if (m_routedObjects.empty())
        m_routedObjects.push_back(1);
    m_routedObjects.push_back(object.GetObjectId());
    return static_cast<int>(m_routedObjects.size()) - 1;
}

namespace {

// A bound on the sub-netlists asked of one module, against a module that never
// answers "none".
constexpr int kMaxSubNetlists = 1000;

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        // The cast is required, since isspace is undefined for negative char values.
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

} // namespace

// Tokens are compared as text and not interpreted: three name the source, and each further three
// name one receiving end. "A 1 x B 2 y" and "A 1 x C 3 z B 2 y" become the single line "A 1 x B 2
// y C 3 z". A line with fewer than three tokens is dropped; one with exactly three stays as a
// source without ends.
void chip::CompleteWireInterConnectionLines(LineArray& lines) {
    struct Merged {
        std::vector<std::string> source;
        std::vector<std::vector<std::string>> ends;
    };
    std::vector<Merged> merged;
    for (const std::string& line : lines) {
        std::vector<std::string> t = Tokens(line);
        if (t.size() < 3)
            continue;
        std::vector<std::string> source(t.begin(), t.begin() + 3);
        auto it = std::find_if(merged.begin(), merged.end(),
                               [&](const Merged& m) { return m.source == source; });
        if (it == merged.end()) {
            merged.push_back({source, {}});
            // push_back may reallocate the vector, so the iterator is taken anew.
            it = merged.end() - 1;
        }
        for (std::size_t i = 3; i < t.size(); i += 3) {
            // The min keeps the last group inside the line when fewer than three tokens are left;
            // the shorter group is kept as an end of its own.
            std::vector<std::string> end(t.begin() + i, t.begin() + std::min(i + 3, t.size()));
            if (std::find(it->ends.begin(), it->ends.end(), end) == it->ends.end())
                it->ends.push_back(end);
        }
    }
    lines.clear();
    for (const Merged& m : merged) {
        std::string line;
        for (const auto& tok : m.source)
            line += (line.empty() ? "" : " ") + tok;
        for (const auto& end : m.ends)
            for (const auto& tok : end)
                line += " " + tok;
        lines.push_back(line);
    }
}

RouteChipResult chip::RouteChip() {
    return RouteChip(Singleton<RoutingServices>::Instance());
}

RouteChipResult chip::RouteChip(const RoutingServices& services) {
    RouteChipResult result;
    // This exit comes before the reset, so a skipped chip keeps the router of its previous run.
    if (IsSkipped()) {
        result.status = RouteStatus::Skipped;
        return result;
    }
    // The old router is dropped before a new one is requested, so GetRouter gives null when none
    // can be made. After a failed vtRoute the new router stays available.
    m_router.reset();
    const std::string part = GetChipTypeName(m_chipType);
    if (!services.routers) {
        result.message = "No router is available for the " + part + " chip " + m_name + ".";
        return result;
    }
    m_router = services.routers->CreateRouter(*this);
    if (!m_router) {
        result.message = "No router is available for the " + part + " chip " + m_name + ".";
        return result;
    }
    std::vector<RoutableModule*> modules;
    if (services.modules)
        modules = services.modules->ModulesOnChip(*this);

    // Sub-netlists of the ordinary CAMs, with their look-up values.
    for (RoutableModule* m : modules) {
        if (!m || m->GetDrawable().GetObjectType() != kObjectCam)
            continue;
        m->ClearRouterIndices();
        for (int n = 1; n <= kMaxSubNetlists; ++n) {
            LineArray lines;
            bool hasLut = false;
            std::vector<int> lut;
            if (!m->GetChosenSubNetlist(n, lines, hasLut, lut))
                break;
            // The index is taken before the CAB is looked at, so a sub-netlist without a CAB uses
            // one up too, and the module receives one index for each sub-netlist in order.
            int index = NewRouterIndex(m->GetDrawable());
            m->AddRouterIndex(index);
            // A sub-netlist without a CAB is not handed in; any other CAB number is,
            // and the router reports one outside 1 to 4.
            int cab = m->GetCabOfSubNetlist(n);
            if (cab == 0)
                continue;
            m_router->vtSubNetList(lines, cab, index, *m);
            ++result.subNetlists;
            // The values are passed without an index or CAB, right after the sub-netlist they came
            // with; keep the two calls together.
            if (hasLut)
                m_router->vLutValues(lut);
        }
    }
    // The IO cells' netlists, as one list.
    LineArray ioLines;
    for (RoutableModule* m : modules) {
        // Every module that is not an ordinary CAM is handled here. Its look-up values and CAB are
        // not used, and its netlists do not count in result.subNetlists.
        if (!m || m->GetDrawable().GetObjectType() == kObjectCam)
            continue;
        m->ClearRouterIndices();
        for (int n = 1; n <= kMaxSubNetlists; ++n) {
            LineArray lines;
            bool hasLut = false;
            std::vector<int> lut;
            if (!m->GetChosenSubNetlist(n, lines, hasLut, lut))
                break;
            m->AddRouterIndex(NewRouterIndex(m->GetDrawable()));
            ioLines.insert(ioLines.end(), lines.begin(), lines.end());
        }
    }
    if (!ioLines.empty())
        m_router->vIOCellNetList(ioLines);
    // The drawn connections.
    LineArray wic;
    for (RoutableModule* m : modules) {
        if (!m)
            continue;
        LineArray routes = m->getMyRoutes();
        wic.insert(wic.end(), routes.begin(), routes.end());
    }
    // Merging runs over the routes of all modules together, so wires from one source reach the
    // router as one line even when different modules supplied them. wireLines therefore counts
    // merged lines, not drawn ones.
    CompleteWireInterConnectionLines(wic);
    for (const std::string& line : wic) {
        m_router->vtWireInterConnections(line);
        ++result.wireLines;
    }
    // Routing starts only after all netlists and wires are handed in. A negative result means
    // failure; zero and above count as routed.
    if (m_router->vtRoute() < 0) {
        result.status = RouteStatus::Failed;
        result.message = m_router->GetFailureText();
        if (result.message.empty())
            result.message = "The chip " + m_name + " (" + part + ") could not be routed.";
    } else {
        result.status = RouteStatus::Routed;
    }
    return result;
}
