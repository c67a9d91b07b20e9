/*
 * Collects a project name, a target folder and four C file base names on two tabs, then writes a
 * Visual C++ host project into that folder. The project page loads from and saves to the profile,
 * while the C code page works on the output-file record of the shared McuFileCodeOptions.
 * OnGenerate stores both pages first, then runs its checks in order, and the first one that fails
 * ends it with a message box. Only input that passes reaches MfcProjectWriter. Both ways of
 * closing store the same settings, so no exit discards them.
 */
#include "ccode/ui/VisualCppDlg.h"

#include "ccode/ui/ForeignCodeNotice.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cerrno>
#include <filesystem>

#include "ccode/HostProjectWriter.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/ui/McuBrowser.h"
#include "ccode/ui/McuFolderBrowser.h"
#include "ccode/ui/McuOutputSettingsDlg.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/Profile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "VisualCppProject";
constexpr const char* kCaption = "KorvaneDesigner2";

// The parent owns the returned edit and deletes it. The object name makes it reachable through
// findChild.
QLineEdit* Edit(const char* objectName, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    return e;
}

std::string Text(const QLineEdit* e) {
    return e->text().toStdString();
}

// Returns nothing, so OnGenerate can show a message and leave in a single return statement.
void Message(const std::string& text, const char* caption = kCaption, unsigned icon = 0) {
    ShowMessageBox(text, caption, kMbOk | icon);
}

// Forces a stored combo index into the range 0 to count - 1, since the profile may hold a number
// the list no longer has. With three entries, -1 gives 0 and 7 gives 2.
int Clamp(int value, int count) {
    return value < 0 ? 0 : value >= count ? count - 1 : value;
}

// Whether the folder holds a file matching *.<extension>.
bool HasFileWithExtension(const std::string& folder, const std::string& extension) {
    // With the error_code overload a folder that cannot be opened yields the end iterator, so the
    // loop is skipped and the answer is false.
    std::error_code ec;
    // extension() keeps the leading dot, so callers must pass ".sln" and not "sln". The comparison
    // is case-sensitive and subfolders are not searched.
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == extension)
            return true;
    return false;
}

} // namespace

// ------------------------------------------------------------------ project page

VisualCppProjectPage::VisualCppProjectPage(Profile& profile, QWidget* parent)
    : QWidget(parent), m_profile(profile) {
    auto* grid = new QGridLayout(this);
    m_name = Edit("projectName", this);
    m_directory = Edit("directory", this);
    // The text is derived from the base folder and the project name. It is read-only because the
    // next UpdateDirectory would replace anything typed here.
    m_directory->setReadOnly(true);
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("browse");
    m_type = new QComboBox(this);
    m_type->setObjectName("projectType");
    m_type->addItem("MFC Application");
    m_version = new QComboBox(this);
    m_version->setObjectName("studioVersion");
    // The order of these entries matters: their index is what the profile stores and what
    // GetStudioVersion returns.
    m_version->addItems({"Visual C++ 6.0", "Visual C++ .NET 2002", "Visual C++ .NET 2003"});
    m_open = new QCheckBox("Open Visual C++ project after generation.", this);
    m_open->setObjectName("openStudio");
    grid->addWidget(new QLabel("Project Name:", this), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Directory:", this), 1, 0);
    grid->addWidget(m_directory, 1, 1);
    grid->addWidget(browse, 1, 2);
    grid->addWidget(new QLabel("Project Type:", this), 2, 0);
    grid->addWidget(m_type, 2, 1, 1, 2);
    grid->addWidget(new QLabel("VC++ Version:", this), 3, 0);
    grid->addWidget(m_version, 3, 1, 1, 2);
    grid->addWidget(m_open, 4, 0, 1, 3);
    grid->setRowStretch(5, 1);
    connect(m_name, &QLineEdit::textChanged, this, [this] { UpdateDirectory(); });
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    // Has to come after all the widgets exist, because loading fills the combos and the check box
    // and then reads the name edit to build the directory.
    LoadSettings();
}

void VisualCppProjectPage::LoadSettings() {
    m_baseFolder = m_profile.GetProfileString(kSection, "Directory", "");
    m_type->setCurrentIndex(
        Clamp(m_profile.GetProfileInt(kSection, "ProjectType", 0), m_type->count()));
    // A profile without this value selects index 2, the last entry.
    m_version->setCurrentIndex(
        Clamp(m_profile.GetProfileInt(kSection, "StudioVersion", 2), m_version->count()));
    m_open->setChecked(m_profile.GetProfileInt(kSection, "OpenStudio", 1) != 0);
    UpdateDirectory();
}

// Stores the bare base folder, not the folder shown. If the shown text were stored, the project
// name would be appended a second time on the next load. The project name itself is not kept.
void VisualCppProjectPage::SaveSettings() const {
    m_profile.WriteProfileString(kSection, "Directory", m_baseFolder);
    m_profile.WriteProfileInt(kSection, "ProjectType", m_type->currentIndex());
    m_profile.WriteProfileInt(kSection, "StudioVersion", m_version->currentIndex());
    m_profile.WriteProfileInt(kSection, "OpenStudio", m_open->isChecked() ? 1 : 0);
}

// Rebuilds the shown folder on each change of name or base folder. Base "/work" with name "Demo"
// shows "/work/Demo/", and an empty name shows "/work/". Without a base folder the edit is left as
// it is, so at first it stays empty and OnGenerate asks for a folder.
void VisualCppProjectPage::UpdateDirectory() {
    if (m_baseFolder.empty())
        return;
    std::string folder = m_baseFolder;
    // back() needs a non-empty string, which the early return above guarantees.
    if (folder.back() != '/')
        folder += '/';
    const std::string name = GetProjectName();
    if (!name.empty())
        folder += name + "/";
    m_directory->setText(QString::fromStdString(folder));
    // Moves the cursor to the end without selecting, so a path longer than the edit shows its last
    // part, where the project name is.
    m_directory->end(false);
}

void VisualCppProjectPage::OnBrowse() {
    McuFolderBrowser browser(m_baseFolder, "", nullptr);
    // Any result other than OK keeps the previous base folder.
    if (browser.DoModal() != kIdOk)
        return;
    m_baseFolder = browser.GetFolderPath();
    UpdateDirectory();
}

std::string VisualCppProjectPage::GetProjectName() const {
    return Text(m_name);
}

std::string VisualCppProjectPage::GetProjectFolder() const {
    std::string folder = Text(m_directory);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

int VisualCppProjectPage::GetStudioVersion() const {
    const int index = m_version->currentIndex();
    // Every index other than 0 and 1 becomes 2, including the -1 a combo box reports when nothing
    // is selected.
    return index == 0 || index == 1 ? index : 2;
}

bool VisualCppProjectPage::GetOpenStudio() const {
    return m_open->isChecked();
}

// ------------------------------------------------------------------- C code page

VisualCppCCodePage::VisualCppCCodePage(const McuUiContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    auto* layout = new QVBoxLayout(this);
    // Takes the member pointers by reference, so one lambda builds both groups and still fills the
    // four edit fields.
    auto group = [&](const char* title, QLineEdit*& h, const char* hName, QLineEdit*& c,
                     const char* cName) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        h = Edit(hName, box);
        c = Edit(cName, box);
        grid->addWidget(h, 0, 0);
        grid->addWidget(new QLabel(".h", box), 0, 1);
        grid->addWidget(c, 1, 0);
        grid->addWidget(new QLabel(".c", box), 1, 1);
        layout->addWidget(box);
    };
    group("API C Code Files", m_apiH, "apiHeader", m_apiC, "apiSource");
    group("CAM C Code Files", m_modH, "camHeader", m_modC, "camSource");
    auto* buttons = new QHBoxLayout;
    auto* options = new QPushButton("Generation Options...", this);
    auto* functions = new QPushButton("CAM Functions...", this);
    buttons->addWidget(options);
    buttons->addWidget(functions);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connect(options, &QPushButton::clicked, this, [this] {
        // A copy, so that clearing the parent for this one dialog does not change the page's own
        // context.
        McuUiContext context = m_context;
        context.parent = nullptr;
        McuOutputSettingsDlg sheet(context);
        Feedback().RunDialog(sheet);
    });
    connect(functions, &QPushButton::clicked, this, [this] {
        McuUiContext context = m_context;
        context.parent = nullptr;
        McuSettingsDlg dialog(context);
        Feedback().RunDialog(dialog);
    });
    // The edits are filled once, when the page is built. Later changes to the record do not show
    // here, and StoreNames overwrites its four names with the edits' text.
    const McuOutputFiles files = Singleton<McuFileCodeOptions>::Instance().GetOutputFiles();
    m_apiH->setText(QString::fromStdString(files.apiH));
    m_apiC->setText(QString::fromStdString(files.apiC));
    m_modH->setText(QString::fromStdString(files.modH));
    m_modC->setText(QString::fromStdString(files.modC));
}

void VisualCppCCodePage::StoreNames() const {
    McuFileCodeOptions& options = Singleton<McuFileCodeOptions>::Instance();
    // Starts from the current record, so the folder settings kept beside the four names are
    // written back unchanged.
    McuOutputFiles files = options.GetOutputFiles();
    const McuOutputFiles before = files;
    files.apiH = Text(m_apiH);
    files.apiC = Text(m_apiC);
    files.modH = Text(m_modH);
    files.modC = Text(m_modC);
    options.SetOutputFiles(files);
    // Comparing whole records means that a Generate followed by Close with the same names marks
    // the circuit only once.
    if (!(files == before))
        m_context.SetModified(); // the names are saved with the circuit
}

// ------------------------------------------------------------------------ sheet

VisualCppDlg::VisualCppDlg(const McuUiContext& context, Profile& profile)
    : QDialog(context.parent), m_context(context) {
    setWindowTitle("Visual C++ Prototype");
    m_tabs = new QTabWidget(this);
    m_project = new VisualCppProjectPage(profile, m_tabs);
    m_ccode = new VisualCppCCodePage(context, m_tabs);
    m_tabs->addTab(m_project, "Project Settings");
    m_tabs->addTab(m_ccode, "C Code Options");
    auto* generate = new QPushButton("Generate", this);
    auto* close = new QPushButton("Close", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(generate);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    // The notice is optional: a null pointer means there is none, and the layout then starts with
    // the tabs.
    if (QLabel* notice = MakeForeignCodeNotice(this))
        layout->addWidget(notice);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    connect(generate, &QPushButton::clicked, this, [this] { OnGenerate(); });
    connect(close, &QPushButton::clicked, this, [this] { accept(); });
    // Default handler. It is a public member, so it can be replaced after construction without
    // changing OnGenerate.
    openFile = [](const std::string& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    };
}

void VisualCppDlg::StoreAll() {
    m_project->SaveSettings();
    m_ccode->StoreNames();
}

void VisualCppDlg::accept() {
    StoreAll();
    QDialog::accept();
}

// Qt also routes Escape and the window's close button here, so leaving that way stores the
// settings too.
void VisualCppDlg::reject() {
    StoreAll();
    QDialog::reject();
}

void VisualCppDlg::OnGenerate() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor takes the wait cursor off again on each of the returns below, and also when
    // an exception passes through.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Runs before the checks, so the input is kept even when generation stops at one of them.
    StoreAll();

    const std::string name = m_project->GetProjectName();
    const std::string nameError = HostProjectNameError(name);
    if (!nameError.empty())
        return Message(nameError);
    const std::string folder = m_project->GetProjectFolder();
    if (folder.empty())
        return Message("Please specify a project folder.");
    // The comparison is exact, so a name that differs only in case passes.
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        if (c->GetName() == name)
            return Message("The project name cannot be the same as a chip name.");
    std::error_code ec;
    // Makes missing parent folders as well, and reports no error when the directory already
    // exists.
    fs::create_directories(folder, ec);
    // When no error was reported but the path is still not a directory, ENOTDIR supplies the
    // message text.
    if (ec || !fs::is_directory(folder))
        return Message("Could not create project folder: " +
                       ProjectWriter::SystemErrorText(ec ? ec.value() : ENOTDIR));
    if (HasFileWithExtension(folder, ".sln") || HasFileWithExtension(folder, ".dsw"))
        return Message("The project folder already contains files.  Please choose an empty "
                       "directory.");

    // Declared outside the try block because the path is needed again for opening the project.
    std::string projectFile;
    // Turns a writer failure into a message box, since Qt does not support exceptions leaving a
    // slot.
    try {
        MfcProjectWriter writer(folder, name, m_project->GetStudioVersion());
        writer.Write();
        projectFile = writer.GetProjectFilePath();
    } catch (const std::exception& e) {
        return Message(e.what(), kCaption, kMbIconStop);
    }
    // This box appears only when opening is switched off. When the project opens successfully, no
    // message is shown.
    if (!m_project->GetOpenStudio())
        return Message("Project generated successfully.", nullptr);
    // The first test guards the call, since calling an empty std::function throws. An empty
    // handler is reported like a failed open, and the written project stays on disk either way.
    if (!openFile || !openFile(projectFile))
        Message(std::string("The project was generated successfully, but there was a problem\n") +
                "opening it Visual C++.\n\n" +
                "The default application for the following file could not be found or opened:\n" +
                "   " + projectFile + "\n\n" +
                "System Message: " + ProjectWriter::SystemErrorText(0));
}
