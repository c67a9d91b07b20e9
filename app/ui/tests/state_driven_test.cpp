// State-driven reconfiguration in KD20's window: a sweep of the gain of an
// example circuit generated through "&Dynamic Config." > "&State-driven
// Method..." (one KHF file per sub-state, each carrying only the bytes that
// differ, the gain put back), and the states, primary marks and options kept
// by Save and found again by Open.
#include "app/ui/tests/ShellFixture.h"

#include "app/ui/CKD20View.h"
#include "app/ui/KD20Commands.h"

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "configdata/StateDrivenEditing.h"
#include "configdata/StateDrivenOptions.h"
#include "configdata/StateDrivenPersist.h"
#include "configdata/StateManager.h"
#include "configdata/StateParamGroup.h"
#include "foundation/ui/CommandTable.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>

namespace fs = std::filesystem;
using namespace kd20;

namespace {

double GainOf(CAMg& cam) {
    for (const Dialog_Value& v : cam.GetCurrentDialogItemList().values)
        if (v.name == "Gain")
            return v.value;
    return -1;
}

CAMg* GainCam() {
    auto& registry = Singleton<CAMManager>::Instance();
    for (auto it = registry.Begin(); it != registry.End(); ++it)
        if (GainOf(**it) != -1)
            return *it;
    return nullptr;
}

QAction* MenuAction(QMenuBar* bar, const QString& menu, const QString& item) {
    for (QAction* top : bar->actions())
        if (top->text() == menu && top->menu())
            for (QAction* a : top->menu()->actions())
                if (a->text() == item)
                    return a;
    return nullptr;
}

} // namespace

class StateDrivenShell : public ShellTest {};

TEST_F(StateDrivenShell, SweepGeneratedFromTheMenuAndKeptBySave) {
    const std::string copy = Path("antialias.kd2");
    fs::copy_file(KV_SOURCE_DIR "/examples/zephan_antialias_gain.kd2", copy,
                  fs::copy_options::overwrite_existing);
    const std::string out = Path("out/");
    fs::create_directories(out);
    Script({"dialog Generate", "ok"});
    ASSERT_TRUE(Start({copy}));
    CAMg* gain = GainCam();
    ASSERT_TRUE(gain);
    chip* c = Singleton<ChipManager>::Instance().GetChips().at(0);
    const double before = GainOf(*gain);

    // The states as the pages would leave them: the chip and a sweep of the
    // gain from 1 to 4 in 3 steps, each sub-state marked primary; text
    // output, one file per configuration, into the chosen folder.
    EXPECT_EQ(AddChipStates({c}), "");
    auto sweep = std::make_unique<StateParamGroup>();
    sweep->SetChip(c);
    ParameterGroup g("Gain");
    g.SetMin(1);
    g.SetMax(4);
    g.SetNumberOfSteps(3);
    sweep->AddGroup(gain, g);
    ASSERT_EQ(AcceptParameterGroup(*sweep, "Gains", c), "");
    State* gains = nullptr;
    ASSERT_EQ(AdmitNewState(std::move(sweep), &gains), "");
    SubState(gains, "Gain[2]").SetPrimary(true);
    StateDrivenOptions& o = Singleton<StateDrivenOptions>::Instance();
    o.SetOutputCCode(false);
    o.SetOutputKHF(true);
    o.SetAllRawInOneFile(false);
    o.SetUseCircuitDirectory(false);
    o.SetSpecifyDirectory(out);

    QAction* action =
        MenuAction(m_app->MainFrame()->menuBar(), "&Dynamic Config.", "&State-driven Method...");
    ASSERT_TRUE(action);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"box KorvaneDesigner2|0|Code Generated Successfully -> ok"});
    const std::string folder =
        out + "StateDrivenOutput_Address1_" + std::to_string(c->GetID1()) + "/";
    for (const char* name : {"Gains Gain[1].khf", "Gains Gain[2].khf", "Gains Gain[3].khf",
                             "Gains Gain[4].khf", "(Primary) Gains Gain[2].khf"})
        EXPECT_TRUE(fs::exists(folder + name)) << name;
    EXPECT_TRUE(fs::exists(folder + c->GetName() + ".khf"));
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 6u) << "four sweep transitions, the chip's transition and one primary";
    // A transition carries only the ranges: far shorter than the primary.
    EXPECT_LT(fs::file_size(folder + "Gains Gain[2].khf"),
              fs::file_size(folder + "(Primary) Gains Gain[2].khf"));
    EXPECT_EQ(GainOf(*gain), before) << "the gain is put back";

    // Save and open again: the states, the mark and the options come back.
    ASSERT_TRUE(m_app->Commands().Execute(ID_FILE_SAVE));
    ASSERT_TRUE(m_app->Document()->OpenDocumentFile(copy));
    StateManager& states = Singleton<StateManager>::Instance();
    ASSERT_EQ(states.GetCount(), 2u);
    // What the dialog does when it first shows: the sweep bound to its CAM
    // again, the saved marks applied.
    EXPECT_EQ(ValidateAllStates(), "");
    ApplyPendingStateDrivenTransitions();
    State* back = states.Find("Gains", "Parameters");
    ASSERT_TRUE(back);
    std::vector<std::string> subs;
    back->AppendSubStateNames(subs);
    EXPECT_EQ(subs.size(), 4u) << "bound again by the validity check";
    EXPECT_TRUE(SubState(back, "Gain[2]").IsPrimary());
    EXPECT_FALSE(Singleton<StateDrivenOptions>::Instance().GetAllRawInOneFile());
    EXPECT_TRUE(Singleton<StateDrivenOptions>::Instance().GetOutputKHF());
    EXPECT_EQ(Singleton<StateDrivenOptions>::Instance().GetSpecifyDirectory(), out);
}
