// Parameter sweeps as states: the values of a group (linear, logarithmic,
// against the direction, negative counts), the sub-state names over several
// CAMs, the persistent text byte for byte (escaped names, exact bounds) and
// its restore, the validity check's messages and repairs, and the image of a
// sub-state with the CAM's value put back.
#include "StateDrivenSupport.h"

#include "configdata/testing/TestRouting.h"

namespace {

ParameterGroup Group(const std::string& name, double min, double max, int steps, int log = 0) {
    ParameterGroup g(name);
    g.SetMin(min);
    g.SetMax(max);
    g.SetNumberOfSteps(steps);
    g.SetLogFlag(log);
    return g;
}

std::string Names(const State& s) {
    std::vector<std::string> names;
    s.AppendSubStateNames(names);
    std::string text;
    for (const std::string& n : names)
        text += n + ";";
    return text;
}

class Sweeps : public StateDrivenTest {
protected:
    void SetUp() override {
        StateDrivenTest::SetUp();
        c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
        c->SetName("Chip1");
        gain = AddCamFromFile(*sheet, *c, kTestModules + "SwitchedCapGain.cam", 8, 4, "SCGain");
        stage = AddCamFromFile(*sheet, *c, kTestModules + "SwitchedCapGain.cam", 20, 4, "Stage");
        state.SetChip(c);
        state.SetGroupName("Sweep");
    }
    chip* c = nullptr;
    CAMg* gain = nullptr;
    CAMg* stage = nullptr;
    StateParamGroup state;
};

double DialogValue(CAMg& cam, const std::string& name) {
    for (const Dialog_Value& v : cam.GetCurrentDialogItemList().values)
        if (v.name == name)
            return v.value;
    return -1;
}

} // namespace

TEST(ParameterGroups, ValueCountsAndValues) {
    struct Case {
        ParameterGroup g;
        int count;
        bool inactive;
        std::vector<double> values; // compared to 1e-9
    } cases[] = {
        {Group("G", 1, 3, 2), 3, false, {1, 2, 3}},
        {Group("G", 3, 1, 2), 0, true, {}},          // steps against the direction
        {Group("G", 5, 1, -4), -3, false, {}},       // takes part, no values
        {Group("G", 1, 5, -4), 0, true, {}},
        {Group("G", 1, 3, 0), 0, true, {}},
        {Group("G", 2, 2, 2), 3, false, {2, 2, 2}},  // three equal values
        {Group("G", 1, 1000, 3, 1), 4, false, {1, 10, 100, 1000}},
        {Group("G", -1, 10, 2, 1), 3, false, {}},    // logarithmic below zero: none
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.g.GetValueCount(), c.count) << c.g.GetMin() << " " << c.g.GetMax();
        EXPECT_EQ(c.g.IsInactive(), c.inactive) << c.g.GetMin() << " " << c.g.GetMax();
        const std::vector<double> values = c.g.GetValues();
        ASSERT_EQ(values.size(), c.values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.values[i], 1e-9);
    }
    EXPECT_EQ(StateParamGroup::ParseSubStateValues("Gain[1.5], Freq[1e+06]"),
              (std::vector<double>{1.5, 1e6}));
    EXPECT_EQ(StateParamGroup::ParseSubStateValues("Gain"), std::vector<double>{});
}

TEST_F(Sweeps, SubStateNamesOverTheCamsOfTheChip) {
    EXPECT_EQ(Names(state), "") << "nothing swept: no sub-state";
    state.AddGroup(gain, Group("Gain", 1, 3, 2));
    EXPECT_EQ(Names(state), "Gain[1];Gain[2];Gain[3];");
    // A second group on another CAM; the first varies slowest. The same
    // parameter name appears twice, told apart only by position.
    state.AddGroup(stage, Group("Gain", 10, 20, 1));
    EXPECT_EQ(Names(state), "Gain[1], Gain[10];Gain[1], Gain[20];Gain[2], Gain[10];"
                            "Gain[2], Gain[20];Gain[3], Gain[10];Gain[3], Gain[20];");
    EXPECT_TRUE(state.HasSubState("Gain[2], Gain[20]"));
    state.AddGroup(stage, Group("Gain", 1, 1000, 3, 1));
    EXPECT_EQ(Names(state).substr(0, 36), "Gain[1], Gain[1];Gain[1], Gain[10];G");
    // A negative count that takes part leaves the state without sub-states.
    state.AddGroup(stage, Group("Gain", 5, 1, -4));
    EXPECT_EQ(Names(state), "");
    std::vector<SweptParameter> sweep;
    state.GetSweepList(sweep);
    ASSERT_EQ(sweep.size(), 1u);
    EXPECT_EQ(sweep[0].cam, gain);
    EXPECT_EQ(state.GetAddress1(), c->GetID1());
    EXPECT_EQ(state.GetChipType(), 0);
}

TEST_F(Sweeps, StepsAndSubStatesAreBounded) {
    // At most 1000 steps a parameter and 10000 sub-states a sweep, counted
    // without making the names; the dialog's OK and kdstate refuse beyond.
    struct Case {
        ParameterGroup gain, stage;
        long long subStates;
        const char* refusal;
    };
    const Case cases[] = {
        {Group("Gain", 1, 3, 1000), Group("Gain", 0, 0, 0), 1001, ""},
        {Group("Gain", 1, 3, 1001), Group("Gain", 0, 0, 0), 1002,
         "The sweep 'Sweep' has 1001 steps for Gain; a parameter takes at most 1000 steps."},
        {Group("Gain", 3, 1, -1001), Group("Gain", 0, 0, 0), 0,
         "The sweep 'Sweep' has -1001 steps for Gain; a parameter takes at most 1000 steps."},
        {Group("Gain", 1, 3, 2000000000), Group("Gain", 0, 0, 0), 10001,
         "The sweep 'Sweep' has 2000000000 steps for Gain; a parameter takes at most 1000 "
         "steps."},
        {Group("Gain", 1, 3, 99), Group("Gain", 1, 3, 99), 10000, ""},
        {Group("Gain", 1, 3, 99), Group("Gain", 1, 3, 100), 10001,
         "The sweep 'Sweep' has more than 10000 sub-states; a sweep makes at most 10000."},
        {Group("Gain", 1, 3, 1000), Group("Gain", 5, 1, -4), 0, ""},
    };
    for (const Case& row : cases) {
        state.AddGroup(gain, row.gain);
        state.AddGroup(stage, row.stage);
        EXPECT_EQ(state.CountSubStates(), row.subStates) << row.refusal;
        EXPECT_EQ(state.CheckBounds(), row.refusal);
        EXPECT_EQ(AcceptParameterGroup(state, "Sweep", c), row.refusal);
    }
}

TEST_F(Sweeps, PersistentTextAndRestore) {
    state.SetGroupName("Low & <high>");
    state.AddGroup(gain, Group("Gain", 4e-7, 0.1, 3, 1));
    const std::string text = state.GetPersistText();
    EXPECT_EQ(text, "<StateParamGroup><GroupName>Low &amp; &lt;high&gt;</GroupName>"
                    "<ChipName>Chip1</ChipName><GroupSet><CamName>SCGain</CamName><Group>"
                    "<ParamName>Gain</ParamName><Min>4e-07</Min><Max>0.1</Max>"
                    "<NumberOfSteps>3</NumberOfSteps><logFlag>1</logFlag></Group></GroupSet>"
                    "</StateParamGroup>");
    StateParamGroup back;
    ASSERT_TRUE(back.RestoreFromText(text));
    EXPECT_EQ(back.GetGroupName(), "Low & <high>");
    EXPECT_EQ(back.GetLinkedChip(), c);
    ASSERT_EQ(back.GroupSets().size(), 1u);
    EXPECT_EQ(back.GroupSets()[0].GetCam(), nullptr) << "bound by name at the validity check";
    EXPECT_EQ(back.GroupSets()[0].Groups()[0], Group("Gain", 4e-7, 0.1, 3, 1));
    EXPECT_EQ(Names(back), "") << "unbound sets sweep nothing";
    std::string message;
    bool remove = true;
    EXPECT_TRUE(back.CheckValidity(message, remove));
    EXPECT_EQ(back.GroupSets()[0].GetCam(), gain);
    EXPECT_EQ(back.GetPersistText(), text);
    EXPECT_EQ(Names(back), "Gain[4e-07];Gain[2.51984e-05];Gain[0.0015874];Gain[0.1];");

    // Old files wrote "%f": their numbers read as they stand.
    StateParamGroup old;
    old.RestoreFromText("<StateParamGroup><GroupName>G</GroupName><ChipName>Chip1</ChipName>"
                        "<GroupSet><CamName>Stage</CamName><Group><ParamName>Gain</ParamName>"
                        "<Min>1.000000</Min><Max>3.000000</Max><NumberOfSteps>2</NumberOfSteps>"
                        "<logFlag>0</logFlag></Group></GroupSet></StateParamGroup>");
    EXPECT_EQ(old.GroupSets()[0].Groups()[0], Group("Gain", 1, 3, 2));

    // A chip name that matches no chip: no chip, no sets, and the check says so.
    StateParamGroup lost;
    ASSERT_TRUE(lost.RestoreFromText("<StateParamGroup><GroupName>G</GroupName><ChipName>Gone"
                                     "</ChipName><GroupSet><CamName>X</CamName></GroupSet>"
                                     "</StateParamGroup>"));
    EXPECT_EQ(lost.GetAddress1(), -1);
    EXPECT_EQ(lost.GetChipType(), kNoChipType);
    EXPECT_TRUE(lost.GroupSets().empty());
    message.clear();
    remove = true;
    EXPECT_FALSE(lost.CheckValidity(message, remove));
    EXPECT_EQ(message, "The chip no longer exists.");
    EXPECT_TRUE(remove);
}

TEST_F(Sweeps, ValidityRepairsSetsWhoseCamIsGone) {
    state.AddGroup(gain, Group("Gain", 1, 3, 2));
    state.AddGroup(stage, Group("Gain", 1, 2, 1));
    // A set whose CAM is on another chip, and one whose CAM was deleted.
    chip* other = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 200, 0);
    other->SetName("Chip2");
    CAMg* foreign =
        AddCamFromFile(*sheet, *other, kTestModules + "SwitchedCapGain.cam", 208, 4, "Far");
    state.AddGroup(foreign, Group("Gain", 1, 2, 1));
    Singleton<CAMManager>::Instance().DeleteCam(stage);
    std::string message;
    bool remove = true;
    EXPECT_FALSE(state.CheckValidity(message, remove));
    EXPECT_EQ(message, "\n   CAM 'Far' is no longer in chip 'Chip1'."
                       "\n   The CAM 'Chip1\\Stage' no longer exists.");
    EXPECT_FALSE(remove) << "repaired, kept";
    ASSERT_EQ(state.GroupSets().size(), 1u);
    message.clear();
    EXPECT_TRUE(state.CheckValidity(message, remove));
    // Renaming follows the CAM.
    gain->SetUserVisibleInstanceName("Renamed");
    EXPECT_TRUE(state.CheckValidity(message, remove));
    EXPECT_EQ(state.GroupSets()[0].GetCamName(), "Renamed");
}

TEST_F(Sweeps, ImageOfASubStatePutsTheValueBack) {
    FixedImageRouting routing;
    StateChip whole;
    whole.SetChip(c);
    ConfigRamImage expected, image;
    whole.ProduceImage(expected, "Chip1");
    EXPECT_NE(expected, ConfigRamImage{});
    state.AddGroup(gain, Group("Gain", 1, 3, 2));
    const double before = DialogValue(*gain, "Gain");
    state.ProduceImage(image, "Gain[3]");
    EXPECT_EQ(image, expected) << "the chip's routed image with its chip bits";
    EXPECT_EQ(DialogValue(*gain, "Gain"), before);
    EXPECT_EQ(routing.Routed().size(), 2u) << "routed once, not again after the restore";

    // A name that does not fit the sweep is refused, nothing changes.
    try {
        state.ProduceImage(image, "Gain[1], Other[2]");
        ADD_FAILURE() << "no error";
    } catch (const KvError& e) {
        EXPECT_EQ(e.Text(), "Sub-state 'Gain[1], Other[2]' does not match the parameter sweep.");
    }
    // A chip that cannot be routed: the error, and the value is back.
    routing.FailChip(*c, "No route.");
    EXPECT_THROW(state.ProduceImage(image, "Gain[2]"), KvError);
    EXPECT_EQ(DialogValue(*gain, "Gain"), before);
}
