/*
 * Collects the output file names and destination for generated C code, and starts the writer. The
 * constructor builds and connects the widgets, then OnInitDialog fills them from the shared
 * McuFileCodeOptions and keeps that record in m_opened. Generate and Close both go through
 * StoreSettings, which writes the fields back to the options. Close then compares the result with
 * m_opened to decide whether the document is modified. The two further dialogs opened from here
 * get a copy of the context with this dialog as their parent.
 */
#include "ccode/ui/McuWriteCodeDlg.h"

#include "ccode/ui/ForeignCodeNotice.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "ccode/McuFileCodeOptions.h"
#include "ccode/ui/McuBrowser.h"
#include "ccode/ui/McuFolderBrowser.h"
#include "ccode/ui/McuOutputSettingsDlg.h"
#include "foundation/Singleton.h"
#include "foundation/ui/UiFeedback.h"

namespace {

McuFileCodeOptions& Options() {
    return Singleton<McuFileCodeOptions>::Instance();
}

QLineEdit* Edit(const char* objectName, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    return e;
}

// A folder's read-only edit: as wide as its path (up to 60 characters of the
// font), the whole path in its tool tip.
void ShowWholePath(QLineEdit* e) {
    // The edit is also the connection's context, so the lambda cannot outlive it. With an average
    // character of 7 pixels, a 100 pixel path gives a minimum width of 114, and a 700 pixel path
    // is capped at 420 + 14 = 434.
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& path) {
        e->setToolTip(path);
        const QFontMetrics fm(e->font());
        e->setMinimumWidth(std::min(fm.horizontalAdvance(path), 60 * fm.averageCharWidth()) +
                           2 * fm.averageCharWidth());
    });
}

// A base-name row: the edit and its extension label.
QHBoxLayout* NameRow(QLineEdit* edit, const char* extension) {
    // Row and label start without a parent; adding the row to a group box's layout gives them one,
    // so a row must be added to be owned.
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(new QLabel(extension));
    return row;
}

std::string Text(const QLineEdit* e) {
    return e->text().toStdString();
}

} // namespace

McuWriteCodeDlg::McuWriteCodeDlg(const McuUiContext& context)
    : QDialog(context.parent), m_context(context) {
    setWindowTitle("Generate C Code");
    m_apiHeader = Edit("ApiHeader", this);
    m_apiSource = Edit("ApiSource", this);
    m_camHeader = Edit("CamHeader", this);
    m_camSource = Edit("CamSource", this);
    m_circuitDir = Edit("CircuitDirectory", this);
    m_circuitDir->setReadOnly(true);
    m_specifiedDir = Edit("SpecifiedDirectory", this);
    m_specifiedDir->setReadOnly(true);
    // Connected before OnInitDialog sets the paths, so the first texts already set the tool tip
    // and width.
    ShowWholePath(m_circuitDir);
    ShowWholePath(m_specifiedDir);

    auto* api = new QGroupBox("API C Code Files", this);
    auto* apiLayout = new QVBoxLayout(api);
    apiLayout->addLayout(NameRow(m_apiHeader, ".h"));
    apiLayout->addLayout(NameRow(m_apiSource, ".c"));
    auto* cam = new QGroupBox("CAM C Code Files", this);
    auto* camLayout = new QVBoxLayout(cam);
    camLayout->addLayout(NameRow(m_camHeader, ".h"));
    camLayout->addLayout(NameRow(m_camSource, ".c"));

    auto* destination = new QGroupBox("Destination Directory", this);
    auto* destLayout = new QGridLayout(destination);
    m_useCircuit = new QRadioButton("Directory of current circuit file (.kd2 file)", destination);
    m_useCircuit->setObjectName("UseCircuitDirectory");
    m_useSpecified = new QRadioButton("Specify directory", destination);
    m_useSpecified->setObjectName("UseSpecifiedDirectory");
    auto* group = new QButtonGroup(this);
    group->addButton(m_useCircuit);
    group->addButton(m_useSpecified);
    m_browse = new QPushButton("...", destination);
    m_browse->setAutoDefault(false);
    // A small button: the folder takes the row.
    m_browse->setMaximumWidth(m_browse->fontMetrics().horizontalAdvance("...") +
                              4 * m_browse->fontMetrics().averageCharWidth());
    destLayout->addWidget(m_useCircuit, 0, 0, 1, 2);
    destLayout->addWidget(m_circuitDir, 1, 0, 1, 2);
    destLayout->addWidget(m_useSpecified, 2, 0, 1, 2);
    destLayout->addWidget(m_specifiedDir, 3, 0);
    destLayout->addWidget(m_browse, 3, 1);

    auto* generate = new QPushButton("Generate", this);
    generate->setDefault(true);
    auto* close = new QPushButton("Close", this);
    auto* help = new QPushButton("Help", this);
    auto* options = new QPushButton("Generation Options...", this);
    m_camFunctions = new QPushButton("CAM Functions...", this);
    // Push buttons in a dialog are auto-default and would take over Enter when focused. Turning
    // that off here and on the browse button leaves Generate as the default.
    for (QPushButton* b : {close, help, options, m_camFunctions})
        b->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {generate, close, help, options, m_camFunctions})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* files = new QVBoxLayout;
    if (QLabel* notice = MakeForeignCodeNotice(this))
        files->addWidget(notice);
    files->addWidget(api);
    files->addWidget(cam);
    files->addWidget(destination);
    auto* top = new QHBoxLayout(this);
    top->addLayout(files);
    top->addLayout(buttons);

    connect(generate, &QPushButton::clicked, this, &McuWriteCodeDlg::OnGenerate);
    connect(close, &QPushButton::clicked, this, &McuWriteCodeDlg::OnOK);
    connect(m_browse, &QPushButton::clicked, this, &McuWriteCodeDlg::OnBrowse);
    connect(options, &QPushButton::clicked, this, &McuWriteCodeDlg::OnGenerationOptions);
    connect(m_camFunctions, &QPushButton::clicked, this, &McuWriteCodeDlg::OnCamFunctions);
    // One radio button is enough: the two exclude each other, so choosing either toggles this one.
    connect(m_useCircuit, &QRadioButton::toggled, this, &McuWriteCodeDlg::OnDirectoryChoice);
    // The help topics are not part of the program: Help says so.
    connect(help, &QPushButton::clicked, this,
            [this] { ShowMessageBox("No help is available for this dialog.", nullptr, kMbOk); });
    // Must come last, since it fills widgets created above and depends on their connections.
    OnInitDialog();
}

// Keeps everything up to and including the last slash: "/home/a/b.kd2" gives "/home/a/". An
// unsaved circuit, or a path without a slash, falls back to the last folder, and the result is
// empty if that callback is not set either.
std::string McuWriteCodeDlg::GetCircuitDirectory() const {
    const std::string path = m_context.documentPath ? m_context.documentPath() : std::string();
    const std::size_t slash = path.rfind('/');
    if (!path.empty() && slash != std::string::npos)
        return path.substr(0, slash + 1);
    return m_context.lastFolder ? m_context.lastFolder() : std::string();
}

void McuWriteCodeDlg::OnInitDialog() {
    const McuOutputFiles files = Options().GetOutputFiles();
    // Kept for the comparison in OnOK and not updated by later stores.
    m_opened = files;
    m_apiHeader->setText(QString::fromStdString(files.apiH));
    m_apiSource->setText(QString::fromStdString(files.apiC));
    m_camHeader->setText(QString::fromStdString(files.modH));
    m_camSource->setText(QString::fromStdString(files.modC));
    m_specifiedDir->setText(QString::fromStdString(files.specified));
    const std::string circuitDir = GetCircuitDirectory();
    // The error_code form keeps a folder that cannot be created from throwing out of the
    // constructor.
    std::error_code ec;
    if (!circuitDir.empty())
        std::filesystem::create_directories(circuitDir, ec); // shown even when it fails
    m_circuitDir->setText(QString::fromStdString(circuitDir));
    (files.useCircuitDir ? m_useCircuit : m_useSpecified)->setChecked(true);
    // Needed besides the signal: if the specified directory is chosen, m_useCircuit was unchecked
    // already and emits no toggled, which would leave both folder rows enabled.
    OnDirectoryChoice();
}

void McuWriteCodeDlg::OnDirectoryChoice() {
    const bool circuit = m_useCircuit->isChecked();
    m_circuitDir->setEnabled(circuit);
    m_specifiedDir->setEnabled(!circuit);
    m_browse->setEnabled(!circuit);
}

void McuWriteCodeDlg::StoreSettings() {
    McuOutputFiles files;
    files.useCircuitDir = m_useCircuit->isChecked();
    files.specified = Text(m_specifiedDir);
    // The directory in effect is derived from the choice, while the specified folder is stored in
    // either case, so it is still there when the user switches back.
    files.directory = files.useCircuitDir ? Text(m_circuitDir) : Text(m_specifiedDir);
    files.apiH = Text(m_apiHeader);
    files.apiC = Text(m_apiSource);
    files.modH = Text(m_camHeader);
    files.modC = Text(m_camSource);
    Options().SetOutputFiles(files);
}

void McuWriteCodeDlg::OnGenerate() {
    // Stored first because the writer is given no arguments; the names in the fields reach it only
    // through the shared options.
    StoreSettings();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_lastResult = m_writer.OnGenerate();
    QApplication::restoreOverrideCursor();
}

void McuWriteCodeDlg::OnOK() {
    // Against the record as the dialog opened, so that settings stored by a
    // Generate before Close mark the document too.
    const McuOutputFiles& before = m_opened;
    StoreSettings();
    const McuOutputFiles after = Options().GetOutputFiles();
    // The derived directory is left out of the comparison. With the circuit's folder in use it
    // follows the document path, so a difference there need not come from an edit in this dialog.
    if (before.useCircuitDir != after.useCircuitDir || before.apiH != after.apiH ||
        before.apiC != after.apiC || before.modH != after.modH || before.modC != after.modC ||
        before.specified != after.specified)
        m_context.SetModified();
    accept();
}

void McuWriteCodeDlg::OnBrowse() {
    McuFolderBrowser browser(Text(m_specifiedDir), "", this);
    // After a cancel the field keeps its text. The new folder reaches the options only with the
    // next StoreSettings.
    if (browser.DoModal() == kIdOk)
        m_specifiedDir->setText(QString::fromStdString(browser.GetFolderPath()));
}

void McuWriteCodeDlg::OnCamFunctions() {
    McuUiContext context = m_context;
    // Only the copy is changed, so the new window belongs to this dialog while m_context keeps the
    // original parent. The callbacks are copied too, so the inner dialog can still mark the
    // document.
    context.parent = this;
    McuSettingsDlg dialog(context);
    Feedback().RunDialog(dialog);
}

void McuWriteCodeDlg::OnGenerationOptions() {
    McuUiContext context = m_context;
    context.parent = this;
    // The sheet stores its own options when it is accepted, apart from the file names here, which
    // stay unsaved in their fields while it runs.
    McuOutputSettingsDlg sheet(context);
    Feedback().RunDialog(sheet);
}
