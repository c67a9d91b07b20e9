// What the CAM browser and the CAM selector share: how they run, how a row is
// dragged onto the sheet, their placement in the profile, and their CAM list.
//
// A chooser runs as the program's dialogs run on the desktop it was made for:
// while it is open the main window is disabled (exec); a row dragged out of
// the list carries its .cam file as a file URL, and for the drag the main
// window is enabled and the chooser disabled, so that the view can take the
// drop and the user can place the new CAM. EndDrag, which the program calls
// when the new-CAM command that the drop started has ended (or at once when
// the drop went elsewhere), gives the chooser back its modal state, so that
// one CAM after another can be dragged from it.
//
// The chooser creates nothing itself: exec returns Accepted with the chosen
// .cam file (ChosenPath) and the caller starts the new-CAM command.
#pragma once

#include "foundation/ui/ListControls.h"

#include <QDialog>

#include <functional>
#include <string>

class Profile;
class QMimeData;

// What the program gives a chooser.
struct CamChooserHost {
    // Disabled while the chooser runs, enabled for a drag (may be null).
    QWidget* mainWindow = nullptr;
    // The widget that takes a dropped .cam file and starts its placement.
    QWidget* placementView = nullptr;
    // The window placement and the browser's last item (may be null).
    Profile* profile = nullptr;
    // Opens the documentation of a .cam file; null while the program has
    // none to offer (the command is then disabled).
    std::function<void(const std::string& camPath)> showDocumentation;
    // The part name of the active chip ("" without chips); null: the chip
    // registry's (ActiveChipPartName).
    std::function<std::string()> activePart;
};

// The CAM list of both choosers: a report list whose rows can be dragged.
class SelectCamListCtrl : public CListCtrlEx {
    Q_OBJECT
public:
    explicit SelectCamListCtrl(QWidget* parent = nullptr);
    // The row's .cam file is kept under this role of column 0.
    static constexpr int kPathRole = Qt::UserRole + 1;

signals:
    void rowDragged(const QString& camPath);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

class CamChooserDlg : public QDialog {
    Q_OBJECT
public:
    ~CamChooserDlg() override;

    // Runs the chooser with the main window disabled; the result code.
    int exec() override;
    // The .cam file chosen by "Create CAM" or a double click; "" when none.
    const std::string& ChosenPath() const { return m_chosenPath; }

    // True while a row dragged from a chooser is being placed.
    static bool DragActive();
    // Ends that drag: the chooser is enabled and focused again, the main
    // window disabled. Nothing when no drag is active.
    static void EndDrag();
    // Runs a drag of the data from the source; true when the placement view
    // took the drop. Tests replace the desktop's drag (null restores it).
    using DragRunner = std::function<bool(QWidget* source, QMimeData* data, QWidget* view)>;
    static void SetDragRunner(DragRunner runner);

protected:
    CamChooserDlg(CamChooserHost host, const char* profileSection, QWidget* parent);
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Saves what the chooser keeps at its end (the placement is saved after it).
    virtual void SaveState() {}
    // The chooser is back after a drag (the active chip may have changed).
    virtual void DragEnded() {}
    // Ends the dialog with the row's file chosen.
    void Choose(const std::string& camPath);
    void DragRow(const QString& camPath);
    void RestorePlacement();
    std::string ActivePart() const;

    CamChooserHost m_host;

private:
    void SavePlacement();
    std::string m_section;
    std::string m_chosenPath;
    bool m_running = false;
};
