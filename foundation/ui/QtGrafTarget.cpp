/*
 * Drawing calls pass through to a QPainter, while the target keeps its own copy of the pen, brush,
 * background mode and current point, because later calls such as Rectangle, LineTo and DrawText
 * read them back. A back buffer session runs from Begin, which opens a painter on the image and
 * returns a target over it, to End. Bitmaps from model pixels, handles and resource ids meet in
 * DrawImage, which scales them through a cache. The caches and the resource table are plain static
 * maps shared by all targets, so calls have to stay on one thread. The overlay keeps its own shape
 * list and opens its own painter on the image it is given.
 */
#include "foundation/ui/QtGrafTarget.h"

#include "foundation/ui/DesktopFonts.h"

#include <QFontMetrics>
#include <QMutex>
#include <QPolygon>

#include <algorithm>

namespace {

std::map<int, QImage>& ResourceMap() {
    static std::map<int, QImage> map;
    return map;
}

Qt::PenStyle ToPenStyle(int style) {
    switch (style) {
    case kPenDash:
        return Qt::DashLine;
    case kPenDot:
        return Qt::DotLine;
    default:
        return Qt::SolidLine;
    }
}

// Scaled copies of model pixels and resources, kept per source and size so that
// a repaint at the same zoom scales nothing.
struct ScaledKey {
    // Either a QImage's cacheKey() or the value that DrawBitmap builds from a pixel pointer and
    // its generation.
    qint64 source;
    int width;
    int height;
    bool operator<(const ScaledKey& o) const {
        return std::tie(source, width, height) < std::tie(o.source, o.width, o.height);
    }
};

std::map<ScaledKey, QImage>& ScaledCache() {
    static std::map<ScaledKey, QImage> cache;
    return cache;
}

struct RgbCacheEntry {
    unsigned generation = 0;
    int width = 0;
    int height = 0;
    QImage image;
};

std::map<const RgbImage*, RgbCacheEntry>& RgbCache() {
    static std::map<const RgbImage*, RgbCacheEntry> cache;
    return cache;
}

const QImage& CachedRgb(const RgbImage& source) {
    RgbCacheEntry& e = RgbCache()[&source];
    // The entry is found by the address of the pixels, so generation and size decide whether its
    // image still matches them. Code that edits pixels in place must change the generation, or the
    // old picture keeps being drawn.
    if (e.image.isNull() || e.generation != source.generation || e.width != source.width ||
        e.height != source.height) {
        e.image = ImageFromRgb(source);
        e.generation = source.generation;
        e.width = source.width;
        e.height = source.height;
        // Scaled copies of earlier generations are not removed one by one; they stay until the
        // cache passes 4096 entries and is emptied as a whole. The image returned here lives in
        // the other map and is not affected.
        if (ScaledCache().size() > 4096)
            ScaledCache().clear();
    }
    return e.image;
}

} // namespace

QColor ToQColor(KvColour c) {
    // Red sits in the low byte: 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

KvColour FromQColor(const QColor& c) {
    return static_cast<KvColour>(c.red()) | (static_cast<KvColour>(c.green()) << 8) |
           (static_cast<KvColour>(c.blue()) << 16);
}

QFont ToQFont(const FontSpec& font) {
    QFont f = SystemPixelFont(font.face, font.height, std::clamp(font.weight, 100, 900),
                              font.italic);
    f.setUnderline(font.underline);
    return f;
}

QRect ToQRect(const IRect& r) {
    // The right and bottom of an IRect lie just outside it, while this QRect constructor takes the
    // last pixel inside, hence the -1. Left 10 and right 30 become columns 10 to 29, a width of
    // 20.
    return QRect(QPoint(static_cast<int>(r.left), static_cast<int>(r.top)),
                 QPoint(static_cast<int>(r.right) - 1, static_cast<int>(r.bottom) - 1));
}

IRect FromQRect(const QRect& r) {
    // Adding width and height to the corner gives the outside edges again; QRect::right() would be
    // one too small.
    return IRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void BitmapResources::Register(int resourceId, const QImage& image) {
    // A second image under the same id replaces the first, and a pointer got from Find then shows
    // the new one. Such pointers stay valid until Clear, since map nodes do not move.
    ResourceMap()[resourceId] = image;
}

const QImage* BitmapResources::Find(int resourceId) {
    auto it = ResourceMap().find(resourceId);
    return it == ResourceMap().end() ? nullptr : &it->second;
}

void BitmapResources::Clear() {
    ResourceMap().clear();
    // Scaled copies of model pixels go too; DrawImage makes them again when they are next needed.
    ScaledCache().clear();
}

QImage ImageFromRgb(const RgbImage& image) {
    // The copy below reads width * height values, so a shorter buffer must be turned away first.
    // The null image returned instead is skipped by DrawImage.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height)
        return QImage();
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        // Values are copied without swapping channels, so they must already be in the 0xAARRGGBB
        // order of Format_ARGB32, unlike KvColour.
        std::copy_n(image.pixels.data() + static_cast<size_t>(y) * image.width, image.width, line);
    }
    return out;
}

QtGrafTarget::QtGrafTarget(QPainter* painter) : m_painter(painter) {}

void QtGrafTarget::ApplyPen() {
    QPen pen(ToQColor(m_pen.colour));
    pen.setWidth(std::max(1, m_pen.width));
    pen.setStyle(ToPenStyle(m_pen.style));
    // A flat cap stops at the end point instead of reaching beyond it, which LineTo relies on for
    // leaving out the end pixel.
    pen.setCapStyle(Qt::FlatCap);
    m_painter->setPen(pen);
}

void QtGrafTarget::SetPen(const PenSpec& pen) {
    m_pen = pen;
    ApplyPen();
}

void QtGrafTarget::SetBrush(const BrushSpec& brush) {
    // Kept besides being set on the painter, because Rectangle fills with it and DrawText uses it
    // as the background colour.
    m_brush = brush;
    if (brush.hollow)
        m_painter->setBrush(Qt::NoBrush);
    else
        m_painter->setBrush(ToQColor(brush.colour));
}

void QtGrafTarget::SetRasterMode(int mode) {
    m_mode = mode;
    // The XOR raster operation is used only when painting on a QImage; on other devices the
    // exclusive-or mode falls back to normal drawing.
    const bool xorCapable =
        m_painter->device() && m_painter->device()->devType() == QInternal::Image;
    if (mode == kDrawModeXor && xorCapable)
        m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    else
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void QtGrafTarget::SetBackgroundMode(int mode) {
    m_backgroundMode = mode;
}

void QtGrafTarget::MoveTo(IPoint p) {
    m_current = p;
}

void QtGrafTarget::LineTo(IPoint p) {
    // The end pixel is not drawn, as on the system's screen.
    m_painter->drawLine(QPoint(static_cast<int>(m_current.x), static_cast<int>(m_current.y)),
                        QPoint(static_cast<int>(p.x), static_cast<int>(p.y)));
    m_current = p;
}

void QtGrafTarget::Rectangle(const IRect& r, bool outline, bool fill) {
    const QRect q = ToQRect(r);
    if (fill && !m_brush.hollow)
        m_painter->fillRect(q, ToQColor(m_brush.colour));
    if (outline) {
        m_painter->save();
        m_painter->setBrush(Qt::NoBrush);
        // A one-pixel pen outlines the rectangle's own pixels.
        const int w = std::max(1, m_pen.width);
        // With a one-pixel pen, drawRect covers one column and row more than the size it is given.
        // For left 10 and right 20, q is 10 wide, so a width of 9 is passed and the outline ends
        // on column 19.
        m_painter->drawRect(q.adjusted(0, 0, -w, -w));
        m_painter->restore();
    }
}

void QtGrafTarget::Ellipse(const IRect& r, bool outline, bool fill) {
    // The pen and brush come from earlier SetPen and SetBrush calls; saving the state lets either
    // be switched off for this one shape.
    m_painter->save();
    if (!outline)
        m_painter->setPen(Qt::NoPen);
    if (!fill)
        m_painter->setBrush(Qt::NoBrush);
    m_painter->drawEllipse(ToQRect(r));
    m_painter->restore();
}

ISize QtGrafTarget::MeasureText(const std::string& text, const FontSpec& font) {
    QFontMetrics fm(ToQFont(font));
    return ISize{fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
}

IRect QtGrafTarget::DrawText(const std::string& text, IPoint topLeft, const FontSpec& font,
                             KvColour colour) {
    const QFont f = ToQFont(font);
    QFontMetrics fm(f);
    const QString s = QString::fromStdString(text);
    const int w = fm.horizontalAdvance(s);
    const int h = fm.height();
    m_painter->save();
    m_painter->setFont(f);
    m_painter->setPen(ToQColor(colour));
    // Moving the origin before rotating makes the text turn about its top-left corner.
    m_painter->translate(static_cast<int>(topLeft.x), static_cast<int>(topLeft.y));
    if (font.escapement != 0)
        m_painter->rotate(-font.escapement / 10.0);
    // The opaque background takes the current brush colour, so a hollow brush leaves it unpainted.
    // It has to be filled before the glyphs, and it turns with them.
    if (m_backgroundMode == kBackgroundOpaque && !m_brush.hollow)
        m_painter->fillRect(QRect(0, 0, w, h), ToQColor(m_brush.colour));
    m_painter->drawText(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
    m_painter->restore();
    // This is the box of the unrotated text, even when an escapement was applied.
    return IRect{topLeft.x, topLeft.y, topLeft.x + w, topLeft.y + h};
}

IRect QtGrafTarget::InkRect(const std::string& text, IPoint topLeft, const FontSpec& font) {
    const QFont f = ToQFont(font);
    const QFontMetrics fm(f);
    // tightBoundingRect measures from the baseline, while topLeft is the top of the line box, so
    // the ascent is added. With y 100 and an ascent of 12 the baseline is at 112, and a glyph
    // reaching 9 above it has its ink top at 103.
    const QRect ink = fm.tightBoundingRect(QString::fromStdString(text))
                          .translated(static_cast<int>(topLeft.x),
                                      static_cast<int>(topLeft.y) + fm.ascent());
    return IRect{ink.left(), ink.top(), ink.left() + ink.width(), ink.top() + ink.height()};
}

IRect QtGrafTarget::DrawTextInRect(const std::string& text, const IRect& box, int flags,
                                   const FontSpec& font, KvColour colour) {
    const QFont f = ToQFont(font);
    QFontMetrics fm(f);
    const QString s = QString::fromStdString(text);
    const int w = fm.horizontalAdvance(s);
    const int h = fm.height();
    long x = box.left;
    long y = box.top;
    // Centring wins over right or bottom alignment when both bits are set. In a box from 0 to 100,
    // text 40 wide starts at 30; text 120 wide starts at -10, as nothing here clips it to the box.
    if (flags & 1)
        x = box.left + (box.Width() - w) / 2;
    else if (flags & 2)
        x = box.right - w;
    if (flags & 4)
        y = box.top + (box.Height() - h) / 2;
    else if (flags & 8)
        y = box.bottom - h;
    return DrawText(text, IPoint{x, y}, font, colour);
}

void QtGrafTarget::DrawImage(const QImage& image, const IRect& dest, bool transparent,
                             qint64 cacheKey) {
    if (image.isNull() || dest.IsRectEmpty())
        return;
    const int w = static_cast<int>(dest.Width());
    const int h = static_cast<int>(dest.Height());
    const QImage* scaled = &image;
    if (image.width() != w || image.height() != h) {
        // Only the key and the size are compared, so a caller must pass a different key once the
        // pixels have changed.
        ScaledKey key{cacheKey, w, h};
        auto it = ScaledCache().find(key);
        if (it == ScaledCache().end()) {
            if (ScaledCache().size() > 4096)
                ScaledCache().clear();
            it =
                ScaledCache()
                    .emplace(key, image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation))
                    .first;
        }
        scaled = &it->second;
    }
    const QPainter::CompositionMode mode = m_painter->compositionMode();
    // Source mode overwrites the destination instead of blending by alpha. It replaces only the
    // normal mode, so an exclusive-or mode set before stays in force for the bitmap.
    if (!transparent && mode == QPainter::CompositionMode_SourceOver)
        m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->drawImage(QPoint(static_cast<int>(dest.left), static_cast<int>(dest.top)), *scaled);
    m_painter->setCompositionMode(mode);
}

void QtGrafTarget::DrawBitmap(const BitmapRef& bitmap, const IRect& dest, bool transparent,
                              int option) {
    if (bitmap.pixels) {
        const QImage& image = CachedRgb(*bitmap.pixels);
        // Mixing the generation into the top bits gives changed pixels at the same address a new
        // key, so copies scaled from the old ones are not found.
        DrawImage(image, dest, transparent,
                  reinterpret_cast<qint64>(bitmap.pixels) ^
                      (static_cast<qint64>(bitmap.pixels->generation) << 48));
    } else if (bitmap.handle) {
        // The handle has to point to a QImage; the cast cannot check it.
        const auto* image = static_cast<const QImage*>(bitmap.handle);
        DrawImage(*image, dest, transparent, image->cacheKey());
    }
}

ISize QtGrafTarget::BitmapResourceSize(int resourceId) {
    const QImage* image = BitmapResources::Find(resourceId);
    return image ? ISize{image->width(), image->height()} : ISize{};
}

void QtGrafTarget::DrawBitmapResource(int resourceId, const IRect& dest, bool transparent,
                                      int option) {
    if (const QImage* image = BitmapResources::Find(resourceId))
        DrawImage(*image, dest, transparent, image->cacheKey());
}

GrafTarget* GrafBackBuffer::Begin(QSize size) {
    // A painter still open on the old image must be closed before the image is replaced below.
    // This also destroys the target returned by the previous Begin.
    End();
    // A view of zero size still gets one pixel, since a painter cannot open on a null image.
    size = size.expandedTo(QSize(1, 1));
    // A newly created QImage has undefined pixels, so the caller should Fill it before drawing.
    if (m_image.size() != size)
        m_image = QImage(size, QImage::Format_RGB32);
    m_painter = std::make_unique<QPainter>(&m_image);
    m_target = std::make_unique<QtGrafTarget>(m_painter.get());
    return m_target.get();
}

void GrafBackBuffer::End() {
    // The target goes first because it holds a plain pointer to the painter. Calling End without a
    // Begin does nothing.
    m_target.reset();
    if (m_painter)
        m_painter->end();
    m_painter.reset();
}

void GrafBackBuffer::Fill(KvColour colour) {
    if (m_painter)
        m_painter->fillRect(m_image.rect(), ToQColor(colour));
}

void XorOverlay::Toggle(const OverlayShape& shape) {
    // Shapes match only when all their fields are equal, so the call that removes one must repeat
    // its colour, width and style as well as its position.
    auto it = std::find(m_shapes.begin(), m_shapes.end(), shape);
    if (it != m_shapes.end())
        m_shapes.erase(it);
    else
        m_shapes.push_back(shape);
}

void XorOverlay::DrawInto(QImage& image) const {
    if (m_shapes.empty())
        return;
    QPainter p(&image);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Where shapes overlap, their colours are combined with exclusive or too, so two equal colours
    // cancel out there.
    for (const OverlayShape& s : m_shapes) {
        QPen pen(ToQColor(s.colour));
        pen.setWidth(std::max(1, s.width));
        pen.setStyle(ToPenStyle(s.style));
        p.setPen(pen);
        p.setBrush(s.filled ? QBrush(ToQColor(s.colour)) : QBrush(Qt::NoBrush));
        switch (s.kind) {
        case OverlayShape::Line:
            p.drawLine(QPoint(static_cast<int>(s.box.left), static_cast<int>(s.box.top)),
                       QPoint(static_cast<int>(s.box.right), static_cast<int>(s.box.bottom)));
            break;
        case OverlayShape::Rect:
            p.drawRect(ToQRect(s.box).adjusted(0, 0, -1, -1));
            break;
        case OverlayShape::Ellipse:
            p.drawEllipse(ToQRect(s.box));
            break;
        case OverlayShape::Polyline: {
            QPolygon polygon;
            for (const IPoint& q : s.path)
                polygon << QPoint(static_cast<int>(q.x), static_cast<int>(q.y));
            p.drawPolyline(polygon);
            break;
        }
        }
    }
}

QRect XorOverlay::Bounds() const {
    QRect r;
    for (const OverlayShape& s : m_shapes) {
        IRect box = s.box;
        if (s.kind == OverlayShape::Polyline && !s.path.empty()) {
            // Starting from the first point, not from an empty box, keeps the origin (0, 0) out of
            // the result.
            box = IRect{s.path[0].x, s.path[0].y, s.path[0].x, s.path[0].y};
            for (const IPoint& q : s.path)
                box = IRect{std::min(box.left, q.x), std::min(box.top, q.y),
                            std::max(box.right, q.x), std::max(box.bottom, q.y)};
        }
        // A line may run right to left or upwards, so its corners are put in order first.
        QRect b = QRect(QPoint(static_cast<int>(std::min(box.left, box.right)),
                               static_cast<int>(std::min(box.top, box.bottom))),
                        QPoint(static_cast<int>(std::max(box.left, box.right)),
                               static_cast<int>(std::max(box.top, box.bottom))));
        // The margin takes in the pen's thickness: a width of 1 adds 2 pixels on each side.
        // Without shapes the result stays a null rectangle.
        r |= b.adjusted(-s.width - 1, -s.width - 1, s.width + 1, s.width + 1);
    }
    return r;
}
