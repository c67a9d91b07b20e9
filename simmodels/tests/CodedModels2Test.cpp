// Coded-capacitor stages and the successive-approximation converters (ids 74, 75, 76, 77, 89,
// 92, 102, 106, 107, 114, 129, 130, 132, 133).
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

using namespace simtest;

namespace {

// 256 entries k / 10, each a blank and eight characters.
std::string Ramp() {
    // The header comes first and the entries follow it directly, with no separator other than the
    // blank that begins each of them.
    std::string t = ";256;2;09;,";
    // An entry takes nine characters and the terminator, so 10 of the 16 bytes are used.
    char entry[16];
    for (int k = 0; k < 256; ++k) {
        // Width 8 with five decimals keeps the columns fixed: entry 0 is padded to eight
        // characters, and the largest, entry 255, prints as 25.50000. A value of 100 or more would
        // need nine characters and shift the entries after it.
        std::snprintf(entry, sizeof entry, " %8.5f", k / 10.0);
        t += entry;
    }
    return t;
}

} // namespace

// The control voltage becomes a signed code, and the entry read is 128 + code, one less when In[2]
// is not positive. Control 1.5 gives code 64 and entry 192, which holds 19.2; the gain is its
// whole part, so Out is 0.1*19/1 = 1.9. Dropping the fraction is also why entries 254 and 255,
// holding 25.4 and 25.5, lead to the same Out of 0.25.
TEST(CodedModels2, TableGainAtTheThreeVoltScale) {
    // The comparison is on text, so the minus sign in -0.0000000000 counts: in the pol 2 rows the
    // gain is 0, but the inverted sign must still show. The second row keeps 7 although the limit
    // is 3, because the limit acts on phase 1 results and not on a held output.
    const struct {
        const char* what;
        const char* inputs;
        const char* expected;
    } cases[] = {
        {"off phase hold 1 gives 0", "CLOCKAPHASE1=0 hold=1 Out_CLOCKA_1=7", "Out 0.0000000000"},
        {"off phase holds unlimited", "CLOCKAPHASE1=0 hold=2 Out_CLOCKA_1=7", "Out 7.0000000000"},
        {"control 2.994 is code 127, entry 255, gain 25",
         "CLOCKAPHASE1=1 pol=1 stage=1 Control_CLOCKA_2=2.994 In_CLOCKA_2=1 In_CLOCKA_1=0.01 "
         "Cout=1",
         "Out 0.2500000000"},
        {"entry 254 when In[2] is not positive",
         "CLOCKAPHASE1=1 pol=1 stage=1 Control_CLOCKA_2=2.994 In_CLOCKA_2=0 In_CLOCKA_1=0.01 "
         "Cout=1",
         "Out 0.2500000000"},
        {"control 1.5 is code 64, entry 192, gain 19",
         "CLOCKAPHASE1=1 pol=1 stage=1 Control_CLOCKA_2=1.5 In_CLOCKA_2=1 In_CLOCKA_1=0.1 Cout=1",
         "Out 1.9000000000"},
        {"pol 1 stage 2 squares the gain",
         "CLOCKAPHASE1=1 pol=1 stage=2 Control_CLOCKA_2=-2.8 In_CLOCKA_2=1 In_CLOCKA_0=0.25 Cout=2",
         "Out 0.0000000000"},
        {"pol 2 stage 1",
         "CLOCKAPHASE1=1 pol=2 stage=1 Control_CLOCKA_2=-2.8 In_CLOCKA_2=-1 In_CLOCKA_0=0.25 "
         "Cout=2",
         "Out -0.0000000000"},
        {"pol 2 stage 2",
         "CLOCKAPHASE1=1 pol=2 stage=2 Control_CLOCKA_2=-2.8 In_CLOCKA_2=-1 In_CLOCKA_1=0.25 "
         "Cout=2",
         "Out -0.0000000000"},
        {"limited to 3",
         "CLOCKAPHASE1=1 pol=1 stage=1 Control_CLOCKA_2=2 In_CLOCKA_2=1 In_CLOCKA_1=1 Cout=1",
         "Out 3.0000000000"},
        {"control -2.994 reads entry 0, gain 0",
         "CLOCKAPHASE1=1 pol=1 stage=1 Control_CLOCKA_2=-2.994 In_CLOCKA_2=0 In_CLOCKA_1=1 Cout=1",
         "Out 0.0000000000"},
    };
    // The table travels beside the numeric inputs as a text with the name vtable_load, and the
    // same object serves every call that needs a table.
    const Texts texts{{"vtable_load", Ramp()}};
    // The rows are independent, so EXPECT lets the rest run after a failure, and the description
    // printed with it names the row.
    for (const auto& c : cases)
        EXPECT_EQ(Exec(102, c.inputs, texts), c.expected) << c.what;
    // 75 computes as 23: the full scale of 3 V, the limit 4.
    EXPECT_EQ(Exec(75,
                   "CLOCKAPHASE1=1 pol=1 stage=1 Control_CLOCKA_2=3 In_CLOCKA_2=1 "
                   "In_CLOCKA_1=0.1 Cout=1",
                   texts),
              "Out 2.5000000000");
    // At the lower end of the scale the entry is below 1.0, so its whole part is 0 and even an
    // input of 1 gives no output.
    EXPECT_EQ(Exec(75,
                   "CLOCKAPHASE1=1 pol=1 stage=1 Control_CLOCKA_2=-3 In_CLOCKA_2=1 "
                   "In_CLOCKA_1=1 Cout=1",
                   texts),
              "Out 0.0000000000");
    // Gain 25 on an input of 1 would be 25. Id 102 stops at 3 in its own limit row, while this id
    // must stop at 4.
    EXPECT_EQ(Exec(75,
                   "CLOCKAPHASE1=1 pol=1 stage=1 Control_CLOCKA_2=3 In_CLOCKA_2=1 "
                   "In_CLOCKA_1=1 Cout=1",
                   texts),
              "Out 4.0000000000");
    EXPECT_EQ(Exec(102, "CLOCKAPHASE1=1 pol=1 stage=1 Control_CLOCKA_2=1 In_CLOCKA_2=1 "
                        "In_CLOCKA_1=1 Cout=1"),
              "Out 0.0000000000"); // no table: every entry reads 0
}

// The coded stages cut a voltage toward zero to a code of at most 127 and count it twice. On the 3
// V scale 0.5 gives code 21 and 1 gives 42; with sarVoltage 2 the scale is 4 V and they give 16
// and 32. The 106 product is 0.01*2*21/2 = 0.21, and the 92 quotient is 0.5*64/(2*42) =
// 0.3809523810. For 107, extC 0.0001 adds 3.2 to Cint 8, so Out is (0.25*11.2 + 0.05*42) / (11.2 +
// 1) = 0.4016393443.
TEST(CodedModels2, EveryBranchOfOneStep) {
    // In phase 0 the integrating ids 76, 107, 114 and 133 hold Out[1] without a limit, while 92,
    // 106, 130 and 132 return 0. Dividing by code 0 gives infinity, which the limit cuts to 3 or
    // 4, but 0/0 stays nan. The 1e300 row needs the cap before the conversion to an integer, since
    // converting an out-of-range double is undefined in C++. Ids 74, 77, 89 and 129 run through
    // the same converter inputs, so their rows can be compared one by one; count 1 still steps
    // with the window closed, which finishes the last bit.
    CheckCases({
        {"76 off phase unlimited", 76, "CLOCKAPHASE1=0 Out_CLOCKA_1=5", "Out 5.0000000000"},
        {"76 feedback by the code of Out[2]", 76,
         "CLOCKAPHASE1=1 In_CLOCKA_1=0.5 Out_CLOCKA_1=0.25 Out_CLOCKA_2=0.5 Cinput=1 Cfb=0.25 "
         "Cint=2 Cout=64 Cin=9",
         "Out 0.4794921875"},
        {"76 negative Out[2] same gain", 76,
         "CLOCKAPHASE1=1 In_CLOCKA_1=0.5 Out_CLOCKA_1=0.25 Out_CLOCKA_2=-0.5 Cinput=1 Cfb=0.25 "
         "Cint=2 Cout=64",
         "Out 0.4794921875"},
        {"76 inner value limited", 76,
         "CLOCKAPHASE1=1 In_CLOCKA_1=0 Out_CLOCKA_1=1 Out_CLOCKA_2=3 Cinput=1 Cfb=1 Cint=4 Cout=1",
         "Out 0.0000000000"},
        {"76 code capped at 127", 76,
         "CLOCKAPHASE1=1 In_CLOCKA_1=0 Out_CLOCKA_1=1 Out_CLOCKA_2=-9 Cinput=1 Cfb=1 Cint=1000 "
         "Cout=1000",
         "Out 0.9997460000"},
        {"76 a far-out Out[2] caps the code at 127", 76,
         "CLOCKAPHASE1=1 In_CLOCKA_1=0 Out_CLOCKA_1=1 Out_CLOCKA_2=1e300 Cinput=1 Cfb=1 "
         "Cint=1000 Cout=1000",
         "Out 0.9997460000"},
        {"76 output limited", 76,
         "CLOCKAPHASE1=1 In_CLOCKA_1=9 Out_CLOCKA_1=1 Cinput=1 Cint=1 Cout=1", "Out 4.0000000000"},
        {"114 off phase unlimited", 114, "CLOCKAPHASE1=0 Out_CLOCKA_1=5", "Out 5.0000000000"},
        {"114 Out[2] -2 gives k 85", 114,
         "CLOCKAPHASE1=1 In_CLOCKA_1=1 Out_CLOCKA_1=0.5 Out_CLOCKA_2=-2 Cin=17 CintA=10.7 "
         "CintB=6.6",
         "Out 0.1363636364"},
        {"114 Ci truncated", 114,
         "CLOCKAPHASE1=1 In_CLOCKA_1=1 Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.1 Cin=2 CintA=1.5 CintB=2.9",
         "Out 0.3333333333"},
        {"114 limited", 114, "CLOCKAPHASE1=1 In_CLOCKA_1=9 Out_CLOCKA_1=0.5 Cin=2 CintA=1 CintB=0",
         "Out 4.0000000000"},
        {"92 off phase 0", 92, "CLOCKAPHASE1=0 X_CLOCKA_1=1 Y_CLOCKA_2=1 Cin=1 Out_CLOCKA_1=2",
         "Out 0.0000000000"},
        {"92 Y positive takes X[1]", 92,
         "CLOCKAPHASE1=1 hold=1 Y_CLOCKA_2=1 X_CLOCKA_1=0.5 X_CLOCKA_0=9 Cin=64",
         "Out 0.3809523810"},
        {"92 Y negative takes X[0]", 92,
         "CLOCKAPHASE1=1 hold=1 Y_CLOCKA_2=-1 X_CLOCKA_1=9 X_CLOCKA_0=0.5 Cin=64",
         "Out -0.3809523810"},
        {"92 hold 2 takes X[2]", 92,
         "CLOCKAPHASE1=1 hold=2 Y_CLOCKA_2=1 X_CLOCKA_2=0.25 X_CLOCKA_1=9 Cin=64",
         "Out 0.1904761905"},
        {"92 code 0 divides by zero, limited", 92,
         "CLOCKAPHASE1=1 Y_CLOCKA_2=0.01 X_CLOCKA_1=1 Cin=1", "Out 3.0000000000"},
        {"92 0/0", 92, "CLOCKAPHASE1=1 Y_CLOCKA_2=0.001 X_CLOCKA_1=0 Cin=1", "Out nan"},
        {"130 off phase 0", 130, "CLOCKAPHASE1=0 X_CLOCKA_1=1 Y_CLOCKA_2=1 Cin=1 Out_CLOCKA_1=2",
         "Out 0.0000000000"},
        {"130 Y positive takes X[1]", 130,
         "CLOCKAPHASE1=1 hold=1 Y_CLOCKA_2=1 X_CLOCKA_1=0.5 X_CLOCKA_0=9 Cin=64",
         "Out 0.3809523810"},
        {"130 Y negative takes X[0]", 130,
         "CLOCKAPHASE1=1 hold=1 Y_CLOCKA_2=-1 X_CLOCKA_1=9 X_CLOCKA_0=0.5 Cin=64",
         "Out -0.3809523810"},
        {"130 hold 2 takes X[2]", 130,
         "CLOCKAPHASE1=1 hold=2 Y_CLOCKA_2=1 X_CLOCKA_2=0.25 X_CLOCKA_1=9 Cin=64",
         "Out 0.1904761905"},
        {"130 code 0 divides by zero, limited", 130,
         "CLOCKAPHASE1=1 Y_CLOCKA_2=0.01 X_CLOCKA_1=1 Cin=1", "Out 4.0000000000"},
        {"130 0/0", 130, "CLOCKAPHASE1=1 Y_CLOCKA_2=0.001 X_CLOCKA_1=0 Cin=1", "Out nan"},
        {"130 sarVoltage 2, 4.5 V limited to code 127", 130,
         "CLOCKAPHASE1=1 sarVoltage=2 Y_CLOCKA_2=4.5 X_CLOCKA_1=1 Cin=254", "Out 1.0000000000"},
        {"130 sarVoltage 2 scale", 130,
         "CLOCKAPHASE1=1 sarVoltage=2 Y_CLOCKA_2=1 X_CLOCKA_1=1 Cin=64", "Out 1.0000000000"},
        {"130 -0.01 V is code 0", 130,
         "CLOCKAPHASE1=1 sarVoltage=2 Y_CLOCKA_2=-0.01 X_CLOCKA_0=-1 Cin=1", "Out -4.0000000000"},
        {"92 ignores sarVoltage", 92,
         "CLOCKAPHASE1=1 sarVoltage=2 Y_CLOCKA_2=1 X_CLOCKA_1=1 Cin=64", "Out 0.7619047619"},
        {"106 off phase 0", 106, "CLOCKAPHASE1=0 X_CLOCKA_1=1 Y_CLOCKA_2=1 Cout=1",
         "Out 0.0000000000"},
        {"106 product", 106, "CLOCKAPHASE1=1 Y_CLOCKA_2=0.5 X_CLOCKA_1=0.01 Cout=2 M=5",
         "Out 0.2100000000"},
        {"106 limited", 106, "CLOCKAPHASE1=1 Y_CLOCKA_2=-2 X_CLOCKA_0=1 Cout=2",
         "Out -3.0000000000"},
        {"132 off phase 0", 132, "CLOCKAPHASE1=0 X_CLOCKA_1=1 Y_CLOCKA_2=1 Cout=1",
         "Out 0.0000000000"},
        {"132 product", 132, "CLOCKAPHASE1=1 Y_CLOCKA_2=0.5 X_CLOCKA_1=0.01 Cout=2 M=5",
         "Out 0.2100000000"},
        {"132 limited", 132, "CLOCKAPHASE1=1 Y_CLOCKA_2=-2 X_CLOCKA_0=1 Cout=2",
         "Out -4.0000000000"},
        {"132 sarVoltage 2", 132,
         "CLOCKAPHASE1=1 sarVoltage=2 Y_CLOCKA_2=0.5 X_CLOCKA_1=0.01 Cout=2", "Out 0.1600000000"},
        {"107 off phase unlimited", 107, "CLOCKAPHASE1=0 Out_CLOCKA_1=5", "Out 5.0000000000"},
        {"107 integrates", 107,
         "CLOCKAPHASE1=1 Y_CLOCKA_2=0.5 X_CLOCKA_1=0.05 Out_CLOCKA_1=0.25 Cint=8 extC=0.0001 "
         "Cout=1",
         "Out 0.4016393443"},
        {"107 limited", 107,
         "CLOCKAPHASE1=1 Y_CLOCKA_2=2 X_CLOCKA_1=1 Out_CLOCKA_1=2 Cint=1 Cout=0",
         "Out 3.0000000000"},
        {"133 off phase unlimited", 133, "CLOCKAPHASE1=0 Out_CLOCKA_1=5", "Out 5.0000000000"},
        {"133 integrates", 133,
         "CLOCKAPHASE1=1 Y_CLOCKA_2=0.5 X_CLOCKA_1=0.05 Out_CLOCKA_1=0.25 Cint=8 extC=0.0001 "
         "Cout=1",
         "Out 0.4016393443"},
        {"133 limited", 133,
         "CLOCKAPHASE1=1 Y_CLOCKA_2=2 X_CLOCKA_1=1 Out_CLOCKA_1=2 Cint=1 Cout=0",
         "Out 4.0000000000"},
        {"133 sarVoltage 2", 133,
         "CLOCKAPHASE1=1 sarVoltage=2 Y_CLOCKA_2=0.5 X_CLOCKA_1=0.05 Out_CLOCKA_1=0.25 Cint=8 "
         "extC=0.0001 Cout=1",
         "Out 0.3606557377"},
        {"74 idle, previous 100", 74,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=100 Out_CLOCKB_2=100",
         "Out 100.0000000000 count 9 nextcode 0 thisbit 0"},
        {"74 idle, previous -5", 74,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=-5 Out_CLOCKB_2=-5",
         "Out -5.0000000000 count 9 nextcode 0 thisbit 0"},
        {"74 idle clock B 0, previous 5", 74,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=0 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=5 Out_CLOCKB_2=5",
         "Out 100.0000000000 count 9 nextcode 0 thisbit 0"},
        {"74 previous exactly 4", 74,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=4 Out_CLOCKB_2=4",
         "Out -5.0000000000 count 9 nextcode 0 thisbit 0"},
        {"74 previous 3.3", 74,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=3.3 Out_CLOCKB_2=3.3",
         "Out -5.0000000000 count 9 nextcode 0 thisbit 0"},
        {"74 previous exactly 100.5", 74,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=100.5 "
         "Out_CLOCKB_2=100.5",
         "Out -5.0000000000 count 9 nextcode 0 thisbit 0"},
        {"74 start step", 74,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=9 Out_CLOCKB_1=100 Out_CLOCKB_2=100",
         "Out 100.0000000000 count 8 nextcode 0 thisbit 0"},
        {"74 sign step, input 0", 74,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=8 In_CLOCKB_2=0",
         "Out 5.0000000000 count 7 nextcode -64 thisbit 64"},
        {"74 sign step, input positive", 74,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=8 In_CLOCKB_2=0.1",
         "Out 105.0000000000 count 7 nextcode 64 thisbit 64"},
        {"74 bit step, code equal to the input moves down", 74,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=6 nextcode_CLOCKB_2=32 "
         "thisbit_CLOCKB_2=32 In_CLOCKB_2=0.75",
         "Out 5.0000000000 count 5 nextcode 16 thisbit 16"},
        {"74 bit step up", 74,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=6 nextcode_CLOCKB_2=32 "
         "thisbit_CLOCKB_2=32 In_CLOCKB_2=0.8",
         "Out 105.0000000000 count 5 nextcode 48 thisbit 16"},
        {"74 thisbit 1 halves to 0", 74,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=1 nextcode_CLOCKB_2=43 "
         "thisbit_CLOCKB_2=1 In_CLOCKB_2=2",
         "Out 105.0000000000 count 0 nextcode 43 thisbit 0"},
        {"74 between bit steps", 74,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 isp=2 count_CLOCKB_1=5 nextcode_CLOCKB_1=48 Out_CLOCKB_1=5 "
         "Out_CLOCKB_2=5",
         "Out 5.0000000000 count 5 nextcode 48 thisbit 0"},
        {"74 between bit steps at the start", 74,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 isp=2 count_CLOCKB_1=8 Out_CLOCKB_1=-5 Out_CLOCKB_2=-5",
         "Out -5.0000000000 count 8 nextcode 0 thisbit 0"},
        {"74 window closed on count 1 still steps", 74,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=1 nextcode_CLOCKB_2=43 "
         "thisbit_CLOCKB_2=1 In_CLOCKB_2=2",
         "Out 105.0000000000 count 0 nextcode 43 thisbit 0"},
        {"77 idle, previous 100", 77,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=100 Out_CLOCKB_2=100",
         "Out 100.0000000000 count 9 nextcode 0 thisbit 0"},
        {"77 idle, previous -5", 77,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=-5 Out_CLOCKB_2=-5",
         "Out -5.0000000000 count 9 nextcode 0 thisbit 0"},
        {"77 idle clock B 0, previous 5", 77,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=0 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=5 Out_CLOCKB_2=5",
         "Out -5.0000000000 count 9 nextcode 0 thisbit 0"},
        {"77 previous exactly 4", 77,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=4 Out_CLOCKB_2=4",
         "Out -5.0000000000 count 9 nextcode 0 thisbit 0"},
        {"77 previous 3.3", 77,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=3.3 Out_CLOCKB_2=3.3",
         "Out -5.0000000000 count 9 nextcode 0 thisbit 0"},
        {"77 previous exactly 100.5", 77,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=100.5 "
         "Out_CLOCKB_2=100.5",
         "Out -5.0000000000 count 9 nextcode 0 thisbit 0"},
        {"77 start step", 77,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=9 Out_CLOCKB_1=100 Out_CLOCKB_2=100",
         "Out 100.0000000000 count 8 nextcode 0 thisbit 0"},
        {"77 sign step, input 0", 77,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=8 In_CLOCKB_2=0",
         "Out 5.0000000000 count 7 nextcode -64 thisbit 64"},
        {"77 sign step, input positive", 77,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=8 In_CLOCKB_2=0.1",
         "Out 105.0000000000 count 7 nextcode 64 thisbit 64"},
        {"77 bit step, code equal to the input moves down", 77,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=6 nextcode_CLOCKB_2=32 "
         "thisbit_CLOCKB_2=32 In_CLOCKB_2=0.75",
         "Out 5.0000000000 count 5 nextcode 16 thisbit 16"},
        {"77 bit step up", 77,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=6 nextcode_CLOCKB_2=32 "
         "thisbit_CLOCKB_2=32 In_CLOCKB_2=0.8",
         "Out 105.0000000000 count 5 nextcode 48 thisbit 16"},
        {"77 thisbit 1 halves to 0", 77,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=1 nextcode_CLOCKB_2=43 "
         "thisbit_CLOCKB_2=1 In_CLOCKB_2=2",
         "Out 105.0000000000 count 0 nextcode 43 thisbit 0"},
        {"77 between bit steps", 77,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 isp=2 count_CLOCKB_1=5 nextcode_CLOCKB_1=48 Out_CLOCKB_1=5 "
         "Out_CLOCKB_2=5",
         "Out 105.0000000000 count 5 nextcode 48 thisbit 0"},
        {"77 between bit steps at the start", 77,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 isp=2 count_CLOCKB_1=8 Out_CLOCKB_1=-5 Out_CLOCKB_2=-5",
         "Out -5.0000000000 count 8 nextcode 0 thisbit 0"},
        {"77 window closed on count 1 still steps", 77,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=1 nextcode_CLOCKB_2=43 "
         "thisbit_CLOCKB_2=1 In_CLOCKB_2=2",
         "Out 105.0000000000 count 0 nextcode 43 thisbit 0"},
        {"89 idle, previous 100", 89,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=100 Out_CLOCKB_2=100",
         "Out 3.3000000000 count 9 nextcode 0 thisbit 0"},
        {"89 idle, previous -5", 89,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=-5 Out_CLOCKB_2=-5",
         "Out 103.3000000000 count 9 nextcode 0 thisbit 0"},
        {"89 idle clock B 0, previous 5", 89,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=0 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=5 Out_CLOCKB_2=5",
         "Out 3.3000000000 count 9 nextcode 0 thisbit 0"},
        {"89 previous exactly 4", 89,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=4 Out_CLOCKB_2=4",
         "Out 3.3000000000 count 9 nextcode 0 thisbit 0"},
        {"89 previous 3.3", 89,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=3.3 Out_CLOCKB_2=3.3",
         "Out 3.3000000000 count 9 nextcode 0 thisbit 0"},
        {"89 previous exactly 100.5", 89,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=100.5 "
         "Out_CLOCKB_2=100.5",
         "Out 103.3000000000 count 9 nextcode 0 thisbit 0"},
        {"89 start step", 89,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=9 Out_CLOCKB_1=100 Out_CLOCKB_2=100",
         "Out 3.3000000000 count 9 nextcode 0 thisbit 0"},
        {"89 sign step, input 0", 89,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=8 In_CLOCKB_2=0",
         "Out 103.3000000000 count 9 nextcode 0 thisbit 0"},
        {"89 sign step, input positive", 89,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=8 In_CLOCKB_2=0.1",
         "Out 103.3000000000 count 9 nextcode 0 thisbit 0"},
        {"89 bit step, code equal to the input moves down", 89,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=6 nextcode_CLOCKB_2=32 "
         "thisbit_CLOCKB_2=32 In_CLOCKB_2=0.75",
         "Out 103.3000000000 count 9 nextcode 0 thisbit 0"},
        {"89 bit step up", 89,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=6 nextcode_CLOCKB_2=32 "
         "thisbit_CLOCKB_2=32 In_CLOCKB_2=0.8",
         "Out 103.3000000000 count 9 nextcode 0 thisbit 0"},
        {"89 thisbit 1 halves to 0", 89,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=1 nextcode_CLOCKB_2=43 "
         "thisbit_CLOCKB_2=1 In_CLOCKB_2=2",
         "Out -3.3000000000 count 0 nextcode 43 thisbit 0"},
        {"89 between bit steps", 89,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 isp=2 count_CLOCKB_1=5 nextcode_CLOCKB_1=48 Out_CLOCKB_1=5 "
         "Out_CLOCKB_2=5",
         "Out 3.3000000000 count 9 nextcode 0 thisbit 0"},
        {"89 between bit steps at the start", 89,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 isp=2 count_CLOCKB_1=8 Out_CLOCKB_1=-5 Out_CLOCKB_2=-5",
         "Out 103.3000000000 count 9 nextcode 0 thisbit 0"},
        {"89 window closed on count 1 still steps", 89,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=1 nextcode_CLOCKB_2=43 "
         "thisbit_CLOCKB_2=1 In_CLOCKB_2=2",
         "Out -3.3000000000 count 0 nextcode 43 thisbit 0"},
        {"129 idle, previous 100", 129,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=100 Out_CLOCKB_2=100",
         "Out 100.0000000000 count 9 nextcode 0 thisbit 0"},
        {"129 idle, previous -5", 129,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=-5 Out_CLOCKB_2=-5",
         "Out -5.0000000000 count 9 nextcode 0 thisbit 0"},
        {"129 idle clock B 0, previous 5", 129,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=0 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=5 Out_CLOCKB_2=5",
         "Out 100.0000000000 count 9 nextcode 0 thisbit 0"},
        {"129 previous exactly 4", 129,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=4 Out_CLOCKB_2=4",
         "Out -5.0000000000 count 9 nextcode 0 thisbit 0"},
        {"129 previous 3.3", 129,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=3.3 Out_CLOCKB_2=3.3",
         "Out -5.0000000000 count 9 nextcode 0 thisbit 0"},
        {"129 previous exactly 100.5", 129,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=100.5 "
         "Out_CLOCKB_2=100.5",
         "Out -5.0000000000 count 9 nextcode 0 thisbit 0"},
        {"129 start step", 129,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=9 Out_CLOCKB_1=100 Out_CLOCKB_2=100",
         "Out 100.0000000000 count 8 nextcode 0 thisbit 0"},
        {"129 sign step, input 0", 129,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=8 In_CLOCKB_2=0",
         "Out 5.0000000000 count 7 nextcode -64 thisbit 64"},
        {"129 sign step, input positive", 129,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=8 In_CLOCKB_2=0.1",
         "Out 105.0000000000 count 7 nextcode 64 thisbit 64"},
        {"129 bit step, code equal to the input moves down", 129,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=6 nextcode_CLOCKB_2=32 "
         "thisbit_CLOCKB_2=32 In_CLOCKB_2=0.75",
         "Out 5.0000000000 count 5 nextcode 16 thisbit 16"},
        {"129 bit step up", 129,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=6 nextcode_CLOCKB_2=32 "
         "thisbit_CLOCKB_2=32 In_CLOCKB_2=0.8",
         "Out 105.0000000000 count 5 nextcode 48 thisbit 16"},
        {"129 thisbit 1 halves to 0", 129,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=1 nextcode_CLOCKB_2=43 "
         "thisbit_CLOCKB_2=1 In_CLOCKB_2=2",
         "Out 105.0000000000 count 0 nextcode 43 thisbit 0"},
        {"129 between bit steps", 129,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 isp=2 count_CLOCKB_1=5 nextcode_CLOCKB_1=48 Out_CLOCKB_1=5 "
         "Out_CLOCKB_2=5",
         "Out 5.0000000000 count 5 nextcode 48 thisbit 0"},
        {"129 between bit steps at the start", 129,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 isp=2 count_CLOCKB_1=8 Out_CLOCKB_1=-5 Out_CLOCKB_2=-5",
         "Out -5.0000000000 count 8 nextcode 0 thisbit 0"},
        {"129 window closed on count 1 still steps", 129,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=1 nextcode_CLOCKB_2=43 "
         "thisbit_CLOCKB_2=1 In_CLOCKB_2=2",
         "Out 105.0000000000 count 0 nextcode 43 thisbit 0"},
        {"129 sarVoltage 2 scales the trial code", 129,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 sarVoltage=2 count_CLOCKB_2=6 nextcode_CLOCKB_2=32 "
         "thisbit_CLOCKB_2=32 In_CLOCKB_2=0.9",
         "Out 5.0000000000 count 5 nextcode 16 thisbit 16"},
        {"129 sarVoltage 1 at the same input", 129,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 sarVoltage=1 count_CLOCKB_2=6 nextcode_CLOCKB_2=32 "
         "thisbit_CLOCKB_2=32 In_CLOCKB_2=0.9",
         "Out 105.0000000000 count 5 nextcode 48 thisbit 16"},
        {"89 isp 2 idles in phase 1", 89,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=2 count_CLOCKB_2=9 Out_CLOCKB_1=100",
         "Out 3.3000000000 count 9 nextcode 0 thisbit 0"},
        {"89 isp 1 idles in phase 0", 89,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=100",
         "Out 3.3000000000 count 9 nextcode 0 thisbit 0"},
        {"89 isp 1 converts in phase 1", 89,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=1 count_CLOCKB_2=9 Out_CLOCKB_1=100",
         "Out 3.3000000000 count 8 nextcode 0 thisbit 0"},
    });
}

// A conversion counts down from 9 on the clock B phase 1 rows. The step from 9 to 8 only starts
// it, the step from 8 to 7 sets the code to 64 or -64 by the sign of the input, and later steps
// move the code by half the previous bit value, from 32 down to 1. Out shows the last decision,
// 105 for up and 5 for down. Clock B phase 0 rows hold Out, count and code and print thisbit 0.
TEST(CodedModels2, ConverterFindsThePositiveCode) {
    // The last argument names clock B, because this model reads its own history under names such
    // as count_CLOCKB_2 and not under clock A.
    Feedback f(129, "sarVoltage=1", {}, {"B"});
    // Both start values have to be in the history before the first Step: count 9 is where a
    // conversion begins, and 100 is the idle level that the first two rows expect to be carried
    // along.
    f.Init("count", 9);
    f.Init("Out", 100);
    // At 3/128 V per code, 1 V lies between codes 42 and 43. The trials are 64 (1.5 V, down), 32
    // (0.75 V, up), 48 (1.125 V, down), 40 (0.9375 V, up), 44 (1.03125 V, down), 42 (0.984375 V,
    // up) and 43 (1.0078125 V, down). For that last decision the bit value has halved from 1 to 0,
    // so the code stays 43 and only Out changes to 5. The next step takes count on to -1 and moves
    // nothing.
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=1 In_CLOCKB_2=1",
         "Out 100.0000000000 count 9 nextcode 0 thisbit 0"},
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=0 In_CLOCKB_2=1",
         "Out 100.0000000000 count 9 nextcode 0 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=1",
         "Out 100.0000000000 count 8 nextcode 0 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=1",
         "Out 100.0000000000 count 8 nextcode 0 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=1",
         "Out 105.0000000000 count 7 nextcode 64 thisbit 64"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=1",
         "Out 105.0000000000 count 7 nextcode 64 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=1",
         "Out 5.0000000000 count 6 nextcode 32 thisbit 32"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=1",
         "Out 5.0000000000 count 6 nextcode 32 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=1",
         "Out 105.0000000000 count 5 nextcode 48 thisbit 16"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=1",
         "Out 105.0000000000 count 5 nextcode 48 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=1",
         "Out 5.0000000000 count 4 nextcode 40 thisbit 8"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=1",
         "Out 5.0000000000 count 4 nextcode 40 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=1",
         "Out 105.0000000000 count 3 nextcode 44 thisbit 4"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=1",
         "Out 105.0000000000 count 3 nextcode 44 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=1",
         "Out 5.0000000000 count 2 nextcode 42 thisbit 2"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=1",
         "Out 5.0000000000 count 2 nextcode 42 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=1",
         "Out 105.0000000000 count 1 nextcode 43 thisbit 1"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=1",
         "Out 105.0000000000 count 1 nextcode 43 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=1",
         "Out 5.0000000000 count 0 nextcode 43 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=1",
         "Out 5.0000000000 count 0 nextcode 43 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=1",
         "Out 5.0000000000 count -1 nextcode 43 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=1",
         "Out 5.0000000000 count -1 nextcode 43 thisbit 0"},
    };
    // The rows depend on each other and have to run in this order, so after a failure the first
    // message is the one to read. A phase 1 row of clock B takes its state from two calls back,
    // which skips the holding row and its printed thisbit 0. Two phase 1 rows in a row would
    // therefore pick up an older state.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

// A negative input makes -64 the first code. Up and down keep their meaning from there: up adds
// the bit value and brings the code nearer to zero, so no separate rule for magnitudes is
// involved.
TEST(CodedModels2, ConverterFindsTheNegativeCode) {
    // The scale is the one of the positive case, so the two runs can be laid side by side and
    // differ only in the sign of the input.
    Feedback f(129, "sarVoltage=1", {}, {"B"});
    f.Init("count", 9);
    f.Init("Out", 100);
    // Code -64 stands for -1.5 V, which is below -1 V, so 32 is added and Out becomes 105. At -32
    // (-0.75 V) the trial is above the input, and the code goes down to -48 with Out 5. The search
    // goes on through -40, -44 and -42 to -43. That is -1.0078125 V, so the last decision is up
    // with a bit value of 0 and leaves Out at 105. From the sign step on, Out is the opposite of
    // the positive run in every row.
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=1 In_CLOCKB_2=-1",
         "Out 100.0000000000 count 9 nextcode 0 thisbit 0"},
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=0 In_CLOCKB_2=-1",
         "Out 100.0000000000 count 9 nextcode 0 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=-1",
         "Out 100.0000000000 count 8 nextcode 0 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=-1",
         "Out 100.0000000000 count 8 nextcode 0 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=-1",
         "Out 5.0000000000 count 7 nextcode -64 thisbit 64"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=-1",
         "Out 5.0000000000 count 7 nextcode -64 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=-1",
         "Out 105.0000000000 count 6 nextcode -32 thisbit 32"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=-1",
         "Out 105.0000000000 count 6 nextcode -32 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=-1",
         "Out 5.0000000000 count 5 nextcode -48 thisbit 16"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=-1",
         "Out 5.0000000000 count 5 nextcode -48 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=-1",
         "Out 105.0000000000 count 4 nextcode -40 thisbit 8"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=-1",
         "Out 105.0000000000 count 4 nextcode -40 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=-1",
         "Out 5.0000000000 count 3 nextcode -44 thisbit 4"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=-1",
         "Out 5.0000000000 count 3 nextcode -44 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=-1",
         "Out 105.0000000000 count 2 nextcode -42 thisbit 2"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=-1",
         "Out 105.0000000000 count 2 nextcode -42 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=-1",
         "Out 5.0000000000 count 1 nextcode -43 thisbit 1"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=-1",
         "Out 5.0000000000 count 1 nextcode -43 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=-1",
         "Out 105.0000000000 count 0 nextcode -43 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=-1",
         "Out 105.0000000000 count 0 nextcode -43 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=-1",
         "Out 105.0000000000 count -1 nextcode -43 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=-1",
         "Out 105.0000000000 count -1 nextcode -43 thisbit 0"},
    };
    // A changed row also changes what later rows read, so new expectations have to be worked out
    // from that row down to the end of the table and not for the one row alone.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

// The input is chosen to meet a trial code exactly, which shows in a whole conversion what happens
// when the comparison finds both sides equal.
TEST(CodedModels2, ConverterAtTheFourVoltScale) {
    // sarVoltage=2 changes only the weight of a code, from 3/128 to 4/128 V. The count, the start
    // step and the bit values run as on the smaller scale.
    Feedback f(129, "sarVoltage=2", {}, {"B"});
    f.Init("count", 9);
    f.Init("Out", 100);
    // On this scale 2.5 V is exactly code 80. The trials are 64 (2 V, up), 96 (3 V, down) and then
    // 80, which equals the input. Equality moves down, so 72, 76, 78 and 79 follow, all below 2.5
    // V and all moving up. The result is 79, one less than the exact code, and Out ends at 105. If
    // equality moved up instead, the row after 80 would show 88.
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=1 In_CLOCKB_2=2.5",
         "Out 100.0000000000 count 9 nextcode 0 thisbit 0"},
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=0 In_CLOCKB_2=2.5",
         "Out 100.0000000000 count 9 nextcode 0 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=2.5",
         "Out 100.0000000000 count 8 nextcode 0 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=2.5",
         "Out 100.0000000000 count 8 nextcode 0 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=2.5",
         "Out 105.0000000000 count 7 nextcode 64 thisbit 64"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=2.5",
         "Out 105.0000000000 count 7 nextcode 64 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=2.5",
         "Out 105.0000000000 count 6 nextcode 96 thisbit 32"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=2.5",
         "Out 105.0000000000 count 6 nextcode 96 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=2.5",
         "Out 5.0000000000 count 5 nextcode 80 thisbit 16"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=2.5",
         "Out 5.0000000000 count 5 nextcode 80 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=2.5",
         "Out 5.0000000000 count 4 nextcode 72 thisbit 8"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=2.5",
         "Out 5.0000000000 count 4 nextcode 72 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=2.5",
         "Out 105.0000000000 count 3 nextcode 76 thisbit 4"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=2.5",
         "Out 105.0000000000 count 3 nextcode 76 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=2.5",
         "Out 105.0000000000 count 2 nextcode 78 thisbit 2"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=2.5",
         "Out 105.0000000000 count 2 nextcode 78 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=2.5",
         "Out 105.0000000000 count 1 nextcode 79 thisbit 1"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=2.5",
         "Out 105.0000000000 count 1 nextcode 79 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=2.5",
         "Out 105.0000000000 count 0 nextcode 79 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=2.5",
         "Out 105.0000000000 count 0 nextcode 79 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=2.5",
         "Out 105.0000000000 count -1 nextcode 79 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=2.5",
         "Out 105.0000000000 count -1 nextcode 79 thisbit 0"},
    };
    // The last pair of rows goes past the end of the conversion: count reaches -1, while Out and
    // the code must keep their final values.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

// Id 77 searches for the code as id 129 does but does not hold Out between the bit steps. With
// clock B in phase 0 it derives a level from the previous Out: 5 and 105 both lead to 105, and 100
// leads to -5.
TEST(CodedModels2, ConverterWithTheOlderLevel) {
    // No sarVoltage is passed to this id, and its trial codes come out on the 3 V scale.
    Feedback f(77, "", {}, {"B"});
    f.Init("count", 9);
    // The preset 100 survives only the first row here. The second row already turns it into -5,
    // and the start step then prints 100 again.
    f.Init("Out", 100);
    // 0.7 V lies between codes 29 and 30. Trials 64 (1.5 V) and 32 (0.75 V) both go down, 16
    // (0.375 V), 24 (0.5625 V) and 28 (0.65625 V) go up, 30 (0.703125 V) goes down, and 29
    // (0.6796875 V) goes up with a bit value of 0. Where a row with Out 5 is followed by 105, the
    // second value is the phase 0 level and not another comparison; nextcode stays the same across
    // such a pair.
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=1 In_CLOCKB_2=0.7",
         "Out 100.0000000000 count 9 nextcode 0 thisbit 0"},
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=0 In_CLOCKB_2=0.7",
         "Out -5.0000000000 count 9 nextcode 0 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=0.7",
         "Out 100.0000000000 count 8 nextcode 0 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=0.7",
         "Out -5.0000000000 count 8 nextcode 0 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=0.7",
         "Out 105.0000000000 count 7 nextcode 64 thisbit 64"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=0.7",
         "Out 105.0000000000 count 7 nextcode 64 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=0.7",
         "Out 5.0000000000 count 6 nextcode 32 thisbit 32"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=0.7",
         "Out 105.0000000000 count 6 nextcode 32 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=0.7",
         "Out 5.0000000000 count 5 nextcode 16 thisbit 16"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=0.7",
         "Out 105.0000000000 count 5 nextcode 16 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=0.7",
         "Out 105.0000000000 count 4 nextcode 24 thisbit 8"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=0.7",
         "Out 105.0000000000 count 4 nextcode 24 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=0.7",
         "Out 105.0000000000 count 3 nextcode 28 thisbit 4"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=0.7",
         "Out 105.0000000000 count 3 nextcode 28 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=0.7",
         "Out 105.0000000000 count 2 nextcode 30 thisbit 2"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=0.7",
         "Out 105.0000000000 count 2 nextcode 30 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=0.7",
         "Out 5.0000000000 count 1 nextcode 29 thisbit 1"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=0.7",
         "Out 105.0000000000 count 1 nextcode 29 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=0.7",
         "Out 105.0000000000 count 0 nextcode 29 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=0.7",
         "Out 105.0000000000 count 0 nextcode 29 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKB_2=0.7",
         "Out 105.0000000000 count -1 nextcode 29 thisbit 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKB_2=0.7",
         "Out 105.0000000000 count -1 nextcode 29 thisbit 0"},
    };
    // The levels written in the phase 0 rows do not influence the search: count and nextcode
    // advance from one clock B phase 1 row to the next as if Out had been held.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

// The code of the stage's own output sets the feedback capacitor, so the loop changes its own
// damping until the code stops moving. A phase 1 step is (Out[1] + In[1]*Cin/Ci) / (1 +
// 2*code/Ci), where the code comes from Out[2] and Ci is the whole part of CintA + CintB.
TEST(CodedModels2, CodedFeedbackIntegratorSettles) {
    // In[1] is fixed at 1 for the whole run, so every change in the table comes from the history
    // of Out. Cin/Ci is 8/16, which adds 0.5 in each phase 1 step.
    Feedback f(114, "Cin=8 CintA=16 CintB=0 In_CLOCKA_1=1");
    // The empty history gives code 0 and Out 0.5. That is code 21, so the next result is 1 / (1 +
    // 42/16) = 0.2758620690; code 11 then gives 0.7758620690 / 2.375 = 0.3266787659, an overshoot
    // back up. From there the code stays at 13, and Out approaches 0.5 / 1.625 = 0.3076923077,
    // with the distance divided by 2.625 in each phase 1 step.
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=1", "Out 0.5000000000"}, {"CLOCKAPHASE1=0", "Out 0.5000000000"},
        {"CLOCKAPHASE1=1", "Out 0.2758620690"}, {"CLOCKAPHASE1=0", "Out 0.2758620690"},
        {"CLOCKAPHASE1=1", "Out 0.3266787659"}, {"CLOCKAPHASE1=0", "Out 0.3266787659"},
        {"CLOCKAPHASE1=1", "Out 0.3149252442"}, {"CLOCKAPHASE1=0", "Out 0.3149252442"},
        {"CLOCKAPHASE1=1", "Out 0.3104477121"}, {"CLOCKAPHASE1=0", "Out 0.3104477121"},
        {"CLOCKAPHASE1=1", "Out 0.3087419856"}, {"CLOCKAPHASE1=0", "Out 0.3087419856"},
        {"CLOCKAPHASE1=1", "Out 0.3080921850"}, {"CLOCKAPHASE1=0", "Out 0.3080921850"},
        {"CLOCKAPHASE1=1", "Out 0.3078446419"}, {"CLOCKAPHASE1=0", "Out 0.3078446419"},
    };
    // The holding rows make Out[1] and Out[2] equal at each phase 1 row. Without them the code
    // would be taken from an older output than the one being integrated, and the numbers above
    // would no longer apply.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

// In id 76 the coded feedback is subtracted and not put in the divisor: Out[1]*2*code/Cout is
// formed and limited first, then scaled by Cfb/Cint and taken off the sum of Out[1] and
// In[1]*Cinput/Cint.
TEST(CodedModels2, FeedbackIntegratorOverSeveralSteps) {
    // With Cout at 64 the inner product stays far below its limit in this run, so the table checks
    // the plain recurrence; the limit of the inner value has its own row in the single-step table.
    Feedback f(76, "Cinput=1 Cfb=1 Cint=8 Cout=64 In_CLOCKA_1=0.5");
    // The first step adds 0.5*1/8 = 0.0625 with no feedback. That output has code 2, so the next
    // phase 1 row is 0.0625 + 0.0625 - 0.0625*4/64/8 = 0.1245117188. Its code is 5, which takes
    // off 0.1245117188*10/64/8 = 0.0024318695 and leads to 0.1845798493. The increments shrink
    // because both the output and its code grow.
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=1", "Out 0.0625000000"}, {"CLOCKAPHASE1=0", "Out 0.0625000000"},
        {"CLOCKAPHASE1=1", "Out 0.1245117188"}, {"CLOCKAPHASE1=0", "Out 0.1245117188"},
        {"CLOCKAPHASE1=1", "Out 0.1845798493"}, {"CLOCKAPHASE1=0", "Out 0.1845798493"},
        {"CLOCKAPHASE1=1", "Out 0.2420327440"}, {"CLOCKAPHASE1=0", "Out 0.2420327440"},
        {"CLOCKAPHASE1=1", "Out 0.2950783399"}, {"CLOCKAPHASE1=0", "Out 0.2950783399"},
        {"CLOCKAPHASE1=1", "Out 0.3437465427"}, {"CLOCKAPHASE1=0", "Out 0.3437465427"},
    };
    // In the last phase 1 row the code is 12: 0.2950783399 + 0.0625 - 0.2950783399*24/64/8 =
    // 0.3437465427. The run stops while the output is still rising, so it checks the path and not
    // a final value.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

// Here the code comes from Y and not from the output, so it is the same in all steps and the loop
// is linear, unlike the two feedback integrators before it.
TEST(CodedModels2, MultiplyingIntegratorOverSeveralSteps) {
    // On the 4 V scale Y 0.5 is code 16, so each phase 1 step brings in 0.01*2*16 = 0.32 before
    // the division. With extC at 0 the integrating capacitor is Cint alone, 16.
    Feedback f(133, "sarVoltage=2 Y_CLOCKA_2=0.5 X_CLOCKA_1=0.01 Cint=16 extC=0 Cout=1");
    // A phase 1 step is (Out[1]*16 + 0.32) / (16 + 1), where the Cout of 1 makes the divisor
    // larger than Cint. The first gives 0.32/17 = 0.0188235294, the second (0.3011764704 + 0.32) /
    // 17 = 0.0365397924. Out heads for 0.32/1, and its distance to that value shrinks by 16/17
    // each time, so these six steps cover only the start of the curve.
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=1", "Out 0.0188235294"}, {"CLOCKAPHASE1=0", "Out 0.0188235294"},
        {"CLOCKAPHASE1=1", "Out 0.0365397924"}, {"CLOCKAPHASE1=0", "Out 0.0365397924"},
        {"CLOCKAPHASE1=1", "Out 0.0532139223"}, {"CLOCKAPHASE1=0", "Out 0.0532139223"},
        {"CLOCKAPHASE1=1", "Out 0.0689072210"}, {"CLOCKAPHASE1=0", "Out 0.0689072210"},
        {"CLOCKAPHASE1=1", "Out 0.0836773845"}, {"CLOCKAPHASE1=0", "Out 0.0836773845"},
        {"CLOCKAPHASE1=1", "Out 0.0975787148"}, {"CLOCKAPHASE1=0", "Out 0.0975787148"},
    };
    // An error in one step is carried on through Out[1] and fades only slowly at this ratio, so a
    // single wrong phase 1 row is likely to show in the rows after it as well.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}
