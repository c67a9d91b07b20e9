// The dialogs of configuration output (Qt 6 Widgets): the Write Configuration
// Data file dialog with its Configuration File Options button, the options
// dialog over section "WriteConfig" of KD20.ini, the start address of the
// record forms and the transmit-data window of a download.
//
// The rules live in the model (configdata/WriteConfigOptions.h): the filters,
// the form of a chosen name, the options' keys, defaults and ranges, the
// start-address limits. These windows show them and hand the answers back.
// Message boxes and nested dialogs go through the UI feedback, so the test
// mode answers them.
#pragma once

#include <QDialog>
#include <QFileDialog>

#include <map>
#include <optional>
#include <string>

#include "configdata/ChipConfigSettings.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QSpinBox;

// FileOptionsDlg (caption "Configuration File Options"): the eight options of
// KD20.ini's section "WriteConfig", laid out from kWriteConfigOptions.
class FileOptionsDlg : public QDialog {
    Q_OBJECT
public:
    // The members start as after Restore Defaults; the ini is not read.
    explicit FileOptionsDlg(QWidget* parent = nullptr);

    // Reads the ini (Folders::KD20IniPath) into the members; SaveOptions
    // writes them. A failed write shows "Could not write to  <path>  file."
    // captioned "ERROR".
    void LoadOptions();
    void SaveOptions();
    // The members: indexes 0 to 6 and 8 of the record.
    const ChipConfigSettings& Members() const { return m_members; }
    void CopyMembersTo(ChipConfigSettings& record) const;

    int exec() override;
    void accept() override;

private:
    void RestoreDefaults();
    void FillControls();
    bool TakeControls();

    ChipConfigSettings m_members;
    std::map<int, QButtonGroup*> m_radios; // by settings index
    std::map<int, QSpinBox*> m_counts;
    QCheckBox* m_dummyBytes = nullptr;
};

// CWriteConfigDataDlg (title "Write Configuration Data"): a save-file dialog
// with the ten filters and the "Configuration File Options" button.
class CWriteConfigDataDlg : public QFileDialog {
    Q_OBJECT
public:
    // The proposed file (folder and name) and the last format code, whose
    // first filter is selected. The options are read from the ini.
    CWriteConfigDataDlg(const std::string& proposedPath, int lastFormatCode,
                        QWidget* parent = nullptr);

    // After OK: the chosen path (with the filter's extension when the name had
    // none) and its format code; the settings record (indexes 0..6 and 8).
    const std::string& GetPathName() const { return m_path; }
    int GetFormatCode() const;
    const ChipConfigSettings& GetSettings() const { return m_settings; }
    // The selected filter's entry, from 1.
    int SelectedFilterIndex() const;

    // The Qt filter of each entry ("KHF File (*.khf)").
    static QStringList NameFilters();

    void accept() override;

private:
    void OnOptions();

    ChipConfigSettings m_settings;
    std::string m_path;
};

// StartAddressDlg (caption "S-Record Start Address"): the hexadecimal start
// address of a record form. OK closes only for an address that the form takes
// (StartAddress::Accept); otherwise it beeps and stays open.
class StartAddressDlg : public QDialog {
    Q_OBJECT
public:
    explicit StartAddressDlg(int formatCode, QWidget* parent = nullptr);
    std::optional<unsigned> Address() const { return m_address; }
    void accept() override;

private:
    int m_formatCode;
    QLineEdit* m_edit = nullptr;
    std::optional<unsigned> m_address;
};

// DisplayConfigData (caption "Serial Port Data (CTRL-ALT-F9 is toggled "on")"):
// the diagnostic text of a download, read only, the caret at its end.
class DisplayConfigData : public QDialog {
    Q_OBJECT
public:
    explicit DisplayConfigData(const std::string& text, QWidget* parent = nullptr);
};
