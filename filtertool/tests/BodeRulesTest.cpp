// The Bode plot's rules: axis mapping, fits, zoom, pan, the frequency range
// buttons, label texts, the readout and the CSV file.
#include "filtertool/BodeRules.h"
#include "foundation/NumberFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class BodeRulesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(instance.filter.Design()); }
    BodeScales Scales() { return BodeScales(instance, DRect(10, 10, 90, 90)); }
    FilterInstance instance;
};

TEST_F(BodeRulesTest, MapsTheFourAxes) {
    BodeScales s = Scales(); // 100 Hz .. 10 kHz log, -90 .. 10 dB
    EXPECT_DOUBLE_EQ(s.FrequencyToX(1000, false), 50);
    EXPECT_DOUBLE_EQ(s.FrequencyToX(1e6, true), 90);
    EXPECT_NEAR(s.XToFrequency(70, false), std::pow(10.0, 3.5), 1e-9);
    EXPECT_DOUBLE_EQ(s.MagnitudeToY(10, true, false), 10);
    EXPECT_DOUBLE_EQ(s.MagnitudeToY(-40, true, false), 50);
    EXPECT_DOUBLE_EQ(s.MagnitudeToY(0.01, false, false), 50); // V/V in: -40 dB
    EXPECT_DOUBLE_EQ(s.YToMagnitude(50, true, false), -40);
    // V/V mode: linear between 10^(Start/20) and 10^(Stop/20).
    instance.magnitudeScale.Mode = 1;
    instance.magnitudeScale.Start = -200; // ~0 V/V
    instance.magnitudeScale.Stop = 20 * std::log10(2.0);
    EXPECT_NEAR(s.MagnitudeToY(1.0, false, false), 50, 1e-6); // Start is 1e-10 V/V
    EXPECT_NEAR(s.MagnitudeToY(0.0, true, false), 50, 1e-6);
    EXPECT_NEAR(s.YToMagnitude(50, false, false), 1.0, 1e-9);
    EXPECT_EQ(s.YToMagnitude(200, false, false), 0.0); // below 0 V/V: 0
    // Phase in radians on the axis, degrees or radians in and out.
    instance.phaseScale.Start = -kPi;
    instance.phaseScale.Stop = kPi;
    EXPECT_DOUBLE_EQ(s.PhaseToY(90, false, false), 30);
    EXPECT_DOUBLE_EQ(s.YToPhase(30, false, false), 90);
    EXPECT_DOUBLE_EQ(s.YToPhase(30, true, false), kPi / 2);
    instance.delayScale.Start = 0;
    instance.delayScale.Stop = 0.002;
    EXPECT_DOUBLE_EQ(s.DelayToY(0.001, false), 50);
    EXPECT_DOUBLE_EQ(s.YToDelay(10, false), 0.002);
}

TEST_F(BodeRulesTest, FitsTheFrequencyAxisWithADecadeOnEachSide) {
    BodeScales s = Scales();
    // Butterworth low pass with its corner at 1 kHz (the 3 dB point): the sections'
    // natural frequencies and the requirement lines lie from 1 kHz to 4 kHz.
    ASSERT_TRUE(FitFrequencyRange(s, instance.filter.GetTransferFunction(), nullptr,
                                  instance.filter));
    EXPECT_DOUBLE_EQ(instance.frequencyScale.Start, 100);
    EXPECT_DOUBLE_EQ(instance.frequencyScale.Stop, 1e5);
    // Linear: a low pass of n sections shows 0 .. Stop * 10/n.
    instance.frequencyScale.Mode = 1;
    ASSERT_TRUE(FitFrequencyRange(s, instance.filter.GetTransferFunction(), nullptr,
                                  instance.filter));
    const int n = instance.filter.GetTransferFunction().GetSectionCount();
    EXPECT_DOUBLE_EQ(instance.frequencyScale.Start, 0);
    EXPECT_NEAR(instance.frequencyScale.Stop, 4000 * 10.0 / n, 1e-6);
}

TEST_F(BodeRulesTest, ALinearFitOfAHighPassStartingBelowZeroKeepsItsWidth) {
    ASSERT_TRUE(instance.filter.SetHighPass(1000, 3, 250, 30));
    ASSERT_TRUE(instance.filter.Design());
    instance.frequencyScale.Mode = 1;
    BodeScales s = Scales();
    const TransferFunction& tf = instance.filter.GetTransferFunction();
    ASSERT_TRUE(FitFrequencyRange(s, tf, nullptr, instance.filter));
    const double lo = std::min(250.0, tf.GetLowestNaturalFrequency(true));
    const double hi = std::max(1000.0, tf.GetHighestNaturalFrequency(true));
    EXPECT_DOUBLE_EQ(instance.frequencyScale.Start, 0);
    EXPECT_NEAR(instance.frequencyScale.Stop, hi + lo, 1e-6);
}

TEST_F(BodeRulesTest, AFitWithNothingToFitKeepsTheRange) {
    // A custom transfer function without sections: the linear width rule would divide
    // by zero, the logarithmic one has no frequency at all.
    TransferFunction empty;
    empty.DeleteAllSections();
    instance.filter.SetCustomTransferFunction(empty);
    BodeScales s = Scales();
    instance.frequencyScale.Start = 123;
    instance.frequencyScale.Stop = 4567;
    for (int mode : {0, 1}) {
        instance.frequencyScale.Mode = mode;
        EXPECT_FALSE(FitFrequencyRange(s, empty, nullptr, instance.filter));
        EXPECT_EQ(instance.frequencyScale.Start, 123);
        EXPECT_EQ(instance.frequencyScale.Stop, 4567);
    }
}

TEST_F(BodeRulesTest, FitsTheValueAxes) {
    BodeScales s = Scales();
    PlotData d;
    d.Compute(instance.filter.GetTransferFunction(), 10, 1e5, 1000, true, false);
    // More than 60 dB: 100 dB below a top on a 10 dB step.
    FitValueRanges(s, 1, d, nullptr);
    const double e = d[PlotData::kMagnitudeDb].Max();
    EXPECT_DOUBLE_EQ(instance.magnitudeScale.Stop, std::floor((e + 15) / 10) * 10);
    EXPECT_DOUBLE_EQ(instance.magnitudeScale.Start, instance.magnitudeScale.Stop - 100);
    // V/V: from the extremes on a 0.1 step (the span is 1 > 0.8).
    instance.magnitudeScale.Mode = 1;
    FitValueRanges(s, 1, d, nullptr);
    const double top = std::floor((d[PlotData::kMagnitude].Max() + 0.15) / 0.1) * 0.1;
    EXPECT_NEAR(instance.magnitudeScale.Stop, 20 * std::log10(top), 1e-12);
    EXPECT_NEAR(instance.magnitudeScale.Start, 20 * std::log10(1e-10), 1e-9);
    // Phase on quarter-pi steps widened by an eighth; wrapped always -pi .. pi.
    FitValueRanges(s, 2, d, nullptr);
    const double q = kPi / 4;
    const double hi = std::ceil(d[PlotData::kPhase].Max() / q) * q;
    const double lo = std::floor(d[PlotData::kPhase].Min() / q) * q;
    EXPECT_NEAR(instance.phaseScale.Stop, hi + (hi - lo) / 8, 1e-12);
    EXPECT_NEAR(instance.phaseScale.Start, lo - (hi - lo) / 8, 1e-12);
    instance.phaseScale.WrapPhase = true;
    FitValueRanges(s, 2, d, nullptr);
    EXPECT_DOUBLE_EQ(instance.phaseScale.Stop, kPi);
    // Delay: the data fill the middle 80 per cent.
    FitValueRanges(s, 3, d, nullptr);
    const double span = instance.delayScale.Stop - instance.delayScale.Start;
    EXPECT_NEAR(span * 0.8, d[PlotData::kDelay].Max() - d[PlotData::kDelay].Min(), 1e-15);
    // A flat response still gets a range to draw.
    PlotData flat;
    flat.Compute(TransferFunction(), 10, 1e5, 100, true, false);
    instance.magnitudeScale.Mode = 0;
    FitValueRanges(s, 0, flat, nullptr);
    EXPECT_LT(instance.magnitudeScale.Start, instance.magnitudeScale.Stop);
    EXPECT_LT(instance.delayScale.Start, instance.delayScale.Stop);
}

TEST_F(BodeRulesTest, ZoomRefusesTooNarrowRangesAxisByAxis) {
    BodeScales s = Scales();
    instance.phaseScale.Mode = 0;
    // 0.00001 decades wide: the frequency stays, magnitude and phase zoom.
    const double x = s.FrequencyToX(1000, false);
    const std::string message = ZoomBodeToRect(s, DRect(x, 30, x + 0.00001 * 80 / 2, 60), false);
    EXPECT_EQ(message, "Minimum frequency zoom level reached.\n");
    EXPECT_DOUBLE_EQ(instance.frequencyScale.Start, 100);
    EXPECT_NEAR(instance.magnitudeScale.Stop, -15, 1e-9);
    EXPECT_NEAR(instance.magnitudeScale.Start, -52.5, 1e-9);
    // The delay axis is off: nothing zooms or is reported for it.
    EXPECT_DOUBLE_EQ(instance.delayScale.Start, -0.005);
    // Dragged beyond the plot: clamped to the plot's edges.
    BodeScales t = Scales();
    EXPECT_EQ(ZoomBodeToRect(t, DRect(-50, 50, 50, 150), false), "");
    EXPECT_DOUBLE_EQ(instance.frequencyScale.Start, 100);
    // A flat rectangle refuses every value axis, in order.
    EXPECT_EQ(ZoomBodeToRect(t, DRect(20, 40, 80, 40), false),
              "Minimum magnitude zoom level reached.\nMinimum phase zoom level reached.\n");
}

TEST_F(BodeRulesTest, PansWithinTheLimits) {
    BodeScales s = Scales();
    // Left by two decades on a 100 Hz .. 10 kHz axis: pinned at 0.1 Hz, the width kept.
    PanBode(s, DPoint(10, 50), DPoint(90, 50), false, false);
    EXPECT_DOUBLE_EQ(instance.frequencyScale.Start, 1);
    PanBode(s, DPoint(10, 50), DPoint(90, 50), false, false);
    EXPECT_NEAR(instance.frequencyScale.Start, 0.1, 1e-12);
    EXPECT_NEAR(instance.frequencyScale.Stop, 10, 1e-9);
    // Ctrl keeps the frequency; an automatic magnitude axis does not pan.
    PanBode(s, DPoint(50, 50), DPoint(60, 60), true, false);
    EXPECT_NEAR(instance.frequencyScale.Start, 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(instance.magnitudeScale.Stop, 10);
    instance.magnitudeScale.Auto = false;
    PanBode(s, DPoint(50, 50), DPoint(50, 58), true, false); // 10 dB down the screen
    EXPECT_NEAR(instance.magnitudeScale.Stop, 20, 1e-9);
    PanBode(s, DPoint(50, 50), DPoint(50, 58), false, true); // Shift: values stay
    EXPECT_NEAR(instance.magnitudeScale.Stop, 20, 1e-9);
    // Linear: never below 0 Hz.
    instance.frequencyScale.Mode = 1;
    instance.frequencyScale.Start = 100;
    instance.frequencyScale.Stop = 1100;
    PanBode(s, DPoint(10, 50), DPoint(90, 50), false, true);
    EXPECT_DOUBLE_EQ(instance.frequencyScale.Start, 0);
    EXPECT_DOUBLE_EQ(instance.frequencyScale.Stop, 1000);
}

TEST(BodeRangeButtons, StepTheEndsOfTheFrequencyAxis) {
    struct Row {
        int mode;
        double start, stop;
        int button;
        double newStart, newStop;
    };
    const Row rows[] = {
        {0, 100, 10000, kLowerDown, 10, 10000},    {0, 100, 10000, kLowerUp, 1000, 10000},
        {0, 100, 10000, kUpperDown, 100, 1000},    {0, 100, 10000, kUpperUp, 100, 100000},
        {0, 150, 10000, kLowerDown, 100, 10000},   {0, 150, 10000, kLowerUp, 1000, 10000},
        {0, 0.1, 1e7, kLowerDown, 0.1, 1e7},       {0, 100, 1.5e7, kUpperUp, 100, 2e7},
        {1, 0, 10000, kUpperUp, 0, 11000},         {1, 0, 10000, kUpperDown, 0, 9900},
        {1, 250, 10000, kLowerDown, 200, 10000},     {1, 1050, 10000, kLowerUp, 1100, 10000},
        {1, 0, 10050, kUpperUp, 0, 11000},         {1, 0, 10050, kUpperDown, 0, 10000},
    };
    for (const Row& r : rows) {
        FrequencyScaleSettings f;
        f.Mode = r.mode;
        f.Start = r.start;
        f.Stop = r.stop;
        PressRangeButton(f, r.button);
        EXPECT_NEAR(f.Start, r.newStart, 1e-9) << r.button << " " << r.start;
        EXPECT_NEAR(f.Stop, r.newStop, 1e-9) << r.button << " " << r.stop;
    }
    FrequencyScaleSettings f; // 100 .. 10000 log
    EXPECT_TRUE(IsRangeButtonEnabled(f, kLowerDown));
    EXPECT_TRUE(IsRangeButtonEnabled(f, kLowerUp));
    f.Stop = 1000; // one decade: neither end may move inwards
    EXPECT_FALSE(IsRangeButtonEnabled(f, kLowerUp));
    EXPECT_FALSE(IsRangeButtonEnabled(f, kUpperDown));
    f.Mode = 1;
    f.Start = 0;
    EXPECT_FALSE(IsRangeButtonEnabled(f, kLowerDown));
    EXPECT_TRUE(IsRangeButtonEnabled(f, kUpperDown));
    f.Stop = 2e7;
    EXPECT_FALSE(IsRangeButtonEnabled(f, kUpperUp));
    EXPECT_EQ(RangeButtonText(kUpperDown), "Decrease upper visible frequency limit");
    EXPECT_EQ(RangeButtonText(1216), "");
}

TEST(BodeLabels, FormatTheAxisValues) {
    EXPECT_EQ(MagnitudeLabel(-0.0004, 10, -90), "0");
    EXPECT_EQ(MagnitudeLabel(-12.3456, 10, -90), "-12.3");
    EXPECT_EQ(MagnitudeLabel(0.0004, 0.001, 0), "0.0004");
    EXPECT_EQ(PhaseLabel(kPi, true), "pi");
    EXPECT_EQ(PhaseLabel(-kPi, true), "-pi");
    EXPECT_EQ(PhaseLabel(kPi / 2, true), "0.5 pi");
    EXPECT_EQ(PhaseLabel(1e-12, true), "0 pi");
    EXPECT_EQ(PhaseLabel(-45, false), "-45\xC2\xB0");
    EXPECT_EQ(DelayLabel(0.002), "2 ms");
    EXPECT_EQ(FrequencyLabel(1000), "1 k");
    EXPECT_EQ(FrequencyLabel(150), "150 ");
}

TEST_F(BodeRulesTest, ReadoutShowsTheCurvesThatAreOn) {
    BodeScales s = Scales();
    PlotData ideal;
    ideal.Compute(instance.filter.GetTransferFunction(), 100, 10000, 1000, true, false);
    BodeReadoutInput in;
    in.filter = &instance.filter;
    in.ideal = &ideal;
    const int i = ideal.FrequencyToIndex(1500);
    const std::string db =
        FormatWithUnitPrefix(ideal[PlotData::kMagnitudeDb].values[i], 3, kUnitExponentForm);
    EXPECT_EQ(BodeReadout(1500, s, in), "Frequency: 1.5 kHz\r\nMagnitude: " + db + "dB");
    // Phase in degrees and the delay; realised values in parentheses; the Nyquist note.
    instance.phaseScale.Mode = 1;
    instance.delayScale.Mode = 0;
    PlotData realised = ideal;
    realised[PlotData::kMagnitudeDb].values[i] = -1;
    in.realised = &realised;
    in.nyquistFrequency = 1000;
    const std::string text = BodeReadout(1500, s, in);
    const double deg = ideal[PlotData::kPhase].values[i] * 180 / kPi;
    EXPECT_NE(text.find("Magnitude: " + db + "dB (-1 dB)"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nPhase: " + FormatWithUnitPrefix(deg, 3, 0) + "deg ("), std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\nGroup Delay: "), std::string::npos);
    EXPECT_NE(text.find("s)\r\n\r\n(realized values in parenthesis)\r\n\r\nNOTE:\r\n  Frequency "
                        "greater than nyquist frequency"),
              std::string::npos)
        << text;
    // A realised sweep shorter than the ideal one gives no realised values past its end.
    PlotData shorter;
    shorter.Compute(instance.filter.GetTransferFunction(), 100, 10000, 10, true, false);
    in.realised = &shorter;
    EXPECT_EQ(BodeReadout(1500, s, in).find(" (-"), std::string::npos);
    // With AutoClock on and no realised data the Nyquist note means nothing.
    in.realised = nullptr;
    EXPECT_EQ(BodeReadout(1500, s, in).find("NOTE"), std::string::npos);
    // V/V: a realised value within a millionth of 1 reads 1.
    instance.magnitudeScale.Mode = 1;
    realised[PlotData::kMagnitude].values[i] = 1.0000004;
    in.realised = &realised;
    EXPECT_NE(BodeReadout(1500, s, in).find("V/V (1 V/V)"), std::string::npos);
    // An invalid requirement gives the frequency only.
    instance.filter.CenterFreq = -5;
    EXPECT_EQ(BodeReadout(1500, s, in), "Frequency: 1.5 kHz");
}

TEST_F(BodeRulesTest, CsvHasAColumnPerCurveThatIsOn) {
    const std::string dir = ::testing::TempDir();
    BodeScales s = Scales();
    PlotData ideal;
    ideal.Compute(instance.filter.GetTransferFunction(), 100, 10000, 3, true, false);
    instance.phaseScale.Mode = 1;
    const std::string path = dir + "/response.csv";
    ASSERT_EQ(WriteFrequencyResponseCsv(path, s, ideal, nullptr), "");
    std::string expected = "Frequency (Hz),Magnitude (dB),Phase (deg)\r\n";
    for (int i = 0; i < 3; ++i)
        expected += FormatPrecision(ideal[0].values[i], 5) + "," +
                    FormatPrecision(ideal[2].values[i], 5) + "," +
                    FormatPrecision(ideal[3].values[i] * 180 / kPi, 5) + "\r\n";
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(ReadFile(path).substr(0, 24), "Frequency (Hz),Magnitude");
    // Every curve off: one column; the realised columns follow their curve's column.
    instance.magnitudeScale.Mode = 2;
    instance.phaseScale.Mode = 2;
    ASSERT_EQ(WriteFrequencyResponseCsv(path, s, ideal, nullptr), "");
    EXPECT_EQ(ReadFile(path).substr(0, 17), "Frequency (Hz)\r\n1");
    instance.delayScale.Mode = 0;
    PlotData shorter;
    shorter.Compute(instance.filter.GetTransferFunction(), 100, 10000, 2, true, false);
    ASSERT_EQ(WriteFrequencyResponseCsv(path, s, ideal, &shorter), "");
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "Frequency (Hz),Delay (s),Realized Delay (s)");
    // The shorter realised sweep ends the file: a header and two lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    // A file that cannot be written is reported with the system's text.
    const std::string bad = dir + "/no/such/folder/x.csv";
    const std::string error = WriteFrequencyResponseCsv(bad, s, ideal, nullptr);
    EXPECT_EQ(error, "Can't write to file " + bad + ", error = 2\n");
}

} // namespace
