// Generators without a signal input: sawtooth, pulse and square generators, relaxation
// oscillators with a digital output, the triangle and square oscillator and the VCO.
#include "simmodels/SimModels.h"

namespace kd20sim {

namespace {

// The inputs of the sawtooth, pulse and square generators (ids 9, 27).
struct SawtoothInputs {
    int ph, sqr, pol, levelOut;
    double saw1, pulse1, square1, pulseA1, squareA1, c1, c2, c1a, c2a, cin, cint, cint2;
};

SawtoothInputs ReadSawtooth(const SimCall& call, bool alternativeLevel) {
    SawtoothInputs s{};
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", s.ph)
        .Num("Sawtooth_CLOCKA_1", s.saw1)
        .Num("Pulse_CLOCKA_1", s.pulse1)
        .Num("Square_CLOCKA_1", s.square1)
        .Num("C1", s.c1)
        .Num("C2", s.c2)
        .Num("C1a", s.c1a)
        .Num("C2a", s.c2a)
        .Num("Cin", s.cin)
        .Num("Cint", s.cint)
        .Num("Cint2", s.cint2)
        .Flag("sqr", s.sqr)
        .Flag("pol", s.pol);
    if (alternativeLevel)
        scan.Num("PulseA_CLOCKA_1", s.pulseA1)
            .Num("SquareA_CLOCKA_1", s.squareA1)
            .Flag("levelOut", s.levelOut);
    scan.Run();
    return s;
}

// The relaxation oscillators of ids 10 and 29: charge factor, clamp and digital level.
std::string Relaxation(const SimCall& call, double f, double limit, double level) {
    int ph, pol;
    double tri1, square1, digital1, cinP, cinN, cint, cint2, clevelP, clevelN, cout;
    std::string_view netlist;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("Triangle_CLOCKA_1", tri1)
        .Num("Square_CLOCKA_1", square1)
        .Num("Digital_CLOCKA_1", digital1)
        .Num("CinP", cinP)
        .Num("CinN", cinN)
        .Num("Cint", cint)
        .Num("Cint2", cint2)
        .Num("ClevelP", clevelP)
        .Num("ClevelN", clevelN)
        .Num("Cout", cout)
        .Flag("pol", pol)
        .Text("netlist", netlist)
        .Run();
    double tri = tri1, square = square1, dig = digital1;
    if (ph != 0) {
        const bool rising = (pol == 1 && dig > 0) || (pol == 2 && dig <= 0);
        if (rising) {
            tri = tri1 + f * cinP / (cint + cint2);
            const bool low = netlist == "low" || netlist == "low_inv";
            square = (low ? -f : f) * clevelP / cout;
        } else {
            tri = tri1 - f * cinN / (cint + cint2);
            const bool high = netlist == "high" || netlist == "high_inv";
            square = (high ? f : -f) * clevelN / cout;
        }
        tri = Clamp(tri, limit);
        square = Clamp(square, limit);
    } else {
        // The digital output flips once the triangle has crossed the switching threshold.
        if (pol == 1 && digital1 > 0 && tri > square)
            dig = -level;
        else if (pol == 2 && digital1 <= 0 && tri > square)
            dig = level;
        else if (pol == 1 && digital1 <= 0 && tri < square)
            dig = level;
        else if (pol == 2 && digital1 > 0 && tri < square)
            dig = -level;
    }
    return ResultText(call)
        .Value("Triangle", tri)
        .Value("Square", square)
        .Value("Digital", dig)
        .Take();
}

} // namespace

std::string Sawtooth9(const SimCall& call) {
    const SawtoothInputs s = ReadSawtooth(call, true);
    const bool alt = s.levelOut == 2;
    const double level = alt ? 2 : 3.3;
    const double dir = s.pol == 2 ? -1 : 1;
    double saw, pulse, square;
    if (s.ph != 0) {
        pulse = alt ? s.pulseA1 : s.pulse1;
        square = alt ? s.squareA1 : s.square1;
        saw = pulse > 0 ? 0 : Clamp(s.saw1 + dir * 2 * s.cin / (s.cint + s.cint2), 3);
    } else {
        saw = s.saw1;
        const double a = s.saw1 * dir;
        pulse = 2 * s.c2 / s.c1 < a ? level : -level;
        square = a > 2 * s.c2a / s.c1a ? level : -level;
    }
    ResultText result(call);
    result.Value(alt ? "PulseA" : "Pulse", pulse);
    if (s.sqr == 2)
        result.Value(alt ? "SquareA" : "Square", square);
    return result.Value("Sawtooth", saw).Take();
}

std::string Sawtooth27(const SimCall& call) {
    const SawtoothInputs s = ReadSawtooth(call, false);
    const double dir = s.pol == 2 ? -1 : 1;
    double saw, pulse, square;
    if (s.ph != 0) {
        pulse = s.pulse1;
        square = s.square1;
        saw = s.pulse1 > 0 ? 0 : Clamp(s.saw1 + dir * 3 * s.cin / (s.cint + s.cint2), 4);
    } else {
        saw = s.saw1;
        pulse = 3 * s.c2 / s.c1 < s.saw1 * dir ? 5 : -5;
        square = 3 * s.c2a / s.c1a < dir * saw ? 5 : -5;
    }
    ResultText result(call);
    result.Value("Sawtooth", saw).Value("Pulse", pulse);
    if (s.sqr == 2)
        result.Value("Square", square);
    return result.Take();
}

std::string Relaxation10(const SimCall& call) {
    return Relaxation(call, 2, 3, 3.3);
}

std::string Relaxation29(const SimCall& call) {
    return Relaxation(call, 3, 4, 5);
}

std::string TriangleSquare69(const SimCall& call) {
    int ph;
    double tri1, tri2, sq1, vin1, vin2, cg1, cg2, ci1, ci2, ci3, ci4, ci5, ci6;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("TriOut_CLOCKA_1", tri1)
        .Num("TriOut_CLOCKA_2", tri2)
        .Num("SqOut_CLOCKA_1", sq1)
        .Num("Vin_CLOCKA_1", vin1)
        .Num("Vin_CLOCKA_2", vin2)
        .Num("Cg1", cg1)
        .Num("Cg2", cg2)
        .Num("Ci1", ci1)
        .Num("Ci2", ci2)
        .Num("Ci3", ci3)
        .Num("Ci4", ci4)
        .Num("Ci5", ci5)
        .Num("Ci6", ci6)
        .Run();
    double tri = tri1, v = vin1, square = sq1;
    if (ph != 0) {
        // The integrator works on the values one full clock period back.
        tri = vin2 * ci1 / (ci2 + ci3 + ci4 + ci5 + ci6) + tri2;
        v = tri > vin2 ? -3 * cg1 / cg2 : 3 * cg1 / cg2;
        square = v > 0 ? 5 : -5;
    }
    return ResultText(call).Value("TriOut", tri).Value("SqOut", square).Value("Vin", v).Take();
}

std::string Vco38(const SimCall& call) {
    int ph;
    double in0, comp1, a2out1, cin, cadd, cfb, cint, cout;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("COMPout_CLOCKA_1", comp1)
        .Num("A2out_CLOCKA_1", a2out1)
        .Num("Cin", cin)
        .Num("Cadd", cadd)
        .Num("Cfb", cfb)
        .Num("Cint", cint)
        .Num("Cout", cout)
        .Run();
    double a2, comp;
    if (ph != 0) {
        a2 = (in0 * cin + 3 * cadd) * cint / (cout * cfb) + a2out1;
        comp = comp1;
    } else {
        // The phase accumulator wraps by 6 V once past 3 V; the square is high above 0 V.
        a2 = a2out1;
        comp = -5;
        if (a2out1 > 3)
            a2 = a2out1 - 6;
        else if (a2out1 > 0)
            comp = 5;
    }
    return ResultText(call).Value("COMPout", comp).Value("A2out", Clamp(a2, 4)).Take();
}

} // namespace kd20sim
