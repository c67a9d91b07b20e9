/*
 * Paints the block diagram and the transfer function in inches, and shows the design notes as
 * HTML. Both painted views draw into an image the size of the widget, with ApplyInches mapping
 * inches to pixels, and then copy the image to the screen in one step. The block diagram keeps its
 * layout in diagram_ and renews it when the document or circuit changes, but reads the values it
 * prints while painting; the transfer function works out its layout in each paint. Both register
 * with the PidCircuitBuilder singleton and must leave it again before they are destroyed. Text
 * goes through Text(), which leaves the inch scale for device pixels and reports the words to the
 * drawn-text log.
 */
#include "pidtool/ui/DiagramViews.h"

#include "foundation/CFormat.h"
#include "foundation/DrawnTextLog.h"
#include "foundation/ui/DesktopFonts.h"
#include "foundation/ui/RtfToHtml.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// The numbers passed to Kind() are indexes for DiagramColour, shared by both painted views.
QColor Kind(int kind) {
    return ToQColor(DiagramColour(kind));
}
QColor WithAlpha(QColor c, int a) {
    c.setAlpha(a);
    return c;
}
QPointF P(const DiagramPoint& p) {
    return {p.x, p.y};
}

// A font of the given point size (1/72 inch); Text() draws it at that size
// in the painter's inches.
QFont InchFont(const char* family, double points, bool bold = false) {
    // A missing family (a Windows one without a metric twin) is the desktop's sans-serif.
    return SystemFont(family, points, bold ? 700 : 400);
}

// The width is in the painter's units, so under ApplyInches it is in inches and grows with the
// scale: 0.025 at 96 dpi and scale 1 is 2.4 pixels.
QPen InchPen(const QColor& c, double width, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(c, width, style, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

// The diagrams' shapes are outlined first and then filled, so the fill lies
// over the inner half of the outline.
void OutlineThenFill(QPainter& p, const QPainterPath& shape, const QPen& pen, const QBrush& brush) {
    p.strokePath(shape, pen);
    p.fillPath(shape, brush);
}
QPainterPath RectPath(const QRectF& r) {
    QPainterPath path;
    path.addRect(r);
    return path;
}
QPainterPath EllipsePath(const QRectF& r) {
    QPainterPath path;
    path.addEllipse(r);
    return path;
}
// addPolygon() leaves the path open; without closeSubpath() the stroke would lack the edge from
// the last point back to the first.
QPainterPath PolygonPath(const QPolygonF& polygon) {
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

// Tells the drawn-text log where the painter's text went, word by word (the
// ink of each), on the painter's device.
void ReportDrawnText(QPainter& p, const QRectF& box, int flags, const QString& text) {
    DrawnTextLog& log = DrawnTextLog::Instance();
    if (!log.IsListening())
        return;
    // Text() calls this while its transform is reset and its pixel font is set, so the rectangles
    // and metrics here are device pixels. The words are placed on one line; text with line breaks
    // would be reported wrongly.
    const QRectF line = p.boundingRect(box, flags | Qt::TextDontClip, text);
    const QFontMetricsF fm(p.font());
    const IRect surface{0, 0, p.device()->width(), p.device()->height()};
    for (qsizetype begin = 0; begin < text.size();) {
        if (text[begin].isSpace()) {
            ++begin;
            continue;
        }
        qsizetype end = begin;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        const QString word = text.mid(begin, end - begin);
        // tightBoundingRect() is relative to the baseline origin, hence the shift by the ascent
        // and by the advance of the text before the word.
        const QRect r = fm.tightBoundingRect(word)
                            .translated(line.left() + fm.horizontalAdvance(text.left(begin)),
                                        line.top() + fm.ascent())
                            .toAlignedRect();
        // QRect's right() and bottom() are the last pixels inside, so 1 is added to make the far
        // edges exclusive.
        log.Report(DrawnText{word.toStdString(),
                             IRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, surface,
                             p.device()});
        begin = end;
    }
}

// Text in a rectangle given in inches. It is laid out in device pixels (a
// font scaled by the painter would be rounded to whole pixels before the
// scale), at the size its points give in the painter's inches.
void Text(QPainter& p, const QRectF& r, int flags, const QString& text, const QFont& font,
          const QColor& colour) {
    const QTransform t = p.worldTransform();
    // The length of the transformed x unit vector, so it includes both the dpi and the area's
    // scale: 96 dpi at scale 0.5 gives 48.
    const double pixelsPerInch = std::hypot(t.m11(), t.m12());
    QFont f = font;
    // Twelve points at 96 pixels per inch become 12 / 72 * 96 = 16 pixels. The lower bound of 1
    // matters for a tiny view, because Qt refuses a pixel size of 0. The font passed in must have
    // a point size, since pointSizeF() is -1 for one set in pixels.
    f.setPixelSize(
        std::max(1, static_cast<int>(std::lround(font.pointSizeF() / 72.0 * pixelsPerInch))));
    p.save();
    p.resetTransform();
    p.setFont(f);
    p.setPen(colour);
    // The rectangle is mapped with the transform saved above, as the painter itself no longer has
    // one. restore() later brings back the inch scale as well as the caller's pen and font.
    const QRectF box = t.mapRect(r);
    p.drawText(box, flags | Qt::TextDontClip, text);
    ReportDrawnText(p, box, flags, text);
    p.restore();
}

// Fewer than two points draw nothing, which SetPointSource uses for a lead that is not needed. The
// function leaves its own pen and an empty brush in the painter, so callers set theirs again
// afterwards.
void DrawArrow(QPainter& p, const DiagramArrow& a) {
    if (a.points.size() < 2)
        return;
    p.setPen(InchPen(Kind(0), 1.0 / 16));
    p.setBrush(Qt::NoBrush);
    QPolygonF line;
    for (const DiagramPoint& pt : a.points)
        line << P(pt);
    p.drawPolyline(line);
    auto cap = [&](QPointF tip, QPointF from) {
        const QPointF d = tip - from;
        const double len = std::hypot(d.x(), d.y());
        // Two equal points give no direction, and the division below would be by zero.
        if (len == 0)
            return;
        // u points along the arrow and n across it. For a line from (1, 1) to (2, 1), u is (1, 0)
        // and n is (0, 1), so the head has its tip at (2, 1) and its other corners at (1.91,
        // 1.054) and (1.91, 0.946).
        const QPointF u = d / len, n(-u.y(), u.x());
        const double s = 0.09;
        p.setBrush(Kind(0));
        p.drawPolygon(QPolygonF{tip, tip - u * s + n * s * 0.6, tip - u * s - n * s * 0.6});
        p.setBrush(Qt::NoBrush);
    };
    if (a.endCap)
        cap(line.last(), line[line.size() - 2]);
    if (a.startCap)
        cap(line.first(), line[1]);
    if (a.endSign != ' ') {
        const DiagramPoint& end = a.points.back();
        const DiagramPoint& before = a.points[a.points.size() - 2];
        // An arrow pointing down has its sign just above the tip, others just below, because y
        // grows downwards. The test for a vertical arrow further down is exact, so its last two
        // points must have the same x.
        const double y = before.y < end.y ? end.y - 0.24 : end.y + 0.02;
        // A vertical arrow's sign lies right of its line, a horizontal one's left
        // of its end, so that the signs of the arrows meeting at a junction from
        // the side and from below keep apart.
        const bool vertical = before.x == end.x;
        const QRectF room = vertical ? QRectF(end.x + 0.04, y, 1, 0.3)
                                     : QRectF(end.x - 0.02 - 1, y, 1, 0.3);
        Text(p, room, (vertical ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop,
             QString(QChar(a.endSign)), InchFont("Courier", 14), Kind(0));
    }
}

void DrawChipFrame(QPainter& p, const QRectF& r, int chipType) {
    // The pen is switched off for the fill and the brush for the outline. The dashes come last and
    // so keep their full width, unlike the shapes drawn by OutlineThenFill.
    p.setPen(Qt::NoPen);
    p.setBrush(Kind(2));
    p.drawRect(r);
    p.setBrush(Qt::NoBrush);
    p.setPen(InchPen(Kind(1), 0.04, Qt::DashLine));
    p.drawRect(r);
    Text(p, r, Qt::AlignRight | Qt::AlignBottom, ChipTypeName(chipType),
         InchFont("Arial", 12, true), Kind(1));
}
} // namespace

QColor ToQColor(const DiagramArgb& c) {
    return QColor(c.r, c.g, c.b, c.a);
}

// The offset is divided by the scale because the translation is itself scaled, so it counts in
// unscaled inches. With 96 dpi, scale 0.5 and offset 1, x = 2 becomes (2 + 2) * 0.5 * 96 = 192
// pixels.
void ApplyInches(QPainter& painter, const DrawingArea& a, double dpiX, double dpiY) {
    painter.scale(dpiX, dpiY);
    painter.scale(a.scale, a.scale);
    painter.translate(a.offsetX / a.scale, a.offsetY / a.scale);
}

// --- block diagram ---------------------------------------------------------------

CBlockDiagramView::CBlockDiagramView(CPIDDocHost& host, QWidget* parent)
    : CPIDSubView(host, parent) {
    ToolWindowIcon = 0;
    PinnedToTop = true;
    HelpId = 171;
    setWindowTitle("BlockDiagram");
    // Qt does not clear the background of such a widget, so paintEvent must cover all of it; it
    // does so with an image filled completely first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    PidCircuitBuilder::Instance().AddObserver(this);
}

CBlockDiagramView::~CBlockDiagramView() {
    // The builder was given this object's address; without the removal it would call a destroyed
    // view at the next circuit change.
    PidCircuitBuilder::Instance().RemoveObserver(this);
}

void CBlockDiagramView::OnCircuitChanged() {
    // The layout must be renewed first, since repaint() paints at once and draws whatever diagram_
    // holds.
    RebuildDiagram();
    repaint();
}

void CBlockDiagramView::OnUpdate(CPIDSubView* sender, int) {
    if (sender != this)
        RebuildDiagram();
}

void CBlockDiagramView::RebuildDiagram() {
    diagram_ = BuildBlockDiagram(doc());
}

void CBlockDiagramView::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Kind(18));
    {
        // The inner block ends this painter before the image is drawn to the widget, so its work
        // on the image is finished by then.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        ApplyInches(p, Area(), logicalDpiX(), logicalDpiY());
        Draw(p);
    }
    QPainter(this).drawImage(0, 0, image);
}

void CBlockDiagramView::Draw(QPainter& p) {
    // Arrows come first so that the elements cover the line ends that run into them.
    for (const DiagramArrow& a : diagram_.arrows)
        DrawArrow(p, a);
    for (const DiagramElement& e : diagram_.elements)
        DrawElement(p, e);
}

void CBlockDiagramView::DrawElement(QPainter& p, const DiagramElement& e) {
    const double x = e.at.x, y = e.at.y;
    const PidLimits l =
        ComputeLimits(PidCircuitBuilder::Instance().Values(), doc().GetControllerType());
    auto constantBlock = [&](const char* letter, const QString& symbol, const QString& caption,
                             double value, const QString& unit, int kind) {
        const QColor c = Kind(kind);
        const QRectF box(x, y, 0.9, 0.8);
        // The fill is translucent (150 of 255), so the inner half of the outline still shows
        // through it.
        OutlineThenFill(p, RectPath(box), InchPen(c, 0.025), WithAlpha(c, 150));
        Text(p, box, Qt::AlignLeft | Qt::AlignTop, letter, InchFont("Arial", 16, true), c);
        if (!symbol.isEmpty())
            Text(p, box, Qt::AlignCenter, symbol, InchFont("Symbol", 24, true), c);
        const QRectF strip(x, y + 0.8, 0.9, 0.4);
        Text(p, strip, Qt::AlignLeft | Qt::AlignTop, caption, InchFont("Courier", 8, true), c);
        Text(p, strip, Qt::AlignRight | Qt::AlignTop,
             QString::fromStdString(FormatConstant(value)) + unit, InchFont("Courier", 8), c);
    };
    switch (e.kind) {
    case ElementKind::SummingJunction:
        OutlineThenFill(p, EllipsePath(QRectF(x, y, 0.2, 0.2)), InchPen(Kind(3), 0.05), Kind(4));
        break;
    case ElementKind::ProportionalBlock:
        constantBlock("P", "", "Ko:", l.P, "", 5);
        break;
    case ElementKind::IntegralBlock:
        constantBlock("I", QString(QChar(0x222B)), "Ki:", l.I, "", 6);
        break;
    case ElementKind::DerivativeBlock:
        constantBlock("D", QString(QChar(0x03B4)), "Kd:", l.D, "", 7);
        break;
    case ElementKind::OutputFilterBlock: {
        std::string caption, unit;
        SplitFilterUnit(doc().GetOutputFilterConstantUnit(), caption, unit);
        // The letter stays empty because the filter's type name is written in that corner instead,
        // in a rectangle wider than the block.
        constantBlock("", "", QString::fromStdString(caption), doc().GetOutputFilterConstant(),
                      QString::fromStdString(unit), 8);
        const int type = doc().GetOutputFilterType();
        Text(p, QRectF(x, y, 2, 0.3), Qt::AlignLeft | Qt::AlignTop, FilterTypeName(type),
             InchFont("Arial", 10, true), Kind(8));
        // The sketch falls from x + 0.4 to x + c: over 0.35 inch for type 0, but over 0.1 inch,
        // much steeper, for the other types.
        const double c = type == 0 ? 0.75 : 0.5;
        const QPolygonF sketch{
            {x + 0.2, y + 0.3}, {x + 0.4, y + 0.3}, {x + c, y + 0.6}, {x + 0.2, y + 0.6}};
        p.setPen(Qt::NoPen);
        p.setBrush(Kind(11));
        p.drawPolygon(sketch);
        p.setPen(InchPen(Kind(10), 1.0 / 60));
        p.setBrush(Qt::NoBrush);
        // Only the first three of the four corners are joined, the flat top and the slope; the
        // left side and base are left to the axes drawn next.
        p.drawPolyline(sketch.data(), 3);
        p.setPen(InchPen(Kind(9), 0.02));
        p.drawLine(QPointF(x + 0.1, y + 0.6), QPointF(x + 0.8, y + 0.6));
        p.drawLine(QPointF(x + 0.2, y + 0.7), QPointF(x + 0.2, y + 0.2));
        break;
    }
    case ElementKind::PlantBlock: {
        const QRectF r(x, y, 1.5, 1.2);
        OutlineThenFill(p, RectPath(r), InchPen(Kind(12), 0.05), Kind(13));
        Text(p, r, Qt::AlignCenter, "PLANT", InchFont("Arial", 20, true), Kind(12));
        break;
    }
    case ElementKind::ChipFrame:
        DrawChipFrame(p, QRectF(x, y, 4.7, 3.6), doc().GetTargetChipType());
        break;
    case ElementKind::SetPointSource: {
        if (!doc().GetSetPointInternal())
            break;
        const double v = doc().GetSetPointVoltage();
        p.setPen(InchPen(Kind(16), 0.025));
        p.setBrush(Kind(16));
        // At 0 V there is no disc: the ground symbol alone sits at the top of the element, and the
        // lead below stays empty.
        if (v != 0) {
            const QRectF disc(x, y, 0.3, 0.3);
            OutlineThenFill(p, EllipsePath(disc), InchPen(Kind(16), 0.025), Kind(16));
            Text(p, disc, Qt::AlignHCenter | Qt::AlignTop, "+", InchFont("Courier", 12), Kind(17));
            Text(p, disc, Qt::AlignHCenter | Qt::AlignBottom, "-", InchFont("Courier", 12),
                 Kind(17));
        }
        DiagramPoint g{x + 0.15, y};
        DiagramArrow lead;
        lead.endCap = false;
        // The lead runs to ground from the side that keeps the voltage's sign. For a negative one
        // it leaves the "+" at the top and bends round to the right; for a positive one it goes
        // straight down from the "-".
        if (v < 0) {
            lead.points = {
                {x + 0.15, y}, {x + 0.15, y - 0.4}, {x + 0.5, y - 0.4}, {x + 0.5, y - 0.2}};
            g = {x + 0.5, y - 0.2};
        } else if (v > 0) {
            lead.points = {{x + 0.15, y + 0.3}, {x + 0.15, y + 0.5}};
            g = {x + 0.15, y + 0.5};
        }
        DrawArrow(p, lead);
        // Set again because DrawArrow has changed the pen. The three bars of the ground symbol get
        // shorter downwards, 0.04 inch apart.
        p.setPen(InchPen(Kind(16), 0.025));
        const double half[3] = {0.1, 0.07, 0.035};
        for (int k = 0; k < 3; ++k)
            p.drawLine(QPointF(g.x - half[k], g.y + 0.04 * k),
                       QPointF(g.x + half[k], g.y + 0.04 * k));
        // The number is padded to five characters, so 2.5 gives " 2.50V" and -2.5 gives "-2.50V".
        const std::string text = CFormat("%5.2fV", v);
        Text(p, QRectF(x + 0.3, y, 0.9, 0.3), Qt::AlignLeft | Qt::AlignVCenter, text.c_str(),
             InchFont("Arial", 8), Kind(16));
        break;
    }
    case ElementKind::PvScaling:
    case ElementKind::SpScaling: {
        const bool pv = e.kind == ElementKind::PvScaling;
        const InputScaling& s = pv ? doc().GetPvScaling() : doc().GetSpScaling();
        const RealizedValues& r = PidCircuitBuilder::Instance().Values();
        // Inches per volt along the edges of the trapezoid. A requested range of 0 to 5 V gives an
        // edge 0.35 inch long, and a realised range of -2 to 2 V one from -0.14 to 0.14.
        const double k = 0.07;
        const double rMin = pv ? r.PvRealizedMin : r.SpRealizedMin;
        const double rMax = pv ? r.PvRealizedMax : r.SpRealizedMax;
        QPolygonF quad;
        // The corners must go round the shape, or its sides would cross. The process variable has
        // the requested range on the bottom edge and the realised one on top; the set point has
        // the requested range on the left and the realised one on the right.
        if (pv)
            quad << QPointF(x + k * rMin, y - 0.1) << QPointF(x + k * rMax, y - 0.1)
                 << QPointF(x + k * s.RangeMax, y + 0.1) << QPointF(x + k * s.RangeMin, y + 0.1);
        else
            quad << QPointF(x - 0.1, y + k * s.RangeMin) << QPointF(x + 0.1, y + k * rMin)
                 << QPointF(x + 0.1, y + k * rMax) << QPointF(x - 0.1, y + k * s.RangeMax);
        const QFont font = InchFont("Courier", 9);
        // With `right` the text ends at the corner, otherwise it starts there.
        auto label = [&](QPointF at, double v, bool right) {
            const std::string t = CFormat("%.2fV", v);
            const QRectF box =
                right ? QRectF(at.x() - 1, at.y(), 1, 0.2) : QRectF(at.x(), at.y(), 1, 0.2);
            Text(p, box, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop, t.c_str(), font,
                 Kind(15));
        };
        // The two corner orders differ: quad[3] is RangeMin for the process variable but RangeMax
        // for the set point. A change to the order above must be followed here, or labels show the
        // wrong voltage.
        if (pv) {
            label(quad[3], s.RangeMin, false);
            label(quad[2], s.RangeMax, false);
            label(quad[0], rMin, true);
            label(quad[1], rMax, false);
        } else {
            label(quad[3], s.RangeMax, false);
            label(quad[2], rMax, false);
            label(quad[1], rMin, false);
            label(quad[0], s.RangeMin, true);
        }
        const QPen outline = InchPen(Kind(14), 1.0 / 30);
        const QColor fill = Kind(15);
        // An inverter, a triangle with a small circle touching its tip, on the realised side. For
        // the process variable it points up, with the tip at y - 0.45 and the circle from there to
        // y - 0.52.
        if (s.Invert) {
            if (pv) {
                OutlineThenFill(
                    p, PolygonPath({{x, y - 0.45}, {x + 0.12, y - 0.28}, {x - 0.12, y - 0.28}}),
                    outline, fill);
                OutlineThenFill(p, EllipsePath(QRectF(x - 0.035, y - 0.52, 0.07, 0.07)), outline,
                                fill);
            } else {
                OutlineThenFill(
                    p, PolygonPath({{x + 0.45, y}, {x + 0.28, y + 0.12}, {x + 0.28, y - 0.12}}),
                    outline, fill);
                OutlineThenFill(p, EllipsePath(QRectF(x + 0.45, y - 0.035, 0.07, 0.07)), outline,
                                fill);
            }
        }
        OutlineThenFill(p, PolygonPath(quad), outline, fill);
        break;
    }
    }
}

// --- transfer function -------------------------------------------------------------

CTransferFunctionView::CTransferFunctionView(CPIDDocHost& host, QWidget* parent)
    : CPIDSubView(host, parent) {
    ToolWindowIcon = 1;
    PinnedToTop = true;
    HelpId = 170;
    setWindowTitle("TransferFx");
    setAttribute(Qt::WA_OpaquePaintEvent);
    PidCircuitBuilder::Instance().AddObserver(this);
}

CTransferFunctionView::~CTransferFunctionView() {
    PidCircuitBuilder::Instance().RemoveObserver(this);
}

void CTransferFunctionView::OnCircuitChanged() {
    // Painting is enough here, as no layout is kept between paints.
    repaint();
}

FormulaPicture CTransferFunctionView::Layout() const {
    const int type = host_.Doc().GetControllerType();
    // The numbers advance by their room in the font they are drawn in.
    const FormulaMeasure measure = [](const std::string& text, const std::string& family,
                                      double points) {
        QFont f = SystemFont(family, points);
        // At 1000 pixels per inch the rounding to whole pixels hardly matters: 12 points become
        // 167 pixels. Dividing the advance by 1000 gives inches, the unit of the layout.
        f.setPixelSize(static_cast<int>(std::lround(points / 72.0 * 1000))); // 1000 per inch
        return QFontMetricsF(f).horizontalAdvance(QString::fromStdString(text)) / 1000.0;
    };
    return LayoutTransferFunction(
        type, ComputeLimits(PidCircuitBuilder::Instance().Values(), type), measure);
}

void CTransferFunctionView::paintEvent(QPaintEvent*) {
    ++paints_;
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Kind(18));
    {
        QPainter p(&image);
        ApplyInches(p, Area(), logicalDpiX(), logicalDpiY());
        p.fillRect(QRectF(0, 0, 8, 4), Qt::white);
        const FormulaPicture f = Layout();
        auto drawText = [&](const FormulaText& t) {
            Text(p, QRectF(t.x, t.y, 8, 2), Qt::AlignLeft | Qt::AlignTop,
                 QString::fromStdString(t.text), InchFont(t.family.c_str(), t.size), Qt::black);
        };
        for (const FormulaShape& s : f.immediate) {
            if (s.kind == FormulaShape::Text) {
                drawText(s.text);
            } else if (s.kind == FormulaShape::Line) {
                p.setPen(InchPen(Qt::black, 0.025));
                // For a line, w and h are the distances to its end point, not the size of a box.
                p.drawLine(QPointF(s.x, s.y), QPointF(s.x + s.w, s.y + s.h));
            } else {
                // term must be 0, 1 or 2: it selects the letter below and the colours 5 to 7,
                // which the block diagram uses for the same three constants.
                const QColor c = Kind(5 + s.term);
                const QRectF r(s.x, s.y, s.w, s.h);
                OutlineThenFill(p, RectPath(r), InchPen(c, 0.025), WithAlpha(c, 150));
                const char* letters[] = {"P", "I", "D"};
                Text(p, r, Qt::AlignLeft | Qt::AlignTop, letters[s.term],
                     InchFont("Arial", 16, true), c);
            }
        }
        for (const FormulaText& t : f.placed)
            drawText(t);
        // The frame is drawn last and fills its rectangle, so what lies under it shows only as far
        // as the fill colour's alpha lets it.
        DrawChipFrame(p, QRectF(f.frameX, f.frameY, f.frameW, f.frameH),
                      host_.Doc().GetTargetChipType());
    }
    QPainter(this).drawImage(0, 0, image);
}

// --- design notes ------------------------------------------------------------------

DesignNotesView::DesignNotesView(CPIDDocHost& host, QWidget* parent) : CPIDSubView(host, parent) {
    ToolWindowIcon = 6;
    PinnedToTop = true;
    HelpId = 166;
    setWindowTitle("Design Notes");
    text_ = new QTextBrowser(this);
    text_->setObjectName("id1072");
    text_->setReadOnly(true);
    // Converted once, when the view is made; the text does not follow later changes to the
    // document.
    text_->setHtml(QString::fromStdString(RtfToHtml(DesignNotesRtf())));
}

void DesignNotesView::resizeEvent(QResizeEvent* event) {
    CPIDSubView::resizeEvent(event);
    // first_ stays null until the first resize to a real size, so the anchoring is set up then and
    // not in the constructor, where the page has no final size yet. Later resizes go straight to
    // ArrangeControls().
    if (first_.isNull()) {
        // The text fills the page as it is first sized, and follows every side.
        first_ = rect();
        text_->setGeometry(first_);
        AnchorControl(text_, 0, 0, 100, 100);
        layoutActive_ = true;
    }
    if (layoutActive_)
        ArrangeControls();
}
