// Rectifiers and the peak detector with a clocked decay (ids 109, 111 to 113, 134).
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <utility>

using namespace simtest;

TEST(PeakModels2, EveryBranchOfOneStep) {
    CheckCases({
        {"112 rect 1 pol 1 In[2] 1", 112,
         "CLOCKAPHASE1=1 outp=1 rect=1 pol=1 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.8000000000"},
        {"112 rect 1 pol 1 In[2] -1", 112,
         "CLOCKAPHASE1=1 outp=1 rect=1 pol=1 In_CLOCKA_2=-1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.9000000000"},
        {"112 rect 1 pol 1 In[2] 0", 112,
         "CLOCKAPHASE1=1 outp=1 rect=1 pol=1 In_CLOCKA_2=0 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.9000000000"},
        {"112 rect 1 pol 2 In[2] 1", 112,
         "CLOCKAPHASE1=1 outp=1 rect=1 pol=2 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.9000000000"},
        {"112 rect 1 pol 2 In[2] -1", 112,
         "CLOCKAPHASE1=1 outp=1 rect=1 pol=2 In_CLOCKA_2=-1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.8000000000"},
        {"112 rect 1 pol 2 In[2] 0", 112,
         "CLOCKAPHASE1=1 outp=1 rect=1 pol=2 In_CLOCKA_2=0 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.9000000000"},
        {"112 rect 2 pol 1 In[2] 1", 112,
         "CLOCKAPHASE1=1 outp=1 rect=2 pol=1 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.8000000000"},
        {"112 rect 2 pol 1 In[2] -1", 112,
         "CLOCKAPHASE1=1 outp=1 rect=2 pol=1 In_CLOCKA_2=-1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.0000000000"},
        {"112 rect 2 pol 1 In[2] 0", 112,
         "CLOCKAPHASE1=1 outp=1 rect=2 pol=1 In_CLOCKA_2=0 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.8000000000"},
        {"112 rect 2 pol 2 In[2] 1", 112,
         "CLOCKAPHASE1=1 outp=1 rect=2 pol=2 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.9000000000"},
        {"112 rect 2 pol 2 In[2] -1", 112,
         "CLOCKAPHASE1=1 outp=1 rect=2 pol=2 In_CLOCKA_2=-1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.0000000000"},
        {"112 rect 2 pol 2 In[2] 0", 112,
         "CLOCKAPHASE1=1 outp=1 rect=2 pol=2 In_CLOCKA_2=0 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.9000000000"},
        {"112 rect 3 pol 1 In[2] 1", 112,
         "CLOCKAPHASE1=1 outp=1 rect=3 pol=1 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.0000000000"},
        {"112 rect 3 pol 1 In[2] -1", 112,
         "CLOCKAPHASE1=1 outp=1 rect=3 pol=1 In_CLOCKA_2=-1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.8000000000"},
        {"112 rect 3 pol 1 In[2] 0", 112,
         "CLOCKAPHASE1=1 outp=1 rect=3 pol=1 In_CLOCKA_2=0 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.8000000000"},
        {"112 rect 3 pol 2 In[2] 1", 112,
         "CLOCKAPHASE1=1 outp=1 rect=3 pol=2 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.0000000000"},
        {"112 rect 3 pol 2 In[2] -1", 112,
         "CLOCKAPHASE1=1 outp=1 rect=3 pol=2 In_CLOCKA_2=-1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.9000000000"},
        {"112 rect 3 pol 2 In[2] 0", 112,
         "CLOCKAPHASE1=1 outp=1 rect=3 pol=2 In_CLOCKA_2=0 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.9000000000"},
        {"112 off step 0", 112,
         "CLOCKAPHASE1=0 outp=1 rect=1 pol=1 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.0000000000"},
        {"112 outp 2 off in phase 1", 112,
         "CLOCKAPHASE1=1 outp=2 rect=1 pol=1 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.0000000000"},
        {"112 outp 2 active in phase 0", 112,
         "CLOCKAPHASE1=0 outp=2 rect=1 pol=1 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 Cin=1 "
         "Cout=1",
         "Out 0.8000000000"},
        {"112 limited", 112,
         "CLOCKAPHASE1=1 outp=1 rect=1 pol=1 In_CLOCKA_2=1 In_CLOCKA_1=2 Cin=2 Cout=1",
         "Out 3.0000000000"},
        {"111 rect 2 pol 2 isp 2 computes in phase 0", 111,
         "CLOCKAPHASE1=0 rect=2 pol=2 isp=2 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 "
         "Out_CLOCKA_1=0.5 Cin=1 Cout=1 Cint=4",
         "Out 0.5800000000"},
        {"111 rect 2 pol 2 isp 2 holds in phase 1", 111,
         "CLOCKAPHASE1=1 rect=2 pol=2 isp=2 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 "
         "Out_CLOCKA_1=0.5 Cin=1 Cout=1 Cint=4",
         "Out 0.5000000000"},
        {"111 rect 1 off value 0", 111,
         "CLOCKAPHASE1=0 rect=1 pol=2 isp=2 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 "
         "Out_CLOCKA_1=0.5 Cin=1 Cout=1 Cint=4",
         "Out 0.5000000000"},
        {"111 rect 1 computes in phase 1", 111,
         "CLOCKAPHASE1=1 rect=1 pol=2 isp=2 In_CLOCKA_2=-1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 "
         "Out_CLOCKA_1=0.5 Cin=1 Cout=1 Cint=4",
         "Out 0.5600000000"},
        {"111 rect 3 pol 1 isp 2 computes in phase 1", 111,
         "CLOCKAPHASE1=1 rect=3 pol=1 isp=2 In_CLOCKA_2=-1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 "
         "Out_CLOCKA_1=0.5 Cin=1 Cout=1 Cint=4",
         "Out 0.5600000000"},
        {"111 rect 3 blocks a positive sample", 111,
         "CLOCKAPHASE1=1 rect=3 pol=1 isp=2 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 In_CLOCKA_1=0.8 "
         "Out_CLOCKA_1=0.5 Cin=1 Cout=1 Cint=4",
         "Out 0.4000000000"},
        {"111 hold limited", 111, "CLOCKAPHASE1=0 rect=1 Out_CLOCKA_1=5", "Out 3.0000000000"},
        {"111 limited", 111,
         "CLOCKAPHASE1=1 rect=1 pol=1 In_CLOCKA_2=1 In_CLOCKA_1=9 Out_CLOCKA_1=2 Cin=4 Cint=1",
         "Out 3.0000000000"},
        {"113 rect 1 In[2] 1", 113,
         "CLOCKAPHASE1=1 isp=1 rect=1 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 Out_CLOCKA_1=0.5 Cin=1 Cout=2",
         "Out 0.4500000000"},
        {"113 rect 1 In[2] -1", 113,
         "CLOCKAPHASE1=1 isp=1 rect=1 In_CLOCKA_2=-1 In_CLOCKA_0=-0.9 Out_CLOCKA_1=0.5 Cin=1 "
         "Cout=2",
         "Out 0.0000000000"},
        {"113 rect 1 In[2] 0", 113,
         "CLOCKAPHASE1=1 isp=1 rect=1 In_CLOCKA_2=0 In_CLOCKA_0=-0.9 Out_CLOCKA_1=0.5 Cin=1 Cout=2",
         "Out 0.4500000000"},
        {"113 rect 2 In[2] 1", 113,
         "CLOCKAPHASE1=1 isp=1 rect=2 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 Out_CLOCKA_1=0.5 Cin=1 Cout=2",
         "Out 0.0000000000"},
        {"113 rect 2 In[2] -1", 113,
         "CLOCKAPHASE1=1 isp=1 rect=2 In_CLOCKA_2=-1 In_CLOCKA_0=-0.9 Out_CLOCKA_1=0.5 Cin=1 "
         "Cout=2",
         "Out 0.4500000000"},
        {"113 rect 2 In[2] 0", 113,
         "CLOCKAPHASE1=1 isp=1 rect=2 In_CLOCKA_2=0 In_CLOCKA_0=-0.9 Out_CLOCKA_1=0.5 Cin=1 Cout=2",
         "Out 0.4500000000"},
        {"113 off step holds, limited", 113, "CLOCKAPHASE1=0 isp=1 Out_CLOCKA_1=-5",
         "Out -3.0000000000"},
        {"113 isp 2 computes in phase 0", 113,
         "CLOCKAPHASE1=0 isp=2 rect=1 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 Out_CLOCKA_1=0.5 Cin=1 Cout=2",
         "Out 0.4500000000"},
        {"113 isp 2 holds in phase 1", 113,
         "CLOCKAPHASE1=1 isp=2 rect=1 In_CLOCKA_2=1 In_CLOCKA_0=-0.9 Out_CLOCKA_1=0.5 Cin=1 Cout=2",
         "Out 0.5000000000"},
        {"109 new peak, gaindelay 2", 109,
         "CLOCKAPHASE1=0 isp=1 pol=1 gaindelay=2 In_CLOCKA_1=1.2 CinB=0.05 CoutAB=1 Out_CLOCKA_1=1 "
         "Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 1.2000000000 Decay -3.3000000000 ClkB 0"},
        {"109 no new peak", 109,
         "CLOCKAPHASE1=0 isp=1 pol=1 gaindelay=2 In_CLOCKA_1=1.05 CinB=0.05 CoutAB=1 "
         "Out_CLOCKA_1=1 Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 1.0000000000 Decay 3.3000000000 ClkB 0"},
        {"109 new peak waits with gaindelay 1", 109,
         "CLOCKAPHASE1=0 isp=1 pol=1 gaindelay=1 In_CLOCKA_1=1.2 CinB=0.05 CoutAB=1 Out_CLOCKA_1=1 "
         "Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 1.0000000000 Decay -3.3000000000 ClkB 0"},
        {"134 new peak, gaindelay 2", 134,
         "CLOCKAPHASE1=0 isp=1 pol=1 gaindelay=2 In_CLOCKA_1=1.2 CinB=0.05 CoutAB=1 Out_CLOCKA_1=1 "
         "Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 1.2000000000 Decay -3.3000000000 ClkB 0"},
        {"134 no new peak", 134,
         "CLOCKAPHASE1=0 isp=1 pol=1 gaindelay=2 In_CLOCKA_1=1.05 CinB=0.05 CoutAB=1 "
         "Out_CLOCKA_1=1 Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 1.0000000000 Decay 3.3000000000 ClkB 0"},
        {"134 new peak waits with gaindelay 1", 134,
         "CLOCKAPHASE1=0 isp=1 pol=1 gaindelay=1 In_CLOCKA_1=1.2 CinB=0.05 CoutAB=1 Out_CLOCKA_1=1 "
         "Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 1.0000000000 Decay -3.3000000000 ClkB 0"},
        {"109 pol 2 new minimum", 109,
         "CLOCKAPHASE1=0 isp=1 pol=2 gaindelay=2 In_CLOCKA_1=0.8 CinB=0.05 CoutAB=1 Out_CLOCKA_1=1 "
         "Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 0.8000000000 Decay -3.3000000000 ClkB 0"},
        {"109 pol 2 no new minimum", 109,
         "CLOCKAPHASE1=0 isp=1 pol=2 gaindelay=2 In_CLOCKA_1=0.95 CinB=0.05 CoutAB=1 "
         "Out_CLOCKA_1=1 Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 1.0000000000 Decay 3.3000000000 ClkB 0"},
        {"109 tracking limited", 109,
         "CLOCKAPHASE1=0 isp=1 pol=1 gaindelay=2 In_CLOCKA_1=5 CinB=0.05 CoutAB=1 Out_CLOCKA_1=1 "
         "Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 3.0000000000 Decay -3.3000000000 ClkB 0"},
        {"109 hold step keeps the flag, gaindelay 2 waits", 109,
         "CLOCKAPHASE1=1 isp=1 pol=1 gaindelay=2 Decay_CLOCKA_1=-3.3 In_CLOCKA_1=1.5 CinB=0.05 "
         "CoutAB=1 Out_CLOCKA_1=1 Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 1.0000000000 Decay -3.3000000000 ClkB 0"},
        {"109 hold step, gaindelay 1 tracks", 109,
         "CLOCKAPHASE1=1 isp=1 pol=1 gaindelay=1 Decay_CLOCKA_1=-3.3 In_CLOCKA_1=1.5 CinB=0.05 "
         "CoutAB=1 Out_CLOCKA_1=1 Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 1.5000000000 Decay -3.3000000000 ClkB 0"},
        {"109 isp 2 compares in phase 1", 109,
         "CLOCKAPHASE1=1 isp=2 pol=1 gaindelay=2 In_CLOCKA_1=1.5 CinB=0.05 CoutAB=1 Out_CLOCKA_1=1 "
         "Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 1.5000000000 Decay -3.3000000000 ClkB 0"},
        {"109 decay step halves with decaystop 1", 109,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 ClkB_CLOCKA_1=0 isp=1 pol=1 decaystop=1 Decay_CLOCKA_1=3.3 "
         "CinB=0.05 CoutAB=1 Out_CLOCKA_1=1 Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 0.5000000000 Decay 3.3000000000 ClkB 1"},
        {"109 decay to 2 with decaystop 2", 109,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 ClkB_CLOCKA_1=0 isp=1 pol=1 decaystop=2 Decay_CLOCKA_1=3.3 "
         "CinB=0.05 CoutAB=1 Out_CLOCKA_1=1 Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out -0.5000000000 Decay 3.3000000000 ClkB 1"},
        {"109 decay to -2 with pol 2", 109,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 ClkB_CLOCKA_1=0 isp=1 pol=2 decaystop=2 Decay_CLOCKA_1=3.3 "
         "CinB=0.05 CoutAB=1 Out_CLOCKA_1=1 Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 1.5000000000 Decay 3.3000000000 ClkB 1"},
        {"109 decay after a tracked peak", 109,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 ClkB_CLOCKA_1=1 isp=1 pol=1 decaystop=1 "
         "Decay_CLOCKA_1=-3.3 In_CLOCKA_1=0 CinB=0.05 CoutAB=1 Out_CLOCKA_1=1 Chold=1 Cdecay=1 "
         "Cin=3 Cout=3",
         "Out 0.5000000000 Decay 3.3000000000 ClkB 1"},
        {"109 a fed-back ClkB of 0.5 reads as 0 and starts a decay", 109,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 ClkB_CLOCKA_1=0.5 isp=1 pol=1 decaystop=1 "
         "Decay_CLOCKA_1=3.3 CinB=0.05 CoutAB=1 Out_CLOCKA_1=1 Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 0.5000000000 Decay 3.3000000000 ClkB 1"},
        {"109 no decay while clock B stays in phase 1", 109,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 ClkB_CLOCKA_1=1 isp=1 pol=1 decaystop=1 Decay_CLOCKA_1=3.3 "
         "CinB=0.05 CoutAB=1 Out_CLOCKA_1=1 Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 1.0000000000 Decay 3.3000000000 ClkB 1"},
        {"109 no decay in clock B phase 0", 109,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 ClkB_CLOCKA_1=0 isp=1 pol=1 decaystop=1 Decay_CLOCKA_1=3.3 "
         "CinB=0.05 CoutAB=1 Out_CLOCKA_1=1 Chold=1 Cdecay=1 Cin=3 Cout=3",
         "Out 1.0000000000 Decay 3.3000000000 ClkB 0"},
        {"109 decay unlimited", 109,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 isp=1 pol=1 decaystop=1 Decay_CLOCKA_1=3.3 Out_CLOCKA_1=9 "
         "Chold=1 Cdecay=0 CoutAB=1",
         "Out 9.0000000000 Decay 3.3000000000 ClkB 1"},
    });
}

TEST(PeakModels2, PeakTrackedThenDecayedAtEachClockBStart) {
    Feedback f(109, "isp=1 pol=1 gaindelay=2 decaystop=1 CinB=0.05 CoutAB=1 Chold=3 Cdecay=1");
    f.Init("Decay", 3.3);
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=0 In_CLOCKA_1=1.5",
         "Out 1.5000000000 Decay -3.3000000000 ClkB 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKA_1=1.5",
         "Out 1.5000000000 Decay -3.3000000000 ClkB 0"},
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=0 In_CLOCKA_1=1.5",
         "Out 1.5000000000 Decay 3.3000000000 ClkB 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKA_1=1.5",
         "Out 1.5000000000 Decay 3.3000000000 ClkB 0"},
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=1 In_CLOCKA_1=0.2",
         "Out 1.1250000000 Decay 3.3000000000 ClkB 1"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKA_1=0.2",
         "Out 1.1250000000 Decay 3.3000000000 ClkB 1"},
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=1 In_CLOCKA_1=0.2",
         "Out 1.1250000000 Decay 3.3000000000 ClkB 1"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKA_1=0.2",
         "Out 1.1250000000 Decay 3.3000000000 ClkB 1"},
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=0 In_CLOCKA_1=0.2",
         "Out 1.1250000000 Decay 3.3000000000 ClkB 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKA_1=0.2",
         "Out 1.1250000000 Decay 3.3000000000 ClkB 0"},
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=0 In_CLOCKA_1=0.2",
         "Out 1.1250000000 Decay 3.3000000000 ClkB 0"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 In_CLOCKA_1=0.2",
         "Out 1.1250000000 Decay 3.3000000000 ClkB 0"},
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=1 In_CLOCKA_1=0.2",
         "Out 0.8437500000 Decay 3.3000000000 ClkB 1"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 In_CLOCKA_1=0.2",
         "Out 0.8437500000 Decay 3.3000000000 ClkB 1"},
    };
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

TEST(PeakModels2, SmoothingRectifierOverSeveralSteps) {
    Feedback f(
        111,
        "rect=1 pol=1 isp=1 Cin=1 Cint=4 Cout=1 In_CLOCKA_0=-0.8 In_CLOCKA_1=0.8 In_CLOCKA_2=1");
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=1", "Out 0.1600000000"}, {"CLOCKAPHASE1=0", "Out 0.1600000000"},
        {"CLOCKAPHASE1=1", "Out 0.2880000000"}, {"CLOCKAPHASE1=0", "Out 0.2880000000"},
        {"CLOCKAPHASE1=1", "Out 0.3904000000"}, {"CLOCKAPHASE1=0", "Out 0.3904000000"},
        {"CLOCKAPHASE1=1", "Out 0.4723200000"}, {"CLOCKAPHASE1=0", "Out 0.4723200000"},
        {"CLOCKAPHASE1=1", "Out 0.5378560000"}, {"CLOCKAPHASE1=0", "Out 0.5378560000"},
        {"CLOCKAPHASE1=1", "Out 0.5902848000"}, {"CLOCKAPHASE1=0", "Out 0.5902848000"},
    };
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}
