// The C code settings in the circuit file (McuGlobalPersist) and the display
// options they carry (McuDisplayManager).
#include <gtest/gtest.h>

#include "McuTestSupport.h"
#include "ccode/McuDisplayManager.h"
#include "ccode/McuGlobalPersist.h"
#include "foundation/GenericVariable.h"

#include <functional>

namespace {

std::string Joined(const LineArray& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l;
    return text;
}

// The lines of a text, each ending in "\n" (as the circuit reader gives them).
LineArray LinesOf(const std::string& text) {
    LineArray lines;
    // For two lines of one letter, end is 1 and then 3, start goes 0, 2, 4, and the loop stops at
    // the size, 4. The text has to end in a newline for start to land there; an empty text gives
    // no lines.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

class McuSettingsTest : public McuTest {
protected:
    // The display manager is a singleton apart from the C code options, so the flags and the
    // scheme a test changes would otherwise reach the next test.
    void TearDown() override {
        Singleton<McuDisplayManager>::Reset();
        McuTest::TearDown();
    }
    static McuDisplayManager& Display() { return Singleton<McuDisplayManager>::Instance(); }
};

} // namespace

// Sets values that mostly differ from the defaults, compares the written section character by
// character, then loads it over reset options. A renamed variable, another order or another
// checksum fails here.
TEST_F(McuSettingsTest, TheSectionAsWritten) {
    chip* a = AddChip(0, "Alpha", 1);
    chip* b = AddChip(9, "Beta", 2);
    McuFileCodeOptions& o = Options();
    McuOutputFiles files = o.GetOutputFiles();
    files.useCircuitDir = false;
    files.specified = "/home/u/out/";
    files.directory = "/home/u/out/";
    files.apiH = "Api Header";
    files.modC = "";
    o.SetOutputFiles(files);
    o.SetTruncate(true);
    o.SetTruncateCount(12);
    o.SetPrefix("my_");
    o.SetCrc16Mode(kCrc16SizeOptimized);
    o.SetForceChipClocksOn(true);
    // Each map gets an entry for one chip, so the counts of 1 show that a chip without an entry is
    // not written. The struct has the initial size before the growth size, the section the other
    // way round: 100 and 20 appear as 20, then 100.
    o.SetReconfigSettings(*b, {true, 100, 20});
    o.SetPrimaryOn(*a, false);
    o.SetClocksOn(*b, true);
    Display().showArguments = false;

    // A line already present shows that Save appends and leaves earlier lines alone.
    LineArray lines = {"before\n"};
    McuGlobalPersist().Save(lines);
    EXPECT_EQ(Joined(lines), R"(before
BEGIN_MCUSAVE:
SAVED_VARIABLES: "MCU_File_Code_Information"
"UseCircuitDir" INTEGER_VARIABLE: 0
"Specified" STRING_VARIABLE: /home/u/out/
"Directory" STRING_VARIABLE: /home/u/out/
"ApiH" STRING_VARIABLE: Api%20Header
"ApiC" STRING_VARIABLE: ApiCode
"ModH" STRING_VARIABLE: CAMCode
"ModC" STRING_VARIABLE: EMPTY:
"Truncate" INTEGER_VARIABLE: 1
"TruncateCount" INTEGER_VARIABLE: 12
"Prefix" STRING_VARIABLE: my_
"CRC16" INTEGER_VARIABLE: 2
"ForceChipClocksOn" INTEGER_VARIABLE: 1
"ChipMapCount" INTEGER_VARIABLE: 1
"ChipMap_0_ChipName" STRING_VARIABLE: Beta
"ChipMap_0_bDynamicGrow" INTEGER_VARIABLE: 1
"ChipMap_0_nGrowSize" INTEGER_VARIABLE: 20
"ChipMap_0_nInitSize" INTEGER_VARIABLE: 100
"ChipPrimaryCount" INTEGER_VARIABLE: 1
"ChipPrimaryMap_0_ChipName" STRING_VARIABLE: Alpha
"ChipPrimaryMap_0_PrimaryOn" INTEGER_VARIABLE: 0
"ChipClockCount" INTEGER_VARIABLE: 1
"ChipClockMap_0_ChipName" STRING_VARIABLE: Beta
"ChipClockMap_0_ClocksOn" INTEGER_VARIABLE: 1
"checksum" VARIABLES_CHECKSUM: BC1B6EA0
ENDSAVED_VARIABLES:
SAVED_VARIABLES: "MCU_Display_Information"
"HighlightParams" INTEGER_VARIABLE: 1
"ShowArguments" INTEGER_VARIABLE: 0
"ShowBoldFace" INTEGER_VARIABLE: 1
"ShowDescription" INTEGER_VARIABLE: 1
"OnlyShowProgrammable" INTEGER_VARIABLE: 1
"checksum" VARIABLES_CHECKSUM: 61E1781D
ENDSAVED_VARIABLES:
END_MCUSAVE:

--------------------------------------------------------
)");
    // The separator is one element.
    EXPECT_EQ(lines.back(), "\n" + std::string(56, '-') + "\n");

    // Read back over reset options: every value returns; the position ends two
    // lines past END_MCUSAVE: (on the dashes of the file as read back).
    McuGlobalPersist().Reset();
    // The opposite of the saved flag, so the false checked below can only come from loading.
    Display().showArguments = true;
    // Splitting the joined text turns the one separator element into two lines, a blank one and
    // the dashes. The position counts these lines: END_MCUSAVE:, blank, dashes.
    LineArray read = LinesOf(Joined(lines));
    read.push_back("after\n");
    // The position starts at 0 although the section begins at index 1, so Load has to find the
    // beginning itself. The same variable brings back where reading goes on.
    int position = 0;
    McuGlobalPersist().Load(read, position);
    EXPECT_EQ(read[static_cast<std::size_t>(position)], std::string(56, '-') + "\n");
    EXPECT_EQ(o.GetOutputFiles(), files);
    EXPECT_TRUE(o.GetTruncate());
    EXPECT_EQ(o.GetTruncateCount(), 12);
    EXPECT_EQ(o.GetPrefix(), "my_");
    EXPECT_EQ(o.GetCrc16Mode(), kCrc16SizeOptimized);
    EXPECT_TRUE(o.GetForceChipClocksOn());
    EXPECT_EQ(o.GetReconfigSettings(*b), (McuReconfigSettings{true, 100, 20}));
    EXPECT_FALSE(o.GetPrimaryOn(*a));
    EXPECT_TRUE(o.GetClocksOn(*b));
    EXPECT_FALSE(Display().showArguments);
    EXPECT_TRUE(Display().showBoldFace);
}

// No chips: the three counts are 0 and no per-chip variable is written; a
// deleted chip's entries are gone at the next save.
TEST_F(McuSettingsTest, ChipTablesFollowTheChips) {
    LineArray empty;
    McuGlobalPersist().Save(empty);
    const std::string text = Joined(empty);
    for (const char* count : {"ChipMapCount", "ChipPrimaryCount", "ChipClockCount"})
        EXPECT_NE(text.find(std::string("\"") + count + "\" INTEGER_VARIABLE: 0\n"),
                  std::string::npos)
            << count;
    EXPECT_EQ(text.find("ChipName"), std::string::npos);

    chip* a = AddChip(0, "Alpha", 1);
    chip* b = AddChip(9, "Beta", 2);
    Options().SetPrimaryOn(*a, false);
    Options().SetClocksOn(*b, true);
    Options().SetReconfigSettings(*b, {false, 32, 64});
    // b has entries in two maps and both must go with it. The count of 0 below checks that no
    // entry stays behind without a name.
    Singleton<ChipManager>::Instance().RemoveChip(b);
    LineArray lines;
    McuGlobalPersist().Save(lines);
    const std::string after = Joined(lines);
    EXPECT_EQ(after.find("Beta"), std::string::npos);
    EXPECT_NE(after.find("\"ChipPrimaryMap_0_ChipName\" STRING_VARIABLE: Alpha\n"),
              std::string::npos);
    EXPECT_NE(after.find("\"ChipClockCount\" INTEGER_VARIABLE: 0\n"), std::string::npos);
}

// What reading makes of hand-made sections.
TEST_F(McuSettingsTest, ReadingTheSection) {
    chip* first = AddChip(0, "Twin", 1);
    chip* second = AddChip(0, "Twin", 2);
    const std::string head = "BEGIN_MCUSAVE:\nSAVED_VARIABLES: \"MCU_File_Code_Information\"\n";
    // The blank line after END_MCUSAVE: makes "y" the line two past it, where the position has to
    // end.
    const std::string tail = "ENDSAVED_VARIABLES:\nEND_MCUSAVE:\n\n";
    struct Row {
        const char* what;
        std::string variables;
        std::function<void()> check;
    };
    McuFileCodeOptions& o = Options();
    const std::vector<Row> rows = {
        {"an empty Specified takes Directory and clears the flag",
         "\"UseCircuitDir\" INTEGER_VARIABLE: 1\n\"Directory\" STRING_VARIABLE: /d/\n",
         [&] {
             // The section says 1, yet the flag ends up false because Specified is missing. The
             // folder then comes from Directory.
             EXPECT_FALSE(o.GetOutputFiles().useCircuitDir);
             EXPECT_EQ(o.GetOutputFiles().specified, "/d/");
             EXPECT_EQ(o.GetOutputFiles().directory, "/d/");
             EXPECT_EQ(o.GetOutputFiles().apiH, ""); // a missing text reads as empty
         }},
        {"2 in a 0/1 variable is off, in ForceChipClocksOn on",
         "\"UseCircuitDir\" INTEGER_VARIABLE: 2\n\"Specified\" STRING_VARIABLE: /s/\n"
         "\"Truncate\" INTEGER_VARIABLE: 2\n\"ForceChipClocksOn\" INTEGER_VARIABLE: 2\n",
         [&] {
             // Specified is given here, so it is the 2 that turns the flag off and not the rule of
             // the row before.
             EXPECT_FALSE(o.GetOutputFiles().useCircuitDir);
             EXPECT_FALSE(o.GetTruncate());
             EXPECT_TRUE(o.GetForceChipClocksOn());
             EXPECT_EQ(o.GetCrc16Mode(), 0); // missing
         }},
        {"two chips of one name: the first takes the entry",
         "\"ChipPrimaryCount\" INTEGER_VARIABLE: 1\n"
         "\"ChipPrimaryMap_0_ChipName\" STRING_VARIABLE: Twin\n"
         "\"ChipPrimaryMap_0_PrimaryOn\" INTEGER_VARIABLE: 0\n"
         "\"ChipMapCount\" INTEGER_VARIABLE: 2\n"
         "\"ChipMap_0_ChipName\" STRING_VARIABLE: Nobody\n"
         "\"ChipMap_1_ChipName\" STRING_VARIABLE: Twin\n"
         "\"ChipMap_1_bDynamicGrow\" INTEGER_VARIABLE: 1\n"
         "\"ChipMap_1_nGrowSize\" INTEGER_VARIABLE: 8\n"
         "\"ChipMap_1_nInitSize\" INTEGER_VARIABLE: 16\n",
         [&] {
             EXPECT_FALSE(o.GetPrimaryOn(*first));
             EXPECT_TRUE(o.GetPrimaryOn(*second));
             EXPECT_EQ(o.GetReconfigSettings(*first), (McuReconfigSettings{true, 16, 8}));
             // Entry 0 names no chip and is passed over without ending the table: entry 1 is still
             // read.
             EXPECT_EQ(o.GetReconfigMap().size(), 1u); // "Nobody" gives no entry
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Without this, a value loaded by the row before could satisfy the checks of this one.
        McuGlobalPersist().Reset();
        LineArray lines = LinesOf("x\n" + head + row.variables + tail + "y\n");
        int position = 0;
        McuGlobalPersist().Load(lines, position);
        EXPECT_EQ(lines[static_cast<std::size_t>(position)], "y\n");
        row.check();
    }

    // A missing count leaves its table as it was (not emptied first).
    McuGlobalPersist().Reset();
    o.SetClocksOn(*first, true);
    // The block is found but holds no variables, so ChipClockCount is missing too. Missing single
    // values read as empty or 0, while a missing table is left alone.
    LineArray lines = LinesOf(head + tail);
    int position = 0;
    McuGlobalPersist().Load(lines, position);
    EXPECT_TRUE(o.GetClocksOn(*first));

    // A block of another name is skipped; the display flags are on only when
    // exactly 1; a block without its end stops at the section's end.
    Display().ResetFlags();
    lines =
        LinesOf("BEGIN_MCUSAVE:\nSAVED_VARIABLES: \"Other\"\n\"Prefix\" STRING_VARIABLE: no_\n"
                "ENDSAVED_VARIABLES:\nSAVED_VARIABLES: \"MCU_Display_Information\"\n"
                "\"HighlightParams\" INTEGER_VARIABLE: 0\n\"ShowArguments\" INTEGER_VARIABLE: 3\n"
                "\"ShowBoldFace\" INTEGER_VARIABLE: 1\nEND_MCUSAVE:\n");
    // This would become no_ if the block called "Other" were read as the options.
    o.SetPrefix("kept_");
    position = 0;
    McuGlobalPersist().Load(lines, position);
    EXPECT_EQ(o.GetPrefix(), "kept_");
    EXPECT_FALSE(Display().highlightParams);
    EXPECT_FALSE(Display().showArguments);
    EXPECT_TRUE(Display().showBoldFace);
    EXPECT_FALSE(Display().showDescription); // missing reads as off
    // END_MCUSAVE: is the last of nine lines, at index 8, and two further is 10. The position can
    // thus lie beyond the end, and a caller has to compare it with the size before using it as an
    // index.
    EXPECT_EQ(position, static_cast<int>(lines.size()) + 1);

    // Without END_MCUSAVE: (or without the section) nothing changes.
    for (const std::string& text :
         {head + "\"Prefix\" STRING_VARIABLE: no_\nENDSAVED_VARIABLES:\n", std::string("none\n")}) {
        lines = LinesOf(text);
        position = 0;
        McuGlobalPersist().Load(lines, position);
        // A position still at 0 tells the caller that no section was taken. The first text holds a
        // readable prefix, so the end has to be found before any value is stored.
        EXPECT_EQ(position, 0);
        EXPECT_EQ(o.GetPrefix(), "kept_");
    }
}

// A new circuit: options, flags and per-chip entries start afresh (the next
// circuit's chips may take the same object ids).
TEST_F(McuSettingsTest, ResetStartsAfresh) {
    chip* a = AddChip(0, "Alpha", 1);
    Options().SetPrimaryOn(*a, false);
    Options().SetClocksOn(*a, true);
    Options().SetPrefix("x_");
    Display().onlyShowProgrammable = false;
    // Goes further than Reset() of the options, which keeps the flag maps: a is still the same
    // chip with the same id, and its flags read as the defaults again.
    McuGlobalPersist().Reset();
    EXPECT_TRUE(Options().GetPrimaryOn(*a));
    EXPECT_FALSE(Options().GetClocksOn(*a));
    EXPECT_EQ(Options().GetPrefix(), "kv_");
    EXPECT_TRUE(Display().onlyShowProgrammable);
}

namespace {

// Counts its calls and can run a function inside one, after counting, so that a test can change
// the observer list while a notification is under way.
struct CountingObserver : McuDisplayObserver {
    int calls = 0;
    std::function<void()> during;
    void OnDisplaySchemeChanged() override {
        ++calls;
        if (during)
            during();
    }
};

} // namespace

TEST_F(McuSettingsTest, DisplaySchemesAndObservers) {
    McuDisplayManager& d = Display();
    EXPECT_EQ(d.GetCurrentScheme(), kMcuSchemeTree);
    // Every colour of the three schemes.
    const McuColor colours[3][10] = {
        {{250, 250, 250},
         {0, 0, 100},
         {0, 0, 100},
         {40, 40, 80},
         {40, 40, 80},
         {0, 90, 0},
         {0, 0, 0},
         {0, 0, 190},
         {0, 0, 100},
         {80, 40, 40}},
        {{250, 250, 250},
         {0, 60, 0},
         {0, 60, 0},
         {40, 80, 40},
         {40, 80, 40},
         {0, 90, 0},
         {0, 0, 0},
         {0, 0, 190},
         {0, 60, 0},
         {80, 40, 40}},
        {{250, 250, 250},
         {0, 0, 100},
         {0, 0, 100},
         {40, 20, 20},
         {40, 20, 20},
         {0, 90, 0},
         {0, 0, 0},
         {0, 0, 190},
         {0, 0, 100},
         {180, 140, 140}},
    };
    // The scheme is the first index of the table and the colour number the second. Of the fonts
    // checked here, the check label alone depends on the scheme: it differs for scheme 2.
    for (int s = 0; s < 3; ++s) {
        d.SelectScheme(s, false);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(d.GetColor(i), colours[s][i]) << s << " " << i;
        EXPECT_EQ(d.GetFont(kMcuFontCheckLabel), s == 2
                                                     ? (McuFontSpec{"Tahoma", 100, 700})
                                                     : (McuFontSpec{"Times New Roman", 100, 400}));
        EXPECT_EQ(d.GetFont(kMcuFontGroupTitle), (McuFontSpec{"System", 150, 700}));
        EXPECT_EQ(d.GetFont(kMcuFontMethod), (McuFontSpec{"Times New Roman", 100, 400}));
        EXPECT_EQ(d.GetFont(kMcuFontBoldMethod), (McuFontSpec{"Times New Roman", 100, 700}));
        EXPECT_EQ(d.GetFont(kMcuFontMessage), (McuFontSpec{"System", 150, 700}));
    }
    // Ten colours mean indexes 0 to 9. An index outside the range throws, whereas the unknown
    // scheme number 7 below selects the tree scheme.
    EXPECT_THROW(d.GetColor(10), std::invalid_argument);
    EXPECT_THROW(d.GetFont(-1), std::invalid_argument);
    d.SelectScheme(7, false);
    EXPECT_EQ(d.GetCurrentScheme(), kMcuSchemeTree);

    // The amount is added to each channel and held within 0 to 255: 250 + 60 stops at 255, 100 -
    // 125 stops at 0, and 80 + 60 gives 140.
    EXPECT_EQ(McuDisplayManager::ShadeColor({250, 250, 250}, 60), (McuColor{255, 255, 255}));
    EXPECT_EQ(McuDisplayManager::ShadeColor({0, 0, 100}, -125), (McuColor{0, 0, 0}));
    EXPECT_EQ(McuDisplayManager::ShadeColor({40, 40, 80}, 60), (McuColor{100, 100, 140}));

    CountingObserver one, two;
    d.AddObserver(&one);
    // The second registration has no effect: one is called once for a change, not twice.
    d.AddObserver(&one);
    d.AddObserver(&two);
    d.SelectScheme(kMcuSchemeTree, true); // already current: nobody told
    EXPECT_EQ(one.calls, 0);
    d.SelectScheme(kMcuSchemeType, true);
    EXPECT_EQ(one.calls, 1);
    EXPECT_EQ(two.calls, 1);
    // The first notification brings both observers to 2 and removes one on the way; two must still
    // be reached although the list shrinks during the call. The second brings two to 3 and leaves
    // one at 2.
    one.during = [&] { d.RemoveObserver(&one); }; // leaves during its own call
    d.NotifyObservers();
    d.NotifyObservers();
    EXPECT_EQ(one.calls, 2);
    EXPECT_EQ(two.calls, 3);
    // The manager was given the address of a local, which goes out of scope before the fixture
    // resets the manager.
    d.RemoveObserver(&two);
}
