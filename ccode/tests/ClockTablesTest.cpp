// The clock tables of the generated API: every chip clock a divider table holds, in its row, and
// every CAM clock mapped to its own chip clock, up to the family's last one.
#include <gtest/gtest.h>

#include "McuTestSupport.h"
#include "ccode/McuFileWriter.h"

namespace {

// Rows of a divider table as the generator writes them (none of them the last): the value,
// padded, then the row's name.
std::string Rows(std::initializer_list<std::pair<const char*, const char*>> rows) {
    std::string text;
    for (auto [value, name] : rows)
        text += Padded("   " + std::string(value) + ",", 10) + " /* " + name + " */\n";
    return text;
}

// A CAM clock table's rows: the chip clock's divisor name, or the invalid mark.
std::string CamClockRows(const std::string& type, std::initializer_list<const char*> targets) {
    static const char* const kNames[4] = {"ClockA", "ClockB", "ClockC", "ClockD"};
    std::string text;
    int i = 0;
    for (const char* target : targets) {
        std::string row =
            target ? "   kv_" + std::string(target) : "   (" + type + ") kv_apiInvalid";
        row += i < 3 ? "," : " ";
        text += Padded(row, 40) + " /* " + kNames[i++] + " */\n";
    }
    return text;
}

} // namespace

// Each chip clock on its own divisor, so that no two rows can be told apart by their values
// alone; the CAMs' clocks on the families' last chip clocks and beyond them.
TEST_F(McuExampleTest, ClockTablesHoldEveryChipClockInItsRow) {
    BuildExample();
    for (int clock = 0; clock < 4; ++clock)
        chipA->SetZephanClockDivisor(clock, 2 + 3 * clock); // 2 5 8 11
    for (int clock = 0; clock < 6; ++clock) {
        chipB->SetNimbClockDivisor(clock, 3 + 4 * clock); // 3 7 11 15 19 23
        chipB->SetNimbClockSystemBase(clock, clock == 0 || clock == 2 || clock == 5 ? 1 : 0);
    }
    chipB->SetNimbSys1Divisor(4);
    chipB->SetNimbSys2Divisor(6);
    Singleton<McuCircuitAccess>::Instance().chipClockAssignment = [this](const CAMg& cam,
                                                                         char letter) {
        // Gain1 (first family: chip clocks 0 to 3), Comp1 (second family: 0 to 5).
        static const int kGain1[4] = {3, 2, 4, -1}, kComp1[4] = {5, 4, 6, 0};
        const int i = letter - 'a';
        if (&cam == gain1)
            return kGain1[i];
        if (&cam == comp)
            return kComp1[i];
        return -1;
    };
    const McuGeneratedTexts t = McuFileWriter().Generate();

    const std::string zephan =
        Rows({{"11", "Clock3"}, {"8", "Clock2"}, {"5", "Clock1"}, {"2", "Clock0"}});
    EXPECT_NE(t.apiSource.find("short kv_ChipA_Clocks[7] =\n{\n" +
                               Rows({{"4", "ChopClockDiv2"}, {"1", "ChopClockDiv1"}}) + zephan),
              std::string::npos)
        << t.apiSource;
    const std::string nimb = Rows({{"0", "NimbClock5DelayPeriods"},
                                   {"23", "NimbClock5"},
                                   {"0", "NimbClock4DelayPeriods"},
                                   {"19", "NimbClock4"},
                                   {"15", "NimbClock3"},
                                   {"11", "NimbClock2"},
                                   {"7", "NimbClock1"},
                                   {"3", "NimbClock0"}});
    EXPECT_NE(t.apiSource.find("short kv_ChipB_Clocks[12] =\n{\n" + nimb), std::string::npos)
        << t.apiSource;
    // The system clocks' divisors, and a flag bit per chip clock on system clock 1: clocks 0, 2
    // and 5 (0x80, 0x20, 0x02).
    const std::string flags = Padded("   162", 10) + " /* Sys1/Sys2 flags - true implies Sys1 */\n";
    EXPECT_NE(t.apiSource.find(Rows({{"4", "Sys1Divisor"}, {"6", "Sys2Divisor"}}) + flags + "};"),
              std::string::npos)
        << t.apiSource;

    EXPECT_NE(t.apiSource.find(
                  "const kv_ClockDivisor kv_ChipA_Gain1_CAMClocks[4] =\n{\n" +
                  CamClockRows("kv_ClockDivisor",
                               {"ClockDivisor_Clock3", "ClockDivisor_Clock2", nullptr, nullptr}) +
                  "};\n"),
              std::string::npos)
        << t.apiSource;
    EXPECT_NE(t.apiSource.find("const kv_NimbClockDivisor kv_ChipB_Comp1_CAMClocks[4] =\n{\n" +
                               CamClockRows("kv_NimbClockDivisor",
                                            {"NimbClockDivisor_Clock5", "NimbClockDivisor_Clock4",
                                             nullptr, "NimbClockDivisor_Clock0"}) +
                               "};\n"),
              std::string::npos)
        << t.apiSource;
}
