// The state-driven dialog (caption "State-driven Dynamic Configuration"):
// three pages over the model of state-driven reconfiguration and a Generate
// button that runs the generation.
//
//   PageStates       the active chip address and its states: from chips
//                    (LoadChipsDlg), parameter sweeps (ParameterGroupsDlg) and
//                    KHF files; Remove, Clear All, Edit...
//   PageTransitions  the transition mode; individual transitions between
//                    sub-states with their primary marks, or the primary
//                    sub-states
//   PageGeneration   StateDrivenOptions: the output kind, the C file names,
//                    the file layout and the output folder; Options... opens
//                    OutputSettingsDlg
//
// The rules and texts live in the model (configdata/StateDrivenEditing.h and
// StateDrivenGeneration.h); these windows show the managers and call their
// operations. Every edit takes effect at once; Close, Esc and the window's
// close box keep everything alike (the Generation page stores its options).
// Message boxes, file and folder choices and nested dialogs go through the UI
// feedback, so the test mode answers them.
#pragma once

#include <QDialog>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "configdata/StateManager.h"

class CAutoSizeListCtrl;
class CListCtrlEx;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidgetItem;
class chip;

class PageStates : public QWidget {
    Q_OBJECT
public:
    explicit PageStates(QWidget* parent = nullptr);

    // The sheet's first showing: the address combo, then (with a
    // reconfigurable chip) the states checked and listed; else every control
    // disabled.
    void OnSheetShown();
    // The states of the current Address1 rechecked and listed again.
    void RefreshStateList();
    // The states shown, in row order.
    std::vector<State*> ShownStates() const;

    void OnCompleteChips();
    void OnParameterRanges();
    void OnKhfFiles();
    void OnRemove();
    void OnClearAll();
    void OnEdit();
    void OnActiveChipChanged(int index);
    void UpdateButtons();

private:
    void FillActiveChipCombo();
    void AddStateRow(State* state);
    void SortRows();
    std::vector<State*> SelectedStates() const;

    QComboBox* m_address = nullptr;
    QPushButton* m_paramRanges = nullptr;
    QPushButton* m_chips = nullptr;
    QPushButton* m_khf = nullptr;
    CAutoSizeListCtrl* m_list = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_clearAll = nullptr;
    QPushButton* m_edit = nullptr;
    bool m_filling = false;
};

class PageTransitions : public QWidget {
    Q_OBJECT
public:
    explicit PageTransitions(QWidget* parent = nullptr);

    // Every activation: the combos, the primary list and the transitions
    // listed again from the managers.
    void OnSetActive();
    // The sheet closes: the page's sub-state records go.
    void ReleaseItemData();

    void OnAdd();
    void OnRemove();
    void OnClearAll();
    void OnTransitionTypeChanged(int index);
    void UpdateButtons();

private:
    void FillSubStateCombo(QComboBox* combo, std::vector<SubState>& records);
    void FillPrimaryList();
    void RefreshTransitionList();
    void AddTransitionRow(Transition* transition);
    void UpdateModeControls();
    void OnTransitionItemChanged(QTreeWidgetItem* item, int column);
    void OnPrimaryItemChanged(QTreeWidgetItem* item, int column);

    QComboBox* m_mode = nullptr;
    QComboBox* m_from = nullptr;
    QComboBox* m_to = nullptr;
    QPushButton* m_add = nullptr;
    QLabel* m_transitionsLabel = nullptr;
    CAutoSizeListCtrl* m_transitions = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_clearAll = nullptr;
    QLabel* m_primaryLabel = nullptr;
    CAutoSizeListCtrl* m_primaries = nullptr;
    std::vector<SubState> m_fromRecords, m_toRecords, m_primaryRecords;
    bool m_filling = false;
};

class PageGeneration : public QWidget {
    Q_OBJECT
public:
    explicit PageGeneration(QWidget* parent = nullptr);

    // The controls from StateDrivenOptions.
    void OnInitDialog();
    void UpdateControls();
    // The controls into StateDrivenOptions (the circuit is marked modified
    // when anything differs).
    void SaveOptions();
    void OnOutputChoice();
    void OnOptions();
    void OnBrowseDirectory();

private:
    QRadioButton* m_cCode = nullptr;
    QLineEdit* m_fileH = nullptr;
    QLineEdit* m_fileC = nullptr;
    QPushButton* m_options = nullptr;
    QRadioButton* m_cFormat = nullptr;
    QRadioButton* m_khf = nullptr;
    QRadioButton* m_oneFile = nullptr;
    QRadioButton* m_separateFiles = nullptr;
    QRadioButton* m_circuitDir = nullptr;
    QLineEdit* m_circuitDirEdit = nullptr;
    QRadioButton* m_specifyDir = nullptr;
    QLineEdit* m_specifyDirEdit = nullptr;
    QPushButton* m_browse = nullptr;
};

class StateDrivenDlg : public QDialog {
    Q_OBJECT
public:
    explicit StateDrivenDlg(QWidget* parent = nullptr);

    PageStates* States() const { return m_states; }
    PageTransitions* Transitions() const { return m_transitions; }
    PageGeneration* Generation() const { return m_generation; }
    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* GenerateButton() const { return m_generate; }

    // The Generate button: the checks and the writer of the chosen output;
    // the sheet stays open and its pages show what the checks left.
    void OnGenerate();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnSheetShown();
    void OnPageChanged(int index);

    QTabWidget* m_tabs = nullptr;
    PageStates* m_states = nullptr;
    PageTransitions* m_transitions = nullptr;
    PageGeneration* m_generation = nullptr;
    QPushButton* m_generate = nullptr;
    QPushButton* m_close = nullptr;
};

// LoadChipsDlg ("Add Chips"): the dynamically reconfigurable chips of the
// current Address1, by Address1 and name; after OK the selected ones in row
// order.
class LoadChipsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kHelpContext = 0x20069;

    explicit LoadChipsDlg(QWidget* parent = nullptr);
    const std::vector<chip*>& GetChosenChips() const { return m_chosen; }
    CListCtrlEx* List() const { return m_list; }
    void accept() override;

private:
    CListCtrlEx* m_list = nullptr;
    std::vector<chip*> m_chosen;
};

// OutputSettingsDlg ("State-driven Dynamic Configuration Options"): one page,
// the C code naming options (name prefix and truncation). The page belongs to
// the C code generator, which comes later than this subsystem: the program
// installs its maker (SetPageMaker); without one the Options... button is
// disabled.
class OutputSettingsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kHelpContext = 0x20067;
    // Makes the page inside the dialog; the page stores its values when the
    // dialog is accepted (the callback returned; false keeps the dialog open).
    struct Page {
        QWidget* widget = nullptr;
        std::function<bool()> store;
    };
    using PageMaker = std::function<Page(QWidget* parent)>;
    static void SetPageMaker(PageMaker maker);
    static bool HasPage();

    explicit OutputSettingsDlg(QWidget* parent = nullptr);
    void accept() override;

private:
    Page m_page;
};
