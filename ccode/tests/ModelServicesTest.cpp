// The model services set up in one place: each part of the options fills its own
// seams and no other, the caller's callbacks and notifier are the ones the model
// code then calls, and uninstalling with the same options clears what the caller
// handed in and the services made for it.
#include "ccode/ModelServices.h"

#include "document/CircuitBlocks.h"
#include "document/DesignMarks.h"
#include "document/SheetProbes.h"
#include "cam/CamMcuCode.h"
#include "cam/CamServices.h"
#include "circuit/ChipRouting.h"
#include "circuit/chip.h"
#include "configdata/ChipConfigData.h"
#include "configdata/StateDrivenOptions.h"
#include "foundation/Keywords.h"
#include "foundation/Singleton.h"
#include "router/Router.h"
#include "simulator/CompiledSimServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

// Which seams are filled, by name.
std::map<std::string, bool> Filled() {
    // Read afresh from the process-wide singletons, so the state after installing and after
    // uninstalling can be compared. An entry joined with && counts as filled when all its pieces
    // are set, one joined with || as soon as a single piece is: the diagnostics flag alone is
    // enough for "router settings".
    const auto& routing = Singleton<RoutingServices>::Instance();
    const auto& chips = Singleton<ChipServices>::Instance();
    // For a save section, filled means that its keyword no longer gives a VerbatimBlock. After a
    // reset the row "nothing" below expects that plain block, so a cast that succeeds stands for
    // an empty seam.
    auto& blocks = Singleton<CircuitBlocks>::Instance();
    const auto& config = Singleton<ConfigDataEnvironment>::Instance();
    const auto& stateDriven = Singleton<StateDrivenEnvironment>::Instance();
    const auto& env = Singleton<router::RouterEnvironment>::Instance();
    return {
        {"routers", routing.routers != nullptr && routing.modules != nullptr},
        {"io cells",
         bool(chips.createIOCells) && bool(chips.canAccommodateCam) && bool(chips.systemClockUse)},
        {"c code", bool(Singleton<McuCodeEnvironment>::Instance().newCode) &&
                       bool(config.forceChipClocksOn) && bool(stateDriven.runCCodeWriter) &&
                       !dynamic_cast<VerbatimBlock*>(&blocks.Block(kw::BEGIN_MCUSAVE))},
        {"state-driven block", !dynamic_cast<VerbatimBlock*>(&blocks.Block(kw::BEGIN_STATEDRIVEN_SAVE))},
        {"probes", bool(GetSheetProbesFactory())},
        {"models", Singleton<CamServices>::Instance().simulation != nullptr},
        {"checks", bool(chips.createResourcePanel) && GetDesignMarks() != nullptr &&
                       !dynamic_cast<VerbatimBlock*>(&blocks.Block(kw::BEGIN_DESIGNRULE_SAVE))},
        {"router settings", env.routerDiagnostics || env.notifier || env.activeDocumentPath},
        {"document path", bool(stateDriven.documentPath)},
        {"configuration",
         bool(config.chipPreference) || bool(config.iniPath) || bool(config.hasBoardBanner)},
    };
}

// Clears the holders Filled() reads, and has to grow with it. Some seams outlive
// UninstallModelServices, so without the reset the "c code" of one row would show up as filled in
// the next.
void ResetAll() {
    Singleton<RoutingServices>::Reset();
    Singleton<ChipServices>::Reset();
    Singleton<CircuitBlocks>::Reset();
    Singleton<ConfigDataEnvironment>::Reset();
    Singleton<StateDrivenEnvironment>::Reset();
    Singleton<router::RouterEnvironment>::Reset();
    Singleton<McuCodeEnvironment>::Reset();
    Singleton<CamServices>::Reset();
    Singleton<DesignMarkSlot>::Reset();
    InstallSheetProbesFactory(nullptr);
}

// A row's options: the parts alone.
std::function<void(ModelServiceOptions&)> Parts(ModelPart parts) {
    // parts is captured by value because the returned function runs long after this call has
    // ended, twice for each row.
    return [parts](ModelServiceOptions& o) { o.parts = parts; };
}

// The services are shared by the whole process. Resetting before a test gives it empty seams
// whatever ran earlier; resetting after it drops what the test left installed, such as the pointer
// to a notifier on its stack.
class ModelServices : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
};

} // namespace

// Takes the rows one after another: reset, install, compare the seams with filled, uninstall,
// compare them with kept. Seams a row does not name must be empty, which is how a part that fills
// a foreign seam is noticed.
TEST_F(ModelServices, EachPartFillsItsOwnSeams) {
    // Declared ahead of the rows because one of them captures it by reference and hands its
    // address to the router environment.
    router::RecordingRouterNotifier notifier;
    struct Row {
        const char* part;
        std::function<void(ModelServiceOptions&)> ask;
        // The names are matched against the keys of Filled(), so they have to be spelled exactly
        // as there.
        std::vector<std::string> filled;
        // What stays after UninstallModelServices with the same options.
        std::vector<std::string> kept;
    };
    // A row reads as request, seams after installing, seams after uninstalling. With every part
    // asked for, seven seams are filled and two stay: uninstalling does not take back the C code
    // and the state-driven block.
    const Row rows[] = {
        {"nothing", [](ModelServiceOptions&) {}, {}, {}},
        {"routing", Parts(ModelPart::Routing), {"routers"}, {}},
        {"chip services", Parts(ModelPart::ChipServices), {"io cells"}, {}},
        {"c code", Parts(ModelPart::CCode), {"c code"}, {"c code"}},
        {"state-driven",
         Parts(ModelPart::StateDriven),
         {"state-driven block"},
         {"state-driven block"}},
        {"probes", Parts(ModelPart::Probes), {"probes"}, {}},
        {"models", Parts(ModelPart::SimulatorModels), {"models"}, {}},
        {"checks", Parts(ModelPart::DesignChecks), {"checks"}, {}},
        {"every part",
         Parts(ModelPart::Routing | ModelPart::ChipServices | ModelPart::CCode |
               ModelPart::StateDriven | ModelPart::Probes | ModelPart::SimulatorModels |
               ModelPart::DesignChecks),
         {"routers", "io cells", "c code", "state-driven block", "probes", "models", "checks"},
         {"c code", "state-driven block"}},
        {"notifier",
         [&](ModelServiceOptions& o) { o.routerNotifier = &notifier; },
         {"router settings"},
         {}},
        {"diagnostics",
         [](ModelServiceOptions& o) { o.routerDiagnostics = true; },
         {"router settings"},
         {}},
        // The path reaches the state-driven model only when its section is asked for.
        {"path alone",
         [](ModelServiceOptions& o) { o.documentPath = [] { return "a.kd2"; }; },
         {"router settings"},
         {}},
        {"path and state-driven",
         [](ModelServiceOptions& o) {
             // "document path" needs both halves of this request. Uninstalling takes the path back
             // but leaves the block.
             o.parts = ModelPart::StateDriven;
             o.documentPath = [] { return "a.kd2"; };
         },
         {"state-driven block", "router settings", "document path"},
         {"state-driven block"}},
        {"chip preference",
         [](ModelServiceOptions& o) { o.chipPreference = [] { return ChipPreference{}; }; },
         {"configuration"},
         {}},
        {"ini path",
         [](ModelServiceOptions& o) { o.iniPath = [] { return "KD20.ini"; }; },
         {"configuration"},
         {}},
        {"board banner",
         [](ModelServiceOptions& o) { o.hasBoardBanner = [] { return true; }; },
         {"configuration"},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.part);
        ResetAll();
        ModelServiceOptions options;
        row.ask(options);
        // The request is made a second time because the first object is moved into
        // InstallModelServices. Uninstalling therefore goes by what the options say, not by the
        // object that was installed.
        ModelServiceOptions again;
        row.ask(again);
        const InstalledModelServices installed = InstallModelServices(std::move(options));
        for (const auto& [seam, filled] : Filled()) {
            const bool expected =
                std::find(row.filled.begin(), row.filled.end(), seam) != row.filled.end();
            EXPECT_EQ(filled, expected) << seam;
        }
        EXPECT_EQ(installed.simulation != nullptr, Has(again.parts, ModelPart::SimulatorModels));
        // The returned pointer is a plain view of the object CamServices holds. Without the
        // simulator models both sides are null, so the comparison fits those rows too.
        EXPECT_EQ(installed.simulation, Singleton<CamServices>::Instance().simulation.get());
        UninstallModelServices(again);
        for (const auto& [seam, filled] : Filled()) {
            const bool expected =
                std::find(row.kept.begin(), row.kept.end(), seam) != row.kept.end();
            EXPECT_EQ(filled, expected) << "after uninstalling: " << seam;
        }
    }
}

TEST_F(ModelServices, TheCallersOwnServicesAreTheOnesCalled) {
    router::RecordingRouterNotifier notifier;
    int modified = 0;
    ModelServiceOptions options;
    options.parts = ModelPart::Routing | ModelPart::StateDriven | ModelPart::SimulatorModels;
    options.routerDiagnostics = true;
    options.routerNotifier = &notifier;
    options.documentPath = [] { return std::string("/circuits/a.kd2"); };
    options.lastFolder = [] { return std::string("/circuits/"); };
    options.markModified = [&] { ++modified; };
    options.chipPreference = [] { return ChipPreference{1, 0}; };
    options.iniPath = [] { return std::string("/home/KD20.ini"); };
    options.hasBoardBanner = [] { return true; };
    auto models = std::make_unique<CompiledSimServices>();
    // The address is noted before the move, since models is null afterwards. It then proves that
    // the caller's object was installed and not a new one made in its place.
    CompiledSimServices* given = models.get();
    options.simulatorModels = std::move(models);
    const InstalledModelServices installed = InstallModelServices(std::move(options));
    EXPECT_EQ(installed.simulation, given);
    EXPECT_EQ(Singleton<CamServices>::Instance().simulation.get(), given);

    const router::RouterOptions run = Singleton<router::RouterEnvironment>::Instance().Options();
    EXPECT_TRUE(run.diagnostics);
    EXPECT_EQ(run.circuitPath, "/circuits/a.kd2");
    EXPECT_EQ(run.notifier, &notifier);
    StateDrivenEnvironment& env = Singleton<StateDrivenEnvironment>::Instance();
    EXPECT_EQ(env.documentPath(), "/circuits/a.kd2");
    EXPECT_EQ(env.lastFolder(), "/circuits/");
    // The counter going from 0 to 1 shows that the caller's own function ran, and ran once.
    env.markModified();
    EXPECT_EQ(modified, 1);
    ConfigDataEnvironment& config = Singleton<ConfigDataEnvironment>::Instance();
    EXPECT_EQ(config.chipPreference().useCRC16, 1);
    EXPECT_EQ(config.iniPath(), "/home/KD20.ini");
    EXPECT_TRUE(config.hasBoardBanner());

    // The C code generator's clock forcing and the configuration's own callbacks
    // live side by side in one environment: installing one keeps the other.
    InstallModelServices(ModelPart::CCode);
    // config still refers to the same singleton, so the second check reads what the first
    // installation left there: iniPath is not in this request and must not be emptied by it.
    EXPECT_TRUE(config.forceChipClocksOn);
    EXPECT_EQ(config.iniPath(), "/home/KD20.ini");
}
