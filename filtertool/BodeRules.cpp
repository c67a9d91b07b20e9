/*
 * Keeps the visible ranges of a Bode plot's four axes and converts between axis values and the
 * plot area. BodeScales holds references to the scale settings and builds a PlotAxis from them on
 * each call, so a range stored by a fit, zoom, pan or button press counts from the next mapping
 * on. The fits derive ranges from sweep data or natural frequencies; zoom and pan first map points
 * back to values with the current range, then store the clipped result. Labels, readout and CSV
 * export turn values into text. Magnitude limits stay in dB and phase limits in radians, whatever
 * unit is shown.
 */
#include "filtertool/BodeRules.h"

#include "foundation/NumberFormat.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Zero gives minus infinity and a negative ratio NaN, which is why FitValueRanges floors the
// bottom at 1e-10 and YToMagnitude raises negative values to 0.
double Db(double vv) {
    return 20.0 * std::log10(vv);
}
// Inverse of Db: 20 dB gives 10 and -20 dB gives 0.1.
double Vv(double db) {
    return std::pow(10.0, db / 20.0);
}

// Compares the logarithm with its nearest integer, because a decade computed through std::pow may
// be off in its last bits. Without the tolerance, decadeDown could take a value just above 1000
// back to 1000 instead of on to 100.
bool IsPowerOfTen(double v) {
    const double l = std::log10(v);
    return std::fabs(l - std::round(l)) < 1e-9;
}

// value mod step, with a remainder within a billionth of a step taken as 0.
double Remainder(double value, double step) {
    double r = std::fmod(value, step);
    // std::fmod takes the sign of value, so a negative remainder is lifted into the range from 0
    // to step.
    if (r < 0)
        r += step;
    // Binary fractions miss multiples: fmod(0.3, 0.1) is just under 0.1, not 0. Taken literally, a
    // range button would then move a limit by almost nothing instead of by a full step.
    if (r < step * 1e-9 || step - r < step * 1e-9)
        return 0.0;
    return r;
}

// The extremes of series s of the ideal sweep, widened by the realised sweep.
bool Extremes(const PlotData& ideal, const PlotData* realised, int s, double& hi, double& lo) {
    if (ideal[s].IsEmpty())
        return false;
    hi = ideal[s].Max();
    lo = ideal[s].Min();
    // A NaN from the realised sweep loses here, because std::max and std::min keep their first
    // argument when the comparison is false. A NaN from the ideal sweep survives to the test
    // below.
    if (realised && !(*realised)[s].IsEmpty()) {
        hi = std::max(hi, (*realised)[s].Max());
        lo = std::min(lo, (*realised)[s].Min());
    }
    // Infinite extremes pass; the callers decide which end has to be finite.
    return !std::isnan(hi) && !std::isnan(lo);
}

// A range the mapping can draw: an empty one is opened by pad on each side.
void OpenRange(double& start, double& stop, double pad) {
    if (start == stop) {
        start -= pad;
        stop += pad;
    }
}

// Sets an axis range unless it is narrower than 1e-4 of its top; false when refused.
bool SetRange(ScaleSettings& axis, double low, double high) {
    // std::fabs keeps the margin positive for negative tops: with a top of -20 dB, low may be at
    // most -20.002. The axis is left untouched on refusal.
    if (high - std::fabs(high * 0.0001) < low || std::isnan(low) || std::isnan(high))
        return false;
    axis.Start = low;
    axis.Stop = high;
    return true;
}

// Shifts an axis by -d, never past [lower, upper].
void ShiftWithin(ScaleSettings& axis, double d, double lower, double upper) {
    // The range moves against the drag, so the curve follows the pointer.
    double shift = -d;
    if (axis.Start + shift < lower)
        shift = lower - axis.Start;
    const double oldStart = axis.Start, oldStop = axis.Stop;
    axis.Start += shift;
    axis.Stop += shift;
    // Start is computed from the old limits, so the width survives the clipping: 100..150 shifted
    // by 100 under an upper limit of 200 becomes 150..200.
    if (axis.Stop > upper) {
        axis.Stop = upper;
        axis.Start = oldStart - (oldStop - upper);
    }
}

std::string Prefixed(double value, int form) {
    return FormatWithUnitPrefix(value, 3, form);
}

} // namespace

// std::to_chars ignores the locale, so the decimal separator stays a point and cannot collide with
// the commas of the CSV file. With precision 5, 12345678 becomes "1.2346e+07". No terminating zero
// is written, so the end comes from r.ptr; the buffer is ample for the precisions 3 and 5 used
// here.
std::string FormatPrecision(double value, int precision) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                                 precision);
    return std::string(buffer, r.ptr);
}

// ---------------------------------------------------------------- mapping

PlotAxis BodeScales::FrequencyAxis() const {
    return PlotAxis(frequency.Start, frequency.Stop, area.left, area.right,
                    LogFrequency() ? PlotAxis::Scale::Log10 : PlotAxis::Scale::Linear);
}

double BodeScales::FrequencyToX(double f, bool clamp) const {
    return FrequencyAxis().ToWorld(f, clamp);
}

double BodeScales::XToFrequency(double x, bool clamp) const {
    return FrequencyAxis().ToValue(x, clamp);
}

// The unit of the argument and the unit of the axis are independent; the value is converted to the
// axis unit before it is mapped. An axis that is switched off (mode 2) maps as dB.
double BodeScales::MagnitudeToY(double value, bool valueInDb, bool clamp) const {
    if (MagnitudeInDb() || magnitude.Mode == 2) {
        const double v = valueInDb ? value : Db(value);
        return PlotAxis(magnitude.Start, magnitude.Stop, area.bottom, area.top).ToWorld(v, clamp);
    }
    const double v = valueInDb ? Vv(value) : value;
    // The stored dB limits are converted so that the axis is linear in V/V. With limits of -20 and
    // 0 dB it runs from 0.1 to 1, and 0.5 lies 44 % of the way up, where a dB axis would put it at
    // 70 %. Start goes with area.bottom because y grows downwards.
    return PlotAxis(Vv(magnitude.Start), Vv(magnitude.Stop), area.bottom, area.top)
        .ToWorld(v, clamp);
}

double BodeScales::YToMagnitude(double y, bool wantDb, bool clamp) const {
    if (MagnitudeInDb() || magnitude.Mode == 2) {
        const double db =
            PlotAxis(magnitude.Start, magnitude.Stop, area.bottom, area.top).ToValue(y, clamp);
        return wantDb ? db : Vv(db);
    }
    double vv =
        PlotAxis(Vv(magnitude.Start), Vv(magnitude.Stop), area.bottom, area.top).ToValue(y, clamp);
    // Without clamping, a point under the plot area can extrapolate below 0 V/V, where Db would
    // return NaN; 0 gives minus infinity instead, which still compares correctly.
    if (vv < 0)
        vv = 0;
    return wantDb ? Db(vv) : vv;
}

double BodeScales::PhaseToY(double value, bool valueInRadians, bool clamp) const {
    // The phase limits are radians in both display units, so degrees are converted before mapping:
    // 180 becomes pi.
    const double rad = valueInRadians ? value : value * kPi / 180.0;
    return PlotAxis(phase.Start, phase.Stop, area.bottom, area.top).ToWorld(rad, clamp);
}

double BodeScales::YToPhase(double y, bool inRadians, bool clamp) const {
    const double rad = PlotAxis(phase.Start, phase.Stop, area.bottom, area.top).ToValue(y, clamp);
    return inRadians ? rad : rad * 180.0 / kPi;
}

double BodeScales::DelayToY(double seconds, bool clamp) const {
    return PlotAxis(delay.Start, delay.Stop, area.bottom, area.top).ToWorld(seconds, clamp);
}

double BodeScales::YToDelay(double y, bool clamp) const {
    return PlotAxis(delay.Start, delay.Stop, area.bottom, area.top).ToValue(y, clamp);
}

// ---------------------------------------------------------------- fits

bool FitFrequencyRange(BodeScales& scales, const TransferFunction& ideal,
                       const TransferFunction* realised, const Filter& filter) {
    // Both ends start from the ideal sections; the realised sections and the requirement
    // frequencies can then only widen them.
    double start = ideal.GetLowestNaturalFrequency(true);
    double stop = ideal.GetHighestNaturalFrequency(true);
    // A value of 0 means none yet; each candidate widens the range.
    auto widen = [&](double lo, double hi) {
        if (lo > 0 && (start <= 0 || lo < start))
            start = lo;
        if (hi > 0 && (stop <= 0 || hi > stop))
            stop = hi;
    };
    if (realised)
        widen(realised->GetLowestNaturalFrequency(true), realised->GetHighestNaturalFrequency(true));
    // The requirement frequencies count only while their lines are drawn. The stop band lies above
    // the corner of a low pass and below that of a high pass, hence the swapped arguments.
    if (scales.magnitude.ShowParameterLines && filter.FilterType != kCustom) {
        switch (filter.FilterType) {
        case kLowPass:
            widen(filter.CenterFreq, filter.GetStopBandFreq());
            break;
        case kHighPass:
            widen(filter.GetStopBandFreq(), filter.CenterFreq);
            break;
        default:
            widen(filter.GetLowerOuterEdge(), filter.GetUpperOuterEdge());
            break;
        }
    }
    // With just one end known, both take that value, and the rules below open the range around it.
    if (start <= 0 && stop > 0)
        start = stop;
    if (stop <= 0 && start > 0)
        stop = start;
    // The negated comparisons also reject NaN. The scales are written only at the end of the
    // function, so returning here leaves the old range intact.
    if (!(start > 0) || !(stop > 0) || !std::isfinite(start) || !std::isfinite(stop))
        return false; // nothing to fit: the previous range stays
    if (scales.LogFrequency()) {
        // The ends go to the enclosing decades and one further: 1500 Hz alone gives 100 Hz to 100
        // kHz. The floor of kMinLogFrequency keeps the start drawable on a logarithmic axis.
        start = std::pow(10.0, std::floor(std::log10(start)) - 1);
        stop = std::pow(10.0, std::ceil(std::log10(stop)) + 1);
        start = std::max(start, BodeLimits::kMinLogFrequency);
    } else {
        const int n = ideal.GetSectionCount();
        if (n == 0)
            return false; // the width rule divides by the section count
        // Fewer sections get a wider view: 2 sections give a factor of 5, and more than 10 give
        // 1.1.
        const double factor = 10.0 / n >= 1.0 ? 10.0 / n : 1.1;
        double g = stop * factor;
        // The start moves down by as much as the stop moved up. With 2 sections and a single
        // frequency of 1000 Hz, g is 5000 and h is -3000, so the start becomes 0; a low pass keeps
        // 5000 as its stop, other types end at 2000.
        double h = start - (g - stop);
        if (h < 0) {
            h = 0;
            if (filter.FilterType != kLowPass)
                g = stop + start;
        }
        stop = g;
        start = h;
    }
    stop = std::min(stop, BodeLimits::kMaxFrequency);
    // Limiting the stop to kMaxFrequency can bring it below the start, so the ends are put back in
    // order.
    if (start > stop)
        std::swap(start, stop);
    // A mapping needs some width. Ten sections give a factor of exactly 1, so a single frequency
    // of 1000 Hz arrives here and becomes 100 to 10000.
    if (start == stop) {
        start /= 10;
        stop *= 10;
    }
    scales.frequency.Start = start;
    scales.frequency.Stop = stop;
    return true;
}

void FitValueRanges(BodeScales& scales, int which, const PlotData& ideal,
                    const PlotData* realised) {
    double e = 0, f = 0;
    // V/V fit: the range is chosen in V/V and stored in dB.
    if ((which == 0 || which == 1) && scales.magnitude.Mode == 1 &&
        Extremes(ideal, realised, PlotData::kMagnitude, e, f) && std::isfinite(e)) {
        double top, bottom;
        if (e - f > 0.8) {
            // The ends fall on tenths up to 0.15 beyond the data: extremes 1 and 0 give a top of
            // 1.1 and a bottom of -0.1.
            top = std::floor((e + 0.15) / 0.1) * 0.1;
            bottom = std::ceil((f - 0.15) / 0.1) * 0.1;
        } else {
            const double m = (e - f) / 8;
            top = e + m;
            bottom = f - m;
        }
        // A bottom at or below 0 has no logarithm and becomes 1e-10, that is -200 dB, the lowest
        // magnitude limit.
        double start = Db(std::max(bottom, 1e-10)), stop = Db(top);
        // An all-zero sweep has a top of 0, whose dB value is minus infinity; the axis then runs
        // from -200 to -180 dB.
        if (top <= 0)
            stop = start + 20;
        OpenRange(start, stop, 1.0);
        scales.magnitude.Start = start;
        scales.magnitude.Stop = stop;
    } else if ((which == 0 || which == 1) && scales.magnitude.Mode != 1 &&
               Extremes(ideal, realised, PlotData::kMagnitudeDb, e, f) && std::isfinite(e)) {
        double start, stop;
        if (e - f > 60) {
            // Deep stop bands are cut to 100 dB below the top: a peak of 0 dB gives 10 to -90.
            stop = std::floor((e + 15) / 10) * 10;
            start = stop - 100;
        } else {
            // An eighth of the span is left free on each side: 6 and -34 dB give 11 to -39.
            const double m = (e - f) / 8;
            stop = e + m;
            start = f - m;
        }
        OpenRange(start, stop, 1.0);
        scales.magnitude.Start = start;
        scales.magnitude.Stop = stop;
    }
    if (which == 0 || which == 2) {
        // A wrapped phase cannot leave this interval, so the data are not consulted.
        if (scales.phase.WrapPhase) {
            scales.phase.Start = -kPi;
            scales.phase.Stop = kPi;
        } else if (Extremes(ideal, realised, PlotData::kPhase, e, f) && std::isfinite(e) &&
                   std::isfinite(f)) {
            double stop = e, start = f;
            const double q = kPi / 4;
            // A span over pi/4 is first rounded outwards to multiples of pi/4, then an eighth is
            // added on each side: 0 to -pi becomes pi/8 to -9 pi/8.
            if (stop - start > q) {
                stop = std::ceil(stop / q) * q;
                start = std::floor(start / q) * q;
            }
            const double m = (stop - start) / 8;
            stop += m;
            start -= m;
            OpenRange(start, stop, q);
            scales.phase.Start = start;
            scales.phase.Stop = stop;
        }
    }
    if ((which == 0 || which == 3) && Extremes(ideal, realised, PlotData::kDelay, e, f) &&
        std::isfinite(e) && std::isfinite(f)) {
        // The data fill 80 % of the axis: 1 to 5 ms has its centre at 3 ms and a half width of 2.5
        // ms, giving 0.5 to 5.5 ms.
        const double c = (e + f) / 2, r = ((e - f) / 0.8) / 2;
        double start = c - r, stop = c + r;
        // A constant delay is opened by a tenth of its value, or by 1 us where that is larger, so
        // a delay of 0 still gets a range.
        OpenRange(start, stop, std::max(std::fabs(c) * 0.1, 1e-6));
        scales.delay.Start = start;
        scales.delay.Stop = stop;
    }
}

// ---------------------------------------------------------------- zoom, pan, buttons

std::string ZoomBodeToRect(BodeScales& s, const DRect& rect, bool fromClick) {
    DRect r = rect;
    // Needed because the rectangle may have been dragged in any direction; the code below takes
    // left as the lower frequency and bottom as the lower value.
    r.NormalizeRect();
    const bool clamp = !fromClick;
    const double lowF = s.LogFrequency() ? BodeLimits::kMinLogFrequency : 0.0;
    // Both ends of an axis are read before SetRange changes it; afterwards the same position would
    // map to another value. The magnitude is read in dB even on a V/V axis, because that is how
    // its limits are stored.
    const double f1 = ClampToRange(s.XToFrequency(r.left, clamp), BodeLimits::kMaxFrequency, lowF);
    const double f2 = ClampToRange(s.XToFrequency(r.right, clamp), BodeLimits::kMaxFrequency, lowF);
    const double m1 = ClampToRange(s.YToMagnitude(r.bottom, true, clamp), BodeLimits::kMagnitudeDb,
                                   -BodeLimits::kMagnitudeDb);
    const double m2 = ClampToRange(s.YToMagnitude(r.top, true, clamp), BodeLimits::kMagnitudeDb,
                                   -BodeLimits::kMagnitudeDb);
    const double p1 =
        ClampToRange(s.YToPhase(r.bottom, true, clamp), BodeLimits::kPhase, -BodeLimits::kPhase);
    const double p2 =
        ClampToRange(s.YToPhase(r.top, true, clamp), BodeLimits::kPhase, -BodeLimits::kPhase);
    const double d1 =
        ClampToRange(s.YToDelay(r.bottom, clamp), BodeLimits::kMaxDelay, BodeLimits::kMinDelay);
    const double d2 =
        ClampToRange(s.YToDelay(r.top, clamp), BodeLimits::kMaxDelay, BodeLimits::kMinDelay);

    std::string message;
    // Each axis is accepted or refused on its own, so one at its zoom limit does not hold back the
    // others.
    if (!SetRange(s.frequency, f1, f2))
        message += "Minimum frequency zoom level reached.\n";
    if (s.MagnitudeOn() && !SetRange(s.magnitude, m1, m2))
        message += "Minimum magnitude zoom level reached.\n";
    if (s.PhaseOn() && !SetRange(s.phase, p1, p2))
        message += "Minimum phase zoom level reached.\n";
    if (s.DelayOn() && !SetRange(s.delay, d1, d2))
        message += "Minimum delay zoom level reached.\n";
    return message;
}

void PanBode(BodeScales& s, const DPoint& from, const DPoint& to, bool ctrlKey, bool shiftKey) {
    if (!ctrlKey) {
        FrequencyScaleSettings& a = s.frequency;
        // Unclamped, so a drag goes on when the pointer leaves the plot area. After a pan that
        // meets no limit, the value that was under `from` lies under `to`.
        const double f1 = s.XToFrequency(from.x, false), f2 = s.XToFrequency(to.x, false);
        if (!s.LogFrequency()) {
            double d = f2 - f1;
            // The difference is shortened, not the limits, so the width stays: 100..1100 dragged
            // by 300 stops at 0..1000.
            if (d > a.Start)
                d = a.Start;
            else if (a.Stop - d > BodeLimits::kMaxFrequency)
                d = a.Stop - BodeLimits::kMaxFrequency;
            a.Start -= d;
            a.Stop -= d;
        } else if (f1 > 0 && f2 > 0) {
            const double ls = std::log10(a.Start), le = std::log10(a.Stop);
            // On a logarithmic axis a drag multiplies both ends by one factor: from 1000 to 2000
            // Hz turns 100..10000 into 50..5000. Non-positive frequencies have no logarithm and
            // are skipped by the condition above.
            double shift = std::log10(f2 / f1);
            if (std::pow(10.0, ls - shift) < BodeLimits::kMinLogFrequency)
                shift = ls - std::log10(BodeLimits::kMinLogFrequency);
            double start = std::pow(10.0, ls - shift), stop = std::pow(10.0, le - shift);
            if (stop > BodeLimits::kMaxFrequency) {
                stop = BodeLimits::kMaxFrequency;
                // The start moves by the shift that was possible, which keeps the number of
                // decades shown.
                start = std::pow(10.0, ls - (le - std::log10(BodeLimits::kMaxFrequency)));
            }
            a.Start = start;
            a.Stop = stop;
        }
    }
    if (shiftKey)
        return;
    if (s.MagnitudeOn() && !s.magnitude.Auto) {
        if (!s.MagnitudeInDb()) {
            // The drag is measured in V/V, because equal distances on this axis are not equal in
            // dB. Changes up to 0.001 are ignored.
            double c = s.YToMagnitude(to.y, false, false) - s.YToMagnitude(from.y, false, false);
            if (std::fabs(c) > 0.001) {
                const double a = Vv(s.magnitude.Start), b = Vv(s.magnitude.Stop);
                // Limiting c to the bottom value keeps the new bottom from going negative, for
                // which Db would return NaN.
                if (c > a)
                    c = a;
                else if (b - c > BodeLimits::kMaxVoltsPerVolt)
                    c = b - BodeLimits::kMaxVoltsPerVolt;
                s.magnitude.Start = Db(a - c);
                s.magnitude.Stop = Db(b - c);
            }
        } else {
            const double d = s.YToMagnitude(to.y, true, false) - s.YToMagnitude(from.y, true, false);
            ShiftWithin(s.magnitude, d, -BodeLimits::kMagnitudeDb, BodeLimits::kMagnitudeDb);
        }
    }
    // A wrapped phase stays at the fixed -pi to pi that FitValueRanges gives it.
    if (s.PhaseOn() && !s.phase.Auto && !s.phase.WrapPhase) {
        const double d = s.YToPhase(to.y, true, false) - s.YToPhase(from.y, true, false);
        ShiftWithin(s.phase, d, -BodeLimits::kPhase, BodeLimits::kPhase);
    }
    if (s.DelayOn() && !s.delay.Auto) {
        const double d = s.YToDelay(to.y, false) - s.YToDelay(from.y, false);
        ShiftWithin(s.delay, d, BodeLimits::kMinDelay, BodeLimits::kMaxDelay);
    }
}

void PressRangeButton(FrequencyScaleSettings& a, int button) {
    const bool log = a.Mode == 0;
    const double span = a.Stop - a.Start;
    // A power of ten goes a whole decade down, other values to the decade below them: 1000 gives
    // 100, 2000 gives 1000.
    auto decadeDown = [](double v) {
        return IsPowerOfTen(v) ? std::pow(10.0, std::round(std::log10(v)) - 1)
                               : std::pow(10.0, std::floor(std::log10(v)));
    };
    auto decadeUp = [](double v) {
        return IsPowerOfTen(v) ? std::pow(10.0, std::round(std::log10(v)) + 1)
                               : std::pow(10.0, std::ceil(std::log10(v)));
    };
    switch (button) {
    case kLowerDown:
        if (log) {
            a.Start = std::max(decadeDown(a.Start), BodeLimits::kMinLogFrequency);
        } else {
            // The step is a tenth of the span's decade: 10 for a span of 100.
            double b = std::pow(10.0, std::floor(std::log10(span)) - 1);
            // The first press only reaches the next multiple: 25 with a step of 10 goes to 20, the
            // second press to 10.
            if (const double r = Remainder(a.Start, b))
                b = r;
            a.Start = std::max(a.Start - b, 0.0);
        }
        break;
    case kLowerUp:
        if (log) {
            a.Start = decadeUp(a.Start);
        } else {
            // The extra 0.001 gives a span of exactly 100 a step of 1, while 110 still gets 10.
            // Narrowing thus retraces widening, and the step stays below a tenth of the span, so
            // the limits cannot meet.
            double b = std::pow(10.0, std::floor(std::log10(span) - 1.001));
            // What is left up to the next multiple: 25 with a step of 10 moves by 5.
            b -= Remainder(a.Start, b);
            a.Start += b;
        }
        break;
    case kUpperDown:
        if (log) {
            a.Stop = decadeDown(a.Stop);
        } else {
            double b = std::pow(10.0, std::floor(std::log10(span) - 1.001));
            if (const double r = Remainder(a.Stop, b))
                b = r;
            a.Stop -= b;
        }
        break;
    case kUpperUp:
        if (log) {
            a.Stop = std::min(decadeUp(a.Stop), BodeLimits::kMaxFrequency);
        } else {
            double b = std::pow(10.0, std::floor(std::log10(span)) - 1);
            b -= Remainder(a.Stop, b);
            a.Stop = std::min(a.Stop + b, BodeLimits::kMaxFrequency);
        }
        break;
    default:
        break;
    }
}

// PressRangeButton does not compare the two limits, so this has to be asked before a press.
bool IsRangeButtonEnabled(const FrequencyScaleSettings& a, int button) {
    const bool linear = a.Mode != 0;
    switch (button) {
    case kLowerDown:
        return a.Start > BodeLimits::kMinLogFrequency;
    case kLowerUp:
        // The next decade above the start must lie below the stop: 100 to 1000 is refused, as both
        // ends would become 1000, while 100 to 2000 is allowed. The 0.01 makes an exact power of
        // ten count as already reached, as decadeUp does.
        return linear || std::log10(a.Stop) > std::ceil(std::log10(a.Start) + 0.01);
    case kUpperDown:
        return linear || std::log10(a.Start) < std::floor(std::log10(a.Stop) - 0.01);
    case kUpperUp:
        return a.Stop < BodeLimits::kMaxFrequency;
    default:
        return false;
    }
}

std::string RangeButtonText(int button) {
    switch (button) {
    case kLowerDown:
        return "Decrease lower visible frequency limit";
    case kLowerUp:
        return "Increase lower visible frequency limit";
    case kUpperDown:
        return "Decrease upper visible frequency limit";
    case kUpperUp:
        return "Increase upper visible frequency limit";
    default:
        return std::string();
    }
}

// ---------------------------------------------------------------- labels

std::string MagnitudeLabel(double v, double dbTop, double dbBottom) {
    // Rounding residue such as 1e-15 at the zero line becomes a plain "0". The test against the
    // span spares real small values: 0.0005 on an axis of 0.01 keeps its digits.
    if (std::fabs(v) < 0.001 && std::fabs(v / (dbTop - dbBottom)) < 0.001)
        v = 0;
    return FormatPrecision(v, 3);
}

std::string PhaseLabel(double v, bool inRadians) {
    // Residue around zero would otherwise appear as a tiny multiple of pi.
    if (std::fabs(v) < 1e-10)
        v = 0;
    if (!inRadians)
        return FormatPrecision(v, 3) + "\xC2\xB0";
    const double u = v / kPi;
    if (std::fabs(u) == 1.0)
        return u < 0 ? "-pi" : "pi";
    return FormatPrecision(u, 3) + " pi";
}

std::string DelayLabel(double seconds) {
    return Prefixed(seconds, kUnitPrefixForm) + "s";
}

std::string FrequencyLabel(double hz) {
    return Prefixed(hz, kUnitPrefixForm);
}

// ---------------------------------------------------------------- readout

std::string BodeReadout(double f, BodeScales& s, const BodeReadoutInput& in) {
    std::string text;
    if (!in.filter || !in.ideal)
        return text;
    const int i = in.ideal->FrequencyToIndex(f);
    text = "Frequency: " + Prefixed(f, kUnitPrefixForm) + s.frequency.GetUnitText();
    // An invalid requirement or a frequency without a sample leaves just the frequency line.
    if (!in.filter->Validate(false) || i < 0)
        return text;
    // The realised values are read at the ideal sample index, while the realised
    // sweep has that sample.
    const PlotData* real = in.realised && i < in.realised->GetSize() ? in.realised : nullptr;
    auto value = [&](const PlotData& d, int series) { return d[series].At(i); };

    const std::string mu = s.magnitude.GetUnitText();
    if (s.MagnitudeInDb()) {
        text += "\r\nMagnitude: " + Prefixed(value(*in.ideal, PlotData::kMagnitudeDb), 0) + mu;
        if (real)
            text += " (" + Prefixed(value(*real, PlotData::kMagnitudeDb), 0) + mu + ")";
    } else if (s.MagnitudeOn()) {
        text += "\r\nMagnitude: " + Prefixed(value(*in.ideal, PlotData::kMagnitude), 1) + mu;
        if (real) {
            // A realised gain within a millionth of 1 is set to 1 before it reaches the prefix
            // formatting, so 0.9999996 reads as 1.
            double vv = value(*real, PlotData::kMagnitude);
            if (std::fabs(vv - 1.0) < 1e-6)
                vv = 1.0;
            text += " (" + Prefixed(vv, 1) + mu + ")";
        }
    }
    const std::string pu = s.phase.GetUnitText();
    if (s.phase.Mode == 0) {
        // The radian reading is a multiple of pi: -pi/2 is formatted from -0.5.
        text += "\r\nPhase: " + Prefixed(value(*in.ideal, PlotData::kPhase) / kPi, 0) + "PI " + pu;
        if (real)
            text += " (" + Prefixed(value(*real, PlotData::kPhase) / kPi, 0) + "PI " + pu + ")";
    } else if (s.phase.Mode == 1) {
        text += "\r\nPhase: " + Prefixed(value(*in.ideal, PlotData::kPhase) * 180 / kPi, 0) + pu;
        if (real)
            text += " (" + Prefixed(value(*real, PlotData::kPhase) * 180 / kPi, 0) + pu + ")";
    }
    if (s.DelayOn()) {
        const std::string du = s.delay.GetUnitText();
        text += "\r\nGroup Delay: " + Prefixed(value(*in.ideal, PlotData::kDelay), 1) + du;
        if (real)
            text += " (" + Prefixed(value(*real, PlotData::kDelay), 1) + du + ")";
    }
    // Tests in.realised rather than real, so the note also appears past the end of a shorter
    // realised sweep. The default Nyquist frequency of -1 suppresses it.
    if (in.nyquistFrequency > 0 && (in.realised || !in.autoClock)) {
        text += "\r\n\r\n(realized values in parenthesis)";
        if (f > in.nyquistFrequency)
            text += "\r\n\r\nNOTE:\r\n  Frequency greater than nyquist frequency";
    }
    return text;
}

std::string WriteFrequencyResponseCsv(const std::string& path, BodeScales& s,
                                      const PlotData& ideal, const PlotData* realised) {
    const bool mag = s.MagnitudeOn(), phase = s.PhaseOn(), delay = s.DelayOn();
    const bool degrees = s.PhaseInDegrees();
    const std::string mu = s.magnitude.GetUnitText(), pu = s.phase.GetUnitText(),
                      du = s.delay.GetUnitText();
    std::string text = "Frequency (" + s.frequency.GetUnitText() + ")";
    // Appends the ideal column and, if there is a realised sweep, its partner. The calls below
    // must keep the order of the put calls in the sample loop, or headings and values no longer
    // match.
    auto column = [&](bool on, const std::string& name, const std::string& unit) {
        if (!on)
            return;
        text += "," + name + " (" + unit + ")";
        if (realised)
            text += ",Realized " + name + " (" + unit + ")";
    };
    column(mag, "Magnitude", mu);
    column(phase, "Phase", pu);
    column(delay, "Delay", du);
    text += "\r\n";

    int count = ideal.GetSize();
    if (realised)
        count = std::min(count, realised->GetSize());
    // The column follows the unit shown, so an export on a V/V axis contains ratios, not dB.
    const int magSeries = s.MagnitudeInDb() ? PlotData::kMagnitudeDb : PlotData::kMagnitude;
    for (int i = 0; i < count; ++i) {
        text += FormatPrecision(ideal[PlotData::kFrequency].values[i], 5);
        auto put = [&](bool on, int series, double factor) {
            if (!on)
                return;
            // values is indexed directly, so each exported series needs a value for every sample
            // up to count.
            text += "," + FormatPrecision(ideal[series].values[i] * factor, 5);
            if (realised)
                text += "," + FormatPrecision((*realised)[series].values[i] * factor, 5);
        };
        put(mag, magSeries, 1.0);
        put(phase, PlotData::kPhase, degrees ? 180.0 / kPi : 1.0);
        put(delay, PlotData::kDelay, 1.0);
        text += "\r\n";
    }
    const FileResult written = WriteFileAtomically(path, text);
    if (written)
        return std::string();
    // A failure that carries no error number is still reported with a nonzero one.
    const int cause = written.errorNumber ? written.errorNumber : 5; // EIO
    return "Can't write to file " + path + ", error = " + std::to_string(unsigned(cause)) + "\n";
}
