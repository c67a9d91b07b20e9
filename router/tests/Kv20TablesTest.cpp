// The first family's fixed tables against their reviewed dumps and against
// themselves.
#include "router/kv20/Kv20Tables.h"
#include "TestSupport.h"
#include "router/RouteIndex.h"
#include "router/Router.h"

#include <gtest/gtest.h>

#include <array>

#include <map>
#include <set>

using namespace router;
using router::test::Golden;
using router::test::JoinLines;
using router::test::Lines;
using router::test::ReadFile;

namespace {

// Each bit map is flattened to one "bank address description" line per entry, such as "1 255
// Select core clock 3 as Selclk1", and compared with its dump as one string. The order of the
// entries therefore counts as much as their content, and an intended table change needs the dump
// changed with it.
TEST(Kv20Tables, MatchTheirReviewedDumps) {
    std::string map;
    for (const vBitInfo& e : kv20::CabMemoryMap())
        map += std::to_string(e.Bank) + " " + std::to_string(e.BitAddress) + " " + e.Description +
               "\n";
    EXPECT_EQ(JoinLines(kv20::ChipNodeNetListLines()), Golden("kv20_chip_node_netlist.txt"));
    EXPECT_EQ(map, Golden("kv20_cab_memory_map.txt"));
    std::string aux;
    for (const vBitInfo& e : kv20::AuxMemoryMap())
        aux += std::to_string(e.Bank) + " " + std::to_string(e.BitAddress) + " " + e.Description +
               "\n";
    EXPECT_EQ(aux, Golden("kv20_aux_memory_map.txt"));
    EXPECT_EQ(JoinLines(kv20::Step2RouteLines()), Golden("kv20_step2_routes.txt"));
    EXPECT_EQ(JoinLines(kv20::Step3RouteLines()), Golden("kv20_step3_routes.txt"));
}

TEST(Kv20Tables, SizesFirstAndLastEntries) {
    const auto& nodes = kv20::ChipNodeNetListLines();
    // The size is asserted before the indexing below: ASSERT_EQ leaves the test at once, where
    // EXPECT_EQ would go on and read past the end of a shorter table.
    ASSERT_EQ(nodes.size(), 630u);
    EXPECT_EQ(nodes.front(), "OA1In C8_TP C8_USB_StaticOn_OA1In");
    // Entries 77 and 78 sit on either side of the change from CompIn1 rows to LI-N1 rows, so a row
    // that moves across this point is noticed even when both ends of the table still match.
    EXPECT_EQ(nodes[77], "CompIn1 C1_USB_secondaryNode C1_USB_secondaryNode_CompIn1");
    EXPECT_EQ(nodes[78], "LI-N1 C8_BP C8_LSB_StaticOn_LI-N1");
    EXPECT_EQ(nodes.back(), "LGIM-Out C1_LSB_secondaryNode C1_LSB_secondaryNode_LGIM-Out");

    const auto& map = kv20::CabMemoryMap();
    ASSERT_EQ(map.size(), 426u);
    EXPECT_EQ(map.front().Bank, 1);
    EXPECT_EQ(map.front().BitAddress, 255);
    EXPECT_EQ(map.front().Description, "Select core clock 3 as Selclk1");
    EXPECT_EQ(map.back().Bank, 0);
    EXPECT_EQ(map.back().BitAddress, 0);
    EXPECT_EQ(map.back().Description, "C8");

    const auto& step2 = kv20::Step2RouteLines();
    const auto& step3 = kv20::Step3RouteLines();
    ASSERT_EQ(step2.size(), 192u);
    ASSERT_EQ(step3.size(), 76u);
    // The doubled space is part of the stored text. It yields no empty node when the row is
    // parsed, as the RouteRow test at the end expects.
    EXPECT_EQ(step2.front(), "3 2 : GI-H1  RGIM-Out OA1In : RGIM_GI-H1 SS2 SS10");
    EXPECT_EQ(step2.back(), "2 3 : NegRef  CompIn2 : SS7aux");
    EXPECT_EQ(step3.front(), "2 0 : GI-H1  GI-V1 : RGIM_GI-H1 RGIM_GI-V1");
    EXPECT_EQ(step3.back(), "2 0 : CompOut  GlobalOutH2 : SS31");
    EXPECT_EQ(kv20::ChipNetListLines().size(), 29u); // one per chip component of a CAB
}

// The chip-level map: 240 entries in its runs, every name and every bit once.
TEST(Kv20Tables, AuxMapNamesEveryChipLevelBitOnce) {
    const auto& aux = kv20::AuxMemoryMap();
    ASSERT_EQ(aux.size(), 240u);
    // A duplicate shows as false in the second member of insert's result. Bits are keyed by bank
    // and address together, so address 224 can be "InputCell1" in bank 1 and
    // "LUT_first_address<0>" in bank 0.
    std::set<std::string> names;
    std::set<std::pair<int, int>> bits;
    for (const vBitInfo& e : aux) {
        EXPECT_TRUE(e.Bank == 0 || e.Bank == 1) << e.Description;
        EXPECT_TRUE(names.insert(e.Description).second) << e.Description;
        EXPECT_TRUE(bits.insert({e.Bank, e.BitAddress}).second) << e.Description;
    }
    struct Entry {
        int bank, bit;
        const char* name;
    };
    // Names are matched whole, including the trailing space of "InputCell2 Routein_SW ", so
    // trimming the table's descriptions would make that entry unfindable.
    const Entry entries[] = {
        {1, 255, "InputCell2 Routeout_SW"},
        {1, 254, "InputCell2 Routein_SW "},
        {1, 240, "InputCell2"},
        {1, 224, "InputCell1"},
        {1, 223, "INPUTCELL4 to vmGHW4"},
        {1, 214, "INPUTCELL3 to vmGHW2"},
        {1, 208, "INPUTCELL1 to vmGHW1"},
        {1, 207, "OutputCell2 BIAS_W<1> Diff2sing MSB bias bit"},
        {1, 199, "OutputCell2 IPSEL_W<8> VL7 -> sub cell inputs"},
        {1, 191, "OutputCell2 IPSEL_W<0> VG1 -> sub cell inputs"},
        {1, 185, "OutputCell2"},
        {1, 161, "OutputCell1"},
        {1, 156, "KV20inputMux PadSelect<4> Swaps positive and negative outputs"},
        {1, 152, "KV20inputMux"},
        {1, 136, "InputCell4"},
        {1, 126, "InputCell3 Diff_mode_SE 0 conSEcts VMR to Vin-"},
        {1, 120, "InputCell3"},
        {1, 112, "GPWRUP"},
        {0, 243, "PwrUpVGEN"},
        {0, 232, "LUT_first_address<5>"},
        {0, 224, "LUT_first_address<0>"},
        {0, 216, "LUT_second_address<5>"},
        {0, 208, "LUT_second_address<0>"},
        {0, 200, "Prog_counter_rollover<0>"},
        {0, 199, "ALTLUT_reset_disable"},
        {0, 197, "LUT_en"},
        {0, 194, "SAR_rd_en_enable"},
        {0, 188, "Analogue_execute_enable"},
        {0, 184, "CRCdisable"},
        {0, 176, "AltID<0>"},
        {0, 172, "OutCLK"},
        {0, 170, "Comparator_out"},
        {0, 167, "fast clock select - clock0"},
        {0, 160, "slow clock select - clock3"},
        {0, 152, "D_PWRUP"},
        {0, 104, "ChopClkDivder<5>"},
        {0, 96, "ChopClkDivder<0>"},
    };
    for (const Entry& want : entries) {
        // Without this flag a name that is absent from the map would compare nothing and pass
        // unnoticed.
        bool found = false;
        for (const vBitInfo& e : aux)
            if (e.Description == want.name) {
                found = true;
                EXPECT_EQ(e.Bank, want.bank) << want.name;
                EXPECT_EQ(e.BitAddress, want.bit) << want.name;
            }
        EXPECT_TRUE(found) << want.name;
    }
    const auto& corners = kv20::CornerFrequencies();
    EXPECT_EQ(corners.front(), 8);
    EXPECT_EQ(corners[4], 93);
    EXPECT_EQ(corners.back(), 470);
    // The rise must be strict, so no two codes share a corner. The loop starts at 1 because each
    // entry is compared with the one before it.
    for (std::size_t i = 1; i < corners.size(); ++i)
        EXPECT_LT(corners[i - 1], corners[i]) << i;
    // Every code's corner: the FSET code written for a requested corner depends on each one.
    static constexpr std::array<int, 64> kExpected = {
        8,   34,  56,  76,  93,  109, 123, 137, 149, 161, 172, 183, 193, 203, 212, 220,
        228, 236, 244, 252, 260, 268, 275, 282, 288, 294, 300, 306, 312, 318, 324, 329,
        334, 340, 345, 350, 355, 361, 366, 371, 376, 381, 386, 390, 395, 400, 404, 408,
        412, 417, 421, 425, 429, 433, 437, 441, 444, 448, 452, 456, 459, 463, 467, 470};
    // The array index is the code: code 4 stands for corner 93 and code 63 for 470. Comparing the
    // whole array also pins the codes that the spot checks above pass over.
    EXPECT_EQ(corners, kExpected);
}

TEST(Kv20Tables, MemoryMapNamesEveryBitOnce) {
    std::set<std::string> names;
    std::set<std::pair<int, int>> addresses;
    for (const vBitInfo& e : kv20::CabMemoryMap()) {
        EXPECT_TRUE(e.Bank == 0 || e.Bank == 1) << e.Description;
        // Two banks of 256 bits give 512 places. The 426 entries leave 86 of them without a name,
        // which this test accepts.
        EXPECT_TRUE(e.BitAddress >= 0 && e.BitAddress < 256) << e.Description;
        EXPECT_TRUE(names.insert(e.Description).second) << "duplicate name " << e.Description;
        EXPECT_TRUE(addresses.insert({e.Bank, e.BitAddress}).second)
            << "two names at " << e.Bank << "/" << e.BitAddress;
    }
    // Capacitor 4's channel-2 VMR bit sits one bit low, where no CMP bit is.
    auto at = [&](const char* name) {
        for (const vBitInfo& e : kv20::CabMemoryMap())
            if (e.Description == name)
                return e.BitAddress;
        // The range check above rules out negative addresses, so -1 can stand for "no such name",
        // and the last expectation below relies on that.
        return -1;
    };
    EXPECT_EQ(at("USB4<7> VMR switches -> channel2"), 134);
    EXPECT_EQ(at("USB5<7> VMR switches -> channel2"), 95);
    EXPECT_EQ(at("USB3<9> CMP switches -> channel2"), -1);
}

// A row holds node, terminal and switch. In "OA1In C8_TP C8_USB_StaticOn_OA1In" the terminal C8_TP
// is respelled C8_USB_StaticOn, and appending "_OA1In" must give the third token. A terminal may
// join several nodes, but the same node and terminal pair may appear only once.
TEST(Kv20Tables, NodeNetListJoinsEachTerminalToANodeOnce) {
    std::set<std::pair<std::string, std::string>> pairs;
    int sigGnd = 0;
    for (const std::string& line : kv20::ChipNodeNetListLines()) {
        TokenArray t = SplitIntoTokens(line, " ");
        ASSERT_EQ(t.size(), 3u) << line;
        EXPECT_TRUE(pairs.insert({t[0], t[1]}).second) << line;
        // The switch is the terminal (plates spelled as their static-on switch) and node.
        std::string terminal = t[1];
        // The length test has to come first: for a name of fewer than three characters size() - 3
        // wraps round to a huge value and compare throws.
        if (terminal.size() > 3 && terminal.compare(terminal.size() - 3, 3, "_TP") == 0)
            terminal.replace(terminal.size() - 3, 3, "_USB_StaticOn");
        if (terminal.size() > 3 && terminal.compare(terminal.size() - 3, 3, "_BP") == 0)
            terminal.replace(terminal.size() - 3, 3, "_LSB_StaticOn");
        EXPECT_EQ(t[2], terminal + "_" + t[0]);
        // The side is read from the terminal as stored, not from its respelled form, so a top
        // plate counts through "_TP" and a switched terminal through "_USB". Whatever has neither
        // counts as the bottom side.
        bool topSide =
            t[1].find("_TP") != std::string::npos || t[1].find("_USB") != std::string::npos;
        if (t[0].rfind("LI-", 0) == 0) {
            EXPECT_FALSE(topSide) << line;
        }
        if (t[0] == "OA1In" || t[0] == "OA2In") {
            EXPECT_TRUE(topSide) << line;
        }
        if (t[0] == "CompIn1") {
            // The underscore is part of the prefix, so a terminal beginning with C10 or C12 does
            // not pass as C1.
            EXPECT_TRUE(t[1].rfind("C1_", 0) == 0 || t[1].rfind("C2_", 0) == 0) << line;
        }
        // CompIn2 has no terminal in this netlist. Step-two rows such as "2 1 : LI-W1 CompIn2 :
        // LSM_LI-W1 SS11" lead to it instead.
        EXPECT_NE(t[0], "CompIn2");
        sigGnd += t[0] == "SigGnd";
    }
    EXPECT_EQ(sigGnd, 48);
}

TEST(Kv20Tables, RouteRowsAreWellFormedAndUseMappedSwitches) {
    // Route rows name switches by text, so a switch whose name is not in the CAB map would have no
    // bit address there.
    std::set<std::string> mapNames;
    for (const vBitInfo& e : kv20::CabMemoryMap())
        mapNames.insert(e.Description);
    // Kinds are compared as text because "1b" is not a number.
    const std::set<std::string> kinds = {"0", "1", "1b", "2", "3"};
    for (const auto* table : {&kv20::Step2RouteLines(), &kv20::Step3RouteLines()}) {
        // The set is made anew for each table, so a row may not repeat within one table but may
        // stand in both.
        std::set<std::string> seen;
        for (const std::string& row : *table) {
            std::optional<RouteRow> r = ParseRouteRow(SplitIntoTokens(row, " "));
            // The parse result is optional and is dereferenced below, so a row that fails to parse
            // has to end the test here.
            ASSERT_TRUE(r) << row;
            EXPECT_TRUE(kinds.count(r->kind)) << row;
            EXPECT_FALSE(r->switches.empty()) << row;
            for (const std::string& node : r->nodes) {
                EXPECT_NE(node, "SigGnd") << row;
                if (node.rfind("GI-", 0) == 0) {
                    EXPECT_TRUE(node == "GI-H1" || node == "GI-H2" || node == "GI-V1" ||
                                node == "GI-V2")
                        << row;
                }
            }
            if (r->nodes[0] == "CompOut") {
                EXPECT_EQ(r->nodes[1].rfind("GlobalOut", 0), 0u) << row;
            }
            for (const std::string& sw : r->switches)
                EXPECT_TRUE(mapNames.count(sw)) << "switch " << sw << " in " << row;
            EXPECT_TRUE(seen.insert(row).second) << "duplicate row " << row;
        }
    }
    // LI-W1 tries its HB1-side path to CompIn2 first; LI-N1 its HB2-side one.
    auto index = [](const std::string& row) {
        // The whole text is compared, so a row must be quoted with its exact spacing. The result
        // is the row's position, or the table's size, 192, when there is no such row.
        const auto& rows = kv20::Step2RouteLines();
        return std::find(rows.begin(), rows.end(), row) - rows.begin();
    };
    EXPECT_LT(index("2 1 : LI-W1 CompIn2 : LSM_LI-W1 SS11"),
              index("2 2 : LI-W1 CompIn2 : USM_LI-W1 SS33"));
    EXPECT_GT(index("2 1 : LI-N1 CompIn2 : LSM_LI-N1 SS11"),
              index("2 2 : LI-N1 CompIn2 : USM_LI-N1 SS33"));
}

} // namespace

namespace {

// A row reads as node count, kind, colon, nodes, colon, switches. Here the count 3 matches the
// three nodes, and the kind stays the text "2".
TEST(RouteRow, ReadsTheRowGrammarAndRejectsOthers) {
    auto row =
        ParseRouteRow(SplitIntoTokens("3 2 : GI-H1  RGIM-Out OA1In : RGIM_GI-H1 SS2 SS10", " "));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->nodeCount, 3);
    EXPECT_EQ(row->kind, "2");
    EXPECT_EQ(row->nodes, (std::vector<std::string>{"GI-H1", "RGIM-Out", "OA1In"}));
    EXPECT_EQ(row->switches, (std::vector<std::string>{"RGIM_GI-H1", "SS2", "SS10"}));
    // In turn these lack switches, declare three nodes but give two, declare four nodes, lack the
    // first colon, and have a count that is not a number. The third has as many nodes as it
    // declares, so it is the count of four itself that is refused.
    for (const char* bad : {"2 0 : a b :", "3 0 : a b : s t", "4 0 : a b c d : s",
                            "2 0 a b : s t u", "x 0 : a b : s"})
        EXPECT_FALSE(ParseRouteRow(SplitIntoTokens(bad, " "))) << bad;
}

} // namespace
