// Biquad filters, the third-order filter and the resonator oscillators (ids 14, 15, 19, 20,
// 28, 35, 36, 37, 39, 47, 48, 57, 68).
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace simtest;

namespace {
// Models are run by id from a line of named inputs, and their result text is compared with an
// expected string. Single steps go through tables handed to CheckCases. Closed loops use a
// Feedback object, which keeps the outputs between calls of Step, while the test computes the same
// step from a difference equation in plain doubles. Those equations clamp through Lim; both of its
// comparisons are false for NaN, so NaN passes through unchanged. After each compared step the
// expected state goes through Text, so that the next step starts from the rounding of the printed
// output.
double Lim(double v, double l) {
    return v > l ? l : v < -l ? -l : v;
}
// What the caller reads back from the result text.
double Text(double v) {
    // The value is printed by V and parsed again, so digits beyond the printed ones are lost: 1/6
    // becomes 0.1666666667. Without this the recurrence would go on at full double precision while
    // the loop continues from rounded text, and after many steps the difference could reach the
    // last printed digit.
    return std::strtod(V(v).c_str(), nullptr);
}
} // namespace

// A row is one isolated step: description, model id, inputs, expected text and, where the form
// matters, a type name that picks low-Q or high-Q. The suffixes _0, _1 and _2 give the age of a
// sample, and capacitors or samples left out count as 0 in the expected numbers. The first row is
// low-Q with the transfer on: CB is 2, A1out stays 0.5, and Out is (0.5*1/2 + 0.25 - 1/2*1 +
// 1/2*0.5) / (2/2 + 1) = 0.125.
TEST(BiquadModels, TransferFlagAndForms) {
    // In high-Q rows C4 and Cp act on differences of old samples, and Out uses the new A1out. The
    // first hq_bp row gives 1 - 0.5*(0.5 - 1) - 0.5*(0.5 - 0.25) = 1.125, then 1.125 + 0.5 =
    // 1.625. Odd values such as Cpp=9 there, or CA2=7 under filt 4, are present so that a model
    // reading them by mistake misses the expected text. The polarity correction turns -C1/CA*In[1]
    // into +C1/CA*In[2]: 0.5 + 0.5*0.5 - 0.5*0.25 = 0.625.
    CheckCases({
        {"filt 2, phase 1, low-Q: output integrator and direct path", 14,
         "CLOCKAPHASE1=1 filt=2 isp=1 pol=1 CA1=1 CB1=2 C3=1 C4=2 Cpp=1 A1out_CLOCKA_1=0.5 "
         "Out_CLOCKA_1=0.25 In_CLOCKA_0=1 In_CLOCKA_1=0.5",
         "A1out 0.5000000000 Out 0.1250000000"},
        {"filt 2, phase 2, low-Q: first integrator", 14,
         "CLOCKAPHASE1=0 filt=2 isp=1 pol=1 CA1=1 CB1=2 C1=1 C2=1 C3=1 C4=2 Cpp=1 "
         "A1out_CLOCKA_1=0.5 Out_CLOCKA_1=0.25 In_CLOCKA_0=1 In_CLOCKA_1=0.5",
         "A1out 0.2500000000 Out 0.0000000000"},
        {"same model as id 14", 36,
         "CLOCKAPHASE1=0 filt=2 isp=1 pol=1 CA1=1 CB1=2 C1=1 C2=1 C3=1 C4=2 Cpp=1 "
         "A1out_CLOCKA_1=0.5 Out_CLOCKA_1=0.25 In_CLOCKA_0=1 In_CLOCKA_1=0.5",
         "A1out 0.2500000000 Out 0.0000000000"},
        {"high-Q form with Cp for filt 3", 14,
         "CLOCKAPHASE1=1 filt=3 CA1=2 CB1=1 C3=1 C4=1 Cp=1 Cpp=9 A1out_CLOCKA_1=1 In_CLOCKA_0=1 "
         "In_CLOCKA_1=0.5 In_CLOCKA_2=0.25 Out_CLOCKA_1=0.5 Out_CLOCKA_2=1",
         "A1out 1.1250000000 Out 1.6250000000", "hq_bp"},
        {"id 14 limits to 3", 14,
         "CLOCKAPHASE1=1 filt=3 CA1=2 CB1=1 C3=1 C4=1 Cp=1 A1out_CLOCKA_1=5 In_CLOCKA_1=0.5 "
         "In_CLOCKA_2=0.25 Out_CLOCKA_1=0.5 Out_CLOCKA_2=1",
         "A1out 3.0000000000 Out 3.0000000000", "hq_bp"},
        {"id 19 limits to 4", 19,
         "CLOCKAPHASE1=1 filt=3 CA1=2 CB1=1 C3=1 C4=1 Cp=1 A1out_CLOCKA_1=5 In_CLOCKA_1=0.5 "
         "In_CLOCKA_2=0.25 Out_CLOCKA_1=0.5 Out_CLOCKA_2=1",
         "A1out 4.0000000000 Out 4.0000000000", "hq_bp"},
        {"polarity correction: filt 1, pol 2, input phase", 19,
         "CLOCKAPHASE1=1 isp=1 filt=1 pol=2 CA1=1 CA2=1 CB1=1 CB2=1 C1=1 C2=1 C3=1 "
         "A1out_CLOCKA_1=0.5 In_CLOCKA_1=1 In_CLOCKA_2=0.5 Out_CLOCKA_1=0.25",
         "A1out 0.6250000000 Out 0.2500000000"},
        {"filt 1, pol 2, other phase: transfer", 19,
         "CLOCKAPHASE1=0 isp=1 filt=1 pol=2 CA1=1 CA2=1 CB1=1 CB2=1 C1=1 C2=1 C3=1 "
         "A1out_CLOCKA_1=0.5 In_CLOCKA_1=1 In_CLOCKA_2=0.5 Out_CLOCKA_1=0.25",
         "A1out 0.5000000000 Out 0.5000000000"},
        {"filt 1, pol 1, input phase: transfer", 19,
         "CLOCKAPHASE1=1 isp=1 filt=1 pol=1 CA1=1 CA2=1 CB1=1 CB2=1 C1=1 C2=1 C3=1 "
         "A1out_CLOCKA_1=0.5 In_CLOCKA_1=1 In_CLOCKA_2=0.5 Out_CLOCKA_1=0.25",
         "A1out 0.5000000000 Out 0.5000000000"},
        {"filt 1, pol 1, other phase: no correction", 19,
         "CLOCKAPHASE1=0 isp=1 filt=1 pol=1 CA1=1 CA2=1 CB1=1 CB2=1 C1=1 C2=1 C3=1 "
         "A1out_CLOCKA_1=0.5 In_CLOCKA_1=1 In_CLOCKA_2=0.5 Out_CLOCKA_1=0.25",
         "A1out -0.1250000000 Out 0.2500000000"},
        {"filt 4 uses CA1 alone", 19,
         "CLOCKAPHASE1=0 filt=4 CA1=1 CA2=7 CB1=1 C1=1 C2=1 A1out_CLOCKA_1=0.5 In_CLOCKA_1=0.25 "
         "Out_CLOCKA_1=0.25",
         "A1out 0.0000000000 Out 0.2500000000"},
        {"rule B: filt 1 transfers in the input phase, no correction", 47,
         "CLOCKAPHASE1=1 isp=1 filt=1 pol=2 CA1=1 CA2=1 CB1=1 CB2=1 C1=1 C2=1 C3=1 "
         "A1out_CLOCKA_1=0.5 In_CLOCKA_1=1 In_CLOCKA_2=0.5 Out_CLOCKA_1=0.25",
         "A1out 0.5000000000 Out 0.5000000000"},
        {"rule B with lq_bp", 47,
         "CLOCKAPHASE1=0 isp=2 filt=2 CA1=1 CA2=1 CB1=1 CB2=1 C2=1 C3=1 A1out_CLOCKA_1=0.5 "
         "Out_CLOCKA_1=0.25",
         "A1out 0.5000000000 Out 0.5000000000", "lq_bp"},
        {"rule A with lq_bp in id 48's set", 48,
         "CLOCKAPHASE1=0 isp=2 filt=2 pol=1 CA1=1 CA2=1 CB1=1 CB2=1 C2=1 C3=1 A1out_CLOCKA_1=0.5 "
         "Out_CLOCKA_1=0.25",
         "A1out 0.5000000000 Out 0.5000000000", "lq_bp"},
        {"lq_bp is not in id 19's set", 19,
         "CLOCKAPHASE1=0 isp=2 filt=2 pol=1 CA1=1 CA2=1 CB1=1 CB2=1 C2=1 C3=1 A1out_CLOCKA_1=0.5 "
         "Out_CLOCKA_1=0.25",
         "A1out 0.3750000000 Out 0.2500000000", "lq_bp"},
        {"lq_bp_p1 in id 19's set, input phase", 19,
         "CLOCKAPHASE1=0 isp=2 filt=2 pol=1 CA1=1 CA2=1 CB1=1 CB2=1 C2=1 C3=1 A1out_CLOCKA_1=0.5 "
         "Out_CLOCKA_1=0.25",
         "A1out 0.5000000000 Out 0.5000000000", "lq_bp_p1"},
        {"lq_bp_p2, other phase", 14,
         "CLOCKAPHASE1=1 isp=2 filt=2 pol=1 CA1=1 CA2=1 CB1=1 CB2=1 C2=1 C3=1 A1out_CLOCKA_1=0.5 "
         "Out_CLOCKA_1=0.25",
         "A1out 0.3750000000 Out 0.2500000000", "lq_bp_p2"},
        {"id 48 high-Q", 48,
         "CLOCKAPHASE1=1 filt=3 CA1=2 CB1=1 C3=1 C4=1 Cp=1 A1out_CLOCKA_1=1 In_CLOCKA_0=1 "
         "In_CLOCKA_1=0.5 In_CLOCKA_2=0.25 Out_CLOCKA_1=0.5 Out_CLOCKA_2=1",
         "A1out 1.1250000000 Out 1.6250000000", "hq_bp"},
        {"hq_lp_p1_non is low-Q for id 48", 48,
         "CLOCKAPHASE1=1 filt=3 CA1=2 CB1=1 C3=1 C4=1 Cp=1 A1out_CLOCKA_1=1 In_CLOCKA_0=1 "
         "In_CLOCKA_1=0.5 In_CLOCKA_2=0.25 Out_CLOCKA_1=0.5 Out_CLOCKA_2=1",
         "A1out 1.0000000000 Out 0.2500000000", "hq_lp_p1_non"},
        {"id 20 high-Q only for hq, every type", 20,
         "CLOCKAPHASE1=1 CA1=1 CB1=1 C1=1 C2=1 C3=1 C4=1 Cp=1 Cpp=1 A1out_CLOCKA_1=0.5 "
         "In_CLOCKA_0=1 In_CLOCKA_1=0.5 In_CLOCKA_2=0.25 Out_CLOCKA_1=0.25",
         "A1out 0.0000000000 Out -0.2500000000", "hq"},
        {"id 20 with HQ is low-Q", 20,
         "CLOCKAPHASE1=1 CA1=1 CB1=1 C1=1 C2=1 C3=1 C4=1 Cp=1 Cpp=1 A1out_CLOCKA_1=0.5 "
         "In_CLOCKA_0=1 In_CLOCKA_1=0.5 In_CLOCKA_2=0.25 Out_CLOCKA_1=0.25",
         "A1out 0.5000000000 Out -0.3750000000", "HQ"},
        {"id 20 phase 2", 20,
         "CLOCKAPHASE1=0 CA1=1 CB1=1 C1=1 C2=1 C3=1 C4=1 Cp=1 Cpp=1 A1out_CLOCKA_1=0.5 "
         "In_CLOCKA_0=1 In_CLOCKA_1=0.5 In_CLOCKA_2=0.25 Out_CLOCKA_1=0.25",
         "A1out -0.7500000000 Out -0.2500000000", "hq"},
        {"id 35 filt 5: CA1, CB1, hq_pz", 35,
         "CLOCKAPHASE1=1 filt=5 CA1=1 CA2=5 CB1=1 CB2=7 C1=1 C2=1 C3=1 C4=1 Cp=1 Cpp=1 "
         "A1out_CLOCKA_1=0.5 In_CLOCKA_0=1 In_CLOCKA_1=0.5 In_CLOCKA_2=0.25 Out_CLOCKA_1=0.25",
         "A1out 0.0000000000 Out -0.2500000000", "hq_pz"},
        {"hq_pz is low-Q for id 19", 19,
         "CLOCKAPHASE1=1 filt=3 CA1=1 CB1=1 C3=1 C4=1 Cp=1 A1out_CLOCKA_1=0.5 In_CLOCKA_0=1 "
         "In_CLOCKA_1=0.5 Out_CLOCKA_1=0.25",
         "A1out 0.5000000000 Out -0.1250000000", "hq_pz"},
        {"id 39 second input pol2 1", 39,
         "CLOCKAPHASE1=0 filt1=2 pol2=1 CA1=1 CA2=1 CB1=1 C0=1 C2=1 Cpp=1 Input2_CLOCKA_2=1 "
         "Input2_CLOCKA_1=9 A1out_CLOCKA_1=0.25 Out_CLOCKA_1=0.5 Input1_CLOCKA_0=1 "
         "Input1_CLOCKA_1=0.75",
         "A1out 0.5000000000 Out 0.2500000000"},
        {"id 39 second input pol2 2", 39,
         "CLOCKAPHASE1=0 filt1=2 pol2=2 CA1=1 CA2=1 CB1=1 C0=1 C2=1 Cpp=1 Input2_CLOCKA_2=1 "
         "Input2_CLOCKA_1=9 A1out_CLOCKA_1=0.25 Out_CLOCKA_1=0.5 Input1_CLOCKA_0=1 "
         "Input1_CLOCKA_1=0.75",
         "A1out -4.0000000000 Out 0.2500000000"},
        {"id 39 filt1 4 uses CA1", 39,
         "CLOCKAPHASE1=0 filt1=4 pol2=1 CA1=1 CA2=1 CB1=1 C0=1 C2=1 Cpp=1 Input2_CLOCKA_2=1 "
         "A1out_CLOCKA_1=0.25 Out_CLOCKA_1=0.5 Input1_CLOCKA_0=1 Input1_CLOCKA_1=0.75",
         "A1out 0.7500000000 Out 0.2500000000"},
        {"id 39 high-Q name ending in pq", 39,
         "CLOCKAPHASE1=1 filt1=2 CA1=1 CA2=1 CB1=1 C3=1 C4=2 Cpp=1 A1out_CLOCKA_1=0.25 "
         "Out_CLOCKA_1=0.5 Input1_CLOCKA_0=1 Input1_CLOCKA_1=0.75",
         "A1out -0.2500000000 Out 0.0000000000", "hq_bp_lppos_pq"},
        {"id 39 hq_bp_lppos_p1 is low-Q", 39,
         "CLOCKAPHASE1=1 filt1=2 CA1=1 CA2=1 CB1=1 C3=1 C4=2 Cpp=1 A1out_CLOCKA_1=0.25 "
         "Out_CLOCKA_1=0.5 Input1_CLOCKA_0=1 Input1_CLOCKA_1=0.75",
         "A1out 0.2500000000 Out 0.1666666667", "hq_bp_lppos_p1"},
        {"rule B outside lq_bp: t from the phase (1)", 47,
         "CLOCKAPHASE1=1 filt=2 isp=2 C1=1 C2=1 C3=1 C4=1 Cpp=1 CA1=1 CA2=1 CB1=1 CB2=1 "
         "In_CLOCKA_0=0.5 In_CLOCKA_1=0.25 A1out_CLOCKA_1=1 Out_CLOCKA_1=0.5",
         "A1out 1.0000000000 Out 0.5833333333"},
        {"rule B outside lq_bp: t from the phase (0)", 47,
         "CLOCKAPHASE1=0 filt=2 isp=2 C1=1 C2=1 C3=1 C4=1 Cpp=1 CA1=1 CA2=1 CB1=1 CB2=1 "
         "In_CLOCKA_0=0.5 In_CLOCKA_1=0.25 A1out_CLOCKA_1=1 Out_CLOCKA_1=0.5",
         "A1out 0.7500000000 Out 0.3750000000"},
        {"high-Q form with the polarity correction", 19,
         "CLOCKAPHASE1=1 filt=1 pol=2 isp=1 C1=1 C2=0.5 C3=1 C4=0.25 Cp=1 Cpp=1 CA1=1 CA2=1 CB1=1 "
         "CB2=1 In_CLOCKA_0=0.5 In_CLOCKA_1=0.25 In_CLOCKA_2=0.5 A1out_CLOCKA_1=1 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.25",
         "A1out 1.0937500000 Out 0.5000000000", "hq_lp_p1"},
    });
}

// An empty first bank (CA 0) with t = 0: C1/CA and C2/CA are infinite and the first integrator
// clamps to the member's limit; the output sees only the direct path (k6 = Cpp/CB). Only id 39
// has a second input, so no other member may turn 0/CA into NaN.
TEST(BiquadModels, EmptyFirstBankClampsInsteadOfNan) {
    // In[0] is left out and counts as 0, so the direct path adds k6 * In[1]: 1 + 1/2 = 1.5 where
    // CB is CB1 + CB2, and 1 + 1/1 = 2 where it is CB1 alone. A1out starts at 0 and loses an
    // infinite amount for In[1] and another for Out[1], so it lands on the negative limit.
    const char* inputs = "CLOCKAPHASE1=0 filt=4 CA1=0 C1=1 C2=1 In_CLOCKA_1=1 Out_CLOCKA_1=1 "
                         "CB1=1 CB2=1 Cpp=1 isp=1 pol=1";
    // With one shared string the first eight rows can differ only through the limit, 3 or 4, and
    // the CB sum. The last row needs its own: both samples are -1, so the infinite terms again
    // have one sign, and without Cpp the output stays at -1. Samples of opposite sign would
    // subtract infinities and give NaN, which a clamp by comparison does not remove.
    CheckCases({
        {"id 14, limit 3", 14, inputs, "A1out -3.0000000000 Out 1.5000000000"},
        {"id 36, limit 3", 36, inputs, "A1out -3.0000000000 Out 1.5000000000"},
        {"id 19", 19, inputs, "A1out -4.0000000000 Out 1.5000000000"},
        {"id 35", 35, inputs, "A1out -4.0000000000 Out 1.5000000000"},
        {"id 47", 47, inputs, "A1out -4.0000000000 Out 1.5000000000"},
        {"id 48", 48, inputs, "A1out -4.0000000000 Out 1.5000000000"},
        {"id 20: CB is CB1 alone", 20, inputs, "A1out -4.0000000000 Out 2.0000000000"},
        {"id 94, as id 35 with limit 3", 94, inputs, "A1out -3.0000000000 Out 1.5000000000"},
        {"positive input and output: the other limit", 35,
         "CLOCKAPHASE1=0 filt=4 CA1=0 C1=1 C2=1 In_CLOCKA_1=-1 Out_CLOCKA_1=-1 CB1=1 CB2=1 "
         "isp=1 pol=1",
         "A1out 4.0000000000 Out -1.0000000000"},
    });
}

// In the first id 68 row the input stage is solved first: (0.5 - (0.5 + 0.5)*1 + 0.5*0.5) / (0.5 +
// 1) = -0.1666666667. Out then takes the change of A0out through Cpp, 0.25 + 0.5 + 0.6666666667 =
// 1.4166666667, and A1out comes last, from both new values. In phase 2 only Cinp, C4, Cp and Cpp
// still act, which gives 0.5 - 0.5*1 + 0.5*0.5 = 0.25 for A0out.
TEST(BiquadModels, ThirdOrderAndResonators) {
    // Resonator rows compute Out first and A1out from the clamped result. For id 15 at limit 3,
    // Out is 1 + 3 = 4, cut to 3, and A1out is 1 + 2 - 3 = 0; the uncut 4 would give -1. For id 28
    // a positive Shift adds C3a to C3 and C4a to C4: (1*2/2 + 0.5) / (2/2 + 1) = 0.75. Its phase 2
    // keeps both integrators and sets Out to A2out times Chigh or Clow over Cout, as in 0.5*4/1 =
    // 2.
    CheckCases({
        {"third order phase 1", 68,
         "CLOCKAPHASE1=1 Cin=1 Cinp=1 Cout=1 Cint=2 A0out_CLOCKA_1=0.5 In_CLOCKA_0=1 "
         "In_CLOCKA_1=0.5 CA1=1 CA2=1 CB=1 C1=1 C2=1 C3=1 C4=1 Cp=1 Cpp=1 A1out_CLOCKA_1=0.25 "
         "Out_CLOCKA_1=0.5",
         "A0out -0.1666666667 A1out -0.5000000000 Out 1.4166666667"},
        {"third order phase 2", 68,
         "CLOCKAPHASE1=0 Cin=1 Cinp=1 Cout=1 Cint=2 A0out_CLOCKA_1=0.5 In_CLOCKA_0=1 "
         "In_CLOCKA_1=0.5 CA1=1 CA2=1 CB=1 C1=1 C2=1 C3=1 C4=1 Cp=1 Cpp=1 A1out_CLOCKA_1=0.25 "
         "Out_CLOCKA_1=0.5",
         "A0out 0.2500000000 A1out 0.2500000000 Out 0.7500000000"},
        {"resonator phase 2 returns its inputs even at TZERO", 15,
         "CLOCKAPHASE1=0 TZERO=1 A=2 A1out_CLOCKA_1=5 Out_CLOCKA_1=-7",
         "A1out 5.0000000000 Out -7.0000000000"},
        {"id 15 six-capacitor banks, drive 2", 15,
         "CLOCKAPHASE1=1 CA1=1 CA2=1 CA3=1 CA4=1 CA5=1 CA6=1 CB1=1 CB2=1 CB3=1 CB4=1 CB5=1 CB6=1 "
         "C1=6 C2=6 C3=6 C4=6 A1out_CLOCKA_1=1 Out_CLOCKA_1=1",
         "A1out 2.0000000000 Out 1.0000000000"},
        {"id 15 limits to 3", 15,
         "CLOCKAPHASE1=1 CA1=1 CA2=1 CA3=1 CA4=1 CA5=1 CA6=1 CB1=1 CB2=1 CB3=1 CB4=1 CB5=1 CB6=1 "
         "C1=6 C2=6 C3=6 A1out_CLOCKA_1=1 Out_CLOCKA_1=3",
         "A1out 0.0000000000 Out 3.0000000000"},
        {"id 37 drive 3, limit 4", 37,
         "CLOCKAPHASE1=1 CA1=1 CA2=1 CA3=1 CA4=1 CA5=1 CA6=1 CB1=1 CB2=1 CB3=1 CB4=1 CB5=1 CB6=1 "
         "C1=6 C2=6 C3=6 A1out_CLOCKA_1=1 Out_CLOCKA_1=3",
         "A1out 0.0000000000 Out 4.0000000000"},
        {"id 57 with A1out[2] = 0 drives with -3", 57,
         "CLOCKAPHASE1=1 CA1=1 CA2=1 CB1=1 CB2=1 C1=1 C2=1 C3=1 A1out_CLOCKA_1=1 Out_CLOCKA_1=0.5 "
         "A1out_CLOCKA_2=0",
         "A1out 2.0000000000 Out 1.0000000000"},
        {"id 57 with A1out[2] < 0 drives with +3", 57,
         "CLOCKAPHASE1=1 CA1=1 CA2=1 CB1=1 CB2=1 C1=1 C2=1 C3=1 A1out_CLOCKA_1=1 Out_CLOCKA_1=0.5 "
         "A1out_CLOCKA_2=-0.1",
         "A1out -1.0000000000 Out 1.0000000000"},
        {"id 57 loads A at TZERO", 57,
         "CLOCKAPHASE1=1 TZERO=1 A=2 CA1=1 CA2=1 CB1=1 CB2=1 C1=1 C2=1 C3=1 A1out_CLOCKA_1=1 "
         "Out_CLOCKA_1=0.5",
         "A1out 2.7500000000 Out 1.5000000000"},
        {"id 28 phase 1 writes Out 0", 28,
         "CLOCKAPHASE1=1 CA1=1 CA2=1 CB1=1 CB2=1 C1=1 C2=1 C3=1 C3a=1 C4a=2 A1out_CLOCKA_1=1 "
         "A2out_CLOCKA_1=0.5",
         "A1out 2.0000000000 A2out 1.0000000000 Out 0.0000000000 Shift 0.0000000000"},
        {"id 28 shifted loop", 28,
         "CLOCKAPHASE1=1 Shift_CLOCKA_1=5 CA1=1 CA2=1 CB1=1 CB2=1 C1=1 C2=1 C3=1 C3a=1 C4a=2 "
         "A1out_CLOCKA_1=1 A2out_CLOCKA_1=0.5",
         "A1out 2.1250000000 A2out 0.7500000000 Out 0.0000000000 Shift 5.0000000000"},
        {"id 28 ampgain passes the integrator", 28,
         "CLOCKAPHASE1=1 ampgain=1 Shift_CLOCKA_1=5 CA1=1 CA2=1 CB1=1 CB2=1 C1=1 C2=1 C3=1 C3a=1 "
         "C4a=2 A1out_CLOCKA_1=1 A2out_CLOCKA_1=0.5",
         "A1out 2.1250000000 A2out 0.7500000000 Out 0.7500000000 Shift 5.0000000000"},
        {"id 28 TZERO loads A", 28,
         "CLOCKAPHASE1=1 TZERO=1 A=3 CA1=1 CA2=1 CB1=1 CB2=1 C1=1 C2=1 C3=1 A1out_CLOCKA_1=1 "
         "A2out_CLOCKA_1=0.5",
         "A1out 3.5000000000 A2out 2.0000000000 Out 0.0000000000 Shift 0.0000000000"},
        {"id 28 phase 2, above 0 V, inv 1: high gain", 28,
         "CLOCKAPHASE1=0 ctrl=1 inv=1 Control_CLOCKA_1=0.1 Chigh=4 Clow=1 Cout=1 A1out_CLOCKA_1=1 "
         "A2out_CLOCKA_1=0.5",
         "A1out 1.0000000000 A2out 0.5000000000 Out 2.0000000000 Shift 5.0000000000"},
        {"id 28 inv 2: low gain", 28,
         "CLOCKAPHASE1=0 ctrl=1 inv=2 Control_CLOCKA_1=0.1 Chigh=4 Clow=1 Cout=1 A1out_CLOCKA_1=1 "
         "A2out_CLOCKA_1=0.5",
         "A1out 1.0000000000 A2out 0.5000000000 Out 0.5000000000 Shift -5.0000000000"},
        {"id 28 reference input", 28,
         "CLOCKAPHASE1=0 ctrl=2 inv=1 Control_CLOCKA_1=0.1 Reference_CLOCKA_1=0.2 Chigh=4 Clow=1 "
         "Cout=1 A1out_CLOCKA_1=1 A2out_CLOCKA_1=0.5",
         "A1out 1.0000000000 A2out 0.5000000000 Out 0.5000000000 Shift -5.0000000000"},
        {"id 28 internal reference, negative vref", 28,
         "CLOCKAPHASE1=0 ctrl=3 inv=1 vref=-1 C12=1 C11=30 Control_CLOCKA_1=-0.09 Chigh=10 Clow=1 "
         "Cout=1 A1out_CLOCKA_1=1 A2out_CLOCKA_1=0.5",
         "A1out 1.0000000000 A2out 0.5000000000 Out 4.0000000000 Shift 5.0000000000"},
        {"id 28 internal reference, vref 0 counts as positive", 28,
         "CLOCKAPHASE1=0 ctrl=3 inv=1 vref=0 C12=1 C11=30 Control_CLOCKA_1=0.09 Chigh=10 Clow=1 "
         "Cout=1 A1out_CLOCKA_1=1 A2out_CLOCKA_1=0.5",
         "A1out 1.0000000000 A2out 0.5000000000 Out 0.5000000000 Shift -5.0000000000"},
        {"id 28 not above, inv 2: high gain", 28,
         "CLOCKAPHASE1=0 ctrl=1 inv=2 Control_CLOCKA_1=0 Chigh=1 Clow=9 Cout=2 A1out_CLOCKA_1=1 "
         "A2out_CLOCKA_1=0.5",
         "A1out 1.0000000000 A2out 0.5000000000 Out 0.2500000000 Shift 5.0000000000"},
    });
}

// Id 19 as a low-pass loop (filt 2, low-Q) over a step input, phases alternating, against
// the difference equations worked out by hand for that configuration.
TEST(BiquadModels, BiquadStepResponse) {
    // ca and cb are the sums CA1 + CA2 and CB1 + CB2 of the input string below, as filt 2 uses
    // both banks. C1 and Cp are set in that string but have no constant here, because they do not
    // enter this configuration; a model that used them would fail the comparison.
    const double ca = 2, cb = 2, c2 = 0.5, c3 = 0.75, c4 = 0.25, cpp = 0.5;
    // Inputs that stay the same for the whole run are given once. A1out and Out are not passed to
    // Step later, since f carries them over. The capacitor values here and the constants above
    // describe the same circuit and must be changed together.
    Feedback f(
        19, "filt=2 isp=1 pol=1 CA1=1 CA2=1 CB1=1 CB2=1 C1=1 C2=0.5 C3=0.75 C4=0.25 Cpp=0.5 Cp=1");
    double a1 = 0, out = 0, inPrev = 0;
    for (int step = 0; step < 60; ++step) {
        // Even steps are the transfer phase. The input rises at step 2, so two steps first show
        // that a loop at rest stays at 0. The jump then falls into a transfer step and reaches Out
        // through Cpp alone: -0.25 / 1.125 = -0.2222222222.
        const int ph = (step + 1) % 2;
        const double in = step < 2 ? 0 : 1;
        double na1, nout;
        if (ph == 1) { // transfer: k3, k4, k6
            na1 = Lim(a1, 4);
            // C4 feeds back the output that is being computed, so its ratio ends up in the divisor
            // instead of being subtracted with the old out.
            nout =
                Lim((na1 * c3 / cb + out - cpp / cb * in + cpp / cb * inPrev) / (c4 / cb + 1), 4);
        } else { // charge: k2, k6
            // Without the transfer C3 and C4 drop out, and C2 charges the first integrator from
            // the old out. At step 3 that gives 0 + 0.25*0.2222222222 = 0.0555555556, while the
            // two Cpp terms cancel because in equals inPrev.
            na1 = Lim(a1 - c2 / ca * out, 4);
            nout = Lim(out - cpp / cb * in + cpp / cb * inPrev, 4);
        }
        // ASSERT ends the run at the first mismatch, because later steps build on this state.
        // std::to_string prints six decimals, which is exact for inputs of 0 and 1 but would cut a
        // finer input value.
        ASSERT_EQ(f.Step("CLOCKAPHASE1=" + std::to_string(ph) + " In_CLOCKA_0=" +
                         std::to_string(in) + " In_CLOCKA_1=" + std::to_string(inPrev)),
                  "A1out " + V(na1) + " Out " + V(nout))
            << "step " << step;
        a1 = Text(na1);
        out = Text(nout);
        inPrev = in;
    }
}

// Id 57 started at TZERO and run free: the loop of the resonator against its recurrence.
TEST(BiquadModels, ResonatorRunsFree) {
    // Both banks add up to 16, the divisor in the equations below. A is given for the whole run
    // but takes effect only in the step with TZERO=1.
    Feedback f(57, "CA1=8 CA2=8 CB1=8 CB2=8 C1=1 C2=2 C3=2 C4=0.5 A=1");
    double a1 = 0, a1prev = 0, out = 0;
    for (int step = 0; step < 80; ++step) {
        const int ph = step % 2 == 0 ? 1 : 0;
        // Phase 0 leaves both outputs alone, so the old state is the default expectation and only
        // phase 1 overwrites it.
        double na1 = a1, nout = out;
        if (ph == 1) {
            // The sign comes from the A1out of two steps back, with 0 on the -3 side, so the first
            // step drives with -3. Since every second step only holds, a1prev equals a1 at the
            // later phase 1 steps.
            const double d = a1prev < 0 ? 3 : -3;
            // At step 0 the loaded A replaces the stored A1out in both equations: Out is 0.125 /
            // 1.03125 = 0.1212121212, and A1out is 1 + 0.1875 - 0.0151515152 = 1.1723484848.
            const double a = step == 0 ? 1 : a1;
            nout = Lim((a * 2 / 16 + out) / (0.5 / 16 + 1), 4);
            na1 = Lim(a - d * 1 / 16 - nout * 2 / 16, 4);
        }
        ASSERT_EQ(
            f.Step("CLOCKAPHASE1=" + std::to_string(ph) + " TZERO=" + (step == 0 ? "1" : "0")),
            "A1out " + V(na1) + " Out " + V(nout))
            << "step " << step;
        // a1prev has to take the old a1 before that is overwritten, otherwise the drive would
        // follow a sample that is one step too new.
        a1prev = a1;
        a1 = Text(na1);
        out = Text(nout);
    }
}

// Id 68 on a step input, phases alternating: the first-order stage and the biquad in high-Q
// form against the recurrence worked out from the coefficients.
TEST(BiquadModels, ThirdOrderStepResponse) {
    // ca is CA1 + CA2 of the string below, while id 68 takes its second bank as the single input
    // CB.
    const double cin = 1, cinp = 0.5, cout = 0.5, cint = 4, c1 = 1, c2 = 0.5, c3 = 1, c4 = 0.25,
                 cp = 0.25, cpp = 0.5, ca = 4, cb = 4;
    Feedback f(68, "Cin=1 Cinp=0.5 Cout=0.5 Cint=4 C1=1 C2=0.5 C3=1 C4=0.25 Cp=0.25 Cpp=0.5 "
                   "CA1=2 CA2=2 CB=4");
    double a0 = 0, a1 = 0, out = 0, inPrev = 0;
    for (int step = 0; step < 80; ++step) {
        const int ph = step % 2 == 0 ? 1 : 0;
        const double in = step < 4 ? 0 : 1;
        // Cinp works in both phases, so kp is not switched; Cin and Cout are connected in phase 1
        // only, which makes ki and ko 0 in the other phase.
        const double kp = cinp / cint, ki = ph ? cin / cint : 0, ko = ph ? cout / cint : 0;
        // ko is in the divisor because Cout loads the new A0out. At step 4, where the input rises,
        // the result is -(0.25 + 0.125) / 1.125 = -0.3333333333.
        const double na0 = Lim((a0 - (ki + kp) * in + kp * inPrev) / (ko + 1), 4);
        const double k1 = ph ? c1 / ca : 0, k2 = ph ? c2 / ca : 0, k3 = ph ? c3 / cb : 0;
        const double k4 = c4 / ca, k5 = cp / ca, k6 = cpp / cb;
        // na0 has to be known here, since the direct path passes only its change: at step 4 Out
        // becomes 0.3333333333*0.125 = 0.0416666667. The first integrator enters with its old
        // value a1.
        const double nout = Lim(a1 * k3 + out - (na0 - a0) * k6, 4);
        // This line comes last because it needs the new input stage and the new output. At step 4
        // it gives 0.3125*0.3333333333 - 0.1875*0.0416666667 = 0.0963541667; using out in place of
        // nout for C2 and C4 would lose the second term.
        const double na1 = Lim(a1 - (k1 + k5) * na0 + k5 * a0 - (k2 + k4) * nout + k4 * out, 4);
        ASSERT_EQ(f.Step("CLOCKAPHASE1=" + std::to_string(ph) + " In_CLOCKA_0=" +
                         std::to_string(in) + " In_CLOCKA_1=" + std::to_string(inPrev)),
                  "A0out " + V(na0) + " A1out " + V(na1) + " Out " + V(nout))
            << "step " << step;
        // The states move on only after the comparison, because all three equations read a0, a1
        // and out as they were before the step.
        a0 = Text(na0);
        a1 = Text(na1);
        out = Text(nout);
        inPrev = in;
    }
}
