// The oscilloscope's model: its tables, scales and ranges, the traces it
// builds from the samples, readouts, channel buttons and the CSV export.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cam/tests/TestSupport.h"
#include "foundation/RtfMessage.h"
#include "simulator/oScope.h"

namespace {

class OscilloscopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallMessageSink(&sink);
        scope.SetDisplaySize(400, 240);
    }
    void TearDown() override { InstallMessageSink(nullptr); }
    // n samples of value v(i) on channel c at a step of stepSeconds.
    template <class F> void Fill(int c, int n, F v) {
        for (int i = 0; i < n; ++i)
            scope.AddChannelSample(c, v(i));
    }

    RecordingMessageSink sink;
    oScope scope;
};

} // namespace

TEST_F(OscilloscopeTest, TablesEndToEnd) {
    const auto& volts = oScope::VoltsTable();
    EXPECT_STREQ(volts[0].label, "  1 mV");
    EXPECT_EQ(volts[0].value, 0.001);
    EXPECT_STREQ(volts[8].label, "500 mV ");
    EXPECT_STREQ(volts[9].label, "1.0 V ");
    EXPECT_STREQ(volts[12].label, "10.0 V");
    EXPECT_EQ(volts[12].value, 10.0);
    const auto& time = oScope::TimeTable();
    EXPECT_STREQ(time[0].label, " 10 ns");
    EXPECT_EQ(time[0].value, 0.00001);
    EXPECT_STREQ(time[9].label, " 10 us");
    EXPECT_STREQ(time[23].label, "500 ms ");
    EXPECT_STREQ(time[24].label, "1.0 s ");
    EXPECT_STREQ(time[29].label, "50.0 s");
    EXPECT_EQ(time[29].value, 50000);
    for (std::size_t i = 1; i < time.size(); ++i)
        EXPECT_GT(time[i].value, time[i - 1].value) << i;
    EXPECT_EQ(oScope::ChannelColour(1), 0xFF00FFu);
    EXPECT_EQ(oScope::ChannelColour(2), 0x33FF33u);
    EXPECT_EQ(oScope::ChannelColour(3), 0xFFFF66u); // RGB(102, 255, 255)
    EXPECT_EQ(oScope::ChannelColour(4), 0x33FFFFu); // RGB(255, 255, 51)
}

TEST_F(OscilloscopeTest, GeometryAndChannelScale) {
    EXPECT_EQ(scope.GetDivV(), 30);
    EXPECT_EQ(scope.GetDivH(), 40);
    EXPECT_EQ(scope.GetCursorX(), 200) << "mid-screen";
    // 1.0 V per division: 30 pixels per volt, 0 V on the middle row.
    EXPECT_DOUBLE_EQ(scope.Channel(1).GetPixelsPerVolt(), 30.0);
    EXPECT_DOUBLE_EQ(scope.Channel(1).GetZeroLevel(), 120.0);
    scope.SetPosition(1, 10); // one division up
    EXPECT_DOUBLE_EQ(scope.Channel(1).GetZeroLevel(), 90.0);
    scope.SetVoltsDivIndex(1, 6); // 100 mV
    EXPECT_DOUBLE_EQ(scope.Channel(1).GetPixelsPerVolt(), 300.0);
    EXPECT_EQ(scope.GetVoltsDivText(1), "100 mV");
    // Resizing keeps the cursor's time.
    scope.SetDisplaySize(800, 240);
    EXPECT_EQ(scope.GetCursorX(), 400);
}

TEST_F(OscilloscopeTest, RangesFollowTheLongestRecord) {
    EXPECT_EQ(scope.GetTimeSpinMax(), 0) << "before any run";
    EXPECT_EQ(scope.GetTrackbarMax(), 0);
    // A record of 1 ms at the default 10 us per division.
    scope.SetTimeScale(1e-6);
    Fill(1, 1000, [](int) { return 0.0; });
    scope.RefreshTraces();
    EXPECT_EQ(scope.GetTimeSpinMax(), 12) << "0.1 ms per division shows the record";
    EXPECT_EQ(scope.GetTrackbarMax(), 99);
    // Changing the time per division keeps the left edge, in whole divisions.
    scope.Pan(oScope::kThumbTrack, 25);
    EXPECT_EQ(scope.GetStartDivisions(), 25);
    EXPECT_DOUBLE_EQ(scope.GetStartMs(), 0.25);
    scope.SetTimeDivIndex(10); // 20 us
    EXPECT_EQ(scope.GetStartDivisions(), 13) << "0.25 ms / 0.02 ms rounded";
    EXPECT_EQ(scope.GetStartText(), " 260.000 us");
    scope.Pan(oScope::kPageRight);
    EXPECT_EQ(scope.GetSliderPosition(), 23);
    scope.Pan(oScope::kBottom);
    EXPECT_EQ(scope.GetSliderPosition(), scope.GetTrackbarMax());
    scope.Pan(oScope::kLineRight);
    EXPECT_EQ(scope.GetSliderPosition(), scope.GetTrackbarMax()) << "clamped";
}

TEST_F(OscilloscopeTest, TracesOnePointPerColumnOrTheEnvelope) {
    scope.EnableChannel(1);
    // 10 us per division over 40 pixels: 0.25 us per pixel; samples every
    // 0.25 us give one sample per column.
    scope.SetTimeScale(0.25e-6);
    Fill(1, 100, [](int i) { return i % 2 ? 1.0 : -1.0; });
    scope.RefreshTraces();
    const oScopeChannel& c = scope.Channel(1);
    ASSERT_TRUE(c.IsDrawnFlag());
    ASSERT_EQ(c.GetPointCount(), 100u);
    EXPECT_EQ(c.GetPoints()[0].y, 150); // 120 + 1 V x 30
    EXPECT_EQ(c.GetPoints()[1].y, 90);
    // Samples every 0.05 us: five per column, the column's highest and lowest.
    scope.ClearAllChannels();
    scope.SetTimeScale(0.05e-6);
    Fill(1, 500, [](int i) { return i % 5 == 2 ? 2.0 : 0.0; });
    scope.RefreshTraces();
    ASSERT_EQ(c.GetPointCount(), 200u);
    EXPECT_EQ(c.GetPoints()[0].y, 60);
    EXPECT_EQ(c.GetPoints()[1].y, 120);
    // A column whose samples are all equal adds one point.
    scope.ClearAllChannels();
    Fill(1, 500, [](int) { return 0.5; });
    scope.RefreshTraces();
    EXPECT_EQ(c.GetPointCount(), 100u);
    // No more samples than one column covers: nothing drawn.
    scope.ClearAllChannels();
    Fill(1, 5, [](int) { return 0.5; });
    oScopeChannel& editable = scope.Channel(1);
    EXPECT_FALSE(editable.Draw());
}

TEST_F(OscilloscopeTest, CursorReadoutsAndFormats) {
    scope.EnableChannel(2);
    scope.SetTimeScale(0.25e-6);
    Fill(2, 40, [](int i) { return i * 0.1; });
    scope.RefreshTraces();
    scope.SetCursor(true);
    scope.SetCursorPosition(3, false);
    EXPECT_EQ(scope.GetReadoutText(2), " 300.00 mV");
    EXPECT_EQ(scope.GetReadoutText(1), "") << "released channel";
    EXPECT_EQ(scope.GetTimeText(), "   0.750 us");
    scope.SetCursorPosition(39, false);
    EXPECT_EQ(scope.GetReadoutText(2), "   3.90  V");
    scope.SetCursorPosition(40, false);
    EXPECT_EQ(scope.GetReadoutText(2), "") << "beyond the last sample";
    EXPECT_EQ(oScopeChannel::FormatVoltage(0.5), "   0.50  V");
    EXPECT_EQ(oScopeChannel::FormatVoltage(0.25), " 250.00 mV");
    EXPECT_EQ(oScope::FormatTime(0.5), "   0.500 ms");
    EXPECT_EQ(oScope::FormatTime(0.4999), " 499.900 us");
    EXPECT_EQ(oScope::FormatTime(500), "   0.500 s");
    EXPECT_EQ(oScope::FormatTime(499.5), " 499.500 ms");
    scope.SetCursor(false);
    EXPECT_EQ(scope.GetReadoutText(2), "");
    EXPECT_EQ(scope.GetTimeText(), "");
}

TEST_F(OscilloscopeTest, ChannelButtonsAndDraggingATrace) {
    EXPECT_EQ(scope.AddChannelSample(5, 1.0), 0);
    EXPECT_EQ(scope.AddChannelSample(0, 1.0), 0);
    scope.SetChannelPressed(3, true);
    EXPECT_FALSE(scope.IsChannelPressed(3)) << "a disabled button does not toggle";
    scope.EnableChannel(3);
    EXPECT_TRUE(scope.IsChannelEnabled(3) && scope.IsChannelPressed(3));
    scope.SetTimeScale(0.25e-6);
    Fill(3, 100, [](int) { return 0.0; });
    scope.RefreshTraces();
    EXPECT_EQ(scope.HitTest(10, 120), 3);
    EXPECT_EQ(scope.HitTest(10, 140), 0);
    // Dragging by 45 pixels moves the trace by 15 tenths of a division.
    scope.MouseDown(10, 120);
    EXPECT_EQ(scope.GetDragChannel(), 3);
    scope.MouseMove(10, 75, true);
    EXPECT_EQ(scope.GetPosition(3), 15);
    scope.MouseMove(10, -3000, true);
    EXPECT_EQ(scope.GetPosition(3), 1040) << "not held to the spin's range";
    scope.MouseUp();
    EXPECT_EQ(scope.GetDragChannel(), 0);
    // Disabling a released channel still empties it.
    scope.SetChannelPressed(3, false);
    scope.DisableChannel(3);
    EXPECT_EQ(scope.Channel(3).GetSampleCount(), 0u);
    EXPECT_FALSE(scope.IsChannelEnabled(3));
}

TEST_F(OscilloscopeTest, TheCsvExport) {
    scope.EnableChannel(1);
    scope.EnableChannel(4);
    scope.SetTimeScale(0.25e-6);
    Fill(1, 100, [](int i) { return i * 0.5; });
    Fill(4, 60, [](int) { return -1.25; });
    scope.RefreshTraces();
    const std::string csv = scope.BuildCsv(3, 0.25e-6);
    // Every line ends in CR LF.
    EXPECT_EQ(csv, "        Time,    Channel 1,    Channel 4\r\n"
                   " 0.00000e+00,   0.0000e+00,  -1.2500e+00\r\n"
                   " 2.50000e-07,   5.0000e-01,  -1.2500e+00\r\n"
                   " 5.00000e-07,   1.0000e+00,  -1.2500e+00\r\n");
    // A shorter channel repeats its last sample.
    const std::string longer = scope.BuildCsv(62, 0.25e-6);
    EXPECT_NE(longer.find(" 1.52500e-05,   3.0500e+01,  -1.2500e+00\r\n"), std::string::npos);
    EXPECT_EQ(std::count(longer.begin(), longer.end(), '\n'), 63);
    EXPECT_EQ(std::count(longer.begin(), longer.end(), '\r'), 63);
    EXPECT_EQ(scope.BuildCsv(0, 1), "        Time,    Channel 1,    Channel 4\r\n");
    scope.SetChannelPressed(1, false);
    scope.SetChannelPressed(4, false);
    EXPECT_EQ(scope.BuildCsv(1, 1), "        Time\r\n 0.00000e+00\r\n") << "only the time column";

    // The file holds exactly those bytes.
    const auto path = std::filesystem::path(::testing::TempDir()) / "scope_export.csv";
    EXPECT_EQ(scope.SaveCsv(path.string(), 1, 1), "");
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "        Time\r\n 0.00000e+00\r\n");
    const std::string bad = "/nonexistent-folder/x.csv";
    EXPECT_EQ(scope.SaveCsv(bad, 1, 1).rfind(
                  "Error in writing simulation data file '" + bad + "'\n\n", 0),
              0u);
}

// The program runs in the user's locale: the file has a "." before the
// decimals all the same (its cells are separated by commas).
TEST_F(OscilloscopeTest, TheCsvExportIgnoresTheProcessLocale) {
    scope.EnableChannel(2);
    scope.SetTimeScale(0.25e-6);
    Fill(2, 2, [](int i) { return 0.5 + i; });
    scope.RefreshTraces();
    const std::string expected = scope.BuildCsv(2, 0.25e-6);
    if (!UseDecimalCommaLocale())
        GTEST_SKIP() << "no locale with a decimal comma available";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    const bool comma = std::string(probe) == "0,5";
    const std::string csv = scope.BuildCsv(2, 0.25e-6);
    const std::string readout = oScopeChannel::FormatVoltage(1.5) + oScope::FormatTime(0.25);
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(comma) << "the locale did not take effect";
    EXPECT_EQ(csv, expected);
    EXPECT_EQ(csv, "        Time,    Channel 2\r\n"
                   " 0.00000e+00,   5.0000e-01\r\n"
                   " 2.50000e-07,   1.5000e+00\r\n");
    EXPECT_EQ(readout, "   1.50  V 250.000 us");
}

TEST_F(OscilloscopeTest, StaleTracesAndTheCaption) {
    EXPECT_FALSE(scope.AreTracesStale());
    scope.SetTracesStale(true);
    EXPECT_TRUE(scope.AreTracesStale());
    scope.SetTracesStale(false);
    EXPECT_FALSE(scope.AreTracesStale());
    scope.UpdateCaption("Filter.kd2");
    EXPECT_EQ(scope.GetCaption(), "Oscilloscope - Filter.kd2");
}
