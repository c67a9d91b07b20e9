/*
 * Builds the main window around a command table: the constructor makes the view, toolbar, status
 * bar and menus, then installs the handlers that need the window itself. Menus, toolbar and
 * shortcuts draw on the same table, and command states are refreshed as a menu opens. The document
 * arrives later through SetDocument; until then the title and the recent-files list work with a
 * null document. RestoreWindowPlacement returns a show command meant for ShowWithCommand, and
 * closeEvent stores the placement again.
 */
#include "app/ui/CMainFrame.h"

#include "app/ui/CKD20Doc.h"
#include "app/ui/CKD20View.h"
#include "app/ui/KD20Commands.h"

#include "foundation/Version.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/HelpViewer.h"
#include "platform/Profile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QWhatsThis>

using namespace kd20;

namespace {
// Restoring and saving must name the same section, or the stored placement is not found again.
constexpr const char* kWindow = "Window";
}

// Both references are kept, so the command table and the profile must outlive the window. The view
// is made first because m_view is used without a null check from here on.
CMainFrame::CMainFrame(CommandTable& commands, Profile& profile, QWidget* parent)
    : QMainWindow(parent), m_commands(commands), m_profile(profile) {
    setObjectName("CMainFrame");
    setWindowIcon(QIcon(":/kd20/KD20.png"));
    m_view = new CKD20View(this);
    setCentralWidget(m_view);

    auto* toolbar = addToolBar(tr("Standard"));
    toolbar->setObjectName("Toolbar1005");
    m_commands.AddTo(toolbar, ToolbarSpec());

    // Pane 0 is the message pane; the lock indicators follow.
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* label = new QLabel(indicator, this);
        label->setEnabled(false);
        statusBar()->addPermanentWidget(label);
    }
    // Shown without a timeout, so it stays until another message replaces or clears it.
    statusBar()->showMessage("For Help, Press F1");
    m_view->SetStatusBar(statusBar());
    BuildMenuBar();
    m_commands.AddShortcutsTo(this);
    // "What's This?" on a menu item or a toolbar button: its status text,
    // else its name.
    for (int id : m_commands.Ids()) {
        // No null check here, unlike below, because the ids come from the table itself. The text
        // is copied once, so a later change of the action's name or status tip does not reach it.
        QAction* a = m_commands.Action(id);
        a->setWhatsThis(a->statusTip().isEmpty() ? CommandTable::PlainText(a->text())
                                                 : a->statusTip());
    }
    m_commands.SetHandler(ID_CONTEXT_HELP, [this] { EnterContextHelp(); });

    // The ticks are set by hand at the start: isVisible() stays false until the window itself is
    // shown, so the state functions below cannot supply them yet.
    if (QAction* a = m_commands.Action(ID_VIEW_TOOLBAR))
        a->setChecked(true);
    if (QAction* a = m_commands.Action(ID_VIEW_STATUS_BAR))
        a->setChecked(true);
    // Every state other than active counts, hidden and suspended included. onDeactivated is looked
    // up when the signal arrives, so it may be installed after construction.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive && onDeactivated)
            onDeactivated();
    });
    // These handlers hold the window and its toolbar, so the table must not run them once the
    // window is gone.
    m_commands.SetHandler(
        ID_VIEW_TOOLBAR, [this, toolbar] { toolbar->setVisible(!toolbar->isVisible()); },
        [toolbar] {
            return CommandState{true, toolbar->isVisible(), std::nullopt};
        });
    m_commands.SetHandler(
        ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); },
        [this] {
            return CommandState{true, statusBar()->isVisible(), std::nullopt};
        });
}

void CMainFrame::EnterContextHelp() {
    if (!QWhatsThis::inWhatsThisMode())
        QWhatsThis::enterWhatsThisMode();
}

QString CMainFrame::ContextHelpTextAt(QPoint globalPoint) const {
    // The hit test works in viewport coordinates, hence the mapping. A topic without a text gives
    // an empty string.
    const int topic = m_view->ContextHelpTopicAt(m_view->viewport()->mapFromGlobal(globalPoint));
    const char* text = WhatsThisTopicText(topic);
    return text ? QString::fromUtf8(text) : QString();
}

bool CMainFrame::event(QEvent* event) {
    // Everything of the window answers "What's This?" (the cursor shows it);
    // what no control answers itself is the sheet's topic at the cursor.
    if (event->type() == QEvent::QueryWhatsThis) {
        // Qt asks this while the help mode is on to choose the cursor; without the accept it would
        // show the forbidden cursor.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::WhatsThis) {
        const QPoint at = static_cast<QHelpEvent*>(event)->globalPos();
        ShowHelpPopup(ContextHelpTextAt(at), at, this);
        event->accept();
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::SetDocument(CKD20Doc* doc) {
    m_doc = doc;
    m_view->SetDocument(doc);
    connect(doc, &CKD20Doc::titleChanged, this, &CMainFrame::UpdateTitle);
    connect(doc, &CKD20Doc::recentFilesChanged, this, &CMainFrame::UpdateRecentFiles);
    // The signals report only later changes, so the title and the list are brought up to date once
    // by hand.
    UpdateTitle();
    UpdateRecentFiles();
}

void CMainFrame::UpdateTitle() {
    const std::string product = GetAppProductName();
    setWindowTitle(QString::fromStdString((m_doc ? m_doc->GetTitle() + " - " : "") + product));
}

// In a menu's item list 0 is a separator, -1 to -5 select the special cases below, and other
// values are command ids. A rebuild assigns the submenu pointers anew, so callers should fetch
// them again afterwards.
void CMainFrame::BuildMenuBar() {
    menuBar()->clear();
    for (const MenuSpec& spec : MenuBarSpec()) {
        QMenu* menu = menuBar()->addMenu(tr(spec.title));
        connect(menu, &QMenu::aboutToShow, this, [this] { m_commands.UpdateStates(); });
        for (int item : spec.items) {
            if (item == 0) {
                menu->addSeparator();
            } else if (item == -1) {
                m_recentMenu = menu->addMenu(tr("Recent &Files"));
            } else if (item == -2) {
                // "Insert New Chip": the thirteen part names and "Help me choose...".
                m_chipMenu = menu->addMenu(tr("Insert New Chip"));
                for (int i = 0; i < 13; ++i)
                    m_commands.AddTo(m_chipMenu, {ID_CHIP_TYPE_FIRST + i});
                m_commands.AddTo(m_chipMenu, {ID_HELP_ME_CHOOSE});
            } else if (item == -3) {
                QMenu* exportMenu = menu->addMenu(tr("E&xport"));
                m_commands.AddTo(exportMenu, {ID_DESIGN_REPORT});
            } else if (item == -5) {
                m_wireMenu = menu->addMenu(tr("Edit Selected Wire(s)"));
                m_commands.AddTo(m_wireMenu->addMenu(tr("Change &Color")), WireColourItems());
                m_commands.AddTo(m_wireMenu->addMenu(tr("Change Route &Method")),
                                 WireRouteMethodItems());
                m_commands.AddTo(m_wireMenu, WireMenuItems());
                // Greyed with its items: enabled while a wire is selected.
                QMenu* wires = m_wireMenu;
                // The submenu's own action is no command of the table, so its enabled state is
                // copied from the reroute command each time the parent menu opens. The lambda
                // holds the submenu of this build, not the member, which a rebuild changes.
                connect(menu, &QMenu::aboutToShow, this, [this, wires] {
                    wires->menuAction()->setEnabled(
                        m_commands.StateOf(ID_WIRE_REROUTE).enabled);
                });
            } else if (item == -4) {
                // Not a submenu: the ten tool commands go straight into the menu being built, and
                // ToolsMenu() then returns that menu.
                m_toolsMenu = menu;
                std::vector<int> tools;
                for (int i = 0; i < 10; ++i)
                    tools.push_back(ID_TOOL_ITEM_0 + i);
                m_commands.AddTo(menu, tools);
            } else {
                m_commands.AddTo(menu, {item});
            }
        }
    }
    UpdateRecentFiles();
}

void CMainFrame::UpdateRecentFiles() {
    if (!m_recentMenu)
        return;
    m_recentMenu->clear();
    const std::vector<std::string> files =
        m_doc ? m_doc->GetRecentFiles() : std::vector<std::string>{};
    for (size_t i = 0; i < 4; ++i) {
        // The four actions are reused with new texts. With two files, the first two are shown and
        // the other two hidden.
        QAction* a = m_commands.Action(ID_FILE_MRU_FILE1 + static_cast<int>(i));
        if (!a)
            continue;
        if (i < files.size()) {
            // The path is filled in last, so a percent sign in it is not taken for a placeholder.
            // For i = 0 and "a.cir" the text is "&1 a.cir", which makes 1 the access key.
            a->setText(QString("&%1 %2").arg(i + 1).arg(QString::fromStdString(files[i])));
            a->setVisible(true);
            m_recentMenu->addAction(a);
        } else {
            a->setVisible(false);
        }
    }
    m_recentMenu->setEnabled(!files.empty());
}

int CMainFrame::RestoreWindowPlacement() {
    PlacementValues stored;
    int* fields[] = {&stored.flags, &stored.x1, &stored.y1, &stored.x2, &stored.y2};
    const char* keys[] = {"flags", "x1", "y1", "x2", "y2"};
    // The two arrays run in parallel and must keep the same order. Reading stops at the first
    // missing value: without "x1", the fields after it keep their initial values.
    for (int i = 0; i < 5; ++i) {
        *fields[i] = m_profile.GetProfileInt(kWindow, keys[i], -1);
        if (*fields[i] == -1)
            break;
    }
    stored.showCmd = m_profile.GetProfileInt(kWindow, "showCmd", kSwShow);
    QRect screen(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen())
        screen = s->geometry();
    const int icon = style()->pixelMetric(QStyle::PM_LargeIconSize);
    const RestoredPlacement r =
        RestorePlacementRules(stored, screen.width(), screen.height(), icon, icon);
    // The right and bottom edges are exclusive while QRect's corner points are inclusive, hence
    // the -1: edges 100 and 900 give a width of 800. Without a placement to apply, a 1920 x 1080
    // screen gives 1440 x 810.
    if (r.apply)
        setGeometry(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    else // nothing saved yet: three quarters of the screen, as a desktop's new window
        resize(screen.width() * 3 / 4, screen.height() * 3 / 4);
    return r.showCmd;
}

void CMainFrame::SaveWindowPlacement() {
    int showCmd = kSwShowNormal;
    if (isMinimized())
        showCmd = kSwShowMinimized;
    else if (isMaximized())
        showCmd = kSwShowMaximized;
    else if (!isVisible())
        showCmd = kSwHide;
    // A maximized or minimized window stores its normal rectangle, so that un-maximizing after the
    // next start has a sensible size to return to.
    const QRect normal = (isMaximized() || isMinimized()) ? normalGeometry() : geometry();
    m_profile.WriteProfileInt(kWindow, "flags", 0);
    m_profile.WriteProfileInt(kWindow, "showCmd", SavedShowCommand(showCmd));
    m_profile.WriteProfileInt(kWindow, "x1", normal.left());
    m_profile.WriteProfileInt(kWindow, "y1", normal.top());
    // Stored as left plus width, one past QRect's own right(), which is what the -1 in
    // RestoreWindowPlacement expects.
    m_profile.WriteProfileInt(kWindow, "x2", normal.left() + normal.width());
    m_profile.WriteProfileInt(kWindow, "y2", normal.top() + normal.height());
}

void CMainFrame::ShowWithCommand(int showCmd) {
    if (showCmd == kSwShowMaximized)
        showMaximized();
    else
        show();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The placement is saved and onClosing has run before the question, so both have already taken
    // effect when SaveModified returns false and the window stays open.
    SaveWindowPlacement();
    if (onClosing)
        onClosing();
    if (m_doc && !m_doc->SaveModified()) {
        event->ignore();
        return;
    }
    event->accept();
}
