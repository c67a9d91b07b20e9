// The chip settings sheets of Active Chip Settings: ChipSettingsDlg for the
// first family, ChipSettingsDlgNimb for the second. Each is captioned with the
// chip's name; the caller fills its values (app/ChipSettings.h) before the
// modal run and reads them after OK. The master frequency field accepts only
// numbers (kHz); divisors are whole numbers from 1 to the dividers' 510, the
// chopper divisor one of the chip's offered divisors. OK refuses a system or
// chip clock divisor that the chip cannot divide by (odd, above 1: see
// FirstInvalidDivisor) with "Invalid clock divider.", the sheet staying open
// with that field selected; the fields' arrows step through 1, 2, 4, 6 ...
// The second family's sheet refuses a clock 4 or 5 delay longer than the
// chip's register holds (FirstInvalidDelay) with "Invalid clock delay." the
// same way.
//
// Child object names (the test mode fills them): "masterFrequency",
// "clockDivisor0".."clockDivisor3" (or .."clockDivisor5"), "chopperDivisor",
// "systemDivisor" (first family), "sys1Divisor", "sys2Divisor",
// "clockSystemBase0".."clockSystemBase5", "clock4DelayPeriods",
// "clock5DelayPeriods", "clockSetting" (second family), "ProgrammingMode" and
// one check box per option under its option name.
#pragma once

#include "app/ChipSettings.h"

#include <QDialog>

#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;

class ChipSettingsDlg : public QDialog {
    Q_OBJECT
public:
    // The chopper divisors that the chip offers (ascending).
    ChipSettingsDlg(const std::string& caption, const std::vector<int>& chopperDivisors,
                    QWidget* parent = nullptr);
    void SetValues(const ZephanChipSettings& s);
    ZephanChipSettings GetValues() const;
    void accept() override;

private:
    QLineEdit* m_master = nullptr;
    QSpinBox* m_clock[4] = {};
    QComboBox* m_chopper = nullptr;
    QSpinBox* m_system = nullptr;
    QSpinBox* m_programmingMode = nullptr;
    std::map<std::string, QCheckBox*> m_options;
};

class ChipSettingsDlgNimb : public QDialog {
    Q_OBJECT
public:
    ChipSettingsDlgNimb(const std::string& caption, const std::vector<int>& chopperDivisors,
                        QWidget* parent = nullptr);
    void SetValues(const NimbChipSettings& s);
    NimbChipSettings GetValues() const;
    void accept() override;

private:
    QLineEdit* m_master = nullptr;
    QSpinBox* m_sys1 = nullptr;
    QSpinBox* m_sys2 = nullptr;
    QComboBox* m_base[6] = {};
    QSpinBox* m_clock[6] = {};
    QSpinBox* m_delay4 = nullptr;
    QSpinBox* m_delay5 = nullptr;
    QComboBox* m_chopper = nullptr;
    QSpinBox* m_clockSetting = nullptr;
    QSpinBox* m_programmingMode = nullptr;
    std::map<std::string, QCheckBox*> m_options;
};

// The program's editor: the sheets run through the UI feedback (the test mode
// fills and presses them), offering the chip's chopper divisors.
class ChipSettingsSheets : public ChipSettingsEditor {
public:
    explicit ChipSettingsSheets(QWidget* parent) : m_parent(parent) {}
    bool EditZephan(const chip& c, const std::string& caption,
                    ZephanChipSettings& settings) override;
    bool EditNimb(const chip& c, const std::string& caption, NimbChipSettings& settings) override;

private:
    QWidget* m_parent;
};
