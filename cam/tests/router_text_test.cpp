// The router text of a sub-netlist (the exact lines the router receives) and
// the shopping lists counted from it.
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "cam/Netlist.h"
#include "cam/tests/TestSupport.h"

namespace {

// A variable store with an instance name, as a placed CAM has one.
class NamedStore : public CamVariableStore {
public:
    // Read at each call, so a test can change instance between two builds and expect the new name
    // in the later one.
    std::string GetInstanceNameForNetlists() const override { return instance; }
    std::string instance;
};

// A netlist read from its text (the NETLIST: line is added).
void Read(Netlist& net, const std::string& body) {
    // The NETLIST: line is taken off here, because net.Read expects a reader that already stands
    // after it. ASSERT_EQ returns from the function it is in, which is why this helper returns
    // void; a failure ends the helper but not the test that called it.
    cStdioFileArray reader = ReaderOver("NETLIST: \"n\"\n" + body);
    std::string line;
    reader.NextLine(line);
    ASSERT_EQ(net.Read(reader), 0) << net.GetErrorText();
}

// A netlist of one block, without terminals.
LineArray BlockLines(NamedStore& store, const std::string& block, int n = 1) {
    // The netlist is local and ends with this function, so the lines are handed back as a copy.
    Netlist net("n", &store);
    Read(net, "SUBNET:\n" + block + "ENDSUBNET:\nENDNETLIST:\n");
    net.BuildSubnetText(n);
    LineArray lines = net.GetSubnetLines();
    // Drop the "SUBNET:" and "ENDSUBNET:" lines around the block.
    EXPECT_GE(lines.size(), 2u);
    // EXPECT_GE only records a failure and goes on, so the size is tested again: with fewer than
    // two lines, begin() + 1 and end() - 1 would not form a valid range.
    if (lines.size() >= 2)
        lines = LineArray(lines.begin() + 1, lines.end() - 1);
    return lines;
}

// Writes the list as one string of "name count free; " parts, such as "opamp 2 -1; ", so that a
// single comparison checks the names, both numbers and the order of the entries.
std::string Entries(const ShoppingList& list) {
    std::string text;
    for (const ComponentType& e : list.GetEntries())
        text += e.GetName() + " " + std::to_string(e.GetCount()) + " " +
                std::to_string(e.GetFree()) + "; ";
    return text;
}

} // namespace

TEST(RouterText, TerminalsThenTheBlockWithTheCamsValues) {
    NamedStore store;
    // The variable name has the clock in lower case although the block writes clockB. The number
    // stored here replaces the letter, so 3 turns clockB into clock3.
    store.SetIntVariable("clockb_chipClock_assignment", 3);
    store.SetIntVariable("clocke_chipClock_assignment", 2);
    store.SetDoubleVariable("C1", 12.7);
    store.SetIntVariable("N", 5);
    Netlist net("n", &store);
    Read(net, "INPUT: Vin 1 0 left 0 2\nINPUT: Vref 1 0 left 0 4\nOUTPUT: Vout 1 0 right 6 2\n"
              "SUBNET:\n opamp OA1 nodeA nodeB clockB // the first stage\n"
              "\tcap C1 nodeA nodeB\n counter N clockE clockF\n SUBNETOUTPUT: nodeB\n"
              "ENDSUBNET:\nENDNETLIST:\n");
    EXPECT_EQ(net.BuildSubnetText(1), 1);
    // The inputs come out in the reverse of the order read: Vin is read first, yet Vref leads. The
    // // comment and the leading tab are gone from the block's lines. clockF has no assignment in
    // the store and becomes clock0, while C1 and N append their values, 12 and 5.
    EXPECT_EQ(net.GetSubnetLines(),
              (LineArray{"\nINPUT:  Vref 1 0 left 0 4 ", "\nINPUT:  Vin 1 0 left 0 2 ",
                         "\nOUTPUT:  Vout 1 0 right 6 2 ", "\nSUBNET:  \n",
                         " opamp OA1 nodeA nodeB clock3\n", " cap C1 nodeA nodeB 12\n",
                         " counter N clock2 clock0 5 \n", " SUBNETOUTPUT: nodeB\n",
                         "\nENDSUBNET:  \n"}));
    EXPECT_FALSE(net.GetLutLoadValues()) << "no line used a look-up table";

    // No sub-netlist n: only the header lines.
    for (int n : {0, 2, -1}) {
        EXPECT_EQ(net.BuildSubnetText(n), 0) << n;
        // Three terminals and "SUBNET:" make the four lines; neither a block nor "ENDSUBNET:"
        // follows them.
        EXPECT_EQ(net.GetSubnetLines().size(), 4u) << n;
        EXPECT_EQ(net.GetSubnetLines().back(), "\nSUBNET:  \n");
    }
}

TEST(RouterText, CapacitorValuesAreTruncatedTowardZero) {
    // The rows cover the edges of the conversion to int: -3.9 gives -3, where rounding down would
    // give -4; 1e30 stops at the largest int; and a capacitor without a variable gives -1.
    struct Row {
        const char* variable; // "" for none
        double value;
        const char* line;
    } rows[] = {
        {"C1", 12.7, " cap C1 a b 12\n"},
        {"C1", -3.9, " cap C1 a b -3\n"},
        {"", 0.0, " cap C1 a b -1\n"},
        {"C1", 1e30, " cap C1 a b 2147483647\n"},
        {"C2", 7.0, " cap C1 a cap C2 b 7\n"}, // a later cap replaces the name
    };
    for (const Row& row : rows) {
        NamedStore store;
        // A row with an empty variable leaves the store without any capacitor, which is the case
        // that yields -1.
        if (*row.variable)
            store.SetDoubleVariable(row.variable, row.value);
        // Just the C2 row needs a line with two cap words. C1 is not in its store, so the 7 at the
        // end can come only from C2.
        const std::string block = std::string(row.variable) == "C2" ? " cap C1 a cap C2 b\n"
                                                                     : " cap C1 a b\n";
        EXPECT_EQ(BlockLines(store, block), LineArray{row.line}) << row.line;
    }
}

TEST(RouterText, IoCellWordsCarryTheInstanceAndTheRealisedValues) {
    NamedStore store;
    store.instance = "Cell3";
    // G gives the first number after an input cell and Faa the second, both cut to whole numbers:
    // 10.9 becomes 10 and 200.2 becomes 200. An output cell takes Faa alone, and an input mux
    // takes the instance name but no number.
    store.SetStringVariable("G_realizedString", "10.9");
    store.SetStringVariable("Faa_realizedString", "200.2");
    // The spaces are part of what is checked: the input cell's line ends right after its last
    // number, while the output cell's line has a space before the line break.
    EXPECT_EQ(BlockLines(store, "KV20inputCell amp filter\n"),
              LineArray{"KV20inputCell   Cell3  amp filter 10 200\n"});
    EXPECT_EQ(BlockLines(store, "KV20inputCell amp KVx7Type1 x\n"),
              LineArray{"KV20inputCell   Cell3  ampKVx7Type1   Cell3  x\n"})
        << "a type-1 cell after the input cell takes its values away";
    EXPECT_EQ(BlockLines(store, "KV20outputCell voltage\n"),
              LineArray{"KV20outputCell   Cell3  voltage 200 \n"});
    EXPECT_EQ(BlockLines(store, "KV20inputMux A\n"), LineArray{"KV20inputMux   Cell3  A\n"});
    NamedStore empty;
    empty.instance = "C";
    EXPECT_EQ(BlockLines(empty, "KV20inputCell\n"), LineArray{"KV20inputCell   C  0 0\n"})
        << "missing realised values read 0";
}

TEST(RouterText, LookUpTablesLoadTheirValues) {
    NamedStore store;
    store.SetLookUpTableName("Table");
    // The variable is found by the table's name with "_load" after it. The loaded numbers are the
    // ones after the comma, truncated toward zero, so -2.500000 becomes -2 and 300.90000 becomes
    // 300.
    store.SetStringVariable("Table_load", ";003;2;10;, 7.0000000 -2.500000 300.90000");
    Netlist net("n", &store);
    Read(net, "SUBNET:\n reserveLUT L1 clock1\n opamp A b c\nENDSUBNET:\nSUBNET:\n"
              " opamp B c d\nENDSUBNET:\nENDNETLIST:\n");
    ASSERT_EQ(net.BuildSubnetText(1), 1);
    EXPECT_EQ(net.GetSubnetLines()[1], " LUT L1 clock1\n");
    // The optional must hold a value before it is dereferenced below, so a failure here has to
    // stop the test.
    ASSERT_TRUE(net.GetLutLoadValues());
    EXPECT_EQ(*net.GetLutLoadValues(), (std::vector<int>{7, -2, 300}));
    net.BuildSubnetText(2);
    EXPECT_FALSE(net.GetLutLoadValues()) << "each build drops the values of the one before";

    store.SetStringVariable("Table_load", "");
    net.BuildSubnetText(1);
    // An optional that holds an empty vector differs from one without a value: the first says that
    // a line used a table, the second that none did.
    ASSERT_TRUE(net.GetLutLoadValues());
    EXPECT_TRUE(net.GetLutLoadValues()->empty()) << "an empty table text: an empty array";
}

// A component line made alone is the line of the whole text, for every line of every block;
// making it changes nothing of the netlist (its lines, the look-up table's values).
TEST(RouterText, EachComponentLineMadeAloneIsTheLineOfTheWholeText) {
    NamedStore store;
    store.instance = "Cell3";
    store.SetIntVariable("clockb_chipClock_assignment", 3);
    store.SetDoubleVariable("C1", 12.7);
    store.SetIntVariable("N", 5);
    store.SetStringVariable("G_realizedString", "10.9");
    store.SetLookUpTableName("Table");
    store.SetStringVariable("Table_load", ";003;2;10;, 7.0000000 -2.500000 300.90000");
    Netlist net("n", &store);
    Read(net, "INPUT: Vin 1 0 left 0 2\nOUTPUT: Vout 1 0 right 6 2\n"
              "SUBNET:\n opamp OA1 nodeA nodeB clockB // the first stage\n"
              "\tcap C1 nodeA nodeB\n counter N clockE clockF\n\n KV20inputCell amp\n"
              "ENDSUBNET:\nSUBNET:\n reserveLUT L1 clock1\n KV20outputCell voltage\nENDSUBNET:\n"
              "SUBNET:\nENDSUBNET:\nENDNETLIST:\n");
    ASSERT_EQ(net.GetCellCount(), 3);
    const std::size_t header = 3; // the terminals and "SUBNET:"
    for (int n = 1; n <= 3; ++n) {
        ASSERT_EQ(net.BuildSubnetText(n), 1) << n;
        // Taken as a copy, since it is compared with the netlist's own lines again after the
        // single lines have been made.
        const LineArray whole = net.GetSubnetLines();
        const bool loaded = net.GetLutLoadValues().has_value();
        const std::size_t count = whole.size() - header - 1;
        std::string line;
        for (std::size_t k = 0; k < count; ++k) {
            EXPECT_TRUE(net.BuildSubnetLine(n, k, line)) << n << " " << k;
            EXPECT_EQ(line, whole[header + k]) << n << " " << k;
        }
        // Index count is one past the last line of the block: the call reports false and empties
        // the string instead of leaving the previous line in it.
        EXPECT_FALSE(net.BuildSubnetLine(n, count, line)) << n;
        EXPECT_EQ(line, "");
        EXPECT_EQ(net.GetSubnetLines(), whole) << n;
        EXPECT_EQ(net.GetLutLoadValues().has_value(), loaded) << n;
    }
    // Starts with some text, so that the check for an empty string shows that the failed call
    // cleared it.
    std::string line = "x";
    for (int n : {0, 4, -1}) {
        EXPECT_FALSE(net.BuildSubnetLine(n, 0, line)) << n;
        EXPECT_EQ(line, "") << n;
    }
    ASSERT_TRUE(net.BuildSubnetLine(2, 0, line));
    EXPECT_EQ(line, " LUT L1 clock1\n");
    // Block 3 uses no table, so building it leaves no load values. The reserveLUT line of block 2,
    // made alone afterwards, must not bring them back.
    net.BuildSubnetText(3);
    ASSERT_TRUE(net.BuildSubnetLine(2, 0, line));
    EXPECT_FALSE(net.GetLutLoadValues()) << "a line made alone loads no table";
}

TEST(RouterText, KeepSubnetBody) {
    // The body is cut out in place: everything up to and including "SUBNET:" goes, as does
    // everything from "ENDSUBNET:" on. Blanks and tabs at the start of a kept line are removed,
    // its line break stays.
    LineArray lines{"\nINPUT:  Vin 1 0 ", "\nSUBNET:  \n", " opamp A b c\n", "\t cap C b c 3\n",
                    "\nENDSUBNET:  \n", " after\n"};
    Netlist::KeepSubnetBody(lines);
    EXPECT_EQ(lines, (LineArray{"opamp A b c\n", "cap C b c 3\n"}));

    LineArray none{"\nINPUT:  Vin ", " opamp A b c\n"};
    Netlist::KeepSubnetBody(none);
    EXPECT_TRUE(none.empty()) << "without SUBNET: nothing is kept";

    LineArray open{"SUBNET:\n", " opamp A\n", " cap C\n"};
    Netlist::KeepSubnetBody(open);
    EXPECT_EQ(open, (LineArray{"opamp A\n", "cap C\n"})) << "no ENDSUBNET: keeps the rest";
}

TEST(ShoppingList, CountsTheResourceWordsOfTheRouterText) {
    // A clock number is counted as one more than written, so clock2 becomes clock3, and two lines
    // on the same clock still count it once. A SAR also adds two caps and a comp. The clock on a
    // reserveLUT line is not counted, both swap words add to one entry, and LUT and lut stay apart
    // because case matters.
    struct Row {
        const char* block;
        const char* entries;
    } rows[] = {
        {" opamp OA1 nodeA nodeB\n cap C1 nodeA nodeB\n", "opamp 1 -1; cap 1 -1; "},
        {" opamp OA1 a b\n opamp OA2 b c\n", "opamp 2 -1; "},
        {" SAR S1 a b\n", "SAR 1 -1; cap 2 -1; comp 1 -1; "},
        {" comp x clock2\n opamp y clock2\n", "clock3 1 -1; comp 1 -1; opamp 1 -1; "},
        {" opamp a clock5\n comp b clock0\n", "clock6 1 -1; clock1 1 -1; opamp 1 -1; comp 1 -1; "},
        {" LUT clock1\n comp clock1\n", "clock2 1 -1; LUT 1 -1; comp 1 -1; "},
        {" comp clock1 LUT\n", "clock2 1 -1; comp 1 -1; LUT 1 -1; "},
        {" reserveLUT T clock0\n", "LUT 1 -1; "},
        {" swapFromSAR\n swapFromLUT\n", "swap 2 -1; "},
        {" LUT a\n lut b\n", "LUT 1 -1; lut 1 -1; "},
        {" counter N clockA\n CABbus ComparatorBus choppercell\n",
         "clock1 1 -1; counter 1 -1; CABbus 1 -1; ComparatorBus 1 -1; choppercell 1 -1; "},
        {" wire a b\n SUBNETINPUT: a\n", ""},
    };
    for (const Row& row : rows) {
        NamedStore store;
        Netlist net("n", &store);
        Read(net, std::string("SUBNET:\n") + row.block + "ENDSUBNET:\nENDNETLIST:\n");
        // Sub-netlists are numbered from 1. The pointer leads to a list that the netlist holds, so
        // it is used before another list is asked for.
        const ShoppingList* list = net.GetShoppingList(1);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Entries(*list), row.entries) << row.block;
        EXPECT_EQ(list->GetName(), "") << "sorting empties the name";
    }
}

TEST(ShoppingList, TheNetlistKeepsOnlyTheListMadeLast) {
    NamedStore store;
    Netlist net("n", &store);
    Read(net, "SUBNET:\n opamp a\nENDSUBNET:\nSUBNET:\n comp b\nENDSUBNET:\nENDNETLIST:\n");
    // Copied through the pointer, because the next call replaces the list it points to.
    const ShoppingList first = *net.GetShoppingList(1);
    // Kept as a pointer, so its entries have to be read before the request for list 3 below.
    const ShoppingList* second = net.GetShoppingList(2);
    EXPECT_EQ(Entries(first), "opamp 1 -1; ") << "a copy stays valid";
    EXPECT_EQ(Entries(*second), "comp 1 -1; ");
    // A number without a sub-netlist gives an empty list and not a null pointer, so the result can
    // be dereferenced directly.
    EXPECT_TRUE(net.GetShoppingList(3)->IsEmpty()) << "no sub-netlist 3: no entries";
}

namespace {

// A netlist whose two blocks read every kind of value the router text takes
// from its CAM: clock assignments, a capacitor, a counter, the realised
// values and instance of an IO cell, a look-up table.
const char* const kEveryValueRead =
    "INPUT: Vin 1 0 left 0 2\nOUTPUT: Vout 1 0 right 6 2\n"
    "SUBNET:\n opamp OA1 a b clockB\n cap C1 a b\n counter N clockA\n"
    " KV20inputCell amp\nENDSUBNET:\n"
    "SUBNET:\n reserveLUT L1 clockC\n KV20outputCell v\nENDSUBNET:\nENDNETLIST:\n";

// All that the netlist gives for its two blocks, held by value so that later builds can't alter
// it. The defaulted comparison covers the lines, the table values and the lists together.
struct Built {
    LineArray lines[2];
    std::optional<std::vector<int>> tables[2];
    std::string lists[2];
    bool operator==(const Built&) const = default;
};

// Each result is copied before the next step, since the netlist holds just the latest list, lines
// and table values. Block n goes to index n - 1.
Built BuildBoth(Netlist& net) {
    Built built;
    for (int n = 1; n <= 2; ++n) {
        built.lists[n - 1] = Entries(*net.GetShoppingList(n));
        net.BuildSubnetText(n);
        built.lines[n - 1] = net.GetSubnetLines();
        built.tables[n - 1] = net.GetLutLoadValues();
    }
    return built;
}

// Gives a value to each variable that kEveryValueRead refers to, so no fallback is used until a
// test removes or changes one.
void StoreEveryValue(NamedStore& store) {
    store.instance = "Cell1";
    store.SetIntVariable("clockb_chipClock_assignment", 3);
    store.SetIntVariable("clocka_chipClock_assignment", 1);
    store.SetIntVariable("clockc_chipClock_assignment", 2);
    store.SetDoubleVariable("C1", 12.7);
    store.SetIntVariable("N", 5);
    store.SetStringVariable("G_realizedString", "10.9");
    store.SetStringVariable("Faa_realizedString", "200.2");
    store.SetLookUpTableName("Table");
    store.SetStringVariable("Table_load", ";002;2;10;, 7.0000000 -2.500000");
}

} // namespace

// A build of a sub-netlist is made again whenever anything it read has changed
// since the last build of it: each row changes one thing after both blocks were
// built (and their lists counted) twice, and the netlist must then give what a
// netlist built for the first time gives.
TEST(RouterText, ABuildFollowsEveryValueItReads) {
    struct Row {
        const char* what;
        // The change gets both the store and the netlist, because some rows alter the owner's
        // values and others the netlist's own terminals, cells or parsed text.
        std::function<void(NamedStore&, Netlist&)> change;
    } rows[] = {
        {"nothing", [](NamedStore&, Netlist&) {}},
        {"a clock assignment",
         [](NamedStore& s, Netlist&) { s.SetIntVariable("clockb_chipClock_assignment", 4); }},
        {"a clock assignment of the second block",
         [](NamedStore& s, Netlist&) { s.SetIntVariable("clockc_chipClock_assignment", 0); }},
        {"the capacitor, within the same whole number",
         [](NamedStore& s, Netlist&) { s.SetDoubleVariable("C1", 12.2); }},
        {"the capacitor", [](NamedStore& s, Netlist&) { s.SetDoubleVariable("C1", 13.0); }},
        {"the capacitor gone", [](NamedStore& s, Netlist&) { s.RemoveVariable("C1"); }},
        {"the counter", [](NamedStore& s, Netlist&) { s.SetIntVariable("N", 6); }},
        {"the counter gone", [](NamedStore& s, Netlist&) { s.RemoveVariable("N"); }},
        {"the realised gain",
         [](NamedStore& s, Netlist&) { s.SetStringVariable("G_realizedString", "11"); }},
        {"the realised frequency",
         [](NamedStore& s, Netlist&) { s.SetStringVariable("Faa_realizedString", "3"); }},
        {"the instance name", [](NamedStore& s, Netlist&) { s.instance = "Cell2"; }},
        {"the table's values",
         [](NamedStore& s, Netlist&) { s.SetStringVariable("Table_load", ";001;1;10;, 9.0"); }},
        {"the table's name", [](NamedStore& s, Netlist&) { s.SetLookUpTableName("Other"); }},
        {"a terminal", [](NamedStore&, Netlist& n) { n.inputs.front().text = "Vx 1 0 left 0 4 "; }},
        {"an output terminal", [](NamedStore&, Netlist& n) { n.outputs.clear(); }},
        {"the block's text",
         [](NamedStore&, Netlist& n) { n.cells.front().text = " comp X a b clockB\n"; }},
        {"the text parsed again", [](NamedStore&, Netlist& n) { n.Parse(); }},
        {"the text parsed again with a substitution",
         [](NamedStore&, Netlist& n) { n.Parse({"opamp", "comp"}); }},
    };
    for (const Row& row : rows) {
        NamedStore store;
        StoreEveryValue(store);
        Netlist net("n", &store);
        Read(net, kEveryValueRead);
        // Both blocks are built twice before the change, so a result wrongly reused from an
        // earlier build would differ from the fresh netlist's below.
        const Built first = BuildBoth(net);
        EXPECT_EQ(BuildBoth(net), first) << row.what << ": built again unchanged";
        row.change(store, net);
        Netlist fresh("n", &store);
        Read(fresh, kEveryValueRead);
        // The change runs a second time, now on the fresh netlist, because edits to terminals,
        // cells or parsing touch only the netlist they are given. The store is shared and sees the
        // change twice, so each row must set a fixed value or remove one; a step such as adding 1
        // would give the two netlists different inputs.
        row.change(store, fresh);
        const Built expected = BuildBoth(fresh);
        // Some rows expect the same text as before: a capacitor of 12.2 still gives 12, as 12.7
        // did.
        EXPECT_EQ(BuildBoth(net), expected) << row.what;
    }
}

TEST(RouterText, ACopiedNetlistBuildsWithItsOwnOwnersValues) {
    NamedStore store, other;
    StoreEveryValue(store);
    StoreEveryValue(other);
    // The two stores differ in just the instance name and the number for clockB, and both show up
    // in the text of the first block.
    other.instance = "Cell9";
    other.SetIntVariable("clockb_chipClock_assignment", 0);
    Netlist net("n", &store);
    Read(net, kEveryValueRead);
    BuildBoth(net);
    // Copied after a build, so the copy starts from a netlist that has already produced text with
    // the first store's values. After SetOwner it must give what a netlist made for the other
    // store gives.
    Netlist copy = net;
    copy.SetOwner(&other);
    Netlist fresh("n", &other);
    Read(fresh, kEveryValueRead);
    EXPECT_EQ(BuildBoth(copy), BuildBoth(fresh));
    // The copy and its original, each with its owner, built in turn.
    Netlist first("n", &store);
    // The reference comes from a netlist that was never copied, so net is not compared with its
    // own output.
    Read(first, kEveryValueRead);
    const Built ofStore = BuildBoth(first), ofOther = BuildBoth(fresh);
    // If both owners gave the same text, the turns below would pass even with the owners mixed up.
    ASSERT_NE(ofStore, ofOther);
    // The second turn shows that building one netlist leaves no trace in the other.
    for (int turn = 0; turn < 2; ++turn) {
        EXPECT_EQ(BuildBoth(net), ofStore) << turn;
        EXPECT_EQ(BuildBoth(copy), ofOther) << turn;
    }
    // A different store object with equal values must give equal text; a later change to that
    // store must still be noticed.
    Netlist same = net;
    NamedStore alike;
    StoreEveryValue(alike);
    same.SetOwner(&alike);
    EXPECT_EQ(BuildBoth(same), ofStore) << "an owner with the same values";
    alike.instance = "Cell5";
    Netlist freshAlike("n", &alike);
    Read(freshAlike, kEveryValueRead);
    EXPECT_EQ(BuildBoth(same), BuildBoth(freshAlike)) << "and then another instance name";
    copy.SetOwner(nullptr);
    Netlist alone("n", nullptr);
    Read(alone, kEveryValueRead);
    EXPECT_EQ(BuildBoth(copy), BuildBoth(alone)) << "without an owner: the fallbacks";
    // BuildBoth ends with block 2, so these are its lines: one input, one output and "SUBNET:"
    // take indexes 0 to 2. Without an owner, clockC has no assignment and becomes clock0.
    EXPECT_EQ(copy.GetSubnetLines()[3], " LUT L1 clock0\n");
}
