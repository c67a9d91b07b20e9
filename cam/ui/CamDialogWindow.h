// CamDialogWindow: the window of a CAM's parameter dialog "Set CAM Parameters"
// over its model CAM_Dialog (cam/CamDialog.h), which holds every rule.
//
//   top      the instance name and the CAM's title line
//   Clocks   one row per CAM clock that the current netlist uses: the chip
//            clock that drives it
//   beside   the notes and the symbol picture
//   page     "Options" (the radios, the op-amp chopping box) and "Parameters"
//            (the values: the field or read-only value, the realized value,
//            the limits); out-of-range values in red
//   bottom   the source-and-approval line
//   buttons  OK, Cancel, Help, Documentation, Lookup Table (only for a CAM
//            with a look-up table), C Code...
//
// Every change applies at once: Enter in a field, a click on a radio or the
// chopping box, leaving a field for something outside the page, or another
// clock choice reads the page, runs the dialog equations and rebuilds the
// window; moving between the page's own controls refreshes the colours and
// texts in place. The page's controls are named after the items (a field and
// a read-only value by the item's name, the radios "<name>:<choice>", the
// realized and limits labels "<name>_realized" and "<name>_limits", the box
// "opamp_chopping").
//
// InstallCamDialogs makes this window the program's CamDialogRunner, the
// desktop's handler the opener of CAM documentation and of the help pages,
// and the look-up table editor (cam/ui/CLUTDlg.h) the one of the "Lookup
// Table" button.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "cam/CamDialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class CamSymbolPicture;

class CamDialogWindow : public QDialog, public CamDialogView {
    Q_OBJECT
public:
    // The window of the model (which it does not own); shows the CAM at once.
    CamDialogWindow(CAM_Dialog& dialog, QWidget* parent = nullptr);
    ~CamDialogWindow() override;

    CAM_Dialog& Model() const { return model; }

    // CamDialogView
    CamPageEntries ReadPageEntries() override;
    void RefreshAll() override;
    void FocusPage() override;
    const void* MessageParent() const override { return this; }

    // The "Lookup Table" button opens this editor (the dialog is its owner);
    // unset, the button stays disabled.
    using LookupTableEditor = std::function<void(QWidget& parent, CAM_Dialog& dialog)>;
    static void SetLookupTableEditor(LookupTableEditor editor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void BuildFrame();
    void BuildPage();
    void ApplyPageSoon();
    void ApplyPendingPage();
    void RefreshPageInPlace();
    void ShowPageRows(const CamParameterPage& page);
    void OnInstanceNameEdited();
    void OnClockSelected();
    void OnOK();
    void RefreshNotes();
    QWidget* PageWidget(const std::string& objectName) const;

    CAM_Dialog& model;
    QLineEdit* nameEdit = nullptr;
    QLabel* titleLine = nullptr;
    QLabel* sourceLine = nullptr;
    std::vector<QLabel*> clockLabels;
    std::vector<QComboBox*> clockLists;
    QPlainTextEdit* notes = nullptr;
    CamSymbolPicture* symbol = nullptr;
    QScrollArea* pageArea = nullptr;
    QWidget* page = nullptr;
    std::vector<QButtonGroup*> radioGroups;
    QPushButton* lookupTableButton = nullptr;
    std::string focusElementId; // the field to focus after the next build
    bool applyPending = false;
    bool applying = false;
};

// Runs the parameter dialog of a CAM in a CamDialogWindow (through the
// program's UiFeedback, so that the test mode can get past it).
class CamDialogWindowRunner : public CamDialogRunner {
public:
    int RunModal(CAMg& cam) override;
};

// The parameter dialog, its look-up table editor and the documentation opener of the program.
void InstallCamDialogs();
