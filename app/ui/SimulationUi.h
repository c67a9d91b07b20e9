// SimulationUi: the view's simulation commands in the program, bound to the
// command table:
//   33046 Create Signal Generator     a new generator dragged onto a chip pin
//   33048 Create Oscilloscope Probe   a new scope probe on the first free channel
//   33049 Setup Simulation...         the set-up dialog over the sheet's settings
//   33047 Begin Simulation            the run with its progress window and Stop,
//                                     the oscilloscope shown, the statistics
//   33107 Oscilloscope                the oscilloscope window shown
//   33108 Refresh Oscilloscope Traces the traces rebuilt from the stored samples
//   38179 Save all CAMs to file...    every placed CAM's definition into a folder
// It runs the interpreter self-test when it is made (the program ends when the
// interpreter does not answer).
// It owns the oscilloscope's window and installs what the simulator's model
// asks of the windows (SimulatorHooks: the generator's dialog, the data file
// that did not load, stale traces, the oscilloscope's repaints; the step text
// window of the compiled-model services), and it draws the drag picture of a
// probe being placed. The rules of the commands are the simulator's
// (simulator/SimulationCommands.h, ProbePlaceState).
#pragma once

#include <QObject>

#include <memory>

#include "simulator/SimulationCommands.h"
#include "simulator/sProbe.h"

class CKD20App;
class CommandTable;
class DisplayTextWindowQt;
class QLabel;
class SimulationProgress;
class oScopeWindow;

class SimulationUi : public QObject, public ProbeDragFeedback {
    Q_OBJECT
public:
    explicit SimulationUi(CKD20App& app);
    ~SimulationUi() override;

    void Bind(CommandTable& commands);
    oScopeWindow& Scope() const { return *m_scope; }

    void CreateSignalGenerator();
    void CreateScopeProbe();
    void SetupSimulation();
    void BeginSimulation();
    void ShowOscilloscope();
    void RefreshTraces();
    void SaveAllCams();
    // What the last Begin Simulation gave (the run, its time, the statistics).
    const BeginSimulationResult& LastRun() const { return m_lastRun; }
    // The progress window of the run going on, else null (a test stops it).
    SimulationProgress* RunningProgress() const { return m_progress; }

    // ---- ProbeDragFeedback: the picture under the mouse in the view ------------
    void BeginDrag(int pictureId, int width, int height, int hotX, int hotY, int x, int y) override;
    void MoveDrag(int x, int y) override;
    void EndDrag() override;
    void UpdateWindow() override;
    QLabel* DragPicture() const { return m_drag; }

private:
    void InstallHooks();
    void CheckInterpreter();
    void OpenGeneratorSettings(sProbe& probe);

    CKD20App& m_app;
    std::unique_ptr<oScopeWindow> m_scope;
    std::unique_ptr<DisplayTextWindowQt> m_stepWindow;
    QLabel* m_drag = nullptr;
    BeginSimulationResult m_lastRun;
    SimulationProgress* m_progress = nullptr;
    int m_hotX = 0, m_hotY = 0;
};
