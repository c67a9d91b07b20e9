// VisualCppDlg: the host project export ("Visual C++ Prototype", command
// 33164). Two pages: "Project Settings" (project name, the folder made of the
// chosen base folder and the name, project type, studio version, whether to
// open the result) and "C Code Options" (the four C base names, the
// generation options, the CAM functions). Generate checks the input, creates
// the project folder, runs MfcProjectWriter (ccode/HostProjectWriter.h) and
// opens the written workspace or solution, or says the project was generated;
// the dialog stays open until Close.
//
// The project page keeps its settings in the profile section
// "VisualCppProject" ("Directory", "ProjectType", "StudioVersion",
// "OpenStudio"); the base names go into the C code options' output-file record
// (saved with the circuit). Both are stored on every Generate and on closing.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "ccode/ui/McuUiContext.h"

class Profile;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

class VisualCppProjectPage : public QWidget {
public:
    VisualCppProjectPage(Profile& profile, QWidget* parent);
    void LoadSettings();
    void SaveSettings() const;
    void UpdateDirectory();
    void OnBrowse();
    std::string GetProjectName() const;
    // The folder edit's text with a "/" added when it is not empty and lacks one.
    std::string GetProjectFolder() const;
    int GetStudioVersion() const;
    bool GetOpenStudio() const;

private:
    Profile& m_profile;
    std::string m_baseFolder;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_directory = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_version = nullptr;
    QCheckBox* m_open = nullptr;
};

class VisualCppCCodePage : public QWidget {
public:
    VisualCppCCodePage(const McuUiContext& context, QWidget* parent);
    void StoreNames() const;

private:
    McuUiContext m_context;
    QLineEdit* m_apiH = nullptr;
    QLineEdit* m_apiC = nullptr;
    QLineEdit* m_modH = nullptr;
    QLineEdit* m_modC = nullptr;
};

class VisualCppDlg : public QDialog {
public:
    VisualCppDlg(const McuUiContext& context, Profile& profile);

    // Opens a written project file with the desktop's handler; false when that
    // failed. Tests replace it.
    std::function<bool(const std::string& path)> openFile;

    void OnGenerate();
    void accept() override;
    void reject() override;

    VisualCppProjectPage& ProjectPage() const { return *m_project; }

private:
    void StoreAll();

    McuUiContext m_context;
    QTabWidget* m_tabs = nullptr;
    VisualCppProjectPage* m_project = nullptr;
    VisualCppCCodePage* m_ccode = nullptr;
};
