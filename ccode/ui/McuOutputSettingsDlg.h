// McuOutputSettingsDlg ("C Code Generation Options"): the C code options that
// are not file names, on four pages:
//   General                prefix of every generated name, truncation
//   Reconfiguration        each reconfigurable chip's buffer (initial size,
//                          automatic growth and its step), Apply To All
//   Primary Configuration  which chips get their primary configuration data
//   Clocks                 which reconfigurable chips get clock management
//                          code; force all chip clocks on
// OK runs the OK step of every page that was shown (a page never shown is not
// asked) and marks the document modified when a page changed an option; the
// Reconfiguration page stores its fields as the user switches chips, and
// Cancel gives every listed chip back the settings it had when the page
// opened. The CRC16 mode is not edited here. Object names: "Prefix",
// "Truncate", "TruncateCount", "Chip", "InitSize", "DynamicGrow", "GrowSize",
// "ForceChipClocksOn"; the check views' boxes are named by their labels.
#pragma once

#include <QDialog>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "ccode/McuFileCodeOptions.h"
#include "ccode/ui/McuUiContext.h"

class McuCheckView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class chip;

// A page: its OK and Cancel steps; OnOK returns false to keep the sheet open.
class McuOptionsPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void OnInitDialog() = 0;
    // Validates and stores; false (after telling the user) keeps the sheet open.
    virtual bool Validate() { return true; }
    // Stores; true when an option changed.
    virtual bool OnOK() = 0;
    virtual void OnCancel() {}
};

class McuPageGeneral : public McuOptionsPage {
    Q_OBJECT
public:
    explicit McuPageGeneral(QWidget* parent = nullptr);
    void OnInitDialog() override;
    bool Validate() override;
    bool OnOK() override;
    void OnTruncateClicked();

private:
    QLineEdit* m_prefix = nullptr;
    QCheckBox* m_truncate = nullptr;
    QLineEdit* m_count = nullptr;
};

class McuPageReconfig : public McuOptionsPage {
    Q_OBJECT
public:
    explicit McuPageReconfig(QWidget* parent = nullptr);
    void OnInitDialog() override;
    bool Validate() override;
    bool OnOK() override;
    void OnCancel() override;
    void OnChipSelected();
    void OnApplyToAll();
    void OnGrowClicked();

private:
    chip* ChipOfEntry(int index) const;
    void ShowSettings(chip* c);
    McuReconfigSettings Fields() const;

    QComboBox* m_chips = nullptr;
    QPushButton* m_applyToAll = nullptr;
    QLineEdit* m_initSize = nullptr;
    QCheckBox* m_grow = nullptr;
    QLineEdit* m_growSize = nullptr;
    int m_shownChip = -1; // object id of the chip the fields show
    bool m_anyChip = false;
    bool m_changed = false;
    std::map<int, McuReconfigSettings> m_snapshot; // by chip object id
};

class McuPagePrimary : public McuOptionsPage {
    Q_OBJECT
public:
    explicit McuPagePrimary(QWidget* parent = nullptr);
    void OnInitDialog() override;
    bool OnOK() override;
    McuCheckView* View() const { return m_view; }

private:
    McuCheckView* m_view = nullptr;
};

class McuPageClocks : public McuOptionsPage {
    Q_OBJECT
public:
    explicit McuPageClocks(QWidget* parent = nullptr);
    void OnInitDialog() override;
    bool OnOK() override;
    McuCheckView* View() const { return m_view; }

private:
    McuCheckView* m_view = nullptr;
    QCheckBox* m_force = nullptr;
    std::vector<chip*> m_chips;
};

class McuOutputSettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit McuOutputSettingsDlg(const McuUiContext& context);

    void accept() override;
    void reject() override;

    QTabWidget* Tabs() const { return m_tabs; }
    McuPageGeneral& General() const { return *m_general; }
    McuPageReconfig& Reconfig() const { return *m_reconfig; }
    McuPagePrimary& Primary() const { return *m_primary; }
    McuPageClocks& Clocks() const { return *m_clocks; }

private:
    void PageShown(int index);

    McuUiContext m_context;
    QTabWidget* m_tabs = nullptr;
    McuPageGeneral* m_general = nullptr;
    McuPageReconfig* m_reconfig = nullptr;
    McuPagePrimary* m_primary = nullptr;
    McuPageClocks* m_clocks = nullptr;
    std::vector<McuOptionsPage*> m_pages;
    std::vector<bool> m_shown;
};
