// BasePlot: the base of KorvaneFilter's two plots (the Bode plot and the
// pole-zero plot) on the suite's plot base (foundation/ui/PlotWindow.h).
//
// It adds what both plots share: the document whose active filter instance is
// shown, the ideal and the realised transfer functions rebuilt from the CAM lists
// the view hands over (only the CAMs selected in the CAM list when any is), the
// toolbar strip with drop-down buttons, the refresh and fit sequence, the cursor
// mark shared by all plots, and the process-wide plot state (FilterPlotState):
// the list of all plots, the zoom-area and pan modes, whether realised data are
// shown, the cursor frequency, the Nyquist shading and frequency.
//
// The plots bind their commands into the program's command table (Initialise);
// commands do nothing without a document.
#pragma once

#include "filtertool/KorvaneFilterDoc.h"
#include "filtertool/ui/FilterCommands.h"
#include "foundation/ui/PlotWindow.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class CommandTable;
class QMenu;
class QToolButton;

namespace kfilter {

class BasePlot;

// The hook through which plots update all views of the document (the view).
using UpdateAllViewsHook = std::function<void(const FilterUpdateHint* hint)>;

struct FilterPlotState {
    std::vector<BasePlot*> allPlots; // in order of construction
    bool zoomAreaMode = false;
    bool panMode = false;
    bool realisedDataShown = false;
    double cursorFrequency = -1.0; // Hz; -1: no mark
    bool shadeNyquistRegion = true;
    double nyquistFrequency = -1.0; // Hz; -1 without a chip clock
    bool synced = false;
    double lastSyncedCursor = -1.0;
    UpdateAllViewsHook updateAllViews;
};
FilterPlotState& PlotState();

// The mode accessors of the view's Zoom Area and Pan Area commands.
void EnterZoomAreaMode();
void LeaveZoomAreaMode();
void TogglePanMode();

class BasePlot : public PlotWindow {
    Q_OBJECT
public:
    explicit BasePlot(QWidget* parent = nullptr);
    ~BasePlot() override;

    void SetDocument(CKorvaneFilterDoc* doc) { m_document = doc; }
    CKorvaneFilterDoc* GetDocument() const { return m_document; }
    // The active instance, or null without a document or with no valid active one.
    FilterInstance* ActiveInstance() const;

    // Creates the toolbar strip, binds the plot's commands and reads its profile value.
    virtual void Initialise(CommandTable& commands);
    // Recomputes the data, fits the automatic axes and repaints; clearRealised also
    // drops the realised data (RealisedDataShown off).
    void Refresh(bool clearRealised);
    virtual void AutoScale() = 0;
    virtual void ZoomFit(bool fitX, bool fitY, int axis) {}
    virtual void SetRealisedCams(const CamPtrArray& cams);
    virtual void SetIdealCams(const CamPtrArray& cams);
    virtual void RecomputeData() {}
    // Invalidates where the cursor mark of the frequency is drawn (nothing for -1).
    virtual void ToggleCursorMark(double frequency) {}
    void SyncCursorMark();

    TransferFunction& IdealTf() { return m_idealTf; }
    TransferFunction& RealisedTf() { return m_realisedTf; }
    bool IsCursorShown() const { return showCursor; }
    // The menu of a toolbar drop-down button, built with the current states.
    std::unique_ptr<QMenu> DropDownMenu(int buttonId);

    PlotWindow::MouseMode GetMouseMode() const override;

protected:
    virtual void LoadToolbar() = 0;
    virtual std::vector<MenuItem> MenuItems(int buttonId) = 0;
    // The plot's commands and their states.
    virtual void BindCommands(CommandTable& commands) = 0;
    // Adds a toolbar button with its text for the command; wholeDropDown: pressing it only
    // opens its menu; dropDown: its arrow does.
    QToolButton* AddToolButton(int id, const QString& text, bool dropDown, bool wholeDropDown);
    void AddToolSeparator();
    void MarkModified();
    // Updates all views of the document (the view installs the hook).
    void UpdateAllViews(const FilterUpdateHint* hint);
    void OnWorldMouseMove(int mouseFlags, const DPoint& world) override;
    void OnDragStarted() override;
    bool EndItemDrag(int mouseFlags, const DPoint& world) override;
    // The title thickness: the height of a turned text, in world x units.
    double TurnedTextThickness(const std::string& text, double size);
    // The Nyquist region is shaded: a Nyquist frequency is known, its shading is on and
    // the clock is the user's or realised data are shown.
    bool NyquistShadeShown() const;
    // The title of the x axis, centred below the plot area on the line 3 label rows down.
    void DrawTitleBelow(const std::string& title);
    // A label of the x axis centred on x below the plot area, drawn only when its device
    // rectangle does not meet the last one drawn (ResetLabelSkip starts a new row).
    void DrawLabelBelow(const std::string& text, double x);
    void ResetLabelSkip() { m_lastLabel = IRect{}; }
    CommandTable* Commands() const { return m_commands; }

private:
    void RebuildTf(TransferFunction& tf, const CamPtrArray& cams, bool requested);

    CKorvaneFilterDoc* m_document = nullptr;
    CommandTable* m_commands = nullptr;
    TransferFunction m_idealTf;
    TransferFunction m_realisedTf;
    IRect m_lastLabel;
};

// A hint that updates only the parts of the given indexes (the parts are listed in
// filtertool/ui/CKorvaneFilterView.h).
FilterUpdateHint HintOf(std::initializer_list<int> parts);
// The hint after the design changed (an edit, a line or pole drag, a new type or
// approximation): every part but 2 Target, 3 PlotUnits and 8 RealisedUpload.
FilterUpdateHint DesignChangeHint();

// Broadcasts over every plot, in order.
void SetRealisedCamsOnAllPlots(const CamPtrArray& cams);
void SetIdealCamsOnAllPlots(const CamPtrArray& cams);
void RefreshAllPlots(bool clearRealised);
void InvalidateAllPlots();
void HideAllCursorMarks();
void SyncOtherPlots(BasePlot* plot);

// Darkens an RGB colour by 75 per channel (the ideal curves).
KvColour Darkened(KvColour c);
// An RGB triple as the layer's 0x00BBGGRR colour.
constexpr KvColour Rgb(int r, int g, int b) {
    return KvColour(r) | (KvColour(g) << 8) | (KvColour(b) << 16);
}

// A colour on screen and on an external target (image, page).
struct Palette {
    KvColour screen, page;
    KvColour Pick(bool external) const { return external ? page : screen; }
};
// The colours both plots draw their grids, Nyquist shading and cursors in.
inline constexpr Palette kMinorGrid{Rgb(85, 85, 85), Rgb(200, 200, 200)};
inline constexpr Palette kMajorVertical{Rgb(120, 120, 120), Rgb(150, 150, 150)};
inline constexpr Palette kMajorHorizontal{Rgb(140, 140, 140), Rgb(150, 150, 150)};
inline constexpr Palette kNyquistShade{Rgb(120, 60, 60), Rgb(255, 150, 150)};
inline constexpr KvColour kCursorColour = Rgb(175, 175, 175);

} // namespace kfilter
