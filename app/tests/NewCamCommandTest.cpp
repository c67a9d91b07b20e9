// The new-CAM command over a recording view: its refusals with their plain
// and rich texts (no chip, no file, not a CAM file, a CAM for a newer
// program, reader messages with their log), a cancelled dialog, the
// automation form, and the history of done and pending commands.
#include "app/tests/CircuitFixture.h"
#include "app/tests/FakeViewHost.h"

#include "app/EditState.h"
#include "app/NewCamCommand.h"
#include "cam/CAMManager.h"
#include "foundation/KvError.h"
#include "foundation/TextHelpers.h"
#include "platform/Folders.h"

#include <fstream>

namespace {

const std::string kGainInv = KV_SOURCE_DIR "/Libraries/KorvaneZephan/GainInv.cam";

int CamCount() {
    return Singleton<CAMManager>::Instance().GetCount();
}

CommandManager& Commands() {
    return Singleton<CommandManager>::Instance();
}

// A parameter dialog that the user cancels.
class CancellingDialog : public CamDialogRunner {
public:
    int RunModal(CAMg&) override {
        ++runs;
        return kCamDialogCancel;
    }
    int runs = 0;
};

// A parameter dialog that the user closes with OK; it counts the times it
// was shown (not closed at once).
class CountingDialog : public CamDialogRunner {
public:
    int RunModal(CAMg& cam) override {
        if (cam.TakeAcceptParametersSilently())
            ++shown;
        return kCamDialogOk;
    }
    int shown = 0;
};

} // namespace

class NewCamCommandTest : public CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        host = std::make_unique<FakeHost>(*sheet);
        host->SetState(std::make_unique<EditState>(*host));
        Commands().Clear();
    }
    void TearDown() override {
        Commands().Clear();
        Singleton<CommandManager>::Reset();
        host.reset();
        CircuitTest::TearDown();
    }
    void AddChip() { sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 10, 10); }
    // Runs a new-CAM command as the CAM choosers do (a drag placement) or as
    // automation does.
    bool Run(const std::string& path, bool fromAutomation = false, bool showDialog = false) {
        auto command = std::make_unique<NewCAMCmd>();
        command->SetSource(*host, path, !fromAutomation, fromAutomation);
        command->SetShowDialog(showDialog);
        return Command::Run(std::move(command));
    }
    EditState& Edit() { return *static_cast<EditState*>(host->GetState()); }
    // The CAM that follows the pointer dropped in the chip, at one of three
    // places along its middle.
    void DropInChip(int place = 1) {
        CAMg* cam = Edit().GetDraggedCam();
        ASSERT_NE(cam, nullptr);
        chip* c = Singleton<ChipManager>::Instance().GetChips().front();
        int l = 0, t = 0, r = 0, b = 0;
        c->GetDeviceRect(l, t, r, b);
        const IRect symbol = cam->GetSymbolExtent();
        const int cx = static_cast<int>((symbol.left + symbol.right) / 2);
        const int cy = static_cast<int>((symbol.top + symbol.bottom) / 2);
        const int x = l + (r - l) * place / 4, y = (t + b) / 2;
        Edit().OnMouseMove(kMkLButton, cx + 5, cy + 5);
        Edit().OnMouseMove(kMkLButton, x, y);
        ASSERT_EQ(sheet->GetLayer().GetStatusText(), "Place selection with mouse.");
        Edit().OnLButtonUp(0, x, y);
        EXPECT_EQ(cam->GetOwner(), c);
    }

    std::unique_ptr<FakeHost> host;
};

TEST_F(NewCamCommandTest, WithoutAChipNothingIsMade) {
    const int before = CamCount();
    EXPECT_FALSE(Run(kGainInv));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "You must place a chip before you can place a CAM.");
    EXPECT_FALSE(messages.shown[0].isRichText);
    EXPECT_EQ(messages.shown[0].caption, "KorvaneDesigner2");
    EXPECT_EQ(messages.shown[0].type, kMbOk | kMbIconStop);
    EXPECT_EQ(CamCount(), before);
    EXPECT_EQ(Commands().GetPending(), nullptr);
    EXPECT_EQ(Commands().GetHistorySize(), 0u);
    // From automation the same text is thrown instead of shown.
    try {
        Run(kGainInv, true);
        ADD_FAILURE() << "no throw";
    } catch (const KvError& e) {
        EXPECT_STREQ(e.what(), "You must place a chip before you can place a CAM.");
    }
    EXPECT_EQ(messages.shown.size(), 1u);
}

// A missing file, a file that is no CAM file, and a CAM that needs a newer
// program are refused with their texts (the rich ones in the system's frame);
// nothing is left behind.
TEST_F(NewCamCommandTest, FilesThatCannotBeReadAreRefusedWithTheirTexts) {
    AddChip();
    const int before = CamCount();
    const std::string missing = Scratch("Missing.cam");
    EXPECT_FALSE(Run(missing));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "CAM not found:  " + missing);
    EXPECT_FALSE(messages.shown[0].isRichText);

    // Not a CAM file; every ".cam" leaves the plain text's name.
    const std::string junk = Scratch("Junk.cam.cam");
    std::ofstream(junk) << "no module here\n";
    EXPECT_FALSE(Run(junk));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(messages.shown[1].isRichText);
    EXPECT_EQ(messages.shown[1].caption, "KorvaneDesigner2");
    EXPECT_EQ(messages.shown[1].type, kMbOk | kMbIconStop);
    EXPECT_EQ(messages.shown[1].text,
              RtfHeader() + "\\cf10Read Error.\\cf0\\par\n CAM \\b " + EscapeRtfText(junk) +
                  " \\b0 is not a correctly formatted CAM. \\par\n\\cf10 Read Aborted \\cf0." +
                  "\n\\par }");
    try {
        Run(junk, true);
        ADD_FAILURE() << "no throw";
    } catch (const KvError& e) {
        EXPECT_STREQ(e.what(), "CAM \"Junk\" was not found or is not correctly formatted.");
    }

    // A CAM for a newer program: both versions named.
    const std::string newer = KV_SOURCE_DIR "/cam/tests/data/broken/newer_version.cam";
    const std::string program = sheet->GetProgramVersion();
    ASSERT_FALSE(program.empty());
    EXPECT_FALSE(Run(newer));
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[2].text,
              RtfHeader() + "\\cf10Read Error.\\cf0\\par\nUnable to read CAM \\b " +
                  EscapeRtfText(newer) + " \\b0 with version " + program +
                  " of KorvaneDesigner2.\\par\n\\cf3 This CAM requires KorvaneDesigner2 version "
                  "99.0.0 or greater.\\cf0\\par\n\\cf10 Read Aborted \\cf0.\n\\par }");
    try {
        Run(newer, true);
        ADD_FAILURE() << "no throw";
    } catch (const KvError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unable to read CAM /newer_version.cam with version " + program +
                      " of KorvaneDesigner2.\nThis CAM requires KorvaneDesigner2 version 99.0.0 "
                      "or greater.");
    }
    EXPECT_EQ(CamCount(), before);
    EXPECT_EQ(Commands().GetHistorySize(), 0u);
    EXPECT_EQ(Commands().GetPending(), nullptr);
}

// A CAM file that the reader refuses: its messages are shown and the reader's
// line log is written to load_error.txt in the log folder.
TEST_F(NewCamCommandTest, ReaderMessagesAreShownAndLogged) {
    AddChip();
    const int before = CamCount();
    const std::string log = Folders::LogFolder() + "load_error.txt";
    std::filesystem::remove(log);
    EXPECT_FALSE(Run(KV_SOURCE_DIR "/cam/tests/data/broken/netlist_first_item.cam"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("NETLIST: n  is not correctly formatted"),
              std::string::npos)
        << messages.shown[0].text;
    EXPECT_EQ(messages.shown[0].type, kMbOk | kMbIconStop);
    EXPECT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(CamCount(), before);
}

// A cancelled parameter dialog leaves nothing.
TEST_F(NewCamCommandTest, ACancelledDialogLeavesNothing) {
    AddChip();
    auto dialog = std::make_unique<CancellingDialog>();
    CancellingDialog* shown = dialog.get();
    Singleton<CamServices>::Instance().dialogRunner = std::move(dialog);
    const int before = CamCount();
    EXPECT_FALSE(Run(kGainInv, false, true));
    EXPECT_EQ(shown->runs, 1);
    EXPECT_EQ(CamCount(), before);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Commands().GetPending(), nullptr);
    Singleton<CamServices>::Instance().dialogRunner.reset();
}

// From automation the CAM is added where it is made, without a drag, under
// the first free name of its module id; the command is done and kept.
TEST_F(NewCamCommandTest, FromAutomationTheCamIsAddedAtOnce) {
    AddChip();
    const int before = CamCount();
    // A tool's progress text in the status bar stands again once each load has ended.
    sheet->GetLayer().SetStatusText("Building PID controller...");
    EXPECT_TRUE(Run(kGainInv, true));
    EXPECT_EQ(sheet->GetLayer().GetStatusText(), "Building PID controller...");
    EXPECT_TRUE(Run(kGainInv, true));
    EXPECT_EQ(CamCount(), before + 2);
    sheet->GetLayer().SetStatusText("For Help, Press F1");
    EXPECT_THROW(Run(Scratch("Missing.cam"), true), KvError);
    EXPECT_EQ(sheet->GetLayer().GetStatusText(), "For Help, Press F1");
    EXPECT_EQ(Commands().GetPending(), nullptr);
    ASSERT_EQ(Commands().GetHistorySize(), 2u);
    auto* newest = dynamic_cast<NewCAMCmd*>(Commands().GetHistoryAt(0));
    auto* oldest = dynamic_cast<NewCAMCmd*>(Commands().GetHistoryAt(1));
    ASSERT_TRUE(newest && oldest);
    EXPECT_EQ(newest->GetName(), "New CAM");
    ASSERT_TRUE(newest->GetCam() && oldest->GetCam());
    EXPECT_EQ(oldest->GetCam()->GetUserVisibleInstanceName(), "GainInv1");
    EXPECT_EQ(newest->GetCam()->GetUserVisibleInstanceName(), "GainInv2");
    EXPECT_EQ(Edit().GetDraggedCam(), nullptr) << "no drag";
    // A new or opened circuit empties the history; the CAMs stay.
    Commands().Clear();
    EXPECT_EQ(Commands().GetHistorySize(), 0u);
    EXPECT_EQ(CamCount(), before + 2);
}

// Dragged in: the command waits; Esc abandons the CAM and the command; a drop
// keeps both.
TEST_F(NewCamCommandTest, ADraggedCamIsKeptWhenDroppedAndGoesWithEsc) {
    AddChip();
    sheet->LayOut();
    const int before = CamCount();
    ASSERT_TRUE(Run(kGainInv));
    EXPECT_EQ(CamCount(), before + 1);
    ASSERT_NE(Commands().GetPending(), nullptr);
    EXPECT_NE(Edit().GetDraggedCam(), nullptr) << "it follows the pointer";
    host->SetState(std::make_unique<EditState>(*host)); // Esc
    EXPECT_EQ(Commands().GetPending(), nullptr);
    EXPECT_EQ(Commands().GetHistorySize(), 0u);
    EXPECT_EQ(CamCount(), before);

    ASSERT_TRUE(Run(kGainInv));
    CAMg* cam = Edit().GetDraggedCam();
    DropInChip();
    EXPECT_EQ(Commands().GetPending(), nullptr);
    ASSERT_EQ(Commands().GetHistorySize(), 1u);
    EXPECT_EQ(dynamic_cast<NewCAMCmd*>(Commands().GetHistoryAt(0))->GetCam(), cam);
    EXPECT_EQ(CamCount(), before + 1);
}

// The parameter dialog opens before the drag, or, when the insertion began
// with a row dragged out of a CAM chooser, after the drop.
TEST_F(NewCamCommandTest, TheDialogOfACamDraggedOutOfAChooserOpensAfterTheDrop) {
    AddChip();
    sheet->LayOut();
    auto dialog = std::make_unique<CountingDialog>();
    CountingDialog* shown = dialog.get();
    Singleton<CamServices>::Instance().dialogRunner = std::move(dialog);
    int place = 0;
    for (bool byDrag : {false, true}) {
        shown->shown = 0;
        auto command = std::make_unique<NewCAMCmd>();
        command->SetSource(*host, kGainInv, true, false);
        command->SetShowDialog(true);
        command->SetStartedByDrag(byDrag);
        ASSERT_TRUE(Command::Run(std::move(command)));
        EXPECT_EQ(shown->shown, byDrag ? 0 : 1) << byDrag;
        DropInChip(++place);
        EXPECT_EQ(shown->shown, 1) << byDrag;
    }
    // Without the Preferences' dialog it never opens.
    shown->shown = 0;
    auto command = std::make_unique<NewCAMCmd>();
    command->SetSource(*host, kGainInv, true, false);
    command->SetShowDialog(false);
    command->SetStartedByDrag(true);
    ASSERT_TRUE(Command::Run(std::move(command)));
    DropInChip(++place);
    EXPECT_EQ(shown->shown, 0);
    Singleton<CamServices>::Instance().dialogRunner.reset();
}
