// The rows of the CAM listing: requested values alone for a CAM KD20 has not realised, the
// realised part and the limits for one read back, the hold CAM's empty cells, and the tint of
// a cell at, below and above its deviation bounds.
#include "filtertool/CamListing.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Cells = std::array<std::string, kCamListingColumns>;

BiquadCAM LowPass() {
    BiquadCAM cam;
    cam.camType = "FilterBiquad";
    cam.options = {{"filt", "Low Pass"}, {"isp", "Phase 1"}, {"pol", "Non-inverting"}};
    cam.requested = {{"Fo", 1.0}, {"G", 2.0}, {"Q", 0.7071}};
    return cam;
}

// As KD20 reads it back: every parameter with its realised value and limits.
BiquadCAM ReadBack() {
    BiquadCAM cam = LowPass();
    cam.requested = {{"Fo", 1.0}, {"G", 2.0}, {"Q", 0.7071}, {"Glow", 0}, {"Ghigh", 0}};
    cam.realised = {{"Fo", 1.02}, {"G", 1.99}, {"Q", 0.705}};
    cam.lowerLimit = {{"Fo", 0.1}, {"G", 0.5}, {"Q", 0.5}, {"Glow", 0}, {"Ghigh", 0}};
    cam.upperLimit = {{"Fo", 100}, {"G", 50}, {"Q", 20}, {"Glow", 0}, {"Ghigh", 0}};
    return cam;
}

TEST(CamListingTest, HeadersAndParametersOfTheColumns) {
    const std::array<std::string, 7> headers = {
        "Module",  "Filter Type",         "Corner Frequency", "Gain",
        "DC Gain", "High Frequency Gain", "Quality Factor"};
    const char* const parameters[] = {nullptr, nullptr, "Fo", "G", "Glow", "Ghigh", "Q"};
    for (int c = 0; c < kCamListingColumns; ++c) {
        EXPECT_EQ(CamListingHeaders()[c], headers[c]);
        EXPECT_STREQ(CamListingParameter(c), parameters[c]) << c;
    }
    EXPECT_EQ(CamListingParameter(7), nullptr);
}

TEST(CamListingTest, RowTexts) {
    BiquadCAM hold;
    hold.SetHold();
    BiquadCAM bandStop;
    bandStop.camType = "FilterBiquad";
    bandStop.options = {{"filt", "Band Stop"}};
    bandStop.requested = {{"Fo", 0.0125}, {"Glow", 1.5}, {"Ghigh", 0.25}, {"Q", 12.3456}};
    struct Case {
        const char* what;
        BiquadCAM cam;
        Cells cells;
    };
    const Case cases[] = {
        {"never sent: requested values only",
         LowPass(),
         {"FilterBiquad", "Low Pass", "1 kHz", "2", "", "", "0.707"}},
        {"read back: realised values and limits",
         ReadBack(),
         {"FilterBiquad", "Low Pass", "1 kHz (1.02 kHz realized) [100 Hz-100 kHz])",
          "2 (1.99 realized) [0.5-50])", "", "", "0.707 (0.705 realized) [0.5-20])"}},
        {"the hold CAM: its type and nothing else", hold, {"Hold", "", "", "", "", "", ""}},
        {"band stop: the two gains, %.3g",
         bandStop,
         {"FilterBiquad", "Band Stop", "12.5 Hz", "", "1.5", "0.25", "12.3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CamListingCells(c.cam), c.cells) << c.what;
    EXPECT_FALSE(LowPass().IsRealisable());
    EXPECT_TRUE(ReadBack().IsRealisable());
    EXPECT_TRUE(hold.IsRealisable());
}

TEST(CamListingTest, CellTintFollowsTheDeviation) {
    struct Case {
        double realisedFo; // of a requested 100 kHz
        int green;         // 255: white
    };
    const Case cases[] = {
        {100, 255},   // no deviation
        {100.5, 255}, // 0.5 %
        {101, 255},   // exactly 1 %: still white
        {99, 255},    // -1 %
        {101.2, 249}, // (5 - 1.2) * 105 / 4 + 150 = 249.75
        {103, 202},   // 3 %
        {97, 202},    // -3 %: the magnitude counts
        {105, 150},   // 5 %
        {120, 150},   // beyond 5 %
    };
    for (const Case& c : cases) {
        BiquadCAM cam = ReadBack();
        cam.requested["Fo"] = 100;
        cam.realised["Fo"] = c.realisedFo;
        const CellColour expected = c.green == 255 ? CellColour{} : CellColour{255, c.green, 150};
        EXPECT_EQ(CamListingCellBackground(cam, 2), expected) << c.realisedFo;
    }
    const BiquadCAM cam = ReadBack();
    // The type columns and the parameters not requested stay white.
    for (int column : {0, 1, 4, 5})
        EXPECT_EQ(CamListingCellBackground(cam, column), CellColour{}) << column;
    // G 0.5 % off and Q 0.3 % off: white.
    EXPECT_EQ(CamListingCellBackground(cam, 3), CellColour{});
    EXPECT_EQ(CamListingCellBackground(cam, 6), CellColour{});
    // A CAM that KD20 has not realised keeps the list's own colours.
    for (int column = 0; column < kCamListingColumns; ++column)
        EXPECT_FALSE(CamListingCellBackground(LowPass(), column).has_value()) << column;
}

} // namespace
