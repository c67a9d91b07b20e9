// SimulationProgress: what a simulation run asks of the program's windows
// (SimulationHost of simulator/SimulationDriver.h): the message pump between
// steps, the progress window with its Stop button, and the memory left.
//
// While a run goes, the pump lets the windows paint; only the main window
// (its menus, toolbars and the sheet) is shut out, so that nothing edits the
// circuit during the run. Every other window takes the mouse and the keys:
// the progress window, the oscilloscope, a box the run shows and any other
// dialog. Esc in the main window, the progress window or the oscilloscope and
// the main window's close box ask whether to end the run ("Would you like to
// terminate the simulation?"); the Stop button and Stop() (the automation's
// Stop) end it at once. The window shows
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
    bool IsShutOut(const QWidget* widget) const;
    bool IsShutOut(QObject* object) const;
    bool AsksOnEscape(const QObject* object) const;

    QWidget* m_main;
    QWidget* m_scope;
    QWidget* m_window = nullptr;
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_stop = nullptr;
    QElapsedTimer m_started, m_lastPump;
    Pump m_pending = Pump::Continue;
};
