// What the two tools build reads on the sheet: a filter of three sections sent onto a chip that
// holds a CAM of the user's, and a PID controller built onto another chip that holds one, each
// beside what the chip held. No two objects of the sheet lie on each other, every CAM the tools
// made lies inside its chip's body, and no wire runs through a CAM (kd2 layout of the circuit
// that KD20 saves), in a KD20 -Automation of the test's own.
#include "automation/client/tests/Kd20TestProcess.h"
#include "foundation/RtfMessage.h"
#include "pidtool/synthesis/BranchStages.h"
#include "pidtool/synthesis/PidSynthesis.h"
#include "pidtool/synthesis/tests/Kd20ReadBack.h"
#include "pidtool/synthesis/tests/PlacementFilter.h"

#include <QDBusObjectPath>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The PID tool's side over the test's connection; failures recorded.
class Host : public SynthesisHost {
public:
    Kd20Connection link;
    std::vector<std::string> errors;
    bool IsConnected() override { return link.IsConnected(); }
    Kd20Object Application() override { return link.Root(); }
    void ReportAutomationError(const Kd20Error& e, const std::string& heading, const std::string&,
                               bool) override {
        errors.push_back(heading + " " + e.Text().toStdString());
    }
    bool MainWindowVisible() override { return true; }
    void RequestTargetChip(const std::string& text) override { errors.push_back(text); }
    void RunCircuitOptions() override {}
};

class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kd20test::StartAutomationKd20(m_kd20));
        host.link = kd20test::WaitForKd20(m_kd20);
        ASSERT_TRUE(host.link.IsConnected());
        ASSERT_TRUE(placementtest::AttachFilterLink(m_kd20.processId(), &shown));
        InstallMessageSink(&boxes);
        chips = host.link.Root().Ref("IApplication", "Workspace").Ref("IWorkspace", "Chips");
    }
    void TearDown() override {
        InstallMessageSink(nullptr);
        placementtest::DetachFilterLink();
        try {
            host.link.Root().Call("IApplication", "Quit", {}, {{"saveChanges", 0}});
        } catch (const Kd20Error&) {
        }
        m_kd20.waitForFinished(10000);
    }
    // A chip of the first family holding one CAM of the user's, placed by KD20.
    Kd20Object ChipHoldingACam(const char* name, const char* type) {
        const Kd20Object chip = chips.CallRef("IChips", "Add", {0}, {{"Name", QString(name)}}, true);
        chip.Ref("IChip", "Cams")
            .CallRef("ICams", "Add", {Variant(QString("KorvaneZephan\\") + type)},
                     {{"Name", "Users"}}, true);
        return chip;
    }
    Kd20Object Cell(const Kd20Object& chip, const char* name) {
        return chip.Ref("IChip", "IOCells").CallRef("IIOCells", "Item", {Variant(QString(name))});
    }

    QProcess m_kd20;
    Host host;
    std::vector<std::string> shown; // by the filter tool's link
    RecordingMessageSink boxes;
    Kd20Object chips;
};

TEST_F(PlacementTest, AFilterAndAControllerBuiltBesideTheUsersCamsLieClearOfEverything) {
    // The filter: a Butterworth low pass of order 6, three second-order sections.
    const Kd20Object filterChip = ChipHoldingACam("Chip1", "GainInv");
    const placementtest::FilterBuilt built = placementtest::SendThreeSectionLowPass(filterChip);
    EXPECT_EQ(built.sections, 3);
    EXPECT_TRUE(shown.empty()) << shown.front();
    EXPECT_EQ(built.chipsUsed, 1); // the chip takes all three beside the user's
    EXPECT_EQ(filterChip.Ref("IChip", "Cams").Get("ICams", "Count").toInt(), 4);

    // The controller on a chip of its own (a PID with the internal set point); the user has
    // InputCell3 feed OutputCell2 there, so the controller takes the next free cells.
    const Kd20Object pidChip = ChipHoldingACam("Chip2", "GainInv");
    Wire(ContactOf(Cell(pidChip, "InputCell3"), "Vout"),
         ContactOf(Cell(pidChip, "OutputCell2"), "Vin"));
    PidCircuitBuilder::Destroy();
    PidSynthesis synthesis(host, PidCircuitBuilder::Instance());
    InstallBranchStages(synthesis.Stages());
    InstallOutputStages(synthesis.Stages());
    CPIDDoc doc;
    doc.SetSetPoint(1, 0.5);
    synthesis.SetDoc(&doc);
    PidCircuitBuilder::Instance().SetTargetChipGuid(
        GetOrCreateTag(pidChip.Ref("IChip", "CustomProperties")));
    synthesis.Rebuild(PidCircuitBuilder::Instance(), doc);
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    for (const MessageRequest& box : boxes.shown)
        ADD_FAILURE() << box.text;
    const int pidCams = pidChip.Ref("IChip", "Cams").Get("ICams", "Count").toInt();
    EXPECT_GE(pidCams, 5); // the user's and the controller's

    const std::string circuit = std::string(getenv("KV_TEST_WORK") ? getenv("KV_TEST_WORK")
                                                                    : "/tmp") +
                                "/placement.kd2";
    host.link.Root()
        .Ref("IApplication", "Document")
        .Call("IDocument", "SaveAs", {QString::fromStdString(circuit)},
              {{"addToRecentFiles", false}}, true);
    QProcess kd2;
    kd2.start(QString(KV_BINARY_DIR) + "/bin/kd2", {"layout", QString::fromStdString(circuit)});
    ASSERT_TRUE(kd2.waitForFinished(60000));
    EXPECT_EQ(kd2.readAllStandardOutput().toStdString(), "");
    EXPECT_EQ(kd2.exitCode(), 0) << kd2.readAllStandardError().data();
    PidCircuitBuilder::Destroy();
}

} // namespace
