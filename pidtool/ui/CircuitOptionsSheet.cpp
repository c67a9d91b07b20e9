/*
 * Builds the two tab pages of the options sheet and carries out OK and Cancel, talking to KD20
 * through DesignerLink and to the controller through PidCircuitBuilder and the document. The
 * target page keeps a list of chip references beside the tree rows and refills both after a chip
 * is added or deleted or another circuit is opened. On OK the order matters: Check asks and stores
 * the chosen tag, the update flags are written, then Retarget resets the builder and has the views
 * rebuild. What the page's buttons did in KD20 is already done by then, so Cancel does not undo it
 * but only tells the views when the target is gone.
 */
#include "pidtool/ui/CircuitOptionsSheet.h"

#include "foundation/RtfMessage.h"
#include "foundation/ui/UiFeedback.h"
#include "pidtool/PidCircuitBuilder.h"
#include "pidtool/ui/DesignerLink.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Shared by the list fill, the tagging and the checks on OK, so a failure in one of them is
// reported under the same heading.
constexpr const char* kLoadHeading = "Problem loading chips from KorvaneDesigner2:";

// The wait cursor while KD20 works.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so every set needs exactly one restore. The destructor
    // also runs on a return or a Kd20Error, which keeps the two paired.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and pop one that belongs to somebody else.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Walks down from the application object on each call and keeps nothing, so after another circuit
// has been opened the result belongs to the new one.
Kd20Object DesignChips() {
    return DesignerLink::Instance()
        .Application()
        .Ref("IApplication", "Workspace")
        .Ref("IWorkspace", "Chips");
}

// Asks KD20 for the name, so it can throw Kd20Error; callers need a try block around it.
std::string NameOf(const Kd20Object& chip) {
    return chip.Get("IChip", "Name").toString().toStdString();
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

} // namespace

Kd20Object FindChipByTag(const std::string& guid) {
    return FindChipWithTag(DesignChips(), guid);
}

// --- Add Chip ------------------------------------------------------------------------

AddChipDlg::AddChipDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Add Chip");
    auto* form = new QFormLayout(this);
    // The widgets are created without a parent. The layouts installed on the dialog hand them over
    // to it, and it deletes them.
    name_ = new QLineEdit;
    name_->setObjectName("id1079");
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(name_);
    nameRow->addWidget(new QLabel("(leave blank for default)"));
    form->addRow("Name:", nameRow);
    type_ = new QComboBox;
    type_->setObjectName("id1031");
    for (int t = 0; t < 5; ++t) // the item index is the KdChipType
        type_->addItem(ChipTypeName(t));
    // Selected by text and not by number, so the default holds wherever this type stands in the
    // list; findText gives -1, no selection, if the name is absent.
    type_->setCurrentIndex(type_->findText("KV642R4"));
    form->addRow("Type:", type_);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(box, &QDialogButtonBox::accepted, this, &AddChipDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &AddChipDlg::reject);
    form->addRow(box);
}

std::string AddChipDlg::ChipName() const {
    return name_->text().toStdString();
}

// Adds the chip while the dialog is still open, so that a failure can be reported and the user can
// try again. Without a link it closes as accepted and adds nothing.
void AddChipDlg::accept() {
    DesignerLink& link = DesignerLink::Instance();
    if (link.IsConnected()) {
        link.BeginUserAction();
        try {
            // Declared inside the try block: unwinding restores the normal cursor before the
            // handler shows its message.
            WaitCursor wait;
            const Kd20Object chip = AddTargetChip(ChipName(), type_->currentIndex());
            // KD20 may have chosen the name, as for a blank field. Writing it back lets ChipName()
            // return the real one, by which TargetChipPage::AddChip then finds the new row.
            name_->setText(chip.Get("IChip", "Name").toString());
        } catch (const Kd20Error& e) {
            ReportAutomationError(e, "Problem adding new chip:");
            return; // the dialog stays open
        }
    }
    QDialog::accept();
}

// --- Select Target -------------------------------------------------------------------

TargetChipPage::TargetChipPage(CPIDDocHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setWindowTitle("Select Target");
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel("Select chip in which to place PID controller:"));
    list_ = new EmptyTextListCtrl;
    list_->setObjectName("id1046");
    list_->SetEmptyText("No compatible chips found.");
    list_->setHeaderLabels({"Chip Name", "Type"});
    list_->setColumnWidth(0, 144);
    list_->setColumnWidth(1, 70);
    list_->setSortingEnabled(true);
    list_->sortByColumn(0, Qt::AscendingOrder);
    v->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton("Add Chip...");
    add_->setObjectName("id1047");
    delete_ = new QPushButton("Delete Chip");
    delete_->setObjectName("id1050");
    buttons->addWidget(add_);
    buttons->addWidget(delete_);
    buttons->addStretch();
    v->addLayout(buttons);
    v->addWidget(new QLabel("Currently linked to KorvaneDesigner2 circuit:"));
    auto* row = new QHBoxLayout;
    linked_ = new QLineEdit;
    linked_->setObjectName("id1081");
    linked_->setReadOnly(true);
    open_ = new QPushButton("...");
    open_->setObjectName("id1048");
    row->addWidget(linked_);
    row->addWidget(open_);
    v->addLayout(row);
    connect(add_, &QPushButton::clicked, this, &TargetChipPage::AddChip);
    connect(open_, &QPushButton::clicked, this, &TargetChipPage::OpenCircuit);
    connect(delete_, &QPushButton::clicked, this, &TargetChipPage::DeleteChip);
    // A double click on a chip counts as OK. It goes through the accept() of the enclosing dialog,
    // so the same checks run; if the page is not inside a dialog the cast gives null and nothing
    // happens.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (SelectedRow())
            if (auto* sheet = qobject_cast<QDialog*>(window()))
                sheet->accept();
    });

    // Kept so that Cancel can tell a target lost while the sheet was open from one that was not
    // set to begin with.
    initialGuid_ = PidCircuitBuilder::Instance().TargetChipGuid();
    if (DesignerLink::Instance().IsConnected()) {
        FillChipList();
    } else {
        // "Delete Chip" stays: it does nothing without a row.
        ClearChipList();
        for (QWidget* w : std::initializer_list<QWidget*>{list_, add_, open_, linked_})
            w->setEnabled(false);
    }
}

TargetChipPage::~TargetChipPage() {
    // The list still exists here, because Qt deletes child widgets in the base class destructor,
    // after this body.
    ClearChipList();
}

void TargetChipPage::ClearChipList() {
    // rows_ holds plain pointers to items that list_->clear() deletes, so the two must be emptied
    // together or ChipAt and SelectChipByName would work with dangling pointers.
    rows_.clear(); // the rows' chip references go with them
    list_->clear();
}

// Looks the chip up by item pointer, not by position: the tree is sorted by name while rows_ keeps
// KD20's order. A row that is not in rows_ gives a null object.
Kd20Object TargetChipPage::ChipAt(QTreeWidgetItem* row) const {
    for (const auto& [item, chip] : rows_)
        if (item == row)
            return chip;
    return {};
}

QTreeWidgetItem* TargetChipPage::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

void TargetChipPage::FillChipList() {
    ClearChipList();
    // Read afresh on each fill, since opening a circuit or deleting the target resets the builder
    // just before this call.
    const std::string target = PidCircuitBuilder::Instance().TargetChipGuid();
    try {
        const Kd20Object app = DesignerLink::Instance().Application();
        linked_->setText(app.Ref("IApplication", "Document").Get("IDocument", "Name").toString());
        const Kd20Object chips = DesignChips();
        // The count is read again before every chip: KD20 may change meanwhile.
        for (int i = 0; i < chips.Get("IChips", "Count").toInt(); ++i) {
            const Kd20Object chip = chips.CallRef("IChips", "Item", {Variant(i)});
            const int type = chip.Get("IChip", "ChipType").toInt();
            // Skipped chips get no row, so a row's position does not match the chip's index in
            // KD20. With types 4, 0, 2 the list has two rows, for indexes 1 and 2.
            if (!IsCompatibleChipType(type))
                continue;
            auto* item = new QTreeWidgetItem(
                QStringList{chip.Get("IChip", "Name").toString(), ChipTypeName(type)});
            list_->addTopLevelItem(item);
            // The item and its chip are stored as a pair at once, so a failure on a later chip
            // leaves the earlier rows usable.
            rows_.emplace_back(item, chip);
            if (!target.empty() && HasPidGuid(chip.Ref("IChip", "CustomProperties"), target))
                item->setSelected(true);
        }
    } catch (const Kd20Error& e) {
        ReportAutomationError(e, kLoadHeading); // the rows so far stay
        // Leaves before the search result is judged: with a partly filled list, a missing target
        // would not prove that the chip is gone.
        return;
    }
    if (SelectedRow()) {
        list_->setCurrentItem(SelectedRow());
        return;
    }
    // A known target that was not found is reported, and no other chip is picked in its place,
    // even if just one is listed. Only without a target is a single compatible chip preselected.
    if (!target.empty())
        PidMessageBox("Could not locate the last known target chip for this controller.",
                      kMbIconExclamation);
    else if (list_->topLevelItemCount() == 1)
        list_->setCurrentItem(list_->topLevelItem(0));
}

// Not a pure query: an untagged chip gets its tag written into the KD20 design here, even if the
// user later answers No in Check.
std::string TargetChipPage::ChipGuidAt(QTreeWidgetItem* row) {
    try {
        return GetOrCreateTag(ChipAt(row).Ref("IChip", "CustomProperties"));
    } catch (const Kd20Error& e) {
        ReportAutomationError(e, kLoadHeading);
        return {};
    }
}

// Compares with the names KD20 gives now, not with the row texts. If several chips share the name,
// the first in KD20's order is selected; if none matches, the selection stays as it is.
void TargetChipPage::SelectChipByName(const std::string& name) {
    for (const auto& [item, chip] : rows_) {
        // The try block is inside the loop, so one failing chip does not end the search through
        // the others.
        try {
            if (NameOf(chip) == name) {
                list_->setCurrentItem(item);
                item->setSelected(true);
                return;
            }
        } catch (const Kd20Error&) {
            // a chip that went meanwhile is no match
        }
    }
}

void TargetChipPage::OpenCircuit() {
    DesignerLink::Instance().BeginUserAction();
    FileDialogRequest request;
    request.title = "Open";
    request.filter = "KorvaneDesigner2 Circuit Files (*.kd2)";
    request.parent = this;
    const auto path = Feedback().AskFileName(request);
    if (!path)
        return;
    // The rows refer to chips of the circuit about to be replaced, so they are let go before KD20
    // opens the next one. This comes after the file dialog, so cancelling that leaves the list
    // alone.
    ClearChipList();
    try {
        WaitCursor wait;
        DesignerLink::Instance()
            .Application()
            .Ref("IApplication", "Document")
            .Call("IDocument", "Open", {QString::fromStdString(*path)},
                  {{"saveChanges", -2}, {"addToRecentFiles", true}, {"revertIfSame", false}}, true);
        // Reached only if Open did not throw. After a failure the document keeps its linked path
        // and the builder its state.
        host_.Doc().SetLinkedCircuitPath(*path);
        host_.Doc().SetModifiedFlag();
        // The saved GUIDs belong to the previous circuit. They have to go before FillChipList
        // below, which would otherwise look for the old target among the new chips.
        PidCircuitBuilder::Instance().Reset();
    } catch (const Kd20Error& e) {
        ReportAutomationError(e, "Problem opening the circuit file:");
    }
    // Runs after a failure too, because the list was emptied above and must show the circuit that
    // is open now.
    FillChipList();
}

void TargetChipPage::AddChip() {
    AddChipDlg dialog(this);
    if (Feedback().RunDialog(dialog) != QDialog::Accepted)
        return;
    FillChipList();
    // The refill made new items, so the added chip is found again by the name read back from KD20.
    SelectChipByName(dialog.ChipName());
    list_->activateWindow();
    list_->setFocus();
}

void TargetChipPage::DeleteChip() {
    QTreeWidgetItem* row = SelectedRow();
    if (!row)
        return;
    if (PidMessageBox("Delete the chip and all of its components?", kMbYesNo | kMbIconQuestion) !=
        kIdYes)
        return;
    DesignerLink::Instance().BeginUserAction();
    // The chip is identified by tag, which also allows the comparison with the builder's target
    // below. An empty tag means the failure has been reported, and the delete is skipped.
    const std::string guid = ChipGuidAt(row);
    if (!guid.empty()) {
        try {
            const Kd20Object chip = FindChipByTag(guid);
            if (!chip.IsNull()) {
                // Only losing the target itself resets the builder; deleting another chip leaves
                // the built controller's state alone.
                if (guid == PidCircuitBuilder::Instance().TargetChipGuid())
                    PidCircuitBuilder::Instance().Reset();
                chip.Call("IChip", "Delete");
            }
        } catch (const Kd20Error&) {
            // deleting is best effort: the list shows what is left
        }
    }
    FillChipList();
}

bool TargetChipPage::Check() {
    // Clears the choice of an earlier OK. Each early return below then leaves it empty, and
    // Retarget does nothing.
    chosenGuid_.clear();
    QTreeWidgetItem* row = SelectedRow();
    if (!row) {
        PidMessageBox("Please create a new chip, or select a chip from the list.", kMbOk);
        return false;
    }
    DesignerLink::Instance().BeginUserAction();
    const std::string sel = ChipGuidAt(row);
    if (sel.empty())
        return false; // reported: the chip could not be tagged
    PidCircuitBuilder& builder = PidCircuitBuilder::Instance();
    const std::string current = builder.TargetChipGuid();
    if (sel == current)
        return true; // already the target: nothing changes
    try {
        // The chip may have gone since the list was filled. The row text then serves as its name,
        // and the questions about its contents and type are skipped.
        const Kd20Object chosen = FindChipByTag(sel);
        const std::string name = chosen.IsNull() ? row->text(0).toStdString() : NameOf(chosen);
        if (!chosen.IsNull() && chosen.Ref("IChip", "Cams").Get("ICams", "Count").toInt() > 0 &&
            PidMessageBox("Chip " + Quoted(name) +
                              " already contains some circuit components.  KorvanePID\n"
                              "will leave these components in place, but may not have enough "
                              "resources to\nimplement the PID controller.\n\n"
                              "Continue and build new PID controller in chip " +
                              Quoted(name) + "?",
                          kMbYesNo | kMbIconQuestion) != kIdYes)
            return false;
        // The second question is asked only if there is a current target and its chip still
        // exists. With no target, or one already deleted, there are no associations left to break.
        if (!current.empty()) {
            const Kd20Object old = FindChipByTag(current);
            if (!old.IsNull()) {
                const std::string was = NameOf(old);
                if (PidMessageBox("Switching to target chip " + Quoted(name) +
                                      " would cause all associations\nwith the current target "
                                      "chip, " +
                                      Quoted(was) +
                                      ", to be broken.\n\nYou would then not be able to reconnect "
                                      "KorvanePID to the CAMs that are\nin chip " +
                                      Quoted(was) +
                                      " that were generated by KorvanePID.\n\nContinue and build "
                                      "new PID controller in chip " +
                                      Quoted(name) + "?",
                                  kMbYesNo | kMbIconExclamation) != kIdYes)
                    return false;
            }
        }
        // The small chip cannot hold a PID controller: PI instead, silently.
        if (!chosen.IsNull() && chosen.Get("IChip", "ChipType").toInt() == 4 &&
            host_.Doc().GetControllerType() == 3)
            host_.Doc().SetControllerType(1);
    } catch (const Kd20Error& e) {
        ReportAutomationError(e, kLoadHeading);
        return false;
    }
    // Set last, after the questions have been answered with Yes and no call has failed. With
    // current target A and chosen chip B, Retarget will find B here; with A chosen again it finds
    // an empty string.
    chosenGuid_ = sel;
    return true;
}

void TargetChipPage::Retarget() {
    if (chosenGuid_.empty())
        return;
    PidCircuitBuilder& builder = PidCircuitBuilder::Instance();
    // Reset comes before the new GUID is set, because it clears the builder's saved GUIDs. Both
    // must precede UpdateAllViews, so that the rebuild sees the new target and no CAMs of the old
    // chip.
    builder.Reset();
    builder.SetTargetChipGuid(chosenGuid_);
    // Emptied once used, so a second call without a new Check changes nothing.
    chosenGuid_.clear();
    WaitCursor wait;
    host_.UpdateAllViews(nullptr); // rebuilds the controller in the new chip
    host_.Doc().SetModifiedFlag();
}

void TargetChipPage::Cancel() {
    // The target chip was deleted here: the views learn that there is none.
    if (!initialGuid_.empty() && PidCircuitBuilder::Instance().TargetChipGuid().empty()) {
        WaitCursor wait;
        host_.UpdateAllViews(nullptr);
        host_.Doc().SetModifiedFlag();
    }
}

// --- Circuit Update ------------------------------------------------------------------

CircuitUpdatePage::CircuitUpdatePage(CPIDDocHost& host, QWidget* parent)
    : QWidget(parent), host_(host) {
    setWindowTitle("Circuit Update");
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel("Disable automatic update of:"));
    pv_ = new QCheckBox("PV input wire");
    pv_->setObjectName("id1043");
    sp_ = new QCheckBox("SP input wire");
    sp_->setObjectName("id1070");
    out_ = new QCheckBox("Output cell");
    out_->setObjectName("id1042");
    for (QCheckBox* c : {pv_, sp_, out_})
        v->addWidget(c);
    v->addStretch();
    const CPIDDoc& d = host_.Doc();
    // A ticked box means that the automatic update is off, the same sense as the document's flags,
    // so the values pass through without inversion.
    pv_->setChecked(d.GetNoAutoUpdatePvWire());
    sp_->setChecked(d.GetNoAutoUpdateSpWire());
    out_->setChecked(d.GetNoAutoUpdateOutputCell());
}

// The boxes act on the document only here. Cancel does not call it, so changed ticks are then
// dropped.
void CircuitUpdatePage::Apply() {
    host_.Doc().SetNoAutoUpdate(pv_->isChecked() ? 1 : 0, sp_->isChecked() ? 1 : 0,
                                out_->isChecked() ? 1 : 0);
}

// --- the sheet -----------------------------------------------------------------------

CircuitOptionsSheet::CircuitOptionsSheet(CPIDDocHost& host, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Circuit Options");
    auto* v = new QVBoxLayout(this);
    auto* tabs = new QTabWidget;
    // Created without a parent; addTab puts the pages into the tab widget, which then owns them.
    // target_ and update_ are plain pointers for access.
    target_ = new TargetChipPage(host);
    update_ = new CircuitUpdatePage(host);
    tabs->addTab(target_, target_->windowTitle());
    tabs->addTab(update_, update_->windowTitle());
    v->addWidget(tabs);
    // OK and Cancel only: the sheet has no Apply.
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(box, &QDialogButtonBox::accepted, this, &CircuitOptionsSheet::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CircuitOptionsSheet::reject);
    v->addWidget(box);
}

// If Check refuses, the sheet stays open and neither the flags nor the target have changed.
void CircuitOptionsSheet::accept() {
    if (!target_->Check())
        return;
    // The flags first, so that the rebuild in a new target chip follows them.
    update_->Apply();
    target_->Retarget();
    QDialog::accept();
}

// Qt also calls this for the Escape key and the window's close button, so the views learn of a
// lost target on those ways out too.
void CircuitOptionsSheet::reject() {
    target_->Cancel();
    QDialog::reject();
}
