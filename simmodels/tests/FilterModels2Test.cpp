// Integrators, first-order sections, biquads and the two-integrator oscillator (ids 85, 86, 88,
// 93 to 95, 108, 115, 124, 125).
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <utility>

using namespace simtest;

// Each row is one isolated step: earlier outputs arrive as ordinary inputs, so no row depends on
// the one before. Id 85 with filt 1 gives (Cint * Out[1] - Cin * In[0]) / (Cint + Cout) = (2 -
// 0.3) / 6 = 0.2833333333 and repeats Out[1] in the other phase. With filt 2 the input is In[0] -
// In[1] = 0.5: phase on gives (2 - 0.5) / 6 = 0.25, phase off gives 0.5 - 0.5 * Cin / Cint =
// 0.375, where Cout has no part.
TEST(FilterModels2, EveryBranchOfOneStep) {
    // A row holds a label, the model id, the inputs, the expected text and, in some, a netlist
    // name. The biquad rows can be rebuilt by hand. For id 94 with hq_bp, filt 2 and phase 1,
    // A1out is 0.2 - C4 * (Out[1] - Out[2]) / (CA1 + CA2) = 0.195. Then Out is 0.5 - Cpp * (In[0]
    // - In[1]) / (CB1 + CB2) + C3 * A1out / (CB1 + CB2) = 0.5 - 0.05 + 0.02925 = 0.47925. Out uses
    // the new A1out, so the order of the two matters.
    CheckCases({
        {"85 filt 1 isp 1 holds off phase", 85,
         "CLOCKAPHASE1=0 filt=1 isp=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 "
         "Cint=4 Cout=2",
         "Out 0.5000000000"},
        {"85 filt 1 isp 1 integrates", 85,
         "CLOCKAPHASE1=1 filt=1 isp=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 "
         "Cint=4 Cout=2",
         "Out 0.2833333333"},
        {"85 filt 1 isp 2 integrates off phase", 85,
         "CLOCKAPHASE1=0 filt=1 isp=2 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 "
         "Cint=4 Cout=2",
         "Out 0.2833333333"},
        {"85 filt 2 phase on", 85,
         "CLOCKAPHASE1=1 filt=2 isp=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 "
         "Cint=4 Cout=2",
         "Out 0.2500000000"},
        {"85 filt 2 phase off", 85,
         "CLOCKAPHASE1=0 filt=2 isp=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 "
         "Cint=4 Cout=2",
         "Out 0.3750000000"},
        {"85 filt 3 phase on", 85,
         "CLOCKAPHASE1=1 filt=3 isp=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 "
         "Cint=4 Cout=2",
         "Out 0.3500000000"},
        {"85 filt 3 phase off", 85,
         "CLOCKAPHASE1=0 filt=3 isp=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 "
         "Cint=4 Cout=2",
         "Out 0.3750000000"},
        {"85 hold limited", 85, "CLOCKAPHASE1=0 filt=1 isp=1 Out_CLOCKA_1=5 Cint=1",
         "Out 4.0000000000"},
        {"88 filt 4 on", 88,
         "CLOCKAPHASE1=1 filt=4 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 Cint=4 "
         "Cout=2 Cinp=0.5 Cint2=4 Cinp2=1.5",
         "Out 0.2416666667"},
        {"88 filt 4 off", 88,
         "CLOCKAPHASE1=0 filt=4 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 Cint=4 "
         "Cout=2 Cinp=0.5 Cint2=4 Cinp2=1.5",
         "Out 0.4375000000"},
        {"93 filt 4 on", 93,
         "CLOCKAPHASE1=1 filt=4 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 Cint=4 "
         "Cout=2 Cinp=0.5 Cint2=4 Cinp2=1.5",
         "Out 0.2416666667"},
        {"93 filt 4 off", 93,
         "CLOCKAPHASE1=0 filt=4 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 Cint=4 "
         "Cout=2 Cinp=0.5 Cint2=4 Cinp2=1.5",
         "Out 0.4375000000"},
        {"88 filt 3 on, In[1] weight (Cinp + Cout) / Cint", 88,
         "CLOCKAPHASE1=1 filt=3 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 Cint=4 "
         "Cout=2 Cinp=0.5 Cint2=4 Cinp2=1.5",
         "Out 0.2250000000"},
        {"88 filt 2 on", 88,
         "CLOCKAPHASE1=1 filt=2 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 Cint=4 "
         "Cout=2 Cinp=0.5 Cint2=4 Cinp2=1.5",
         "Out 0.2916666667"},
        {"88 filt 2 xlow 2 sums the capacitors", 88,
         "CLOCKAPHASE1=1 filt=2 xlow=2 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 "
         "Cint=4 Cout=2 Cinp=0.5 Cint2=4 Cinp2=1.5",
         "Out 0.3000000000"},
        {"88 filt 2 xlow 1 ignores them", 88,
         "CLOCKAPHASE1=1 filt=2 xlow=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 "
         "Cint=4 Cout=2 Cinp=0.5 Cint2=4 Cinp2=1.5",
         "Out 0.2916666667"},
        {"88 filt 1 isp phase pol 1", 88,
         "CLOCKAPHASE1=1 filt=1 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 "
         "Cin=1 Cint=4 Cout=2 Cinp=0.5 Cint2=4 Cinp2=1.5",
         "Out 0.2833333333"},
        {"88 filt 1 isp phase pol 2 holds", 88,
         "CLOCKAPHASE1=1 filt=1 isp=1 pol=2 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 "
         "Cin=1 Cint=4 Cout=2 Cinp=0.5 Cint2=4 Cinp2=1.5",
         "Out 0.5000000000"},
        {"88 filt 1 other step pol 2", 88,
         "CLOCKAPHASE1=0 filt=1 isp=1 pol=2 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 "
         "Cin=1 Cint=4 Cout=2 Cinp=0.5 Cint2=4 Cinp2=1.5",
         "Out 0.3000000000"},
        {"88 filt 1 other step pol 1 holds", 88,
         "CLOCKAPHASE1=0 filt=1 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 "
         "Cin=1 Cint=4 Cout=2 Cinp=0.5 Cint2=4 Cinp2=1.5",
         "Out 0.5000000000"},
        {"88 limited to 4", 88,
         "CLOCKAPHASE1=1 filt=1 isp=1 pol=1 In_CLOCKA_0=-9 Cin=2 Cint=1 Out_CLOCKA_1=3",
         "Out 4.0000000000"},
        {"93 limited to 3", 93,
         "CLOCKAPHASE1=1 filt=1 isp=1 pol=1 In_CLOCKA_0=-9 Cin=2 Cint=1 Out_CLOCKA_1=3",
         "Out 3.0000000000"},
        {"93 filt 3 on", 93,
         "CLOCKAPHASE1=1 filt=3 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 Cint=4 "
         "Cout=2 Cinp=0.5 Cint2=4 Cinp2=1.5",
         "Out 0.2250000000"},
        {"124 filt 4 on", 124,
         "CLOCKAPHASE1=1 filt=4 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 Cint=4 "
         "Cout=2 Cinp=0.5",
         "Out 0.2416666667"},
        {"124 filt 3 on", 124,
         "CLOCKAPHASE1=1 filt=3 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 Cint=4 "
         "Cout=2 Cinp=0.5",
         "Out 0.2250000000"},
        {"124 filt 2 off: only Cinp", 124,
         "CLOCKAPHASE1=0 filt=2 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 Cint=4 "
         "Cout=2 Cinp=0.5",
         "Out 0.4375000000"},
        {"124 filt 1 isp 1 pol 2 phase 1 sets nothing", 124,
         "CLOCKAPHASE1=1 filt=1 isp=1 pol=2 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 "
         "Cin=1 Cint=4 Cout=2 Cinp=0.5",
         "Out 0.5000000000"},
        {"124 filt 1 isp 1 pol 1 samples", 124,
         "CLOCKAPHASE1=1 filt=1 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 "
         "Cin=1 Cint=4 Cout=2 Cinp=0.5",
         "Out 0.2833333333"},
        {"124 filt 1 isp 2 pol 2 other step", 124,
         "CLOCKAPHASE1=1 filt=1 isp=2 pol=2 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 "
         "Cin=1 Cint=4 Cout=2 Cinp=0.5",
         "Out 0.3000000000"},
        {"124 ignores xlow", 124,
         "CLOCKAPHASE1=1 filt=2 xlow=2 Cint2=4 Cinp2=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 "
         "Out_CLOCKA_1=0.5 Cin=1 Cint=4 Cout=2 Cinp=0.5",
         "Out 0.2916666667"},
        {"124 limited to 1.5", 124, "CLOCKAPHASE1=0 filt=1 isp=1 pol=1 Out_CLOCKA_1=2",
         "Out 1.5000000000"},
        {"95 holds unlimited", 95, "CLOCKAPHASE1=1 pol=1 isp=1 Out_CLOCKA_1=5", "Out 5.0000000000"},
        {"95 pol 1 integrates In[1]", 95,
         "CLOCKAPHASE1=0 pol=1 isp=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 "
         "Cint=4 Cout=2 extC=0.0001",
         "Out 0.3695652174"},
        {"95 pol 2 integrates -In[0]", 95,
         "CLOCKAPHASE1=1 pol=2 isp=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 "
         "Cint=4 Cout=2 extC=0.0001",
         "Out 0.3586956522"},
        {"95 pol 2 isp 2 holds in phase 1", 95,
         "CLOCKAPHASE1=1 pol=2 isp=2 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 Out_CLOCKA_1=0.5 Cin=1 "
         "Cint=4 Cout=2 extC=0.0001",
         "Out 0.5000000000"},
        {"95 limited to 3", 95,
         "CLOCKAPHASE1=0 pol=1 isp=1 In_CLOCKA_1=9 Cin=4 Cint=1 Out_CLOCKA_1=2.5",
         "Out 3.0000000000"},
        {"86 pol 1 hold phase", 86,
         "CLOCKAPHASE1=1 pol=1 isp=1 lpOpt=2 In_CLOCKA_0=0.3 In_CLOCKA_2=-0.2 Out_CLOCKA_1=0.5 "
         "VinX_CLOCKA_1=0.25 Cin=1 Cout=2 Chold=4 extC=0.0001",
         "VinX 0.5714285714 Out 0.5000000000"},
        {"86 pol 1 compute phase", 86,
         "CLOCKAPHASE1=0 pol=1 isp=1 lpOpt=2 In_CLOCKA_0=0.3 In_CLOCKA_2=-0.2 Out_CLOCKA_1=0.5 "
         "VinX_CLOCKA_1=0.25 Cin=1 Cout=2 Chold=4 extC=0.0001",
         "VinX 0.2500000000 Out 0.2916666667"},
        {"86 pol 1 compute lpOpt 1", 86,
         "CLOCKAPHASE1=0 pol=1 isp=1 lpOpt=1 In_CLOCKA_0=0.3 In_CLOCKA_2=-0.2 Out_CLOCKA_1=0.5 "
         "VinX_CLOCKA_1=0.25 Cin=1 Cout=2 Chold=4 extC=0.0001",
         "VinX 0.2500000000 Out 0.1250000000"},
        {"86 pol 2 hold phase", 86,
         "CLOCKAPHASE1=0 pol=2 isp=1 lpOpt=2 In_CLOCKA_0=0.3 In_CLOCKA_2=-0.2 Out_CLOCKA_1=0.5 "
         "VinX_CLOCKA_1=0.25 Cin=1 Cout=2 Chold=4 extC=0.0001",
         "VinX 0.2500000000 Out 0.5000000000"},
        {"86 pol 2 compute phase", 86,
         "CLOCKAPHASE1=1 pol=2 isp=1 lpOpt=2 In_CLOCKA_0=0.3 In_CLOCKA_2=-0.2 Out_CLOCKA_1=0.5 "
         "VinX_CLOCKA_1=0.25 Cin=1 Cout=2 Chold=4 extC=0.0001",
         "VinX 0.5714285714 Out 0.4285714286"},
        {"86 pol 2 lpOpt 1 from the unlimited VinX", 86,
         "CLOCKAPHASE1=1 pol=2 isp=1 lpOpt=1 In_CLOCKA_0=6 Cin=1 Cout=4 Chold=4 extC=0.01",
         "VinX 5.0000000000 Out -1.4953271028"},
        {"86 VinX limited to 5, Out to 4", 86,
         "CLOCKAPHASE1=1 pol=1 isp=1 In_CLOCKA_0=9 Out_CLOCKA_1=7 Cin=1 Cout=1 Chold=1 extC=1",
         "VinX 5.0000000000 Out 4.0000000000"},
        {"94 hq_bp filt 1 phase 0", 94,
         "CLOCKAPHASE1=0 filt=1 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1150000000 Out 0.5000000000", "hq_bp"},
        {"94 hq_bp filt 1 phase 1", 94,
         "CLOCKAPHASE1=1 filt=1 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1950000000 Out 0.5292500000", "hq_bp"},
        {"94 hq_bp filt 2 phase 0", 94,
         "CLOCKAPHASE1=0 filt=2 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.0950000000 Out 0.4500000000", "hq_bp"},
        {"94 hq_bp filt 2 phase 1", 94,
         "CLOCKAPHASE1=1 filt=2 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1950000000 Out 0.4792500000", "hq_bp"},
        {"94 hq_bp filt 3 phase 0", 94,
         "CLOCKAPHASE1=0 filt=3 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1175000000 Out 0.5000000000", "hq_bp"},
        {"94 hq_bp filt 3 phase 1", 94,
         "CLOCKAPHASE1=1 filt=3 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2175000000 Out 0.5326250000", "hq_bp"},
        {"94 hq_bp filt 4 phase 0", 94,
         "CLOCKAPHASE1=0 filt=4 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.0937500000 Out 0.4500000000", "hq_bp"},
        {"94 hq_bp filt 4 phase 1", 94,
         "CLOCKAPHASE1=1 filt=4 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1937500000 Out 0.4790625000", "hq_bp"},
        {"94 hq_bp filt 5 phase 0", 94,
         "CLOCKAPHASE1=0 filt=5 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1218750000 Out 0.4166666667", "hq_bp"},
        {"94 hq_bp filt 5 phase 1", 94,
         "CLOCKAPHASE1=1 filt=5 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2218750000 Out 0.4721354167", "hq_bp"},
        {"94 lq_lp filt 1 phase 0", 94,
         "CLOCKAPHASE1=0 filt=1 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1200000000 Out 0.5000000000", "lq_lp"},
        {"94 lq_lp filt 1 phase 1", 94,
         "CLOCKAPHASE1=1 filt=1 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2000000000 Out 0.5047619048", "lq_lp"},
        {"94 lq_lp filt 2 phase 0", 94,
         "CLOCKAPHASE1=0 filt=2 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1000000000 Out 0.4500000000", "lq_lp"},
        {"94 lq_lp filt 2 phase 1", 94,
         "CLOCKAPHASE1=1 filt=2 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2000000000 Out 0.4571428571", "lq_lp"},
        {"94 lq_lp filt 3 phase 0", 94,
         "CLOCKAPHASE1=0 filt=3 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1000000000 Out 0.5000000000", "lq_lp"},
        {"94 lq_lp filt 3 phase 1", 94,
         "CLOCKAPHASE1=1 filt=3 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2000000000 Out 0.4833333333", "lq_lp"},
        {"94 lq_lp filt 4 phase 0", 94,
         "CLOCKAPHASE1=0 filt=4 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1000000000 Out 0.4500000000", "lq_lp"},
        {"94 lq_lp filt 4 phase 1", 94,
         "CLOCKAPHASE1=1 filt=4 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2000000000 Out 0.4571428571", "lq_lp"},
        {"94 lq_lp filt 5 phase 0", 94,
         "CLOCKAPHASE1=0 filt=5 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1000000000 Out 0.4166666667", "lq_lp"},
        {"94 lq_lp filt 5 phase 1", 94,
         "CLOCKAPHASE1=1 filt=5 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2000000000 Out 0.3961538462", "lq_lp"},
        {"94 filt 1 pol 2 isp 1 phase 1 has F 0", 94,
         "CLOCKAPHASE1=1 filt=1 isp=1 pol=2 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1050000000 Out 0.5000000000", "hq_lp_p1"},
        {"94 filt 1 pol 2 isp 1 phase 0 has F 1", 94,
         "CLOCKAPHASE1=0 filt=1 isp=1 pol=2 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1950000000 Out 0.5292500000", "hq_lp_p1"},
        {"94 filt 1 pol 2 low-Q correction", 94,
         "CLOCKAPHASE1=1 filt=1 isp=1 pol=2 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1100000000 Out 0.5000000000", "low"},
        {"94 lq_bp_p1 filt 2 takes the isp rule", 94,
         "CLOCKAPHASE1=1 filt=2 isp=2 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1000000000 Out 0.4500000000", "lq_bp_p1"},
        {"94 lq_bp_p2 filt 2 isp 2 phase 0", 94,
         "CLOCKAPHASE1=0 filt=2 isp=2 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2000000000 Out 0.4571428571", "lq_bp_p2"},
        {"94 A1out limited before it feeds Out", 94,
         "CLOCKAPHASE1=1 filt=2 A1out_CLOCKA_1=5 C3=4 CB1=1 CA1=1 C4=1 Cpp=1",
         "A1out 3.0000000000 Out 3.0000000000", "hq_bp"},
        {"94 hq_pz", 94,
         "CLOCKAPHASE1=1 filt=3 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 CB2=4 "
         "Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2175000000 Out 0.5326250000", "hq_pz"},
        {"94 no netlist takes low Q", 94,
         "CLOCKAPHASE1=1 filt=3 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 CB2=4 "
         "Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2000000000 Out 0.4833333333"},
        {"125 hq_bp filt 1 phase 0", 125,
         "CLOCKAPHASE1=0 filt=1 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1150000000 Out 0.5000000000", "hq_bp"},
        {"125 hq_bp filt 1 phase 1", 125,
         "CLOCKAPHASE1=1 filt=1 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1950000000 Out 0.5292500000", "hq_bp"},
        {"125 hq_bp filt 2 phase 0", 125,
         "CLOCKAPHASE1=0 filt=2 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.0950000000 Out 0.4500000000", "hq_bp"},
        {"125 hq_bp filt 2 phase 1", 125,
         "CLOCKAPHASE1=1 filt=2 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1950000000 Out 0.4792500000", "hq_bp"},
        {"125 hq_bp filt 3 phase 0", 125,
         "CLOCKAPHASE1=0 filt=3 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1175000000 Out 0.5000000000", "hq_bp"},
        {"125 hq_bp filt 3 phase 1", 125,
         "CLOCKAPHASE1=1 filt=3 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2175000000 Out 0.5326250000", "hq_bp"},
        {"125 hq_bp filt 4 phase 0", 125,
         "CLOCKAPHASE1=0 filt=4 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.0937500000 Out 0.4500000000", "hq_bp"},
        {"125 hq_bp filt 4 phase 1", 125,
         "CLOCKAPHASE1=1 filt=4 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1937500000 Out 0.4790625000", "hq_bp"},
        {"125 hq_bp filt 5 phase 0", 125,
         "CLOCKAPHASE1=0 filt=5 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.0950000000 Out 0.5000000000", "hq_bp"},
        {"125 hq_bp filt 5 phase 1", 125,
         "CLOCKAPHASE1=1 filt=5 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1950000000 Out 0.5292500000", "hq_bp"},
        {"125 lq_lp filt 1 phase 0", 125,
         "CLOCKAPHASE1=0 filt=1 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1200000000 Out 0.5000000000", "lq_lp"},
        {"125 lq_lp filt 1 phase 1", 125,
         "CLOCKAPHASE1=1 filt=1 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2000000000 Out 0.5047619048", "lq_lp"},
        {"125 lq_lp filt 2 phase 0", 125,
         "CLOCKAPHASE1=0 filt=2 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1000000000 Out 0.4500000000", "lq_lp"},
        {"125 lq_lp filt 2 phase 1", 125,
         "CLOCKAPHASE1=1 filt=2 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2000000000 Out 0.4571428571", "lq_lp"},
        {"125 lq_lp filt 3 phase 0", 125,
         "CLOCKAPHASE1=0 filt=3 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1000000000 Out 0.5000000000", "lq_lp"},
        {"125 lq_lp filt 3 phase 1", 125,
         "CLOCKAPHASE1=1 filt=3 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2000000000 Out 0.4833333333", "lq_lp"},
        {"125 lq_lp filt 4 phase 0", 125,
         "CLOCKAPHASE1=0 filt=4 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1000000000 Out 0.4500000000", "lq_lp"},
        {"125 lq_lp filt 4 phase 1", 125,
         "CLOCKAPHASE1=1 filt=4 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2000000000 Out 0.4571428571", "lq_lp"},
        {"125 lq_lp filt 5 phase 0", 125,
         "CLOCKAPHASE1=0 filt=5 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1000000000 Out 0.5000000000", "lq_lp"},
        {"125 lq_lp filt 5 phase 1", 125,
         "CLOCKAPHASE1=1 filt=5 isp=1 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2000000000 Out 0.5047619048", "lq_lp"},
        {"125 filt 1 pol 2 isp 1 phase 1 has F 0", 125,
         "CLOCKAPHASE1=1 filt=1 isp=1 pol=2 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1050000000 Out 0.5000000000", "hq_lp_p1"},
        {"125 filt 1 pol 2 isp 1 phase 0 has F 1", 125,
         "CLOCKAPHASE1=0 filt=1 isp=1 pol=2 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1950000000 Out 0.5292500000", "hq_lp_p1"},
        {"125 filt 1 pol 2 low-Q correction", 125,
         "CLOCKAPHASE1=1 filt=1 isp=1 pol=2 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1100000000 Out 0.5000000000", "low"},
        {"125 lq_bp_p1 filt 2 takes the isp rule", 125,
         "CLOCKAPHASE1=1 filt=2 isp=2 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.1000000000 Out 0.4500000000", "lq_bp_p1"},
        {"125 lq_bp_p2 filt 2 isp 2 phase 0", 125,
         "CLOCKAPHASE1=0 filt=2 isp=2 pol=1 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 "
         "CB1=6 CB2=4 Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2000000000 Out 0.4571428571", "lq_bp_p2"},
        {"125 A1out limited before it feeds Out", 125,
         "CLOCKAPHASE1=1 filt=2 A1out_CLOCKA_1=5 C3=4 CB1=1 CA1=1 C4=1 Cpp=1",
         "A1out 1.5000000000 Out 1.5000000000", "hq_bp"},
        {"125 hq_pz", 125,
         "CLOCKAPHASE1=1 filt=3 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 CB2=4 "
         "Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2000000000 Out 0.4833333333", "hq_pz"},
        {"125 no netlist takes low Q", 125,
         "CLOCKAPHASE1=1 filt=3 In_CLOCKA_0=0.3 In_CLOCKA_1=-0.2 In_CLOCKA_2=0.1 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 CB2=4 "
         "Cpp=1 Cp=0.75 Q=3 topo=1",
         "A1out 0.2000000000 Out 0.4833333333"},
        {"115 hq_bp_lppos_pq filt1 1 phase 0 pol2 1", 115,
         "CLOCKAPHASE1=0 filt1=1 pol2=1 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out 0.0350000000 Out 0.5000000000", "hq_bp_lppos_pq"},
        {"115 hq_bp_lppos_pq filt1 1 phase 0 pol2 2", 115,
         "CLOCKAPHASE1=0 filt1=1 pol2=2 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out -0.0050000000 Out 0.5000000000", "hq_bp_lppos_pq"},
        {"115 hq_bp_lppos_pq filt1 1 phase 1 pol2 1", 115,
         "CLOCKAPHASE1=1 filt1=1 pol2=1 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out 0.1950000000 Out 0.5487500000", "hq_bp_lppos_pq"},
        {"115 hq_bp_lppos_pq filt1 2 phase 0 pol2 1", 115,
         "CLOCKAPHASE1=0 filt1=2 pol2=1 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out 0.0150000000 Out 0.4166666667", "hq_bp_lppos_pq"},
        {"115 hq_bp_lppos_pq filt1 2 phase 0 pol2 2", 115,
         "CLOCKAPHASE1=0 filt1=2 pol2=2 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out -0.0250000000 Out 0.4166666667", "hq_bp_lppos_pq"},
        {"115 hq_bp_lppos_pq filt1 2 phase 1 pol2 1", 115,
         "CLOCKAPHASE1=1 filt1=2 pol2=1 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out 0.1950000000 Out 0.4654166667", "hq_bp_lppos_pq"},
        {"115 hq_bp_lppos_pq filt1 3 phase 0 pol2 1", 115,
         "CLOCKAPHASE1=0 filt1=3 pol2=1 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out 0.0375000000 Out 0.5000000000", "hq_bp_lppos_pq"},
        {"115 hq_bp_lppos_pq filt1 3 phase 0 pol2 2", 115,
         "CLOCKAPHASE1=0 filt1=3 pol2=2 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out -0.0025000000 Out 0.5000000000", "hq_bp_lppos_pq"},
        {"115 hq_bp_lppos_pq filt1 3 phase 1 pol2 1", 115,
         "CLOCKAPHASE1=1 filt1=3 pol2=1 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out 0.2175000000 Out 0.5543750000", "hq_bp_lppos_pq"},
        {"115 hq_bp_lppos_pq filt1 4 phase 0 pol2 1", 115,
         "CLOCKAPHASE1=0 filt1=4 pol2=1 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out -0.0062500000 Out 0.4166666667", "hq_bp_lppos_pq"},
        {"115 hq_bp_lppos_pq filt1 4 phase 0 pol2 2", 115,
         "CLOCKAPHASE1=0 filt1=4 pol2=2 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out -0.0562500000 Out 0.4166666667", "hq_bp_lppos_pq"},
        {"115 hq_bp_lppos_pq filt1 4 phase 1 pol2 1", 115,
         "CLOCKAPHASE1=1 filt1=4 pol2=1 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out 0.1937500000 Out 0.4651041667", "hq_bp_lppos_pq"},
        {"115 hq_bp_lppos_pr filt1 1 phase 0 pol2 1", 115,
         "CLOCKAPHASE1=0 filt1=1 pol2=1 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out 0.0400000000 Out 0.5000000000", "hq_bp_lppos_pr"},
        {"115 hq_bp_lppos_pr filt1 1 phase 0 pol2 2", 115,
         "CLOCKAPHASE1=0 filt1=1 pol2=2 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out 0.0000000000 Out 0.5000000000", "hq_bp_lppos_pr"},
        {"115 hq_bp_lppos_pr filt1 1 phase 1 pol2 1", 115,
         "CLOCKAPHASE1=1 filt1=1 pol2=1 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out 0.2000000000 Out 0.5076923077", "hq_bp_lppos_pr"},
        {"115 hq_bp_lppos_pr filt1 2 phase 0 pol2 1", 115,
         "CLOCKAPHASE1=0 filt1=2 pol2=1 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out 0.0200000000 Out 0.4166666667", "hq_bp_lppos_pr"},
        {"115 hq_bp_lppos_pr filt1 2 phase 0 pol2 2", 115,
         "CLOCKAPHASE1=0 filt1=2 pol2=2 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out -0.0200000000 Out 0.4166666667", "hq_bp_lppos_pr"},
        {"115 hq_bp_lppos_pr filt1 2 phase 1 pol2 1", 115,
         "CLOCKAPHASE1=1 filt1=2 pol2=1 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out 0.2000000000 Out 0.4307692308", "hq_bp_lppos_pr"},
        {"115 hq_bp_lppos_pr filt1 3 phase 0 pol2 1", 115,
         "CLOCKAPHASE1=0 filt1=3 pol2=1 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out 0.0200000000 Out 0.5000000000", "hq_bp_lppos_pr"},
        {"115 hq_bp_lppos_pr filt1 3 phase 0 pol2 2", 115,
         "CLOCKAPHASE1=0 filt1=3 pol2=2 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out -0.0200000000 Out 0.5000000000", "hq_bp_lppos_pr"},
        {"115 hq_bp_lppos_pr filt1 3 phase 1 pol2 1", 115,
         "CLOCKAPHASE1=1 filt1=3 pol2=1 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out 0.2000000000 Out 0.4730769231", "hq_bp_lppos_pr"},
        {"115 hq_bp_lppos_pr filt1 4 phase 0 pol2 1", 115,
         "CLOCKAPHASE1=0 filt1=4 pol2=1 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out 0.0000000000 Out 0.4166666667", "hq_bp_lppos_pr"},
        {"115 hq_bp_lppos_pr filt1 4 phase 0 pol2 2", 115,
         "CLOCKAPHASE1=0 filt1=4 pol2=2 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out -0.0500000000 Out 0.4166666667", "hq_bp_lppos_pr"},
        {"115 hq_bp_lppos_pr filt1 4 phase 1 pol2 1", 115,
         "CLOCKAPHASE1=1 filt1=4 pol2=1 Input1_CLOCKA_0=0.3 Input1_CLOCKA_1=-0.2 "
         "Input1_CLOCKA_2=0.1 Input2_CLOCKA_1=0.6 Input2_CLOCKA_2=-0.4 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.4 A1out_CLOCKA_1=0.2 C0=2 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 Cpp=1 "
         "Cp=0.75 Q=2",
         "A1out 0.2000000000 Out 0.4307692308", "hq_bp_lppos_pr"},
        {"115 limits at 3", 115,
         "CLOCKAPHASE1=1 filt1=1 A1out_CLOCKA_1=5 C3=4 CB1=1 CA1=1 Out_CLOCKA_1=2",
         "A1out 3.0000000000 Out 3.0000000000", "hq_hp_lp_p1"},
        {"108 phase 0 repeats beyond 3", 108,
         "CLOCKAPHASE1=0 TZERO=1 A=1 Out_CLOCKA_1=5 A1out_CLOCKA_1=-4 C1=1 C2=2 C3=1.5 C4=0.5 "
         "CA1=8 CA2=2 CB1=6 CB2=4",
         "A1out -4.0000000000 Out 5.0000000000"},
        {"108 TZERO loads the amplitude", 108,
         "CLOCKAPHASE1=1 TZERO=1 A=1 C1=1 C2=2 C3=1.5 C4=0.5 CA1=8 CA2=2 CB1=6 CB2=4",
         "A1out 1.1714285714 Out 0.1428571429"},
        {"108 negative A1out[2] drives +2", 108,
         "CLOCKAPHASE1=1 A1out_CLOCKA_1=0.5 A1out_CLOCKA_2=-0.1 Out_CLOCKA_1=0.25 C1=1 C2=2 C3=1.5 "
         "C4=0.5 CA1=8 CA2=2 CB1=6 CB2=4",
         "A1out 0.2380952381 Out 0.3095238095"},
        {"108 limits", 108,
         "CLOCKAPHASE1=1 A1out_CLOCKA_1=9 Out_CLOCKA_1=2.5 C3=1 CB1=1 C2=0 CA1=1 C1=1",
         "A1out 3.0000000000 Out 3.0000000000"},

    });
}

// Follows the two coupled integrators of id 94 through alternating phases, which single steps
// cannot do: here an error in one output returns as an input and grows. In phase 0 A1out takes up
// the previous Out through C2, and in phase 1 Out takes up the new A1out through C3. C4 acts on
// the change of Out between the last two steps, so the model needs Out[2] as well as Out[1].
TEST(FilterModels2, HighQBiquadOverSeveralSteps) {
    // The second argument holds the inputs that stay the same for the whole run, and the steps
    // below add the phase and the input samples. CA1 + CA2 and CB1 + CB2 are both 8, so each unit
    // capacitor moves its integrator by an eighth of its voltage. C4 = 0.25 gives a small damping
    // term, and Cp = 0 adds nothing. The netlist hq_lp_p1 selects the high-Q form, in which C4
    // couples to A1out and not to Out.
    Feedback f(94, "filt=2 isp=1 pol=1 C1=1 C2=1 C3=1 C4=0.25 CA1=4 CA2=4 CB1=4 CB2=4 Cpp=1 Cp=0",
               {{"netlist", "hq_lp_p1"}});
    // The input steps from 0 to 1. In step 1 only Cpp acts: Out = -(1 - 0) / 8 = -0.125. In step 2
    // In[0] equals In[1], so Cpp adds nothing, and C4 gives A1out = 0.25 * 0.125 / 8 = 0.00390625,
    // which lifts Out by an eighth of that to -0.1245117188. In step 3 C2 adds 0.1245117188 / 8 to
    // A1out, and C4 takes off 0.25 * 0.0004882812 / 8, which gives 0.0194549561.
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=0 In_CLOCKA_0=1 In_CLOCKA_1=0 In_CLOCKA_2=0",
         "A1out 0.0000000000 Out -0.1250000000"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=1 In_CLOCKA_1=1 In_CLOCKA_2=0",
         "A1out 0.0039062500 Out -0.1245117188"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=1 In_CLOCKA_1=1 In_CLOCKA_2=1",
         "A1out 0.0194549561 Out -0.1245117188"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=1 In_CLOCKA_1=1 In_CLOCKA_2=1",
         "A1out 0.0194549561 Out -0.1220798493"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=1 In_CLOCKA_1=1 In_CLOCKA_2=1",
         "A1out 0.0346389413 Out -0.1220798493"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=1 In_CLOCKA_1=1 In_CLOCKA_2=1",
         "A1out 0.0346389413 Out -0.1177499816"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=1 In_CLOCKA_1=1 In_CLOCKA_2=1",
         "A1out 0.0492223806 Out -0.1177499816"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=1 In_CLOCKA_1=1 In_CLOCKA_2=1",
         "A1out 0.0492223806 Out -0.1115971840"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=1 In_CLOCKA_1=1 In_CLOCKA_2=1",
         "A1out 0.0629797537 Out -0.1115971840"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=1 In_CLOCKA_1=1 In_CLOCKA_2=1",
         "A1out 0.0629797537 Out -0.1037247148"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=1 In_CLOCKA_1=1 In_CLOCKA_2=1",
         "A1out 0.0756993284 Out -0.1037247148"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=1 In_CLOCKA_1=1 In_CLOCKA_2=1",
         "A1out 0.0756993284 Out -0.0942622988"},
    };
    // The rows must run in this order, because each one starts from the outputs of the step
    // before. The last one, for instance, is -0.1037247148 + 0.0756993284 / 8 = -0.0942622988.
    // EXPECT does not stop the loop, so after a wrong step the later rows usually fail as well,
    // and the first reported row is the one to look at. The message repeats the row's inputs to
    // identify it.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

// The counterpart for the low-Q form, run on id 125. Here C4 loads the second integrator directly:
// it enlarges the divisor of Out instead of feeding its change back to A1out. The phases again
// take turns, so A1out moves in phase 0 and Out in phase 1, while the other output repeats its
// last value. That is why each number appears in two rows running.
TEST(FilterModels2, LowQSectionOverSeveralSteps) {
    // All the coupling capacitors are 1 except C4 = 0.5, and both integrating pairs add up to 8,
    // so A1out changes by eighths and Out is divided by 8.5. Cpp and Cp are 0, which leaves C1 as
    // the only way in for the input. The netlist "low" is spelled out here, although the
    // single-step rows show that id 125 takes the low-Q path without a netlist too.
    Feedback f(125, "filt=1 isp=1 pol=1 C1=1 C2=1 C3=1 C4=0.5 CA1=4 CA2=4 CB1=4 CB2=4 Cpp=0 Cp=0",
               {{"netlist", "low"}});
    // The input stays at 0.5 at all delays, so only the state changes. Step 1 gives A1out = -(C1 *
    // 0.5 + C2 * 0) / 8 = -0.0625. Step 2 gives Out = (8 * 0 + C3 * -0.0625) / 8.5 =
    // -0.0073529412. Step 3 adds -(0.5 - 0.0073529412) / 8 and reaches A1out = -0.1240808824. Step
    // 4 gives Out = (8 * -0.0073529412 - 0.1240808824) / 8.5 = -0.0215181661.
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=0 In_CLOCKA_0=0.5 In_CLOCKA_1=0.5 In_CLOCKA_2=0.5",
         "A1out -0.0625000000 Out 0.0000000000"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=0.5 In_CLOCKA_1=0.5 In_CLOCKA_2=0.5",
         "A1out -0.0625000000 Out -0.0073529412"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=0.5 In_CLOCKA_1=0.5 In_CLOCKA_2=0.5",
         "A1out -0.1240808824 Out -0.0073529412"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=0.5 In_CLOCKA_1=0.5 In_CLOCKA_2=0.5",
         "A1out -0.1240808824 Out -0.0215181661"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=0.5 In_CLOCKA_1=0.5 In_CLOCKA_2=0.5",
         "A1out -0.1838911116 Out -0.0215181661"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=0.5 In_CLOCKA_1=0.5 In_CLOCKA_2=0.5",
         "A1out -0.1838911116 Out -0.0418866400"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=0.5 In_CLOCKA_1=0.5 In_CLOCKA_2=0.5",
         "A1out -0.2411552816 Out -0.0418866400"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=0.5 In_CLOCKA_1=0.5 In_CLOCKA_2=0.5",
         "A1out -0.2411552816 Out -0.0677939296"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=0.5 In_CLOCKA_1=0.5 In_CLOCKA_2=0.5",
         "A1out -0.2951810404 Out -0.0677939296"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=0.5 In_CLOCKA_1=0.5 In_CLOCKA_2=0.5",
         "A1out -0.2951810404 Out -0.0985332326"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=0.5 In_CLOCKA_1=0.5 In_CLOCKA_2=0.5",
         "A1out -0.3453643863 Out -0.0985332326"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=0.5 In_CLOCKA_1=0.5 In_CLOCKA_2=0.5",
         "A1out -0.3453643863 Out -0.1333682644"},
    };
    // The run ends before the loop has settled. At rest the input and Out would cancel at the
    // first integrator, so Out would be -0.5, and A1out would be C4 * Out = -0.25. A1out is
    // already past that value at -0.3453643863 while Out has only reached -0.1333682644, which is
    // the overshoot to expect of two integrators in a loop. These values therefore test the path
    // and not the end point.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

// Id 108 has no signal input: it starts from the amplitude A and then runs on its own state. In
// phase 1 Out is updated from the previous A1out first, and A1out is then updated from the new
// Out, and in phase 0 both are repeated. The first integrator also receives a fixed drive of size
// 2 through C1, whose sign depends on A1out two steps back.
TEST(FilterModels2, OscillatorStartsFromItsAmplitude) {
    // C4 = 0 removes the damping from Out, so its divisor is just CB1 + CB2 = 16 and it gains a
    // sixteenth of A1out in each active step. The drive adds C1 * 2 / (CA1 + CA2) = 0.5 * 2 / 16 =
    // 0.0625 to A1out. A is a constant of the run, but it has an effect only in the step where
    // TZERO is 1.
    Feedback f(108, "C1=0.5 C2=1 C3=1 C4=0 CA1=8 CA2=8 CB1=8 CB2=8 A=1", {});
    // Only the first step sets TZERO, so A = 1 stands in for the previous A1out once. Leaving it
    // at 1 would load A again in later active steps. Step 1 gives Out = 0 + 1 / 16 = 0.0625 and
    // A1out = 1 - 0.0625 / 16 + 0.0625 = 1.05859375. Step 3 gives Out = 0.0625 + 1.05859375 / 16 =
    // 0.1286621094 and A1out = 1.05859375 - 0.1286621094 / 16 + 0.0625 = 1.1130523682.
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=1 TZERO=1", "A1out 1.0585937500 Out 0.0625000000"},
        {"CLOCKAPHASE1=0 TZERO=0", "A1out 1.0585937500 Out 0.0625000000"},
        {"CLOCKAPHASE1=1 TZERO=0", "A1out 1.1130523682 Out 0.1286621094"},
        {"CLOCKAPHASE1=0 TZERO=0", "A1out 1.1130523682 Out 0.1286621094"},
        {"CLOCKAPHASE1=1 TZERO=0", "A1out 1.1631631255 Out 0.1982278824"},
        {"CLOCKAPHASE1=0 TZERO=0", "A1out 1.1631631255 Out 0.1982278824"},
        {"CLOCKAPHASE1=1 TZERO=0", "A1out 1.2087302769 Out 0.2709255777"},
        {"CLOCKAPHASE1=0 TZERO=0", "A1out 1.2087302769 Out 0.2709255777"},
        {"CLOCKAPHASE1=1 TZERO=0", "A1out 1.2495758256 Out 0.3464712200"},
        {"CLOCKAPHASE1=0 TZERO=0", "A1out 1.2495758256 Out 0.3464712200"},
        {"CLOCKAPHASE1=1 TZERO=0", "A1out 1.2855402188 Out 0.4245697091"},
        {"CLOCKAPHASE1=0 TZERO=0", "A1out 1.2855402188 Out 0.4245697091"},
        {"CLOCKAPHASE1=1 TZERO=0", "A1out 1.3164829705 Out 0.5049159728"},
        {"CLOCKAPHASE1=0 TZERO=0", "A1out 1.3164829705 Out 0.5049159728"},
    };
    // A1out stays positive for the whole run, so the drive keeps its sign and the run covers only
    // the rising part of the first swing. The gain of A1out shrinks from step to step as Out
    // grows: the last active step adds 0.0625 - 0.5049159728 / 16, about 0.0309, against 0.0586 in
    // the first. The change of sign is covered by the single-step row with a negative A1out[2],
    // and the limit of 3 by another.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

// A lossy integrator with a constant input approaches a fixed level instead of ramping. In each
// active phase Out becomes (Cint * Out[1] - Cin * In[0]) / (Cint + Cout), so a negative input
// gives a rising output. At rest Cout * Out equals -Cin * In[0], which is 1 with the values used
// here and lies below the limit of 1.5 of id 124, so the limiter plays no part.
TEST(FilterModels2, FirstOrderSectionSettles) {
    // With Cint = 4 and Cout = 1 an active step keeps 4 / 5 of the old value and adds 1 / 5 of the
    // input. Cinp is 0, and filt 1 does not need it. The pair isp 1 and pol 1 makes phase 1 the
    // active one. With pol 2 this phase would only hold, as the single-step row for pol 2 in phase
    // 1 shows.
    Feedback f(124, "filt=1 isp=1 pol=1 Cin=1 Cout=1 Cint=4 Cinp=0", {});
    // The distance to the final value 1 shrinks by the factor 0.8 in each active step, so after k
    // of them Out is 1 - 0.8^k: 0.2, 0.36, 0.488, 0.5904 and, after the fifth, 0.67232. This
    // closed form gives a quick check when the constants are changed. The phase 0 rows repeat the
    // number before them and show that holding loses nothing.
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=1 In_CLOCKA_0=-1 In_CLOCKA_1=-1", "Out 0.2000000000"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=-1 In_CLOCKA_1=-1", "Out 0.2000000000"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=-1 In_CLOCKA_1=-1", "Out 0.3600000000"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=-1 In_CLOCKA_1=-1", "Out 0.3600000000"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=-1 In_CLOCKA_1=-1", "Out 0.4880000000"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=-1 In_CLOCKA_1=-1", "Out 0.4880000000"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=-1 In_CLOCKA_1=-1", "Out 0.5904000000"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=-1 In_CLOCKA_1=-1", "Out 0.5904000000"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=-1 In_CLOCKA_1=-1", "Out 0.6723200000"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=-1 In_CLOCKA_1=-1", "Out 0.6723200000"},
    };
    // Out is fed back from one step to the next, so the list cannot be reordered or shortened at
    // the front without new expected values. The second active row shows it: (4 * 0.2 + 1) / 5 =
    // 0.36, whereas the same inputs from a zero state give 0.2. The inputs in the message tell
    // only the two phases apart, so the values must show which step failed.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

// Id 86 has two state nodes: VinX on the side of the external capacitor, and Out on the hold
// capacitor. With pol 2 and isp 1 both change in phase 1, and Out uses the VinX of the same step.
// With pol 1 they would change in opposite phases, as the single-step rows show. In phase 0 both
// outputs are repeated, even when In[2] differs from the row before.
TEST(FilterModels2, TwoNodeStageOverSeveralSteps) {
    // The expected numbers count extC as 32000 times its value, so 0.0001 acts as 3.2 beside Cin =
    // 1 and VinX is scaled by 3.2 / 4.2 in each active step. With lpOpt 2 the hold capacitor keeps
    // part of the old output: Out = (Chold * Out[1] + Cin * VinX) / (Chold + Cout), here with the
    // divisor 5. With lpOpt 1 the old Out would have no part in the result.
    Feedback f(86, "pol=2 isp=1 lpOpt=2 Cin=1 Cout=1 Chold=4 extC=0.0001", {});
    // VinX is 3.2 / 4.2 * (VinX[1] + In[0] - In[2]), so it answers to a change of the input. Step
    // 2 sees 0.5 - 0 and gives 0.3809523810, then Out = 0.3809523810 / 5 = 0.0761904762. From step
    // 3 on In[2] is 0.5 as well and the difference is gone, so step 4 only decays: 0.3809523810 *
    // 3.2 / 4.2 = 0.2902494331, and Out = (4 * 0.0761904762 + 0.2902494331) / 5 = 0.1190022676.
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=0 In_CLOCKA_0=0.5 In_CLOCKA_2=0", "VinX 0.0000000000 Out 0.0000000000"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=0.5 In_CLOCKA_2=0", "VinX 0.3809523810 Out 0.0761904762"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=0.5 In_CLOCKA_2=0.5", "VinX 0.3809523810 Out 0.0761904762"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=0.5 In_CLOCKA_2=0.5", "VinX 0.2902494331 Out 0.1190022676"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=0.5 In_CLOCKA_2=0.5", "VinX 0.2902494331 Out 0.1190022676"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=0.5 In_CLOCKA_2=0.5", "VinX 0.2211424252 Out 0.1394302991"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=0.5 In_CLOCKA_2=0.5", "VinX 0.2211424252 Out 0.1394302991"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=0.5 In_CLOCKA_2=0.5", "VinX 0.1684894668 Out 0.1452421326"},
        {"CLOCKAPHASE1=0 In_CLOCKA_0=0.5 In_CLOCKA_2=0.5", "VinX 0.1684894668 Out 0.1452421326"},
        {"CLOCKAPHASE1=1 In_CLOCKA_0=0.5 In_CLOCKA_2=0.5", "VinX 0.1283729271 Out 0.1418682915"},
    };
    // The run is long enough for Out to pass its peak: it rises to 0.1452421326 and then falls to
    // (4 * 0.1452421326 + 0.1283729271) / 5 = 0.1418682915, because by then VinX is smaller than
    // Out. A model that lost the decay of VinX, or fed Out from the VinX of the step before, would
    // miss these values.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

// The same kind of lossy integrator as in the run of id 124, but on id 85, which has no pol
// setting in these rows and limits at 4. The small Cout makes it settle slowly and towards a
// higher level: at rest Out would be -Cin * In[0] / Cout = 1 / 0.5 = 2. The run stops at about
// half of that, so it checks the slope and the loss together.
TEST(FilterModels2, IntegratorOverSeveralSteps) {
    // Both input samples are constant and belong to the fixed part, so the steps below need to
    // give only the phase. No texts are passed, as id 85 needs no netlist. The divisor is Cint +
    // Cout = 4.5, and an active step therefore keeps 8 / 9 of the old output and adds 1 / 4.5 =
    // 0.2222222222.
    Feedback f(85, "filt=1 isp=1 Cin=1 Cint=4 Cout=0.5 In_CLOCKA_0=-1 In_CLOCKA_1=-1");
    // Two steps stand on each line: an active one in phase 1, then a hold in phase 0 that must
    // repeat the value. The first active steps are 1 / 4.5 = 0.2222222222, then (4 * 0.2222222222
    // + 1) / 4.5 = 0.4197530864, then (4 * 0.4197530864 + 1) / 4.5 = 0.5953360768. Without the
    // loss through Cout the third would be three equal steps.
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=1", "Out 0.2222222222"}, {"CLOCKAPHASE1=0", "Out 0.2222222222"},
        {"CLOCKAPHASE1=1", "Out 0.4197530864"}, {"CLOCKAPHASE1=0", "Out 0.4197530864"},
        {"CLOCKAPHASE1=1", "Out 0.5953360768"}, {"CLOCKAPHASE1=0", "Out 0.5953360768"},
        {"CLOCKAPHASE1=1", "Out 0.7514098460"}, {"CLOCKAPHASE1=0", "Out 0.7514098460"},
        {"CLOCKAPHASE1=1", "Out 0.8901420853"}, {"CLOCKAPHASE1=0", "Out 0.8901420853"},
        {"CLOCKAPHASE1=1", "Out 1.0134596314"}, {"CLOCKAPHASE1=0", "Out 1.0134596314"},
    };
    // The gap to the final value 2 shrinks by 8 / 9 in each active step, which gives 2 - 2 * (8 /
    // 9)^6 = 1.0134596314 after the sixth. As the message holds only the phase, a failure is
    // placed by its expected value, which is the same for an active step and the hold after it.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

// With Cout = 0 nothing is lost, so id 95 adds the same amount in each active step and makes a
// straight ramp, unlike the runs of ids 85 and 124 that bend towards a final value. With pol 1 the
// model takes In[1] with a positive sign, so a positive input ramps upwards. With pol 2 it would
// take In[0] negated.
TEST(FilterModels2, ExternalCapacitorIntegratorRamps) {
    // The external capacitor counts as 32000 times extC, here 32000 * 0.0000625 = 2, and adds to
    // Cint = 2. The step is therefore Cin * In[1] / 4 = 0.25. Such round numbers make a wrong
    // scale for extC obvious, since it would change each row. With isp 2 the pol 1 integration
    // falls into phase 1, while the single-step row with isp 1 integrates in phase 0.
    Feedback f(95, "pol=1 isp=2 Cin=1 Cint=2 Cout=0 extC=0.0000625 In_CLOCKA_1=1");
    // Out after k active steps is k * 0.25, and each phase 0 row repeats it. The seven active
    // steps end at 1.75. The model would reach its limit of 3 after twelve, so anyone who makes
    // the list longer must expect the ramp to go flat there. The limit itself is checked by a
    // single-step row: (1 * 2.5 + 4 * 9) / 1 = 38.5 becomes 3.
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=1", "Out 0.2500000000"}, {"CLOCKAPHASE1=0", "Out 0.2500000000"},
        {"CLOCKAPHASE1=1", "Out 0.5000000000"}, {"CLOCKAPHASE1=0", "Out 0.5000000000"},
        {"CLOCKAPHASE1=1", "Out 0.7500000000"}, {"CLOCKAPHASE1=0", "Out 0.7500000000"},
        {"CLOCKAPHASE1=1", "Out 1.0000000000"}, {"CLOCKAPHASE1=0", "Out 1.0000000000"},
        {"CLOCKAPHASE1=1", "Out 1.2500000000"}, {"CLOCKAPHASE1=0", "Out 1.2500000000"},
        {"CLOCKAPHASE1=1", "Out 1.5000000000"}, {"CLOCKAPHASE1=0", "Out 1.5000000000"},
        {"CLOCKAPHASE1=1", "Out 1.7500000000"}, {"CLOCKAPHASE1=0", "Out 1.7500000000"},
    };
    // The sum only comes out if the hold steps return their input state unchanged. A hold that
    // dropped or re-added charge would bend the ramp from the second line on, and the later rows
    // would show the error adding up.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}
