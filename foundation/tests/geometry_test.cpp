#include "foundation/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(RoundToLong, HalvesAwayFromZeroAndGuards) {
    const struct {
        double in;
        long out;
    } rows[] = {{0.5, 1},
                {-0.5, -1},
                {1.49999, 1},
                {2.5, 3},
                {-2.5, -3},
                {0.49999999999999994, 0},
                {-0.0, 0},
                {1e300, std::numeric_limits<long>::max()},
                {-1e300, std::numeric_limits<long>::min()},
                {std::nan(""), 0}};
    for (const auto& r : rows)
        EXPECT_EQ(RoundToLong(r.in), r.out) << r.in;
}

TEST(DPoint, IntegerCopyFollowsEveryChange) {
    DPoint p(2.9, -2.9);
    EXPECT_EQ(p.IntX(), 2);
    EXPECT_EQ(p.IntY(), -2);
    p += DPoint(0.2, -0.2);
    EXPECT_EQ(p.IntX(), 3);
    EXPECT_EQ(p.IntY(), -3);
    DPoint q;
    q = p / 0.0; // infinities must not make the integer copy undefined
    EXPECT_EQ(q.IntX(), std::numeric_limits<long>::max());
}

TEST(DPoint, EqualityWithinTolerance) {
    const DPoint a(1.0, 2.0);
    EXPECT_TRUE(a == DPoint(1.0 + kDPointTolerance / 2, 2.0));
    EXPECT_FALSE(a != DPoint(1.0, 2.0 - kDPointTolerance / 2));
    EXPECT_TRUE(a != DPoint(1.0 + 3 * kDPointTolerance, 2.0));
    // The tolerance itself still counts as equal, in either coordinate.
    const DPoint origin(0, 0); // from 0 the difference is the tolerance exactly
    EXPECT_TRUE(origin == DPoint(kDPointTolerance, 0));
    EXPECT_TRUE(origin == DPoint(0, -kDPointTolerance));
    EXPECT_FALSE(origin == DPoint(1.01 * kDPointTolerance, 0));
    EXPECT_FALSE(origin == DPoint(0, -1.01 * kDPointTolerance));
    EXPECT_EQ(a + DPoint(1, 1) - DPoint(2, 2), DPoint(0, 1));
}

TEST(DRect, CornersNormalisationAndInsideTest) {
    DRect r;
    r.SetCorners(DPoint(10, 8), DPoint(2, 4));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 4);
    r.NormalizeRect();
    EXPECT_EQ(r, DRect::DRectFromDoubles(2, 4, 10, 8));
    EXPECT_TRUE(r.PtInRect(DPoint(5, 5)));
    EXPECT_FALSE(r.PtInRect(DPoint(2, 5))); // on the left edge
    EXPECT_FALSE(r.PtInRect(DPoint(5, 8))); // on the bottom edge
    EXPECT_FALSE(r.PtInRect(DPoint(11, 5)));
    EXPECT_FALSE(r.IsRectNull());
    EXPECT_TRUE(DRect().IsRectNull());
}

TEST(DRect, Intersection) {
    DRect r;
    EXPECT_TRUE(r.IntersectRect(DRect(0, 0, 10, 10), DRect(12, 12, 5, 5))); // second not normalised
    EXPECT_EQ(r, DRect(5, 5, 10, 10));
    EXPECT_FALSE(r.IntersectRect(DRect(0, 0, 10, 10), DRect(10, 0, 20, 10))); // touching only
    EXPECT_TRUE(r.IsRectNull());
}

TEST(SegmentDistance, BesideBeyondAndZoom) {
    const DPoint a(0, 0), b(10, 0);
    const struct {
        DPoint p;
        double zoom;
        double expected;
    } rows[] = {
        {DPoint(5, 3), 1.0, 3.0},
        {DPoint(5, -3), 2.0, 6.0},          // perpendicular, times the zoom
        {DPoint(0.5, 0), 1.0, 0.0},         // on the segment
        {DPoint(-1, 0), 1.0, kFarDistance}, // beyond an end
        {DPoint(11, 0.5), 1.0, kFarDistance},
        {DPoint(5, 9), 1.0, kFarDistance}, // |P-A| >= |B-A|: outside the lens
    };
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(SegmentDistance(a, b, r.p, r.zoom), r.expected) << r.p.x << "," << r.p.y;
    // A segment of zero length has no point beside it.
    EXPECT_EQ(SegmentDistance(a, a, DPoint(0, 0), 1.0), kFarDistance);
    EXPECT_DOUBLE_EQ(PointDistance(DPoint(0, 0), DPoint(3, 4)), 5.0);
}
