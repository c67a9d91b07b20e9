// A second-family chip on the sheet, end to end: a real CAM and the chip's own IO
// cells routed through chip::RouteChip with the installed routing services, the
// configuration stream built from the router's image and written as a KHF file,
// both compared with reviewed golden files; the same for a circuit file of the
// second family opened as the program opens it.
#include "router/chiprouters/tests/ChipRoutingTestSupport.h"

#include "app/CircuitBlocks.h"
#include "app/CircuitBuilder.h"
#include "app/CircuitFile.h"
#include "app/SchematicSheet.h"
#include "cam/IOCellFactory.h"
#include "configdata/ChipConfigData.h"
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
