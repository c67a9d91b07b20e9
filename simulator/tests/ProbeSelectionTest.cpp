// The probes as the sheet's selection meets them: a CAM or an IO cell brings
// the probes on its contacts, Select All and the rubber band take probes, a
// selected probe goes to the end of its list (so it draws last), a moved
// selection takes along the generators of the objects it moved, and a scope
// probe whose contact left every chip goes at the drop.
#include "simulator/tests/SimulatorFixture.h"

#include <set>
#include <string>
#include <vector>

#include "app/EditState.h"
#include "app/SelectionManager.h"
#include "app/tests/FakeViewHost.h"
#include "app/tests/SheetQueries.h"

namespace {

IRect Moved(const IRect& r, long dx, long dy) {
    return IRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

IRect Grown(const IRect& r, long by) {
    return IRect{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

std::set<Drawable*> Selected() {
    const std::vector<Drawable*>& objects = Selection().GetObjects();
    return std::set<Drawable*>(objects.begin(), objects.end());
}

class ProbeSelectionTest : public SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
        diff = AddCamFromFile(*sheet, *c, kSimData + "TestDifferentialSum.cam", 10, 5, "Diff1");
        ASSERT_NE(diff, nullptr);
        Contact* pos = PinOf(*diff, "In_pos");
        pos->SetContactType(20); // a pin that takes a signal source
        in = FindIOCell(*c, "InputCell1");
        in2 = FindIOCell(*c, "InputCell2");
        ASSERT_TRUE(in && in2);
        // Two probes on the CAM's contacts, one on an input cell's pin.
        onCam = Probes().AddGeneratorAt(pos, false);
        scope = Probes().AddOscilloscopeProbe(PinOf(*diff, "Vout"));
        elsewhere = Probes().AddGeneratorAt(PinOf(*in, "Vpin"), false);
        ASSERT_TRUE(onCam && scope && elsewhere);
        sheet->LayOut();
        sheet->BuildObjectRectList();
        host = std::make_unique<FakeHost>(*sheet);
        host->SetState(std::make_unique<EditState>(*host));
        for (int channel = 1; channel <= 4; ++channel)
            for (int id : {oProbe::NormalBitmapOf(channel), oProbe::SelectedBitmapOf(channel)})
                target.resources.push_back({id, ISize{32, 32}});
        target.resources.push_back({onCam->GetGenerator().GetPictureId(), ISize{32, 32}});
        target.resources.push_back({elsewhere->GetGenerator().GetPictureId(), ISize{32, 32}});
        Paint(); // every probe has its rectangle
    }
    void TearDown() override {
        Selection().CancelDragImage();
        Selection().Clear();
        host.reset();
        SimulatorTest::TearDown();
    }

    // The probes drawn as the paint pass draws them; the rectangles of the
    // pictures in the order drawn.
    std::vector<std::string> Paint() {
        target.calls.clear();
        GrafUtil& layer = sheet->GetLayer();
        layer.PushDC(&target);
        Probes().DrawAll();
        layer.PushDC(nullptr);
        std::vector<std::string> pictures;
        for (const std::string& call : target.calls)
            if (call.rfind("resource ", 0) == 0)
                pictures.push_back(call.substr(call.find(' ', 9) + 1));
        return pictures;
    }
    IRect Rect(Drawable& probe) { return Probes().ProbeRect(probe); }
    IRect RectOf(CAMg& cam) {
        DRect b = cam.GetBounds();
        b.NormalizeRect();
        return sheet->GetLayer().WorldToDeviceRect(b, true);
    }
    chip* ChipUnder(IPoint p) {
        const DPoint world = sheet->GetLayer().DeviceToWorld(p.x, p.y, true);
        return Singleton<ChipManager>::Instance().FindChip(ChipFromPoint(world));
    }
    // An offset by which the CAM may be dropped with its symbol's centre in
    // the chip (in no chip for null); (0, 0) when none was found.
    IPoint FreeOffset(CAMg& cam, chip* into) {
        const IPoint centre = CentreOf(cam.GetSymbolExtent());
        const IRect area = into ? DeviceRectOf(*into) : IRect{0, 0, 1000, 1000};
        for (long y = area.top; y < area.bottom; y += 10)
            for (long x = area.left; x < area.right; x += 10) {
                const IPoint d{x - centre.x, y - centre.y};
                if ((d.x == 0 && d.y == 0) || ChipUnder(IPoint{x, y}) != into ||
                    !Selection().ValidateCamPlacement(&cam, d.x, d.y, false).empty())
                    continue;
                return d;
            }
        return IPoint{};
    }
    // The selection moved by the offset, pressed at the CAM's symbol centre.
    bool DragBy(CAMg& cam, IPoint d) {
        const IPoint at = CentreOf(cam.GetSymbolExtent());
        if (!Selection().BeginDragImage(0, static_cast<int>(at.x), static_cast<int>(at.y)))
            return false;
        const int x = static_cast<int>(at.x + d.x), y = static_cast<int>(at.y + d.y);
        Selection().DragMove(0, x, y);
        const bool dropped = Selection().Drop(0, x, y);
        Selection().CancelDragImage();
        return dropped;
    }
    std::vector<Drawable*> ListedGenerators() { return Probes().GetGeneratorProbes(); }
    std::vector<Drawable*> ListedScopes() { return Probes().GetScopeProbes(); }

    chip* c = nullptr;
    CAMg *diff = nullptr, *in = nullptr, *in2 = nullptr;
    sProbe *onCam = nullptr, *elsewhere = nullptr;
    oProbe* scope = nullptr;
    std::unique_ptr<FakeHost> host;
    RecordingGrafTarget target;
};

} // namespace

// The probes on an object's contacts, and what selecting the object brings:
// the object with exactly those probes, counted by type.
TEST_F(ProbeSelectionTest, AnObjectBringsTheProbesOnItsContacts) {
    struct Row {
        const char* object;
        Drawable* selected;
        std::vector<Drawable*> probes;
    };
    const Row rows[] = {
        {"the CAM with two probes", diff, {onCam, scope}},
        {"the input cell with a generator", in, {elsewhere}},
        {"an input cell without a probe", in2, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.object);
        std::vector<Drawable*> on = Probes().ProbesOn(*row.selected);
        EXPECT_EQ(std::set<Drawable*>(on.begin(), on.end()),
                  std::set<Drawable*>(row.probes.begin(), row.probes.end()));
        Selection().Clear();
        Selection().Select(row.selected);
        std::set<Drawable*> expected(row.probes.begin(), row.probes.end());
        expected.insert(row.selected);
        EXPECT_EQ(Selected(), expected);
        int generators = 0, scopes = 0;
        for (Drawable* p : row.probes)
            ++(p->GetObjectType() == kObjectGeneratorProbe ? generators : scopes);
        EXPECT_EQ(Selection().GetTypeCount(kObjectGeneratorProbe), generators);
        EXPECT_EQ(Selection().GetTypeCount(kObjectScopeProbe), scopes);
    }
    EXPECT_TRUE(Probes().ProbesOn(*c).empty()) << "the chip carries no probe itself";
    // Into the rubber band's set a CAM goes without its probes.
    Selection().Clear();
    Selection().Select(diff, true);
    EXPECT_TRUE(Selected().empty());
}

// Select All takes every probe, each going to the end of its list in the
// order it was reached (the CAMs' probes before the chips' input cells'), and
// the selection is not cleared first.
TEST_F(ProbeSelectionTest, SelectAllTakesEveryProbe) {
    ASSERT_EQ(ListedGenerators(), (std::vector<Drawable*>{elsewhere, onCam}));
    Selection().SelectAll();
    for (Drawable* p : {static_cast<Drawable*>(onCam), static_cast<Drawable*>(elsewhere),
                        static_cast<Drawable*>(scope)})
        EXPECT_TRUE(Selection().IsSelected(p)) << p->GetRuntimeClass();
    EXPECT_EQ(Selection().GetTypeCount(kObjectGeneratorProbe), 2);
    EXPECT_EQ(Selection().GetTypeCount(kObjectScopeProbe), 1);
    EXPECT_EQ(ListedGenerators(), (std::vector<Drawable*>{onCam, elsewhere}));
    EXPECT_EQ(ListedScopes(), std::vector<Drawable*>{scope});
    const int count = Selection().GetCount();
    Selection().SelectAll();
    EXPECT_EQ(Selection().GetCount(), count) << "nothing twice";
}

// A rubber band takes a probe that lies wholly inside it: the band equal to
// the probe's rectangle or a pixel larger does, a band a pixel short on any
// side does not.
TEST_F(ProbeSelectionTest, ARubberBandAroundOneProbe) {
    for (Drawable* probe : {static_cast<Drawable*>(elsewhere), static_cast<Drawable*>(scope)}) {
        const IRect r = Rect(*probe);
        ASSERT_FALSE(r.IsRectEmpty()) << probe->GetRuntimeClass();
        struct Row {
            const char* band;
            IRect rect;
            bool takes;
        };
        const Row rows[] = {
            {"the probe's rectangle", r, true},
            {"a pixel larger", Grown(r, 1), true},
            {"left a pixel short", IRect{r.left + 1, r.top, r.right, r.bottom}, false},
            {"top a pixel short", IRect{r.left, r.top + 1, r.right, r.bottom}, false},
            {"right a pixel short", IRect{r.left, r.top, r.right - 1, r.bottom}, false},
            {"bottom a pixel short", IRect{r.left, r.top, r.right, r.bottom - 1}, false},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(probe->GetRuntimeClass()) + ": " + row.band);
            Selection().BeginRubberBand(0);
            Selection().UpdateRubberBand(row.rect, 0);
            EXPECT_EQ(Selected(), row.takes ? std::set<Drawable*>{probe} : std::set<Drawable*>{});
            Selection().EndRubberBand();
        }
    }
}

// A selected probe goes to the end of its list and is drawn last; the record
// keeps its facts.
TEST_F(ProbeSelectionTest, ASelectedProbeDrawsLast) {
    oProbe* second = Probes().AddOscilloscopeProbe(PinOf(*in2, "Vpin"));
    ASSERT_NE(second, nullptr);
    Paint();
    ASSERT_EQ(ListedGenerators(), (std::vector<Drawable*>{elsewhere, onCam})) << "newest first";
    ASSERT_EQ(ListedScopes(), (std::vector<Drawable*>{second, scope}));
    const int channel = second->GetChannel();
    const std::string elsewhereAt = Paint()[0];

    Selection().Select(elsewhere);
    Selection().Select(second);
    EXPECT_EQ(ListedGenerators(), (std::vector<Drawable*>{onCam, elsewhere}));
    EXPECT_EQ(ListedScopes(), (std::vector<Drawable*>{scope, second}));
    EXPECT_EQ(sheet->GeneratorProbes().back().live.get(), elsewhere);
    EXPECT_EQ(sheet->ScopeProbes().back().channel, channel);
    EXPECT_EQ(second->GetChannel(), channel);
    const std::vector<std::string> drawn = Paint();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[1], elsewhereAt) << "the selected generator after the other";
}

// The selection's bounds take in the probes' rectangles; a probe not drawn
// yet (no rectangle) leaves them as they are.
TEST_F(ProbeSelectionTest, TheSelectionsBoundsTakeInItsProbes) {
    Selection().Select(diff);
    IRect all = RectOf(*diff);
    for (Drawable* p : {static_cast<Drawable*>(onCam), static_cast<Drawable*>(scope)}) {
        const IRect r = Rect(*p);
        all = IRect{std::min(all.left, r.left), std::min(all.top, r.top),
                    std::max(all.right, r.right), std::max(all.bottom, r.bottom)};
    }
    EXPECT_EQ(Selection().GetSelectionBounds(false, false), Grown(all, 5));
    EXPECT_EQ(Selection().GetSelectionBounds(false, true), Grown(RectOf(*diff), 5));

    Selection().Clear();
    Selection().Select(in2);
    const IRect cell = Selection().GetSelectionBounds(false, false);
    Selection().Clear();
    oProbe* undrawn = Probes().AddOscilloscopeProbe(PinOf(*in2, "Vpin"));
    ASSERT_NE(undrawn, nullptr);
    ASSERT_TRUE(Rect(*undrawn).IsRectEmpty());
    Selection().Select(in2);
    ASSERT_TRUE(Selection().IsSelected(undrawn));
    EXPECT_EQ(Selection().GetSelectionBounds(false, false), cell);
}

// A selected probe at the drop of a move by (dx, dy): a generator whose CAM
// is selected moves by exactly that many pixels; one whose object is not
// selected, and a scope probe whose contact is still in a chip, stay.
TEST_F(ProbeSelectionTest, AProbeDroppedByAnOffset) {
    Selection().Select(diff);
    Selection().Select(elsewhere);
    const IPoint offsets[] = {{0, 0}, {1, 0}, {0, -1}, {-1, 1}, {37, -23}, {-250, 140}};
    for (const IPoint& d : offsets) {
        SCOPED_TRACE(std::to_string(d.x) + ", " + std::to_string(d.y));
        const IRect moving = Rect(*onCam), staying = Rect(*elsewhere);
        const DPoint origin = onCam->GetOrigin();
        for (Drawable* p : Selection().GetObjects())
            if (p->GetObjectType() == kObjectGeneratorProbe || p->GetObjectType() == kObjectScopeProbe)
                Probes().ProbeDropped(*p, d.x, d.y);
        EXPECT_EQ(Rect(*onCam), Moved(moving, d.x, d.y));
        const DPoint by = sheet->GetLayer().DeviceToWorld(d.x, d.y, false);
        EXPECT_NEAR(onCam->GetOrigin().x, origin.x + by.x, 1e-9);
        EXPECT_NEAR(onCam->GetOrigin().y, origin.y + by.y, 1e-9);
        EXPECT_EQ(Rect(*elsewhere), staying);
        EXPECT_EQ(ListedScopes(), std::vector<Drawable*>{scope});
        EXPECT_EQ(scope->GetProbedDrawable(), PinOf(*diff, "Vout"));
    }
}

// A CAM moved in its chip takes the probes on its contacts along: its
// generator by the move's offset, its scope probe drawn beside the moved
// contact. A generator of an unselected object stays where it was.
TEST_F(ProbeSelectionTest, ACamMovedWithItsProbes) {
    Selection().Select(diff);
    Selection().Select(elsewhere); // selected, but its input cell is not
    const IPoint d = FreeOffset(*diff, c);
    ASSERT_NE(d, IPoint{});
    const IRect cam = RectOf(*diff), generator = Rect(*onCam), probe = Rect(*scope),
                other = Rect(*elsewhere);
    ASSERT_TRUE(DragBy(*diff, d)) << sheet->GetLayer().GetStatusText();
    EXPECT_EQ(diff->GetOwner(), c);
    EXPECT_EQ(RectOf(*diff), Moved(cam, d.x, d.y));
    EXPECT_EQ(Rect(*onCam), Moved(generator, d.x, d.y));
    EXPECT_EQ(onCam->GetConnectedDrawable(), PinOf(*diff, "In_pos"));
    EXPECT_EQ(Rect(*elsewhere), other);
    // Drawn beside the moved contact (its place rounded to a pixel).
    Paint();
    const IRect drawn = Rect(*scope), expected = Moved(probe, d.x, d.y);
    EXPECT_NEAR(drawn.left, expected.left, 1);
    EXPECT_NEAR(drawn.top, expected.top, 1);
    EXPECT_EQ(drawn.Width(), expected.Width());
    EXPECT_EQ(drawn.Height(), expected.Height());
    EXPECT_EQ(ListedScopes(), std::vector<Drawable*>{scope});
    EXPECT_TRUE(Selection().IsSelected(onCam) && Selection().IsSelected(scope));
}

// A CAM dropped outside every chip: the scope probe on it goes with its
// channel (even when it was selected before the CAM), the generator moves
// along.
TEST_F(ProbeSelectionTest, AScopeProbeWhoseCamLeftEveryChipGoes) {
    const int channel = scope->GetChannel();
    ASSERT_FALSE(sheet->IsScopeChannelFree(channel));
    Selection().Select(scope);
    Selection().Select(diff);
    ASSERT_EQ(Selection().GetObjects().front(), scope);
    const IPoint d = FreeOffset(*diff, nullptr);
    ASSERT_NE(d, IPoint{});
    const IRect generator = Rect(*onCam);
    ASSERT_TRUE(DragBy(*diff, d)) << sheet->GetLayer().GetStatusText();
    EXPECT_EQ(diff->GetOwner(), nullptr);
    EXPECT_TRUE(ListedScopes().empty());
    EXPECT_TRUE(sheet->ScopeProbes().empty());
    EXPECT_TRUE(sheet->IsScopeChannelFree(channel));
    EXPECT_FALSE(Singleton<oScope>::Instance().IsChannelEnabled(channel));
    EXPECT_EQ(Selection().GetTypeCount(kObjectScopeProbe), 0);
    EXPECT_EQ(Rect(*onCam), Moved(generator, d.x, d.y));
    EXPECT_EQ(ListedGenerators().size(), 2u);
}

// Delete of a CAM selected with its probes: the CAM goes with them (the scope
// probe's channel freed), the generator elsewhere stays, nothing is left
// selected.
TEST_F(ProbeSelectionTest, DeletingACamSelectedWithItsProbes) {
    const int channel = scope->GetChannel();
    Selection().Select(diff);
    ASSERT_EQ(Selection().GetCount(), 3);
    EXPECT_TRUE(Selection().HandleCommand(SelectionManager::kCmdDelete));
    EXPECT_TRUE(Selection().IsEmpty());
    EXPECT_EQ(ListedGenerators(), std::vector<Drawable*>{elsewhere});
    EXPECT_TRUE(ListedScopes().empty());
    EXPECT_TRUE(sheet->IsScopeChannelFree(channel));
    EXPECT_EQ(CamsOfType(kObjectCam).size(), 0u);
}
