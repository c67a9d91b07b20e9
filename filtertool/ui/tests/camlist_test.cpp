// The CAM Listing window in the running program, against a KD20 stand-in that records what
// is selected there: docked at start in the form's bottom strip, its columns and rows, the
// tint of a cell off its request, the rows selecting CAMs in the plots and in KD20, showing,
// hiding, floating and docking it, and its layout kept in the profile.
#include "FilterFixture.h"

#include "filtertool/ui/CamListDlg.h"
#include "filtertool/ui/FilterCommands.h"

#include <QHeaderView>
#include <QToolBar>

namespace kfilter {
namespace {

// Records every CAM selected or deselected in KD20 as "<name> 1" or "<name> 0".
class SelectionRecorder : public FakeDesigner {
public:
    std::vector<std::string> selections;
    bool failSelections = false;
    void SelectCams(const CamPtrArray& cams, bool selected) override {
        for (int i = 0; i < cams.GetSize(); ++i)
            selections.push_back(cams.GetAt(i).name + (selected ? " 1" : " 0"));
        if (failSelections)
            throw DesignerError(0x80020009L, "Select failed because a dialog is active.");
    }
    std::vector<std::string> Take() { return std::exchange(selections, {}); }
};

// A CAM as KD20 reads it back: its corner frequency 3 % off (realised fo), G 0.5 % off.
std::unique_ptr<BiquadCAM> ReadBackCam(const std::string& name, double fo, double realisedFo) {
    auto cam = std::make_unique<BiquadCAM>();
    cam->camType = "FilterBiquad";
    cam->name = name;
    cam->options = {{"filt", "Low Pass"}, {"isp", "Phase 1"}, {"pol", "Non-inverting"}};
    cam->requested = {{"Fo", fo}, {"G", 1.0}, {"Q", 0.7071}};
    cam->realised = {{"Fo", realisedFo}, {"G", 1.005}, {"Q", 0.7071}};
    cam->lowerLimit = {{"Fo", 0.1}, {"G", 0.1}, {"Q", 0.5}};
    cam->upperLimit = {{"Fo", 100}, {"G", 10}, {"Q", 20}};
    return cam;
}

class CamListTest : public FilterAppTest {
protected:
    void SetUp() override {
        FilterAppTest::SetUp();
        InstallFilterDesigner(&m_kd20);
        ASSERT_TRUE(Start());
    }
    CamListDlg& List() { return *View().GetCamListDlg(); }
    CamListCtrl& Ctrl() { return *List().ListCtrl(); }
    QStringList Row(int row) {
        QStringList cells;
        for (int c = 0; c < Ctrl().columnCount(); ++c)
            cells << Ctrl().topLevelItem(row)->text(c);
        return cells;
    }
    // Three CAMs read back from KD20 as the active instance's realised list, shown.
    CamPtrArray& ShowRealised() {
        CamPtrArray& realised = m_app->Document().GetCamPtrArray(-1);
        realised.RemoveAll();
        realised.Add(ReadBackCam("filt0_0", 1.0, 1.03));
        realised.Add(ReadBackCam("filt0_1", 2.0, 2.01));
        realised.Add(ReadBackCam("filt0_2", 4.0, 4.0));
        EXPECT_EQ(List().ShowCams(&realised), 3);
        m_kd20.Take();
        return realised;
    }
    void ClickRow(int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTreeWidgetItem* item = Ctrl().topLevelItem(row);
        const QPoint p = Ctrl().visualItemRect(item).center();
        QTest::mouseClick(Ctrl().viewport(), Qt::LeftButton, mods, p);
        QApplication::processEvents();
    }
    bool IsDockedInTheForm() {
        return !List().isWindow() && View().isAncestorOf(&List()) && List().IsDocked();
    }
    QString ToolTip(int id) {
        for (QAction* a : List().ToolBar()->actions())
            if (a->objectName() == QString("CamListButton%1").arg(id))
                return a->toolTip();
        return "?";
    }

    SelectionRecorder m_kd20;
};

TEST_F(CamListTest, StartsDockedWithTheIdealRealisationAsRequested) {
    ASSERT_NE(View().GetCamListDlg(), nullptr);
    EXPECT_FALSE(List().isHidden());
    EXPECT_TRUE(IsDockedInTheForm());
    EXPECT_EQ(List().windowTitle(), "CAM Listing");
    EXPECT_TRUE(m_app->Commands().Action(ID_CAM_LIST)->isChecked());
    EXPECT_TRUE(m_app->Commands().Action(ID_DOCK_CAM_LIST)->isChecked());
    // The pole and chip counts, the plot units and the dynamic range make room for it.
    for (int id : {1026, 1043, 1061, 1062, 2010})
        EXPECT_TRUE(View().Control(id)->isHidden()) << id;
    EXPECT_FALSE(View().Control(1060)->isHidden());
    QStringList headers;
    for (int c = 0; c < Ctrl().columnCount(); ++c)
        headers << Ctrl().headerItem()->text(c);
    EXPECT_EQ(headers, (QStringList{"Module", "Filter Type", "Corner Frequency", "Gain", "DC Gain",
                                    "High Frequency Gain", "Quality Factor"}));
    // The columns share the width 17 : 17 : 17 : 10 : 13 : 13, the last one the rest.
    const int w = Ctrl().viewport()->width();
    const double fractions[] = {0.17, 0.17, 0.17, 0.10, 0.13, 0.13};
    int used = 0;
    for (int c = 0; c < 6; ++c) {
        EXPECT_NEAR(Ctrl().columnWidth(c), int(w * fractions[c] + 0.5), 1) << c;
        used += Ctrl().columnWidth(c);
    }
    EXPECT_EQ(Ctrl().columnWidth(6), w - used);
    // The new document's low pass: one row per ideal CAM, requested values only.
    const CamPtrArray& ideal = View().IdealCams();
    ASSERT_GT(ideal.GetSize(), 0);
    ASSERT_EQ(Ctrl().topLevelItemCount(), ideal.GetSize());
    EXPECT_EQ(List().GetCamList(), &ideal);
    for (int r = 0; r < ideal.GetSize(); ++r) {
        EXPECT_EQ(Row(r)[0].toStdString(), ideal.GetAt(r).GetCamTypeName());
        EXPECT_EQ(Row(r)[1], "Low Pass");
        EXPECT_FALSE(Row(r).join("|").contains("realized")) << Row(r).join("|").toStdString();
        EXPECT_TRUE(Row(r)[2].endsWith("Hz"));
    }
    // A new design refills the rows; an empty list shows the empty text.
    EXPECT_EQ(Ctrl().EmptyText(), "Unable to implement this filter.");
    CamPtrArray none;
    EXPECT_EQ(List().ShowCams(&none), 0);
    EXPECT_EQ(Ctrl().topLevelItemCount(), 0);
}

TEST_F(CamListTest, ReadBackCamsShowRealisedValuesAndTintedCells) {
    ShowRealised();
    EXPECT_EQ(Row(0), (QStringList{
                          "FilterBiquad", "Low Pass", "1 kHz (1.03 kHz realized) [100 Hz-100 kHz])",
                          "1 (1 realized) [0.1-10])", "", "", "0.707 (0.707 realized) [0.5-20])"}));
    QTreeWidgetItem* first = Ctrl().topLevelItem(0);
    // 3 % off: RGB(255, 202, 150); 0.5 % off and the type columns: white; black text.
    EXPECT_EQ(first->background(2).color(), QColor(255, 202, 150));
    EXPECT_EQ(first->foreground(2).color(), QColor(Qt::black));
    for (int c : {0, 1, 3, 6})
        EXPECT_EQ(first->background(c).color(), QColor(Qt::white)) << c;
    EXPECT_EQ(Ctrl().topLevelItem(1)->background(2).color(), QColor(Qt::white)); // 0.5 %
    // The ideal CAMs keep the list's own colours.
    EXPECT_EQ(List().ShowCams(const_cast<CamPtrArray*>(&View().IdealCams())),
              View().IdealCams().GetSize());
    EXPECT_EQ(Ctrl().topLevelItem(0)->background(2).style(), Qt::NoBrush);
    // Leaving the realised list deselected its CAMs in KD20.
    EXPECT_EQ(m_kd20.Take(), (std::vector<std::string>{"filt0_0 0", "filt0_1 0", "filt0_2 0"}));
}

TEST_F(CamListTest, RowsSelectCamsInThePlotsAndInKd20) {
    CamPtrArray& realised = ShowRealised();
    SetRealisedCamsOnAllPlots(realised);
    RefreshAllPlots(false);
    ASSERT_EQ(Bode().RealisedTf().GetSectionCount(), 3);
    // One row: in KD20 that CAM alone; the plots show its section only.
    ClickRow(1);
    EXPECT_TRUE(realised.GetAt(1).selected);
    EXPECT_EQ(m_kd20.Take(), (std::vector<std::string>{"filt0_0 0", "filt0_1 1", "filt0_2 0"}));
    QTest::qWait(10);
    EXPECT_EQ(Bode().RealisedTf().GetSectionCount(), 1);
    EXPECT_EQ(PoleZero().IdealTf().GetSectionCount(), 1);
    // Ctrl adds the neighbour to KD20's selection.
    ClickRow(2, Qt::ControlModifier);
    EXPECT_EQ(m_kd20.Take(), std::vector<std::string>{"filt0_2 1"});
    QTest::qWait(10);
    EXPECT_EQ(Bode().RealisedTf().GetSectionCount(), 2);
    // Deselecting one of two takes it alone out of KD20's selection.
    ClickRow(1, Qt::ControlModifier);
    EXPECT_FALSE(realised.GetAt(1).selected);
    EXPECT_EQ(m_kd20.Take(), std::vector<std::string>{"filt0_1 0"});
    // Deselecting the last selected row selects all CAMs in KD20; the plots show them all.
    ClickRow(2, Qt::ControlModifier);
    EXPECT_EQ(m_kd20.Take(), (std::vector<std::string>{"filt0_0 1", "filt0_1 1", "filt0_2 1"}));
    QTest::qWait(10);
    EXPECT_EQ(Bode().RealisedTf().GetSectionCount(), 3);
    // A click on another row while one is selected: one change after the other, the old row
    // leaving the selection empty (all CAMs), then the new row alone.
    ClickRow(0);
    m_kd20.Take();
    ClickRow(2);
    EXPECT_EQ(m_kd20.Take(), (std::vector<std::string>{"filt0_0 1", "filt0_1 1", "filt0_2 1",
                                                       "filt0_0 0", "filt0_1 0", "filt0_2 1"}));
    // KD20's refusals change nothing here.
    m_kd20.failSelections = true;
    ClickRow(1);
    EXPECT_TRUE(realised.GetAt(1).selected);
    EXPECT_FALSE(realised.GetAt(2).selected);
    // The rows come back with their CAMs' selection.
    List().ShowCams(nullptr);
    EXPECT_TRUE(Ctrl().topLevelItem(1)->isSelected());
    EXPECT_FALSE(Ctrl().topLevelItem(0)->isSelected());
}

TEST_F(CamListTest, IdealCamsSelectOnlyInThePlots) {
    const CamPtrArray& ideal = View().IdealCams();
    ASSERT_GE(ideal.GetSize(), 2);
    ClickRow(0);
    EXPECT_TRUE(ideal.GetAt(0).selected);
    EXPECT_TRUE(m_kd20.Take().empty()); // never realised in KD20
    QTest::qWait(10);
    EXPECT_EQ(Bode().IdealTf().GetSectionCount(), 1);
}

TEST_F(CamListTest, ShowingHidingFloatingAndDocking) {
    CommandTable& commands = m_app->Commands();
    EXPECT_EQ(ToolTip(ID_DOCK_CAM_LIST), "Un-dock Window");
    EXPECT_EQ(ToolTip(ID_PRINT_LISTING), "Print List");
    EXPECT_EQ(ToolTip(ID_SEND_FILTER), "Send to KorvaneDesigner2");
    EXPECT_EQ(ToolTip(ID_UPDATE_FILTER), "Update from KorvaneDesigner2");
    // Hidden while docked: it floats hidden, the form's counts come back.
    const QRect docked(List().mapToGlobal(QPoint(0, 0)), List().size());
    ASSERT_TRUE(Execute(ID_CAM_LIST));
    EXPECT_TRUE(List().isHidden());
    EXPECT_TRUE(List().isWindow());
    EXPECT_FALSE(View().Control(1061)->isHidden());
    EXPECT_FALSE(commands.Action(ID_CAM_LIST)->isChecked());
    // Shown again: docked again, its rows refilled.
    ASSERT_TRUE(Execute(ID_CAM_LIST));
    EXPECT_TRUE(IsDockedInTheForm());
    EXPECT_FALSE(List().isHidden());
    EXPECT_EQ(Ctrl().topLevelItemCount(), View().IdealCams().GetSize());
    // Undocked: a window of its own, shown, opening where it was first docked.
    ASSERT_TRUE(Execute(ID_DOCK_CAM_LIST));
    QApplication::processEvents();
    EXPECT_TRUE(List().isWindow());
    EXPECT_FALSE(List().isHidden());
    EXPECT_FALSE(List().IsDocked());
    EXPECT_EQ(List().geometry().left(), docked.left());
    EXPECT_EQ(List().geometry().width(), docked.width());
    EXPECT_TRUE(List().geometry().intersects(docked));
    EXPECT_FALSE(commands.Action(ID_DOCK_CAM_LIST)->isChecked());
    EXPECT_EQ(ToolTip(ID_DOCK_CAM_LIST), "Dock Window");
    EXPECT_FALSE(View().Control(1062)->isHidden());
    // Neither its close box nor Esc closes it.
    List().close();
    QTest::keyClick(&List(), Qt::Key_Escape);
    EXPECT_FALSE(List().isHidden());
    // Hidden while floating, it stays floating when shown again.
    const QRect moved(docked.topLeft() + QPoint(30, 20), QSize(500, 180));
    List().setGeometry(moved);
    ASSERT_TRUE(Execute(ID_CAM_LIST));
    EXPECT_TRUE(List().isHidden());
    ASSERT_TRUE(Execute(ID_CAM_LIST));
    EXPECT_TRUE(List().isWindow());
    EXPECT_FALSE(List().isHidden());
    // Docked again; it floats back at the rectangle it had.
    ASSERT_TRUE(Execute(ID_DOCK_CAM_LIST));
    EXPECT_TRUE(IsDockedInTheForm());
    EXPECT_EQ(List().FloatingRect(), moved);
    ASSERT_TRUE(Execute(ID_DOCK_CAM_LIST));
    EXPECT_EQ(List().geometry(), moved);
}

TEST_F(CamListTest, RowsFollowTheirListWhileItLivesAndLayoutIsKept) {
    // An instance's realised list that goes away with its instance is not touched again.
    m_app->Document().AddFilterInstance();
    CamPtrArray& second = m_app->Document().GetCamPtrArray(1);
    second.Add(ReadBackCam("filt1_0", 1.0, 1.0));
    List().ShowCams(&second);
    ASSERT_EQ(Ctrl().topLevelItemCount(), 1);
    ASSERT_TRUE(m_app->Document().RemoveFilterInstance(1));
    EXPECT_EQ(List().CamOfRow(0), nullptr);
    EXPECT_EQ(List().ShowCams(nullptr), 0);
    List().ShowCams(const_cast<CamPtrArray*>(&View().IdealCams()));
    EXPECT_TRUE(m_kd20.Take().empty());
    EXPECT_EQ(Ctrl().topLevelItemCount(), View().IdealCams().GetSize());

    // The columns' order and widths and the floating rectangle outlast the program.
    Ctrl().header()->moveSection(0, 3);
    ASSERT_TRUE(Execute(ID_DOCK_CAM_LIST));
    const QRect floating(QPoint(120, 90), QSize(520, 210));
    List().setGeometry(floating);
    m_app->Document().SetModifiedFlag(false);
    m_app->MainFrame()->close();
    m_app->ExitInstance();
    m_app.reset();
    const Profile profile;
    EXPECT_EQ(profile.GetProfileInt(CamListCtrl::kProfileSection, "ColIndex0", -1), 3);
    EXPECT_GT(profile.GetProfileInt(CamListCtrl::kProfileSection, "ColWidth6", -1), 0);
    EXPECT_EQ(profile.GetProfileInt(CamListDlg::kProfileSection, "width", -1), 520);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(IsDockedInTheForm());
    EXPECT_EQ(Ctrl().header()->visualIndex(0), 3);
    EXPECT_EQ(List().FloatingRect(), floating);
}

} // namespace
} // namespace kfilter
