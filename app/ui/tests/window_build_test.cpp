// A circuit built only through KD20's window, offscreen: the default chip
// deleted, two chips placed with the chip-type command and a click, a CAM from
// the library dropped into each (the .cam file through the file dialog's
// seam), an output wired to an input through the IO cells of both chips, a
// forbidden connection refused with the rules' text; then saved, reopened and
// compared with the same circuit built through the model, saved and reopened.
#include "app/ui/tests/ViewFixture.h"

#include "app/CircuitBuilder.h"
#include "app/CircuitFile.h"
#include "app/NewCamCommand.h"
#include "app/SelectionManager.h"
#include "app/WireState.h"
#include "app/ui/EditCommands.h"
#include "app/ui/KD20Commands.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "foundation/ui/CommandTable.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireConnectivity.h"
#include "wiring/WireMeshManager.h"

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
    return QPoint(static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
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
    // A click on each contact; the status text while over the second.
    std::string DrawWire(Contact* a, Contact* b) {
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(*a));
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_NE(dynamic_cast<WireState*>(View().GetState()), nullptr);
        QTest::mouseMove(Viewport(), CentreOf(*b) + QPoint(3, 0));
        QTest::mouseMove(Viewport(), CentreOf(*b));
        const std::string status = Status();
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(*b));
        QApplication::processEvents();
        View().PaintSheet();
        return status;
    }
};

TEST_F(WindowBuildTest, ACircuitBuiltThroughTheWindowEqualsTheModelsOwn) {
    StartEmpty();
    // Two chips side by side.
    chip* first = PlaceChip("KV641R4", QPoint(60, 60));
    ASSERT_NE(first, nullptr);
    int l = 0, t = 0, r = 0, b = 0;
    first->GetDeviceRect(l, t, r, b);
    EXPECT_EQ(std::min(l, r), 60);
    chip* second = PlaceChip("KV641R4", QPoint(std::max(l, r) + 100, 60));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(Chips().size(), 2u);
    const DPoint firstAt = first->GetPosition(), secondAt = second->GetPosition();

    // A CAM on each.
    QPoint drop1, drop2;
    CAMg* gain1 = PlaceCam(kGainInv, first, &drop1);
    ASSERT_NE(gain1, nullptr);
    CAMg* gain2 = PlaceCam(kGainInv, second, &drop2);
    ASSERT_NE(gain2, nullptr);
    EXPECT_EQ(CentreOf(gain1->GetSymbolExtent()), drop1) << "the symbol's centre at the click";
    EXPECT_TRUE(gain1->IsPlacedInChip());
    EXPECT_TRUE(gain2->IsPlacedInChip());
    EXPECT_NE(gain1->GetUserVisibleInstanceName(), gain2->GetUserVisibleInstanceName());

    // The first CAM's output through the first chip's output cell to the
    // second chip's input cell and on into the second CAM.
    CAMg* in1 = FindIOCell(*first, "InputCell1");
    CAMg* out1 = FindIOCell(*first, "OutputCell1");
    CAMg* in2 = FindIOCell(*second, "InputCell1");
    ASSERT_TRUE(in1 && out1 && in2);
    Contact* gain1In = ContactOfType(*gain1, 0);
    Contact* gain1Out = ContactOfType(*gain1, 10);
    Contact* gain2In = ContactOfType(*gain2, 0);
    ASSERT_TRUE(gain1In && gain1Out && gain2In);
    Contact* out1Pin = PinOf(*out1, "Vpin");
    Contact* in2Pin = PinOf(*in2, "Vpin");
    const struct {
        Contact* a;
        Contact* b;
    } wires[] = {{PinOf(*in1, "Vout"), gain1In},
                 {gain1Out, PinOf(*out1, "Vin")},
                 {out1Pin, in2Pin},
                 {PinOf(*in2, "Vout"), gain2In}};
    for (const auto& w : wires) {
        const size_t before = Sheet().GetWires().size();
        EXPECT_EQ(DrawWire(w.a, w.b), "Place wires using click and drag operations.")
            << ContactName(w.a) << " - " << ContactName(w.b);
        ASSERT_EQ(Sheet().GetWires().size(), before + 1)
            << ContactName(w.a) << " - " << ContactName(w.b);
    }
    EXPECT_EQ(out1Pin->GetMeshIndex(), in2Pin->GetMeshIndex()) << "one net across the chips";
    EXPECT_EQ(gain1Out->GetMeshIndex(), PinOf(*out1, "Vin")->GetMeshIndex());

    // An output onto a driven input is refused with the rules' text; no wire.
    Contact* in1Pin = PinOf(*in1, "Vpin");
    Contact* gain2Out = ContactOfType(*gain2, 10);
    const std::string refusal =
        Singleton<WireConnectivity>::Instance().CheckConnection({gain2Out, gain1In});
    ASSERT_FALSE(refusal.empty());
    const size_t made = Sheet().GetWires().size();
    EXPECT_EQ(DrawWire(gain2Out, gain1In), refusal);
    EXPECT_EQ(Sheet().GetWires().size(), made);
    (void)in1Pin;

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
