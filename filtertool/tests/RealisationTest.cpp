// Sections as filter CAMs and back, and the realised chain of a filter instance.
#include "filtertool/BiquadCAM.h"
#include "filtertool/Filter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586;
const double w0 = kTwoPi * 1000; // 1 kHz: "Fo" 1
} // namespace

TEST(BiquadCAM, SectionsBecomeCamSettingsAndComeBack) {
    struct Row {
        Polynomial numerator, denominator;
        const char* type;
        const char* filt; // nullptr: no "filt" option
        const char* pol;  // nullptr: no "pol" option
        bool ok;
        std::map<std::string, double> requested;
    } rows[] = {
        // 2 w0^2/(s^2 + w0/2 s + w0^2): low pass, Q 2, gain 2.
        {Polynomial(0, 0, 2 * w0 * w0),
         Polynomial(1, w0 / 2, w0 * w0),
         "FilterBiquad",
         "Low Pass",
         "Non-inverting",
         true,
         {{"Fo", 1}, {"Q", 2}, {"G", 2}}},
        {Polynomial(0, 0, -w0 * w0),
         Polynomial(1, w0, w0 * w0),
         "FilterBiquad",
         "Low Pass",
         "Inverting",
         true,
         {{"Fo", 1}, {"Q", 1}, {"G", 1}}},
        {Polynomial(-3, 0, 0),
         Polynomial(1, w0, w0 * w0),
         "FilterBiquad",
         "High Pass",
         nullptr,
         true,
         {{"Fo", 1}, {"Q", 1}, {"G", 3}}},
        {Polynomial(0, -0.5 * w0, 0),
         Polynomial(1, w0 / 4, w0 * w0),
         "FilterBiquad",
         "Band Pass",
         nullptr,
         true,
         {{"Fo", 1}, {"Q", 4}, {"G", 2}}},
        {Polynomial(-1, 0, -4 * w0 * w0),
         Polynomial(1, w0, w0 * w0),
         "FilterBiquad",
         "Band Stop",
         nullptr,
         true,
         {{"Fo", 1}, {"Q", 1}, {"Glow", 4}, {"Ghigh", 1}}},
        // s^2 + s: no filter CAM has that shape; "filt" stays without a choice.
        {Polynomial(1, 1, 0),
         Polynomial(1, w0, w0 * w0),
         "FilterBiquad",
         "",
         nullptr,
         false,
         {{"Fo", 1}, {"Q", 1}, {"G", 1}}},
        {Polynomial(0, 0, 5 * w0),
         Polynomial(0, 1, w0),
         "FilterBilinear",
         "Low Pass",
         "Non-inverting",
         true,
         {{"Fo", 1}, {"G", 5}}},
        {Polynomial(0, -1, 0),
         Polynomial(0, 1, w0),
         "FilterBilinear",
         "High Pass",
         nullptr,
         true,
         {{"Fo", 1}, {"G", 1}}},
        {Polynomial(0, 0, 1), Polynomial(0, 0, 1), "Hold", nullptr, nullptr, true, {}},
        {Polynomial(0, 0, 2), Polynomial(0, 0, 1), "", nullptr, nullptr, true, {}}, // gain only
        {Polynomial(0, 0, 1), Polynomial(1, -w0, w0 * w0), "", nullptr, nullptr, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(StandardBiquad(r.numerator, r.denominator).ToString(false, false));
        BiquadCAM cam;
        EXPECT_EQ(cam.FromSection(StandardBiquad(r.numerator, r.denominator), "Phase 1"), r.ok);
        EXPECT_EQ(cam.GetCamTypeName(), r.type);
        EXPECT_EQ(cam.options.count("filt") > 0, r.filt != nullptr);
        EXPECT_EQ(cam.GetOption("filt"), r.filt ? r.filt : "");
        EXPECT_EQ(cam.GetOption("pol"), r.pol ? r.pol : "");
        std::string filt = cam.GetOption("filt");
        EXPECT_EQ(cam.GetOption("isp"), filt == "Low Pass" || filt == "Band Pass" ? "Phase 1"
                                        : cam.camType == "Hold"                   ? "Phase 2"
                                                                                  : "");
        ASSERT_EQ(cam.requested.size(), r.requested.size());
        for (const auto& [parameter, value] : r.requested)
            EXPECT_NEAR(cam.GetRequestedValue(parameter), value, 1e-12 * value) << parameter;

        // Back to a section: the CAMs realise the shapes they took (high, band and band stop
        // invert), so the response is the original one up to that sign.
        std::unique_ptr<StandardBiquad> back = cam.ToStandardBiquad(true);
        if (!r.ok || cam.camType.empty()) {
            EXPECT_EQ(back, nullptr);
            continue;
        }
        ASSERT_NE(back, nullptr);
        Biquad original(r.numerator, r.denominator);
        for (double w : {0.3 * w0, w0, 3 * w0})
            EXPECT_NEAR(std::abs(back->Response(w)), std::abs(original.Response(w)),
                        1e-9 * std::abs(original.Response(w)));
    }
    BiquadCAM none;
    none.camType = "FilterBiquad";
    none.options["filt"] = "All Pass";
    EXPECT_EQ(none.ToStandardBiquad(true), nullptr);
    none.camType = "Gain";
    EXPECT_EQ(none.ToStandardBiquad(false), nullptr);
    // Missing values default to Fo 1 kHz, G 1, Q 1; the realised map is read when asked.
    BiquadCAM defaults;
    defaults.camType = "FilterBiquad";
    defaults.options["filt"] = "Low Pass";
    defaults.realised["Q"] = 2;
    EXPECT_TRUE(defaults.ToStandardBiquad(true)->Denominator().Equals(
        Polynomial(1, w0, 4 * (w0 / 2) * (w0 / 2))));
    EXPECT_NEAR(defaults.ToStandardBiquad(false)->Denominator().Coefficient(1), w0 / 2, 1e-9);
}

TEST(BiquadCAM, LimitsDeviationAndEquality) {
    BiquadCAM a;
    a.camType = "FilterBiquad";
    a.options = {{"filt", "Low Pass"}, {"isp", "Phase 1"}};
    a.requested = {{"Fo", 2}, {"Q", 0}};
    a.realised = {{"Fo", 2.1}};
    a.lowerLimit = {{"Fo", 1}};
    a.upperLimit = {{"Fo", 1.5}};
    EXPECT_NEAR(a.GetDeviationPercent("Fo"), 5, 1e-12);
    EXPECT_FALSE(a.IsWithinLimits("Fo"));
    EXPECT_TRUE(a.IsWithinLimits("Q")); // nothing requested
    BiquadCAM b = a;
    b.options["isp"] = "Phase 2";         // the clock phase does not count
    b.requested["Fo"] = 2 * (1 + 0.5e-4); // nor a difference of 0.005 percent
    EXPECT_TRUE(a.Equals(b));
    b.requested["Fo"] = 2 * (1 + 2e-4);
    EXPECT_FALSE(a.Equals(b));
    b = a;
    b.options["filt"] = "High Pass";
    EXPECT_FALSE(a.Equals(b));
    b = a;
    b.requested.erase("Q");
    EXPECT_FALSE(a.Equals(b));
}

TEST(CamPtrArray, ChainFromDesignMergeAndNames) {
    // Every section of an elliptic band pass is a FilterBiquad CAM (the zeros on the j axis
    // make band-stop shapes, exactly); a unity section gives none.
    Filter f;
    f.SetApproximationType(kElliptic);
    ASSERT_TRUE(f.SetBandPass(10000, 1000, 0.5, 2000, 30));
    ASSERT_TRUE(f.Design());
    TransferFunction tf = f.GetTransferFunction();
    tf.AddSection(std::make_unique<Biquad>());
    CamPtrArray designed;
    designed.BuildFromTransferFunction(tf);
    ASSERT_EQ(designed.GetSize(), tf.GetSectionCount() - 1);
    for (int i = 0; i < designed.GetSize(); ++i) {
        EXPECT_EQ(designed.GetAt(i).GetCamTypeName(), "FilterBiquad");
        EXPECT_NE(designed.GetAt(i).GetOption("filt"), "") << i;
    }
    const int m = designed.GetSize();
    ASSERT_LT(m, 6);

    // A realised chain of six CAMs with their KD20 identity takes the shorter design.
    CamPtrArray realised;
    for (int i = 0; i < 6; ++i) {
        auto cam = std::make_unique<BiquadCAM>();
        cam->camGuid = "CAM" + std::to_string(i);
        cam->chipGuid = "CHIP";
        cam->camType = "FilterBilinear";
        realised.Add(std::move(cam));
    }
    realised.AssignFrom(designed);
    realised.NameCams("filt0");
    ASSERT_EQ(realised.GetSize(), m);
    EXPECT_TRUE(realised.EqualsArray(designed));
    EXPECT_EQ(realised.GetAt(m - 1).camGuid, "CAM" + std::to_string(m - 1));
    EXPECT_EQ(realised.GetAt(m - 1).name, "filt0_" + std::to_string(m - 1));
    ASSERT_NE(realised.GetNoLongerUsed(), nullptr);
    ASSERT_EQ(realised.GetNoLongerUsed()->GetSize(), 6 - m);
    EXPECT_EQ(realised.GetNoLongerUsed()->GetAt(0).camGuid, "CAM5");

    // A longer design appends CAMs without identity.
    CamPtrArray shorter;
    shorter.Add(std::make_unique<BiquadCAM>());
    shorter.GetAt(0).camGuid = "ONLY";
    shorter.MergeFrom(designed);
    ASSERT_EQ(shorter.GetSize(), designed.GetSize());
    EXPECT_EQ(shorter.GetAt(0).camGuid, "ONLY");
    EXPECT_EQ(shorter.GetAt(1).camGuid, "");
    EXPECT_EQ(shorter.GetNoLongerUsed(), nullptr);
    EXPECT_FALSE(shorter.EqualsArray(CamPtrArray()));

    // The hold CAM in front; a bad index raises.
    BiquadCAM hold;
    hold.MakeHold();
    EXPECT_EQ(hold.GetCamTypeName(), "Hold");
    EXPECT_EQ(hold.GetOption("isp"), "Phase 2");
    EXPECT_THROW(shorter.GetAt(99), InvalidArgumentError);
    shorter.RemoveAt(0);
    EXPECT_EQ(shorter.GetAt(0).camGuid, "");
}
