// CheckSheetDlg: the check sheet, a modeless, resizable tool window titled
// "Check Sheet" beside the schematic, with three tabs: the design-rule issues
// (where the user ignores or re-activates them), the versions of the CAMs
// compared with their libraries, and the versions of the IO cells.
//
// Selecting rows selects the rows' objects on the schematic and, the other
// way round, RefreshPages (told after every change of the schematic's
// selection) marks the rows whose objects are selected. The two flags of the
// design-rule page (refreshing, selecting) keep the two directions from
// feeding each other. UpdatePages (told whenever the document is modified,
// after a circuit was opened and after a paste) rebuilds the pages while the
// sheet is shown, and otherwise runs the design rules, so that the markers on
// the schematic follow every edit.
//
// The sheet reaches the program through CheckSheetHost (the main window, the
// profile, the schematic's selection, repaint and the modified flag). Its
// placement, active tab and list layouts are kept in the profile:
//   "CheckSheet"                  x, y, width, height and the active page
//   "CheckSheet\DesignRulePage"   sortColumn (-1 unsorted), sortOrder (1
//                                 ascending, 0 descending), the column layout
//   "CheckSheet\CamVersionPage"   the column layout
//   "CheckSheet\IOCellVersion"    the column layout
// The window is destroyed when closed (Close, Esc) and made anew by the next
// Show; the pages save their state first.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ui/ListControls.h"

class Drawable;
class DesignRuleIssue;
class Profile;
class QItemSelection;
class QPushButton;
class QTabWidget;
class QTreeWidgetItem;

struct CheckSheetHost {
    QWidget* parent = nullptr; // the main window
    Profile* profile = nullptr;
    std::function<bool(const Drawable*)> isSelected;
    std::function<void(Drawable*)> select;
    std::function<void(Drawable*)> deselect;
    // Repaints the main window at once (markers and tooltips follow).
    std::function<void()> redraw;
    // Marks the document modified (an issue's status is part of the circuit file).
    std::function<void()> setModified;
    // Where the CAM libraries lie (the version pages compare with them).
    std::string librariesFolder;
};

class CheckSheetPageBase : public QWidget {
    Q_OBJECT
public:
    CheckSheetPageBase(const CheckSheetHost& host, QWidget* parent);
    // Rebuilds the list from the circuit.
    virtual void Update() = 0;
    // Brings the rows' selection in line with the schematic's.
    virtual void Refresh() = 0;
    virtual void SaveState() = 0;
    virtual void LoadState() = 0;
    virtual CAutoSizeListCtrl& List() = 0;

protected:
    const CheckSheetHost& m_host;
};

// The design-rule list: rows carry their issue; sorting by one column.
class DesignRuleListCtrl : public CAutoSizeListCtrl {
    Q_OBJECT
public:
    explicit DesignRuleListCtrl(QWidget* parent = nullptr);
    int SortColumn() const { return m_sortColumn; }
    bool IsAscending() const { return m_ascending; }
    // Column c: the order flips when it is the sort column, else ascending.
    void OnHeaderClick(int column);
    // Sets the column and order without toggling and shows the sort mark.
    void ApplySort(int column, bool ascending);
    // Orders the rows by the sort column (nothing while it is -1).
    void Sort();
    static DesignRuleIssue* IssueOf(const QTreeWidgetItem* item);

private:
    int m_sortColumn = 0;
    bool m_ascending = true;
};

class DesignRulePage : public CheckSheetPageBase {
    Q_OBJECT
public:
    static constexpr const char* kEmptyText = "All design rule checks pass.";
    static constexpr const char* kSection = "CheckSheet\\DesignRulePage";

    DesignRulePage(const CheckSheetHost& host, QWidget* parent);
    void Update() override;
    void Refresh() override;
    void SaveState() override;
    void LoadState() override;
    CAutoSizeListCtrl& List() override { return *m_list; }
    DesignRuleListCtrl& RuleList() { return *m_list; }
    QPushButton& IgnoreButton() { return *m_ignore; }
    QPushButton& ActivateButton() { return *m_activate; }
    // Sets every selected row's issue to the status (1 Ignored, 0 Active).
    void SetSelectedStatus(int status);

private:
    void Fill();
    void MarkRowSelection();
    void SetRowTexts(QTreeWidgetItem& item, const DesignRuleIssue& issue);
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

    DesignRuleListCtrl* m_list;
    QPushButton* m_ignore;
    QPushButton* m_activate;
    bool m_refreshing = false;
    bool m_selecting = false;
};

class CamVersionPage : public CheckSheetPageBase {
    Q_OBJECT
public:
    static constexpr const char* kSection = "CheckSheet\\CamVersionPage";

    CamVersionPage(const CheckSheetHost& host, QWidget* parent, bool ioCells = false);
    void Update() override;
    void Refresh() override;
    void SaveState() override;
    void LoadState() override;
    CAutoSizeListCtrl& List() override { return *m_list; }

protected:
    virtual void SetUpColumns();
    virtual void AddRow(const struct VersionRow& row);
    virtual void Fill();
    virtual const char* Section() const { return kSection; }
    bool IsIoCellPage() const { return m_ioCells; }

    CAutoSizeListCtrl* m_list;

private:
    void MarkRowSelection();
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    bool m_ioCells;
    bool m_refreshing = false;
};

class IOCellVersionPage : public CamVersionPage {
    Q_OBJECT
public:
    static constexpr const char* kSection = "CheckSheet\\IOCellVersion";
    IOCellVersionPage(const CheckSheetHost& host, QWidget* parent);

protected:
    void SetUpColumns() override;
    void AddRow(const struct VersionRow& row) override;
    const char* Section() const override { return kSection; }
};

// The sheet's window.
class CheckSheetWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kSection = "CheckSheet";

    explicit CheckSheetWindow(const CheckSheetHost& host);
    QTabWidget& Tabs() { return *m_tabs; }
    CheckSheetPageBase& Page(int index) { return *m_pages.at(index); }
    DesignRulePage& RulePage() { return *m_rulePage; }
    QPushButton& CloseButton() { return *m_close; }
    void UpdatePages();
    void RefreshPages();

protected:
    void done(int result) override;

private:
    void SaveState();
    void LoadPlacement();

    const CheckSheetHost& m_host;
    QTabWidget* m_tabs;
    QPushButton* m_close;
    DesignRulePage* m_rulePage;
    std::vector<CheckSheetPageBase*> m_pages;
    bool m_saved = false;
};

// The one check sheet of the program (the window, when it is open).
class CheckSheetDlg {
public:
    static constexpr const char* kCaption = "Check Sheet";

    explicit CheckSheetDlg(CheckSheetHost host);
    ~CheckSheetDlg();

    // Creates the window when there is none, shows it, gives it the focus,
    // then UpdatePages.
    void Show();
    // The pages rebuilt while the window is shown, else the design rules run.
    void UpdatePages();
    // The pages' rows marked from the selection while the window is shown.
    void RefreshPages();
    // Closes and destroys the window (its pages save their state).
    void DestroyIfOpen();
    bool IsVisible() const;
    // The open window, else null.
    CheckSheetWindow* Window() const { return m_window.data(); }
    CheckSheetHost& Host() { return m_host; }

private:
    CheckSheetHost m_host;
    QPointer<CheckSheetWindow> m_window;
};
