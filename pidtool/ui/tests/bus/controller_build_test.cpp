// KorvanePID builds its controller in a KD20 started for automation inside the
// test's own session bus: the tool attaches to it as when KD20 starts it, a
// design is rebuilt through the synthesis the program installs, and the test
// reads back from KD20 the CAMs, their options and parameters and the wires.
//
// KD20 answers in its library's terms: the tool's "SumDiff" is the module
// "Sum", whose inputs are "Subtracted" (the tool's "Inverting"), "Added"
// ("Non-inverting") or "Not used" ("Off"); the integrator's "K" (1/us) is its
// unity-gain frequency "Fu" (kHz); a "GainHalf" is a "GainHalfCycle" with its
// gain "Gain"; the filters' "Fo" is "Fc" (first order) or "F0" (biquad).
#include "configdata/testing/BoardEmulator.h"
#include "pidtool/CamDialect.h"
#include "pidtool/synthesis/PidSynthesis.h"
#include "pidtool/synthesis/tests/Kd20ReadBack.h"
#include "pidtool/ui/DesignPages.h"
#include "pidtool/ui/tests/bus/Kd20TestHarness.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "platform/IniFile.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <set>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The integrator's K (1/us) of a unity-gain frequency in kHz.
double KOfFu(double fu) {
    return fu * 2 * kPi / 1000;
}

const std::string kRestore = "\n\nKorvanePID will restore the chip to its original state.";

class ControllerBuildTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(StartKd20(Kd20Environment()).isEmpty());
        StartTool(QString::number(kd20->processId()));
        ASSERT_TRUE(DesignerLink::Instance().IsConnected());
        chip = AddTargetChip("Target", 0); // a KV641R4
        PidCircuitBuilder::Instance().SetTargetChipGuid(
            GetOrCreateTag(chip.Ref("IChip", "CustomProperties")));
        cams = chip.Ref("IChip", "Cams");
        feedback.ClearRecords();
    }

    // The environment KD20 is started in (after the profile was wiped).
    virtual QProcessEnvironment Kd20Environment() {
        return QProcessEnvironment::systemEnvironment();
    }

    CPIDDoc& Doc() { return app->Host().Doc(); }
    // What the main view does after an edit of the design.
    void Build() { PidCircuitBuilder::Instance().Rebuild(Doc()); }
    Kd20Object Cam(const char* name) {
        return cams.CallRef("ICams", "Item", {Variant(QString(name))});
    }
    Kd20Object Cell(const char* name) {
        return chip.Ref("IChip", "IOCells").CallRef("IIOCells", "Item", {Variant(QString(name))});
    }
    // The names of the chip's CAMs, and the module each is made of.
    std::map<std::string, std::string> CamTypes() {
        std::map<std::string, std::string> types;
        for (const Kd20Object& cam : cams.Items("ICams"))
            types[cam.Get("ICam", "Name").toString().toStdString()] =
                cam.Ref("ICam", "CamType").Get("ICamType", "Name").toString().toStdString();
        return types;
    }
    // Fills the chip with CAMs of the user's of that module until KD20 refuses
    // one for lack of resources; the module of each CAM added, by its name.
    std::map<std::string, std::string> FillChip(const char* module) {
        std::map<std::string, std::string> names;
        for (int i = 0; i < 60; ++i) {
            const std::string name = std::string(module) + " filler " + std::to_string(i);
            try {
                cams.CallRef("ICams", "Add", {Variant("KorvaneZephan\\" + QString(module))},
                             {{"Name", QString::fromStdString(name)}}, true);
            } catch (const Kd20Error& e) {
                EXPECT_TRUE(e.Text().contains("Not enough resources")) << e.Text().toStdString();
                return names;
            }
            names[name] = module;
        }
        ADD_FAILURE() << "the chip never filled up";
        return names;
    }
    // A CAM of the user's on the chip, not part of the controller.
    Kd20Object UserCam(const char* name) {
        return cams.CallRef("ICams", "Add", {Variant(QString("KorvaneZephan\\GainInv"))},
                            {{"Name", QString(name)}}, true);
    }

    // Everything the tool may have touched: for every CAM and IO cell of the
    // chip, its object, name and tag, each option's choice, each parameter's
    // value and the wire mesh of each contact.
    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> s;
        QList<Kd20Object> all = cams.Items("ICams");
        all += chip.Ref("IChip", "IOCells").Items("IIOCells");
        for (const Kd20Object& cam : all) {
            const QString i = Iface(cam);
            const std::string name = cam.Get(i, "Name").toString().toStdString();
            s[name] =
                cam.Path().toStdString() + " " + PropertyOf(cam, "KorvanePID_Guid").toStdString();
            for (const Kd20Object& o : cam.Ref(i, "Options").Items("ICamOptions"))
                s[name + " " + o.Get("ICamOption", "Name").toString().toStdString()] =
                    o.Get("ICamOption", "SelectedChoice").toString().toStdString();
            for (const Kd20Object& p : cam.Ref(i, "Parameters").Items("ICamParameters"))
                s[name + " " + p.Get("ICamParameter", "Name").toString().toStdString()] =
                    std::to_string(p.Get("ICamParameter", "Value").toDouble());
            for (const Kd20Object& c : cam.Ref(i, "Contacts").Items("IContacts"))
                s[name + " " + c.Get("IContact", "Name").toString().toStdString()] =
                    c.Ref("IContact", "WireMesh").Path().toStdString();
        }
        return s;
    }
    static std::set<std::string> Changed(const std::map<std::string, std::string>& a,
                                         const std::map<std::string, std::string>& b) {
        std::set<std::string> keys;
        for (const auto& [k, v] : a)
            if (!b.count(k) || b.at(k) != v)
                keys.insert(k);
        for (const auto& [k, v] : b)
            if (!a.count(k))
                keys.insert(k);
        return keys;
    }

    Kd20Object chip, cams;
};

} // namespace

// A new design is a PID controller with a sample-and-hold at its output.
TEST_F(ControllerBuildTest, TheDefaultDesignIsAPidController) {
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    const std::map<std::string, std::string> types = {
        {"PID Component 1", "Sum"},        {"PID Component 2", "Sum"},
        {"PID Component 3", "Integrator"}, {"PID Component 4", "GainHalfCycle"},
        {"Sample and Hold", "TrackHold"},
    };
    EXPECT_EQ(CamTypes(), types);
    const Kd20Object sum = Cam("PID Component 1"), error = Cam("PID Component 2"),
                     integrator = Cam("PID Component 3"), derivative = Cam("PID Component 4"),
                     hold = Cam("Sample and Hold");
    const PidSavedGuids& g = PidCircuitBuilder::Instance().Guids();
    EXPECT_EQ(PropertyOf(sum, "KorvanePID_Guid").toStdString(), g.SummingStage);
    EXPECT_EQ(PropertyOf(integrator, "KorvanePID_Guid").toStdString(), g.Integrator);
    EXPECT_EQ(PropertyOf(derivative, "KorvanePID_Guid").toStdString(), g.DerivativeStage);
    EXPECT_EQ(PropertyOf(hold, "KorvanePID_Guid").toStdString(), g.Hold);
    EXPECT_FALSE(g.Hold.empty());
    EXPECT_TRUE(g.OutputFilter.empty());
    EXPECT_EQ(PropertyOf(sum, "KorvanePID_CamType"), "SumDiff");

    // The branches on successive inputs: error stage 1, integrator 2,
    // derivative stage 3; input 4 unused.
    EXPECT_TRUE(Connected(ContactOf(error, "Out"), ContactOf(sum, "Input1")));
    EXPECT_TRUE(Connected(ContactOf(integrator, "Out"), ContactOf(sum, "Input2")));
    EXPECT_TRUE(Connected(ContactOf(derivative, "Out"), ContactOf(sum, "Input3")));
    EXPECT_TRUE(Connected(ContactOf(error, "Out"), ContactOf(integrator, "In")));
    EXPECT_TRUE(Connected(ContactOf(error, "Out"), ContactOf(derivative, "In")));
    // Every inner wire is asked to be "n1"; KD20 keeps mesh names unique, so
    // only the first one drawn (the output path's) has it.
    EXPECT_EQ(MeshName(ContactOf(hold, "In")), "n1");
    EXPECT_EQ(MeshName(ContactOf(error, "Out")), "n2");
    EXPECT_EQ(MeshName(ContactOf(sum, "Input4")), "");
    EXPECT_EQ(Choice(sum, "in1"), "Subtracted");
    EXPECT_EQ(Choice(sum, "in2"), "Subtracted");
    EXPECT_EQ(Choice(sum, "in3"), "Added");
    EXPECT_EQ(Choice(sum, "in4"), "Not used");
    EXPECT_EQ(Choice(integrator, "isp"), "Phase 1");
    EXPECT_EQ(Choice(derivative, "isp"), "Phase 1");

    // P = 1 and D = 0.25 ms at 100 kHz: the proportional input carries
    // 1 + 100 x 0.25 = 26, the derivative input 25 (the stage's gain 1).
    const RealizedValues& v = PidCircuitBuilder::Instance().Values();
    EXPECT_DOUBLE_EQ(v.RealizedClock, 100);
    EXPECT_DOUBLE_EQ(Value(sum, "G1"), 26);
    EXPECT_DOUBLE_EQ(v.ProportionalSumGRealized, Value(sum, "G1", "Realized"));
    EXPECT_DOUBLE_EQ(v.ProportionalSumGHigh, 100);
    EXPECT_DOUBLE_EQ(Value(sum, "G3"), 25);
    EXPECT_DOUBLE_EQ(Value(derivative, "Gain"), 1);
    // I = 1 1/us is above what the integrator reaches at 100 kHz: it takes its
    // upper limit, the summing input the rest.
    const double fuHigh = Value(integrator, "Fu", "UpperLimit");
    EXPECT_NEAR(Value(integrator, "Fu"), fuHigh, 1e-9);
    EXPECT_NEAR(Value(sum, "G2"), 1 / KOfFu(fuHigh), 1e-9);
    EXPECT_NEAR(v.IntegratorKHigh, KOfFu(fuHigh), 1e-12);

    // The output path: summing stage, hold, output cell 2 in voltage mode.
    const Kd20Object out = Cell("OutputCell2");
    EXPECT_TRUE(Connected(ContactOf(sum, "Out"), ContactOf(hold, "In")));
    EXPECT_TRUE(Connected(ContactOf(hold, "Out"), ContactOf(out, "Vin")));
    EXPECT_EQ(MeshName(ContactOf(out, "Vin")), "CV");
    EXPECT_EQ(Choice(out, "Mode"), "Voltage");
    EXPECT_DOUBLE_EQ(Value(out, "Faa"), 76);
    EXPECT_EQ(PropertyOf(out, "KorvanePID_Guid").toStdString(), g.OutputCell);
    EXPECT_EQ(MeshName(ContactOf(Cell("OutputCell1"), "Vin")), "");
}

// A PI controller with its constants within what the chip realises: the
// integrator takes Ki itself, and inputs 3 and 4 stay unused.
TEST_F(ControllerBuildTest, APiControllerAsDesigned) {
    Doc().SetControllerType(1);
    Doc().SetRequestedConstants(2, 0.05, 0.25);
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    const std::map<std::string, std::string> types = {
        {"PID Component 1", "Sum"},
        {"PID Component 2", "Sum"},
        {"PID Component 3", "Integrator"},
        {"Sample and Hold", "TrackHold"},
    };
    EXPECT_EQ(CamTypes(), types);
    const Kd20Object sum = Cam("PID Component 1"), integrator = Cam("PID Component 3");
    EXPECT_TRUE(PidCircuitBuilder::Instance().Guids().DerivativeStage.empty());
    EXPECT_DOUBLE_EQ(Value(sum, "G1"), 2); // no derivative share
    EXPECT_NEAR(Value(integrator, "Fu"), 0.05 * 1000 / (2 * kPi), 1e-9);
    EXPECT_DOUBLE_EQ(Value(sum, "G2"), 1);
    EXPECT_EQ(Choice(sum, "in3"), "Not used");
    EXPECT_EQ(Choice(sum, "in4"), "Not used");
    EXPECT_TRUE(Connected(ContactOf(integrator, "Out"), ContactOf(sum, "Input2")));
    const RealizedValues& v = PidCircuitBuilder::Instance().Values();
    EXPECT_NEAR(v.IntegratorKRealized * v.IntegralSumGRealized, 0.05, 0.05 * 0.01);
    EXPECT_DOUBLE_EQ(v.ProportionalSumGRealized, Value(sum, "G1", "Realized"));
}

// A designed PID controller, then one constant changed at a time: the rebuild
// reuses every element and changes only the gains that carry that constant.
TEST_F(ControllerBuildTest, ChangingAGainChangesOnlyItsParameters) {
    Doc().SetRequestedConstants(3, 0.02, 0.1);
    Build();
    ASSERT_TRUE(Boxes().empty()) << Boxes()[0];
    const Kd20Object sum = Cam("PID Component 1"), integrator = Cam("PID Component 3");
    EXPECT_DOUBLE_EQ(Value(sum, "G1"), 13); // 3 + 100 x 0.1
    EXPECT_DOUBLE_EQ(Value(sum, "G3"), 10);
    EXPECT_NEAR(Value(integrator, "Fu"), 0.02 * 1000 / (2 * kPi), 1e-9);
    const auto first = Snapshot();

    Build(); // nothing changed: nothing changes
    EXPECT_EQ(Changed(first, Snapshot()), std::set<std::string>{});

    Doc().SetRequestedConstants(4, 0.02, 0.1);
    Build();
    const auto second = Snapshot();
    EXPECT_EQ(Changed(first, second), std::set<std::string>{"PID Component 1 G1"});
    EXPECT_DOUBLE_EQ(Value(sum, "G1"), 14);

    Doc().SetRequestedConstants(4, 0.03, 0.1);
    Build();
    const auto third = Snapshot();
    EXPECT_EQ(Changed(second, third), std::set<std::string>{"PID Component 3 Fu"});

    // D carries into both the proportional and the derivative input.
    Doc().SetRequestedConstants(4, 0.03, 0.2);
    Build();
    EXPECT_EQ(Changed(third, Snapshot()),
              (std::set<std::string>{"PID Component 1 G1", "PID Component 1 G3"}));
    EXPECT_DOUBLE_EQ(Value(sum, "G1"), 24);
    EXPECT_DOUBLE_EQ(Value(sum, "G3"), 20);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
}

// A P controller sums on a half-cycle gain; made a PI, that stage is replaced
// by a four-input one under the same name, and the integrator joins.
TEST_F(ControllerBuildTest, APControllerBecomesAPiController) {
    Doc().SetControllerType(0);
    Doc().SetRequestedConstants(5, 1, 0.25);
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    const std::map<std::string, std::string> pTypes = {
        {"PID Component 1", "GainHalfCycle"},
        {"PID Component 2", "Sum"},
        {"Sample and Hold", "TrackHold"},
    };
    EXPECT_EQ(CamTypes(), pTypes);
    const Kd20Object half = Cam("PID Component 1");
    EXPECT_EQ(PropertyOf(half, "KorvanePID_CamType"), "GainHalf");
    EXPECT_EQ(Choice(half, "pol"), "Inverting");
    EXPECT_EQ(Choice(half, "isp"), "Phase 1");
    EXPECT_DOUBLE_EQ(Value(half, "Gain"), 5);
    EXPECT_TRUE(Connected(ContactOf(Cam("PID Component 2"), "Out"), ContactOf(half, "In")));
    EXPECT_TRUE(Connected(ContactOf(half, "Out"), ContactOf(Cam("Sample and Hold"), "In")));

    Doc().SetControllerType(1);
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    const Kd20Object sum = Cam("PID Component 1");
    EXPECT_NE(sum.Path(), half.Path());
    EXPECT_EQ(PropertyOf(sum, "KorvanePID_CamType"), "SumDiff");
    EXPECT_EQ(CamTypes().at("PID Component 1"), "Sum");
    EXPECT_EQ(CamTypes().count("PID Component 3"), 1u);
    EXPECT_TRUE(Connected(ContactOf(sum, "Out"), ContactOf(Cam("Sample and Hold"), "In")));
    EXPECT_DOUBLE_EQ(Value(sum, "G1"), 5);

    // With an offset the branch takes the next input: the offset source on
    // input 3, non-inverting with a third of the offset.
    Doc().SetOffsetCompensation(0.5);
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(CamTypes().at("Offset"), "VoltageSource");
    EXPECT_TRUE(Connected(ContactOf(Cam("Offset"), "Out"), ContactOf(sum, "Input3")));
    EXPECT_EQ(Choice(sum, "in3"), "Added");
    EXPECT_NEAR(Value(sum, "G3"), 0.5 / 3, 1e-12);
    EXPECT_EQ(Choice(sum, "in4"), "Not used");
}

// A PID controller made a P controller without offset: the integrator and the
// derivative stage go, and the summing stage is made again as a half-cycle gain
// under its name, between the error stage and the hold.
TEST_F(ControllerBuildTest, APidControllerBecomesAPController) {
    Build();
    ASSERT_TRUE(Boxes().empty()) << Boxes()[0];
    const Kd20Object sum = Cam("PID Component 1");
    Doc().SetControllerType(0);
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    const std::map<std::string, std::string> types = {
        {"PID Component 1", "GainHalfCycle"},
        {"PID Component 2", "Sum"},
        {"Sample and Hold", "TrackHold"},
    };
    EXPECT_EQ(CamTypes(), types);
    const PidSavedGuids& g = PidCircuitBuilder::Instance().Guids();
    EXPECT_TRUE(g.Integrator.empty());
    EXPECT_TRUE(g.DerivativeStage.empty());
    const Kd20Object half = Cam("PID Component 1");
    EXPECT_NE(half.Path(), sum.Path());
    EXPECT_EQ(PropertyOf(half, "KorvanePID_Guid").toStdString(), g.SummingStage);
    EXPECT_EQ(PropertyOf(half, "KorvanePID_CamType"), "GainHalf");
    EXPECT_TRUE(Connected(ContactOf(Cam("PID Component 2"), "Out"), ContactOf(half, "In")));
    EXPECT_TRUE(Connected(ContactOf(half, "Out"), ContactOf(Cam("Sample and Hold"), "In")));
    EXPECT_EQ(Choice(half, "pol"), "Inverting");
    EXPECT_DOUBLE_EQ(Value(half, "Gain"), 1); // Kp, no derivative share
}

// The output filter replaces the hold (and the hold the filter); its corner
// follows the constant in its unit, and a constant of 0 sets no corner.
TEST_F(ControllerBuildTest, TheOutputFilterReplacesTheHold) {
    Doc().SetOutputFilter(0, 1000, 1.0, 1); // first order, 1000 Hz
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(CamTypes().count("Sample and Hold"), 0u);
    EXPECT_EQ(CamTypes().at("Output Filter"), "FilterBilinear");
    const Kd20Object filter = Cam("Output Filter");
    EXPECT_EQ(PropertyOf(filter, "KorvanePID_FilterType"), "Bilinear");
    EXPECT_EQ(Choice(filter, "pol"), "Non-inverting"); // the controller's sign passes on
    EXPECT_DOUBLE_EQ(Value(filter, "Fc"), 1.0);
    EXPECT_DOUBLE_EQ(Value(filter, "Gain"), 1.0);
    EXPECT_TRUE(Connected(ContactOf(Cam("PID Component 1"), "Out"), ContactOf(filter, "In")));
    EXPECT_TRUE(Connected(ContactOf(filter, "Out"), ContactOf(Cell("OutputCell2"), "Vin")));
    EXPECT_TRUE(PidCircuitBuilder::Instance().Guids().Hold.empty());

    Doc().SetOutputFilter(0, 500, 2.0, 1);
    Build();
    EXPECT_EQ(Cam("Output Filter").Path(), filter.Path());
    EXPECT_DOUBLE_EQ(Value(filter, "Fc"), 0.5);
    EXPECT_DOUBLE_EQ(Value(filter, "Gain"), 2.0);
    Doc().SetOutputFilter(0, 0, 2.0, 0); // a time constant of 0: no corner is sent
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_DOUBLE_EQ(Value(filter, "Fc"), 0.5);

    // Second order: the first-order filter goes, a biquad comes.
    Doc().SetOutputFilter(1, 0.001, 1.0, 0); // a time constant of 1 ms
    Build();
    const Kd20Object biquad = Cam("Output Filter");
    EXPECT_NE(biquad.Path(), filter.Path());
    EXPECT_EQ(CamTypes().at("Output Filter"), "FilterBiquad");
    EXPECT_EQ(PropertyOf(biquad, "KorvanePID_FilterType"), "Biquad");
    EXPECT_EQ(Choice(biquad, "pol"), "Non-inverting");
    EXPECT_NEAR(Value(biquad, "F0"), 1 / (2 * kPi), 1e-9);
    Doc().SetOutputFilter(1, 2 * kPi * 1000, 1.0, 2); // rad/s
    Build();
    EXPECT_NEAR(Value(biquad, "F0"), 1.0, 1e-12);

    // A filter whose type tag the user changed is made again as the design says.
    biquad.Ref("ICam", "CustomProperties")
        .Call("ICustomProperties", "SetItem",
              {QString("KorvanePID_FilterType"), Variant(QString("Bilinear"))});
    Build();
    EXPECT_NE(Cam("Output Filter").Path(), biquad.Path());
    EXPECT_EQ(CamTypes().at("Output Filter"), "FilterBiquad");

    // No filter: the hold is back on the output path.
    Doc().SetOutputFilter(2, 1000, 1.0, 1);
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(CamTypes().count("Output Filter"), 0u);
    EXPECT_EQ(CamTypes().at("Sample and Hold"), "TrackHold");
    EXPECT_TRUE(PidCircuitBuilder::Instance().Guids().OutputFilter.empty());
    EXPECT_TRUE(
        Connected(ContactOf(Cam("Sample and Hold"), "Out"), ContactOf(Cell("OutputCell2"), "Vin")));
}

// The element the output stage drops goes first, so that its room is free for
// the one that replaces it: on a chip with no room for another filter (or hold),
// the hold gives way to the filter and the filter to the hold.
TEST_F(ControllerBuildTest, TheDroppedOutputStageMakesRoomForTheNewOne) {
    Build();
    ASSERT_TRUE(Boxes().empty()) << Boxes()[0];
    ASSERT_FALSE(FillChip("FilterBilinear").empty());
    Doc().SetOutputFilter(0, 1000, 1.0, 1);
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(CamTypes().at("Output Filter"), "FilterBilinear");
    EXPECT_EQ(CamTypes().count("Sample and Hold"), 0u);

    FillChip("TrackHold"); // there may be no room for one already
    Doc().SetOutputFilter(2, 1000, 1.0, 1);
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(CamTypes().at("Sample and Hold"), "TrackHold");
    EXPECT_EQ(CamTypes().count("Output Filter"), 0u);
}

// The output goes to the first output cell the user left free; with none
// free the chip is restored.
TEST_F(ControllerBuildTest, TheOutputTakesAFreeOutputCell) {
    const Kd20Object user = UserCam("User");
    Wire(ContactOf(user, "Out"), ContactOf(Cell("OutputCell2"), "Vin"));
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(MeshName(ContactOf(Cell("OutputCell1"), "Vin")), "CV");
    EXPECT_TRUE(Connected(ContactOf(user, "Out"), ContactOf(Cell("OutputCell2"), "Vin")));
}

TEST_F(ControllerBuildTest, NoFreeOutputCellRestoresTheChip) {
    Wire(ContactOf(UserCam("User"), "Out"), ContactOf(Cell("OutputCell2"), "Vin"));
    Wire(ContactOf(UserCam("User 2"), "Out"), ContactOf(Cell("OutputCell1"), "Vin"));
    Build();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], BoxLine("KorvanePID could not find an available output cell.\n"
                                  "The PID controller cannot be implemented in the selected "
                                  "chip." +
                                      kRestore,
                                  "10"));
    const std::map<std::string, std::string> types = {{"User", "GainInv"}, {"User 2", "GainInv"}};
    EXPECT_EQ(CamTypes(), types);
}

// A chip that runs out of room while the controller is rebuilt (a PI made a PID:
// no room for the derivative stage): the resource text, then every CAM of the
// controller is deleted, the user's CAMs and the IO cells stay (the tags of
// the cells kept), and Circuit Options open.
TEST_F(ControllerBuildTest, AChipThatRunsOutOfRoomIsRestored) {
    Doc().SetControllerType(1);
    Build();
    ASSERT_TRUE(Boxes().empty()) << Boxes()[0];
    ASSERT_EQ(CamTypes().size(), 4u);
    const std::map<std::string, std::string> fillers = FillChip("GainHalfCycle");
    ASSERT_FALSE(fillers.empty());
    const PidSavedGuids built = PidCircuitBuilder::Instance().Guids();
    feedback.ClearRecords();
    Doc().SetControllerType(3);
    Build();
    EXPECT_EQ(Boxes(), std::vector<std::string>{BoxLine(
                           std::string(PidSynthesis::NotEnoughResourcesText()) + kRestore, "10")});
    EXPECT_EQ(CamTypes(), fillers);
    EXPECT_EQ(feedback.RecordsStartingWith("dialog "),
              std::vector<std::string>{"dialog Circuit Options -> reject"});
    EXPECT_EQ(PropertyOf(Cell("OutputCell2"), "KorvanePID_Guid").toStdString(), built.OutputCell);
    EXPECT_EQ(PropertyOf(Cell("InputCell3"), "KorvanePID_Guid").toStdString(), built.PvInputCell);
    EXPECT_EQ(PropertyOf(Cell("InputCell4"), "KorvanePID_Guid").toStdString(),
              built.SetPointSource);
    EXPECT_EQ(PidCircuitBuilder::Instance().TargetChipGuid(), built.TargetChip);
}

// A value KD20 refuses (a master clock above its 40 MHz, which the System page
// colours but takes) ends the build with KD20's text under "Problem
// communicating with KorvaneDesigner2:"; nothing is built until it is mended.
TEST_F(ControllerBuildTest, ARefusedCallIsReportedAndEndsTheBuild) {
    Doc().SetMasterClock(50000);
    Build();
    EXPECT_EQ(Boxes(), std::vector<std::string>{BoxLine(
                           "Problem communicating with KorvaneDesigner2:\n\nMessage: Exception "
                           "occurred.\nDescription: MasterClock frequency must be between 0.001 "
                           "and 40000.0 kHz.",
                           "10")});
    EXPECT_TRUE(CamTypes().empty());
    Doc().SetMasterClock(16000);
    feedback.ClearRecords();
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(CamTypes().size(), 5u);
}

// Constants beyond what the chip realises: the first build asks for them as
// they are, every later one for the nearest the last build found realisable.
TEST_F(ControllerBuildTest, LaterBuildsLimitTheConstantsToTheRealisedRanges) {
    Doc().SetControllerType(1);
    Doc().SetRequestedConstants(150, 0.05, 0.25);
    Build();
    const Kd20Object sum = Cam("PID Component 1");
    const RealizedValues& v = PidCircuitBuilder::Instance().Values();
    const double high = v.ProportionalSumGHigh;
    ASSERT_LT(high, 150); // out of the summing input's reach
    EXPECT_NE(v.ProportionalSumGRealized, 0);
    Build();
    EXPECT_DOUBLE_EQ(Value(sum, "G1"), high); // Kp limited to what the input reaches
    EXPECT_EQ(Doc().GetRequestedP(), 150);    // the design keeps what was asked for
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
}

// A PID whose first proportional gain lies above what the summing input reaches
// (Kp 150 with Kd 0.25 at 100 kHz asks the input for 175, its limit being 100):
// the input realises its limit, and the next build keeps the derivative branch
// (the proportional share left under the limit is the derivative's own) instead of
// cutting Kd to its minimum.
TEST_F(ControllerBuildTest, AProportionalGainAboveItsLimitKeepsKdOnTheNextBuild) {
    Doc().SetControllerType(3);
    Doc().SetRequestedConstants(150, 0.05, 0.25);
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    const RealizedValues first = PidCircuitBuilder::Instance().Values();
    ASSERT_EQ(first.RealizedClock, 100);
    EXPECT_EQ(first.ProportionalSumGHigh, 100);
    EXPECT_EQ(first.ProportionalSumGRealized, 100); // at the limit, not 175
    const double dp = first.DerivativeSumGRealized * first.DerivativeStageGRealized;
    EXPECT_NEAR(dp, 25, 1e-9); // Kd x clock
    const Kd20Object sum = Cam("PID Component 1"), derivative = Cam("PID Component 4");
    const double g3 = Value(sum, "G3"), gain = Value(derivative, "Gain");

    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    const RealizedValues& next = PidCircuitBuilder::Instance().Values();
    EXPECT_NEAR(next.DerivativeSumGRealized * next.DerivativeStageGRealized, dp, 1e-9);
    EXPECT_DOUBLE_EQ(Value(sum, "G3"), g3);
    EXPECT_DOUBLE_EQ(Value(derivative, "Gain"), gain);
    EXPECT_EQ(next.ProportionalSumGRealized, 100);
    EXPECT_EQ(Doc().GetRequestedD(), 0.25); // the design keeps what was asked for
}

// A P controller sums on a half-cycle gain, whose gain is limited to 0.01 to 100:
// a Kp of 150 is realised at 100 on the first build already (its capacitors
// reached 150), and the next build asks for that limit.
TEST_F(ControllerBuildTest, APControllersGainAboveItsLimitIsLimitedAtTheFirstBuild) {
    Doc().SetControllerType(0);
    Doc().SetRequestedConstants(150, 1, 0.25);
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    const Kd20Object half = Cam("PID Component 1");
    ASSERT_EQ(CamTypes().at("PID Component 1"), "GainHalfCycle");
    const RealizedValues first = PidCircuitBuilder::Instance().Values();
    EXPECT_EQ(first.ProportionalSumGHigh, 100);
    EXPECT_EQ(first.ProportionalSumGRealized, 100); // at the limit, not 150
    EXPECT_EQ(Value(half, "Gain", "Realized"), 100);

    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_DOUBLE_EQ(Value(half, "Gain"), 100);
    EXPECT_EQ(Value(half, "Gain", "Realized"), 100);
    EXPECT_EQ(PidCircuitBuilder::Instance().Values().ProportionalSumGRealized, 100);
    EXPECT_EQ(Doc().GetRequestedP(), 150); // the design keeps what was asked for
}

// An edit on the Properties page rebuilds through the main view, and the page
// shows what the chip realised.
TEST_F(ControllerBuildTest, APageEditRebuildsTheController) {
    Build();
    app->Frame()->activateWindow();
    QApplication::processEvents();
    ASSERT_NE(QApplication::activeWindow(), nullptr);
    auto* page = qobject_cast<CGeneralDlg*>(app->Frame()->FindPIDView()->ToolWindows()[5]);
    ASSERT_NE(page, nullptr);
    auto* p = page->Get<QLineEdit>(1032);
    p->setText("3");
    emit p->editingFinished();
    EXPECT_EQ(Doc().GetRequestedP(), 3);
    EXPECT_DOUBLE_EQ(Value(Cam("PID Component 1"), "G1"), 28);
    EXPECT_EQ(page->Get<QLineEdit>(1038)->text(), "3");
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
}

// The elements are found by their tags, not by name: a renamed summing stage
// stays the summing stage, and a deleted integrator comes back with a new tag.
TEST_F(ControllerBuildTest, ElementsTheUserRenamesOrDeletesInKD20) {
    Build();
    const Kd20Object sum = Cam("PID Component 1");
    sum.Set("ICam", "Name", QString("Summer"));
    const std::string integratorTag = PidCircuitBuilder::Instance().Guids().Integrator;
    Cam("PID Component 3").Call("ICam", "Delete");
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    const std::map<std::string, std::string> types = {
        {"Summer", "Sum"},
        {"PID Component 2", "Sum"},
        {"PID Component 3", "Integrator"},
        {"PID Component 4", "GainHalfCycle"},
        {"Sample and Hold", "TrackHold"},
    };
    EXPECT_EQ(CamTypes(), types);
    const Kd20Object integrator = Cam("PID Component 3");
    const std::string newTag = PropertyOf(integrator, "KorvanePID_Guid").toStdString();
    EXPECT_NE(newTag, integratorTag);
    EXPECT_EQ(newTag, PidCircuitBuilder::Instance().Guids().Integrator);
    EXPECT_TRUE(Connected(ContactOf(integrator, "Out"), ContactOf(sum, "Input2")));
    EXPECT_TRUE(Connected(ContactOf(Cam("PID Component 2"), "Out"), ContactOf(integrator, "In")));
}

// A saved design and its circuit: a later run of the tool, started by that
// KD20, reopens the design and its rebuild finds every element by the tags
// the design file kept (nothing is added twice). A summing stage whose type
// property the user removed is taken as it is and gets the property back.
TEST_F(ControllerBuildTest, AReopenedDesignFindsItsControllerAgain) {
    Doc().SetControllerType(1);
    Doc().SetOutputFilter(1, 2000, 1.0, 1);
    Build();
    ASSERT_TRUE(Boxes().empty()) << Boxes()[0];
    Cam("PID Component 1")
        .Ref("ICam", "CustomProperties")
        .Call("ICustomProperties", "Remove", {QString("KorvanePID_CamType")});
    const std::filesystem::path dir =
        std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "designs";
    std::filesystem::create_directories(dir);
    const std::string kpd = (dir / "loop.kpd").string(), kd2 = (dir / "loop.kd2").string();
    feedback.SetScript({"file " + kpd, "file " + kd2});
    ASSERT_TRUE(app->Frame()->FileSave(false));
    const auto before = Snapshot();
    const PidSavedGuids guids = PidCircuitBuilder::Instance().Guids();

    const RealizedValues realised = PidCircuitBuilder::Instance().Values();

    // A new run of the tool, as KD20's Tools menu starts it while KD20 is in front: a new
    // builder, nothing cached. Opening the design rebuilt the controller, and the Properties
    // page shows what the chip realises at once.
    app.reset();
    DesignerLink::Destroy();
    PidCircuitBuilder::Destroy();
    feedback.ClearRecords();
    StartTool(QString::number(kd20->processId()));
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(Doc().GetControllerType(), 1);
    EXPECT_EQ(PidCircuitBuilder::Instance().Guids(), guids);
    EXPECT_EQ(Changed(before, Snapshot()), std::set<std::string>{});
    const RealizedValues& now = PidCircuitBuilder::Instance().Values();
    EXPECT_EQ(now.ProportionalSumGRealized, realised.ProportionalSumGRealized);
    EXPECT_EQ(now.IntegratorKRealized, realised.IntegratorKRealized);
    EXPECT_NE(now.IntegratorKHigh, 0);
    auto* page = qobject_cast<CGeneralDlg*>(app->Frame()->FindPIDView()->ToolWindows()[5]);
    ASSERT_NE(page, nullptr);
    const PidLimits limits = ComputeLimits(realised, 1);
    for (const auto& [id, shown] :
         std::initializer_list<std::pair<int, std::string>>{{1038, FormatConstant(limits.P)},
                                                            {1040, FormatConstant(limits.I)},
                                                            {1043, "100.00"}})
        EXPECT_EQ(page->Get<QLineEdit>(id)->text().toStdString(), shown) << id;
    for (const auto& [id, shown] :
         std::initializer_list<std::pair<int, std::string>>{{1056, FormatConstant(limits.PMin)},
                                                            {1059, FormatConstant(limits.PMax)},
                                                            {1057, FormatConstant(limits.IMin)},
                                                            {1060, FormatConstant(limits.IMax)}})
        EXPECT_EQ(page->Get<QLabel>(id)->text().toStdString(), shown) << id;
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(Changed(before, Snapshot()), std::set<std::string>{});
    EXPECT_EQ(PropertyOf(Cam("PID Component 1"), "KorvanePID_CamType"), "SumDiff");
    EXPECT_EQ(CamTypes().at("Output Filter"), "FilterBiquad");
}

namespace {

// KD20 in its test mode (its boxes go to a log, answered by default) with its
// serial port on a board emulated on a pseudo-terminal.
class ContinuousDownloadTest : public ControllerBuildTest {
protected:
    QProcessEnvironment Kd20Environment() override {
        const std::filesystem::path config(std::getenv("XDG_CONFIG_HOME"));
        IniFile ini((config / "Korvane" / "KD20.ini").string());
        EXPECT_TRUE(ini.WriteString("Settings", "SerialPort", board.PortName()));
        EXPECT_TRUE(ini.WriteString("Settings", "SerialBaudRate", "57600"));
        log = (config / "kd20-test.log").string();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KORVANE_TEST_LOG", QString::fromStdString(log));
        return env;
    }
    // What KD20 recorded (its boxes), for a failure's message.
    std::string Kd20Log() const {
        std::ostringstream text;
        text << std::ifstream(log).rdbuf();
        return "KD20: " + text.str();
    }

    BoardEmulator board;
    std::string log;
};

} // namespace

// With continuous download on, every build that completes ends with a download
// of the target chip to the board (a new gain, a new configuration); off, or
// when the build fails, nothing is downloaded.
TEST_F(ContinuousDownloadTest, EveryCompletedBuildDownloadsTheTargetChip) {
    ASSERT_TRUE(board.IsRunning());
    Doc().SetControllerType(1);
    Doc().SetRequestedConstants(2, 0.05, 0.25);
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_TRUE(board.Downloads().empty());

    Doc().SetContinuousDownload(true);
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    ASSERT_TRUE(board.WaitForDownloads(1, 20000)) << Kd20Log();
    std::vector<BoardEmulator::Download> downloads = board.Downloads();
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_TRUE(downloads[0].reading.wellFormed) << downloads[0].reading.problem;
    EXPECT_TRUE(downloads[0].reading.checksMatch) << downloads[0].reading.problem;
    EXPECT_EQ(downloads[0].reading.configurations.size(), 1u);

    Doc().SetRequestedConstants(4, 0.05, 0.25);
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    ASSERT_TRUE(board.WaitForDownloads(2, 20000)) << Kd20Log();
    downloads = board.Downloads();
    ASSERT_EQ(downloads.size(), 2u);
    EXPECT_TRUE(downloads[1].reading.checksMatch) << downloads[1].reading.problem;
    EXPECT_NE(downloads[1].bytes, downloads[0].bytes);
    EXPECT_EQ(Kd20Log().find("box "), std::string::npos) << Kd20Log(); // KD20 said nothing

    // No room for the derivative stage: restored, and nothing downloaded.
    FillChip("GainHalfCycle");
    Doc().SetControllerType(3);
    Build();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0],
              BoxLine(std::string(PidSynthesis::NotEnoughResourcesText()) + kRestore, "10"));
    EXPECT_FALSE(board.WaitForDownloads(3, 1000));
    EXPECT_EQ(board.Downloads().size(), 2u);
}

namespace {

// A chip that already holds CAMs of the user's: their clocks, and the corner of a filter of
// theirs, before and after the controller is built beside them.
class SharedChipTest : public ControllerBuildTest {
protected:
    Kd20Object ChipClock(int type) {
        return chip.Ref("IChip", "Clocks").CallRef("IChipClocks", "Item", {Variant(type)});
    }
    int Divider(int type) { return ChipClock(type).Get("IChipClock", "Divider").toInt(); }
    double Frequency(int type) { return ChipClock(type).Get("IChipClock", "Frequency").toDouble(); }
    static int ClockOf(const Kd20Object& clock) {
        return clock.Ref("ICamClock", "ChipClock").Get("IChipClock", "Type").toInt();
    }
    // The chip clock of every clock input of the controller's CAMs.
    std::set<int> ControllerClocks() {
        std::set<int> used;
        for (const Kd20Object& cam : cams.Items("ICams"))
            if (!PropertyOf(cam, "KorvanePID_Guid").isEmpty())
                for (const Kd20Object& clock : cam.Ref("ICam", "Clocks").Items("ICamClocks"))
                    used.insert(ClockOf(clock));
        return used;
    }
    // The master frequency, the system clock's divider and the dividers of Clocks 0 to 3.
    std::vector<double> Clocks() {
        return {Frequency(10), double(Divider(7)), double(Divider(0)), double(Divider(1)),
                double(Divider(2)), double(Divider(3))};
    }
    // A biquad of the user's on Clock 0 with its corner asked at 15 kHz; its realised corner.
    double UsersFilter() {
        theirs = cams.CallRef("ICams", "Add", {Variant(Q(LibraryCamPath("FilterBiquad")))},
                              {{"Name", "Theirs"}}, true);
        theirs.Ref("ICam", "Parameters")
            .CallRef("ICamParameters", "Item", {Variant(QString("F0"))})
            .Set("ICamParameter", "Value", 15.0);
        return Value(theirs, "F0", "Realized");
    }
    static QString Q(const std::string& s) { return QString::fromStdString(s); }

    Kd20Object theirs;
};

} // namespace

// Clock 0 divided to 1 MHz clocks the user's 15 kHz filter. The controller leaves the master
// and system clocks and Clock 0 as they are (the filter's realised corner does not move by a
// bit), takes the free Clock 1 divided from the system clock to its 100 kHz, and realises its
// gains for that clock; a new signal path clock re-divides only Clock 1.
TEST_F(SharedChipTest, AUsersFilterKeepsItsCornerAndTheControllerTakesAFreeClock) {
    ChipClock(0).Set("IChipClock", "Divider", 16);
    ASSERT_DOUBLE_EQ(Frequency(0), 1000);
    const double corner = UsersFilter();
    ASSERT_NEAR(corner, 15, 0.5);
    const std::vector<double> before = Clocks();
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(Value(theirs, "F0", "Realized"), corner);
    std::vector<double> after = Clocks();
    EXPECT_EQ(after[3], 160); // Clock 1: 16 MHz / 160
    after[3] = before[3];
    EXPECT_EQ(after, before);
    EXPECT_EQ(ControllerClocks(), std::set<int>{1});
    EXPECT_EQ(ClockOf(theirs.Ref("ICam", "Clocks").CallRef("ICamClocks", "Item",
                                                            {Variant(QString("A"))})),
              0);
    const RealizedValues& v = PidCircuitBuilder::Instance().Values();
    EXPECT_DOUBLE_EQ(v.RealizedClock, 100);
    const Kd20Object sum = Cam("PID Component 1");
    EXPECT_DOUBLE_EQ(Value(sum, "G1"), 26); // 1 + 100 kHz x 0.25 ms
    EXPECT_DOUBLE_EQ(Value(sum, "G3"), 25);

    // 50 kHz: Clock 1 at 16 MHz / 320, everything else as it was.
    Doc().SetSignalPathClock(50);
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(Value(theirs, "F0", "Realized"), corner);
    after = Clocks();
    EXPECT_EQ(after[3], 320);
    after[3] = before[3];
    EXPECT_EQ(after, before);
    EXPECT_EQ(ControllerClocks(), std::set<int>{1});
    EXPECT_DOUBLE_EQ(v.RealizedClock, 50);
    EXPECT_DOUBLE_EQ(Value(sum, "G1"), 13.5); // 1 + 50 kHz x 0.25 ms
}

// Clock 0 already at the controller's 100 kHz clocks the user's filter: the controller shares
// it, nothing is re-divided and nothing asked.
TEST_F(SharedChipTest, AClockInUseThatAlreadyRunsAtTheControllersClockIsShared) {
    ChipClock(0).Set("IChipClock", "Divider", 160);
    const double corner = UsersFilter();
    const std::vector<double> before = Clocks();
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(Clocks(), before);
    EXPECT_EQ(Value(theirs, "F0", "Realized"), corner);
    EXPECT_EQ(ControllerClocks(), std::set<int>{0});
    EXPECT_DOUBLE_EQ(PidCircuitBuilder::Instance().Values().RealizedClock, 100);
}

// Every clock of the chip follows a CAM of the user's (two integrators on Clocks 0 and 1, 2 and
// 3): the build asks before it re-divides Clock 0. No builds the controller on Clock 0 as it is
// (4 MHz) and is not asked again on the next rebuild; a new signal path clock asks again, and
// Yes re-divides Clock 0.
TEST_F(SharedChipTest, WhenEveryClockIsInUseTheBuildAsksBeforeItReDividesOne) {
    Doc().SetControllerType(1); // a PI controller fits beside the user's integrators
    ChipClock(0).Set("IChipClock", "Divider", 4);
    for (int k = 0; k < 2; ++k) {
        const Kd20Object integrator =
            cams.CallRef("ICams", "Add", {Variant(Q(LibraryCamPath("Integrator")))}, {}, true);
        const Kd20Object clocks = integrator.Ref("ICam", "Clocks");
        clocks.CallRef("ICamClocks", "Item", {Variant(QString("A"))})
            .Set("ICamClock", "ChipClock", 2 * k);
        clocks.CallRef("ICamClocks", "Item", {Variant(QString("B"))})
            .Set("ICamClock", "ChipClock", 2 * k + 1);
    }
    const std::vector<double> before = Clocks();
    const std::string question = "box Chip Clock in Use|24|Every clock of chip Target already "
                                 "clocks other CAMs.  Change the dividers of Clock 0 for this "
                                 "controller?  The other CAMs on that clock change their "
                                 "frequencies with it. -> ";
    const RealizedValues& v = PidCircuitBuilder::Instance().Values();

    feedback.AddAnswer("no");
    Build();
    EXPECT_EQ(Boxes(), std::vector<std::string>{question + "no"});
    EXPECT_EQ(Clocks(), before);
    EXPECT_EQ(ControllerClocks(), std::set<int>{0});
    EXPECT_DOUBLE_EQ(v.RealizedClock, 4000);

    feedback.ClearRecords();
    Build();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(Clocks(), before);

    Doc().SetSignalPathClock(50);
    feedback.AddAnswer("yes");
    Build();
    EXPECT_EQ(Boxes(), std::vector<std::string>{question + "yes"});
    std::vector<double> after = Clocks();
    EXPECT_EQ(after[2], 320); // Clock 0: the 16 MHz system clock / 320
    after[2] = before[2];
    EXPECT_EQ(after, before);
    EXPECT_EQ(ControllerClocks(), std::set<int>{0});
    EXPECT_DOUBLE_EQ(v.RealizedClock, 50);
}
