// A first-family circuit from its file to its configuration: the circuit file loads,
// every chip routes through chip::RouteChip with the installed routing services, and
// its stream and a KHF file are written and compared with reviewed files.
#include "router/chiprouters/ChipRouters.h"

#include "app/tests/CircuitFixture.h"
#include "ccode/ModelServices.h"
#include "circuit/ChipManager.h"
#include "configdata/ChipConfigData.h"
#include "foundation/Singleton.h"
#include "router/Router.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const std::string kData = KV_TEST_DATA_DIR "/data/";

// The whole file, "" when it cannot be read.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shell's circuit fixture (headless sheet, registries, IO cells, the CAMs' chip
// services) with the routers installed.
class EndToEnd : public CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        InstallModelServices(ModelPart::Routing);
    }
    void TearDown() override {
        CircuitTest::TearDown();
        Singleton<RoutingServices>::Reset();
    }
};

// Routes every chip of the sheet through chip::RouteChip and builds its stream with
// the default write-configuration settings; the chips in load order.
std::vector<ChipConfigData> RouteAndBuild(std::vector<int>* wireLines = nullptr) {
    std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
    std::sort(chips.begin(), chips.end(),
              [](const chip* a, const chip* b) { return a->GetLoadOrder() < b->GetLoadOrder(); });
    std::vector<ChipConfigData> streams;
    for (chip* c : chips) {
        RouteChipResult result = c->RouteChip();
        EXPECT_TRUE(result.ok()) << c->GetName() << ": " << result.message;
        if (wireLines)
            wireLines->push_back(result.wireLines);
        EXPECT_NE(dynamic_cast<router::Router*>(c->GetRouter()), nullptr) << c->GetName();
        streams.emplace_back(ChipConfigSettings{});
        streams.back().BuildForChip(*c, false, -1);
    }
    return streams;
}

std::string StreamText(const std::vector<ChipConfigData>& streams) {
    std::string text;
    char hex[4];
    for (const ChipConfigData& d : streams) {
        const auto& bytes = d.GetStream();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
            text += hex;
            text += (i % 32 == 31 || i + 1 == bytes.size()) ? "\n" : "";
        }
        text += "\n";
    }
    return text;
}

// The circuit of FirstFamily.kd2, made through the model: a KV641R4 with input cell 1
// into an inverting stage, that stage into a second one, the second out through
// output cell 1; and a KV642R2 with one inverting stage.
void BuildTwoChips(SchematicSheet& sheet) {
    chip* c = sheet.NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
    CAMg* first = AddCamFromFile(sheet, *c, kData + "Inverter.cam", 8, 4, "Stage1");
    CAMg* second = AddCamFromFile(sheet, *c, kData + "Inverter.cam", 20, 4, "Stage2");
    CAMg* in = FindIOCell(*c, "InputCell1");
    CAMg* out = FindIOCell(*c, "OutputCell1");
    ASSERT_TRUE(in && out);
    Connect(PinOf(*in, "Vout"), PinOf(*first, "Vin"));
    Connect(PinOf(*first, "Vout"), PinOf(*second, "Vin"));
    Connect(PinOf(*second, "Vout"), PinOf(*out, "Vin"));
    chip* older = sheet.NewChipAt(GetChipTypeFromName("KV642R2"), 60, 0);
    older->SetLoadOrder(2);
    AddCamFromFile(sheet, *older, kData + "Inverter.cam", 68, 4, "Stage3");
}

// What the wire interconnections chose for every branch of the chip's last routing:
// "<pass> <branch> : <choice>".
std::vector<std::string> ChoicesOf(const chip& c) {
    std::vector<std::string> choices;
    if (const auto* r = dynamic_cast<const router::Router*>(c.GetRouter()))
        for (const router::WicChoice& w : r->vmWicChoices)
            choices.push_back(std::to_string(w.pass) + " " + w.branch + " : " + w.choice);
    return choices;
}

// A chain of three inverting stages on a KV641R4, two in CAB 1 and the third in CAB 2:
// input cell 1 into the first, the first into the second, the second across to the
// third, the third out through output cell 2.
void BuildAcrossCabs(SchematicSheet& sheet) {
    chip* c = sheet.NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
    CAMg* a = AddCamFromFile(sheet, *c, kData + "Inverter.cam", 8, 4, "A");
    CAMg* b = AddCamFromFile(sheet, *c, kData + "Inverter.cam", 20, 4, "B");
    CAMg* d = AddCamFromFile(sheet, *c, kData + "Inverter.cam", 32, 4, "C");
    ASSERT_EQ(a->cabList, std::vector<int>{1});
    ASSERT_EQ(b->cabList, std::vector<int>{1});
    ASSERT_EQ(d->cabList, std::vector<int>{2});
    Connect(PinOf(*FindIOCell(*c, "InputCell1"), "Vout"), PinOf(*a, "Vin"));
    Connect(PinOf(*a, "Vout"), PinOf(*b, "Vin"));
    Connect(PinOf(*b, "Vout"), PinOf(*d, "Vin"));
    Connect(PinOf(*d, "Vout"), PinOf(*FindIOCell(*c, "OutputCell2"), "Vin"));
}

// The drawn wires route where they should: CAB 2 drives an output cell and goes to
// CL01 first, CAB 1 (fed from input cell 1, on the west) to CL00; input cell 1 reaches
// CL00 on LI-NW1, the second stage (CAB 1's OA2) crosses to CAB 2 above it on LI-S2,
// and the third stage's op-amp selects VL1 of output cell 2. The file round trip
// routes alike.
TEST_F(EndToEnd, WiresBetweenCabsUseTheLocalLines) {
    BuildAcrossCabs(*sheet);
    std::vector<int> wireLines;
    const std::string built = StreamText(RouteAndBuild(&wireLines));
    EXPECT_EQ(wireLines, std::vector<int>{4});
    chip* c = Singleton<ChipManager>::Instance().GetChips().front();
    EXPECT_EQ(c->GetCabHwLoc(1), 4);
    EXPECT_EQ(c->GetCabHwLoc(2), 1);
    const std::vector<std::string> choices = {
        "1 2 3 Vout -> 0 0 OutputCell2 : OutputCell2 VL1",
        "2 0 0 InputCell1 -> 1 1 Vin : LI-NW1",
        "2 1 1 Vout -> 1 2 Vin : OA1Out",
        "2 1 2 Vout -> 2 3 Vin : LI-S2",
    };
    EXPECT_EQ(ChoicesOf(*c), choices);
    std::string error;
    const std::string path = Scratch("AcrossCabs.kd2");
    ASSERT_TRUE(SaveCircuit(*sheet, path, &error)) << error;
    sheet->ClearCircuit();
    OpenResult opened = OpenCircuit(*sheet, path);
    ASSERT_TRUE(opened.Ok()) << opened.report;
    EXPECT_EQ(StreamText(RouteAndBuild()), built);
    EXPECT_EQ(ChoicesOf(*Singleton<ChipManager>::Instance().GetChips().front()), choices);
}

// The circuit as built and as saved and opened again routes to the same streams.
TEST_F(EndToEnd, ACircuitRoutesAlikeBeforeAndAfterItsFile) {
    BuildTwoChips(*sheet);
    const std::string built = StreamText(RouteAndBuild());
    const std::string path = Scratch("FirstFamily.kd2");
    std::string error;
    ASSERT_TRUE(SaveCircuit(*sheet, path, &error)) << error;
    sheet->ClearCircuit();
    OpenResult opened = OpenCircuit(*sheet, path);
    ASSERT_TRUE(opened.Ok()) << opened.report;
    EXPECT_EQ(StreamText(RouteAndBuild()), built);
}

// The reviewed circuit file: every chip routes, and the streams and the KHF file of
// both chips equal the reviewed ones (FirstFamily.streams.txt: each chip's stream in
// hex, 32 bytes a line; FirstFamily.khf: both in the KHF form with the default dummy
// bytes). The drawn wires reach the router as the nets' lines: on the KV641R4 input
// cell 1 feeds the first stage on LI-W1, the first stage's op-amp (the CAB's OA1) the
// second's input inside the CAB, and the second's op-amp (OA2) output cell 1 on VL5;
// the KV642R2's stage has no wires.
TEST_F(EndToEnd, AFirstFamilyCircuitFileRoutesToItsReviewedStreams) {
    OpenResult opened = OpenCircuit(*sheet, kData + "FirstFamily.kd2");
    ASSERT_TRUE(opened.Ok()) << opened.report;
    ASSERT_EQ(Singleton<ChipManager>::Instance().GetCount(), 2);
    std::vector<int> wireLines;
    std::vector<ChipConfigData> streams = RouteAndBuild(&wireLines);
    EXPECT_EQ(wireLines, (std::vector<int>{3, 0}));
    chip* first = nullptr;
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        if (c->GetLoadOrder() == 1)
            first = c;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ChoicesOf(*first), (std::vector<std::string>{
                                     "1 1 2 Vout -> 0 0 OutputCell1 : OutputCell1 VL5",
                                     "2 0 0 InputCell1 -> 1 1 Vin : LI-W1",
                                     "2 1 1 Vout -> 1 2 Vin : OA1Out",
                                 }));
    EXPECT_EQ(StreamText(streams), ReadFile(kData + "FirstFamily.streams.txt"));
    const std::string khf = Scratch("FirstFamily.khf");
    FileResult written = SaveConfigurationFile(khf, {&streams[0], &streams[1]}, kFormatKhf);
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(ReadFile(khf), ReadFile(kData + "FirstFamily.khf"));
}

} // namespace
