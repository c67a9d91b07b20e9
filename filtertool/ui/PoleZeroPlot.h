// PoleZeroPlot: the s-plane of the active filter instance with the poles and
// zeros of the ideal design and, once realised, of the realised design over them.
// It fits, zooms and pans its two axes, reads off the location, natural frequency
// and quality factor under the mouse with a circle of constant frequency and the
// lines of constant Q through that point, shades the region beyond the Nyquist
// frequency, and lets the user drag the ideal poles and zeros (which makes the
// filter a custom one).
//
// The rules (mapping, fit, zoom, pan, constrained drags, readout) are model code in
// filtertool/PoleZeroRules.h.
#pragma once

#include "filtertool/PlotData.h"
#include "filtertool/PoleZeroRules.h"
#include "filtertool/ui/BasePlot.h"

namespace kfilter {

class PoleZeroPlot : public BasePlot {
    Q_OBJECT
public:
    explicit PoleZeroPlot(QWidget* parent = nullptr);

    void Initialise(CommandTable& commands) override;
    void AutoScale() override;
    void ZoomFit(bool fitReal, bool fitImaginary, int axis) override;
    void SetRealisedCams(const CamPtrArray& cams) override;
    void SetIdealCams(const CamPtrArray& cams) override;
    void ToggleCursorMark(double frequency) override;
    // Removes the constant-Q lines (the view calls it when the mouse leaves the plots).
    void ClearQLines();

    const PoleZeroSet& IdealPoints() const { return m_idealPoints; }
    const PoleZeroSet& RealisedPoints() const { return m_realisedPoints; }
    PoleZeroScales Scales();
    double CursorQ() const { return m_cursorQ; }
    bool ShowsFrequencyCursor() const { return m_showFrequencyCursor; }
    bool ShowsQCursor() const { return m_showQCursor; }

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
    void ShowToolText(int commandId, std::string& text) override;
    void LoadToolbar() override;
    std::vector<MenuItem> MenuItems(int buttonId) override;
    void BindCommands(CommandTable& commands) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The point, or the hovered mark's position instead.
    DPoint SnappedToHover(const DPoint& world);
    void UpdateQCursor(const DPoint& world);
    void InvalidateQLines(double q);
    void DrawMarks(PoleZeroSet& set, bool realised, bool external);
    bool DragTo(int mouseFlags, const DPoint& world);
    void SetCursorOptions(bool frequency, bool q);

    PoleZeroSet m_idealPoints;
    PoleZeroSet m_realisedPoints;
    int m_hoverPole = -1;
    int m_hoverZero = -1;
    bool m_hoverOnRealised = false;
    bool m_showFrequencyCursor = true;
    bool m_showQCursor = true;
    double m_cursorQ = -1.0;
};

// The bitmaps of the pole and zero marks (resources 169, 170, 173, 174).
void RegisterPoleZeroBitmaps();

} // namespace kfilter
