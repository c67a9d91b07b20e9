// Polynomials, the root finder, sections and their texts.
#include "filtertool/PolynomialTable.h"
#include "filtertool/TransferFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// The constructor takes the highest power first, while Coefficient counts from the constant term.
// MakeMonic returns the divisor: 2s^2 + 5s + 6 gives 2 and leaves s^2 + 2.5s + 3.
TEST(Polynomial, MakeMonicAndText) {
    Polynomial p(2, 5, 6);
    EXPECT_EQ(p.MakeMonic(), 2);
    EXPECT_EQ(p.Coefficient(0), 3);
    EXPECT_EQ(p.Coefficient(1), 2.5);
    EXPECT_EQ(p.Coefficient(2), 1);
    Polynomial zero(0, 0, 0);
    // With no leading coefficient to divide by, the divisor is reported as 1.
    EXPECT_EQ(zero.MakeMonic(), 1);
    EXPECT_EQ(Polynomial(1, 5, 6).ToString("S", false), "S^2 + 5*S + 6");
    EXPECT_EQ(Polynomial(-1, 0, -2.5).ToString("S", false), "-S^2 - 2.5");
    EXPECT_EQ(Polynomial(0, 0, 0).ToString("S", false), "0");
    // The second argument keeps the zero terms, which are otherwise left out.
    EXPECT_EQ(Polynomial(0, 1, 0).ToString("s", true), "0*s^2 + s + 0");
    Polynomial grow;
    // Writing through CoefficientRef extends the polynomial to the power asked for; reading an
    // index outside it gives 0.
    grow.CoefficientRef(3) = 2;
    EXPECT_EQ(grow.GetOrder(), 3);
    EXPECT_EQ(grow.Coefficient(-1), 0);
}

TEST(Polynomial, QuadraticRule) {
    Complex r[2];
    // The discriminant is 25 - 24 = 1, so the roots are (-5 + 1)/2 = -2 and (-5 - 1)/2 = -3, in
    // that order.
    ASSERT_EQ(Biquad::QuadraticRoots(Polynomial(1, 5, 6), r, 2), 2);
    EXPECT_EQ(r[0], Complex(-2, 0));
    EXPECT_EQ(r[1], Complex(-3, 0));
    ASSERT_EQ(Biquad::QuadraticRoots(Polynomial(1, 1, 1), r, 2), 2);
    EXPECT_NEAR(r[0].real(), -0.5, 1e-15);
    EXPECT_NEAR(r[0].imag(), 0.8660254037844386, 1e-15);
    // The last argument is the room in the array. Two roots do not fit into one slot, so the call
    // returns -1.
    EXPECT_EQ(Biquad::QuadraticRoots(Polynomial(1, 1, 1), r, 1), -1);
    EXPECT_EQ(Biquad::QuadraticRoots(Polynomial(0, 2, 4), r, 2), 1);
    EXPECT_EQ(r[0], Complex(-2, 0));
    EXPECT_EQ(Biquad::QuadraticRoots(Polynomial(0, 0, 4), r, 2), 0);
    // A polynomial built from two coefficients is refused with -1, although 2s + 4 written with a
    // zero s^2 term is solved above.
    EXPECT_EQ(Biquad::QuadraticRoots(Polynomial(1, 1), r, 2), -1);
}

TEST(Polynomial, FindRootsSortsAndKeepsTheTrueLastRoot) {
    // 2 (s + 3)(s^2 + 2s + 5): non-monic, a real root and a conjugate pair.
    Polynomial p(1, 3);
    p.Multiply(Polynomial(1, 2, 5));
    p.Scale(2);
    auto roots = p.Roots(1e-16, 1000);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_NEAR(roots[0].real(), -3, 1e-13);
    EXPECT_NEAR(roots[0].imag(), 0, 1e-15);
    EXPECT_NEAR(roots[1].real(), -1, 1e-13);
    // The order within the conjugate pair is left open: the second root is checked by magnitude
    // and the third against its opposite sign.
    EXPECT_NEAR(std::fabs(roots[1].imag()), 2, 1e-13);
    EXPECT_NEAR(roots[2].imag(), -roots[1].imag(), 1e-13);
    EXPECT_TRUE(ComplexPolynomial().FindRoots(1e-10, 10).empty());
    // Order 2 with no s^2 term: one root, the second slot 0.
    auto linear = ComplexPolynomial(Complex(0), Complex(2), Complex(4)).FindRoots(1e-10, 10);
    EXPECT_EQ(linear[0], Complex(-2));
    EXPECT_EQ(linear[1], Complex(0));
}

TEST(Polynomial, BesselTable) {
    PolynomialTable& t = PolynomialTable::Instance();
    Polynomial theta3 = t.GetPolynomial(3); // s^3 + 6 s^2 + 15 s + 15
    // This constructor reads an array from the constant term upwards, the reverse of the one
    // taking separate coefficients.
    EXPECT_TRUE(theta3.Equals(Polynomial(std::array<double, 4>{15, 15, 6, 1}.data(), 4)));
    // The order 1 polynomial is s + 1. At w = 1 its squared magnitude is 2, which is 10*log10(2),
    // about 3.01 dB.
    EXPECT_NEAR(t.FrequencyAtAttenuation(1, 10 * std::log10(2.0)), 1.0, 1e-12);
    const auto& roots = t.GetRoots(3);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0].imag(), 0); // the real root first
}

TEST(Biquad, StandardFormAndTexts) {
    Biquad b(Polynomial(0, 0, 1), Polynomial(1, 1000, 1e6));
    // For s^2 + 1000s + 1e6, w0 is sqrt(1e6) = 1000, Q is 1000/1000 = 1 and the gain is 1/1e6.
    BiquadStandardForm f = b.GetStandardForm();
    EXPECT_EQ(f.naturalFrequency, 1000);
    EXPECT_EQ(f.quality, 1);
    EXPECT_EQ(f.gain, 1e-6);
    EXPECT_TRUE(f.numerator.Equals(Polynomial(0, 0, 1)));
    StandardBiquad s(b);
    EXPECT_EQ(s.DenominatorToString(true, false), "S^2 + (1000/1)*S + 1000^2");
    EXPECT_EQ(s.NumeratorToString(true, false), "1e-06*(1000^2)");
    EXPECT_EQ(s.GetClassName(), "StandardBiquad");
    EXPECT_EQ(b.GetClassName(), "Biquad");

    // No s^2 in the denominator but one in the numerator: w0 = Q = 1, numerator kept.
    Biquad odd(Polynomial(1, 0, 0), Polynomial(0, 1, 2));
    f = odd.GetStandardForm();
    EXPECT_EQ(f.naturalFrequency, 1);
    EXPECT_EQ(f.quality, 1);
    EXPECT_TRUE(f.numerator.Equals(Polynomial(1, 0, 0)));

    StandardBiquad first(Polynomial(0, 0, 6283.19), Polynomial(0, 1, 6283.19));
    EXPECT_EQ(first.DenominatorToString(true, false), "S + 6283.19");
    // The denominator here is -s + 1, for which the numerator's text is replaced by this message.
    EXPECT_EQ(
        StandardBiquad(Polynomial(0, 0, 1), Polynomial(0, -1, 1)).NumeratorToString(true, false),
        "(unable to normalize)");

    Complex roots[2] = {Complex(-1.5, 0.866), Complex(-1.5, -0.866)};
    // Each factor is S minus the root, so the signs flip: the root -1.5 + 0.866j prints as
    // 1.5-0.866j.
    EXPECT_EQ(Biquad::RootsToCString(roots, 2), "(S + (1.5-0.866j))*(S + (1.5+0.866j))");
    Complex origin(0);
    EXPECT_EQ(Biquad::RootsToCString(&origin, 1), "(S)");
    // A negative count gives the error text, while a count of zero is an empty product and gives
    // "1".
    EXPECT_EQ(Biquad::RootsToCString(roots, -1), "Biquad::RootsToCString -- ERROR");
    EXPECT_EQ(Biquad::RootsToCString(roots, 0), "1");
    Biquad pz(Polynomial(2, 0, 2), Polynomial(1, 3, 2));
    // The leading coefficient 2 is pulled out in front, since the factors alone multiply to S^2 +
    // 1.
    EXPECT_EQ(pz.NumeratorToString(false, true), "2 * (S - j)*(S + j)");
    EXPECT_EQ(pz.DenominatorToString(false, true), "(S + 1)*(S + 2)");
    // The bar is as wide as the longer text, 13 characters; the 9 of the numerator are centred
    // with (13 - 9)/2 = 2 spaces.
    EXPECT_EQ(pz.ToString(false, false), "  2*S^2 + 2\n-------------\nS^2 + 3*S + 2\n");
    // 4 s / (2 s + 6) is 2 S / (S + 3).
    Biquad highPass(Polynomial(0, 4, 0), Polynomial(0, 2, 6));
    EXPECT_EQ(highPass.ToString(false, true), "2 * (S)\n-------\n(S + 3)\n");
    Biquad zero(Polynomial(0, 0, 0), Polynomial(0, 1, 1));
    EXPECT_EQ(zero.NumeratorToString(false, true), "0");
    EXPECT_EQ(zero.NumeratorToString(false, false), "0");
}

TEST(Biquad, ResponseAndStability) {
    Biquad b(Polynomial(0, 0, 1), Polynomial(0, 1, 1));
    // At w = 1 the response is 1/(1 + j): magnitude 1/sqrt(2), or -3.01 dB, and phase -45 degrees.
    EXPECT_NEAR(b.Magnitude(1, true), -3.0102999566398, 1e-12);
    EXPECT_NEAR(b.Phase(1, false), -45, 1e-12);
    EXPECT_TRUE(b.IsStable());
    Biquad pole(Polynomial(0, 0, 1), Polynomial(1, 0, 1));
    // The poles of 1/(s^2 + 1) lie at +j and -j, so w = 1 hits one exactly and the response is
    // NaN. Poles on the imaginary axis also count as not stable.
    EXPECT_TRUE(std::isnan(pole.Response(1).real()));
    EXPECT_FALSE(pole.IsStable());
    Biquad g(Polynomial(0, 0, 3), Polynomial(1, 1, 4));
    // SetGain returns the gain it replaces, here 3/4.
    EXPECT_EQ(g.SetGain(1.5), 0.75);
    EXPECT_NEAR(g.GetGain(), 1.5, 1e-15);
    // Normalising divides by the leading coefficient of the denominator: s^2, else s, else 1.
    static const struct {
        Polynomial denominator;
        double numerator0;
    } rows[] = {{Polynomial(2, 5, 4), 1.5}, {Polynomial(0, 6, 4), 0.5}, {Polynomial(0, 0, 4), 0.75}};
    for (const auto& r : rows) {
        Biquad n(Polynomial(0, 0, 3), r.denominator);
        EXPECT_DOUBLE_EQ(n.GetNormalizedNumerator().Coefficient(0), r.numerator0);
    }
}

TEST(TransferFunction, SectionsTextsAndIndexes) {
    TransferFunction tf;
    ASSERT_EQ(tf.GetSectionCount(), 1);
    // A new transfer function has one section that evaluates to 1. With no sections the product is
    // still 1, but asking for section 0 throws.
    EXPECT_EQ(tf.Evaluate(123), Complex(1));
    tf.DeleteAllSections();
    EXPECT_EQ(tf.Evaluate(5), Complex(1));
    EXPECT_THROW(tf.GetBiquad(0), InvalidArgumentError);
    tf.AddSection(std::make_unique<StandardBiquad>(Polynomial(0, 0, 1), Polynomial(0, 1, 1)));
    tf.AddSection(std::make_unique<Biquad>(Polynomial(1, 0, 0), Polynomial(1, 1, 1)));
    // Sections stand side by side, each padded to its own width so that the three lines align; the
    // multiplication sign appears on the bar line only.
    EXPECT_EQ(tf.ToString(false, false, false, {}, false), "  1         S^2    \n"
                                                           "----- * -----------\n"
                                                           "S + 1   S^2 + S + 1\n");
    // The highlight index counts from 0, so 1 marks the second section. Bold is switched on and
    // off again on each of the three lines.
    EXPECT_EQ(tf.ToString(false, false, true, {TxFuncHighlightInfo{1}}, false),
              "  1     \\b     S^2    \\b0 \\par\n"
              "----- * \\b -----------\\b0 \\par\n"
              "S + 1   \\b S^2 + S + 1\\b0 \\par\n");
    std::string html = tf.ToString(false, false, false, {}, true);
    EXPECT_NE(html.find("<tr><td class=multiply>&nbsp;&#8729;&nbsp;</td></tr>"), std::string::npos);
    EXPECT_NE(html.find("<tr><td class=numerator>    S^2    </td></tr>"), std::string::npos);
    EXPECT_EQ(html.find('*'), std::string::npos);
    TransferFunction copy(tf);
    // A copy must keep each section's own class; copying section 0 as a plain Biquad would change
    // its name and its texts.
    EXPECT_EQ(copy.GetBiquad(0).GetClassName(), "StandardBiquad");
    EXPECT_EQ(copy.GetBiquad(1).GetClassName(), "Biquad");
    // Both sections have a natural frequency of 1 rad/s, so lowest and highest agree. The flag
    // selects Hz, which divides by 2*pi.
    EXPECT_NEAR(tf.GetLowestNaturalFrequency(false), 1, 1e-15);
    EXPECT_NEAR(tf.GetHighestNaturalFrequency(true), 1 / 6.283185307179586, 1e-15);
    // At w = 1 the first section gives -45 degrees. The second is -1/j = j, which gives +90.
    EXPECT_NEAR(tf.Phase(1, false, false), -45 + 90, 1e-9);
    EXPECT_EQ(FilterTypeName(-1), "<No Filter>");
    EXPECT_EQ(ApproximationName(2), "Inverse Chebyshev");
}

// Laguerre with deflation on many polynomials with separated roots: every root is found.
// (Tolerances below the spacing of doubles once made converged searches run out of steps.)
TEST(Polynomial, FindRootsOnRandomPolynomials) {
    // The fixed seed makes a failing polynomial number reproducible with the same build.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-3, 3);
    for (int it = 0; it < 3000; ++it) {
        // The degree cycles through 3 to 16.
        const int n = 3 + it % 14;
        std::vector<Complex> roots;
        Polynomial p;
        // The constant 1 is the neutral start for the products below.
        p.CoefficientRef(0) = 1;
        auto separated = [&](Complex r) {
            for (const Complex& q : roots)
                if (std::abs(q - r) < 0.3)
                    return false;
            // A complex root must also be clear of its own conjugate: an imaginary part above 0.15
            // keeps the two more than 0.3 apart. The conjugate needs no check of its own against
            // the list, because the list already holds both halves of every pair.
            return std::abs(r - std::conj(r)) == 0 || std::fabs(r.imag()) > 0.15;
        };
        while (int(roots.size()) < n) {
            // A complex root is drawn only while two places are left, so the pairs never overshoot
            // n; a last single place takes a real root.
            Complex r(u(rng), int(roots.size()) + 2 <= n && rng() % 2 ? u(rng) : 0.0);
            if (!separated(r))
                continue;
            roots.push_back(r);
            if (r.imag() != 0) {
                roots.push_back(std::conj(r));
                // The pair's factor is s^2 - 2 Re(r) s + |r|^2, and std::norm is the squared
                // magnitude: 1 + 2j gives s^2 - 2s + 5.
                p.Multiply(Polynomial(1, -2 * r.real(), std::norm(r)));
            } else {
                p.Multiply(Polynomial(1, -r.real()));
            }
        }
        // The factor lies between 1 and 7, so the leading coefficient is generally not 1 but can't
        // become 0.
        p.Scale(u(rng) + 4);
        std::vector<Complex> found = p.Roots(1e-16, 100000);
        ASSERT_EQ(int(found.size()), n);
        // Each known root is compared with the nearest one found, so order does not matter. The
        // roots are at least 0.3 apart, far more than the tolerance, so one found root can't stand
        // for two.
        for (const Complex& r : roots) {
            double best = 1e300;
            for (const Complex& f : found)
                best = std::min(best, std::abs(f - r));
            // The tolerance is absolute up to |r| = 1 and relative above it.
            ASSERT_LT(best, 1e-8 * std::max(1.0, std::abs(r))) << "polynomial " << it;
        }
    }
}
