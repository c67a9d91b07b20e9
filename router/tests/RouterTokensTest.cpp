// The router's tokenizer, number reading and component node parsing.
#include "router/RouterTokens.h"
#include "router/RouterModel.h"

#include <gtest/gtest.h>

using namespace router;

namespace {

// One input line with the tokens expected from it; the token order matters, since the whole arrays
// are compared.
struct SplitCase {
    const char* line;
    const char* separator;
    TokenArray tokens;
};

// Separator runs count as one and a trailing run adds no token, but a leading run leaves one empty
// token: "_a__b_" split at "_" gives "", "a", "b". An empty line gives no tokens at all, while
// three spaces give a single empty one. Tabs vanish even when the separator is a space, and a
// leading tab leaves no empty token.
TEST(SplitIntoTokens, SplitsAtRunsOfSeparators) {
    const SplitCase cases[] = {
        {"comp Comp CompOut  CompIn1  CompIn2",
         " ",
         {"comp", "Comp", "CompOut", "CompIn1", "CompIn2"}},
        {"lsb C7_LSB C7_BP C7_LSB_primaryNode C7_LSB_secondaryNode ",
         " ",
         {"lsb", "C7_LSB", "C7_BP", "C7_LSB_primaryNode", "C7_LSB_secondaryNode"}},
        {"", " ", {}},
        {"   ", " ", {""}},
        {"2 0 : GI-H2   LGIM-Out : LGIM_GI-H2",
         " ",
         {"2", "0", ":", "GI-H2", "LGIM-Out", ":", "LGIM_GI-H2"}},
        {"\tcap  C1\t C1_TP ", " ", {"cap", "C1", "C1_TP"}},
        {"_a__b_", "_", {"", "a", "b"}},
        {"ToInputCell1FromGHW1", "_", {"ToInputCell1FromGHW1"}},
        {"C3_LSB_primaryNode", "_", {"C3", "LSB", "primaryNode"}},
        {"aa ab", " ", {"aa", "ab"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitIntoTokens(c.line, c.separator), c.tokens) << '"' << c.line << '"';
}

// Leading blanks and a sign are accepted, and reading stops at the first character that is not a
// digit, so "  -5x" gives -5 and "12 3" gives 12. Text without a number gives 0, and values beyond
// the int range are clamped to its limits.
TEST(TextToInt, ReadsLikeTheDecimalConversion) {
    const std::pair<const char*, int> cases[] = {{"17", 17},
                                                 {"  -5x", -5},
                                                 {"+8", 8},
                                                 {"abc", 0},
                                                 {"", 0},
                                                 {"255", 255},
                                                 {"99999999999999", 2147483647},
                                                 {"-99999999999999", -2147483647 - 1},
                                                 {"12 3", 12}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(TextToInt(text), value) << '"' << text << '"';
}

struct NodesCase {
    const char* line;
    std::vector<std::string> nodes;
    int value;
};

// The second token is the component's name, so nodes start at the third. In "cap C1 a b 42" they
// are a and b, and 42 is the value, which stays 0 when absent. A comp's list ends before its clock
// token, so it may hold two or three nodes.
TEST(ParseNodes, ReadsNodesAndValueByType) {
    const NodesCase cases[] = {
        {"opamp OA1 OA1Out OA1In", {"OA1Out", "OA1In"}, 0},
        {"cap C1 a b 42", {"a", "b"}, 42},
        {"cap C1 a b", {"a", "b"}, 0},
        {"comp c1 out in clock4", {"out", "in"}, 0},
        {"comp c1 out in in2 clock4", {"out", "in", "in2"}, 0},
        {"dynswitch3 s m p q clock1 text", {"m", "p", "q"}, 0},
        {"dynswitch2 s m p clock1 text", {"m", "p"}, 0},
        {"LUT lut1 a b c", {}, 0},
        {"counter k1 a b c", {}, 0},
        {"SAR sar1 out in clock2", {"out", "in"}, 0},
    };
    for (const NodesCase& c : cases) {
        // Declared before the component, which keeps a pointer to this array, so the tokens
        // outlive it.
        TokenArray tokens = SplitIntoTokens(c.line, " ");
        vtComponent component;
        // Must be set before parsing, because the type decides how many tokens are read as nodes.
        component.vtType = tokens[0];
        component.ParseNodes(&tokens);
        EXPECT_EQ(component.vtNodes, c.nodes) << c.line;
        EXPECT_EQ(component.vtValue, c.value) << c.line;
        EXPECT_EQ(component.vtTokens, &tokens);
    }
}

TEST(ModelObjects, StartWithTheirDefaults) {
    vCab cab;
    EXPECT_EQ(cab.vmSarCamId, -99);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(cab.vmSelClk, (std::array<int, 3>{-1, -1, -1}));
    // ASSERT ends the test at the first nonzero entry instead of reporting up to 256 failures.
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(cab.vmUpperStaging[i] == 0 && cab.vmLowerStaging[i] == 0);
    EXPECT_EQ(cab.vmLIASourceCab, -1);
    EXPECT_EQ(cab.vmLIBSourceCamId, -1);
    vIOCell cell;
    // An output cell whose branch finds no input also still reads 0.
    EXPECT_EQ(cell.vmSelectedInput, 0);
    EXPECT_EQ(cell.vtPartner, nullptr);
}

} // namespace
