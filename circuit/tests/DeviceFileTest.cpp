#include <fstream>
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
        {replace("ENDDEVICE:\n", ""), "ENDDEVICE: missing at the end of the file."},
        {replace("CAB: 1\n", "CAB: 1\nRESOURCE: \"opamp\" 1\n"),
         "line 9: Resource \"opamp\" is given twice."},
        {valid + "CAB: 5\n", "Text after ENDDEVICE:."},
        {replace("POWER:", "RESOURCE: \"cap\" 1\nPOWER:"), "RESOURCE: stands outside a CAB"},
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

} // namespace
