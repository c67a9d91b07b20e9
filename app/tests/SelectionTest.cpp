// The selection over a recording view: what selecting an object brings
// along, the rubber bands with Control and Shift, the selection's bounds,
// the placement checks of a move with their texts and edges, the feedback of
// a move (status text and cursor), the drop into, out of and between chips,
// Delete with its questions, and the trimmed context menus.
#include "app/tests/CircuitFixture.h"
#include "app/tests/FakeViewHost.h"
#include "app/tests/SheetQueries.h"

#include "app/ClipboardManager.h"
#include "app/EditState.h"
#include "app/SelectionManager.h"
#include "app/WireState.h"
#include "cam/CAMManager.h"
#include "circuit/ChipManager.h"
#include "document/DeleteState.h"
#include "foundation/KvError.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireMeshManager.h"

namespace {

IRect Grown(const IRect& r, long by) {
    return IRect{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

const std::string kGainStage = kTestModules + "GainStage.cam";
// A library CAM of the first family, which its chips take.
const std::string kGainInv = KV_SOURCE_DIR "/Libraries/KorvaneZephan/GainInv.cam";

// The commands of the context menus that the tests look for.
enum : int {
    kInsertNewCam = 33022,
    kWriteConfig = 33028,
    kCreateGenerator = 33046,
    kCreateScopeProbe = 33048,
    kCamCCode = 33103,
    kPaste = 33114,
    kSelectAll = 33120,
    kWriteSelectedChips = 33148,
    kCamDocumentation = 33157,
    kChipTypeFirst = 37100,
    kHelpMeChoose = 1476,
};

// A chip's resource meter that stands beside the chip, open or closed.
class MeterBeside : public ChipResourcePanel {
public:
    explicit MeterBeside(chip& c) : m_chip(c) {}
    bool IsExpanded() const override { return expanded; }
    void Expand() override { expanded = true; }
    void Collapse() override { expanded = false; }
    void SetDirty() override {}
    void OffsetRects(int, int) override {}
    IRect GetShownRect() const override {
        const IRect r = DeviceRectOf(m_chip);
        return expanded ? IRect{r.right, r.top + 20, r.right + 65, r.bottom - 20}
                        : IRect{r.right + 1, r.top + 30, r.right + 19, r.top + 50};
    }
    bool expanded = false;

private:
    chip& m_chip;
};

// Records what the paint hooks were asked to draw, and whether the object
// counted as selected while it was drawn.
class PaintRecorder : public PaintHooks {
public:
    void DrawChip(chip& c, GrafUtil&) override { Note("chip", c); }
    void DrawCam(CAMg& cam, GrafUtil&) override { Note("cam", cam); }
    void DrawResourceMeter(chip& c, GrafUtil&) override { Note("meter", c); }
    std::vector<std::pair<std::string, const Drawable*>> drawn;
    int drawnSelected = 0;

private:
    void Note(const char* what, const Drawable& d) {
        drawn.emplace_back(what, &d);
        drawnSelected += Singleton<SelectionManager>::Instance().IsSelected(&d) ? 1 : 0;
    }
};

} // namespace

class SelectionTest : public CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        host = std::make_unique<FakeHost>(*sheet);
        host->SetState(std::make_unique<EditState>(*host));
        Singleton<ClipboardManager>::Instance().SetStore(&store);
        Singleton<ClipboardManager>::Instance().SetView(host.get());
    }
    void TearDown() override {
        Selection().CancelDragImage();
        Selection().Clear();
        host.reset();
        Singleton<ClipboardManager>::Reset();
        CircuitTest::TearDown();
    }
    std::string Status() { return sheet->GetLayer().GetStatusText(); }
    int Cursor() {
        GrafUtil& layer = sheet->GetLayer();
        const int shown = layer.SetCursorResource(0);
        layer.SetCursorResource(shown);
        return shown;
    }
    IRect RectOf(CAMg& cam) {
        DRect b = cam.GetBounds();
        b.NormalizeRect();
        return sheet->GetLayer().WorldToDeviceRect(b, true);
    }
    // The chip under a client point, or null.
    chip* ChipUnder(IPoint p) {
        const DPoint world = sheet->GetLayer().DeviceToWorld(p.x, p.y, true);
        return Singleton<ChipManager>::Instance().FindChip(ChipFromPoint(world));
    }
    // An offset by which the CAM may move with its symbol's centre landing in
    // the chip (in no chip for null); (0, 0) when none was found.
    IPoint FreeOffset(CAMg& cam, chip* into) {
        const IPoint centre = CentreOf(cam.GetSymbolExtent());
        const IRect area = into ? DeviceRectOf(*into) : IRect{0, 0, 3000, 3000};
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
    // A move of the selection, pressed at the CAM's symbol centre, by the offset.
    bool DragBy(CAMg& cam, IPoint d, bool drop) {
        const IPoint at = CentreOf(cam.GetSymbolExtent());
        if (!Selection().BeginDragImage(0, static_cast<int>(at.x), static_cast<int>(at.y)))
            return false;
        const int x = static_cast<int>(at.x + d.x), y = static_cast<int>(at.y + d.y);
        Selection().DragMove(0, x, y);
        if (!drop)
            return true;
        const bool dropped = Selection().Drop(0, x, y);
        Selection().CancelDragImage();
        return dropped;
    }
    // The wires with an end on one of the CAM's contacts.
    int WiresOn(CAMg& cam) {
        int n = 0;
        for (CompoundWire* w : sheet->GetWires())
            for (int end = 0; end < 2; ++end)
                if (Contact* c = w->GetEndContact(end); c && c->GetOwner() == &cam)
                    ++n;
        return n;
    }

    std::unique_ptr<FakeHost> host;
    MemoryClipboardStore store;
};

// A chip brings its IO cells, its CAMs, its wires and their nets' labels and
// goes first; deselected it takes only its IO cells along. Counts follow, and
// an empty selection's bounds are (-5, -5, 5, 5).
TEST_F(SelectionTest, AChipBringsWhatBelongsToItAndTheCountsFollow) {
    BuildFirstFamily(10, 10);
    sheet->LayOut();
    chip* c = Chips().front();
    const std::vector<CAMg*> cams = CamsOfType(kObjectCam);
    ASSERT_EQ(cams.size(), 3u);
    Selection().Select(cams[0]);
    Selection().Select(c);
    EXPECT_EQ(Selection().GetAt(0), c) << "a chip goes to the front";
    int cells = 0;
    for (CAMg* cell : CamsOfType(kObjectIOCell))
        if (cell->GetOwner() == c) {
            ++cells;
            EXPECT_TRUE(Selection().IsSelected(cell));
        }
    ASSERT_GT(cells, 0);
    for (CAMg* cam : cams)
        EXPECT_TRUE(Selection().IsSelected(cam));
    auto& nets = Singleton<WireMeshManager>::Instance();
    int wires = 0, labels = 0;
    for (CompoundWire* w : sheet->GetWires())
        if (w->GetOwner() == c) {
            ++wires;
            EXPECT_TRUE(Selection().IsSelected(w));
            if (auto* label = dynamic_cast<Drawable*>(nets.GetMeshNameLabel(w->GetMeshIndex()))) {
                ++labels;
                EXPECT_TRUE(Selection().IsSelected(label));
            }
        }
    ASSERT_GT(wires, 0);
    EXPECT_EQ(Selection().GetTypeCount(kObjectChip), 1);
    EXPECT_EQ(Selection().GetTypeCount(kObjectIOCell), cells);
    EXPECT_EQ(Selection().GetTypeCount(kObjectCam), 3) << "the CAM selected before is not counted twice";
    EXPECT_EQ(Selection().GetTypeCount(kObjectCompoundWire), wires);

    Selection().Deselect(c);
    EXPECT_FALSE(Selection().IsSelected(c));
    for (CAMg* cell : CamsOfType(kObjectIOCell))
        EXPECT_FALSE(Selection().IsSelected(cell));
    for (CAMg* cam : cams)
        EXPECT_TRUE(Selection().IsSelected(cam)) << "the CAMs stay";
    EXPECT_EQ(Selection().GetTypeCount(kObjectChip), 0);
    EXPECT_EQ(Selection().GetTypeCount(kObjectIOCell), 0);
    EXPECT_EQ(Selection().GetTypeCount(kObjectCam), 3);
    EXPECT_EQ(Selection().GetAt(-1), nullptr);
    EXPECT_EQ(Selection().GetAt(Selection().GetCount()), nullptr);
    EXPECT_NE(Selection().GetAt(Selection().GetCount() - 1), nullptr);

    // Saved, cleared, restored.
    Selection().SaveSelection();
    Selection().Clear();
    for (int type = 0; type < SelectionManager::kTypeCount; ++type)
        EXPECT_EQ(Selection().GetTypeCount(type), 0) << type;
    EXPECT_TRUE(Selection().IsEmpty());
    EXPECT_EQ(Selection().GetSelectionBounds(false, false), (IRect{-5, -5, 5, 5}));
    Selection().RestoreSelection();
    EXPECT_TRUE(Selection().IsSelected(cams[2]));

    // Drawing itself as unselected, the selection answers no for everything.
    Selection().SetSuspended(true);
    EXPECT_FALSE(Selection().IsSelected(cams[2]));
    EXPECT_TRUE(Selection().ContainsAny(cams[2]));
    Selection().SetSuspended(false);
    EXPECT_TRUE(Selection().IsSelected(cams[2]));
}

// The bounds: a CAM's world rectangle grown by 5 pixels, an IO cell one tenth
// of its width wider on each side; one CAM in a chip is a single CAM in a
// chip, two are not.
TEST_F(SelectionTest, SelectionBoundsAndTheSingleCamInAChip) {
    BuildFirstFamily(10, 10);
    sheet->LayOut();
    const std::vector<CAMg*> cams = CamsOfType(kObjectCam);
    CAMg* cell = CamsOfType(kObjectIOCell).front();
    Selection().Select(cams[0]);
    EXPECT_EQ(Selection().GetSelectionBounds(false, false), Grown(RectOf(*cams[0]), 5));
    EXPECT_TRUE(Selection().IsSingleCamInChip());
    Selection().Select(cams[1]);
    EXPECT_FALSE(Selection().IsSingleCamInChip());
    Selection().Clear();
    Selection().Select(cell);
    const IRect r = RectOf(*cell);
    const long widen = r.Width() / 10;
    ASSERT_GT(widen, 0);
    EXPECT_EQ(Selection().GetSelectionBounds(false, false),
              (IRect{r.left - widen - 5, r.top - 5, r.right + widen + 5, r.bottom + 5}));
    EXPECT_FALSE(Selection().IsSingleCamInChip()) << "an IO cell is no CAM";

    // A chip counts with its resource meter, open or closed.
    Singleton<ChipServices>::Instance().createResourcePanel = [](chip& c) {
        return std::make_unique<MeterBeside>(c);
    };
    chip* metered = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 70, 10);
    Singleton<ChipServices>::Instance().createResourcePanel = nullptr;
    sheet->LayOut();
    auto* meter = dynamic_cast<MeterBeside*>(metered->GetResourcePanel());
    ASSERT_NE(meter, nullptr);
    Selection().Clear();
    Selection().Select(metered);
    for (CAMg* each : CamsOfType(kObjectIOCell))
        Selection().Deselect(each); // the chip alone
    const IRect chipRect = DeviceRectOf(*metered);
    for (bool open : {false, true}) {
        meter->expanded = open;
        const IRect m = meter->GetShownRect();
        EXPECT_EQ(Selection().GetSelectionBounds(false, false),
                  (IRect{chipRect.left - 5, std::min(chipRect.top, m.top) - 5, m.right + 5,
                         std::max(chipRect.bottom, m.bottom) + 5}))
            << (open ? "open" : "closed");
    }
}

// A plain band selects what lies wholly inside it; a Control band toggles
// what it passes over and restores it when it leaves; a Shift band keeps the
// selection it began with and drops again what leaves it.
TEST_F(SelectionTest, RubberBandsPlainWithControlAndWithShift) {
    BuildFirstFamily(10, 10);
    sheet->LayOut();
    const std::vector<CAMg*> cams = CamsOfType(kObjectCam);
    CAMg* a = cams[0];
    CAMg* b = cams[1];
    const IRect ra = Grown(a->GetSymbolExtent(), 2), rb = Grown(b->GetSymbolExtent(), 2);
    const IRect touching = Grown(a->GetSymbolExtent(), -2); // not wholly around it
    const IRect nowhere{-400, -400, -390, -390};

    Selection().BeginRubberBand(0);
    Selection().UpdateRubberBand(ra, 0);
    EXPECT_TRUE(Selection().IsSelected(a));
    EXPECT_FALSE(Selection().IsSelected(b));
    Selection().UpdateRubberBand(touching, 0);
    EXPECT_FALSE(Selection().IsSelected(a)) << "only what lies wholly inside";
    Selection().UpdateRubberBand(rb, 0);
    EXPECT_FALSE(Selection().IsSelected(a));
    EXPECT_TRUE(Selection().IsSelected(b));
    Selection().EndRubberBand();

    // Control: a was selected when the band began.
    Selection().Clear();
    Selection().Select(a);
    Selection().BeginRubberBand(kMkControl);
    EXPECT_TRUE(Selection().IsSelected(a)) << "a Control band keeps the selection";
    Selection().UpdateRubberBand(ra, kMkControl);
    EXPECT_FALSE(Selection().IsSelected(a)) << "toggled off while inside";
    Selection().UpdateRubberBand(rb, kMkControl);
    EXPECT_TRUE(Selection().IsSelected(a)) << "restored when the band left it";
    EXPECT_TRUE(Selection().IsSelected(b));
    Selection().UpdateRubberBand(nowhere, kMkControl);
    EXPECT_TRUE(Selection().IsSelected(a));
    EXPECT_FALSE(Selection().IsSelected(b));
    Selection().EndRubberBand();

    // Shift.
    Selection().Clear();
    Selection().Select(a);
    Selection().BeginRubberBand(kMkShift);
    Selection().UpdateRubberBand(rb, kMkShift);
    EXPECT_TRUE(Selection().IsSelected(a));
    EXPECT_TRUE(Selection().IsSelected(b));
    Selection().UpdateRubberBand(nowhere, kMkShift);
    EXPECT_TRUE(Selection().IsSelected(a)) << "selected before the band";
    EXPECT_FALSE(Selection().IsSelected(b)) << "left the band";
    // The keys changed under the band: it starts again without them, which
    // clears the selection.
    Selection().UpdateRubberBand(nowhere, 0);
    EXPECT_TRUE(Selection().IsEmpty());
    Selection().EndRubberBand();

    // Select All on an empty sheet selects nothing.
    Selection().Clear();
    sheet->ClearCircuit();
    Selection().SelectAll();
    EXPECT_TRUE(Selection().IsEmpty());
}

// A chip's margins (1.75 at the sides, the type text's height + 1.45 above,
// the name label's + 1.45 below) must stay in the workspace: at the edge it
// may stand, one pixel beyond it may not. Other chips and free CAMs are in the
// way, selected objects only when they are not skipped.
TEST_F(SelectionTest, AChipsPlaceIsCheckedWithItsMarginsAndItsNeighbours) {
    const int type = GetChipTypeFromName("KV641R4");
    chip* a = sheet->NewChipAt(type, 10, 10);
    chip* b = sheet->NewChipAt(type, 70, 10);
    sheet->LayOut();
    sheet->BuildObjectRectList();
    GrafUtil& layer = sheet->GetLayer();
    auto valid = [](chip* c, long dx, long dy, bool skipSelected = true) {
        return Selection().ValidateChipPlacement(c, dx, dy, skipSelected);
    };
    auto outside = [](chip* c) {
        return "Must place chip '" + c->GetName() + "' within available workspace.";
    };
    EXPECT_EQ(valid(nullptr, 0, 0), "Unable to perform validation.");
    EXPECT_EQ(valid(a, 0, 0), "");

    const IRect ws = layer.WorldToDeviceRect(SelectionManager::Workspace(), true);
    const long side = layer.WorldToDevice(DPoint(1.75, 1.75), false).x;
    const long above = layer.WorldToDevice(DPoint(0, sheet->ChipTypeTextHeight(*a) + 1.45), false).y;
    const long below = layer.WorldToDevice(DPoint(0, sheet->ChipNameLabelHeight(*b) + 1.45), false).y;
    const IRect ra = DeviceRectOf(*a), rb = DeviceRectOf(*b);
    const long toLeft = ws.left - (ra.left - side), toTop = ws.top - (ra.top - above);
    const long toRight = ws.right - (rb.right + side), toBottom = ws.bottom - (rb.bottom + below);
    EXPECT_EQ(valid(a, toLeft, 0), "");
    EXPECT_EQ(valid(a, toLeft - 1, 0), outside(a));
    EXPECT_EQ(valid(a, 0, toTop), "");
    EXPECT_EQ(valid(a, 0, toTop - 1), outside(a));
    EXPECT_EQ(valid(b, toRight, 0), "");
    EXPECT_EQ(valid(b, toRight + 1, 0), outside(b));
    EXPECT_EQ(valid(b, 0, toBottom), "");
    EXPECT_EQ(valid(b, 0, toBottom + 1), outside(b));

    // Onto the other chip; a selected neighbour is skipped only when asked.
    const long onto = rb.left - ra.left;
    const std::string onChip = "Cannot place chip '" + a->GetName() + "' on another chip.";
    EXPECT_EQ(valid(a, onto, 0), onChip);
    Selection().Select(b);
    EXPECT_EQ(valid(a, onto, 0, true), "");
    EXPECT_EQ(valid(a, onto, 0, false), onChip);
    Selection().Clear();

    // Onto a CAM that belongs to no chip (the CAMs come before the chips'
    // bands in the obstacle list).
    CAMg* loose = AddCamFromFile(*sheet, *b, kGainStage, 80, 20);
    loose->SetOwner(nullptr);
    sheet->BuildObjectRectList();
    const IPoint cam = CentreOf(RectOf(*loose)), centre = CentreOf(ra);
    EXPECT_EQ(valid(a, cam.x - centre.x, cam.y - centre.y),
              "Cannot place chip '" + a->GetName() + "' on a CAM.");
    // The chip's own CAMs and IO cells are never in its way.
    loose->SetOwner(a);
    sheet->BuildObjectRectList();
    EXPECT_EQ(valid(a, 0, 0), "");
}

// A CAM may not stand on a chip's border, on IO cells, on another CAM or
// outside the workspace; the inside of a chip and selected objects are not in
// its way.
TEST_F(SelectionTest, ACamsPlaceIsCheckedAgainstBordersCellsAndCams) {
    BuildFirstFamily(10, 10);
    sheet->LayOut();
    sheet->BuildObjectRectList();
    chip* c = Chips().front();
    const std::vector<CAMg*> cams = CamsOfType(kObjectCam);
    CAMg* cam = cams[0];
    const std::string name = cam->GetUserVisibleInstanceName();
    auto valid = [&](long dx, long dy, bool skipWorkspace = false) {
        return Selection().ValidateCamPlacement(cam, dx, dy, skipWorkspace);
    };
    EXPECT_EQ(Selection().ValidateCamPlacement(nullptr, 0, 0, false), "Unable to perform validation.");
    EXPECT_EQ(valid(0, 0), "") << "in the chip, on its own place";

    const IRect r = RectOf(*cam);
    const IPoint centre = CentreOf(r);
    // Over the chip's top edge, half in, half out, where no IO cell is.
    const IRect chipRect = DeviceRectOf(*c);
    std::string border;
    for (long x = chipRect.left + r.Width(); x + r.Width() < chipRect.right && border.empty(); x += 5) {
        const std::string why = valid(x - centre.x, chipRect.top - centre.y);
        if (why.find("chip IO cells") == std::string::npos)
            border = why;
    }
    EXPECT_EQ(border, "Cannot place CAM '" + name + "' on chip border.");
    // Onto an IO cell.
    CAMg* cell = nullptr;
    for (CAMg* each : CamsOfType(kObjectIOCell))
        if (each->GetOwner() == c && !cell)
            cell = each;
    ASSERT_NE(cell, nullptr);
    const IPoint onCell = CentreOf(RectOf(*cell));
    EXPECT_EQ(valid(onCell.x - centre.x, onCell.y - centre.y),
              "Cannot place CAM '" + name + "' on chip IO cells.");
    // Onto another CAM, which is not in the way while it is selected.
    const IPoint other = CentreOf(RectOf(*cams[1]));
    EXPECT_EQ(valid(other.x - centre.x, other.y - centre.y),
              "Cannot place CAM '" + name + "' on another CAM.");
    Selection().Select(cams[1]);
    EXPECT_EQ(valid(other.x - centre.x, other.y - centre.y), "");
    Selection().Clear();
    // Off the workspace's left edge; without the workspace test nothing is there.
    const long off = -(r.right + 10);
    EXPECT_EQ(valid(off, 0), "Must place CAM '" + name + "' into available workspace.");
    EXPECT_EQ(valid(off, 0, true), "");
}

// What the pointer says during a move: one or two refused objects list their
// reasons (each after two blanks), three or more say the selection cannot be
// placed; a free place says so with the place cursor. A refused drop moves
// nothing and beeps only while the sound option is on.
TEST_F(SelectionTest, TheMovesFeedbackAndARefusedDrop) {
    BuildFirstFamily(10, 10);
    sheet->LayOut();
    sheet->BuildObjectRectList();
    const std::vector<CAMg*> cams = CamsOfType(kObjectCam);
    const DPoint was = cams[0]->GetPosition();
    const IPoint away{-100000, 0};
    auto outside = [](CAMg* cam) {
        return "Must place CAM '" + cam->GetUserVisibleInstanceName() +
               "' into available workspace.";
    };
    for (CAMg* cam : cams)
        Selection().Select(cam);
    ASSERT_TRUE(DragBy(*cams[0], away, false));
    EXPECT_EQ(Status(), "Selection cannot be placed at this position.");
    EXPECT_EQ(Cursor(), 1108);
    EXPECT_TRUE(Selection().IsPlacementInvalid());
    Selection().CancelDragImage();

    Selection().Deselect(cams[2]);
    ASSERT_TRUE(DragBy(*cams[0], away, false));
    EXPECT_EQ(Status(), "  " + outside(cams[0]) + "  " + outside(cams[1]));
    EXPECT_EQ(Cursor(), 1108);
    // Back over its own place: free.
    const IPoint at = CentreOf(cams[0]->GetSymbolExtent());
    EXPECT_TRUE(Selection().DragMove(0, static_cast<int>(at.x), static_cast<int>(at.y)));
    EXPECT_EQ(Status(), "Place selection with mouse.");
    EXPECT_EQ(Cursor(), 1127);
    EXPECT_FALSE(Selection().IsPlacementInvalid());
    Selection().CancelDragImage();

    host->beeps = 0;
    EXPECT_FALSE(DragBy(*cams[0], away, true));
    EXPECT_EQ(host->beeps, 1);
    EXPECT_EQ(cams[0]->GetPosition(), was) << "nothing moved";
    host->errorBeep = false;
    EXPECT_FALSE(DragBy(*cams[0], away, true));
    EXPECT_EQ(host->beeps, 1) << "the sound option is off";
    EXPECT_EQ(cams[0]->GetPosition(), was);
}

// A CAM moved into a chip that has no room for it: the resource message names
// the resource and the chip, with the warning cursor, and the drop is refused.
TEST_F(SelectionTest, ACamMovedIntoAFullChipIsRefusedWithTheResourceMessage) {
    const int type = GetChipTypeFromName("KV641R4");
    chip* a = sheet->NewChipAt(type, 10, 10);
    chip* b = sheet->NewChipAt(type, 70, 10);
    CAMg* cam = AddCamFromFile(*sheet, *a, kGainInv, 20, 20);
    // Fill the second chip (the fillers may overlap: only their resources count).
    bool full = false;
    for (int i = 0; i < 100 && !full; ++i) {
        try {
            AddCamFromFile(*sheet, *b, kGainInv, 74, 14);
        } catch (const KvError&) {
            full = true;
        }
    }
    ASSERT_TRUE(full);
    std::string shortage;
    ASSERT_FALSE(b->CanAccommodate(cam->CollectShoppingLists(), &shortage));
    ASSERT_FALSE(shortage.empty());
    const std::string resource = shortage == "CABbus" ? "routing switch" : shortage;
    sheet->LayOut();
    sheet->BuildObjectRectList();
    const IPoint d = FreeOffset(*cam, b);
    ASSERT_NE(d, IPoint{}) << "a free place in the full chip";
    Selection().Select(cam);
    ASSERT_TRUE(DragBy(*cam, d, false));
    EXPECT_EQ(Status(), "There are not enough " + resource +
                            " resources still available to fit this CAM in a CAB. - " + b->GetName());
    EXPECT_EQ(Cursor(), 1107);
    const IPoint at = CentreOf(cam->GetSymbolExtent());
    EXPECT_FALSE(Selection().Drop(0, static_cast<int>(at.x + d.x), static_cast<int>(at.y + d.y)));
    Selection().CancelDragImage();
    EXPECT_EQ(cam->GetOwner(), a);
    EXPECT_TRUE(cam->IsPlacedInChip());
}

// The drop: a CAM dropped outside every chip loses its chip, its resources
// and its wires; dropped into another chip it is placed there and its CAB
// lock is released in the chip it left; moved with its chip it keeps it.
TEST_F(SelectionTest, ACamDroppedOutsideIntoAnotherChipOrWithItsChip) {
    BuildFirstFamily(10, 10);
    chip* a = Chips().front();
    chip* b = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 70, 10);
    sheet->LayOut();
    sheet->BuildObjectRectList();
    std::vector<CAMg*> cams = CamsOfType(kObjectCam);
    CAMg* gain = cams[0];
    ASSERT_GT(WiresOn(*gain), 0);
    // A CAM of the library, wired to the first chip's input cell.
    CAMg* second = AddCamFromFile(*sheet, *a, kGainInv, 30, 24);
    Contact* input = nullptr;
    for (const auto& contact : second->GetContacts())
        if (contact->GetContactType() == 0 && !input)
            input = contact.get();
    ASSERT_NE(input, nullptr);
    Connect(PinOf(*FindIOCell(*a, "InputCell2"), "Vout"), input);
    sheet->LayOut();
    sheet->BuildObjectRectList();

    // Locked in its CAB, then moved into the other chip.
    second->LockInPresentCab();
    ASSERT_EQ(a->cabLockCount, 1);
    const IPoint into = FreeOffset(*second, b);
    ASSERT_NE(into, IPoint{});
    Selection().Select(second);
    ASSERT_TRUE(DragBy(*second, into, true));
    EXPECT_EQ(second->GetOwner(), b);
    EXPECT_TRUE(second->IsPlacedInChip());
    EXPECT_EQ(a->cabLockCount, 0) << "the lock is released in the chip it left";
    EXPECT_EQ(b->cabLockCount, 0);
    EXPECT_EQ(WiresOn(*second), 0) << "its wires to the first chip went";
    EXPECT_TRUE(sheet->IsModified());
    Selection().Clear();

    // Outside every chip.
    const IPoint out = FreeOffset(*gain, nullptr);
    ASSERT_NE(out, IPoint{});
    Selection().Select(gain);
    ASSERT_TRUE(DragBy(*gain, out, true));
    EXPECT_EQ(gain->GetOwner(), nullptr);
    EXPECT_FALSE(gain->IsPlacedInChip());
    EXPECT_EQ(WiresOn(*gain), 0);
    Selection().Clear();

    // The chip with its last CAM: the CAM stays in it and moves along.
    CAMg* amp = cams[2];
    ASSERT_EQ(amp->GetOwner(), a);
    const DPoint ampAt = amp->GetPosition(), chipAt = a->GetPosition();
    Selection().Select(a);
    const IRect ra = DeviceRectOf(*a);
    const IPoint press = CentreOf(ra);
    ASSERT_TRUE(Selection().BeginDragImage(0, static_cast<int>(press.x), static_cast<int>(press.y)));
    const IPoint down{press.x, press.y + 40};
    ASSERT_TRUE(Selection().Drop(0, static_cast<int>(down.x), static_cast<int>(down.y))) << Status();
    Selection().CancelDragImage();
    EXPECT_EQ(amp->GetOwner(), a);
    EXPECT_TRUE(amp->IsPlacedInChip());
    EXPECT_NEAR(amp->GetPosition().y - ampAt.y, a->GetPosition().y - chipAt.y, 1e-9);
    EXPECT_GT(a->GetPosition().y, chipAt.y);
    Selection().Clear();

    // EndDrag moves one object and leaves the selection as it was.
    Selection().Select(gain);
    const IPoint from = CentreOf(amp->GetSymbolExtent());
    const IPoint by = FreeOffset(*amp, a);
    ASSERT_NE(by, IPoint{});
    const DPoint before = amp->GetPosition();
    Selection().EndDrag(amp, static_cast<int>(from.x), static_cast<int>(from.y),
                        static_cast<int>(from.x + by.x), static_cast<int>(from.y + by.y));
    EXPECT_NE(amp->GetPosition(), before);
    EXPECT_EQ(Selection().GetCount(), 1);
    EXPECT_TRUE(Selection().IsSelected(gain));
    EXPECT_FALSE(Selection().IsSelected(amp));
}

// Delete of chips asks first: the only chip with every CAM, one of two by its
// name; No deletes nothing and clears the selection; a paste being placed is
// deleted without a question.
TEST_F(SelectionTest, DeletingChipsAsksFirst) {
    BuildFirstFamily(10, 10);
    chip* a = Chips().front();
    chip* b = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 70, 10);
    AddCamFromFile(*sheet, *b, kGainStage, 80, 20);
    sheet->LayOut();
    const int cams = static_cast<int>(CamsOfType(kObjectCam).size());

    Selection().Select(a);
    messages.replies.push_back(MessageReply{kIdNo});
    EXPECT_FALSE(Selection().HandleCommand(SelectionManager::kCmdDelete));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Are you sure you want to delete " + a->GetName() + "?");
    EXPECT_EQ(messages.shown[0].caption, "Warning");
    EXPECT_FALSE(messages.shown[0].isRichText);
    EXPECT_EQ(messages.shown[0].type, kMbYesNo | kMbIconExclamation);
    EXPECT_EQ(Chips().size(), 2u);
    EXPECT_EQ(static_cast<int>(CamsOfType(kObjectCam).size()), cams);
    EXPECT_TRUE(Selection().IsEmpty()) << "cleared after a No";

    // During a paste: no question.
    Singleton<ClipboardManager>::Instance().SetPasting(true);
    Selection().Select(b);
    EXPECT_TRUE(Selection().HandleCommand(SelectionManager::kCmdDelete));
    Singleton<ClipboardManager>::Instance().SetPasting(false);
    EXPECT_EQ(messages.shown.size(), 1u);
    ASSERT_EQ(Chips().size(), 1u);
    EXPECT_EQ(Chips().front(), a);
    EXPECT_EQ(static_cast<int>(CamsOfType(kObjectCam).size()), cams - 1);

    // The only chip goes with every CAM of the circuit.
    Selection().Select(a);
    messages.replies.push_back(MessageReply{kIdYes});
    EXPECT_TRUE(Selection().HandleCommand(SelectionManager::kCmdDelete));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text,
              "Are you sure you want to delete the selected chip\nalong with all CAMs?");
    EXPECT_TRUE(Chips().empty());
    EXPECT_EQ(Singleton<CAMManager>::Instance().GetCount(), 0);
    EXPECT_TRUE(sheet->GetWires().empty());
    EXPECT_TRUE(Selection().IsEmpty());
    EXPECT_TRUE(sheet->IsModified());
}

// A deleted CAM takes the probes on its contacts and the wires that lost an
// end; its chip and the rest stay.
TEST_F(SelectionTest, DeletingACamTakesItsProbesAndItsWires) {
    BuildFirstFamily(10, 10);
    sheet->LayOut();
    CAMg* second = CamsOfType(kObjectCam)[1];
    const size_t probes = sheet->ScopeProbes().size();
    ASSERT_FALSE(sheet->IsScopeChannelFree(2)) << "the probe on its output";
    ASSERT_GT(WiresOn(*second), 0);
    Selection().Select(second);
    EXPECT_TRUE(Selection().HandleCommand(SelectionManager::kCmdDelete));
    EXPECT_TRUE(messages.shown.empty()) << "a CAM goes without a question";
    EXPECT_EQ(CamsOfType(kObjectCam).size(), 2u);
    EXPECT_EQ(sheet->ScopeProbes().size(), probes - 1);
    EXPECT_TRUE(sheet->IsScopeChannelFree(2));
    for (CompoundWire* w : sheet->GetWires()) {
        EXPECT_NE(w->GetEndContact(0), nullptr);
        EXPECT_NE(w->GetEndContact(1), nullptr);
    }
    EXPECT_EQ(Chips().size(), 1u);
    EXPECT_TRUE(Selection().IsEmpty());
}

// The menu of several objects is trimmed to what they can do; the empty
// sheet's menu offers the chip types and greys what needs a chip or
// clipboard data; a menu left without a choice on a lone IO cell clears it.
TEST_F(SelectionTest, TheContextMenusAreTrimmedAndGreyed) {
    BuildFirstFamily(10, 10);
    sheet->LayOut();
    chip* c = Chips().front();
    const std::vector<CAMg*> cams = CamsOfType(kObjectCam);
    const IPoint onChip = CentreOf(cams[0]->GetSymbolExtent());
    const IPoint offChips{-300, -300};
    ASSERT_EQ(ChipUnder(onChip), c);
    auto shown = [&](IPoint at) -> ContextMenu& {
        host->menus.clear();
        Selection().ShowContextMenu(static_cast<int>(at.x), static_cast<int>(at.y));
        EXPECT_EQ(host->menus.size(), 1u);
        if (host->menus.empty())
            host->menus.emplace_back();
        return host->menus.back();
    };
    const struct {
        int id;
        const char* text;
    } camItems[] = {{SelectionManager::kCmdCamSettings, "&CAM Settings"},
                    {kCamCCode, "CAM C Code &Functions"},
                    {kCamDocumentation, "CAM Documentation"}};

    // Two CAMs over the chip.
    Selection().Select(cams[0]);
    Selection().Select(cams[1]);
    {
        ContextMenu& menu = shown(onChip);
        EXPECT_EQ(menu.title, "Dynamic Context Menu");
        for (const auto& item : camItems)
            EXPECT_EQ(menu.Find(item.id), nullptr) << item.text;
        EXPECT_EQ(menu.FindPopup("Lock CAM Location"), nullptr);
        EXPECT_EQ(menu.FindPopup("&Wire Settings"), nullptr) << "no wire selected";
        EXPECT_EQ(menu.Find(kWriteSelectedChips), nullptr) << "no chip selected";
        EXPECT_EQ(menu.Find(SelectionManager::kCmdOscilloscope), nullptr);
        EXPECT_EQ(menu.Find(SelectionManager::kCmdGeneratorSettings), nullptr);
        EXPECT_EQ(menu.FindPopup("Change Signal &Generator ..."), nullptr) << "no generator";
        EXPECT_NE(menu.Find(SelectionManager::kCmdChipSettings), nullptr) << "a chip under the point";
        EXPECT_NE(menu.Find(SelectionManager::kCmdDelete), nullptr);
    }
    // One CAM and a wire, away from the chips.
    Selection().Deselect(cams[1]);
    Selection().Select(sheet->GetWires().front());
    {
        ContextMenu& menu = shown(offChips);
        for (const auto& item : camItems) {
            ASSERT_NE(menu.Find(item.id), nullptr) << item.text;
            EXPECT_EQ(menu.Find(item.id)->text, item.text);
        }
        EXPECT_NE(menu.FindPopup("Lock CAM Location"), nullptr) << "one CAM in a chip";
        EXPECT_NE(menu.FindPopup("&Wire Settings"), nullptr);
        EXPECT_EQ(menu.Find(SelectionManager::kCmdChipSettings), nullptr) << "no chip under the point";
    }
    // The chip with all it holds.
    Selection().Clear();
    Selection().Select(c);
    {
        ContextMenu& menu = shown(onChip);
        ASSERT_NE(menu.Find(kWriteSelectedChips), nullptr);
        EXPECT_EQ(menu.Find(kWriteSelectedChips)->text,
                  "&Write Configuration Data to Serial Port (selected chips only)");
        EXPECT_EQ(menu.FindPopup("Lock CAM Location"), nullptr) << "IO cells are selected";
        EXPECT_EQ(menu.Find(SelectionManager::kCmdCamSettings), nullptr);
    }
    // A lone IO cell: the menu closed without a choice clears the selection.
    Selection().Clear();
    Selection().Select(CamsOfType(kObjectIOCell).front());
    shown(offChips);
    EXPECT_TRUE(Selection().IsEmpty());

    // The empty sheet: the chip types, Paste greyed without circuit data.
    {
        ContextMenu& menu = shown(offChips);
        EXPECT_EQ(menu.title, "General Context Menu");
        ContextMenuItem* types = menu.FindPopup("Insert New Chip");
        ASSERT_NE(types, nullptr);
        ASSERT_EQ(types->children.size(), static_cast<size_t>(kChipTypeCount + 1));
        for (int i = 0; i < kChipTypeCount; ++i) {
            EXPECT_EQ(types->children[i].id, kChipTypeFirst + i);
            EXPECT_EQ(types->children[i].text, GetChipTypeName(i));
        }
        EXPECT_EQ(types->children.back().id, kHelpMeChoose);
        EXPECT_EQ(types->children.back().text, "Help me choose...");
        ASSERT_NE(menu.Find(kPaste), nullptr);
        EXPECT_TRUE(menu.Find(kPaste)->greyed);
        for (int id : {kInsertNewCam, kCreateGenerator, kSelectAll, kWriteConfig}) {
            ASSERT_NE(menu.Find(id), nullptr) << id;
            EXPECT_FALSE(menu.Find(id)->greyed) << id;
        }
    }
    // Without a chip, what needs one is greyed.
    sheet->ClearCircuit();
    {
        ContextMenu& menu = shown(offChips);
        for (int id : {kInsertNewCam, kCreateGenerator, kCreateScopeProbe, kSelectAll, kWriteConfig}) {
            ASSERT_NE(menu.Find(id), nullptr) << id;
            EXPECT_TRUE(menu.Find(id)->greyed) << id;
        }
    }
}

// A right click on a chip with nothing selected opens the chip's own menu; its
// command acts on the active chip, which is not left selected.
TEST_F(SelectionTest, TheMenuOfAnUnselectedChipActsOnTheActiveChip) {
    const int type = GetChipTypeFromName("KV641R4");
    chip* a = sheet->NewChipAt(type, 10, 10);
    chip* b = sheet->NewChipAt(type, 70, 10);
    sheet->LayOut();
    DeleteState(*sheet).ActivateChip(b);
    const IPoint onB = CentreOf(DeviceRectOf(*b));
    const std::string nameB = b->GetName();
    host->menuChoice = SelectionManager::kCmdDelete;
    host->posted.clear();
    Selection().ShowContextMenu(static_cast<int>(onB.x), static_cast<int>(onB.y));
    ASSERT_EQ(host->menus.size(), 1u);
    EXPECT_NE(host->menus[0].Find(SelectionManager::kCmdChipSettings), nullptr) << "the chip's menu";
    ASSERT_EQ(host->posted, (std::vector<int>{SelectionManager::kCmdDelete}));
    EXPECT_TRUE(Selection().IsEmpty());
    messages.replies.push_back(MessageReply{kIdYes});
    EXPECT_TRUE(Selection().HandleCommand(SelectionManager::kCmdDelete));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Are you sure you want to delete " + nameB + "?");
    EXPECT_EQ(Chips(), (std::vector<chip*>{a}));

    // Another command through the chip's menu: the active chip is not left selected.
    DeleteState(*sheet).ActivateChip(a);
    host->menuChoice = SelectionManager::kCmdChipSettings;
    const IPoint onA = CentreOf(DeviceRectOf(*a));
    Selection().ShowContextMenu(static_cast<int>(onA.x), static_cast<int>(onA.y));
    Selection().HandleCommand(99999);
    EXPECT_FALSE(Selection().IsSelected(a));
    EXPECT_TRUE(Selection().IsEmpty());
}

// Before a wire is started, a right click in the wiring state opens the
// sheet's general menu; the chosen command goes to the view.
TEST_F(SelectionTest, TheWiringStatesRightClickOpensTheSheetsMenu) {
    BuildFirstFamily(10, 10);
    sheet->LayOut();
    host->SetState(std::make_unique<WireState>(*host));
    host->menuChoice = 33035; // Preferences
    host->posted.clear();
    host->GetState()->OnRButtonUp(0, 5, 5);
    ASSERT_EQ(host->menus.size(), 1u);
    EXPECT_EQ(host->menus[0].title, "General Context Menu");
    EXPECT_NE(host->menus[0].FindPopup("Insert New Chip"), nullptr);
    ASSERT_NE(host->menus[0].Find(kPaste), nullptr);
    EXPECT_TRUE(host->menus[0].Find(kPaste)->greyed) << "no circuit data on the clipboard";
    EXPECT_EQ(host->posted, (std::vector<int>{33035}));
}

// The picture of the selection holds the selected objects alone, each drawn
// as not selected.
TEST_F(SelectionTest, ThePictureOfTheSelectionDrawsItAloneAsUnselected) {
    BuildFirstFamily(10, 10);
    sheet->LayOut();
    chip* c = Chips().front();
    const std::vector<CAMg*> cams = CamsOfType(kObjectCam);
    PaintRecorder recorder;
    sheet->SetPaintHooks(&recorder);
    Selection().Select(cams[1]);
    Selection().DrawSelectionPicture();
    EXPECT_EQ(recorder.drawn, (std::vector<std::pair<std::string, const Drawable*>>{{"cam", cams[1]}}));
    EXPECT_EQ(recorder.drawnSelected, 0);
    EXPECT_TRUE(Selection().IsSelected(cams[1])) << "selected again afterwards";

    // A chip brings its CAMs and IO cells, and its meter after everything.
    recorder.drawn.clear();
    Selection().Clear();
    Selection().Select(c);
    Selection().DrawSelectionPicture();
    ASSERT_FALSE(recorder.drawn.empty());
    EXPECT_EQ(recorder.drawn.front(), (std::pair<std::string, const Drawable*>{"chip", c}));
    EXPECT_EQ(recorder.drawn.back(), (std::pair<std::string, const Drawable*>{"meter", c}));
    size_t cells = 0;
    for (CAMg* cell : CamsOfType(kObjectIOCell))
        cells += cell->GetOwner() == c;
    EXPECT_EQ(recorder.drawn.size(), 2 + cams.size() + cells);
    EXPECT_EQ(recorder.drawnSelected, 0);
    sheet->SetPaintHooks(nullptr);
}
