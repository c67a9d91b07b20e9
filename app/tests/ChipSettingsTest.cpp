// Active Chip Settings headless: the active chip's values into its family's
// sheet, the values of an accepted sheet stored with the derived clocks, and
// every CAM of the chip recomputed from the chip's clocks after OK or Cancel.
#include "app/tests/CircuitFixture.h"

#include "app/ChipSettings.h"
#include "circuit/chip.h"

#include <functional>

namespace {

// A sheet that edits the values as the test says and answers OK or Cancel.
struct ScriptedSheets : ChipSettingsEditor {
    // What both edit methods return after running their script: true stands for OK, false for
    // Cancel. The script edits the values in either case, so a cancelled run really has changed
    // values to discard.
    bool answer = true;
    // The default scripts change nothing, so a test that sets neither gets the values handed back
    // just as they were shown.
    std::function<void(ZephanChipSettings&)> zephan = [](ZephanChipSettings&) {};
    std::function<void(NimbChipSettings&)> nimb = [](NimbChipSettings&) {};
    // One entry for each sheet opened, made of the family and the caption, so one comparison tells
    // which sheet came up, how often and for which chip.
    std::vector<std::string> captions;
    // Copies of the values as they arrived from the chip, not as the script left them.
    ZephanChipSettings shownZephan;
    NimbChipSettings shownNimb;
    bool EditZephan(const chip&, const std::string& caption, ZephanChipSettings& s) override {
        captions.push_back("Zephan " + caption);
        // The copy has to come before the script runs, since the script writes into the same
        // object; the other way round the tests would see their own edits.
        shownZephan = s;
        zephan(s);
        return answer;
    }
    bool EditNimb(const chip&, const std::string& caption, NimbChipSettings& s) override {
        captions.push_back("Nimb " + caption);
        shownNimb = s;
        nimb(s);
        return answer;
    }
};

// Reads the CAM's clock A in hertz, while the chip's setters take kilohertz, hence the factor of
// 1000 in the expectations. The start value of -1 matches none of them, so a lookup that leaves it
// untouched fails the test.
double ClockA(CAMg& cam) {
    double hz = -1;
    cam.GetDoubleVariable("CAMa_ClockA", hz);
    return hz;
}

} // namespace

class ChipSettingsTest : public CircuitTest {
protected:
    chip* Zephan() {
        // The traces' staleness is the oscilloscope's: the test counts what the sheet tells it.
        sheet->SetTracesStaleCallback([this] { ++tracesStale; });
        chip* c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
        // A fixed name makes the caption predictable: "Zephan Board".
        c->SetName("Board");
        return c;
    }
    // Counts from the moment Zephan() installs the callback and is not set back within a test, so
    // an expected 0 also covers the steps that set up the chip and its CAM.
    int tracesStale = 0;
};

TEST_F(ChipSettingsTest, OkStoresTheValuesAndTheDerivedClocks) {
    chip* c = Zephan();
    CAMg* cam = AddCamFromFile(*sheet, *c, kTestModules + "GainStage.cam", 8, 4);
    // The assignment counts from zero: 1 picks clockDivisor[1], which the script below sets to 2.
    cam->SetIntVariable("clocka_chipClock_assignment", 1);
    // Differs from the 16000 entered later, so the text recorded on opening can only come from the
    // chip.
    c->SetZephanMasterClockFrequency(4000);
    // Cleared after the setup, so that the flag found set further down comes from the accepted
    // sheet.
    sheet->SetModifiedFlag(false);
    ScriptedSheets sheets;
    // System and chopper clocks are both derived from the master: 16000 / 4 = 4000 and 16000 / 8 =
    // 2000. A chopper taken from the system clock would give 4000 / 8 = 500 instead. The four
    // clock divisors differ from one another, so that a mixed-up index shows.
    sheets.zephan = [](ZephanChipSettings& s) {
        s.masterFrequency = "16000";
        s.systemDivisor = 4;
        s.chopperDivisor = 8;
        s.clockDivisor = {1, 2, 3, 4};
        s.LowPower = s.XtalOscEnable = s.VREFPlusAndMinusEnable = true;
        s.ProgrammingMode = 2;
    };
    const ChipSettingsOutcome outcome = RunActiveChipSettings(*sheet, sheets);
    EXPECT_EQ(outcome.target, c);
    EXPECT_TRUE(outcome.accepted);
    ASSERT_EQ(sheets.captions, std::vector<std::string>{"Zephan Board"});
    EXPECT_EQ(sheets.shownZephan.masterFrequency, "4000.000000") << "shown with %f";
    EXPECT_TRUE(c->IsActive());
    EXPECT_DOUBLE_EQ(c->GetZephanMasterClockFrequency(), 16000);
    EXPECT_DOUBLE_EQ(c->GetZephanSystemClockFrequency(), 4000);
    EXPECT_DOUBLE_EQ(c->GetZephanChopperClockFrequency(), 2000);
    EXPECT_DOUBLE_EQ(c->GetZephanSystemDivisor(), 4);
    EXPECT_DOUBLE_EQ(c->GetZephanChopperDivisor(), 8);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(c->GetZephanClockDivisor(i), i + 1);
    EXPECT_EQ(c->LowPower, 1);
    EXPECT_EQ(c->XtalOscEnable, 1);
    EXPECT_EQ(c->VREFPlusAndMinusEnable, 1);
    // The script leaves this flag alone; it must stay off while its neighbours are switched on.
    EXPECT_EQ(c->DINEnable, 0);
    EXPECT_EQ(c->ProgrammingMode, 2);
    EXPECT_TRUE(sheet->IsModified());
    EXPECT_GT(tracesStale, 0);
    // The CAM's clock A follows chip clock 1: 4000 kHz / 2.
    EXPECT_DOUBLE_EQ(ClockA(*cam), 2000 * 1000.0);
    // The CAM holds the frequency twice, as a named variable and in this array, and the recount
    // has to bring both up to date.
    EXPECT_DOUBLE_EQ(cam->clockFrequencies[0], 2000 * 1000.0);
    int divisor = 0;
    EXPECT_TRUE(cam->GetIntVariable("clocka_systemClock_divisor", divisor));
    // The divisor of the assigned chip clock, clockDivisor[1], is copied into the CAM's own
    // variable.
    EXPECT_EQ(divisor, 2);

    // Read back into the sheet as stored.
    sheets.zephan = [](ZephanChipSettings&) {};
    // A second run with no edits shows what the chip now holds. The master comes back with six
    // decimals because the text is made anew from the stored number, not kept as typed.
    RunActiveChipSettings(*sheet, sheets);
    EXPECT_EQ(sheets.shownZephan.masterFrequency, "16000.000000");
    EXPECT_EQ(sheets.shownZephan.clockDivisor, (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_TRUE(sheets.shownZephan.LowPower);
    EXPECT_EQ(sheets.shownZephan.ProgrammingMode, 2);
}

TEST_F(ChipSettingsTest, CancelStoresNothingButRecomputesTheCams) {
    chip* c = Zephan();
    CAMg* cam = AddCamFromFile(*sheet, *c, kTestModules + "GainStage.cam", 8, 4);
    // Chip clock 0 keeps its divisor of 1 here, so clock A equals the system clock.
    cam->SetIntVariable("clocka_chipClock_assignment", 0);
    sheet->SetModifiedFlag(false);
    // The chip's clock changed behind the CAM's back.
    c->SetZephanSystemClockFrequency(1234);
    const double master = c->GetZephanMasterClockFrequency();
    ScriptedSheets sheets;
    sheets.answer = false;
    sheets.zephan = [](ZephanChipSettings& s) {
        s.masterFrequency = "9999";
        s.systemDivisor = 7;
    };
    const ChipSettingsOutcome outcome = RunActiveChipSettings(*sheet, sheets);
    EXPECT_FALSE(outcome.accepted);
    // A cancelled sheet starts no routing.
    EXPECT_EQ(outcome.routing.status, RouteStatus::Skipped);
    EXPECT_DOUBLE_EQ(c->GetZephanMasterClockFrequency(), master);
    // Still the new chip's divisor, not the 7 entered.
    EXPECT_DOUBLE_EQ(c->GetZephanSystemDivisor(), 1);
    // Recomputing the CAMs after Cancel neither marks the sheet as modified nor makes the traces
    // stale.
    EXPECT_FALSE(sheet->IsModified());
    EXPECT_EQ(tracesStale, 0);
    // The system clock set directly survives the Cancel: 1234 kHz / 1. Deriving the clocks again
    // from the master at this point would overwrite it.
    EXPECT_DOUBLE_EQ(ClockA(*cam), 1234 * 1000.0);
}

// A master frequency that is no number keeps the chip's; the derived clocks
// come from the one kept.
TEST_F(ChipSettingsTest, AMasterTextThatIsNoNumberKeepsTheMaster) {
    chip* c = Zephan();
    c->SetZephanMasterClockFrequency(8000);
    ScriptedSheets sheets;
    // Four ways to be no number: empty, letters only, digits followed by a letter, and a value
    // beyond the range of a double. The third shows that the whole text must parse, not just its
    // beginning.
    for (const char* text : {"", "abc", "12k", "1e999"}) {
        sheets.zephan = [text](ZephanChipSettings& s) {
            s.masterFrequency = text;
            s.systemDivisor = 2;
        };
        RunActiveChipSettings(*sheet, sheets);
        EXPECT_DOUBLE_EQ(c->GetZephanMasterClockFrequency(), 8000) << text;
        // The divisor from the same sheet is still stored although the master text is refused:
        // 8000 / 2 = 4000.
        EXPECT_DOUBLE_EQ(c->GetZephanSystemClockFrequency(), 4000) << text;
    }
    // Spaces around a number do no harm, and decimals are kept.
    sheets.zephan = [](ZephanChipSettings& s) { s.masterFrequency = " 2500.5 "; };
    RunActiveChipSettings(*sheet, sheets);
    EXPECT_DOUBLE_EQ(c->GetZephanMasterClockFrequency(), 2500.5);
}

TEST_F(ChipSettingsTest, TheSecondFamilysSheet) {
    chip* c = sheet->NewChipAt(GetChipTypeFromName("KV672R4"), 0, 0);
    c->SetNimbMasterClockFrequency(12000);
    ScriptedSheets sheets;
    // All three derived clocks divide the master: 24000 / 2 = 12000, 24000 / 3 = 8000 and 24000 /
    // 6 = 4000. The base flags alternate and the divisors count up, so that each index can be told
    // from its neighbours.
    sheets.nimb = [](NimbChipSettings& s) {
        s.masterFrequency = "24000";
        s.sys1Divisor = 2;
        s.sys2Divisor = 3;
        s.chopperDivisor = 6;
        s.clockSystemBase = {true, false, true, false, true, false};
        s.clockDivisor = {1, 2, 3, 4, 5, 6};
        s.clock4DelayPeriods = 2;
        s.clock5DelayPeriods = 3;
        s.clockSetting = 5;
        s.ProgrammingMode = 1;
        s.WatchdogEnable = s.UseOffsetNulling = true;
    };
    ASSERT_TRUE(RunActiveChipSettings(*sheet, sheets).accepted);
    ASSERT_EQ(sheets.captions.size(), 1u);
    EXPECT_EQ(sheets.captions[0], "Nimb " + c->GetName());
    EXPECT_EQ(sheets.shownNimb.masterFrequency, "12000.000000");
    EXPECT_DOUBLE_EQ(c->GetNimbMasterClockFrequency(), 24000);
    EXPECT_DOUBLE_EQ(c->GetNimbSys1ClockFrequency(), 12000);
    EXPECT_DOUBLE_EQ(c->GetNimbSys2ClockFrequency(), 8000);
    EXPECT_DOUBLE_EQ(c->GetNimbChopperClockFrequency(), 4000);
    EXPECT_DOUBLE_EQ(c->GetNimbSys1Divisor(), 2);
    EXPECT_DOUBLE_EQ(c->GetNimbSys2Divisor(), 3);
    EXPECT_DOUBLE_EQ(c->GetNimbChopperDivisor(), 6);
    for (int i = 0; i < 6; ++i) {
        // The base is stored as a number; the comparison with 0 turns it back into the flag, which
        // was set for the even indices.
        EXPECT_EQ(c->GetNimbClockSystemBase(i) != 0, i % 2 == 0) << i;
        EXPECT_DOUBLE_EQ(c->GetNimbClockDivisor(i), i + 1) << i;
    }
    EXPECT_DOUBLE_EQ(c->GetNimbClock4DelayPeriods(), 2);
    EXPECT_DOUBLE_EQ(c->GetNimbClock5DelayPeriods(), 3);
    EXPECT_EQ(c->GetNimbClockSetting(), 5);
    EXPECT_EQ(c->ProgrammingMode, 1);
    EXPECT_EQ(c->WatchdogEnable, 1);
    EXPECT_EQ(c->UseOffsetNulling, 1);
    EXPECT_EQ(c->VMREnable, 0);
}

// Part indices 0 to 8 take the first family's sheet, 9 to 12 the second's.
TEST_F(ChipSettingsTest, TheSheetFollowsThePartIndex) {
    for (int type = 0; type < 13; ++type)
        EXPECT_EQ(UsesZephanSettingsSheet(type), type <= 8) << type;
    // An index outside 0 to 12 on either side does not count as the first family.
    EXPECT_FALSE(UsesZephanSettingsSheet(-1));
    EXPECT_FALSE(UsesZephanSettingsSheet(13));
}

TEST_F(ChipSettingsTest, WithoutAChipNothingHappens) {
    ScriptedSheets sheets;
    const ChipSettingsOutcome outcome = RunActiveChipSettings(*sheet, sheets);
    EXPECT_EQ(outcome.target, nullptr);
    // With no chip to edit, no sheet is opened at all.
    EXPECT_TRUE(sheets.captions.empty());
}

// The divisors whose register holds them halved take 1 and the even numbers up
// to 510 only; the chopper divisor, the delays and the other whole numbers of a
// sheet are no divisors of that kind (the delays have a limit of their own).
TEST(ChipSettingsDivisors, OnlyTheHalvedDivisorsRefuseOddValues) {
    struct Field {
        const char* name; // the sheet's field; null: a field OK never refuses
        // Each row fills only its own family's setter. The other one stays empty, and calling an
        // empty std::function throws, so the two tables need separate loops.
        std::function<void(ZephanChipSettings&, int)> zephan;
        std::function<void(NimbChipSettings&, int)> nimb;
    };
    using Z = ZephanChipSettings;
    using N = NimbChipSettings;
    const std::vector<Field> zephanFields = {
        {"systemDivisor", [](Z& s, int d) { s.systemDivisor = d; }, {}},
        {"clockDivisor0", [](Z& s, int d) { s.clockDivisor[0] = d; }, {}},
        {"clockDivisor1", [](Z& s, int d) { s.clockDivisor[1] = d; }, {}},
        {"clockDivisor2", [](Z& s, int d) { s.clockDivisor[2] = d; }, {}},
        {"clockDivisor3", [](Z& s, int d) { s.clockDivisor[3] = d; }, {}},
        {nullptr, [](Z& s, int d) { s.chopperDivisor = d; }, {}},
        {nullptr, [](Z& s, int d) { s.ProgrammingMode = d; }, {}},
    };
    const std::vector<Field> nimbFields = {
        {"sys1Divisor", {}, [](N& s, int d) { s.sys1Divisor = d; }},
        {"sys2Divisor", {}, [](N& s, int d) { s.sys2Divisor = d; }},
        {"clockDivisor0", {}, [](N& s, int d) { s.clockDivisor[0] = d; }},
        {"clockDivisor1", {}, [](N& s, int d) { s.clockDivisor[1] = d; }},
        {"clockDivisor2", {}, [](N& s, int d) { s.clockDivisor[2] = d; }},
        {"clockDivisor3", {}, [](N& s, int d) { s.clockDivisor[3] = d; }},
        {"clockDivisor4", {}, [](N& s, int d) { s.clockDivisor[4] = d; }},
        {"clockDivisor5", {}, [](N& s, int d) { s.clockDivisor[5] = d; }},
        {nullptr, {}, [](N& s, int d) { s.chopperDivisor = d; }},
        {nullptr, {}, [](N& s, int d) { s.clock4DelayPeriods = d; }},
        {nullptr, {}, [](N& s, int d) { s.clock5DelayPeriods = d; }},
        {nullptr, {}, [](N& s, int d) { s.clockSetting = d; }},
        {nullptr, {}, [](N& s, int d) { s.ProgrammingMode = d; }},
    };
    // The edges of the rule: 0 is refused although even, 1 is taken although odd, and 510 is the
    // last value whose half, 255, fits one byte.
    const struct {
        int divisor;
        bool taken;
    } values[] = {{0, false},   {1, true},   {2, true},   {3, false},
                  {509, false}, {510, true}, {511, false}};
    // Turns the names into strings, so that EXPECT_EQ compares text rather than pointers and a
    // null result can be compared and printed.
    auto shown = [](const char* field) { return std::string(field ? field : "(none)"); };
    EXPECT_EQ(FirstInvalidDivisor(ZephanChipSettings{}), nullptr);
    EXPECT_EQ(FirstInvalidDivisor(NimbChipSettings{}), nullptr);
    for (const auto& v : values) {
        for (const Field& f : zephanFields) {
            // A fresh object for each value keeps all other fields at their accepted defaults, so
            // the name returned can only be due to the field just set.
            ZephanChipSettings s;
            f.zephan(s, v.divisor);
            const char* expected = v.taken ? nullptr : f.name;
            EXPECT_EQ(shown(FirstInvalidDivisor(s)), shown(expected))
                << "first family " << shown(f.name) << " " << v.divisor;
        }
        for (const Field& f : nimbFields) {
            NimbChipSettings s;
            f.nimb(s, v.divisor);
            const char* expected = v.taken ? nullptr : f.name;
            EXPECT_EQ(shown(FirstInvalidDivisor(s)), shown(expected))
                << "second family " << shown(f.name) << " " << v.divisor;
        }
    }
    // Several refused: the first in the sheet's order is named.
    NimbChipSettings two;
    // Set in the opposite order to the sheet's, which shows that the result follows the sheet and
    // not the assignments.
    two.clockDivisor[5] = 7;
    two.sys2Divisor = 3;
    EXPECT_EQ(shown(FirstInvalidDivisor(two)), "sys2Divisor");
}

// The start delays of clocks 4 and 5 fill a one-byte register each: 0 to 255
// periods; a longer or negative one is refused, the first in the sheet's order
// named. Nothing else of the sheet has that limit.
TEST(ChipSettingsDivisors, TheDelaysTakeWhatTheirRegisterHolds) {
    // 255 and 256 mark the limit. 510 is refused here although it is a valid divisor, since a
    // delay is stored whole and not halved.
    const struct {
        int delay;
        bool taken;
    } values[] = {{-1, false}, {0, true}, {1, true}, {254, true}, {255, true}, {256, false},
                  {300, false}, {510, false}};
    auto shown = [](const char* field) { return std::string(field ? field : "(none)"); };
    EXPECT_EQ(FirstInvalidDelay(NimbChipSettings{}), nullptr);
    for (const auto& v : values) {
        NimbChipSettings four, five;
        four.clock4DelayPeriods = v.delay;
        five.clock5DelayPeriods = v.delay;
        EXPECT_EQ(shown(FirstInvalidDelay(four)), shown(v.taken ? nullptr : "clock4DelayPeriods"))
            << v.delay;
        EXPECT_EQ(shown(FirstInvalidDelay(five)), shown(v.taken ? nullptr : "clock5DelayPeriods"))
            << v.delay;
        // The two checks are independent: a delay out of range does not make the divisor check
        // refuse the sheet.
        EXPECT_EQ(FirstInvalidDivisor(four), nullptr) << v.delay;
    }
    NimbChipSettings both;
    both.clock4DelayPeriods = 256;
    both.clock5DelayPeriods = 300;
    EXPECT_EQ(shown(FirstInvalidDelay(both)), "clock4DelayPeriods");
    both.clockSetting = 255;
    // With the first delay brought back to the limit, the check goes on to the second, which still
    // holds 300.
    both.clock4DelayPeriods = 255;
    EXPECT_EQ(shown(FirstInvalidDelay(both)), "clock5DelayPeriods");
}

// The arrows of a divisor field: 1, 2, 4, 6 ... 510, from an odd value to its
// even neighbour, never past 1 or the largest.
TEST(ChipSettingsDivisors, TheArrowsStepThroughTheDivisorsTheChipTakes) {
    // Several steps act like single ones in a row: from 1, the first of ten leads to 2 and the
    // other nine add 2 each, giving 20. Back from 20, nine steps reach 2 and the tenth reaches 1.
    // Values outside the range are pulled in: 0 goes to 1 in both directions, 511 goes to 510.
    const struct {
        int from, steps, to;
    } rows[] = {{1, 1, 2},     {2, 1, 4},     {4, 1, 6},      {3, 1, 4},      {2, -1, 1},
                {4, -1, 2},    {3, -1, 2},    {1, -1, 1},     {0, 1, 1},      {0, -1, 1},
                {508, 1, 510}, {509, 1, 510}, {510, 1, 510},  {511, 1, 510},  {510, -1, 508},
                {1, 10, 20},   {20, -10, 1},  {1, 1000, 510}, {510, -1000, 1}};
    for (const auto& r : rows)
        EXPECT_EQ(StepClockDivisor(r.from, r.steps, 510), r.to) << r.from << " " << r.steps;
}
