#include "foundation/DrawnTextLog.h"
#include "foundation/GrafUtil.h"

#include <gtest/gtest.h>

namespace {

// Text cells of 7 x 13 pixels, 10 pixels per world unit, a client of 200 x 100.
struct TextLog : ::testing::Test {
    RecordingGrafTarget target;
    GrafUtil layer{&target, &target};
    DrawnTextLog& log = DrawnTextLog::Instance();
    void SetUp() override {
        target.clientSize = ISize{200, 100};
        layer.SetBaseScale(10.0, 10.0);
        log.Listen();
    }
    void TearDown() override { log.Take(); }
};

} // namespace

TEST_F(TextLog, KeepsEveryWordWithItsSurface) {
    layer.DrawTextAt("  cap: ", DPoint(1, 1), 1.0);
    layer.DrawTextInRect("(1 / 2)", DRect(0, 3, 15, 4.3), 1.0, 2);
    layer.DrawTextInRect("x", DPoint(2, 6), 1.0);
    layer.DrawTextAt("   ", DPoint(0, 8), 1.0);   // blanks only: nothing to see
    layer.DrawTextAt("size", DPoint(0, 8), 1.0, 1); // measures only
    const std::vector<DrawnText> texts = log.Take();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].text, "cap:");
    EXPECT_EQ(texts[0].rect, (IRect{10 + 14, 10, 10 + 14 + 28, 23}));
    // The recording target aligns nothing: the words from the box's left.
    EXPECT_EQ(texts[1].text, "(1");
    EXPECT_EQ(texts[1].rect, (IRect{0, 30, 14, 43}));
    EXPECT_EQ(texts[2].text, "/");
    EXPECT_EQ(texts[2].rect, (IRect{21, 30, 28, 43}));
    EXPECT_EQ(texts[3].text, "2)");
    EXPECT_EQ(texts[3].rect, (IRect{35, 30, 49, 43}));
    EXPECT_EQ(texts[4].rect, (IRect{20, 60, 27, 73}));
    for (const DrawnText& t : texts) {
        EXPECT_EQ(t.surface, (IRect{0, 0, 200, 100}));
        EXPECT_EQ(t.layer, &layer);
        EXPECT_TRUE(t.scrolls); // the visible part of a sheet
    }
    // Nothing is kept once the listener has gone.
    layer.DrawTextAt("late", DPoint(1, 1), 1.0);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(TextLog, TurnedTextCoversItsTurnedRectangle) {
    FontSpec up;
    up.escapement = 900; // reads upwards from the point
    layer.SelectFont(up);
    layer.DrawTextAt("abc", DPoint(10, 10), 1.0);
    const std::vector<DrawnText> texts = log.Take();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rect, (IRect{100, 100 - 21, 100 + 13, 100}));
}

// A label and a value right-aligned in a row 60 pixels wide: the label of the
// system's power row, "Power: ", runs into the value, the short label "Pow: "
// does not. Drawn on a bitmap of 200 x 100 pixels, which does not scroll.
TEST_F(TextLog, FindsTextsOverEachOtherAndTextsPastTheEdge) {
    RecordingGrafTarget bitmap;
    layer.BeginExternalTarget(&bitmap, ISize{200, 100});
    layer.DrawTextAt("Power: ", DPoint(0, 0), 1.0);
    layer.DrawTextAt("512", DPoint(3.9, 0), 1.0);
    layer.DrawTextAt("Pow: ", DPoint(0, 2), 1.0);
    layer.DrawTextAt("512", DPoint(3.9, 2), 1.0);
    layer.DrawTextAt("Total", DPoint(17, 5), 1.0); // 170 + 35 > 200
    layer.DrawTextAt("Below", DPoint(0, 9), 1.0);  // 90 + 13 > 100
    layer.DrawTextAt("twice", DPoint(0, 6), 1.0);
    layer.DrawTextAt("twice", DPoint(0, 6), 1.0);   // the same text again in place
    layer.DrawTextAt("touch", DPoint(3.5, 6), 1.0); // begins where "twice" ends
    layer.EndExternalTarget();
    const std::vector<DrawnText> texts = log.Take();
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_FALSE(texts[0].scrolls);
    EXPECT_EQ(texts[0].surface, (IRect{0, 0, 200, 100}));
    EXPECT_EQ(FindTextClashes(texts, true),
              (std::vector<std::string>{
                  "text \"Power:\" at 0,0 42 x 13 overlaps text \"512\" at 39,0 21 x 13",
                  "text \"Total\" at 170,50 35 x 13 leaves the view",
                  "text \"Below\" at 0,90 35 x 13 leaves the view"}));
    EXPECT_EQ(FindTextClashes(texts, false),
              (std::vector<std::string>{
                  "text \"Power:\" at 0,0 42 x 13 overlaps text \"512\" at 39,0 21 x 13"}));
    // The same texts on a scrolling sheet may run past its edge.
    for (DrawnText t : texts) {
        t.scrolls = true;
        EXPECT_EQ(FindTextClashes({t}, true), std::vector<std::string>());
    }
}

// Only texts of one layer clash, and only when they share more than one row
// and column of pixels (ink rectangles are rounded out to whole pixels).
TEST(DrawnTextClashes, OnlyTextsOfOneLayerCanClash) {
    const int a = 0, b = 0;
    const IRect view{0, 0, 100, 100};
    const std::vector<DrawnText> texts = {{"one", {0, 0, 20, 10}, view, &a},
                                          {"two", {10, 5, 30, 15}, view, &b},
                                          {"three", {18, 8, 40, 20}, view, &a},
                                          {"corner", {39, 19, 50, 30}, view, &a}};
    EXPECT_EQ(FindTextClashes(texts, true),
              (std::vector<std::string>{
                  "text \"one\" at 0,0 20 x 10 overlaps text \"three\" at 18,8 22 x 12"}));
}
