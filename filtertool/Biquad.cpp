/*
 * Models a second-order transfer function in S as the ratio of two quadratic polynomials, and
 * gives its roots, stability, standard form, frequency response, saved text and printed formula.
 * Lower orders use the same quadratics with zero leading coefficients, so the order tests look at
 * coefficient values and not at GetOrder. The constructors and Load put unity in place of a
 * polynomial whose order is not 2, which lets the other methods read coefficients 0 to 2 directly.
 * StandardBiquad changes the normalized text alone: it writes the terms with natural frequency and
 * quality, taken from GetStandardForm after IsStable has passed.
 */
#include "filtertool/Biquad.h"

#include <cmath>
#include <limits>

namespace {
// The arguments run from the highest power down, while Coefficient(i) counts from the constant
// term up.
Polynomial Unity() {
    return Polynomial(0.0, 0.0, 1.0);
}
constexpr double kDegrees = 57.29577951308232;
} // namespace

Biquad::Biquad() : m_numerator(Unity()), m_denominator(Unity()) {}

Biquad::Biquad(const Polynomial& numerator, const Polynomial& denominator)
    : m_numerator(numerator.GetOrder() == 2 ? numerator : Unity()),
      m_denominator(denominator.GetOrder() == 2 ? denominator : Unity()) {}

// Both root polynomials have leading coefficient 1, so after the scaling the gain is the
// numerator's leading coefficient.
Biquad::Biquad(const Complex* zeros, int zeroKind, const Complex* poles, int poleKind, double gain)
    : m_numerator(PolyFromRoots(zeros, zeroKind)), m_denominator(PolyFromRoots(poles, poleKind)) {
    m_numerator.Scale(gain);
}

// The kind is the number of roots. For 2, z[0] alone is read and its conjugate is implied: z[0] =
// -3+4j gives S^2 + 6S + 25, and a real z[0] gives a double root. Another kind, or a null array,
// gives unity.
Polynomial Biquad::PolyFromRoots(const Complex* z, int kind) {
    if (kind == 1 && z)
        return Polynomial(0.0, 1.0, -z[0].real());
    if (kind == 2 && z)
        return Polynomial(1.0, -2.0 * z[0].real(), std::norm(z[0]));
    return Unity();
}

namespace {
// b^2 - 4ac. Where the two products nearly cancel (roots close together), their rounding
// errors are added back (recovered exactly by fma), so that the difference keeps its digits.
double Discriminant(double a, double b, double c) {
    double p = b * b, q = 4.0 * a * c;
    double d = p - q;
    // With b = 5, a = c = 1 the products are 25 and 4, and 3 * 21 >= 29 returns the plain
    // difference. With b = 3, c = 2 they are 9 and 8, and 3 * 1 < 17 takes the corrected path. A
    // negative q adds to p, so nothing cancels and the plain result is returned.
    if (3.0 * std::fabs(d) >= p + q)
        return d;
    // The second fma must use the same grouping as q, (4a) * c, because it recovers the rounding
    // error of that very product.
    return d + (std::fma(b, b, -p) - std::fma(4.0 * a, c, -q));
}
} // namespace

// Returns the number of roots written, or -1 for a polynomial of another order or for too little
// room. The capacity is checked per case, so a constant returns 0 even with a null output.
int Biquad::QuadraticRoots(const Polynomial& p, Complex* out, int capacity) {
    if (p.GetOrder() != 2)
        return -1;
    double c0 = p.Coefficient(0), c1 = p.Coefficient(1), c2 = p.Coefficient(2);
    if (c2 == 0.0 && c1 == 0.0)
        return 0;
    if (c2 != 0.0) {
        if (capacity < 2 || !out)
            return -1;
        double m = -c1 / (2.0 * c2);
        double d = Discriminant(c2, c1, c0);
        if (d < 0) {
            // The sign of c2 stays in e, so out[0] is m + e here as in the real case; its
            // imaginary part is positive when c2 is.
            double e = std::sqrt(-d) / (2.0 * c2);
            out[0] = Complex(m, e);
            out[1] = Complex(m, -e);
            return 2;
        }
        // m + e and m - e (e = sqrt(d)/(2 c2)) without the cancellation of the smaller one:
        // q = -(c1 + sign(c1) sqrt(d))/2 adds numbers of one sign, and the roots are q/c2
        // and c0/q. q/c2 is m - e when c1 is non-negative (its sign bit clear), else m + e.
        double q = -(c1 + std::copysign(std::sqrt(d), c1)) / 2.0;
        if (q == 0.0) { // c1 = d = 0: a double root at 0
            out[0] = out[1] = Complex(m, 0.0);
            return 2;
        }
        // Keeps m + e in out[0] whichever root was computed directly. For S^2 + 3S + 2: d = 1, q =
        // -(3 + 1)/2 = -2, so q/c2 = -2 goes to out[1] and c0/q = -1 to out[0].
        bool minusFirst = !std::signbit(c1);
        out[minusFirst ? 1 : 0] = Complex(q / c2, 0.0);
        out[minusFirst ? 0 : 1] = Complex(c0 / q, 0.0);
        return 2;
    }
    if (capacity < 1 || !out)
        return -1;
    out[0] = Complex(-c0 / c1, 0.0);
    return 1;
}

// Writes one factor (S - root) per root, joined by "*". No roots give "1", the empty product, but
// a null array gives the error text even with a count of 0.
std::string Biquad::RootsToCString(const Complex* roots, int count) {
    if (count < 0 || !roots)
        return "Biquad::RootsToCString -- ERROR";
    if (count == 0)
        return "1";
    std::string text;
    for (int i = 0; i < count; ++i) {
        ComplexPolynomial factor(Complex(1.0), -roots[i]);
        if (i > 0)
            text += "*";
        text += "(" + factor.ToString("S", false, "j") + ")";
    }
    return text;
}

Polynomial Biquad::GetNumerator(bool normalized) const {
    return normalized ? GetNormalizedNumerator() : m_numerator;
}

Polynomial Biquad::GetDenominator(bool normalized) const {
    return normalized ? GetNormalizedDenominator() : m_denominator;
}

// Divides by the denominator's highest non-zero coefficient, the same factor that makes the
// denominator monic, so the two normalized polynomials keep the original ratio. An all-zero
// denominator leaves the numerator unscaled.
Polynomial Biquad::GetNormalizedNumerator() const {
    Polynomial n = m_numerator;
    double d2 = m_denominator.Coefficient(2), d1 = m_denominator.Coefficient(1),
           d0 = m_denominator.Coefficient(0);
    if (d2 != 0.0)
        n.Scale(1.0 / d2);
    else if (d1 != 0.0)
        n.Scale(1.0 / d1);
    else if (d0 != 0.0)
        n.Scale(1.0 / d0);
    return n;
}

Polynomial Biquad::GetNormalizedDenominator() const {
    Polynomial d = m_denominator;
    d.MakeMonic();
    return d;
}

int Biquad::GetZeros(Complex* out, int capacity) const {
    return QuadraticRoots(m_numerator, out, capacity);
}
int Biquad::GetPoles(Complex* out, int capacity) const {
    return QuadraticRoots(m_denominator, out, capacity);
}

// Either polynomial can raise the order: S^2 over a constant is second order too. Exactly one of
// the three order tests holds for a given section.
bool Biquad::IsSecondOrder() const {
    return m_denominator.Coefficient(2) != 0.0 || m_numerator.Coefficient(2) != 0.0;
}

bool Biquad::IsFirstOrder() const {
    return !IsSecondOrder() &&
           (m_denominator.Coefficient(1) != 0.0 || m_numerator.Coefficient(1) != 0.0);
}

bool Biquad::IsConstant() const {
    return !IsSecondOrder() && !IsFirstOrder();
}

// For a quadratic, positive coefficients mean that both poles lie in the left half-plane: S^2 + 3S
// + 2 passes, S^2 + 2 does not. The order includes the numerator, so S^2/(S + 1) fails at the last
// test for its missing S^2 term below. The negated comparisons also turn NaN away.
bool Biquad::IsStable() const {
    Polynomial d = m_denominator;
    d.MakeMonic();
    if (!(d.Coefficient(0) > 0.0))
        return false;
    if (IsConstant())
        return true;
    if (!(d.Coefficient(1) > 0.0))
        return false;
    return IsFirstOrder() || d.Coefficient(2) > 0.0;
}

// Keeps gain * numerator / denominator equal to the section while dividing out w0 and Q. For
// 8/(2S^2 + 2S + 8) the monic denominator S^2 + S + 4 leaves a gain of 0.5, w0 = 2 and Q = 2/1 =
// 2; the numerator becomes 8/4 = 2, whose factor brings the gain to 1.
BiquadStandardForm Biquad::GetStandardForm() const {
    BiquadStandardForm f;
    f.numerator = m_numerator;
    f.denominator = m_denominator;
    f.gain = 1.0 / f.denominator.MakeMonic();
    if (IsConstant()) {
        f.naturalFrequency = f.quality = -1.0;
        return f;
    }
    // A reference, so it reads the new ones as soon as f.denominator is replaced below; w0 and Q
    // have to be taken before that.
    const Polynomial& den = f.denominator;
    const Polynomial num = f.numerator;
    if (IsFirstOrder()) {
        f.quality = -1.0;
        if (den.Coefficient(1) != 1.0 || den.Coefficient(0) == 0.0)
            return f;
        double w0 = den.Coefficient(0);
        f.naturalFrequency = w0;
        f.denominator = Polynomial(0.0, 1.0, 1.0);
        f.numerator = Polynomial(0.0, num.Coefficient(1), num.Coefficient(0) / w0);
    } else {
        if (den.Coefficient(2) != 1.0 || den.Coefficient(1) == 0.0 || den.Coefficient(0) == 0.0)
            return f;
        double w0 = std::sqrt(den.Coefficient(0));
        double q = w0 / den.Coefficient(1);
        f.naturalFrequency = w0;
        f.quality = q;
        f.denominator = Polynomial(1.0, 1.0, 1.0);
        // Each numerator coefficient is divided by the denominator's coefficient of the same
        // power: 1, w0/Q and w0^2. The results are weights of those terms, which the text methods
        // of StandardBiquad put back.
        f.numerator = Polynomial(num.Coefficient(2), num.Coefficient(1) * q / w0,
                                 num.Coefficient(0) / (w0 * w0));
    }
    f.gain *= f.numerator.MakeMonic();
    return f;
}

double Biquad::SetGain(double g) {
    double old = GetGain();
    m_numerator.Scale(g / old);
    return old;
}

Complex Biquad::Response(double w) const {
    const Polynomial& n = m_numerator;
    const Polynomial& d = m_denominator;
    // With S = jw, S^2 is -w^2, so the even terms are real and the S term is imaginary. For 4/(S^2
    // + S + 4) at w = 2 this gives 4/(2j) = -2j: magnitude 2, phase -90 degrees.
    Complex num(n.Coefficient(0) - w * w * n.Coefficient(2), w * n.Coefficient(1));
    Complex den(d.Coefficient(0) - w * w * d.Coefficient(2), w * d.Coefficient(1));
    if (den == Complex(0) || std::isnan(den.real()) || std::isnan(den.imag())) {
        double nan = std::numeric_limits<double>::quiet_NaN();
        return Complex(nan, nan);
    }
    return num / den;
}

double Biquad::Magnitude(double w, bool inDecibels) const {
    double m = std::abs(Response(w));
    return inDecibels ? 20.0 * std::log10(m) : m;
}

// The angle is the principal value from atan2 and is not unwrapped, so a curve over w may jump by
// a full turn.
double Biquad::Phase(double w, bool inRadians) const {
    Complex r = Response(w);
    double a = std::atan2(r.imag(), r.real());
    return inRadians ? a : a * kDegrees;
}

std::string Biquad::Save(const std::string& name, bool state) const {
    return "<" + name + ">\n" + m_numerator.Save("Numerator", state) +
           m_denominator.Save("Denominator", state) + "</" + name + ">\n";
}

// The members are replaced even when the result is false. The two polynomials load independently,
// and one that does not come out with order 2 becomes unity.
bool Biquad::Load(const std::string& text, bool state) {
    bool ok = XmlSerialize::Load(text, state);
    Polynomial num, den;
    std::string numText = GetElementText("Numerator");
    std::string denText = GetElementText("Denominator");
    bool numOk = num.Load(numText, state);
    bool denOk = den.Load(denText, state);
    if (num.GetOrder() != 2) {
        num = Unity();
        numOk = false;
    }
    if (den.GetOrder() != 2) {
        den = Unity();
        denOk = false;
    }
    m_numerator = num;
    m_denominator = den;
    return ok && numOk && denOk;
}

namespace {
// Pads the shorter of two texts in front with half the difference (rounded down).
std::string Fraction(const std::string& n, const std::string& d) {
    // The larger of both sizes, so neither unsigned subtraction below can wrap.
    size_t width = std::max(n.size(), d.size());
    std::string num = std::string((width - n.size()) / 2, ' ') + n;
    std::string den = std::string((width - d.size()) / 2, ' ') + d;
    return num + "\n" + std::string(width, '-') + "\n" + den + "\n";
}
} // namespace

std::string Biquad::ToString(bool normalized, bool poleZero) const {
    // A constant section is written as one number whatever the flags: 6 over 3 gives 2.
    if (IsConstant())
        return FormatG(GetNormalizedNumerator().Coefficient(0));
    return Fraction(NumeratorToString(normalized, poleZero),
                    DenominatorToString(normalized, poleZero));
}

std::string Biquad::NumeratorToString(bool normalized, bool poleZero) const {
    if (!poleZero || IsConstant())
        return GetNumerator(normalized).ToString("S", false);
    Polynomial monic = m_numerator;
    if (monic.Equals(Polynomial(0.0, 0.0, 0.0)))
        return "0"; // a zero numerator has no leading factor; it is not the unity one
    // The factors are monic, so the leading factor is the quotient of both leading
    // coefficients (a high-pass section's denominator is not monic); a quotient that only
    // rounds away from 1 writes no factor.
    Polynomial denominator = m_denominator;
    const std::string x = FormatG(monic.MakeMonic() / denominator.MakeMonic());
    std::string text;
    if (x != "1")
        text = x;
    Complex zeros[2];
    int count = GetZeros(zeros, 2);
    if (count > 0) {
        if (!text.empty())
            text += " * ";
        text += RootsToCString(zeros, count);
    }
    return text.empty() ? "1" : text;
}

// The pole factors are monic; the denominator's leading coefficient is already in the factor that
// NumeratorToString writes, so the two pole-zero texts belong together.
std::string Biquad::DenominatorToString(bool normalized, bool poleZero) const {
    if (!poleZero || IsConstant())
        return GetDenominator(normalized).ToString("S", false);
    Complex poles[2];
    int count = GetPoles(poles, 2);
    return RootsToCString(poles, count);
}

std::unique_ptr<Biquad> Biquad::CreateNew() const {
    return std::make_unique<Biquad>();
}

// ---------------------------------------------------------------- StandardBiquad

std::unique_ptr<Biquad> StandardBiquad::CreateNew() const {
    return std::make_unique<StandardBiquad>();
}

Polynomial StandardBiquad::GetNormalizedNumerator() const {
    return Biquad::GetNormalizedNumerator();
}
Polynomial StandardBiquad::GetNormalizedDenominator() const {
    return Biquad::GetNormalizedDenominator();
}

namespace {
std::string GOverQ(double w0, double q) {
    return "(" + FormatG(w0) + "/" + FormatG(q) + ")*";
}

// Position of the n-th (0-based) "S" in t, or npos.
size_t NthS(const std::string& t, int n) {
    size_t pos = t.find('S');
    while (n-- > 0 && pos != std::string::npos)
        pos = t.find('S', pos + 1);
    return pos;
}
} // namespace

std::string StandardBiquad::NumeratorToString(bool normalized, bool poleZero) const {
    if (poleZero || !normalized || IsConstant())
        return Biquad::NumeratorToString(normalized, poleZero);
    // A stable section has positive denominator coefficients, which gives GetStandardForm a real,
    // non-zero w0 and a non-zero S coefficient to divide by.
    if (!IsStable())
        return "(unable to normalize)";
    BiquadStandardForm f = GetStandardForm();
    const Polynomial& n = f.numerator;
    std::string t = n.ToString("S", false);
    bool second = IsSecondOrder();
    if (second && n.Coefficient(1) != 0.0) {
        // An S^2 term holds the first "S" of the text, so the linear term is then the second one,
        // otherwise the first.
        size_t pos = NthS(t, n.Coefficient(2) != 0.0 ? 1 : 0);
        if (pos != std::string::npos)
            t.insert(pos, GOverQ(f.naturalFrequency, f.quality));
    }
    // The constant term stands last, so its frequency factor can be appended; a numerator that is
    // just "1" is replaced by the factor.
    if (n.Coefficient(0) != 0.0) {
        if (t == "1")
            t.clear();
        else
            t += "*";
        t += second ? "(" + FormatG(f.naturalFrequency) + "^2)" : FormatG(f.naturalFrequency);
    }
    std::string g = FormatG(f.gain);
    if (g != "1") {
        // A sum needs parentheses before the gain multiplies it. The sign of an exponent, as in
        // 1e-05, matches too and merely adds a pair.
        if (t.find_first_of("+-") != std::string::npos)
            t = g + "*(" + t + ")";
        else
            t = g + "*" + t;
    }
    return t;
}

std::string StandardBiquad::DenominatorToString(bool normalized, bool poleZero) const {
    if (poleZero || !normalized || IsConstant())
        return Biquad::DenominatorToString(normalized, poleZero);
    if (!IsStable())
        return "(unable to normalize)";
    BiquadStandardForm f = GetStandardForm();
    std::string t = f.denominator.ToString("S", false);
    bool second = IsSecondOrder();
    if (second) {
        size_t pos = NthS(t, 1);
        if (pos != std::string::npos)
            t.insert(pos, GOverQ(f.naturalFrequency, f.quality));
    }
    // The coefficients are all 1 here, so the last "1" is the constant term. The search runs from
    // the end because the inserted w0 and Q may contain that digit. With w0 = 2 and Q = 2 the text
    // becomes, spacing aside, S^2+(2/2)*S+2^2.
    size_t one = t.rfind('1');
    if (one != std::string::npos)
        t.erase(one, 1);
    t += second ? FormatG(f.naturalFrequency) + "^2" : FormatG(f.naturalFrequency);
    return t;
}
