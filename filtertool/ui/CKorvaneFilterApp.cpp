/*
 * Starts the program, owns its document, command table and main frame, and carries out the file,
 * view and help commands. InitInstance builds these in a fixed order, because the frame needs the
 * defined commands and the handlers need the frame. Commands reach the application through
 * handlers in the table; those that replace the document then reinitialise or update the view and
 * refresh the title. New, Open and closing the window first pass SaveModified, which can stop
 * them. A designer link, when the application installs one, is told of user input through an
 * application-wide event filter.
 */
#include "filtertool/ui/CKorvaneFilterApp.h"

#include "filtertool/FilterDesigner.h"
#include "filtertool/link/DesignerLink.h"
#include "filtertool/link/LinkedDesigner.h"
#include "filtertool/ui/BasePlot.h"
#include "filtertool/ui/CKorvaneFilterView.h"
#include "filtertool/ui/FilterCommands.h"
#include "filtertool/ui/PlotDialogs.h"
#include "filtertool/ui/TargetDialogs.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/Version.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/GuardedApplication.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/Profile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <locale>
#include <sstream>

namespace kfilter {

namespace {

constexpr const char* kCaption = "KorvaneFilter";
constexpr const char* kFileFilter = "KorvaneFilter parameter file (*.fd2)";

// What the link to KD20 shows: the program's message boxes.
class LinkBoxes : public LinkFeedback {
public:
    explicit LinkBoxes(CKorvaneFilterApp& app) : m_app(app) {}
    void ShowError(const std::string& text) override {
        ShowMessageBox(text, kCaption, kMbOk | kMbIconStop);
    }
    void ShowWarning(const std::string& text) override {
        ShowMessageBox(text, kCaption, kMbOk | kMbIconExclamation);
    }
    void BringToFront() override {
        // A message from the link may arrive while no frame exists.
        if (QWidget* frame = m_app.MainFrame()) {
            // Raising changes only the stacking order; activating also asks for the keyboard
            // focus.
            frame->window()->raise();
            frame->window()->activateWindow();
        }
    }

private:
    CKorvaneFilterApp& m_app;
};

} // namespace

// --- CAboutDlg -----------------------------------------------------------------------------

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CAboutDlg");
    setWindowTitle("About KorvaneFilter");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("KorvaneFilter", this));
    auto* version = new QLabel(
        QString::fromStdString("Version " + ModuleVersion().GetValue("ProductVersion")), this);
    version->setObjectName("version");
    layout->addWidget(version);
    layout->addWidget(new QLabel(QString::fromStdString(GetAppLegalText()), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

// --- CMainFrame ----------------------------------------------------------------------------

CMainFrame::CMainFrame(CommandTable& commands, CKorvaneFilterApp& app, QWidget* parent)
    : QMainWindow(parent), m_commands(commands), m_app(app) {
    setObjectName("CMainFrame");
    m_view = new CKorvaneFilterView(commands, this);
    setCentralWidget(m_view);
    BuildToolBar();
    QStatusBar* bar = statusBar();
    m_caps = new QLabel(" CAP ", this);
    m_num = new QLabel(" NUM ", this);
    m_scroll = new QLabel(" SCRL ", this);
    for (QLabel* l : {m_caps, m_num, m_scroll}) {
        l->setEnabled(false);
        bar->addPermanentWidget(l);
    }
    bar->showMessage("Ready");
    commands.AddShortcutsTo(this);
}

void CMainFrame::BuildToolBar() {
    m_toolbar = addToolBar("Standard");
    // The toolbar command in BindCommands finds the bar by this name, so the two must change
    // together.
    m_toolbar->setObjectName("Toolbar128");
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_commands.AddTo(m_toolbar, ToolbarSpec());
    // Five buttons show their text beside the image.
    for (const ButtonText& b : ToolbarButtonTexts()) {
        QAction* action = m_commands.Action(b.id);
        // The button shows the action's icon text, which stays when the
        // action's menu text is set again.
        action->setIconText(b.text);
        // Only these buttons depart from the icon-only style set for the bar as a whole.
        if (auto* button = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(action))) {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setText(b.text);
        }
    }
}

void CMainFrame::BuildMenuBar(bool withTransferFunction) {
    // Clearing first lets the bar be built again without doubling its menus.
    menuBar()->clear();
    for (const MenuSpec& menuSpec : MenuBarSpec()) {
        QMenu* menu = menuBar()->addMenu(menuSpec.title);
        for (int item : menuSpec.items) {
            // The transfer-function item is left out altogether, not just disabled, unless the
            // profile enables it.
            if (item == ID_TRANSFER_FUNCTION && !withTransferFunction)
                continue;
            if (item < 0) {
                // A negative item refers to a submenu counted from -1: -1 gives index 0 and -2
                // gives index 1.
                const MenuSpec& sub = FileSubmenus()[-item - 1];
                QMenu* submenu = menu->addMenu(sub.title);
                m_commands.AddTo(submenu, sub.items);
            } else {
                m_commands.AddTo(menu, {item});
            }
        }
        // States are refreshed just before a menu opens, so its items show the present situation
        // even if no command has run since it changed.
        connect(menu, &QMenu::aboutToShow, &m_commands, &CommandTable::UpdateStates);
    }
}

void CMainFrame::UpdateTitle() {
    setWindowTitle(QString::fromStdString(m_view->FrameTitle()));
}

void CMainFrame::SetStatusText(const std::string& text) {
    statusBar()->showMessage(QString::fromStdString(text));
    // The text also goes to the installed feedback object, not just to the bar.
    Feedback().StatusText(text);
}

void CMainFrame::RestorePlacement() {
    // "left,top,right,bottom,show" in section "Settings"; kept inside the screen.
    const std::string stored = Profile().GetProfileString("Settings", "WindowPlacement", "");
    std::istringstream in(stored);
    // The classic locale reads plain digits; one with digit grouping could take the separating
    // commas as part of a number.
    in.imbue(std::locale::classic());
    int v[5];
    char comma;
    // All five numbers must be read, as in "100,80,1100,780,1". An empty or broken entry leaves
    // the size and position as they were.
    if (!(in >> v[0] >> comma >> v[1] >> comma >> v[2] >> comma >> v[3] >> comma >> v[4]))
        return;
    // Built from two corners, a QRect includes its right and bottom edges: 100 to 1100 is 1001
    // wide. SavePlacement writes the same edges, so the rectangle does not grow or shrink from run
    // to run.
    QRect r(QPoint(v[0], v[1]), QPoint(v[2], v[3]));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // Only a rectangle wholly outside the primary screen's free area is moved, keeping its
        // size; one that is partly visible stays put.
        if (!avail.intersects(r))
            r.moveTopLeft(avail.topLeft());
    }
    // Tiny or reversed rectangles are ignored.
    if (r.width() > 100 && r.height() > 100)
        setGeometry(r);
    // 3 is what SavePlacement writes for a maximised window. The geometry is set before this, so
    // that leaving the maximised state can return to it.
    if (v[4] == 3)
        setWindowState(Qt::WindowMaximized);
}

void CMainFrame::SavePlacement() {
    // Unlike geometry(), this gives the unmaximised rectangle even while the window is maximised.
    const QRect r = normalGeometry();
    std::ostringstream out;
    // Digit grouping such as "1,100" would add commas that RestorePlacement takes for separators.
    out.imbue(std::locale::classic());
    out << r.left() << "," << r.top() << "," << r.right() << "," << r.bottom() << ","
        << (isMaximized() ? 3 : 1);
    Profile().WriteProfileString("Settings", "WindowPlacement", out.str());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Cancel, or a save that did not succeed, keeps the window open, and the placement is not
    // written.
    if (!m_app.SaveModified()) {
        event->ignore();
        return;
    }
    SavePlacement();
    event->accept();
}

// --- CKorvaneFilterApp -------------------------------------------------------------------------

CKorvaneFilterApp::CKorvaneFilterApp() = default;

CKorvaneFilterApp::~CKorvaneFilterApp() {
    // The frame goes first, because it and its view hold references to the command table and to
    // this object.
    m_frame.reset();
    // Set only if InstallDesigner created the designer; one installed by someone else is left in
    // place.
    if (m_designer) {
        qApp->removeEventFilter(this);
        // Another designer may have been installed meanwhile, and that one must not be removed.
        if (&Designer() == m_designer.get())
            InstallFilterDesigner(nullptr);
        // The link outlives this object, so it must drop its pointer to m_linkBoxes before that is
        // destroyed.
        DesignerLink::Instance().SetFeedback(nullptr);
    }
    // The installed feedback may be m_testMode, which is destroyed with this object.
    InstallUiFeedback(nullptr);
}

void CKorvaneFilterApp::InstallDesigner() {
    if (Designer().IsAvailable())
        return; // one is installed already (the tests' stand-ins)
    m_designer = std::make_unique<LinkedDesigner>();
    m_linkBoxes = std::make_unique<LinkBoxes>(*this);
    // The feedback is connected before the designer is installed, so that errors from its first
    // use can be shown.
    DesignerLink::Instance().SetFeedback(m_linkBoxes.get());
    InstallFilterDesigner(m_designer.get());
    // A filter on the application object sees the events of all its widgets.
    qApp->installEventFilter(this);
}

bool CKorvaneFilterApp::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A click or key press outside a modal dialog marks a new command; inside one it still belongs
    // to the command that opened the dialog. Qt can deliver one press to several objects in turn,
    // so BeginCommand may be called more than once for it.
    if ((type == QEvent::MouseButtonPress || type == QEvent::KeyPress) &&
        !QApplication::activeModalWidget())
        Designer().BeginCommand();
    // The event is only observed, never swallowed: the base class returns false and it travels on.
    return QObject::eventFilter(watched, event);
}

CKorvaneFilterView* CKorvaneFilterApp::View() const {
    // Null until InitInstance has built the frame; callers that can run earlier must check.
    return m_frame ? m_frame->GetView() : nullptr;
}

bool CKorvaneFilterApp::InitInstance(const std::vector<std::string>& args) {
    // The registry key "Korvane" and the program's name: the profile and version block.
    SelectProgramVersion(ProgramId::KorvaneFilter);
    QApplication::setApplicationName(QString::fromStdString(GetAppProductName()));
    QApplication::setOrganizationName("Korvane");
    m_testMode = TestModeFromEnvironment();
    // Installed before the steps below, so that their messages already go through it. The pointer
    // may be null.
    InstallUiFeedback(m_testMode.get());
    Folders::EnsureFolder(Folders::ConfigFolder());

    // The document template: document, frame and view.
    m_commands = std::make_unique<CommandTable>();
    // The definitions must precede the frame, whose constructor puts the table's actions on the
    // toolbar.
    m_commands->DefineAll(CommandSpecs());
    m_doc.SetUi(this);
    m_frame = std::make_unique<CMainFrame>(*m_commands, *this);
    View()->SetDocument(&m_doc);
    BindCommands();

    // The command line, and the KD20 that started the tool.
    m_commandLine = CommandLineParser{};
    // Parsed before the designer is attached, because the process to attach to comes from the
    // command line.
    m_commandLine.Parse(args);
    GuardedApplication::SetCatching(!m_commandLine.nocrashhandler);
    InstallDesigner();
    Designer().Attach(m_commandLine.processId);
    m_linked = Designer().IsLinked();

    // Always a new document first; the shell command's file comes afterwards.
    if (!OnFileNew())
        return false;
    const bool transferFunction =
        Profile().GetProfileString("HiddenFeatures", "TransferFunctionEditor", "DISABLED") ==
        "ENABLED";
    m_frame->BuildMenuBar(transferFunction);
    // The minimum is at most 800x560 and the starting size at least 1000x700. A size hint of
    // 900x600 gives exactly those two.
    m_frame->setMinimumSize(m_frame->sizeHint().boundedTo(QSize(800, 560)));
    m_frame->resize(m_frame->sizeHint().expandedTo(QSize(1000, 700)));
    // Comes after the resize, so that a stored placement overrides the default size.
    m_frame->RestorePlacement();
    m_frame->show();
    if (m_linked)
        QTimer::singleShot(0, this, [this] { m_commands->Execute(ID_LOAD_INSTANCES); });
    m_frame->update();
    // When linked, a file on the command line is not opened, since the instances come from the
    // designer. Otherwise a file that cannot be opened ends the start.
    if (m_commandLine.shellCommand == ShellCommand::FileOpen && !m_linked) {
        if (!OpenDocumentFile(m_commandLine.fileName))
            return false;
    }
    m_commands->UpdateStates();
    m_initialised = true;
    return true;
}

int CKorvaneFilterApp::Run() {
    int code = QApplication::exec();
    // An exception caught during event handling is kept until the loop has ended. It is reported
    // here, and its exit code replaces the one from exec.
    if (std::optional<std::string> escaped = GuardedApplication::TakeEscapedException()) {
        ShowMessageBox("KorvaneFilter has stopped because of an unexpected error:\n\n" + *escaped,
                       kCaption, kMbOk | kMbIconStop);
        code = GuardedApplication::kEscapedExceptionCode;
    }
    return code;
}

int CKorvaneFilterApp::ExitInstance() {
    DeleteTempFiles();
    return 0;
}

void CKorvaneFilterApp::BindCommands() {
    CommandTable& c = *m_commands;
    c.SetHandler(ID_FILE_NEW, [this] { OnFileNew(); });
    c.SetHandler(ID_FILE_OPEN, [this] { OnFileOpen(); });
    c.SetHandler(
        ID_FILE_SAVE, [this] { OnFileSave(); },
        [this] {
            // Save is enabled only while the document has changes.
            return CommandState{m_doc.IsModified(), false, {}};
        });
    c.SetHandler(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    // Closing the frame leads through closeEvent, so Exit asks about unsaved changes as the
    // window's close button does.
    c.SetHandler(ID_APP_EXIT, [this] { m_frame->close(); });
    c.SetHandler(ID_APP_ABOUT, [this] {
        CAboutDlg about(m_frame.get());
        Feedback().RunDialog(about);
    });
    c.SetHandler(ID_HELP_FINDER, [this] { OpenHelp(); });
    c.SetHandler(ID_HELP, [this] { OpenHelp(); });
    c.SetHandler(ID_CONTEXT_HELP, [] { QWhatsThis::enterWhatsThisMode(); });
    c.SetHandler(
        ID_VIEW_TOOLBAR,
        [this] {
            QToolBar* bar = m_frame->findChild<QToolBar*>("Toolbar128");
            bar->setVisible(!bar->isVisible());
        },
        [this] {
            QToolBar* bar = m_frame->findChild<QToolBar*>("Toolbar128");
            return CommandState{true, bar && bar->isVisible(), {}};
        });
    c.SetHandler(
        ID_VIEW_STATUS_BAR,
        [this] { m_frame->statusBar()->setVisible(!m_frame->statusBar()->isVisible()); },
        [this] {
            return CommandState{true, m_frame->statusBar()->isVisible(), {}};
        });
    // Offered while KD20's document can be read.
    c.SetHandler(
        ID_LOAD_INSTANCES, [this] { OnLoadFilterInstances(); },
        [] { return CommandState{Designer().HasDocument(), false, {}}; });
    // States are refreshed after every executed command, so most handlers need not do it
    // themselves.
    connect(&c, &CommandTable::commandExecuted, this, [this] { m_commands->UpdateStates(); });
}

void CKorvaneFilterApp::OpenHelp() {
    // The help pages lie beside the program; a missing page opens the "not found" page.
    const std::string folder = Folders::ProgramFolder() + "help/";
    // The second page is tried when the first is missing and also when the system cannot open it;
    // the message appears only if both fail.
    for (const char* page : {"KorvaneFilter.html", "not_found.htm"}) {
        const QString path = QString::fromStdString(folder + page);
        if (QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            return;
    }
    ShowMessageBox("Failed to launch help.", kCaption, kMbOk | kMbIconStop);
}

// --- documents -----------------------------------------------------------------------------------

bool CKorvaneFilterApp::SaveModified() {
    // True means that the caller may discard the document.
    if (!m_doc.IsModified())
        return true;
    const int answer = ShowMessageBox("Save changes to " + m_doc.GetTitle() + "?", kCaption,
                                      kMbYesNoCancel | kMbIconExclamation);
    if (answer == kIdCancel)
        return false;
    // Yes passes on the result of the save, so cancelling the file dialog or a failed write also
    // stops the caller. No falls through to true and drops the changes.
    if (answer == kIdYes)
        return OnFileSave();
    return true;
}

bool CKorvaneFilterApp::OnFileNew() {
    if (!SaveModified())
        return false;
    // Cleared only after the question, so Cancel leaves the plots as they were.
    PlotState().realisedDataShown = false;
    if (!m_doc.OnNewDocument())
        return false;
    View()->OnInitialUpdate();
    m_frame->UpdateTitle();
    return true;
}

bool CKorvaneFilterApp::OnFileOpen() {
    FileDialogRequest request;
    request.title = "Open";
    // The dialog starts in the folder of the current document.
    request.proposedPath = FolderOf(m_doc.GetPathName());
    request.filter = std::string(kFileFilter) + ";;All Files (*)";
    request.defaultSuffix = "fd2";
    request.parent = m_frame.get();
    const std::optional<std::string> path = Feedback().AskFileName(request);
    // The question about unsaved changes comes inside OpenDocumentFile, after a file was picked;
    // cancelling the dialog never raises it.
    return path && OpenDocumentFile(*path);
}

bool CKorvaneFilterApp::OpenDocumentFile(const std::string& path) {
    if (!SaveModified())
        return false;
    if (!m_doc.OnOpenDocument(path))
        return false; // the document told the user and kept what it had
    // Unlike in OnFileNew, the realised curves are switched off only after success, because a
    // failed open keeps the old document on view.
    PlotState().realisedDataShown = false;
    View()->OnInitialUpdate();
    m_frame->UpdateTitle();
    return true;
}

bool CKorvaneFilterApp::OnFileSave() {
    // A document without a path has never been stored, so the user is asked for one.
    if (m_doc.GetPathName().empty())
        return OnFileSaveAs();
    const bool saved = m_doc.OnSaveDocument(m_doc.GetPathName());
    m_frame->UpdateTitle();
    // Needed here because SaveModified also calls this method outside the Save command, for
    // instance while closing.
    m_commands->UpdateStates();
    return saved;
}

bool CKorvaneFilterApp::OnFileSaveAs() {
    // A document without a path is proposed under its title: "Filter1" becomes "Filter1.fd2".
    return SaveAs(m_doc.GetPathName().empty() ? m_doc.GetTitle() + ".fd2" : m_doc.GetPathName());
}

bool CKorvaneFilterApp::SaveAs(const std::string& proposal) {
    FileDialogRequest request;
    request.save = true;
    request.title = "Save As";
    request.proposedPath = proposal;
    request.filter = kFileFilter;
    request.defaultSuffix = "fd2";
    request.parent = m_frame.get();
    const std::optional<std::string> path = Feedback().AskFileName(request);
    if (!path)
        return false;
    std::string target = *path;
    // Only a name without any suffix gets one: "lowpass" becomes "lowpass.fd2", while
    // "lowpass.txt" stays.
    if (QFileInfo(QString::fromStdString(target)).suffix().isEmpty())
        target += ".fd2";
    const bool saved = m_doc.OnSaveDocument(target);
    m_frame->UpdateTitle();
    m_commands->UpdateStates();
    return saved;
}

void CKorvaneFilterApp::ShowMessage(const std::string& text, MessageIcon icon) {
    unsigned type = kMbOk;
    if (icon == MessageIcon::Information)
        type |= kMbIconInformation;
    else if (icon == MessageIcon::Warning)
        type |= kMbIconExclamation;
    else if (icon == MessageIcon::Error)
        type |= kMbIconStop;
    ShowMessageBox(text, kCaption, type);
}

void CKorvaneFilterApp::UpdateAllViews(const FilterUpdateHint& hint) {
    // The document is given this object as its user interface before the frame exists, so there
    // may be no view to update.
    if (View())
        View()->OnUpdate(&hint);
}

void CKorvaneFilterApp::OnLoadFilterInstances() {
    // Qt keeps override cursors on a stack, so each set needs one restore. The destructor does
    // that on every way out, exceptions included.
    struct WaitCursor {
        WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    } wait;
    // Switched off before the load, so a view update during it already finds the realised curves
    // hidden.
    PlotState().realisedDataShown = false;
    m_doc.OnLoadFilterInstances(Designer());
    m_frame->UpdateTitle();
}

bool CKorvaneFilterApp::AskOkCancel(const std::string& text) {
    // Any answer other than OK counts as a refusal.
    return ShowMessageBox(text, kCaption, kMbOkCancel | kMbIconExclamation) == kIdOk;
}

void CKorvaneFilterApp::SetStatusText(const std::string& text) {
    // A text that arrives before the frame is built is dropped.
    if (m_frame)
        m_frame->SetStatusText(text);
}

void CKorvaneFilterApp::ChooseTargetChip(int instanceIndex) {
    ChooseTargetChipWithDialogs(m_doc, m_frame.get());
}

} // namespace kfilter
