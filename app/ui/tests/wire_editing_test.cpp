// Editing wires and probes through KD20's window (offscreen): a wire segment
// dragged by its handle (and a refused place putting it back with the error
// sound), the wire commands of the wire's menu and of Edit > Edit Selected
// Wire(s), and placed probes dragged to other contacts; the saved circuit
// keeps each change.
#include "app/ui/tests/ViewFixture.h"

#include "app/SelectionManager.h"
#include "app/WireState.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/KD20Commands.h"
#include "app/ui/SimulationUi.h"

#include "circuit/Contact.h"
#include "foundation/ui/CommandTable.h"
#include "simulator/ProbeSet.h"
#include "simulator/sigGen.h"
#include "wiring/CompoundWire.h"
#include "wiring/MeshLabel.h"
#include "wiring/WireMeshManager.h"

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

#include <algorithm>
#include <functional>
#include <map>

using namespace kd20;

namespace {

SelectionManager& Selection() {
    return Singleton<SelectionManager>::Instance();
}

WireMeshManager& Nets() {
    return Singleton<WireMeshManager>::Instance();
}

// What names a wire across a save and a reopen: its ends' owners and contacts.
std::string EndName(const CompoundWire& w, int end) {
    // A loose end gives "?", and an end on a node contact gives "node" whatever its owner is. Any
    // other end gives the owner's instance name, a dot and the contact's name, with "-" in place
    // of the instance name when the owner is not a CAMg.
    const Contact* c = w.GetEndContact(end);
    if (!c)
        return "?";
    if (c->GetContactType() == kNodeContactType)
        return "node";
    const Drawable* owner = c->GetOwner();
    const auto* cam = dynamic_cast<const CAMg*>(owner);
    return (cam ? cam->GetUserVisibleInstanceName() : std::string("-")) + "." + c->GetName();
}

// The two end names are sorted so that the key does not depend on which end the wire started from:
// ends "B.x" and "A.y" give "A.y~B.x" either way round. Keys need not be unique, since two wires
// that both run between nodes share "node~node".
std::string KeyOf(const CompoundWire& w) {
    std::string a = EndName(w, 0), b = EndName(w, 1);
    if (b < a)
        std::swap(a, b);
    return a + "~" + b;
}

} // namespace

// Drives the window through synthetic mouse events on the viewport and checks the wires, the nets
// and the status bar behind it. Points handed to the mouse helpers are viewport pixels, while
// route points are world coordinates, so Device() has to stand between the two.
class WireEditingTest : public ViewShellTest {
protected:
    std::string Status() { return m_app->MainFrame()->statusBar()->currentMessage().toStdString(); }
    // Queued events run before the painting, so work posted by the last mouse action is already
    // done when the sheet is drawn.
    void Repaint() {
        QApplication::processEvents();
        View().PaintSheet();
    }
    // The pointer travels in three moves instead of one jump. From (100, 50) to (100, 70) it
    // passes (104, 54) and (100, 60) before it reaches the target, and the button is released
    // there.
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(Viewport(), from + QPoint(4, 4));
        QTest::mouseMove(Viewport(), (from + to) / 2);
        QTest::mouseMove(Viewport(), to);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, to);
        Repaint();
    }
    // The menu is opened and answered inside this call, so the answer must be queued in Records()
    // beforehand.
    void RightClick(QPoint at) {
        QTest::mousePress(Viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(Viewport(), Qt::RightButton, {}, at);
        QApplication::processEvents(); // the chosen command is posted
        Repaint();
    }
    // The cast drops fractions, so the result may lie up to a pixel from the exact place.
    QPoint Device(const DPoint& world) {
        const IPoint p = Sheet().GetLayer().WorldToDevice(world, true);
        return QPoint(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Keeps a margin at the edges: in a viewport 800 pixels wide, x may run from 6 to 794.
    bool InView(QPoint p) {
        return p.x() > 5 && p.y() > 5 && p.x() < Viewport()->width() - 5 &&
               p.y() < Viewport()->height() - 5;
    }
    // A point of the wire that the hit test finds (on its route).
    QPoint PointOn(CompoundWire* w) {
        // Scans column by column on every second pixel, so the leftmost hit is returned.
        // FindSegmentAt() must give 0 because a press on a handle would start a segment drag
        // instead of picking the wire. When nothing is found the result is (-1, -1), which
        // InView() rejects.
        for (int x = 0; x < Viewport()->width(); x += 2)
            for (int y = 0; y < Viewport()->height(); y += 2)
                if (View().GetState()->WireAt(x, y) == w && w->FindSegmentAt(x, y) == 0)
                    return QPoint(x, y);
        return QPoint(-1, -1);
    }
    // The interior segments of the wire with a handle in the window.
    std::vector<int> Handles(CompoundWire* w) {
        std::vector<int> out;
        const auto& p = w->GetPoints();
        // The first and last segments are left out, as they hold the wire's ends: with 6 points, k
        // runs from 1 to 3, and with 3 points there is nothing to visit. Adding 2 on the left
        // instead of subtracting it on the right keeps the unsigned size from wrapping on very
        // short routes.
        for (std::size_t k = 1; k + 2 < p.size(); ++k) {
            const QPoint at = Device(DPoint((p[k].x + p[k + 1].x) / 2, (p[k].y + p[k + 1].y) / 2));
            // The hit test has the last word: a handle counts only if the wire itself reports a
            // segment at that pixel, so a press there can be expected to grab it.
            if (CompoundWire::HasHandle(p[k], p[k + 1]) && InView(at) &&
                w->FindSegmentAt(at.x(), at.y()) != 0)
                out.push_back(static_cast<int>(k));
        }
        return out;
    }
    // Uses the same midpoint as Handles(), so k should come from there. The points are read at the
    // time of the call, and a place computed before a segment moved no longer holds afterwards.
    QPoint HandleAt(CompoundWire* w, int k) {
        const auto& p = w->GetPoints();
        return Device(DPoint((p[k].x + p[k + 1].x) / 2, (p[k].y + p[k + 1].y) / 2));
    }
    // The routes are copies, so they can still be compared after the sheet has been reloaded.
    // Wires with equal keys share one entry, which ends up holding the route of the last of them.
    std::map<std::string, std::vector<DPoint>> Routes() {
        std::map<std::string, std::vector<DPoint>> routes;
        for (CompoundWire* w : Sheet().GetWires())
            routes[KeyOf(*w)] = w->GetPoints();
        return routes;
    }
    // Returns the first match in the sheet's order, or null. Tests use it to find a wire again
    // after a reopen instead of keeping the old pointer.
    CompoundWire* WireKeyed(const std::string& key) {
        for (CompoundWire* w : Sheet().GetWires())
            if (KeyOf(*w) == key)
                return w;
        return nullptr;
    }
    // Saves the circuit and opens the saved file again.
    void SaveAndReopen() {
        // An ASSERT that fails in here leaves only this helper and the calling test runs on, so
        // callers check what they look up afterwards. Names, keys and points needed for the
        // comparison must be copied before the call.
        const std::string saved = Path("saved.kd2");
        ASSERT_TRUE(View().SaveCircuit(saved)) << View().GetErrorText();
        // The edits are on disk by now, and with the flag cleared the document counts as
        // unmodified when the next one is opened over it.
        m_app->Document()->SetModifiedFlag(false);
        ASSERT_TRUE(m_app->Document()->OpenDocumentFile(saved, false));
        Repaint();
    }
};

TEST_F(WireEditingTest, ASegmentDraggedByItsHandleMovesAndTheSavedFileKeepsIt) {
    Open("zephan_gain_chain.kd2");
    // Over a wire its handles show; its body offers a wire from it.
    CompoundWire* first = nullptr;
    for (CompoundWire* w : Sheet().GetWires())
        if (!first && !Handles(w).empty())
            first = w;
    ASSERT_NE(first, nullptr);
    // PointOn() avoids the handles, so the hint expected here is the one for connecting a wire,
    // not the one for dragging a segment.
    QTest::mouseMove(Viewport(), PointOn(first));
    EXPECT_TRUE(first->GetEditMode());
    EXPECT_EQ(Status(), "Click here to connect wire.");
    QTest::mouseMove(Viewport(), QPoint(3, 3));
    EXPECT_FALSE(first->GetEditMode()) << "the handles go with the pointer";
    EXPECT_EQ(Status(), "For Help, Press F1");
    // A handle of a wire: the hover names the drag; a drag moves the segment
    // sideways to the first place that is free.
    CompoundWire* dragged = nullptr;
    std::vector<DPoint> before;
    for (CompoundWire* w : Sheet().GetWires()) {
        for (int k : Handles(w)) {
            const auto& p = w->GetPoints();
            // A segment moves only across its own direction: a horizontal one up and down, a
            // vertical one left and right. This decides both the hint expected and the axis of the
            // trial steps.
            const bool horizontal = CoordsEqual(p[k].y, p[k + 1].y, 1, 0);
            const QPoint at = HandleAt(w, k);
            QTest::mouseMove(Viewport(), at);
            EXPECT_EQ(Status(), horizontal ? "Drag wire segment up and down with mouse"
                                           : "Drag wire segment left and right with mouse");
            // Nearer places are tried first, on both sides. A refused drop puts the segment back,
            // so the same starting pixel still fits the next step.
            for (int step : {20, -20, 40, -40}) {
                before = w->GetPoints();
                const QPoint to = at + (horizontal ? QPoint(0, step) : QPoint(step, 0));
                if (!InView(to))
                    continue;
                Drag(at, to);
                // A changed route is the sign that the drop was accepted; a refused one leaves the
                // points equal to the copy taken just before.
                if (w->GetPoints() != before) {
                    dragged = w;
                    break;
                }
            }
            // Both outer loops must end here too, because the handles listed before the move no
            // longer match the wire.
            if (dragged)
                break;
        }
        if (dragged)
            break;
    }
    ASSERT_NE(dragged, nullptr) << "a segment that could move";
    EXPECT_TRUE(m_app->Document()->IsModified());
    EXPECT_FALSE(dragged->IsSegmentDragging());
    EXPECT_TRUE(dragged->IsRouted());
    for (int end = 0; end < 2; ++end)
        EXPECT_NE(dragged->GetEndContact(end), nullptr);
    // Key and points are copied now, since the wire is looked up anew after the reopen.
    const std::string key = KeyOf(*dragged);
    const std::vector<DPoint> moved = dragged->GetPoints();
    const auto routes = Routes();
    SaveAndReopen();
    // Both sides count distinct keys, not wires, because Routes() merges wires with equal keys.
    EXPECT_EQ(Routes().size(), routes.size());
    CompoundWire* again = WireKeyed(key);
    ASSERT_NE(again, nullptr) << key;
    // The sizes must agree before the loop indexes both routes in step.
    ASSERT_EQ(again->GetPoints().size(), moved.size());
    for (std::size_t i = 0; i < moved.size(); ++i) {
        EXPECT_NEAR(again->GetPoints()[i].x, moved[i].x, 1e-6) << i;
        EXPECT_NEAR(again->GetPoints()[i].y, moved[i].y, 1e-6) << i;
    }
}

// A vertical segment dragged onto a CAM is refused: the release puts it back
// and plays the error sound.
TEST_F(WireEditingTest, ASegmentDroppedOnACamGoesBackWithTheErrorSound) {
    Open("zephan_gain_chain.kd2");
    bool tried = false;
    for (CompoundWire* w : Sheet().GetWires()) {
        for (int k : Handles(w)) {
            const auto& p = w->GetPoints();
            if (!CoordsEqual(p[k].x, p[k + 1].x, 0, 0))
                continue; // a vertical segment
            const double top = std::min(p[k].y, p[k + 1].y), bottom = std::max(p[k].y, p[k + 1].y);
            for (CAMg* cam : PlainCams()) {
                const DRect r = cam->GetBounds();
                // Only a CAM whose vertical extent overlaps the segment's is of use, as the drag
                // goes straight sideways. A segment from y 10 to 30 skips a CAM from 40 to 60,
                // since 40 > 30. The CAM must also have the same owner as the wire.
                if (r.top > bottom || r.bottom < top || cam->GetOwner() != w->GetOwner())
                    continue;
                const QPoint at = HandleAt(w, k);
                // Only the x of the converted point is used, so the world y of 0 is arbitrary. The
                // y stays at the handle's height.
                const QPoint onto(Device(DPoint((r.left + r.right) / 2, 0)).x(), at.y());
                if (!InView(onto))
                    continue;
                const std::vector<DPoint> before = w->GetPoints();
                // Old records are dropped so that the error sound found below belongs to this
                // drag.
                Records().ClearRecords();
                Drag(at, onto);
                EXPECT_EQ(w->GetPoints(), before);
                EXPECT_TRUE(Contains(Records().RecordsStartingWith("sound "), "error.wav"));
                tried = true;
                break;
            }
            if (tried)
                break;
        }
        if (tried)
            break;
    }
    // Without this check the test would pass on a circuit where no segment and CAM fit together
    // and nothing was dragged.
    EXPECT_TRUE(tried) << "a vertical segment beside a CAM";
}

// Esc during a drag ends the state: the segment goes back, the wire shows.
TEST_F(WireEditingTest, EscDuringASegmentDragPutsTheSegmentBack) {
    Open("zephan_gain_chain.kd2");
    CompoundWire* w = nullptr;
    int k = 0;
    for (CompoundWire* x : Sheet().GetWires())
        if (!w && !Handles(x).empty()) {
            w = x;
            k = Handles(x).front();
        }
    ASSERT_NE(w, nullptr);
    const std::vector<DPoint> before = w->GetPoints();
    const QPoint at = HandleAt(w, k);
    // The steps of Drag() are spelled out here because the command has to arrive while the button
    // is still down.
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, at);
    QTest::mouseMove(Viewport(), at + QPoint(6, 6));
    QTest::mouseMove(Viewport(), at + QPoint(12, 12));
    // These two checks show that a drag is really under way and has already changed the route;
    // otherwise finding the old points later would prove nothing.
    ASSERT_TRUE(w->IsSegmentDragging());
    ASSERT_NE(w->GetPoints(), before);
    // The command is executed directly, with no key event sent.
    m_app->Commands().Execute(ID_END_STATE);
    QApplication::processEvents();
    EXPECT_FALSE(w->IsSegmentDragging());
    EXPECT_EQ(w->GetPoints(), before);
    // The button is still held after the state has ended. Its late release must not apply the move
    // that was given up.
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, at + QPoint(12, 12));
    EXPECT_EQ(w->GetPoints(), before);
}

TEST_F(WireEditingTest, TheWiresMenuCommandsChangeTheNetAndTheSavedFileKeepsThem) {
    Open("zephan_gain_chain.kd2");
    CompoundWire* w = Sheet().GetWires().front();
    // The net's index, its name and the wire's key are taken first: the index serves the checks
    // before the save, the name and key those after the reopen.
    const int net = w->GetMeshIndex();
    const std::string netName = Nets().GetMeshName(net);
    const std::string key = KeyOf(*w);
    const QPoint on = PointOn(w);
    ASSERT_TRUE(InView(on));
    // The wire is selected before its menu is opened, because the commands act on the selected
    // wires.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, on);
    ASSERT_TRUE(Selection().IsSelected(w));
    // The wire's own menu.
    Records().ClearRecords();
    Records().AddAnswer("menu Green");
    RightClick(on);
    const auto menus = Records().RecordsStartingWith("menu ");
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], "menu Wire Context Menu|Connect Wire|Reroute Wire|Wire Color|"
                        "Hide Wire Label|Chip Settings|Delete Wire -> Green");
    // The colour belongs to the net, so choosing it on one wire must recolour every wire of the
    // mesh as well as the mesh's own entry.
    for (CompoundWire* x : Nets().GetWiresOfMesh(net))
        EXPECT_EQ(x->GetColor(), kWireGreen);
    EXPECT_EQ(Nets().GetMeshColour(net), kWireGreen);
    EXPECT_TRUE(m_app->Document()->IsModified());
    // The route method, then the label.
    Records().AddAnswer("menu Straight Line");
    RightClick(on);
    // Method 0 is the straight line; the test of the Edit menu below sees 1 for a vertical start.
    EXPECT_EQ(w->GetRouteMethod(), 0);
    EXPECT_TRUE(w->IsRouted());
    Records().AddAnswer("menu Hide Wire Label");
    // The straight route may no longer pass through the earlier pixel, so a point on the wire is
    // looked for again.
    RightClick(PointOn(w));
    MeshLabel* label = Nets().GetMeshNameLabel(net);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->IsShown());

    SaveAndReopen();
    CompoundWire* again = WireKeyed(key);
    ASSERT_NE(again, nullptr) << key;
    EXPECT_EQ(again->GetRouteMethod(), 0);
    EXPECT_EQ(again->GetColor(), kWireGreen);
    // The net is reached through the reopened wire, so the test does not depend on the mesh index
    // surviving the reload.
    EXPECT_EQ(Nets().GetMeshName(again->GetMeshIndex()), netName);
    EXPECT_EQ(Nets().GetMeshColour(again->GetMeshIndex()), kWireGreen);
    EXPECT_FALSE(Nets().GetMeshNameLabel(again->GetMeshIndex())->IsShown());

    // Connect Wire starts a wire at the wire; Delete Wire deletes it.
    const QPoint there = PointOn(again);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, there);
    Records().AddAnswer("menu Connect Wire");
    RightClick(there);
    EXPECT_NE(dynamic_cast<WireState*>(View().GetState()), nullptr);
    // The wire state has to end before the next click, which is meant to select the wire and not
    // to go on drawing one.
    m_app->Commands().Execute(ID_END_STATE);
    QApplication::processEvents();
    const std::size_t count = Sheet().GetWires().size();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, there);
    ASSERT_TRUE(Selection().IsSelected(again));
    Records().AddAnswer("menu Delete Wire");
    RightClick(there);
    // The check asks only for fewer wires, not for exactly one less. From here on the deleted
    // wire's pointer must not be used.
    EXPECT_LT(Sheet().GetWires().size(), count);
    EXPECT_EQ(WireKeyed(key), nullptr);
}

// Edit > Edit Selected Wire(s): enabled with a wire selected; each command
// acts on every selected wire; "Other..." asks once.
TEST_F(WireEditingTest, TheEditMenusWireCommandsActOnEverySelectedWire) {
    Open("zephan_gain_chain.kd2");
    // Enabled states are refreshed by hand before they are read, here and again after the
    // selection has changed.
    m_app->Commands().UpdateStates();
    EXPECT_FALSE(m_app->Commands().Action(ID_WIRE_YELLOW)->isEnabled()) << "nothing selected";
    QMenu* wires = m_app->MainFrame()->WireMenu();
    ASSERT_NE(wires, nullptr);
    EXPECT_EQ(wires->title().toStdString(), "Edit Selected Wire(s)");
    // Two wires of two nets.
    CompoundWire* first = Sheet().GetWires().front();
    CompoundWire* second = nullptr;
    // The loop does not stop at a match, so the last wire on another net is taken. Two nets are
    // needed to show that a command reaches beyond the first wire's net.
    for (CompoundWire* w : Sheet().GetWires())
        if (w->GetMeshIndex() != first->GetMeshIndex())
            second = w;
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, PointOn(first));
    // Control adds the second wire to the selection; a plain click would replace the first.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ControlModifier, PointOn(second));
    ASSERT_EQ(Selection().GetTypeCount(kObjectCompoundWire), 2);
    m_app->Commands().UpdateStates();
    for (int id : {ID_WIRE_YELLOW, ID_WIRE_GREEN, ID_WIRE_BLUE, ID_WIRE_OTHER_COLOUR,
                   ID_WIRE_STRAIGHT_LINE, ID_WIRE_HORIZONTAL_START, ID_WIRE_VERTICAL_START,
                   ID_WIRE_TOGGLE_LABEL, ID_WIRE_REROUTE})
        EXPECT_TRUE(m_app->Commands().Action(id)->isEnabled()) << id;
    ASSERT_TRUE(m_app->Commands().Execute(ID_WIRE_YELLOW));
    EXPECT_EQ(Nets().GetMeshColour(first->GetMeshIndex()), kWireYellow);
    EXPECT_EQ(Nets().GetMeshColour(second->GetMeshIndex()), kWireYellow);
    ASSERT_TRUE(m_app->Commands().Execute(ID_WIRE_VERTICAL_START));
    EXPECT_EQ(first->GetRouteMethod(), 1);
    EXPECT_EQ(second->GetRouteMethod(), 1);
    // "Other...": one colour dialog, its colour on both nets.
    Singleton<WireColours>::Instance().customWireColour = 0x204060;
    // Clearing the records lets the count below cover this one command. Two wires on two nets must
    // still raise a single dialog.
    Records().ClearRecords();
    Records().AddAnswer("dialog OK");
    ASSERT_TRUE(m_app->Commands().Execute(ID_WIRE_OTHER_COLOUR));
    EXPECT_EQ(Records().RecordsStartingWith("dialog ").size(), 1u);
    EXPECT_EQ(Nets().GetMeshColour(first->GetMeshIndex()), 0x204060u);
    EXPECT_EQ(Nets().GetMeshColour(second->GetMeshIndex()), 0x204060u);
    // The menu's own item greys with its commands.
    QMenu* edit = nullptr;
    for (QAction* a : m_app->MainFrame()->menuBar()->actions())
        if (a->text() == "&Edit")
            edit = a->menu();
    ASSERT_NE(edit, nullptr);
    // The menu is never opened here, so its signal is emitted by hand to make the window refresh
    // the submenu's item. It is emitted again once the selection is empty.
    emit edit->aboutToShow();
    EXPECT_TRUE(wires->menuAction()->isEnabled());
    Selection().Clear();
    emit edit->aboutToShow();
    EXPECT_FALSE(wires->menuAction()->isEnabled());
    // The colours are shared by the whole process, so the custom colour set above is dropped
    // before other tests run.
    Singleton<WireColours>::Reset();
}

// The status-bar texts of the wire commands, as the string table gives them
// (38005 and 38008 have none; 38016 neither).
TEST_F(WireEditingTest, TheWireCommandsStatusTexts) {
    const std::pair<int, const char*> rows[] = {
        {38000, "Delete selected wire(s) from this circuit."},
        {38001, "Route selected wires horizontally out of the start node."},
        {38002, "Route selected wires vertically out of the start node."},
        {38003, "Route selected wires directly from start node to end node."},
        {38004, "Change selected wire(s) to green."},
        {38005, ""},
        {38006, "Change selected wire(s) to blue."},
        {38007, "Re-route the selected wire(s) in their current modes."},
        {38008, ""},
        {38009, "Choose custom color for wire."},
        {38016, ""},
    };
    // EXPECT_STREQ compares the characters and tells a null pointer from "", so a command without
    // a text must return an empty string.
    for (auto [id, tip] : rows)
        EXPECT_STREQ(CommandStatusTip(id), tip) << id;
    ASSERT_TRUE(Start({}));
    // This pass checks the text carried by each action. Ids for which there is no action are
    // skipped.
    for (auto [id, tip] : rows)
        if (QAction* a = m_app->Commands().Action(id)) {
            EXPECT_EQ(a->statusTip().toStdString(), tip) << id;
        }
}

namespace {
// Opens no menu: records every item of the wire's menu with its status-bar
// text, and what the status bar shows while the mouse is over "Delete Wire".
class MenuInspector : public TestModeFeedback {
public:
    // Only a reference to the bar is kept, so the bar must outlive the inspector.
    explicit MenuInspector(QStatusBar& bar) : m_bar(bar) {}
    int RunMenu(QMenu& menu, const QPoint&) override {
        // A std::function is used because the lambda calls itself for submenus. Items come out
        // depth first, so "Straight Line" follows directly after its parent "Reroute Wire".
        std::function<void(QMenu&)> walk = [&](QMenu& m) {
            for (QAction* a : m.actions()) {
                if (a->isSeparator())
                    continue;
                // The mnemonic mark is removed, and the bar character stays even without a status
                // text, giving entries such as "Yellow|".
                items.push_back(a->text().remove('&').toStdString() + "|" +
                                a->statusTip().toStdString());
                if (a->menu())
                    walk(*a->menu());
                else if (a->data().toInt() == 38000) {
                    // No pointer moves over the menu, so the hover is signalled by hand on the
                    // menu that holds the item. The bar is read at once, while the menu still
                    // counts as open.
                    emit m.hovered(a);
                    hovered = m_bar.currentMessage().toStdString();
                }
            }
        };
        walk(menu);
        // Zero reports that nothing was chosen, so no command follows and the wire stays as it
        // was.
        return 0;
    }
    std::vector<std::string> items;
    std::string hovered;

private:
    QStatusBar& m_bar;
};
} // namespace

TEST_F(WireEditingTest, TheWiresMenuShowsItsItemsStatusTextsAndNoCustomColourAtFirst) {
    // The reset comes before the circuit is opened, so a custom colour left by another test cannot
    // add an item to the list expected below.
    Singleton<WireColours>::Reset();
    Open("zephan_gain_chain.kd2");
    CompoundWire* w = Sheet().GetWires().front();
    const QPoint on = PointOn(w);
    ASSERT_TRUE(InView(on));
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, on);
    QStatusBar& bar = *m_app->MainFrame()->statusBar();
    // This marker makes it visible whether the earlier message returns after the menu's hover text
    // has replaced it.
    bar.showMessage("Before the menu");
    MenuInspector inspector(bar);
    InstallUiFeedback(&inspector);
    RightClick(on);
    // The inspector is a local object, so the application's own test feedback must be installed
    // again before it goes out of scope. No check that could leave the test early may stand
    // between the two installs.
    InstallUiFeedback(m_app->TestMode());
    EXPECT_EQ(inspector.items,
              (std::vector<std::string>{
                  "Connect Wire|", "Reroute Wire|",
                  "Straight Line|Route selected wires directly from start node to end node.",
                  "Horizontal Start|Route selected wires horizontally out of the start node.",
                  "Vertical Start|Route selected wires vertically out of the start node.",
                  "Wire Color|", "Yellow|", "Green|Change selected wire(s) to green.",
                  "Blue|Change selected wire(s) to blue.",
                  "Other...|Choose custom color for wire.", "Hide Wire Label|",
                  "Chip Settings|Settings of the active chip",
                  "Delete Wire|Delete selected wire(s) from this circuit."}));
    EXPECT_EQ(inspector.hovered, "Delete selected wire(s) from this circuit.");
    EXPECT_EQ(bar.currentMessage().toStdString(), "Before the menu") << "back when it closes";
}

class ProbeDragTest : public WireEditingTest {
protected:
    // The set is looked up from the current sheet on each call, so it is also the right one after
    // a reopen.
    ProbeSet& Probes() { return *ProbesOf(Sheet()); }
    static QPoint CentreOf(const IRect& r) {
        return QPoint(static_cast<int>((r.left + r.right) / 2),
                      static_cast<int>((r.top + r.bottom) / 2));
    }
    static QPoint ContactCentre(Contact* c) {
        int l = 0, t = 0, r = 0, b = 0;
        c->GetDeviceRect(l, t, r, b);
        return QPoint((l + r) / 2, (t + b) / 2);
    }
};

TEST_F(ProbeDragTest, AGeneratorDraggedToAnotherPinDrivesItAndTheFileKeepsIt) {
    Open("lowpass_filter.kd2");
    ASSERT_EQ(Probes().GetGeneratorCount(), 1);
    sProbe* probe = Probes().Generators().front();
    Contact* from = probe->GetConnectedDrawable();
    ASSERT_NE(from, nullptr);
    CAMg* other = CamNamed("InputCell2");
    ASSERT_NE(other, nullptr);
    Contact* to = nullptr;
    // There is no early exit, so the last contact that the generator accepts and does not already
    // drive is taken.
    for (const auto& c : other->GetContacts())
        if (probe->CanConnectTo(c.get()) && c.get() != from)
            to = c.get();
    ASSERT_NE(to, nullptr);
    // Pressed alone, it follows the pointer; its tip lights the pin up.
    const QPoint press = CentreOf(probe->GetBoundingRect());
    QTest::mouseMove(Viewport(), press);
    EXPECT_EQ(Status(), "Use mouse to drag object in workspace");
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, press);
    QTest::mouseMove(Viewport(), press + QPoint(4, 4));
    ASSERT_TRUE(m_app->Simulation().DragPicture()->isVisible()) << "its picture follows";
    // Asked for the pointer at (0, 0), the tip point is the tip's offset from the pointer.
    // Subtracting it puts the tip on the pin: for a pin at (200, 100) and an offset of (-6, 8),
    // the pointer goes to (206, 92).
    const IPoint tip = probe->GetDragTipPoint(0, 0);
    const QPoint at = ContactCentre(to) - QPoint(static_cast<int>(tip.x), static_cast<int>(tip.y));
    QTest::mouseMove(Viewport(), at);
    EXPECT_TRUE(to->IsHighlighted());
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, at);
    Repaint();
    EXPECT_FALSE(m_app->Simulation().DragPicture()->isVisible());
    EXPECT_FALSE(to->IsHighlighted());
    // Both ends of the link are checked: the new pin names the generator, the old one has let go
    // of it, and the count shows that it was moved and not copied.
    EXPECT_EQ(to->GetSourceProbe(), probe);
    EXPECT_EQ(from->GetSourceProbe(), nullptr);
    EXPECT_EQ(Probes().GetGeneratorCount(), 1);
    EXPECT_TRUE(m_app->Document()->IsModified());

    // Dropped on nothing it keeps its pin.
    const QPoint again = CentreOf(probe->GetBoundingRect());
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, again);
    QTest::mouseMove(Viewport(), again + QPoint(4, 4));
    QTest::mouseMove(Viewport(), QPoint(8, 8));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(8, 8));
    Repaint();
    EXPECT_EQ(to->GetSourceProbe(), probe);

    const std::string toName = to->GetName();
    SaveAndReopen();
    ASSERT_EQ(Probes().GetGeneratorCount(), 1);
    Contact* driven = Probes().Generators().front()->GetConnectedDrawable();
    ASSERT_NE(driven, nullptr);
    EXPECT_EQ(driven->GetName(), toName);
    EXPECT_EQ(dynamic_cast<CAMg*>(driven->GetOwner()), CamNamed("InputCell2"));
}

TEST_F(ProbeDragTest, AScopeProbeDraggedToAnotherContactWatchesIt) {
    Open("lowpass_filter.kd2");
    ASSERT_EQ(Probes().GetScopeCount(), 2);
    oProbe* probe = Probes().Scopes().front();
    Contact* from = probe->GetProbedDrawable();
    ASSERT_NE(from, nullptr);
    // A contact of a CAM on a chip that carries no probe.
    Contact* to = nullptr;
    for (CAMg* cam : PlainCams())
        for (const auto& c : cam->GetContacts())
            if (!to && c->GetScopeProbeId() == 0 && c->GetOwnerChip() && InView(ContactCentre(c.get())))
                to = c.get();
    ASSERT_NE(to, nullptr);
    const int channel = probe->GetChannel();
    const IRect box = probe->GetBoundingRect();
    const QPoint press = CentreOf(box);
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, press);
    QTest::mouseMove(Viewport(), press + QPoint(4, 4));
    // The tip: 2 pixels left of and 3 above the picture's lower left corner.
    const QPoint hot = press - QPoint(static_cast<int>(box.left), static_cast<int>(box.top));
    // The pointer keeps its offset within the picture, so the offset is added back and the tip's
    // place taken off. With the contact at (300, 200), an offset of (16, 16) and a size of 32, the
    // pointer goes to (318, 187). The picture's lower left corner is then at (302, 203) and its
    // tip at (300, 200).
    const QPoint at = ContactCentre(to) + QPoint(hot.x() + 2, hot.y() + 3 - probe->GetScaledSize());
    QTest::mouseMove(Viewport(), at);
    EXPECT_TRUE(to->IsHighlighted());
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, at);
    Repaint();
    EXPECT_FALSE(to->IsHighlighted());
    EXPECT_EQ(probe->GetProbedDrawable(), to);
    EXPECT_EQ(to->GetScopeProbeId(), probe->GetObjectId());
    EXPECT_EQ(from->GetScopeProbeId(), 0);
    EXPECT_EQ(probe->GetChannel(), channel) << "it keeps its channel";
    EXPECT_TRUE(m_app->Document()->IsModified());

    const std::string toName = to->GetName();
    const std::string camName = dynamic_cast<CAMg*>(to->GetOwner())->GetUserVisibleInstanceName();
    SaveAndReopen();
    bool found = false;
    // After the reopen the probe is recognised by its channel, as the old pointer belongs to the
    // earlier load.
    for (const auto& scope : Probes().Scopes())
        if (scope->GetChannel() == channel) {
            Contact* c = scope->GetProbedDrawable();
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->GetName(), toName);
            EXPECT_EQ(dynamic_cast<CAMg*>(c->GetOwner())->GetUserVisibleInstanceName(), camName);
            found = true;
        }
    // Without this the loop could match no channel and the checks inside it would be skipped
    // unnoticed.
    EXPECT_TRUE(found);
}

// A generator selected with another object: the menu of several objects
// offers "Change Signal Generator ..." with the generator's own states, and a
// waveform chosen there reaches the generator.
TEST_F(ProbeDragTest, TheMenuOfAGeneratorAndAnotherObjectChangesItsWaveform) {
    Open("lowpass_filter.kd2");
    ASSERT_EQ(Probes().GetGeneratorCount(), 1);
    sProbe* probe = Probes().Generators().front();
    CAMg* cell = CamNamed("InputCell2");
    ASSERT_NE(cell, nullptr);
    Selection().Clear();
    Selection().Select(probe);
    Selection().Select(cell);
    // The waveform asked for must differ from the present one, or the last check would hold with
    // no change made: a square wave becomes a triangle, anything else a square.
    const int wanted = probe->GetGenerator().waveformType == sigGen::kSquare ? sigGen::kTriangle
                                                                              : sigGen::kSquare;
    Records().ClearRecords();
    Records().SetScript({wanted == sigGen::kSquare ? "menu Square" : "menu Triangle"});
    const QPoint at = CentreOf(probe->GetBoundingRect());
    Selection().ShowContextMenu(at.x(), at.y());
    QApplication::processEvents(); // the chosen command is posted
    const auto menus = Records().RecordsStartingWith("menu ");
    ASSERT_EQ(menus.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix. The bar in front of the item names below ties each match to the start of an item.
    EXPECT_EQ(menus[0].rfind("menu Dynamic Context Menu|", 0), 0u) << menus[0];
    EXPECT_NE(menus[0].find("|Change Signal Generator ..."), std::string::npos) << menus[0];
    EXPECT_NE(menus[0].find("|Signal Generator Settings"), std::string::npos) << "one generator";
    EXPECT_EQ(probe->GetGenerator().waveformType, wanted);
}
