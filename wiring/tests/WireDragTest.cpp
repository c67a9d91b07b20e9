// Dragging a compound wire's segments: handles and their edges, the cursors,
// snapping into line, stubs kept at contact ends, refusals (an obstacle in the
// way, a neighbour crossing one, another wire's band) putting the segment back
// with the error sound, the cancel point, several segments taken, junction
// nodes sliding along their partner wires; and the wire's context menu and
// commands (route method, net colour, custom colour, label, reroute).
#include "wiring/tests/TestSheet.h"

#include <cmath>

#include "circuit/chip.h"
#include "foundation/ContextMenu.h"
#include "wiring/MeshLabel.h"

namespace {

class WireDragTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        chipA = std::make_unique<chip>(0, 0.0, 0.0);
        left = MakeCam(10, 10, 4, 4, chipA.get());
        right = MakeCam(30, 20, 4, 4, chipA.get());
        AddObstacle(*left, DRect(10, 10, 14, 14));
        AddObstacle(*right, DRect(30, 20, 34, 24));
        out = AddContact(left, "OUT", 14.2, 12, "right", 10);
        in = AddContact(right, "IN", 29.8, 22, "left", 0);
        ASSERT_TRUE(Nets().ConnectContacts(out, in));
        w = dynamic_cast<CompoundWire*>(out->GetCachedConnection());
        ASSERT_NE(w, nullptr);
        // A known route: stub, right, down, right, stub.
        Route(Pts({{14.4, 12}, {15, 12}, {20, 12}, {20, 22}, {29, 22}, {29.6, 22}}));
    }
    void TearDown() override {
        SheetTest::TearDown();
        chipA.reset();
        Singleton<WireColours>::Reset();
    }
    WireMeshManager& Nets() { return Singleton<WireMeshManager>::Instance(); }
    void Route(const std::vector<DPoint>& points) {
        w->GetPoints() = points;
        w->UpdateBounds();
        sheet->BuildObjectRectList();
    }
    int Cursor() const { return sheet->target.GetCursor(); }
    // A whole drag: press on the handle at (px, py), moves, release (device).
    bool DragFromTo(CompoundWire* wire, int px, int py, int x, int y) {
        if (!wire->BeginSegmentDrag(px, py, false))
            return false;
        wire->DragSegmentTo((px + x) / 2, (py + y) / 2);
        wire->DragSegmentTo(x, y);
        return wire->CompleteDrag(x, y);
    }

    std::unique_ptr<chip> chipA;
    CAMg* left = nullptr;
    CAMg* right = nullptr;
    Contact* out = nullptr;
    Contact* in = nullptr;
    CompoundWire* w = nullptr;
};

// The handle of the vertical segment (20, 12)-(20, 22) is the open square of
// half side 0.175 around (20, 17): one pixel is 0.1.
TEST_F(WireDragTest, APressStrictlyInsideAHandleTakesItsSegment) {
    struct Row {
        const char* what;
        int x, y;
        bool taken;
    } rows[] = {
        {"the centre", Px(20), Px(17), true},
        {"just inside, above", Px(20), Px(16.9), true},
        {"just inside, below", Px(20), Px(17.1), true},
        {"the first pixel out, above", Px(20), Px(16.8), false},
        {"the first pixel out, below", Px(20), Px(17.2), false},
        {"just inside, left", Px(19.9), Px(17), true},
        {"the first pixel out, right", Px(20.2), Px(17), false},
        {"on the segment away from its handle", Px(20), Px(14), false},
        {"a stub has no handle", Px(14.7), Px(12), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(w->BeginSegmentDrag(row.x, row.y, false), row.taken) << row.what;
        EXPECT_EQ(w->IsSegmentDragging(), row.taken) << row.what;
        if (row.taken) {
            EXPECT_EQ(w->GetDragSegments(), std::vector<int>{2}) << row.what;
            EXPECT_EQ(w->GetDragDirections(), std::vector<int>{SegVertical}) << row.what;
            EXPECT_FALSE(w->CompleteDrag(row.x, row.y)) << "never moved: " << row.what;
        }
    }
    // Neither a wire below four points nor an unrouted one has handles.
    Route(Pts({{14.4, 12}, {20, 12}, {29.6, 22}}));
    EXPECT_FALSE(w->BeginSegmentDrag(Px(17), Px(12), false));
}

TEST_F(WireDragTest, ASlantedStraightRouteHasNoHandle) {
    w->SetRouteMethod(0);
    Route(Pts({{14.4, 12}, {15, 12}, {29, 22}, {29.6, 22}}));
    EXPECT_FALSE(w->BeginSegmentDrag(Px(22), Px(17), false));
    EXPECT_FALSE(w->IsSegmentDragging());
}

TEST_F(WireDragTest, AVerticalSegmentMovesSidewaysAndTheWireShowsAgain) {
    sheet->invalidated.clear();
    ASSERT_TRUE(w->BeginSegmentDrag(Px(20), Px(17), false));
    EXPECT_EQ(Cursor(), CompoundWire::kCursorSizeWE);
    EXPECT_EQ(sheet->windowUpdates, 1) << "the window repaints without the wire at once";
    EXPECT_FALSE(sheet->invalidated.empty());
    ASSERT_TRUE(w->DragSegmentTo(Px(23), Px(15)));
    ExpectPoints(w->GetPoints(),
                 Pts({{14.4, 12}, {15, 12}, {23, 12}, {23, 22}, {29, 22}, {29.6, 22}}));
    EXPECT_FALSE(w->IsDragInvalid());
    EXPECT_TRUE(w->CompleteDrag(Px(23), Px(15)));
    EXPECT_FALSE(w->IsSegmentDragging());
    EXPECT_EQ(Cursor(), CompoundWire::kCursorArrow);
    EXPECT_TRUE(sheet->sounds.empty());
    ExpectPoints(w->GetPoints(),
                 Pts({{14.4, 12}, {15, 12}, {23, 12}, {23, 22}, {29, 22}, {29.6, 22}}));
    EXPECT_EQ(w->GetBounds(), DRect(14.4, 12, 29.6, 22));
    EXPECT_EQ(w->GetEndContact(0), out);
    EXPECT_EQ(w->GetEndContact(1), in);
}

// The first interior segment starts at the exit of a contact end: the exit
// stays as a new corner, so the stub at the contact does not move; the last
// one likewise at the other end.
TEST_F(WireDragTest, TheStubsAtContactEndsStayWhereTheyWere) {
    ASSERT_TRUE(w->BeginSegmentDrag(Px(17.5), Px(12), false));
    EXPECT_EQ(Cursor(), CompoundWire::kCursorSizeNS);
    ASSERT_TRUE(w->DragSegmentTo(Px(17.5), Px(9)));
    EXPECT_EQ(w->GetDragSegments(), std::vector<int>{2}) << "the segment moved one point on";
    ASSERT_TRUE(w->CompleteDrag(Px(17.5), Px(9)));
    ExpectPoints(w->GetPoints(), Pts({{14.4, 12}, {15, 12}, {15, 9}, {20, 9}, {20, 22}, {29, 22},
                                      {29.6, 22}}));

    ASSERT_TRUE(DragFromTo(w, Px(24.5), Px(22), Px(24.5), Px(25)));
    ExpectPoints(w->GetPoints(), Pts({{14.4, 12}, {15, 12}, {15, 9}, {20, 9}, {20, 25}, {29, 25},
                                      {29, 22}, {29.6, 22}}));
}

// Within 0.3 of the neighbouring corner's height the segment snaps into line;
// the corners that then coincide go at the release and three segments become
// one.
TEST_F(WireDragTest, CloseToTheNextCornerTheSegmentSnapsAndThreeSegmentsMerge) {
    const auto stairs = Pts({{14.4, 12}, {15, 12}, {18, 12}, {18, 16}, {24, 16}, {24, 22}, {29, 22},
                             {29.6, 22}});
    struct Row {
        const char* what;
        double y;
        std::vector<DPoint> after;
    } rows[] = {
        {"0.2 below the corner before: snapped and merged", 12.2,
         Pts({{14.4, 12}, {15, 12}, {24, 12}, {24, 22}, {29, 22}, {29.6, 22}})},
        {"0.2 above the corner after: snapped and merged", 21.8,
         Pts({{14.4, 12}, {15, 12}, {18, 12}, {18, 22}, {29, 22}, {29.6, 22}})},
        {"0.3 away: not snapped", 12.3,
         Pts({{14.4, 12}, {15, 12}, {18, 12}, {18, 12.3}, {24, 12.3}, {24, 22}, {29, 22},
              {29.6, 22}})},
    };
    for (const Row& row : rows) {
        Route(stairs);
        ASSERT_TRUE(DragFromTo(w, Px(21), Px(16), Px(21), Px(row.y))) << row.what;
        ExpectPoints(w->GetPoints(), row.after);
    }
}

TEST_F(WireDragTest, ARefusedPlaceShowsTheNoEntryCursorAndTheReleasePutsItBack) {
    const auto original = Pts({{14.4, 12}, {15, 12}, {20, 12}, {20, 22}, {29, 22}, {29.6, 22}});
    CAMg* middle = MakeCam(22, 15, 4, 4, chipA.get());
    AddObstacle(*middle, DRect(22, 15, 26, 19));
    CAMg* bump = MakeCam(21, 11.5, 1, 1, chipA.get());
    AddObstacle(*bump, DRect(21, 11.5, 22, 12.5));
    // Another wire of another net runs down x = 17 from y 13 to 21.
    Contact* out2 = AddContact(left, "OUT2", 14.2, 13.5, "right", 10);
    Contact* in2 = AddContact(right, "IN2", 29.8, 23.5, "left", 0);
    ASSERT_TRUE(Nets().ConnectContacts(out2, in2));
    auto* other = dynamic_cast<CompoundWire*>(out2->GetCachedConnection());
    other->GetPoints() = Pts({{14.4, 13.5}, {14.8, 13.5}, {17, 13.5}, {17, 21}, {17.5, 21},
                              {17.5, 23.5}, {29.6, 23.5}});
    // A wire of its own net (which the obstacle probe passes through) runs
    // down x = 18 from y 11.8 to 22.2: its segment band.
    CompoundWire sameNet("", &sheet->layer, nullptr);
    sameNet.SetOwner(chipA.get());
    sameNet.SetMeshIndex(w->GetMeshIndex());
    sheet->fixed.push_back({DRect(17.55, 11.35, 18.45, 12.25), sameNet.GetObjectId()});
    sheet->fixed.push_back({DRect(17.55, 21.75, 18.45, 22.65), sameNet.GetObjectId()});
    struct Row {
        const char* what;
        double x;
        bool refused;
    } rows[] = {
        {"the segment would cross a CAM", 24, true},
        {"the segment before it would cross a CAM", 23, true},
        {"through another net's wire", 17, true},
        {"inside the band of a wire of its own net", 18, true},
        {"a free place", 19, false},
    };
    for (const Row& row : rows) {
        Route(original);
        sheet->sounds.clear();
        ASSERT_TRUE(w->BeginSegmentDrag(Px(20), Px(17), false)) << row.what;
        ASSERT_TRUE(w->DragSegmentTo(Px(row.x), Px(17))) << row.what;
        EXPECT_EQ(w->IsDragInvalid(), row.refused) << row.what;
        EXPECT_EQ(Cursor(), row.refused ? CompoundWire::kCursorNo : CompoundWire::kCursorSizeWE)
            << row.what;
        EXPECT_TRUE(w->CompleteDrag(Px(row.x), Px(17))) << "a change either way: " << row.what;
        if (row.refused) {
            ExpectPoints(w->GetPoints(), original);
            EXPECT_EQ(sheet->sounds, std::vector<std::string>{"error.wav"}) << row.what;
        } else {
            EXPECT_NEAR(w->GetPoints()[2].x, row.x, 1e-9) << row.what;
            EXPECT_TRUE(sheet->sounds.empty()) << row.what;
        }
    }
    // Back on a free place the cursor shows the direction again.
    Route(original);
    ASSERT_TRUE(w->BeginSegmentDrag(Px(20), Px(17), false));
    w->DragSegmentTo(Px(24), Px(17));
    EXPECT_EQ(Cursor(), CompoundWire::kCursorNo);
    w->DragSegmentTo(Px(19), Px(17));
    EXPECT_FALSE(w->IsDragInvalid());
    EXPECT_EQ(Cursor(), CompoundWire::kCursorSizeWE);
    w->CompleteDrag(Px(19), Px(17));
    // Where it began the segment may stand even inside such a band.
    Route(Pts({{14.4, 12}, {15, 12}, {18, 12}, {18, 22}, {29, 22}, {29.6, 22}}));
    ASSERT_TRUE(w->BeginSegmentDrag(Px(18), Px(17), false));
    w->DragSegmentTo(Px(18), Px(15));
    EXPECT_FALSE(w->IsDragInvalid());
    w->CompleteDrag(Px(18), Px(15));
    sameNet.SetMeshIndex(-1);
}

TEST_F(WireDragTest, TheCancelPointPutsTheSegmentBackWithoutASound) {
    const std::vector<DPoint> before = w->GetPoints();
    ASSERT_TRUE(w->BeginSegmentDrag(Px(20), Px(17), false));
    w->DragSegmentTo(Px(23), Px(17));
    EXPECT_TRUE(w->CompleteDrag(CompoundWire::kCancelPoint, CompoundWire::kCancelPoint));
    ExpectPoints(w->GetPoints(), before);
    EXPECT_TRUE(sheet->sounds.empty());
    EXPECT_FALSE(w->IsSegmentDragging());
    // A drag that was never taken completes without a change.
    EXPECT_FALSE(w->CompleteDrag(Px(23), Px(17)));
    EXPECT_FALSE(w->DragSegmentTo(Px(23), Px(17)));
}

// With Control a second segment joins those taken; only the first moves.
TEST_F(WireDragTest, SegmentsOfBothDirectionsTakenTogetherShowTheFourWayCursor) {
    ASSERT_TRUE(w->BeginSegmentDrag(Px(20), Px(17), false));
    EXPECT_EQ(Cursor(), CompoundWire::kCursorSizeWE);
    ASSERT_TRUE(w->BeginSegmentDrag(Px(24.5), Px(22), true));
    EXPECT_EQ(Cursor(), CompoundWire::kCursorSizeAll);
    EXPECT_EQ(w->GetDragSegments(), (std::vector<int>{2, 3}));
    EXPECT_EQ(w->GetDragDirections(), (std::vector<int>{SegVertical, SegHorizontal}));
    // Without Control a press takes only the new one.
    ASSERT_TRUE(w->BeginSegmentDrag(Px(24.5), Px(22), false));
    EXPECT_EQ(w->GetDragSegments(), std::vector<int>{3});
    EXPECT_EQ(Cursor(), CompoundWire::kCursorSizeNS);
    w->CompleteDrag(CompoundWire::kCancelPoint, CompoundWire::kCancelPoint);
}

// The partner search of a node sliding on a wire: the interior segment that
// holds the point, for a horizontal (1) and a vertical (2) drag.
TEST_F(WireDragTest, FindSegmentContainingTable) {
    CompoundWire p("", &sheet->layer, nullptr);
    p.GetPoints() = Pts({{0, 0}, {1, 0}, {5, 0}, {5, 6}, {9, 6}, {10, 6}});
    struct Row {
        const char* what;
        DPoint at;
        int direction;
        bool found;
        DPoint s, t;
    } rows[] = {
        {"inside a horizontal segment", {3, 0}, 1, true, {1, 0}, {5, 0}},
        {"inside a vertical segment", {5, 2}, 2, true, {5, 0}, {5, 6}},
        {"on the first corner", {1, 0}, 1, true, {1, 0}, {5, 0}},
        {"on a corner, horizontal drag, the segment is vertical", {5, 0}, 1, true, {5, 0}, {5, 6}},
        {"on a corner, vertical drag, the segment is vertical", {5, 0}, 2, true, {5, 0}, {1, 0}},
        {"on the last corner: its segment", {9, 6}, 1, true, {5, 6}, {9, 6}},
        {"off the wire", {3, 2}, 1, false, {0, 0}, {0, 0}},
        {"on a stub only", {0.5, 0}, 1, false, {0, 0}, {0, 0}},
    };
    for (const Row& row : rows) {
        DPoint s(0, 0), t(0, 0);
        EXPECT_EQ(p.FindSegmentContaining(row.at, row.direction, s, t), row.found) << row.what;
        if (row.found) {
            EXPECT_EQ(s, row.s) << row.what;
            EXPECT_EQ(t, row.t) << row.what;
        }
    }
}

// A net of three wires meeting at a node: the segment next to the node is
// dragged; the node slides along the wire it sits on, which is whole while the
// drag lasts and cut at the node again at the release.
class NodeDragTest : public WireDragTest {
protected:
    void SetUp() override {
        WireDragTest::SetUp();
        CAMg* low = MakeCam(30, 40, 4, 4, chipA.get());
        AddObstacle(*low, DRect(30, 40, 34, 44));
        in2 = AddContact(low, "IN", 29.8, 42, "left", 0);
        // The branch joins the wire out -> in on its vertical run.
        ASSERT_TRUE(Nets().ConnectContacts(in2, out));
        ASSERT_EQ(Singleton<WireNodeManager>::Instance().GetCount(), 1u);
        node = Singleton<WireNodeManager>::Instance().begin()->get();
        branch = dynamic_cast<CompoundWire*>(in2->GetCachedConnection());
        ASSERT_NE(branch, nullptr);
        sheet->BuildObjectRectList();
    }
    // The wires at the node other than the branch.
    std::vector<CompoundWire*> Others() const {
        std::vector<CompoundWire*> others;
        for (int i = 0; i < node->GetWireCount(); ++i)
            if (auto* x = dynamic_cast<CompoundWire*>(node->GetWire(i)); x && x != branch)
                others.push_back(x);
        return others;
    }
    Contact* in2 = nullptr;
    WireNode* node = nullptr;
    CompoundWire* branch = nullptr;
};

TEST_F(NodeDragTest, TheNodeSlidesAlongItsPartnerAndTheWiresAreCutAgain) {
    const auto& p = branch->GetPoints();
    const int nodeEnd = branch->GetEndContact(0) == node ? 0 : 1;
    ASSERT_GE(p.size(), 4u);
    // The interior segment next to the node.
    const int k = nodeEnd == 0 ? 1 : static_cast<int>(p.size()) - 3;
    const DPoint a = p[k], b = p[k + 1];
    ASSERT_TRUE(CompoundWire::HasHandle(a, b)) << "a straight segment at the node";
    const bool vertical = CoordsEqual(a.x, b.x, 0, 0);
    const DPoint mid((a.x + b.x) / 2, (a.y + b.y) / 2);
    const DPoint before = node->GetPosition();
    const DPoint offsetBefore = node->GetOffset();
    const int net = branch->GetMeshIndex();
    // Along the partner by 1: a vertical branch segment moves sideways in x.
    const DPoint to = vertical ? DPoint(mid.x - 1, mid.y) : DPoint(mid.x, mid.y - 1);
    ASSERT_TRUE(branch->BeginSegmentDrag(Px(mid.x), Px(mid.y), false));
    ASSERT_TRUE(branch->DragSegmentTo(Px(to.x), Px(to.y)));
    EXPECT_EQ(node->GetWireCount(), 1) << "the node's two other wires are one while it slides";
    EXPECT_TRUE(node->IsSlidingOnPartner());
    ASSERT_TRUE(branch->CompleteDrag(Px(to.x), Px(to.y)));
    EXPECT_FALSE(node->IsSlidingOnPartner());
    EXPECT_EQ(node->GetWireCount(), 3) << "cut again at the node";
    EXPECT_EQ(sheet->wires.size(), 3u);
    EXPECT_EQ(Singleton<WireNodeManager>::Instance().GetCount(), 1u);
    const DPoint after = node->GetPosition();
    EXPECT_NEAR(vertical ? after.x - before.x : after.y - before.y, -1, 1e-9) << "it slid";
    EXPECT_NEAR(vertical ? after.y : after.x, vertical ? before.y : before.x, 1e-9);
    // Its offset took how far it slid.
    EXPECT_NEAR(node->GetOffset().x - offsetBefore.x, after.x - before.x, 1e-9);
    EXPECT_NEAR(node->GetOffset().y - offsetBefore.y, after.y - before.y, 1e-9);
    // Every wire of the net still ends on its objects and stays in the net.
    for (CompoundWire* x : sheet->wires) {
        EXPECT_EQ(x->GetMeshIndex(), net);
        for (int end = 0; end < 2; ++end)
            ASSERT_NE(x->GetEndContact(end), nullptr);
    }
    // The node lies on both of its other wires.
    for (CompoundWire* x : Others()) {
        const IPoint d = sheet->layer.WorldToDevice(after, true);
        EXPECT_EQ(x->HitTest(static_cast<int>(d.x), static_cast<int>(d.y)), 1);
    }
    // The branch leaves the node where the node now is.
    const DPoint end = nodeEnd == 0 ? branch->GetPoints().front() : branch->GetPoints().back();
    EXPECT_TRUE(PointsCoincide(end, after));
}

// The branch leaves the node at (29, 22), on the horizontal run (20, 22)-(29, 22)
// of the wire it joins; dragged to x = 17, past that run's corner, the node
// stops at the corner and the branch turns there.
TEST_F(NodeDragTest, TheNodeStopsAtTheCornerOfItsPartner) {
    ASSERT_EQ(branch->GetEndContact(0), node);
    ASSERT_TRUE(PointsCoincide(node->GetPosition(), DPoint(29, 22)));
    ASSERT_TRUE(branch->BeginSegmentDrag(Px(29), Px(32), false));
    branch->DragSegmentTo(Px(23), Px(32));
    EXPECT_NEAR(node->GetPosition().x, 23, 1e-9) << "still on the run";
    branch->DragSegmentTo(Px(17), Px(32));
    EXPECT_NEAR(node->GetPosition().x, 20, 1e-9);
    EXPECT_NEAR(node->GetPosition().y, 22, 1e-9);
    ASSERT_TRUE(branch->CompleteDrag(Px(17), Px(32)));
    EXPECT_FALSE(branch->IsDragInvalid());
    ExpectPoints(branch->GetPoints(),
                 Pts({{20, 22}, {20, 22}, {17, 22}, {17, 42}, {29.3, 42}, {29.6, 42}}));
    EXPECT_EQ(node->GetWireCount(), 3);
    EXPECT_EQ(sheet->wires.size(), 3u);
    // Back onto the run the corner goes again.
    ASSERT_TRUE(branch->BeginSegmentDrag(Px(17), Px(32), false));
    branch->DragSegmentTo(Px(25), Px(32));
    ASSERT_TRUE(branch->CompleteDrag(Px(25), Px(32)));
    EXPECT_NEAR(node->GetPosition().x, 25, 1e-9);
    ExpectPoints(branch->GetPoints(), Pts({{25, 22}, {25, 22}, {25, 42}, {29.3, 42}, {29.6, 42}}));
    EXPECT_EQ(node->GetWireCount(), 3);
}

// ---- the context menu and the wire commands ------------------------------------------------

std::string Texts(const std::vector<ContextMenuItem>& items) {
    std::string out;
    for (const ContextMenuItem& item : items) {
        out += "|" + (item.id == 0 && item.text.empty() ? std::string("-") : item.text);
        if (item.checked)
            out += "*";
        if (item.IsPopup())
            out += "{" + Texts(item.children) + "}";
    }
    return out;
}

TEST_F(WireDragTest, TheWireMenuWithItsMarks) {
    sheet->Select(w);
    // No custom colour has been chosen yet: no "Custom".
    Singleton<WireColours>::Reset();
    ContextMenu fresh;
    w->BuildContextMenu(&fresh);
    EXPECT_EQ(Texts(fresh.Items()),
              "|Connect &Wire|&Reroute Wire{|&Straight Line|&Horizontal Start*|&Vertical Start}"
              "|Wire &Color{|Yellow|Green|Blue*|-|Other...}|&Hide Wire Label|-"
              "|Chip &Settings|-|&Delete Wire");
    Singleton<WireColours>::Instance().customWireColour = 0xFFFFFF;
    ContextMenu menu;
    EXPECT_EQ(w->BuildContextMenu(&menu), 0);
    EXPECT_EQ(menu.title, "Wire Context Menu");
    EXPECT_EQ(Texts(menu.Items()),
              "|Connect &Wire|&Reroute Wire{|&Straight Line|&Horizontal Start*|&Vertical Start}"
              "|Wire &Color{|Yellow|Green|Blue*|-|Other...|Custom}|&Hide Wire Label|-"
              "|Chip &Settings|-|&Delete Wire");
    // The marks and the popups' pictures.
    struct Row {
        KvColour colour;
        int method;
        int checkedColour, checkedMethod;
        int colourBitmap, methodBitmap;
    } rows[] = {
        {kWireYellow, 0, 38016, 38003, 6010, 6007},
        {kWireGreen, 1, 38004, 38002, 6003, 6009},
        {kWireBlue, 2, 38006, 38001, 6004, 6008},
        {0xFFFFFF, 2, 38008, 38001, 0, 6008}, // the custom colour
        {0x010203, 2, 0, 38001, 0, 6008},
    };
    for (const Row& row : rows) {
        w->SetColour(row.colour);
        w->SetRouteMethod(row.method);
        ContextMenu m;
        w->BuildContextMenu(&m);
        for (int id : {38016, 38004, 38006, 38008})
            EXPECT_EQ(m.Find(id)->checked, id == row.checkedColour) << std::hex << row.colour;
        for (int id : {38001, 38002, 38003})
            EXPECT_EQ(m.Find(id)->checked, id == row.checkedMethod) << row.method;
        EXPECT_EQ(m.FindPopup("Wire &Color")->bitmap, row.colourBitmap) << std::hex << row.colour;
        EXPECT_EQ(m.FindPopup("&Reroute Wire")->bitmap, row.methodBitmap) << row.method;
        EXPECT_EQ(m.Find(38008)->bitmap, 6005) << "the custom colour's swatch";
    }
    // Several selected: the plural texts; a hidden label is checked; no
    // custom colour, no "Custom".
    CompoundWire extra("", &sheet->layer, nullptr);
    sheet->Select(&extra);
    Nets().GetMeshNameLabel(w->GetMeshIndex())->SetVisible(false);
    Singleton<WireColours>::Instance().customWireColour = 0;
    ContextMenu several;
    w->BuildContextMenu(&several);
    EXPECT_NE(several.FindPopup("&Reroute Wires"), nullptr);
    EXPECT_NE(several.Find(38000), nullptr);
    EXPECT_EQ(several.Find(38000)->text, "&Delete Wires");
    EXPECT_TRUE(several.Find(38013)->checked);
    EXPECT_EQ(several.Find(38008), nullptr);
}

TEST_F(WireDragTest, TheColourCommandsColourTheWholeNet) {
    // A second wire in the same net (a branch through a node).
    CAMg* low = MakeCam(30, 40, 4, 4, chipA.get());
    Contact* in2 = AddContact(low, "IN", 29.8, 42, "left", 0);
    ASSERT_TRUE(Nets().ConnectContacts(in2, out));
    const int net = w->GetMeshIndex();
    ASSERT_EQ(Nets().GetWiresOfMesh(net).size(), 3u);
    CompoundWire* one = Nets().GetWiresOfMesh(net).front();
    Singleton<WireColours>::Instance().customWireColour = 0x445566;
    struct Row {
        int id;
        KvColour colour;
    } rows[] = {
        {38016, kWireYellow}, {38004, kWireGreen}, {38006, kWireBlue}, {38008, 0x445566},
    };
    for (const Row& row : rows) {
        sheet->modified = false;
        EXPECT_TRUE(one->OnContextCommand(row.id)) << row.id;
        for (CompoundWire* x : Nets().GetWiresOfMesh(net))
            EXPECT_EQ(x->GetColor(), row.colour) << row.id;
        EXPECT_EQ(Nets().GetMeshColour(net), row.colour) << row.id;
        EXPECT_TRUE(sheet->modified) << row.id;
    }
    // Custom with no custom colour changes nothing.
    Singleton<WireColours>::Instance().customWireColour = 0;
    EXPECT_TRUE(one->OnContextCommand(38008));
    EXPECT_EQ(Nets().GetMeshColour(net), 0x445566u);
    EXPECT_FALSE(one->OnContextCommand(38005)) << "not a wire command";
    EXPECT_FALSE(one->OnContextCommand(33134)) << "the selection starts the wiring";
    // A wire without a net keeps its colour.
    CompoundWire loose("", &sheet->layer, nullptr);
    EXPECT_TRUE(loose.OnContextCommand(38004));
    EXPECT_EQ(loose.GetColor(), kWireBlue);
}

// "Other...": the first selected wire asks once; the others take the colour
// it chose, and nothing when the dialog was cancelled.
TEST_F(WireDragTest, OtherAsksOnceForTheFirstSelectedWire) {
    Contact* out2 = AddContact(left, "OUT2", 14.2, 13.5, "right", 10);
    Contact* in2 = AddContact(right, "IN2", 29.8, 23.5, "left", 0);
    ASSERT_TRUE(Nets().ConnectContacts(out2, in2));
    auto* second = dynamic_cast<CompoundWire*>(out2->GetCachedConnection());
    sheet->Select(w);
    sheet->Select(second);
    sheet->colourAnswers = {0x0A0B0C};
    for (CompoundWire* x : {w, second})
        EXPECT_TRUE(x->OnContextCommand(38009));
    EXPECT_EQ(sheet->colourDialogs, 1);
    EXPECT_EQ(Singleton<WireColours>::Instance().customWireColour, 0x0A0B0Cu);
    EXPECT_EQ(w->GetColor(), 0x0A0B0Cu);
    EXPECT_EQ(second->GetColor(), 0x0A0B0Cu);
    // Cancelled: neither changes.
    w->OnContextCommand(38004);
    second->OnContextCommand(38004);
    for (CompoundWire* x : {w, second})
        x->OnContextCommand(38009);
    EXPECT_EQ(sheet->colourDialogs, 2);
    EXPECT_EQ(w->GetColor(), kWireGreen);
    EXPECT_EQ(second->GetColor(), kWireGreen);
    EXPECT_EQ(Singleton<WireColours>::Instance().customWireColour, 0x0A0B0Cu);
}

TEST_F(WireDragTest, RouteMethodCommandsRerouteAndTheLabelToggles) {
    struct Row {
        int id;
        int method;
    } rows[] = {{38003, 0}, {38002, 1}, {38001, 2}};
    for (const Row& row : rows) {
        Route(Pts({{14.4, 12}, {15, 12}, {15, 30}, {29, 30}, {29, 22}, {29.6, 22}}));
        sheet->modified = false;
        EXPECT_TRUE(w->OnContextCommand(row.id)) << row.id;
        EXPECT_EQ(w->GetRouteMethod(), row.method) << row.id;
        EXPECT_TRUE(w->IsRouted()) << row.id;
        EXPECT_NEAR(w->GetPoints()[2].y, row.method == 2 ? 12 : 22, 1e-9)
            << "routed afresh: " << row.id;
        EXPECT_TRUE(sheet->modified) << row.id;
    }
    // Reroute keeps the method and routes afresh.
    Route(Pts({{14.4, 12}, {15, 12}, {15, 30}, {29, 30}, {29, 22}, {29.6, 22}}));
    EXPECT_TRUE(w->OnContextCommand(38007));
    EXPECT_EQ(w->GetRouteMethod(), 2);
    EXPECT_NEAR(w->GetPoints()[2].y, 12, 1e-9);
    MeshLabel* label = Nets().GetMeshNameLabel(w->GetMeshIndex());
    ASSERT_NE(label, nullptr);
    const bool shown = label->IsShown();
    EXPECT_TRUE(w->OnContextCommand(38013));
    EXPECT_EQ(label->IsShown(), !shown);
    EXPECT_TRUE(w->OnContextCommand(38013));
    EXPECT_EQ(label->IsShown(), shown);
}

} // namespace
