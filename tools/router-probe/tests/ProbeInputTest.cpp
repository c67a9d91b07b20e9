// The reader of router-probe's input form: every problem with its line and exact text (the
// driver refuses a file with the first of them), and what the reader keeps of a damaged text
// for the fuzzing harnesses.
#include "tools/router-probe/ProbeInput.h"

#include "router/ChipTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace probe;

namespace {

std::vector<std::string> Problems(const ProbeInput& input) {
    std::vector<std::string> texts;
    for (const ProbeProblem& p : input.problems)
        texts.push_back(std::to_string(p.line) + ": " + p.text);
    return texts;
}

// Each case pairs a text with its complete list of problems, so a surplus message fails as surely
// as a missing one. Reading goes on after a problem: five bad lines in one text give five entries,
// in line order.
TEST(ProbeInputReader, EveryProblemWithItsLine) {
    struct Case {
        const char* text;
        std::vector<std::string> problems;
    };
    // "0: no part line" comes last although its number is the lowest, and a part line with an
    // unknown number does not count as one, so "part KV999" gives two problems. A sub-netlist's
    // body is consumed even when its header is refused: after "subnetlist one" the lines "x" and
    // "end" bring no "unknown directive". The closing word must match exactly, since "end " with a
    // trailing space leaves the section open. For a CAB only the number after "cab" has a range;
    // "locked -1" passes, while "2x" fails because the whole word must be a number.
    const Case cases[] = {
        {"part KV641R4\n", {}},
        {"# args: --inputs\n\n   \npart KV672R4\n", {}},
        {"part KV999\n", {"1: unknown part number \"KV999\"", "0: no part line"}},
        {"part\n", {"1: unknown part number \"\"", "0: no part line"}},
        {"cab 1 locked 0 hwloc 0\n", {"0: no part line"}},
        {"part KV641R4\nflip 3\n", {"2: unknown directive \"flip\""}},
        {"part KV641R4\nPart KV641R4\n", {"2: unknown directive \"Part\""}},
        // The CAB record: its number 1 to 4, both words, three numbers.
        {"part KV641R4\ncab 0 locked 0 hwloc 0\ncab 5 locked 0 hwloc 0\n",
         {"2: expected \"cab <1-4> locked <n> hwloc <n>\"",
          "3: expected \"cab <1-4> locked <n> hwloc <n>\""}},
        {"part KV641R4\ncab 1 lock 0 hwloc 0\ncab 1 locked x hwloc 0\ncab 1 locked 0 hw 0\n"
         "cab 1 locked 0 hwloc 2x\ncab 1 locked 0\n",
         {"2: expected \"cab <1-4> locked <n> hwloc <n>\"",
          "3: expected \"cab <1-4> locked <n> hwloc <n>\"",
          "4: expected \"cab <1-4> locked <n> hwloc <n>\"",
          "5: expected \"cab <1-4> locked <n> hwloc <n>\"",
          "6: expected \"cab <1-4> locked <n> hwloc <n>\""}},
        {"part KV641R4\ncab 1 locked 2 hwloc 3\ncab 4 locked -1 hwloc 9\n", {}},
        // Sub-netlists: after a CAM, with a CAB number, up to "end" (whose line the text's last
        // is when it is missing).
        {"part KV641R4\nsubnetlist 1\nend\n", {"2: subnetlist before any cam"}},
        {"part KV641R4\ncam c\nsubnetlist one\nx\nend\n", {"3: expected \"subnetlist <cab>\""}},
        {"part KV641R4\ncam c\nsubnetlist\nend\n", {"3: expected \"subnetlist <cab>\""}},
        {"part KV641R4\ncam c\nsubnetlist 1\ncap c a b\n\n",
         {"5: subnetlist without \"end\""}},
        {"part KV641R4\ncam c\nsubnetlist 1\nend \n", {"4: subnetlist without \"end\""}},
        {"part KV641R4\ncam c\nsubnetlist 0\n   end\nsubnetlist 7\nend\n", {}},
        // Look-up values: after a sub-netlist, numbers only.
        {"part KV641R4\nlut 1 2\n", {"2: lut before any subnetlist"}},
        {"part KV641R4\ncam c\nsubnetlist 1\nend\nlut 1 x 3 4.5\n",
         {"5: look-up value \"x\" is not a number", "5: look-up value \"4.5\" is not a number"}},
        // Bits: bank 0 to 23, bit 0 to 255.
        {"part KV641R4\nsetbit 0 0\nsetbit 23 255\n", {}},
        {"part KV641R4\nsetbit 24 0\nsetbit 0 256\nsetbit -1 0\nsetbit 0\nsetbit a 1\n",
         {"2: expected \"setbit <bank 0-23> <bit 0-255>\"",
          "3: expected \"setbit <bank 0-23> <bit 0-255>\"",
          "4: expected \"setbit <bank 0-23> <bit 0-255>\"",
          "5: expected \"setbit <bank 0-23> <bit 0-255>\"",
          "6: expected \"setbit <bank 0-23> <bit 0-255>\""}},
        // Lines end in "\r\n" as well; a sub-netlist's lines count.
        {"part KV641R4\r\ncam c\r\nsubnetlist 1\r\na\r\nb\r\nend\r\nbad\r\n",
         {"7: unknown directive \"bad\""}},
    };
    // The text is streamed on failure because the table's cases have no names of their own.
    for (const Case& c : cases)
        EXPECT_EQ(Problems(ReadProbeInput(c.text)), c.problems) << c.text;
}

// The three shapes of the driver's message: an empty string when there is no problem, "path:line:
// text" for a problem with a line, and "path: text" when the line is 0, so that no ":0" is shown.
TEST(ProbeInputReader, FirstProblemAsTheDriverReportsIt) {
    EXPECT_EQ(FirstProblemText(ReadProbeInput("part KV641R4\n"), "in.txt"), "");
    EXPECT_EQ(FirstProblemText(ReadProbeInput("part KV641R4\ncam c\nsubnetlist\n"), "in.txt"),
              "in.txt:3: expected \"subnetlist <cab>\"");
    EXPECT_EQ(FirstProblemText(ReadProbeInput("cam c\n"), "a/in.txt"), "a/in.txt: no part line");
}

// One text uses every directive, with uneven spacing and bare forms, to pin down how much of each
// line is kept and which record it is attached to.
TEST(ProbeInputReader, WhatAWholeFileSays) {
    const ProbeInput input = ReadProbeInput("# args: --placement\n"
                                            "part KV672R4\n"
                                            "circuit   /x/y z.kd2\n"
                                            "cab 2 locked 1 hwloc 4\n"
                                            "cam   Gain Inv\n"
                                            "subnetlist 2\n"
                                            "  opamp OA1 out in\n"
                                            "\n"
                                            "end\n"
                                            "lut 1 -2 300\n"
                                            "cam\n"
                                            "subnetlist 0\n"
                                            "end\n"
                                            "iocell  IOCell1 in 1 1 in\n"
                                            "wire 1 1 out  2 1 in\n"
                                            "wire\n"
                                            "setbit 3 17\n");
    EXPECT_TRUE(input.problems.empty());
    EXPECT_TRUE(input.havePart);
    EXPECT_EQ(input.chip.partNumber, "KV672R4");
    // The type is compared with the router's own table rather than a literal, so the test holds if
    // the table's types change.
    EXPECT_EQ(input.chip.type, router::FindChipTypeByPartNumber("KV672R4")->type);
    // The path is the rest of the line: the blanks before it go, the one inside it stays.
    EXPECT_EQ(input.circuitPath, "/x/y z.kd2");
    EXPECT_EQ(input.chip.GetNumOfCamsLockedInPositionInCab(2), 1);
    EXPECT_EQ(input.chip.GetCabHwLoc(2), 4);
    // CAB 1 has no line in the text, and its location reads 0.
    EXPECT_EQ(input.chip.GetCabHwLoc(1), 0);
    ASSERT_EQ(input.cams.size(), 2u);
    EXPECT_EQ(input.cams[0].name, "Gain Inv");
    // A bare "cam" still opens a CAM, with an empty name; dropping it would shift the indices that
    // the sub-netlists refer to.
    EXPECT_EQ(input.cams[1].name, "");
    ASSERT_EQ(input.subNetLists.size(), 2u);
    // The field cam is a zero-based index into input.cams and names the CAM opened last before the
    // sub-netlist, whereas cab is the number as written.
    EXPECT_EQ(input.subNetLists[0].cam, 0u);
    EXPECT_EQ(input.subNetLists[0].cab, 2);
    // Body lines are kept verbatim, with indentation and blank lines, and the closing "end" is not
    // among them.
    EXPECT_EQ(input.subNetLists[0].lines, (std::vector<std::string>{"  opamp OA1 out in", ""}));
    // The lut line belongs to the sub-netlist before it. hasLut tells one with look-up values from
    // one without, as the second shows below.
    EXPECT_TRUE(input.subNetLists[0].hasLut);
    EXPECT_EQ(input.subNetLists[0].lut, (std::vector<int>{1, -2, 300}));
    EXPECT_EQ(input.subNetLists[1].cam, 1u);
    EXPECT_EQ(input.subNetLists[1].cab, 0);
    EXPECT_FALSE(input.subNetLists[1].hasLut);
    EXPECT_EQ(input.ioCellLines, std::vector<std::string>{"IOCell1 in 1 1 in"});
    // Only the blanks after the directive are dropped; the double space inside stays. A bare
    // "wire" is kept as an empty entry instead of being skipped.
    EXPECT_EQ(input.wireLines, (std::vector<std::string>{"1 1 out  2 1 in", ""}));
    EXPECT_EQ(input.setBits, (std::vector<std::pair<int, int>>{{3, 17}}));
}

// The fuzzing harnesses route what a damaged text still says.
TEST(ProbeInputReader, WhatADamagedTextKeeps) {
    const ProbeInput input = ReadProbeInput("part KV642R2\n"
                                            "part KV999\n"
                                            "subnetlist 3\n"
                                            "a\n"
                                            "end\n"
                                            "lut 5 x 6\n"
                                            "cab 9 locked 0 hwloc 0\n"
                                            "cam c\n"
                                            "subnetlist 2x\n"
                                            "b\n");
    EXPECT_EQ(input.problems.size(), 6u);
    EXPECT_EQ(input.chip.partNumber, "KV642R2"); // the unknown part keeps the one before
    ASSERT_EQ(input.cams.size(), 2u);             // a CAM without a name for the first
    EXPECT_EQ(input.cams[0].name, "");
    ASSERT_EQ(input.subNetLists.size(), 2u);
    EXPECT_EQ(input.subNetLists[0].cab, 3);
    // The bad word is left out and the values around it close up, so 6 moves from third place to
    // second.
    EXPECT_EQ(input.subNetLists[0].lut, (std::vector<int>{5, 6}));
    EXPECT_EQ(input.subNetLists[1].cam, 1u);
    EXPECT_EQ(input.subNetLists[1].cab, 0); // not handed in
    // The text ends before "end", yet the lines read so far are kept.
    EXPECT_EQ(input.subNetLists[1].lines, std::vector<std::string>{"b"});
    EXPECT_EQ(input.chip.GetCabHwLoc(4), 0);
    EXPECT_FALSE(ReadProbeInput("").havePart);
}

} // namespace
