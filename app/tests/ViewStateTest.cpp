// The edit-state framework over a recording host: the double click of a state
// that does not handle it, the active-chip rule, refusals, and the auto-scroll
// near the window's edges with its two timers.
#include "app/tests/AppTestSupport.h"
#include "app/tests/FakeViewHost.h"

#include "app/EditState.h"
#include "app/ViewState.h"
#include "circuit/ChipTypes.h"
#include "circuit/chip.h"
#include "foundation/ContextMenu.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"

#include <array>
#include <map>

namespace {

// A state that handles presses only, to see what the base does with the rest.
class PressCounter : public ViewState {
public:
    using ViewState::ViewState;
    void OnLButtonDown(int flags, int x, int y) override { presses.push_back({flags, x, y}); }
    void OnLButtonUp(int, int, int) override {}
    void OnMouseMove(int, int, int) override {}
    void OnRButtonDown(int, int, int) override {}
    void OnRButtonUp(int, int, int) override {}
    void OnChar(int, int, int) override {}
    void OnKeyDown(int, int, int) override {}
    void OnKeyUp(int, int, int) override {}
    bool OnCommand(int, long) override { return false; }
    void OnCaptureChanged(void*) override {}
    std::vector<std::array<int, 3>> presses;
};

class ViewStateTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_host = std::make_unique<FakeHost>(*sheet);
    }
    void TearDown() override {
        m_host.reset(); // the states go before the sheet
        AppTest::TearDown();
    }
    FakeHost& H() { return *m_host; }
    std::unique_ptr<FakeHost> m_host;
    EditState& Edit() {
        if (!dynamic_cast<EditState*>(H().GetState()))
            H().SetState(std::make_unique<EditState>(H()));
        return *static_cast<EditState*>(H().GetState());
    }
};

TEST_F(ViewStateTest, ADoubleClickNotHandledIsASinglePress) {
    PressCounter state(H());
    state.OnLButtonDblClk(kMkShift, 12, 34);
    ASSERT_EQ(state.presses.size(), 1u);
    EXPECT_EQ(state.presses[0], (std::array<int, 3>{kMkShift, 12, 34}));
    EXPECT_TRUE(state.EndsOnFocusLoss()) << "the base state ends with the focus";
    // The anchor starts at the world point of device (-10000, -10000).
    EXPECT_EQ(state.GetAnchorPoint(), DPoint(-1000, -1000));
}

TEST_F(ViewStateTest, ANewEditStateKeepsOneActiveChip) {
    chip* a = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
    chip* b = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 60, 0);
    chip* c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 120, 0);
    b->SetActive(true); // the only active chip stays so
    Edit();
    EXPECT_FALSE(a->IsActive());
    EXPECT_TRUE(b->IsActive());
    EXPECT_FALSE(c->IsActive());
    b->SetActive(false);
    H().SetState(std::make_unique<EditState>(H()));
    EXPECT_TRUE(c->IsActive()) << "none active: the last chip";
    EXPECT_EQ(sheet->GetLayer().GetStatusText(), "For Help, Press F1");
    EXPECT_GE(H().invalidated, 2);
    EXPECT_FALSE(Edit().EndsOnFocusLoss()) << "nothing under way";
}

TEST_F(ViewStateTest, ARefusalSaysItWithTheCursorTextAndSound) {
    Edit().SignalRefusal("Cannot connect these contacts.", 1141);
    EXPECT_EQ(sheet->GetLayer().GetStatusText(), "Cannot connect these contacts.");
    EXPECT_EQ(sheet->GetLayer().SetCursorResource(0), 1141);
    EXPECT_EQ(H().sounds, std::vector<std::string>{"error.wav"});
}

TEST_F(ViewStateTest, AutoScrollNearTheEdges) {
    // The headless window is 1000 x 800 pixels; scrolled to (300, 300).
    sheet->GetLayer().ScrollToPosition(IPoint{300, 300});
    EditState& state = Edit();
    chip* dragged = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
    state.SetDragObject(dragged->GetObjectId());
    // The middle of the window: nothing.
    state.AutoScroll(500, 400);
    EXPECT_FALSE(state.IsAutoScrollArmed());
    EXPECT_TRUE(H().timers.empty());
    // Within 50 pixels of the top: armed, the first step after 500 ms.
    state.AutoScroll(500, 50);
    EXPECT_TRUE(state.IsAutoScrollArmed());
    EXPECT_EQ(H().timers, (std::map<int, int>{{102, 500}}));
    EXPECT_EQ(sheet->GetLayer().SetCursorResource(1128), 1128);
    H().Fire(102);
    EXPECT_EQ(H().timers, (std::map<int, int>{{101, 100}}));
    // Each tick: the step of the pointer's place (y 10: 3 * 10 - 150 = -120).
    H().cursor = IPoint{500, 10};
    H().Fire(101);
    EXPECT_EQ(sheet->GetLayer().GetScrollOrigin(), (IPoint{300, 180}));
    // Beyond the lower right corner: +200 on both axes; cursor down and right.
    state.AutoScroll(1020, 820);
    EXPECT_EQ(sheet->GetLayer().SetCursorResource(0), 1135);
    H().cursor = IPoint{1020, 820};
    H().Fire(101);
    EXPECT_EQ(sheet->GetLayer().GetScrollOrigin(), (IPoint{500, 380}));
    EXPECT_EQ(H().updates, 2);
    // Leaving the zone stops at once; coming back waits 500 ms again.
    state.AutoScroll(1100, 400);
    EXPECT_FALSE(state.IsAutoScrollArmed());
    EXPECT_TRUE(H().timers.empty());
    state.AutoScroll(990, 400);
    EXPECT_EQ(H().timers, (std::map<int, int>{{102, 500}}));
    // A new state in the meantime: the old one's timers are gone and the new
    // one never scrolls for it.
    H().SetState(std::make_unique<EditState>(H()));
    EXPECT_TRUE(H().timers.empty());
    H().timers[101] = 100;
    H().Fire(101);
    EXPECT_EQ(sheet->GetLayer().GetScrollOrigin(), (IPoint{500, 380}));
    EXPECT_TRUE(H().timers.empty()) << "without a drag object the tick stops itself";
}

TEST_F(ViewStateTest, AutoScrollStopsAtTheSheetsEnds) {
    EditState& state = Edit();
    // At the origin nothing scrolls up or left.
    state.AutoScroll(10, 10);
    EXPECT_FALSE(state.IsAutoScrollArmed());
    // At the scroll limit nothing scrolls down or right.
    H().limit = IPoint{0, 0};
    state.AutoScroll(990, 790);
    EXPECT_FALSE(state.IsAutoScrollArmed());
    // A placement from outside waits for the pointer to enter the window.
    H().limit = IPoint{5000, 5000};
    state.SetPlacementFromOutside(true);
    state.AutoScroll(1020, 400);
    EXPECT_FALSE(state.IsAutoScrollArmed());
    state.AutoScroll(990, 400);
    EXPECT_TRUE(state.IsAutoScrollArmed());
    EXPECT_EQ(EditState::ScrollCursor(true, false, true, false), 1136);
    EXPECT_EQ(EditState::ScrollCursor(false, true, true, false), 1138);
    EXPECT_EQ(EditState::ScrollCursor(true, false, false, true), 1133);
    EXPECT_EQ(EditState::ScrollCursor(false, false, true, false), 1130);
    EXPECT_EQ(EditState::ScrollCursor(false, false, false, true), 1132);
}

TEST_F(ViewStateTest, LargestChipClock) {
    EXPECT_DOUBLE_EQ(LargestChipClock(nullptr), 16000.0) << "without chips";
    sheet->SetChipDefaults(ChipDefaults{4000.0, false});
    chip* slow = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
    sheet->SetChipDefaults(ChipDefaults{8000.0, false});
    chip* fast = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 60, 0);
    sheet->SetChipDefaults(ChipDefaults{6000.0, false});
    sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 120, 0);
    EXPECT_DOUBLE_EQ(LargestChipClock(nullptr), 8000.0);
    EXPECT_DOUBLE_EQ(LargestChipClock(slow), 8000.0);
    EXPECT_DOUBLE_EQ(LargestChipClock(fast), 8000.0);
    // A second-family chip's clock follows the system clocks its CAMs use;
    // only that chip's CAMs are asked, a first-family chip's never.
    chip* nimb = sheet->NewChipAt(GetChipTypeFromName("KV672R4"), 180, 0);
    nimb->SetNimbMasterClockFrequency(24000);
    nimb->SetNimbSys1Divisor(2);
    std::vector<const chip*> asked;
    auto& use = Singleton<ChipServices>::Instance().systemClockUse;
    const auto installed = use;
    use = [&asked](const chip& c) {
        asked.push_back(&c);
        return SystemClockUse{true, false};
    };
    EXPECT_DOUBLE_EQ(LargestChipClock(nullptr), 12000.0);
    EXPECT_DOUBLE_EQ(LargestChipClock(slow), 12000.0);
    nimb->SetNimbSys1Divisor(4);
    EXPECT_DOUBLE_EQ(LargestChipClock(nimb), 8000.0);
    use = installed;
    EXPECT_FALSE(asked.empty());
    for (const chip* c : asked)
        EXPECT_EQ(c, nimb) << "a first-family chip's CAMs were asked";
}

} // namespace

// A notice that the sheet collected shows after the next release, as rich
// text: the message header, the bold title, the text escaped, the closing.
// While notices are suppressed it waits.
TEST_F(ViewStateTest, ANoticeShowsAfterTheNextRelease) {
    sheet->NoticeText() = "Two CAMs were renamed.\nSee C:\\old {copy}";
    H().noticesSuppressed = true;
    Edit().OnLButtonUp(0, 5, 5);
    EXPECT_TRUE(messages.shown.empty());
    H().noticesSuppressed = false;
    Edit().OnLButtonUp(0, 5, 5);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].isRichText);
    EXPECT_EQ(messages.shown[0].caption, "KorvaneDesigner2 - Notice");
    EXPECT_EQ(messages.shown[0].type, kMbOk | kMbIconInformation);
    EXPECT_EQ(messages.shown[0].text,
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 "
              "Arial;}{\\f1\\fmodern\\fcharset0 Courier New;}}\n"
              "{\\colortbl;\\red0\\green0\\blue0;\\red128\\green0\\blue0;\\red0\\green128\\blue0;"
              "\\red128\\green128\\blue0;\\red0\\green0\\blue128;\\red128\\green0\\blue128;"
              "\\red0\\green128\\blue128;\\red128\\green128\\blue128;\\red192\\green192\\blue192;"
              "\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red255\\green255\\blue0;"
              "\\red0\\green0\\blue255;\\red255\\green0\\blue255;\\red0\\green255\\blue255;"
              "\\red255\\green255\\blue255;}\n"
              "\\viewkind4\\uc1\\pard\\nowidctlpar\\cf1\\f0\\fs16"
              "\\cf5\\b\\fs24 Notice\\cf1\\b0\\fs16\\par\n\\par\n"
              "Two CAMs were renamed.\\par\nSee C:\\\\old \\{copy\\}\n\\par }");
    EXPECT_TRUE(sheet->NoticeText().empty());
    Edit().OnLButtonUp(0, 5, 5);
    EXPECT_EQ(messages.shown.size(), 1u) << "shown once";
}
