// The design checks in KD20's window: the check sheet opened by its command
// (F4) beside the schematic, an issue ignored there marking the document; the
// resource meter of a chip opened by a click on its button, its rows
// selecting their CAMs, its cursor and status texts; the Design Report
// command writing the report with one picture per chip and module.
#include "app/ui/tests/ShellFixture.h"

#include "app/ui/CKD20View.h"
#include "app/ui/ChecksUi.h"
#include "app/ui/KD20Commands.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "checks/DesignReport.h"
#include "checks/DesignRuleIssues.h"
#include "checks/ResourceMeter.h"
#include "checks/ui/CheckSheetDlg.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "document/SchematicSheet.h"
#include "foundation/ui/CommandTable.h"
#include "wiring/WireMeshManager.h"

#include <QAction>
#include <QImage>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace kd20;

class ChecksWindowTest : public ShellTest {
protected:
    void Open(const std::string& example = "lowpass_filter.kd2") {
        const std::string copy = Path("lowpass.kd2");
        fs::copy_file(KV_SOURCE_DIR "/examples/" + example, copy,
                      fs::copy_options::overwrite_existing);
        ASSERT_TRUE(Start({copy}));
        m_app->MainFrame()->resize(1280, 960);
        m_app->MainFrame()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_app->MainFrame()));
        View().PaintSheet();
    }
    CKD20View& View() { return *m_app->View(); }
    QWidget* Viewport() { return View().viewport(); }
    chip& FirstChip() { return *Singleton<ChipManager>::Instance().GetChips().front(); }
    static QPoint CentreOf(const IRect& r) {
        return QPoint(static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
    }
};

TEST_F(ChecksWindowTest, TheCheckSheetCommandShowsIssuesAndIgnoringMarksTheDocument) {
    Open();
    EXPECT_EQ(m_app->Commands().Action(ID_CHECK_SHEET)->shortcut(), QKeySequence("F4"));
    chip& c = FirstChip();
    c.SetID1(255);
    // A modification runs the rules while the sheet is hidden.
    m_app->Document()->SetModifiedFlag(true);
    DesignRuleIssues& issues = Singleton<DesignRuleIssues>::Instance();
    int unsafe = -1;
    for (int i = 0; i < issues.GetIssueCount(); ++i)
        if (issues.GetIssue(i)->GetRuleName() == "Unsafe Chip ID")
            unsafe = i;
    ASSERT_GE(unsafe, 0);

    ASSERT_TRUE(m_app->Commands().Execute(ID_CHECK_SHEET));
    CheckSheetDlg& sheet = m_app->Checks().Sheet();
    ASSERT_TRUE(sheet.IsVisible());
    QTreeWidget& list = sheet.Window()->RulePage().RuleList();
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->text(0) == "Unsafe Chip ID")
            row = list.topLevelItem(i);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(1).toStdString(),
              c.GetName() + "\\Addr1 is 255, which may cause reconfiguration problems.");
    // The row selects its chip on the schematic.
    row->setSelected(true);
    EXPECT_TRUE(View().GetSheet().IsSelected(&c));

    m_app->Document()->SetModifiedFlag(false);
    sheet.Window()->RulePage().IgnoreButton().click();
    EXPECT_TRUE(m_app->Document()->IsModified());
    EXPECT_EQ(issues.GetIssue(unsafe)->GetStatus(), 1);
    int index = 0, bitmap = 0;
    DPoint at;
    EXPECT_FALSE(issues.NextChipMarker(c, bitmap, at, index));

    // Closing the main window ends the sheet.
    m_app->Document()->SetModifiedFlag(false);
    m_app->MainFrame()->close();
    EXPECT_EQ(sheet.Window(), nullptr);
}

// The version pages' texts of an opened circuit: every row of the CAMs' page
// (column 3) and of the IO cells' page (column 2).
void ExpectVersionPages(CKD20App& app, const std::string& cams, const std::string& cells) {
    ASSERT_TRUE(app.Commands().Execute(ID_CHECK_SHEET));
    CheckSheetDlg& sheet = app.Checks().Sheet();
    ASSERT_TRUE(sheet.IsVisible());
    struct Page {
        int index;
        int versionColumn;
        const std::string& version;
    };
    for (const Page& page : {Page{1, 3, cams}, Page{2, 2, cells}}) {
        QTreeWidget& list = sheet.Window()->Page(page.index).List();
        ASSERT_GT(list.topLevelItemCount(), 0) << page.index;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            EXPECT_EQ(list.topLevelItem(i)->text(page.versionColumn).toStdString(), page.version)
                << page.index << " " << list.topLevelItem(i)->text(0).toStdString();
    }
    app.Document()->SetModifiedFlag(false);
}

// Opening a circuit leaves the issues of the whole circuit, as a run of the rules over it
// finds them (the CAMs' set-up during the read does not run them one CAM at a time).
TEST_F(ChecksWindowTest, AnOpenedCircuitHoldsTheIssuesOfTheWholeCircuit) {
    Open("zephan_gain_chain.kd2");
    DesignRuleIssues& issues = Singleton<DesignRuleIssues>::Instance();
    auto listed = [&issues] {
        std::vector<std::string> rows;
        for (int i = 0; i < issues.GetIssueCount(); ++i)
            rows.push_back(issues.GetIssue(i)->GetRuleName() + ": " +
                           issues.GetIssue(i)->GetText());
        return rows;
    };
    const std::vector<std::string> opened = listed();
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "CAM Phase Mismatch: Note that a half-cycle output is routed off chip "
                          "through OutputCell1.",
                          "Unconnected Contact: The output contact 'Out' of Amp1 is not "
                          "connected."}));
    issues.RunChecks();
    EXPECT_EQ(listed(), opened);
    EXPECT_FALSE(m_app->Document()->IsModified());
}

// The CAMs and IO cells of the suite's own library, as a circuit made of them
// holds them, are listed with their version alone: the library's version is
// the same.
TEST_F(ChecksWindowTest, TheVersionPagesFindTheLibrarysOwnModules) {
    Open();
    ExpectVersionPages(*m_app, "100", "101");
}

// A circuit saved with the IO cells' earlier version lists theirs with the
// library's newer one (its CAMs are test modules, in no library).
TEST_F(ChecksWindowTest, TheVersionPagesTellAnEarlierIOCellVersion) {
    const std::string copy = Path("first.kd2");
    fs::copy_file(KV_SOURCE_DIR "/router/chiprouters/tests/data/FirstFamily.kd2", copy);
    ASSERT_TRUE(Start({copy}));
    ExpectVersionPages(*m_app, "100  (Not in library)", "100  (101 available)");
}

TEST_F(ChecksWindowTest, TheMeterOpensOnAClickAndItsRowsSelectTheirCams) {
    Open();
    chip& c = FirstChip();
    auto* meter = dynamic_cast<ResourceMeter*>(c.GetResourcePanel());
    ASSERT_TRUE(meter);
    if (meter->IsExpanded()) {
        meter->Collapse();
        View().PaintSheet();
    }
    // The pointer over the button: the status text says what a click does.
    const QPoint button = CentreOf(meter->GetToggleRect());
    QTest::mouseMove(Viewport(), button);
    EXPECT_EQ(View().GetStatusText(), "Click here to open the resource panel.");
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(meter->IsExpanded());
    View().PaintSheet();
    ASSERT_FALSE(meter->GetRows().empty());
    EXPECT_EQ(meter->GetRows().front()->GetName(), "Power");
    EXPECT_FALSE(meter->IsDirty());

    // A click on a row with CAMs selects exactly those CAMs.
    const ResourceData* used = nullptr;
    for (const auto& row : meter->GetRows())
        if (row->GetCamCount() > 0 && !row->GetRect().IsRectEmpty())
            used = row.get();
    ASSERT_TRUE(used);
    QTest::mouseMove(Viewport(), CentreOf(used->GetRect()));
    EXPECT_EQ(View().GetStatusText(), "This panel displays details about available chip resources.");
    EXPECT_EQ(meter->GetInfoText(),
              "Click on resources in this panel to select the corresponding CAMs using those "
              "resources.");
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(used->GetRect()));
    for (int n = 0; n < used->GetCamCount(); ++n)
        EXPECT_TRUE(View().GetSheet().IsSelected(used->GetCam(n)));

    // The pointer leaves the meter; the close button closes it.
    QTest::mouseMove(Viewport(), QPoint(2, 2));
    EXPECT_EQ(View().GetStatusText(), "For Help, Press F1.");
    View().PaintSheet();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(meter->GetToggleRect()));
    EXPECT_FALSE(meter->IsExpanded());
}

TEST_F(ChecksWindowTest, TheDesignReportCommandWritesTheReportAndItsPictures) {
    Open();
    fs::create_directories(Path("out"));
    const std::string target = Path("out/lowpass.htm");
    Records().SetScript({"file " + target});
    ASSERT_TRUE(m_app->Commands().Execute(ID_DESIGN_REPORT));
    const auto files = Records().RecordsStartingWith("file ");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find("|" + Path("lowpass.htm") + " -> "), std::string::npos) << files[0];
    std::ifstream in(target);
    const std::string html((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(html.rfind("<html>\n<head>\n<title>lowpass</title>\n", 0), 0u);
    std::size_t modules = 0;
    for (auto it = Singleton<CAMManager>::Instance().Begin();
         it != Singleton<CAMManager>::Instance().End(); ++it)
        if ((*it)->GetOwner())
            ++modules;
    std::size_t pictures = 0;
    for (const auto& entry : fs::directory_iterator(Path("out")))
        if (entry.path().extension() == ".png") {
            ++pictures;
            std::ifstream png(entry.path(), std::ios::binary);
            char magic[8] = {};
            png.read(magic, 8);
            EXPECT_EQ(std::string(magic + 1, 3), "PNG") << entry.path();
        }
    EXPECT_EQ(pictures, Singleton<ChipManager>::Instance().GetChips().size() + modules);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(ChecksUi::ProposedReportPath("/a/b/C.KD2"), "/a/b/C.htm");
    EXPECT_EQ(ChecksUi::ProposedReportPath("/a/b/c.kd2x"), "/a/b/c.kd2x");
}

TEST_F(ChecksWindowTest, TheReportsPicturesShowNamesCaptionsAndWholeIOCellNames) {
    Open("zephan_gain_chain.kd2");
    auto exportTo = [this](const std::string& folder) {
        fs::create_directories(Path(folder));
        Records().SetScript({"file " + Path(folder + "/gain.htm")});
        EXPECT_TRUE(m_app->Commands().Execute(ID_DESIGN_REPORT));
    };
    const auto picture = [this](const std::string& folder, const std::string& name) {
        QImage image(QString::fromStdString(Path(folder + "/" + name + ".png")));
        EXPECT_FALSE(image.isNull()) << name;
        return image.convertToFormat(QImage::Format_RGB32);
    };
    // Dark grey to black: a text's pixels, smoothed at its edges.
    const auto black = [](const QImage& image, const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor p = image.pixelColor(x, y);
                n += std::max({p.red(), p.green(), p.blue()}) < 128 &&
                     std::max({p.red(), p.green(), p.blue()}) -
                             std::min({p.red(), p.green(), p.blue()}) < 40;
            }
        return n;
    };
    exportTo("shown");
    Singleton<WireMeshManager>::Instance().ShowAllLabels(false);
    exportTo("hidden");
    const chip& c = FirstChip();
    const QImage shown = picture("shown", c.GetName()), hidden = picture("hidden", c.GetName());
    ASSERT_EQ(shown.size(), hidden.size());
    EXPECT_NE(shown, hidden) << "the chip's picture shows the net names";

    std::vector<CAMg*> modules;
    for (auto it = Singleton<CAMManager>::Instance().Begin();
         it != Singleton<CAMManager>::Instance().End(); ++it)
        if ((*it)->GetOwner() == &c)
            modules.push_back(*it);
    ASSERT_GT(modules.size(), 6u);
    // Nothing is cut at a picture's edges (the IO cells' names stood out of them).
    const auto cutAtEdge = [](const QImage& image) {
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if ((x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1) &&
                    (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    return std::to_string(x) + "," + std::to_string(y);
        return std::string();
    };
    EXPECT_EQ(cutAtEdge(shown), "") << c.GetName();
    for (CAMg* cam : modules) {
        const std::string name =
            DesignReport::SafePictureName(c.GetName() + "_" + cam->GetUserVisibleInstanceName());
        const QImage image = picture("shown", name);
        const QRect all = image.rect();
        EXPECT_EQ(cutAtEdge(image), "") << name;
        // Each symbol's black caption ("-G", "G/2", "IN", "OUT", ...) stands in its middle
        // third (printed black on the white body, as the window shows it; it turned white).
        const QRect middle(all.width() / 3, all.height() / 3, all.width() / 3, all.height() / 3);
        if (cam->GetLineDrawing().GetTexts().empty())
            continue;
        EXPECT_GT(black(image, middle), 0) << name;
    }
}
