// Gains, sums, track-and-hold and the constant source (ids 17, 25, 41, 42, 44, 49, 50, 51, 54,
// 62, 64, 66).
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

using namespace simtest;

TEST(SimpleModels, DividerAndMultiplierOfAQuantisedY) {
    CheckCases({
        {"divider off in phase 2", 17, "CLOCKAPHASE1=0 X_CLOCKA_1=1 Y_CLOCKA_2=1 Cin=1",
         "Out 0.0000000000"},
        {"Y 1 V is code 42, X[1] for Y > 0", 17,
         "CLOCKAPHASE1=1 Y_CLOCKA_2=1 X_CLOCKA_1=84 X_CLOCKA_0=9 Cin=1", "Out 1.0000000000"},
        {"hold 2 takes X[2]", 17,
         "CLOCKAPHASE1=1 hold=2 Y_CLOCKA_2=1 X_CLOCKA_2=42 X_CLOCKA_1=9 Cin=1", "Out 0.5000000000"},
        {"Y <= 0 takes X[0], code toward zero", 17,
         "CLOCKAPHASE1=1 Y_CLOCKA_2=-1 X_CLOCKA_0=-21 X_CLOCKA_1=9 Cin=1", "Out 0.2500000000"},
        {"code limited to 127", 17, "CLOCKAPHASE1=1 Y_CLOCKA_2=5 X_CLOCKA_1=254 Cin=1",
         "Out 1.0000000000"},
        {"code 0 divides by zero, limited", 17, "CLOCKAPHASE1=1 Y_CLOCKA_2=0 X_CLOCKA_0=1 Cin=1",
         "Out 4.0000000000"},
        {"0/0 is nan", 17, "CLOCKAPHASE1=1 Y_CLOCKA_2=0 X_CLOCKA_0=0 Cin=1", "Out nan"},
        {"multiplier off in phase 2", 25, "CLOCKAPHASE1=0 X_CLOCKA_1=1 Y_CLOCKA_2=1 Cout=1",
         "Out 0.0000000000"},
        {"multiplier 2n x / Cout", 25, "CLOCKAPHASE1=1 Y_CLOCKA_2=1 X_CLOCKA_1=0.01 Cout=1",
         "Out 0.8400000000"},
        {"multiplier limited", 25, "CLOCKAPHASE1=1 Y_CLOCKA_2=1 X_CLOCKA_1=1 Cout=1",
         "Out 4.0000000000"},
        {"multiplier negative code", 25, "CLOCKAPHASE1=1 Y_CLOCKA_2=-0.5 X_CLOCKA_0=0.1 Cout=4",
         "Out -1.0500000000"},
    });
}

TEST(SimpleModels, Gains) {
    CheckCases({
        {"cascade, first stage limited", 41, "In_CLOCKA_0=3 Cin=2 C2=1 C3=1 Cout=2",
         "Out 2.0000000000"},
        {"cascade", 41, "In_CLOCKA_0=-1 Cin=1 C2=1 C3=2 Cout=1", "Out -2.0000000000"},
        {"gain 42 follows in its phase", 42,
         "CLOCKAPHASE1=1 outp=1 In_CLOCKA_0=0.5 Cout1=1 Cout1a=1 Cout1b=2", "Out 0.5000000000"},
        {"gain 42 amplifies", 42, "CLOCKAPHASE1=0 outp=1 In_CLOCKA_0=0.5 Cout1=1 Cout1a=1 Cout1b=2",
         "Out 2.0000000000"},
        {"gain 42 outp 2", 42, "CLOCKAPHASE1=1 outp=2 In_CLOCKA_0=0.5 Cout1=1 Cout1a=1 Cout1b=2",
         "Out 2.0000000000"},
        {"gain 42 limits the follower", 42, "CLOCKAPHASE1=0 outp=2 In_CLOCKA_0=5 Cout1=1",
         "Out 4.0000000000"},
        {"difference gain holds unlimited", 44,
         "CLOCKAPHASE1=0 hold=1 isp=1 Out_CLOCKA_1=7 In_CLOCKA_1=1 Cin=1 Cout1=1",
         "Out 7.0000000000"},
        {"difference gain", 44,
         "CLOCKAPHASE1=1 hold=1 isp=1 In_CLOCKA_1=1 In_CLOCKA_0=0.5 Cin=2 Cout1=1",
         "Out 1.0000000000"},
        {"difference gain without hold", 44,
         "CLOCKAPHASE1=0 hold=2 isp=1 Out_CLOCKA_1=7 In_CLOCKA_1=1 In_CLOCKA_0=-2 Cin=1 Cout1=1",
         "Out 3.0000000000"},
        {"difference gain isp 2 holds in phase 1", 44,
         "CLOCKAPHASE1=1 hold=1 isp=2 Out_CLOCKA_1=-1 In_CLOCKA_1=1", "Out -1.0000000000"},
        {"difference gain limited", 44,
         "CLOCKAPHASE1=0 hold=1 isp=2 In_CLOCKA_1=3 In_CLOCKA_0=-3 Cin=1 Cout1=1",
         "Out 4.0000000000"},
        {"sampled gain pol 1 isp 1 zero in phase 1", 49,
         "CLOCKAPHASE1=1 pol=1 isp=1 In_CLOCKA_1=0.5 Cin=2 Cout=1", "Out 0.0000000000"},
        {"sampled gain pol 1 isp 1", 49,
         "CLOCKAPHASE1=0 pol=1 isp=1 In_CLOCKA_1=0.5 In_CLOCKA_0=9 Cin=2 Cout=1",
         "Out 1.0000000000"},
        {"sampled gain pol 1 isp 2", 49, "CLOCKAPHASE1=1 pol=1 isp=2 In_CLOCKA_1=0.5 Cin=2 Cout=1",
         "Out 1.0000000000"},
        {"sampled gain pol 2 isp 1", 49,
         "CLOCKAPHASE1=1 pol=2 isp=1 In_CLOCKA_0=0.25 In_CLOCKA_1=9 Cin=2 Cout=1",
         "Out -0.5000000000"},
        {"sampled gain pol 2 isp 1 zero", 49,
         "CLOCKAPHASE1=0 pol=2 isp=1 In_CLOCKA_0=0.25 Cin=2 Cout=1", "Out 0.0000000000"},
        {"sampled gain pol 2 isp 2", 49, "CLOCKAPHASE1=0 pol=2 isp=2 In_CLOCKA_0=0.25 Cin=2 Cout=1",
         "Out -0.5000000000"},
        // Options outside 1 and 2 count as 1 here (96 and 126 give 0 for them instead).
        {"sampled gain other pol counts as 1", 49,
         "CLOCKAPHASE1=0 pol=3 isp=1 In_CLOCKA_1=0.5 Cin=2 Cout=1", "Out 1.0000000000"},
        {"sampled gain other isp counts as 1", 49,
         "CLOCKAPHASE1=0 pol=1 isp=0 In_CLOCKA_1=0.5 Cin=2 Cout=1", "Out 1.0000000000"},
        {"sampled gain other isp zero in phase 1", 49,
         "CLOCKAPHASE1=1 pol=1 isp=0 In_CLOCKA_1=0.5 Cin=2 Cout=1", "Out 0.0000000000"},
        {"hold gain holds, limited", 50,
         "CLOCKAPHASE1=1 isp=2 Out_CLOCKA_1=5 In_CLOCKA_0=1 Cin=1 Cout=1", "Out 4.0000000000"},
        {"hold gain computes", 50, "CLOCKAPHASE1=0 isp=2 Out_CLOCKA_1=5 In_CLOCKA_0=1 Cin=1 Cout=2",
         "Out -0.5000000000"},
        {"hold gain isp 1 holds in phase 2", 50,
         "CLOCKAPHASE1=0 isp=1 Out_CLOCKA_1=1.5 In_CLOCKA_0=1 Cin=1 Cout=2", "Out 1.5000000000"},
        {"inverting gain", 51, "In_CLOCKA_0=1 Cin=2 Cout=1", "Out -2.0000000000"},
        {"inverting gain limited", 51, "In_CLOCKA_0=3 Cin=2 Cout=1", "Out -4.0000000000"},
    });
}

TEST(SimpleModels, TrackHoldSumsAndSource) {
    CheckCases({
        {"track-and-hold isp 1 tracks in phase 2", 54,
         "CLOCKAPHASE1=0 isp=1 In_CLOCKA_1=0.5 Out_CLOCKA_1=1", "Out 0.5000000000"},
        {"track-and-hold isp 1 holds in phase 1", 54,
         "CLOCKAPHASE1=1 isp=1 In_CLOCKA_1=0.5 Out_CLOCKA_1=1", "Out 1.0000000000"},
        {"track-and-hold isp 2 tracks in phase 1", 54,
         "CLOCKAPHASE1=1 isp=2 In_CLOCKA_1=-6 Out_CLOCKA_1=1", "Out -4.0000000000"},
        {"track-and-hold isp 2 holds in phase 2", 54,
         "CLOCKAPHASE1=0 isp=2 In_CLOCKA_1=0.5 Out_CLOCKA_1=1", "Out 1.0000000000"},
        {"track-and-hold other isp holds", 54,
         "CLOCKAPHASE1=0 isp=3 In_CLOCKA_1=0.5 Out_CLOCKA_1=1", "Out 1.0000000000"},
        {"sum: zero in the hold phase", 62,
         "CLOCKAPHASE1=1 outp=2 in1=1 Input1_CLOCKA_1=1 CinA=1 Cout=1", "Out 0.0000000000"},
        {"sum of four terms", 62,
         "CLOCKAPHASE1=0 outp=2 in1=1 in2=2 in3=2 in4=3 Input1_CLOCKA_1=0.5 Input1_CLOCKA_0=9 "
         "Input2_CLOCKA_0=0.25 Input2_CLOCKA_1=9 Input3_CLOCKA_1=0.125 Input3_CLOCKA_0=9 "
         "Input4_CLOCKA_0=-0.5 "
         "Input4_CLOCKA_1=9 CinA=1 CinB=1 CinC=2 CinD=1 Cout=2",
         "Out 0.5000000000"},
        {"sum with C and D off", 62,
         "CLOCKAPHASE1=1 outp=1 in1=1 in2=2 in3=1 in4=1 Input1_CLOCKA_1=0.5 Input2_CLOCKA_0=0.25 "
         "Input3_CLOCKA_1=0.125 Input4_CLOCKA_0=-0.5 CinA=1 CinB=1 CinC=2 CinD=1 Cout=2",
         "Out 0.1250000000"},
        {"sum C sampled inverted, D sampled", 62,
         "CLOCKAPHASE1=1 outp=1 in1=2 in2=1 in3=3 in4=2 Input1_CLOCKA_0=1 Input2_CLOCKA_1=1 "
         "Input3_CLOCKA_0=0.5 Input4_CLOCKA_1=0.25 CinA=1 CinB=1 CinC=1 CinD=2 Cout=1",
         "Out 0.0000000000"},
        {"continuous sum", 64,
         "Input1_CLOCKA_0=1 C1=1 Input2_CLOCKA_0=0.5 C2=2 Input3_CLOCKA_0=1 C3=2 Cout=4 in3=1",
         "Out -0.5000000000"},
        {"continuous sum with third input", 64,
         "Input1_CLOCKA_0=1 C1=1 Input2_CLOCKA_0=0.5 C2=2 Input3_CLOCKA_0=1 C3=2 Cout=4 in3=2",
         "Out -1.0000000000"},
        {"continuous sum limited", 64, "Input1_CLOCKA_0=-9 C1=1 Cout=1", "Out 4.0000000000"},
        {"constant source pol 1", 66, "pol=1", "Out 3.0000000000"},
        {"constant source pol 2", 66, "pol=2", "Out -3.0000000000"},
    });
}
