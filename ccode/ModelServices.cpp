/*
 * Fills the callbacks and service singletons that the model code reads, for the parts and options
 * a caller names, and takes them away again. InstallModelServices tests each part and each option
 * separately, and UninstallModelServices goes through its own tests in the opposite order. What is
 * installed lives in process-wide singletons and not in an object of the caller's, so both calls
 * must be given matching parts and callbacks.
 */
#include "ccode/ModelServices.h"

#include "document/SheetProbes.h"
#include "cam/CamChipServices.h"
#include "cam/CamServices.h"
#include "ccode/McuCodeInstall.h"
#include "checks/CheckServices.h"
#include "circuit/ChipRouting.h"
#include "circuit/chip.h"
#include "configdata/StateDrivenOptions.h"
#include "configdata/StateDrivenPersist.h"
#include "foundation/Singleton.h"
#include "router/Router.h"
#include "router/chiprouters/ChipRouters.h"
#include "simulator/CompiledSimServices.h"
#include "simulator/ProbeSet.h"

namespace {

// Install and uninstall share this test, so a caller that gave none of the three settings neither
// fills nor resets the router's environment.
bool SetsRouterEnvironment(const ModelServiceOptions& o) {
    return o.routerDiagnostics || o.routerNotifier || o.documentPath;
}

} // namespace

InstalledModelServices InstallModelServices(ModelServiceOptions options) {
    const ModelPart parts = options.parts;
    InstalledModelServices installed;
    if (SetsRouterEnvironment(options)) {
        router::RouterEnvironment& env = Singleton<router::RouterEnvironment>::Instance();
        if (options.routerDiagnostics)
            env.routerDiagnostics = true;
        // The callback is copied and not moved, because the state-driven step below hands out the
        // same one.
        if (options.documentPath)
            env.activeDocumentPath = options.documentPath;
        if (options.routerNotifier)
            env.notifier = options.routerNotifier;
    }
    if (Has(parts, ModelPart::Routing))
        router::InstallChipRouting();
    if (Has(parts, ModelPart::ChipServices))
        InstallCamChipServices();
    if (Has(parts, ModelPart::CCode))
        InstallMcuCodeGenerator();
    // lastFolder and markModified are used only with this part; without it they are ignored.
    if (Has(parts, ModelPart::StateDriven)) {
        InstallStateDrivenPersistence();
        StateDrivenEnvironment& env = Singleton<StateDrivenEnvironment>::Instance();
        if (options.documentPath)
            env.documentPath = options.documentPath;
        if (options.lastFolder)
            env.lastFolder = options.lastFolder;
        if (options.markModified)
            env.markModified = options.markModified;
    }
    if (Has(parts, ModelPart::Probes))
        InstallProbeSets();
    // The models are moved out of options here, so no later step may read them. The result holds a
    // plain pointer, which is no longer valid once UninstallModelServices resets the simulation.
    if (Has(parts, ModelPart::SimulatorModels))
        installed.simulation = &InstallCompiledSimServices(std::move(options.simulatorModels));
    if (Has(parts, ModelPart::DesignChecks))
        InstallDesignChecks();
    // These settings belong to no ModelPart and are taken even with ModelPart::None.
    ConfigDataEnvironment& config = Singleton<ConfigDataEnvironment>::Instance();
    if (options.chipPreference)
        config.chipPreference = options.chipPreference;
    if (options.iniPath)
        config.iniPath = options.iniPath;
    // The condition asks whether a callback was given and does not call it, so one that would
    // answer false is installed too.
    if (options.hasBoardBanner)
        config.hasBoardBanner = options.hasBoardBanner;
    return installed;
}

InstalledModelServices InstallModelServices(ModelPart parts) {
    ModelServiceOptions options;
    options.parts = parts;
    return InstallModelServices(std::move(options));
}

// Decides from options alone what to clear. An options object that was moved into
// InstallModelServices can no longer be relied on to hold its callbacks, so this call needs one
// filled anew; simulatorModels may stay empty, as only the part is tested.
void UninstallModelServices(const ModelServiceOptions& options) {
    const ModelPart parts = options.parts;
    ConfigDataEnvironment& config = Singleton<ConfigDataEnvironment>::Instance();
    if (options.hasBoardBanner)
        config.hasBoardBanner = nullptr;
    if (options.iniPath)
        config.iniPath = nullptr;
    if (options.chipPreference)
        config.chipPreference = nullptr;
    if (Has(parts, ModelPart::DesignChecks))
        UninstallDesignChecks();
    if (Has(parts, ModelPart::SimulatorModels))
        Singleton<CamServices>::Instance().simulation.reset();
    if (Has(parts, ModelPart::Probes))
        InstallSheetProbesFactory(nullptr);
    if (Has(parts, ModelPart::StateDriven)) {
        StateDrivenEnvironment& env = Singleton<StateDrivenEnvironment>::Instance();
        if (options.markModified)
            env.markModified = nullptr;
        if (options.lastFolder)
            env.lastFolder = nullptr;
        if (options.documentPath)
            env.documentPath = nullptr;
    }
    if (Has(parts, ModelPart::ChipServices))
        Singleton<ChipServices>::Reset();
    if (Has(parts, ModelPart::Routing))
        Singleton<RoutingServices>::Reset();
    if (SetsRouterEnvironment(options))
        Singleton<router::RouterEnvironment>::Reset();
}

void UninstallModelServices(ModelPart parts) {
    ModelServiceOptions options;
    options.parts = parts;
    UninstallModelServices(options);
}
