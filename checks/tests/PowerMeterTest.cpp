// The power table and estimate, and the resource meter: its rows and texts,
// the lazy recount, the CAB locations of the routing (and "--" when it
// fails), clicks, tooltips and status texts, and the open flag in the file.
#include "checks/tests/ChecksFixture.h"

#include <cmath>
#include <stdexcept>

#include "cam/CamChipServices.h"
#include "checks/CheckBitmaps.h"

namespace {

// Checks the power table, the estimate built on it and the resource meter that shows the result,
// mostly with real chips placed on the fixture's sheet. The helpers set up one path: a chip is
// made, with or without its IO cells, its panel is fetched as a ResourceMeter, and a recount fills
// the rows from which power and texts are read. Tests that go through painting instead depend on
// order, because rows and click rectangles are refreshed by a paint of an expanded, dirty meter.
// Expected powers are written as sums of table currents times the supply voltage, so a failure
// shows which term moved.
class PowerMeterTest : public ChecksTest {
protected:
    // A chip made without IO cells (nothing but the chip's own blocks draws power).
    chip* BareChip(const char* part) {
        // The factory hook lives in a process-wide singleton. It is moved out only while the chip
        // is created and then put back, because later tests in the same run need chips with IO
        // cells.
        auto& services = Singleton<ChipServices>::Instance();
        auto make = std::move(services.createIOCells);
        services.createIOCells = nullptr;
        chip* c = sheet->NewChipAt(GetChipTypeFromName(part), 0, 0);
        services.createIOCells = std::move(make);
        return c;
    }
    static ResourceMeter& MeterOf(chip& c) {
        auto* meter = dynamic_cast<ResourceMeter*>(c.GetResourcePanel());
        EXPECT_NE(meter, nullptr);
        return *meter;
    }
    // Expands first, because a collapsed meter is not kept up to date, then recounts directly, so
    // the power can be read without painting.
    static double Recounted(chip& c) {
        ResourceMeter& meter = MeterOf(c);
        meter.Expand();
        meter.Recount();
        return meter.GetTotalPower();
    }
    // Joins label and value as they appear on a line. Rows drawn with icons have an empty value,
    // so they end after the colon, as in "  cap: ".
    static std::vector<std::string> Labels(const ResourceMeter& meter) {
        std::vector<std::string> out;
        for (const auto& row : meter.GetRows())
            out.push_back(row->GetLabelText() + row->GetValueText());
        return out;
    }
};

// Every row of the two families' tables ("-": the family has no such key).
TEST_F(PowerMeterTest, TheTablesOfBothFamiliesRowByRow) {
    // Marks a key that must be absent, which is different from 0, a key that is present and draws
    // nothing. It works as long as no real table value is negative.
    const double none = -1;
    struct Row {
        const char* key;
        double first, second;
    };
    const Row rows[] = {
        {"xtal_oscillator", 1.85, 0},     {"bandgap+generator", 0.74, 0.136},
        {"buffer_vmr", 0.7, 1.05},        {"buffer_vref+", 0.77, 1},
        {"buffer_vref-", 0.79, 1},        {"gross_divider", 0.24, none},
        {"ABCD_divider", 0.1, 0.125},     {"ABCD_divider_MHz", 0.02, 0.02},
        {"chopper_divider", 0.2, none},   {"chopper_divider_MHz", 0.04, none},
        {"opamp_11", 8.54, 4.86},         {"opamp_10", 6.01, 0},
        {"opamp_01", 4.5, 0},             {"opamp_00", 0.65, 1.17},
        {"opamp_11_MHz", 0.3, 0.003},     {"opamp_10_MHz", 0.3, 0},
        {"opamp_01_MHz", 0.3, 0},         {"opamp_00_MHz", 0.3, 0.003},
        {"comp", 0.5, 0.2},               {"SAR", 0, 0},
        {"SAR_MHz", 0.05, 0.023},         {"clock", 0, 0},
        {"clock_MHz", 0.04, 0.01},        {"cap", 0, 0},
        {"input_filter", 7.3, none},      {"input_chopper", 8.2, none},
        {"output_filter", 2.98, none},    {"output_d2s_11", 9.24, none},
        {"output_d2s_10", 4.23, none},    {"output_d2s_01", 3.11, none},
        {"output_d2s_00", 2.18, none},    {"chopper", none, 3.23},
        {"output_ioOpamp", none, 5.87},   {"config", 1, 1},
        {"LUT", 1.5, 0.09},               {"counter", 1.51, 0},
        {"watch_dog", none, 0.02},        {"por", none, 0.0005},
        {"gbw_11", 12, 0},                {"gbw_10", 0, 0},
        {"gbw_01", 0, 0},                 {"gbw_00", 4, 0},
        {"voltage", 5, 3.6},
    };
    // Types 0 to 8 share the first table and 9 to 12 the second. The sizes prove that no unlisted
    // key exists: of the 43 rows above, 4 are absent from the first family (39 left) and 10 from
    // the second (33 left).
    for (int type = 0; type <= 12; ++type) {
        PowerData power;
        power.LoadTable(type);
        const bool second = type >= 9;
        EXPECT_EQ(power.GetTable().size(), second ? 33u : 39u) << type;
        for (const Row& row : rows) {
            const double want = second ? row.second : row.first;
            // Absence is checked in the table itself, since an unknown key also yields a power of
            // 0 and would look like a key stored as 0.
            if (want == none)
                EXPECT_EQ(power.GetTable().count(row.key), 0u) << type << " " << row.key;
            else
                EXPECT_EQ(power.Lookup(row.key), want) << type << " " << row.key;
        }
    }
    PowerData beyond;
    // The first type past the known range leaves a fresh table empty.
    beyond.LoadTable(13);
    EXPECT_TRUE(beyond.GetTable().empty());
}

TEST_F(PowerMeterTest, FormulasAndGainBandwidth) {
    PowerData first, second;
    first.LoadTable(0);
    second.LoadTable(9);
    // Power is the table current times the "voltage" entry of the same table: 0.5 * 5 = 2.5 mW.
    EXPECT_DOUBLE_EQ(first.GetPower("comp"), 0.5 * 5);
    // A clocked part adds its "_MHz" entry times the clock in MHz before the voltage is applied:
    // (0.65 + 0.075) * 5 = 3.625 mW.
    EXPECT_DOUBLE_EQ(first.GetClockedPower("opamp_00", 0.25), (0.65 + 0.25 * 0.3) * 5);
    EXPECT_DOUBLE_EQ(first.GetPower("no such key"), 0.0);
    // The constant draw of the chip's own blocks: 6.09 * 5 = 30.45 mW here and 4.2065 * 3.6 =
    // 15.1434 mW for the second family. A tolerance is used because the order of summing may
    // change the last bits.
    EXPECT_NEAR(first.GetGlobalPower(), (1.85 + 0.74 + 0.7 + 0.77 + 0.79 + 1 + 0.24) * 5, 1e-12);
    EXPECT_NEAR(second.GetGlobalPower(), (0.136 + 1.05 + 1 + 1 + 1 + 0.02 + 0.0005) * 3.6, 1e-12);
    EXPECT_EQ(first.GetGbw("11"), 12.0);
    EXPECT_EQ(first.GetGbw("00"), 4.0);
    EXPECT_EQ(second.GetGbw("11"), 0.0);
    EXPECT_EQ(second.GetGbw("00"), 0.0);
}

TEST_F(PowerMeterTest, AFirstFamilyChipWithoutCamsDraws35Milliwatts) {
    chip* c = BareChip("KV641R4"); // 4 MHz, every divisor 1, the chopper at 1 MHz
    ResourceMeter& meter = MeterOf(*c);
    // The 30.45 mW of constant draw, plus four clock dividers at 4 MHz, 4 * (0.1 + 4 * 0.02) * 5 =
    // 3.6, plus the chopper divider at 1 MHz, (0.2 + 0.04) * 5 = 1.2.
    EXPECT_NEAR(Recounted(*c), 35.25, 1e-9);
    ASSERT_FALSE(meter.GetRows().empty());
    // The tolerance is 30 percent, rounded: 35.25 gives 10.6, shown as 11. The literal is split
    // because a hex escape would otherwise swallow the digits that follow it.
    EXPECT_EQ(meter.GetRows()[0]->GetValueText(), "35\xB1" "11mW");
    EXPECT_EQ(meter.GetRows()[0]->GetLabelText(), "Power: ");
}

TEST_F(PowerMeterTest, ALowPowerOpAmpOfOneCabCostsItsSlowestClock) {
    chip* c = BareChip("KV641R4");
    c->LowPower = 1;
    c->SetZephanClockDivisor(0, 4);  // 1 MHz
    c->SetZephanClockDivisor(1, 16); // 0.25 MHz
    // Taken after the divisors are set, since they change the dividers' own draw. The differences
    // below then hold the amplifier alone.
    const double without = Recounted(*c);
    CAMg* amp = RuleCam(*c, kCaseAmp, 10, 6, "Amp1");
    Assign(*amp, 'a', 0);
    Assign(*amp, 'b', 1);
    MeterOf(*c).SetDirty();
    // The CAM has clocks of 1 MHz and 0.25 MHz, and the slower one counts. With the faster one the
    // result would be (0.65 + 0.3) * 5 = 4.75 mW.
    EXPECT_NEAR(Recounted(*c) - without, (0.65 + 0.25 * 0.3) * 5, 1e-9) << "3.625 mW";
    c->LowPower = 0;
    // Full power changes only the fixed part, from 0.65 to 8.54, which gives 43.075 mW. The share
    // per MHz is 0.3 in both modes.
    EXPECT_NEAR(Recounted(*c) - without, (8.54 + 0.25 * 0.3) * 5, 1e-9);
}

TEST_F(PowerMeterTest, FirstFamilyIOCellsDrawByTheirLines) {
    chip* c = FirstFamilyChip();
    const double base = 35.25;
    // Two output cells driving a voltage: each line "voltage" counts twice.
    EXPECT_NEAR(Recounted(*c), base + 2 * 2 * 9.24 * 5, 1e-9);
    // An input cell with its amplifier and filter: "amp" and "filter".
    CAMg* in = FindIOCell(*c, "InputCell1");
    ASSERT_NE(in, nullptr);
    // The item list has to be selected before GetCurrentDialogItemList can hand out its "Mode"
    // choice.
    in->SelectDialogItemList("default");
    in->GetCurrentDialogItemList().SetRadioSelection("Mode", 1);
    // Set before DoModal, so that the dialog's parameters are accepted without a user.
    in->SetAcceptParametersSilently(1);
    in->DoModal();
    EXPECT_NEAR(Recounted(*c), base + 2 * 2 * 9.24 * 5 + (8.2 + 7.3) * 5, 1e-9);
}

TEST_F(PowerMeterTest, SecondFamilyIOCellsDrawOnlyThroughTheOutputOpAmp) {
    chip* c = SecondFamilyChip(); // 4 MHz on both system clocks
    // 15.1434 mW of constant draw plus six dividers at 4 MHz, 6 * 0.205 * 3.6 = 4.428, makes
    // 19.5714 mW. The IO cells add nothing yet.
    const double base = (0.136 + 1.05 + 1 + 1 + 1 + 0.02 + 0.0005) * 3.6 +
                        6 * (0.125 + 4 * 0.02) * 3.6;
    EXPECT_NEAR(Recounted(*c), base, 1e-9);
    // A filtering line of an input cell finds no "input_ioOpamp"; of an output cell it costs.
    CAMg* in = FindIOCell(*c, "IOCell1");
    CAMg* out = FindIOCell(*c, "IOCell3");
    ASSERT_TRUE(in && out);
    out->SelectDialogItemList("default");
    // Turns this cell into an output, so that the same netlist edit below is tried once on an
    // input and once on an output.
    out->GetCurrentDialogItemList().SetRadioSelection("Direction", 1);
    out->SetAcceptParametersSilently(1);
    out->DoModal();
    for (CAMg* cell : {in, out}) {
        Netlist* net = cell->GetCurrentNetlist();
        ASSERT_NE(net, nullptr);
        std::string text = net->GetText();
        // The netlist must contain "bypass": if it does not, find returns npos and replace throws,
        // which fails the test.
        text.replace(text.find("bypass"), 6, "filter");
        net->SetText(text);
        // The new text has to be parsed before the recount, and 0 means that it was accepted.
        ASSERT_EQ(net->Parse(), 0);
    }
    MeterOf(*c).SetDirty();
    // Two cells were edited but only one "output_ioOpamp" is charged, 5.87 * 3.6 = 21.132 mW,
    // because the table has no matching key for the input.
    EXPECT_NEAR(Recounted(*c), base + 5.87 * 3.6, 1e-9);
}

// ---- rows and texts -------------------------------------------------------------------------

TEST_F(PowerMeterTest, RowTextsOfPowerComponentsAndCabHeaders) {
    ResourceData power;
    power.SetPower("Power", -1, 1234);
    // 30 percent of 1234 is 370.2, shown as 370. With four digits the label shrinks to "Pow: ",
    // while 512 below keeps the long form.
    EXPECT_EQ(power.GetValueText(), "1234\xB1" "370mW");
    EXPECT_EQ(power.GetValueText().size(), 10u);
    EXPECT_EQ(power.GetLabelText(), "Pow: ");
    power.SetPower("Power", -1, 512);
    EXPECT_EQ(power.GetValueText(), "512\xB1" "154mW");
    EXPECT_EQ(power.GetLabelText(), "Power: ");
    // The plus-minus sign is one byte in Latin-1 and two in UTF-8, so the text must be converted
    // where UTF-8 is expected.
    EXPECT_EQ(Latin1ToUtf8(power.GetValueText()), "512\xC2\xB1" "154mW");

    ResourceData one;
    // A resource that exists once is described in words. With a larger total, as for the bus
    // below, the row shows used and total as numbers.
    one.SetComponent("LUT", -1, 1, 0);
    EXPECT_EQ(one.GetLabelText() + one.GetValueText(), "  LUT: available");
    one.SetComponent("LUT", -1, 1, 1);
    EXPECT_EQ(one.GetValueText(), "in use");
    ResourceData many;
    many.SetComponent("bus", 2, 8, 3);
    EXPECT_EQ(many.GetValueText(), "(3 / 8)");
    // These four show their use as icons, so the value text must stay empty or it would be drawn
    // as well.
    for (const char* icons : {"cap", "opamp", "comp", "SAR"}) {
        many.SetComponent(icons, 1, 8, 3);
        EXPECT_TRUE(many.HasIcons()) << icons;
        EXPECT_EQ(many.GetValueText(), "") << icons;
    }
    ResourceData header;
    header.SetCab("10", true, 3);
    EXPECT_EQ(header.GetLabelText(), "CAB 3 (LOC 10)");
    // A header counts nothing, so total and used are -1. Asking for a CAM index that does not
    // exist gives null or 0 instead of failing.
    EXPECT_EQ(header.GetTotal(), -1);
    EXPECT_EQ(header.GetUsed(), -1);
    EXPECT_EQ(header.GetCam(0), nullptr);
    EXPECT_EQ(header.GetCamUnits(5), 0);
}

TEST_F(PowerMeterTest, TheRowsOfAChipWithoutCams) {
    chip* c = FirstFamilyChip();
    ResourceMeter& meter = MeterOf(*c);
    Recounted(*c);
    std::vector<std::string> labels = Labels(meter);
    // One power row, three rows for the whole chip, then a header and four components for each of
    // the four CABs: 24 rows.
    ASSERT_EQ(labels.size(), 1u + 3u + 4u * 5u);
    // Names are in byte order, capitals first, so "LUT" precedes "counter" and "lut" is a row of
    // its own.
    EXPECT_EQ(labels[1], "  LUT: available");
    EXPECT_EQ(labels[2], "  counter: available");
    EXPECT_EQ(labels[3], "  lut: available");
    for (int n = 0; n < 4; ++n) {
        // Each CAB block takes five rows after the first four, so the headers stand at 4, 9, 14
        // and 19.
        const std::size_t at = 4 + 5 * static_cast<std::size_t>(n);
        // Only the start is compared, because the location depends on the routing.
        EXPECT_EQ(labels[at].rfind("CAB " + std::to_string(n + 1) + " (LOC ", 0), 0u) << labels[at];
        EXPECT_EQ(labels[at + 1], "  SAR: ");
        EXPECT_EQ(labels[at + 2], "  cap: ");
        EXPECT_EQ(labels[at + 3], "  comp: ");
        EXPECT_EQ(labels[at + 4], "  opamp: ");
        for (int clock : meter.GetRows()[at]->GetClockUse())
            EXPECT_TRUE(clock == 0 || clock == -1) << "no clock is used";
    }
    EXPECT_FALSE(meter.IsDirty());
}

TEST_F(PowerMeterTest, RowsRememberTheCamsThatUseThem) {
    chip* c = FirstFamilyChip();
    CAMg* amp = RuleCam(*c, kCaseAmp, 10, 6, "Amp1");
    CAMg* ratio = RuleCam(*c, kCaseRatio, 22, 6, "R1");
    ResourceMeter& meter = MeterOf(*c);
    Recounted(*c);
    // Read from the placed CAMs, so the test does not rely on which CABs the placement chose.
    const int ampCab = amp->cabList.at(0), ratioCab = ratio->cabList.at(0);
    for (const auto& row : meter.GetRows()) {
        if (row->GetNumber() == ampCab && row->GetName() == "opamp") {
            ASSERT_EQ(row->GetCamCount(), 1);
            EXPECT_EQ(row->GetCam(0), amp);
            EXPECT_EQ(row->GetCamUnits(0), 1);
            EXPECT_EQ(row->GetUsed(), 1);
        }
        if (row->GetNumber() == ratioCab && row->GetName() == "cap") {
            ASSERT_EQ(row->GetCamCount(), 1);
            EXPECT_EQ(row->GetCam(0), ratio);
        }
        if (row->IsCabHeader() && row->GetNumber() == ampCab) {
            // The other CAM may share this CAB, so at least one is expected. A header lists its
            // CAMs but counts no units for them, hence the 0 below.
            EXPECT_GE(row->GetCamCount(), 1);
            EXPECT_EQ(row->GetCamUnits(0), 0);
        }
    }
}

// A router that gives the chip's CABs fixed locations, or fails.
class FakeRouting : public RouterFactory {
public:
    enum Mode { Locations, Fails, Throws };
    // Ignores all netlist input and acts only in vtRoute, where the mode decides between success,
    // an error code and an exception.
    class Router : public ChipRouter {
    public:
        Router(chip& c, Mode mode) : m_chip(c), m_mode(mode) {}
        void vtSubNetList(const LineArray&, int, int, RoutableModule&) override {}
        void vLutValues(const std::vector<int>&) override {}
        void vIOCellNetList(const LineArray&) override {}
        void vtWireInterConnections(const std::string&) override {}
        int vtRoute() override {
            if (m_mode == Throws)
                throw std::runtime_error("router broke");
            if (m_mode == Fails)
                return -1;
            // Each CAB gets its own number as location. The header texts for 1 to 4 are then "01",
            // "11", "10" and "00".
            for (int n = 1; n <= 4; ++n)
                m_chip.SetCabHwLoc(n, n);
            return 0;
        }

    private:
        chip& m_chip;
        Mode m_mode;
    };
    std::unique_ptr<ChipRouter> CreateRouter(chip& c) override {
        // The mode is copied into the router, so a change to it affects only routers created
        // afterwards.
        return std::make_unique<Router>(c, mode);
    }
    Mode mode = Locations;
};

TEST_F(PowerMeterTest, CabHeadersShowTheRoutedLocationsOrDashes) {
    FakeRouting routers;
    CamModulesOfChip modules;
    // The singleton now points at two locals of this test, so it has to be reset before they go
    // out of scope.
    Singleton<RoutingServices>::Instance() = RoutingServices{&routers, &modules};
    chip* c = FirstFamilyChip();
    ResourceMeter& meter = MeterOf(*c);
    auto headers = [&] {
        std::vector<std::string> out;
        for (const auto& row : meter.GetRows())
            if (row->IsCabHeader())
                out.push_back(row->GetLocation());
        return out;
    };
    Recounted(*c);
    EXPECT_EQ(headers(), (std::vector<std::string>{"01", "11", "10", "00"}));
    // The failures come after a successful routing, so this also shows that the dashes replace the
    // earlier locations.
    for (FakeRouting::Mode mode : {FakeRouting::Fails, FakeRouting::Throws}) {
        routers.mode = mode;
        // Without this the paint would find a clean meter and never reach the router.
        meter.SetDirty();
        // Painting goes on: the recount runs inside it.
        EXPECT_NO_THROW(c->PaintResourcePanel(sheet->GetLayer()));
        EXPECT_EQ(headers(), std::vector<std::string>(4, "--")) << mode;
    }
    Singleton<RoutingServices>::Reset();
}

TEST_F(PowerMeterTest, ACollapsedMeterIsNeverRecounted) {
    chip* c = FirstFamilyChip();
    ResourceMeter& meter = MeterOf(*c);
    meter.SetDirty();
    // Repeated paints must neither clear the dirty flag nor create rows while the meter is
    // collapsed.
    for (int i = 0; i < 3; ++i)
        c->PaintResourcePanel(sheet->GetLayer());
    EXPECT_TRUE(meter.IsDirty());
    EXPECT_TRUE(meter.GetRows().empty());
    meter.Expand();
    EXPECT_TRUE(meter.GetRows().empty()) << "not before the next paint";
    c->PaintResourcePanel(sheet->GetLayer());
    EXPECT_FALSE(meter.IsDirty());
    EXPECT_FALSE(meter.GetRows().empty());
}

TEST_F(PowerMeterTest, ClicksToggleTheMeterAndSelectTheCamsOfARow) {
    chip* c = FirstFamilyChip();
    CAMg* amp = RuleCam(*c, kCaseAmp, 10, 6, "Amp1");
    CAMg* ratio = RuleCam(*c, kCaseRatio, 22, 6, "R1");
    // The CAM gives up its old resources before it is placed again in CAB 2, away from the
    // amplifier. Otherwise a click on one header could select both.
    ratio->deallocateAllChipResourcesThatI_Use();
    ASSERT_TRUE(ratio->PlaceAtCabs(c, {2}));
    ResourceMeter& meter = MeterOf(*c);
    GrafUtil& layer = sheet->GetLayer();
    // The toggle rectangle is read only after a paint has laid out the panel.
    c->PaintResourcePanel(layer);
    EXPECT_EQ(meter.GetInfoTextAt(static_cast<int>(meter.GetToggleRect().left), static_cast<int>(meter.GetToggleRect().top)),
              "Click here to open the resource panel....");
    // A point outside both the button and the rows gets the general title.
    EXPECT_EQ(meter.GetInfoTextAt(-100, -100), "Resource Meter");
    meter.OnClick(static_cast<int>(meter.GetToggleRect().left), static_cast<int>(meter.GetToggleRect().top));
    EXPECT_TRUE(meter.IsExpanded());
    EXPECT_TRUE(meter.IsDirty());
    // The click only expands the meter and marks it dirty. The rows and the rectangles clicked
    // below come from this paint.
    c->PaintResourcePanel(layer);
    ASSERT_FALSE(meter.GetRowsArea().IsRectEmpty());
    EXPECT_EQ(meter.GetInfoTextAt(static_cast<int>(meter.GetToggleRect().left), static_cast<int>(meter.GetToggleRect().top)),
              "Click here to close the resource panel...");
    EXPECT_EQ(meter.GetInfoTextAt(static_cast<int>(meter.GetRowsArea().left) + 1, static_cast<int>(meter.GetRowsArea().top) + 1),
              "Click on resources in this panel to select the corresponding CAMs using those "
              "resources.");

    // The header of the op-amp CAM's CAB selects exactly the CAMs placed there.
    const int ampCab = amp->cabList.at(0);
    ASSERT_NE(ampCab, ratio->cabList.at(0)) << "the fixture wants them apart";
    for (const auto& row : meter.GetRows()) {
        if (!row->IsCabHeader() || row->GetNumber() != ampCab)
            continue;
        const IRect r = row->GetRect();
        meter.OnClick(static_cast<int>(r.left + 1), static_cast<int>(r.top + 1));
    }
    EXPECT_TRUE(sheet->IsSelected(amp));
    // The other CAM staying unselected shows that the click picks by CAB and does not simply
    // select everything.
    EXPECT_FALSE(sheet->IsSelected(ratio));
    // Inside the rows area but below every row: the selection is only cleared.
    const IRect& area = meter.GetRowsArea();
    meter.OnClick(static_cast<int>(area.left + 1), static_cast<int>(area.bottom - 1));
    EXPECT_FALSE(sheet->IsSelected(amp));
    // The close button collapses it again.
    meter.OnClick(static_cast<int>(meter.GetToggleRect().left), static_cast<int>(meter.GetToggleRect().top));
    EXPECT_FALSE(meter.IsExpanded());
}

TEST_F(PowerMeterTest, MouseOverTheMeterSetsCursorAndStatus) {
    chip* c = FirstFamilyChip();
    ResourceMeter& meter = MeterOf(*c);
    GrafUtil& layer = sheet->GetLayer();
    c->PaintResourcePanel(layer);
    const IRect t = meter.GetToggleRect();
    meter.OnMouseOver(static_cast<int>(t.left), static_cast<int>(t.top));
    EXPECT_EQ(layer.GetStatusText(), "Click here to open the resource panel.");
    meter.Expand();
    c->PaintResourcePanel(layer);
    // Read again after the repaint, since the expanded layout may place the button elsewhere.
    const IRect t2 = meter.GetToggleRect();
    meter.OnMouseOver(static_cast<int>(t2.left), static_cast<int>(t2.top) + 1);
    EXPECT_EQ(layer.GetStatusText(), "Click here to open the resource panel.")
        << "the cursor did not change: nothing changes";
    // The status text is renewed only when the cursor changes. Passing over the rows, which have
    // another cursor, lets the return to the button show its "close" text.
    meter.OnMouseOver(static_cast<int>(meter.GetRowsArea().left) + 2, static_cast<int>(meter.GetRowsArea().top) + 2);
    EXPECT_EQ(layer.GetStatusText(), "This panel displays details about available chip resources.");
    meter.OnMouseOver(static_cast<int>(t2.left), static_cast<int>(t2.top) + 1);
    EXPECT_EQ(layer.GetStatusText(), "Click here to close the resource panel.");
    // Leaving the meter restores the default help text, so no hint of the panel stays behind.
    meter.OnMouseLeave();
    EXPECT_EQ(layer.GetStatusText(), "For Help, Press F1.");
    EXPECT_EQ(meter.GetObjectType(), 12);
}

TEST_F(PowerMeterTest, TheCabHeaderListsItsClocksAndThePanelDrawsItsRows) {
    chip* c = FirstFamilyChip();
    CAMg* amp = AddCamFromFile(*sheet, *c, kTestModules + "PlacedAmp.cam", 10, 6, "Amp1");
    ASSERT_NE(amp, nullptr); // its op-amp takes chip clock 0 through clockA
    ResourceMeter& meter = MeterOf(*c);
    RecordingGrafTarget target;
    // Registers the id and size of every check bitmap with the recording target before anything is
    // painted.
    for (int id : CheckBitmapIds())
        target.resources.push_back({id, ISize{GetCheckBitmap(id)->width, GetCheckBitmap(id)->height}});
    GrafUtil& layer = sheet->GetLayer();
    layer.PushDC(&target);
    meter.Expand();
    c->PaintResourcePanel(layer);
    // Takes the recording target off the layer again before its calls are examined, as it is a
    // local of this test.
    layer.PushDC(nullptr);
    // Matches the end of recorded text calls, so positions and other leading arguments do not
    // matter. The leading space in a searched text keeps it from matching the tail of a longer
    // word.
    auto drawn = [&](const std::string& text) {
        for (const std::string& call : target.calls)
            if (call.rfind("text", 0) == 0 && call.size() >= text.size() &&
                call.compare(call.size() - text.size(), text.size(), text) == 0)
                return true;
        return false;
    };
    // Either label is accepted, because the choice depends on how many digits the power has.
    EXPECT_TRUE(drawn(" Power: ") || drawn(" Pow: "));
    EXPECT_TRUE(drawn("  LUT: "));
    EXPECT_TRUE(drawn(" available"));
    EXPECT_TRUE(drawn(" CLK: "));
    EXPECT_TRUE(drawn(" 0"));
    bool marker = false;
    for (const std::string& call : target.calls)
        marker = marker || call.find("10011") != std::string::npos; // a free op-amp icon
    EXPECT_TRUE(marker) << ::testing::PrintToString(target.calls);
}

TEST_F(PowerMeterTest, TheOpenFlagIsSavedAndRestored) {
    chip* c = FirstFamilyChip();
    MeterOf(*c).Expand();
    const std::string path = Scratch("open.kd2");
    ASSERT_TRUE(SaveCircuit(*sheet, path));
    ASSERT_TRUE(OpenCircuit(*sheet, path).Ok());
    // Opening the file replaces the circuit, so the chip is fetched anew from the manager and the
    // old pointer is not used again.
    chip* reopened = Singleton<ChipManager>::Instance().GetChips().at(0);
    EXPECT_TRUE(MeterOf(*reopened).IsExpanded());
    // Both states are saved and reopened, because a meter that ignored the file would still pass
    // for whichever state is its default.
    MeterOf(*reopened).Collapse();
    ASSERT_TRUE(SaveCircuit(*sheet, path));
    ASSERT_TRUE(OpenCircuit(*sheet, path).Ok());
    EXPECT_FALSE(MeterOf(*Singleton<ChipManager>::Instance().GetChips().at(0)).IsExpanded());
}

} // namespace
