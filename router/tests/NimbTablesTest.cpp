// The second family's fixed tables against their reviewed dumps and against
// themselves.
#include "router/nimb/NimbTables.h"
#include "TestSupport.h"
#include "router/RouteIndex.h"
#include "router/RouterTokens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace router;
using router::test::Golden;
using router::test::JoinLines;
using router::test::ReadFile;

namespace {

// One line per connection in table order: bank, first bit address, pattern, name. DrivingNode is
// not part of the dump; the field coverage test below requires it to be empty.
std::string MatrixText() {
    std::string text;
    for (const nimb::RoutingMatrixConnectionSTRC& c : nimb::RoutingMatrixConnections())
        text += std::to_string(c.Bank) + " " + std::to_string(c.FirstBitAddress) + " " +
                std::to_string(c.BitPattern) + " " + c.ConnectionName + "\n";
    return text;
}

// The bits a connection sets, as offsets from its first bit address.
std::vector<int> PatternBits(int pattern) {
    std::vector<int> bits;
    // Reads the pattern as decimal digits from the right, one digit per bit, until a 9 marks the
    // end of the field. 990001 gives offset 0 only; 990111 gives 0, 1 and 2. The pattern must
    // contain a 9: dividing on past the last digit leaves 0, which never ends the loop.
    for (int offset = 0; pattern % 10 != 9; pattern /= 10, ++offset)
        if (pattern % 10 != 0)
            bits.push_back(offset);
    return bits;
}

// Compares whole tables, order included, so an intended change to a table needs the same change in
// its golden file. The tests further down state the rules the rows have to keep, and say more
// about which row broke one.
TEST(NimbTables, MatchTheirReviewedDumps) {
    EXPECT_EQ(JoinLines(nimb::ChipNodeNetListLines()), Golden("nimb_chip_node_netlist.txt"));
    EXPECT_EQ(JoinLines(nimb::Step2RouteLines()), Golden("nimb_step2_routes.txt"));
    EXPECT_EQ(JoinLines(nimb::Step3RouteLines()), Golden("nimb_step3_routes.txt"));
    EXPECT_EQ(MatrixText(), Golden("nimb_routing_matrix.txt"));
}

TEST(NimbTables, SizesFirstAndLastEntries) {
    const auto& nodes = nimb::ChipNodeNetListLines();
    // The size is asserted, not just expected, because the indexed reads below would run off a
    // shorter table. Entries 77 and 78 pin a border inside the list: the first 78 rows end with
    // CompIn1, the other 360 begin with LI-0.
    ASSERT_EQ(nodes.size(), 438u);
    EXPECT_EQ(nodes.front(), "OA1In C8_TP C8_USB_StaticOn_OA1In");
    EXPECT_EQ(nodes[77], "CompIn1 C1_USB_secondaryNode C1_USB_secondaryNode_CompIn1");
    EXPECT_EQ(nodes[78], "LI-0 C8_BP C8_LSB_StaticOn_LI-0");
    EXPECT_EQ(nodes.back(), "LGIM-Out C1_LSB_secondaryNode C1_LSB_secondaryNode_LGIM-Out");

    const auto& step2 = nimb::Step2RouteLines();
    const auto& step3 = nimb::Step3RouteLines();
    ASSERT_EQ(step2.size(), 143u);
    ASSERT_EQ(step3.size(), 64u);
    EXPECT_EQ(step2.front(), "3 2 : GI-H1  RGIM-Out OA1In : RGIM_GI-H1 SS2 SS10");
    EXPECT_EQ(step2.back(), "2 3 : NegRef  CompIn2 : SS7aux");
    EXPECT_EQ(step3.front(), "2 0 : GI-H1  GI-V1 : RGIM_GI-H1 RGIM_GI-V1");
    EXPECT_EQ(step3.back(), "2 0 : CompOut  GlobalOutH2 : SSGoutC2");
    // The first row keeps its double blank but gives no empty token.
    EXPECT_EQ(SplitIntoTokens(step2.front(), " ").size(), 10u);

    const auto& matrix = nimb::RoutingMatrixConnections();
    // 112 is 16 fields of seven settings. Entry 7 therefore opens the second field, and its
    // address jumps from 44 to 60, so the table is not sorted by address.
    ASSERT_EQ(matrix.size(), 112u);
    EXPECT_EQ(matrix.front().ConnectionName, "IOCell1-LeftLocalIn1-LI_A");
    EXPECT_EQ(matrix.front().FirstBitAddress, 44);
    EXPECT_EQ(matrix.front().BitPattern, 990001);
    EXPECT_EQ(matrix[7].ConnectionName, "IOCell1-LeftLocalIn3-LI_A");
    EXPECT_EQ(matrix[7].FirstBitAddress, 60);
    EXPECT_EQ(matrix.back().ConnectionName, "IOCellChopper-GHW6");
    EXPECT_EQ(matrix.back().Bank, 2);
    EXPECT_EQ(matrix.back().FirstBitAddress, 16);
    EXPECT_EQ(matrix.back().BitPattern, 990111);
}

// Every connection name once; each cell's two fields of seven settings, four bits
// wide, disjoint, together covering bank 2 bits 0 to 63 (right cells 0 to 31, left
// cells 32 to 63); within a field every setting a different bit combination that
// stays inside the field.
TEST(NimbTables, RoutingMatrixFieldsCoverBank2BitsOnce) {
    std::set<std::string> names;
    // Keyed by first bit address alone, which is enough only because every connection is also
    // expected to be in bank 2. The stored pointers are used after the filling loop, so the table
    // has to be one lasting object, not a copy made per call.
    std::map<int, std::vector<const nimb::RoutingMatrixConnectionSTRC*>> fields;
    for (const auto& c : nimb::RoutingMatrixConnections()) {
        EXPECT_TRUE(names.insert(c.ConnectionName).second) << "duplicate " << c.ConnectionName;
        EXPECT_EQ(c.Bank, 2) << c.ConnectionName;
        EXPECT_TRUE(c.DrivingNode.empty()) << c.ConnectionName;
        fields[c.FirstBitAddress].push_back(&c);
    }
    ASSERT_EQ(fields.size(), 16u);
    int expectedStart = 0;
    // The map hands out its keys in ascending order, so stepping expectedStart by 4 shows a gap or
    // an overlap at once: the starts must be 0, 4, 8 and so on up to 60.
    for (const auto& [first, settings] : fields) {
        EXPECT_EQ(first, expectedStart);
        expectedStart += 4;
        // Asserted before settings[0] is read for the cell name. That name is the text before the
        // first hyphen, so "IOCell1-LeftLocalIn1-LI_A" gives "IOCell1".
        ASSERT_EQ(settings.size(), 7u) << first;
        std::string cell =
            settings[0]->ConnectionName.substr(0, settings[0]->ConnectionName.find('-'));
        bool left = std::count(nimb::LeftIOCells().begin(), nimb::LeftIOCells().end(), cell) > 0;
        // Checks both directions: a left cell below bit 32 fails, and so does a right cell at or
        // above it. IOCell1 starts at 44 and 60, hence it must be in the left list.
        EXPECT_EQ(left, first >= 32) << cell;
        std::set<std::vector<int>> combinations;
        for (const auto* s : settings) {
            // rfind with position 0 only tries a match at the start, so 0 means the name begins
            // with the cell. The added hyphen stops a cell name from matching a longer one that
            // starts with the same characters.
            EXPECT_EQ(s->ConnectionName.rfind(cell + "-", 0), 0u) << s->ConnectionName;
            std::vector<int> bits = PatternBits(s->BitPattern);
            // A setting without bits could not be told apart from a field left clear.
            EXPECT_FALSE(bits.empty()) << s->ConnectionName;
            for (int b : bits)
                EXPECT_LT(b, 4) << s->ConnectionName;
            // PatternBits returns its offsets in ascending order, so equal combinations give equal
            // vectors and the set catches them.
            EXPECT_TRUE(combinations.insert(bits).second) << s->ConnectionName;
        }
    }
    EXPECT_EQ(expectedStart, 64);
    // IOCell3's second field starts at bit 28; GHW5 sets bits 29 and 30.
    for (const auto& c : nimb::RoutingMatrixConnections())
        if (c.ConnectionName == "IOCell3-GHW5") {
            EXPECT_EQ(c.FirstBitAddress, 28);
            EXPECT_EQ(PatternBits(c.BitPattern), (std::vector<int>{1, 2}));
        }
}

TEST(NimbTables, NodeNetListJoinsEachTerminalToANodeOnce) {
    std::set<std::pair<std::string, std::string>> pairs;
    std::map<std::string, int> perNode;
    for (const std::string& line : nimb::ChipNodeNetListLines()) {
        TokenArray t = SplitIntoTokens(line, " ");
        ASSERT_EQ(t.size(), 3u) << line;
        EXPECT_TRUE(pairs.insert({t[0], t[1]}).second) << line;
        std::string terminal = t[1];
        // The third word of a row is rebuilt from the first two, with the short endings spelled
        // out: "OA1In C8_TP" must give "C8_USB_StaticOn_OA1In". The length test comes first
        // because size() is unsigned and subtracting 3 from a shorter one would wrap.
        if (terminal.size() > 3 && terminal.compare(terminal.size() - 3, 3, "_TP") == 0)
            terminal.replace(terminal.size() - 3, 3, "_USB_StaticOn");
        // Cannot fire after the replacement above, since the terminal then ends in "_StaticOn".
        // Terminals with neither ending, such as "C1_USB_secondaryNode", go into the name
        // unchanged.
        if (terminal.size() > 3 && terminal.compare(terminal.size() - 3, 3, "_BP") == 0)
            terminal.replace(terminal.size() - 3, 3, "_LSB_StaticOn");
        EXPECT_EQ(t[2], terminal + "_" + t[0]);
        if (t[0] == "CompIn1") {
            EXPECT_TRUE(t[1].rfind("C1_", 0) == 0 || t[1].rfind("C2_", 0) == 0) << line;
        }
        ++perNode[t[0]];
    }
    // Uses count() because operator[] would insert CompIn2 with a zero and raise the size checked
    // at the end from 18 to 19. The names read with operator[] below must have rows anyway, so
    // they add no entry.
    EXPECT_EQ(perNode.count("CompIn2"), 0u);
    EXPECT_EQ(perNode["SigGnd"], 48);
    EXPECT_EQ(perNode["CompIn1"], 6);
    for (int k = 0; k <= 7; ++k)
        EXPECT_EQ(perNode["LI-" + std::to_string(k)], 24) << k;
    EXPECT_EQ(perNode.size(), 4u + 15u - 1u); // SigGnd is in both plate groups
}

TEST(NimbTables, RouteRowsAreWellFormed) {
    // Kinds are compared as text because "1b" is not a number.
    const std::set<std::string> kinds = {"0", "1", "1b", "2", "3"};
    for (const auto* table : {&nimb::Step2RouteLines(), &nimb::Step3RouteLines()}) {
        // Declared inside the table loop, so a row may not repeat within one table but could
        // appear in both.
        std::set<std::string> seen;
        for (const std::string& row : *table) {
            std::optional<RouteRow> r = ParseRouteRow(SplitIntoTokens(row, " "));
            // Stops the test on a row that does not parse, because the lines below dereference the
            // result.
            ASSERT_TRUE(r) << row;
            EXPECT_TRUE(kinds.count(r->kind)) << row;
            EXPECT_FALSE(r->switches.empty()) << row;
            for (const std::string& node : r->nodes) {
                EXPECT_NE(node, "SigGnd") << row;
                // Only LI-0 to LI-7 pass. The length is tested before node[3] is read, and it also
                // rejects a two-digit number such as "LI-10".
                if (node.rfind("LI-", 0) == 0) {
                    EXPECT_TRUE(node.size() == 4 && node[3] >= '0' && node[3] <= '7') << row;
                }
            }
            // The target is the second node here: "2 0 : CompOut  GlobalOutH2 : SSGoutC2" reaches
            // a global output through the single switch SSGoutC2.
            if (r->nodes[1].rfind("GlobalOut", 0) == 0) {
                EXPECT_EQ(r->switches.size(), 1u) << row;
                EXPECT_EQ(r->switches[0].rfind("SSGout", 0), 0u) << row;
            }
            EXPECT_TRUE(seen.insert(row).second) << "duplicate row " << row;
        }
    }
    // CompIn2 tries the left multiplexer before the right one; OA1In the other way.
    auto index = [](const std::string& row) {
        const auto& rows = nimb::Step2RouteLines();
        // Gives the row's position by exact text, double blank included. A row that is not found
        // gives the table size, 143, and so counts as later than every real row.
        return std::find(rows.begin(), rows.end(), row) - rows.begin();
    };
    // A smaller index means the row stands earlier in the table. The right multiplexer's OA1In row
    // is the very first one, index 0, so the left one's must be above 0.
    EXPECT_LT(index("3 1 : GI-H1  LGIM-Out CompIn2 : LGIM_GI-H1 SS1 SS11"),
              index("3 2 : GI-H1  RGIM-Out CompIn2 : RGIM_GI-H1 SS2 SS33"));
    EXPECT_GT(index("3 1 : GI-H1  LGIM-Out OA1In : LGIM_GI-H1 SS1 SS14"),
              index("3 2 : GI-H1  RGIM-Out OA1In : RGIM_GI-H1 SS2 SS10"));
    // Step 3 has no row to GlobalOutH3.
    for (const std::string& row : nimb::Step3RouteLines())
        EXPECT_EQ(row.find("GlobalOutH3"), std::string::npos) << row;
}

} // namespace

namespace {

std::string MapText(const std::vector<vBitInfo>& map) {
    std::string text;
    for (const vBitInfo& e : map)
        text += std::to_string(e.Bank) + " " + std::to_string(e.BitAddress) + " " + e.Description +
                "\n";
    return text;
}

// Returns a pointer into the given map, valid as long as that map, or null when no entry matches
// the whole name exactly. The first match wins; the test below expects names to be unique within
// each map.
const vBitInfo* Find(const std::vector<vBitInfo>& map, const std::string& name) {
    for (const vBitInfo& e : map)
        if (e.Description == name)
            return &e;
    return nullptr;
}

TEST(NimbTables, MapsAndCandidatesMatchTheirReviewedDumps) {
    EXPECT_EQ(MapText(nimb::CabMemoryMap()), Golden("nimb_cab_memory_map.txt"));
    EXPECT_EQ(MapText(nimb::AuxMemoryMap()), Golden("nimb_aux_memory_map.txt"));
    EXPECT_EQ(JoinLines(nimb::CabIndexRows()), Golden("nimb_cab_index_candidates.txt"));
    EXPECT_EQ(JoinLines(nimb::IOCellIndexRows()), Golden("nimb_iocell_index_candidates.txt"));
}

// Every name once, every bit address inside its bank and named once per bank, and
// the fields the writers address by name where the chip has them.
TEST(NimbTables, MemoryMapsNameEachFieldOnce) {
    struct Case {
        const std::vector<vBitInfo>* map;
        std::size_t size;
        std::set<int> banks;
    };
    for (const Case& c :
         {Case{&nimb::CabMemoryMap(), 107, {0, 1}}, Case{&nimb::AuxMemoryMap(), 53, {0, 1, 2}}}) {
        ASSERT_EQ(c.map->size(), c.size);
        std::set<std::string> names;
        std::set<std::pair<int, int>> bits;
        for (const vBitInfo& e : *c.map) {
            EXPECT_TRUE(names.insert(e.Description).second) << e.Description;
            // The pair matters, not the bit alone: in the CAB map "C1" is at bit 0 of bank 0 and
            // "CAB-NOL_SEL1" at bit 0 of bank 1.
            EXPECT_TRUE(bits.insert({e.Bank, e.BitAddress}).second) << e.Description;
            EXPECT_TRUE(c.banks.count(e.Bank)) << e.Description;
            EXPECT_GE(e.BitAddress, 0);
            EXPECT_LT(e.BitAddress, 256);
        }
    }
    const struct {
        const std::vector<vBitInfo>* map;
        const char* name;
        int bank, bit;
    } fields[] = {
        {&nimb::CabMemoryMap(), "C8_USB", 1, 240},
        {&nimb::CabMemoryMap(), "USM_LI-3", 1, 51},
        {&nimb::CabMemoryMap(), "SSGoutC5", 1, 30},
        {&nimb::CabMemoryMap(), "SSGout11", 1, 16},
        {&nimb::CabMemoryMap(), "CAB-NOL_SEL1", 1, 0},
        {&nimb::CabMemoryMap(), "LSM_LI-3", 0, 91},
        {&nimb::CabMemoryMap(), "SS7aux", 0, 116},
        {&nimb::CabMemoryMap(), "Cap3SarAccess", 0, 64},
        {&nimb::CabMemoryMap(), "C1", 0, 0},
        {&nimb::AuxMemoryMap(), "OscStart", 0, 132},
        {&nimb::AuxMemoryMap(), "En_ccclk0", 0, 104},
        {&nimb::AuxMemoryMap(), "Lut_offset", 1, 240},
        {&nimb::AuxMemoryMap(), "Fncdriver0<5-3>_ctrlbits", 1, 59},
        {&nimb::AuxMemoryMap(), "Sioblk2_ctrlbits", 1, 88},
        {&nimb::AuxMemoryMap(), "Synch_update2", 1, 9},
        {&nimb::AuxMemoryMap(), "IOCell7", 2, 160},
        {&nimb::AuxMemoryMap(), "IOCell4", 2, 64},
    };
    for (const auto& f : fields) {
        const vBitInfo* e = Find(*f.map, f.name);
        // Find gives null for an unknown name, so this has to stop the test before the entry is
        // read.
        ASSERT_TRUE(e) << f.name;
        EXPECT_EQ(e->Bank, f.bank) << f.name;
        EXPECT_EQ(e->BitAddress, f.bit) << f.name;
    }
    // The route index closes only switches that the CAB map names.
    for (const auto* table : {&nimb::Step2RouteLines(), &nimb::Step3RouteLines()})
        for (const std::string& row : *table) {
            // Ties two tables together: renaming a switch in a route row or in the CAB map alone
            // fails here.
            std::optional<RouteRow> r = ParseRouteRow(SplitIntoTokens(row, " "));
            ASSERT_TRUE(r);
            for (const std::string& s : r->switches)
                EXPECT_TRUE(Find(nimb::CabMemoryMap(), s)) << s;
        }
}

// Nine fields per row, every word a known code, every IO-cell connection one of the
// routing matrix, the op-amp and reference rows where the chip has them.
TEST(NimbTables, CandidateRowsAreWellFormed) {
    std::set<std::string> connections;
    for (const auto& c : nimb::RoutingMatrixConnections())
        connections.insert(c.ConnectionName);
    const auto& cabRows = nimb::CabIndexRows();
    const auto& cellRows = nimb::IOCellIndexRows();
    ASSERT_EQ(cabRows.size(), 304u);
    ASSERT_EQ(cellRows.size(), 490u);
    EXPECT_EQ(cabRows[8],
              "CL01 IOCell1 UNASSIGNED LI-6 IOCell1-LeftLocalIn1-LI_A UNASSIGNED 0 0 UNASSIGNED");
    EXPECT_EQ(cellRows.front(),
              "IOCell1 CL01 OPAMP1 IOCell1-LeftLocalOut1 none   UNASSIGNED 0 0 UNASSIGNED");
    EXPECT_EQ(cellRows.back(), "IOCell7 IOCellChopper UNASSIGNED IOCell7-RightLocalIn4-LI_B "
                               "IOCellChopper-RightLocalIn4-LI_B   UNASSIGNED 0 0 UNASSIGNED");
    std::map<std::string, int> ownOpAmpRows;
    for (const auto* rows : {&cabRows, &cellRows})
        for (const std::string& row : *rows) {
            TokenArray f = SplitIntoTokens(row, " ");
            // Nine words are required before fields are read by index. Repeated blanks yield no
            // empty word, so "none   UNASSIGNED" still counts as two.
            ASSERT_EQ(f.size(), 9u) << row;
            for (int i : {0, 1, 2, 5, 8})
                EXPECT_NE(nimb::GetLocationCode(f[i]), vEnums::OTHER) << row;
            for (int i : {3, 4}) {
                // Both conditions are needed to pick out a routing-matrix connection: "LI-6" has a
                // hyphen but no cell, and "none" has neither, so such entries are not looked up.
                if (f[i].find("IOCell") != std::string::npos &&
                    f[i].find('-') != std::string::npos) {
                    EXPECT_TRUE(connections.count(f[i])) << row;
                }
            }
            // Fields 5, 6 and 8 must be filled together or not at all. The row "... UNASSIGNED 0 0
            // UNASSIGNED" has no crossover, so field 6 must be "0" and field 8 "UNASSIGNED".
            const bool crossover = f[5] != "UNASSIGNED";
            EXPECT_EQ(crossover, f[6] != "0") << row;
            EXPECT_EQ(crossover, f[8] != "UNASSIGNED") << row;
            // Equal first and second fields mean a location using its own op-amp. The digit after
            // "OPAMP" picks the output, so OPAMP1 must go with "OA1Out".
            if (f[0] == f[1] && f[2].rfind("OPAMP", 0) == 0) {
                ++ownOpAmpRows[f[0]];
                EXPECT_EQ(f[3], "OA" + f[2].substr(5) + "Out") << row;
            }
            // A reference row only serves a reference source; it has no source location.
            if (f[2] == "POSREF" || f[2] == "NEGREF") {
                EXPECT_EQ(f[1], "UNASSIGNED") << row;
            }
            // Same-side IO-cell rows pair the same line on both cells.
            if (f[3].find("LocalIn") != std::string::npos &&
                f[4].find("LocalIn") != std::string::npos) {
                // Compares from the first hyphen on, leaving the cells themselves free to differ:
                // IOCell7 and IOCellChopper both give "-RightLocalIn4-LI_B".
                EXPECT_EQ(f[3].substr(f[3].find('-')), f[4].substr(f[4].find('-'))) << row;
            }
        }
    // Map equality also rejects extra keys, so an own op-amp row for an IO cell would fail as well
    // as a wrong count for a CAB.
    EXPECT_EQ(ownOpAmpRows,
              (std::map<std::string, int>{{"CL00", 2}, {"CL01", 2}, {"CL10", 2}, {"CL11", 2}}));
}

TEST(NimbTables, LocationCodesAndNames) {
    // Spelling matters: "Comp" and "COMP" both give 32, but "cl01" and "Iocell1" count as unknown
    // and give 82, as does the empty text.
    const std::pair<const char*, int> codes[] = {
        {"CL01", 1},       {"CL11", 2},       {"CL10", 3},           {"CL00", 4},
        {"Comp", 32},      {"COMP", 32},      {"IOCell1", 17},       {"IOCELL1", 17},
        {"IOCell7", 23},   {"IOCELL7", 23},   {"OPAMP1", 30},        {"OPAMP2", 31},
        {"UNASSIGNED", 0}, {"Unassigned", 0}, {"IOCellChopper", 24}, {"POSREF", 68},
        {"NEGREF", 69},    {"H2V", 79},       {"V2H", 80},           {"RIGHT", 76},
        {"LEFT", 75},      {"cl01", 82},      {"IOCell8", 82},       {"", 82},
        {"Iocell1", 82},
    };
    for (const auto& [text, code] : codes)
        EXPECT_EQ(nimb::GetLocationCode(text), code) << text;
    // The way back is narrower than the way in. Codes 24, 30 and 68 come from valid texts yet have
    // an empty name, so a code cannot always be turned back into its text; 32 gives "Comp", not
    // "COMP".
    const std::pair<int, const char*> names[] = {
        {1, "CL01"},  {2, "CL11"}, {3, "CL10"}, {4, "CL00"}, {17, "IOCell1"}, {23, "IOCell7"},
        {32, "Comp"}, {0, ""},     {24, ""},    {30, ""},    {68, ""},        {82, ""}};
    for (const auto& [code, name] : names)
        EXPECT_EQ(nimb::GetLocationName(code), name) << code;
}

} // namespace
