/*
 * Pairs a tree of library items with a list of the CAMs under the current one and turns a chosen
 * row into a .cam path. The tree items mirror the model tree by position and carry pointers into
 * it. A change of current item refills m_rows, from which the list items, their colours, their
 * drag paths and the button states follow. What depends on the active chip is worked out again
 * from the same rows when a drag ends. The base class runs the dialog, the drag and the saving at
 * the end.
 */
#include "cam/ui/CamBrowserDlg.h"

#include "cam/CamHelp.h"
#include "cam/CamLibraryIndex.h"
#include "foundation/FileRead.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/ui/DesktopFonts.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>

namespace {

// Shared with the base class, so the last item and the window placement land in one profile
// section.
constexpr const char* kSection = "CamBrowser";
constexpr int kModelRole = Qt::UserRole;
// Holds a row's index in m_rows, in column 1 of a list item. It can equal kModelRole because that
// one is set on items of the tree widget.
constexpr int kRowRole = Qt::UserRole;

QColor ColourOf(CamRowColour colour, int column) {
    switch (colour) {
    case CamRowColour::kGrey:
        return QColor(150, 150, 150);
    case CamRowColour::kBlack:
        // Column 3 is "Approved"; it alone turns green, and only in a black row.
        return column == 3 ? QColor(0, 75, 0) : QColor(0, 0, 0);
    case CamRowColour::kBlue:
        break;
    }
    return QColor(0, 0, 180);
}

} // namespace

// The order matters: widgets and connections come first, because selecting a tree item at the end
// of the constructor already fills the list through them.
CamBrowserDlg::CamBrowserDlg(CamChooserHost host, QWidget* parent)
    : CamChooserDlg(std::move(host), kSection, parent) {
    setWindowTitle(QString());
    resize(DialogUnits(font()).Size(544, 297)); // the template's size in the font in use
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("libraryTree");
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list = new SelectCamListCtrl(this);
    m_list->setObjectName("camList");
    m_list->setHeaderLabels({"CAM", "Description", "Version", "Approved"});
    const int widths[] = {94, 238, 50, 65};
    // At least as wide as their headings in the font in use.
    for (int i = 0; i < 4; ++i)
        m_list->setColumnWidth(i, std::max(widths[i], m_list->header()->sectionSizeHint(i)));
    // The description takes the width the other columns leave.
    m_list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_list->SetEmptyText(QString());

    m_create = new QPushButton("Create CAM", this);
    m_create->setDefault(true);
    m_archive = new QPushButton("Archive CAM", this);
    m_documentation = new QPushButton("Documentation", this);
    auto* close = new QPushButton("Close", this);
    auto* help = new QPushButton("Help", this);

    auto* lists = new QHBoxLayout;
    // The stretch factors share the width 2 to 3, so of 500 free pixels the tree gets about 200
    // and the list 300.
    lists->addWidget(m_tree, 2);
    lists->addWidget(m_list, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_create);
    buttons->addWidget(m_archive);
    buttons->addWidget(m_documentation);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    // This must be connected before SelectNodeByPath runs below, or the first item would show an
    // empty list.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { FillCamList(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // A double click acts on a row, once.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) {
        // CreateSelected reads the selection, so the clicked row is made the selected one first.
        m_list->setCurrentItem(row);
        CreateSelected();
    });
    connect(m_list, &SelectCamListCtrl::rowDragged, this,
            [this](const QString& path) { DragRow(path); });
    connect(m_create, &QPushButton::clicked, this, [this] { CreateSelected(); });
    connect(m_documentation, &QPushButton::clicked, this, [this] { OpenDocumentation(); });
    connect(m_archive, &QPushButton::clicked, this, [this] { ArchiveSelected(); });
    // reject ends in done(), so closing saves the state and placement just as a choice does.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { ShowCamHelp(kCamSelectionHelpContext, this); });

    // The index is built once per run.
    CamLibraryIndex& index = Singleton<CamLibraryIndex>::Instance();
    index.Build();
    m_model.Build(index);
    // Needs the finished model, since each tree item stores the address of its model item.
    BuildTreeItems(m_model.Root(), m_tree->invisibleRootItem());
    SelectNodeByPath(m_host.profile ? m_host.profile->GetProfileString(kSection, "LastSelectedNode")
                                    : std::string());
    m_tree->setFocus();
    // Still needed after the selection above: with an empty tree no item becomes current,
    // FillCamList does not run, and the buttons would stay enabled.
    UpdateButtons();
    RestorePlacement();
}

CamBrowserDlg::~CamBrowserDlg() = default;

// An empty path, as left by a cancelled dialog, gives false without a message; a file that fails
// the test gives false after one. Only otherwise does create run.
bool CamBrowserDlg::CreateCam(const std::string& camPath,
                              const std::function<bool(const std::string&)>& create) {
    if (camPath.empty())
        return false;
    // The temporary stream is a trial opening that closes at once; it catches a file that exists
    // but cannot be read.
    if (!IsRegularFileAt(camPath) || !std::ifstream(camPath, std::ios::binary)) {
        ShowMessageBox("Cannot open " + camPath + " \nCAM load failed...", "Cannot load CAM",
                       kMbOk);
        return false;
    }
    return create(camPath);
}

// Appends the tree items that the model has and the window lacks (items are
// only ever appended to the model).
void CamBrowserDlg::BuildTreeItems(CamBrowserItem& model, QTreeWidgetItem* parent) {
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    for (std::size_t i = 0; i < model.children.size(); ++i) {
        CamBrowserItem& child = *model.children[i];
        QTreeWidgetItem* item = nullptr;
        // Window item i stands for model child i. With 3 items and 4 children, indices 0 to 2
        // reuse their items and index 3 appends one, so expansion and selection survive an update.
        if (static_cast<int>(i) < parent->childCount()) {
            item = parent->child(static_cast<int>(i));
        } else {
            item = new QTreeWidgetItem(parent, {QString::fromStdString(child.text)});
            item->setIcon(0, icon);
            // This is the address of the child itself, not of its slot in the vector, so it stays
            // valid when the vector grows.
            item->setData(0, kModelRole, QVariant::fromValue(reinterpret_cast<quintptr>(&child)));
        }
        // Reused items are descended into as well, because a new child may sit deep in an old
        // branch.
        BuildTreeItems(child, item);
    }
}

// The pointer belongs to m_model. An item without the stored address also gives null.
CamBrowserItem* CamBrowserDlg::ModelOf(const QTreeWidgetItem* item) const {
    return item ? reinterpret_cast<CamBrowserItem*>(item->data(0, kModelRole).value<quintptr>())
                : nullptr;
}

// The model resolves the path, then the window item is found by comparing model addresses, not
// texts. Null also results when the model item has no window item yet.
QTreeWidgetItem* CamBrowserDlg::FindItem(const std::string& path) const {
    CamBrowserItem* target = const_cast<CamBrowserTree&>(m_model).FindTreePath(
        const_cast<CamBrowserTree&>(m_model).Root(), path, false);
    if (!target)
        return nullptr;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (ModelOf(*it) == target)
            return *it;
    return nullptr;
}

// Null means either no current item or an item without a node, so callers need one test.
const CamBrowserNode* CamBrowserDlg::SelectedNode() const {
    const CamBrowserItem* item = ModelOf(m_tree->currentItem());
    return item ? item->node.get() : nullptr;
}

// The result points into m_rows and is valid only until FillCamList replaces them.
const CamBrowserRow* CamBrowserDlg::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    const int index = selected.front()->data(1, kRowRole).toInt();
    return index >= 0 && index < static_cast<int>(m_rows.size()) ? &m_rows[index] : nullptr;
}

// An empty or unknown path falls back to the first top-level item; an empty tree is left without a
// current item. Setting the current item refills the list through the connection.
void CamBrowserDlg::SelectNodeByPath(const std::string& path) {
    QTreeWidgetItem* item = path.empty() ? nullptr : FindItem(path);
    if (!item || item == m_tree->invisibleRootItem())
        item = m_tree->topLevelItem(0);
    if (item) {
        // Only the ancestors are opened; the walk ends at the top level, where parent() is null.
        for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
            up->setExpanded(true);
        m_tree->setCurrentItem(item);
    }
}

// Called by done() in the base class while the tree still has its current item.
void CamBrowserDlg::SaveState() {
    if (!m_host.profile)
        return;
    const CamBrowserItem* item = ModelOf(m_tree->currentItem());
    m_host.profile->WriteProfileString(kSection, "LastSelectedNode",
                                       item ? CamBrowserTree::PathOf(*item) : std::string());
}

void CamBrowserDlg::FillCamList() {
    // The items go before the rows are replaced, because their stored indices refer to the old
    // m_rows.
    m_list->clear();
    m_rows = ListCamRows(SelectedNode(), Singleton<CamLibraryIndex>::Instance());
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        auto* item = new QTreeWidgetItem(m_list);
        for (int c = 0; c < 4; ++c)
            item->setText(c, QString::fromStdString(m_rows[r].columns[c]));
        item->setData(1, kRowRole, static_cast<int>(r));
    }
    // The CAM names keep their room in any font (the description gives way;
    // what is cut there shows in its tool tip).
    const int templateWidth = m_list->columnWidth(0);
    // The width read before the resize is the lower limit. At 94, names needing 70 keep 94; names
    // needing 120 widen the column to 120, which is then the limit for the next fill.
    m_list->resizeColumnToContents(0);
    m_list->setColumnWidth(0, std::max(templateWidth, m_list->columnWidth(0)));
    ShowRowsForActiveChip();
    UpdateButtons();
}

// Each row's colour and the file it creates follow the active chip.
void CamBrowserDlg::ShowRowsForActiveChip() {
    // Read once, so that all rows are judged against the same chip.
    const std::string part = ActivePart();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        // The index is used unchecked, which holds only while the items and m_rows are replaced
        // together, as in FillCamList.
        const CamBrowserRow& row = m_rows[item->data(1, kRowRole).toInt()];
        const CamRowColour colour = RowColour(row.records, row.columns[3], part);
        for (int c = 0; c < 4; ++c)
            item->setForeground(c, ColourOf(colour, c));
        const CamType* record = SelectedCamType(row, part);
        // Without a record the path is empty, and startDrag then refuses to drag the row.
        item->setData(0, SelectCamListCtrl::kPathRole,
                      record ? QString::fromStdString(record->GetCamFilePath()) : QString());
    }
}

void CamBrowserDlg::DragEnded() {
    ShowRowsForActiveChip();
}

// These tests ask for a row, not for a record that fits the chip, so they need no update when the
// chip changes.
void CamBrowserDlg::UpdateButtons() {
    const bool row = SelectedRow() != nullptr;
    const CamBrowserNode* node = SelectedNode();
    m_create->setEnabled(row);
    m_documentation->setEnabled(row && m_host.showDocumentation != nullptr);
    m_archive->setEnabled(row && node && node->kind != CamBrowserNode::kExplicitList);
}

// Without a row or a matching record the dialog still ends as accepted, with an empty path, for
// which CreateCam returns false.
void CamBrowserDlg::CreateSelected() {
    const CamBrowserRow* row = SelectedRow();
    const CamType* record = row ? SelectedCamType(*row, ActivePart()) : nullptr;
    Choose(record ? record->GetCamFilePath() : std::string());
}

void CamBrowserDlg::OpenDocumentation() {
    const CamBrowserRow* row = SelectedRow();
    const CamType* record = row ? SelectedCamType(*row, ActivePart()) : nullptr;
    // The record is tested here because the button is enabled for a row that may have none for the
    // active chip.
    if (record && m_host.showDocumentation)
        m_host.showDocumentation(record->GetCamFilePath());
}

void CamBrowserDlg::ArchiveSelected() {
    const CamBrowserNode* node = SelectedNode();
    const CamBrowserRow* row = SelectedRow();
    // Repeats the condition under which UpdateButtons enables the button.
    if (!node || node->kind == CamBrowserNode::kExplicitList || !row)
        return;
    const CamArchiveResult result =
        ArchiveCam(*row, Singleton<CamLibraryIndex>::Instance(), m_model);
    // ArchiveCam may have added model items; they need window items before FindItem can reach them
    // below.
    BuildTreeItems(m_model.Root(), m_tree->invisibleRootItem());
    // Help errors are shown one by one and do not stop the steps after them.
    for (const std::string& error : result.helpErrors)
        ShowMessageBox(error, "KorvaneDesigner2", kMbOk | kMbIconStop);
    if (!result.error.empty())
        ShowMessageBox(result.error, "KorvaneDesigner2", kMbOk | kMbIconStop);
    for (CamBrowserItem* shown : result.items) {
        QTreeWidgetItem* item = FindItem(CamBrowserTree::PathOf(*shown));
        if (!item)
            continue;
        // Starts at the item itself, so it is opened along with its ancestors. The current item
        // stays as it was.
        for (QTreeWidgetItem* up = item; up; up = up->parent())
            up->setExpanded(true);
        m_tree->scrollToItem(item);
    }
}
