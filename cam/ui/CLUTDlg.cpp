/*
 * Shows a CAM dialog's look-up table in a list and passes each user action on to m_editor, which
 * holds the rows and decides on sorting, range checks, applying and files. After an action that
 * may alter the rows, FillList writes the whole list again from the editor, so the cells are never
 * the source of a value. RunLookupTableEditor starts it all: it takes the entries from the owner,
 * runs the dialog on them and hands them back only when the dialog was accepted. It must find at
 * least one look-up table first, because the constructor reads the first one.
 */
#include "cam/ui/CLUTDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cam/CAMg.h"
#include "cam/CamDialog.h"
#include "cam/DialogItems.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/Profile.h"

namespace {

constexpr const char* kCsvFilters = "Comma Delimited File (*.csv);;All Files (*)";

// The requested column's editor: its end goes to the model (which formats
// the value) instead of the cell.
class RequestedDelegate : public QStyledItemDelegate {
public:
    RequestedDelegate(QObject* parent, std::function<void(int, const std::string&)> edited)
        : QStyledItemDelegate(parent), m_edited(std::move(edited)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Remembered because editItem opens an editor without returning it, and the key handler
        // needs it to put in the typed character. createEditor is const, hence the mutable member;
        // the QPointer turns null by itself when the view deletes the editor.
        m_lastEditor = qobject_cast<QLineEdit*>(editor);
        return editor;
    }
    // The base version is not called, so the typed text never goes straight into the cell. The
    // callback gets it trimmed, and the cell is filled later from the editor's rows.
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            m_edited(index.row(), line->text().trimmed().toStdString());
    }
    // The editor opened last (null once it is gone).
    QLineEdit* LastEditor() const { return m_lastEditor; }

private:
    std::function<void(int, const std::string&)> m_edited;
    mutable QPointer<QLineEdit> m_lastEditor;
};

// Gives 0 for a key that doesn't produce exactly one character, such as an arrow key. A comma from
// the keypad becomes a point, so the keypad's decimal key works on layouts where it types a comma;
// a comma from the main keys stays a comma.
char KeyCharacter(const QKeyEvent& key) {
    const QString text = key.text();
    if (text.size() != 1)
        return 0;
    const char c = text.at(0).toLatin1();
    return c == ',' && (key.modifiers() & Qt::KeypadModifier) ? '.' : c;
}

// front() needs a list that isn't empty; RunLookupTableEditor checks that before it creates the
// dialog.
Dialog_LookupTable& FirstTable(CAM_Dialog& owner) {
    return owner.GetCam().GetCurrentDialogItemList().lookupTables.front();
}

} // namespace

// ---- the save dialog -------------------------------------------------------------------------

LUTFileSaveDialog::LUTFileSaveDialog(QWidget* parent, const std::string& proposedName,
                                     bool requestedOnly)
    : QFileDialog(parent, LutEditor::kSaveTitle) {
    // Qt's own dialog is required: the native one has no Qt layout to which the check box below
    // could be added.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilter(kCsvFilters);
    setDefaultSuffix("csv");
    if (!proposedName.empty())
        selectFile(QString::fromStdString(proposedName));
    m_requestedOnly = new QCheckBox(LutEditor::kSaveRequestedOnlyText, this);
    m_requestedOnly->setObjectName("requestedOnly");
    m_requestedOnly->setChecked(requestedOnly);
    // Put in a new row under the existing ones, across all columns.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_requestedOnly, grid->rowCount(), 0, 1, grid->columnCount());
}

bool LUTFileSaveDialog::IsRequestedOnly() const {
    return m_requestedOnly->isChecked();
}

// ---- the editor ------------------------------------------------------------------------------

CLUTDlg::CLUTDlg(QWidget* parent, CAM_Dialog& owner, std::vector<CamLutEntry>& entries)
    : QDialog(parent), m_owner(owner),
      m_editor(owner.GetCam(), entries,
               owner.GetCam().GetCurrentDialogItemList().GetFirstLookupTableDescription(),
               FirstTable(owner), [&owner] { owner.ApplyPageValues(); }) {
    setObjectName("CLUTDlg");
    // Set before Open, so that a message shown while opening already has this dialog as its
    // parent.
    m_editor.SetMessageParent(this);
    m_editor.Open();
    setWindowTitle(QString::fromStdString(m_editor.GetCaption()));

    m_tabs = new QTabBar(this);
    for (int t = 0; t < m_editor.GetTabCount(); ++t)
        m_tabs->addTab(QString::fromStdString(m_editor.GetTabName(t)));
    // The tabs are filled and selected before currentChanged is connected further down, so
    // OnTabChanged doesn't run during construction.
    m_tabs->setCurrentIndex(m_editor.GetCurrentTab());
    m_tabs->setVisible(m_editor.ShowsTabs());

    const int columns = m_editor.GetColumnCount();
    m_list = new QTableWidget(0, columns, this);
    m_list->setObjectName("lutList");
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    // Typing a character is not among the triggers, because eventFilter handles it and decides
    // which characters may begin an edit.
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_list->horizontalHeader()->setSectionsMovable(true);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Only the place on screen changes. The logical numbers stay 0 for requested, 1 for realized
    // and 2 for label, and the delegate, FillList and the sort indicator all use those.
    if (columns == 3)
        m_list->horizontalHeader()->moveSection(2, 0); // shown as label, requested, realized
    auto* delegate = new RequestedDelegate(
        m_list, [this](int row, const std::string& text) { OnEdited(row, text); });
    // The view doesn't take ownership of a delegate; its parent, m_list, deletes it.
    m_list->setItemDelegateForColumn(0, delegate);
    m_list->installEventFilter(this);
    m_list->horizontalHeader()->setSortIndicatorShown(true);
    m_empty = new QLabel(LutEditor::kNoEntriesText, m_list->viewport());
    m_empty->setObjectName("noEntries");
    m_empty->setAlignment(Qt::AlignCenter);
    auto* emptyLayout = new QVBoxLayout(m_list->viewport());
    emptyLayout->addWidget(m_empty);

    auto* ok = new QPushButton("OK", this);
    m_apply = new QPushButton("Apply", this);
    // Apply and not OK is the default, so Enter applies and leaves the dialog open as long as no
    // other button has the focus.
    m_apply->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    auto* load = new QPushButton("Load...", this);
    auto* save = new QPushButton("Save...", this);
    connect(ok, &QPushButton::clicked, this, &CLUTDlg::accept);
    connect(m_apply, &QPushButton::clicked, this, &CLUTDlg::OnApply);
    connect(cancel, &QPushButton::clicked, this, &CLUTDlg::reject);
    connect(load, &QPushButton::clicked, this, &CLUTDlg::OnLoad);
    connect(save, &QPushButton::clicked, this, &CLUTDlg::OnSave);
    connect(m_tabs, &QTabBar::currentChanged, this, &CLUTDlg::OnTabChanged);
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &CLUTDlg::OnHeaderClicked);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(m_apply);
    buttons->addWidget(cancel);
    buttons->addSpacing(16);
    buttons->addWidget(load);
    buttons->addWidget(save);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(m_tabs);
    left->addWidget(m_list);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(520, 460);

    m_askOpen = [this](const std::string& proposed) {
        FileDialogRequest request;
        request.title = "Open";
        request.proposedPath = proposed;
        request.filter = kCsvFilters;
        request.defaultSuffix = "csv";
        request.parent = this;
        return Feedback().AskFileName(request);
    };
    m_askSave = [this](const std::string& proposed,
                       bool requestedOnly) -> std::optional<SaveChoice> {
        LUTFileSaveDialog dialog(this, proposed, requestedOnly);
        // Cancelling and an empty selection both give no choice, which also guards front() below.
        // The check box is read while the local dialog still exists.
        if (Feedback().RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return SaveChoice{dialog.selectedFiles().front().toStdString(), dialog.IsRequestedOnly()};
    };
    FillList();
}

// Replaces the two file questions, so Load and Save can run without showing a file dialog. An
// empty function makes OnLoad do nothing, and makes OnSave stop after the question about applying.
void CLUTDlg::SetFileAskers(OpenAsker open, SaveAsker save) {
    m_askOpen = std::move(open);
    m_askSave = std::move(save);
}

void CLUTDlg::FillList() {
    // While set, OnTabChanged ignores tab signals, so filling can't start a change of tab.
    m_filling = true;
    const std::vector<LutEditor::Row>& rows = m_editor.GetRows();
    const int columns = m_editor.GetColumnCount();
    QStringList headers;
    for (int c = 0; c < columns; ++c)
        headers << QString::fromStdString(m_editor.GetColumnHeader(c));
    m_list->setHorizontalHeaderLabels(headers);
    m_list->horizontalHeader()->setSortIndicator(2, m_editor.IsAscending() ? Qt::AscendingOrder
                                                                           : Qt::DescendingOrder);
    m_list->setRowCount(static_cast<int>(rows.size()));
    const QColor grey(230, 230, 230);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const LutEditor::Row& row = rows[static_cast<std::size_t>(r)];
        // In logical column order. The array has three texts, so the editor's column count must
        // not exceed 3.
        const std::string texts[3] = {row.requestedText, row.realizedText, row.label};
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(texts[c]));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (c == 0)
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            // Only the requested column shows the range check: red when the editor reports the row
            // out of range, white otherwise. The other columns can't be edited and are grey.
            item->setBackground(c != 0                     ? grey
                                : m_editor.IsOutOfRange(r) ? QColor(255, 0, 0)
                                                           : QColor(255, 255, 255));
            // The table owns the new item and deletes the one that was in the cell, so pointers to
            // items don't survive a refill.
            m_list->setItem(r, c, item);
        }
    }
    // A list without rows says so.
    m_empty->setVisible(rows.empty());
    m_filling = false;
    UpdateApply();
}

void CLUTDlg::UpdateApply() {
    m_apply->setEnabled(m_editor.IsModified());
}

void CLUTDlg::OnEdited(int row, const std::string& text) {
    // A result of 0 or more is the row to select next; a negative one means that none follows, and
    // the current cell then stays on the edited row without selecting it.
    const int next = m_editor.EndEdit(row, text);
    // The cell is rewritten after the editor has closed.
    QMetaObject::invokeMethod(
        this,
        [this, row, next] {
            // Filled first, because the row count may change and the test of row against
            // rowCount() below has to see the new one. With this as the context object, Qt drops
            // the queued call if the dialog is destroyed before it runs.
            FillList();
            m_list->clearSelection();
            if (next >= 0) {
                m_list->selectRow(next);
                m_list->setCurrentCell(next, 0);
            } else if (row >= 0 && row < m_list->rowCount()) {
                m_list->setCurrentCell(row, 0, QItemSelectionModel::NoUpdate);
            }
        },
        Qt::QueuedConnection);
}

bool CLUTDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const char c = KeyCharacter(*key);
        const QModelIndexList selected = m_list->selectionModel()->selectedRows();
        // Typing starts an edit only with exactly one row selected; otherwise the key takes its
        // normal way.
        if (LutEditor::StartsEdit(c) && selected.size() == 1) {
            const int row = selected.front().row();
            // The static cast holds because the constructor sets this delegate for column 0, so
            // another delegate there would need a change here too.
            auto* delegate = static_cast<RequestedDelegate*>(m_list->itemDelegateForColumn(0));
            m_list->setCurrentCell(row, 0);
            // Has to come before LastEditor() is read, since it is this call that runs
            // createEditor. Typing 7 on a cell with 12.5 then leaves just "7" in the editor, and
            // the next character is added after it.
            m_list->editItem(m_list->item(row, 0));
            // The typed character is the editor's text, the caret after it.
            if (QLineEdit* line = delegate->LastEditor()) {
                line->setText(QString(QChar(c)));
                line->deselect();
                line->end(false);
            }
            // Stops the key here, so the table doesn't also act on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Qt moves the sort indicator to the clicked column by itself. When the editor doesn't act on the
// click, the indicator must be put back to column 2 and the order still in use.
void CLUTDlg::OnHeaderClicked(int column) {
    if (m_editor.ClickHeader(column))
        FillList();
    else
        m_list->horizontalHeader()->setSortIndicator(
            2, m_editor.IsAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CLUTDlg::OnTabChanged(int tab) {
    if (m_filling || tab == m_editor.GetCurrentTab())
        return;
    m_editor.ChangeTab(tab);
    // Removing the rows also drops the selection and the current cell, which belong to the tab
    // being left; FillList alone would keep them when both tabs have equally many rows.
    m_list->setRowCount(0);
    FillList();
}

void CLUTDlg::OnApply() {
    m_editor.Apply();
    FillList();
}

void CLUTDlg::OnLoad() {
    if (!m_askOpen)
        return;
    const std::optional<std::string> path = m_askOpen(m_editor.GetLastFileName());
    if (!path || path->empty())
        return;
    m_editor.Load(*path);
    FillList();
}

void CLUTDlg::OnSave() {
    // Comes before the file question, and the list is filled again in case applying changed the
    // rows. Cancelling the file question afterwards doesn't undo it.
    m_editor.AskApplyBeforeSave();
    FillList();
    if (!m_askSave)
        return;
    const bool requestedOnly = Profile().GetProfileInt(LutEditor::kSaveRequestedOnlySection,
                                                       LutEditor::kSaveRequestedOnlyKey, 1) != 0;
    const std::optional<SaveChoice> choice = m_askSave(m_editor.GetLastFileName(), requestedOnly);
    if (!choice || choice->path.empty())
        return;
    // The choice is remembered only once a file has been named, so a cancelled save leaves the
    // stored setting alone. Until one is stored, the box starts checked.
    Profile().WriteProfileInt(LutEditor::kSaveRequestedOnlySection,
                              LutEditor::kSaveRequestedOnlyKey, choice->requestedOnly ? 1 : 0);
    m_editor.Save(choice->path, choice->requestedOnly);
}

void CLUTDlg::accept() {
    // Must finish before the base call ends the dialog, because RunLookupTableEditor passes the
    // entries to the owner as soon as RunDialog returns Accepted.
    m_editor.Ok();
    QDialog::accept();
}

int RunLookupTableEditor(QWidget* parent, CAM_Dialog& owner) {
    if (owner.GetCam().GetCurrentDialogItemList().lookupTables.empty())
        return QDialog::Rejected;
    // Declared before the dialog, which gets them by reference, so they outlive it.
    std::vector<CamLutEntry> entries = owner.GetLookupTableEntries();
    CLUTDlg editor(parent, owner, entries);
    const int result = Feedback().RunDialog(editor);
    if (result == QDialog::Accepted)
        owner.ApplyLookupTable(entries);
    return result;
}
