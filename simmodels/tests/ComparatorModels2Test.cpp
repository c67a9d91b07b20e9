// The comparator and the comparator-controlled stages with 2 V decisions (ids 90, 100, 101,
// 104, 105).
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <utility>

using namespace simtest;

// Table rows check single steps of the stages, while two longer tests feed a run of steps through
// one Feedback object to check what carries over between them. A row gives a name, the id, the
// inputs with their history as text, and the expected outputs as text with ten decimals. A suffix
// such as _CLOCKA_1 or _CLOCKA_2 gives how many steps back a value lies, so one row can set up a
// past state without running it. The longer tests supply no past outputs: there the results of
// earlier steps form the history, so their rows must stay in order.
TEST(ComparatorModels2, EveryBranchOfOneStep) {
    // Input values differ so that a result shows which sample was used. In 100 type 1, Invert 2
    // gives -0.5*1/2 = -0.25 from In_CLOCKA_0, and -2 gives -0.25*1/2 = -0.125 from In_CLOCKA_1.
    // Type 2 keeps part of the old output: (2*0.75 - 1*0.5)/(2+2) = 0.25. In 101, Select picks
    // Input1 or Input2, and a gain of -1 takes the negated present sample. Computed outputs are
    // limited to 3 in size, but held ones are not, as the 5 in the hold rows shows. In 104 the
    // limit leaves lastSample at 5.
    CheckCases({
        {"90 above by more than the band", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.02 isp=1 pol=1 inputs=1 hyst=2 synch=1 edge=1 "
         "OutState_CLOCKA_1=-2 OutState_CLOCKA_2=2",
         "Out 2.0000000000 OutState 2.0000000000"},
        {"90 within the band keeps the state", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.005 isp=1 pol=1 inputs=1 hyst=2 synch=1 edge=1 "
         "OutState_CLOCKA_1=-2 OutState_CLOCKA_2=2",
         "Out -2.0000000000 OutState -2.0000000000"},
        {"90 below", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=-0.02 OutState_CLOCKA_1=2 isp=1 pol=1 inputs=1 hyst=2 synch=1",
         "Out -2.0000000000 OutState -2.0000000000"},
        {"90 pol 2 inverts", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.02 isp=1 pol=2 inputs=1 hyst=2 synch=1",
         "Out -2.0000000000 OutState -2.0000000000"},
        {"90 pol 2 below", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=-0.02 isp=1 pol=2 inputs=1 hyst=2 synch=1",
         "Out 2.0000000000 OutState 2.0000000000"},
        {"90 inputs 3 has no band", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.505 C1=4 C2=1 vref=1 isp=1 pol=1 inputs=3 hyst=2 synch=1 "
         "OutState_CLOCKA_1=-2",
         "Out 2.0000000000 OutState 2.0000000000"},
        {"90 on the reference without a band: the state stays (high)", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0 isp=1 pol=1 inputs=1 hyst=1 synch=1 OutState_CLOCKA_1=2",
         "Out 2.0000000000 OutState 2.0000000000"},
        {"90 on the reference without a band: the state stays (low)", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0 isp=1 pol=1 inputs=1 hyst=1 synch=1 OutState_CLOCKA_1=-2",
         "Out -2.0000000000 OutState -2.0000000000"},
        {"90 at the edge of the band: the state stays (low)", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.01 isp=1 pol=1 inputs=1 hyst=2 synch=1 OutState_CLOCKA_1=-2",
         "Out -2.0000000000 OutState -2.0000000000"},
        {"90 at the edge of the band: the state stays (high)", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=-0.01 isp=1 pol=1 inputs=1 hyst=2 synch=1 OutState_CLOCKA_1=2",
         "Out 2.0000000000 OutState 2.0000000000"},
        {"90 hyst 1 has no band", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.005 isp=1 pol=1 inputs=1 hyst=1 synch=1 "
         "OutState_CLOCKA_1=-2",
         "Out 2.0000000000 OutState 2.0000000000"},
        {"90 internal reference negated", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=-0.45 C1=4 C2=1 vref=-1 isp=1 pol=1 inputs=4 hyst=1 synch=1 "
         "OutState_CLOCKA_1=-2",
         "Out 2.0000000000 OutState 2.0000000000"},
        {"90 inputs 2 takes In2", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.5 In2_CLOCKA_1=0.7 isp=1 pol=1 inputs=2 hyst=2 synch=1 "
         "OutState_CLOCKA_1=2",
         "Out -2.0000000000 OutState -2.0000000000"},
        {"90 other phase keeps the state", 90,
         "CLOCKAPHASE1=1 In_CLOCKA_1=0.5 isp=1 pol=1 inputs=1 hyst=2 synch=1 edge=1 "
         "OutState_CLOCKA_1=-2 OutState_CLOCKA_2=2",
         "Out -2.0000000000 OutState -2.0000000000"},
        {"90 isp 2 compares in phase 1", 90,
         "CLOCKAPHASE1=1 In_CLOCKA_1=0.5 isp=2 pol=1 inputs=1 hyst=2 synch=1 OutState_CLOCKA_1=-2",
         "Out 2.0000000000 OutState 2.0000000000"},
        {"90 synch 2 edge 1 isp 1", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.5 isp=1 pol=1 inputs=1 hyst=2 synch=2 edge=1 "
         "OutState_CLOCKA_1=-2 OutState_CLOCKA_2=2",
         "Out -2.0000000000 OutState 2.0000000000"},
        {"90 synch 2 edge 1 isp 2", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.5 isp=2 pol=1 inputs=1 hyst=2 synch=2 edge=1 "
         "OutState_CLOCKA_1=-2 OutState_CLOCKA_2=2",
         "Out 2.0000000000 OutState -2.0000000000"},
        {"90 synch 3 edge 2 isp 1", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.5 isp=1 pol=1 inputs=1 hyst=2 synch=3 edge=2 "
         "OutState_CLOCKA_1=-2 OutState_CLOCKA_2=2",
         "Out -2.0000000000 OutState 2.0000000000"},
        {"90 synch 3 edge 2 isp 2", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.5 isp=2 pol=1 inputs=1 hyst=2 synch=3 edge=2 "
         "OutState_CLOCKA_1=-2 OutState_CLOCKA_2=2",
         "Out 2.0000000000 OutState -2.0000000000"},
        {"90 synch 2 edge 2 isp 1", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.5 isp=1 pol=1 inputs=1 hyst=2 synch=2 edge=2 "
         "OutState_CLOCKA_1=-2 OutState_CLOCKA_2=2",
         "Out 2.0000000000 OutState 2.0000000000"},
        {"90 synch 2 edge 2 isp 2", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.5 isp=2 pol=1 inputs=1 hyst=2 synch=2 edge=2 "
         "OutState_CLOCKA_1=-2 OutState_CLOCKA_2=2",
         "Out -2.0000000000 OutState -2.0000000000"},
        {"90 synch 3 edge 1 isp 1", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.5 isp=1 pol=1 inputs=1 hyst=2 synch=3 edge=1 "
         "OutState_CLOCKA_1=-2 OutState_CLOCKA_2=2",
         "Out 2.0000000000 OutState 2.0000000000"},
        {"90 synch 3 edge 1 isp 2", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.5 isp=2 pol=1 inputs=1 hyst=2 synch=3 edge=1 "
         "OutState_CLOCKA_1=-2 OutState_CLOCKA_2=2",
         "Out -2.0000000000 OutState -2.0000000000"},
        {"90 synch 4 edge 1 isp 1", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.5 isp=1 pol=1 inputs=1 hyst=2 synch=4 edge=1 "
         "OutState_CLOCKA_1=-2 OutState_CLOCKA_2=2",
         "Out 2.0000000000 OutState 2.0000000000"},
        {"90 synch 4 edge 1 isp 2", 90,
         "CLOCKAPHASE1=0 In_CLOCKA_1=0.5 isp=2 pol=1 inputs=1 hyst=2 synch=4 edge=1 "
         "OutState_CLOCKA_1=-2 OutState_CLOCKA_2=2",
         "Out -2.0000000000 OutState -2.0000000000"},
        {"100 comparison phase type 1 gives 0", 100,
         "CLOCKAPHASE1=0 outp=1 type=1 ctrl=1 inv=1 Control_CLOCKA_1=0.1 In_CLOCKA_0=0.5 "
         "In_CLOCKA_1=-0.25 Out_CLOCKA_1=0.75 Cin=1 Cout=2 Cint=2 C1=4 C2=1 vref=1",
         "Invert 2.0000000000 Out 0.0000000000"},
        {"100 comparison phase type 2 holds", 100,
         "CLOCKAPHASE1=0 outp=1 type=2 ctrl=1 inv=2 Control_CLOCKA_1=0.1 Out_CLOCKA_1=5",
         "Invert -2.0000000000 Out 5.0000000000"},
        {"100 control equal to the reference, inv 2", 100,
         "CLOCKAPHASE1=1 outp=2 type=1 ctrl=2 inv=2 Control_CLOCKA_1=0.3 Reference_CLOCKA_1=0.3",
         "Invert 2.0000000000 Out 0.0000000000"},
        {"100 control equal to the reference, inv 1", 100,
         "CLOCKAPHASE1=1 outp=2 type=1 ctrl=2 inv=1 Control_CLOCKA_1=0.3 Reference_CLOCKA_1=0.3",
         "Invert -2.0000000000 Out 0.0000000000"},
        {"100 internal reference", 100,
         "CLOCKAPHASE1=0 outp=1 type=1 ctrl=3 inv=1 Control_CLOCKA_1=0.3 In_CLOCKA_0=0.5 "
         "In_CLOCKA_1=-0.25 Out_CLOCKA_1=0.75 Cin=1 Cout=2 Cint=2 C1=4 C2=1 vref=1",
         "Invert -2.0000000000 Out 0.0000000000"},
        {"100 gain, inverted", 100,
         "CLOCKAPHASE1=1 outp=1 type=1 Invert_CLOCKA_1=2 In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 "
         "Out_CLOCKA_1=0.75 Cin=1 Cout=2 Cint=2 C1=4 C2=1 vref=1",
         "Invert 2.0000000000 Out -0.2500000000"},
        {"100 gain, not inverted", 100,
         "CLOCKAPHASE1=1 outp=1 type=1 Invert_CLOCKA_1=-2 In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 "
         "Out_CLOCKA_1=0.75 Cin=1 Cout=2 Cint=2 C1=4 C2=1 vref=1",
         "Invert -2.0000000000 Out -0.1250000000"},
        {"100 lossy integrator", 100,
         "CLOCKAPHASE1=1 outp=1 type=2 Invert_CLOCKA_1=2 In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 "
         "Out_CLOCKA_1=0.75 Cin=1 Cout=2 Cint=2 C1=4 C2=1 vref=1",
         "Invert 2.0000000000 Out 0.2500000000"},
        {"100 limited", 100,
         "CLOCKAPHASE1=0 outp=2 type=1 Invert_CLOCKA_1=-2 In_CLOCKA_1=9 Cin=1 Cout=1",
         "Invert -2.0000000000 Out 3.0000000000"},
        {"101 comparison phase", 101,
         "CLOCKAPHASE1=0 outp=1 type=1 ctrl=3 inv=1 Control_CLOCKA_1=-0.3 Input1_CLOCKA_0=0.5 "
         "Input1_CLOCKA_1=-0.25 Input2_CLOCKA_0=0.125 Input2_CLOCKA_1=0.375 Out_CLOCKA_1=0.75 "
         "Cin1=1 Cin2=2 Cout=2 Cint=2 C1=4 C2=1 vref=-1",
         "Select 2.0000000000 Out 0.0000000000"},
        {"101 comparison phase type 2 holds", 101,
         "CLOCKAPHASE1=1 outp=2 type=2 ctrl=1 inv=1 Control_CLOCKA_1=-0.3 Input1_CLOCKA_0=0.5 "
         "Input1_CLOCKA_1=-0.25 Input2_CLOCKA_0=0.125 Input2_CLOCKA_1=0.375 Out_CLOCKA_1=0.75 "
         "Cin1=1 Cin2=2 Cout=2 Cint=2 C1=4 C2=1 vref=-1",
         "Select -2.0000000000 Out 0.7500000000"},
        {"101 select 2 gains 1 type 1", 101,
         "CLOCKAPHASE1=1 outp=1 type=1 Select_CLOCKA_1=2 G1=1 G2=1 Input1_CLOCKA_0=0.5 "
         "Input1_CLOCKA_1=-0.25 Input2_CLOCKA_0=0.125 Input2_CLOCKA_1=0.375 Out_CLOCKA_1=0.75 "
         "Cin1=1 Cin2=2 Cout=2 Cint=2 C1=4 C2=1 vref=-1",
         "Select 2.0000000000 Out -0.1250000000"},
        {"101 select 2 gains 1 type 2", 101,
         "CLOCKAPHASE1=1 outp=1 type=2 Select_CLOCKA_1=2 G1=1 G2=1 Input1_CLOCKA_0=0.5 "
         "Input1_CLOCKA_1=-0.25 Input2_CLOCKA_0=0.125 Input2_CLOCKA_1=0.375 Out_CLOCKA_1=0.75 "
         "Cin1=1 Cin2=2 Cout=2 Cint=2 C1=4 C2=1 vref=-1",
         "Select 2.0000000000 Out 0.3125000000"},
        {"101 select 2 gains -1 type 1", 101,
         "CLOCKAPHASE1=1 outp=1 type=1 Select_CLOCKA_1=2 G1=-1 G2=-1 Input1_CLOCKA_0=0.5 "
         "Input1_CLOCKA_1=-0.25 Input2_CLOCKA_0=0.125 Input2_CLOCKA_1=0.375 Out_CLOCKA_1=0.75 "
         "Cin1=1 Cin2=2 Cout=2 Cint=2 C1=4 C2=1 vref=-1",
         "Select 2.0000000000 Out -0.2500000000"},
        {"101 select 2 gains -1 type 2", 101,
         "CLOCKAPHASE1=1 outp=1 type=2 Select_CLOCKA_1=2 G1=-1 G2=-1 Input1_CLOCKA_0=0.5 "
         "Input1_CLOCKA_1=-0.25 Input2_CLOCKA_0=0.125 Input2_CLOCKA_1=0.375 Out_CLOCKA_1=0.75 "
         "Cin1=1 Cin2=2 Cout=2 Cint=2 C1=4 C2=1 vref=-1",
         "Select 2.0000000000 Out 0.2500000000"},
        {"101 select -2 gains 1 type 1", 101,
         "CLOCKAPHASE1=1 outp=1 type=1 Select_CLOCKA_1=-2 G1=1 G2=1 Input1_CLOCKA_0=0.5 "
         "Input1_CLOCKA_1=-0.25 Input2_CLOCKA_0=0.125 Input2_CLOCKA_1=0.375 Out_CLOCKA_1=0.75 "
         "Cin1=1 Cin2=2 Cout=2 Cint=2 C1=4 C2=1 vref=-1",
         "Select -2.0000000000 Out 0.3750000000"},
        {"101 select -2 gains 1 type 2", 101,
         "CLOCKAPHASE1=1 outp=1 type=2 Select_CLOCKA_1=-2 G1=1 G2=1 Input1_CLOCKA_0=0.5 "
         "Input1_CLOCKA_1=-0.25 Input2_CLOCKA_0=0.125 Input2_CLOCKA_1=0.375 Out_CLOCKA_1=0.75 "
         "Cin1=1 Cin2=2 Cout=2 Cint=2 C1=4 C2=1 vref=-1",
         "Select -2.0000000000 Out 0.5625000000"},
        {"101 select -2 gains -1 type 1", 101,
         "CLOCKAPHASE1=1 outp=1 type=1 Select_CLOCKA_1=-2 G1=-1 G2=-1 Input1_CLOCKA_0=0.5 "
         "Input1_CLOCKA_1=-0.25 Input2_CLOCKA_0=0.125 Input2_CLOCKA_1=0.375 Out_CLOCKA_1=0.75 "
         "Cin1=1 Cin2=2 Cout=2 Cint=2 C1=4 C2=1 vref=-1",
         "Select -2.0000000000 Out -0.1250000000"},
        {"101 select -2 gains -1 type 2", 101,
         "CLOCKAPHASE1=1 outp=1 type=2 Select_CLOCKA_1=-2 G1=-1 G2=-1 Input1_CLOCKA_0=0.5 "
         "Input1_CLOCKA_1=-0.25 Input2_CLOCKA_0=0.125 Input2_CLOCKA_1=0.375 Out_CLOCKA_1=0.75 "
         "Cin1=1 Cin2=2 Cout=2 Cint=2 C1=4 C2=1 vref=-1",
         "Select -2.0000000000 Out 0.3125000000"},
        {"101 limited", 101,
         "CLOCKAPHASE1=1 outp=1 type=1 Select_CLOCKA_1=2 G1=1 Input1_CLOCKA_1=9 Cin1=1 Cout=1",
         "Select 2.0000000000 Out 3.0000000000"},
        {"104 sample mode, decision samples", 104,
         "CLOCKAPHASE1=0 isp=1 mode=1 ctrl=1 inv=1 Control_CLOCKA_1=0.1 In_CLOCKA_0=0.5 "
         "In_CLOCKA_1=-0.25 Out_CLOCKA_1=0.75 lastSample_CLOCKA_1=1.25 C1=4 C2=1 vref=1 "
         "SampleA_CLOCKA_1=9 PauseA_CLOCKA_1=9",
         " Sample 2.0000000000 Out 0.7500000000 lastSample 0.5000000000"},
        {"104 sample mode, decision holds the last sample", 104,
         "CLOCKAPHASE1=0 isp=1 mode=1 ctrl=1 inv=1 Control_CLOCKA_1=-0.1 In_CLOCKA_0=0.5 "
         "In_CLOCKA_1=-0.25 Out_CLOCKA_1=0.75 lastSample_CLOCKA_1=1.25 C1=4 C2=1 vref=1 "
         "SampleA_CLOCKA_1=9 PauseA_CLOCKA_1=9",
         " Sample -2.0000000000 Out 1.2500000000 lastSample 1.2500000000"},
        {"104 sample mode keeps the previous decision", 104,
         "CLOCKAPHASE1=1 isp=1 mode=1 ctrl=1 inv=1 Control_CLOCKA_1=-0.1 Sample_CLOCKA_1=2 "
         "Pause_CLOCKA_1=-2 In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 Out_CLOCKA_1=0.75 "
         "lastSample_CLOCKA_1=1.25 C1=4 C2=1 vref=1 SampleA_CLOCKA_1=9 PauseA_CLOCKA_1=9",
         " Sample 2.0000000000 Out 0.7500000000 lastSample 0.5000000000"},
        {"104 last sample limited", 104,
         "CLOCKAPHASE1=1 isp=1 mode=1 Sample_CLOCKA_1=-2 lastSample_CLOCKA_1=5 Out_CLOCKA_1=5",
         " Sample -2.0000000000 Out 3.0000000000 lastSample 5.0000000000"},
        {"104 isp 2 compares in phase 1", 104,
         "CLOCKAPHASE1=1 isp=2 mode=1 ctrl=2 inv=2 Control_CLOCKA_1=0.3 Reference_CLOCKA_1=0.2 "
         "In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 Out_CLOCKA_1=0.75 lastSample_CLOCKA_1=1.25 C1=4 C2=1 "
         "vref=1 SampleA_CLOCKA_1=9 PauseA_CLOCKA_1=9",
         " Sample -2.0000000000 Out 1.2500000000 lastSample 1.2500000000"},
        {"104 pause mode, comparison step", 104,
         "CLOCKAPHASE1=0 isp=1 mode=2 ctrl=3 inv=1 Control_CLOCKA_1=0.1 In_CLOCKA_0=0.5 "
         "In_CLOCKA_1=-0.25 Out_CLOCKA_1=0.75 lastSample_CLOCKA_1=1.25 C1=4 C2=1 vref=1 "
         "SampleA_CLOCKA_1=9 PauseA_CLOCKA_1=9",
         " Pause -2.0000000000 Out 0.7500000000 lastSample 0.0000000000"},
        {"104 pause mode, pausing", 104,
         "CLOCKAPHASE1=1 isp=1 mode=2 Pause_CLOCKA_1=2 Sample_CLOCKA_1=-2 In_CLOCKA_0=0.5 "
         "In_CLOCKA_1=-0.25 Out_CLOCKA_1=0.75 lastSample_CLOCKA_1=1.25 C1=4 C2=1 vref=1 "
         "SampleA_CLOCKA_1=9 PauseA_CLOCKA_1=9",
         " Pause 2.0000000000 Out 0.7500000000 lastSample 0.0000000000"},
        {"104 pause mode, tracking", 104,
         "CLOCKAPHASE1=1 isp=1 mode=2 Pause_CLOCKA_1=-2 Sample_CLOCKA_1=2 In_CLOCKA_0=0.5 "
         "In_CLOCKA_1=-0.25 Out_CLOCKA_1=0.75 lastSample_CLOCKA_1=1.25 C1=4 C2=1 vref=1 "
         "SampleA_CLOCKA_1=9 PauseA_CLOCKA_1=9",
         " Pause -2.0000000000 Out -0.2500000000 lastSample 0.0000000000"},
        {"104 pause mode, tracking limited", 104,
         "CLOCKAPHASE1=1 isp=1 mode=2 Pause_CLOCKA_1=-2 In_CLOCKA_1=-4",
         " Pause -2.0000000000 Out -3.0000000000 lastSample 0.0000000000"},
        {"105 pol 1 isp 1 phase 0", 105,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=0 pol=1 isp=1 ctrl=1 In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 "
         "Out_CLOCKA_1=0.75 Reset_CLOCKB_1=-2 Cin=1 Cint=2 C1=4 C2=1 vref=1 K=7",
         "Out 0.6250000000"},
        {"105 pol 1 isp 1 phase 1", 105,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 pol=1 isp=1 ctrl=1 In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 "
         "Out_CLOCKA_1=0.75 Reset_CLOCKB_1=-2 Cin=1 Cint=2 C1=4 C2=1 vref=1 K=7",
         "Out 0.7500000000"},
        {"105 pol 1 isp 2 phase 0", 105,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=0 pol=1 isp=2 ctrl=1 In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 "
         "Out_CLOCKA_1=0.75 Reset_CLOCKB_1=-2 Cin=1 Cint=2 C1=4 C2=1 vref=1 K=7",
         "Out 0.7500000000"},
        {"105 pol 1 isp 2 phase 1", 105,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 pol=1 isp=2 ctrl=1 In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 "
         "Out_CLOCKA_1=0.75 Reset_CLOCKB_1=-2 Cin=1 Cint=2 C1=4 C2=1 vref=1 K=7",
         "Out 0.6250000000"},
        {"105 pol 2 isp 1 phase 0", 105,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=0 pol=2 isp=1 ctrl=1 In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 "
         "Out_CLOCKA_1=0.75 Reset_CLOCKB_1=-2 Cin=1 Cint=2 C1=4 C2=1 vref=1 K=7",
         "Out 0.7500000000"},
        {"105 pol 2 isp 1 phase 1", 105,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 pol=2 isp=1 ctrl=1 In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 "
         "Out_CLOCKA_1=0.75 Reset_CLOCKB_1=-2 Cin=1 Cint=2 C1=4 C2=1 vref=1 K=7",
         "Out 0.5000000000"},
        {"105 pol 2 isp 2 phase 0", 105,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=0 pol=2 isp=2 ctrl=1 In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 "
         "Out_CLOCKA_1=0.75 Reset_CLOCKB_1=-2 Cin=1 Cint=2 C1=4 C2=1 vref=1 K=7",
         "Out 0.5000000000"},
        {"105 pol 2 isp 2 phase 1", 105,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 pol=2 isp=2 ctrl=1 In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 "
         "Out_CLOCKA_1=0.75 Reset_CLOCKB_1=-2 Cin=1 Cint=2 C1=4 C2=1 vref=1 K=7",
         "Out 0.7500000000"},
        {"105 ctrl 2 res 1 resets", 105,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 pol=1 isp=1 ctrl=2 res=1 Control_CLOCKB_2=0.1 "
         "In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 Out_CLOCKA_1=0.75 Reset_CLOCKB_1=-2 Cin=1 Cint=2 C1=4 "
         "C2=1 vref=1 K=7",
         "Out 0.0000000000 Reset 2.0000000000"},
        {"105 ctrl 2 res 1 integrates", 105,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 pol=1 isp=1 ctrl=2 res=1 Control_CLOCKB_2=-0.1 "
         "In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 Out_CLOCKA_1=0.75 Reset_CLOCKB_1=-2 Cin=1 Cint=2 C1=4 "
         "C2=1 vref=1 K=7",
         "Out 0.6250000000 Reset -2.0000000000"},
        {"105 ctrl 3 reference input res 2", 105,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 pol=1 isp=1 ctrl=3 res=2 Control_CLOCKB_2=0.1 "
         "Reference_CLOCKB_2=0.2 In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 Out_CLOCKA_1=0.75 "
         "Reset_CLOCKB_1=-2 Cin=1 Cint=2 C1=4 C2=1 vref=1 K=7",
         "Out 0.0000000000 Reset 2.0000000000"},
        {"105 internal reference", 105,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=1 pol=1 isp=1 ctrl=4 res=1 Control_CLOCKB_2=0.6 "
         "In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 Out_CLOCKA_1=0.75 Reset_CLOCKB_1=-2 Cin=1 Cint=2 C1=4 "
         "C2=1 vref=1 K=7",
         "Out 0.0000000000 Reset 2.0000000000"},
        {"105 clock B 0 keeps Reset", 105,
         "CLOCKAPHASE1=0 CLOCKBPHASE1=0 pol=1 isp=1 ctrl=2 res=1 Control_CLOCKB_2=0.6 "
         "Reset_CLOCKB_1=2 Out_CLOCKA_1=1",
         "Out 0.0000000000 Reset 2.0000000000"},
        {"105 hold phase with reset", 105,
         "CLOCKAPHASE1=1 CLOCKBPHASE1=1 pol=1 isp=1 ctrl=2 Reset_CLOCKB_1=2 Out_CLOCKA_1=5",
         "Out 5.0000000000 Reset 2.0000000000"},
        {"105 limited", 105, "CLOCKAPHASE1=0 pol=1 isp=1 ctrl=1 In_CLOCKA_1=9 Cin=1 Cint=1",
         "Out 3.0000000000"},
        {"105 other pol counts as 1", 105,
         "CLOCKAPHASE1=0 pol=0 isp=1 ctrl=1 In_CLOCKA_0=0.5 In_CLOCKA_1=-0.25 Out_CLOCKA_1=0.75 "
         "Reset_CLOCKB_1=-2 Cin=1 Cint=2 C1=4 C2=1 vref=1 K=7",
         "Out 0.6250000000"},
    });
}

// Follows the integrator of id 105 through integrating, being reset, staying reset and starting
// again. Clock A decides when charge is added and clock B when the control is compared, so the
// reset decision has to outlive the steps in which clock B is 0. The single-step rows can only set
// Reset_CLOCKB_1 by hand; here the decision made in one step has to reach later ones by itself.
// The output must drop to 0 in the same step as the decision, and must grow again in the same step
// in which the decision is withdrawn.
TEST(ComparatorModels2, IntegratorResetByClockB) {
    // Cin=1, Cint=4 and a constant input of 1 make each integration add 1*1/4 = 0.25, which is
    // exact in binary, so the ten printed decimals carry no rounding. The input stands here
    // because the rows below never repeat it, yet it has to act in all of them. With pol=1 and
    // isp=1 charge is added while CLOCKAPHASE1 is 0, and the other phase holds. The list with A
    // and B names both clocks, since this stage uses values from each; the comparator test, which
    // has clock A alone, leaves that argument out. Changing Cin, Cint or the input changes the
    // expected steps.
    Feedback f(105, "pol=1 isp=1 ctrl=2 res=1 Cin=1 Cint=4 In_CLOCKA_1=1", {}, {"A", "B"});
    // Clock A changes on each row and clock B on each second row, so there are two integrations
    // per clock B cycle. From 0 the output goes to 0.25, holds, then reaches 0.5. In the fifth row
    // the control 0.5 is above 0, so Reset becomes 2 and Out falls to 0 at once. The seventh row
    // would integrate, but clock B is 0 and the remembered Reset of 2 keeps Out at 0. In the ninth
    // row -0.5 turns Reset to -2 and Out is 0.25 again, counted from 0 and not from the earlier
    // 0.5.
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=1 Control_CLOCKB_2=-0.5",
         "Out 0.2500000000 Reset -2.0000000000"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 Control_CLOCKB_2=-0.5",
         "Out 0.2500000000 Reset -2.0000000000"},
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=0 Control_CLOCKB_2=-0.5",
         "Out 0.5000000000 Reset -2.0000000000"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 Control_CLOCKB_2=-0.5",
         "Out 0.5000000000 Reset -2.0000000000"},
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=1 Control_CLOCKB_2=0.5",
         "Out 0.0000000000 Reset 2.0000000000"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 Control_CLOCKB_2=0.5",
         "Out 0.0000000000 Reset 2.0000000000"},
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=0 Control_CLOCKB_2=0.5",
         "Out 0.0000000000 Reset 2.0000000000"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 Control_CLOCKB_2=0.5",
         "Out 0.0000000000 Reset 2.0000000000"},
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=1 Control_CLOCKB_2=-0.5",
         "Out 0.2500000000 Reset -2.0000000000"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=1 Control_CLOCKB_2=-0.5",
         "Out 0.2500000000 Reset -2.0000000000"},
        {"CLOCKAPHASE1=0 CLOCKBPHASE1=0 Control_CLOCKB_2=-0.5",
         "Out 0.5000000000 Reset -2.0000000000"},
        {"CLOCKAPHASE1=1 CLOCKBPHASE1=0 Control_CLOCKB_2=-0.5",
         "Out 0.5000000000 Reset -2.0000000000"},
    };
    // The rows must run in this order on the one object f, because each result builds on the
    // outputs of the steps before it. EXPECT_EQ lets the loop go on after a mismatch, so one wrong
    // step can make later rows fail as well; the first reported row is the one to look at, and the
    // streamed inputs identify it. The expected text is a const char*, so the comparison is by
    // content only as long as Step returns a string object: with two plain pointers EXPECT_EQ
    // would compare addresses.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

// Shows the delay between the comparator's decision, OutState, and its visible output, Out. The
// table row for synch 2, edge 2 and isp 1 cannot settle this alone: there the new state is 2 and
// OutState_CLOCKA_2 is 2 as well, so an Out of 2 fits both an undelayed output and one that is two
// steps old. Here the input changes sign during the run, which makes the two differ: in the third
// row the state is already 2 while Out is still -2, the state of the first row.
TEST(ComparatorModels2, ComparatorOutputLagsByTwoSteps) {
    // With isp=1 the comparison takes place while CLOCKAPHASE1 is 0, and the state is kept in the
    // other phase. Synch 2 together with edge 2 is the setting under which Out takes the state
    // from two steps back; with edge 1 and the same isp the table expects the state from one step
    // back. No earlier OutState is given, so the run starts from a history of 0, which is neither
    // of the two output levels. That is why 0 can appear in Out at the start, and only there.
    Feedback f(90, "isp=1 pol=1 inputs=1 hyst=2 synch=2 edge=2");
    // Each input level lasts for whole pairs of rows, phase 0 and then phase 1, so the decision of
    // the first row of a pair is still the state in the second. Out in any row equals OutState two
    // rows above it. The first two rows have no such row and show 0. The state rises to 2 in row 3
    // and Out follows in row 5; the state falls in row 7 and Out follows in row 9. Inputs of 0.5
    // and -0.5 lie far outside the 0.01 band of hyst=2, so the band never decides a row here.
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=0 In_CLOCKA_1=-0.5", "Out 0.0000000000 OutState -2.0000000000"},
        {"CLOCKAPHASE1=1 In_CLOCKA_1=-0.5", "Out 0.0000000000 OutState -2.0000000000"},
        {"CLOCKAPHASE1=0 In_CLOCKA_1=0.5", "Out -2.0000000000 OutState 2.0000000000"},
        {"CLOCKAPHASE1=1 In_CLOCKA_1=0.5", "Out -2.0000000000 OutState 2.0000000000"},
        {"CLOCKAPHASE1=0 In_CLOCKA_1=0.5", "Out 2.0000000000 OutState 2.0000000000"},
        {"CLOCKAPHASE1=1 In_CLOCKA_1=0.5", "Out 2.0000000000 OutState 2.0000000000"},
        {"CLOCKAPHASE1=0 In_CLOCKA_1=-0.5", "Out 2.0000000000 OutState -2.0000000000"},
        {"CLOCKAPHASE1=1 In_CLOCKA_1=-0.5", "Out 2.0000000000 OutState -2.0000000000"},
        {"CLOCKAPHASE1=0 In_CLOCKA_1=-0.5", "Out -2.0000000000 OutState -2.0000000000"},
        {"CLOCKAPHASE1=1 In_CLOCKA_1=-0.5", "Out -2.0000000000 OutState -2.0000000000"},
    };
    // Skipping, repeating or reordering a row shifts the history and so changes Out two steps
    // later, even where OutState still matches. A failure in Out alone therefore points to the
    // delay, while one in OutState points to the comparison and should show up again in Out two
    // rows further on. Each row has to name its own CLOCKAPHASE1, because the parameters given to
    // f hold no phase. The inputs are streamed into the message since several rows expect the same
    // text, and the expected value alone would not tell which step failed.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}
