// Ideal elements and sources, gains, sums, small integrators and comparators (ids 74, 75, 78 to
// 84, 91, 96 to 99, 103, 116 to 119, 121 to 123, 126 to 128, 137).
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace simtest;

TEST(SimpleModels2, IdealElementsAndSources) {
    CheckCases({
        {"constant source, unlimited, two blanks", 80, "C=7.5", "Out  7.5000000000"},
        {"constant source missing C", 80, "", "Out  0.0000000000"},
        {"lag steps toward G x In", 81,
         "currentSimulationTime=0.3 LastTime_CLOCKA_1=0.2 In_CLOCKA_0=1 G=2 Tau=0.1 "
         "Out_CLOCKA_1=0",
         " LastTime 0.3000000000 Out 1.0000000000"},
        {"lag with Tau 0 jumps, limited", 81,
         "currentSimulationTime=1 LastTime_CLOCKA_1=0.5 In_CLOCKA_0=3 G=2 Tau=0 Out_CLOCKA_1=0",
         " LastTime 1.0000000000 Out 4.0000000000"},
        {"lag with dt 0 holds, limited", 81,
         "currentSimulationTime=1 LastTime_CLOCKA_1=1 In_CLOCKA_0=3 G=2 Tau=0 Out_CLOCKA_1=5",
         " LastTime 1.0000000000 Out 4.0000000000"},
        {"lag with time running backwards holds", 81,
         "currentSimulationTime=0.5 LastTime_CLOCKA_1=1 In_CLOCKA_0=3 G=1 Tau=1 "
         "Out_CLOCKA_1=-0.25",
         " LastTime 0.5000000000 Out -0.2500000000"},
        {"wire", 82, "In_X_CLOCKA_0=0.5 M=2 B=-0.25", "Out_Y  0.7500000000"},
        {"wire limited", 82, "In_X_CLOCKA_0=10 M=1 B=0", "Out_Y  4.0000000000"},
        {"wire limited below", 82, "In_X_CLOCKA_0=10 M=-1 B=0", "Out_Y  -4.0000000000"},
        {"step before the delay", 83,
         "currentSimulationTime=0.5 InitialValue=-1 TimeDelay=1 FinalValue=10",
         "Out  -1.0000000000"},
        {"step at the delay, unlimited", 83,
         "currentSimulationTime=1 InitialValue=-1 TimeDelay=1 FinalValue=10", "Out  10.0000000000"},
        {"threshold equal selects input 1", 84,
         "Input1_CLOCKA_0=1 Input2_CLOCKA_0=2 Threshhold_Input_CLOCKA_0=0.5 Threshhold=0.5 G1=1.5 "
         "G2=0.5",
         "Out 1.5000000000"},
        {"threshold below selects input 2", 84,
         "Input1_CLOCKA_0=1 Input2_CLOCKA_0=2 Threshhold_Input_CLOCKA_0=0.25 Threshhold=0.5 "
         "G1=1.5 G2=0.5",
         "Out 1.0000000000"},
        {"threshold switch limited", 84, "Input1_CLOCKA_0=3 Threshhold_Input_CLOCKA_0=1 G1=2",
         "Out 4.0000000000"},
        {"threshold nan selects input 2", 84,
         "Input1_CLOCKA_0=1 Input2_CLOCKA_0=2 Threshhold_Input_CLOCKA_0=nan G1=1 G2=1",
         "Out 2.0000000000"},
        {"constant 122 pol 1", 122, "pol=1", "Out 2.0000000000"},
        {"constant 122 other pol", 122, "pol=2", "Out -2.0000000000"},
        {"constant 128 pol 1", 128, "pol=1.9", "Out 1.0000000000"},
        {"constant 128 other pol", 128, "", "Out -1.0000000000"},
        {"clock output use 2 phase 1", 137, "use=2 CLOCKAPHASE1=1", "OUTCLK 5"},
        {"clock output use 2 phase 0", 137, "use=2 CLOCKAPHASE1=0", "OUTCLK 0"},
        {"clock output use 1", 137, "use=1 CLOCKAPHASE1=1", "OUTCLK 0"},
        {"clock output use 3 ignores the input", 137, "use=3 CLOCKAPHASE1=1 In_CLOCKA_0=1",
         "OUTCLK 0"},
    });
}

TEST(SimpleModels2, Gains) {
    CheckCases({
        {"78 follows in its phase", 78,
         "CLOCKAPHASE1=1 outp=1 In_CLOCKA_0=0.5 Cout1=1 Cout1a=1 Cout1b=2", "Out 0.5000000000"},
        {"78 amplifies", 78, "CLOCKAPHASE1=0 outp=1 In_CLOCKA_0=0.5 Cout1=1 Cout1a=1 Cout1b=2",
         "Out 2.0000000000"},
        {"78 outp 2 amplifies in phase 1", 78,
         "CLOCKAPHASE1=1 outp=2 In_CLOCKA_0=0.5 Cout1=1 Cout1a=1 Cout1b=2", "Out 2.0000000000"},
        {"78 limited to 4", 78, "CLOCKAPHASE1=0 outp=2 In_CLOCKA_0=5 Cout1=1", "Out 4.0000000000"},
        {"79 two stages", 79, "In_CLOCKA_0=-2 Cin=1 C2=1 C3=1 Cout=1", "Out -2.0000000000"},
        {"79 inner stage limited to 3.85", 79, "In_CLOCKA_0=-5 Cin=1 C2=1 C3=1 Cout=1",
         "Out -3.8500000000"},
        {"79 outer stage limited", 79, "In_CLOCKA_0=-1 Cin=1 C2=1 C3=8 Cout=1",
         "Out -3.8500000000"},
        {"99 inner stage limited to 3", 99, "In_CLOCKA_0=-5 Cin=1 C2=1 C3=0.5 Cout=1",
         "Out -1.5000000000"},
        {"99 two stages", 99, "In_CLOCKA_0=0.5 Cin=2 C2=1 C3=1 Cout=2", "Out 0.5000000000"},
        {"91 holds unlimited", 91,
         "CLOCKAPHASE1=0 hold=1 isp=1 Out_CLOCKA_1=7 In_CLOCKA_1=1 Cin=1 Cout1=1 K=3",
         "Out 7.0000000000"},
        {"91 difference", 91,
         "CLOCKAPHASE1=1 hold=1 isp=1 In_CLOCKA_1=1 In_CLOCKA_0=0.5 Cin=2 Cout1=1",
         "Out 1.0000000000"},
        {"91 isp 2 holds in phase 1", 91,
         "CLOCKAPHASE1=1 hold=1 isp=2 Out_CLOCKA_1=-1 In_CLOCKA_1=1", "Out -1.0000000000"},
        {"91 without hold, limited to 3", 91,
         "CLOCKAPHASE1=0 hold=2 isp=1 Out_CLOCKA_1=7 In_CLOCKA_1=3 In_CLOCKA_0=-3 Cin=1 Cout1=1",
         "Out 3.0000000000"},
        {"96 pol 1 isp 1 zero in phase 1", 96,
         "CLOCKAPHASE1=1 pol=1 isp=1 In_CLOCKA_1=0.5 Cin=2 Cout=1", "Out 0.0000000000"},
        {"96 pol 1 isp 1", 96,
         "CLOCKAPHASE1=0 pol=1 isp=1 In_CLOCKA_1=0.5 In_CLOCKA_0=9 Cin=2 Cout=1",
         "Out 1.0000000000"},
        {"96 pol 1 isp 2", 96, "CLOCKAPHASE1=1 pol=1 isp=2 In_CLOCKA_1=0.5 Cin=2 Cout=1",
         "Out 1.0000000000"},
        {"96 pol 1 isp 2 zero", 96, "CLOCKAPHASE1=0 pol=1 isp=2 In_CLOCKA_1=0.5 Cin=2 Cout=1",
         "Out 0.0000000000"},
        {"96 pol 2 isp 1", 96,
         "CLOCKAPHASE1=1 pol=2 isp=1 In_CLOCKA_0=0.25 In_CLOCKA_1=9 Cin=2 Cout=1",
         "Out -0.5000000000"},
        {"96 pol 2 isp 2", 96, "CLOCKAPHASE1=0 pol=2 isp=2 In_CLOCKA_0=0.25 Cin=2 Cout=1",
         "Out -0.5000000000"},
        {"96 pol 2 isp 2 zero", 96, "CLOCKAPHASE1=1 pol=2 isp=2 In_CLOCKA_0=0.25 Cin=2 Cout=1",
         "Out 0.0000000000"},
        {"96 limited to 3", 96, "CLOCKAPHASE1=0 pol=1 isp=1 In_CLOCKA_1=2 Cin=2 Cout=1",
         "Out 3.0000000000"},
        {"96 other pol gives 0", 96, "CLOCKAPHASE1=0 pol=3 isp=1 In_CLOCKA_1=0.5 Cin=2 Cout=1",
         "Out 0.0000000000"},
        {"96 other isp gives 0", 96, "CLOCKAPHASE1=0 pol=1 isp=0 In_CLOCKA_1=0.5 Cin=2 Cout=1",
         "Out 0.0000000000"},
        {"126 limited to 1.5", 126, "CLOCKAPHASE1=0 pol=1 isp=1 In_CLOCKA_1=1 Cin=2 Cout=1",
         "Out 1.5000000000"},
        {"126 pol 2 isp 1", 126, "CLOCKAPHASE1=1 pol=2 isp=1 In_CLOCKA_0=0.25 Cin=2 Cout=1",
         "Out -0.5000000000"},
        {"126 off phase", 126, "CLOCKAPHASE1=0 pol=2 isp=1 In_CLOCKA_0=0.25 Cin=2 Cout=1",
         "Out 0.0000000000"},
        {"97 isp 1 holds in phase 0, limited", 97,
         "CLOCKAPHASE1=0 isp=1 Out_CLOCKA_1=5 In_CLOCKA_0=1 Cin=1 Cout=1", "Out 3.0000000000"},
        {"97 isp 1 computes in phase 1", 97,
         "CLOCKAPHASE1=1 isp=1 Out_CLOCKA_1=5 In_CLOCKA_0=1 Cin=1 Cout=2", "Out -0.5000000000"},
        {"97 isp 2 holds in phase 1", 97,
         "CLOCKAPHASE1=1 isp=2 Out_CLOCKA_1=1.25 In_CLOCKA_0=1 Cin=1 Cout=2", "Out 1.2500000000"},
        {"97 isp 2 computes in phase 0", 97,
         "CLOCKAPHASE1=0 isp=2 Out_CLOCKA_1=1.25 In_CLOCKA_0=-1 Cin=1 Cout=2", "Out 0.5000000000"},
        {"127 holds limited to 1.5", 127, "CLOCKAPHASE1=1 isp=2 Out_CLOCKA_1=2 In_CLOCKA_0=1",
         "Out 1.5000000000"},
        {"127 computes", 127, "CLOCKAPHASE1=1 isp=1 In_CLOCKA_0=0.5 Cin=1 Cout=2",
         "Out -0.2500000000"},
        {"98 inverting", 98, "In_CLOCKA_0=1 Cin=2 Cout=1", "Out -2.0000000000"},
        {"98 limited", 98, "In_CLOCKA_0=-2 Cin=2 Cout=1", "Out 3.0000000000"},
        {"103 isp 1 tracks in phase 0", 103, "CLOCKAPHASE1=0 isp=1 In_CLOCKA_1=0.5 Out_CLOCKA_1=1",
         "Out 0.5000000000"},
        {"103 isp 1 holds in phase 1, limited", 103,
         "CLOCKAPHASE1=1 isp=1 In_CLOCKA_1=0.5 Out_CLOCKA_1=5", "Out 3.0000000000"},
        {"103 isp 2 tracks in phase 1", 103, "CLOCKAPHASE1=1 isp=2 In_CLOCKA_1=-6 Out_CLOCKA_1=1",
         "Out -3.0000000000"},
        {"103 isp 2 holds in phase 0", 103, "CLOCKAPHASE1=0 isp=2 In_CLOCKA_1=0.5 Out_CLOCKA_1=1",
         "Out 1.0000000000"},
        {"103 other isp holds", 103, "CLOCKAPHASE1=0 isp=3 In_CLOCKA_1=0.5 Out_CLOCKA_1=1",
         "Out 1.0000000000"},
        {"121 outp 1 passes in phase 1, limited", 121,
         "CLOCKAPHASE1=1 outp=1 In_CLOCKA_0=5 Cout1=1 Cout1a=1", "Out 3.0000000000"},
        {"121 outp 1 gains in phase 0", 121,
         "CLOCKAPHASE1=0 outp=1 In_CLOCKA_0=0.5 Cout1=1 Cout1a=1 Cout1b=1", "Out 1.5000000000"},
        {"121 outp 2 passes in phase 0", 121,
         "CLOCKAPHASE1=0 outp=2 In_CLOCKA_0=0.5 Cout1=1 Cout1a=1 Cout1b=1", "Out 0.5000000000"},
    });
}

TEST(SimpleModels2, SumsAndIntegrators) {
    CheckCases({
        {"116 zero in its off phase", 116,
         "CLOCKAPHASE1=1 outp=2 in1=1 Input1_CLOCKA_1=1 CinA=1 Cout=1", "Out 0.0000000000"},
        {"116 outp 1 off in phase 0", 116,
         "CLOCKAPHASE1=0 outp=1 in1=1 Input1_CLOCKA_1=1 CinA=1 Cout=1", "Out 0.0000000000"},
        {"116 four terms", 116,
         "CLOCKAPHASE1=0 outp=2 in1=1 in2=2 in3=2 in4=3 Input1_CLOCKA_1=0.5 Input1_CLOCKA_0=9 "
         "Input2_CLOCKA_0=0.25 Input2_CLOCKA_1=9 Input3_CLOCKA_1=0.125 Input3_CLOCKA_0=9 "
         "Input4_CLOCKA_0=-0.5 Input4_CLOCKA_1=9 CinA=1 CinB=1 CinC=2 CinD=1 Cout=2",
         "Out 0.5000000000"},
        {"116 in3 1 ignores input 3, in1 3 inverts", 116,
         "CLOCKAPHASE1=1 outp=1 in1=3 in2=1 in3=1 in4=1 Input1_CLOCKA_0=0.5 Input1_CLOCKA_1=9 "
         "Input2_CLOCKA_1=0.25 Input3_CLOCKA_1=9 Input3_CLOCKA_0=9 CinA=1 CinB=2 CinC=2 Cout=1",
         "Out 0.0000000000"},
        {"116 limited", 116, "CLOCKAPHASE1=1 outp=1 in1=1 Input1_CLOCKA_1=2 CinA=2 Cout=1",
         "Out 3.0000000000"},
        {"117 outp 0 never integrates, limited", 117,
         "CLOCKAPHASE1=1 outp=0 in1=1 Input1_CLOCKA_1=1 CinA=1 Cint=1 Out_CLOCKA_1=5",
         "Out 3.0000000000"},
        {"117 outp 1 holds in phase 0", 117,
         "CLOCKAPHASE1=0 outp=1 in1=1 Input1_CLOCKA_1=1 CinA=1 Cint=1 Out_CLOCKA_1=0.5",
         "Out 0.5000000000"},
        {"117 outp 1 integrates in phase 1", 117,
         "CLOCKAPHASE1=1 outp=1 in1=1 in2=2 in3=3 Input1_CLOCKA_1=1 Input2_CLOCKA_0=0.5 "
         "Input3_CLOCKA_0=0.25 CinA=1 CinB=1 CinC=2 Cint=2 Cout=2 Out_CLOCKA_1=1",
         "Out 0.5000000000"},
        {"117 outp 2 integrates in phase 0", 117,
         "CLOCKAPHASE1=0 outp=2 in1=1 Input1_CLOCKA_1=1 CinA=1 Cint=4 Cout=0 Out_CLOCKA_1=1",
         "Out 1.2500000000"},
        {"119 sum of two", 119,
         "Input1_CLOCKA_0=1 C1=1 Input2_CLOCKA_0=0.5 C2=2 Input3_CLOCKA_0=1 C3=2 Cout=4 in3=1",
         "Out -0.5000000000"},
        {"119 with the third input", 119,
         "Input1_CLOCKA_0=1 C1=1 Input2_CLOCKA_0=0.5 C2=2 Input3_CLOCKA_0=1 C3=2 Cout=4 in3=2",
         "Out -1.0000000000"},
        {"119 limited to 3", 119, "Input1_CLOCKA_0=-9 C1=1 Cout=1", "Out 3.0000000000"},
    });
}

TEST(SimpleModels2, ResetIntegrator) {
    CheckCases({
        {"118 off step keeps both unlimited", 118,
         "CLOCKAPHASE1=1 outp=2 Out_CLOCKA_1=5 Reset_CLOCKB_1=-7",
         "Out 5.0000000000 Reset -7.0000000000"},
        {"118 ctrl 2 res 1 above resets", 118,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 outp=1 ctrl=2 res=1 Control_CLOCKB_2=0.1 Out_CLOCKA_1=1 "
         "in1=1 Input1_CLOCKA_1=1 CinA=1 Cint=1",
         "Out 0.0000000000 Reset 2.0000000000"},
        {"118 ctrl 2 res 1 below integrates", 118,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 outp=1 ctrl=2 res=1 Control_CLOCKB_2=-0.1 "
         "Out_CLOCKA_1=1 in1=1 in2=2 in3=3 Input1_CLOCKA_1=1 Input2_CLOCKA_1=0.5 "
         "Input3_CLOCKA_0=1 CinA=1 CinB=1 CinC=1 Cint=2",
         "Out 1.0000000000 Reset -2.0000000000"},
        {"118 ctrl 1 never resets but reports", 118,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 outp=2 ctrl=1 res=2 C1=1 C2=1 vref=1 "
         "Control_CLOCKB_2=0.5 Out_CLOCKA_1=2.5 in1=1 Input1_CLOCKA_1=1 CinA=1 Cint=1",
         "Out 3.0000000000 Reset 2.0000000000"},
        {"118 ctrl 3 reference input, res 2", 118,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 outp=1 ctrl=3 res=2 Reference_CLOCKB_2=1 "
         "Control_CLOCKB_2=1.5 Out_CLOCKA_1=1 in1=1 Input1_CLOCKA_1=1 CinA=1 Cint=1",
         "Out 2.0000000000 Reset -2.0000000000"},
        {"118 internal reference negated by vref", 118,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 outp=1 ctrl=4 res=1 C1=4 C2=1 vref=-1 "
         "Control_CLOCKB_2=-0.4 Out_CLOCKA_1=1",
         "Out 0.0000000000 Reset 2.0000000000"},
        {"118 clock B phase 0 keeps Reset", 118,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 outp=1 ctrl=2 res=1 Control_CLOCKB_2=1 "
         "Reset_CLOCKB_1=-2 Out_CLOCKA_1=1 in1=2 Input1_CLOCKA_0=1 CinA=1 Cint=4",
         "Out 0.7500000000 Reset -2.0000000000"},
    });
}

TEST(SimpleModels2, CrossingComparator) {
    CheckCases({
        {"123 other step pol 1", 123, "CLOCKAPHASE1=0 isp=1 pol=1 OutState_CLOCKA_1=3.3",
         "Out -2.0000000000 OutState 3.3000000000"},
        {"123 other step pol 2", 123, "CLOCKAPHASE1=1 isp=2 pol=2 OutState_CLOCKA_1=-3.3",
         "Out 2.0000000000 OutState -3.3000000000"},
        {"123 rising crossing", 123,
         "CLOCKAPHASE1=1 isp=1 pol=1 inputs=1 hyst=2 In_CLOCKA_2=0.5 OutState_CLOCKA_1=-3.3 "
         "OutState_CLOCKA_2=-3.3",
         "Out 2.0000000000 OutState 3.3000000000"},
        {"123 rising crossing pol 2", 123,
         "CLOCKAPHASE1=1 isp=1 pol=2 inputs=1 hyst=2 In_CLOCKA_2=0.5 OutState_CLOCKA_2=-3.3",
         "Out -2.0000000000 OutState 3.3000000000"},
        {"123 high but no crossing", 123,
         "CLOCKAPHASE1=1 isp=1 pol=1 inputs=1 hyst=1 In_CLOCKA_2=0.5 OutState_CLOCKA_2=3.3",
         "Out -2.0000000000 OutState 3.3000000000"},
        {"123 exactly the hysteresis keeps the state", 123,
         "CLOCKAPHASE1=1 isp=1 pol=1 inputs=1 hyst=2 In_CLOCKA_2=0.0100000001 "
         "OutState_CLOCKA_1=-3.3 OutState_CLOCKA_2=-3.3",
         "Out 2.0000000000 OutState 3.3000000000"},
        {"123 inside the band keeps the state", 123,
         "CLOCKAPHASE1=1 isp=1 pol=1 inputs=1 hyst=2 In_CLOCKA_2=0.005 "
         "OutState_CLOCKA_1=-3.3 OutState_CLOCKA_2=-3.3",
         "Out -2.0000000000 OutState -3.3000000000"},
        {"123 inputs 3 has no hysteresis, internal reference", 123,
         "CLOCKAPHASE1=0 isp=2 pol=1 inputs=3 hyst=4 C1=4 C2=1 vref=1 In_CLOCKA_2=0.4 "
         "OutState_CLOCKA_1=3.3 OutState_CLOCKA_2=3.3",
         "Out -2.0000000000 OutState -3.3000000000"},
        {"123 inputs 2 compares with In2", 123,
         "CLOCKAPHASE1=1 isp=1 pol=1 inputs=2 hyst=1 In_CLOCKA_2=0.5 In2_CLOCKA_2=0.75 "
         "OutState_CLOCKA_1=3.3",
         "Out -2.0000000000 OutState -3.3000000000"},
    });
}

TEST(SimpleModels2, LagOverSeveralSteps) {
    // Tau 0.1, G 1, a step input of 1 at time steps of 0.1: each step halves the distance.
    Feedback f(81, "G=1 Tau=0.1 In_CLOCKA_0=1");
    double out = 0;
    for (int step = 1; step <= 8; ++step) {
        const double time = step * 0.1;
        const double last = (step - 1) * 0.1;
        const double dt = time - last;
        out = out + (1 - out) * dt / (dt + 0.1);
        EXPECT_EQ(f.Step("currentSimulationTime=" + V(time)),
                  " LastTime " + V(time) + " Out " + V(out))
            << "step " << step;
        out = f.Value("Out");
    }
}

TEST(SimpleModels2, CrossingComparatorOverSeveralSteps) {
    // A rising input: the comparator reports +2 only at the comparator step at which its state
    // turns positive after a negative one.
    Feedback f(123, "isp=1 pol=1 inputs=1 hyst=2");
    f.Init("OutState", -3.3);
    const struct {
        int ph;
        double in2;
        const char* expected;
    } steps[] = {
        {1, -0.5, "Out -2.0000000000 OutState -3.3000000000"},
        {0, -0.5, "Out -2.0000000000 OutState -3.3000000000"},
        {1, 0.5, "Out 2.0000000000 OutState 3.3000000000"}, // the rising crossing
        {0, 0.5, "Out -2.0000000000 OutState 3.3000000000"},
        {1, 0.5, "Out -2.0000000000 OutState 3.3000000000"},
    };
    for (const auto& s : steps)
        EXPECT_EQ(f.Step("CLOCKAPHASE1=" + std::to_string(s.ph) + " In_CLOCKA_2=" + V(s.in2)),
                  s.expected);
}

TEST(SimpleModels2, LossyIntegratorOverSeveralSteps) {
    Feedback f(117, "outp=1 in1=1 in2=2 in3=1 CinA=1 CinB=0.5 Cint=4 Cout=1 Input1_CLOCKA_1=1 "
                    "Input2_CLOCKA_0=-0.5");
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=1", "Out 0.2500000000"}, {"CLOCKAPHASE1=0", "Out 0.2500000000"},
        {"CLOCKAPHASE1=1", "Out 0.4500000000"}, {"CLOCKAPHASE1=0", "Out 0.4500000000"},
        {"CLOCKAPHASE1=1", "Out 0.6100000000"}, {"CLOCKAPHASE1=0", "Out 0.6100000000"},
        {"CLOCKAPHASE1=1", "Out 0.7380000000"}, {"CLOCKAPHASE1=0", "Out 0.7380000000"},
        {"CLOCKAPHASE1=1", "Out 0.8404000000"}, {"CLOCKAPHASE1=0", "Out 0.8404000000"},
        {"CLOCKAPHASE1=1", "Out 0.9223200000"}, {"CLOCKAPHASE1=0", "Out 0.9223200000"},
    };
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}
