/*
 * Runs the sheet for state-driven configuration with its pages for states, transitions and
 * generation, and two small dialogs opened from them. The pages don't pass data to one another:
 * they read and change the shared managers and the stored generation options, and the sheet has
 * them refilled when a tab is shown or a generation has run. List rows hold plain pointers to
 * states, transitions and chips they do not own, so a list is emptied before its objects are
 * removed and then filled again from the manager. Filling widgets from code sets off the same
 * signals as the user does, which the m_filling flags keep from being taken as edits.
 */
#include "configdata/ui/StateDrivenDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "cam/CamHelp.h"
#include "circuit/chip.h"
#include "configdata/StateDrivenEditing.h"
#include "configdata/StateDrivenGeneration.h"
#include "configdata/StateDrivenOptions.h"
#include "configdata/StateDrivenPersist.h"
#include "configdata/StateParamGroup.h"
#include "configdata/ui/ParameterGroupsDlg.h"
#include "foundation/Singleton.h"
#include "foundation/ui/ListControls.h"
#include "foundation/ui/UiFeedback.h"

namespace {

// The data slot in column 0 that ties a row to its object. It holds a pointer in the state,
// transition and chip lists, but an index into the records in the list of primary states.
constexpr int kPointerRole = Qt::UserRole;

StateManager& Manager() {
    return Singleton<StateManager>::Instance();
}

TransitionManager& Transitions() {
    return Singleton<TransitionManager>::Instance();
}

// Nothing checks the type, so T must be exactly the type given to SetPointer. A parameter group,
// for example, is stored as a State pointer and has to be read back as one.
template <class T> T* PointerOf(const QTreeWidgetItem* item) {
    return reinterpret_cast<T*>(item->data(0, kPointerRole).value<quintptr>());
}

template <class T> void SetPointer(QTreeWidgetItem* item, T* p) {
    item->setData(0, kPointerRole, QVariant::fromValue(reinterpret_cast<quintptr>(p)));
}

// The rows in the order of their objects' Compare (equal ones keep their order).
template <class T> void SortRowsByCompare(QTreeWidget* list) {
    // Taking an item out hands it to this code, and adding it again gives it back to the list. The
    // items are moved, not rebuilt, so their pointers and check marks survive the sort.
    std::vector<QTreeWidgetItem*> rows;
    while (list->topLevelItemCount() > 0)
        rows.push_back(list->takeTopLevelItem(0));
    std::stable_sort(rows.begin(), rows.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return PointerOf<T>(a)->Compare(*PointerOf<T>(b)) < 0;
    });
    for (QTreeWidgetItem* row : rows)
        list->addTopLevelItem(row);
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A caption with a separator line under it (the pages' group captions).
QWidget* Caption(const QString& text, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(text, box));
    auto* line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    return box;
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // In a dialog, push buttons are automatic defaults, and Enter in a field could then press one
    // of them.
    b->setAutoDefault(false);
    return b;
}

CAutoSizeListCtrl* List(const char* name, const QStringList& columns,
                        const std::vector<double>& weights, bool checks, QWidget* parent) {
    auto* list = new CAutoSizeListCtrl(parent);
    list->setObjectName(name);
    list->SetColumns(columns, weights);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Sorting by the header stays off because the order comes from the objects' Compare, and a
    // header click would undo it.
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(false);
    list->setAllColumnsShowFocus(true);
    // The flag only promises rows of equal height. The check boxes themselves come from the flags
    // set on each item.
    if (checks)
        list->setUniformRowHeights(true);
    return list;
}

// Runs the work under the wait cursor.
template <class F> void Waiting(F work) {
    // Override cursors are stacked, so each set needs its restore. The catch branch does that for
    // a throwing job and passes the exception on; without it the wait cursor would stay for the
    // whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        work();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

OutputSettingsDlg::PageMaker& PageMakerSlot() {
    // A static inside the function is created on first use, so a page maker can be registered even
    // during the start-up of another source file.
    static OutputSettingsDlg::PageMaker maker;
    return maker;
}

} // namespace

// ---- PageStates -------------------------------------------------------------------

PageStates::PageStates(QWidget* parent) : QWidget(parent) {
    setObjectName("States");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Caption("Active Chip Address:", this));
    m_address = new QComboBox(this);
    m_address->setObjectName("ActiveChipAddress");
    layout->addWidget(m_address, 0, Qt::AlignLeft);

    layout->addWidget(Caption("Add States From", this));
    auto* adds = new QHBoxLayout;
    m_paramRanges = Button("Parameter Ranges...", "ParameterRanges", this);
    m_chips = Button("Complete Chips...", "CompleteChips", this);
    m_khf = Button("KHF Files...", "KhfFiles", this);
    adds->addWidget(m_paramRanges);
    adds->addWidget(m_chips);
    adds->addWidget(m_khf);
    adds->addStretch(1);
    layout->addLayout(adds);

    m_list = List("StateList", {"State", "Type"}, {80, 20}, false, this);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->SetEmptyText(QString());
    layout->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    m_remove = Button("Remove", "Remove", this);
    m_clearAll = Button("Clear All", "ClearAll", this);
    m_edit = Button("Edit...", "Edit", this);
    buttons->addWidget(m_remove);
    buttons->addWidget(m_clearAll);
    buttons->addStretch(1);
    buttons->addWidget(m_edit);
    layout->addLayout(buttons);

    connect(m_paramRanges, &QPushButton::clicked, this, &PageStates::OnParameterRanges);
    connect(m_chips, &QPushButton::clicked, this, &PageStates::OnCompleteChips);
    connect(m_khf, &QPushButton::clicked, this, &PageStates::OnKhfFiles);
    connect(m_remove, &QPushButton::clicked, this, &PageStates::OnRemove);
    connect(m_clearAll, &QPushButton::clicked, this, &PageStates::OnClearAll);
    connect(m_edit, &QPushButton::clicked, this, &PageStates::OnEdit);
    // This signal also comes when code fills the combo, so OnActiveChipChanged has to check
    // m_filling.
    connect(m_address, &QComboBox::currentIndexChanged, this, &PageStates::OnActiveChipChanged);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &PageStates::UpdateButtons);
    // With no rows yet, this leaves Remove, Clear All and Edit disabled.
    UpdateButtons();
}

void PageStates::FillActiveChipCombo() {
    // The first entry added to an empty combo becomes the current one and signals a change.
    // Without the flag, that would replace the manager's current address by the first entry before
    // the right one is looked up.
    m_filling = true;
    m_address->clear();
    for (const std::string& entry : ActiveChipEntries())
        m_address->addItem(Q(entry));
    m_address->setCurrentIndex(
        m_address->findText(Q(ActiveChipEntry(Manager().GetCurrentAddress1()))));
    m_filling = false;
}

void PageStates::OnSheetShown() {
    FillActiveChipCombo();
    if (Manager().GetCurrentAddress1() != -1) {
        // The check comes before the list is filled, so the rows are made from the states it
        // leaves.
        ShowStateReport(kStatesHeading, ValidateAllStates(), this);
        RefreshStateList();
        return;
    }
    // An address of -1 means there is no chip to work on. The disabled address combo is then also
    // the sign by which UpdateButtons keeps Remove and Clear All off.
    for (QWidget* w : std::initializer_list<QWidget*>{m_address, m_remove, m_clearAll, m_edit,
                                                      m_paramRanges, m_chips, m_khf})
        w->setEnabled(false);
}

void PageStates::AddStateRow(State* state) {
    auto* item = new QTreeWidgetItem({Q(state->GetName()), Q(state->GetTypeName())});
    SetPointer(item, state);
    // Goes in at the top before the stable sort, so among states that compare equal the newest
    // comes first: adding A and then its equal B shows B above A.
    m_list->insertTopLevelItem(0, item);
    UpdateButtons();
    SortRows();
}

void PageStates::SortRows() {
    SortRowsByCompare<State>(m_list);
}

void PageStates::RefreshStateList() {
    // The rows go first, so none points to a state while RefreshCurrentStates works on them. The
    // report is handed on last, when the list is complete again.
    m_list->clear();
    std::vector<State*> shown;
    const std::string report = RefreshCurrentStates(shown);
    for (State* s : shown)
        AddStateRow(s);
    UpdateButtons();
    ShowStateReport(kStatesHeading, report, this);
}

std::vector<State*> PageStates::ShownStates() const {
    std::vector<State*> states;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        states.push_back(PointerOf<State>(m_list->topLevelItem(i)));
    return states;
}

std::vector<State*> PageStates::SelectedStates() const {
    std::vector<State*> states;
    // Walks the rows and doesn't ask the widget for its selection, so the states come in the order
    // shown, from top to bottom.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected())
            states.push_back(PointerOf<State>(m_list->topLevelItem(i)));
    return states;
}

void PageStates::UpdateButtons() {
    const std::vector<State*> selected = SelectedStates();
    m_remove->setEnabled(!selected.empty() && m_address->isEnabled());
    m_clearAll->setEnabled(m_list->topLevelItemCount() > 0 && m_address->isEnabled());
    // Only a parameter group has a dialog of its own, and that dialog edits one group at a time;
    // with two selected, Edit is off.
    m_edit->setEnabled(selected.size() == 1 &&
                       selected.front()->GetTypeName() == StateParamGroup::kTypeName);
}

void PageStates::OnCompleteChips() {
    LoadChipsDlg dialog(this);
    if (Feedback().RunDialog(dialog) != QDialog::Accepted)
        return;
    std::vector<State*> admitted;
    // Rows are added for the admitted states whatever the report says, since some chips can be
    // taken while others are reported.
    const std::string report = AddChipStates(dialog.GetChosenChips(), &admitted);
    for (State* s : admitted)
        AddStateRow(s);
    ShowStateReport(kChipsHeading, report, this);
}

void PageStates::OnParameterRanges() {
    auto group = std::make_unique<StateParamGroup>();
    ParameterGroupsDlg dialog(*group, this);
    if (Feedback().RunDialog(dialog) != QDialog::Accepted)
        return; // the group goes with the unique_ptr
    State* admitted = nullptr;
    // Up to this call the group belongs to this method, and after it the pointer here is empty.
    // Only the state returned through admitted may be used, and it stays null if the group wasn't
    // taken.
    const std::string report = AdmitNewState(std::move(group), &admitted);
    if (admitted)
        AddStateRow(admitted);
    ShowStateReport(kStatesHeading, report, this);
}

void PageStates::OnKhfFiles() {
    FileDialogRequest request;
    request.title = "Open";
    request.filter = "KHF Files (*.khf)";
    request.multiple = true;
    request.parent = this;
    const std::optional<std::vector<std::string>> paths = Feedback().AskFileNames(request);
    // Covers both a cancelled dialog, which gives no value, and an empty choice.
    if (!paths || paths->empty())
        return;
    std::string report;
    // The report is shown after this block, when the normal cursor is back, so a message does not
    // appear under the wait cursor.
    Waiting([&] {
        std::vector<State*> admitted;
        report = AddKhfStates(*paths, &admitted);
        for (State* s : admitted)
            AddStateRow(s);
    });
    ShowStateReport(kFilesHeading, report, this);
}

void PageStates::OnRemove() {
    // Collected before the list is cleared, because the pointers are read from rows that clear
    // deletes.
    const std::vector<State*> selected = SelectedStates();
    m_list->clear(); // no row keeps a state that goes
    RemoveStates(selected);
    RefreshStateList();
}

void PageStates::OnClearAll() {
    // The rows must be gone before the states are.
    m_list->clear();
    ClearCurrentStates();
    RefreshStateList();
}

void PageStates::OnEdit() {
    const std::vector<State*> selected = SelectedStates();
    // The same condition as in UpdateButtons, repeated because the cast below relies on it: the
    // type name is what shows that the state is a StateParamGroup.
    if (selected.size() != 1 || selected.front()->GetTypeName() != StateParamGroup::kTypeName)
        return;
    auto* group = static_cast<StateParamGroup*>(selected.front());
    ParameterGroupsDlg dialog(*group, this);
    // The result isn't needed. After Cancel the group still has its old name, and writing that
    // into the row again changes nothing.
    Feedback().RunDialog(dialog);
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (PointerOf<State>(m_list->topLevelItem(i)) == group)
            m_list->topLevelItem(i)->setText(0, Q(group->GetName()));
    // A new name can change the row's place in the order.
    SortRows();
    Transitions().Purge(); // the sub-state names follow the ranges
}

void PageStates::OnActiveChipChanged(int index) {
    // The index is -1 when the combo has no current entry, and there is no address to parse from
    // that.
    if (m_filling || index < 0)
        return;
    Manager().SetCurrentAddress1(ParseActiveChipEntry(m_address->itemText(index).toStdString()));
    RefreshStateList();
}

// ---- PageTransitions --------------------------------------------------------------

PageTransitions::PageTransitions(QWidget* parent) : QWidget(parent) {
    setObjectName("Transitions");
    auto* layout = new QVBoxLayout(this);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel("Transition type:", this));
    m_mode = new QComboBox(this);
    m_mode->setObjectName("TransitionType");
    m_mode->addItems({"Specify individual transitions", "From any state to any other state"});
    modeRow->addWidget(m_mode, 1);
    layout->addLayout(modeRow);

    auto* pick = new QGridLayout;
    m_from = new QComboBox(this);
    m_from->setObjectName("From");
    m_to = new QComboBox(this);
    m_to->setObjectName("To");
    m_add = Button("Add", "Add", this);
    pick->addWidget(new QLabel("From:", this), 0, 0);
    pick->addWidget(m_from, 0, 1);
    pick->addWidget(new QLabel("To:", this), 1, 0);
    pick->addWidget(m_to, 1, 1);
    pick->addWidget(m_add, 1, 2);
    pick->setColumnStretch(1, 1);
    layout->addLayout(pick);

    m_transitionsLabel = new QLabel("Place a check next to primary states", this);
    layout->addWidget(m_transitionsLabel);
    m_transitions = List("TransitionList", {"", "From State", "To State"}, {7, 42, 42}, true, this);
    m_transitions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_transitions, 1);
    m_primaryLabel = new QLabel("Place a check next to primary states", this);
    layout->addWidget(m_primaryLabel);
    m_primaries = List("PrimaryList", {"", "State"}, {7, 85}, true, this);
    m_primaries->setSelectionMode(QAbstractItemView::SingleSelection);
    m_primaries->setHeaderHidden(true);
    layout->addWidget(m_primaries, 1);

    auto* buttons = new QHBoxLayout;
    m_remove = Button("Remove", "Remove", this);
    m_clearAll = Button("Clear All", "ClearAll", this);
    buttons->addWidget(m_remove);
    buttons->addWidget(m_clearAll);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, &PageTransitions::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &PageTransitions::OnRemove);
    connect(m_clearAll, &QPushButton::clicked, this, &PageTransitions::OnClearAll);
    // The signal activated comes only from a choice made by the user, so setting the index in
    // UpdateModeControls does not lead back into OnTransitionTypeChanged.
    connect(m_mode, &QComboBox::activated, this, &PageTransitions::OnTransitionTypeChanged);
    connect(m_transitions, &QTreeWidget::itemSelectionChanged, this,
            &PageTransitions::UpdateButtons);
    // In contrast, itemChanged is also sent for changes made by code, so its handlers have to
    // check m_filling.
    connect(m_transitions, &QTreeWidget::itemChanged, this,
            &PageTransitions::OnTransitionItemChanged);
    connect(m_primaries, &QTreeWidget::itemChanged, this, &PageTransitions::OnPrimaryItemChanged);
    UpdateModeControls();
}

void PageTransitions::ReleaseItemData() {
    // Drops the rows together with the records behind them. It runs before each refill and when
    // the sheet closes, so the page keeps no pointers or records from an earlier visit.
    m_filling = true;
    m_from->clear();
    m_to->clear();
    m_primaries->clear();
    m_transitions->clear();
    m_fromRecords.clear();
    m_toRecords.clear();
    m_primaryRecords.clear();
    m_filling = false;
}

void PageTransitions::OnSetActive() {
    // The sub-states are fetched anew on each visit, since the States page may have added, edited
    // or removed states in the meantime.
    ReleaseItemData();
    FillSubStateCombo(m_from, m_fromRecords);
    FillSubStateCombo(m_to, m_toRecords);
    FillPrimaryList();
    RefreshTransitionList();
    UpdateModeControls();
    // With no sub-states there is nothing to connect, and even the choice of transition type is
    // turned off.
    const bool any = m_from->count() > 0;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_mode, m_from, m_to, m_add, m_remove, m_clearAll})
        w->setEnabled(any);
    // The loop has just enabled Remove and Clear All regardless of the list, so they are now
    // narrowed down to what the rows and the selection permit.
    if (any)
        UpdateButtons();
}

void PageTransitions::FillSubStateCombo(QComboBox* combo, std::vector<SubState>& records) {
    combo->clear();
    // Entry i of the combo belongs to records[i], which OnAdd depends on. The combo must not be
    // sorted or filtered on its own.
    records = CurrentSubStates();
    for (const SubState& s : records)
        combo->addItem(Q(s.GetLabel()));
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

void PageTransitions::FillPrimaryList() {
    m_filling = true;
    m_primaries->clear();
    m_primaryRecords = CurrentSubStates();
    // The records are sorted before the rows are made, so that a row's stored index points to its
    // own record. Sorting either one later would break that link.
    std::stable_sort(m_primaryRecords.begin(), m_primaryRecords.end(),
                     [](const SubState& a, const SubState& b) { return a.Compare(b) < 0; });
    for (std::size_t i = 0; i < m_primaryRecords.size(); ++i) {
        const SubState& s = m_primaryRecords[i];
        auto* item = new QTreeWidgetItem({QString(), Q(s.GetLabel())});
        // Here the slot holds an index, because the records are values in a vector and not objects
        // owned by a manager. PointerOf must not be used on this list.
        item->setData(0, kPointerRole, static_cast<qulonglong>(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, s.IsPrimary() ? Qt::Checked : Qt::Unchecked);
        m_primaries->addTopLevelItem(item);
    }
    m_filling = false;
}

void PageTransitions::RefreshTransitionList() {
    // The flag covers only the clearing: AddTransitionRow sets it for itself and resets it to
    // false at its end, so a flag set around the whole loop would be lost after the first row.
    m_filling = true;
    m_transitions->clear();
    m_filling = false;
    std::vector<Transition*> transitions;
    Transitions().GetCurrentTransitions(transitions);
    for (Transition* t : transitions)
        AddTransitionRow(t);
    UpdateButtons();
}

void PageTransitions::AddTransitionRow(Transition* transition) {
    m_filling = true;
    auto* item = new QTreeWidgetItem(
        {QString(), Q(transition->GetFromLabel()), Q(transition->GetToLabel())});
    SetPointer(item, transition);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, transition->IsPrimary() ? Qt::Checked : Qt::Unchecked);
    m_transitions->insertTopLevelItem(0, item);
    // Sorted while the flag is still on, because the rows are taken out and put back.
    SortRowsByCompare<Transition>(m_transitions);
    m_filling = false;
}

void PageTransitions::UpdateButtons() {
    const bool any = m_from->count() > 0;
    // Remove goes by the selected rows, not by the check marks, which say whether a transition is
    // primary.
    m_remove->setEnabled(any && !m_transitions->selectedItems().isEmpty());
    m_clearAll->setEnabled(any && m_transitions->topLevelItemCount() > 0);
}

void PageTransitions::UpdateModeControls() {
    const int mode = Transitions().GetTransMode();
    // The mode number is used directly as the combo's index, so the order of the combo's two texts
    // has to match the manager's mode numbers.
    m_mode->setCurrentIndex(mode);
    const bool individual = mode == TransitionManager::kIndividual;
    // The two modes share one page: the controls for single transitions and the list of primary
    // states are never shown together.
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_from, m_to, m_transitions, m_transitionsLabel, m_add, m_remove, m_clearAll})
        w->setVisible(individual);
    m_primaries->setVisible(!individual);
    m_primaryLabel->setVisible(!individual);
}

void PageTransitions::OnTransitionTypeChanged(int index) {
    // The manager is changed first, because UpdateModeControls reads the mode back from it.
    Transitions().SetTransMode(index);
    UpdateModeControls();
}

void PageTransitions::OnAdd() {
    const int from = m_from->currentIndex(), to = m_to->currentIndex();
    // An empty combo has the index -1, which would become a huge position in the vector after the
    // cast.
    if (from < 0 || to < 0)
        return;
    Transition* added = nullptr;
    const std::string refusal =
        AddTransitionBetween(m_fromRecords[static_cast<std::size_t>(from)],
                             m_toRecords[static_cast<std::size_t>(to)], &added);
    // There are three outcomes: a refusal with its text, a new transition that gets a row, or
    // neither, in which case the list stays as it is.
    if (!refusal.empty())
        ShowMessageBox(refusal, kStateDrivenCaption, kMbOk, this);
    else if (added)
        AddTransitionRow(added);
    UpdateButtons();
}

void PageTransitions::OnRemove() {
    std::vector<Transition*> selected;
    // The pointers are gathered first, then the rows are cleared, and only then are the
    // transitions removed, so no row is left with a pointer to a removed one.
    for (int i = 0; i < m_transitions->topLevelItemCount(); ++i)
        if (m_transitions->topLevelItem(i)->isSelected())
            selected.push_back(PointerOf<Transition>(m_transitions->topLevelItem(i)));
    m_filling = true;
    m_transitions->clear();
    m_filling = false;
    RemoveTransitions(selected);
    RefreshTransitionList();
}

void PageTransitions::OnClearAll() {
    m_filling = true;
    m_transitions->clear();
    m_filling = false;
    ClearCurrentTransitions();
    RefreshTransitionList();
}

void PageTransitions::OnTransitionItemChanged(QTreeWidgetItem* item, int column) {
    // The check box sits in column 0; changes to the label columns don't concern the primary mark.
    if (m_filling || column != 0)
        return;
    UpdateButtons();
    Transition* t = PointerOf<Transition>(item);
    const bool checked = item->checkState(0) == Qt::Checked;
    // Sets the mark only when it differs, since itemChanged can also come from a change that
    // leaves the check box as it was.
    if (t->IsPrimary() != checked)
        t->SetPrimary(checked);
}

void PageTransitions::OnPrimaryItemChanged(QTreeWidgetItem* item, int column) {
    if (m_filling || column != 0)
        return;
    // The index stored by FillPrimaryList. It is compared with the size before use, as the records
    // can be emptied separately from the rows.
    const auto index = static_cast<std::size_t>(item->data(0, kPointerRole).toULongLong());
    if (index >= m_primaryRecords.size())
        return;
    const bool checked = item->checkState(0) == Qt::Checked;
    if (m_primaryRecords[index].IsPrimary() != checked)
        m_primaryRecords[index].SetPrimary(checked);
}

// ---- PageGeneration ---------------------------------------------------------------

PageGeneration::PageGeneration(QWidget* parent) : QWidget(parent) {
    setObjectName("Generation");
    auto* layout = new QVBoxLayout(this);
    auto radio = [this](const QString& text, const char* name) {
        auto* r = new QRadioButton(text, this);
        r->setObjectName(name);
        // The signal clicked comes from the user only, unlike toggled. The setChecked calls in
        // OnInitDialog therefore don't save a half-filled page over the stored options.
        connect(r, &QRadioButton::clicked, this, &PageGeneration::OnOutputChoice);
        return r;
    };
    auto edit = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        return e;
    };

    layout->addWidget(Caption("Output Type", this));
    auto* output = new QGridLayout;
    m_cCode = radio("Generate C Code", "GenerateCCode");
    output->addWidget(m_cCode, 0, 0, 1, 3);
    m_fileH = edit("FileH", false);
    m_fileC = edit("FileC", false);
    output->addWidget(m_fileH, 1, 1);
    output->addWidget(new QLabel(".h", this), 1, 2);
    output->addWidget(m_fileC, 2, 1);
    output->addWidget(new QLabel(".c", this), 2, 2);
    m_options = Button("Options...", "Options", this);
    output->addWidget(m_options, 1, 3);
    m_cFormat = radio("Generate C Formatted Configuration Text Files", "GenerateCFormat");
    m_khf = radio("Generate KHF Formatted Configuration Text Files", "GenerateKhf");
    output->addWidget(m_cFormat, 3, 0, 1, 4);
    output->addWidget(m_khf, 4, 0, 1, 4);
    m_oneFile = radio("All transitions in one file.", "AllInOneFile");
    m_separateFiles = radio("Each transition in a separate file.", "SeparateFiles");
    output->addWidget(m_oneFile, 5, 1, 1, 3);
    output->addWidget(m_separateFiles, 6, 1, 1, 3);
    output->setColumnMinimumWidth(0, 20);
    output->setColumnStretch(1, 1);
    layout->addLayout(output);

    layout->addWidget(Caption("Destination Directory", this));
    auto* folder = new QGridLayout;
    m_circuitDir = radio("Directory of current circuit file (.kd2 file)", "CircuitDirectory");
    m_circuitDirEdit = edit("CircuitDirectoryPath", true);
    m_specifyDir = radio("Specify directory", "SpecifyDirectory");
    m_specifyDirEdit = edit("SpecifyDirectoryPath", true);
    m_browse = Button("...", "Browse", this);
    folder->addWidget(m_circuitDir, 0, 0, 1, 3);
    folder->addWidget(m_circuitDirEdit, 1, 1, 1, 2);
    folder->addWidget(m_specifyDir, 2, 0, 1, 3);
    folder->addWidget(m_specifyDirEdit, 3, 1);
    folder->addWidget(m_browse, 3, 2);
    folder->setColumnMinimumWidth(0, 20);
    folder->setColumnStretch(1, 1);
    layout->addLayout(folder);
    layout->addStretch(1);

    // The three groups of radio buttons.
    for (auto group : {std::initializer_list<QRadioButton*>{m_cCode, m_cFormat, m_khf},
                       std::initializer_list<QRadioButton*>{m_oneFile, m_separateFiles},
                       std::initializer_list<QRadioButton*>{m_circuitDir, m_specifyDir}}) {
        // The radio buttons share one parent, and Qt would treat them as a single exclusive set.
        // With a group of its own for each question, a choice of directory does not clear the
        // output type.
        auto* buttons = new QButtonGroup(this);
        for (QRadioButton* r : group)
            buttons->addButton(r);
    }
    connect(m_options, &QPushButton::clicked, this, &PageGeneration::OnOptions);
    connect(m_browse, &QPushButton::clicked, this, &PageGeneration::OnBrowseDirectory);
}

void PageGeneration::OnInitDialog() {
    const StateDrivenOptions v = CurrentGenerationValues();
    // The three output types exclude one another, so if more than one is stored as true, the last
    // one set here wins: C code and KHF both true leave KHF checked.
    m_cCode->setChecked(v.GetOutputCCode());
    m_khf->setChecked(v.GetOutputKHF());
    m_cFormat->setChecked(v.GetOutputCFORMAT());
    m_fileH->setText(Q(v.GetFileH()));
    m_fileC->setText(Q(v.GetFileC()));
    (v.GetAllRawInOneFile() ? m_oneFile : m_separateFiles)->setChecked(true);
    (v.GetUseCircuitDirectory() ? m_circuitDir : m_specifyDir)->setChecked(true);
    m_circuitDirEdit->setText(Q(v.GetCircuitDirectory()));
    m_specifyDirEdit->setText(Q(v.GetSpecifyDirectory()));
    UpdateControls();
}

void PageGeneration::UpdateControls() {
    // Each set of fields follows its radio button. With KHF chosen, the two file names and Options
    // are off and the choice between one file and separate files is on; with C code it is the
    // other way round.
    const bool cCode = m_cCode->isChecked();
    m_fileH->setEnabled(cCode);
    m_fileC->setEnabled(cCode);
    // Options also needs a registered page, without which its dialog would have nothing to show.
    m_options->setEnabled(cCode && OutputSettingsDlg::HasPage());
    const bool text = m_khf->isChecked() || m_cFormat->isChecked();
    m_oneFile->setEnabled(text);
    m_separateFiles->setEnabled(text);
    m_circuitDirEdit->setEnabled(m_circuitDir->isChecked());
    m_specifyDirEdit->setEnabled(m_specifyDir->isChecked());
    m_browse->setEnabled(m_specifyDir->isChecked());
}

void PageGeneration::SaveOptions() {
    // Starts from the current values, so settings that have no control on this page keep what they
    // had. The circuit directory is only displayed and isn't written back.
    StateDrivenOptions v = CurrentGenerationValues();
    v.SetSpecifyDirectory(m_specifyDirEdit->text().toStdString());
    v.SetFileH(m_fileH->text().toStdString());
    v.SetFileC(m_fileC->text().toStdString());
    v.SetUseCircuitDirectory(m_circuitDir->isChecked());
    v.SetAllRawInOneFile(m_oneFile->isChecked());
    v.SetOutputCCode(m_cCode->isChecked());
    v.SetOutputKHF(m_khf->isChecked());
    v.SetOutputCFORMAT(m_cFormat->isChecked());
    StoreGenerationValues(v);
}

void PageGeneration::OnOutputChoice() {
    SaveOptions();
    // The choice is stored before the fields are switched, and disabled fields keep their text, so
    // going back to C code shows the same file names.
    UpdateControls();
}

void PageGeneration::OnOptions() {
    OutputSettingsDlg dialog(this);
    Feedback().RunDialog(dialog);
}

void PageGeneration::OnBrowseDirectory() {
    FileDialogRequest request;
    request.folder = true;
    request.title = "Select Folder";
    request.proposedPath = m_specifyDirEdit->text().toStdString();
    request.parent = this;
    if (std::optional<std::string> folder = Feedback().AskFileName(request)) {
        std::string chosen = *folder;
        // Makes the path end in one slash: /tmp/out becomes /tmp/out/, and /tmp/out/ stays. The
        // test for an empty string comes first because back() needs at least one character.
        if (chosen.empty() || chosen.back() != '/')
            chosen += '/';
        m_specifyDirEdit->setText(Q(chosen));
    }
    // Runs after a cancelled choice too; the directory field is then unchanged.
    SaveOptions();
}

// ---- StateDrivenDlg ---------------------------------------------------------------

StateDrivenDlg::StateDrivenDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("State-driven Dynamic Configuration");
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("Pages");
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->setUsesScrollButtons(true); // the tabs stay in one row
    m_states = new PageStates(m_tabs);
    m_transitions = new PageTransitions(m_tabs);
    m_generation = new PageGeneration(m_tabs);
    m_tabs->addTab(m_states, "States");
    m_tabs->addTab(m_transitions, "Transitions");
    m_tabs->addTab(m_generation, "Generation");
    layout->addWidget(m_tabs, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_generate = Button("Generate", "Generate", this);
    m_close = Button("Close", "Close", this);
    // Enter closes the sheet and does not start a generation.
    m_close->setDefault(true);
    buttons->addWidget(m_generate);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    resize(560, 460);

    // The page has to be filled before the sheet can close, because done saves its fields and
    // would otherwise store blank ones.
    m_generation->OnInitDialog();
    connect(m_generate, &QPushButton::clicked, this, &StateDrivenDlg::OnGenerate);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    // Connected after the tabs are added, since the first added tab already signals a change of
    // page.
    connect(m_tabs, &QTabWidget::currentChanged, this, &StateDrivenDlg::OnPageChanged);

    // Without a dynamically reconfigurable chip only Close is usable.
    if (Manager().GetCurrentAddress1() == -1) {
        // The sheet still opens and runs its normal steps when shown and closed; only the tabs and
        // Generate are out of reach.
        m_tabs->setEnabled(false);
        m_generate->setEnabled(false);
    }
}

void StateDrivenDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Waits for the next turn of the event loop, when the show event has been dealt with, so that
    // reports from the state check come up over a visible sheet.
    QTimer::singleShot(0, this, &StateDrivenDlg::OnSheetShown);
}

void StateDrivenDlg::OnSheetShown() {
    // The order matters: states are checked and listed first, then the pending transitions that
    // refer to states are applied, and only after that does the walk below fill the Transitions
    // page.
    m_states->OnSheetShown();
    // Transitions read with the circuit take effect now.
    ApplyPendingStateDrivenTransitions();
    // Makes each page current once, from last to first, so the walk over three tabs goes 2, 1, 0
    // and ends on States.
    for (int i = m_tabs->count() - 1; i >= 0; --i)
        m_tabs->setCurrentIndex(i);
    OnPageChanged(0);
}

void StateDrivenDlg::OnPageChanged(int index) {
    // Compares the page itself and not its number, so the tabs can be put in another order. The
    // other two pages need no refill when shown.
    if (m_tabs->widget(index) == m_transitions)
        m_transitions->OnSetActive();
}

void StateDrivenDlg::OnGenerate() {
    // What is typed on the Generation page counts, as after a click of its radios.
    m_generation->SaveOptions();
    // The owner is passed on and the stored options are the input, so the fields must have been
    // saved before this call.
    Waiting([this] { RunStateDrivenGeneration(this); });
    // The checks may have removed states: the pages show what is left.
    m_states->RefreshStateList();
    // If another tab is open, the Transitions page can wait: it drops its old rows and reads
    // everything again when it is next selected.
    if (m_tabs->currentWidget() == m_transitions)
        m_transitions->OnSetActive();
}

void StateDrivenDlg::done(int result) {
    // QDialog sends accept and reject through done, so the options are saved whether the user
    // presses Close or Escape. Cancelling discards nothing here.
    m_transitions->ReleaseItemData();
    m_generation->SaveOptions();
    QDialog::done(result);
}

// ---- LoadChipsDlg -----------------------------------------------------------------

LoadChipsDlg::LoadChipsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Add Chips");
    auto* layout = new QVBoxLayout(this);
    m_list = new CListCtrlEx(this);
    m_list->setObjectName("ChipList");
    m_list->SetEmptyText("No reconfigurable chips to show.");
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({"Chip", "Address1"});
    m_list->setColumnWidth(0, 218);
    m_list->setColumnWidth(1, 70);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->header()->setSectionsClickable(false);
    for (chip* c : ReconfigurableChipsOfCurrentAddress()) {
        auto* item = new QTreeWidgetItem({Q(c->GetName()), QString::number(c->GetID1())});
        // The row only refers to the chip. accept hands the same pointers to the caller, so the
        // chips must outlive the dialog and the use of its result.
        SetPointer(item, c);
        m_list->addTopLevelItem(item);
    }
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Help (57670): the dialog's page of KD20's help (context 0x20069).
    QPushButton* help = buttons->addButton("Help", QDialogButtonBox::HelpRole);
    help->setObjectName("Help");
    connect(help, &QPushButton::clicked, this,
            [this] { ShowHelpPage("KD20_State_Driven.html", "add-chips", this); });
    connect(buttons, &QDialogButtonBox::accepted, this, &LoadChipsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LoadChipsDlg::reject);
    layout->addWidget(buttons);
    resize(340, 260);
}

void LoadChipsDlg::accept() {
    // Starts from nothing, so accepting the dialog again would not list a chip twice. OK with no
    // row selected is allowed and gives an empty choice.
    m_chosen.clear();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected())
            m_chosen.push_back(PointerOf<chip>(m_list->topLevelItem(i)));
    QDialog::accept();
}

// ---- OutputSettingsDlg ------------------------------------------------------------

void OutputSettingsDlg::SetPageMaker(PageMaker maker) {
    // One maker serves the whole program. A later call replaces the earlier one, and an empty
    // maker turns the page off again, after which HasPage returns false.
    PageMakerSlot() = std::move(maker);
}

bool OutputSettingsDlg::HasPage() {
    return static_cast<bool>(PageMakerSlot());
}

OutputSettingsDlg::OutputSettingsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("State-driven Dynamic Configuration Options");
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    if (PageMakerSlot()) {
        // The maker gets the tab widget as parent and returns the page's widget together with its
        // store function. Without a widget no tab is added.
        m_page = PageMakerSlot()(tabs);
        if (m_page.widget)
            tabs->addTab(m_page.widget, "General");
    }
    layout->addWidget(tabs, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &OutputSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OutputSettingsDlg::reject);
    layout->addWidget(buttons);
}

void OutputSettingsDlg::accept() {
    // A page can refuse its input by returning false, and the dialog then stays open. Without a
    // store function there is nothing to save and OK simply closes it.
    if (m_page.store && !m_page.store())
        return;
    QDialog::accept();
}
