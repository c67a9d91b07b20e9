/*
 * Turns the roots of the ideal and realised transfer functions into marks on the plot, and mouse
 * positions back into plane coordinates. Both directions go through a PoleZeroScales built from
 * the active instance and plotArea, so Layout has to settle plotArea before anything is drawn.
 * On-screen drawing stores the rectangle of each mark it paints, and hovering and dragging
 * hit-test those rectangles. A drag edits the ideal points, hands the result to the instance's
 * filter and updates the views. The cursor circle and Q lines are kept as plain values: mouse
 * moves change them and invalidate areas, and DrawCursor paints them.
 */
#include "filtertool/ui/PoleZeroPlot.h"

#include "foundation/KvAssert.h"
#include "foundation/RtfMessage.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/QtGrafTarget.h"
#include "platform/Profile.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace kfilter {

namespace {

// DrawMarks picks one of these by kind and set, so an id used there must also be registered in
// RegisterPoleZeroBitmaps.
constexpr int kIdealPole = 170, kRealisedPole = 173, kIdealZero = 169, kRealisedZero = 174;
constexpr int kIdcHand = 32649;
constexpr int kIdcNo = 32648;

// Paints a cross for a pole or a ring for a zero on a transparent square. The shape stays 1 pixel
// inside the edge so the 2-pixel pen is not cut off: size 8 gives a cross between (1, 1) and (7,
// 7).
QImage MarkImage(int size, bool pole, QColor colour) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(colour, 2));
    if (pole) {
        p.drawLine(QPointF(1, 1), QPointF(size - 1, size - 1));
        p.drawLine(QPointF(1, size - 1), QPointF(size - 1, 1));
    } else {
        p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    }
    return image;
}

} // namespace

void RegisterPoleZeroBitmaps() {
    // Each new plot calls this, so the presence of the first mark stands for all four and later
    // calls do nothing.
    if (BitmapResources::Find(kIdealPole))
        return;
    BitmapResources::Register(kIdealPole, MarkImage(8, true, QColor(255, 255, 255)));
    BitmapResources::Register(kRealisedPole, MarkImage(8, true, QColor(255, 160, 40)));
    BitmapResources::Register(kIdealZero, MarkImage(10, false, QColor(255, 255, 255)));
    BitmapResources::Register(kRealisedZero, MarkImage(10, false, QColor(255, 160, 40)));
}

PoleZeroPlot::PoleZeroPlot(QWidget* parent) : BasePlot(parent) {
    setObjectName("PoleZeroPlot");
    RegisterPoleZeroBitmaps();
    m_idealPoints.SetTransferFunction(&IdealTf());
    m_realisedPoints.SetTransferFunction(&RealisedTf());
}

// Needs an active instance, or the assertion fails. The mapping is built afresh on each call, so
// fetch it again after the instance or plotArea changes.
PoleZeroScales PoleZeroPlot::Scales() {
    FilterInstance* instance = ActiveInstance();
    KV_ASSERT(instance != nullptr);
    return PoleZeroScales(*instance, plotArea);
}

void PoleZeroPlot::Initialise(CommandTable& commands) {
    BasePlot::Initialise(commands);
    // A missing "Visible" entry counts as 0. The command is put off until control returns to the
    // event loop, and the timer is dropped if the plot is destroyed first. Commands() is tested at
    // that later moment because it may be null.
    if (Profile().GetProfileInt("PoleZeroPlot", "Visible", 0) == 0)
        QTimer::singleShot(0, this, [this] {
            if (Commands())
                Commands()->Execute(ID_POLE_ZERO_PLOT);
        });
}

void PoleZeroPlot::SetIdealCams(const CamPtrArray& cams) {
    // The base takes the cams first, and only then is IdealTf() read for the marks.
    // SetRealisedCams keeps the same order.
    BasePlot::SetIdealCams(cams);
    m_idealPoints.SetTransferFunction(&IdealTf());
}

void PoleZeroPlot::SetRealisedCams(const CamPtrArray& cams) {
    BasePlot::SetRealisedCams(cams);
    m_realisedPoints.SetTransferFunction(&RealisedTf());
}

// --- fit, zoom, pan ---------------------------------------------------------------------------

void PoleZeroPlot::AutoScale() {
    FilterInstance* instance = ActiveInstance();
    // No fitting during a drag, a zoom rectangle or a pan, as the axes would shift under the mouse
    // while its positions are being mapped.
    if (!instance || IsDraggingItem() || IsDraggingZoomRect() || IsPanning())
        return;
    // One automatic axis is enough to have both fitted.
    if (instance->realAxisScale.Auto || instance->imagAxisScale.Auto)
        ZoomFit(true, true, 0);
}

void PoleZeroPlot::ZoomFit(bool fitReal, bool fitImaginary, int axis) {
    if (!ActiveInstance())
        return;
    PoleZeroScales s = Scales();
    if (FitPoleZero(s, IdealTf(), RealisedTf(), fitReal, fitImaginary))
        Invalidate();
}

void PoleZeroPlot::ZoomToRect(const DRect& rect, bool fromClick) {
    if (!ActiveInstance())
        return;
    PoleZeroScales s = Scales();
    // Only a zoom that was carried out marks the document as modified; a refused one leaves it
    // alone and tells the user.
    if (ZoomPoleZero(s, rect, fromClick)) {
        MarkModified();
        Refresh(false);
    } else {
        ShowMessageBox("Minimum zoom level reached.", nullptr, kMbOk | kMbIconExclamation);
    }
    Invalidate();
    // World coordinates outside 0 to 100 mean that the rectangle was drawn past the plot, so the
    // whole window is repainted. A right edge of 104 is such a case.
    if (rect.left < 0 || rect.right > 100 || rect.top < 0 || rect.bottom > 100)
        window()->update();
}

void PoleZeroPlot::Pan(const DPoint& from, const DPoint& to, int mouseFlags) {
    if (!ActiveInstance())
        return;
    PoleZeroScales s = Scales();
    PanPoleZero(s, from, to, mouseFlags & kMkControl, mouseFlags & kMkShift);
    Refresh(false);
}

// --- commands ---------------------------------------------------------------------------------

void PoleZeroPlot::LoadToolbar() {
    AddToolButton(ID_PRINT_POLE_ZERO, "Print", true, false)->setToolTip("Print pole/zero plot");
    AddToolSeparator();
    AddToolButton(ID_PZ_SETTINGS, "Settings", false, true);
    AddToolSeparator();
    AddToolButton(ID_CURSOR, "Cursor", true, false);
}

std::vector<MenuItem> PoleZeroPlot::MenuItems(int buttonId) {
    return PoleZeroMenu(buttonId);
}

void PoleZeroPlot::SetCursorOptions(bool frequency, bool q) {
    m_showFrequencyCursor = frequency;
    m_showQCursor = q;
    // The overall switch follows the two options. Turning Q off also drops the stored value to -1,
    // which means no lines; the frequency is reset by the next OnWorldMouseMove instead.
    showCursor = frequency || q;
    if (!q)
        m_cursorQ = -1.0;
    Invalidate();
}

void PoleZeroPlot::BindCommands(CommandTable& c) {
    auto active = [this] { return ActiveInstance() != nullptr; };
    // Executing this command does nothing; the entry supplies only the enabled state.
    c.SetHandler(ID_PZ_SETTINGS, [] {}, [active] { return CommandState{active(), false, {}}; });
    c.SetHandler(
        ID_CURSOR,
        [this] {
            // Flips the overall switch and leaves both options as they are, whereas
            // SetCursorOptions derives the switch from them.
            showCursor = !showCursor;
            Invalidate();
        },
        [this, active] { return CommandState{active(), showCursor, {}}; });
    c.SetHandler(
        ID_PZ_FREQUENCY_CURSOR,
        [this] { SetCursorOptions(!m_showFrequencyCursor, m_showQCursor); },
        [this, active] { return CommandState{active(), m_showFrequencyCursor, {}}; });
    c.SetHandler(
        ID_PZ_Q_CURSOR, [this] { SetCursorOptions(m_showFrequencyCursor, !m_showQCursor); },
        [this, active] { return CommandState{active(), m_showQCursor, {}}; });
    auto eitherAuto = [this] {
        FilterInstance* i = ActiveInstance();
        return i && (i->realAxisScale.Auto || i->imagAxisScale.Auto);
    };
    c.SetHandler(
        ID_PZ_AUTO_ZOOM,
        [this] {
            if (FilterInstance* i = ActiveInstance()) {
                // The real axis flips and the imaginary one copies it, so the two flags are equal
                // afterwards. With real on and imaginary off, both end up off.
                i->realAxisScale.Auto = !i->realAxisScale.Auto;
                i->imagAxisScale.Auto = i->realAxisScale.Auto;
                MarkModified();
                ZoomFit(true, true, 0);
            }
        },
        [active, eitherAuto] { return CommandState{active(), eitherAuto(), {}}; });
    // A manual fit is offered only while neither axis is automatic, since AutoScale fits the axes
    // otherwise.
    c.SetHandler(
        ID_PZ_ZOOM_FIT,
        [this] {
            ZoomFit(true, true, 0);
            MarkModified();
        },
        [active, eitherAuto] { return CommandState{active() && !eitherAuto(), false, {}}; });
}

// --- layout and drawing ---------------------------------------------------------------------------

void PoleZeroPlot::Layout() {
    BasePlot::Layout();
    FilterInstance* instance = ActiveInstance();
    if (!instance)
        return;
    GrafUtil& g = Drawing();
    PoleZeroScales s = Scales();
    const double span = (s.imag.Stop - s.imag.Start) / kTwoPiHz;
    // Measures the labels at the same eleven heights at which DrawFrame writes them, so the two
    // loops must stay in step.
    double widest = 0;
    for (int j = 0; j <= 50; j += 5) {
        const double y = plotArea.bottom - j * (plotArea.bottom - plotArea.top) / 50;
        const double hz = s.WorldToPlane(DPoint(plotArea.left, y), true, true).imag();
        widest = std::max(widest, g.MeasureText(ImagAxisLabel(hz, span), kLabelSize).x);
    }
    // DrawFrame starts the labels at 0.25, so this leaves another 0.25 before the plot. A widest
    // label of 6 ends at 6.25 and the area begins at 6.5.
    plotArea.left = widest + 0.5;
}

void PoleZeroPlot::DrawBackground(bool external) {
    if (!NyquistShadeShown())
        return;
    GrafUtil& g = Drawing();
    PoleZeroScales s = Scales();
    BrushSpec old = g.SelectBrush(kNyquistShade.Pick(external));
    const PenSpec oldPen = g.SelectPen(external ? kColourWhite : kColourBlack, 1);
    // Fills the whole area with the shade; the disc drawn next then cuts out the part below the
    // Nyquist frequency. The order matters, as the shade would cover the disc.
    g.DrawRect(plotArea, kShapeFill);
    const double fn = PlotState().nyquistFrequency;
    // Opposite corners of the square around the circle of radius fn. When the two axes have
    // different scales it becomes an ellipse on screen.
    const DPoint a = s.PlaneToWorld(-fn, -fn, false, true), b = s.PlaneToWorld(fn, fn, false, true);
    // Black inside the circle; on a page the print mapping turns it white.
    g.SelectBrush(kColourBlack);
    g.SelectPen(kColourBlack, 1);
    g.DrawEllipse(DRect(a.x, a.y, b.x, b.y));
    g.SelectPenEx(oldPen);
    g.SelectBrushEx(old);
}

void PoleZeroPlot::DrawGrid(bool external) {
    if (!ActiveInstance())
        return;
    GrafUtil& g = Drawing();
    const DRect a = plotArea;
    auto line = [&](KvColour colour, int width, DPoint from, DPoint to) {
        const PenSpec old = g.SelectPen(colour, width, kPenSolid);
        g.DrawLine(from, to);
        g.SelectPenEx(old);
    };
    const KvColour minor = kMinorGrid.Pick(external);
    // Fifty steps counted from the right edge. Every fifth position gets a major line on top of
    // the minor one: in an area 100 wide the lines are 2 apart and the major ones 10 apart. The
    // horizontal lines below work the same way from the bottom.
    for (int i = 0; i <= 50; ++i) {
        const double x = a.right - i * (a.right - a.left) / 50;
        line(minor, 1, DPoint(x, a.top), DPoint(x, a.bottom));
        if (i % 5 == 0)
            line(kMajorVertical.Pick(external), 1, DPoint(x, a.top), DPoint(x, a.bottom));
    }
    for (int j = 0; j <= 50; ++j) {
        const double y = a.bottom - j * (a.bottom - a.top) / 50;
        line(minor, 1, DPoint(a.left, y), DPoint(a.right, y));
        if (j % 5 == 0)
            line(kMajorHorizontal.Pick(external), 1, DPoint(a.left, y), DPoint(a.right, y));
    }
    // The axes through the origin go on last so that the grid does not cross over them.
    const DPoint origin = Scales().PlaneToWorld(0, 0, true, false);
    line(kColourWhite, external ? 4 : 2, DPoint(a.left, origin.y), DPoint(a.right, origin.y));
    line(kColourWhite, external ? 4 : 2, DPoint(origin.x, a.top), DPoint(origin.x, a.bottom));
}

// Marks one set, poles before zeros. The roots are mapped with the last argument false, whereas
// frequencies such as the Nyquist limit are mapped with it true; mixing the two would misplace the
// marks.
void PoleZeroPlot::DrawMarks(PoleZeroSet& set, bool realised, bool external) {
    GrafUtil& g = Drawing();
    PoleZeroScales s = Scales();
    const DPoint scale = g.GetScale();
    for (int kind = 0; kind < 2; ++kind) {
        const bool poles = kind == 0;
        const std::vector<Complex>& roots = poles ? set.GetPoles() : set.GetZeros();
        for (int i = 0; i < int(roots.size()); ++i) {
            const DPoint p = s.PlaneToWorld(roots[i].real(), roots[i].imag(), false, false);
            if (!plotArea.PtInRect(p))
                continue;
            if (external) {
                // Vector marks, square on the target.
                const double half = std::max(0.75 * scale.x, 0.75 * scale.y);
                // Half the mark is computed in target units and divided by each axis scale, which
                // keeps it square. With scales 8 and 4, half is 6, giving hx 0.75 and hy 1.5, and
                // both cover 6 target units.
                const double hx = half / scale.x, hy = half / scale.y;
                const PenSpec old =
                    g.SelectPen(poles ? Rgb(0, 0, 150) : Rgb(150, 0, 0), 2, kPenSolid);
                if (poles) {
                    g.DrawLine(DPoint(p.x - hx, p.y - hy), DPoint(p.x + hx, p.y + hy));
                    g.DrawLine(DPoint(p.x - hx, p.y + hy), DPoint(p.x + hx, p.y - hy));
                } else {
                    const BrushSpec ob = g.GetCurrentBrush();
                    BrushSpec hollow;
                    hollow.hollow = true;
                    g.SelectBrushEx(hollow);
                    g.DrawEllipse(DRect(p.x - hx, p.y - hy, p.x + hx, p.y + hy));
                    g.SelectBrushEx(ob);
                }
                g.SelectPenEx(old);
                // An external target stores no rectangles, so printing leaves the hit areas of the
                // screen as they were.
                continue;
            }
            const int id = poles ? (realised ? kRealisedPole : kIdealPole)
                                 : (realised ? kRealisedZero : kIdealZero);
            const ISize size = g.GetTarget()->BitmapResourceSize(id);
            // Centres the bitmap on the root by converting half its pixel size to world units. A
            // bitmap 8 pixels wide at scale 4 starts 1 unit to the left.
            const DPoint topLeft(p.x - size.cx / 2.0 / scale.x, p.y - size.cy / 2.0 / scale.y);
            const IRect r = g.DrawBitmapResource(id, topLeft);
            // The painted rectangle becomes the hit area that BeginItemDrag and TrackItem test, so
            // the mouse finds a mark where it was last drawn.
            poles ? set.SetPoleRect(i, r) : set.SetZeroRect(i, r);
        }
    }
}

void PoleZeroPlot::DrawData(bool external) {
    if (!ActiveInstance())
        return;
    // Ideal marks first, so realised marks lie on top where they coincide.
    DrawMarks(m_idealPoints, false, external);
    if (PlotState().realisedDataShown)
        DrawMarks(m_realisedPoints, true, external);
}

void PoleZeroPlot::DrawFrame(bool external) {
    BasePlot::DrawFrame(external);
    if (!ActiveInstance())
        return;
    GrafUtil& g = Drawing();
    PoleZeroScales s = Scales();
    const DRect a = plotArea;
    const PenSpec oldPen = g.SelectPen(kColourWhite, 1, kPenSolid);
    const BrushSpec oldBrush = g.SelectBrush(kColourBlack);
    g.DrawRect(a, kShapeOutline);
    DrawTitleBelow("Pole/Zero Plot (" + s.real.GetUnitText() + ")");
    const double realSpan = (s.real.Stop - s.real.Start) / kTwoPiHz;
    ResetLabelSkip();
    // Steps of 5 put a label under each major vertical line of DrawGrid.
    for (int i = 0; i <= 50; i += 5) {
        const double x = a.right - i * (a.right - a.left) / 50;
        DrawLabelBelow(RealAxisLabel(s.WorldToPlane(DPoint(x, a.top), true, true).real(), realSpan),
                       x);
    }
    const double imagSpan = (s.imag.Stop - s.imag.Start) / kTwoPiHz;
    for (int j = 0; j <= 50; j += 5) {
        const double y = a.bottom - j * (a.bottom - a.top) / 50;
        const std::string text =
            ImagAxisLabel(s.WorldToPlane(DPoint(a.left, y), true, true).imag(), imagSpan);
        const DPoint e = g.MeasureText(text, kLabelSize);
        // Centres the text vertically on its grid line; Layout reserved the width for it.
        g.DrawTextInRect(text, DPoint(0.25, y - e.y / 2), kLabelSize);
    }
    g.SelectBrushEx(oldBrush);
    g.SelectPenEx(oldPen);
}

void PoleZeroPlot::DrawCursor(bool external) {
    // The cursor overlays belong to the screen and are left out of external output.
    if (external || !ActiveInstance())
        return;
    GrafUtil& g = Drawing();
    PoleZeroScales s = Scales();
    BrushSpec hollow;
    hollow.hollow = true;
    const BrushSpec oldBrush = g.SelectBrushEx(hollow);
    if (m_cursorQ > 0 && m_showQCursor) {
        const QPoint mouse = mapFromGlobal(QCursor::pos());
        // m_cursorQ dates from the last mouse move, so the present mouse position is checked as
        // well. Once the mouse is outside the plot, the lines are cleared instead of drawn.
        if (!IsInPlotArea(WorldOf(mouse))) {
            ClearQLines();
        } else {
            const PenSpec old =
                g.SelectPen(kCursorColour, LastMouseFlags() & kMkShift ? 3 : 1, kPenDash);
            const double k = QLineSlope(m_cursorQ);
            const double reL = s.WorldToPlane(DPoint(0, plotArea.top), false, true).real();
            const double reR = s.WorldToPlane(DPoint(plotArea.right, plotArea.top), false, true).real();
            const DPoint origin = s.PlaneToWorld(0, 0, false, true);
            // Four lines leave the origin, with imaginary part plus or minus k times the real part
            // at each edge. With k 2 and edges at -100 and 50 they end at heights of plus and
            // minus 200 on the left and plus and minus 100 on the right.
            for (double re : {reL, reR})
                for (double sign : {1.0, -1.0})
                    g.DrawLine(origin, s.PlaneToWorld(re, sign * k * re, false, true));
            g.SelectPenEx(old);
        }
    }
    const double f = PlotState().cursorFrequency;
    // A frequency of -1 means that there is no circle, and 0 would give one without size.
    if (f > 0 && m_showFrequencyCursor) {
        const PenSpec old =
            g.SelectPen(kCursorColour, LastMouseFlags() & kMkControl ? 3 : 1, kPenDash);
        const DPoint a = s.PlaneToWorld(-f, -f, false, true), b = s.PlaneToWorld(f, f, false, true);
        g.DrawEllipse(DRect(a.x, a.y, b.x, b.y));
        g.SelectPenEx(old);
    }
    g.SelectBrushEx(oldBrush);
}

// --- cursor overlays -------------------------------------------------------------------------------

DPoint PoleZeroPlot::SnappedToHover(const DPoint& world) {
    // While a mark is hovered, the cursors take the exact root instead of the mouse point. The
    // indices are checked against the current counts because a set can change after the hover was
    // found; an index that no longer fits falls back to the mouse point.
    const PoleZeroSet& set = m_hoverOnRealised ? m_realisedPoints : m_idealPoints;
    PoleZeroScales s = Scales();
    if (m_hoverPole >= 0 && m_hoverPole < set.GetPoleCount()) {
        const Complex p = set.GetPoles()[m_hoverPole];
        return s.PlaneToWorld(p.real(), p.imag(), true, false);
    }
    if (m_hoverZero >= 0 && m_hoverZero < set.GetZeroCount()) {
        const Complex z = set.GetZeros()[m_hoverZero];
        return s.PlaneToWorld(z.real(), z.imag(), true, false);
    }
    return world;
}

void PoleZeroPlot::OnWorldMouseMove(int mouseFlags, const DPoint& world) {
    if (ActiveInstance()) {
        const Complex hz = Scales().WorldToPlane(SnappedToHover(world), false, true);
        // The distance from the origin is the natural frequency: a point at (-300, 400) gives 500.
        const double f = m_showFrequencyCursor ? std::abs(hz) : -1.0;
        FilterPlotState& state = PlotState();
        if (f != state.cursorFrequency) {
            // Invalidates the old circle and then the new one, so the first is erased and the
            // second painted. An unchanged frequency causes no repaint.
            ToggleCursorMark(state.cursorFrequency);
            state.cursorFrequency = f;
            ToggleCursorMark(f);
        }
    }
    // The base receives the real mouse point, not the snapped one.
    BasePlot::OnWorldMouseMove(mouseFlags, world);
}

void PoleZeroPlot::UpdateQCursor(const DPoint& world) {
    if (!ActiveInstance())
        return;
    const Complex hz = Scales().WorldToPlane(SnappedToHover(world), false, true);
    const double q = m_showQCursor ? QualityFactor(hz.real(), hz.imag()) : -1.0;
    if (q != m_cursorQ) {
        // The lines of the old value must be invalidated before it is overwritten, or they would
        // stay on screen.
        InvalidateQLines(m_cursorQ);
        m_cursorQ = q;
        InvalidateQLines(q);
    }
}

void PoleZeroPlot::ClearQLines() {
    // Invalidate first: after the reset to -1 the old lines could no longer be located.
    InvalidateQLines(m_cursorQ);
    m_cursorQ = -1.0;
}

void PoleZeroPlot::InvalidateQLines(double q) {
    // The exact comparison works because -1.0 is assigned literally as the mark for no lines.
    if (q == -1.0 || !HasDrawingLayer() || !ActiveInstance())
        return;
    PoleZeroScales s = Scales();
    const double k = QLineSlope(q);
    const double reL = s.WorldToPlane(DPoint(0, plotArea.top), false, true).real();
    const double reR = s.WorldToPlane(DPoint(plotArea.right, plotArea.top), false, true).real();
    DRect box;
    bool first = true;
    // Real part 0 adds the origin, from which all the lines start; the other two add the end
    // points that DrawCursor uses. The two computations must agree, or parts of old lines would
    // remain.
    for (double re : {0.0, reL, reR})
        for (double sign : {1.0, -1.0}) {
            const DPoint p = s.PlaneToWorld(re, sign * k * re, false, true);
            if (first) {
                box = DRect(p.x, p.y, p.x, p.y);
                first = false;
            }
            box.left = std::min(box.left, p.x);
            box.right = std::max(box.right, p.x);
            box.top = std::min(box.top, p.y);
            box.bottom = std::max(box.bottom, p.y);
        }
    DRect visible;
    // Only the part inside the plot is repainted, widened by one unit on each side to cover the
    // thickness of the pen.
    if (visible.IntersectRect(box, plotArea))
        InvalidateWorld(DRect(visible.left - 1, visible.top - 1, visible.right + 1,
                              visible.bottom + 1));
}

// Draws nothing itself: it invalidates the area of the circle, and DrawCursor paints or omits it
// according to the stored frequency.
void PoleZeroPlot::ToggleCursorMark(double f) {
    if (f == -1.0 || !HasDrawingLayer() || !ActiveInstance())
        return;
    PoleZeroScales s = Scales();
    const DPoint a = s.PlaneToWorld(-f, -f, false, true), b = s.PlaneToWorld(f, f, false, true);
    // A circle with a half-axis of 2000 units or more triggers no repaint here.
    if (std::fabs(b.x - a.x) / 2 >= 2000 || std::fabs(b.y - a.y) / 2 >= 2000)
        return;
    DRect circle(a.x, a.y, b.x, b.y);
    // The mapped corners may come in reversed order, and the intersection needs left before right
    // and top before bottom.
    circle.NormalizeRect();
    DRect visible;
    if (visible.IntersectRect(circle, plotArea))
        InvalidateWorld(DRect(visible.left - 1, visible.top - 1, visible.right + 1,
                              visible.bottom + 1));
}

// --- readout and drags -------------------------------------------------------------------------------

void PoleZeroPlot::ShowPointText(const DPoint& world, std::string& text) {
    // Cleared first, so the base gets an empty text when there is no instance or the point is
    // outside the plot.
    text.clear();
    FilterInstance* instance = ActiveInstance();
    if (instance && IsInPlotArea(world)) {
        PoleZeroReadoutInput in;
        in.ideal = &m_idealPoints;
        in.realised = PlotState().realisedDataShown ? &m_realisedPoints : nullptr;
        in.nyquistFrequency = PlotState().nyquistFrequency;
        in.autoClock = instance->clockData.AutoClock;
        text = PoleZeroReadout(Scales(), world, Drawing().WorldToDevice(world), in);
    }
    BasePlot::ShowPointText(world, text);
}

void PoleZeroPlot::ShowToolText(int commandId, std::string& text) {
    if (commandId == 0)
        text.clear();
    BasePlot::ShowToolText(commandId, text);
}

bool PoleZeroPlot::BeginItemDrag(int mouseFlags, const DPoint& world) {
    BasePlot::BeginItemDrag(mouseFlags, world);
    // TrackItem may have left a realised mark hovered. Only ideal marks can be dragged, and DragTo
    // uses the indices on the ideal set.
    m_hoverOnRealised = false;
    const IPoint d = Drawing().WorldToDevice(world);
    m_hoverPole = m_idealPoints.HitTestPole(d.x, d.y, 0);
    // Zeros are tried only when no pole was hit, so at most one index is set.
    m_hoverZero = m_hoverPole == -1 ? m_idealPoints.HitTestZero(d.x, d.y, 0) : -1;
    const bool hit = m_hoverPole != -1 || m_hoverZero != -1;
    if (hit)
        SetCursorSystem(kIdcHand);
    return hit;
}

bool PoleZeroPlot::DragTo(int mouseFlags, const DPoint& world) {
    FilterInstance* instance = ActiveInstance();
    if (!instance)
        return false;
    SetCursorSystem(kIdcHand);
    PoleZeroScales s = Scales();
    const DPoint origin = s.PlaneToWorld(0, 0, false, false);
    DPoint p = world;
    // Within one unit of the real axis the point snaps onto it: with the axis at 50, a height of
    // 50.6 becomes 50.
    if (std::fabs(p.y - origin.y) < 1)
        p = DPoint(p.x, origin.y);
    bool moved = false;
    if (m_hoverZero >= 0) {
        if (std::fabs(p.x - origin.x) < 1)
            p = DPoint(origin.x, p.y);
        // MoveZero receives the imaginary part alone, so sideways movement does not count.
        moved = m_idealPoints.MoveZero(m_hoverZero, s.WorldToPlane(p, true, false).imag());
    } else if (m_hoverPole >= 0 && m_hoverPole < m_idealPoints.GetPoleCount()) {
        const Complex pointer = s.WorldToPlane(p, true, false);
        const Complex to = ConstrainPoleDrag(m_idealPoints.GetPoles()[m_hoverPole], pointer,
                                             mouseFlags & kMkShift, mouseFlags & kMkControl);
        moved = m_idealPoints.MovePole(m_hoverPole, to.real(), to.imag());
    }
    // A refused move, or no mark to move, shows the "no" cursor and leaves the filter and the
    // other views untouched.
    if (!moved) {
        SetCursorSystem(kIdcNo);
        return false;
    }
    // The filter must take the moved transfer function before the views are told, because they
    // update from the new design.
    instance->filter.SetCustomTransferFunction(IdealTf());
    MarkModified();
    const FilterUpdateHint hint = DesignChangeHint();
    UpdateAllViews(&hint);
    return true;
}

bool PoleZeroPlot::TrackItem(int mouseFlags, const DPoint& world) {
    // During a drag the mark stays chosen; testing again could switch to another mark that the
    // mouse passes over.
    if (IsDraggingItem())
        return DragTo(mouseFlags, world);
    const IPoint d = Drawing().WorldToDevice(world);
    m_hoverOnRealised = false;
    m_hoverPole = m_idealPoints.HitTestPole(d.x, d.y, 0);
    m_hoverZero = -1;
    const bool realised = PlotState().realisedDataShown;
    // The search order is ideal pole, realised pole, ideal zero, realised zero, and the first hit
    // wins. m_hoverOnRealised records which set the index belongs to.
    if (m_hoverPole == -1 && realised) {
        m_hoverPole = m_realisedPoints.HitTestPole(d.x, d.y, 0);
        m_hoverOnRealised = m_hoverPole != -1;
    }
    if (m_hoverPole == -1) {
        m_hoverZero = m_idealPoints.HitTestZero(d.x, d.y, 0);
        if (m_hoverZero == -1 && realised) {
            m_hoverZero = m_realisedPoints.HitTestZero(d.x, d.y, 0);
            m_hoverOnRealised = m_hoverZero != -1;
        }
    }
    if (m_hoverPole != -1 || m_hoverZero != -1)
        SetCursorSystem(kIdcHand);
    return false;
}

bool PoleZeroPlot::EndItemDrag(int mouseFlags, const DPoint& world) {
    const bool result = BasePlot::EndItemDrag(mouseFlags, world);
    // Forgets the mark after the base has finished the drag, so the cursors follow the mouse
    // again.
    m_hoverPole = m_hoverZero = -1;
    m_hoverOnRealised = false;
    return result;
}

void PoleZeroPlot::mousePressEvent(QMouseEvent* event) {
    // The Q lines are removed before the base starts to handle the press in zoom mode.
    if (PlotState().zoomAreaMode)
        ClearQLines();
    BasePlot::mousePressEvent(event);
}

void PoleZeroPlot::mouseMoveEvent(QMouseEvent* event) {
    // The base goes first so that the zoom and pan states asked for below already reflect this
    // event.
    BasePlot::mouseMoveEvent(event);
    if (!HasDrawingLayer())
        return;
    if (IsDraggingZoomRect() || IsPanning())
        ClearQLines();
    else
        UpdateQCursor(WorldOf(event->position().toPoint()));
}

} // namespace kfilter
