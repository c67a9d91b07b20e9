// CMainFrame: KD20's top-level window: the menu bar (built from the command
// table, with the chip-type submenu), the toolbar, the status bar with its
// message pane and the CAP, NUM and SCRL indicators, and the schematic view.
// It saves and restores its placement in the profile (section "Window"),
// closes the check sheet and asks to save a modified circuit when the program
// closes, and closes the serial port when the program loses activation.
//
// Context help: Help > What's This? (Shift+F1, and the toolbar's button)
// starts the context-help mode; a click then shows a popup: on a menu item or
// a toolbar button the command's text, anywhere else in the window the topic
// of the object of the sheet under the cursor (the sheet's own topic where
// there is none).
#pragma once

#include "app/ShellRules.h"

#include <QMainWindow>

#include <functional>

class CKD20Doc;
class CKD20View;
class CommandTable;
class Profile;
class QLabel;
class QMenu;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame(CommandTable& commands, Profile& profile, QWidget* parent = nullptr);

    void SetDocument(CKD20Doc* doc);
    CKD20View* GetView() const { return m_view; }
    QMenu* ToolsMenu() const { return m_toolsMenu; }
    QMenu* RecentFilesMenu() const { return m_recentMenu; }
    QMenu* ChipTypeMenu() const { return m_chipMenu; }
    // Edit > "Edit Selected Wire(s)" (enabled while a wire is selected).
    QMenu* WireMenu() const { return m_wireMenu; }

    // Builds (or rebuilds) the menu bar from the command table.
    void BuildMenuBar();
    // Reads section "Window" and applies the stored placement; returns the
    // show command to show the window with.
    int RestoreWindowPlacement();
    void SaveWindowPlacement();
    // Shows the window with a stored show command (3 maximized, else normal).
    void ShowWithCommand(int showCmd);

    // Called when the program closes, before the save question (the check
    // sheet's destruction is installed here by the design-check code).
    std::function<void()> onClosing;
    // Called when the program loses activation (closes the serial port).
    std::function<void()> onDeactivated;

    void UpdateTitle();
    void UpdateRecentFiles();
    // Starts "What's This?" (command 57669).
    void EnterContextHelp();
    // The popup text of the sheet at a point of the screen.
    QString ContextHelpTextAt(QPoint globalPoint) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    CommandTable& m_commands;
    Profile& m_profile;
    CKD20Doc* m_doc = nullptr;
    CKD20View* m_view = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QMenu* m_recentMenu = nullptr;
    QMenu* m_chipMenu = nullptr;
    QMenu* m_wireMenu = nullptr;
};
