// ResourceMeter: the panel beside every chip that shows the chip's power
// estimate and its resources (object type 12).
//
// Collapsed, the meter is one open button; expanded, it lists its rows: the
// power figure, the chip-level component types, and for each CAB a header
// row and the CAB's component types. Each component row shows the units in
// use out of the total (a count, or one icon per unit) and remembers which
// CAMs use them; a click on a row selects those CAMs.
//
// Recounting is lazy: every edit that changes resource use marks the meter
// dirty (SetDirty); the recount runs the next time the meter is painted while
// it is expanded and no paste is being placed. The recount routes the chip,
// so that CAB headers can show where the router placed each CAB ("--" when
// the chip has no router, or the routing failed).
//
// The chip owns its meter (ChipServices::createResourcePanel), sets itself as
// the owner, lays out the panel and anchor rectangles and paints it
// (chip::PaintResourcePanel). Rectangles are device pixels of the view.
// Power figures are mW, chip frequencies kHz (MHz in the estimate's terms).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "checks/PowerData.h"
#include "circuit/Drawable.h"
#include "circuit/chip.h"
#include "foundation/Geometry.h"
#include "foundation/GrafUtil.h"

class CAMg;
struct DisplayPagePrefs;

// One row of the meter.
class ResourceData {
public:
    virtual ~ResourceData() = default;

    // The power row: total and used 0.
    void SetPower(const std::string& name, int number, double value);
    void SetComponent(const std::string& name, int number, int total, int used);
    // A CAB header: name "CAB", total and used -1, value 0.
    void SetCab(const std::string& location, bool locked, int number);
    void AddCam(CAMg* cam, int units);
    void SetClockUse(const std::vector<int>& use) { m_clockUse = use; }

    const std::string& GetName() const { return m_name; }
    int GetCamCount() const { return static_cast<int>(m_cams.size()); }
    CAMg* GetCam(int n) const;
    int GetCamUnits(int n) const;
    void GetInfo(std::string& name, int& number, int& total, int& used) const;
    bool ContainsPoint(int x, int y) const;

    const std::string& GetLocation() const { return m_location; }
    bool IsLocked() const { return m_locked; }
    int GetNumber() const { return m_number; }
    int GetTotal() const { return m_total; }
    int GetUsed() const { return m_used; }
    double GetValue() const { return m_value; }
    const std::vector<int>& GetClockUse() const { return m_clockUse; }
    // The chip clocks a CAB uses (a use entry neither 0 nor -1), ascending.
    std::vector<int> GetClocksInUse() const;
    bool IsCabHeader() const { return m_name == "CAB" && m_total == -1; }
    bool IsPowerRow() const { return m_name == "Power"; }
    const IRect& GetRect() const { return m_rect; }
    void SetRect(const IRect& r) { m_rect = r; }

    // The texts the row shows (Windows-1252 bytes, as the system writes them):
    //   power      label "Power: " (value text under 10 characters) or "Pow: ",
    //              value "%.0f\xB1%.0fmW" with the total and 0.3 x the total
    //   component  label "  <name>: ", value "in use"/"available" for a total
    //              of 1, else "(<used> / <total>)"; names with icons ("cap",
    //              "opamp", "comp", "SAR") show no value text
    //   CAB header label "CAB <n> (LOC <location>)", no value text
    std::string GetLabelText() const;
    std::string GetValueText() const;
    // Whether the row shows one icon per unit.
    bool HasIcons() const;

private:
    std::string m_name;
    std::string m_location;
    bool m_locked = false;
    int m_number = -1;
    int m_total = -1;
    int m_used = -1;
    double m_value = 0.0;
    IRect m_rect{};
    std::vector<CAMg*> m_cams; // not owned
    std::vector<int> m_units;  // parallel to m_cams
    std::vector<int> m_clockUse;
};

class ResourceMeter : public Drawable, public ChipResourcePanel {
public:
    // Texts of the tooltip and the status bar.
    static constexpr const char* kTipOpen = "Click here to open the resource panel....";
    static constexpr const char* kTipCollapsed = "Resource Meter";
    static constexpr const char* kTipClose = "Click here to close the resource panel...";
    static constexpr const char* kTipRows =
        "Click on resources in this panel to select the corresponding CAMs using those "
        "resources.";
    static constexpr const char* kStatusOpen = "Click here to open the resource panel.";
    static constexpr const char* kStatusClose = "Click here to close the resource panel.";
    static constexpr const char* kStatusPanel =
        "This panel displays details about available chip resources.";
    static constexpr const char* kStatusLeave = "For Help, Press F1.";
    static constexpr int kArrowCursor = 32512;

    ResourceMeter();
    ~ResourceMeter() override;

    // ---- Drawable --------------------------------------------------------------------
    const char* GetRuntimeClass() const override { return "ResourceMeter"; }
    // Repaints the panel and anchor rectangles grown by 4 pixels.
    void Invalidate() override;
    int BuildContextMenu(ContextMenu*) override { return -1; }
    bool OnContextCommand(int) override { return false; }
    // A chip as owner loads its power table.
    void SetOwner(Drawable* owner) override;
    int ContainsPoint(int x, int y) override;
    int GetObjectType() const override { return kObjectResourceMeter; }
    // The tooltip at the last pointer position the meter heard of.
    std::string GetInfoText() override;
    std::string GetInfoTextAt(int x, int y) const;

    // ---- ChipResourcePanel -------------------------------------------------------------
    bool IsExpanded() const override { return m_expanded; }
    void Expand() override;
    void Collapse() override;
    void SetDirty() override { m_dirty = true; }
    RouteChipResult RecountNow() override;
    void OffsetRects(int dx, int dy) override;
    void SetRects(const IRect& panel, const IRect& anchor) override;
    IRect GetShownRect() const override { return m_expanded ? m_panel : m_anchor; }
    // Recount when dirty, then draw the panel or the collapsed button.
    void Paint(GrafUtil& layer) override;
    void OnClick(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnMouseLeave() override;
    Drawable* GetDrawable() override { return this; }

    // ---- the count ------------------------------------------------------------------------
    // The recount (as painting runs it; also for the driver and tests). Does
    // nothing while collapsed, busy, during a paste or without an owner chip.
    void Recount();
    bool IsDirty() const { return m_dirty; }
    const std::vector<std::unique_ptr<ResourceData>>& GetRows() const { return m_rows; }
    double GetTotalPower() const { return m_totalPower; }
    const PowerData& GetPowerData() const { return m_power; }
    chip* GetOwnerChip() const;

    const IRect& GetPanelRect() const { return m_panel; }
    const IRect& GetAnchorRect() const { return m_anchor; }
    const IRect& GetToggleRect() const { return m_toggle; }
    const IRect& GetRowsArea() const { return m_rowsArea; }

    // The colour of the panel's text (the view's display preferences).
    KvColour GetTextColour() const;

private:
    void AddChipRows(chip& c, const std::vector<double>& clocksMHz);
    void AddCabRows(chip& c, const std::vector<double>& clocksMHz);
    double IoCellPower(chip& c) const;
    void DrawCollapsed(GrafUtil& layer, chip& c);
    void DrawPanel(GrafUtil& layer, chip& c);
    // The device width that the row's texts and icons take side by side.
    long RowWidth(GrafUtil& layer, const ResourceData& row) const;
    // Widens and lengthens the panel rectangle to the room its title and rows
    // take in the layer's font, so that no text runs into another.
    void FitPanel(GrafUtil& layer, ISize close);
    void DrawRow(GrafUtil& layer, ResourceData& row, KvColour text, KvColour selected);
    void DrawIcons(GrafUtil& layer, const ResourceData& row);
    void DrawCabClocks(GrafUtil& layer, const ResourceData& row, KvColour text, KvColour selected);

    bool m_busy = false;
    bool m_expanded = false;
    bool m_dirty = false;
    std::vector<std::unique_ptr<ResourceData>> m_rows;
    RouteChipResult m_lastRouting{RouteStatus::Skipped, {}, 0, 0}; // of the last recount
    PowerData m_power;
    double m_totalPower = 0.0;
    IRect m_panel{}, m_anchor{}, m_rowsArea{}, m_drawnPanel{}, m_toggle{};
    IPoint m_pointer{-1, -1};
    int m_cursor = 0;
};

// The chip clock frequencies of the estimate (MHz): four clocks on the first
// family (system clock / divisor), six on the second (system clock 1 or 2 by
// the clock's base / divisor).
std::vector<double> ChipClockFrequenciesMHz(const chip& c);
// The IO-cell direction of the estimate: 0 input (the cell has a chip input
// pin), 1 output (a chip output pin), -1 neither.
int IoCellDirection(const CAMg& cell);
// The text as UTF-8 (the panel's texts are Windows-1252 bytes).
std::string Latin1ToUtf8(const std::string& text);

// The display options the meters read (the program's preferences; null: the
// defaults of a new installation).
void SetResourceMeterDisplay(const DisplayPagePrefs* display);
const DisplayPagePrefs& ResourceMeterDisplay();
