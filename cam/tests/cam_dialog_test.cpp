// The parameter dialog without its window: clock frequencies from the chip
// (a divisor of 0 included), the clock rows and selector lines, the page's
// rows, limit test and reading back, the instance name, accepting (range and
// chip questions, silent acceptance) and the documentation look-up.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "cam/CamDialog.h"
#include "cam/tests/ChipFixture.h"
#include "cam/tests/TestSupport.h"
#include "circuit/chip.h"

namespace fs = std::filesystem;

namespace {

// The tests build CAM_Dialog straight on a CAMg and call its methods, with no window involved.
// Messages the dialog raises are read back from sink.shown, and the answers to its questions are
// queued beforehand in sink.replies.
class CamDialogTest : public ChipFixture {
protected:
    // The owner is set before the equations run, and placing comes last. EXPECT is used because
    // gtest's ASSERT needs a function returning void. A refused placement is therefore reported,
    // but the CAM is still returned and the test goes on.
    CAMg* PlacedAmp(chip* c) {
        CAMg* cam = LoadCam("DialogAmp.cam", "Amp1");
        cam->SetOwner(c);
        cam->runDialogEquations();
        EXPECT_TRUE(cam->PlaceMeInChip(c));
        return cam;
    }
};

// Notes each path and reports success, so a test can check which document would be opened without
// starting a viewer.
class RecordingOpener : public CamDocumentOpener {
public:
    bool OpenDocument(const std::string& path) override {
        opened.push_back(path);
        return true;
    }
    std::vector<std::string> opened;
};

} // namespace

TEST_F(CamDialogTest, ClockFrequenciesFollowTheChipClockOfEachCamClock) {
    chip* c = MakeChip("KV641R4");
    // The chip side is in kHz, while the CAM variables checked below are in Hz: 4000 kHz with
    // divisor 4 gives 1000 kHz, stored as 1000000.0.
    c->SetZephanSystemClockFrequency(4000.0);
    c->SetZephanClockDivisor(0, 4);
    c->SetZephanClockDivisor(1, 8);
    c->SetZephanClockDivisor(2, 0); // guarded: the clock runs at 0
    // A fractional divisor separates the two results. The frequency uses the full value, 4000000 /
    // 2.7 or about 1481481 Hz, while the integer divisor variable holds the truncated 2, not a
    // rounded 3.
    c->SetZephanClockDivisor(3, 2.7);
    CAMg* cam = LoadCam("DialogAmp.cam");
    cam->SetOwner(c);
    // Clock a is left without an assignment on purpose. UpdateClockFrequencies has to create the
    // variable with 0, which is checked after the loop.
    cam->SetIntVariable("clockb_chipClock_assignment", 1);
    cam->SetIntVariable("clockc_chipClock_assignment", 2);
    cam->SetIntVariable("clockd_chipClock_assignment", 3);

    CAM_Dialog dialog(*cam);
    EXPECT_EQ(dialog.GetChipClockFrequency(0), 1000.0);
    EXPECT_EQ(dialog.GetChipClockFrequency(2), 0.0);
    dialog.UpdateClockFrequencies();

    struct Row {
        const char* clock;
        double hertz;
        int divisor;
    } rows[] = {{"A", 1000000.0, 4}, {"B", 500000.0, 8}, {"C", 0.0, 0}, {"D", 4000000.0 / 2.7, 2}};
    // One index ties together three spellings of the same clock: CAMa_ClockA, clockFrequencies[0]
    // and the clocka_ variables.
    for (int k = 0; k < 4; ++k) {
        // The cast is needed because 'a' + k is an int, which cannot be appended to a std::string
        // with operator+.
        const std::string prefix = std::string("clock") + char('a' + k);
        EXPECT_DOUBLE_EQ(DoubleVar(*cam, std::string("CAMa_Clock") + rows[k].clock), rows[k].hertz)
            << rows[k].clock;
        EXPECT_DOUBLE_EQ(cam->clockFrequencies[k], rows[k].hertz) << rows[k].clock;
        EXPECT_EQ(IntVar(*cam, prefix + "_systemClock_divisor"), rows[k].divisor) << rows[k].clock;
    }
    EXPECT_EQ(IntVar(*cam, "clocka_chipClock_assignment"), 0) << "created with 0";

    // An assignment the chip does not have runs at 0 and is never looked up.
    cam->SetIntVariable("clockd_chipClock_assignment", 5);
    // Clock D held about 1481481 Hz and divisor 2 until now, so the zeros below show that both
    // variables are overwritten and no stale value stays behind.
    dialog.UpdateClockFrequencies();
    EXPECT_EQ(DoubleVar(*cam, "CAMa_ClockD"), 0.0);
    EXPECT_EQ(IntVar(*cam, "clockd_systemClock_divisor"), 0);
}

// Each chip clock of this family picks one of two system clocks by its base: base 1 takes the Sys1
// frequency and base 0 the Sys2 frequency. Clock0 thus runs at 8000 / 2 = 4000 kHz and Clock4 at
// 2000 / 8 = 250 kHz.
TEST_F(CamDialogTest, SecondFamilyClocksTakeTheirSystemClockAndShowTheirPhase) {
    chip* c = MakeChip("KV672R4");
    ASSERT_TRUE(c->IsNimb());
    c->SetNimbSys1ClockFrequency(8000.0);
    c->SetNimbSys2ClockFrequency(2000.0);
    c->SetNimbClockSystemBase(0, 1);
    c->SetNimbClockDivisor(0, 2);
    c->SetNimbClockSystemBase(4, 0);
    c->SetNimbClockDivisor(4, 8);
    // The phase is the delay as a share of the divided period: 2 of 8 system clock periods is a
    // quarter turn, shown as 90.0 degrees.
    c->SetNimbClock4DelayPeriods(2);
    // Both the frequency and the phase would divide by this 0, so the line must show 0 kHz and
    // leave out the phase.
    c->SetNimbClockDivisor(5, 0);
    CAMg* cam = LoadCam("DialogAmp.cam");
    cam->SetOwner(c);
    cam->SetIntVariable("clockb_chipClock_assignment", 4);

    CAM_Dialog dialog(*cam);
    EXPECT_EQ(dialog.GetChipClockCount(), 6);
    const std::vector<std::string> lines = dialog.GetClockSelectorLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Clock0   (4000 kHz)");
    EXPECT_EQ(lines[4], "Clock4   (250 kHz, 90.0\u00b0)");
    EXPECT_EQ(lines[5], "Clock5   (0 kHz)") << "a divisor of 0 gives no phase and no frequency";
    dialog.UpdateClockFrequencies();
    // Clock A has no assignment here and so runs from chip clock 0.
    EXPECT_EQ(DoubleVar(*cam, "CAMa_ClockA"), 4000000.0);
    EXPECT_EQ(DoubleVar(*cam, "CAMa_ClockB"), 250000.0);
}

TEST_F(CamDialogTest, FirstFamilySelectorLinesAndOldFrequencies) {
    chip* c = MakeChip("KV641R4");
    c->SetZephanSystemClockFrequency(4000.0);
    c->SetZephanClockDivisor(0, 4);
    CAMg* cam = LoadCam("DialogAmp.cam");
    cam->SetOwner(c);
    CAM_Dialog dialog(*cam);
    ASSERT_EQ(dialog.GetClockSelectorLines().size(), 4u);
    EXPECT_EQ(dialog.GetClockSelectorLines()[0], "Clock0   (1000 kHz)");

    // Without force the old frequencies are written only the first time. Later calls leave them
    // alone, so they keep the state from before a clock change until a call with true replaces
    // them.
    dialog.RecordOldClockFrequencies(false);
    EXPECT_EQ(DoubleVar(*cam, "CAMa_ClockAold"), 1000000.0) << "recorded the first time";
    // No clock set up here gives -12345.0. Still reading it proves that recording the old
    // frequencies does not touch the current ones.
    EXPECT_EQ(DoubleVar(*cam, "CAMa_ClockA"), -12345.0) << "the frequency variables not written";
    // The clock now runs at 4000 / 2 = 2000 kHz, so a kept and a renewed old frequency can be told
    // apart.
    c->SetZephanClockDivisor(0, 2);
    dialog.RecordOldClockFrequencies(false);
    EXPECT_EQ(DoubleVar(*cam, "CAMa_ClockAold"), 1000000.0) << "kept until forced";
    dialog.RecordOldClockFrequencies(true);
    EXPECT_EQ(DoubleVar(*cam, "CAMa_ClockAold"), 2000000.0);
    // Clock D was given no assignment in this test and also records the frequency of chip clock 0.
    EXPECT_EQ(DoubleVar(*cam, "CAMa_ClockDold"), 2000000.0);
}

// No owner is set here. The selector must still deliver its lines, as index 3 is read without a
// size check.
TEST_F(CamDialogTest, ACamWithoutChipHasItsClocksAtZero) {
    CAMg* cam = LoadCam("DialogAmp.cam");
    CAM_Dialog dialog(*cam);
    dialog.UpdateClockFrequencies();
    EXPECT_EQ(DoubleVar(*cam, "CAMa_ClockA"), 0.0);
    EXPECT_EQ(dialog.GetClockSelectorLines()[3], "Clock3   (0 kHz)");
}

TEST_F(CamDialogTest, ClockRowsShowTheClocksOfTheCurrentNetlist) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = PlacedAmp(c);
    cam->SetIntVariable("clockb_chipClock_assignment", 2);
    CAM_Dialog dialog(*cam);
    // All four rows come back although the current netlist uses only two clocks. The row index
    // therefore always matches the clock letter, and the list given to SelectClocks can go by
    // position.
    std::vector<CamClockRow> rows = dialog.GetClockRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].label, "ClockA");
    EXPECT_EQ(rows[3].name, "clockd");
    EXPECT_TRUE(rows[0].shown);
    EXPECT_TRUE(rows[1].shown);
    EXPECT_FALSE(rows[2].shown);
    EXPECT_FALSE(rows[3].shown);
    EXPECT_EQ(rows[1].selection, 2);

    // A selection: the shown rows take theirs, a hidden row (-1) keeps its
    // assignment, a line the chip lacks is not taken.
    cam->SetIntVariable("clockd_chipClock_assignment", 3);
    // Clock D was set to 3 first so that a kept assignment differs from one reset to 0. The 9 lies
    // beyond the four lines of this chip, so clock B keeps its 2.
    dialog.SelectClocks({1, 9, -1, -1});
    EXPECT_EQ(IntVar(*cam, "clocka_chipClock_assignment"), 1);
    EXPECT_EQ(IntVar(*cam, "clockb_chipClock_assignment"), 2);
    EXPECT_EQ(IntVar(*cam, "clockd_chipClock_assignment"), 3);
}

TEST_F(CamDialogTest, ThePageListsTheItemsInOrderWithTheirTexts) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = PlacedAmp(c);
    CAM_Dialog dialog(*cam);
    const CamParameterPage page = dialog.BuildParameterPage();
    ASSERT_TRUE(page.showOptions);
    // The size checks are ASSERTs because the lines after them index into the vectors, and a
    // shorter vector would be read past its end.
    ASSERT_EQ(page.radios.size(), 3u);
    EXPECT_EQ(page.radios[0].label, "Realisation:");
    // The second radio group carries the same description as the first. Its label is left empty,
    // but the group keeps its own place in the list and its own choices.
    EXPECT_EQ(page.radios[1].label, "") << "the same description shows once";
    EXPECT_EQ(page.radios[2].label, "Mode:");
    EXPECT_TRUE(page.radios[0].choices[0].checked);
    EXPECT_FALSE(page.radios[0].choices[1].checked);
    EXPECT_TRUE(page.radios[1].choices[1].grayed);
    EXPECT_EQ(page.radios[2].choices[2].text, "Slow");
    EXPECT_TRUE(page.hasChopping);
    ASSERT_TRUE(page.showParameters);
    ASSERT_EQ(page.values.size(), 3u);
    EXPECT_EQ(page.values[0].label, "Gain (V/V):");
    EXPECT_EQ(page.values[0].valueText, "2");
    // The realized value is printed with three decimals, unlike the requested value, which appears
    // in its short form "2".
    EXPECT_EQ(page.values[0].realizedText, "(2.000 realized)");
    EXPECT_EQ(page.values[0].limitsText, "[0.5 To 10]");
    EXPECT_TRUE(page.values[2].readOnly);
    EXPECT_EQ(page.values[2].valueText, "1.5");
}

// The groups shown follow the items: Options for radios or a chopper clock,
// Parameters for values; without either the page is empty.
TEST_F(CamDialogTest, ThePageShowsOnlyTheGroupsItHasItemsFor) {
    CAMg* cam = LoadCam("DialogAmp.cam");
    cam->runDialogEquations(); // the list "default", the netlist "ab" that chops
    // This is a reference to the CAM's own list, so clearing it in a step changes what the next
    // page is built from. The last step also relies on the list staying the current one after the
    // netlist is switched.
    DialogItemList& items = cam->GetCurrentDialogItemList();
    CAM_Dialog dialog(*cam);
    // The steps build on each other: each change applies to the state the previous one left, so
    // their order cannot be altered without new expected values.
    struct Step {
        std::function<void()> change;
        bool options, chopping, parameters;
    } steps[] = {
        {[] {}, true, true, true},
        {[&] { items.radios.clear(); }, true, true, true},                // the chopping row alone
        {[&] { cam->SetCurrentNetlistName("big"); }, false, false, true}, // no chopper clock
        {[&] { items.values.clear(); }, false, false, false},
    };
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        steps[k].change();
        // The page is a snapshot and has to be built anew after each change.
        const CamParameterPage page = dialog.BuildParameterPage();
        EXPECT_EQ(page.showOptions, steps[k].options) << k;
        EXPECT_EQ(page.hasChopping, steps[k].chopping) << k;
        EXPECT_EQ(page.showParameters, steps[k].parameters) << k;
    }
}

TEST_F(CamDialogTest, MissingLimitsDoNotBound) {
    CAMg* cam = LoadCam("DialogAmp.cam");
    CAM_Dialog dialog(*cam);
    // A null pointer stands for a limit variable that does not exist, which is different from a
    // limit of 0.
    struct Row {
        double value;
        const double* lower;
        const double* upper;
        bool inLimits;
    };
    // Both bounds are inclusive: 10.0 passes an upper limit of 10 and 10.000001 does not. NaN must
    // be refused even without limits. Every ordered comparison with it is false, so a test that
    // only looks for values below or above a bound would let it through.
    const double zero = 0.0, ten = 10.0, nan = std::nan("");
    const Row rows[] = {
        {10.0, &zero, &ten, true},      {10.000001, &zero, &ten, false},
        {0.0, &zero, &ten, true},       {-1e-9, &zero, &ten, false},
        {5.0, nullptr, nullptr, true},  {-5.0, nullptr, nullptr, true},
        {11.0, nullptr, &ten, false},   {-1e30, nullptr, &ten, true},
        {-1.0, &zero, nullptr, false},  {1e30, &zero, nullptr, true},
        {nan, nullptr, nullptr, false},
    };
    for (const Row& row : rows) {
        cam->SetDoubleVariable("X", row.value);
        // The limits of the previous row are removed first. Otherwise a row with null pointers
        // would be tested against leftover bounds.
        cam->RemoveVariable("X_lower_limit");
        cam->RemoveVariable("X_upper_limit");
        if (row.lower)
            cam->SetDoubleVariable("X_lower_limit", *row.lower);
        if (row.upper)
            cam->SetDoubleVariable("X_upper_limit", *row.upper);
        // The -999 and 999 only mark a missing limit in the failure message.
        EXPECT_EQ(dialog.IsValueInLimits("X"), row.inLimits)
            << row.value << " " << (row.lower ? *row.lower : -999) << " "
            << (row.upper ? *row.upper : 999);
    }
}

TEST_F(CamDialogTest, OnlyChangedFieldsAreReadBackAndBadNumbersStopTheRead) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = PlacedAmp(c);
    DialogItemList& items = cam->GetCurrentDialogItemList();
    items.values[0].value = 3.14159265;
    // As a double the sum is not 0.3, and it takes 17 significant digits to read back the same
    // value. A field text with fewer digits would change the value on a mere open and OK.
    items.values[1].value = 0.1 + 0.2; // no short decimal form
    CAM_Dialog dialog(*cam);
    // The page is built before anything is read back, because a field counts as changed only when
    // its text differs from the one shown.
    const CamParameterPage page = dialog.BuildParameterPage();
    EXPECT_EQ(page.values[0].valueText, "3.14159265");
    EXPECT_EQ(page.values[1].valueText, "0.30000000000000004");

    // The entries hold the chosen index for each radio group, the field texts by variable name,
    // and the chopping box. The blanks around -0.25 must be ignored when the number is read.
    CamPageEntries entries{{0, 0, 2}, {{"Gain", "3.14159265"}, {"Offset", " -0.25 "}}, false};
    ASSERT_TRUE(dialog.ReadPageValues(entries));
    EXPECT_EQ(items.values[0].value, 3.14159265);
    EXPECT_EQ(items.values[1].value, -0.25);
    EXPECT_EQ(items.radios[2].selectedIndex, 2);

    // The value changes behind the field while the field keeps its old text. The comparison is
    // therefore with the text shown, not with the current value. Otherwise reading would put
    // 3.14159265 over the new sum.
    items.values[0].value = 0.1 + 0.2; // the field still shows its text: untouched
    entries.valueTexts = {{"Gain", "3.14159265"}, {"Offset", "1.5x"}};
    // The number must take up the whole text: "1.5x" is refused and not read as 1.5, and Offset
    // keeps its earlier -0.25.
    EXPECT_FALSE(dialog.ReadPageValues(entries));
    EXPECT_EQ(items.values[0].value, 0.1 + 0.2);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Please enter a number.");
    EXPECT_EQ(sink.shown[0].caption, "KorvaneDesigner2");
    EXPECT_EQ(items.values[1].value, -0.25);
    // strtod would accept "nan", "inf" and "0x10" and would read "1,5" as 1, so these need a
    // stricter test than a successful conversion.
    for (const char* bad : {"", "  ", "nan", "inf", "1,5", "0x10"}) {
        entries.valueTexts = {{"Offset", bad}};
        EXPECT_FALSE(dialog.ReadPageValues(entries)) << '"' << bad << '"';
    }
}

TEST_F(CamDialogTest, TheChoppingBoxIsReadOnlyWhenChoppingIsAvailable) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = PlacedAmp(c);
    CAM_Dialog dialog(*cam);
    const CamParameterPage page = dialog.BuildParameterPage();
    ASSERT_TRUE(page.hasChopping);
    // Availability is asked from the CAM and not written in as a constant, so the expectations
    // below hold in either case.
    const bool available = cam->IsOpampChoppingAvailable();
    EXPECT_EQ(page.chopping.available, available);
    // Chopping starts switched off, so finding it on afterwards can only come from the ticked box.
    // When chopping is not available the tick has to be ignored.
    cam->SetOpampChopping(false);
    CamPageEntries entries{{0, 0, 0}, {}, true};
    ASSERT_TRUE(dialog.ReadPageValues(entries));
    EXPECT_EQ(cam->IsOpampChoppingOn(), available);
    if (!available) {
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(page.chopping.text.rfind("Enabled (", 0), 0u) << page.chopping.text;
    }
}

TEST_F(CamDialogTest, AnIllegalNameIsRefusedAndATakenNameMadeFree) {
    chip* c = MakeChip("KV641R4");
    CAMg* other = PlacedAmp(c);
    other->SetUserVisibleInstanceName("Amp7");
    CAMg* cam = LoadCam("DialogAmp.cam", "Mine");
    // The owner matters here because a name counts as taken with regard to the other CAMs of the
    // same chip.
    cam->SetOwner(c);
    CAM_Dialog dialog(*cam);
    // Each illegal character is tried at least once, alone or inside a name, and after each
    // refusal the old name must still stand.
    for (const char* bad : {"a.b", "x\"", "p/q", "p\\q", "[", "]", "a:b", ";", "=", ",", "*"}) {
        EXPECT_FALSE(dialog.SetInstanceNameFromEdit(bad)) << bad;
        EXPECT_EQ(cam->GetUserVisibleInstanceName(), "Mine");
    }
    ASSERT_FALSE(sink.shown.empty());
    EXPECT_EQ(sink.shown.back().text,
              " The following characters are illegal in the CAM name:\n.\"/\\[]:;=,*");
    EXPECT_EQ(sink.shown.back().caption, "KorvaneDesigner2");
    EXPECT_TRUE(dialog.SetInstanceNameFromEdit("With blank"));
    EXPECT_EQ(cam->GetUserVisibleInstanceName(), "With blank");
    // A taken name is not refused. Its number is raised until the name is free, so "Amp7" becomes
    // "Amp8" and the call still returns true.
    EXPECT_TRUE(dialog.SetInstanceNameFromEdit("Amp7"));
    EXPECT_EQ(cam->GetUserVisibleInstanceName(), "Amp8") << "taken in this chip";
}

TEST_F(CamDialogTest, AcceptingAsksAboutRangesAndTheChip) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = PlacedAmp(c);
    CAM_Dialog dialog(*cam);
    EXPECT_EQ(dialog.OnOK(), kCamDialogOk) << "in range and fits: no question";
    EXPECT_TRUE(sink.shown.empty());

    // The limits of Gain are 0.5 to 10, so 12 brings up the range question.
    cam->SetDoubleVariable("Gain", 12.0);
    // The chip clock changed meanwhile: OK records the frequencies first.
    c->SetZephanSystemClockFrequency(4000.0);
    c->SetZephanClockDivisor(0, 8);
    // Replies are used up in order, one for each question shown.
    sink.replies = {{kIdCancel}};
    EXPECT_EQ(dialog.OnOK(), CAM_Dialog::kStayOpen);
    // 4000 / 8 is 500 kHz. The value is renewed although the first OnOK has already run, and it
    // stays even though the user then cancels.
    EXPECT_EQ(DoubleVar(*cam, "CAMa_ClockAold"), 500000.0) << "recorded although Cancel";
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Out of range values have been detected. Realized values may be "
                                  "\nsubstantially different from your requested values. "
                                  "\n\nContinue and save?");
    EXPECT_EQ(sink.shown[0].type, unsigned(kMbOkCancel | kMbIconExclamation));
    // Gain is still 12 here, so the OK comes from skipping the question and not from a valid
    // value.
    EXPECT_EQ(dialog.ValidateAndClose(true), kCamDialogOk) << "silent: no range question";

    // The big netlist does not fit any CAB.
    cam->SetDoubleVariable("Gain", 2.0);
    // Gain was put back in range first. Otherwise the range question would come up as well, and
    // the count of one message below would not hold.
    cam->SetCurrentNetlistName("big");
    sink.shown.clear();
    // The first two replies serve the two OnOK calls: No keeps the dialog open, Yes accepts the
    // CAM although it does not fit. The last No is queued for the silent call, which has to end
    // with Cancel.
    sink.replies = {{kIdNo}, {kIdYes}, {kIdNo}};
    EXPECT_EQ(dialog.OnOK(), CAM_Dialog::kStayOpen) << "No: go on editing";
    ASSERT_EQ(sink.shown.size(), 1u);
    // This compares with the dialog's own builder and shows that OnOK uses it. The literal further
    // down pins the wording itself, which this line alone would not notice changing.
    EXPECT_EQ(sink.shown[0].text, dialog.BuildChipFitQuestion(c->GetName()));
    EXPECT_EQ(sink.shown[0].type, unsigned(kMbYesNo | kMbIconQuestion));
    // The whole rich text, byte for byte.
    const std::string chipName = c->GetName();
    // The chip name and the instance name each appear twice in the text, in bold. The instance
    // name is the "Amp1" given by PlacedAmp.
    EXPECT_EQ(sink.shown[0].text,
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 "
              "Arial;}{\\f1\\fmodern\\fcharset0 Courier New;}}\n"
              "{\\colortbl;\\red0\\green0\\blue0;\\red128\\green0\\blue0;\\red0\\green128\\blue0;"
              "\\red128\\green128\\blue0;\\red0\\green0\\blue128;\\red128\\green0\\blue128;"
              "\\red0\\green128\\blue128;\\red128\\green128\\blue128;\\red192\\green192\\blue192;"
              "\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red255\\green255\\blue0;"
              "\\red0\\green0\\blue255;\\red255\\green0\\blue255;\\red0\\green255\\blue255;"
              "\\red255\\green255\\blue255;}\n"
              "\\viewkind4\\uc1\\pard\\nowidctlpar\\cf1\\f0\\fs16Not enough resources available in "
              "chip \\b \"" +
                  chipName +
                  "\"\\b0  to accomodate this configuration of CAM \\b \"Amp1\"\\b0 . If you want "
                  "to keep these settings you must place CAM \\b \"Amp1\"\\b0  outside of chip "
                  "\\b \"" +
                  chipName +
                  "\"\\b0 .\\par\n\\par\n\\pard\\nowidctlpar\\qc \\fs20 Do you want to keep "
                  "these settings?\n\\par }");
    EXPECT_EQ(dialog.OnOK(), kCamDialogKeepUnfit);
    EXPECT_EQ(dialog.ValidateAndClose(true), kCamDialogCancel) << "silent never stays open";

    // The netlist is still "big", so the OK below comes only from the missing chip.
    cam->SetOwner(nullptr);
    sink.shown.clear();
    EXPECT_EQ(dialog.OnOK(), kCamDialogOk) << "no chip: no fit test";
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(CamDialogTest, SilentAcceptanceEndsBeforeTheWindowAndTheFlagIsOneShot) {
    chip* c = MakeChip("KV641R4");
    c->SetZephanSystemClockFrequency(4000.0);
    c->SetZephanClockDivisor(0, 4);
    CAMg* cam = PlacedAmp(c);
    // With the name emptied, the test can see that one is made even when no window opens: the
    // CAM's name followed by the first free number.
    cam->SetUserVisibleInstanceName("");
    cam->SetAcceptParametersSilently(1);
    int shown = 0;
    unsigned char openInside = 0;
    CAM_Dialog dialog(*cam);
    // The callback takes the place of the window, and its return value becomes the result. It
    // answers Cancel, so the OK expected here can come only from silent acceptance.
    EXPECT_EQ(dialog.DoModal([&] {
        ++shown;
        return int(kCamDialogCancel);
    }),
              kCamDialogOk);
    EXPECT_EQ(shown, 0);
    // The silent path still works out the clocks before it ends: 4000 / 4 is 1000 kHz, written to
    // both the current and the old frequency.
    EXPECT_EQ(DoubleVar(*cam, "CAMa_ClockA"), 1000000.0);
    EXPECT_EQ(DoubleVar(*cam, "CAMa_ClockAold"), 1000000.0);
    EXPECT_EQ(cam->GetUserVisibleInstanceName(), "TestDialogAmp1");

    EXPECT_EQ(dialog.DoModal([&] {
        ++shown;
        // The flag has to be read from inside the callback, since it is back at 0 when DoModal
        // returns.
        openInside = CAM_Dialog::s_dialogOpen;
        return int(kCamDialogCancel);
    }),
              kCamDialogCancel);
    EXPECT_EQ(shown, 1) << "the flag was cleared by the first opening";
    EXPECT_EQ(openInside, 1);
    EXPECT_EQ(CAM_Dialog::s_dialogOpen, 0);
}

TEST_F(CamDialogTest, LookupTableEntriesAreReadAndWrittenBack) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = PlacedAmp(c);
    CAM_Dialog dialog(*cam);
    EXPECT_TRUE(dialog.HasLookupTable());
    std::vector<CamLutEntry> entries = dialog.GetLookupTableEntries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].index, 2);
    // The entries are a copy. This change reaches the CAM only through ApplyLookupTable, which is
    // why the checks fetch the table again.
    entries[2].requested = 0.5;
    dialog.ApplyLookupTable(entries);
    EXPECT_DOUBLE_EQ(dialog.GetLookupTableEntries()[2].requested, 0.5);
    // A neighbouring entry is compared too, to show that writing back one change leaves the rest
    // as it was.
    EXPECT_DOUBLE_EQ(dialog.GetLookupTableEntries()[1].requested, entries[1].requested);
}

TEST_F(CamDialogTest, TitleAndNotes) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = PlacedAmp(c);
    CAM_Dialog dialog(*cam);
    // The title is made of library, CAM name, version and, in brackets, the description.
    EXPECT_EQ(dialog.GetTitleLine(),
              cam->GetLibraryName() + "\\TestDialogAmp 103 (Dialog amplifier)");
    cam->SetCurrentNotesName("usage");
    EXPECT_EQ(dialog.GetNotesText(), "First line.\nSecond line.\n");
    cam->SetCurrentNotesName("none");
    // Without notes a fixed text is returned in place of an empty string.
    EXPECT_EQ(dialog.GetNotesText(), "(No notes)");
}

// ---------------------------------------------------------------- documentation

class CamDocumentationTest : public ChipFixture {
protected:
    // The base SetUp has to run first because the folders are built under its scratch directory.
    // The layout is library, CAM, version, with the definition in the innermost folder.
    void SetUp() override {
        ChipFixture::SetUp();
        libraries = scratch / "Libraries";
        module = libraries / "KorvaneZephan" / "Gain" / "1.0.2";
        fs::create_directories(module);
        Touch(module / "Gain.cam");
    }
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the next line runs. The folder must exist already, as ofstream does not create
    // it.
    static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }
    // The folder is passed with a trailing slash here, whereas the ShowDocumentation test sets it
    // without one, so both forms are exercised.
    CamDocumentationLookup Find(const std::string& camPath) const {
        return FindCamDocumentation(camPath, libraries.string() + "/");
    }
    fs::path libraries, module;
};

TEST_F(CamDocumentationTest, HtmlFirstThenPdfThenNone) {
    const std::string cam = (module / "Gain.cam").string();
    CamDocumentationLookup none = Find(cam);
    EXPECT_EQ(none.status, CamDocumentationLookup::kMissing);
    // A failed look-up still returns the HTML path, the first choice. ShowDocumentation names it
    // in its message.
    EXPECT_EQ(none.path, (module / "Gain.html").string());

    Touch(module / "Gain.pdf");
    EXPECT_EQ(Find(cam).status, CamDocumentationLookup::kFound);
    EXPECT_EQ(Find(cam).path, (module / "Gain.pdf").string());
    // The PDF is still there, so this shows that HTML wins when both exist.
    Touch(module / "Gain.html");
    EXPECT_EQ(Find(cam).path, (module / "Gain.html").string());

    // A path of another machine, Windows form included, names the same file here.
    EXPECT_EQ(
        Find("C:\\Program Files\\Korvane\\Libraries\\KorvaneZephan\\Gain\\1.0.2\\Gain.cam").path,
        (module / "Gain.html").string());
    // Only the part after "Libraries" counts. It is looked up below the local libraries folder,
    // whatever stood before it.
    EXPECT_EQ(Find("/elsewhere/Libraries/KorvaneZephan/Gain/1.0.2/Gain.cam").path,
              (module / "Gain.html").string());
    // A definition whose extension has another case (listed by the choosers).
    Touch(module / "Upper.CAM");
    Touch(module / "Upper.html");
    EXPECT_EQ(Find((module / "Upper.CAM").string()).path, (module / "Upper.html").string());
}

TEST_F(CamDocumentationTest, OnlyFilesBesideAKnownCamInsideTheLibrariesAreOffered) {
    const fs::path outside = scratch / "outside";
    fs::create_directories(outside);
    Touch(outside / "Gain.cam");
    Touch(outside / "Gain.html");
    fs::create_directories(libraries / "Escape");
    Touch(libraries / "Escape" / "Link.cam");
    // The link lies inside the libraries but leads to an existing file outside. It must not be
    // offered, so the look-up has to judge the resolved target and not the name.
    fs::create_symlink(outside / "Gain.html", libraries / "Escape" / "Link.html");
    // This document exists but has no Other.cam beside it, so it must not be reachable by naming
    // it directly.
    Touch(module / "Other.html");

    // kRefused means the given path is itself not an acceptable definition: outside the libraries,
    // leading out through "..", not existing, or with another extension. kMissing means the
    // definition is accepted but no document can be offered for it, as for Link.cam.
    const struct {
        std::string path;
        CamDocumentationLookup::Status status;
    } rows[] = {
        {(outside / "Gain.cam").string(), CamDocumentationLookup::kRefused},
        {"/x/Libraries/../../outside/Gain.cam", CamDocumentationLookup::kRefused},
        {(module / "Missing.cam").string(), CamDocumentationLookup::kRefused},
        {(module / "Other.txt").string(), CamDocumentationLookup::kRefused},
        {(module / "Other.html").string(), CamDocumentationLookup::kRefused},
        {"", CamDocumentationLookup::kRefused},
        {(libraries / "Escape" / "Link.cam").string(), CamDocumentationLookup::kMissing},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Find(row.path).status, row.status) << row.path;
}

TEST_F(CamDocumentationTest, ShowDocumentationOpensTheFileOrSaysThereIsNone) {
    CAMg* cam = new CAMg("CAMg_test", nullptr);
    // SetUp has left a one-byte Gain.cam here that could not be loaded as a CAM. copy_file reports
    // an error for an existing target unless overwriting is asked for.
    fs::copy_file(kCamData + "DialogAmp.cam", module / "Gain.cam",
                  fs::copy_options::overwrite_existing);
    ASSERT_EQ(cam->LoadCAMFromFile((module / "Gain.cam").string()), 0);
    Singleton<CAMManager>::Instance().AddCam(cam);
    auto& services = Singleton<CamDialogServices>::Instance();
    services.librariesFolder = libraries.string();
    auto opener = std::make_unique<RecordingOpener>();
    // The raw pointer is taken before the opener moves into the services, which own it from then
    // on. It may be used only until the services are reset.
    RecordingOpener* recorder = opener.get();
    services.documentOpener = std::move(opener);

    CAM_Dialog dialog(*cam);
    EXPECT_FALSE(dialog.ShowDocumentation());
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text,
              "Documentation for this CAM is not available:  \n" + (module / "Gain.html").string());
    EXPECT_EQ(sink.shown[0].caption, "KorvaneDesigner2");
    EXPECT_TRUE(recorder->opened.empty());

    Touch(module / "Gain.pdf");
    EXPECT_TRUE(dialog.ShowDocumentation());
    EXPECT_EQ(recorder->opened, std::vector<std::string>{(module / "Gain.pdf").string()});
    // The count stays at the one message from the first call, so opening a document adds none.
    EXPECT_EQ(sink.shown.size(), 1u);
    // The services are shared by the whole program. Resetting them keeps this folder and opener
    // from reaching later tests.
    Singleton<CamDialogServices>::Reset();
}

TEST_F(CamDialogTest, AnIOCellKeepsItsNameAndShowsNameAndVersion) {
    auto* cell = new CAMg("CAMg_test", nullptr, kObjectIOCell);
    ASSERT_EQ(cell->LoadCAMFromFile(kCamData + "DialogAmp.cam"), 0);
    Singleton<CAMManager>::Instance().AddCam(cell);
    cell->SetUserVisibleInstanceName("InputCell1");
    CAM_Dialog dialog(*cell);
    EXPECT_TRUE(dialog.IsIOCell());
    EXPECT_FALSE(dialog.IsNameEditable());
    // An IO cell shows only its description and version, without the library and CAM name of an
    // ordinary CAM.
    EXPECT_EQ(dialog.GetTitleLine(), "Dialog amplifier 103");
    cell->SetUserVisibleInstanceName("");
    // An ordinary CAM with an empty name is given one when its dialog opens. For an IO cell the
    // same step has to leave the name empty.
    dialog.InitInstanceName();
    EXPECT_EQ(cell->GetUserVisibleInstanceName(), "") << "no name is made for an IO cell";
}
