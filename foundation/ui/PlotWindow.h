// PlotWindow: the base of the suite's plot windows (the filter tool's Bode and
// pole-zero plots, the oscilloscope, the PID tool's views).
//
// World coordinates: the drawing layer (GrafUtil, plot mapping) spans x 0..100
// over the client width and y 0..100 over the client height, y downwards. A
// toolbar strip may sit along the bottom edge (CreateToolBar); ToolbarHeight()
// is its height in world units, so the drawable area is y 0..100 minus that.
// plotArea is the rectangle inside which data are drawn; Layout() computes it
// before every drawing pass.
//
// Drawing (Draw): the black background (on screen), then Layout, DrawBackground,
// DrawGrid, DrawData, DrawCursor (while showCursor), DrawFrame and DrawOverlay,
// each told whether the target is external. Screen paints go through a back
// buffer; RenderToImage and PrintPage draw the same sequence on an external
// target (a white image or a printer page) with the print colour mapping of
// the layer (black pens white, white and yellow pens black) and no toolbar
// strip. A screen paint requested while an external target is drawn is skipped.
//
// Mouse (device pixels converted to world points; the right button starts the
// same drags as the left):
//   zoom-area mode  a drag draws a dotted rectangle (an exclusive-or overlay);
//                   on release a rectangle whose diagonal is below 1 world unit
//                   is a click: ZoomAbout(centre, 0.5 left / 2.0 right), else
//                   ZoomToRect(rect, false) (both while IsDraggingZoomRect());
//   pan mode        every move calls Pan(previous point, point, flags);
//   normal          a press inside plotArea calls BeginItemDrag, moves inside
//                   plotArea call TrackItem (true asks for the readout), the
//                   release calls EndItemDrag while an item is dragged.
// Every move outside a zoom or pan also calls OnWorldMouseMove.
//
// Readout: ShowPointText(point, text) fills the text of the point; the base
// shows it as the tooltip and, flattened to one line, as the status text (pane
// 0 of the main window's status bar, and the test mode's record).
#pragma once

#include "foundation/GrafUtil.h"
#include "foundation/ui/QtGrafTarget.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QPrinter;
class QToolBar;

class PlotWindow : public QWidget, public GrafWindow {
    Q_OBJECT
public:
    // Key and button flags of a mouse message (the system's MK_ values).
    static constexpr int kMkLButton = 0x0001;
    static constexpr int kMkRButton = 0x0002;
    static constexpr int kMkShift = 0x0004;
    static constexpr int kMkControl = 0x0008;
    // Height of the toolbar strip in pixels.
    static constexpr int kToolbarPixels = 30;

    enum class MouseMode { Normal, ZoomArea, Pan };

    explicit PlotWindow(QWidget* parent = nullptr);
    ~PlotWindow() override;

    // --- layer and geometry --------------------------------------------------------
    // The drawing layer (made on first use, and again after every resize).
    GrafUtil& Drawing();
    bool HasDrawingLayer() const { return m_drawing != nullptr; }
    const DRect& PlotArea() const { return plotArea; }
    // Strict inside test of plotArea (edges excluded).
    bool IsInPlotArea(const DPoint& world) const { return plotArea.PtInRect(world); }
    double ToolbarHeight() const;
    DPoint WorldOf(QPoint device);
    QPoint DeviceOf(const DPoint& world);
    // The toolbar strip along the bottom edge, made on the first call.
    QToolBar* CreateToolBar();
    QToolBar* ToolBar() const { return m_toolbar; }
    // The client rectangle without the toolbar strip (the image of a plot).
    QRect GetImageRect() const;

    // --- drawing ---------------------------------------------------------------------
    // Draws the plot into an image of the size (white where nothing is drawn).
    QImage RenderToImage(int width, int height);
    // Draws the plot on a printer page: the page is the painter's device; the
    // plot fills 94 % of it, scaled so that text and lines look as on screen.
    void PrintPage(QPainter& painter, const QRect& page, double deviceScale);
    // True while an external target (image, page) is drawn.
    bool IsExternalTarget() const { return m_external; }
    // Repaints the whole window (erase: the back buffer is redrawn).
    void Invalidate() { update(); }
    void InvalidateDevice(const IRect& r);
    void InvalidateWorld(const DRect& r);

    // --- mouse ---------------------------------------------------------------------------
    virtual MouseMode GetMouseMode() const { return m_mouseMode; }
    void SetMouseMode(MouseMode mode) { m_mouseMode = mode; }
    bool IsDraggingItem() const { return draggingItem; }
    bool IsDraggingZoomRect() const { return draggingZoomRect; }
    bool IsPanning() const { return panning; }
    int LastMouseFlags() const { return lastMouseFlags; }
    // The last readout shown (the tooltip text).
    const std::string& LastPointText() const { return m_pointText; }

    // --- GrafWindow ------------------------------------------------------------------------
    ISize GetClientSize() override;
    void SetStatusText(const std::string& text, bool redraw) override;
    std::string GetStatusText() override;
    int SetCursorResource(int resourceId) override;
    int SetCursorSystem(int systemCursorId) override;
    void CaptureMouse() override {}
    IPoint ScrollTo(IPoint origin) override { return IPoint{}; }

    // Shows the text in pane 0 of the main window's status bar (and the test
    // mode's record), every line break turned into " || ".
    static std::string FlattenStatusText(const std::string& text);

protected:
    // --- the operations subclasses fill in ------------------------------------------------
    // Base: plotArea = left 5, top 0, right 95, bottom above the toolbar strip,
    // less four text rows at the bottom and one at the top.
    virtual void Layout();
    virtual void DrawBackground(bool external) {}
    virtual void DrawGrid(bool external) {}
    virtual void DrawData(bool external) {}
    virtual void DrawCursor(bool external) {}
    // Base: on screen, the margins around plotArea are filled black.
    virtual void DrawFrame(bool external);
    virtual void DrawOverlay(bool external) {}
    virtual void ZoomToRect(const DRect& worldRect, bool fromClick) {}
    // Base: a rectangle of factor times plotArea's size about the point,
    // handed to ZoomToRect(rect, true).
    virtual void ZoomAbout(const DPoint& centre, double factor);
    virtual void Pan(const DPoint& from, const DPoint& to, int mouseFlags) {}
    virtual bool BeginItemDrag(int mouseFlags, const DPoint& world) { return false; }
    virtual bool TrackItem(int mouseFlags, const DPoint& world) { return false; }
    // Base: clears draggingItem.
    virtual bool EndItemDrag(int mouseFlags, const DPoint& world);
    virtual void OnWorldMouseMove(int mouseFlags, const DPoint& world) {}
    // A zoom rectangle or a pan begins (the plots hide their cursor marks).
    virtual void OnDragStarted() {}
    // Base: shows the text as status text (see FlattenStatusText).
    virtual void ShowPointText(const DPoint& world, std::string& text);
    virtual void ShowToolText(int commandId, std::string& text);

    // Draws one pass onto the layer's current target.
    void Draw(bool external);
    // The text size measured for layouts (0.75 of the base font).
    static constexpr double kLabelSize = 0.75;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

    DRect plotArea{6, 2, 92, 90};
    bool showCursor = true;
    bool draggingItem = false;
    bool draggingZoomRect = false;
    bool panning = false;
    int lastMouseFlags = 0;

private:
    static int FlagsOf(const QMouseEvent* event);
    QRect ZoomRect() const; // normalised
    void DrawZoomRect();
    void EnsureMeasureTarget();
    void DrawExternal(GrafTarget* target, ISize size, double zoom);

    std::unique_ptr<QImage> m_measureImage;
    std::unique_ptr<QPainter> m_measurePainter;
    std::unique_ptr<QtGrafTarget> m_measureTarget;
    std::unique_ptr<GrafUtil> m_drawing;
    GrafBackBuffer m_backBuffer;
    XorOverlay m_overlay;
    QToolBar* m_toolbar = nullptr;
    MouseMode m_mouseMode = MouseMode::Normal;
    bool m_external = false;
    // The zoom rectangle in device pixels: the press point and the current point.
    QPoint m_zoomStart, m_zoomEnd;
    QPoint m_panAnchor;
    std::string m_pointText;
    std::optional<std::string> m_statusShown;
    int m_cursorId = 0;
};
