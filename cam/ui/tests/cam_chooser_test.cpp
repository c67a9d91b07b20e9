// The CAM browser and the CAM selector, offscreen, over the test library tree
// of cam/tests/data/library_tree: what they list and in which order, the rows'
// colours, what a double click and "Create CAM" choose, the drag of a row,
// and what they keep in the profile.
#include "cam/CamDialog.h"
#include "cam/tests/RecordingOpener.h"
#include "cam/CamHelp.h"
#include "cam/CamLibraryIndex.h"
#include "cam/ui/CamBrowserDlg.h"
#include "cam/ui/SelectCamDlg.h"
#include "foundation/Singleton.h"
#include "foundation/ui/DesktopFonts.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/Folders.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Ends with a slash because the tests append relative names to it: kTree + "KorvaneNimb/Gain.cam"
// must equal ChosenPath() character for character. KV_SOURCE_DIR has to be a string literal, since
// it is joined to the next literal at compile time.
const std::string kTree = KV_SOURCE_DIR "/cam/tests/data/library_tree/";
// KD20's help pages, as they lie beside the program.
const std::string kHelpProgramFolder = KV_SOURCE_DIR "/app/ui/";

// Walks the top-level rows in display order, so one comparison with a vector checks the texts,
// their order and the row count together. An empty list gives an empty vector.
std::vector<std::string> Column(const QTreeWidget* list, int column) {
    std::vector<std::string> texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.push_back(list->topLevelItem(i)->text(column).toStdString());
    return texts;
}

// Looks a button up by its visible caption and returns the first match, or nullptr when no button
// has that text. Most tests use the result at once, so a caption changed in a dialog must be
// changed here too.
QPushButton* Button(QDialog& dialog, const QString& text) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// A double click as the desktop delivers it: press, release, then the double
// click and its release.
void DoubleClick(QTreeWidget* list, QPoint at) {
    // An item view receives its mouse events on the viewport, not on the list widget itself, so
    // `at` is in viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// visualItemRect answers in viewport coordinates, which is what the QTest mouse calls on the
// viewport expect. The row must exist and lie in the visible area, which is why the tests resize
// the list before they click.
QPoint RowCentre(QTreeWidget* list, int row) {
    return list->visualItemRect(list->topLevelItem(row)).center();
}

class CamChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The library index is shared by the whole process. It is reset before the folder is set,
        // so that a test does not start with the folder of the one before it.
        Singleton<CamLibraryIndex>::Reset();
        Singleton<CamLibraryIndex>::Instance().SetLibrariesFolder(kTree);
        // The process id keeps test processes that run at the same time apart, and the test's
        // name, used for the file below, keeps the tests of one process apart.
        const std::string dir = ::testing::TempDir() + "cam_chooser_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        profilePath = dir + "/" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
        // A file left by an earlier run with the same process id would bring back a stored tree
        // item. Removing it before the Profile is made gives the "nothing stored" start that the
        // first test relies on.
        std::filesystem::remove(profilePath);
        profile = std::make_unique<Profile>(profilePath);
        // From here on message boxes become text records in feedback, which the tests read back
        // with RecordsStartingWith. The pointer refers to a fixture member, so TearDown has to
        // take it out again before the fixture goes.
        InstallUiFeedback(&feedback);
        host.mainWindow = &mainWindow;
        host.placementView = &view;
        host.profile = profile.get();
        // Reads the member at the time of the call, so a test switches the chip just by assigning
        // activePart, even while a dialog is open. Empty stands for no active chip.
        host.activePart = [this] { return activePart; };
        // The selector's last library and last chip type are static and outlive each dialog.
        // Without a fixed start, the library a selector opens with would depend on which tests ran
        // before.
        SelectCamDlg::LastLibrary().clear();
        SelectCamDlg::LastChipType() = 2;
    }
    void TearDown() override {
        // The runners are lambdas that capture locals of a test by reference, so they must not
        // stay installed once that test's body has returned.
        CamChooserDlg::SetDragRunner(nullptr);
        Singleton<CamDialogServices>::Instance().documentOpener.reset();
        Folders::SetProgramFolder({});
        InstallUiFeedback(nullptr);
        Singleton<CamLibraryIndex>::Reset();
    }
    // Runs the dialog as the program does, with the steps played once it shows.
    int Run(CamChooserDlg& dialog, std::function<void()> steps) {
        // A zero timer fires once the event loop runs, which here is the loop inside exec(), so
        // the steps find the dialog already shown. With the dialog as context object, the timer is
        // dropped if the dialog dies first.
        QTimer::singleShot(0, &dialog, [&dialog, steps] {
            steps();
            if (dialog.isVisible())
                dialog.reject();
        });
        // Blocks until the dialog closes. If the steps leave it open, the reject above ends the
        // loop and the result is Rejected. If a step has already accepted it, it is no longer
        // visible and is not finished a second time.
        return dialog.exec();
    }

    std::string profilePath;
    std::unique_ptr<Profile> profile;
    TestModeFeedback feedback;
    QWidget mainWindow;
    QWidget view;
    CamChooserHost host;
    std::string activePart;
};

} // namespace

// The window's tree as indented lines.
static void DumpTree(const QTreeWidgetItem* item, int depth, std::string& out) {
    // Depth first, two blanks for each level. The item passed in is not printed itself, so the
    // invisible root at depth 0 puts "Chip Type" at the margin and "KV572R4", at depth 2, behind
    // four blanks.
    for (int i = 0; i < item->childCount(); ++i) {
        out += std::string(2 * depth, ' ') + item->child(i)->text(0).toStdString() + "\n";
        DumpTree(item->child(i), depth + 1, out);
    }
}

TEST_F(CamChooserTest, BrowserListsTheTreeAndTheRowsOfAnItem) {
    CamBrowserDlg browser(host);
    QTreeWidget* tree = browser.Tree();
    std::string lines;
    DumpTree(tree->invisibleRootItem(), 0, lines);
    // The chips under a family are not in alphabetical order: KV641R4 comes before KV541R4.
    // Sorting the tree by name would therefore break this expectation.
    EXPECT_EQ(lines, "Chip Type\n"
                     "  KorvaneNimb\n"
                     "    KV572R4\n"
                     "    KV672R4\n"
                     "  KorvaneNimbSE\n"
                     "    KV575R4\n"
                     "    KV675R4\n"
                     "  KorvaneZephan\n"
                     "    KV641R4\n"
                     "    KV541R4\n"
                     "    KV642R4\n"
                     "    KV542R4\n"
                     "    KV642R2\n"
                     "    KV643R4\n"
                     "    KV543R4\n"
                     "    KV648R4\n"
                     "    KV548R4\n"
                     "Function\n"
                     "  All\n"
                     "  Compare\n"
                     "  Filter\n"
                     "  Gain\n"
                     "  Lowpass\n"
                     "  Misc\n"
                     "Archive\n"
                     "  KorvaneZephan\n"
                     "    Gain\n"
                     "  Legacy\n"
                     "    KVx41 Standard\n"
                     "    KVx48 Customer\n");
    // Nothing stored: "Chip Type", every family CAM with a chip version.
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    // "Gain" is one row for two files, KorvaneNimb/Gain.cam and KorvaneZephan/Gain.cam. Such a
    // merged row shows "(*)" in the columns below in place of a single file's value.
    EXPECT_EQ(Column(browser.List(), 0),
              (std::vector<std::string>{"Comparator", "Filter", "Gain", "Only548"}));
    EXPECT_EQ(Column(browser.List(), 2), (std::vector<std::string>{"1.0", "1.0", "(*)", "1.0"}));
    EXPECT_EQ(Column(browser.List(), 3), (std::vector<std::string>{"No", "No", "(*)", "Yes*"}));
    // No row is selected yet, and the buttons act on the selected row.
    EXPECT_FALSE(Button(browser, "Create CAM")->isEnabled());
    EXPECT_FALSE(Button(browser, "Archive CAM")->isEnabled());
    EXPECT_FALSE(Button(browser, "Documentation")->isEnabled());
    // Without a chip every row is grey.
    for (int r = 0; r < browser.List()->topLevelItemCount(); ++r)
        EXPECT_EQ(browser.List()->topLevelItem(r)->foreground(0).color(), QColor(150, 150, 150));

    // An archived module lists each version; "Archive CAM" stays disabled there.
    tree->setCurrentItem(browser.FindItem("Archive/KorvaneZephan/Gain"));
    // Versions are not merged here: 1.0 and 1.0.10 of the same module stay two rows, so that an
    // older version can be chosen.
    EXPECT_EQ(Column(browser.List(), 2), (std::vector<std::string>{"1.0", "1.0.10"}));
    browser.List()->setCurrentItem(browser.List()->topLevelItem(0));
    EXPECT_TRUE(Button(browser, "Create CAM")->isEnabled());
    EXPECT_FALSE(Button(browser, "Archive CAM")->isEnabled());
    EXPECT_FALSE(Button(browser, "Documentation")->isEnabled()) << "no documentation handler";

    // With a chip of the second family the merged row is drawn blue and
    // creates that family's CAM.
    activePart = "KV672R4";
    // Assigning activePart sends no signal to the browser. Changing the tree item afterwards fills
    // the list anew, and the rows are then coloured for the new chip.
    tree->setCurrentItem(browser.FindItem("Function/Gain"));
    EXPECT_EQ(Column(browser.List(), 0), (std::vector<std::string>{"Gain", "Only548"}));
    EXPECT_EQ(browser.List()->topLevelItem(0)->foreground(0).color(), QColor(0, 0, 180));
    EXPECT_EQ(browser.List()->topLevelItem(1)->foreground(0).color(), QColor(150, 150, 150));
    browser.List()->setCurrentItem(browser.List()->topLevelItem(0));
    EXPECT_TRUE(Button(browser, "Archive CAM")->isEnabled());
    // The browser was never run with exec(). The click still reaches its slot directly, and
    // accept() sets the result without an event loop.
    Button(browser, "Create CAM")->click();
    EXPECT_EQ(browser.result(), QDialog::Accepted);
    // The merged row stands for two files, and the active KV672R4 decides which one is meant: the
    // file in KorvaneNimb, not the one in KorvaneZephan.
    EXPECT_EQ(browser.ChosenPath(), kTree + "KorvaneNimb/Gain.cam");
    // The item is kept for the next opening.
    EXPECT_EQ(profile->GetProfileString("CamBrowser", "LastSelectedNode"), "Function/Gain/");
}

// Both choosers open at their templates' sizes in dialog units of the font in
// use, so a larger font gives larger windows; the CAM column is as wide as the
// longest CAM name.
TEST_F(CamChooserTest, TheChoosersFollowTheirFont) {
    // The font belongs to the whole application. It is put back at the end so that later tests do
    // not measure their windows with the 14 point font.
    const QFont before = QApplication::font();
    for (int points : {8, 14}) {
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
        CamBrowserDlg browser(host);
        EXPECT_EQ(browser.size(), DialogUnits(browser.font()).Size(544, 297)) << points;
        SelectCamDlg selector(host, 0);
        EXPECT_EQ(selector.size(), DialogUnits(selector.font()).Size(488, 271)) << points;
        // An item with rows is chosen first, because the width check below would pass without
        // testing anything on an empty list.
        browser.Tree()->setCurrentItem(browser.FindItem("Chip Type/KorvaneZephan"));
        SelectCamListCtrl* list = browser.List();
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            EXPECT_GE(list->columnWidth(0),
                      list->fontMetrics().horizontalAdvance(list->topLevelItem(r)->text(0)));
    }
    QApplication::setFont(before);
}

TEST_F(CamChooserTest, BrowserReopensAtTheStoredItemAndPlace) {
    profile->WriteProfileString("CamBrowser", "LastSelectedNode", "Chip Type/KorvaneZephan/KV548R4/");
    // The conditional tells the two keys apart by their first letter: "flags" gets 0 and "showCmd"
    // gets 1. Together with x1 and y1 they make up the stored window place.
    for (const char* key : {"flags", "showCmd"})
        profile->WriteProfileInt("CamBrowser", key, key[0] == 'f' ? 0 : 1);
    profile->WriteProfileInt("CamBrowser", "x1", 40);
    profile->WriteProfileInt("CamBrowser", "y1", 30);
    {
        // The inner scope destroys this browser before the profile is written again, so nothing it
        // may store on closing can replace the next test value.
        CamBrowserDlg browser(host);
        EXPECT_EQ(browser.Tree()->currentItem()->text(0), "KV548R4");
        EXPECT_EQ(Column(browser.List(), 0), (std::vector<std::string>{"Only548"}));
        // The window has not been shown, so the stored place is already applied by the
        // constructor.
        EXPECT_EQ(browser.pos(), QPoint(40, 30));
    }
    // An item that no longer exists falls back to "Chip Type".
    profile->WriteProfileString("CamBrowser", "LastSelectedNode", "Chip Type/Gone/");
    CamBrowserDlg browser(host);
    EXPECT_EQ(browser.Tree()->currentItem()->text(0), "Chip Type");
}

TEST_F(CamChooserTest, DoubleClickChoosesOnceAndOnlyOnARow) {
    CamBrowserDlg browser(host);
    browser.Tree()->setCurrentItem(browser.FindItem("Chip Type/KorvaneZephan"));
    SelectCamListCtrl* list = browser.List();
    // The steps address rows by number, so the order is asserted first: row 0 is Filter and row 1
    // is Gain.
    ASSERT_EQ(Column(list, 0), (std::vector<std::string>{"Filter", "Gain"}));
    int finished = 0;
    // A double click arrives as several mouse events, and more than one of them could close the
    // dialog. Counting `finished` shows that it closes once.
    QObject::connect(&browser, &QDialog::finished, [&finished] { ++finished; });
    bool stillOpenAfterEmptyDoubleClick = false;
    bool stillOpenAfterClick = false;
    const int result = Run(browser, [&] {
        // With a height of 300 the point (20, 280) used next still lies in the list but far below
        // its two rows, so it hits no item.
        list->resize(500, 300);
        // Below the last row: nothing happens.
        DoubleClick(list, QPoint(20, 280));
        // Noted while the dialog runs, because after exec() has returned it is hidden in any case.
        stillOpenAfterEmptyDoubleClick = browser.isVisible();
        // A single click selects only.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCentre(list, 0));
        stillOpenAfterClick = browser.isVisible();
        DoubleClick(list, RowCentre(list, 1));
    });
    EXPECT_TRUE(stillOpenAfterEmptyDoubleClick);
    EXPECT_TRUE(stillOpenAfterClick);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(browser.ChosenPath(), kTree + "KorvaneZephan/Gain.cam");
    EXPECT_TRUE(mainWindow.isEnabled()) << "enabled again after the run";

    // The command starts once for the chosen file; a file that is gone is reported.
    int created = 0;
    // Counts its calls and returns true each time, since ++created is at least 1. The count thus
    // shows whether CreateCam got as far as starting the command.
    auto create = [&created](const std::string&) { return ++created > 0; };
    EXPECT_TRUE(CamBrowserDlg::CreateCam(browser.ChosenPath(), create));
    EXPECT_EQ(created, 1);
    feedback.ClearRecords();
    // The missing file is noticed before the callback is called: the count stays at 1 and the
    // function returns false.
    EXPECT_FALSE(CamBrowserDlg::CreateCam(kTree + "KorvaneZephan/Gone.cam", create));
    EXPECT_EQ(created, 1);
    // A record reads "box", then caption, type and text separated by bars, then the answer given.
    // Here the caption is "Cannot load CAM", the type 0 and the answer ok.
    EXPECT_EQ(feedback.RecordsStartingWith("box "),
              (std::vector<std::string>{"box Cannot load CAM|0|Cannot open " + kTree +
                                        "KorvaneZephan/Gone.cam  CAM load failed... -> ok"}));
}

TEST_F(CamChooserTest, DraggedRowCarriesItsFileAndTheBrowserWaitsForThePlacement) {
    CamBrowserDlg browser(host);
    browser.Tree()->setCurrentItem(browser.FindItem("Chip Type/KorvaneZephan"));
    SelectCamListCtrl* list = browser.List();
    std::vector<QString> dropped;
    bool dialogDisabled = false;
    bool mainEnabled = false;
    bool dropOnView = true;
    // Takes the place of the desktop's drag. It is given the row's MIME data and the widget that
    // accepts the drop, and returns whether the drop landed on that widget.
    CamChooserDlg::SetDragRunner([&](QWidget*, QMimeData* data, QWidget* target) {
        for (const QUrl& url : data->urls())
            dropped.push_back(url.toLocalFile());
        // The runner owns the data it is given and has to free it, so the file names are copied
        // out first.
        delete data;
        // Sampled inside the runner, as this is the state during the drag: the browser is disabled
        // and the main window enabled, so that the drop can reach it.
        dialogDisabled = !browser.isEnabled();
        mainEnabled = mainWindow.isEnabled();
        return dropOnView && target == &view;
    });
    bool activeAfterDrop = false;
    bool enabledAfterEnd = false;
    bool mainDisabledAfterEnd = false;
    Run(browser, [&] {
        list->resize(500, 300);
        const QPoint from = RowCentre(list, 1);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
        // The first move covers 10 + 10 = 20 pixels in Manhattan length, more than Qt's usual
        // start distance of 10, so it counts as a drag and not as a shaky click.
        QTest::mouseMove(list->viewport(), from + QPoint(10, 10));
        QTest::mouseMove(list->viewport(), from + QPoint(60, 40));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from + QPoint(60, 40));
        // The runner has reported a drop on the view, yet the browser stays disabled. It waits for
        // the placement to finish, which EndDrag announces.
        activeAfterDrop = CamChooserDlg::DragActive() && !browser.isEnabled();
        // The placement ended.
        CamChooserDlg::EndDrag();
        enabledAfterEnd = browser.isEnabled() && browser.isVisible();
        // With the browser back, the main window is blocked again, as it is for a running modal
        // dialog.
        mainDisabledAfterEnd = !mainWindow.isEnabled();
        // A drop elsewhere gives the browser back at once.
        dropOnView = false;
        // In this second drag the runner returns false. No EndDrag follows, so the chooser must
        // end the drag state by itself, which the DragActive check below confirms.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(list->viewport(), from + QPoint(10, 10));
        QTest::mouseMove(list->viewport(), from + QPoint(60, 40));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from + QPoint(60, 40));
    });
    // One file for each of the two drags. The dropped one and the one let go elsewhere both
    // carried the row's path.
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[0].toStdString(), kTree + "KorvaneZephan/Gain.cam");
    EXPECT_TRUE(dialogDisabled);
    EXPECT_TRUE(mainEnabled);
    EXPECT_TRUE(activeAfterDrop);
    EXPECT_TRUE(enabledAfterEnd);
    EXPECT_TRUE(mainDisabledAfterEnd);
    EXPECT_FALSE(CamChooserDlg::DragActive());
    EXPECT_EQ(browser.ChosenPath(), "") << "a drag chooses nothing; the drop starts the command";
}

TEST_F(CamChooserTest, RowsFollowTheActiveChipOnceADragEnds) {
    CamBrowserDlg browser(host);
    SelectCamListCtrl* list = browser.List();
    const int gain = 2;
    // The whole "Chip Type" list is shown: Comparator, Filter, Gain, Only548. This makes Gain row
    // 2.
    ASSERT_EQ(list->topLevelItem(gain)->text(0), "Gain");
    EXPECT_EQ(list->topLevelItem(gain)->foreground(0).color(), QColor(150, 150, 150));
    std::vector<QString> dropped;
    CamChooserDlg::SetDragRunner([&](QWidget*, QMimeData* data, QWidget* target) {
        dropped.push_back(data->urls().front().toLocalFile());
        delete data;
        return target == &view;
    });
    Run(browser, [&] {
        list->resize(500, 300);
        const QPoint from = RowCentre(list, gain);
        // The same row is dragged twice. The first drag runs without an active chip, the second
        // after the chip has changed, and only the carried file should differ.
        for (int drag = 0; drag < 2; ++drag) {
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
            QTest::mouseMove(list->viewport(), from + QPoint(10, 10));
            QTest::mouseMove(list->viewport(), from + QPoint(60, 40));
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from + QPoint(60, 40));
            // The CAM went into a chip of the second family, now the active one.
            activePart = "KV672R4";
            // The end of a drag is the moment at which the rows are looked at again for the active
            // chip, so activePart has to be set before this call.
            CamChooserDlg::EndDrag();
        }
    });
    // The merged row is drawn for that chip and the next drag carries its CAM.
    EXPECT_EQ(list->topLevelItem(gain)->foreground(0).color(), QColor(0, 0, 180));
    EXPECT_EQ(list->topLevelItem(0)->foreground(0).color(), QColor(0, 0, 180)); // Comparator
    ASSERT_EQ(dropped.size(), 2u);
    // Without a chip the merged row carries the KorvaneZephan file. With KV672R4 active the same
    // row carries the one from KorvaneNimb.
    EXPECT_EQ(dropped[0].toStdString(), kTree + "KorvaneZephan/Gain.cam");
    EXPECT_EQ(dropped[1].toStdString(), kTree + "KorvaneNimb/Gain.cam");
}

TEST_F(CamChooserTest, ArchiveCamCopiesTheRowAndShowsItInTheTree) {
    // A copy of the tree to write into.
    const std::filesystem::path root =
        std::filesystem::path(profilePath).parent_path() / "archive_tree";
    // A failed ASSERT leaves the test before the removal at its end. The leftovers must go first,
    // since copying onto existing files without an overwrite option is an error.
    std::filesystem::remove_all(root);
    std::filesystem::copy(kTree, root, std::filesystem::copy_options::recursive);
    // Set before the browser is made, so that its tree and the archive command work on the copy
    // and the test data in the source tree stays untouched.
    Singleton<CamLibraryIndex>::Instance().SetLibrariesFolder(root.string());
    CamBrowserDlg browser(host);
    browser.Tree()->setCurrentItem(browser.FindItem("Chip Type/KorvaneZephan"));
    ASSERT_EQ(browser.List()->topLevelItem(0)->text(0), "Filter");
    browser.List()->setCurrentItem(browser.List()->topLevelItem(0));
    ASSERT_TRUE(Button(browser, "Archive CAM")->isEnabled());
    Button(browser, "Archive CAM")->click();
    EXPECT_TRUE(
        std::filesystem::is_regular_file(root / "Archive/KorvaneZephan/Filter/1.0/Filter.cam"));
    EXPECT_TRUE(feedback.RecordsStartingWith("box ").empty());
    // Filed under Archive, library, module id: expanded and listing the copy.
    QTreeWidgetItem* filed = browser.FindItem("Archive/KorvaneZephan/Filter");
    ASSERT_NE(filed, nullptr);
    // Climbs from the new item to its top-level item, whose parent is null. One collapsed ancestor
    // would be enough to hide the copy from the user.
    for (QTreeWidgetItem* up = filed; up; up = up->parent())
        EXPECT_TRUE(up->isExpanded()) << up->text(0).toStdString();
    EXPECT_EQ(browser.Tree()->currentItem()->text(0), "KorvaneZephan") << "the selection stays";
    browser.Tree()->setCurrentItem(filed);
    EXPECT_EQ(Column(browser.List(), 2), (std::vector<std::string>{"1.0"}));
    // The full path of a row's file lies under kPathRole in column 0. It shows that the row stands
    // for the archived copy and not for the original of the same name.
    EXPECT_EQ(browser.List()
                  ->topLevelItem(0)
                  ->data(0, SelectCamListCtrl::kPathRole)
                  .toString()
                  .toStdString(),
              (root / "Archive/KorvaneZephan/Filter/1.0/Filter.cam").string());
    EXPECT_FALSE(Button(browser, "Archive CAM")->isEnabled()) << "not from the archive";

    // The same version again: nothing copied, its version item is shown.
    browser.Tree()->setCurrentItem(browser.FindItem("Chip Type/KorvaneZephan"));
    // Selecting the library again rebuilds the list, so the row has to be chosen anew before the
    // button can act on it.
    browser.List()->setCurrentItem(browser.List()->topLevelItem(0));
    Button(browser, "Archive CAM")->click();
    QTreeWidgetItem* version = browser.FindItem("Archive/KorvaneZephan/Filter/1.0");
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->isExpanded());
    // The count already includes the copy made by the first click. A second copy from the repeated
    // click would make it seven.
    EXPECT_EQ(Singleton<CamLibraryIndex>::Instance().ArchiveCams().size(), 6u);
    std::filesystem::remove_all(root);
}

TEST_F(CamChooserTest, SelectorListsLibrariesAndTheirCams) {
    // Two null icons have the same cache key, so without an icon of its own in the main window the
    // comparison below would pass even if the selector never took it over.
    QPixmap programIcon(16, 16);
    programIcon.fill(Qt::darkCyan);
    mainWindow.setWindowIcon(QIcon(programIcon));
    {
        // A chip type of the second family chooses its library.
        SelectCamDlg selector(host, 9);
        EXPECT_EQ(selector.windowTitle(), "CAM Selection");
        EXPECT_EQ(selector.windowIcon().cacheKey(), mainWindow.windowIcon().cacheKey())
            << "the program's icon";
        // Sorted as the CAM lists are, without case.
        EXPECT_EQ(Column(selector.Libraries(), 0),
                  (std::vector<std::string>{"Archive", "Custom", "KorvaneNimb", "KorvaneZephan",
                                            "KVx41 Standard", "KVx48 Customer"}));
        // The chip type 9 differs from the last one, which SetUp set to 2, so the selector takes
        // the library of the chip's family and not a remembered one.
        EXPECT_EQ(selector.Libraries()->selectedItems().front()->text(0), "KorvaneNimb");
        EXPECT_EQ(Column(selector.List(), 0), (std::vector<std::string>{"Comparator", "Gain"}));
        EXPECT_EQ(Column(selector.List(), 2), (std::vector<std::string>{"No", "No"}));
        EXPECT_EQ(selector.List()->topLevelItem(0)->foreground(0).color(), QColor(150, 150, 150));

        // A library with a file that cannot be read: reported, the rest listed.
        feedback.ClearRecords();
        // Index 1 is "Custom" in the sorted list checked above, and index 0 is "Archive". A new
        // folder in the test tree would shift these numbers.
        selector.Libraries()->setCurrentItem(selector.Libraries()->topLevelItem(1));
        EXPECT_EQ(feedback.RecordsStartingWith("box "),
                  (std::vector<std::string>{"box Could not read CAM|0|Corrupted CAM:  " + kTree +
                                            "Custom/Broken. -> ok"}));
        EXPECT_EQ(Column(selector.List(), 0), (std::vector<std::string>{"Mine"}));
        // "Archive" lists only what lies in it directly.
        selector.Libraries()->setCurrentItem(selector.Libraries()->topLevelItem(0));
        EXPECT_EQ(Column(selector.List(), 0), (std::vector<std::string>{"Stray"}));
        selector.Libraries()->setCurrentItem(selector.Libraries()->topLevelItem(1));
        const int result = Run(selector, [&] {
            QTreeWidget* list = selector.List();
            list->resize(500, 300);
            DoubleClick(list, RowCentre(list, 0));
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(selector.ChosenPath(), kTree + "Custom/Mine.cam");
    }
    // The same chip type keeps the library chosen last; another takes its family's.
    EXPECT_EQ(SelectCamDlg(host, 9).Libraries()->selectedItems().front()->text(0), "Custom");
    EXPECT_EQ(SelectCamDlg(host, 0).Libraries()->selectedItems().front()->text(0), "KorvaneZephan");
    // The family of types 11 and 12 has no folder here: the first library is chosen.
    SelectCamDlg::LastLibrary().clear();
    SelectCamDlg none(host, 11);
    // The fallback is also written back to the shared last library, not just selected in the list.
    EXPECT_EQ(SelectCamDlg::LastLibrary(), "Archive");
    EXPECT_EQ(none.Libraries()->selectedItems().front()->text(0), "Archive");
}

TEST_F(CamChooserTest, SelectorWithoutLibraries) {
    // The folder does not exist, which has to look the same as having no libraries: empty lists
    // with their own texts, no error and nothing to create.
    Singleton<CamLibraryIndex>::Instance().SetLibrariesFolder(kTree + "NoSuchFolder");
    SelectCamDlg selector(host, 2);
    EXPECT_EQ(selector.Libraries()->topLevelItemCount(), 0);
    EXPECT_EQ(selector.Libraries()->EmptyText(), "No Libraries Found");
    EXPECT_EQ(selector.List()->EmptyText(), "No CAMs Found");
    EXPECT_FALSE(Button(selector, "Create CAM")->isEnabled());
}

TEST_F(CamChooserTest, HelpButtonsOpenTheCamSelectionPage) {
    EXPECT_EQ(kCamSelectionHelpContext, 0x20000 + 3165);
    EXPECT_EQ(CamHelpPage(kCamSelectionHelpContext), "KD20_CAM_Selection.html");
    // A context number without a page gives an empty name, the case in which ShowCamHelp returns
    // false at the end of this test.
    EXPECT_EQ(CamHelpPage(0x20000 + 3173), "");
    std::vector<std::string> opened;
    Singleton<CamDialogServices>::Instance().documentOpener =
        std::make_unique<RecordingOpener>(opened);
    Folders::SetProgramFolder(kHelpProgramFolder);
    const std::string page = kHelpProgramFolder + "help/KD20_CAM_Selection.html";
    ASSERT_TRUE(std::filesystem::is_regular_file(page)) << "the page ships with the program";

    // Both choosers open the same page; nothing is reported.
    CamBrowserDlg browser(host);
    SelectCamDlg selector(host, 2);
    feedback.ClearRecords(); // the selector's library holds a corrupted CAM
    // The casts give both pointers one type. A braced list of two different pointer types could
    // not be deduced for the loop.
    for (QDialog* dialog : {static_cast<QDialog*>(&browser), static_cast<QDialog*>(&selector)}) {
        QPushButton* help = Button(*dialog, "Help");
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isEnabled());
        help->click();
    }
    EXPECT_EQ(opened, (std::vector<std::string>{page, page}));
    EXPECT_TRUE(feedback.RecordsStartingWith("box ").empty());

    // No page installed beside the program, or no handler: the user is told.
    const std::string failed = "box KorvaneDesigner2|30|Failed to launch help. -> ok";
    // The test tree has no help page, so this click fails although the opener is still installed.
    // The next one has the page but no opener, so each failure is tested by itself.
    Folders::SetProgramFolder(kTree);
    Button(browser, "Help")->click();
    Folders::SetProgramFolder(kHelpProgramFolder);
    Singleton<CamDialogServices>::Instance().documentOpener.reset();
    Button(selector, "Help")->click();
    // Still the two openings from before: a missing page is noticed before the opener is asked.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(feedback.RecordsStartingWith("box "), (std::vector<std::string>{failed, failed}));
    EXPECT_FALSE(ShowCamHelp(0x20000 + 3173));
}
