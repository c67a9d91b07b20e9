// The I/O cells of the 5 V and 3.3 V ranges, the digital output pins and the empty model
// (ids 138 to 151).
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <utility>

using namespace simtest;

// Checks the cell models by feeding them text inputs and comparing their text outputs, in two
// ways. The table test covers single calls: a case that depends on an earlier sample passes it in
// as an input whose name ends in _CLOCKA_1, so its rows don't build on each other. The two tests
// after it drive one model through a Feedback object, which carries results from step to step, so
// there the order of the steps is part of the expectation. Together they pin down both the branch
// choice and limits of one call and the build-up of the two-stage filter over time.
TEST(IoCellModels2, EveryBranchOfOneCall) {
    // A row holds a label, the model id, the inputs as name=value pairs and the expected text.
    // Spacing and digits in the last column are data: some results are a plain 0, a blank or start
    // with a space. Model 143 shows the analog rule of the 5 V cells: In 1 gives 2 + 1/2 = 2.5 and
    // 2 - 1/2 = 1.5, while from a magnitude of 4 one pin carries the magnitude, capped at 5, and
    // the other is 0. Models 145 to 148 centre on 1.5 instead. An input such as 102 forces both of
    // these pins to 2.
    CheckCases({
        {"143 analog 1", 143, "mode=1 In_CLOCKA_0=1", "Out_pos 2.5000000000 Out_neg 1.5000000000"},
        {"143 analog 4.5", 143, "mode=1 In_CLOCKA_0=4.5",
         "Out_pos 4.5000000000 Out_neg 0.0000000000"},
        {"143 analog 7", 143, "mode=1 In_CLOCKA_0=7", "Out_pos 5.0000000000 Out_neg 0.0000000000"},
        {"143 analog -6", 143, "mode=1 In_CLOCKA_0=-6",
         "Out_pos 0.0000000000 Out_neg 5.0000000000"},
        {"143 analog -4.5", 143, "mode=1 In_CLOCKA_0=-4.5",
         "Out_pos 0.0000000000 Out_neg 4.5000000000"},
        {"143 analog 102", 143, "mode=1 In_CLOCKA_0=102",
         "Out_pos 2.0000000000 Out_neg 2.0000000000"},
        {"143 analog 4", 143, "mode=1 In_CLOCKA_0=4", "Out_pos 4.0000000000 Out_neg 0.0000000000"},
        {"143 analog -4", 143, "mode=1 In_CLOCKA_0=-4",
         "Out_pos 0.0000000000 Out_neg 4.0000000000"},
        {"143 analog 0", 143, "mode=1 In_CLOCKA_0=0", "Out_pos 2.0000000000 Out_neg 2.0000000000"},
        {"143 digital 0", 143, "mode=0 In_CLOCKA_0=0", "Out_pos 0.0000000000 Out_neg 5.0000000000"},
        {"143 digital 0.5", 143, "mode=0 In_CLOCKA_0=0.5",
         "Out_pos 5.0000000000 Out_neg 0.0000000000"},
        {"143 digital -1", 143, "mode=0 In_CLOCKA_0=-1",
         "Out_pos 0.0000000000 Out_neg 5.0000000000"},
        {"143 digital 102", 143, "mode=0 In_CLOCKA_0=102",
         "Out_pos 2.0000000000 Out_neg 2.0000000000"},
        {"138 status 0 gives zeros", 138, "status=0 mode=2 In_CLOCKA_0=1 sample_rate=1000 Faa=100",
         "Out_pos 0.0000000000 Out_neg 0.0000000000 A1out 0.0000000000 A2out 0.0000000000"},
        {"138 mode 1 analog", 138, "status=1 mode=1 In_CLOCKA_0=1",
         "Out_pos 2.5000000000 Out_neg 1.5000000000 A1out 0.0000000000 A2out 0.0000000000"},
        {"138 mode 3 digital", 138, "status=1 mode=3 In_CLOCKA_0=-1",
         "Out_pos 0.0000000000 Out_neg 5.0000000000 A1out 0.0000000000 A2out 0.0000000000"},
        {"138 mode 2 filter", 138,
         "status=1 mode=2 In_CLOCKA_0=1 sample_rate=1000 Faa=100 A1out_CLOCKA_1=-0.5 "
         "A2out_CLOCKA_1=0.25",
         "Out_pos 2.5000000000 Out_neg 1.5000000000 A1out -1.0000000000 A2out 1.0000000000"},
        {"138 mode 2 forced level counts as 0", 138,
         "status=1 mode=2 In_CLOCKA_0=102 sample_rate=1000 Faa=100 A1out_CLOCKA_1=-0.5 "
         "A2out_CLOCKA_1=0.25",
         "Out_pos 2.0000000000 Out_neg 2.0000000000 A1out -0.0000000000 A2out 0.0000000000"},
        {"138 mode 2 fc capped by the sample rate", 138,
         "status=1 mode=2 In_CLOCKA_0=1 sample_rate=100 Faa=300",
         "Out_pos 2.5000000000 Out_neg 1.5000000000 A1out -1.0000000000 A2out 1.0000000000"},
        {"138 mode 2 pins limited", 138,
         "status=1 mode=2 In_CLOCKA_0=0 sample_rate=1000 Faa=470 A2out_CLOCKA_1=30",
         "Out_pos 2.0000000000 Out_neg 2.0000000000 A1out 0.0000000000 A2out 0.0000000000"},
        {"138 corner for Faa 21", 138, "status=1 mode=2 In_CLOCKA_0=1 sample_rate=1000000 Faa=21",
         "Out_pos 2.0003080689 Out_neg 1.9996919311 A1out -0.0248221238 A2out 0.0006161378"},
        {"138 corner for Faa 21.5", 138,
         "status=1 mode=2 In_CLOCKA_0=1 sample_rate=1000000 Faa=21.5",
         "Out_pos 2.0051501465 Out_neg 1.9948498535 A1out -0.1014903595 A2out 0.0103002931"},
        {"138 corner for Faa 500", 138, "status=1 mode=2 In_CLOCKA_0=1 sample_rate=1000000 Faa=500",
         "Out_pos 2.4539531735 Out_neg 1.5460468265 A1out -0.9528411971 A2out 0.9079063469"},
        {"138 corner for Faa -3", 138, "status=1 mode=2 In_CLOCKA_0=1 sample_rate=1000000 Faa=-3",
         "Out_pos 2.0003080689 Out_neg 1.9996919311 A1out -0.0248221238 A2out 0.0006161378"},
        {"138 corner for Faa 468.5", 138,
         "status=1 mode=2 In_CLOCKA_0=1 sample_rate=1000000 Faa=468.5",
         "Out_pos 2.4494631535 Out_neg 1.5505368465 A1out -0.9481172432 A2out 0.8989263069"},
        {"138 corner for Faa 468.6", 138,
         "status=1 mode=2 In_CLOCKA_0=1 sample_rate=1000000 Faa=468.6",
         "Out_pos 2.4539531735 Out_neg 1.5460468265 A1out -0.9528411971 A2out 0.9079063469"},
        {"138 corner for Faa 45", 138, "status=1 mode=2 In_CLOCKA_0=1 sample_rate=1000000 Faa=45",
         "Out_pos 2.0051501465 Out_neg 1.9948498535 A1out -0.1014903595 A2out 0.0103002931"},
        {"138 corner for Faa 45.1", 138,
         "status=1 mode=2 In_CLOCKA_0=1 sample_rate=1000000 Faa=45.1",
         "Out_pos 2.0131364788 Out_neg 1.9868635212 A1out -0.1620893505 A2out 0.0262729575"},
        {"139 output mux 1", 139, "mode=2 status=1 mux=1 In_CLOCKA_0=1",
         "Out_A_pos 2.5000000000 Out_A_neg 1.5000000000"},
        {"139 input differential mux 1", 139,
         "mode=1 mux=1 diff=1 In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 In_B_pos_CLOCKA_0=3 "
         "In_B_neg_CLOCKA_0=6 In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 In_D_pos_CLOCKA_0=2.25 "
         "In_D_neg_CLOCKA_0=2",
         "Out 1.5000000000 A1out 0.0000000000"},
        {"141 output mux 1", 141, "mode=2 mux=1 In_CLOCKA_0=-1",
         "Out_A_pos 1.5000000000 Out_A_neg 2.5000000000"},
        {"141 input mux 1", 141,
         "mode=1 mux=1 In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 In_B_pos_CLOCKA_0=3 "
         "In_B_neg_CLOCKA_0=6 In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 In_D_pos_CLOCKA_0=2.25 "
         "In_D_neg_CLOCKA_0=2",
         "Out 1.5000000000"},
        {"139 output mux 2", 139, "mode=2 status=1 mux=2 In_CLOCKA_0=1",
         "Out_B_pos 2.5000000000 Out_B_neg 1.5000000000"},
        {"139 input differential mux 2", 139,
         "mode=1 mux=2 diff=1 In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 In_B_pos_CLOCKA_0=3 "
         "In_B_neg_CLOCKA_0=6 In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 In_D_pos_CLOCKA_0=2.25 "
         "In_D_neg_CLOCKA_0=2",
         "Out -2.0000000000 A1out 0.0000000000"},
        {"141 output mux 2", 141, "mode=2 mux=2 In_CLOCKA_0=-1",
         "Out_B_pos 1.5000000000 Out_B_neg 2.5000000000"},
        {"141 input mux 2", 141,
         "mode=1 mux=2 In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 In_B_pos_CLOCKA_0=3 "
         "In_B_neg_CLOCKA_0=6 In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 In_D_pos_CLOCKA_0=2.25 "
         "In_D_neg_CLOCKA_0=2",
         "Out -2.0000000000"},
        {"139 output mux 3", 139, "mode=2 status=1 mux=3 In_CLOCKA_0=1",
         "Out_C_pos 2.5000000000 Out_C_neg 1.5000000000"},
        {"139 input differential mux 3", 139,
         "mode=1 mux=3 diff=1 In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 In_B_pos_CLOCKA_0=3 "
         "In_B_neg_CLOCKA_0=6 In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 In_D_pos_CLOCKA_0=2.25 "
         "In_D_neg_CLOCKA_0=2",
         "Out -0.5000000000 A1out 0.0000000000"},
        {"141 output mux 3", 141, "mode=2 mux=3 In_CLOCKA_0=-1",
         "Out_C_pos 1.5000000000 Out_C_neg 2.5000000000"},
        {"141 input mux 3", 141,
         "mode=1 mux=3 In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 In_B_pos_CLOCKA_0=3 "
         "In_B_neg_CLOCKA_0=6 In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 In_D_pos_CLOCKA_0=2.25 "
         "In_D_neg_CLOCKA_0=2",
         "Out -0.5000000000"},
        {"139 output mux 7", 139, "mode=2 status=1 mux=7 In_CLOCKA_0=1",
         "Out_D_pos 2.5000000000 Out_D_neg 1.5000000000"},
        {"139 input differential mux 7", 139,
         "mode=1 mux=7 diff=1 In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 In_B_pos_CLOCKA_0=3 "
         "In_B_neg_CLOCKA_0=6 In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 In_D_pos_CLOCKA_0=2.25 "
         "In_D_neg_CLOCKA_0=2",
         "Out 0.2500000000 A1out 0.0000000000"},
        {"141 output mux 7", 141, "mode=2 mux=7 In_CLOCKA_0=-1",
         "Out_D_pos 1.5000000000 Out_D_neg 2.5000000000"},
        {"141 input mux 7", 141,
         "mode=1 mux=7 In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 In_B_pos_CLOCKA_0=3 "
         "In_B_neg_CLOCKA_0=6 In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 In_D_pos_CLOCKA_0=2.25 "
         "In_D_neg_CLOCKA_0=2",
         "Out 0.2500000000"},
        {"139 output status 2 gives zeros", 139, "mode=2 status=2 mux=2 In_CLOCKA_0=1",
         "Out_B_pos 0.0000000000 Out_B_neg 0.0000000000"},
        {"139 single-ended positive pin", 139,
         "mode=1 mux=1 diff=2 pin=1 In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 In_B_pos_CLOCKA_0=3 "
         "In_B_neg_CLOCKA_0=6 In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 In_D_pos_CLOCKA_0=2.25 "
         "In_D_neg_CLOCKA_0=2",
         "Out 0.5000000000 A1out 0.0000000000"},
        {"139 single-ended negative pin", 139,
         "mode=1 mux=1 diff=2 pin=2 In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 In_B_pos_CLOCKA_0=3 "
         "In_B_neg_CLOCKA_0=6 In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 In_D_pos_CLOCKA_0=2.25 "
         "In_D_neg_CLOCKA_0=2",
         "Out -1.0000000000 A1out 0.0000000000"},
        {"139 gain G 96 is 64", 139,
         "mode=1 mux=4 diff=1 chop=2 G=96 In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 "
         "In_B_pos_CLOCKA_0=3 In_B_neg_CLOCKA_0=6 In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 "
         "In_D_pos_CLOCKA_0=2.25 In_D_neg_CLOCKA_0=2",
         "Out 4.0000000000 A1out 0.0000000000"},
        {"139 gain G 96.5 is 128", 139,
         "mode=1 mux=4 diff=1 chop=3 G=96.5 In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 "
         "In_B_pos_CLOCKA_0=3 In_B_neg_CLOCKA_0=6 In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 "
         "In_D_pos_CLOCKA_0=2.25 In_D_neg_CLOCKA_0=2",
         "Out 4.0000000000 A1out 0.0000000000"},
        {"139 gain G 30 is 32", 139,
         "mode=1 mux=4 diff=1 chop=2 G=30 In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 "
         "In_B_pos_CLOCKA_0=3 In_B_neg_CLOCKA_0=6 In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 "
         "In_D_pos_CLOCKA_0=2.25 In_D_neg_CLOCKA_0=2",
         "Out 4.0000000000 A1out 0.0000000000"},
        {"139 gain G 10 is 16", 139,
         "mode=1 mux=4 diff=1 chop=2 G=10 In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 "
         "In_B_pos_CLOCKA_0=3 In_B_neg_CLOCKA_0=6 In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 "
         "In_D_pos_CLOCKA_0=2.25 In_D_neg_CLOCKA_0=2",
         "Out 4.0000000000 A1out 0.0000000000"},
        {"139 chop 1 no gain", 139,
         "mode=1 mux=4 diff=1 chop=1 G=100 In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 "
         "In_B_pos_CLOCKA_0=3 In_B_neg_CLOCKA_0=6 In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 "
         "In_D_pos_CLOCKA_0=2.25 In_D_neg_CLOCKA_0=2",
         "Out 0.2500000000 A1out 0.0000000000"},
        {"139 filtered", 139,
         "mode=1 mux=1 diff=1 filt=2 sample_rate=1000 Faa=200 A1out_CLOCKA_1=-1 Out_CLOCKA_1=1.2 "
         "In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 In_B_pos_CLOCKA_0=3 In_B_neg_CLOCKA_0=6 "
         "In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 In_D_pos_CLOCKA_0=2.25 In_D_neg_CLOCKA_0=2",
         "Out 1.5000000000 A1out -1.5000000000"},
        {"139 output limited to 4", 139,
         "mode=1 mux=1 diff=1 chop=2 G=10 In_A_pos_CLOCKA_0=2.5 In_A_neg_CLOCKA_0=1 "
         "In_B_pos_CLOCKA_0=3 In_B_neg_CLOCKA_0=6 In_C_pos_CLOCKA_0=-1 In_C_neg_CLOCKA_0=0.5 "
         "In_D_pos_CLOCKA_0=2.25 In_D_neg_CLOCKA_0=2",
         "Out 4.0000000000 A1out 0.0000000000"},
        {"140 mode 2", 140,
         "mode=2 status=1 diff=1 In_CLOCKA_0=-1 In_pos_CLOCKA_0=2 In_neg_CLOCKA_0=1.5",
         "Out_pos 1.5000000000 Out_neg 2.5000000000"},
        {"140 mode 1", 140,
         "mode=1 status=1 diff=1 In_CLOCKA_0=-1 In_pos_CLOCKA_0=2 In_neg_CLOCKA_0=1.5",
         "Out 0.5000000000 A1out 0.0000000000"},
        {"140 status 2 output zeros", 140, "mode=2 status=2 In_CLOCKA_0=1",
         "Out_pos 0.0000000000 Out_neg 0.0000000000"},
        {"140 single-ended takes the positive pin", 140,
         "mode=1 diff=2 pin=2 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=1",
         "Out 0.5000000000 A1out 0.0000000000"},
        {"140 filtered with gain", 140,
         "mode=1 diff=1 chop=2 G=20 filt=2 sample_rate=2000 Faa=100 A1out_CLOCKA_1=0.1 "
         "Out_CLOCKA_1=-0.1 In_pos_CLOCKA_0=2.01 In_neg_CLOCKA_0=2",
         "Out 0.1600000000 A1out -0.1600000000"},
        {"142 output", 142, "mode=2 In_CLOCKA_0=0.5", "Out_pos 2.2500000000 Out_neg 1.7500000000"},
        {"142 input limited pins", 142, "mode=1 In_pos_CLOCKA_0=7 In_neg_CLOCKA_0=-1",
         "Out 4.0000000000"},
        {"142 input", 142, "mode=3 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=1.75", "Out 0.7500000000"},
        {"144 dout 1 pol 2", 144,
         "dout1=1 pol_dout1=2 dout2=1 pol_dout2=2 In1_CLOCKA_0=0.5 In2_CLOCKB_0=-0.5 "
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 CLOCKCPHASE1=1 In3_CLOCKC_0=1",
         "Dout1 0.0000000000 Dout2 0.0000000000"},
        {"144 dout 4 pol 2", 144,
         "dout1=4 pol_dout1=2 dout2=4 pol_dout2=2 In1_CLOCKA_0=0.5 In2_CLOCKB_0=-0.5 "
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 CLOCKCPHASE1=1 In3_CLOCKC_0=1",
         "Dout1 3.3000000000 Dout2 3.3000000000"},
        {"144 dout 2 pol 1", 144,
         "dout1=2 pol_dout1=1 dout2=2 pol_dout2=1 In1_CLOCKA_0=0.5 In2_CLOCKB_0=-0.5 "
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 CLOCKCPHASE1=1 In3_CLOCKC_0=1",
         "Dout1 3.3000000000 Dout2 0.0000000000"},
        {"144 dout 2 pol 2", 144,
         "dout1=2 pol_dout1=2 dout2=2 pol_dout2=2 In1_CLOCKA_0=0.5 In2_CLOCKB_0=-0.5 "
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 CLOCKCPHASE1=1 In3_CLOCKC_0=1",
         "Dout1 0.0000000000 Dout2 3.3000000000"},
        {"144 dout 3 pol 1", 144,
         "dout1=3 pol_dout1=1 dout2=3 pol_dout2=1 In1_CLOCKA_0=0.5 In2_CLOCKB_0=-0.5 "
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 CLOCKCPHASE1=1 In3_CLOCKC_0=1",
         "Dout1 3.3000000000 Dout2 0.0000000000"},
        {"144 dout 3 pol 2", 144,
         "dout1=3 pol_dout1=2 dout2=3 pol_dout2=2 In1_CLOCKA_0=0.5 In2_CLOCKB_0=-0.5 "
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 CLOCKCPHASE1=1 In3_CLOCKC_0=1",
         "Dout1 0.0000000000 Dout2 3.3000000000"},
        {"144 dout 5 pol 1", 144,
         "dout1=5 pol_dout1=1 dout2=5 pol_dout2=1 In1_CLOCKA_0=0.5 In2_CLOCKB_0=-0.5 "
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 CLOCKCPHASE1=1 In3_CLOCKC_0=1",
         "Dout1 3.3000000000 Dout2 3.3000000000"},
        {"144 dout 5 pol 2", 144,
         "dout1=5 pol_dout1=2 dout2=5 pol_dout2=2 In1_CLOCKA_0=0.5 In2_CLOCKB_0=-0.5 "
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 CLOCKCPHASE1=1 In3_CLOCKC_0=1",
         "Dout1 0.0000000000 Dout2 0.0000000000"},
        {"144 dout 0 pol 2", 144,
         "dout1=0 pol_dout1=2 dout2=0 pol_dout2=2 In1_CLOCKA_0=0.5 In2_CLOCKB_0=-0.5 "
         "CLOCKAPHASE1=1 CLOCKBPHASE1=0 CLOCKCPHASE1=1 In3_CLOCKC_0=1",
         "Dout1 3.3000000000 Dout2 3.3000000000"},
        {"145 mode 1 off", 145,
         "mode=1 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 "
         "In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 0 Out_neg 0"},
        {"145 mode 2 type 1 unlimited", 145, "mode=2 type=1 In_pos_CLOCKA_0=3.3 In_neg_CLOCKA_0=-1",
         "Out_pos 0.0000000000 Out_neg 0.0000000000 Out 3.3000000000"},
        {"145 mode 2 sampled wires 1", 145,
         "mode=2 type=2 isp=1 CLOCKAPHASE1=0 wires=1 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 "
         "In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 "
         "Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 2.0000000000 Out_neg 1.0000000000 Out 1.0000000000"},
        {"145 mode 2 sampled wires 2", 145,
         "mode=2 type=2 isp=1 CLOCKAPHASE1=0 wires=2 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 "
         "In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 "
         "Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 1.0000000000 Out_neg 2.0000000000 Out -1.0000000000"},
        {"145 mode 2 sampled wires 3", 145,
         "mode=2 type=2 isp=1 CLOCKAPHASE1=0 wires=3 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 "
         "In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 "
         "Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 1.7500000000 Out_neg 1.2500000000 Out 0.5000000000"},
        {"145 mode 2 sampled wires 4", 145,
         "mode=2 type=2 isp=1 CLOCKAPHASE1=0 wires=4 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 "
         "In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 "
         "Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 1.2500000000 Out_neg 1.7500000000 Out -0.5000000000"},
        {"145 mode 2 sampled hold limited", 145,
         "mode=2 type=2 isp=2 CLOCKAPHASE1=0 wires=1 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 "
         "In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 "
         "Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 3.0000000000 Out_neg 0.0000000000 Out 3.0000000000"},
        {"145 mode 2 sampled isp 2 in phase 1", 145,
         "mode=2 type=2 isp=2 CLOCKAPHASE1=1 wires=2 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 "
         "In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 "
         "Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 1.0000000000 Out_neg 2.0000000000 Out -1.0000000000"},
        {"145 mode 2 other type", 145, "mode=2 type=3 In_pos_CLOCKA_0=3.3 In_neg_CLOCKA_0=0",
         "Out_pos 3.0000000000 Out_neg 0.0000000000 Out 3.0000000000"},
        {"145 mode 4", 145,
         "mode=4 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 "
         "In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 2.6250000000 Out_neg 0.3750000000"},
        {"145 mode 3 type 1", 145, "mode=3 type=1 In_CLOCKA_0=3.2",
         "Out_pos 3.2000000000 Out_neg 0.0000000000"},
        {"145 mode 3 type 1 low", 145, "mode=3 type=1 In_CLOCKA_0=-5",
         "Out_pos 0.0000000000 Out_neg 3.3000000000"},
        {"145 mode 3 type 1 mid", 145, "mode=3 type=1 In_CLOCKA_0=-1",
         "Out_pos 1.0000000000 Out_neg 2.0000000000"},
        {"145 mode 3 type 2 sampling", 145,
         "mode=3 type=2 isp=1 CLOCKAPHASE1=0 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 "
         "In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 "
         "Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 1.7500000000 Out_neg 1.2500000000"},
        {"145 mode 3 type 2 forced level reads 0", 145,
         "mode=3 type=2 isp=1 CLOCKAPHASE1=0 In_CLOCKA_1=101",
         "Out_pos 1.5000000000 Out_neg 1.5000000000"},
        {"145 mode 3 type 2 holding", 145,
         "mode=3 type=2 isp=1 CLOCKAPHASE1=1 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 "
         "In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 "
         "Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 1.8750000000 Out_neg 1.1250000000"},
        {"145 mode 3 type 3", 145,
         "mode=3 type=3 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 In_pos_CLOCKA_1=2 "
         "In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 Out_neg_CLOCKA_1=1.25 "
         "Out_CLOCKA_1=5",
         "Out_pos 1.5000000000 Out_neg 1.5000000000"},
        {"145 mode 3 digital", 145, "mode=3 type=4 In_CLOCKA_0=0.1",
         "Out_pos 3.3000000000 Out_neg 0.0000000000"},
        {"145 mode 3 digital forced", 145, "mode=3 type=4 In_CLOCKA_0=103.3",
         "Out_pos 3.3000000000 Out_neg 3.3000000000"},
        {"145 mode 6 empty", 145,
         "mode=6 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 "
         "In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         ""},
        {"146 mode 1 off", 146,
         "mode=1 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 "
         "In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 0 Out_neg 0"},
        {"146 mode 2 type 1 unlimited", 146, "mode=2 type=1 In_pos_CLOCKA_0=3.3 In_neg_CLOCKA_0=-1",
         "Out_pos 0.0000000000 Out_neg 0.0000000000 Out 3.3000000000"},
        {"146 mode 2 sampled wires 1", 146,
         "mode=2 type=2 isp=1 CLOCKAPHASE1=0 wires=1 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 "
         "In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 "
         "Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 2.0000000000 Out_neg 1.0000000000 Out 1.0000000000"},
        {"146 mode 2 sampled wires 2", 146,
         "mode=2 type=2 isp=1 CLOCKAPHASE1=0 wires=2 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 "
         "In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 "
         "Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 1.0000000000 Out_neg 2.0000000000 Out -1.0000000000"},
        {"146 mode 2 sampled wires 3", 146,
         "mode=2 type=2 isp=1 CLOCKAPHASE1=0 wires=3 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 "
         "In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 "
         "Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 1.7500000000 Out_neg 1.2500000000 Out 0.5000000000"},
        {"146 mode 2 sampled wires 4", 146,
         "mode=2 type=2 isp=1 CLOCKAPHASE1=0 wires=4 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 "
         "In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 "
         "Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 1.2500000000 Out_neg 1.7500000000 Out -0.5000000000"},
        {"146 mode 2 sampled hold limited", 146,
         "mode=2 type=2 isp=2 CLOCKAPHASE1=0 wires=1 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 "
         "In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 "
         "Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 3.0000000000 Out_neg 0.0000000000 Out 3.0000000000"},
        {"146 mode 2 sampled isp 2 in phase 1", 146,
         "mode=2 type=2 isp=2 CLOCKAPHASE1=1 wires=2 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 "
         "In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 "
         "Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 1.0000000000 Out_neg 2.0000000000 Out -1.0000000000"},
        {"146 mode 2 other type", 146, "mode=2 type=3 In_pos_CLOCKA_0=3.3 In_neg_CLOCKA_0=0",
         "Out_pos 3.0000000000 Out_neg 0.0000000000 Out 3.0000000000"},
        {"146 mode 4", 146,
         "mode=4 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 "
         "In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 2.6250000000 Out_neg 0.3750000000"},
        {"146 mode 3 type 1", 146, "mode=3 type=1 In_CLOCKA_0=3.2",
         "Out_pos 3.2000000000 Out_neg 0.0000000000"},
        {"146 mode 3 type 1 low", 146, "mode=3 type=1 In_CLOCKA_0=-5",
         "Out_pos 0.0000000000 Out_neg 3.3000000000"},
        {"146 mode 3 type 1 mid", 146, "mode=3 type=1 In_CLOCKA_0=-1",
         "Out_pos 1.0000000000 Out_neg 2.0000000000"},
        {"146 mode 3 type 2 sampling", 146,
         "mode=3 type=2 isp=1 CLOCKAPHASE1=0 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 "
         "In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 "
         "Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 1.7500000000 Out_neg 1.2500000000"},
        {"146 mode 3 type 2 forced level reads 0", 146,
         "mode=3 type=2 isp=1 CLOCKAPHASE1=0 In_CLOCKA_1=101",
         "Out_pos 1.5000000000 Out_neg 1.5000000000"},
        {"146 mode 3 type 2 holding", 146,
         "mode=3 type=2 isp=1 CLOCKAPHASE1=1 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 "
         "In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 "
         "Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         "Out_pos 1.8750000000 Out_neg 1.1250000000"},
        {"146 mode 3 type 3", 146,
         "mode=3 type=3 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 In_pos_CLOCKA_1=2 "
         "In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 Out_neg_CLOCKA_1=1.25 "
         "Out_CLOCKA_1=5",
         "Out_pos 1.5000000000 Out_neg 1.5000000000"},
        {"146 mode 3 digital", 146, "mode=3 type=4 In_CLOCKA_0=0.1",
         "Out_pos 3.3000000000 Out_neg 0.0000000000"},
        {"146 mode 3 digital forced", 146, "mode=3 type=4 In_CLOCKA_0=103.3",
         "Out_pos 3.3000000000 Out_neg 3.3000000000"},
        {"146 mode 6 empty", 146,
         "mode=6 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 In_pos_CLOCKA_1=2 In_neg_CLOCKA_1=1 "
         "In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 Out_neg_CLOCKA_1=1.25 Out_CLOCKA_1=5",
         ""},
        {"145 mode 5 empty", 145,
         "mode=5 chopgain=3 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=0.25 In_pos_CLOCKA_1=2 "
         "In_neg_CLOCKA_1=1 In_CLOCKA_0=1 In_CLOCKA_1=0.5 Out_pos_CLOCKA_1=2 Out_neg_CLOCKA_1=1.25 "
         "Out_CLOCKA_1=5",
         ""},
        {"146 mode 5 chopgain 1", 146, "mode=5 chopgain=1 In_pos_CLOCKA_0=1.5 In_neg_CLOCKA_0=1.45",
         "Out_pos 0.0000000000 Out_neg 0.0000000000 Out 0.0500000000"},
        {"146 mode 5 chopgain 2", 146, "mode=5 chopgain=2 In_pos_CLOCKA_0=1.5 In_neg_CLOCKA_0=1.45",
         "Out_pos 0.0000000000 Out_neg 0.0000000000 Out 0.1581139000"},
        {"146 mode 5 chopgain 3", 146, "mode=5 chopgain=3 In_pos_CLOCKA_0=1.5 In_neg_CLOCKA_0=1.45",
         "Out_pos 0.0000000000 Out_neg 0.0000000000 Out 0.5000000000"},
        {"146 mode 5 chopgain 4", 146, "mode=5 chopgain=4 In_pos_CLOCKA_0=1.5 In_neg_CLOCKA_0=1.499",
         "Out_pos 0.0000000000 Out_neg 0.0000000000 Out 0.0316227800"},
        {"146 mode 5 chopgain 5", 146, "mode=5 chopgain=5 In_pos_CLOCKA_0=1.5 In_neg_CLOCKA_0=1.499",
         "Out_pos 0.0000000000 Out_neg 0.0000000000 Out 0.1000000000"},
        {"146 mode 5 chopgain 6", 146, "mode=5 chopgain=6 In_pos_CLOCKA_0=1.5 In_neg_CLOCKA_0=1.499",
         "Out_pos 0.0000000000 Out_neg 0.0000000000 Out 0.3162278000"},
        {"146 mode 5 chopgain 7, unclamped", 146,
         "mode=5 chopgain=7 In_pos_CLOCKA_0=1.5 In_neg_CLOCKA_0=1.499",
         "Out_pos 0.0000000000 Out_neg 0.0000000000 Out 1.0000000000"},
        {"146 mode 5 chopgain 8 is 1", 146, "mode=5 chopgain=8 In_pos_CLOCKA_0=1.5 In_neg_CLOCKA_0=1.499",
         "Out_pos 0.0000000000 Out_neg 0.0000000000 Out 0.0010000000"},
        {"146 mode 5 chopgain 7", 146, "mode=5 chopgain=7 In_pos_CLOCKA_0=1.5 In_neg_CLOCKA_0=1.45",
         "Out_pos 0.0000000000 Out_neg 0.0000000000 Out 3.0000000000"},
        {"146 mode 5 difference of 0.5 at chopgain 3", 146,
         "mode=5 chopgain=3 In_pos_CLOCKA_0=2 In_neg_CLOCKA_0=1.5",
         "Out_pos 0.0000000000 Out_neg 0.0000000000 Out 3.0000000000"},
        {"147 mode 1 off", 147,
         "mode=1 In_pos_CLOCKA_0=4 In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 "
         "In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 CLOCKBPHASE1=0",
         "Out_pos 0 Out_neg 0"},
        {"147 mode 2 type 1", 147,
         "mode=2 type=1 In_pos_CLOCKA_0=4 In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 "
         "In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 CLOCKBPHASE1=0",
         "Out 2.3000000000"},
        {"147 mode 2 digital inputs", 147,
         "mode=2 type=2 In_pos_CLOCKA_0=4 In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 "
         "In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 CLOCKBPHASE1=0",
         "Out1 3.3000000000 Out2 0.0000000000"},
        {"147 mode 2 digital inputs low", 147,
         "mode=2 type=2 In_pos_CLOCKA_0=1.5 In_neg_CLOCKA_0=1.6",
         "Out1 0.0000000000 Out2 3.3000000000"},
        {"147 mode 3 type 1", 147,
         "mode=3 type=1 In_pos_CLOCKA_0=4 In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 "
         "In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 CLOCKBPHASE1=0",
         "Out_pos 1.7500000000 Out_neg 1.2500000000"},
        {"147 mode 3 sources 1 1 pol 1", 147,
         "mode=3 type=2 se_top=1 se_bottom=1 pol_top=1 pol_bottom=1 In_pos_CLOCKA_0=4 "
         "In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 "
         "CLOCKBPHASE1=0",
         "Out_pos 3.3000000000 Out_neg 0.0000000000"},
        {"147 mode 3 sources 1 1 pol 2", 147,
         "mode=3 type=2 se_top=1 se_bottom=1 pol_top=2 pol_bottom=2 In_pos_CLOCKA_0=4 "
         "In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 "
         "CLOCKBPHASE1=0",
         "Out_pos 0.0000000000 Out_neg 3.3000000000"},
        {"147 mode 3 sources 2 2 pol 1", 147,
         "mode=3 type=2 se_top=2 se_bottom=2 pol_top=1 pol_bottom=1 In_pos_CLOCKA_0=4 "
         "In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 "
         "CLOCKBPHASE1=0",
         "Out_pos 3.3000000000 Out_neg 0.0000000000"},
        {"147 mode 3 sources 2 2 pol 2", 147,
         "mode=3 type=2 se_top=2 se_bottom=2 pol_top=2 pol_bottom=2 In_pos_CLOCKA_0=4 "
         "In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 "
         "CLOCKBPHASE1=0",
         "Out_pos 0.0000000000 Out_neg 3.3000000000"},
        {"147 mode 3 sources 3 3 pol 1", 147,
         "mode=3 type=2 se_top=3 se_bottom=3 pol_top=1 pol_bottom=1 In_pos_CLOCKA_0=4 "
         "In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 "
         "CLOCKBPHASE1=0",
         "Out_pos 0.0000000000 Out_neg 0.0000000000"},
        {"147 mode 3 sources 3 3 pol 2", 147,
         "mode=3 type=2 se_top=3 se_bottom=3 pol_top=2 pol_bottom=2 In_pos_CLOCKA_0=4 "
         "In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 "
         "CLOCKBPHASE1=0",
         "Out_pos 3.3000000000 Out_neg 3.3000000000"},
        {"147 mode 3 sources 4 0 pol 1", 147,
         "mode=3 type=2 se_top=4 se_bottom=0 pol_top=1 pol_bottom=1 In_pos_CLOCKA_0=4 "
         "In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 "
         "CLOCKBPHASE1=0",
         "Out_pos 0.0000000000 Out_neg 0.0000000000"},
        {"147 mode 3 sources 4 0 pol 2", 147,
         "mode=3 type=2 se_top=4 se_bottom=0 pol_top=2 pol_bottom=2 In_pos_CLOCKA_0=4 "
         "In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 "
         "CLOCKBPHASE1=0",
         "Out_pos 3.3000000000 Out_neg 3.3000000000"},
        {"147 mode 3 other type", 147,
         "mode=3 type=3 In_pos_CLOCKA_0=4 In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 "
         "In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 CLOCKBPHASE1=0",
         "Out_pos 1.5000000000 Out_neg 1.5000000000"},
        {"147 mode 5 empty", 147,
         "mode=5 In_pos_CLOCKA_0=4 In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 "
         "In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 CLOCKBPHASE1=0",
         ""},
        {"148 mode 1 off", 148,
         "mode=1 In_pos_CLOCKA_0=4 In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 "
         "In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 CLOCKBPHASE1=0",
         "Out_pos 0 Out_neg 0"},
        {"148 mode 2 type 1", 148,
         "mode=2 type=1 In_pos_CLOCKA_0=4 In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 "
         "In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 CLOCKBPHASE1=0",
         "Out 2.3000000000"},
        {"148 mode 2 digital inputs", 148,
         "mode=2 type=2 In_pos_CLOCKA_0=4 In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 "
         "In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 CLOCKBPHASE1=0",
         "Out1 3.3000000000 Out2 0.0000000000"},
        {"148 mode 2 digital inputs low", 148,
         "mode=2 type=2 In_pos_CLOCKA_0=1.5 In_neg_CLOCKA_0=1.6",
         "Out1 0.0000000000 Out2 3.3000000000"},
        {"148 mode 3 type 1", 148,
         "mode=3 type=1 In_pos_CLOCKA_0=4 In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 "
         "In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 CLOCKBPHASE1=0",
         "Out_pos 1.7500000000 Out_neg 1.2500000000"},
        {"148 mode 3 sources 1 1 pol 1", 148,
         "mode=3 type=2 se_top=1 se_bottom=1 pol_top=1 pol_bottom=1 In_pos_CLOCKA_0=4 "
         "In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 "
         "CLOCKBPHASE1=0",
         "Out_pos 3.3000000000 Out_neg 0.0000000000"},
        {"148 mode 3 sources 1 1 pol 2", 148,
         "mode=3 type=2 se_top=1 se_bottom=1 pol_top=2 pol_bottom=2 In_pos_CLOCKA_0=4 "
         "In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 "
         "CLOCKBPHASE1=0",
         "Out_pos 0.0000000000 Out_neg 3.3000000000"},
        {"148 mode 3 sources 2 2 pol 1", 148,
         "mode=3 type=2 se_top=2 se_bottom=2 pol_top=1 pol_bottom=1 In_pos_CLOCKA_0=4 "
         "In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 "
         "CLOCKBPHASE1=0",
         "Out_pos 3.3000000000 Out_neg 0.0000000000"},
        {"148 mode 3 sources 2 2 pol 2", 148,
         "mode=3 type=2 se_top=2 se_bottom=2 pol_top=2 pol_bottom=2 In_pos_CLOCKA_0=4 "
         "In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 "
         "CLOCKBPHASE1=0",
         "Out_pos 0.0000000000 Out_neg 3.3000000000"},
        {"148 mode 3 sources 3 3 pol 1", 148,
         "mode=3 type=2 se_top=3 se_bottom=3 pol_top=1 pol_bottom=1 In_pos_CLOCKA_0=4 "
         "In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 "
         "CLOCKBPHASE1=0",
         "Out_pos 0.0000000000 Out_neg 0.0000000000"},
        {"148 mode 3 sources 3 3 pol 2", 148,
         "mode=3 type=2 se_top=3 se_bottom=3 pol_top=2 pol_bottom=2 In_pos_CLOCKA_0=4 "
         "In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 "
         "CLOCKBPHASE1=0",
         "Out_pos 3.3000000000 Out_neg 3.3000000000"},
        {"148 mode 3 sources 4 0 pol 1", 148,
         "mode=3 type=2 se_top=4 se_bottom=0 pol_top=1 pol_bottom=1 In_pos_CLOCKA_0=4 "
         "In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 "
         "CLOCKBPHASE1=0",
         "Out_pos 0.0000000000 Out_neg 0.0000000000"},
        {"148 mode 3 sources 4 0 pol 2", 148,
         "mode=3 type=2 se_top=4 se_bottom=0 pol_top=2 pol_bottom=2 In_pos_CLOCKA_0=4 "
         "In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 "
         "CLOCKBPHASE1=0",
         "Out_pos 3.3000000000 Out_neg 3.3000000000"},
        {"148 mode 3 other type", 148,
         "mode=3 type=3 In_pos_CLOCKA_0=4 In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 "
         "In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 CLOCKBPHASE1=0",
         "Out_pos 1.5000000000 Out_neg 1.5000000000"},
        {"148 mode 5 empty", 148,
         "mode=5 In_pos_CLOCKA_0=4 In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 "
         "In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 CLOCKBPHASE1=0",
         ""},
        {"147 mode 4 empty", 147,
         "mode=4 chopgain=2 In_pos_CLOCKA_0=4 In_neg_CLOCKA_0=1 In_CLOCKA_0=0.5 In1_CLOCKA_0=0.5 "
         "In2_CLOCKA_0=-0.5 CLOCKAPHASE1=1 CLOCKBPHASE1=0",
         ""},
        {"148 mode 4 decade gain", 148, "mode=4 chopgain=2 In_pos_CLOCKA_0=1 In_neg_CLOCKA_0=0.5",
         "Out 1.5811390000"},
        {"148 mode 4 no gain", 148, "mode=4 chopgain=9 In_pos_CLOCKA_0=1 In_neg_CLOCKA_0=0.5",
         "Out 0.5000000000"},
        {"149 mode 1", 149, "mode=1 In_CLOCKA_0=1", "  "},
        {"149 output type 1 2", 149, "mode=3 type=1 In_CLOCKA_0=2", " Output 3.3000000000"},
        {"149 output type 1 1", 149, "mode=3 type=1 In_CLOCKA_0=1", " Output 2.5000000000"},
        {"149 output type 1 -2", 149, "mode=3 type=1 In_CLOCKA_0=-2", " Output 0.0000000000"},
        {"149 output type 1 -1.5", 149, "mode=3 type=1 In_CLOCKA_0=-1.5", " Output 0.0000000000"},
        {"149 output type 1 1.8", 149, "mode=3 type=1 In_CLOCKA_0=1.8", " Output 3.3000000000"},
        {"149 output type 1 101", 149, "mode=3 type=1 In_CLOCKA_0=101", " Output 1.0000000000"},
        {"149 output type 3 1.6", 149, "mode=3 type=3 In_CLOCKA_0=1.6", " Output 3.3000000000"},
        {"149 output type 3 1.5", 149, "mode=3 type=3 In_CLOCKA_0=1.5", " Output 0.0000000000"},
        {"149 output type 3 102", 149, "mode=3 type=3 In_CLOCKA_0=102", " Output 2.0000000000"},
        {"149 output other type", 149, "mode=3 type=2 In_CLOCKA_0=2", " Output 1.5000000000"},
        {"149 input type 1 limited", 149, "mode=2 type=1 Input_CLOCKA_0=5", " Out 1.8000000000"},
        {"149 input type 1", 149, "mode=2 type=1 Input_CLOCKA_0=1", " Out -0.5000000000"},
        {"149 input digital high", 149, "mode=2 type=2 Input_CLOCKA_0=1.6", " Out 1.8000000000"},
        {"149 input digital low", 149, "mode=2 type=2 Input_CLOCKA_0=1.5", " Out -1.5000000000"},
        {"150 mode 1", 150,
         "mode=1 CLOCKAPHASE1=0 CLOCKBPHASE1=1 Input_CLOCKA_0=-1 Input1_CLOCKA_0=5 "
         "Input2_CLOCKA_0=1.5 In_CLOCKA_0=1 In1_CLOCKA_0=1 In2_CLOCKA_0=0",
         "  "},
        {"150 mode 2 type 1", 150,
         "mode=2 type=1 CLOCKAPHASE1=0 CLOCKBPHASE1=1 Input_CLOCKA_0=-1 Input1_CLOCKA_0=5 "
         "Input2_CLOCKA_0=1.5 In_CLOCKA_0=1 In1_CLOCKA_0=1 In2_CLOCKA_0=0",
         "Out -1.5000000000"},
        {"150 mode 2 digital inputs unlimited", 150,
         "mode=2 type=2 CLOCKAPHASE1=0 CLOCKBPHASE1=1 Input_CLOCKA_0=-1 Input1_CLOCKA_0=5 "
         "Input2_CLOCKA_0=1.5 In_CLOCKA_0=1 In1_CLOCKA_0=1 In2_CLOCKA_0=0",
         "Out1 1.8000000000 Out2 -1.5000000000"},
        {"150 mode 3 type 1", 150,
         "mode=3 type=1 CLOCKAPHASE1=0 CLOCKBPHASE1=1 Input_CLOCKA_0=-1 Input1_CLOCKA_0=5 "
         "Input2_CLOCKA_0=1.5 In_CLOCKA_0=1 In1_CLOCKA_0=1 In2_CLOCKA_0=0",
         " Output 2.5000000000"},
        {"150 mode 3 sources 1 1 pol 1", 150,
         "mode=3 type=2 se_top=1 se_bottom=1 pol_top=1 pol_bottom=1 CLOCKAPHASE1=0 CLOCKBPHASE1=1 "
         "Input_CLOCKA_0=-1 Input1_CLOCKA_0=5 Input2_CLOCKA_0=1.5 In_CLOCKA_0=1 In1_CLOCKA_0=1 "
         "In2_CLOCKA_0=0",
         "Output1 0.0000000000 Output2 3.3000000000"},
        {"150 mode 3 sources 1 1 pol 2", 150,
         "mode=3 type=2 se_top=1 se_bottom=1 pol_top=2 pol_bottom=2 CLOCKAPHASE1=0 CLOCKBPHASE1=1 "
         "Input_CLOCKA_0=-1 Input1_CLOCKA_0=5 Input2_CLOCKA_0=1.5 In_CLOCKA_0=1 In1_CLOCKA_0=1 "
         "In2_CLOCKA_0=0",
         "Output1 3.3000000000 Output2 0.0000000000"},
        {"150 mode 3 sources 2 2 pol 1", 150,
         "mode=3 type=2 se_top=2 se_bottom=2 pol_top=1 pol_bottom=1 CLOCKAPHASE1=0 CLOCKBPHASE1=1 "
         "Input_CLOCKA_0=-1 Input1_CLOCKA_0=5 Input2_CLOCKA_0=1.5 In_CLOCKA_0=1 In1_CLOCKA_0=1 "
         "In2_CLOCKA_0=0",
         "Output1 3.3000000000 Output2 0.0000000000"},
        {"150 mode 3 sources 2 2 pol 2", 150,
         "mode=3 type=2 se_top=2 se_bottom=2 pol_top=2 pol_bottom=2 CLOCKAPHASE1=0 CLOCKBPHASE1=1 "
         "Input_CLOCKA_0=-1 Input1_CLOCKA_0=5 Input2_CLOCKA_0=1.5 In_CLOCKA_0=1 In1_CLOCKA_0=1 "
         "In2_CLOCKA_0=0",
         "Output1 0.0000000000 Output2 3.3000000000"},
        {"150 mode 3 sources 3 3 pol 1", 150,
         "mode=3 type=2 se_top=3 se_bottom=3 pol_top=1 pol_bottom=1 CLOCKAPHASE1=0 CLOCKBPHASE1=1 "
         "Input_CLOCKA_0=-1 Input1_CLOCKA_0=5 Input2_CLOCKA_0=1.5 In_CLOCKA_0=1 In1_CLOCKA_0=1 "
         "In2_CLOCKA_0=0",
         "Output1 3.3000000000 Output2 3.3000000000"},
        {"150 mode 3 sources 3 3 pol 2", 150,
         "mode=3 type=2 se_top=3 se_bottom=3 pol_top=2 pol_bottom=2 CLOCKAPHASE1=0 CLOCKBPHASE1=1 "
         "Input_CLOCKA_0=-1 Input1_CLOCKA_0=5 Input2_CLOCKA_0=1.5 In_CLOCKA_0=1 In1_CLOCKA_0=1 "
         "In2_CLOCKA_0=0",
         "Output1 0.0000000000 Output2 0.0000000000"},
        {"150 mode 3 sources 0 4 pol 1", 150,
         "mode=3 type=2 se_top=0 se_bottom=4 pol_top=1 pol_bottom=1 CLOCKAPHASE1=0 CLOCKBPHASE1=1 "
         "Input_CLOCKA_0=-1 Input1_CLOCKA_0=5 Input2_CLOCKA_0=1.5 In_CLOCKA_0=1 In1_CLOCKA_0=1 "
         "In2_CLOCKA_0=0",
         "Output1 0.0000000000 Output2 0.0000000000"},
        {"150 mode 3 sources 0 4 pol 2", 150,
         "mode=3 type=2 se_top=0 se_bottom=4 pol_top=2 pol_bottom=2 CLOCKAPHASE1=0 CLOCKBPHASE1=1 "
         "Input_CLOCKA_0=-1 Input1_CLOCKA_0=5 Input2_CLOCKA_0=1.5 In_CLOCKA_0=1 In1_CLOCKA_0=1 "
         "In2_CLOCKA_0=0",
         "Output1 3.3000000000 Output2 3.3000000000"},
        {"150 mode 3 other type", 150,
         "mode=3 type=3 CLOCKAPHASE1=0 CLOCKBPHASE1=1 Input_CLOCKA_0=-1 Input1_CLOCKA_0=5 "
         "Input2_CLOCKA_0=1.5 In_CLOCKA_0=1 In1_CLOCKA_0=1 In2_CLOCKA_0=0",
         "Output 1.5"},
        {"150 mode 4 empty", 150,
         "mode=4 CLOCKAPHASE1=0 CLOCKBPHASE1=1 Input_CLOCKA_0=-1 Input1_CLOCKA_0=5 "
         "Input2_CLOCKA_0=1.5 In_CLOCKA_0=1 In1_CLOCKA_0=1 In2_CLOCKA_0=0",
         ""},
        {"151 one blank", 151, "mode=2 In_CLOCKA_0=1", " "},
        {"151 without inputs", 151, "", " "},
    });
}

// Applies a constant input of 1 to model 138 and follows its two filter stages as they charge. The
// single-call rows for this mode mostly start from rest or use settings where one step reaches the
// final value, so a mistake in how the stored stages are reused would show up mainly here. The
// pins head for 2.5 and 1.5, the values the unfiltered mode 1 row gives for the same input. Ten
// steps stop well short of that, at about 2.19 and 1.81, so the curve itself is tested and not
// just its end point.
TEST(IoCellModels2, SmoothedOutputSettlesOverSeveralSteps) {
    // The settings are given once and hold for the whole run, so the steps below name only the
    // signal. The sample rate and Faa together fix how far a stage moves per step. The high rate
    // matters: with these values a stage covers about 0.118 of the remaining distance, whereas the
    // table rows with sample_rate=1000 and Faa=100 jump the full distance at once and would leave
    // nothing to settle. Changing either setting changes the expected numbers in the list below.
    Feedback f(138, "status=1 mode=2 sample_rate=200000 Faa=8");
    // With a = 0.1183814, the first stage moves towards the negated input and the second towards
    // the negated first stage, using its new value. Step 1 from rest: A1out = -a = -0.1183814,
    // A2out = a * 0.1183814 = 0.0140142, and the pins are 2 plus and minus half of A2out,
    // 2.0070071 and 1.9929929. Step 2: A1out = -0.1183814 - a * 0.8816186 = -0.2227487, then A2out
    // = 0.0140142 + a * (0.2227487 - 0.0140142) = 0.0387244. Using the old A1out for the second
    // stage would give different numbers from the first step on. The two pins add up to 4
    // throughout.
    const std::pair<const char*, const char*> steps[] = {
        {"In_CLOCKA_0=1",
         "Out_pos 2.0070070788 Out_neg 1.9929929212 A1out -0.1183814076 A2out 0.0140141577"},
        {"In_CLOCKA_0=1",
         "Out_pos 2.0193622208 Out_neg 1.9806377792 A1out -0.2227486576 A2out 0.0387244416"},
        {"In_CLOCKA_0=1",
         "Out_pos 2.0357010051 Out_neg 1.9642989949 A1out -0.3147607656 A2out 0.0714020102"},
        {"In_CLOCKA_0=1",
         "Out_pos 2.0549071065 Out_neg 1.9450928935 A1out -0.3958803507 A2out 0.1098142129"},
        {"In_CLOCKA_0=1",
         "Out_pos 2.0760726765 Out_neg 1.9239273235 A1out -0.4673968852 A2out 0.1521453530"},
        {"In_CLOCKA_0=1",
         "Out_pos 2.0984646286 Out_neg 1.9015353714 A1out -0.5304471916 A2out 0.1969292572"},
        {"In_CLOCKA_0=1",
         "Out_pos 2.1214959834 Out_neg 1.8785040166 A1out -0.5860335140 A2out 0.2429919668"},
        {"In_CLOCKA_0=1",
         "Out_pos 2.1447015498 Out_neg 1.8552984502 A1out -0.6350394493 A2out 0.2894030996"},
        {"In_CLOCKA_0=1",
         "Out_pos 2.1677173160 Out_neg 1.8322826840 A1out -0.6782439930 A2out 0.3354346319"},
        {"In_CLOCKA_0=1",
         "Out_pos 2.1902630130 Out_neg 1.8097369870 A1out -0.7163339220 A2out 0.3805260260"},
    };
    // The steps must run in list order on the same object, because the inputs are identical and
    // only the carried state makes the results differ. The comparison is on the whole text, so a
    // change in the last printed digit, the spacing or the order of the outputs fails as well.
    // EXPECT_EQ lets the loop go on after a mismatch, and a wrong state is carried into later
    // steps, so the first failure is the one to study. The appended input text is the same for all
    // steps; the expected text tells which step failed.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}

// Does the same for the input direction, with model 140 turning a pin pair into one filtered
// value. Here the second stage is the output itself: the model reports Out and A1out but no A2out,
// and the filter row for this model in the table supplies Out_CLOCKA_1 as the earlier value. Out
// is therefore both the result and the state needed for the next step, so anything that alters the
// reported Out also alters what the filter continues from.
TEST(IoCellModels2, FilteredInputSettlesOverSeveralSteps) {
    // The setting filt=2 is what turns the smoothing on; the table rows for this model without it
    // report the value directly and leave A1out at 0. With diff=1 the signal is the positive pin
    // minus the negative pin. The sample rate and Faa match those of the test above on purpose of
    // comparison: both runs then move by the same fraction per step, so their numbers can be
    // checked against each other.
    Feedback f(140, "mode=1 diff=1 filt=2 sample_rate=200000 Faa=8");
    // The pins give 2.5 - 2 = 0.5, half the input of the previous test, so A1out is half of its
    // value at the same step: -0.0591907 against -0.1183814. Out equals the distance of that
    // test's positive pin from 2, for example 0.0070071 at step 1 and 0.1447015 at step 8. Step 2
    // worked through: A1out = -0.0591907 - 0.1183814 * 0.4408093 = -0.1113743, then Out =
    // 0.0070071 + 0.1183814 * (0.1113743 - 0.0070071) = 0.0193622. The values head for -0.5 and
    // 0.5, and eight steps cover under a third of the way for Out.
    const std::pair<const char*, const char*> steps[] = {
        {"In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=2", "Out 0.0070070788 A1out -0.0591907038"},
        {"In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=2", "Out 0.0193622208 A1out -0.1113743288"},
        {"In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=2", "Out 0.0357010051 A1out -0.1573803828"},
        {"In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=2", "Out 0.0549071065 A1out -0.1979401754"},
        {"In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=2", "Out 0.0760726765 A1out -0.2336984426"},
        {"In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=2", "Out 0.0984646286 A1out -0.2652235958"},
        {"In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=2", "Out 0.1214959834 A1out -0.2930167570"},
        {"In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=2", "Out 0.1447015498 A1out -0.3175197247"},
    };
    // Each pass depends on the Out and A1out left by the one before, so a step inserted, removed
    // or moved shifts the results of those that follow. If the expected values ever have to
    // change, work them out again from the first step, since a single entry cannot be altered on
    // its own without breaking the chain.
    for (const auto& [inputs, expected] : steps)
        EXPECT_EQ(f.Step(inputs), expected) << inputs;
}
