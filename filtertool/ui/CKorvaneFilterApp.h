// CKorvaneFilterApp: KorvaneFilter's application object and CMainFrame, its main
// window.
//
// Start-up (InitInstance): the program's version block and profile (the file
// "KorvaneFilter.profile.ini" beside KD20's), the test mode, the document, frame
// and view, the command line (the suite's switch rule: "-name" and "--name", and
// "/name" only for the system's switches such as "/processid:N"; any other
// parameter is a file name), the link to the KD20 of "processid:" (the program's
// LinkedDesigner, unless one is installed already; its failures in message boxes), a new
// document, the menus (the transfer-function
// editor only with the profile value "HiddenFeatures"/"TransferFunctionEditor"
// "ENABLED"), the window placement of profile section "Settings", and then the
// file of the command line unless KD20 started the tool.
//
// The frame: the menu bar and toolbar of the command table, the status bar with
// its message pane and three indicators, the title, the save question on close.
#pragma once

#include "app/ShellRules.h"
#include "filtertool/KorvaneFilterDoc.h"

#include <QDialog>
#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class CommandTable;
class QLabel;
class TestModeFeedback;

namespace kfilter {

class CKorvaneFilterView;
class CKorvaneFilterApp;
class LinkedDesigner;
class LinkFeedback;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame(CommandTable& commands, CKorvaneFilterApp& app, QWidget* parent = nullptr);

    CKorvaneFilterView* GetView() const { return m_view; }
    // Builds the menu bar; withTransferFunction keeps "Transfer &Function" in it.
    void BuildMenuBar(bool withTransferFunction);
    void UpdateTitle();
    void RestorePlacement();
    void SavePlacement();
    // Shows the text in pane 0 of the status bar (and the test mode's record).
    void SetStatusText(const std::string& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildToolBar();

    CommandTable& m_commands;
    CKorvaneFilterApp& m_app;
    CKorvaneFilterView* m_view = nullptr;
    QToolBar* m_toolbar = nullptr;
    QLabel* m_caps = nullptr;
    QLabel* m_num = nullptr;
    QLabel* m_scroll = nullptr;
};

// "About KorvaneFilter" (dialog 100): the program's name, "Version " and its
// product version.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

class CKorvaneFilterApp : public QObject, public FilterDocUi {
    Q_OBJECT
public:
    CKorvaneFilterApp();
    ~CKorvaneFilterApp() override;

    // The start-up sequence; false ends the program (ExitInstance still runs).
    bool InitInstance(const std::vector<std::string>& args);
    int Run();
    int ExitInstance();

    CKorvaneFilterDoc& Document() { return m_doc; }
    CMainFrame* MainFrame() const { return m_frame.get(); }
    CKorvaneFilterView* View() const;
    CommandTable& Commands() const { return *m_commands; }
    const CommandLineParser& CommandLine() const { return m_commandLine; }
    TestModeFeedback* TestMode() const { return m_testMode.get(); }
    bool IsLinked() const { return m_linked; }

    // --- the framework's document commands ---------------------------------------------------
    // "Save changes to <title>?" when modified; false when cancelled or the save failed.
    bool SaveModified();
    bool OnFileNew();
    bool OnFileOpen();
    bool OpenDocumentFile(const std::string& path);
    bool OnFileSave();
    bool OnFileSaveAs();
    // "&Load Filter Instances from KorvaneDesigner2": the instances stored in KD20's circuit.
    void OnLoadFilterInstances();

    // --- what the document asks of the program -------------------------------------------------
    void ShowMessage(const std::string& text, MessageIcon icon) override;
    void UpdateAllViews(const FilterUpdateHint& hint) override;
    void ChooseTargetChip(int instanceIndex) override;
    bool AskOkCancel(const std::string& text) override;
    void SetStatusText(const std::string& text) override;

protected:
    // A user's click or key press outside a modal box starts a new command: a lost KD20 may
    // be restarted once again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InstallDesigner();
    void BindCommands();
    void OpenHelp();
    bool SaveAs(const std::string& proposal);

    CommandLineParser m_commandLine;
    CKorvaneFilterDoc m_doc;
    std::unique_ptr<CommandTable> m_commands;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<TestModeFeedback> m_testMode;
    std::unique_ptr<LinkedDesigner> m_designer; // when the program installed its own
    std::unique_ptr<LinkFeedback> m_linkBoxes;
    bool m_linked = false;
    bool m_initialised = false;
};

} // namespace kfilter
