// A wire that the staircase and its fallbacks cannot route finds its way along the channels
// between the obstacles.
#include "wiring/tests/TestSheet.h"

#include "circuit/chip.h"

namespace {

class ChannelRouteTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        chipA = std::make_unique<chip>(0, 0.0, 0.0);
        left = MakeCam(10, 10, 4, 4, chipA.get());
        right = MakeCam(30, 10, 4, 4, chipA.get());
        out = AddContact(left, "OUT", 14.2, 12, "right", 10);
        in = AddContact(right, "IN", 29.8, 12, "left", 0);
    }
    void TearDown() override {
        SheetTest::TearDown();
        chipA.reset();
    }
    // Whether a segment of the wire enters the rectangle.
    static bool Crosses(const CompoundWire& w, const DRect& r) {
        const auto& p = w.GetPoints();
        for (std::size_t k = 1; k < p.size(); ++k) {
            const DRect s(std::min(p[k - 1].x, p[k].x), std::min(p[k - 1].y, p[k].y),
                          std::max(p[k - 1].x, p[k].x), std::max(p[k - 1].y, p[k].y));
            if (s.left < r.right && r.left < s.right && s.top < r.bottom && r.top < s.bottom)
                return true;
            if ((s.left == s.right && s.left > r.left && s.left < r.right && s.top < r.bottom &&
                 r.top < s.bottom) ||
                (s.top == s.bottom && s.top > r.top && s.top < r.bottom && s.left < r.right &&
                 r.left < s.right))
                return true;
        }
        return false;
    }

    std::unique_ptr<chip> chipA;
    CAMg* left = nullptr;
    CAMg* right = nullptr;
    Contact* out = nullptr;
    Contact* in = nullptr;
};

// A wall between the ends, taller than any move of the fallbacks: the wire goes round it,
// every segment horizontal or vertical, and the route stands on the next redraw.
TEST_F(ChannelRouteTest, AWallTooTallForTheFallbacksIsGoneRound) {
    CAMg* wall = MakeCam(20, 2, 4, 22, chipA.get());
    const DRect body(20, 2, 24, 24);
    AddObstacle(*wall, body);
    CompoundWire* w = MakeWire(out, in, chipA.get());
    EXPECT_TRUE(w->IsRouted());
    const auto& p = w->GetPoints();
    ASSERT_GT(p.size(), 4u);
    EXPECT_EQ(p.front(), DPoint(14.4, 12));
    EXPECT_EQ(p.back(), DPoint(29.6, 12));
    for (std::size_t k = 2; k + 1 < p.size(); ++k)
        EXPECT_TRUE(p[k - 1].x == p[k].x || p[k - 1].y == p[k].y) << "segment " << k;
    EXPECT_FALSE(Crosses(*w, body));
    // Round the wall's nearer end, half a unit off it: above.
    double highest = p.front().y;
    for (const DPoint& q : p)
        highest = std::min(highest, q.y);
    EXPECT_DOUBLE_EQ(highest, 1.5);
    EXPECT_TRUE(w->IsRoutedPathValid());
}

} // namespace
