/*
 * Edits the target settings of a filter document and lets the user add a chip to the designer
 * program. The sheet holds two pages that work directly on the document: one reads and writes the
 * clock flags of an instance, the other lists, renames, activates and removes instances.
 * ApplyPages runs the clock page before the instance page, and a page reloads from the document
 * when its tab is chosen. Code that fills a widget sets m_filling, so that the widget's own
 * signals are not taken for user input. Designer errors are caught here and either reported or
 * shown as blank columns.
 */
#include "filtertool/ui/TargetDialogs.h"

#include "foundation/RtfMessage.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kfilter {

namespace {
constexpr const char* kCaption = "KorvaneFilter";
constexpr const char* kCommsHeading = "Problem communicating with KorvaneDesigner2: ";
} // namespace

// --- AddChipDlg --------------------------------------------------------------------------------

AddChipDlg::AddChipDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("AddChipDlg");
    setWindowTitle("Add Chip");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName("name");
    m_name->setPlaceholderText("(leave blank for default)");
    m_family = new QComboBox(this);
    m_family->setObjectName("family");
    for (const std::string& f : FamilyNames())
        m_family->addItem(QString::fromStdString(f));
    m_family->setCurrentIndex(3); // "All Families"
    m_type = new QComboBox(this);
    m_type->setObjectName("type");
    form->addRow("Name:", m_name);
    form->addRow("", new QLabel("(leave blank for default)", this));
    form->addRow("Family:", m_family);
    form->addRow("Type:", m_type);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // accept is virtual, so OK runs the override below, which closes the dialog only when the chip
    // was added.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the family list is filled and set, so the types are filled once, by the
    // direct call that follows.
    connect(m_family, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AddChipDlg::FillTypes);
    FillTypes();
}

void AddChipDlg::FillTypes() {
    // The selected part must be read before the list is cleared. It is -1 on the first call, when
    // the list is still empty.
    const int previous = m_type->count() > 0 ? m_type->currentData().toInt() : -1;
    const int family = m_family->currentIndex();
    m_type->clear();
    for (const PartNumberEntry& p : PartNumbersOfFamily(family))
        m_type->addItem(p.name, p.index);
    const int select = DefaultPartIndex(family, previous);
    // findData gives -1 for a part that is not in the list, and max then selects the first entry.
    m_type->setCurrentIndex(std::max(0, m_type->findData(select)));
}

std::vector<int> AddChipDlg::ListedParts() const {
    std::vector<int> parts;
    for (int i = 0; i < m_type->count(); ++i)
        parts.push_back(m_type->itemData(i).toInt());
    return parts;
}

int AddChipDlg::SelectedPart() const {
    // With nothing selected the data is an invalid variant, which converts to 0.
    return m_type->currentData().toInt();
}

void AddChipDlg::accept() {
    // Override cursors are stacked, so both the success path and the error path restore this one,
    // and do so before the dialog closes or a message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const DesignerChip chip =
            Designer().AddChip(m_name->text().trimmed().toStdString(), SelectedPart());
        QApplication::restoreOverrideCursor();
        // Name and guid are stored before closing, so the caller can read them once the dialog
        // reports Accepted.
        m_chipName = chip.name;
        m_chipGuid = chip.guid;
        QDialog::accept();
    } catch (const DesignerError& e) {
        QApplication::restoreOverrideCursor();
        // The dialog stays open for another try.
        Designer().ReportError(e, "Problem adding new chip:");
    }
}

// --- the instance list -----------------------------------------------------------------------------

FilterInstanceListCtrl::FilterInstanceListCtrl(QWidget* parent) : CAutoSizeListCtrl(parent) {
    setObjectName("FilterInstanceList");
    SetColumns({"Name", "Chip", "Clock", "Type"}, {1, 1, 1, 1});
    SetEmptyText("No filter instances");
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    header()->setSectionsMovable(true);
    // Double-click is not an edit trigger, as the instance page uses it to activate an instance.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

// --- the clock page --------------------------------------------------------------------------------

TargetClockPropertyPage::TargetClockPropertyPage(CKorvaneFilterDoc& doc, QWidget* parent)
    : QWidget(parent), m_doc(doc) {
    setObjectName("ClockSettings");
    auto* layout = new QVBoxLayout(this);
    m_instances = new QComboBox(this);
    m_instances->setObjectName("instance");
    m_autoClock = new QCheckBox("Automatically adjust clock dividers", this);
    m_autoClock->setObjectName("autoClock");
    m_fixedSystemClock = new QCheckBox("Do not adjust system clock dividers", this);
    m_fixedSystemClock->setObjectName("fixedSystemClock");
    m_applyAll = new QPushButton("Apply to All Filter Instances", this);
    m_applyAll->setObjectName("applyAll");
    layout->addWidget(m_instances);
    layout->addWidget(m_autoClock);
    layout->addWidget(m_fixedSystemClock);
    layout->addWidget(m_applyAll);
    layout->addStretch(1);
    connect(m_instances, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TargetClockPropertyPage::OnInstanceChosen);
    // clicked is emitted for the user's clicks only, so the setChecked calls in ShowInstance do
    // not reach OnBoxClicked.
    connect(m_autoClock, &QCheckBox::clicked, this, &TargetClockPropertyPage::OnBoxClicked);
    connect(m_fixedSystemClock, &QCheckBox::clicked, this,
            &TargetClockPropertyPage::OnBoxClicked);
    connect(m_applyAll, &QPushButton::clicked, this, &TargetClockPropertyPage::ApplyToAll);
    // Set before OnSetActive, which reads it; a negative active index becomes 0.
    m_shown = std::max(0, doc.GetActiveIndex());
    OnSetActive();
}

void TargetClockPropertyPage::OnSetActive() {
    // Clearing and refilling change the current index, and without this flag OnInstanceChosen
    // would act on each change.
    m_filling = true;
    m_instances->clear();
    for (int i = 0; i < m_doc.GetInstanceCount(); ++i)
        m_instances->addItem(QString::fromStdString(m_doc.GetInstances().GetAt(i).name));
    // The other page may have removed instances: if 4 was shown and 3 remain, the page goes back
    // to the first.
    if (m_shown >= m_doc.GetInstanceCount())
        m_shown = 0;
    m_instances->setCurrentIndex(m_shown);
    m_filling = false;
    // Called directly because the signal was ignored while filling. It reloads the boxes from the
    // document, so ticks not yet applied are lost.
    ShowInstance(m_shown);
}

void TargetClockPropertyPage::ShowInstance(int index) {
    m_shown = index;
    if (index < 0 || index >= m_doc.GetInstanceCount())
        return;
    const ClockData& clock = m_doc.GetInstances().GetAt(index).clockData;
    m_autoClock->setChecked(clock.AutoClock);
    // The box states the opposite of the flag: AutoSysClock false shows a tick. Apply, ApplyToAll
    // and IsChanged invert it in the same way.
    m_fixedSystemClock->setChecked(!clock.AutoSysClock);
    m_fixedSystemClock->setEnabled(clock.AutoClock);
    m_applyAll->setEnabled(false);
    m_modified = false;
}

bool TargetClockPropertyPage::IsChanged() const {
    if (m_shown < 0 || m_shown >= m_doc.GetInstanceCount())
        return false;
    const ClockData& clock = m_doc.GetInstances().GetAt(m_shown).clockData;
    // Compares with the document rather than remembering clicks, so ticking a box and unticking it
    // again counts as unchanged.
    return m_autoClock->isChecked() != clock.AutoClock ||
           m_fixedSystemClock->isChecked() != !clock.AutoSysClock;
}

void TargetClockPropertyPage::OnBoxClicked() {
    // Disabling the second box keeps its tick, and Apply still writes it.
    m_fixedSystemClock->setEnabled(m_autoClock->isChecked());
    const bool changed = IsChanged();
    m_applyAll->setEnabled(changed);
    m_modified = changed;
}

void TargetClockPropertyPage::OnInstanceChosen(int index) {
    // Ignores the changes made while filling and a new choice of the instance already shown.
    if (m_filling || index < 0 || index == m_shown)
        return;
    if (IsChanged()) {
        const int answer = ShowMessageBox("Do you want to apply your changes first?", kCaption,
                                          kMbYesNoCancel | kMbIconExclamation);
        if (answer == kIdCancel) {
            // Cancel puts the old instance back in the box; the flag keeps that from starting this
            // method again.
            m_filling = true;
            m_instances->setCurrentIndex(m_shown);
            m_filling = false;
            return;
        }
        if (answer == kIdYes) {
            // Apply writes to m_shown, which is still the old instance here, so it has to run
            // before ShowInstance. On "No" the changes are dropped when ShowInstance reloads the
            // boxes.
            Apply();
            m_modified = false;
        }
    }
    ShowInstance(index);
}

void TargetClockPropertyPage::Apply() {
    if (m_shown < 0 || m_shown >= m_doc.GetInstanceCount())
        return;
    ClockData& clock = m_doc.GetInstances().GetAt(m_shown).clockData;
    clock.AutoClock = m_autoClock->isChecked();
    clock.AutoSysClock = !m_fixedSystemClock->isChecked();
}

// Copies both flags to the instances at once, without waiting for OK, so cancelling the sheet
// later does not undo it. Other clock data stays as it was.
void TargetClockPropertyPage::ApplyToAll() {
    for (int i = 0; i < m_doc.GetInstanceCount(); ++i) {
        ClockData& clock = m_doc.GetInstances().GetAt(i).clockData;
        clock.AutoClock = m_autoClock->isChecked();
        clock.AutoSysClock = !m_fixedSystemClock->isChecked();
    }
    m_modified = false;
    m_applyAll->setEnabled(false);
}

// --- the filter-instance page --------------------------------------------------------------------

TargetFiltersPropertyPage::TargetFiltersPropertyPage(CKorvaneFilterDoc& doc, QWidget* parent)
    : QWidget(parent), m_doc(doc) {
    setObjectName("FilterInstances");
    auto* layout = new QVBoxLayout(this);
    m_list = new FilterInstanceListCtrl(this);
    m_remove = new QCheckBox("Remove selected instances from KorvaneFilter", this);
    m_remove->setObjectName("remove");
    m_deleteInDesigner =
        new QCheckBox("Delete associated Chips and CAMs in KorvaneDesigner2", this);
    m_deleteInDesigner->setObjectName("deleteInDesigner");
    layout->addWidget(m_list, 1);
    layout->addWidget(m_remove);
    layout->addWidget(m_deleteInDesigner);
    // The second box makes sense only together with removal, so it is enabled and disabled with
    // the first.
    connect(m_remove, &QCheckBox::toggled, m_deleteInDesigner, &QWidget::setEnabled);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const int row = m_list->indexOfTopLevelItem(item);
        // Fill adds the rows in document order, so a row number serves as the instance index.
        if (row >= 0 && row < m_doc.GetInstanceCount()) {
            m_doc.SetActiveFilterInstance(row);
            if (updateAllViews)
                updateAllViews();
        }
    });
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // Only an edit of the name column by the user counts as a rename; changes made by code
        // come with m_filling set.
        if (!m_filling && column == 0)
            OnRenamed(m_list->indexOfTopLevelItem(item), item->text(0));
    });
    m_list->LoadState(Profile(), FilterInstanceListCtrl::kProfileSection);
    OnSetActive();
}

void TargetFiltersPropertyPage::OnSetActive() {
    Fill();
    m_deleteInDesigner->setEnabled(m_remove->isChecked());
}

void TargetFiltersPropertyPage::Fill() {
    m_filling = true;
    m_list->clear();
    FilterDesigner& designer = Designer();
    for (int i = 0; i < m_doc.GetInstanceCount(); ++i) {
        FilterInstance& instance = m_doc.GetInstances().GetAt(i);
        std::string chip = " - ", clock = " - ";
        if (designer.IsLinked() && !instance.chipGuids.empty()) {
            try {
                // The chip name is stored before the clocks are asked for, so if that second call
                // throws, the name still shows and only the clock stays " - ".
                if (std::optional<std::string> name = designer.FindChipName(instance.chipGuids[0])) {
                    chip = *name;
                    const std::vector<DesignerClock> clocks =
                        designer.ChipClocks(instance.chipGuids[0]);
                    const int c = instance.clockData.ChipClock;
                    // The stored clock index may not fit this chip: index 2 with two clocks leaves
                    // " - ".
                    if (c >= 0 && c < int(clocks.size()))
                        clock = clocks[c].name;
                }
            } catch (const DesignerError&) {
                // A lookup that fails leaves " - " in the columns.
            }
        }
        auto* item = new QTreeWidgetItem(
            QStringList{QString::fromStdString(instance.name), QString::fromStdString(chip),
                        QString::fromStdString(clock),
                        QString::fromStdString(InstanceTypeText(instance.filter))});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        m_list->addTopLevelItem(item);
    }
    m_filling = false;
}

void TargetFiltersPropertyPage::OnRenamed(int row, const QString& text) {
    if (row < 0 || row >= m_doc.GetInstanceCount())
        return;
    // The cleaned name goes both to the document and back into the row, so the list shows what was
    // stored. Without the flag, setText would trigger another rename.
    const std::string name = StripInstanceNameCharacters(text.toStdString());
    m_doc.SetInstanceName(name, row);
    m_filling = true;
    m_list->topLevelItem(row)->setText(0, QString::fromStdString(name));
    m_filling = false;
}

// Returns false only when the user cancels the question about deletion; the sheet then stays open
// and nothing has been removed.
bool TargetFiltersPropertyPage::Apply() {
    Profile profile;
    m_list->SaveState(profile, FilterInstanceListCtrl::kProfileSection);
    std::vector<int> rows;
    for (QTreeWidgetItem* item : m_list->selectedItems())
        rows.push_back(m_list->indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    if (m_remove->isChecked() && !rows.empty()) {
        // "No" is the default, so without the designer box the instances are removed from the
        // document only.
        int answer = kIdNo;
        if (m_deleteInDesigner->isChecked()) {
            answer = ShowMessageBox(
                "Are you sure you want to delete all associated Chips and CAMs?\n\n  Select YES "
                "to delete all associated Chips and CAMs and filter instances in "
                "KorvaneFilter.\n  Select NO to only remove filter instances from "
                "KorvaneFilter.\n  Select CANCEL to return to the Advanced Target Options "
                "dialog.",
                kCaption, kMbYesNoCancel | kMbIconExclamation);
            if (answer == kIdCancel)
                return false;
        }
        // Goes from the highest row down, as each removal shifts the rows after it. For rows 1 and
        // 3, removing 1 first would turn 3 into 2.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (*it < 0 || *it >= m_doc.GetInstanceCount())
                continue;
            if (answer == kIdYes) {
                try {
                    // Must come before RemoveFilterInstance, since it needs the instance. A
                    // failure is reported, and the instance is still removed from the document.
                    Designer().DeleteInstance(m_doc.GetInstances().GetAt(*it));
                } catch (const DesignerError& e) {
                    Designer().ReportError(e, kCommsHeading);
                }
            }
            m_doc.RemoveFilterInstance(*it);
        }
        if (m_doc.GetInstanceCount() == 0) {
            ShowMessageBox("All filters have been removed.\n\nA new filter \"filt0\" has been "
                           "created.",
                           kCaption, kMbOk | kMbIconInformation);
            // The document is not left without an instance: a new one is added and made active.
            m_doc.SetActiveFilterInstance(m_doc.AddFilterInstance());
            if (updateAllViews)
                updateAllViews();
        }
    }
    // The old rows no longer match the document. Unticking the boxes keeps the next Apply from
    // removing whatever is selected then.
    Fill();
    m_remove->setChecked(false);
    m_deleteInDesigner->setChecked(false);
    m_deleteInDesigner->setEnabled(false);
    return true;
}

// --- the sheet -------------------------------------------------------------------------------------

TargetPropertySheet::TargetPropertySheet(CKorvaneFilterDoc& doc, QWidget* parent)
    : QDialog(parent) {
    setObjectName("TargetPropertySheet");
    setWindowTitle("Advanced Target Options");
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_clock = new TargetClockPropertyPage(doc, m_tabs);
    m_filters = new TargetFiltersPropertyPage(doc, m_tabs);
    m_tabs->addTab(m_clock, "Clock Settings");
    m_tabs->addTab(m_filters, "Filter Instances");
    layout->addWidget(m_tabs);
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    layout->addWidget(buttons);
    // This reaches the accept override, so OK applies the pages before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &TargetPropertySheet::ApplyPages);
    // Connected after both tabs were added, so building the sheet does not trigger it. Index 0 is
    // the clock page because it was added first.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            m_clock->OnSetActive();
        else
            m_filters->OnSetActive();
    });
    resize(520, 360);
}

bool TargetPropertySheet::ApplyPages() {
    // The clock page comes first because it writes by index, and the instance page may remove
    // instances and shift the indices.
    if (m_clock->IsModified() || m_clock->IsChanged())
        m_clock->Apply();
    return m_filters->Apply();
}

void TargetPropertySheet::accept() {
    // A cancelled deletion makes ApplyPages return false and keeps the sheet open.
    if (ApplyPages())
        QDialog::accept();
}

// --- the target chip of a new instance ---------------------------------------------------------------

void ChooseTargetChipWithDialogs(CKorvaneFilterDoc& doc, QWidget* parent) {
    if (!doc.IsValidIndex(-1))
        return;
    // ChooseTargetChip receives the question as a callback. It yields the guid of the added chip,
    // or nothing when the user declines or leaves the dialog.
    ChooseTargetChip(doc.GetFilterInstance(-1), Designer(), [parent]() -> std::optional<std::string> {
        const int answer = ShowMessageBox(
            "No compatible chips were found in the KorvaneDesigner2 workspace.\n\nWould you like "
            "to select a new chip to target for your filter?",
            kCaption, kMbYesNo | kMbIconQuestion);
        if (answer != kIdYes)
            return std::nullopt;
        AddChipDlg dialog(parent);
        if (Feedback().RunDialog(dialog) != QDialog::Accepted)
            return std::nullopt;
        // Accepted is reached only after AddChipDlg::accept has stored the guid.
        return dialog.GetChipGuid();
    });
}

} // namespace kfilter
