/*
 * Feeds dialog item text to `DialogItemList::ReadItems` and checks the two places where a read
 * leaves its outcome: the list's own vectors (`values`, `radios`, `lookupTables`) and the
 * variables put into the `CamVariableStore` whose address the list was given. Failed reads are
 * judged by the return value -1 and by the error text kept in the list. Other tests write a list
 * back to text, read it again, copy it, or change it through its setters. The store is declared
 * before its list, so it is destroyed after it.
 */
#include <gtest/gtest.h>

#include "cam/DialogItems.h"
#include "cam/LutText.h"
#include "cam/tests/TestSupport.h"

namespace {

struct ReadResult {
    int result;
    std::string errors;
};

// Takes the items alone, without the `DIALOGITEMLIST:` line that precedes them in a written block.
// The error text is fetched after the read, so it includes what that read reported.
ReadResult ReadList(DialogItemList& list, const std::string& text) {
    cStdioFileArray reader = ReaderOver(text);
    int result = list.ReadItems(reader);
    return {result, list.GetErrorText()};
}

} // namespace

TEST(DialogItems, ValueItemCreatesItsVariables) {
    CamVariableStore cam;
    DialogItemList list(&cam, "default");
    // An ASSERT, because `values[0]` is indexed below and a failed read could leave the vector
    // empty.
    ASSERT_EQ(ReadList(list, "VALUE: \"Gain\" \"Gain (V/V)\" 2 \"0.5 to 10\"\nENDDIALOGITEMLIST:\n")
                  .result,
              0);
    ASSERT_EQ(list.values.size(), 1u);
    EXPECT_EQ(list.values[0].listName, "default");
    EXPECT_EQ(DoubleVar(cam, "Gain"), 2.0);
    EXPECT_EQ(IntVar(cam, "Gain_Readonly"), 0);
    EXPECT_EQ(TextVar(cam, "Gain_description"), "Gain (V/V)");
    EXPECT_EQ(DoubleVar(cam, "Gain_lower_limit"), 0.5);
    EXPECT_EQ(DoubleVar(cam, "Gain_upper_limit"), 10.0);

    CamVariableStore other;
    DialogItemList any(&other, "default");
    // Names and descriptions need no quotes, and the end token may stand on the same line as the
    // item.
    ASSERT_EQ(ReadList(any, "VALUE: G d 1 any ENDDIALOGITEMLIST:").result, 0);
    EXPECT_EQ(any.GetErrorText(), "");
    EXPECT_EQ(DoubleVar(other, "G_lower_limit"), -12345.0) << "no limit variables for 'any'";
}

TEST(DialogItems, ReadOnlyAndRadioChoices) {
    CamVariableStore cam;
    DialogItemList list(&cam, "L");
    // `GRAY:` stands before the choice it greys and reaches no further: `A GRAY: B C` greys B, at
    // index 1, and leaves A and C selectable.
    ASSERT_EQ(ReadList(list, "RADIO: Mode \"The mode\" A GRAY: B C\n"
                             "VALUE: G \"g\" 1.5 \"0 to 2\" READONLY:\nENDDIALOGITEMLIST:")
                  .result,
              0);
    ASSERT_EQ(list.radios.size(), 1u);
    const Dialog_Radio& radio = list.radios[0];
    ASSERT_EQ(radio.choices.size(), 3u);
    EXPECT_EQ(radio.choices[1].text, "B");
    EXPECT_EQ(radio.choices[1].grayed, 1);
    EXPECT_EQ(radio.choices[0].grayed, 0);
    EXPECT_EQ(radio.selectedIndex, 0);
    // The radio's variable holds the index of the chosen entry, not its text.
    EXPECT_EQ(IntVar(cam, "Mode"), 0);
    EXPECT_EQ(IntVar(cam, "G_Readonly"), 1);

    LineArray lines;
    list.WriteText(lines);
    // Three lines precede the items in the written block, so the radio is at index 3. The
    // comparison is exact, spacing and newline included, and doubles come out with six decimals:
    // 1.5 becomes 1.500000.
    EXPECT_EQ(lines[3], "RADIO:  \"Mode\" \"The mode\"   \"A\"  GRAY: \"B\"    \"C\" \n");
    EXPECT_EQ(lines[4], "VALUE:  \"G\"  \"g\" 1.500000 \"0 to 2\" READONLY:\n");
}

TEST(DialogItems, ErrorMessages) {
    struct Case {
        const char* text;
        // Null means the text must be accepted; otherwise this is the complete error text. The
        // first case shows that a list may not open with `LUT:`, which is why the table tests
        // below put a `VALUE:` item first.
        const char* message;
    } cases[] = {
        {"LUT: T d \"-2 to 2\" 64 1 ENDDIALOGITEMLIST:",
         "DIALOGITEMLIST: L  is not correctly formatted, expecting tokens RADIO:, VALUE: or "
         "ENDDIALOGITEMLIST: at this point\n"},
        {"VALUE: G d 1 \"0 to 2\"\nREADONLY: ENDDIALOGITEMLIST:",
         // READONLY: after the limits is taken; the next READONLY: is not.
         nullptr},
        {"VALUE: G d 1 x ENDDIALOGITEMLIST: ", nullptr},
        {"VALUE: G d 1 x\nGRAY: ENDDIALOGITEMLIST:",
         "DIALOGITEMLIST: L  is not a correctly formatted command, expecting tokens RADIO:, "
         "VALUE: or ENDDIALOGITEMLIST: at this point, actually saw GRAY:\n"},
        {"VALUE: G VALUE: 1 x ENDDIALOGITEMLIST:",
         "VALUE: L  incorrect token. Correct format is VALUE: \"Name\" \"Description\" value "
         "\"limits\""},
        {"RADIO: VALUE: d ENDDIALOGITEMLIST:",
         "RADIO: L  incorrect token. Correct format is RADIO: \"Name\" \"Description\" Choice1 "
         "\"Choice2\"...\"Choicen\""},
        {"RADIO: M d A GRAY: VALUE: ENDDIALOGITEMLIST:",
         "RADIO: L  incorrect token.  Expected Radio Choice description, token was VALUE: which "
         "is a reserved word"},
    };
    for (const Case& c : cases) {
        // A new store and list per case keep one case's errors and variables out of the next.
        CamVariableStore cam;
        DialogItemList list(&cam, "L");
        ReadResult r = ReadList(list, c.text);
        if (!c.message) {
            EXPECT_EQ(r.result, 0) << c.text << "\n" << r.errors;
            // Skips the comparison below, since comparing a `std::string` with a null `const
            // char*` is undefined.
            continue;
        }
        EXPECT_EQ(r.result, -1) << c.text;
        EXPECT_EQ(r.errors, c.message) << c.text;
    }
}

TEST(DialogItems, ReadOnlyElsewhereEndsTheList) {
    CamVariableStore cam;
    DialogItemList list(&cam, "L");
    // The first `READONLY:` belongs to the value item. The second is then read where an item
    // keyword is due, and is refused there.
    ReadResult r = ReadList(list, "VALUE: G d 1 x READONLY: READONLY: ENDDIALOGITEMLIST:");
    EXPECT_EQ(r.result, -1);
    EXPECT_NE(r.errors.find("actually saw READONLY:"), std::string::npos) << r.errors;
}

TEST(DialogItems, EndOfLinesNeverLoops) {
    // A text that ends right after an item keyword must fail, not read the
    // same item again and again.
    for (const char* text : {"VALUE:", "RADIO: M d A B\nVALUE:", "VALUE: G d 1 x RADIO:"}) {
        CamVariableStore cam;
        DialogItemList list(&cam, "L");
        ReadResult r = ReadList(list, text);
        EXPECT_EQ(r.result, -1) << text;
        EXPECT_NE(r.errors.find("Premature end of file reached"), std::string::npos) << text;
        EXPECT_NE(r.errors.find("without ENDDIALOGITEMLIST:"), std::string::npos) << r.errors;
    }
    // Ending after a parameter: the empty tokens complete the item and the
    // list fails naming the last parameter read.
    CamVariableStore cam;
    DialogItemList list(&cam, "L");
    ReadResult r = ReadList(list, "VALUE: G d");
    EXPECT_EQ(r.result, -1);
    EXPECT_NE(r.errors.find("actually saw d\n"), std::string::npos) << r.errors;
}

TEST(DialogItems, OrderSurvivesWriteReadAndCopy) {
    const char* text = "VALUE: A a 1 \"0 to 2\" VALUE: B b 2 x RADIO: R1 r x y RADIO: R2 r z\n"
                       "LUT: T1 t \"-2 to 2\" 4 1 LUT: T2 t \"0 to 4\" 2 1 ENDDIALOGITEMLIST:";
    CamVariableStore cam;
    DialogItemList list(&cam, "L");
    ASSERT_EQ(ReadList(list, text).result, 0);
    EXPECT_EQ(list.values[0].name, "A");
    EXPECT_EQ(list.radios[0].name, "R1");
    EXPECT_EQ(list.lookupTables[0].name, "T1");
    // With two tables in the list, the store names the one read last.
    EXPECT_EQ(cam.GetLookUpTableName(), "T2");

    // Both lines run the copy constructor; the `=` here is an initialisation, not an assignment.
    DialogItemList copy = list;
    DialogItemList copyOfCopy(copy);
    EXPECT_TRUE(copy.SameItems(list));
    EXPECT_TRUE(copyOfCopy.SameItems(list));

    LineArray lines;
    list.WriteText(lines);
    // Re-read the written block (skipping its DIALOGITEMS: and list lines).
    cStdioFileArray reader = ReaderOver(Join(lines));
    std::string line;
    // The body is empty because the condition does the work: it consumes lines up to and including
    // the list's header, leaving the reader at the first item, where `ReadItems` has to start.
    while (reader.NextLine(line) && line.find("DIALOGITEMLIST:") == std::string::npos) {
    }
    // A second store, so the reread list cannot lean on variables left by the first read.
    CamVariableStore cam2;
    DialogItemList again(&cam2, "L");
    ASSERT_EQ(again.ReadItems(reader), 0) << again.GetErrorText();
    EXPECT_TRUE(again.SameItems(list));
}

TEST(DialogItems, LookUpTableTexts) {
    CamVariableStore cam;
    DialogItemList list(&cam, "L");
    ASSERT_EQ(ReadList(list, "VALUE: G d 1 x\nLUT: Table Table \"-1 to 3\" 64 1\n"
                             "LUT: Two t \"0 to 2\" 16 1 \"First\" \"4 to 8\" 32 1 \"Second\"\n"
                             "SARLUT: Sar s \"0 to 3\" 8 3.0 0.5 \"A\" \"-1 to 1\" 4 1 0 \"B\"\n"
                             "ENDDIALOGITEMLIST:")
                  .result,
              0)
        << list.GetErrorText();
    const std::string table = TextVar(cam, "Table");
    // The text opens with the entry count padded to three digits, 64 as 064. Entries are filled
    // with the middle of the limits: (-1 + 3) / 2 = 1.0, checked at the last index, 63.
    EXPECT_EQ(table.substr(0, 11), ";064;2;10;,");
    EXPECT_EQ(LutTextGetValue(63, table), 1.0);
    EXPECT_EQ(TextVar(cam, "Table_Realized"), table);
    EXPECT_EQ(TextVar(cam, "Table_load"), table);

    const std::string two = TextVar(cam, "Two");
    // Tabs are laid end to end in one table: 16 + 32 = 48 entries. Indexes 0 to 15 hold (0 + 2) /
    // 2 = 1, and 16 to 47 hold (4 + 8) / 2 = 6.
    EXPECT_EQ(LutTextGetSize(two), 48);
    EXPECT_EQ(LutTextGetValue(15, two), 1.0);
    EXPECT_EQ(LutTextGetValue(16, two), 6.0);
    EXPECT_EQ(LutTextGetValue(47, two), 6.0);

    const Dialog_LookupTable& sar = list.lookupTables[2];
    EXPECT_EQ(sar.kind, Dialog_LookupTable::kSarLut);
    EXPECT_EQ(sar.tabNames, (std::vector<std::string>{"A", "B"}));
    // A `SARLUT:` group gives the high value before the low one after its size, and has no
    // interval of its own; the interval reads as 1.
    EXPECT_EQ(sar.highValues, (std::vector<double>{3.0, 1.0}));
    EXPECT_EQ(sar.lowValues, (std::vector<double>{0.5, 0.0}));
    EXPECT_EQ(sar.intervals, (std::vector<int>{1, 1}));

    EXPECT_EQ(list.lookupTables[0].WriteText(), "LUT:  \"Table\"  \"Table\" \"-1 to 3\" 64 1\n");
    EXPECT_EQ(list.lookupTables[1].WriteText(),
              "LUT:  \"Two\"  \"t\" \"0 to 2\" 16 1 \"First\" \"4 to 8\" 32 1 \"Second\"\n");
    EXPECT_EQ(sar.WriteText(), "SARLUT:  \"Sar\"  \"s\" \"0 to 3\" 8 3.000000 0.500000 \"A\" "
                               "\"-1 to 1\" 4 1.000000 0.000000 \"B\"\n");
    // The return value tells what was changed: 1 for a lookup table, 0 for a value item, -1 when
    // nothing matched.
    EXPECT_EQ(list.SetLimitsText("Table", "-3 to 3"), 1);
    EXPECT_EQ(list.lookupTables[0].limitsText[0], "-3 to 3");
    EXPECT_EQ(list.SetLimitsText("First", "x"), -1) << "only the first table is looked at";
    EXPECT_EQ(list.SetLimitsText("G", "0 to 9"), 0);
    EXPECT_EQ(list.values[0].limitsText, "0 to 9");
}

TEST(DialogItems, RefusesIncompleteOrOversizedTables) {
    const char* lutMessage =
        "LUT: L  incorrect token. Correct format is LUT: \"Name\" \"Description\" \"-lim to "
        "+lim\" table_size interval [\"Tab Name\" [\"-lim to +lim\" table_size interval \"Tab "
        "Name\"] ... ]";
    // The 999 limit applies to the sum over a table's groups: 500 + 500 is refused although either
    // group alone would fit.
    for (const char* item : {
             "LUT: T d ENDDIALOGITEMLIST:",              // no group
             "LUT: T d \"0 to 1\" 4 ENDDIALOGITEMLIST:", // incomplete group
             "LUT: T d \"0 to 1\" 4 1 \"A\" \"0 to 2\" 4 ENDDIALOGITEMLIST:",
             "LUT: T d \"0 to 1\" 1000 1 ENDDIALOGITEMLIST:", // over 999 entries
             "LUT: T d \"0 to 1\" 500 1 A \"0 to 1\" 500 1 B ENDDIALOGITEMLIST:",
             "LUT: T d \"0 to 1\" -4 1 ENDDIALOGITEMLIST:",
             "LUT: T d \"1e9 to 3e9\" 4 1 ENDDIALOGITEMLIST:", // does not fit the field
             "LUT: T d \"nan to 1\" 4 1 ENDDIALOGITEMLIST:",   // no number at all
             "LUT: VALUE: d \"0 to 1\" 4 1 ENDDIALOGITEMLIST:",
         }) {
        CamVariableStore cam;
        DialogItemList list(&cam, "L");
        ReadResult r = ReadList(list, std::string("VALUE: G d 1 x ") + item);
        EXPECT_EQ(r.result, -1) << item;
        EXPECT_EQ(r.errors, lutMessage) << item;
        // A refused table leaves nothing behind, even when its first group was complete and a
        // later one failed.
        EXPECT_TRUE(list.lookupTables.empty());
    }
    CamVariableStore cam;
    DialogItemList list(&cam, "L");
    EXPECT_EQ(ReadList(list, "VALUE: G d 1 x LUT: T d \"0 to 1\" 999 1 ENDDIALOGITEMLIST:").result,
              0);
    // 999 is the largest count accepted, and the largest that three digits can state.
    EXPECT_EQ(LutTextGetSize(TextVar(cam, "T")), 999);
    // A table of no entries is a whole group: its text states the count 0.
    CamVariableStore empty;
    DialogItemList none(&empty, "L");
    EXPECT_EQ(ReadList(none, "VALUE: G d 1 x LUT: T d \"0 to 1\" 0 1 ENDDIALOGITEMLIST:").result,
              0);
    EXPECT_EQ(LutTextGetSize(TextVar(empty, "T")), 0);
}

TEST(DialogItems, QueriesAndSummary) {
    CamVariableStore cam;
    DialogItemList list(&cam, "L");
    ASSERT_EQ(ReadList(list, "RADIO: M \"Mode\" Fast Slow VALUE: G \"Gain\" 1 x\n"
                             "VALUE: G \"Second\" 3 x ENDDIALOGITEMLIST:")
                  .result,
              0);
    EXPECT_EQ(list.HasItem("M"), 1);
    EXPECT_EQ(list.HasItem("G"), 1);
    // Names are matched with regard to case.
    EXPECT_EQ(list.HasItem("g"), 0);
    EXPECT_EQ(list.SetRadioSelection("M", 1), 0);
    EXPECT_EQ(list.SetRequestedValue("G", 7.0), 0);
    EXPECT_EQ(list.values[0].value, 7.0) << "the first of two items of one name";
    EXPECT_EQ(list.SetRequestedValue("none", 1.0), -1);
    // The summary prints this string rather than the requested 7.0. Both value items are named G,
    // so they share the variable and both show 6.98, each under its own description.
    cam.SetStringVariable("G_realizedString", "6.98");
    EXPECT_EQ(list.GetParameterSummary(),
              "Options:\n   Mode: Slow\nParameters:\n   Gain: 6.98\n   Second: 6.98\n");
    // Index 5 lies beyond the two choices, so there is no text to show and the summary drops the
    // radio's line.
    list.SetRadioSelection("M", 5);
    EXPECT_EQ(list.GetParameterSummary().find("Mode"), std::string::npos);
}
