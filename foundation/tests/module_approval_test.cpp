/*
 * Covers the approval mark of a module, a 64-character text held in a line right after MODULE:.
 * GenerateModuleApproval edits an array of lines, while finding, computing and matching a mark
 * work on one joined text, so the tests generate, join, find and then match. Matching returns the
 * grade whose mark fits, 0 to 2, or -1. The cases fix which lines the mark covers and which
 * differences in layout it ignores.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "foundation/KvError.h"
#include "foundation/ModuleApproval.h"
#include "foundation/crypto.h"

namespace {
// Each call builds a new array, so a test can compare its edited lines with Module() again.
// MODULE: is at index 1, which puts a new mark line at index 2.
LineArray Module() {
    return {"KDVERSION: 2.0.0\n",
            "MODULE:\n",
            "MODULE_NAME: Gain Stage\n",
            "MODULE_ID: GainInv\n",
            "MODULE_SOURCE: Korvane\n",
            "CIRCUIT:\n",
            "NETLIST: main\n",
            "ENDNETLIST:\n",
            "ENDCIRCUIT:\n",
            "ENDMODULE:\n"};
}
// Adds no separator: the lines must bring their own line ends.
std::string Join(const LineArray& l) {
    std::string s;
    for (const auto& x : l)
        s += x;
    return s;
}
std::string WithoutCr(std::string s) {
    std::string o;
    for (char c : s)
        if (c != '\r')
            o += c;
    return o;
}
} // namespace

TEST(Crypto, HashTextIsSha256Hex) {
    EXPECT_EQ(crypto::HashText(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(crypto::HashText("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Both calls must hash the same three characters; the literal's terminating zero is not part
    // of the input.
    EXPECT_EQ(crypto::HashText("abc"), crypto::HashText(std::string("abc")));
    EXPECT_NE(crypto::HashText("abc"), crypto::HashText("abd"));
}

TEST(ModuleApproval, InsertsMarkThatTheReaderAccepts) {
    LineArray l = Module();
    GenerateModuleApproval(l, 0, true);
    ASSERT_EQ(l.size(), Module().size() + 1);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(l[2].rfind("MODULE_APPROVAL: ", 0), 0u);
    std::string text = Join(l);
    std::string mark = FindModuleApprovalMark(text);
    EXPECT_EQ(mark.size(), 64u);
    EXPECT_EQ(MatchModuleApprovalMark(text, mark), 0);
    // The text now contains the mark line, yet computing again gives the same mark. The header's
    // mark line is therefore outside what is hashed, and without that no stored mark could match.
    EXPECT_EQ(mark, ComputeModuleApprovalMark(text, 0));
}

TEST(ModuleApproval, RenewsExistingMarkAndDropsIpChecksum) {
    LineArray l = Module();
    l.insert(l.begin() + 3, "MODULE_APPROVAL: stale\n");
    l.insert(l.begin() + 4, "IPCHECKSUM: old\n");
    GenerateModuleApproval(l, 0, true);
    // Ten lines plus two old marks make twelve. Both old lines go and one new line comes in, which
    // leaves eleven.
    EXPECT_EQ(l.size(), Module().size() + 1);
    std::string text = Join(l);
    EXPECT_EQ(text.find("IPCHECKSUM:"), std::string::npos);
    EXPECT_EQ(MatchModuleApprovalMark(text, FindModuleApprovalMark(text)), 0);
    // Renewing again changes nothing.
    LineArray again = l;
    GenerateModuleApproval(again, 0, true);
    EXPECT_EQ(again, l);
}

TEST(ModuleApproval, ChangedBodyFailsTheTest) {
    LineArray l = Module();
    GenerateModuleApproval(l, 0, true);
    std::string mark = FindModuleApprovalMark(Join(l));
    // NETLIST: was at index 6 and moved to 7 when the mark line was inserted.
    l[7] = "NETLIST: other\n";
    EXPECT_EQ(MatchModuleApprovalMark(Join(l), mark), -1);
}

TEST(ModuleApproval, CarriageReturnsAndTrailingBlanksDoNotMatter) {
    LineArray l = Module();
    GenerateModuleApproval(l, 0, true);
    std::string mark = FindModuleApprovalMark(Join(l));
    LineArray crlf;
    for (std::string s : l) {
        s.pop_back();
        crlf.push_back(s + "  \r\n");
    }
    // A blank line inside the module must not change the mark either.
    crlf.insert(crlf.begin() + 5, "\r\n");
    EXPECT_EQ(MatchModuleApprovalMark(Join(crlf), mark), 0);
    // Removing only the carriage returns leaves the two blanks at each line end, so blanks are
    // tested on their own.
    EXPECT_EQ(MatchModuleApprovalMark(WithoutCr(Join(crlf)), mark), 0);
}

TEST(ModuleApproval, GradeVariantsAreDistinct) {
    std::string text = Join(Module());
    std::string m0 = ComputeModuleApprovalMark(text, 0), m1 = ComputeModuleApprovalMark(text, 1),
                m2 = ComputeModuleApprovalMark(text, 2);
    EXPECT_NE(m0, m1);
    EXPECT_NE(m1, m2);
    EXPECT_EQ(MatchModuleApprovalMark(text, m1), 1);
    EXPECT_EQ(MatchModuleApprovalMark(text, m2), 2);
    // A text without a mark yields "" from the finder, so an empty mark must match no grade.
    EXPECT_EQ(MatchModuleApprovalMark(text, ""), -1);
    EXPECT_EQ(ComputeModuleApprovalMark("no module here", 0), "");
}

TEST(ModuleApproval, NotApprovedLeavesLines) {
    LineArray l = Module();
    GenerateModuleApproval(l, 0, false);
    EXPECT_EQ(l, Module());
}

TEST(ModuleApproval, StartIndexAndErrors) {
    LineArray l = Module();
    // The start index is inclusive: index 1 is the MODULE: line itself.
    GenerateModuleApproval(l, 1, true);
    EXPECT_EQ(l[2].rfind("MODULE_APPROVAL: ", 0), 0u);

    // The complete pair after the first line does not help; an ENDMODULE: met before any MODULE:
    // is refused.
    LineArray endFirst = {"ENDMODULE:\n", "MODULE:\n", "ENDMODULE:\n"};
    try {
        GenerateModuleApproval(endFirst, 0, true);
        FAIL();
    } catch (const KvError& e) {
        EXPECT_STREQ(e.what(), "End of CAM found before Start of CAM.");
    }
    LineArray noEnd = {"MODULE:\n", "MODULE_ID: x\n"};
    EXPECT_THROW(GenerateModuleApproval(noEnd, 0, true), KvError);
    try {
        // With approval off the lines stay unchanged, but their form is still checked.
        GenerateModuleApproval(noEnd, 0, false);
        FAIL();
    } catch (const KvError& e) {
        EXPECT_STREQ(e.what(), "This is not a properly formatted CAM.");
    }
    LineArray empty;
    EXPECT_THROW(GenerateModuleApproval(empty, 0, true), KvError);
    LineArray past = Module();
    EXPECT_THROW(GenerateModuleApproval(past, 5, true), KvError); // no MODULE: after index 5
}

// The lines hold one module: its MODULE: line is the first, its ENDMODULE: line the last, and
// the mark lines are those of its header. A script between them that holds such lines is
// part of the body and stays as it is.
TEST(ModuleApproval, ScriptLinesInsideTheModuleAreBody) {
    LineArray l = Module();
    // Inserting at end() - 1 puts the script before the closing ENDMODULE:, so that line stays
    // last.
    l.insert(l.end() - 1,
             {"DIALOGEQUATIONS:\n", "MODULE:\n", "ENDMODULE:\n", "MODULE_APPROVAL: script\n",
              "IPCHECKSUM: script\n", "ENDDIALOGEQUATIONS:\n"});
    const LineArray before = l;
    GenerateModuleApproval(l, 0, false); // no refusal
    EXPECT_EQ(l, before);
    GenerateModuleApproval(l, 0, true);
    ASSERT_EQ(l.size(), before.size() + 1);
    EXPECT_EQ(l[2].rfind("MODULE_APPROVAL: ", 0), 0u) << "inserted after MODULE:";
    EXPECT_TRUE(std::equal(before.begin() + 2, before.end(), l.begin() + 3)) << "script kept";
    const std::string text = Join(l);
    const std::string mark = FindModuleApprovalMark(text);
    // "MODULE_APPROVAL: " has 17 characters, and the 64 characters of the mark follow.
    EXPECT_EQ(mark, l[2].substr(17, 64)) << "the header's mark, not the script's";
    EXPECT_EQ(MatchModuleApprovalMark(text, mark), 0);
    // The script's lines are covered by the mark.
    std::string edited = text;
    // Both texts are 18 characters long, so only the value changes. Unlike an IPCHECKSUM: line in
    // the header, this one counts as content.
    edited.replace(edited.find("IPCHECKSUM: script"), 18, "IPCHECKSUM: change");
    EXPECT_EQ(MatchModuleApprovalMark(edited, mark), -1);
    EXPECT_NE(ModuleApprovalBody(text).find("ENDMODULE:\nMODULE_APPROVAL: script\n"),
              std::string::npos);
}

TEST(ModuleApproval, ReaderPrefersIpChecksum) {
    std::string text = "MODULE:\nIPCHECKSUM:  abc \nMODULE_APPROVAL: def\nENDMODULE:\n";
    // IPCHECKSUM: wins when both lines are present, and the blanks around its value are dropped.
    EXPECT_EQ(FindModuleApprovalMark(text), "abc");
    EXPECT_EQ(FindModuleApprovalMark("MODULE:\nMODULE_APPROVAL: def\r\nENDMODULE:\n"), "def");
    EXPECT_EQ(FindModuleApprovalMark("MODULE:\nENDMODULE:\n"), "");
}
