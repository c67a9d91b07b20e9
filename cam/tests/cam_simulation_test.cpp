// The results of a simulation step and its failures: names that are no
// simulation variables, strings with and without their blocks, values that
// are not finite, a run-time error; the direct-path flag.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "cam/CamText.h"
#include "cam/tests/ChipFixture.h"
#include "cam/tests/TestSupport.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"

namespace {

class CamSimulationTest : public ChipFixture {
protected:
    CAMg* Prepared() {
        chip* c = MakeChip("KV641R4");
        CAMg* cam = LoadCam("SimResults.cam", "R1");
        cam->SetOwner(c);
        cam->SetCurrentNetlistName("plain");
        cam->SetUpContacts();
        EXPECT_EQ(cam->PrepareSimulation(nullptr, nullptr, 1000000.0), 1) << cam->GetMessageText();
        return cam;
    }
    std::string ErrorFile() const {
        std::ifstream in(LogFolder() + "simulation_error.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    const int clocks[6] = {1, 0, 0, 0, 0, 0};
};

int CountOf(const std::string& text, const std::string& word) {
    int n = 0;
    for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(CamSimulationTest, ResultsOfEveryKind) {
    CAMg* cam = Prepared();
    ASSERT_EQ(
        cam->ApplySimulationResults("n 7, Vout 1.5\ts1 FORMULSTRING: first text FORMULSTRINGEND: "
                                    "s2 FORMULSTRING: second FORMULSTRINGEND:",
                                    clocks),
        1);
    const GenericVariableList& state = *cam->GetDefinedSimVariables();
    int n = 0;
    double vout = 0;
    std::string s1, s2;
    EXPECT_TRUE(state.GetInt("n", n));
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(state.GetDouble("Vout", vout));
    EXPECT_EQ(vout, 1.5);
    EXPECT_EQ(cam->FindContactByName("Vout")->GetSimulatedValue(), 1.5);
    EXPECT_EQ(cam->FindContactByName("Vout")->GetOutputSet()->GetValue(0, 0), 1.5);
    EXPECT_EQ(cam->FindClockedVariableSet("n")->GetValue(0, 0), 7.0);
    EXPECT_TRUE(state.GetText("s1", s1));
    EXPECT_EQ(s1, "first text");
    EXPECT_TRUE(state.GetText("s2", s2));
    EXPECT_EQ(s2, "second") << "each string takes its own block";
    EXPECT_EQ(cam->SetClockedDoubleValue("none", 116, 1.0), 0);
    EXPECT_EQ(cam->SetClockedIntValue("n", 117, 3), 1);
}

TEST_F(CamSimulationTest, AFailingResultStopsTheRun) {
    CAMg* cam = Prepared();
    EXPECT_EQ(cam->ApplySimulationResults("Vout 1 nothere 2", clocks), 0);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_NE(sink.shown[0].text.find("Simulation Error: Variable nothere was returned from "
                                      "simulation equations but is not defined"),
              std::string::npos);
    EXPECT_EQ(cam->ApplySimulationResults("ERRORS 1", clocks), 0) << "no run-time error";
    EXPECT_EQ(ErrorFile(), "");

    // Values that are not finite, and a string without its closing keyword.
    struct Row {
        const char* result;
        const char* report;
    } rows[] = {
        {"Vout nan", "The CAM R1 returned nan for Vout at step 0; the run is stopped."},
        {"Vout -inf", "The CAM R1 returned -inf for Vout at step 0; the run is stopped."},
        {"s1 FORMULSTRING: open", "returned the string s1 without its FORMULSTRING:"},
        {"s1 text", "returned the string s1 without its FORMULSTRING:"},
    };
    for (const Row& row : rows) {
        const std::string before = ErrorFile();
        EXPECT_EQ(cam->ApplySimulationResults(row.result, clocks), 0) << row.result;
        const std::string added = ErrorFile().substr(before.size());
        EXPECT_NE(added.find(row.report), std::string::npos) << added;
        EXPECT_EQ(CountOf(added, "Simulation  Run Error"), 1) << "reported once";
    }
    double vout = 0;
    cam->GetDefinedSimVariables()->GetDouble("Vout", vout);
    EXPECT_EQ(vout, 1.0) << "a value that is not finite is not kept";
}

TEST_F(CamSimulationTest, ARunTimeErrorIsAppendedToTheErrorFile) {
    CAMg* cam = Prepared();
    int trace = 0;
    cam->TickClockDownCounters();
    EXPECT_EQ(cam->SimulationStep(1, trace, 0.0), 0);
    EXPECT_EQ(cam->SimulationStep(0, trace, 1e-6), 0);
    const std::string file = ErrorFile();
    EXPECT_EQ(CountOf(file, "****************Simulation  Run Error**********"), 2)
        << "appended, never overwritten";
    EXPECT_NE(file.find("int TZERO = 1;"), std::string::npos) << "with the step's declarations";
    EXPECT_EQ(IntVar(*cam, "RunTimeErrors_detected"), 1);
}

TEST_F(CamSimulationTest, DirectPathFlag) {
    CAMg* cam = Prepared();
    cam->directPathFlag = 0;
    EXPECT_EQ(cam->UpdateDirectPathFlag(), 1) << "no INPUT: descriptions";
    EXPECT_EQ(cam->directPathFlag, 0) << "the flag stays as it was";
    CAMg* amp = LoadCam("PlacedAmp.cam");
    amp->SetCurrentNetlistName("one"); // Vin 1 0, Vout 1 0
    EXPECT_EQ(amp->UpdateDirectPathFlag(), 1);
    amp->SetCurrentNetlistName("big"); // Vin 1 0, Vout 1 0
    EXPECT_EQ(amp->UpdateDirectPathFlag(), 1);
    cam->directPathFlag = 1;
    cam->SetCurrentNetlistName("none");
    EXPECT_EQ(cam->UpdateDirectPathFlag(), 1) << "no netlist: the flag as it was";
}

TEST_F(CamSimulationTest, InputsAreReadyWhenDriven) {
    CAMg* amp = LoadCam("PlacedAmp.cam");
    amp->SetCurrentNetlistName("one");
    amp->SetUpContacts();
    EXPECT_FALSE(amp->AreAllContactsReady()) << "an input that nothing drives";
    Contact source("Source", nullptr, 10);
    Singleton<ContactNetServices>::Instance().findDrivingContact =
        [&](const Contact& c) -> Contact* { return c.GetName() == "Vin" ? &source : nullptr; };
    EXPECT_TRUE(amp->AreAllContactsReady()) << "the output is exempt";
    Singleton<ContactNetServices>::Reset();
}

// What a compiled model's output carries as its text's 10 decimals, worked out without the
// text: the value "%.10f" reads back as, for the ties of the last decimal, both signs, the
// tiny and subnormal values, the edge of the exact way and beyond it, and a sweep of
// magnitudes.
TEST(CamTenDecimalValue, IsTheValueOfTheTenDecimalText) {
    auto text = [](double v) { return CAtof(CFormat("%.10f", v)); };
    const double cases[] = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            0.5,
                            0.25,
                            1.00000000005,
                            0.00000000005,
                            -2.5e-11,
                            1e-11,
                            4.9e-324,
                            -4.9e-324,
                            3.999999999999,
                            1.23456789012345,
                            -0.333333333333333,
                            900718.99999999,
                            900719.0,
                            -900719.5,
                            1e15,
                            123456789.123456789};
    for (const double v : cases) {
        EXPECT_EQ(CamTenDecimalValue(v), text(v)) << CFormat("%.17g", v);
        EXPECT_EQ(std::signbit(CamTenDecimalValue(v)), std::signbit(text(v))) << v;
    }
    EXPECT_TRUE(std::isnan(CamTenDecimalValue(std::nan(""))));
    EXPECT_EQ(CamTenDecimalValue(INFINITY), INFINITY);
    std::uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double unit = static_cast<double>(state >> 11) / 9007199254740992.0; // [0, 1)
        const double v = (i % 2 ? -1 : 1) * unit * std::pow(10.0, i % 17 - 11);
        ASSERT_EQ(CamTenDecimalValue(v), text(v)) << CFormat("%.17g", v);
    }
}

// The short way agrees with the long way where they differ most easily: values whose product
// with 10^10 lies at or next to a half (both signs), whole products with an error of a half
// near 2^53, and the magnitudes around the edge of the short way.
TEST(CamTenDecimalValue, ShortWayIsTheLongWayAtTheTies) {
    auto same = [](double v) {
        const double fast = CamTenDecimalValue(v), exact = CamTenDecimalValueExact(v);
        return fast == exact && std::signbit(fast) == std::signbit(exact);
    };
    std::uint64_t state = 777;
    for (int i = 0; i < 50000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double tie = (static_cast<double>(state >> 24) + 0.5) / 1e10;
        const double whole = static_cast<double>((state >> 12) % 900718) +
                             static_cast<double>((state >> 40) % 1000) / 2e10;
        for (const double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1.0), whole,
                               std::nextafter(whole, 0.0), std::nextafter(whole, 1e9)}) {
            ASSERT_TRUE(same(v)) << CFormat("%.17g", v);
            ASSERT_TRUE(same(-v)) << CFormat("%.17g", -v);
        }
    }
    for (const double v : {900718.9999999999, std::nextafter(900719.0, 0.0), 900719.0,
                           450359.96273704955, 0.00000000015, 0.00000000025})
        EXPECT_TRUE(same(v) && same(-v)) << CFormat("%.17g", v);
}
