// The results of a simulation step and its failures: names that are no
// simulation variables, strings with and without their blocks, values that
// are not finite, a run-time error; the direct-path flag.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

#include "cam/CamStepPlan.h"
#include "cam/CamText.h"
#include "cam/tests/ChipFixture.h"
#include "cam/tests/TestSupport.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"

namespace {

// Drives a CAM through its simulation calls and reads back what they leave behind: return values,
// message boxes recorded in sink, and the error file in the log folder. MakeChip, LoadCam,
// LogFolder and sink are inherited from the fixture's base.
class CamSimulationTest : public ChipFixture {
protected:
    // Builds the state a step needs, in this order: owner chip, current netlist, contacts, and
    // last PrepareSimulation, which has to return 1. The check is an EXPECT because a fatal ASSERT
    // cannot stand in a function that returns a value. A failed preparation is reported with the
    // CAM's message text and the calling test runs on.
    CAMg* Prepared() {
        chip* c = MakeChip("KV641R4");
        CAMg* cam = LoadCam("SimResults.cam", "R1");
        cam->SetOwner(c);
        cam->SetCurrentNetlistName("plain");
        cam->SetUpContacts();
        EXPECT_EQ(cam->PrepareSimulation(nullptr, nullptr, 1000000.0), 1) << cam->GetMessageText();
        return cam;
    }
    // A file that does not exist yet reads as an empty string, so a test may ask before anything
    // was reported. Binary mode keeps the byte count exact, which the tests need when they cut off
    // the part they saw before.
    std::string ErrorFile() const {
        std::ifstream in(LogFolder() + "simulation_error.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Entry 0 is the one clock flag that is set. The values applied with these flags are read back
    // below at GetValue(0, 0).
    const int clocks[6] = {1, 0, 0, 0, 0, 0};
};

// The search goes on one character after the start of a match, so overlapping matches count too:
// "aa" is found twice in "aaa".
int CountOf(const std::string& text, const std::string& word) {
    int n = 0;
    for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(CamSimulationTest, ResultsOfEveryKind) {
    CAMg* cam = Prepared();
    // The text mixes a comma, a blank and a tab as separators, and two strings that each stand
    // between FORMULSTRING: and FORMULSTRINGEND:. The second block shows that reading s1 stops at
    // its own end keyword and does not run on to the last one.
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
    // Vout is a contact as well as a variable, so one returned number has to arrive in three
    // places: the variable list, the contact's simulated value and the contact's output set. The
    // plain variable n is looked up in its clocked set instead.
    EXPECT_EQ(cam->FindContactByName("Vout")->GetSimulatedValue(), 1.5);
    EXPECT_EQ(cam->FindContactByName("Vout")->GetOutputSet()->GetValue(0, 0), 1.5);
    EXPECT_EQ(cam->FindClockedVariableSet("n")->GetValue(0, 0), 7.0);
    EXPECT_TRUE(state.GetText("s1", s1));
    EXPECT_EQ(s1, "first text");
    EXPECT_TRUE(state.GetText("s2", s2));
    EXPECT_EQ(s2, "second") << "each string takes its own block";
    // The return value tells whether the name was taken: 0 for "none", 1 for n.
    EXPECT_EQ(cam->SetClockedDoubleValue("none", 116, 1.0), 0);
    EXPECT_EQ(cam->SetClockedIntValue("n", 117, 3), 1);
}

TEST_F(CamSimulationTest, AFailingResultStopsTheRun) {
    CAMg* cam = Prepared();
    // The pairs are applied from left to right. Vout is already 1 when nothere fails, and it stays
    // 1 although the call returns 0; the last check of this test relies on that value.
    EXPECT_EQ(cam->ApplySimulationResults("Vout 1 nothere 2", clocks), 0);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_NE(sink.shown[0].text.find("Simulation Error: Variable nothere was returned from "
                                      "simulation equations but is not defined"),
              std::string::npos);
    // ERRORS is refused like a wrong name and leaves nothing in the error file. The rows below
    // start from that empty file.
    EXPECT_EQ(cam->ApplySimulationResults("ERRORS 1", clocks), 0) << "no run-time error";
    EXPECT_EQ(ErrorFile(), "");

    // Values that are not finite, and a string without its closing keyword.
    struct Row {
        const char* result;
        // A part of the report that must appear in the file. The two string rows leave out its
        // beginning and share one wording, whether the opening or the closing keyword is absent.
        const char* report;
    } rows[] = {
        {"Vout nan", "The CAM R1 returned nan for Vout at step 0; the run is stopped."},
        {"Vout -inf", "The CAM R1 returned -inf for Vout at step 0; the run is stopped."},
        {"s1 FORMULSTRING: open", "returned the string s1 without its FORMULSTRING:"},
        {"s1 text", "returned the string s1 without its FORMULSTRING:"},
    };
    for (const Row& row : rows) {
        // The file grows with each row, so its old length marks where this row's report begins.
        // Without the cut, a report of an earlier row could satisfy the search, and the heading
        // count would rise above 1.
        const std::string before = ErrorFile();
        EXPECT_EQ(cam->ApplySimulationResults(row.result, clocks), 0) << row.result;
        const std::string added = ErrorFile().substr(before.size());
        EXPECT_NE(added.find(row.report), std::string::npos) << added;
        EXPECT_EQ(CountOf(added, "Simulation  Run Error"), 1) << "reported once";
    }
    double vout = 0;
    // Vout still holds the 1 from the first call of this test: neither nan nor -inf replaced it in
    // the rows above.
    cam->GetDefinedSimVariables()->GetDouble("Vout", vout);
    EXPECT_EQ(vout, 1.0) << "a value that is not finite is not kept";
}

TEST_F(CamSimulationTest, ARunTimeErrorIsAppendedToTheErrorFile) {
    CAMg* cam = Prepared();
    int trace = 0;
    // The counters are ticked before the first step, as the second-run test below does too.
    cam->TickClockDownCounters();
    EXPECT_EQ(cam->SimulationStep(1, trace, 0.0), 0);
    EXPECT_EQ(cam->SimulationStep(0, trace, 1e-6), 0);
    const std::string file = ErrorFile();
    // Two failing steps leave two headings, so the second report went behind the first. The two
    // blanks in "Simulation  Run" belong to the text searched for.
    EXPECT_EQ(CountOf(file, "****************Simulation  Run Error**********"), 2)
        << "appended, never overwritten";
    EXPECT_NE(file.find("int TZERO = 1;"), std::string::npos) << "with the step's declarations";
    EXPECT_EQ(IntVar(*cam, "RunTimeErrors_detected"), 1);
}

// The plan of a run is used again by the next: the second run of a CAM declares its first
// step as the first run did, each name once, and between the runs there is no plan.
TEST_F(CamSimulationTest, ASecondRunStepsAsTheFirst) {
    CAMg* cam = Prepared();
    // Runs one first step and returns the step's declarations together with the text this step
    // added to the error file. Cutting at the old length lets the second run's report be compared
    // with the first, although the file then holds both.
    auto firstStep = [&] {
        int trace = 0;
        cam->TickClockDownCounters();
        const std::string before = ErrorFile();
        EXPECT_EQ(cam->SimulationStep(1, trace, 0.0), 0);
        return std::make_pair(cam->GetLastStepDeclarations(), ErrorFile().substr(before.size()));
    };
    const auto [declared, reported] = firstStep();
    // Fatal, because two empty texts would also compare equal further down and the test would then
    // prove nothing.
    ASSERT_NE(declared.find("int TZERO = 1;"), std::string::npos) << declared;
    EXPECT_EQ(CountOf(declared, "int TZERO = "), 1);
    // A copy, taken before the reset. The second run fills the CAM's input values again, and a
    // reference held across it could end up comparing the new list with itself.
    const GenericVariableList values = cam->GetSimInputVariables();

    // The reset comes before the new preparation. The plan has to be gone after the reset and
    // still be absent after PrepareSimulation, since it is the first step that makes it.
    cam->ResetSimulationState();
    EXPECT_EQ(cam->GetLastStepDeclarations(), "") << "no plan after the reset";
    ASSERT_EQ(cam->PrepareSimulation(nullptr, nullptr, 1000000.0), 1) << cam->GetMessageText();
    EXPECT_EQ(cam->GetLastStepDeclarations(), "") << "no plan before the first step";
    const auto [again, reportedAgain] = firstStep();
    EXPECT_EQ(again, declared);
    EXPECT_EQ(reportedAgain, reported);
    const GenericVariableList& valuesAgain = cam->GetSimInputVariables();
    // The counts must agree before the loop uses one index for both lists. GetAt counts from 1, so
    // the loop runs up to and including GetCount.
    ASSERT_EQ(valuesAgain.GetCount(), values.GetCount());
    for (int i = 1; i <= values.GetCount(); ++i)
        EXPECT_TRUE(*valuesAgain.GetAt(i) == *values.GetAt(i)) << values.GetAt(i)->GetName();
}

TEST_F(CamSimulationTest, DirectPathFlag) {
    CAMg* cam = Prepared();
    // The flag starts at 0 so that the two results can be told apart: the call answers 1 while the
    // stored flag remains 0.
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
    // A local contact that stands for whatever drives Vin. The lookup below holds it by reference,
    // so the lookup must be removed before this test ends.
    Contact source("Source", nullptr, 10);
    // Replaces the shared lookup for the whole process. It names a driver for Vin and none for
    // other contacts, so Vout stays undriven and the check below can pass only if outputs are not
    // asked.
    Singleton<ContactNetServices>::Instance().findDrivingContact =
        [&](const Contact& c) -> Contact* { return c.GetName() == "Vin" ? &source : nullptr; };
    EXPECT_TRUE(amp->AreAllContactsReady()) << "the output is exempt";
    // The shared lookup would otherwise outlive source and reach later tests. The checks above are
    // EXPECTs, so this line is reached even when one of them fails.
    Singleton<ContactNetServices>::Reset();
}

// What a compiled model's output carries as its text's 10 decimals, worked out without the
// text: the value "%.10f" reads back as, for the ties of the last decimal, both signs, the
// tiny and subnormal values, the edge of the exact way and beyond it, and a sweep of
// magnitudes.
TEST(CamTenDecimalValue, IsTheValueOfTheTenDecimalText) {
    // The slow reference: print with ten decimals, then read the text back. For example -2.5e-11
    // prints as -0.0000000000 and reads back as minus zero.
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
        // -0.0 == 0.0 is true in C++, so the comparison above cannot see a lost sign of zero;
        // signbit can.
        EXPECT_EQ(std::signbit(CamTenDecimalValue(v)), std::signbit(text(v))) << v;
    }
    // NaN is unequal to itself and cannot go through the table of cases above.
    EXPECT_TRUE(std::isnan(CamTenDecimalValue(std::nan(""))));
    EXPECT_EQ(CamTenDecimalValue(INFINITY), INFINITY);
    std::uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        // A fixed start value and unsigned arithmetic, which wraps modulo 2^64, give the same
        // numbers on each run. A failure can therefore be repeated.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The shift leaves 53 bits, as many as a double holds exactly, and the divisor is 2^53.
        // The quotient is exact and stays below 1.
        const double unit = static_cast<double>(state >> 11) / 9007199254740992.0; // [0, 1)
        // The exponent runs from -11 to 5, as i % 17 is 0 to 16. Odd i give negative values, and
        // since 2 and 17 share no factor each power of ten meets both signs.
        const double v = (i % 2 ? -1 : 1) * unit * std::pow(10.0, i % 17 - 11);
        ASSERT_EQ(CamTenDecimalValue(v), text(v)) << CFormat("%.17g", v);
    }
}

// The short way agrees with the long way where they differ most easily: values whose product
// with 10^10 lies at or next to a half (both signs), whole products with an error of a half
// near 2^53, and the magnitudes around the edge of the short way.
TEST(CamTenDecimalValue, ShortWayIsTheLongWayAtTheTies) {
    // Compares the sign bit as well as the value, because plus and minus zero are equal under ==.
    auto same = [](double v) {
        const double fast = CamTenDecimalValue(v), exact = CamTenDecimalValueExact(v);
        return fast == exact && std::signbit(fast) == std::signbit(exact);
    };
    std::uint64_t state = 777;
    for (int i = 0; i < 50000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The shift leaves a 40-bit whole number k, and (k + 0.5) / 10^10 lies at a half of the
        // tenth decimal. With k = 1 it is 0.00000000015.
        const double tie = (static_cast<double>(state >> 24) + 0.5) / 1e10;
        // A whole number from 0 to 900717 plus 0 to 999 halves of the tenth decimal. Staying below
        // 900718 keeps the product with 10^10 under 2^53, which is about 900719.9 times 10^10.
        const double whole = static_cast<double>((state >> 12) % 900718) +
                             static_cast<double>((state >> 40) % 1000) / 2e10;
        for (const double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1.0), whole,
                               std::nextafter(whole, 0.0), std::nextafter(whole, 1e9)}) {
            ASSERT_TRUE(same(v)) << CFormat("%.17g", v);
            ASSERT_TRUE(same(-v)) << CFormat("%.17g", -v);
        }
    }
    // Hand-picked points: both sides of 900719, then 450359.96273704955, whose product
    // 4503599627370495.5 lies just under 2^52, where doubles are still half a unit apart, and two
    // small ties of 1.5 and 2.5 units.
    for (const double v : {900718.9999999999, std::nextafter(900719.0, 0.0), 900719.0,
                           450359.96273704955, 0.00000000015, 0.00000000025})
        EXPECT_TRUE(same(v) && same(-v)) << CFormat("%.17g", v);
}

namespace {

using Value = CamStepPlan::Value;
using Kind = CamStepPlan::Kind;

// The three arguments that MakeListing and KeptListing take, kept together so that a test can
// change one of them and leave the others alone.
struct ListingInputs {
    std::vector<Value> offered;
    std::string declarations;
    // Passed on as given and not counted from the text: one row below changes it alone, and
    // another adds a declaration without raising it.
    int count;
};

ListingInputs BaseListingInputs() {
    ListingInputs in;
    // The rows of the kept-listing test reach into this list by index, so the order matters: 2 is
    // the phase, 3 to 5 are the In_ values, and 6 is the one int set.
    in.offered = {{"TZERO", Kind::TZero},
                  {"currentSimulationTime", Kind::Time},
                  {"CLOCKAPHASE1", Kind::Phase},
                  {"In_CLOCKA_0", Kind::Clocked, nullptr, 0, 0, false},
                  {"In_CLOCKA_1", Kind::Clocked, nullptr, 0, 1, false},
                  {"In_CLOCKA_2", Kind::Clocked, nullptr, 0, 2, false},
                  {"n_CLOCKA_1", Kind::Clocked, nullptr, 0, 1, true},
                  {"Out_CLOCKA_1", Kind::Clocked, nullptr, 0, 1, false},
                  {"Out_CLOCKA_1", Kind::Clocked, nullptr, 0, 1, false}, // a variable's twin
                  {"mode", Kind::String}};
    // Two rows below edit this text in place. Index 14 is the 2 of Gain's value, as "double Gain =
    // " has 14 characters, and the first x is the value of tab.
    in.declarations = "double Gain = 2.000000;\nint sel = 1;\nstring tab = \"x\";\n";
    in.count = 3;
    return in;
}

// Every field of a listing against the listing made anew from the same inputs; the model's
// names and texts point into the listing's own list and texts.
void ExpectTheListingOf(const ListingInputs& in, const CamStepPlan::Listing& kept,
                        const std::string& what) {
    // The freshly made listing is the yardstick. An ASSERT that fails in this function leaves only
    // the function, not the test that called it.
    const auto made = CamStepPlan::MakeListing(in.offered, in.declarations, in.count);
    const CamStepPlan::Listing& m = *made;
    ASSERT_EQ(kept.list.GetCount(), m.list.GetCount()) << what;
    // Each name once (the model's binding takes every named input as its name's place).
    std::set<std::string> names;
    for (const GenericVariable& g : kept.list)
        EXPECT_TRUE(names.insert(g.GetName()).second) << what << ": " << g.GetName();
    for (int i = 1; i <= m.list.GetCount(); ++i)
        EXPECT_TRUE(*kept.list.GetAt(i) == *m.list.GetAt(i)) << what << ": " << i;
    EXPECT_EQ(kept.entered, m.entered) << what;
    EXPECT_EQ(kept.numberOfParameters, m.numberOfParameters) << what;
    EXPECT_EQ(kept.constantTexts, m.constantTexts) << what;
    ASSERT_EQ(kept.numeric.size(), m.numeric.size()) << what;
    ASSERT_EQ(kept.numericSource.size(), m.numericSource.size()) << what;
    std::size_t texts = 0;
    for (std::size_t i = 0, numeric = 0; i < static_cast<std::size_t>(m.list.GetCount()); ++i) {
        const GenericVariable& g = *kept.list.GetAt(static_cast<int>(i) + 1);
        // The list mixes both kinds while texts and numeric each hold one. Two counters walk them
        // side by side, and a string entry moves only the first.
        if (g.GetType() == GenericVariable::kString) {
            ASSERT_LT(texts, kept.texts.size()) << what;
            // For C strings EXPECT_EQ compares addresses and EXPECT_STREQ characters. The name
            // must therefore point into this listing's own list; an equal text stored elsewhere
            // would fail.
            EXPECT_EQ(kept.texts[texts].name, g.GetName().c_str()) << what;
            EXPECT_STREQ(kept.texts[texts].value, m.texts[texts].value) << what;
            EXPECT_EQ(kept.textSource[texts].value, m.textSource[texts].value) << what;
            ++texts;
            continue;
        }
        EXPECT_EQ(kept.numeric[numeric].name, g.GetName().c_str()) << what;
        EXPECT_EQ(kept.numeric[numeric].value, m.numeric[numeric].value) << what;
        EXPECT_EQ(kept.numericSource[numeric].value, m.numericSource[numeric].value) << what;
        ++numeric;
    }
    EXPECT_EQ(texts, m.texts.size()) << what;
}

} // namespace

// The listing of a step's values and parameters as it stands.
TEST(CamStepListing, ValuesFirstThenTheParametersAndTheirCount) {
    const ListingInputs in = BaseListingInputs();
    const auto l = CamStepPlan::MakeListing(in.offered, in.declarations, in.count);
    // The single 0 belongs to the second Out_CLOCKA_1: a name already entered is not entered
    // again.
    const std::vector<unsigned char> entered{1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
    EXPECT_EQ(l->entered, entered);
    // 1, the phase, the five clocked values entered, the three declarations.
    EXPECT_EQ(l->numberOfParameters, 1 + 1 + 5 + 3);
    const char* const names[] = {"TZERO",       "currentSimulationTime",
                                 "CLOCKAPHASE1", "In_CLOCKA_0",
                                 "In_CLOCKA_1", "In_CLOCKA_2",
                                 "n_CLOCKA_1",  "Out_CLOCKA_1",
                                 "mode",        "Gain",
                                 "sel",         "tab",
                                 "NumberOfParameters"};
    const int types[] = {GenericVariable::kInt,    GenericVariable::kDouble,
                         GenericVariable::kInt,    GenericVariable::kDouble,
                         GenericVariable::kDouble, GenericVariable::kDouble,
                         GenericVariable::kInt,    GenericVariable::kDouble,
                         GenericVariable::kString, GenericVariable::kDouble,
                         GenericVariable::kInt,    GenericVariable::kString,
                         GenericVariable::kInt};
    // Nine of the ten offered values, three declarations and the closing NumberOfParameters make
    // 13. The two strings, mode and tab, leave 11 numeric entries.
    ASSERT_EQ(l->list.GetCount(), 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(l->list.GetAt(i + 1)->GetName(), names[i]) << i;
        EXPECT_EQ(l->list.GetAt(i + 1)->GetType(), types[i]) << i;
    }
    ASSERT_EQ(l->numeric.size(), 11u);
    ASSERT_EQ(l->texts.size(), 2u);
    // Numeric positions skip strings. Gain is entry 9 of the list counted from 0, but mode stands
    // before it, so its numeric position is 8.
    EXPECT_EQ(l->numeric[8].value, 2.0); // Gain
    // A source of -1 marks a value that comes from the declarations and not from an offered value.
    EXPECT_EQ(l->numericSource[8].value, -1);
    EXPECT_EQ(l->numeric[10].value, 10.0); // NumberOfParameters
    EXPECT_EQ(l->numericSource[7].value, 7);
    EXPECT_STREQ(l->texts[0].value, "");
    // Sources count the entered values, not the offered ones: mode is offered at index 9, but the
    // twin before it was not entered, so its source is 8.
    EXPECT_EQ(l->textSource[0].value, 8);
    EXPECT_STREQ(l->texts[1].value, "x");
    EXPECT_EQ(l->textSource[1].value, -1);
}

// A kept listing is the listing of its own inputs: a name changed by one byte or one longer,
// a kind or an int set changed under the same names, values in another order, a twin more,
// declarations changed by one byte (a number, a text) or one longer, another count, a
// declaration of a value's name. Each is asked between the first inputs, and the first again
// after many others.
TEST(CamStepListing, AKeptListingIsTheListingOfItsOwnInputs) {
    const ListingInputs base = BaseListingInputs();
    std::vector<std::pair<std::string, ListingInputs>> rows;
    // Each row changes its own copy of the first inputs, so the changes do not add up from row to
    // row.
    auto row = [&](const std::string& what, auto change) {
        ListingInputs in = base;
        change(in);
        rows.emplace_back(what, std::move(in));
    };
    row("the first inputs", [](ListingInputs&) {});
    row("a name of the same length", [](ListingInputs& in) { in.offered[3].name = "In_CLOCKB_0"; });
    row("a name a byte longer", [](ListingInputs& in) { in.offered[3].name = "In_CLOCKA_00"; });
    row("an int set", [](ListingInputs& in) { in.offered[4].isInt = true; });
    row("a double set", [](ListingInputs& in) { in.offered[6].isInt = false; });
    row("a phase as TZERO", [](ListingInputs& in) { in.offered[2].kind = Kind::TZero; });
    row("a clocked value as the time",
        [](ListingInputs& in) { in.offered[5].kind = Kind::Time; });
    row("two values swapped", [](ListingInputs& in) { std::swap(in.offered[3], in.offered[4]); });
    row("a twin more", [](ListingInputs& in) { in.offered.push_back(in.offered[3]); });
    row("a declaration's value", [](ListingInputs& in) { in.declarations[14] = '3'; });
    row("a declaration a byte longer", [](ListingInputs& in) { in.declarations += ' '; });
    row("a text's value",
        [](ListingInputs& in) { in.declarations[in.declarations.find('x')] = 'y'; });
    row("another count", [](ListingInputs& in) { in.count = 4; });
    row("a value's name declared",
        [](ListingInputs& in) { in.declarations += "double In_CLOCKA_1 = 0.5;\n"; });
    row("no declarations", [](ListingInputs& in) {
        in.declarations.clear();
        in.count = 0;
    });
    // Asks for the kept listing and checks its whole content against a fresh one. The pointer is
    // returned so that the caller can also tell whether it is the same object.
    auto ask = [](const std::pair<std::string, ListingInputs>& r) {
        const auto kept = CamStepPlan::KeptListing(r.second.offered, r.second.declarations,
                                                   r.second.count);
        ExpectTheListingOf(r.second, *kept, r.first);
        return kept;
    };
    const auto first = ask(rows[0]);
    for (const auto& r : rows) {
        ask(r);
        // Compares pointers: after one other request, the first inputs must give the same object
        // again and not merely an equal one.
        EXPECT_EQ(ask(rows[0]), first) << "the first inputs' listing is kept";
    }
    // A hundred different inputs in between. Afterwards the rows are checked for their content
    // alone, so a listing may have been dropped and made anew by then.
    for (int k = 0; k < 100; ++k) {
        ListingInputs other = base;
        other.declarations = "int n = " + std::to_string(k) + ";\n";
        other.count = 1;
        ask({"other inputs", other});
    }
    for (const auto& r : rows)
        ask(r);
}
