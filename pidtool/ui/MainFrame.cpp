/*
 * Builds the main window of the tool and runs the program from start to exit. CPIDApp creates the
 * frame, restores its placement and connects to KD20. The frame turns menu, toolbar, drop and
 * activation events into operations on the document, then announces changes through
 * UpdateAllViews. The tool-window host keeps seven pages in one top tab control and a row of
 * bottom columns, and its OnUpdate starts the circuit rebuild unless a hint or the MayRebuild
 * callback holds it back. Window placement, tab layout and recent designs pass through Profile.
 * The startup order matters: the document and frame must exist before the link to KD20 is made.
 */
#include "pidtool/ui/MainFrame.h"

#include "foundation/RtfMessage.h"
#include "foundation/ui/DesktopFonts.h"
#include "foundation/ui/UiFeedback.h"
#include "pidtool/PidCircuitBuilder.h"
#include "pidtool/PidDiagrams.h"
#include "pidtool/ui/CircuitOptionsSheet.h"
#include "pidtool/ui/ContextHelp.h"
#include "pidtool/ui/DesignPages.h"
#include "pidtool/ui/DesignerLink.h"
#include "pidtool/ui/DiagramViews.h"
#include "pidtool/ui/PidSynthesisHost.h"
#include "pidtool/ui/PrintPreview.h"
#include "pidtool/ui/TuneControllerDlg.h"
#include "platform/Folders.h"
#include "platform/Profile.h"
#include "platform/RecentFileList.h"
#include "platform/StoredPaths.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <cstdio>
#include <filesystem>

namespace {

// The folder of a file path, with its "/"; empty for a path without a folder.
std::string FolderOfFile(const std::string& path) {
    // "/d/pump.kpd" gives "/d/", and "pump.kpd" gives an empty string. Keeping the slash lets the
    // result be put straight in front of a file name.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
// Two ids start a run: tool windows take ID_TOOL_WINDOW0 + i, which is 145 to 151 for seven
// windows, and recent files take ID_FILE_MRU_FILE1 + i, which is 57616 to 57619. A new command
// must stay clear of both runs.
enum Command {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_APP_EXIT = 57665,
    ID_APP_ABOUT = 57664,
    ID_TILE = 140,
    ID_RESET_LAYOUT = 110,
    ID_CONTINUOUS = 1039,
    ID_OPTIONS = 131,
    ID_HELP_CONTENTS = 32838,
    ID_HELP_INDEX = 57666,
    ID_HELP_SEARCH = 173,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_TOOL_WINDOW0 = 145,
    ID_FILE_MRU_FILE1 = 57616,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};
// Profile sections: the first holds the frame's placement, the second one entry for each tool
// window under its title. Renaming a window title therefore loses its saved place.
constexpr const char* kWindow = "Window";
constexpr const char* kTabs = "Tabs";
// Sets both the length of the stored list and the number of menu commands defined for it.
constexpr int kRecentCount = 4;

// The list is read from the profile at each call, so menu states and OpenRecent see what FileOpen
// and FileSave have just added.
std::vector<std::string> RecentFiles() {
    Profile profile;
    return RecentFileList(profile, kRecentCount).Files();
}
} // namespace

// --- the tool-window tabs ------------------------------------------------------------

namespace {
// TabImages cuts the strip by these two numbers, so they must agree with the pictures drawn in
// TabImageStrip: 7 squares of 17 pixels make a strip 119 pixels wide. A window's ToolWindowIcon is
// the index of its picture.
constexpr int kTabImageSize = 17;
constexpr int kTabImageCount = 7;

// The strip of the tab images, one 17-pixel square each, on the mask colour.
QPixmap TabImageStrip() {
    QPixmap strip(kTabImageSize * kTabImageCount, kTabImageSize);
    // TabImages makes the pixels of exactly this colour transparent, so the value must be the same
    // in both places and no picture may use it as ink.
    strip.fill(QColor(192, 192, 192));
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 0, 128), green(0, 128, 0), red(128, 0, 0);
    // Left edge of a picture in the strip. The painter's transform is reset after each picture
    // because translations add up: without the reset, picture 2 would land at 17 + 34 = 51 instead
    // of 34.
    auto at = [](int image) { return QPointF(image * kTabImageSize, 0); };
    // 0 block diagram: two blocks joined by a wire.
    p.translate(at(0));
    p.setPen(QPen(ink, 1));
    p.setBrush(green);
    p.drawRect(QRectF(1.5, 5.5, 5, 6));
    p.setBrush(red);
    p.drawRect(QRectF(10.5, 5.5, 5, 6));
    p.drawLine(QPointF(6.5, 8.5), QPointF(10.5, 8.5));
    p.resetTransform();
    // 1 transfer function: a fraction.
    p.translate(at(1));
    p.setPen(QPen(ink, 1.5));
    p.drawLine(QPointF(3, 8.5), QPointF(14, 8.5));
    p.setPen(QPen(ink, 1));
    p.drawEllipse(QRectF(6, 2, 4, 4));
    p.drawEllipse(QRectF(6, 11, 4, 4));
    p.resetTransform();
    // 2 Input: an arrow into a box.
    p.translate(at(2));
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8.5, 3.5, 7, 10));
    p.setPen(QPen(green, 2));
    p.drawLine(QPointF(1, 8.5), QPointF(10, 8.5));
    p.drawLine(QPointF(7, 5.5), QPointF(10, 8.5));
    p.drawLine(QPointF(7, 11.5), QPointF(10, 8.5));
    p.resetTransform();
    // 3 Filter: a low-pass response.
    p.translate(at(3));
    p.setPen(QPen(ink, 1));
    p.drawLine(QPointF(2, 2), QPointF(2, 15));
    p.drawLine(QPointF(2, 15), QPointF(15, 15));
    p.setPen(QPen(red, 1.5));
    p.drawPolyline(QPolygonF{{2, 5}, {8, 5}, {13, 14}});
    p.resetTransform();
    // 4 System: a chip with its pins.
    p.translate(at(4));
    p.setPen(QPen(ink, 1));
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(4.5, 4.5, 8, 8));
    // The pins sit at 6, 8.5 and 11 along each side, within the chip's edges at 4.5 and 12.5.
    for (int k = 0; k < 3; ++k) {
        const double c = 6 + 2.5 * k;
        p.drawLine(QPointF(c, 1), QPointF(c, 4));
        p.drawLine(QPointF(c, 13), QPointF(c, 16));
        p.drawLine(QPointF(1, c), QPointF(4, c));
        p.drawLine(QPointF(13, c), QPointF(16, c));
    }
    p.resetTransform();
    // 5 Properties: a slider.
    p.translate(at(5));
    p.setPen(QPen(ink, 1));
    p.drawLine(QPointF(2, 8.5), QPointF(15, 8.5));
    p.setBrush(green);
    p.drawRect(QRectF(7.5, 4.5, 3, 8));
    p.resetTransform();
    // 6 Design Notes: a page with lines of text.
    p.translate(at(6));
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 10, 14));
    // The lines fall at heights 4.5, 7.5, 10.5 and 13.5, inside the page that ends at 15.5.
    for (int k = 0; k < 4; ++k)
        p.drawLine(QPointF(5.5, 4.5 + 3 * k), QPointF(11.5, 4.5 + 3 * k));
    return strip;
}
} // namespace

// The icons are built at the first call and kept. A function-local static is needed because a
// QPixmap may be made only after the application object exists, which a global would not wait for.
const std::vector<QIcon>& TabImages() {
    static const std::vector<QIcon> images = [] {
        QPixmap strip = TabImageStrip();
        // The mask is set on the whole strip before it is cut, so that the copies below carry
        // their part of it.
        strip.setMask(strip.createMaskFromColor(QColor(192, 192, 192)));
        std::vector<QIcon> list;
        for (int k = 0; k < kTabImageCount; ++k)
            list.emplace_back(strip.copy(k * kTabImageSize, 0, kTabImageSize, kTabImageSize));
        return list;
    }();
    return images;
}

namespace {
// Tab bar that also reports a left press to the page shown, which is how dragging a tool window by
// its tab begins.
class ToolWindowTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The base class goes first because it makes the pressed tab current. Reading
        // currentWidget() before that would hand the press to the page shown earlier.
        QTabBar::mousePressEvent(event);
        if (event->button() != Qt::LeftButton)
            return;
        // An empty tab control has no current widget; the cast then gives null and nothing is
        // dragged.
        if (auto* tabs = qobject_cast<QTabWidget*>(parentWidget()))
            if (auto* window = qobject_cast<CPIDSubView*>(tabs->currentWidget()))
                window->PressForDrag(event->globalPosition().toPoint());
    }
};
} // namespace

ToolWindowTabs::ToolWindowTabs(bool top, QWidget* parent) : QTabWidget(parent), top_(top) {
    // Qt requires the tab bar to be replaced before the first tab is added. The tab widget takes
    // ownership of it.
    setTabBar(new ToolWindowTabBar(this));
    setFont(SystemFont("MS Sans Serif", 8));
    setTabPosition(top ? QTabWidget::North : QTabWidget::South);
    setIconSize(QSize(kTabImageSize, kTabImageSize));
}

// Lightens a face colour and caps each channel at 255. Blue gains 5 less than the others, which
// tints the result slightly yellow: (212, 208, 200) becomes (247, 243, 230). The tab controls and
// the host view both use it, so their backgrounds match.
QColor LighterButtonFace(const QColor& face) {
    return QColor(std::min(255, face.red() + 35), std::min(255, face.green() + 35),
                  std::min(255, face.blue() + 30));
}

// Paints the lighter background, then the normal face colour under the page and the tabs, and lets
// the base class draw its frame and labels on top.
void ToolWindowTabs::paintEvent(QPaintEvent* event) {
    const QColor face = palette().color(QPalette::Button);
    {
        // This painter must be finished before the base class opens its own on the same widget,
        // which is why it lives in an inner block.
        QPainter p(this);
        // Without tabs there is nothing for the base class to draw. The plain area with a shadow
        // line at its foot shows where a window can be dropped.
        if (count() == 0) {
            const QRect r = rect().adjusted(0, 0, 0, -2);
            p.fillRect(r, face);
            p.setPen(QPen(palette().color(QPalette::Shadow), 2));
            p.drawLine(QPoint(r.left(), r.bottom()), QPoint(r.right(), r.bottom()));
            return;
        }
        p.fillRect(rect(), LighterButtonFace(face));
        if (const QWidget* shown = currentWidget())
            p.fillRect(shown->geometry().adjusted(-2, -2, 2, 2), face);
        // tabRect() answers in the tab bar's coordinates, so the bar's own position is added to
        // get those of this widget.
        const QPoint bar = tabBar()->geometry().topLeft();
        for (int i = 0; i < count(); ++i)
            p.fillRect(tabBar()->tabRect(i).translated(bar), face);
    }
    QTabWidget::paintEvent(event);
}

// Returns the index of the tab under a screen position, or -1 over the page or the free part of
// the bar. DragTo treats -1 as "in this control, but at no particular tab".
int ToolWindowTabs::TabIndexAt(const QPoint& globalPos) const {
    const QPoint p = tabBar()->mapFromGlobal(globalPos);
    for (int i = count() - 1; i >= 0; --i)
        if (tabBar()->tabRect(i).contains(p))
            return i;
    return -1;
}

// --- the tool-window host ------------------------------------------------------------

CPIDView::CPIDView(CPIDDocHost& host, QWidget* parent) : CPIDSubView(host, parent) {
    // tabs_[0] is the top control and tabs_[1] onward are the bottom columns from left to right.
    // The layout, drag and column code all count on this order.
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    auto* top = new ToolWindowTabs(true);
    top->setObjectName("id1003");
    tabs_.push_back(top);
    v->addWidget(top, 1);
    bottom_ = new QWidget;
    // NewColumn casts the layout of bottom_ to a QHBoxLayout, so this row must exist, and be of
    // that type, before the first column is made.
    auto* row = new QHBoxLayout(bottom_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    v->addWidget(bottom_, 1);
    QTabWidget* left = NewColumn();
    left->setObjectName("id1001");
    QTabWidget* right = NewColumn();
    right->setObjectName("id1000");
    // Other code goes by the index in this list: ResetLayout puts 0 to 2 in the top control,
    // PrintPicture draws 1, and DefineCommands numbers the menu commands by it. Reordering the
    // list changes all three.
    windows_ = {
        new DesignNotesView(host), new CBlockDiagramView(host), new CTransferFunctionView(host),
        new CClockDlg(host),       new CFilterDlg(host),        new CGeneralDlg(host),
        new CInputOutputDlg(host)};
    const int n = static_cast<int>(windows_.size());
    for (CPIDSubView* w : windows_)
        w->SetToolWindowHost(this);
    // With seven windows, 0 goes to the top, 1 to 3 to the left column and 4 to 6 to the right.
    // Inserting at position 0 leaves each column in reverse order until ResetLayout or
    // RestoreLayout arranges it.
    for (int i = 0; i < n; ++i)
        Insert(i == 0 ? top : (i <= n / 2 ? left : right), windows_[i], 0);
    // The host view is updated after every tool window.
    host_.RemoveView(this);
    // This view's OnUpdate starts the circuit rebuild, so it has to come last: the pages then take
    // in an update before the circuit is built from it.
    host_.AddView(this);
}

CPIDView::~CPIDView() {
    // A drag in progress has an event filter on the whole application, which must not outlive this
    // view.
    if (drag_.window)
        qApp->removeEventFilter(this);
    // Windows in a tab are Qt children and are deleted with their control. Remove clears the
    // parent of a hidden window, so this loop has to free it.
    for (CPIDSubView* w : windows_)
        if (!w->parent())
            delete w; // hidden ones belong to no tab control
}

// Adds an empty column at the right end of both the row and tabs_. The stretch of 1 gives columns
// equal widths. ArrangeColumns moves the new column when it belongs further left.
QTabWidget* CPIDView::NewColumn() {
    auto* tabs = new ToolWindowTabs(false);
    tabs->setMinimumWidth(50);
    static_cast<QHBoxLayout*>(bottom_->layout())->addWidget(tabs, 1);
    tabs_.push_back(tabs);
    return tabs;
}

// Null means that the window is hidden. No separate flag is kept, so the check marks in the menu
// and the saved layout both follow from this search.
QTabWidget* CPIDView::TabControlOf(CPIDSubView* window) const {
    for (QTabWidget* t : tabs_)
        if (t->indexOf(window) >= 0)
            return t;
    return nullptr;
}

// The title becomes the tab text, and SaveLayout uses that text as the profile key. An icon number
// outside the image list gives a tab without a picture, and a position past the end is clamped, so
// 5 in a control with two tabs becomes 2.
void CPIDView::Insert(QTabWidget* tabs, CPIDSubView* window, int position) {
    const int icon = window->ToolWindowIcon;
    const QIcon image = icon >= 0 && icon < static_cast<int>(TabImages().size())
                            ? TabImages()[static_cast<std::size_t>(icon)]
                            : QIcon();
    tabs->insertTab(std::clamp(position, 0, tabs->count()), window, image, window->windowTitle());
}

// An empty tab control stays in its place, so that a window can be dragged into it.
void CPIDView::Remove(CPIDSubView* window) {
    // removeTab() takes the page out without deleting it, but the page stays a child of the tab
    // widget's inner stack. Clearing the parent keeps it alive when ArrangeColumns deletes the
    // column. A window that is already hidden is left as it is.
    if (QTabWidget* t = TabControlOf(window)) {
        t->removeTab(t->indexOf(window));
        window->setParent(nullptr);
        window->hide();
    }
}

// Brings back a hidden window as the last tab of its target and selects it. A pinned window goes
// to the top control; others take the first empty column, or the last column when none is empty.
void CPIDView::ShowToolWindow(CPIDSubView* window) {
    if (TabControlOf(window))
        return;
    QTabWidget* target = tabs_.back();
    if (window->PinnedToTop) {
        target = tabs_[0];
    } else {
        for (std::size_t i = 1; i < tabs_.size(); ++i)
            if (tabs_[i]->count() == 0) {
                target = tabs_[i];
                break;
            }
    }
    Insert(target, window, target->count());
    target->setCurrentWidget(window);
}

void CPIDView::HideToolWindow(CPIDSubView* window) {
    Remove(window);
}

// The position counts the tabs as they stand before the move. Taking a window out shifts the later
// tabs down by one, so a move to the right within one control is corrected: in A, B, C, moving A
// to 2 becomes 1 and gives B, A, C.
void CPIDView::MoveToolWindow(CPIDSubView* window, QTabWidget* target, int position, bool select) {
    QTabWidget* from = TabControlOf(window);
    if (from == target && from->indexOf(window) < position)
        position = std::max(0, position - 1);
    Remove(window);
    Insert(target, window, position);
    if (select)
        target->setCurrentWidget(window);
}

// Hidden windows are shown first so that the whole set takes part. The first three then go to the
// top control and the rest are shared out over the columns.
void CPIDView::ResetLayout() {
    for (CPIDSubView* w : windows_)
        ShowToolWindow(w);
    MoveToolWindow(windows_[0], tabs_[0], 0, true);
    MoveToolWindow(windows_[1], tabs_[0], 1, false);
    MoveToolWindow(windows_[2], tabs_[0], 2, false);
    std::size_t next = 3;
    int columns = static_cast<int>(tabs_.size()) - 1;
    for (std::size_t c = 1; c < tabs_.size() && next < windows_.size(); ++c, --columns) {
        // Each column takes the remaining windows divided by the remaining columns, rounded down,
        // so later columns get the surplus. Four windows over two columns give 2 and 2; over three
        // columns they give 1, 1 and 2.
        const int left = static_cast<int>(windows_.size() - next);
        const int take = std::min(left, left / columns);
        if (take == 0)
            break;
        for (int k = 0; k < take; ++k)
            MoveToolWindow(windows_[next++], tabs_[c], k, k == 0);
    }
    // The earlier moves may have changed the current tab, so the Design Notes page is selected at
    // the end.
    tabs_[0]->setCurrentIndex(0);
    update();
}

// Writes "control,position,selected" for each window: "2,0,1" is the first tab of the second
// column, shown in front. The entries are first set to -1 and those of windows found in a tab are
// then overwritten, so hidden windows keep -1.
void CPIDView::SaveLayout() {
    Profile profile;
    for (CPIDSubView* w : windows_)
        profile.WriteProfileString(kTabs, w->windowTitle().toStdString(), "-1");
    for (std::size_t j = 0; j < tabs_.size(); ++j)
        for (int k = 0; k < tabs_[j]->count(); ++k) {
            // Three integers of at most 11 characters, two commas and the end mark need 36 bytes.
            char value[48];
            std::snprintf(value, sizeof value, "%d,%d,%d", static_cast<int>(j), k,
                          tabs_[j]->currentIndex() == k ? 1 : 0);
            profile.WriteProfileString(kTabs, tabs_[j]->tabText(k).toStdString(), value);
        }
}

void CPIDView::RestoreLayout() {
    Profile profile;
    for (CPIDSubView* w : windows_) {
        const std::string entry =
            profile.GetProfileString(kTabs, w->windowTitle().toStdString(), "");
        // One missing entry, as on the first run, gives up the whole saved layout for the standard
        // one, since the positions make sense only together.
        if (entry.empty()) {
            ResetLayout();
            return;
        }
        int tab = 0, pos = 0, sel = 0;
        // Fields that cannot be read keep their 0. The short entry "-1" thus sets tab alone, which
        // the next test takes as hidden.
        std::sscanf(entry.c_str(), "%d,%d,%d", &tab, &pos, &sel);
        if (tab == -1) {
            Remove(w);
            continue;
        }
        // The saved layout may have had more columns than there are now. With the top control and
        // two columns, a saved 3 becomes 2, the last column.
        QTabWidget* target = tabs_[std::clamp(tab, 0, static_cast<int>(tabs_.size()) - 1)];
        MoveToolWindow(w, target, std::clamp(pos, 0, target->count()), sel != 0);
    }
}

// Only records where the press happened; DragTo decides later whether it becomes a drag. The
// source and its index are kept so that EndDrag can put the window back.
void CPIDView::PressToolWindow(CPIDSubView* window, const QPoint& globalPos) {
    if (drag_.window)
        return; // one drag at a time
    drag_ = DragState{};
    drag_.window = window;
    drag_.press = globalPos;
    drag_.source = TabControlOf(window);
    drag_.sourceIndex = drag_.source ? drag_.source->indexOf(window) : -1;
    // The mouse is the drag's until the button is released.
    qApp->installEventFilter(this);
}

// Sees the events of the whole application while a press is held. Moves are consumed once the drag
// has begun, and other event types pass through untouched.
bool CPIDView::eventFilter(QObject* watched, QEvent* event) {
    if (!drag_.window)
        return CPIDSubView::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove) {
        auto* m = static_cast<QMouseEvent*>(event);
        if (!(m->buttons() & Qt::LeftButton))
            return false;
        DragTo(m->globalPosition().toPoint());
        return drag_.dragging; // not yet dragging: the default handling
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // EndDrag clears drag_, so the flag is read first. The release is swallowed after a real
        // drag, while a plain click still reaches the tab bar.
        const bool dragged = drag_.dragging;
        EndDrag();
        return dragged;
    }
    return false;
}

// Moves the window live: it is taken out and inserted again as the mouse passes over tabs, so the
// layout on screen is already the result of a drop.
void CPIDView::DragTo(const QPoint& globalPos) {
    if (!drag_.dragging) {
        // The square reaching 5 pixels from the press point (its right and
        // bottom edges outside).
        if (QRect(drag_.press - QPoint(5, 5), QSize(10, 10)).contains(globalPos))
            return;
        // For a press at x = 100 the square covers 95 to 104, so the drag starts at 94 or 105.
        // This keeps a slightly shaky click from moving a tab.
        drag_.dragging = true;
        // The window counts as dropped where it came from, so hovering over its own tab changes
        // nothing.
        drag_.drop = drag_.source;
        drag_.dropIndex = drag_.sourceIndex;
        // The override cursor is pushed once for a drag. Later changes replace it, and EndDrag
        // pops it once.
        QApplication::setOverrideCursor(Qt::SizeAllCursor);
    }
    QTabWidget* target = nullptr;
    // The whole area of a control counts, its page included, so a window can also be dropped into
    // an empty column.
    for (QTabWidget* t : tabs_)
        if (QRect(t->mapToGlobal(QPoint(0, 0)), t->size()).contains(globalPos)) {
            target = t;
            break;
        }
    int index = 0;
    if (target) {
        index = static_cast<ToolWindowTabs*>(target)->TabIndexAt(globalPos);
        // Away from the tabs, the window keeps its place within the same control and goes to the
        // front when it enters another. When it comes back from outside, dropIndex is already 0.
        if (index < 0)
            index = target != drag_.drop && drag_.drop ? 0 : drag_.dropIndex;
    }
    // Most mouse moves end here; without this test the page would be removed and inserted at each
    // of them and flicker.
    if (target == drag_.drop && index == drag_.dropIndex)
        return;
    Remove(drag_.window);
    if (target) {
        Insert(target, drag_.window, index);
        target->setCurrentWidget(drag_.window);
        QApplication::changeOverrideCursor(Qt::SizeAllCursor);
    } else {
        QApplication::changeOverrideCursor(Qt::ForbiddenCursor);
    }
    // A null drop records that the window is in no control at the moment, which EndDrag checks.
    drag_.drop = target;
    drag_.dropIndex = index;
}

void CPIDView::EndDrag() {
    if (!drag_.drop && drag_.dragging && drag_.source) {
        // Dropped outside every tab control: back where it was.
        Insert(drag_.source, drag_.window, drag_.sourceIndex);
        drag_.source->setCurrentWidget(drag_.window);
    }
    // The cursor was pushed only when the drag passed the threshold, so a simple click must not
    // pop one that belongs to other code.
    if (drag_.dragging)
        QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
    drag_ = DragState{};
}

// Matches the number of bottom columns to the width of the view, whose limit comes from
// FittingColumns. No window is lost: a column is emptied before it goes, and a new one takes a
// window from a crowded neighbour.
void CPIDView::ArrangeColumns() {
    const int fit = FittingColumns(width(), columnWidth_);
    // Too many: the column left of the last gives its windows to the last.
    while (static_cast<int>(tabs_.size()) - 1 > fit && tabs_.size() > 2) {
        QTabWidget* from = tabs_[tabs_.size() - 2];
        QTabWidget* to = tabs_.back();
        // Going from the last tab to the first while inserting at 0 keeps the order: A, B given to
        // a column with C makes B, C and then A, B, C.
        for (int k = from->count() - 1; k >= 0; --k) {
            auto* w = static_cast<CPIDSubView*>(from->widget(k));
            MoveToolWindow(w, to, 0, false);
        }
        // The pointer leaves tabs_ before the control is deleted, so later searches do not meet a
        // dead one. Its pages have already moved out.
        tabs_.erase(tabs_.end() - 2);
        delete from;
    }
    // Too few: split the first window off the first crowded column, or add an empty one.
    while (static_cast<int>(tabs_.size()) - 1 < fit) {
        // 0 can stand for "no crowded column" because index 0 is the top control, which is not
        // searched here.
        std::size_t crowded = 0;
        for (std::size_t i = 1; i < tabs_.size(); ++i)
            if (tabs_[i]->count() > 1) {
                crowded = i;
                break;
            }
        QTabWidget* column = NewColumn();
        if (crowded) {
            // NewColumn added the column at the far right; it is moved to just left of the crowded
            // one, in tabs_ and in the row alike. The row index is one less because the top
            // control is not part of the row.
            tabs_.pop_back();
            tabs_.insert(tabs_.begin() + static_cast<long>(crowded), column);
            auto* row = static_cast<QHBoxLayout*>(bottom_->layout());
            row->removeWidget(column);
            row->insertWidget(static_cast<int>(crowded) - 1, column, 1);
            // The crowded column has moved one place to the right. Columns A, B, C and D thus
            // become A, then B, C, then D.
            auto* w = static_cast<CPIDSubView*>(tabs_[crowded + 1]->widget(0));
            MoveToolWindow(w, column, 0, true);
        }
    }
}

void CPIDView::resizeEvent(QResizeEvent* event) {
    CPIDSubView::resizeEvent(event);
    // The columns are left alone while minimised, so that a passing size does not merge them.
    if (!isMinimized())
        ArrangeColumns();
}

void CPIDView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), LighterButtonFace(palette().color(QPalette::Button)));
}

// Refreshes the open tuning dialog, then rebuilds the circuit. The rebuild is skipped during the
// initial update, with HINT_NO_REBUILD, or when MayRebuild answers no; an unset MayRebuild allows
// it.
void CPIDView::OnUpdate(CPIDSubView*, int hint) {
    update();
    if (TuneControllerDlg* dlg = TuneControllerDlg::Existing())
        dlg->Refresh();
    if (inInitialUpdate_ || hint == HINT_NO_REBUILD || (MayRebuild && !MayRebuild()))
        return;
    PidCircuitBuilder::Instance().Rebuild(doc());
}

// Takes the larger margin of each opposite pair for both sides, so the area is centred on the
// paper, and returns it relative to the printable corner. For a page 5000 wide with 4700 printable
// from 100, the right margin is 200, so the area starts at 200 - 100 = 100 and is 4600 wide.
QRect UsablePrintArea(const QRect& full, const QRect& printable) {
    const int offsetX = printable.left() - full.left(), offsetY = printable.top() - full.top();
    const int mx = std::max(offsetX, full.width() - printable.width() - offsetX);
    const int my = std::max(offsetY, full.height() - printable.height() - offsetY);
    return QRect(mx - offsetX, my - offsetY, full.width() - 2 * mx, full.height() - 2 * my);
}

void CPIDView::PrintPage(QPrinter& printer) {
    // Opening the painter starts the print job, and its destructor at the end of the function
    // finishes the page. The print preview calls this method too, so it shows what the paper gets.
    QPainter p(&printer);
    const int dpi = printer.resolution();
    const QRect usable = UsablePrintArea(printer.pageLayout().fullRectPixels(dpi),
                                         printer.pageLayout().paintRectPixels(dpi));
    // A printer of grey levels stands for one of two colours.
    PrintPicture(p, usable, printer.logicalDpiX(), printer.logicalDpiY(),
                 printer.colorMode() == QPrinter::GrayScale);
}

void CPIDView::PrintPicture(QPainter& p, const QRect& usable, double dpiX, double dpiY,
                            bool twoColours) {
    // The caller's painter gets its state back at the end, since the translation and the inch
    // scale below would otherwise stay on it.
    p.save();
    p.translate(usable.topLeft());
    const DrawingArea a = WithEdgeMargin(
        ComputeDrawingArea(usable.width(), usable.height(), dpiX, dpiY), kDrawingEdgeMargin);
    ApplyInches(p, a, dpiX, dpiY);
    p.setRenderHint(QPainter::Antialiasing);
    // A shared switch that the drawing code consults. It is on just for this Draw, so that later
    // painting on the screen keeps its colours.
    SetGreyPrinting(twoColours);
    windows_[1]->Draw(p);
    SetGreyPrinting(false);
    p.restore();
}

// --- the frame -------------------------------------------------------------------------

CMainFrame::CMainFrame(CPIDDocHost& host) : host_(host), printer_(std::make_unique<QPrinter>()) {
    setMinimumSize(338, 600);
    // The view comes before DefineCommands, which makes one menu command for each of its tool
    // windows.
    view_ = new CPIDView(host);
    setCentralWidget(view_);
    // The program is in front (the frame or one of its windows, or a modal
    // dialog of it is open, such as the "Circuit Options" sheet that
    // retargets the controller): what changed while KD20 was in front is
    // built when the user comes back.
    view_->MayRebuild = [this] {
        // activeWindow() is null while another program is in front, so updates that arrive then do
        // not build. An open modal dialog counts as being in front, and a window that is closing
        // starts no build.
        return !closing_ && (QApplication::activeWindow() || QApplication::activeModalWidget());
    };
    // Both callbacks capture the frame, while the host belongs to the application object and
    // outlives it. The destructor therefore clears them.
    host_.RunCircuitOptions = [this] { RunCircuitOptions(); };
    host_.HtmlHelp = [this](int context, int window) { HtmlHelp(context, window); };
    // Commands are defined first, because the menus and shortcuts look them up by id.
    DefineCommands();
    BuildMenus();
    commands_.AddShortcutsTo(this);
    // The message pane, then the lock indicators.
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* label = new QLabel(indicator, this);
        label->setObjectName(indicator);
        label->setEnabled(false);
        statusBar()->addPermanentWidget(label);
    }
    statusBar()->showMessage("Ready");
    UpdateTitle();
}

CMainFrame::~CMainFrame() {
    host_.RunCircuitOptions = nullptr;
    host_.HtmlHelp = nullptr;
}

void CMainFrame::DefineCommands() {
    // The handlers of the two commands for showing the toolbar and the status bar are set in
    // BuildMenus, where the bar they act on is made. The other handlers follow below.
    commands_.DefineAll({
        {ID_FILE_NEW, "&New\tCtrl+N", "Ctrl+N", "document-new", "Create a new PID design"},
        {ID_FILE_OPEN, "&Open...\tCtrl+O", "Ctrl+O", "document-open", "Open a PID design"},
        {ID_FILE_SAVE, "&Save\tCtrl+S", "Ctrl+S", "document-save",
         "Save the PID design and its circuit"},
        {ID_FILE_SAVE_AS, "Save &As...", "", "",
         "Save the PID design and its circuit under new names"},
        {ID_FILE_PRINT, "&Print...\tCtrl+P", "Ctrl+P", "document-print", "Print the block diagram"},
        {ID_FILE_PRINT_PREVIEW, "Print Pre&view", "", "", "Show the block diagram's printed page"},
        {ID_FILE_PRINT_SETUP, "P&rint Setup...", "", "", "Change the printer and printing options"},
        {ID_VIEW_TOOLBAR, "&Toolbar", "", "", "Show or hide the toolbar", true},
        {ID_VIEW_STATUS_BAR, "&Status Bar", "", "", "Show or hide the status bar", true},
        {ID_APP_EXIT, "E&xit", "", "", "Quit KorvanePID"},
        {ID_TILE, "&Tile Windows", "", "kv-tile-windows", "Place KorvanePID beside KorvaneDesigner2"},
        {ID_RESET_LAYOUT, "&Reset Layout", "", "", "Put every tool window back in its place"},
        {ID_CONTINUOUS, "&Continuous Download to Board", "", "", "", true},
        {ID_OPTIONS, "&Options...", "", "", "Choose the circuit and the target chip"},
        {ID_HELP_CONTENTS, "&Contents...", "", "", ""},
        {ID_HELP_INDEX, "&Index...", "", "", ""},
        {ID_HELP_SEARCH, "&Search...", "", "", ""},
        {ID_CONTEXT_HELP, "What's &This?\tShift+F1", "Shift+F1", "help-whatsthis",
         "Display help for clicked on buttons, menus and windows"},
        {ID_HELP, "&Help\tF1", "F1", "help-contents", "Display help for current task or command"},
        {ID_APP_ABOUT, "&About KorvanePID...", "", "", ""},
    });
    for (std::size_t i = 0; i < view_->ToolWindows().size(); ++i) {
        CPIDSubView* w = view_->ToolWindows()[i];
        const std::string text = w->windowTitle().toStdString(); // Define copies the texts
        const int id = ID_TOOL_WINDOW0 + static_cast<int>(i);
        commands_.Define({id, text.c_str(), "", "", PidHelpString(144), true});
        // A handler comes with an optional second function that reports whether the command is
        // enabled and checked, and may give it a new text. Here the check mark comes straight from
        // the tab controls, so it is right however the window was hidden.
        commands_.SetHandler(
            id,
            [this, w] {
                if (view_->TabControlOf(w))
                    view_->HideToolWindow(w);
                else
                    view_->ShowToolWindow(w);
            },
            [this, w] {
                return CommandState{true, view_->TabControlOf(w) != nullptr, std::nullopt};
            });
    }
    for (int i = 0; i < kRecentCount; ++i) {
        const int id = ID_FILE_MRU_FILE1 + i;
        commands_.Define({id, "Recent File", "", "", "Open this design"});
        commands_.SetHandler(
            id, [this, i] { OpenRecent(i); },
            [i] {
                // The menu text is made anew at each state update: the first file reads "&1
                // /d/pump.kpd", with the digit as its access key. A slot past the end of the list
                // is disabled.
                const std::vector<std::string> files = RecentFiles();
                const bool there = static_cast<std::size_t>(i) < files.size();
                return CommandState{there, false,
                                    QString("&%1 %2").arg(i + 1).arg(
                                        there ? QString::fromStdString(files[i]) : QString())};
            });
    }
    commands_.SetHandler(ID_FILE_NEW, [this] { FileNew(); });
    commands_.SetHandler(ID_FILE_OPEN, [this] {
        FileDialogRequest r;
        r.title = "Open";
        r.filter = "KorvanePID Files (*.kpd)";
        r.parent = this;
        if (const auto path = Feedback().AskFileName(r))
            FileOpen(*path);
    });
    commands_.SetHandler(ID_FILE_SAVE, [this] { FileSave(false); });
    commands_.SetHandler(ID_FILE_SAVE_AS, [this] { FileSave(true); });
    commands_.SetHandler(ID_FILE_PRINT, [this] {
        // The same printer object serves printing, preview and page setup, so settings chosen in
        // one apply to the others while the frame lives.
        QPrintDialog dialog(printer_.get(), this);
        if (Feedback().RunDialog(dialog) == QDialog::Accepted)
            view_->PrintPage(*printer_);
    });
    commands_.SetHandler(ID_FILE_PRINT_PREVIEW, [this] { RunPrintPreview(); });
    commands_.SetHandler(ID_FILE_PRINT_SETUP, [this] {
        QPageSetupDialog dialog(printer_.get(), this);
        Feedback().RunDialog(dialog);
    });
    commands_.SetHandler(ID_APP_EXIT, [this] { close(); });
    commands_.SetHandler(ID_TILE, [this] { TileWithKD20(); });
    commands_.SetHandler(ID_RESET_LAYOUT, [this] { view_->ResetLayout(); });
    commands_.SetHandler(
        ID_CONTINUOUS,
        [this] {
            CPIDDoc& d = host_.Doc();
            d.SetContinuousDownload(!d.GetContinuousDownload());
            // Hint 0 lets the views rebuild the circuit, so the new setting reaches it at once.
            host_.UpdateAllViews(nullptr, 0);
            d.SetModifiedFlag();
            UpdateTitle();
        },
        [this] {
            return CommandState{true, host_.Doc().GetContinuousDownload(), std::nullopt};
        });
    commands_.SetHandler(ID_OPTIONS, [this] { RunCircuitOptions(); });
    commands_.SetHandler(ID_APP_ABOUT, [this] {
        ShowMessageBox(std::string("KorvanePID\n\n") + CPIDApp::AboutText(), "About KorvanePID",
                       kMbIconInformation);
    });
    // The help pages lie beside the program.
    const auto help = [](const char* topic) {
        if (!OpenHelpTopic(topic))
            PidMessageBox("Failed to launch help.", kMbIconStop);
    };
    commands_.SetHandler(ID_HELP_CONTENTS, [help] { help("KorvanePID.html"); });
    commands_.SetHandler(ID_HELP_INDEX, [help] { help("KorvanePID.html#index"); });
    commands_.SetHandler(ID_HELP_SEARCH, [this] {
        HelpSearchDlg search(this); // an empty query at first
        Feedback().RunDialog(search);
    });
    commands_.SetHandler(ID_CONTEXT_HELP, [] { QWhatsThis::enterWhatsThisMode(); });
    commands_.SetHandler(ID_HELP, [this] { HtmlHelp(CurrentHelpContext()); });
    // "What's This?" on a menu item or a toolbar button shows its command's string.
    for (int id : commands_.Ids())
        commands_.Action(id)->setWhatsThis(HelpPopupText(HelpString(id)));
    // Runs after a command from a menu, the toolbar or a shortcut, so the handlers need not
    // refresh check marks and title themselves.
    connect(&commands_, &CommandTable::commandExecuted, this, [this] {
        DesignerLink::Instance().BeginUserAction(); // the next command may restart KD20 again
        commands_.UpdateStates();
        UpdateTitle();
    });
    commands_.UpdateStates();
}

void CMainFrame::RunPrintPreview() {
    // "&Setup" closes the preview after the print setup; it opens again with
    // the new settings.
    for (bool again = true; again;) {
        again = false;
        // The printer may have become unusable since the last turn of the loop, so it is tested
        // before each preview.
        if (!printer_->isValid()) {
            PidMessageBox("Command failed.", kMbIconExclamation);
            return;
        }
        CPrintPreviewView preview(
            *printer_, [this](QPrinter& printer) { view_->PrintPage(printer); }, this);
        // The preview runs the page setup through the command, so both ways open the same dialog
        // on the same printer.
        preview.PrintSetup = [this] { commands_.Execute(ID_FILE_PRINT_SETUP); };
        preview.StatusText = [this](const std::string& text) {
            statusBar()->showMessage(QString::fromStdString(text));
        };
        preview.UpdateBar();
        Feedback().RunDialog(preview);
        statusBar()->showMessage("Ready");
        // The print request is carried out after the preview has closed, so the print dialog does
        // not open on top of it.
        if (preview.PrintRequested())
            commands_.Execute(ID_FILE_PRINT);
        again = preview.ReopenRequested();
    }
}

void CMainFrame::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    commands_.AddTo(file, {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, 0,
                           ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, 0});
    // The recent designs, shown when the menu opens.
    QMenu* recent = file->addMenu("Recent &Files");
    for (int i = 0; i < kRecentCount; ++i)
        commands_.AddTo(recent, {ID_FILE_MRU_FILE1 + i});
    // The entries are counted when the menu opens, since other commands change the list. Unused
    // slots are hidden, and the submenu is disabled when the list is empty.
    connect(file, &QMenu::aboutToShow, this, [this, recent] {
        const std::size_t n = RecentFiles().size();
        for (int i = 0; i < kRecentCount; ++i)
            commands_.Action(ID_FILE_MRU_FILE1 + i)->setVisible(static_cast<std::size_t>(i) < n);
        recent->setEnabled(n > 0);
    });
    file->addSeparator();
    commands_.AddTo(file, {ID_APP_EXIT});
    QMenu* view = menuBar()->addMenu("&View");
    commands_.AddTo(view, {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, 0, ID_TILE, 0});
    QMenu* tools = view->addMenu("Tool &Windows");
    std::vector<int> ids;
    for (std::size_t i = 0; i < view_->ToolWindows().size(); ++i)
        ids.push_back(ID_TOOL_WINDOW0 + static_cast<int>(i));
    commands_.AddTo(tools, ids);
    commands_.AddTo(view, {ID_RESET_LAYOUT});
    QMenu* circuit = menuBar()->addMenu("&Circuit");
    commands_.AddTo(circuit, {ID_CONTINUOUS, ID_OPTIONS});
    QMenu* help = menuBar()->addMenu("&Help");
    commands_.AddTo(help, {ID_HELP_CONTENTS, ID_HELP_INDEX, ID_HELP_SEARCH, 0, ID_CONTEXT_HELP, 0,
                           ID_APP_ABOUT});
    // States are brought up to date just before a menu is seen. The recent files are covered by
    // the File menu that contains them.
    for (QMenu* m : {file, view, tools, circuit, help})
        connect(m, &QMenu::aboutToShow, &commands_, &CommandTable::UpdateStates);
    QToolBar* bar = addToolBar("Standard");
    bar->setObjectName("toolbar102");
    bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    commands_.AddTo(bar, {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT, 0, ID_TILE, 0,
                          ID_CONTEXT_HELP});
    commands_.SetHandler(
        ID_VIEW_TOOLBAR, [bar] { bar->setVisible(!bar->isVisible()); },
        [bar] {
            // isHidden() tells whether the bar itself was hidden. isVisible() would also be false
            // while the frame is not yet shown, and the menu would then start without its check
            // mark.
            return CommandState{true, !bar->isHidden(), std::nullopt};
        });
    commands_.SetHandler(
        ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); },
        [this] {
            return CommandState{true, !statusBar()->isHidden(), std::nullopt};
        });
}

// Looks in the table of help strings first, then takes the command's status tip, and returns an
// empty string for an id known to neither.
QString CMainFrame::HelpString(int id, int windowHelpId) const {
    id = HelpStringId(id);
    if (const char* text = PidHelpString(id, windowHelpId))
        return QString::fromUtf8(text);
    if (commands_.IsDefined(id))
        return commands_.Action(id)->statusTip();
    return {};
}

void CMainFrame::HtmlHelp(int data, int windowHelpId) {
    // One number carries two kinds of request: values from kHelpContextTopic to 0x2FFFF name a
    // help page, and others are control or command ids, offset by kHelpContextId, answered with a
    // popup.
    if (data >= kHelpContextTopic && data <= 0x2FFFF) {
        if (QWhatsThis::inWhatsThisMode())
            QWhatsThis::leaveWhatsThisMode(); // answered by a page, not a popup
        if (!OpenHelpTopic(HelpTopicPage(data - kHelpContextTopic)))
            PidMessageBox("Failed to launch help.", kMbIconStop);
        return;
    }
    // An id without a string shows an empty popup.
    lastPopup_ = HelpPopupText(HelpString(data - kHelpContextId, windowHelpId));
    ShowHelpPopup(lastPopup_, QCursor::pos(), this);
}

// Climbs from the focused control through its parents to the nearest tool window with a help id,
// so F1 in an edit field opens the page of its window. Otherwise the frame's own page is used.
int CMainFrame::CurrentHelpContext() const {
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (const auto* view = qobject_cast<const CPIDSubView*>(w); view && view->HelpId != 0)
            return kHelpContextTopic + view->HelpId;
    return kHelpContextTopic + kFrameHelpId;
}

bool CMainFrame::event(QEvent* event) {
    // Qt asks this before it shows the "What's This?" cursor; accepting says that the frame has
    // help to offer.
    if (event->type() == QEvent::QueryWhatsThis) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::WhatsThis) {
        HtmlHelp(kHelpContextTopic + kFrameHelpId);
        event->accept();
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::UpdateTitle() {
    // "/d/pump.kpd" gives "pump.kpd". Without a slash the search returns npos, and npos + 1 is 0,
    // so the whole name is kept.
    const std::string name = path_.empty() ? "PID" : path_.substr(path_.find_last_of('/') + 1);
    // Qt replaces "[*]" with an asterisk while the window is marked as modified, so the marker
    // must stay in the title.
    setWindowTitle(QString::fromStdString(name) + "[*] - KorvanePID");
    setWindowModified(host_.Doc().IsModified());
}

// KD20 is placed first. If it reports an error, the method returns before touching this window, so
// the frame stays where it was.
void CMainFrame::TileWithKD20() {
    const QRect work = QGuiApplication::primaryScreen()
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect(0, 0, 1024, 768);
    const TileLayout t = TileWithKD20Layout(work.width(), work.height());
    try {
        const Kd20Object app = DesignerLink::Instance().Application();
        app.Set("IApplication", "Visible", true);
        app.Set("IApplication", "WindowState", 0);
        app.Set("IApplication", "Top", t.kd20Top);
        app.Set("IApplication", "Left", t.kd20Left);
        app.Set("IApplication", "Width", t.kd20Width);
        app.Set("IApplication", "Height", t.kd20Height);
    } catch (const Kd20Error& e) {
        ReportAutomationError(e, "Problem moving KorvaneDesigner2:");
        return;
    }
    // A maximised or minimised frame has to return to its normal state before the new geometry can
    // show.
    showNormal();
    setGeometry(t.toolLeft, t.toolTop, t.toolRight - t.toolLeft, t.toolBottom - t.toolTop);
}

void CMainFrame::RunCircuitOptions() {
    // The wait cursor covers just the construction of the sheet. It is restored before the dialog
    // runs, or the user would work in it with an hourglass.
    QApplication::setOverrideCursor(Qt::WaitCursor); // the sheet asks KD20 for its chips
    CircuitOptionsSheet sheet(host_, this);
    QApplication::restoreOverrideCursor();
    Feedback().RunDialog(sheet);
}

void CMainFrame::OnSelectTargetMessage(const std::string& text) {
    // The message box and the sheet run their own event loops, in which a further build can report
    // the same problem. The flag keeps a second box from opening over the first.
    if (selectingTarget_)
        return;
    selectingTarget_ = true;
    // The pages are refreshed without a build, since a build is what led here and would ask for a
    // target again.
    host_.UpdateAllViews(nullptr, HINT_NO_REBUILD);
    PidMessageBox(text, kMbOk);
    RunCircuitOptions();
    selectingTarget_ = false;
}

// True means that the caller may replace or close the design: it was unchanged, saved, or given up
// with No. False means Cancel or a save that did not complete, and the caller must stop.
bool CMainFrame::SaveModified() {
    if (!host_.Doc().IsModified())
        return true;
    const int answer =
        PidMessageBox("Save changes to " + (path_.empty() ? std::string("PID") : path_) + "?",
                      kMbYesNoCancel | kMbIconExclamation);
    if (answer == kIdCancel)
        return false;
    if (answer == kIdYes)
        return FileSave(false);
    return true;
}

bool CMainFrame::FileNew() {
    if (!SaveModified())
        return false;
    host_.Doc().OnNewDocument();
    PidCircuitBuilder::Instance().Reset(); // the new design has built nothing yet
    // With an empty path the next save asks for a file name, and the title shows "PID".
    path_.clear();
    host_.UpdateAllViews(nullptr, 0);
    UpdateTitle();
    return true;
}

// Returns true once the design itself is loaded, even if its circuit was declined or failed to
// open. OpenRecent and ConnectAtStartup rely on this: false means that the current design was kept
// or the file could not be loaded.
bool CMainFrame::FileOpen(const std::string& path) {
    if (!SaveModified())
        return false;
    if (!host_.Doc().OnOpenDocument(path))
        return false;
    path_ = path;
    {
        Profile profile;
        RecentFileList(profile, kRecentCount).Add(path);
    }
    UpdateTitle();
    CPIDDoc& d = host_.Doc();
    // A design without a circuit has nothing to open in KD20, so the pages are just refreshed.
    if (d.GetLinkedCircuitPath().empty()) {
        host_.UpdateAllViews(nullptr, HINT_NO_REBUILD);
        return true;
    }
    // A circuit elsewhere than beside the design (a design from someone else
    // may name any file) is opened only when the user agrees (No is the
    // default), and is then not written over by a plain save: the first save
    // asks for the circuit file.
    const bool outside = !CircuitBesideDesign(d.GetLinkedCircuitPath(), path);
    if (outside &&
        PidMessageBox("This design is linked to a circuit outside its folder:\n" +
                          d.GetLinkedCircuitPath() +
                          "\n\nOpen that circuit in KorvaneDesigner2?",
                      kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) {
        // The declined path is dropped, so that FileSave does not later save to that file.
        d.SetLinkedCircuitPath({});
        host_.UpdateAllViews(nullptr, HINT_NO_REBUILD);
        return true;
    }
    // The design's circuit is opened in KD20, and the controller rebuilt in it.
    try {
        DesignerLink::Instance()
            .Application()
            .Ref("IApplication", "Document")
            .Call("IDocument", "Open", {QString::fromStdString(d.GetLinkedCircuitPath())},
                  {{"saveChanges", -2}, {"addToRecentFiles", true}, {"revertIfSame", false}}, true);
    } catch (const Kd20Error& e) {
        ReportAutomationError(e, "Problem opening the associated KorvaneDesigner2 circuit file:");
        // The design stays open without its circuit, and the options sheet lets the user pick
        // another target for the controller.
        d.SetLinkedCircuitPath({});
        host_.UpdateAllViews(nullptr, HINT_NO_REBUILD);
        RunCircuitOptions();
        return true;
    }
    if (outside)
        d.SetCircuitNotChosenHere();
    // The user asked for this design, so it is built now even when KD20 is in front (as
    // after the Tools menu's start): the pages show its limits and realised values at once.
    host_.UpdateAllViews(nullptr, HINT_NO_REBUILD);
    // Updating with hint 0 would leave the build to MayRebuild, which refuses while KD20 is in
    // front. The direct call goes around that question and keeps just the check for closing.
    if (!closing_)
        PidCircuitBuilder::Instance().Rebuild(d);
    return true;
}

// Settles both file names, saves the circuit in KD20, then writes the design. A cancelled dialog
// or a failure at any step returns false, and path_ changes only after the design is written, so
// the frame keeps its old name until then.
bool CMainFrame::FileSave(bool saveAs) {
    CPIDDoc& d = host_.Doc();
    if (saveAs)
        d.OnFileSaveAs();
    else
        d.OnFileSave();
    std::string kpd = path_;
    // A design that has no name yet is asked for one, also on a plain save.
    if (kpd.empty() || saveAs) {
        FileDialogRequest r;
        r.save = true;
        r.title = "Save As";
        r.filter = "KorvanePID Files (*.kpd)";
        r.defaultSuffix = "kpd";
        r.proposedPath = path_.empty() ? std::string("PID.kpd") : path_;
        r.parent = this;
        const auto chosen = Feedback().AskFileName(r);
        if (!chosen)
            return false;
        kpd = *chosen;
    }
    // The design's circuit is saved first, naming the design, so that opening
    // the circuit in KD20 reopens the design; the design is written only when
    // that worked.
    if (d.NeedsCircuitFileDialog()) {
        // For "/d/pump.kpd" the folder is "/d/" and the name passed on is "pump.kpd", so the
        // circuit is proposed beside its design.
        const std::size_t slash = kpd.find_last_of('/');
        const std::string folder = slash == std::string::npos ? std::string() : kpd.substr(0, slash + 1);
        FileDialogRequest r;
        r.save = true;
        r.title = "Save Linked KorvaneDesigner2 Circuit";
        r.filter = "KorvaneDesigner2 Circuit Files (*.kd2)";
        r.defaultSuffix = "kd2";
        r.proposedPath = folder + SuggestedCircuitFileName(kpd.substr(folder.size()));
        r.parent = this;
        const auto circuit = Feedback().AskFileName(r);
        if (!circuit)
            return false;
        d.SetLinkedCircuitPath(*circuit);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const Kd20Object app = DesignerLink::Instance().Application();
        // The circuit names its design relative to the circuit's folder when the design
        // lies there, so that the two move together.
        const std::string circuit = d.GetLinkedCircuitPath();
        // ConnectAtStartup reverses this with ResolveAgainst and the folder of the open circuit,
        // so both sides must use the circuit's folder as the base.
        const std::string named =
            StoredPaths::RelativeTo(Folders::FullPath(kpd), FolderOfFile(circuit));
        // The property is set before SaveAs, so that it is part of the saved circuit file.
        app.Ref("IApplication", "CustomProperties")
            .Call("ICustomProperties", "SetItem",
                  {QString("KorvanePID_Document"), Variant(QString::fromStdString(named))});
        app.Ref("IApplication", "Document")
            .Call("IDocument", "SaveAs", {QString::fromStdString(d.GetLinkedCircuitPath())},
                  {{"addToRecentFiles", true}}, true);
    } catch (const Kd20Error& e) {
        // The normal cursor returns before the error box opens.
        QApplication::restoreOverrideCursor();
        ReportAutomationError(e, "Problem saving the KorvaneDesigner2 circuit file:",
                              "KorvanePID save cancelled.");
        d.SetLinkedCircuitPath({});
        return false;
    }
    QApplication::restoreOverrideCursor();
    if (!d.OnSaveDocument(kpd))
        return false;
    path_ = kpd;
    {
        Profile profile;
        RecentFileList(profile, kRecentCount).Add(kpd);
    }
    UpdateTitle();
    return true;
}

// Sets the position and the tab layout but not the window state: the saved showCmd is returned and
// InitInstance applies it once the frame is shown. The default of 5 leads to a normal window.
int CMainFrame::RestorePlacement() {
    Profile profile;
    const int flags = profile.GetProfileInt(kWindow, "flags", -1);
    const int x1 = profile.GetProfileInt(kWindow, "x1", -1),
              y1 = profile.GetProfileInt(kWindow, "y1", -1);
    const int x2 = profile.GetProfileInt(kWindow, "x2", -1),
              y2 = profile.GetProfileInt(kWindow, "y2", -1);
    // -1 is the default for a missing value, so an incomplete entry leaves the frame at Qt's own
    // position.
    if (flags != -1 && x1 != -1 && y1 != -1 && x2 != -1 && y2 != -1) {
        const QRect screen = QGuiApplication::primaryScreen()
                                 ? QGuiApplication::primaryScreen()->geometry()
                                 : QRect(0, 0, 1024, 768);
        // Keeps at least 32 pixels of the window's left and top on the screen. On a screen 1920
        // wide, a saved x1 of 3000 becomes 1888, and with x2 at 3600 the width is 1712.
        const int icon = 32;
        const int left = std::min(x1, screen.width() - icon),
                  top = std::min(y1, screen.height() - icon);
        // The right and bottom edges stay as saved.
        setGeometry(left, top, std::max(1, x2 - left), std::max(1, y2 - top));
    }
    view_->RestoreLayout();
    return profile.GetProfileInt(kWindow, "showCmd", 5);
}

void CMainFrame::SavePlacement() {
    Profile profile;
    // For a maximised or minimised window the normal geometry is saved, so that leaving that state
    // in a later session gives a sensible size.
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    const int show = isMaximized() ? 3 : isMinimized() ? 2 : 1;
    // Its presence is what counts: RestorePlacement compares it with -1 to see that a placement
    // was saved.
    profile.WriteProfileInt(kWindow, "flags", 0);
    profile.WriteProfileInt(kWindow, "showCmd", show);
    profile.WriteProfileInt(kWindow, "x1", g.left());
    profile.WriteProfileInt(kWindow, "y1", g.top());
    // QRect::right() is the last pixel inside, so 1 is added to store the edge just outside. With
    // left 100 and width 800, right() is 899, 900 is saved, and 900 - 100 gives 800 again.
    profile.WriteProfileInt(kWindow, "x2", g.right() + 1);
    profile.WriteProfileInt(kWindow, "y2", g.bottom() + 1);
    view_->SaveLayout();
}

void CMainFrame::OpenRecent(int index) {
    const std::vector<std::string> files = RecentFiles();
    // The list is read again here and may have become shorter since the menu was built.
    if (index < 0 || static_cast<std::size_t>(index) >= files.size())
        return;
    const std::string path = files[index];
    // A design that cannot be read leaves the list (its failure was shown);
    // one whose open was cancelled at the save question stays.
    if (!FileOpen(path) && !std::filesystem::is_regular_file(path)) {
        Profile profile;
        RecentFileList(profile, kRecentCount).Remove(path);
    }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) {
            // Qt sends the drop only when the drag was accepted here. One local file among the
            // dragged items is enough, whatever its extension.
            event->acceptProposedAction();
            return;
        }
}

void CMainFrame::dropEvent(QDropEvent* event) {
    // One design is open at a time: the first local file dropped is opened.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            // A drop does not pass through the command table, so the steps that follow a command
            // are done by hand. FileOpen updates the title itself.
            DesignerLink::Instance().BeginUserAction();
            FileOpen(url.toLocalFile().toStdString());
            commands_.UpdateStates();
            return;
        }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    closing_ = true; // stays set, also when the close is cancelled
    // The placement is saved before the question about changes, so it is kept even when the close
    // is then cancelled.
    SavePlacement();
    if (!SaveModified()) {
        event->ignore();
        return;
    }
    // The tuning dialog is a window of its own and would stay on the screen after the frame has
    // gone. ExitInstance destroys it.
    if (TuneControllerDlg* dlg = TuneControllerDlg::Existing())
        dlg->hide();
    event->accept();
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Coming to the front triggers a rebuild only when a target chip has been chosen and no dialog
    // has disabled the window; otherwise closing a dialog would start a build as well.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        PidCircuitBuilder::Instance().TargetChipType() != -1 && !IsMainWindowDisabled()) {
        DesignerLink::Instance().BeginUserAction();
        host_.UpdateAllViews(nullptr, 0); // take in what changed in KD20 meanwhile
    }
}

// --- the application -----------------------------------------------------------------

CPIDApp::CPIDApp() = default;

CPIDApp::~CPIDApp() {
    ExitInstance();
}

bool CPIDApp::InitInstance(const std::vector<std::string>& args) {
    // The arguments are parsed before the link to KD20 is used, because the process id they give
    // has to be set before ConnectAtStartup attaches.
    commandLine_ = ParsePidCommandLine(args);
    DesignerLink::Instance().SetProcessId(commandLine_.ProcessId);
    // A .kpd named on the command line is not opened: File > Open does that.
    host_.Doc().SetGuidStore(&PidCircuitBuilder::Instance().Guids());
    frame_ = std::make_unique<CMainFrame>(host_);
    InstallPidSynthesis(frame_.get());
    CPIDView* view = frame_->FindPIDView();
    // Filling the empty design updates the views with hint 0. The flag keeps OnUpdate from
    // building a circuit before KD20 is connected.
    view->SetInInitialUpdate(true);
    host_.Doc().OnNewDocument();
    host_.UpdateAllViews(nullptr, 0);
    // The standard layout is applied once per process. RestorePlacement below then puts the saved
    // one over it, if there is one.
    static bool firstLayout = true;
    if (firstLayout) {
        view->ResetLayout();
        firstLayout = false;
    }
    view->SetInInitialUpdate(false);
    const int show = frame_->RestorePlacement();
    frame_->show();
    // SavePlacement writes 3 for maximised, 2 for minimised and 1 for normal. 6 and 7 are also
    // taken as minimised, and other values leave the window normal.
    if (show == 3)
        frame_->showMaximized();
    else if (show == 2 || show == 6 || show == 7)
        frame_->showMinimized();
    // The link gets its document and window before ConnectAtStartup, which already opens designs
    // and shows messages.
    DesignerLink::Instance().SetDocument(&host_.Doc());
    DesignerLink::Instance().SetMainWindow(frame_.get());
    ConnectAtStartup(commandLine_.StartedByKD20);
    frame_->setAcceptDrops(true);
    // Connecting may have changed the design. Clearing the flag keeps the user from being asked to
    // save something they have not touched.
    host_.Doc().SetModifiedFlag(false);
    frame_->UpdateTitle();
    return true;
}

int CPIDApp::ExitInstance() {
    // The windows go first, because they call the builder and the link, which are destroyed after
    // them.
    TuneControllerDlg::Destroy();
    frame_.reset();
    PidCircuitBuilder::Destroy();
    DesignerLink::Destroy();
    return 0;
}

namespace {

// The tool runs for the first time: no window placement saved yet.
bool FirstRun() {
    // SavePlacement writes showCmd when the frame closes, with a value from 1 to 3, so -1 means
    // that no session has closed yet.
    return Profile().GetProfileInt(kWindow, "showCmd", -1) == -1;
}

} // namespace

// Attaches to a running KD20 and takes up the design that its circuit names. Without such a design
// it opens the options sheet, and without a connection it starts a new KD20.
void CPIDApp::ConnectAtStartup(bool startedByKD20) {
    CPIDDoc& doc = host_.Doc();
    // Errors are held back while connecting, because a KD20 that cannot be reached is an ordinary
    // case here. The flag is cleared again at the end, after StartNewDesigner.
    doc.SetSuppressErrorBoxes(true);
    DesignerLink& link = DesignerLink::Instance();
    link.BeginUserAction();
    bool startNew = false;
    try {
        link.AttachRunning();
        if (!link.IsConnected()) {
            startNew = true;
        } else {
            if (FirstRun())
                frame_->TileWithKD20();
            const Kd20Object props = link.Application().Ref("IApplication", "CustomProperties");
            const QString name = "KorvanePID_Document";
            // FileSave stores this property in the circuit, which is how a circuit leads back to
            // its design.
            if (props.Call("ICustomProperties", "Contains", {name}).toBool()) {
                // A design beside the circuit is named relative to the circuit's folder.
                const std::string path = StoredPaths::ResolveAgainst(
                    props.Call("ICustomProperties", "Item", {name}).toString().toStdString(),
                    FolderOfFile(link.Application()
                                     .Ref("IApplication", "Document")
                                     .Get("IDocument", "FullName")
                                     .toString()
                                     .toStdString()));
                if (!frame_->FileOpen(path)) {
                    PidMessageBox("The KorvanePID file associated with the running instance of "
                                  "KorvaneDesigner2 could not be opened:\n\n" +
                                      path + "\n\nPlease select a chip in which to rebuild the "
                                             "controller.",
                                  kMbIconStop);
                    frame_->RunCircuitOptions();
                }
            } else {
                // The circuit belongs to no design, so the user chooses where the controller is to
                // be built.
                frame_->RunCircuitOptions();
            }
        }
    } catch (const Kd20Error& e) {
        // The error is of interest when KD20 itself launched the tool. Otherwise it is passed
        // over, and a new KD20 is started.
        if (startedByKD20)
            ReportAutomationError(e, "Problem connecting to KorvaneDesigner2:");
        startNew = true;
    }
    if (startNew)
        StartNewDesigner();
    doc.SetSuppressErrorBoxes(false);
}

void CPIDApp::StartNewDesigner() {
    DesignerLink& link = DesignerLink::Instance();
    link.Start();
    if (!link.IsConnected())
        return;
    // The KD20 that has just started may have come to the front, so the frame is brought back
    // above it.
    frame_->raise();
    frame_->activateWindow();
    // On the first run the two windows are just placed side by side, and no chip is added to the
    // circuit.
    if (FirstRun()) {
        frame_->TileWithKD20();
        return;
    }
    try {
        const Kd20Object chip = AddTargetChip({}, 2); // a KV642R4
        // The chip is remembered by a tag in its own properties, not by its position in the
        // circuit. The update after it, with hint 0, then lets the controller be built there.
        PidCircuitBuilder::Instance().SetTargetChipGuid(
            GetOrCreateTag(chip.Ref("IChip", "CustomProperties")));
        host_.UpdateAllViews(nullptr, 0);
    } catch (const Kd20Error& e) {
        ReportAutomationError(e, "Problem connecting to KorvaneDesigner2:");
    }
}
