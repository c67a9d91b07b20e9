// Comparators, modulators, the converter and the sample-and-hold (ids 13, 16, 34, 43, 52,
// 53, 67, 72).
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace simtest;

// The input is compared strictly against a threshold with a band around it, and inside the band
// the previous OutState is kept. With OutState[1] at -5 and hyst=4, an input of 0.03 lies inside
// the 40 mV band and the state stays -5, while 0.05 passes it and gives 5. The held-state cases on
// the rising side override OutState_CLOCKA_1 to -5, because the base value 5 would look the same
// as a switch to high.
TEST(ComparatorModels, ComparatorWithHysteresis) {
    // The two stored states differ in sign on purpose of the synch cases: Out then shows which one
    // was picked. With synch=2 edge=1 and an input of -0.5, Out is 5 (OutState[1]) although the
    // new OutState is already -5, so the output lags the decision. Keep the trailing space, since
    // r() appends directly and the next name would otherwise run into the last value.
    const std::string c = "CLOCKAPHASE1=0 isp=1 pol=1 synch=1 inputs=1 hyst=1 C1=3 C2=1 vref=1 "
                          "OutState_CLOCKA_1=5 OutState_CLOCKA_2=-5 ";
    // Overrides go after the base, and a name that occurs twice takes its later value: "pol=1 ...
    // pol=2" has to behave as pol=2. The returned string is a temporary that lives until the end
    // of the full CheckCases call, so the c_str() pointers are valid there but would dangle if the
    // table were first stored as plain pointers.
    const auto r = [&c](const char* more) { return c + more; };
    // With isp=1 this comparator decides while CLOCKAPHASE1=0 and holds its state in the other
    // phase; isp=2 swaps the two. In these cases pol=2 inverts Out and OutState together, unlike
    // id 72, where the stored state keeps its sense.
    CheckCases({
        {"above 0 V", 43, r("In_CLOCKA_1=0.5").c_str(), "Out 5.0000000000 OutState 5.0000000000"},
        {"below 0 V", 43, r("In_CLOCKA_1=-0.5").c_str(),
         "Out -5.0000000000 OutState -5.0000000000"},
        {"pol 2 inverts", 43, r("pol=2 In_CLOCKA_1=0.5").c_str(),
         "Out -5.0000000000 OutState -5.0000000000"},
        {"pol 2 below", 43, r("pol=2 In_CLOCKA_1=-0.5").c_str(),
         "Out 5.0000000000 OutState 5.0000000000"},
        {"exactly at the threshold keeps the state", 43,
         r("In_CLOCKA_1=0 OutState_CLOCKA_1=-5").c_str(),
         "Out -5.0000000000 OutState -5.0000000000"},
        {"hyst 4 needs more than 40 mV", 43,
         r("hyst=4 In_CLOCKA_1=0.03 OutState_CLOCKA_1=-5").c_str(),
         "Out -5.0000000000 OutState -5.0000000000"},
        {"hyst 4 passed", 43, r("hyst=4 In_CLOCKA_1=0.05 OutState_CLOCKA_1=-5").c_str(),
         "Out 5.0000000000 OutState 5.0000000000"},
        {"hyst 2 is 10 mV", 43, r("hyst=2 In_CLOCKA_1=0.015 OutState_CLOCKA_1=-5").c_str(),
         "Out 5.0000000000 OutState 5.0000000000"},
        {"hyst 3 is 20 mV", 43, r("hyst=3 In_CLOCKA_1=0.015 OutState_CLOCKA_1=-5").c_str(),
         "Out -5.0000000000 OutState -5.0000000000"},
        {"hyst 3 below the band", 43, r("hyst=3 In_CLOCKA_1=-0.025").c_str(),
         "Out -5.0000000000 OutState -5.0000000000"},
        {"reference input", 43, r("inputs=2 In2_CLOCKA_1=1 In_CLOCKA_1=0.5").c_str(),
         "Out -5.0000000000 OutState -5.0000000000"},
        {"internal reference +1 V", 43, r("inputs=3 In_CLOCKA_1=0.5").c_str(),
         "Out -5.0000000000 OutState -5.0000000000"},
        {"internal reference -1 V", 43,
         r("inputs=3 vref=-1 In_CLOCKA_1=-0.5 OutState_CLOCKA_1=-5").c_str(),
         "Out 5.0000000000 OutState 5.0000000000"},
        {"no comparison in the other phase", 43, r("CLOCKAPHASE1=1 In_CLOCKA_1=-0.5").c_str(),
         "Out 5.0000000000 OutState 5.0000000000"},
        {"isp 2 compares in phase 1", 43, r("isp=2 CLOCKAPHASE1=1 In_CLOCKA_1=-0.5").c_str(),
         "Out -5.0000000000 OutState -5.0000000000"},
        {"synch 2, edge 1, isp 1: OutState[1]", 43, r("synch=2 edge=1 In_CLOCKA_1=-0.5").c_str(),
         "Out 5.0000000000 OutState -5.0000000000"},
        {"synch 2, edge 1, isp 2: OutState[2]", 43,
         r("synch=2 edge=1 isp=2 CLOCKAPHASE1=1 In_CLOCKA_1=0.5").c_str(),
         "Out -5.0000000000 OutState 5.0000000000"},
        {"synch 3, edge 2, isp 1: OutState[1]", 43, r("synch=3 edge=2 In_CLOCKA_1=-0.5").c_str(),
         "Out 5.0000000000 OutState -5.0000000000"},
        {"synch 2, edge 2, isp 2: OutState[1]", 43,
         r("synch=2 edge=2 isp=2 In_CLOCKA_1=-0.5").c_str(),
         "Out 5.0000000000 OutState 5.0000000000"},
        {"synch 2, edge 2, isp 1: OutState[2]", 43, r("synch=2 edge=2 In_CLOCKA_1=0.5").c_str(),
         "Out -5.0000000000 OutState 5.0000000000"},
        {"id 43 synch 3 edge 2, isp 1: OutState[1]", 43,
         "CLOCKAPHASE1=1 isp=1 pol=1 synch=3 edge=2 inputs=1 hyst=1 In_CLOCKA_1=1 "
         "OutState_CLOCKA_1=-5 OutState_CLOCKA_2=5",
         "Out -5.0000000000 OutState -5.0000000000"},
    });
}

// A pulse needs two things at once: the new state is high and OutState two instants back is low.
// The input is also read two instants back, so cases set In_CLOCKA_2 and, for the reference,
// In2_CLOCKA_2. Index 1 supplies the state that is kept inside the band or in the phase without a
// comparison.
TEST(ComparatorModels, PulseOnRisingTransition) {
    const std::string c =
        "CLOCKAPHASE1=1 isp=1 pol=1 inputs=1 hyst=1 OutState_CLOCKA_1=-5 OutState_CLOCKA_2=-5 ";
    const auto r = [&c](const char* more) { return c + more; };
    // The phase sense is the reverse of id 43: isp=1 compares while CLOCKAPHASE1=1. Polarity acts
    // on Out alone, so a rising input with pol=2 gives Out -5 but OutState 5, and an idle output
    // with pol=2 rests at 5.
    CheckCases({
        {"rising: active", 72, r("In_CLOCKA_2=0.5").c_str(),
         "Out 5.0000000000 OutState 5.0000000000"},
        {"already high two instants back: inactive", 72,
         r("In_CLOCKA_2=0.5 OutState_CLOCKA_2=5").c_str(),
         "Out -5.0000000000 OutState 5.0000000000"},
        {"pol 2 levels", 72, r("pol=2 In_CLOCKA_2=0.5").c_str(),
         "Out -5.0000000000 OutState 5.0000000000"},
        {"falling", 72, r("In_CLOCKA_2=-0.5 OutState_CLOCKA_1=5").c_str(),
         "Out -5.0000000000 OutState -5.0000000000"},
        {"inside the band keeps the state", 72, r("hyst=4 In_CLOCKA_2=0.03").c_str(),
         "Out -5.0000000000 OutState -5.0000000000"},
        {"reference input two instants back", 72,
         r("inputs=2 In2_CLOCKA_2=1 In_CLOCKA_2=0.5").c_str(),
         "Out -5.0000000000 OutState -5.0000000000"},
        {"other phase: inactive, state kept", 72, r("CLOCKAPHASE1=0 In_CLOCKA_2=0.5").c_str(),
         "Out -5.0000000000 OutState -5.0000000000"},
        {"other phase, pol 2", 72, r("CLOCKAPHASE1=0 pol=2").c_str(),
         "Out 5.0000000000 OutState -5.0000000000"},
        {"isp 2 compares in phase 2", 72, r("isp=2 CLOCKAPHASE1=0 In_CLOCKA_2=0.5").c_str(),
         "Out 5.0000000000 OutState 5.0000000000"},
    });
}

// One pulse per rising transition when the state is fed back.
TEST(ComparatorModels, PulseSequence) {
    // Two instants make one clock period, so OutState[2] is the decision of the same phase one
    // period earlier. In the third row it is still -5 and the pulse appears; in the fifth it is 5
    // from the third row, so a steady high input gives no second pulse. A low decision, as in the
    // seventh row, is needed before the ninth can pulse again.
    Feedback f(72, "isp=1 pol=1 inputs=1 hyst=1");
    const struct {
        int ph;
        // Passed straight in as the input two instants back, so it is the value that the same row
        // compares, with no delay to allow for when reading the table.
        double in;
        const char* expected;
    } steps[] = {
        {1, -1, "Out -5.0000000000 OutState -5.0000000000"},
        {0, -1, "Out -5.0000000000 OutState -5.0000000000"},
        {1, 1, "Out 5.0000000000 OutState 5.0000000000"},
        {0, 1, "Out -5.0000000000 OutState 5.0000000000"},
        {1, 1, "Out -5.0000000000 OutState 5.0000000000"},
        {0, 1, "Out -5.0000000000 OutState 5.0000000000"},
        {1, -1, "Out -5.0000000000 OutState -5.0000000000"},
        {0, -1, "Out -5.0000000000 OutState -5.0000000000"},
        {1, 1, "Out 5.0000000000 OutState 5.0000000000"},
        {0, 1, "Out -5.0000000000 OutState 5.0000000000"},
    };
    // The order of rows matters, because each step starts from the states left by the ones before
    // it. One wrong state can therefore make later rows fail too; look at the first mismatch.
    for (const auto& s : steps)
        EXPECT_EQ(
            f.Step("CLOCKAPHASE1=" + std::to_string(s.ph) + " In_CLOCKA_2=" + std::to_string(s.in)),
            s.expected);
}

// Both modulators alternate between a decision phase, where the sign of OP2out sets the output and
// the integrators hold, and an integration phase, where the output holds and its sign selects the
// reference charge. The second integrator takes the old OP1out, not the one computed in the same
// step.
TEST(ComparatorModels, Modulators) {
    // Worked example for id 13 after a high output, with Ref[0]=1 subtracted: OP1out = (0.5 - 1)/2
    // + 0.5 = 0.25 and OP2out = (0.5 - 1)/2 + 0.25 = 0. After a low output Ref[1]=0.5 is added:
    // (0.5 + 0.5)/2 + 0.5 = 1 and (0.5 + 0.5)/2 + 0.25 = 0.75. Ref[0] and Ref[1] differ so that a
    // mix-up of the two instants shows in the result.
    const std::string m =
        "isp=1 pol=1 levelOut=1 C1=1 C2=1 C3=2 C4=1 C5=1 C6=2 In_CLOCKA_1=0.5 Ref_CLOCKA_0=1 "
        "Ref_CLOCKA_1=0.5 OP1out_CLOCKA_1=0.5 OP2out_CLOCKA_1=0.25 ";
    const auto r = [&m](const char* more) { return m + more; };
    // Leaves out isp, pol and levelOut, since for id 34 the netlist name in the fifth field of a
    // case selects phase, inversion and reference. The name is case sensitive: "Phase1" gives an
    // empty result, just as no name does.
    const std::string n = "C1=1 C2=1 C3=2 C4=1 C5=1 C6=2 In_CLOCKA_1=0.5 Ref_CLOCKA_0=1 "
                          "Ref_CLOCKA_1=0.5 OP1out_CLOCKA_1=0.5 OP2out_CLOCKA_1=0.25 ";
    const auto q = [&n](const char* more) { return n + more; };
    // The id 34 variants without "ref" integrate against 3 V: (0.5 - 3)/2 + 0.5 = -0.75 after a
    // high output. The inverted variants swap the sign, so phase1ref_inv adds Ref[0] after a high
    // output: (0.5 + 1)/2 + 0.5 = 1.25. Limits differ as well: id 13 clips its integrators at 3,
    // id 34 at 4. With levelOut=2 the feedback sign comes from OutA, even when Out says the
    // opposite.
    CheckCases({
        {"13 quantises in the input phase", 13, r("CLOCKAPHASE1=1").c_str(),
         "Out 3.3000000000 OP1out 0.5000000000 OP2out 0.2500000000"},
        {"13 pol 2 inverts the quantiser", 13, r("CLOCKAPHASE1=1 pol=2").c_str(),
         "Out -3.3000000000 OP1out 0.5000000000 OP2out 0.2500000000"},
        {"13 a low OP2out gives the low level", 13, r("CLOCKAPHASE1=1 OP2out_CLOCKA_1=0").c_str(),
         "Out -3.3000000000 OP1out 0.5000000000 OP2out 0.0000000000"},
        {"13 integrates against Ref[0] after a high output", 13,
         r("CLOCKAPHASE1=0 Out_CLOCKA_1=3.3").c_str(),
         "Out 3.3000000000 OP1out 0.2500000000 OP2out 0.0000000000"},
        {"13 integrates with Ref[1] after a low output", 13,
         r("CLOCKAPHASE1=0 Out_CLOCKA_1=-3.3").c_str(),
         "Out -3.3000000000 OP1out 1.0000000000 OP2out 0.7500000000"},
        {"13 extref uses 2 V", 13, r("CLOCKAPHASE1=0 Out_CLOCKA_1=-3.3 extref=1").c_str(),
         "Out -3.3000000000 OP1out 1.7500000000 OP2out 1.5000000000"},
        {"13 integrators limited to 3", 13,
         r("CLOCKAPHASE1=0 Out_CLOCKA_1=-3.3 OP1out_CLOCKA_1=2.9 OP2out_CLOCKA_1=2.9").c_str(),
         "Out -3.3000000000 OP1out 3.0000000000 OP2out 3.0000000000"},
        {"13 levelOut 2: OutA at 2 V", 13, r("CLOCKAPHASE1=1 levelOut=2").c_str(),
         "OutA 2.0000000000 OP1out 0.5000000000 OP2out 0.2500000000"},
        {"13 levelOut 2 feeds back OutA", 13,
         r("CLOCKAPHASE1=0 levelOut=2 Out_CLOCKA_1=-3.3 OutA_CLOCKA_1=2").c_str(),
         "OutA 2.0000000000 OP1out 0.2500000000 OP2out 0.0000000000"},
        {"13 isp 2 quantises in phase 2", 13, r("CLOCKAPHASE1=0 isp=2").c_str(),
         "Out 3.3000000000 OP1out 0.5000000000 OP2out 0.2500000000"},
        {"34 phase1 decides in phase 1", 34, q("CLOCKAPHASE1=1 Out_CLOCKA_1=-5").c_str(),
         "OP1out 0.5000000000 OP2out 0.2500000000 Out 5.0000000000", "phase1"},
        {"34 phase1 integrates after a high output", 34, q("CLOCKAPHASE1=0 Out_CLOCKA_1=5").c_str(),
         "OP1out -0.7500000000 OP2out -1.0000000000 Out 5.0000000000", "phase1"},
        {"34 phase1 integrates after a low output", 34, q("CLOCKAPHASE1=0 Out_CLOCKA_1=-5").c_str(),
         "OP1out 2.2500000000 OP2out 2.0000000000 Out -5.0000000000", "phase1"},
        {"34 phase2_inv decides in phase 2, inverted", 34, q("CLOCKAPHASE1=0").c_str(),
         "OP1out 0.5000000000 OP2out 0.2500000000 Out -5.0000000000", "phase2_inv"},
        {"34 phase2_inv integrates", 34, q("CLOCKAPHASE1=1 Out_CLOCKA_1=-5").c_str(),
         "OP1out -0.7500000000 OP2out -1.0000000000 Out -5.0000000000", "phase2_inv"},
        {"34 phase1ref uses Ref[0] after a high output", 34,
         q("CLOCKAPHASE1=0 Out_CLOCKA_1=5").c_str(),
         "OP1out 0.2500000000 OP2out 0.0000000000 Out 5.0000000000", "phase1ref"},
        {"34 phase1ref uses Ref[1] after a low output", 34,
         q("CLOCKAPHASE1=0 Out_CLOCKA_1=-5").c_str(),
         "OP1out 1.0000000000 OP2out 0.7500000000 Out -5.0000000000", "phase1ref"},
        {"34 phase1ref_inv", 34, q("CLOCKAPHASE1=0 Out_CLOCKA_1=5").c_str(),
         "OP1out 1.2500000000 OP2out 1.0000000000 Out 5.0000000000", "phase1ref_inv"},
        {"34 phase2ref decides in phase 2", 34, q("CLOCKAPHASE1=0 OP2out_CLOCKA_1=-1").c_str(),
         "OP1out 0.5000000000 OP2out -1.0000000000 Out -5.0000000000", "phase2ref"},
        {"34 limited to 4", 34, q("CLOCKAPHASE1=0 Out_CLOCKA_1=-5 OP1out_CLOCKA_1=3.9").c_str(),
         "OP1out 4.0000000000 OP2out 3.7000000000 Out -5.0000000000", "phase1"},
        {"34 unknown netlist: empty result", 34, q("CLOCKAPHASE1=0").c_str(), "", "Phase1"},
        {"34 no netlist: empty result", 34, q("CLOCKAPHASE1=0").c_str(), ""},
    });
}

// A whole conversion of 1 V: restart, idle step, sign step and seven bits, with the
// registers fed back on clock B.
TEST(ComparatorModels, SuccessiveApproximationConversion) {
    // The search moves the trial code by half of thisbit, up when Out reports bit 1 and down for
    // bit 0: 64 - 32 = 32, then 32 + 16 = 48, 48 - 8 = 40, 40 + 4 = 44, 44 - 2 = 42, 42 + 1 = 43.
    // Each new trial comes in a row with phB=1, and count drops by one there. The printed thisbit
    // is 0 in the rows between, so the halving has to start from the value two clock B instants
    // back.
    Feedback f(16, "In_CLOCKB_2=1", {}, {"B"});
    const struct {
        int ph, phB;
        const char* expected;
    } steps[] = {
        {0, 0, "Out -5.0000000000 count 9 nextcode 0 thisbit 0"}, // restart
        {0, 0, "Out -5.0000000000 count 9 nextcode 0 thisbit 0"},
        {1, 1, "Out -5.0000000000 count 8 nextcode 0 thisbit 0"}, // idle step
        {1, 0, "Out -5.0000000000 count 8 nextcode 0 thisbit 0"},
        {1, 1, "Out 105.0000000000 count 7 nextcode 64 thisbit 64"}, // sign
        {1, 0, "Out 105.0000000000 count 7 nextcode 64 thisbit 0"},
        {1, 1, "Out 5.0000000000 count 6 nextcode 32 thisbit 32"},
        {1, 0, "Out 5.0000000000 count 6 nextcode 32 thisbit 0"},
        {1, 1, "Out 105.0000000000 count 5 nextcode 48 thisbit 16"},
        {1, 0, "Out 105.0000000000 count 5 nextcode 48 thisbit 0"},
        {1, 1, "Out 5.0000000000 count 4 nextcode 40 thisbit 8"},
        {1, 0, "Out 5.0000000000 count 4 nextcode 40 thisbit 0"},
        {1, 1, "Out 105.0000000000 count 3 nextcode 44 thisbit 4"},
        {1, 0, "Out 105.0000000000 count 3 nextcode 44 thisbit 0"},
        {1, 1, "Out 5.0000000000 count 2 nextcode 42 thisbit 2"},
        {1, 0, "Out 5.0000000000 count 2 nextcode 42 thisbit 0"},
        {1, 1, "Out 105.0000000000 count 1 nextcode 43 thisbit 1"},
        {1, 0, "Out 105.0000000000 count 1 nextcode 43 thisbit 0"},
        {0, 1, "Out 5.0000000000 count 0 nextcode 43 thisbit 0"}, // count[B2] = 1: no restart;
                                                                  // thisbit 1 halves to 0
        {1, 0, "Out 5.0000000000 count 0 nextcode 43 thisbit 0"},
        {0, 0, "Out 100.0000000000 count 9 nextcode 0 thisbit 0"}, // restart, last bit 0
    };
    // Both phases are set explicitly in each step, because clock A at 0 asks for a restart while
    // clock B paces the bits; the registers carry over from row to row.
    for (const auto& s : steps)
        EXPECT_EQ(f.Step("CLOCKAPHASE1=" + std::to_string(s.ph) +
                         " CLOCKBPHASE1=" + std::to_string(s.phB)),
                  s.expected);
}

// Each case sets the clock B registers by hand, so a single step can be checked without running a
// conversion up to it. For a negative code bit 1 still means upwards: -0.5 V lies above trial code
// -64, so the next one is -64 + 32 = -32.
TEST(ComparatorModels, ConverterOutputLevels) {
    CheckCases({
        {"Out[B1] 100 reads as bit 0", 16, "CLOCKAPHASE1=0 Out_CLOCKB_1=100",
         "Out 100.0000000000 count 9 nextcode 0 thisbit 0"},
        {"Out[B1] 5 reads as bit 0", 16, "CLOCKAPHASE1=0 Out_CLOCKB_1=5",
         "Out 100.0000000000 count 9 nextcode 0 thisbit 0"},
        {"Out[B1] 105 reads as bit 1", 16, "CLOCKAPHASE1=0 Out_CLOCKB_1=105",
         "Out -5.0000000000 count 9 nextcode 0 thisbit 0"},
        {"sign step of a negative input", 16,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 count_CLOCKB_2=8 In_CLOCKB_2=-0.5",
         "Out 5.0000000000 count 7 nextcode -64 thisbit 64"},
        {"a bit of a negative code", 16,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 count_CLOCKB_2=7 thisbit_CLOCKB_2=64 nextcode_CLOCKB_2=-64 "
         "In_CLOCKB_2=-0.5",
         "Out 105.0000000000 count 6 nextcode -32 thisbit 32"},
    });
}

// One phase takes the comparator decision and stores it in Invert or Select; the other uses the
// stored value to choose how the charge is transferred. During the decision a gain stage (type=1)
// outputs 0, while an integrator (type=2) keeps its previous output, even one of 6 that lies
// beyond the limit of 4 applied to transfers.
TEST(ComparatorModels, ComparatorControlledStages) {
    // Inputs at instants 0 and 1 differ, so the result tells which was used. Stored Invert 5 gives
    // -In[0] = -0.5, and -5 gives the delayed In[1] = 0.25. The lossy integrator shares charge
    // between two unit capacitors: (1 - 0.5)/2 = 0.25.
    const std::string s52 =
        "outp=1 ctrl=1 Cin=1 Cout=1 Cint=1 In_CLOCKA_0=0.5 In_CLOCKA_1=0.25 Out_CLOCKA_1=1 ";
    const auto r = [&s52](const char* more) { return s52 + more; };
    // Cin2=2 and four distinct input values make each path recognisable: 0.25 and -0.5 for the
    // first input, 2 * 0.75 = 1.5 and -2 * 1 = -2 for the second. A gain sign of 1 takes the
    // delayed sample, while the -1 and 0 used here both give the inverted, undelayed one.
    const std::string s53 =
        "outp=1 ctrl=1 Cin1=1 Cin2=2 Cout=1 Cint=1 Input1_CLOCKA_0=0.5 Input1_CLOCKA_1=0.25 "
        "Input2_CLOCKA_0=1 Input2_CLOCKA_1=0.75 Out_CLOCKA_1=1 ";
    const auto q = [&s53](const char* more) { return s53 + more; };
    CheckCases({
        {"52 decision, gain: output 0", 52,
         r("CLOCKAPHASE1=0 type=1 inv=1 Control_CLOCKA_1=0.5").c_str(),
         "Out 0.0000000000 Invert 5.0000000000"},
        {"52 decision, integrator holds unlimited", 52,
         r("CLOCKAPHASE1=0 type=2 inv=2 Control_CLOCKA_1=0.5 Out_CLOCKA_1=6").c_str(),
         "Out 6.0000000000 Invert -5.0000000000"},
        {"52 not above, inv 1", 52, r("CLOCKAPHASE1=0 type=1 inv=1 Control_CLOCKA_1=-0.5").c_str(),
         "Out 0.0000000000 Invert -5.0000000000"},
        {"52 reference input", 52,
         r("CLOCKAPHASE1=0 type=1 inv=2 ctrl=2 Reference_CLOCKA_1=1 Control_CLOCKA_1=0.5").c_str(),
         "Out 0.0000000000 Invert 5.0000000000"},
        {"52 internal reference", 52,
         r("CLOCKAPHASE1=0 type=1 inv=1 ctrl=3 C1=6 C2=1 vref=-1 Control_CLOCKA_1=-0.4").c_str(),
         "Out 0.0000000000 Invert 5.0000000000"},
        {"52 inverting gain", 52, r("CLOCKAPHASE1=1 type=1 Invert_CLOCKA_1=5").c_str(),
         "Out -0.5000000000 Invert 5.0000000000"},
        {"52 sampled gain", 52, r("CLOCKAPHASE1=1 type=1 Invert_CLOCKA_1=-5").c_str(),
         "Out 0.2500000000 Invert -5.0000000000"},
        {"52 lossy integrator", 52, r("CLOCKAPHASE1=1 type=2 Invert_CLOCKA_1=5").c_str(),
         "Out 0.2500000000 Invert 5.0000000000"},
        {"52 outp 2 decides in phase 1", 52,
         r("CLOCKAPHASE1=1 outp=2 type=1 inv=1 Control_CLOCKA_1=0.5").c_str(),
         "Out 0.0000000000 Invert 5.0000000000"},
        {"52 limited", 52, r("CLOCKAPHASE1=1 type=1 Invert_CLOCKA_1=5 In_CLOCKA_0=9").c_str(),
         "Out -4.0000000000 Invert 5.0000000000"},
        {"53 decision", 53, q("CLOCKAPHASE1=0 type=1 inv=1 Control_CLOCKA_1=0.5").c_str(),
         "Out 0.0000000000 Select 5.0000000000"},
        {"53 decision, integrator holds", 53,
         q("CLOCKAPHASE1=0 type=2 inv=1 Control_CLOCKA_1=-0.5").c_str(),
         "Out 1.0000000000 Select -5.0000000000"},
        {"53 first input sampled", 53, q("CLOCKAPHASE1=1 type=1 Select_CLOCKA_1=5 G1=1").c_str(),
         "Out 0.2500000000 Select 5.0000000000"},
        {"53 first input inverted", 53, q("CLOCKAPHASE1=1 type=1 Select_CLOCKA_1=5 G1=-1").c_str(),
         "Out -0.5000000000 Select 5.0000000000"},
        {"53 second input sampled", 53, q("CLOCKAPHASE1=1 type=1 Select_CLOCKA_1=-5 G2=1").c_str(),
         "Out 1.5000000000 Select -5.0000000000"},
        {"53 second input inverted", 53, q("CLOCKAPHASE1=1 type=1 Select_CLOCKA_1=-5 G2=0").c_str(),
         "Out -2.0000000000 Select -5.0000000000"},
        {"53 lossy integrator", 53, q("CLOCKAPHASE1=1 type=2 Select_CLOCKA_1=5 G1=1").c_str(),
         "Out 0.6250000000 Select 5.0000000000"},
        {"53 limited", 53,
         q("CLOCKAPHASE1=1 type=1 Select_CLOCKA_1=-5 G2=1 Input2_CLOCKA_1=3").c_str(),
         "Out 4.0000000000 Select -5.0000000000"},
    });
}

// In mode 1 a high Sample holds Out and stores In[0] in lastSample, and a low one outputs the
// stored value. In mode 2 a high Pause holds Out, a low one passes In[1] through, and lastSample
// comes out as 0 whatever it was before.
TEST(ComparatorModels, SampleAndHold) {
    const std::string s = "isp=1 ctrl=1 inv=1 In_CLOCKA_0=0.5 In_CLOCKA_1=1 Out_CLOCKA_1=0.25 "
                          "lastSample_CLOCKA_1=0.75 ";
    const auto r = [&s](const char* more) { return s + more; };
    // The comparator phase differs between the modes. Mode 1 acts on the fresh decision in the
    // same step: Control 0.5 gives Sample 5 and stores 0.5 at once. Mode 2 holds Out for that
    // phase, so even a new Pause of -5 leaves it at 0.25. The limit of 4 applies to Out alone; a
    // lastSample of 6 stays 6.
    CheckCases({
        {"sample while high", 67, r("mode=1 CLOCKAPHASE1=1 Sample_CLOCKA_1=5").c_str(),
         "Out 0.2500000000 Sample 5.0000000000 lastSample 0.5000000000"},
        {"low: output the last sample", 67, r("mode=1 CLOCKAPHASE1=1 Sample_CLOCKA_1=-5").c_str(),
         "Out 0.7500000000 Sample -5.0000000000 lastSample 0.7500000000"},
        {"last sample limited at the output only", 67,
         r("mode=1 CLOCKAPHASE1=1 Sample_CLOCKA_1=-5 lastSample_CLOCKA_1=6").c_str(),
         "Out 4.0000000000 Sample -5.0000000000 lastSample 6.0000000000"},
        {"comparator decides off the hold phase", 67,
         r("mode=1 CLOCKAPHASE1=0 Control_CLOCKA_1=0.5").c_str(),
         "Out 0.2500000000 Sample 5.0000000000 lastSample 0.5000000000"},
        {"comparator low", 67, r("mode=1 CLOCKAPHASE1=0 Control_CLOCKA_1=-0.5").c_str(),
         "Out 0.7500000000 Sample -5.0000000000 lastSample 0.7500000000"},
        {"pause: hold while high", 67, r("mode=2 CLOCKAPHASE1=1 Pause_CLOCKA_1=5").c_str(),
         "Out 0.2500000000 Pause 5.0000000000 lastSample 0.0000000000"},
        {"pause: track while low", 67, r("mode=2 CLOCKAPHASE1=1 Pause_CLOCKA_1=-5").c_str(),
         "Out 1.0000000000 Pause -5.0000000000 lastSample 0.0000000000"},
        {"pause: track limited", 67,
         r("mode=2 CLOCKAPHASE1=1 Pause_CLOCKA_1=-5 In_CLOCKA_1=5").c_str(),
         "Out 4.0000000000 Pause -5.0000000000 lastSample 0.0000000000"},
        {"pause: comparator phase holds", 67,
         r("mode=2 CLOCKAPHASE1=0 Control_CLOCKA_1=-0.5").c_str(),
         "Out 0.2500000000 Pause -5.0000000000 lastSample 0.0000000000"},
        {"isp 2 holds in phase 2", 67, r("mode=2 isp=2 CLOCKAPHASE1=0 Pause_CLOCKA_1=-5").c_str(),
         "Out 1.0000000000 Pause -5.0000000000 lastSample 0.0000000000"},
    });
}

// Id 13 on a constant input with the fixed 2 V reference: the quantiser decides in phase 1,
// both integrators take their charge in phase 2 with the reference sign set by the last
// decision; the mean of the decisions follows the input.
TEST(ComparatorModels, ModulatorRuns) {
    // Ref is set to 9 at both instants as a decoy: with extref=1 the model must use 2 V, and any
    // use of Ref would break the comparison in the loop.
    Feedback f(13, "pol=1 isp=1 extref=1 levelOut=1 C1=1 C2=1 C3=4 C4=1 C5=1 C6=4 "
                   "In_CLOCKA_1=0.5 Ref_CLOCKA_0=9 Ref_CLOCKA_1=9");
    const auto lim = [](double v) { return v > 3 ? 3 : v < -3 ? -3 : v; };
    // The expected state is passed on as its printed text, so it carries the same digits as the
    // strings being compared. With these capacitors and this input the integrator values are
    // multiples of 1/32, which ten decimals show exactly; other values could round here.
    const auto text = [](double v) { return std::strtod(V(v).c_str(), nullptr); };
    double out = 0, op1 = 0, op2 = 0, sum = 0;
    int decisions = 0;
    for (int step = 0; step < 400; ++step) {
        const int ph = step % 2 == 0 ? 1 : 0;
        double nout, nop1, nop2;
        if (ph == 1) {
            nop1 = op1;
            nop2 = op2;
            // Strictly above zero, so the initial op2 of 0 gives a low first decision. Step 1 then
            // adds 2 V: op1 = 2.5/4 = 0.625 and op2 = 2/4 = 0.5, which makes the decision in step
            // 2 high.
            nout = op2 > 0 ? 3.3 : -3.3;
        } else {
            nout = out;
            // This f is the signed reference voltage and hides the Feedback object inside the
            // branch; the Step call below is outside it and sees the object again.
            const double f = out > 0 ? -2.0 : 2.0;
            nop1 = lim((0.5 * 1 + f * 1) / 4 + op1);
            // Uses op1 from before this step, not nop1, because both integrators take their charge
            // in the same phase.
            nop2 = lim((op1 * 1 + f * 1) / 4 + op2);
        }
        // A fatal assertion, as the state is fed back and a first mismatch would spoil the steps
        // after it.
        ASSERT_EQ(f.Step("CLOCKAPHASE1=" + std::to_string(ph)),
                  "Out " + V(nout) + " OP1out " + V(nop1) + " OP2out " + V(nop2))
            << "step " << step;
        // The first 200 steps are left to settle; of the rest, the even ones are decisions, 100 in
        // all. Balance needs an average feedback of -0.5 V, so 62.5 % are high and the mean is
        // 0.625 - 0.375 = 0.25. One changed decision shifts the mean by 0.02, well inside the
        // tolerance of 0.05.
        if (ph == 1 && step >= 200) {
            sum += nout;
            ++decisions;
        }
        out = nout;
        op1 = text(nop1);
        op2 = text(nop2);
    }
    // The feedback +-2 V balances the input 0.5 V: a quarter of the full scale on average.
    EXPECT_NEAR(sum / decisions / 3.3, 0.25, 0.05);
}
