// The names of the filter CAMs in the library modules: every row of the table in both
// directions, and a read-back in the modules' terms turned into the tool's.
#include "filtertool/CamLibraryNames.h"

#include <gtest/gtest.h>

// Parameter names are checked from the tool to the library only: G and Ghigh of a biquad both
// become Gain, so the way back needs the kind of filter as well. Choices are checked both ways,
// because within one type and option each library text belongs to a single choice.
TEST(CamLibraryNames, EveryRowBothWays) {
    EXPECT_EQ(LibraryModuleName("Hold"), "TrackHold");
    EXPECT_EQ(CamTypeOfModule("TrackHold"), "Hold");
    for (const char* same : {"FilterBiquad", "FilterBilinear"}) {
        EXPECT_EQ(LibraryModuleName(same), same);
        EXPECT_EQ(CamTypeOfModule(same), same);
    }
    struct Parameter {
        const char* type;
        const char* ours;
        const char* library;
    };
    // Only the first row spells out its type; the list's element type is deduced from it and the
    // other rows convert to it. The last row pins that Fo of a Hold passes through unchanged.
    for (const Parameter& p : {Parameter{"FilterBiquad", "Fo", "F0"},
                               {"FilterBiquad", "G", "Gain"},
                               {"FilterBiquad", "Ghigh", "Gain"},
                               {"FilterBiquad", "Glow", "Glow"},
                               {"FilterBiquad", "Q", "Q"},
                               {"FilterBilinear", "Fo", "Fc"},
                               {"FilterBilinear", "G", "Gain"},
                               {"Hold", "Fo", "Fo"}})
        EXPECT_EQ(LibraryParameterName(p.type, p.ours), p.library) << p.type << " " << p.ours;
    struct Choice {
        const char* type;
        const char* option;
        const char* ours;
        const char* library;
    };
    // The same choice reads differently by type: Band Stop is Notch for a biquad but keeps its
    // name for a bilinear, and Phase 2 gets the long wording only for Hold. A lookup by text alone
    // would mix these up.
    for (const Choice& c : {Choice{"FilterBiquad", "filt", "Low Pass", "Low pass"},
                            {"FilterBiquad", "filt", "High Pass", "High pass"},
                            {"FilterBiquad", "filt", "Band Pass", "Band pass"},
                            {"FilterBiquad", "filt", "Band Stop", "Notch"},
                            {"FilterBilinear", "filt", "Low Pass", "Low pass"},
                            {"FilterBilinear", "filt", "High Pass", "High pass"},
                            {"FilterBilinear", "filt", "Band Stop", "Band Stop"},
                            {"FilterBiquad", "pol", "Inverting", "Inverting"},
                            {"FilterBilinear", "pol", "Inverting", "Inverting"},
                            {"FilterBilinear", "pol", "Non-inverting", "Non-inverting"},
                            {"FilterBiquad", "isp", "Phase 2", "Phase 2"},
                            {"Hold", "isp", "Phase 2", "Track in phase 2, hold in phase 1"},
                            {"Hold", "isp", "Phase 1", "Track in phase 1, hold in phase 2"}}) {
        EXPECT_EQ(LibraryChoiceName(c.type, c.option, c.ours), c.library) << c.ours;
        EXPECT_EQ(ChoiceOfLibrary(c.type, c.option, c.library), c.ours) << c.library;
    }
}

TEST(CamLibraryNames, AReadBackKeepsWhatItsKindUses) {
    // The kind decides the renaming: for a band stop Gain turns into Ghigh and Glow stays, while
    // phase and polarity are dropped because this kind does not use them.
    BiquadCAM notch;
    notch.camType = "FilterBiquad";
    notch.options = {{"filt", "Notch"}, {"isp", "Phase 1"}, {"pol", "Non-inverting"}};
    notch.requested = {{"F0", 1.5}, {"Q", 4}, {"Gain", 0.8}, {"Glow", 1.2}};
    notch.realised = {{"F0", 1.49}, {"Q", 4.1}, {"Gain", 0.79}, {"Glow", 1.21}};
    FromLibraryNames(notch);
    EXPECT_EQ(notch.options, (std::map<std::string, std::string>{{"filt", "Band Stop"}}));
    // Whole maps are compared, so a library key such as F0 or Gain left beside its renamed entry
    // fails the test.
    EXPECT_EQ(notch.requested, (std::map<std::string, double>{
                                   {"Fo", 1.5}, {"Q", 4}, {"Ghigh", 0.8}, {"Glow", 1.2}}));
    EXPECT_EQ(notch.realised.at("Ghigh"), 0.79);
    // A section can only be built once the keys are in the tool's terms, so this follows the
    // conversion.
    std::unique_ptr<StandardBiquad> section = notch.ToStandardBiquad(true);
    ASSERT_TRUE(section);

    BiquadCAM lowPass;
    lowPass.camType = "FilterBiquad";
    lowPass.options = {{"filt", "Low pass"}, {"isp", "Phase 1"}, {"pol", "Inverting"}};
    // Here Gain becomes G, and Glow is dropped although it was read back, as only a band stop has
    // two gains.
    lowPass.requested = {{"F0", 2}, {"Q", 0.7}, {"Gain", 2}, {"Glow", 1}};
    FromLibraryNames(lowPass);
    EXPECT_EQ(lowPass.options,
              (std::map<std::string, std::string>{
                  {"filt", "Low Pass"}, {"isp", "Phase 1"}, {"pol", "Inverting"}}));
    EXPECT_EQ(lowPass.requested, (std::map<std::string, double>{{"Fo", 2}, {"Q", 0.7}, {"G", 2}}));

    BiquadCAM bandPass;
    bandPass.camType = "FilterBiquad";
    // A band pass keeps its phase but loses its polarity, unlike the low pass above.
    bandPass.options = {{"filt", "Band pass"}, {"isp", "Phase 2"}, {"pol", "Inverting"}};
    FromLibraryNames(bandPass);
    EXPECT_EQ(bandPass.options,
              (std::map<std::string, std::string>{{"filt", "Band Pass"}, {"isp", "Phase 2"}}));

    BiquadCAM first;
    first.camType = "FilterBilinear";
    first.options = {{"filt", "High pass"}, {"isp", "Phase 1"}, {"pol", "Inverting"}};
    // The corner of a bilinear is read back as Fc, not F0, yet both end as Fo.
    first.requested = {{"Fc", 3}, {"Gain", 1.5}};
    FromLibraryNames(first);
    EXPECT_EQ(first.options, (std::map<std::string, std::string>{{"filt", "High Pass"}}));
    EXPECT_EQ(first.requested, (std::map<std::string, double>{{"Fo", 3}, {"G", 1.5}}));

    // The first-order low pass keeps its polarity.
    BiquadCAM firstLow;
    firstLow.camType = "FilterBilinear";
    firstLow.options = {{"filt", "Low pass"}, {"isp", "Phase 2"}, {"pol", "Non-inverting"}};
    FromLibraryNames(firstLow);
    EXPECT_EQ(firstLow.options,
              (std::map<std::string, std::string>{
                  {"filt", "Low Pass"}, {"isp", "Phase 2"}, {"pol", "Non-inverting"}}));

    BiquadCAM hold;
    hold.camType = "TrackHold";
    // The module type itself is renamed too, and the long phase text shrinks to the phase in which
    // the CAM tracks. Gain has no meaning for a hold, so the requested map ends empty.
    hold.options = {{"isp", "Track in phase 2, hold in phase 1"}};
    hold.requested = {{"Gain", 1}};
    FromLibraryNames(hold);
    EXPECT_EQ(hold.camType, "Hold");
    EXPECT_EQ(hold.options, (std::map<std::string, std::string>{{"isp", "Phase 2"}}));
    EXPECT_TRUE(hold.requested.empty());
}
