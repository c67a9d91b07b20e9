/*
 * Turns paint, mouse and tool tip events into calls of the virtual drawing and interaction
 * methods, with positions converted to world units. Everything goes through the one layer that
 * Drawing() hands out: paintEvent points it at the back buffer, while DrawExternal swaps in
 * another for an image or a page. Each pass runs Layout first, and the plotArea it leaves behind
 * is what the mouse handlers test against until the next paint. A drag is held in
 * draggingZoomRect, panning or draggingItem from press to release. Readouts end in SetStatusText,
 * which drops repeats.
 */
#include "foundation/ui/PlotWindow.h"

#include "foundation/ui/UiFeedback.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>

#include <cmath>

namespace {

// The system cursors the plots ask for, by their system ids.
constexpr int kIdcArrow = 32512;
constexpr int kIdcSizeWE = 32644;
constexpr int kIdcSizeNS = 32645;
constexpr int kIdcNo = 32648;
constexpr int kIdcHand = 32649;
// The plot cursors of the programs' resources.
constexpr int kZoomCursor = 104;
constexpr int kPanCursor = 175;
constexpr int kPanDragCursor = 176;

Qt::CursorShape SystemShape(int id) {
    switch (id) {
    case kIdcSizeWE:
        return Qt::SizeHorCursor;
    case kIdcSizeNS:
        return Qt::SizeVerCursor;
    case kIdcNo:
        return Qt::ForbiddenCursor;
    case kIdcHand:
        return Qt::PointingHandCursor;
    // The arrow's own id has no case above; it lands here together with unknown ids.
    default:
        return Qt::ArrowCursor;
    }
}

Qt::CursorShape ResourceShape(int id) {
    switch (id) {
    case kZoomCursor:
        return Qt::CrossCursor;
    case kPanCursor:
        return Qt::OpenHandCursor;
    case kPanDragCursor:
        return Qt::ClosedHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so the replacement may itself contain the
    // searched text. The searched text must not be empty, or the loop would not end.
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}

} // namespace

PlotWindow::PlotWindow(QWidget* parent) : QWidget(parent) {
    // Qt then leaves the background unerased, so a paint has to cover the whole exposed area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is held, and the readout and cursor
    // shape would not follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(120, 90);
}

PlotWindow::~PlotWindow() {
    // Taken down from the user to the used: the layer draws on the target, the target on the
    // painter, and the painter must end before its image goes.
    m_drawing.reset();
    m_measureTarget.reset();
    if (m_measurePainter)
        m_measurePainter->end();
}

// --- layer and geometry ---------------------------------------------------------------

void PlotWindow::EnsureMeasureTarget() {
    if (m_measureTarget)
        return;
    // One pixel is enough: this target serves to measure texts and convert coordinates outside a
    // paint, not to show anything.
    m_measureImage = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    m_measurePainter = std::make_unique<QPainter>(m_measureImage.get());
    m_measureTarget = std::make_unique<QtGrafTarget>(m_measurePainter.get());
}

// The reference is good only until the next resize or external drawing, which replace the layer;
// fetch it anew rather than keep it.
GrafUtil& PlotWindow::Drawing() {
    if (!m_drawing) {
        EnsureMeasureTarget();
        m_drawing = std::make_unique<GrafUtil>(m_measureTarget.get(), this, GrafUtil::Mapping::Plot);
        m_drawing->HandleSize(0, width(), height());
        m_drawing->SetBackgroundMode(kBackgroundOpaque);
    }
    return *m_drawing;
}

double PlotWindow::ToolbarHeight() const {
    if (!m_toolbar || m_external || height() <= 0)
        return 0.0;
    // A strip of 30 pixels in a window 300 high takes 10 units. An external target has no strip,
    // so the plot gets that room as well; a height of 0 would divide by zero and is turned away
    // above.
    return 100.0 * kToolbarPixels / height();
}

DPoint PlotWindow::WorldOf(QPoint device) {
    return Drawing().DeviceToWorld(device.x(), device.y());
}

QPoint PlotWindow::DeviceOf(const DPoint& world) {
    const IPoint p = Drawing().WorldToDevice(world);
    return QPoint(int(p.x), int(p.y));
}

QToolBar* PlotWindow::CreateToolBar() {
    if (!m_toolbar) {
        m_toolbar = new QToolBar(this);
        m_toolbar->setObjectName("PlotToolBar");
        m_toolbar->setIconSize(QSize(18, 17));
        m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_toolbar->setFixedHeight(kToolbarPixels);
        m_toolbar->setAutoFillBackground(true); // the plot does not paint under it
        // Only the place for the present size; resizeEvent moves the strip along with the bottom
        // edge.
        m_toolbar->setGeometry(0, height() - kToolbarPixels, width(), kToolbarPixels);
        m_toolbar->show();
    }
    return m_toolbar;
}

QRect PlotWindow::GetImageRect() const {
    QRect r = rect();
    if (m_toolbar)
        r.setBottom(r.bottom() - kToolbarPixels);
    return r;
}

void PlotWindow::InvalidateDevice(const IRect& r) {
    QRect q = ToQRect(r).normalized();
    // One pixel more on each side, so that lines on the border are repainted too.
    update(q.adjusted(-1, -1, 1, 1));
}

void PlotWindow::InvalidateWorld(const DRect& r) {
    DRect n = r;
    // Corners may come in any order, as from a rectangle dragged upwards.
    n.NormalizeRect();
    InvalidateDevice(Drawing().WorldToDeviceRect(n));
}

// --- drawing ----------------------------------------------------------------------------

void PlotWindow::Layout() {
    // The text height is measured on the current layer, so the margins follow the target. With a
    // strip of 10 units and a text height of 3, the area runs from y 3 to 90 - 12 = 78.
    plotArea = DRect(5, 0, 95, 100 - ToolbarHeight());
    const double h = Drawing().MeasureText("1234567890.umkM", kLabelSize).y;
    plotArea.bottom -= 4 * h;
    plotArea.top += h;
}

void PlotWindow::DrawFrame(bool external) {
    if (external)
        return;
    GrafUtil& g = Drawing();
    const BrushSpec old = g.SelectBrush(kColourBlack);
    const PenSpec oldPen = g.SelectPen(kColourBlack);
    const double floor = 100 - ToolbarHeight();
    // These four fills cover whatever the data drew beyond plotArea, which is why the frame comes
    // after the data and before the overlay. They stop at the strip's upper edge.
    g.DrawRect(DRect(0, 0, 100, plotArea.top), kShapeFill);
    g.DrawRect(DRect(0, 0, plotArea.left, floor), kShapeFill);
    g.DrawRect(DRect(0, plotArea.bottom, 100, floor), kShapeFill);
    g.DrawRect(DRect(plotArea.right, 0, 100, floor), kShapeFill);
    g.SelectPenEx(oldPen);
    g.SelectBrushEx(old);
}

void PlotWindow::Draw(bool external) {
    GrafUtil& g = Drawing();
    // Pen and brush are put back at the end, so that a pass leaves the layer as it found it.
    const PenSpec oldPen = g.SelectPen(kColourWhite, 1, kPenSolid);
    const BrushSpec oldBrush = g.SelectBrush(kColourBlack);
    if (!external)
        g.DrawRect(DRect(0, 0, 100, 100 - ToolbarHeight()), kShapeFill);
    Layout();
    DrawBackground(external);
    DrawGrid(external);
    DrawData(external);
    if (showCursor)
        DrawCursor(external);
    DrawFrame(external);
    DrawOverlay(external);
    g.SelectPenEx(oldPen);
    g.SelectBrushEx(oldBrush);
}

// Draws on an external target through a layer of its own size: the window's
// layer is set aside meanwhile, so that everything the plot asks of Drawing()
// maps to the target.
void PlotWindow::DrawExternal(GrafTarget* target, ISize size, double zoom) {
    // If the window had no layer yet, this is null and stays so afterwards; Drawing() then makes
    // one when it is next asked.
    std::unique_ptr<GrafUtil> own = std::move(m_drawing);
    m_drawing = std::make_unique<GrafUtil>(target, nullptr, GrafUtil::Mapping::Plot);
    m_drawing->HandleSize(0, size.cx, size.cy);
    m_drawing->SetBackgroundMode(kBackgroundOpaque);
    m_drawing->SetZoom(zoom, -1, -1);
    // Set before Draw, since ToolbarHeight() returns 0 by it and paintEvent skips its work.
    m_external = true;
    m_drawing->SetPrinting(true);
    // Layout() overwrites plotArea with the target's margins; the mouse handlers still need those
    // of the window.
    const DRect savedArea = plotArea;
    Draw(true);
    plotArea = savedArea;
    m_external = false;
    // This also destroys the temporary layer, while the caller's target is still alive.
    m_drawing = std::move(own);
}

QImage PlotWindow::RenderToImage(int width, int height) {
    // A size of 0 or less would give a null image that no painter can open.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is handed back.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QtGrafTarget target(&painter);
        DrawExternal(&target, ISize{image.width(), image.height()}, 1.0);
    }
    return image;
}

void PlotWindow::PrintPage(QPainter& painter, const QRect& page, double deviceScale) {
    // The page is drawn in screen-sized units scaled up to the device, so
    // that fonts and pen widths keep their screen size.
    const double scale = deviceScale > 0 ? deviceScale : 1.0;
    painter.save();
    // Moved before scaling, because the page's corner is given in device pixels and must not be
    // scaled itself.
    painter.translate(page.topLeft());
    painter.scale(scale, scale);
    QtGrafTarget target(&painter);
    // A page 4800 pixels wide at a scale of 4 is laid out as 1200 units wide.
    const ISize size{long(page.width() / scale), long(page.height() / scale)};
    DrawExternal(&target, size, 0.94);
    painter.restore();
}

void PlotWindow::paintEvent(QPaintEvent* event) {
    if (m_external)
        return;
    GrafTarget* target = m_backBuffer.Begin(size());
    GrafUtil& g = Drawing();
    // The layer draws into the back buffer only for this pass; outside it, Drawing() serves for
    // measuring and conversion.
    g.PushDC(target);
    Draw(false);
    g.PushDC(nullptr);
    m_backBuffer.End();
    QPainter p(this);
    if (m_overlay.IsEmpty()) {
        // The whole plot is redrawn above, but only the exposed part is copied, pixel for pixel
        // from the same place.
        p.drawImage(event->rect(), m_backBuffer.Image(), event->rect());
    } else {
        // The zoom rectangle goes into a copy, so the back buffer keeps the plain plot.
        QImage frame = m_backBuffer.Image();
        m_overlay.DrawInto(frame);
        p.drawImage(event->rect(), frame, event->rect());
    }
}

void PlotWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_toolbar)
        m_toolbar->setGeometry(0, height() - kToolbarPixels, width(), kToolbarPixels);
    if (m_drawing) {
        // The layer is made again for the new size.
        m_drawing.reset();
        // Made at once rather than at the next use, but only if a layer existed before the resize.
        Drawing();
    }
}

// --- mouse ------------------------------------------------------------------------------

int PlotWindow::FlagsOf(const QMouseEvent* event) {
    // The buttons are those still held after the event: on a release, the released button is
    // missing, so mouseReleaseEvent asks for it separately. Left button with Shift gives 1 + 4 =
    // 5.
    int flags = 0;
    const Qt::MouseButtons b = event->buttons();
    if (b & Qt::LeftButton)
        flags |= kMkLButton;
    if (b & Qt::RightButton)
        flags |= kMkRButton;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= kMkShift;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= kMkControl;
    return flags;
}

// The drag may go in any direction, so the smaller coordinates become the top left corner.
QRect PlotWindow::ZoomRect() const {
    return QRect(QPoint(std::min(m_zoomStart.x(), m_zoomEnd.x()),
                        std::min(m_zoomStart.y(), m_zoomEnd.y())),
                 QPoint(std::max(m_zoomStart.x(), m_zoomEnd.x()),
                        std::max(m_zoomStart.y(), m_zoomEnd.y())));
}

void PlotWindow::DrawZoomRect() {
    const QRect n = ZoomRect();
    OverlayShape shape;
    shape.kind = OverlayShape::Rect;
    shape.box = IRect{n.left(), n.top(), n.right(), n.bottom()};
    shape.colour = kColourWhite;
    shape.style = kPenDot;
    // Toggling the same rectangle a second time removes it, so each call must find the corners of
    // the last one unchanged when it is meant to erase. The update reaches 2 pixels beyond the
    // border to cover the line.
    m_overlay.Toggle(shape);
    update(n.adjusted(-2, -2, 2, 2));
}

void PlotWindow::mousePressEvent(QMouseEvent* event) {
    lastMouseFlags = FlagsOf(event);
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    const DPoint world = WorldOf(p);
    const MouseMode mode = GetMouseMode();
    if (mode == MouseMode::ZoomArea) {
        draggingZoomRect = true;
        // Both corners start at the press point, so a release without a move leaves a rectangle of
        // no extent, which counts as a click.
        m_zoomStart = m_zoomEnd = p;
        OnDragStarted();
        DrawZoomRect();
    } else if (mode == MouseMode::Pan) {
        panning = true;
        m_panAnchor = p;
        OnDragStarted();
        SetCursorResource(kPanDragCursor);
    } else if (IsInPlotArea(world)) {
        // The subclass decides whether something was grabbed; on false, later moves go on tracking
        // without a drag.
        draggingItem = BeginItemDrag(lastMouseFlags, world);
        draggingZoomRect = false;
    }
    event->accept();
}

void PlotWindow::mouseMoveEvent(QMouseEvent* event) {
    lastMouseFlags = FlagsOf(event);
    const QPoint p = event->position().toPoint();
    const DPoint world = WorldOf(p);
    const MouseMode mode = GetMouseMode();
    if (draggingZoomRect) {
        DrawZoomRect(); // off at the old corner
        m_zoomEnd = p;
        DrawZoomRect();
    } else if (panning) {
        // Each call passes the step since the last move, not the whole way. The anchor is kept in
        // pixels and converted anew each time.
        Pan(WorldOf(m_panAnchor), world, lastMouseFlags);
        m_panAnchor = p;
    } else if (IsInPlotArea(world) && mode == MouseMode::Normal) {
        // The arrow comes first, so that TrackItem can replace it with a shape of its own over an
        // item.
        if (!draggingItem)
            SetCursorSystem(kIdcArrow);
        TrackItem(lastMouseFlags, world);
    } else if (!draggingItem) {
        SetCursorSystem(kIdcArrow);
    }
    if (!draggingZoomRect && !panning) {
        OnWorldMouseMove(lastMouseFlags, world);
        std::string text;
        ShowPointText(world, text);
        // A tool tip already open follows the mouse with the new text; opening one is left to the
        // ToolTip event.
        if (QToolTip::isVisible())
            QToolTip::showText(event->globalPosition().toPoint(), QString::fromStdString(text),
                               this);
    } else {
        // This runs at every move of a drag, not just at its start, so an override must bear being
        // called repeatedly.
        OnDragStarted();
    }
    // Set last, so that the mode's shape wins over the arrow set above. A dragged item keeps the
    // shape it was given.
    if (!draggingItem) {
        if (mode == MouseMode::ZoomArea)
            SetCursorResource(kZoomCursor);
        else if (mode == MouseMode::Pan)
            SetCursorResource(panning ? kPanDragCursor : kPanCursor);
    }
    event->accept();
}

void PlotWindow::mouseReleaseEvent(QMouseEvent* event) {
    lastMouseFlags = FlagsOf(event);
    const QPoint p = event->position().toPoint();
    const DPoint world = WorldOf(p);
    // A click with the left button halves the visible range, one with the right button doubles it.
    const double factor = event->button() == Qt::RightButton ? 2.0 : 0.5;
    if (draggingZoomRect) {
        // The zoom runs while the rectangle still counts as dragged (plots that fit
        // their axes automatically leave the zoomed ones alone meanwhile).
        DrawZoomRect();
        m_overlay.Clear();
        const QRect n = ZoomRect();
        DRect r = Drawing().DeviceToWorldRect(IRect{n.left(), n.top(), n.right(), n.bottom()});
        r.NormalizeRect();
        // In a window of 800 by 400 pixels a drag of 4 by 2 pixels spans 0.5 by 0.5 units, a
        // diagonal of about 0.71, and so still counts as a click.
        if (std::hypot(r.Width(), r.Height()) < 1.0)
            ZoomAbout(r.CenterPoint(), factor);
        else
            ZoomToRect(r, false);
        draggingZoomRect = false;
    }
    if (panning) {
        // The way from the last move to the release point is still to be panned.
        Pan(WorldOf(m_panAnchor), world, lastMouseFlags);
        m_panAnchor = p;
        panning = false;
    }
    if (draggingItem)
        EndItemDrag(lastMouseFlags, world);
    // The mode's own shape comes back with the next move.
    SetCursorSystem(kIdcArrow);
    event->accept();
}

bool PlotWindow::EndItemDrag(int mouseFlags, const DPoint& world) {
    // An override has to clear this flag as well, or call the base; otherwise later moves are
    // still treated as part of the drag.
    draggingItem = false;
    return true;
}

void PlotWindow::ZoomAbout(const DPoint& centre, double factor) {
    const double w = (plotArea.right - plotArea.left) * factor;
    // World y runs downwards, so this height is negative, and adding half of it puts the top above
    // the centre. With an area of 5 to 95 by 3 to 78, factor 0.5 about (50, 40) gives x 27.5 to
    // 72.5 and y 21.25 to 58.75.
    const double h = (plotArea.top - plotArea.bottom) * factor;
    DRect r(centre.x - w / 2, centre.y + h / 2, centre.x + w / 2, centre.y - h / 2);
    ZoomToRect(r, true);
}

bool PlotWindow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        std::string text;
        // The call fills the tool tip's text and refreshes the status text on the way.
        ShowPointText(WorldOf(help->pos()), text);
        if (text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(text), this);
        // Handled even when there is no text, so that the event goes no further.
        return true;
    }
    return QWidget::event(event);
}

// --- readout and window services ------------------------------------------------------------

std::string PlotWindow::FlattenStatusText(const std::string& text) {
    // The order matters: blank lines show up as doubled separators only after the line breaks are
    // replaced, and spaces are thinned last because the separator match needs its double space.
    // Two breaks between a and b give "a ||  || b" and then "a || b".
    std::string s = text;
    ReplaceAll(s, "\n", " || ");
    ReplaceAll(s, "\r", "");
    ReplaceAll(s, " ||  || ", " || ");
    ReplaceAll(s, "  ", " ");
    return s;
}

void PlotWindow::ShowPointText(const DPoint& world, std::string& text) {
    // The tool tip text is kept with its line breaks; only the status text is flattened. An
    // override fills the text before it calls this.
    m_pointText = text;
    SetStatusText(FlattenStatusText(text), true);
}

void PlotWindow::ShowToolText(int commandId, std::string& text) {
    // LastPointText() keeps the last point's readout, as this text is not stored there.
    SetStatusText(FlattenStatusText(text), true);
}

ISize PlotWindow::GetClientSize() {
    return ISize{width(), height()};
}

void PlotWindow::SetStatusText(const std::string& text, bool redraw) {
    // Every mouse move asks again; only a change reaches the bar and the record.
    if (auto* main = qobject_cast<QMainWindow*>(window())) {
        // Compared with what the bar shows now, not with the last text sent, so a message put
        // there by others meanwhile is replaced.
        if (main->statusBar()->currentMessage().toStdString() == text)
            return;
        main->statusBar()->showMessage(QString::fromStdString(text));
    } else if (m_statusShown && *m_statusShown == text) {
        return;
    }
    // Being optional, this tells "nothing shown yet" from an empty text, so that a first empty
    // text is still reported.
    m_statusShown = text;
    Feedback().StatusText(text);
}

std::string PlotWindow::GetStatusText() {
    if (auto* main = qobject_cast<QMainWindow*>(window()))
        return main->statusBar()->currentMessage().toStdString();
    return std::string();
}

int PlotWindow::SetCursorResource(int resourceId) {
    // One member holds the ids of both kinds, so the returned id does not tell which of the two
    // setters it belongs to.
    const int old = m_cursorId;
    m_cursorId = resourceId;
    setCursor(ResourceShape(resourceId));
    return old;
}

int PlotWindow::SetCursorSystem(int systemCursorId) {
    const int old = m_cursorId;
    m_cursorId = systemCursorId;
    setCursor(SystemShape(systemCursorId));
    return old;
}
