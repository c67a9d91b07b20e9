// KorvanePID's link to a KD20 started for automation, inside the test's own
// session bus: finding and connecting to it, the error boxes of failed calls,
// and the restart after KD20 went away (once per user action; a restart that
// fails is shown once). The restart tests run in two processes: one with
// KD20's service file written (KD20 -regserver), one without it.
#include "pidtool/ui/tests/bus/Kd20TestHarness.h"
#include "platform/Profile.h"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

TEST_F(LinkTest, FindsTheKD20OfItsProcessIdAndWorksInIt) {
    const QString service = StartKd20();
    StartTool(QString::number(kd20->processId()));
    DesignerLink& link = DesignerLink::Instance();
    ASSERT_TRUE(link.IsConnected());
    EXPECT_EQ(link.Connection().Service(), service);
    EXPECT_TRUE(Boxes().empty());
    // The first run tiles: KD20 takes the 475-pixel column at the right.
    const Kd20Object root = link.Application();
    EXPECT_EQ(root.Get("IApplication", "Width").toInt(), 475);
    EXPECT_TRUE(root.Get("IApplication", "Visible").toBool());

    // Chips are named after the tool, numbered when the name is taken; a tag
    // is made once and read back after.
    const Kd20Object first = AddTargetChip({}, 2);
    EXPECT_EQ(first.Get("IChip", "Name").toString(), "KorvanePID");
    EXPECT_EQ(AddTargetChip({}, 0).Get("IChip", "Name").toString(), "KorvanePID1");
    EXPECT_EQ(UniqueChipName("KorvanePID"), "KorvanePID2");
    EXPECT_TRUE(ChipNameExists("KorvanePID1"));
    EXPECT_FALSE(ChipNameExists("KorvanePID2"));
    const Kd20Object props = first.Ref("IChip", "CustomProperties");
    const std::string tag = GetOrCreateTag(props);
    EXPECT_EQ(tag.size(), 36u);
    EXPECT_EQ(GetOrCreateTag(props), tag);
    EXPECT_EQ(props.Call("ICustomProperties", "Item", {QString("KorvanePID_Guid")}).toString(),
              QString::fromStdString(tag));

    // A refusal of KD20: heading, the system's message and KD20's text.
    feedback.ClearRecords();
    try {
        AddTargetChip("KorvanePID", 2);
        FAIL() << "a taken name was accepted";
    } catch (const Kd20Error& e) {
        ReportAutomationError(e, "Problem adding a chip:", "Try again.");
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0], BoxLine("Problem adding a chip:\n\nMessage: Exception occurred.\n"
                                      "Description: " +
                                          e.Text().toStdString() + "\n\nTry again.",
                                      "10"));
        EXPECT_NE(e.Text().indexOf("KorvanePID"), -1);
    }
}

// Saving a design saves its circuit in KD20 first, naming the design in it;
// opening the design opens that circuit again.
TEST_F(LinkTest, SavesAndOpensTheLinkedCircuit) {
    StartKd20();
    StartTool(QString::number(kd20->processId()));
    const fs::path dir = fs::path(std::getenv("XDG_CONFIG_HOME")) / "designs";
    fs::create_directories(dir);
    const std::string kpd = (dir / "pump.kpd").string(), kd2 = (dir / "pump.kd2").string();
    AddTargetChip({}, 2);
    feedback.ClearRecords();
    feedback.SetScript({"file " + kpd, "file " + kd2});
    ASSERT_TRUE(app->Frame()->FileSave(false));
    const auto files = feedback.RecordsStartingWith("file ");
    ASSERT_EQ(files.size(), 2u);
    // The circuit's dialog proposes the design's name with ".kd2".
    EXPECT_EQ(files[1], "file Save Linked KorvaneDesigner2 Circuit|" + kd2 + " -> " + kd2);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(fs::exists(kpd));
    EXPECT_TRUE(fs::exists(kd2));
    const Kd20Object root = DesignerLink::Instance().Application();
    EXPECT_EQ(root.Ref("IApplication", "Document").Get("IDocument", "FullName").toString(),
              QString::fromStdString(kd2));
    // The design lies beside the circuit: the circuit names it relative to its folder.
    EXPECT_EQ(root.Ref("IApplication", "CustomProperties")
                  .Call("ICustomProperties", "Item", {QString("KorvanePID_Document")})
                  .toString(),
              QString("./pump.kpd"));
    // A plain save does not ask for the circuit again.
    feedback.ClearRecords();
    ASSERT_TRUE(app->Frame()->FileSave(false));
    EXPECT_TRUE(feedback.RecordsStartingWith("file ").empty());

    // A new circuit in KD20; opening the design brings its circuit back.
    root.Ref("IApplication", "Document")
        .Call("IDocument", "OpenNew", {}, {{"saveChanges", 0}}, true);
    ASSERT_TRUE(app->Frame()->FileOpen(kpd));
    ASSERT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(root.Ref("IApplication", "Document").Get("IDocument", "FullName").toString(),
              QString::fromStdString(kd2));
}

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A design from someone else may name any circuit: one outside the design's
// folder is opened only when the user agrees, and the first plain save then
// asks for the circuit file instead of writing over the one named. A circuit
// below the design's folder opens without a question.
TEST_F(LinkTest, ACircuitOutsideTheDesignsFolderIsOpenedOnlyWhenAgreedAndNotOverwritten) {
    StartKd20();
    StartTool(QString::number(kd20->processId()));
    const fs::path base = fs::path(std::getenv("XDG_CONFIG_HOME"));
    const fs::path mail = base / "mail", theirs = base / "theirs";
    fs::create_directories(mail);
    fs::create_directories(theirs / "sub");
    const Kd20Object document = DesignerLink::Instance().Application().Ref("IApplication", "Document");
    const auto openCircuit = [&document] {
        return document.Get("IDocument", "FullName").toString().toStdString();
    };
    const auto saveCircuit = [&document](const fs::path& path) {
        document.Call("IDocument", "SaveAs", {QString::fromStdString(path.string())},
                      {{"addToRecentFiles", false}}, true);
    };
    const auto design = [](const fs::path& kpd, const fs::path& circuit) {
        CPIDDoc d;
        d.SetControllerType(1);
        d.SetLinkedCircuitPath(circuit.string());
        EXPECT_TRUE(d.OnSaveDocument(kpd.string()));
    };
    AddTargetChip({}, 2);
    const fs::path named = theirs / "plant.kd2", below = theirs / "sub" / "below.kd2";
    saveCircuit(below);
    saveCircuit(named);
    const std::string before = FileBytes(named);
    ASSERT_FALSE(before.empty());
    const fs::path kpd = mail / "plant.kpd";
    design(kpd, named);
    const std::string question = "box KorvanePID|124|This design is linked to a circuit outside its "
                                 "folder: " + named.string() +
                                 "  Open that circuit in KorvaneDesigner2? -> ";

    // No (also the default button): the design opens as one without a
    // circuit; KD20 keeps its own.
    document.Call("IDocument", "OpenNew", {}, {{"saveChanges", 0}}, true);
    const std::string fresh = openCircuit();
    for (const char* answer : {"no", ""}) {
        SCOPED_TRACE(answer);
        app->Host().Doc().SetModifiedFlag(false);
        feedback.ClearRecords();
        feedback.SetScript(*answer ? std::vector<std::string>{answer} : std::vector<std::string>{});
        ASSERT_TRUE(app->Frame()->FileOpen(kpd.string()));
        EXPECT_EQ(Boxes(), std::vector<std::string>{question + "no"});
        EXPECT_EQ(app->Host().Doc().GetControllerType(), 1);
        EXPECT_EQ(app->Host().Doc().GetLinkedCircuitPath(), "");
        EXPECT_EQ(openCircuit(), fresh);
    }

    // Yes: KD20 opens it, and the first plain save asks where the circuit goes.
    feedback.ClearRecords();
    feedback.SetScript({"yes"});
    ASSERT_TRUE(app->Frame()->FileOpen(kpd.string()));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes()[0], question + "yes");
    EXPECT_EQ(openCircuit(), named.string());
    const fs::path mine = mail / "plant.kd2";
    feedback.ClearRecords();
    feedback.SetScript({"file " + mine.string()});
    ASSERT_TRUE(app->Frame()->FileSave(false));
    EXPECT_EQ(feedback.RecordsStartingWith("file "),
              std::vector<std::string>{"file Save Linked KorvaneDesigner2 Circuit|" + mine.string() +
                                       " -> " + mine.string()});
    EXPECT_EQ(FileBytes(named), before);
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_EQ(openCircuit(), mine.string());
    // Later saves go to the chosen file without asking; the design names it.
    feedback.ClearRecords();
    fs::remove(mine);
    ASSERT_TRUE(app->Frame()->FileSave(false));
    EXPECT_TRUE(feedback.RecordsStartingWith("file ").empty());
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_EQ(FileBytes(named), before);
    {
        CPIDDoc saved;
        ASSERT_TRUE(saved.OnOpenDocument(kpd.string()));
        EXPECT_EQ(saved.GetLinkedCircuitPath(), mine.string());
    }

    // A circuit below the design's folder: no question, and a plain save writes it.
    const fs::path near = theirs / "near.kpd";
    design(near, below);
    document.Call("IDocument", "OpenNew", {}, {{"saveChanges", 0}}, true);
    feedback.ClearRecords();
    ASSERT_TRUE(app->Frame()->FileOpen(near.string()));
    EXPECT_EQ(feedback.RecordsStartingWith("box KorvanePID|124|"), std::vector<std::string>{});
    EXPECT_EQ(openCircuit(), below.string());
    ASSERT_TRUE(app->Frame()->FileSave(false));
    EXPECT_TRUE(feedback.RecordsStartingWith("file ").empty());
}

// A KD20 whose circuit names a design: the tool reopens it at start, and says
// which file it could not open.
TEST_F(LinkTest, ReopensTheDesignTheCircuitNames) {
    const QString service = StartKd20();
    const fs::path dir = fs::path(std::getenv("XDG_CONFIG_HOME")) / "reopen";
    fs::create_directories(dir);
    const std::string kpd = (dir / "loop.kpd").string();
    {
        CPIDDoc design;
        design.SetControllerType(1);
        ASSERT_TRUE(design.OnSaveDocument(kpd));
    }
    const Kd20Object props =
        Kd20Object(service, "/Application").Ref("IApplication", "CustomProperties");
    props.Call("ICustomProperties", "SetItem",
               {QString("KorvanePID_Document"), Variant(QString::fromStdString(kpd))});
    StartTool(QString::number(kd20->processId()));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(app->Host().Doc().GetControllerType(), 1);
    EXPECT_FALSE(app->Host().Doc().GetSuppressErrorBoxes());
    app.reset();

    // A circuit that names its design relative to its own folder ("./loop.kpd"), moved with
    // it: the design is found beside the circuit's new place.
    const fs::path moved = fs::path(std::getenv("XDG_CONFIG_HOME")) / "moved";
    fs::create_directories(moved);
    fs::rename(kpd, moved / "loop.kpd");
    const Kd20Object root(service, "/Application");
    root.Ref("IApplication", "Document")
        .Call("IDocument", "SaveAs", {QString::fromStdString((moved / "loop.kd2").string())},
              {{"addToRecentFiles", false}}, true);
    props.Call("ICustomProperties", "SetItem",
               {QString("KorvanePID_Document"), Variant(QString("./loop.kpd"))});
    feedback.ClearRecords();
    StartTool(QString::number(kd20->processId()));
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(app->Host().Doc().GetControllerType(), 1);
    app.reset();

    feedback.ClearRecords();
    props.Call("ICustomProperties", "SetItem",
               {QString("KorvanePID_Document"), Variant(QString("/nowhere/gone.kpd"))});
    StartTool(QString::number(kd20->processId()));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], BoxLine("The KorvanePID file associated with the running instance of "
                                  "KorvaneDesigner2 could not be opened:\n\n/nowhere/gone.kpd\n\n"
                                  "Please select a chip in which to rebuild the controller.",
                                  "10"));
    EXPECT_EQ(app->Host().Doc().GetControllerType(), 3);
}

// Needs KD20's service file: on the very first run (no window placement
// saved yet) the KD20 the tool starts is tiled beside it and gets no chip.
TEST_F(LinkTest, TheFirstRunTilesTheStartedKD20AndAddsNoChip) {
    StartTool("0");
    DesignerLink& link = DesignerLink::Instance();
    ASSERT_TRUE(link.IsConnected());
    started.push_back(link.Connection().Service());
    EXPECT_TRUE(Boxes().empty());
    const Kd20Object root = link.Application();
    EXPECT_EQ(root.Get("IApplication", "Width").toInt(), 475);
    EXPECT_EQ(root.Ref("IApplication", "Workspace")
                  .Ref("IWorkspace", "Chips")
                  .Get("IChips", "Count")
                  .toInt(),
              0);
    EXPECT_TRUE(PidCircuitBuilder::Instance().TargetChipGuid().empty());
}

// Needs KD20's service file: a tool started without a KD20 starts one and,
// after its first run, adds its target chip to it.
TEST_F(LinkTest, StartsANewKD20WithATargetChip) {
    Profile().WriteProfileInt("Window", "showCmd", 1);
    StartTool("0");
    DesignerLink& link = DesignerLink::Instance();
    ASSERT_TRUE(link.IsConnected());
    started.push_back(link.Connection().Service());
    EXPECT_TRUE(Boxes().empty());
    const Kd20Object chips =
        link.Application().Ref("IApplication", "Workspace").Ref("IWorkspace", "Chips");
    ASSERT_EQ(chips.Get("IChips", "Count").toInt(), 1);
    const Kd20Object chip = chips.CallRef("IChips", "Item", {Variant(0)});
    EXPECT_EQ(chip.Get("IChip", "Name").toString(), "KorvanePID");
    EXPECT_EQ(chip.Get("IChip", "ChipType").toInt(), 2);
    EXPECT_EQ(GetOrCreateTag(chip.Ref("IChip", "CustomProperties")),
              PidCircuitBuilder::Instance().TargetChipGuid());
}

// No KD20 under process id 0: attaching finds none, raises nothing and leaves
// the link empty (a call through it is an invalid pointer).
TEST_F(LinkTest, AttachingWhereNoKD20RunsLeavesTheLinkEmpty) {
    DesignerLink& link = DesignerLink::Instance();
    link.SetProcessId(0);
    EXPECT_NO_THROW(link.AttachRunning());
    EXPECT_FALSE(link.IsConnected());
    try {
        link.Application();
        ADD_FAILURE() << "an empty link answered";
    } catch (const Kd20Error& e) {
        EXPECT_EQ(AutomationMessage(e), "Invalid pointer.");
    }
}

// The texts of the error box, and the advice for a dialog open in KD20.
TEST_F(LinkTest, ErrorBoxTexts) {
    EXPECT_EQ(ComErrorText("H:", "M", "D", "T"), "H:\n\nMessage: M\nDescription: D\n\nT");
    EXPECT_EQ(ComErrorText("H:", "M", "", ""), "H:\n\nMessage: M");
    EXPECT_EQ(ComErrorText("H:", "", "D", ""), "H:\n\n\nDescription: D");
    const Kd20Error busy("com.korvane.KorvaneDesigner2.Error.E80020009",
                         "You cannot add a chip because a dialog is active.", "IChips.Add");
    ReportAutomationError(busy, "Problem building the controller:", "ignored");
    const Kd20Error range("com.korvane.KorvaneDesigner2.Error.E8002000A", "Out of range: G",
                          "ICamParameter.Value");
    ReportAutomationError(range, "H:");
    ReportAutomationError(range, "H:", {}, false); // not shown
    const Kd20Error unstarted("org.freedesktop.DBus.Error.ServiceUnknown", "no service", "Start");
    ReportAutomationError(unstarted, "Could not start KorvaneDesigner2:");
    const std::vector<std::string> expected = {
        BoxLine("Problem building the controller:\n\nMessage: Exception occurred.\n"
                "Description: You cannot add a chip because a dialog is active.\n\n"
                "You should close the dialog before pressing OK.",
                "10"),
        BoxLine("H:\n\nMessage: Out of present range.\nDescription: Out of range: G", "10"),
        BoxLine("The KorvaneDesigner2 automation interface could not be started.\n\n"
                " - The automation interface may not be installed\n"
                " - KorvaneDesigner2 may have been moved since it was installed.\n\n"
                "Run \"KD20 -regserver\" to install it.",
                "10"),
    };
    EXPECT_EQ(Boxes(), expected);
}

const std::string kLost = BoxLine("The connection to KorvaneDesigner2 has been lost.\n\n"
                                  "KorvanePID will attempt to restart KorvaneDesigner2.",
                                  "30");

// Needs KD20's service file (the ctest that runs it writes it first).
TEST_F(LinkTest, LostConnectionRestartsOncePerAction) {
    const QString service = StartKd20();
    StartTool(QString::number(kd20->processId()));
    DesignerLink& link = DesignerLink::Instance();
    ASSERT_TRUE(link.IsConnected());
    QuitService(service);
    kd20->waitForFinished(10000);

    // The next action finds KD20 gone: one warning, and a new KD20.
    feedback.ClearRecords();
    app->Frame()->Commands().Execute(140); // Tile Windows
    ASSERT_EQ(Boxes(), std::vector<std::string>{kLost});
    ASSERT_TRUE(link.IsConnected());
    const QString restarted = link.Connection().Service();
    started.push_back(restarted);
    EXPECT_NE(restarted, service);
    EXPECT_TRUE(link.Connection().IsAlive());
    EXPECT_TRUE(link.Application().Get("IApplication", "Visible").toBool());

    // Gone again: the next action restarts once more, and a failure in that
    // same action after its restart is shown, with no second restart.
    link.BeginUserAction();
    QuitService(restarted);
    feedback.ClearRecords();
    app->Frame()->TileWithKD20();
    ASSERT_EQ(Boxes(), std::vector<std::string>{kLost});
    const QString third = link.Connection().Service();
    started.push_back(third);
    EXPECT_NE(third, restarted);
    QuitService(third);
    feedback.ClearRecords();
    app->Frame()->TileWithKD20();
    ASSERT_EQ(Boxes().size(), 1u) << "a lost connection restarted twice in one action";
    EXPECT_EQ(Boxes()[0].rfind("box KorvanePID|10|Problem moving KorvaneDesigner2:  Message: ", 0),
              0u)
        << Boxes()[0];
    EXPECT_EQ(link.Connection().Service(), third);
}

// Needs KD20's service file. After a restart the design's circuit comes back:
// its linked circuit is opened in the new KD20; a design without one gets a new
// chip of its last target chip's type, tagged as the target, with the
// controller built in it.
TEST_F(LinkTest, ARestartRestoresTheDesignsCircuit) {
    const QString service = StartKd20();
    StartTool(QString::number(kd20->processId()));
    DesignerLink& link = DesignerLink::Instance();
    ASSERT_TRUE(link.IsConnected());
    const fs::path dir = fs::path(std::getenv("XDG_CONFIG_HOME")) / "restart";
    fs::create_directories(dir);
    const std::string kd2 = (dir / "plant.kd2").string();
    AddTargetChip("Plant", 1);
    link.Application()
        .Ref("IApplication", "Document")
        .Call("IDocument", "SaveAs", {QString::fromStdString(kd2)}, {}, true);
    CPIDDoc& doc = app->Host().Doc();
    doc.SetLinkedCircuitPath(kd2);
    QuitService(service);
    kd20->waitForFinished(10000);

    feedback.ClearRecords();
    link.BeginUserAction();
    app->Frame()->TileWithKD20();
    ASSERT_EQ(Boxes(), std::vector<std::string>{kLost});
    ASSERT_TRUE(link.IsConnected());
    started.push_back(link.Connection().Service());
    const Kd20Object document = link.Application().Ref("IApplication", "Document");
    EXPECT_EQ(document.Get("IDocument", "FullName").toString(), QString::fromStdString(kd2));
    const Kd20Object chips =
        link.Application().Ref("IApplication", "Workspace").Ref("IWorkspace", "Chips");
    ASSERT_EQ(chips.Get("IChips", "Count").toInt(), 1);
    EXPECT_EQ(chips.CallRef("IChips", "Item", {Variant(0)}).Get("IChip", "Name").toString(),
              "Plant");

    // No linked circuit: a chip of the last target's type (a KV641R4) in the new KD20.
    doc.SetLinkedCircuitPath({});
    doc.SetTargetChipType(0);
    QuitService(link.Connection().Service());
    feedback.ClearRecords();
    link.BeginUserAction();
    app->Frame()->TileWithKD20();
    ASSERT_EQ(Boxes(), std::vector<std::string>{kLost});
    ASSERT_TRUE(link.IsConnected());
    started.push_back(link.Connection().Service());
    const Kd20Object fresh =
        link.Application().Ref("IApplication", "Workspace").Ref("IWorkspace", "Chips");
    ASSERT_EQ(fresh.Get("IChips", "Count").toInt(), 1);
    const Kd20Object chip = fresh.CallRef("IChips", "Item", {Variant(0)});
    EXPECT_EQ(chip.Get("IChip", "Name").toString(), "KorvanePID");
    EXPECT_EQ(chip.Get("IChip", "ChipType").toInt(), 0);
    EXPECT_EQ(GetOrCreateTag(chip.Ref("IChip", "CustomProperties")),
              PidCircuitBuilder::Instance().TargetChipGuid());
    const Kd20Object cams = chip.Ref("IChip", "Cams");
    EXPECT_NO_THROW(cams.CallRef("ICams", "Item", {Variant(QString("PID Component 1"))}));
    EXPECT_NO_THROW(cams.CallRef("ICams", "Item", {Variant(QString("PID Component 2"))}));
}

// Runs without KD20's service file: the restart fails.
TEST_F(LinkTest, FailedRestartIsShownOnce) {
    const QString service = StartKd20();
    StartTool(QString::number(kd20->processId()));
    DesignerLink& link = DesignerLink::Instance();
    ASSERT_TRUE(link.IsConnected());
    QuitService(service);
    kd20->waitForFinished(10000);

    feedback.ClearRecords();
    link.BeginUserAction();
    app->Frame()->TileWithKD20();
    app->Frame()->TileWithKD20(); // the same action fails again: nothing more
    const std::vector<std::string> expected = {
        kLost, BoxLine("The KorvaneDesigner2 automation interface could not be started.\n\n"
                       " - The automation interface may not be installed\n"
                       " - KorvaneDesigner2 may have been moved since it was installed.\n\n"
                       "Run \"KD20 -regserver\" to install it.",
                       "10")};
    EXPECT_EQ(Boxes(), expected);
    EXPECT_FALSE(link.IsConnected());

    // A later action without a link says so plainly.
    link.BeginUserAction();
    feedback.ClearRecords();
    app->Frame()->TileWithKD20();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], BoxLine("Problem moving KorvaneDesigner2:\n\nMessage: Invalid pointer.\n"
                                  "Description: KorvaneDesigner2 is not connected.",
                                  "10"));

    // A design whose circuit cannot be opened stays open without its link
    // (the circuit lies outside the design's folder: the user agreed first).
    const fs::path kpd = fs::path(std::getenv("XDG_CONFIG_HOME")) / "linked.kpd";
    CPIDDoc& doc = app->Host().Doc();
    doc.SetLinkedCircuitPath("/nowhere/linked.kd2");
    ASSERT_TRUE(doc.OnSaveDocument(kpd.string()));
    doc.SetLinkedCircuitPath({});
    link.BeginUserAction();
    feedback.ClearRecords();
    feedback.SetScript({"yes"});
    EXPECT_TRUE(app->Frame()->FileOpen(kpd.string()));
    ASSERT_GE(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].rfind("box KorvanePID|124|This design is linked to a circuit outside", 0),
              0u)
        << Boxes()[0];
    EXPECT_EQ(Boxes()[1].rfind("box KorvanePID|10|Problem opening the associated "
                               "KorvaneDesigner2 circuit file:  Message: Invalid pointer.",
                               0),
              0u)
        << Boxes()[1];
    EXPECT_TRUE(doc.GetLinkedCircuitPath().empty());
}

} // namespace
