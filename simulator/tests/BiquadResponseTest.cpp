// The library's biquad module in a simulation run: a sine on the first family's input cell
// into FilterBiquad, its clock A from chip clock 0 at several dividers of the 16 MHz system
// clock; the amplitude of its output against the analytic response of the capacitors its
// dialog realised (the two-phase difference equations of the switched-capacitor loop, solved
// at the sine's frequency), compiled and interpreted, as built and after the circuit was saved
// and loaded again (the load runs the dialog equations once more, for the CAM's saved clocks).
#include "simulator/tests/SineResponseFixture.h"

#include <cmath>
#include <complex>

#include "app/CircuitFile.h"
#include "cam/CAMManager.h"
#include "simulator/SimulationSampleStore.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const std::string kBiquadModule =
    std::string(KV_SOURCE_DIR) + "/Libraries/KorvaneZephan/FilterBiquad.cam";

using Complex = std::complex<double>;

// The module's loop capacitors and options as its simulation equations read them.
struct Realised {
    int filt = 0, isp = 0, pol = 0;
    double ca1, ca2, cb1, cb2, c1, c2, c3, c4, cp, cpp;
};

Realised ReadRealised(const CAMg& cam) {
    Realised r{};
    cam.GetIntVariable("filt", r.filt);
    cam.GetIntVariable("isp", r.isp);
    cam.GetIntVariable("pol", r.pol);
    ++r.filt, ++r.isp, ++r.pol; // the radio's choices count from 1 in the equations
    const std::pair<const char*, double*> caps[] = {
        {"CA1", &r.ca1}, {"CA2", &r.ca2}, {"CB1", &r.cb1}, {"CB2", &r.cb2}, {"C1", &r.c1},
        {"C2", &r.c2},   {"C3", &r.c3},   {"C4", &r.c4},   {"Cp", &r.cp},   {"Cpp", &r.cpp}};
    for (auto [name, value] : caps)
        cam.GetDoubleVariable(name, *value);
    return r;
}

// The loop's state between half periods: the first integrator's output and the last two
// outputs, as phasors.
struct LoopState {
    Complex a1, o1, o2;
};

// One half period of the switched-capacitor loop (the high-Q netlists): the charges of the
// phase `ph` (1 for phase 1), the input's samples x0 (now), x1 and x2 (the half periods before).
LoopState HalfPeriod(const Realised& r, int ph, const LoopState& s, Complex x0, Complex x1,
                     Complex x2) {
    const bool inputPhase = (r.isp == 1 && ph == 1) || (r.isp == 2 && ph == 0);
    bool transfer = ph != 0;
    if (r.filt == 1)
        transfer = inputPhase ? r.pol == 1 : r.pol == 2;
    const double ca = r.filt == 4 ? r.ca1 : r.ca1 + r.ca2, cb = r.cb1 + r.cb2;
    const double k1 = !transfer && (r.filt == 1 || r.filt == 4) ? r.c1 / ca : 0;
    const double k2 = !transfer ? r.c2 / ca : 0, k3 = transfer ? r.c3 / cb : 0;
    const double k4 = r.c4 / ca, k5 = r.filt == 3 ? r.cp / ca : 0;
    const double k6 = r.filt == 2 || r.filt == 4 ? r.cpp / cb : 0;
    Complex a1 = s.a1 - (k1 + k5) * x1 + k5 * x2 - (k2 + k4) * s.o1 + k4 * s.o2;
    if (r.filt == 1 && r.pol == 2)
        a1 += k1 * (x1 + x2);
    const Complex o = a1 * k3 + s.o1 - (x0 - x1) * k6;
    return {a1, o, s.o1};
}

// The steady-state amplitude of the output for a unit sine of `hz` at the clock `clock`
// (phase 1 first): a clock period maps the state linearly, S' = M S + b; the periodic state
// solves (z - M) S = b with z the sine's turn over one period.
double LoopResponse(const Realised& r, double clock, double hz) {
    const double theta = 2 * kPi * hz / (2 * clock); // per half period
    const auto x = [theta](int n) { return std::polar(1.0, theta * n); };
    const auto period = [&](const LoopState& s, bool input, LoopState* phase1) {
        const Complex k = input ? 1.0 : 0.0;
        const LoopState first = HalfPeriod(r, 1, s, k * x(0), k * x(-1), k * x(-2));
        if (phase1)
            *phase1 = first;
        return HalfPeriod(r, 0, first, k * x(1), k * x(0), k * x(-1));
    };
    Complex m[3][4];
    const LoopState basis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int j = 0; j < 3; ++j) {
        const LoopState next = period(basis[j], false, nullptr);
        m[0][j] = -next.a1, m[1][j] = -next.o1, m[2][j] = -next.o2;
    }
    const LoopState b = period({0, 0, 0}, true, nullptr);
    m[0][3] = b.a1, m[1][3] = b.o1, m[2][3] = b.o2;
    const Complex z = x(2);
    for (int i = 0; i < 3; ++i)
        m[i][i] += z;
    // Gaussian elimination with partial pivoting on the 3 x 3 system.
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int i = col + 1; i < 3; ++i)
            if (std::abs(m[i][col]) > std::abs(m[pivot][col]))
                pivot = i;
        for (int j = 0; j < 4; ++j)
            std::swap(m[col][j], m[pivot][j]);
        for (int i = 0; i < 3; ++i) {
            if (i == col)
                continue;
            const Complex f = m[i][col] / m[col][col];
            for (int j = col; j < 4; ++j)
                m[i][j] -= f * m[col][j];
        }
    }
    const LoopState s{m[0][3] / m[0][0], m[1][3] / m[1][1], m[2][3] / m[2][2]};
    LoopState phase1;
    const LoopState phase0 = period(s, true, &phase1);
    return std::max(std::abs(phase1.o1), std::abs(phase0.o1));
}

class BiquadResponseTest : public SineResponseTest {
protected:
    // A KV641R4 at 16 MHz, the biquad clocked from chip clock 0 divided by `divider`, a sine of
    // `hz` on input cell 1.
    CAMg* Build(int filt, double f0, double q, double gain, int divider, double hz) {
        c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
        c->SetZephanSystemClockFrequency(16000);
        CAMg* cam = AddCamFromFile(*sheet, *c, kBiquadModule, 14, 8, "Biquad1");
        c->SetZephanClockDivisor(0, divider);
        const double clock = 16e6 / divider;
        cam->SetIntVariable("clocka_chipClock_assignment", 0);
        cam->SetIntVariable("clocka_systemClock_divisor", divider);
        cam->SetDoubleVariable("CAMa_ClockA", clock);
        cam->clockFrequencies[0] = clock;
        AcceptParameters(*cam, {{"F0", f0}, {"Q", q}, {"Gain", gain}}, {{"filt", filt - 1}});
        CAMg* in = FindIOCell(*c, "InputCell1");
        EXPECT_TRUE(in);
        Connect(PinOf(*in, "Vout"), PinOf(*cam, "In"));
        DriveWithSine(PinOf(*in, "Vpin"), *cam, 0.5);
        generator->GetGenerator().frequency = hz;
        generator->ApplyGeneratorSettings();
        return cam;
    }

    // The peak of the second half of a trace.
    static double Peak(const std::vector<double>& v) {
        double peak = 0;
        for (std::size_t k = v.size() / 2; k < v.size(); ++k)
            peak = std::max(peak, std::fabs(v[k]));
        return peak;
    }

    // The run of `seconds` with a sine of `hz`: the output's amplitude over the input's, both
    // at the CAM's pins, from the second half of the run.
    double Run(double hz, double seconds, bool interpreted = false) {
        RunSine(hz, seconds, interpreted);
        const double in = Peak(Trace(*inProbe)), out = Peak(Trace(*outProbe));
        return in > 0 ? out / in : 0;
    }

    // The circuit saved and loaded again, as `kd2 simulate` and KD20 open it: the CAM, the
    // generator and the probes of the loaded circuit.
    CAMg* SaveAndLoad() {
        const std::string path = Scratch("biquad.kd2");
        std::string error;
        EXPECT_TRUE(SaveCircuit(*sheet, path, &error)) << error;
        sheet->ClearCircuit();
        EXPECT_EQ(LoadCircuitFile(*sheet, path), "");
        CAMg* cam = nullptr;
        auto& cams = Singleton<CAMManager>::Instance();
        for (auto it = cams.Begin(); it != cams.End(); ++it)
            if ((*it)->GetUserVisibleInstanceName() == "Biquad1")
                cam = *it;
        inProbe = outProbe = nullptr;
        for (const auto& probe : Probes().Scopes()) {
            const Contact* contact = probe->GetProbedDrawable();
            if (contact && contact->GetName() == "In")
                inProbe = probe.get();
            if (contact && contact->GetName() == "Out")
                outProbe = probe.get();
        }
        generator = Probes().Generators().empty() ? nullptr : Probes().Generators().front().get();
        EXPECT_TRUE(cam && inProbe && outProbe && generator);
        sheet->Simulation().realTimeOscopeDisplay = 1;
        return cam;
    }

    chip* c = nullptr;
};

double RealisedValue(const CAMg& cam, const std::string& name) {
    std::string text;
    cam.GetStringVariable(name + "_realizedString", text);
    return std::atof(text.c_str());
}

// The centre or corner frequency (Hz) that the capacitors realise at the clock:
// w0 T = sqrt(C2/CA x C3/CB).
double CapacitorF0(const Realised& r, double clock) {
    const double ca = r.filt == 4 ? r.ca1 : r.ca1 + r.ca2, cb = r.cb1 + r.cb2;
    return std::sqrt(r.c2 / ca * r.c3 / cb) * clock / (2 * kPi);
}

} // namespace

// A band pass at 200 kHz on the undivided 16 MHz clock: as built, and after the circuit was
// saved and loaded again (the load runs the dialog equations once more, headless), compiled and
// interpreted.
TEST_F(BiquadResponseTest, TheBandPassAtItsCentre) {
    CAMg* cam = Build(3, 200, 0.707, 0.5, 1, 200e3);
    ASSERT_EQ(cam->GetCurrentNetlistName(), "hq_bp");
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "loaded" : "built");
        if (loaded)
            cam = SaveAndLoad();
        ASSERT_TRUE(cam);
        const Realised r = ReadRealised(*cam);
        // The capacitors realise, at the CAM's clock, what the dialog reports: 199.72 kHz,
        // the gain Cp/C4 = 28/57.
        EXPECT_NEAR(RealisedValue(*cam, "F0"), 199.7239, 1e-4);
        EXPECT_NEAR(CapacitorF0(r, 16e6), 199723.9, 0.1);
        EXPECT_NEAR(RealisedValue(*cam, "Gain"), 28.0 / 57.0, 1e-4);
        EXPECT_EQ(r.cp / r.c4, 28.0 / 57.0);
        // The loop's own response at the centre is the realised gain.
        const double expected = LoopResponse(r, 16e6, 200e3);
        EXPECT_NEAR(expected, 28.0 / 57.0, 0.005);
        for (const bool interpreted : {false, true}) {
            SCOPED_TRACE(interpreted ? "interpreted" : "compiled");
            EXPECT_NEAR(Run(200e3, 200e-6, interpreted), expected, 0.005 * expected);
        }
    }
}

// A low pass with its corner at 1/200 of its clock, on chip clock 0 dividing the 16 MHz
// system clock by 1 to 256: in the pass band (a tenth of the corner, the realised gain) and
// at half the corner, as built and after a save and load.
TEST_F(BiquadResponseTest, TheLowPassOnDividedClocks) {
    for (const int divider : {1, 2, 16, 64, 256}) {
        SCOPED_TRACE("divider " + std::to_string(divider));
        const double clock = 16e6 / divider, f0 = clock / 200;
        sheet->ClearCircuit();
        CAMg* cam = Build(1, f0 / 1000, 0.707, 1.0, divider, f0 / 10);
        ASSERT_EQ(cam->GetCurrentNetlistName(), "hq_lp_p1");
        for (const bool loaded : {false, true}) {
            SCOPED_TRACE(loaded ? "loaded" : "built");
            if (loaded)
                cam = SaveAndLoad();
            ASSERT_TRUE(cam);
            const Realised r = ReadRealised(*cam);
            const double realisedF0 = RealisedValue(*cam, "F0") * 1000;
            EXPECT_NEAR(realisedF0, f0, 0.01 * f0);
            EXPECT_NEAR(CapacitorF0(r, clock), realisedF0,
                        1e-4 * realisedF0 + 0.05); // 4 decimals of kHz
            const double passBand = LoopResponse(r, clock, f0 / 10);
            EXPECT_NEAR(passBand, RealisedValue(*cam, "Gain"), 0.02);
            EXPECT_NEAR(Run(f0 / 10, 20 / (f0 / 10)), passBand, 0.005 * passBand);
            const double half = LoopResponse(r, clock, f0 / 2);
            EXPECT_NEAR(Run(f0 / 2, 40 / (f0 / 2)), half, 0.01 * half);
        }
    }
}
