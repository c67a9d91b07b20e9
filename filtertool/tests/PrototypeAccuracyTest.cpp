// The prototypes and complete designs against independently computed exact designs.
//
// References: Butterworth and Chebyshev poles in closed form (asinh, not the engine's
// power form), inverse Chebyshev as their reciprocals, elliptic from Jacobi elliptic functions
// of complex argument (degree equation, cd and sn, all in long double), Bessel from the roots
// of theta_n found by Aberth's method in long double and a bisection for the frequency at
// which the attenuation is Ap.
#include "filtertool/Filter.h"
#include "filtertool/Prototypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace {
using LD = long double;
using CLD = std::complex<LD>;
const LD kPi = 3.141592653589793238462643383279502884L;
constexpr double kTwoPi = 6.283185307179586;

// Solves 1 + eps^2 = 10^(ap/10), the power loss at the band edge, for eps. 40 dB gives sqrt(10^4 -
// 1), about 99.995.
LD Eps(LD ap) {
    return std::sqrt(std::pow(10.0L, ap / 10.0L) - 1.0L);
}

// ---------------------------------------------------------------- Jacobi functions

// sn, cn, dn of a real argument, modulus k and complementary modulus kc (both given, so
// that a modulus near 1 keeps its digits), by the descending AGM.
void Jacobi(LD u, LD k, LD kc, LD& sn, LD& cn, LD& dn) {
    // This case needs its own exit: with c[0] = 0 the loop below would not run, previous would
    // equal phi, and dn would come out as cos(u) instead of 1.
    if (k == 0) {
        sn = std::sin(u), cn = std::cos(u), dn = 1;
        return;
    }
    // The loop stops at n = 38 at the latest, so the highest index written is 38 and both arrays
    // hold it.
    LD a[40], c[40];
    a[0] = 1;
    LD b = kc;
    c[0] = k;
    int n = 0;
    // c[n] is half the last gap between the two means and shrinks quadratically, so few steps are
    // needed; the n limit only bounds the loop.
    while (std::fabs(c[n]) > 1e-21L && n < 38) {
        a[n + 1] = (a[n] + b) / 2;
        c[n + 1] = (a[n] - b) / 2;
        // b may be replaced only now, because a[n + 1] and c[n + 1] above both need its old value.
        b = std::sqrt(a[n] * b);
        ++n;
    }
    // The amplitude at the deepest AGM level is 2^n a_n u; the loop below walks it back up to
    // level 0.
    LD phi = std::ldexp(a[n] * u, n);
    LD previous = phi;
    // Each pass halves the angle and corrects it by the arcsine term. At the end phi is the
    // amplitude at level 0 and previous the one at level 1, and dn below needs both.
    for (int i = n; i > 0; --i) {
        previous = phi;
        phi = (phi + std::asin(c[i] * std::sin(phi) / a[i])) / 2;
    }
    sn = std::sin(phi);
    cn = std::cos(phi);
    dn = cn / std::cos(previous - phi);
}

// The argument is the complementary modulus, so EllipticK(kc) gives K(k) while EllipticK(k) gives
// K(k'). For kc = 1 the two means agree at once and the result is pi/2, the value for modulus 0.
LD EllipticK(LD kc) {
    LD a = 1, b = kc; // K as a function of the complementary modulus
    for (int i = 0; i < 60 && std::fabs(a - b) > 1e-21L; ++i) {
        LD an = (a + b) / 2;
        b = std::sqrt(a * b);
        a = an;
    }
    return kPi / (2 * a);
}

struct Sncndn {
    CLD sn, cn, dn;
};

// Jacobi functions of x + jy by the addition theorem with Jacobi's imaginary transformation.
Sncndn JacobiComplex(LD x, LD y, LD k) {
    // k must lie in (0, 1); the callers pass the selectivity, the pass-band edge over the
    // stop-band edge.
    LD kc = std::sqrt(1 - k * k);
    LD s, c, d, s1, c1, d1;
    Jacobi(x, k, kc, s, c, d);
    // The moduli are swapped on purpose: the imaginary transformation expresses functions of jy
    // with modulus k by functions of the real y with modulus kc.
    Jacobi(y, kc, k, s1, c1, d1);
    LD delta = c1 * c1 + k * k * s * s * s1 * s1;
    return {CLD(s * d1, c * d * s1 * c1) / delta, CLD(c * c1, -s * d * s1 * d1) / delta,
            CLD(d * c1 * d1, -k * k * s * c * s1) / delta};
}

// Poles and zeros of the elliptic low pass of order n, selectivity k and ripple ap,
// normalised so that the geometric mean of the band edges is 1 rad/s.
void EllipticReference(int n, LD k, LD ap, std::vector<CLD>& poles, std::vector<CLD>& zeros) {
    const LD kc = std::sqrt(1 - k * k), K = EllipticK(kc);
    // L counts the conjugate pairs. An odd order has one more pole, which is real and is added at
    // the end.
    const int L = n / 2;
    // The degree equation: k1 = k^n times the product of sn^4((2i - 1) K / n). For n = 1 the
    // product is empty and k1 = k.
    LD k1 = std::pow(k, LD(n));
    for (int i = 1; i <= L; ++i) {
        LD s, c, d;
        Jacobi((2 * i - 1) * K / n, k, kc, s, c, d);
        k1 *= s * s * s * s;
    }
    // The factored form keeps the digits of 1 - k1^2 when k1 is close to 1.
    const LD k1c = std::sqrt((1 - k1) * (1 + k1)), K1 = EllipticK(k1c);
    // v0: sc(v0 n K1, k1') = 1/eps, by bisection on (0, K(k1')).
    LD lo = 0, hi = EllipticK(k1), target = 1 / Eps(ap);
    // sc rises from 0 to infinity over the interval, so a value below the target moves the lower
    // end up. 200 halvings are more than a long double can resolve.
    for (int it = 0; it < 200; ++it) {
        LD mid = (lo + hi) / 2, s, c, d;
        // The complementary modulus comes first because v0 belongs to the imaginary direction,
        // where the functions have modulus k1'.
        Jacobi(mid, k1c, k1, s, c, d);
        (s / c < target ? lo : hi) = mid;
    }
    // Dividing by n K1 turns the root into a fraction that can be multiplied by the quarter period
    // K of modulus k below.
    const LD v0 = (lo + hi) / 2 / (n * K1);
    // With k = 0.25 the edges 1 and 4 become 0.5 and 2, whose geometric mean is 1.
    const LD scale = std::sqrt(k); // pass-band edge sqrt(k) instead of 1
    for (int i = 1; i <= L; ++i) {
        // For i up to L, 2i - 1 stays below n, so u < 1 and cd(uK) is positive: each zero here is
        // finite. The value u = 1 of an odd order would put the zero at infinity.
        LD u = LD(2 * i - 1) / n;
        LD s, c, d;
        Jacobi(u * K, k, kc, s, c, d);
        CLD z(0, 1 / (k * (c / d)));
        zeros.push_back(z * scale);
        zeros.push_back(std::conj(z) * scale);
        // The poles are j cd(uK - j v0 K), with cd = cn/dn. The minus sign on v0 puts them in the
        // left half plane.
        Sncndn f = JacobiComplex(u * K, -v0 * K, k);
        CLD p = CLD(0, 1) * f.cn / f.dn;
        poles.push_back(p * scale);
        poles.push_back(std::conj(p) * scale);
    }
    // At u = 1 the pole formula reduces to the real value -sc(v0 K, k'), so it is added once,
    // without a conjugate.
    if (n % 2) {
        LD s1, c1, d1;
        Jacobi(v0 * K, kc, k, s1, c1, d1);
        poles.push_back(CLD(-s1 / c1 * scale, 0));
    }
}

// ---------------------------------------------------------------- Bessel

std::vector<CLD> BesselRoots(int n) {
    // a[k] is the coefficient of s^k. For n = 2 the loop gives 3, 3, 1, which is s^2 + 3 s + 3.
    std::vector<LD> a(n + 1);
    for (int k = 0; k <= n; ++k) { // (2n-k)! / (2^(n-k) k! (n-k)!)
        LD v = 1;
        // The n factors from n - k + 1 to 2n - k are the quotient (2n-k)!/(n-k)!, which avoids
        // forming the two larger factorials.
        for (int i = n - k + 1; i <= 2 * n - k; ++i)
            v *= i;
        for (int i = 2; i <= k; ++i)
            v /= i;
        a[k] = v / std::pow(2.0L, LD(n - k));
    }
    // Horner's rule for the value and the derivative together. d has to be updated before p, since
    // it uses the value of p from the previous step.
    auto eval = [&](CLD x, CLD& d) {
        CLD p = a[n];
        d = 0;
        for (int k = n - 1; k >= 0; --k) {
            d = d * x + p;
            p = p * x + a[k];
        }
        return p;
    };
    std::vector<CLD> z(n);
    // The product of the roots has modulus |a[0]/a[n]|, so this is the geometric mean of their
    // moduli. The quarter step in the angles below keeps start points off the real axis and keeps
    // any two from being conjugates, a symmetry the iteration could not leave.
    LD radius = std::pow(std::fabs(a[0] / a[n]), 1.0L / n);
    for (int i = 0; i < n; ++i)
        z[i] = std::polar(radius, 2 * kPi * (i + 0.25L) / n);
    for (int it = 0; it < 500; ++it) {
        LD biggest = 0;
        for (int i = 0; i < n; ++i) {
            CLD d, p = eval(z[i], d);
            // ratio is the plain Newton step. The sum over the other estimates pushes this one
            // away from them, so that two estimates do not settle on the same root.
            CLD ratio = p / d, sum = 0;
            for (int j = 0; j < n; ++j)
                if (j != i)
                    sum += LD(1) / (z[i] - z[j]);
            CLD w = ratio / (LD(1) - ratio * sum);
            // The estimate is replaced in place, so the later roots of the same sweep already use
            // the improved value.
            z[i] -= w;
            biggest = std::max(biggest, std::abs(w) / std::abs(z[i]));
        }
        // Ends once the largest relative correction of a whole sweep is negligible; the 500 sweeps
        // are only an upper bound.
        if (biggest < 1e-19L)
            break;
    }
    return z;
}

std::vector<CLD> BesselReference(int n, LD ap) {
    std::vector<CLD> roots = BesselRoots(n);
    auto attenuation = [&](LD w) { // dB of theta(0)/theta(jw) from the roots
        LD db = 0;
        // std::norm is the squared modulus, hence the factor 10 and not 20. Each term is 0 at w =
        // 0, so the attenuation starts at 0 dB.
        for (const CLD& r : roots)
            db += 10 * std::log10(std::norm(CLD(0, w) - r) / std::norm(r));
        return db;
    };
    // The upper end is doubled until the attenuation there reaches ap; only then does the
    // bisection have a bracket.
    LD lo = 0, hi = 1;
    while (attenuation(hi) < ap)
        hi *= 2;
    for (int it = 0; it < 200; ++it) {
        LD mid = (lo + hi) / 2;
        (attenuation(mid) < ap ? lo : hi) = mid;
    }
    // Dividing by the frequency found moves the ap point to 1 rad/s, the edge at which the Bessel
    // prototype is compared.
    for (CLD& r : roots)
        r /= (lo + hi) / 2;
    return roots;
}

// ---------------------------------------------------------------- helpers

std::vector<CLD> Poles(const TransferFunction& tf) {
    std::vector<CLD> out;
    for (int i = 0; i < tf.GetSectionCount(); ++i) {
        Complex r[2];
        // Only the n roots reported are read from r, so a section with fewer than two poles adds
        // no stale entries.
        int n = tf.GetBiquad(i).GetPoles(r, 2);
        for (int k = 0; k < n; ++k)
            out.push_back(CLD(r[k].real(), r[k].imag()));
    }
    return out;
}

std::vector<CLD> Zeros(const TransferFunction& tf) {
    std::vector<CLD> out;
    for (int i = 0; i < tf.GetSectionCount(); ++i) {
        Complex r[2];
        int n = tf.GetBiquad(i).GetZeros(r, 2);
        for (int k = 0; k < n; ++k)
            out.push_back(CLD(r[k].real(), r[k].imag()));
    }
    return out;
}

// Largest relative distance from a reference root to its nearest unused engine root; roots
// smaller than `floor` (zeros at the origin) are measured against `floor`.
double WorstMatch(std::vector<CLD> engine, const std::vector<CLD>& reference, LD floor = 0) {
    // A missing or surplus root fails against any tolerance used here. The check also keeps
    // min_element below from running on an empty list.
    if (engine.size() != reference.size())
        return 1e300;
    double worst = 0;
    for (const CLD& r : reference) {
        // Each engine root can be matched once only, so a double root in the reference needs two
        // engine roots. This is why engine is taken by value: the matches are erased from it.
        auto best = std::min_element(engine.begin(), engine.end(), [&](const CLD& a, const CLD& b) {
            return std::abs(a - r) < std::abs(b - r);
        });
        // With the default floor of 0 a reference root at the origin would divide by zero, so
        // callers whose references contain such zeros must pass a positive floor.
        worst = std::max(worst, double(std::abs(*best - r) / std::max(std::abs(r), floor)));
        engine.erase(best);
    }
    return worst;
}

bool AllFinite(const TransferFunction& tf) {
    for (int i = 0; i < tf.GetSectionCount(); ++i)
        for (int k = 0; k <= 2; ++k)
            if (!std::isfinite(tf.GetBiquad(i).Numerator().Coefficient(k)) ||
                !std::isfinite(tf.GetBiquad(i).Denominator().Coefficient(k)))
                return false;
    return true;
}

constexpr double kTolerance = 1e-9;
const double kRipples[] = {0.1, 0.5, 1.0, 3.010029995662};
} // namespace

TEST(PrototypeAccuracy, ButterworthAndChebyshevMatchClosedForms) {
    for (double ap : kRipples) {
        for (int n = 1; n <= 16; ++n) {
            SCOPED_TRACE(testing::Message() << "Ap " << ap << " n " << n);
            std::vector<CLD> butter, cheby, inverse;
            // The Butterworth poles lie on a circle of radius eps^(-1/n), which puts the
            // attenuation ap at 1 rad/s; v sets the axes of the Chebyshev ellipse.
            LD eps = Eps(ap), r = std::pow(eps, -1.0L / n), v = std::asinh(1 / eps) / n;
            // Here 1/epsStop is Eps(40), about 99.995, so vs is about 5.298 / n.
            LD epsStop = 1 / Eps(40.0L), vs = std::asinh(1 / epsStop) / n;
            std::vector<CLD> inverseZeros;
            for (int i = 1; i <= n; ++i) {
                LD theta = (2 * i - 1) * kPi / (2 * n);
                butter.push_back(r * CLD(-std::sin(theta), std::cos(theta)));
                cheby.push_back(
                    CLD(-std::sinh(v) * std::sin(theta), std::cosh(v) * std::cos(theta)));
                // The inverse poles are reciprocals of Chebyshev poles, which makes 1 rad/s the
                // stop-band edge; its gain is therefore checked against -40 dB and not -ap.
                inverse.push_back(
                    LD(1) / CLD(-std::sinh(vs) * std::sin(theta), std::cosh(vs) * std::cos(theta)));
                // For odd n the middle angle is pi/2 and its zero lies at infinity: n = 3 has 30,
                // 90 and 150 degrees and only two finite zeros. The threshold is needed because
                // the rounded cosine is not exactly 0.
                if (std::fabs(std::cos(theta)) > 1e-12L)
                    inverseZeros.push_back(CLD(0, 1 / std::cos(theta)));
            }
            ButterworthTransferFunction b(n, ap);
            ChebyshevTransferFunction c(n, ap);
            InverseChebyshevTransferFunction ic(n, 40.0);
            EXPECT_LT(WorstMatch(Poles(b), butter), kTolerance);
            EXPECT_LT(WorstMatch(Poles(c), cheby), kTolerance);
            EXPECT_LT(WorstMatch(Poles(ic), inverse), kTolerance);
            EXPECT_LT(WorstMatch(Zeros(ic), inverseZeros), kTolerance);
            // Gains: |H| at the edge is exactly -Ap (-As for the inverse), H(0) is 1 or the
            // ripple bottom.
            EXPECT_NEAR(b.Magnitude(1.0, true), -ap, 1e-9);
            EXPECT_NEAR(c.Magnitude(1.0, true), -ap, 1e-9);
            EXPECT_NEAR(ic.Magnitude(1.0, true), -40.0, 1e-8);
            // An even order starts at the bottom of the ripple: 1 dB gives H(0) = 10^(-0.05),
            // about 0.891. An odd order starts at 1.
            double dc = n % 2 ? 1.0 : std::pow(10.0, -ap / 20.0);
            EXPECT_NEAR(c.Magnitude(0.0, false) / dc, 1.0, 1e-12);
            EXPECT_NEAR(ic.Magnitude(0.0, false), 1.0, 1e-12);
        }
    }
}

TEST(PrototypeAccuracy, EllipticMatchesJacobiFunctions) {
    for (double ratio : {1.05, 1.2, 1.5, 2.0, 4.0}) {
        for (double ap : kRipples) {
            for (int n = 1; n <= 16; ++n) {
                SCOPED_TRACE(testing::Message() << "R " << ratio << " Ap " << ap << " n " << n);
                double wp = 1.0, ws = ratio, as = 20.0;
                // Raises the stop-band attenuation until the estimate is at least n, so the
                // prototype gets a requirement that calls for such an order. The reference depends
                // on n, k and ap only.
                while (EstimateEllipticOrder(ap, wp, as, ws) < n)
                    as += 5.0;
                EllipticTransferFunction e(n, ap, as, wp, ws, 10);
                std::vector<CLD> poles, zeros;
                EllipticReference(n, 1.0L / ratio, ap, poles, zeros);
                EXPECT_LT(WorstMatch(Poles(e), poles), kTolerance);
                EXPECT_LT(WorstMatch(Zeros(e), zeros), kTolerance);
                // The prototype has its edges at sqrt(k) and 1/sqrt(k), so for ratio 4 the ripple
                // ap is expected at 0.5 rad/s.
                double sqrtk = std::sqrt(1.0 / ratio);
                EXPECT_NEAR(e.Magnitude(sqrtk, true), -ap, 1e-8);
                double dc = n % 2 ? 1.0 : std::pow(10.0, -ap / 20.0);
                EXPECT_NEAR(e.Magnitude(0.0, false) / dc, 1.0, 1e-9);
            }
        }
    }
}

// The reference is normalised by bisection, so a root match confirms both the engine's roots and
// its scaling to ap at 1 rad/s.
TEST(PrototypeAccuracy, BesselMatchesPolynomialRoots) {
    for (double ap : {0.01, 0.5, 3.010029995662, 9.26424, 20.0}) {
        for (int n = 1; n <= 16; ++n) {
            SCOPED_TRACE(testing::Message() << "Ap " << ap << " n " << n);
            BesselTransferFunction b(n, false, ap);
            EXPECT_LT(WorstMatch(Poles(b), BesselReference(n, ap)), kTolerance);
            EXPECT_NEAR(b.Magnitude(1.0, true), -ap, 1e-8); // 1e-9 relative in |H|
            EXPECT_NEAR(b.Magnitude(0.0, false), 1.0, 1e-12);
        }
    }
}

// Every approximation and type over a grid of requirements: the designed filter meets its
// band edges, uses the estimated order, and no coefficient is lost to the root finder.
TEST(DesignGrid, EdgesMeetTheRequirements) {
    const double ratios[] = {1.1, 1.5, 2.0, 3.0, 6.0};
    const double ripples[] = {0.1, 1.0, 3.010029995662};
    const double attenuations[] = {20.0, 45.0, 70.0};
    int designs = 0;
    for (int approx = 0; approx <= 4; ++approx)
        for (int type = 0; type <= 3; ++type)
            for (double r : ratios)
                for (double ap : ripples)
                    for (double as : attenuations) {
                        SCOPED_TRACE(testing::Message()
                                     << ApproximationName(approx) << " " << FilterTypeName(type)
                                     << " R " << r << " Ap " << ap << " As " << as);
                        Filter f;
                        ApproximationData& a = f.GetApproximationData();
                        a.FilterApproximationType = approx;
                        a.FilterType = type;
                        a.CenterFreq = 2000.0;
                        a.Bandwidth = 300.0;
                        a.TransitionRatio = r;
                        a.PassBandRipple = ap;
                        a.StopBandAttenuation = as;
                        a.PassBandGain = 6.0;
                        int order = f.GetPoleCount(approx);
                        // A pole count that is not positive means that the requirements cannot be
                        // designed, and Design has to refuse exactly those. This is checked before
                        // orders outside the grid are skipped.
                        ASSERT_EQ(f.Design(), order > 0);
                        // The band transformations turn each prototype pole into two. The
                        // comparison relies on kBandPass and kBandStop being the last two types.
                        int prototypeOrder = type >= kBandPass ? order / 2 : order;
                        if (prototypeOrder < 1 ||
                            prototypeOrder > 12) // the grid covers orders 1 to 12
                            continue;
                        const TransferFunction& tf = f.GetTransferFunction();
                        ASSERT_TRUE(AllFinite(tf));
                        ++designs;
                        EXPECT_EQ(int(Poles(tf).size()), order);

                        // Pass-band and stop-band edges of each type, in Hz.
                        std::vector<double> pass, stop;
                        if (type == kLowPass)
                            pass = {2000.0}, stop = {2000.0 * r};
                        if (type == kHighPass)
                            pass = {2000.0}, stop = {2000.0 / r};
                        if (type == kBandPass || type == kBandStop) {
                            // The two widths swap roles between the band types: for r = 2 a band
                            // pass has a pass band of 300 Hz and a stop-band width of 600 Hz, a
                            // band stop the reverse.
                            double inner = type == kBandPass ? 300.0 : 300.0 * r; // pass-band width
                            double outer = type == kBandPass ? 300.0 * r : 300.0; // stop-band width
                            double up = BandEdgeFromCenter(2000.0, inner),
                                   us = BandEdgeFromCenter(2000.0, outer);
                            // The lower edge is one full width below the upper edge.
                            pass = {up, up - inner};
                            stop = {us, us - outer};
                        }
                        for (double hz : pass) {
                            // Magnitude takes rad/s; the 6 dB are the pass-band gain requested
                            // above.
                            double db = tf.Magnitude(kTwoPi * hz, true) - 6.0;
                            // The inverse Chebyshev design is fixed at its stop-band edge.
                            // Rounding the order up leaves it a surplus in the pass band, so only
                            // a lower bound holds there.
                            if (approx == kInverseChebyshev ||
                                (approx == kBessel && prototypeOrder == 16))
                                EXPECT_GE(db, -ap - 0.01);
                            else
                                EXPECT_NEAR(db, -ap, 0.01);
                        }
                        for (double hz : stop) {
                            double db = tf.Magnitude(kTwoPi * hz, true) - 6.0;
                            // The reverse of the pass-band check: here the inverse Chebyshev meets
                            // the attenuation exactly, while the others gain the surplus of the
                            // rounded order and get an upper bound.
                            if (approx == kInverseChebyshev)
                                EXPECT_NEAR(db, -as, 0.01);
                            else if (approx != kBessel || prototypeOrder < 16) {
                                EXPECT_LE(db, -as + 0.01);
                            }
                        }
                    }
    // The grid has 5 * 4 * 5 * 3 * 3 = 900 combinations; the bound keeps the test from passing
    // with most of them skipped.
    EXPECT_GT(designs, 600);
}

namespace {
// The exact prototype of an approximation: poles, zeros and H(0).
struct Prototype {
    std::vector<CLD> poles, zeros;
    LD dc = 1;
};

Prototype ReferencePrototype(int approx, int n, LD ap, LD as, LD ratio) {
    Prototype p;
    LD eps = Eps(ap);
    // Only the three closed-form approximations enter the loop, which relies on their numbers
    // coming before those of the elliptic and Bessel ones.
    for (int i = 1; i <= n && approx <= kInverseChebyshev; ++i) {
        LD theta = (2 * i - 1) * kPi / (2 * n);
        if (approx == kButterworth)
            p.poles.push_back(std::pow(eps, -1.0L / n) * CLD(-std::sin(theta), std::cos(theta)));
        // The inverse Chebyshev takes its ellipse from the stop-band attenuation, the Chebyshev
        // from the ripple.
        LD v = std::asinh((approx == kInverseChebyshev ? Eps(as) : 1 / eps)) / n;
        CLD c(-std::sinh(v) * std::sin(theta), std::cosh(v) * std::cos(theta));
        if (approx == kChebyshev)
            p.poles.push_back(c);
        if (approx == kInverseChebyshev) {
            p.poles.push_back(LD(1) / c);
            if (std::fabs(std::cos(theta)) > 1e-12L)
                p.zeros.push_back(CLD(0, 1 / std::cos(theta)));
        }
    }
    if (approx == kElliptic)
        EllipticReference(n, 1 / ratio, ap, p.poles, p.zeros);
    if (approx == kBessel)
        p.poles = BesselReference(n, ap);
    // Only even orders of the two approximations with pass-band ripple start at the ripple bottom;
    // the others keep H(0) = 1.
    if (n % 2 == 0 && (approx == kChebyshev || approx == kElliptic))
        p.dc = std::pow(10.0L, -ap / 20);
    return p;
}

// The roots of s^2 - a s + w0^2.
void Pair(CLD a, LD w0, std::vector<CLD>& out) {
    // Setting (s^2 + w0^2) / s = a gives this quadratic, so one prototype root becomes two whose
    // product is w0^2. For a = 0 they are +j w0 and -j w0.
    CLD d = std::sqrt(a * a - 4 * w0 * w0);
    out.push_back((a + d) / LD(2));
    out.push_back((a - d) / LD(2));
}
} // namespace

// Complete designs of every approximation and type at explicit orders 1 to 12: the poles and
// zeros are the exact prototype's mapped through the exact frequency transformation, and the
// gain in the pass band is the prototype's times the requested pass-band gain.
TEST(DesignGrid, ExplicitOrdersMatchTheExactDesign) {
    const LD fc = 3000, bw = 400, ratio = 1.8, ap = 0.5, as = 50, gainDb = 3;
    for (int approx = 0; approx <= 4; ++approx)
        for (int type = 0; type <= 3; ++type)
            for (int n = 1; n <= 12; ++n) {
                SCOPED_TRACE(testing::Message() << ApproximationName(approx) << " "
                                                << FilterTypeName(type) << " n " << n);
                Filter f;
                ApproximationData& a = f.GetApproximationData();
                a.FilterApproximationType = approx;
                a.FilterType = type;
                a.CenterFreq = double(fc);
                a.Bandwidth = double(bw);
                a.TransitionRatio = double(ratio);
                a.PassBandRipple = double(ap);
                a.StopBandAttenuation = double(as);
                a.PassBandGain = double(gainDb);
                ASSERT_TRUE(f.DesignWithOrder(n));
                const TransferFunction& tf = f.GetTransferFunction();
                ASSERT_TRUE(AllFinite(tf));

                Prototype proto = ReferencePrototype(approx, n, ap, as, ratio);
                const LD twoPi = 2 * kPi, w0 = twoPi * fc;
                // These scales suit prototypes normalised to the pass-band edge. The band stop
                // takes the wider pass-band width, 400 * 1.8 = 720 Hz.
                LD lp = twoPi * fc, hp = twoPi * fc, bp = twoPi * bw, bs = twoPi * bw * ratio;
                // Normalised to the stop-band edge, so the scales become the stop-band edges: 5400
                // Hz for the low pass, about 1667 Hz for the high pass, 720 Hz for the band pass
                // and 400 Hz for the band stop.
                if (approx == kInverseChebyshev)
                    lp = twoPi * fc * ratio, hp = twoPi * fc / ratio, bp = twoPi * bw * ratio,
                    bs = twoPi * bw;
                // Normalised to the geometric mean of both edges: about 4025 Hz for the low pass,
                // and sqrt(400 * 720), about 537 Hz, for both band widths.
                if (approx == kElliptic)
                    lp = twoPi * fc * std::sqrt(ratio), hp = twoPi * fc / std::sqrt(ratio),
                    bp = bs = twoPi * std::sqrt(bw * bw * ratio);
                std::vector<CLD> poles, zeros;
                // The number of prototype zeros at infinity, which proto.zeros does not list.
                const int excess = int(proto.poles.size() - proto.zeros.size());
                for (const CLD& p : proto.poles) {
                    if (type == kLowPass)
                        poles.push_back(p * lp);
                    if (type == kHighPass)
                        poles.push_back(hp / p);
                    if (type == kBandPass)
                        Pair(p * bp, w0, poles);
                    if (type == kBandStop)
                        Pair(bs / p, w0, poles);
                }
                for (const CLD& z : proto.zeros) {
                    if (type == kLowPass)
                        zeros.push_back(z * lp);
                    if (type == kHighPass)
                        zeros.push_back(hp / z);
                    if (type == kBandPass)
                        Pair(z * bp, w0, zeros);
                    if (type == kBandStop)
                        Pair(bs / z, w0, zeros);
                }
                // Maps the zeros at infinity: the high pass brings each to the origin, the band
                // pass one to the origin and one to infinity, the band stop to the pair at the
                // centre. In a low pass they stay at infinity and add nothing.
                for (int i = 0; i < excess; ++i) {
                    if (type == kHighPass)
                        zeros.push_back(0);
                    if (type == kBandPass)
                        zeros.push_back(0);
                    if (type == kBandStop)
                        zeros.push_back(CLD(0, w0)), zeros.push_back(CLD(0, -w0));
                }
                EXPECT_LT(WorstMatch(Poles(tf), poles), kTolerance);
                // The floor w0 gives the zeros at the origin a scale to be measured against.
                EXPECT_LT(WorstMatch(Zeros(tf), zeros, w0), kTolerance);

                // The gain where the prototype is at s = 0.
                LD g = proto.dc * std::pow(10.0L, gainDb / 20);
                // s = 0 of the prototype maps to the centre of the band pass and to infinity in
                // the high pass, for which a million times its edge stands in. That point only
                // approaches the limit, hence the wider tolerance below.
                double at = type == kBandPass   ? double(w0)
                            : type == kHighPass ? double(hp) * 1e6
                                                : 0.0;
                EXPECT_NEAR(tf.Magnitude(at, false) / double(g), 1,
                            type == kHighPass ? 1e-6 : kTolerance);
            }
}

// A wide sweep of requirements: every design that the estimate allows succeeds, and none
// loses a coefficient to the root finder or the square roots of the transformations.
TEST(DesignGrid, NoNumericFailureAnywhere) {
    int designs = 0;
    for (double ap : {0.01, 0.1, 0.5, 1.0, 3.0, 6.0})
        for (double r = 1.02; r < 30; r *= 1.3)
            for (double as = 10; as <= 130; as += 20)
                for (int approx = 0; approx <= 4; ++approx)
                    for (int type = 0; type <= 3; ++type) {
                        // A fresh filter in each round keeps settings of one combination from
                        // reaching the next.
                        Filter f;
                        ApproximationData& a = f.GetApproximationData();
                        a.FilterApproximationType = approx;
                        a.FilterType = type;
                        a.TransitionRatio = r;
                        a.PassBandRipple = ap;
                        a.StopBandAttenuation = as;
                        a.CenterFreq = 5000;
                        a.Bandwidth = 700;
                        int poles = f.GetPoleCount(approx);
                        // The estimate and the design have to agree in both directions: a refusal
                        // despite a positive count fails just as a design without one does.
                        ASSERT_EQ(f.Design(), poles > 0)
                            << approx << " " << type << " " << r << " " << as;
                        if (poles > 0) {
                            ++designs;
                            ASSERT_TRUE(AllFinite(f.GetTransferFunction()))
                                << approx << " " << type << " " << r << " " << ap << " " << as;
                        }
                    }
    // The loops make 6 * 13 * 7 * 5 * 4 = 10920 combinations, so at least about half of them must
    // be designed for the sweep to count.
    EXPECT_GT(designs, 5000);
}
