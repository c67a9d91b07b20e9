// The synthesis against a KD20 started for automation inside the test's own
// session bus (one KD20 for the file, a new circuit for every test): the
// primitives on real CAMs of the library, and the error stage, inputs and
// input scaling that a build gives.
#include "automation/client/tests/Kd20TestProcess.h"
#include "foundation/RtfMessage.h"
#include "pidtool/PidSynthesisMath.h"
#include "pidtool/synthesis/PidSynthesis.h"
#include "pidtool/synthesis/tests/Kd20ReadBack.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The program's side, recorded: the link is the test's connection.
class TestHost : public SynthesisHost {
public:
    Kd20Connection link;
    bool visible = true;
    bool brokenRoot = false; // the application object answers nothing
    std::vector<std::string> requests, errors;
    int circuitOptions = 0;
    bool IsConnected() override { return link.IsConnected(); }
    Kd20Object Application() override {
        if (!link.IsConnected())
            throw Kd20Error("com.korvane.KorvaneDesigner2.Error.E80004003", "not connected",
                            "IApplication");
        return brokenRoot ? Kd20Object(link.Service(), "/Application/Gone") : link.Root();
    }
    void ReportAutomationError(const Kd20Error& e, const std::string& heading, const std::string&,
                               bool show) override {
        if (show)
            errors.push_back(heading + " " + e.Text().toStdString());
    }
    bool MainWindowVisible() override { return visible; }
    void RequestTargetChip(const std::string& text) override { requests.push_back(text); }
    void RunCircuitOptions() override { ++circuitOptions; }
};

class SynthesisBusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_link = {};
        s_kd20 = new QProcess;
        ASSERT_TRUE(kd20test::StartAutomationKd20(*s_kd20));
        s_link = kd20test::WaitForKd20(*s_kd20);
    }
    static void TearDownTestSuite() {
        if (s_link.IsConnected())
            s_link.Root().Call("IApplication", "Quit", {}, {{"saveChanges", 0}});
        s_kd20->waitForFinished(10000);
        delete s_kd20;
    }
    void SetUp() override {
        ASSERT_TRUE(s_link.IsConnected());
        s_link.Root()
            .Ref("IApplication", "Document")
            .Call("IDocument", "OpenNew", {}, {{"saveChanges", 0}}, true);
        InstallMessageSink(&boxes);
        PidCircuitBuilder::Destroy();
        host.link = s_link;
        synthesis = std::make_unique<PidSynthesis>(host, PidCircuitBuilder::Instance());
        synthesis->SetDoc(&doc);
        chips = s_link.Root().Ref("IApplication", "Workspace").Ref("IWorkspace", "Chips");
        chip = chips.CallRef("IChips", "Add", {2}, {{"Name", "Target"}}, true); // a KV642R4
        Builder().SetTargetChipGuid(GetOrCreateTag(chip.Ref("IChip", "CustomProperties")));
        cams = chip.Ref("IChip", "Cams");
    }
    void TearDown() override {
        synthesis.reset();
        PidCircuitBuilder::Destroy();
        InstallMessageSink(nullptr);
    }
    PidCircuitBuilder& Builder() { return PidCircuitBuilder::Instance(); }
    PidSynthesis& S() { return *synthesis; }
    Kd20Object Cell(const char* name) {
        return chip.Ref("IChip", "IOCells").CallRef("IIOCells", "Item", {Variant(QString(name))});
    }
    Kd20Object CamNamed(const char* name) {
        return cams.CallRef("ICams", "Item", {Variant(QString(name))});
    }
    int CamCount() { return cams.Get("ICams", "Count").toInt(); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const MessageRequest& r : boxes.shown)
            t.push_back(r.text);
        return t;
    }
    // A wire from an IO cell of the chip to a CAM that is no part of the controller.
    void WireCellAway(const char* cell) {
        std::string none;
        const Kd20Object user =
            S().FindOrCreateCam(cams, none, "User", CamKind::GainHalf, 1.0, 1.0, true);
        Wire(ContactOf(Cell(cell), "Vout"), ContactOf(user, "In"));
    }

    static QProcess* s_kd20;
    static Kd20Connection s_link;
    TestHost host;
    RecordingMessageSink boxes;
    CPIDDoc doc;
    std::unique_ptr<PidSynthesis> synthesis;
    Kd20Object chips, chip, cams;
};

QProcess* SynthesisBusTest::s_kd20 = nullptr;
Kd20Connection SynthesisBusTest::s_link;

// Every name the synthesis uses exists on the library CAM that plays its kind.
TEST_F(SynthesisBusTest, TheToolsNamesReachTheLibrarysCams) {
    struct Row {
        CamKind kind;
        std::vector<std::pair<const char*, const char*>> choices;
        std::vector<const char*> parameters, contacts;
    } rows[] = {
        {CamKind::SumDiff,
         {{"in1", "Inverting"},
          {"in2", "Non-inverting"},
          {"in3", "Off"},
          {"in4", "Off"},
          {"in3", "Non-inverting"},
          {"outp", "Phase 1"}},
         {"G1", "G2", "G3", "G4"},
         {"Input1", "Input2", "Input3", "Input4", "Out"}},
        {CamKind::GainHalf, {{"pol", "Inverting"}, {"isp", "Phase 1"}}, {"G"}, {"In", "Out"}},
        {CamKind::Integrator, {{"isp", "Phase 1"}}, {"K"}, {"In", "Out"}},
        {CamKind::Voltage, {}, {}, {"Out"}},
        {CamKind::Hold, {}, {}, {"In", "Out"}},
        {CamKind::FilterBilinear, {}, {"Fo", "G"}, {"In", "Out"}},
        {CamKind::FilterBiquad, {}, {"Fo", "G"}, {"In", "Out"}},
    };
    std::string guid;
    double y = 2;
    for (const Row& r : rows) {
        SCOPED_TRACE(ToolCamTypeName(r.kind));
        guid.clear();
        const Kd20Object cam =
            S().FindOrCreateCam(cams, guid, ToolCamTypeName(r.kind), r.kind, 5.0, y += 2, true);
        ASSERT_FALSE(cam.IsNull());
        EXPECT_EQ(guid.size(), 36u);
        for (const auto& [option, choice] : r.choices) {
            S().SelectChoice(cam, r.kind, option, choice);
            EXPECT_TRUE(S().IsChoiceSelected(cam, r.kind, option, choice)) << option << choice;
        }
        for (const char* p : r.parameters)
            EXPECT_GT(S().Parameter(cam, r.kind, p).UpperLimit(), 0) << p;
        for (const char* c : r.contacts)
            EXPECT_FALSE(S().Contact(cam, r.kind, c).IsNull()) << c;
    }
    // The IO cells: input cells give "Out", output cells take "In", "mode", "Faa".
    EXPECT_FALSE(S().Contact(Cell("InputCell1"), CamKind::InputCell, "Out").IsNull());
    const Kd20Object out = Cell("OutputCell2");
    S().SetOutputCellMode(out);
    EXPECT_EQ(Choice(out, "Mode"), "Voltage");
    EXPECT_NEAR(Value(out, "Faa"), 76, 1e-9);
    EXPECT_FALSE(S().Contact(out, CamKind::OutputCell, "In").IsNull());
    // The integrator's K (1/us) is its unity-gain frequency Fu (kHz) times 2 pi / 1000.
    const Kd20Object integrator = CamNamed("Integrator");
    const CamParameter k = S().Parameter(integrator, CamKind::Integrator, "K");
    k.SetValue(0.001);
    EXPECT_NEAR(Value(integrator, "Fu"), 1000 * 0.001 / 6.283185307179586, 1e-3);
    EXPECT_NEAR(k.Realized(), Value(integrator, "Fu", "Realized") * 6.283185307179586 / 1000,
                1e-12);
}

TEST_F(SynthesisBusTest, FindOrCreateCamNamesUniquelyAndFindsByTagOnly) {
    std::string guid;
    const Kd20Object first =
        S().FindOrCreateCam(cams, guid, "PID Component 3", CamKind::Integrator, 8.8, 8.7, true);
    EXPECT_EQ(first.Get("ICam", "Name").toString(), "PID Component 3");
    const std::string firstTag = guid;
    // Found again by the tag, whatever its name now.
    first.Set("ICam", "Name", QString("Renamed"));
    EXPECT_EQ(
        S().FindOrCreateCam(cams, guid, "PID Component 3", CamKind::Integrator, 8.8, 8.7, true)
            .Path(),
        first.Path());
    EXPECT_EQ(guid, firstTag);
    // Base and "base 1" taken: "base 2".
    std::string a, b, c;
    S().FindOrCreateCam(cams, a, "PID Component 1", CamKind::Voltage, 3, 3, true);
    S().FindOrCreateCam(cams, b, "PID Component 1", CamKind::Voltage, 3, 5, true);
    EXPECT_EQ(MakeUniqueCamName(cams, "PID Component 1"), "PID Component 1 2");
    EXPECT_EQ(MakeUniqueCamName(cams, "PID Component 4"), "PID Component 4");
    EXPECT_TRUE(CamNameExists(cams, "PID Component 1 1"));
    // Deleted in KD20: the text is emptied; without create nothing is added.
    first.Call("ICam", "Delete");
    const int count = CamCount();
    EXPECT_TRUE(
        S().FindOrCreateCam(cams, guid, "PID Component 3", CamKind::Integrator, 8.8, 8.7, false)
            .IsNull());
    EXPECT_TRUE(guid.empty());
    EXPECT_EQ(CamCount(), count);
    // With create: a new CAM under the free name, with a new tag.
    guid = firstTag;
    const Kd20Object again =
        S().FindOrCreateCam(cams, guid, "PID Component 3", CamKind::Integrator, 8.8, 8.7, true);
    EXPECT_EQ(again.Get("ICam", "Name").toString(), "PID Component 3");
    EXPECT_NE(guid, firstTag);
    EXPECT_FALSE(guid.empty());
    // The chip by its tag; an unknown tag finds nothing.
    EXPECT_EQ(S().FindChipByGuid(Builder().TargetChipGuid()).Path(), chip.Path());
    EXPECT_TRUE(S().FindChipByGuid("no such tag").IsNull());
    EXPECT_EQ(S().FindCamByGuid(chip, guid).Path(), again.Path());
}

TEST_F(SynthesisBusTest, ClaimsFreeCellsAndWiresOnce) {
    std::string guid;
    WireCellAway("InputCell3");
    EXPECT_TRUE(S().ClaimFreeIOCell(chip, "InputCell3", "Out", guid).IsNull());
    EXPECT_TRUE(guid.empty());
    const Kd20Object free = S().ClaimFreeIOCell(chip, "InputCell2", "Out", guid);
    ASSERT_FALSE(free.IsNull());
    EXPECT_EQ(S().FindIOCellByGuid(chip, guid).Path(), free.Path());
    // An unknown cell is no cell (the failure is caught).
    std::string none;
    EXPECT_TRUE(S().ClaimFreeIOCell(chip, "InputCell9", "Out", none).IsNull());

    std::string g1, g2;
    const Kd20Object a = S().FindOrCreateCam(cams, g1, "A", CamKind::SumDiff, 3, 3, true);
    const Kd20Object b = S().FindOrCreateCam(cams, g2, "B", CamKind::Integrator, 9, 3, true);
    const Kd20Object out = S().Contact(a, CamKind::SumDiff, "Out");
    const Kd20Object in = S().Contact(b, CamKind::Integrator, "In");
    S().ConnectContacts(out, in, "n1", true);
    const QString name = MeshName(out); // KD20 numbers meshes of a taken name on
    EXPECT_TRUE(name.startsWith("n")) << name.toStdString();
    EXPECT_TRUE(Connected(out, in));
    // Already connected: nothing is renamed or disconnected.
    S().ConnectContacts(out, in, "other", true);
    EXPECT_EQ(MeshName(out), name);
    // The PV cell to the error stage's input 2.
    S().WireInputs(free, Cell("InputCell4"), a);
    EXPECT_EQ(MeshName(S().Contact(a, CamKind::SumDiff, "Input2")), "PV");
    EXPECT_EQ(MeshName(S().Contact(a, CamKind::SumDiff, "Input1")), "SP");
    // The document may leave the output cell alone: only the "n1" wire.
    doc.SetNoAutoUpdate(0, 0, 1);
    std::string g3;
    const Kd20Object hold = S().FindOrCreateCam(cams, g3, "H", CamKind::Hold, 12, 3, true);
    const Kd20Object outCell = Cell("OutputCell1");
    S().OptionChoice(outCell, CamKind::OutputCell, "Mode", "Filtered voltage")
        .Set("ICamOptionChoice", "Selected", true);
    S().SetOutputCellMode(outCell);
    EXPECT_EQ(Choice(outCell, "Mode"), "Filtered voltage");
    S().WireOutputPath(b, CamKind::Integrator, hold, CamKind::Hold, outCell);
    EXPECT_TRUE(MeshName(ContactOf(hold, "In")).startsWith("n"));
    EXPECT_TRUE(ContactOf(hold, "Out").Ref("IContact", "WireMesh").IsNull());
    doc.SetNoAutoUpdate(0, 0, 0);
    S().WireOutputPath(b, CamKind::Integrator, hold, CamKind::Hold, outCell);
    EXPECT_EQ(MeshName(ContactOf(outCell, "Vin")), "CV");
}

TEST_F(SynthesisBusTest, ClocksAndGainSplits) {
    S().SetChipClocks(chip);
    EXPECT_EQ(Builder().Values().RealizedClock, 100.0);
    const Kd20Object clocks = chip.Ref("IChip", "Clocks");
    EXPECT_EQ(clocks.CallRef("IChipClocks", "Item", {Variant(10)})
                  .Get("IChipClock", "Frequency")
                  .toDouble(),
              16000.0);
    // A dead cached clock is fetched again.
    Kd20Object dead(s_link.Service(), "/Application/NoSuchClock");
    EXPECT_FALSE(IsChipClockAlive(dead));
    EXPECT_TRUE(dead.IsNull());

    std::string g1, g2;
    const Kd20Object summer =
        S().FindOrCreateCam(cams, g1, "S", CamKind::SumDiff, 15.5, 10.2, true);
    const Kd20Object integrator =
        S().FindOrCreateCam(cams, g2, "I", CamKind::Integrator, 8.8, 8.7, true);
    const CamParameter k = S().Parameter(integrator, CamKind::Integrator, "K");
    const double hi = k.UpperLimit(), lo = k.LowerLimit();
    ASSERT_GT(hi, lo);
    // Above the integrator's limit: K at the limit, the summer takes ki / hi.
    S().SetIntegralGain(integrator, summer, 2, hi * 4);
    const RealizedValues& v = Builder().Values();
    EXPECT_EQ(Choice(summer, "in2"), "Subtracted");
    EXPECT_EQ(Choice(integrator, "isp"), "Phase 1");
    EXPECT_NEAR(v.IntegratorKHigh, hi, 1e-12);
    EXPECT_NEAR(v.IntegratorKRealized, hi, hi * 0.02);
    EXPECT_NEAR(Value(summer, "G2"), 4.0, 1e-9);
    EXPECT_NEAR(v.IntegralSumGRealized, 4.0, 0.1);
    // Exactly at a limit: the summer gain is 1.
    S().SetIntegralGain(integrator, summer, 2, lo);
    EXPECT_NEAR(Value(summer, "G2"), 1.0, 1e-12);
    // The derivative path: the summer takes clock * kd (100 * 0.25 = 25).
    std::string g3;
    const Kd20Object derivative =
        S().FindOrCreateCam(cams, g3, "D", CamKind::GainHalf, 9.3, 14.6, true);
    S().SetDerivativeGain(derivative, summer, 3, 0.25);
    EXPECT_EQ(Choice(summer, "in3"), "Added");
    EXPECT_NEAR(Value(summer, "G3"), 25, 1e-9);
    EXPECT_NEAR(Value(derivative, "Gain"), 1, 1e-12);
    EXPECT_NEAR(v.DerivativeSumGRealized, 25, 0.5);
    EXPECT_EQ(v.DerivativeSumGHigh, 100);
    // Above the summer's 100: the derivative stage takes the rest.
    S().SetDerivativeGain(derivative, summer, 3, 2.0);
    EXPECT_NEAR(Value(summer, "G3"), 100, 1e-9);
    EXPECT_NEAR(Value(derivative, "Gain"), 2, 1e-9);
    // The offset: -1.5 V inverting with 0.5.
    doc.SetOffsetCompensation(-1.5);
    S().SetOffsetCompensation(summer, 4);
    EXPECT_EQ(Choice(summer, "in4"), "Subtracted");
    EXPECT_NEAR(Value(summer, "G4"), 0.5, 1e-12);
    EXPECT_TRUE(boxes.shown.empty());
    // A cached parameter of a deleted CAM is dead and emptied.
    CamParameter cached = S().Parameter(derivative, CamKind::GainHalf, "G");
    EXPECT_TRUE(IsParameterAlive(cached));
    derivative.Call("ICam", "Delete");
    EXPECT_FALSE(IsParameterAlive(cached));
    EXPECT_TRUE(cached.IsNull());
}

} // namespace

namespace {

class BuildTest : public SynthesisBusTest {
protected:
    void Build() { S().Rebuild(Builder(), doc); }
    Kd20Object ErrorStage() { return S().FindCamByGuid(chip, Builder().Guids().ErrorStage); }
    void WireAllInputCellsAway() {
        for (const char* c : {"InputCell1", "InputCell2", "InputCell3", "InputCell4"})
            WireCellAway(c);
    }
};

class CountingObserver : public CircuitObserver {
public:
    void OnCircuitChanged() override { ++calls; }
    int calls = 0;
};

} // namespace

// The default design: the error stage with its inputs at their defaults, the
// set point on InputCell4 and the PV on InputCell3, wired; the scaling is
// applied on the first build although its settings sum to 0.
TEST_F(BuildTest, TheDefaultDesignBuildsTheErrorStageAndItsInputs) {
    CountingObserver observer;
    Builder().AddObserver(&observer);
    Build();
    EXPECT_TRUE(Texts().empty()) << Texts()[0];
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
    const Kd20Object stage = ErrorStage();
    ASSERT_FALSE(stage.IsNull());
    EXPECT_EQ(stage.Get("ICam", "Name").toString(), "PID Component 2");
    EXPECT_EQ(Choice(stage, "in1"), "Subtracted");
    EXPECT_EQ(Choice(stage, "in2"), "Added");
    EXPECT_EQ(Choice(stage, "in3"), "Not used");
    EXPECT_EQ(Choice(stage, "in4"), "Not used");
    EXPECT_EQ(Choice(stage, "outp"), "Phase 1");
    EXPECT_EQ(Value(stage, "G1"), 1.0);
    EXPECT_EQ(Value(stage, "G2"), 1.0);
    const Kd20Object sp = Cell("InputCell4"), pv = Cell("InputCell3");
    EXPECT_EQ(S().FindIOCellByGuid(chip, Builder().Guids().SetPointSource).Path(), sp.Path());
    EXPECT_EQ(S().FindIOCellByGuid(chip, Builder().Guids().PvInputCell).Path(), pv.Path());
    EXPECT_TRUE(Connected(ContactOf(sp, "Vout"), ContactOf(stage, "Input1")));
    EXPECT_TRUE(Connected(ContactOf(pv, "Vout"), ContactOf(stage, "Input2")));
    EXPECT_EQ(MeshName(ContactOf(stage, "Input1")), "SP");
    EXPECT_EQ(MeshName(ContactOf(stage, "Input2")), "PV");
    // Scaling off: the realised ranges are 0, in the builder and the document.
    EXPECT_TRUE(Builder().Scaling().Applied);
    EXPECT_EQ(Builder().Values().PvRealizedMin, 0);
    EXPECT_EQ(Builder().Values().SpRealizedMax, 0);
    EXPECT_EQ(doc.GetPvScaling().RealizedMin, 0);
    EXPECT_EQ(doc.GetSpScaling().RealizedMax, 0);
    EXPECT_EQ(Builder().Values().RealizedClock, 100);
    EXPECT_EQ(observer.calls, 1);

    // Rebuilt unchanged: the same objects; a change of the constants leaves
    // the scaled inputs alone (a gain set by hand stays).
    const int count = CamCount();
    const PidSavedGuids guids = Builder().Guids();
    S().Parameter(stage, CamKind::SumDiff, "G1").SetValue(2.0);
    doc.SetRequestedConstants(2, 1, 0.25);
    Build();
    EXPECT_EQ(CamCount(), count);
    EXPECT_EQ(Builder().Guids(), guids);
    EXPECT_EQ(Value(stage, "G1"), 2.0);
    EXPECT_EQ(observer.calls, 2);
    // Renamed in KD20, it is still found by its tag.
    stage.Set("ICam", "Name", QString("Error"));
    Build();
    EXPECT_EQ(CamCount(), count);
    Builder().RemoveObserver(&observer);
}

// PV 0 .. 2 V scaled to -1 .. 1 V: gain 1, a level shift of +1 V from a
// "PV Level Shift" reference on input 3 (subtracted, 1/3); the realised range
// -1 .. 1 V. Scaling off again removes the shift.
TEST_F(BuildTest, AnOffCentreRangeGetsALevelShift) {
    InputScaling pv;
    pv.Enabled = 1;
    pv.RangeMin = 0;
    pv.RangeMax = 2;
    pv.ScaleMin = -1;
    pv.ScaleMax = 1;
    doc.SetPvScaling(pv);
    Build();
    EXPECT_TRUE(Texts().empty()) << Texts()[0];
    const Kd20Object stage = ErrorStage();
    EXPECT_EQ(Value(stage, "G2"), 1.0);
    EXPECT_EQ(Choice(stage, "in3"), "Subtracted");
    EXPECT_NEAR(Value(stage, "G3"), 1.0 / 3, 1e-12);
    const Kd20Object shift = S().FindCamByGuid(chip, Builder().Guids().FirstLevelShift);
    ASSERT_FALSE(shift.IsNull());
    EXPECT_EQ(shift.Get("ICam", "Name").toString(), "PV Level Shift");
    EXPECT_TRUE(Connected(ContactOf(shift, "Out"), ContactOf(stage, "Input3")));
    EXPECT_EQ(doc.GetPvScaling().RealizedMin, -1);
    EXPECT_EQ(doc.GetPvScaling().RealizedMax, 1);
    EXPECT_EQ(Builder().Values().PvRealizedMax, 1);

    // The error stage deleted in KD20 comes back scaled, with its shift wired.
    stage.Call("ICam", "Delete");
    Build();
    const Kd20Object again = ErrorStage();
    ASSERT_FALSE(again.IsNull());
    EXPECT_NE(again.Path(), stage.Path());
    EXPECT_EQ(Choice(again, "in3"), "Subtracted");
    EXPECT_NEAR(Value(again, "G3"), 1.0 / 3, 1e-12);
    const Kd20Object shift2 = S().FindCamByGuid(chip, Builder().Guids().FirstLevelShift);
    ASSERT_FALSE(shift2.IsNull());
    EXPECT_TRUE(Connected(ContactOf(shift2, "Out"), ContactOf(again, "Input3")));

    pv.Enabled = 0;
    doc.SetPvScaling(pv);
    const int count = CamCount();
    Build();
    EXPECT_EQ(CamCount(), count - 1);
    EXPECT_TRUE(Builder().Guids().FirstLevelShift.empty());
    EXPECT_EQ(Choice(again, "in3"), "Not used");
    EXPECT_EQ(doc.GetPvScaling().RealizedMin, 0);
}

TEST_F(BuildTest, ARangeOutsideTheLimitsIsToldOnEveryBuild) {
    InputScaling pv;
    pv.Enabled = 1;
    pv.RangeMin = -4.5;
    doc.SetPvScaling(pv);
    Build();
    const std::string text = "Please input a value for PV Input Range Min that is equal to -4.0V "
                             "or greater, but less than PV Input Range Max.";
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], text);
    EXPECT_FALSE(Builder().Scaling().Applied);
    EXPECT_EQ(doc.GetPvScaling().RealizedMin, -3.3); // not written
    // The build went on: the inputs are wired.
    EXPECT_FALSE(S().FindIOCellByGuid(chip, Builder().Guids().PvInputCell).IsNull());
    Build();
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[1], text);
    // SP: an empty requested chip range.
    pv.RangeMin = -3.3;
    doc.SetPvScaling(pv);
    InputScaling sp;
    sp.Enabled = 1;
    sp.ScaleMin = sp.ScaleMax = 1;
    doc.SetSpScaling(sp);
    Build();
    ASSERT_EQ(Texts().size(), 3u);
    EXPECT_EQ(Texts()[2], "Please input values for SP Requested Chip Range Min and Max such that "
                          "SP Requested Chip Range Min is less than SP Requested Chip Range Max.");
}

// An internal set point of -1.5 V: the "SP" reference, input 1 added with 0.5.
// Back to an external set point: the reference goes, a cell is claimed and
// input 1 is scaled again (gain 1), although the scaling settings are unchanged.
TEST_F(BuildTest, InternalAndExternalSetPoint) {
    doc.SetSetPoint(1, -1.5);
    Build();
    EXPECT_TRUE(Texts().empty()) << Texts()[0];
    const Kd20Object stage = ErrorStage();
    const Kd20Object source = S().FindCamByGuid(chip, Builder().Guids().SetPointSource);
    ASSERT_FALSE(source.IsNull());
    EXPECT_EQ(source.Get("ICam", "Name").toString(), "SP");
    EXPECT_EQ(Choice(stage, "in1"), "Added");
    EXPECT_NEAR(Value(stage, "G1"), 0.5, 1e-12);
    EXPECT_TRUE(Connected(ContactOf(source, "Out"), ContactOf(stage, "Input1")));
    // The PV takes InputCell3; no cell is the set point's.
    EXPECT_EQ(S().FindIOCellByGuid(chip, Builder().Guids().PvInputCell).Path(),
              Cell("InputCell3").Path());
    const int count = CamCount();

    doc.SetSetPoint(0, -1.5);
    Build();
    EXPECT_TRUE(Texts().empty()) << Texts()[0];
    EXPECT_EQ(CamCount(), count - 1);
    const Kd20Object cell = S().FindIOCellByGuid(chip, Builder().Guids().SetPointSource);
    EXPECT_EQ(cell.Path(), Cell("InputCell4").Path());
    EXPECT_EQ(Choice(stage, "in1"), "Subtracted");
    EXPECT_EQ(Value(stage, "G1"), 1.0);
    EXPECT_TRUE(Connected(ContactOf(cell, "Vout"), ContactOf(stage, "Input1")));

    // Internal again: the cell is let go.
    doc.SetSetPoint(1, 1.5);
    Build();
    EXPECT_TRUE(ContactOf(Cell("InputCell4"), "Vout").Ref("IContact", "WireMesh").IsNull());
    EXPECT_EQ(Choice(stage, "in1"), "Subtracted");
    EXPECT_NEAR(Value(stage, "G1"), 0.5, 1e-12);
}

// Every input cell wired by the user: the set point finds none, the chip is
// restored (the error stage deleted) and nothing is asked of the deleted stage.
TEST_F(BuildTest, NoFreeInputCellRestoresTheChip) {
    WireAllInputCellsAway();
    Build();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "KorvanePID could not find an available input cell for the set point.\n"
                          "The PID controller cannot be implemented in the selected chip.\n\n"
                          "KorvanePID will restore the chip to its original state.");
    EXPECT_EQ(boxes.shown[0].type, unsigned(kMbOk | kMbIconStop));
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
    EXPECT_EQ(host.circuitOptions, 1);
    EXPECT_TRUE(ErrorStage().IsNull());
    // An internal set point: the PV finds none; its GUID text stays empty.
    doc.SetSetPoint(1, 0.5);
    Build();
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[1], "KorvanePID could not find an available input cell for the PV.\n"
                          "The PID controller cannot be implemented in the selected chip.\n\n"
                          "KorvanePID will restore the chip to its original state.");
    EXPECT_TRUE(Builder().Guids().PvInputCell.empty());
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
}

// Input cells 1 to 3 wired: the set point takes InputCell4, and the PV, on a
// first build, must not take the set point's cell: it finds none and its GUID
// text does not keep the set point's tag.
TEST_F(BuildTest, ThePvNeverTakesTheSetPointsCell) {
    for (const char* c : {"InputCell1", "InputCell2", "InputCell3"})
        WireCellAway(c);
    Build();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find("input cell for the PV"), std::string::npos);
    EXPECT_TRUE(Builder().Guids().PvInputCell.empty());
    EXPECT_EQ(S().FindIOCellByGuid(chip, Builder().Guids().SetPointSource).Path(),
              Cell("InputCell4").Path());
}

TEST_F(BuildTest, AMissingTargetChipIsAskedFor) {
    const PidSavedGuids none;
    std::string tag = Builder().TargetChipGuid();
    Builder().SetTargetChipGuid({});
    Build();
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0], "Please select or create a target chip for the controller.");
    EXPECT_EQ(S().TargetChipType(Builder()), -1);
    Builder().SetTargetChipGuid(tag);
    EXPECT_EQ(S().TargetChipType(Builder()), 2);
    Build();
    const int count = CamCount();
    // Deleted in KD20: told once, the text emptied, nothing touched.
    chip.Call("IChip", "Delete");
    Build();
    ASSERT_EQ(host.requests.size(), 2u);
    EXPECT_EQ(host.requests[1], "Could not locate the last known target chip for this "
                                "controller.\nPlease select a new target chip.");
    EXPECT_TRUE(Builder().TargetChipGuid().empty());
    EXPECT_EQ(S().TargetChipType(Builder()), -1);
    EXPECT_GT(count, 0);
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
    // Without the main window shown, nothing is built.
    host.visible = false;
    Builder().SetTargetChipGuid(tag);
    Build();
    EXPECT_EQ(host.requests.size(), 2u);
}

// A call that fails while the target chip is looked for: "Problem acquiring
// target chip:", shown only when the build asks (not for the chip type), and
// nothing is built.
TEST_F(BuildTest, AFailureWhileLookingForTheTargetChipIsReported) {
    host.brokenRoot = true;
    EXPECT_EQ(S().TargetChipType(Builder()), -1);
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
    Build();
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].rfind("Problem acquiring target chip: ", 0), 0u) << host.errors[0];
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(CamCount(), 0);
    EXPECT_FALSE(Builder().TargetChipGuid().empty()); // the target is kept
}

// A chip without room for the error stage: the resource text, the restore.
TEST_F(BuildTest, AFullChipIsRestored) {
    std::string none;
    bool full = false;
    for (int i = 0; i < 40 && !full; ++i) {
        try {
            none.clear();
            S().FindOrCreateCam(cams, none, "Filler", CamKind::FilterBiquad, 1.0 + i, 20.0, true);
        } catch (const Kd20Error& e) {
            ASSERT_TRUE(e.Text().contains("Not enough resources")) << e.Text().toStdString();
            full = true;
        }
    }
    ASSERT_TRUE(full);
    const int count = CamCount();
    Build();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], std::string(PidSynthesis::NotEnoughResourcesText()) +
                              "\n\nKorvanePID will restore the chip to its original state.");
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
    EXPECT_EQ(host.circuitOptions, 1);
    EXPECT_EQ(CamCount(), count);
}

// The input scaling's rows: the error stage's inputs and gains, the level
// shifts made, and the realised ranges written back.
TEST_F(BuildTest, InputScalingCases) {
    struct Side {
        int enabled, invert;
        double rangeMin, rangeMax, scaleMin, scaleMax;
    };
    struct Row {
        const char* name;
        Side pv, sp;
        const char *in1, *in2, *in3;
        double g1, g2, g3;
        const char* shiftName; // the first level shift, or null
        double pvMin, pvMax, spMin, spMax;
    } rows[] = {
        {"unscaled full range",
         {1, 0, -4, 4, -4, 4},
         {0, 0, -3.3, 3.3, -3.3, 3.3},
         "Subtracted",
         "Added",
         "Not used",
         1,
         1,
         0,
         nullptr,
         -4,
         4,
         0,
         0},
        {"inverted PV halved",
         {1, 1, -2, 2, -1, 1},
         {0, 0, -3.3, 3.3, -3.3, 3.3},
         "Subtracted",
         "Subtracted",
         "Not used",
         1,
         0.5,
         0,
         nullptr,
         -1,
         1,
         0,
         0},
        {"PV and SP shifts cancel",
         {1, 0, 0, 2, -1, 1},
         {1, 0, 0, 2, -1, 1},
         "Subtracted",
         "Added",
         "Not used",
         1,
         1,
         0,
         nullptr,
         -1,
         1,
         -1,
         1},
        {"PV and SP shifted together",
         {1, 0, 0, 2, -1, 1},
         {1, 0, 0, 2, -0.5, 1.5},
         "Subtracted",
         "Added",
         "Subtracted",
         1,
         1,
         0.5 / 3,
         "PV and SP Level Shift",
         -1,
         1,
         -0.5,
         1.5},
        {"SP doubled and shifted",
         {0, 0, -3.3, 3.3, -3.3, 3.3},
         {1, 0, 0, 1, 0, 2},
         "Subtracted",
         "Added",
         "Subtracted",
         2,
         1,
         0.5 / 3,
         "SP Level Shift",
         0,
         0,
         0,
         2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto scaling = [](const Side& s) {
            InputScaling x;
            x.Enabled = s.enabled;
            x.Invert = s.invert;
            x.RangeMin = s.rangeMin;
            x.RangeMax = s.rangeMax;
            x.ScaleMin = s.scaleMin;
            x.ScaleMax = s.scaleMax;
            return x;
        };
        doc.SetPvScaling(scaling(r.pv));
        doc.SetSpScaling(scaling(r.sp));
        Build();
        EXPECT_TRUE(Texts().empty()) << Texts()[0];
        const Kd20Object stage = ErrorStage();
        EXPECT_EQ(Choice(stage, "in1"), r.in1);
        EXPECT_EQ(Choice(stage, "in2"), r.in2);
        EXPECT_EQ(Choice(stage, "in3"), r.in3);
        EXPECT_EQ(Choice(stage, "in4"), "Not used");
        EXPECT_NEAR(Value(stage, "G1"), r.g1, 1e-12);
        EXPECT_NEAR(Value(stage, "G2"), r.g2, 1e-12);
        if (r.g3 != 0) {
            EXPECT_NEAR(Value(stage, "G3"), r.g3, 1e-12);
        }
        const Kd20Object shift = S().FindCamByGuid(chip, Builder().Guids().FirstLevelShift);
        if (r.shiftName) {
            ASSERT_FALSE(shift.IsNull());
            EXPECT_EQ(shift.Get("ICam", "Name").toString(), r.shiftName);
        } else {
            EXPECT_TRUE(shift.IsNull());
        }
        // The library realises gains to four decimals: the ranges within 1 mV.
        EXPECT_NEAR(doc.GetPvScaling().RealizedMin, r.pvMin, 1e-3);
        EXPECT_NEAR(doc.GetPvScaling().RealizedMax, r.pvMax, 1e-3);
        EXPECT_NEAR(doc.GetSpScaling().RealizedMin, r.spMin, 1e-3);
        EXPECT_NEAR(doc.GetSpScaling().RealizedMax, r.spMax, 1e-3);
        EXPECT_EQ(Builder().Values().SpRealizedMax, doc.GetSpScaling().RealizedMax);
        boxes.shown.clear();
    }
}

// Shifts too small for the gain's lower limit (0.01): the combined shift is
// set at the limit and wired ("PV and SP Level Shift" on input 3), then the PV
// shift takes input 4 ("PV Level Shift"), and the SP shift finds no input left.
// The realised ranges carry the realised shifts. Both level-shift sources
// deleted by hand keep their slots: the next shift has no source to take.
TEST_F(BuildTest, ClampedLevelShiftsFallBackToSeparateInputs) {
    InputScaling pv, sp;
    pv.Enabled = sp.Enabled = 1;
    pv.RangeMin = sp.RangeMin = -1;
    pv.RangeMax = sp.RangeMax = 1;
    pv.ScaleMin = -0.98; // PV shift 0.02, negated: -0.02
    pv.ScaleMax = 1.02;
    sp.ScaleMin = -0.99; // SP shift 0.01
    sp.ScaleMax = 1.01;
    doc.SetPvScaling(pv);
    doc.SetSpScaling(sp);
    Build();
    EXPECT_EQ(Texts(), std::vector<std::string>{"There are no inputs available on the error "
                                                "stage for input level shifters"});
    const Kd20Object stage = ErrorStage();
    EXPECT_EQ(Choice(stage, "in3"), "Added"); // a negative shift
    EXPECT_EQ(Choice(stage, "in4"), "Added");
    EXPECT_NEAR(Value(stage, "G3"), 0.01, 1e-12);
    EXPECT_NEAR(Value(stage, "G4"), 0.01, 1e-12);
    const Kd20Object first = S().FindCamByGuid(chip, Builder().Guids().FirstLevelShift);
    const Kd20Object second = S().FindCamByGuid(chip, Builder().Guids().SecondLevelShift);
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    EXPECT_EQ(first.Get("ICam", "Name").toString(), "PV and SP Level Shift");
    EXPECT_EQ(second.Get("ICam", "Name").toString(), "PV Level Shift");
    EXPECT_TRUE(Connected(ContactOf(first, "Out"), ContactOf(stage, "Input3")));
    EXPECT_TRUE(Connected(ContactOf(second, "Out"), ContactOf(stage, "Input4")));
    // The PV's realised shift is 0.01 x -1 x 3 = -0.03 (moving its range up by
    // 0.03); the SP's keeps that value, its own shift having found no input.
    const double r = Value(stage, "G4", "Realized") * -3;
    EXPECT_NEAR(r, -0.03, 1e-4);
    EXPECT_EQ(doc.GetPvScaling().RealizedMin, RoundToThreeDigits(-r - 1));
    EXPECT_EQ(doc.GetPvScaling().RealizedMax, RoundToThreeDigits(-r + 1));
    EXPECT_EQ(doc.GetSpScaling().RealizedMin, RoundToThreeDigits(r - 1));
    EXPECT_EQ(doc.GetSpScaling().RealizedMax, RoundToThreeDigits(r + 1));

    first.Call("ICam", "Delete");
    second.Call("ICam", "Delete");
    boxes.shown.clear();
    sp.Enabled = 0;
    pv.ScaleMin = -0.5;
    pv.ScaleMax = 1.5; // a PV shift of -0.5 alone
    doc.SetPvScaling(pv);
    doc.SetSpScaling(sp);
    const int count = CamCount();
    Build();
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"There is a problem implementing a VS for input level shift"});
    EXPECT_EQ(CamCount(), count);
    EXPECT_EQ(Choice(stage, "in3"), "Added");
    EXPECT_NEAR(Value(stage, "G3"), 0.5 / 3, 1e-12);
    EXPECT_EQ(MeshName(ContactOf(stage, "Input3")), "");
}

// Input cells 3 and 2 wired by the user: the PV takes InputCell1, an
// external set point InputCell4.
TEST_F(BuildTest, TheInputsTakeTheFreeCells) {
    WireCellAway("InputCell3");
    WireCellAway("InputCell2");
    Build();
    EXPECT_TRUE(Texts().empty()) << Texts()[0];
    EXPECT_EQ(S().FindIOCellByGuid(chip, Builder().Guids().PvInputCell).Path(),
              Cell("InputCell1").Path());
    EXPECT_EQ(S().FindIOCellByGuid(chip, Builder().Guids().SetPointSource).Path(),
              Cell("InputCell4").Path());
}
