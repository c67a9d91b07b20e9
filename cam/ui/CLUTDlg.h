// CLUTDlg: the modal "Lookup Table" editor of a CAM's look-up table, opened
// from the parameter dialog's "Lookup Table" button. It shows what its model
// (cam/LutEditor.h) gives: the tabs (hidden for a one-tab table), one row per
// entry of the current tab with its label, requested and realized value, the
// requested cells out of the tab's range on red; and hands the user's typing,
// clicks and buttons back to it. Apply writes the table into the CAM and
// re-runs the dialog equations through the parameter dialog
// (CAM_Dialog::ApplyPageValues); OK hands the requested values back.
//
// RunLookupTableEditor is what the parameter dialog's button does: the
// entries from the CAM, the editor run modally, and on OK the requested
// values written into the CAM's table and the page applied.
#pragma once

#include <QDialog>
#include <QFileDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cam/LutEditor.h"

class CAM_Dialog;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTableWidget;

// The save dialog of a table: a file dialog with the check box "Save
// Requested Values Only".
class LUTFileSaveDialog : public QFileDialog {
    Q_OBJECT
public:
    LUTFileSaveDialog(QWidget* parent, const std::string& proposedName, bool requestedOnly);
    bool IsRequestedOnly() const;
    QCheckBox& RequestedOnlyBox() const { return *m_requestedOnly; }

private:
    QCheckBox* m_requestedOnly = nullptr;
};

class CLUTDlg : public QDialog {
    Q_OBJECT
public:
    // The entries are the caller's (one per table entry, index order).
    CLUTDlg(QWidget* parent, CAM_Dialog& owner, std::vector<CamLutEntry>& entries);

    // What the Load... and Save... buttons ask for (the file dialogs by
    // default; a test answers them).
    struct SaveChoice {
        std::string path;
        bool requestedOnly = true;
    };
    using OpenAsker = std::function<std::optional<std::string>(const std::string& proposed)>;
    using SaveAsker =
        std::function<std::optional<SaveChoice>(const std::string& proposed, bool requestedOnly)>;
    void SetFileAskers(OpenAsker open, SaveAsker save);

    LutEditor& Editor() { return m_editor; }
    QTabBar& Tabs() const { return *m_tabs; }
    QTableWidget& List() const { return *m_list; }
    QPushButton& ApplyButton() const { return *m_apply; }

    void OnApply();
    void OnLoad();
    void OnSave();
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void OnTabChanged(int tab);
    void OnHeaderClicked(int column);
    void OnEdited(int row, const std::string& text);
    void UpdateApply();

    CAM_Dialog& m_owner;
    LutEditor m_editor;
    QTabBar* m_tabs = nullptr;
    QTableWidget* m_list = nullptr;
    QLabel* m_empty = nullptr; // "There are no LUT entries available for editing."
    QPushButton* m_apply = nullptr;
    OpenAsker m_askOpen;
    SaveAsker m_askSave;
    bool m_filling = false;
};

// The parameter dialog's "Lookup Table" button: the editor on the CAM's
// first look-up table; on OK its requested values go into the CAM and the
// page is applied. Returns the editor's result.
int RunLookupTableEditor(QWidget* parent, CAM_Dialog& owner);
