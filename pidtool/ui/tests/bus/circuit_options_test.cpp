// The "Circuit Options" sheet against a KD20 -Automation of the test's own:
// the compatible chips of the open circuit, retargeting the controller on OK
// (with its two questions), adding and deleting chips, and opening another
// circuit in KD20.
#include "pidtool/synthesis/tests/Kd20ReadBack.h"
#include "pidtool/ui/CircuitOptionsSheet.h"
#include "pidtool/ui/tests/bus/Kd20TestHarness.h"

#include <QApplication>
#include <QCheckBox>

namespace fs = std::filesystem;

namespace {

class CircuitOptionsTest : public LinkTest {
protected:
    // A KD20 and the tool attached to it; the synthesis stands in by counting
    // the builds and giving the type of the target chip it finds.
    void Start(bool standIn = true,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        StartKd20(env);
        StartTool(QString::number(kd20->processId()));
        ASSERT_TRUE(DesignerLink::Instance().IsConnected());
        feedback.ClearRecords();
        if (!standIn)
            return;
        PidCircuitBuilder::Instance().SetSynthesis([this](PidCircuitBuilder& b, CPIDDoc&) {
            ++builds;
            const Kd20Object chip = FindChipByTag(b.TargetChipGuid());
            return chip.IsNull() ? -1 : chip.Get("IChip", "ChipType").toInt();
        });
        feedback.ClearRecords();
    }
    static Kd20Object Root() { return DesignerLink::Instance().Application(); }
    static Kd20Object Chip(const QString& name) {
        return Root()
            .Ref("IApplication", "Workspace")
            .Ref("IWorkspace", "Chips")
            .CallRef("IChips", "Item", {Variant(name)});
    }
    static int ChipCount() {
        return Root()
            .Ref("IApplication", "Workspace")
            .Ref("IWorkspace", "Chips")
            .Get("IChips", "Count")
            .toInt();
    }
    static std::string TagOf(const QString& name) {
        const Kd20Object props = Chip(name).Ref("IChip", "CustomProperties");
        if (!props.Call("ICustomProperties", "Contains", {QString("KorvanePID_Guid")}).toBool())
            return {};
        return props.Call("ICustomProperties", "Item", {QString("KorvanePID_Guid")})
            .toString()
            .toStdString();
    }
    // The rows of the list: name and type, in the order shown.
    static std::vector<std::string> Rows(const TargetChipPage& page) {
        std::vector<std::string> rows;
        for (int i = 0; i < page.List()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = page.List()->topLevelItem(i);
            rows.push_back((item->text(0) + " " + item->text(1)).toStdString());
        }
        return rows;
    }
    static std::string Selected(const TargetChipPage& page) {
        QTreeWidgetItem* row = page.SelectedRow();
        return row ? row->text(0).toStdString() : std::string("<none>");
    }
    // Runs a sheet as the user would: the script fills and presses.
    int RunSheet(const std::vector<std::string>& script) {
        feedback.SetScript(script);
        CircuitOptionsSheet sheet(app->Host(), app->Frame());
        return Feedback().RunDialog(sheet);
    }
    CPIDDoc& Doc() { return app->Host().Doc(); }
    int builds = 0;
};

// A box as the test feedback records it, with the answer given.
std::string Box(const std::string& text, const char* type, const char* answer) {
    const std::string line = BoxLine(text, type);
    return line.substr(0, line.size() - 2) + answer;
}

TEST_F(CircuitOptionsTest, ListsCompatibleChipsAndRetargetsOnOK) {
    Start();
    AddTargetChip("Beta", 0);
    AddTargetChip("Alpha", 2);
    AddTargetChip("Small", 4); // a KV642R2 cannot hold the controller: not listed
    {
        CircuitOptionsSheet sheet(app->Host(), app->Frame());
        const TargetChipPage& page = *sheet.Target();
        EXPECT_EQ(Rows(page), (std::vector<std::string>{"Alpha KV642R4", "Beta KV641R4"}));
        EXPECT_EQ(Selected(page), "<none>"); // two chips and no target: none chosen
        EXPECT_EQ(page.LinkedCircuit()->text(),
                  Root().Ref("IApplication", "Document").Get("IDocument", "Name").toString());
        EXPECT_TRUE(Boxes().empty());
    }

    // OK on Beta: Beta is tagged, becomes the target and the controller is built in it.
    Doc().SetModifiedFlag(false);
    ASSERT_EQ(RunSheet({"fill id1046 Beta", "dialog OK"}), QDialog::Accepted);
    EXPECT_TRUE(Boxes().empty());
    const std::string beta = TagOf("Beta");
    EXPECT_EQ(beta.size(), 36u);
    EXPECT_EQ(PidCircuitBuilder::Instance().TargetChipGuid(), beta);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(PidCircuitBuilder::Instance().TargetChipType(), 0);
    EXPECT_TRUE(Doc().IsModified());

    // The target is selected next time; OK on it changes and asks nothing.
    Doc().SetModifiedFlag(false);
    {
        CircuitOptionsSheet sheet(app->Host(), app->Frame());
        EXPECT_EQ(Selected(*sheet.Target()), "Beta");
    }
    ASSERT_EQ(RunSheet({"dialog OK"}), QDialog::Accepted);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(Doc().IsModified());

    // Alpha holds a CAM: asked first; No keeps the sheet open and the target.
    Chip("Alpha")
        .Ref("IChip", "Cams")
        .CallRef("ICams", "Add", {Variant("KorvaneZephan\\GainInv")}, {{"Name", "Gain1"}}, true);
    const std::string components =
        "Chip \"Alpha\" already contains some circuit components.  KorvanePID\n"
        "will leave these components in place, but may not have enough resources to\n"
        "implement the PID controller.\n\n"
        "Continue and build new PID controller in chip \"Alpha\"?";
    const std::string switching =
        "Switching to target chip \"Alpha\" would cause all associations\n"
        "with the current target chip, \"Beta\", to be broken.\n\n"
        "You would then not be able to reconnect KorvanePID to the CAMs that are\n"
        "in chip \"Beta\" that were generated by KorvanePID.\n\n"
        "Continue and build new PID controller in chip \"Alpha\"?";
    EXPECT_EQ(RunSheet({"fill id1046 Alpha", "dialog OK", "no"}), QDialog::Rejected);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Box(components, "24", "no")});
    EXPECT_EQ(PidCircuitBuilder::Instance().TargetChipGuid(), beta);
    // Yes to it, No to breaking the link with Beta: still Beta.
    feedback.ClearRecords();
    EXPECT_EQ(RunSheet({"fill id1046 Alpha", "dialog OK", "yes", "no"}), QDialog::Rejected);
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{Box(components, "24", "yes"), Box(switching, "34", "no")}));
    EXPECT_EQ(PidCircuitBuilder::Instance().TargetChipGuid(), beta);
    EXPECT_EQ(builds, 1);
    // Yes to both: Alpha is the target now.
    feedback.ClearRecords();
    EXPECT_EQ(RunSheet({"fill id1046 Alpha", "dialog OK", "yes", "yes"}), QDialog::Accepted);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Box(components, "24", "yes"),
                                                 Box(switching, "34", "yes")}));
    EXPECT_EQ(PidCircuitBuilder::Instance().TargetChipGuid(), TagOf("Alpha"));
    EXPECT_EQ(PidCircuitBuilder::Instance().TargetChipType(), 2);
    EXPECT_EQ(builds, 2);

    // A target that has gone from the circuit is said to be lost.
    PidCircuitBuilder::Instance().SetTargetChipGuid("00000000-0000-0000-0000-000000000000");
    feedback.ClearRecords();
    {
        CircuitOptionsSheet sheet(app->Host(), app->Frame());
        EXPECT_EQ(Selected(*sheet.Target()), "<none>");
    }
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{BoxLine(
                  "Could not locate the last known target chip for this controller.", "30")});
}

TEST_F(CircuitOptionsTest, AddsAndDeletesChips) {
    Start();
    // An empty circuit lists nothing and says so.
    {
        CircuitOptionsSheet sheet(app->Host(), app->Frame());
        EXPECT_EQ(sheet.Target()->List()->topLevelItemCount(), 0);
        EXPECT_EQ(sheet.Target()->List()->EmptyText(), "No compatible chips found.");
    }
    AddTargetChip("Only", 2);
    CircuitOptionsSheet sheet(app->Host(), app->Frame());
    TargetChipPage& page = *sheet.Target();
    EXPECT_EQ(Selected(page), "Only"); // the one compatible chip is chosen for the user

    // "Add Chip...": the chip is added in KD20, listed and selected.
    feedback.SetScript({"fill id1079 Extra", "fill id1031 KV541R4", "dialog OK"});
    page.AddChip();
    EXPECT_EQ(Chip("Extra").Get("IChip", "ChipType").toInt(), 1);
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"Extra KV541R4", "Only KV642R4"}));
    EXPECT_EQ(Selected(page), "Extra");
    // A blank name gets the default one; the type proposed is KV642R4.
    feedback.SetScript({"dialog OK"});
    page.AddChip();
    EXPECT_EQ(Chip("KorvanePID").Get("IChip", "ChipType").toInt(), 2);
    EXPECT_EQ(Selected(page), "KorvanePID");
    // A KV642R2 is added but never listed.
    feedback.SetScript({"fill id1079 Tiny", "fill id1031 KV642R2", "dialog OK"});
    page.AddChip();
    EXPECT_EQ(Chip("Tiny").Get("IChip", "ChipType").toInt(), 4);
    EXPECT_EQ(page.List()->topLevelItemCount(), 3);
    // A taken name is refused by KD20: the dialog stays open (the script then closes it).
    feedback.ClearRecords();
    feedback.SetScript({"fill id1079 Only", "dialog OK"});
    page.AddChip();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("box KorvanePID|10|Problem adding new chip:  Message: ", 0), 0u)
        << Boxes()[0];
    EXPECT_EQ(ChipCount(), 4);

    // Make Only the target, then delete it on the page.
    ASSERT_EQ(RunSheet({"fill id1046 Only", "dialog OK"}), QDialog::Accepted);
    const std::string only = TagOf("Only");
    ASSERT_EQ(PidCircuitBuilder::Instance().TargetChipGuid(), only);
    CircuitOptionsSheet again(app->Host(), app->Frame());
    TargetChipPage& target = *again.Target();
    ASSERT_EQ(Selected(target), "Only");
    feedback.ClearRecords();
    feedback.SetScript({"no"});
    target.DeleteChip();
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           Box("Delete the chip and all of its components?", "24", "no")});
    EXPECT_EQ(ChipCount(), 4);
    // Yes, and then Cancel, as the user does it: the target chip is gone,
    // and the views are still told and the design marked.
    Doc().SetModifiedFlag(false);
    const int before = builds;
    EXPECT_EQ(RunSheet({"fill id1046 Only", "dialog Delete Chip", "yes"}), QDialog::Rejected);
    EXPECT_EQ(ChipCount(), 3);
    EXPECT_THROW(Chip("Only"), Kd20Error);
    EXPECT_TRUE(PidCircuitBuilder::Instance().TargetChipGuid().empty());
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(builds, before + 1);
    EXPECT_EQ(PidCircuitBuilder::Instance().TargetChipType(), -1);
    target.FillChipList();
    EXPECT_EQ(Rows(target), (std::vector<std::string>{"Extra KV541R4", "KorvanePID KV642R4"}));
    // Delete without a selected row does nothing.
    target.List()->clearSelection();
    feedback.ClearRecords();
    target.DeleteChip();
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CircuitOptionsTest, OpensAnotherCircuitInKD20) {
    Start();
    const fs::path dir = fs::path(std::getenv("XDG_CONFIG_HOME")) / "circuits";
    fs::create_directories(dir);
    const std::string first = (dir / "first.kd2").string(), second = (dir / "second.kd2").string();
    const Kd20Object document = Root().Ref("IApplication", "Document");
    AddTargetChip("InFirst", 3);
    document.Call("IDocument", "SaveAs", {QString::fromStdString(first)}, {}, true);
    document.Call("IDocument", "OpenNew", {}, {{"saveChanges", 0}}, true);
    AddTargetChip("InSecond", 0);
    document.Call("IDocument", "SaveAs", {QString::fromStdString(second)}, {}, true);
    ASSERT_EQ(RunSheet({"fill id1046 InSecond", "dialog OK"}), QDialog::Accepted);
    ASSERT_FALSE(PidCircuitBuilder::Instance().TargetChipGuid().empty());

    CircuitOptionsSheet sheet(app->Host(), app->Frame());
    TargetChipPage& page = *sheet.Target();
    EXPECT_EQ(page.LinkedCircuit()->text(), "second.kd2");
    // Cancelled: nothing changes.
    feedback.SetScript({"cancel"});
    page.OpenCircuit();
    EXPECT_EQ(Rows(page), std::vector<std::string>{"InSecond KV641R4"});
    // The first circuit: KD20 opens it, the design links it, the builder starts afresh.
    Doc().SetModifiedFlag(false);
    feedback.ClearRecords();
    feedback.SetScript({"file " + first});
    page.OpenCircuit();
    EXPECT_EQ(feedback.RecordsStartingWith("file "),
              std::vector<std::string>{"file Open| -> " + first});
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(document.Get("IDocument", "FullName").toString(), QString::fromStdString(first));
    EXPECT_EQ(Doc().GetLinkedCircuitPath(), first);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_TRUE(PidCircuitBuilder::Instance().TargetChipGuid().empty());
    EXPECT_EQ(page.LinkedCircuit()->text(), "first.kd2");
    EXPECT_EQ(Rows(page), std::vector<std::string>{"InFirst KV542R4"});
    EXPECT_EQ(Selected(page), "InFirst");
}

// A circuit file that KD20 cannot open (gone since it was chosen; KD20 in its
// test mode, so that a box of its own would not wait for a user): "Problem
// opening the circuit file:" with KD20's text; the design keeps its link and is
// not marked, the target stays, and the list is filled again.
TEST_F(CircuitOptionsTest, ACircuitKD20CannotOpenIsReported) {
    const fs::path dir = fs::path(std::getenv("XDG_CONFIG_HOME")) / "broken";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVANE_TEST_LOG", QString::fromStdString((dir / "kd20.log").string()));
    fs::create_directories(dir);
    Start(true, env);
    AddTargetChip("Kept", 0);
    ASSERT_EQ(RunSheet({"fill id1046 Kept", "dialog OK"}), QDialog::Accepted);
    const std::string target = PidCircuitBuilder::Instance().TargetChipGuid();
    ASSERT_EQ(target, TagOf("Kept"));
    // Saved: KD20 has nothing to ask before it opens another circuit.
    Root().Ref("IApplication", "Document")
        .Call("IDocument", "SaveAs", {QString::fromStdString((dir / "kept.kd2").string())}, {},
              true);
    const std::string broken = (dir / "missing.kd2").string();
    Doc().SetLinkedCircuitPath("/designs/linked.kd2");
    Doc().SetModifiedFlag(false);

    CircuitOptionsSheet sheet(app->Host(), app->Frame());
    TargetChipPage& page = *sheet.Target();
    feedback.ClearRecords();
    feedback.SetScript({"file " + broken});
    page.OpenCircuit();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("box KorvanePID|10|Problem opening the circuit file:  Message: "
                               "Exception occurred. Description: ",
                               0),
              0u)
        << Boxes()[0];
    EXPECT_EQ(Doc().GetLinkedCircuitPath(), "/designs/linked.kd2");
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(PidCircuitBuilder::Instance().TargetChipGuid(), target);
    EXPECT_EQ(Rows(page), std::vector<std::string>{"Kept KV641R4"});
    EXPECT_EQ(Selected(page), "Kept");
    EXPECT_EQ(page.LinkedCircuit()->text(), "kept.kd2");
}

// With the program's own synthesis: OK on a chip builds the controller in it.
TEST_F(CircuitOptionsTest, OKBuildsTheControllerInTheChosenChip) {
    Start(false);
    AddTargetChip("Spare", 0);
    AddTargetChip("Target", 2);
    ASSERT_EQ(RunSheet({"fill id1046 Target", "dialog OK"}), QDialog::Accepted);
    EXPECT_EQ(PidCircuitBuilder::Instance().TargetChipGuid(), TagOf("Target"));
    EXPECT_EQ(PidCircuitBuilder::Instance().TargetChipType(), 2);
    EXPECT_GT(Chip("Target").Ref("IChip", "Cams").Get("ICams", "Count").toInt(), 0);
    EXPECT_EQ(Chip("Spare").Ref("IChip", "Cams").Get("ICams", "Count").toInt(), 0);
    EXPECT_EQ(
        app->Frame()->FindPIDView()->ToolWindows()[3]->findChild<QLineEdit*>("id1080")->text(),
        "KV642R4");
    for (const std::string& box : Boxes())
        ADD_FAILURE() << box;
}

// The Circuit Update page shows the design's three flags and stores them on OK
// without marking the design; the controller then built leaves the PV and SP
// wires alone and still wires the output cell.
TEST_F(CircuitOptionsTest, TheCircuitUpdatePageSwitchesAutomaticUpdatesOff) {
    Start(false);
    const Kd20Object chip = AddTargetChip("Target", 0);
    Doc().SetNoAutoUpdate(0, 0, 1);
    {
        CircuitOptionsSheet sheet(app->Host(), app->Frame());
        const CircuitUpdatePage& page = *sheet.Update();
        EXPECT_FALSE(page.findChild<QCheckBox*>("id1043")->isChecked());
        EXPECT_FALSE(page.findChild<QCheckBox*>("id1070")->isChecked());
        EXPECT_TRUE(page.findChild<QCheckBox*>("id1042")->isChecked());
        EXPECT_EQ(page.findChild<QCheckBox*>("id1043")->text(), "PV input wire");
        EXPECT_EQ(page.findChild<QCheckBox*>("id1070")->text(), "SP input wire");
        EXPECT_EQ(page.findChild<QCheckBox*>("id1042")->text(), "Output cell");
    }
    ASSERT_EQ(RunSheet({"fill id1046 Target", "fill id1043 1", "fill id1070 1", "fill id1042 0",
                        "dialog OK"}),
              QDialog::Accepted);
    EXPECT_TRUE(Doc().GetNoAutoUpdatePvWire());
    EXPECT_TRUE(Doc().GetNoAutoUpdateSpWire());
    EXPECT_FALSE(Doc().GetNoAutoUpdateOutputCell());
    for (const std::string& box : Boxes())
        ADD_FAILURE() << box;
    const Kd20Object cams = chip.Ref("IChip", "Cams");
    const Kd20Object error = cams.CallRef("ICams", "Item", {Variant(QString("PID Component 2"))});
    EXPECT_EQ(MeshName(ContactOf(error, "Input1")), "");
    EXPECT_EQ(MeshName(ContactOf(error, "Input2")), "");
    const Kd20Object out =
        chip.Ref("IChip", "IOCells").CallRef("IIOCells", "Item", {Variant(QString("OutputCell2"))});
    EXPECT_EQ(MeshName(ContactOf(out, "Vin")), "CV");

    // Only a flag changed: stored, the design not marked, nothing rebuilt.
    Doc().SetModifiedFlag(false);
    ASSERT_EQ(RunSheet({"fill id1043 0", "dialog OK"}), QDialog::Accepted);
    EXPECT_FALSE(Doc().GetNoAutoUpdatePvWire());
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(MeshName(ContactOf(error, "Input2")), "");
}

// A build without a target chip asks for one: the request reaches the frame,
// which says why and runs the sheet; the chip chosen there gets the controller.
// A double click on a row is the sheet's OK.
TEST_F(CircuitOptionsTest, ABuildWithoutATargetChipAsksForOne) {
    Start(false);
    AddTargetChip("Free", 2);
    AddTargetChip("Other", 0);
    ASSERT_TRUE(PidCircuitBuilder::Instance().TargetChipGuid().empty());
    feedback.SetScript({"ok", "fill id1046 Free", "dialog OK"});
    PidCircuitBuilder::Instance().Rebuild(Doc());
    for (int i = 0; i < 20 && PidCircuitBuilder::Instance().TargetChipGuid().empty(); ++i)
        QApplication::processEvents();
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes()[0],
              Box("Please select or create a target chip for the controller.", "0", "ok"));
    EXPECT_EQ(PidCircuitBuilder::Instance().TargetChipGuid(), TagOf("Free"));
    EXPECT_GT(Chip("Free").Ref("IChip", "Cams").Get("ICams", "Count").toInt(), 0);

    // The same by a double click on Other (after saying yes to leaving Free).
    feedback.ClearRecords();
    feedback.SetScript({"yes"});
    CircuitOptionsSheet sheet(app->Host(), app->Frame());
    EmptyTextListCtrl* list = sheet.Target()->List();
    const QList<QTreeWidgetItem*> other = list->findItems("Other", Qt::MatchExactly);
    ASSERT_EQ(other.size(), 1);
    list->setCurrentItem(other[0]);
    sheet.show();
    emit list->itemDoubleClicked(other[0], 0);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(PidCircuitBuilder::Instance().TargetChipGuid(), TagOf("Other"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("box KorvanePID|34|Switching to target chip \"Other\"", 0), 0u)
        << Boxes()[0];
}

} // namespace
