/*
 * Shows design-rule issues, CAM versions and IOCell versions in a tabbed tool window and ties the
 * rows to the host's selection. CheckSheetDlg creates the window on demand and passes requests to
 * its pages: Update renews a page's rows, while Refresh brings the marked rows of a visible page
 * in line with the host. Rows the user selects travel back through the host's select and deselect
 * callbacks. The flag m_refreshing keeps row changes made by the code from travelling back. Rows
 * store an issue address or an object id, which is looked up again at use. Placement and list
 * state are read from the profile on creation and written on closing.
 */
#include "checks/ui/CheckSheetDlg.h"

#include <QBrush>
#include <QColor>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

#include "cam/CAMg.h"
#include "checks/CheckSheetRows.h"
#include "checks/DesignRuleIssues.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"
#include "platform/Profile.h"

namespace {

// Kept in column 0 of a row: the address of the issue in the design-rule list, the object id in
// the version lists.
constexpr int kDataRole = Qt::UserRole;
const QColor kIgnoredColour(120, 120, 120);
const QColor kApprovedColour(0, 75, 0);
const QColor kNotApprovedColour(180, 0, 0);

// The one shared list of issues. RunChecks may delete entries, so pointers into it must not be
// kept across a run without looking them up again.
DesignRuleIssues& Issues() {
    return Singleton<DesignRuleIssues>::Instance();
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The object a row selects: a contact stands for its owner.
Drawable* SelectableObject(Drawable* object) {
    // A contact without an owner is returned itself, and null comes back as null, so callers test
    // the result.
    if (object && object->GetObjectType() == kObjectContact)
        if (Drawable* owner = static_cast<Contact*>(object)->GetOwnerObject())
            return owner;
    return object;
}

// The rows of a selection (column 0 of each selected range).
std::vector<int> RowsOf(const QItemSelection& selection) {
    // A selection lists every cell. Selecting row 4 of a three-column list gives three indexes,
    // and keeping column 0 reports the row once.
    std::vector<int> rows;
    for (const QModelIndex& index : selection.indexes())
        if (index.column() == 0)
            rows.push_back(index.row());
    return rows;
}

void SetUpList(CAutoSizeListCtrl& list) {
    list.setRootIsDecorated(false);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // RowsOf depends on this: with whole rows selected, column 0 is part of every selection.
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setUniformRowHeights(true);
    list.setAllColumnsShowFocus(true);
    list.header()->setSectionsMovable(true);
}

} // namespace

// ---- page base -------------------------------------------------------------------------

CheckSheetPageBase::CheckSheetPageBase(const CheckSheetHost& host, QWidget* parent)
    : QWidget(parent), m_host(host) {}

// ---- the design-rule list --------------------------------------------------------------

DesignRuleListCtrl::DesignRuleListCtrl(QWidget* parent) : CAutoSizeListCtrl(parent) {
    // The header sends sectionClicked for clickable sections only. The sorting is done by Sort,
    // not by the tree widget's own sorting.
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int column) { OnHeaderClick(column); });
}

// Finds the issue by comparing the stored address with the live entries, without reading through
// it first. The result is null for a null item or a lost issue, and callers must expect that.
DesignRuleIssue* DesignRuleListCtrl::IssueOf(const QTreeWidgetItem* item) {
    if (!item)
        return nullptr;
    auto* issue = reinterpret_cast<DesignRuleIssue*>(item->data(0, kDataRole).value<quintptr>());
    // Only an issue that is still in the list (a run deletes the issues it lost).
    DesignRuleIssues& issues = Issues();
    for (int i = 0; i < issues.GetIssueCount(); ++i)
        if (issues.GetIssue(i) == issue)
            return issue;
    return nullptr;
}

// A click on the current sort column turns the direction round; another column starts ascending.
// Sorted by column 1 ascending, a click on 1 gives descending, and a click on 0 then gives column
// 0 ascending.
void DesignRuleListCtrl::OnHeaderClick(int column) {
    ApplySort(column, column == m_sortColumn ? !m_ascending : true);
    Sort();
}

// Records the order and sets the header's arrow but moves no rows; Sort must follow for that. A
// negative column means unsorted and hides the arrow.
void DesignRuleListCtrl::ApplySort(int column, bool ascending) {
    m_sortColumn = column;
    m_ascending = ascending;
    if (column < 0) {
        header()->setSortIndicatorShown(false);
        return;
    }
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void DesignRuleListCtrl::Sort() {
    if (m_sortColumn < 0)
        return;
    // Noted before the items are taken out, because a removed item loses its selection. Issues are
    // remembered rather than rows, since the row numbers change.
    std::vector<const DesignRuleIssue*> selected;
    for (QTreeWidgetItem* item : selectedItems())
        selected.push_back(IssueOf(item));
    // Without the block, emptying and refilling the list would report selection changes, and the
    // page would pass them on to the host as if the user had made them.
    const QSignalBlocker block(selectionModel());
    QList<QTreeWidgetItem*> items;
    while (topLevelItemCount() > 0)
        items.push_back(takeTopLevelItem(0));
    std::stable_sort(items.begin(), items.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const DesignRuleIssue* ia = IssueOf(a);
        const DesignRuleIssue* ib = IssueOf(b);
        if (!ia || !ib)
            return false;
        const int order = CompareIssueRows(*ia, *ib, m_sortColumn);
        // Descending order tests for the opposite sign instead of reversing the sorted list, so
        // that rows comparing equal keep their earlier order in both directions.
        return m_ascending ? order < 0 : order > 0;
    });
    addTopLevelItems(items);
    for (QTreeWidgetItem* item : items)
        if (std::find(selected.begin(), selected.end(), IssueOf(item)) != selected.end())
            item->setSelected(true);
}

// ---- the design-rule page --------------------------------------------------------------

DesignRulePage::DesignRulePage(const CheckSheetHost& host, QWidget* parent)
    : CheckSheetPageBase(host, parent), m_list(new DesignRuleListCtrl(this)),
      m_ignore(new QPushButton("Ignore Selected", this)),
      m_activate(new QPushButton("Activate Selected", this)) {
    setObjectName("DesignRulePage");
    m_list->setObjectName("DesignRuleList");
    m_ignore->setObjectName("IgnoreSelected");
    m_activate->setObjectName("ActivateSelected");
    // The list fills the page; the buttons stand at its top right.
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ignore);
    buttons->addWidget(m_activate);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    SetUpList(*m_list);
    m_list->SetEmptyText(kEmptyText);
    m_list->SetColumns({"Design Rule", "Description", "Status"}, {0.4, 0.4, 0.2});
    // Brings the header's arrow in line with the sort settings the list starts with.
    m_list->ApplySort(m_list->SortColumn(), m_list->IsAscending());
    // Status 1 marks an issue as ignored and 0 as active.
    connect(m_ignore, &QPushButton::clicked, this, [this] { SetSelectedStatus(1); });
    connect(m_activate, &QPushButton::clicked, this, [this] { SetSelectedStatus(0); });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& s, const QItemSelection& d) { OnSelectionChanged(s, d); });
    // The page is not visible yet, so this runs the rules and fills the list without marking rows.
    Update();
}

// Serves new rows and rows whose status has changed. The empty brush is needed for the latter: it
// takes the grey away when an issue is activated again.
void DesignRulePage::SetRowTexts(QTreeWidgetItem& item, const DesignRuleIssue& issue) {
    for (int column = 0; column < 3; ++column) {
        item.setText(column, Q(IssueColumnText(issue, column)));
        if (issue.GetStatus() == 1)
            item.setForeground(column, QBrush(kIgnoredColour));
        else
            item.setForeground(column, QBrush());
    }
}

void DesignRulePage::Fill() {
    // Refresh calls this with the flag already set and marks rows afterwards. Clearing the flag
    // here would let those marks reach the host as user selections, so the earlier value is put
    // back.
    const bool wasRefreshing = m_refreshing;
    m_refreshing = true; // emptying the list deselects nothing on the schematic
    m_list->clear();
    DesignRuleIssues& issues = Issues();
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < issues.GetIssueCount(); ++i) {
        DesignRuleIssue* issue = issues.GetIssue(i);
        auto* item = new QTreeWidgetItem;
        item->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(issue)));
        SetRowTexts(*item, *issue);
        items.push_back(item);
    }
    m_list->addTopLevelItems(items);
    // Rows arrive in the order of the issue list. This sorts them by the chosen column, or leaves
    // them so when none is chosen.
    m_list->Sort();
    m_refreshing = wasRefreshing;
}

void DesignRulePage::Update() {
    // Shown, the refresh runs the rules, fills the list and marks the rows.
    if (!m_selecting && isVisible()) {
        Refresh();
        return;
    }
    // Refresh returns at once when the page is hidden or is sending a selection to the host, so
    // the rules and the rows are renewed here instead, without marking.
    Issues().RunChecks();
    Fill();
}

// Selects a row as soon as one of its issue's objects is selected in the host; a row whose issue
// is gone is deselected. Call it with m_refreshing set, or the changes go back to the host.
// Without an isSelected callback the rows stay as they are.
void DesignRulePage::MarkRowSelection() {
    if (!m_host.isSelected)
        return;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_list->topLevelItem(row);
        const DesignRuleIssue* issue = DesignRuleListCtrl::IssueOf(item);
        bool selected = false;
        for (int i = 0; issue && i < issue->GetObjectCount() && !selected; ++i)
            if (Drawable* object = SelectableObject(issue->GetObject(i)))
                selected = m_host.isSelected(object);
        item->setSelected(selected);
    }
}

// Runs the rules again and rebuilds all rows, not just the marks. While m_selecting is set it does
// nothing, so a host that answers a select callback with a refresh does not replace the rows being
// worked through.
void DesignRulePage::Refresh() {
    if (m_selecting || !isVisible())
        return;
    m_refreshing = true;
    Issues().RunChecks();
    Fill();
    MarkRowSelection();
    m_refreshing = false;
}

void DesignRulePage::OnSelectionChanged(const QItemSelection& selected,
                                        const QItemSelection& deselected) {
    // The change came from filling or marking the list, not from the user.
    if (m_refreshing)
        return;
    // Set for both loops, because the callbacks may lead back into Refresh.
    m_selecting = true;
    for (int row : RowsOf(selected)) {
        const DesignRuleIssue* issue = DesignRuleListCtrl::IssueOf(m_list->topLevelItem(row));
        for (int i = 0; issue && i < issue->GetObjectCount(); ++i)
            if (Drawable* object = SelectableObject(issue->GetObject(i)); object && m_host.select)
                m_host.select(object);
    }
    for (int row : RowsOf(deselected)) {
        const DesignRuleIssue* issue = DesignRuleListCtrl::IssueOf(m_list->topLevelItem(row));
        for (int i = 0; issue && i < issue->GetObjectCount(); ++i) {
            Drawable* object = SelectableObject(issue->GetObject(i));
            if (!object || !m_host.deselect)
                continue;
            m_host.deselect(object);
            // For an IOCell its owner is deselected as well, so the owner does not stay selected
            // once the row is given up.
            if (object->GetObjectType() == kObjectIOCell)
                if (Drawable* owner = object->GetOwner())
                    m_host.deselect(owner);
        }
    }
    m_selecting = false;
}

// Rewrites the selected rows in place and does not sort them again, so a row keeps its position
// even when the list is sorted by status.
void DesignRulePage::SetSelectedStatus(int status) {
    bool changed = false;
    for (QTreeWidgetItem* item : m_list->selectedItems()) {
        DesignRuleIssue* issue = DesignRuleListCtrl::IssueOf(item);
        if (!issue)
            continue;
        // Compared before the status is set. Ignoring issues that are already ignored therefore
        // redraws but does not mark the document as modified.
        if (issue->GetStatus() != status)
            changed = true;
        Issues().SetIssueStatus(issue, status);
        SetRowTexts(*item, *issue);
    }
    if (m_host.redraw)
        m_host.redraw();
    // The statuses are saved with the circuit: the document has changed.
    if (changed && m_host.setModified)
        m_host.setModified();
}

void DesignRulePage::LoadState() {
    if (!m_host.profile)
        return;
    const int column = m_host.profile->GetProfileInt(kSection, "sortColumn", -1);
    const int order = m_host.profile->GetProfileInt(kSection, "sortOrder", 0);
    // A stored column outside 0 to 2, or none at all, becomes -1 and leaves the list unsorted: a
    // stored 7 is dropped, a stored 2 sorts by status.
    m_list->ApplySort(column >= 0 && column < 3 ? column : -1, order == 1);
    m_list->Sort();
    m_list->LoadState(*m_host.profile, kSection);
}

void DesignRulePage::SaveState() {
    if (!m_host.profile)
        return;
    m_host.profile->WriteProfileInt(kSection, "sortColumn", m_list->SortColumn());
    // LoadState reads 1 as ascending and other values as descending, so the two must change
    // together.
    m_host.profile->WriteProfileInt(kSection, "sortOrder", m_list->IsAscending() ? 1 : 0);
    m_list->SaveState(*m_host.profile, kSection);
}

// ---- the version pages -----------------------------------------------------------------

CamVersionPage::CamVersionPage(const CheckSheetHost& host, QWidget* parent, bool ioCells)
    : CheckSheetPageBase(host, parent), m_list(new CAutoSizeListCtrl(this)), m_ioCells(ioCells) {
    setObjectName(ioCells ? "IOCellVersionPage" : "CamVersionPage");
    m_list->setObjectName(ioCells ? "IOCellVersionList" : "CamVersionList");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    SetUpList(*m_list);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& s, const QItemSelection& d) { OnSelectionChanged(s, d); });
    // While this constructor runs, calls reach this class's own SetUpColumns and AddRow, not those
    // of a derived class. The IOCell page therefore makes these two calls in its own constructor.
    if (!ioCells) {
        SetUpColumns();
        Update();
    }
}

void CamVersionPage::SetUpColumns() {
    m_list->SetColumns({"CAM Instance", "Library", "Type", "Version", "Approved"},
                       {0.2, 0.3, 0.2, 0.2, 0.1});
    m_list->SetEmptyText("There are no CAMs.");
}

void CamVersionPage::AddRow(const VersionRow& row) {
    auto* item = new QTreeWidgetItem;
    // The id is stored instead of the pointer, so that a row can outlive its object. The row's cam
    // must not be null here.
    item->setData(0, kDataRole, row.cam->GetObjectId());
    item->setText(0, Q(row.instance));
    item->setText(1, Q(row.library));
    item->setText(2, Q(row.type));
    item->setText(3, Q(row.version));
    item->setText(4, Q(row.approved));
    item->setForeground(4, QBrush(row.isApproved ? kApprovedColour : kNotApprovedColour));
    m_list->addTopLevelItem(item);
}

// The flag m_ioCells decides which kind of rows is made. The libraries folder is passed along for
// making them.
void CamVersionPage::Fill() {
    for (const VersionRow& row : MakeVersionRows(m_ioCells, m_host.librariesFolder))
        AddRow(row);
}

namespace {

// Looks the object up by id at each use. An id that finds nothing, or an object that is neither a
// CAM nor an IOCell, gives null, and the row then acts as one without an object.
Drawable* ModuleOf(const QTreeWidgetItem* item) {
    if (!item)
        return nullptr;
    Drawable* object = GetObjectById(item->data(0, kDataRole).toInt());
    return object && (object->GetObjectType() == kObjectCam ||
                      object->GetObjectType() == kObjectIOCell)
               ? object
               : nullptr;
}

} // namespace

// Unlike on the rule page, a missing isSelected callback deselects all rows. Both callers set
// m_refreshing around it, which keeps the changes from the host.
void CamVersionPage::MarkRowSelection() {
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_list->topLevelItem(row);
        Drawable* module = ModuleOf(item);
        item->setSelected(module && m_host.isSelected && m_host.isSelected(module));
    }
}

// Rebuilds the rows even when the page is hidden. The flag covers the clearing as well, which
// would otherwise deselect the modules in the host.
void CamVersionPage::Update() {
    m_refreshing = true;
    m_list->clear();
    Fill();
    MarkRowSelection();
    m_refreshing = false;
}

// Adjusts the marks but keeps the rows. Changed versions or new modules appear with the next
// Update.
void CamVersionPage::Refresh() {
    if (!isVisible())
        return;
    m_refreshing = true;
    MarkRowSelection();
    m_refreshing = false;
}

void CamVersionPage::OnSelectionChanged(const QItemSelection& selected,
                                        const QItemSelection& deselected) {
    if (m_refreshing)
        return;
    for (int row : RowsOf(selected))
        if (Drawable* module = ModuleOf(m_list->topLevelItem(row)); module && m_host.select)
            m_host.select(module);
    for (int row : RowsOf(deselected)) {
        Drawable* module = ModuleOf(m_list->topLevelItem(row));
        if (!module || !m_host.deselect)
            continue;
        // Skips a module the host no longer counts as selected. When the host cannot tell, it is
        // deselected in any case.
        if (!m_host.isSelected || m_host.isSelected(module))
            m_host.deselect(module);
        // Done even if the call above was skipped, because the owner may still be selected on its
        // own.
        if (module->GetObjectType() == kObjectIOCell)
            if (Drawable* owner = module->GetOwner())
                m_host.deselect(owner);
    }
}

// The columns belong to the list itself, so without a profile they keep the widths set up at
// construction.
void CamVersionPage::LoadState() {
    if (m_host.profile)
        m_list->LoadState(*m_host.profile, Section());
}

void CamVersionPage::SaveState() {
    if (m_host.profile)
        m_list->SaveState(*m_host.profile, Section());
}

// The base constructor leaves the list empty for IOCells. The columns must be set before Update
// adds rows to them.
IOCellVersionPage::IOCellVersionPage(const CheckSheetHost& host, QWidget* parent)
    : CamVersionPage(host, parent, true) {
    SetUpColumns();
    Update();
}

void IOCellVersionPage::SetUpColumns() {
    m_list->SetColumns({"IOCell Instance", "Type", "Version"}, {0.3, 0.4, 0.3});
    m_list->SetEmptyText("There are no IOCells.");
}

// Has no library or approval column. The id still goes into column 0, where ModuleOf looks for it.
void IOCellVersionPage::AddRow(const VersionRow& row) {
    auto* item = new QTreeWidgetItem;
    item->setData(0, kDataRole, row.cam->GetObjectId());
    item->setText(0, Q(row.instance));
    item->setText(1, Q(row.type));
    item->setText(2, Q(row.version));
    m_list->addTopLevelItem(item);
}

// ---- the window ------------------------------------------------------------------------

CheckSheetWindow::CheckSheetWindow(const CheckSheetHost& host)
    : QDialog(host.parent, Qt::Tool), m_host(host), m_tabs(new QTabWidget(this)),
      m_close(new QPushButton("Close", this)) {
    setObjectName("CheckSheet");
    setWindowTitle(CheckSheetDlg::kCaption);
    setModal(false);
    // A dismissed window is destroyed, not hidden for later, so whatever should last must be in
    // the profile by then.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    m_close->setObjectName("Close");
    // Keeps Close from becoming the dialog's default button, which Enter would press.
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    m_rulePage = new DesignRulePage(host, m_tabs);
    // The order must match the tabs below, because the tab index is used as the index into
    // m_pages.
    m_pages = {m_rulePage, new CamVersionPage(host, m_tabs), new IOCellVersionPage(host, m_tabs)};
    m_tabs->addTab(m_pages[0], "Design Rule Check");
    m_tabs->addTab(m_pages[1], "CAM Versions");
    m_tabs->addTab(m_pages[2], "IOCell Versions");
    // A page shown by its tab brings its rows in line with the selection.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(m_pages.size()))
            m_pages[index]->Refresh();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_close); // anchored to the bottom-right corner
    layout->addLayout(bottom);

    resize(sizeHint().expandedTo(QSize(560, 320)));
    // Never smaller than at first, never wider than the screen nor taller than 600.
    setMinimumSize(size());
    // Used when no primary screen is reported.
    QRect screen(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen())
        screen = s->geometry();
    // The maximum must not fall below the minimum: a first height of 650 gives a limit of 650
    // instead of 600.
    setMaximumSize(std::max(screen.width(), minimumWidth()), std::max(600, minimumHeight()));
    // Comes after the limits, so that a stored size is held within them, and after the tabs exist,
    // so that the stored page can be chosen.
    LoadPlacement();
    for (CheckSheetPageBase* page : m_pages)
        page->LoadState();
}

void CheckSheetWindow::LoadPlacement() {
    if (!m_host.profile)
        return;
    Profile& p = *m_host.profile;
    // INT32_MIN stands for no stored position. A value such as -1 would not do, since coordinates
    // are negative on a screen left of or above the primary one. For the sizes below -1 is enough,
    // as they must be positive.
    const int x = p.GetProfileInt(kSection, "x", INT32_MIN);
    const int y = p.GetProfileInt(kSection, "y", INT32_MIN);
    const int w = p.GetProfileInt(kSection, "width", -1);
    const int h = p.GetProfileInt(kSection, "height", -1);
    if (w > 0 && h > 0)
        resize(w, h);
    if (x != INT32_MIN && y != INT32_MIN)
        move(x, y);
    const int page = p.GetProfileInt(kSection, "page", 0);
    // A page number that does not fit the tabs is ignored and the current tab stays.
    if (page >= 0 && page < m_tabs->count())
        m_tabs->setCurrentIndex(page);
}

void CheckSheetWindow::SaveState() {
    // Saves once per window. DestroyIfOpen may reject a window that was already closed but not yet
    // deleted, and the second call must not write again.
    if (m_saved)
        return;
    m_saved = true;
    for (CheckSheetPageBase* page : m_pages)
        page->SaveState();
    if (!m_host.profile)
        return;
    Profile& p = *m_host.profile;
    p.WriteProfileInt(kSection, "x", pos().x());
    p.WriteProfileInt(kSection, "y", pos().y());
    p.WriteProfileInt(kSection, "width", width());
    p.WriteProfileInt(kSection, "height", height());
    p.WriteProfileInt(kSection, "page", m_tabs->currentIndex());
}

// QDialog's accept and reject both end here, so the Close button, Esc and DestroyIfOpen share this
// one place for saving.
void CheckSheetWindow::done(int result) {
    // Close and Esc destroy the window (WA_DeleteOnClose); the pages save first.
    SaveState();
    QDialog::done(result);
}

// Hidden pages are renewed too, so their rows are there when their tab is opened.
void CheckSheetWindow::UpdatePages() {
    for (CheckSheetPageBase* page : m_pages)
        page->Update();
}

// Pages on hidden tabs return at once; they catch up when their tab becomes current.
void CheckSheetWindow::RefreshPages() {
    for (CheckSheetPageBase* page : m_pages)
        page->Refresh();
}

// ---- the sheet -------------------------------------------------------------------------

CheckSheetDlg::CheckSheetDlg(CheckSheetHost host) : m_host(std::move(host)) {}

CheckSheetDlg::~CheckSheetDlg() {
    DestroyIfOpen();
}

// Reuses an open window, restoring it if it is minimized, and otherwise makes a new one that reads
// its placement from the profile.
void CheckSheetDlg::Show() {
    if (!m_window)
        m_window = new CheckSheetWindow(m_host);
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
    // Must follow showNormal: the rule page marks its rows in Update only when it is visible.
    UpdatePages();
}

bool CheckSheetDlg::IsVisible() const {
    return m_window && m_window->isVisible();
}

// Without a visible sheet the rules still run, so the shared issue list stays current for other
// users of it.
void CheckSheetDlg::UpdatePages() {
    if (IsVisible())
        m_window->UpdatePages();
    else
        Issues().RunChecks();
}

// Meant for changes of selection. Without a visible sheet there are no rows to mark, and the rules
// are not run.
void CheckSheetDlg::RefreshPages() {
    if (IsVisible())
        m_window->RefreshPages();
}

void CheckSheetDlg::DestroyIfOpen() {
    if (!m_window)
        return;
    CheckSheetWindow* window = m_window.data();
    // Turned off because the window is deleted below. With it on, reject would also arrange for a
    // deletion of its own.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->reject(); // saves the pages' state
    // Deletes at once instead of waiting for the event loop, so no window is left when the
    // destructor, which calls this, has finished.
    delete window;
}
