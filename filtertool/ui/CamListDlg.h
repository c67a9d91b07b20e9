// CamListDlg: the "CAM Listing" window of KorvaneFilter. One row per CAM of the list it is
// given (the view's ideal realisation or the active instance's realised CAMs): the CAM type,
// its filter type and its corner frequency and gains as requested, as realised and with
// KD20's limits (filtertool/CamListing.h), cells tinted by how far the realised value strays.
//
// Selecting rows sets the CAMs' list-selection flags, which restrict the plotted responses to
// the selected CAMs (the view refreshes the plots), and selects the same CAMs in KD20 when
// they were realised there. The window lives inside the view, either docked (a child placed
// in the form's bottom strip) or floating (a window of its own); the view docks and undocks
// it. Its toolbar carries the program's commands Print Listing, Dock Window, Send and Update;
// the view runs them. Esc and the floating window's close box do nothing: the view shows
// and hides the window.
//
// The floating window's rectangle is kept in the profile section "CamListDlg", the columns'
// order and widths in "CamListDlg\CamListCtrl".
#pragma once

#include "filtertool/BiquadCAM.h"
#include "foundation/ui/ListControls.h"

#include <QRect>
#include <QWidget>

class CommandTable;
class QAction;
class QItemSelection;
class QToolBar;

namespace kfilter {

class CKorvaneFilterView;

// The list control: row i shows CAM i of the list (the row's item data is its index).
class CamListCtrl : public CAutoSizeListCtrl {
    Q_OBJECT
public:
    static constexpr const char* kProfileSection = "CamListDlg\\CamListCtrl";
    static constexpr const char* kEmptyText = "Unable to implement this filter.";

    explicit CamListCtrl(QWidget* parent = nullptr);
    // The list styles, the empty text and the seven columns, sized by SizeColumns.
    void SetupColumns();
    // Widths as fractions of the width: 0.17, 0.17, 0.17, 0.10, 0.13, 0.13, the rest.
    void SizeColumns();
    // Appends the CAM's row (its index in the list is the row's); returns the row index.
    int AddCamRow(const BiquadCAM& cam, int index);

protected:
    // Grid lines between the cells.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
};

class CamListDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kProfileSection = "CamListDlg";
    static constexpr int kListControlId = 1232;

    // The list shown (not owned; may be null) and the parent window.
    explicit CamListDlg(CamPtrArray* camList = nullptr, QWidget* parent = nullptr);
    ~CamListDlg() override;

    // Stores the view and makes the window the view's child; initialises it (OnInitDialog).
    void AttachToView(CKorvaneFilterView* view, CommandTable& commands);
    // Shows the list: a new list first deselects the previous one's CAMs in KD20 (when it
    // was realised there) and is stored; then, while the window is visible, the rows are
    // rebuilt. Null only refills. The number of CAMs shown (0 when nothing was shown).
    int ShowCams(CamPtrArray* camList);
    CamPtrArray* GetCamList() const { return m_camList; }
    // Forgets the list without touching it (it is about to go away).
    void ForgetCams();

    // Makes the window a child of the view placed in the layout slot (the view lays it out).
    void Dock();
    // Makes it a window of its own at the floating rectangle.
    void Undock();
    bool IsDocked() const { return m_docked; }
    void SetDocked(bool docked) { m_docked = docked; }
    // The rectangle of the floating window (screen coordinates; empty while never known).
    QRect FloatingRect() const { return m_floatingRect; }

    // The tooltip of a toolbar command: the part after the first "\n" of its string,
    // "Un-dock Window" for Dock Window while docked.
    std::string ToolTipText(int commandId) const;

    CamListCtrl* ListCtrl() const { return m_listCtrl; }
    QToolBar* ToolBar() const { return m_toolbar; }
    // The CAM shown in a row (null when the row or the list has gone).
    BiquadCAM* CamOfRow(int row) const;

protected:
    // The floating window's close box does nothing (Esc has no effect on the window).
    void closeEvent(QCloseEvent* event) override;
    // The floating window's rectangle is remembered whenever it moves or changes size.
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog(CommandTable& commands);
    void AddToolButton(CommandTable& commands, int id);
    void Refill();
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void RowSelected(int row, bool selected, int selectedRows);
    void UpdateToolTips();
    void SaveState();
    void RememberFloatingRect();

    CamPtrArray* m_camList = nullptr;
    QToolBar* m_toolbar = nullptr;
    CamListCtrl* m_listCtrl = nullptr;
    CKorvaneFilterView* m_view = nullptr;
    bool m_docked = false;
    QRect m_floatingRect;
    bool m_filling = false;
    bool m_selectionPosted = false;
    std::vector<std::pair<int, QAction*>> m_buttons;
};

} // namespace kfilter
