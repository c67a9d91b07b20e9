/*
 * Exercises the Qt layer with real widgets: scripted and real message boxes, drawing into an
 * image, commands, list columns, web pages, exception texts and the help window. A test that
 * enters an event loop with exec() first queues the action that ends it, because exec() blocks
 * until then. Web content arrives asynchronously, so those tests wait for a signal or poll with
 * WaitUntil. Some tests change state of the whole process, such as the installed feedback, an
 * environment variable or the effective user, and have to undo that before they end.
 */
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/GuardedApplication.h"
#include "foundation/ui/HelpViewer.h"
#include "foundation/ui/HtmlDlgBase.h"
#include "foundation/ui/KDMsgBoxDialog.h"
#include "foundation/ui/ListControls.h"
#include "foundation/ui/QtGrafTarget.h"
#include "foundation/ui/UiFeedback.h"

#include "platform/Profile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWebEnginePage>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// Runs the event loop until the condition holds or the time is up.
template <class F> bool WaitUntil(F condition, int ms = 20000) {
    // A condition that already holds returns at once. It is evaluated once more after the loop, so
    // a change during the last wait still counts; it is called repeatedly and should therefore
    // only look at state.
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms)
        QTest::qWait(20);
    return condition();
}

// A non-empty key makes the dialog offer its "don't show again" check box; with the default empty
// key it has none.
MessageRequest Box(unsigned type, const std::string& key = "") {
    MessageRequest r;
    r.text = WrapPlainTextAsRtf("The file \"a.kd2\" is read only.");
    r.caption = "KorvaneDesigner2";
    r.type = type;
    r.suppressionKey = key;
    return r;
}

// Presses the button of the box with the text once the box is up.
void PressLater(const QString& text, bool tickDontShow = false) {
    // Call this before exec(): the zero timer fires inside the box's own event loop, when the box
    // is already visible.
    QTimer::singleShot(0, [text, tickDontShow] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<KDMsgBoxDialog*>(w);
            if (!box || !box->isVisible())
                continue;
            // The tick has to come before the click, which closes the box. It needs a box built
            // with a suppression key, since otherwise there is no check box to find.
            if (tickDontShow)
                box->findChild<QCheckBox*>()->setChecked(true);
            for (QPushButton* b : box->findChildren<QPushButton*>()) {
                // Button texts may carry an ampersand for the keyboard mnemonic; without it "&Yes"
                // matches "Yes".
                QString t = b->text();
                t.remove('&');
                if (t == text) {
                    b->click();
                    return;
                }
            }
            // Without a matching button the box is rejected, so exec() returns and the test fails
            // on its expectations instead of hanging.
            box->reject();
        }
    });
}

} // namespace

TEST(TestModeFeedback, RecordsBoxesAndAnswersFromTheScript) {
    TestModeFeedback t;
    // The comment and the empty line are passed over, so the first box gets "no" and the second
    // gets "yes dontshow", which sets both the button and the tick.
    t.SetScript({"# comment", "no", "", "yes dontshow", "file /tmp/x.kd2", "cancel"});
    EXPECT_EQ(t.ShowMessage(Box(kMbYesNo | kMbIconQuestion)).button, kIdNo);
    const MessageReply second = t.ShowMessage(Box(kMbYesNo, "12"));
    EXPECT_EQ(second.button, kIdYes);
    EXPECT_TRUE(second.dontShowAgain);
    // A box without a scripted answer takes its default button; file lines wait.
    FileDialogRequest f;
    f.title = "Open";
    EXPECT_EQ(t.AskFileName(f), std::optional<std::string>("/tmp/x.kd2"));
    // The script holds a single file path, so the second request comes back empty and is recorded
    // as a cancel.
    EXPECT_EQ(t.AskFileName(f), std::nullopt);
    EXPECT_EQ(t.ShowMessage(Box(kMbYesNo | kMbDefButton2)).button, kIdNo);
    EXPECT_EQ(t.ShowMessage(Box(kMbOkCancel)).button, kIdOk);
    t.StatusText("Preparing document for printer...");
    EXPECT_TRUE(t.PlaySound("KDdata/ERROR.WAV"));
    t.Beep();
    const std::vector<std::string> r = t.Records();
    // Two boxes, two file requests, two more boxes, a status text, a sound and a beep make nine
    // records, in the order of the calls.
    ASSERT_EQ(r.size(), 9u);
    // The box type is logged in hexadecimal: 4 for Yes/No plus 20 for the question icon gives 24,
    // and the next box, without an icon, gives 4.
    EXPECT_EQ(r[0], "box KorvaneDesigner2|24|The file \"a.kd2\" is read only. -> no");
    EXPECT_EQ(r[1], "box KorvaneDesigner2|4|The file \"a.kd2\" is read only. -> yes dontshow");
    EXPECT_EQ(r[2], "file Open| -> /tmp/x.kd2");
    EXPECT_EQ(r[3], "file Open| -> cancel");
    EXPECT_EQ(r[6], "status Preparing document for printer...");
    EXPECT_EQ(r[7], "sound KDdata/ERROR.WAV");
    EXPECT_EQ(r[8], "beep");
}

TEST(TestModeFeedback, InstalledFeedbackAnswersTheModelsMessages) {
    TestModeFeedback t;
    t.SetScript({"cancel"});
    // The model's message functions reach whatever feedback is installed here. Only a pointer to
    // the local object is handed over, so it is taken out again before the object goes out of
    // scope.
    InstallUiFeedback(&t);
    EXPECT_EQ(ShowMessageBox("Could not overwrite the file.", nullptr, kMbOkCancel), kIdCancel);
    // The one script line is used up by the box before, so this one answers with its default
    // button, OK.
    EXPECT_EQ(ShowRtfMessage("plain", nullptr, nullptr, kMbOk, false, ""), kIdOk);
    InstallUiFeedback(nullptr);
    ASSERT_EQ(t.Records().size(), 2u);
    EXPECT_EQ(t.Records()[0], "box KorvaneDesigner2|1|Could not overwrite the file. -> cancel");
}

TEST(TestModeFeedback, RunDialogPressesTheNamedButton) {
    TestModeFeedback t;
    t.SetScript({"dialog Second", "dialog Missing"});
    QDialog d;
    d.setWindowTitle("Welcome");
    auto* layout = new QVBoxLayout(&d);
    auto* first = new QPushButton("&First", &d);
    auto* second = new QPushButton("&Second", &d);
    layout->addWidget(first);
    layout->addWidget(second);
    // The codes 10 and 11 differ from QDialog's own Accepted and Rejected, so the result tells
    // which button was pressed.
    QObject::connect(first, &QPushButton::clicked, &d, [&] { d.done(10); });
    QObject::connect(second, &QPushButton::clicked, &d, [&] { d.done(11); });
    EXPECT_EQ(t.RunDialog(d), 11);
    // A scripted name that no button bears rejects the dialog and is noted in the record, so a
    // wrong script cannot leave the run waiting.
    EXPECT_EQ(t.RunDialog(d), QDialog::Rejected);
    EXPECT_EQ(t.RunDialog(d), QDialog::Rejected); // no script left
    const auto r = t.Records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], "dialog Welcome -> Second");
    EXPECT_EQ(r[1], "dialog Welcome -> reject (no button Missing)");
    EXPECT_EQ(r[2], "dialog Welcome -> reject");
}

TEST(TestModeFeedback, RunDialogFillsFieldsFirst) {
    TestModeFeedback t;
    // The first word after "fill" is the object name of the field and the rest is the value,
    // spaces included: "fill kind Second kind" picks the item "Second kind" in the field "kind".
    t.SetScript({"fill name design.khf", "fill kind Second kind", "fill count 42", "fill flag 1",
                 "fill missing x", "dialog OK"});
    QDialog d;
    d.setWindowTitle("Fields");
    auto* layout = new QVBoxLayout(&d);
    auto* name = new QLineEdit(&d);
    name->setObjectName("name");
    auto* kind = new QComboBox(&d);
    kind->setObjectName("kind");
    kind->addItems({"First kind", "Second kind"});
    auto* count = new QSpinBox(&d);
    count->setObjectName("count");
    // The range includes 42; a spin box would clamp a value beyond its limits and the comparison
    // below would fail.
    count->setRange(0, 100);
    auto* flag = new QCheckBox("Flag", &d);
    flag->setObjectName("flag");
    auto* ok = new QPushButton("OK", &d);
    for (QWidget* w : std::initializer_list<QWidget*>{name, kind, count, flag, ok})
        layout->addWidget(w);
    int activated = -1;
    // Qt emits activated only for a choice by the user, not when code sets the index, so filling a
    // combo box has to raise it as well. Handlers connected to this signal would otherwise miss
    // the scripted choice.
    QObject::connect(kind, &QComboBox::activated, &d, [&](int i) { activated = i; });
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    EXPECT_EQ(t.RunDialog(d), QDialog::Accepted);
    EXPECT_EQ(name->text(), "design.khf");
    EXPECT_EQ(kind->currentIndex(), 1);
    EXPECT_EQ(activated, 1) << "as when the user picks the item";
    EXPECT_EQ(count->value(), 42);
    EXPECT_TRUE(flag->isChecked());
    const auto r = t.Records();
    // Five fill lines and the dialog give six records, with the dialog's own first. A field that
    // does not exist is noted and does not stop the later button press.
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0], "dialog Fields -> OK");
    EXPECT_EQ(r[1], "fill name design.khf");
    EXPECT_EQ(r[5], "fill missing x (no such field)");
}

TEST(KDMsgBoxDialog, ButtonsIconAndRichText) {
    MessageRequest r = Box(kMbYesNo | kMbIconQuestion | kMbDefButton2, "7");
    r.text = RtfHeader() + "\\cf10\\b Red\\b0\\cf1  text" + std::string(kRtfClosing);
    {
        KDMsgBoxDialog box(r);
        EXPECT_EQ(box.windowTitle(), "KorvaneDesigner2");
        // The first of the two spaces after \cf1 ends the control word and the second is text,
        // hence one space between the words.
        EXPECT_EQ(box.Browser()->toPlainText(), "Red text");
        QStringList texts;
        for (QPushButton* b : box.findChildren<QPushButton*>()) {
            QString t = b->text();
            t.remove('&');
            texts << t;
            // kMbDefButton2 makes the second button the default, which for Yes/No is No.
            if (t == "No") {
                EXPECT_TRUE(b->isDefault());
            }
        }
        EXPECT_EQ(texts, (QStringList{"Yes", "No"}));
        ASSERT_NE(box.findChild<QCheckBox*>(), nullptr);
    }
    {
        KDMsgBoxDialog box(r);
        PressLater("Yes", true);
        box.exec();
        EXPECT_EQ(box.Reply().button, kIdYes);
        EXPECT_TRUE(box.Reply().dontShowAgain);
    }
    {
        // Escape on Yes/No answers No; on OK/Cancel, Cancel; on OK alone, OK.
        for (auto [type, expected] : {std::pair{unsigned(kMbYesNo), int(kIdNo)},
                                      std::pair{unsigned(kMbOkCancel), int(kIdCancel)},
                                      std::pair{unsigned(kMbOk), int(kIdOk)}}) {
            KDMsgBoxDialog box(Box(type));
            // QDialog answers the Escape key with reject(), so this stands for the key press. With
            // the box as its context the timer is dropped should the box be destroyed first.
            QTimer::singleShot(0, &box, [&box] { box.reject(); });
            box.exec();
            EXPECT_EQ(box.Reply().button, expected) << type;
            EXPECT_EQ(box.findChild<QCheckBox*>(), nullptr);
        }
    }
}

TEST(QtGrafTarget, LayerDrawsIntoTheBackBufferAndXorTwiceRestores) {
    RecordingGrafTarget window; // the layer's window services
    GrafUtil layer(&window, &window);
    GrafBackBuffer buffer;
    GrafTarget* t = buffer.Begin(QSize(100, 80));
    buffer.Fill(kColourBlack);
    // From here the layer draws into the buffer. The null push below takes the target away again
    // before End() finishes the painting, so the layer holds no target of a finished buffer.
    layer.PushDC(t);
    // Layer colours keep red in the lowest byte, so 0x0000FF is red; the pixels of an RgbImage
    // have red above green and blue.
    layer.SelectPen(0x0000FF);   // red
    layer.SelectBrush(0x00FF00); // green
    // The rectangle is given in model units and comes back in pixels, ten to the unit here: 1 to 3
    // becomes 10 to 30. The last painted pixel is 29, as the checks below show.
    const IRect r = layer.DrawRect(DRect(1, 1, 3, 3), kShapeBoth);
    layer.PushDC(nullptr);
    buffer.End();
    const QImage& img = buffer.Image();
    EXPECT_EQ(r, (IRect{10, 10, 30, 30}));
    EXPECT_EQ(img.pixelColor(10, 10), QColor(255, 0, 0)); // outline
    EXPECT_EQ(img.pixelColor(29, 29), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(20, 20), QColor(0, 255, 0)); // fill
    EXPECT_EQ(img.pixelColor(30, 30), QColor(0, 0, 0));   // right and bottom exclusive

    // QImage shares its data until one side is written to, so drawing into the copy leaves the
    // original unchanged for the comparison.
    QImage copy = img;
    XorOverlay overlay;
    OverlayShape band;
    band.kind = OverlayShape::Rect;
    band.box = IRect{5, 5, 60, 50};
    band.colour = kColourWhite;
    // The first toggle with a shape adds it to the overlay and a second with the same shape takes
    // it out. DrawInto only paints what is there and leaves the list as it is.
    overlay.Toggle(band);
    overlay.DrawInto(copy);
    EXPECT_NE(copy, img);
    overlay.DrawInto(copy); // drawing twice restores the picture
    EXPECT_EQ(copy, img);
    overlay.Toggle(band); // toggling again removes the shape
    EXPECT_TRUE(overlay.IsEmpty());
}

TEST(QtGrafTarget, ModelPixelsAreDrawnScaled) {
    RgbImage pixels;
    pixels.width = 2;
    pixels.height = 2;
    // Pixels are stored row by row from the top as alpha, red, green, blue: red and green above,
    // blue and white below.
    pixels.pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    GrafBackBuffer buffer;
    GrafTarget* t = buffer.Begin(QSize(20, 20));
    buffer.Fill(kColourBlack);
    BitmapRef ref;
    ref.width = 2;
    ref.height = 2;
    // The reference only points at the image, so the image has to live until the drawing is done.
    ref.pixels = &pixels;
    // Scaling 2x2 to 8x8 makes each source pixel a block of 4x4, so (6, 1) falls into the green
    // block and (1, 6) into the blue one; (9, 9) lies outside and keeps the black fill.
    t->DrawBitmap(ref, IRect{0, 0, 8, 8}, false, 0);
    buffer.End();
    EXPECT_EQ(buffer.Image().pixelColor(1, 1), QColor(255, 0, 0));
    EXPECT_EQ(buffer.Image().pixelColor(6, 1), QColor(0, 255, 0));
    EXPECT_EQ(buffer.Image().pixelColor(1, 6), QColor(0, 0, 255));
    EXPECT_EQ(buffer.Image().pixelColor(9, 9), QColor(0, 0, 0));
}

TEST(CommandTable, WithoutHandlerDisabledRouterFirst) {
    CommandTable table;
    // The text carries the shortcut after a tab for display. The action's text drops that part,
    // and the key itself comes from the third field.
    table.DefineAll(
        {{33020, "Zoom &In\tI", "I"}, {33028, "&Write Configuration Data\tCtrl+W", "Ctrl+W"}});
    EXPECT_EQ(table.Action(33020)->text(), "Zoom &In");
    EXPECT_EQ(table.Action(33020)->shortcut(), QKeySequence("I"));
    EXPECT_FALSE(table.Action(33028)->isEnabled()); // a later issue's command
    EXPECT_FALSE(table.Execute(33028));
    int zoomed = 0;
    bool enabled = true;
    // The second function reports the command's state on request. It captures the flag by
    // reference, so the change below is seen once UpdateStates asks again and passes it to the
    // action.
    table.SetHandler(
        33020, [&] { ++zoomed; }, [&] { return CommandState{enabled, false, std::nullopt}; });
    EXPECT_TRUE(table.Execute(33020));
    enabled = false;
    table.UpdateStates();
    EXPECT_FALSE(table.Action(33020)->isEnabled());
    EXPECT_FALSE(table.Execute(33020));
    EXPECT_EQ(zoomed, 1);
    int routed = 0;
    // The router's result says whether it took the command. It takes 33028, which has no handler
    // and was refused above, so Execute now succeeds.
    table.SetRouter([&](int id) { return id == 33028 && ++routed; });
    EXPECT_TRUE(table.Execute(33028));
    EXPECT_EQ(routed, 1);
    EXPECT_EQ(CommandTable::PlainText("Zoom &In\tI"), "Zoom In");
}

TEST(CAutoSizeListCtrl, KeepsFractionsAndSavesLayout) {
    QTemporaryDir dir;
    // The profile lives in a temporary directory, so the test neither reads nor changes settings
    // of the user.
    Profile profile((dir.path() + "/p.ini").toStdString());
    CAutoSizeListCtrl list;
    list.resize(400, 200);
    list.SetColumns({"Chip", "CAM", "Issue"}, {1, 1, 2});
    // Showing the list and processing events settles the layout first; FitColumns works from the
    // viewport's width, which is not final before that.
    list.show();
    QApplication::processEvents();
    list.FitColumns();
    const int w = list.viewport()->width();
    // Shares of 1, 1 and 2 give the third column two quarters of the width; the tolerance allows
    // for rounding to whole pixels.
    EXPECT_NEAR(list.columnWidth(2), w / 2, 2);
    list.SaveState(profile, "CheckSheet\\DesignRulePage");
    // Widths are saved as percentages of the whole, here 2 of 4 as 50, so a layout also fits a
    // list of another size. ColIndex holds the position at which the column is shown.
    EXPECT_EQ(profile.GetProfileInt("CheckSheet\\DesignRulePage", "ColWidth2", -1), 50);
    EXPECT_EQ(profile.GetProfileInt("CheckSheet\\DesignRulePage", "ColIndex1", -1), 1);
    profile.WriteProfileInt("CheckSheet\\DesignRulePage", "ColWidth0", 60);
    profile.WriteProfileInt("CheckSheet\\DesignRulePage", "ColWidth1", 20);
    profile.WriteProfileInt("CheckSheet\\DesignRulePage", "ColWidth2", 20);
    // Columns 0 and 2 trade places; ColIndex1 keeps the 1 saved above, so the three positions
    // remain a complete order.
    profile.WriteProfileInt("CheckSheet\\DesignRulePage", "ColIndex0", 2);
    profile.WriteProfileInt("CheckSheet\\DesignRulePage", "ColIndex2", 0);
    CAutoSizeListCtrl other;
    other.resize(400, 200);
    // Equal shares to start with ensure that the 0.6 below can come only from the stored 60 of
    // 100.
    other.SetColumns({"Chip", "CAM", "Issue"}, {1, 1, 1});
    EXPECT_TRUE(other.LoadState(profile, "CheckSheet\\DesignRulePage"));
    EXPECT_NEAR(other.ColumnFractions()[0], 0.6, 1e-9);
    EXPECT_EQ(other.header()->visualIndex(0), 2);
    EXPECT_EQ(other.header()->visualIndex(2), 0);
    EXPECT_FALSE(other.LoadState(profile, "Missing"));
    EXPECT_EQ(list.EmptyText(), "No items to show.");
}

// A cell or heading that its column cuts shows its whole text as tool tip
// while it is cut; a tool tip of the caller's own stays.
TEST(CListCtrlEx, ACutCellShowsItsTextAsToolTip) {
    CListCtrlEx list;
    list.setColumnCount(2);
    // Qt otherwise stretches the last section to fill the view, and column 1 would not keep the
    // width set here.
    list.header()->setStretchLastSection(false);
    list.setColumnWidth(0, 40);
    list.setColumnWidth(1, 400);
    list.setHeaderLabels({"High Frequency Gain", "Description"});
    EXPECT_EQ(list.headerItem()->toolTip(0), "High Frequency Gain");
    EXPECT_EQ(list.headerItem()->toolTip(1), QString());
    const QString longText = "Note that a half-cycle output is routed off chip";
    auto* item = new QTreeWidgetItem(&list, {longText, longText});
    auto* own = new QTreeWidgetItem(&list, {longText, "short"});
    own->setToolTip(0, "the caller's own");
    EXPECT_EQ(item->toolTip(0), longText);
    EXPECT_EQ(item->toolTip(1), QString()); // it fits
    EXPECT_EQ(own->toolTip(0), "the caller's own");
    // Exchanging the widths moves the cut from the first column to the second. The tool tips have
    // to follow the resize alone, since no text changes and no other call is made.
    list.setColumnWidth(0, 400);
    list.setColumnWidth(1, 40);
    EXPECT_EQ(item->toolTip(0), QString());
    EXPECT_EQ(item->toolTip(1), longText);
    EXPECT_EQ(list.headerItem()->toolTip(0), QString());
    EXPECT_EQ(list.headerItem()->toolTip(1), "Description");
    item->setText(1, "x"); // the text changes and fits
    EXPECT_EQ(item->toolTip(1), QString());
    EXPECT_EQ(own->toolTip(0), "the caller's own");
}

namespace {
// A dialog that writes a fixed document as soon as its blank page is ready and records the events
// the page sends. A page sends an event by logging "kvevent:name:argument" to the console, so the
// script here arrives as "dblclick=KV642R4".
class ProbeHtmlDialog : public HtmlDlgBase {
public:
    ProbeHtmlDialog() {
        auto* layout = new QVBoxLayout(this);
        placeholder = new QLabel("placeholder", this);
        layout->addWidget(placeholder);
        // The label has to be in the layout already, because the browser takes its place there;
        // the label itself is no longer visible afterwards.
        PlaceBrowserAt(placeholder);
    }
    QLabel* placeholder;
    QStringList events;
    bool completed = false;

protected:
    // The base class calls this when the blank page has loaded. Writing from here ensures that
    // there is a page to receive the document.
    void OnDocumentComplete() override {
        completed = true;
        WriteDocument("<html><body><p id='a' class='selected'>x</p>"
                      "<script>console.log('kvevent:dblclick:KV642R4');</script></body></html>");
    }
    void OnPageEvent(const QString& name, const QString& argument) override {
        events << name + "=" + argument;
    }
};
} // namespace

TEST(HtmlDlgBase, BlankPageThenDocumentAndPageEvents) {
    ProbeHtmlDialog d;
    d.resize(300, 200);
    d.show();
    // The spy is set up before the event loop runs again, so the signal cannot slip by unseen.
    QSignalSpy written(&d, &HtmlDlgBase::documentWritten);
    ASSERT_TRUE(written.wait(20000));
    EXPECT_TRUE(d.completed);
    EXPECT_FALSE(d.placeholder->isVisible());
    QString cls;
    bool done = false;
    // The result arrives later through the callback, which writes to locals by reference; the test
    // must therefore wait for it before leaving the scope.
    d.RunScript("document.getElementById('a').className", [&](const QVariant& v) {
        cls = v.toString();
        done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return done; }));
    EXPECT_EQ(cls, "selected");
    // Console messages come by a path of their own, so having the script's result does not mean
    // that the event is here already.
    ASSERT_TRUE(WaitUntil([&] { return !d.events.isEmpty(); }));
    EXPECT_EQ(d.events.front(), "dblclick=KV642R4");
}

// Chromium's sandbox is switched off only where it cannot start: for root, and
// for another user only where the kernel gives no user namespaces. The flag is
// added to the flags already set, once.
TEST(HtmlDlgBase, TheSandboxIsSwitchedOffOnlyWhereItCannotStart) {
    // True only if the file can be read and its first word is "0". A missing file therefore counts
    // as "not switched off", as on kernels without that setting.
    const auto zero = [](const char* path) {
        std::ifstream in(path);
        std::string value;
        return in >> value && value == "0";
    };
    const bool namespaces = !zero("/proc/sys/kernel/unprivileged_userns_clone") &&
                            !zero("/proc/sys/user/max_user_namespaces");
    const char* kept = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // The text is copied because changing the variable may invalidate the pointer from getenv.
    // Afterwards only whether the pointer was null is used.
    const std::string before = kept ? kept : "";
    const auto flagsAfter = [](const char* flags) {
        if (flags)
            setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags, 1);
        else
            unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        PrepareWebEngine();
        const char* now = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
        // An unset variable is reported as "(none)" to tell it from one set to an empty text,
        // which has to stay set and empty where the sandbox can start.
        return std::string(now ? now : "(none)");
    };
    const auto rows = [&](bool cannotStart) {
        const std::string who = cannotStart ? "cannot start" : "can start";
        EXPECT_EQ(flagsAfter(nullptr), cannotStart ? "--no-sandbox" : "(none)") << who;
        EXPECT_EQ(flagsAfter(""), cannotStart ? "--no-sandbox" : "") << who;
        EXPECT_EQ(flagsAfter("--disable-gpu"),
                  cannotStart ? "--disable-gpu --no-sandbox" : "--disable-gpu")
            << who;
        // The flag is already present, so both cases leave the text as it was, order included.
        EXPECT_EQ(flagsAfter("--no-sandbox --disable-gpu"), "--no-sandbox --disable-gpu") << who;
    };
    if (geteuid() == 0) {
        rows(true);
        // Another user (the effective id of nobody, taken back after).
        ASSERT_EQ(seteuid(65534), 0);
        // Only the effective id was changed; the real and saved ids are still root's, which is
        // what allows the return below.
        rows(!namespaces);
        ASSERT_EQ(seteuid(0), 0);
    } else {
        rows(!namespaces);
    }
    // The old value is put back first, then the variable is removed if it did not exist before,
    // since an empty variable is not the same as none.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", before.c_str(), 1);
    if (!kept)
        unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
}

// A page built from circuit data (which may come from anyone) loads nothing
// from the network and its scripts open no window: an image and a fetch that
// name a listening local port never reach it.
TEST(HtmlDlgBase, APageFetchesNothingFromTheNetworkAndOpensNoWindow) {
    // The socket does not block, so the accept() further down returns at once when nobody has
    // connected, which is the expected outcome; a blocking one would wait forever.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    // The port stays zero, which lets the kernel choose a free one; getsockname then tells which
    // it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The kernel completes connections into this queue without accept() being called, so an
    // attempt made while the page loads can still be found later.
    ASSERT_EQ(::listen(listener, 8), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const QString origin = QString("http://127.0.0.1:%1/").arg(ntohs(address.sin_port));

    ProbeHtmlDialog d;
    d.show();
    QSignalSpy written(&d, &HtmlDlgBase::documentWritten);
    // This first signal belongs to the document the probe dialog writes by itself. Only after it
    // does the test write its own page and wait for the second signal.
    ASSERT_TRUE(written.wait(20000));
    d.WriteDocument(("<html><body><img src='" + origin + "picture.png'><script>fetch('" +
                     origin + "data');</script></body></html>")
                        .toStdString());
    ASSERT_TRUE(written.wait(20000));
    QVariant opened;
    bool done = false;
    // A refused window.open gives null, so the comparison is true when no window was opened.
    d.RunScript("window.open('" + origin + "window') === null", [&](const QVariant& v) {
        opened = v;
        done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return done; }));
    EXPECT_TRUE(opened.toBool());
    // That nothing arrives can only be seen after some time; this gives a request under way the
    // chance to reach the listener.
    QTest::qWait(300);
    const int connection = ::accept(listener, nullptr, nullptr);
    EXPECT_LT(connection, 0) << "the page reached the network";
    if (connection >= 0)
        ::close(connection);
    ::close(listener);
    const QWebEngineSettings* settings = d.Browser()->page()->settings();
    EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::JavascriptCanOpenWindows));
    EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::JavascriptCanAccessClipboard));
}

// A dialog closed while its script runs: the page hands the script an empty result as it goes,
// which must not reach the callback (it would act on the dialog being destroyed).
TEST(HtmlDlgBase, AScriptUnansweredWhenTheDialogGoesNeverCallsBack) {
    bool called = false;
    {
        ProbeHtmlDialog d;
        d.show();
        QSignalSpy written(&d, &HtmlDlgBase::documentWritten);
        ASSERT_TRUE(written.wait(20000));
        // The dialog goes out of scope right after this call, with no events processed in between,
        // so the script is still unanswered at that moment.
        d.RunScript("1", [&](const QVariant&) { called = true; });
    }
    // The flag lives outside the inner scope, so a late callback would still be noticed while
    // events run here.
    QTest::qWait(50);
    EXPECT_FALSE(called);
}

namespace {
// Throws the value with exactly its static type and asks for the description inside the handler,
// the only place where there is a current exception to describe.
template <class T> std::string DescribeThrown(T thrown) {
    try {
        throw thrown;
    } catch (...) {
        return GuardedApplication::DescribeCurrentException();
    }
}
} // namespace

// An object thrown by pointer shows the 511 bytes at the pointer, zero bytes as
// "_"; the dump stops where the memory cannot be read.
TEST(GuardedApplication, APointerThrownShowsTheMemoryAtIt) {
    const std::string heading = "Unknown C++ Exception Memory Dump:\n";
    // The array is longer than the dump, so the dump ends by its own limit and not at the end of
    // the data. Zeros stand at the first and last byte shown and just past the end.
    unsigned char bytes[600];
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<unsigned char>('A' + i % 26);
    bytes[0] = 0;
    bytes[3] = 0;
    bytes[510] = 0;
    bytes[511] = 0; // the 512th byte is not shown
    std::string expected(reinterpret_cast<const char*>(bytes), 511);
    for (char& c : expected)
        if (c == 0)
            c = '_';
    EXPECT_EQ(expected.substr(0, 6), "_BC_EF");
    EXPECT_EQ(expected.back(), '_');
    EXPECT_EQ(DescribeThrown(static_cast<unsigned char*>(bytes)), heading + expected);
    EXPECT_EQ(DescribeThrown(static_cast<const void*>(bytes)), heading + expected);
    // No handler can name a type local to this test, so the pointer must be recognised as a
    // pointer of whatever type.
    struct Record {
        int value;
    };
    EXPECT_EQ(DescribeThrown(reinterpret_cast<Record*>(bytes)), heading + expected)
        << "a pointer to any type";
    // A text literal shows its characters and what follows them.
    const char* text = "Out of range";
    // Only the 12 characters and the "_" for the closing zero are compared, since the bytes behind
    // a literal are unspecified.
    EXPECT_EQ(DescribeThrown(text).substr(0, heading.size() + 13), heading + "Out of range_");

    // Unreadable memory ends the dump: 20 readable bytes before a protected page.
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Two pages are mapped and the second is then closed to reading, so the readable memory ends
    // at an exactly known address.
    void* p = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    auto* base = static_cast<char*>(p);
    std::memset(base, 'z', page);
    mprotect(base + page, page, PROT_NONE);
    // Twenty bytes before the border give twenty letters; at the border itself not one byte can be
    // read and only the heading remains. A plain read across it would end the process.
    EXPECT_EQ(DescribeThrown(base + page - 20), heading + std::string(20, 'z'));
    EXPECT_EQ(DescribeThrown(base + page), heading);
    munmap(p, 2 * page);
    // A null pointer, typed or a bare nullptr, takes the same form with an empty dump.
    EXPECT_EQ(DescribeThrown(static_cast<int*>(nullptr)), heading);
    EXPECT_EQ(DescribeThrown(nullptr), heading);
}

TEST(GuardedApplication, OtherExceptionsAreNamed) {
    // Values that are neither pointers nor standard exceptions get the general text without a
    // dump; a standard exception gives its type name and message.
    EXPECT_EQ(DescribeThrown(42), "Unknown C++ Exception");
    struct Plain {};
    EXPECT_EQ(DescribeThrown(Plain{}), "Unknown C++ Exception");
    EXPECT_EQ(DescribeThrown(std::runtime_error("broken")), "std::runtime_error: broken");
}

// A pointer that escapes an event handler ends the event loop with the dump as
// its description.
TEST(GuardedApplication, APointerEscapingAnEventHandlerIsDescribedByItsDump) {
    // The static array is zero after its text: 12 characters and 499 zeros make up the 511 bytes
    // shown. Being static, it can also be used by the lambda without a capture and is still there
    // when the dump is made.
    static char text[512] = "Lost pointer";
    QTimer::singleShot(0, [] { throw static_cast<char*>(text); });
    // The exception does not come out of exec(); the loop returns this code, and the description
    // is fetched separately.
    EXPECT_EQ(QApplication::exec(), GuardedApplication::kEscapedExceptionCode);
    const std::optional<std::string> escaped = GuardedApplication::TakeEscapedException();
    ASSERT_TRUE(escaped.has_value());
    EXPECT_EQ(*escaped, "Unknown C++ Exception Memory Dump:\nLost pointer" + std::string(499, '_'));
}

// A help page the desktop has no handler for is shown in the program's own
// help window, at its anchor, titled with the page's title; a missing page
// opens nothing. Beside a modal dialog the window belongs to the dialog (so
// that it is not shut out by it).
TEST(HelpViewer, WithoutADesktopHandlerThePageShowsInTheHelpWindow) {
    // A fixed answer replaces the check of the real desktop, so the result does not depend on what
    // is installed on the machine.
    SetDesktopHtmlHandlerCheck([] { return DesktopHandler::None; });
    QTemporaryDir dir;
    const QString page = dir.path() + "/Topic.html";
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><head><title>The Topic</title></head><body><h1>Top</h1>"
                "<h2 id=\"part\">Part</h2></body></html>");
    }
    EXPECT_FALSE(OpenHelpPage(QUrl::fromLocalFile(dir.path() + "/Missing.html")));
    EXPECT_EQ(HelpWindow::Current(), nullptr);

    QUrl url = QUrl::fromLocalFile(page);
    // The anchor is part of the address that the window has to report as its page below.
    url.setFragment("part");
    ASSERT_TRUE(OpenHelpPage(url));
    HelpWindow* window = HelpWindow::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_EQ(window->Page(), url);
    // The title comes from the page's own heading data and is set only after loading, so it is
    // waited for.
    EXPECT_TRUE(WaitUntil([&] { return window->windowTitle() == "The Topic"; }))
        << window->windowTitle().toStdString();

    // Opened from a modal dialog: a window of the dialog's own.
    QDialog modal;
    HelpWindow* inside = nullptr;
    // The function runs inside the dialog's modal loop, so the help page is requested while the
    // dialog is the active modal window. It has to end with reject(), or exec() would not return.
    QTimer::singleShot(0, &modal, [&] {
        OpenHelpPage(QUrl::fromLocalFile(page));
        inside = HelpWindow::Current();
        modal.reject();
    });
    modal.exec();
    ASSERT_NE(inside, nullptr);
    // The dialog is the parent, so this is a second window beside the first one, and it goes when
    // the dialog is destroyed.
    EXPECT_EQ(inside->parentWidget(), &modal);
    EXPECT_NE(inside, window);
    SetDesktopHtmlHandlerCheck(nullptr);
}
