// The target chip settings of KorvaneFilter: the "Add Chip" dialog that creates
// a chip in KD20, and the "Advanced Target Options" sheet with its clock page and
// its filter-instance page. Everything that touches KD20 goes through the
// FilterDesigner (filtertool/FilterDesigner.h); its failures are reported with the
// headings given here.
#pragma once

#include "filtertool/FilterDesigner.h"
#include "filtertool/KorvaneFilterDoc.h"
#include "foundation/ui/ListControls.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kfilter {

// "Add Chip" (dialog 134): a name (blank for KD20's default), a family and a part number.
class AddChipDlg : public QDialog {
    Q_OBJECT
public:
    explicit AddChipDlg(QWidget* parent = nullptr);

    // The chip KD20 made, valid after OK.
    const std::string& GetChipName() const { return m_chipName; }
    const std::string& GetChipGuid() const { return m_chipGuid; }
    // The part-number indexes the type box lists now.
    std::vector<int> ListedParts() const;
    int SelectedPart() const;

    void accept() override;

private:
    void FillTypes();

    QLineEdit* m_name = nullptr;
    QComboBox* m_family = nullptr;
    QComboBox* m_type = nullptr;
    std::string m_chipName;
    std::string m_chipGuid;
};

// The instance list: "Name", "Chip", "Clock", "Type", the column layout kept in the
// profile under "TargetPropertySheet\FilterListCtrl".
class FilterInstanceListCtrl : public CAutoSizeListCtrl {
    Q_OBJECT
public:
    explicit FilterInstanceListCtrl(QWidget* parent = nullptr);
    static constexpr const char* kProfileSection = "TargetPropertySheet\\FilterListCtrl";
};

class TargetClockPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit TargetClockPropertyPage(CKorvaneFilterDoc& doc, QWidget* parent = nullptr);

    // Refills the names; a shown index no longer in the list becomes 0.
    void OnSetActive();
    // The boxes differ from the shown instance's clock data.
    bool IsChanged() const;
    bool IsModified() const { return m_modified; }
    int ShownIndex() const { return m_shown; }
    // Writes the boxes to the shown instance.
    void Apply();
    void ApplyToAll();

private:
    void ShowInstance(int index);
    void OnInstanceChosen(int index);
    void OnBoxClicked();

    CKorvaneFilterDoc& m_doc;
    QComboBox* m_instances = nullptr;
    QCheckBox* m_autoClock = nullptr;
    QCheckBox* m_fixedSystemClock = nullptr;
    QPushButton* m_applyAll = nullptr;
    int m_shown = 0;
    bool m_modified = false;
    bool m_filling = false;
};

class TargetFiltersPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit TargetFiltersPropertyPage(CKorvaneFilterDoc& doc, QWidget* parent = nullptr);

    void OnSetActive();
    // Removes the selected instances (asking first when their KD20 work goes too);
    // false when the user cancelled (the sheet stays open).
    bool Apply();
    FilterInstanceListCtrl* List() const { return m_list; }

    // Updates all views (the view installs it).
    std::function<void()> updateAllViews;

private:
    void Fill();
    void OnRenamed(int row, const QString& text);

    CKorvaneFilterDoc& m_doc;
    FilterInstanceListCtrl* m_list = nullptr;
    QCheckBox* m_remove = nullptr;
    QCheckBox* m_deleteInDesigner = nullptr;
    bool m_filling = false;
};

// "Advanced Target Options": the clock page and the filter-instance page; OK applies
// both (the view then marks the document modified and updates its views).
class TargetPropertySheet : public QDialog {
    Q_OBJECT
public:
    explicit TargetPropertySheet(CKorvaneFilterDoc& doc, QWidget* parent = nullptr);

    TargetClockPropertyPage* ClockPage() const { return m_clock; }
    TargetFiltersPropertyPage* FiltersPage() const { return m_filters; }
    QTabWidget* Tabs() const { return m_tabs; }

    void accept() override;
    // The Apply button: applies both pages and keeps the sheet open.
    bool ApplyPages();

private:
    QTabWidget* m_tabs = nullptr;
    TargetClockPropertyPage* m_clock = nullptr;
    TargetFiltersPropertyPage* m_filters = nullptr;
};

// Chooses the target chip of the document's active instance (a new document's, a
// fresh start's): the first chip of KD20, else the question and "Add Chip".
void ChooseTargetChipWithDialogs(CKorvaneFilterDoc& doc, QWidget* parent);

} // namespace kfilter
