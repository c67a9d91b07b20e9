// KorvanePID's program: the application (CPIDApp: start-up and shut-down),
// the main frame (CMainFrame: menus, commands, placement in the profile
// section "Window") and the tool-window host (CPIDView: a top tab control and
// a row of columns whose number follows the view's width, the layout saved in
// the profile section "Tabs", the rebuild after every document change, and
// printing the block diagram).
#pragma once

#include "foundation/ui/CommandTable.h"
#include "pidtool/DesignRules.h"
#include "pidtool/ui/PidDocHost.h"

#include <QMainWindow>
#include <QTabWidget>

#include <memory>
#include <string>
#include <vector>

class QPrinter;
class QPainter;
class CGeneralDlg;

// The part of a printed page that the picture may use, in the coordinates of
// the printable area: the page less the larger of the two margins on each
// axis, on both sides (full: the physical page; printable: the printable
// area, both in device pixels of the page).
QRect UsablePrintArea(const QRect& full, const QRect& printable);

// The process-wide images of the tool-window tabs: 17 by 17 pixels each, by
// a tool window's ToolWindowIcon (0 block diagram, 1 transfer function, 2
// Input, 3 Filter, 4 System, 5 Properties, 6 Design Notes); the colour
// RGB(192, 192, 192) of the strip is transparent.
const std::vector<QIcon>& TabImages();

// One tab control of the tool-window host. Pressing a tab selects it and
// then hands the press to the selected tool window, so that pressing a tab
// starts a drag of its window.
class ToolWindowTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit ToolWindowTabs(bool top, QWidget* parent = nullptr);
    bool IsTop() const { return top_; }
    // The index of the last tab whose rectangle holds the screen point, or -1.
    int TabIndexAt(const QPoint& globalPos) const;

protected:
    // The display area is the tool window's; a 2-pixel ring round it and the
    // tabs are in the button-face colour, the rest in a lighter one. An empty
    // tab control is button face with a dark line along its bottom.
    void paintEvent(QPaintEvent* event) override;

private:
    bool top_;
};

// The lighter colour round the tabs: the button face's red and green plus
// 35, its blue plus 30, each at most 255.
QColor LighterButtonFace(const QColor& face);

class CPIDView : public CPIDSubView, public ToolWindowHost {
    Q_OBJECT
public:
    explicit CPIDView(CPIDDocHost& host, QWidget* parent = nullptr);
    ~CPIDView() override;

    // The tool windows in creation order: 0 Design Notes, 1 block diagram,
    // 2 transfer function, 3 System, 4 Filter, 5 Properties, 6 Input.
    const std::vector<CPIDSubView*>& ToolWindows() const { return windows_; }
    // Index 0 the top tab control, then the columns from the left.
    const std::vector<QTabWidget*>& TabControls() const { return tabs_; }
    QTabWidget* TabControlOf(CPIDSubView* window) const;

    void OnUpdate(CPIDSubView* sender, int hint) override;
    void ShowToolWindow(CPIDSubView* window);
    void HideToolWindow(CPIDSubView* window);
    void MoveToolWindow(CPIDSubView* window, QTabWidget* target, int position, bool select);
    void ResetLayout();
    void SaveLayout();
    void RestoreLayout();
    // Fits the number of columns to the width (merging or splitting).
    void ArrangeColumns();
    // Prints the block diagram on the printer's first page, grey on a
    // printer of two colours.
    void PrintPage(QPrinter& printer);
    // The block diagram's 8 by 4 inch picture as large as fits the usable
    // area (device pixels at dpiX, dpiY) and centred in it; twoColours turns
    // grey printing on while it draws.
    void PrintPicture(QPainter& painter, const QRect& usable, double dpiX, double dpiY,
                      bool twoColours);
    void SetInInitialUpdate(bool on) { inInitialUpdate_ = on; }
    // Whether a document update rebuilds the circuit (installed by the frame).
    std::function<bool()> MayRebuild;

    // Dragging a tool window: a press remembers the window and its place;
    // once the pointer leaves the 5-pixel square round the press point the
    // window moves live into the tab control (and before the tab) under the
    // pointer, out of every tab control where there is none; releasing it
    // outside every tab control puts it back where it was.
    void PressToolWindow(CPIDSubView* window, const QPoint& globalPos) override;
    bool IsDragging() const { return drag_.dragging; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // What no tab control covers is in the lighter colour of the tabs.
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DragState {
        CPIDSubView* window = nullptr;
        QPoint press;
        QTabWidget* source = nullptr;
        int sourceIndex = -1;
        QTabWidget* drop = nullptr;
        int dropIndex = -1;
        bool dragging = false;
    };
    void DragTo(const QPoint& globalPos);
    void EndDrag();
    QTabWidget* NewColumn();
    void Insert(QTabWidget* tabs, CPIDSubView* window, int position);
    void Remove(CPIDSubView* window);
    std::vector<CPIDSubView*> windows_;
    std::vector<QTabWidget*> tabs_;
    QWidget* bottom_ = nullptr;
    bool inInitialUpdate_ = false;
    int columnWidth_ = 330;
    DragState drag_;
};

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CPIDDocHost& host);
    ~CMainFrame() override;
    CPIDView* FindPIDView() const { return view_; }
    CommandTable& Commands() { return commands_; }
    bool IsClosing() const { return closing_; }
    int RestorePlacement();
    void SavePlacement();
    void TileWithKD20();
    void RunCircuitOptions();
    // The target-chip request of the synthesis (the text it shows first);
    // a second one while the first is handled is ignored.
    void OnSelectTargetMessage(const std::string& text);
    // Updates the window title from the document's path and modified flag.
    void UpdateTitle();
    // The help of a help context: a topic (kHelpContextTopic + a window's
    // help id) opens its help page; a command or control (kHelpContextId +
    // its id) shows the popup of its string at the cursor, the string of a
    // control looked up in the window (its HelpId) that asked.
    void HtmlHelp(int data, int windowHelpId = 0);
    // The string-table text of a command or control id (empty when none).
    QString HelpString(int id, int windowHelpId = 0) const;
    // The help context of F1: the tool window holding the focus, else the frame.
    int CurrentHelpContext() const;
    // The text of the last help popup shown.
    const QString& LastHelpPopup() const { return lastPopup_; }

    // The printer of Print, Print Preview and Print Setup.
    QPrinter& Printer() { return *printer_; }

    bool FileNew();
    bool FileOpen(const std::string& path);
    // Opens the design at that place of the recent-file list (0 the newest).
    void OpenRecent(int index);
    bool FileSave(bool saveAs);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // "What's This?" that no tool window answered: the frame's own topic.
    bool event(QEvent* event) override;
    // A design dropped on the window is opened.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void DefineCommands();
    void RunPrintPreview();
    void BuildMenus();
    bool SaveModified();
    CPIDDocHost& host_;
    CPIDView* view_;
    CommandTable commands_;
    std::string path_;
    bool closing_ = false;
    bool selectingTarget_ = false;
    QString lastPopup_;
    std::unique_ptr<QPrinter> printer_;
};

class CPIDApp {
public:
    CPIDApp();
    ~CPIDApp();
    // The start-up sequence; false ends the program.
    bool InitInstance(const std::vector<std::string>& args);
    int ExitInstance();
    CMainFrame* Frame() const { return frame_.get(); }
    CPIDDocHost& Host() { return host_; }
    const PidCommandLine& CommandLine() const { return commandLine_; }
    static const char* AboutText() { return "Version 2.6.0.6 - 9 Aug 05 - 1700"; }
    // Connects to the KD20 that started the tool (or a new one) and reopens
    // the design its circuit names.
    void ConnectAtStartup(bool startedByKD20);
    // Starts a new KD20 and prepares a target chip in it.
    void StartNewDesigner();

private:
    CPIDDocHost host_;
    std::unique_ptr<CMainFrame> frame_;
    PidCommandLine commandLine_;
};
