// What the sheet does after a CAM's settings command: its chip recounts, and
// a CAM kept with settings its chip cannot hold leaves the chip for a free
// place; without one the user is told in the system's words.
#include "app/tests/CircuitFixture.h"

namespace {

class ScriptedRunner : public CamDialogRunner {
public:
    explicit ScriptedRunner(int answer) : answer(answer) {}
    int RunModal(CAMg&) override { return answer; }
    int answer;
};

class CamSettingsCloseTest : public CircuitTest {};

} // namespace

TEST_F(CamSettingsCloseTest, SettingsKeptThatDoNotFitTakeTheCamOutOfItsChip) {
    chip* c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
    CAMg* amp = AddCamFromFile(*sheet, *c, kTestModules + "PlacedAmp.cam", 8, 4, "Amp1");
    ASSERT_EQ(amp->GetOwner(), c);
    Singleton<CamServices>::Instance().dialogRunner =
        std::make_unique<ScriptedRunner>(kCamDialogKeepUnfit);
    amp->SetCurrentNetlistName("big"); // more op-amps than any CAB has
    ASSERT_TRUE(amp->OnContextCommand(CAMg::kCmdSettings));
    EXPECT_EQ(amp->GetOwner(), nullptr);
    EXPECT_TRUE(amp->cabList.empty()) << "its CABs are given back";
    const DRect bounds = amp->GetBounds();
    const DRect chipArea = c->GetSheetRect();
    const bool overlaps = bounds.left < chipArea.right && chipArea.left < bounds.right &&
                          bounds.top < chipArea.bottom && chipArea.top < bounds.bottom;
    EXPECT_FALSE(overlaps) << "on a free place of the sheet";
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(sheet->IsModified());
}

TEST_F(CamSettingsCloseTest, TheMessageWhenNoPlaceIsFree) {
    EXPECT_EQ(SchematicSheet::NoPlaceForCamMessage("Chip1", "Amp1"),
              RtfHeader() +
                  "Not enough resources available in chip \\b \"Chip1\"\\b0  to accomodate this "
                  "configuration of CAM \\b \"Amp1\"\\b0 . No valid location found within the "
                  "workspace to place CAM \\b \"Amp1\"\\b0 .\\par\n\\par\n\\pard\\nowidctlpar\\qc "
                  "\\fs20 You must select a different configuration.\n\\par }");
}
