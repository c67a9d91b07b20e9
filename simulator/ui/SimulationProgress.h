// SimulationProgress: what a simulation run asks of the program's windows
// (SimulationHost of simulator/SimulationDriver.h): the message pump between
// steps, the progress window with its Stop button, and the memory left.
//
// While a run goes, the pump lets the windows paint and lets the progress
// window and the oscilloscope take the mouse and the keys; input meant for
// any other window (the menus, the sheet) is dropped, so that nothing edits
// the circuit during the run. Esc and the main window's close box ask whether
// to end the run ("Would you like to terminate the simulation?"); the Stop
// button and Stop() (the automation's Stop) end it at once. The window shows
// "Iteration: k of n" every 100 steps; it appears once a run has taken half a
// second. Events are handled at most every 25 ms, so that a run that nobody
// touches pays little for them.
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include "simulator/SimulationDriver.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

class SimulationProgress : public QObject, public SimulationHost {
    Q_OBJECT
public:
    // mainWindow: whose close box asks; scope: the oscilloscope's window,
    // which stays usable during the run (both may be null).
    SimulationProgress(QWidget* mainWindow, QWidget* scope);
    ~SimulationProgress() override;

    Pump PumpMessages() override;
    void Progress(long long done, long long total) override;

    // The automation's Stop: the run ends at the next pump without a question.
    void Stop() { m_pending = Pump::Stop; }
    QWidget* Window() const { return m_window; }
    QPushButton* StopButton() const { return m_stop; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsOurs(QObject* object) const;

    QWidget* m_main;
    QWidget* m_scope;
    QWidget* m_window = nullptr;
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_stop = nullptr;
    QElapsedTimer m_started, m_lastPump;
    Pump m_pending = Pump::Continue;
};
