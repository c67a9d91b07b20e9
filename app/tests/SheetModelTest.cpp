// The headless sheet: zoom steps, the object under a point, the obstacle
// list, the active chip, scope channels, and the deletion service's wire and
// node cases.
#include "app/tests/AppTestSupport.h"

#include "app/EditState.h"
#include "app/tests/FakeViewHost.h"
#include "cam/CAMg.h"
#include "cam/CamChipServices.h"
#include "document/DeleteState.h"
#include "wiring/CompoundWire.h"

namespace {

// Puts chips, test modules and wires on a sheet and checks what the sheet, EditState and
// DeleteState make of them. The fixture starts with one chip at the origin; PlaceCam loads a
// module, gives it to that chip and to the CAMManager and lays out the sheet, after which pins are
// found by name and joined through the WireMeshManager. The managers are singletons, so results
// are read back from them and from the sheet. After an edit the pins are asked again for their
// wire, since wires get split and joined.
const std::string kCamData = KV_SOURCE_DIR "/cam/tests/data/";

class SheetModelTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        chipA = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
    }
    // A test module placed at (x, y) on the chip, laid out on the sheet.
    CAMg* PlaceCam(const std::string& file, double x, double y, const std::string& name) {
        auto* cam = new CAMg("CAMg_test", sheet.get());
        EXPECT_EQ(cam->LoadCAMFromFile(kCamData + file), 0) << cam->GetMessageText();
        // Names, place and owner are set before the sheet is laid out, so the layout sees the
        // finished module.
        cam->SetUserVisibleInstanceName(name);
        cam->SetCurrentNetlistName("gain");
        cam->MoveTo(DPoint(x, y));
        cam->SetOwner(chipA);
        Singleton<CAMManager>::Instance().AddCam(cam);
        sheet->LayOut();
        return cam;
    }
    Contact* Pin(CAMg* cam, const std::string& name) {
        Contact* c = cam->FindContactByName(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    IPoint Device(const DPoint& world) { return sheet->GetLayer().WorldToDevice(world, true); }
    WireMeshManager& Nets() { return Singleton<WireMeshManager>::Instance(); }

    chip* chipA = nullptr;
};

TEST_F(SheetModelTest, ZoomSteps) {
    // The steps are 1/3, 1/2, 1 and 2, and both ends hold. A zoom between steps goes to its
    // neighbour: 0.75 gives 1 inward and 0.5 outward.
    struct Row {
        double from, in, out;
    } rows[] = {{1.0 / 3.0, 0.5, 1.0 / 3.0},
                {0.5, 1.0, 1.0 / 3.0},
                {0.75, 1.0, 0.5},
                {1.0, 2.0, 0.5},
                {2.0, 2.0, 1.0}};
    for (const Row& row : rows) {
        EXPECT_DOUBLE_EQ(SchematicSheet::NextZoomIn(row.from), row.in) << row.from;
        EXPECT_DOUBLE_EQ(SchematicSheet::NextZoomOut(row.from), row.out) << row.from;
    }
    sheet->ZoomIn();
    EXPECT_DOUBLE_EQ(sheet->GetLayer().GetZoom(), 2.0);
    sheet->ZoomIn();
    EXPECT_DOUBLE_EQ(sheet->GetLayer().GetZoom(), 2.0);
}

TEST_F(SheetModelTest, ActiveChipAndChipAt) {
    chip* second = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 60, 0);
    EXPECT_EQ(sheet->GetActiveChip(false), second) << "a new chip becomes the only active one";
    EXPECT_FALSE(chipA->IsActive());
    DeleteState(*sheet).ActivateChip(chipA);
    EXPECT_EQ(sheet->GetActiveChip(false), chipA);
    DeleteState(*sheet).DeactivateAllChips();
    EXPECT_EQ(sheet->GetActiveChip(false), chipA) << "none active: the first chip";
    EXPECT_FALSE(chipA->IsActive());
    // With true the fallback chip is also made active; with false, above, it is only returned.
    EXPECT_EQ(sheet->GetActiveChip(true), chipA);
    EXPECT_TRUE(chipA->IsActive());
    // The second chip was placed at x = 60, so (70, 10) lies on it. No wire or module is there,
    // which leaves the chip itself as the object found.
    IPoint inside = Device(DPoint(70, 10));
    FakeHost host(*sheet);
    EditState state(host);
    EXPECT_EQ(state.ChipAt(inside.x, inside.y, 0), second);
    EXPECT_EQ(state.ObjectAt(inside.x, inside.y, 0), second);
}

TEST_F(SheetModelTest, ObjectUnderAPointInItsOrder) {
    FakeHost host(*sheet);
    EditState state(host);
    CAMg* left = PlaceCam("GainStage.cam", 5, 5, "Left");
    CAMg* right = PlaceCam("GainStage.cam", 20, 5, "Right");
    ASSERT_TRUE(Nets().ConnectContacts(Pin(left, "Vout"), Pin(right, "Vin")));
    CompoundWire* w = sheet->GetWires().at(0);
    const auto& p = w->GetPoints();
    // Four points give three segments, so the one from p[1] to p[2] touches neither pin.
    ASSERT_GE(p.size(), 4u);
    // On the wire's first interior segment: the wire.
    IPoint onWire = Device(DPoint((p[1].x + p[2].x) / 2, (p[1].y + p[2].y) / 2));
    EXPECT_EQ(state.ObjectAt(onWire.x, onWire.y, 0), w);
    // On a contact: the contact rather than its CAM.
    Contact* vin = Pin(left, "Vin");
    IPoint onPin = Device(vin->GetRect().CenterPoint());
    EXPECT_EQ(state.ObjectAt(onPin.x, onPin.y, 0), vin);
    // Inside the symbol: the CAM.
    IRect symbol = left->GetSymbolExtent();
    // The symbol extent is already in device pixels, so it is used without Device().
    EXPECT_EQ(state.ObjectAt((symbol.left + symbol.right) / 2, (symbol.top + symbol.bottom) / 2, 0),
              left);
    // A point on two wires gives the later one.
    auto* copy = new CompoundWire("copy", &sheet->GetLayer(), sheet->GetAvoidanceObjects());
    // The same points put both wires under the tested pixel, so only their order in the sheet can
    // decide.
    copy->GetPoints() = p;
    sheet->AppendWire(copy);
    EXPECT_EQ(state.ObjectAt(onWire.x, onWire.y, 0), copy);
}

TEST_F(SheetModelTest, ObstacleListHoldsWiresFirstThenCamsThenChipBands) {
    CAMg* left = PlaceCam("GainStage.cam", 5, 5, "Left");
    CAMg* right = PlaceCam("GainStage.cam", 20, 15, "Right");
    ASSERT_TRUE(Nets().ConnectContacts(Pin(left, "Vout"), Pin(right, "Vin")));
    sheet->BuildObjectRectList();
    const AvoidanceList& list = *sheet->GetAvoidanceObjects();
    CompoundWire* w = sheet->GetWires().at(0);
    // A wire gives two records fewer than it has points: four points make two. After the wires
    // come one record for each of the two modules and four bands for the chip.
    std::size_t wireRecords = w->GetPoints().size() - 2;
    ASSERT_EQ(list.size(), wireRecords + 2 + 4);
    for (std::size_t i = 0; i < wireRecords; ++i)
        EXPECT_EQ(list[i].objectId, w->GetObjectId());
    EXPECT_EQ(list[wireRecords].objectId, left->GetObjectId());
    DRect bounds = left->GetBounds();
    bounds.NormalizeRect();
    EXPECT_EQ(list[wireRecords].rect, bounds);
    // The chip's top band reaches above the outline by its type text and 0.45.
    const AvoidanceObject& top = list[wireRecords + 2];
    EXPECT_EQ(top.objectId, chipA->GetObjectId());
    // World y grows downward and the chip's outline starts at 0, so a band reaching above it has a
    // negative top.
    EXPECT_NEAR(top.rect.top, 0 - sheet->ChipTypeTextHeight(*chipA) - 0.45, 1e-9);
    const AvoidanceObject& leftBand = list[wireRecords + 3];
    EXPECT_DOUBLE_EQ(leftBand.rect.left, -0.75);
}

TEST_F(SheetModelTest, ContactsMadeAnewTakeTheirWiresBack) {
    CAMg* left = PlaceCam("GainStage.cam", 5, 5, "Left");
    CAMg* right = PlaceCam("GainStage.cam", 20, 5, "Right");
    ASSERT_TRUE(Nets().ConnectContacts(Pin(left, "Vout"), Pin(right, "Vin")));
    CompoundWire* w = sheet->GetWires().at(0);
    const int id = Pin(right, "Vin")->GetObjectId();
    // Cleared first, so that the true value at the end can only come from the steps after it.
    sheet->m_rerouteOnDraw = false;
    right->RebuildSymbolAndContacts();
    // Looked up again by name, because the rebuild makes the contacts anew; the id and the wire
    // must carry over.
    Contact* again = Pin(right, "Vin");
    EXPECT_EQ(again->GetObjectId(), id);
    EXPECT_EQ(again->GetCachedConnection(), w);
    EXPECT_TRUE(sheet->m_rerouteOnDraw);
}

TEST_F(SheetModelTest, ScopeChannels) {
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(sheet->TakeScopeChannel(), k);
    EXPECT_EQ(sheet->TakeScopeChannel(), 0) << "a fifth channel is refused";
    // Only a channel in use can be freed: the second call for 3 fails, and so does 5, which was
    // never given out. The next taker gets 3, the one free channel.
    EXPECT_TRUE(sheet->FreeScopeChannel(3));
    EXPECT_FALSE(sheet->FreeScopeChannel(3));
    EXPECT_FALSE(sheet->FreeScopeChannel(5));
    EXPECT_EQ(sheet->TakeScopeChannel(), 3);
}

TEST_F(SheetModelTest, DeletingOneOfThreeWiresAtANodeJoinsTheOtherTwo) {
    CAMg* a = PlaceCam("GainStage.cam", 5, 5, "A");
    CAMg* b = PlaceCam("GainStage.cam", 25, 5, "B");
    CAMg* c = PlaceCam("GainStage.cam", 25, 18, "C");
    ASSERT_TRUE(Nets().ConnectContacts(Pin(a, "Vout"), Pin(b, "Vin")));
    // This connection ends on a pin that already has a wire, so that wire is split: its two parts
    // and the new branch meet at a node, which makes three wires.
    ASSERT_TRUE(Nets().ConnectContacts(Pin(c, "Vin"), Pin(a, "Vout")));
    ASSERT_EQ(sheet->GetWires().size(), 3u);
    ASSERT_EQ(Singleton<WireNodeManager>::Instance().GetCount(), 1u);
    // Kept from before the deletion, to show that the joined wire stays in the same net.
    int net = Pin(a, "Vout")->GetCachedConnection()->GetMeshIndex();

    DeleteState remover(*sheet);
    remover.RemoveWire(dynamic_cast<CompoundWire*>(Pin(c, "Vin")->GetCachedConnection()));
    EXPECT_EQ(sheet->GetWires().size(), 2u);
    // RemoveWire takes out the branch alone and leaves two wires; this call then dissolves the
    // node and makes them one.
    remover.TidyWireNodes(false);
    EXPECT_EQ(Singleton<WireNodeManager>::Instance().GetCount(), 0u);
    ASSERT_EQ(sheet->GetWires().size(), 1u);
    CompoundWire* joined = sheet->GetWires()[0];
    EXPECT_EQ(Pin(a, "Vout")->GetCachedConnection(), joined);
    EXPECT_EQ(Pin(b, "Vin")->GetCachedConnection(), joined);
    EXPECT_EQ(joined->GetMeshIndex(), net);
    EXPECT_EQ(Nets().GetWiresOfMesh(net).size(), 1u);
}

TEST_F(SheetModelTest, DeletingACamBreaksItsWireAndTheNodeJoinsTheRest) {
    CAMg* a = PlaceCam("GainStage.cam", 5, 5, "A");
    CAMg* b = PlaceCam("GainStage.cam", 25, 5, "B");
    CAMg* c = PlaceCam("GainStage.cam", 25, 18, "C");
    ASSERT_TRUE(Nets().ConnectContacts(Pin(a, "Vout"), Pin(b, "Vin")));
    ASSERT_TRUE(Nets().ConnectContacts(Pin(c, "Vin"), Pin(a, "Vout")));
    // Deleting CAM a breaks the wire at its output; what hangs on the node goes.
    DeleteState remover(*sheet);
    remover.DeleteCam(a);
    // Must follow DeleteCam, which breaks the wire that this call removes. The two wires left at
    // the node then become one.
    remover.RemoveBrokenWires();
    EXPECT_EQ(Singleton<WireNodeManager>::Instance().GetCount(), 0u);
    ASSERT_EQ(sheet->GetWires().size(), 1u) << "b and c stay joined through one wire";
    EXPECT_EQ(Pin(b, "Vin")->GetCachedConnection(), Pin(c, "Vin")->GetCachedConnection());
    EXPECT_TRUE(sheet->IsModified());
}

TEST_F(SheetModelTest, RemovingAChipTakesItsCamsAndTheirWires) {
    CAMg* a = PlaceCam("GainStage.cam", 5, 5, "A");
    CAMg* b = PlaceCam("GainStage.cam", 25, 5, "B");
    ASSERT_TRUE(Nets().ConnectContacts(Pin(a, "Vout"), Pin(b, "Vin")));
    // One call is enough here: modules and wires go with the chip, with no RemoveBrokenWires or
    // TidyWireNodes after it.
    DeleteState(*sheet).DeleteChip(chipA);
    EXPECT_EQ(Singleton<ChipManager>::Instance().GetCount(), 0);
    EXPECT_EQ(Singleton<CAMManager>::Instance().GetCount(), 0u);
    EXPECT_TRUE(sheet->GetWires().empty());
}

} // namespace
