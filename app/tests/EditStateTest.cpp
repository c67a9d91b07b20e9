// The default edit state and the wiring state over a recording view, on a
// chip of the test modules: presses on a chip's body and header band, on a
// contact and on empty sheet; the drag threshold; right clicks that end on
// another object; double clicks; when a lost focus ends the state; and a wire
// made by two clicks, by a drag, or by 's', with a short drag that stays a click.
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
#include "wiring/CompoundWire.h"

namespace {

int X(IPoint p) {
    return static_cast<int>(p.x);
}
int Y(IPoint p) {
    return static_cast<int>(p.y);
}

// The CAMs and IO cells.
std::vector<CAMg*> AllCams() {
    auto& cams = Singleton<CAMManager>::Instance();
    return std::vector<CAMg*>(cams.Begin(), cams.End());
}

} // namespace

class EditStateTest : public CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        host = std::make_unique<FakeHost>(*sheet);
        Singleton<ClipboardManager>::Instance().SetView(host.get());
        BuildFirstFamily(10, 10);
        second = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 70, 10);
        first = Singleton<ChipManager>::Instance().GetChips().front();
        sheet->LayOut();
        host->SetState(std::make_unique<EditState>(*host));
    }
    void TearDown() override {
        host.reset();
        Singleton<ClipboardManager>::Reset();
        CircuitTest::TearDown();
    }
    EditState* Edit() { return dynamic_cast<EditState*>(host->GetState()); }
    WireState* Wiring() { return dynamic_cast<WireState*>(host->GetState()); }
    // A point of the chip that hits only the chip: in its header band or in its body.
    IPoint ChipPoint(chip& c, bool header) {
        const IRect r = DeviceRectOf(c);
        for (long y = r.top + 1; y < r.bottom; ++y)
            for (long x = r.left + 10; x < r.right - 10; x += 7)
                if (host->GetState()->ObjectAt(static_cast<int>(x), static_cast<int>(y), 0) == &c &&
                    c.HitTestHeader(static_cast<int>(x), static_cast<int>(y),
                                    sheet->GetChipOutlineOption()) == header)
                    return IPoint{x, y};
        return IPoint{};
    }
    // A free contact of a CAM that the hit test finds itself, other than not.
    Contact* FreeContact(const Contact* other = nullptr) {
        for (CAMg* cam : CamsOfType(kObjectCam))
            for (const auto& c : cam->GetContacts()) {
                const IPoint p = CentreOf(*c);
                if (c.get() != other && !c->GetCachedConnection() &&
                    (!other || c->GetOwner() != other->GetOwner()) &&
                    host->GetState()->ObjectAt(X(p), Y(p), 0) == c.get())
                    return c.get();
            }
        return nullptr;
    }

    std::unique_ptr<FakeHost> host;
    chip* first = nullptr;
    chip* second = nullptr;
};

// A press on a chip's body selects nothing but makes the chip the active one
// (and starts a band); a press on its header band selects it.
TEST_F(EditStateTest, APressOnAChipsBodyActivatesItsHeaderSelectsIt) {
    DeleteState(*sheet).ActivateChip(first);
    const IPoint body = ChipPoint(*second, false), header = ChipPoint(*second, true);
    ASSERT_NE(body, IPoint{});
    ASSERT_NE(header, IPoint{});
    Edit()->OnLButtonDown(0, X(body), Y(body));
    EXPECT_TRUE(second->IsActive());
    EXPECT_FALSE(first->IsActive());
    EXPECT_TRUE(Selection().IsEmpty());
    EXPECT_TRUE(Edit()->IsBanding()) << "a band starts";
    Edit()->OnLButtonUp(0, X(body), Y(body));
    EXPECT_TRUE(Selection().IsEmpty());

    DeleteState(*sheet).ActivateChip(first);
    Edit()->OnLButtonDown(0, X(header), Y(header));
    EXPECT_TRUE(Selection().IsSelected(second));
    EXPECT_TRUE(second->IsActive());
    EXPECT_FALSE(Edit()->IsBanding());
    Edit()->OnLButtonUp(0, X(header), Y(header));
    EXPECT_TRUE(Selection().IsSelected(second));
}

// The drag threshold: a move of up to 2 pixels from the press is still a
// press; one more starts the move of the selection.
TEST_F(EditStateTest, TheSelectionMovesOnlyPastTheDragThreshold) {
    CAMg* cam = CamsOfType(kObjectCam).front();
    const IPoint at = CentreOf(cam->GetSymbolExtent());
    Edit()->OnLButtonDown(0, X(at), Y(at));
    ASSERT_TRUE(Selection().IsSelected(cam));
    Edit()->OnMouseMove(kMkLButton, X(at) + EditState::kDragThreshold, Y(at) - 2);
    EXPECT_FALSE(Edit()->IsMovingSelection());
    Edit()->OnMouseMove(kMkLButton, X(at) + EditState::kDragThreshold + 1, Y(at));
    EXPECT_TRUE(Edit()->IsMovingSelection());
    EXPECT_EQ(EditState::kDragThreshold, 2);
    host->SetState(std::make_unique<EditState>(*host)); // Esc: the move is abandoned
    EXPECT_FALSE(Selection().IsDragImageActive());
}

// A press on a free contact selects it and asks for the wiring state.
TEST_F(EditStateTest, APressOnAFreeContactStartsAWire) {
    Contact* c = FreeContact();
    ASSERT_NE(c, nullptr);
    const IPoint p = CentreOf(*c);
    host->posted.clear();
    Edit()->OnLButtonDown(0, X(p), Y(p));
    EXPECT_EQ(host->posted, (std::vector<int>{SelectionManager::kCmdConnectWire}));
    EXPECT_EQ(Selection().GetCount(), 1);
    EXPECT_TRUE(Selection().IsSelected(c));
}

// A right click that ends on the object it began on opens the menu; one that
// ends on another object opens none.
TEST_F(EditStateTest, ARightClickEndingElsewhereOpensNoMenu) {
    const std::vector<CAMg*> cams = CamsOfType(kObjectCam);
    const IPoint a = CentreOf(cams[0]->GetSymbolExtent()), b = CentreOf(cams[1]->GetSymbolExtent());
    Edit()->OnRButtonDown(0, X(a), Y(a));
    EXPECT_TRUE(Selection().IsSelected(cams[0])) << "the right press selects";
    Edit()->OnRButtonUp(0, X(b), Y(b));
    EXPECT_TRUE(host->menus.empty());
    Edit()->OnRButtonDown(0, X(a), Y(a));
    Edit()->OnRButtonUp(0, X(a), Y(a));
    EXPECT_EQ(host->menus.size(), 1u);
}

// Double clicks: on empty sheet the Preferences; on a wire every wire of its net.
TEST_F(EditStateTest, DoubleClicksOpenThePreferencesOrSelectANet) {
    host->posted.clear();
    Edit()->OnLButtonDblClk(0, -300, -300);
    EXPECT_EQ(host->posted, (std::vector<int>{EditState::kPreferencesCommand}));
    EXPECT_EQ(EditState::kPreferencesCommand, 33035);

    // The net with a junction: three wires.
    std::map<int, std::vector<CompoundWire*>> nets;
    for (CompoundWire* w : sheet->GetWires())
        nets[w->GetMeshIndex()].push_back(w);
    std::vector<CompoundWire*> three;
    for (auto& [net, wires] : nets)
        if (wires.size() == 3)
            three = wires;
    ASSERT_EQ(three.size(), 3u);
    IPoint on{};
    for (long x = 0; x < 2000 && on == IPoint{}; x += 2)
        for (long y = 0; y < 1000 && on == IPoint{}; y += 2)
            if (host->GetState()->ObjectAt(static_cast<int>(x), static_cast<int>(y), 0) == three[0])
                on = IPoint{x, y};
    ASSERT_NE(on, IPoint{});
    Edit()->OnLButtonDblClk(0, X(on), Y(on));
    EXPECT_EQ(Selection().GetTypeCount(kObjectCompoundWire), 3);
    for (CompoundWire* w : three)
        EXPECT_TRUE(Selection().IsSelected(w));
}

// A lost focus ends the state only while something is under way.
TEST_F(EditStateTest, ALostFocusEndsOnlyWhatIsUnderWay) {
    EXPECT_FALSE(Edit()->EndsOnFocusLoss()) << "idle";
    Edit()->OnLButtonDown(0, -300, -300);
    ASSERT_TRUE(Edit()->IsBanding());
    EXPECT_TRUE(Edit()->EndsOnFocusLoss()) << "during a band";
    Edit()->OnLButtonUp(0, -300, -300);
    EXPECT_FALSE(Edit()->EndsOnFocusLoss());
    // During a paste being placed it stays.
    Singleton<ClipboardManager>::Instance().SetPasting(true);
    Edit()->OnLButtonDown(0, -300, -300);
    EXPECT_FALSE(Edit()->EndsOnFocusLoss());
    Singleton<ClipboardManager>::Instance().SetPasting(false);
    Edit()->OnLButtonUp(0, -300, -300);
}

// A wire made by a click on each contact is the same as by a drag from one to
// the other, and by 's' over the target; a drag of less than 4 pixels in
// either direction stays a click.
TEST_F(EditStateTest, AWireByClicksByADragOrByS) {
    enum How { kClicks, kDrag, kKey };
    for (How how : {kClicks, kDrag, kKey}) {
        // Two free contacts of different CAMs or cells that the rules let join.
        Contact *a = nullptr, *b = nullptr;
        std::vector<Contact*> free;
        for (CAMg* cam : AllCams())
            for (const auto& c : cam->GetContacts()) {
                const IPoint p = CentreOf(*c);
                if (!c->GetCachedConnection() && host->GetState()->ObjectAt(X(p), Y(p), 0) == c.get())
                    free.push_back(c.get());
            }
        for (Contact* x : free)
            for (Contact* y : free)
                if (!a && x->GetOwner() != y->GetOwner() &&
                    Singleton<WireConnectivity>::Instance().CheckConnection({x, y}).empty()) {
                    a = x;
                    b = y;
                }
        ASSERT_NE(a, nullptr) << how;
        const IPoint pa = CentreOf(*a), pb = CentreOf(*b);
        auto wiring = std::make_unique<WireState>(*host);
        wiring->SetOneShot(true);
        host->SetState(std::move(wiring));
        const size_t wires = sheet->GetWires().size();
        Wiring()->OnMouseMove(0, X(pa), Y(pa));
        ASSERT_EQ(Wiring()->GetTarget().contactId, a->GetObjectId()) << how;
        Wiring()->OnLButtonDown(kMkLButton, X(pa), Y(pa));
        if (how == kDrag) {
            // 4 pixels both ways make the press a drag.
            Wiring()->OnMouseMove(kMkLButton, X(pa) + 4, Y(pa) + 4);
            Wiring()->OnMouseMove(kMkLButton, X(pb), Y(pb));
            Wiring()->OnLButtonUp(0, X(pb), Y(pb));
        } else {
            Wiring()->OnMouseMove(kMkLButton, X(pa) + 10, Y(pa) + 3);
            Wiring()->OnLButtonUp(0, X(pa) + 10, Y(pa) + 3);
            ASSERT_NE(Wiring(), nullptr) << "a short drag is a click: the wire follows";
            EXPECT_EQ(sheet->GetWires().size(), wires);
            Wiring()->OnMouseMove(0, X(pb), Y(pb));
            ASSERT_EQ(Wiring()->GetTarget().contactId, b->GetObjectId()) << how;
            if (how == kKey) {
                Wiring()->OnChar('s', 1, 0);
            } else {
                Wiring()->OnLButtonDown(kMkLButton, X(pb), Y(pb));
                Wiring()->OnLButtonUp(0, X(pb), Y(pb));
            }
        }
        ASSERT_EQ(sheet->GetWires().size(), wires + 1) << how;
        auto* made = dynamic_cast<CompoundWire*>(a->GetCachedConnection());
        ASSERT_NE(made, nullptr) << how;
        EXPECT_EQ(b->GetCachedConnection(), made) << how;
        EXPECT_EQ(made->GetRouteMethod(), sheet->GetWirePreferences().routeMethod);
        EXPECT_NE(Edit(), nullptr) << "one shot: back to editing";
        EXPECT_TRUE(host->sounds.empty()) << how;
    }
    // Far from every contact and wire nothing is a target; a click there
    // plays the refusal sound and ends a one-shot state.
    auto wiring = std::make_unique<WireState>(*host);
    wiring->SetOneShot(true);
    host->SetState(std::move(wiring));
    const IPoint far = sheet->GetLayer().WorldToDevice(DPoint(1500, 1500), true);
    EXPECT_TRUE(Wiring()->FindTargetAt(X(far), Y(far)).IsEmpty());
    Wiring()->OnMouseMove(0, X(far), Y(far));
    Wiring()->OnLButtonDown(kMkLButton, X(far), Y(far));
    Wiring()->OnLButtonUp(0, X(far), Y(far));
    EXPECT_EQ(host->sounds, (std::vector<std::string>{"error.wav"}));
    EXPECT_NE(Edit(), nullptr);
}

// Two points of one net are never joined again; the start of a wire must
// take it: a contact that holds a wire is reached through its wire.
TEST_F(EditStateTest, TheWiringStateRefusesOneNetTwiceAndAHeldContact) {
    std::map<int, std::vector<CompoundWire*>> nets;
    for (CompoundWire* w : sheet->GetWires())
        nets[w->GetMeshIndex()].push_back(w);
    std::vector<CompoundWire*> shared;
    for (auto& [net, wires] : nets)
        if (wires.size() >= 2)
            shared = wires;
    ASSERT_GE(shared.size(), 2u);
    host->SetState(std::make_unique<WireState>(*host));
    const WireState::End a{0, shared[0]->GetObjectId()}, b{0, shared[1]->GetObjectId()};
    EXPECT_FALSE(Wiring()->CanConnect(a, b));
    Contact* held = nullptr;
    for (int end = 0; end < 2; ++end)
        if (Contact* c = shared[0]->GetEndContact(end); c && c->GetObjectType() == kObjectContact)
            held = c;
    ASSERT_NE(held, nullptr);
    Contact* free = FreeContact();
    ASSERT_NE(free, nullptr);
    EXPECT_FALSE(Wiring()->CanConnect(WireState::End{free->GetObjectId(), 0},
                                      WireState::End{held->GetObjectId(), 0}));
    EXPECT_EQ(sheet->GetLayer().GetStatusText(), WireState::kHeldContact);
}
