// Insert New CAM through KD20's window, offscreen: the CAM browser (or the
// CAM selector with every lock key on) over the program's libraries, a double
// click on a row makes exactly one CAM, and a row dragged onto the view starts
// the new CAM's placement while the browser waits.
#include "app/ui/tests/ViewFixture.h"
#include "cam/tests/RecordingOpener.h"

#include "app/NewCamCommand.h"
#include "app/ui/CamLibraryUi.h"
#include "app/ui/KD20Commands.h"
#include "cam/CamDialog.h"
#include "cam/CamLibraryIndex.h"
#include "cam/ui/CamBrowserDlg.h"
#include "foundation/ui/CommandTable.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

using namespace kd20;

namespace {

CamBrowserDlg* OpenBrowser() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* browser = qobject_cast<CamBrowserDlg*>(w); browser && browser->isVisible())
            return browser;
    return nullptr;
}

int RowOf(QTreeWidget* list, const QString& id) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == id)
            return i;
    return -1;
}

// The centre of a row, scrolled into view.
QPoint RowCentre(QTreeWidget* list, int row) {
    list->scrollToItem(list->topLevelItem(row));
    return list->visualItemRect(list->topLevelItem(row)).center();
}

class CamLibraryTest : public ViewShellTest {
protected:
    void SetUp() override {
        ViewShellTest::SetUp();
        SetLockKeysReader([this] { return allLocksOn; });
    }
    void TearDown() override {
        CamChooserDlg::SetDragRunner(nullptr);
        SetLockKeysReader(nullptr);
        ViewShellTest::TearDown();
    }
    void OpenCircuit() {
        Open("zephan_gain_chain.kd2");
        m_app->GetPreferences().camShowDialog = 0;
        m_app->Commands().UpdateStates();
    }
    CAMg* FollowingCam() {
        for (CAMg* cam : PlainCams())
            if (cam->GetOwner() == nullptr)
                return cam;
        return nullptr;
    }
    bool allLocksOn = false;
};

} // namespace

TEST_F(CamLibraryTest, InsertNewCamRunsTheBrowserOrTheSelector) {
    OpenCircuit();
    EXPECT_TRUE(Singleton<CamLibraryIndex>::Instance().IsBuilt()) << "built at start-up";
    EXPECT_GT(Singleton<CamLibraryIndex>::Instance().CountCamsForChipType(0), 0);
    const size_t before = PlainCams().size();
    CommandTable& commands = m_app->Commands();

    Records().SetScript({"fill camList GainInv", "dialog Create CAM"});
    ASSERT_TRUE(commands.Execute(ID_INSERT_NEW_CAM));
    EXPECT_TRUE(Contains(Records().Records(), "dialog  -> Create CAM")) << "the browser";
    ASSERT_EQ(PlainCams().size(), before + 1);
    ASSERT_NE(FollowingCam(), nullptr);
    // The record of the chip's family, found by the index.
    EXPECT_EQ(FollowingCam()->GetLibraryName(), "KorvaneZephan");
    commands.Execute(ID_END_STATE);
    QApplication::processEvents();
    EXPECT_EQ(PlainCams().size(), before);

    allLocksOn = true;
    Records().ClearRecords();
    Records().SetScript({"fill libraryList KorvaneNimb", "fill camList GainInv", "dialog Create CAM"});
    ASSERT_TRUE(commands.Execute(ID_INSERT_NEW_CAM));
    EXPECT_TRUE(Contains(Records().Records(), "dialog CAM Selection -> Create CAM"));
    ASSERT_EQ(PlainCams().size(), before + 1);
    // The listed file's own path, in the library chosen.
    EXPECT_EQ(FollowingCam()->GetLibraryName(), "KorvaneNimb");
    commands.Execute(ID_END_STATE);
    QApplication::processEvents();

    // Closing the browser creates nothing.
    allLocksOn = false;
    Records().SetScript({"dialog Close"});
    commands.Execute(ID_INSERT_NEW_CAM);
    EXPECT_EQ(PlainCams().size(), before);
    EXPECT_EQ(Singleton<CommandManager>::Instance().GetPending(), nullptr);
}

TEST_F(CamLibraryTest, DoubleClickOnARowCreatesExactlyOneCam) {
    OpenCircuit();
    const size_t before = PlainCams().size();
    bool played = false;
    // Played once the browser shows (before the test mode would close it).
    QTimer::singleShot(0, [&played] {
        CamBrowserDlg* browser = OpenBrowser();
        if (!browser)
            return;
        QTreeWidget* list = browser->List();
        list->resize(500, 400);
        const int row = RowOf(list, "GainInv");
        if (row < 0)
            return;
        const QPoint at = RowCentre(list, row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        played = true;
    });
    ASSERT_TRUE(m_app->Commands().Execute(ID_INSERT_NEW_CAM));
    ASSERT_TRUE(played);
    QApplication::processEvents();
    EXPECT_EQ(PlainCams().size(), before + 1);
    EXPECT_NE(Singleton<CommandManager>::Instance().GetPending(), nullptr);
    EXPECT_EQ(OpenBrowser(), nullptr);
    // Later clicks on the sheet make no further CAM.
    QTest::mouseMove(Viewport(), QPoint(300, 300));
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(300, 300));
    QApplication::processEvents();
    EXPECT_LE(PlainCams().size(), before + 1);
    EXPECT_TRUE(m_app->MainFrame()->isEnabled());
}

TEST_F(CamLibraryTest, RowDraggedOntoTheViewStartsThePlacement) {
    OpenCircuit();
    const size_t before = PlainCams().size();
    // The desktop's drag: the data goes to the view's viewport as a drop.
    QWidget* viewport = Viewport();
    CamChooserDlg::SetDragRunner([viewport](QWidget*, QMimeData* data, QWidget* view) {
        const QPoint at(400, 300);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
        const bool accepted = enter.isAccepted() && drop.isAccepted();
        delete data;
        return accepted && view == viewport->parentWidget();
    });
    CamBrowserDlg browser(CamChooserHostOf(*m_app));
    QMainWindow* frame = m_app->MainFrame();
    bool followed = false, waited = false, pending = false, givenBack = false, abandoned = false;
    QTimer::singleShot(0, [&] {
        QTreeWidget* list = browser.List();
        list->resize(500, 400);
        const int row = RowOf(list, "GainInv");
        if (row < 0)
            return browser.reject();
        const QPoint from = RowCentre(list, row);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(list->viewport(), from + QPoint(10, 10));
        QTest::mouseMove(list->viewport(), from + QPoint(60, 40));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from + QPoint(60, 40));
        QApplication::processEvents(); // the view's drop starts the command
        followed = PlainCams().size() == before + 1 && FollowingCam();
        pending = Singleton<CommandManager>::Instance().GetPending() != nullptr;
        waited = browser.isVisible() && !browser.isEnabled() && frame->isEnabled();
        // Esc abandons the CAM; the browser is the modal window again.
        m_app->Commands().Execute(ID_END_STATE);
        QApplication::processEvents();
        abandoned = PlainCams().size() == before;
        givenBack = browser.isEnabled() && !frame->isEnabled() && !CamChooserDlg::DragActive();
        browser.reject();
    });
    browser.exec();
    EXPECT_TRUE(followed) << "the dragged CAM follows the pointer";
    EXPECT_TRUE(pending);
    EXPECT_TRUE(waited) << "the browser waits, disabled, while the CAM is placed";
    EXPECT_TRUE(abandoned);
    EXPECT_TRUE(givenBack);
    EXPECT_TRUE(frame->isEnabled());
}

TEST_F(CamLibraryTest, DocumentationOfTheListedFile) {
    OpenCircuit();
    std::vector<std::string> opened;
    auto& services = Singleton<CamDialogServices>::Instance();
    services.documentOpener = std::make_unique<RecordingOpener>(opened);
    const std::string libraries = Singleton<CamLibraryIndex>::Instance().GetLibrariesFolder();
    const std::string cam = libraries + "KorvaneNimb/GainInv.cam";
    const std::string html = libraries + "KorvaneNimb/GainInv.html";
    CamChooserHost host = CamChooserHostOf(*m_app);
    ASSERT_TRUE(host.showDocumentation != nullptr);

    // None beside the file: the user is told which file was looked for.
    Records().ClearRecords();
    host.showDocumentation(cam);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "box KorvaneDesigner2|0|Documentation for this CAM is not available:   " +
                           html + " -> ok"}));
    // The listed file's own documentation, not one of another library.
    std::ofstream(html) << "<p>GainInv</p>";
    host.showDocumentation(cam);
    std::filesystem::remove(html);
    EXPECT_EQ(opened, (std::vector<std::string>{html}));
    // A file outside the libraries folder is never opened.
    host.showDocumentation(Path("elsewhere.cam"));
    EXPECT_EQ(opened.size(), 1u);

    // Without an opener the command is greyed.
    services.documentOpener.reset();
    EXPECT_TRUE(CamChooserHostOf(*m_app).showDocumentation == nullptr);
    CamBrowserDlg browser(CamChooserHostOf(*m_app));
    browser.List()->setCurrentItem(browser.List()->topLevelItem(0));
    for (QPushButton* b : browser.findChildren<QPushButton*>())
        if (b->text() == "Documentation") {
            EXPECT_FALSE(b->isEnabled());
        }
}
