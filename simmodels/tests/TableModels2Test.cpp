// Look-up-table models: transfer functions, the table-controlled gain, the stepped table
// gain and the waveform generators (ids 87, 110, 120, 131, 135, 136).
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

using namespace simtest;

namespace {

// 256 entries k / 10, each a blank and eight characters.
std::string Ramp() {
    std::string t = ";256;2;09;,";
    char entry[16];
    for (int k = 0; k < 256; ++k) {
        std::snprintf(entry, sizeof entry, " %8.5f", k / 10.0);
        t += entry;
    }
    return t;
}

} // namespace

TEST(TableModels2, EveryBranchOfOneStep) {
    const Case cases[] = {
        {"120 off hold 1", 120, "CLOCKAPHASE1=0 hold=1 Out_CLOCKA_1=7", "Out 0.0000000000"},
        {"120 off holds unlimited", 120, "CLOCKAPHASE1=0 hold=2 Out_CLOCKA_1=7",
         "Out 7.0000000000"},
        {"120 input 0", 120, "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=0", "Out 2.9250000000"},
        {"120 input 0.001", 120, "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=0.001",
         "Out 2.9500000000"},
        {"120 input -0.001", 120, "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=-0.001",
         "Out 2.9250000000"},
        {"120 input 5", 120, "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=5", "Out 3.0000000000"},
        {"120 input -5", 120, "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=-5", "Out -0.2500000000"},
        {"120 input -1e12 saturates the code at -127", 120,
         "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=-1e12", "Out -0.2500000000"},
        {"120 input -inf saturates the code at -127", 120,
         "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=-inf", "Out -0.2500000000"},
        {"120 input 1", 120, "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=1", "Out 3.0000000000"},
        {"120 input -1.5", 120, "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=-1.5",
         "Out 1.3250000000"},
        {"120 limited", 120, "CLOCKAPHASE1=1 Cbias=0 Cout=1 In_CLOCKA_2=2", "Out 3.0000000000"},
        {"136 off hold 1", 136, "CLOCKAPHASE1=0 hold=1 Out_CLOCKA_1=7", "Out 0.0000000000"},
        {"136 off holds unlimited", 136, "CLOCKAPHASE1=0 hold=2 Out_CLOCKA_1=7",
         "Out 7.0000000000"},
        {"136 input 0", 136, "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=0", "Out 4.0000000000"},
        {"136 input 0.001", 136, "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=0.001",
         "Out 4.0000000000"},
        {"136 input -0.001", 136, "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=-0.001",
         "Out 4.0000000000"},
        {"136 input 5", 136, "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=5", "Out 4.0000000000"},
        {"136 input -5", 136, "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=-5", "Out -0.3750000000"},
        {"136 input 1", 136, "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=1", "Out 4.0000000000"},
        {"136 input -1.5", 136, "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=-1.5",
         "Out 1.9875000000"},
        {"136 limited", 136, "CLOCKAPHASE1=1 Cbias=0 Cout=1 In_CLOCKA_2=2", "Out 4.0000000000"},
        {"136 sarVoltage 2 reads entry 160", 136,
         "CLOCKAPHASE1=1 sarVoltage=2 Cbias=0 Cout=8 In_CLOCKA_2=1", "Out 4.0000000000"},
        {"120 ignores sarVoltage", 120, "CLOCKAPHASE1=1 sarVoltage=2 Cbias=0 Cout=8 In_CLOCKA_2=1",
         "Out 3.0000000000"},
        {"131 pol 1 stage 1 sarVoltage 1", 131,
         "CLOCKAPHASE1=1 pol=1 stage=1 sarVoltage=1 Control_CLOCKA_2=-2.5 In_CLOCKA_2=1 "
         "In_CLOCKA_0=0.25 In_CLOCKA_1=-0.5 Cout=2",
         "Out -0.5000000000"},
        {"131 pol 1 stage 1 sarVoltage 2", 131,
         "CLOCKAPHASE1=1 pol=1 stage=1 sarVoltage=2 Control_CLOCKA_2=-2.5 In_CLOCKA_2=1 "
         "In_CLOCKA_0=0.25 In_CLOCKA_1=-0.5 Cout=2",
         "Out -1.0000000000"},
        {"131 pol 1 stage 2 sarVoltage 1", 131,
         "CLOCKAPHASE1=1 pol=1 stage=2 sarVoltage=1 Control_CLOCKA_2=-2.5 In_CLOCKA_2=1 "
         "In_CLOCKA_0=0.25 In_CLOCKA_1=-0.5 Cout=2",
         "Out 0.2500000000"},
        {"131 pol 1 stage 2 sarVoltage 2", 131,
         "CLOCKAPHASE1=1 pol=1 stage=2 sarVoltage=2 Control_CLOCKA_2=-2.5 In_CLOCKA_2=1 "
         "In_CLOCKA_0=0.25 In_CLOCKA_1=-0.5 Cout=2",
         "Out 1.0000000000"},
        {"131 pol 2 stage 1 sarVoltage 1", 131,
         "CLOCKAPHASE1=1 pol=2 stage=1 sarVoltage=1 Control_CLOCKA_2=-2.5 In_CLOCKA_2=1 "
         "In_CLOCKA_0=0.25 In_CLOCKA_1=-0.5 Cout=2",
         "Out -0.2500000000"},
        {"131 pol 2 stage 1 sarVoltage 2", 131,
         "CLOCKAPHASE1=1 pol=2 stage=1 sarVoltage=2 Control_CLOCKA_2=-2.5 In_CLOCKA_2=1 "
         "In_CLOCKA_0=0.25 In_CLOCKA_1=-0.5 Cout=2",
         "Out -0.5000000000"},
        {"131 pol 2 stage 2 sarVoltage 1", 131,
         "CLOCKAPHASE1=1 pol=2 stage=2 sarVoltage=1 Control_CLOCKA_2=-2.5 In_CLOCKA_2=1 "
         "In_CLOCKA_0=0.25 In_CLOCKA_1=-0.5 Cout=2",
         "Out 0.5000000000"},
        {"131 pol 2 stage 2 sarVoltage 2", 131,
         "CLOCKAPHASE1=1 pol=2 stage=2 sarVoltage=2 Control_CLOCKA_2=-2.5 In_CLOCKA_2=1 "
         "In_CLOCKA_0=0.25 In_CLOCKA_1=-0.5 Cout=2",
         "Out 2.0000000000"},
        {"131 entry 2.7 gives the gain 2", 131,
         "CLOCKAPHASE1=1 pol=1 stage=1 Control_CLOCKA_2=-2.5 In_CLOCKA_2=0 In_CLOCKA_1=0.5 Cout=1",
         "Out 1.0000000000"},
        {"131 off phase", 131, "CLOCKAPHASE1=0 hold=2 Out_CLOCKA_1=-6", "Out -6.0000000000"},
        {"131 limited", 131,
         "CLOCKAPHASE1=1 pol=1 stage=1 Control_CLOCKA_2=3 In_CLOCKA_2=1 In_CLOCKA_1=1 Cout=1",
         "Out 4.0000000000"},
        {"110 off step holds", 110,
         "CLOCKAPHASE1=0 outp=1 hold=2 dual=2 Out_CLOCKA_1=5 Out2_CLOCKA_1=-6 count_CLOCKA_1=2 "
         "Cbias=1 Cout=8 Cbiasb=0.5 Coutb=4 cnt1=3",
         "Out 5.0000000000 count 2 resetdetected 0 Out2 -6.0000000000"},
        {"110 off step hold 1 zero", 110,
         "CLOCKAPHASE1=1 outp=2 hold=1 dual=1 Out_CLOCKA_1=5 count_CLOCKA_1=2 Cbias=1 Cout=8 "
         "Cbiasb=0.5 Coutb=4 cnt1=3",
         "Out 0.0000000000 count 2 resetdetected 0"},
        {"110 off step sees the reset", 110,
         "CLOCKAPHASE1=0 outp=1 rst=2 Reset_CLOCKB_0=2 count_CLOCKA_1=2 Cbias=1 Cout=8 Cbiasb=0.5 "
         "Coutb=4 cnt1=3",
         "Out 0.0000000000 count 2 resetdetected 1"},
        {"110 active step counts", 110,
         "CLOCKAPHASE1=1 outp=1 dual=2 count_CLOCKA_1=1 Cbias=1 Cout=8 Cbiasb=0.5 Coutb=4 cnt1=3",
         "Out -0.2000000000 count 2 resetdetected 0 Out2 3.0000000000"},
        {"110 active step wraps at cnt1", 110,
         "CLOCKAPHASE1=1 outp=1 dual=1 count_CLOCKA_1=3 Cbias=1 Cout=8 Cbiasb=0.5 Coutb=4 cnt1=3",
         "Out -0.2500000000 count 0 resetdetected 0"},
        {"110 released reset restarts", 110,
         "CLOCKAPHASE1=1 outp=1 rst=2 resetdetected_CLOCKA_2=1 resetdetected_CLOCKB_1=1 "
         "Reset_CLOCKA_2=1 count_CLOCKA_1=2 Cbias=1 Cout=8 Cbiasb=0.5 Coutb=4 cnt1=3",
         "Out -0.2500000000 count 0 resetdetected 0"},
        {"110 reset held: the counter stands", 110,
         "CLOCKAPHASE1=1 outp=1 rst=2 resetdetected_CLOCKA_2=1 Reset_CLOCKA_2=2 "
         "resetdetected_CLOCKB_1=1 count_CLOCKA_1=2 count_CLOCKB_1=2 Cbias=1 Cout=8 Cbiasb=0.5 "
         "Coutb=4 cnt1=3",
         "Out -0.2000000000 count 2 resetdetected 1"},
        {"110 reset with another clock-B count", 110,
         "CLOCKAPHASE1=1 outp=1 rst=2 Reset_CLOCKB_0=2 count_CLOCKA_1=2 count_CLOCKB_1=1 Cbias=1 "
         "Cout=8 Cbiasb=0.5 Coutb=4 cnt1=3",
         "Out -0.1750000000 count 3 resetdetected 1"},
        {"110 rst 1 ignores the reset", 110,
         "CLOCKAPHASE1=1 outp=1 rst=1 Reset_CLOCKB_0=2 count_CLOCKA_1=2 count_CLOCKB_1=2 Cbias=1 "
         "Cout=8 Cbiasb=0.5 Coutb=4 cnt1=3",
         "Out -0.1750000000 count 3 resetdetected 0"},
        {"110 outp 2 active in phase 0", 110,
         "CLOCKAPHASE1=0 outp=2 count_CLOCKA_1=0 Cbias=1 Cout=8 Cbiasb=0.5 Coutb=4 cnt1=3",
         "Out -0.2250000000 count 1 resetdetected 0"},
        {"110 limited", 110,
         "CLOCKAPHASE1=1 outp=1 dual=2 count_CLOCKA_1=100 cnt1=200 Cbias=0 Cout=1 Cbiasb=0 Coutb=1",
         "Out 3.0000000000 count 101 resetdetected 0 Out2 3.0000000000"},
        {"135 ctrl 2 hyst 1, exactly 0 keeps the state", 135,
         "CLOCKAPHASE1=0 outp=1 ctrl=2 hyst=1 Control_CLOCKA_2=0 OutState_CLOCKA_1=-5 "
         "OutState_CLOCKA_2=-5 count_CLOCKA_1=1 whichOutput_CLOCKA_1=2 Cbias=1 Cout=8 C1=4 C2=1 "
         "vref=1 cnt1=3 Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.25 Out2_CLOCKA_1=-0.5 Out2_CLOCKA_2=-0.25",
         "Out 0.5000000000 count 1 whichOutput 2 OutState -5.0000000000 Reset -5.0000000000"},
        {"135 0.001 gives a rising crossing", 135,
         "CLOCKAPHASE1=0 outp=1 ctrl=2 hyst=1 Control_CLOCKA_2=0.001 OutState_CLOCKA_1=-5 "
         "OutState_CLOCKA_2=-5 count_CLOCKA_1=1 Cbias=1 Cout=8 C1=4 C2=1 vref=1 cnt1=3 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.25 Out2_CLOCKA_1=-0.5 Out2_CLOCKA_2=-0.25",
         "Out 0.5000000000 count 1 whichOutput 0 OutState 5.0000000000 Reset 5.0000000000"},
        {"135 hyst 4 band", 135,
         "CLOCKAPHASE1=0 outp=1 ctrl=3 hyst=4 Control_CLOCKA_2=0.53 Reference_CLOCKA_2=0.5 "
         "OutState_CLOCKA_1=-5 Cbias=1 Cout=8 C1=4 C2=1 vref=1 cnt1=3 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.25 Out2_CLOCKA_1=-0.5 Out2_CLOCKA_2=-0.25",
         "Out 0.5000000000 count 0 whichOutput 0 OutState -5.0000000000 Reset -5.0000000000"},
        {"135 internal reference", 135,
         "CLOCKAPHASE1=0 outp=1 ctrl=4 hyst=3 Control_CLOCKA_2=0.7 OutState_CLOCKA_1=5 "
         "OutState_CLOCKA_2=5 Cbias=1 Cout=8 C1=4 C2=1 vref=1 cnt1=3 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.25 Out2_CLOCKA_1=-0.5 Out2_CLOCKA_2=-0.25",
         "Out 0.5000000000 count 0 whichOutput 0 OutState -5.0000000000 Reset -5.0000000000"},
        {"135 internal reference negated", 135,
         "CLOCKAPHASE1=0 outp=1 ctrl=4 hyst=3 vref=-1 Control_CLOCKA_2=-0.7 OutState_CLOCKA_1=-5 "
         "OutState_CLOCKA_2=-5 Cbias=1 Cout=8 C1=4 C2=1",
         "Out 0.0000000000 count 0 whichOutput 0 OutState 5.0000000000 Reset 5.0000000000"},
        {"135 hold 1 zero, ctrl 1 free", 135,
         "CLOCKAPHASE1=0 outp=1 hold=1 ctrl=1 dual=2 Cbias=1 Cout=8 C1=4 C2=1 vref=1 cnt1=3 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.25 Out2_CLOCKA_1=-0.5 Out2_CLOCKA_2=-0.25",
         "Out 0.0000000000 count 0 whichOutput 0 Out2 0.0000000000"},
        {"135 active single", 135,
         "CLOCKAPHASE1=1 outp=1 ctrl=1 dual=1 count_CLOCKA_1=1 whichOutput_CLOCKA_1=1 Cbias=1 "
         "Cout=8 C1=4 C2=1 vref=1 cnt1=3 Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.25 Out2_CLOCKA_1=-0.5 "
         "Out2_CLOCKA_2=-0.25",
         "Out -0.3000000000 count 2 whichOutput 2"},
        {"135 active dual W 2", 135,
         "CLOCKAPHASE1=1 outp=1 ctrl=1 dual=2 count_CLOCKA_1=1 whichOutput_CLOCKA_1=1 Cbias=1 "
         "Cout=8 C1=4 C2=1 vref=1 cnt1=3 Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.25 Out2_CLOCKA_1=-0.5 "
         "Out2_CLOCKA_2=-0.25",
         "Out 0.2500000000 count 2 whichOutput 2 Out2 -0.3000000000"},
        {"135 active dual W 1", 135,
         "CLOCKAPHASE1=1 outp=1 ctrl=1 dual=2 count_CLOCKA_1=3 whichOutput_CLOCKA_1=2 Cbias=1 "
         "Cout=8 C1=4 C2=1 vref=1 cnt1=3 Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.25 Out2_CLOCKA_1=-0.5 "
         "Out2_CLOCKA_2=-0.25",
         "Out -0.3750000000 count 0 whichOutput 1 Out2 -0.2500000000"},
        {"135 count below 0 waits", 135,
         "CLOCKAPHASE1=1 outp=1 ctrl=2 dual=2 count_CLOCKA_1=-2 whichOutput_CLOCKA_1=1 "
         "OutState_CLOCKA_1=5 Cbias=1 Cout=8 C1=4 C2=1 vref=1 cnt1=3 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.25 Out2_CLOCKA_1=-0.5 Out2_CLOCKA_2=-0.25",
         "Out 0.2500000000 count -1 whichOutput 2 Out2 -0.2500000000 OutState 5.0000000000 Reset "
         "-5.0000000000"},
        {"135 trigger restarts", 135,
         "CLOCKAPHASE1=1 outp=1 ctrl=2 dual=1 count_CLOCKA_1=2 Reset_CLOCKA_1=5 "
         "OutState_CLOCKA_1=5 Cbias=1 Cout=8 C1=4 C2=1 vref=1 cnt1=3 Out_CLOCKA_1=0.5 "
         "Out_CLOCKA_2=0.25 Out2_CLOCKA_1=-0.5 Out2_CLOCKA_2=-0.25",
         "Out -0.2625000000 count -2 whichOutput 1 OutState 5.0000000000 Reset -5.0000000000"},
        {"135 outp 2 active in phase 0", 135,
         "CLOCKAPHASE1=0 outp=2 ctrl=1 count_CLOCKA_1=0 Cbias=1 Cout=8 C1=4 C2=1 vref=1 cnt1=3 "
         "Out_CLOCKA_1=0.5 Out_CLOCKA_2=0.25 Out2_CLOCKA_1=-0.5 Out2_CLOCKA_2=-0.25",
         "Out -0.3375000000 count 1 whichOutput 2"},
        {"135 limited", 135,
         "CLOCKAPHASE1=1 outp=1 ctrl=1 count_CLOCKA_1=100 cnt1=200 Cbias=0 Cout=1",
         "Out 4.0000000000 count 101 whichOutput 2"},
        {"87 hold phase holds, ctrl 1", 87,
         "CLOCKAPHASE1=0 outp=1 hold=2 ctrl=1 dual=2 count_CLOCKA_1=2 lastcount1_CLOCKA_1=2 "
         "lastcount2_CLOCKA_1=1 whichOutput_CLOCKA_1=2 Cbias=0.5 Cout=2 C1=4 C2=1 vref=1 cnt1=3 "
         "In_CLOCKA_0=0.25 In_CLOCKA_1=0.5 In2_CLOCKA_0=-0.25 In2_CLOCKA_1=0.75 Out_CLOCKA_1=0.5 "
         "Out2_CLOCKA_1=-0.5",
         "Out 0.5000000000 count 2 lastcount1 2 whichOutput 2 Out2 -0.5000000000 lastcount2 1"},
        {"87 hold phase hold 1", 87,
         "CLOCKAPHASE1=1 outp=2 hold=1 ctrl=1 dual=1 count_CLOCKA_1=2 Cbias=0.5 Cout=2 C1=4 C2=1 "
         "vref=1 cnt1=3 In_CLOCKA_0=0.25 In_CLOCKA_1=0.5 In2_CLOCKA_0=-0.25 In2_CLOCKA_1=0.75 "
         "Out_CLOCKA_1=0.5 Out2_CLOCKA_1=-0.5",
         "Out 0.0000000000 count 2 lastcount1 0 whichOutput 0"},
        {"87 hold phase comparator crossing", 87,
         "CLOCKAPHASE1=0 outp=1 ctrl=2 hyst=2 Control_CLOCKA_2=0.02 OutState_CLOCKA_1=-5 "
         "OutState_CLOCKA_2=-5 Cbias=0.5 Cout=2 C1=4 C2=1 vref=1 cnt1=3 In_CLOCKA_0=0.25 "
         "In_CLOCKA_1=0.5 In2_CLOCKA_0=-0.25 In2_CLOCKA_1=0.75 Out_CLOCKA_1=0.5 Out2_CLOCKA_1=-0.5",
         "Out 0.5000000000 count 0 lastcount1 0 whichOutput 0 OutState 5.0000000000 Reset "
         "5.0000000000"},
        {"87 within the band", 87,
         "CLOCKAPHASE1=0 outp=1 ctrl=3 hyst=3 Control_CLOCKA_2=0.51 Reference_CLOCKA_2=0.5 "
         "OutState_CLOCKA_1=-5 OutState_CLOCKA_2=-5 Cbias=0.5 Cout=2 C1=4 C2=1 vref=1 cnt1=3 "
         "In_CLOCKA_0=0.25 In_CLOCKA_1=0.5 In2_CLOCKA_0=-0.25 In2_CLOCKA_1=0.75 Out_CLOCKA_1=0.5 "
         "Out2_CLOCKA_1=-0.5",
         "Out 0.5000000000 count 0 lastcount1 0 whichOutput 0 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"87 internal reference below", 87,
         "CLOCKAPHASE1=0 outp=1 ctrl=4 hyst=1 Control_CLOCKA_2=0.7 OutState_CLOCKA_1=5 "
         "OutState_CLOCKA_2=5 Cbias=0.5 Cout=2 C1=4 C2=1 vref=1 cnt1=3 In_CLOCKA_0=0.25 "
         "In_CLOCKA_1=0.5 In2_CLOCKA_0=-0.25 In2_CLOCKA_1=0.75 Out_CLOCKA_1=0.5 Out2_CLOCKA_1=-0.5",
         "Out 0.5000000000 count 0 lastcount1 0 whichOutput 0 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"87 step single", 87,
         "CLOCKAPHASE1=1 outp=1 ctrl=1 dual=1 count_CLOCKA_1=0 lastcount1_CLOCKA_1=0 "
         "whichOutput_CLOCKA_1=1 Cbias=0.5 Cout=2 C1=4 C2=1 vref=1 cnt1=3 In_CLOCKA_0=0.25 "
         "In_CLOCKA_1=0.5 In2_CLOCKA_0=-0.25 In2_CLOCKA_1=0.75 Out_CLOCKA_1=0.5 Out2_CLOCKA_1=-0.5",
         "Out -0.0375000000 count 1 lastcount1 1 whichOutput 2"},
        {"87 step dual second output", 87,
         "CLOCKAPHASE1=1 outp=1 ctrl=1 dual=2 count_CLOCKA_1=0 lastcount1_CLOCKA_1=0 "
         "lastcount2_CLOCKA_1=3 whichOutput_CLOCKA_1=1 Cbias=0.5 Cout=2 C1=4 C2=1 vref=1 cnt1=3 "
         "In_CLOCKA_0=0.25 In_CLOCKA_1=0.5 In2_CLOCKA_0=-0.25 In2_CLOCKA_1=0.75 Out_CLOCKA_1=0.5 "
         "Out2_CLOCKA_1=-0.5",
         "Out -0.0625000000 count 1 lastcount1 0 whichOutput 2 Out2 0.1000000000 lastcount2 1"},
        {"87 step dual first output", 87,
         "CLOCKAPHASE1=1 outp=1 ctrl=1 dual=2 count_CLOCKA_1=3 lastcount1_CLOCKA_1=2 "
         "lastcount2_CLOCKA_1=3 whichOutput_CLOCKA_1=2 Cbias=0.5 Cout=2 C1=4 C2=1 vref=1 cnt1=3 "
         "In_CLOCKA_0=0.25 In_CLOCKA_1=0.5 In2_CLOCKA_0=-0.25 In2_CLOCKA_1=0.75 Out_CLOCKA_1=0.5 "
         "Out2_CLOCKA_1=-0.5",
         "Out -0.0625000000 count 0 lastcount1 0 whichOutput 1 Out2 0.1750000000 lastcount2 3"},
        {"87 step count below 0 keeps positions", 87,
         "CLOCKAPHASE1=1 outp=1 ctrl=2 dual=2 count_CLOCKA_1=-2 lastcount1_CLOCKA_1=2 "
         "lastcount2_CLOCKA_1=1 whichOutput_CLOCKA_1=1 OutState_CLOCKA_1=5 Cbias=0.5 Cout=2 C1=4 "
         "C2=1 vref=1 cnt1=3 In_CLOCKA_0=0.25 In_CLOCKA_1=0.5 In2_CLOCKA_0=-0.25 In2_CLOCKA_1=0.75 "
         "Out_CLOCKA_1=0.5 Out2_CLOCKA_1=-0.5",
         "Out -0.0125000000 count -1 lastcount1 2 whichOutput 2 Out2 0.1000000000 lastcount2 1 "
         "OutState 5.0000000000 Reset -5.0000000000"},
        {"87 restart", 87,
         "CLOCKAPHASE1=1 outp=1 ctrl=2 dual=1 count_CLOCKA_1=1 lastcount1_CLOCKA_1=1 "
         "Reset_CLOCKA_1=5 OutState_CLOCKA_1=5 Cbias=0.5 Cout=2 C1=4 C2=1 vref=1 cnt1=3 "
         "In_CLOCKA_0=0.25 In_CLOCKA_1=0.5 In2_CLOCKA_0=-0.25 In2_CLOCKA_1=0.75 Out_CLOCKA_1=0.5 "
         "Out2_CLOCKA_1=-0.5",
         "Out -0.0125000000 count -2 lastcount1 2 whichOutput 1 OutState 5.0000000000 Reset "
         "-5.0000000000"},
        {"87 position beyond the table", 87,
         "CLOCKAPHASE1=1 outp=1 ctrl=1 dual=1 count_CLOCKA_1=299 cnt1=400 Cbias=0.5 Cout=2 C1=4 "
         "C2=1 vref=1 cnt1=3 In_CLOCKA_0=0.25 In_CLOCKA_1=0.5 In2_CLOCKA_0=-0.25 In2_CLOCKA_1=0.75 "
         "Out_CLOCKA_1=0.5 Out2_CLOCKA_1=-0.5",
         "Out -0.0625000000 count 300 lastcount1 300 whichOutput 2"},
        {"87 limited", 87,
         "CLOCKAPHASE1=1 outp=1 ctrl=1 dual=1 count_CLOCKA_1=200 cnt1=400 In_CLOCKA_1=1 Cout=1",
         "Out 4.0000000000 count 201 lastcount1 201 whichOutput 2"},
    };
    const Texts texts{{"vtable_load", Ramp()}};
    for (const Case& c : cases)
        EXPECT_EQ(Exec(c.id, c.inputs, texts), c.expected) << "id " << c.id << ": " << c.what;
}

TEST(TableModels2, MissingTableReadsAsZero) {
    EXPECT_EQ(Exec(120, "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=1"), "Out -0.2500000000");
    EXPECT_EQ(Exec(136, "CLOCKAPHASE1=1 Cbias=1 Cout=8 In_CLOCKA_2=1", {{"vtable_load", "junk"}}),
              "Out -0.3750000000");
    EXPECT_EQ(Exec(110, "CLOCKAPHASE1=1 Cbias=1 Cout=2 cnt1=3"),
              "Out -1.0000000000 count 1 resetdetected 0");
}

TEST(TableModels2, CounterGeneratorRunsThroughItsCount) {
    Feedback f(110, "outp=1 dual=2 cnt1=3 Cbias=0 Cout=1 Cbiasb=0 Coutb=1",
               {{"vtable_load", Ramp()}});
    f.Init("count", 3);
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=1", "Out 0.0000000000 count 0 resetdetected 0 Out2 3.0000000000"},
        {"CLOCKAPHASE1=0", "Out 0.0000000000 count 0 resetdetected 0 Out2 3.0000000000"},
        {"CLOCKAPHASE1=1", "Out 0.2000000000 count 1 resetdetected 0 Out2 3.0000000000"},
        {"CLOCKAPHASE1=0", "Out 0.2000000000 count 1 resetdetected 0 Out2 3.0000000000"},
        {"CLOCKAPHASE1=1", "Out 0.4000000000 count 2 resetdetected 0 Out2 3.0000000000"},
        {"CLOCKAPHASE1=0", "Out 0.4000000000 count 2 resetdetected 0 Out2 3.0000000000"},
        {"CLOCKAPHASE1=1", "Out 0.6000000000 count 3 resetdetected 0 Out2 3.0000000000"},
        {"CLOCKAPHASE1=0", "Out 0.6000000000 count 3 resetdetected 0 Out2 3.0000000000"},
        {"CLOCKAPHASE1=1", "Out 0.0000000000 count 0 resetdetected 0 Out2 3.0000000000"},
        {"CLOCKAPHASE1=0", "Out 0.0000000000 count 0 resetdetected 0 Out2 3.0000000000"},
        {"CLOCKAPHASE1=1", "Out 0.2000000000 count 1 resetdetected 0 Out2 3.0000000000"},
        {"CLOCKAPHASE1=0", "Out 0.2000000000 count 1 resetdetected 0 Out2 3.0000000000"},
    };
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

TEST(TableModels2, TriggeredGeneratorRestartsAfterARisingCrossing) {
    Feedback f(135, "outp=1 ctrl=2 hyst=1 dual=2 cnt1=3 Cbias=0 Cout=1", {{"vtable_load", Ramp()}});
    f.Init("count", 3);
    f.Init("whichOutput", 2);
    f.Init("OutState", -5);
    f.Init("Reset", -5);
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 3 whichOutput 2 Out2 0.0000000000 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 0 whichOutput 1 Out2 0.0000000000 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 0 whichOutput 1 Out2 0.0000000000 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 1 whichOutput 2 Out2 0.3000000000 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 1 whichOutput 2 Out2 0.3000000000 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=0.5",
         "Out 0.6000000000 count 2 whichOutput 1 Out2 0.3000000000 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=0.5",
         "Out 0.6000000000 count 2 whichOutput 1 Out2 0.3000000000 OutState 5.0000000000 Reset "
         "5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=-0.5",
         "Out 0.6000000000 count -2 whichOutput 1 Out2 0.9000000000 OutState 5.0000000000 Reset "
         "-5.0000000000"},
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=-0.5",
         "Out 0.6000000000 count -2 whichOutput 1 Out2 0.9000000000 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=-0.5",
         "Out 0.6000000000 count -1 whichOutput 2 Out2 0.9000000000 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=-0.5",
         "Out 0.6000000000 count -1 whichOutput 2 Out2 0.9000000000 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 0 whichOutput 1 Out2 0.9000000000 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 0 whichOutput 1 Out2 0.9000000000 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 1 whichOutput 2 Out2 0.3000000000 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 1 whichOutput 2 Out2 0.3000000000 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=-0.5",
         "Out 0.6000000000 count 2 whichOutput 1 Out2 0.3000000000 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=-0.5",
         "Out 0.6000000000 count 2 whichOutput 1 Out2 0.3000000000 OutState -5.0000000000 Reset "
         "-5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=-0.5",
         "Out 0.6000000000 count 3 whichOutput 2 Out2 0.9000000000 OutState -5.0000000000 Reset "
         "-5.0000000000"},
    };
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

TEST(TableModels2, SteppedGainRestartsAfterARisingCrossing) {
    Feedback f(87,
               "outp=1 ctrl=2 hyst=1 dual=2 cnt1=3 Cbias=0 Cout=1 In_CLOCKA_1=1 In2_CLOCKA_1=-1",
               {{"vtable_load", Ramp()}});
    f.Init("count", 3);
    f.Init("whichOutput", 2);
    f.Init("OutState", -5);
    f.Init("Reset", -5);
    const std::pair<const char*, const char*> steps[] = {
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 3 lastcount1 0 whichOutput 2 Out2 0.0000000000 lastcount2 0 "
         "OutState -5.0000000000 Reset -5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 0 lastcount1 0 whichOutput 1 Out2 -0.0000000000 lastcount2 0 "
         "OutState -5.0000000000 Reset -5.0000000000"},
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 0 lastcount1 0 whichOutput 1 Out2 -0.0000000000 lastcount2 0 "
         "OutState -5.0000000000 Reset -5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 1 lastcount1 0 whichOutput 2 Out2 -0.1000000000 lastcount2 1 "
         "OutState -5.0000000000 Reset -5.0000000000"},
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 1 lastcount1 0 whichOutput 2 Out2 -0.1000000000 lastcount2 1 "
         "OutState -5.0000000000 Reset -5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=0.5",
         "Out 0.2000000000 count 2 lastcount1 2 whichOutput 1 Out2 -0.1000000000 lastcount2 1 "
         "OutState -5.0000000000 Reset -5.0000000000"},
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=0.5",
         "Out 0.2000000000 count 2 lastcount1 2 whichOutput 1 Out2 -0.1000000000 lastcount2 1 "
         "OutState 5.0000000000 Reset 5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=-0.5",
         "Out 0.2000000000 count -2 lastcount1 2 whichOutput 1 Out2 -0.3000000000 lastcount2 3 "
         "OutState 5.0000000000 Reset -5.0000000000"},
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=-0.5",
         "Out 0.2000000000 count -2 lastcount1 2 whichOutput 1 Out2 -0.3000000000 lastcount2 3 "
         "OutState -5.0000000000 Reset -5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=-0.5",
         "Out 0.2000000000 count -1 lastcount1 2 whichOutput 2 Out2 -0.3000000000 lastcount2 3 "
         "OutState -5.0000000000 Reset -5.0000000000"},
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=-0.5",
         "Out 0.2000000000 count -1 lastcount1 2 whichOutput 2 Out2 -0.3000000000 lastcount2 3 "
         "OutState -5.0000000000 Reset -5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 0 lastcount1 0 whichOutput 1 Out2 -0.3000000000 lastcount2 3 "
         "OutState -5.0000000000 Reset -5.0000000000"},
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 0 lastcount1 0 whichOutput 1 Out2 -0.3000000000 lastcount2 3 "
         "OutState -5.0000000000 Reset -5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 1 lastcount1 0 whichOutput 2 Out2 -0.1000000000 lastcount2 1 "
         "OutState -5.0000000000 Reset -5.0000000000"},
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=-0.5",
         "Out 0.0000000000 count 1 lastcount1 0 whichOutput 2 Out2 -0.1000000000 lastcount2 1 "
         "OutState -5.0000000000 Reset -5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=-0.5",
         "Out 0.2000000000 count 2 lastcount1 2 whichOutput 1 Out2 -0.1000000000 lastcount2 1 "
         "OutState -5.0000000000 Reset -5.0000000000"},
        {"CLOCKAPHASE1=0 Control_CLOCKA_2=-0.5",
         "Out 0.2000000000 count 2 lastcount1 2 whichOutput 1 Out2 -0.1000000000 lastcount2 1 "
         "OutState -5.0000000000 Reset -5.0000000000"},
        {"CLOCKAPHASE1=1 Control_CLOCKA_2=-0.5",
         "Out 0.2000000000 count 3 lastcount1 2 whichOutput 2 Out2 -0.3000000000 lastcount2 3 "
         "OutState -5.0000000000 Reset -5.0000000000"},
    };
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}
