// The whole generation over the example circuit: the four texts against
// reviewed golden files, the files compiled as C99 for every CRC and growth
// option and linked with a host program that drives the generated API, and
// the writing of the files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GeneratedCode.h"
#include "foundation/testing/DecimalCommaLocale.h"

namespace {

const char* const kHostProgram = R"(#include <stdio.h>
#include "ApiCode.h"
#include "CAMCode.h"

static void Dump(const char* label, const kv_Byte* p, int n)
{
   int i;
   printf("%s", label);
   for (i = 0; i < n; ++i)
      printf(" %02X", p[i]);
   printf("\n");
}

int main(void)
{
   int count = 0;
   const kv_Byte* p = kv_GetPrimaryConfigData(kv_ChipA, &count);
   Dump("primaryA", p, count);
   p = kv_GetPrimaryConfigData(kv_ChipB, &count);
   Dump("primaryB", p, count);
#ifdef WITH_CRC
   {
      kv_Byte text[11] = "123456789";
      kv_CalculateCRC16(text, text + 8);
      printf("crc %02X %02X\n", text[9], text[10]);
   }
#endif
   if (!kv_InitializeZephanReconfigData(kv_ChipA))
      return 2;
   p = kv_GetZephanReconfigData(kv_ChipA, &count);
   printf("empty %d\n", count);
#ifdef WITH_CRC
   kv_apiReconfigData[kv_ChipA]->flags =
      (kv_ApiReconfigState) (kv_apiReconfigData[kv_ChipA]->flags | kv_ApiReconfigState_CRCEnabled);
#endif
   kv_SetGain_1(kv_ChipA_Gain1, 3, 7);
   p = kv_GetZephanReconfigData(kv_ChipA, &count);
   Dump("reconfig", p, count);
   printf("more %d\n", kv_SetCapValue(kv_ChipA_Gain1, kv_TestLibrary_TestCCodeGain_Cf, 9));
   p = kv_GetZephanReconfigData(kv_ChipA, &count);
   printf("length %d\n", count);
   /* Gain2's Cf has no location: refused, the stream stays as it is. */
   printf("unplaced %d\n", kv_SetCapValue(kv_ChipA_Gain2, kv_TestLibrary_TestCCodeGain_Cf, 9));
   p = kv_GetZephanReconfigData(kv_ChipA, &count);
   printf("length %d\n", count);
   kv_ShutdownZephanReconfigData(kv_ChipA);
   return 0;
}
)";

// The four texts generated again with a decimal comma in the process locale, as a German or
// French desktop sets it: they must not change (a "4000000,000000" in a table of longs would be
// valid C with one element more).
void ExpectTheSameUnderADecimalCommaLocale(McuFileWriter& writer, const McuGeneratedTexts& t) {
    McuGeneratedTexts comma;
    {
        kvtest::DecimalCommaLocale locale;
        if (!locale.active)
            return;
        comma = writer.Generate();
    }
    EXPECT_EQ(comma.apiHeader, t.apiHeader);
    EXPECT_EQ(comma.apiSource, t.apiSource);
    EXPECT_EQ(comma.camHeader, t.camHeader);
    EXPECT_EQ(comma.camSource, t.camSource);
}

} // namespace

TEST_F(McuExampleTest, GoldenFiles) {
    BuildExample();
    McuFileWriter writer;
    McuGeneratedTexts t = writer.Generate();
    ExpectGoldenText(t.apiHeader, "default/ApiCode.h");
    ExpectGoldenText(t.apiSource, "default/ApiCode.c");
    ExpectGoldenText(t.camHeader, "default/CAMCode.h");
    ExpectGoldenText(t.camSource, "default/CAMCode.c");

    // The same circuit again gives the same texts.
    McuGeneratedTexts again = writer.Generate();
    EXPECT_EQ(again.apiHeader, t.apiHeader);
    EXPECT_EQ(again.camSource, t.camSource);
    ExpectTheSameUnderADecimalCommaLocale(writer, t);
}

// A generation owns what it makes: one made after another with other options
// gives the texts that a first generation with those options gives, and the
// generation a writer keeps is left as it was by another writer's.
namespace {

// The lines of a chip's primary configuration array in the API source: from
// its opening line to its closing "};".
std::vector<std::string> PrimaryArray(const std::string& source, const std::string& chip) {
    const std::string open = "const kv_Byte kv_" + chip + "_PrimaryConfigInfo[] = ";
    std::vector<std::string> lines;
    std::size_t at = source.find(open);
    if (at == std::string::npos)
        return lines;
    while (at < source.size()) {
        const std::size_t end = source.find('\n', at);
        lines.push_back(source.substr(at, end - at));
        if (lines.back() == "};" || end == std::string::npos)
            break;
        at = end + 1;
    }
    return lines;
}

} // namespace

// A single-ended part of the second family (KV675R4) is built as its family's
// chips are: the C code's primary stream for it is the KV672R4's (control byte,
// chip-level bytes, blocks) but for its identification bytes (none yet) and its
// address, and its code is the second family's.
TEST_F(McuExampleTest, ASingleEndedPartIsGeneratedAsItsFamilysChips) {
    BuildExample();
    chip* single = AddChip(11, "ChipD", 0x06);
    single->SetID2(chipB->GetID2()); // the one chip-level byte that would tell them apart
    CAMg* comp2 = AddCam("CCodeComparator.cam", "Comp2", single);
    images[single->GetObjectId()] = images[chipB->GetObjectId()];
    resources[{"Comp2", "Comp"}] = resources[{"Comp1", "Comp"}];
    lowerBanks["Comp2"] = lowerBanks["Comp1"];
    ASSERT_TRUE(single->IsNimb());
    ASSERT_NE(comp2, nullptr);
    McuFileWriter writer;
    const McuGeneratedTexts t = writer.Generate();
    std::vector<std::string> nimb = PrimaryArray(t.apiSource, "ChipB");
    const std::vector<std::string> d = PrimaryArray(t.apiSource, "ChipD");
    ASSERT_GT(nimb.size(), 10u);
    ASSERT_EQ(d.size(), nimb.size());
    EXPECT_EQ(d[4], "   0xB7, /* JTAG0     */");
    EXPECT_EQ(d[5], "   0x00, /* JTAG1     */");
    EXPECT_EQ(d[6], "   0x00, /* JTAG2     */");
    EXPECT_EQ(d[7], "   0x00, /* JTAG3     */");
    EXPECT_EQ(d[8], "   0x06, /* Address1  */");
    EXPECT_EQ(d[9], "   0x81, /* Control   */") << "the second family's, activate flag off";
    EXPECT_EQ(nimb[9], d[9]);
    for (std::size_t i = 10; i < d.size(); ++i)
        EXPECT_EQ(d[i], nimb[i]) << i;
}

TEST_F(McuExampleTest, EveryGenerationStartsAfresh) {
    BuildExample();
    McuFileWriter first;
    const McuGeneratedTexts kv = first.Generate();
    McuGeneration* kept = first.GetGeneration();
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(first.GetFileCode(), &kept->model);
    EXPECT_EQ(kept->names.GetName("ChipA", 3), "kv_ChipA");
    EXPECT_TRUE(kept->api.IsRequiredByCam("SetCapValue"));

    Options().SetPrefix("ab_");
    McuFileWriter other;
    const McuGeneratedTexts ab = other.Generate();
    EXPECT_EQ(kept->names.GetName("ChipA", 3), "kv_ChipA") << "another writer's generation";
    EXPECT_EQ(other.GetGeneration()->names.GetName("ChipA", 3), "ab_ChipA");
    EXPECT_EQ(ab.apiHeader.find("kv_"), std::string::npos);
    EXPECT_EQ(ab.camSource.find("kv_"), std::string::npos);

    const McuGeneratedTexts again = first.Generate();
    EXPECT_EQ(again.apiHeader, ab.apiHeader);
    EXPECT_EQ(again.apiSource, ab.apiSource);
    EXPECT_EQ(again.camHeader, ab.camHeader);
    EXPECT_EQ(again.camSource, ab.camSource);
    Options().SetPrefix("kv_");
    const McuGeneratedTexts back = first.Generate();
    EXPECT_EQ(back.apiHeader, kv.apiHeader);
    EXPECT_EQ(back.apiSource, kv.apiSource);
    EXPECT_EQ(back.camHeader, kv.camHeader);
    EXPECT_EQ(back.camSource, kv.camSource);
}

TEST_F(McuExampleTest, GoldenFilesWithEveryTable) {
    BuildExample();
    Options().SetCrc16Mode(kCrc16SpeedOptimized);
    Options().SetClocksOn(*chipA, true);
    Options().SetClocksOn(*chipB, true);
    Options().SetReconfigSettings(*chipA, {true, 16, 8});
    Options().SetPrimaryOn(*chipC, false);
    // Gain1 runs from fixed-point code; Gain2 calls SetGain only through
    // SetGainRatio, so SetGain becomes a required function of the type.
    gain1->SelectMcuGroup("Fixed");
    McuMethodState state = gain2->GetMcuCode().GetMethodState(false);
    state.SetFunctionState("Gain control", "SetGain", 0);
    gain2->GetMcuCode().SetMethodState(state);
    McuFileWriter writer;
    McuGeneratedTexts t = writer.Generate();
    ExpectGoldenText(t.apiHeader, "tables/ApiCode.h");
    ExpectGoldenText(t.apiSource, "tables/ApiCode.c");
    ExpectGoldenText(t.camHeader, "tables/CAMCode.h");
    ExpectGoldenText(t.camSource, "tables/CAMCode.c");
    ExpectTheSameUnderADecimalCommaLocale(writer, t);
    if (HaveGcc()) {
        const std::string folder = ScratchFolder("tables");
        WriteTexts(t, folder);
        for (const char* source : {"ApiCode.c", "CAMCode.c"}) {
            RunResult one = RunCommand(Q(KV_GCC) + " " + kCFlags + " -I" + Q(folder) + " -c " +
                                       Q(folder + source) + " -o " + Q(folder + source + ".o"));
            EXPECT_EQ(one.status, 0) << one.output;
        }
    }
}

// CAMs whose components the router did not place: no component tables, but the
// library's functions still find their structures, and the files compile. A host that
// sets a capacitor of such a CAM gets the call's failure and an unchanged stream.
TEST_F(McuExampleTest, NothingLocatedStillCompiles) {
    if (!HaveGcc())
        GTEST_SKIP() << "no gcc";
    BuildExample();
    resources.clear();
    McuGeneratedTexts t = McuFileWriter().Generate();
    EXPECT_EQ(t.apiSource.find("Component data table for the apiCapacitor"), std::string::npos);
    EXPECT_NE(t.apiHeader.find("typedef struct kv_apiCapacitor"), std::string::npos);
    EXPECT_NE(t.apiHeader.find("   long currentValue;"), std::string::npos);
    EXPECT_NE(t.apiSource.find("   (void**) kv_apiInvalid"), std::string::npos);
    const std::string folder = ScratchFolder("nothing_located");
    WriteTexts(t, folder);
    for (const char* source : {"ApiCode.c", "CAMCode.c"}) {
        RunResult one = RunCommand(Q(KV_GCC) + " " + kCFlags + " -I" + Q(folder) + " -c " +
                                   Q(folder + source) + " -o " + Q(folder + source + ".o"));
        EXPECT_EQ(one.status, 0) << one.output;
    }
    std::ofstream(folder + "host.c") << R"(#include <stdio.h>
#include "ApiCode.h"
#include "CAMCode.h"

int main(void)
{
   int count = 0;
   if (!kv_InitializeZephanReconfigData(kv_ChipA))
      return 2;
   printf("set %d\n", kv_SetCapValue(kv_ChipA_Gain1, kv_TestLibrary_TestCCodeGain_Cin, 3));
   kv_GetZephanReconfigData(kv_ChipA, &count);
   printf("length %d\n", count);
   return 0;
}
)";
    RunResult build = CompileGenerated(folder, Q(folder + "host.c"), folder + "host");
    ASSERT_EQ(build.status, 0) << build.output;
    RunResult run = RunCommand(Q(folder + "host"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "set 0\nlength 0\n"); // an empty stream has no length yet
}

// The library's setters of a component (a comparator of either family, a switch, an IO cell)
// called by a host for a component the routed CAM does not have: Switched1's switch and Gain2's
// Cf were not located (their entries are invalid), Comp1 has no component table at all. Each
// call returns 0 and leaves both chips' streams as they are; a located comparator and an
// output cell are still written.
TEST_F(McuExampleTest, SettersRefuseAComponentTheRoutedCamDoesNotHave) {
    if (!HaveGcc())
        GTEST_SKIP() << "no gcc";
    BuildExample();
    AddCam("CCodeSwitchedComparator.cam", "Switched1", chipA);
    AddCam("CCodeOutputCell.cam", "OutputCell1", chipA, "Basic", kObjectIOCell);
    resources[{"Switched1", "K"}] = {26, 3, 96, 16, ""};
    resources.erase({"Comp1", "Comp"});
    ConfigRamImage& a = images[chipA->GetObjectId()];
    a.At(3, 12) = 0x30; // K: polarity inverted
    a.At(3, 13) = 0x01; // K: hysteresis 10 mV
    a.At(1, 20) = 0x81; // the output cell's mode byte
    // Each call in a host process of its own: what it returns, the lengths of both chips'
    // streams and the bytes of the first chip's (an empty stream has no length yet).
    struct Row {
        const char* call;
        const char* want;
    } const rows[] = {
        {"kv_SetSwitchState(kv_ChipA_Switched1, s, kv_SwitchState_Closed)", "0 0 0"},
        {"kv_SetSwitchState(kv_ChipB_Comp1, comp, kv_SwitchState_Open)", "0 0 0"},
        {"kv_SetComparator(kv_ChipA_Gain2, cf, kv_ComparatorMask_Hysteresis, kv_Comparator_Hyst_20)",
         "0 0 0"},
        {"kv_SetComparator(kv_ChipB_Comp1, comp, kv_ComparatorMask_Hysteresis, "
         "kv_Comparator_Hyst_20)",
         "0 0 0"},
        {"kv_SetNimbComparator(kv_ChipA_Switched1, s, kv_ComparatorMask_NimbHysteresis, "
         "kv_Comparator_Hyst_On)",
         "0 0 0"},
        {"kv_SetNimbComparator(kv_ChipB_Comp1, comp, kv_ComparatorMask_NimbHysteresis, "
         "kv_Comparator_Hyst_On)",
         "0 0 0"},
        {"kv_SetIOFilterFrequency(kv_ChipA_Gain2, cf, 5)", "0 0 0"},
        {"kv_SetIOFilterFrequency(kv_ChipB_Comp1, comp, 5)", "0 0 0"},
        {"kv_SetInputGain(kv_ChipA_Switched1, s, 3)", "0 0 0"},
        {"kv_SetInputGain(kv_ChipB_Comp1, comp, 3)", "0 0 0"},
        {"kv_SetInputCellState(kv_ChipA_Gain2, cf, kv_InputCellState_Off)", "0 0 0"},
        {"kv_SetInputCellState(kv_ChipB_Comp1, comp, kv_InputCellState_Off)", "0 0 0"},
        {"kv_SetOutputCellState(kv_ChipA_Switched1, s, kv_OutputCellState_Voltage)", "0 0 0"},
        {"kv_SetOutputCellState(kv_ChipB_Comp1, comp, kv_OutputCellState_Voltage)", "0 0 0"},
        // K's two bytes at bank 3, byte 12: its polarity kept, 20 mV.
        {"kv_SetComparator(kv_ChipA_Switched1, k, kv_ComparatorMask_Hysteresis, "
         "kv_Comparator_Hyst_20)",
         "1 9 0 D5 01 04 8C 03 02 30 02 2A"},
        // The output cell's mode at bank 1, byte 20 (its top bit kept); its off state at byte 21.
        {"kv_SetOutputCellState(kv_ChipA_OutputCell1, cell, kv_OutputCellState_Voltage)",
         "1 8 0 D5 01 04 94 01 01 8E 2A"},
        {"kv_SetInputCellState(kv_ChipA_OutputCell1, cell, kv_InputCellState_Off)",
         "1 8 0 D5 01 04 95 01 01 40 2A"},
    };
    std::string calls;
    for (std::size_t i = 0; i < std::size(rows); ++i)
        calls += "   case " + std::to_string(i) + ": set = " + rows[i].call + "; break;\n";
    const std::string folder = ScratchFolder("setters_refuse");
    WriteTexts(McuFileWriter().Generate(), folder);
    std::ofstream(folder + "host.c") << R"(#include <stdio.h>
#include <stdlib.h>
#include "ApiCode.h"
#include "CAMCode.h"

int main(int argc, char** argv)
{
   const kv_Component k = kv_TestLibrary_TestCCodeSwitchedComparator_K;
   const kv_Component s = kv_TestLibrary_TestCCodeSwitchedComparator_S;
   const kv_Component cf = kv_TestLibrary_TestCCodeGain_Cf;
   const kv_Component comp = kv_TestLibrary_TestCCodeComparator_Comp;
   const kv_Component cell = kv_TestLibrary_TestCCodeOutputCell_IOCell;
   const kv_Byte* p;
   kv_Bool set = 0;
   int i, a = 0, b = 0;

   if (argc != 2 || !kv_InitializeZephanReconfigData(kv_ChipA) ||
       !kv_InitializeNimbReconfigData(kv_ChipB))
      return 2;
   switch (atoi(argv[1]))
   {
)" + calls + R"(   default: return 3;
   }
   p = kv_GetZephanReconfigData(kv_ChipA, &a);
   kv_GetNimbReconfigData(kv_ChipB, &b);
   printf("%d %d %d", set, a, b);
   for (i = 0; i < a; ++i)
      printf(" %02X", p[i]);
   printf("\n");
   return 0;
}
)";
    RunResult build = CompileGenerated(folder, Q(folder + "host.c"), folder + "host");
    ASSERT_EQ(build.status, 0) << build.output;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].call);
        RunResult run = RunCommand(Q(folder + "host") + " " + std::to_string(i));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, std::string(rows[i].want) + "\n");
    }
}

// The fixed-point functions and the clock functions of the generated library.
TEST_F(McuExampleTest, LibraryArithmeticAndClocks) {
    if (!HaveGcc())
        GTEST_SKIP() << "no gcc";
    BuildExample();
    Options().SetClocksOn(*chipA, true);
    gain1->SelectMcuGroup("Fixed"); // brings in the fixed-point functions
    const std::string folder = ScratchFolder("arithmetic");
    WriteTexts(McuFileWriter().Generate(), folder);
    std::ofstream(folder + "host.c") << R"(#include <stdio.h>
#include "ApiCode.h"

int main(void)
{
   kv_Byte a = 0, b = 0;
   int count = 0;
   printf("%lX %lX %lX %lX\n", (unsigned long) kv_FixedDivide(kv_IntToFixed(3), kv_IntToFixed(2)),
          (unsigned long) kv_FixedDivide(kv_IntToFixed(3), 0),
          (unsigned long) -kv_FixedDivide(kv_IntToFixed(-3), 0),
          (unsigned long) kv_FixedDivide(0, 0));
   printf("%lX %d %d\n", (unsigned long) kv_FixedMultiply(kv_IntToFixed(3), 0x8000L),
          kv_FixedToInt(kv_FloatToFixed(2.5f)), kv_FixedToInt(kv_FloatToFixed(-2.25f)));
   kv_ChooseCapRatio(2.0, &a, &b);
   printf("%d/%d", a, b);
   kv_FixedChooseCapRatio(2.0, &a, &b);
   printf(" %d/%d", a, b);
   kv_ChooseCapRatio(0.37, &a, &b);
   printf(" %d/%d %d %d %d\n", a, b, kv_AdjustCap(0.2), kv_AdjustCap(300.0), kv_AdjustCap(7.5));
   kv_InitializeZephanReconfigData(kv_ChipA);
   kv_GetZephanReconfigData(kv_ChipA, &count);
   printf("%d", count);
   kv_IncrementClockDivisor(kv_ChipA, kv_ClockDivisor_Clock1);
   kv_GetZephanReconfigData(kv_ChipA, &count);
   printf(" %d %d", kv_GetClockDivisor(kv_ChipA, kv_ClockDivisor_Clock1), count);
   kv_SetClockDivisor(kv_ChipA, kv_ClockDivisor_Clock1, 510);
   kv_IncrementClockDivisor(kv_ChipA, kv_ClockDivisor_Clock1);
   kv_GetZephanReconfigData(kv_ChipA, &count);
   printf(" %d %d\n", kv_GetClockDivisor(kv_ChipA, kv_ClockDivisor_Clock1), count);
   return 0;
}
)";
    RunResult build = CompileGenerated(folder, Q(folder + "host.c"), folder + "host");
    ASSERT_EQ(build.status, 0) << build.output;
    RunResult run = RunCommand(Q(folder + "host"));
    ASSERT_EQ(run.status, 0) << run.output;
    // 1.5; a zero divisor saturates with the numerator's sign (0 for 0 / 0);
    // 1.5; rounding to nearest; exact ratios with the largest cap2 of the
    // best; 0.37 exactly as 74/200; the capacitor limits. The clock update is
    // switched off at the start (5 bytes after the header), switched on again
    // with the first change (two blocks); 510 is the largest divisor.
    EXPECT_EQ(run.output, "18000 7FFFFFFF 7FFFFFFF 0\n18000 3 -2\n254/127 254/127 74/200 1 255 "
                          "8\n8 2 18 510 23\n");
}

// The generated files compile cleanly as C99 for every CRC and growth option,
// and a host program linked with them builds the same primary streams as the
// suite, a CRC of "123456789" as given and reconfiguration blocks.
TEST_F(McuExampleTest, HostProgramDrivesTheGeneratedApi) {
    if (!HaveGcc())
        GTEST_SKIP() << "no gcc";
    BuildExample();
    std::vector<std::uint8_t> streamA, streamB;
    for (auto [c, stream] : {std::pair{chipA, &streamA}, std::pair{chipB, &streamB}}) {
        ChipConfigData data;
        data.GetSettings()[ChipConfigSettings::compression] = 1;
        data.GetSettings()[ChipConfigSettings::zeroSkipping] = 1;
        data.BuildForChip(*c, false, -1, 1);
        *stream = data.GetStream();
    }
    struct Case {
        int crc;
        McuReconfigSettings reconfig;
        bool clocks; // clock management on: the stream starts with the clock update
    } cases[] = {
        {kCrc16None, {false, 64, 64}, false},
        {kCrc16SpeedOptimized, {false, 64, 64}, false},
        {kCrc16SizeOptimized, {false, 64, 64}, false},
        {kCrc16None, {true, 8, 4}, false},
        {kCrc16SpeedOptimized, {true, 8, 4}, false},
        {kCrc16SizeOptimized, {true, 8, 4}, true},
        {kCrc16None, {false, 8, 0}, false},
        {kCrc16None, {true, 8, 0}, false},
        {kCrc16SpeedOptimized, {false, 16, 0}, true},
    };
    for (const Case& c : cases) {
        const std::string name = "crc" + std::to_string(c.crc) +
                                 (c.reconfig.dynamicGrow ? "_grow" : "_fixed") +
                                 std::to_string(c.reconfig.initSize) + "_" +
                                 std::to_string(c.reconfig.growSize) + (c.clocks ? "_clocks" : "");
        SCOPED_TRACE(name);
        Options().SetCrc16Mode(c.crc);
        Options().SetReconfigSettings(*chipA, c.reconfig);
        Options().SetClocksOn(*chipA, c.clocks);
        const std::string folder = ScratchFolder(name);
        WriteTexts(McuFileWriter().Generate(), folder);
        std::ofstream(folder + "host.c") << kHostProgram;
        const std::string define = c.crc != kCrc16None ? "-DWITH_CRC " : "";
        RunResult build = CompileGenerated(folder, define + Q(folder + "host.c"), folder + "host");
        ASSERT_EQ(build.status, 0) << build.output;
        RunResult run = RunCommand(Q(folder + "host"));
        ASSERT_EQ(run.status, 0) << run.output;

        // The stream as the host should see it: the clock update (before the
        // CRC is switched on), then the blocks of Cin (bank 2, byte 2) and Cf
        // (byte 5), then one more Cf block; a block that does not fit is left out.
        const bool crc = c.crc != kCrc16None;
        std::vector<std::uint8_t> stream = {0xD5, 0x01, 0x04};
        std::size_t last = 0, capacity = static_cast<std::size_t>(c.reconfig.initSize);
        auto append = [&](std::vector<std::uint8_t> block, bool withCrc) {
            const std::size_t size = block.size() + (withCrc ? 2 : 1);
            while (stream.size() + size > capacity) {
                if (!c.reconfig.dynamicGrow || c.reconfig.growSize <= 0)
                    return false;
                capacity += static_cast<std::size_t>(c.reconfig.growSize);
            }
            if (last)
                stream[last] |= 0x40;
            std::vector<std::uint8_t> covered(block);
            if (!last)
                covered.insert(covered.begin(), stream.begin() + 1, stream.end());
            const std::uint16_t check = Crc16Gsm(covered);
            last = stream.size();
            if (withCrc)
                block[0] |= 0x20;
            stream.insert(stream.end(), block.begin(), block.end());
            if (withCrc)
                stream.insert(stream.end(), {std::uint8_t(check >> 8), std::uint8_t(check)});
            else
                stream.push_back(0x2A);
            return true;
        };
        if (c.clocks)
            append({0x93, 0x00, 0x01, 0x20}, false); // update-clocks bit off
        const std::size_t empty = stream.size() > 3 ? stream.size() : 0;
        append({0x82, 0x02, 0x01, 0x03}, crc);
        append({0x85, 0x02, 0x01, 0x07}, crc);
        const std::vector<std::uint8_t> afterGain = stream;
        const bool more = append({0x85, 0x02, 0x01, 0x09}, crc);
        std::string want = "primaryA" + HexLine(streamA) + "\nprimaryB" + HexLine(streamB) + "\n";
        if (crc)
            want += "crc CE 3C\n";
        want += "empty " + std::to_string(empty) + "\nreconfig" + HexLine(afterGain) + "\n";
        want += std::string("more ") + (more ? "1" : "0") + "\n";
        want += "length " + std::to_string(stream.size()) + "\n";
        want += "unplaced 0\nlength " + std::to_string(stream.size()) + "\n";
        EXPECT_EQ(run.output, want);
    }
}
