// The CAM's own commands on the sheet: its context menu, the CAB locks, the
// settings, C code and save commands, its information text and the entry
// access to its look-up table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cam/CAMg.h"
#include "cam/CamServices.h"
#include "cam/CamView.h"
#include "cam/DiagnosticWriters.h"
#include "cam/io_cells.h"
#include "cam/tests/ChipFixture.h"
#include "cam/tests/TestSupport.h"
#include "circuit/Contact.h"
#include "foundation/ContextMenu.h"

namespace {

// Drives a CAM through the commands of its context menu and compares the menu text, lock counts,
// messages and written files with what is expected. The program's windows are replaced by small
// recorders: a dialog runner and a command window object, both handed to the CamServices
// singleton, and a view set on the CAM itself. BuildContextMenu shows what is possible at the
// moment, and OnContextCommand carries a command out and tells by its result whether it was
// handled. The fixture's Clean resets the services, so each test begins without windows and
// installs those it needs. The later tests cover the information text, look-up table access, the
// diagnostic writers and the check for undriven inputs.
class ScriptedRunner : public CamDialogRunner {
public:
    explicit ScriptedRunner(int answer) : answer(answer) {}
    int RunModal(CAMg&) override {
        ++runs;
        return answer;
    }
    int answer;
    int runs = 0;
};

// Stands in for the program's windows and keeps what it is asked. The answer is empty until a test
// sets it, and an empty file name means that the user cancelled.
class RecordingWindows : public CamCommandWindows {
public:
    void RunCCodeFunctions(CAMg& cam) override {
        codeFor.push_back(cam.GetUserVisibleInstanceName());
    }
    std::string AskCamFileName(const std::string& proposed) override {
        proposedNames.push_back(proposed);
        return answer;
    }
    std::vector<std::string> codeFor, proposedNames;
    std::string answer;
};

// Records the results of closed settings dialogs and supplies the issue text and the diagnostic
// switch. The tests make it on the stack, while the CAM lives in the registry until TearDown, so
// they set the owner view back to null before the view goes out of scope.
class RecordingView : public CamView {
public:
    void OnCamSettingsClosed(CAMg& cam, int result) override { closed.push_back(result); }
    std::string GetIssueText(const Drawable&) const override { return issues; }
    bool IsDiagnosticSwitchOn() const override { return diagnostics; }
    std::vector<int> closed;
    std::string issues;
    bool diagnostics = false;
};

// The menu as text: one line per item, "-" for a separator, "[x]" checked,
// "(grey)" greyed; a popup's items indented.
std::string Describe(const std::vector<ContextMenuItem>& items, const std::string& indent = "") {
    std::string text;
    for (const ContextMenuItem& item : items) {
        // Popups are recognised before the id is looked at, so one with the id 0 is not printed as
        // a separator. The children are described by the same function with two more spaces of
        // indent.
        if (item.IsPopup()) {
            text += indent + item.text + " >\n" + Describe(item.children, indent + "  ");
            continue;
        }
        if (item.id == 0) {
            text += indent + "-\n";
            continue;
        }
        text += indent + std::to_string(item.id) + " " + item.text + (item.checked ? " [x]" : "") +
                (item.greyed ? " (grey)" : "") + "\n";
    }
    return text;
}

class CamCommandsTest : public ChipFixture {
protected:
    // A plain CAM placed in the chip's CABs with its netlist.
    CAMg* PlacedCam(chip* c, const std::string& netlist, const std::string& name) {
        // The netlist is chosen before the placement because it decides how many CABs are needed:
        // "one" takes a single CAB, "three" spreads over several. The registry owns the returned
        // CAM.
        CAMg* cam = LoadCam("PlacedAmp.cam", name);
        cam->SetCurrentNetlistName(netlist);
        cam->SetOwner(c);
        EXPECT_TRUE(cam->PlaceMeInChip(c));
        return cam;
    }
    static std::string Menu(CAMg& cam) {
        ContextMenu menu;
        EXPECT_EQ(cam.BuildContextMenu(&menu), 2);
        EXPECT_EQ(menu.title, "CAM Context Menu");
        return Describe(menu.Items());
    }
    // A menu is a snapshot of the CAM's state when it is built, so the tests build a new one after
    // commands that change locks or services.
    static ContextMenu MenuOf(CAMg& cam) {
        ContextMenu menu;
        cam.BuildContextMenu(&menu);
        return menu;
    }
    // A command that is not in the menu counts as neither greyed nor checked. An EXPECT_FALSE on
    // these helpers therefore passes for an absent item too.
    static bool Greyed(const ContextMenu& m, int id) { return m.Find(id) && m.Find(id)->greyed; }
    static bool Checked(const ContextMenu& m, int id) { return m.Find(id) && m.Find(id)->checked; }
};

} // namespace

// The whole text is compared, so order, separators and captions are fixed along with the ids. No
// CAM is locked yet: the item for no lock is checked and the physical positions are open.
TEST_F(CamCommandsTest, MenuOfAPlainCamInAChip) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = PlacedCam(c, "one", "Amp1");
    // Without the program's windows the commands that need them are greyed.
    EXPECT_EQ(Menu(*cam), "33086 CAM &Settings (grey)\n"
                          "33103 &C Code Functions (grey)\n"
                          "33157 CAM Documentation\n"
                          "-\n"
                          "Lock CAM Location >\n"
                          "  33161 Lock CAM in Present Physical CAB\n"
                          "  33169 CAM Not Locked to Physical CAB [x]\n"
                          "  33171 Lock CAM in Physical CAB 01\n"
                          "  33175 Lock CAM in Physical CAB 11\n"
                          "  33176 Lock CAM in Physical CAB 00\n"
                          "  33177 Lock CAM in Physical CAB 10\n"
                          "33027 Chip Settings\n"
                          "-\n"
                          "33115 Cu&t\tCtrl+X\n"
                          "33116 &Copy\tCtrl+C\n"
                          "33023 &Delete CAM\tDel\n"
                          "-\n"
                          "38017 Save CAM to File... (grey)\n");
    auto& services = Singleton<CamServices>::Instance();
    // Once the runner and the windows are installed, a newly built menu offers the three commands
    // that were greyed above.
    services.dialogRunner = std::make_unique<ScriptedRunner>(kCamDialogOk);
    services.commandWindows = std::make_unique<RecordingWindows>();
    const ContextMenu menu = MenuOf(*cam);
    for (int id : {CAMg::kCmdSettings, CAMg::kCmdCCodeFunctions, CAMg::kCmdSaveToFile})
        EXPECT_FALSE(Greyed(menu, id)) << id;
}

TEST_F(CamCommandsTest, MenusWithoutTheLockSubmenu) {
    chip* c = MakeChip("KV641R4");
    // Outside any chip.
    CAMg* loose = LoadCam("PlacedAmp.cam", "Loose");
    EXPECT_EQ(Menu(*loose).find("Lock CAM Location"), std::string::npos);
    // The DC voltage source.
    CAMg* source = LoadCam(KV_SOURCE_DIR "/Libraries/KorvaneZephan/VoltageSource.cam", "Src");
    // The module name is asserted first, so the missing submenu is tied to this particular module
    // and not to some other file content.
    ASSERT_EQ(source->GetModuleName(), "DC Voltage Source");
    source->SetOwner(c);
    EXPECT_EQ(Menu(*source).find("Lock CAM Location"), std::string::npos);
    // An IO cell: no locks, and Delete, Cut and Copy greyed.
    auto* cell = dynamic_cast<CAMg*>(c->GetIOCells().front().get());
    ASSERT_NE(cell, nullptr);
    const ContextMenu menu = MenuOf(*cell);
    EXPECT_EQ(Describe(menu.Items()).find("Lock CAM Location"), std::string::npos);
    for (int id : {CAMg::kCmdDelete, CAMg::kCmdCut, CAMg::kCmdCopy})
        EXPECT_TRUE(Greyed(menu, id)) << id;
    // The contrast to the IO cell: a plain CAM can be deleted even outside a chip.
    EXPECT_FALSE(Greyed(MenuOf(*loose), CAMg::kCmdDelete));
}

TEST_F(CamCommandsTest, LocksCountEachCamOnce) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = PlacedCam(c, "one", "Amp1");
    ASSERT_EQ(cam->cabList, (std::vector<int>{1}));
    // A reference to the chip's own CAB, so the checks below see its counters change as the
    // commands run.
    const CAB& first = *c->GetCab(1);

    EXPECT_TRUE(cam->OnContextCommand(CAMg::kCmdLockInPresentCab));
    // The same lock is asked for twice on purpose. Both counts must stay at 1, or a single unlock
    // would not bring them back to 0.
    EXPECT_TRUE(cam->OnContextCommand(CAMg::kCmdLockInPresentCab));
    EXPECT_EQ(c->cabLockCount, 1);
    EXPECT_EQ(first.NumOfCamsLockedInPositionInCab, 1);
    ContextMenu menu = MenuOf(*cam);
    EXPECT_TRUE(Checked(menu, CAMg::kCmdLockInPresentCab));
    EXPECT_FALSE(Checked(menu, CAMg::kCmdNotLocked));

    // "11" then "00": still counted once, the CAB at position 4.
    EXPECT_TRUE(cam->OnContextCommand(CAMg::kCmdLockInCab11));
    EXPECT_EQ(first.CAB_HW_Loc, kCabLocNE);
    // Changing from one physical position to another clears the old position flag and keeps the
    // lock in the CAB, so the counts do not move. Position 11 is kCabLocNE and 00 is kCabLocSW.
    EXPECT_TRUE(cam->OnContextCommand(CAMg::kCmdLockInCab00));
    EXPECT_EQ(c->cabLockCount, 1);
    EXPECT_EQ(first.NumOfCamsLockedInPositionInCab, 1);
    EXPECT_EQ(first.CAB_HW_Loc, kCabLocSW);
    EXPECT_TRUE(cam->lockedInPresentCab && cam->lockedInSwCab && !cam->lockedInNeCab);
    menu = MenuOf(*cam);
    // With a physical position chosen, the plain lock in the present CAB is greyed, while the
    // chosen position stays open to this CAM and is checked.
    EXPECT_TRUE(Greyed(menu, CAMg::kCmdLockInPresentCab));
    EXPECT_TRUE(Checked(menu, CAMg::kCmdLockInCab00));
    EXPECT_FALSE(Greyed(menu, CAMg::kCmdLockInCab00));
    EXPECT_FALSE(Checked(menu, CAMg::kCmdNotLocked));

    // A second CAM in another CAB sees the first one's position taken.
    CAMg* other = PlacedCam(c, "one", "Amp2");
    ASSERT_EQ(other->cabList, (std::vector<int>{2}));
    menu = MenuOf(*other);
    // The greying depends on whose menu it is: position 00 was open to the CAM that holds it and
    // is closed to this one in CAB 2. The unused position 01 stays open.
    EXPECT_TRUE(Greyed(menu, CAMg::kCmdLockInCab00));
    EXPECT_FALSE(Greyed(menu, CAMg::kCmdLockInCab01));
    EXPECT_TRUE(Checked(menu, CAMg::kCmdNotLocked));

    // Unlocking undoes both the CAB lock and the position flag in one command and lowers the
    // chip's and the CAB's counts together.
    EXPECT_TRUE(cam->OnContextCommand(CAMg::kCmdNotLocked));
    EXPECT_EQ(c->cabLockCount, 0);
    EXPECT_EQ(first.NumOfCamsLockedInPositionInCab, 0);
    EXPECT_EQ(first.CAB_HW_Loc, kCabLocSW) << "the position stays";
    EXPECT_FALSE(cam->lockedInPresentCab || cam->lockedInSwCab);

    // A CAM over several CABs takes no physical position.
    CAMg* spread = PlacedCam(c, "three", "Amp3");
    // The size is asserted because the greying below would say nothing about spread CAMs if this
    // one had fitted into one CAB.
    ASSERT_GT(spread->cabList.size(), 1u);
    menu = MenuOf(*spread);
    for (int id : {CAMg::kCmdLockInCab01, CAMg::kCmdLockInCab11, CAMg::kCmdLockInCab00,
                   CAMg::kCmdLockInCab10})
        EXPECT_TRUE(Greyed(menu, id)) << id;
}

TEST_F(CamCommandsTest, SettingsRunTheInstalledDialogOnly) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = PlacedCam(c, "one", "Amp1");
    RecordingView view;
    cam->SetOwnerView(&view);
    // Without a runner the command reports that it was not handled, and the view is not told of a
    // closed dialog.
    EXPECT_FALSE(cam->OnContextCommand(CAMg::kCmdSettings)) << "no dialog installed";
    EXPECT_TRUE(view.closed.empty());

    auto runner = std::make_unique<ScriptedRunner>(kCamDialogKeepUnfit);
    // The plain pointer is taken before the runner moves into the services, which own it from then
    // on; it stays valid while they hold the runner.
    ScriptedRunner* dialog = runner.get();
    Singleton<CamServices>::Instance().dialogRunner = std::move(runner);
    EXPECT_TRUE(cam->OnContextCommand(CAMg::kCmdSettings));
    EXPECT_EQ(dialog->runs, 1);
    // The runner's answer reaches the view unchanged, even though it is neither a plain OK nor a
    // cancel.
    EXPECT_EQ(view.closed, (std::vector<int>{kCamDialogKeepUnfit}));
    cam->SetOwnerView(nullptr);
}

TEST_F(CamCommandsTest, CCodeFunctionsAndSavingACamFile) {
    CAMg* cam = LoadCam("PlacedAmp.cam", "Amp1");
    // Both commands need the command windows and return false while none are installed.
    EXPECT_FALSE(cam->OnContextCommand(CAMg::kCmdCCodeFunctions));
    EXPECT_FALSE(cam->OnContextCommand(CAMg::kCmdSaveToFile));
    auto owned = std::make_unique<RecordingWindows>();
    RecordingWindows* windows = owned.get();
    Singleton<CamServices>::Instance().commandWindows = std::move(owned);

    EXPECT_TRUE(cam->OnContextCommand(CAMg::kCmdCCodeFunctions));
    EXPECT_EQ(windows->codeFor, (std::vector<std::string>{"Amp1"}));

    // Cancelled: nothing written.
    EXPECT_TRUE(cam->OnContextCommand(CAMg::kCmdSaveToFile));
    EXPECT_EQ(windows->proposedNames, (std::vector<std::string>{"TestPlacedAmp.cam"}));

    // Saved: the file reads back to the same module.
    const std::string path = (scratch / "Saved.cam").string();
    windows->answer = path;
    EXPECT_TRUE(cam->OnContextCommand(CAMg::kCmdSaveToFile));
    // An empty sink means that the save raised no error box; the read-back below then shows that
    // the content is complete.
    EXPECT_TRUE(sink.shown.empty());
    CAMg copy("copy", nullptr);
    ASSERT_EQ(copy.LoadCAMFromFile(path), 0) << copy.GetMessageText();
    std::string difference;
    // The difference text is printed on failure, so the log names the part that did not survive
    // the round trip.
    EXPECT_TRUE(copy.SameDefinition(*cam, &difference)) << difference;

    // A path that cannot be written: the error box, the CAM unchanged.
    const std::filesystem::path blocker = scratch / "a-file";
    { std::ofstream(blocker) << "x"; }
    windows->answer = (blocker / "Saved.cam").string();
    EXPECT_TRUE(cam->OnContextCommand(CAMg::kCmdSaveToFile));
    ASSERT_EQ(sink.shown.size(), 1u);
    // rfind with position 0 is a test for the beginning of the text. The reason that follows is
    // not compared.
    EXPECT_EQ(sink.shown[0].text.rfind("There was an error saving the CAM file:\n\n", 0), 0u);
    EXPECT_EQ(sink.shown[0].caption, "KorvaneDesigner2");
    EXPECT_EQ(sink.shown[0].type, static_cast<unsigned>(kMbOk | kMbIconStop));
    // An id that belongs to no command is reported as not handled.
    EXPECT_FALSE(cam->OnContextCommand(4711));
    // Delete comes last, so the CAM pointer is not used after it.
    EXPECT_TRUE(cam->OnContextCommand(CAMg::kCmdDelete));
}

// The information text of a CAM whose netlist uses clocks A and B.
TEST_F(CamCommandsTest, InformationTextOfATwoClockCam) {
    CAMg* cam = LoadCam("TwoNetlistFilter.cam", "Filter1");
    cam->SetCurrentNetlistName("lowpower");
    ASSERT_TRUE(cam->SelectDialogItemList("default"));
    // The parameter lines show these realized strings. Capacitance is given none, so its line ends
    // after the colon.
    cam->SetStringVariable("Corner_realizedString", "10.1");
    cam->SetStringVariable("Trim_realizedString", "0.1235");
    cam->SetIntVariable("clocka_chipClock_assignment", 2);
    cam->SetIntVariable("clockb_chipClock_assignment", 3);
    // The frequencies are held in Hz and shown in kHz with three decimals: 250000 becomes 250.000
    // and 62500 becomes 62.500. The number in brackets is the chip clock assignment set above.
    cam->SetDoubleVariable("CAMa_ClockA", 250000.0);
    cam->SetDoubleVariable("CAMa_ClockB", 62500.0);
    const std::string body = "Name: Filter1\n\n"
                             "Parameters:\n"
                             "   Corner frequency (kHz): 10.1\n"
                             "   Capacitance (F): \n"
                             "   Trim (V): 0.1235\n"
                             "Clocks:\n"
                             "   ClockA: 250.000 kHz (Chip clock 2)\n"
                             "   ClockB: 62.500 kHz (Chip clock 3)\n";
    // An unapproved module's source shows as "Unknown".
    const std::string source = "\nCAM Source: Unknown, Approved: No";
    EXPECT_EQ(cam->GetInfoText(), body + source);

    // Design-rule issues first; the developer switch adds the module id.
    RecordingView view;
    view.issues = "Input contact Vin is not driven.";
    view.diagnostics = true;
    cam->SetOwnerView(&view);
    // The issue text goes in front of the name, and the module id goes between the clock section
    // and the source line. The CAM is in no chip, so there is no capacitor list.
    EXPECT_EQ(cam->GetInfoText(), "\"?\" - Input contact Vin is not driven.\n\n" + body +
                                      "\n\nFile = TestTwoNetlistFilter" + source);
    cam->SetOwnerView(nullptr);

    // Without clocks in use there is no clock section.
    CAMg* gain = LoadCam(KV_SOURCE_DIR "/Libraries/KorvaneZephan/TableGain.cam", "G");
    // This netlist uses no clocks, and the text has no parameter section either. The library
    // module is approved, so its source is named instead of Unknown.
    gain->SetCurrentNetlistName("none");
    EXPECT_EQ(gain->GetInfoText(), "Name: G\n\n\nCAM Source: Korvane, Approved: Yes");
}

// Under the developer switch a CAM in a chip also lists its capacitors
// (before the module id), after the chip was routed.
TEST_F(CamCommandsTest, InformationTextDiagnosticsOfACamInAChip) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = PlacedCam(c, "one", "Amp1");
    RecordingView view;
    cam->SetOwnerView(&view);
    // The text with the switch off is the reference. It is cut at the last source line, because
    // the diagnostics are inserted there and not added at the end.
    const std::string plain = cam->GetInfoText();
    const std::size_t source = plain.rfind("\nCAM Source: ");
    ASSERT_NE(source, std::string::npos);
    const std::string capacitors = cam->GetCapacitorListText();
    // An empty list would let the comparison pass without showing where the capacitors go.
    ASSERT_FALSE(capacitors.empty());
    view.diagnostics = true;
    EXPECT_EQ(cam->GetInfoText(), plain.substr(0, source) + capacitors +
                                      "\n\nFile = " + cam->GetModuleId() + plain.substr(source));
    cam->SetOwnerView(nullptr);
}

TEST_F(CamCommandsTest, LookUpTableEntries) {
    CAMg* plain = LoadCam("PlacedAmp.cam");
    EXPECT_FALSE(plain->SetLutValue(0, 1.0));
    // -11314 is what a reader gets when there is no value to return, here because the module has
    // no table. The setter reports the same case by returning false.
    EXPECT_EQ(plain->GetLutValue(0), -11314.0);
    CAMg* cam = LoadCam("TwoNetlistFilter.cam"); // Coefficients: 16 entries
    ASSERT_EQ(cam->GetLookUpTableName(), "Coefficients");
    EXPECT_TRUE(cam->SetLutValue(15, 0.25));
    EXPECT_EQ(cam->GetLutValue(15), 0.25);
    // Valid indexes are 0 to 15. The two values just outside are tried for both reading and
    // writing.
    for (int outside : {-1, 16}) {
        EXPECT_FALSE(cam->SetLutValue(outside, 0.5)) << outside;
        EXPECT_EQ(cam->GetLutValue(outside), -11314.0) << outside;
    }
}

namespace {
std::string ReadFile(const std::filesystem::path& path) {
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // failed comparison.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST_F(CamCommandsTest, DiagnosticWritersAppendLinesOrSayWhyNot) {
    const std::filesystem::path file = scratch / "lines.txt";
    EXPECT_TRUE(AppendLinesToFile(file.string(), {"one", "two"}));
    // A second call on the same file must add to it; the comparison below would show just "three"
    // if the file were started afresh.
    EXPECT_TRUE(AppendLinesToFile(file.string(), {"three"}));
    EXPECT_EQ(ReadFile(file), "one\ntwo\nthree\n");
    EXPECT_TRUE(sink.shown.empty());

    const std::string folder = (scratch / "no-such-folder" / "x.txt").string();
    // Two different failures, an empty name and a folder that does not exist and is not created.
    // Each returns false and shows one box, hence the two texts below.
    EXPECT_FALSE(AppendLinesToFile("", {"x"}));
    EXPECT_FALSE(AppendLinesToFile(folder, {"x"}));
    ASSERT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[0].text, "Error detected:   You did not specify an output file name.\n");
    EXPECT_EQ(sink.shown[1].text, "Error detected:   Can't open output file " + folder + "\n");
    for (const auto& box : sink.shown)
        EXPECT_EQ(box.type, static_cast<unsigned>(kMbOk));

    // The pair goes line by line into dump1.txt and dump2.txt of the current folder.
    const std::filesystem::path before = std::filesystem::current_path();
    // The dump files have fixed names, so the current folder is moved into the scratch folder for
    // the call. It is process-wide and TearDown removes the scratch folder, so it is put back
    // before the checks.
    std::filesystem::current_path(scratch);
    DumpTextPair("a\nb", "a\nc\n");
    std::filesystem::current_path(before);
    // The first text has no newline at its end and gains one; the second has one already and gets
    // no empty line after it.
    EXPECT_EQ(ReadFile(scratch / "dump1.txt"), "a\nb\n");
    EXPECT_EQ(ReadFile(scratch / "dump2.txt"), "a\nc\n");
}

namespace {
// A signal source on an input, as a generator probe gives one.
class StillSource : public ContactValueSource {
public:
    // The value does not matter here, since the rows below turn nothing but the presence of a
    // source on and off.
    double GetValueAt(double, const std::string&) override { return 0.0; }
};
} // namespace

// Before a run: the undriven inputs of an IO cell are reported (in contact
// order) unless every input is undriven while no output is in use; the texts
// byte for byte.
TEST_F(CamCommandsTest, UndrivenInputsBeforeASimulation) {
    chip* c = MakeChip("KV641R4");
    // Finds a cell of the chip by its visible name. It gives null when none matches, which the
    // assertions after the calls catch.
    auto cellNamed = [c](const std::string& name) -> CAMg* {
        for (const auto& cell : c->GetIOCells())
            if (auto* k = dynamic_cast<CAMg*>(cell.get());
                k && k->GetUserVisibleInstanceName() == name)
                return k;
        return nullptr;
    };
    auto contactOf = [](CAMg& cam, const std::string& name) -> Contact* {
        for (const auto& k : cam.GetContacts())
            if (k->GetName() == name)
                return k.get();
        return nullptr;
    };
    // Four inputs (VinD, VinC, VinB, VinA) and the output Vout.
    CAMg* mux = cellNamed("KV20inputMux");
    ASSERT_NE(mux, nullptr);
    std::vector<Contact*> inputs;
    // This order matches both the marks in driven and the order of the names in the expected
    // messages, so all three have to change together.
    for (const char* name : {"VinD", "VinC", "VinB", "VinA"})
        inputs.push_back(contactOf(*mux, name));
    Contact* vout = contactOf(*mux, "Vout");
    for (Contact* k : inputs)
        ASSERT_TRUE(k && k->GetContactType() == 20);
    ASSERT_TRUE(vout && vout->GetContactType() == 11);
    // The contacts keep a pointer to this local object, so the probes are taken off at the end of
    // the test while it still exists.
    StillSource source;
    const std::string where = c->GetName() + "/KV20inputMux";
    const std::string tail = "connected to a signal generator that does not have signal data "
                             "from a valid file.\\par\n\\par\n";
    const std::string probed = "Output contact \\b \"" + where +
                               "/\\bVout\\b0\" is driving an Oscilloscope Probe  while its input ";
    const struct {
        const char* driven; // one mark per input, D C B A
        bool outputProbed;
        int result;
        std::string text;
    } rows[] = {
        {"....", false, 1, ""},
        {"xxxx", false, 1, ""},
        {"xxxx", true, 1, ""},
        {"...x", false, 0,
         "Input contacts  of \\b\"" + where +
             "\\b0\",  \\b \"VinD\" ,  \\b \"VinC\" ,  "
             "\\b \"VinB\" \\b0are  not connected to Voltage sources  or is " +
             tail},
        {"xxx.", false, 0,
         "Input contact of \\b\"" + where +
             "\\b0\",  \\b \"VinA\" \\b0is not connected to a "
             "Voltage source or is " +
             tail},
        {"xxx.", true, 0,
         probed + "contact,  \\b \"VinA\" \\b0is not connected to a Voltage source or is " + tail},
        {"....", true, 0,
         probed +
             "contacts ,  \\b \"VinD\" ,  \\b \"VinC\" ,  \\b \"VinB\" ,  \\b \"VinA\" "
             "\\b0are  not connected to Voltage sources  or is " +
             tail},
    };
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < inputs.size(); ++i)
            inputs[i]->SetSourceProbe(row.driven[i] == 'x' ? &source : nullptr);
        // The chip's object id serves as a probe id that is not 0; 0 means that no probe is
        // attached.
        vout->SetScopeProbeId(row.outputProbed ? c->GetObjectId() : 0);
        EXPECT_EQ(mux->CheckInputsDrivenForSimulation(), row.result) << row.driven;
        // Taking the message also empties it, so the text of one row does not run into the next.
        EXPECT_EQ(mux->TakeMessageText(), row.text) << row.driven;
    }
    for (Contact* k : inputs)
        k->SetSourceProbe(nullptr);
    vout->SetScopeProbeId(0);

    // A cell whose only input is undriven and whose output drives nothing.
    CAMg* cell = cellNamed("InputCell1");
    ASSERT_NE(cell, nullptr);
    // The idle-cell rule holds for a single input as well: it is undriven, but that is all the
    // inputs there are, so the result is 1 without a message.
    EXPECT_EQ(cell->CheckInputsDrivenForSimulation(), 1);
    EXPECT_EQ(cell->TakeMessageText(), "");
}
