// Prototypes, frequency transformations, gain balancing, the filter requirements and the design.
#include "filtertool/Filter.h"
#include "filtertool/Prototypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// About 3.0103 dB, the ripple at which the squared magnitude at the band edge is exactly one half.
// It puts the Butterworth and first-order Bessel corner at 1 rad/s, which gives the plain
// denominators s + 1 and s^2 + sqrt(2) s + 1 below.
const double kHalfPower = 10 * std::log10(2.0);

// Takes the coefficients from s^2 down to the constant. The tolerance is relative above 1 and
// absolute below it: a constant of 1e6 may be off by 1e-3, an expected 0 by 1e-9.
void ExpectPoly(const Polynomial& p, double c2, double c1, double c0) {
    EXPECT_NEAR(p.Coefficient(2), c2, 1e-9 * std::max(1.0, std::fabs(c2)));
    EXPECT_NEAR(p.Coefficient(1), c1, 1e-9 * std::max(1.0, std::fabs(c1)));
    EXPECT_NEAR(p.Coefficient(0), c0, 1e-9 * std::max(1.0, std::fabs(c0)));
}

// The low pass 1 / (s + 1). Polynomial takes its highest power first, so (0, 1, 1) is s + 1.
TransferFunction FirstOrder() {
    return TransferFunction(
        std::make_unique<StandardBiquad>(Polynomial(0, 0, 1), Polynomial(0, 1, 1)));
}
} // namespace

TEST(Prototypes, SmallOrders) {
    ButterworthTransferFunction b1(1, kHalfPower);
    ASSERT_EQ(b1.GetSectionCount(), 1);
    ExpectPoly(b1.GetBiquad(0).Numerator(), 0, 0, 1);
    ExpectPoly(b1.GetBiquad(0).Denominator(), 0, 1, 1);
    ButterworthTransferFunction b2(2, kHalfPower);
    ASSERT_EQ(b2.GetSectionCount(), 1);
    ExpectPoly(b2.GetBiquad(0).Denominator(), 1, std::sqrt(2.0), 1);
    EXPECT_EQ(b2.GetBiquad(0).Denominator().ToString("s", false), "s^2 + 1.41421*s + 1");

    // An even Chebyshev order starts at the bottom of the ripple at zero frequency, 10^(-1/20) or
    // about 0.891 for 1 dB; an odd order starts at 1.
    ChebyshevTransferFunction c2(2, 1.0), c3(3, 1.0);
    EXPECT_NEAR(std::abs(c2.Evaluate(0)), std::pow(10, -1.0 / 20), 1e-14);
    EXPECT_NEAR(std::abs(c3.Evaluate(0)), 1, 1e-14);
    EXPECT_TRUE(c3.GetBiquad(1).IsFirstOrder()); // the real pole last

    InverseChebyshevTransferFunction ic3(3, 40);
    Complex z[2];
    ASSERT_EQ(ic3.GetBiquad(0).GetZeros(z, 2), 2);
    // The zeros lie at 1 / cos(pi / 6) = 2 / sqrt(3), about 1.155, so the stop band of this
    // prototype begins at 1 rad/s. They are a conjugate pair, and fabs accepts either one first.
    EXPECT_NEAR(std::fabs(z[0].imag()), 2 / std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(std::abs(ic3.Evaluate(0)), 1, 1e-14);

    BesselTransferFunction be1(1, false, kHalfPower), be3(3, false, 1.0);
    ExpectPoly(be1.GetBiquad(0).Denominator(), 0, 1, 1);
    // Chebyshev puts its first-order section last and Bessel puts it first, so no code may assume
    // a fixed index for it.
    EXPECT_TRUE(be3.GetBiquad(0).IsFirstOrder()); // the real pole first

    // An order above the estimate is not an error to the caller: the result is one section with
    // the value 1 at every frequency checked.
    EllipticTransferFunction tooHigh(9, 1, 40, 1, 2, 10); // the estimate is 4
    EXPECT_EQ(tooHigh.GetSectionCount(), 1);
    EXPECT_EQ(tooHigh.Evaluate(3), Complex(1));
    // Order 0 gives no sections at all, whereas a refused order gives the single unity section.
    // The list type is written out because the pointers have different types, and deleting through
    // the base pointer needs a virtual destructor.
    for (TransferFunction* zero : std::initializer_list<TransferFunction*>{
             new ButterworthTransferFunction(0, 1), new ChebyshevTransferFunction(0, 1),
             new InverseChebyshevTransferFunction(0, 40),
             new EllipticTransferFunction(0, 1, 40, 1, 2, 10),
             new BesselTransferFunction(0, false, 1)}) {
        EXPECT_EQ(zero->GetSectionCount(), 0);
        delete zero;
    }
    EXPECT_EQ(ButterworthTransferFunction(-1, 1).GetSectionCount(), 1); // the unity function
}

TEST(Transforms, FirstOrderSections) {
    // Replacing s by s / 1000 turns 1 / (s + 1) into 1000 / (s + 1000). The last argument is a
    // gain in dB, and 0 leaves the level alone.
    TransferFunction lp = FirstOrder();
    lp.LowPassTransform(1000, 0);
    ExpectPoly(lp.GetBiquad(0).Numerator(), 0, 0, 1000);
    ExpectPoly(lp.GetBiquad(0).Denominator(), 0, 1, 1000);

    // Replacing s by 1000 / s gives s / (s + 1000).
    TransferFunction hp = FirstOrder();
    hp.HighPassTransform(1000, 0);
    ExpectPoly(hp.GetBiquad(0).Numerator(), 0, 1, 0);
    ExpectPoly(hp.GetBiquad(0).Denominator(), 0, 1, 1000);

    // Replacing s by (s^2 + 1000^2) / (100 s) gives 100 s / (s^2 + 100 s + 1e6): a first-order
    // section becomes one second-order section, so the count stays 1.
    TransferFunction bp = FirstOrder();
    bp.BandPassTransform(1000, 100, 0);
    ASSERT_EQ(bp.GetSectionCount(), 1);
    ExpectPoly(bp.GetBiquad(0).Numerator(), 0, 100, 0);
    ExpectPoly(bp.GetBiquad(0).Denominator(), 1, 100, 1e6);

    // With no sections there is nothing to share the 6 dB among and no mean gain to form; both
    // calls must leave the list empty.
    TransferFunction empty;
    empty.DeleteAllSections();
    empty.BandStopTransform(1000, 100, 6);
    empty.BalanceSectionGains();
    EXPECT_EQ(empty.GetSectionCount(), 0);
}

TEST(Transforms, BandSplitsKeepTheResponse) {
    // Band pass and band stop of an elliptic prototype with three second-order sections:
    // six sections, the new ones behind, and the response equal to the prototype's at the
    // mapped frequency.
    EllipticTransferFunction prototype(6, 0.5, 60, 1, 1.5, 10);
    ASSERT_EQ(prototype.GetSectionCount(), 3);
    const double w0 = 1000, bw = 150;
    for (bool bandStop : {false, true}) {
        // The transform works in place, so each pass starts from a copy and the prototype stays
        // available for comparison.
        TransferFunction tf(prototype);
        if (bandStop)
            tf.BandStopTransform(w0, bw, 0);
        else
            tf.BandPassTransform(w0, bw, 0);
        ASSERT_EQ(tf.GetSectionCount(), 6);
        // The points cover both skirts and the pass band: 900 maps to about -1.41, 1070 to about
        // 0.90 and 4000 to 25. The centre 1000 itself would map to 0, and the band stop formula
        // would divide by it.
        for (double w : {300.0, 900.0, 999.0, 1070.0, 4000.0}) {
            double x = (w * w - w0 * w0) / (bw * w); // prototype frequency of w
            double mapped = bandStop ? -1 / x : x;
            // Negative mapped frequencies are folded over, since the magnitude of a function with
            // real coefficients is even. Only magnitudes are compared, not phases.
            Complex expected = prototype.Evaluate(std::fabs(mapped));
            EXPECT_NEAR(std::abs(tf.Evaluate(w)), std::abs(expected), 1e-9) << w;
        }
    }
}

TEST(Transforms, GainSpreadAndBalance) {
    ButterworthTransferFunction b(8, 1.0);
    ASSERT_EQ(b.GetSectionCount(), 4);
    TransferFunction tf(b);
    tf.LowPassTransform(1, 6);
    // The 6 dB are split evenly: each of the four sections gets 10^(6/80), about 1.19, and
    // together they give 10^(6/20). A corner of 1 changes no coefficient, so the ratio shows the
    // gain alone.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(tf.GetBiquad(i).Numerator().Coefficient(0) /
                        b.GetBiquad(i).Numerator().Coefficient(0),
                    std::pow(10, 6.0 / 80), 1e-12);

    // Unbalanced gains 8 and 1/2: afterwards 2 and 2, product kept.
    TransferFunction two(
        std::make_unique<StandardBiquad>(Polynomial(0, 0, 8), Polynomial(1, 1, 1)));
    two.AddSection(std::make_unique<StandardBiquad>(Polynomial(0, 0, 0.5), Polynomial(1, 1, 1)));
    two.AddSection(
        std::make_unique<StandardBiquad>(Polynomial(0, 0, 3), Polynomial(1, -1, 1))); // unstable
    // The first two sections have the same denominator, so equal peaks mean equal gains: sqrt(8 *
    // 0.5) = 2. The third has poles in the right half-plane, is left out of the mean and keeps its
    // 3.
    two.BalanceSectionGains();
    EXPECT_NEAR(two.GetBiquad(0).GetGain(), 2, 1e-14);
    EXPECT_NEAR(two.GetBiquad(1).GetGain(), 2, 1e-14);
    EXPECT_EQ(two.GetBiquad(2).GetGain(), 3);
}

TEST(Requirements, SettersAndMessages) {
    const std::string badNumbers =
        "Frequency values must be greater than zero.  Pass band ripple and stop "
        "band attenuation must be greater than or equal to zero.";
    // Where a row breaks two rules, the message shows which is checked first: a low pass with both
    // its frequencies and its attenuations the wrong way round reports the frequencies.
    struct Row {
        int type;
        double a, b, c, d, e; // low/high pass: fc, ap, fs, as; band: centre, pass, ap, stop, as
        const char* message;
    } rows[] = {
        {kLowPass, 0, 1, 2000, 30, 0, badNumbers.c_str()},
        {kLowPass, 1000, -1, 2000, 30, 0, badNumbers.c_str()},
        {kLowPass, 2000, 1, 1000, 30, 0, "Corner frequency must be less than stop band frequency."},
        {kLowPass, 2000, 40, 1000, 30, 0,
         "Corner frequency must be less than stop band frequency."},
        {kLowPass, 1000, 40, 2000, 30, 0,
         "Pass band ripple must be less than stop band attenuation."},
        {kHighPass, 1000, 1, 2000, 30, 0,
         "Corner frequency must be greater than stop band frequency."},
        {kBandPass, 1000, 300, 1, 200, 30, "Pass band width must be less than stop band width."},
        {kBandPass, 1000, 300, 50, 200, 30,
         "Pass band ripple must be less than stop band attenuation."},
        {kBandStop, 1000, 200, 1, 300, 30, "Pass band width must be greater than stop band width."},
        {kBandStop, 1000, 200, 1, -3, 30, badNumbers.c_str()},
    };
    for (const Row& r : rows) {
        // A new filter for each row keeps an earlier refusal from influencing the next.
        Filter f;
        ApproximationData before = f.GetApproximationData();
        bool ok = r.type == kLowPass    ? f.SetLowPass(r.a, r.b, r.c, r.d)
                  : r.type == kHighPass ? f.SetHighPass(r.a, r.b, r.c, r.d)
                  : r.type == kBandPass ? f.SetBandPass(r.a, r.b, r.c, r.d, r.e)
                                        : f.SetBandStop(r.a, r.b, r.c, r.d, r.e);
        EXPECT_FALSE(ok);
        EXPECT_EQ(f.GetErrorText(), r.message);
        // Comparing the saved text with that of a new filter covers every saved field at once, so
        // a setter must check all its values before it stores the first.
        EXPECT_EQ(f.Save("Filter", false), Filter().Save("Filter", false)); // nothing changed
        (void)before;
    }

    Filter f;
    // For a band stop the pass width is the outer one and the stop width the inner. Bandwidth
    // holds the inner width, 500, and TransitionRatio is outer over inner, 2000 / 500 = 4.
    ASSERT_TRUE(f.SetBandStop(10000, 2000, 1, 500, 40));
    const ApproximationData& a = f.GetApproximationData();
    EXPECT_EQ(a.FilterType, kBandStop);
    EXPECT_EQ(a.Bandwidth, 500);
    EXPECT_EQ(a.TransitionRatio, 4);
    EXPECT_EQ(f.GetBandwidthsReversed(), std::make_pair(2000.0, 500.0));
    // The edges lie symmetrically about the centre on a logarithmic axis, so their product is the
    // centre squared, 10000^2.
    EXPECT_NEAR(f.GetUpperOuterEdge() * f.GetLowerOuterEdge(), 1e8, 1e-4);
    // The setters return the previous value. Changing the inner width has to recompute the ratio
    // to 2, or the outer width would move to 4000; the outer change then makes it 3000 / 1000 = 3.
    EXPECT_EQ(f.SetInnerBandwidth(1000), 500);
    EXPECT_EQ(f.GetOuterBandwidth(), 2000); // the outer width stays
    EXPECT_EQ(f.SetOuterBandwidth(3000), 2000);
    EXPECT_EQ(a.TransitionRatio, 3);

    ASSERT_TRUE(f.SetHighPass(1000, 1, 250, 40));
    EXPECT_EQ(f.GetStopBandFreq(), 250);
    // For a high pass the ratio is corner over stop frequency, so it falls from 1000 / 250 = 4 to
    // 1000 / 500 = 2.
    EXPECT_EQ(f.SetStopBandFreq(500), 250);
    EXPECT_EQ(a.TransitionRatio, 2);

    ASSERT_TRUE(f.SetLowPass(1000, 0, 2000, 40)); // 0 dB ripple is accepted...
    EXPECT_FALSE(f.Design());                     // ...but cannot be designed
    EXPECT_EQ(f.GetErrorText(), "Invalid Filter Parameters.");
}

TEST(Requirements, ValidateAndDefaults) {
    ApproximationData a;
    EXPECT_EQ(a.TransitionRatio, 4);
    EXPECT_EQ(a.PassBandRipple, 3.010029995662);
    a.TransitionRatio = 0;
    a.FilterType = 9;
    // The result describes the values as they were found, not as they were left. The bad type is
    // always reset to 0, but the bad ratio is replaced only when the argument is true, and then by
    // 2 rather than the default 4. The next call therefore succeeds.
    EXPECT_FALSE(a.Validate(false));
    EXPECT_EQ(a.FilterType, 0);
    EXPECT_EQ(a.TransitionRatio, 0);
    EXPECT_FALSE(a.Validate(true));
    EXPECT_EQ(a.TransitionRatio, 2);
    EXPECT_TRUE(a.Validate(false));
    // Both type fields run from 0 to 4.
    for (const int type : {0, 4, 5, -1}) {
        // Two objects, so that each type field is out of range on its own.
        ApproximationData t, u;
        t.FilterType = type;
        u.FilterApproximationType = type;
        const bool valid = type >= 0 && type <= 4;
        EXPECT_EQ(t.Validate(false), valid) << type;
        EXPECT_EQ(t.FilterType, valid ? type : 0) << type;
        EXPECT_EQ(u.Validate(false), valid) << type;
        EXPECT_EQ(u.FilterApproximationType, valid ? type : 0) << type;
    }
}

// The filter's requirement fields are references into its ApproximationData, bound while the
// filter is constructed: they must name the constructed object (the sanitizer build traps a
// binding made before it exists), in every construction and in copies.
TEST(Requirements, FieldsOfTheFilterNameItsApproximationData) {
    Filter f;
    ApproximationData& a = f.GetApproximationData();
    EXPECT_EQ(&f.FilterApproximationType, &a.FilterApproximationType);
    EXPECT_EQ(&f.FilterType, &a.FilterType);
    EXPECT_EQ(&f.CenterFreq, &a.CenterFreq);
    EXPECT_EQ(&f.PassBandRipple, &a.PassBandRipple);
    EXPECT_EQ(&f.TransitionRatio, &a.TransitionRatio);
    EXPECT_EQ(&f.StopBandAttenuation, &a.StopBandAttenuation);
    EXPECT_EQ(&f.Bandwidth, &a.Bandwidth);
    EXPECT_EQ(&f.PassBandGain, &a.PassBandGain);
    EXPECT_EQ(f.TransitionRatio, 4);
    f.CenterFreq = 1234;
    // A memberwise copy would bind the references to the fields of f, and the copy would then read
    // and change the original.
    Filter copy(f);
    EXPECT_EQ(&copy.CenterFreq, &copy.GetApproximationData().CenterFreq);
    EXPECT_EQ(copy.CenterFreq, 1234);
    Filter assigned;
    // References cannot be rebound, so assignment must copy the values into the target's own data
    // and leave its bindings alone.
    assigned = f;
    EXPECT_EQ(&assigned.CenterFreq, &assigned.GetApproximationData().CenterFreq);
    EXPECT_EQ(assigned.CenterFreq, 1234);
}

TEST(Design, OrdersFailuresAndCustomFilters) {
    Filter f;
    f.GetApproximationData().TransitionRatio = 2;
    EXPECT_EQ(f.GetPoleCount(kButterworth), 5); // 4.98 rounded up
    ASSERT_TRUE(f.Design());
    // Five poles take two second-order sections and one first-order section.
    EXPECT_EQ(f.GetTransferFunction().GetSectionCount(), 3);
    // Evaluation takes rad/s while the requirements are in Hz, hence the factor 2 pi. Rounding the
    // order up leaves the loss at the corner equal to the ripple and only adds attenuation in the
    // stop band.
    EXPECT_NEAR(f.GetTransferFunction().Magnitude(6.283185307179586 * 1000, true), -3.010029995662,
                1e-9);

    f.GetApproximationData().FilterType = kBandPass;
    f.GetApproximationData().TransitionRatio = 1.85; // low-pass Butterworth estimate 3 at 20 dB
    f.GetApproximationData().StopBandAttenuation = 20;
    // log10(10^2 - 1) / (2 log10 1.85) is about 3.74, rounded up to 4; the ripple of about 3.01 dB
    // contributes a divisor near 1.
    EXPECT_EQ(EstimateButterworthOrder(3.010029995662, 1, 20, 1.85), 4);
    f.GetApproximationData().TransitionRatio = 2.2;
    // The same formula gives about 2.91 here, so 3. A band pass needs twice the poles of its
    // low-pass prototype, hence the 6 below.
    EXPECT_EQ(EstimateButterworthOrder(3.010029995662, 1, 20, 2.2), 3);
    EXPECT_EQ(f.GetPoleCount(kButterworth), 6);

    f.GetApproximationData().FilterType = 7;
    // A type out of range is reset to low pass, yet this call still fails; the repair only helps
    // the next one.
    EXPECT_FALSE(f.Design());
    EXPECT_EQ(f.GetApproximationData().FilterType, kLowPass);
    EXPECT_EQ(f.GetErrorText(), "Invalid Filter Parameters.");

    // A stop band not below the ripple designs nothing.
    Filter flat;
    flat.SetStopBandAttenuation(2);
    TransferFunction before = flat.GetTransferFunction();
    EXPECT_FALSE(flat.Design());
    EXPECT_EQ(flat.GetErrorText(), "Pass band ripple must be less than stop band attenuation.");
    // -1 stands for an order that cannot be determined, so callers must test for it before using
    // the count.
    EXPECT_EQ(flat.GetPoleCount(kElliptic), -1);

    // Bessel that no order up to 16 meets is designed with 16.
    Filter bessel;
    bessel.SetApproximationType(kBessel);
    bessel.GetApproximationData().TransitionRatio = 1.05;
    EXPECT_EQ(bessel.GetPoleCount(kBessel), 16);
    // Success therefore does not prove that the attenuation is reached at the stop frequency.
    ASSERT_TRUE(bessel.Design());
    EXPECT_EQ(bessel.GetTransferFunction().GetSectionCount(), 8);

    // R = 1 needs an infinite order: refused instead of looping or allocating.
    Filter sharp;
    sharp.GetApproximationData().TransitionRatio = 1;
    // The Butterworth estimate divides by 2 log10(R), which is 0 for R = 1.
    EXPECT_EQ(sharp.GetPoleCount(kButterworth), -1);
    EXPECT_FALSE(sharp.Design());

    // Values a damaged file can carry.
    for (double bad : {INFINITY, NAN}) {
        Filter damaged;
        // Writing the field directly bypasses the setters, so Design has to check again. NaN makes
        // every ordered comparison false, so a plain range test for bad values would let it pass.
        damaged.TransitionRatio = bad;
        EXPECT_FALSE(damaged.Design());
        EXPECT_EQ(damaged.GetPoleCount(kButterworth), -1);
        // A separate filter with a valid ratio, so that only the gain can cause the refusal.
        Filter gain;
        gain.PassBandGain = bad;
        EXPECT_FALSE(gain.Design());
    }

    Filter custom;
    custom.SetCustomTransferFunction(FirstOrder());
    EXPECT_EQ(custom.GetApproximationData().FilterType, kCustom);
    EXPECT_FALSE(custom.Design());
    EXPECT_EQ(custom.GetErrorText(), "Custom Filter - Cannot create transfer function.");
    // The failed design must not discard the custom function, as there are no requirements to
    // rebuild it from. For the same reason a copy has to carry the sections along.
    EXPECT_EQ(custom.GetTransferFunction().GetSectionCount(), 1);
    EXPECT_EQ(custom.GetPoleCount(kButterworth), -1);
    Filter copy(custom);
    EXPECT_EQ(copy.GetTransferFunction().GetSectionCount(), 1);
    EXPECT_TRUE(copy.GetTransferFunction().GetBiquad(0).Denominator().Equals(Polynomial(0, 1, 1)));
}

// Counts poles rather than sections, because GetPoles returns 1 for a first-order section. It also
// catches a prototype that answers an order above its estimate with the unity function, which has
// no poles.
TEST(Design, ExplicitOrder) {
    for (int approx = 0; approx <= 4; ++approx) {
        Filter f;
        f.SetApproximationType(approx);
        ASSERT_TRUE(f.DesignWithOrder(7)) << approx;
        int poles = 0;
        for (int i = 0; i < f.GetTransferFunction().GetSectionCount(); ++i) {
            Complex p[2];
            poles += f.GetTransferFunction().GetBiquad(i).GetPoles(p, 2);
        }
        EXPECT_EQ(poles, 7) << approx;
    }
}
