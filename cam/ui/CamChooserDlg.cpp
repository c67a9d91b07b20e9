/*
 * Runs a dialog that acts as modal by disabling the main window itself, so that a drag can swap
 * the two: DragRow enables the main window and disables the chooser, and EndDrag reverses this.
 * One file-wide pointer marks the chooser whose drag is under way. After a drop that the view took
 * it stays set until EndDrag, done() or the destructor clears it. Placement is written in done()
 * and read back when a derived class calls RestorePlacement.
 */
#include "cam/ui/CamChooserDlg.h"

#include "cam/CamBrowserModel.h"
#include "platform/Profile.h"

#include <QDrag>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QWindow>

namespace {

// At most one drag exists at a time; null means none.
QPointer<CamChooserDlg> g_dragDialog;

// The desktop's drag: true when the placement view (or a widget inside it)
// took the drop.
bool DesktopDrag(QWidget* source, QMimeData* data, QWidget* view) {
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    // Blocks until the drag is over, running events meanwhile.
    drag->exec(Qt::CopyAction);
    auto* target = qobject_cast<QWidget*>(drag->target());
    return view && target && (target == view || view->isAncestorOf(target));
}

// A function-local static is built on first use, so SetDragRunner can be called at any time.
CamChooserDlg::DragRunner& Runner() {
    static CamChooserDlg::DragRunner runner = DesktopDrag;
    return runner;
}

// Show commands as the profile keeps them.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

} // namespace

// ---------------------------------------------------------------- the list

SelectCamListCtrl::SelectCamListCtrl(QWidget* parent) : CListCtrlEx(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(false);
}

// Replaces Qt's own item drag: the row is only announced, and DragRow carries out the drag with a
// file URL.
void SelectCamListCtrl::startDrag(Qt::DropActions) {
    const QTreeWidgetItem* row = currentItem();
    // The current item can be unselected, for instance after a Ctrl+click on it.
    if (!row || !row->isSelected())
        return;
    const QString path = row->data(0, kPathRole).toString();
    if (!path.isEmpty())
        emit rowDragged(path);
}

// ---------------------------------------------------------------- the chooser

CamChooserDlg::CamChooserDlg(CamChooserHost host, const char* profileSection, QWidget* parent)
    : QDialog(parent), m_host(std::move(host)), m_section(profileSection) {}

// The QPointer would clear itself only in a base destructor; clearing it here keeps EndDrag off a
// half-destroyed dialog.
CamChooserDlg::~CamChooserDlg() {
    if (g_dragDialog == this)
        g_dragDialog = nullptr;
}

int CamChooserDlg::exec() {
    QWidget* main = m_host.mainWindow;
    // Remembered so that a main window already disabled by something else stays so afterwards.
    const bool mainWasEnabled = main && main->isEnabled();
    m_running = true;
    if (main) {
        main->installEventFilter(this);
        main->setEnabled(false);
    }
    // Qt's own modality would block the main window even while a drag has it enabled.
    setWindowModality(Qt::NonModal);
    if (main && main->windowHandle()) {
        // Makes the native window now, so that its transient parent is set before it is shown.
        create();
        if (QWindow* own = windowHandle())
            own->setTransientParent(main->windowHandle());
    }
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    // If the dialog has already ended during the calls above, no further finished signal would
    // quit the loop, so it must not start.
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    m_running = false;
    if (main) {
        main->removeEventFilter(this);
        main->setEnabled(mainWasEnabled);
    }
    return result();
}

bool CamChooserDlg::eventFilter(QObject* watched, QEvent* event) {
    // The main window does not close under a running chooser.
    if (m_running && watched == m_host.mainWindow && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Saving comes first, while the window still has its state and geometry. Enabling undoes what an
// unfinished drag left disabled.
void CamChooserDlg::done(int result) {
    SaveState();
    SavePlacement();
    if (g_dragDialog == this)
        g_dragDialog = nullptr;
    setEnabled(true);
    QDialog::done(result);
}

void CamChooserDlg::Choose(const std::string& camPath) {
    // Set before accept(), after which the caller of exec reads it.
    m_chosenPath = camPath;
    accept();
}

std::string CamChooserDlg::ActivePart() const {
    return m_host.activePart ? m_host.activePart() : ActiveChipPartName();
}

bool CamChooserDlg::DragActive() {
    return !g_dragDialog.isNull();
}

void CamChooserDlg::SetDragRunner(DragRunner runner) {
    Runner() = runner ? std::move(runner) : DragRunner(DesktopDrag);
}

void CamChooserDlg::DragRow(const QString& camPath) {
    if (DragActive())
        return;
    // Set before the runner starts, because the drop can be handled, and EndDrag called, inside
    // that call.
    g_dragDialog = this;
    if (QWidget* main = m_host.mainWindow) {
        main->setEnabled(true);
        main->activateWindow();
    }
    setEnabled(false);
    auto* data = new QMimeData; // the drag owns it
    data->setUrls({QUrl::fromLocalFile(camPath)});
    // The dialog may be destroyed while the runner handles events; this pointer then turns null.
    QPointer<CamChooserDlg> self(this);
    const bool dropped = Runner()(this, data, m_host.placementView);
    // A drop elsewhere starts nothing that would end the drag.
    if (!dropped && self && g_dragDialog == self)
        EndDrag();
}

void CamChooserDlg::EndDrag() {
    // The mark is cleared before DragEnded runs, so DragActive is already false there and a second
    // EndDrag does nothing.
    QPointer<CamChooserDlg> dialog = g_dragDialog;
    g_dragDialog = nullptr;
    if (!dialog)
        return;
    dialog->setEnabled(true);
    dialog->DragEnded();
    dialog->raise();
    dialog->activateWindow();
    dialog->setFocus();
    // Only a chooser still inside exec takes the main window back.
    if (dialog->m_running && dialog->m_host.mainWindow)
        dialog->m_host.mainWindow->setEnabled(false);
}

// ---------------------------------------------------------------- placement

void CamChooserDlg::RestorePlacement() {
    if (!m_host.profile)
        return;
    int values[4];
    const char* keys[] = {"flags", "showCmd", "x1", "y1"};
    for (int i = 0; i < 4; ++i) {
        // One missing key is enough to leave the dialog unmoved.
        values[i] = m_host.profile->GetProfileInt(m_section, keys[i], -1);
        if (values[i] == -1)
            return; // the dialog stays where the system puts it
    }
    QRect screen(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen())
        screen = s->geometry();
    const int icon = style()->pixelMetric(QStyle::PM_LargeIconSize);
    // Keeps at least an icon's width on the screen: with a width of 1920 and an icon of 32, a
    // stored 2500 becomes 1888.
    const int x = std::min(values[2], screen.width() - icon);
    const int y = std::min(values[3], screen.height() - icon);
    move(x, y);
    // Follows the move, so the window has its normal position to return to. A minimized state is
    // not restored.
    if (values[1] == kShowMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CamChooserDlg::SavePlacement() {
    if (!m_host.profile)
        return;
    const int showCmd = isMaximized() ? kShowMaximized : isMinimized() ? kShowMinimized : kShowNormal;
    // For a maximized or minimized window the geometry it returns to is kept, not the present one.
    const QRect normal = (isMaximized() || isMinimized()) ? normalGeometry() : geometry();
    Profile& p = *m_host.profile;
    // RestorePlacement gives up without this key, though it does not use the value.
    p.WriteProfileInt(m_section, "flags", 0);
    p.WriteProfileInt(m_section, "showCmd", showCmd);
    p.WriteProfileInt(m_section, "x1", normal.left());
    p.WriteProfileInt(m_section, "y1", normal.top());
    // One past the last column: left 100 and width 544 give 644, where QRect::right() would give
    // 643.
    p.WriteProfileInt(m_section, "x2", normal.left() + normal.width());
    p.WriteProfileInt(m_section, "y2", normal.top() + normal.height());
}
