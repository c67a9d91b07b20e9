// The layout check of KorvanePID: the main frame with each tool window shown
// in its tab over a PID controller with realised values (a stand-in for the
// synthesis), the tuning dialog, and every dialog the program opens, each one
// checked as it shows (no widget over another or outside its parent, no cut
// text without a tool tip, no drawn text over another or past its view) and
// then closed with Esc's answer. Pictures of the windows go to the build's
// layout-pictures/.
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/LayoutCheck.h"
#include "foundation/ui/UiFeedback.h"
#include "pidtool/PidCircuitBuilder.h"
#include "pidtool/ui/CircuitOptionsSheet.h"
#include "pidtool/ui/DesignPages.h"
#include "pidtool/ui/MainFrame.h"
#include "pidtool/ui/TuneControllerDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QAction>
#include <QGuiApplication>
#include <QToolBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Realised values of a built controller on the chip type (the real synthesis
// builds in KD20 through its automation).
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
    v.IntegratorKRealized = 0.25;
    v.DerivativeStageGLow = 0.01;
    v.DerivativeStageGHigh = 40;
    v.DerivativeStageGRealized = 1.5;
    v.DerivativeSumGLow = 0.1;
    v.DerivativeSumGHigh = 100;
    v.DerivativeSumGRealized = 1;
    v.RealizedClock = 4000;
    v.PvRealizedMin = -2;
    v.PvRealizedMax = 2.5;
    return chipType;
}

class PidLayout : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pidlayout_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        // No session bus: the program finds no KD20 and cannot start one.
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
        InstallUiFeedback(nullptr); // the program's own dialogs and boxes
        PidCircuitBuilder::Destroy();
    }
    void TearDown() override {
        TuneControllerDlg::Destroy();
        PidCircuitBuilder::Destroy();
        fs::remove_all(dir);
    }
    static QString Pictures() {
        return QString(KV_BINARY_DIR "/layout-pictures/KorvanePID-") +
               QGuiApplication::platformName();
    }
    void Sweep(const std::function<void()>& action) {
        const WindowSweep s = CheckWindowsOpenedBy(action, 20, Pictures());
        m_faults += s.faults;
        m_windows += s.windows;
    }
    fs::path dir;
    QStringList m_faults, m_windows;
};

} // namespace

TEST_F(PidLayout, EveryWindowHoldsItsTexts) {
    CPIDApp app;
    Sweep([&] { ASSERT_TRUE(app.InitInstance({})); }); // no KD20 to find: its box
    CMainFrame* frame = app.Frame();
    ASSERT_NE(frame, nullptr);
    frame->resize(1200, 860);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    // A PID controller, built on a KV642R4 (in place of the synthesis the program installed).
    PidCircuitBuilder::Instance().SetSynthesis(
        [](PidCircuitBuilder& b, CPIDDoc&) { return FakeBuild(b, 2); });
    app.Host().Doc().SetControllerType(3);
    for (int round = 0; round < 2; ++round) {
        app.Host().UpdateAllViews(nullptr);
        PidCircuitBuilder::Instance().Rebuild(app.Host().Doc());
    }
    QApplication::processEvents();

    // Each tool window in front in its tab control.
    CPIDView* view = frame->FindPIDView();
    for (CPIDSubView* window : view->ToolWindows()) {
        if (QTabWidget* tabs = view->TabControlOf(window))
            tabs->setCurrentWidget(window);
        QApplication::processEvents();
        m_faults += CheckWindowLayout(frame);
        SaveWindowPicture(frame, Pictures());
    }
    m_faults.removeDuplicates();

    // The tuning dialog, shown by its check box on the PID Constants page.
    QCheckBox* tune = nullptr;
    for (CPIDSubView* window : view->ToolWindows())
        if (auto* page = qobject_cast<CGeneralDlg*>(window))
            tune = page->Get<QCheckBox>(1042);
    ASSERT_NE(tune, nullptr);
    Sweep([&] { tune->click(); });

    CommandTable& commands = frame->Commands();
    // Options..., Print Preview, Search..., About KorvanePID...
    for (int id : {131, 57609, 173, 57664})
        Sweep([&] {
            commands.UpdateStates();
            commands.Execute(id);
        });
    Sweep([&] {
        AddChipDlg dialog(frame);
        dialog.exec();
    });

    for (const char* expected : {"\"PID Controller Tuning\"", "\"Circuit Options\""})
        EXPECT_TRUE(m_windows.contains(expected))
            << expected << " not among " << m_windows.join(", ").toStdString();
    // Every toolbar button shows its picture (the desktop theme's or the suite's own) and
    // tells its text in its tool tip.
    auto* bar = frame->findChild<QToolBar*>("toolbar102");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(ButtonsWithoutPicture(bar), QStringList());
    for (QAction* action : bar->actions()) {
        if (!action->isSeparator()) {
            EXPECT_EQ(action->toolTip(), CommandTable::PlainText(action->text()).remove("..."));
        }
    }
    EXPECT_TRUE(m_faults.isEmpty()) << m_faults.join("\n").toStdString();
    std::cout << "windows checked: " << m_windows.join(", ").toStdString() << "\n";
    app.Host().Doc().SetModifiedFlag(false);
    app.ExitInstance();
}
