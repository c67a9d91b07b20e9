// A run of the library's biquad into its inverting gain, driven by a sine through an input
// cell, three ways: the compiled models through KD20.sim's numeric entry (the simulator's
// way), through its text contract alone (as a CAM's own ".sim" library without the numeric
// entry is called), and interpreted. The three give the same traces, value for value.
#include "simulator/tests/SineResponseFixture.h"

#include <cmath>
#include <cstring>

#include "app/CircuitBuilder.h"
#include "cam/CamDialog.h"
#include "simulator/SimulationSampleStore.h"

namespace {

const std::string kLibrary = std::string(KV_SOURCE_DIR) + "/Libraries/KorvaneZephan/";

// The compiled models, counting the steps through each entry.
class CountingServices : public CompiledSimServices {
public:
    using CompiledSimServices::CompiledSimServices;
    std::unique_ptr<CamNumericModel>
    BindNumericModel(const CamCompiledModel& model, const std::vector<const char*>& numericNames,
                     const std::vector<const char*>& textNames,
                     const std::vector<const char*>& outputNames) override {
        auto bound =
            CompiledSimServices::BindNumericModel(model, numericNames, textNames, outputNames);
        if (bound)
            ++numericBindings;
        return bound;
    }
    std::string ExecuteModelValues(const CamCompiledModel& model, const CamNumericValue* numeric,
                                   std::size_t numericCount, const CamTextValue* texts,
                                   std::size_t textCount) override {
        ++textSteps;
        return CompiledSimServices::ExecuteModelValues(model, numeric, numericCount, texts,
                                                       textCount);
    }
    int numericBindings = 0;
    long textSteps = 0;
};

struct Traces {
    std::vector<float> scope;         // the gain's output as the oscilloscope holds it
    std::vector<double> biquad, gain; // the node store's values
};

class ModelEntryTracesTest : public SineResponseTest {
protected:
    void Build() {
        c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
        c->SetZephanSystemClockFrequency(16000);
        SetChipClockDivisor(*c, 0, 16); // 1 MHz CAM clocks
        biquad = AddCamFromFile(*sheet, *c, kLibrary + "FilterBiquad.cam", 14, 8, "Biquad1");
        AcceptParameters(*biquad, {{"F0", 20}, {"Q", 2}, {"Gain", 1}, {"Glow", 1}},
                         {{"filt", 0}, {"isp", 0}, {"pol", 0}});
        gain = AddCamFromFile(*sheet, *c, kLibrary + "GainInv.cam", 34, 8, "Gain1");
        AcceptParameters(*gain, {{"Gain", 2}}, {});
        CAMg* in = FindIOCell(*c, "InputCell1");
        ASSERT_TRUE(in);
        Connect(PinOf(*in, "Vout"), PinOf(*biquad, "In"));
        Connect(PinOf(*biquad, "Out"), PinOf(*gain, "In"));
        DriveWithSine(PinOf(*in, "Vpin"), *gain, 0.4);
    }

    Traces RunWith(CountingServices*& counting, std::unique_ptr<SimLibraryLoader> loader,
                   bool interpreted) {
        auto s = std::make_unique<CountingServices>(std::make_unique<CompiledSimCode>(
            std::string(KV_BINARY_DIR) + "/bin", std::move(loader)));
        counting = s.get();
        InstallCompiledSimServices(std::move(s));
        RunSine(15e3, 400e-6, interpreted); // 800 steps
        Traces t;
        const oScopeChannel& channel = ChannelOf(*outProbe);
        for (std::size_t k = 0; k < channel.GetSampleCount(); ++k)
            t.scope.push_back(channel.GetSample(k));
        auto stored = [](Contact* contact) {
            const auto* v =
                Singleton<SimulationSampleStore>::Instance().Find(contact->GetObjectId());
            return v ? std::vector<double>(v->begin(), v->begin() + 800) : std::vector<double>{};
        };
        t.biquad = stored(PinOf(*biquad, "Out"));
        t.gain = stored(PinOf(*gain, "Out"));
        return t;
    }

    chip* c = nullptr;
    CAMg* biquad = nullptr;
    CAMg* gain = nullptr;
};

TEST_F(ModelEntryTracesTest, NumericTextAndInterpretedRunsGiveTheSameTraces) {
    Build();
    CountingServices* counting = nullptr;
    const Traces numeric = RunWith(counting, nullptr, false);
    EXPECT_EQ(counting->numericBindings, 3) << "the input cell, the biquad and the gain";
    EXPECT_EQ(counting->textSteps, 0);
    const Traces text = RunWith(counting, std::make_unique<TextContractLoader>(), false);
    EXPECT_EQ(counting->numericBindings, 0);
    EXPECT_GT(counting->textSteps, 1000);
    const Traces interpreted = RunWith(counting, nullptr, true);
    EXPECT_EQ(counting->numericBindings + counting->textSteps, 0);

    ASSERT_EQ(numeric.scope.size(), 800u);
    ASSERT_EQ(numeric.gain.size(), 800u);
    double largest = 0;
    for (double v : numeric.gain)
        largest = std::max(largest, std::fabs(v));
    EXPECT_GT(largest, 0.5) << "the sine passes the band pass and the gain";
    // The models' values go on with the 10 decimals of the text contract whichever way they
    // are reached, and the library's equations return 10 decimals too: the same values.
    EXPECT_EQ(text.scope, numeric.scope);
    EXPECT_EQ(interpreted.scope, numeric.scope);
    EXPECT_EQ(text.biquad, numeric.biquad);
    EXPECT_EQ(text.gain, numeric.gain);
    EXPECT_EQ(interpreted.biquad, numeric.biquad);
    EXPECT_EQ(interpreted.gain, numeric.gain);
}

} // namespace
