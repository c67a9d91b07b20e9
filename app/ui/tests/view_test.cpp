// The schematic view over an example circuit: what the window shows, the
// object under the pointer, the labels and their in-place editor, and a
// circuit opened, changed, saved and opened again through the window's
// commands.
#include "app/ui/tests/ViewFixture.h"

#include "app/EditState.h"
#include "app/EditableText.h"
#include "app/NameEdit.h"
#include "app/SelectionManager.h"
#include "app/ui/CKD20View.h"
#include "app/ui/KD20Commands.h"
#include "app/ui/SheetPainter.h"
#include "document/SchematicSheet.h"

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/kvbitmap.h"
#include "circuit/ChipManager.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "foundation/ui/CommandTable.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireMeshManager.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QScrollBar>
#include <QWheelEvent>

#include <chrono>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace kd20;

namespace {

// The share of the symbol's own pixels (those that differ from the black
// sheet) that the picture shows at the symbol's place (the rest lies under the
// line drawing and its caption), and how many of them the picture shows one
// symbol width further left, where nothing is drawn.
struct Match {
    double here = 0.0;
    double beside = 0.0;
};
Match SymbolMatch(const QImage& picture, CAMg& cam) {
    const IRect r = cam.GetSymbolExtent();
    const RgbImage image = SymbolImageOf(*cam.GetSymbolBitmap());
    int own = 0, here = 0, beside = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const QRgb want = image.pixels[static_cast<size_t>(y) * image.width + x] & 0xFFFFFF;
            if (want == 0)
                continue;
            ++own;
            const QPoint p(static_cast<int>(r.left) + x, static_cast<int>(r.top) + y);
            here += picture.rect().contains(p) && (picture.pixel(p) & 0xFFFFFF) == want;
            const QPoint q = p - QPoint(image.width, 0);
            beside += picture.rect().contains(q) && (picture.pixel(q) & 0xFFFFFF) == want;
        }
    return own ? Match{double(here) / own, double(beside) / own} : Match{};
}

} // namespace

class ViewTest : public ViewShellTest {};

TEST_F(ViewTest, ScreenshotShowsTheChipsCamsAndWiresWhereTheSheetPlacesThem) {
    Open("zephan_gain_chain.kd2");
    EXPECT_EQ(m_app->MainFrame()->windowTitle(), "zephan_gain_chain.kd2 - KorvaneDesigner2");
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    const QImage shot = m_app->MainFrame()->grab().toImage();
    const std::string file = KV_BINARY_DIR "/tests/app/KD20-zephan_gain_chain.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(file)));

    // The view's own picture, in viewport coordinates.
    const QImage picture = View().Frame();
    const std::vector<CAMg*> cams = PlainCams();
    ASSERT_EQ(cams.size(), 3u);
    for (CAMg* cam : cams) {
        const Match m = SymbolMatch(picture, *cam);
        EXPECT_GT(m.here, 0.85) << cam->GetUserVisibleInstanceName();
        EXPECT_LT(m.beside, 0.1) << cam->GetUserVisibleInstanceName();
    }
    // The same pixels reach the screenshot of the whole window.
    const QPoint offset = Viewport()->mapTo(m_app->MainFrame(), QPoint(0, 0));
    const QImage grabbed = shot.copy(QRect(offset, Viewport()->size()));
    for (CAMg* cam : cams)
        EXPECT_GT(SymbolMatch(grabbed.convertToFormat(QImage::Format_RGB32), *cam).here, 0.85);

    // The chip's outline in its border colour (the active chip is red).
    chip* c = Singleton<ChipManager>::Instance().GetChips().front();
    int l = 0, t = 0, r = 0, b = 0;
    c->GetDeviceRect(l, t, r, b);
    EXPECT_EQ(picture.pixelColor(l, t + (b - t) / 20), QColor(255, 0, 0)); // above the IO cells
    // Every wire's interior points lie on pixels of the wire colour (blue).
    ASSERT_FALSE(Sheet().GetWires().empty());
    for (CompoundWire* w : Sheet().GetWires()) {
        ASSERT_GE(w->GetPoints().size(), 4u);
        const IPoint p = Sheet().GetLayer().WorldToDevice(w->GetPoints()[1], true);
        const QColor colour = ToQColor(w->GetColor());
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                near = near || picture.pixelColor(static_cast<int>(p.x) + dx,
                                                  static_cast<int>(p.y) + dy) == colour;
        EXPECT_TRUE(near) << w->GetName();
    }
}

namespace {

WireMeshManager& Nets() {
    return Singleton<WireMeshManager>::Instance();
}

// The label of the net of that name (the program makes every net label a
// sheet text object).
EditableText* NetLabel(const std::string& name) {
    for (int i = 0; i < Nets().GetCount(); ++i)
        if (!Nets().GetEntry(i).free && Nets().GetMeshName(i) == name)
            return dynamic_cast<EditableText*>(Nets().GetMeshNameLabel(i));
    return nullptr;
}

QPoint CentreOf(const IRect& r) {
    return QPoint(static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
}

} // namespace

// The document's modified flag is its sheet's: whichever side sets or clears it, the
// other reads the same (a change of the model, a save of the circuit, the document's
// commands and the bus's Saved).
TEST_F(ViewTest, TheDocumentAndItsSheetReadOneModifiedFlag) {
    Open("zephan_gain_chain.kd2");
    CKD20Doc& doc = *m_app->Document();
    SchematicSheet& sheet = Sheet();
    ASSERT_FALSE(doc.IsModified());
    struct Step {
        const char* what;
        std::function<void()> act;
        bool modified;
    };
    const Step steps[] = {
        {"a change of the model", [&] { sheet.SetModified(); }, true},
        {"the document clears it", [&] { doc.SetModifiedFlag(false); }, false},
        {"the document sets it", [&] { doc.SetModifiedFlag(true); }, true},
        {"a save of the circuit clears it", [&] { sheet.SetModifiedFlag(false); }, false},
        {"the sheet sets it", [&] { sheet.SetModifiedFlag(true); }, true},
        {"the document's save", [&] { ASSERT_TRUE(doc.DoSave((fs::temp_directory_path() / "saved.kd2").string(), true)); },
         false},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(doc.IsModified(), step.modified) << step.what;
        EXPECT_EQ(sheet.IsModified(), step.modified) << step.what;
    }
}

TEST_F(ViewTest, ObjectUnderThePointInTheFixedOrder) {
    Open("zephan_gain_chain.kd2");
    ViewState& state = *View().GetState();
    // A net label lies over its wire and the chip: the label.
    EditableText* vin = NetLabel("Vin");
    ASSERT_NE(vin, nullptr);
    ASSERT_TRUE(vin->IsShown());
    const QPoint onLabel = CentreOf(vin->GetBoundingRect());
    EXPECT_EQ(state.ObjectAt(onLabel.x(), onLabel.y(), 0), vin);
    // A wire's end at a CAM's contact: the wire before the contact.
    CAMg* gain = nullptr;
    for (CAMg* cam : PlainCams())
        if (cam->GetUserVisibleInstanceName() == "Gain1")
            gain = cam;
    ASSERT_NE(gain, nullptr);
    Contact* vout = gain->FindContactByName("Out");
    ASSERT_NE(vout, nullptr);
    auto* w = dynamic_cast<CompoundWire*>(vout->GetCachedConnection());
    ASSERT_NE(w, nullptr);
    const IPoint end = Sheet().GetLayer().WorldToDevice(w->GetPoints().front(), true);
    Drawable* atEnd = state.ObjectAt(static_cast<int>(end.x), static_cast<int>(end.y), 0);
    ASSERT_NE(atEnd, nullptr);
    EXPECT_EQ(atEnd->GetObjectType(), kObjectCompoundWire);
    // Where three wires meet at the node: the one latest in the sheet's list.
    CompoundWire* last = nullptr;
    const IPoint node = Sheet().GetLayer().WorldToDevice(w->GetPoints().back(), true);
    for (CompoundWire* other : Sheet().GetWires())
        if (other->HitTest(static_cast<int>(node.x), static_cast<int>(node.y)))
            last = other;
    EXPECT_EQ(state.ObjectAt(static_cast<int>(node.x), static_cast<int>(node.y), 0), last);
    // The contact on the other side of the CAM: the contact, not the CAM.
    Contact* in = gain->FindContactByName("In");
    IRect pin{};
    int l = 0, t = 0, r = 0, b = 0;
    in->GetDeviceRect(l, t, r, b);
    pin = IRect{l, t, r, b};
    const QPoint onPin = CentreOf(pin);
    Drawable* atPin = state.ObjectAt(onPin.x(), onPin.y(), 0);
    ASSERT_NE(atPin, nullptr);
    EXPECT_TRUE(atPin == in || atPin->GetObjectType() == kObjectCompoundWire);
    // Inside the symbol: the CAM; inside the chip elsewhere: the chip.
    const QPoint inSymbol = CentreOf(gain->GetSymbolExtent());
    EXPECT_EQ(state.ObjectAt(inSymbol.x(), inSymbol.y(), 0), gain);
    chip* c = Singleton<ChipManager>::Instance().GetChips().front();
    c->GetDeviceRect(l, t, r, b);
    EXPECT_EQ(state.ObjectAt(l + 5, b - 5, 0), c);
    // The chip's outline grown by 2 pixels: hit at 2 outside, not at 3; the
    // hover mode finds no chip.
    EXPECT_EQ(state.ChipAt(l - 2, b - 5, 0), c);
    EXPECT_EQ(state.ChipAt(l - 3, b - 5, 0), nullptr);
    EXPECT_EQ(state.ObjectAt(l + 5, b - 5, 1), nullptr);
    EXPECT_EQ(state.ObjectAt(r + 200, b + 200, 0), nullptr);
}

TEST_F(ViewTest, ObstacleListOfTheOpenedCircuit) {
    Open("zephan_gain_chain.kd2");
    View().GetState()->BuildObjectRectList();
    const AvoidanceList& list = *Sheet().GetAvoidanceObjects();
    chip* c = Singleton<ChipManager>::Instance().GetChips().front();
    // Every CAM and IO cell once, then the chip's four bands, last.
    std::size_t cams = 0;
    for (const AvoidanceObject& o : list)
        cams += dynamic_cast<CAMg*>(GetObjectById(o.objectId)) != nullptr;
    EXPECT_EQ(cams, static_cast<std::size_t>(Singleton<CAMManager>::Instance().GetCount()));
    ASSERT_GE(list.size(), 4u);
    const DRect o = c->GetSheetRect();
    int l = 0, t = 0, r = 0, b = 0;
    c->GetDeviceRect(l, t, r, b);
    // Pixels to units at the zoom the opened circuit was fitted with.
    const double tx = ((r - l) / 15) / (10.0 * View().GetZoom()), ty = tx;
    const double label = Sheet().ChipTypeTextHeight(*c) + 0.45;
    const double foot = Sheet().ChipNameLabelHeight(*c) + 0.45;
    const DRect bands[4] = {DRect(o.left, o.top - label, o.right, o.top + ty),
                            DRect(o.left - 0.75, o.top, o.left + tx, o.bottom),
                            DRect(o.right - tx, o.top, o.right + 0.75, o.bottom),
                            DRect(o.left, o.bottom - ty, o.right, o.bottom + foot)};
    for (int i = 0; i < 4; ++i) {
        const AvoidanceObject& band = list[list.size() - 4 + i];
        EXPECT_EQ(band.objectId, c->GetObjectId());
        EXPECT_NEAR(band.rect.left, bands[i].left, 1e-9) << i;
        EXPECT_NEAR(band.rect.top, bands[i].top, 1e-9) << i;
        EXPECT_NEAR(band.rect.right, bands[i].right, 1e-9) << i;
        EXPECT_NEAR(band.rect.bottom, bands[i].bottom, 1e-9) << i;
    }
    // The wires' squares come first, the last wire's at the head.
    EXPECT_EQ(list.front().objectId, Sheet().GetWires().back()->GetObjectId());
}

TEST_F(ViewTest, ClickingANetLabelEditsItInPlace) {
    Open("zephan_gain_chain.kd2");
    QApplication::setActiveWindow(m_app->MainFrame());
    EditableText* label = NetLabel("Vgain");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetMaxLength(), 20);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(label->GetBoundingRect()));
    auto* box = Viewport()->findChild<QLineEdit*>("CNameEdit");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    EXPECT_FALSE(label->IsShown()) << "the label hides under its editor";
    EXPECT_EQ(box->text(), "Vgain");
    EXPECT_EQ(box->selectedText(), "Vgain");
    // The net label sits left of its point (alignment 7): the box keeps its
    // right edge and grows to the left; at most 20 characters.
    ASSERT_EQ(label->GetAlignment(), 7);
    const QRect opened = box->geometry();
    EXPECT_EQ(opened.left(), label->GetBoundingRect().left);
    EXPECT_EQ(opened.left() + opened.width(), label->GetBoundingRect().right);
    QTest::keyClicks(box, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(box->text().size(), 20);
    EXPECT_EQ(box->geometry().left() + box->geometry().width(), label->GetBoundingRect().right);
    EXPECT_LT(box->geometry().left(), opened.left() - 50);
    box->setText("Vsource");
    // The keys typed here never reach the window's shortcuts (I zooms in).
    const double zoom = View().GetZoom();
    QTest::keyClick(box, Qt::Key_I);
    EXPECT_DOUBLE_EQ(View().GetZoom(), zoom);
    box->setText("Vsource");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !Singleton<CNameEdit>::Instance().HasWindow(); }));
    EXPECT_TRUE(label->IsShown());
    EXPECT_EQ(NetLabel("Vsource"), label);
    EXPECT_TRUE(m_app->Document()->IsModified());

    // A name that another net has is refused: the old name comes back with the
    // error sound.
    Records().ClearRecords();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(label->GetBoundingRect()));
    box = Viewport()->findChild<QLineEdit*>("CNameEdit");
    ASSERT_NE(box, nullptr);
    box->setText("Vin");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !Singleton<CNameEdit>::Instance().HasWindow(); }));
    EXPECT_EQ(label->GetText(), "Vsource");
    const auto sounds = Records().RecordsStartingWith("sound ");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0], "sound " + Folders::ProgramFolder() + "KDdata/ERROR.WAV");

    // Esc keeps the name.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(label->GetBoundingRect()));
    box = Viewport()->findChild<QLineEdit*>("CNameEdit");
    ASSERT_NE(box, nullptr);
    box->setText("other");
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return !Singleton<CNameEdit>::Instance().HasWindow(); }));
    EXPECT_EQ(label->GetText(), "Vsource");
}

TEST_F(ViewTest, LabelContextMenuHidesTheLabel) {
    Open("zephan_gain_chain.kd2");
    EditableText* vout = NetLabel("Vout");
    ASSERT_NE(vout, nullptr);
    Records().SetScript({"menu Hide Text"});
    const QPoint at = CentreOf(vout->GetBoundingRect());
    QTest::mousePress(Viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(Viewport(), Qt::RightButton, {}, at);
    const auto menus = Records().RecordsStartingWith("menu ");
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0],
              "menu Editable Text Context Menu|Edit Text|Hide Text|Font -> Hide Text");
    EXPECT_FALSE(vout->IsShown());
    EXPECT_EQ(View().GetState()->TextAt(at.x(), at.y()), nullptr) << "hidden labels are not hit";
}

TEST_F(ViewTest, DraggingANetLabelSnapsBesideItsWire) {
    Open("zephan_gain_chain.kd2");
    EditableText* vgain = NetLabel("Vgain");
    ASSERT_NE(vgain, nullptr);
    // The horizontal piece of the net's first wire: from the gain stage's output.
    CompoundWire* w = nullptr;
    DPoint a, b;
    for (CompoundWire* candidate : Sheet().GetWires()) {
        if (candidate->GetMeshIndex() != vgain->GetValidatorContext())
            continue;
        const auto& p = candidate->GetPoints();
        for (size_t i = 1; i + 2 < p.size() && !w; ++i)
            if (std::abs(p[i].y - p[i + 1].y) < 1e-9 && std::abs(p[i].x - p[i + 1].x) > 2) {
                w = candidate;
                a = p[i];
                b = p[i + 1];
            }
    }
    ASSERT_NE(w, nullptr);
    GrafUtil& layer = Sheet().GetLayer();
    const DPoint mid((a.x + b.x) / 2, a.y);
    const QPoint start = CentreOf(vgain->GetBoundingRect());
    const IPoint below = layer.WorldToDevice(DPoint(mid.x, mid.y + 1.0), true);
    const IPoint above = layer.WorldToDevice(DPoint(mid.x, mid.y - 1.0), true);
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(Viewport(), start + QPoint(8, 8));
    QTest::mouseMove(Viewport(), QPoint(below.x, below.y));
    EXPECT_TRUE(View().HasDragPicture());
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(below.x, below.y));
    EXPECT_FALSE(View().HasDragPicture());
    EXPECT_NEAR(vgain->GetPosition().y, mid.y + 0.25, 1e-9);
    EXPECT_EQ(vgain->GetAlignment(), 3);
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, CentreOf(vgain->GetBoundingRect()));
    QTest::mouseMove(Viewport(), CentreOf(vgain->GetBoundingRect()) + QPoint(0, -8));
    QTest::mouseMove(Viewport(), QPoint(above.x, above.y));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(above.x, above.y));
    EXPECT_NEAR(vgain->GetPosition().y, mid.y - 0.25, 1e-9);
    EXPECT_EQ(vgain->GetAlignment(), 5);
    EXPECT_FALSE(Singleton<CNameEdit>::Instance().HasWindow()) << "a drag opens no editor";
}

TEST_F(ViewTest, OpenChangeSaveAndOpenAgainThroughTheCommands) {
    Open("zephan_gain_chain.kd2");
    const std::string path = Path("zephan_gain_chain.kd2");
    CommandTable& c = m_app->Commands();
    // Change: the input net renamed in place.
    EditableText* vin = NetLabel("Vin");
    ASSERT_NE(vin, nullptr);
    QApplication::setActiveWindow(m_app->MainFrame());
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(vin->GetBoundingRect()));
    auto* box = Viewport()->findChild<QLineEdit*>("CNameEdit");
    ASSERT_NE(box, nullptr);
    box->setText("Vsignal");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !Singleton<CNameEdit>::Instance().HasWindow(); }));
    ASSERT_TRUE(m_app->Document()->IsModified());
    // An hour back: the save's time then differs whatever the grain of the file system's clock
    // and however fast the steps since the copy ran.
    const auto before = fs::last_write_time(path) - std::chrono::hours(1);
    fs::last_write_time(path, before);
    // Save (Ctrl+S): written to the same file, no longer modified.
    EXPECT_TRUE(c.Execute(ID_FILE_SAVE));
    EXPECT_FALSE(m_app->Document()->IsModified());
    EXPECT_NE(fs::last_write_time(path), before);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    // A new circuit: the default chip, nothing of the old one.
    EXPECT_TRUE(c.Execute(ID_FILE_NEW));
    EXPECT_EQ(m_app->MainFrame()->windowTitle(), "Untitled - KorvaneDesigner2");
    EXPECT_EQ(NetLabel("Vsignal"), nullptr);
    EXPECT_EQ(Singleton<ChipManager>::Instance().GetCount(), 1);
    // Open it again through the file dialog.
    Records().SetScript({"file " + path});
    EXPECT_TRUE(c.Execute(ID_FILE_OPEN));
    EXPECT_EQ(m_app->Document()->GetPathName(), path);
    EXPECT_FALSE(m_app->Document()->IsModified());
    EXPECT_NE(NetLabel("Vsignal"), nullptr);
    EXPECT_NE(NetLabel("Vgain"), nullptr);
    EXPECT_EQ(PlainCams().size(), 3u);
    EXPECT_EQ(Sheet().GetWires().size(), 5u);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    View().PaintSheet();
    for (CAMg* cam : PlainCams())
        EXPECT_GT(SymbolMatch(View().Frame(), *cam).here, 0.85);
}

TEST_F(ViewTest, TheRecoveryOpensAsAnUntitledModifiedCircuit) {
    fs::create_directories(Folders::RecoveryFolder());
    fs::copy_file(kExamples + "nimb_amplifier.kd2", Folders::RecoveryFolder() + "Recover.kd2");
    Script({"yes", "cancel"});
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(m_app->RecoveryWasOpened());
    EXPECT_EQ(m_app->Document()->GetPathName(), "");
    EXPECT_TRUE(m_app->Document()->IsModified());
    EXPECT_EQ(PlainCams().size(), 1u);
    // Save asks for a name (cancelled here) instead of writing into the Recovery folder.
    EXPECT_FALSE(m_app->Document()->DoFileSave());
    EXPECT_EQ(Records().RecordsStartingWith("file ").size(), 1u);
}

TEST_F(ViewTest, EscAndFocusLossAndTheWheel) {
    Open("zephan_gain_chain.kd2");
    ViewState* idle = View().GetState();
    ASSERT_NE(dynamic_cast<EditState*>(idle), nullptr);
    // Losing the focus while nothing is under way keeps the state.
    EXPECT_FALSE(idle->EndsOnFocusLoss());
    // Esc: a fresh edit state.
    EXPECT_TRUE(m_app->Commands().Execute(ID_END_STATE));
    EXPECT_NE(View().GetState(), nullptr);
    EXPECT_EQ(Records().RecordsStartingWith("status For Help, Press F1").empty(), false);
    // The wheel never scrolls the sheet.
    View().verticalScrollBar()->setValue(0);
    QWheelEvent wheel(QPointF(100, 100), View().viewport()->mapToGlobal(QPointF(100, 100)),
                      QPoint(0, -120), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Viewport(), &wheel);
    EXPECT_EQ(View().verticalScrollBar()->value(), 0);
}

// A right press on a CAM is under way while its menu shows; the menu takes
// the keyboard. The view's own popup is no loss of focus (the command chosen
// there finds the CAM selected); a popup of another window, or a dialog, is.
TEST_F(ViewTest, APopupMenuOfTheViewIsNoLossOfFocus) {
    Open("zephan_gain_chain.kd2");
    SelectionManager& selection = Singleton<SelectionManager>::Instance();
    CAMg* cam = PlainCams().front();
    const IRect r = cam->GetSymbolExtent();
    const QPoint on(static_cast<int>((r.left + r.right) / 2),
                    static_cast<int>((r.top + r.bottom) / 2));
    const auto lose = [&](Qt::FocusReason reason) {
        QFocusEvent lost(QEvent::FocusOut, reason);
        QApplication::sendEvent(&View(), &lost);
        QApplication::processEvents();
    };
    const auto rightPress = [&] {
        QTest::mousePress(Viewport(), Qt::RightButton, {}, on);
        ASSERT_TRUE(View().GetState()->EndsOnFocusLoss()) << "a right press is under way";
        ASSERT_TRUE(selection.IsSelected(cam));
    };

    rightPress();
    ASSERT_FALSE(HasFatalFailure());
    {
        QMenu own(&View());
        own.addAction("CAM Settings");
        QMenu* sub = own.addMenu("Lock CAM Location");
        sub->addAction("Lock CAM in Present Physical CAB");
        own.popup(View().mapToGlobal(on));
        lose(Qt::PopupFocusReason);
        EXPECT_TRUE(View().GetState()->EndsOnFocusLoss()) << "the press goes on";
        EXPECT_TRUE(selection.IsSelected(cam));
        sub->popup(View().mapToGlobal(on));
        lose(Qt::PopupFocusReason);
        EXPECT_TRUE(selection.IsSelected(cam)) << "a submenu of the view's menu";
        sub->hide();
        own.hide();
    }
    QTest::mouseRelease(Viewport(), Qt::RightButton, {}, on);
    Records().ClearRecords();

    rightPress();
    ASSERT_FALSE(HasFatalFailure());
    {
        QMenu other(m_app->MainFrame());
        other.addAction("Begin Simulation");
        other.popup(View().mapToGlobal(on));
        lose(Qt::PopupFocusReason);
        EXPECT_FALSE(View().GetState()->EndsOnFocusLoss()) << "a fresh edit state";
        EXPECT_FALSE(selection.IsSelected(cam)) << "a popup of the main window";
        other.hide();
    }
    QTest::mouseRelease(Viewport(), Qt::RightButton, {}, on);

    rightPress();
    ASSERT_FALSE(HasFatalFailure());
    lose(Qt::ActiveWindowFocusReason);
    EXPECT_FALSE(View().GetState()->EndsOnFocusLoss());
    EXPECT_FALSE(selection.IsSelected(cam)) << "another window took the focus";
    QTest::mouseRelease(Viewport(), Qt::RightButton, {}, on);
}

TEST_F(ViewTest, ANewCircuitHasTheDefaultChipWithItsIOCellsAcrossItsOutline) {
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(m_app->MainFrame()->windowTitle(), "Untitled - KorvaneDesigner2");
    ASSERT_EQ(Singleton<ChipManager>::Instance().GetCount(), 1);
    chip* c = Singleton<ChipManager>::Instance().GetChips().front();
    EXPECT_EQ(c->GetChipType(), m_app->GetPreferences().chip.defaultChipType);
    EXPECT_TRUE(c->IsActive());
    const DRect outline = c->GetSheetRect();
    ASSERT_EQ(c->GetIOCells().size(), 8u);
    for (const auto& cell : c->GetIOCells()) {
        const DPoint p = static_cast<CAMg*>(cell.get())->GetPosition();
        DRect bounds = static_cast<CAMg*>(cell.get())->GetBounds();
        bounds.NormalizeRect();
        const bool onLeft = p.x < (outline.left + outline.right) / 2;
        const double edge = onLeft ? outline.left : outline.right;
        EXPECT_TRUE(bounds.left < edge && edge < bounds.right) << cell->GetName();
        EXPECT_GT(p.x, outline.left - 10) << cell->GetName();
        EXPECT_LT(p.x, outline.right + 10) << cell->GetName();
        EXPECT_GT(p.y, outline.top) << cell->GetName();
        EXPECT_LT(p.y, outline.bottom) << cell->GetName();
    }
    EXPECT_FALSE(m_app->Document()->IsModified());
}

TEST_F(ViewTest, IOCellsSitCentredOnTheOutlineClearOfTheMeterButton) {
    ASSERT_TRUE(Start({}));
    for (const char* part : {"KV641R4", "KV672R4"}) {
        chip* c = Sheet().NewChipAt(GetChipTypeFromName(part), 80, 10);
        View().PaintSheet();
        int l = 0, t = 0, r = 0, b = 0;
        c->GetDeviceRect(l, t, r, b);
        ASSERT_NE(c->GetResourcePanel(), nullptr);
        const IRect button = c->GetResourcePanel()->GetShownRect();
        ASSERT_FALSE(button.IsRectEmpty()) << part;
        ASSERT_EQ(c->GetIOCells().size(), 8u) << part;
        for (const auto& held : c->GetIOCells()) {
            auto* cell = static_cast<CAMg*>(held.get());
            const IRect symbol = cell->GetSymbolExtent();
            const long edge = cell->GetOrientationText() == "left" ? l : r;
            EXPECT_LE(std::abs((symbol.left + symbol.right) / 2 - edge), 1)
                << part << " " << cell->GetUserVisibleInstanceName() << ": centred on the outline";
            const bool clear = symbol.bottom <= button.top || symbol.top >= button.bottom ||
                               symbol.right <= button.left || symbol.left >= button.right;
            EXPECT_TRUE(clear) << part << " " << cell->GetUserVisibleInstanceName();
            EXPECT_GT(symbol.top, t) << cell->GetUserVisibleInstanceName();
            EXPECT_LT(symbol.bottom, b) << cell->GetUserVisibleInstanceName();
        }
    }
}

// An opened circuit is shown whole at its first paint: the largest zoom (within
// 1/3 to 2) at which its extent from the sheet's origin, and a unit beyond,
// fits the window, scrolled to the origin; a new circuit starts at zoom 1.
TEST_F(ViewTest, AnOpenedCircuitIsFittedToTheWindowANewOneStartsAtZoomOne) {
    Open("zephan_gain_chain.kd2");
    EXPECT_NE(View().GetZoom(), 1.0) << "fitted at the first paint";
    EXPECT_EQ(Sheet().GetLayer().GetScrollOrigin(), (IPoint{0, 0}));
    struct Row {
        int width, height;
    } rows[] = {{1280, 960}, {700, 900}, {1600, 500}, {300, 200}, {3000, 2400}};
    for (const Row& row : rows) {
        m_app->MainFrame()->resize(row.width, row.height);
        QApplication::processEvents();
        View().FitCircuitToWindow();
        View().PaintSheet(); // laid out at the new zoom
        const double zoom = View().GetZoom();
        const DRect extent = View().CircuitExtent();
        const double w = (extent.right + 1) * 10 * zoom, h = (extent.bottom + 1) * 10 * zoom;
        const QSize page = Viewport()->size();
        const std::string what = std::to_string(row.width) + "x" + std::to_string(row.height);
        EXPECT_EQ(Sheet().GetLayer().GetScrollOrigin(), (IPoint{0, 0})) << what;
        // Texts and pixel-snapped symbols make the extent move by a pixel with the zoom.
        if (zoom > 1.0 / 3.0 + 1e-9) {
            EXPECT_LE(w, page.width() + 2) << what;
            EXPECT_LE(h, page.height() + 2) << what;
        }
        if (zoom > 1.0 / 3.0 + 1e-9 && zoom < 2.0 - 1e-9) {
            EXPECT_TRUE(std::abs(w - page.width()) < 3 || std::abs(h - page.height()) < 3)
                << what << ": " << w << "x" << h << " in " << page.width() << "x" << page.height();
        }
        EXPECT_GE(zoom, 1.0 / 3.0) << what;
        EXPECT_LE(zoom, 2.0) << what;
    }
    // Every IO cell's name lies within the extent (they stand out of the chip).
    for (const auto& held : Singleton<ChipManager>::Instance().GetChips().front()->GetIOCells()) {
        const DRect name = SheetPainter::IOCellNameRect(*static_cast<CAMg*>(held.get()),
                                                        Sheet().GetLayer());
        EXPECT_GE(name.left, View().CircuitExtent().left);
        EXPECT_LE(name.right, View().CircuitExtent().right);
    }
    ASSERT_TRUE(m_app->Document()->OnFileNew());
    QApplication::processEvents();
    EXPECT_EQ(View().GetZoom(), 1.0);
}
