#include "filtertool/Prototypes.h"

#include "filtertool/PolynomialTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {
constexpr double kPi = 3.14159265358979323846;

double Epsilon(double ap) {
    return std::sqrt(std::pow(10.0, ap / 10.0) - 1.0);
}

// 10^(db/10) - 1, with expm1 so that a tiny ripple keeps its digits.
double PowerRatioMinusOne(double db) {
    return std::expm1(db * 2.302585092994046 / 10.0);
}

int Ceiling(double x) {
    if (!std::isfinite(x))
        return -1;
    double c = std::ceil(x);
    if (c > double(INT_MAX))
        return INT_MAX;
    if (c < double(INT_MIN))
        return INT_MIN;
    return int(c);
}

// Section with the pole pair p, conj p (or the real pole p when `real`) and zeros z.
std::unique_ptr<Biquad> AllPole(Complex p, bool real, double gain) {
    return std::make_unique<StandardBiquad>(nullptr, 0, &p, real ? 1 : 2, gain);
}

// Every numerator times (10^(-Ap/20))^(1/c): the response at s = 0 sits at the ripple bottom.
void MoveToRippleBottom(TransferFunction& tf, double ap) {
    int c = tf.GetSectionCount();
    if (c == 0)
        return;
    double g = std::pow(std::pow(10.0, -ap / 20.0), 1.0 / double(c));
    for (int i = 0; i < c; ++i)
        tf.GetBiquad(i).NumeratorRef().Scale(g);
}

// x^k for a non-negative integer k by repeated squaring.
double IntPow(double x, long long k) {
    double result = 1.0;
    while (k > 0) {
        if (k & 1)
            result *= x;
        x *= x;
        k >>= 1;
    }
    return result;
}
// Carlson's symmetric integral R_F(x, y, z) by duplication.
double CarlsonRF(double x, double y, double z) {
    for (int i = 0; i < 100; ++i) {
        double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
        double l = sx * sy + sy * sz + sz * sx;
        x = (x + l) / 4, y = (y + l) / 4, z = (z + l) / 4;
        double mean = (x + y + z) / 3;
        double dx = (mean - x) / mean, dy = (mean - y) / mean, dz = (mean - z) / mean;
        if (std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) < 1e-4) {
            double e2 = dx * dy - dz * dz, e3 = dx * dy * dz;
            return (1.0 + (e2 / 24.0 - 0.1 - 3.0 * e3 / 44.0) * e2 + e3 / 14.0) / std::sqrt(mean);
        }
    }
    return std::nan("");
}

// The modulus whose nome is q1, k1 = 4 sqrt(q1) prod ((1 + q1^(2m)) / (1 + q1^(2m-1)))^4.
double ModulusOfNome(double q1) {
    double k1 = 4.0 * std::sqrt(q1);
    for (int m = 1; m < 30; ++m) {
        double f = (1.0 + std::pow(q1, 2 * m)) / (1.0 + std::pow(q1, 2 * m - 1));
        k1 *= f * f * f * f;
    }
    return k1;
}

// The nome q = exp(-pi K'/K) of the modulus k, taken exactly: its four-term series in the
// modulus loses digits for narrow transition bands, and those digits move every pole and zero.
double NomeOf(double k) {
    return std::exp(-kPi * EllipticIntegralKComplement(k) / EllipticIntegralK(k));
}

// The imaginary argument (in units of pi/(2K)) of the elliptic poles: pi/2 * v0 with
// v0 = F(atan(1/eps), k1') / (n K(k1)), where k1 is the modulus of nome q^n (the degree
// equation). The familiar ln((10^(Ap/20) + 1)/(10^(Ap/20) - 1)) / (2n) is its limit for k1 -> 0
// and misplaces the poles of low orders and narrow transition bands.
double EllipticPoleArgument(int n, double q, double ap) {
    const double pi = 3.14159265358979323846;
    double k1 = ModulusOfNome(std::pow(q, n));
    double phi = std::atan(1.0 / Epsilon(ap));
    double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    // F(phi, k1') = sin(phi) R_F(cos^2, 1 - k1'^2 sin^2, 1), with 1 - k1'^2 sin^2 written
    // as cos^2 + k1^2 sin^2 to keep its digits when k1 is tiny.
    double f =
        sinPhi * CarlsonRF(cosPhi * cosPhi, cosPhi * cosPhi + k1 * k1 * sinPhi * sinPhi, 1.0);
    return pi / 2.0 * f / (n * EllipticIntegralK(k1));
}
} // namespace

ButterworthTransferFunction::ButterworthTransferFunction(int n, double ap) {
    if (n < 0)
        return;
    DeleteAllSections();
    double r = std::pow(Epsilon(ap), -1.0 / n);
    int m = (n + 1) / 2;
    for (int i = 1; i <= m; ++i) {
        if (n % 2 == 1 && i == m) {
            AddSection(AllPole(Complex(-r, 0.0), true, r));
            continue;
        }
        double a = (2.0 * i + n - 1) * kPi / (2.0 * n);
        AddSection(AllPole(Complex(r * std::cos(a), r * std::sin(a)), false, r * r));
    }
}

ChebyshevTransferFunction::ChebyshevTransferFunction(int n, double ap) {
    if (n < 0)
        return;
    DeleteAllSections();
    double eps = Epsilon(ap);
    double l = std::pow((std::sqrt(eps * eps + 1.0) + 1.0) / eps, 1.0 / n);
    double ch = (l + 1.0 / l) / 2.0, sh = (l - 1.0 / l) / 2.0;
    int m = (n + 1) / 2;
    for (int i = 1; i <= m; ++i) {
        if (n % 2 == 1 && i == m) {
            AddSection(AllPole(Complex(-sh, 0.0), true, sh));
            continue;
        }
        double theta = (2.0 * i - 1) * kPi / (2.0 * n);
        Complex p(-sh * std::sin(theta), ch * std::cos(theta));
        AddSection(AllPole(p, false, std::norm(p)));
    }
    if (n % 2 == 0)
        MoveToRippleBottom(*this, ap);
}

InverseChebyshevTransferFunction::InverseChebyshevTransferFunction(int n, double as) {
    if (n < 0)
        return;
    DeleteAllSections();
    double e = 1.0 / std::sqrt(std::pow(10.0, as / 10.0) - 1.0);
    double l = std::pow((std::sqrt(e * e + 1.0) + 1.0) / e, 1.0 / n);
    double ch = (l + 1.0 / l) / 2.0, sh = (l - 1.0 / l) / 2.0;
    int m = (n + 1) / 2;
    for (int i = 1; i <= m; ++i) {
        double theta = (2.0 * i - 1) * kPi / (2.0 * n);
        double x = -sh * std::sin(theta), y = ch * std::cos(theta);
        double o = x * x + y * y;
        if (n % 2 == 1 && i == m) {
            AddSection(AllPole(Complex(x / o, 0.0), true, -x / o));
            continue;
        }
        Complex p(x / o, -y / o);
        double c = std::cos(theta);
        Complex zero(0.0, 1.0 / c);
        AddSection(std::make_unique<StandardBiquad>(&zero, 2, &p, 2, std::norm(p) * c * c));
    }
}

EllipticTransferFunction::EllipticTransferFunction(int n, double ap, double as, double wp,
                                                   double ws, int terms) {
    if (n < 0 || n > EstimateEllipticOrder(ap, wp, as, ws))
        return;
    DeleteAllSections();
    if (n == 0)
        return;
    double k = wp / ws;
    double q = NomeOf(k);
    double q4 = std::pow(q, 0.25);
    double lambda = EllipticPoleArgument(n, q, ap);

    double s = 0.0, c = 0.0;
    for (int m = 0; m < terms; ++m)
        s += (m % 2 ? -1.0 : 1.0) * IntPow(q, (long long)m * (m + 1)) *
             std::sinh((2 * m + 1) * lambda);
    for (int m = 1; m < terms; ++m)
        c += (m % 2 ? -1.0 : 1.0) * IntPow(q, (long long)m * m) * std::cosh(2 * m * lambda);
    double sigma0 = std::fabs(q4 * s / (c + 0.5));
    double w = std::sqrt((1.0 + k * sigma0 * sigma0) * (1.0 + sigma0 * sigma0 / k));

    int sections = (n + 1) / 2;
    for (int i = 1; i <= sections; ++i) {
        if (n % 2 == 1 && i == sections) {
            AddSection(std::make_unique<StandardBiquad>(Polynomial(0.0, 0.0, sigma0),
                                                        Polynomial(0.0, 1.0, sigma0)));
            continue;
        }
        double mu = n % 2 ? double(i) : i - 0.5;
        double ss = 0.0, cs = 0.0;
        for (int m = 0; m < terms; ++m)
            ss += (m % 2 ? -1.0 : 1.0) * IntPow(q, (long long)m * (m + 1)) *
                  std::sin((2 * m + 1) * kPi * mu / n);
        for (int m = 1; m < terms; ++m)
            cs +=
                (m % 2 ? -1.0 : 1.0) * IntPow(q, (long long)m * m) * std::cos(2 * m * kPi * mu / n);
        double omega = 2.0 * q4 * ss / (1.0 + 2.0 * cs);
        double v = std::sqrt((1.0 - k * omega * omega) * (1.0 - omega * omega / k));
        double a0 = 1.0 / (omega * omega);
        double d = 1.0 + sigma0 * sigma0 * omega * omega;
        double b1 = 2.0 * sigma0 * v / d;
        double b0 = ((sigma0 * v) * (sigma0 * v) + (omega * w) * (omega * w)) / (d * d);
        Polynomial num(1.0, 0.0, a0);
        num.Scale(b0 / a0);
        AddSection(std::make_unique<StandardBiquad>(num, Polynomial(1.0, b1, b0)));
    }
    if (n % 2 == 0)
        MoveToRippleBottom(*this, ap);
}

BesselTransferFunction::BesselTransferFunction(int n, bool unnormalised, double ap) {
    if (n < 0)
        return;
    DeleteAllSections();
    if (n == 0)
        return;
    std::vector<Complex> roots = PolynomialTable::Instance().GetRoots(n);
    if (!unnormalised) {
        double w = PolynomialTable::Instance().FrequencyAtAttenuation(n, ap);
        for (Complex& r : roots)
            r /= w;
    }
    size_t i = 0;
    if (n % 2 == 1) {
        AddSection(AllPole(Complex(roots[0].real(), 0.0), true, std::abs(roots[0])));
        i = 1;
    }
    for (; i + 1 < roots.size(); i += 2) {
        double t = (roots[i].real() + roots[i + 1].real()) / 2.0;
        double v = (roots[i].imag() - roots[i + 1].imag()) / 2.0;
        AddSection(AllPole(Complex(t, v), false, t * t + v * v));
    }
}

// ---------------------------------------------------------------- order estimates

int EstimateButterworthOrder(double ap, double wp, double as, double ws) {
    return Ceiling(
        std::log10((std::pow(10.0, as / 10.0) - 1.0) / (std::pow(10.0, ap / 10.0) - 1.0)) /
        (2.0 * std::log10(ws / wp)));
}

namespace {
double Acosh(double x) {
    return std::log(x + std::sqrt(x * x - 1.0));
}

int ChebyshevOrder(double ap, double wp, double as, double ws) {
    return Ceiling(
        Acosh(std::sqrt((std::pow(10.0, as / 10.0) - 1.0) / (std::pow(10.0, ap / 10.0) - 1.0))) /
        Acosh(ws / wp));
}
} // namespace

int EstimateChebyshevOrder(double ap, double wp, double as, double ws) {
    return ChebyshevOrder(ap, wp, as, ws);
}

int EstimateInverseChebyshevOrder(double ap, double wp, double as, double ws) {
    return ChebyshevOrder(ap, wp, as, ws);
}

namespace {
// pi / (2 AGM(1, b)): the complete elliptic integral of the first kind of the modulus whose
// complement is b. Taking b itself, instead of forming it from the modulus, keeps every digit
// of a complement that is tiny (a modulus near 1) or a modulus that is tiny (its complement
// near 1): sqrt(1 - k1^2) rounds to 1 once k1 is below 1e-8, and the digits of K' with it.
double KFromComplement(double b) {
    if (b == 0.0)
        return std::numeric_limits<double>::infinity(); // K(1) diverges
    double a = 1.0;
    for (int step = 0; step < 99; ++step) {
        double an = (a + b) / 2.0, bn = std::sqrt(a * b), cn = (a - b) / 2.0;
        a = an;
        b = bn;
        if (cn < 1e-15)
            break;
    }
    return kPi / (2.0 * a);
}

// sqrt(1 - k^2), written (1 - k)(1 + k) so that a k near 1 keeps its digits.
double Complement(double k) {
    return std::sqrt((1.0 - k) * (1.0 + k));
}

// The selectivity k1 = eps_p / eps_s of an elliptic filter.
double Discrimination(double ap, double as) {
    return std::sqrt(PowerRatioMinusOne(ap) / PowerRatioMinusOne(as));
}
} // namespace

double EllipticIntegralK(double k) {
    return KFromComplement(Complement(k));
}

double EllipticIntegralKComplement(double k) {
    return KFromComplement(k);
}

int EstimateEllipticOrder(double ap, double wp, double as, double ws) {
    double k = wp / ws;
    double k1 = Discrimination(ap, as);
    return Ceiling(EllipticIntegralK(k) * EllipticIntegralKComplement(k1) /
                   (EllipticIntegralK(k1) * EllipticIntegralKComplement(k)));
}

double EllipticAttenuationOfOrder(int n, double ap, double wp, double ws) {
    // The degree equation: the selectivity k1 = eps_p / eps_s that order n reaches is the
    // modulus of the nome q^n.
    double k1 = ModulusOfNome(std::pow(NomeOf(wp / ws), n));
    return 10.0 * std::log10(1.0 + PowerRatioMinusOne(ap) / (k1 * k1));
}

int EstimateBesselOrder(double ap, double wp, double as, double ws, int limit) {
    for (int n = 1; n <= limit; ++n) {
        BesselTransferFunction prototype(n, false, ap);
        if (-prototype.Magnitude(ws / wp, true) > as)
            return n;
    }
    return -1;
}
