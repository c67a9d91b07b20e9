// The look-up table editor's model: labels, rows and editing, Apply through
// the dialog equations of a real table CAM, and the CSV files of both forms
// (their exact bytes, and loading them back).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cam/CAMg.h"
#include "cam/DialogItems.h"
#include "cam/LutEditor.h"
#include "cam/LutText.h"
#include "cam/tests/ChipFixture.h"
#include "cam/tests/TestSupport.h"
#include "foundation/RtfMessage.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A table item of two tabs as the dialog items reader makes it.
Dialog_LookupTable TwoTabTable(int kind) {
    Dialog_LookupTable t;
    t.name = "Table";
    t.description = "Wave table";
    t.kind = kind;
    t.limitsText = {"-2 to 2", "0 to 5"};
    t.tableSizes = {4, 3};
    t.intervals = {1, 1};
    t.highValues = {3.0, 1.0};
    t.lowValues = {0.0, 0.0};
    t.lowerLimits = {-2.0, 0.0};
    t.upperLimits = {2.0, 5.0};
    t.tabNames = {"Low", "High"};
    return t;
}

class LutEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallMessageSink(&sink);
        store.SetLookUpTableName("Table");
        store.SetStringVariable("Table", FormatIndexList(7, kLutEntryWidth, 0.0));
        const double requested[] = {0.5, -1.25, 1.0, 2.5, 3.0, 4.125, 0.0};
        const double realized[] = {0.498, -1.25, 1.0, 2.0, 3.0, 4.0, 0.0};
        for (int i = 0; i < 7; ++i)
            entries.push_back({i, requested[i], realized[i]});
    }
    void TearDown() override { InstallMessageSink(nullptr); }

    LutEditor Editor(Dialog_LookupTable& item, LutEditor::ApplyPage apply = {}) {
        return LutEditor(store, entries, item.description, item, std::move(apply));
    }
    std::vector<std::string> RequestedTexts(const LutEditor& editor) const {
        std::vector<std::string> texts;
        for (const LutEditor::Row& row : editor.GetRows())
            texts.push_back(row.requestedText);
        return texts;
    }
    std::string Temp(const std::string& name) { return TestTempPath("lut_editor", name); }

    CamVariableStore store;
    std::vector<CamLutEntry> entries;
    RecordingMessageSink sink;
};

} // namespace

TEST(LutEditorLabels, LookUpTableAndSarTabs) {
    Dialog_LookupTable lut = TwoTabTable(Dialog_LookupTable::kLut);
    EXPECT_EQ(LutEditor::MakeLabels(lut, 1), (std::vector<std::string>{"  0", "  1", "  2"}));

    // The input range from the high value down to the low value in s - 2 steps.
    Dialog_LookupTable sar = TwoTabTable(Dialog_LookupTable::kSarLut);
    EXPECT_EQ(LutEditor::MakeLabels(sar, 0),
              (std::vector<std::string>{" X < 3.000", "3.000 < X < 1.500", "1.500 < X < 0.000",
                                        "0.000 < X "}));
    // Tabs of one and two entries have no step (no division by s - 2).
    struct Case {
        int size;
        std::vector<std::string> labels;
    } cases[] = {
        {0, {}},
        {1, {" X < 1.000"}},
        {2, {" X < 1.000", "1.000 < X "}},
        {3, {" X < 1.000", "1.000 < X < 0.000", "0.000 < X "}},
    };
    for (const Case& c : cases) {
        sar.tableSizes[1] = c.size;
        EXPECT_EQ(LutEditor::MakeLabels(sar, 1), c.labels) << c.size;
    }
}

TEST_F(LutEditorTest, OpensOnTheStoredTabWithItsLimitsAndRows) {
    Dialog_LookupTable item = TwoTabTable(Dialog_LookupTable::kLut);
    store.SetIntVariable("Table_tab", 1);
    LutEditor editor = Editor(item);
    editor.Open();
    EXPECT_EQ(editor.GetCaption(), "Lookup Table - Wave table");
    EXPECT_TRUE(editor.ShowsTabs());
    EXPECT_EQ(editor.GetCurrentTab(), 1);
    EXPECT_EQ(editor.GetColumnHeader(0), "Requested (0 to 5)");
    EXPECT_EQ(editor.GetColumnHeader(1), "Realized");
    EXPECT_EQ(editor.GetColumnHeader(2), "Index");
    EXPECT_EQ(RequestedTexts(editor), (std::vector<std::string>{"3.000", "4.125", "0.000"}));
    EXPECT_EQ(editor.GetRows()[1].realizedText, "4.000");
    EXPECT_EQ(editor.GetRows()[2].label, "  2");
    // The tab's limits become the table's working limits and its variables.
    EXPECT_EQ(item.lowerLimits[0], 0.0);
    EXPECT_EQ(item.upperLimits[0], 5.0);
    EXPECT_EQ(DoubleVar(store, "Table_upperLimit"), 5.0);
    EXPECT_FALSE(editor.IsModified());

    // A stored tab beyond the last opens tab 0.
    store.SetIntVariable("Table_tab", 2);
    LutEditor again = Editor(item);
    again.Open();
    EXPECT_EQ(again.GetCurrentTab(), 0);
    EXPECT_EQ(again.GetColumnHeader(0), "Requested (-2 to 2)");
    EXPECT_EQ(DoubleVar(store, "Table_lowerLimit"), -2.0);
}

TEST_F(LutEditorTest, EditingSortingAndRange) {
    Dialog_LookupTable item = TwoTabTable(Dialog_LookupTable::kSarLut);
    LutEditor editor = Editor(item);
    editor.Open();
    EXPECT_EQ(editor.GetColumnHeader(2), "Vin");
    EXPECT_TRUE(editor.IsOutOfRange(3)); // 2.5 above 2
    EXPECT_FALSE(editor.IsOutOfRange(1));
    for (char key : {'0', '9', '.', '-'})
        EXPECT_TRUE(LutEditor::StartsEdit(key));
    EXPECT_FALSE(LutEditor::StartsEdit('a'));

    EXPECT_EQ(editor.EndEdit(0, ""), -1); // cancelled: nothing changes
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(editor.EndEdit(0, "1.5"), 1); // the next row is selected
    EXPECT_EQ(editor.GetRows()[0].requestedText, "1.500");
    EXPECT_TRUE(editor.IsModified());
    EXPECT_EQ(editor.EndEdit(1, "-7xyz"), 2);
    EXPECT_EQ(editor.GetRows()[1].requestedText, "-7.000");
    EXPECT_TRUE(editor.IsOutOfRange(1));
    EXPECT_EQ(editor.EndEdit(3, "0"), -1); // the last row

    EXPECT_FALSE(editor.ClickHeader(0));
    EXPECT_TRUE(editor.ClickHeader(2));
    EXPECT_FALSE(editor.IsAscending());
    EXPECT_EQ(RequestedTexts(editor),
              (std::vector<std::string>{"0.000", "1.000", "-7.000", "1.500"}));
    EXPECT_EQ(editor.GetRows()[0].label, "0.000 < X ");

    editor.Ok();
    EXPECT_EQ(entries[0].requested, 1.5);
    EXPECT_EQ(entries[1].requested, -7.0);
    EXPECT_EQ(entries[3].requested, 0.0);
    EXPECT_EQ(IntVar(store, "Table_tab"), 0);
}

TEST_F(LutEditorTest, TabChangeAsksWhileModified) {
    Dialog_LookupTable item = TwoTabTable(Dialog_LookupTable::kLut);
    int applied = 0;
    LutEditor editor = Editor(item, [&] { ++applied; });
    editor.Open();
    editor.EndEdit(0, "1.25");
    sink.replies.push_back({kIdNo, false});
    editor.ChangeTab(1);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Do you wish to apply your changes to \"Low\"?");
    EXPECT_EQ(sink.shown[0].type, static_cast<unsigned>(kMbYesNo | kMbIconExclamation));
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(entries[0].requested, 0.5); // dropped
    EXPECT_EQ(editor.GetCurrentTab(), 1);
    EXPECT_FALSE(editor.IsModified());

    editor.EndEdit(0, "4");
    sink.replies.push_back({kIdYes, false});
    editor.ChangeTab(0);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(entries[4].requested, 4.0);
    EXPECT_EQ(LutTextGetValue(4, TextVar(store, "Table")), 4.0);
    EXPECT_EQ(editor.GetCurrentTab(), 0);
}

// The exact bytes of both forms, and each form loaded back into a tab whose
// rows were changed meanwhile gives the saved values again.
TEST_F(LutEditorTest, CsvFormsExactBytesAndRoundTrip) {
    struct Case {
        int kind;
        bool requestedOnly;
        const char* bytes;
    } cases[] = {
        {Dialog_LookupTable::kLut, true, "0.500\n-1.250\n1.000\n2.500\n"},
        {Dialog_LookupTable::kLut, false,
         "          Index,      Requested,       Realized\n"
         "              0,          0.500,          0.498\n"
         "              1,         -1.250,         -1.250\n"
         "              2,          1.000,          1.000\n"
         "              3,          2.500,          2.000\n"},
        // The full form of a SARLUT: table: labels with blanks in the first field.
        {Dialog_LookupTable::kSarLut, false,
         "            Vin,      Requested,       Realized\n"
         "      X < 3.000,          0.500,          0.498\n"
         "3.000 < X < 1.500,         -1.250,         -1.250\n"
         "1.500 < X < 0.000,          1.000,          1.000\n"
         "      0.000 < X,          2.500,          2.000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        sink.shown.clear();
        Dialog_LookupTable item = TwoTabTable(c.kind);
        LutEditor editor = Editor(item);
        editor.Open();
        const std::string path = Temp("table.csv");
        ASSERT_TRUE(editor.Save(path, c.requestedOnly));
        EXPECT_EQ(ReadFile(path), c.bytes);
        EXPECT_EQ(editor.GetLastFileName(), "table.csv");
        EXPECT_EQ(TextVar(store, "Table_filename_0"), "table.csv");

        for (int row = 0; row < 4; ++row)
            editor.EndEdit(row, "9");
        ASSERT_TRUE(editor.Load(path));
        EXPECT_TRUE(sink.shown.empty()) << sink.shown[0].text;
        EXPECT_EQ(RequestedTexts(editor),
                  (std::vector<std::string>{"0.500", "-1.250", "1.000", "2.500"}));
        EXPECT_TRUE(editor.IsModified());
    }
}

TEST_F(LutEditorTest, SavingTheOtherTabAndAfterApply) {
    Dialog_LookupTable item = TwoTabTable(Dialog_LookupTable::kLut);
    LutEditor editor = Editor(item, [] {});
    store.SetIntVariable("Table_tab", 1);
    editor.Open();
    editor.EndEdit(2, "1.75");
    // Saving while modified asks first; Yes applies, so the file has the new value.
    sink.replies.push_back({kIdYes, false});
    editor.AskApplyBeforeSave();
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Do you wish to apply your changes to \"High\" before saving?");
    EXPECT_EQ(editor.FormatCsv(true), "3.000\n4.125\n1.750\n");
    const std::string path = Temp("high.csv");
    ASSERT_TRUE(editor.Save(path, true));
    EXPECT_EQ(TextVar(store, "Table_filename_1"), "high.csv");

    // A file that cannot be written is reported with its path.
    EXPECT_FALSE(editor.Save(Temp("missing") + "/sub/x.csv", true));
    EXPECT_EQ(sink.shown.back().text.rfind("Error in writing file '", 0), 0u);
}

TEST_F(LutEditorTest, LoadingValueLinesAndTheFormatQuestion) {
    Dialog_LookupTable item = TwoTabTable(Dialog_LookupTable::kLut);
    struct Case {
        const char* file;
        std::vector<int> answers; // to the format questions
        bool loaded;
        std::vector<std::string> rows;
        int questions;
    } cases[] = {
        // Blank lines hold no value and ask nothing; "\r\n" line ends and blanks around.
        {"1\n\n   \n2.5\r\n 3 , x\n", {}, true, {"1.000", "2.500", "3.000", "2.500"}, 0},
        // More values than rows: the rest is ignored.
        {"1\n2\n3\n4\n5\nbad\n", {}, true, {"1.000", "2.000", "3.000", "4.000"}, 0},
        // Fewer values: the other rows keep theirs.
        {"7\n", {}, true, {"7.000", "-1.250", "1.000", "2.500"}, 0},
        // A header names the value column; a bad value asks, OK uses 0.
        {"Index,Requested,Realized\n0, 1.5, 0\n1, abc, 0\n2,1e3,0\n",
         {kIdOk, kIdOk},
         true,
         {"1.500", "0.000", "0.000", "2.500"},
         2},
        // Cancel at a bad line changes nothing.
        {"1\nx\n3\n", {kIdCancel}, false, {"0.500", "-1.250", "1.000", "2.500"}, 1},
        // An empty file changes nothing.
        {"\n\n", {}, false, {"0.500", "-1.250", "1.000", "2.500"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        sink.shown.clear();
        for (int a : c.answers)
            sink.replies.push_back({a, false});
        LutEditor editor = Editor(item);
        editor.Open();
        const std::string path = Temp("in.csv");
        WriteFile(path, c.file);
        EXPECT_EQ(editor.Load(path), c.loaded);
        EXPECT_EQ(RequestedTexts(editor), c.rows);
        EXPECT_EQ(static_cast<int>(sink.shown.size()), c.questions);
        EXPECT_EQ(editor.IsModified(), c.loaded);
        sink.replies.clear();
    }
    sink.shown.clear();
    sink.replies.push_back({kIdOk, false});
    LutEditor editor = Editor(item);
    editor.Open();
    const std::string path = Temp("bad.csv");
    WriteFile(path, "1\n\nbad line\n");
    editor.Load(path);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Line 3 is not correctly formatted (0.0 used):\nbad line\n");
    EXPECT_EQ(sink.shown[0].type, static_cast<unsigned>(kMbOkCancel | kMbIconExclamation));

    // A missing file is reported and changes nothing.
    sink.shown.clear();
    EXPECT_FALSE(editor.Load(Temp("none.csv")));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_NE(sink.shown[0].text.find("Cannot find file:"), std::string::npos);
}

TEST_F(LutEditorTest, LoadedValuesGoInIndexOrderWhateverTheRowOrder) {
    Dialog_LookupTable item = TwoTabTable(Dialog_LookupTable::kLut);
    LutEditor editor = Editor(item);
    editor.Open();
    editor.ClickHeader(2); // descending
    const std::string path = Temp("order.csv");
    WriteFile(path, "10\n11\n12\n13\n");
    ASSERT_TRUE(editor.Load(path));
    EXPECT_EQ(RequestedTexts(editor),
              (std::vector<std::string>{"13.000", "12.000", "11.000", "10.000"}));
    editor.ReadBack();
    EXPECT_EQ(entries[0].requested, 10.0);
    EXPECT_EQ(entries[3].requested, 13.0);
}

// Apply on a real table CAM: the table text takes the requested values, the
// dialog equations run and the realized values come back from them.
class LutEditorApplyTest : public ChipFixture {};

TEST_F(LutEditorApplyTest, ApplyWritesTheTableAndRunsTheEquations) {
    CAMg* cam = LoadCam(KV_SOURCE_DIR "/Libraries/KorvaneZephan/TableGain.cam", "Gain1");
    ASSERT_TRUE(cam->SelectDialogItemList("default"));
    cam->GetCurrentDialogItemList().SetRadioSelection("curve", 2); // the table below
    cam->SetIntVariable("curve", 2);
    ASSERT_FALSE(cam->GetCurrentDialogItemList().lookupTables.empty());
    Dialog_LookupTable& item = cam->GetCurrentDialogItemList().lookupTables.front();
    std::string requested;
    ASSERT_TRUE(cam->GetStringVariable("vtable", requested));
    std::vector<CamLutEntry> list;
    for (int i = 0; i < LutTextGetSize(requested); ++i)
        list.push_back({i, LutTextGetValue(i, requested), 0.0});
    ASSERT_EQ(list.size(), 256u);

    int runs = 0;
    LutEditor editor(*cam, list, item.description, item, [&] {
        ++runs;
        cam->runDialogEquations();
    });
    editor.Open();
    EXPECT_FALSE(editor.ShowsTabs());
    EXPECT_EQ(editor.GetTabName(0), "Gain for each control code (V/V)");
    editor.EndEdit(0, "1.01");
    editor.EndEdit(1, "2.2");
    editor.Apply();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(editor.IsModified());
    ASSERT_TRUE(cam->GetStringVariable("vtable", requested));
    EXPECT_EQ(LutTextGetValue(0, requested), 1.01);
    EXPECT_EQ(LutTextGetValue(1, requested), 2.2);
    // The device realizes whole capacitor units of 1/32.
    EXPECT_EQ(list[0].realized, 1.0);
    EXPECT_EQ(list[1].realized, 70.0 / 32);
    EXPECT_EQ(editor.GetRows()[1].realizedText, "2.188");
    EXPECT_EQ(editor.GetRows()[1].requestedText, "2.200");
}
