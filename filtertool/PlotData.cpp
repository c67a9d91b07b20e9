/*
 * Samples a transfer function over a frequency range and keeps a flat, editable list of its roots
 * for the plot. A sweep fills five equally long series sample by sample, and each store updates
 * the extremes that the frequency lookup later reads. The root set holds poles and zeros in
 * parallel arrays sharing one index, along with the mark rectangles that hit tests search. Moving
 * a root rewrites its section first and then patches the arrays in place, so Rebuild is needed
 * when the transfer function changes by other means.
 */
#include "filtertool/PlotData.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
// A phase step at least this large between two samples is a wrap-around.
constexpr double kWrapStep = 2.827433388230814; // 0.9 pi

void CheckIndex(bool ok, const char* what) {
    if (!ok)
        throw InvalidArgumentError(std::string("Plot data: ") + what + " index out of range.");
}

// Left and top edges are inside, right and bottom edges outside, so an empty rectangle contains no
// point and two marks side by side do not both claim their common edge.
bool Contains(const IRect& r, long x, long y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The real polynomial with these roots (leading coefficient 1), stored with order 2:
// a conjugate pair gives s^2 - 2 Re z s + |z|^2, two real roots (s - a)(s - b).
Polynomial PolyOfRoots(const Complex* roots, int count) {
    // Without roots the product is the constant 1. The roots -3+4j and -3-4j have the sum -6 and
    // the product 25, giving s^2 + 6s + 25.
    Polynomial p(0.0, 0.0, 1.0);
    if (count == 1) {
        p = Polynomial(0.0, 1.0, -roots[0].real());
    } else if (count == 2) {
        const Complex a = roots[0], b = roots[1];
        p = Polynomial(1.0, -(a + b).real(), (a * b).real());
    }
    return p;
}

} // namespace

// ---------------------------------------------------------------- PlotSeries

void PlotSeries::SetSize(int count) {
    maxIndex = minIndex = -1;
    values.assign(std::max(0, count), 0.0);
    values.shrink_to_fit();
}

void PlotSeries::SetAt(int index, double value) {
    CheckIndex(index >= 0 && index < GetSize(), "sample");
    // The first store after SetSize seeds both extremes. Comparing with the initial zeros instead
    // would give the samples 5, 7, 6 a minimum of 0.
    if (minIndex == -1) {
        minIndex = maxIndex = index;
    } else {
        if (values[minIndex] > value)
            minIndex = index;
        if (values[maxIndex] < value)
            maxIndex = index;
    }
    values[index] = value;
}

double PlotSeries::At(int index) const {
    CheckIndex(index >= 0 && index < GetSize(), "sample");
    return values[index];
}

// ---------------------------------------------------------------- PlotData

void PlotData::Compute(const TransferFunction& tf, double fStart, double fStop, int count,
                       bool log, bool wrapPhase) {
    // Sample 0 takes its delay from sample 1, so two samples are the least that work. The check
    // throws before any series is resized.
    CheckIndex(count >= 2, "sweep size");
    logSweep = log;
    for (PlotSeries& s : series)
        s.SetSize(count);
    // For a logarithmic sweep a and step are in decades: 10 Hz to 1000 Hz in 4 samples gives a =
    // 1, step = 0.5 and samples near 10, 31.6, 100 and 316 Hz. Both limits must then be above 0,
    // where log10 is finite.
    const double a = log ? std::log10(fStart) : fStart;
    const double span = (log ? std::log10(fStop) : fStop) - a;
    const double step = span / count;
    double previousDelay = 0.0;
    for (int i = 0; i < count; ++i) {
        const double f = log ? std::pow(10.0, a + i * step) : fStart + i * step;
        const double w = kTwoPi * f;
        const double magnitude = std::abs(tf.Evaluate(w)); // hypot: no intermediate overflow
        series[kFrequency].SetAt(i, f);
        series[kMagnitude].SetAt(i, magnitude);
        // A magnitude of 0 gives minus infinity here, which can become the minimum of the series.
        series[kMagnitudeDb].SetAt(i, 20.0 * std::log10(magnitude));
        series[kPhase].SetAt(i, tf.GetPhase(w, true, wrapPhase));
        if (i >= 1) {
            // The delay is a backward difference: a phase falling by 0.0628 rad over 10 Hz gives
            // about 1 ms. A wrap jumps by nearly 2 pi and would show as a false spike, so the
            // previous delay is carried on, or 0 if the very first step wraps.
            const double dphi = series[kPhase].values[i] - series[kPhase].values[i - 1];
            const double df = f - series[kFrequency].values[i - 1];
            double delay = previousDelay;
            if (std::fabs(dphi) < kWrapStep)
                delay = -dphi / (kTwoPi * df);
            series[kDelay].SetAt(i, delay);
            previousDelay = delay;
        }
    }
    // This value is already in the series, so storing it again leaves the extremes where they are.
    series[kDelay].SetAt(0, series[kDelay].values[1]);
}

// Relies on the frequencies rising through the sweep, which makes minIndex the first sample and
// maxIndex the last.
int PlotData::FrequencyToIndex(double f) const {
    const PlotSeries& fs = series[kFrequency];
    const int n = fs.GetSize();
    if (n == 0)
        return -1;
    const double fmin = fs.Min(), fmax = fs.Max();
    if (f < fmin)
        return fs.minIndex;
    if (f >= fmax)
        return fs.maxIndex;
    // The range between the lowest and highest sample is cut into n equal bins, equal in decades
    // for a logarithmic sweep. Samples at 0, 10, 20 and 30 Hz make bins of 7.5 Hz, so 20 Hz gives
    // 2.67 and index 2.
    double index;
    if (logSweep)
        index = (std::log10(f) - std::log10(fmin)) / ((std::log10(fmax) - std::log10(fmin)) / n);
    else
        index = (f - fmin) / ((fmax - fmin) / n);
    // Not finite for a NaN frequency: the first sample.
    if (!std::isfinite(index))
        return fs.minIndex;
    // Converting a value that is not finite to int is undefined, so the test above has to come
    // first.
    return std::min(n - 1, std::max(0, int(index)));
}

// ---------------------------------------------------------------- PoleZeroSet

void PoleZeroSet::SetTransferFunction(TransferFunction* tf) {
    // Null is accepted and leaves the set empty.
    m_tf = tf;
    Rebuild();
}

// Earlier root indexes are void after this, and the rectangles stay empty until they are stored
// again, so hit tests find nothing in between.
void PoleZeroSet::Rebuild() {
    m_sectionFirstPole.clear();
    m_sectionFirstZero.clear();
    m_poleRects.clear();
    m_zeroRects.clear();
    m_poleSection.clear();
    m_zeroSection.clear();
    m_poles.clear();
    m_zeros.clear();
    if (!m_tf)
        return;
    const int sections = m_tf->GetSectionCount();
    m_poles.reserve(2 * sections);
    m_zeros.reserve(2 * sections);
    for (int i = 0; i < sections; ++i) {
        const Biquad& b = m_tf->GetBiquad(i);
        Complex roots[2];
        const int np = std::max(0, b.GetPoles(roots, 2));
        // Read before the section's poles are appended, so the count is the index of its first
        // pole. Sections with 2, 0 and 1 poles give 0, -1 and 2 here, and 0, 0, 2 in
        // m_poleSection.
        m_sectionFirstPole.push_back(np > 0 ? GetPoleCount() : -1);
        for (int k = 0; k < np; ++k) {
            m_poleSection.push_back(i);
            m_poleRects.push_back(IRect{});
            m_poles.push_back(roots[k]);
        }
        const int nz = std::max(0, b.GetZeros(roots, 2));
        m_sectionFirstZero.push_back(nz > 0 ? GetZeroCount() : -1);
        for (int k = 0; k < nz; ++k) {
            m_zeroSection.push_back(i);
            m_zeroRects.push_back(IRect{});
            m_zeros.push_back(roots[k]);
        }
    }
}

int PoleZeroSet::GetPoleSection(int index) const {
    CheckIndex(index >= 0 && index < GetPoleCount(), "pole");
    return m_poleSection[index];
}

int PoleZeroSet::GetZeroSection(int index) const {
    CheckIndex(index >= 0 && index < GetZeroCount(), "zero");
    return m_zeroSection[index];
}

void PoleZeroSet::SetPoleRect(int index, const IRect& r) {
    if (index >= 0 && index < GetPoleCount())
        m_poleRects[index] = r;
}

void PoleZeroSet::SetZeroRect(int index, const IRect& r) {
    if (index >= 0 && index < GetZeroCount())
        m_zeroRects[index] = r;
}

IRect PoleZeroSet::GetPoleRect(int index) const {
    return index >= 0 && index < GetPoleCount() ? m_poleRects[index] : IRect{};
}

IRect PoleZeroSet::GetZeroRect(int index) const {
    return index >= 0 && index < GetZeroCount() ? m_zeroRects[index] : IRect{};
}

int PoleZeroSet::HitTestPole(long x, long y, int start) const {
    for (int i = std::max(0, start); i < GetPoleCount(); ++i)
        if (Contains(m_poleRects[i], x, y))
            return i;
    return -1;
}

int PoleZeroSet::HitTestZero(long x, long y, int start) const {
    for (int i = std::max(0, start); i < GetZeroCount(); ++i)
        if (Contains(m_zeroRects[i], x, y))
            return i;
    return -1;
}

// Rebuilds the section from its roots with its gain kept.
void PoleZeroSet::Rewrite(int section, const Complex* zeros, int zeroCount, const Complex* poles,
                          int poleCount) {
    Biquad& b = m_tf->GetBiquad(section);
    // The gain has to be read before the polynomials are replaced, because PolyOfRoots knows only
    // the roots and sets the leading coefficient to 1.
    const double gain = b.GetGain();
    b.NumeratorRef().Assign(PolyOfRoots(zeros, zeroCount));
    b.DenominatorRef().Assign(PolyOfRoots(poles, poleCount));
    b.SetGain(gain);
}

bool PoleZeroSet::MoveZero(int index, double im) {
    if (std::fabs(im) < 0.001)
        im = 0.0;
    // Every refusal comes before Rewrite, so false means that neither the section nor the arrays
    // have changed.
    if (!m_tf || index < 0 || index >= GetZeroCount())
        return false;
    const int s = m_zeroSection[index];
    const Biquad& b = m_tf->GetBiquad(s);
    Complex poles[2], zeros[2];
    const int np = std::max(0, b.GetPoles(poles, 2));
    const int nz = std::max(0, b.GetZeros(zeros, 2));
    Complex moved[2] = {Complex(0.0, im), Complex(0.0, -im)};
    // A root off the real axis needs its conjugate to keep the coefficients real, so a section
    // with a single zero accepts only im = 0.
    if (im != 0.0 && nz != 2)
        return false;
    if (np < nz)
        return false;
    Rewrite(s, moved, nz, poles, np);
    m_zeros[index] = moved[0];
    if (nz == 2) {
        // The partner is the other zero of the same section: if the section starts at 4, moving 5
        // updates 4. The moved index keeps the requested sign of im, so a drag stays with the same
        // mark.
        const int other = index == m_sectionFirstZero[s] ? index + 1 : index - 1;
        m_zeros[other] = moved[1];
    }
    return true;
}

bool PoleZeroSet::MovePole(int index, double re, double im) {
    // A pole dragged to re = 5 lands at -1e-10, just left of the imaginary axis.
    if (re > -1e-10)
        re = -1e-10;
    if (std::fabs(im) < 0.001)
        im = 0.0;
    if (!m_tf || index < 0 || index >= GetPoleCount())
        return false;
    const int s = m_poleSection[index];
    const Biquad& b = m_tf->GetBiquad(s);
    Complex poles[2], zeros[2];
    const int np = std::max(0, b.GetPoles(poles, 2));
    const int nz = std::max(0, b.GetZeros(zeros, 2));
    // With im = 0 both poles of a two-pole section land on re as a double pole.
    Complex moved[2] = {Complex(re, im), Complex(re, -im)};
    if (im != 0.0 && np != 2)
        return false;
    if (np < nz)
        return false;
    Rewrite(s, zeros, nz, moved, np);
    m_poles[index] = moved[0];
    if (np == 2) {
        const int other = index == m_sectionFirstPole[s] ? index + 1 : index - 1;
        m_poles[other] = moved[1];
    }
    return true;
}
