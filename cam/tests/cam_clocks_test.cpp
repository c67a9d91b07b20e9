// The clocks of a CAM: the letter queries, the system clocks of the second
// family, the clock down-counters of a run (periods, second-family start
// delays, ticks and reloads) and the clocked simulation variables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cam/tests/ChipFixture.h"
#include "cam/tests/TestSupport.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"

namespace {

// Checks how a CAM turns clock variables and chip settings into the down-counters that pace a
// simulation run. The variables named after a clock letter give its chip clock and divisor, the
// current netlist tells which letters are listed, and AssignClocks combines them with the chip's
// frequencies into counters measured in simulation steps. A run then alternates
// TickClockDownCounters, which finds the due clocks, with ReloadClockDownCounters, which starts
// their next period. AssignClocks has to be called again after a netlist, divisor or delay
// changes, because the counters hold derived values.
class CamClocksTest : public ChipFixture {};

} // namespace

TEST_F(CamClocksTest, LettersOfTheCurrentNetlist) {
    CAMg* cam = LoadCam("PlacedAmp.cam");
    cam->SetCurrentNetlistName("three"); // CLOCKA: and CLOCKC:
    cam->SetIntVariable("clocka_chipClock_assignment", 2);
    // Clock B gets an assignment although the netlist does not list it, so the -1 below comes from
    // the netlist and not from a missing variable.
    cam->SetIntVariable("clockb_chipClock_assignment", 3);
    cam->SetIntVariable("clockc_chipClock_assignment", 1);
    EXPECT_EQ(cam->GetChipClockAssignment("a"), 2);
    EXPECT_EQ(cam->GetChipClockAssignment("C"), cam->GetChipClockAssignment("c"));
    EXPECT_EQ(cam->GetChipClockAssignment("b"), -1) << "the netlist does not list CLOCKB";
    EXPECT_EQ(cam->GetChipClockAssignment("G"), -1);
    EXPECT_EQ(cam->GetChipClockAssignment("ab"), -1);
    // The four letters at once give what each gives alone.
    const auto allFour = [cam](const std::vector<int>& expected) {
        // The entries start at 7, a value no case expects, so one that the call leaves unwritten
        // is noticed.
        int assignments[4] = {7, 7, 7, 7};
        cam->GetChipClockAssignments(assignments);
        EXPECT_EQ(std::vector<int>(assignments, assignments + 4), expected);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(assignments[k], cam->GetChipClockAssignment(std::string(1, 'a' + k)));
    };
    allFour({2, -1, 1, -1});
    // The opposite case to B: the netlist lists clock A, but its assignment is gone, and the
    // answer is again -1.
    cam->RemoveVariable("clocka_chipClock_assignment");
    EXPECT_EQ(cam->GetChipClockAssignment("A"), -1);
    allFour({-1, -1, 1, -1});
    // The assignment variables are still there, but an unknown netlist lists no clocks, so the
    // four letters give -1.
    cam->SetCurrentNetlistName("none such");
    allFour({-1, -1, -1, -1});
    cam->SetCurrentNetlistName("three");

    // Clock ids run from 116 for A to 121 for F, so 118 is C; 115 and 122 lie just outside. A lost
    // its assignment above and therefore falls back to 100.
    EXPECT_EQ(cam->GetClockFrequency(116), 100.0) << "no assignment: 100 Hz";
    cam->SetDoubleVariable("CAMa_ClockC", 250000.0);
    cam->SetDoubleVariable("CAMa_ClockCold", 125000.0);
    EXPECT_EQ(cam->GetClockFrequency(118), 250000.0);
    // The variable whose name ends in old is a separate value; setting it does not disturb the
    // current frequency.
    EXPECT_EQ(cam->GetPreviousClockFrequency(118), 125000.0);
    EXPECT_EQ(cam->GetClockFrequency(117), 100.0) << "an assignment without a frequency";
    EXPECT_EQ(cam->GetClockFrequency(122), 100.0);
    EXPECT_EQ(cam->GetClockFrequencyByIndex(2), 250000.0);
    EXPECT_EQ(cam->GetClockFrequencyByIndex(9), 100.0) << "another index is A";
    EXPECT_EQ(CAMg::GetClockKeywordName(116), "CLOCKA");
    EXPECT_EQ(CAMg::GetClockKeywordName(121), "CLOCKF");
    EXPECT_EQ(CAMg::GetClockKeywordName(115), "");
    EXPECT_TRUE(cam->NetlistUsesClock(118));
    EXPECT_FALSE(cam->NetlistUsesClock(117));
}

TEST_F(CamClocksTest, FirstFamilyCountersFromTheSystemClock) {
    chip* c = MakeChip("KV641R4");
    c->SetZephanSystemClockFrequency(16000.0); // kHz
    CAMg* cam = LoadCam("PlacedAmp.cam");
    cam->SetOwner(c);
    cam->SetCurrentNetlistName("three");
    cam->SetIntVariable("clocka_systemClock_divisor", 4);
    cam->SetIntVariable("clockc_systemClock_divisor", 8);
    // The system clock of 16000 kHz divided by 4 is 4 MHz, and 16 million steps per second make
    // that 4 steps per period for A. Divisor 8 gives 8 steps for C. Both counts start at 1, so the
    // clocks are due at the first tick.
    cam->AssignClocks(16000000.0); // steps per second
    auto& counters = cam->GetClockDownCounters();
    ASSERT_EQ(counters.size(), 2u);
    EXPECT_EQ(counters[0].clockId, 116);
    EXPECT_EQ(counters[0].reloadCount, 4);
    EXPECT_EQ(counters[0].count, 1);
    EXPECT_EQ(counters[0].listedByNetlist, 1);
    EXPECT_EQ(counters[1].clockId, 118);
    EXPECT_EQ(counters[1].reloadCount, 8);
    // Six flags for the letters A to F, with A and C set.
    EXPECT_EQ(std::vector<int>(cam->clockInUse, cam->clockInUse + 6),
              (std::vector<int>{1, 0, 1, 0, 0, 0}));
    EXPECT_EQ(cam->GetSmallestClockPeriod(), 4);

    // One million steps against 4 MHz would be a quarter of a step; a period of zero steps could
    // not be counted down, so it is raised to 1.
    cam->AssignClocks(1000000.0); // 0.25 steps: at least one
    EXPECT_EQ(cam->GetClockDownCounters()[0].reloadCount, 1);

    cam->SetCurrentNetlistName("one"); // lists CLOCKA only
    cam->RemoveVariable("clockc_systemClock_divisor");
    // Earlier messages are taken out so that the text compared below holds the divisor warning
    // alone.
    cam->TakeMessageText();
    cam->AssignClocks(16000000.0);
    // C still has a counter here although the netlist lists A alone; the mark 0 tells the two
    // kinds apart.
    EXPECT_EQ(cam->GetClockDownCounters()[1].listedByNetlist, 0);
    EXPECT_EQ(cam->GetClockDownCounters()[1].reloadCount, 1) << "no divisor: one step";
    // The two spaces after CAM surround the instance name, which is empty because LoadCam was
    // given none.
    EXPECT_EQ(cam->GetMessageText(),
              "The clock C of the CAM  has no divisor; its period is one step.\n");
}

TEST_F(CamClocksTest, TicksAndReloads) {
    chip* c = MakeChip("KV641R4");
    c->SetZephanSystemClockFrequency(1000.0);
    CAMg* cam = LoadCam("PlacedAmp.cam");
    cam->SetOwner(c);
    cam->SetCurrentNetlistName("one");
    cam->SetIntVariable("clocka_systemClock_divisor", 3);
    // 1000 kHz divided by 3 is a third of a megahertz, so one million steps per second give 3
    // steps.
    cam->AssignClocks(1000000.0); // three steps per period
    std::string dueTicks;
    for (int tick = 1; tick <= 9; ++tick) {
        const bool evaluate = cam->TickClockDownCounters();
        // The due flag is looked at after the tick and before the reload starts the next period.
        // The letter e records that the tick also asked for an evaluation.
        if (cam->GetClockDownCounters()[0].due)
            dueTicks += std::to_string(tick) + (evaluate ? "e " : " ");
        cam->ReloadClockDownCounters();
    }
    EXPECT_EQ(dueTicks, "1e 4e 7e ") << "due at the first tick, then every third";
    // The phase starts at 0 and flips at ticks 1, 4 and 7, which leaves it at 1.
    EXPECT_EQ(cam->GetClockDownCounters()[0].phase1, 1) << "toggled three times";

    auto& counter = cam->GetClockDownCounters()[0];
    // A count of 1 makes the counter due at the next tick. The reload then takes 2 * 5 = 10 steps
    // in place of the usual 3 and clears the flag, so the delay stretches one period.
    counter.count = 1;
    counter.delayed = 1;
    counter.delayCount = 5;
    cam->TickClockDownCounters();
    cam->ReloadClockDownCounters();
    EXPECT_EQ(counter.count, 10) << "a delayed counter's next period is twice its delay";
    EXPECT_EQ(counter.delayed, 0);
}

TEST_F(CamClocksTest, SecondFamilyRatiosAndStartDelays) {
    chip* c = MakeChip("KV672R4");
    c->SetNimbMasterClockFrequency(8000.0);
    c->SetNimbSys1Divisor(4);
    c->SetNimbSys2Divisor(2);
    c->SetNimbClockSystemBase(0, 1); // chip clock 0 from system clock 1
    c->SetNimbClockSystemBase(1, 0); // chip clock 1 from system clock 2
    CAMg* cam = LoadCam("PlacedAmp.cam");
    cam->SetOwner(c);
    cam->SetCurrentNetlistName("three");
    cam->SetIntVariable("clocka_chipClock_assignment", 0);
    cam->SetIntVariable("clockc_chipClock_assignment", 1);
    cam->SetIntVariable("clocka_systemClock_divisor", 2);
    cam->SetIntVariable("clockc_systemClock_divisor", 2);
    EXPECT_TRUE(cam->ClockUsesSys1("clocka"));
    EXPECT_FALSE(cam->ClockUsesSys2("clocka"));
    EXPECT_TRUE(cam->ClockUsesSys2("clockc"));
    // This query has a side effect: asking about a letter without an assignment stores 0 for it,
    // and chip clock 0 runs from system clock 1.
    EXPECT_TRUE(cam->ClockUsesSys1("clockd")) << "a missing assignment is chip clock 0";
    EXPECT_EQ(IntVar(*cam, "clockd_chipClock_assignment"), 0) << "made when missing";

    // Both system clocks are used: the chip clock is 8000 kHz / gcd(4, 2).
    EXPECT_DOUBLE_EQ(GetChipClockFrequency(*c), 4000.0);
    // Eight million steps against the 4000 kHz chip clock are 2 steps per chip clock period.
    // Divisor 2 makes that 4 steps for C, and the ratio 4 / 2 doubles it to 8 for A.
    cam->AssignClocks(8000000.0);
    auto& counters = cam->GetClockDownCounters();
    ASSERT_EQ(counters.size(), 2u);
    EXPECT_EQ(counters[0].reloadCount, 8) << "A on system clock 1: ratio 4 / 2";
    EXPECT_EQ(counters[1].reloadCount, 4) << "C on system clock 2: no ratio of its own";

    // Start delays of chip clocks 4 and 5 with divisor 8: {periods, phase1, delay}.
    struct Row {
        // Half of divisor 8 is 4 periods. In these rows the delay is what remains after dividing
        // by 4, so 2 gives 2 and 5 gives 1, while 4, 8 and 12 give 0; phase1 is set for 2 and 4.
        double periods;
        int phase1, delay;
    } rows[] = {{2, 1, 2}, {4, 1, 0}, {5, 0, 1}, {8, 0, 0}, {0, 0, 0}, {12, 0, 0}};
    c->SetNimbClockDivisor(4, 8);
    c->SetNimbClockDivisor(5, 8);
    // Both letters move to the chip clocks whose delays the loop sets. The two delays are equal in
    // a row, so one expected result serves both counters.
    cam->SetIntVariable("clocka_chipClock_assignment", 4);
    cam->SetIntVariable("clockc_chipClock_assignment", 5);
    for (const Row& row : rows) {
        c->SetNimbClock4DelayPeriods(row.periods);
        c->SetNimbClock5DelayPeriods(row.periods);
        cam->AssignClocks(8000000.0);
        for (const auto& counter : cam->GetClockDownCounters()) {
            EXPECT_EQ(counter.phase1, row.phase1) << row.periods;
            EXPECT_EQ(counter.delayCount, row.delay) << row.periods;
            EXPECT_EQ(counter.delayed, row.delay != 0 ? 1 : 0) << row.periods;
        }
    }
}

TEST_F(CamClocksTest, ClockedVariablesAndTheNullInputPin) {
    CAMg* cam = LoadCam("TwoNetlistFilter.cam"); // INTNAME: phase, DOUBLEARRAY: history
    // The result is 1 because the INTNAME variable gets a clocked set and the DOUBLEARRAY does
    // not.
    EXPECT_EQ(cam->BuildClockedVariableSets(), 1);
    ASSERT_EQ(cam->GetSimVariableSets().size(), 1u);
    EXPECT_EQ(cam->GetSimVariableSets()[0]->GetName(), "phase");
    EXPECT_TRUE(cam->GetSimVariableSets()[0]->IsInt());

    // A pin of type 21 follows the clock its pin line names.
    chip* c = MakeChip("KV641R4");
    c->SetZephanSystemClockFrequency(1000.0);
    CAMg* amp = LoadCam("PlacedAmp.cam");
    amp->SetOwner(c);
    amp->SetCurrentNetlistName("one");
    amp->SetIntVariable("clocka_systemClock_divisor", 1);
    // The two pin lines differ in the clock name at the end; without it Mpin belongs to no clock.
    amp->setUpContactFromIpString("Npin 1 0 left 0 5 CLOCKA", 2.0, 21);
    amp->setUpContactFromIpString("Mpin 1 0 left 0 9", 2.0, 21);
    for (const auto& contact : amp->GetContacts())
        contact->PrepareSimulation();
    amp->AssignClocks(1000000.0);
    // Both pins receive 7 for clock 116, which is CLOCKA. Divisor 1 gives a period of one step, so
    // the single tick below is due and passes the value on to Npin, while Mpin stays at 0.
    for (const auto& contact : amp->GetContacts())
        contact->GetInputSet()->SetClockValue(116, 7.0);
    amp->TickClockDownCounters();
    EXPECT_EQ(amp->FindContactByName("Npin")->GetInputSet()->GetValue(0, 1), 7.0);
    EXPECT_EQ(amp->FindContactByName("Mpin")->GetInputSet()->GetValue(0, 1), 0.0)
        << "a pin without a clock does not tick";
}
