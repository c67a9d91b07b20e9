// The one place where a program, a command-line driver or a test fixture sets up
// the model code's services. The lower subsystems reach the higher ones only
// through seams (factories and callbacks in singletons) that someone must fill
// before the objects that use them are made; InstallModelServices fills the
// ones the caller asks for, in this order:
//
//   1. the router's settings (Singleton<router::RouterEnvironment>): the
//      diagnostics switch, the open circuit's path beside which the diagnostics
//      folder is made, the notifier of the routing messages; a router reads
//      them when a chip makes it;
//   2. the routers of chip::RouteChip (router::InstallChipRouting: the routers'
//      factory and the CAM registry's modules of a chip); before a chip is routed;
//   3. a chip's services from the CAMs (InstallCamChipServices: a new chip's IO
//      cells from the libraries, whether a CAM fits on it, its system clock
//      use); a chip makes its IO cells when it is made, so before the first chip;
//   4. the C code generator (InstallMcuCodeGenerator): a CAM gets its C code when
//      it is made, and the circuit file reads the C code block through it, so
//      before the first CAM is made or read; it also sets the configuration
//      streams' clock forcing and the state-driven dialog's C output;
//   5. the circuit file's state-driven section (InstallStateDrivenPersistence)
//      and what the state-driven model asks of the program (the open circuit's
//      path, the last folder of a file dialog, marking the circuit modified);
//      before a circuit is read;
//   6. the live probes of a sheet (InstallProbeSets): a sheet makes its probes
//      when it is made, so before the first sheet;
//   7. the compiled models of a CAM's simulation step (InstallCompiledSimServices:
//      bin/KD20.sim and the CAMs' own model libraries, or the given ones);
//   8. the design checks (InstallDesignChecks: a chip's resource meter, the
//      circuit file's design-rule block, the sheet's issue marks); a chip gets
//      its meter when it is made, so before the first chip;
//   9. what the configuration streams ask of the program (the chip preference,
//      KD20.ini's path, the board banner).
// Steps 3 and 8 fill members of the one Singleton<ChipServices>, steps 4 and 9
// members of the one Singleton<ConfigDataEnvironment>: each sets only its own
// members, so none undoes another.
//
// The windows' services (a CAM's parameter dialog, the C code and state-driven
// dialogs' pages, the message boxes) are the program's own and installed by it
// after these. UninstallModelServices takes away what the same options
// installed, for the drivers and tests that set up more than once in a process.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "configdata/ChipConfigData.h"
#include "simulator/CompiledSimServices.h"

namespace router {
class RouterNotifier;
}

// The parts a caller asks for, combined with |.
enum class ModelPart : unsigned {
    None = 0,
    Routing = 1u << 0,         // 2: the routers of chip::RouteChip
    ChipServices = 1u << 1,    // 3: a chip's IO cells and CAMs
    CCode = 1u << 2,           // 4: the CAMs' C code and the circuit file's C code block
    StateDriven = 1u << 3,     // 5: the circuit file's state-driven section
    Probes = 1u << 4,          // 6: the live probes of a sheet
    SimulatorModels = 1u << 5, // 7: the compiled models of a CAM's step
    DesignChecks = 1u << 6,    // 8: the design checks
};
constexpr ModelPart operator|(ModelPart a, ModelPart b) {
    return ModelPart(unsigned(a) | unsigned(b));
}
constexpr bool Has(ModelPart parts, ModelPart part) {
    return (unsigned(parts) & unsigned(part)) != 0;
}

// The parts and what the caller hands in for them.
struct ModelServiceOptions {
    ModelPart parts = ModelPart::None;
    // 1: the program's diagnostics switch and the notifier of the routing
    // messages (none: the messages are only kept in the router's result).
    bool routerDiagnostics = false;
    router::RouterNotifier* routerNotifier = nullptr;
    // 7: the models to use (none: bin/KD20.sim beside the program).
    std::unique_ptr<CompiledSimServices> simulatorModels;
    // The open circuit's path ("" for a circuit not saved yet), asked by the
    // router's diagnostics (1) and the state-driven section (5); none: not set.
    std::function<std::string()> documentPath;
    // 5: the folder of the last file dialog, and marking the circuit modified.
    std::function<std::string()> lastFolder;
    std::function<void()> markModified;
    // 9: each one given replaces the default of ConfigDataEnvironment.
    std::function<ChipPreference()> chipPreference;
    std::function<std::string()> iniPath;
    std::function<bool()> hasBoardBanner;
};

struct InstalledModelServices {
    // The compiled models installed (7), else null; they live in
    // Singleton<CamServices>.
    CompiledSimServices* simulation = nullptr;
};

InstalledModelServices InstallModelServices(ModelServiceOptions options);
// The parts alone, with nothing of the caller's.
InstalledModelServices InstallModelServices(ModelPart parts);

// Takes away, in the reverse order, what InstallModelServices installed with
// options that ask for the same parts: every callback and the notifier the
// caller gave (they may refer to the caller's objects), the compiled models, the
// design checks, the probes, the chips' services and the routers. The C code
// generator and the state-driven section stay: they hold nothing of the caller's
// and installing them again changes nothing.
void UninstallModelServices(const ModelServiceOptions& options);
void UninstallModelServices(ModelPart parts);
