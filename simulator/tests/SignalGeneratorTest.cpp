// The signal generator: its waveforms against their formulas, the evaluation
// cache, the output modes, the texts it shows, the dialog's rules, and the
// data files it plays (text and WAV, read and written).
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include <sndfile.h>

#include "cam/tests/TestSupport.h"
#include "foundation/RtfMessage.h"
#include "simulator/sigGen.h"

namespace {

// Rounded to eleven decimals, about 4e-13 above two pi. EXPECT_DOUBLE_EQ allows only 4 units in
// the last place, so changing the digits here moves the expected sines by more than that.
constexpr double kTwoPi = 6.28318530718;

// Each test gets its own message sink and its own empty folder, so counts of shown messages start
// at zero and files of one test cannot be read by another.
class SignalGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallMessageSink(&sink);
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("siggen_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Emptied first because the folder may be left from an earlier run, and several tests need
        // a name such as none.txt or gone.csv to be absent.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    // The sink is a member and is installed by address, so it must be taken out before the fixture
    // is destroyed.
    void TearDown() override { InstallMessageSink(nullptr); }
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    // Binary mode keeps the line ends exactly as given. The temporary stream closes at the end of
    // the statement, so the file is complete before a test reads it.
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    // A WAV file of raw 16-bit or 8-bit samples written by libsndfile itself.
    void WriteRawWav(const std::string& name, int format, int channels,
                     const std::vector<short>& frames) const {
        SF_INFO info{};
        info.samplerate = 1000;
        info.channels = channels;
        info.format = format;
        SNDFILE* f = sf_open(Path(name).c_str(), SFM_WRITE, &info);
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        sf_command(f, SFC_SET_CLIPPING, nullptr, SF_FALSE);
        // The samples are interleaved and libsndfile counts frames here: 8 shorts in 2 channels
        // are 4 frames.
        sf_writef_short(f, frames.data(), static_cast<sf_count_t>(frames.size() / channels));
        sf_close(f);
    }

    RecordingMessageSink sink;
    std::filesystem::path folder;
};

// Single-ended, so GetValue gives the whole waveform plus dcOffset instead of half of it around
// the common mode. The mode is set in the field, not through SetDifferential, which would shift
// the offset by the chip's mid-level.
sigGen Generator(int type, double amplitude, double frequency, double offset) {
    sigGen g;
    g.waveformType = type;
    g.differential = false;
    g.amplitude = amplitude;
    g.frequency = frequency;
    g.dcOffset = offset;
    return g;
}

} // namespace

TEST_F(SignalGeneratorTest, WaveformsFollowTheirFormulas) {
    struct Row {
        int type;
        double t, expected;
    };
    // 1 kHz, 2 V peak, 0.5 V offset: a period of 1 ms.
    const double a = 2, f = 1000, dc = 0.5;
    // The square rows rely on the default duty cycle, which puts the drop between 0.4 and 0.6 ms.
    // The sawtooth at 0.75 ms gives 2 * 2 * 0.75 - 2 + 0.5 = 1.5. Types 0 and 7 lie outside the
    // known waveforms and give 0 without the 0.5 V offset.
    const Row rows[] = {
        {sigGen::kSine, 0.0, dc},
        {sigGen::kSine, 0.00025, a * std::sin(0.00025 * f * kTwoPi) + dc},
        {sigGen::kSine, 0.0012, a * std::sin(std::fmod(0.0012, 0.001) * f * kTwoPi) + dc},
        {sigGen::kSquare, 0.0004, dc + a},
        {sigGen::kSquare, 0.0006, dc - a},
        {sigGen::kTriangle, 0.0001, dc + 4 * a * f * 0.0001},
        {sigGen::kTriangle, 0.0005, dc + 2 * a - 4 * a * f * 0.0005}, // falling: dc at the half
        {sigGen::kTriangle, 0.0009, dc - 4 * a + 4 * a * f * 0.0009},
        {sigGen::kSawtooth, 0.0, dc - a},
        {sigGen::kSawtooth, 0.00075, 2 * a * f * 0.00075 - a + dc},
        {0, 0.0003, 0.0},
        {7, 0.0003, 0.0},
    };
    for (const Row& row : rows) {
        // A new generator for each row, so no value or time kept from the row before can take
        // part.
        sigGen g = Generator(row.type, a, f, dc);
        EXPECT_DOUBLE_EQ(g.GetValue(row.t, true), row.expected) << row.type << " at " << row.t;
    }
}

TEST_F(SignalGeneratorTest, PhaseFrequencyZeroAndDutyCycleEdges) {
    sigGen g = Generator(sigGen::kSine, 1.0, 1000, 0.25);
    // 90 degrees advance the time by a quarter period, 0.25 ms at 1 kHz, so time 0 already shows
    // the peak: 1 + 0.25 = 1.25.
    g.phase = 90;
    EXPECT_DOUBLE_EQ(g.GetPhaseTime(0), 0.25 / 1000);
    EXPECT_DOUBLE_EQ(g.GetValue(0, true), std::sin(0.25 * kTwoPi) + 0.25);
    sigGen minus = g, plus = g;
    // Phases wrap into one turn: -90 / 360 = -0.25, plus 1 gives 0.75, the same advance as 270
    // degrees.
    minus.phase = -90;
    plus.phase = 270;
    EXPECT_DOUBLE_EQ(minus.GetPhaseTime(0.0003), plus.GetPhaseTime(0.0003));

    // Frequency 0 (only through stored settings or automation).
    const double expected[] = {0.25, 1.25, 0.25, -0.75}; // sine, square, triangle, sawtooth
    // With frequency 0 each waveform stays at the value it has at the start of a period: the sine
    // and triangle at the offset, the square at offset + amplitude, the sawtooth at offset -
    // amplitude.
    const int types[] = {sigGen::kSine, sigGen::kSquare, sigGen::kTriangle, sigGen::kSawtooth};
    for (int i = 0; i < 4; ++i) {
        sigGen z = Generator(types[i], 1.0, 0, 0.25);
        EXPECT_DOUBLE_EQ(z.GetValue(0.001, true), expected[i]) << types[i];
    }
    sigGen square = Generator(sigGen::kSquare, 1.0, 1000, 0);
    square.dutyCycle = 0;
    EXPECT_EQ(square.GetValue(0, true), 1.0) << "duty 0: high only where ts is 0";
    EXPECT_EQ(square.GetValue(0.00001, true), -1.0);
    square.dutyCycle = 100;
    EXPECT_EQ(square.GetValue(0.00099, true), 1.0);
}

TEST_F(SignalGeneratorTest, TheValueOfATimeIsComputedOnceAndTimeZeroStartsAfresh) {
    sigGen g = Generator(sigGen::kSine, 1.0, 1000, 0);
    const double v = g.GetValue(0.0001, true);
    // Changed after the value was computed, so a second computation at 0.1 ms would give three
    // times v. Getting v again shows that the stored value is returned.
    g.amplitude = 3;
    EXPECT_EQ(g.GetValue(0.0001, false), v) << "the second terminal shares the value";
    EXPECT_NE(g.GetValue(0.0002, true), v);
    g.GetValue(0.0003, true);
    // The stored value for 0.1 ms is gone by now: the result carries the amplitude 3 set since
    // then.
    EXPECT_DOUBLE_EQ(g.GetValue(0.0001, true), 3 * std::sin(0.0001 * 1000 * kTwoPi))
        << "a time before the last one starts afresh";
    EXPECT_EQ(g.GetValue(0, true), 0.0);
}

// The position in the period is the remainder of the time after the phase's advance by the
// period, to the bit, whatever times came before: forward as a run steps, across whole periods,
// at and beside exact multiples, backwards, far out, at zeros of either sign.
TEST_F(SignalGeneratorTest, ThePhaseTimeIsTheRemainderOfTheTimeByThePeriod) {
    // Compared as bits because == takes -0.0 and 0.0 for equal and never finds a NaN equal to
    // itself; both occur among the times below.
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    // The reference computes every time from nothing, with no memory of earlier times. The sign of
    // zero matters: at t = -0.0 a phase of 0 gives -0.0 + 0.0 = 0.0, while a phase of -0.0 keeps
    // -0.0.
    const auto remainder = [](double t, double phase, double frequency) {
        double f = std::fmod(phase, 360.0) / 360.0;
        if (f < 0)
            f += 1.0;
        return std::fmod(t + f / frequency, 1.0 / frequency);
    };
    struct Setting {
        double frequency, phase;
    };
    const Setting settings[] = {{2000, 0},    {3000, 30},      {1024, 0},   {0.37, 359.9},
                                {12345.678, -90}, {1e6, 720}, {-2000, 45}, {2000, -0.0}};
    for (const Setting& setting : settings) {
        // One generator takes all the times of a setting in order, so whatever it keeps from one
        // call to the next is put to the test. A new one per time would check only the first call.
        sigGen g = Generator(sigGen::kSine, 1.0, setting.frequency, 0);
        g.phase = setting.phase;
        const double period = 1.0 / setting.frequency;
        std::vector<double> times;
        // A run's steps (the driver's time of step k) over a few periods, then backwards.
        const double h = std::abs(period) / 37.0;
        // 400 steps of 1/37 period pass through nearly 11 periods. The factor is one unit in the
        // last place above 1, so the products may land just beside the plain multiples used on the
        // way back.
        for (int k = 0; k < 400; ++k)
            times.push_back(0.0 + h * k * 1.0000000000000002);
        for (int k = 400; k-- > 0;)
            times.push_back(h * k);
        // Whole periods, an ulp either side, zeros, far times and jumps back.
        for (const double n : {1.0, 2.0, 3.0, 7.0, 1000.0, 1e6, 3.0, 1.0, 0.0}) {
            // For n = 0 the neighbour above is the smallest denormal number and the one below is 0
            // itself.
            const double at = n * std::abs(period);
            times.insert(times.end(), {at, std::nextafter(at, 0.0), std::nextafter(at, 1e300)});
        }
        // The order counts: 0.5 follows infinity, whose remainder is NaN, to show that a time that
        // is not finite leaves nothing behind that spoils the next result.
        times.insert(times.end(), {0.0, -0.0, 1e9, 0.0123, -0.0, 1e-300, 4.9e-324, -1e-3, 1e12,
                                   std::numeric_limits<double>::infinity(), 0.5, std::nan("")});
        for (const double t : times)
            EXPECT_EQ(bits(g.GetPhaseTime(t)), bits(remainder(t, setting.phase, setting.frequency)))
                << "frequency " << setting.frequency << ", phase " << setting.phase << ", t " << t;
    }
    // A frequency whose period is a power of two: the time's steps land on its multiples.
    sigGen g = Generator(sigGen::kSine, 1.0, 1024, 0);
    // Both 1/8192 and 1/1024 are exact in binary, so every eighth step falls exactly on a period
    // boundary and must give 0, not a value just below the period.
    for (int k = 0; k < 5000; ++k) {
        const double t = k * (1.0 / 8192);
        EXPECT_EQ(bits(g.GetPhaseTime(t)), bits(std::fmod(t, 1.0 / 1024))) << "t " << t;
    }
}

TEST_F(SignalGeneratorTest, APulsePassedOverStillShowsForOneStep) {
    // Pulses are set by delay, width and period; the frequency of 0 passed here plays no part.
    // Since a pulse may be narrower than a step, the result depends on the time of the previous
    // evaluation as well as on the present one.
    sigGen g = Generator(sigGen::kPulse, 1.0, 0, 0.0);
    g.pulseDelay = 0.001;
    g.pulseWidth = 0.0001;
    g.pulsePeriod = 0;
    // Steps of 1 ms: the step at 1 ms is high (and, the previous evaluation
    // having been at the delay, the next one too); then it is over.
    EXPECT_EQ(g.GetValue(0, true), 0.0);
    EXPECT_EQ(g.GetValue(0.001, true), 1.0);
    // The value is not checked, but the call is needed: it makes 2 ms the previous time for the
    // step to 3 ms.
    g.GetValue(0.002, true);
    EXPECT_EQ(g.GetValue(0.003, true), 0.0);
    // Steps of 2 ms: the pulse lies between 0 and 2 ms and shows once at 2 ms.
    sigGen h = g;
    // h is a copy and carries g's last evaluation at 3 ms; the call at time 0 starts it afresh.
    EXPECT_EQ(h.GetValue(0, true), 0.0);
    // The pulse lasts from 1 to 1.1 ms, so neither 0 nor 2 ms lies in it. It is high here because
    // the step passed over it.
    EXPECT_EQ(h.GetValue(0.002, true), 1.0);
    EXPECT_EQ(h.GetValue(0.004, true), 0.0);
    // A period repeats it.
    sigGen p = g;
    p.pulsePeriod = 0.005;
    p.GetValue(0, true);
    EXPECT_EQ(p.GetValue(0.00105, true), 1.0);
    EXPECT_EQ(p.GetValue(0.003, true), 0.0);
    // 6.05 ms is one period of 5 ms after 1.05 ms, again inside the pulse.
    EXPECT_EQ(p.GetValue(0.00605, true), 1.0);
}

TEST_F(SignalGeneratorTest, DifferentialTerminalsAndModeChanges) {
    sigGen g;
    EXPECT_EQ(g.waveformType, sigGen::kSine);
    EXPECT_TRUE(g.differential);
    g.frequency = 1000;
    g.commonModeOffset = 2.0;
    const double t = 0.0002, v = std::sin(t * 1000 * kTwoPi);
    // Each terminal carries half the signal around the common mode, in opposite directions, so the
    // difference between the two is v: with v about 0.951 they stand at about 2.476 and 1.524.
    EXPECT_DOUBLE_EQ(g.GetValue(t, true), 2.0 + v * 0.5);
    EXPECT_DOUBLE_EQ(g.GetValue(t, false), 2.0 - v * 0.5);

    // A first-family chip's mid-level is 2.0 V, the second family's 1.5 V.
    g.chipType = 2;
    g.dcOffset = 0.25;
    // Leaving differential mode adds the chip's mid-level to the offset, 0.25 + 2.0 = 2.25, and
    // going back takes it off again. A call that does not change the mode must add nothing, or
    // repeated calls would pile up shifts.
    g.SetDifferential(false);
    EXPECT_DOUBLE_EQ(g.dcOffset, 2.25);
    g.SetDifferential(false);
    EXPECT_DOUBLE_EQ(g.dcOffset, 2.25) << "no change, no shift";
    g.SetDifferential(true);
    EXPECT_DOUBLE_EQ(g.dcOffset, 0.25);
    g.chipType = 9; // KV672R4
    g.ApplyChipDefaults();
    EXPECT_DOUBLE_EQ(g.commonModeOffset, 1.5);
    EXPECT_DOUBLE_EQ(g.dcOffset, 0.25) << "a differential generator keeps its offset";
    g.SetDifferential(false);
    // For a single-ended generator the offset is replaced by the mid-level, not added to it: the
    // result is 1.5 and the earlier 0.25 is lost.
    g.ApplyChipDefaults();
    EXPECT_DOUBLE_EQ(g.dcOffset, 1.5);
}

TEST_F(SignalGeneratorTest, PicturesOfEveryTypeAndMode) {
    // One row per type from 1 to 6. Columns 1 and 3 pass true as the second argument, columns 2
    // and 3 as the third. The ids run in steps of one down each column except for 4122 in the last
    // row, where 4134 would follow, so a plain sum cannot replace the table.
    const int expected[6][4] = {{4095, 4101, 4129, 4123}, {4096, 4102, 4130, 4124},
                                {4097, 4103, 4131, 4125}, {4098, 4104, 4132, 4126},
                                {4099, 4105, 4133, 4127}, {4100, 4106, 4122, 4128}};
    for (int type = 1; type <= 6; ++type)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(sigGen::PictureIdOf(type, column % 2 == 1, column >= 2),
                      expected[type - 1][column])
                << type << " " << column;
    // Types just outside 1 to 6 give 0 instead of an id from a neighbouring row.
    EXPECT_EQ(sigGen::PictureIdOf(0, true, false), 0);
    EXPECT_EQ(sigGen::PictureIdOf(7, true, false), 0);
}

TEST_F(SignalGeneratorTest, DescriptionsOfTheWaveforms) {
    sigGen g;
    EXPECT_EQ(g.GetDescription(), "\n  Output: Differential\n  Peak Amplitude: 1V\n  Frequency: "
                                  "20kHz\n  Phase: 0 Degrees\n  Differential Offset: 0 V\n  "
                                  "Common Mode Offset: 2V");
    // This call also moves the offset from 0 to the mid-level of 2 V, which is where "DC Offset:
    // 2V" in the texts below comes from.
    g.SetDifferential(false);
    g.waveformType = sigGen::kSquare;
    g.dutyCycle = 25;
    EXPECT_EQ(g.GetDescription(), "\n  Output: Single Ended\n  Peak Amplitude: 1V\n  Frequency: "
                                  "20kHz\n  Phase: 0 Degrees\n  Duty Cycle: 25Percent\n  DC "
                                  "Offset: 2V");
    g.waveformType = sigGen::kPulse;
    g.pulseDelay = 0.001;
    g.pulseWidth = 0.00025;
    g.pulsePeriod = 0.002;
    EXPECT_EQ(g.GetDescription(), "\n  Output: Single Ended\n  Peak Amplitude: 1V\n  Delay: "
                                  "1ms\n  Width: 250us\n  Period: 2ms\n  DC Offset: 2V");
    g.waveformType = sigGen::kDataFile;
    // The text shows the title, not the path, and needs no loaded file.
    g.dataFileTitle = "in.csv";
    EXPECT_EQ(g.GetDescription(), "\n  Output: Single Ended\n  Filename: in.csv\n  DC Offset: 2V");
    g.waveformType = 0;
    EXPECT_EQ(g.GetDescription(), "");
}

// CheckField returns the message to show, or an empty text when the value is accepted. It compares
// the value with the other fields of the generator and does not store it.
TEST_F(SignalGeneratorTest, FieldChecksAndTheirMessages) {
    sigGen g;
    EXPECT_EQ(g.CheckField(sigGen::kFrequencyEdit, 0), "Enter a value greater than 0.000000.");
    EXPECT_EQ(g.CheckField(sigGen::kFrequencyEdit, 1e-9), "");
    EXPECT_EQ(g.CheckField(sigGen::kPulseDelayEdit, -1e-9),
              "Enter a value greater than or equal to 0.000000.");
    EXPECT_EQ(g.CheckField(sigGen::kDutyCycleEdit, 100), "");
    EXPECT_EQ(g.CheckField(sigGen::kDutyCycleEdit, 100.5), "Enter a number between 0 and 100.");
    // With a period of 2 ms, a width of 0.5 ms and a delay of 1 ms the limits are: delay up to 2 -
    // 0.5 = 1.5 ms, width up to 2 - 1 = 1 ms, period from 1 + 0.5 = 1.5 ms. The accepted delay of
    // 1.5 ms is not kept, or the width's limit would come out as 0.5 ms.
    g.pulsePeriod = 0.002;
    g.pulseWidth = 0.0005;
    g.pulseDelay = 0.001;
    EXPECT_EQ(g.CheckField(sigGen::kPulseDelayEdit, 0.0015), "") << "delay + width = period";
    EXPECT_EQ(g.CheckField(sigGen::kPulseDelayEdit, 0.0016),
              "Pulse delay must be less than or equal to period - width (1.5ms).");
    EXPECT_EQ(g.CheckField(sigGen::kPulseWidthEdit, 0.0011),
              "Pulse width must be less than or equal to period - delay (1ms).");
    EXPECT_EQ(g.CheckField(sigGen::kPulsePeriodEdit, 0.001),
              "Pulse period must be greater than or equal to delay + width (1.5ms).");
    EXPECT_EQ(g.CheckField(sigGen::kPulsePeriodEdit, 0), "") << "period 0: a single pulse";
}

TEST_F(SignalGeneratorTest, LayoutsOfTheParameterGroups) {
    sigGen g;
    // A layout is a snapshot of the generator's present type and mode, so it has to be fetched
    // again after each change.
    sigGen::Layout l = g.GetLayout();
    EXPECT_TRUE(l.visible[sigGen::kAmplitudeGroup] && l.visible[sigGen::kFrequencyGroup] &&
                l.visible[sigGen::kPhaseGroup] && l.visible[sigGen::kCommonModeGroup]);
    EXPECT_FALSE(l.visible[sigGen::kDutyCycleGroup] || l.visible[sigGen::kFileNameGroup]);
    EXPECT_EQ(l.slot[sigGen::kAmplitudeGroup], sigGen::kPosition1);
    EXPECT_EQ(l.slot[sigGen::kCommonModeGroup], sigGen::kPosition5);
    EXPECT_TRUE(l.thirdRowUsed);
    EXPECT_EQ(l.dcOffsetCaption, "Differential Offset");
    g.SetDifferential(false);
    g.waveformType = sigGen::kPulse;
    l = g.GetLayout();
    EXPECT_TRUE(l.visible[sigGen::kPulseDelayGroup] && l.visible[sigGen::kPulsePeriodGroup]);
    EXPECT_FALSE(l.visible[sigGen::kFrequencyGroup] || l.visible[sigGen::kCommonModeGroup]);
    EXPECT_EQ(l.slot[sigGen::kPulsePeriodGroup], sigGen::kPosition6);
    EXPECT_EQ(l.dcOffsetCaption, "DC Offset");
    g.waveformType = sigGen::kDataFile;
    g.SetDifferential(true);
    l = g.GetLayout();
    EXPECT_FALSE(l.visible[sigGen::kAmplitudeGroup]) << "a text file has no amplitude";
    // The common mode group has no fixed place: with fewer groups shown it moves up from position
    // 5 to position 3.
    EXPECT_EQ(l.slot[sigGen::kCommonModeGroup], sigGen::kPosition3);
    EXPECT_FALSE(l.thirdRowUsed);
    // While a data file still waits to be loaded, OK is disabled.
    g.SetNeedsDataReload(true);
    EXPECT_FALSE(g.GetLayout().okEnabled);
}

TEST_F(SignalGeneratorTest, TextDataFilesWithTheirLineRules) {
    // The first line has no numbers and is passed over as a bad line. The others separate time and
    // value by a space, a comma and a tab, all of which the reader accepts.
    Write("three.txt", "time,value\n0 0\n0.001,1\n0.002\t0\n");
    sigGen g = Generator(sigGen::kDataFile, 1.0, 0, 0.5);
    // The second argument is the waveform type to fall back to if the file does not load; 0 means
    // none.
    ASSERT_TRUE(g.SetDataFile(Path("three.txt"), 0));
    EXPECT_FALSE(g.IsDataScaled());
    ASSERT_EQ(g.GetData().size(), 3u);
    EXPECT_EQ(g.GetData()[1], std::make_pair(0.001, 1.0));
    // Interpolated in time, offset added; held after the last point.
    EXPECT_DOUBLE_EQ(g.GetValue(0.0005, true), 0.5 + 0.5);
    EXPECT_DOUBLE_EQ(g.GetValue(0.0015, true), 0.5 + 0.5);
    EXPECT_DOUBLE_EQ(g.GetValue(0.01, true), 0.5);
    EXPECT_DOUBLE_EQ(g.GetValue(0.00025, true), 0.5 + 0.25) << "a step back starts afresh";

    // Times starting at 1 s: before them the line of the first two points.
    Write("late.csv", "1,2\n2,4\n");
    sigGen late = Generator(sigGen::kDataFile, 1.0, 0, 0);
    ASSERT_TRUE(late.SetDataFile(Path("late.csv"), 0));
    // The line through (1, 2) and (2, 4) has slope 2, so at 0.5 s it gives 2 - 0.5 * 2 = 1.
    EXPECT_DOUBLE_EQ(late.GetValue(0.5, true), 1.0);

    // A repeated time is a bad line; 25 bad lines pass, the 26th ends it.
    std::string bad = "0 1\n0 2\n";
    // The repeated time 0 is the first bad line and these 24 make it 25, the most that pass. The
    // good points left are (0, 1) and (0.5, 3).
    for (int i = 0; i < 24; ++i)
        bad += " x\n";
    bad += "0.5 3\n";
    Write("bad25.txt", bad);
    sigGen h = Generator(sigGen::kDataFile, 1.0, 0, 0);
    EXPECT_TRUE(h.SetDataFile(Path("bad25.txt"), 0));
    EXPECT_EQ(h.GetData().size(), 2u);
    Write("bad26.txt", bad + " y\n1 1\n");
    EXPECT_FALSE(h.SetDataFile(Path("bad26.txt"), sigGen::kSine));
    EXPECT_EQ(h.waveformType, sigGen::kSine) << "the fallback type";
    ASSERT_FALSE(sink.shown.empty());
    EXPECT_EQ(sink.shown.back().caption, "Signal Data File Error");
    EXPECT_EQ(sink.shown.back().text, "Data File: " + Path("bad26.txt") +
                                          "\n\nNo Valid Data Points!\n\nInvalid Data File!\n\n");
    // A file that cannot be opened fails without a message of the reader.
    const std::size_t before = sink.shown.size();
    sigGen missing = Generator(sigGen::kDataFile, 1.0, 0, 0);
    EXPECT_FALSE(missing.SetDataFile(Path("none.txt"), sigGen::kSine));
    EXPECT_EQ(sink.shown.size(), before);
}

TEST_F(SignalGeneratorTest, AFileThatDoesNotLoadWhileACircuitIsReadIsReported) {
    sigGen g = Generator(sigGen::kDataFile, 1.0, 0, 0);
    // With fallback type 0 the failure is reported and the reload stays pending. With kSine, as in
    // the test above, the type changes instead and a file that cannot be opened brings no message.
    EXPECT_FALSE(g.SetDataFile(Path("gone.csv"), 0));
    EXPECT_EQ(g.waveformType, sigGen::kDataFile) << "no fallback: the generator waits";
    EXPECT_TRUE(g.NeedsDataReload());
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].caption, "Signal Generator Load Error");
    EXPECT_NE(sink.shown[0].text.find(Path("gone.csv")), std::string::npos);
    EXPECT_EQ(g.GetValue(0.1, true), 0.0) << "without data: 0, the offset not added";
}

TEST_F(SignalGeneratorTest, WavSamplesCoverMinusOneToOne) {
    // 16 bits: -32768 gives -1 and 32767 +1; the second channel is not used.
    WriteRawWav("s16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, {-32768, 7, 32767, 7, 0, 7, -1, 7});
    SignalPoints points;
    // A sample s becomes (2s + 1) / 65535, which makes the range symmetric: -32768 gives -65535 /
    // 65535 = -1 and 32767 gives 1. No sample gives exactly 0; 0 and -1 lie one part in 65535
    // either side of it.
    ASSERT_TRUE(SignalDataFile::ReadWav(Path("s16.wav"), points));
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0], std::make_pair(0.0, -1.0));
    EXPECT_EQ(points[1], std::make_pair(0.001, 1.0));
    EXPECT_EQ(points[2].second, 1.0 / 65535.0);
    EXPECT_EQ(points[3].second, -1.0 / 65535.0);
    // 8 bits, unsigned: 0 gives -1, 255 gives +1 (libsndfile hands u as (u - 128) * 256).
    WriteRawWav("u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1,
                {static_cast<short>(-128 * 256), static_cast<short>(127 * 256), 0});
    // The vector still holds the four points of the file before; the count of 3 shows that a read
    // replaces them.
    ASSERT_TRUE(SignalDataFile::ReadWav(Path("u8.wav"), points));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].second, -1.0);
    EXPECT_EQ(points[1].second, 1.0);
    // The short 0 is stored as the byte 128, and (2 * 128 - 255) / 255 = 1 / 255.
    EXPECT_EQ(points[2].second, 1.0 / 255.0);
    // A WAV generator scales by its amplitude.
    sigGen g = Generator(sigGen::kDataFile, 2.0, 0, 0.5);
    ASSERT_TRUE(g.SetDataFile(Path("s16.wav"), 0));
    EXPECT_TRUE(g.IsDataScaled());
    EXPECT_DOUBLE_EQ(g.GetValue(0.001, true), 2.0 * 1.0 + 0.5);
}

TEST_F(SignalGeneratorTest, WavFilesThatAreRefused) {
    WriteRawWav("s24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, {1, 2, 3});
    SignalPoints points;
    EXPECT_FALSE(SignalDataFile::ReadWav(Path("s24.wav"), points));
    // The sink keeps everything shown since SetUp, so the counts in this test add up from one
    // refused file to the next.
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].caption, ".WAV File Warning");
    EXPECT_EQ(sink.shown[0].text, ".WAV file must have either 8 or 16 bits per sample.");
    WriteRawWav("float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, {1, 2, 3});
    EXPECT_FALSE(SignalDataFile::ReadWav(Path("float.wav"), points));
    ASSERT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[1].text,
              ".WAV file is not PCM encoded.\nSupport is provided for PCM format only.");
    Write("text.wav", "0 1\n1 2\n");
    EXPECT_FALSE(SignalDataFile::ReadWav(Path("text.wav"), points));
    EXPECT_EQ(sink.shown.size(), 2u) << "no RIFF WAVE file: no message";
    EXPECT_TRUE(points.empty());
}

TEST_F(SignalGeneratorTest, DataFilesRoundTrip) {
    // One third and 4e-300 come back equal only if the text carries enough digits and an exponent;
    // the comparison below is exact.
    const SignalPoints points = {{0, -0.5}, {1e-6, 0.1}, {2.5e-6, 1.0 / 3.0}, {1, 4e-300}};
    ASSERT_TRUE(SignalDataFile::WriteText(Path("out.txt"), points));
    SignalPoints back;
    ASSERT_TRUE(SignalDataFile::ReadText(Path("out.txt"), back));
    EXPECT_EQ(back, points);

    // A first time just below zero (the reader takes one down to -0.00001; -0 is one)
    // reads back, sign and all.
    for (const double first : {-0.0, -5e-6}) {
        ASSERT_TRUE(SignalDataFile::WriteText(Path("neg.txt"), {{first, 0.5}, {1, 1}}));
        ASSERT_TRUE(SignalDataFile::ReadText(Path("neg.txt"), back)) << first;
        ASSERT_EQ(back.size(), 2u);
        // -0.0 == 0.0 holds, so the equality alone would not notice a lost sign.
        EXPECT_TRUE(std::signbit(back[0].first)) << first;
        EXPECT_EQ(back[0].first, first);
    }

    // The program runs in the user's locale: the text has a "." all the same
    // (the reader splits a line at commas).
    if (UseDecimalCommaLocale()) {
        const bool written = SignalDataFile::WriteText(Path("comma.txt"), {{0.25, -1.5}});
        // The locale belongs to the whole process. It is put back before the ASSERT, which leaves
        // the test on failure and would otherwise pass the decimal comma on to later tests.
        std::setlocale(LC_NUMERIC, "C");
        ASSERT_TRUE(written);
        std::ifstream in(Path("comma.txt"));
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "0.25 -1.5");
    }

    // Every sample value the reader can give comes back exactly, at both sizes.
    for (int bits : {8, 16}) {
        std::vector<double> values;
        const int top = bits == 8 ? 255 : 65535;
        // 8 bits run through all 256 values. 16 bits take every 97th from -32768 up, 676 values,
        // to keep the file small.
        for (int s = 0; s <= top; s += bits == 8 ? 1 : 97)
            values.push_back(bits == 8 ? SignalDataFile::ValueOf8BitSample(s)
                                       : SignalDataFile::ValueOf16BitSample(s - 32768));
        const std::string name = "out" + std::to_string(bits) + ".wav";
        ASSERT_TRUE(SignalDataFile::WriteWav(Path(name), values, 48000, bits));
        ASSERT_TRUE(SignalDataFile::ReadWav(Path(name), back));
        ASSERT_EQ(back.size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The values must match exactly, since a sample has to survive being read and written
            // again; the times are allowed the usual rounding.
            EXPECT_EQ(back[i].second, values[i]) << bits << " bits, sample " << i;
            EXPECT_DOUBLE_EQ(back[i].first, static_cast<double>(i) / 48000);
        }
    }
    EXPECT_FALSE(SignalDataFile::WriteWav(Path("x.wav"), {0.0}, 48000, 24));
}

TEST_F(SignalGeneratorTest, CancelPutsTheCopiesBack) {
    sigGen g;
    // The copies hold the state at this point. The fields are then changed directly, and
    // RestoreCopies writes them back without passing through SetDifferential, so the offset stays
    // 0.
    g.SaveCopies();
    g.amplitude = 5;
    g.waveformType = sigGen::kSquare;
    g.differential = false;
    g.RestoreCopies();
    EXPECT_EQ(g.amplitude, 1.0);
    EXPECT_EQ(g.waveformType, sigGen::kSine);
    EXPECT_TRUE(g.differential);
    EXPECT_EQ(g.dcOffset, 0.0) << "no offset shift on cancel";

    // OK with a data file that still does not load keeps the dialog open.
    g.waveformType = sigGen::kDataFile;
    g.dataFilePath = Path("missing.csv");
    // AcceptDataFile tries the file again while a reload is pending, and its result tells whether
    // the dialog may close.
    g.SetNeedsDataReload(true);
    EXPECT_FALSE(g.AcceptDataFile());
    EXPECT_EQ(sink.shown.back().caption, "Signal Generator Load Error");
    Write("ok.csv", "0,1\n");
    g.dataFilePath = Path("ok.csv");
    // Set again so that the second attempt does not depend on the type the failed one left.
    g.waveformType = sigGen::kDataFile;
    g.SetNeedsDataReload(true);
    EXPECT_TRUE(g.AcceptDataFile());
    EXPECT_FALSE(g.NeedsDataReload());
}
