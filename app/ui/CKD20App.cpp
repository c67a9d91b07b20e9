#include "app/ui/CKD20App.h"

#include "app/ui/CKD20Doc.h"
#include "app/ui/ChipCommands.h"
#include "app/ui/CommandRules.h"
#include "app/ui/CKD20View.h"
#include "app/ui/EditCommands.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CamLibraryUi.h"
#include "app/ui/CCodeUi.h"
#include "app/ui/CamCommandsUi.h"
#include "app/ui/ChecksUi.h"
#include "app/ui/ConfigurationUi.h"
#include "app/ui/CrashDlg.h"
#include "app/ui/SimulationUi.h"
#include "app/ui/StateDrivenUi.h"
#include "app/ui/KD20Commands.h"
#include "app/ui/PreferenceSheet.h"
#include "app/ui/StartupDialogs.h"
#include "app/ui/ToolsMenu.h"

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamDialog.h"
#include "cam/CamHelp.h"
#include "cam/ui/CamDialogWindow.h"
#include "ccode/ModelServices.h"
#include "configdata/ChipConfigData.h"
#include "configdata/SerialPorts.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/Version.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/GuardedApplication.h"
#include "foundation/ui/SplashScreen.h"
#include "foundation/ui/UiFeedback.h"
#include "foundation/ui/Unattended.h"
#include "platform/AtomicFile.h"
#include "platform/CrashSignals.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Profile.h"
#include "router/Router.h"
#include "simulator/ui/oScopeWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <ctime>
#include <filesystem>

using namespace kd20;

namespace {

CKD20App* g_app = nullptr;
constexpr const char* kCaption = "KorvaneDesigner2";
// The report that a crash leaves in the log folder, and the autosave's interval.
constexpr const char* kLastCrashReport = "LastCrash.txt";
constexpr int kAutosaveMs = 30000;
// The boxes that nobody could answer, in the log folder.
constexpr const char* kAutomationMessagesLog = "automation_messages.txt";

std::string RecoveryPath() {
    return Folders::RecoveryFolder() + "Recover.kd2";
}

// Help Topics: the contents page of KD20's help (the folder "help/" beside the
// program) with the desktop's handler; the user is told when it cannot open.
void ShowHelpContents() {
    ShowHelpPage("KD20_Contents.html");
}

// The autosave of a KD20 that ended without closing becomes the recovery file
// (or goes, when a recovery file is there already).
void AdoptLeftoverAutosaves() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Folders::RecoveryFolder(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Autosave-", 0) != 0 || entry.path().extension() != ".kd2")
            continue;
        const long pid = std::atol(name.c_str() + 9);
        if (pid <= 0 || pid == static_cast<long>(getpid()) ||
            (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH))
            continue;
        if (!std::filesystem::exists(RecoveryPath()))
            std::filesystem::rename(entry.path(), RecoveryPath(), ec);
        else
            std::filesystem::remove(entry.path(), ec);
    }
}

// The router's messages: a box captioned "KorvaneDesigner2" with OK.
class BoxRouterNotifier : public router::RouterNotifier {
public:
    void Notify(const router::RouterMessage& message) override {
        ShowMessageBox(message.text, kCaption,
                       kMbOk |
                           (message.kind == router::RouterMessageKind::Error ? kMbIconStop
                                                                             : kMbIconExclamation));
    }
};
BoxRouterNotifier g_routerNotifier;

std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

} // namespace

static void InitKD20Resources() {
    Q_INIT_RESOURCE(kd20);
}

CKD20App::CKD20App() {
    InitKD20Resources();
    g_app = this;
}

CKD20App::~CKD20App() {
    if (g_app == this)
        g_app = nullptr;
    if (CKD20View::GetActiveView() == View())
        CKD20View::SetActiveView(nullptr);
    InstallUiFeedback(nullptr);
}

CKD20App* CKD20App::Instance() {
    return g_app;
}

CKD20View* CKD20App::View() const {
    return m_frame ? m_frame->GetView() : nullptr;
}

std::string CKD20App::GetProgramFolder() const {
    return Folders::ProgramFolder();
}
std::string CKD20App::GetCircuitsFolder() const {
    return Folders::CircuitsFolder();
}
std::string CKD20App::GetLogFolder() const {
    return Folders::LogFolder();
}
std::string CKD20App::GetLibrariesFolder() const {
    return Folders::LibrariesFolder();
}
std::string CKD20App::GetLastFolder() const {
    return m_docManager->GetLastFolder();
}
void CKD20App::SetLastFolder(const std::string& folder) {
    m_docManager->SetLastFolder(folder);
}

// Step 1: the services of the program.
void CKD20App::InitServices() {
    SelectProgramVersion(ProgramId::KD20);
    QApplication::setApplicationName(QString::fromStdString(GetAppProductName()));
    QApplication::setOrganizationName("Korvane");
    m_testMode = TestModeFromEnvironment();
    InstallUiFeedback(m_testMode.get()); // null: the real dialogs
    m_profile = std::make_unique<Profile>();
    m_docManager = std::make_unique<DocumentManager>(*m_profile);
    LoadIgnoredMessages(Folders::KD20IniPath());
}

// What the model code asks of the program: every part of the model services
// (ccode/ModelServices.h, which says in which order they go in), then the windows
// that the model code opens.
void CKD20App::InstallModelServices() {
    ModelServiceOptions services;
    services.parts = ModelPart::Routing | ModelPart::ChipServices | ModelPart::CCode |
                     ModelPart::StateDriven | ModelPart::Probes | ModelPart::SimulatorModels |
                     ModelPart::DesignChecks;
    services.routerDiagnostics = m_commandLine.routerdiagnostics;
    services.routerNotifier = &g_routerNotifier;
    services.documentPath = [this] { return m_doc ? m_doc->GetPathName() : std::string(); };
    services.lastFolder = [this] { return GetLastFolder(); };
    services.markModified = [this] {
        if (m_doc)
            m_doc->SetModifiedFlag(true);
    };
    services.chipPreference = [this] {
        ChipPreference p;
        p.useCRC16 = m_preferences.chip.useCRC16;
        p.fifthValue = m_preferences.chip.offsetNullingDefault;
        return p;
    };
    services.iniPath = [] { return Folders::KD20IniPath(); };
    // A download to a KV642R4 position of a board whose banner says "DVK
    // Version:" (or of the USB board) carries that part's identification.
    services.hasBoardBanner = [this] {
        return m_configuration && m_configuration->Commands().HasBoardBanner();
    };
    ::InstallModelServices(std::move(services));
    // The state-driven dialog's page of C naming options.
    InstallStateDrivenServices(*this);
    // A CAM's parameter dialog and its documentation.
    InstallCamDialogs();
}

bool CKD20App::InitInstance(const std::vector<std::string>& args) {
    InitServices();
    m_commandLine = CommandLineParser{};
    m_commandLine.Parse(args);

    // Steps 3 and 4: the folders, and the error logs of the last run.
    for (const std::string& f : {Folders::LogFolder(), Folders::RecoveryFolder(),
                                 Folders::DataFolder(), Folders::CircuitsFolder()})
        Folders::EnsureFolder(f);
    DeleteErrorLogs(Folders::LogFolder());
    // No box waits while nobody can see it: a KD20 started for automation until a client
    // shows its window, any KD20 whose window a client hid (and every bus call, Unattended.h).
    SetUnattendedLog(Folders::LogFolder() + kAutomationMessagesLog);
    SetWindowHiddenTest([this] {
        return (m_commandLine.runAutomated || m_initialised) && !IsMainWindowVisible();
    });

    // Step 5: the crash catch and the crash report.
    GuardedApplication::SetCatching(!m_commandLine.nocrashhandler);
    if (!m_commandLine.nocrashhandler)
        InstallCrashHandling();

    // Step 6: registration of the automation service: end here.
    if (m_commandLine.regserver || m_commandLine.unregserver) {
        if (m_automation)
            m_automation->UpdateRegistration(m_commandLine.regserver, m_commandLine.unregserver);
        return false;
    }

    // Without a port setting the downloads start on the machine's first serial port.
    m_preferences.findSerialPort = [] { return FirstSerialPort(); };
    m_preferences.LoadAll(Folders::KD20IniPath());
    m_tools = std::make_unique<ToolsMenu>();
    m_tools->LoadToolDefaults(Folders::KD20IniPath(),
                              [this] { return m_preferences.SaveAll(Folders::KD20IniPath()); });
    InstallModelServices();
    if (m_automation)
        m_automation->Start();

    // Step 8: the recovery offer.
    if (!m_commandLine.runAutomated)
        AdoptLeftoverAutosaves();
    const std::string recovery = RecoveryPath();
    bool openRecovery = false;
    if (!m_commandLine.runAutomated && std::filesystem::exists(recovery)) {
        m_recoveryPresent = true;
        const int answer =
            ShowMessageBox("KorvaneDesigner2 has detected a recovery file.\n\nOpen the recovery?",
                           kCaption, kMbYesNo | kMbIconQuestion);
        openRecovery = answer == kIdYes;
    }

    // Step 9: the splash screen.
    if (m_commandLine.showSplash)
        ShowSplashScreen();
    // Step 10: the one-time index of the CAM libraries.
    InstallCamLibrary(*this);

    // Steps 11 and 12: document, frame and view; the default-chip flag.
    AddDocumentTemplate();
    SetPlaceDefaultChips(!m_commandLine.runAutomated);

    // Step 13: the shell command. The recovery opens as an untitled document,
    // so that Save asks for a name instead of writing into the Recovery folder.
    bool ok = true;
    if (openRecovery) {
        ok = m_doc->OpenAsUntitled(recovery);
        m_recoveryOpened = ok;
        if (!ok)
            ok = m_doc->OnFileNew();
    } else if (m_commandLine.shellCommand == ShellCommand::FileOpen) {
        ok = m_doc->OpenDocumentFile(m_commandLine.fileName);
    } else {
        ok = m_doc->OnFileNew();
    }
    if (!ok) {
        HideSplashScreen();
        return false;
    }

    // Step 14.
    SetPlaceDefaultChips(true);
    HideSplashScreen(m_frame.get());

    // Step 15.
    FinishMainWindow();

    // Step 17: other programs find this KD20 on the session bus.
    if (m_automation)
        m_automation->Publish(m_commandLine.runAutomated);

    // Step 18: the recovery file moves aside under a time-stamped name.
    if (m_recoveryPresent)
        MoveRecoveryAside(Folders::RecoveryFolder(), LocalNow());
    m_initialised = true;
    return true;
}

void CKD20App::AddDocumentTemplate() {
    m_commands = std::make_unique<CommandTable>();
    m_commands->DefineAll(CommandSpecs());
    m_doc = std::make_unique<CKD20Doc>(*m_profile, *m_docManager);
    m_frame = std::make_unique<CMainFrame>(*m_commands, *m_profile);
    m_frame->SetDocument(m_doc.get());
    m_doc->SetView(m_frame->GetView());
    CKD20View* view = m_frame->GetView();
    view->SetPreferences(&m_preferences);
    view->SetCommandRunner([this](int id) { return m_commands->Execute(id); });
    m_commands->SetRouter([view](int id) { return view->RouteCommand(id); });
    m_doc->showMainWindow = [this] {
        m_frame->show();
        m_frame->raise();
        m_frame->activateWindow();
    };
    CKD20View::SetActiveView(m_frame->GetView());
    m_configuration = std::make_unique<ConfigurationUi>(*this);
    // In the test mode a board may be emulated on a pseudo-terminal, which has
    // no modem lines: such a port counts as ready (a real port's lines are read).
    if (m_testMode)
        m_configuration->SerialTransport().SetOptions({true});
    m_simulation = std::make_unique<SimulationUi>(*this);
    m_ccode = std::make_unique<CCodeUi>(*this);
    m_checks = std::make_unique<ChecksUi>(*this);
    m_frame->onDeactivated = [this] {
        if (m_configuration)
            m_configuration->ClosePort();
    };
    BindCommands();
}

void CKD20App::BindCommands() {
    CommandTable& c = *m_commands;
    BindEditCommands(c, *this); // Delete, Select All, the chip commands
    BindChipCommands(c, *this); // Active Chip Settings
    c.SetHandler(ID_FILE_NEW, [this] { m_doc->OnFileNew(); });
    // New - Autoplace: File New, whose new circuit gets the board's chips.
    c.SetHandler(ID_NEW_AUTOPLACE, [this] {
        CKD20View* view = View();
        if (!view)
            return;
        view->boardChipNames = [this] {
            return m_configuration->Commands().GetBoardChipNames();
        };
        view->SetAutoplace(true);
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_commands->Execute(ID_FILE_NEW);
                // A File New answered with Cancel leaves the next one alone.
                if (CKD20View* v = View())
                    v->SetAutoplace(false);
            },
            Qt::QueuedConnection);
    });
    c.SetHandler(ID_FILE_OPEN, [this] { m_doc->OnFileOpen(); });
    c.SetHandler(ID_FILE_SAVE, [this] { m_doc->DoFileSave(); });
    c.SetHandler(ID_FILE_SAVE_AS, [this] { m_doc->DoSave(std::string()); });
    c.SetHandler(ID_APP_EXIT, [this] { m_frame->close(); });
    // Help > Help Topics: the contents page of the help beside the program.
    c.SetHandler(ID_HELP_TOPICS, [] { ShowHelpContents(); });
    c.SetHandler(ID_APP_ABOUT, [this] {
        CAboutDlg about(m_frame.get());
        Feedback().RunDialog(about);
    });
    for (int i = 0; i < 4; ++i)
        c.SetHandler(ID_FILE_MRU_FILE1 + i, [this, i] { OpenRecentFile(i); });
    c.SetHandler(ID_PREFERENCES, [this] { ShowPreferences(); });
    for (int i = 0; i < 10; ++i)
        c.SetHandler(
            ID_TOOL_ITEM_0 + i, [this, i] { m_tools->RunTool(i); },
            [this, i] {
                return CommandState{true, false, QString::fromStdString(m_tools->MenuText(i))};
            });
    c.SetHandler(ID_ZOOM_IN, [this] { View()->ZoomIn(); });
    c.SetHandler(ID_ZOOM_OUT, [this] { View()->ZoomOut(); });
    c.SetHandler(ID_END_STATE, [this] { View()->EndCurrentState(); });
    c.SetHandler(ID_REFRESH, [this] {
        View()->setFocus();
        View()->InvalidateSheet();
    });
    c.SetHandler(ID_REVERT, [this] {
        if (ShowMessageBox("Lose all changes since the last save?", kCaption,
                           kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes)
            m_doc->RevertToSaved();
    });
    c.SetHandler(
        ID_SHOW_WELCOME_PAGE,
        [this] { SetShowStartupPopup(*m_profile, !GetShowStartupPopup(*m_profile)); },
        [this] {
            return CommandState{true, GetShowStartupPopup(*m_profile), std::nullopt};
        });
    // Undo and redo do not exist in the system: disabled with their texts.
    c.SetHandler(
        ID_EDIT_UNDO, [] {},
        [] {
            return CommandState{false, false, QString("Undo Unavailable")};
        });
    c.SetHandler(
        ID_EDIT_REDO, [] {},
        [] {
            return CommandState{false, false, QString("Redo Unavailable")};
        });
    m_configuration->Bind(c);
    m_simulation->Bind(c);
    m_ccode->Bind(c);
    BindCamCommands(c, *this); // the windows of the CAMs' own commands
    BindStateDrivenCommands(*this, c);
    m_checks->Bind(c);
    ApplyCommandRules(c, *this);
    connect(&c, &CommandTable::commandExecuted, this, [this] { m_commands->UpdateStates(); });
    // A selection made with the mouse, data put on the clipboard by another
    // program: the shortcuts and the toolbar follow at once.
    c.UpdateStatesOnInput();
    c.UpdateStates();
}

void CKD20App::ShowPreferences() {
    // The Port page opens the ports itself.
    m_configuration->ClosePort();
    PreferenceSheetServices services;
    vtConfigurationIO& io = m_configuration->PortObject();
    services.usbPorts = [&io] {
        std::vector<USBPort> ports;
        if (!io.GetUsbTransport())
            return ports;
        USBsys usb(*io.GetUsbTransport(), io.UsbBoards());
        ports = usb.EnumerateUsbPorts();
        for (USBPort& p : ports) {
            const int handle = usb.OpenDevice(p.linkName);
            p.status = handle != USBsys::kInvalidHandle ? kUsbPortAvailableText
                                                        : kUsbPortUnavailableText;
            if (handle != USBsys::kInvalidHandle)
                usb.CloseDevice(handle);
        }
        return ports;
    };
    services.statusText = [this](const std::string& text) {
        if (View())
            View()->SetStatusText(text, true);
    };
    // The hidden colour editor: only with the cursor at the screen's origin, the
    // window maximized and a circuit on the clipboard.
    services.colourEditorAllowed = [this] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return QCursor::pos() == QPoint(0, 0) && m_frame->isMaximized() && data &&
               data->hasFormat("application/x-korvanedesigner2-data");
    };
    const IniFile ini(Folders::KD20IniPath());
    services.revealPhrase =
        ini.GetString(kMakerSection, kColourRevealPhraseKey, kDefaultColourRevealPhrase);
    services.hidePhrase =
        ini.GetString(kMakerSection, kColourHidePhraseKey, kDefaultColourHidePhrase);
    services.rebuildSymbols = [this] {
        const CAMManager& cams = Singleton<CAMManager>::Instance();
        for (auto it = cams.Begin(); it != cams.End(); ++it)
            (*it)->SetUpSymbol(1, View() ? View()->GetZoom() : 1.0);
    };
    services.repaint = [this] {
        if (View())
            View()->InvalidateSheet();
    };
    {
        CPreferenceSheet sheet(m_preferences, std::move(services), m_frame.get());
        Feedback().RunDialog(sheet);
    }
    // What Apply or OK stored reaches the sheet's model: new wires and nets,
    // new chips, the painter's colours.
    if (View())
        View()->SetPreferences(&m_preferences);
}

void CKD20App::OpenRecentFile(int index) {
    const std::vector<std::string> files = m_doc->GetRecentFiles();
    if (index < static_cast<int>(files.size()))
        m_doc->OpenDocumentFile(files[index]);
}

void CKD20App::RebuildMenus() {
    m_frame->BuildMenuBar();
    if (m_frame->ToolsMenu())
        m_tools->Build(Folders::KD20IniPath(), *m_frame->ToolsMenu(), *m_commands);
    m_commands->UpdateStates();
}

void CKD20App::FinishMainWindow() {
    RebuildMenus();
    const int showCmd = m_frame->RestoreWindowPlacement();
    if (!m_commandLine.runAutomated) {
        m_frame->show();
        m_frame->ShowWithCommand(showCmd);
        if (GetShowStartupPopup(*m_profile) &&
            m_commandLine.shellCommand == ShellCommand::FileNew && !m_recoveryOpened)
            ShowStartupChoice();
    }
    m_frame->setAcceptDrops(true);
    m_autosaveTimer = new QTimer(this);
    connect(m_autosaveTimer, &QTimer::timeout, this, [this] { Autosave(); });
    m_autosaveTimer->start(kAutosaveMs);
}

std::string CKD20App::AutosavePath() const {
    return Folders::RecoveryFolder() + "Autosave-" + std::to_string(static_cast<long>(getpid())) +
           ".kd2";
}

void CKD20App::Autosave() {
    std::error_code ec;
    if (!m_doc || !View() || !m_doc->IsModified()) {
        std::filesystem::remove(AutosavePath(), ec);
        return;
    }
    // The autosave is no save of the circuit: the document stays modified.
    View()->SaveCircuit(AutosavePath());
    View()->GetSheet().SetModifiedFlag(true);
}

void CKD20App::InstallCrashHandling() {
    FatalSignalSetup setup;
    setup.reportPath = Folders::LogFolder() + kLastCrashReport;
    setup.reportHeader = ReportHeaderStart();
    setup.programName = std::filesystem::path(Folders::ProgramFileName()).filename().string();
    setup.autosavePath = AutosavePath();
    setup.recoveryPath = RecoveryPath();
    const std::string reporter = Folders::ProgramFolder() + "KD20Report";
    if (access(reporter.c_str(), X_OK) == 0)
        setup.reporterProgram = reporter;
    InstallFatalSignalHandler(setup);
    crashDialog = [this](const std::string& description) { ShowCrashDialog(description); };
}

void CKD20App::ShowCrashDialog(const std::string& description) {
    // The recovery is the last autosave: nothing more is written after a failure
    // (the dialog's own event loop must not run the autosave again).
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    std::error_code ec;
    if (std::filesystem::exists(AutosavePath()))
        std::filesystem::rename(AutosavePath(), RecoveryPath(), ec);
    CrashDialogSetup setup;
    setup.header = BuildReportHeader(description);
    setup.logFolder = Folders::LogFolder();
    setup.reportHost =
        IniFile(Folders::KD20IniPath()).GetString(kMakerSection, kCrashReportHostKey, "");
    WriteFileAtomically(setup.logFolder + kLastCrashReport, setup.header);
    setup.onClose = [this] {
        if (m_doc)
            m_doc->SetModifiedFlag(false);
        if (m_frame)
            m_frame->hide();
    };
    CrashDlg dialog(std::move(setup), m_frame.get());
    Feedback().RunDialog(dialog);
}

void CKD20App::ShowStartupChoice() {
    int result = 0;
    {
        StartupDialog dialog(*m_profile, m_frame.get());
        result = Feedback().RunDialog(dialog);
    }
    if (result != QDialog::Accepted)
        return;
    switch (GetUserChipChoice(*m_profile)) {
    case 1:
        ShowMessageBox("The tutorial is not installed with this version of KorvaneDesigner2.",
                       kCaption, kMbOk | kMbIconInformation);
        break;
    case 2: {
        const int current = m_preferences.chip.defaultChipType;
        ChipSelectionDlg chooser(current, m_frame.get());
        if (Feedback().RunDialog(chooser) == QDialog::Accepted &&
            chooser.GetChipType() != current) {
            m_preferences.chip.defaultChipType = chooser.GetChipType();
            QMetaObject::invokeMethod(
                this, [this] { m_commands->Execute(ID_FILE_NEW); }, Qt::QueuedConnection);
        }
        break;
    }
    default:
        break;
    }
}

bool CKD20App::IsMainWindowVisible() const {
    return m_frame && m_frame->isVisible();
}

namespace {

void ShowWithoutActivating(QWidget* window) {
    const bool kept = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, kept);
}

// Marks the windows that were hidden together with the main window.
constexpr const char* kHiddenWithMainWindow = "hiddenWithMainWindow";

} // namespace

void CKD20App::SetMainWindowVisible(bool visible) {
    if (!m_frame)
        return;
    // The main window's pop-ups, and the oscilloscope's window, which has no
    // owner, are hidden with the main window and shown again with it.
    std::vector<QWidget*> popups;
    for (QWidget* child : m_frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isWindow())
            popups.push_back(child);
    if (m_simulation)
        popups.push_back(&m_simulation->Scope());
    if (visible) {
        ShowWithoutActivating(m_frame.get());
        for (QWidget* popup : popups)
            if (popup->property(kHiddenWithMainWindow).toBool()) {
                popup->setProperty(kHiddenWithMainWindow, QVariant());
                ShowWithoutActivating(popup);
            }
        if (CKD20View* view = View()) {
            view->GetSheet().RerouteWires(nullptr);
            view->InvalidateSheet();
        }
    } else {
        for (QWidget* popup : popups)
            if (popup->isVisible()) {
                popup->setProperty(kHiddenWithMainWindow, true);
                popup->hide();
            }
        m_frame->hide();
    }
}

void CKD20App::PostCloseRequest(int choice) {
    if (!m_frame)
        return;
    QMetaObject::invokeMethod(
        this, [this, choice] { OnCloseRequest(choice); }, Qt::QueuedConnection);
}

void CKD20App::OnCloseRequest(int choice) {
    if (!m_frame)
        return;
    if (choice == 0) {
        m_doc->SetModifiedFlag(false);
    } else if (choice == -1) {
        if (FileIsReadOnly(m_doc->GetPathName()))
            m_doc->showMainWindow();
        if (m_doc->IsModified() && !m_doc->DoFileSave())
            return; // the save failed or was cancelled: the program keeps running
    }
    // A hidden window (a KD20 that serves automation only) ends the program too.
    if (m_frame->close())
        QApplication::quit();
}

int CKD20App::Run() {
    int code = QApplication::exec();
    if (std::optional<std::string> escaped = GuardedApplication::TakeEscapedException()) {
        // The crash report and recovery come with the crash reporting; until
        // then the failure is shown and the program ends.
        // The problem dialog ends the program with exit code 1.
        if (crashDialog) {
            crashDialog(*escaped);
            code = 1;
        } else {
            ShowMessageBox("KorvaneDesigner2 has stopped because of an unexpected error:\n\n" +
                               *escaped,
                           kCaption, kMbOk | kMbIconStop);
            code = GuardedApplication::kEscapedExceptionCode;
        }
    }
    return code;
}

int CKD20App::ExitInstance() {
    // A clean end: no autosave is left, and a later fault is no crash of KD20.
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    std::error_code ec;
    std::filesystem::remove(AutosavePath(), ec);
    if (!m_commandLine.nocrashhandler)
        RemoveFatalSignalHandler();
    if (m_automation)
        m_automation->Stop();
    if (m_initialised) {
        const std::string ini = Folders::KD20IniPath();
        SaveIgnoredMessages(ini);
        if (!m_preferences.SaveAll(ini))
            ShowMessageBox("Could not write to  \"" + ini + "\".", "ERROR", kMbOk);
    }
    DeleteTempFiles();
    return 0;
}
