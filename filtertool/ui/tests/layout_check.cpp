// The layout check of KorvaneFilter: the main form with both plots and the
// CAM listing over a designed band pass, and every dialog and window the
// program opens, each one checked as it shows (no widget over another or
// outside its parent, no cut text without a tool tip, no drawn text over
// another or past its plot) and then closed with Esc's answer. The dialogs run
// for real (no test mode), against a stand-in KD20 with one chip. Pictures of
// the windows go to the build's layout-pictures/.
#include "filtertool/ui/tests/FilterFixture.h"

#include "filtertool/ui/CamListDlg.h"
#include "filtertool/ui/FilterCommands.h"
#include "filtertool/ui/TargetDialogs.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/LayoutCheck.h"

#include <QAction>
#include <QGuiApplication>
#include <QToolBar>
#include <QToolButton>

namespace kfilter {
namespace {

class FilterLayout : public FilterAppTest {
protected:
    void SetUp() override {
        FilterAppTest::SetUp();
        unsetenv("KORVANE_TEST_SCRIPT");
        unsetenv("KORVANE_TEST_LOG");
        m_kd20.chips.push_back({"Chip1", "GUID-A", {{"Clock 0", 4000}}});
        InstallFilterDesigner(&m_kd20);
    }
    static QString Pictures() {
        return QString(KV_BINARY_DIR "/layout-pictures/KorvaneFilter-") +
               QGuiApplication::platformName();
    }
    void Sweep(const std::function<void()>& action) {
        const WindowSweep s = CheckWindowsOpenedBy(action, 20, Pictures());
        m_faults += s.faults;
        m_windows += s.windows;
    }
    void Run(int id) {
        Sweep([this, id] {
            m_app->Commands().UpdateStates();
            m_app->Commands().Execute(id);
        });
    }
    FakeDesigner m_kd20;
    QStringList m_faults, m_windows;
};

} // namespace

TEST_F(FilterLayout, EveryWindowHoldsItsTexts) {
    ShowBothPlots();
    ASSERT_TRUE(Start());
    QMainWindow* frame = m_app->MainFrame();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    // A band pass of three sections.
    Filter& f = ActiveFilter();
    ASSERT_TRUE(f.SetBandPass(1000, 300, 1, 1200, 35));
    f.SetApproximationType(3);
    ASSERT_TRUE(f.Design());
    const FilterUpdateHint all;
    View().UpdateAllViews(&all);
    QApplication::processEvents();
    m_faults += CheckWindowLayout(frame);
    SaveWindowPicture(frame, Pictures());

    for (int id : std::initializer_list<int>{ID_APP_ABOUT, ID_PREFERENCES, ID_TRANSFER_FUNCTION,
                                             ID_MANAGE_INSTANCES, ID_EXPORT_BODE_IMAGE,
                                             ID_EXPORT_POLE_ZERO_IMAGE})
        Run(id);
    // A new chip for the instance.
    Sweep([this] {
        AddChipDlg dialog(&View());
        dialog.exec();
    });
    // The CAM listing floating as a window of its own.
    CamListDlg* list = View().GetCamListDlg();
    ASSERT_NE(list, nullptr);
    Run(ID_DOCK_CAM_LIST);
    QApplication::processEvents();
    if (list->isWindow() && list->isVisible()) {
        m_faults += CheckWindowLayout(list);
        m_windows += WindowName(list);
    }

    for (const char* expected : {"\"About KorvaneFilter\"", "\"DoredaVaz\"", "\"Advanced Target Options\"",
                                 "\"Export Plot Image\"", "\"Add Chip\"", "\"CAM Listing\""})
        EXPECT_TRUE(m_windows.contains(expected))
            << expected << " not among " << m_windows.join(", ").toStdString();
    // Every toolbar button shows its picture (the desktop theme's or the suite's own) and
    // tells its text in its tool tip.
    auto* bar = frame->findChild<QToolBar*>("Toolbar128");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(ButtonsWithoutPicture(bar), QStringList());
    // Five of them keep their own texts beside the picture.
    for (const ButtonText& b : ToolbarButtonTexts()) {
        auto* button =
            qobject_cast<QToolButton*>(bar->widgetForAction(m_app->Commands().Action(b.id)));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), b.text);
    }
    for (QAction* action : bar->actions()) {
        if (!action->isSeparator()) {
            EXPECT_EQ(action->toolTip(), CommandTable::PlainText(action->text()).remove("..."));
        }
    }
    EXPECT_TRUE(m_faults.isEmpty()) << m_faults.join("\n").toStdString();
    std::cout << "windows checked: " << m_windows.join(", ").toStdString() << "\n";
}

} // namespace kfilter
