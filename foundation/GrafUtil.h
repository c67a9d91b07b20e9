// GrafUtil: the drawing layer of a view or a plot window. It owns the mapping
// between world (sheet) units and device pixels (scale, zoom, scroll origin,
// aspect factor), the current pen, brush, font and raster mode, the printing
// and pixel-snapping flags, and forwards every drawing call in device units to
// a GrafTarget. Window services (status bar, cursor, mouse capture, scrolling)
// go to a GrafWindow. The Qt side implements both with QPainter and the view;
// tests use RecordingGrafTarget.
//
// Colours are 0x00BBGGRR values. Pen widths are device pixels.
#pragma once

#include "foundation/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

using KvColour = std::uint32_t;

inline constexpr KvColour kColourBlack = 0x000000;
inline constexpr KvColour kColourWhite = 0xFFFFFF;
inline constexpr KvColour kColourYellow = 0x00FFFF; // red 255, green 255, blue 0

// Raster modes of the layer (the codes of the drawing modes 1 to 13).
inline constexpr int kDrawModeXor = 7;   // the source is inverted into the picture
inline constexpr int kDrawModeCopy = 13; // normal copy

// Pen styles.
inline constexpr int kPenSolid = 0;
inline constexpr int kPenDash = 1;
inline constexpr int kPenDot = 2;

struct PenSpec {
    KvColour colour = kColourBlack;
    int width = 1;
    int style = kPenSolid;
    friend bool operator==(const PenSpec&, const PenSpec&) = default;
};

struct BrushSpec {
    KvColour colour = kColourWhite;
    bool hollow = false; // no fill
    friend bool operator==(const BrushSpec&, const BrushSpec&) = default;
};

// A font description. height is the device height in pixels of a text of size
// 1.0 at zoom 1 (the base text height); escapement is in tenths of a degree.
struct FontSpec {
    std::string face = "Arial";
    int height = 13;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    int escapement = 0;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// Background modes of drawn text.
inline constexpr int kBackgroundTransparent = 1;
inline constexpr int kBackgroundOpaque = 2;

// Pixels that model code made (a CAM symbol): 0xAARRGGBB values, row after
// row from the top. generation changes whenever the pixels change, so that a
// target may cache what it made of them.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    unsigned generation = 0;
};

// A bitmap that the target knows how to draw: a target-owned handle (a QImage
// on the Qt side) or, when pixels is set, the model's own pixels.
struct BitmapRef {
    const void* handle = nullptr;
    int width = 0;
    int height = 0;
    const RgbImage* pixels = nullptr;
};

// Fill kinds of DrawRect and DrawCircle.
enum ShapeKind : int { kShapeNone = 1, kShapeOutline = 2, kShapeFill = 3, kShapeBoth = 4 };

// A drawing surface in device pixels: a window, an off-screen bitmap, a
// printer page. GrafUtil selects pen, brush and raster mode before drawing.
class GrafTarget {
public:
    virtual ~GrafTarget() = default;
    virtual void SetPen(const PenSpec& pen) = 0;
    virtual void SetBrush(const BrushSpec& brush) = 0;
    virtual void SetRasterMode(int mode) = 0;
    virtual void SetBackgroundMode(int mode) = 0;
    virtual void MoveTo(IPoint p) = 0;
    virtual void LineTo(IPoint p) = 0;
    virtual void Rectangle(const IRect& r, bool outline, bool fill) = 0;
    virtual void Ellipse(const IRect& r, bool outline, bool fill) = 0;
    // The extent of the text in the font (whose height is already scaled).
    virtual ISize MeasureText(const std::string& text, const FontSpec& font) = 0;
    // Draws the text with its top-left corner at the point; returns the
    // device rectangle covered.
    virtual IRect DrawText(const std::string& text, IPoint topLeft, const FontSpec& font,
                           KvColour colour) = 0;
    // The device rectangle of the ink of the text drawn with its top-left
    // corner at the point (for the drawn-text log, DrawnTextLog.h). By
    // default the text's extent without the blanks at either end.
    virtual IRect InkRect(const std::string& text, IPoint topLeft, const FontSpec& font);
    // Draws the text inside the rectangle with the alignment flags; returns
    // the device rectangle covered.
    virtual IRect DrawTextInRect(const std::string& text, const IRect& box, int flags,
                                 const FontSpec& font, KvColour colour) = 0;
    virtual void DrawBitmap(const BitmapRef& bitmap, const IRect& dest, bool transparent,
                            int option) = 0;
    // The size of a program bitmap resource; {0, 0} when it does not load.
    virtual ISize BitmapResourceSize(int resourceId) = 0;
    virtual void DrawBitmapResource(int resourceId, const IRect& dest, bool transparent,
                                    int option) = 0;
};

// The window that holds the layer and the frame around it.
class GrafWindow {
public:
    virtual ~GrafWindow() = default;
    virtual ISize GetClientSize() = 0;
    virtual void SetStatusText(const std::string& text, bool redraw) = 0;
    virtual std::string GetStatusText() = 0;
    // Return the previous cursor id.
    virtual int SetCursorResource(int resourceId) = 0;
    virtual int SetCursorSystem(int systemCursorId) = 0;
    virtual void CaptureMouse() = 0;
    // Scrolls so that the point becomes the scroll origin; returns the origin
    // actually reached (the window clamps it).
    virtual IPoint ScrollTo(IPoint origin) = 0;
};

class GrafUtil {
public:
    enum class Mapping {
        Sheet, // a scrolling view: base scale x zoom pixels per world unit
        Plot,  // a plain window: world 0..100 spans the client at zoom 1
    };

    // A layer over the window's target; window may be null (no status bar,
    // cursor or scrolling). The caller owns both and keeps them alive.
    GrafUtil(GrafTarget* target, GrafWindow* window, Mapping mapping = Mapping::Sheet);

    Mapping GetMapping() const { return m_mapping; }

    // --- mapping -----------------------------------------------------------
    // Device pixels per world unit at zoom 1 on each axis (sheet mapping).
    void SetBaseScale(double sx, double sy);
    // The horizontal and vertical scale factors in use (pixels per world unit).
    DPoint GetScale() const;
    double GetZoom() const { return m_zoom; }
    // Sets the zoom, clamped to 0.1 .. 10. In the sheet mapping the world point
    // under the anchor (device client coordinates) stays where it is; -1, -1
    // anchors the centre of the client area. Where the scroll origin cannot
    // go (before the sheet's start, past its end) the view stops short; the
    // next zoom without an anchor, unless the view scrolled or resized
    // meanwhile, keeps the centre the last one kept, so that zooming back
    // shows the view as it was. The plot mapping has no scroll origin and only
    // changes the scale.
    void SetZoom(double zoom, long anchorX = -1, long anchorY = -1);

    // World to device: world x scale, rounded half away from zero, minus the
    // scroll origin when subtractOrigin is set; with it clear this converts a
    // world length to device pixels.
    IPoint WorldToDevice(const DPoint& p, bool subtractOrigin = true) const;
    IRect WorldToDeviceRect(const DRect& r, bool subtractOrigin = true) const;
    // Device to world: (device + scroll origin) / scale; with addOrigin clear
    // it converts a device offset.
    DPoint DeviceToWorld(long x, long y, bool addOrigin = true) const;
    DRect DeviceToWorldRect(const IRect& r, bool addOrigin = true) const;
    // The world size of one device pixel (1 / scale on each axis).
    DPoint GetPixelSize() const;
    // Each coordinate times the scale, rounded half away from zero, divided by
    // the scale again.
    DPoint SnapToPixel(const DPoint& p) const;

    // Aspect factor r of the device: ApplyAspectRatio divides y by r when r is
    // at least 1, else multiplies x by r; RemoveAspectRatio undoes it.
    void SetAspectRatio(double r);
    double GetAspectRatio() const { return m_aspect; }
    DPoint ApplyAspectRatio(const DPoint& p) const;
    DPoint RemoveAspectRatio(const DPoint& p) const;

    // Scroll origin in device pixels (always 0 in the plot mapping).
    IPoint GetScrollOrigin() const { return m_origin; }
    // The view reports its scroll position after the user scrolled.
    void SetScrollOrigin(IPoint origin);
    // Scrolls the window so that the point becomes the origin (clamped by the
    // window); returns the previous origin.
    IPoint ScrollToPosition(IPoint origin);
    // Records a new client size (called on every size change of the window).
    void HandleSize(int sizeType, long width, long height);
    ISize GetClientSize() const;

    // The factor by which coordinates of the circuit being read are multiplied
    // (1.0 for current files); the loader sets it.
    double GetFileCoordinateScale() const { return m_fileScale; }
    void SetFileCoordinateScale(double s) { m_fileScale = s; }

    // --- drawing state -----------------------------------------------------
    // A raster code 1..16 (7 XOR, 13 copy); returns the previously chosen
    // mode (other codes change nothing). While printing the target always gets
    // copy (13) and GetDrawMode answers 13, but the chosen mode is kept.
    int SetDrawMode(int mode);
    int GetDrawMode() const;
    bool SetPrinting(bool printing); // returns the old flag
    bool IsPrinting() const { return m_printing; }
    // With snapping set, world points are snapped (SnapToPixel) before they
    // are drawn. Device coordinates handed to a target are whole pixels in
    // any case; the flag matters to callers that read it and to targets that
    // draw with fractional pixels.
    bool SetPixelSnapping(bool snapping); // returns the old flag
    bool IsPixelSnapping() const { return m_snapping; }

    // Return the previous settings, which the Ex forms make current again.
    // While printing a black pen draws white and a white or yellow pen black;
    // a black brush fills white.
    PenSpec SelectPen(KvColour colour, int width = 1, int style = kPenSolid);
    PenSpec SelectPenEx(const PenSpec& pen);
    BrushSpec SelectBrush(KvColour colour);
    BrushSpec SelectBrushEx(const BrushSpec& brush);
    const PenSpec& GetCurrentPen() const { return m_pen; }
    const BrushSpec& GetCurrentBrush() const { return m_brush; }
    // Makes the font current (the target sees a new font only when it
    // differs) and returns the previous description.
    FontSpec SelectFont(const FontSpec& font);
    void GetCurrentFont(FontSpec& out) const { out = m_font; }
    int SetBackgroundMode(int mode); // returns the previous mode

    // Colour mapping applied while printing.
    static KvColour PrintPenColour(KvColour c);
    static KvColour PrintBrushColour(KvColour c);

    // --- targets -----------------------------------------------------------
    // With a target: draw into it until the matching PushDC(nullptr), which
    // returns to the previous one. The current pen, brush and mode are
    // selected into the new target.
    void PushDC(GrafTarget* target);
    GrafTarget* GetTarget() const;
    // Draw on a printer page or a bitmap of the given size: pushes the target,
    // maps to its size and sets the external-target flag until
    // EndExternalTarget.
    void BeginExternalTarget(GrafTarget* target, ISize size);
    void EndExternalTarget();
    bool IsExternalTarget() const { return m_external; }

    // --- drawing (world units) ---------------------------------------------
    void MoveTo(const DPoint& p);
    void LineTo(const DPoint& p);
    void DrawLine(const DPoint& from, const DPoint& to);
    IRect DrawRect(const DRect& r, int kind = kShapeOutline);
    // A rectangle of world size centred on the point, pen and brush.
    IRect DrawCenteredRect(const DPoint& centre, double width, double height);
    // The circle's bounding square is twice the radius wide.
    IRect DrawCircle(const DPoint& centre, double radius, int kind = kShapeBoth);
    IRect DrawEllipse(const DRect& r);
    // Text in the current font scaled by size and the zoom, in the pen colour.
    // MeasureText gives the world extent (width, height).
    DPoint MeasureText(const std::string& text, double size);
    // Mode 0 draws with the top-left corner at the origin and returns the end
    // point (origin + world width); modes 1 and 2 only measure and return the
    // extent.
    DPoint DrawTextAt(const std::string& text, const DPoint& origin, double size, int mode = 0);
    IRect DrawTextInRect(const std::string& text, const DRect& box, double size, int flags = 0);
    IRect DrawTextInRect(const std::string& text, const DPoint& topLeft, double size,
                         int flags = 0);
    // Each side is factor x the bitmap's size x the zoom, rounded (a factor 0
    // keeps the bitmap's own size). Returns the device rectangle covered.
    IRect DrawBitmap(const BitmapRef& bitmap, const DPoint& topLeft, double widthFactor,
                     double heightFactor, bool transparent, int option);
    // The same for a resource; an empty rectangle and nothing drawn when the
    // resource does not load.
    IRect DrawBitmapResource(int resourceId, const DPoint& topLeft,
                             const DPoint& scale = DPoint(1, 1), bool transparent = true,
                             int option = 0);

    // --- window services ---------------------------------------------------
    void SetStatusText(const std::string& text, bool redraw = true);
    std::string GetStatusText() const;
    int SetCursorResource(int resourceId);
    int SetCursorSystem(int systemCursorId);
    void CaptureMouse();
    GrafWindow* GetOwnerView() const { return m_window; }

private:
    DPoint ScaleAt(double zoom) const;
    DPoint Snapped(const DPoint& p) const { return m_snapping ? SnapToPixel(p) : p; }
    void ApplyStateTo(GrafTarget* t);
    KvColour EffectivePenColour() const;
    int EffectiveDrawMode() const { return m_printing ? kDrawModeCopy : m_drawMode; }
    FontSpec ScaledFont(double size) const;
    // Tells the drawn-text log (DrawnTextLog.h) where a text went.
    void ReportText(const std::string& text, const IRect& drawn, double size);

    GrafWindow* m_window;
    std::vector<GrafTarget*> m_targets; // the window's target first
    Mapping m_mapping;
    double m_baseX = 10.0, m_baseY = 10.0;
    double m_zoom = 1.0;
    double m_aspect = 1.0;
    double m_fileScale = 1.0;
    IPoint m_origin;
    // The centre the last zoom without an anchor kept, with the origin and
    // client size it left (a scroll or a resize forgets it).
    bool m_zoomCentreKept = false;
    DPoint m_zoomCentre;
    IPoint m_zoomOrigin;
    ISize m_zoomClient;
    ISize m_client;
    ISize m_savedClient;
    bool m_external = false;
    std::size_t m_externalDepth = 0;
    int m_drawMode = kDrawModeCopy;
    bool m_printing = false;
    bool m_snapping = false;
    int m_backgroundMode = kBackgroundOpaque;
    PenSpec m_pen;
    BrushSpec m_brush;
    FontSpec m_font;
    std::string m_statusText;
};

// The distance from P to the segment A-B times the layer's zoom factor (see
// the zoom form in Geometry.h).
double SegmentDistance(const DPoint& a, const DPoint& b, const DPoint& p, const GrafUtil& layer);

// A target that records every call as a line of text, for tests.
class RecordingGrafTarget : public GrafTarget, public GrafWindow {
public:
    std::vector<std::string> calls;
    ISize clientSize{1000, 800};
    ISize textCellSize{7, 13}; // the extent of one character at height 13
    std::string statusText;
    int cursor = 0;
    IPoint scrollMax{100000, 100000};
    std::vector<std::pair<int, ISize>> resources; // resource id -> size

    void SetPen(const PenSpec& pen) override;
    void SetBrush(const BrushSpec& brush) override;
    void SetRasterMode(int mode) override;
    void SetBackgroundMode(int mode) override;
    void MoveTo(IPoint p) override;
    void LineTo(IPoint p) override;
    void Rectangle(const IRect& r, bool outline, bool fill) override;
    void Ellipse(const IRect& r, bool outline, bool fill) override;
    ISize MeasureText(const std::string& text, const FontSpec& font) override;
    IRect DrawText(const std::string& text, IPoint topLeft, const FontSpec& font,
                   KvColour colour) override;
    IRect DrawTextInRect(const std::string& text, const IRect& box, int flags, const FontSpec& font,
                         KvColour colour) override;
    void DrawBitmap(const BitmapRef& bitmap, const IRect& dest, bool transparent,
                    int option) override;
    ISize BitmapResourceSize(int resourceId) override;
    void DrawBitmapResource(int resourceId, const IRect& dest, bool transparent,
                            int option) override;

    ISize GetClientSize() override { return clientSize; }
    void SetStatusText(const std::string& text, bool redraw) override;
    std::string GetStatusText() override { return statusText; }
    int SetCursorResource(int resourceId) override;
    int SetCursorSystem(int systemCursorId) override;
    void CaptureMouse() override;
    IPoint ScrollTo(IPoint origin) override;
};
