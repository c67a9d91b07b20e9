/*
 * Lists an array of CAMs as rows under a small toolbar and carries the row selection to the CAMs,
 * to KD20 and to the view's plots. AttachToView() builds the controls and posts the command that
 * first shows the window; ShowCams() then picks the array and Refill() makes the rows. A click
 * runs through OnSelectionChanged() to RowSelected(). The array belongs to others, so the view is
 * asked whether it is still live before it is read. Dock() and Undock() switch between a child in
 * the view's strip and a window of its own, whose rectangle is kept in the profile.
 */
#include "filtertool/ui/CamListDlg.h"

#include "filtertool/CamListing.h"
#include "filtertool/FilterDesigner.h"
#include "filtertool/ui/CKorvaneFilterView.h"
#include "filtertool/ui/FilterCommands.h"
#include "foundation/ui/CommandTable.h"
#include "platform/Profile.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <climits>
#include <memory>
#include <set>

namespace kfilter {

namespace {

// The toolbar's commands with their strings (the tooltip follows the first "\n").
struct ToolbarCommand {
    int id;
    const char* string;
};
const ToolbarCommand kToolbar[] = {
    {ID_PRINT_LISTING, "Print Listing\nPrint List"},
    {ID_DOCK_CAM_LIST, "Lock/Unlock Cam listing window.\nDock Window"},
    {ID_SEND_FILTER, "Send to KorvaneDesigner2\nSend to KorvaneDesigner2"},
    {ID_UPDATE_FILTER, "Update from KorvaneDesigner2\nUpdate from KorvaneDesigner2"},
};

// Selects or deselects one CAM in KD20.
void SelectOne(const BiquadCAM& cam, bool selected) {
    CamPtrArray one;
    one.Add(std::make_unique<BiquadCAM>(cam));
    Designer().SelectCams(one, selected);
}

} // namespace

// --- CamListCtrl
// ----------------------------------------------------------------------------------

CamListCtrl::CamListCtrl(QWidget* parent) : CAutoSizeListCtrl(parent) {
    setObjectName("CamListCtrl");
    setProperty("controlId", CamListDlg::kListControlId);
}

void CamListCtrl::SetupColumns() {
    // Whole rows are selected (Ctrl and Shift add), columns can be dragged to a new place,
    // and a cell too narrow for its text shows it as a tip.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    header()->setSectionsMovable(true);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    UpdateHeaderFullDrag();
    SetEmptyText(kEmptyText);
    SizeColumns();
}

void CamListCtrl::SizeColumns() {
    // The last column takes what the six others leave.
    QStringList titles;
    for (const char* h : CamListingHeaders())
        titles << h;
    SetColumns(titles, {0.17, 0.17, 0.17, 0.10, 0.13, 0.13, 0.13});
}

int CamListCtrl::AddCamRow(const BiquadCAM& cam, int index) {
    const std::array<std::string, kCamListingColumns> cells = CamListingCells(cam);
    auto* item = new QTreeWidgetItem(this);
    for (int c = 0; c < kCamListingColumns; ++c) {
        const QString text = QString::fromStdString(cells[c]);
        item->setText(c, text);
        item->setToolTip(c, text);
        if (const std::optional<CellColour> colour = CamListingCellBackground(cam, c)) {
            item->setBackground(c, QColor(colour->r, colour->g, colour->b));
            item->setForeground(c, QColor(Qt::black));
        }
    }
    item->setData(0, Qt::UserRole, index);
    // This raises a selection change as if the user had clicked; Refill() sets m_filling so that
    // it goes no further.
    item->setSelected(cam.selected);
    return indexOfTopLevelItem(item);
}

void CamListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    // The lines go on after the base class has painted, or the cell backgrounds would cover them.
    CAutoSizeListCtrl::drawRow(painter, option, index);
    painter->save();
    painter->setPen(palette().color(QPalette::Midlight));
    const QRect r = option.rect;
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    for (int c = 0; c < header()->count(); ++c) {
        // The header gives the section's present place, so the line follows dragged and scrolled
        // columns. A column at 100 with a width of 80 has its line at 179, its last pixel.
        const int x = header()->sectionViewportPosition(c) + header()->sectionSize(c) - 1;
        painter->drawLine(x, r.top(), x, r.bottom());
    }
    painter->restore();
}

// --- CamListDlg
// -----------------------------------------------------------------------------------

CamListDlg::CamListDlg(CamPtrArray* camList, QWidget* parent)
    : QWidget(parent), m_camList(camList) {
    setObjectName("CamListDlg");
    setWindowTitle("CAM Listing");
    hide();
}

CamListDlg::~CamListDlg() {
    // The list control still exists here; the base class deletes the child widgets after this.
    SaveState();
}

void CamListDlg::AttachToView(CKorvaneFilterView* view, CommandTable& commands) {
    m_view = view;
    setParent(view, Qt::Widget);
    // An explicit hide keeps the new child from appearing together with its parent when the view
    // is shown.
    hide();
    OnInitDialog(commands);
}

// The posted command and the buttons keep hold of commands, so the table must outlive this window.
void CamListDlg::OnInitDialog(CommandTable& commands) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName("CamListToolBar");
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (const ToolbarCommand& c : kToolbar)
        AddToolButton(commands, c.id);
    m_listCtrl = new CamListCtrl(this);
    // The toolbar along the top, the list filling the rest.
    layout->addWidget(m_toolbar);
    layout->addWidget(m_listCtrl, 1);
    connect(m_listCtrl->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CamListDlg::OnSelectionChanged);

    // Docked is the mode to start in, though Undock() below first makes this a hidden window of
    // its own. The posted ID_CAM_LIST then finds it hidden and docked, and takes it into the
    // strip.
    m_docked = true;
    // The floating window's rectangle from the last run.
    const Profile profile;
    // INT_MIN marks a missing value, since a negative position is valid on a screen to the left of
    // the main one. The rectangle counts only if all four values are usable.
    const int x = profile.GetProfileInt(kProfileSection, "x", INT_MIN);
    const int y = profile.GetProfileInt(kProfileSection, "y", INT_MIN);
    const int w = profile.GetProfileInt(kProfileSection, "width", -1);
    const int h = profile.GetProfileInt(kProfileSection, "height", -1);
    if (x != INT_MIN && y != INT_MIN && w > 0 && h > 0)
        m_floatingRect = QRect(x, y, w, h);

    ShowCams(nullptr);
    Undock();
    m_listCtrl->SetupColumns();
    m_listCtrl->LoadState(profile, CamListCtrl::kProfileSection);
    UpdateToolTips();
    // The view shows the window and places it.
    QTimer::singleShot(0, this, [&commands] { commands.Execute(ID_CAM_LIST); });
}

void CamListDlg::AddToolButton(CommandTable& commands, int id) {
    QAction* command = commands.Action(id);
    if (!command)
        return;
    // The button has its own tooltip; its state follows the command's.
    auto* own = new QAction(command->icon(), CommandTable::PlainText(command->text()), this);
    own->setObjectName(QString("CamListButton%1").arg(id));
    own->setCheckable(command->isCheckable());
    auto sync = [own, command] {
        own->setEnabled(command->isEnabled());
        own->setChecked(command->isChecked());
    };
    connect(command, &QAction::changed, own, sync);
    sync();
    CommandTable* table = &commands;
    connect(own, &QAction::triggered, this, [this, table, own, command, id] {
        // The command decides the checked state, not the click.
        own->setChecked(command->isChecked());
        table->Execute(id);
    });
    m_toolbar->addAction(own);
    m_buttons.emplace_back(id, own);
}

std::string CamListDlg::ToolTipText(int commandId) const {
    if (commandId == ID_DOCK_CAM_LIST && m_docked)
        return "Un-dock Window";
    for (const ToolbarCommand& c : kToolbar)
        if (c.id == commandId) {
            const std::string s = c.string;
            const size_t nl = s.find('\n');
            // In the first table entry the line break is at 13, so the tip is what starts at 14,
            // "Print List", cut off at 80 characters.
            return nl == std::string::npos ? std::string() : s.substr(nl + 1, 80);
        }
    return std::string();
}

void CamListDlg::UpdateToolTips() {
    for (auto& [id, action] : m_buttons)
        action->setToolTip(QString::fromStdString(ToolTipText(id)));
}

int CamListDlg::ShowCams(CamPtrArray* camList) {
    if (camList) {
        // Before a new array takes over, the old one is deselected in KD20. The live check comes
        // first because the size and the first CAM may be read only in an array that still exists;
        // the first CAM answers for all of them.
        if (m_camList && m_view && m_view->IsLiveCamList(m_camList) && m_camList->GetSize() > 0 &&
            m_camList->GetAt(0).IsRealisable()) {
            try {
                Designer().SelectCams(*m_camList, false);
            } catch (const DesignerError&) {
            }
        }
        m_camList = camList;
    }
    if (!m_camList || !m_listCtrl || isHidden())
        return 0;
    Refill();
    return m_listCtrl->topLevelItemCount();
}

void CamListDlg::ForgetCams() {
    m_camList = nullptr;
    if (m_listCtrl) {
        m_filling = true;
        m_listCtrl->clear();
        m_filling = false;
    }
}

void CamListDlg::Refill() {
    // An array whose instance is gone is dropped and the rows with it. Without a view there is
    // nobody to ask and the array is used as it is.
    if (m_view && !m_view->IsLiveCamList(m_camList)) {
        ForgetCams();
        return;
    }
    m_filling = true;
    m_listCtrl->clear();
    for (int i = 0; i < m_camList->GetSize(); ++i)
        m_listCtrl->AddCamRow(m_camList->GetAt(i), i);
    m_filling = false;
}

BiquadCAM* CamListDlg::CamOfRow(int row) const {
    // A list that went away with its filter instance is not read, not even for its size.
    if (!m_camList || (m_view && !m_view->IsLiveCamList(m_camList)) || row < 0 ||
        row >= m_camList->GetSize())
        return nullptr;
    return &m_camList->GetAt(row);
}

void CamListDlg::OnSelectionChanged(const QItemSelection& selected,
                                    const QItemSelection& deselected) {
    if (m_filling)
        return;
    auto rows = [](const QItemSelection& s) {
        std::set<int> out;
        for (const QModelIndex& i : s.indexes())
            out.insert(i.row());
        return out;
    };
    const std::set<int> on = rows(selected), off = rows(deselected);
    // One change after the other, as the rows changed: the deselected first.
    int count = int(m_listCtrl->selectionModel()->selectedRows().size()) - int(on.size());
    // count starts as the number of rows that stay selected. If rows 0 and 1 give way to row 2, it
    // is 1 - 1 = 0: both are reported deselected with 0 left, then row 2 selected with a count of
    // 1.
    for (int row : off)
        RowSelected(row, false, count);
    for (int row : on)
        RowSelected(row, true, ++count);
}

void CamListDlg::RowSelected(int row, bool selected, int selectedRows) {
    BiquadCAM* cam = CamOfRow(row);
    if (!cam)
        return;
    cam->selected = selected;
    // The plots follow the selection once the changes are through.
    if (!m_selectionPosted && m_view) {
        // One posted call serves all the rows of a change. The flag is cleared before the view is
        // called, so that a change made during that call can post the next one.
        m_selectionPosted = true;
        QTimer::singleShot(0, this, [this] {
            m_selectionPosted = false;
            m_view->OnCamListSelectionChanged();
        });
    }
    if (!cam->IsRealisable())
        return;
    // KD20's selection follows; its failures change nothing here.
    try {
        // With no row selected, KD20 is given the whole array as selected, so the first row chosen
        // must deselect the others: with three CAMs and row 1, the calls are off, on, off.
        if (selected && selectedRows == 1) {
            for (int i = 0; i < m_camList->GetSize(); ++i)
                SelectOne(m_camList->GetAt(i), i == row);
        } else if (!selected && selectedRows == 0) {
            Designer().SelectCams(*m_camList, true);
        } else {
            SelectOne(*cam, selected);
        }
    } catch (const DesignerError&) {
    }
}

void CamListDlg::Dock() {
    if (!m_view)
        return;
    // setParent() hides the widget, so its state is read first and restored at the end.
    const bool shown = !isHidden();
    setParent(m_view, Qt::Widget);
    setProperty("docked", true);
    m_view->InsertDockedCamList(this);
    UpdateToolTips();
    if (shown)
        show();
}

void CamListDlg::Undock() {
    if (!m_view)
        return;
    const bool shown = !isHidden();
    // A window that never floated opens where it was docked.
    const QRect docked(mapToGlobal(QPoint(0, 0)), size());
    const bool wasDocked = !isWindow() && docked.width() > 50 && docked.height() > 50;
    hide();
    m_view->RemoveDockedCamList(this);
    setParent(m_view, Qt::Window);
    setProperty("docked", false);
    // A rectangle from an earlier run or an earlier float wins over the docked place; without
    // either the window opens at 640 x 220.
    if (!m_floatingRect.isValid() && wasDocked)
        m_floatingRect = docked;
    if (m_floatingRect.isValid())
        setGeometry(m_floatingRect);
    else
        resize(640, 220);
    UpdateToolTips();
    if (shown)
        show();
}

void CamListDlg::closeEvent(QCloseEvent* event) {
    // The window's close button does nothing; hiding goes through ToggleCamList(), which also
    // gives the strip back.
    event->ignore();
}

void CamListDlg::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    RememberFloatingRect();
}

void CamListDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RememberFloatingRect();
}

void CamListDlg::RememberFloatingRect() {
    // Only a visible window of its own counts, so the places it takes in the docked strip never
    // overwrite the floating one.
    if (isWindow() && isVisible())
        m_floatingRect = geometry();
}

void CamListDlg::SaveState() {
    if (!m_listCtrl)
        return;
    Profile profile;
    m_listCtrl->SaveState(profile, CamListCtrl::kProfileSection);
    const QRect r = m_floatingRect;
    // Without a floating rectangle only the list's own state is saved.
    if (!r.isValid())
        return;
    profile.WriteProfileInt(kProfileSection, "x", r.x());
    profile.WriteProfileInt(kProfileSection, "y", r.y());
    profile.WriteProfileInt(kProfileSection, "width", r.width());
    profile.WriteProfileInt(kProfileSection, "height", r.height());
}

} // namespace kfilter
