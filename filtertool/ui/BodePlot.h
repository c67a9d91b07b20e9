// BodePlot: the frequency-response plot of the filter form. Over one frequency
// axis (logarithmic or linear) it draws the magnitude (dB or V/V), phase (radians
// or degrees) and group delay of the ideal response and, once CAMs are realised,
// of the realised response; it shades the region above the Nyquist frequency,
// follows the mouse with a frequency cursor shared with the pole-zero plot, and
// draws the requirement lines that the user drags (filtertool/RequirementLines.h).
//
// The axis rules (fits, zoom, pan, range buttons, labels, readout, CSV) are model
// code in filtertool/BodeRules.h; this class draws and handles the mouse.
#pragma once

#include "filtertool/BodeRules.h"
#include "filtertool/PlotData.h"
#include "filtertool/RequirementLines.h"
#include "filtertool/ui/BasePlot.h"

#include <array>
#include <string>

namespace kfilter {

class PlotRangeButton;

class BodePlot : public BasePlot {
    Q_OBJECT
public:
    explicit BodePlot(QWidget* parent = nullptr);

    void Initialise(CommandTable& commands) override;
    void AutoScale() override;
    void ZoomFit(bool fitFrequency, bool fitValues, int which) override;
    void RecomputeData() override;
    void ToggleCursorMark(double frequency) override;

    // Writes the frequency response as CSV; a failure is shown to the user.
    void ExportCsv(const std::string& path);
    // The view's edit boxes: focusing one highlights its lines (controlId 0: none).
    void SetFocusedParameter(int controlId);
    bool IsParameterHighlighted(int controlId) const;

    const PlotData& IdealData() const { return m_ideal; }
    const PlotData& RealisedData() const { return m_realised; }
    // The axes of the active instance over the current plot area.
    BodeScales Scales();
    int HighlightedParameter() const { return m_highlighted; }
    int DragMode() const { return m_dragMode; }
    PlotRangeButton* RangeButton(int id) const;
    // Shows, hides and enables the four range buttons and puts them beside the axis ends.
    void UpdateRangeButtons();

signals:
    // The highlighted parameter changed: the edit boxes of these controls repaint.
    void parameterHighlightChanged(int oldId, int newId);

protected:
    void Layout() override;
    void DrawBackground(bool external) override;
    void DrawGrid(bool external) override;
    void DrawData(bool external) override;
    void DrawCursor(bool external) override;
    void DrawFrame(bool external) override;
    void ZoomToRect(const DRect& rect, bool fromClick) override;
    void Pan(const DPoint& from, const DPoint& to, int mouseFlags) override;
    bool BeginItemDrag(int mouseFlags, const DPoint& world) override;
    bool TrackItem(int mouseFlags, const DPoint& world) override;
    bool EndItemDrag(int mouseFlags, const DPoint& world) override;
    void OnWorldMouseMove(int mouseFlags, const DPoint& world) override;
    void ShowPointText(const DPoint& world, std::string& text) override;
    void LoadToolbar() override;
    std::vector<MenuItem> MenuItems(int buttonId) override;
    void BindCommands(CommandTable& commands) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool DispatchLines(int mouseFlags, const DPoint& world);
    void SetHighlighted(int id);
    void DrawRequirementLines(bool external);
    void DrawCurves(const PlotData& data, bool ideal, bool external);
    void DrawValueLabels(const BodeScales& s);
    void ToggleCurve(int which);
    void PressRangeButton(int id);
    // Sets an axis mode and fits what the command fits.
    void SetMode(ScaleSettings& axis, int mode, int fitWhich);

    std::array<PlotRangeButton*, 12> m_buttons{};
    PlotData m_ideal;
    PlotData m_realised;
    std::array<int, 3> m_savedModes{}; // magnitude, phase, delay: the last mode other than off
    double m_lastStart = 0, m_lastStop = 0;
    int m_dragMode = RequirementLines::kNone;
    int m_highlighted = RequirementLines::kNone;
    RequirementLines m_lines;
    std::array<IRect, RequirementLines::kCount> m_lineRects{};
    double m_labelSize = 0.75;
};

} // namespace kfilter
