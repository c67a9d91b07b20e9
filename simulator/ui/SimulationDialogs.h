// The simulator's dialogs, each over its model:
//
//   SetupSimulationDialog  "Setup Simulation" (SetupSimulation): start and end
//                          time, the time step and iterations shown, what is
//                          displayed and stored during a run; Apply, OK,
//                          Cancel, Help.
//   sigGenDialog           "Signal Generator Control" (sigGen): the waveform
//                          buttons, the picture, the output mode, the
//                          parameter groups in the six places the model's
//                          layout gives them, the data file with its browse
//                          button; OK, Cancel, Help.
//   DisplayTextDialog      "Text Display" (DisplayText): a CAM step's
//                          equations and returned data, with STEP and RUN.
//
// They run through the UI feedback (Feedback().RunDialog), so the test mode
// presses their buttons from its script; their checks and texts are the models'.
#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "simulator/DisplayText.h"
#include "simulator/SetupSimulation.h"
#include "simulator/sigGen.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
struct SimulationSettings;

class SetupSimulationDialog : public QDialog {
    Q_OBJECT
public:
    // Edits a copy of the view's settings; the view's save mode and live
    // traces follow each Apply at once (as the model says).
    SetupSimulationDialog(double rateKHz, SimulationSettings& view, QWidget* parent);
    SetupSimulation& Model() { return m_model; }
    // The result: Accepted when the settings are to be taken over.
    void done(int result) override;

private:
    void ShowFields();
    bool Apply();
    void Changed();

    SetupSimulation m_model;
    SimulationSettings& m_view;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
    QLineEdit* m_step = nullptr;
    QLineEdit* m_iterations = nullptr;
    QCheckBox* m_showEquations = nullptr;
    QCheckBox* m_doNotRunCompiled = nullptr;
    QCheckBox* m_perfStats = nullptr;
    QCheckBox* m_liveTraces = nullptr;
    QRadioButton* m_allNodes = nullptr;
    QRadioButton* m_probedNodes = nullptr;
    QPushButton* m_apply = nullptr;
    bool m_syncing = false;
};

class sigGenDialog : public QDialog {
    Q_OBJECT
public:
    sigGenDialog(sigGen& generator, QWidget* parent);
    void done(int result) override;

private:
    void ShowFields();
    void UpdateLayout();
    bool ReadField(int control, bool reportFailure);
    bool ReadAll();
    void SelectWaveform(int control);
    void OutputChanged(bool differential);
    void Browse();

    sigGen& m_generator;
    std::array<QPushButton*, 6> m_waveforms{};
    QLabel* m_picture = nullptr;
    QRadioButton* m_differential = nullptr;
    QRadioButton* m_singleEnded = nullptr;
    struct Group {
        QGroupBox* frame = nullptr;
        QLineEdit* edit = nullptr;
        QPushButton* browse = nullptr;
        int control = 0;
    };
    std::array<Group, sigGen::kGroupCount> m_groups{};
    QWidget* m_data = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_syncing = false;
};

// The "Text Display" window of the step trace (DisplayTextWindow of the
// simulator's model).
class DisplayTextDialog : public QDialog {
    Q_OBJECT
public:
    DisplayTextDialog(DisplayText& model, QWidget* parent);
    QPlainTextEdit* TextBox() const { return m_text; }

private:
    DisplayText& m_model;
    QPlainTextEdit* m_text = nullptr;
};

class DisplayTextWindowQt : public DisplayTextWindow {
public:
    explicit DisplayTextWindowQt(QWidget* parent) : m_parent(parent) {}
    void RunModal(DisplayText& dialog) override;

private:
    QWidget* m_parent;
};
