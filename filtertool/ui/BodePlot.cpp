/*
 * Draws the magnitude, phase and delay of the active filter instance over frequency, and turns
 * mouse, button and menu actions into changes of that instance. RecomputeData samples the transfer
 * functions into m_ideal and m_realised; the fits, curves, cursor markers, readout and export read
 * those samples, so a changed frequency range needs a new sweep before they are used. Layout sets
 * the plot area by which Scales() maps between world units and values, so it has to run before
 * drawing or hit testing. Mouse moves reach DispatchLines, which highlights the requirement lines
 * and drags them. The cursor frequency, Nyquist frequency and realised-data switch come from
 * PlotState() and are shared with the other plots.
 */
#include "filtertool/ui/BodePlot.h"

#include "filtertool/ui/PlotDialogs.h"
#include "foundation/KvAssert.h"
#include "foundation/RtfMessage.h"
#include "foundation/ui/CommandTable.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace kfilter {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kNone = RequirementLines::kNone;
constexpr int kSweepPoints = 1000;
// Cursor numbers for SetCursorSystem: up-down over the level lines (ids 0 to 2), left-right over
// the other lines, and the arrow once the mouse leaves the plot area.
constexpr int kIdcSizeNS = 32645;
constexpr int kIdcSizeWE = 32644;
constexpr int kIdcArrow = 32512;

// Each pair is the screen colour, then the page colour. The ideal curves use a darkened form of
// it, so one entry serves both the ideal and the realised curve.
constexpr Palette kMagnitudeColour{Rgb(130, 225, 30), Rgb(80, 140, 20)};
constexpr Palette kPhaseColour{Rgb(240, 230, 25), Rgb(170, 170, 0)};
constexpr Palette kDelayColour{Rgb(255, 120, 210), Rgb(150, 0, 100)};
constexpr Palette kRedMask{Rgb(220, 20, 0), Rgb(150, 15, 0)};
constexpr Palette kBlueMask{Rgb(0, 170, 255), Rgb(0, 120, 170)};

// The three value curves (0 magnitude, 1 phase, 2 delay): their axes and the mode that
// switches each off.
constexpr int kCurveOffMode[3] = {2, 2, 1};
// Returns a reference into the instance, so writing to the result changes the document's settings.
// The index must be 0 to 2.
ScaleSettings& CurveAxis(FilterInstance& instance, int which) {
    ScaleSettings* axes[3] = {&instance.magnitudeScale, &instance.phaseScale, &instance.delayScale};
    return *axes[which];
}

} // namespace

// Button i has the id 1212 + i, and RangeButton relies on that to turn an id back into an index.
// The first four get click and hover handlers and are the ones UpdateRangeButtons places.
BodePlot::BodePlot(QWidget* parent) : BasePlot(parent) {
    setObjectName("BodePlot");
    for (int i = 0; i < 12; ++i) {
        const int id = 1212 + i;
        m_buttons[i] = new PlotRangeButton(this, 0, id % 2, id);
        if (i < 4) {
            connect(m_buttons[i], &QToolButton::clicked, this, [this, id] { PressRangeButton(id); });
            connect(m_buttons[i], &PlotRangeButton::hovered, this, [this](int hoveredId) {
                std::string text = RangeButtonText(hoveredId);
                ShowToolText(hoveredId, text);
            });
        }
    }
}

// Needs an active instance, so callers check for one first. The fit, zoom and pan helpers change
// the axes through the returned object; their callers copy nothing back. Build a new one after
// Layout has changed plotArea.
BodeScales BodePlot::Scales() {
    FilterInstance* instance = ActiveInstance();
    KV_ASSERT(instance != nullptr);
    return BodeScales(*instance, plotArea);
}

// Id 1214 gives m_buttons[2]; an id outside 1212 to 1223 gives null.
PlotRangeButton* BodePlot::RangeButton(int id) const {
    return id >= 1212 && id <= 1223 ? m_buttons[id - 1212] : nullptr;
}

// The base call comes first because it creates the toolbar and binds the commands. A stored
// Visible of 0 runs ID_BODE_PLOT through a zero timer, that is, after the current call has
// returned to the event loop. The timer is bound to this plot, so it does not fire once the plot
// is destroyed. Without a stored value the default 1 leaves the plot as it is.
void BodePlot::Initialise(CommandTable& commands) {
    BasePlot::Initialise(commands);
    UpdateRangeButtons();
    if (Profile().GetProfileInt("BodePlot", "Visible", 1) == 0)
        QTimer::singleShot(0, this, [this] {
            if (Commands())
                Commands()->Execute(ID_BODE_PLOT);
        });
}

// The buttons are anchored in world units beside the plot area, so a new widget size moves them.
void BodePlot::resizeEvent(QResizeEvent* event) {
    BasePlot::resizeEvent(event);
    UpdateRangeButtons();
}

// --- data and fits ----------------------------------------------------------------------

void BodePlot::RecomputeData() {
    // Without an active instance the old samples stay, but the drawing code returns early in that
    // case too. The realised sweep runs only while realised data are shown. After they are hidden
    // m_realised can be older than m_ideal, which is why each reader tests realisedDataShown
    // before using it.
    FilterInstance* instance = ActiveInstance();
    if (!instance)
        return;
    // The mode texts set modes out of range back to 0.
    instance->frequencyScale.GetModeName();
    instance->magnitudeScale.GetModeName();
    instance->phaseScale.GetModeName();
    instance->delayScale.GetModeName();
    const FrequencyScaleSettings& f = instance->frequencyScale;
    const bool log = f.Mode == 0;
    // A range that a damaged document gives cannot be swept: no data.
    if (!(f.Start < f.Stop) || (log && !(f.Start > 0)) || !std::isfinite(f.Stop)) {
        // The comparisons above are negated so that NaN fails them as well: NaN < Stop is false,
        // so the range is refused. A range from 0 to 1000 is swept on a linear axis but refused on
        // a logarithmic one, which has no place for 0. Both sets are reset so that no curve of an
        // earlier range stays on screen.
        m_ideal = PlotData();
        m_realised = PlotData();
        return;
    }
    // Wrapping is applied while sampling, not while drawing, so changing WrapPhase takes a new
    // sweep and not just a repaint.
    const bool wrap = instance->phaseScale.WrapPhase;
    m_ideal.Compute(IdealTf(), f.Start, f.Stop, kSweepPoints, log, wrap);
    if (PlotState().realisedDataShown)
        m_realised.Compute(RealisedTf(), f.Start, f.Stop, kSweepPoints, log, wrap);
}

void BodePlot::AutoScale() {
    FilterInstance* instance = ActiveInstance();
    if (!instance)
        return;
    // While a line is dragged, the frequency and magnitude axes hold still, or the line would
    // slide away under the mouse; phase and delay still follow. A zoom rectangle or a pan holds
    // the frequency axis alone. Frequency is fitted before the values because its fit resamples
    // the data that the value fits read.
    if (!IsDraggingItem()) {
        if (!IsDraggingZoomRect() && !IsPanning() && instance->frequencyScale.Auto)
            ZoomFit(true, false, 0);
        if (instance->magnitudeScale.Auto)
            ZoomFit(false, true, 1);
    }
    if (instance->phaseScale.Auto)
        ZoomFit(false, true, 2);
    if (instance->delayScale.Auto)
        ZoomFit(false, true, 3);
}

void BodePlot::ZoomFit(bool fitFrequency, bool fitValues, int which) {
    FilterInstance* instance = ActiveInstance();
    if (!instance)
        return;
    // The axis number is 0 for frequency, 1 for magnitude, 2 for phase and 3 for delay. The Auto
    // flags are not looked at here, so a fit works on a manual axis too; AutoScale does that test
    // itself. Marking the document modified is left to the caller.
    BodeScales s = Scales();
    const bool realised = PlotState().realisedDataShown;
    if (fitFrequency) {
        FitFrequencyRange(s, IdealTf(), realised ? &RealisedTf() : nullptr, instance->filter);
        // The samples still cover the old range at this point. Without a new sweep the value fit
        // below and the next paint would use them.
        RecomputeData();
    }
    if (fitValues)
        FitValueRanges(s, which, m_ideal, realised ? &m_realised : nullptr);
    if (fitFrequency || fitValues) {
        Invalidate();
        UpdateRangeButtons();
    }
}

// --- zoom, pan and buttons -----------------------------------------------------------------

void BodePlot::ZoomToRect(const DRect& rect, bool fromClick) {
    if (!ActiveInstance())
        return;
    BodeScales s = Scales();
    // A message means that a limit was met. It is shown, and the steps below still run, so
    // whatever range the zoom left is drawn and marked as a change.
    const std::string message = ZoomBodeToRect(s, rect, fromClick);
    if (!message.empty())
        ShowMessageBox(message, "Zoom Limit Reached", kMbOk | kMbIconExclamation);
    MarkModified();
    Refresh(false);
    UpdateRangeButtons();
    // World units run from 0 to 100 across the plot. A rectangle reaching outside, say to right =
    // 104, also asks the whole top-level window to repaint.
    if (rect.left < 0 || rect.right > 100 || rect.top < 0 || rect.bottom > 100)
        window()->update();
}

void BodePlot::Pan(const DPoint& from, const DPoint& to, int mouseFlags) {
    if (!ActiveInstance())
        return;
    BodeScales s = Scales();
    PanBode(s, from, to, mouseFlags & kMkControl, mouseFlags & kMkShift);
    UpdateRangeButtons();
    Refresh(false);
}

// The leading :: on the call below picks the free function that changes the range; the bare name
// would find this member and recurse.
void BodePlot::PressRangeButton(int id) {
    FilterInstance* instance = ActiveInstance();
    if (!instance)
        return;
    ::PressRangeButton(instance->frequencyScale, id);
    MarkModified();
    Refresh(false);
    UpdateRangeButtons();
}

void BodePlot::UpdateRangeButtons() {
    FilterInstance* instance = ActiveInstance();
    // Layout measures text, so it needs the drawing layer as well as an instance.
    if (!instance || !HasDrawingLayer())
        return;
    Layout(); // the plot area the buttons sit beside
    const double y = 98 - ToolbarHeight();
    // Buttons 0 and 1 stand at the left edge of the plot area, 2 and 3 at the right edge, so they
    // move whenever the label columns change width. They are hidden while the frequency axis is
    // automatic, since the next AutoScale would replace a range set by hand.
    for (int i = 0; i < 4; ++i) {
        PlotRangeButton* b = m_buttons[i];
        b->SetAnchor(DPoint(i < 2 ? plotArea.left : plotArea.right, y));
        b->Reposition();
        b->setEnabled(IsRangeButtonEnabled(instance->frequencyScale, b->Id()));
        b->setVisible(!instance->frequencyScale.Auto);
    }
}

// --- commands ----------------------------------------------------------------------------

void BodePlot::LoadToolbar() {
    AddToolButton(ID_PRINT_BODE, "Print", true, false)->setToolTip("Print frequency response plot");
    AddToolSeparator();
    // This button as a whole opens its menu. The three curve buttons below instead switch their
    // curve when pressed and open the menu from their arrow.
    AddToolButton(ID_FREQUENCY, "Frequency", false, true);
    AddToolSeparator();
    AddToolButton(ID_MAGNITUDE, "Magnitude", true, false);
    AddToolButton(ID_PHASE, "Phase", true, false);
    AddToolButton(ID_DELAY, "Delay", true, false);
    AddToolSeparator();
}

std::vector<MenuItem> BodePlot::MenuItems(int buttonId) {
    return BodeMenu(buttonId);
}

void BodePlot::SetMode(ScaleSettings& axis, int mode, int fitWhich) {
    // Choosing a mode also brings back a curve that is switched off: Decibels on a magnitude axis
    // in mode 2 sets mode 0. The changed axis is then fitted even when its Auto is off.
    axis.Mode = mode;
    MarkModified();
    if (fitWhich == 0) {
        // The frequency fit resamples the data, so the automatic value axes have to be fitted
        // again afterwards.
        ZoomFit(true, false, 0);
        AutoScale();
    } else {
        ZoomFit(false, true, fitWhich);
    }
    Invalidate();
}

void BodePlot::ToggleCurve(int which) {
    FilterInstance* instance = ActiveInstance();
    if (!instance)
        return;
    ScaleSettings& axis = CurveAxis(*instance, which);
    // Being off is itself a mode, so the mode in use is saved first. With magnitude in mode 1 the
    // first press saves 1 and sets 2, and the second press sets 1 again. The saved mode lives in
    // the plot, not in the instance, so it is not stored with the document.
    if (axis.Mode != kCurveOffMode[which]) {
        m_savedModes[which] = axis.Mode;
        axis.Mode = kCurveOffMode[which];
    } else {
        axis.Mode = m_savedModes[which];
    }
    MarkModified();
    Refresh(false);
    UpdateRangeButtons();
}

void BodePlot::BindCommands(CommandTable& c) {
    // The handlers look up the active instance each time they run instead of capturing it, because
    // another instance or document can be active by then.
    auto active = [this] { return ActiveInstance() != nullptr; };
    // Each state goes through here, so no command of this function is enabled without an active
    // instance, whatever its own condition says.
    auto state = [active](bool checked, bool enabled = true) {
        return CommandState{enabled && active(), checked, std::nullopt};
    };
    auto inst = [this] { return ActiveInstance(); };
    const int toggles[3] = {ID_MAGNITUDE, ID_PHASE, ID_DELAY};
    for (int which = 0; which < 3; ++which) {
        c.SetHandler(
            toggles[which], [this, which] { ToggleCurve(which); },
            [this, state, which] {
                FilterInstance* i = ActiveInstance();
                return state(i && CurveAxis(*i, which).Mode != kCurveOffMode[which]);
            });
    }
    // Pressing Frequency just opens its menu, so there is nothing to execute. It is bound for its
    // state, which disables the button without an instance.
    c.SetHandler(ID_FREQUENCY, [] {}, [state] { return state(false); });
    // The inner lambdas outlive this function and therefore capture by value. Only the outer one,
    // used up before the function returns, may capture by reference.
    auto modeCommand = [&](int id, auto axisOf, int mode, int fit) {
        c.SetHandler(
            id,
            [this, inst, axisOf, mode, fit] {
                if (FilterInstance* i = inst())
                    SetMode(axisOf(*i), mode, fit);
            },
            [inst, state, axisOf, mode] {
                FilterInstance* i = inst();
                return state(i && axisOf(*i).Mode == mode);
            });
    };
    // The explicit reference return types matter: with a deduced type each lambda would return a
    // copy, and the commands would change that instead of the instance.
    auto freq = [](FilterInstance& i) -> ScaleSettings& { return i.frequencyScale; };
    auto mag = [](FilterInstance& i) -> ScaleSettings& { return i.magnitudeScale; };
    auto phase = [](FilterInstance& i) -> ScaleSettings& { return i.phaseScale; };
    auto delay = [](FilterInstance& i) -> ScaleSettings& { return i.delayScale; };
    // The arguments are the axis, the mode number and the axis to fit. Mode 2 of magnitude and
    // phase and mode 1 of delay mean off (kCurveOffMode) and are reached through ToggleCurve.
    modeCommand(ID_LOG_SCALE, freq, 0, 0);
    modeCommand(ID_LINEAR_SCALE, freq, 1, 0);
    modeCommand(ID_DECIBELS, mag, 0, 1);
    modeCommand(ID_VOLTS_PER_VOLT, mag, 1, 1);
    modeCommand(ID_RADIANS, phase, 0, 2);
    modeCommand(ID_DEGREES, phase, 1, 2);
    modeCommand(ID_GROUP_DELAY, delay, 0, 3);

    auto fitCommand = [&](int id, auto axisOf, int which) {
        c.SetHandler(
            id,
            [this, which] {
                if (!ActiveInstance())
                    return;
                MarkModified();
                // Turns the axis number into the two fit flags: 0 gives (true, false, 0), and 2
                // gives (false, true, 2). The command is disabled while the axis is automatic, as
                // it is then fitted anyway.
                ZoomFit(which == 0, which != 0, which);
            },
            [inst, state, axisOf] {
                FilterInstance* i = inst();
                return state(false, i && !axisOf(*i).Auto);
            });
    };
    fitCommand(ID_FIT_FREQUENCY, freq, 0);
    fitCommand(ID_FIT_MAGNITUDE, mag, 1);
    fitCommand(ID_FIT_PHASE, phase, 2);
    fitCommand(ID_FIT_DELAY, delay, 3);

    auto autoCommand = [&](int id, auto axisOf, int which) {
        c.SetHandler(
            id,
            [this, inst, axisOf, which] {
                FilterInstance* i = inst();
                if (!i)
                    return;
                ScaleSettings& axis = axisOf(*i);
                axis.Auto = !axis.Auto;
                MarkModified();
                // The frequency fits only when switched on; the value axes fit either way.
                if (which != 0 || axis.Auto)
                    ZoomFit(which == 0, which != 0, which);
                // ZoomFit updates the buttons too, but it is skipped when the automatic frequency
                // range is switched off, which is just when the buttons have to appear.
                UpdateRangeButtons();
            },
            [inst, state, axisOf] {
                FilterInstance* i = inst();
                return state(i && axisOf(*i).Auto);
            });
    };
    autoCommand(ID_AUTO_FREQUENCY, freq, 0);
    autoCommand(ID_AUTO_MAGNITUDE, mag, 1);
    autoCommand(ID_AUTO_PHASE, phase, 2);
    autoCommand(ID_AUTO_DELAY, delay, 3);

    c.SetHandler(
        ID_WRAP_PHASE,
        [this, inst] {
            if (FilterInstance* i = inst()) {
                i->phaseScale.WrapPhase = !i->phaseScale.WrapPhase;
                MarkModified();
                // Refresh resamples with the new wrapping and has to come before the fit, which
                // reads the samples. The fit after it also covers a phase axis whose Auto is off.
                Refresh(false);
                ZoomFit(false, true, 2);
            }
        },
        [inst, state] {
            FilterInstance* i = inst();
            return state(i && i->phaseScale.WrapPhase);
        });
    c.SetHandler(
        ID_SHOW_PARAMETER_LINES,
        [this, inst] {
            if (FilterInstance* i = inst()) {
                i->magnitudeScale.ShowParameterLines = !i->magnitudeScale.ShowParameterLines;
                MarkModified();
                Invalidate();
            }
        },
        [inst, state] {
            FilterInstance* i = inst();
            // The lines are drawn against the magnitude axis, so the command is disabled while
            // that curve is off, and also for a custom filter.
            const bool usable = i && i->magnitudeScale.Mode != 2 && i->filter.FilterType != kCustom;
            return state(i && i->magnitudeScale.ShowParameterLines, usable);
        });
}

// --- layout and drawing --------------------------------------------------------------------

void BodePlot::Layout() {
    BasePlot::Layout();
    FilterInstance* instance = ActiveInstance();
    if (!instance)
        return;
    GrafUtil& g = Drawing();
    // Built on the area the base call left. Just the left and right edges change below, so the
    // label values taken from y stay right.
    BodeScales s(*instance, plotArea);
    double size = kLabelSize;
    // Each side keeps 1.5 thicknesses beside its widest label, for the turned title and the gaps.
    // With a thickness of 3 and labels 6 wide, left becomes 10.5 and right 89.5. DrawValueLabels
    // then puts the magnitude labels at 3.75 to 9.75 and the right-hand ones at 90.25 to 96.25, so
    // its factors 1.25 and 0.25 have to match these.
    const double thickness = TurnedTextThickness("MagnitudePhaseGroupDelay", 1.1 * size);
    // With both columns on, the two labels of a row are stacked. Rows are a tenth of the plot
    // height apart, so a label may be a twentieth high. At a plot height of 80 that is 4: text 5
    // high shrinks to 4.5, 4.05 and then 3.645. The limit of 40 steps ends the loop when the area
    // has no height.
    const bool both = s.PhaseOn() && s.DelayOn();
    double left = plotArea.left, right = plotArea.right;
    for (int k = 0; k <= 50; k += 5) {
        const double y = plotArea.bottom - k * (plotArea.bottom - plotArea.top) / 50;
        if (s.MagnitudeOn()) {
            const std::string label =
                MagnitudeLabel(s.YToMagnitude(y, s.MagnitudeInDb(), true), s.magnitude.Stop,
                               s.magnitude.Start);
            // Taking the maximum keeps at least the base margin and otherwise makes room for the
            // widest of the eleven labels.
            left = std::max(left, g.MeasureText(label, size).x + 1.5 * thickness);
        }
        // Two label columns on the right share the height of a label row.
        for (int shrink = 0; both && shrink < 40 &&
                             (plotArea.bottom - plotArea.top) / 20 < g.MeasureText("000.000", size).y;
             ++shrink)
            size *= 0.9;
        if (s.PhaseOn()) {
            const std::string label = PhaseLabel(s.YToPhase(y, !s.PhaseInDegrees(), true),
                                                 !s.PhaseInDegrees());
            right = std::min(right, 100 - g.MeasureText(label, size).x - 1.5 * thickness);
        }
        if (s.DelayOn())
            right = std::min(right, 100 - g.MeasureText(DelayLabel(s.YToDelay(y, true)), size).x -
                                        1.5 * thickness);
    }
    plotArea.left = left;
    plotArea.right = right;
    // Kept for DrawValueLabels, which must draw the right-hand columns at the size measured here.
    m_labelSize = size;
}

void BodePlot::DrawBackground(bool external) {
    if (!NyquistShadeShown())
        return;
    BodeScales s = Scales();
    const double x = s.FrequencyToX(PlotState().nyquistFrequency, false);
    // Nothing is shaded when the Nyquist frequency lies right of the range, and the negated test
    // also stops a NaN. With an area from 10 to 90, x = 60 shades 60 to 90, while x = -20 shades
    // all of it because the left side is held at the edge.
    if (!(x < plotArea.right))
        return;
    GrafUtil& g = Drawing();
    const BrushSpec old = g.SelectBrush(kNyquistShade.Pick(external));
    g.DrawRect(DRect(std::max(x, plotArea.left), plotArea.top, plotArea.right, plotArea.bottom),
               kShapeFill);
    g.SelectBrushEx(old);
}

void BodePlot::DrawGrid(bool external) {
    FilterInstance* instance = ActiveInstance();
    if (!instance)
        return;
    GrafUtil& g = Drawing();
    BodeScales s = Scales();
    const DRect a = plotArea;
    auto line = [&](KvColour colour, DPoint from, DPoint to) {
        const PenSpec old = g.SelectPen(colour, 1, kPenSolid);
        g.DrawLine(from, to);
        g.SelectPenEx(old);
    };
    const KvColour minor = kMinorGrid.Pick(external);
    if (!s.LogFrequency()) {
        // Fifty equal steps, with each fifth line drawn again in the major colour on top. These
        // are the places where DrawFrame puts the frequency labels.
        for (int i = 0; i <= 50; ++i) {
            const double x = a.left + i * (a.right - a.left) / 50;
            line(minor, DPoint(x, a.top), DPoint(x, a.bottom));
            if (i % 5 == 0)
                line(kMajorVertical.Pick(external), DPoint(x, a.top), DPoint(x, a.bottom));
        }
    } else {
        // Each decade gets a major line and minor lines at 2 to 9 times its value: for 100 they
        // stand at 200, 300 and so on up to 900.
        for (int d : DecadesOf(s.frequency.Start, s.frequency.Stop)) {
            const double decade = std::pow(10.0, d);
            const double x = s.FrequencyToX(decade, true);
            line(kMajorVertical.Pick(external), DPoint(x, a.top), DPoint(x, a.bottom));
            for (int m = 2; m <= 9; ++m) {
                const double xm = s.FrequencyToX(m * decade, true);
                line(minor, DPoint(xm, a.top), DPoint(xm, a.bottom));
            }
        }
    }
    // Each fifth line falls on a label row of Layout and DrawValueLabels, which divide the height
    // in the same way. A change of the step here has to be made there too.
    for (int i = 0; i <= 50; ++i) {
        const double y = a.bottom - i * (a.bottom - a.top) / 50;
        line(minor, DPoint(a.right, y), DPoint(a.left, y));
        if (i % 5 == 0)
            line(kMajorHorizontal.Pick(external), DPoint(a.right, y), DPoint(a.left, y));
    }
}

void BodePlot::DrawData(bool external) {
    if (!ActiveInstance())
        return;
    // The order sets what lies on top: requirement lines, then the wide, dark, solid ideal curves,
    // then the narrower dashed realised ones. Where the two curves coincide, the ideal one shows
    // through the gaps.
    DrawRequirementLines(external);
    DrawCurves(m_ideal, true, external);
    if (PlotState().realisedDataShown)
        DrawCurves(m_realised, false, external);
}

void BodePlot::DrawCurves(const PlotData& data, bool ideal, bool external) {
    FilterInstance* instance = ActiveInstance();
    // The instance is not tested here because DrawData, the caller, has done so. An invalid filter
    // or an empty sweep draws no curve.
    if (!instance->filter.Validate(false) || data.GetSize() == 0)
        return;
    GrafUtil& g = Drawing();
    BodeScales s = Scales();
    const DRect a = plotArea;
    auto colour = [&](const Palette& p) {
        const KvColour c = p.Pick(external);
        return ideal ? Darkened(c) : c;
    };
    auto pen = [&](const Palette& p) {
        return g.SelectPen(colour(p), ideal ? 3 : 2, ideal ? kPenSolid : kPenDash);
    };
    const std::vector<double>& f = data[PlotData::kFrequency].values;
    const int n = data.GetSize();
    // World y grows downwards, so bottom is the larger limit. A curve leaving the axis range runs
    // along the edge of the plot area: with the top at 10, a y of -5 is drawn at 10.
    auto clampY = [&](double y) { return ClampToRange(y, a.bottom, a.top); };
    if (s.MagnitudeOn() && !data[PlotData::kMagnitudeDb].IsEmpty()) {
        const PenSpec old = pen(kMagnitudeColour);
        const bool db = s.MagnitudeInDb();
        const std::vector<double>& v =
            data[db ? PlotData::kMagnitudeDb : PlotData::kMagnitude].values;
        for (int i = 0; i < n; ++i) {
            const DPoint p(s.FrequencyToX(f[i], true), clampY(s.MagnitudeToY(v[i], db, false)));
            i == 0 ? g.MoveTo(p) : g.LineTo(p);
        }
        g.SelectPenEx(old);
    }
    if (s.PhaseOn()) {
        const PenSpec old = pen(kPhaseColour);
        const std::vector<double>& v = data[PlotData::kPhase].values;
        // The line breaks when a step covers 90 percent of the height and also exceeds pi. On an
        // axis from -pi to pi, a step from -3.1 to 3.1 is 6.2, or 98.7 percent of the height, and
        // breaks. A real change of 1 on an axis 1 high fills the height but stays below pi, so it
        // remains joined.
        double lastY = 0;
        for (int i = 0; i < n; ++i) {
            const DPoint p(s.FrequencyToX(f[i], true), clampY(s.PhaseToY(v[i], true, false)));
            // The line breaks where the phase wraps.
            const bool wrap = i > 0 && std::fabs(p.y - lastY) >= 0.9 * (a.bottom - a.top) &&
                              std::fabs(v[i] - v[i - 1]) > kPi;
            i == 0 || wrap ? g.MoveTo(p) : g.LineTo(p);
            lastY = p.y;
        }
        g.SelectPenEx(old);
    }
    if (s.DelayOn()) {
        const PenSpec old = pen(kDelayColour);
        const std::vector<double>& v = data[PlotData::kDelay].values;
        for (int i = 0; i < n; ++i) {
            const DPoint p(s.FrequencyToX(f[i], true), clampY(s.DelayToY(v[i], false)));
            i == 0 ? g.MoveTo(p) : g.LineTo(p);
        }
        g.SelectPenEx(old);
    }
}

void BodePlot::DrawRequirementLines(bool external) {
    FilterInstance* instance = ActiveInstance();
    BodeScales s = Scales();
    const Filter& filter = instance->filter;
    if (RequirementLines::AreShown(s, filter)) {
        // Positions depend on the filter and on the scales, so they are computed anew for each
        // paint. Values 0 to 2 are heights and 4 to 9 are x positions; the same numbers name the
        // lines in seg, HitTest and m_dragMode.
        m_lines.Compute(s, filter);
        GrafUtil& g = Drawing();
        const DRect a = plotArea;
        const double yG = m_lines.Position(0), yR = m_lines.Position(1), yA = m_lines.Position(2);
        const double xC = m_lines.Position(4), xS = m_lines.Position(5);
        const double xLI = m_lines.Position(6), xUI = m_lines.Position(7);
        const double xLO = m_lines.Position(8), xUO = m_lines.Position(9);
        auto seg = [&](const Palette& mask, int line, double x1, double y1, double x2, double y2) {
            const int width = RequirementLines::LineBelongsTo(line, m_highlighted) ? 5 : 2;
            const PenSpec old = g.SelectPen(mask.Pick(external), width, kPenSolid);
            g.DrawLine(DPoint(x1, y1), DPoint(x2, y2));
            g.SelectPenEx(old);
        };
        switch (filter.FilterType) {
        case kLowPass:
        case kHighPass: {
            // High-pass is low-pass mirrored. With an area from 10 to 90 and xS = 60, the low-pass
            // red line runs from 10 to 60 at yG, along x = 60 to yA, and on to 90.
            const double edge = filter.FilterType == kLowPass ? a.left : a.right;
            const double far = filter.FilterType == kLowPass ? a.right : a.left;
            seg(kRedMask, 0, edge, yG, xS, yG);
            seg(kRedMask, 5, xS, yG, xS, yA);
            seg(kRedMask, 2, xS, yA, far, yA);
            seg(kBlueMask, 1, edge, yR, xC, yR);
            seg(kBlueMask, 4, xC, yR, xC, a.bottom);
            break;
        }
        case kBandPass:
            // Red is at yG between the outer pair xLO and xUO and at yA outside it; blue encloses
            // the inner pair xLI and xUI.
            seg(kRedMask, 2, a.right, yA, xUO, yA);
            seg(kRedMask, 9, xUO, yA, xUO, yG);
            seg(kRedMask, 0, xUO, yG, xLO, yG);
            seg(kRedMask, 8, xLO, yG, xLO, yA);
            seg(kRedMask, 2, xLO, yA, a.left, yA);
            seg(kBlueMask, 7, xUI, a.bottom, xUI, yR);
            seg(kBlueMask, 1, xUI, yR, xLI, yR);
            seg(kBlueMask, 6, xLI, yR, xLI, a.bottom);
            break;
        case kBandStop:
            // The pairs change roles against band-pass: red now steps at the inner pair and blue
            // at the outer pair.
            seg(kRedMask, 0, a.left, yG, xLI, yG);
            seg(kRedMask, 6, xLI, yG, xLI, yA);
            seg(kRedMask, 2, xLI, yA, xUI, yA);
            seg(kRedMask, 7, xUI, yA, xUI, yG);
            seg(kRedMask, 0, xUI, yG, a.right, yG);
            seg(kBlueMask, 1, a.left, yR, xLO, yR);
            seg(kBlueMask, 8, xLO, yR, xLO, a.bottom);
            seg(kBlueMask, 1, a.right, yR, xUO, yR);
            seg(kBlueMask, 9, xUO, yR, xUO, a.bottom);
            break;
        default:
            break;
        }
    }
    // Drag follow: when the frequency range changed under a dragged frequency line, the
    // drag goes on at the line's new place.
    const double start = instance->frequencyScale.Start, stop = instance->frequencyScale.Stop;
    const bool changed = start != m_lastStart || stop != m_lastStop;
    const bool grew = start > m_lastStart || stop > m_lastStop;
    // Stored on each call, even when no lines are shown or nothing is dragged, so that a later
    // drag is compared with the range last drawn and not with an old one.
    m_lastStart = start;
    m_lastStop = stop;
    if (changed && m_dragMode >= 3 && m_dragMode <= 12 && !external) {
        // Aims one percent to the side of the line's new place: a line at 50 gives 50.5 when a
        // limit rose and 49.5 otherwise. Drawing to an image or page does not get here, so an
        // export cannot move a line.
        const double x = m_lines.Position(m_dragMode) * (grew ? 1.01 : 0.99);
        const QPoint cursorAt = mapFromGlobal(QCursor::pos());
        const QPoint p(DeviceOf(DPoint(x, 0)).x(), cursorAt.y());
        // Posted and not sent at once, because this runs during painting and the move can change
        // the filter and ask for another paint.
        QTimer::singleShot(0, this, [this, p] {
            // The event reports the left button as held, since DispatchLines goes on dragging only
            // then. sendEvent delivers it at once and takes no ownership, so a local event is
            // enough.
            QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(mapToGlobal(p)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(this, &move);
        });
    }
}

void BodePlot::DrawCursor(bool external) {
    FilterInstance* instance = ActiveInstance();
    const double cursor = PlotState().cursorFrequency;
    // The cursor belongs to the screen and is left out of images and pages, which is why the
    // markers below can take the screen colour directly.
    if (external || cursor == -1.0 || !instance)
        return;
    GrafUtil& g = Drawing();
    BodeScales s = Scales();
    const double x = s.FrequencyToX(cursor, true);
    const bool wide = m_highlighted == 3 || m_highlighted == 10 || m_highlighted == 11 ||
                      m_highlighted == 12;
    PenSpec old = g.SelectPen(kCursorColour, wide ? 3 : 1, kPenDash);
    g.DrawLine(DPoint(x, plotArea.top), DPoint(x, plotArea.bottom));
    g.SelectPenEx(old);
    const DPoint pixel = g.GetPixelSize();
    auto marker = [&](const PlotData& d, bool ideal) {
        // The cursor frequency can lie outside the sweep. The markers are then left out, while the
        // cursor line is already drawn.
        const int i = d.FrequencyToIndex(cursor);
        if (i < 0 || i >= d.GetSize() || !instance->filter.Validate(false))
            return;
        auto mark = [&](const Palette& p, double y) {
            const KvColour c = ideal ? Darkened(p.screen) : p.screen;
            const PenSpec op = g.SelectPen(kCursorColour, 1, kPenSolid);
            const BrushSpec ob = g.SelectBrush(c);
            y = ClampToRange(y, plotArea.bottom, plotArea.top);
            // Three pixels to each side, converted separately for x and y, keep the marker round
            // although a world unit differs in width and height.
            g.DrawEllipse(DRect(x - 3 * pixel.x, y - 3 * pixel.y, x + 3 * pixel.x, y + 3 * pixel.y));
            g.SelectBrushEx(ob);
            g.SelectPenEx(op);
        };
        if (s.MagnitudeOn()) {
            const bool db = s.MagnitudeInDb();
            mark(kMagnitudeColour,
                 s.MagnitudeToY(d[db ? PlotData::kMagnitudeDb : PlotData::kMagnitude].values[i], db,
                                false));
        }
        if (s.PhaseOn())
            mark(kPhaseColour, s.PhaseToY(d[PlotData::kPhase].values[i], true, false));
        if (s.DelayOn())
            mark(kDelayColour, s.DelayToY(d[PlotData::kDelay].values[i], false));
    };
    marker(m_ideal, true);
    if (PlotState().realisedDataShown)
        marker(m_realised, false);
}

void BodePlot::DrawFrame(bool external) {
    BasePlot::DrawFrame(external);
    FilterInstance* instance = ActiveInstance();
    if (!instance)
        return;
    GrafUtil& g = Drawing();
    BodeScales s = Scales();
    const DRect a = plotArea;
    const PenSpec oldPen = g.SelectPen(kColourWhite, 1, kPenSolid);
    const BrushSpec oldBrush = g.SelectBrush(kColourBlack);
    g.DrawRect(a, kShapeOutline);
    const double size = kLabelSize;
    DrawTitleBelow("Frequency Response (" + s.frequency.GetUnitText() + ")");
    // The frequency labels, each only beside the last one drawn.
    ResetLabelSkip();
    auto label = [&](double x, double f) { DrawLabelBelow(FrequencyLabel(f), x); };
    if (s.LogFrequency()) {
        const std::vector<int> decades = DecadesOf(s.frequency.Start, s.frequency.Stop);
        for (size_t k = 0; k < decades.size(); ++k) {
            const double x = s.FrequencyToX(std::pow(10.0, decades[k]), true);
            // The first and last decades are labelled even close to an edge; the others need more
            // than 5 units to both sides. On or past an edge the label shows the frequency at that
            // edge: if the range starts at 20 and the first decade is 10, it does not read 10.
            const bool onEdge = x <= a.left || x >= a.right;
            const bool inside = x - a.left > 5 && a.right - x > 5;
            if (inside || k == 0 || k + 1 == decades.size())
                label(x, onEdge ? s.XToFrequency(x, true) : std::pow(10.0, decades[k]));
        }
    } else {
        for (int i = 0; i <= 50; i += 5) {
            const double x = a.left + i * (a.right - a.left) / 50;
            label(x, s.XToFrequency(x, true));
        }
    }
    // The turned axis titles in the curves' colours.
    const double titleSize = 1.1 * size;
    FontSpec font;
    g.GetCurrentFont(font);
    auto turned = [&](const std::string& text, KvColour colour, double x, double centreY,
                      int escapement) {
        FontSpec f = font;
        f.escapement = escapement;
        const FontSpec previous = g.SelectFont(f);
        // The width is measured in x units, but turned text extends along y. A width of 20 at a
        // scale of 8 in x and 4 in y takes 40 units of y, so upward text centred on 50 starts at
        // 70.
        const double w = g.MeasureText(text, titleSize).x * g.GetScale().x / g.GetScale().y;
        const PenSpec op = g.SelectPen(colour, 1, kPenSolid);
        // Upwards the text starts at the bottom; downwards at the top.
        g.DrawTextInRect(text, DPoint(x, escapement > 0 ? centreY + w / 2 : centreY - w / 2),
                         titleSize);
        g.SelectPenEx(op);
        g.SelectFont(previous);
    };
    // With phase and delay both on, their titles share the right side. For a plot area from 4 to
    // 84 the middle is 44 and the shift 22, which puts Phase at 22 and Delay at 66.
    const double middle = (a.top + a.bottom) / 2, shift = (a.top + a.bottom) / 4;
    if (s.MagnitudeOn())
        turned("Magnitude (" + s.magnitude.GetUnitText() + ")", kMagnitudeColour.Pick(external), 0,
               middle, 900);
    if (s.PhaseOn())
        turned("Phase (" + s.phase.GetUnitText() + ")", kPhaseColour.Pick(external), 100,
               s.DelayOn() ? middle - shift : middle, -900);
    if (s.DelayOn())
        turned("Delay (" + s.delay.GetUnitText() + ")", kDelayColour.Pick(external), 100,
               s.PhaseOn() ? middle + shift : middle, -900);
    DrawValueLabels(s);
    g.SelectBrushEx(oldBrush);
    g.SelectPenEx(oldPen);
}

void BodePlot::DrawValueLabels(const BodeScales& s) {
    GrafUtil& g = Drawing();
    const bool external = IsExternalTarget();
    const DRect a = plotArea;
    const double thickness = TurnedTextThickness("MagnitudePhaseGroupDelay", 1.1 * kLabelSize);
    auto draw = [&](const std::string& text, KvColour colour, double x, double centreY,
                    double size) {
        const DPoint e = g.MeasureText(text, size);
        const PenSpec op = g.SelectPen(colour, 1, kPenSolid);
        g.DrawTextInRect(text, DPoint(x, centreY - e.y / 2), size);
        g.SelectPenEx(op);
        return e;
    };
    // The same eleven rows that Layout measured, so each text here fits the room kept for it.
    for (int k = 0; k <= 50; k += 5) {
        const double y = a.bottom - k * (a.bottom - a.top) / 50;
        if (s.MagnitudeOn())
            draw(MagnitudeLabel(s.YToMagnitude(y, s.MagnitudeInDb(), true), s.magnitude.Stop,
                                s.magnitude.Start),
                 kMagnitudeColour.Pick(external), 1.25 * thickness, y, kLabelSize);
        // The right-hand columns use the size Layout may have reduced; the magnitude column keeps
        // the full one.
        const double size = m_labelSize;
        if (s.PhaseOn()) {
            const std::string text =
                PhaseLabel(s.YToPhase(y, !s.PhaseInDegrees(), true), !s.PhaseInDegrees());
            // With both columns on, phase sits just above the tick and delay just below it. At y =
            // 50 and a text height of 4, phase fills 46 to 50 and delay 50 to 54.
            const double h = g.MeasureText(text, size).y;
            draw(text, kPhaseColour.Pick(external), a.right + 0.25 * thickness,
                 s.DelayOn() ? y - h / 2 : y, size);
        }
        if (s.DelayOn()) {
            const std::string text = DelayLabel(s.YToDelay(y, true));
            const double h = g.MeasureText(text, size).y;
            draw(text, kDelayColour.Pick(external), a.right + 0.25 * thickness,
                 s.PhaseOn() ? y + h / 2 : y, size);
        }
    }
}

// --- cursor, readout and mouse ------------------------------------------------------------

void BodePlot::ToggleCursorMark(double frequency) {
    // Nothing is drawn here; the area is marked for repaint, and DrawCursor then paints the mark
    // for the frequency stored by that time. A moved mark therefore needs two calls, one with the
    // old and one with the new frequency.
    if (frequency == -1.0 || !ActiveInstance() || !HasDrawingLayer())
        return;
    GrafUtil& g = Drawing();
    const DPoint pixel = g.GetPixelSize();
    // Six pixels in the larger of the two units cover the markers of radius 3 and the widened
    // cursor line.
    const double w = 6 * std::max(pixel.x, pixel.y);
    const double x = Scales().FrequencyToX(frequency, true);
    InvalidateWorld(DRect(x - w, plotArea.top - w, x + w, plotArea.bottom + w));
}

void BodePlot::OnWorldMouseMove(int mouseFlags, const DPoint& world) {
    if (ActiveInstance()) {
        BodeScales s = Scales();
        FilterPlotState& state = PlotState();
        // A purely vertical move leaves the frequency as it is and skips the repaint. The first
        // move after -1 goes through whatever its x is.
        if (world.x != s.FrequencyToX(state.cursorFrequency, true) ||
            state.cursorFrequency == -1.0) {
            ToggleCursorMark(state.cursorFrequency);
            state.cursorFrequency = s.XToFrequency(world.x, true);
            ToggleCursorMark(state.cursorFrequency);
        }
    }
    BasePlot::OnWorldMouseMove(mouseFlags, world);
}

void BodePlot::ShowPointText(const DPoint& world, std::string& text) {
    // Outside the plot area, or without an instance, the base call receives an empty text.
    text.clear();
    FilterInstance* instance = ActiveInstance();
    if (instance && IsInPlotArea(world) && world.x != -1) {
        BodeScales s = Scales();
        BodeReadoutInput in;
        in.filter = &instance->filter;
        in.ideal = &m_ideal;
        in.realised = PlotState().realisedDataShown ? &m_realised : nullptr;
        in.nyquistFrequency = PlotState().nyquistFrequency;
        in.autoClock = instance->clockData.AutoClock;
        text = BodeReadout(s.XToFrequency(world.x, true), s, in);
    }
    BasePlot::ShowPointText(world, text);
}

// An empty result means that the file was written; otherwise the text is shown to the user.
void BodePlot::ExportCsv(const std::string& path) {
    if (!ActiveInstance())
        return;
    BodeScales s = Scales();
    const std::string error = WriteFrequencyResponseCsv(
        path, s, m_ideal, PlotState().realisedDataShown ? &m_realised : nullptr);
    if (!error.empty())
        ShowMessageBox(error, nullptr, kMbOk);
}

void BodePlot::SetHighlighted(int id) {
    // Runs on nearly each mouse move, so an unchanged highlight must not repaint or emit. The
    // member is set before the signal, so a slot that asks IsParameterHighlighted gets the new
    // answer.
    if (id == m_highlighted)
        return;
    const int old = m_highlighted;
    m_highlighted = id;
    Invalidate();
    emit parameterHighlightChanged(old, id);
}

void BodePlot::SetFocusedParameter(int controlId) {
    const int id = RequirementLines::ParameterOfControl(controlId);
    // A control without a requirement line gives a negative number and leaves the highlight as it
    // is.
    if (id >= 0)
        SetHighlighted(id);
}

bool BodePlot::IsParameterHighlighted(int controlId) const {
    return RequirementLines::IsControlHighlighted(controlId, m_highlighted);
}

bool BodePlot::DispatchLines(int mouseFlags, const DPoint& world) {
    FilterInstance* instance = ActiveInstance();
    if (!instance)
        return false;
    BodeScales s = Scales();
    Filter& filter = instance->filter;
    if (!RequirementLines::AreShown(s, filter))
        return false;
    // The mouse can arrive after the scales or the filter changed, so the positions are computed
    // again instead of trusting those of the last paint.
    m_lines.Compute(s, filter);
    const int id = m_lines.HitTest(world, m_dragMode, filter.FilterType);
    if (id == kNone) {
        SetHighlighted(kNone);
        m_dragMode = kNone;
        return false;
    }
    SetHighlighted(RequirementLines::HighlightOf(id));
    SetCursorSystem(id <= 2 ? kIdcSizeNS : kIdcSizeWE);
    // Without a held button or a running drag, the line under the mouse is just highlighted.
    // m_dragMode is set only during a drag, and the drag follow in DrawRequirementLines depends on
    // that.
    if (!(mouseFlags & kMkLButton) || !IsDraggingItem()) {
        m_dragMode = kNone;
    } else {
        m_dragMode = id;
        const double f = s.XToFrequency(world.x, true);
        // The first true asks for decibels even when the axis shows volts per volt, so ApplyDrag
        // gets the same unit in both modes.
        const double m = s.YToMagnitude(world.y, true, true);
        if (RequirementLines::ApplyDrag(id, filter, f, m)) {
            MarkModified();
            if (id == 12) {
                UpdateAllViews(nullptr);
            } else {
                const FilterUpdateHint hint = DesignChangeHint();
                UpdateAllViews(&hint);
            }
        }
    }
    return m_highlighted != kNone;
}

bool BodePlot::BeginItemDrag(int mouseFlags, const DPoint& world) {
    return DispatchLines(mouseFlags, world);
}

bool BodePlot::TrackItem(int mouseFlags, const DPoint& world) {
    // While a zoom area is being chosen, the lines neither light up nor change the mouse cursor.
    if (PlotState().zoomAreaMode)
        return false;
    return DispatchLines(mouseFlags, world);
}

bool BodePlot::EndItemDrag(int mouseFlags, const DPoint& world) {
    // Cleared before the base call, so that a paint from here on posts no further drag moves.
    m_dragMode = kNone;
    return BasePlot::EndItemDrag(mouseFlags, world);
}

void BodePlot::mouseMoveEvent(QMouseEvent* event) {
    // Done before the base call, so that a line drag going on outside the area can set its
    // highlight and cursor again.
    if (HasDrawingLayer() && !IsInPlotArea(WorldOf(event->position().toPoint()))) {
        SetHighlighted(kNone);
        SetCursorSystem(kIdcArrow);
        SetStatusText(std::string(), true);
    }
    BasePlot::mouseMoveEvent(event);
    // A move handled by the plot also ends the hover state of the range buttons, except during a
    // line drag.
    if (!IsDraggingItem())
        for (PlotRangeButton* b : m_buttons)
            b->ClearHover();
}

} // namespace kfilter
