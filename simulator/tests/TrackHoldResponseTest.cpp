// The second family's track-and-hold modules in a simulation run: a sine that swings inside
// the chip from -1.5 V to 1.8 V (a pin's whole range) through IO cell 1 into TrackHold. The
// KV675R4's module saturates at the 1.5 V of its chip's stages through its own model library
// TrackHold.sim; the KV672R4's follows the sine to 1.8 V (its model 103 of KD20.sim saturates
// at 3 V). Compiled and interpreted alike.
#include "simulator/tests/SineResponseFixture.h"

#include <algorithm>

#include "simulator/SimulationSampleStore.h"

namespace {

class TrackHoldResponseTest : public SineResponseTest {};

} // namespace

TEST_F(TrackHoldResponseTest, EachFamilysHoldSaturatesAtItsChipsLimit) {
    struct Case {
        SineFamily family;
        int model;       // the compiled model's id in its library
        double highest;  // the output's largest value
    };
    const Case cases[] = {
        {kSineFamilies[1], 103, 1.8}, // KV672R4: KD20.sim's hold, within its 3 V
        {kSineFamilies[2], 0, 1.5},   // KV675R4: TrackHold.sim's, at 1.5 V
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.family.part);
        sheet->ClearCircuit();
        chip* c = sheet->NewChipAt(GetChipTypeFromName(k.family.part), 0, 0);
        CAMg* hold = AddCamFromFile(*sheet, *c,
                                    std::string(KV_SOURCE_DIR) + "/Libraries/" +
                                        k.family.library + "/TrackHold.cam",
                                    14, 8, "Hold1");
        ASSERT_TRUE(hold);
        AcceptParameters(*hold, {}, {{"isp", 0}});
        CAMg* in = FindIOCell(*c, k.family.inputCell);
        ASSERT_TRUE(in);
        Connect(PinOf(*in, "Vout"), PinOf(*hold, "In"));
        DriveWithSine(PinOf(*in, "Vpin"), *hold, 2.0); // beyond both ends of the pin's range
        sheet->Simulation().simDataSaveMode = 0;
        std::vector<double> traces[2];
        for (int interpreted = 0; interpreted < 2; ++interpreted) {
            RunSine(25000, 200e-6, interpreted == 1);
            const auto* samples = Singleton<SimulationSampleStore>::Instance().Find(
                PinOf(*hold, "Out")->GetObjectId());
            ASSERT_TRUE(samples);
            traces[interpreted].assign(samples->begin(), samples->end());
            EXPECT_TRUE(hold->GetCompiledModel().IsCompiled());
            EXPECT_EQ(hold->GetCompiledModel().id, k.model);
        }
        ASSERT_EQ(traces[0].size(), traces[1].size());
        ASSERT_GT(traces[0].size(), 100u);
        for (std::size_t n = 0; n < traces[0].size(); ++n)
            ASSERT_NEAR(traces[0][n], traces[1][n], 1e-9) << "step " << n;
        EXPECT_DOUBLE_EQ(*std::max_element(traces[0].begin(), traces[0].end()), k.highest);
        EXPECT_DOUBLE_EQ(*std::min_element(traces[0].begin(), traces[0].end()), -1.5);
    }
}
