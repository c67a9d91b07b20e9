// Waveform generators (ids 9, 10, 27, 29, 38, 69).
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace simtest;

namespace {
// Clamps v to the range from -l to l, the same way the expected ramps are limited: Lim(4.5, 4)
// gives 4 and Lim(-5, 4) gives -4. l has to be zero or positive for that range to exist.
double Lim(double v, double l) {
    return v > l ? l : v < -l ? -l : v;
}
// Passes a value through the text form used in the expected strings and reads it back. The
// free-running tests carry their ramp from step to step this way, so it holds just the digits that
// were printed and not the full double.
double Text(double v) {
    return std::strtod(V(v).c_str(), nullptr);
}
} // namespace

// Single steps of ids 9 and 27, which share their inputs but differ in scale. Phase 1 moves the
// ramp or empties it, and phase 2 leaves the ramp alone and compares it with two thresholds. The
// order of the names in the expected text belongs to the id: 9 lists Sawtooth last, 27 lists it
// first.
TEST(WaveformModels, SawtoothPulseSquare) {
    // Phase 1 inputs with the ramp at 0.5. Id 9 adds 2 * Cin / (Cint + Cint2) = 2 / 4 = 0.5 and
    // reaches 1.0; id 27 uses the factor 3, adds 0.75 and reaches 1.25. The trailing space lets a
    // case append its own settings.
    const std::string charge = "CLOCKAPHASE1=1 Cin=1 Cint=1 Cint2=3 Sawtooth_CLOCKA_1=0.5 ";
    // Phase 2 inputs. For id 9 the pulse threshold is 2 * C2 / C1 = 2 and the square threshold 2 *
    // C2a / C1a = 1, so a ramp of 1.5 gives a low pulse and a high square. With the factor 3 of id
    // 27 they become 3 and 1.5.
    const std::string compare = "CLOCKAPHASE1=0 C1=1 C2=1 C1a=2 C2a=1 ";
    // A case holds a title, the model id, the inputs and the expected outputs. The joined strings
    // are temporaries that live until this whole call ends, so their c_str() pointers must be made
    // inside it and not kept beyond it.
    CheckCases({
        {"9 charges while the pulse is low", 9,
         (charge + "sqr=2 Pulse_CLOCKA_1=-3.3 Square_CLOCKA_1=3.3").c_str(),
         "Pulse -3.3000000000 Square 3.3000000000 Sawtooth 1.0000000000"},
        {"9 writes no square unless sqr 2", 9,
         (charge + "sqr=1 Pulse_CLOCKA_1=-3.3 Square_CLOCKA_1=3.3").c_str(),
         "Pulse -3.3000000000 Sawtooth 1.0000000000"},
        {"9 empties after a high pulse", 9, (charge + "Pulse_CLOCKA_1=3.3").c_str(),
         "Pulse 3.3000000000 Sawtooth 0.0000000000"},
        {"9 pol 2 ramps down", 9, (charge + "pol=2 Pulse_CLOCKA_1=-3.3").c_str(),
         "Pulse -3.3000000000 Sawtooth 0.0000000000"},
        {"9 ramp limited to 3", 9,
         "CLOCKAPHASE1=1 Cin=1 Cint=1 Cint2=3 Sawtooth_CLOCKA_1=2.9 Pulse_CLOCKA_1=-3.3",
         "Pulse -3.3000000000 Sawtooth 3.0000000000"},
        {"9 compares the ramp", 9, (compare + "sqr=2 Sawtooth_CLOCKA_1=2.5").c_str(),
         "Pulse 3.3000000000 Square 3.3000000000 Sawtooth 2.5000000000"},
        {"9 below the pulse threshold", 9, (compare + "sqr=2 Sawtooth_CLOCKA_1=1.5").c_str(),
         "Pulse -3.3000000000 Square 3.3000000000 Sawtooth 1.5000000000"},
        {"9 pol 2 compares the inverted ramp", 9,
         (compare + "sqr=2 pol=2 Sawtooth_CLOCKA_1=-1.5").c_str(),
         "Pulse -3.3000000000 Square 3.3000000000 Sawtooth -1.5000000000"},
        {"9 levelOut 2: 2 V levels named PulseA, SquareA", 9,
         (compare + "sqr=2 levelOut=2 Sawtooth_CLOCKA_1=2.5").c_str(),
         "PulseA 2.0000000000 SquareA 2.0000000000 Sawtooth 2.5000000000"},
        {"9 levelOut 2 reads PulseA[1]", 9,
         (charge + "sqr=2 levelOut=2 Pulse_CLOCKA_1=5 PulseA_CLOCKA_1=-2 SquareA_CLOCKA_1=-2")
             .c_str(),
         "PulseA -2.0000000000 SquareA -2.0000000000 Sawtooth 1.0000000000"},
        {"27 charges by 3 Cin", 27, (charge + "sqr=2 Pulse_CLOCKA_1=-5 Square_CLOCKA_1=5").c_str(),
         "Sawtooth 1.2500000000 Pulse -5.0000000000 Square 5.0000000000"},
        {"27 ramp limited to 4", 27,
         "CLOCKAPHASE1=1 Cin=1 Cint=1 Cint2=3 Sawtooth_CLOCKA_1=3.9 Pulse_CLOCKA_1=-5",
         "Sawtooth 4.0000000000 Pulse -5.0000000000"},
        {"27 empties after a high pulse", 27, (charge + "Pulse_CLOCKA_1=5").c_str(),
         "Sawtooth 0.0000000000 Pulse 5.0000000000"},
        {"27 compares at 3 C2/C1", 27, (compare + "sqr=2 Sawtooth_CLOCKA_1=3.5").c_str(),
         "Sawtooth 3.5000000000 Pulse 5.0000000000 Square 5.0000000000"},
        {"27 below both thresholds", 27, (compare + "sqr=2 Sawtooth_CLOCKA_1=1").c_str(),
         "Sawtooth 1.0000000000 Pulse -5.0000000000 Square -5.0000000000"},
    });
}

// Single steps of ids 10 and 29. Phase 1 moves the triangle and sets the square level from the
// direction of the ramp; phase 2 may flip Digital and changes nothing else. A fifth field, where
// given, selects a netlist, and in the cases here that alters the sign of Square alone.
TEST(WaveformModels, RelaxationOscillators) {
    // A high Digital with pol 1 makes the ramp rise. Id 10 steps by 2 * CinP / (Cint + Cint2) = 2
    // / 4 = 0.5 and sets Square to 2 * ClevelP / Cout = 0.5; id 29 has the factor 3 and gets 0.75
    // for both.
    const std::string up = "CLOCKAPHASE1=1 pol=1 Digital_CLOCKA_1=3.3 CinP=1 CinN=2 Cint=2 Cint2=2 "
                           "ClevelP=1 ClevelN=2 Cout=4 ";
    // Digital 0 counts as low, so with pol 1 the ramp falls, now by the N capacitors: 2 * CinN / 4
    // = 1 and Square = -2 * ClevelN / 4 = -1. The case that appends "pol=2" relies on the later of
    // two settings of one name taking effect.
    const std::string down = "CLOCKAPHASE1=1 pol=1 Digital_CLOCKA_1=0 CinP=1 CinN=2 Cint=2 Cint2=2 "
                             "ClevelP=1 ClevelN=2 Cout=4 ";
    // The flip rule in phase 2 depends on pol. With pol 1, a high Digital goes low when the
    // triangle is above Square, and a low one goes high when it is below. Pol 2 swaps the two
    // sides. Equal levels flip nothing. Ids 10 and 29 differ in the limit (3 and 4) and in the
    // level (3.3 and 5).
    CheckCases({
        {"10 rising ramp", 10, up.c_str(),
         "Triangle 0.5000000000 Square 0.5000000000 Digital 3.3000000000"},
        {"10 rising ramp, low netlist", 10, up.c_str(),
         "Triangle 0.5000000000 Square -0.5000000000 Digital 3.3000000000", "low_inv"},
        {"10 falling ramp from Digital 0", 10, down.c_str(),
         "Triangle -1.0000000000 Square -1.0000000000 Digital 0.0000000000"},
        {"10 falling ramp, high netlist", 10, down.c_str(),
         "Triangle -1.0000000000 Square 1.0000000000 Digital 0.0000000000", "high"},
        {"10 pol 2 rises on a low digital", 10, (down + "pol=2").c_str(),
         "Triangle 0.5000000000 Square 0.5000000000 Digital 0.0000000000"},
        {"10 ramp limited to 3", 10, (up + "Triangle_CLOCKA_1=2.75").c_str(),
         "Triangle 3.0000000000 Square 0.5000000000 Digital 3.3000000000"},
        {"10 flips low above the threshold", 10,
         "CLOCKAPHASE1=0 pol=1 Digital_CLOCKA_1=3.3 Triangle_CLOCKA_1=1 Square_CLOCKA_1=0.5",
         "Triangle 1.0000000000 Square 0.5000000000 Digital -3.3000000000"},
        {"10 equal levels keep Digital", 10,
         "CLOCKAPHASE1=0 pol=1 Digital_CLOCKA_1=3.3 Triangle_CLOCKA_1=0.5 Square_CLOCKA_1=0.5",
         "Triangle 0.5000000000 Square 0.5000000000 Digital 3.3000000000"},
        {"10 pol 2 flips high above", 10,
         "CLOCKAPHASE1=0 pol=2 Digital_CLOCKA_1=-3.3 Triangle_CLOCKA_1=1 Square_CLOCKA_1=0.5",
         "Triangle 1.0000000000 Square 0.5000000000 Digital 3.3000000000"},
        {"10 pol 1 flips high below", 10,
         "CLOCKAPHASE1=0 pol=1 Digital_CLOCKA_1=-3.3 Triangle_CLOCKA_1=0 Square_CLOCKA_1=0.5",
         "Triangle 0.0000000000 Square 0.5000000000 Digital 3.3000000000"},
        {"10 pol 2 flips low below", 10,
         "CLOCKAPHASE1=0 pol=2 Digital_CLOCKA_1=3.3 Triangle_CLOCKA_1=0 Square_CLOCKA_1=0.5",
         "Triangle 0.0000000000 Square 0.5000000000 Digital -3.3000000000"},
        {"10 no flip on the other side", 10,
         "CLOCKAPHASE1=0 pol=1 Digital_CLOCKA_1=3.3 Triangle_CLOCKA_1=0 Square_CLOCKA_1=0.5",
         "Triangle 0.0000000000 Square 0.5000000000 Digital 3.3000000000"},
        {"29 charge factor 3", 29, up.c_str(),
         "Triangle 0.7500000000 Square 0.7500000000 Digital 3.3000000000"},
        {"29 limit 4", 29, (down + "Triangle_CLOCKA_1=-3.5").c_str(),
         "Triangle -4.0000000000 Square -1.5000000000 Digital 0.0000000000"},
        {"29 5 V digital level", 29,
         "CLOCKAPHASE1=0 pol=1 Digital_CLOCKA_1=5 Triangle_CLOCKA_1=1 Square_CLOCKA_1=0.5",
         "Triangle 1.0000000000 Square 0.5000000000 Digital -5.0000000000"},
        {"id 10 pol 2 rises while Digital is low", 10,
         "CLOCKAPHASE1=1 pol=2 Digital_CLOCKA_1=-3.3 Triangle_CLOCKA_1=0.5 CinP=1 CinN=1 Cint=1 "
         "Cint2=1 ClevelP=1 ClevelN=1 Cout=2",
         "Triangle 1.5000000000 Square 1.0000000000 Digital -3.3000000000"},
        {"id 29 pol 2, Digital low, triangle above: goes high", 29,
         "CLOCKAPHASE1=0 pol=2 Digital_CLOCKA_1=-5 Triangle_CLOCKA_1=1 Square_CLOCKA_1=0.5",
         "Triangle 1.0000000000 Square 0.5000000000 Digital 5.0000000000"},
        {"id 29 pol 1, Digital low, triangle below: goes high", 29,
         "CLOCKAPHASE1=0 pol=1 Digital_CLOCKA_1=0 Triangle_CLOCKA_1=-1 Square_CLOCKA_1=-0.5",
         "Triangle -1.0000000000 Square -0.5000000000 Digital 5.0000000000"},
        {"id 29 pol 2, Digital high, triangle below: goes low", 29,
         "CLOCKAPHASE1=0 pol=2 Digital_CLOCKA_1=5 Triangle_CLOCKA_1=-1 Square_CLOCKA_1=0.5",
         "Triangle -1.0000000000 Square 0.5000000000 Digital -5.0000000000"},
    });
}

// Single steps of ids 69 and 38. The phase 1 cases of id 69 take their states from index 2, the
// phase 2 cases from index 1, so a state given under the wrong index would not reach the result.
TEST(WaveformModels, TriangleSquareAndVco) {
    // The triangle moves by a fifth of Vin with these values: 0.5 + 3 / 5 = 1.1, and 0.5 - 1 / 5 =
    // 0.3. The new Vin is 1.5 with the sign of the square output.
    const std::string tri =
        "CLOCKAPHASE1=1 Ci1=1 Ci2=1 Ci3=1 Ci4=1 Ci5=1 Ci6=1 Cg1=1 Cg2=2 TriOut_CLOCKA_2=0.5 ";
    // The accumulator gains (1 * 1 + 3) / 4 = 1 in phase 1, so 0.5 becomes 1.5, while 3.5 would
    // reach 4.5 and is held at 4. COMPout is carried through phase 1 unchanged.
    const std::string vco = "In_CLOCKA_0=1 Cin=1 Cadd=1 Cint=1 Cout=2 Cfb=2 COMPout_CLOCKA_1=5 ";
    CheckCases({
        {"69 integrates one period back", 69, (tri + "Vin_CLOCKA_2=3").c_str(),
         "TriOut 1.1000000000 SqOut 5.0000000000 Vin 1.5000000000"},
        {"69 switches when the triangle passes Vin", 69, (tri + "Vin_CLOCKA_2=-1").c_str(),
         "TriOut 0.3000000000 SqOut -5.0000000000 Vin -1.5000000000"},
        {"69 phase 2 passes its states unlimited", 69,
         "CLOCKAPHASE1=0 TriOut_CLOCKA_1=7 SqOut_CLOCKA_1=5 Vin_CLOCKA_1=-6",
         "TriOut 7.0000000000 SqOut 5.0000000000 Vin -6.0000000000"},
        {"38 accumulates", 38, (vco + "CLOCKAPHASE1=1 A2out_CLOCKA_1=0.5").c_str(),
         "COMPout 5.0000000000 A2out 1.5000000000"},
        {"38 accumulator limited", 38, (vco + "CLOCKAPHASE1=1 A2out_CLOCKA_1=3.5").c_str(),
         "COMPout 5.0000000000 A2out 4.0000000000"},
        {"38 exactly 3 does not wrap", 38, "CLOCKAPHASE1=0 A2out_CLOCKA_1=3",
         "COMPout 5.0000000000 A2out 3.0000000000"},
        {"38 wraps past 3", 38, "CLOCKAPHASE1=0 A2out_CLOCKA_1=3.5",
         "COMPout -5.0000000000 A2out -2.5000000000"},
        {"38 low below 0", 38, "CLOCKAPHASE1=0 A2out_CLOCKA_1=-1",
         "COMPout -5.0000000000 A2out -1.0000000000"},
        {"38 high above 0", 38, "CLOCKAPHASE1=0 A2out_CLOCKA_1=0.5",
         "COMPout 5.0000000000 A2out 0.5000000000"},
    });
}

// Id 27 run free: the ramp rises 0.75 V per phase 1, the pulse fires above 3 V and the next
// phase 1 empties the ramp.
TEST(WaveformModels, SawtoothRunsFree) {
    // Gives a ramp step of 3 * 1 / (2 + 2) = 0.75 and thresholds of 3 * 1 / 1 = 3 for the pulse
    // and 3 * 0.5 / 1 = 1.5 for the square. The loop passes just the phase to Step, so the
    // expected values depend on f feeding earlier outputs back.
    Feedback f(27, "Cin=1 Cint=2 Cint2=2 C1=1 C2=1 C1a=1 C2a=0.5 sqr=2");
    double saw = 0, pulse = 0, square = 0;
    int pulses = 0;
    for (int step = 0; step < 60; ++step) {
        // Even steps are phase 1 and odd steps phase 2, so two steps make one clock period.
        const int ph = step % 2 == 0 ? 1 : 0;
        double nsaw = saw, npulse = pulse, nsquare = square;
        if (ph == 1) {
            // pulse is still the value of the preceding phase 2 here. A pulse therefore lasts one
            // period: it fires at 3.75, the ramp drops to 0, and the following comparison ends it.
            nsaw = pulse > 0 ? 0 : Lim(saw + 0.75, 4);
        } else {
            // The comparison is strict. The ramp runs 0.75, 1.5, 2.25, 3, 3.75, and at exactly 3
            // the pulse stays low.
            npulse = 3 < saw ? 5 : -5;
            nsquare = 1.5 < saw ? 5 : -5;
        }
        // ASSERT stops the test at the first difference; later steps build on this state and would
        // only repeat the same error.
        ASSERT_EQ(f.Step("CLOCKAPHASE1=" + std::to_string(ph)),
                  "Sawtooth " + V(nsaw) + " Pulse " + V(npulse) + " Square " + V(nsquare))
            << "step " << step;
        // Counts rising edges. The start value 0 counts as low, so a first pulse is not missed.
        // The ramp first exceeds 3 in period 5 and then in 11, 17, 23 and 29, which makes five in
        // 30 periods.
        if (npulse > 0 && pulse <= 0)
            ++pulses;
        saw = Text(nsaw);
        pulse = npulse;
        square = nsquare;
    }
    EXPECT_EQ(pulses, 5); // one pulse every 6 clock periods
}

// Id 38 run free: the accumulator advances by 1 V per phase 1 and wraps by 6 V past 3 V.
TEST(WaveformModels, VcoRunsFree) {
    // In * Cin = 1, so the step is (1 + 3) / 4 = 1 and the accumulator stays on whole numbers.
    Feedback f(38, "In_CLOCKA_0=0.5 Cin=2 Cadd=1 Cint=1 Cout=2 Cfb=2");
    double a2 = 0, comp = 0;
    for (int step = 0; step < 40; ++step) {
        const int ph = step % 2 == 0 ? 1 : 0;
        double na2 = a2, ncomp = comp;
        if (ph == 1) {
            na2 = Lim((0.5 * 2 + 3) * 1 / 4 + a2, 4);
        } else {
            // Low is the default and also holds in a step that wraps: 4 becomes -2 with COMPout at
            // -5. The repeating run after phase 2 is 1, 2, 3, -2, -1, 0, high for the first three.
            ncomp = -5;
            if (a2 > 3)
                na2 = a2 - 6;
            else if (a2 > 0)
                ncomp = 5;
        }
        ASSERT_EQ(f.Step("CLOCKAPHASE1=" + std::to_string(ph)),
                  "COMPout " + V(ncomp) + " A2out " + V(na2))
            << "step " << step;
        a2 = Text(na2);
        comp = ncomp;
    }
}

// Id 10 run free (pol 1, default netlist): the ramp moves 1 V per phase 1 in the direction of
// the digital output, the threshold follows it at +-1 V and the digital output flips in
// phase 2 once the triangle has crossed the threshold.
TEST(WaveformModels, RelaxationOscillatorRunsFree) {
    // Ramp step and threshold are both 2 * 1 / 2 = 1, so the triangle meets the threshold exactly
    // before it passes it one period later.
    Feedback f(10, "pol=1 CinP=1 CinN=1 Cint=1 Cint2=1 ClevelP=1 ClevelN=1 Cout=2");
    double tri = 0, square = 0, digital = 0;
    int flips = 0;
    for (int step = 0; step < 60; ++step) {
        const int ph = step % 2 == 0 ? 1 : 0;
        double ntri = tri, nsquare = square, ndigital = digital;
        if (ph == 1) {
            // Digital starts at 0, which is treated as low, so the first ramp falls.
            const bool rising = digital > 0;
            ntri = Lim(rising ? tri + 2.0 * 1 / 2 : tri - 2.0 * 1 / 2, 3);
            nsquare = Lim(rising ? 2.0 * 1 / 2 : -2.0 * 1 / 2, 3);
        } else if (digital > 0 && tri > square) {
            // Needs a strict crossing. Rising from -2 the triangle takes -1, 0, 1, 2 against a
            // threshold of 1, and flips at 2 and not at 1.
            ndigital = -3.3;
        } else if (digital <= 0 && tri < square) {
            ndigital = 3.3;
        }
        ASSERT_EQ(f.Step("CLOCKAPHASE1=" + std::to_string(ph)),
                  "Triangle " + V(ntri) + " Square " + V(nsquare) + " Digital " + V(ndigital))
            << "step " << step;
        // An exact comparison is enough, since digital is assigned from constants and never
        // computed.
        if (ndigital != digital)
            ++flips;
        tri = Text(ntri);
        square = Text(nsquare);
        digital = ndigital;
    }
    // The first flip comes in period 2 and the next ones four periods apart, which gives 8 in this
    // run; the bound leaves room below that.
    EXPECT_GE(flips, 4); // it oscillates
}
