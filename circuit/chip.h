// chip: one device of the design on the sheet (object type 1).
//
// A chip is made for one of the thirteen part numbers (circuit/ChipTypes.h) and
// copies the resources of its device resource file (ChipData; the file is read
// when the chip is made, and a missing or bad file refuses the chip with a
// KvError naming the file and line). It keeps its addresses, load order, option
// bytes and the clock settings of its family, its four CAB records with their
// locks and hardware locations, and the router of its last routing run.
//
// Units: frequencies in kHz; divisors are whole numbers kept as doubles; sheet
// positions in sheet units (the top-left corner of the outline).
//
// The chip's settings and clocks pages, its drawing and its resource meter belong
// to the UI and design-check code; the chip keeps what they read and write.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circuit/ChipClocks.h"
#include "circuit/ChipData.h"
#include "circuit/ChipRouting.h"
#include "circuit/Drawable.h"

// Defaults of a new chip (the Preferences chip page gives them in the program).
struct ChipDefaults {
    double masterClockKHz = 4000.0;
    bool useOffsetNulling = false;
};

// One entry of the chopper divisor table: divisor = f(code1) x f(code2) with
// f(c) = (c == 0 ? 1 : 2c).
struct ChopperDivisorEntry {
    int divisor = 0;
    int code1 = 0;
    int code2 = 0;
    bool operator==(const ChopperDivisorEntry& o) const {
        return divisor == o.divisor && code1 == o.code1 && code2 == o.code2;
    }
};

class chip;

// The chip's resource meter (made by the design-check code, owned by the chip
// and destroyed with it). The chip keeps its panel-open flag through it.
class ChipResourcePanel {
public:
    virtual ~ChipResourcePanel() = default;
    virtual bool IsExpanded() const = 0;
    virtual void Expand() = 0; // opens the panel and marks it for a recount
    virtual void Collapse() = 0;
    virtual void SetDirty() = 0; // a recount is due
    // Recounts at once (a command changed the chip); the routing run of the
    // recount, status Skipped when it routed nothing (a closed meter).
    virtual RouteChipResult RecountNow() { return {RouteStatus::Skipped, {}, 0, 0}; }
    // Moves the meter's rectangles with the chip (device pixels).
    virtual void OffsetRects(int dx, int dy) = 0;
    // Painting and the pointer, in device pixels of the view: before each
    // paint the chip gives the panel rectangle (from the body's right edge,
    // 6.5 sheet units wide, 2 units inside the chip's top and bottom) and the
    // anchor rectangle (from 0.75 units left of the right edge to it).
    virtual void SetRects(const IRect& panel, const IRect& anchor) {}
    // The rectangle the meter takes beside the chip as last painted: the
    // open panel's when it is expanded, else the closed button's (empty
    // before the first paint).
    virtual IRect GetShownRect() const { return {}; }
    virtual void Paint(GrafUtil& layer) {}
    virtual void OnClick(int x, int y) {}
    virtual void OnMouseOver(int x, int y) {}
    virtual void OnMouseLeave() {}
    // The meter as a sheet object (object type 12), for hit tests and tooltips.
    virtual Drawable* GetDrawable() { return nullptr; }
};

// What the subsystems built after the circuit objects add to a chip. Installed
// by the program as Singleton<ChipServices>; every member may be empty:
//   createIOCells        makes a new chip's IO cells (io_cells are CAMs); none: no IO cells;
//   createResourcePanel  makes the chip's resource meter; none: the chip keeps the flag itself;
//   canAccommodateCam    whether the chip's free resources can take the CAM (the CAM's
//                        own holdings in this chip count as free); none: false;
//   buildRamTransferTriggerMessage, resetRamTransferTriggers
//                        the notice that the chip's CAMs have RAM transfer triggers other
//                        than Immediate, and the reset of those options to Immediate (each
//                        returns its text, possibly empty); none: "" and nothing reset.
struct ChipServices {
    std::function<void(chip&)> createIOCells;
    std::function<std::unique_ptr<ChipResourcePanel>(chip&)> createResourcePanel;
    std::function<bool(chip&, Drawable& cam)> canAccommodateCam;
    std::function<std::string(chip&)> buildRamTransferTriggerMessage;
    std::function<std::string(chip&)> resetRamTransferTriggers;
    // Which system clocks the registered CAMs use for their clocks A to D (for
    // GetChipClockFrequency of a chip alone); none: neither.
    std::function<SystemClockUse(const chip&)> systemClockUse;
};

class chip : public Drawable {
public:
    static constexpr double kSheetWidth = 40.0; // outline size, sheet units
    static constexpr double kSheetHeight = 30.0;
    static constexpr int kMaxLoadOrder = 999;

    // Throws KvError for an unknown type or a missing or bad device resource file.
    chip(int chipType, double x, double y, const ChipDefaults& defaults = {});
    ~chip() override;

    const char* GetRuntimeClass() const override { return "chip"; }
    int GetObjectType() const override { return kObjectChip; }
    int ContainsPoint(int x, int y) override { return ContainsPoint(x, y, 0); }
    // For any mode but 1: 1 when the outline grown by 2 on every side holds the
    // point (left and top edges inside, right and bottom outside).
    int ContainsPoint(int x, int y, int mode) const;
    DPoint GetCenter() const override;
    std::string GetInfoText() override;
    // Appends BEGIN_KD20_CHIPSAVE: ... END_KD20_CHIPSAVE: (docs/file-formats.md).
    void saveCircuitVariables(LineArray& lines) override;

    // ---- type and resources ----
    int GetChipType() const { return m_chipType; }
    ChipFamily GetFamily() const { return m_resources.GetFamily(); }
    bool IsNimb() const { return GetFamily() == ChipFamily::Nimb; }
    bool IsDynamic() const { return IsDynamicChipType(m_chipType); }
    std::string GetChipDataName() const { return m_resources.GetName(); }
    ChipData& GetChipData() { return m_resources; }
    const ChipData& GetChipData() const { return m_resources; }
    // CAB n (1..4); nullptr outside.
    CAB* GetCab(int n) { return m_resources.GetCab(n); }
    const CAB* GetCab(int n) const { return m_resources.GetCab(n); }
    // The two values of CAB record n (1..4) that CAB placement reads and writes;
    // 0 (and no change) outside 1..4, and a location outside 0..4 is refused.
    int GetNumOfCamsLockedInPositionInCab(int n) const;
    int GetCabHwLoc(int n) const;
    bool SetCabHwLoc(int n, int location);
    // Whether the chip's free resources can take the lists (ComponentManager).
    bool CanAccommodate(const ShoppingListArray& lists, std::string* shortage = nullptr) const;
    // Whether the chip can take the CAM (ChipServices::canAccommodateCam).
    bool CanAccommodateCam(Drawable& cam);
    // RAM transfer triggers of the chip's CAMs (ChipServices); texts may be empty.
    std::string BuildRamTransferTriggerMessage();
    std::string ResetRamTransferTriggers();

    // ---- identity ----
    int GetID1() const { return m_ID1; }
    int GetID2() const { return m_ID2; }
    void SetID1(int id) { m_ID1 = id & 0xFF; }
    void SetID2(int id) { m_ID2 = id & 0xFF; }
    int GetLoadOrder() const { return m_loadOrder; }
    void SetLoadOrder(int n) { m_loadOrder = n; }
    // True for n in 1..999 that no other chip of the ChipManager has.
    bool IsLoadOrderAvailable(int n) const;
    bool IsActive() const { return m_active; }
    // Making a chip active clears the flag of every other registered chip.
    void SetActive(bool active);
    bool IsCorrupted() const { return m_corrupted; }
    void SetCorrupted(bool c) { m_corrupted = c; }
    // The resource meter's panel-open flag (saved as ResourcePanel_Open).
    bool IsResourcePanelOpen() const;
    void SetResourcePanelOpen(bool open);
    // The chip's resource meter; null when no ChipServices made one.
    ChipResourcePanel* GetResourcePanel() const { return m_panel.get(); }
    // Lays the meter's rectangles out beside the chip's outline (the layer's
    // device pixels) and paints it; nothing without a meter.
    void PaintResourcePanel(GrafUtil& layer);

    // ---- sheet geometry ----
    DRect GetSheetRect() const;
    DRect GetOutlineRect() const { return GetSheetRect(); }
    void MoveTo(double x, double y) { m_position = DPoint(x, y); }
    // The outline in device pixels, kept by the drawing code for hit tests.
    void SetDeviceRect(int left, int top, int right, int bottom);
    void GetDeviceRect(int& left, int& top, int& right, int& bottom) const;
    // Moves the chip by a device offset: its sheet position (converted with the
    // chip's drawing layer; one pixel is one sheet unit without one), its device
    // outline, its Addr1 label and its resource meter's rectangles.
    void MoveBy(int dx, int dy);
    // The sheet rectangle of the Addr1 label, kept by the drawing code.
    DRect GetAddr1LabelRect() const { return m_addr1LabelRect; }
    void SetAddr1LabelRect(const DRect& r) { m_addr1LabelRect = r; }
    // Thickness of the outline's top band in device pixels: 2 when the display
    // preference for chip outlines is 1, else the device width / 15.
    int GetBandThickness(int chipOutlineOption = 0) const;
    // True when the device point lies in the top band of the outline.
    bool HitTestHeader(int x, int y, int chipOutlineOption = 0) const;

    // ---- options (saved under these names) ----
    unsigned char LowPower = 0;
    unsigned char DINEnable = 0;
    unsigned char CFGFLG_ACTIVATE_Enable = 0;
    unsigned char DOUTCLKEnable = 0;
    unsigned char XtalOscEnable = 0;
    unsigned char VMREnable = 0;
    unsigned char VREFPlusAndMinusEnable = 0;
    unsigned char WatchdogEnable = 0;
    unsigned char UseOffsetNulling = 0;
    unsigned char PowerMode = 0;
    int ProgrammingMode = 0;
    bool IsLowPower() const { return LowPower != 0; }

    // ---- the clocks as the chip's family has them (circuit/ChipClocks.h) ----
    ChipClocks& Clocks() { return *m_clocks; }
    const ChipClocks& Clocks() const { return *m_clocks; }

    // ---- first-family clocks ----
    double GetZephanMasterClockFrequency() const { return m_zMaster; }
    double GetZephanSystemClockFrequency() const { return m_zSystemFreq; }
    double GetZephanChopperClockFrequency() const { return m_zChopperFreq; }
    double GetZephanSystemDivisor() const { return m_zSystemDiv; }
    double GetZephanChopperDivisor() const { return m_zChopperDiv; }
    double GetZephanClockDivisor(int clock) const; // clock 0..3; 0 outside
    void SetZephanMasterClockFrequency(double f) { m_zMaster = f; }
    void SetZephanSystemClockFrequency(double f) { m_zSystemFreq = f; }
    void SetZephanChopperClockFrequency(double f) { m_zChopperFreq = f; }
    void SetZephanSystemDivisor(double d) { m_zSystemDiv = d; }
    void SetZephanChopperDivisor(double d) { m_zChopperDiv = d; }
    void SetZephanClockDivisor(int clock, double d); // ignored outside 0..3

    // ---- second-family clocks ----
    double GetNimbMasterClockFrequency() const { return m_nMaster; }
    double GetNimbSys1ClockFrequency() const { return m_nSys1Freq; }
    double GetNimbSys2ClockFrequency() const { return m_nSys2Freq; }
    double GetNimbSys1Divisor() const { return m_nSys1Div; }
    double GetNimbSys2Divisor() const { return m_nSys2Div; }
    double GetNimbChopperClockFrequency() const { return m_nChopperFreq; }
    double GetNimbChopperDivisor() const { return m_nChopperDiv; }
    double GetNimbClockDivisor(int clock) const;           // clock 0..5; 0 outside
    unsigned char GetNimbClockSystemBase(int clock) const; // non-zero: system clock 1
    double GetNimbClock4DelayPeriods() const { return m_nDelay4; }
    double GetNimbClock5DelayPeriods() const { return m_nDelay5; }
    int GetNimbClockSetting() const { return m_nClockSetting; } // the further integer clock setting
    void SetNimbMasterClockFrequency(double f) { m_nMaster = f; }
    void SetNimbSys1ClockFrequency(double f) { m_nSys1Freq = f; }
    void SetNimbSys2ClockFrequency(double f) { m_nSys2Freq = f; }
    void SetNimbSys1Divisor(double d) { m_nSys1Div = d; }
    void SetNimbSys2Divisor(double d) { m_nSys2Div = d; }
    void SetNimbChopperClockFrequency(double f) { m_nChopperFreq = f; }
    void SetNimbChopperDivisor(double d) { m_nChopperDiv = d; }
    void SetNimbClockDivisor(int clock, double d);              // ignored outside 0..5
    void SetNimbClockSystemBase(int clock, unsigned char sys1); // ignored outside 0..5
    void SetNimbClock4DelayPeriods(double n) { m_nDelay4 = n; }
    void SetNimbClock5DelayPeriods(double n) { m_nDelay5 = n; }
    void SetNimbClockSetting(int v) { m_nClockSetting = v; }

    // ---- chopper divisor table (code range of the device resource file) ----
    // The entry whose divisor equals d, or {0, 0, 0}.
    ChopperDivisorEntry LookUpChopperDivisorEntry(int d) const;
    // Index of d in the table of offered divisors (ascending), -1 when not offered.
    int FindChopperDivisor(int d) const;
    const std::vector<ChopperDivisorEntry>& GetChopperDivisorTable() const;

    // ---- IO cells (owned; made through ChipServices when the chip is made) ----
    void AdoptIOCell(std::unique_ptr<Drawable> cell);
    // Hands one of the chip's IO cells out (null when the chip does not hold it).
    std::unique_ptr<Drawable> ReleaseIOCell(const Drawable* cell);
    const std::vector<std::unique_ptr<Drawable>>& GetIOCells() const { return m_ioCells; }

    // ---- CAB locks ----
    int cabLockCount = 0; // CAMs of the chip locked to CABs

    // ---- routing ----
    // Routes the chip (protocol in circuit/ChipRouting.h). Never throws for a
    // routing failure: the result says how it went.
    RouteChipResult RouteChip(const RoutingServices& services);
    // The same with the program's routing services (Singleton<RoutingServices>, which
    // the router glue installs); without them the chip has no router and fails.
    RouteChipResult RouteChip();
    ChipRouter* GetRouter() const { return m_router.get(); }
    // Appends the object's id to the list of routed objects; returns its index
    // (1 for the first call on a chip, then 2, 3, ...; never reset).
    int NewRouterIndex(const Drawable& object);
    // Normalises the lines, drops empty ones and merges the lines of one source
    // (equal first three tokens) into one, receiving ends in first-seen order.
    static void CompleteWireInterConnectionLines(LineArray& lines);

private:
    friend class ChipBlockReader;
    void SetDefaultClocks(const ChipDefaults& defaults);

    int m_chipType;
    ChipData m_resources;
    int m_ID1 = 1;
    int m_ID2 = 2;
    int m_loadOrder = 1;
    bool m_active = false;
    bool m_corrupted = false;
    bool m_resourcePanelOpen = false;
    int m_devLeft = 0, m_devTop = 0, m_devRight = 0, m_devBottom = 0;
    DRect m_addr1LabelRect{};
    std::unique_ptr<ChipResourcePanel> m_panel;
    std::unique_ptr<ChipClocks> m_clocks;

    double m_zMaster = 0, m_zSystemFreq = 0, m_zChopperFreq = 0;
    double m_zSystemDiv = 1, m_zChopperDiv = 1;
    std::array<double, 4> m_zClockDiv{1, 1, 1, 1};

    double m_nMaster = 0, m_nSys1Freq = 0, m_nSys2Freq = 0, m_nChopperFreq = 0;
    double m_nSys1Div = 1, m_nSys2Div = 1, m_nChopperDiv = 1;
    std::array<double, 6> m_nClockDiv{1, 1, 1, 1, 1, 1};
    std::array<unsigned char, 6> m_nSystemBase{1, 1, 1, 1, 1, 1};
    double m_nDelay4 = 0, m_nDelay5 = 0;
    int m_nClockSetting = 0;

    std::vector<std::unique_ptr<Drawable>> m_ioCells;
    std::unique_ptr<ChipRouter> m_router;
    std::vector<int> m_routedObjects; // element 0 holds 1 once the list is used
};

// The chip's clock in kHz that the simulator takes as its system clock
// (ChipClocks::SimulationFrequency).
double GetChipClockFrequency(const chip& c, const SystemClockUse& use);
// The same with the use that ChipServices::systemClockUse reports.
double GetChipClockFrequency(const chip& c);
