// A second-family chip on the sheet, end to end: a real CAM and the chip's own IO
// cells routed through chip::RouteChip with the installed routing services, the
// configuration stream built from the router's image and written as a KHF file,
// both compared with reviewed golden files; the same for a circuit file of the
// second family opened as the program opens it.
#include "router/chiprouters/tests/ChipRoutingTestSupport.h"

#include "app/CircuitBuilder.h"
#include "cam/IOCellFactory.h"
#include "configdata/ChipConfigData.h"
#include "document/CircuitBlocks.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "platform/AtomicFile.h"
#include "platform/com/KvCom.h"
#include "router/RouterNimb.h"
#include "wiring/WireConnectivity.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

using router::RouterNimb;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Golden(const std::string& name) {
    return ReadFile(std::string(KV_TEST_DATA_DIR) + "/golden/" + name);
}

// The stream as text: 16 bytes a line in hexadecimal.
std::string StreamText(const std::vector<std::uint8_t>& stream) {
    std::string text;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", stream[i]);
        text += hex;
        text += (i % 16 == 15 || i + 1 == stream.size()) ? "\n" : " ";
    }
    return text;
}

class NimbChip : public router::test::ChipRoutingTest {
protected:
    void SetUp() override {
        ChipRoutingTest::SetUp();
        Singleton<IOCellFactory>::Instance().SetLibrariesFolder(KV_SOURCE_DIR "/Libraries");
        // The build's chip preference is the default one, not a KD20.ini's.
        Singleton<ConfigDataEnvironment>::Instance().chipPreference = [] {
            return ChipPreference();
        };
    }
    void TearDown() override {
        ChipRoutingTest::TearDown();
        Singleton<ConfigDataEnvironment>::Reset();
        Singleton<IOCellFactory>::Reset();
    }

    // The chip's stream and its KHF file (written to disk and read back) against the
    // golden files <name>.stream and <name>.khf.
    static void ExpectStreamAndKhf(const chip& c, const std::string& name) {
        ChipConfigData data;
        data.BuildForChip(c, false, -1);
        EXPECT_EQ(StreamText(data.GetStream()), Golden(name + ".stream"));
        std::string khf;
        int start = 0;
        data.WriteToFile(khf, kFormatKhf, start, true, true);
        const std::string path = std::filesystem::path(testing::TempDir()) /
                                 (name + "_" + std::to_string(::getpid()) + ".khf");
        ASSERT_TRUE(WriteFileAtomically(path, khf).ok);
        EXPECT_EQ(ReadFile(path), Golden(name + ".khf"));
        std::filesystem::remove(path);
    }
};

// Circuit files on a headless sheet, with the CAMs' dialog equations.
class NimbCircuit : public NimbChip {
protected:
    void SetUp() override {
        NimbChip::SetUp();
        Singleton<ContactNetServices>::Reset();
        Singleton<WireNodeNetServices>::Reset();
        Singleton<WireConnectivity>::Reset();
        Singleton<CircuitBlocks>::Reset();
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
        sheet = std::make_unique<SchematicSheet>();
        sheet->ResetForNewCircuit();
        sheet->MakeActive();
    }
    void TearDown() override {
        sheet->ClearCircuit();
        sheet.reset();
        Singleton<WireNodeManager>::Reset();
        Singleton<WireMeshManager>::Reset();
        KvComSetServerFolder("");
        NimbChip::TearDown();
    }
    std::unique_ptr<SchematicSheet> sheet;
};

const std::string kExampleCircuit = KV_TEST_DATA_DIR "/data/NimbAmplifier.kd2";

// The CAM's two sub-netlists in CABs 1 and 2 with the wire from CAB 1's second
// op-amp into CAB 2, and the chip's eight IO cells with their default lines.
TEST_F(NimbChip, AnAmplifierRoutesToItsStreamAndKhfFile) {
    chip* c = MakeChip("KV672R4");
    ASSERT_EQ(c->GetIOCells().size(), 8u);
    CAMg* cam = PlaceCam(c, "NimbThreeStage.cam", "stages");
    for (const char* name : {"Cin", "Cf1", "Cm", "Cf2", "Ca", "Cf3"})
        cam->SetDoubleVariable(name, 20.0);
    ASSERT_EQ(cam->cabList, (std::vector<int>{1, 2}));

    RouteChipResult result = c->RouteChip();
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.subNetlists, 2);
    auto* r = dynamic_cast<RouterNimb*>(c->GetRouter());
    ASSERT_NE(r, nullptr);
    // Placement without IO-cell wires: CAB 1 at CL00, CAB 2 at CL11; the chip and the
    // CAM learn it.
    EXPECT_EQ(c->GetCabHwLoc(1), 4);
    EXPECT_EQ(c->GetCabHwLoc(2), 2);
    EXPECT_EQ(cam->CamHWLocation, 2);
    // n2 of CAB 1's second op-amp reaches CAB 2 on a local input.
    ASSERT_EQ(r->vmWicBranchLog.size(), 1u);
    EXPECT_EQ(r->vmWicBranchLog[0].outcome, RouterNimb::WicOutcome::Routed);
    EXPECT_EQ(r->vmWicImplementations[r->vmWicBranchLog[0].candidate].RecvngEndAssocNode, "LI-5");
    // The default IO cells: four complex cells and three simple cells as inputs, each
    // with the line of its kind; the chopper cell, which the cell feeding it sets up,
    // has none. Nothing is left out.
    EXPECT_TRUE(r->GetRoutingResult().messages.empty());
    ASSERT_TRUE(r->vtIOCellNetList);
    ASSERT_EQ(r->vtIOCellNetList->size(), 7u);
    EXPECT_EQ((*(*r->vtIOCellNetList)[2])[0], "KVx7Type2"); // the chip's third cell
    EXPECT_EQ((*(*r->vtIOCellNetList)[2])[1], "IOCell5");

    ExpectStreamAndKhf(*c, "nimb_three_stage");
}

// The example circuit: the amplifier on a KV672R4 between IOCell1 (an input) and
// IOCell3 (set to an output), drawn with wires. It opens, its chip routes through
// chip::RouteChip, and its stream and KHF file are the reviewed ones. The wires reach
// the router as the nets' lines: IOCell1 (west) pulls CAB 1 to CL00 and feeds it on
// its routing matrix's bottom-row local line, CAB 2's op-amp drives IOCell3 (east,
// CAB 2 at CL11) on the top-row local output; n2 crosses from CAB 1 to CAB 2 inside
// the CAM.
TEST_F(NimbCircuit, TheExampleCircuitOpensRoutesAndWritesItsStream) {
    OpenResult opened = OpenCircuit(*sheet, kExampleCircuit);
    ASSERT_TRUE(opened.Ok()) << opened.report;
    const auto chips = Singleton<ChipManager>::Instance().GetChips();
    ASSERT_EQ(chips.size(), 1u);
    chip* c = chips.front();
    EXPECT_EQ(c->GetChipType(), GetChipTypeFromName("KV672R4"));
    EXPECT_EQ(c->GetIOCells().size(), 8u);
    RouteChipResult result = c->RouteChip();
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.subNetlists, 2);
    auto* r = dynamic_cast<RouterNimb*>(c->GetRouter());
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->vtIOCellNetList);
    EXPECT_EQ(r->vtIOCellNetList->size(), 8u);
    EXPECT_EQ(result.wireLines, 3);
    EXPECT_EQ(c->GetCabHwLoc(1), 4);
    EXPECT_EQ(c->GetCabHwLoc(2), 2);
    std::vector<std::string> routed;
    for (const auto& b : r->vmWicBranchLog)
        if (b.outcome == RouterNimb::WicOutcome::Routed)
            routed.push_back(b.key + " " + r->vmWicImplementations[b.candidate].RecvngEndAssocNode);
    EXPECT_EQ(routed, (std::vector<std::string>{
                          "11Vin LI-6", "00IOCell3_Out IOCell3-RightLocalOut1", "22n2 LI-5"}));
    std::vector<std::string> matrix;
    for (const auto& m : r->m_aRoutingMatrixConnections)
        if (!m.DrivingNode.empty())
            matrix.push_back(m.ConnectionName + " " + m.DrivingNode);
    EXPECT_EQ(matrix, (std::vector<std::string>{"IOCell1-LeftLocalIn3-LI_A IOCell1_In",
                                                "IOCell3-RightLocalOut1 Vout"}));
    ExpectStreamAndKhf(*c, "nimb_amplifier");
}

// `width` bits of an aux-map field from its bit `from` up, the highest first.
std::string AuxBits(RouterNimb& r, const std::string& field, int from, int width) {
    router::vBankBit at;
    EXPECT_TRUE(r.GetAuxRamMemoryMapBankBitAddress(field, at)) << field;
    std::string bits;
    for (int i = from + width - 1; i >= from; --i)
        bits += r.vmRamImage[at.Bank][at.BitAddress + i] ? '1' : '0';
    return bits;
}

// The complex IO cells with their input and output paths as a user sets them in the cells'
// dialogs: the lines they give the router and the bits of their fields, and of the chopper's
// fields for the chopper amplifier (its gain in steps of 10 dB, the request held within
// 1 to 1000); only the right-hand cells 3 and 4, whose pins the chopper can take, offer it.
TEST_F(NimbCircuit, TheIOCellsFilterAndChopperSettingsReachTheirBits) {
    chip* c = sheet->NewChipAt(GetChipTypeFromName("KV672R4"), 0, 0);
    CAMg* cell1 = FindIOCell(*c, "IOCell1");
    CAMg* cell2 = FindIOCell(*c, "IOCell2");
    CAMg* cell3 = FindIOCell(*c, "IOCell3");
    CAMg* cell4 = FindIOCell(*c, "IOCell4");
    ASSERT_TRUE(cell1 && cell2 && cell3 && cell4);
    const auto choicesOf = [](CAMg& cell, const std::string& radio) {
        std::vector<std::string> texts;
        for (const Dialog_Radio& r : cell.GetCurrentDialogItemList().radios)
            if (r.name == radio)
                for (const Dialog_Radio_choice& choice : r.choices)
                    texts.push_back(choice.text);
        return texts;
    };
    EXPECT_EQ(choicesOf(*cell1, "Input"), (std::vector<std::string>{"Bypass", "Filter"}));
    EXPECT_EQ(choicesOf(*cell3, "Input"),
              (std::vector<std::string>{"Bypass", "Filter", "Chopper amplifier"}));
    AcceptParameters(*cell1, {}, {{"Input", 1}});
    AcceptParameters(*cell2, {}, {{"Direction", 1}});
    EXPECT_EQ(choicesOf(*cell2, "Output"), (std::vector<std::string>{"Bypass", "Filter"}));
    AcceptParameters(*cell4, {}, {{"Direction", 1}});
    AcceptParameters(*cell4, {}, {{"Output", 1}});
    AcceptParameters(*cell3, {}, {{"Input", 2}});

    // The gain asked: the step nearest on a logarithmic scale, and the line's gain token.
    const struct {
        double asked;
        const char* realised;
        const char* token;
    } gains[] = {{0.5, "1", "0"},     {1, "1", "0"},       {1.77, "1", "0"},
                 {1.79, "3.162", "10"}, {10, "10", "20"},   {56, "31.62", "30"},
                 {57, "100", "40"},     {1000, "1000", "60"}, {5000, "1000", "60"}};
    for (const auto& g : gains) {
        AcceptParameters(*cell3, {{"G", g.asked}});
        std::string realised;
        cell3->GetStringVariable("G_realizedString", realised);
        EXPECT_EQ(realised, g.realised) << g.asked;
        LineArray lines;
        int location = 0;
        ASSERT_TRUE(cell3->GetSubNetlist(1, lines, location));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("KVx7Type1   IOCell3  input choppercell singleP clock0 ") +
                                g.token + "\n")
            << g.asked;
    }
    AcceptParameters(*cell3, {{"G", 100}});

    RouteChipResult result = c->RouteChip();
    ASSERT_TRUE(result.ok()) << result.message;
    auto* r = dynamic_cast<RouterNimb*>(c->GetRouter());
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->vtIOCellNetList);
    std::vector<std::string> lines;
    for (const auto& line : *r->vtIOCellNetList) {
        std::string text;
        for (const std::string& token : *line)
            text += (text.empty() ? "" : " ") + token;
        lines.push_back(text);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "KVx7Type1 IOCell1 input filter singleP", "KVx7Type1 IOCell2 output bypass",
                         "KVx7Type2 IOCell5 input bypass", "KVx7Type2 IOCell6 input bypass",
                         "KVx7Type1 IOCell3 input choppercell singleP clock0 40",
                         "KVx7Type1 IOCell4 output filter", "KVx7Type2 IOCell7 input bypass"}));
    // The cells' fields, bits 23 down to 0 (bits 0 to 3 and 8 belong to no mode).
    EXPECT_EQ(AuxBits(*r, "IOCell1", 0, 24), "000001011000001001110000"); // 18 16 15 9 6 5 4
    EXPECT_EQ(AuxBits(*r, "IOCell2", 0, 24), "000100000000000000000000"); // 20
    EXPECT_EQ(AuxBits(*r, "IOCell3", 0, 24), "000000000000000001100000"); // 6 5
    EXPECT_EQ(AuxBits(*r, "IOCell4", 0, 24), "000000011000001011110000"); // 16 15 9 7 6 5 4
    // The chopper: on, its gain code of 40 dB (1010) at +3 .. +6, clock 0, IO cell 3's pin.
    EXPECT_EQ(AuxBits(*r, "ChopperGainLpwrupEtc", 3, 5), "11010");
    EXPECT_EQ(AuxBits(*r, "ChopperClock", 0, 6), "000001");
    EXPECT_EQ(AuxBits(*r, "ChopperRouteIn", 0, 2), "11");
}

// Writes the example circuit again (run with --gtest_also_run_disabled_tests after a
// change of the circuit file's format, then review the goldens).
TEST_F(NimbCircuit, DISABLED_WriteTheExampleCircuit) {
    chip* c = sheet->NewChipAt(GetChipTypeFromName("KV672R4"), 0, 0);
    CAMg* amp = AddCamFromFile(*sheet, *c, KV_TEST_DATA_DIR "/data/NimbThreeStage.cam", 8, 4);
    for (const char* name : {"Cin", "Cf1", "Cm", "Cf2", "Ca", "Cf3"})
        amp->SetDoubleVariable(name, 20.0);
    CAMg* in = FindIOCell(*c, "IOCell1");
    CAMg* out = FindIOCell(*c, "IOCell3");
    ASSERT_TRUE(in && out);
    out->GetCurrentDialogItemList().SetRadioSelection("Direction", 1); // Output
    out->SetAcceptParametersSilently(1);
    out->DoModal();
    Connect(PinOf(*in, "Vout"), PinOf(*amp, "Vin"));
    Connect(PinOf(*amp, "Vout"), PinOf(*out, "Vin"));
    std::string error;
    ASSERT_TRUE(SaveCircuit(*sheet, kExampleCircuit, &error)) << error;
}

} // namespace
