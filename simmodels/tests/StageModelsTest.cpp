// First-order stages and integrators (ids 18, 21, 22, 24, 26, 40, 45, 46, 55, 56, 63, 70, 73).
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace simtest;

namespace {
double Lim(double v, double l) {
    return v > l ? l : v < -l ? -l : v;
}
double Text(double v) {
    return std::strtod(V(v).c_str(), nullptr);
}
const char* kStage = "Cin=1 Cinp=1 Cout=1 Cint=2 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_CLOCKA_1=0.5 ";
std::string S(const std::string& more) {
    return kStage + more;
}
} // namespace

TEST(StageModels, FirstOrderStages) {
    const std::string t4 = S("filt=4 CLOCKAPHASE1=1"), t3 = S("filt=3 CLOCKAPHASE1=1");
    const std::string t2 = S("filt=2 CLOCKAPHASE1=1"), t4p2 = S("filt=4 CLOCKAPHASE1=0");
    const std::string sampled =
        "Cin=1 Cout=1 Cint=2 In_CLOCKA_0=0.25 In_CLOCKA_1=0.5 Out_CLOCKA_1=0.5 filt=1 ";
    CheckCases({
        {"18 type 4 phase 1", 18, t4.c_str(), "Out -0.1666666667"},
        {"18 type 4 phase 2: parallel path only", 18, t4p2.c_str(), "Out 0.2500000000"},
        {"18 type 3", 18, t3.c_str(), "Out 0.3333333333"},
        {"18 type 2", 18, t2.c_str(), "Out 0.1666666667"},
        {"18 sampled, pol 1, input phase", 18, (sampled + "pol=1 isp=1 CLOCKAPHASE1=1").c_str(),
         "Out 0.2500000000"},
        {"18 sampled, pol 2, other phase: kq", 18, (sampled + "pol=2 isp=1 CLOCKAPHASE1=0").c_str(),
         "Out 0.5000000000"},
        {"18 sampled, pol 2, input phase: nothing", 18,
         "filt=1 pol=2 isp=1 CLOCKAPHASE1=1 Out_CLOCKA_1=5 Cint=2 Cin=1", "Out 4.0000000000"},
        {"45 type 4 is the sampled row", 45, (sampled + "filt=4 isp=1 CLOCKAPHASE1=1").c_str(),
         "Out 0.2500000000"},
        {"45 sampled, isp 2 in phase 2", 45, (sampled + "isp=2 CLOCKAPHASE1=0").c_str(),
         "Out 0.2500000000"},
        {"45 sampled, off phase holds", 45, (sampled + "isp=1 CLOCKAPHASE1=0").c_str(),
         "Out 0.5000000000"},
        {"45 type 3 through Cin, not Cinp", 45, S("Cinp=9 filt=3 CLOCKAPHASE1=1").c_str(),
         "Out 0.3333333333"},
        {"45 type 2", 45, S("Cinp=9 filt=2 CLOCKAPHASE1=1").c_str(), "Out 0.1666666667"},
        {"46 type 2", 46, S("Cinp=9 filt=2 CLOCKAPHASE1=1").c_str(), "Out 0.1666666667"},
        {"46 sampled with polarity", 46, (sampled + "pol=2 isp=2 CLOCKAPHASE1=1").c_str(),
         "Out 0.5000000000"},
        {"46 type 4 is the sampled row", 46,
         (sampled + "filt=4 pol=1 isp=1 CLOCKAPHASE1=1").c_str(), "Out 0.2500000000"},
        {"70 Cv from the rounded code", 70,
         "CLOCKAPHASE1=1 isp=1 filt=1 Ctrl_CLOCKA_2=0.03515625 Cint=2 In_CLOCKA_0=-0.25 "
         "Out_CLOCKA_1=0.5",
         "Out 0.3333333333"},
        {"70 halves away from zero below 0", 70,
         "CLOCKAPHASE1=1 isp=1 filt=1 Ctrl_CLOCKA_2=-0.03515625 Cint=2 In_CLOCKA_0=-0.25 "
         "Out_CLOCKA_1=0.5",
         "Out 0.3333333333"},
        {"70 a NaN control is code 0", 70,
         "CLOCKAPHASE1=1 isp=1 filt=1 Ctrl_CLOCKA_2=nan Cint=2 In_CLOCKA_0=-0.25 Out_CLOCKA_1=0.5",
         "Out 0.5000000000"},
        {"70 a huge control saturates the code", 70,
         "CLOCKAPHASE1=1 isp=1 filt=1 Ctrl_CLOCKA_2=1e300 Cint=2 In_CLOCKA_0=-0.25 Out_CLOCKA_1=0.5",
         "Out 0.2519455253"},
        {"70 Cv limited to 255", 70,
         "CLOCKAPHASE1=1 isp=1 filt=1 Ctrl_CLOCKA_2=-3 Cint=2 In_CLOCKA_0=-0.25 Out_CLOCKA_1=0.5",
         "Out 0.2519455253"},
        {"70 type 2 with Cv as output capacitor", 70,
         "CLOCKAPHASE1=1 filt=2 Ctrl_CLOCKA_2=0.03515625 Cin=1 Cint=2 In_CLOCKA_0=1 "
         "In_CLOCKA_1=0.5 Out_CLOCKA_1=0.5",
         "Out 0.0833333333"},
        {"id 18 other type, test false and pol 1: no coefficients", 18,
         "CLOCKAPHASE1=0 filt=1 isp=1 pol=1 Cin=1 Cinp=1 Cout=1 Cint=2 In_CLOCKA_0=1 In_CLOCKA_1=1 "
         "Out_CLOCKA_1=-4.5",
         "Out -4.0000000000"},
        {"id 45 type 3 in phase 2: parallel path only", 45,
         "CLOCKAPHASE1=0 filt=3 isp=1 Cin=1 Cout=1 Cint=4 In_CLOCKA_0=1 In_CLOCKA_1=0.5 "
         "Out_CLOCKA_1=0.5",
         "Out 0.3750000000"},
    });
}

TEST(StageModels, ControlledHighPassAndExternalCapacitor) {
    const char* vc = "Cin=1 Cinp=2 Cout=2 Ctrl_CLOCKA_2=0.046875 In_CLOCKA_0=1 In_CLOCKA_1=0.5 "
                     "Out_CLOCKA_1=0.5 Mid_CLOCKA_1=0.25 ";
    const char* hp =
        "Cin=1 Cout=1 Cint=2 extC=0.01453125 In_CLOCKA_0=2 In_CLOCKA_1=1 In_CLOCKA_2=0.75 "
        "InPast_CLOCKA_1=0.5 VinX_CLOCKA_1=0.25 VinX_CLOCKA_2=0.5 Out_CLOCKA_1=0.25 ";
    CheckCases({
        {"22 type 3, one stage keeps Mid", 22, (std::string(vc) + "filt=3 CLOCKAPHASE1=1").c_str(),
         "Out 0.3333333333 Mid 0.2500000000"},
        {"22 type 2, two stages", 22, (std::string(vc) + "filt=2 order=2 CLOCKAPHASE1=1").c_str(),
         "Out 0.4166666667 Mid 0.0000000000"},
        {"22 sampled", 22, (std::string(vc) + "filt=1 isp=1 CLOCKAPHASE1=1").c_str(),
         "Out 0.1666666667 Mid 0.2500000000"},
        {"22 code 0 divides by zero", 22,
         "Cin=1 Cout=2 Ctrl_CLOCKA_2=0.01 filt=1 isp=1 CLOCKAPHASE1=1 In_CLOCKA_0=1 "
         "Out_CLOCKA_1=0.5 Mid_CLOCKA_1=0.25",
         "Out nan Mid 0.2500000000"},
        {"22 limits Mid", 22,
         "Ctrl_CLOCKA_2=1 order=2 Mid_CLOCKA_1=9 Out_CLOCKA_1=-5 filt=1 isp=1 CLOCKAPHASE1=0",
         "Out -4.0000000000 Mid 4.0000000000"},
        {"21 pol 1 computes off the hold phase", 21,
         (std::string(hp) + "pol=1 isp=2 lpOpt=2 CLOCKAPHASE1=1").c_str(),
         "VinX 0.5000000000 Out 0.3333333333 InPast 0.7500000000"},
        {"21 pol 1, low-pass option", 21,
         (std::string(hp) + "pol=1 isp=2 lpOpt=1 CLOCKAPHASE1=1").c_str(),
         "VinX 0.5000000000 Out 0.5000000000 InPast 0.7500000000"},
        {"21 pol 2 inverts Cin", 21,
         (std::string(hp) + "pol=2 isp=1 lpOpt=2 CLOCKAPHASE1=1").c_str(),
         "VinX 0.7500000000 Out -0.0833333333 InPast 0.7500000000"},
        {"21 pol 2, low-pass option", 21,
         (std::string(hp) + "pol=2 isp=1 lpOpt=1 CLOCKAPHASE1=1").c_str(),
         "VinX 0.7500000000 Out -0.7500000000 InPast 0.7500000000"},
        {"21 holds, VinX limited to 5", 21,
         "pol=1 isp=1 CLOCKAPHASE1=1 VinX_CLOCKA_1=6 Out_CLOCKA_1=6 In_CLOCKA_2=-1",
         "VinX 5.0000000000 Out 4.0000000000 InPast -1.0000000000"},
        {"73 holds unlimited", 73, "pol=1 isp=1 CLOCKAPHASE1=1 Out_CLOCKA_1=6", "Out 6.0000000000"},
        {"73 pol 1", 73,
         "pol=1 isp=1 CLOCKAPHASE1=0 Cin=1 Cout=1 Cint=1 extC=0.00003125 In_CLOCKA_1=0.5 "
         "Out_CLOCKA_1=0.5",
         "Out 0.5000000000"},
        {"73 pol 2", 73,
         "pol=2 isp=1 CLOCKAPHASE1=1 Cin=1 Cout=1 Cint=1 extC=0.00003125 In_CLOCKA_0=-1 "
         "Out_CLOCKA_1=0.5",
         "Out 0.6666666667"},
        {"26 holds in phase 2", 26, "CLOCKAPHASE1=0 Out_CLOCKA_1=6 Y_CLOCKA_2=1 X_CLOCKA_1=1",
         "Out 6.0000000000"},
        {"26 integrates 2n x", 26,
         "CLOCKAPHASE1=1 Y_CLOCKA_2=1 X_CLOCKA_1=0.01 X_CLOCKA_2=9 Cint=1 extC=0.00003125 Cout=2 "
         "Out_CLOCKA_1=0.5",
         "Out 0.4600000000"},
        {"26 hold 2 takes X[2]", 26,
         "CLOCKAPHASE1=1 hold=2 Y_CLOCKA_2=-1 X_CLOCKA_2=-0.01 X_CLOCKA_0=9 Cint=2 Cout=2 "
         "Out_CLOCKA_1=0.5",
         "Out 0.4600000000"},
        {"id 22 type 2 in phase 2: parallel path only", 22,
         "CLOCKAPHASE1=0 filt=2 Ctrl_CLOCKA_2=3 Cinp=64 Cout=127 In_CLOCKA_0=1 In_CLOCKA_1=0.5 "
         "Out_CLOCKA_1=0.5 Mid_CLOCKA_1=0.25",
         "Out 0.3740157480 Mid 0.2500000000"},
    });
}

TEST(StageModels, IntegratorsWithDumpAndReset) {
    const char* id24 = "pol=1 isp=1 ctrl=1 Cin=1 Cint=1 IntegrateOut_CLOCKA_1=1.5 "
                       "Out_CLOCKA_1=0.25 In_CLOCKA_1=0.5 ";
    const auto r24 = [id24](const char* more) { return std::string(id24) + more; };
    CheckCases({
        {"24 first dump instant passes the integral", 24,
         r24("CLOCKAPHASE1=1 res=2 Control_CLOCKA_1=0.5 Integrate_CLOCKA_1=5").c_str(),
         "Out 1.5000000000 IntegrateOut 0.0000000000 Integrate -5.0000000000"},
        {"24 later dump keeps Out", 24,
         r24("CLOCKAPHASE1=1 res=2 Control_CLOCKA_1=0.5 Integrate_CLOCKA_1=-5").c_str(),
         "Out 0.2500000000 IntegrateOut 0.0000000000 Integrate -5.0000000000"},
        {"24 below threshold integrates", 24,
         r24("CLOCKAPHASE1=1 res=2 Control_CLOCKA_1=-0.5 Integrate_CLOCKA_1=-5").c_str(),
         "Out 0.2500000000 IntegrateOut 1.5000000000 Integrate 5.0000000000"},
        {"24 control at the threshold is not above it", 24,
         r24("CLOCKAPHASE1=1 res=2 Control_CLOCKA_1=0 Integrate_CLOCKA_1=-5").c_str(),
         "Out 0.2500000000 IntegrateOut 1.5000000000 Integrate 5.0000000000"},
        {"24 res 1 inverts the sense", 24,
         r24("CLOCKAPHASE1=1 res=1 Control_CLOCKA_1=-0.5 Integrate_CLOCKA_1=5").c_str(),
         "Out 1.5000000000 IntegrateOut 0.0000000000 Integrate -5.0000000000"},
        {"24 reference input threshold", 24,
         r24("CLOCKAPHASE1=1 res=1 ctrl=2 Reference_CLOCKA_1=1 Control_CLOCKA_1=0.5 "
             "Integrate_CLOCKA_1=5")
             .c_str(),
         "Out 1.5000000000 IntegrateOut 0.0000000000 Integrate -5.0000000000"},
        {"24 integrating phase", 24, r24("CLOCKAPHASE1=0 Integrate_CLOCKA_1=5").c_str(),
         "Out 0.2500000000 IntegrateOut 2.0000000000 Integrate 5.0000000000"},
        {"24 integrating phase limited", 24,
         r24("CLOCKAPHASE1=0 Integrate_CLOCKA_1=5 In_CLOCKA_1=3").c_str(),
         "Out 0.2500000000 IntegrateOut 4.0000000000 Integrate 5.0000000000"},
        {"24 integrating phase while dumping", 24,
         r24("CLOCKAPHASE1=0 Integrate_CLOCKA_1=-5").c_str(),
         "Out 0.2500000000 IntegrateOut 0.0000000000 Integrate -5.0000000000"},
        {"55 reset option holds on clock B phase 2", 55,
         "reset=2 CLOCKBPHASE1=0 Out_CLOCKB_1=6 Out_CLOCKA_1=1", "Out 4.0000000000"},
        {"55 hold phase", 55,
         "reset=2 pol=1 isp=1 CLOCKBPHASE1=1 CLOCKAPHASE1=1 Out_CLOCKA_1=0.5 Out_CLOCKB_1=3",
         "Out 0.5000000000"},
        {"55 reset by a positive Rin", 55,
         "reset=2 pol=1 isp=1 CLOCKBPHASE1=1 CLOCKAPHASE1=0 Rin_CLOCKB_2=0.1 Out_CLOCKA_1=0.5",
         "Out 0.0000000000"},
        {"55 reset 3 by a negative Rin", 55,
         "reset=3 pol=1 isp=1 CLOCKBPHASE1=1 CLOCKAPHASE1=0 Rin_CLOCKB_2=-0.1 Out_CLOCKA_1=0.5",
         "Out 0.0000000000"},
        {"55 integrates", 55,
         "reset=3 pol=1 isp=1 CLOCKBPHASE1=1 CLOCKAPHASE1=0 Rin_CLOCKB_2=0.1 In_CLOCKA_1=0.5 Cin=1 "
         "Cint=2 Out_CLOCKA_1=0.5",
         "Out 0.7500000000"},
        {"55 reset 1 ignores clock B", 55,
         "reset=1 pol=2 isp=1 CLOCKBPHASE1=0 CLOCKAPHASE1=1 In_CLOCKA_0=0.5 Cin=1 Cint=2 "
         "Out_CLOCKA_1=0.5 Out_CLOCKB_1=3",
         "Out 0.2500000000"},
        {"56 hold phase passes Reset[B1]", 56,
         "pol=1 isp=1 ctrl=2 CLOCKAPHASE1=1 Out_CLOCKA_1=6 Reset_CLOCKB_1=5",
         "Out 6.0000000000 Reset 5.0000000000"},
        {"56 comparator resets, res 1", 56,
         "pol=1 isp=1 ctrl=2 res=1 CLOCKAPHASE1=0 CLOCKBPHASE1=1 Control_CLOCKB_2=0.5 "
         "In_CLOCKA_1=0.5 Cin=1 Cint=2 Out_CLOCKA_1=0.5",
         "Out 0.0000000000 Reset 5.0000000000"},
        {"56 res 2 integrates above", 56,
         "pol=1 isp=1 ctrl=2 res=2 CLOCKAPHASE1=0 CLOCKBPHASE1=1 Control_CLOCKB_2=0.5 "
         "In_CLOCKA_1=0.5 Cin=1 Cint=2 Out_CLOCKA_1=0.5",
         "Out 0.7500000000 Reset -5.0000000000"},
        {"56 reference input", 56,
         "pol=1 isp=1 ctrl=3 res=2 CLOCKAPHASE1=0 CLOCKBPHASE1=1 Control_CLOCKB_2=0.5 "
         "Reference_CLOCKB_2=1 Out_CLOCKA_1=0.5",
         "Out 0.0000000000 Reset 5.0000000000"},
        {"56 internal reference", 56,
         "pol=1 isp=1 ctrl=4 res=1 C1=3 C2=1 vref=1 CLOCKAPHASE1=0 CLOCKBPHASE1=1 "
         "Control_CLOCKB_2=0.9 Cin=1 Cint=2 Out_CLOCKA_1=0.5",
         "Out 0.5000000000 Reset -5.0000000000"},
        {"56 clock B phase 2 keeps Reset[B1]", 56,
         "pol=1 isp=1 ctrl=2 CLOCKAPHASE1=0 CLOCKBPHASE1=0 Reset_CLOCKB_1=5 Out_CLOCKA_1=0.5",
         "Out 0.0000000000 Reset 5.0000000000"},
        {"56 ctrl 1 never resets, no Reset pair", 56,
         "pol=2 isp=1 ctrl=1 res=1 CLOCKAPHASE1=1 CLOCKBPHASE1=1 Control_CLOCKB_2=9 "
         "In_CLOCKA_0=0.5 Cin=1 Cint=2 Out_CLOCKA_1=0.5",
         "Out 0.2500000000"},
        {"40 ctrl 1 integrates three terms", 40,
         "outp=2 ctrl=1 CLOCKAPHASE1=0 in1=1 in2=1 in3=2 CinA=1 CinB=1 CinC=1 Cint=2 "
         "Input1_CLOCKA_1=0.5 Input2_CLOCKA_1=0.25 Input3_CLOCKA_1=0.25 Out_CLOCKA_1=0.25",
         "Out 0.7500000000"},
        {"40 comparator below: integrates", 40,
         "outp=2 ctrl=2 res=1 CLOCKAPHASE1=0 CLOCKBPHASE1=1 Control_CLOCKB_2=-1 in1=1 in2=1 in3=2 "
         "CinA=1 CinB=1 CinC=1 Cint=2 Input1_CLOCKA_1=0.5 Input2_CLOCKA_1=0.25 "
         "Input3_CLOCKA_1=0.25 Out_CLOCKA_1=0.25",
         "Out 0.7500000000 Reset -5.0000000000"},
        {"40 comparator above: reset", 40,
         "outp=2 ctrl=2 res=1 CLOCKAPHASE1=0 CLOCKBPHASE1=1 Control_CLOCKB_2=1 Out_CLOCKA_1=0.25",
         "Out 0.0000000000 Reset 5.0000000000"},
        {"40 hold phase", 40, "outp=2 ctrl=2 CLOCKAPHASE1=1 Out_CLOCKA_1=0.25 Reset_CLOCKB_1=-5",
         "Out 0.2500000000 Reset -5.0000000000"},
        {"40 inverted and off terms", 40,
         "outp=1 ctrl=1 CLOCKAPHASE1=1 in1=2 in2=2 in3=1 CinA=1 CinB=2 CinC=9 Cint=1 "
         "Input1_CLOCKA_0=0.5 Input2_CLOCKA_0=-0.5 Input3_CLOCKA_1=1 Out_CLOCKA_1=0",
         "Out 0.5000000000"},
        {"63 active: lossy sum", 63,
         "outp=1 CLOCKAPHASE1=1 in1=2 in2=2 in3=3 CinA=1 CinB=1 CinC=2 Cint=2 Cout=2 "
         "Input1_CLOCKA_0=0.5 Input2_CLOCKA_0=0.5 Input3_CLOCKA_0=0.25 Out_CLOCKA_1=0.25",
         "Out -0.2500000000"},
        {"63 inactive returns Out[1] limited", 63,
         "outp=1 CLOCKAPHASE1=0 Out_CLOCKA_1=6 Cint=2 Cout=2", "Out 4.0000000000"},
        {"63 outp 2 active in phase 2", 63,
         "outp=2 CLOCKAPHASE1=0 in1=1 in2=1 CinA=1 CinB=1 Cint=1 Cout=1 Input1_CLOCKA_1=0.5 "
         "Input2_CLOCKA_1=0.5 Out_CLOCKA_1=1",
         "Out 1.0000000000"},
        {"id 55 reset 2 with Rin above 0", 55,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 reset=2 pol=1 isp=1 Rin_CLOCKB_2=0.5 Cin=1 Cint=1 "
         "In_CLOCKA_1=1 Out_CLOCKA_1=2",
         "Out 0.0000000000"},
        {"id 55 reset 2 with Rin at 0 integrates", 55,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 reset=2 pol=1 isp=1 Rin_CLOCKB_2=0 Cin=1 Cint=2 "
         "In_CLOCKA_1=1 Out_CLOCKA_1=2",
         "Out 2.5000000000"},
        {"id 63 outp 2 active in phase 2", 63,
         "CLOCKAPHASE1=0 outp=2 in1=1 in2=1 in3=2 CinA=1 CinB=1 CinC=1 Cint=2 Cout=1 "
         "Input1_CLOCKA_1=0.5 Input2_CLOCKA_1=0.25 Input3_CLOCKA_1=0.25 Out_CLOCKA_1=0.5",
         "Out 0.6666666667"},
    });
}

// Id 45 as a sampled low-pass over a step: phase 1 charges, phase 2 holds.
TEST(StageModels, FirstOrderStepResponse) {
    Feedback f(45, "filt=1 isp=1 Cin=1 Cout=0.5 Cint=4");
    double out = 0;
    for (int step = 0; step < 400; ++step) {
        const int ph = step % 2 == 0 ? 1 : 0;
        const double in = step < 3 ? 0 : -2;
        const double next = ph == 1 ? Lim((out - 0.25 * in) / (0.125 + 1), 4) : out;
        ASSERT_EQ(
            f.Step("CLOCKAPHASE1=" + std::to_string(ph) + " In_CLOCKA_0=" + std::to_string(in)),
            "Out " + V(next))
            << "step " << step;
        out = Text(next);
    }
    EXPECT_NEAR(out, 4.0, 1e-6); // settles at -In * Cin / Cout = 4
}

// Id 24 integrating a constant while the control input is low, then dumping once.
TEST(StageModels, IntegrateAndDumpSequence) {
    Feedback f(24, "pol=1 isp=1 ctrl=1 res=2 Cin=1 Cint=4 In_CLOCKA_1=1");
    f.Init("Integrate", 5);
    const struct {
        int ph;
        double control;
        const char* expected;
    } steps[] = {
        {0, -1, "Out 0.0000000000 IntegrateOut 0.2500000000 Integrate 5.0000000000"},
        {1, -1, "Out 0.0000000000 IntegrateOut 0.2500000000 Integrate 5.0000000000"},
        {0, -1, "Out 0.0000000000 IntegrateOut 0.5000000000 Integrate 5.0000000000"},
        {1, -1, "Out 0.0000000000 IntegrateOut 0.5000000000 Integrate 5.0000000000"},
        {0, -1, "Out 0.0000000000 IntegrateOut 0.7500000000 Integrate 5.0000000000"},
        {1, 1, "Out 0.7500000000 IntegrateOut 0.0000000000 Integrate -5.0000000000"},
        {0, 1, "Out 0.7500000000 IntegrateOut 0.0000000000 Integrate -5.0000000000"},
        {1, 1, "Out 0.7500000000 IntegrateOut 0.0000000000 Integrate -5.0000000000"},
        {0, 1, "Out 0.7500000000 IntegrateOut 0.0000000000 Integrate -5.0000000000"},
        {1, -1, "Out 0.7500000000 IntegrateOut 0.0000000000 Integrate 5.0000000000"},
        {0, -1, "Out 0.7500000000 IntegrateOut 0.2500000000 Integrate 5.0000000000"},
    };
    for (const auto& s : steps)
        EXPECT_EQ(f.Step("CLOCKAPHASE1=" + std::to_string(s.ph) +
                         " Control_CLOCKA_1=" + std::to_string(s.control)),
                  s.expected);
}

// Id 56 ramping on clock A and reset by its comparator on clock B.
TEST(StageModels, ComparatorResetSequence) {
    Feedback f(56, "pol=1 isp=1 ctrl=2 res=1 Cin=1 Cint=2 In_CLOCKA_1=1", {}, {"A", "B"});
    const struct {
        int ph, phB;
        double control;
        const char* expected;
    } steps[] = {
        {0, 1, -1, "Out 0.5000000000 Reset -5.0000000000"},
        {1, 0, -1, "Out 0.5000000000 Reset -5.0000000000"},
        {0, 0, 1, "Out 1.0000000000 Reset -5.0000000000"}, // clock B phase 2 keeps Reset
        {1, 1, 1, "Out 1.0000000000 Reset -5.0000000000"},
        {0, 1, 1, "Out 0.0000000000 Reset 5.0000000000"}, // the comparator resets
        {1, 0, 1, "Out 0.0000000000 Reset 5.0000000000"},
        {0, 0, -1, "Out 0.0000000000 Reset 5.0000000000"}, // still reset through Reset[B1]
        {0, 1, -1, "Out 0.5000000000 Reset -5.0000000000"},
    };
    for (const auto& s : steps)
        EXPECT_EQ(f.Step("CLOCKAPHASE1=" + std::to_string(s.ph) + " CLOCKBPHASE1=" +
                         std::to_string(s.phB) + " Control_CLOCKB_2=" + std::to_string(s.control)),
                  s.expected);
}

// Id 21 (pol 1, isp 2: computes in phase 1) on a sine input: the external capacitor's state
// VinX works on two-instant-old values and InPast delays In[2] by one more instant.
TEST(StageModels, HighPassSequence) {
    Feedback f(21, "pol=1 isp=2 lpOpt=2 Cin=1 Cout=0.5 Cint=2 extC=0.01453125");
    const double r = 465 / (0.01453125 * 32000), ki = 1.0 / 2, ko = 0.5 / 2;
    double in[3] = {0, 0, 0}; // present, one and two instants back
    double vinx1 = 0, vinx2 = 0, out = 0, inPast1 = 0;
    for (int step = 0; step < 60; ++step) {
        const int ph = step % 2 == 0 ? 1 : 0;
        in[2] = in[1];
        in[1] = in[0];
        in[0] = std::sin(step * 0.3);
        double nvinx = vinx1, nout = out;
        if (ph == 1) {
            nvinx = (in[1] - inPast1 + vinx2) / (r + 1);
            nout = (ki * nvinx + out) / (ko + 1);
        }
        nvinx = Lim(nvinx, 5);
        nout = Lim(nout, 4);
        char inputs[160];
        std::snprintf(inputs, sizeof inputs,
                      "CLOCKAPHASE1=%d In_CLOCKA_0=%.17g In_CLOCKA_1=%.17g In_CLOCKA_2=%.17g", ph,
                      in[0], in[1], in[2]);
        ASSERT_EQ(f.Step(inputs), "VinX " + V(nvinx) + " Out " + V(nout) + " InPast " + V(in[2]))
            << "step " << step;
        vinx2 = vinx1;
        vinx1 = Text(nvinx);
        out = Text(nout);
        inPast1 = Text(in[2]);
    }
}

// Id 22 as two cascaded stages (order 2, filt 1, isp 1): the state Mid is the first stage's
// output and feeds the second stage at the next instant.
TEST(StageModels, ControlledCascadeStepResponse) {
    // Ctrl 1.5 V is code 64, so the integrating capacitor is 128.
    Feedback f(22, "filt=1 isp=1 order=2 Cin=32 Cinp=0 Cout=16 Ctrl_CLOCKA_2=1.5");
    const double d = 128;
    double out = 0, mid = 0, inPrev = 0;
    for (int step = 0; step < 40; ++step) {
        const int ph = step % 2 == 0 ? 1 : 0;
        const double in = step < 2 ? 0 : 1;
        const double ki = ph ? 32 / d : 0, ko = ph ? 16 / d : 0;
        const double e = 1 / (ko + 1);
        const double midRaw = e * (mid - ki * in); // the second stage takes it unlimited
        const double nmid = Lim(midRaw, 4);
        const double nout = Lim(e * (out - ki * midRaw), 4);
        ASSERT_EQ(f.Step("CLOCKAPHASE1=" + std::to_string(ph) + " In_CLOCKA_0=" +
                         std::to_string(in) + " In_CLOCKA_1=" + std::to_string(inPrev)),
                  "Out " + V(nout) + " Mid " + V(nmid))
            << "step " << step;
        out = Text(nout);
        mid = Text(nmid);
        inPrev = in;
    }
}
