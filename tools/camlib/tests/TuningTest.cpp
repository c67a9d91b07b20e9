// Tuning a simulation-equation text to a model of KD20.sim (or of a module's own model
// library): the letters of the tuning line give the model's table hash for every id, the
// line is found again, and texts that cannot be tuned say why.
#include <gtest/gtest.h>

#include <string>

#include "foundation/KvError.h"
#include "simmodels/SimModelHashes.h"
#include "simmodels/own/TrackHoldSim.h"
#include "tools/camlib/CamLibrary.h"

namespace {

using camlib::DeclaredModelId;
using camlib::TuneSimEquations;

// What the simulator hashes: the text as a CAM holds it.
int ModelOf(const std::string& text) {
    const int32_t hash = kd20sim::SimEquationHashOf(text);
    for (int id = 0; id < kd20sim::kModelCount; ++id)
        if (kd20sim::kModelHashes[static_cast<std::size_t>(id)] == hash)
            return id;
    return -1;
}

TEST(Tuning, EveryModelIdCanBeReached) {
    // The tuning line alone reaches the smallest hashes (model 151's is 49027, about 30
    // characters); every id gets its own letters.
    for (int id = 0; id < kd20sim::kModelCount; ++id) {
        const std::string body = kd20sim::kModelHashes[static_cast<std::size_t>(id)] > 1000000
                                     ? "double o = In_CLOCKA_0;\nreturn \"Out \" + StrMake(o);\n"
                                     : "";
        const std::string text = body + "// KD20.sim model " + std::to_string(id) + ":";
        std::string tuned;
        ASSERT_NO_THROW(tuned = TuneSimEquations(text, id)) << "id " << id;
        EXPECT_EQ(ModelOf(tuned), id);
        EXPECT_EQ(DeclaredModelId(tuned), id);
        const std::string letters = tuned.substr(tuned.rfind(": ") + 2);
        EXPECT_FALSE(letters.empty());
        for (char c : letters)
            EXPECT_TRUE(c >= 'a' && c <= 'z') << "id " << id << ": " << letters;
        // Tuning again gives the same text (the old letters are replaced).
        EXPECT_EQ(TuneSimEquations(tuned, id), tuned);
    }
}

TEST(Tuning, TheLastLineNamesTheModel) {
    EXPECT_EQ(DeclaredModelId("double x = 1;\n// KD20.sim model 51: abc"), 51);
    EXPECT_EQ(DeclaredModelId("double x = 1;\n// KD20.sim model 51:"), 51);
    EXPECT_EQ(DeclaredModelId("  \n// KD20.sim model 7: q \n\n"), 7) << "trimmed as a CAM keeps it";
    EXPECT_EQ(DeclaredModelId("// KD20.sim model 51: abc\ndouble x = 1;"), -1) << "not last";
    EXPECT_EQ(DeclaredModelId("double x = 1;\n// KD20.sim model 152:"), -1) << "no such id";
    EXPECT_EQ(DeclaredModelId("double x = 1;\n// KD20.sim model x:"), -1);
    EXPECT_EQ(DeclaredModelId("double x = 1;\n// KD20.sim model 51"), -1) << "no colon";
    EXPECT_EQ(DeclaredModelId(""), -1);
}

// A module with a model library of its own names that library: the text is tuned to the
// library's hash, which leads to no model of KD20.sim.
TEST(Tuning, AModuleOfItsOwnLibraryNamesIt) {
    const std::string text = "double o = In_CLOCKA_1;\nreturn \"Out \" + StrMake(o);\n"
                             "// TrackHold.sim model 0:";
    std::string tuned;
    ASSERT_NO_THROW(tuned = TuneSimEquations(text, 0, "TrackHold.sim"));
    EXPECT_EQ(kd20sim::SimEquationHashOf(tuned), trackholdsim::kModelHashes[0]);
    EXPECT_EQ(ModelOf(tuned), -1) << "no model of KD20.sim";
    EXPECT_EQ(DeclaredModelId(tuned), 0);
    EXPECT_EQ(camlib::DeclaredModelLibrary(tuned), "TrackHold.sim");
    EXPECT_EQ(camlib::ModelIdOfText(tuned), 0);
    EXPECT_EQ(camlib::DeclaredModelLibrary("x;\n// KD20.sim model 3:"), "KD20.sim");
    EXPECT_EQ(camlib::DeclaredModelLibrary("x;\n// Other.sim model 0:"), "");
    EXPECT_EQ(DeclaredModelId("x;\n// Other.sim model 0:"), -1) << "a library the tool does not know";
    EXPECT_EQ(DeclaredModelId("x;\n// TrackHold.sim model 1:"), -1) << "its only model is 0";
    EXPECT_THROW(TuneSimEquations(text, 1, "TrackHold.sim"), KvError);
    EXPECT_THROW(TuneSimEquations(text, 0, "Other.sim"), KvError);
}

TEST(Tuning, TextsThatCannotBeTunedSaySo) {
    // Model 151 has the smallest hash, 49027: about thirty characters.
    const std::string tooLong(100, 'x');
    try {
        TuneSimEquations(tooLong + "\n// KD20.sim model 151:", 151);
        FAIL() << "a text beyond the model's hash was tuned";
    } catch (const KvError& e) {
        EXPECT_NE(std::string(e.what()).find("too long for model 151"), std::string::npos);
    }
    EXPECT_THROW(TuneSimEquations("x", 152), KvError);
    EXPECT_THROW(TuneSimEquations("x", -1), KvError);
}

} // namespace
