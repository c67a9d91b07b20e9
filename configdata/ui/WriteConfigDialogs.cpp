/*
 * Turns the tables and rules of the configuration-output model into Qt windows and carries the
 * user's answers back out. FileOptionsDlg keeps a working copy of the options: the ini fills the
 * members, the members fill the controls, and OK takes the controls back into the members before
 * saving them. CWriteConfigDataDlg uses that class twice to obtain its own settings record,
 * unshown during construction and as a nested dialog from its button. Each overridden accept() is
 * the gate of its window: returning without reaching the base class's accept keeps it open.
 */
#include "configdata/ui/WriteConfigDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <filesystem>

#include "configdata/WriteConfigOptions.h"
#include "configdata/vtConfigurationIO.h"
#include "foundation/RtfMessage.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/Folders.h"

namespace {

// The spin controls' range; the check on OK keeps the counts to 0..255.
constexpr int kSpinMax = 4096;

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// ---- FileOptionsDlg -----------------------------------------------------------------

FileOptionsDlg::FileOptionsDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("FileOptionsDlg");
    setWindowTitle(Q(WriteConfigOptions::kDialogCaption));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    for (const WriteConfigOption& o : kWriteConfigOptions) {
        if (!*o.group)
            continue; // ExecuteImmediateFlag has no control
        if (o.index == ChipConfigSettings::headerByteCount ||
            o.index == ChipConfigSettings::trailerByteCount) {
            auto* spin = new QSpinBox(this);
            spin->setObjectName(o.key);
            // The range is wider than what OK takes, so that a typed 300 stays in the field and
            // TakeControls can answer it with a message; a tighter maximum would stop the typing
            // without one.
            spin->setRange(0, kSpinMax);
            grid->addWidget(new QLabel(Q(o.group), this), row, 0);
            grid->addWidget(spin, row++, 1);
            m_counts[o.index] = spin;
            continue;
        }
        auto* box = new QGroupBox(Q(o.group), this);
        auto* boxLayout = new QVBoxLayout(box);
        // An option without a second label is an on/off choice and becomes the check box. There is
        // one pointer for it, which FillControls and TakeControls use without a null test, so the
        // table has to hold exactly one such option.
        if (!*o.label1) {
            m_dummyBytes = new QCheckBox(Q(o.label0), box);
            m_dummyBytes->setObjectName(o.key);
            boxLayout->addWidget(m_dummyBytes);
        } else {
            auto* group = new QButtonGroup(box);
            for (int v = 0; v < 2; ++v) {
                auto* radio = new QRadioButton(Q(v == 0 ? o.label0 : o.label1), box);
                radio->setObjectName(QString("%1%2").arg(o.key).arg(v));
                // The button's id is the option's value, 0 for the first label and 1 for the
                // second; FillControls and TakeControls both rely on this.
                group->addButton(radio, v);
                boxLayout->addWidget(radio);
            }
            m_radios[o.index] = group;
        }
        grid->addWidget(box, row++, 0, 1, 2);
    }
    auto* buttons = new QHBoxLayout;
    auto* restore = new QPushButton(Q(WriteConfigOptions::kRestoreDefaultsText), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    buttons->addWidget(restore);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(restore, &QPushButton::clicked, this, [this] {
        RestoreDefaults();
        FillControls();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    RestoreDefaults();
    FillControls();
}

void FileOptionsDlg::RestoreDefaults() {
    WriteConfigOptions::RestoreDefaults(m_members);
}

// Changes the members only. A caller that shows the dialog must call FillControls afterwards, as
// exec() does.
void FileOptionsDlg::LoadOptions() {
    WriteConfigOptions::Load(Folders::KD20IniPath(), m_members);
}

// A failed write is reported and nothing more: accept() still closes the dialog, and the chosen
// values stay in the members for CopyMembersTo.
void FileOptionsDlg::SaveOptions() {
    const std::string failed = WriteConfigOptions::Save(Folders::KD20IniPath(), m_members);
    if (!failed.empty())
        ShowMessageBox(failed, WriteConfigOptions::kWriteFailedCaption, kMbOk);
}

// Writes just the indexes listed in the table, including the option without a control; other
// entries of the record keep their values.
void FileOptionsDlg::CopyMembersTo(ChipConfigSettings& record) const {
    for (const WriteConfigOption& o : kWriteConfigOptions)
        record[o.index] = m_members[o.index];
}

// Any nonzero member selects the second radio button. A count beyond the spin control's range is
// shown clamped, so 5000 appears as 4096.
void FileOptionsDlg::FillControls() {
    for (auto& [index, group] : m_radios)
        if (QAbstractButton* b = group->button(m_members[index] != 0 ? 1 : 0))
            b->setChecked(true);
    for (auto& [index, spin] : m_counts)
        spin->setValue(m_members[index]);
    m_dummyBytes->setChecked(m_members.IsSet(ChipConfigSettings::includeDummyBytes));
}

// Checks both counts before storing anything, so a false return leaves the members as they were.
bool FileOptionsDlg::TakeControls() {
    // The counts are checked trailer first, with the range message of an
    // integer field.
    for (int index : {ChipConfigSettings::trailerByteCount, ChipConfigSettings::headerByteCount}) {
        QSpinBox* spin = m_counts[index];
        if (spin->value() > ChipConfigSettings::kMaxDummyBytes) {
            ShowMessageBox("Please enter an integer between 0 and 255.", nullptr,
                           kMbOk | kMbIconExclamation);
            spin->setFocus();
            spin->selectAll();
            return false;
        }
    }
    // With no button checked, checkedId() is -1, which is stored as 0.
    for (auto& [index, group] : m_radios)
        m_members[index] = group->checkedId() == 1 ? 1 : 0;
    for (auto& [index, spin] : m_counts)
        m_members[index] = spin->value();
    m_members[ChipConfigSettings::includeDummyBytes] = m_dummyBytes->isChecked() ? 1 : 0;
    return true;
}

// Reads the ini on every run, replacing the defaults from the constructor and anything left from
// an earlier run.
int FileOptionsDlg::exec() {
    LoadOptions();
    FillControls();
    return QDialog::exec();
}

void FileOptionsDlg::accept() {
    if (!TakeControls())
        return;
    SaveOptions();
    QDialog::accept();
}

// ---- CWriteConfigDataDlg ------------------------------------------------------------

QStringList CWriteConfigDataDlg::NameFilters() {
    // Keeps the table's order, because SelectedFilterIndex derives an entry's number from its
    // position here. The text is cut at the first '|'; without one, indexOf gives -1 and left(-1)
    // returns the whole text.
    QStringList filters;
    for (const ConfigFileFilter& f : kConfigFileFilters) {
        const QString text = Q(f.text);
        filters << text.left(text.indexOf('|'));
    }
    return filters;
}

CWriteConfigDataDlg::CWriteConfigDataDlg(const std::string& proposedPath, int lastFormatCode,
                                         QWidget* parent)
    : QFileDialog(parent, Q(ConfigFileDialog::kTitle)) {
    setObjectName("CWriteConfigDataDlg");
    // Qt's own widget dialog is needed here: the options button below is placed in its grid
    // layout, which a native dialog would not show.
    setOption(QFileDialog::DontUseNativeDialog);
    // The overwrite question is asked in accept(), through the feedback.
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    const QStringList filters = NameFilters();
    setNameFilters(filters);
    const int initial = ConfigFileDialog::InitialFilterIndex(lastFormatCode);
    // The index counts from 1, so 3 selects filters[2]; 0 leaves the dialog's own selection.
    if (initial > 0)
        selectNameFilter(filters[initial - 1]);
    const QFileInfo proposed(QString::fromStdString(proposedPath));
    if (!proposedPath.empty()) {
        setDirectory(proposed.absolutePath());
        selectFile(proposed.fileName());
    }
    auto* options = new QPushButton(Q(ConfigFileDialog::kOptionsButtonText), this);
    options->setObjectName("ConfigurationFileOptions");
    // Keeps Enter in the name field from pressing this button instead of Save.
    options->setAutoDefault(false);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(options, grid->rowCount(), 0, 1, grid->columnCount());
    connect(options, &QPushButton::clicked, this, &CWriteConfigDataDlg::OnOptions);

    // This instance is never shown. It fills the settings from the ini, so they are valid even if
    // the options button is never pressed.
    FileOptionsDlg read;
    read.LoadOptions();
    read.CopyMembersTo(m_settings);
}

void CWriteConfigDataDlg::OnOptions() {
    FileOptionsDlg dialog(this);
    Feedback().RunDialog(dialog);
    // After OK or Cancel: Cancel leaves the members as the ini holds them.
    dialog.CopyMembersTo(m_settings);
}

// Returns 0 when the selected filter is not among the entries.
int CWriteConfigDataDlg::SelectedFilterIndex() const {
    const int index = static_cast<int>(NameFilters().indexOf(selectedNameFilter()));
    return index < 0 ? 0 : index + 1;
}

// Depends on m_path, which is empty until accept() has stored the chosen name.
int CWriteConfigDataDlg::GetFormatCode() const {
    return ConfigFileDialog::GetFormatCode(SelectedFilterIndex(), m_path);
}

void CWriteConfigDataDlg::accept() {
    const QStringList files = selectedFiles();
    if (files.isEmpty() || QFileInfo(files.first()).isDir()) {
        QFileDialog::accept(); // into a folder
        return;
    }
    // The extension is added before the existence test, so that the question concerns the file
    // that will be named: "chip" under the KHF filter asks about "chip.khf".
    const std::string path =
        ConfigFileDialog::WithFilterExtension(SelectedFilterIndex(), files.first().toStdString());
    // With the error code, exists() does not throw; a failed lookup counts as no existing file and
    // no question is asked.
    std::error_code ec;
    if (std::filesystem::exists(path, ec) &&
        ShowMessageBox(std::filesystem::path(path).filename().string() +
                           " already exists.\nDo you want to replace it?",
                       ConfigFileDialog::kTitle, kMbYesNo | kMbIconExclamation) != kIdYes)
        return;
    // Stored only after the question is settled, so answering No leaves the earlier path.
    m_path = path;
    // Bypasses QFileDialog::accept, which would process the typed name again, without the added
    // extension. Callers therefore take the path from GetPathName, not from selectedFiles().
    QDialog::accept();
}

// ---- StartAddressDlg ----------------------------------------------------------------

StartAddressDlg::StartAddressDlg(int formatCode, QWidget* parent)
    : QDialog(parent), m_formatCode(formatCode) {
    setObjectName("StartAddressDlg");
    setWindowTitle(Q(StartAddress::kCaption));
    const auto texts = StartAddress::StaticTexts();
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromStdString(texts[0]), this));
    m_edit = new QLineEdit(Q(StartAddress::kInitialText), this);
    m_edit->setObjectName("StartAddressEdit");
    m_edit->setMaxLength(StartAddress::kMaxTextLength);
    row->addWidget(m_edit);
    row->addWidget(new QLabel(QString::fromStdString(texts[1]), this));
    layout->addLayout(row);
    // Texts 0 and 1 stand before and after the edit field; 2 to 4 follow as lines below it.
    for (int i = 2; i < 5; ++i)
        layout->addWidget(new QLabel(QString::fromStdString(texts[static_cast<std::size_t>(i)]), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_edit->selectAll();
    m_edit->setFocus();
}

void StartAddressDlg::accept() {
    // Each attempt overwrites the address, and a refused one empties it, so Address() holds a
    // value only after a successful OK. The test below is for presence, not for zero: an accepted
    // address of 0 closes the dialog.
    m_address = StartAddress::Accept(m_edit->text().toStdString(), m_formatCode);
    if (!m_address) {
        Feedback().Beep();
        return;
    }
    QDialog::accept();
}

// ---- DisplayConfigData --------------------------------------------------------------

DisplayConfigData::DisplayConfigData(const std::string& text, QWidget* parent) : QDialog(parent) {
    setObjectName("DisplayConfigData");
    setWindowTitle(QString::fromStdString(TransmitDisplayCaption()));
    auto* layout = new QVBoxLayout(this);
    auto* edit = new QPlainTextEdit(this);
    edit->setObjectName("ConfigDataText");
    edit->setReadOnly(true);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setFont(QFont("Monospace"));
    QString shown = QString::fromStdString(text);
    // Reduces CR LF line ends to LF before the text reaches the edit.
    shown.remove('\r');
    edit->setPlainText(shown);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    resize(520, 480);
    edit->setFocus();
    // Done after the text is set and the window sized, so that a long text opens at its last
    // lines.
    edit->moveCursor(QTextCursor::End);
    edit->ensureCursorVisible();
}
