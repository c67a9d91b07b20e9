// The synthesis as the program installs it: a change of the design reaches
// the main view, whose rebuild builds the controller's input side in the KD20
// the tool is linked to; a design without a target chip asks for one.
#include "pidtool/synthesis/PidSynthesis.h"
#include "pidtool/synthesis/tests/Kd20ReadBack.h"
#include "pidtool/ui/tests/bus/Kd20TestHarness.h"

#include <QApplication>

namespace {

class SynthesisProgramTest : public LinkTest {
protected:
    void Start() {
        StartKd20();
        StartTool(QString::number(kd20->processId()));
        ASSERT_TRUE(DesignerLink::Instance().IsConnected());
        app->Frame()->activateWindow();
        QApplication::processEvents();
        feedback.ClearRecords();
    }
    // A change as a page makes it: every view is told, the main view rebuilds.
    void Change() {
        app->Frame()->activateWindow(); // back in front after a dialog
        QApplication::processEvents();
        ASSERT_NE(QApplication::activeWindow(), nullptr);
        app->Host().UpdateAllViews(nullptr, 0);
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(SynthesisProgramTest, TheMainViewsRebuildBuildsInKD20) {
    Start();
    PidCircuitBuilder& builder = PidCircuitBuilder::Instance();
    ASSERT_TRUE(builder.HasSynthesis());
    auto* synthesis = dynamic_cast<PidSynthesis*>(builder.InstalledSynthesis());
    ASSERT_NE(synthesis, nullptr);

    // No target chip yet: the frame is asked to get one.
    builder.SetTargetChipGuid({});
    feedback.SetScript({"dialog reject"});
    Change();
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], BoxLine("Please select or create a target chip for the controller.", "0"));

    const Kd20Object chip = AddTargetChip({}, 2);
    builder.SetTargetChipGuid(GetOrCreateTag(chip.Ref("IChip", "CustomProperties")));
    feedback.ClearRecords();
    app->Host().Doc().SetSetPoint(1, -1.5);
    Change();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(builder.TargetChipType(), 2);
    const Kd20Object stage = synthesis->FindCamByGuid(chip, builder.Guids().ErrorStage);
    ASSERT_FALSE(stage.IsNull());
    EXPECT_EQ(stage.Get("ICam", "Name").toString(), "PID Component 2");
    EXPECT_EQ(Choice(stage, "in1"), "Added");
    EXPECT_FALSE(synthesis->FindCamByGuid(chip, builder.Guids().SetPointSource).IsNull());
    EXPECT_FALSE(synthesis->FindIOCellByGuid(chip, builder.Guids().PvInputCell).IsNull());
    EXPECT_EQ(builder.Values().RealizedClock, 100);
}
