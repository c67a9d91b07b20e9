// Active Chip Settings through KD20's window: a double click on a chip (or
// the Edit menu's command) opens the sheet of the chip's family captioned with
// its name; OK stores what the fields hold, Cancel nothing.
#include "app/ui/tests/ViewFixture.h"

#include "app/ui/EditCommands.h"
#include "app/ui/KD20Commands.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "circuit/chip.h"
#include "foundation/ui/CommandTable.h"

#include <QStatusBar>

using namespace kd20;

class ChipCommandsTest : public ViewShellTest {
protected:
    // A point of the chip's outline where nothing else lies.
    QPoint FreePointOf(chip* c) {
        int l = 0, t = 0, r = 0, b = 0;
        c->GetDeviceRect(l, t, r, b);
        for (int y = std::min(t, b) + 3; y < std::max(t, b); y += 3)
            for (int x = std::min(l, r) + 3; x < std::max(l, r); x += 3)
                if (View().GetState()->ObjectAt(x, y, 0) == c)
                    return QPoint(x, y);
        return QPoint(-1, -1);
    }
};

TEST_F(ChipCommandsTest, ADoubleClickOnAChipOpensItsSettings) {
    Open("zephan_gain_chain.kd2");
    chip* c = Singleton<ChipManager>::Instance().GetChips().front();
    const QPoint on = FreePointOf(c);
    ASSERT_NE(on, QPoint(-1, -1));
    m_app->Document()->SetModifiedFlag(false);
    Records().ClearRecords();
    Records().SetScript({"fill masterFrequency 16000", "fill systemDivisor 4",
                         "fill clockDivisor2 6", "fill LowPower 1", "fill ProgrammingMode 1",
                         "dialog OK"});
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, on);
    ASSERT_TRUE(WaitUntil([&] { return !Records().RecordsStartingWith("dialog ").empty(); }));
    QApplication::processEvents();
    const auto dialogs = Records().RecordsStartingWith("dialog ");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "dialog " + c->GetName() + " -> OK");
    EXPECT_FALSE(Contains(Records().RecordsStartingWith("fill "), "no such field"));
    EXPECT_DOUBLE_EQ(c->GetZephanMasterClockFrequency(), 16000);
    EXPECT_DOUBLE_EQ(c->GetZephanSystemClockFrequency(), 4000);
    EXPECT_DOUBLE_EQ(c->GetZephanClockDivisor(2), 6);
    EXPECT_EQ(c->LowPower, 1);
    EXPECT_EQ(c->ProgrammingMode, 1);
    EXPECT_TRUE(m_app->Document()->IsModified());
    EXPECT_TRUE(c->IsActive());
}

// The chip's own menu opens the settings of the chip that was clicked, also
// when another chip was active before.
TEST_F(ChipCommandsTest, TheChipMenuOpensTheClickedChipsSettings) {
    Open("two_families.kd2");
    const std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
    ASSERT_EQ(chips.size(), 2u);
    chip* clicked = chips[1];
    const QPoint on = FreePointOf(clicked);
    ASSERT_NE(on, QPoint(-1, -1));
    Records().ClearRecords();
    Records().SetScript({"menu Chip Settings", "dialog Cancel"});
    QTest::mousePress(Viewport(), Qt::RightButton, {}, on);
    QTest::mouseRelease(Viewport(), Qt::RightButton, {}, on);
    ASSERT_TRUE(WaitUntil([&] { return !Records().RecordsStartingWith("dialog ").empty(); }));
    const auto menus = Records().RecordsStartingWith("menu ");
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_NE(menus[0].find("|Chip Settings|"), std::string::npos) << menus[0];
    EXPECT_EQ(Records().RecordsStartingWith("dialog "),
              std::vector<std::string>{"dialog " + clicked->GetName() + " -> Cancel"});
    EXPECT_TRUE(clicked->IsActive());
}

// The master frequency takes numbers only: with another text OK cannot be
// pressed, and the sheet closes without storing anything.
TEST_F(ChipCommandsTest, AMasterFrequencyThatIsNoNumberCannotBeAccepted) {
    Open("zephan_gain_chain.kd2");
    chip* c = Singleton<ChipManager>::Instance().GetChips().front();
    const double master = c->GetZephanMasterClockFrequency();
    m_app->Document()->SetModifiedFlag(false);
    for (const char* text : {"abc", "", "50000"}) {
        Records().SetScript(
            {std::string("fill masterFrequency ") + text, "fill systemDivisor 4", "dialog OK"});
        ASSERT_TRUE(m_app->Commands().Execute(ID_ACTIVE_CHIP_SETTINGS));
        EXPECT_DOUBLE_EQ(c->GetZephanMasterClockFrequency(), master) << text;
        EXPECT_DOUBLE_EQ(c->GetZephanSystemDivisor(), 1) << text;
        EXPECT_FALSE(m_app->Document()->IsModified()) << text;
    }
}

TEST_F(ChipCommandsTest, ASecondFamilyChipGetsItsOwnSheet) {
    Open("nimb_amplifier.kd2");
    chip* c = Singleton<ChipManager>::Instance().GetChips().front();
    ASSERT_TRUE(c->IsNimb());
    Records().ClearRecords();
    Records().SetScript({"fill masterFrequency 24000", "fill sys2Divisor 4",
                         "fill clockSystemBase1 System clock 2", "fill clockDivisor5 6",
                         "fill WatchdogEnable 1", "dialog OK"});
    ASSERT_TRUE(m_app->Commands().Execute(ID_ACTIVE_CHIP_SETTINGS));
    EXPECT_FALSE(Contains(Records().RecordsStartingWith("fill "), "no such field"));
    EXPECT_DOUBLE_EQ(c->GetNimbMasterClockFrequency(), 24000);
    EXPECT_DOUBLE_EQ(c->GetNimbSys2ClockFrequency(), 6000);
    EXPECT_EQ(c->GetNimbClockSystemBase(1), 0);
    EXPECT_DOUBLE_EQ(c->GetNimbClockDivisor(5), 6);
    EXPECT_EQ(c->WatchdogEnable, 1);
    // Cancel stores nothing.
    Records().SetScript({"fill masterFrequency 1000", "dialog Cancel"});
    ASSERT_TRUE(m_app->Commands().Execute(ID_ACTIVE_CHIP_SETTINGS));
    EXPECT_DOUBLE_EQ(c->GetNimbMasterClockFrequency(), 24000);
}

// A divisor the chip cannot divide by (odd, above 1) is refused on OK in the
// sheets of both families: the box says so, the sheet stays open, and closed
// it has stored nothing, the other fields' changes neither.
TEST_F(ChipCommandsTest, AnOddDivisorIsRefusedOnOk) {
    Open("two_families.kd2");
    const struct {
        bool nimb;
        const char* field;
    } rows[] = {{false, "systemDivisor"}, {false, "clockDivisor3"}, {true, "sys1Divisor"},
                {true, "sys2Divisor"},    {true, "clockDivisor0"},  {true, "clockDivisor5"}};
    for (const auto& r : rows) {
        chip* c = nullptr;
        for (chip* each : Singleton<ChipManager>::Instance().GetChips())
            if (each->IsNimb() == r.nimb)
                c = each;
        ASSERT_NE(c, nullptr);
        c->SetActive(true);
        const double master = c->Clocks().MasterFrequency();
        m_app->Document()->SetModifiedFlag(false);
        Records().ClearRecords();
        Records().SetScript({"fill masterFrequency 1234", std::string("fill ") + r.field + " 3",
                             "dialog OK", "ok"});
        ASSERT_TRUE(m_app->Commands().Execute(ID_ACTIVE_CHIP_SETTINGS));
        EXPECT_FALSE(Contains(Records().RecordsStartingWith("fill "), "no such field"));
        EXPECT_EQ(Boxes(),
                  std::vector<std::string>{"box KorvaneDesigner2|30|Invalid clock divider. -> ok"})
            << r.field;
        EXPECT_DOUBLE_EQ(c->Clocks().MasterFrequency(), master) << r.field;
        for (int i = 0; i < c->Clocks().ClockCount(); ++i)
            EXPECT_NE(c->Clocks().ClockDivisor(i), 3) << r.field << " " << i;
        for (int i = 1; i <= c->Clocks().SystemClockCount(); ++i)
            EXPECT_NE(c->Clocks().SystemDivisor(i), 3) << r.field << " " << i;
        EXPECT_FALSE(m_app->Document()->IsModified()) << r.field;
    }
}

// A start delay of clock 4 or 5 longer than its one-byte register holds is
// refused on OK the same way; 255 is taken.
TEST_F(ChipCommandsTest, ADelayTheRegisterCannotHoldIsRefusedOnOk) {
    Open("two_families.kd2");
    chip* c = nullptr;
    for (chip* each : Singleton<ChipManager>::Instance().GetChips())
        if (each->IsNimb())
            c = each;
    ASSERT_NE(c, nullptr);
    c->SetActive(true);
    for (const char* field : {"clock4DelayPeriods", "clock5DelayPeriods"}) {
        const double four = c->GetNimbClock4DelayPeriods(), five = c->GetNimbClock5DelayPeriods();
        m_app->Document()->SetModifiedFlag(false);
        Records().ClearRecords();
        Records().SetScript({std::string("fill ") + field + " 256", "dialog OK", "ok"});
        ASSERT_TRUE(m_app->Commands().Execute(ID_ACTIVE_CHIP_SETTINGS));
        EXPECT_FALSE(Contains(Records().RecordsStartingWith("fill "), "no such field"));
        EXPECT_EQ(Boxes(),
                  std::vector<std::string>{"box KorvaneDesigner2|30|Invalid clock delay. -> ok"})
            << field;
        EXPECT_DOUBLE_EQ(c->GetNimbClock4DelayPeriods(), four) << field;
        EXPECT_DOUBLE_EQ(c->GetNimbClock5DelayPeriods(), five) << field;
        EXPECT_FALSE(m_app->Document()->IsModified()) << field;

        Records().ClearRecords();
        Records().SetScript({std::string("fill ") + field + " 255", "dialog OK"});
        ASSERT_TRUE(m_app->Commands().Execute(ID_ACTIVE_CHIP_SETTINGS));
        EXPECT_TRUE(Boxes().empty()) << field;
        EXPECT_DOUBLE_EQ(std::string(field) == "clock4DelayPeriods"
                             ? c->GetNimbClock4DelayPeriods()
                             : c->GetNimbClock5DelayPeriods(),
                         255)
            << field;
    }
}

// The chip's open resource meter recounts after OK, routing the chip: a
// routing that fails says so on the status bar. The circuit is a KV641R4 with the test
// modules GainStage, SwitchedCapGain and PlacedAmp of cam/tests/data/ between its input
// and output cells, which the router cannot route.
TEST_F(ChipCommandsTest, AFailedRoutingOfTheRecountIsShown) {
    Open("test_modules_gain_chain.kd2", kTestCircuits);
    chip* c = Singleton<ChipManager>::Instance().GetChips().front();
    ASSERT_NE(c->GetResourcePanel(), nullptr);
    c->GetResourcePanel()->Expand();
    RouteChipResult expected = c->RouteChip();
    ASSERT_EQ(expected.status, RouteStatus::Failed);
    m_app->MainFrame()->statusBar()->clearMessage();
    Records().SetScript({"dialog OK"});
    ASSERT_TRUE(m_app->Commands().Execute(ID_ACTIVE_CHIP_SETTINGS));
    const std::string status = m_app->MainFrame()->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(status, expected.message.empty()
                          ? "The chip " + c->GetName() + " could not be routed."
                          : expected.message);
    // Closed, the meter routes nothing and the status bar says nothing of it.
    c->GetResourcePanel()->Collapse();
    m_app->MainFrame()->statusBar()->clearMessage();
    Records().SetScript({"dialog OK"});
    ASSERT_TRUE(m_app->Commands().Execute(ID_ACTIVE_CHIP_SETTINGS));
    EXPECT_EQ(m_app->MainFrame()->statusBar()->currentMessage().toStdString(), "");
}

// The one-time notices of the KV648R4 and KV548R4: shown at the first
// insertion only, again once the profile key is gone; no other part shows one.
TEST_F(ChipCommandsTest, TheTonalithNoticeIsShownOnce) {
    Open("zephan_gain_chain.kd2");
    CommandTable& c = m_app->Commands();
    const int kv648 = GetChipTypeFromName("KV648R4"), kv548 = GetChipTypeFromName("KV548R4");
    auto boxesAfter = [&](int part) {
        Records().ClearRecords();
        EXPECT_TRUE(c.Execute(ID_CHIP_TYPE_FIRST + part));
        c.Execute(ID_END_STATE); // the new chip is never placed
        return Boxes();
    };
    // The exact text (the box's record flattens its lines).
    const std::string tail = std::string("customer CAM collection available through the Support ") +
                             "Download Center\nat https://support.korvane.example/downloads.\n\n\n";
    EXPECT_EQ(ChipNoticeText(kv648),
              "               You have chosen the KV648R4 Tonalith device.\n\n"
              "You can increase the flexibility of this product by downloading the\n" +
                  tail + "                       (This message will not be displayed again.)");
    EXPECT_EQ(ChipNoticeText(kv548),
              "               You have chosen the KV548R4 Tonalith device.\n\n"
              "You can increase the flexibility of this product by downloading the\n" +
                  tail + "                        (This message will not be displayed again.)");
    std::vector<std::string> shown = boxesAfter(kv648);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("box KorvaneDesigner2|0|You have chosen the KV648R4 Tonalith", 0), 0u)
        << shown[0];
    EXPECT_TRUE(boxesAfter(kv648).empty()) << "the second time";
    EXPECT_EQ(m_app->GetProfile().GetProfileInt("Tonalith", "KV648R4CAMpopup", 1), 0);
    // The other device has its own key and its own last line.
    shown = boxesAfter(kv548);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("You have chosen the KV548R4 Tonalith device."), std::string::npos);
    // No other part shows a notice.
    for (int part = 0; part < 13; ++part)
        if (part != kv648 && part != kv548) {
            EXPECT_TRUE(boxesAfter(part).empty()) << part;
        }
    // The key removed: shown again.
    m_app->GetProfile().DeleteEntry("Tonalith", "KV648R4CAMpopup");
    EXPECT_EQ(boxesAfter(kv648).size(), 1u);
    EXPECT_EQ(Singleton<ChipManager>::Instance().GetCount(), 1) << "none of them was placed";
}
