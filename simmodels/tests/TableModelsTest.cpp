// Look-up-table models and the table reader (ids 23, 33, 58, 65, 71).
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace simtest;

namespace {

// Runs single look-up-table models through Exec with a table text and a list of settings, and
// compares the formatted outputs exactly. The first tests pin down how the reader cuts a table
// text into entries, and the later ones build on that with a 256-entry ramp whose value reveals
// which entry was read. Suffixes _1 and _2 on a signal supply its earlier values, so one call can
// test a step in isolation. Feedback objects carry state from step to step instead, so the order
// of their calls matters.
const std::string kSmall = ";003;2;08;, 0.50000 -1.2500 2.00000";

// 256 entries k / 10, each a blank and eight characters.
std::string Ramp() {
    // The header must agree with the loop: 256 entries of width 09, one blank plus eight
    // characters. The largest value, 25.5, prints as 25.50000 and just fills the eight, so a
    // steeper ramp would shift every later entry.
    std::string t = ";256;2;09;,";
    char entry[16];
    for (int k = 0; k < 256; ++k) {
        std::snprintf(entry, sizeof entry, " %8.5f", k / 10.0);
        t += entry;
    }
    return t;
}

// The text of id 33 with Cbias 0 and Cout 3 for an input voltage: the entry itself.
std::string Entry(const std::string& table, double in2) {
    // Out is 3 * (entry - Cbias) / Cout, so Cout=3 cancels the factor 3. The result is still
    // limited to 4, so only small entries come back unchanged.
    return Exec(33, "CLOCKAPHASE1=1 Cout=3 In_CLOCKA_2=" + std::to_string(in2),
                {{"vtable_load", table}});
}

} // namespace

// The input selects an entry through a code: in2 * 128 / 3, rounded up and not below -127, plus
// 127. For example -2.953125 gives exactly -126, entry 1, and each further 0.0234375 V moves one
// entry on. A missing or malformed table, or an index past its end, reads as 0.
TEST(TableModels, TableReader) {
    EXPECT_EQ(Entry(kSmall, -3), "Out 0.5000000000");         // code -127: entry 0
    EXPECT_EQ(Entry(kSmall, -2.953125), "Out -1.2500000000"); // code -126: entry 1
    EXPECT_EQ(Entry(kSmall, -2.9296875), "Out 2.0000000000"); // entry 2
    EXPECT_EQ(Entry(kSmall, -2.90625), "Out 0.0000000000");   // past the last entry
    EXPECT_EQ(Entry("", -2.953125), "Out 0.0000000000");
    EXPECT_EQ(Entry("garbage without fields", -2.953125), "Out 0.0000000000");
    EXPECT_EQ(Entry(";003;2;00;, 0.50000 -1.2500 2.00000", -2.953125),
              "Out 0.0000000000");                                                // width 0
    // The width field, not the blanks, delimits entries. Entry 1 starts at the ninth character
    // after the comma and keeps what is left, -1.2, while entry 2 has no text at all and reads as
    // 0.
    EXPECT_EQ(Entry(";003;2;08;, 0.50000 -1.2", -2.953125), "Out -1.2000000000"); // cut short
    EXPECT_EQ(Entry(";003;2;08;, 0.50000 -1.2", -2.9296875), "Out 0.0000000000");
    // The first eight characters are " 1e1 000", which convert to 10 because the number ends at
    // the inner blank. 3 * 10 / 3 is then limited to 4.
    EXPECT_EQ(Entry(";003;2;08;, 1e1 0000 -1.2500 2.00000", -3),
              "Out 4.0000000000"); // atof reads 1e1
    EXPECT_EQ(Exec(33, "CLOCKAPHASE1=1 Cout=3 In_CLOCKA_2=-2.953125"),
              "Out 0.0000000000"); // no table
}

TEST(TableModels, TransferFunction) {
    const std::string ramp = Ramp();
    const Texts t{{"vtable_load", ramp}};
    EXPECT_EQ(Exec(33, "CLOCKAPHASE1=1 Cout=30 In_CLOCKA_2=0", t),
              "Out 1.2700000000"); // entry 127: 3 * 12.7 / 30
    // Rounding up shows here: 0.001 V gives 0.04, which becomes code 1, so any small positive
    // input already leaves entry 127.
    EXPECT_EQ(Exec(33, "CLOCKAPHASE1=1 Cout=30 In_CLOCKA_2=0.001", t),
              "Out 1.2800000000");                                                      // entry 128
    EXPECT_EQ(Exec(65, "CLOCKAPHASE1=1 Cout=30 In_CLOCKA_2=3", t), "Out 2.5500000000"); // entry 255
    EXPECT_EQ(Exec(65, "CLOCKAPHASE1=1 Cout=30 In_CLOCKA_2=-3", t), "Out 0.0000000000"); // entry 0
    EXPECT_EQ(Exec(33, "CLOCKAPHASE1=1 Cout=30 Cbias=1 In_CLOCKA_2=0.5", t),
              "Out 1.3900000000"); // entry 149: (3 * 14.9 - 3) / 30
    EXPECT_EQ(Exec(33, "CLOCKAPHASE1=1 Cout=1 In_CLOCKA_2=1", t), "Out 4.0000000000"); // limited
    // With CLOCKAPHASE1=0 no look-up takes place: hold=1 returns to zero and hold=2 repeats the
    // previous output. The held 6 in the next check is above 4, so the limit is not applied to a
    // held value.
    EXPECT_EQ(Exec(33, "CLOCKAPHASE1=0 hold=1 Out_CLOCKA_1=2", t), "Out 0.0000000000");
    EXPECT_EQ(Exec(65, "CLOCKAPHASE1=0 hold=2 Out_CLOCKA_1=6", t), "Out 6.0000000000");
}

// The entry is truncated to a whole gain, divided by Cout once per stage. Which input sample is
// used depends on both settings: pol=1 takes In_CLOCKA_1 for one stage and In_CLOCKA_0 for two,
// and pol=2 swaps them and negates the result. The two samples differ, 0.01 and 0.02, so that a
// mix-up shows.
TEST(TableModels, TableGain) {
    const std::string ramp = Ramp();
    const Texts t{{"vtable_load", ramp}};
    const std::string g =
        "CLOCKAPHASE1=1 Cout=1 Control_CLOCKA_2=1 In_CLOCKA_0=0.02 In_CLOCKA_1=0.01 ";
    const auto r = [&g](const char* more) { return g + more; };
    EXPECT_EQ(Exec(23, r("pol=1 stage=1 In_CLOCKA_2=1"), t),
              "Out 0.1700000000"); // entry 170: gain 17
    EXPECT_EQ(Exec(23, r("pol=1 stage=1 In_CLOCKA_2=0"), t),
              "Out 0.1600000000"); // entry 169: 16.9 -> 16
    EXPECT_EQ(Exec(23, r("pol=1 stage=2 In_CLOCKA_2=1"), t), "Out 4.0000000000"); // 17 * 0.02 * 17
    // Cout=17 makes each stage's gain 17 / 17 = 1, which keeps the two-stage result below the
    // limit and exposes the input sample itself.
    EXPECT_EQ(Exec(23, r("pol=1 stage=2 In_CLOCKA_2=1 Cout=17"), t), "Out 0.0200000000");
    EXPECT_EQ(Exec(23, r("pol=2 stage=1 In_CLOCKA_2=1"), t), "Out -0.3400000000");
    EXPECT_EQ(Exec(23, r("pol=2 stage=2 In_CLOCKA_2=1 Cout=17"), t), "Out -0.0100000000");
    EXPECT_EQ(Exec(23, "CLOCKAPHASE1=0 hold=1 Out_CLOCKA_1=1", t), "Out 0.0000000000");
    EXPECT_EQ(Exec(23, "CLOCKAPHASE1=0 hold=2 Out_CLOCKA_1=1", t), "Out 1.0000000000");
    // An entry of 2.9 is the gain 2.
    std::string twoNine = ";256;2;08;,";
    for (int k = 0; k < 256; ++k)
        twoNine += " 2.90000";
    EXPECT_EQ(
        Exec(23, "CLOCKAPHASE1=1 pol=1 stage=1 Cout=1 In_CLOCKA_1=0.5", {{"vtable_load", twoNine}}),
        "Out 1.0000000000");
}

TEST(TableModels, SteppingGenerator) {
    const std::string ramp = Ramp();
    const Texts t{{"vtable_load", ramp}};
    EXPECT_EQ(Exec(58, "CLOCKAPHASE1=1 outp=1 cnt1=5 count_CLOCKA_1=2 Cout=30", t),
              "Out 0.0300000000 count 3.0000000000");
    EXPECT_EQ(Exec(58, "CLOCKAPHASE1=1 outp=1 cnt1=5 count_CLOCKA_1=5 Cout=30", t),
              "Out 0.0000000000 count 0.0000000000");
    EXPECT_EQ(Exec(58, "CLOCKAPHASE1=0 outp=1 hold=1 count_CLOCKA_1=2 Out_CLOCKA_1=1", t),
              "Out 0.0000000000 count 2.0000000000");
    EXPECT_EQ(Exec(58, "CLOCKAPHASE1=0 outp=1 hold=2 count_CLOCKA_1=2 Out_CLOCKA_1=7", t),
              "Out 7.0000000000 count 2.0000000000");
    // With outp=2 the generator also steps while CLOCKAPHASE1 is 0. The stored 2.7 is cut to 2
    // before the increment, giving 3, and the bias makes (3 * 0.3 - 3) / 30 = -0.07.
    EXPECT_EQ(Exec(58, "CLOCKAPHASE1=0 outp=2 cnt1=5 count_CLOCKA_1=2.7 Cbias=1 Cout=30", t),
              "Out -0.0700000000 count 3.0000000000");
    EXPECT_EQ(Exec(58, "CLOCKAPHASE1=1 cnt1=9 count_CLOCKA_1=-5 Cout=1", t),
              "Out 0.0000000000 count -4.0000000000");

    // Driven step by step: 1, 2, 3, 0, 1, ... through the table.
    Feedback f(58, "outp=1 cnt1=3 Cout=30", t);
    // The wrap comes after cnt1 itself has been used, so cnt1=3 gives a period of four steps.
    const int counts[] = {1, 2, 3, 0, 1, 2, 3, 0, 1};
    for (const int c : counts)
        EXPECT_EQ(f.Step("CLOCKAPHASE1=1"), "Out " + V(3 * (c / 10.0) / 30) + " count " + V(c));
}

TEST(TableModels, TwoOutputGenerator) {
    const std::string ramp = Ramp();
    const Texts t{{"vtable_load", ramp}};
    // Settings appended by the lambda come later in the text and override these, so the checks can
    // change ctrl or hyst. The trailing blank keeps the two parts separate. OutState_CLOCKA_2=-5
    // makes a high comparator look like a rising edge, which raises Reset.
    const std::string hold =
        "CLOCKAPHASE1=0 outp=1 dual=2 ctrl=2 hyst=1 count_CLOCKA_1=4 whichOutput_CLOCKA_1=1 "
        "Out_CLOCKA_1=0.5 Out2_CLOCKA_1=0.25 OutState_CLOCKA_1=1 OutState_CLOCKA_2=-5 ";
    const auto h = [&hold](const char* more) { return hold + more; };
    const std::string run = "CLOCKAPHASE1=1 outp=1 dual=2 ctrl=2 cnt1=5 Cout=30 count_CLOCKA_1=2 "
                            "Out_CLOCKA_2=0.75 Out2_CLOCKA_2=-0.75 OutState_CLOCKA_1=5 ";
    const auto r = [&run](const char* more) { return run + more; };
    EXPECT_EQ(Exec(71, h("hold=2 Control_CLOCKA_2=0.5"), t),
              "Out 0.5000000000 count 4 whichOutput 1 Out2 0.2500000000 OutState 5.0000000000 "
              "Reset 5.0000000000");
    // The hold mode affects only the two outputs; the comparator and its Reset still run.
    EXPECT_EQ(Exec(71, h("hold=1 Control_CLOCKA_2=0.5"), t),
              "Out 0.0000000000 count 4 whichOutput 1 Out2 0.0000000000 OutState 5.0000000000 "
              "Reset 5.0000000000");
    EXPECT_EQ(Exec(71, h("hold=2 Control_CLOCKA_2=0.5 OutState_CLOCKA_2=5"), t),
              "Out 0.5000000000 count 4 whichOutput 1 Out2 0.2500000000 OutState 5.0000000000 "
              "Reset -5.0000000000");
    EXPECT_EQ(Exec(71, h("hold=2 Control_CLOCKA_2=-0.5"), t),
              "Out 0.5000000000 count 4 whichOutput 1 Out2 0.2500000000 OutState -5.0000000000 "
              "Reset -5.0000000000");
    // The control of 0.03 lies inside the hysteresis band, so OutState keeps its previous 1. That
    // positive value still counts as high against the earlier -5, hence the Reset pulse.
    EXPECT_EQ(Exec(71, h("hold=2 hyst=4 Control_CLOCKA_2=0.03"), t),
              "Out 0.5000000000 count 4 whichOutput 1 Out2 0.2500000000 OutState 1.0000000000 "
              "Reset 5.0000000000");
    EXPECT_EQ(Exec(71, h("hold=2 ctrl=3 Reference_CLOCKA_2=1 Control_CLOCKA_2=0.5"), t),
              "Out 0.5000000000 count 4 whichOutput 1 Out2 0.2500000000 OutState -5.0000000000 "
              "Reset -5.0000000000");
    // The internal reference has size 3 * 1 / 3 = 1 and is negative for vref=-1, so a control of
    // -0.5 lies above it.
    EXPECT_EQ(Exec(71, h("hold=2 ctrl=4 C1=3 C2=1 vref=-1 Control_CLOCKA_2=-0.5"), t),
              "Out 0.5000000000 count 4 whichOutput 1 Out2 0.2500000000 OutState 5.0000000000 "
              "Reset 5.0000000000");
    // ctrl 0 is not 1: the comparator runs, on the internal reference 3 C2/C1 = 1.
    EXPECT_EQ(Exec(71, h("hold=2 ctrl=0 C1=3 C2=1 vref=1 Control_CLOCKA_2=0.5"), t),
              "Out 0.5000000000 count 4 whichOutput 1 Out2 0.2500000000 OutState -5.0000000000 "
              "Reset -5.0000000000");
    EXPECT_EQ(Exec(71, h("hold=2 ctrl=1 dual=1 Control_CLOCKA_2=0.5"), t),
              "Out 0.5000000000 count 4 whichOutput 1");
    // Counting: the second output takes the entry when it is its turn.
    EXPECT_EQ(Exec(71, r("whichOutput_CLOCKA_1=1"), t),
              "Out 0.7500000000 count 3 whichOutput 2 Out2 0.0300000000 OutState 5.0000000000 "
              "Reset -5.0000000000");
    // whichOutput flips before the entry is assigned: coming from 2 it becomes 1, so Out takes the
    // entry and Out2 repeats its value from two instants back. With dual=1 Out takes the entry on
    // either turn.
    EXPECT_EQ(Exec(71, r("whichOutput_CLOCKA_1=2"), t),
              "Out 0.0300000000 count 3 whichOutput 1 Out2 -0.7500000000 OutState 5.0000000000 "
              "Reset -5.0000000000");
    EXPECT_EQ(Exec(71, r("dual=1 whichOutput_CLOCKA_1=1"), t),
              "Out 0.0300000000 count 3 whichOutput 2 OutState 5.0000000000 Reset -5.0000000000");
    EXPECT_EQ(Exec(71, r("count_CLOCKA_1=5"), t),
              "Out 0.7500000000 count 0 whichOutput 2 Out2 0.0000000000 OutState 5.0000000000 "
              "Reset -5.0000000000");
    // While the count is negative neither output takes an entry. Both repeat their values from two
    // instants back, and these are limited, so 5 becomes 4.
    EXPECT_EQ(Exec(71, r("count_CLOCKA_1=-3 Out_CLOCKA_2=5"), t),
              "Out 4.0000000000 count -2 whichOutput 2 Out2 -0.7500000000 OutState 5.0000000000 "
              "Reset -5.0000000000");
    // A Reset from the previous instant acts after the step's own look-up: entry 3 still reaches
    // Out2, and only then are count and whichOutput set to -2 and 1. With outp=2 they restart at
    // -3 and 2, and with ctrl=1 the pulse is ignored.
    EXPECT_EQ(Exec(71, r("Reset_CLOCKA_1=5"), t),
              "Out 0.7500000000 count -2 whichOutput 1 Out2 0.0300000000 OutState 5.0000000000 "
              "Reset -5.0000000000");
    EXPECT_EQ(Exec(71, r("Reset_CLOCKA_1=5 outp=2 CLOCKAPHASE1=0"), t),
              "Out 0.7500000000 count -3 whichOutput 2 Out2 0.0300000000 OutState 5.0000000000 "
              "Reset -5.0000000000");
    EXPECT_EQ(Exec(71, r("Reset_CLOCKA_1=5 ctrl=1"), t),
              "Out 0.7500000000 count 3 whichOutput 2 Out2 0.0300000000");
}

// A triggered restart fed back step by step: the Reset pulse restarts the count at -2 (after
// that step's entry), and the output holds its value two instants back until entry 0.
TEST(TableModels, TriggeredRestartSequence) {
    const std::string ramp = Ramp();
    // cnt1=200 keeps the ordinary wrap out of reach, so only the trigger can restart the count.
    // With dual=1 each entry appears on Out while whichOutput still alternates.
    Feedback f(71, "outp=1 dual=1 ctrl=2 hyst=1 cnt1=200 Cout=30 hold=2", {{"vtable_load", ramp}});
    // The pulse depends on OutState two instants back, which at the second step is still this
    // initial value, so it has to start low.
    f.Init("OutState", -5);
    f.Init("count", 10);
    const struct {
        int ph;
        double control;
        const char* expected;
    } steps[] = {
        {1, -1,
         "Out 0.1100000000 count 11 whichOutput 2 OutState -5.0000000000 Reset -5.0000000000"},
        {0, 1, "Out 0.1100000000 count 11 whichOutput 2 OutState 5.0000000000 Reset 5.0000000000"},
        {1, 1, "Out 0.1200000000 count -2 whichOutput 1 OutState 5.0000000000 Reset -5.0000000000"},
        {0, 1, "Out 0.1200000000 count -2 whichOutput 1 OutState 5.0000000000 Reset -5.0000000000"},
        {1, 1, "Out 0.1200000000 count -1 whichOutput 2 OutState 5.0000000000 Reset -5.0000000000"},
        {0, 1, "Out 0.1200000000 count -1 whichOutput 2 OutState 5.0000000000 Reset -5.0000000000"},
        {1, 1, "Out 0.0000000000 count 0 whichOutput 1 OutState 5.0000000000 Reset -5.0000000000"},
        {0, 1, "Out 0.0000000000 count 0 whichOutput 1 OutState 5.0000000000 Reset -5.0000000000"},
        {1, 1, "Out 0.0100000000 count 1 whichOutput 2 OutState 5.0000000000 Reset -5.0000000000"},
    };
    // The rows must run in order, since each step reads the results of the ones before it.
    for (const auto& s : steps)
        EXPECT_EQ(f.Step("CLOCKAPHASE1=" + std::to_string(s.ph) +
                         " Control_CLOCKA_2=" + std::to_string(s.control)),
                  s.expected);
}
