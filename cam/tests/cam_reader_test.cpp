// The .cam reader and writer over the test modules in data/ and small texts.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "cam/CAMg.h"
#include "cam/CamText.h"
#include "cam/CamView.h"
#include "cam/LutText.h"
#include "cam/tests/TestSupport.h"
#include "foundation/ModuleApproval.h"
#include "foundation/ip_parse.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(KV_TEST_DATA_DIR) + "/tests/data/";

class TestView : public CamView {
public:
    explicit TestView(std::string version = "2.0.16") : version_(std::move(version)) {}
    std::string GetProgramVersion() const override { return version_; }

private:
    std::string version_;
};

std::string TempPath(const std::string& name) {
    return TestTempPath("cam_reader_test", name);
}

std::string WriteText(const std::string& name, const std::string& text) {
    std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Loads a CAM from a text written to a temporary .cam file.
struct Loaded {
    std::unique_ptr<CAMg> cam;
    int result;
};

Loaded LoadText(const std::string& text, CamView* view = nullptr) {
    static int counter = 0;
    std::string path = WriteText("text" + std::to_string(++counter) + ".cam", text);
    Loaded l{std::make_unique<CAMg>("cam", view), 0};
    l.result = l.cam->LoadCAMFromFile(path);
    return l;
}

const char* kHeader = "KDVERSION: 2.0.0\nMODULE:\nMODULE_NAME: T\nMODULE_ID: T\n";

std::string Module(const std::string& sections) {
    return std::string(kHeader) + sections + "ENDMODULE:\n";
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (s[k] == '\\' && k + 1 < s.size()) {
            char c = s[++k];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            out += s[k];
        }
    }
    return out;
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

} // namespace

// Every broken module of data/broken names the message it must fail with in
// its "// expect:" line; "// not-logged" marks the messages of the file level,
// which go only to the message text.
TEST(CamReader, BrokenModulesFailWithTheirMessage) {
    TestView view;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(kData + "broken")) {
        const std::string path = entry.path().string();
        const std::string text = ReadBytes(path);
        const std::size_t at = text.find("// expect: ");
        ASSERT_NE(at, std::string::npos) << path;
        std::string expected = text.substr(at + 11, text.find('\n', at) - at - 11);
        expected = ReplaceAll(Unescape(expected), "$FILE", path);
        expected = ReplaceAll(expected, "$RUNNING", view.GetProgramVersion());
        const bool logged = text.find("// not-logged") == std::string::npos;

        CAMg cam("cam", &view);
        EXPECT_EQ(cam.LoadCAMFromFile(path), -1) << path;
        EXPECT_NE(cam.GetMessageText().find(expected), std::string::npos)
            << path << "\nexpected: " << expected << "\nmessages: " << cam.GetMessageText();
        if (logged) {
            EXPECT_NE(cam.GetReader().GetErrorText().find(expected), std::string::npos)
                << path << "\nerror list: " << cam.GetReadErrorText();
        }
        ++files;
    }
    EXPECT_GT(files, 30);
}

TEST(CamReader, MissingFile) {
    CAMg cam("cam", nullptr);
    EXPECT_EQ(cam.LoadCAMFromFile("/nonexistent/x.cam"), -1);
    EXPECT_EQ(cam.GetMessageText().find("Can't open file /nonexistent/x.cam error code = "), 0u)
        << cam.GetMessageText();
}

TEST(CamReader, VersionScan) {
    struct Case {
        std::string text;
        int result;
        const char* version;
    } cases[] = {
        {"KDVERSION: 2.0.16\nMODULE:\n", 1, "2.0.16"},
        {"// a comment\n\nKDVERSION: 2.1.0\nMODULE:\n", 1, "2.1.0"},
        {"MODULE:\nKDVERSION: 2.0.0\n", 0, ""},
        {"KDVERSION: 2.x\nMODULE:\n", 0, "2.x"},
        {"KDVERSION: 2.0.1\nKDVERSION: 2.0.10\nMODULE:\n", 0, "2.0.10"},
        {"KDVERSION: 2.0.1\nKDVERSION: 2.0.1\nMODULE:\n", 1, "2.0.1"},
        // Other keywords after the version do not end the scan: a header
        // KDVERSION: within the first 499 characters must agree as well.
        {"KDVERSION: 2.0.1\nMODULE:\nMODULE_ID: T\nKDVERSION: 2.0.10\n", 0, "2.0.10"},
        {"KDVERSION: 2.0.1\nMODULE:\nMODULE_ID: T\nKDVERSION: 2.0.1\n", 1, "2.0.1"},
        {"KDVERSION: 2.0.1\n" + std::string(10, '\n') + "//" + std::string(520, '-') +
             "\nKDVERSION: 2.0.10\nMODULE:\n",
         1, "2.0.1"},
    };
    int k = 0;
    for (const Case& c : cases) {
        std::string path = WriteText("scan" + std::to_string(++k) + ".cam", c.text);
        CAMg cam("cam", nullptr);
        std::string version;
        EXPECT_EQ(cam.CheckRequiredProgramVersion(path, version), c.result) << c.text;
        EXPECT_EQ(version, c.version) << c.text;
    }
    // Against a running 2.0.16: 2.1.0 is refused, 2.0.16 loads.
    TestView view;
    Loaded newer =
        LoadText("KDVERSION: 2.1.0\nMODULE:\nMODULE_NAME: T\nMODULE_ID: T\nENDMODULE:\n", &view);
    EXPECT_EQ(newer.result, -1);
    EXPECT_NE(newer.cam->GetMessageText().find("requires KorvaneDesigner2 version 2.1.0 or "
                                               "greater. You are running with KorvaneDesigner2 "
                                               "version 2.0.16."),
              std::string::npos);
    Loaded same =
        LoadText("KDVERSION: 2.0.16\nMODULE:\nMODULE_NAME: T\nMODULE_ID: T\nENDMODULE:\n", &view);
    EXPECT_EQ(same.result, 0) << same.cam->GetMessageText();
    EXPECT_EQ(same.cam->GetRequiredProgramVersion(), "2.0.16");
}

// A header KDVERSION: beyond the scan's 499 characters is the version a save writes at the
// head of the file: one that does not parse is refused as the head's would be, one that is
// too new as well, and one that loads gives a saved file that loads with it.
TEST(CamReader, HeaderVersionBeyondTheScan) {
    struct Case {
        std::string version;
        bool loads;
        const char* message;
    } cases[] = {
        {"2.0.0", true, ""},
        {"2.0.16", true, ""},
        {"2.0.17", false, "requires KorvaneDesigner2 version 2.0.17 or greater."},
        {"\x7f" "2.0.0", false, "does not specify a correct KorvaneDesigner2 version number."},
        {"2.x", false, "does not specify a correct KorvaneDesigner2 version number."},
    };
    TestView view;
    for (const Case& c : cases) {
        Loaded l = LoadText("KDVERSION: 2.0.0\n//" + std::string(520, '-') +
                                "\nMODULE:\nMODULE_NAME: T\nMODULE_ID: T\nKDVERSION: " + c.version +
                                "\nENDMODULE:\n",
                            &view);
        ASSERT_EQ(l.result, c.loads ? 0 : -1) << c.version << l.cam->GetMessageText();
        if (!c.loads) {
            EXPECT_NE(l.cam->GetMessageText().find(c.message), std::string::npos)
                << l.cam->GetMessageText();
            continue;
        }
        EXPECT_EQ(l.cam->GetRequiredProgramVersion(), c.version);
        const std::string saved = TempPath("header_version.cam");
        l.cam->WriteCamFile(saved);
        CAMg reloaded("r", &view);
        ASSERT_EQ(reloaded.LoadCAMFromFile(saved), 0) << c.version << reloaded.GetMessageText();
        EXPECT_EQ(reloaded.GetRequiredProgramVersion(), c.version);
    }
}

TEST(CamReader, ModuleTypes) {
    struct Case {
        const char* value;
        const char* stored;
    } cases[] = {
        {"INPUT_IO_CELL", "IOCELL"},
        {"OUTPUT_IO_CELL", "IOCELL"},
        {"IOCELL", "IOCELL"},
        {"IOCELL_NIMB", "IOCELL_NIMB"},
        {"NORMAL_IN_CHIP_MODULE", "STANDARD"},
        {"SIMULATION", "SIMULATION"},
        {"CUSTOMTYPE", "CUSTOMTYPE"},
    };
    for (const Case& c : cases) {
        Loaded l = LoadText(std::string(kHeader) + "MODULE_TYPE: " + c.value + "\nENDMODULE:\n");
        ASSERT_EQ(l.result, 0) << c.value << l.cam->GetMessageText();
        EXPECT_EQ(l.cam->GetModuleTypeText(), c.stored) << c.value;
    }
    Loaded none = LoadText(Module(""));
    EXPECT_EQ(none.cam->GetModuleTypeText(), "STANDARD");
}

TEST(CamReader, RawSections) {
    struct Case {
        std::string sections;
        std::string dialog;
        std::string sim;
    } cases[] = {
        // Dialog equations keep trailing blank lines and start at the first
        // line holding a token; simulation equations are trimmed.
        {"DIALOGEQUATIONS:\n\n  a = 1;\n\n\nENDDIALOGEQUATIONS:\n"
         "SIMEQUATIONS:\n\n  b = 2;\n\nENDSIMEQUATIONS:\n",
         "  a = 1;\n\n\n", "b = 2;"},
        // A closing keyword in mid-line ends the section; its line is not kept.
        {"DIALOGEQUATIONS:\na = 1;\nb = 2; ENDDIALOGEQUATIONS:\n", "a = 1;\n", ""},
        {"DIALOGEQUATIONS:\nENDDIALOGEQUATIONS:\n", "", ""},
        // A keyword inside a comment does not end the section.
        {"DIALOGEQUATIONS:\na; // ENDDIALOGEQUATIONS: not here\nKD20_VERSION: 1\n"
         "ENDDIALOGEQUATIONS:\n",
         "a; // ENDDIALOGEQUATIONS: not here\nKD20_VERSION: 1\n", ""},
        // The second section replaces the first.
        {"DIALOGEQUATIONS:\nfirst\nENDDIALOGEQUATIONS:\nDIALOGEQUATIONS:\nsecond\n"
         "ENDDIALOGEQUATIONS:\n",
         "second\n", ""},
        // Lines far longer than any line buffer are kept whole.
        {"DIALOGEQUATIONS:\nx = " + std::string(4000, '1') + ";\nENDDIALOGEQUATIONS:\n" +
             "SIMEQUATIONS:\ny = " + std::string(3000, '2') + ";\nENDSIMEQUATIONS:\n",
         "x = " + std::string(4000, '1') + ";\n", "y = " + std::string(3000, '2') + ";"},
    };
    for (const Case& c : cases) {
        Loaded l = LoadText(Module(c.sections));
        ASSERT_EQ(l.result, 0) << c.sections << l.cam->GetMessageText();
        EXPECT_EQ(l.cam->GetDialogEquationsText(), c.dialog) << c.sections;
        EXPECT_EQ(l.cam->GetSimEquationsText(), c.sim) << c.sections;
    }
}

TEST(CamReader, SectionsBetweenAndAround) {
    // Words between sections are passed over; an unknown word inside
    // CIRCUIT: is reported and skipped; two NOTES: sections keep all notes;
    // MINSTEP without a colon is accepted; a header KDVERSION: is a header line.
    Loaded l =
        LoadText(std::string(kHeader) +
                 "KDVERSION: 2.0.0\nstray words here\nSIMSTEP: MINSTEP\n"
                 "CIRCUIT:\nsomething odd\nENDCIRCUIT:\n"
                 "NOTES:\nNOTETEXT: \"a\"\nfirst\nENDNOTETEXT:\nENDNOTES:\n"
                 "NOTES:\nNOTETEXT: \"b\"\n\n  second\n\nENDNOTETEXT:\nENDNOTES:\n"
                 "IP_REVISION_HISTORY:\nIP_REVISION_ENTRY: 101\na\nEND_IP_REVISION_ENTRY:\n"
                 "IP_REVISION_ENTRY: 103\nc\nEND_IP_REVISION_ENTRY:\n"
                 "IP_REVISION_ENTRY: 102\nb\nEND_IP_REVISION_ENTRY:\nEND_IP_REVISION_HISTORY:\n"
                 "ENDMODULE:\n");
    ASSERT_EQ(l.result, 0) << l.cam->GetMessageText();
    EXPECT_EQ(l.cam->GetMinimumStepRequested(), 1);
    EXPECT_NE(l.cam->GetMessageText().find("incorrect number of arguments"), std::string::npos);
    ASSERT_EQ(l.cam->GetNotes().size(), 2u);
    EXPECT_EQ(l.cam->GetNotes()[1].lines, (std::vector<std::string>{"  second\n", "\n"}));
    const auto& history = l.cam->GetRevisionHistory();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].version, "103");
    EXPECT_EQ(history[1].version, "102");
    EXPECT_EQ(history[2].version, "101");
    l.cam->SetCurrentNotesName("a");
    EXPECT_EQ(l.cam->GetCurrentNoteText(), "first");
}

TEST(CamReader, FirstHundredBytesDecideTheForm) {
    // A high byte after the first 100 bytes (a comment in 8-bit text) leaves
    // the file plain text.
    std::string text = "KDVERSION: 2.0.0\n//" + std::string(120, '-') + " \xB5V\n" +
                       Module("SIMSTEP: MINSTEP:\n").substr(17);
    Loaded plain = LoadText(text);
    EXPECT_EQ(plain.result, 0) << plain.cam->GetMessageText();
    EXPECT_EQ(plain.cam->GetMinimumStepRequested(), 1);

    // A high byte inside the first 100 bytes of a text that is no compressed
    // data (an 8-bit comment) still reads as text.
    for (std::size_t at : {std::size_t(30), std::size_t(99), std::size_t(100)}) {
        std::string eightBit = "KDVERSION: 2.0.0\n//" + std::string(120, '-') + "\n" +
                               Module("SIMSTEP: MINSTEP:\n").substr(17);
        eightBit[at] = '\xE9';
        Loaded l = LoadText(eightBit);
        EXPECT_EQ(l.result, 0) << at << l.cam->GetMessageText();
    }

    // A written file is compressed: its first byte has the high bit set.
    std::string path = TempPath("written.cam");
    plain.cam->WriteCamFile(path);
    std::string bytes = ReadBytes(path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_GE(static_cast<unsigned char>(bytes[0]), 0x80);
    EXPECT_EQ(bytes.find("MODULE:"), std::string::npos);
    CAMg again("again", nullptr);
    EXPECT_EQ(again.LoadCAMFromFile(path), 0) << again.GetMessageText();
    EXPECT_EQ(again.GetMinimumStepRequested(), 1);
}

TEST(CamReader, TestModulesContent) {
    TestView view;
    CAMg gain("g", &view);
    ASSERT_EQ(gain.LoadCAMFromFile(kData + "GainStage.cam"), 0) << gain.GetMessageText();
    EXPECT_EQ(gain.GetModuleName(), "Gain Stage");
    EXPECT_EQ(gain.GetModuleId(), "TestGainStage");
    EXPECT_EQ(gain.GetChipVersionsText(), "KVx41, KVx42");
    EXPECT_TRUE(gain.SupportsChipType("KVx42"));
    EXPECT_FALSE(gain.SupportsChipType("KV54x"));
    EXPECT_EQ(gain.GetCamType().GetModuleSource(), "Unknown") << "no approval mark";
    EXPECT_EQ(gain.GetCamType().GetModuleSourceAsWritten(), "Test library");
    // Saving keeps the author's source text; the record still says "Unknown".
    const std::string saved = TempPath("gain_saved.cam");
    gain.WriteCamFile(saved);
    CAMg gainBack("g2", &view);
    ASSERT_EQ(gainBack.LoadCAMFromFile(saved), 0) << gainBack.GetMessageText();
    EXPECT_EQ(gainBack.GetCamType().GetModuleSourceAsWritten(), "Test library");
    EXPECT_EQ(gainBack.GetCamType().GetModuleSource(), "Unknown");
    double g = 0;
    EXPECT_TRUE(gain.GetDoubleVariable("Gain", g));
    EXPECT_EQ(g, 2.0);
    int available = 0;
    EXPECT_TRUE(gain.GetIntVariable("gain_available", available));
    Netlist* net = gain.FindNetlistByName("gain");
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->cells.size(), 1u);
    EXPECT_EQ(gain.GetSimEquationsText(), "Vout = Gain * Vin;");
    EXPECT_EQ(gain.GetDialogEquationsText().back(), '\n');
    gain.SetCurrentSymbolNames("body");
    EXPECT_EQ(gain.GetLineDrawing().GetPolyLines().size(), 1u);

    CAMg filter("f", &view);
    ASSERT_EQ(filter.LoadCAMFromFile(kData + "TwoNetlistFilter.cam"), 0) << filter.GetMessageText();
    EXPECT_EQ(filter.GetNetlists().size(), 2u);
    EXPECT_EQ(filter.FindNetlistByName("highspeed")->cells.size(), 2u);
    EXPECT_EQ(filter.GetLookUpTableName(), "Coefficients");
    std::string table;
    ASSERT_TRUE(filter.GetStringVariable("Coefficients", table));
    EXPECT_EQ(LutTextGetSize(table), 16);
    EXPECT_EQ(LutTextGetValue(0, table), 0.0);
    EXPECT_EQ(LutTextGetValue(8, table), 1.0);
    std::string history;
    ASSERT_TRUE(filter.GetSimVariables().GetText("history", history));
    EXPECT_EQ(history.substr(0, 11), ";008;2;10;,");
    double cap = 0;
    ASSERT_TRUE(filter.GetDoubleVariable("Cap", cap));
    EXPECT_EQ(cap, 1.5e-12);
    // Before a dialog-equation run the requested table is clamped into the
    // working limits of the current list's first table ("Levels", 0 to 3);
    // the variable itself keeps its value.
    ASSERT_NE(filter.SelectDialogItemList("default"), nullptr);
    ASSERT_TRUE(LutTextSetValue(0, table, -0.5));
    filter.SetStringVariable("Coefficients", table);
    std::string clamped = table, load;
    LutTextSetValue(0, clamped, 0.0);
    ASSERT_TRUE(filter.GetStringVariable("Coefficients_load", load));
    EXPECT_EQ(filter.GetLookupTableDeclarations(), "string Coefficients = \"" + clamped +
                                                       "\";\nstring Coefficients_load = \"" + load +
                                                       "\";\n");
    ASSERT_TRUE(filter.GetStringVariable("Coefficients", table));
    EXPECT_EQ(LutTextGetValue(0, table), -0.5);
    EXPECT_EQ(CAMg("none", nullptr).GetLookupTableDeclarations(), "");

    CAMg radio("r", &view);
    ASSERT_EQ(radio.LoadCAMFromFile(kData + "RadioValueLists.cam"), 0) << radio.GetMessageText();
    EXPECT_EQ(radio.GetDialogItemLists().size(), 2u);
    ASSERT_NE(radio.SelectDialogItemList("ADVANCED"), nullptr);
    EXPECT_EQ(radio.GetCurrentDialogItemList().radios.size(), 2u);
    EXPECT_EQ(radio.GetCurrentDialogItemList().radios[0].name, "Polarity");
    EXPECT_EQ(radio.GetMcuStateText(), "2\nThreshold SetThreshold 1\nPolarity SetPolarity 0\n");
    radio.SetIntVariable("Hysteresis", 1);
    radio.ApplyVariablesToDialogItems();
    EXPECT_EQ(radio.GetCurrentDialogItemList().radios[1].selectedIndex, 1);

    CAMg symbols("s", &view);
    ASSERT_EQ(symbols.LoadCAMFromFile(kData + "Symbols.cam"), 0) << symbols.GetMessageText();
    ASSERT_EQ(symbols.GetBitmaps().size(), 1u);
    EXPECT_EQ(symbols.GetBitmaps()[0]->GetWidth(), 8);
    EXPECT_EQ(symbols.GetLineDrawings().size(), 2u);
    symbols.SetCurrentSymbolNames("outline marks");
    const LineDrawing& merged = symbols.GetLineDrawing();
    EXPECT_EQ(merged.GetPolyLines().size(), 2u);
    ASSERT_EQ(merged.GetTexts().size(), 3u);
    EXPECT_EQ(merged.GetTexts()[2].text, "second");
    const McuProgrammable& code = symbols.GetMcuProgrammable();
    ASSERT_EQ(code.GetFunctionCount(), 1);
    EXPECT_EQ(code.GetFunction(0).body, "  /* body kept as written */\n  write(0x12);\n");
}

// Every test module reads, writes compressed, and reads back to an equal CAM;
// a second save and load changes nothing either.
TEST(CamReader, TestModulesRoundTrip) {
    TestView view;
    for (const char* name :
         {"GainStage.cam", "TwoNetlistFilter.cam", "RadioValueLists.cam", "Symbols.cam"}) {
        CAMg original("o", &view);
        ASSERT_EQ(original.LoadCAMFromFile(kData + name), 0) << name << original.GetMessageText();
        const std::string first = TempPath(std::string("first_") + name);
        original.WriteCamFile(first);
        CAMg copy("c", &view);
        ASSERT_EQ(copy.LoadCAMFromFile(first), 0) << name << copy.GetMessageText();
        std::string why;
        EXPECT_TRUE(original.SameDefinition(copy, &why)) << name << ": " << why;

        const std::string second = TempPath(std::string("second_") + name);
        copy.WriteCamFile(second);
        CAMg copy2("c2", &view);
        ASSERT_EQ(copy2.LoadCAMFromFile(second), 0) << name << copy2.GetMessageText();
        EXPECT_TRUE(copy.SameDefinition(copy2, &why)) << name << ": " << why;
        EXPECT_EQ(Join(copy.BuildCamFileLines()), Join(copy2.BuildCamFileLines())) << name;
    }
}

TEST(CamReader, ApprovalGrades) {
    const std::string body = "MODULE:\nMODULE_NAME: A\nMODULE_ID: %ID%\nMODULE_VERSION: 100\n"
                             "ENDMODULE:\n";
    auto approved = [&](const std::string& id) {
        LineArray lines = cStdioFileArray::SplitIntoLines(ReplaceAll(body, "%ID%", id));
        GenerateModuleApproval(lines, 0, true);
        return Join(lines);
    };
    struct Case {
        std::string text;
        int grade;
        const char* source;
    } cases[] = {
        {ReplaceAll(body, "%ID%", "Plain"), 0, "Unknown"},
        {approved("Plain"), 1, "Korvane"},
        {approved("GainLimiter"), 2, "Korvane"},
        {ReplaceAll(approved("Plain"), "MODULE_VERSION: 100", "MODULE_VERSION: 101"), 0, "Unknown"},
        {ReplaceAll(body, "%ID%", "Plain") + "MODULE_APPROVAL: nonsense\n", 0, "Unknown"},
    };
    for (const Case& c : cases) {
        CamType type;
        ASSERT_TRUE(type.ReadHeader(c.text));
        EXPECT_EQ(type.IsApproved(), c.grade) << c.text;
        EXPECT_EQ(type.GetModuleSource(), c.source) << c.text;
    }
    // A grade-variant mark gives its grade, and a save renews the same
    // variant: the grade and the author's source survive a save and a load.
    for (int variant : {1, 2}) {
        for (const char* id : {"Plain", "GainLimiter"}) {
            std::string text = ReplaceAll(body, "%ID%", id);
            text.insert(8, "MODULE_SOURCE: Author\n");
            text.insert(8, "MODULE_APPROVAL: " + ComputeModuleApprovalMark(text, variant) + "\n");
            CamType type;
            type.ReadHeader(text);
            EXPECT_EQ(type.IsApproved(), variant) << id;
            EXPECT_EQ(type.GetModuleSource(), "Author") << id;

            const std::string name = std::string("variant") + id + std::to_string(variant);
            CAMg graded("v", nullptr);
            ASSERT_EQ(graded.LoadCAMFromFile(WriteText(name + ".cam", "KDVERSION: 2.0.0\n" + text)),
                      0)
                << graded.GetMessageText();
            const std::string savedPath = TempPath(name + "_saved.cam");
            graded.WriteCamFile(savedPath);
            CAMg reloaded("r", nullptr);
            ASSERT_EQ(reloaded.LoadCAMFromFile(savedPath), 0) << reloaded.GetMessageText();
            EXPECT_EQ(reloaded.GetCamType().IsApproved(), variant) << id;
            EXPECT_EQ(reloaded.GetCamType().GetApprovalVariant(), variant) << id;
            EXPECT_EQ(reloaded.GetCamType().GetModuleSource(), "Author") << id;
        }
    }

    // An approved CAM keeps its grade through a save and a load.
    std::string path = WriteText("approved.cam", "KDVERSION: 2.0.0\n" + approved("Plain"));
    CAMg cam("a", nullptr);
    ASSERT_EQ(cam.LoadCAMFromFile(path), 0) << cam.GetMessageText();
    EXPECT_TRUE(cam.IsApproved());
    std::string saved = TempPath("approved_saved.cam");
    cam.WriteCamFile(saved);
    CAMg back("b", nullptr);
    ASSERT_EQ(back.LoadCAMFromFile(saved), 0);
    EXPECT_EQ(back.GetCamType().IsApproved(), 1);
    EXPECT_EQ(back.GetCamType().GetModuleSource(), "Korvane");
}

TEST(CamReader, HeaderRecordFields) {
    CamType type;
    // The header record reads the header lines as the CAM reader does: a comment or a text
    // before MODULE: is not the header.
    ASSERT_TRUE(type.ReadHeader("// MODULE_ID: Commented\nMODULE:\nMODULE_ID:  Real \n"
                                "CHIPVERSION: KVx41, KVx42 , KV54x\n"
                                "MODULE_FUNCTION: Gain,,Filter\n"
                                "MODULE_SOURCE: \"Quoted\"\n"));
    EXPECT_EQ(type.GetModuleId(), "Real");
    EXPECT_EQ(type.GetChipVersions(), (std::vector<std::string>{"KVx41", "KVx42", "KV54x"}));
    EXPECT_EQ(type.GetModuleFunctions(), (std::vector<std::string>{"Gain"}));
    EXPECT_FALSE(type.ReadHeader(""));

    const std::string dir = TempPath("lib");
    fs::create_directories(dir + "/Family");
    std::ofstream(dir + "/Family/Mod.cam") << "MODULE:\nMODULE_ID: Mod\nENDMODULE:\n";
    CamType located, withExtension;
    EXPECT_TRUE(located.SetLibraryLocation("Mod", "Family", dir));
    EXPECT_TRUE(withExtension.SetLibraryLocation("Mod.cam", dir + "/Family/", dir));
    EXPECT_EQ(located.GetCamFilePath(), withExtension.GetCamFilePath());
    EXPECT_EQ(located.GetModuleId(), "Mod");
    CamType missing;
    EXPECT_FALSE(missing.SetLibraryLocation("None", "Family", dir));
    EXPECT_EQ(missing.GetModuleVersion(), "Not in library");
}

TEST(CamReader, ReportFileInTheLogFolder) {
    const std::string home = TempPath("xdg");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    CAMg cam("cam", nullptr);
    ASSERT_EQ(cam.LoadCAMFromFile(kData + "broken/symbol_illegal.cam"), -1);
    const std::string path = cam.SaveReadLogFile("load_error.txt");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(home, 0), 0u) << path;
    EXPECT_EQ(fs::path(path).filename(), "load_error.txt");
    EXPECT_EQ(ReadBytes(path), cam.GetReadErrorText());
    EXPECT_NE(cam.GetReadErrorText().find("is illegal expected BITMAP:"), std::string::npos);
    unsetenv("XDG_DATA_HOME");

    // A netlist cut off: each message once in the report, all in the message text.
    Loaded cut =
        LoadText(std::string(kHeader) + "CIRCUIT:\nNETLIST: \"n\"\nINPUT: a 1 0 left 0 0\n");
    ASSERT_EQ(cut.result, -1);
    const std::string report = cut.cam->GetReadErrorText();
    const std::string premature = "Premature end of file reached, line 7. \n";
    EXPECT_EQ(report.find(premature), report.rfind(premature)) << report;
    EXPECT_NE(report.find("NETLIST: n  is not a correctly formatted"), std::string::npos) << report;
    EXPECT_EQ(cut.cam->GetMessageText().find(premature), 0u) << cut.cam->GetMessageText();
}

TEST(CamReader, ModulesEmbeddedInOtherText) {
    // Two modules in one line array, read one after the other.
    LineArray lines = cStdioFileArray::SplitIntoLines(
        "HEADER LINE\n" + Module("SIMSTEP: MINSTEP:\n") + "//----\n" +
        ReplaceAll(Module(""), "MODULE_ID: T", "MODULE_ID: Second"));
    int line = 2; // the MODULE: line
    CAMg first("a", nullptr);
    ASSERT_EQ(first.loadCAMfromCStringArray(lines, line, int(lines.size()) + 1), 0)
        << first.GetMessageText();
    EXPECT_EQ(first.GetMinimumStepRequested(), 1);
    CAMg second("b", nullptr);
    ASSERT_EQ(second.loadCAMfromCStringArray(lines, line, int(lines.size()) + 1), 0)
        << second.GetMessageText();
    EXPECT_EQ(second.GetModuleId(), "Second");

    CAMg broken("c", nullptr);
    LineArray bad = cStdioFileArray::SplitIntoLines("MODULE:\nSYMBOL:\nNETLIST: x\n");
    int start = 1;
    EXPECT_EQ(broken.loadCAMfromCStringArray(bad, start, 100), -1);
    EXPECT_EQ(start, 1);
    EXPECT_NE(broken.GetMessageText().find("File reload_circuit.kd2 "), std::string::npos)
        << broken.GetMessageText();
}

// The program runs in the user's locale; the numbers of a CAM text are read
// and written with a decimal point all the same.
TEST(CamReader, NumbersIgnoreTheProcessLocale) {
    CAMg before("b", nullptr);
    ASSERT_EQ(before.LoadCAMFromFile(kData + "TwoNetlistFilter.cam"), 0);
    const std::string expected = Join(before.BuildCamFileLines());
    if (!UseDecimalCommaLocale())
        GTEST_SKIP() << "no locale with a decimal comma available";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    const bool comma = std::string(probe) == "0,5";
    CAMg cam("c", nullptr);
    const int result = cam.LoadCAMFromFile(kData + "TwoNetlistFilter.cam");
    const std::string written = result == 0 ? Join(cam.BuildCamFileLines()) : std::string();
    double trim = 0;
    cam.GetDoubleVariable("Trim", trim);
    std::string table;
    cam.GetStringVariable("Coefficients", table);
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(comma) << "the locale did not take effect";
    ASSERT_EQ(result, 0) << cam.GetMessageText();
    EXPECT_EQ(trim, 0.1234567);
    EXPECT_EQ(LutTextGetValue(8, table), 1.0);
    EXPECT_EQ(written, expected);
}

// The readers pass over the lines whose first token cannot be the keyword they look for. Every
// line whose first token is the keyword (indented, quoted, followed by more) is kept, and the
// lines that only hold it further on or in part are passed over.
TEST(CamReader, ALineWhoseFirstTokenIsTheKeywordIsNeverPassedOver) {
    struct Case {
        const char* line;
        bool mayBe;
    };
    const Case cases[] = {
        {"ENDMODULE:", true},
        {"ENDMODULE:\n", true},
        {" \t ENDMODULE: x\r\n", true},
        {"\"ENDMODULE:\"", true},
        {"\t\"ENDMODULE: x\"", true},
        {"ENDMODULE:x", true},  // looked at: the token is another word
        {"\"ENDMODULE:", true}, // a quote left open
        {"ENDMODULE", false},
        {"NDMODULE:", false},
        {"\"x\" STRING_VARIABLE: ENDMODULE:", false},
        {"x ENDMODULE:", false},
        {"\"\"ENDMODULE:", false},
        {"//ENDMODULE:", false},
        {"\nENDMODULE:", false},
        {"\rENDMODULE:", false},
        {"", false},
        {" ", false},
        {"endmodule:", false},
    };
    const ip_parse parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(FirstTokenMayBe(c.line, "ENDMODULE:"), c.mayBe);
        if (parser.GetFirstToken(c.line) == "ENDMODULE:") {
            EXPECT_TRUE(c.mayBe);
        }
    }
    // Cut short, the line's first token is no longer the keyword.
    const std::string line = "  \"ENDSAVED_VARIABLES:\"";
    for (std::size_t n = 0; n <= line.size(); ++n)
        EXPECT_EQ(FirstTokenMayBe(std::string_view(line).substr(0, n), "ENDSAVED_VARIABLES:"),
                  n >= line.size() - 1)
            << n;
}
