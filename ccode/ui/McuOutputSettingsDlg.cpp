/*
 * Edits the shared McuFileCodeOptions through a tabbed dialog whose pages are filled only when
 * first shown. PageShown runs a page's OnInitDialog once; accept then validates all shown pages
 * before any OnOK stores, so a rejected field stops the sheet before that step. Most fields wait
 * in their widgets until OK, but the reconfiguration page writes to the options while it is open,
 * because one set of fields serves many chips. It therefore takes a snapshot on opening, which
 * reject puts back through OnCancel. The modified mark is set once, after the pages report whether
 * they changed something.
 */
#include "ccode/ui/McuOutputSettingsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cctype>

#include "ccode/McuDisplayManager.h"
#include "ccode/ui/McuCheckView.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"

namespace {

constexpr const char* kMinimumText = "Please enter a value of %1 or greater.";

McuFileCodeOptions& Options() {
    return Singleton<McuFileCodeOptions>::Instance();
}

std::vector<chip*> Chips() {
    return Singleton<ChipManager>::Instance().GetChips();
}

// Accepts a letter or underscore followed by letters, digits or underscores: "_a1" passes, "1a"
// and the empty string fail. The casts to unsigned char are needed because isalpha and isalnum are
// undefined for negative char values.
bool IsAnsiIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// The integer of a field, or a message naming the minimum.
bool IntAtLeast(QLineEdit* edit, int minimum, int& value) {
    // Text that is not an integer leaves ok false and value 0, so it gets the same message as a
    // number that is too small. With a minimum of 8, " 12 " gives 12 and passes, while "7" and
    // "abc" are refused. The field is focused and selected so that typing replaces the bad entry.
    bool ok = false;
    value = edit->text().trimmed().toInt(&ok);
    if (ok && value >= minimum)
        return true;
    ShowMessageBox(QString(kMinimumText).arg(minimum).toStdString(), nullptr,
                   kMbOk | kMbIconExclamation);
    edit->setFocus();
    edit->selectAll();
    return false;
}

QLineEdit* Edit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QLabel* Wrapped(const char* text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

// ---- General ------------------------------------------------------------------------

McuPageGeneral::McuPageGeneral(QWidget* parent) : McuOptionsPage(parent) {
    auto* names = new QGroupBox("Duplicate Names", this);
    auto* n = new QGridLayout(names);
    n->addWidget(Wrapped("To avoid possible naming collisions with existing code, every type, "
                         "constant, variable, and function name may be prepended with a string.",
                         names),
                 0, 0, 1, 2);
    n->addWidget(new QLabel("Prefix all names with", names), 1, 0);
    m_prefix = Edit("Prefix", names);
    n->addWidget(m_prefix, 1, 1);
    auto* ansi = new QGroupBox("ANSI C Compliance", this);
    auto* a = new QGridLayout(ansi);
    a->addWidget(Wrapped("The ANSI C standard guarantees that only the first 31 characters of "
                         "an internal name are significant.",
                         ansi),
                 0, 0, 1, 3);
    m_truncate = new QCheckBox("Truncate names to ", ansi);
    m_truncate->setObjectName("Truncate");
    m_count = Edit("TruncateCount", ansi);
    a->addWidget(m_truncate, 1, 0);
    a->addWidget(m_count, 1, 1);
    a->addWidget(new QLabel("characters.", ansi), 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(names);
    layout->addWidget(ansi);
    layout->addStretch();
    connect(m_truncate, &QCheckBox::toggled, this, &McuPageGeneral::OnTruncateClicked);
}

void McuPageGeneral::OnInitDialog() {
    m_prefix->setText(QString::fromStdString(Options().GetPrefix()));
    m_count->setText(QString::number(Options().GetTruncateCount()));
    m_truncate->setChecked(Options().GetTruncate());
    // Called directly because setChecked emits toggled only when the state changes; a box that was
    // unchecked and stays so would otherwise leave the count field enabled.
    OnTruncateClicked();
}

void McuPageGeneral::OnTruncateClicked() {
    m_count->setEnabled(m_truncate->isChecked());
}

// A prefix that is no C identifier is a warning the user may override with Yes; an empty one means
// no prefix and is not questioned. No is the default button, and anything but Yes returns to the
// field.
bool McuPageGeneral::Validate() {
    const std::string prefix = m_prefix->text().toStdString();
    if (!prefix.empty() && !IsAnsiIdentifier(prefix) &&
        ShowMessageBox("Prefixing functions and variables with \"" + prefix +
                           "\"\nwill not compile under ANSI C.\n\nDo you still wish to continue?",
                       nullptr, kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) {
        m_prefix->setFocus();
        return false;
    }
    int count = 0;
    // The count is checked only while truncation is on, since its field is disabled otherwise and
    // the user could not correct it.
    if (m_truncate->isChecked())
        return IntAtLeast(m_count, 8, count);
    return true;
}

bool McuPageGeneral::OnOK() {
    McuFileCodeOptions& o = Options();
    const std::string prefix = m_prefix->text().toStdString();
    const bool truncate = m_truncate->isChecked();
    const int count = m_count->text().trimmed().toInt();
    // The comparison must come before the setters; afterwards the options would equal the fields
    // and no change would be seen.
    const bool changed =
        prefix != o.GetPrefix() || truncate != o.GetTruncate() || count != o.GetTruncateCount();
    o.SetPrefix(prefix);
    o.SetTruncate(truncate);
    o.SetTruncateCount(count);
    return changed;
}

// ---- Reconfiguration ----------------------------------------------------------------

McuPageReconfig::McuPageReconfig(QWidget* parent) : McuOptionsPage(parent) {
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Show settings for", this), 0, 0);
    m_chips = new QComboBox(this);
    m_chips->setObjectName("Chip");
    layout->addWidget(m_chips, 0, 1);
    m_applyToAll = new QPushButton("Apply To All", this);
    layout->addWidget(m_applyToAll, 0, 2);
    layout->addWidget(new QLabel("Reconfiguration data buffer size (Minimum 8 bytes)", this), 1, 0,
                      1, 3);
    m_initSize = Edit("InitSize", this);
    layout->addWidget(m_initSize, 2, 0);
    layout->addWidget(new QLabel("bytes.", this), 2, 1);
    m_grow = new QCheckBox("Enable automatic growth of the reconfiguration data buffer.", this);
    m_grow->setObjectName("DynamicGrow");
    layout->addWidget(m_grow, 3, 0, 1, 3);
    layout->addWidget(new QLabel("Grow by", this), 4, 0);
    m_growSize = Edit("GrowSize", this);
    layout->addWidget(m_growSize, 4, 1);
    layout->addWidget(new QLabel("bytes.", this), 4, 2);
    layout->setRowStretch(5, 1);
    connect(m_chips, &QComboBox::activated, this, &McuPageReconfig::OnChipSelected);
    connect(m_applyToAll, &QPushButton::clicked, this, &McuPageReconfig::OnApplyToAll);
    connect(m_grow, &QCheckBox::toggled, this, &McuPageReconfig::OnGrowClicked);
}

chip* McuPageReconfig::ChipOfEntry(int index) const {
    // A combo box without a current entry reports index -1, which gives no chip here.
    if (index < 0)
        return nullptr;
    // The entry's own chip (its item data), never a look-up by its text.
    return Singleton<ChipManager>::Instance().FindChipById(m_chips->itemData(index).toInt());
}

void McuPageReconfig::OnInitDialog() {
    for (chip* c : Chips())
        if (c->IsDynamic())
            m_chips->addItem(QString::fromStdString(c->GetName()), c->GetObjectId());
    // Sorting moves each entry together with its item data, so an entry still leads to its own
    // chip although its index no longer follows the order of Chips().
    m_chips->model()->sort(0);
    // Set before ShowSettings runs, because OnGrowClicked keeps the growth field disabled while
    // this is false.
    m_anyChip = m_chips->count() > 0;
    if (m_anyChip) {
        m_chips->setCurrentIndex(0);
        m_applyToAll->setEnabled(m_chips->count() > 1);
        // Showing a chip only reads its settings, so the snapshot taken in the loop below still
        // holds the values from before the first edit.
        ShowSettings(ChipOfEntry(0));
        for (int i = 0; i < m_chips->count(); ++i)
            if (chip* c = ChipOfEntry(i))
                m_snapshot[c->GetObjectId()] = Options().GetReconfigSettings(*c);
        return;
    }
    // The placeholder entry carries no chip id. m_anyChip stays false, which makes Validate pass
    // despite the zeros in the fields and keeps OnOK from storing them.
    m_chips->addItem("<No Chips>");
    m_chips->setCurrentIndex(0);
    m_initSize->setText("0");
    m_growSize->setText("0");
    for (QWidget* w : findChildren<QWidget*>())
        w->setEnabled(false);
}

void McuPageReconfig::ShowSettings(chip* c) {
    if (!c)
        return;
    // Records whose values the fields now hold. OnChipSelected relies on it, as the combo box has
    // already moved to the new entry when that method runs.
    m_shownChip = c->GetObjectId();
    const McuReconfigSettings s = Options().GetReconfigSettings(*c);
    m_initSize->setText(QString::number(s.initSize));
    m_grow->setChecked(s.dynamicGrow);
    m_growSize->setText(QString::number(s.growSize));
    OnGrowClicked();
}

McuReconfigSettings McuPageReconfig::Fields() const {
    McuReconfigSettings s;
    s.initSize = m_initSize->text().trimmed().toInt();
    s.dynamicGrow = m_grow->isChecked();
    s.growSize = m_growSize->text().trimmed().toInt();
    return s;
}

bool McuPageReconfig::Validate() {
    if (!m_anyChip)
        return true;
    int value = 0;
    if (!IntAtLeast(m_initSize, 8, value))
        return false;
    // The growth step is checked only while automatic growth is on; zero is allowed, a negative
    // number is not.
    return !m_grow->isChecked() || IntAtLeast(m_growSize, 0, value);
}

// Stores the fields under the chip they belong to, then loads the newly selected one. It also
// serves as a plain "store the current fields" step for OnOK and OnApplyToAll: there the selected
// and shown chip are the same, so the values are saved and read back.
void McuPageReconfig::OnChipSelected() {
    chip* next = ChipOfEntry(m_chips->currentIndex());
    chip* shown = Singleton<ChipManager>::Instance().FindChipById(m_shownChip);
    if (shown) {
        if (!Validate()) {
            // Returns the list to the chip whose fields are wrong, found by id since names could
            // repeat. The slot is connected to activated, which only user choices emit, so this
            // call does not enter it again.
            m_chips->setCurrentIndex(m_chips->findData(m_shownChip));
            return;
        }
        const McuReconfigSettings fields = Fields();
        // Remembers the change now, because once the values are stored a later comparison in OnOK
        // would find no difference.
        if (!(fields == Options().GetReconfigSettings(*shown)))
            m_changed = true;
        Options().SetReconfigSettings(*shown, fields);
    }
    ShowSettings(next);
}

void McuPageReconfig::OnGrowClicked() {
    m_growSize->setEnabled(m_anyChip && m_grow->isChecked());
}

void McuPageReconfig::OnApplyToAll() {
    // Checked here as well, because OnChipSelected returns nothing and a failure inside it could
    // not stop the overwrite.
    if (!Validate())
        return;
    // The shown chip is stored before the question, so answering Cancel spares the other chips but
    // keeps this one's fields.
    OnChipSelected();
    if (ShowMessageBox("This will overwrite the Reconfiguration Settings for all listed chips.",
                       "C Code Settings", kMbOkCancel | kMbIconExclamation) != kIdOk)
        return;
    const McuReconfigSettings fields = Fields();
    // Each chip is compared before it is overwritten, so applying values that all chips already
    // have does not count as a change.
    for (int i = 0; i < m_chips->count(); ++i)
        if (chip* c = ChipOfEntry(i)) {
            if (!(Options().GetReconfigSettings(*c) == fields))
                m_changed = true;
            Options().SetReconfigSettings(*c, fields);
        }
}

bool McuPageReconfig::OnOK() {
    // The last edited chip has not been stored by a switch of entries, so it is stored here. The
    // sheet has validated the fields by then.
    if (m_anyChip)
        OnChipSelected();
    return m_changed;
}

void McuPageReconfig::OnCancel() {
    // Goes by id and looks each chip up again, so one that no longer exists is skipped. If the
    // page was without chips the map is empty and nothing happens.
    for (const auto& [id, settings] : m_snapshot)
        if (chip* c = Singleton<ChipManager>::Instance().FindChipById(id))
            Options().SetReconfigSettings(*c, settings);
}

// ---- Primary Configuration ----------------------------------------------------------

McuPagePrimary::McuPagePrimary(QWidget* parent) : McuOptionsPage(parent) {
    m_view = new McuCheckView(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
}

void McuPagePrimary::OnInitDialog() {
    Singleton<McuDisplayManager>::Instance().SelectScheme(kMcuSchemeTree, true);
    m_view->SetTitle("Output Primary Configuration Data For:");
    // The chip is passed along with its name, and OnOK asks for the box with the same pair, so the
    // label alone does not have to identify the chip.
    for (chip* c : Chips())
        m_view->AddCheckBox(c->GetName(), Options().GetPrimaryOn(*c) ? 1 : 0, c);
    m_view->SortCheckBoxes();
}

bool McuPagePrimary::OnOK() {
    bool changed = false;
    for (chip* c : Chips()) {
        const bool on = m_view->GetCheck(c->GetName(), c) != 0;
        // Compared with the stored value before SetPrimaryOn replaces it; the leading "changed ||"
        // keeps a difference found for an earlier chip.
        changed = changed || on != Options().GetPrimaryOn(*c);
        Options().SetPrimaryOn(*c, on);
    }
    return changed;
}

// ---- Clocks -------------------------------------------------------------------------

McuPageClocks::McuPageClocks(QWidget* parent) : McuOptionsPage(parent) {
    m_view = new McuCheckView(this);
    m_force = new QCheckBox("Force all chip clocks to be powered up.", this);
    m_force->setObjectName("ForceChipClocksOn");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addWidget(m_force);
}

void McuPageClocks::OnInitDialog() {
    Singleton<McuDisplayManager>::Instance().SelectScheme(kMcuSchemeTree, true);
    m_view->SetTitle("Generate Code to Manage Clocks For:");
    for (chip* c : Chips()) {
        if (c->IsDynamic()) {
            m_view->AddCheckBox(c->GetName(), Options().GetClocksOn(*c) ? 1 : 0, c);
        } else {
            // A chip that is not dynamic is still listed, but unchecked and disabled under a
            // longer label. OnOK passes over it, so its stored clock option is not overwritten
            // with the 0 shown here.
            const std::string label = c->GetName() + "  (Not Reconfigurable)";
            m_view->AddCheckBox(label, 0, c);
            m_view->EnableCheckBox(label, false, c);
        }
        m_chips.push_back(c);
    }
    m_view->SortCheckBoxes();
    m_force->setChecked(Options().GetForceChipClocksOn());
}

bool McuPageClocks::OnOK() {
    bool changed = false;
    for (chip* c : m_chips) {
        // Contains must be tested first: m_chips holds plain pointers from when the page was
        // filled, and the short circuit avoids calling IsDynamic on a chip the manager no longer
        // has.
        if (!Singleton<ChipManager>::Instance().Contains(c) || !c->IsDynamic())
            continue;
        const bool on = m_view->GetCheck(c->GetName(), c) != 0;
        changed = changed || on != Options().GetClocksOn(*c);
        Options().SetClocksOn(*c, on);
    }
    const bool force = m_force->isChecked();
    changed = changed || force != Options().GetForceChipClocksOn();
    Options().SetForceChipClocksOn(force);
    return changed;
}

// ---- the sheet ----------------------------------------------------------------------

McuOutputSettingsDlg::McuOutputSettingsDlg(const McuUiContext& context)
    : QDialog(context.parent), m_context(context) {
    setWindowTitle("C Code Generation Options");
    m_tabs = new QTabWidget(this);
    m_general = new McuPageGeneral;
    m_reconfig = new McuPageReconfig;
    m_primary = new McuPagePrimary;
    m_clocks = new McuPageClocks;
    m_tabs->addTab(m_general, "General");
    m_tabs->addTab(m_reconfig, "Reconfiguration");
    m_tabs->addTab(m_primary, "Primary Configuration");
    m_tabs->addTab(m_clocks, "Clocks");
    // The order must match the tabs, because PageShown and accept use a tab index as an index into
    // m_pages and m_shown.
    m_pages = {m_general, m_reconfig, m_primary, m_clocks};
    m_shown.assign(m_pages.size(), false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &McuOutputSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &McuOutputSettingsDlg::reject);
    connect(m_tabs, &QTabWidget::currentChanged, this, &McuOutputSettingsDlg::PageShown);
    // The first addTab already made page 0 current, before currentChanged was connected, so the
    // first page has to be initialised by hand.
    PageShown(0);
}

void McuOutputSettingsDlg::PageShown(int index) {
    // Returning to a tab must not run OnInitDialog again: it would overwrite unsaved edits and add
    // the chips to the lists a second time. The range test also covers -1, which Qt sends when
    // there is no current tab.
    if (index < 0 || index >= static_cast<int>(m_pages.size()) || m_shown[index])
        return;
    m_shown[index] = true;
    m_pages[index]->OnInitDialog();
}

void McuOutputSettingsDlg::accept() {
    // Validation is a separate pass, so a bad value on a later page is found before an earlier
    // page has stored anything in its OnOK. The offending tab is brought forward, since the field
    // given the focus may be on a hidden page.
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_shown[i] && !m_pages[i]->Validate()) {
            m_tabs->setCurrentIndex(static_cast<int>(i));
            return;
        }
    // In the loop below OnOK stands left of "||" so that it runs for every shown page; the other
    // way round, the first change would keep later pages from storing.
    bool changed = false;
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_shown[i])
            changed = m_pages[i]->OnOK() || changed;
    // Every page that changed an option marks the document.
    if (changed)
        m_context.SetModified();
    QDialog::accept();
}

void McuOutputSettingsDlg::reject() {
    // Pages never shown have no snapshot and changed nothing, so they are left out.
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_shown[i])
            m_pages[i]->OnCancel();
    QDialog::reject();
}
