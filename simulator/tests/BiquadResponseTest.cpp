// The library's biquad module in a simulation run: a sine on the first family's input cell
// into FilterBiquad, its clock A from chip clock 0 at several dividers of the 16 MHz system
// clock. Its output against the analytic response of the capacitors its dialog realised (the
// two-phase difference equations of the switched-capacitor loop, solved at the sine's
// frequency) and against the ideal section of the F0, Q and gains that the dialog reports,
// compiled and interpreted, as built and after the circuit was saved and loaded again (the
// load runs the dialog equations once more, for the CAM's saved clocks).
#include "simulator/tests/SineResponseFixture.h"

#include <cmath>
#include <complex>

#include "cam/CAMManager.h"
#include "cam/CamDialog.h"
#include "document/CircuitFile.h"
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
    double ca() const { return filt == 4 ? ca1 : ca1 + ca2; }
    double cb() const { return cb1 + cb2; }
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
    const double ca = r.ca(), cb = r.cb();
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

// The steady-state amplitudes of the output after phase 1 and after phase 2 for a unit sine
// of `hz` at the clock `clock` (phase 1 first): a clock period maps the state linearly,
// S' = M S + b; the periodic state solves (z - M) S = b with z the sine's turn over one period.
struct PhaseAmplitudes {
    double phase1, phase2;
};

PhaseAmplitudes LoopResponse(const Realised& r, double clock, double hz) {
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
    return {std::abs(phase1.o1), std::abs(phase0.o1)};
}

// The F0 (Hz) and Q of the loop's poles, the roots z of z^2 - (2 - k2 k3 - k3 k4) z + (1 - k3 k4)
// per clock period, through s = ln(z) / T: w0^2 = s1 s2 and w0 / Q = -(s1 + s2).
struct Poles {
    double f0, q;
};

Poles CapacitorPoles(const Realised& r, double clock) {
    const double k2 = r.c2 / r.ca(), k3 = r.c3 / r.cb(), k4 = r.c4 / r.ca();
    const double b = 2 - k2 * k3 - k3 * k4, c = 1 - k3 * k4;
    const Complex root = std::sqrt(Complex(b * b - 4 * c));
    const Complex s1 = std::log((b + root) / 2.0) * clock, s2 = std::log((b - root) / 2.0) * clock;
    const double w0 = std::sqrt((s1 * s2).real());
    return {w0 / (2 * kPi), w0 / -(s1 + s2).real()};
}

// A request of the dialog: the filter type (1 low pass, 2 high pass, 3 band pass, 4 notch), the
// low pass's input phase and polarity, F0 as a fraction of the clock, Q and the gains.
struct Section {
    const char* name;
    int filt, isp, pol;
    double gain, glow;
};

// The values the dialog reports.
struct Reported {
    double f0, q, gain, glow;
};

// The ideal section of the reported values at `hz`: the analog low pass, high pass, band pass
// or notch (Gain above the notch, Glow below it) with the poles of F0 and Q.
double IdealResponse(int filt, const Reported& v, double hz) {
    const Complex s(0, hz / v.f0);
    const Complex d = s * s + s / v.q + 1.0;
    const Complex n = filt == 1   ? Complex(v.gain)
                      : filt == 2 ? v.gain * s * s
                      : filt == 3 ? v.gain * s / v.q
                                  : v.gain * s * s + v.glow;
    return std::abs(n / d);
}

// The amplitude of the sine of `hz` in the samples from `first` on, every `stride`-th one from
// `offset` (the samples of one phase), by least squares over a sine, a cosine and a constant.
double SineAmplitude(const std::vector<double>& v, double secondsPerSample, double hz,
                     std::size_t first, std::size_t offset, std::size_t stride) {
    double m[3][4] = {};
    for (std::size_t k = first + offset; k < v.size(); k += stride) {
        const double t = 2 * kPi * hz * secondsPerSample * double(k);
        const double basis[3] = {std::cos(t), std::sin(t), 1.0};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m[i][j] += basis[i] * basis[j];
            m[i][3] += basis[i] * v[k];
        }
    }
    for (int col = 0; col < 3; ++col)
        for (int i = 0; i < 3; ++i)
            if (i != col) {
                const double f = m[i][col] / m[col][col];
                for (int j = col; j < 4; ++j)
                    m[i][j] -= f * m[col][j];
            }
    return std::hypot(m[0][3] / m[0][0], m[1][3] / m[1][1]);
}

class BiquadResponseTest : public SineResponseTest {
protected:
    // A KV641R4 at 16 MHz, the biquad clocked from chip clock 0 divided by `divider`, asked for
    // the section with its F0 (kHz) and Q; a sine on input cell 1.
    CAMg* Build(const Section& section, double f0, double q, int divider) {
        c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
        c->SetZephanSystemClockFrequency(16000);
        SetChipClockDivisor(*c, 0, divider); // the IO cells too take the divided clock
        fastestClockHz = 16e6 / divider;
        CAMg* cam = AddCamFromFile(*sheet, *c, kBiquadModule, 14, 8, "Biquad1");
        EXPECT_EQ(cam->clockFrequencies[0], 16e6 / divider); // taken from the chip
        AcceptParameters(
            *cam, {{"F0", f0}, {"Q", q}, {"Gain", section.gain}, {"Glow", section.glow}},
            {{"filt", section.filt - 1}, {"isp", section.isp - 1}, {"pol", section.pol - 1}});
        CAMg* in = FindIOCell(*c, "InputCell1");
        EXPECT_TRUE(in);
        Connect(PinOf(*in, "Vout"), PinOf(*cam, "In"));
        DriveWithSine(PinOf(*in, "Vpin"), *cam, 0.5);
        return cam;
    }
    CAMg* Build(int filt, double f0, double q, double gain, int divider) {
        return Build({"", filt, 1, 1, gain, 1.0}, f0, q, divider);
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

    // The run with a sine of `hz` and `amplitude` that settles for `settle` seconds and is then
    // measured over eight of its periods: the amplitude of the output's samples taken after
    // phase 1 (the even ones: the first step of a run is phase 1) and after phase 2, over the
    // input's.
    PhaseAmplitudes MeasuredResponse(double hz, double amplitude, double settle,
                                     bool interpreted) {
        generator->GetGenerator().amplitude = amplitude;
        RunSine(hz, settle + 8 / hz, interpreted);
        const double dt = ChannelOf(*outProbe).GetTimePerSample() / 1000;
        const std::size_t first = 2 * std::size_t(std::ceil(settle / dt / 2));
        const std::vector<double> in = Trace(*inProbe), out = Trace(*outProbe);
        const double input = SineAmplitude(in, dt, hz, first, 0, 1);
        return {SineAmplitude(out, dt, hz, first, 0, 2) / input,
                SineAmplitude(out, dt, hz, first, 1, 2) / input};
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
                inProbe = probe;
            if (contact && contact->GetName() == "Out")
                outProbe = probe;
        }
        generator = Probes().Generators().empty() ? nullptr : Probes().Generators().front();
        EXPECT_TRUE(cam && inProbe && outProbe && generator);
        sheet->Simulation().realTimeOscopeDisplay = 1;
        return cam;
    }

    // The low pass on a new chip of the family with its polarity choice `pol` (from 0), its F0
    // at 1/`ratio` of its clock A, Q 0.707 and `gain`, a sine on the input cell; returns the
    // CAM's clock A (Hz).
    double BuildLowPass(const SineFamily& family, int pol, double ratio, double gain) {
        sheet->ClearCircuit();
        c = sheet->NewChipAt(GetChipTypeFromName(family.part), 0, 0);
        lowPass = AddCamFromFile(*sheet, *c,
                                 std::string(KV_SOURCE_DIR) + "/Libraries/" + family.library +
                                     "/FilterBiquad.cam",
                                 14, 8, "Biquad1");
        // The clocks as the CAM's dialog takes them from the chip.
        CAM_Dialog(*lowPass).UpdateClockFrequencies();
        const double clock = lowPass->clockFrequencies[0];
        fastestClockHz = clock; // the chip's clocks as they come, the fastest to the CAM
        AcceptParameters(*lowPass, {{"F0", clock / ratio / 1000}, {"Q", 0.707}, {"Gain", gain}},
                         {{"filt", 0}, {"isp", 0}, {"pol", pol}});
        CAMg* in = FindIOCell(*c, family.inputCell);
        EXPECT_TRUE(in);
        Connect(PinOf(*in, "Vout"), PinOf(*lowPass, "In"));
        DriveWithSine(PinOf(*in, "Vpin"), *lowPass, 0.25);
        return clock;
    }

    chip* c = nullptr;
    CAMg* lowPass = nullptr;
};

double RealisedValue(const CAMg& cam, const std::string& name) {
    std::string text;
    cam.GetStringVariable(name + "_realizedString", text);
    return std::atof(text.c_str());
}

Reported ReportedValues(const CAMg& cam) {
    return {RealisedValue(cam, "F0") * 1000, RealisedValue(cam, "Q"), RealisedValue(cam, "Gain"),
            RealisedValue(cam, "Glow")};
}

} // namespace

// A band pass at 200 kHz on the undivided 16 MHz clock: as built, and after the circuit was
// saved and loaded again (the load runs the dialog equations once more, headless), compiled and
// interpreted.
TEST_F(BiquadResponseTest, TheBandPassAtItsCentre) {
    CAMg* cam = Build(3, 200, 0.707, 0.5, 1);
    ASSERT_EQ(cam->GetCurrentNetlistName(), "hq_bp");
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "loaded" : "built");
        if (loaded)
            cam = SaveAndLoad();
        ASSERT_TRUE(cam);
        const Realised r = ReadRealised(*cam);
        // C2/CA = 13/290, C3/CB = 66/507 and C4/CA = 234/290 place the poles at 200.000 kHz
        // with Q 0.707719; Cp = 117 gives the gain 0.500386 at the centre.
        EXPECT_EQ(r.ca(), 290);
        EXPECT_EQ(r.cb(), 507);
        EXPECT_EQ(r.c2, 13);
        EXPECT_EQ(r.c3, 66);
        EXPECT_EQ(r.c4, 234);
        EXPECT_EQ(r.cp, 117);
        const Reported v = ReportedValues(*cam);
        EXPECT_NEAR(v.f0, 200000, 0.5);
        EXPECT_NEAR(v.q, 0.707719, 1e-6);
        EXPECT_NEAR(v.gain, 0.500386, 1e-6);
        const Poles poles = CapacitorPoles(r, 16e6);
        EXPECT_NEAR(poles.f0, v.f0, 0.5);
        EXPECT_NEAR(poles.q, v.q, 1e-6);
        // The loop's own response at the centre is the reported gain.
        const double expected = LoopResponse(r, 16e6, 200e3).phase1;
        EXPECT_NEAR(expected, v.gain, 1e-5);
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
        CAMg* cam = Build(1, f0 / 1000, 0.707, 1.0, divider);
        ASSERT_EQ(cam->GetCurrentNetlistName(), "hq_lp_p1");
        for (const bool loaded : {false, true}) {
            SCOPED_TRACE(loaded ? "loaded" : "built");
            if (loaded)
                cam = SaveAndLoad();
            ASSERT_TRUE(cam);
            const Realised r = ReadRealised(*cam);
            const Reported v = ReportedValues(*cam);
            EXPECT_NEAR(v.f0, f0, 0.005 * f0);
            EXPECT_NEAR(CapacitorPoles(r, clock).f0, v.f0, 1e-5 * v.f0);
            EXPECT_EQ(v.gain, r.c1 / r.c2);
            const double passBand = LoopResponse(r, clock, f0 / 10).phase1;
            EXPECT_NEAR(passBand, v.gain, 0.02);
            EXPECT_NEAR(Run(f0 / 10, 20 / (f0 / 10)), passBand, 0.005 * passBand);
            const double half = LoopResponse(r, clock, f0 / 2).phase1;
            EXPECT_NEAR(Run(f0 / 2, 40 / (f0 / 2)), half, 0.01 * half);
        }
    }
}

// Every filter type (the low pass with both input phases and both polarities, the notch with
// its zero above and below the corner) at Q 0.5, 0.707, 5 and 20, with F0 at 1/300 and 1/25 of
// a 250 kHz clock: the values the dialog reports lie within 0.5 % (F0) and 1 % (Q, gains) of the
// request and are those of the chosen capacitors (the poles of the loop; the gain C1/C2 of the
// low pass at DC, the loop's gain at the band pass's centre). The run's output after phase 1,
// compiled and interpreted, is that of the ideal section of the reported values within 1 % at
// F0, a decade below it and, for the low F0, a decade above it (F0 / 25 has the next decade
// beyond half the clock). After phase 2 the high pass and the notch also pass the input's
// change over the half period through Cpp: those samples follow the loop, not the section.
TEST_F(BiquadResponseTest, EveryTypeAndQRealisesTheSectionItReports) {
    const Section sections[] = {
        {"low pass", 1, 1, 1, 1.0, 1.0},
        {"low pass, input phase 2", 1, 2, 1, 2.0, 2.0},
        {"low pass, non-inverting", 1, 1, 2, 0.5, 0.5},
        {"high pass", 2, 1, 1, 1.0, 1.0},
        {"band pass", 3, 1, 1, 1.0, 1.0},
        {"notch, zero above F0", 4, 1, 1, 1.0, 2.0},
        {"notch, zero below F0", 4, 1, 1, 2.0, 1.0},
    };
    const int divider = 64;
    const double clock = 16e6 / divider;
    for (const Section& section : sections) {
        for (const double fraction : {1.0 / 300, 1.0 / 25}) {
            for (const double q : {0.5, 0.707, 5.0, 20.0}) {
                const double f0 = clock * fraction;
                SCOPED_TRACE(std::string(section.name) + ", F0 " + std::to_string(f0) +
                             " Hz, Q " + std::to_string(q));
                sheet->ClearCircuit();
                CAMg* cam = Build(section, f0 / 1000, q, divider);
                const Realised r = ReadRealised(*cam);
                const Reported v = ReportedValues(*cam);
                EXPECT_NEAR(v.f0, f0, 0.005 * f0);
                EXPECT_NEAR(v.q, q, 0.01 * q);
                EXPECT_NEAR(v.gain, section.gain, 0.01 * section.gain);
                const Poles poles = CapacitorPoles(r, clock);
                EXPECT_NEAR(poles.f0, v.f0, 1e-5 * v.f0);
                EXPECT_NEAR(poles.q, v.q, 1e-5 * v.q);
                if (section.filt == 1 || section.filt == 4) {
                    EXPECT_NEAR(section.filt == 1 ? v.gain : v.glow, r.c1 / r.c2, 1e-6);
                }
                if (section.filt == 4) {
                    EXPECT_NEAR(v.glow, section.glow, 0.01 * section.glow);
                }
                if (section.filt == 3) {
                    EXPECT_NEAR(LoopResponse(r, clock, v.f0).phase1, v.gain, 1e-5);
                }
                // Ten time constants 2Q / w0 of the poles to settle.
                const double settle = 10 * 2 * v.q / (2 * kPi * v.f0);
                for (const double hz : {f0, f0 / 10, f0 * 10}) {
                    if (hz > clock / 10)
                        continue;
                    SCOPED_TRACE("at " + std::to_string(hz) + " Hz");
                    const double ideal = IdealResponse(section.filt, v, hz);
                    const PhaseAmplitudes loop = LoopResponse(r, clock, hz);
                    // No more than 1 V at the output: the loop's outputs saturate.
                    const double amplitude = std::min(0.5, 1 / std::max(ideal, loop.phase2));
                    for (const bool interpreted : {false, true}) {
                        SCOPED_TRACE(interpreted ? "interpreted" : "compiled");
                        const PhaseAmplitudes run = MeasuredResponse(hz, amplitude, settle,
                                                                     interpreted);
                        EXPECT_NEAR(run.phase1, ideal, 0.01 * ideal);
                        EXPECT_NEAR(run.phase1, loop.phase1, 0.002 * loop.phase1);
                        EXPECT_NEAR(run.phase2, loop.phase2, 0.002 * loop.phase2);
                    }
                }
            }
        }
    }
}

// Each family's low pass of gain 2 (F0 at 1/200 of its clock, Q 0.707) with either polarity
// choice: the dialog's labels ("Inverting" first, "Non-inverting" second) and the sign of the
// simulated response a tenth of F0 up, compiled and interpreted, agree; the response is the
// ideal low pass's of the reported F0, Q and gain with that sign, within 1 % of the gain.
TEST_F(BiquadResponseTest, TheLowPassSimulatesWithTheSignItsPolarityChoiceNames) {
    const struct {
        int pol; // the choice from 0
        const char* label;
        double sign;
    } cases[] = {{0, "Inverting", -1}, {1, "Non-inverting", +1}};
    for (const SineFamily& family : kSineFamilies) {
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(family.library) + " " + k.label);
            BuildLowPass(family, k.pol, 200, 2.0);
            const Dialog_Radio* radio = nullptr;
            for (const Dialog_Radio& r : lowPass->GetCurrentDialogItemList().radios)
                if (r.name == "pol")
                    radio = &r;
            ASSERT_TRUE(radio);
            ASSERT_EQ(radio->choices.size(), 2u);
            EXPECT_EQ(radio->choices[k.pol].text, k.label);
            EXPECT_EQ(lowPass->GetCurrentNetlistName(), "hq_lp_p1");
            const Reported v = ReportedValues(*lowPass);
            EXPECT_NEAR(v.gain, 2.0, 0.02);
            const double hz = v.f0 / 10;
            const Complex s(0, hz / v.f0);
            const Complex expected = k.sign * v.gain / (s * s + s / v.q + 1.0);
            for (const bool interpreted : {false, true}) {
                SCOPED_TRACE(interpreted ? "interpreted" : "compiled");
                const Complex got = PhasorRatio(hz, interpreted);
                EXPECT_LT(std::abs(got - expected), 0.01 * v.gain)
                    << got << " expected " << expected;
            }
        }
    }
}
