/*
 * Guards the shared keyword table as data and the lookups that run over it. A spelling leads to an
 * id, and the id then leads to a parameter count, a usage text and the first spelling, so the id
 * is the joint between the two directions. Lookups by id take the first matching row, which makes
 * row order part of the contract. Tables supplied by a caller go through the same search and end
 * at the record with id kw::EndOfTable.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>

#include "foundation/Keywords.h"
#include "foundation/ip_parse.h"

TEST(Keywords, TableEndsWithRecord9999) {
    const KeywordRecord* t = SharedKeywordTable();
    std::size_t n = KeywordTableSize();
    EXPECT_GT(n, 150u);
    // The size leaves out the end record, so index n is still a valid element: the end record
    // itself.
    EXPECT_EQ(t[n].id, kw::EndOfTable);
    EXPECT_EQ(FindKeywordRecord(kw::EndOfTable), nullptr);
}

TEST(Keywords, SpellingsAreUnique) {
    std::set<std::string> seen;
    const KeywordRecord* t = SharedKeywordTable();
    for (std::size_t i = 0; i < KeywordTableSize(); ++i) {
        ASSERT_NE(t[i].keyword, nullptr);
        // insert().second is false when the spelling is already in the set. A spelling with two
        // rows could resolve to only one of their ids.
        EXPECT_TRUE(seen.insert(t[i].keyword).second) << "duplicate spelling " << t[i].keyword;
        // A usage text may be empty but not null: the row dump further down appends it to a
        // std::string, which needs a real C string.
        ASSERT_NE(t[i].usage, nullptr);
    }
}

TEST(Keywords, SpellingsOfOneIdAreAdjacentAndShareParams) {
    std::map<int, int> params;
    const KeywordRecord* t = SharedKeywordTable();
    // This start value must differ from the first row's id, or the first run would not be recorded
    // in closed.
    int prev = -2;
    std::set<int> closed;
    for (std::size_t i = 0; i < KeywordTableSize(); ++i) {
        int id = t[i].id;
        if (id != prev) {
            // An id enters closed when its run begins, and later rows of that run skip this check.
            // For ids 7, 7, 8, 7 the last row starts a second run of 7, the insert fails and the
            // test reports it.
            EXPECT_TRUE(closed.insert(id).second) << "id " << id << " appears in two places";
            prev = id;
        }
        auto it = params.find(id);
        if (it != params.end()) {
            // Parameter counts are queried by id, so spellings that share an id cannot have counts
            // of their own.
            EXPECT_EQ(it->second, t[i].paramCount) << t[i].keyword;
        }
        params[id] = t[i].paramCount;
    }
}

TEST(Keywords, IdsFixedByTheFormats) {
    ip_parse p;
    // The ids are written as plain numbers, not as kw constants, so renumbering a constant shows
    // up here. Some spellings share an id, such as INPUT_IO_CELL and OUTPUT_IO_CELL with 7.
    struct {
        const char* kw;
        int id;
        int params;
    } cases[] = {
        {"MODULE:", 1, 0},
        {"ENDMODULE:", 2, 0},
        {"KD20_VERSION:", 3, 1},
        {"MODULE_NAME:", 4, 1},
        {"INPUT_IO_CELL", 7, 0},
        {"OUTPUT_IO_CELL", 7, 0},
        {"IOCELL_NIMB", 8, 0},
        {"NORMAL_IN_CHIP_MODULE", 9, 0},
        {"SIMULATION", 10, 0},
        {"NETLIST:", 27, 1},
        {"ENDNETLIST:", 35, 0},
        {"SUBNET:", 36, 0},
        {"INPUT:", 38, 6},
        {"DIGITAL_OUTPUT:", 53, 6},
        {"SUBNETOUTPUT:", 55, 1},
        {"DIALOGITEMS:", 56, 0},
        {"CCODE:", 67, 0},
        {"UTLFUNCTIONS:", 73, 0},
        {"FUNCTION:", 77, 1},
        {"ENDBODY:", 82, 0},
        {"MCUSTATE:", 83, 0},
        {"ENDMCUSTATE:", 84, 0},
        {"NOTETEXT:", 98, 1},
        {"SAVED_VARIABLES:", 101, 1},
        {"ENDSAVED_VARIABLES:", 102, 0},
        {"START_KV20_COMPOUND_WIRES:", 112, 0},
        {"END_KV20_COMPOUND_WIRES:", 113, 0},
        {"START_KV20_WIRE_MESH:", 114, 0},
        {"END_KV20_WIRE_MESH:", 115, 0},
        {"CLOCKA:", 116, 0},
        {"CLOCKF:", 121, 0},
        {"CHOPFROMCLOCKA:", 122, 0},
        {"CHOPFROMCLOCKD:", 125, 0},
        {"CLOCKRATIO:", 132, 3},
        {"DEPENDENCE:", 133, 1},
        {"MINSTEP:", 134, 0},
        {"MINSTEP", 134, 0},
        {"SIMSTEP:", 135, 1},
        {"FROMCLOCK:", 136, 0},
        {"LUT:", 137, 1},
        {"SARLUT:", 138, 1},
        {"counter", 139, 0},
        {"COUNTER:", 140, 2},
        {"LUT_VALUE:", 143, 1},
        {"LUT_LOAD:", 144, 1},
        {"IP_REVISION_ENTRY:", 150, 1},
        {"DOUBLEARRAY:", 156, 3},
        {"BEGIN_KD20_VIEWSAVE:", 165, 0},
        {"END_KD20_VIEWSAVE:", 166, 0},
        {"BEGIN_KD20_CHIPSAVE:", 167, 0},
        {"END_KD20_CHIPSAVE:", 168, 0},
        {"BEGIN_MCUSAVE:", 169, 0},
        {"END_MCUSAVE:", 170, 0},
        {"BEGIN_STATEDRIVEN_SAVE:", 171, 0},
        {"END_STATEDRIVEN_SAVE:", 172, 0},
        {"BEGIN_AUTOMATION_SAVE:", 173, 0},
        {"END_AUTOMATION_SAVE:", 174, 0},
        {"BEGIN_DESIGNRULE_SAVE:", 175, 0},
        {"END_DESIGNRULE_SAVE:", 176, 0},
        {"IPCHECKSUM:", 214, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p.GetKeywordId(c.kw), c.id) << c.kw;
        EXPECT_EQ(p.GetKeywordParamCount(c.id), c.params) << c.kw;
    }
    // These loops demand at least one row for each id in the range, including ids without a row in
    // cases, such as 68.
    for (int id = 67; id <= 84; ++id)
        EXPECT_FALSE(p.GetKeywordText(id).empty()) << id;
    for (int id = 116; id <= 121; ++id)
        EXPECT_FALSE(p.GetKeywordText(id).empty()) << id;
    for (int id = 165; id <= 176; ++id)
        EXPECT_FALSE(p.GetKeywordText(id).empty()) << id;
}

TEST(Keywords, UsageMessagesOfTheCamFormat) {
    ip_parse p;
    // Usage texts are compared character by character, so tabs and double blanks in a row matter.
    EXPECT_EQ(p.GetKeywordUsage(kw::MODULE), "FMT: MODULE: does not require any parameters");
    EXPECT_EQ(p.GetKeywordUsage(kw::MODULE_ID), "MODULE_ID:\t\trequires one parameter");
    EXPECT_EQ(p.GetKeywordUsage(kw::KDVERSION), "KDVERSION: requires one  parameter");
    EXPECT_EQ(p.GetKeywordUsage(kw::ENDMCUSTATE), "ENDMCUSTATE: does not requre any parameters");
    EXPECT_EQ(p.GetKeywordUsage(kw::KD20_VERSION), "KD20_VERSION: requires 1 parameter");
    EXPECT_EQ(p.GetKeywordUsage(kw::SAVED_VARIABLES),
              "SAVED_VARIABLES: Requires 1 parameter, example SAVED_VARIABLES: \"name\"");
    EXPECT_EQ(p.GetKeywordUsage(kw::IP_REVISION_HISTORY), "");
    EXPECT_EQ(p.GetKeywordUsage(kw::MINSTEP), " ");
    EXPECT_EQ(p.GetKeywordUsage(kw::FUNCTION), "FUNCTION: requires 1 parameter");
}

TEST(Keywords, FirstSpellingIsTheKeywordText) {
    ip_parse p;
    EXPECT_EQ(p.GetKeywordText(kw::TYPE_IOCELL), "IOCELL");
    EXPECT_EQ(p.GetKeywordText(kw::TYPE_STANDARD), "STANDARD");
    // Id 134 belongs to both "MINSTEP:" and "MINSTEP". The row with the colon must stay first, or
    // this text changes.
    EXPECT_EQ(p.GetKeywordText(kw::MINSTEP), "MINSTEP:");
    EXPECT_EQ(p.GetKeywordText(12345), "");
    // An unknown id gives -1 because 0 is a real count, as for MODULE:. An empty usage text does
    // not prove an id unknown, since IP_REVISION_HISTORY has one too.
    EXPECT_EQ(p.GetKeywordParamCount(12345), -1);
    EXPECT_EQ(p.GetKeywordUsage(12345), "");
    EXPECT_EQ(p.GetKeywordText(kw::EndOfTable), "");
}

TEST(Keywords, SavedVariableKeywordsAreInTheTable) {
    ip_parse p;
    for (const char* k :
         {"INTEGER_VARIABLE:", "DOUBLE_VARIABLE:", "STRING_VARIABLE:", "LONG_VARIABLE:",
          "STRING_VARIABLE_MULTI:", "STRING_VARIABLE_MULTI_CONT:", "VARIABLES_CHECKSUM:"})
        EXPECT_NE(p.GetKeywordId(k), -1) << k;
}

// Every row of the shared table (spelling, id, parameter count, usage text) against
// tests/golden/keyword_table.txt: the readers take the counts and the texts from here.
TEST(Keywords, EveryRowOfTheTableIsPinned) {
    // One line per row with four fields parted by tabs. A usage text may contain tabs itself, as
    // MODULE_ID's does, so the dump is compared whole and not split into fields.
    std::string actual;
    const KeywordRecord* t = SharedKeywordTable();
    for (std::size_t i = 0; i < KeywordTableSize(); ++i)
        actual += std::string(t[i].keyword) + "\t" + std::to_string(t[i].id) + "\t" +
                  std::to_string(t[i].paramCount) + "\t" + t[i].usage + "\n";
    const std::string golden = std::string(KV_TEST_DATA_DIR) + "/tests/golden/keyword_table.txt";
    // Binary mode keeps line ends as stored. The dump uses a bare \n, so a golden file with CRLF
    // line ends would not match.
    std::ifstream in(golden, std::ios::binary);
    if (!in) {
        // The fresh dump goes to a .new file beside the golden one and the test still fails, so a
        // missing golden file cannot pass unnoticed.
        std::ofstream(golden + ".new", std::ios::binary) << actual;
        FAIL() << "no golden file; wrote " << golden << ".new";
    }
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str());
}

// A table of the caller's own is searched to its end record, first match first.
TEST(Keywords, OwnTablesAreSearchedToTheirEnd) {
    // The end record has the spelling "END" here; the search stops on its id, not on an empty
    // spelling.
    static const KeywordRecord own[] = {
        {"FIRST:", 501, 0, "FIRST:"},
        {"SECOND:", 502, 2, "SECOND: a b"},
        {"AGAIN:", 502, 2, "AGAIN: a b"},
        {"END", kw::EndOfTable, 0, ""},
    };
    ASSERT_NE(FindKeywordRecord(502, own), nullptr);
    // Rows 2 and 3 both have id 502, and the earlier one wins. Searching by spelling still reaches
    // the later row: AGAIN: gives 502.
    EXPECT_STREQ(FindKeywordRecord(502, own)->keyword, "SECOND:");
    EXPECT_STREQ(FindKeywordRecord(501, own)->keyword, "FIRST:");
    EXPECT_EQ(FindKeywordRecord(503, own), nullptr);
    EXPECT_EQ(FindKeywordRecord(kw::EndOfTable, own), nullptr);
    EXPECT_EQ(FindKeywordId("AGAIN:", own), 502);
    // The caller's table replaces the shared one; a spelling missing from it is not looked up
    // there.
    EXPECT_EQ(FindKeywordId("MODULE:", own), kw::None);
}
