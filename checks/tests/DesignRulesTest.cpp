// The eight design rules, each at its threshold and beside it, with the
// system's texts, markers and tooltip lines.
#include "checks/tests/ChecksFixture.h"

#include "checks/DesignRules.h"
#include "wiring/CompoundWire.h"

namespace {

// Builds a chip of the first or second family for a test, places CAMs whose netlist is picked by a
// kCase constant, then wires contacts and assigns clock letters to chip clocks. Run gives the
// texts of one rule's issues, while IssuesOf gives the issues themselves, for their data words.
// Markers, wire styles and tooltip lines are asked of the issue list and reflect its last run, so
// they are read only after one. Tests that loop over rows reuse the same objects and change one
// value before the next run, except where the sheet is cleared.
class DesignRulesTest : public ChecksTest {};

// ---- Unsafe Chip ID --------------------------------------------------------------------

TEST_F(DesignRulesTest, UnsafeChipIdFiresFor213And255Only) {
    chip* c = FirstFamilyChip();
    c->SetName("Chip1");
    struct Row {
        int id;
        bool fires;
    };
    // The neighbours 212, 214 and 254 show that two single values are tested, not a range or a
    // lower bound.
    for (Row row : {Row{212, false}, Row{213, true}, Row{214, false}, Row{254, false},
                    Row{255, true}, Row{0, false}}) {
        c->SetID1(row.id);
        std::vector<std::string> texts = Run("Unsafe Chip ID");
        if (!row.fires) {
            EXPECT_TRUE(texts.empty()) << row.id;
            continue;
        }
        ASSERT_EQ(texts.size(), 1u) << row.id;
        EXPECT_EQ(texts[0], "Chip1\\Addr1 is " + std::to_string(row.id) +
                                ", which may cause reconfiguration problems.");
    }
}

TEST_F(DesignRulesTest, UnsafeChipIdMarkerSitsAboveTheAddr1Label) {
    chip* c = FirstFamilyChip();
    chip* other = FirstFamilyChip(60, 0);
    c->SetID1(213);
    // Gives the label a known place, so the marker position can be worked out: left edge 3, and
    // 0.8 above the top edge at 7, which is 6.2.
    c->SetAddr1LabelRect(DRect(3, 7, 9, 8));
    Issues().RunChecks();
    int bitmap = 0, index = 0;
    DPoint at;
    ASSERT_TRUE(Issues().NextChipMarker(*c, bitmap, at, index));
    EXPECT_EQ(bitmap, 11415);
    EXPECT_DOUBLE_EQ(at.x, 3.0);
    EXPECT_DOUBLE_EQ(at.y, 7.0 - 0.8);
    // The second call goes on from the index the first one moved and finds nothing more for this
    // chip.
    EXPECT_FALSE(Issues().NextChipMarker(*c, bitmap, at, index));
    // Starts the search over for the other chip. With the old index it would begin behind the
    // issue and return false for the wrong reason.
    index = 0;
    EXPECT_FALSE(Issues().NextChipMarker(*other, bitmap, at, index));
    EXPECT_EQ(Issues().GetIssueText(*c),
              "Design rule issues:\n   " + c->GetName() +
                  "\\Addr1 is 213, which may cause reconfiguration problems.");
    EXPECT_EQ(Issues().GetIssueText(*other), "");
}

// ---- Clock Frequency Range ------------------------------------------------------------

TEST_F(DesignRulesTest, ChipClocksAtTheLimitsPassAndBeyondThemFire) {
    chip* c = FirstFamilyChip();
    c->SetName("Chip1");
    // The divisors are 1, so the chip clocks run at the master frequency and sit exactly on the
    // limit, which still counts as allowed.
    c->SetZephanMasterClockFrequency(16000.0); // every clock at exactly 16000 kHz
    EXPECT_TRUE(Run("Clock Frequency Range").empty());

    c->SetZephanMasterClockFrequency(16000.01);
    // The comma makes the run happen before the lookup, so the pointers belong to the list as this
    // run left it.
    std::vector<DesignRuleIssue*> issues = (Issues().RunChecks(), IssuesOf("Clock Frequency Range"));
    // Chip clocks 0 to 3 fire, one issue for each. The chopper, at its default divisor, adds none.
    ASSERT_EQ(issues.size(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(issues[i]->GetText(), "The frequency of Chip1\\Clock" + std::to_string(i) +
                                            " is greater than the recommended maximum of "
                                            "16000.00 kHz.");
        // The data word is the clock's number. It tells apart the four issues that share one rule
        // and one chip.
        EXPECT_EQ(issues[i]->GetData(), std::vector<std::uint32_t>{i});
    }

    c->SetZephanMasterClockFrequency(4000.0);
    c->SetZephanClockDivisor(2, 4000.0); // exactly 1 kHz
    EXPECT_TRUE(Run("Clock Frequency Range").empty());
    // 4000 kHz divided by 8000 gives 0.5 kHz. The other clocks stay at 4000 kHz, so only clock 2
    // is reported.
    c->SetZephanClockDivisor(2, 8000.0); // 0.5 kHz
    std::vector<std::string> texts = Run("Clock Frequency Range");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "The frequency of Chip1\\Clock2 is less than the recommended minimum of "
                        "1.00 kHz.");
    EXPECT_EQ(IssuesOf("Clock Frequency Range")[0]->GetData(), std::vector<std::uint32_t>{2});
}

TEST_F(DesignRulesTest, ChopperAboveTheMaximumCarriesTheAllOnesWord) {
    chip* c = FirstFamilyChip();
    c->SetName("Chip1");
    c->SetZephanMasterClockFrequency(16000.0);
    // Halves the chip clocks to 8000 kHz while the chopper, divided from the master clock, stays
    // at 16000. At 16000.5 the chip clocks reach only 8000.25, so the chopper is the single
    // finding.
    c->SetZephanSystemDivisor(2);
    c->SetZephanChopperDivisor(1); // the chopper at exactly 16000 kHz
    EXPECT_TRUE(Run("Clock Frequency Range").empty());
    c->SetZephanMasterClockFrequency(16000.5);
    std::vector<std::string> texts = Run("Clock Frequency Range");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "The frequency of Chip1\\Chopper is greater than the recommended maximum "
                        "of 16000.00 kHz.");
    // The chopper has no clock number, and the all-ones word cannot be confused with the numbers 0
    // to 3 of the chip clocks.
    EXPECT_EQ(IssuesOf("Clock Frequency Range")[0]->GetData(),
              std::vector<std::uint32_t>{0xFFFFFFFFu});

    int bitmap = 0, index = 0;
    DPoint at;
    ASSERT_TRUE(Issues().NextChipMarker(*c, bitmap, at, index));
    // The marker for a clock issue belongs to the chip as a whole, so it is placed from the
    // outline's top right corner, 0.2 outwards in x and 0.2 down from the top.
    EXPECT_DOUBLE_EQ(at.x, c->GetOutlineRect().right + 0.2);
    EXPECT_DOUBLE_EQ(at.y, c->GetOutlineRect().top + 0.2);
}

TEST_F(DesignRulesTest, SecondFamilyClocksFollowTheirSystemClockAndFourAndFiveAreNotExamined) {
    chip* c = SecondFamilyChip();
    c->SetName("Nimb1");
    c->SetNimbClockDivisor(4, 1e9); // far below the minimum, but clock 4 is not examined
    c->SetNimbClockDivisor(5, 1e9);
    EXPECT_TRUE(Run("Clock Frequency Range").empty());
    // Puts system clock 2 above the limit alone. Nothing is reported until a chip clock is
    // actually based on it.
    c->SetNimbSys2ClockFrequency(16001.0);
    EXPECT_TRUE(Run("Clock Frequency Range").empty()) << "every clock runs from system clock 1";
    // Base 0 selects system clock 2 and base 1 system clock 1. Clock 3 now runs at 16001 kHz,
    // while the others stay on system clock 1.
    c->SetNimbClockSystemBase(3, 0);
    std::vector<std::string> texts = Run("Clock Frequency Range");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "The frequency of Nimb1\\Clock3 is greater than the recommended maximum "
                        "of 16000.00 kHz.");
}

// ---- Unconnected Contact -----------------------------------------------------------------

TEST_F(DesignRulesTest, UnconnectedContactsOfCamsButNotOfIOCells) {
    chip* c = FirstFamilyChip();
    CAMg* amp = RuleCam(*c, kCaseAmp, 10, 6, "Amp1");
    std::vector<std::string> texts = Run("Unconnected Contact");
    // The chip's input and output cells have open contacts too at this point, and their absence
    // from the texts is what the test's name refers to.
    EXPECT_EQ(texts, (std::vector<std::string>{"The input contact 'Vin' of Amp1 is not connected.",
                                               "The output contact 'Vout' of Amp1 is not "
                                               "connected."}));
    Connect(PinOf(*FindIOCell(*c, "InputCell1"), "Vout"), PinOf(*amp, "Vin"));
    texts = Run("Unconnected Contact");
    EXPECT_EQ(texts,
              std::vector<std::string>{"The output contact 'Vout' of Amp1 is not connected."});
    // The tooltip uses a shorter wording than the issue text, because the contact it is shown for
    // needs no name.
    EXPECT_EQ(Issues().GetIssueText(*PinOf(*amp, "Vout")),
              "Design rule issues:\n   The contact is unconnected.");
    EXPECT_EQ(Issues().GetIssueText(*PinOf(*amp, "Vin")), "");
}

TEST_F(DesignRulesTest, UnconnectedContactIsCircledInYellow) {
    chip* c = FirstFamilyChip();
    CAMg* amp = RuleCam(*c, kCaseAmp, 10, 6, "Amp1");
    Issues().RunChecks();
    RecordingGrafTarget target;
    GrafUtil layer(&target, &target);
    layer.SetBaseScale(10, 10);
    Contact* pin = PinOf(*amp, "Vin");
    // The centre is (2.25, 3.25). The circle reaches 0.5 to either side of it, so it is twice as
    // wide as this contact.
    const DRect r(2.0, 3.0, 2.5, 3.5);
    IRect drawn{};
    ASSERT_TRUE(Issues().DrawContactMarker(*pin, layer, r, drawn));
    EXPECT_EQ(drawn, layer.WorldToDeviceRect(DRect(2.25 - 0.5, 3.25 - 0.5, 2.25 + 0.5, 3.25 + 0.5)));
    bool yellow = false, circle = false;
    for (const std::string& call : target.calls) {
        // The recorded colour has blue first, so #00FFFF means no blue with full green and red,
        // which is yellow.
        yellow = yellow || call == "pen #00FFFF 1 0";
        circle = circle || call.find("ellipse") == 0;
    }
    EXPECT_TRUE(circle);
    EXPECT_TRUE(yellow) << ::testing::PrintToString(target.calls);
    // The caller goes on drawing with the same layer, so a pen left yellow would colour whatever
    // comes next.
    EXPECT_EQ(layer.GetCurrentPen().colour, kColourBlack) << "the pen is given back";
    // Ignored: no marker any more.
    for (int i = 0; i < Issues().GetIssueCount(); ++i)
        Issues().GetIssue(i)->SetStatus(kIssueIgnored);
    // No new run is needed: the marker and the tooltip look at the status at the time of the call.
    EXPECT_FALSE(Issues().DrawContactMarker(*pin, layer, r, drawn));
    EXPECT_EQ(Issues().GetIssueText(*pin), "");
}

// ---- CAM Clock Ratio ----------------------------------------------------------------------

TEST_F(DesignRulesTest, ClockRatioFiresBeyondOneTenThousandth) {
    chip* c = FirstFamilyChip();
    CAMg* cam = RuleCam(*c, kCaseRatio, 10, 6, "R1");
    Assign(*cam, 'a', 0);
    Assign(*cam, 'b', 1);
    // With clock B fixed at 1000, clock A alone sets the ratio, 4000 / 1000 = 4.
    cam->SetDoubleVariable("CAMa_ClockB", 1000.0);
    cam->SetDoubleVariable("CAMa_ClockAold", 4e6); // the chip clock it was set up with
    struct Row {
        double clockA;
        bool fires;
    };
    // 4000.05 gives a ratio of 4.00005, off by 0.00005 and allowed; 4000.2 gives 4.0002, off by
    // 0.0002 and reported. The difference is absolute: taken relative to 4, the second would be
    // only 0.00005 and would pass.
    for (Row row : {Row{4000.0, false}, Row{4000.05, false}, Row{3999.95, false},
                    Row{4000.2, true}, Row{3999.8, true}}) {
        cam->SetDoubleVariable("CAMa_ClockA", row.clockA);
        std::vector<std::string> texts = Run("CAM Clock Ratio");
        EXPECT_EQ(texts.empty(), !row.fires) << row.clockA;
        if (row.fires) {
            EXPECT_EQ(texts, std::vector<std::string>{
                                 "The current clock ratio of R1 is not recommended."});
        }
    }
    int bitmap = 0;
    // This issue is about the CAM itself, so its marker comes from the CAM query and not from the
    // chip, contact or wire queries.
    EXPECT_TRUE(Issues().GetCamMarker(*cam, bitmap));
    EXPECT_EQ(bitmap, 11415);
    EXPECT_EQ(Issues().GetIssueText(*cam),
              "Design rule issues:\n   The current clock ratio is not recommended.");
}

// ---- Chip Clocks Changed ------------------------------------------------------------------

TEST_F(DesignRulesTest, ChangedChipClockOfAnAssignedLetterFires) {
    chip* c = FirstFamilyChip(); // system clock 4000 kHz, every divisor 1
    CAMg* cam = RuleCam(*c, kCaseClockB, 10, 6, "B1");
    Assign(*cam, 'b', 1);
    struct Row {
        double old;
        bool fires;
    };
    // The stored value is in Hz, the chip clock in kHz: 4000 kHz is 4e6. A difference of 0.00005
    // Hz passes and 0.0002 Hz fires, in both directions.
    for (Row row : {Row{4e6, false}, Row{4e6 + 0.00005, false}, Row{4e6 - 0.00005, false},
                    Row{4e6 + 0.0002, true}, Row{4e6 - 0.0002, true}}) {
        cam->SetDoubleVariable("CAMa_ClockBold", row.old);
        std::vector<std::string> texts = Run("Chip Clocks Changed");
        EXPECT_EQ(texts.empty(), !row.fires) << std::to_string(row.old);
    }
    cam->SetDoubleVariable("CAMa_ClockBold", 4e6);
    // Clock 1 drops to 2000 kHz, 2e6 Hz against the stored 4e6. The change now comes from the
    // chip's side instead of from the stored value.
    c->SetZephanClockDivisor(1, 2);
    std::vector<std::string> texts = Run("Chip Clocks Changed");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Check B1 parameters due to a change in the frequency of the chip clock "
                        "assigned to ClockB.");
    // The data word is the character code of the capital letter, although the clock was assigned
    // with a small one.
    EXPECT_EQ(IssuesOf("Chip Clocks Changed")[0]->GetData(), std::vector<std::uint32_t>{'B'});
    EXPECT_EQ(Issues().GetIssueText(*cam),
              "Design rule issues:\n   The frequency of ClockB has changed.");
}

TEST_F(DesignRulesTest, ClockSettingsFollowTheNetlistsDependence) {
    chip* c = FirstFamilyChip();
    CAMg* cam = RuleCam(*c, kCaseRatio, 10, 6, "R1"); // lists A and B, depends on A only
    Assign(*cam, 'a', 0);
    Assign(*cam, 'b', 1);
    cam->SetDoubleVariable("CAMa_ClockAold", 4e6);
    cam->SetDoubleVariable("CAMa_ClockBold", 1.0); // changed, but nothing depends on it
    EXPECT_TRUE(Run("Chip Clocks Changed").empty());
    // Clock A still runs at 4e6 Hz, so a stored 2e6 counts as a change. The stale value of B is
    // still in place and still adds nothing.
    cam->SetDoubleVariable("CAMa_ClockAold", 2e6);
    EXPECT_EQ(Run("Chip Clocks Changed").size(), 1u);
    EXPECT_EQ(IssuesOf("Chip Clocks Changed")[0]->GetData(), std::vector<std::uint32_t>{'A'});
}

TEST_F(DesignRulesTest, FirstFamilyClockOnChipClockFourOrFiveIsSkipped) {
    chip* c = FirstFamilyChip();
    CAMg* cam = RuleCam(*c, kCaseClockB, 10, 6, "B1");
    // 123 Hz is far from the chip's clock frequencies, so any clock that is examined at all has to
    // fire.
    cam->SetDoubleVariable("CAMa_ClockBold", 123.0);
    for (int clock : {4, 5}) {
        Assign(*cam, 'b', clock);
        EXPECT_TRUE(Run("Chip Clocks Changed").empty()) << clock;
    }
    // The control case: with the same stored value, chip clock 3 does fire, so the silence above
    // is due to the clock numbers.
    Assign(*cam, 'b', 3);
    EXPECT_EQ(Run("Chip Clocks Changed").size(), 1u);
}

// ---- Chip Power Setting Changed ------------------------------------------------------------

TEST_F(DesignRulesTest, LowPowerChangeMarksEveryOpAmpAndVoltageCellUntilItsDialogRunsAgain) {
    chip* c = FirstFamilyChip();
    CAMg* amp = RuleCam(*c, kCaseAmp, 10, 6, "Amp1");
    RuleCam(*c, kCaseRatio, 22, 6, "R1"); // no op-amp
    double gbw = 0;
    // The CAM took its bandwidth from the chip when it was placed. The rule later compares this
    // stored value with what the chip's power setting gives now.
    ASSERT_TRUE(amp->GetDoubleVariable("GBW_MHz", gbw));
    EXPECT_EQ(gbw, 12.0) << "the chip's gbw_11";
    EXPECT_TRUE(Run("Chip Power Setting Changed").empty());

    c->LowPower = 1;
    // The ratio CAM has no op-amp and must stay out of the list even though it sits on the same
    // chip.
    std::vector<std::string> texts = Run("Chip Power Setting Changed");
    // The op-amp CAM and the two output cells, whose netlists drive a voltage.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Check Amp1 parameters due to a change in chip power settings.",
                         "Check OutputCell1 parameters due to a change in chip power settings.",
                         "Check OutputCell2 parameters due to a change in chip power settings."}));
    EXPECT_EQ(Issues().GetIssueText(*amp), "Design rule issues:\n   The power settings have changed.");

    // Lets the dialog accept its parameters without waiting for a user, so DoModal can run inside
    // a test.
    amp->SetAcceptParametersSilently(1);
    amp->DoModal(); // GBW_MHz becomes the chip's gbw_00
    ASSERT_TRUE(amp->GetDoubleVariable("GBW_MHz", gbw));
    EXPECT_EQ(gbw, 4.0);
    // Amp1 has stored the new bandwidth and drops out, while the two output cells keep their old
    // values and remain.
    EXPECT_EQ(Run("Chip Power Setting Changed").size(), 2u);
}

// ---- CAM Phase Mismatch ------------------------------------------------------------------

TEST_F(DesignRulesTest, PhaseMismatchTextsAndTheDottedPath) {
    chip* c = FirstFamilyChip();
    CAMg* src = RuleCam(*c, kCaseHalf, 8, 4, "S1");   // output valid on phase 1 only
    CAMg* sink = RuleCam(*c, kCaseAmp, 20, 4, "A1"); // input valid on both phases
    Assign(*sink, 'b', -1); // clock A alone: its input's sample clock is known
    Connect(PinOf(*src, "Vout"), PinOf(*sink, "Vin"));
    std::vector<std::string> texts = Run("CAM Phase Mismatch");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "A1 requires valid input on both phases, but its voltage source is only "
                        "valid on phase 1.");

    // The issue is drawn on the wire, so the wire object is fetched from the connected contact.
    // The cast gives null for any other kind of connection, hence the assertion.
    auto* w = dynamic_cast<CompoundWire*>(PinOf(*sink, "Vin")->GetCachedConnection());
    ASSERT_NE(w, nullptr);
    int style = 0;
    EXPECT_TRUE(Issues().GetWireMarkStyle(*w, style));
    EXPECT_EQ(style, 2);
    EXPECT_EQ(Issues().GetIssueText(*w),
              "Design rule issues:\n   There is a phase mismatch on this wire.");
    EXPECT_EQ(Issues().GetIssueText(*sink), "") << "the CAM itself gets no line";

    // A wire of another net is not on the path.
    Connect(PinOf(*FindIOCell(*c, "InputCell1"), "Vout"), PinOf(*src, "Vin"));
    auto* other = dynamic_cast<CompoundWire*>(PinOf(*src, "Vin")->GetCachedConnection());
    ASSERT_NE(other, nullptr);
    // Set back to 0 so that the check after the call can show that a negative answer leaves the
    // style untouched.
    style = 0;
    EXPECT_FALSE(Issues().GetWireMarkStyle(*other, style));
    EXPECT_EQ(style, 0);
}

TEST_F(DesignRulesTest, HalfCycleOutputRoutedOffChipAndSilentOutputs) {
    chip* c = FirstFamilyChip();
    CAMg* src = RuleCam(*c, kCaseHalf, 8, 4, "S1");
    Connect(PinOf(*src, "Vout"), PinOf(*FindIOCell(*c, "OutputCell1"), "Vin"));
    std::vector<std::string> texts = Run("CAM Phase Mismatch");
    // An output cell takes the place of a sampling CAM here, so the result is a note about the
    // half-cycle signal and not a mismatch between phases.
    EXPECT_EQ(texts, std::vector<std::string>{
                         "Note that a half-cycle output is routed off chip through OutputCell1."});
    auto* w = dynamic_cast<CompoundWire*>(PinOf(*src, "Vout")->GetCachedConnection());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Issues().GetIssueText(*w),
              "Design rule issues:\n   There is a half-cycle output routed off chip.");

    CAMg* silent = RuleCam(*c, kCaseSilent, 8, 18, "Q1");
    CAMg* sink = RuleCam(*c, kCaseAmp, 22, 18, "A1");
    Assign(*sink, 'b', -1); // clock A alone: its input's sample clock is known
    Connect(PinOf(*silent, "Vout"), PinOf(*sink, "Vin"));
    texts = Run("CAM Phase Mismatch");
    ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
    // The half-cycle issue of the first wire was already listed and keeps its place at index 0, so
    // the new finding is at index 1.
    EXPECT_EQ(texts[1], "There is no signal from Q1.");
    w = dynamic_cast<CompoundWire*>(PinOf(*silent, "Vout")->GetCachedConnection());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Issues().GetIssueText(*w), "Design rule issues:\n   There is no signal on this wire.");
}

// ---- CAM Sample Clock Mismatch ---------------------------------------------------------------

TEST_F(DesignRulesTest, SampleClockMismatchTexts) {
    chip* c = FirstFamilyChip();
    // Sets chip clock 1 to half the frequency of clock 0, 2000 against 4000 kHz. The difference is
    // needed once the two CAMs sample with one clock each.
    c->SetZephanClockDivisor(1, 2);
    CAMg* m1 = RuleCam(*c, kCaseMulti, 8, 4, "M1");
    CAMg* m2 = RuleCam(*c, kCaseMulti, 20, 4, "M2");
    Connect(PinOf(*m1, "Vout"), PinOf(*m2, "Vin"));
    EXPECT_EQ(Run("CAM Sample Clock Mismatch"),
              std::vector<std::string>{"The connected contacts of M1 and M2 use multiple sample "
                                       "clocks. Caution is advised."});

    // Sampled by one clock each, at different chip clocks.
    SetCase(*m1, kCaseHalf); // the contacts made anew keep their wire
    SetCase(*m2, kCaseHalf);
    Assign(*m1, 'a', 0);
    Assign(*m2, 'a', 0);
    // Both contacts are now sampled by chip clock 0, so the earlier warning disappears with
    // nothing put in its place.
    EXPECT_TRUE(Run("CAM Sample Clock Mismatch").empty());
    Assign(*m2, 'a', 1);
    EXPECT_EQ(Run("CAM Sample Clock Mismatch"),
              std::vector<std::string>{"The output clock frequency of M1 differs from the input "
                                       "clock frequency of M2."});
    auto* w = dynamic_cast<CompoundWire*>(PinOf(*m2, "Vin")->GetCachedConnection());
    ASSERT_NE(w, nullptr);
    // Only looks for the line instead of comparing the whole tooltip, since other rules may have
    // something to say about the same wire.
    EXPECT_NE(Issues().GetIssueText(*w).find("There is a sample clock mismatch on this wire."),
              std::string::npos);
}

// The contacts' sample frequencies are compared, not their divisors. The second family's chip
// clocks 1 and 2 on its two system clocks: one split of the same product (system divisor times
// chip clock divisor) against another agrees, a different product does not. The first family's
// chip clocks share one system divisor: clock 1 against clock 2 at equal and unequal divisors.
TEST_F(DesignRulesTest, SampleClocksCompareTheirFrequencies) {
    struct Row {
        bool nimb;
        int system1, clock1, system2, clock2;
        bool fires;
    };
    // For example, 2 x 4 against 4 x 2 is 8 on both sides and agrees, while 4 x 4 against 2 x 4 is
    // 16 against 8 and fires although the chip clock divisors are equal. In the first family, 4 x
    // 4 against 4 x 8 fires.
    const Row rows[] = {
        {true, 2, 4, 4, 2, false},  {true, 2, 4, 2, 2, true},   {true, 4, 4, 2, 4, true},
        {true, 1, 8, 8, 1, false},  {false, 1, 4, 1, 4, false}, {false, 1, 4, 1, 2, true},
        {false, 4, 2, 4, 2, false}, {false, 4, 4, 4, 8, true},
    };
    const std::vector<std::string> mismatch{
        "The output clock frequency of M1 differs from the input clock frequency of M2."};
    for (const Row& row : rows) {
        // Names the row in a failure message, as the assertion in the loop would otherwise look
        // the same for all of them.
        SCOPED_TRACE(::testing::Message() << (row.nimb ? "second" : "first") << " family "
                                          << row.system1 << "x" << row.clock1 << " against "
                                          << row.system2 << "x" << row.clock2);
        chip* c = row.nimb ? SecondFamilyChip() : FirstFamilyChip();
        if (row.nimb) {
            // Puts chip clock 1 on system clock 1 and chip clock 2 on system clock 2, so the two
            // system divisors act on different sides of the wire.
            c->SetNimbClockSystemBase(1, 1);
            c->SetNimbClockSystemBase(2, 0);
            c->SetNimbSys1Divisor(row.system1);
            c->SetNimbSys2Divisor(row.system2);
        } else {
            c->SetZephanSystemDivisor(row.system1); // one system divisor for every chip clock
        }
        SetChipClockDivisor(*c, 1, row.clock1);
        SetChipClockDivisor(*c, 2, row.clock2);
        CAMg* m1 = RuleCam(*c, kCaseHalf, 8, 4, "M1");
        CAMg* m2 = RuleCam(*c, kCaseHalf, 20, 4, "M2");
        Assign(*m1, 'a', 1);
        Assign(*m2, 'a', 2);
        Connect(PinOf(*m1, "Vout"), PinOf(*m2, "Vin"));
        EXPECT_EQ(Run("CAM Sample Clock Mismatch"),
                  row.fires ? mismatch : std::vector<std::string>{});
        // The next row places its own chip and CAMs at the same positions and under the same
        // names. Anything left behind would be checked again and could add a mismatch from an
        // earlier row.
        sheet->ClearCircuit();
    }
}

TEST_F(DesignRulesTest, ContactsWithoutAStatedClockAreUndeterminedWithTwoAssignedLetters) {
    chip* c = FirstFamilyChip();
    CAMg* a1 = RuleCam(*c, kCaseAmp, 8, 4, "A1"); // pins name no clock; lists A and B
    CAMg* a2 = RuleCam(*c, kCaseAmp, 20, 4, "A2");
    Connect(PinOf(*a1, "Vout"), PinOf(*a2, "Vin"));
    for (CAMg* cam : {a1, a2}) {
        // An assignment of -1 means the letter has no chip clock.
        Assign(*cam, 'a', -1);
        Assign(*cam, 'b', -1);
    }
    EXPECT_TRUE(Run("CAM Sample Clock Mismatch").empty()) << "no letter assigned: not sampled";
    for (CAMg* cam : {a1, a2}) {
        // Both letters point to the same chip clock, and the result is still undetermined: what
        // counts is the number of assigned letters, not whether their frequencies agree.
        Assign(*cam, 'a', 0);
        Assign(*cam, 'b', 0);
    }
    EXPECT_EQ(Run("CAM Sample Clock Mismatch"),
              std::vector<std::string>{"The clock frequencies of the connected contacts of A1 and "
                                       "A2 cannot be determined. Caution is advised."});
    // A2 now has only letter A assigned, so its input clock is known. The text changes from naming
    // both contacts to naming the output of A1 alone.
    Assign(*a2, 'b', -1);
    EXPECT_EQ(Run("CAM Sample Clock Mismatch"),
              std::vector<std::string>{"The clock frequency of the output of A1 cannot be "
                                       "determined. Caution is advised."});
}

TEST_F(DesignRulesTest, FirstFamilyIOCellsAreNotSampled) {
    chip* c = FirstFamilyChip();
    // This CAM's contacts use several sample clocks and draw a warning when wired to another such
    // CAM. Wired to an input cell they draw none, because one side of the connection is not
    // sampled.
    CAMg* m1 = RuleCam(*c, kCaseMulti, 8, 4, "M1");
    Connect(PinOf(*FindIOCell(*c, "InputCell1"), "Vout"), PinOf(*m1, "Vin"));
    EXPECT_TRUE(Run("CAM Sample Clock Mismatch").empty());
}

} // namespace
