#include <fstream>
#include <map>
#include <sstream>

#include "CircuitTestSupport.h"
#include "circuit/ChipData.h"
#include "foundation/KvError.h"
#include "foundation/cStdioFileArray.h"

namespace {

using DeviceFileTest = CircuitTest;

std::vector<std::string> Lines(const std::string& text) {
    return cStdioFileArray::SplitIntoLines(text);
}

// A valid first-family file, built from parts so that a row can replace one line.
std::string ValidFile(const std::string& cab3 = "CAB: 3\n") {
    std::string cab = "RESOURCE: \"opamp\" 2\nRESOURCE: \"cap\" 8\nCLOCKSLOTS: 3\nCLOCKAVAILABLE: "
                      "1 1 1 0\nENDCAB:\n";
    return "// test device\nDEVICE: \"KV641R4\"\nFAMILY: \"Zephan\"\nCHIPCLOCKS: 4\n"
           "CHOPPERCODES: 0 255\nCHIPRESOURCE: \"LUT\" 1\n"
           "CAB: 1\n" +
           cab + "CAB: 2\n" + cab + cab3 + cab + "CAB: 4\n" + cab +
           "POWER: \"voltage\" 5\nENDDEVICE:\n";
}

// Every counted field at the ends of its range is taken.
TEST_F(DeviceFileTest, CountsAtTheEndsOfTheirRangesAreTaken) {
    std::string valid = ValidFile();
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = valid;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const std::string texts[] = {
        replace("CHIPRESOURCE: \"LUT\" 1", "CHIPRESOURCE: \"LUT\" 1000"),
        replace("CHIPRESOURCE: \"LUT\" 1", "CHIPRESOURCE: \"LUT\" 0"),
        replace("CLOCKSLOTS: 3", "CLOCKSLOTS: 6"),
        replace("CLOCKSLOTS: 3", "CLOCKSLOTS: 0"),
        replace("CHOPPERCODES: 0 255", "CHOPPERCODES: 255 255"),
    };
    for (const std::string& text : texts)
        EXPECT_NO_THROW(ParseDeviceResourceLines("t.cfg", Lines(text), "KV641R4")) << text;
}

TEST_F(DeviceFileTest, ValidFileGivesItsResources) {
    ChipData d = ParseDeviceResourceLines("t.cfg", Lines(ValidFile()), "KV641R4");
    EXPECT_EQ(d.GetName(), "KV641R4");
    EXPECT_EQ(d.GetFamily(), ChipFamily::Zephan);
    ASSERT_EQ(d.GetCabCount(), 4);
    EXPECT_EQ(d.GetCab(2)->components.at("cap").GetCount(), 8);
    EXPECT_EQ(d.GetCab(2)->clockUse,
              (std::vector<int>{0, 0, 0, -1, -1, -1})); // clock 3 unavailable
    EXPECT_EQ(d.GetChopperFirstCode(), 0);
    EXPECT_EQ(d.GetChopperLastCode(), 255);
}

// Each faulty text must be refused with the file name and the line of the fault.
TEST_F(DeviceFileTest, MalformedFilesAreRefusedWithFileAndLine) {
    struct Row {
        std::string text;
        std::string expected; // part of the message
    };
    std::string valid = ValidFile();
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = valid;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const Row rows[] = {
        {"", "line 0: No DEVICE: line."},
        {replace("DEVICE: \"KV641R4\"", "DEVICE: \"KV541R4\""),
         "line 2: The file describes \"KV541R4\""},
        {replace("FAMILY: \"Zephan\"", "FAMILY: \"Nimb\""),
         "line 3: KV641R4 is a part of the Zephan family."},
        {replace("CHIPCLOCKS: 4", "CHIPCLOCKS: 6"), "line 4: A Zephan chip has 4 chip clocks."},
        {replace("CHIPRESOURCE: \"LUT\" 1", "CHIPRESOURCE: \"LUT\" many"),
         "line 6: \"many\" is not a whole number"},
        {replace("CHIPRESOURCE: \"LUT\" 1", "CHIPRESOURCE: \"LUT\" -1"), "line 6:"},
        {replace("CHIPRESOURCE: \"LUT\" 1", "CHIPRESOURCE: \"LUT\""),
         "line 6: CHIPRESOURCE: requires 2 parameters"},
        {replace("CHIPRESOURCE: \"LUT\" 1", "LOOKUPTABLE: 1"),
         "line 6: Unknown keyword \"LOOKUPTABLE:\""},
        {ValidFile("CAB: 7\n"), "line 19: \"7\" is not a whole number from 1 to 4."},
        {ValidFile("CAB: 4\n"), "line 19: CAB 4 out of order; expected CAB 3."},
        {replace("CLOCKAVAILABLE: 1 1 1 0", "CLOCKAVAILABLE: 1 1 1"),
         "line 11: CLOCKAVAILABLE: requires"},
        {replace("CLOCKAVAILABLE: 1 1 1 0", "CLOCKAVAILABLE: 1 1 1 2"),
         "line 11: \"2\" is not a whole number from 0 to 1."},
        {replace("CLOCKSLOTS: 3\n", ""), "line 11: CAB 1 has no CLOCKSLOTS: line."},
        {replace("POWER: \"voltage\" 5", "POWER: \"voltage\" five"), "\"five\" is not a number"},
        {replace("POWER: \"voltage\" 5", "POWER: \"voltage\" nan"), "\"nan\" is not a number"},
        {replace("POWER: \"voltage\" 5", "POWER: \"voltage\" inf"), "\"inf\" is not a number"},
        {replace("ENDDEVICE:\n", ""), "ENDDEVICE: missing at the end of the file."},
        {replace("CAB: 1\n", "CAB: 1\nRESOURCE: \"opamp\" 1\n"),
         "line 9: Resource \"opamp\" is given twice."},
        {valid + "CAB: 5\n", "Text after ENDDEVICE:."},
        {replace("POWER:", "RESOURCE: \"cap\" 1\nPOWER:"), "RESOURCE: stands outside a CAB"},
        // every counted field just outside its range
        {replace("CHIPCLOCKS: 4", "CHIPCLOCKS: 0"), "line 4: \"0\" is not a whole number from 1 to 6."},
        {replace("CHIPCLOCKS: 4", "CHIPCLOCKS: 7"), "line 4: \"7\" is not a whole number from 1 to 6."},
        {replace("CHOPPERCODES: 0 255", "CHOPPERCODES: -1 255"),
         "line 5: \"-1\" is not a whole number from 0 to 255."},
        {replace("CHOPPERCODES: 0 255", "CHOPPERCODES: 0 256"),
         "line 5: \"256\" is not a whole number from 0 to 255."},
        {replace("CHOPPERCODES: 0 255", "CHOPPERCODES: 7 6"),
         "line 5: The first chopper code is above the last."},
        {replace("CHIPRESOURCE: \"LUT\" 1", "CHIPRESOURCE: \"LUT\" 1001"),
         "line 6: \"1001\" is not a whole number from 0 to 1000."},
        {replace("CAB: 1\n", "CAB: 0\n"), "line 7: \"0\" is not a whole number from 1 to 4."},
        {replace("CLOCKSLOTS: 3", "CLOCKSLOTS: 7"), "line 10: \"7\" is not a whole number from 0 to 6."},
        {replace("CLOCKAVAILABLE: 1 1 1 0", "CLOCKAVAILABLE: 1 1 1 -1"),
         "line 11: \"-1\" is not a whole number from 0 to 1."},
    };
    for (const Row& row : rows) {
        try {
            ParseDeviceResourceLines("/lib/KV641R4.cfg", Lines(row.text), "KV641R4");
            ADD_FAILURE() << "accepted: " << row.expected;
        } catch (const KvError& e) {
            EXPECT_NE(e.Text().find("/lib/KV641R4.cfg, line "), std::string::npos);
            EXPECT_NE(e.Text().find(row.expected), std::string::npos) << e.Text();
        }
    }
}

// Every line of a real file cut at every length: accepted or refused with a
// message, never a crash.
TEST_F(DeviceFileTest, CutLinesAreRefusedCleanly) {
    cStdioFileArray file;
    ASSERT_GT(file.Open(KV_SOURCE_DIR "/Libraries/KV675R4.cfg"), 0);
    const std::vector<std::string>& lines = file.GetLines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t len = 0; len < lines[i].size(); len += 2) {
            std::vector<std::string> cut = lines;
            cut[i] = lines[i].substr(0, len);
            try {
                ParseDeviceResourceLines("KV675R4.cfg", cut, "KV675R4");
            } catch (const KvError& e) {
                EXPECT_NE(e.Text().find("KV675R4.cfg, line "), std::string::npos);
            }
        }
}

TEST_F(DeviceFileTest, EveryFileOfTheLibrariesFolderReads) {
    for (int t = 0; t < kChipTypeCount; ++t)
        EXPECT_NO_THROW(Singleton<DeviceLibrary>::Instance().Load(t)) << GetChipTypeName(t);
    EXPECT_THROW(Singleton<DeviceLibrary>::Instance().Load(13), KvError);
}

// The power table of each family, key by key ("absent" where a family's table
// has no such key), and the resources of a chip and of each of its CABs.
TEST_F(DeviceFileTest, LibraryFilesHoldTheDeviceFacts) {
    constexpr double absent = -1;
    struct PowerRow {
        const char* key;
        double zephan, nimb;
    };
    const PowerRow power[] = {
        {"xtal_oscillator", 1.85, 0},
        {"bandgap+generator", 0.74, 0.136},
        {"buffer_vmr", 0.7, 1.05},
        {"buffer_vref+", 0.77, 1},
        {"buffer_vref-", 0.79, 1},
        {"gross_divider", 0.24, absent},
        {"ABCD_divider", 0.1, 0.125},
        {"ABCD_divider_MHz", 0.02, 0.02},
        {"chopper_divider", 0.2, absent},
        {"chopper_divider_MHz", 0.04, absent},
        {"opamp_11", 8.54, 4.86},
        {"opamp_10", 6.01, 0},
        {"opamp_01", 4.5, 0},
        {"opamp_00", 0.65, 1.17},
        {"opamp_11_MHz", 0.3, 0.003},
        {"opamp_10_MHz", 0.3, 0},
        {"opamp_01_MHz", 0.3, 0},
        {"opamp_00_MHz", 0.3, 0.003},
        {"comp", 0.5, 0.2},
        {"SAR", 0, 0},
        {"SAR_MHz", 0.05, 0.023},
        {"clock", 0, 0},
        {"clock_MHz", 0.04, 0.01},
        {"cap", 0, 0},
        {"input_filter", 7.3, absent},
        {"input_chopper", 8.2, absent},
        {"output_filter", 2.98, absent},
        {"output_d2s_11", 9.24, absent},
        {"output_d2s_10", 4.23, absent},
        {"output_d2s_01", 3.11, absent},
        {"output_d2s_00", 2.18, absent},
        {"chopper", absent, 3.23},
        {"output_ioOpamp", absent, 5.87},
        {"config", 1, 1},
        {"LUT", 1.5, 0.09},
        {"counter", 1.51, 0},
        {"watch_dog", absent, 0.02},
        {"por", absent, 0.0005},
        {"gbw_11", 12, 0},
        {"gbw_10", 0, 0},
        {"gbw_01", 0, 0},
        {"gbw_00", 4, 0},
        {"voltage", 5, 3.6},
    };
    const std::map<std::string, int> chipLevel = {
        {"LUT", 1}, {"lut", 1}, {"counter", 1}, {"choppercell", 1}, {"ComparatorBus", 1}};
    const std::map<std::string, int> perCab = {{"opamp", 2}, {"comp", 1}, {"cap", 8},
                                               {"SAR", 1},   {"swap", 1}, {"CABbus", 2}};
    for (int t = 0; t < kChipTypeCount; ++t) {
        SCOPED_TRACE(GetChipTypeName(t));
        ChipData d = Singleton<DeviceLibrary>::Instance().Load(t);
        const bool nimb = IsNimbChipType(t);
        std::size_t keys = 0;
        for (const PowerRow& row : power) {
            double expected = nimb ? row.nimb : row.zephan;
            EXPECT_EQ(d.GetPowerTable().count(row.key), expected == absent ? 0u : 1u) << row.key;
            if (expected != absent) {
                EXPECT_DOUBLE_EQ(d.LookupPower(row.key), expected) << row.key;
                ++keys;
            }
        }
        EXPECT_EQ(d.GetPowerTable().size(), keys); // no key beyond the table
        std::map<std::string, int> counts;
        for (const auto& [name, c] : d.GetChipComponents()) {
            counts[name] = c.GetCount();
            EXPECT_EQ(c.GetFree(), c.GetCount()) << name;
        }
        EXPECT_EQ(counts, chipLevel);
        ASSERT_EQ(d.GetCabCount(), 4);
        for (int n = 1; n <= 4; ++n) {
            counts.clear();
            for (const auto& [name, c] : d.GetCab(n)->components)
                counts[name] = c.GetCount();
            EXPECT_EQ(counts, perCab) << "CAB " << n;
            EXPECT_EQ(d.GetCab(n)->clockSlots, 3); // SelClk1..SelClk3
        }
    }
}

} // namespace
