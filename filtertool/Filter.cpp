/*
 * Turns filter requirements in Hz and dB into a transfer function and stores them as text
 * elements. The Set calls fill m_approximation, but the transfer function follows only when Design
 * runs: it estimates an order, builds a prototype for the chosen approximation and transforms it
 * to the wanted type. Stop band edges are not stored; they are derived from TransitionRatio, which
 * Design requires to be at least 1. Save writes the transfer function of a custom filter only, and
 * Load designs the other types again from their requirements.
 */
#include "filtertool/Filter.h"

#include "filtertool/Prototypes.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586;
const char* const kBadNumbers = "Frequency values must be greater than zero.  Pass band ripple and "
                                "stop band attenuation must be greater than or equal to zero.";
const char* const kRippleAboveAttenuation =
    "Pass band ripple must be less than stop band attenuation.";
const char* const kInvalidParameters = "Invalid Filter Parameters.";
} // namespace

// ---------------------------------------------------------------- ApproximationData

bool ApproximationData::Validate(bool repair) {
    bool ok = true;
    // A bad code is reset even without repair, unlike the numbers below; the result is false all
    // the same.
    if (FilterType < 0 || FilterType > 4) {
        FilterType = 0;
        ok = false;
    }
    if (FilterApproximationType < 0 || FilterApproximationType > 4) {
        FilterApproximationType = 0;
        ok = false;
    }
    auto check = [&](double& field, bool bad, double fallback) {
        if (bad) {
            ok = false;
            if (repair)
                field = fallback;
        }
    };
    // The conditions are negated comparisons so that not-a-number counts as bad too; a plain
    // CenterFreq <= 0 would let it pass.
    check(CenterFreq, !(CenterFreq > 0), 1000.0);
    check(PassBandRipple, !(PassBandRipple > 0), kDefaultRipple);
    check(TransitionRatio, !(TransitionRatio >= 1), 2.0);
    check(StopBandAttenuation, !(StopBandAttenuation > 0), 30.0);
    check(Bandwidth, !(Bandwidth > 0), 250.0);
    return ok;
}

std::string ApproximationData::Save(const std::string& name, bool) const {
    return "<" + name + ">\n" +
           FormatIntElement("FilterApproximationType", FilterApproximationType) +
           FormatIntElement("FilterType", FilterType) +
           FormatDoubleElement("CenterFreq", CenterFreq) +
           FormatDoubleElement("PassBandRipple", PassBandRipple) +
           FormatDoubleElement("TransitionRatio", TransitionRatio) +
           FormatDoubleElement("StopBandAttenuation", StopBandAttenuation) +
           FormatDoubleElement("Bandwidth", Bandwidth) +
           FormatDoubleElement("PassBandGain", PassBandGain) + "</" + name + ">\n";
}

// Reports bad numbers without replacing them, whereas codes out of range become 0. A false result
// therefore still leaves the fields filled, and Validate with repair can give the bad ones their
// defaults afterwards.
bool ApproximationData::Load(const std::string& text, bool state) {
    bool ok = XmlSerialize::Load(text, state);
    FilterApproximationType = ReadInt("FilterApproximationType", 0);
    FilterType = ReadInt("FilterType", 0);
    CenterFreq = ReadDouble("CenterFreq", 1000.0);
    PassBandRipple = ReadDouble("PassBandRipple", kDefaultRipple);
    TransitionRatio = ReadDouble("TransitionRatio", 2.0);
    StopBandAttenuation = ReadDouble("StopBandAttenuation", 30.0);
    Bandwidth = ReadDouble("Bandwidth", 250.0);
    PassBandGain = ReadDouble("PassBandGain", 0.0);
    if (FilterApproximationType < 0 || FilterApproximationType > 4) {
        FilterApproximationType = 0;
        ok = false;
    }
    if (FilterType < 0 || FilterType > 4) {
        FilterType = 0;
        ok = false;
    }
    if (!(Bandwidth > 0) || !(StopBandAttenuation > 0) || !(PassBandRipple > 0) ||
        !(CenterFreq > 0) || !(TransitionRatio >= 1))
        ok = false;
    return ok;
}

// Solves upper - lower = width with upper * lower = centre^2, taking the positive root. For centre
// 1000 and width 1500 the square root is 2500, so the upper edge is 2000 and the lower one 1000^2
// / 2000 = 500.
double BandEdgeFromCenter(double centre, double width) {
    return (width + std::sqrt(4.0 * centre * centre + width * width)) / 2.0;
}

// ---------------------------------------------------------------- Filter

Filter::Filter(const Filter& other) : XmlSerialize(other) {
    // The reference fields take their default initialisers here and so bind to this object's own
    // m_approximation; an implicit copy constructor would bind them to the other filter's fields.
    m_errorText = other.m_errorText;
    // Copying goes through the saved text, so a custom filter brings its transfer function along
    // while the other types are designed again here.
    Load(other.Save("Filter", false), false);
}

Filter& Filter::operator=(const Filter& other) {
    if (this != &other) {
        m_errorText = other.m_errorText;
        Load(other.Save("Filter", false), false);
    }
    return *this;
}

// Like the other plain setters below, stores the value unchecked and returns the old one. The
// transfer function stays as it was until Design runs again.
int Filter::SetApproximationType(int code) {
    return std::exchange(m_approximation.FilterApproximationType, code);
}

int Filter::SetFilterType(int code) {
    return std::exchange(m_approximation.FilterType, code);
}
double Filter::SetPassBandGain(double db) {
    return std::exchange(m_approximation.PassBandGain, db);
}
double Filter::SetCenterFreq(double hz) {
    return std::exchange(m_approximation.CenterFreq, hz);
}
double Filter::SetPassBandRipple(double db) {
    return std::exchange(m_approximation.PassBandRipple, db);
}

double Filter::SetStopBandAttenuation(double db) {
    return std::exchange(m_approximation.StopBandAttenuation, db);
}

// Keeps the corner and moves the edge by changing TransitionRatio; the old edge is returned. The
// quotient is turned round for a high pass, whose stop band lies below the corner: with a corner
// of 1000 Hz, an edge at 250 Hz gives 4, as does 4000 Hz for a low pass.
double Filter::SetStopBandFreq(double hz) {
    ApproximationData& a = m_approximation;
    if (a.FilterType == kHighPass) {
        double old = a.CenterFreq / a.TransitionRatio;
        a.TransitionRatio = a.CenterFreq / hz;
        return old;
    }
    double old = a.CenterFreq * a.TransitionRatio;
    a.TransitionRatio = hz / a.CenterFreq;
    return old;
}

double Filter::SetOuterBandwidth(double hz) {
    ApproximationData& a = m_approximation;
    double old = a.Bandwidth * a.TransitionRatio;
    a.TransitionRatio = hz / a.Bandwidth;
    return old;
}

double Filter::SetInnerBandwidth(double hz) {
    ApproximationData& a = m_approximation;
    // The outer width is read before either field changes, so that a band filter keeps it while
    // the inner one moves: from 250 with ratio 4, a new inner width of 500 gives ratio 1000 / 500
    // = 2.
    double outer = GetOuterBandwidth();
    a.TransitionRatio = outer / hz;
    return std::exchange(a.Bandwidth, hz);
}

// Returns 0 for the band types and custom filters, which have no single stop band edge here.
double Filter::GetStopBandFreq() const {
    const ApproximationData& a = m_approximation;
    if (a.FilterType == kLowPass)
        return a.CenterFreq * a.TransitionRatio;
    if (a.FilterType == kHighPass)
        return a.CenterFreq / a.TransitionRatio;
    return 0.0;
}

double Filter::GetInnerBandwidth() const {
    const ApproximationData& a = m_approximation;
    return (a.FilterType == kBandPass || a.FilterType == kBandStop) ? a.Bandwidth : 0.0;
}

double Filter::GetOuterBandwidth() const {
    const ApproximationData& a = m_approximation;
    return (a.FilterType == kBandPass || a.FilterType == kBandStop)
               ? a.Bandwidth * a.TransitionRatio
               : 0.0;
}

std::pair<double, double> Filter::GetBandwidths() const {
    return {m_approximation.Bandwidth, m_approximation.Bandwidth * m_approximation.TransitionRatio};
}

std::pair<double, double> Filter::GetBandwidthsReversed() const {
    return {m_approximation.Bandwidth * m_approximation.TransitionRatio, m_approximation.Bandwidth};
}

// The inner edges belong to Bandwidth, the outer ones to Bandwidth * TransitionRatio. A band pass
// thus passes between the inner edges, while a band stop blocks between them.
double Filter::GetUpperInnerEdge() const {
    return BandEdgeFromCenter(m_approximation.CenterFreq, m_approximation.Bandwidth);
}

// The lower edge is the upper one minus the width; it is taken as centre^2 / upper, the same
// number, which keeps its digits when the width is much larger than the centre.
double Filter::GetLowerInnerEdge() const {
    return m_approximation.CenterFreq * m_approximation.CenterFreq / GetUpperInnerEdge();
}

double Filter::GetUpperOuterEdge() const {
    return BandEdgeFromCenter(m_approximation.CenterFreq,
                              m_approximation.Bandwidth * m_approximation.TransitionRatio);
}

double Filter::GetLowerOuterEdge() const {
    return m_approximation.CenterFreq * m_approximation.CenterFreq / GetUpperOuterEdge();
}

namespace {
bool NumbersOk(std::initializer_list<double> positive, double ap, double as) {
    for (double v : positive)
        if (!(v > 0))
            return false;
    return ap >= 0 && as >= 0;
}
} // namespace

namespace {
// A condition of a Set call and the text shown when it does not hold.
struct Condition {
    bool holds;
    const char* failure;
};

// The text of the first condition that does not hold, in the order given;
// null when they all hold.
const char* FirstFailure(std::initializer_list<Condition> conditions) {
    // The caller has already evaluated all conditions, so the order decides only which message
    // wins: a frequency of 0 is reported before any comparison of edges.
    for (const Condition& c : conditions)
        if (!c.holds)
            return c.failure;
    return nullptr;
}

// Leaves Bandwidth and PassBandGain alone. Design requires a positive Bandwidth for low and high
// pass too, so the value already there still counts.
void SetCommon(ApproximationData& a, int type, double centre, double ap, double as, double ratio) {
    a.FilterType = type;
    a.CenterFreq = centre;
    a.PassBandRipple = ap;
    a.StopBandAttenuation = as;
    a.TransitionRatio = ratio;
}
} // namespace

// On failure only the error text changes and the earlier requirements stay. On success they are
// stored but not yet designed: fc 1000 and fs 4000 give a ratio of 4.
bool Filter::SetLowPass(double fc, double ap, double fs, double as) {
    if (const char* failure =
            FirstFailure({{NumbersOk({fc, fs}, ap, as), kBadNumbers},
                          {fc < fs, "Corner frequency must be less than stop band frequency."},
                          {ap < as, kRippleAboveAttenuation}})) {
        m_errorText = failure;
        return false;
    }
    SetCommon(m_approximation, kLowPass, fc, ap, as, fs / fc);
    return true;
}

bool Filter::SetHighPass(double fc, double ap, double fs, double as) {
    if (const char* failure =
            FirstFailure({{NumbersOk({fc, fs}, ap, as), kBadNumbers},
                          {fc > fs, "Corner frequency must be greater than stop band frequency."},
                          {ap < as, kRippleAboveAttenuation}})) {
        m_errorText = failure;
        return false;
    }
    SetCommon(m_approximation, kHighPass, fc, ap, as, fc / fs);
    return true;
}

bool Filter::SetBandPass(double centre, double passWidth, double ap, double stopWidth, double as) {
    if (const char* failure = FirstFailure(
            {{NumbersOk({centre, passWidth, stopWidth}, ap, as), kBadNumbers},
             {ap < as, kRippleAboveAttenuation},
             {passWidth < stopWidth, "Pass band width must be less than stop band width."}})) {
        m_errorText = failure;
        return false;
    }
    SetCommon(m_approximation, kBandPass, centre, ap, as, stopWidth / passWidth);
    m_approximation.Bandwidth = passWidth;
    return true;
}

// The stop band is the narrower one here, so it becomes Bandwidth: a pass width of 1000 and a stop
// width of 250 store Bandwidth 250 and ratio 4. DesignWithOrder relies on this when it picks
// bandStopWidth.
bool Filter::SetBandStop(double centre, double passWidth, double ap, double stopWidth, double as) {
    if (const char* failure = FirstFailure(
            {{NumbersOk({centre, passWidth, stopWidth}, ap, as), kBadNumbers},
             {ap < as, kRippleAboveAttenuation},
             {passWidth > stopWidth, "Pass band width must be greater than stop band width."}})) {
        m_errorText = failure;
        return false;
    }
    SetCommon(m_approximation, kBandStop, centre, ap, as, passWidth / stopWidth);
    m_approximation.Bandwidth = stopWidth;
    return true;
}

// Marks the filter as custom, after which Design refuses to run and so cannot overwrite the
// assigned function. The returned reference is to the filter's own member.
TransferFunction& Filter::SetCustomTransferFunction(const TransferFunction& tf) {
    m_approximation.FilterType = kCustom;
    m_transferFunction.Assign(tf);
    return m_transferFunction;
}

// Resets a bad code to 0 and still returns false: the call that finds it fails, while the next one
// sees a valid code.
bool Filter::CheckCodes() {
    bool ok = true;
    if (m_approximation.FilterType < 0 || m_approximation.FilterType > 4) {
        m_approximation.FilterType = 0;
        ok = false;
    }
    if (m_approximation.FilterApproximationType < 0 ||
        m_approximation.FilterApproximationType > 4) {
        m_approximation.FilterApproximationType = 0;
        ok = false;
    }
    return ok;
}

int Filter::EstimateOrder(int approximation, double wp, double ws) const {
    const ApproximationData& a = m_approximation;
    switch (approximation) {
    case kButterworth:
        return EstimateButterworthOrder(a.PassBandRipple, wp, a.StopBandAttenuation, ws);
    case kChebyshev:
        return EstimateChebyshevOrder(a.PassBandRipple, wp, a.StopBandAttenuation, ws);
    case kInverseChebyshev:
        return EstimateInverseChebyshevOrder(a.PassBandRipple, wp, a.StopBandAttenuation, ws);
    case kElliptic:
        return EstimateEllipticOrder(a.PassBandRipple, wp, a.StopBandAttenuation, ws);
    case kBessel: {
        int n =
            EstimateBesselOrder(a.PassBandRipple, wp, a.StopBandAttenuation, ws, kMaxBesselOrder);
        // A negative estimate is replaced by the highest permitted order, so a Bessel filter is
        // designed with order 16 instead of being refused.
        return n < 0 ? kMaxBesselOrder : n;
    }
    default:
        return 0;
    }
}

// The band transforms double the order, so a band type may use only half the poles: 1000 instead
// of 2000. Bessel stays at 16 either way.
int Filter::MaxPrototypeOrder(int approximation) const {
    bool band = m_approximation.FilterType == kBandPass || m_approximation.FilterType == kBandStop;
    int most = band ? kMaxPoles / 2 : kMaxPoles;
    return approximation == kBessel ? std::min(most, kMaxBesselOrder) : most;
}

namespace {
// Infinite or not-a-number values (from a damaged file) design nothing sensible.
bool NumbersFinite(const ApproximationData& a) {
    // The > 0 tests of the callers let infinity through, so they need this as well; it is also
    // their only check of PassBandGain.
    return std::isfinite(a.CenterFreq) && std::isfinite(a.PassBandRipple) &&
           std::isfinite(a.TransitionRatio) && std::isfinite(a.StopBandAttenuation) &&
           std::isfinite(a.Bandwidth) && std::isfinite(a.PassBandGain);
}
} // namespace

// Uses the filter's requirements with the approximation passed in, so approximations can be
// compared without designing. It is not const because CheckCodes may reset a code. For a band type
// the result counts poles, not the prototype order that DesignWithOrder takes: an order of 5 gives
// 10.
int Filter::GetPoleCount(int approximation) {
    bool codesOk = CheckCodes() && NumbersFinite(m_approximation);
    const ApproximationData& a = m_approximation;
    if (!codesOk || !(a.Bandwidth > 0) || !(a.StopBandAttenuation > 0) ||
        !(a.TransitionRatio >= 1) || !(a.PassBandRipple > 0) || !(a.CenterFreq > 0) ||
        a.FilterType == kCustom)
        return -1;
    // No approximation meets a stop band that is not below the ripple.
    if (!(a.StopBandAttenuation > a.PassBandRipple))
        return -1;
    bool band = a.FilterType == kBandPass || a.FilterType == kBandStop;
    double wp = kTwoPi * (band ? a.Bandwidth : a.CenterFreq);
    double ws = wp * a.TransitionRatio;
    int n = EstimateOrder(approximation, wp, ws);
    if (n < 0 || n > MaxPrototypeOrder(approximation))
        return -1;
    return band ? 2 * n : n;
}

bool Filter::Design() {
    return DesignWithOrder(-1);
}

// Every refusal returns before the first Assign, so a failed design leaves the previous transfer
// function in place. After that the prototype is built in m_transferFunction and transformed
// there.
bool Filter::DesignWithOrder(int order) {
    bool codesOk = CheckCodes() && NumbersFinite(m_approximation);
    const ApproximationData& a = m_approximation;
    if (!codesOk || !(a.CenterFreq > 0) || !(a.PassBandRipple > 0) || !(a.TransitionRatio >= 1) ||
        !(a.StopBandAttenuation > 0) || !(a.Bandwidth > 0)) {
        m_errorText = kInvalidParameters;
        return false;
    }
    if (a.FilterType == kCustom) {
        m_errorText = "Custom Filter - Cannot create transfer function.";
        return false;
    }
    // A flat "filter" that meets nothing is not a design.
    if (!(a.StopBandAttenuation > a.PassBandRipple)) {
        m_errorText = kRippleAboveAttenuation;
        return false;
    }
    const double fc = a.CenterFreq, ap = a.PassBandRipple, r = a.TransitionRatio,
                 as = a.StopBandAttenuation, b = a.Bandwidth, g = a.PassBandGain;
    const bool band = a.FilterType == kBandPass || a.FilterType == kBandStop;
    const double wp = band ? kTwoPi * r : kTwoPi * fc; // only ws/wp = R matters
    const double ws = wp * r;

    // These defaults refer to the pass band edge: the corner itself, Bandwidth for a band pass,
    // and the outer width for a band stop, whose Bandwidth is the stop width.
    double lowPassCorner = kTwoPi * fc, highPassCorner = kTwoPi * fc, centre = kTwoPi * fc;
    double bandPassWidth = kTwoPi * b, bandStopWidth = kTwoPi * b * r;

    int n = order >= 1 ? order : EstimateOrder(a.FilterApproximationType, wp, ws);
    // The elliptic prototype refuses orders above its estimate; an explicit order above it
    // asks for the attenuation that order reaches. Where even that attenuation leaves the
    // range of doubles, the order cannot be built.
    double ellipticAs = as;
    bool ellipticBeyondRange = false;
    if (order >= 1 && a.FilterApproximationType == kElliptic &&
        EstimateEllipticOrder(ap, wp, as, ws) < n) {
        ellipticAs = EllipticAttenuationOfOrder(n, ap, wp, ws);
        ellipticBeyondRange = !(EstimateEllipticOrder(ap, wp, ellipticAs, ws) >= n);
    }
    // R = 1 asks for an infinite order; see MaxPrototypeOrder for the other limits.
    if (n < 0 || n > MaxPrototypeOrder(a.FilterApproximationType) || ellipticBeyondRange) {
        m_errorText = kInvalidParameters;
        return false;
    }
    switch (a.FilterApproximationType) {
    case kButterworth:
        m_transferFunction.Assign(ButterworthTransferFunction(n, ap));
        break;
    case kChebyshev:
        m_transferFunction.Assign(ChebyshevTransferFunction(n, ap));
        break;
    case kInverseChebyshev:
        m_transferFunction.Assign(InverseChebyshevTransferFunction(n, as));
        // This prototype is built from the stop band attenuation, so the corners move to the stop
        // band edge: for 1000 Hz and ratio 4, to 4000 Hz for a low pass and 250 Hz for a high
        // pass. The two band widths swap their values likewise.
        lowPassCorner = kTwoPi * fc * r;
        highPassCorner = kTwoPi * fc / r;
        bandPassWidth = kTwoPi * b * r;
        bandStopWidth = kTwoPi * b;
        break;
    case kElliptic:
        m_transferFunction.Assign(EllipticTransferFunction(n, ap, ellipticAs, wp, ws, 10));
        // The elliptic reference is the geometric mean of both edges: for 1000 Hz and ratio 4,
        // 2000 Hz for a low pass and 500 Hz for a high pass. With a Bandwidth of 250 both widths
        // become 500.
        lowPassCorner = kTwoPi * fc * std::sqrt(r);
        highPassCorner = kTwoPi * fc / std::sqrt(r);
        bandPassWidth = bandStopWidth = kTwoPi * std::sqrt(b * b * r);
        break;
    case kBessel:
        m_transferFunction.Assign(BesselTransferFunction(n, false, ap));
        break;
    }
    switch (a.FilterType) {
    case kLowPass:
        m_transferFunction.LowPassTransform(lowPassCorner, g);
        break;
    case kHighPass:
        m_transferFunction.HighPassTransform(highPassCorner, g);
        break;
    case kBandPass:
        m_transferFunction.BandPassTransform(centre, bandPassWidth, g);
        break;
    case kBandStop:
        m_transferFunction.BandStopTransform(centre, bandStopWidth, g);
        break;
    }
    m_transferFunction.BalanceSectionGains();
    return true;
}

std::string Filter::Save(const std::string& name, bool state) const {
    std::string text = "<" + name + ">\n" + m_approximation.Save("ApproximationData", state);
    if (m_approximation.FilterType == kCustom)
        text += m_transferFunction.Save("TransferFunction", state);
    return text + "</" + name + ">\n";
}

// The requirements come first, because the type read there decides whether the transfer function
// is read or designed. A failure in one step does not stop the next, so a false result can leave a
// partly loaded filter.
bool Filter::Load(const std::string& text, bool state) {
    bool ok = XmlSerialize::Load(text, state);
    std::string approximation = GetElementText("ApproximationData");
    std::string transfer = GetElementText("TransferFunction");
    if (!m_approximation.Load(approximation, state))
        ok = false;
    if (m_approximation.FilterType == kCustom) {
        if (!m_transferFunction.Load(transfer, state))
            ok = false;
    } else if (!Design()) {
        ok = false;
    }
    return ok;
}
