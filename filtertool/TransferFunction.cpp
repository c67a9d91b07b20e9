#include "filtertool/TransferFunction.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegrees = 57.29577951308232;

// The two HTML tables of the report, built once.
const std::string& SectionTable() {
    static const std::string text = std::string("<table class=txfunc>\n") +
                                    "<tr><td class=numerator>%s</td></tr>\n" +
                                    "<tr><td><hr class=seperator></td></tr>\n" +
                                    "<tr><td class=denominator>%s</td></tr>\n" + "</table>\n";
    return text;
}

const std::string& MultiplyTable() {
    static const std::string text = std::string("<table class=txfunc>\n") +
                                    "<tr><td class=numerator>&nbsp;</td></tr>\n" +
                                    "<tr><td class=multiply>&nbsp;*&nbsp;</td></tr>\n" +
                                    "<tr><td class=denominator>&nbsp;</td></tr>\n" + "</table>\n";
    return text;
}
} // namespace

TransferFunction::TransferFunction() {
    m_sections.push_back(std::make_unique<Biquad>());
}

TransferFunction::TransferFunction(std::unique_ptr<Biquad> section) {
    m_sections.push_back(std::move(section));
}

TransferFunction::TransferFunction(std::vector<std::unique_ptr<Biquad>> sections)
    : m_sections(std::move(sections)) {}

TransferFunction::TransferFunction(const TransferFunction& other) : XmlSerialize(other) {
    Assign(other);
}

TransferFunction& TransferFunction::operator=(const TransferFunction& other) {
    if (this != &other) {
        XmlSerialize::operator=(other);
        Assign(other);
    }
    return *this;
}

void TransferFunction::Assign(const TransferFunction& other) {
    if (this == &other)
        return;
    std::vector<std::unique_ptr<Biquad>> copies;
    copies.reserve(other.m_sections.size());
    for (const auto& s : other.m_sections) {
        auto copy = s->CreateNew();
        copy->NumeratorRef().Assign(s->Numerator());
        copy->DenominatorRef().Assign(s->Denominator());
        copies.push_back(std::move(copy));
    }
    m_sections = std::move(copies);
}

void TransferFunction::CheckIndex(int index) const {
    if (index < 0 || index >= GetSectionCount())
        throw InvalidArgumentError("Section " + std::to_string(index) + " does not exist (" +
                                   std::to_string(GetSectionCount()) + " sections).");
}

int TransferFunction::AddSection(std::unique_ptr<Biquad> section) {
    m_sections.push_back(std::move(section));
    return GetSectionCount() - 1;
}

int TransferFunction::InsertSection(std::unique_ptr<Biquad> section, int index) {
    if (index >= 0 && index < GetSectionCount()) {
        m_sections.insert(m_sections.begin() + index, std::move(section));
        return index;
    }
    return AddSection(std::move(section));
}

void TransferFunction::RemoveSection(int index) {
    CheckIndex(index);
    m_sections.erase(m_sections.begin() + index);
}

Biquad& TransferFunction::GetBiquad(int index) {
    CheckIndex(index);
    return *m_sections[index];
}

const Biquad& TransferFunction::GetBiquad(int index) const {
    CheckIndex(index);
    return *m_sections[index];
}

namespace {
// The product of the section responses at w as mantissa * 2^exponent. A design of hundreds of
// sections has partial products beyond the range of doubles (the high-Q sections come first
// and each peaks near the pass band; deep in the stop band every section attenuates). The
// plain product is taken first: a partial product that overflowed stays infinite or not a
// number, and one that underflowed could only come back to 2^-600 through thousands of dB of
// gain, so a product within [2^-600, 2^600] is exact. Otherwise the product is taken again
// with the mantissa brought back near 1 every few sections; scaling by powers of two is exact.
inline Complex Rescaled(Complex h, int& exponent) {
    double a = std::max(std::fabs(h.real()), std::fabs(h.imag()));
    if ((a > 0x1p-64 && a < 0x1p64) || !(a > 0.0) || !std::isfinite(a))
        return h; // in range, or zero, infinite or not a number: nothing to scale
    int k = 0;
    std::frexp(a, &k);
    exponent += k;
    return Complex(std::ldexp(h.real(), -k), std::ldexp(h.imag(), -k));
}

// Eight sections between checks: after a check the mantissa is below 2^64, and eight
// responses of up to 2^110 each still leave the product in range.
constexpr size_t kSectionsPerCheck = 8;

template <typename Sections> Complex ProductAt(const Sections& sections, double w, int& exponent) {
    exponent = 0;
    Complex h(1.0, 0.0);
    for (const auto& s : sections)
        h *= s->Response(w);
    double a = std::max(std::fabs(h.real()), std::fabs(h.imag()));
    if (a > 0x1p-600 && a < 0x1p600)
        return h;
    h = Complex(1.0, 0.0);
    int e = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        h *= sections[i]->Response(w);
        if ((i + 1) % kSectionsPerCheck == 0)
            h = Rescaled(h, e);
    }
    h = Rescaled(h, e);
    exponent = e;
    return h;
}

double Scale(double x, int exponent) {
    return exponent == 0 ? x : std::ldexp(x, exponent);
}
} // namespace

Complex TransferFunction::Evaluate(double w) const {
    int e = 0;
    Complex h = ProductAt(m_sections, w, e);
    return Complex(Scale(h.real(), e), Scale(h.imag(), e));
}

// In decibels from the scaled product, so that a deep stop band or a large gain of a long
// cascade keeps its value where |H| itself is beyond the range of doubles.
double TransferFunction::Magnitude(double w, bool inDecibels) const {
    int e = 0;
    double a = std::abs(ProductAt(m_sections, w, e));
    double m = Scale(a, e);
    if (!inDecibels)
        return m;
    if (e == 0 || (std::isnormal(m) && std::isfinite(m)))
        return 20.0 * std::log10(m);
    return 20.0 * (std::log10(a) + e * 0.30102999566398120);
}

double TransferFunction::Phase(double w, bool inRadians, bool wholeProduct) const {
    double a = 0.0;
    if (wholeProduct) {
        int e = 0;
        Complex h = ProductAt(m_sections, w, e); // the angle ignores the power of two
        a = std::atan2(h.imag(), h.real());
    } else {
        for (const auto& s : m_sections)
            a += s->Phase(w, true);
    }
    return inRadians ? a : a * kDegrees;
}

double TransferFunction::GetLowestNaturalFrequency(bool inHertz) const {
    double lowest = 0.0;
    for (const auto& s : m_sections) {
        if (!s->IsStable() || s->IsConstant())
            continue;
        double w0 = s->GetNaturalFrequency();
        if (lowest == 0.0 || w0 < lowest)
            lowest = w0;
    }
    return inHertz ? lowest / kTwoPi : lowest;
}

double TransferFunction::GetHighestNaturalFrequency(bool inHertz) const {
    double highest = 0.0;
    for (const auto& s : m_sections) {
        if (!s->IsStable())
            continue;
        double w0 = s->GetNaturalFrequency();
        if (highest == 0.0 || w0 > highest)
            highest = w0;
    }
    return inHertz ? highest / kTwoPi : highest;
}

std::string TransferFunction::ToString(bool normalized, bool poleZero, bool richText,
                                       const std::vector<TxFuncHighlightInfo>& highlights,
                                       bool html) const {
    std::string numLine, dashLine, denLine, htmlText;
    for (int i = 0; i < GetSectionCount(); ++i) {
        const Biquad& s = *m_sections[i];
        std::string n = s.NumeratorToString(normalized, poleZero);
        std::string d = s.DenominatorToString(normalized, poleZero);
        size_t width = std::max(n.size(), d.size());
        auto pad = [width](const std::string& t) {
            size_t front = (width - t.size()) / 2;
            return std::string(front, ' ') + t + std::string(width - t.size() - front, ' ');
        };
        n = pad(n);
        d = pad(d);
        std::string dashes(width, '-');
        std::string prefix, suffix;
        for (const auto& h : highlights) {
            if (h.index == i) {
                prefix = h.prefix;
                suffix = h.suffix;
                break;
            }
        }
        if (html) {
            if (i > 0)
                htmlText += MultiplyTable();
            std::string table = SectionTable();
            size_t first = table.find("%s");
            table.replace(first, 2, prefix + n + suffix);
            size_t second = table.find("%s", first + prefix.size() + n.size() + suffix.size());
            table.replace(second, 2, prefix + d + suffix);
            htmlText += table;
        } else {
            if (i > 0) {
                numLine += "   ";
                denLine += "   ";
                dashLine += " * ";
            }
            numLine += prefix + n + suffix;
            dashLine += prefix + dashes + suffix;
            denLine += prefix + d + suffix;
        }
    }
    if (html) {
        std::string out;
        for (char c : htmlText) {
            if (c == '*')
                out += "&#8729;";
            else
                out += c;
        }
        return out;
    }
    const char* end = richText ? "\\par\n" : "\n";
    return numLine + end + dashLine + end + denLine + end;
}

// ---------------------------------------------------------------- transformations

void TransferFunction::SpreadGain(double gainDb) {
    if (m_sections.empty())
        return;
    double g = std::pow(std::pow(10.0, gainDb / 20.0), 1.0 / double(m_sections.size()));
    for (auto& s : m_sections)
        s->NumeratorRef().Scale(g);
}

namespace {
void LowPassPoly(Polynomial& p, bool second, double wc) {
    if (second) {
        p.CoefficientRef(1) *= wc;
        p.CoefficientRef(0) *= wc * wc;
    } else {
        p.CoefficientRef(0) *= wc;
    }
}

void HighPassPoly(Polynomial& p, bool second, double wc) {
    double p0 = p.Coefficient(0), p1 = p.Coefficient(1), p2 = p.Coefficient(2);
    if (second)
        p = Polynomial(p0, p1 * wc, p2 * wc * wc);
    else
        p = Polynomial(0.0, p0, p1 * wc);
}

Polynomial Quadratic(double scale, double c2, double c1, double c0) {
    return Polynomial(scale * c2, scale * c1, scale * c0);
}

// scale * (s - q)(s - conj q)
Polynomial ConjugatePair(double scale, Complex q) {
    return Polynomial(scale, -2.0 * scale * q.real(), scale * std::norm(q));
}

// Splits P((s^2 + w0^2)/(B s)) (B s)^2 into the section's half and the new section's half.
void BandPassSplit(const Polynomial& p, double w0, double b, Polynomial& kept, Polynomial& given) {
    double p0 = p.Coefficient(0), p1 = p.Coefficient(1), p2 = p.Coefficient(2);
    Complex r[2];
    int count = Biquad::QuadraticRoots(p, r, 2);
    if (count == 0) {
        kept = given = Polynomial(0.0, std::sqrt(p0) * b, 0.0);
    } else if (count == 1) {
        kept = Polynomial(0.0, 1.0, 0.0);
        given = Polynomial(p1 * b, p0 * b * b, p1 * b * w0 * w0);
    } else if (r[0].imag() == 0.0) {
        double s = std::sqrt(p2);
        kept = Quadratic(s, 1.0, -r[0].real() * b, w0 * w0);
        given = Quadratic(s, 1.0, -r[1].real() * b, w0 * w0);
    } else {
        ComplexPolynomial q(Complex(1.0), -r[0] * b, Complex(w0 * w0));
        std::vector<Complex> roots = q.FindRoots(1e-20, 100);
        double s = std::sqrt(p2);
        kept = ConjugatePair(s, roots[0]);
        given = ConjugatePair(s, roots[1]);
    }
}

// Splits P(B s/(s^2 + w0^2)) (s^2 + w0^2)^2 likewise.
void BandStopSplit(const Polynomial& p, double w0, double b, Polynomial& kept, Polynomial& given) {
    double p0 = p.Coefficient(0), p1 = p.Coefficient(1), p2 = p.Coefficient(2);
    double w02 = w0 * w0;
    Complex r[2];
    int count = Biquad::QuadraticRoots(p, r, 2);
    if (count == 0) {
        kept = given = Quadratic(std::sqrt(p0), 1.0, 0.0, w02);
    } else if (count == 1) {
        // p1 B s (s^2 + w0^2) + p0 (s^2 + w0^2)^2 = (s^2 + w0^2)(p0 s^2 + p1 B s + p0 w0^2):
        // an exact split, whatever the roots of the second factor are.
        kept = Quadratic(1.0, 1.0, 0.0, w02);
        given = Quadratic(1.0, p0, p1 * b, p0 * w02);
    } else if (r[0].imag() == 0.0) {
        double s = std::sqrt(p2);
        kept = Quadratic(s, -r[1].real(), b, -r[1].real() * w02);
        given = Quadratic(s, -r[0].real(), b, -r[0].real() * w02);
    } else {
        ComplexPolynomial q(-r[0], Complex(b), -r[0] * w02);
        std::vector<Complex> roots = q.FindRoots(1e-10, 100);
        double a = std::sqrt(p2 * std::norm(r[0]));
        kept = ConjugatePair(a, roots[0]);
        given = ConjugatePair(a, roots[1]);
    }
}
} // namespace

namespace {
using SectionList = std::vector<std::unique_ptr<Biquad>>;
using PolyMap = void (*)(Polynomial& p, bool second, double wc);
using PolySplit = void (*)(const Polynomial& p, double w0, double b, Polynomial& kept,
                           Polynomial& given);

// Low pass and high pass map each polynomial of a section in place.
void MapSections(SectionList& sections, PolyMap map, double wc) {
    for (auto& s : sections) {
        if (s->IsConstant())
            continue;
        bool second = s->IsSecondOrder();
        map(s->NumeratorRef(), second, wc);
        map(s->DenominatorRef(), second, wc);
    }
}

// Band pass and band stop double the order: a first-order section becomes a
// second-order one, with `lead` the coefficient that goes to s^2 and s^0 and
// `middle` the one scaled by the bandwidth; a second-order section splits in
// two, the second half appended after all the sections.
void SplitSections(SectionList& sections, bool stop, PolySplit split, double w0, double b) {
    SectionList added;
    for (auto& s : sections) {
        if (s->IsConstant())
            continue;
        if (s->IsFirstOrder()) {
            for (Polynomial* p : {&s->NumeratorRef(), &s->DenominatorRef()}) {
                double p0 = p->Coefficient(0), p1 = p->Coefficient(1);
                double lead = stop ? p0 : p1, middle = stop ? p1 : p0;
                *p = Polynomial(lead, middle * b, lead * w0 * w0);
            }
            continue;
        }
        auto n = s->CreateNew();
        split(Polynomial(s->Numerator()), w0, b, s->NumeratorRef(), n->NumeratorRef());
        split(Polynomial(s->Denominator()), w0, b, s->DenominatorRef(), n->DenominatorRef());
        added.push_back(std::move(n));
    }
    for (auto& n : added)
        sections.push_back(std::move(n));
}
} // namespace

void TransferFunction::LowPassTransform(double wc, double gainDb) {
    MapSections(m_sections, LowPassPoly, wc);
    SpreadGain(gainDb);
}

void TransferFunction::HighPassTransform(double wc, double gainDb) {
    MapSections(m_sections, HighPassPoly, wc);
    SpreadGain(gainDb);
}

void TransferFunction::BandPassTransform(double w0, double b, double gainDb) {
    SplitSections(m_sections, false, BandPassSplit, w0, b);
    SpreadGain(gainDb);
}

void TransferFunction::BandStopTransform(double w0, double b, double gainDb) {
    SplitSections(m_sections, true, BandStopSplit, w0, b);
    SpreadGain(gainDb);
}

namespace {
// F.gain times the largest coefficient of F.numerator (the larger of p0 and p1, then p2 when
// that is not smaller), F the standard form of the section.
double GainLevel(const Biquad& s) {
    BiquadStandardForm f = s.GetStandardForm();
    const Polynomial& n = f.numerator;
    double m = std::max(n.Coefficient(0), n.Coefficient(1));
    if (n.Coefficient(2) >= m)
        m = n.Coefficient(2);
    return f.gain * m;
}
} // namespace

void TransferFunction::BalanceSectionGains() {
    double product = 1.0;
    int k = 0;
    for (const auto& s : m_sections) {
        if (!s->IsStable())
            continue;
        product *= GainLevel(*s);
        ++k;
    }
    if (k == 0)
        return;
    double mean = std::pow(product, 1.0 / double(k));
    // Hundreds of sections can take the product beyond the range of doubles although the
    // mean is an ordinary number: take the mean from the logarithms then.
    if (k > 1 && product != 0.0 && !(std::isnormal(product) && std::isfinite(product))) {
        double logs = 0.0;
        bool negative = false;
        for (const auto& s : m_sections) {
            if (!s->IsStable())
                continue;
            double level = GainLevel(*s);
            logs += std::log(std::fabs(level));
            negative ^= level < 0.0;
        }
        // pow of a negative product to 1/k is not a number; so is its mean here.
        mean = negative ? std::nan("") : std::exp(logs / double(k));
    }
    for (auto& s : m_sections) {
        if (!s->IsStable())
            continue;
        BiquadStandardForm f = s->GetStandardForm();
        double p0 = f.numerator.Coefficient(0), p1 = f.numerator.Coefficient(1),
               p2 = f.numerator.Coefficient(2);
        double x = mean;
        if (p0 > p1 && p0 > p2)
            x = mean / p0;
        else if (p0 <= p1 && p1 > p2)
            x = mean / p1;
        s->SetGain(x);
    }
}

// ---------------------------------------------------------------- saving

std::string TransferFunction::Save(const std::string& name, bool state) const {
    return "<" + name + ">\n" + SaveRepeated("Biquad", state, m_sections) + "</" + name + ">\n";
}

bool TransferFunction::Load(const std::string& text, bool state) {
    bool ok = XmlSerialize::Load(text, state);
    std::vector<std::unique_ptr<Biquad>> sections;
    for (std::string b = GetElementText("Biquad"); !b.empty(); b = GetElementText("Biquad")) {
        if (int(sections.size()) >= kMaxRepeated) {
            ok = false;
            break;
        }
        XmlSerialize probe(b);
        std::string type = probe.ReadString("BiquadType", "StandardBiquad");
        std::unique_ptr<Biquad> section;
        if (type == "Biquad") {
            section = std::make_unique<Biquad>();
        } else {
            section = std::make_unique<StandardBiquad>();
            if (type != "StandardBiquad")
                ok = false;
        }
        // Sections never carry link state.
        if (!section->Load(b, false))
            ok = false;
        sections.push_back(std::move(section));
    }
    m_sections = std::move(sections);
    return ok;
}

std::string FilterTypeName(int index) {
    static const char* const names[] = {"Low Pass", "High Pass", "Band Pass", "Band Stop"};
    if (index >= 0 && index < 4)
        return names[index];
    return "<No Filter>";
}

std::string ApproximationName(int index) {
    static const char* const names[] = {"Butterworth", "Chebyshev", "Inverse Chebyshev", "Elliptic",
                                        "Bessel"};
    if (index >= 0 && index < 5)
        return names[index];
    return "<No Approximation>";
}
