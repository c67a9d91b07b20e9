// The router lines of drawn nets: circuits of both families built through the model
// (CAMs, the chips' own IO cells, wires), every chip routed through chip::RouteChip
// with a router that records the wire-interconnection lines it is handed; then the
// ends that each kind of contact gives.
#include "app/tests/CircuitFixture.h"
#include "cam/CamChipServices.h"
#include "wiring/NetRouterLine.h"

#include <gtest/gtest.h>

#include <map>

namespace {

const std::string kData = KV_TEST_DATA_DIR "/data/";
const std::string kNimbData = KV_SOURCE_DIR "/router/nimb/tests/data/";

// A router that keeps the wire lines of its chip and routes nothing.
class LineRecorder : public RouterFactory {
public:
    std::unique_ptr<ChipRouter> CreateRouter(chip& c) override {
        lines[&c].clear();
        return std::make_unique<Router>(lines[&c]);
    }
    std::map<const chip*, LineArray> lines;

private:
    struct Router : ChipRouter {
        explicit Router(LineArray& to) : lines(to) {}
        void vtSubNetList(const LineArray&, int, int, RoutableModule&) override {}
        void vLutValues(const std::vector<int>&) override {}
        void vIOCellNetList(const LineArray&) override {}
        void vtWireInterConnections(const std::string& line) override { lines.push_back(line); }
        int vtRoute() override { return 0; }
        LineArray& lines;
    };
};

struct CamSpec {
    int chip;         // 1-based index into the row's chips
    std::string file; // a test module
    std::string name; // its instance name
};

// One circuit: chips, CAMs, wires between "<owner>.<pin>" (an owner on a chip other
// than the first written "<n>/<owner>"), and the lines each chip hands its router.
struct LineCase {
    const char* what;
    std::vector<std::string> parts;
    std::vector<CamSpec> cams;
    std::vector<std::pair<std::string, std::string>> wires;
    std::vector<LineArray> expected;           // per chip
    std::vector<std::string> outputCells = {}; // second-family IO cells set to outputs
};

class NetRouterLines : public CircuitTest {
protected:
    void Build(const LineCase& row) {
        double x = 0;
        for (const std::string& part : row.parts) {
            chips.push_back(sheet->NewChipAt(GetChipTypeFromName(part), x, 0));
            x += 60;
        }
        for (const CamSpec& spec : row.cams)
            cams[spec.name] =
                AddCamFromFile(*sheet, *chips.at(spec.chip - 1), spec.file, 8, 4, spec.name);
        for (const std::string& cell : row.outputCells) {
            CAMg* out = FindIOCell(*chips.front(), cell);
            ASSERT_TRUE(out) << cell;
            out->GetCurrentDialogItemList().SetRadioSelection("Direction", 1); // Output
            out->SetAcceptParametersSilently(1);
            out->DoModal();
        }
        for (const auto& [from, to] : row.wires)
            Connect(Pin(from), Pin(to));
    }
    Contact* Pin(const std::string& ref) {
        std::string owner = ref.substr(0, ref.find('.'));
        chip* on = chips.front();
        if (std::size_t slash = owner.find('/'); slash != std::string::npos) {
            on = chips.at(std::stoi(owner.substr(0, slash)) - 1);
            owner.erase(0, slash + 1);
        }
        CAMg* cam = cams.count(owner) ? cams[owner] : FindIOCell(*on, owner);
        EXPECT_TRUE(cam) << ref;
        return PinOf(*cam, ref.substr(ref.find('.') + 1));
    }
    std::vector<LineArray> RouteAll() {
        std::vector<LineArray> got;
        for (chip* c : chips) {
            EXPECT_TRUE(c->RouteChip({&recorder, &modules}).ok());
            got.push_back(recorder.lines[c]);
        }
        return got;
    }
    std::vector<chip*> chips;
    std::map<std::string, CAMg*> cams;
    LineRecorder recorder;
    CamModulesOfChip modules;
};

// The sub-netlist ids in the lines are the chip's router indices: the CAMs' cells in
// the registry's order from 1. An IO cell is "0 0 <cell>" in the first family and
// "0 0 <cell>_<pin>" in the second. Lines come module by module in the registry's
// order (the chip's IO cells first), a module's contacts in its list order, then its
// internal routes.
const LineCase kLineCases[] = {
    {"CAM to CAM in one CAB",
     {"KV641R4"},
     {{1, kData + "Inverter.cam", "A"}, {1, kData + "Inverter.cam", "B"}},
     {{"A.Vout", "B.Vin"}},
     {{"1 1 Vout 1 2 Vin"}}},
    {"CAM to CAM across CABs (two inverters fill CAB 1)",
     {"KV641R4"},
     {{1, kData + "Inverter.cam", "A"},
      {1, kData + "Inverter.cam", "B"},
      {1, kData + "Inverter.cam", "C"}},
     {{"A.Vout", "C.Vin"}},
     {{"1 1 Vout 2 3 Vin"}}},
    {"input cell to CAM",
     {"KV641R4"},
     {{1, kData + "Inverter.cam", "A"}},
     {{"InputCell1.Vout", "A.Vin"}},
     {{"0 0 InputCell1 1 1 Vin"}}},
    {"CAM to output cell",
     {"KV641R4"},
     {{1, kData + "Inverter.cam", "A"}},
     {{"A.Vout", "OutputCell1.Vin"}},
     {{"1 1 Vout 0 0 OutputCell1"}}},
    {"one source to several receivers, drawn from either end",
     {"KV641R4"},
     {{1, kData + "Inverter.cam", "A"},
      {1, kData + "Inverter.cam", "B"},
      {1, kData + "Inverter.cam", "C"}},
     {{"A.Vout", "B.Vin"}, {"C.Vin", "A.Vout"}, {"OutputCell2.Vin", "B.Vin"}},
     {{"1 1 Vout 1 2 Vin 2 3 Vin 0 0 OutputCell2"}}},
    {"DC source (no CAB, its own index 2 unused)",
     {"KV641R4"},
     {{1, kData + "Inverter.cam", "A"}, {1, kData + "DcSource.cam", "Ref"}},
     {{"Ref.Out", "A.Vin"}},
     {{"0 0 vsource_positive 1 1 Vin"}}},
    {"two DC sources of one polarity hand in one line",
     {"KV641R4"},
     {{1, kData + "Inverter.cam", "A"},
      {1, kData + "Inverter.cam", "B"},
      {1, kData + "DcSource.cam", "Ref1"},
      {1, kData + "DcSource.cam", "Ref2"}},
     {{"Ref1.Out", "A.Vin"}, {"Ref2.Out", "B.Vin"}},
     {{"0 0 vsource_positive 1 1 Vin 1 2 Vin"}}},
    {"an output read inside its own CAM, unwired: the CAM's own net only",
     {"KV641R4"},
     {{1, kData + "Monitor.cam", "M"}},
     {},
     {{"1 1 Vout 1 2 Vout"}}},
    {"an output read inside its own CAM and wired out",
     {"KV641R4"},
     {{1, kData + "Monitor.cam", "M"}},
     {{"M.Vout", "OutputCell1.Vin"}},
     {{"1 1 Vout 1 2 Vout 0 0 OutputCell1"}}},
    {"unconnected contacts give nothing",
     {"KV641R4"},
     {{1, kData + "Inverter.cam", "A"}},
     {},
     {{}}},
    {"pin to pin across chips: each chip gets only its own nets",
     {"KV641R4", "KV641R4"},
     {{1, kData + "Inverter.cam", "A"}, {2, kData + "Inverter.cam", "B"}},
     {{"InputCell1.Vout", "A.Vin"},
      {"A.Vout", "OutputCell1.Vin"},
      {"OutputCell1.Vpin", "2/InputCell3.Vpin"},
      {"2/InputCell3.Vout", "B.Vin"}},
     {{"0 0 InputCell1 1 1 Vin", "1 1 Vout 0 0 OutputCell1"}, {"0 0 InputCell3 1 1 Vin"}}},
    {"second family: IO cells in and out, CAB to CAB inside the CAM",
     {"KV672R4"},
     {{1, kNimbData + "NimbThreeStage.cam", "N"}},
     {{"IOCell1.Vout", "N.Vin"}, {"N.Vout", "IOCell3.Vin"}},
     {{"0 0 IOCell1_In 1 1 Vin", "2 2 Vout 0 0 IOCell3_Out", "1 1 n2 2 2 n2"}},
     {"IOCell3"}},
    {"second family: a DC source and an IO cell to IO cell",
     {"KV672R4"},
     {{1, kNimbData + "NimbThreeStage.cam", "N"}, {1, kData + "DcSource.cam", "Ref"}},
     {{"Ref.Out", "N.Vin"}, {"IOCell2.Vout", "IOCell3.Vin"}},
     {{"0 0 IOCell2_In 0 0 IOCell3_Out", "1 1 n2 2 2 n2", "0 0 vsource_positive 1 1 Vin"}},
     {"IOCell3"}},
};

TEST_F(NetRouterLines, EveryChipGetsTheLinesOfItsNets) {
    for (const LineCase& row : kLineCases) {
        SCOPED_TRACE(row.what);
        Build(row);
        EXPECT_EQ(RouteAll(), row.expected);
        sheet->ClearCircuit();
        chips.clear();
        cams.clear();
    }
}

// Only the driving contact of a net gives its line; a second routing of the chip
// gives the same line with the cells' new indices.
TEST_F(NetRouterLines, OnlyTheDriverGivesTheLine) {
    Build(kLineCases[0]);
    std::string line;
    EXPECT_FALSE(Pin("B.Vin")->getEquiPotentialContactConnectionsForRouter(line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(Pin("A.Vin")->getEquiPotentialContactConnectionsForRouter(line));
    RouteAll();
    EXPECT_TRUE(Pin("A.Vout")->getEquiPotentialContactConnectionsForRouter(line));
    EXPECT_EQ(line, "1 1 Vout 1 2 Vin");
    // The chip's eight IO cells took 3 to 10 in the first run.
    EXPECT_EQ(RouteAll(), (std::vector<LineArray>{{"1 11 Vout 1 12 Vin"}}));
}

// The end of each kind of IO-cell contact, in both families; chip pins have none.
TEST_F(NetRouterLines, TheEndsOfIOCellContacts) {
    struct Row {
        const char* cell;
        const char* pin;
        std::vector<RouterLineEnd> ends;
    };
    const std::vector<Row> first = {
        {"InputCell1", "Vout", {{0, 0, "InputCell1"}}},
        {"InputCell4", "Vout", {{0, 0, "InputCell4"}}},
        {"InputCell1", "Vpin", {}},
        {"OutputCell2", "Vin", {{0, 0, "OutputCell2"}}},
        {"OutputCell1", "Vpin", {}},
        {"AuxiliaryCell", "In", {{0, 0, "AuxiliaryCell"}}},
        {"KV20inputMux", "Vout", {{0, 0, "KV20inputMux"}}},
        {"KV20inputMux", "VinA", {}},
    };
    const std::vector<Row> second = {
        {"IOCell1", "Vout", {{0, 0, "IOCell1_In"}}},
        {"IOCell1", "Vpin", {}},
        {"IOCell3", "Vin", {{0, 0, "IOCell3_Out"}}},
        {"IOCell3", "Vpin", {}},
        {"IOCellChopper", "Vout", {{0, 0, "IOCellChopper_In"}}},
    };
    chip* zephan = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
    chip* nimb = sheet->NewChipAt(GetChipTypeFromName("KV672R4"), 60, 0);
    CAMg* out = FindIOCell(*nimb, "IOCell3");
    ASSERT_TRUE(out);
    out->GetCurrentDialogItemList().SetRadioSelection("Direction", 1); // Output
    out->SetAcceptParametersSilently(1);
    out->DoModal();
    for (auto [c, rows] : {std::pair{zephan, first}, std::pair{nimb, second}})
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.cell) + "." + row.pin);
            CAMg* cell = FindIOCell(*c, row.cell);
            ASSERT_TRUE(cell);
            EXPECT_EQ(RouterLineEndsOfContact(*PinOf(*cell, row.pin)), row.ends);
        }
}

} // namespace
