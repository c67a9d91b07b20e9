/*
 * Keeps a list of rows about one chip's components and paints them as a panel that opens from a
 * small button. A recount routes the chip, walks its component tables and its CAMs' shopping
 * lists, and sums the power while it builds the rows. Paint recounts only when the meter is dirty,
 * then fits the panel and gives each row its device rectangle. The pointer methods test against
 * those rectangles, so they depend on the last painting. The selection belongs to the sheet and is
 * read afresh for the colours and icons.
 */
#include "checks/ResourceMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "checks/CheckBitmaps.h"
#include "checks/DesignRuleIssues.h"
#include "checks/DesignRules.h"
#include "circuit/ObjectRegistry.h"
#include "document/Preferences.h"
#include "document/SchematicSheet.h"
#include "foundation/CFormat.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"

namespace {

// Component types the meter does not list.
bool SkipChipRow(const std::string& name) {
    return name == "swap" || name == "CABbus" || name == "ComparatorBus" || name == "choppercell";
}
bool SkipCabRow(const std::string& name) {
    return name == "swap" || name == "CABbus";
}

// The two-character code of a hardware CAB location 1..4.
const char* LocationCode(int location) {
    static const char* const codes[] = {"01", "11", "10", "00"};
    // The codes do not follow binary order: location 2 gives "11" and location 3 gives "10". A
    // location outside 1..4 gives "--".
    return location >= 1 && location <= 4 ? codes[location - 1] : "--";
}

// The right and bottom edges are left out, so touching rows never share a point: with rows at
// 10..22 and 22..34, y = 22 belongs to the second.
bool Contains(const IRect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

IRect Grown(const IRect& r, long by) {
    return IRect{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// An empty rectangle is ignored instead of stretching the result to its corner.
IRect Union(const IRect& a, const IRect& b) {
    if (a.IsRectEmpty())
        return b;
    if (b.IsRectEmpty())
        return a;
    return IRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

IRect Offset(const IRect& r, int dx, int dy) {
    return IRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

SchematicSheet* Sheet() {
    return SchematicSheet::GetActiveSheet();
}

// Gives false without an active sheet or for a null object, so the painting code can pass on what
// GetCam returns without a test.
bool IsSelected(const Drawable* object) {
    SchematicSheet* sheet = Sheet();
    return sheet && object && sheet->IsSelected(object);
}

// Scans the whole registry and also returns IO cells, so callers filter by object type and fetch
// the list once, outside their loops.
std::vector<CAMg*> CamsOf(const chip& c) {
    std::vector<CAMg*> out;
    auto& registry = Singleton<CAMManager>::Instance();
    for (auto it = registry.Begin(); it != registry.End(); ++it)
        if ((*it)->GetOwner() == &c)
            out.push_back(*it);
    return out;
}

// The frequency (MHz) a CAB component of a CAM runs at: of the CAM's clocks A
// to D that are assigned to a chip clock, the slowest for op-amps and the
// fastest for everything else; 0 without one.
double ComponentFrequency(CAMg& cam, const std::string& name, const std::vector<double>& clocks) {
    const bool opamp = name.find("opamp") != std::string::npos;
    double f = 0.0;
    for (char letter = 'a'; letter <= 'd'; ++letter) {
        const int x = cam.GetChipClockAssignment(std::string(1, letter));
        if (x < 0 || x >= static_cast<int>(clocks.size()))
            continue;
        const double fx = clocks[static_cast<std::size_t>(x)];
        // A clock of 0 counts as unassigned; otherwise it would win as the slowest clock of an
        // op-amp.
        if (fx == 0.0)
            continue;
        // With assigned clocks of 4, 1 and 0 MHz an op-amp component gets 1 and a capacitor gets
        // 4. The test for f == 0 accepts the first usable clock.
        if (f == 0.0 || (opamp ? fx < f : fx > f))
            f = fx;
    }
    return f;
}

// Returns a reference to the one static pointer, so that the setter and the reader below share it
// without a global variable.
const DisplayPagePrefs*& DisplayPointer() {
    static const DisplayPagePrefs* display = nullptr;
    return display;
}

// The bitmaps of a row's unit icons: free, used, used by a selected CAM.
struct IconSet {
    const char* name;
    int free, used, selected;
};
constexpr IconSet kIcons[] = {
    {"cap", CheckBitmap::kCapFree, CheckBitmap::kCapUsed, CheckBitmap::kCapSelected},
    {"opamp", CheckBitmap::kOpampFree, CheckBitmap::kOpampUsed, CheckBitmap::kOpampSelected},
    {"comp", CheckBitmap::kCompFree, CheckBitmap::kCompUsed, CheckBitmap::kCompSelected},
    {"SAR", CheckBitmap::kSarFree, CheckBitmap::kSarUsed, CheckBitmap::kSarSelected},
};

// Whether a name is found here decides how its row is drawn: null makes it a text row with a count
// instead of unit icons.
const IconSet* IconsOf(const std::string& name) {
    for (const IconSet& set : kIcons)
        if (name == set.name)
            return &set;
    return nullptr;
}

// A bitmap that is not there counts as 0 x 0, so the widths summed from it stay usable; callers
// that divide by its height test it first.
ISize BitmapSize(int id) {
    const RgbImage* image = GetCheckBitmap(id);
    return image ? ISize{image->width, image->height} : ISize{0, 0};
}

constexpr KvColour kCabLineColour = 0x646496; // red 150, green 100, blue 100
constexpr double kTextScale = 2.0 / 3.0;
constexpr double kClockTextScale = 0.5;

} // namespace

// ---- helpers ------------------------------------------------------------------------------

std::vector<double> ChipClockFrequenciesMHz(const chip& c) {
    // The position in the list is the chip clock's number, which clock assignments and clock-use
    // tables are matched against, so no clock may be left out. 16000 kHz becomes 16.
    std::vector<double> out;
    for (int i = 0; i < c.Clocks().ClockCount(); ++i)
        out.push_back(DesignRules::PresentChipClockKHz(c, i) * 0.001);
    return out;
}

int IoCellDirection(const CAMg& cell) {
    // The first contact of type 20 or 27 decides. IoCellPower reads 0 as input and 1 as output; -1
    // means that neither type was found.
    for (const auto& contact : cell.GetContacts()) {
        if (contact->GetContactType() == 20)
            return 0;
        if (contact->GetContactType() == 27)
            return 1;
    }
    return -1;
}

std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    // Each byte is one code point: 0xB1 becomes the two bytes C2 B1. The unsigned type keeps bytes
    // above 127 from turning negative. Convert a text only once, when it is drawn or measured,
    // since a second pass would encode those two bytes again.
    for (unsigned char ch : text)
        AppendUtf8(out, ch);
    return out;
}

void SetResourceMeterDisplay(const DisplayPagePrefs* display) {
    // Only the pointer is kept, so the preferences must outlive their use here; null brings back
    // the defaults.
    DisplayPointer() = display;
}

const DisplayPagePrefs& ResourceMeterDisplay() {
    static const DisplayPagePrefs defaults;
    return DisplayPointer() ? *DisplayPointer() : defaults;
}

// ---- ResourceData -------------------------------------------------------------------------

void ResourceData::SetPower(const std::string& name, int number, double value) {
    m_name = name;
    m_number = number;
    m_value = value;
    m_total = 0;
    m_used = 0;
}

void ResourceData::SetComponent(const std::string& name, int number, int total, int used) {
    m_name = name;
    m_number = number;
    m_total = total;
    m_used = used;
}

void ResourceData::SetCab(const std::string& location, bool locked, int number) {
    m_name = "CAB";
    m_location = location;
    m_locked = locked;
    m_number = number;
    m_total = -1;
    m_used = -1;
    m_value = 0.0;
}

// The two lists run in parallel: entry n of one belongs to entry n of the other. A CAM may be
// added more than once, for instance once for each CAB it takes units from.
void ResourceData::AddCam(CAMg* cam, int units) {
    m_cams.push_back(cam);
    m_units.push_back(units);
}

CAMg* ResourceData::GetCam(int n) const {
    return n >= 0 && n < GetCamCount() ? m_cams[static_cast<std::size_t>(n)] : nullptr;
}

int ResourceData::GetCamUnits(int n) const {
    return n >= 0 && n < GetCamCount() ? m_units[static_cast<std::size_t>(n)] : 0;
}

void ResourceData::GetInfo(std::string& name, int& number, int& total, int& used) const {
    name = m_name;
    number = m_number;
    total = m_total;
    used = m_used;
}

std::vector<int> ResourceData::GetClocksInUse() const {
    std::vector<int> clocks;
    // The index is the clock's number, and both 0 and -1 mean not in use: {0, 2, -1, 1} gives
    // clocks 1 and 3.
    for (std::size_t j = 0; j < m_clockUse.size(); ++j)
        if (m_clockUse[j] != 0 && m_clockUse[j] != -1)
            clocks.push_back(static_cast<int>(j));
    return clocks;
}

bool ResourceData::ContainsPoint(int x, int y) const {
    return Contains(m_rect, x, y);
}

bool ResourceData::HasIcons() const {
    return !IsPowerRow() && !IsCabHeader() && IconsOf(m_name) != nullptr;
}

std::string ResourceData::GetValueText() const {
    // The text is Latin-1, with the plus-minus sign as one byte, and shows a tolerance of 30
    // percent: 120 mW reads 120, the sign, then 36mW. It must pass through Latin1ToUtf8 before it
    // is drawn.
    if (IsPowerRow())
        return CFormat("%.0f\xB1%.0fmW", m_value, 0.3 * m_value);
    if (IsCabHeader() || HasIcons())
        return {};
    // A component with a single unit is described in words; one with 4 units of which 3 are used
    // reads "(3 / 4)".
    if (m_total == 1)
        return m_used != 0 ? "in use" : "available";
    return CFormat("(%d / %d)", m_used, m_total);
}

std::string ResourceData::GetLabelText() const {
    // The label is shortened when the value grows long: 500 mW makes 9 characters and keeps
    // "Power: ", while 1000 mW makes 10 and gets "Pow: ".
    if (IsPowerRow())
        return GetValueText().size() < 10 ? "Power: " : "Pow: ";
    if (IsCabHeader())
        return m_name + " " + std::to_string(m_number) + " (LOC " + m_location + ")";
    return "  " + m_name + ": ";
}

// ---- ResourceMeter: state ------------------------------------------------------------------

ResourceMeter::ResourceMeter() {
    m_objectType = kObjectResourceMeter;
}

ResourceMeter::~ResourceMeter() {
    m_rows.clear();
}

chip* ResourceMeter::GetOwnerChip() const {
    return dynamic_cast<chip*>(GetOwner());
}

void ResourceMeter::SetOwner(Drawable* owner) {
    // With an owner that is not a chip the table stays as it is, and GetOwnerChip returns null, on
    // which painting, recounting and clicks do nothing.
    if (auto* c = dynamic_cast<chip*>(owner))
        m_power.LoadTable(c->GetChipData());
    Drawable::SetOwner(owner);
}

void ResourceMeter::Invalidate() {
    SchematicSheet* sheet = Sheet();
    if (!GetOwnerChip() || !sheet)
        return;
    // The open panel and the collapsed button cover different areas, so both are repainted;
    // otherwise a toggle would leave the old one on the screen. The 4 extra pixels take in what is
    // drawn along the edges.
    sheet->InvalidateDeviceRect(Grown(Union(m_panel, m_anchor), 4), true);
}

int ResourceMeter::ContainsPoint(int x, int y) {
    return Contains(m_expanded ? m_panel : m_anchor, x, y) ? 1 : 0;
}

void ResourceMeter::Expand() {
    if (m_expanded)
        return;
    m_expanded = true;
    // Recount does nothing while the meter is collapsed, so the rows may be out of date by now;
    // the next painting builds them again.
    m_dirty = true;
    Invalidate();
}

void ResourceMeter::Collapse() {
    if (!m_expanded)
        return;
    m_expanded = false;
    Invalidate();
}

// Moves everything that the pointer methods test along with the panel, so that hits stay right
// until the next painting. A new device rectangle kept by the meter has to be added here.
void ResourceMeter::OffsetRects(int dx, int dy) {
    for (IRect* r : {&m_panel, &m_anchor, &m_rowsArea, &m_drawnPanel, &m_toggle})
        *r = Offset(*r, dx, dy);
    for (auto& row : m_rows)
        row->SetRect(Offset(row->GetRect(), dx, dy));
}

void ResourceMeter::SetRects(const IRect& panel, const IRect& anchor) {
    m_panel = panel;
    m_anchor = anchor;
}

// ---- the recount ----------------------------------------------------------------------------

RouteChipResult ResourceMeter::RecountNow() {
    // Preset because Recount can return early, in which case the caller would otherwise receive
    // the result of an earlier routing.
    m_lastRouting = RouteChipResult{RouteStatus::Skipped, {}, 0, 0};
    Recount();
    return m_lastRouting;
}

void ResourceMeter::Recount() {
    chip* c = GetOwnerChip();
    // m_busy is set while AddCabRows routes, so a recount asked for during the routing returns
    // here instead of clearing the rows being built. An early return leaves m_dirty set, and the
    // next painting tries again.
    if (!m_expanded || m_busy || !c || Singleton<DesignRuleIssues>::Instance().IsBusy())
        return;
    // The total is a member that the steps below add to, so it has to be started afresh here,
    // before any of them runs.
    m_totalPower = m_power.GetGlobalPower();
    m_rows.clear();

    const std::vector<double> clocks = ChipClockFrequenciesMHz(*c);
    const double chopper = c->Clocks().ChopperFrequency() * 0.001;
    m_totalPower += m_power.GetClockedPower("chopper_divider", chopper);
    // Every chip clock is charged for its divider, used or not; even at 0 MHz the entry's fixed
    // current counts. The clock lines inside the CABs are charged separately in AddCabRows.
    for (double f : clocks)
        m_totalPower += m_power.GetClockedPower("ABCD_divider", f);

    AddChipRows(*c, clocks);
    AddCabRows(*c, clocks);
    m_totalPower += IoCellPower(*c);

    auto power = std::make_unique<ResourceData>();
    power->SetPower("Power", -1, m_totalPower);
    // Built last, because the total is complete only now, but placed first so that it heads the
    // panel.
    m_rows.insert(m_rows.begin(), std::move(power));
    m_dirty = false;
}

void ResourceMeter::AddChipRows(chip& c, const std::vector<double>&) {
    const std::vector<CAMg*> cams = CamsOf(c);
    for (const auto& [name, type] : c.GetChipData().GetChipComponents()) {
        if (SkipChipRow(name))
            continue;
        auto row = std::make_unique<ResourceData>();
        row->SetComponent(name, -1, type.GetCount(), type.GetCount() - type.GetFree());
        // Used units are the count less the free ones: 4 with 1 free charges 3. These chip-wide
        // components are charged without a clock frequency.
        m_totalPower += (type.GetCount() - type.GetFree()) * m_power.GetPower(name);
        for (CAMg* cam : cams) {
            if (cam->GetObjectType() != kObjectCam)
                continue;
            const ShoppingListArray lists = cam->CollectShoppingLists();
            // cabList[i] names the CAB that lists[i] draws from; stopping at the shorter of the
            // two keeps the index valid in both. At chip level the units of all a CAM's CABs are
            // taken.
            for (std::size_t i = 0; i < cam->cabList.size() && i < lists.size(); ++i)
                for (const ComponentType& entry : lists[i].GetEntries())
                    if (entry.GetName() == name)
                        row->AddCam(cam, entry.GetCount());
        }
        m_rows.push_back(std::move(row));
    }
}

void ResourceMeter::AddCabRows(chip& c, const std::vector<double>& clocks) {
    // Route first, so that the headers show where the router placed each CAB.
    // Painting must go on whatever the routing does: a failure shows "--".
    bool routed = false;
    // Blocks a nested Recount during the routing. The handler below catches everything and does
    // not rethrow, so the flag is cleared on each path.
    m_busy = true;
    try {
        m_lastRouting = c.RouteChip();
        routed = m_lastRouting.ok() && c.GetRouter() != nullptr;
    } catch (...) {
        m_lastRouting = RouteChipResult{};
        m_lastRouting.message = "The chip " + c.GetName() + " could not be routed.";
        routed = false;
    }
    m_busy = false;

    const std::vector<CAMg*> cams = CamsOf(c);
    // The op-amps have one power entry for each power mode, chosen by the chip's setting; other
    // components use their own name as the key.
    const std::string key = c.IsLowPower() ? "opamp_00" : "opamp_11";
    // CABs are numbered from 1, and the same n is compared with the numbers in a CAM's cabList.
    for (int n = 1; n <= c.GetChipData().GetCabCount(); ++n) {
        const CAB& cab = *c.GetCab(n);
        auto header = std::make_unique<ResourceData>();
        header->SetCab(routed ? LocationCode(c.GetCabHwLoc(n)) : "--",
                       cab.NumOfCamsLockedInPositionInCab > 0, n);
        header->SetClockUse(cab.clockUse);
        // Charged for each CAB: a clock used in two CABs counts twice. A clock number beyond the
        // chip's list is charged at 0 MHz, which leaves only its fixed current.
        for (int j : header->GetClocksInUse())
            m_totalPower += m_power.GetClockedPower(
                "clock",
                j < static_cast<int>(clocks.size()) ? clocks[static_cast<std::size_t>(j)] : 0.0);
        // The header lists its CAMs with 0 units: it needs them for its colour, its clock list and
        // clicks, not for a count.
        for (CAMg* cam : cams)
            if (cam->GetObjectType() == kObjectCam &&
                std::find(cam->cabList.begin(), cam->cabList.end(), n) != cam->cabList.end())
                header->AddCam(cam, 0);
        m_rows.push_back(std::move(header));

        for (const auto& [name, type] : cab.components) {
            if (SkipCabRow(name))
                continue;
            auto row = std::make_unique<ResourceData>();
            row->SetComponent(name, n, type.GetCount(), type.GetCount() - type.GetFree());
            const std::string powerKey = name == "opamp" ? key : name;
            for (int id : cab.camIds) {
                auto* cam = dynamic_cast<CAMg*>(GetObjectById(id));
                // An id may no longer lead to a CAM of this chip; a null object, an IO cell or a
                // CAM of another chip is passed over.
                if (!cam || cam->GetObjectType() != kObjectCam || cam->GetOwner() != &c)
                    continue;
                const ShoppingListArray lists = cam->CollectShoppingLists();
                const double f = ComponentFrequency(*cam, name, clocks);
                for (std::size_t i = 0; i < cam->cabList.size() && i < lists.size(); ++i) {
                    // A CAM can spread over several CABs; only its share in this one counts here,
                    // so that nothing is charged twice.
                    if (cam->cabList[i] != n)
                        continue;
                    for (const ComponentType& entry : lists[i].GetEntries())
                        if (entry.GetName() == name) {
                            // Charged from the CAMs' lists rather than the CAB's used count,
                            // because each CAM runs at its own frequency: 3 units at 2 mW each add
                            // 6 mW.
                            m_totalPower += entry.GetCount() * m_power.GetClockedPower(powerKey, f);
                            row->AddCam(cam, entry.GetCount());
                        }
                }
            }
            m_rows.push_back(std::move(row));
        }
    }
}

double ResourceMeter::IoCellPower(chip& c) const {
    double sum = 0.0;
    const bool nimb = c.IsNimb();
    for (CAMg* cell : CamsOf(c)) {
        if (cell->GetObjectType() == kObjectCam)
            continue;
        const int direction = IoCellDirection(*cell);
        // Without a direction the prefix is empty, and a key such as "_filter" reads 0 unless the
        // table holds it.
        const std::string prefix = direction == 0 ? "input" : direction > 0 ? "output" : "";
        LineArray lines;
        int location = 0;
        // Sub-netlists are numbered from 1, and the first call that returns false ends the walk.
        for (int n = 1; cell->GetSubNetlist(n, lines, location); ++n)
            for (const std::string& line : lines) {
                auto has = [&line](const char* word) {
                    return line.find(word) != std::string::npos;
                };
                if (!nimb) {
                    // The word tests are independent of one another, so a line that contains both
                    // "filter" and "amp" adds both blocks. "buffer" shares the filter entry and
                    // "amp" the chopper entry; a voltage line counts its entry twice.
                    if (has("voltage"))
                        sum += 2 * m_power.GetPower(prefix + "_d2s_11");
                    if (has("filter"))
                        sum += m_power.GetPower(prefix + "_filter");
                    if (has("buffer"))
                        sum += m_power.GetPower(prefix + "_filter");
                    if (has("chopper"))
                        sum += m_power.GetPower(prefix + "_chopper");
                    if (has("amp"))
                        sum += m_power.GetPower(prefix + "_chopper");
                } else {
                    if (has("choppercell"))
                        sum += m_power.GetPower(prefix + "_chopper");
                    // Both words must stand in the same line: "filter" or "hold" alone adds
                    // nothing on these chips.
                    if (has("KVx7Type1") && has("filter"))
                        sum += m_power.GetPower(prefix + "_ioOpamp");
                    if (has("KVx7Type1") && has("hold"))
                        sum += m_power.GetPower(prefix + "_ioOpamp");
                }
            }
    }
    return sum;
}

// ---- painting --------------------------------------------------------------------------------

KvColour ResourceMeter::GetTextColour() const {
    const DisplayPagePrefs& display = ResourceMeterDisplay();
    chip* c = GetOwnerChip();
    // A preference decides whether the panel lights up with the active chip or with the selected
    // one. Paint applies the same rule to the border, so the two must change together.
    const bool highlighted = c && (display.activeChipColours ? c->IsActive() : IsSelected(c));
    return display.colours[highlighted ? kActivePanelText : kInactivePanelText];
}

void ResourceMeter::Paint(GrafUtil& layer) {
    chip* c = GetOwnerChip();
    if (!c)
        return;
    // Counting is put off until painting, so several changes in a row cost one recount, and a
    // collapsed meter costs no routing.
    if (m_dirty)
        Recount();
    const DisplayPagePrefs& display = ResourceMeterDisplay();
    const bool highlighted = display.activeChipColours ? c->IsActive() : IsSelected(c);
    const KvColour border =
        display.colours[highlighted ? kActiveChipBorder : kInactiveChipBorder];
    // The background follows the selection in either colour mode, unlike the border and the text.
    const KvColour fill =
        display.colours[IsSelected(c) ? kSelectedChipBackground : kUnselectedChipBackground];
    const PenSpec pen = layer.SelectPen(border, 1, kPenSolid);
    const BrushSpec brush = layer.SelectBrush(fill);
    if (m_expanded)
        DrawPanel(layer, *c);
    else
        DrawCollapsed(layer, *c);
    layer.SelectPenEx(pen);
    layer.SelectBrushEx(brush);
}

void ResourceMeter::DrawCollapsed(GrafUtil& layer, chip& c) {
    // The button's rectangle is the bitmap's own size, whatever the target draws.
    const int id = c.IsActive() ? CheckBitmap::kOpenActive : CheckBitmap::kOpenInactive;
    const ISize size = BitmapSize(id);
    // The anchor comes in as the rectangle to stand beside: with its top at 100 and bottom at 140
    // the button starts at 110, one pixel to its right. It is then replaced by the button's own
    // rectangle, which ContainsPoint tests while the meter is collapsed.
    const long left = m_anchor.right + 1, top = (m_anchor.top + m_anchor.bottom) / 2 - 10;
    layer.DrawBitmapResource(id, layer.DeviceToWorld(left, top), DPoint(0, 0), true, 0);
    m_anchor = IRect{left, top, left + size.cx, top + size.cy};
    m_toggle = m_anchor;
}

void ResourceMeter::DrawPanel(GrafUtil& layer, chip& c) {
    const FontSpec previousFont = [&] {
        FontSpec font;
        font.face = "Arial";
        font.height = 11; // 8 points on a screen of 96 pixels per inch
        font.weight = 400;
        return layer.SelectFont(font);
    }();
    const bool active = c.IsActive();
    const int closeId = active ? CheckBitmap::kCloseActive : CheckBitmap::kCloseInactive;
    const ISize close = BitmapSize(closeId);
    // Must come before any rectangle taken from m_panel, since it can move the right and bottom
    // edges.
    FitPanel(layer, close);
    m_drawnPanel = m_panel;
    layer.DrawRect(layer.DeviceToWorldRect(m_panel), kShapeBoth);

    // The close button at the top-right corner, the title strip below the top edge.
    m_toggle = IRect{m_panel.right - close.cx, m_panel.top, m_panel.right, m_panel.top + close.cy};
    layer.DrawBitmapResource(closeId, layer.DeviceToWorld(m_toggle.left, m_toggle.top),
                             DPoint(0, 0), true, 0);
    // With the panel's top at 100 and a button 14 high the strip ends at 115 and the rows start at
    // 117. FitPanel repeats this sum and has to change with it.
    const long stripBottom = m_panel.top + close.cy + 1;
    layer.DrawRect(layer.DeviceToWorldRect(IRect{m_panel.left, m_panel.top, m_toggle.left, stripBottom}),
                   kShapeOutline);
    layer.DrawBitmapResource(active ? CheckBitmap::kTitleActive : CheckBitmap::kTitleInactive,
                             layer.DeviceToWorld(m_panel.left + 1, m_panel.top + 1), DPoint(0, 0),
                             true, 0);
    m_rowsArea = IRect{m_panel.left + 2, stripBottom + 2, m_panel.right - 2, m_panel.bottom - 2};
    if (m_rowsArea.IsRectEmpty()) {
        layer.SelectFont(previousFont);
        return;
    }
    layer.DrawRect(layer.DeviceToWorldRect(m_rowsArea), kShapeOutline);

    const KvColour text = GetTextColour();
    const KvColour selected = ResourceMeterDisplay().colours[kSelectedPanelItemText];
    if (!m_rows.empty()) {
        // The 4 pixels before each CAB header come off the rows' share, so
        // that the last row ends inside the area.
        const long headers = std::count_if(m_rows.begin(), m_rows.end(),
                                           [](const auto& row) { return row->IsCabHeader(); });
        // An area 200 high with 10 rows, 2 of them headers, gives (200 - 8) / 10 = 19 pixels a
        // row; rows and gaps then take 198.
        const long height =
            std::max(0L, m_rowsArea.Height() - 4 * headers) / static_cast<long>(m_rows.size());
        long y = m_rowsArea.top;
        for (auto& row : m_rows) {
            if (row->IsCabHeader())
                y += 4;
            // The rectangle is set before DrawRow, which reads its position from the row, and
            // stays there for later clicks.
            row->SetRect(IRect{m_rowsArea.left, y, m_rowsArea.right, y + height});
            y += height;
            DrawRow(layer, *row, text, selected);
            if (row->IsCabHeader()) {
                const PenSpec pen = layer.SelectPen(kCabLineColour, 1, kPenSolid);
                // Lies in the middle of the 4-pixel gap above the header and runs the full width
                // of the panel, beyond the rows' area.
                const long lineY = row->GetRect().top - 2;
                layer.DrawLine(layer.DeviceToWorld(m_panel.left, lineY),
                               layer.DeviceToWorld(m_panel.right, lineY));
                layer.SelectPenEx(pen);
            }
        }
    }
    layer.SelectFont(previousFont);
}

// Adds up in device pixels what DrawRow will put on the row, so a change to a row's drawing needs
// the same change here, or texts will overlap. Widths are rounded up.
long ResourceMeter::RowWidth(GrafUtil& layer, const ResourceData& row) const {
    const double sx = layer.GetScale().x;
    auto width = [&](const std::string& text, double scale) {
        return static_cast<long>(std::ceil(layer.MeasureText(Latin1ToUtf8(text), scale).x * sx));
    };
    FontSpec font;
    layer.GetCurrentFont(font);
    long need = 0;
    if (row.IsCabHeader()) {
        FontSpec bold = font;
        bold.weight = 700;
        // Header labels are drawn bold and wider, so they are measured bold; the plain font
        // returns at once, because the clock list is drawn with it.
        layer.SelectFont(bold);
        const DPoint label = layer.MeasureText(Latin1ToUtf8(row.GetLabelText()), kTextScale);
        layer.SelectFont(font);
        need = static_cast<long>(std::ceil(label.x * sx));
        if (row.IsLocked()) {
            const ISize lock = BitmapSize(CheckBitmap::kPadlock);
            // The padlock is scaled to the label's height and keeps its proportions: a 12 x 16
            // bitmap beside a label 8 pixels high takes 6 pixels.
            if (lock.cy > 0)
                need += static_cast<long>(std::ceil(label.y * layer.GetScale().y * lock.cx / lock.cy));
        }
        const std::vector<int> clocks = row.GetClocksInUse();
        if (!clocks.empty()) {
            std::string list = "CLK: ";
            // Builds the same text that DrawCabClocks draws piece by piece, such as "CLK: 0,2";
            // the space put before it keeps it off the label.
            for (std::size_t n = 0; n < clocks.size(); ++n)
                list += std::to_string(clocks[n]) + (n + 1 < clocks.size() ? "," : "");
            need += width(" " + list, kClockTextScale);
        }
    } else if (row.HasIcons()) {
        need = width(row.GetLabelText(), kTextScale);
        if (const IconSet* set = IconsOf(row.GetName()))
            need += static_cast<long>(std::max(0, row.GetTotal())) * BitmapSize(set->free).cx;
    } else {
        need = width(row.GetLabelText(), kTextScale) + width(row.GetValueText(), kTextScale);
    }
    // The value keeps 0.25 sheet units from the right edge.
    return need + static_cast<long>(std::ceil(0.25 * sx));
}

void ResourceMeter::FitPanel(GrafUtil& layer, ISize close) {
    const ISize title = BitmapSize(CheckBitmap::kTitleActive); // both titles are one size
    long width = title.cx + 1 + close.cx;
    long rowsHeight = 0;
    // "Ag" reaches above and below the baseline, so its height fits any label.
    const long textHeight = static_cast<long>(
        std::ceil(layer.MeasureText("Ag", kTextScale).y * layer.GetScale().y));
    for (const auto& row : m_rows) {
        // The 4 pixels are the 2 on each side between the panel's edge and the rows' area.
        width = std::max(width, RowWidth(layer, *row) + 4);
        rowsHeight += textHeight + (row->IsCabHeader() ? 4 : 0);
    }
    // The panel only grows, from a fixed top-left corner; a size from SetRects that is already
    // large enough is kept.
    m_panel.right = std::max(m_panel.right, m_panel.left + width);
    const long stripBottom = m_panel.top + close.cy + 1;
    // With 10 rows of 13 pixels and 2 headers the rows need 138; DrawPanel takes the 8 off again
    // and is back at 13 a row.
    m_panel.bottom = std::max(m_panel.bottom, stripBottom + 2 + rowsHeight + 2);
}

void ResourceMeter::DrawRow(GrafUtil& layer, ResourceData& row, KvColour text, KvColour selected) {
    const IRect& r = row.GetRect();
    const DPoint topLeft = layer.DeviceToWorld(r.left, r.top);
    DRect valueBox = layer.DeviceToWorldRect(r);
    valueBox.right -= 0.25;

    KvColour colour = text;
    if (row.IsCabHeader()) {
        // A header is highlighted only when all its CAMs are selected, while a component row needs
        // just one. Starting from the count keeps a CAB without CAMs from counting as fully
        // selected.
        bool all = row.GetCamCount() > 0;
        for (int n = 0; n < row.GetCamCount(); ++n)
            all = all && IsSelected(row.GetCam(n));
        if (all)
            colour = selected;
    } else if (!row.IsPowerRow()) {
        for (int n = 0; n < row.GetCamCount(); ++n)
            if (IsSelected(row.GetCam(n)))
                colour = selected;
    }
    const PenSpec pen = layer.SelectPen(colour, 1, kPenSolid);
    FontSpec font;
    layer.GetCurrentFont(font);
    if (row.IsCabHeader()) {
        FontSpec bold = font;
        bold.weight = 700;
        layer.SelectFont(bold);
    }
    const DPoint end = layer.DrawTextAt(Latin1ToUtf8(row.GetLabelText()), topLeft, kTextScale);
    if (row.IsCabHeader()) {
        layer.SelectFont(font);
        if (row.IsLocked()) {
            const DPoint extent = layer.MeasureText(row.GetLabelText(), kTextScale);
            const ISize lock = BitmapSize(CheckBitmap::kPadlock);
            const double zoom = layer.GetZoom() > 0 ? layer.GetZoom() : 1.0;
            // A label 12 pixels high and a padlock of 16 at zoom 1.5 give 12 / (16 x 1.5) = 0.5. A
            // missing bitmap gives 0 instead of a division by zero.
            const double scale =
                lock.cy > 0 ? extent.y * layer.GetScale().y / (lock.cy * zoom) : 0.0;
            layer.DrawBitmapResource(CheckBitmap::kPadlock, DPoint(end.x, topLeft.y),
                                     DPoint(scale, scale), true, 0);
        }
        // A fully selected header passes the highlight as its normal colour, so that all its
        // clocks light up; otherwise each clock is judged by itself.
        DrawCabClocks(layer, row, colour == selected ? selected : text, selected);
    } else if (row.HasIcons()) {
        DrawIcons(layer, row);
    } else {
        layer.DrawTextInRect(Latin1ToUtf8(row.GetValueText()), valueBox, kTextScale, 2);
    }
    layer.SelectPenEx(pen);
}

void ResourceMeter::DrawIcons(GrafUtil& layer, const ResourceData& row) {
    const IconSet* set = IconsOf(row.GetName());
    if (!set || row.GetTotal() <= 0)
        return;
    // Units in use, in the order of the row's CAMs (at most `used` of them).
    std::vector<int> used;
    for (int n = 0; n < row.GetCamCount(); ++n) {
        const bool selected = IsSelected(row.GetCam(n));
        // The used count is the limit: a selected CAM with 2 units and another with 3, at 4 used,
        // give two selected icons and two plain ones.
        for (int k = 0; k < row.GetCamUnits(n) && static_cast<int>(used.size()) < row.GetUsed(); ++k)
            used.push_back(selected ? set->selected : set->used);
    }
    const IRect& r = row.GetRect();
    long x = r.right - static_cast<long>(0.25 * layer.GetScale().x);
    auto place = [&](int id) {
        const ISize size = BitmapSize(id);
        // Steps left before drawing, so the icons fill the row from its right end.
        x -= size.cx;
        const long y = r.top + (r.Height() - size.cy) / 2;
        layer.DrawBitmapResource(id, layer.DeviceToWorld(x, y), DPoint(0, 0), true, 0);
    };
    const int freeUnits = std::max(0, row.GetTotal() - static_cast<int>(used.size()));
    // The free units go first and end up rightmost: 6 in total with 4 used leaves 2 at the right
    // edge.
    for (int k = 0; k < freeUnits; ++k)
        place(set->free);
    // Taken backwards because placing runs from right to left; read from the left, the icons
    // follow the order of the row's CAMs.
    for (auto it = used.rbegin(); it != used.rend(); ++it)
        place(*it);
}

void ResourceMeter::DrawCabClocks(GrafUtil& layer, const ResourceData& row, KvColour text,
                                  KvColour selected) {
    const std::vector<int> inUse = row.GetClocksInUse();
    if (inUse.empty())
        return;
    // The clocks that a selected CAM of the row takes through its inputs A to D.
    std::vector<bool> highlighted(row.GetClockUse().size(), false);
    for (int n = 0; n < row.GetCamCount(); ++n) {
        CAMg* cam = row.GetCam(n);
        if (!IsSelected(cam))
            continue;
        for (char letter = 'a'; letter <= 'd'; ++letter) {
            const int x = cam->GetChipClockAssignment(std::string(1, letter));
            // An unassigned or unknown clock number is skipped, as it would index outside the
            // list.
            if (x >= 0 && x < static_cast<int>(highlighted.size()))
                highlighted[static_cast<std::size_t>(x)] = true;
        }
    }
    const IRect& r = row.GetRect();
    double right = layer.DeviceToWorld(r.right, r.top).x - 0.25;
    const double top = layer.DeviceToWorld(r.left, r.top).y;
    bool listed = false, anyHighlighted = false;
    for (auto it = inUse.rbegin(); it != inUse.rend(); ++it) {
        const int j = *it;
        // The list is drawn from its end, so the first number drawn gets no comma: clocks 0 and 2
        // are drawn as "2", then "0," to its left.
        const std::string number = std::to_string(j) + (listed ? "," : "");
        const DPoint extent = layer.MeasureText(number, kClockTextScale);
        right -= extent.x;
        // j comes from the same clock-use list that sized the flags, so the index is in range.
        const bool lit = highlighted[static_cast<std::size_t>(j)];
        anyHighlighted = anyHighlighted || lit;
        const PenSpec pen = layer.SelectPen(lit ? selected : text, 1, kPenSolid);
        layer.DrawTextAt(number, DPoint(right, top), kClockTextScale);
        layer.SelectPenEx(pen);
        listed = true;
    }
    const DPoint extent = layer.MeasureText("CLK: ", kClockTextScale);
    // The caption goes left of the numbers and lights up as soon as one of them does.
    const PenSpec pen = layer.SelectPen(anyHighlighted ? selected : text, 1, kPenSolid);
    layer.DrawTextAt("CLK: ", DPoint(right - extent.x, top), kClockTextScale);
    layer.SelectPenEx(pen);
}

// ---- the pointer ------------------------------------------------------------------------------

void ResourceMeter::OnClick(int x, int y) {
    chip* c = GetOwnerChip();
    if (!c)
        return;
    // Tested before anything else, because the button is the only part that reacts while the meter
    // is collapsed.
    if (Contains(m_toggle, x, y)) {
        m_expanded = !m_expanded;
        if (m_expanded)
            m_dirty = true;
        Invalidate();
        return;
    }
    SchematicSheet* sheet = Sheet();
    if (!m_expanded || !sheet || !Contains(m_rowsArea, x, y))
        return;
    // A click in the rows' area drops the old selection even when it hits the power row or a gap,
    // which have no CAMs to select.
    sheet->ClearSelection();
    for (const auto& row : m_rows)
        if (row->ContainsPoint(x, y))
            for (int n = 0; n < row->GetCamCount(); ++n)
                sheet->Select(row->GetCam(n));
    Invalidate();
}

void ResourceMeter::OnMouseOver(int x, int y) {
    // Stored before any early return, since GetInfoText picks its tip from the last position.
    m_pointer = IPoint{x, y};
    SchematicSheet* sheet = Sheet();
    if (!GetOwnerChip() || !sheet)
        return;
    GrafUtil& layer = sheet->GetLayer();
    const bool onToggle = Contains(m_toggle, x, y);
    const int wanted = onToggle ? CheckBitmap::kToggleCursor : kArrowCursor;
    // Moves within the same zone stop here, so cursor and status text change only when the pointer
    // crosses the button's edge.
    if (wanted == m_cursor)
        return;
    m_cursor = wanted;
    if (onToggle) {
        layer.SetCursorResource(CheckBitmap::kToggleCursor);
        layer.SetStatusText(m_expanded ? kStatusClose : kStatusOpen);
    } else {
        layer.SetCursorSystem(kArrowCursor);
        layer.SetStatusText(kStatusPanel);
    }
}

void ResourceMeter::OnMouseLeave() {
    // Resets the remembered cursor, which OnMouseOver compares with the wanted one when the
    // pointer comes back.
    m_cursor = 0;
    if (SchematicSheet* sheet = Sheet())
        sheet->GetLayer().SetStatusText(kStatusLeave);
}

std::string ResourceMeter::GetInfoText() {
    return GetInfoTextAt(static_cast<int>(m_pointer.x), static_cast<int>(m_pointer.y));
}

std::string ResourceMeter::GetInfoTextAt(int x, int y) const {
    if (!GetOwnerChip() || !Sheet())
        return {};
    const bool onToggle = Contains(m_toggle, x, y);
    // While collapsed there are no rows to describe, so the tip names either the button or the
    // collapsed meter as a whole.
    if (!m_expanded)
        return onToggle ? kTipOpen : kTipCollapsed;
    return onToggle ? kTipClose : kTipRows;
}
