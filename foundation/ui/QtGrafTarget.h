// The Qt side of the drawing layer: a GrafTarget over a QPainter, the back
// buffer that a view paints into (the system's CMemDC), the program's bitmap
// resources, and the overlay on which interactive feedback is drawn.
//
// Colours are the layer's 0x00BBGGRR values. Raster mode 7 (exclusive or) maps
// to QPainter's XOR raster operation, which works on the back buffer's image
// (an RGB32 QImage); every other mode draws normally.
#pragma once

#include "foundation/GrafUtil.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <functional>
#include <map>
#include <memory>
#include <vector>

QColor ToQColor(KvColour c);
KvColour FromQColor(const QColor& c);
QFont ToQFont(const FontSpec& font);
QRect ToQRect(const IRect& r);
IRect FromQRect(const QRect& r);

// Program bitmaps by resource id (symbols of probes, markers, the sample
// bitmaps of the preferences). A program registers its images at start-up.
class BitmapResources {
public:
    static void Register(int resourceId, const QImage& image);
    static const QImage* Find(int resourceId);
    static void Clear();
};

// The QImage for model pixels (kept until the pixels' generation changes).
QImage ImageFromRgb(const RgbImage& image);

class QtGrafTarget : public GrafTarget {
public:
    // The painter stays owned by the caller and must outlive the target.
    explicit QtGrafTarget(QPainter* painter);

    QPainter* Painter() const { return m_painter; }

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
    // The glyphs' own bounds in the font (a subscript may sit in the line box of
    // the text before it without touching its ink).
    IRect InkRect(const std::string& text, IPoint topLeft, const FontSpec& font) override;
    // flags: bit 0 centre horizontally, bit 1 right-align, bit 2 centre
    // vertically, bit 3 bottom-align (0: top-left).
    IRect DrawTextInRect(const std::string& text, const IRect& box, int flags, const FontSpec& font,
                         KvColour colour) override;
    void DrawBitmap(const BitmapRef& bitmap, const IRect& dest, bool transparent,
                    int option) override;
    ISize BitmapResourceSize(int resourceId) override;
    void DrawBitmapResource(int resourceId, const IRect& dest, bool transparent,
                            int option) override;

private:
    void ApplyPen();
    void DrawImage(const QImage& image, const IRect& dest, bool transparent, qint64 cacheKey);

    QPainter* m_painter;
    PenSpec m_pen;
    BrushSpec m_brush;
    int m_mode = kDrawModeCopy;
    int m_backgroundMode = kBackgroundOpaque;
    IPoint m_current;
};

// The off-screen picture of a view: the layer draws the circuit into it, the
// view copies it to the window. Begin() makes it the size given (keeping the
// old pixels when the size is unchanged) and returns a target over it that
// stays valid until End().
class GrafBackBuffer {
public:
    GrafBackBuffer() = default;
    GrafBackBuffer(const GrafBackBuffer&) = delete;
    GrafBackBuffer& operator=(const GrafBackBuffer&) = delete;

    GrafTarget* Begin(QSize size);
    void End();
    bool IsActive() const { return m_painter != nullptr; }
    const QImage& Image() const { return m_image; }
    // Fills the whole buffer (the sheet's background); only while active.
    void Fill(KvColour colour);

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QtGrafTarget> m_target;
};

// Interactive feedback (rubber bands, drag outlines, markers): shapes drawn
// with exclusive or over the copied back buffer. Toggling a shape that is
// already there removes it, so that drawing a shape twice restores the
// picture, as the system's feedback drawing expects.
struct OverlayShape {
    enum Kind { Line, Rect, Ellipse, Polyline } kind = Line;
    IRect box; // for Line: (left, top) to (right, bottom)
    KvColour colour = kColourWhite;
    int width = 1;
    int style = kPenSolid;
    std::vector<IPoint> path; // for Polyline: its points in order
    bool filled = false;      // Rect and Ellipse: filled with the colour
    friend bool operator==(const OverlayShape&, const OverlayShape&) = default;
};

class XorOverlay {
public:
    void Toggle(const OverlayShape& shape);
    void Clear() { m_shapes.clear(); }
    bool IsEmpty() const { return m_shapes.empty(); }
    const std::vector<OverlayShape>& Shapes() const { return m_shapes; }
    // Draws every shape with exclusive or into the image.
    void DrawInto(QImage& image) const;
    // The device rectangle that the shapes cover (for repainting).
    QRect Bounds() const;

private:
    std::vector<OverlayShape> m_shapes;
};
