// Where the design engine must keep its digits: the elliptic order estimate at large
// attenuations, the roots of section quadratics (poles and the pole-zero text), the limits of
// a design, and responses of long cascades.
#include "filtertool/Filter.h"
#include "filtertool/Prototypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {
constexpr double kTwoPi = 6.283185307179586;
using LD = long double;
using CLD = std::complex<LD>;

// The attenuation in dB of a designed filter at `hz` (its pass-band gain taken off).
double AttenuationAt(const Filter& f, double hz) {
    return f.GetApproximationData().PassBandGain -
           f.GetTransferFunction().Magnitude(kTwoPi * hz, true);
}

// The stop-band edges of the filter's requirements, in Hz.
std::vector<double> StopEdges(Filter& f) {
    const ApproximationData& a = f.GetApproximationData();
    if (a.FilterType == kLowPass || a.FilterType == kHighPass)
        return {f.GetStopBandFreq()};
    if (a.FilterType == kBandPass)
        return {f.GetUpperOuterEdge(), f.GetLowerOuterEdge()};
    return {f.GetUpperInnerEdge(), f.GetLowerInnerEdge()};
}

// The least attenuation over the stop-band edges of the filter as designed now.
double EdgeAttenuation(Filter& f) {
    double least = INFINITY;
    for (double hz : StopEdges(f))
        least = std::min(least, AttenuationAt(f, hz));
    return least;
}

Filter Elliptic(int type, double ap, double ratio, double as) {
    Filter f;
    f.SetApproximationType(kElliptic);
    bool ok = false;
    switch (type) {
    case kLowPass:
        ok = f.SetLowPass(1000, ap, 1000 * ratio, as);
        break;
    case kHighPass:
        ok = f.SetHighPass(1000, ap, 1000 / ratio, as);
        break;
    case kBandPass:
        ok = f.SetBandPass(10000, 800, ap, 800 * ratio, as);
        break;
    case kBandStop:
        ok = f.SetBandStop(10000, 800 * ratio, ap, 800, as);
        break;
    }
    EXPECT_TRUE(ok) << f.GetErrorText();
    return f;
}
} // namespace

// The estimate is the least order that meets the attenuation at the stop edges: the design of
// the estimated order reaches it, the design of one order less does not. The rows reach the
// attenuations at which 1 - k1^2 rounds to 1 in double precision (from about 125 dB).
TEST(EllipticOrderEstimate, LeastOrderThatMeetsTheStopBand) {
    const double attenuations[] = {60, 95, 126.5, 145, 150, 165, 200, 240, 300};
    const double ratios[] = {1.01, 1.03, 1.1, 1.25, 1.6, 2.2, 3};
    const double ripples[] = {0.01, 0.5};
    int designs = 0;
    for (double as : attenuations)
        for (double ratio : ratios)
            for (double ap : ripples)
                for (int type = kLowPass; type <= kBandStop; ++type) {
                    SCOPED_TRACE(testing::Message() << FilterTypeName(type) << " As " << as << " R "
                                                    << ratio << " Ap " << ap);
                    Filter f = Elliptic(type, ap, ratio, as);
                    int poles = f.GetPoleCount(kElliptic);
                    ASSERT_GT(poles, 0);
                    int n = type >= kBandPass ? poles / 2 : poles;
                    ASSERT_TRUE(f.Design()) << f.GetErrorText();
                    EXPECT_GE(EdgeAttenuation(f), as) << "order " << n;
                    ASSERT_TRUE(f.DesignWithOrder(n - 1)) << f.GetErrorText();
                    EXPECT_LT(EdgeAttenuation(f), as) << "order " << n - 1;
                    ++designs;
                }
    EXPECT_EQ(designs, 9 * 7 * 2 * 4);
}

// The example of a user: order 17 reaches about 126.06 dB only; 18 is needed.
TEST(EllipticOrderEstimate, NarrowTransitionAtLargeAttenuation) {
    Filter f = Elliptic(kLowPass, 0.01, 1.1, 126.5);
    EXPECT_EQ(f.GetPoleCount(kElliptic), 18);
    // From 145 dB on the complementary integral lost every digit: refused before.
    Filter wide = Elliptic(kLowPass, 1, 3, 150);
    EXPECT_EQ(wide.GetPoleCount(kElliptic), 8);
    EXPECT_TRUE(wide.Design());
    EXPECT_NEAR(EllipticIntegralKComplement(1e-20), std::log(4e20), 1e-12);
    EXPECT_EQ(EllipticIntegralKComplement(0), INFINITY);
    EXPECT_EQ(EllipticIntegralK(1), INFINITY);
}

namespace {
// The roots of c2 s^2 + c1 s + c0 in long double: the root of larger modulus without
// cancellation, the other one from the product of the roots, each then polished by a Newton
// step on the polynomial; in the order of the quadratic rule.
std::vector<CLD> LongDoubleRoots(const Polynomial& p) {
    LD c0 = p.Coefficient(0), c1 = p.Coefficient(1), c2 = p.Coefficient(2);
    LD d = c1 * c1 - 4 * c2 * c0;
    std::vector<CLD> roots;
    if (d < 0) {
        LD m = -c1 / (2 * c2), e = std::sqrt(-d) / (2 * c2);
        return {CLD(m, e), CLD(m, -e)};
    }
    LD big = -(c1 + std::copysign(std::sqrt(d), c1)) / (2 * c2);
    for (LD r : {big, c0 / (c2 * big)}) {
        LD slope = 2 * c2 * r + c1;
        if (slope != 0)
            r -= ((c2 * r + c1) * r + c0) / slope;
        roots.push_back(r);
    }
    // The rule's order: m + e first, e = sqrt(d)/(2 c2).
    if ((roots[0].real() - roots[1].real()) * c2 < 0)
        std::swap(roots[0], roots[1]);
    return roots;
}

// Largest relative distance between the engine's roots and the long-double ones, matched in
// the order they come (the order is part of the rule).
double RootError(const Complex* engine, const std::vector<CLD>& reference) {
    double worst = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
        CLD e(engine[i].real(), engine[i].imag());
        worst = std::max(worst, double(std::abs(e - reference[i]) / std::abs(reference[i])));
    }
    return worst;
}
} // namespace

// A first-order prototype section becomes the band-stop quadratic p0 s^2 + B s + p0 w0^2,
// whose roots lie far apart once the stop band is wide against the pole (an inverse Chebyshev
// at a large attenuation): the textbook rule loses the small root there. The poles, the zeros
// and the pole-zero text of every section agree with the long-double roots.
TEST(SectionRoots, FirstOrderBandStopsMatchLongDoubleRoots) {
    struct Band {
        double centre, passWidth, stopWidth;
    };
    const Band bands[] = {
        {10000, 3000, 1000}, {1000, 50000, 20000}, {100, 1e5, 9e4}, {5000, 400, 100}};
    const double attenuations[] = {20, 60, 100, 140, 170, 200};
    int sections = 0;
    for (int approx = kButterworth; approx <= kBessel; ++approx)
        for (const Band& b : bands)
            for (double as : attenuations)
                for (double ap : {0.1, 3.010029995662}) {
                    SCOPED_TRACE(testing::Message()
                                 << ApproximationName(approx) << " centre " << b.centre << " pass "
                                 << b.passWidth << " stop " << b.stopWidth << " As " << as << " Ap "
                                 << ap);
                    Filter f;
                    f.SetApproximationType(approx);
                    ASSERT_TRUE(f.SetBandStop(b.centre, b.passWidth, ap, b.stopWidth, as));
                    ASSERT_TRUE(f.DesignWithOrder(1)) << f.GetErrorText();
                    const TransferFunction& tf = f.GetTransferFunction();
                    ASSERT_EQ(tf.GetSectionCount(), 1);
                    const Biquad& s = tf.GetBiquad(0);
                    Complex poles[2], zeros[2];
                    ASSERT_EQ(s.GetPoles(poles, 2), 2);
                    ASSERT_EQ(s.GetZeros(zeros, 2), 2);
                    std::vector<CLD> refPoles = LongDoubleRoots(s.Denominator());
                    std::vector<CLD> refZeros = LongDoubleRoots(s.Numerator());
                    EXPECT_LT(RootError(poles, refPoles), 1e-12);
                    EXPECT_LT(RootError(zeros, refZeros), 1e-12);
                    // The printed poles are those roots.
                    Complex printed[2] = {
                        Complex(double(refPoles[0].real()), double(refPoles[0].imag())),
                        Complex(double(refPoles[1].real()), double(refPoles[1].imag()))};
                    EXPECT_EQ(s.DenominatorToString(false, true),
                              Biquad::RootsToCString(printed, 2));
                    ++sections;
                }
    EXPECT_EQ(sections, 5 * 4 * 6 * 2);
}

// Roots far apart (one cancels in the textbook rule) and roots close together (their
// discriminant cancels), real and complex, in the rule's order.
TEST(SectionRoots, QuadraticRuleKeepsItsDigits) {
    const Polynomial rows[] = {
        Polynomial(1, 1e8, 1),
        Polynomial(1, -1e8, 1),
        Polynomial(-2, 1e9, -3),
        Polynomial(3e-9, 1, 7),
        Polynomial(3, -4.2, 3 * (0.49 - 1e-14)), // two real roots 2e-7 apart
        Polynomial(3, -4.2, 3 * (0.49 + 1e-14)), // a complex pair 2e-7 apart
        Polynomial(1, 0, -4),
        Polynomial(1, 0, 0),
    };
    for (const Polynomial& p : rows) {
        SCOPED_TRACE(p.ToString("s", true));
        Complex r[2];
        ASSERT_EQ(Biquad::QuadraticRoots(p, r, 2), 2);
        if (p.Coefficient(0) == 0) {
            EXPECT_EQ(r[0], Complex(0));
            EXPECT_EQ(r[1], Complex(0));
            continue;
        }
        EXPECT_LT(RootError(r, LongDoubleRoots(p)), 1e-12);
    }
    // The complex rule of the band splits: the small root of s^2 + (1e8 + 1e8 j) s + 1 first.
    const Complex c1(1e8, 1e8);
    std::vector<Complex> roots =
        ComplexPolynomial(Complex(1), c1, Complex(1)).FindRoots(1e-20, 100);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_LT(std::abs(roots[0] - (-1.0 / c1)) / std::abs(1.0 / c1), 1e-15);
    EXPECT_LT(std::abs(roots[1] + c1) / std::abs(c1), 1e-15);
    std::vector<Complex> unit =
        ComplexPolynomial(Complex(1), Complex(0), Complex(1)).FindRoots(1e-20, 100);
    EXPECT_EQ(unit[0], Complex(0, 1)); // "+" root first: (0 + sqrt(-4))/2
    EXPECT_EQ(unit[1], Complex(0, -1));
}

// The limits of a design: at most Filter::kMaxPoles poles (band types: half as many prototype
// orders), Bessel prototypes up to its order 16; an elliptic order whose attenuation leaves
// the range of doubles. Each at, below and above its value.
TEST(DesignLimits, PolesBesselAndEllipticRange) {
    struct Row {
        int approx, type, order;
        bool designs;
    };
    const int most = Filter::kMaxPoles;
    const Row rows[] = {
        {kButterworth, kLowPass, most, true},
        {kButterworth, kLowPass, most + 1, false},
        {kChebyshev, kHighPass, most - 1, true},
        {kChebyshev, kHighPass, most + 1, false},
        {kInverseChebyshev, kBandPass, most / 2, true},
        {kInverseChebyshev, kBandPass, most / 2 + 1, false},
        {kButterworth, kBandStop, most / 2, true},
        {kButterworth, kBandStop, most / 2 + 1, false},
        {kBessel, kLowPass, 15, true},
        {kBessel, kLowPass, 16, true},
        {kBessel, kBandPass, 17, false},
        {kElliptic, kLowPass, 60, true},
        {kElliptic, kLowPass, 400, false}, // reaches far beyond 10^308
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << ApproximationName(r.approx) << " "
                                        << FilterTypeName(r.type) << " order " << r.order);
        Filter f;
        f.SetApproximationType(r.approx);
        f.GetApproximationData().FilterType = r.type;
        f.GetApproximationData().TransitionRatio = 3;
        EXPECT_EQ(f.DesignWithOrder(r.order), r.designs);
        if (!r.designs) {
            EXPECT_EQ(f.GetErrorText(), "Invalid Filter Parameters.");
            continue;
        }
        const TransferFunction& tf = f.GetTransferFunction();
        int poles = 0;
        for (int i = 0; i < tf.GetSectionCount(); ++i) {
            Complex p[2];
            poles += tf.GetBiquad(i).GetPoles(p, 2);
        }
        EXPECT_EQ(poles, r.type >= kBandPass ? 2 * r.order : r.order);
    }

    // The estimate: Butterworth low passes at 120 dB whose estimates are 1998, 2001 and 2004
    // poles; the count is shown up to the limit and -1 above it.
    Filter f;
    for (double ratio : {1.00694, 1.00693, 1.00692}) {
        f.GetApproximationData().TransitionRatio = ratio;
        f.GetApproximationData().StopBandAttenuation = 120;
        int n = EstimateButterworthOrder(f.PassBandRipple, 1, 120, ratio);
        EXPECT_NEAR(n, most, 4);
        EXPECT_EQ(f.GetPoleCount(kButterworth), n <= most ? n : -1) << n;
        EXPECT_EQ(f.Design(), n <= most) << n;
    }
}

namespace {
// The pass-band edges of the filter's requirements, in Hz.
std::vector<double> PassEdges(Filter& f) {
    const ApproximationData& a = f.GetApproximationData();
    if (a.FilterType == kLowPass || a.FilterType == kHighPass)
        return {a.CenterFreq};
    if (a.FilterType == kBandPass)
        return {f.GetUpperInnerEdge(), f.GetLowerInnerEdge()};
    return {f.GetUpperOuterEdge(), f.GetLowerOuterEdge()};
}
} // namespace

// Designs at the pole limit keep their band edges: the section product of a long cascade
// leaves the range of doubles (the high-Q sections come first), and so does the product of
// the section gains that the balancing takes the mean of.
TEST(HighOrders, EdgesHoldAtThePoleLimit) {
    struct Row {
        int approx;
        double ratio;
        int order; // of the low and high pass; half of it for the band types
    };
    const Row rows[] = {{kButterworth, 1.2, Filter::kMaxPoles},
                        {kChebyshev, 1.2, Filter::kMaxPoles},
                        {kInverseChebyshev, 1.2, Filter::kMaxPoles},
                        {kElliptic, 1.01, 400}};
    for (const Row& r : rows)
        for (int type = kLowPass; type <= kBandStop; ++type) {
            SCOPED_TRACE(testing::Message()
                         << ApproximationName(r.approx) << " " << FilterTypeName(type));
            Filter f;
            f.SetApproximationType(r.approx);
            f.SetPassBandGain(6);
            const double ap = 0.5, as = 80;
            if (type == kLowPass)
                f.SetLowPass(1000, ap, 1000 * r.ratio, as);
            if (type == kHighPass)
                f.SetHighPass(1000, ap, 1000 / r.ratio, as);
            if (type == kBandPass)
                f.SetBandPass(10000, 50, ap, 50 * r.ratio, as);
            if (type == kBandStop)
                f.SetBandStop(10000, 50 * r.ratio, ap, 50, as);
            int order = type >= kBandPass ? r.order / 2 : r.order;
            ASSERT_TRUE(f.DesignWithOrder(order)) << f.GetErrorText();
            if (r.approx == kInverseChebyshev) {
                for (double hz : StopEdges(f))
                    EXPECT_NEAR(AttenuationAt(f, hz), as, 1e-6) << hz;
            } else {
                for (double hz : PassEdges(f))
                    EXPECT_NEAR(AttenuationAt(f, hz), ap, 1e-6) << hz;
            }
            if (r.approx == kElliptic) {
                double reached = EllipticAttenuationOfOrder(order, ap, 1, r.ratio);
                EXPECT_GT(reached, 1000);
                for (double hz : StopEdges(f))
                    EXPECT_NEAR(AttenuationAt(f, hz) / reached, 1, 1e-9) << hz;
            }
        }
}

// |H| of 2000 Butterworth poles a decade above the corner is 10^-2000: beyond doubles, but
// its decibels are an ordinary number, exactly -10 log10(1 + eps^2 10^(2n)).
TEST(HighOrders, MagnitudeInDecibelsBeyondTheRangeOfDoubles) {
    const int n = Filter::kMaxPoles;
    const double ap = 1.0;
    ButterworthTransferFunction b(n, ap);
    double eps2 = std::pow(10.0, ap / 10) - 1;
    double expected = -(20.0 * n + 10 * std::log10(eps2)); // the 1 is below the last digit
    EXPECT_NEAR(b.Magnitude(10.0, true), expected, 1e-9 * std::fabs(expected));
    EXPECT_EQ(b.Magnitude(10.0, false), 0.0);
    EXPECT_EQ(b.Evaluate(10.0), Complex(0.0));
    EXPECT_NEAR(b.Magnitude(1.0, true), -ap, 1e-9);
    EXPECT_NEAR(b.Magnitude(0.0, false), 1.0, 1e-12);
}
