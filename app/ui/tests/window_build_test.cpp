// A circuit built only through KD20's window, offscreen: the default chip
// deleted, two chips placed with the chip-type command and a click, a CAM from
// the library dropped into each (the .cam file through the file dialog's
// seam), an output wired to an input through the IO cells of both chips, a
// forbidden connection refused with the rules' text; then saved, reopened and
// compared with the same circuit built through the model, saved and reopened.
#include "app/ui/tests/ViewFixture.h"

#include "app/CircuitBuilder.h"
#include "app/NewCamCommand.h"
#include "app/SelectionManager.h"
#include "app/ViewState.h"
#include "app/WireState.h"
#include "app/ui/EditCommands.h"
#include "app/ui/KD20Commands.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "document/CircuitFile.h"
#include "foundation/ui/CommandTable.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireConnectivity.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"

#include <QStatusBar>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

using namespace kd20;

namespace {

const std::string kGainInv = KV_SOURCE_DIR "/Libraries/KorvaneZephan/GainInv.cam";

SelectionManager& Selection() {
    return Singleton<SelectionManager>::Instance();
}

std::vector<chip*> Chips() {
    return Singleton<ChipManager>::Instance().GetChips();
}

QPoint CentreOf(const IRect& r) {
    return QPoint(static_cast<int>((r.left + r.right) / 2),
                  static_cast<int>((r.top + r.bottom) / 2));
}

QPoint CentreOf(const Contact& c) {
    int l = 0, t = 0, r = 0, b = 0;
    c.GetDeviceRect(l, t, r, b);
    return QPoint((l + r) / 2, (t + b) / 2);
}

// The contact of the CAM of that type, or null.
Contact* ContactOfType(CAMg& cam, int type) {
    for (const auto& c : cam.GetContacts())
        if (c->GetContactType() == type)
            return c.get();
    return nullptr;
}

// The net of the wire that the contact holds; -1 for none.
int NetOf(const Contact* c) {
    Drawable* held = c ? c->GetCachedConnection() : nullptr;
    return held ? held->GetMeshIndex() : -1;
}

// What a circuit is, in lines that do not depend on object ids: chips with
// their settings, CAMs with their chip, place and netlist, each wire by its
// two ends and net name, the wires that share a net. Sorted, so the order of
// creation does not count.
std::string Fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

std::string ContactName(const Contact* c) {
    if (!c)
        return "(none)";
    auto* owner = dynamic_cast<CAMg*>(c->GetOwner());
    const std::string ownerName = owner ? owner->GetUserVisibleInstanceName() : "?";
    chip* ownerChip = owner ? owner->GetOwnerChip() : nullptr;
    return (ownerChip ? ownerChip->GetName() + "/" : "") + ownerName + "." + c->GetName();
}

std::vector<std::string> Describe(SchematicSheet& sheet) {
    std::vector<std::string> lines;
    for (chip* c : Chips())
        lines.push_back("chip " + c->GetName() + " " + GetChipTypeName(c->GetChipType()) + " at " +
                        Fixed(c->GetPosition().x) + "," + Fixed(c->GetPosition().y) + " ids " +
                        std::to_string(c->GetID1()) + "/" + std::to_string(c->GetID2()) +
                        " order " + std::to_string(c->GetLoadOrder()) + " master " +
                        Fixed(c->GetZephanMasterClockFrequency()));
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it) {
        CAMg* cam = *it;
        chip* owner = cam->GetOwnerChip();
        std::string line = (cam->GetObjectType() == kObjectIOCell ? "cell " : "cam ") +
                           cam->GetUserVisibleInstanceName() + " " + cam->GetModuleId() + " on " +
                           (owner ? owner->GetName() : "none") + " placed " +
                           std::to_string(cam->IsPlacedInChip() ? 1 : 0);
        if (cam->GetObjectType() == kObjectCam)
            line += " at " + Fixed(cam->GetPosition().x) + "," + Fixed(cam->GetPosition().y) +
                    " netlist " + cam->GetCurrentNetlistName();
        lines.push_back(line);
    }
    auto& nets = Singleton<WireMeshManager>::Instance();
    std::map<int, std::vector<std::string>> byNet;
    for (CompoundWire* w : sheet.GetWires()) {
        std::string a = ContactName(w->GetEndContact(0)), b = ContactName(w->GetEndContact(1));
        if (b < a)
            std::swap(a, b);
        lines.push_back("wire " + a + " - " + b + " net " + nets.GetMeshName(w->GetMeshIndex()));
        byNet[w->GetMeshIndex()].push_back(a + " - " + b);
    }
    // Which wires share a net.
    for (auto& [net, members] : byNet) {
        std::sort(members.begin(), members.end());
        std::string line = "net";
        for (const std::string& m : members)
            line += " [" + m + "]";
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

class WindowBuildTest : public ViewShellTest {
protected:
    std::string Status() { return m_app->MainFrame()->statusBar()->currentMessage().toStdString(); }
    CommandTable& Commands() { return m_app->Commands(); }

    // KD20 on a new circuit, its default chip deleted through the window.
    void StartEmpty() {
        ASSERT_TRUE(Start({}));
        m_app->MainFrame()->resize(1280, 960);
        m_app->GetPreferences().camShowDialog = 0;
        QApplication::processEvents();
        View().PaintSheet();
        ASSERT_EQ(Chips().size(), 1u);
        Records().SetScript({"yes"});
        QTest::keyClick(Viewport(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Viewport(), Qt::Key_Delete);
        QApplication::processEvents();
        ASSERT_TRUE(Chips().empty());
        ASSERT_TRUE(Singleton<CAMManager>::Instance().GetCount() == 0);
        View().PaintSheet();
    }
    // A chip of the part placed with its top-left corner at the click.
    chip* PlaceChip(const char* part, QPoint at) {
        const size_t before = Chips().size();
        EXPECT_TRUE(Commands().Execute(ID_CHIP_TYPE_FIRST + GetChipTypeFromName(part)));
        EXPECT_EQ(Chips().size(), before + 1);
        chip* added = nullptr;
        for (chip* c : Chips())
            if (!added || c->GetObjectId() > added->GetObjectId())
                added = c;
        QTest::mouseMove(Viewport(), at + QPoint(-5, 0));
        QTest::mouseMove(Viewport(), at);
        EXPECT_EQ(Status(), "Place selection with mouse.");
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        View().PaintSheet();
        return added;
    }
    // A new CAM from the file, dropped with its symbol's centre at a free
    // place of the chip near its middle; null when it was not placed.
    CAMg* PlaceCam(const std::string& path, chip* into, QPoint* dropped = nullptr) {
        std::set<CAMg*> before;
        for (CAMg* cam : PlainCams())
            before.insert(cam);
        if (!InsertCamFile(*m_app, path))
            return nullptr;
        CAMg* added = nullptr;
        for (CAMg* cam : PlainCams())
            if (!before.count(cam))
                added = cam;
        if (!added)
            return nullptr;
        int l = 0, t = 0, r = 0, b = 0;
        into->GetDeviceRect(l, t, r, b);
        const QPoint middle((l + r) / 2, (t + b) / 2);
        const QPoint centre = CentreOf(added->GetSymbolExtent());
        QPoint target(-1, -1);
        for (int ring = 0; ring <= 200 && target.x() < 0; ring += 10)
            for (int dy = -ring; dy <= ring && target.x() < 0; dy += 10)
                for (int dx = -ring; dx <= ring && target.x() < 0; dx += 10) {
                    const QPoint p = middle + QPoint(dx, dy);
                    const QPoint d = p - centre;
                    if (!Selection().ValidateCamPlacement(added, d.x(), d.y(), false).empty())
                        continue;
                    const DPoint world = Sheet().GetLayer().DeviceToWorld(p.x(), p.y(), true);
                    if (Singleton<ChipManager>::Instance().FindChip(ChipFromPoint(world)) == into)
                        target = p;
                }
        if (target.x() < 0)
            return nullptr;
        QTest::mouseMove(Viewport(), centre + QPoint(5, 5));
        QTest::mouseMove(Viewport(), target);
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, target);
        QApplication::processEvents();
        View().PaintSheet();
        if (dropped)
            *dropped = target;
        return added->GetOwner() == into ? added : nullptr;
    }
    // A wire drawn from a wire's body (a press there and a drag) to the
    // contact clicked next: a junction node on the pressed wire, where it was
    // pressed (a quarter along its longest interior segment, else the first
    // point of it that the hit test finds).
    std::string DrawWireFrom(CompoundWire* w, Contact* b) {
        QPoint on(-1, -1);
        const std::vector<DPoint>& p = w->GetPoints();
        std::size_t longest = 0;
        for (std::size_t k = 1; k + 2 < p.size(); ++k)
            if (!longest ||
                PointDistance(p[k], p[k + 1]) > PointDistance(p[longest], p[longest + 1]))
                longest = k;
        if (longest) {
            const IPoint q =
                Sheet().GetLayer().WorldToDevice(p[longest] + (p[longest + 1] - p[longest]) * 0.25);
            const int x = static_cast<int>(q.x), y = static_cast<int>(q.y);
            if (View().GetState()->WireAt(x, y) == w && w->FindSegmentAt(x, y) == 0)
                on = QPoint(x, y);
        }
        for (int x = 0; x < Viewport()->width() && on.x() < 0; x += 2)
            for (int y = 0; y < Viewport()->height() && on.x() < 0; y += 2)
                if (View().GetState()->WireAt(x, y) == w && w->FindSegmentAt(x, y) == 0)
                    on = QPoint(x, y);
        EXPECT_NE(on, QPoint(-1, -1)) << "a point of the wire's body";
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, on);
        QTest::mouseMove(Viewport(), on + QPoint(8, 8));
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_NE(dynamic_cast<WireState*>(View().GetState()), nullptr);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, on + QPoint(8, 8));
        return EndWireOn(b);
    }
    // The wire being drawn ends with a click on the contact; the status text
    // while the pointer was over it.
    std::string EndWireOn(Contact* b) {
        QTest::mouseMove(Viewport(), CentreOf(*b) + QPoint(3, 0));
        QTest::mouseMove(Viewport(), CentreOf(*b));
        const std::string status = Status();
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(*b));
        QApplication::processEvents();
        View().PaintSheet();
        return status;
    }
    // A click on each contact; the status text while over the second.
    std::string DrawWire(Contact* a, Contact* b) {
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(*a));
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_NE(dynamic_cast<WireState*>(View().GetState()), nullptr);
        return EndWireOn(b);
    }
    // Two first-family chips side by side, a GainInv dropped into each, the
    // first one's output wired through the first chip's output cell to the
    // second chip's input cell and on into the second one.
    void BuildTwoChips() {
        StartEmpty();
        first = PlaceChip("KV641R4", QPoint(60, 60));
        ASSERT_NE(first, nullptr);
        int l = 0, t = 0, r = 0, b = 0;
        first->GetDeviceRect(l, t, r, b);
        EXPECT_EQ(std::min(l, r), 60) << "its corner at the click";
        EXPECT_EQ(std::min(t, b), 60);
        second = PlaceChip("KV641R4", QPoint(std::max(l, r) + 100, 60));
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(Chips().size(), 2u);

        QPoint drop1, drop2;
        gain1 = PlaceCam(kGainInv, first, &drop1);
        ASSERT_NE(gain1, nullptr);
        gain2 = PlaceCam(kGainInv, second, &drop2);
        ASSERT_NE(gain2, nullptr);
        EXPECT_EQ(CentreOf(gain1->GetSymbolExtent()), drop1) << "the symbol's centre at the click";
        EXPECT_EQ(CentreOf(gain2->GetSymbolExtent()), drop2);
        EXPECT_TRUE(gain1->IsPlacedInChip());
        EXPECT_TRUE(gain2->IsPlacedInChip());
        EXPECT_EQ(gain1->GetUserVisibleInstanceName(), "GainInv1");
        EXPECT_EQ(gain2->GetUserVisibleInstanceName(), "GainInv2");

        CAMg* in1 = FindIOCell(*first, "InputCell1");
        CAMg* out1 = FindIOCell(*first, "OutputCell1");
        CAMg* in2 = FindIOCell(*second, "InputCell1");
        ASSERT_TRUE(in1 && out1 && in2);
        gain1In = ContactOfType(*gain1, 0);
        gain1Out = ContactOfType(*gain1, 10);
        Contact* gain2In = ContactOfType(*gain2, 0);
        ASSERT_TRUE(gain1In && gain1Out && gain2In);
        linkOut = PinOf(*out1, "Vpin");
        linkIn = PinOf(*in2, "Vpin");
        const struct {
            Contact* a;
            Contact* b;
        } wires[] = {{PinOf(*in1, "Vout"), gain1In},
                     {gain1Out, PinOf(*out1, "Vin")},
                     {linkOut, linkIn},
                     {PinOf(*in2, "Vout"), gain2In}};
        for (const auto& w : wires) {
            const size_t before = Sheet().GetWires().size();
            EXPECT_EQ(DrawWire(w.a, w.b), "Place wires using click and drag operations.")
                << ContactName(w.a) << " - " << ContactName(w.b);
            ASSERT_EQ(Sheet().GetWires().size(), before + 1)
                << ContactName(w.a) << " - " << ContactName(w.b);
        }
        EXPECT_NE(NetOf(linkOut), -1);
        EXPECT_EQ(NetOf(linkOut), NetOf(linkIn)) << "one net across the chips";
        EXPECT_EQ(NetOf(gain1Out), NetOf(PinOf(*out1, "Vin")));
        EXPECT_NE(NetOf(gain1Out), NetOf(gain1In));
    }

    chip* first = nullptr;
    chip* second = nullptr;
    CAMg* gain1 = nullptr;
    CAMg* gain2 = nullptr;
    Contact* gain1In = nullptr;
    Contact* gain1Out = nullptr;
    Contact* linkOut = nullptr; // the first chip's output pin
    Contact* linkIn = nullptr;  // the second chip's input pin
};

TEST_F(WindowBuildTest, ACircuitBuiltThroughTheWindowEqualsTheModelsOwn) {
    BuildTwoChips();
    ASSERT_FALSE(HasFatalFailure());
    const DPoint firstAt = first->GetPosition(), secondAt = second->GetPosition();

    // Forbidden connections: refused with the rules' text, no wire.
    Contact* gain2Out = ContactOfType(*gain2, 10);
    ASSERT_NE(gain2Out, nullptr);
    // A free contact of the first chip that the view shows and the hover finds itself.
    Contact* across = nullptr;
    for (CAMg* cam : {gain1, FindIOCell(*first, "InputCell2"), FindIOCell(*first, "OutputCell2")})
        for (size_t i = 0; cam && i < cam->GetContacts().size(); ++i) {
            const auto& c = cam->GetContacts()[i];
            const QPoint p = CentreOf(*c);
            if (!across && !c->GetCachedConnection() && p.x() > 0 && p.y() > 0 &&
                p.x() < Viewport()->width() && p.y() < Viewport()->height() &&
                View().GetState()->ObjectAt(p.x(), p.y(), 1) == c.get() &&
                Singleton<WireConnectivity>::Instance().CheckConnection({gain2Out, c.get()}) ==
                    "Cannot wire across chip boundaries.")
                across = c.get();
        }
    ASSERT_NE(across, nullptr) << "a free contact of the first chip";
    const struct {
        Contact* from;
        Contact* to;
        const char* text;
    } refused[] = {
        {gain2Out, across, "Cannot wire across chip boundaries."},
        {gain2Out, gain1In, "The contact already holds a wire. Connect to its wire instead."},
        {gain2Out, PinOf(*FindIOCell(*second, "InputCell2"), "Vout"),
         "Cannot connect more than one output contact to the same equipotential."},
    };
    for (const auto& row : refused) {
        const size_t made = Sheet().GetWires().size();
        EXPECT_EQ(DrawWire(row.from, row.to), row.text);
        EXPECT_EQ(Sheet().GetWires().size(), made) << row.text;
        EXPECT_FALSE(row.to->IsHighlighted()) << row.text;
        EXPECT_EQ(dynamic_cast<WireState*>(View().GetState()), nullptr) << row.text;
    }

    // Saved and reopened.
    const std::string windowFile = Path("window.kd2");
    ASSERT_TRUE(View().SaveCircuit(windowFile)) << View().GetErrorText();
    const std::vector<std::string> gainNames = {gain1->GetUserVisibleInstanceName(),
                                                gain2->GetUserVisibleInstanceName()};
    const DPoint gain1At = gain1->GetPosition(), gain2At = gain2->GetPosition();
    const std::string pinIn = gain1In->GetName(), pinOut = gain1Out->GetName();
    m_app->Document()->SetModifiedFlag(false); // saved
    ASSERT_TRUE(m_app->Document()->OpenDocumentFile(windowFile, false)) << Boxes().size();
    const std::vector<std::string> fromWindow = Describe(Sheet());

    // The same through the model: new circuit, the chips, CAMs and wires.
    SchematicSheet& sheet = Sheet();
    sheet.ResetForNewCircuit();
    chip* c1 = sheet.NewChipAt(GetChipTypeFromName("KV641R4"), firstAt.x, firstAt.y);
    chip* c2 = sheet.NewChipAt(GetChipTypeFromName("KV641R4"), secondAt.x, secondAt.y);
    c1->SetActive(true);
    CAMg* m1 = AddCamFromFile(sheet, *c1, kGainInv, gain1At.x, gain1At.y, gainNames[0]);
    CAMg* m2 = AddCamFromFile(sheet, *c2, kGainInv, gain2At.x, gain2At.y, gainNames[1]);
    Connect(PinOf(*FindIOCell(*c1, "InputCell1"), "Vout"), PinOf(*m1, pinIn));
    Connect(PinOf(*m1, pinOut), PinOf(*FindIOCell(*c1, "OutputCell1"), "Vin"));
    Connect(PinOf(*FindIOCell(*c1, "OutputCell1"), "Vpin"),
            PinOf(*FindIOCell(*c2, "InputCell1"), "Vpin"));
    Connect(PinOf(*FindIOCell(*c2, "InputCell1"), "Vout"), PinOf(*m2, pinIn));
    const std::string modelFile = Path("model.kd2");
    ASSERT_TRUE(View().SaveCircuit(modelFile)) << View().GetErrorText();
    m_app->Document()->SetModifiedFlag(false); // saved
    ASSERT_TRUE(m_app->Document()->OpenDocumentFile(modelFile, false)) << Boxes().size();
    const std::vector<std::string> fromModel = Describe(Sheet());

    EXPECT_EQ(fromWindow, fromModel);
    EXPECT_EQ(fromWindow.size(), 2u + 2u + 2u * 8u + 4u + 4u) << "chips, CAMs, cells, wires, nets";
}

namespace {

// A device offset by which the CAM may move and land in the chip; (0, 0)
// when there is none.
QPoint OffsetInto(SchematicSheet& sheet, CAMg* cam, chip* into) {
    const QPoint centre = CentreOf(cam->GetSymbolExtent());
    int l = 0, t = 0, r = 0, b = 0;
    into->GetDeviceRect(l, t, r, b);
    const QPoint middle((l + r) / 2, (t + b) / 2);
    for (int ring = 0; ring <= 200; ring += 10)
        for (int dy = -ring; dy <= ring; dy += 10)
            for (int dx = -ring; dx <= ring; dx += 10) {
                const QPoint d = middle + QPoint(dx, dy) - centre;
                if (!Selection().ValidateCamPlacement(cam, d.x(), d.y(), false).empty())
                    continue;
                const DPoint world =
                    sheet.GetLayer().DeviceToWorld(middle.x() + dx, middle.y() + dy, true);
                if (Singleton<ChipManager>::Instance().FindChip(ChipFromPoint(world)) == into)
                    return d;
            }
    return QPoint();
}

} // namespace

// A CAM selected by a rubber band moves into the other chip of its family;
// into a chip of the other family it is refused with the reason, and onto
// another CAM with the placement's text; a refused drop leaves it where it was.
TEST_F(WindowBuildTest, ASelectionMovesAcrossChipsOrIsRefused) {
    BuildTwoChips();
    ASSERT_FALSE(HasFatalFailure());
    int l = 0, t = 0, r = 0, b = 0;
    first->GetDeviceRect(l, t, r, b);
    chip* nimb = PlaceChip("KV672R4", QPoint(60, std::max(t, b) + 120));
    ASSERT_NE(nimb, nullptr);
    ASSERT_EQ(Chips().size(), 3u);

    // A band wholly around the second CAM selects it alone.
    const IRect extent = gain2->GetSymbolExtent();
    const QPoint from(static_cast<int>(extent.left) - 6, static_cast<int>(extent.top) - 6);
    const QPoint to(static_cast<int>(extent.right) + 6, static_cast<int>(extent.bottom) + 6);
    ASSERT_EQ(View().GetState()->ObjectAt(from.x(), from.y(), 0), second) << "the band starts on the chip";
    auto drag = [&](QPoint a, QPoint z, bool release = true) {
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, a);
        QTest::mouseMove(Viewport(), a + QPoint(4, 4));
        QTest::mouseMove(Viewport(), (a + z) / 2);
        QTest::mouseMove(Viewport(), z);
        if (release)
            QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, z);
        QApplication::processEvents();
        View().PaintSheet();
    };
    drag(from, to);
    ASSERT_EQ(Selection().GetCount(), 1);
    ASSERT_TRUE(Selection().IsSelected(gain2));

    // Into the first chip: it goes, with its resources.
    const QPoint across = OffsetInto(Sheet(), gain2, first);
    ASSERT_NE(across, QPoint()) << "room in the first chip";
    const QPoint at = CentreOf(gain2->GetSymbolExtent());
    drag(at, at + across, false);
    EXPECT_EQ(Status(), "Place selection with mouse.");
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, at + across);
    QApplication::processEvents();
    View().PaintSheet();
    EXPECT_EQ(gain2->GetOwner(), first);
    EXPECT_TRUE(gain2->IsPlacedInChip());
    EXPECT_EQ(CentreOf(gain2->GetSymbolExtent()), at + across);

    // Into the second family's chip: refused, it stays.
    const DPoint kept = gain2->GetPosition();
    int nl = 0, nt = 0, nr = 0, nb = 0;
    nimb->GetDeviceRect(nl, nt, nr, nb);
    const QPoint now = CentreOf(gain2->GetSymbolExtent());
    const QPoint intoNimb((nl + nr) / 2, (nt + nb) / 2);
    drag(now, intoNimb, false);
    EXPECT_EQ(Status(), "A similar CAM may exist in a different chip library.  This CAM is not "
                        "compatible with chip 'KV672R4'.");
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, intoNimb);
    QApplication::processEvents();
    EXPECT_EQ(gain2->GetPosition(), kept);
    EXPECT_EQ(gain2->GetOwner(), first);

    // Onto the other CAM: refused with the placement's text.
    View().PaintSheet();
    const QPoint onto = CentreOf(gain1->GetSymbolExtent());
    drag(CentreOf(gain2->GetSymbolExtent()), onto, false);
    EXPECT_EQ(Status(), "  Cannot place CAM 'GainInv2' on another CAM.");
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, onto);
    QApplication::processEvents();
    EXPECT_EQ(gain2->GetPosition(), kept);
}

// Two more inputs drawn from the link between the chips make two junction
// nodes; the wire between the nodes, selected with a click and deleted with
// Del, splits the net: the output pin with the input on its node's side, and
// the other node's two inputs, undriven, as a net of their own.
TEST_F(WindowBuildTest, DeletingTheWireBetweenTwoNodesSplitsTheNet) {
    BuildTwoChips();
    ASSERT_FALSE(HasFatalFailure());
    auto& nets = Singleton<WireMeshManager>::Instance();
    Contact* in2 = PinOf(*FindIOCell(*second, "InputCell2"), "Vpin");
    Contact* in3 = PinOf(*FindIOCell(*second, "InputCell3"), "Vpin");
    const size_t before = Sheet().GetWires().size();
    auto* link = dynamic_cast<CompoundWire*>(linkOut->GetCachedConnection());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(DrawWireFrom(link, in2), "Place wires using click and drag operations.");
    auto* branch = dynamic_cast<CompoundWire*>(in2->GetCachedConnection());
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(DrawWireFrom(branch, in3), "Place wires using click and drag operations.");
    ASSERT_EQ(Singleton<WireNodeManager>::Instance().GetCount(), 2u);
    ASSERT_EQ(Sheet().GetWires().size(), before + 4) << "two new wires, two split at the nodes";
    const int net = NetOf(linkOut);
    ASSERT_NE(net, -1);
    for (Contact* c : {linkIn, in2, in3})
        ASSERT_EQ(NetOf(c), net);

    // The wire whose two ends are the nodes, pressed on its route.
    CompoundWire* between = nullptr;
    for (CompoundWire* w : Sheet().GetWires())
        if (w->GetEndContact(0) && w->GetEndContact(1) &&
            w->GetEndContact(0)->GetObjectType() == kObjectWireNode &&
            w->GetEndContact(1)->GetObjectType() == kObjectWireNode)
            between = w;
    ASSERT_NE(between, nullptr);
    QPoint on(-1, -1);
    for (int x = 0; x < Viewport()->width() && on.x() < 0; x += 2)
        for (int y = 0; y < Viewport()->height() && on.x() < 0; y += 2)
            if (View().GetState()->WireAt(x, y) == between)
                on = QPoint(x, y);
    ASSERT_NE(on, QPoint(-1, -1));
    // The branch that was pressed is still selected, and so is its piece
    // that the second junction cut off (the wire between the nodes): a click
    // on a selected wire keeps the selection, so it starts afresh.
    Selection().Clear();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, on);
    ASSERT_TRUE(Selection().IsSelected(between));
    ASSERT_EQ(Selection().GetObjects().size(), 1u);
    QTest::keyClick(Viewport(), Qt::Key_Delete);
    QApplication::processEvents();

    EXPECT_EQ(Singleton<WireNodeManager>::Instance().GetCount(), 0u) << "each node joined its two";
    EXPECT_EQ(Sheet().GetWires().size(), before + 1);
    // Each node's side is a net: the output pin with one of the inputs, the
    // other two inputs on their own.
    const int driven = NetOf(linkOut);
    ASSERT_NE(driven, -1);
    std::map<int, int> inputsPerNet;
    for (Contact* c : {linkIn, in2, in3})
        ++inputsPerNet[NetOf(c)];
    ASSERT_EQ(inputsPerNet.size(), 2u) << "two nets";
    EXPECT_EQ(inputsPerNet[driven], 1);
    int rest = -1;
    for (const auto& [n, count] : inputsPerNet)
        if (n != driven)
            rest = n;
    ASSERT_NE(rest, -1);
    EXPECT_EQ(inputsPerNet[rest], 2);
    EXPECT_TRUE(nets.HasDriver(driven));
    EXPECT_FALSE(nets.HasDriver(rest));
    EXPECT_NE(nets.GetMeshName(driven), nets.GetMeshName(rest));
    EXPECT_TRUE(m_app->Document()->IsModified());
}

// Shift+click with a rectangle to extend: a contact has none of its own and
// stands for its CAM; an object with neither leaves the selection alone.
TEST_F(WindowBuildTest, ShiftClickOnAnObjectWithoutARectangle) {
    BuildTwoChips();
    ASSERT_FALSE(HasFatalFailure());
    Selection().Clear();
    const QPoint on = CentreOf(*gain1In);
    Selection().ClickSelect(gain1In, kMkShift, on.x(), on.y());
    EXPECT_TRUE(Selection().IsSelected(gain1)) << "the contact's CAM";
    EXPECT_FALSE(Selection().IsSelected(gain2));
    const int count = Selection().GetCount();
    Drawable loose; // no rectangle, no owner
    Selection().ClickSelect(&loose, kMkShift, on.x(), on.y());
    EXPECT_EQ(Selection().GetCount(), count);
    EXPECT_FALSE(Selection().IsSelected(&loose));
    // A real Shift+click on the other CAM takes in everything between.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      CentreOf(gain2->GetSymbolExtent()));
    EXPECT_TRUE(Selection().IsSelected(gain1));
    EXPECT_TRUE(Selection().IsSelected(gain2));
}
