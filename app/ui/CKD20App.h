// CKD20App: KD20's application object. It runs the start-up sequence
// (services, command line, folders, crash catch, recovery offer, splash, the
// document, frame and view, the first document, the window placement, the
// start-up choice), the main loop under the crash catch, the close request of
// automation and the shut-down, and installs what the model code asks of the
// program (the message sink, the program version, the router's and the
// configuration data's environments, the chips' services).
//
// Folders follow platform/Folders.h: the program folder holds the read-only
// files, the log, recovery and data folders and the default circuits folder lie
// in the user's data folder, KD20.ini and the profile in the config folder.
#pragma once

#include "app/ShellRules.h"
#include "automation/AutomationHost.h"
#include "document/Preferences.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKD20Doc;
class CKD20View;
class CMainFrame;
class CommandTable;
class CCodeUi;
class ChecksUi;
class ConfigurationUi;
class SimulationUi;
class DocumentManager;
class Profile;
class TestModeFeedback;
class UiFeedback;
class QTimer;
namespace kd20 {
class ToolsMenu;
}

class CKD20App : public QObject {
    Q_OBJECT
public:
    CKD20App();
    ~CKD20App() override;

    static CKD20App* Instance();

    // The start-up sequence; false ends the program (ExitInstance still runs).
    bool InitInstance(const std::vector<std::string>& args);
    // The main loop under the crash catch; returns the exit code.
    int Run();
    int ExitInstance();

    // Folders (each ends in "/").
    std::string GetProgramFolder() const;
    std::string GetCircuitsFolder() const;
    std::string GetLogFolder() const;
    std::string GetLibrariesFolder() const;
    std::string GetLastFolder() const;
    void SetLastFolder(const std::string& folder);

    void ShowStartupChoice();
    bool IsMainWindowVisible() const;
    void SetMainWindowVisible(bool visible);
    // Writes the modified circuit to this process's autosave file (every half
    // minute), or removes that file when the circuit is not modified; a crash
    // turns the autosave into the recovery file.
    void Autosave();
    std::string AutosavePath() const;
    // Posts the close request (thread message 0x421) to the main thread.
    void PostCloseRequest(int choice);
    void OnCloseRequest(int choice);

    const CommandLineParser& CommandLine() const { return m_commandLine; }
    CMainFrame* MainFrame() const { return m_frame.get(); }
    CKD20Doc* Document() const { return m_doc.get(); }
    CKD20View* View() const;
    CommandTable& Commands() const { return *m_commands; }
    Profile& GetProfile() const { return *m_profile; }
    Preferences& GetPreferences() { return m_preferences; }
    bool RecoveryWasOpened() const { return m_recoveryOpened; }
    // The configuration commands and the program's port object.
    ConfigurationUi& Configuration() const { return *m_configuration; }
    // The simulation commands and the oscilloscope's window.
    SimulationUi& Simulation() const { return *m_simulation; }
    // The C code commands.
    CCodeUi& CCode() const { return *m_ccode; }
    // The check sheet, the design report and the meters' window side.
    ChecksUi& Checks() const { return *m_checks; }
    // The test mode's recorder when the environment asked for it, else null.
    TestModeFeedback* TestMode() const { return m_testMode.get(); }
    // The Tools menu's entries and their tools.
    kd20::ToolsMenu& Tools() const { return *m_tools; }

    // What the later parts install (each may stay empty): the crash dialog of
    // the crash reporting, the automation registration, the CAM library index.
    std::function<void(const std::string& text)> crashDialog;
    void SetAutomationService(std::unique_ptr<AutomationService> service) {
        m_automation = std::move(service);
    }
    AutomationService* Automation() const { return m_automation.get(); }

private:
    void InitServices();
    void InstallModelServices();
    void AddDocumentTemplate();
    void BindCommands();
    void FinishMainWindow();
    void RebuildMenus();
    void OpenRecentFile(int index);
    // Settings > Preferences...: the sheet over the program's options.
    void ShowPreferences();
    // The crash handling of step 5: the fatal signals' report and the problem dialog.
    void InstallCrashHandling();
    void ShowCrashDialog(const std::string& description);

    CommandLineParser m_commandLine;
    std::unique_ptr<Profile> m_profile;
    std::unique_ptr<DocumentManager> m_docManager;
    std::unique_ptr<CommandTable> m_commands;
    std::unique_ptr<CKD20Doc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<TestModeFeedback> m_testMode;
    std::unique_ptr<ConfigurationUi> m_configuration;
    std::unique_ptr<SimulationUi> m_simulation;
    std::unique_ptr<CCodeUi> m_ccode;
    std::unique_ptr<ChecksUi> m_checks;
    std::unique_ptr<kd20::ToolsMenu> m_tools;
    std::unique_ptr<AutomationService> m_automation;
    Preferences m_preferences;
    bool m_recoveryOpened = false;
    bool m_recoveryPresent = false;
    bool m_initialised = false;
    QTimer* m_autosaveTimer = nullptr;
};
