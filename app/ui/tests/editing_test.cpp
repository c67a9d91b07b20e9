// Editing the schematic through KD20's window: input played on the view
// (offscreen), the circuit checked afterwards. Clicks, Shift+click and rubber
// bands select; a drag moves the selection with the placement refusals; Del
// deletes; the chip-type commands place a new chip that follows the pointer;
// hovering says what a click or a drag does; a wire refused at a wired contact
// says why.
#include "app/ui/tests/ViewFixture.h"

#include "app/EditState.h"
#include "app/NewCamCommand.h"
#include "app/SelectionManager.h"
#include "app/WireState.h"
#include "app/ui/CKD20View.h"
#include "app/ui/KD20Commands.h"
#include "circuit/Contact.h"
#include "document/SchematicSheet.h"

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "circuit/chip.h"
#include "foundation/ui/CommandTable.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireConnectivity.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"

#include <QStatusBar>

using namespace kd20;

namespace {

SelectionManager& Selection() {
    return Singleton<SelectionManager>::Instance();
}

QPoint CentreOf(const IRect& r) {
    return QPoint(static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
}

std::vector<chip*> Chips() {
    return Singleton<ChipManager>::Instance().GetChips();
}

} // namespace

class EditingTest : public ViewShellTest {
protected:
    std::string Status() { return m_app->MainFrame()->statusBar()->currentMessage().toStdString(); }
    void Repaint() {
        QApplication::processEvents();
        View().PaintSheet();
    }
    // A left drag in steps, as a hand would make it.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
        QTest::mousePress(Viewport(), Qt::LeftButton, keys, from);
        QTest::mouseMove(Viewport(), from + QPoint(4, 4));
        QTest::mouseMove(Viewport(), (from + to) / 2);
        QTest::mouseMove(Viewport(), to);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, keys, to);
        Repaint();
    }
    // An offset (device pixels) at which the CAM may stand, searched on a
    // grid; (0, 0) when there is none.
    QPoint FreeOffsetFor(CAMg* cam) {
        for (int dy = 0; dy <= 400; dy += 10)
            for (int dx = -300; dx <= 300; dx += 10) {
                if (dx == 0 && dy == 0)
                    continue;
                if (!Selection().ValidateCamPlacement(cam, dx, dy, false).empty())
                    continue;
                const IRect r = cam->GetSymbolExtent();
                const DPoint centre = Sheet().GetLayer().DeviceToWorld(
                    (r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2 + dy, true);
                if (Singleton<ChipManager>::Instance().FindChip(ChipFromPoint(centre)) ==
                    cam->GetOwner())
                    return QPoint(dx, dy);
            }
        return QPoint();
    }
};

TEST_F(EditingTest, ClickShiftClickAndBandSelect) {
    Open("zephan_gain_chain.kd2");
    const std::vector<CAMg*> cams = PlainCams();
    ASSERT_EQ(cams.size(), 3u);
    // A click selects exactly the CAM (and its probes: none).
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(cams[0]->GetSymbolExtent()));
    EXPECT_TRUE(Selection().IsSelected(cams[0]));
    EXPECT_EQ(Selection().GetCount(), 1);
    m_app->Commands().UpdateStates();
    EXPECT_TRUE(m_app->Commands().Action(ID_DELETE)->isEnabled()) << "a selection to delete";
    // Control toggles.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ControlModifier,
                      CentreOf(cams[1]->GetSymbolExtent()));
    EXPECT_EQ(Selection().GetTypeCount(kObjectCam), 2);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ControlModifier,
                      CentreOf(cams[1]->GetSymbolExtent()));
    EXPECT_FALSE(Selection().IsSelected(cams[1]));
    // Shift selects everything inside the union of the selection and the
    // clicked object.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      CentreOf(cams[2]->GetSymbolExtent()));
    EXPECT_TRUE(Selection().IsSelected(cams[0]));
    EXPECT_TRUE(Selection().IsSelected(cams[2]));
    // A click on empty sheet clears it; a band around two CAMs selects them
    // (and only what lies wholly inside).
    IRect both = cams[0]->GetSymbolExtent();
    const IRect other = cams[1]->GetSymbolExtent();
    both = IRect{std::min(both.left, other.left) - 3, std::min(both.top, other.top) - 3,
                 std::max(both.right, other.right) + 3, std::max(both.bottom, other.bottom) + 3};
    const QPoint corner(static_cast<int>(both.left), static_cast<int>(both.top));
    ASSERT_EQ(View().GetState()->CamAt(corner.x(), corner.y()), nullptr);
    Drag(corner, QPoint(static_cast<int>(both.right), static_cast<int>(both.bottom)));
    EXPECT_TRUE(Selection().IsSelected(cams[0]));
    EXPECT_TRUE(Selection().IsSelected(cams[1]));
    EXPECT_FALSE(Selection().IsSelected(Chips().front()));
    EXPECT_TRUE(View().Overlay().IsEmpty()) << "the band is gone after the release";
    // A right click on a selected CAM with another selected: the menu of
    // several objects, trimmed to what they can do.
    Records().ClearRecords();
    const QPoint on = CentreOf(cams[0]->GetSymbolExtent());
    QTest::mousePress(Viewport(), Qt::RightButton, {}, on);
    QTest::mouseRelease(Viewport(), Qt::RightButton, {}, on);
    const auto menus = Records().RecordsStartingWith("menu ");
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].rfind("menu Dynamic Context Menu|", 0), 0u) << menus[0];
    EXPECT_EQ(menus[0].find("Signal Generator"), std::string::npos) << "no probe selected";
    EXPECT_NE(menus[0].find("Delete"), std::string::npos);
    // Ctrl+A selects every CAM and chip; Esc ends the state and clears it.
    m_app->Commands().Execute(ID_SELECT_ALL);
    EXPECT_TRUE(Selection().IsSelected(Chips().front()));
    EXPECT_EQ(Selection().GetTypeCount(kObjectCam), 3);
    m_app->Commands().Execute(ID_END_STATE);
    EXPECT_TRUE(Selection().IsEmpty());
}

TEST_F(EditingTest, DraggingACamMovesItAndItsWiresOrIsRefused) {
    Open("zephan_gain_chain.kd2");
    const std::vector<CAMg*> cams = PlainCams();
    ASSERT_EQ(cams.size(), 3u);
    CAMg* cam = cams[0];
    const QPoint offset = FreeOffsetFor(cam);
    ASSERT_NE(offset, QPoint()) << "a free place inside the chip";
    const DPoint before = cam->GetPosition();
    const QPoint from = CentreOf(cam->GetSymbolExtent());
    Drag(from, from + offset);
    const double scale = Sheet().GetLayer().GetZoom() * SchematicSheet::kBaseScale;
    EXPECT_NEAR(cam->GetPosition().x - before.x, offset.x() / scale, 1e-6);
    EXPECT_NEAR(cam->GetPosition().y - before.y, offset.y() / scale, 1e-6);
    EXPECT_EQ(cam->GetOwner(), Chips().front()) << "it stays in its chip";
    EXPECT_TRUE(m_app->Document()->IsModified());
    EXPECT_FALSE(View().HasDragPicture());
    // Every wire still ends on its contacts.
    for (CompoundWire* w : Sheet().GetWires())
        for (int end = 0; end < 2; ++end)
            EXPECT_NE(w->GetEndContact(end), nullptr) << w->GetName();

    // Onto another CAM: refused with the text, nothing moves.
    Repaint();
    const DPoint still = cam->GetPosition();
    const QPoint onto = CentreOf(cams[1]->GetSymbolExtent());
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, CentreOf(cam->GetSymbolExtent()));
    QTest::mouseMove(Viewport(), CentreOf(cam->GetSymbolExtent()) + QPoint(4, 4));
    QTest::mouseMove(Viewport(), onto);
    EXPECT_EQ(Status(), "  Cannot place CAM '" + cam->GetUserVisibleInstanceName() +
                            "' on another CAM.");
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, onto);
    EXPECT_EQ(cam->GetPosition(), still);
}

// The picture that follows the pointer during a move shows the selected CAM
// alone: the sheet around it (its chip, its neighbours) is transparent.
TEST_F(EditingTest, TheMovedPictureShowsTheSelectionAlone) {
    Open("zephan_gain_chain.kd2");
    CAMg* cam = PlainCams().front();
    const QPoint from = CentreOf(cam->GetSymbolExtent());
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Viewport(), from + QPoint(6, 6));
    ASSERT_TRUE(View().HasDragPicture());
    const QImage picture = View().DragPicture();
    ASSERT_GT(picture.width(), 10);
    EXPECT_EQ(qAlpha(picture.pixel(1, 1)), 0) << "the chip's background is not in it";
    bool drawn = false;
    for (int y = 0; y < picture.height() && !drawn; ++y)
        for (int x = 0; x < picture.width() && !drawn; ++x)
            drawn = qAlpha(picture.pixel(x, y)) != 0;
    EXPECT_TRUE(drawn) << "the CAM is";
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, from);
    Repaint();
}

TEST_F(EditingTest, DeletingAWireAtANodeJoinsTheOtherTwo) {
    Open("zephan_gain_chain.kd2");
    auto& nets = Singleton<WireMeshManager>::Instance();
    ASSERT_EQ(Sheet().GetWires().size(), 5u);
    ASSERT_EQ(Singleton<WireNodeManager>::Instance().GetCount(), 1u);
    // A wire of the three-wire net, pressed on a point of its route.
    CompoundWire* branch = nullptr;
    for (CompoundWire* w : Sheet().GetWires())
        if (nets.GetMeshName(w->GetMeshIndex()) == "Vgain" && !branch)
            branch = w;
    ASSERT_NE(branch, nullptr);
    const int net = branch->GetMeshIndex();
    QPoint on;
    bool found = false;
    for (int x = 0; x < Viewport()->width() && !found; x += 2)
        for (int y = 0; y < Viewport()->height() && !found; y += 2)
            if (View().GetState()->WireAt(x, y) == branch) {
                on = QPoint(x, y);
                found = true;
            }
    ASSERT_TRUE(found);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, on);
    ASSERT_TRUE(Selection().IsSelected(branch));
    // The Edit menu's Delete (Del).
    ASSERT_TRUE(m_app->Commands().Execute(ID_DELETE));
    QApplication::processEvents();
    EXPECT_EQ(Sheet().GetWires().size(), 3u) << "one deleted, the other two joined";
    EXPECT_EQ(Singleton<WireNodeManager>::Instance().GetCount(), 0u);
    int inNet = 0;
    for (CompoundWire* w : Sheet().GetWires())
        inNet += w->GetMeshIndex() == net;
    EXPECT_EQ(inNet, 1);
    EXPECT_TRUE(Selection().IsEmpty());
    EXPECT_TRUE(m_app->Document()->IsModified());
}

// The menu of a CAM and a wire offers the CAM's own commands, and a chosen
// one goes to the CAM (its documentation: a test module has none).
TEST_F(EditingTest, TheSelectionsMenuOffersTheCamsOwnCommands) {
    Open("zephan_gain_chain.kd2");
    const std::vector<CAMg*> cams = PlainCams();
    ASSERT_FALSE(cams.empty());
    CompoundWire* wire = Sheet().GetWires().front();
    QPoint onWire;
    bool found = false;
    for (int x = 0; x < Viewport()->width() && !found; x += 2)
        for (int y = 0; y < Viewport()->height() && !found; y += 2)
            if (View().GetState()->WireAt(x, y) == wire) {
                onWire = QPoint(x, y);
                found = true;
            }
    ASSERT_TRUE(found);
    const QPoint onCam = CentreOf(cams[0]->GetSymbolExtent());
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, onCam);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ControlModifier, onWire);
    ASSERT_TRUE(Selection().IsSelected(cams[0]));
    ASSERT_TRUE(Selection().IsSelected(wire));
    Records().ClearRecords();
    Records().SetScript({"menu CAM Documentation"});
    QTest::mousePress(Viewport(), Qt::RightButton, {}, onCam);
    QTest::mouseRelease(Viewport(), Qt::RightButton, {}, onCam);
    QApplication::processEvents(); // the chosen command is posted
    const auto menus = Records().RecordsStartingWith("menu ");
    ASSERT_EQ(menus.size(), 1u);
    for (const char* item : {"CAM Settings", "CAM C Code Functions", "CAM Documentation"})
        EXPECT_NE(menus[0].find(std::string("|") + item), std::string::npos) << menus[0];
    EXPECT_NE(menus[0].find("|Wire Settings"), std::string::npos) << menus[0];
    EXPECT_EQ(menus[0].substr(menus[0].size() - 21), " -> CAM Documentation") << menus[0];
    const auto boxes = Records().RecordsStartingWith("box ");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Documentation for this CAM is not available"), std::string::npos)
        << boxes[0];
}

TEST_F(EditingTest, ANewChipFollowsThePointerUntilAClickPlacesIt) {
    Open("zephan_gain_chain.kd2");
    ASSERT_EQ(Chips().size(), 1u);
    chip* first = Chips().front();
    int l = 0, t = 0, r = 0, b = 0;
    first->GetDeviceRect(l, t, r, b);
    CommandTable& c = m_app->Commands();
    ASSERT_TRUE(c.Execute(ID_CHIP_TYPE_FIRST + GetChipTypeFromName("KV641R4")));
    ASSERT_EQ(Chips().size(), 2u);
    chip* added = Chips().back();
    std::vector<DPoint> cellOffsets;
    for (const auto& cell : added->GetIOCells())
        cellOffsets.push_back(dynamic_cast<CAMg*>(cell.get())->GetPosition() -
                              added->GetPosition());
    // Over the first chip the place is refused; the chip keeps following.
    const QPoint over((l + r) / 2, (t + b) / 2);
    QTest::mouseMove(Viewport(), over + QPoint(-20, -20));
    QTest::mouseMove(Viewport(), over);
    EXPECT_EQ(Status().rfind("  Cannot place chip '", 0), 0u) << Status();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, over);
    ASSERT_EQ(Chips().size(), 2u) << "still there, still following";
    // Right of the first chip it lands with its top-left corner at the click.
    const QPoint free(r + 60, t);
    QTest::mouseMove(Viewport(), free + QPoint(-5, 0));
    QTest::mouseMove(Viewport(), free);
    EXPECT_EQ(Status(), "Place selection with mouse.");
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, free);
    Repaint();
    // The drag's text goes with the next move: over the new chip's body the
    // status bar says what it says when idle.
    QTest::mouseMove(Viewport(), free + QPoint(120, 150));
    EXPECT_EQ(Status(), "For Help, Press F1") << "after the drop";
    int l2 = 0, t2 = 0, r2 = 0, b2 = 0;
    added->GetDeviceRect(l2, t2, r2, b2);
    EXPECT_EQ(std::min(l2, r2), free.x());
    EXPECT_EQ(std::min(t2, b2), free.y());
    // Its IO cells went along.
    ASSERT_EQ(cellOffsets.size(), added->GetIOCells().size());
    for (size_t i = 0; i < cellOffsets.size(); ++i) {
        const DPoint now = dynamic_cast<CAMg*>(added->GetIOCells()[i].get())->GetPosition() -
                           added->GetPosition();
        EXPECT_NEAR(now.x, cellOffsets[i].x, 1e-6);
        EXPECT_NEAR(now.y, cellOffsets[i].y, 1e-6);
    }
    // A new state does not take it away again.
    c.Execute(ID_END_STATE);
    EXPECT_EQ(Chips().size(), 2u);

    // A chip that is never placed goes when the state ends.
    ASSERT_TRUE(c.Execute(ID_CHIP_TYPE_FIRST + GetChipTypeFromName("KV641R4")));
    ASSERT_EQ(Chips().size(), 3u);
    c.Execute(ID_END_STATE);
    EXPECT_EQ(Chips().size(), 2u);
}

namespace {

// The free contacts of the CAMs and IO cells that the view shows.
std::vector<Contact*> FreeContacts(QWidget* viewport) {
    std::vector<Contact*> free;
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        for (const auto& c : (*it)->GetContacts()) {
            int l = 0, t = 0, r = 0, b = 0;
            c->GetDeviceRect(l, t, r, b);
            if (!c->GetCachedConnection() && r > l && l > 0 && t > 0 && r < viewport->width() &&
                b < viewport->height())
                free.push_back(c.get());
        }
    return free;
}

QPoint CentreOf(const Contact& c) {
    int l = 0, t = 0, r = 0, b = 0;
    c.GetDeviceRect(l, t, r, b);
    return QPoint((l + r) / 2, (t + b) / 2);
}

} // namespace

TEST_F(EditingTest, AWireIsDrawnBetweenContactsOrRefusedWithTheRulesText) {
    Open("zephan_gain_chain.kd2");
    const std::vector<Contact*> free = FreeContacts(Viewport());
    auto& rules = Singleton<WireConnectivity>::Instance();
    Contact *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    std::string refusal;
    for (Contact* x : free)
        for (Contact* y : free) {
            if (x == y || x->GetOwner() == y->GetOwner())
                continue;
            const std::string why = rules.CheckConnection({x, y});
            if (why.empty() && !a) {
                a = x;
                b = y;
            } else if (!why.empty() && !c) {
                c = x;
                d = y;
                refusal = why;
            }
        }
    ASSERT_NE(a, nullptr) << "two free contacts that may be joined";
    ASSERT_NE(c, nullptr) << "two free contacts that may not";
    const size_t wires = Sheet().GetWires().size();

    // Refused: the rules' text on the status bar, no highlight, nothing made.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(*c));
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_NE(dynamic_cast<WireState*>(View().GetState()), nullptr) << "a press on a free contact";
    QTest::mouseMove(Viewport(), CentreOf(*d) + QPoint(3, 0));
    QTest::mouseMove(Viewport(), CentreOf(*d));
    EXPECT_EQ(Status(), refusal);
    EXPECT_FALSE(d->IsHighlighted());
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(*d));
    QApplication::processEvents();
    EXPECT_EQ(Sheet().GetWires().size(), wires);
    EXPECT_EQ(dynamic_cast<WireState*>(View().GetState()), nullptr) << "one shot: back to editing";

    // Made: a click on each contact.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(*a));
    QApplication::processEvents();
    QApplication::processEvents();
    QTest::mouseMove(Viewport(), CentreOf(*b) + QPoint(3, 0));
    QTest::mouseMove(Viewport(), CentreOf(*b));
    EXPECT_EQ(Status(), "Place wires using click and drag operations.");
    EXPECT_TRUE(b->IsHighlighted());
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(*b));
    QApplication::processEvents();
    ASSERT_EQ(Sheet().GetWires().size(), wires + 1);
    auto* made = dynamic_cast<CompoundWire*>(a->GetCachedConnection());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, b->GetCachedConnection());
    EXPECT_NE(made->GetMeshIndex(), -1);
    EXPECT_FALSE(b->IsHighlighted());
    EXPECT_TRUE(m_app->Document()->IsModified());
}

TEST_F(EditingTest, InsertNewCamFollowsThePointerIntoAChipOrGoesWithEsc) {
    Open("zephan_gain_chain.kd2");
    m_app->GetPreferences().camShowDialog = 0;
    chip* c = Chips().front();
    CommandTable& commands = m_app->Commands();
    commands.UpdateStates();
    ASSERT_TRUE(commands.Action(ID_INSERT_NEW_CAM)->isEnabled()) << "a chip exists";
    // The CAM browser's row of GainInv, created for the chip's family.
    const std::vector<std::string> chooseGainInv = {"fill camList GainInv", "dialog Create CAM"};
    const size_t before = PlainCams().size();
    Records().SetScript(chooseGainInv);
    ASSERT_TRUE(commands.Execute(ID_INSERT_NEW_CAM));
    ASSERT_EQ(PlainCams().size(), before + 1);
    CAMg* added = nullptr;
    for (CAMg* cam : PlainCams())
        if (cam->GetOwner() == nullptr)
            added = cam;
    ASSERT_NE(added, nullptr) << "not in a chip while it follows the pointer";
    ASSERT_NE(Singleton<CommandManager>::Instance().GetPending(), nullptr);
    // It waits off the sheet, so that it shows only where it is dropped.
    const IRect r = added->GetSymbolExtent();
    const QPoint centre = CentreOf(r);
    EXPECT_LT(r.right, 0);
    EXPECT_LT(r.bottom, 0);
    // A free place inside the chip, found by the placement check.
    int l = 0, t = 0, cr = 0, cb = 0;
    c->GetDeviceRect(l, t, cr, cb);
    QPoint target;
    for (int y = t; y <= cb && target.isNull(); y += 10)
        for (int x = l; x <= cr && target.isNull(); x += 10) {
            if (!Selection().ValidateCamPlacement(added, x - centre.x(), y - centre.y(), false)
                     .empty())
                continue;
            const DPoint world = Sheet().GetLayer().DeviceToWorld(x, y, true);
            if (Singleton<ChipManager>::Instance().FindChip(ChipFromPoint(world)) == c)
                target = QPoint(x, y);
        }
    ASSERT_FALSE(target.isNull());
    QTest::mouseMove(Viewport(), centre + QPoint(5, 5));
    QTest::mouseMove(Viewport(), target);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, target);
    QApplication::processEvents();
    EXPECT_EQ(added->GetOwner(), c);
    int fl = 0, ft = 0, fr = 0, fb = 0;
    c->GetDeviceRect(fl, ft, fr, fb);
    QTest::mouseMove(Viewport(), QPoint(fr + 60, fb + 60)); // the empty sheet
    EXPECT_EQ(Status(), "For Help, Press F1") << "after the drop";
    EXPECT_TRUE(added->IsPlacedInChip());
    EXPECT_EQ(Singleton<CommandManager>::Instance().GetPending(), nullptr);
    EXPECT_EQ(Singleton<CommandManager>::Instance().GetHistorySize(), 1u);
    EXPECT_EQ(Singleton<CommandManager>::Instance().GetHistoryAt(0)->GetName(), "New CAM");

    // Esc while it follows the pointer: the CAM and the command go.
    Records().SetScript(chooseGainInv);
    ASSERT_TRUE(commands.Execute(ID_INSERT_NEW_CAM));
    ASSERT_EQ(PlainCams().size(), before + 2);
    commands.Execute(ID_END_STATE);
    QApplication::processEvents();
    EXPECT_EQ(PlainCams().size(), before + 1);
    EXPECT_EQ(Singleton<CommandManager>::Instance().GetPending(), nullptr);
    EXPECT_EQ(Singleton<CommandManager>::Instance().GetHistorySize(), 1u);
}

namespace {

// The cursor the view shows (setting it back to what it was).
int ShownCursor(SchematicSheet& sheet) {
    GrafUtil& layer = sheet.GetLayer();
    const int shown = layer.SetCursorResource(0);
    layer.SetCursorResource(shown);
    return shown;
}

// A contact shown on the view that the hover finds itself (no wire or label over it).
Contact* HoveredContact(ViewState& state, const std::vector<Contact*>& contacts) {
    for (Contact* c : contacts) {
        const QPoint p = CentreOf(*c);
        if (state.ObjectAt(p.x(), p.y(), 1) == c)
            return c;
    }
    return nullptr;
}

} // namespace

TEST_F(EditingTest, HoveringSaysWhatAClickOrADragDoes) {
    Open("zephan_gain_chain.kd2");
    ViewState* edit = View().GetState();
    ASSERT_NE(dynamic_cast<EditState*>(edit), nullptr);
    std::vector<Contact*> onCams; // not on IO cells, whose bodies show the arrow
    for (Contact* c : FreeContacts(Viewport()))
        if (c->GetOwner() && c->GetOwner()->GetObjectType() == kObjectCam)
            onCams.push_back(c);
    Contact* free = HoveredContact(*edit, onCams);
    ASSERT_NE(free, nullptr) << "a free contact of a CAM with nothing over it";
    QTest::mouseMove(Viewport(), CentreOf(*free));
    EXPECT_TRUE(free->IsHighlighted());
    EXPECT_EQ(Status(), "Click here to connect wire.");
    EXPECT_EQ(ShownCursor(Sheet()), 1011);

    // Over a CAM's body: a drag moves it; with Control a click adds it.
    CAMg* cam = dynamic_cast<CAMg*>(free->GetOwner());
    ASSERT_NE(cam, nullptr);
    const QPoint body = CentreOf(cam->GetSymbolExtent());
    ASSERT_EQ(edit->ObjectAt(body.x(), body.y(), 1), cam);
    QTest::mouseMove(Viewport(), body);
    EXPECT_FALSE(free->IsHighlighted()) << "the contact's hover look goes";
    EXPECT_EQ(Status(), "Use mouse to drag object in workspace");
    EXPECT_EQ(ShownCursor(Sheet()), 1127);
    QMouseEvent withControl(QEvent::MouseMove, QPointF(body + QPoint(1, 0)),
                            Viewport()->mapToGlobal(QPointF(body + QPoint(1, 0))), Qt::NoButton,
                            Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(Viewport(), &withControl);
    EXPECT_EQ(Status(), "Select multiple objects with left mouse button");
    EXPECT_EQ(ShownCursor(Sheet()), 1057);

    // Back over the contact, then over empty sheet: the arrow and the idle text.
    QTest::mouseMove(Viewport(), CentreOf(*free));
    EXPECT_TRUE(free->IsHighlighted());
    QPoint empty;
    for (int x = 5; x < Viewport()->width() && empty.isNull(); x += 7)
        if (!edit->ObjectAt(x, 5, 1))
            empty = QPoint(x, 5);
    ASSERT_FALSE(empty.isNull());
    QTest::mouseMove(Viewport(), empty);
    EXPECT_FALSE(free->IsHighlighted());
    EXPECT_EQ(Status(), "For Help, Press F1");
    EXPECT_EQ(ShownCursor(Sheet()), EditState::kCursorArrow);
}

TEST_F(EditingTest, AWireEndingOnAWiredContactIsRefusedWithAText) {
    Open("zephan_gain_chain.kd2");
    auto& rules = Singleton<WireConnectivity>::Instance();
    const std::vector<Contact*> free = FreeContacts(Viewport());
    std::vector<Contact*> held;
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        for (const auto& c : (*it)->GetContacts()) {
            int l = 0, t = 0, r = 0, b = 0;
            c->GetDeviceRect(l, t, r, b);
            if (c->GetCachedConnection() && r > l && l > 0 && t > 0 && r < Viewport()->width() &&
                b < Viewport()->height())
                held.push_back(c.get());
        }
    // A free contact whose wire to the wired one the rules would allow.
    Contact *from = nullptr, *to = nullptr;
    for (Contact* h : held)
        for (Contact* f : free) {
            if (from || f->GetOwner() == h->GetOwner())
                continue;
            std::vector<Contact*> net;
            Singleton<WireMeshManager>::Instance().GetContactsOfMesh(
                h->GetCachedConnection()->GetMeshIndex(), net);
            net.push_back(f);
            if (rules.CheckConnection(net).empty()) {
                from = f;
                to = h;
            }
        }
    ASSERT_NE(from, nullptr) << "a free and a wired contact that the rules would join";
    const size_t wires = Sheet().GetWires().size();
    CompoundWire* itsWire = dynamic_cast<CompoundWire*>(to->GetCachedConnection());

    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(*from));
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_NE(dynamic_cast<WireState*>(View().GetState()), nullptr);
    QTest::mouseMove(Viewport(), CentreOf(*to) + QPoint(3, 0));
    QTest::mouseMove(Viewport(), CentreOf(*to));
    EXPECT_EQ(Status(), "The contact already holds a wire. Connect to its wire instead.");
    EXPECT_FALSE(to->IsHighlighted());
    EXPECT_EQ(ShownCursor(Sheet()), WireState::kCursorNoEntry);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(*to));
    QApplication::processEvents();
    EXPECT_EQ(Sheet().GetWires().size(), wires) << "nothing made";
    EXPECT_EQ(to->GetCachedConnection(), itsWire);
    EXPECT_EQ(from->GetCachedConnection(), nullptr);
    EXPECT_EQ(dynamic_cast<WireState*>(View().GetState()), nullptr) << "one shot: back to editing";
}
