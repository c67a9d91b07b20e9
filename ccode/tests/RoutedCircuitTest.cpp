// C code of a circuit built and routed as the program does it: CAMs read from
// their files onto chips of both families, wired through IO cells, every chip
// routed by its real router.
#include <gtest/gtest.h>

#include <algorithm>

#include "GeneratedCode.h"
#include "McuRoutedTest.h"
#include "app/CircuitBuilder.h"
#include "cam/CamChipServices.h"
#include "cam/CamServices.h"
#include "cam/IOCellFactory.h"
#include "ccode/McuApiTextHelpers.h"
#include "ccode/McuFileComponents.h"
#include "ccode/McuFileWriter.h"
#include "circuit/ChipTypes.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "platform/com/KvCom.h"
#include "router/chiprouters/ChipRouters.h"
#include "tools/kdcgen/CCodeExample.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"

// Adds a ready-made circuit to the routed fixture. A test calls Build() first; the pointers are
// null until then. They are not used again after OpenCircuit() has filled the sheet anew: from
// there the tests look chips and CAMs up by name.
class RoutedCircuitTest : public McuRoutedTest {
protected:
    // The C code example circuit (tools/kdcgen/CCodeExample.h).
    void Build() {
        CCodeExample e = BuildCCodeExample(*sheet);
        dyn1 = e.dyn1;
        dyn2 = e.dyn2;
        fixed = e.fixed;
        gain1 = e.gain1;
        gain2 = e.gain2;
        comp = e.comp;
    }

    chip* dyn1 = nullptr;
    chip* dyn2 = nullptr;
    chip* fixed = nullptr;
    CAMg* gain1 = nullptr;
    CAMg* gain2 = nullptr;
    CAMg* comp = nullptr;
};

namespace {

// Builds the expected primary stream with the configuration code itself and not with the generated
// C, so the one can check the other. The settings have to be in place before BuildForChip makes
// the stream.
std::vector<std::uint8_t> StreamOf(chip& c) {
    ChipConfigData data;
    data.GetSettings()[ChipConfigSettings::compression] = 1;
    data.GetSettings()[ChipConfigSettings::zeroSkipping] = 1;
    data.BuildForChip(c, false, -1, 1);
    return data.GetStream();
}

// Prints one line for each result, and the test builds its expected text in the same order, so a
// change here needs the same change there. The reconfiguration data is initialized first, then
// changed, then fetched; when initializing fails the program ends with status 2, which the test
// sees in run.status.
const char* const kRoutedHost = R"(#include <stdio.h>
#include "ApiCode.h"
#include "CAMCode.h"

int main(void)
{
   int chip, count, i;
   for (chip = 0; chip < kv_apiChipCount; ++chip)
   {
      const kv_Byte* p = kv_GetPrimaryConfigData((kv_Chip) chip, &count);
      printf("primary");
      for (i = 0; i < count; ++i)
         printf(" %02X", p[i]);
      printf("\n");
   }
   printf("rate %ld\n", kv_GetSampleRate(kv_Dyn1_Gain1));
   printf("comparator %ld\n", kv_SetGain_2(kv_Dyn2_Comp1, 0));
   if (!kv_InitializeNimbReconfigData(kv_Dyn2))
      return 2;
   kv_SetHysteresis(kv_Dyn2_Comp1, 1);
   {
      const kv_Byte* p = kv_GetNimbReconfigData(kv_Dyn2, &count);
      printf("reconfig");
      for (i = 0; i < count; ++i)
         printf(" %02X", p[i]);
      printf("\n");
   }
   return 0;
}
)";

} // namespace

// Every chip routes; the tables hold what the routers placed; the files
// compile and a host program gets the suite's streams and the clock rates.
TEST_F(RoutedCircuitTest, BothFamiliesRouteIntoTheirTables) {
    Build();
    // The model is fetched from the writer further down, so the writer is a named object that
    // lives through the test.
    McuFileWriter writer;
    McuGeneratedTexts t = writer.Generate();
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(writer.GetWarnings().empty()) << writer.GetWarnings().front();
    ExpectGoldenText(t.camHeader, "routed/CAMCode.h");
    ExpectGoldenText(t.camSource, "routed/CAMCode.c");

    McuFileCode& model = *writer.GetFileCode();
    ASSERT_EQ(model.GetModules().Size(), 3u); // nothing of the chip that is not dynamic
    McuFileModule* first = model.FindModule(*gain1);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetComponentSets().Size(), 1u);
    const auto& caps = first->GetComponentSets()[0]->GetComponents();
    ASSERT_EQ(caps.size(), 2u); // Cf and Cin, both located by the router
    for (const std::string name : {"Cin", "Cf"}) {
        McuResourceLocation at = GetCamResourceLocation(*gain1, name);
        EXPECT_GE(at.kind, 0) << name;
        EXPECT_LE(at.kind, 7) << name;
        // The table row holds the bank and the byte address, which is the bit address divided by
        // 8: bank 3 and bit address 40 give { 0x03, 0x05. The name is padded to five places to
        // match the comment column.
        const std::string row = CFormat("{ 0x%02X, 0x%02X", at.bank, at.bitAddress / 8);
        EXPECT_NE(t.apiSource.find("   /* " + Padded(name, 5) + " */ " + row), std::string::npos)
            << name << " " << row;
    }
    McuResourceLocation compAt = GetCamResourceLocation(*comp, "Comp");
    EXPECT_EQ(compAt.kind, 26);
    // Twenty-four bits are the three bytes cut out of value below. A C long is sure to hold them,
    // while an int is only sure of 16 bits, so the header is checked for a long field.
    EXPECT_EQ(compAt.width, 24);
    EXPECT_NE(t.apiHeader.find("   long currentValue;\n"), std::string::npos);

    // The text checks above have already run without a compiler; from here on the generated files
    // are built and executed.
    if (!HaveGcc())
        GTEST_SKIP() << "no gcc";
    const std::string folder = ScratchFolder("routed");
    WriteTexts(t, folder);
    // The temporary stream closes at the end of the statement, so host.c is complete on disk
    // before the compiler reads it.
    std::ofstream(folder + "host.c") << kRoutedHost;
    RunResult build = CompileGenerated(folder, Q(folder + "host.c"), folder + "host");
    ASSERT_EQ(build.status, 0) << build.output;
    RunResult run = RunCommand(Q(folder + "host"));
    ASSERT_EQ(run.status, 0) << run.output;
    std::string want;
    for (chip* c : {dyn1, dyn2, fixed})
        want += "primary" + HexLine(StreamOf(*c)) + "\n";
    // Worked out in whole numbers, with the fraction dropped: a frequency value of 4000.0 and a
    // divisor of 2 give 4000000 / 16 = 250000. The second family has 6 in place of 8, and the same
    // figures give 4000000 / 12 = 333333.
    const long zephanRate = static_cast<long>(dyn1->GetZephanMasterClockFrequency() * 1000.0) /
                            (static_cast<long>(dyn1->GetZephanSystemDivisor()) * 8);
    const long nimbRate = static_cast<long>(dyn2->GetNimbMasterClockFrequency() * 1000.0) /
                          (static_cast<long>(dyn2->GetNimbSys2Divisor()) * 6);
    want +=
        "rate " + std::to_string(zephanRate) + "\ncomparator " + std::to_string(nimbRate) + "\n";
    // Hysteresis on: bit 6 set in the three bytes of the comparator, one block.
    const long value = GetComparatorValue(*dyn2, compAt) | 0x40;
    // The first byte is 0x80 joined with the byte address, so bit address 40 gives 0x85. The value
    // follows with its lowest byte first: 0x012305 with bit 6 set is 0x012345 and goes out as 45
    // 23 01.
    const std::vector<std::uint8_t> block = {std::uint8_t(0x80 | (compAt.bitAddress / 8)),
                                             std::uint8_t(compAt.bank),
                                             0x03,
                                             std::uint8_t(value),
                                             std::uint8_t(value >> 8),
                                             std::uint8_t(value >> 16),
                                             0x2A};
    std::vector<std::uint8_t> stream(3 + block.size());
    stream[0] = 0xD5;
    stream[1] = std::uint8_t(dyn2->GetID1());
    stream[2] = 0x80;
    std::copy(block.begin(), block.end(), stream.begin() + 3);
    want += "reconfig" + HexLine(stream) + "\n";
    EXPECT_EQ(run.output, want);
}

// A saved circuit opened again gives the same C code: the CAMs' C code, code
// groups and enable states travel in the circuit file, and opening it starts
// the function bank afresh.
TEST_F(RoutedCircuitTest, SavedCircuitGivesTheSameCode) {
    Build();
    const McuGeneratedTexts before = McuFileWriter().Generate();
    const std::string folder = ScratchFolder("saved");
    std::string error;
    std::string text;
    for (const std::string& line : BuildCircuitLines(*sheet))
        text += line;
    EXPECT_NE(text.find("MCUSTATE:\n"), std::string::npos);
    // The blank in "Sample rate" is saved as %20; the 0 is the function state read back after
    // opening.
    EXPECT_NE(text.find("Sample%20rate GetSampleRate 0\n"), std::string::npos);
    ASSERT_TRUE(SaveCircuit(*sheet, folder + "Example.kd2", &error)) << error;
    OpenResult opened = OpenCircuit(*sheet, folder + "Example.kd2");
    ASSERT_TRUE(opened.Ok()) << opened.report;
    EXPECT_NE(Singleton<McuFunctionBank>::Instance().GetGroupName(), "");
    // gain2 belongs to the circuit as it was before opening, so the CAM is searched for by its
    // visible name.
    CAMg* second = nullptr;
    for (auto it = Singleton<CAMManager>::Instance().Begin();
         it != Singleton<CAMManager>::Instance().End(); ++it)
        if ((*it)->GetUserVisibleInstanceName() == "Gain2")
            second = *it;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetCurrentMcuGroup(), "Basic");
    EXPECT_EQ(
        second->GetMcuCode().GetMethodState(false).GetFunctionState("Sample rate", "GetSampleRate"),
        0);
    const McuGeneratedTexts after = McuFileWriter().Generate();
    EXPECT_EQ(after.camHeader, before.camHeader);
    EXPECT_EQ(after.camSource, before.camSource);
    EXPECT_EQ(after.apiHeader, before.apiHeader);
    EXPECT_EQ(after.apiSource, before.apiSource);
}

// The C code settings travel in the circuit file: saved, and back after the
// circuit is opened again (the chips found by their names).
TEST_F(RoutedCircuitTest, SettingsSurviveSaveAndReopen) {
    Build();
    McuFileCodeOptions& o = Options();
    o.SetPrefix("ex_");
    o.SetCrc16Mode(kCrc16SpeedOptimized);
    o.SetPrimaryOn(*fixed, false);
    o.SetClocksOn(*dyn1, true);
    o.SetReconfigSettings(*dyn2, {true, 48, 16});
    McuOutputFiles files = o.GetOutputFiles();
    files.apiH = "Host";
    o.SetOutputFiles(files);
    // Taken after the options are set, so the comparison after reopening covers their effect on
    // the code.
    const McuGeneratedTexts before = McuFileWriter().Generate();
    const std::string folder = ScratchFolder("settings");
    std::string error;
    ASSERT_TRUE(SaveCircuit(*sheet, folder + "Settings.kd2", &error)) << error;

    OpenResult opened = OpenCircuit(*sheet, folder + "Settings.kd2");
    ASSERT_TRUE(opened.Ok()) << opened.report;
    // The settings are kept by object id, and a reopened chip need not have its former id, so the
    // chips are found by name.
    auto named = [](const std::string& name) {
        return Singleton<ChipManager>::Instance().FindChip(ChipFromName(name));
    };
    ASSERT_TRUE(named("Dyn1") && named("Dyn2") && named("Fixed1"));
    EXPECT_EQ(o.GetPrefix(), "ex_");
    EXPECT_EQ(o.GetCrc16Mode(), kCrc16SpeedOptimized);
    EXPECT_EQ(o.GetOutputFiles(), files);
    EXPECT_FALSE(o.GetPrimaryOn(*named("Fixed1")));
    EXPECT_TRUE(o.GetClocksOn(*named("Dyn1")));
    EXPECT_EQ(o.GetReconfigSettings(*named("Dyn2")), (McuReconfigSettings{true, 48, 16}));
    const McuGeneratedTexts after = McuFileWriter().Generate();
    EXPECT_EQ(after.apiHeader, before.apiHeader);
    EXPECT_EQ(after.apiSource, before.apiSource);

    // A circuit opened without the section has the defaults.
    ASSERT_TRUE(OpenCircuit(*sheet, KV_SOURCE_DIR "/examples/lowpass_filter.kd2").Ok());
    // The prefix was ex_ until now, so opening a circuit also has to undo the settings of the one
    // before.
    EXPECT_EQ(o.GetPrefix(), "kv_");
    EXPECT_EQ(o.GetCrc16Mode(), kCrc16None);
}
