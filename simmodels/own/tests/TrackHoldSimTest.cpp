// TrackHold.sim as the simulator loads it (bin/TrackHold.sim): its two exports, its one model
// against the exact result texts, and the texts it identifies.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "simmodels/KD20Sim.h"
#include "simmodels/SimModelHashes.h"
#include "simmodels/own/TrackHoldSim.h"

namespace {

// The library is loaded once for the whole suite and the two entry points are shared by the tests,
// which go through them as a host program would instead of linking the code.
class TrackHoldSim : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // RTLD_NOW resolves the symbols at loading, so an unresolved one shows up here as a null
        // handle; RTLD_LOCAL keeps the library's export names out of the lookup of libraries
        // loaded later.
        library = dlopen(KV_BINARY_DIR "/bin/TrackHold.sim", RTLD_NOW | RTLD_LOCAL);
        // Nothing is reported here: the pointers stay null and the assertion in SetUp fails for
        // each test.
        if (!library)
            return;
        execute =
            reinterpret_cast<SimExecuteFunctionProc>(dlsym(library, KD20SIM_EXECUTE_FUNCTION));
        find = reinterpret_cast<SimFindFunctionIdProc>(dlsym(library, KD20SIM_FIND_FUNCTION_ID));
    }
    void SetUp() override { ASSERT_TRUE(execute && find) << "bin/TrackHold.sim with both exports"; }

    // Runs one step and gives its text, or an empty string when the library returns none, which is
    // how the cases with an unknown id are checked.
    static std::string Step(int id, const std::vector<std::pair<const char*, double>>& inputs) {
        std::vector<SimNumericInput> items;
        for (const auto& [name, value] : inputs)
            items.push_back({name, value});
        // The struct only points into items, so the vector has to live until the call is over.
        const SimNumericInputs numeric{items.data(), items.size()};
        SimResultText r = execute(id, &numeric, nullptr);
        // The text is copied by its length before the library's buffer is released.
        std::string text = r.text ? std::string(r.text, r.length) : std::string();
        SimFreeResultText(&r);
        return text;
    }

    static void* library;
    static SimExecuteFunctionProc execute;
    static SimFindFunctionIdProc find;
};

void* TrackHoldSim::library = nullptr;
SimExecuteFunctionProc TrackHoldSim::execute = nullptr;
SimFindFunctionIdProc TrackHoldSim::find = nullptr;

} // namespace

// isp 1 tracks while clock A is out of phase 1, isp 2 while it is in phase 1; the output,
// tracked or held, is limited to plus or minus 1.5 V.
TEST_F(TrackHoldSim, TracksHoldsAndSaturatesAtOnePointFiveVolts) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Many cases leave CLOCKAPHASE1 out and rely on a missing input being 0, so that isp 1 tracks.
    // The values next to the limit differ from it by 0.0000000001, the last of the ten decimals.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, double>> inputs;
        const char* text;
    } cases[] = {
        {"isp 1 tracks in phase 2",
         {{"isp", 1}, {"CLOCKAPHASE1", 0}, {"In_CLOCKA_1", 0.75}, {"Out_CLOCKA_1", -1}},
         "Out 0.7500000000"},
        {"isp 1 holds in phase 1",
         {{"isp", 1}, {"CLOCKAPHASE1", 1}, {"In_CLOCKA_1", 0.75}, {"Out_CLOCKA_1", -0.25}},
         "Out -0.2500000000"},
        {"isp 2 tracks in phase 1",
         {{"isp", 2}, {"CLOCKAPHASE1", 1}, {"In_CLOCKA_1", -1.25}, {"Out_CLOCKA_1", 0}},
         "Out -1.2500000000"},
        {"isp 2 holds in phase 2",
         {{"isp", 2}, {"CLOCKAPHASE1", 0}, {"In_CLOCKA_1", -1.25}, {"Out_CLOCKA_1", 1}},
         "Out 1.0000000000"},
        {"at the limit", {{"isp", 1}, {"In_CLOCKA_1", 1.5}}, "Out 1.5000000000"},
        {"just above it", {{"isp", 1}, {"In_CLOCKA_1", 1.5000000001}}, "Out 1.5000000000"},
        {"just below it", {{"isp", 1}, {"In_CLOCKA_1", 1.4999999999}}, "Out 1.4999999999"},
        {"beyond it, negative", {{"isp", 1}, {"In_CLOCKA_1", -1.8}}, "Out -1.5000000000"},
        {"a held value is cut too",
         {{"isp", 1}, {"CLOCKAPHASE1", 1}, {"Out_CLOCKA_1", 3}},
         "Out 1.5000000000"},
        {"an infinite input is limited", {{"isp", 1}, {"In_CLOCKA_1", -kInf}}, "Out -1.5000000000"},
        {"a phase of 0.7 counts as 0",
         {{"isp", 2}, {"CLOCKAPHASE1", 0.7}, {"In_CLOCKA_1", 1}, {"Out_CLOCKA_1", 0.5}},
         "Out 0.5000000000"},
        {"isp 2.9 counts as 2",
         {{"isp", 2.9}, {"CLOCKAPHASE1", 1}, {"In_CLOCKA_1", 1}, {"Out_CLOCKA_1", 0.5}},
         "Out 1.0000000000"},
        {"any other isp holds",
         {{"isp", 3}, {"CLOCKAPHASE1", 0}, {"In_CLOCKA_1", 1}, {"Out_CLOCKA_1", 0.5}},
         "Out 0.5000000000"},
        {"the later of a name given twice",
         {{"isp", 1}, {"In_CLOCKA_1", 0.1}, {"In_CLOCKA_1", 0.2}},
         "Out 0.2000000000"},
        {"In_CLOCKA_0 is not the sample it takes",
         {{"isp", 1}, {"In_CLOCKA_0", 1}, {"In_CLOCKA_1", -0.5}},
         "Out -0.5000000000"},
        {"no inputs: holds 0", {}, "Out 0.0000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Step(0, c.inputs), c.text) << c.what;
    // The limit does not catch a NaN, since it compares as neither above nor below.
    EXPECT_EQ(Step(0, {{"isp", 1}, {"In_CLOCKA_1", std::nan("")}}), "Out nan");
    EXPECT_EQ(Step(1, {{"isp", 1}}), "") << "no model 1";
    EXPECT_EQ(Step(-1, {{"isp", 1}}), "");
    // Called directly, because Step always passes a struct; a null one has to act like an empty
    // list.
    SimResultText none = execute(0, nullptr, nullptr);
    EXPECT_EQ(std::string(none.text, none.length), "Out 0.0000000000");
    SimFreeResultText(&none);
}

// The text whose hash is the model's table entry selects it (and no model of KD20.sim);
// another text, the empty text and none select nothing. The library has no numeric entry.
TEST_F(TrackHoldSim, IdentifiesTheTextOfItsHash) {
    // The text is only hashed, never run. Its tail is fitted to the table entry, so neither can
    // change without the other.
    const std::string tuned =
        "return \"Out 0\";\n// TrackHold.sim model 0: " + std::string(185, 'z') + "wd";
    // An ASSERT, because the lookups below mean nothing once text and table disagree.
    ASSERT_EQ(kd20sim::SimEquationHashOf(tuned), trackholdsim::kModelHashes[0]);
    EXPECT_EQ(find(tuned.c_str()), 0);
    // One more character is enough to miss the entry.
    EXPECT_EQ(find((tuned + "a").c_str()), -1);
    EXPECT_EQ(find(""), -1);
    EXPECT_EQ(find(nullptr), -1);
    for (int32_t hash : kd20sim::kModelHashes)
        EXPECT_NE(hash, trackholdsim::kModelHashes[0]);
    // dlsym on a handle also searches the library's dependencies, so none of those may export this
    // name either.
    EXPECT_EQ(dlsym(library, "SimBindModel"), nullptr);
}
