// oScopeWindow: the "Oscilloscope" window over the oscilloscope's model
// (simulator/oScope.h): its display on the plot base (the grid of ten by
// eight divisions, the four channels' traces, the time cursor, the stale
// warning) and its controls (channel buttons, volts per division and
// position per channel, time per division, the start of the display, grid,
// cursor, Save and Close). The window holds no rule: it shows the model and
// hands every action to it; it repaints when the model says it changed
// (SimulatorHooks::scopeChanged), at most every 40 ms during a run.
//
// Save asks for a file through the UI feedback ("Comma Delimited File
// (*.csv)") and writes the shown channels' samples of the last run.
#pragma once

#include <QWidget>

#include <array>
#include <functional>

#include "foundation/ui/PlotWindow.h"

class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class QTimer;
class oScope;
struct SimulationResults;

// The display control (4004): the traces in display pixels on the plot base.
class oScopeDisplay : public PlotWindow {
    Q_OBJECT
public:
    explicit oScopeDisplay(oScope& scope, QWidget* parent = nullptr);

protected:
    void Layout() override;
    void DrawBackground(bool external) override;
    void DrawGrid(bool external) override;
    void DrawData(bool external) override;
    void DrawCursor(bool external) override;
    void DrawFrame(bool) override {}
    void DrawOverlay(bool external) override;
    bool BeginItemDrag(int flags, const DPoint& world) override;
    bool TrackItem(int flags, const DPoint& world) override;
    bool EndItemDrag(int flags, const DPoint& world) override;
    void OnWorldMouseMove(int flags, const DPoint& world) override;
    void ShowPointText(const DPoint&, std::string&) override {}
    void resizeEvent(QResizeEvent* event) override;

signals:
    void changedByMouse();

private:
    DPoint World(double x, double y) const;
    int PixelX(const DPoint& world) const;
    int PixelY(const DPoint& world) const;
    oScope& m_scope;
};

class oScopeWindow : public QWidget {
    Q_OBJECT
public:
    // The results give the last run's completed steps and time step (the
    // export's rows); title gives the document title for the caption.
    oScopeWindow(oScope& scope, std::function<SimulationResults()> results,
                 std::function<std::string()> title, QWidget* parent = nullptr);
    ~oScopeWindow() override;

    oScopeDisplay* Display() const { return m_display; }
    // The controls shown from the model again (and the display repainted).
    void Refresh();
    // The model changed: repaint soon (coalesced).
    void ScheduleRefresh();
    // Shows the window restored, with its caption, and gives it the focus.
    void ShowAndFocus();
    // Button 4402: the CSV export; returns the path written ("" cancelled or failed).
    std::string Save();
    QPushButton* ChannelButton(int n) const { return m_channel[n]; }
    QPushButton* SaveButton() const { return m_save; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Build();

    oScope& m_scope;
    std::function<SimulationResults()> m_results;
    std::function<std::string()> m_title;
    oScopeDisplay* m_display = nullptr;
    std::array<QPushButton*, 5> m_channel{};
    std::array<QSpinBox*, 5> m_volts{};
    std::array<QSpinBox*, 5> m_position{};
    std::array<QLineEdit*, 5> m_readout{};
    QSpinBox* m_timeDiv = nullptr;
    QLineEdit* m_time = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
    QSlider* m_slider = nullptr;
    QSpinBox* m_startSpin = nullptr;
    QPushButton* m_grid = nullptr;
    QPushButton* m_cursor = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    QTimer* m_refresh = nullptr;
    bool m_syncing = false;
};
