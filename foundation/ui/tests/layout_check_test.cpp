// The layout check over a small window that has one fault of every kind, and
// the same window mended; the fonts that stand in for the Windows families;
// the pictures of the commands.
#include "foundation/ui/DesktopFonts.h"
#include "foundation/ui/DesktopIcons.h"
#include "foundation/ui/LayoutCheck.h"
#include "foundation/ui/QtGrafTarget.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// A view that paints two texts through the drawing layer, the second at a
// place the caller gives.
class TextView : public QWidget {
public:
    IPoint second{0, 0};
    explicit TextView(QWidget* parent) : QWidget(parent) { setObjectName("textView"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QtGrafTarget target(&painter);
        GrafUtil layer(&target, nullptr, GrafUtil::Mapping::Plot);
        layer.HandleSize(0, width(), height());
        layer.DrawTextInRect("first", DPoint(0, 0), 1.0);
        layer.DrawTextInRect("second", layer.DeviceToWorld(second.x, second.y), 1.0);
    }
};

struct Window {
    QDialog dialog;
    QLabel* label = new QLabel("A caption of some length", &dialog);
    QPushButton* button = new QPushButton("Generate the code", &dialog);
    QCheckBox* check = new QCheckBox("Show fine tuning slider controls", &dialog);
    QGroupBox* box = new QGroupBox("Clock", &dialog);
    QLineEdit* inBox = new QLineEdit(&dialog);
    QLineEdit* folder = new QLineEdit("/home/user/circuits/generated/code", &dialog);
    QTreeView* tree = new QTreeView(&dialog);
    QStandardItemModel model;
    TextView* view = new TextView(&dialog);

    Window() {
        dialog.setWindowTitle("Sample");
        dialog.resize(600, 400);
        folder->setReadOnly(true);
        model.setHorizontalHeaderLabels({"Name", "Description of the issue"});
        auto* tipped = new QStandardItem("A description that is far too long for its column");
        tipped->setToolTip(tipped->text());
        model.appendRow({new QStandardItem("x"), tipped});
        model.appendRow({new QStandardItem("y"),
                         new QStandardItem("Another description that is far too long for it")});
        tree->setModel(&model);
        tree->header()->setStretchLastSection(false);
        tree->setObjectName("issues");
        Mend();
    }
    // Everything in its place: each widget in a row of its own, wide enough.
    void Mend() {
        label->setGeometry(10, 10, label->sizeHint().width(), label->sizeHint().height());
        button->setGeometry(10, 40, button->sizeHint().width() + 20, button->sizeHint().height());
        check->setGeometry(10, 80, check->sizeHint().width(), check->sizeHint().height());
        box->setGeometry(10, 110, 300, 60);
        inBox->setGeometry(20, 135, 100, 25); // framed by the box, below its title
        folder->setGeometry(10, 180, 400, folder->sizeHint().height());
        folder->setToolTip("");
        tree->setGeometry(10, 215, 580, 110);
        tree->setColumnWidth(0, 60);
        tree->setColumnWidth(1, 500);
        view->setGeometry(10, 330, 300, 60);
        view->second = IPoint{150, 20};
    }
};

} // namespace

TEST(LayoutCheck, AWindowInOrderHasNoFault) {
    Window w;
    w.dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(CheckWindowLayout(&w.dialog), QStringList());
}

TEST(LayoutCheck, NamesEveryFaultByWindowAndWidget) {
    Window w;
    w.dialog.show();
    QApplication::processEvents();
    // Over each other, cut, outside the parent, over the group box's title.
    w.label->setGeometry(10, 10, 60, w.label->sizeHint().height());
    w.button->setGeometry(40, 12, 60, 30);
    w.check->setGeometry(560, 80, 100, w.check->sizeHint().height());
    w.inBox->setGeometry(20, 110, 100, 25);
    w.folder->setGeometry(10, 180, 120, w.folder->sizeHint().height());
    w.tree->setColumnWidth(1, 120);
    w.view->second = IPoint{20, 5};
    QApplication::processEvents();
    const QStringList faults = CheckWindowLayout(&w.dialog);
    const QStringList expected = {
        "\"Sample\": QLabel \"A caption of some length\": overlaps QPushButton \"Generate the "
        "code\"",
        "\"Sample\": QCheckBox \"Show fine tuning slider controls\": lies outside its parent",
        "\"Sample\": QGroupBox \"Clock\": overlaps QLineEdit",
        "\"Sample\": QLabel \"A caption of some length\": text \"A caption of some length\" is cut",
        "\"Sample\": QPushButton \"Generate the code\": text \"Generate the code\" is cut",
        "\"Sample\": QCheckBox \"Show fine tuning slider controls\": text \"Show fine tuning "
        "slider controls\" is cut",
        "\"Sample\": QLineEdit: shows only part of \"/home/user/circuits/generated/code\"",
        "\"Sample\": issues/QHeaderView: column header \"Description of the issue\" is cut",
        "\"Sample\": issues: cell \"Another description that is far too long for it\" (row 1, "
        "column 1) is cut",
        "\"Sample\": textView: text \"first\" at ",
    };
    ASSERT_EQ(faults.size(), expected.size()) << faults.join("\n").toStdString();
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(faults[i].startsWith(expected[i]))
            << faults[i].toStdString() << "\n  expected " << expected[i].toStdString();
}

TEST(LayoutCheck, TextsPastTheEdgeOfAPaintedView) {
    Window w;
    w.dialog.show();
    QApplication::processEvents();
    w.view->second = IPoint{280, 20};
    const QStringList faults = CheckWindowLayout(&w.dialog);
    ASSERT_EQ(faults.size(), 1) << faults.join("\n").toStdString();
    EXPECT_TRUE(faults[0].startsWith("\"Sample\": textView: text \"second\" at 280,"));
    EXPECT_TRUE(faults[0].endsWith(" leaves the view"));
}

// The Windows families are asked of fontconfig: the Liberation fonts keep
// their metrics; MS Sans Serif has no twin and the desktop's font stands in.
TEST(DesktopFonts, MetricCompatibleFamiliesOrTheDesktopFont) {
    EXPECT_EQ(FontFamilyFor("Arial"), "Liberation Sans");
    EXPECT_EQ(FontFamilyFor("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(FontFamilyFor("Courier New"), "Liberation Mono");
    EXPECT_EQ(FontFamilyFor("Liberation Sans"), "Liberation Sans");
    const QString desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    EXPECT_EQ(FontFamilyFor("MS Sans Serif"), desktop);
    EXPECT_EQ(FontFamilyFor("CMMI7"), desktop);
    EXPECT_EQ(QFontInfo(SystemFont("Arial", 8)).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(SystemPixelFont("Courier New", 13, 700)).family(), "Liberation Mono");
    EXPECT_EQ(SystemPixelFont("Courier New", 13, 700).pixelSize(), 13);
    EXPECT_EQ(SystemPixelFont("Courier New", 13, 700).weight(), QFont::Bold);
}

// Dialog units follow the font: a quarter of the average character width
// across, an eighth of the height down, rounded half away from zero.
TEST(DesktopFonts, DialogUnitsFromTheFontsMetrics) {
    const QFont font = SystemFont("Arial", 8);
    const QFontMetrics fm(font);
    const int baseX =
        (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    const DialogUnits du(font);
    EXPECT_EQ(du.BaseWidth(), baseX);
    EXPECT_EQ(du.BaseHeight(), fm.height());
    EXPECT_EQ(du.X(4), baseX);
    EXPECT_EQ(du.Y(8), fm.height());
    EXPECT_EQ(du.X(2), (2 * baseX + 2) / 4);
    EXPECT_EQ(du.Y(-3), -((3 * fm.height() + 4) / 8));
    EXPECT_EQ(du.Rect(4, 8, 40, 16), QRect(baseX, fm.height(), 10 * baseX, 2 * fm.height()));
    // A larger font gives larger units.
    EXPECT_GT(DialogUnits(SystemFont("Arial", 16)).X(100), du.X(100));
}

// A modal dialog that opens another one, a dialog behind a "..." button, and a
// window left open: each is checked once and closed; no other button is pressed.
TEST(LayoutCheck, ChecksAndClosesEveryWindowAnActionOpens) {
    QWidget* left = nullptr;
    int answers = 0, applied = 0;
    const WindowSweep sweep = CheckWindowsOpenedBy([&] {
        QDialog outer;
        outer.setWindowTitle("Outer");
        outer.resize(300, 100);
        auto* label = new QLabel("A text that cannot fit into forty pixels", &outer);
        label->setGeometry(10, 10, 40, 20);
        // A button that opens a further dialog, and one that does something else.
        auto* more = new QPushButton("More...", &outer);
        more->setGeometry(10, 40, 120, 30);
        QObject::connect(more, &QPushButton::clicked, &outer, [&] {
            QDialog further(&outer);
            further.setWindowTitle("Further");
            answers += further.exec() == QDialog::Rejected;
        });
        auto* apply = new QPushButton("Apply", &outer);
        apply->setGeometry(140, 40, 120, 30);
        QObject::connect(apply, &QPushButton::clicked, [&] { ++applied; });
        QTimer::singleShot(0, &outer, [&] {
            QDialog inner(&outer);
            inner.setWindowTitle("Inner");
            inner.resize(200, 80);
            answers += inner.exec() == QDialog::Rejected;
        });
        answers += outer.exec() == QDialog::Rejected;
        left = new QWidget;
        left->setAttribute(Qt::WA_DeleteOnClose);
        left->setWindowTitle("Left open");
        left->show();
    });
    QStringList windows = sweep.windows;
    windows.sort();
    EXPECT_EQ(windows,
              (QStringList{"\"Further\"", "\"Inner\"", "\"Left open\"", "\"Outer\""}));
    ASSERT_EQ(sweep.faults.size(), 1);
    EXPECT_TRUE(sweep.faults[0].startsWith("\"Outer\": QLabel \"A text that cannot fit into "
                                           "forty pixels\": text \"A text"));
    EXPECT_EQ(answers, 3);
    EXPECT_EQ(applied, 0);
}

// A command's picture: the desktop theme's when the theme has the name, the
// suite's own otherwise; "kv-" names are the suite's alone.
TEST(DesktopIcons, TheThemesPictureOrTheSuitesOwn) {
    const QString themeName = QIcon::themeName();
    const QStringList searchPaths = QIcon::themeSearchPaths();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString theme = dir.path() + "/kvtest";
    QDir().mkpath(theme + "/24x24/actions");
    QFile index(theme + "/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=kvtest\nDirectories=24x24/actions\n\n"
                "[24x24/actions]\nSize=24\nType=Fixed\n");
    index.close();
    QImage red(24, 24, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(theme + "/24x24/actions/document-open.png"));
    QIcon::setThemeSearchPaths({dir.path()});
    QIcon::setThemeName("kvtest");

    EXPECT_EQ(DesktopIcon("document-open").pixmap(24).toImage().pixelColor(12, 12), QColor(Qt::red));
    // Not in the theme: the suite's own picture.
    EXPECT_TRUE(HasOwnIcon("document-save"));
    const QImage own = DesktopIcon("document-save").pixmap(24).toImage();
    ASSERT_FALSE(own.isNull());
    EXPECT_NE(own.pixelColor(12, 12), QColor(Qt::red));
    EXPECT_FALSE(DesktopIcon("kv-scope-probe").pixmap(24).isNull());
    EXPECT_TRUE(DesktopIcon("no-picture-of-this-name").isNull());
    EXPECT_TRUE(DesktopIcon("").isNull());

    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);
}
