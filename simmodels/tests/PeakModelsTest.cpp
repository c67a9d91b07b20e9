// Peak detectors and rectifiers (ids 11, 12, 30, 31, 32, 59, 60, 61).
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace simtest;

TEST(PeakModels, PeakDetectorsWithReset) {
    const std::string charge = "CLOCKAPHASE1=1 isp=1 pol=1 ctrl=2 levelOut=1 Cin1=1 Cin2=1 C0=1 "
                               "Cout=1 Cint=4 Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.5 ";
    const std::string compare =
        "CLOCKAPHASE1=0 isp=1 pol=1 levelOut=1 Out_CLOCKA_1=7 Control_CLOCKA_1=0.5 ";
    CheckCases({
        {"11 charges toward a higher input", 11,
         (charge + "Reset_CLOCKA_1=-3.3 In_CLOCKA_2=1").c_str(),
         "Out 1.0000000000 Reset -3.3000000000"},
        {"11 linear decay", 11, (charge + "Reset_CLOCKA_1=-3.3 In_CLOCKA_2=0.25 decay=1").c_str(),
         "Out 0.0000000000 Reset -3.3000000000"},
        {"11 exponential decay", 11,
         (charge + "Reset_CLOCKA_1=-3.3 In_CLOCKA_2=0.25 decay=2").c_str(),
         "Out 0.3750000000 Reset -3.3000000000"},
        {"11 a positive reset clears", 11, (charge + "Reset_CLOCKA_1=3.3 In_CLOCKA_2=1").c_str(),
         "Out 0.0000000000 Reset 3.3000000000"},
        {"11 limited to 3", 11, (charge + "Out_CLOCKA_1=2.9 In_CLOCKA_2=1").c_str(),
         "Out 3.0000000000 Reset 0.0000000000"},
        {"11 negative peaks step also on equal input", 11,
         (charge + "pol=2 In_CLOCKA_2=0.5").c_str(), "Out 0.0000000000 Reset 0.0000000000"},
        {"11 negative peaks decay toward 0 otherwise", 11,
         (charge + "pol=2 decay=1 In_CLOCKA_2=0.75").c_str(),
         "Out 1.0000000000 Reset 0.0000000000"},
        {"11 isp 2 charges in phase 2", 11, (charge + "isp=2 CLOCKAPHASE1=0 In_CLOCKA_2=1").c_str(),
         "Out 1.0000000000 Reset 0.0000000000"},
        {"11 compares at 0 V, res 1", 11, (compare + "ctrl=2 res=1").c_str(),
         "Out 7.0000000000 Reset 3.3000000000"},
        {"11 compares at 0 V, res 2", 11, (compare + "ctrl=2 res=2").c_str(),
         "Out 7.0000000000 Reset -3.3000000000"},
        {"11 compares with the reference input", 11,
         (compare + "ctrl=3 res=1 Reference_CLOCKA_1=1").c_str(),
         "Out 7.0000000000 Reset -3.3000000000"},
        {"11 not above, res 2", 11, (compare + "ctrl=3 res=2 Reference_CLOCKA_1=1").c_str(),
         "Out 7.0000000000 Reset 3.3000000000"},
        {"11 internal reference of 2 V", 11, (compare + "ctrl=4 res=2 C1=8 C2=1 vref=-1").c_str(),
         "Out 7.0000000000 Reset -3.3000000000"},
        {"11 ctrl 1 writes no reset pair", 11, (compare + "ctrl=1 res=1").c_str(),
         "Out 7.0000000000"},
        {"11 ctrl 1 charges without a reset pair", 11, (charge + "ctrl=1 In_CLOCKA_2=1").c_str(),
         "Out 1.0000000000"},
        {"11 levelOut 2: ResetA[1], 2 V, ResetA", 11,
         (charge + "levelOut=2 Reset_CLOCKA_1=-3.3 ResetA_CLOCKA_1=2 In_CLOCKA_2=1").c_str(),
         "Out 0.0000000000 ResetA 2.0000000000"},
        {"11 levelOut 2 compares at 2 V", 11, (compare + "ctrl=2 res=1 levelOut=2").c_str(),
         "Out 7.0000000000 ResetA 2.0000000000"},
        {"11 other levelOut: Reset[1], 3.3 V, ResetA", 11,
         (charge + "levelOut=3 Reset_CLOCKA_1=3.3 ResetA_CLOCKA_1=-2 In_CLOCKA_2=1").c_str(),
         "Out 0.0000000000 ResetA 3.3000000000"},
        {"11 other levelOut compares at 3.3 V", 11, (compare + "ctrl=2 res=1 levelOut=0").c_str(),
         "Out 7.0000000000 ResetA 3.3000000000"},
        {"30 charge factor 3", 30, (charge + "Reset_CLOCKA_1=-5 In_CLOCKA_2=1").c_str(),
         "Out 1.2500000000 Reset -5.0000000000"},
        {"30 limited to 4", 30, (charge + "Out_CLOCKA_1=3.9 In_CLOCKA_2=1").c_str(),
         "Out 4.0000000000 Reset 0.0000000000"},
        {"30 5 V level, internal reference of 3 V", 30,
         (compare + "ctrl=4 res=1 C1=12 C2=1 vref=1").c_str(),
         "Out 7.0000000000 Reset 5.0000000000"},
        {"30 writes Reset whatever levelOut", 30, (compare + "ctrl=2 res=2 levelOut=2").c_str(),
         "Out 7.0000000000 Reset -5.0000000000"},
    });
}

TEST(PeakModels, PeakDetectors) {
    const std::string p = "CLOCKAPHASE1=1 isp=1 pol=1 Cin1=0.5 Cin1a=0.5 Cin2=1 Cint=4 "
                          "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.5 ";
    CheckCases({
        {"12 charges", 12, (p + "In_CLOCKA_2=1").c_str(), "Out 1.0000000000"},
        {"12 linear decay", 12, (p + "In_CLOCKA_2=0 decay=1").c_str(), "Out 0.0000000000"},
        {"12 exponential decay divides", 12, (p + "In_CLOCKA_2=0 decay=2").c_str(),
         "Out 0.4000000000"},
        {"12 external capacitor", 12, (p + "In_CLOCKA_2=1 extC=0.00003125").c_str(),
         "Out 0.9000000000"},
        {"12 holds off the charge phase", 12, "CLOCKAPHASE1=0 isp=1 Out_CLOCKA_1=7 In_CLOCKA_2=9",
         "Out 7.0000000000"},
        {"12 limited to 3", 12, (p + "Out_CLOCKA_1=2.9 In_CLOCKA_2=9").c_str(), "Out 3.0000000000"},
        {"32 charge factor 3, limit 4", 32, (p + "Out_CLOCKA_1=3.5 In_CLOCKA_2=9").c_str(),
         "Out 4.0000000000"},
        {"32 negative peaks, isp 2, equal input", 32,
         "CLOCKAPHASE1=0 isp=2 pol=2 Cin1=0.5 Cin1a=0.5 Cint=4 Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.5 "
         "In_CLOCKA_2=0.5",
         "Out -0.2500000000"},
    });
}

TEST(PeakModels, TrackingPeakDetector) {
    const std::string t = "isp=1 pol=1 CinB=1 CoutAB=30 Chold=3 Cdecay=1 ";
    CheckCases({
        {"decays on clock B phase 1 after phase 2", 31,
         (t + "CLOCKAPHASE1=1 CLOCKBPHASE1=1 ClkB_CLOCKA_1=0 Decay_CLOCKA_1=5 Out_CLOCKA_1=1")
             .c_str(),
         "Out 0.7500000000 Decay 5.0000000000 ClkB 1"},
        {"holds when clock B was already in phase 1", 31,
         (t + "CLOCKAPHASE1=1 CLOCKBPHASE1=1 ClkB_CLOCKA_1=1 Decay_CLOCKA_1=5 Out_CLOCKA_1=1")
             .c_str(),
         "Out 1.0000000000 Decay 5.0000000000 ClkB 1"},
        {"holds in clock B phase 2", 31,
         (t + "CLOCKAPHASE1=1 CLOCKBPHASE1=0 ClkB_CLOCKA_1=0 Decay_CLOCKA_1=5 Out_CLOCKA_1=1")
             .c_str(),
         "Out 1.0000000000 Decay 5.0000000000 ClkB 0"},
        {"tracks a higher input, gaindelay 2", 31,
         (t + "CLOCKAPHASE1=0 gaindelay=2 In_CLOCKA_1=1.5 Out_CLOCKA_1=1").c_str(),
         "Out 1.5000000000 Decay -5.0000000000 ClkB 0"},
        {"tracks one instant late with gaindelay 1", 31,
         (t + "CLOCKAPHASE1=0 gaindelay=1 In_CLOCKA_1=1.5 Out_CLOCKA_1=1").c_str(),
         "Out 1.0000000000 Decay -5.0000000000 ClkB 0"},
        {"tracking limited to 4", 31, (t + "CLOCKAPHASE1=0 In_CLOCKA_1=5 Out_CLOCKA_1=1").c_str(),
         "Out 4.0000000000 Decay -5.0000000000 ClkB 0"},
        {"inside the margin: decays just after tracking", 31,
         (t + "CLOCKAPHASE1=0 CLOCKBPHASE1=1 ClkB_CLOCKA_1=1 Decay_CLOCKA_1=-5 In_CLOCKA_1=1 "
              "Out_CLOCKA_1=1")
             .c_str(),
         "Out 0.7500000000 Decay 5.0000000000 ClkB 1"},
        {"negative peaks track a lower input", 31,
         (t + "pol=2 CLOCKAPHASE1=0 In_CLOCKA_1=-1.5 Out_CLOCKA_1=-1").c_str(),
         "Out -1.5000000000 Decay -5.0000000000 ClkB 0"},
        {"hold phase with gaindelay 2 keeps the output", 31,
         (t + "CLOCKAPHASE1=1 gaindelay=2 Decay_CLOCKA_1=-5 In_CLOCKA_1=2 Out_CLOCKA_1=1").c_str(),
         "Out 1.0000000000 Decay -5.0000000000 ClkB 0"},
        {"isp 2 holds in phase 2", 31,
         (t + "isp=2 CLOCKAPHASE1=0 Decay_CLOCKA_1=-5 In_CLOCKA_1=2 Out_CLOCKA_1=1").c_str(),
         "Out 2.0000000000 Decay -5.0000000000 ClkB 0"},
    });
}

TEST(PeakModels, Rectifiers) {
    const std::string r = "Cin=2 Cout=1 In_CLOCKA_0=0.5 In_CLOCKA_1=1 ";
    CheckCases({
        {"60 full wave, pol 1, positive", 60,
         (r + "CLOCKAPHASE1=1 rect=1 pol=1 In_CLOCKA_2=1").c_str(), "Out 2.0000000000"},
        {"60 full wave, pol 1, negative", 60,
         (r + "CLOCKAPHASE1=1 rect=1 pol=1 In_CLOCKA_2=-1").c_str(), "Out -1.0000000000"},
        {"60 full wave, pol 2, negative", 60,
         (r + "CLOCKAPHASE1=1 rect=1 pol=2 In_CLOCKA_2=-1").c_str(), "Out 2.0000000000"},
        {"60 rect 2 blocks negative", 60,
         (r + "CLOCKAPHASE1=1 rect=2 pol=1 In_CLOCKA_2=-1").c_str(), "Out 0.0000000000"},
        {"60 rect 2 pol 2 inverts", 60, (r + "CLOCKAPHASE1=1 rect=2 pol=2 In_CLOCKA_2=1").c_str(),
         "Out -1.0000000000"},
        {"60 rect 3 blocks positive", 60, (r + "CLOCKAPHASE1=1 rect=3 pol=1 In_CLOCKA_2=1").c_str(),
         "Out 0.0000000000"},
        {"60 rect 3 passes negative", 60,
         (r + "CLOCKAPHASE1=1 rect=3 pol=1 In_CLOCKA_2=-1").c_str(), "Out 2.0000000000"},
        {"60 limited", 60, "Cin=2 Cout=1 In_CLOCKA_1=3 CLOCKAPHASE1=1 rect=1 pol=1 In_CLOCKA_2=1",
         "Out 4.0000000000"},
        {"60 zero in its hold phase", 60,
         (r + "CLOCKAPHASE1=1 outp=2 rect=1 pol=1 In_CLOCKA_2=1").c_str(), "Out 0.0000000000"},
        {"59 low-pass of the rectified sample", 59,
         "Cin=1 Cint=2 Cout=2 In_CLOCKA_1=1 Out_CLOCKA_1=0.5 rect=1 pol=1 isp=1 CLOCKAPHASE1=1 "
         "In_CLOCKA_2=1",
         "Out 0.5000000000"},
        {"59 half wave holds when pol = isp", 59,
         "Out_CLOCKA_1=6 rect=2 pol=1 isp=1 CLOCKAPHASE1=1", "Out 4.0000000000"},
        {"59 half wave computes in the other phase", 59,
         "Cin=1 Cint=2 Cout=2 In_CLOCKA_1=1 Out_CLOCKA_1=0.5 rect=2 pol=1 isp=1 CLOCKAPHASE1=0 "
         "In_CLOCKA_2=1",
         "Out 0.5000000000"},
        {"59 full wave holds in phase 2", 59,
         "Out_CLOCKA_1=0.5 rect=1 pol=1 isp=1 CLOCKAPHASE1=0 In_CLOCKA_1=3", "Out 0.5000000000"},
        {"61 inverting half wave", 61, (r + "CLOCKAPHASE1=1 isp=1 rect=2 In_CLOCKA_2=-1").c_str(),
         "Out -1.0000000000"},
        {"61 blocks a positive In[2]", 61,
         (r + "CLOCKAPHASE1=1 isp=1 rect=2 In_CLOCKA_2=1").c_str(), "Out 0.0000000000"},
        {"61 rect 1 blocks a negative In[2]", 61,
         (r + "CLOCKAPHASE1=1 isp=1 rect=1 In_CLOCKA_2=-1").c_str(), "Out 0.0000000000"},
        {"61 holds, limited", 61, "CLOCKAPHASE1=0 isp=1 Out_CLOCKA_1=-6", "Out -4.0000000000"},
        {"61 isp 2 holds in phase 1", 61,
         "CLOCKAPHASE1=1 isp=2 Out_CLOCKA_1=0.25 In_CLOCKA_0=1 Cin=1 Cout=1", "Out 0.2500000000"},
        {"id 60 full wave pol 2, In[2] below 0 takes In[1]", 60,
         "CLOCKAPHASE1=0 outp=2 rect=1 pol=2 In_CLOCKA_0=1 In_CLOCKA_1=-0.5 In_CLOCKA_2=-1 Cin=2 "
         "Cout=1",
         "Out -1.0000000000"},
        {"id 59 half wave, pol and isp differ: computes in phase 1", 59,
         "CLOCKAPHASE1=1 rect=2 pol=1 isp=2 In_CLOCKA_1=1 In_CLOCKA_2=0.5 Cin=1 Cint=1 Cout=1 "
         "Out_CLOCKA_1=0",
         "Out 0.5000000000"},
        {"id 61 full wave blocks below 0", 61,
         "CLOCKAPHASE1=1 rect=1 isp=1 In_CLOCKA_0=-1 In_CLOCKA_2=-0.5 Cin=1 Cout=1 Out_CLOCKA_1=2",
         "Out 0.0000000000"},
    });
}

// Id 12 following a rising then falling input: charge steps up to the peak, then
// exponential decay.
TEST(PeakModels, PeakFollowsAndDecays) {
    Feedback f(12, "isp=1 pol=1 Cin1=0.25 Cin1a=0.25 Cin2=1 Cint=3 extC=0.00003125");
    double out = 0, out2 = 0;
    double in2 = 0, in1 = 0; // the input two and one instants back
    for (int step = 0; step < 40; ++step) {
        const int ph = step % 2 == 0 ? 1 : 0;
        const double in = step < 16 ? 2.0 : -1.0;
        double next = out;
        if (ph == 1)
            next = in2 > out2 ? out + 2 * 0.5 / 4 : out / (1.0 / 4 + 1);
        next = next > 3 ? 3 : next;
        ASSERT_EQ(
            f.Step("CLOCKAPHASE1=" + std::to_string(ph) + " In_CLOCKA_2=" + std::to_string(in2)),
            "Out " + V(next))
            << "step " << step;
        out2 = out;
        out = std::strtod(V(next).c_str(), nullptr);
        in2 = in1;
        in1 = in;
    }
    EXPECT_LT(out, 1.0);
}
