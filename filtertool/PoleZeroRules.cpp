/*
 * Turns pointer positions and roots into axis ranges, constrained pole positions and text for the
 * pole-zero plot. The scales object refers to the caller's axis settings, so fit, zoom and pan
 * write straight into them and the next mapping uses the new ranges. Mapping runs through two axes
 * built afresh on each call. A pole drag is first constrained here, and the result is a position
 * to hand to PoleZeroSet, which applies its own limits. The readout uses the set's hit tests and
 * falls back to the pointer position when no mark is hit.
 */
#include "filtertool/PoleZeroRules.h"

#include "filtertool/BodeRules.h"
#include "foundation/NumberFormat.h"
#include "foundation/PlotAxis.h"

#include <algorithm>
#include <cmath>

namespace {

// Two values are the same when they differ by less than a millionth of the larger.
bool SameValue(double a, double b) {
    // The tolerance is relative: 1000 and 1000.0005 match, 1 and 1.0005 do not. With <= two zeros
    // match as well, and a NaN matches nothing.
    return std::fabs(a - b) <= 1e-6 * std::max(std::fabs(a), std::fabs(b));
}

// The next power of ten above 1.2 |v|, with v's sign.
double PowerAbove(double v) {
    if (v == 0)
        return 0;
    // The factor 1.2 keeps a value off the very edge: 300 gives 360 and then 1000, while 900 gives
    // 1080 and then 10000.
    const double p = std::pow(10.0, std::ceil(std::log10(std::fabs(1.2 * v))));
    return v < 0 ? -p : p;
}

std::string Hz(double v) {
    return FormatPrecision(v, 3);
}

std::string MarkText(const std::string& title, Complex root, const char* locationBreak) {
    const double re = root.real(), im = root.imag();
    std::string t = title + locationBreak + "  (" + Hz(re / kTwoPiHz) + " Hz," +
                    Hz(im / kTwoPiHz) + " jHz)";
    t += "\r\n  Frequency: " + FormatWithUnitPrefix(std::abs(root) / kTwoPiHz, 3, kUnitPrefixForm) +
         "Hz";
    // Q is left out on the imaginary axis, where QualityFactor returns its marker -1, and on the
    // real axis.
    if (re != 0 && im != 0)
        t += "\r\n  Q: " + FormatPrecision(QualityFactor(re, im), 3);
    return t;
}

} // namespace

DPoint PoleZeroScales::PlaneToWorld(double re, double im, bool clamp, bool inHz) const {
    if (inHz) {
        re *= kTwoPiHz;
        im *= kTwoPiHz;
    }
    const PlotAxis x(real.Start, real.Stop, area.left, area.right);
    // Start is paired with the bottom edge and Stop with the top, so larger imaginary values are
    // drawn higher. WorldToPlane must build the same two axes to remain the inverse.
    const PlotAxis y(imag.Start, imag.Stop, area.bottom, area.top);
    return DPoint(x.ToWorld(re, clamp), y.ToWorld(im, clamp));
}

Complex PoleZeroScales::WorldToPlane(const DPoint& p, bool clamp, bool toHz) const {
    const PlotAxis x(real.Start, real.Stop, area.left, area.right);
    const PlotAxis y(imag.Start, imag.Stop, area.bottom, area.top);
    Complex s(x.ToValue(p.x, clamp), y.ToValue(p.y, clamp));
    return toHz ? s / kTwoPiHz : s;
}

// For -3+4j the distance from the origin is 5, so Q = 0.5 * 5 / 3 = 0.83. As |s| is at least |re|,
// a result below 0.5 can only be the marker -1.
double QualityFactor(double re, double im) {
    if (re == 0)
        return -1;
    return std::fabs(0.5 * std::hypot(re, im) / re);
}

double QLineSlope(double q) {
    // From 2Q = sqrt(1 + (im/re)^2) follows (im/re)^2 = 4Q^2 - 1. Q = 1 gives a slope of 1.73, and
    // Q = 0.5 gives 0, the real axis itself.
    const double k = q * q / 0.25 - 1;
    return k > 0 ? std::sqrt(k) : 0.0;
}

bool FitPoleZero(PoleZeroScales& s, const TransferFunction& ideal, const TransferFunction& realised,
                 bool fitReal, bool fitImag) {
    bool any = false;
    double minRe = 0, maxRe = 0, minIm = 0, maxIm = 0;
    auto scan = [&](const TransferFunction& tf) {
        for (int i = 0; i < tf.GetSectionCount(); ++i) {
            // Poles come first and the zeros follow at roots + np, so one loop covers both.
            Complex roots[4];
            const Biquad& b = tf.GetBiquad(i);
            const int np = std::max(0, b.GetPoles(roots, 2));
            const int nz = std::max(0, b.GetZeros(roots + np, 2));
            for (int k = 0; k < np + nz; ++k) {
                const Complex r = roots[k];
                if (!std::isfinite(r.real()) || !std::isfinite(r.imag()))
                    continue;
                // The first finite root seeds the bounds. Starting from 0 instead would pull the
                // origin into every fit.
                if (!any) {
                    minRe = maxRe = r.real();
                    minIm = maxIm = r.imag();
                    any = true;
                }
                minRe = std::min(minRe, r.real());
                maxRe = std::max(maxRe, r.real());
                minIm = std::min(minIm, r.imag());
                maxIm = std::max(maxIm, r.imag());
            }
        }
    };
    scan(ideal);
    scan(realised);
    if (!any)
        return false; // nothing to fit: the ranges stay
    minRe /= kTwoPiHz;
    minIm /= kTwoPiHz;
    maxIm /= kTwoPiHz;
    bool fitted = false;
    if (fitReal) {
        // Only the leftmost root sets the real range, and a tenth of it is shown right of the
        // origin. A minimum of -300 Hz gives start = -1000 and stop = 100, then start shrinks to
        // -900. With a positive minimum start lies above stop, and the range is kept.
        double start = PowerAbove(minRe);
        const double stop = start / -10;
        if (start - start / 10 < minRe)
            start = start - start / 10;
        if (start < stop) { // roots only at the origin leave no range to show
            s.real.Start = start * kTwoPiHz;
            s.real.Stop = stop * kTwoPiHz;
            fitted = true;
        }
    }
    if (fitImag) {
        double start = -1000, stop = 1000;
        // Roots that share one imaginary part, such as real roots only, give no span, so -1000 to
        // 1000 Hz is used. A pair at +300 and -300 Hz gives the same range through PowerAbove.
        if (minIm != maxIm) {
            start = PowerAbove(minIm);
            stop = PowerAbove(maxIm);
        }
        if (start < stop) {
            s.imag.Start = start * kTwoPiHz;
            s.imag.Stop = stop * kTwoPiHz;
            fitted = true;
        }
    }
    return fitted;
}

bool ZoomPoleZero(PoleZeroScales& s, const DRect& rect, bool fromClick) {
    DRect r = rect;
    // After this the rectangle may have been dragged in any direction: a is its lower left corner
    // and holds the smaller values of both axes.
    r.NormalizeRect();
    const Complex a = s.WorldToPlane(DPoint(r.left, r.bottom), !fromClick, false);
    const Complex b = s.WorldToPlane(DPoint(r.right, r.top), !fromClick, false);
    const double re1 = a.real(), im1 = a.imag(), re2 = b.real(), im2 = b.imag();
    // Each span must be at least 1e-4 of its upper limit: -1000.05 to -1000 is refused, as 0.1 is
    // needed. Around 0 that relative test loses its grip, so ranges within 1e-20 of it are refused
    // too. Both axes are checked before either is stored.
    if (re2 - std::fabs(1e-4 * re2) < re1 || im2 - std::fabs(1e-4 * im2) < im1 ||
        (re1 > -1e-20 && re2 < 1e-20) || (im1 > -1e-20 && im2 < 1e-20))
        return false;
    s.real.Start = re1;
    s.real.Stop = re2;
    s.imag.Start = im1;
    s.imag.Stop = im2;
    return true;
}

void PanPoleZero(PoleZeroScales& s, const DPoint& from, const DPoint& to, bool ctrlKey,
                 bool shiftKey) {
    // The shift is computed before the ranges change, since the mapping depends on them. It is
    // unclamped, so a drag can continue outside the plot area. Subtracting it makes the picture
    // follow the pointer: moving right by 10 Hz turns -900 to 100 into -910 to 90. Repeated calls
    // add up.
    const Complex d = s.WorldToPlane(to, false, false) - s.WorldToPlane(from, false, false);
    if (!ctrlKey) {
        s.real.Start -= d.real();
        s.real.Stop -= d.real();
    }
    if (!shiftKey) {
        s.imag.Start -= d.imag();
        s.imag.Stop -= d.imag();
    }
}

// With both flags set keepQ wins. With neither the pointer is returned as it is, even in the right
// half-plane; MovePole does the clamping.
Complex ConstrainPoleDrag(Complex pole, Complex pointer, bool keepQ, bool keepFrequency) {
    const double rem = pointer.real(), imm = pointer.imag();
    // Of two candidates, the one whose free coordinate lands nearer the pointer.
    auto choose = [&](Complex a, Complex b) {
        return std::fabs(std::fabs(a.real()) - std::fabs(rem)) <
                       std::fabs(std::fabs(b.imag()) - std::fabs(imm))
                   ? a
                   : b;
    };
    if (keepQ) {
        if (pole.imag() == 0)
            return pole; // a real pole has no line of constant Q to move along
        const double q0 = QualityFactor(pole.real(), pole.imag());
        // On a line of constant Q |im| = 2c |re|. For the pole -3+4j c is 0.667, so a pointer at
        // im = 8 gives the first candidate -6+8j, again with Q = 0.83. The first candidate keeps
        // the pointer's im, the second its |re|.
        const double c = std::sqrt(q0 * q0 - 0.25);
        const Complex result = choose(Complex(-std::fabs(0.5 * imm / c), imm),
                                      Complex(-std::fabs(rem), std::fabs(c * rem / 0.5)));
        const double q = QualityFactor(result.real(), result.imag());
        return std::isfinite(q) && SameValue(q, q0) ? result : pole;
    }
    if (keepFrequency) {
        const double r0 = std::abs(pole);
        // Both candidates lie on the circle of radius |pole|. For -3+4j and the pointer -1+3j they
        // are -4+3j and about -1+4.9j; the second wins, being 1.9 off instead of 3. A pointer
        // coordinate beyond the radius makes a square root NaN. The comparison then picks the
        // second candidate, and if that one is NaN the test below keeps the pole.
        const Complex result = choose(Complex(-std::fabs(std::sqrt(r0 * r0 - imm * imm)), imm),
                                      Complex(-std::fabs(rem), std::sqrt(r0 * r0 - rem * rem)));
        const double r = std::abs(result);
        return std::isfinite(r) && SameValue(r, r0) ? result : pole;
    }
    return pointer;
}

std::string RealAxisLabel(double hz, double spanHz) {
    // Rounding can leave a tick at 0 with a tiny value that would print as an odd prefixed number.
    // The test against the span lets a narrow axis keep its real small ticks: 0.0005 Hz on a span
    // of 0.002 Hz stays.
    if (std::fabs(hz) < 0.001 && std::fabs(hz / spanHz) < 0.001)
        hz = 0;
    return FormatWithUnitPrefix(hz, 3, kUnitPrefixForm);
}

std::string ImagAxisLabel(double hz, double spanHz) {
    return RealAxisLabel(hz, spanHz) + " j";
}

std::string PoleZeroReadout(const PoleZeroScales& s, const DPoint& world, IPoint device,
                            const PoleZeroReadoutInput& in) {
    std::string text;
    // The area is tested in world coordinates and the marks in device coordinates, so both
    // arguments must describe the same point.
    if (!s.area.PtInRect(world))
        return text;
    auto add = [&](const PoleZeroSet* set, bool poles, const char* title, const char* br) {
        if (!set)
            return;
        // Restarting at i + 1 after each hit lists all overlapping marks of the set, not just the
        // first.
        for (int i = poles ? set->HitTestPole(device.x, device.y, 0)
                           : set->HitTestZero(device.x, device.y, 0);
             i >= 0; i = poles ? set->HitTestPole(device.x, device.y, i + 1)
                               : set->HitTestZero(device.x, device.y, i + 1)) {
            if (!text.empty())
                text += "\r\n\r\n";
            text += MarkText(title, poles ? set->GetPoles()[i] : set->GetZeros()[i], br);
        }
    };
    add(in.ideal, true, "Requested Pole Location", "\r\n");
    add(in.realised, true, "Realized Pole Location", "\r\n");
    add(in.ideal, false, "Requested Zero Location", "\n");
    add(in.realised, false, "Realized Zero Location", "\r\n");
    const Complex p = s.WorldToPlane(world, true, true);
    if (text.empty()) {
        text = "(" + Hz(p.real()) + " Hz," + Hz(p.imag()) + " jHz)";
        text += "\r\nFrequency: " + FormatWithUnitPrefix(std::abs(p), 3, kUnitPrefixForm) + "Hz";
        if (p.real() != 0 && p.imag() != 0)
            text += "\r\nQ: " + FormatPrecision(QualityFactor(p.real(), p.imag()), 3);
    }
    // The note judges the pointer's position, even when the text above describes a mark. A Nyquist
    // frequency of 0 or less, like the default -1, turns it off.
    if (in.nyquistFrequency > 0 && (in.realised || !in.autoClock) &&
        std::abs(p) > in.nyquistFrequency)
        text += "\r\n\r\nNOTE:\r\n  Frequency greater than nyquist frequency";
    return text;
}
