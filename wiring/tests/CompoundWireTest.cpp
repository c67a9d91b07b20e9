// Compound wires and their routers: hit tests and handles, bounds, obstacles,
// routes (straight, around a CAM, fallbacks, enclosed contacts), FreeLength,
// route methods, end orientation, and merge and split at a node.
#include "wiring/tests/TestSheet.h"

#include <cmath>

#include "circuit/chip.h"

namespace {

class CompoundWireTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        chipA = std::make_unique<chip>(0, 0.0, 0.0);
        // Two CAMs side by side on one row; contacts 0.4 wide, centred on the
        // symbol's right and left edges.
        left = MakeCam(10, 10, 4, 4, chipA.get());
        right = MakeCam(30, 10, 4, 4, chipA.get());
        out = AddContact(left, "OUT", 14.2, 12, "right", 10);
        in = AddContact(right, "IN", 29.8, 12, "left", 0);
    }
    void TearDown() override {
        SheetTest::TearDown();
        chipA.reset();
    }

    std::unique_ptr<chip> chipA;
    CAMg* left = nullptr;
    CAMg* right = nullptr;
    Contact* out = nullptr;
    Contact* in = nullptr;
};

TEST_F(CompoundWireTest, NewWireDefaultsAndCustomColourKept) {
    Singleton<WireColours>::Instance().customWireColour = 0x123456;
    CompoundWire w("Routing Wire", &sheet->layer, nullptr);
    EXPECT_EQ(w.GetObjectType(), kObjectCompoundWire);
    EXPECT_EQ(w.GetColor(), 0xFFCC33u);
    EXPECT_EQ(w.GetRouteMethod(), 2);
    EXPECT_EQ(w.GetMeshIndex(), -1);
    EXPECT_EQ(w.GetChipId(), -1);
    EXPECT_TRUE(w.IsRouted());
    EXPECT_NE(dynamic_cast<HorizVertRouter*>(w.GetRouter()), nullptr);
    EXPECT_EQ(dynamic_cast<HorizVertRouter*>(w.GetRouter())->m_horizontalFirst, 1);
    // A new wire leaves the user's custom colour alone.
    EXPECT_EQ(Singleton<WireColours>::Instance().customWireColour, 0x123456u);
    // Until one is chosen there is none (the wire menu then offers no "Custom").
    Singleton<WireColours>::Reset();
    EXPECT_EQ(Singleton<WireColours>::Instance().customWireColour, 0u);
}

TEST_F(CompoundWireTest, TwoContactsOnOneRowRouteAsOneStraightSegment) {
    CompoundWire* w = MakeWire(out, in, chipA.get());
    EXPECT_TRUE(w->IsRouted());
    // contact, exit (the CAM's bounds widened by 1.5 x 0.4, plus one pixel), exit, contact
    ExpectPoints(w->GetPoints(), Pts({{14.4, 12}, {14.7, 12}, {29.3, 12}, {29.6, 12}}));
    EXPECT_EQ(w->GetEndAttached(0), 1);
    EXPECT_EQ(w->GetEndAttached(1), 1);
    EXPECT_EQ(out->GetCachedConnection(), w);
    EXPECT_TRUE(w->IsRoutedPathValid());
}

TEST_F(CompoundWireTest, EndsAreExchangedWhenEndZeroFacesLeft) {
    CompoundWire* w = MakeWire(in, out, chipA.get());
    EXPECT_EQ(w->GetEndId(0), out->GetObjectId());
    EXPECT_EQ(w->GetEndId(1), in->GetObjectId());
    ExpectPoints(w->GetPoints(), Pts({{14.4, 12}, {14.7, 12}, {29.3, 12}, {29.6, 12}}));
    // Saving stores the exchanged ends.
    GenericVariableList v = w->ToVariables();
    int side1 = 0;
    ASSERT_TRUE(v.GetInt("Side1OfWire", side1));
    EXPECT_EQ(side1, out->GetObjectId());
}

// Ends are exchanged only when that orients the wire from a right-facing
// contact toward a left-facing one; ends facing one side keep their order, so
// rerouting gives the same wire each time (it used to flip on every reroute).
TEST_F(CompoundWireTest, EndsAreOrientedOnceAndEndsFacingOneSideStayAsTheyAre) {
    Contact* west = AddContact(left, "WEST", 9.8, 12, "left", 0);
    Contact* east = AddContact(right, "EAST", 34.2, 12, "right", 10);
    Contact* top = AddContact(left, "TOP", 12, 9.8, "top", 0);
    Contact* bottom = AddContact(right, "BOTTOM", 32, 14.2, "bottom", 0);
    const struct {
        Contact* end0;
        Contact* end1;
        bool exchanged;
    } rows[] = {
        {out, in, false},     {in, out, true},      {west, in, false},   {in, west, false},
        {out, east, false},   {east, out, false},   {in, top, true},     {top, east, true},
        {top, bottom, false}, {bottom, top, false}, {east, west, false},
    };
    for (const auto& row : rows) {
        const std::string what = row.end0->GetName() + " to " + row.end1->GetName();
        CompoundWire* w = MakeWire(row.end0, row.end1, chipA.get());
        const Contact* first = row.exchanged ? row.end1 : row.end0;
        const Contact* second = row.exchanged ? row.end0 : row.end1;
        EXPECT_EQ(w->GetEndId(0), first->GetObjectId()) << what;
        EXPECT_EQ(w->GetEndId(1), second->GetObjectId()) << what;
        const std::vector<DPoint> routed = w->GetPoints();
        ASSERT_GE(routed.size(), 4u) << what;
        EXPECT_LE(PointDistance(routed.front(), ContactCentre(*first)), 0.3)
            << what << ": the route starts at end 0";
        for (int k = 0; k < 3; ++k) {
            w->Reroute();
            EXPECT_EQ(w->GetEndId(0), first->GetObjectId()) << what << ", reroute " << k;
            EXPECT_EQ(w->GetPoints(), routed) << what << ", reroute " << k;
        }
        sheet->RemoveWireAndTidy(w);
    }
}

TEST_F(CompoundWireTest, RouteGoesAroundACamBetweenTheEnds) {
    CAMg* middle = MakeCam(20, 10, 4, 4, chipA.get());
    AddObstacle(*middle, DRect(20, 10, 24, 14));
    CompoundWire* w = MakeWire(out, in, chipA.get());
    EXPECT_TRUE(w->IsRouted());
    // The first attempt runs into the CAM; moving the end up by 2 pixels and
    // half its CAM's height (the first fallback) clears it.
    ExpectPoints(
        w->GetPoints(),
        Pts({{14.4, 12}, {14.7, 12}, {20, 12}, {20, 9.8}, {29.3, 9.8}, {29.3, 12}, {29.6, 12}}));
    EXPECT_TRUE(w->IsRoutedPathValid());
}

// A fallback moves an exit by two pixels and half its CAM's size, which may end between
// pixels, while the staircase's corners lie on them: the leg between them leans by at most
// half a pixel and stays a valid route, probed along the line of the point off the grid.
TEST_F(CompoundWireTest, ALegLeaningByHalfAPixelAtMostToAMovedExitStaysValid) {
    CAMg* middle = MakeCam(20, 10, 4, 4, chipA.get());
    AddObstacle(*middle, DRect(20, 10, 24, 14));
    CompoundWire* w = MakeWire(out, in, chipA.get());
    const std::vector<DPoint> routed = w->GetPoints();
    ASSERT_EQ(routed.size(), 7u);
    const struct {
        std::size_t index; // the point moved
        DPoint to;
        bool valid;
    } rows[] = {
        {4, {29.3, 9.8}, true},    {4, {29.3, 9.75}, true},  {4, {29.3, 9.85}, true},
        {4, {29.3, 9.74}, false},  {4, {29.3, 9.86}, false}, {4, {29.3, 9.7}, false},
        {3, {19.95, 9.8}, true},   {3, {19.94, 9.8}, false}, {3, {19.9, 9.8}, false},
    };
    for (const auto& row : rows) {
        std::vector<DPoint> points = routed;
        points[row.index] = row.to;
        EXPECT_EQ(w->GetRouter()->IsRouteStillValid(w, points), row.valid)
            << "point " << row.index << " at " << row.to.x << ", " << row.to.y;
    }
    // Both ends of the leaning leg off the grid: no fallback makes that.
    std::vector<DPoint> points = routed;
    points[3] = DPoint(20, 9.77);
    points[4] = DPoint(29.3, 9.75);
    EXPECT_FALSE(w->GetRouter()->IsRouteStillValid(w, points));
    // An obstacle on the line of the point off the grid, clear of the corner's line (the
    // wire's own squares stay out of the list, as when it was routed).
    CAMg* thin = MakeCam(25, 9, 1, 1, chipA.get());
    sheet->obstacles.push_back(AvoidanceObject{DRect(25, 9.72, 26, 9.78), thin->GetObjectId()});
    points = routed;
    EXPECT_TRUE(w->GetRouter()->IsRouteStillValid(w, points));
    points[4] = DPoint(29.3, 9.75);
    EXPECT_FALSE(w->GetRouter()->IsRouteStillValid(w, points));
}

TEST_F(CompoundWireTest, EnclosedContactKeepsItsFourAnchorPoints) {
    CAMg* cage = MakeCam(25, 0, 20, 30, chipA.get());
    AddObstacle(*cage, DRect(25, 0, 45, 30));
    CompoundWire* w = MakeWire(out, in, chipA.get());
    EXPECT_FALSE(w->IsRouted());
    ExpectPoints(w->GetPoints(), Pts({{14.4, 12}, {14.7, 12}, {29.3, 12}, {29.6, 12}}));
    // An unrouted wire shows no handles.
    w->TrackPoint(true, true);
    EXPECT_FALSE(w->GetEditMode());
}

TEST_F(CompoundWireTest, WireWithoutResolvableEndsIsNotRouted) {
    auto* w = new CompoundWire("", &sheet->layer, sheet->GetAvoidanceObjects());
    sheet->AppendWire(w);
    w->ConnectEnd(out, 0);
    w->SetEndId(1, 64999); // no such object
    EXPECT_FALSE(w->Reroute());
    EXPECT_TRUE(w->GetPoints().empty());
    EXPECT_EQ(w->HitTest(Px(14.4), Px(12)), 0);
}

TEST_F(CompoundWireTest, FreeLengthTable) {
    CAMg* block = MakeCam(5, -1, 2, 2, chipA.get());
    chip otherChip(0, 200.0, 0.0);
    CAMg* foreign = MakeCam(5, 3, 2, 2, &otherChip);
    AddObstacle(*block, DRect(5, -1, 7, 1));
    AddObstacle(*foreign, DRect(5, 3, 7, 5));
    CompoundWire w("", &sheet->layer, sheet->GetAvoidanceObjects());
    w.SetOwner(chipA.get());
    WireRouter& r = *w.GetRouter();
    struct Row {
        const char* what;
        DPoint from, to;
        double expected;
    } rows[] = {
        {"nothing in the way", {0, -5}, {10, -5}, 10},
        {"stops at the left edge", {0, 0}, {10, 0}, 5},
        {"going left stops at the right edge", {10, 0}, {0, 0}, 3},
        {"vertical down stops at the top edge", {6, -5}, {6, 5}, 4},
        {"vertical up stops at the bottom edge", {6, 2}, {6, -5}, 1},
        {"from strictly inside: 0", {6, 0}, {10, 0}, 0},
        {"on the right edge going right is outside", {7, 0}, {10, 0}, 3},
        {"a CAM of another chip does not count", {0, 4}, {10, 4}, 10},
        {"diagonal with an obstacle anywhere: 0", {0, -20}, {1, -19}, 0},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(r.FreeLength(&w, row.from, row.to), row.expected, 1e-9) << row.what;
}

// A router that probes as it does while it routes a whole wire: the obstacles
// that count for the wire picked once per direction.
class ProbingRouter : public HorizVertRouter {
public:
    ProbingRouter() : HorizVertRouter(1) {}
    double FreeLengthWhileRouting(CompoundWire* wire, const DPoint& a, const DPoint& b) {
        const ObstacleScope scope(*this);
        const double once = FreeLength(wire, a, b);
        // Probes in the other directions in between, then the same probe again.
        FreeLength(wire, a, DPoint(a.x, a.y + 3));
        FreeLength(wire, a, DPoint(a.x + 3, a.y));
        FreeLength(wire, a, DPoint(a.x + 3, a.y + 2));
        EXPECT_EQ(FreeLength(wire, a, b), once);
        return once;
    }
};

// Every probe gives while routing what it gives alone: from points all over a
// sheet with a CAM of the wire's chip, one of another chip, the squares of
// another wire in runs along both axes (broken by another object between
// them, and one that does not line up), and a wire of the wire's own net; in
// the four directions, slanting and of no length.
TEST_F(CompoundWireTest, ProbesWhileRoutingMeetTheObstaclesTheyMeetAlone) {
    CAMg* block = MakeCam(5, -1, 2, 2, chipA.get());
    chip otherChip(0, 200.0, 0.0);
    CAMg* foreign = MakeCam(5, 3, 2, 2, &otherChip);
    CompoundWire other("", &sheet->layer, nullptr), same("", &sheet->layer, nullptr);
    other.SetOwner(chipA.get());
    other.SetMeshIndex(3);
    same.SetOwner(chipA.get());
    same.SetMeshIndex(4);
    const int o = other.GetObjectId();
    sheet->fixed = {
        {DRect(5, -1, 7, 1), block->GetObjectId()},
        {DRect(5, 3, 7, 5), foreign->GetObjectId()},
        {DRect(0, 6, 1, 7), o},     // a level run of three squares
        {DRect(1, 6, 2, 7), o},
        {DRect(2, 6, 3, 7), o},
        {DRect(9, 0, 10, 1), o},    // an upright run of two
        {DRect(9, 1, 10, 2), o},
        {DRect(3, 9, 4, 10), o},    // a square that lines up with none
        {DRect(9, 2, 10, 3), block->GetObjectId()},
        {DRect(9, 3, 10, 4), o},    // after another object: a run of its own
        {DRect(12, -2, 14, 8), same.GetObjectId()},
    };
    sheet->BuildObjectRectList();
    CompoundWire w("", &sheet->layer, sheet->GetAvoidanceObjects());
    w.SetOwner(chipA.get());
    w.SetMeshIndex(4);
    ProbingRouter router;
    int blocked = 0, probes = 0;
    for (double x = -1.5; x <= 15.5; x += 0.5)
        for (double y = -2.5; y <= 11; y += 0.5)
            for (const DPoint& d : {DPoint(0, 8), DPoint(0, -8), DPoint(8, 0), DPoint(-8, 0),
                                    DPoint(3, 1), DPoint(0, 0)}) {
                const DPoint a(x, y), b(x + d.x, y + d.y);
                const double alone = router.FreeLength(&w, a, b);
                ASSERT_EQ(router.FreeLengthWhileRouting(&w, a, b), alone)
                    << "from " << x << ", " << y << " by " << d.x << ", " << d.y;
                blocked += alone < PointDistance(a, b) ? 1 : 0;
                ++probes;
            }
    EXPECT_GT(blocked, probes / 10) << "the obstacles are in the way of many probes";
    EXPECT_LT(blocked, probes) << "and out of the way of others";

    // The same within a sheet's pass, where the records are picked by their owners; also
    // for a wire of no owner and one on a chip pin's net, and after the list changed.
    auto samePass = [&](CompoundWire& wire, const char* what) {
        std::vector<double> alone;
        std::vector<std::pair<DPoint, DPoint>> probes;
        for (double x = -1.5; x <= 15.5; x += 0.5)
            for (double y = -2.5; y <= 11; y += 0.5)
                for (const DPoint& d : {DPoint(0, 8), DPoint(0, -8), DPoint(8, 0),
                                        DPoint(-8, 0), DPoint(3, 1)}) {
                    probes.push_back({DPoint(x, y), DPoint(x + d.x, y + d.y)});
                    alone.push_back(router.FreeLength(&wire, probes.back().first,
                                                      probes.back().second));
                }
        const WireRouter::SheetPass pass;
        for (std::size_t k = 0; k < probes.size(); ++k) {
            ASSERT_EQ(router.FreeLength(&wire, probes[k].first, probes[k].second), alone[k])
                << what << " from " << probes[k].first.x << ", " << probes[k].first.y;
            ASSERT_EQ(router.FreeLengthWhileRouting(&wire, probes[k].first, probes[k].second),
                      alone[k])
                << what;
        }
    };
    samePass(w, "the wire");
    CompoundWire lone("", &sheet->layer, sheet->GetAvoidanceObjects());
    samePass(lone, "a wire of no owner");
    {
        const WireRouter::SheetPass pass;
        EXPECT_DOUBLE_EQ(router.FreeLength(&w, DPoint(-3, 0), DPoint(4, 0)), 7);
        // A record of the wire's chip put in front: the pass sees the list anew.
        CAMg* added = MakeCam(0, -1, 2, 2, chipA.get());
        sheet->fixed.insert(sheet->fixed.begin(), {DRect(0, -1, 2, 1), added->GetObjectId()});
        sheet->BuildObjectRectList();
        EXPECT_DOUBLE_EQ(router.FreeLength(&w, DPoint(-3, 0), DPoint(4, 0)), 3);
    }
}

TEST_F(CompoundWireTest, FreeLengthSkipsTheWiresOwnNet) {
    CompoundWire other("", &sheet->layer, nullptr);
    other.SetOwner(chipA.get());
    other.SetMeshIndex(4);
    sheet->fixed.push_back({DRect(5, -1, 7, 1), other.GetObjectId()});
    sheet->BuildObjectRectList();
    CompoundWire w("", &sheet->layer, sheet->GetAvoidanceObjects());
    w.SetOwner(chipA.get());
    EXPECT_DOUBLE_EQ(w.GetRouter()->FreeLength(&w, DPoint(0, 0), DPoint(10, 0)), 5);
    w.SetMeshIndex(4);
    EXPECT_DOUBLE_EQ(w.GetRouter()->FreeLength(&w, DPoint(0, 0), DPoint(10, 0)), 10);
}

// A wire that will join two nets (the preview of a wire between them) is
// routed as the wire of the joined net: the objects of both are no obstacles.
TEST_F(CompoundWireTest, FreeLengthSkipsBothNetsThatTheWireJoins) {
    CompoundWire first("", &sheet->layer, nullptr), second("", &sheet->layer, nullptr);
    first.SetOwner(chipA.get());
    first.SetMeshIndex(4);
    second.SetOwner(chipA.get());
    second.SetMeshIndex(6);
    sheet->fixed.push_back({DRect(5, -1, 7, 1), first.GetObjectId()});
    sheet->fixed.push_back({DRect(8, -1, 9, 1), second.GetObjectId()});
    sheet->BuildObjectRectList();
    CompoundWire w("", &sheet->layer, sheet->GetAvoidanceObjects());
    w.SetOwner(chipA.get());
    const struct {
        int net, joined;
        double free;
    } rows[] = {{-1, -1, 5}, {4, -1, 8}, {6, -1, 5}, {4, 6, 10}, {6, 4, 10}, {-1, 6, 5}};
    for (const auto& row : rows) {
        w.SetRoutingNet(row.net, row.joined);
        EXPECT_DOUBLE_EQ(w.GetRouter()->FreeLength(&w, DPoint(0, 0), DPoint(10, 0)), row.free)
            << row.net << " joining " << row.joined;
    }
    w.SetMeshIndex(4); // a net of its own: that one only
    EXPECT_DOUBLE_EQ(w.GetRouter()->FreeLength(&w, DPoint(0, 0), DPoint(10, 0)), 8);
}

TEST_F(CompoundWireTest, HitTestsTable) {
    CompoundWire* w = MakeWire(out, in, chipA.get());
    w->GetPoints() = Pts({{10, 10}, {11, 10}, {11, 20}, {21, 20}, {22, 20}});
    struct Row {
        const char* what;
        int x, y;
        int hit;
        DPoint hitPoint;
    } rows[] = {
        {"within 2 pixels of a vertex: the vertex", Px(11) + 2, Px(20) + 2, 1, {11, 20}},
        {"on a vertical segment: its exact x", Px(11) + 1, Px(15), 1, {11, 15}},
        {"on a horizontal segment: its exact y", Px(16), Px(20) + 1, 1, {16, 20}},
        {"off the wire", Px(16), Px(18), 0, {0, 0}},
        {"past the free end, within 0.2 of the line", Px(22) + 3, Px(20), 0, {0, 0}},
        {"at the last point", Px(22), Px(20), 1, {22, 20}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(w->HitTest(row.x, row.y), row.hit) << row.what;
        if (row.hit) {
            EXPECT_NEAR(w->GetHitPoint().x, row.hitPoint.x, 1e-9) << row.what;
            EXPECT_NEAR(w->GetHitPoint().y, row.hitPoint.y, 1e-9) << row.what;
            EXPECT_EQ(w->ObjectAtPoint(row.x, row.y), w) << row.what;
        }
    }
    w->GetPoints().resize(3);
    EXPECT_EQ(w->HitTest(Px(10), Px(10)), 0);
}

TEST_F(CompoundWireTest, HandlesOnInteriorStraightSegmentsOnly) {
    CompoundWire* w = MakeWire(out, in, chipA.get());
    // stub, vertical, horizontal, slanted, stub
    w->GetPoints() = Pts({{10, 10}, {11, 10}, {11, 20}, {21, 20}, {25, 24}, {26, 24}});
    struct Row {
        const char* what;
        double x, y; // world
        int segment;
    } rows[] = {
        {"vertical handle", 11, 15, 2},          {"horizontal handle", 16, 20, 1},
        {"slanted segment has none", 23, 22, 0}, {"stub has none", 10.5, 10, 0},
        {"inside the square", 16.1, 20.1, 1},    {"on the square's edge is outside", 16.175, 20, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(w->FindSegmentAt(static_cast<int>(std::lround(row.x * 10)),
                                   static_cast<int>(std::lround(row.y * 10))),
                  row.segment)
            << row.what;
}

// What a wire asks to repaint: each segment within 3 pixels (a slanted one as a band along
// it), then the handle square of each interior straight segment.
TEST_F(CompoundWireTest, RepaintCoversEverySegmentAndHandle) {
    CompoundWire* w = MakeWire(out, in, chipA.get());
    w->GetPoints() = Pts({{10, 10}, {11, 10}, {11, 20}, {21, 20}, {25, 24}, {26, 24}});
    sheet->invalidated.clear();
    w->Invalidate();
    EXPECT_EQ(sheet->invalidated, (std::vector<std::string>{
                                      "poly 97,97 113,97 113,103 97,103",
                                      "poly 107,97 113,97 113,203 107,203",
                                      "poly 107,197 213,197 213,203 107,203",
                                      "poly 210,197 250,237 250,243 210,203",
                                      "poly 247,237 263,237 263,243 247,243",
                                      "rect 107,147,114,154",
                                      "rect 157,197,164,204",
                                  }));
    // A steep slanted segment is a band across x; fewer than four points ask for nothing.
    w->GetPoints() = Pts({{10, 10}, {11, 10}, {11, 20}, {13, 30}});
    sheet->invalidated.clear();
    w->Invalidate();
    EXPECT_EQ(sheet->invalidated, (std::vector<std::string>{
                                      "poly 97,97 113,97 113,103 97,103",
                                      "poly 107,97 113,97 113,203 107,203",
                                      "poly 107,200 113,200 133,300 127,300",
                                      "rect 107,147,114,154",
                                  }));
    w->GetPoints() = Pts({{10, 10}, {11, 10}, {11, 20}});
    sheet->invalidated.clear();
    w->Invalidate();
    EXPECT_TRUE(sheet->invalidated.empty());
}

TEST_F(CompoundWireTest, BoundsStartFromTheFirstPoint) {
    CompoundWire w("", &sheet->layer, nullptr);
    w.GetPoints() = Pts({{150, 120}, {160, 120}, {160, 130}});
    w.UpdateBounds();
    EXPECT_EQ(w.GetBounds(), DRect(150, 120, 160, 130));
    w.MoveBy(DPoint(1, 2));
    EXPECT_EQ(w.GetBounds(), DRect(151, 122, 161, 132));
    EXPECT_NEAR(w.GetPoints()[2].y, 132, 1e-12);
    int n = 0;
    DPoint sum = w.SumInteriorPoints(n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(sum, DPoint(161, 122));
}

TEST_F(CompoundWireTest, ObstacleSquaresOfTheInteriorPoints) {
    CompoundWire w("", &sheet->layer, nullptr);
    w.GetPoints() = Pts({{0, 0}, {1, 0}, {1, 0.1}, {2, 0}});
    EXPECT_TRUE(w.BuildAvoidanceObjects().empty()) << "a wire of only its stubs";
    w.GetPoints() = Pts({{0, 0}, {1, 0}, {1, 5}, {4, 5}, {5, 5}});
    const auto& own = w.BuildAvoidanceObjects();
    ASSERT_EQ(own.size(), 3u);
    // Head first: the last interior point comes first.
    EXPECT_EQ(own[0].rect, DRect(3.55, 4.55, 4.45, 5.45));
    EXPECT_EQ(own[2].rect, DRect(0.55, -0.45, 1.45, 0.45));
    EXPECT_EQ(own[0].objectId, w.GetObjectId());
}

TEST_F(CompoundWireTest, TooltipOfAWireWithoutDriver) {
    CompoundWire* w = MakeWire(in, out, chipA.get());
    std::string text = w->GetInfoText();
    EXPECT_EQ(text, "Wire :\n\nThis wire is not active.  Connect to a valid output contact "
                    "before simulation.");
}

TEST_F(CompoundWireTest, RouteMethodChanges) {
    CompoundWire* w = MakeWire(out, in, chipA.get());
    WireRouter* before = w->GetRouter();
    EXPECT_EQ(w->SetRouteMethod(2), 2) << "the current method changes nothing";
    EXPECT_EQ(w->GetRouter(), before);
    EXPECT_EQ(w->SetRouteMethod(7), 2) << "other values are refused";
    EXPECT_EQ(w->GetRouter(), before);
    DPoint exit = before->m_startExitPoint;
    EXPECT_EQ(w->SetRouteMethod(0), 2);
    EXPECT_NE(dynamic_cast<StraightLineRouter*>(w->GetRouter()), nullptr);
    EXPECT_EQ(w->GetRouter()->m_startExitPoint, exit) << "the exits are handed over";
    EXPECT_FALSE(w->IsRoutedPathValid()) << "a straight wire is always routed afresh";
    EXPECT_EQ(w->SetRouteMethod(1), 0);
    auto* hv = dynamic_cast<HorizVertRouter*>(w->GetRouter());
    ASSERT_NE(hv, nullptr);
    EXPECT_EQ(hv->m_horizontalFirst, 0);
}

TEST_F(CompoundWireTest, StraightRouterJoinsTheExits) {
    Contact* low = AddContact(right, "LOW", 29.8, 13.5, "left", 0);
    CompoundWire* w = MakeWire(out, low, chipA.get(), 0);
    EXPECT_TRUE(w->IsRouted());
    ExpectPoints(w->GetPoints(), Pts({{14.4, 12}, {14.7, 12}, {29.3, 13.5}, {29.6, 13.5}}));
}

} // namespace
