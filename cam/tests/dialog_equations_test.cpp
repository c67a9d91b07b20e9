// The dialog equations of a CAM: the declaration texts, runs through the real
// bin/libFormulex.so, the reply keywords and every message on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "cam/CAMg.h"
#include "cam/CamEquations.h"
#include "cam/CamView.h"
#include "cam/tests/TestSupport.h"
#include "circuit/ChipData.h"
#include "circuit/chip.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "interpreter/client/Interpret.h"
#include "platform/com/KvCom.h"

namespace fs = std::filesystem;

namespace {

// The closing slash is needed, since the loaders append a bare file name.
const std::string kData = std::string(KV_TEST_DATA_DIR) + "/tests/data/";

// Records what a run shows in the view's text windows.
class RecordingView : public CamView {
public:
    // Keeps the texts in the order of the calls, so a test can check which window came first and
    // whether the view was told that it owns the text.
    void DisplayText(const std::string& text, bool ownedByView) override {
        shown.push_back({text, ownedByView});
    }
    bool IsEquationDisplayOn() const override { return equationDisplay; }
    chip* GetChipForDialogEquations() const override { return designChip; }
    // Stands in for the chip's power data. With hasGbw off it returns false and leaves gbw
    // untouched, so the caller has to supply its own value. A key other than the two known ones
    // gives -1.0, which no test expects, so a wrongly built key shows up.
    bool GetChipGbw(const chip& c, const std::string& key, double& gbw) const override {
        if (!hasGbw)
            return false;
        gbw = key == "gbw_00" ? 4.0 : key == "gbw_11" ? 1.25 : -1.0;
        return true;
    }
    bool hasGbw = true;
    chip* designChip = nullptr;
    struct Shown {
        std::string text;
        bool owned;
    };
    std::vector<Shown> shown;
    bool equationDisplay = false;
};

// Gives an empty string for a file that cannot be opened, so a log that was not written fails a
// comparison instead of stopping the test.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The format must take exactly one int. The result is cut at 127 characters, far above what the
// tests print.
std::string CamFormatForTest(const char* format, int value) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

int CountOf(const std::string& text, const std::string& word) {
    int n = 0;
    for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1))
        ++n;
    return n;
}

// Gives each test its own data folder, message sink and view, so that logs, boxes and windows can
// be checked exactly. SetUp changes state of the whole process, namely the server folder, an
// environment variable and the installed sink, and TearDown puts it back.
class DialogEquationsTest : public testing::Test {
protected:
    void SetUp() override {
        // The script runs load their library from this folder, so it has to be set before the
        // first run. TearDown sets it back to empty.
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
        // One scratch folder per test and process; the Log folder lies in it.
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process id keep tests that run at the same time out of each
        // other's folders.
        scratch =
            fs::path(testing::TempDir()) / ("dialog_equations_test_" + std::string(test->name()) +
                                            "_" + std::to_string(::getpid()));
        // A process id can come round again, and leftover logs would spoil the counts, because the
        // log files are appended to.
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        // The old value is copied into a string at once, as the pointer from getenv may not
        // survive the setenv below. The separate flag tells a variable that was unset from one
        // that was empty, so TearDown can restore either.
        const char* old = std::getenv("XDG_DATA_HOME");
        oldDataHome = old ? old : "";
        hadDataHome = old != nullptr;
        ::setenv("XDG_DATA_HOME", scratch.string().c_str(), 1);
        // From here on message boxes are recorded in sink, or answered from its replies, instead
        // of being shown.
        InstallMessageSink(&sink);
    }
    void TearDown() override {
        // The sink is a member of the fixture and dies with it, so the program must let go of it
        // first.
        InstallMessageSink(nullptr);
        if (hadDataHome)
            ::setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        KvComSetServerFolder("");
        fs::remove_all(scratch);
    }

    // Loads a module from the test data; 0 means success. The CAM keeps the fixture's view, which
    // outlives it because the tests hold their CAMs as locals. A failed load is reported with the
    // reader's own text, and the CAM is returned all the same.
    std::unique_ptr<CAMg> Load(const std::string& file) {
        auto cam = std::make_unique<CAMg>("cam", &view);
        EXPECT_EQ(cam->LoadCAMFromFile(kData + file), 0) << cam->GetReadErrorText();
        return cam;
    }
    // A module of the given sections, read from a scratch file.
    std::unique_ptr<CAMg> LoadText(const std::string& sections, const std::string& name = "T") {
        // The counter gives each module of a test a file of its own.
        const std::string path = (scratch / ("module" + std::to_string(++files) + ".cam")).string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the CAM reads it. The fixed header is where "TID 100 T" in the
        // expected who_I_am lines comes from.
        std::ofstream(path, std::ios::binary) << "KDVERSION: 2.0.0\nMODULE:\nMODULE_NAME: " << name
                                              << "\nMODULE_ID: TID\nMODULE_VERSION: 100\n"
                                              << sections << "ENDMODULE:\n";
        auto cam = std::make_unique<CAMg>("cam", &view);
        EXPECT_EQ(cam->LoadCAMFromFile(path), 0) << cam->GetReadErrorText();
        return cam;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const MessageRequest& r : sink.shown)
            texts.push_back(r.text);
        return texts;
    }
    // Reads from the folder that follows from XDG_DATA_HOME as set in SetUp. A missing log gives
    // an empty string.
    std::string LogFile(const std::string& name) const {
        return ReadFile((scratch / "Korvane" / "Log" / name).string());
    }

    fs::path scratch;
    std::string oldDataHome;
    bool hadDataHome = false;
    int files = 0;
    RecordingMessageSink sink;
    RecordingView view;
};

// ---------------------------------------------------------------- declaration forms

TEST(DeclarationForms, GoldenTexts) {
    // A positive value is written with about seven significant digits: 6 less the whole part of
    // its base-10 logarithm, but at least 0 decimals. So 12.5 gets 5 decimals, 0.001 gets 9 and
    // 25000000 none. Zero and negative values get 6.
    struct Row {
        std::string text, expected;
    } rows[] = {
        {CAMg::DeclareDouble(1000000, "clocka"), "double clocka = 1000000;\n"},
        {CAMg::DeclareDouble(25000000, "clockb"), "double clockb = 25000000;\n"},
        {CAMg::DeclareDouble(12.5, "Gain"), "double Gain = 12.50000;\n"},
        {CAMg::DeclareDouble(2.0, "Gain"), "double Gain = 2.000000;\n"},
        {CAMg::DeclareDouble(0.5, "Gain"), "double Gain = 0.500000;\n"},
        {CAMg::DeclareDouble(0.001, "Gain"), "double Gain = 0.001000000;\n"},
        {CAMg::DeclareDouble(0.0, "Gain"), "double Gain = 0.000000;\n"},
        {CAMg::DeclareDouble(-3.25, "Gain"), "double Gain = -3.250000;\n"},
        {CAMg::DeclareInt(3, "Mode"), "int Mode = 3;\n"},
        {CAMg::DeclareInt(-1, "Mode"), "int Mode = -1;\n"},
        {CAMg::DeclareString("who", "KV01 001 Gain"), "string who = \"KV01 001 Gain\";\n"},
        {CAMg::DeclareString("who", "say \"hi\" C:\\x\n"),
         "string who = \"say \\\"hi\\\" C:\\\\x\\n\";\n"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.text, r.expected);

    std::string text;
    GenericVariableList list;
    CAMg::DeclareDoubleInto(1.5, "d", text, list, false);
    // The last argument keeps the declaration out of the text but not out of the list, so the text
    // has two lines and the list three entries.
    CAMg::DeclareIntInto(4, "i", text, list, true); // recorded only
    CAMg::DeclareStringInto("s", "x", text, list, false);
    EXPECT_EQ(text, "double d = 1.500000;\nstring s = \"x\";\n");
    EXPECT_EQ(list.GetCount(), 3);
    int i = 0;
    EXPECT_TRUE(list.GetInt("i", i));
    EXPECT_EQ(i, 4);
}

// The values are written digit for digit as printf's "%f" (and DeclareDouble's
// "%0.<d>f") writes them: halves, the smallest and largest doubles, signed zeros
// and the values that are no numbers.
TEST(DeclarationForms, ValuesAsPrintfWritesThem) {
    const double values[] = {0.0,
                             -0.0,
                             0.1,
                             0.0000005,
                             0.0000015,
                             -0.0000005,
                             2.5e-7,
                             1.0 / 3.0,
                             2.0 / 3.0,
                             0.5,
                             1.5,
                             2.5,
                             999999.9999995,
                             123456.7890125,
                             1e15 + 0.5,
                             9007199254740993.0,
                             1e22,
                             1e300,
                             -1e300,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::lowest(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    for (double v : values) {
        // The same rule worked out apart from the code under test. For 0.0000005 the logarithm is
        // about -6.3, cut to -6, which gives 12 decimals.
        int decimals = 6;
        // Zero, negative values, NaN and infinity have no usable logarithm and keep the 6
        // decimals.
        if (v > 0 && std::isfinite(std::log10(v)))
            decimals = std::max(0, 6 - static_cast<int>(std::trunc(std::log10(v))));
        // Large enough for both extremes: the largest double has 309 digits, and the smallest is
        // written with 329 decimals.
        std::vector<char> buffer(512);
        std::snprintf(buffer.data(), buffer.size(), "%0.*f", decimals, v);
        EXPECT_EQ(CAMg::DeclareDouble(v, "x"), "double x = " + std::string(buffer.data()) + ";\n")
            << v;
    }
    // Written out by hand, so that a mistake shared by the formula above and the code under test
    // would still be seen.
    EXPECT_EQ(CAMg::DeclareDouble(-0.0, "x"), "double x = -0.000000;\n");
    EXPECT_EQ(CAMg::DeclareDouble(0.0000005, "x"), "double x = 0.000000500000;\n");
    EXPECT_EQ(CAMg::DeclareDouble(2.5, "x"), "double x = 2.500000;\n");
    EXPECT_EQ(CAMg::DeclareDouble(1e22, "x"), "double x = 10000000000000000000000;\n");
    EXPECT_EQ(CAMg::DeclareInt(std::numeric_limits<int>::min(), "i"), "int i = -2147483648;\n");
    EXPECT_EQ(CAMg::DeclareInt(std::numeric_limits<int>::max(), "i"), "int i = 2147483647;\n");
}

// Every number of decimals a declaration writes with, for the values that are whole numbers of
// the last decimal's units (written from their digits) and for those next to them and beyond
// (written as printf rounds them): at 2^53 units and on both sides, signs, zeros, the smallest.
TEST(DeclarationForms, FixedTextAsPrintfWritesIt) {
    // Besides everyday values the list holds numbers around 2^53 units of the last decimal:
    // 9007199254.740992 is exactly that many units at six decimals.
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.5, 0.25, 0.125,
                                  1e-6, 5e-7, 0.000001, 0.1, 0.3, 1.0 / 3.0, 12.0, 1000.0,
                                  12345.678, 4503599627.370496, 9007199254.740991,
                                  9007199254.740992, 9007199254.740993, 9007199254740991.0,
                                  9007199254740992.0, 9007199254740994.0, 1e16, 1e22,
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min()};
    for (int k = 1; k <= 60; ++k) {
        values.push_back(std::ldexp(1.0, -k));
        values.push_back(std::ldexp(3.0, k) + 0.5);
        // Eighths end in exact ties at two decimals, such as 0.125. Their neighbouring doubles lie
        // just off the tie and have to round to the nearer side.
        values.push_back(std::nextafter(static_cast<double>(k) / 8.0, 1e9));
        values.push_back(std::nextafter(static_cast<double>(k) / 8.0, -1e9));
    }
    // Powers of ten up to 1e9 are exact as doubles, so repeated multiplication adds no error and
    // the loop ends after ten rounds.
    for (double scale = 1.0; scale <= 1e9; scale *= 10.0) {
        // At and beyond 2^53 units of each number of decimals.
        const double edge = 9007199254740992.0 / scale;
        values.insert(values.end(), {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 1e300)});
    }
    // The size is fixed before the loop, because each pass makes the vector longer and the loop
    // would otherwise run after its own end.
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(-values[i]);
    std::vector<char> buffer(512);
    for (int decimals : {0, 1, 2, 3, 5, 6, 7, 9, 10, 12}) {
        for (double v : values) {
            std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, v);
            // The text starts with a letter to prove that the function appends and does not
            // replace what is there.
            std::string text = "x";
            AppendFixedText(text, v, decimals);
            EXPECT_EQ(text, "x" + std::string(buffer.data())) << v << " with " << decimals;
        }
    }
}

TEST(DeclarationForms, ScriptStringEscapes) {
    // Quote, backslash, line feed and carriage return get their script escapes. The other control
    // bytes shown, and 0x7f, become \x with two capital hex digits. A tab and the bytes 0x80 and
    // 0xff stay as they are.
    struct Row {
        const char* text;
        const char* escaped;
    } rows[] = {
        {"plain text ;002;2;10;,", "plain text ;002;2;10;,"},
        {"a\"b", "a\\\"b"},
        {"a\\b", "a\\\\b"},
        {"line\nnext\r", "line\\nnext\\r"},
        {"tab\tstays", "tab\tstays"},
        {"\x01\x1f", "\\x01\\x1F"},
        {"\x7f and \x80\xff stay", "\\x7F and \x80\xff stay"},
        {"\"", "\\\""},
        {"ends with\n", "ends with\\n"},
        {"", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(EscapeScriptString(r.text), r.escaped) << r.text;
}

TEST(DeclarationForms, WrapAtEightyColumns) {
    const std::string word = "abcdefghi "; // ten characters
    // Nine words make 90 characters with a blank at every tenth. The blank that is itself the 80th
    // character does not break the line; the next one, the 90th, does, and the line end is put in
    // front of it.
    std::string line;
    for (int k = 0; k < 9; ++k)
        line += word;
    // The blank after the 80th character begins a new line; line ends restart the count.
    EXPECT_EQ(WrapTextAtColumn(line, 80), line.substr(0, 89) + "\n ");
    // The second part is exactly 80 characters long and stays whole. If the count were not
    // restarted at the line end, the five letters before it would push this part over the limit.
    EXPECT_EQ(WrapTextAtColumn("short\n" + line.substr(0, 80), 80), "short\n" + line.substr(0, 80));
}

// ---------------------------------------------------------------- dialog declarations

TEST_F(DialogEquationsTest, OneRadioGivesTheSevenDeclarations) {
    auto cam = LoadText("DIALOGITEMS:\nDIALOGITEMLIST: \"default\"\n"
                        "RADIO: \"Gain\" \"Gain\" \"1\" \"2\" \"4\"\n"
                        "ENDDIALOGITEMLIST:\nENDDIALOGITEMS:\n");
    ASSERT_TRUE(cam->SelectDialogItemList("default"));
    // Selections count from 0, while the script is given them from 1. Index 2 is therefore
    // declared as 3, and the variable Gain keeps 2.
    cam->GetCurrentDialogItemList().SetRadioSelection("Gain", 2);
    const std::string body = "double clocka = 1000000;\n"
                             "double clockb = 1000000;\n"
                             "double clockc = 1000000;\n"
                             "double clockd = 1000000;\n"
                             "double GBW_MHz = 0.000000;\n";
    EXPECT_EQ(cam->BuildDialogDeclarations({}), "int NumberOfParameters = 7; \n" + body +
                                                    " int firstTime = 1;\n"
                                                    " int coreChoppingOn = 0;\n"
                                                    "int Gain = 3;\n");
    EXPECT_EQ(IntVar(*cam, "Gain"), 2);
    // The mark is set by building the declarations, not by running the script, and the next call
    // already finds the item used.
    EXPECT_EQ(IntVar(*cam, "Gain.used_at_least_once"), 1);
    // Every later run is no longer the first.
    EXPECT_EQ(cam->BuildDialogDeclarations({}), "int NumberOfParameters = 7; \n" + body +
                                                    " int firstTime = 0;\n"
                                                    " int coreChoppingOn = 0;\n"
                                                    "int Gain = 3;\n");
}

TEST_F(DialogEquationsTest, DeclarationsOfEveryListTableAndNetlist) {
    auto cam = Load("RadioValueLists.cam");
    ASSERT_TRUE(cam->SelectDialogItemList("default"));
    cam->SetDoubleVariable("GBW_MHz", 2.5);
    // Clock 2 is clockc. Its logarithm is about 5.4, so it is written with one decimal as
    // 250000.0, while the other clocks at 1000000 have none.
    cam->clockFrequencies[2] = 250000;
    GenericVariableList requested;
    // Passed in by the caller and stored nowhere: the declaration says 1.25 on first use, and the
    // variable afterwards holds the item's own 0.5.
    requested.SetDouble("Threshold", 1.25);
    // Other lists first (radios, then values clamped into their limits),
    // then the current list's (the requested value before the first use).
    cam->SetDoubleVariable("Delay_upper_limit", 0.5);
    EXPECT_EQ(cam->BuildDialogDeclarations(requested), "int NumberOfParameters = 11; \n"
                                                       "double clocka = 1000000;\n"
                                                       "double clockb = 1000000;\n"
                                                       "double clockc = 250000.0;\n"
                                                       "double clockd = 1000000;\n"
                                                       "double GBW_MHz = 2.500000;\n"
                                                       " int firstTime = 1;\n"
                                                       " int coreChoppingOn = 0;\n"
                                                       "int Polarity = 1;\n"
                                                       "int Hysteresis = 1;\n"
                                                       "double Delay = 0.500000;\n"
                                                       "double Threshold = 1.250000;\n"
                                                       "int compare_available = 1;\n");
    EXPECT_EQ(DoubleVar(*cam, "Threshold"), 0.5); // the item's value, not the requested one
    EXPECT_EQ(IntVar(*cam, "Threshold.used_at_least_once"), 1);

    auto filter = Load("TwoNetlistFilter.cam");
    ASSERT_TRUE(filter->SelectDialogItemList("default"));
    const std::string text = filter->BuildDialogDeclarations({});
    EXPECT_NE(text.find("string Coefficients = \";016;2;10;,"), std::string::npos) << text;
    EXPECT_NE(text.find("string Coefficients_load = \""), std::string::npos);
    EXPECT_NE(text.find("int lowpower_available = 1;\nint highspeed_available = 1;\n"),
              std::string::npos);
    // Thirty characters are exactly the first line, with the blank that stands between the
    // semicolon and the line end.
    EXPECT_EQ(text.substr(0, 30), "int NumberOfParameters = 13; \n");
}

TEST_F(DialogEquationsTest, ValueOfAnotherListIsClampedUnlessItsRangeIsFixed) {
    // The list is never selected, so X and Y are treated as values of another list. X is cut from
    // 12 to 10. The range of Y ends at 0.000001, which marks it as fixed, and its 12 is declared
    // unchanged.
    auto cam = LoadText("DIALOGITEMS:\nDIALOGITEMLIST: \"a\"\nVALUE: \"X\" \"X\" 12 \"0 to 10\"\n"
                        "VALUE: \"Y\" \"Y\" 12 \"0 to 0.000001\"\nENDDIALOGITEMLIST:\n"
                        "ENDDIALOGITEMS:\n");
    const std::string text = cam->BuildDialogDeclarations({});
    EXPECT_NE(text.find("double X = 10.00000;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("double Y = 12.00000;\n"), std::string::npos) << text;
}

TEST_F(DialogEquationsTest, LookupEntriesAreClampedInTheDeclarationOnly) {
    auto cam = LoadText("DIALOGITEMS:\nDIALOGITEMLIST: \"a\"\nVALUE: \"V\" \"V\" 1 \"0 to 2\"\n"
                        "LUT: \"T\" \"Table\" \"-1 to 1\" 2 1 \"Tab\"\n"
                        "ENDDIALOGITEMLIST:\nENDDIALOGITEMS:\n");
    // The first entry lies above 10000 and the second is inside the limits, so one call shows both
    // a changed and an unchanged entry. The replacement has the same number of characters, which
    // keeps the table's layout.
    const std::string table = ";002;2;10;, 20000.000 0.5000000";
    cam->SetStringVariable("T", table);
    cam->SetStringVariable("T_load", "say \"x\"\\");
    // The current list has no table: the limits are -10000 and 10000.
    const std::string text = cam->BuildDialogDeclarations({});
    EXPECT_NE(text.find("string T = \";002;2;10;, 10000.000 0.5000000\";\n"
                        "string T_load = \"say \\\"x\\\"\\\\\";\n"),
              std::string::npos)
        << text;
    // The limit acts on the declared text alone; the table held by the CAM keeps its 20000.000.
    EXPECT_EQ(TextVar(*cam, "T"), table);
}

// ---------------------------------------------------------------- simulation declarations

TEST_F(DialogEquationsTest, ParameterDeclarationsGolden) {
    auto cam = Load("SwitchedCapGain.cam");
    cam->SetDoubleVariable("Cin", 20);
    cam->SetCurrentNetlistName("noninverting");
    // These declarations use six decimals throughout, unlike the dialog's seven significant
    // digits: Cin reads 20.000000 here. The order is fixed too: capacitors, dialog items, netlist
    // name, module identity and loafvar0.
    EXPECT_EQ(cam->BuildParameterDeclarations(),
              "double Cin = 20.000000;\n"
              "double Cf = 0.000000;\n"
              "int Polarity = 1;\n"
              "double Gain = 2.000000;\n"
              " string netlist = \"noninverting\";\n"
              " string who_I_am  = \"TestSwitchedCapGain 103 Switched-capacitor gain\";\n"
              "int loafvar0 = 100.00000000;\n"
              " ");
    // Counts the two capacitors, two dialog items, netlist, who_I_am and loafvar0.
    EXPECT_EQ(cam->GetParameterDeclarationCount(), 7);

    // The netlist nodes that are no contacts, for the clocks in use.
    cam->clockInUse[0] = 1;
    const std::string text = cam->BuildParameterDeclarations();
    EXPECT_NE(text.find("double Vin_CLOCKA_0 = 0.000000;\ndouble Vin_CLOCKA_1 = 0.000000;\n"
                        "double Vin_CLOCKA_2 = 0.000000;\ndouble Vout_CLOCKA_0 = 0.000000;\n"),
              std::string::npos)
        << text;

    // A CAM that has read no module, and has no view, must still build its text. Its count of 3
    // matches the lines that do not depend on a module's content: netlist, who_I_am and loafvar0.
    CAMg bare("bare", nullptr);
    bare.BuildParameterDeclarations();
    EXPECT_EQ(bare.GetParameterDeclarationCount(), 3);

    auto filter = Load("TwoNetlistFilter.cam");
    const std::string withTable = filter->BuildParameterDeclarations();
    EXPECT_NE(withTable.find("int loafvar0 = 100.00000000;\n string Coefficients_load = \""),
              std::string::npos)
        << withTable;
    EXPECT_EQ(filter->GetParameterDeclarationCount(), 8); // C1, three values, 2, the table, 1
}

// A simulation run declares each capacitor and counter of the netlists once,
// at the value of its variable as printf's "%f" writes it; the words are found
// on the first and the last line (with or without its line break), after
// carriage returns and blank lines, twice on one line, and not behind "//".
TEST_F(DialogEquationsTest, ParameterDeclarationsOfCapacitorsAndCounters) {
    auto cam = LoadText("CIRCUIT:\nNETLIST: \"n\"\nINPUT: Vin 1 0 left 0 20\nSUBNET:\n"
                        " cap C1 a b\nENDSUBNET:\nENDNETLIST:\nENDCIRCUIT:\n");
    Netlist* net = cam->FindNetlistByName("n");
    ASSERT_NE(net, nullptr);
    cam->SetCurrentNetlistName("n");
    // The part that follows the netlist's own names. It is the same for each text tried, so the
    // rows need to state only the capacitors and counters.
    const std::string tail = " string netlist = \"n\";\n"
                             " string who_I_am  = \"TID 100 T\";\n"
                             "int loafvar0 = 100.00000000;\n ";
    struct Row {
        // In the first text C1 and K1 stand twice but are declared once, C9 is behind "//", and C5
        // ends the text without a line break. Capacitors are declared before counters, whatever
        // their order in the text.
        const char* text;
        const char* declared;
    } rows[] = {
        {"cap C1 a b\r\n\r\n\r\n  cap\tC2 x // cap C9\r\ncounter K1 2\n cap C3 cap C4\n"
         "counter K1 3\ncap C1 a\ncap C5",
         "double C1 = 0.000000;\ndouble C2 = 0.000000;\ndouble C3 = 0.000000;\n"
         "double C4 = 0.000000;\ndouble C5 = 0.000000;\nint K1 = 0;\n"},
        {"// cap C1\n counter K2\n", "int K2 = 0;\n"},
        {"\n\n cap C7 a\n", "double C7 = 0.000000;\n"},
        {"", ""},
    };
    for (const Row& r : rows) {
        net->SetText(r.text);
        EXPECT_EQ(cam->BuildParameterDeclarations(), r.declared + tail) << r.text;
    }
    net->SetText(" cap C1 a\n counter K1\n");
    cam->SetDoubleVariable("C1", 0.0000005);
    // The smallest int has to be written as a subtraction, because 2147483648 does not fit an int
    // and the minus sign is not part of the literal.
    cam->SetIntVariable("K1", -2147483647 - 1);
    EXPECT_EQ(cam->BuildParameterDeclarations(),
              "double C1 = 0.000000;\nint K1 = -2147483648;\n" + tail);
    const double values[] = {0.0000015, -0.0, 1e300, -2.5e-7, 123456.7890125,
                             std::numeric_limits<double>::infinity(), std::nan("")};
    for (double v : values) {
        cam->SetDoubleVariable("C1", v);
        // 1e300 alone prints 301 digits before the point, which sets the size of the buffer.
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "double C1 = %f;\n", v);
        // The capacitor is the first declaration, so comparing the beginning of the text is
        // enough.
        EXPECT_EQ(cam->BuildParameterDeclarations().substr(0, std::strlen(buffer)), buffer) << v;
    }
}

// The names a netlist text gives are those of the text as it stands at each run: two CAMs of
// one text declare their own values, a text changed by one byte (the same length, a byte
// longer, the word changed) declares its own names, and a text asked again after many others
// (and a text that holds one word in the other's place) gives its names again.
TEST_F(DialogEquationsTest, EachRunDeclaresTheNamesOfTheNetlistsAsTheyStand) {
    const std::string sections = "CIRCUIT:\nNETLIST: \"n\"\nINPUT: Vin 1 0 left 0 20\nSUBNET:\n"
                                 " cap C1 a b\nENDSUBNET:\nENDNETLIST:\nENDCIRCUIT:\n";
    // Two CAMs with identical netlist texts but different values. If values were kept together
    // with the names found in a text, one CAM would declare the other's numbers.
    auto one = LoadText(sections);
    auto two = LoadText(sections);
    one->SetCurrentNetlistName("n");
    two->SetCurrentNetlistName("n");
    Netlist* net = one->FindNetlistByName("n");
    Netlist* other = two->FindNetlistByName("n");
    ASSERT_NE(net, nullptr);
    ASSERT_NE(other, nullptr);
    const std::string tail = " string netlist = \"n\";\n"
                             " string who_I_am  = \"TID 100 T\";\n"
                             "int loafvar0 = 100.00000000;\n ";
    const std::string text = " cap C1 a\n counter K1\n";
    net->SetText(text);
    other->SetText(text);
    one->SetDoubleVariable("C1", 1.5);
    two->SetDoubleVariable("C1", 2.5);
    two->SetIntVariable("K1", 7);
    // K1 is 0 because this CAM never set it, while the other one declares 7 from the same text.
    const std::string firstDeclared = "double C1 = 1.500000;\nint K1 = 0;\n" + tail;
    EXPECT_EQ(one->BuildParameterDeclarations(), firstDeclared);
    EXPECT_EQ(two->BuildParameterDeclarations(), "double C1 = 2.500000;\nint K1 = 7;\n" + tail);
    struct Row {
        const char* text;
        const char* declared;
    } rows[] = {
        {" cap C2 a\n counter K1\n", "double C2 = 0.000000;\nint K1 = 0;\n"},
        {" cap C1 a\n counter K2\n", "double C1 = 1.500000;\nint K2 = 0;\n"},
        {" cap C1 a\n counter K12\n", "double C1 = 1.500000;\nint K12 = 0;\n"},
        {" cap C1 a\n counter K\n", "double C1 = 1.500000;\nint K = 0;\n"},
        {" cap C1 a\n cap K1\n", "double C1 = 1.500000;\ndouble K1 = 0.000000;\n"},
        {" counter C1 a\n counter K1\n", "int C1 = 0;\nint K1 = 0;\n"},
        {" cap C1 a\n counter K1\n// cap C3\n", "double C1 = 1.500000;\nint K1 = 0;\n"},
        {" cap C1 a\n counter K1\n cap C3\n",
         "double C1 = 1.500000;\ndouble C3 = 0.000000;\nint K1 = 0;\n"},
    };
    for (const Row& r : rows) {
        // Each changed text is followed by the first one again, so an answer left over from the
        // previous text would show in either direction.
        net->SetText(r.text);
        EXPECT_EQ(one->BuildParameterDeclarations(), r.declared + tail) << r.text;
        net->SetText(text);
        EXPECT_EQ(one->BuildParameterDeclarations(), firstDeclared) << r.text;
    }
    // Many more texts than the table above, each with a name of its own. C1 is the one name among
    // them whose variable was set, hence the 1.5 at k = 1.
    for (int k = 0; k < 300; ++k) {
        net->SetText(" cap C" + std::to_string(k) + " a\n");
        EXPECT_EQ(one->BuildParameterDeclarations(),
                  "double C" + std::to_string(k) + " = " + (k == 1 ? "1.500000" : "0.000000") +
                      ";\n" + tail);
    }
    net->SetText(text);
    EXPECT_EQ(one->BuildParameterDeclarations(), firstDeclared);
    // The second CAM still holds the first text and was not asked during the 300 changes; its own
    // values must be intact.
    EXPECT_EQ(two->BuildParameterDeclarations(), "double C1 = 2.500000;\nint K1 = 7;\n" + tail);
}

TEST_F(DialogEquationsTest, QuotesAndBackslashesInNamesCompile) {
    auto cam = LoadText("", "Gain \"A\" \\ B");
    ASSERT_EQ(cam->GetModuleName(), "Gain \"A\" \\ B");
    const std::string declarations = cam->BuildParameterDeclarations();
    EXPECT_NE(declarations.find(" string who_I_am  = \"TID 100 Gain \\\"A\\\" \\\\ B\";\n"),
              std::string::npos)
        << declarations;
    // The real interpreter is the judge here. The declarations have to compile, and the returned
    // string must be the module name with its quotes and backslash as they were before escaping.
    Interpret interpret;
    EXPECT_EQ(interpret.Evaluate(declarations + "return who_I_am;"), "TID 100 Gain \"A\" \\ B")
        << interpret.GetErrorText();

    auto table = LoadText("DIALOGITEMS:\nDIALOGITEMLIST: \"a\"\nVALUE: \"V\" \"V\" 1 \"0 to 2\"\n"
                          "LUT: \"T\" \"Table\" \"-1 to 1\" 2 1 \"Tab\"\n"
                          "ENDDIALOGITEMLIST:\nENDDIALOGITEMS:\n");
    // Adds a line break to the quote and the backslashes. Unescaped, it would split the string
    // declaration over two lines.
    table->SetStringVariable("T_load", "C:\\tables\\\"new\"\nline");
    EXPECT_EQ(interpret.Evaluate(table->BuildParameterDeclarations() + "return T_load;"),
              "C:\\tables\\\"new\"\nline")
        << interpret.GetErrorText();
}

TEST_F(DialogEquationsTest, CapacitorListing) {
    // The netlist tests what the listing leaves out: the repeated C1, CompPreCharge, and the name
    // behind "//". Two capacitors on one line are both found.
    auto cam = LoadText("CIRCUIT:\nNETLIST: \"n\"\nINPUT: Vin 1 0 left 0 20\nSUBNET:\n"
                        " cap C1 a b\n cap C2 a b\n cap CompPreCharge a b\n"
                        " cap C3 a b cap C4 a b // cap Hidden\n cap C1 a b\n cap C5 a b\n"
                        " cap C6 a b\nENDSUBNET:\nENDNETLIST:\nENDCIRCUIT:\n");
    cam->SetCurrentNetlistName("n");
    cam->SetDoubleVariable("C2", 2.7);
    cam->SetDoubleVariable("C6", -3.9);
    // Values are cut toward zero, so 2.7 shows as 2 and -3.9 as -3. Four names fill a line, and
    // the fifth starts the next one.
    EXPECT_EQ(cam->GetCapacitorListText(), "\n\nCaps:\n     C1 = 0   C2 = 2   C3 = 0   C4 = 0   "
                                           "\n     C5 = 0   C6 = -3   ");
    // A name that matches no netlist leaves the heading alone.
    cam->SetCurrentNetlistName("none");
    EXPECT_EQ(cam->GetCapacitorListText(), "\n\nCaps:");
    // Values beyond the int range are shown at its ends; a value that is no number as 0.
    cam->SetCurrentNetlistName("n");
    // Converting a double outside the int range, or a NaN, to int is undefined in C++, so the
    // listing has to limit the value first. The values just inside the ends, 2147483646.9 and
    // -2147483647.5, are still cut in the usual way.
    cam->SetDoubleVariable("C1", 1e12);
    cam->SetDoubleVariable("C2", -1e12);
    cam->SetDoubleVariable("C3", 2147483646.9);
    cam->SetDoubleVariable("C4", std::nan(""));
    cam->SetDoubleVariable("C5", -2147483647.5);
    EXPECT_EQ(cam->GetCapacitorListText(),
              "\n\nCaps:\n     C1 = 2147483647   C2 = -2147483648   C3 = 2147483646   C4 = 0   "
              "\n     C5 = -2147483647   C6 = -3   ");
}

TEST_F(DialogEquationsTest, ChoppingNeedsAChoppingClockOnChipClocksZeroToThree) {
    auto filter = Load("TwoNetlistFilter.cam");
    std::string message;
    // Without a current netlist the answer is no, and the message stays empty, unlike the refusals
    // below, which give a reason.
    EXPECT_FALSE(filter->CanChopFromChipClock(message)); // no current netlist
    EXPECT_EQ(message, "");
    filter->SetCurrentNetlistName("lowpower");
    EXPECT_FALSE(filter->CanChopFromChipClock(message));
    EXPECT_EQ(message, "Not available in the CAM netlist");
    filter->SetCurrentNetlistName("highspeed");
    filter->SetIntVariable("clocka_chipClock_assignment", 4);
    // Emptied so that the next check sees the text of this call and not the one before.
    message.clear();
    EXPECT_FALSE(filter->CanChopFromChipClock(message));
    EXPECT_EQ(message, "Only available for chip clocks 0 - 3");
    // Chopping requested without a chip to run it declares it off.
    filter->SetIntVariable("clocka_chipClock_assignment", 0);
    // The clock assignment is back at 0, so the clock number is no longer a reason to refuse. What
    // is lacking is an owner chip, and the request alone must not switch chopping on.
    filter->SetOpampChopping(true);
    EXPECT_NE(filter->BuildDialogDeclarations({}).find(" int coreChoppingOn = 0;\n"),
              std::string::npos);
    EXPECT_EQ(IntVar(*filter, "coreChoppingOn"), 0);
}

// ---------------------------------------------------------------- runs

TEST_F(DialogEquationsTest, RunComputesTheCapacitorAndChoosesTheNetlist) {
    auto cam = Load("SwitchedCapGain.cam");
    // The first run uses the module's own settings: a gain of 2 gives Cin 20 and Cf 10, and the
    // reply's realized gain 2.000 is their ratio.
    EXPECT_EQ(cam->runDialogEquations(), 0);
    EXPECT_EQ(IntVar(*cam, "RunTimeErrors_detected"), 0);
    EXPECT_EQ(cam->GetCurrentDialogName(), "default");
    EXPECT_EQ(cam->GetCurrentNetlistName(), "noninverting");
    EXPECT_EQ(DoubleVar(*cam, "Cin"), 20);
    EXPECT_EQ(DoubleVar(*cam, "Cf"), 10);
    EXPECT_EQ(TextVar(*cam, "Gain_realizedString"), "2.000");
    EXPECT_EQ(cam->GetDialogProgramText(),
              cam->GetDialogDeclarationsText() + cam->GetDialogEquationsText());
    // A run without errors opens no message box and, with the displays off, no window.
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_TRUE(view.shown.empty());

    // The user picks the inverting output and a gain of 3.14 (as the
    // parameter dialog sets them).
    cam->GetCurrentDialogItemList().SetRadioSelection("Polarity", 1);
    // The item and the variable of the same name are both set; the run declares 3.14. The realized
    // gain is 3.100, which fits a whole Cin of 31 over a Cf of 10, so request and result differ.
    cam->GetCurrentDialogItemList().SetRequestedValue("Gain", 3.14);
    cam->SetDoubleVariable("Gain", 3.14);
    cam->runDialogEquations();
    EXPECT_EQ(cam->GetCurrentNetlistName(), "inverting");
    EXPECT_EQ(DoubleVar(*cam, "Cin"), 31);
    EXPECT_EQ(TextVar(*cam, "Gain_realizedString"), "3.100");
    // The second run declares firstTime as 0 and the radio's index 1 as 2. Both netlists stay
    // declared as available, whichever of them is current.
    EXPECT_EQ(cam->GetDialogDeclarationsText(), "int NumberOfParameters = 10; \n"
                                                "double clocka = 1000000;\n"
                                                "double clockb = 1000000;\n"
                                                "double clockc = 1000000;\n"
                                                "double clockd = 1000000;\n"
                                                "double GBW_MHz = 0.000000;\n"
                                                " int firstTime = 0;\n"
                                                " int coreChoppingOn = 0;\n"
                                                "int Polarity = 2;\n"
                                                "double Gain = 3.140000;\n"
                                                "int noninverting_available = 1;\n"
                                                "int inverting_available = 1;\n");
}

TEST_F(DialogEquationsTest, EquationDisplayAndTrafficWindow) {
    auto cam = Load("SwitchedCapGain.cam");
    // Two separate switches: this one shows the program text, and the variable set below shows the
    // program together with its reply. With both on, the program window comes first.
    view.equationDisplay = true;
    cam->SetIntVariable("m_display_eq_traffic", 1);
    cam->runDialogEquations();
    ASSERT_EQ(view.shown.size(), 2u);
    EXPECT_EQ(view.shown[0].text, cam->GetDialogProgramText());
    // The flags differ because the program is passed as not owned by the view and the traffic text
    // as owned. A change to either call has to keep its flag.
    EXPECT_FALSE(view.shown[0].owned);
    EXPECT_EQ(view.shown[1].text,
              "\n\n--------------------------\nEquations:\n\n" + cam->GetDialogProgramText() +
                  "\n\n--------------------------\nreturn Data:\n\n"
                  "DIALOGITEMS: default CIRCUIT: noninverting CAPACITOR: Cin 20 CAPACITOR: Cf 10 "
                  "VALUE: Gain 2.000\n\n--------------------------\n");
    EXPECT_TRUE(view.shown[1].owned);
}

TEST_F(DialogEquationsTest, FailedScriptIsReportedAndTheRunGoesOn) {
    auto cam = LoadText("CIRCUIT:\nNETLIST: \"n\"\nINPUT: Vin 1 0 left 0 20\nENDNETLIST:\n"
                        "ENDCIRCUIT:\nDIALOGEQUATIONS:\nreturn undeclared;\nENDDIALOGEQUATIONS:\n");
    // The run returns 0 even though the script fails; the failure is seen in
    // RunTimeErrors_detected. SetupAndExecuteDialogEquations, called at the end of this test, does
    // answer 1.
    EXPECT_EQ(cam->runDialogEquations(), 0);
    EXPECT_EQ(IntVar(*cam, "RunTimeErrors_detected"), 1);
    const std::string error = "Symbol was not declared.  \nEncountered while attempting to "
                              "interpret:\n\n" +
                              cam->GetDialogProgramText();
    // The log holds the error wrapped at 80 columns, while the view below gets the same text
    // unwrapped.
    EXPECT_EQ(LogFile("equation_error.txt"),
              WrapTextAtColumn("\n****************Equation Run Results**********\n" + error, 80));
    // The box, then the error text in the view's window; the reply "ERROR"
    // chooses the default netlist.
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{
                  "Equation Error.  Error text will be displayed after this window is closed.",
                  "Illegal or non existent netlist specfification.  Choosing default."}));
    EXPECT_EQ(sink.shown[0].type, unsigned(kMbOk));
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0].text, error);
    EXPECT_EQ(cam->GetCurrentNetlistName(), "n");
    EXPECT_EQ(cam->SetupAndExecuteDialogEquations({}), 1);
    // One heading from the run and one from the direct call: the log is appended to.
    EXPECT_EQ(CountOf(LogFile("equation_error.txt"), "Equation Run Results"), 2);
}

// While a memo lives, a program text run before gives its reply again: CAMs of one type
// and settings end as each one's own run leaves it, one of other settings gets its own, and a
// failed run is not kept (it fails and is reported again).
TEST_F(DialogEquationsTest, TheMemoGivesEachProgramTextItsOwnReply) {
    // Runs before the memo exists and so serves as the yardstick for the CAMs that may share a
    // reply.
    auto alone = Load("SwitchedCapGain.cam");
    alone->runDialogEquations();
    // The replies are kept as long as this object lives, so it must stay in scope for all the runs
    // below.
    const DialogReplyMemo memo;
    auto first = Load("SwitchedCapGain.cam");
    auto second = Load("SwitchedCapGain.cam");
    auto other = Load("SwitchedCapGain.cam");
    for (CAMg* cam : {first.get(), second.get(), other.get()})
        cam->runDialogEquations();
    other->GetCurrentDialogItemList().SetRadioSelection("Polarity", 1);
    other->GetCurrentDialogItemList().SetRequestedValue("Gain", 3.14);
    other->SetDoubleVariable("Gain", 3.14);
    // The second run of this CAM has another program text, and so it may not be given the reply of
    // its first one.
    other->runDialogEquations();
    ASSERT_NE(DialogReplyMemo::Find(first->GetDialogProgramText()), nullptr);
    for (CAMg* cam : {first.get(), second.get()}) {
        EXPECT_EQ(cam->GetDialogProgramText(), alone->GetDialogProgramText());
        // The CAMs must end alike whether a reply came from the script or from the memo: a
        // repeated reply still has to be applied to the CAM that asked.
        EXPECT_EQ(cam->GetCurrentNetlistName(), "noninverting");
        EXPECT_EQ(DoubleVar(*cam, "Cin"), 20);
        EXPECT_EQ(TextVar(*cam, "Gain_realizedString"), "2.000");
    }
    EXPECT_EQ(other->GetCurrentNetlistName(), "inverting");
    EXPECT_EQ(DoubleVar(*other, "Cin"), 31);
    EXPECT_EQ(TextVar(*other, "Gain_realizedString"), "3.100");

    auto failing =
        LoadText("CIRCUIT:\nNETLIST: \"n\"\nINPUT: Vin 1 0 left 0 20\nENDNETLIST:\n"
                 "ENDCIRCUIT:\nDIALOGEQUATIONS:\nreturn undeclared;\nENDDIALOGEQUATIONS:\n");
    EXPECT_EQ(failing->SetupAndExecuteDialogEquations({}), 1);
    // The program failed and is not found, so the next call runs it again. That is why the log
    // ends with two reports and not one.
    EXPECT_EQ(DialogReplyMemo::Find(failing->GetDialogProgramText()), nullptr);
    EXPECT_EQ(failing->SetupAndExecuteDialogEquations({}), 1);
    EXPECT_EQ(CountOf(LogFile("equation_error.txt"), "Equation Run Results"), 2);
    EXPECT_EQ(IntVar(*failing, "RunTimeErrors_detected"), 1);
}

TEST_F(DialogEquationsTest, NoMemoKeepsNoReply) {
    auto cam = Load("SwitchedCapGain.cam");
    {
        const DialogReplyMemo outer;
        {
            // When this inner memo ends, the replies stay, because the outer one is still alive.
            // They are gone once the outer block closes.
            const DialogReplyMemo inner; // shares the outer one's replies
            cam->runDialogEquations();
        }
        EXPECT_NE(DialogReplyMemo::Find(cam->GetDialogProgramText()), nullptr);
    }
    EXPECT_EQ(DialogReplyMemo::Find(cam->GetDialogProgramText()), nullptr);
    // Without a memo the run works as usual and leaves nothing behind to be found.
    cam->runDialogEquations();
    EXPECT_EQ(DialogReplyMemo::Find(cam->GetDialogProgramText()), nullptr);
    EXPECT_EQ(cam->GetCurrentNetlistName(), "noninverting");
}

TEST_F(DialogEquationsTest, LimitLoopCountsItsEvaluations) {
    struct Row {
        // The module text is put together from these two parts: the items with their limits, and
        // the script that either moves the limits or leaves them.
        const char* items;
        const char* script;
        int evaluations;
    } rows[] = {
        // Inside its limits: one evaluation.
        {"VALUE: \"G\" \"G\" 5 \"0 to 10\"", "return \"DIALOGITEMS: a\";", 1},
        // 2 above the limit 10 and the script moves nothing: one evaluation.
        {"VALUE: \"G\" \"G\" 12 \"0 to 10\"", "return \"DIALOGITEMS: a VALUE: G x\";", 1},
        // The limit moves to 11: the excess shrinks to 1, two more evaluations.
        {"VALUE: \"G\" \"G\" 12 \"0 to 10\"", "return \"DIALOGITEMS: a PLIMITS: G 0 11\";", 3},
        // One of two items comes inside: a second evaluation, then a nested
        // run for the other, which stays outside.
        {"VALUE: \"A\" \"A\" 12 \"0 to 10\"\nVALUE: \"B\" \"B\" 12 \"0 to 10\"",
         "return \"DIALOGITEMS: a PLIMITS: A 0 20\";", 3},
    };
    int k = 0;
    for (const Row& r : rows) {
        auto cam = LoadText(std::string("DIALOGITEMS:\nDIALOGITEMLIST: \"a\"\n") + r.items +
                            "\nENDDIALOGITEMLIST:\nENDDIALOGITEMS:\nDIALOGEQUATIONS:\n" + r.script +
                            "\nENDDIALOGEQUATIONS:\n");
        ASSERT_TRUE(cam->SelectDialogItemList("a"));
        // A file for each row. The dump is appended to, so a shared name would add up the
        // evaluations of all rows before it.
        const std::string traffic = "traffic" + std::to_string(++k) + ".txt";
        cam->SetStringVariable("traffic_dump_file_name", traffic);
        // The dump serves as the counter: an evaluation writes one input block and one result
        // block, and the two counts must agree.
        cam->SetIntVariable("traffic_save_status", 1);
        cam->runDialogEquations();
        const std::string dump = LogFile(traffic);
        EXPECT_EQ(CountOf(dump, "****************Equation Run Input Parameter**********\n"),
                  r.evaluations)
            << r.script;
        EXPECT_EQ(CountOf(dump, "****************Equation Run Results**********\n"), r.evaluations);
    }
}

TEST_F(DialogEquationsTest, RequestedValuesClampedIntoTheirLimits) {
    auto cam = LoadText("DIALOGITEMS:\nDIALOGITEMLIST: \"a\"\n"
                        "VALUE: \"Hi\" \"Hi\" 12.75 \"0 to 10\"\n"
                        "VALUE: \"Lo\" \"Lo\" -3.5 \"-1 to 10\"\n"
                        "VALUE: \"In\" \"In\" 5 \"0 to 10\"\n"
                        "VALUE: \"Free\" \"Free\" 99 \"any\"\n"
                        "ENDDIALOGITEMLIST:\nENDDIALOGITEMS:\n");
    ASSERT_TRUE(cam->SelectDialogItemList("a"));
    GenericVariableList values, violations;
    // An entry that is no dialog item. It must still be there afterwards, which makes the final
    // count five with the four items.
    values.SetDouble("Old", 1.0); // the lists are added to, never emptied
    EXPECT_EQ(cam->ClampRequestedValues(values, violations), 1);
    struct Row {
        const char* name;
        double value;
        // The excess is the whole part of the distance to the limit: 12.75 is 2.75 above 10, which
        // gives 2, and -3.5 is 2.5 below -1, which gives 2 as well.
        double excess; // -1: none
        double clamped;
    } rows[] = {
        {"Hi", 10, 2, 10},
        {"Lo", -1, 2, -1},
        {"In", 5, -1, 5},
        {"Free", 99, -1, 99},
    };
    for (const Row& r : rows) {
        double v = 0, x = -1;
        EXPECT_TRUE(values.GetDouble(r.name, v));
        EXPECT_EQ(v, r.value) << r.name;
        // The return value is not checked, because items inside their limits have no entry. The
        // variable then keeps its -1, which is what those rows expect.
        violations.GetDouble(r.name, x);
        EXPECT_EQ(x, r.excess) << r.name;
        EXPECT_EQ(cam->GetClampedRequestedValue(r.name), r.clamped) << r.name;
    }
    EXPECT_EQ(values.GetCount(), 5);
    // A name that is no item answers 1e19, so a caller has to test for that number before using
    // the result.
    EXPECT_EQ(cam->GetClampedRequestedValue("none"), 1e19);
    // The return value is the full path of the file written, and the text goes in without a
    // heading or a line end.
    EXPECT_EQ(cam->AppendToLogFile("note.txt", "text"),
              (scratch / "Korvane" / "Log" / "note.txt").string());
    EXPECT_EQ(LogFile("note.txt"), "text");
}

TEST_F(DialogEquationsTest, AValueSetFromOutsideTheDialogIsComputedWithHeldInItsLimits) {
    // As automation and a circuit load set a parameter: the variable, with
    // "circuit_restore", then a run; the script echoes what it was given.
    struct Row {
        // What is set from outside, and next to it what the script must have been given. The rows
        // cover both limits, the values just inside them and values far outside.
        double request;
        const char* seen;
    } rows[] = {
        {15, "10.000"},  {10, "10.000"}, {9.99, "9.990"}, {7, "7.000"},
        {1.01, "1.010"}, {1, "1.000"},   {0.5, "1.000"},  {-20, "1.000"},
    };
    // The first run and later runs take an item's value by different ways, so the table is gone
    // through once on a new CAM and once on a CAM that has already run.
    for (const bool fresh : {true, false}) {
        auto cam =
            LoadText("DIALOGITEMS:\nDIALOGITEMLIST: \"a\"\nVALUE: \"G\" \"G\" 5 \"1 to 10\"\n"
                     "ENDDIALOGITEMLIST:\nENDDIALOGITEMS:\nDIALOGEQUATIONS:\n"
                     "return \"DIALOGITEMS: a VALUE: G \" + StrMakeF(\"%.3f\", G);\n"
                     "ENDDIALOGEQUATIONS:\n");
        ASSERT_TRUE(cam->SelectDialogItemList("a"));
        if (!fresh)
            cam->runDialogEquations(); // later runs read the variable itself
        for (const Row& r : rows) {
            // Set before each run of the table, together with the variable, as a circuit load
            // would do it.
            cam->SetIntVariable("circuit_restore", 1);
            cam->SetDoubleVariable("G", r.request);
            cam->runDialogEquations();
            EXPECT_EQ(TextVar(*cam, "G_realizedString"), r.seen) << r.request << " " << fresh;
            // The expected value goes through the same formatting as the declaration: a request of
            // 15 must be declared as 10.00000.
            const std::string declared = CAMg::DeclareDouble(std::atof(r.seen), "G");
            EXPECT_NE(cam->GetDialogDeclarationsText().find(declared), std::string::npos)
                << cam->GetDialogDeclarationsText();
            // A simulation computes with it too.
            char simulated[64];
            // The simulation text has its own format with six decimals. The same request of 15
            // must appear there as 10.000000.
            std::snprintf(simulated, sizeof simulated, "double G = %f;\n", std::atof(r.seen));
            EXPECT_NE(cam->BuildParameterDeclarations().find(simulated), std::string::npos)
                << cam->BuildParameterDeclarations();
            // The request itself stays, so the dialog shows it outside its range.
            EXPECT_EQ(DoubleVar(*cam, "G"), r.request);
        }
    }
}

TEST_F(DialogEquationsTest, TrafficFileHoldsTheInputAndTheReply) {
    auto cam = Load("SwitchedCapGain.cam");
    cam->SetStringVariable("traffic_dump_file_name", "traffic.txt");
    cam->SetIntVariable("traffic_save_status", 1);
    cam->runDialogEquations();
    // The two blocks are wrapped one by one and then joined, which is how they reach the file:
    // first the declarations, then the reply.
    EXPECT_EQ(LogFile("traffic.txt"),
              WrapTextAtColumn("\n****************Equation Run Input Parameter**********\n" +
                                   cam->GetDialogDeclarationsText(),
                               80) +
                  WrapTextAtColumn("\n****************Equation Run Results**********\n"
                                   "DIALOGITEMS: default CIRCUIT: noninverting CAPACITOR: Cin 20 "
                                   "CAPACITOR: Cf 10 VALUE: Gain 2.000",
                                   80));
}

TEST_F(DialogEquationsTest, TheTrafficFileIsABareNameInTheLogFolder) {
    auto cam = Load("SwitchedCapGain.cam");
    cam->SetIntVariable("traffic_save_status", 1);
    const std::string outside = (scratch / "outside.txt").string();
    // An absolute path, a step up, a subfolder, ".." and an empty name. For each the run has to go
    // on without writing a file at the place named.
    for (const std::string& name : {outside, std::string("../outside.txt"),
                                    std::string("sub/t.txt"), std::string(".."), std::string()}) {
        cam->SetStringVariable("traffic_dump_file_name", name);
        cam->runDialogEquations();
    }
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(scratch / "Korvane" / "outside.txt"));
    EXPECT_FALSE(fs::exists(scratch / "Korvane" / "Log" / "sub"));
    EXPECT_EQ(CAMg::TrafficDumpPath("t.txt"), (scratch / "Korvane" / "Log" / "t.txt").string());
    // An empty path means that the name is refused. A backslash counts as a separator here too,
    // although this platform allows it in file names.
    EXPECT_EQ(CAMg::TrafficDumpPath("a\\b"), "");
}

TEST_F(DialogEquationsTest, GainBandwidthOfTheChip) {
    Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
    auto cam = Load("SwitchedCapGain.cam");
    cam->SetDoubleVariable("GBW_MHz", 3.5);
    // No chip is known to the view yet, so the variable set by hand is declared as it is.
    cam->runDialogEquations(); // no chip in the design: the value stays
    EXPECT_NE(cam->GetDialogDeclarationsText().find("double GBW_MHz = 3.500000;\n"),
              std::string::npos);
    chip design(0, 0, 0);
    // The view hands this chip to the CAM at each run, so the changes made to it below take effect
    // without further calls.
    view.designChip = &design;
    cam->runDialogEquations();
    EXPECT_EQ(DoubleVar(*cam, "GBW_MHz"), 1.25); // "gbw_11" while the chip's op-amps run at full power
    design.PowerMode = 1; // not the op-amps' power setting
    cam->runDialogEquations();
    EXPECT_EQ(DoubleVar(*cam, "GBW_MHz"), 1.25);
    // This setting selects the other key, "gbw_00", for which the view answers 4.0. PowerMode,
    // changed before, left the value at 1.25.
    design.LowPower = 1;
    cam->runDialogEquations();
    EXPECT_NE(cam->GetDialogDeclarationsText().find("double GBW_MHz = 4.000000;\n"),
              std::string::npos);
    // A chip whose power data has no entry: 0.0, not the value before.
    view.hasGbw = false;
    cam->runDialogEquations();
    EXPECT_EQ(DoubleVar(*cam, "GBW_MHz"), 0.0);
    EXPECT_NE(cam->GetDialogDeclarationsText().find("double GBW_MHz = 0.000000;\n"),
              std::string::npos);
}

TEST_F(DialogEquationsTest, ChoppingNeedsAChipClockDivisibleByFour) {
    Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
    auto filter = Load("TwoNetlistFilter.cam");
    chip owner(0, 0, 0);
    filter->SetOwner(&owner);
    filter->SetCurrentNetlistName("highspeed");
    // Chip clock 2, the same number the divisor is set for in the loop below. With different
    // numbers the divisor would have no effect on the answer.
    filter->SetIntVariable("clocka_chipClock_assignment", 2);
    filter->SetOpampChopping(true);
    struct Row {
        // 6 leaves a remainder of 2 when divided by 4 and is refused; 8 leaves none.
        double divisor;
        bool available;
        const char* message;
    } rows[] = {
        {6, false, "The chip clock divisor must be divisible by 4"},
        {8, true, ""},
    };
    for (const Row& r : rows) {
        owner.SetZephanClockDivisor(2, r.divisor);
        std::string message;
        EXPECT_EQ(filter->CanChopFromChipClock(message), r.available) << r.divisor;
        EXPECT_EQ(message, r.message);
        // The declaration has to follow the same check: a request that cannot be met is declared
        // as 0, even though chopping stays switched on in the CAM.
        EXPECT_NE(filter->BuildDialogDeclarations({}).find(
                      CamFormatForTest(" int coreChoppingOn = %d;\n", r.available ? 1 : 0)),
                  std::string::npos);
    }
    // owner is declared after filter and is destroyed first, so the CAM must give up its pointer
    // before the test ends.
    filter->SetOwner(nullptr);
}

// A run that starts further runs (here from the program window a run shows)
// nests at most five deep.
TEST_F(DialogEquationsTest, RunsNestFiveDeep) {
    class NestingView : public RecordingView {
    public:
        // Showing the program starts another run, which shows its program in turn. Only the limit
        // inside the CAM ends this chain, and the counter tells how deep it went.
        void DisplayText(const std::string& text, bool owned) override {
            ++shownCount;
            if (cam)
                cam->runDialogEquations();
        }
        CAMg* cam = nullptr;
        int shownCount = 0;
    } nesting;
    // Built here and not with Load, because Load would give the CAM the fixture's own view.
    // nesting is declared first and so outlives the CAM.
    auto cam = std::make_unique<CAMg>("cam", &nesting);
    ASSERT_EQ(cam->LoadCAMFromFile(kData + "SwitchedCapGain.cam"), 0);
    nesting.equationDisplay = true;
    nesting.cam = cam.get();
    cam->runDialogEquations();
    EXPECT_EQ(nesting.shownCount, 5);
    // Afterwards a run is admitted again.
    nesting.cam = nullptr;
    cam->runDialogEquations();
    EXPECT_EQ(nesting.shownCount, 6);
}

// ---------------------------------------------------------------- reply keywords

TEST_F(DialogEquationsTest, ReplyValuesLimitsCapacitorsAndCounters) {
    auto cam = Load("SwitchedCapGain.cam");
    ASSERT_TRUE(cam->SelectDialogItemList("default"));
    // One reply with several keywords at once. "7x" must be read as the number 7, 1.5e1 as 15, and
    // the quoted "2.5 V/V" as one word despite its blank.
    std::string reply = "REQUESTEDVALUE: Gain 2.5 REQUESTEDVALUE: Bw 10 COUNTER: divisor 7x "
                        "PLIMITS: Gain 0.5 4 CAPACITOR: Cin 31 CAPACITOR: Cf 1.5e1 "
                        "VALUE: Gain \"2.5 V/V\" CIRCUIT: inverting";
    cam->ParseDialogEquationReply(reply);
    EXPECT_EQ(DoubleVar(*cam, "Gain"), 2.5);
    EXPECT_EQ(DoubleVar(*cam, "Bw"), 10);
    // A requested value is written to the variable and to the item of the same name. Bw has no
    // check on an item and is read from its variable alone.
    EXPECT_EQ(cam->GetCurrentDialogItemList().values[0].value, 2.5);
    EXPECT_EQ(IntVar(*cam, "divisor"), 7);
    EXPECT_EQ(DoubleVar(*cam, "Gain_lower_limit"), 0.5);
    EXPECT_EQ(DoubleVar(*cam, "Gain_upper_limit"), 4);
    EXPECT_EQ(cam->GetCurrentDialogItemList().values[0].limitsText, "0.5 To 4");
    EXPECT_EQ(DoubleVar(*cam, "Cin"), 31);
    EXPECT_EQ(DoubleVar(*cam, "Cf"), 15);
    EXPECT_EQ(cam->GetCurrentDialogItemList().values[0].realizedText, "2.5 V/V");
    EXPECT_EQ(TextVar(*cam, "Gain_realizedString"), "2.5 V/V");
    EXPECT_EQ(cam->GetCurrentNetlistName(), "inverting");
    EXPECT_TRUE(sink.shown.empty());

    // A keyword as an operand ends the requested values; VALUE: then finds
    // the keyword itself.
    reply = "REQUESTEDVALUE: Gain VALUE: x y";
    cam->ParseDialogEquationReply(reply);
    EXPECT_EQ(DoubleVar(*cam, "Gain"), 2.5);
    EXPECT_EQ(TextVar(*cam, "x_realizedString"), "y");
    // The first keyword finds a keyword where its value should be, and the requested values end
    // there. The later search for VALUE: matches the tail of the second REQUESTEDVALUE:, so Bw
    // gets the realized text 3 and keeps its value 10. What remains of that keyword in the reply
    // is REQUESTED.
    reply = "REQUESTEDVALUE: Gain REQUESTEDVALUE: Bw 3";
    cam->ParseDialogEquationReply(reply);
    EXPECT_EQ(DoubleVar(*cam, "Bw"), 10);
    EXPECT_EQ(TextVar(*cam, "Bw_realizedString"), "3");
    EXPECT_NE(reply.find("REQUESTED Bw"), std::string::npos) << reply;
}

TEST_F(DialogEquationsTest, ReplyLookupTables) {
    auto cam = Load("TwoNetlistFilter.cam");
    const std::string table = ";002;2;10;, 0.5000000 1.0000000";
    // The tables carry no name in the reply. They go to the lookup table of the CAM, Coefficients,
    // under the endings _Realized and _load.
    std::string reply = "LUT_VALUE: " + table + " LUT_LOAD: " + table + " LUT_VALUE: T 5";
    cam->ParseDialogEquationReply(reply);
    EXPECT_EQ(TextVar(*cam, "Coefficients_Realized"), table);
    EXPECT_EQ(TextVar(*cam, "Coefficients_load"), table);
    EXPECT_EQ(TextVar(*cam, "T_realizedString"), "5"); // the second one is a VALUE:

    // The header gives the number of entries first and their width in characters third. In
    // ";001;2;05;, 1.00 2.00" one entry of five characters, blank included, is taken and 2.00 is
    // left. A text before the header is skipped, and a header that breaks off gives an empty
    // result.
    struct Row {
        const char* text;
        const char* table;
    } rows[] = {
        {"x ;002;2;10;, 0.5000000 1.0000000 rest", ";002;2;10;, 0.5000000 1.0000000"},
        {";001;2;05;, 1.00 2.00", ";001;2;05;, 1.00"},
        {";003;2;10;, 1", ";003;2;10;, 1"}, // cut short: what there is
        {"no table", ""},
        {";002;2", ""},
    };
    for (const Row& r : rows) {
        // Starts as false, so the function itself has to set it. It stays false for a table with
        // fewer entries than its count; a text with no table at all still counts as complete.
        bool complete = false;
        EXPECT_EQ(CAMg::ReadLookupTableText(r.text, &complete), r.table) << r.text;
        EXPECT_EQ(complete, std::string(r.text) != ";003;2;10;, 1") << r.text;
    }
    // A table cut short in a reply is kept as returned and reported.
    cam->TakeMessageText();
    std::string cut = "LUT_LOAD: ;003;2;10;, 1";
    cam->ParseDialogEquationReply(cut);
    EXPECT_EQ(TextVar(*cam, "Coefficients_load"), ";003;2;10;, 1");
    EXPECT_NE(cam->GetMessageText().find("holds fewer entries than its count"), std::string::npos);
}

TEST_F(DialogEquationsTest, RevisionEntriesNewestFirst) {
    auto cam = Load("GainStage.cam"); // holds 100
    // Inserted out of order on purpose, next to the 100 that the module brings along. Compared as
    // plain text, 99 would come before 103, and 2.0.1 before 100.
    for (const char* version : {"101", "103", "102", "99", "2.0.1"})
        cam->InsertRevisionEntry({version, {}});
    std::string order;
    for (const auto& entry : cam->GetRevisionHistory())
        order += entry.version + " ";
    EXPECT_EQ(order, "103 102 101 100 99 2.0.1 ") << "three-digit versions compare as numbers";
}

TEST_F(DialogEquationsTest, ReplySymbolNotesCodeGroupAndSimulation) {
    // CODEGROUP: and MCUGROUP: both name a group. When a reply has both, the first-named keyword
    // wins with "basic"; the second reply below shows MCUGROUP: working alone.
    auto cam = Load("SwitchedCapGain.cam");
    std::string reply = "SYMBOL: sym1 sym2 CIRCUIT: inverting NOTES: usage CODEGROUP: basic "
                        "MCUGROUP: other DONOTSIMULATE:";
    cam->ParseDialogEquationReply(reply);
    // The names are joined with a blank in front of each, hence the one at the beginning.
    EXPECT_EQ(cam->GetCurrentSymbolNames(), " sym1 sym2");
    EXPECT_EQ(cam->GetCurrentNetlistName(), "inverting");
    EXPECT_EQ(cam->GetCurrentNotesName(), "usage");
    EXPECT_EQ(cam->GetCurrentMcuGroup(), "basic");
    EXPECT_FALSE(cam->IsSimulated());
    reply = "MCUGROUP: other";
    cam->ParseDialogEquationReply(reply);
    EXPECT_EQ(cam->GetCurrentMcuGroup(), "other");
    // DONOTSIMULATE: holds for the reply it stands in. A later reply without it turns the
    // simulation on again.
    EXPECT_TRUE(cam->IsSimulated());
}

TEST_F(DialogEquationsTest, ReplyNetlistMessages) {
    auto cam = Load("SwitchedCapGain.cam");
    std::string reply = "CIRCUIT: nowhere";
    cam->ParseDialogEquationReply(reply);
    // Nothing is chosen here, and the current netlist is already a valid one, so no third message
    // appears.
    reply = "no netlist named";
    cam->ParseDialogEquationReply(reply); // the default stays without a message
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{
                  "Netlist Name nowhere was returned from dialog equations but is not found in "
                  "the CAM",
                  "Illegal or non existent netlist specfification.  Choosing default."}));
    EXPECT_EQ(cam->GetCurrentNetlistName(), "noninverting");
    reply = "CIRCUIT: nowhere";
    cam->ParseDialogEquationReply(reply);
    // The unknown name is reported again, but "Choosing default" is not, because a valid netlist
    // is current this time. The first reply came before any netlist was chosen and produced both
    // messages.
    EXPECT_EQ(sink.shown.size(), 3u);
    EXPECT_EQ(cam->GetCurrentNetlistName(), "noninverting");
}

TEST_F(DialogEquationsTest, ReplySubstitutions) {
    auto cam = Load("SwitchedCapGain.cam");
    std::string reply = "CIRCUIT: inverting SUBSTITUTE: 'Cin Vin' 'Cin Vx' SUBSTITUTE: OA1 OA9";
    cam->ParseDialogEquationReply(reply);
    // The list is flat: old text, new text, old text, new text. Quotes let one side of a pair
    // contain a blank.
    EXPECT_EQ(cam->GetSubstitutionList(),
              (std::vector<std::string>{"Cin Vin", "Cin Vx", "OA1", "OA9"}));
    // The current netlist was read again with the pairs applied.
    const Netlist* net = cam->FindNetlistByName("inverting");
    ASSERT_NE(net, nullptr);
    ASSERT_FALSE(net->cells.empty());
    EXPECT_NE(net->cells[0].text.find("opamp OA9 nodeIn Vout\n cap Cin Vx nodeIn"),
              std::string::npos)
        << net->cells[0].text;
    // A reply without SUBSTITUTE: empties the list, and the netlist goes back to its original
    // text. The pairs are thus applied to the text as loaded and not on top of earlier results.
    reply = "CIRCUIT: inverting";
    cam->ParseDialogEquationReply(reply);
    EXPECT_TRUE(cam->GetSubstitutionList().empty());
    EXPECT_NE(cam->FindNetlistByName("inverting")->cells[0].text.find("cap Cin Vin nodeIn"),
              std::string::npos);

    struct Row {
        const char* reply;
        // Where the search starts. Blanks in front of the token are skipped and stay in the text;
        // the token is cut out together with its quotes. In "x  'a b' c" the two blanks before it
        // and the one after it remain.
        int position;
        const char* token;
        const char* rest;
    } rows[] = {
        {"x  'a b' c", 1, "a b", "x   c"},
        {"x abc def", 1, "abc", "x  def"},
        {"x abc", 1, "abc", "x "}, // a last token keeps its last character
        {"x 'open", 1, "open", "x "},
        {"x    ", 1, "", "x    "},
        {"x", 5, "", "x"},
    };
    for (const Row& r : rows) {
        // A copy that can be changed, because the function removes the token it returns from the
        // text it is given.
        std::string text = r.reply;
        EXPECT_EQ(CAMg::ReadSubstituteToken(text, r.position), r.token) << r.reply;
        EXPECT_EQ(text, r.rest) << r.reply;
    }
}

TEST_F(DialogEquationsTest, ReplyDialogItemLists) {
    auto cam = Load("RadioValueLists.cam");
    // Set before the list is selected, to show that choosing a list copies the variables into its
    // items.
    cam->SetIntVariable("Polarity", 1);
    cam->SetDoubleVariable("Threshold", 1.5);
    std::string reply = "DIALOGITEMS: ADVANCED DIALOGITEMS: default";
    cam->ParseDialogEquationReply(reply);
    EXPECT_EQ(cam->GetCurrentDialogName(), "ADVANCED"); // letter case ignored, name kept
    EXPECT_EQ(cam->GetCurrentDialogItemList().GetName(), "advanced");
    EXPECT_EQ(cam->GetCurrentDialogItemList().radios[0].selectedIndex, 1); // synced
    EXPECT_EQ(cam->GetCurrentDialogItemList().values[0].value, 1.5);
    // The first list named is the one chosen, yet both keywords have to be gone from the reply so
    // that a later search does not meet them.
    EXPECT_EQ(reply.find("DIALOGITEMS:"), std::string::npos);
    sink.shown.clear(); // the default netlist's message

    // A list that does not exist: "No" leaves the rest of the reply unapplied,
    // "Yes" goes back to the old list and goes on.
    sink.replies.push_back({kIdNo, false});
    reply = "DIALOGITEMS: missing NOTES: n1";
    cam->ParseDialogEquationReply(reply);
    // Empty, because the answer No ended the reading before NOTES: was reached.
    EXPECT_EQ(cam->GetCurrentNotesName(), "");
    sink.replies.push_back({kIdYes, false});
    reply = "DIALOGITEMS: missing NOTES: n2";
    cam->ParseDialogEquationReply(reply);
    EXPECT_EQ(cam->GetCurrentNotesName(), "n2");
    // After Yes the old list is current again under the name it was chosen by, while the item list
    // keeps its own spelling.
    EXPECT_EQ(cam->GetCurrentDialogName(), "ADVANCED");
    EXPECT_EQ(cam->GetCurrentDialogItemList().GetName(), "advanced");
    const std::string question = "Probable Dialog equation error: Can't Find DIALOGITEMLIST: "
                                 "missing. Do you wish to continue?";
    EXPECT_EQ(Messages(), (std::vector<std::string>{question, question}));
    EXPECT_EQ(sink.shown[0].type, unsigned(kMbYesNo | kMbIconExclamation));

    // A fresh CAM's list is in none of its lists: it cannot be restored.
    auto fresh = Load("RadioValueLists.cam");
    sink.shown.clear();
    sink.replies.push_back({kIdYes, false});
    reply = "DIALOGITEMS: missing NOTES: n3";
    fresh->ParseDialogEquationReply(reply);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{question, "Unable to switch to old dialog box. Aborting"}));
    EXPECT_EQ(fresh->GetCurrentNotesName(), "");
}

TEST_F(DialogEquationsTest, ReplyErrorActsOnlyThroughTheAlwaysSteps) {
    auto cam = Load("SwitchedCapGain.cam");
    // Sets up three things that can be looked at after the error: another netlist, a substitution
    // and the simulation switched off.
    std::string reply = "CIRCUIT: inverting SUBSTITUTE: Vin Vx DONOTSIMULATE:";
    cam->ParseDialogEquationReply(reply);
    ASSERT_FALSE(cam->IsSimulated());
    reply = "ERROR";
    cam->ParseDialogEquationReply(reply);
    // The reply comes back unchanged, so no keyword was taken from it. Still, the simulation flag
    // and the substitutions are reset as for any other reply. The netlist stays, because it is a
    // valid one, and for the same reason no message appears.
    EXPECT_EQ(reply, "ERROR");
    EXPECT_TRUE(cam->IsSimulated());
    EXPECT_TRUE(cam->GetSubstitutionList().empty());
    EXPECT_EQ(cam->GetCurrentNetlistName(), "inverting");
    EXPECT_TRUE(sink.shown.empty());
}

} // namespace
