/*
 * Paints the probes' pictures with QPainter and hands them to BitmapResources under the ids that
 * oProbe and sigGen compute. RegisterProbePictures walks over the ids and asks ProbePicture for
 * each image; ProbePicture turns an id back into a channel or a generator variant by trying the
 * candidates, and ScopeProbe or Generator then paints it. Nothing is cached here, so a direct call
 * paints a new image. The loops of the two functions must cover the same range, or an id would be
 * registered with a null image.
 */
#include "simulator/ui/ProbePictures.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "foundation/ui/QtGrafTarget.h"
#include "simulator/oProbe.h"
#include "simulator/oScope.h"
#include "simulator/sigGen.h"

namespace {

// The side of the image and the shift used for mirroring. The shapes below have literal
// coordinates, so another size would not scale them.
constexpr int kSize = 32;

// Red sits in the lowest byte: 0x0000FF gives QColor(255, 0, 0). Bits above the 24th are ignored
// and the colour is opaque.
QColor ColourOf(std::uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// A scope probe: a pen-like probe body in the channel's colour, its tip at
// the lower left where it touches the contact, its channel's number below it;
// selected, the body's colours swap.
QImage ScopeProbe(int channel, bool selected) {
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before the painter blends onto it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = ColourOf(oScope::ChannelColour(channel));
    const QColor fill = selected ? QColor(20, 20, 20) : body;
    const QColor line = selected ? body : QColor(20, 20, 20);
    QPainterPath path;
    path.moveTo(2, 30);
    path.lineTo(10, 18);
    path.lineTo(24, 4);
    path.lineTo(29, 9);
    path.lineTo(14, 23);
    path.closeSubpath();
    p.setPen(QPen(line, 1.5));
    p.setBrush(fill);
    p.drawPath(path);
    // The channel's number below the body, in the channel's colour: it stands on
    // the black sheet.
    QFont font = p.font();
    // A size in pixels keeps the digit the same height in its 13-pixel box; a point size would
    // change with the device's resolution.
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    // The pen takes body and not line, so the number keeps the channel's colour when the outline
    // and the fill swap.
    p.setPen(QPen(body, 1));
    p.drawText(kScopeNumberBox, Qt::AlignCenter, QString::number(channel));
    return image;
}

void DrawWave(QPainter& p, int type, const QRect& box) {
    // QRect's right() and bottom() are the last pixels inside. The single-ended box shrunk by
    // Generator spans x 4 to 17 and y 6 to 15, so m is 10.5 and h is 4.5.
    const double l = box.left(), r = box.right(), t = box.top(), b = box.bottom();
    const double m = (t + b) / 2, h = (b - t) / 2;
    QPainterPath w;
    switch (type) {
    case sigGen::kSine:
        w.moveTo(l, m);
        // Twenty chords make one period. y grows downwards, hence the minus: at i = 5 the sine is
        // 1 and the point lies at m - h, the top of the box.
        for (int i = 1; i <= 20; ++i)
            w.lineTo(l + (r - l) * i / 20.0, m - h * std::sin(2 * 3.14159265 * i / 20.0));
        break;
    case sigGen::kSquare:
        w.moveTo(l, b);
        w.lineTo(l, t);
        w.lineTo((l + r) / 2, t);
        w.lineTo((l + r) / 2, b);
        w.lineTo(r, b);
        w.lineTo(r, t);
        break;
    case sigGen::kTriangle:
        w.moveTo(l, m);
        w.lineTo(l + (r - l) / 4, t);
        w.lineTo(l + 3 * (r - l) / 4, b);
        w.lineTo(r, m);
        break;
    case sigGen::kSawtooth:
        w.moveTo(l, b);
        w.lineTo((l + r) / 2, t);
        w.lineTo((l + r) / 2, b);
        w.lineTo(r, t);
        break;
    case sigGen::kPulse:
        w.moveTo(l, b);
        w.lineTo(l + (r - l) / 3, b);
        w.lineTo(l + (r - l) / 3, t);
        w.lineTo(l + (r - l) / 2, t);
        w.lineTo(l + (r - l) / 2, b);
        w.lineTo(r, b);
        break;
    default: // data file: a few points joined
        w.moveTo(l, m);
        w.lineTo(l + (r - l) * 0.25, t + h * 0.3);
        w.lineTo(l + (r - l) * 0.5, b - h * 0.2);
        w.lineTo(l + (r - l) * 0.75, t);
        w.lineTo(r, m);
        break;
    }
    // drawPath also fills the open path with the current brush. Generator still has the box's own
    // fill colour set here, so that fill does not show.
    p.drawPath(w);
}

// A generator: a box with its waveform and one arrow (single-ended) ending at
// the lower right corner, or two arrows leaving the right edge at rows 11 and
// 21 (differential); mirrored, the picture faces the other way.
QImage Generator(int type, bool differential, bool mirrored) {
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (mirrored) {
        // Together these map x to 32 - x, so an arrow tip at 31 lands at 1. The shift has to come
        // first: scaling first would put the picture left of the image.
        p.translate(kSize, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(QColor(255, 255, 210));
    // The outline of a rectangle is drawn at x + width, here 1 + 20 = 21, which is where the
    // arrows below start.
    const QRect box = differential ? QRect(1, 4, 20, 24) : QRect(1, 1, 20, 20);
    p.drawRect(box);
    p.setPen(QPen(QColor(0, 0, 160), 1.4));
    DrawWave(p, type, box.adjusted(3, 5, -3, -5));
    p.setPen(QPen(QColor(200, 0, 0), 1.6));
    p.setBrush(QColor(200, 0, 0));
    if (differential) {
        for (int y : {11, 21}) {
            p.drawLine(21, y, 30, y);
            p.drawPolygon(QPolygonF({QPointF(31, y), QPointF(27, y - 2.5), QPointF(27, y + 2.5)}));
        }
    } else {
        p.drawLine(21, 21, 30, 30);
        p.drawPolygon(QPolygonF({QPointF(31, 31), QPointF(26, 30), QPointF(30, 26)}));
    }
    return image;
}

} // namespace

QImage ProbePicture(int id) {
    for (int channel = 1; channel <= 4; ++channel) {
        if (id == oProbe::NormalBitmapOf(channel))
            return ScopeProbe(channel, false);
        if (id == oProbe::SelectedBitmapOf(channel))
            return ScopeProbe(channel, true);
    }
    for (int type = sigGen::kDataFile; type <= sigGen::kTriangle; ++type)
        for (int variant = 0; variant < 4; ++variant) {
            // The variant packs two flags: 0 is plain, 1 differential, 2 mirrored and 3 both.
            // RegisterProbePictures unpacks it the same way.
            const bool differential = variant % 2 == 1, mirrored = variant >= 2;
            if (sigGen::PictureIdOf(type, differential, mirrored) == id)
                return Generator(type, differential, mirrored);
        }
    return {};
}

// Needs a running QGuiApplication, because the scope probes' pictures contain text and Qt cannot
// draw fonts without one.
void RegisterProbePictures() {
    for (int channel = 1; channel <= 4; ++channel) {
        BitmapResources::Register(oProbe::NormalBitmapOf(channel),
                                  ProbePicture(oProbe::NormalBitmapOf(channel)));
        BitmapResources::Register(oProbe::SelectedBitmapOf(channel),
                                  ProbePicture(oProbe::SelectedBitmapOf(channel)));
    }
    for (int type = sigGen::kDataFile; type <= sigGen::kTriangle; ++type)
        for (int variant = 0; variant < 4; ++variant) {
            const int id = sigGen::PictureIdOf(type, variant % 2 == 1, variant >= 2);
            BitmapResources::Register(id, ProbePicture(id));
        }
}
