// The check sheet offscreen over a headless circuit: its tabs and texts, the
// rows of the three pages, Ignore / Activate Selected, sorting remembered
// across openings, the placement restored, and the selection following the
// schematic in both directions.
#include "checks/tests/ChecksFixture.h"

#include "checks/CheckSheetRows.h"
#include "checks/ui/CheckSheetDlg.h"
#include "platform/Profile.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

namespace {

// Reads the top-level rows in their displayed order, so one comparison with an expected vector
// checks the texts, the row count and the sorting together. An empty list gives an empty vector.
std::vector<std::string> Column(const QTreeWidget& list, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        texts.push_back(list.topLevelItem(row)->text(column).toStdString());
    return texts;
}

// Returns the first match, or -1 when no row has the text. Callers assert that the result is at
// least 0 before they use it, since topLevelItem gives null for -1. The index holds only until the
// list is sorted or rebuilt.
int RowWithText(const QTreeWidget& list, int column, const std::string& text) {
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        if (list.topLevelItem(row)->text(column).toStdString() == text)
            return row;
    return -1;
}

} // namespace

class CheckSheetTest : public ChecksTest {
protected:
    // Wires a CheckSheetDlg to the fixture's circuit through a host of small lambdas. They look up
    // sheet when called, not when the host is built. The host's parent stays null, so the window
    // opens without a main window.
    void SetUp() override {
        ChecksTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // The profile lies in a temporary directory. GoogleTest makes a new fixture object for
        // each test, so a test finds only the placement, sorting and columns that it stored
        // itself.
        m_profile = std::make_unique<Profile>(m_dir.path().toStdString() + "/profile.ini");
        CheckSheetHost host;
        host.profile = m_profile.get();
        host.isSelected = [this](const Drawable* o) { return sheet->IsSelected(o); };
        // Counts only the selections that come through the host. A test that calls sheet->Select
        // directly leaves m_selects alone, which is how it can tell its own selection from one
        // made by the pages.
        host.select = [this](Drawable* o) {
            sheet->Select(o);
            ++m_selects;
        };
        host.deselect = [this](Drawable* o) { sheet->Deselect(o); };
        host.redraw = [this] { ++m_redraws; };
        host.setModified = [this] { ++m_modified; };
        host.librariesFolder = KV_SOURCE_DIR "/Libraries";
        m_sheet = std::make_unique<CheckSheetDlg>(std::move(host));
    }
    // The sheet goes first, because its host callbacks reach into the schematic and the profile.
    // Only then is the selection cleared and the base fixture taken down.
    void TearDown() override {
        m_sheet.reset();
        sheet->ClearSelection();
        ChecksTest::TearDown();
    }
    // Waits until the window is really exposed, so that sizes and positions read afterwards are
    // those of a shown window. The reference is good until CloseSheet; after that Open has to be
    // called again.
    CheckSheetWindow& Open() {
        m_sheet->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_sheet->Window()));
        return *m_sheet->Window();
    }
    // Window() reads a QPointer, which Qt sets to null when the object is deleted. The check
    // therefore proves that closing destroyed the window and did not merely hide it.
    void CloseSheet() {
        m_sheet->Window()->CloseButton().click();
        QApplication::processEvents();
        EXPECT_EQ(m_sheet->Window(), nullptr);
    }
    // Looks the list up in the current window on each call, so it also fits the new window after a
    // reopening. It may be called only while a window is open.
    QTreeWidget& Rules() { return m_sheet->Window()->RulePage().RuleList(); }
    QTreeWidget& PageList(int index) { return m_sheet->Window()->Page(index).List(); }
    // A chip with an unsafe id and a CAM whose two contacts are unconnected.
    CAMg* ChipWithIssues() {
        // Gives three issues in all, one for the chip and one for each contact of the CAM. The
        // tests call it before Open, whose Show ends with UpdatePages and so lists them.
        chip* c = FirstFamilyChip();
        c->SetID1(213);
        return RuleCam(*c, kCaseAmp, 10, 6, "Amp1");
    }

    // Members are destroyed in reverse order, so the directory declared first outlives the profile
    // kept in it, and the profile outlives the sheet that points to it.
    QTemporaryDir m_dir;
    std::unique_ptr<Profile> m_profile;
    std::unique_ptr<CheckSheetDlg> m_sheet;
    int m_selects = 0, m_redraws = 0, m_modified = 0;
};

TEST_F(CheckSheetTest, TabsTextsAndTheEmptyPages) {
    CheckSheetWindow& window = Open();
    EXPECT_EQ(window.windowTitle(), "Check Sheet");
    EXPECT_TRUE(window.windowFlags() & Qt::Tool);
    EXPECT_EQ(window.CloseButton().text(), "Close");
    ASSERT_EQ(window.Tabs().count(), 3);
    EXPECT_EQ(window.Tabs().tabText(0), "Design Rule Check");
    EXPECT_EQ(window.Tabs().tabText(1), "CAM Versions");
    EXPECT_EQ(window.Tabs().tabText(2), "IOCell Versions");
    EXPECT_EQ(window.RulePage().IgnoreButton().text(), "Ignore Selected");
    EXPECT_EQ(window.RulePage().ActivateButton().text(), "Activate Selected");

    auto headers = [](QTreeWidget& list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list.columnCount(); ++i)
            texts.push_back(list.headerItem()->text(i).toStdString());
        return texts;
    };
    EXPECT_EQ(headers(Rules()), (std::vector<std::string>{"Design Rule", "Description", "Status"}));
    EXPECT_EQ(headers(PageList(1)), (std::vector<std::string>{"CAM Instance", "Library", "Type",
                                                              "Version", "Approved"}));
    EXPECT_EQ(headers(PageList(2)),
              (std::vector<std::string>{"IOCell Instance", "Type", "Version"}));
    // No circuit: every page is empty with its own text.
    EXPECT_EQ(Rules().topLevelItemCount(), 0);
    EXPECT_EQ(window.RulePage().RuleList().EmptyText(), "All design rule checks pass.");
    // PageList returns the plain QTreeWidget, which knows no EmptyText, hence the cast back to the
    // list's own class.
    EXPECT_EQ(static_cast<CAutoSizeListCtrl&>(PageList(1)).EmptyText(), "There are no CAMs.");
    EXPECT_EQ(static_cast<CAutoSizeListCtrl&>(PageList(2)).EmptyText(), "There are no IOCells.");
    // The minimum is the first size; the height never above 600.
    EXPECT_EQ(window.minimumSize(), window.size());
    // A maximum below the minimum would make no sense, so the larger one counts: with a first
    // height of 640 the maximum is 640, with 450 it is 600.
    EXPECT_EQ(window.maximumHeight(), std::max(600, window.minimumHeight()));
}

TEST_F(CheckSheetTest, IgnoreAndActivateSelectedRows) {
    CAMg* amp = ChipWithIssues();
    Open();
    QTreeWidget& list = Rules();
    // Two contact issues and one chip issue. In the name order "Unconnected" stands before
    // "Unsafe" because c comes before s, which puts the chip's row at index 2 for the steps below.
    ASSERT_EQ(list.topLevelItemCount(), 3);
    // Sorted by rule name (column 0, ascending) when nothing is stored.
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"Unconnected Contact",
                                                         "Unconnected Contact", "Unsafe Chip ID"}));
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>(3, "Active")));

    // Ignore the two contact rows.
    list.topLevelItem(0)->setSelected(true);
    list.topLevelItem(1)->setSelected(true);
    m_sheet->Window()->RulePage().IgnoreButton().click();
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"Ignored", "Ignored", "Active"}));
    EXPECT_EQ(list.topLevelItem(0)->foreground(1).color(), QColor(120, 120, 120));
    EXPECT_EQ(list.topLevelItem(2)->foreground(1).color(), list.palette().text().color());
    EXPECT_EQ(IssuesOf("Unconnected Contact")[0]->GetStatus(), 1);
    EXPECT_EQ(IssuesOf("Unconnected Contact")[1]->GetStatus(), 1);
    EXPECT_EQ(IssuesOf("Unsafe Chip ID")[0]->GetStatus(), 0);
    // The markers and tooltip lines go at once; the document is modified.
    EXPECT_EQ(Issues().GetIssueText(*PinOf(*amp, "Vin")), "");
    // Two rows changed, yet there is one repaint and one modified mark: a press of the button
    // reports once for the whole selection, not once per row.
    EXPECT_EQ(m_redraws, 1);
    EXPECT_EQ(m_modified, 1);

    // A second press on rows already ignored changes nothing.
    m_sheet->Window()->RulePage().IgnoreButton().click();
    EXPECT_EQ(m_modified, 1);

    // The statuses stay through an update (the rules run again).
    m_sheet->UpdatePages();
    EXPECT_EQ(Column(Rules(), 2), (std::vector<std::string>{"Ignored", "Ignored", "Active"}));
    // Row 1 must be unselected here. Were it still selected, Activate Selected would reach it too
    // and the second status would turn Active as well.
    Rules().clearSelection();
    Rules().topLevelItem(0)->setSelected(true);
    m_sheet->Window()->RulePage().ActivateButton().click();
    EXPECT_EQ(Column(Rules(), 2), (std::vector<std::string>{"Active", "Ignored", "Active"}));
    EXPECT_EQ(m_modified, 2);
    EXPECT_EQ(Issues().GetIssueText(*PinOf(*amp, "Vin")),
              "Design rule issues:\n   The contact is unconnected.");
}

TEST_F(CheckSheetTest, SortingIsRememberedAcrossOpenings) {
    ChipWithIssues();
    Open();
    QTreeWidget& list = Rules();
    ASSERT_EQ(list.topLevelItemCount(), 3);
    list.topLevelItem(2)->setSelected(true); // the Unsafe Chip ID row
    m_sheet->Window()->RulePage().IgnoreButton().click();
    // Status header: ascending, then descending.
    list.header()->sectionClicked(2);
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"Active", "Active", "Ignored"}));
    EXPECT_EQ(list.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    list.header()->sectionClicked(2);
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"Ignored", "Active", "Active"}));
    EXPECT_EQ(list.header()->sortIndicatorSection(), 2);
    EXPECT_EQ(list.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    CloseSheet();
    // The default of -9 is no value the page stores, so a missing key fails the check instead of
    // passing by chance. A stored order of 0 means descending.
    EXPECT_EQ(m_profile->GetProfileInt(DesignRulePage::kSection, "sortColumn", -9), 2);
    EXPECT_EQ(m_profile->GetProfileInt(DesignRulePage::kSection, "sortOrder", -9), 0);

    Open();
    // The stored order has to be applied without a toggle. If loading went the way of a header
    // click, column 2 could come back ascending.
    EXPECT_EQ(m_sheet->Window()->RulePage().RuleList().SortColumn(), 2);
    EXPECT_FALSE(m_sheet->Window()->RulePage().RuleList().IsAscending());
    EXPECT_EQ(Column(Rules(), 2), (std::vector<std::string>{"Ignored", "Active", "Active"}));
    // Another column starts ascending.
    Rules().header()->sectionClicked(1);
    EXPECT_TRUE(m_sheet->Window()->RulePage().RuleList().IsAscending());
    const std::vector<std::string> texts = Column(Rules(), 1);
    // The comparison is strict, so rows with equal texts may stand next to each other; only a pair
    // in the wrong order fails.
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
        return CompareNoCase(a, b) < 0;
    }));
}

TEST_F(CheckSheetTest, PlacementTabAndColumnsAreRestored) {
    CheckSheetWindow& window = Open();
    // The first size is also the minimum, so only a larger size can differ from that of a fresh
    // window and show that the stored one was used.
    window.resize(window.width() + 40, window.height() + 30);
    window.move(40, 50);
    // Read back rather than computed, because the maximum height may cut the 30 pixels asked for.
    const QSize size = window.size();
    window.Tabs().setCurrentIndex(2);
    // Moves the first column to the third place. visualIndex(0) below asks where logical column 0
    // is shown, so 2 means that the new window took over the moved layout.
    PageList(1).header()->moveSection(0, 2);
    CloseSheet();
    EXPECT_EQ(m_profile->GetProfileInt(CheckSheetWindow::kSection, "page", -1), 2);
    EXPECT_EQ(m_profile->GetProfileInt(CheckSheetWindow::kSection, "width", -1), size.width());

    CheckSheetWindow& again = Open();
    EXPECT_EQ(again.size(), size);
    EXPECT_EQ(again.Tabs().currentIndex(), 2);
    EXPECT_EQ(PageList(1).header()->visualIndex(0), 2);
    EXPECT_EQ(again.Tabs().tabText(2), "IOCell Versions");
}

TEST_F(CheckSheetTest, RowsSelectTheirObjectsAndFollowTheSchematic) {
    CAMg* amp = ChipWithIssues();
    chip* c = dynamic_cast<chip*>(amp->GetOwner());
    ASSERT_TRUE(c);
    Open();
    QTreeWidget& list = Rules();
    // A row about an unconnected contact selects the CAM that owns it.
    const int contactRow = RowWithText(list, 1, "The input contact 'Vin' of Amp1 is not connected.");
    ASSERT_GE(contactRow, 0);
    list.topLevelItem(contactRow)->setSelected(true);
    EXPECT_TRUE(sheet->IsSelected(amp));
    EXPECT_FALSE(sheet->IsSelected(c));
    // Deselecting the row deselects the CAM.
    list.topLevelItem(contactRow)->setSelected(false);
    EXPECT_FALSE(sheet->IsSelected(amp));

    // The other way: the CAM selected on the schematic marks both contact rows.
    sheet->Select(amp);
    // The count is taken after the direct Select and after the row selections above, which already
    // went through the host. Any rise from here on would come from RefreshPages feeding the marks
    // back to the schematic.
    const int before = m_selects;
    m_sheet->RefreshPages();
    std::vector<std::string> marked;
    for (QTreeWidgetItem* item : Rules().selectedItems())
        marked.push_back(item->text(1).toStdString());
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, (std::vector<std::string>{
                          "The input contact 'Vin' of Amp1 is not connected.",
                          "The output contact 'Vout' of Amp1 is not connected."}));
    EXPECT_EQ(m_selects, before); // marking rows selects nothing more
    // The chip's row follows the chip (a selected chip brings its CAMs along).
    sheet->ClearSelection();
    sheet->Select(c);
    m_sheet->RefreshPages();
    // One row for the chip and two for the contacts of Amp1, which is selected together with its
    // chip.
    EXPECT_EQ(Rules().selectedItems().size(), 3);
}

TEST_F(CheckSheetTest, VersionPagesListTheModules) {
    CAMg* amp = ChipWithIssues();
    CheckSheetWindow& window = Open();
    QTreeWidget& cams = PageList(1);
    ASSERT_EQ(cams.topLevelItemCount(), 1);
    QTreeWidgetItem& row = *cams.topLevelItem(0);
    EXPECT_EQ(row.text(0).toStdString(), "Chip1\\Amp1");
    EXPECT_EQ(row.text(1).toStdString(), amp->GetLibraryName());
    EXPECT_EQ(row.text(2).toStdString(), "RuleModule - " + amp->GetModuleName());
    // The test module is in no library folder.
    EXPECT_EQ(row.text(3).toStdString(), amp->GetModuleVersion() + "  (Not in library)");
    // The expected text and colour follow the module's own IsApproved, so the test holds in either
    // state: dark green for Yes, red for No.
    EXPECT_EQ(row.text(4), amp->IsApproved() ? "Yes" : "No");
    EXPECT_EQ(row.foreground(4).color(),
              amp->IsApproved() ? QColor(0, 75, 0) : QColor(180, 0, 0));

    // The IO cells of the chip, sorted by their instance texts, as in their library.
    QTreeWidget& cells = PageList(2);
    // The expected count comes from the module list and not from a fixed number, so it does not
    // depend on how many IO cells the chip has.
    const std::vector<CAMg*> modules = VersionPageModules(true);
    ASSERT_EQ(cells.topLevelItemCount(), static_cast<int>(modules.size()));
    const std::vector<std::string> instances = Column(cells, 0);
    EXPECT_TRUE(std::is_sorted(instances.begin(), instances.end(),
                               [](const auto& a, const auto& b) { return CompareNoCase(a, b) < 0; }));
    const int input = RowWithText(cells, 0, "Chip1\\InputCell1");
    ASSERT_GE(input, 0);
    CAMg* in = FindIOCell(*dynamic_cast<chip*>(amp->GetOwner()), "InputCell1");
    EXPECT_EQ(cells.topLevelItem(input)->text(1).toStdString(), in->GetModuleName());
    // The same version as the library's, written as the library writes it: no note.
    EXPECT_EQ(in->GetModuleVersion(), "101");
    EXPECT_EQ(cells.topLevelItem(input)->text(2).toStdString(), "101");

    // Selecting a version row selects its module; deselecting an IO cell's
    // row also deselects its chip.
    window.Tabs().setCurrentIndex(2);
    cells.topLevelItem(input)->setSelected(true);
    EXPECT_TRUE(sheet->IsSelected(in));
    // The chip is selected directly so that the coming deselection has something to take away.
    // Without this step the last check would pass even if the page left the chip alone.
    sheet->Select(amp->GetOwner());
    cells.topLevelItem(input)->setSelected(false);
    EXPECT_FALSE(sheet->IsSelected(in));
    EXPECT_FALSE(sheet->IsSelected(amp->GetOwner()));
}

// Needs no circuit, hence a plain TEST. Equal versions give no note, and a differing library
// version is offered whether it is higher or lower. A dotted version never equals a whole number,
// so "100" against "1.0.0" is noted as available. A text of neither form, on either side, gives
// "Not in library".
TEST(CheckSheetRows, LibraryVersionNotes) {
    struct Row {
        const char* own;
        const char* library;
        const char* note;
    };
    for (const Row& row : {Row{"1.0.0", "1.0.0", ""}, Row{"1.0.0", "1.2.0", "  (1.2.0 available)"},
                           Row{"1.2.0", "1.0.0", "  (1.0.0 available)"},
                           Row{"1.0.0", "Not in library", "  (Not in library)"},
                           Row{"x", "1.0.0", "  (Not in library)"},
                           // The library's own form: one whole number.
                           Row{"100", "100", ""}, Row{" 100", "100 ", ""},
                           Row{"100", "101", "  (101 available)"},
                           Row{"101", "100", "  (100 available)"},
                           Row{"99", "100", "  (100 available)"},
                           Row{"100", "1.0.0", "  (1.0.0 available)"},
                           Row{"1.0.0", "100", "  (100 available)"},
                           Row{"100", "Not in library", "  (Not in library)"},
                           Row{"10a", "100", "  (Not in library)"},
                           Row{"", "100", "  (Not in library)"},
                           Row{"100", "", "  (Not in library)"}})
        EXPECT_EQ(LibraryVersionNote(row.own, row.library), row.note) << row.own << " " << row.library;
    // Both kinds of path separator are cut off, whatever the platform, and so is the extension.
    EXPECT_EQ(BareFileName("C:\\Libs\\Zephan\\GainInv.cam"), "GainInv");
    EXPECT_EQ(BareFileName("/x/y/GainInv.cam"), "GainInv");
    // The letter case is ignored: c against D decides the first pair, giving -1, and "Active"
    // equals "active".
    EXPECT_EQ(CompareNoCase("abc", "ABD"), -1);
    EXPECT_EQ(CompareNoCase("Active", "active"), 0);
    EXPECT_EQ(CompareNoCase("Ignored", "active"), 1);
}
