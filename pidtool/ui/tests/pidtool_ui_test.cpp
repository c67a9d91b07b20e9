// Offscreen tests of KorvanePID's windows: the design pages, the tuning
// dialog, the block diagram and transfer function views, the program's frame
// with the commands that need KD20's automation, the small controls (links
// opened by the desktop's handler, never a shell), the help pages, and the
// desktop entry with the .kpd MIME type.
#include "foundation/ui/UiFeedback.h"
#include "pidtool/DesignRules.h"
#include "pidtool/PidCircuitBuilder.h"
#include "pidtool/ui/CircuitOptionsSheet.h"
#include "pidtool/ui/ContextHelp.h"
#include "pidtool/ui/DesignPages.h"
#include "pidtool/ui/DiagramViews.h"
#include "pidtool/ui/MainFrame.h"
#include "pidtool/ui/PrintPreview.h"
#include "pidtool/ui/SmallControls.h"
#include "pidtool/ui/TuneControllerDlg.h"
#include "platform/Folders.h"
#include "platform/Profile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QEnterEvent>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidgetItem>
#include <QWhatsThis>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Counts the updates that reach it.
class RecordingView : public CPIDSubView {
public:
    using CPIDSubView::CPIDSubView;
    void OnUpdate(CPIDSubView*, int) override { ++updates; }
    int updates = 0;
};

// A stand-in for the synthesis: a target chip of the given type and fixed
// realised values (the real synthesis builds in KD20 through its automation).
int FakeBuild(PidCircuitBuilder& b, int chipType) {
    RealizedValues& v = b.Values();
    v.ProportionalSumGLow = 0.1;
    v.ProportionalSumGHigh = 10;
    v.ProportionalSumGRealized = 1;
    v.IntegralSumGLow = 1;
    v.IntegralSumGHigh = 1;
    v.IntegralSumGRealized = 1;
    v.IntegratorKLow = 0.01;
    v.IntegratorKHigh = 5;
    v.IntegratorKRealized = 1;
    v.RealizedClock = 100;
    v.PvRealizedMin = -2;
    v.PvRealizedMax = 2.5;
    return chipType;
}

class PidUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("pidui_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        // No session bus: the program finds no KD20 and cannot start one.
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
        InstallUiFeedback(&feedback);
        PidCircuitBuilder::Destroy();
    }
    void TearDown() override {
        TuneControllerDlg::Destroy();
        PidCircuitBuilder::Destroy();
        InstallUiFeedback(nullptr);
        fs::remove_all(dir);
    }
    void WithChip(int chipType) {
        PidCircuitBuilder::Instance().SetSynthesis(
            [chipType](PidCircuitBuilder& b, CPIDDoc&) { return FakeBuild(b, chipType); });
    }
    // A change as the program handles it: every view is updated, then the
    // main view (the last one) rebuilds; done twice, as after a first build.
    void Rebuild(CPIDDocHost& host) {
        for (int round = 0; round < 2; ++round) {
            host.UpdateAllViews(nullptr);
            PidCircuitBuilder::Instance().Rebuild(host.Doc());
        }
    }
    static void Type(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        emit edit->editingFinished();
    }
    std::vector<std::string> Boxes() const { return feedback.RecordsStartingWith("box "); }
    fs::path dir;
    TestModeFeedback feedback;
};

} // namespace

TEST_F(PidUiTest, PagesWithoutTargetChipAreDisabled) {
    CPIDDocHost host;
    CClockDlg clock(host);
    CGeneralDlg general(host);
    CInputOutputDlg io(host);
    CFilterDlg filter(host);
    host.UpdateAllViews(nullptr);
    EXPECT_EQ(clock.Get<QLineEdit>(1080)->text(), "<No Chip>");
    EXPECT_FALSE(clock.Control(1030)->isEnabled());
    EXPECT_FALSE(general.Control(1032)->isEnabled());
    EXPECT_EQ(general.Get<QLabel>(1059)->text(), "");
    EXPECT_FALSE(io.Control(1008)->isEnabled());
    EXPECT_FALSE(filter.Control(1019)->isEnabled());
    EXPECT_EQ(clock.windowTitle(), "System");
    EXPECT_EQ(general.windowTitle(), "Properties");
    EXPECT_EQ(io.windowTitle(), "Input");
    EXPECT_EQ(filter.windowTitle(), "Filter");
    EXPECT_EQ(general.HelpId, 108);
}

TEST_F(PidUiTest, ConstantsPageLimitsColoursAndRows) {
    WithChip(2);
    CPIDDocHost host;
    CGeneralDlg general(host);
    general.show();
    Rebuild(host);
    EXPECT_TRUE(general.Control(1032)->isEnabled());
    EXPECT_EQ(host.Doc().GetTargetChipType(), 2);
    // PID: limits from the realised values, "%.3g"; the clock limits 0.5 and 4000.00.
    EXPECT_EQ(general.Get<QLabel>(1056)->text(), "0.1");
    EXPECT_EQ(general.Get<QLabel>(1059)->text(), "10");
    EXPECT_EQ(general.Get<QLabel>(1057)->text(), "0.01");
    EXPECT_EQ(general.Get<QLabel>(1060)->text(), "5");
    EXPECT_EQ(general.Get<QLabel>(1062)->text(), "0.5");
    EXPECT_EQ(general.Get<QLabel>(1063)->text(), "4000.00");
    EXPECT_EQ(general.Get<QLineEdit>(1038)->text(), "1");
    EXPECT_EQ(general.Get<QLineEdit>(1043)->text(), "100.00");
    auto* limit = general.Get<HyperlinkStatic>(1056);
    EXPECT_EQ(limit->Target(), "Extending_the_Limits_of_PID_Constants.htm");
    EXPECT_EQ(limit->toolTip(), "Click here for help on extending the value of this limit.");
    EXPECT_EQ(limit->CurrentColour(), QColor(0, 0, 255));
    EXPECT_TRUE(limit->font().underline());
    // Requested P 1 within 0.1 .. 10: white; 20 is out of range: light red, and kept.
    EXPECT_EQ(general.Get<ColorEdit>(1032)->BackColor(), QColor(Qt::white));
    Type(general.Get<QLineEdit>(1032), "20");
    EXPECT_EQ(host.Doc().GetRequestedP(), 20);
    EXPECT_TRUE(host.Doc().IsModified());
    Rebuild(host);
    EXPECT_EQ(general.Get<ColorEdit>(1032)->BackColor(), QColor(255, 200, 200));
    // The D limit 0 .. 0: requested 0.25 is outside.
    EXPECT_EQ(general.Get<ColorEdit>(1034)->BackColor(), QColor(255, 200, 200));
    // Rows by controller type.
    struct Row {
        int type;
        bool i, d;
    };
    for (const Row& r :
         {Row{0, false, false}, Row{1, true, false}, Row{2, false, true}, Row{3, true, true}}) {
        host.Doc().SetControllerType(r.type);
        host.UpdateAllViews(nullptr);
        EXPECT_EQ(general.Control(1033)->isVisible(), r.i) << r.type;
        EXPECT_EQ(general.Control(1065)->isVisible(), r.i) << r.type;
        EXPECT_EQ(general.Control(1034)->isVisible(), r.d) << r.type;
        EXPECT_EQ(general.Control(1066)->isVisible(), r.d) << r.type;
        EXPECT_TRUE(general.Control(1032)->isVisible());
    }
}

TEST_F(PidUiTest, StoreOnlyWhenSomethingChangedAndRefuseNonNumbers) {
    WithChip(2);
    CPIDDocHost host;
    CGeneralDlg general(host);
    RecordingView other(host);
    Rebuild(host);
    other.updates = 0;
    Type(general.Get<QLineEdit>(1032), "1"); // the value it already has
    EXPECT_EQ(other.updates, 0);
    EXPECT_FALSE(host.Doc().IsModified());
    Type(general.Get<QLineEdit>(1033), "abc");
    EXPECT_EQ(other.updates, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("KorvanePID|"), std::string::npos);
    EXPECT_NE(Boxes()[0].find("Please enter a number."), std::string::npos);
    EXPECT_EQ(host.Doc().GetRequestedI(), 1.0);
    Type(general.Get<QLineEdit>(1033), "2.5");
    EXPECT_EQ(other.updates, 1);
    EXPECT_EQ(host.Doc().GetRequestedI(), 2.5);
}

TEST_F(PidUiTest, SystemPageRefusesPidOnTheSmallChip) {
    WithChip(4); // KV642R2
    CPIDDocHost host;
    CClockDlg clock(host);
    host.Doc().SetControllerType(1);
    Rebuild(host);
    EXPECT_EQ(clock.Get<QLineEdit>(1080)->text(), "KV642R2");
    auto* combo = clock.Get<QComboBox>(1030);
    combo->setCurrentIndex(3);
    emit combo->activated(3);
    EXPECT_EQ(host.Doc().GetControllerType(), 1);
    EXPECT_EQ(combo->currentIndex(), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(
        Boxes()[0].find("The KV642R2 chip does not have enough resources for a PID controller."),
        std::string::npos);
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_EQ(host.Doc().GetControllerType(), 2);
    Type(clock.Get<QLineEdit>(1078), "16000");
    EXPECT_EQ(MaxSignalPathClockText(host.Doc().GetMasterClock()), "4000.00");
}

TEST_F(PidUiTest, FilterPageTypeAndUnits) {
    WithChip(2);
    CPIDDocHost host;
    CFilterDlg filter(host);
    Rebuild(host);
    auto* enable = filter.Get<QCheckBox>(1019);
    EXPECT_FALSE(enable->isChecked());
    EXPECT_FALSE(filter.Control(1018)->isEnabled());
    enable->click(); // on: Bilinear, none chosen before
    EXPECT_EQ(host.Doc().GetOutputFilterType(), 0);
    auto* type = filter.Get<QComboBox>(1018);
    type->setCurrentIndex(1);
    emit type->activated(1);
    EXPECT_EQ(host.Doc().GetOutputFilterType(), 1);
    enable->click(); // off: type 2
    EXPECT_EQ(host.Doc().GetOutputFilterType(), 2);
    enable->click(); // on again: the type last shown
    EXPECT_EQ(host.Doc().GetOutputFilterType(), 1);
    host.Doc().SetModifiedFlag(false);
    auto* unit = filter.Get<QComboBox>(1021);
    unit->setCurrentIndex(2);
    emit unit->activated(2);
    EXPECT_DOUBLE_EQ(host.Doc().GetOutputFilterConstant(), 6.283185307179586 * 1000);
    EXPECT_EQ(host.Doc().GetOutputFilterConstantUnit(), 2);
    EXPECT_FALSE(host.Doc().IsModified()); // a unit change is no modification
    unit->setCurrentIndex(1);
    emit unit->activated(1);
    EXPECT_DOUBLE_EQ(host.Doc().GetOutputFilterConstant(), 1000);
    // A constant of 0 or below is kept but coloured (no corner is built from
    // it), and a unit change leaves it as it is.
    auto* constant = filter.Get<ColorEdit>(1020);
    EXPECT_EQ(constant->BackColor(), QColor(Qt::white));
    Type(constant, "0");
    EXPECT_EQ(host.Doc().GetOutputFilterConstant(), 0);
    EXPECT_EQ(constant->BackColor(), QColor(255, 200, 200));
    unit->setCurrentIndex(0);
    emit unit->activated(0);
    EXPECT_EQ(host.Doc().GetOutputFilterConstant(), 0);
    EXPECT_EQ(host.Doc().GetOutputFilterConstantUnit(), 0);
    EXPECT_EQ(constant->BackColor(), QColor(255, 200, 200));
    Type(constant, "-2");
    EXPECT_EQ(constant->BackColor(), QColor(255, 200, 200));
    Type(constant, "0.001");
    EXPECT_EQ(constant->BackColor(), QColor(Qt::white));
}

TEST_F(PidUiTest, InputPageSetPointAndRangeColouring) {
    WithChip(2);
    CPIDDocHost host;
    CInputOutputDlg io(host);
    Rebuild(host);
    // External set point at first: SP scaling may be switched on.
    EXPECT_TRUE(io.Control(1009)->isEnabled());
    io.Get<QCheckBox>(1009)->click();
    EXPECT_EQ(host.Doc().GetSpScaling().Enabled, 1);
    EXPECT_TRUE(io.Control(1013)->isEnabled());
    auto* source = io.Get<QComboBox>(1051);
    source->setCurrentIndex(0);
    emit source->activated(0);
    EXPECT_EQ(host.Doc().GetSetPointInternal(), 1);
    EXPECT_EQ(host.Doc().GetSpScaling().Enabled, 0);
    EXPECT_TRUE(io.Get<QCheckBox>(1009)->isChecked()); // until the page reloads
    EXPECT_FALSE(io.Control(1009)->isEnabled());
    EXPECT_FALSE(io.Control(1013)->isEnabled());
    EXPECT_TRUE(io.Control(1007)->isEnabled());
    EXPECT_EQ(host.Doc().GetSpScaling().RangeMax, 3.3); // the SP values are kept
    // PV range -5 .. 3: the minimum field is coloured; 2 .. 1: both.
    io.Get<QCheckBox>(1008)->click();
    Type(io.Get<QLineEdit>(1002), "-5");
    Type(io.Get<QLineEdit>(1004), "3");
    EXPECT_EQ(io.Get<ColorEdit>(1002)->BackColor(), QColor(255, 200, 200));
    EXPECT_EQ(io.Get<ColorEdit>(1004)->BackColor(), QColor(Qt::white));
    Type(io.Get<QLineEdit>(1002), "2");
    Type(io.Get<QLineEdit>(1004), "1");
    EXPECT_EQ(io.Get<ColorEdit>(1002)->BackColor(), QColor(255, 200, 200));
    EXPECT_EQ(io.Get<ColorEdit>(1004)->BackColor(), QColor(255, 200, 200));
    EXPECT_EQ(host.Doc().GetPvScaling().RealizedMin, -3.3);
    EXPECT_EQ(io.Get<QLineEdit>(1006)->text(), "-2");
    EXPECT_EQ(io.Get<QLineEdit>(1022)->text(), "2.5");
}

TEST_F(PidUiTest, TuningDialogSlidersLimitsAndClosing) {
    WithChip(2);
    CPIDDocHost host;
    CGeneralDlg general(host);
    TuneControllerDlg& dlg = TuneControllerDlg::Instance(host);
    general.Get<QCheckBox>(1042)->setChecked(true);
    ASSERT_TRUE(dlg.isVisible());
    // Without a target chip the controls are disabled and the limits empty.
    EXPECT_EQ(dlg.Get<QLabel>(1063)->text(), "");
    EXPECT_FALSE(dlg.Control(1053)->isEnabled());
    EXPECT_FALSE(dlg.ValuesAvailable());
    EXPECT_EQ(dlg.windowTitle(), "PID Controller Tuning");
    // P limits -100 .. 100.
    PidCircuitBuilder::Instance().SetSynthesis([](PidCircuitBuilder& b, CPIDDoc&) {
        FakeBuild(b, 2);
        b.Values().ProportionalSumGLow = -100;
        b.Values().ProportionalSumGHigh = 100;
        return 2;
    });
    host.Doc().SetControllerType(1);
    Rebuild(host);
    EXPECT_TRUE(dlg.ValuesAvailable());
    EXPECT_EQ(dlg.Get<QLabel>(1056)->text(), "-100");
    EXPECT_EQ(dlg.Get<QLabel>(1059)->text(), "100");
    EXPECT_EQ(dlg.Get<QLabel>(1062)->text(), "0.5");
    EXPECT_EQ(dlg.Get<QLabel>(1063)->text(), "4000.00");
    EXPECT_FALSE(dlg.Control(1034)->isVisible()); // PI: no D row
    EXPECT_TRUE(dlg.Control(1033)->isVisible());
    auto* p = dlg.Get<QSlider>(1053);
    EXPECT_EQ(p->value(), 50); // requested P 1: 100 / 200 * 101 truncated
    p->setValue(75);
    EXPECT_EQ(host.Doc().GetRequestedP(), 50);
    EXPECT_EQ(dlg.Get<QLineEdit>(1032)->text(), "50");
    p->setValue(50);
    EXPECT_EQ(host.Doc().GetRequestedP(), 0);
    // The I limits 0.01 .. 5 and requested 1 within them: white; a value below: clamped to 0.
    EXPECT_EQ(dlg.Get<ColorEdit>(1033)->BackColor(), QColor(Qt::white));
    host.Doc().SetRequestedConstants(0, 0.001, 0.25);
    Rebuild(host);
    EXPECT_EQ(dlg.Get<QSlider>(1054)->value(), 0);
    EXPECT_EQ(dlg.Get<ColorEdit>(1033)->BackColor(), QColor(255, 200, 200));
    // The clock slider spans 0.5 .. 4000.
    dlg.Get<QSlider>(1069)->setValue(100);
    EXPECT_EQ(host.Doc().GetSignalPathClock(), 4000);
    // Only the width can change.
    const QSize before = dlg.size();
    dlg.resize(before.width() + 100, before.height() + 100);
    EXPECT_EQ(dlg.height(), before.height());
    EXPECT_EQ(dlg.width(), before.width() + 100);
    // Closing clears the page's check box.
    dlg.close();
    EXPECT_FALSE(general.Get<QCheckBox>(1042)->isChecked());
}

// On a chip whose other CAMs keep its clocks, the controller runs on the divided clock it shares
// with them: the page and the tuning window show that clock, not the one the document asks.
TEST_F(PidUiTest, TheRealisedClockShownIsTheOneTheControllerObtained) {
    PidCircuitBuilder::Instance().SetSynthesis([](PidCircuitBuilder& b, CPIDDoc&) {
        FakeBuild(b, 2);
        b.Values().RealizedClock = 62.5; // Clock 0 as the chip's other CAMs have it
        return 2;
    });
    CPIDDocHost host;
    CGeneralDlg general(host);
    general.show();
    TuneControllerDlg& dlg = TuneControllerDlg::Instance(host);
    general.Get<QCheckBox>(1042)->setChecked(true);
    ASSERT_NE(FormatClock(host.Doc().RealizedSignalPathClock()), "62.50");
    Rebuild(host);
    EXPECT_EQ(general.Get<QLineEdit>(1043)->text(), "62.50");
    EXPECT_EQ(dlg.Get<QLineEdit>(1043)->text(), "62.50");
    // Alone on its chip the controller has the clock it asked for.
    PidCircuitBuilder::Instance().SetSynthesis([](PidCircuitBuilder& b, CPIDDoc& doc) {
        FakeBuild(b, 2);
        b.Values().RealizedClock = doc.RealizedSignalPathClock();
        return 2;
    });
    Rebuild(host);
    const QString asked = QString::fromStdString(FormatClock(host.Doc().RealizedSignalPathClock()));
    EXPECT_EQ(general.Get<QLineEdit>(1043)->text(), asked);
    EXPECT_EQ(dlg.Get<QLineEdit>(1043)->text(), asked);
    dlg.close();
}

// The tuning window keeps its controls by their anchors: widening it moves
// the requested and realised columns, the maximum labels, the headings and
// the units right by the growth, and widens the sliders and group boxes; the
// minimum labels and the captions stay; the height never changes.
TEST_F(PidUiTest, TuningWindowWidensItsSlidersAndMovesItsRightColumns) {
    WithChip(2);
    CPIDDocHost host;
    CGeneralDlg general(host);
    Rebuild(host);
    TuneControllerDlg& dlg = TuneControllerDlg::Instance(host);
    dlg.Show(&general);
    ASSERT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.size(), dlg.InitialSize());
    EXPECT_EQ(dlg.minimumSize(), dlg.InitialSize());
    EXPECT_EQ(dlg.maximumHeight(), dlg.InitialSize().height());
    EXPECT_EQ(dlg.Anchors().size(), 24u);
    const int moving[] = {1038, 1040, 1041, 1043, 1032, 1033, 1034, 1039, 1059,
                          1060, 1061, 1063, 1052, 1064, 1067, 1065, 1066, 1068};
    const int growing[] = {1082, 1083, 1053, 1054, 1055, 1069};
    const int staying[] = {1056, 1057, 1058, 1062, 1037, 1036, 1035};
    std::map<int, QRect> before;
    for (int id : moving)
        before[id] = dlg.Control(id)->geometry();
    for (int id : growing)
        before[id] = dlg.Control(id)->geometry();
    for (int id : staying)
        before[id] = dlg.Control(id)->geometry();
    // Every control is the dialog's own, and in front of the group boxes.
    EXPECT_EQ(dlg.Control(1053)->parentWidget(), &dlg);
    EXPECT_TRUE(dlg.Control(1082)->geometry().contains(before[1053]));
    dlg.resize(dlg.width() + 120, dlg.height() + 50);
    ASSERT_EQ(dlg.height(), dlg.InitialSize().height());
    for (int id : moving) {
        const QRect now = dlg.Control(id)->geometry();
        EXPECT_EQ(now.left(), before[id].left() + 120) << id;
        EXPECT_EQ(now.top(), before[id].top()) << id;
        if (!qobject_cast<HyperlinkStatic*>(dlg.Control(id))) { // the limits fit their texts
            EXPECT_EQ(now.size(), before[id].size()) << id;
        }
    }
    for (int id : growing) {
        const QRect now = dlg.Control(id)->geometry();
        EXPECT_EQ(now.topLeft(), before[id].topLeft()) << id;
        EXPECT_EQ(now.width(), before[id].width() + 120) << id;
        EXPECT_EQ(now.height(), before[id].height()) << id;
    }
    for (int id : staying)
        EXPECT_EQ(dlg.Control(id)->geometry().topLeft(), before[id].topLeft()) << id;
    // The same size again moves nothing; the size grip sits in the corner.
    const QRect slider = dlg.Control(1053)->geometry();
    dlg.ArrangeControls();
    EXPECT_EQ(dlg.Control(1053)->geometry(), slider);
    auto* grip = dlg.findChild<QSizeGrip*>();
    ASSERT_NE(grip, nullptr);
    EXPECT_TRUE(grip->isVisible());
    EXPECT_EQ(grip->geometry().bottomRight(), dlg.rect().bottomRight());
}

// Enter in a field of the tuning window stores it and leaves the window
// open; Esc closes it, which clears the page's check box and saves its place,
// and showing it again puts it back there.
TEST_F(PidUiTest, TuningWindowEnterStoresEscClosesAndSavesItsPlace) {
    WithChip(2);
    CPIDDocHost host;
    CGeneralDlg general(host);
    Rebuild(host);
    general.Get<QCheckBox>(1042)->setChecked(true);
    TuneControllerDlg& dlg = TuneControllerDlg::Instance(host);
    ASSERT_TRUE(dlg.isVisible());
    auto* p = dlg.Get<QLineEdit>(1032);
    p->setText("2.5");
    QTest::keyClick(p, Qt::Key_Return);
    EXPECT_EQ(host.Doc().GetRequestedP(), 2.5);
    EXPECT_TRUE(host.Doc().IsModified());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(general.Get<QCheckBox>(1042)->isChecked());
    EXPECT_EQ(general.Get<QLineEdit>(1032)->text(), "2.5"); // the page reloaded too

    dlg.move(120, 80);
    dlg.resize(dlg.width() + 40, dlg.height());
    const QRect place = dlg.geometry();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(general.Get<QCheckBox>(1042)->isChecked());
    Profile profile;
    EXPECT_EQ(profile.GetProfileInt("TuneController", "x1", -1), place.left());
    EXPECT_EQ(profile.GetProfileInt("TuneController", "y1", -1), place.top());
    EXPECT_EQ(profile.GetProfileInt("TuneController", "x2", -1), place.left() + place.width());
    EXPECT_EQ(profile.GetProfileInt("TuneController", "y2", -1), place.top() + place.height());
    general.Get<QCheckBox>(1042)->setChecked(true);
    ASSERT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.geometry(), place);
}

TEST_F(PidUiTest, TuningSliderWithEqualLimitsGivesTheLimit) {
    WithChip(2);
    CPIDDocHost host;
    CGeneralDlg general(host);
    PidCircuitBuilder::Instance().SetSynthesis([](PidCircuitBuilder& b, CPIDDoc&) {
        FakeBuild(b, 2);
        b.Values().ProportionalSumGLow = 3;
        b.Values().ProportionalSumGHigh = 3;
        return 2;
    });
    host.Doc().SetControllerType(0);
    general.Get<QCheckBox>(1042)->setChecked(true);
    Rebuild(host);
    TuneControllerDlg& dlg = TuneControllerDlg::Instance(host);
    EXPECT_EQ(dlg.Get<QSlider>(1053)->value(), 0);
    dlg.Get<QSlider>(1053)->setValue(40);
    EXPECT_EQ(host.Doc().GetRequestedP(), 3);
    EXPECT_TRUE(std::isfinite(host.Doc().GetRequestedP()));
}

TEST_F(PidUiTest, BlockDiagramViewDrawsTheBlocks) {
    CPIDDocHost host;
    CBlockDiagramView view(host);
    host.Doc().SetControllerType(0);
    host.UpdateAllViews(nullptr);
    EXPECT_EQ(view.windowTitle(), "BlockDiagram");
    ASSERT_EQ(view.Diagram().elements.size(), 5u);
    EXPECT_EQ(view.Diagram().arrows.size(), 6u);
    view.resize(800, 400);
    view.show();
    QImage image = view.grab().toImage();
    // The area is centred: 800 x 400 pixels hold the 8 x 4 inches at 100 pixels per inch.
    const DrawingArea& a = view.Area();
    auto at = [&](double x, double y) {
        return image.pixelColor(static_cast<int>((x * a.scale + a.offsetX) * view.logicalDpiX()),
                                static_cast<int>((y * a.scale + a.offsetY) * view.logicalDpiY()));
    };
    // Inside the proportional block (2.5, 1.4, 0.9 x 0.8): green over the chip frame's fill.
    const QColor p = at(2.95, 1.95);
    EXPECT_GT(p.green(), p.red() + 40);
    // The plant's fill (5.5, 1.2, 1.5 x 1.2): light grey.
    const QColor plant = at(6.8, 2.3);
    EXPECT_EQ(plant.red(), plant.green());
    EXPECT_GT(plant.red(), 200);
    // Outside the chip frame at the top right: the white background.
    EXPECT_EQ(at(7.9, 0.05), QColor(Qt::white));
    // PID: three blocks on their rows; a circuit notification rebuilds.
    host.Doc().SetControllerType(3);
    PidCircuitBuilder::Instance().NotifyObservers();
    EXPECT_EQ(view.Diagram().elements.size(), 7u);
    image = view.grab().toImage();
    const QColor i = at(2.95, 1.95); // the integral block in the middle now
    EXPECT_GT(i.red(), i.green() + 40);
}

// The Design Notes page: its fixed text, in a read-only control that grows
// with the page on every side.
// The internal set point's source: a disc for a voltage other than 0 V,
// none (only the ground symbol and the label) for exactly 0 V.
TEST_F(PidUiTest, SetPointSourceDrawsItsDiscOnlyForAVoltage) {
    CPIDDocHost host;
    CBlockDiagramView view(host);
    view.resize(800, 400);
    view.show();
    const DrawingArea& a = view.Area();
    auto at = [&](const QImage& image, double x, double y) {
        return image.pixelColor(static_cast<int>((x * a.scale + a.offsetX) * view.logicalDpiX()),
                                static_cast<int>((y * a.scale + a.offsetY) * view.logicalDpiY()));
    };
    // The source at (0.7, 2.1), or (0.7, 1.2) below 0 V: a point of its disc
    // left of the signs, under the chip frame's translucent fill (so dark,
    // not exactly the source's colour).
    for (const auto& [voltage, disc] : {std::pair{0.0, false}, {1.5, true}, {-1.5, true}}) {
        host.Doc().SetSetPoint(1, voltage);
        host.UpdateAllViews(nullptr);
        const QImage image = view.grab().toImage();
        const DiagramPoint p = voltage < 0 ? DiagramPoint{0.74, 1.35} : DiagramPoint{0.74, 2.25};
        EXPECT_EQ(at(image, p.x, p.y).lightness() < 170, disc) << voltage;
    }
}

// Shapes are outlined and then filled: just inside the plant's edge lies its
// fill, just outside its outline.
TEST_F(PidUiTest, DiagramShapesAreFilledOverTheInnerHalfOfTheirOutline) {
    CPIDDocHost host;
    CBlockDiagramView view(host);
    host.UpdateAllViews(nullptr);
    view.resize(800, 400);
    view.show();
    const QImage image = view.grab().toImage();
    const DrawingArea& a = view.Area();
    auto at = [&](double x, double y) {
        return image.pixelColor(static_cast<int>((x * a.scale + a.offsetX) * view.logicalDpiX()),
                                static_cast<int>((y * a.scale + a.offsetY) * view.logicalDpiY()));
    };
    // The plant (5.5, 1.2), 1.5 by 1.2, outline 0.05 inch wide.
    EXPECT_EQ(at(5.515, 2.1), QColor(220, 220, 220));
    EXPECT_EQ(at(5.485, 2.1), QColor(128, 128, 128));
    EXPECT_EQ(at(6.25, 1.22), QColor(220, 220, 220));
    EXPECT_EQ(at(6.25, 1.185), QColor(128, 128, 128));
}

TEST_F(PidUiTest, DesignNotesTextFollowsThePage) {
    CPIDDocHost host;
    DesignNotesView notes(host);
    EXPECT_EQ(notes.windowTitle(), "Design Notes");
    EXPECT_EQ(notes.HelpId, 166);
    EXPECT_EQ(notes.ToolWindowIcon, 6);
    EXPECT_TRUE(notes.PinnedToTop);
    QTextBrowser* text = notes.Text();
    EXPECT_EQ(text->objectName(), "id1072");
    EXPECT_TRUE(text->isReadOnly());
    const QString plain = text->toPlainText();
    EXPECT_TRUE(plain.startsWith("Design Notes")) << plain.toStdString();
    for (const char* line :
         {"Kp = G2 - G*G1 (Kp = G2 for the P and PI options)", "Ki = K*G3", "Kd = G*G1/Fc",
          "\"PID component 4\" (GainHalf CAM)", "\"PID component 1\" (SumDiff CAM)",
          "\"PID component 3\" (Integrator CAM)", "phase-delayed half-cycle gain CAM"})
        EXPECT_TRUE(plain.contains(line)) << line;
    notes.resize(300, 200);
    notes.show();
    QApplication::processEvents();
    EXPECT_EQ(text->geometry(), notes.rect());
    notes.resize(520, 410);
    EXPECT_EQ(text->geometry(), notes.rect());
    notes.resize(250, 120);
    EXPECT_EQ(text->geometry(), notes.rect());
    ASSERT_EQ(notes.Anchors().size(), 1u);
}

TEST_F(PidUiTest, TransferFunctionViewRedrawsAfterEveryBuild) {
    WithChip(2);
    CPIDDocHost host;
    CTransferFunctionView view(host);
    EXPECT_EQ(view.windowTitle(), "TransferFx");
    view.resize(800, 400);
    view.show();
    QApplication::processEvents();
    host.Doc().SetControllerType(0);
    Rebuild(host);
    const int paints = view.Paints();
    FormulaPicture f = view.Layout();
    bool one = false;
    for (const FormulaText& t : f.placed)
        one |= t.text == "1" && t.y == 2.8;
    EXPECT_TRUE(one);
    PidCircuitBuilder::Instance().SetSynthesis([](PidCircuitBuilder& b, CPIDDoc&) {
        FakeBuild(b, 2);
        b.Values().ProportionalSumGRealized = 2.5;
        return 2;
    });
    PidCircuitBuilder::Instance().Rebuild(host.Doc()); // no user action: the observer repaints
    EXPECT_GT(view.Paints(), paints);
    f = view.Layout();
    bool changed = false;
    for (const FormulaText& t : f.placed)
        changed |= t.text == "2.5" && t.y == 2.8;
    EXPECT_TRUE(changed);
    // The P box (kind 5, green) lies at about x 2.18 on both lines.
    const QImage image = view.grab().toImage();
    const DrawingArea& a = view.Area();
    const QColor box =
        image.pixelColor(static_cast<int>((2.3 * a.scale + a.offsetX) * view.logicalDpiX()),
                         static_cast<int>((1.5 * a.scale + a.offsetY) * view.logicalDpiY()));
    EXPECT_GT(box.green(), box.red() + 30);
}

TEST_F(PidUiTest, ProgramStartsWithDefaultLayoutAndHonestKD20Commands) {
    CPIDApp app;
    ASSERT_TRUE(app.InitInstance({"-processid:1234", "-kd2", "/home/u/x.kpd"}));
    EXPECT_TRUE(app.CommandLine().StartedByKD20);
    EXPECT_EQ(app.CommandLine().ProcessId, 1234);
    CMainFrame* frame = app.Frame();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(app.Host().Doc().IsModified());
    // No KD20 to attach to and none can be started: one clear box.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("The KorvaneDesigner2 automation interface could not be started."),
              std::string::npos);
    // Default layout: Design Notes, block diagram, transfer function on top.
    CPIDView* view = frame->FindPIDView();
    QTabWidget* top = view->TabControls()[0];
    ASSERT_EQ(top->count(), 3);
    EXPECT_EQ(top->tabText(0), "Design Notes");
    EXPECT_EQ(top->tabText(1), "BlockDiagram");
    EXPECT_EQ(top->tabText(2), "TransferFx");
    int below = 0;
    for (std::size_t i = 1; i < view->TabControls().size(); ++i)
        below += view->TabControls()[i]->count();
    EXPECT_EQ(below, 4);
    // The tool-window commands hide and show.
    CommandTable& c = frame->Commands();
    CPIDSubView* notes = view->ToolWindows()[0];
    c.Execute(145);
    EXPECT_EQ(view->TabControlOf(notes), nullptr);
    c.Execute(145);
    EXPECT_EQ(view->TabControlOf(notes), top);
    // KD20's commands fail plainly without a link; nothing is saved.
    feedback.ClearRecords();
    c.Execute(140);
    feedback.SetScript({"file " + (dir / "d.kpd").string(), "file " + (dir / "d.kd2").string()});
    c.Execute(57603);
    EXPECT_FALSE(fs::exists(dir / "d.kpd"));
    EXPECT_TRUE(app.Host().Doc().GetLinkedCircuitPath().empty());
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("Problem moving KorvaneDesigner2:  Message: Invalid pointer."),
              std::string::npos);
    EXPECT_NE(boxes[1].find("Problem saving the KorvaneDesigner2 circuit file:"),
              std::string::npos);
    EXPECT_NE(boxes[1].find("KorvanePID save cancelled."), std::string::npos);
    // The help pages lie beside the program, with a search of their text.
    c.UpdateStates();
    EXPECT_TRUE(c.StateOf(32838).enabled);
    EXPECT_TRUE(c.StateOf(173).enabled);
    // Continuous download toggles the document's flag.
    c.Execute(1039);
    EXPECT_TRUE(app.Host().Doc().GetContinuousDownload());
    EXPECT_TRUE(app.Host().Doc().IsModified());
    app.Host().Doc().SetModifiedFlag(false);
}

TEST_F(PidUiTest, CircuitOptionsWithoutKD20AsksForAChip) {
    CPIDDocHost host;
    CircuitOptionsSheet sheet(host);
    EXPECT_EQ(sheet.windowTitle(), "Circuit Options");
    EXPECT_FALSE(sheet.Target()->List()->isEnabled());
    EXPECT_EQ(sheet.Target()->List()->EmptyText(), "No compatible chips found.");
    // Without KD20 the list, "Add Chip...", "..." and the circuit's name are
    // disabled; "Delete Chip" stays (it does nothing without a row).
    for (const char* id : {"id1047", "id1048", "id1081"})
        EXPECT_FALSE(sheet.Target()->findChild<QWidget*>(id)->isEnabled()) << id;
    EXPECT_TRUE(sheet.Target()->findChild<QWidget*>("id1050")->isEnabled());
    feedback.SetScript({"dialog OK"});
    Feedback().RunDialog(sheet);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"box KorvanePID|0|Please create a new chip, or "
                                                "select a chip from the list. -> ok"});
    EXPECT_FALSE(host.Doc().IsModified());
}

// The synthesis's request for a target chip shows its text, then Circuit
// Options; a second request while the first is handled is ignored.
TEST_F(PidUiTest, ASecondTargetChipRequestWhileTheFirstIsHandledIsIgnored) {
    CPIDApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* frame = app.Frame();
    RecordingView other(app.Host());
    feedback.ClearRecords();
    const std::string first = "Please select or create a target chip for the controller.";
    QTimer::singleShot(0, frame, [frame] {
        frame->OnSelectTargetMessage("Could not locate the last known target chip for this "
                                     "controller.\nPlease select a new target chip.");
    });
    frame->OnSelectTargetMessage(first); // the second arrives while the sheet is open
    EXPECT_EQ(other.updates, 1);         // the views updated without a rebuild
    std::vector<std::string> shown = feedback.RecordsStartingWith("box ");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "box KorvanePID|0|" + first + " -> ok");
    EXPECT_EQ(feedback.RecordsStartingWith("dialog "),
              std::vector<std::string>{"dialog Circuit Options -> reject"});
    // Handled: the next request is shown again.
    frame->OnSelectTargetMessage(first);
    EXPECT_EQ(feedback.RecordsStartingWith("box ").size(), 2u);
}

TEST_F(PidUiTest, LayoutIsSavedAndRestored) {
    {
        CPIDApp app;
        ASSERT_TRUE(app.InitInstance({}));
        CPIDView* view = app.Frame()->FindPIDView();
        view->HideToolWindow(view->ToolWindows()[2]);
        app.Frame()->SavePlacement();
    }
    CPIDApp again;
    ASSERT_TRUE(again.InitInstance({}));
    CPIDView* view = again.Frame()->FindPIDView();
    EXPECT_EQ(view->TabControlOf(view->ToolWindows()[2]), nullptr);
    EXPECT_EQ(view->TabControls()[0]->count(), 2);
}

// Dragging a tool window by its tab or its body: past the 5-pixel square it
// moves live into the tab control under the pointer (before the tab there),
// out of every tab control where there is none, and back to its place when
// it is released outside them all.
TEST_F(PidUiTest, ToolWindowsAreDraggedBetweenTabControls) {
    CPIDApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* frame = app.Frame();
    frame->resize(1000, 800);
    QApplication::processEvents();
    CPIDView* view = frame->FindPIDView();
    QTabWidget* top = view->TabControls()[0];
    CPIDSubView* system = view->ToolWindows()[3];
    QTabWidget* column = view->TabControlOf(system);
    ASSERT_NE(column, nullptr);
    ASSERT_NE(column, top);
    const int from = column->indexOf(system);
    auto tab = [](QTabWidget* t, int i) { return t->tabBar()->tabRect(i).center(); };
    auto over = [&](QWidget* w, QPoint p) {
        QTest::mouseMove(frame, frame->mapFromGlobal(w->mapToGlobal(p)));
    };
    // Every tab shows its window's image.
    for (QTabWidget* t : view->TabControls())
        for (int i = 0; i < t->count(); ++i)
            EXPECT_FALSE(t->tabIcon(i).isNull()) << t->tabText(i).toStdString();

    // Pressing System's tab selects it; 4 pixels away it is no drag yet.
    const QPoint press = tab(column, from);
    QTest::mousePress(column->tabBar(), Qt::LeftButton, {}, press);
    EXPECT_EQ(column->currentWidget(), system);
    over(column->tabBar(), press + QPoint(4, -4));
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(view->TabControlOf(system), column);
    // Over the top's second tab: the window is there at once, before that tab.
    over(top->tabBar(), tab(top, 1));
    EXPECT_TRUE(view->IsDragging());
    EXPECT_EQ(view->TabControlOf(system), top);
    EXPECT_EQ(top->indexOf(system), 1);
    EXPECT_EQ(top->currentWidget(), system);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SizeAllCursor);
    // Over no tab control (the status bar): in none, with the "not allowed" cursor.
    QWidget* bar = frame->statusBar();
    over(bar, QPoint(5, 5));
    EXPECT_EQ(view->TabControlOf(system), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    // Released there: back where it was.
    QTest::mouseRelease(frame, Qt::LeftButton, {},
                        frame->mapFromGlobal(bar->mapToGlobal(QPoint(5, 5))));
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(view->TabControlOf(system), column);
    EXPECT_EQ(column->indexOf(system), from);
    EXPECT_EQ(top->count(), 3);

    // By its body, into the other column over its first tab: dropped before it.
    QTabWidget* other = view->TabControls()[column == view->TabControls()[1] ? 2 : 1];
    CPIDSubView* first = static_cast<CPIDSubView*>(other->widget(0));
    column->setCurrentWidget(system);
    QApplication::processEvents();
    const QPoint body(system->width() - 3, system->height() - 3);
    ASSERT_EQ(system->childAt(body), nullptr);
    QTest::mousePress(system, Qt::LeftButton, {}, body);
    over(other->tabBar(), tab(other, 0));
    EXPECT_EQ(view->TabControlOf(system), other);
    QTest::mouseRelease(frame, Qt::LeftButton, {},
                        frame->mapFromGlobal(other->tabBar()->mapToGlobal(tab(other, 0))));
    EXPECT_EQ(view->TabControlOf(system), other);
    EXPECT_EQ(other->indexOf(system), 0);
    EXPECT_EQ(other->indexOf(first), 1);
    EXPECT_EQ(other->currentWidget(), system);
    EXPECT_EQ(column->indexOf(system), -1);

    // An empty tab control is button face with a dark line along its bottom;
    // beside the tabs of a full one lies the lighter colour.
    const QColor face = view->palette().color(QPalette::Button);
    while (column->count() > 0) {
        auto* w = static_cast<CPIDSubView*>(column->widget(0));
        view->MoveToolWindow(w, other, other->count(), false);
    }
    QApplication::processEvents();
    const QImage empty = column->grab().toImage();
    EXPECT_EQ(empty.pixelColor(empty.width() / 2, empty.height() / 2), face);
    const QImage full = other->grab().toImage();
    const QRect last = other->tabBar()->tabRect(other->count() - 1);
    const QPoint beside =
        other->tabBar()->geometry().topLeft() + QPoint(last.right() + 6, last.center().y());
    ASSERT_LT(beside.x(), full.width() - 2); // room beside the last tab
    EXPECT_EQ(full.pixelColor(beside), LighterButtonFace(face));
    EXPECT_EQ(LighterButtonFace(QColor(240, 240, 240)), QColor(255, 255, 255));
    EXPECT_EQ(LighterButtonFace(QColor(200, 210, 100)), QColor(235, 245, 130));

    // A press and a release without moving leave everything as it was.
    QTest::mouseClick(system, Qt::LeftButton, {}, body);
    EXPECT_EQ(other->indexOf(system), 0);
    EXPECT_FALSE(view->IsDragging());
}

// Print Preview: the page under the preview bar, whose six bitmap buttons
// are enabled by the page, the zoom and the pages shown; "&Setup" runs the
// print setup and opens the preview again.
TEST_F(PidUiTest, PrintPreviewBarAndSetup) {
    CPIDApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* frame = app.Frame();
    std::string status;
    CPrintPreviewView preview(frame->Printer(),
                              [&](QPrinter& printer) { frame->FindPIDView()->PrintPage(printer); });
    preview.StatusText = [&](const std::string& text) { status = text; };
    preview.show();
    QApplication::processEvents();
    const std::pair<int, int> bitmaps[] = {{58116, 121}, {58114, 117}, {58115, 120},
                                           {58113, 119}, {58117, 122}, {58118, 115}};
    for (const auto& [id, bitmap] : bitmaps) {
        CMappedBitmapButton* b = preview.BitmapButton(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->BitmapId(), bitmap) << id;
        EXPECT_EQ(b->ImageCount(), 4) << id;
        EXPECT_TRUE(b->isVisible()) << id;
    }
    for (int id : {58112, 1038}) {
        ASSERT_NE(preview.Button(id), nullptr) << id;
        EXPECT_EQ(preview.BitmapButton(id), nullptr) << id; // push buttons
    }
    EXPECT_EQ(preview.Button(58112)->text(), "&Close");
    EXPECT_EQ(preview.Button(1038)->text(), "&Setup");
    // One page only, shown whole: no other page, no second page to show.
    EXPECT_EQ(preview.PageCount(), 1);
    EXPECT_EQ(status, "Page 1");
    auto enabled = [&](int id) { return preview.Button(id)->isEnabled(); };
    EXPECT_FALSE(enabled(58114));
    EXPECT_FALSE(enabled(58115));
    EXPECT_FALSE(enabled(58113));
    EXPECT_TRUE(enabled(58117));
    EXPECT_FALSE(enabled(58118));
    preview.Button(58117)->click();
    EXPECT_EQ(preview.ZoomState(), 1);
    EXPECT_TRUE(enabled(58118));
    preview.Button(58117)->click();
    EXPECT_EQ(preview.ZoomState(), 2);
    EXPECT_FALSE(enabled(58117));
    preview.Button(58118)->click();
    preview.Button(58118)->click();
    EXPECT_EQ(preview.ZoomState(), 0);
    EXPECT_EQ(PreviewPageText(1, 1), "Page 1");
    EXPECT_EQ(PreviewPageText(3, 2), "Pages 3-4");
    preview.hide();

    // Through the frame: "&Setup" runs the print setup, then the preview again.
    feedback.ClearRecords();
    feedback.SetScript({"dialog Setup"});
    ASSERT_TRUE(frame->Commands().Execute(57609));
    const auto dialogs = feedback.RecordsStartingWith("dialog ");
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0], "dialog Print Preview -> Setup");
    EXPECT_NE(dialogs[1].find("-> reject"), std::string::npos) << dialogs[1]; // the page setup
    EXPECT_EQ(dialogs[2], "dialog Print Preview -> reject");
    EXPECT_TRUE(Boxes().empty());
}

// The bitmap button: four images of a quarter of its bitmap each, the one
// shown by its state, and in the place of the push button it is attached to.
TEST_F(PidUiTest, MappedBitmapButtonImagesAndAttach) {
    const QPixmap strip = PidButtonBitmap(121, QApplication::palette());
    ASSERT_FALSE(strip.isNull());
    CMappedBitmapButton button;
    ASSERT_TRUE(button.LoadImages(121));
    ASSERT_EQ(button.ImageCount(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(button.Image(k).size(), QSize(strip.width() / 4, strip.height())) << k;
    EXPECT_FALSE(button.LoadImages(9999));
    EXPECT_EQ(button.ImageCount(), 0);
    EXPECT_TRUE(PidButtonBitmap(9999, QApplication::palette()).isNull());

    QWidget bar;
    auto* push = new QPushButton("&Next Page", &bar);
    push->setObjectName("id58114");
    push->move(30, 4);
    int clicks = 0;
    QObject::connect(push, &QPushButton::clicked, [&] { ++clicks; });
    auto* mapped = new CMappedBitmapButton(&bar);
    EXPECT_FALSE(mapped->Attach(58999, &bar, 117)); // no such button
    ASSERT_TRUE(mapped->Attach(58114, &bar, 117));
    EXPECT_EQ(mapped->objectName(), "id58114");
    EXPECT_EQ(mapped->pos(), QPoint(30, 4));
    EXPECT_EQ(mapped->size(), mapped->Image(0).size());
    EXPECT_TRUE(push->isHidden());
    bar.show();
    QTest::mouseClick(mapped, Qt::LeftButton);
    EXPECT_EQ(clicks, 1); // the push button still answers
    // The image by state: pressed 1, else focused 2, else disabled 3, else 0.
    mapped->clearFocus();
    EXPECT_EQ(mapped->CurrentImage(), 0);
    mapped->setDown(true);
    EXPECT_EQ(mapped->CurrentImage(), 1);
    mapped->setDown(false);
    mapped->setEnabled(false);
    EXPECT_EQ(mapped->CurrentImage(), 3);
    // New system colours: the images are drawn again in them.
    mapped->setEnabled(true);
    QPalette red = mapped->palette();
    red.setColor(QPalette::Button, QColor(200, 0, 0));
    mapped->setPalette(red);
    EXPECT_EQ(mapped->Image(0).toImage().pixelColor(mapped->width() / 2, 1), QColor(200, 0, 0));
}

// Printing: the picture fits the page less the larger margin on each axis,
// and a two-colour printer prints it in grey levels only.
TEST_F(PidUiTest, PrintedBlockDiagramIsGreyOnATwoColourPrinter) {
    EXPECT_EQ(UsablePrintArea(QRect(0, 0, 1000, 800), QRect(50, 30, 900, 760)),
              QRect(0, 0, 900, 740));
    EXPECT_EQ(UsablePrintArea(QRect(0, 0, 1000, 800), QRect(20, 10, 900, 700)),
              QRect(60, 80, 840, 620));
    CPIDDocHost host;
    CPIDView view(host);
    host.UpdateAllViews(nullptr, HINT_NO_REBUILD); // the block diagram is made
    auto print = [&](bool twoColours) {
        QImage page(800, 400, QImage::Format_ARGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        view.PrintPicture(p, page.rect(), 100, 100, twoColours);
        p.end();
        EXPECT_FALSE(GreyPrinting());
        int coloured = 0, marked = 0;
        for (int y = 0; y < page.height(); y += 2)
            for (int x = 0; x < page.width(); x += 2) {
                const QColor c = page.pixelColor(x, y);
                coloured += c.red() != c.green() || c.green() != c.blue();
                marked += c != QColor(Qt::white);
            }
        EXPECT_GT(marked, 1000);
        return coloured;
    };
    EXPECT_GT(print(false), 1000);
    EXPECT_EQ(print(true), 0);
}

// The frame's status bar, its View and File items, and its placement.
TEST_F(PidUiTest, FrameStatusBarMenusAndPlacement) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    {
        CPIDApp app;
        ASSERT_TRUE(app.InitInstance({}));
        CMainFrame* frame = app.Frame();
        for (const char* pane : {"CAP", "NUM", "SCRL"}) {
            auto* label = frame->statusBar()->findChild<QLabel*>(pane);
            ASSERT_NE(label, nullptr) << pane;
            EXPECT_EQ(label->text(), pane);
        }
        // Without a saved placement the frame opens with show command 5.
        EXPECT_EQ(frame->RestorePlacement(), 5);
        CommandTable& c = frame->Commands();
        c.UpdateStates();
        EXPECT_TRUE(c.StateOf(59392).checked);
        EXPECT_TRUE(c.StateOf(59393).checked);
        c.Execute(59393);
        EXPECT_TRUE(frame->statusBar()->isHidden());
        c.UpdateStates();
        EXPECT_FALSE(c.StateOf(59393).checked);
        c.Execute(59392);
        EXPECT_TRUE(frame->findChild<QToolBar*>("toolbar102")->isHidden());
        EXPECT_EQ(c.Action(57606)->text().remove('&'), "Print Setup...");
        EXPECT_TRUE(c.StateOf(57606).enabled);
    }
    // A saved left edge beyond the screen is pulled back so that an icon's
    // width of the window stays on it; the right and bottom edges stay.
    Profile profile;
    const std::pair<const char*, int> saved[] = {{"flags", 0},
                                                 {"showCmd", 1},
                                                 {"x1", screen.width() + 500},
                                                 {"y1", 20},
                                                 {"x2", screen.width() + 1300},
                                                 {"y2", 720}};
    for (const auto& [name, value] : saved)
        profile.WriteProfileInt("Window", name, value);
    CPIDApp app;
    ASSERT_TRUE(app.InitInstance({}));
    const QRect g = app.Frame()->geometry();
    EXPECT_EQ(g.left(), screen.width() - 32);
    EXPECT_EQ(g.top(), 20);
    EXPECT_EQ(g.right() + 1, screen.width() + 1300);
    EXPECT_EQ(g.bottom() + 1, 720);
}

// The bottom row follows the view's width: widening splits the first window
// off the leftmost column holding more than one (or adds an empty column),
// narrowing merges the column left of the last into the last, keeping the
// windows' order; there is always at least one column.
TEST_F(PidUiTest, BottomColumnsFollowTheWidth) {
    CPIDApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* frame = app.Frame();
    CPIDView* view = frame->FindPIDView();
    auto widthFor = [](int columns) { return columns * 329 + 10; }; // (w + 2) / (330 - 1)
    auto setWidth = [&](int w) {
        frame->resize(w, 700);
        QApplication::processEvents();
        ASSERT_EQ(view->width(), w);
    };
    // The windows of each column, by their index in the tool-window list.
    auto columns = [&] {
        std::vector<std::vector<int>> list;
        for (std::size_t c = 1; c < view->TabControls().size(); ++c) {
            std::vector<int> windows;
            QTabWidget* t = view->TabControls()[c];
            for (int k = 0; k < t->count(); ++k)
                for (std::size_t i = 0; i < view->ToolWindows().size(); ++i)
                    if (t->widget(k) == view->ToolWindows()[i])
                        windows.push_back(static_cast<int>(i));
            list.push_back(windows);
        }
        return list;
    };
    using Columns = std::vector<std::vector<int>>;
    setWidth(widthFor(2));
    view->ResetLayout();
    EXPECT_EQ(columns(), (Columns{{3, 4}, {5, 6}}));
    setWidth(widthFor(3));
    EXPECT_EQ(columns(), (Columns{{3}, {4}, {5, 6}}));
    setWidth(widthFor(4));
    EXPECT_EQ(columns(), (Columns{{3}, {4}, {5}, {6}}));
    setWidth(widthFor(5));
    EXPECT_EQ(columns(), (Columns{{3}, {4}, {5}, {6}, {}}));
    setWidth(widthFor(2));
    EXPECT_EQ(columns(), (Columns{{3}, {4, 5, 6}}));
    setWidth(widthFor(1));
    EXPECT_EQ(columns(), (Columns{{3, 4, 5, 6}}));
    // Three columns fit 985 pixels but not 984.
    setWidth(984);
    EXPECT_EQ(columns().size(), 2u);
    setWidth(985);
    EXPECT_EQ(columns().size(), 3u);
    // The top keeps its three windows throughout.
    EXPECT_EQ(view->TabControls()[0]->count(), 3);
}

// A close request sets the frame closing for good: later changes of the
// design no longer rebuild the controller, also when the close was cancelled.
TEST_F(PidUiTest, AClosingFrameNoLongerRebuilds) {
    CPIDApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* frame = app.Frame();
    int builds = 0;
    PidCircuitBuilder::Instance().SetSynthesis([&builds](PidCircuitBuilder& b, CPIDDoc&) {
        ++builds;
        return FakeBuild(b, 2);
    });
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    app.Host().UpdateAllViews(nullptr, 0);
    ASSERT_EQ(builds, 1);
    app.Host().UpdateAllViews(nullptr, HINT_NO_REBUILD);
    EXPECT_EQ(builds, 1);
    app.Host().Doc().SetModifiedFlag();
    feedback.ClearRecords();
    feedback.SetScript({"cancel"}); // "Save changes to PID?"
    EXPECT_FALSE(frame->close());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("Save changes to PID?"), std::string::npos);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->IsClosing());
    app.Host().UpdateAllViews(nullptr, 0);
    EXPECT_EQ(builds, 1);
    app.Host().Doc().SetModifiedFlag(false);
}

namespace {

// Takes the URLs the desktop would open: the handler of their schemes is a
// text browser's setSource, and every source it is given is kept.
struct UrlRecorder {
    UrlRecorder() {
        QObject::connect(&browser, &QTextBrowser::sourceChanged,
                         [this](const QUrl& url) { urls.push_back(url); });
    }
    QTextBrowser browser;
    std::vector<QUrl> urls;
};

const std::string kHelpFolder = std::string(KV_SOURCE_DIR) + "/pidtool/ui/";

// The small controls' tests: links open through a recorder of the desktop's
// handler, and the help pages are the ones beside the sources.
class SmallControlsTest : public PidUiTest {
protected:
    void SetUp() override {
        PidUiTest::SetUp();
        for (const char* scheme : {"file", "https", "http"})
            QDesktopServices::setUrlHandler(scheme, &recorder.browser, "setSource");
        Folders::SetProgramFolder(kHelpFolder);
    }
    void TearDown() override {
        for (const char* scheme : {"file", "https", "http"})
            QDesktopServices::unsetUrlHandler(scheme);
        Folders::SetProgramFolder({});
        PidUiTest::TearDown();
    }
    static QString HelpPage(const char* name) {
        return QString::fromStdString(kHelpFolder + "help/" + name);
    }
    UrlRecorder recorder;
};

} // namespace

TEST_F(SmallControlsTest, LinksOpenHelpPagesAndDocumentsWithTheDesktopHandler) {
    // A limit label opens its help page, which ships with the program.
    HyperlinkStatic limit;
    SetUpLimitLabel(&limit);
    limit.setText("10");
    limit.show();
    QTest::mouseClick(&limit, Qt::LeftButton);
    ASSERT_EQ(recorder.urls.size(), 1u);
    EXPECT_EQ(recorder.urls[0],
              QUrl::fromLocalFile(HelpPage("Extending_the_Limits_of_PID_Constants.htm")));
    EXPECT_TRUE(QFile::exists(recorder.urls[0].toLocalFile()));
    EXPECT_TRUE(limit.IsVisited());
    EXPECT_EQ(limit.CurrentColour(), QColor(0, 0, 255)); // also when visited
    EXPECT_TRUE(Boxes().empty());

    // A document target is handed over whole, as one URL: blanks and shell
    // characters are part of the name, never a command line.
    HyperlinkStatic doc;
    const QString file = QString::fromStdString((dir / "a b;touch x.pdf").string());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    doc.SetLink(file, false);
    EXPECT_EQ(doc.text(), file); // an empty text takes the target
    EXPECT_EQ(doc.toolTip(), file);
    ASSERT_TRUE(doc.Open());
    EXPECT_EQ(recorder.urls.back().toLocalFile(), file);
    const QString web = "https://example.org/notes?a=1&b=2";
    HyperlinkStatic site;
    site.setText("Notes");
    site.SetLink(web, false);
    EXPECT_EQ(site.text(), "Notes"); // a text of its own stays
    ASSERT_TRUE(site.Open());
    EXPECT_EQ(recorder.urls.back(), QUrl(web));

    // A page that is missing: a beep and the box, and the link is not visited.
    HyperlinkStatic missing;
    missing.SetLink("No_Such_Topic.htm", true);
    feedback.ClearRecords();
    EXPECT_FALSE(missing.Open());
    EXPECT_FALSE(missing.IsVisited());
    const std::vector<std::string> expected = {
        "beep", "box KorvanePID|30|Unable to open hyperlink:  The specified file was not found. "
                "-> ok"};
    EXPECT_EQ(feedback.Records(), expected);
    EXPECT_EQ(recorder.urls.size(), 3u);
    // A document that is not there, or whose folder is not there: the shell's
    // texts for both, and nothing handed to the desktop.
    HyperlinkStatic gone, nowhere;
    gone.SetLink(QString::fromStdString((dir / "gone.pdf").string()), false);
    nowhere.SetLink(QString::fromStdString((dir / "no folder" / "x.pdf").string()), false);
    feedback.ClearRecords();
    EXPECT_FALSE(gone.Open());
    EXPECT_FALSE(nowhere.Open());
    const std::vector<std::string> causes = {
        "beep",
        "box KorvanePID|30|Unable to open hyperlink:  The specified file was not found. -> ok",
        "beep",
        "box KorvanePID|30|Unable to open hyperlink:  The specified path was not found. -> ok"};
    EXPECT_EQ(feedback.Records(), causes);
    EXPECT_EQ(recorder.urls.size(), 3u);
}

TEST_F(SmallControlsTest, LinkUnderlineModes) {
    HyperlinkStatic link;
    link.SetLink("x.htm", true);
    link.show();
    EXPECT_FALSE(link.font().underline()); // -1: only under the mouse
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&link, &enter);
    EXPECT_TRUE(link.IsHovering());
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.CurrentColour(), QColor(255, 0, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&link, &leave);
    EXPECT_FALSE(link.font().underline());
    EXPECT_EQ(link.CurrentColour(), QColor(0, 0, 238));
    link.SetUnderline(1);
    EXPECT_TRUE(link.font().underline());
    link.SetUnderline(0);
    QApplication::sendEvent(&link, &enter);
    EXPECT_FALSE(link.font().underline());
}

// A link fitted to its text keeps its left edge, its centre or its right
// edge by its horizontal alignment, and its top or its vertical centre.
TEST_F(SmallControlsTest, LinkFitsItsTextByItsAlignment) {
    QWidget page;
    struct Row {
        Qt::Alignment alignment;
        bool keepsLeft, keepsCentre, keepsRight, keepsTop;
    };
    const Row rows[] = {
        {Qt::AlignLeft | Qt::AlignTop, true, false, false, true},
        {Qt::AlignHCenter | Qt::AlignTop, false, true, false, true},
        {Qt::AlignRight | Qt::AlignVCenter, false, false, true, false},
    };
    for (const Row& r : rows) {
        auto* link = new HyperlinkStatic(&page);
        link->setAlignment(r.alignment);
        const QRect before(100, 50, 200, 40);
        link->setGeometry(before);
        link->setText("12.5");
        link->FitToText();
        const QRect after = link->geometry();
        EXPECT_EQ(after.size(), link->sizeHint());
        EXPECT_LT(after.width(), before.width());
        if (r.keepsLeft) {
            EXPECT_EQ(after.left(), before.left());
        }
        if (r.keepsCentre) {
            EXPECT_LE(std::abs(after.center().x() - before.center().x()), 1);
        }
        if (r.keepsRight) {
            EXPECT_EQ(after.left() + after.width(), before.left() + before.width());
        }
        if (r.keepsTop) {
            EXPECT_EQ(after.top(), before.top());
        } else {
            EXPECT_LE(std::abs(after.center().y() - before.center().y()), 1);
        }
    }
    // Not fitted while auto-size is off.
    HyperlinkStatic fixed(&page);
    fixed.setGeometry(10, 10, 300, 40);
    fixed.SetAutoSize(false);
    fixed.setText("1");
    fixed.FitToText();
    EXPECT_EQ(fixed.geometry(), QRect(10, 10, 300, 40));
}

// An empty list paints its text in RGB(20, 20, 100) from 10 pixels below its
// header; a list with a row does not.
TEST_F(SmallControlsTest, EmptyListShowsItsTextBelowTheHeader) {
    EmptyTextListCtrl list;
    list.setHeaderLabels({"Chip", "Type"});
    list.resize(300, 200);
    list.show();
    QApplication::processEvents();
    EXPECT_EQ(list.EmptyText(), "No items to show.");
    auto textRows = [&] {
        const QImage image = list.grab().toImage();
        std::vector<int> rows;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(20, 20, 100)) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    const std::vector<int> rows = textRows();
    ASSERT_FALSE(rows.empty());
    const int headerBottom = list.viewport()->geometry().top();
    EXPECT_GE(rows.front(), headerBottom + 10);
    EXPECT_LE(rows.front(), headerBottom + 10 + list.fontMetrics().height());
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{"KorvanePID", "KV642R4"}));
    EXPECT_TRUE(textRows().empty());
}

TEST_F(SmallControlsTest, OpenErrorTexts) {
    const std::pair<int, const char*> rows[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere "
             "being processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
        {33, "Unknown Error (33) occurred."},
        {-1, "Unknown Error (-1) occurred."},
    };
    for (const auto& [code, text] : rows)
        EXPECT_EQ(HyperlinkOpenErrorText(code), std::string("Unable to open hyperlink:\n\n") + text)
            << code;
}

TEST_F(SmallControlsTest, ColorEditRepaintsOnlyOnAChangeAndShowsSystemColoursWhenDisabled) {
    ColorEdit edit;
    const int start = edit.Repaints();
    edit.SetBackColor(Qt::white); // its colour already
    EXPECT_EQ(edit.Repaints(), start);
    edit.SetBackColor(ColorEdit::OutOfRange());
    EXPECT_EQ(edit.Repaints(), start + 1);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(255, 200, 200));
    edit.SetBackColor(ColorEdit::OutOfRange());
    EXPECT_EQ(edit.Repaints(), start + 1);
    edit.setEnabled(false);
    EXPECT_EQ(edit.palette().color(QPalette::Active, QPalette::Base),
              QApplication::palette(&edit).color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(edit.BackColor(), QColor(255, 200, 200)); // kept for when it is enabled again
    edit.setEnabled(true);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(255, 200, 200));
}

TEST_F(SmallControlsTest, HelpCommandsAndTheAboutBox) {
    CPIDApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CommandTable& c = app.Frame()->Commands();
    feedback.ClearRecords();
    c.UpdateStates();
    EXPECT_TRUE(c.StateOf(32838).enabled);
    EXPECT_TRUE(c.StateOf(57666).enabled);
    EXPECT_TRUE(c.StateOf(173).enabled);
    c.Execute(32838);
    c.Execute(57666);
    ASSERT_EQ(recorder.urls.size(), 2u);
    EXPECT_EQ(recorder.urls[0], QUrl::fromLocalFile(HelpPage("KorvanePID.html")));
    EXPECT_EQ(recorder.urls[1].toLocalFile(), HelpPage("KorvanePID.html"));
    EXPECT_EQ(recorder.urls[1].fragment(), "index");
    EXPECT_TRUE(Boxes().empty());
    // Without the pages beside the program.
    Folders::SetProgramFolder(dir.string());
    c.Execute(32838);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"box KorvanePID|10|Failed to launch help. -> ok"});
    feedback.ClearRecords();
    c.Execute(57664);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"box About KorvanePID|40|KorvanePID  Version "
                                                "2.6.0.6 - 9 Aug 05 - 1700 -> ok"});
}

// Help > Search...: an empty query at first; the sections of the help pages
// that hold every word of a query (any case) are listed, and the chosen one
// opens at its place in its page.
TEST_F(SmallControlsTest, HelpSearchListsTheSectionsThatHoldTheWords) {
    CPIDApp app;
    ASSERT_TRUE(app.InitInstance({}));
    feedback.ClearRecords();
    ASSERT_TRUE(app.Frame()->Commands().Execute(173));
    EXPECT_EQ(feedback.RecordsStartingWith("dialog "),
              std::vector<std::string>{"dialog Search -> reject"});

    EXPECT_TRUE(SearchHelp("").empty());
    EXPECT_TRUE(SearchHelp("   ").empty());
    EXPECT_TRUE(SearchHelp("zqxw").empty());
    const std::vector<HelpSection> limits = SearchHelp("SIGNAL path CLOCK");
    std::vector<std::string> pages;
    for (const HelpSection& s : limits)
        pages.push_back(s.page);
    EXPECT_NE(std::find(pages.begin(), pages.end(), "Extending_the_Limits_of_PID_Constants.htm"),
              pages.end());
    // Every word must be there: the limits page has no "Circuit Options".
    for (const HelpSection& s : SearchHelp("signal Circuit Options"))
        EXPECT_NE(s.page, "Extending_the_Limits_of_PID_Constants.htm");
    // The page's sections by their headings.
    bool pagesSection = false;
    for (const HelpSection& s : HelpSections())
        pagesSection |= s.page == "KorvanePID.html#pages" && s.title == "The design pages";
    EXPECT_TRUE(pagesSection);

    HelpSearchDlg search;
    EXPECT_TRUE(search.Query()->text().isEmpty());
    EXPECT_FALSE(search.Display()); // nothing listed
    search.Query()->setText("limits");
    search.ListTopics();
    ASSERT_GT(search.Topics()->count(), 0);
    const std::vector<HelpSection> found = SearchHelp("limits");
    ASSERT_EQ(static_cast<std::size_t>(search.Topics()->count()), found.size());
    EXPECT_EQ(search.Topics()->item(0)->text().toStdString(), found[0].title);
    ASSERT_TRUE(search.Display());
    ASSERT_EQ(recorder.urls.size(), 1u);
    const std::string page = found[0].page, file = page.substr(0, page.find('#'));
    EXPECT_EQ(recorder.urls[0].toLocalFile(), HelpPage(file.c_str()));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SmallControlsTest, TuningWindowComesBackOnTheScreen) {
    CPIDDocHost host;
    CGeneralDlg general(host);
    Profile profile;
    const std::pair<const char*, int> saved[] = {{"flags", 0},  {"showCmd", 1}, {"x1", 100000},
                                                 {"y1", 50000}, {"x2", 100700}, {"y2", 50300}};
    for (const auto& [name, value] : saved)
        profile.WriteProfileInt("TuneController", name, value);
    TuneControllerDlg& dlg = TuneControllerDlg::Instance(host);
    const QSize natural = dlg.sizeHint();
    dlg.Show(&general);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(dlg.x(), screen.width() - 32);
    EXPECT_EQ(dlg.y(), screen.height() - 32);
    EXPECT_GE(dlg.height(), natural.height() - 1);
}

TEST(PidDesktopEntry, NamesTheProgramAndTheKpdType) {
    const std::string resources = std::string(KV_SOURCE_DIR) + "/pidtool/ui/resources/";
    QFile desktop(QString::fromStdString(resources + "com.korvane.KorvanePID.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly | QIODevice::Text));
    std::map<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(desktop.readAll()).split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "[Desktop Entry]");
    for (const QString& line : lines)
        if (const qsizetype eq = line.indexOf('='); eq > 0)
            keys[line.left(eq)] = line.mid(eq + 1);
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "KorvanePID");
    // The program opens designs through File > Open: no file on its command line.
    EXPECT_EQ(keys["Exec"], "KorvanePID");
    EXPECT_EQ(keys["MimeType"], "application/x-korvane-kpd;");
    EXPECT_EQ(keys["Terminal"], "false");

    QFile mime(QString::fromStdString(resources + "com.korvane.KorvanePID.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&mime);
    QString type, glob, comment;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"mime-type")
            type = xml.attributes().value("type").toString();
        else if (xml.name() == u"glob")
            glob = xml.attributes().value("pattern").toString();
        else if (xml.name() == u"comment")
            comment = xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(type, "application/x-korvane-kpd");
    EXPECT_EQ(glob, "*.kpd");
    EXPECT_EQ(comment, "KorvanePID Document");
}

TEST_F(PidUiTest, RecentDesignsAndDroppedDesignsOpen) {
    const std::string a = (dir / "a.kpd").string(), b = (dir / "b.kpd").string(),
                      gone = (dir / "gone.kpd").string();
    for (const std::string& path : {a, b, gone}) {
        CPIDDoc design;
        design.SetControllerType(path == a ? 0 : 1);
        ASSERT_TRUE(design.OnSaveDocument(path));
    }
    CPIDApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* frame = app.Frame();
    CommandTable& c = frame->Commands();
    feedback.ClearRecords();
    ASSERT_TRUE(frame->FileOpen(gone));
    ASSERT_TRUE(frame->FileOpen(a));
    ASSERT_TRUE(frame->FileOpen(b));
    c.UpdateStates();
    EXPECT_EQ(c.StateOf(57616).text, QString::fromStdString("&1 " + b)); // the newest first
    EXPECT_EQ(c.StateOf(57617).text, QString::fromStdString("&2 " + a));
    EXPECT_TRUE(c.StateOf(57618).enabled);
    EXPECT_FALSE(c.StateOf(57619).enabled);
    c.Execute(57617);
    EXPECT_EQ(app.Host().Doc().GetControllerType(), 0);
    EXPECT_EQ(frame->windowTitle(), "a.kpd[*] - KorvanePID");
    c.UpdateStates();
    EXPECT_EQ(c.StateOf(57616).text, QString::fromStdString("&1 " + a));
    // A design that has gone: its failure is shown and it leaves the list.
    fs::remove(gone);
    c.Execute(57618);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("Cannot find this file."), std::string::npos) << Boxes()[0];
    c.UpdateStates();
    EXPECT_FALSE(c.StateOf(57618).enabled);
    EXPECT_EQ(c.StateOf(57617).text, QString::fromStdString("&2 " + b));

    // A design dropped on the window is opened.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(b))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    EXPECT_EQ(app.Host().Doc().GetControllerType(), 1);
    EXPECT_EQ(frame->windowTitle(), "b.kpd[*] - KorvanePID");
}

// The texts of the pages and the tuning window, as the program shows them.
TEST_F(PidUiTest, PageAndTuningTexts) {
    CPIDDocHost host;
    CClockDlg clock(host);
    CGeneralDlg general(host);
    CInputOutputDlg io(host);
    CFilterDlg filter(host);
    TuneControllerDlg& tune = TuneControllerDlg::Instance(host);
    auto text = [](QWidget* w) -> QString {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return b->text();
        if (auto* g = qobject_cast<QGroupBox*>(w))
            return g->title();
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        return "<no text>";
    };
    auto items = [](QWidget* w) {
        QStringList list;
        for (int i = 0; i < qobject_cast<QComboBox*>(w)->count(); ++i)
            list << qobject_cast<QComboBox*>(w)->itemText(i);
        return list.join("|");
    };
    const std::pair<QWidget*, const char*> texts[] = {
        {clock.Control(1047), "Select..."},
        {general.Control(1042), "Show fine tuning slider controls"},
        {general.Control(1036), "I:"},
        {general.Control(1035), "D:"},
        {general.Control(1065), "1/us"},
        {general.Control(1066), "ms"},
        {io.Control(1008), "PV Scaling On"},
        {io.Control(1009), "SP Scaling On"},
        {io.Control(1015), "Set Point Voltage"},
        {io.Control(1016), "Input Range:"},
        {io.Control(1020), "Scale To:"},
        {io.Control(1021), "Realized:"},
        {io.Control(1074), "Min"},
        {io.Control(1075), "Max"},
        {filter.Control(1019), "Enable filter on controller output"},
        {tune.Control(1082), "PID Constants"},
        {tune.Control(1083), "Signal Path Clock"},
        {tune.Control(1037), "P (Ko):"},
        {tune.Control(1036), "I (Ki):"},
        {tune.Control(1035), "D (Kd):"},
        {tune.Control(1064), "Requested"},
        {tune.Control(1052), "Realized"},
        {tune.Control(1065), "1/us"},
        {tune.Control(1066), "ms"},
        {tune.Control(1068), "KHz"},
    };
    for (const auto& [w, expected] : texts) {
        ASSERT_TRUE(w) << expected;
        EXPECT_EQ(text(w), expected) << w->objectName().toStdString();
    }
    EXPECT_EQ(items(clock.Control(1030)), "P|PI|PD|PID");
    EXPECT_EQ(items(io.Control(1051)), "Internal Set Point|External Set Point");
    EXPECT_EQ(items(filter.Control(1018)), "Bilinear|Biquadratic");
    EXPECT_EQ(items(filter.Control(1021)), "s (Tau)|Hz (Fo)|rad/s (Wo)");
    // The tuning window's labels before any build: the template's texts.
    EXPECT_EQ(tune.Get<QLabel>(1062)->text(), "500");
    EXPECT_EQ(tune.Get<QLabel>(1063)->text(), "4000");
    EXPECT_EQ(tune.Get<QSlider>(1053)->minimum(), 0);
    EXPECT_EQ(tune.Get<QSlider>(1053)->maximum(), 100);
}

TEST(ContextHelpStrings, PopupTextEndsBeforeTheLastNewline) {
    const std::pair<const char*, const char*> rows[] = {
        {"", ""},
        {"Plain", "Plain"},
        {"Status\nTip", "Status"},
        {"a\n\n   P\n   PI\n", "a\n\n   P\n   PI"},
        {"\n", ""},
    };
    for (const auto& [text, popup] : rows)
        EXPECT_EQ(HelpPopupText(text), popup) << text;
    // Every tool-window item shares its placeholder's string.
    for (const auto& [id, shown] : {std::pair{144, 144}, {145, 144}, {151, 144}, {163, 144},
                                    {164, 164}, {143, 143}, {1030, 1030}})
        EXPECT_EQ(HelpStringId(id), shown) << id;
    // A page's control is asked in its page: the same id is another control elsewhere.
    EXPECT_EQ(PidHelpString(1078), nullptr);
    ASSERT_NE(PidHelpString(1078, 107), nullptr);
    ASSERT_NE(PidHelpString(1019, 105), nullptr);
    EXPECT_STRNE(PidHelpString(1019, 105), PidHelpString(1019, 107));
    EXPECT_EQ(PidHelpString(1030, 107), PidHelpString(1030));
    EXPECT_EQ(PidHelpString(1072, 166), nullptr);
}

// "What's This?": the toolbar button and Shift+F1 start it, a click on a
// control shows that control's string (or opens its window's help page), and
// F1 opens the help of the window in focus.
TEST_F(SmallControlsTest, WhatsThisShowsTheTextOfTheClickedControl) {
    CPIDApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* frame = app.Frame();
    CommandTable& c = frame->Commands();
    CPIDView* view = frame->FindPIDView();
    feedback.ClearRecords(); // no KD20 to start
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

    // The toolbar's last button.
    auto* bar = frame->findChild<QToolBar*>("toolbar102");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().back(), c.Action(57669));
    QWidget* button = bar->widgetForAction(c.Action(57669));
    EXPECT_EQ(button->whatsThis(), "Display help for clicked on buttons, menus and windows");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QWhatsThis::leaveWhatsThisMode();

    struct Row {
        int window; // in the tool-window list
        int id;     // the control clicked (0: the window itself)
        const char* popup; // the text shown, or null when a help page opens
        const char* page;  // the page opened (with its anchor)
    };
    const Row rows[] = {
        {3, 1030,
         "Type of PID controller to implement.  Can be one of the following:\n\n   P\n   PI\n   "
         "PD\n   PID",
         nullptr},
        {3, 1078,
         "Master clock of the target chip, in kHz.  The signal path clock is divided from it.",
         nullptr},
        // 1019 and 1020 are different controls on the System, Input and Filter pages.
        {3, 1019,
         "Voltage added to the controller output to compensate an offset, in volts.  With 0 no "
         "offset branch is built.",
         nullptr},
        {4, 1019, "Build a filter on the controller output in place of the sample-and-hold.",
         nullptr},
        {4, 1020,
         "Constant of the output filter, in the unit chosen below: a time constant, or a corner "
         "frequency.",
         nullptr},
        {6, 1020, "Range that the input signal is scaled to, in volts (at most -4 to 4 V).",
         nullptr},
        {5, 1032,
         "Requested proportional constant Ko.  The limits beside it are what the built circuit "
         "can realise; a value outside them is kept and its field turns light red.",
         nullptr},
        {5, 1037,
         "Requested proportional constant Ko.  The limits beside it are what the built circuit "
         "can realise; a value outside them is kept and its field turns light red.",
         nullptr},
        {6, 1007, "Internal set point, in volts.", nullptr},
        // Windows without controls of their own open their topic.
        {0, 0, nullptr, "KorvanePID.html#windows"},
        {1, 0, nullptr, "KorvanePID.html#windows"},
        {2, 0, nullptr, "KorvanePID.html#windows"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id ? row.id : row.window);
        auto* window = view->ToolWindows()[row.window];
        view->TabControlOf(window)->setCurrentWidget(window);
        QWidget* target = row.id ? static_cast<DesignPage*>(window)->Control(row.id) : window;
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isVisible());
        recorder.urls.clear();
        QTest::keyClick(frame, Qt::Key_F1, Qt::ShiftModifier);
        ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
        const QString before = frame->LastHelpPopup();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
        QWhatsThis::hideText();
        if (row.popup) {
            EXPECT_EQ(frame->LastHelpPopup(), row.popup);
            EXPECT_TRUE(recorder.urls.empty());
        } else {
            EXPECT_EQ(frame->LastHelpPopup(), before); // no popup
            ASSERT_EQ(recorder.urls.size(), 1u);
            const std::string page = row.page;
            const std::string file = page.substr(0, page.find('#'));
            EXPECT_EQ(recorder.urls[0].toLocalFile(), HelpPage(file.c_str()));
            EXPECT_EQ(recorder.urls[0].fragment().toStdString(), page.substr(page.find('#') + 1));
        }
    }
    // The combo box kept its selection: the click was only a question.
    auto* clock = static_cast<DesignPage*>(view->ToolWindows()[3]);
    EXPECT_EQ(clock->Get<QComboBox>(1030)->currentIndex(), app.Host().Doc().GetControllerType());
    EXPECT_EQ(Boxes(), std::vector<std::string>{});

    // The items of the "Tool Windows" submenu show their placeholder's string.
    for (int id = 145; id <= 151; ++id) {
        EXPECT_EQ(c.Action(id)->whatsThis(), "Hide \\ Show this tool window") << id;
        frame->HtmlHelp(0x10000 + id);
        EXPECT_EQ(frame->LastHelpPopup(), "Hide \\ Show this tool window") << id;
        QWhatsThis::hideText();
    }
    // A command's popup is its status text.
    frame->HtmlHelp(0x10000 + 140);
    EXPECT_EQ(frame->LastHelpPopup(), "Place KorvanePID beside KorvaneDesigner2");
    frame->HtmlHelp(0x10000 + 9999); // no string: an empty popup
    EXPECT_EQ(frame->LastHelpPopup(), "");
    QWhatsThis::hideText();

    // F1: the help of the tool window holding the focus, else the frame's.
    recorder.urls.clear();
    auto* filter = static_cast<DesignPage*>(view->ToolWindows()[4]);
    view->TabControlOf(filter)->setCurrentWidget(filter);
    filter->setFocus();
    ASSERT_TRUE(c.Execute(57670));
    view->setFocus();
    frame->setFocus();
    ASSERT_TRUE(c.Execute(57670));
    ASSERT_EQ(recorder.urls.size(), 2u);
    EXPECT_EQ(recorder.urls[0].fragment(), "pages");
    EXPECT_EQ(recorder.urls[1], QUrl::fromLocalFile(HelpPage("KorvanePID.html")));
    EXPECT_EQ(c.Action(57670)->shortcut(), QKeySequence("F1"));
    // Without the pages beside the program.
    Folders::SetProgramFolder(dir.string());
    feedback.ClearRecords();
    ASSERT_TRUE(c.Execute(57670));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"box KorvanePID|10|Failed to launch help. -> ok"});
}
