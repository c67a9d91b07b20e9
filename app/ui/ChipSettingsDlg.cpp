/*
 * Provides the settings dialogs of the two chip families and the editor that runs them.
 * ChipSettingsSheets builds a dialog with the chip's chopper divisors, loads the settings with
 * SetValues, runs it modally and reads them back with GetValues only when it was accepted. Both
 * dialogs are put together from the same helpers, and tables of option fields link each check box
 * to a member of the settings. Pressing OK passes through accept, which keeps the dialog open
 * while a divisor or delay is refused. The refused field is found by its object name, so these
 * names are part of the logic.
 */
#include "app/ui/ChipSettingsDlg.h"

#include "circuit/chip.h"
#include "foundation/RtfMessage.h"
#include "foundation/ui/UiFeedback.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A master clock from 0.001 to 40000 kHz.
constexpr double kMinMasterKHz = 0.001;
constexpr double kMaxMasterKHz = 40000.0;

QSpinBox* NewSpin(QWidget* parent, const char* name, int min, int max) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(min, max);
    return spin;
}

// A halved divisor's field: any whole number from 1 to the family's largest
// can be typed (OK refuses the odd ones), the arrows and Page Up/Down step
// through the divisors the chip takes: 1, 2, 4, 6 ...
class DivisorSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    // Qt calls this with 1 or -1 step for the arrows and 10 or -10 for the page keys. The spin
    // box's maximum is handed on as the upper limit of the step, and the new value is selected so
    // that typing replaces it.
    void stepBy(int steps) override {
        setValue(StepClockDivisor(value(), steps, maximum()));
        selectAll();
    }
};

QSpinBox* NewDivisor(QWidget* parent, const char* name, const FamilyConstants& family) {
    auto* spin = new DivisorSpinBox(parent);
    spin->setObjectName(name);
    // The lower limit of 1 keeps a divisor of zero from being entered. The upper limit also serves
    // stepBy.
    spin->setRange(1, family.maxClockDivisor);
    return spin;
}

// Whether the sheet refuses OK for the field (null: none to refuse): the user
// is told why and the field is selected for a new value.
bool RefusesField(QDialog* sheet, const char* field, const char* why) {
    if (!field)
        return false;
    ShowMessageBox(why, nullptr, kMbOk | kMbIconExclamation, static_cast<QWidget*>(sheet));
    // The search goes by object name, so the name passed in must equal the one given to the field
    // when it was created. DivisorSpinBox is found too, being a QSpinBox. If no field matches, OK
    // is refused all the same.
    if (auto* spin = sheet->findChild<QSpinBox*>(field)) {
        spin->setFocus(Qt::OtherFocusReason);
        spin->selectAll();
    }
    return true;
}

QLineEdit* NewMasterField(QDialog* dialog) {
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName("masterFrequency");
    // Up to six decimals are accepted, and the range includes both limits. The edit owns the
    // validator.
    auto* validator = new QDoubleValidator(kMinMasterKHz, kMaxMasterKHz, 6, edit);
    // Standard notation rules out exponents such as "1e3".
    validator->setNotation(QDoubleValidator::StandardNotation);
    // The C locale makes the decimal separator a point on every desktop, so the text does not
    // depend on the user's language settings.
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
    return edit;
}

// OK only while the master frequency is a number in its range.
QDialogButtonBox* NewButtons(QDialog* dialog, QLineEdit* master) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // The call through the pointer to QDialog::accept is virtual, so it reaches the override in
    // each dialog and with it the checks of the divisors.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // The signal also comes when setText changes the text, so a frequency loaded by SetValues that
    // is out of range, such as 50000, disables OK until it is corrected.
    QObject::connect(master, &QLineEdit::textChanged, ok,
                     [master, ok] { ok->setEnabled(master->hasAcceptableInput()); });
    return buttons;
}

QComboBox* NewChopper(QWidget* parent, const std::vector<int>& divisors) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName("chopperDivisor");
    // Each entry carries its divisor as item data. SetChopper and Chopper use that number and not
    // the displayed text.
    for (int d : divisors)
        combo->addItem(QString::number(d), d);
    return combo;
}

// Selects the divisor, adding it when the chip's table does not offer it (a
// value read from a file is kept as it stands).
void SetChopper(QComboBox* combo, int divisor) {
    // findData gives -1 when no entry carries the divisor. With 1, 2 and 4 in the list, a value of
    // 3 is appended as the fourth entry and selected at index 3.
    int index = combo->findData(divisor);
    if (index < 0) {
        combo->addItem(QString::number(divisor), divisor);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

int Chopper(const QComboBox* combo) {
    // A combo box without a current entry gives 0 here. SetChopper leaves an entry selected, so
    // SetValues has to come before the value is read.
    return combo->currentData().toInt();
}

std::vector<int> ChopperDivisorsOf(const chip& c) {
    std::vector<int> divisors;
    // The table may list a divisor in several neighbouring rows, and such a run gives one entry:
    // 1, 1, 2, 2, 4 becomes 1, 2, 4. Only neighbours are compared, so equal divisors must stand
    // together in the table to be merged.
    for (const ChopperDivisorEntry& e : c.GetChopperDivisorTable())
        if (divisors.empty() || divisors.back() != e.divisor)
            divisors.push_back(e.divisor);
    return divisors;
}

// The on/off options of a sheet, in the order it shows them.
template <class Settings> struct OptionField {
    const char* name; // the chip's option of that name, and the check box's object name
    const char* text;
    // A pointer to member lets the same templates read and write the flag in either family's
    // settings.
    bool Settings::*member;
};

// A new option needs only a row here: the check box, its loading and its reading all follow from
// the table. Names must be unique within the table, as they are the keys of the map of boxes.
const OptionField<ZephanChipSettings> kZephanOptions[] = {
    {"LowPower", "Low power", &ZephanChipSettings::LowPower},
    {"DINEnable", "Data input (DIN) enabled", &ZephanChipSettings::DINEnable},
    {"CFGFLG_ACTIVATE_Enable", "CFGFLG activate enabled",
     &ZephanChipSettings::CFGFLG_ACTIVATE_Enable},
    {"DOUTCLKEnable", "Data output clock (DOUTCLK) enabled", &ZephanChipSettings::DOUTCLKEnable},
    {"XtalOscEnable", "Crystal oscillator enabled", &ZephanChipSettings::XtalOscEnable},
    {"VMREnable", "VMR enabled", &ZephanChipSettings::VMREnable},
    {"VREFPlusAndMinusEnable", "VREF+ and VREF- enabled",
     &ZephanChipSettings::VREFPlusAndMinusEnable},
};

// Some names also occur in the other family's table. They do not clash, because each dialog has
// its own map of boxes.
const OptionField<NimbChipSettings> kNimbOptions[] = {
    {"VMREnable", "VMR enabled", &NimbChipSettings::VMREnable},
    {"VREFPlusAndMinusEnable", "VREF+ and VREF- enabled",
     &NimbChipSettings::VREFPlusAndMinusEnable},
    {"CFGFLG_ACTIVATE_Enable", "CFGFLG activate enabled",
     &NimbChipSettings::CFGFLG_ACTIVATE_Enable},
    {"WatchdogEnable", "Watchdog enabled", &NimbChipSettings::WatchdogEnable},
    {"UseOffsetNulling", "Use offset nulling", &NimbChipSettings::UseOffsetNulling},
};

// The options group: a check box per option, then the programming mode,
// whose spin box it returns.
template <class Settings, std::size_t N>
QSpinBox* AddOptionsBox(QDialog* dialog, QVBoxLayout* layout,
                        const OptionField<Settings> (&fields)[N],
                        std::map<std::string, QCheckBox*>& boxes) {
    auto* group = new QGroupBox(QObject::tr("Options"), dialog);
    auto* options = new QVBoxLayout(group);
    for (const OptionField<Settings>& f : fields) {
        auto* box = new QCheckBox(QObject::tr(f.text), dialog);
        box->setObjectName(f.name);
        options->addWidget(box);
        // The map is filled here for ShowOptions and TakeOptions, so this function has to run in
        // the constructor before any values are set or read.
        boxes[f.name] = box;
    }
    auto* mode = new QFormLayout();
    // The range is that of one unsigned byte.
    QSpinBox* programmingMode = NewSpin(dialog, "ProgrammingMode", 0, 255);
    mode->addRow(QObject::tr("Programming mode:"), programmingMode);
    options->addLayout(mode);
    layout->addWidget(group);
    return programmingMode;
}

template <class Settings, std::size_t N>
void ShowOptions(const OptionField<Settings> (&fields)[N], const Settings& s,
                 const std::map<std::string, QCheckBox*>& boxes) {
    // The lookup with at throws when a name has no box, so the table must be the one the boxes
    // were made from.
    for (const OptionField<Settings>& f : fields)
        boxes.at(f.name)->setChecked(s.*f.member);
}

template <class Settings, std::size_t N>
void TakeOptions(const OptionField<Settings> (&fields)[N], Settings& s,
                 const std::map<std::string, QCheckBox*>& boxes) {
    // Writes only the members listed in the table and leaves the rest of the settings as they are.
    for (const OptionField<Settings>& f : fields)
        s.*f.member = boxes.at(f.name)->isChecked();
}

} // namespace

// ---- first family ----------------------------------------------------------------

ChipSettingsDlg::ChipSettingsDlg(const std::string& caption,
                                 const std::vector<int>& chopperDivisors, QWidget* parent)
    : QDialog(parent) {
    setObjectName("ChipSettingsDlg");
    setWindowTitle(QString::fromStdString(caption));
    auto* layout = new QVBoxLayout(this);
    // The family supplies the largest divisor, which limits each divisor field of this dialog.
    const FamilyConstants& family = FamilyConstantsOf(ChipFamily::Zephan);

    auto* clocks = new QGroupBox(tr("Clocks"), this);
    auto* form = new QFormLayout(clocks);
    m_master = NewMasterField(this);
    form->addRow(tr("Master clock frequency (kHz):"), m_master);
    // RefusesField searches for the divisor fields by these shared name constants, so a field
    // given another name would not be focused after a refusal.
    m_system = NewDivisor(this, kSystemDivisorField, family);
    form->addRow(tr("System clock divisor:"), m_system);
    for (int i = 0; i < 4; ++i) {
        m_clock[i] = NewDivisor(this, kClockDivisorFields[i], family);
        form->addRow(tr("Clock %1 divisor:").arg(i), m_clock[i]);
    }
    m_chopper = NewChopper(this, chopperDivisors);
    form->addRow(tr("Chopper clock divisor:"), m_chopper);
    layout->addWidget(clocks);

    // Fills m_options, on which SetValues and GetValues rely.
    m_programmingMode = AddOptionsBox(this, layout, kZephanOptions, m_options);
    layout->addWidget(NewButtons(this, m_master));
}

// Spin boxes force a value into their range, so a divisor of 0 is shown as 1. An odd one such as 3
// is in range and shown as it is, but refused on OK. The chopper divisor is kept even when the
// chip does not offer it.
void ChipSettingsDlg::SetValues(const ZephanChipSettings& s) {
    m_master->setText(QString::fromStdString(s.masterFrequency));
    for (int i = 0; i < 4; ++i)
        m_clock[i]->setValue(s.clockDivisor[i]);
    SetChopper(m_chopper, s.chopperDivisor);
    m_system->setValue(s.systemDivisor);
    ShowOptions(kZephanOptions, s, m_options);
    m_programmingMode->setValue(s.ProgrammingMode);
}

void ChipSettingsDlg::accept() {
    // The values are read from the fields afresh at every attempt. Only when no field is refused
    // does the base class close the dialog as accepted.
    if (!RefusesField(this, FirstInvalidDivisor(GetValues()), kInvalidClockDividerText))
        QDialog::accept();
}

ZephanChipSettings ChipSettingsDlg::GetValues() const {
    // Starts from default settings, not from those given to SetValues. A member added to the
    // structure therefore needs a field here, or an accepted edit resets it to its default.
    ZephanChipSettings s;
    s.masterFrequency = m_master->text().toStdString();
    for (int i = 0; i < 4; ++i)
        s.clockDivisor[i] = m_clock[i]->value();
    s.chopperDivisor = Chopper(m_chopper);
    s.systemDivisor = m_system->value();
    TakeOptions(kZephanOptions, s, m_options);
    s.ProgrammingMode = m_programmingMode->value();
    return s;
}

// ---- second family ---------------------------------------------------------------

ChipSettingsDlgNimb::ChipSettingsDlgNimb(const std::string& caption,
                                         const std::vector<int>& chopperDivisors, QWidget* parent)
    : QDialog(parent) {
    setObjectName("ChipSettingsDlgNimb");
    setWindowTitle(QString::fromStdString(caption));
    auto* layout = new QVBoxLayout(this);
    const FamilyConstants& family = FamilyConstantsOf(ChipFamily::Nimb);

    auto* system = new QGroupBox(tr("System clocks"), this);
    auto* form = new QFormLayout(system);
    m_master = NewMasterField(this);
    form->addRow(tr("Master clock frequency (kHz):"), m_master);
    m_sys1 = NewDivisor(this, kSys1DivisorField, family);
    form->addRow(tr("System clock 1 divisor:"), m_sys1);
    m_sys2 = NewDivisor(this, kSys2DivisorField, family);
    form->addRow(tr("System clock 2 divisor:"), m_sys2);
    m_chopper = NewChopper(this, chopperDivisors);
    form->addRow(tr("Chopper clock divisor:"), m_chopper);
    layout->addWidget(system);

    auto* clocksBox = new QGroupBox(tr("Clocks"), this);
    auto* grid = new QGridLayout(clocksBox);
    grid->addWidget(new QLabel(tr("Based on"), this), 0, 1);
    grid->addWidget(new QLabel(tr("Divisor"), this), 0, 2);
    // Row 0 holds the column headings, so clock i stands in row i + 1 and the six clocks fill rows
    // 1 to 6.
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(new QLabel(tr("Clock %1").arg(i), this), i + 1, 0);
        m_base[i] = new QComboBox(this);
        m_base[i]->setObjectName(QString("clockSystemBase%1").arg(i));
        // The order of the two entries matters: index 0 stands for a true clockSystemBase, index 1
        // for false. SetValues and GetValues both depend on it.
        m_base[i]->addItem(tr("System clock 1"));
        m_base[i]->addItem(tr("System clock 2"));
        grid->addWidget(m_base[i], i + 1, 1);
        m_clock[i] = NewDivisor(this, kClockDivisorFields[i], family);
        grid->addWidget(m_clock[i], i + 1, 2);
    }
    auto* delays = new QFormLayout();
    // The delays are plain spin boxes that start at 0, so no delay can be chosen and the arrows
    // move by one. Their upper limit is borrowed from the largest divisor.
    m_delay4 = NewSpin(this, "clock4DelayPeriods", 0, family.maxClockDivisor);
    delays->addRow(tr("Clock 4 delay (periods):"), m_delay4);
    m_delay5 = NewSpin(this, "clock5DelayPeriods", 0, family.maxClockDivisor);
    delays->addRow(tr("Clock 5 delay (periods):"), m_delay5);
    m_clockSetting = NewSpin(this, "clockSetting", 0, 255);
    delays->addRow(tr("Clock setting:"), m_clockSetting);
    // Row 7 is the first one below the six clocks, and the form spans all three columns.
    grid->addLayout(delays, 7, 0, 1, 3);
    layout->addWidget(clocksBox);

    m_programmingMode = AddOptionsBox(this, layout, kNimbOptions, m_options);
    layout->addWidget(NewButtons(this, m_master));
}

void ChipSettingsDlgNimb::SetValues(const NimbChipSettings& s) {
    m_master->setText(QString::fromStdString(s.masterFrequency));
    m_sys1->setValue(s.sys1Divisor);
    m_sys2->setValue(s.sys2Divisor);
    for (int i = 0; i < 6; ++i) {
        // Turns the flag into the entry's index, the reverse of the comparison in GetValues.
        m_base[i]->setCurrentIndex(s.clockSystemBase[i] ? 0 : 1);
        m_clock[i]->setValue(s.clockDivisor[i]);
    }
    m_delay4->setValue(s.clock4DelayPeriods);
    m_delay5->setValue(s.clock5DelayPeriods);
    SetChopper(m_chopper, s.chopperDivisor);
    m_clockSetting->setValue(s.clockSetting);
    m_programmingMode->setValue(s.ProgrammingMode);
    ShowOptions(kNimbOptions, s, m_options);
}

void ChipSettingsDlgNimb::accept() {
    const NimbChipSettings s = GetValues();
    // The delays are checked only after every divisor has passed, so one press of OK brings up at
    // most one message. Both checks use the same set of values read above.
    if (!RefusesField(this, FirstInvalidDivisor(s), kInvalidClockDividerText) &&
        !RefusesField(this, FirstInvalidDelay(s), kInvalidClockDelayText))
        QDialog::accept();
}

NimbChipSettings ChipSettingsDlgNimb::GetValues() const {
    NimbChipSettings s;
    s.masterFrequency = m_master->text().toStdString();
    s.sys1Divisor = m_sys1->value();
    s.sys2Divisor = m_sys2->value();
    for (int i = 0; i < 6; ++i) {
        // Index 0, System clock 1, is stored as true and the other entry as false.
        s.clockSystemBase[i] = m_base[i]->currentIndex() == 0;
        s.clockDivisor[i] = m_clock[i]->value();
    }
    s.clock4DelayPeriods = m_delay4->value();
    s.clock5DelayPeriods = m_delay5->value();
    s.chopperDivisor = Chopper(m_chopper);
    s.clockSetting = m_clockSetting->value();
    s.ProgrammingMode = m_programmingMode->value();
    TakeOptions(kNimbOptions, s, m_options);
    return s;
}

// ---- the program's editor --------------------------------------------------------

bool ChipSettingsSheets::EditZephan(const chip& c, const std::string& caption,
                                    ZephanChipSettings& settings) {
    // The dialog is given the divisors of this chip, so the chopper list can differ between chips
    // of one family.
    ChipSettingsDlg sheet(caption, ChopperDivisorsOf(c), m_parent);
    sheet.SetValues(settings);
    // On Cancel the caller's settings stay untouched, and false tells it that nothing is to be
    // applied.
    if (Feedback().RunDialog(sheet) != QDialog::Accepted)
        return false;
    // The dialog is a local object and still exists after it has closed, so its fields can be read
    // here. The settings are replaced as a whole.
    settings = sheet.GetValues();
    return true;
}

bool ChipSettingsSheets::EditNimb(const chip& c, const std::string& caption,
                                  NimbChipSettings& settings) {
    ChipSettingsDlgNimb sheet(caption, ChopperDivisorsOf(c), m_parent);
    // The values are loaded before the dialog runs, which also brings the OK button in line with
    // the loaded frequency.
    sheet.SetValues(settings);
    if (Feedback().RunDialog(sheet) != QDialog::Accepted)
        return false;
    // Reached only after accept has passed both the divisors and the delays, so refused values do
    // not get to the caller.
    settings = sheet.GetValues();
    return true;
}
